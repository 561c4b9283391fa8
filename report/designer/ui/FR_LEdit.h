#pragma once
// The string-list editor: a plain text editor for the item lists and texts of dialog controls. Ctrl+Enter closes
// it with OK; Enter alone breaks the line.
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class TfrSpeedButton;

class TfrLinesEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrLinesEditorForm(QWidget* parent = nullptr);

    QWidget* Panel1;
    TfrSpeedButton *CutBtn, *CopyBtn, *PasteBtn, *CancelBtn, *OkBtn;
    QPlainTextEdit* M1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void End(int result);
};

// Edits a copy of the lines; true (the lines then hold the edit) when closed with OK.
bool frRunLinesEditor(QWidget* parent, QStringList& lines);
