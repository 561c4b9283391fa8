#pragma once
// The folder browser and the path functions of the folder edits. "/" separates; a path shaped like a Windows one
// ("C:/DATI/") is taken as it stands, so that a drive root keeps its "/".
#include <QObject>
#include <QString>

#include <functional>

class QDialog;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

enum TBrowseKind { bfFolders, bfComputers };
enum TDialogPosition { dpDefault, dpScreenCenter };

// A folder-picking dialog: an instruction text over a tree of folders, OK (enabled only on an existing folder),
// Annulla and, with a help context, a help button at the left edge. The tree starts at the home folder and "/"
// (DesktopRoot) or at "/" alone. It runs through the modal-run entry point, so tests answer it.
class TBrowseFolderDlg : public QObject {
    Q_OBJECT
public:
    explicit TBrowseFolderDlg(QObject* owner = nullptr);
    ~TBrowseFolderDlg() override;

    // bfComputers browses a network neighbourhood that does not exist here: RunDialog shows nothing and fails.
    TBrowseKind BrowseKind = bfFolders;
    bool DesktopRoot = true;
    QString DialogText;
    // In: the folder selected when the dialog opens (when it exists). Out: the folder chosen, without final "/".
    QString FolderName;
    int HelpContext = 0;
    TDialogPosition Position = dpScreenCenter;
    // Once the dialog exists (centred, folder selected, help button added); after each change of the selection.
    std::function<void()> OnInitialized;
    std::function<void()> OnSelChanged;

    // True when the user chose a folder; FolderName then holds it.
    bool RunDialog();

    // While the dialog runs: its window, the path selected (empty for none), its tree and buttons.
    QDialog* Handle() const { return m_window; }
    QString SelectedName() const { return m_selectedName; }
    // The chosen folder's name as the tree shows it.
    QString DisplayName() const { return m_displayName; }
    QTreeWidget* Tree() const { return m_tree; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* HelpButton() const { return m_help; }

    // Shows and selects the folder in the tree, opening the folders above it; false when it is not there.
    bool SelectFolder(const QString& path);

    // The window's caption.
    static QString Caption();

private:
    void BuildWindow();
    void AddHelpButton();
    void SelectionChanged();
    void FillItem(QTreeWidgetItem* item);
    QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const QString& path, const QString& name);

    QDialog* m_window = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    QString m_selectedName;
    QString m_displayName;
};

// Runs a TBrowseFolderDlg on `folder` with the text and help context; on success the chosen folder replaces
// `folder`. False (and `folder` unchanged) when cancelled.
bool BrowseForFolder(QString& folder, const QString& dialogText, int helpContext);

// True when the path names an existing folder.
bool FolderExists(const QString& path);
// The path without its final "/", except for "/" itself and a drive root such as "C:/".
QString DropTrailingBackslash(const QString& path);
// The last component's name as the file system stores it, found without regard to case (as the working folder's
// files are); empty when the path does not exist. There are no short names here: both give the stored name.
QString LongComponentName(const QString& path);
QString ShortComponentName(const QString& path);
// The path with every component after the first as the file system stores it; a component that does not exist
// keeps its name as given.
QString LongPathOf(const QString& path);
// The path itself: there are no short names here.
QString ShortPathOf(const QString& path);
