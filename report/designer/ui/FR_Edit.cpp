/*
 * Supplies the script half of the memo editor with a syntax-highlighting pane. The base class runs
 * the dialog and reaches the pane through the overrides here, most of which pass straight to M2 or
 * to its text object.
 */
#include "report/designer/ui/FR_Edit.h"

#include "report/designer/ui/FR_AttrE.h"
#include "report/designer/ui/FR_SynMemo.h"

#include <QHBoxLayout>
#include <QToolButton>

TfrEditorForm::TfrEditorForm(QWidget* parent) : TfrMemoEditorBase(parent)
{
    setObjectName(QStringLiteral("frEditorForm"));
    // M2 has to exist before AttachScriptPane, which asks ScriptPane() for it.
    M2 = new TfrSyntaxMemo(ScriptPanel);
    M2->setObjectName(QStringLiteral("M2"));
    M2->SetSyntaxType(stPascal);
    M2->setFont(QFont(QStringLiteral("Courier New"), 10));
    AttachScriptPane();
    EditTag = ToolButton("EditTag", 53740, QStringLiteral("T"));
    // The base class put seven buttons at positions 0 to 6, so 7 is the place right after
    // ScriptBtn and before the stretch.
    static_cast<QBoxLayout*>(m_toolBar->layout())->insertWidget(7, EditTag);
    connect(EditTag, &QToolButton::clicked, this, [this] {
        if (View())
            TfrAttrEditorForm(this).EditTag(View());
    });
}

QWidget* TfrEditorForm::ScriptPane() const
{
    return M2;
}

QStringList TfrEditorForm::ScriptLines() const
{
    return M2->Lines();
}

void TfrEditorForm::SetScriptLines(const QStringList& lines)
{
    M2->SetLines(lines);
    // Clears a message left from the script shown before.
    M2->SetMessage(QString());
}

void TfrEditorForm::SetScriptReadOnly(bool value)
{
    M2->SetReadOnly(value);
}

void TfrEditorForm::InsertIntoScript(const QString& text)
{
    M2->Text().InsertText(text);
    M2->update();
}

void TfrEditorForm::CutScript()
{
    M2->Text().Cut();
    M2->update();
}

void TfrEditorForm::CopyScript()
{
    M2->Text().CopyToClipboard();
}

void TfrEditorForm::PasteScript()
{
    M2->Text().Paste();
    M2->update();
}

void TfrEditorForm::ShowErrors(const QStringList& errors, int line, int column)
{
    // SetPos takes the column first, the reverse of this method's parameters.
    M2->SetPos(column, line);
    // Only the first error fits the footer; the list must not be empty, and CanClose calls this
    // only with errors.
    M2->SetMessage(errors.first());
}

bool TfrEditorForm::IsDefaultScript() const
{
    return frIsDefaultScriptText(M2->Lines().join(u'\n'));
}
