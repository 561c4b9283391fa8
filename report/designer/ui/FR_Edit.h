#pragma once
// The text and script editor whose script pane highlights Pascal syntax; compile errors go to its footer.
#include "report/designer/ui/FR_EditBase.h"

class TfrSyntaxMemo;

class TfrEditorForm : public TfrMemoEditorBase {
    Q_OBJECT
public:
    explicit TfrEditorForm(QWidget* parent = nullptr);

    TfrSyntaxMemo* M2 = nullptr;
    QToolButton* EditTag = nullptr;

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
    bool IsDefaultScript() const override;
};
