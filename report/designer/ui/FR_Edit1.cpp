/*
 * Supplies the script half of the memo editor with a plain text edit and a label below it that
 * lists compile errors. The base class calls ShowErrors when the script does not compile and
 * HideErrors on key presses, on resizing and before another object is shown.
 */
#include "report/designer/ui/FR_Edit1.h"

#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QTextBlock>

TfrEditorForm1::TfrEditorForm1(QWidget* parent) : TfrMemoEditorBase(parent)
{
    setObjectName(QStringLiteral("frEditorForm1"));
    M2 = new QPlainTextEdit(ScriptPanel);
    M2->setObjectName(QStringLiteral("M2"));
    M2->setLineWrapMode(QPlainTextEdit::NoWrap);
    M2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    M2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    M2->setFont(QFont(QStringLiteral("Courier New"), 10));
    AttachScriptPane();
    ErrorPanel = new QLabel(ScriptPanel);
    ErrorPanel->setObjectName(QStringLiteral("ErrorPanel"));
    ErrorPanel->setWordWrap(true);
    ErrorPanel->setStyleSheet(QStringLiteral("color: #800000; background: #ffffe1"));
    ScriptPanel->layout()->addWidget(ErrorPanel);
    // Takes no room until ShowErrors fills and shows it.
    ErrorPanel->hide();
}

QWidget* TfrEditorForm1::ScriptPane() const
{
    return M2;
}

QStringList TfrEditorForm1::ScriptLines() const
{
    // An empty edit gives a list of one empty line, not an empty list.
    return M2->toPlainText().split(u'\n');
}

void TfrEditorForm1::SetScriptLines(const QStringList& lines)
{
    M2->setPlainText(lines.join(u'\n'));
}

void TfrEditorForm1::SetScriptReadOnly(bool value)
{
    M2->setReadOnly(value);
}

void TfrEditorForm1::InsertIntoScript(const QString& text)
{
    M2->insertPlainText(text);
}

void TfrEditorForm1::CutScript()
{
    M2->cut();
}

void TfrEditorForm1::CopyScript()
{
    M2->copy();
}

void TfrEditorForm1::PasteScript()
{
    M2->paste();
}

void TfrEditorForm1::ShowErrors(const QStringList& errors, int line, int column)
{
    ErrorPanel->setText(u' ' + errors.join(u'\n'));
    ErrorPanel->show();
    // The place by line and column (the edit's own line breaks, whatever the platform's).
    QTextCursor cursor(M2->document());
    // Script lines count from 1 and text blocks from 0; a line of 0 falls to the first block.
    const QTextBlock block = M2->document()->findBlockByNumber(std::max(0, line - 1));
    if (block.isValid())
        cursor.setPosition(block.position() + std::min(column - 1, std::max(0, block.length() - 1)));
    else
        cursor.movePosition(QTextCursor::End);
    M2->setTextCursor(cursor);
}

void TfrEditorForm1::HideErrors()
{
    // The pointer is null until the constructor has made the label.
    if (ErrorPanel)
        ErrorPanel->hide();
}

bool TfrEditorForm1::IsDefaultScript() const
{
    return frIsDefaultScriptLines(ScriptLines());
}
