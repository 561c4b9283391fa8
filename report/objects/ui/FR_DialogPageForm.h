#pragma once
// The window of a dialog page while a report is built: the page's border style, caption, colour, bounds and
// position, with the live controls of its objects moved onto it for the run and back to their host after.
// Enter presses the button whose Default is on, Escape the one whose Cancel is on; closing the window cancels.
#include <QDialog>

class TfrPage;
class TfrButtonControl;

class TfrDialogPageForm : public QDialog {
public:
    explicit TfrDialogPageForm(TfrPage& page);
    ~TfrDialogPageForm() override;

    TfrPage& Page() const { return m_page; }
    // Places the controls of the page's visual objects on the window.
    void TakeControls();
    // Gives the controls back to the hidden host.
    void ReturnControls();
    // Applies the page's window settings.
    void ApplyPage();
    // Ends the run when the page has a modal result.
    void CheckClose();
    // The visible, enabled button whose Default (or Cancel) is on; none when no button has it.
    TfrButtonControl* FindButton(bool cancel) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Finish(int result);
    TfrPage& m_page;
    bool m_finishing = false;
};

// Fills the engine's dialog-page hook with this window, run through the platform's modal runs.
void frInstallDialogPageForm();
