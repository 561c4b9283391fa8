/*
 * Adds, renames and deletes folders of the report tree, writing the database first and the tree
 * node only afterwards. Each static method holds its dialog in a FolderRun, puts the record into
 * insert, edit or delete state and lets the query collection run the statements set up in the
 * constructor. The collection calls back around a statement: BeforeExec supplies values the user
 * does not type, and AfterExec records the outcome in NewFolderId, FolderName and Deleted. The
 * static methods read those members to decide what to show in the tree.
 */
#include "report/management/QzFRptFolder.h"

#include "framework/QzCDB.h"
#include "framework/QzCDBCtrls.h"
#include "framework/QzUConfig.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUFieldValue.h"
#include "framework/QzUMessages.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/data/Params.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"
#include "report/management/QzCRptTreeView.h"
#include "report/management/QzURptUtil.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kFolderTable = QStringLiteral("TYRFO_RPTFOLDER");
const QString kLinkTable = QStringLiteral("TYAPVRFO");

// Releases the dialog and gives the focus back to the tree, whatever happened.
struct FolderRun {
    std::unique_ptr<TfmQzRptFolder> dialog;
    TQzRptTreeView* tree;
    explicit FolderRun(TQzRptTreeView* t) : dialog(QzCreateForm<TfmQzRptFolder>(t)), tree(t)
    {
        // The unique_ptr owns the dialog, and its members are still read after it closes, so
        // closing must not free it.
        dialog->SetFreeOnClose(false);
    }
    ~FolderRun()
    {
        dialog->xqcFolder->Close();
        dialog.reset();
        if (tree)
            tree->setFocus();
    }
};

}  // namespace

TfmQzRptFolder::TfmQzRptFolder(QObject* owner) : TfmQzOkCancDlg(owner)
{
    setObjectName(QStringLiteral("fmQzRptFolder"));
    setWindowTitle(QStringLiteral("Categoria"));
    buOk->setText(QStringLiteral("Conferma"));

    xqcFolder = new TQzQueryCollection(this);
    xqcFolder->setObjectName(QStringLiteral("xqcFolder"));
    xqcFolder->SetDBConnection(QzSQLConnection());
    xqcFolder->SetCommandText(QStringLiteral(
        "SELECT iYRfoId, iYRfoId_p, sYRfoDesc  FROM TYRfo_RptFolder   WHERE iYRfoId = :iYRfoId"));
    // Creates the iYRfoId parameter that Open looks up by name.
    RebuildParamsFromCommandText(xqcFolder);
    // The folder goes in before its link to the application, because the link row needs the key
    // generated for the folder.
    xqcFolder->SQLInsert().Add()->SetSQL(QStringLiteral(
        "INSERT INTO TYRfo_RptFolder   (iYRfoId, iYRfoId_p, sYRfoDesc, iLocked)   "
        "VALUES (:QZGENID, :iYRfoId_p, :sYRfoDesc, :iLocked)"));
    xqcFolder->SQLInsert().Add()->SetSQL(QStringLiteral(
        "INSERT INTO TYApvRfo   (iYApvRfoId, iYAppId, iYRfoId)   VALUES (:QZGENID, :iYAppId, :iYRfoId)"));
    // The links go first, so that no link row still refers to the folder when its own row is
    // deleted.
    xqcFolder->SQLDelete().Add()->SetSQL(QStringLiteral("DELETE FROM TYApvRfo   WHERE iYRfoId = :iYRfoId"));
    xqcFolder->SQLDelete().Add()->SetSQL(QStringLiteral("DELETE FROM TYRfo_RptFolder   WHERE iYRfoId = :iYRfoId"));
    xqcFolder->QzBeforeExec = [this](TQzQueryProp& prop, bool& autoFill, bool& canContinue) {
        BeforeExec(prop, autoFill, canContinue);
    };
    xqcFolder->QzAfterExec = [this](TQzQueryProp& prop) { AfterExec(prop); };

    dsFolder = new TQzDataSource(this);
    dsFolder->setObjectName(QStringLiteral("dsFolder"));
    dsFolder->SetDataSet(xqcFolder);

    laYRfoDesc = new QLabel(QStringLiteral("Descrizione"), ClientArea());
    laYRfoDesc->setObjectName(QStringLiteral("laYRfoDesc"));
    edYRfoDesc = new TQzDBEdit(ClientArea());
    edYRfoDesc->setObjectName(QStringLiteral("edYRfoDesc"));
    edYRfoDesc->SetDataSource(dsFolder);
    edYRfoDesc->SetDataField(QStringLiteral("sYRfoDesc"));
    laYRfoDesc->setBuddy(edYRfoDesc);
    ClientLayout()->addWidget(laYRfoDesc);
    ClientLayout()->addWidget(edYRfoDesc);
    ClientLayout()->addStretch(1);
    resize(440, 120);
}

TfmQzRptFolder::~TfmQzRptFolder() = default;

void TfmQzRptFolder::Open(const QVariant& folderId)
{
    xqcFolder->Close();
    xqcFolder->Params().ParamByName(QStringLiteral("iYRfoId")).Value = folderId;
    xqcFolder->Open();
}

// Fills in the parameters that have no field in the dialog. The table name tells the two inserts
// apart; it is compared without regard to case, as the statements write it in mixed case.
void TfmQzRptFolder::BeforeExec(TQzQueryProp& prop, bool&, bool&)
{
    TQzFieldValue& values = *prop.Values;
    if (prop.Kind == skInsert) {
        if (prop.TableName.compare(kFolderTable, Qt::CaseInsensitive) == 0) {
            values.SetValue(QStringLiteral("iYRfoId_p"), ParentId);
            values.SetValue(QStringLiteral("iLocked"), Locked ? 1 : 0);
        } else if (prop.TableName.compare(kLinkTable, Qt::CaseInsensitive) == 0) {
            values.SetValue(QStringLiteral("iYAppId"), ApplicationId);
            values.SetValue(QStringLiteral("iYRfoId"), NewFolderId);
        }
    } else if (prop.Kind == skDelete) {
        values.SetValue(QStringLiteral("iYRfoId"), FolderId);
    }
}

// Reads results back from the executed values. If the folder insert ran with QZGENID 42,
// NewFolderId becomes 42 and BeforeExec then gives 42 to the link row. The table check matters
// here: the link insert has a QZGENID of its own, which would otherwise replace the folder's key.
void TfmQzRptFolder::AfterExec(TQzQueryProp& prop)
{
    const TQzFieldValue& values = *prop.Values;
    const bool folderRow = prop.TableName.compare(kFolderTable, Qt::CaseInsensitive) == 0;
    if (folderRow && (prop.Kind == skInsert || prop.Kind == skUpdate)) {
        const int name = values.IndexOf(QStringLiteral("sYRfoDesc"));
        if (name >= 0)
            FolderName = VarToStr(values.GetValue(name));
        if (prop.Kind == skInsert) {
            const int key = values.IndexOf(QStringLiteral("QZGENID"));
            if (key >= 0)
                NewFolderId = values.GetValue(key);
        }
    } else if (prop.Kind == skDelete) {
        Deleted = true;
    }
}

// Sets FolderId as well as opening the record, since the delete statements take their key from
// FolderId. Null means nothing was selected and nothing was opened.
QTreeWidgetItem* TfmQzRptFolder::OpenSelected(TQzRptTreeView* tree)
{
    QTreeWidgetItem* node = tree->Selected();
    if (!node)
        return nullptr;
    FolderId = QzRptNodeId(node);
    Open(FolderId);
    return node;
}

bool TfmQzRptFolder::NewFolder(TQzRptTreeView* tree)
{
    FolderRun run(tree);
    TfmQzRptFolder& d = *run.dialog;
    QTreeWidgetItem* selected = tree->Selected();
    d.ParentId = selected ? QVariant(QzRptNodeId(selected)) : VarNull();
    d.Locked = !tree->TemplateReadOnly;
    {
        // The application code is resolved before the dialog appears, so an unknown code throws
        // without asking the user for anything. The run object still cleans up during the throw.
        TSQLQuery query;
        query.SetSQLConnection(QzSQLConnection());
        query.SetSQL(QStringLiteral("SELECT iYAppId FROM TYApp_Application WHERE sYAppCod = :sYAppCod"));
        query.Params().ParamByName(QStringLiteral("sYAppCod")).Value = tree->CodAppl();
        query.Open();
        if (query.IsEmpty())
            throw EQzError(QStringLiteral("codice applicazione non trovato ") + tree->CodAppl());
        d.ApplicationId = query.Field(0)->AsInteger();
    }
    // A comparison with null matches no row in SQL, so this opens an empty set that has the right
    // fields for the insert.
    d.Open(VarNull());
    d.dsFolder->Insert();
    if (d.ShowModal() != mrOk) {
        d.dsFolder->Cancel();
        return false;
    }
    d.dsFolder->Post();
    // Without a generated key there was no folder insert, and the tree must not show a node for
    // it.
    if (VarIsNull(d.NewFolderId))
        return false;
    QTreeWidgetItem* node =
        QzRptAddNode(tree, selected, d.FolderName, VarAsInteger(d.NewFolderId), QzRptFolderKind(d.Locked));
    // The node is made current before sorting and scrolled to afterwards, because sorting may
    // change its position. A null selected stands for the root level.
    tree->setCurrentItem(node);
    QzRptSortChildren(tree, selected);
    tree->scrollToItem(node);
    return true;
}

bool TfmQzRptFolder::RenameFolder(TQzRptTreeView* tree)
{
    FolderRun run(tree);
    TfmQzRptFolder& d = *run.dialog;
    QTreeWidgetItem* node = d.OpenSelected(tree);
    if (!node)
        return false;
    d.dsFolder->Edit();
    if (d.ShowModal() != mrOk) {
        d.dsFolder->Cancel();
        return false;
    }
    d.dsFolder->Post();
    node->setText(0, d.FolderName);
    // Only the siblings need sorting again; for a root folder the parent is null.
    QzRptSortChildren(tree, node->parent());
    return true;
}

bool TfmQzRptFolder::DeleteFolder(TQzRptTreeView* tree)
{
    FolderRun run(tree);
    TfmQzRptFolder& d = *run.dialog;
    QTreeWidgetItem* node = d.OpenSelected(tree);
    if (!node)
        return false;
    d.dsFolder->Delete();
    // Stays false when no delete statement ran, for instance because the user declined the
    // confirmation, and the node is then kept.
    if (!d.Deleted)
        return false;
    QzRptRemoveNode(tree, node);
    return true;
}
