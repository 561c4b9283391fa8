#pragma once
// Base of the choosers: a strip along the top with the school years (database mode only), each item carrying the
// year's id. In the file modes the strip's combo stays empty.
#include "framework/QzFOkCancDlg.h"

#include <QList>
#include <QString>

class QComboBox;
class QHBoxLayout;

// An entry of the year and session lists: the text shown and the id it stands for.
struct TqovChoiceItem {
    QString text;
    int id = 0;
};

// The school office's lists of school years and of the sessions of a year (the database mode's statements). The
// file modes have none; the database mode installs its own.
class IqovYearSessionSource {
public:
    virtual ~IqovYearSessionSource() = default;
    virtual QList<TqovChoiceItem> SchoolYears() = 0;
    // The sessions of the school year for the office's group (global value QZUP_DwgId).
    virtual QList<TqovChoiceItem> Sessions(const QVariant& dwgId, int yearId) = 0;
};

// The installed source (not owned), none by default; returns the one it replaces.
IqovYearSessionSource* qovSetYearSessionSource(IqovYearSessionSource* source);
IqovYearSessionSource* qovYearSessionSource();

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
    // Fills a combo with the items and selects the one whose id is `selectId` (none when absent).
    static void FillCombo(QComboBox* combo, const QList<TqovChoiceItem>& items, int selectId);

private:
    QHBoxLayout* m_panel2Layout;
};
