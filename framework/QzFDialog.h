#pragma once
// The base of the framework's modal dialogs: a bottom button row with "Chiudi", the help key and a dialog that
// frees itself once closed unless its creator turns that off. Runs go through ShowModal (the platform's modal
// runs); the results are the class library's numbers: the close box and Escape where a cancel button exists give
// Cancel (2), a dialog with "Chiudi" alone ignores Escape.
#include "framework/QzFVuota.h"

#include <QDialog>

#include <vector>

class QAction;
class QPushButton;
class QVBoxLayout;

class TfmQzDialog : public QDialog, public TfmQzVuota {
    Q_OBJECT
public:
    enum : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

    explicit TfmQzDialog(QObject* owner = nullptr);
    ~TfmQzDialog() override;

    QWidget* Panel1;    // the bottom row, 33 high
    QPushButton* buOk;  // "Chiudi", the default button, modal result OK
    QObject* alDlg;
    QAction* acAid;     // F1, "Guida in Linea"

    bool FreeOnClose() const { return m_freeOnClose; }
    // A caller that reads the dialog after its run turns this off after creating it and frees the dialog itself.
    void SetFreeOnClose(bool value) { m_freeOnClose = value; }

    void FormCreate() override;
    void FormClose(TCloseAction& action) override;

    // Ends the run with Cancel (the close box, Escape where a cancel button exists).
    void reject() override;
    // Ends the run with the result, closing the dialog as the user would (its close handlers run, so it frees
    // itself once its caller has finished); nothing when a close handler refuses.
    void done(int result) override;

protected:
    // Where a derived dialog puts its controls, above the button row.
    QVBoxLayout* ClientLayout() const { return m_client; }
    QWidget* ClientArea() const { return m_clientArea; }

    // A 75x25 button of the row at `left` (in a row as wide as the dialog's designed client), anchored to the
    // row's right edge: it keeps its distance from it when the dialog is resized.
    QPushButton* AddRowButton(const char* name, const QString& caption, int left);
    void MoveRowButton(QPushButton* button, int left);
    // The designed client width the row's button positions are measured in.
    void SetDesignWidth(int width);
    // The button that answers Escape; none: Escape does nothing.
    QPushButton* CancelButton() const { return m_cancelButton; }
    void SetCancelButton(QPushButton* button) { m_cancelButton = button; }
    // A click on the button ends the run with `result` (its modal result).
    void SetModalResult(QPushButton* button, int result);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceRowButtons();

    struct RowButton {
        QPushButton* button;
        int rightOffset;  // designed client width - left
    };
    QWidget* m_clientArea;
    QVBoxLayout* m_client;
    std::vector<RowButton> m_rowButtons;
    QPushButton* m_cancelButton = nullptr;
    int m_designWidth = 440;
    bool m_freeOnClose = true;
    bool m_closingForResult = false;
};
