#pragma once
// The framework's record source for reports: before the report is built it can show a selection window (any
// window registered by class name that is a multi-selection window), and the band then prints only the records
// chosen there, in the order the window's grid shows them. A two-pass report prints the same records in both
// passes; a chosen record deleted before printing is skipped.
#include "framework/QzCDB.h"
#include "framework/QzFMultiSelect.h"
#include "report/engine/core/FR_DBSet.h"

#include <QList>
#include <QPointer>

#include <functional>

class TQzfrDBDataSet;

using TQzSelectForm = std::function<void(TQzfrDBDataSet* sender, TfmQzMultiSelect* form)>;

class TQzfrDBDataSet : public TfrDBDataSet {
    Q_OBJECT
public:
    explicit TQzfrDBDataSet(QObject* owner = nullptr);
    ~TQzfrDBDataSet() override;

    static constexpr const char* DefaultSelectForm = "TfmQzMultiSelect";

    QString SelectForm() const { return m_selectForm; }
    // The empty name restores the default.
    void SetSelectForm(const QString& name);
    bool ShowSelectForm = true;
    // The selection window's query; empty: the command text of the data set itself.
    QString SelectCommandText;
    TQzSelectForm OnBeforeSelectForm;
    TQzSelectForm OnAfterSelectForm;

    // Shows the selection window and returns its modal result (1 at once without a window). EQzInternalError
    // "Form non registrata" and "Form non deriva da TfmQzMultiSelect". The window is released on every path.
    int ExecuteSelection();

    TQzBookmark& SelectedKeys() { return m_selectedKeys; }
    int SelectedCount() const { return m_selectedCount; }
    // The selection window while it is shown.
    TfmQzMultiSelect* SelectWindow() const { return m_selectWindow; }

    void Init() override;
    void Exit() override;
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() override;

protected:
    virtual void DoBeforeSelectForm(TfmQzMultiSelect* form);
    virtual void DoAfterSelectForm(TfmQzMultiSelect* form);

private:
    // Pops keys until one finds its record; false when none is left that does.
    bool PopSelected();

    QString m_selectForm = QString::fromLatin1(DefaultSelectForm);
    TQzBookmark m_selectedKeys;
    QList<int> m_savedKeys;
    int m_selectedCount = 0;
    bool m_selectionEnded = false;
    QPointer<TfmQzMultiSelect> m_selectWindow;
};
