#pragma once
// What the two text and script editors share: the tool bar, the text pane over the script pane with the splitter
// between them, the fonts and read-only panes of the object, compiling the script on OK and writing both back.
// The two differ in the script pane: the highlighting editor or a plain memo.
#include "report/designer/core/FR_EditCore.h"
#include "report/designer/ui/FR_DsgDialog.h"

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QToolButton;
class TfrView;

class TfrMemoEditorBase : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrMemoEditorBase(QWidget* parent = nullptr);

    QToolButton *InsExprBtn, *InsDBBtn, *CutBtn, *CopyBtn, *PasteBtn, *WordWrapBtn, *ScriptBtn;
    QWidget* MemoPanel = nullptr;
    QWidget* ScriptPanel = nullptr;
    QSplitter* Splitter = nullptr;
    QPlainTextEdit* M1 = nullptr;
    TfrTextEditorSettings Settings;

    // Edits the object's text and script; the modal result (OK: both written back after an undo step).
    int ShowEditor(TfrView* view);
    TfrView* View() const { return m_view; }
    bool TextPaneShown() const { return m_textPane; }
    bool ScriptShown() const;
    // The pane insert, cut, copy and paste act on.
    QWidget* ActivePane() const { return m_active; }
    void InsertIntoActive(const QString& text);

    // The script pane of the variant.
    virtual QWidget* ScriptPane() const = 0;
    virtual QStringList ScriptLines() const = 0;

protected:
    virtual void SetScriptLines(const QStringList& lines) = 0;
    virtual void SetScriptReadOnly(bool value) = 0;
    virtual void InsertIntoScript(const QString& text) = 0;
    virtual void CutScript() = 0;
    virtual void CopyScript() = 0;
    virtual void PasteScript() = 0;
    // Shows the compile errors with the caret at the first one's place.
    virtual void ShowErrors(const QStringList& errors, int line, int column) = 0;
    virtual void HideErrors() {}
    virtual bool IsDefaultScript() const = 0;
    // Installs the key and focus handling on the variant's script pane.
    void AttachScriptPane();

    bool CanClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void ToggleScript(bool shown);
    QToolButton* ToolButton(const char* name, int hint, const QString& text);
    QWidget* m_toolBar = nullptr;

private:
    void WriteBack();
    TfrView* m_view = nullptr;
    bool m_textPane = true;
    bool m_scriptWasShown = true;  // the script toggle as left by the last use with both panes
    QWidget* m_active = nullptr;
    QWidget* m_scriptPane = nullptr;
};
