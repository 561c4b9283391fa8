/*
 * Handles folder paths and runs a modal dialog in which the user picks a folder from a tree that
 * fills as it is opened. The path functions work on "/"-separated strings and turn to the file
 * system only to test existence or to find how a name is stored. RunDialog builds the window,
 * selects the starting folder, waits for an answer and copies the chosen path out. Tree items
 * carry their full path and a "filled" mark in data roles, which is how opening an item and
 * walking down to a folder share one reading of it. The widget pointers hold only while RunDialog
 * is running.
 */
#include "controls/FileUtil.h"

#include "controls/VCLUtils.h"
#include "platform/Files.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/Screen.h"

#include <QDialog>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

namespace {

constexpr int kPathRole = Qt::UserRole;
// True once the subfolders have been read; an item is read at most once, so folders made while the
// dialog is open do not appear under a filled item.
constexpr int kFilledRole = Qt::UserRole + 1;

QString ChildPath(const QString& folder, const QString& name)
{
    // The root already ends in "/", so "/" and "usr" give "/usr" and not "//usr".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The path with each component matched without regard to case; empty when one is missing.
QString ResolveNoCase(const QString& path)
{
    // A relative path starts empty and its first part is looked up in ".", so the result comes out
    // relative too, with no "./" in front.
    QString resolved = path.startsWith(u'/') ? QStringLiteral("/") : QString();
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        // Looks in the folder as resolved so far, not as given, so a wrong case higher up does not
        // spoil the search further down.
        const QString found = Files::FindNoCase(resolved.isEmpty() ? QStringLiteral(".") : resolved, part);
        if (found.isEmpty())
            return {};
        // Without a "/" lastIndexOf gives -1, and the whole string is taken as the name.
        const QString name = found.mid(found.lastIndexOf(u'/') + 1);
        resolved = resolved.isEmpty() ? name : ChildPath(resolved, name);
    }
    return resolved;
}

int ButtonWidthFor(const QPushButton* button)
{
    return qMax(75, button->sizeHint().width());
}

}  // namespace

// ---- path functions --------------------------------------------------------------------------------------------

bool FolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString DropTrailingBackslash(const QString& path)
{
    // A single character is left alone, which keeps "/" as it is.
    if (path.size() <= 1 || !path.endsWith(u'/'))
        return path;
    // "c:/" has three characters, a colon and a letter, so it stays; "C:/DATI/" is longer and
    // becomes "C:/DATI".
    const QChar drive = path.at(0).toUpper();
    if (path.size() == 3 && path.at(1) == u':' && drive >= u'A' && drive <= u'Z')
        return path;
    return path.left(path.size() - 1);
}

QString LongComponentName(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // A path that ends in "/" has no last component, so it gives an empty name even when the
    // folder exists.
    if (name.isEmpty())
        return {};
    // A path that exists as written needs no folder scan; only a miss pays for the search without
    // regard to case.
    if (QFileInfo::exists(path))
        return name;
    const QString resolved = ResolveNoCase(path);
    return resolved.isEmpty() ? QString() : resolved.mid(resolved.lastIndexOf(u'/') + 1);
}

QString ShortComponentName(const QString& path)
{
    return LongComponentName(path);
}

// Works from the right, cutting off one component per pass. "/dati/FOTO" stored as "/dati/Foto"
// gives "/Foto", then "/dati/Foto", and ends with an empty rest. What stands before the first "/",
// such as "C:", is put back unchanged, and a final "/" survives as an empty name.
QString LongPathOf(const QString& path)
{
    QString result;
    QString copy = path;
    qsizetype slash;
    while ((slash = copy.lastIndexOf(u'/')) >= 0) {
        QString name = LongComponentName(copy);
        if (name.isEmpty())
            name = copy.mid(slash + 1);  // kept as given
        result.prepend(u'/' + name);
        // The rest gets shorter on each pass, which ends the loop.
        copy.truncate(slash);
    }
    return copy + result;
}

QString ShortPathOf(const QString& path)
{
    return path;
}

// ---- folder browser --------------------------------------------------------------------------------------------

TBrowseFolderDlg::TBrowseFolderDlg(QObject* owner) : QObject(owner) {}

TBrowseFolderDlg::~TBrowseFolderDlg() = default;

QString TBrowseFolderDlg::Caption()
{
    return QStringLiteral("Cerca cartella");
}

QTreeWidgetItem* TBrowseFolderDlg::AddFolderItem(QTreeWidgetItem* parent, const QString& path, const QString& name)
{
    static const QFileIconProvider icons;
    // The parent item or the tree owns the new item; a null parent makes a top-level one.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, name);
    // The path is kept apart from the text, since the home item shows only its folder name.
    item->setData(0, kPathRole, path);
    item->setData(0, kFilledRole, false);
    item->setIcon(0, icons.icon(QFileIconProvider::Folder));
    // Whether it has subfolders is learnt when it is opened.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TBrowseFolderDlg::FillItem(QTreeWidgetItem* item)
{
    if (item->data(0, kFilledRole).toBool())
        return;
    // Set even when nothing is found, so an empty or unreadable folder is not read again.
    item->setData(0, kFilledRole, true);
    const QString path = item->data(0, kPathRole).toString();
    // QDir leaves hidden folders out unless asked for them; SelectFolder adds one when it lies on
    // its way.
    const QFileInfoList folders =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo& folder : folders)
        AddFolderItem(item, ChildPath(path, folder.fileName()), folder.fileName());
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// Walks from a top item down the path, filling and opening each level. A false return part of the
// way leaves the levels already passed open and the selection as it was.
bool TBrowseFolderDlg::SelectFolder(const QString& path)
{
    if (!m_tree || !path.startsWith(u'/'))
        return false;
    // Removes "..", doubled and final slashes, because the steps below compare paths as plain
    // strings.
    const QString clean = QDir::cleanPath(path);
    // The deepest top folder that holds the path.
    QTreeWidgetItem* item = nullptr;
    QString base;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = m_tree->topLevelItem(i);
        const QString topPath = top->data(0, kPathRole).toString();
        // The added "/" keeps "/home/u" from claiming "/home/user2".
        const bool holds = topPath == QStringLiteral("/") || clean == topPath || clean.startsWith(topPath + u'/');
        // With "/home/u" and "/" both on top, "/home/u/Foto" is held by both and the longer one
        // wins.
        if (holds && topPath.size() > base.size()) {
            item = top;
            base = topPath;
        }
    }
    if (!item)
        return false;
    // For "/home/u/Foto" under "/home/u" this leaves just "Foto"; a path equal to the top folder
    // leaves no parts, and the top item itself is selected.
    const QStringList parts = clean.mid(base.size()).split(u'/', Qt::SkipEmptyParts);
    QString current = base;
    for (const QString& part : parts) {
        // The children must be there before they are searched, and this level may never have been
        // opened.
        FillItem(item);
        current = ChildPath(current, part);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (item->child(i)->data(0, kPathRole).toString() == current)
                next = item->child(i);
        // A hidden folder is not listed; the way to the selected one shows it.
        if (!next) {
            if (!FolderExists(current))
                return false;
            next = AddFolderItem(item, current, part);
            // FillItem takes the indicator away when it lists nothing, so it is put back now that
            // there is a child.
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        item->setExpanded(true);
        item = next;
    }
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
    return true;
}

void TBrowseFolderDlg::SelectionChanged()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // Stored before OnSelChanged runs, so the callback can already read the new path from
    // SelectedName.
    m_selectedName = item ? item->data(0, kPathRole).toString() : QString();
    // Tested again here because the folder may have gone since the tree was filled.
    m_ok->setEnabled(FolderExists(m_selectedName));
    if (OnSelChanged)
        OnSelChanged();
}

void TBrowseFolderDlg::BuildWindow()
{
    m_window = new QDialog(qobject_cast<QWidget*>(Screen::MainForm()));
    m_window->setObjectName(QStringLiteral("BrowseFolderDlg"));
    m_window->setWindowTitle(Caption());

    constexpr int margin = 12;
    constexpr int width = 340;
    int y = 10;
    auto* text = new QLabel(DialogText, m_window);
    text->setObjectName(QStringLiteral("DialogText"));
    text->setWordWrap(true);
    if (DialogText.isEmpty()) {
        text->hide();
    } else {
        // The height depends on where the text wraps, here at 340 - 2 * 12 = 316 pixels.
        const int h = text->heightForWidth(width - 2 * margin);
        text->setGeometry(margin, y, width - 2 * margin, h);
        y += h + 8;
    }

    m_tree = new QTreeWidget(m_window);
    m_tree->setObjectName(QStringLiteral("FolderTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(true);
    m_tree->setGeometry(margin, y, width - 2 * margin, 250);
    y += 250 + 12;
    // Opening an item is what reads its subfolders.
    QObject::connect(m_tree, &QTreeWidget::itemExpanded, m_tree, [this](QTreeWidgetItem* item) { FillItem(item); });
    if (DesktopRoot) {
        const QString home = QDir::homePath();
        // Skipped when home is "/" itself, which would otherwise stand in the tree twice.
        if (home != QStringLiteral("/"))
            AddFolderItem(nullptr, home, QDir::home().dirName());
    }
    AddFolderItem(nullptr, QStringLiteral("/"), QStringLiteral("/"));

    m_ok = new QPushButton(QStringLiteral("OK"), m_window);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("Annulla"), m_window);
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    const int bw = qMax(ButtonWidthFor(m_ok), ButtonWidthFor(m_cancel));
    const int bh = qMax(23, m_ok->sizeHint().height());
    m_cancel->setGeometry(width - margin - bw, y, bw, bh);
    // Right-aligned with a gap of 6: with buttons 75 wide, Annulla starts at 253 and OK at 172.
    m_ok->setGeometry(width - margin - 2 * bw - 6, y, bw, bh);
    m_window->setFixedSize(width, y + bh + margin);

    QObject::connect(m_ok, &QPushButton::clicked, m_window, [this] {
        // Stored before accept closes the window.
        m_window->setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
        m_window->accept();
    });
    QObject::connect(m_cancel, &QPushButton::clicked, m_window, [this] {
        m_window->setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        m_window->reject();
    });
    // Connected once m_ok exists, since SelectionChanged enables or disables it.
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, m_window, [this] { SelectionChanged(); });
}

void TBrowseFolderDlg::AddHelpButton()
{
    // Level with the first button, as wide and high as it, at the left edge.
    m_help = new QPushButton(QStringLiteral("&Help"), m_window);
    m_help->setObjectName(QStringLiteral("Help"));
    // Otherwise the button would become the default one on getting the focus and take Enter from
    // OK.
    m_help->setAutoDefault(false);
    m_help->setGeometry(12, m_ok->y(), m_ok->width(), m_ok->height());
    // Copied, so changing HelpContext while the dialog is open does not alter the button.
    const int context = HelpContext;
    QObject::connect(m_help, &QPushButton::clicked, m_window, [context] {
        if (context != 0)
            Help::Show({Help::ApplicationHelpFile(), Help::HelpContext, context});
    });
}

bool TBrowseFolderDlg::RunDialog()
{
    if (BrowseKind == bfComputers)
        return false;
    BuildWindow();
    // Runs on each return below: the window goes with its child widgets, and the cleared pointers
    // make a later SelectFolder return false.
    auto cleanup = qScopeGuard([this] {
        delete m_window;
        m_window = nullptr;
        m_tree = nullptr;
        m_ok = m_cancel = m_help = nullptr;
    });
    // What the dialog does once it exists.
    if (Position == dpScreenCenter)
        CenterWindowOnScreen(m_window);
    // A relative folder may pass this test, but SelectFolder refuses it and nothing is selected.
    if (FolderExists(FolderName))
        SelectFolder(FolderName);
    if (HelpContext != 0)
        AddHelpButton();
    // By now the starting selection may already have called OnSelChanged.
    if (OnInitialized)
        OnInitialized();

    const int result = ModalRuns::Run(m_window);
    if (result != MessageBoxes::mrOk || !m_window || !m_tree || !m_tree->currentItem())
        return false;
    QTreeWidgetItem* chosen = m_tree->currentItem();
    const QString path = chosen->data(0, kPathRole).toString();
    if (path.isEmpty())
        return false;
    // These values are copied out of the tree because the guard deletes it on return.
    FolderName = DropTrailingBackslash(path);
    m_selectedName = FolderName;
    m_displayName = chosen->text(0);
    return true;
}

bool BrowseForFolder(QString& folder, const QString& dialogText, int helpContext)
{
    TBrowseFolderDlg dialog(Screen::MainForm());
    dialog.DialogText = dialogText;
    dialog.FolderName = folder;
    dialog.HelpContext = helpContext;
    // On cancel the caller's string is not touched.
    if (!dialog.RunDialog())
        return false;
    folder = dialog.FolderName;
    return true;
}
