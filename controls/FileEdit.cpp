/*
 * Fills an edit with file or folder names that come from a drop or from a dialog. A drop passes
 * from dropEvent through DropFiles to AcceptFileName, which the derived edit supplies; the button
 * runs RunButtonAction, with one handler able to veto the dialog and another able to change its
 * outcome. Both ways end in SetText and SetModified, and m_multipleDirs decides whether a folder
 * is appended after ";" or replaces the text.
 */
#include "controls/FileEdit.h"

#include "controls/FileUtil.h"
#include "controls/rxStrUtils.h"
#include "platform/Help.h"
#include "platform/ImageLibrary.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace {

QStringList LocalFiles(const QMimeData* data)
{
    QStringList names;
    if (!data || !data->hasUrls())
        return names;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            names.append(url.toLocalFile());
    return names;
}

}  // namespace

// ---- file and folder edits -------------------------------------------------------------------------------------

TFileDirEdit::TFileDirEdit(QWidget* parent) : TCustomComboEdit(parent)
{
    SetGlyphKind(gkDefault);
}

QImage TFileDirEdit::FileEditGlyph()
{
    // Read once and shared by every edit.
    static const QImage glyph = ProgramBitmap(QStringLiteral("FEDITBMP"));
    return glyph;
}

QImage TFileDirEdit::DefaultGlyph() const
{
    return FileEditGlyph();
}

void TFileDirEdit::SetAcceptFiles(bool value)
{
    m_acceptFiles = value;
    // Qt sends drag events only to widgets that accept drops, so the flag and the widget setting
    // must change together.
    setAcceptDrops(value);
}

void TFileDirEdit::NotifyBeforeDialog(QString& name, bool& action)
{
    if (OnBeforeDialog)
        OnBeforeDialog(this, name, action);
}

void TFileDirEdit::NotifyAfterDialog(QString& name, bool& action)
{
    if (OnAfterDialog)
        OnAfterDialog(this, name, action);
}

// An empty list leaves the edit alone and does not call OnDropFiles. Otherwise the handler runs
// once, after the names are in, so it sees the finished text.
void TFileDirEdit::DropFiles(const QStringList& names)
{
    if (names.isEmpty())
        return;
    ClearFileList();
    for (const QString& name : names) {
        AcceptFileName(name);
        if (!m_multipleDirs)
            break;
    }
    if (OnDropFiles)
        OnDropFiles();
}

void TFileDirEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_acceptFiles && !LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFileDirEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_acceptFiles && !LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFileDirEdit::dropEvent(QDropEvent* event)
{
    const QStringList names = LocalFiles(event->mimeData());
    if (!m_acceptFiles || names.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    RunGuarded([&] { DropFiles(names); });
}

// ---- folder edit -----------------------------------------------------------------------------------------------

TDirectoryEdit::TDirectoryEdit(QWidget* parent) : TFileDirEdit(parent) {}

void TDirectoryEdit::AcceptFileName(const QString& name)
{
    const QFileInfo info(name);
    // An existing file is cut after its last "/": "/data/a.txt" gives "/data/". A name that does
    // not exist is kept whole.
    const QString folder = info.exists() && !info.isDir() ? name.left(name.lastIndexOf(u'/') + 1) : name;
    const QString text = Text();
    SetText(m_multipleDirs && !text.isEmpty() ? text + u';' + folder : folder);
    SetModified(true);
}

// With several folders, each item is converted by itself, and an item that converts to nothing
// adds no separator. Otherwise the whole text is converted as one name, including a ";" in it.
QString TDirectoryEdit::ConvertNames(QString (*convert)(const QString&)) const
{
    const QString text = Text();
    if (!m_multipleDirs)
        return convert(text);
    static const TCharSet separators{u';'};
    QString result;
    int pos = 1;
    while (pos <= text.size()) {
        const QString item = convert(NextDelimitedItem(text, pos, separators));
        if (!result.isEmpty() && !item.isEmpty())
            result += u';';
        result += item;
    }
    return result;
}

QString TDirectoryEdit::LongName() const
{
    return ConvertNames(&LongPathOf);
}

QString TDirectoryEdit::ShortName() const
{
    return ConvertNames(&ShortPathOf);
}

void TDirectoryEdit::RunButtonAction()
{
    TFileDirEdit::RunButtonAction();
    QString name = Text();
    bool action = true;
    NotifyBeforeDialog(name, action);
    if (!action)
        return;
    if (name.isEmpty())
        name = InitialDir.isEmpty() ? QStringLiteral("/") : InitialDir;
    // Checked after the handler and the defaults, so the dialog starts from a folder that exists
    // or from the root.
    if (!FolderExists(name))
        name = QStringLiteral("/");
    const int helpContext = Help::HelpContextOf(this);
    QPointer<TDirectoryEdit> self(this);
    if (DialogKind == dkWin32)
        action = BrowseForFolder(name, DialogText, helpContext);
    else
        action = SelectDirectory(name, DialogOptions, helpContext);
    // The edit may be destroyed while the dialog is open; past this point its members are used
    // again.
    if (!self)
        return;
    if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    // Called after a cancelled dialog too, with `action` false; the handler can still turn the
    // result round or change the name.
    NotifyAfterDialog(name, action);
    if (!action)
        return;
    // The chosen folder replaces the selected text (all of it when the focus just came in).
    QString text = Text();
    if (hasSelectedText())
        text.remove(selectionStart(), selectedText().size());
    SetText(m_multipleDirs && !text.isEmpty() ? text + u';' + name : name);
    SetModified(true);
    // The handler may have put in another name, so only an existing folder becomes the next
    // starting point.
    if (!name.isEmpty() && FolderExists(name))
        InitialDir = name;
}
