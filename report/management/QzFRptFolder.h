#pragma once
// The folder ("category") dialog of the report tree: a new folder, a new name, or the deletion of the selected
// folder, written through a framework query collection. Each variant releases the dialog and gives the focus back
// to the tree on every path, and says whether it changed something.
#include "framework/QzFOkCancDlg.h"

#include <QVariant>

class QLabel;
class QTreeWidgetItem;
class TQzDBEdit;
class TQzDataSource;
class TQzQueryCollection;
class TQzRptTreeView;
struct TQzQueryProp;

class TfmQzRptFolder : public TfmQzOkCancDlg {
    Q_OBJECT
public:
    explicit TfmQzRptFolder(QObject* owner = nullptr);
    ~TfmQzRptFolder() override;

    TQzQueryCollection* xqcFolder;
    TQzDataSource* dsFolder;
    QLabel* laYRfoDesc;
    TQzDBEdit* edYRfoDesc;

    // A folder under the selected one (at the root without a selection), locked while templates are editable.
    // EQzError "codice applicazione non trovato <code>" when the tree's application is not stored.
    static bool NewFolder(TQzRptTreeView* tree);
    static bool RenameFolder(TQzRptTreeView* tree);
    // After the framework's confirmation; a database refusal propagates and leaves the tree.
    static bool DeleteFolder(TQzRptTreeView* tree);

    QVariant ParentId;      // Null: a root folder
    bool Locked = false;
    int ApplicationId = 0;
    int FolderId = 0;       // the folder renamed or deleted
    QVariant NewFolderId;   // Null until an insert
    QString FolderName;
    bool Deleted = false;

private:
    void BeforeExec(TQzQueryProp& prop, bool& autoFill, bool& canContinue);
    void AfterExec(TQzQueryProp& prop);
    void Open(const QVariant& folderId);
    // The selected folder opened; none without a selection.
    QTreeWidgetItem* OpenSelected(TQzRptTreeView* tree);
};
