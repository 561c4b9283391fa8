#pragma once
// "Seleziona Classe": the class sessions of the working folder (or of the chosen session in the database mode);
// OK stores the year and the session of the chosen class in the data module and opens its class session. A
// failure while the session opens is shown and the chooser stays open, its grids back on what they showed.
#include "grading/qovFAnsSesDwgBs.h"

class TDataSet;
class TField;
class TfrqovSelRO;
class TDataSource;

class TfmQovSelCarCls : public TfmqovAnsSesDwgBs {
    Q_OBJECT
public:
    explicit TfmQovSelCarCls(QObject* owner = nullptr);
    ~TfmQovSelCarCls() override;

    TfrqovSelRO* frqovSelCls;

    void FormCreate() override;
    void FormClose(TCloseAction& action) override;
    // The session changed: enable OK and (re)open the classes; in the file modes a missing ClsSes.xml is an error
    // message and OK stays disabled.
    void cbAnsSesDwgChange(QObject* sender);
    // Stores the choice and opens the class session; raising keeps the dialog open.
    virtual void buOkClick();
    void buCancelClick();

    // The missing-file message of the choosers.
    static void ShowMissingFile(const QString& fileName);
    // The integer of the current row's column; 0 when the data set is closed or has no rows.
    static int CurrentInt(TDataSet* dataSet, const char* column);

protected:
    // OK follows what the chooser could read.
    virtual void UpdateOk();
    bool ClassesRead() const { return m_classesRead; }
    // After a failed OK: the data sets the session's opening closed are opened again on the rows they showed.
    virtual void RestoreRows();
    // Class moves made by OK's own opening of the session change nothing in the chooser.
    bool Opening() const { return m_opening; }

private:
    void OkClicked();
    bool m_classesRead = false;
    bool m_opening = false;
    int m_okClassSession = 0;
};
