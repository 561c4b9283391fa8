/*
 * Overrides two report steps that share a flag: a value whose name starts with INPUT( hides the
 * progress window, and the next band end restores its saved visibility.
 */
#include "report/management/QzCfrReport.h"

#include "report/engine/core/FR_ClassProgress.h"

TQzfrReport::TQzfrReport(QObject* owner) : TfrReport(owner) {}

TQzfrReport::~TQzfrReport() = default;

void TQzfrReport::DoGetValue(const QString& name, QVariant& value)
{
    TfrReport::DoGetValue(name, value);
    // The flag keeps a second request in the same band from saving the hidden state as the earlier
    // one.
    if (!m_progressHidden && name.left(6).toUpper() == QLatin1String("INPUT(")) {
        m_progressHidden = true;
        m_progressWasVisible = frProgressHook.SetVisible ? frProgressHook.SetVisible(false) : false;
    }
}

void TQzfrReport::DoEndBand(TfrBand* band)
{
    TfrReport::DoEndBand(band);
    if (m_progressHidden) {
        if (frProgressHook.SetVisible)
            frProgressHook.SetVisible(m_progressWasVisible);
        m_progressHidden = false;
    }
}
