#pragma once
// Base of the choosers: a strip along the top with the school years (database mode only), each item carrying the
// year's id. In the file modes the strip's combo stays empty.
#include "framework/QzFOkCancDlg.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class QComboBox;
class QHBoxLayout;

class TfmQovAnsBs : public TfmQzOkCancDlg {
    Q_OBJECT
public:
    explicit TfmQovAnsBs(QObject* owner = nullptr);
    ~TfmQovAnsBs() override;

    QWidget* Panel2;  // the top strip, 21 high
    QComboBox* cbAns;

    void FormShow() override;
    // "Segreteria" only: the school years, the one of the global value QZUP_AnsId selected.
    virtual void FillYears();
    // The selected year's id, 0 when none is selected.
    int SelectedYear() const;

protected:
    QHBoxLayout* Panel2Layout() const { return m_panel2Layout; }
    bool IsDocente() const;
    bool IsScrutinio() const;
    bool IsSegreteria() const;
    // The global value as trimmed text; empty when it was never set.
    static QString GlobalText(const QString& name);
    // Fills a combo with the rows of a statement of the school office (text the second column, id the first) and
    // selects the one whose id is `selectId` (none when absent). Without a connected database: the mode's error.
    static void FillCombo(QComboBox* combo, const QString& sql, const QList<std::pair<QString, QVariant>>& params,
                          int selectId);

private:
    QHBoxLayout* m_panel2Layout;
};
