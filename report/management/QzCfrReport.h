#pragma once
// The framework's report component: the engine's report, which keeps the progress window out of the way while the
// report asks the user for input (the INPUT function) and brings it back once the band that asked is printed.
// Its work hangs on the report's value and end-of-band steps, so OnGetValue and OnEndBand stay free for its users.
#include "report/engine/core/FR_ClassReport.h"

class TQzfrReport : public TfrReport {
    Q_OBJECT
public:
    explicit TQzfrReport(QObject* owner = nullptr);
    ~TQzfrReport() override;

    // The progress window is hidden because of an input request, and whether it was visible before.
    bool ProgressHidden() const { return m_progressHidden; }
    bool ProgressWasVisible() const { return m_progressWasVisible; }

protected:
    void DoGetValue(const QString& name, QVariant& value) override;
    void DoEndBand(TfrBand* band) override;

private:
    bool m_progressHidden = false;
    bool m_progressWasVisible = false;
};
