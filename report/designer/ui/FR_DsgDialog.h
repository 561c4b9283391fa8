#pragma once
// The base of the designer's small dialogs: OK (55000) and Cancel (55001) buttons that end the modal run with
// their result, Escape as Cancel, and the run itself through the modal-run entry point.
#include <QDialog>
#include <QPushButton>

#include <functional>

class QAction;
class QBoxLayout;
class QLineEdit;

class TfrDsgDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrDsgDialog(QWidget* parent = nullptr);

    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Runs the dialog modally; the modal result (1 OK, 2 Cancel).
    int Run();
    // Ends the run with a result.
    void Finish(int result);
    void accept() override;
    void reject() override;

protected:
    // The OK and Cancel buttons in a row flush right, for the dialog's layout.
    QBoxLayout* ButtonRow();
    // Called by OK before the run ends; false keeps the dialog open.
    virtual bool CanClose() { return true; }
};

// An engine string by number.
QString frDsgText(int id);

// A line edit with a "..." button inside its right edge (the returned action; its object name is the edit's + "Btn").
QAction* frAddEditButton(QLineEdit* edit, const QString& hint, std::function<void()> onClick);
