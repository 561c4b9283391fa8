#pragma once
// The OK/Cancel/Apply dialog that the grading dialogs stand on: a bottom button row ("OK", "Annulla", "Applica"),
// F1 for help and a dialog that frees itself when it closes unless its creator says otherwise.
//
// The framework's own dialog bases take its place once they exist; it keeps their member names and behaviour
// (buOk, buCancel, buApply, Apply, buOkClick, buApplyClick, SetFreeOnClose), so that moving a dialog onto them
// changes nothing else.
#include <QDialog>

class QAction;
class QPushButton;
class QVBoxLayout;
class QWidget;

class TfmqovOkCancApplyDlg : public QDialog {
    Q_OBJECT
public:
    // The modal results of the class library.
    enum : int { mrOk = 1, mrCancel = 2 };

    explicit TfmqovOkCancApplyDlg(QWidget* parent = nullptr);
    ~TfmqovOkCancApplyDlg() override;

    // True at creation: the dialog frees itself once closed, also after a modal run. A creator that reads the
    // dialog afterwards turns it off and frees the dialog itself.
    bool FreeOnClose() const;
    void SetFreeOnClose(bool value);

    // The dialog's own work, run by "Applica" and by "OK".
    virtual void Apply() = 0;

    // Escape and the window's close box answer Cancel.
    void reject() override;

    QWidget* Panel1;      // the bottom row, 33 high
    QPushButton* buOk;    // "OK", the default button
    QPushButton* buCancel;
    QPushButton* buApply;
    QAction* acAid;       // F1, "Guida in Linea"

protected:
    // Where a derived dialog puts its controls (above the button row).
    QVBoxLayout* ClientLayout() const { return m_client; }

    // OK: applies; the dialog then closes with OK.
    virtual void buOkClick();
    // "Applica": applies and greys itself until a value changes again.
    virtual void buApplyClick();
    // A derived dialog calls this when a value changes.
    void EnableApply();

private:
    void ShowHelp();

    QVBoxLayout* m_client;
};
