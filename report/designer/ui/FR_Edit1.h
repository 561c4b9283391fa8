#pragma once
// The text and script editor with a plain script memo; compile errors are listed in a panel under the script.
#include "report/designer/ui/FR_EditBase.h"

class TfrEditorForm1 : public TfrMemoEditorBase {
    Q_OBJECT
public:
    explicit TfrEditorForm1(QWidget* parent = nullptr);

    QPlainTextEdit* M2 = nullptr;
    QLabel* ErrorPanel = nullptr;

    QWidget* ScriptPane() const override;
    QStringList ScriptLines() const override;

protected:
    void SetScriptLines(const QStringList& lines) override;
    void SetScriptReadOnly(bool value) override;
    void InsertIntoScript(const QString& text) override;
    void CutScript() override;
    void CopyScript() override;
    void PasteScript() override;
    void ShowErrors(const QStringList& errors, int line, int column) override;
    void HideErrors() override;
    bool IsDefaultScript() const override;
};
