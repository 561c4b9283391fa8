/*
 * Runs the commands of the report tree and fills it from the database. FillTree adds the folders
 * of the application first, then FillReports hangs templates and custom reports under them. An
 * action's trigger goes through Execute to RunCommand, which checks the profile, lets the
 * activation veto, runs the operation and notifies afterwards; RunOperation hands the work to the
 * report module or to the dialogs. One index identifies a command throughout, in the table, the
 * action list and the switch, so their orders must agree. UpdateActions enables the actions for a
 * node.
 */
#include "report/management/QzMRptTreeView.h"

#include "controls/ImgList.h"
#include "framework/QzCAtt.h"
#include "framework/QzCSQLConnection.h"
#include "framework/QzFVuota.h"
#include "framework/QzUImgList.h"
#include "framework/QzUMessages.h"
#include "framework/QzUTvUtil.h"
#include "platform/data/Field.h"
#include "platform/data/Params.h"
#include "platform/sql/SQLQuery.h"
#include "platform/ui/ActnList.h"
#include "report/management/QzCRptTreeView.h"
#include "report/management/QzFRptFolder.h"
#include "report/management/QzFRptTemplate.h"
#include "report/management/QzMRptFR.h"
#include "report/management/QzURptUtil.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QTreeWidget>

namespace {

// The fixed data of one command: object name, caption and the mask that RunCommand passes to
// CheckProfile.
struct ActionDef {
    const char* name;
    const char* caption;
    int profileMask;
};

// In veto order.
constexpr ActionDef kActions[TdmQzRptTreeView::raCount] = {
    {"acPreview", "Anteprima", 192},     {"acModify", "Modifica", 448},     {"acPrint", "Stampa", 192},
    {"acClone", "Duplica...", 448},      {"acDelete", "Elimina...", 448},   {"acRename", "Rinomina...", 448},
    {"acNewFolder", "Categoria...", 448}, {"acNewReport", "Report...", 448}, {"acImport", "Importa...", 448},
    {"acExport", "Esporta...", 64},
};

// Root folders get 0 in place of their Null parent, the others keep their parent's id. Sorting by
// column 2, then 1, brings the roots first, as long as ids are positive. FillTree reads the id and
// the lock by position, as columns 0 and 3, so the column order must hold.
const char kFolderQuery[] =
    "SELECT TYRfo.iYRfoId, 0 AS iYRfoId_p, TYRfo.sYRfoDesc, TYRfo.iLocked   FROM TYApvRfo TYApvRfo   "
    "INNER JOIN TYApp_Application TYApp ON (TYApp.iYAppId = TYApvRfo.iYAppId)   "
    "INNER JOIN TYRfo_RptFolder TYRfo ON (TYRfo.iYRfoId = TYApvRfo.iYRfoId)   "
    "WHERE TYRfo.iYRfoId_p IS NULL AND TYApp.sYAppCod = :sYAppCod "
    "UNION SELECT TYRfo.iYRfoId, TYRfo.iYRfoId_p, TYRfo.sYRfoDesc, TYRfo.iLocked   FROM TYApvRfo TYApvRfo   "
    "INNER JOIN TYApp_Application TYApp ON (TYApp.iYAppId = TYApvRfo.iYAppId)   "
    "INNER JOIN TYRfo_RptFolder TYRfo ON (TYRfo.iYRfoId = TYApvRfo.iYRfoId)   "
    "WHERE TYRfo.iYRfoId_p IS NOT NULL AND TYApp.sYAppCod = :sYAppCod ORDER BY 2,1";

// Templates, then the custom reports made from them, with the kind filled in at %1 and %2. A
// custom report is found through its template's folder but returns its own, which the application
// may not show. Sorting by folder, then description, gives the order in which FillReports adds the
// nodes.
const char kReportQuery[] =
    "SELECT TYRpt.iYRptId, TYRpt.sYRptDesc, TYRfo.iYRfoId, %1 iRptType   FROM TYApvRfo TYApvRfo   "
    "INNER JOIN TYApp_Application TYApp ON (TYApp.iYAppId = TYApvRfo.iYAppId)   "
    "INNER JOIN TYRfo_RptFolder TYRfo ON (TYRfo.iYRfoId = TYApvRfo.iYRfoId)   "
    "INNER JOIN TYRpt_RptTemplate TYRpt ON (TYRpt.iYRfoId = TYRfo.iYRfoId)   "
    "WHERE TYApp.sYAppCod = :sYAppCod "
    "UNION SELECT TYRpc.iYRpcId, TYRpc.sYRpcDesc, TYRpc.iYRfoId, %2 iRptType   FROM TYApvRfo TYApvRfo   "
    "INNER JOIN TYApp_Application TYApp ON (TYApp.iYAppId = TYApvRfo.iYAppId)   "
    "INNER JOIN TYRfo_RptFolder TYRfo ON (TYRfo.iYRfoId = TYApvRfo.iYRfoId)   "
    "INNER JOIN TYRpt_RptTemplate TYRpt ON (TYRpt.iYRfoId = TYRfo.iYRfoId)   "
    "INNER JOIN TYRpc_RptCustom TYRpc ON (TYRpc.iYRptId = TYRpt.iYRptId)   "
    "WHERE TYApp.sYAppCod = :sYAppCod ORDER BY 3,2 ";

// Closes the query on every way out.
struct CloseOnExit {
    TSQLQuery* query;
    ~CloseOnExit() { query->Close(); }
};

}  // namespace

TdmQzRptTreeView::TdmQzRptTreeView(QObject* owner) : TDataModule(owner)
{
    setObjectName(QStringLiteral("dmQzRptTreeView"));
    qquReportsTree = new TSQLQuery(this);
    qquReportsTree->setObjectName(QStringLiteral("qquReportsTree"));
    qquReportsTree->SetSQL(QString::fromLatin1(kFolderQuery));
    qquReports = new TSQLQuery(this);
    qquReports->setObjectName(QStringLiteral("qquReports"));
    // The two arg calls fill the lowest free marker in turn: %1 takes the kind of a template, %2
    // that of a custom report.
    qquReports->SetSQL(QString::fromLatin1(kReportQuery).arg(QzRptReportKind(false)).arg(QzRptReportKind(true)));

    ilRptTreeView = new TImageList(16, 16, this);
    ilRptTreeView->setObjectName(QStringLiteral("ilRptTreeView"));
    // In kind order: a node's kind is its image index.
    LoadImageListFromImageDLL(*ilRptTreeView,
                              {QStringLiteral("FOLDERCLOSELOCKED"), QStringLiteral("FOLDEROPENLOCKED"),
                               QStringLiteral("FOLDERCLOSE"), QStringLiteral("FOLDEROPEN"),
                               QStringLiteral("RPTTEMPLATE"), QStringLiteral("RPTCUSTOM")},
                              ImgKindIconOrBitmap);

    alRptTreeView = new TActionList(this);
    alRptTreeView->setObjectName(QStringLiteral("alRptTreeView"));
    alRptTreeView->SetImages(ilRptTreeView);
    // In the order of kActions: entry i receives the action built from row i, so a new command
    // needs its place in both.
    QAction** fields[raCount] = {&acPreview, &acModify, &acPrint,     &acClone,  &acDelete,
                                &acRename,  &acNewFolder, &acNewReport, &acImport, &acExport};
    for (int i = 0; i < raCount; ++i) {
        auto* action = new QAction(QString::fromUtf8(kActions[i].caption));
        action->setObjectName(QLatin1String(kActions[i].name));
        alRptTreeView->Add(action);
        *fields[i] = action;
        // The index is captured by value, as the loop variable is gone by the time the action is
        // triggered.
        connect(action, &QAction::triggered, this, [this, i] { QzRunGuarded([this, i] { Execute(i); }); });
    }

    // A menu is a widget and cannot have this module, a plain QObject, as its parent; the smart
    // pointer owns it and puRptTreeView only refers to it.
    m_menu = std::make_unique<QMenu>();
    puRptTreeView = m_menu.get();
    puRptTreeView->setObjectName(QStringLiteral("puRptTreeView"));
    puRptTreeView->addAction(acPreview);
    puRptTreeView->setDefaultAction(acPreview);
    puRptTreeView->addAction(acModify);
    puRptTreeView->addAction(acPrint);
    puRptTreeView->addSeparator();
    puRptTreeView->addAction(acClone);
    puRptTreeView->addAction(acDelete);
    puRptTreeView->addAction(acRename);
    puRptTreeView->addSeparator();
    QMenu* newMenu = puRptTreeView->addMenu(QStringLiteral("Nuovo"));
    newMenu->setObjectName(QStringLiteral("miNew"));
    newMenu->addAction(acNewFolder);
    newMenu->addAction(acNewReport);
    puRptTreeView->addSeparator();
    puRptTreeView->addAction(acImport);
    puRptTreeView->addAction(acExport);

    dmRptFR = new TdmQzRptFR(this);
    // With no node and no tree yet, only the new folder command starts enabled, and the new report
    // command is hidden.
    UpdateActions(nullptr);
}

// Defined here, where QMenu is a complete type, as deleting the owned menu requires.
TdmQzRptTreeView::~TdmQzRptTreeView() = default;

TSQLConnection* TdmQzRptTreeView::Connection() const
{
    return m_connection;
}

// Passes the connection on to the report module too, so that the tree and the loading and saving
// of reports use the same one.
void TdmQzRptTreeView::SetConnection(TSQLConnection* connection)
{
    m_connection = connection;
    qquReportsTree->SetSQLConnection(connection);
    qquReports->SetSQLConnection(connection);
    dmRptFR->SetConnection(connection);
}

TQzRptTreeView* TdmQzRptTreeView::Tree() const
{
    return m_tree;
}

void TdmQzRptTreeView::SetTree(TQzRptTreeView* tree)
{
    m_tree = tree;
}

// Goes by position in the action list, which is the command index because the constructor adds the
// actions in that order; null when out of range.
QAction* TdmQzRptTreeView::Action(int index) const
{
    const QList<QAction*> actions = alRptTreeView->Actions();
    return index >= 0 && index < actions.size() ? actions.at(index) : nullptr;
}

// An index out of range gives 0.
int TdmQzRptTreeView::ProfileMask(int index)
{
    return index >= 0 && index < raCount ? kActions[index].profileMask : 0;
}

// A missing application code or connection raises an error, while a missing tree just ends the
// call. The code is checked first, so it is the one reported when both are missing.
void TdmQzRptTreeView::FillTree()
{
    if (m_codAppl.isEmpty())
        throw EQzError(QStringLiteral("Manca il codice applicazione dei report"));
    if (!m_connection)
        throw EQzError(QStringLiteral("Variabile Globale Connessione non assegnata qqoQzGlobConn"));
    if (!m_tree)
        return;
    qquReportsTree->Params().ParamByName(QStringLiteral("sYAppCod")).SetAsString(m_codAppl);
    // For each folder row the callback supplies the node's id from column 0 and turns a lock value
    // other than 0 into the locked folder kind.
    FillTreeViewFromQuery(m_tree, qquReportsTree, [](QTreeWidgetItem* node, TDataSet* query, QVariant& data) {
        data = query->Field(0)->AsInteger();
        QzRptSetNodeKind(node, QzRptFolderKind(query->Field(3)->AsInteger() != 0));
    });
    // Has to come after the folders, since it looks for them in the tree.
    FillReports();
}

// Expects what FillTree has ensured: a tree that is set and already holds its folders.
void TdmQzRptTreeView::FillReports()
{
    qquReports->Params().ParamByName(QStringLiteral("sYAppCod")).SetAsString(m_codAppl);
    qquReports->Open();
    CloseOnExit closer{qquReports};
    // Fetched once after opening; the same field objects give the values of the current row as the
    // loop below moves on.
    TField* reportId = qquReports->Field(0);
    TField* text = qquReports->Field(1);
    TField* folder = qquReports->Field(2);
    TField* kind = qquReports->Field(3);
    // The folders by id, the first in tree order winning, as a depth-first search would find them.
    QHash<int, QTreeWidgetItem*> folders;
    // A stack in place of recursion. Nodes are pushed last to first, so they come off in tree
    // order: with roots A and B and a child C of A, the visit goes A, C, B. The map is complete
    // before the first report is added, so a report id equal to a folder id cannot be taken for
    // that folder.
    QList<QTreeWidgetItem*> pending;
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i)
        pending.append(m_tree->topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeLast();
        const int id = QzRptNodeId(node);
        if (!folders.contains(id))
            folders.insert(id, node);
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append(node->child(i));
    }
    for (qquReports->First(); !qquReports->Eof(); qquReports->Next()) {
        // A report whose folder the application does not show goes at the root.
        QzRptAddNode(m_tree, folders.value(folder->AsInteger()), text->AsString(), reportId->AsInteger(),
                     kind->AsInteger());
    }
}

// Without a node the kind is -1, and the tests on the node itself keep the commands that need one
// disabled.
void TdmQzRptTreeView::UpdateActions(QTreeWidgetItem* node)
{
    // Without a tree, templates count as read-only.
    const bool editableTemplates = m_tree && !m_tree->TemplateReadOnly;
    const int kind = node ? QzRptNodeKind(node) : -1;
    const bool report = node && QzRptIsReport(kind);
    const bool leaf = node && node->childCount() == 0;
    for (QAction* action : {acPreview, acPrint, acClone, acExport})
        action->setEnabled(report);
    // A custom report can be modified in either mode, a template only while templates are
    // editable.
    acModify->setEnabled(report && (QzRptIsCustom(kind) || editableTemplates));
    // Only a node without children can go, so a folder must be emptied first, even when its kind
    // may be edited.
    acDelete->setEnabled(leaf && (QzRptIsEditable(kind) || editableTemplates));
    acRename->setEnabled(node && (QzRptIsEditable(kind) || editableTemplates));
    // Enabled without a selection as well, as RunOperation accepts a new folder at the root.
    acNewFolder->setEnabled(!node || QzRptIsFolder(kind));
    acNewReport->setEnabled(node != nullptr);
    acNewReport->setVisible(editableTemplates);
    // With read-only templates only a custom report can receive a file. Otherwise a folder will do
    // too, and RunOperation then asks for a new report.
    acImport->setEnabled(node && (QzRptIsCustom(kind) || editableTemplates));
}

// The selected node is read inside the operation, so after the profile check and BeforeExecute,
// and a handler that moves the selection changes what the command acts on.
void TdmQzRptTreeView::Execute(int index)
{
    if (index < 0 || index >= raCount || !m_tree)
        return;
    RunCommand(index, [this, index] { return RunOperation(index, m_tree->Selected()); });
}

void TdmQzRptTreeView::RunCommand(int index, const std::function<bool()>& operation)
{
    if (index < 0 || index >= raCount || !m_tree)
        return;
    // The profile comes first: a refusal leaves the tree's action index as it was and calls no
    // handler.
    if (auto* connection = qobject_cast<TQzSQLConnection*>(m_connection.data()))
        if (!connection->CheckProfile(kActions[index].profileMask))
            return;
    // Set before BeforeExecute, so that its handler can read from the tree which command is about
    // to run.
    m_tree->SetActionIndex(index);
    TQzAttReport* activation = m_tree->Activation();
    if (activation && activation->BeforeExecute) {
        // Starts as true, so a handler that leaves it alone lets the command go on.
        bool canContinue = true;
        activation->BeforeExecute(activation, canContinue);
        if (!canContinue)
            return;
    }
    // An operation that answers false ends here, without AfterExecute.
    if (!operation() || !m_tree)
        return;
    // The command may have gone with its tree while the operation ran.
    activation = m_tree ? m_tree->Activation() : nullptr;
    if (activation && activation->AfterExecute)
        activation->AfterExecute(activation);
}

// The commands done by the report module answer true whatever the module returned, so AfterExecute
// follows even a cancelled export. Those done by the dialogs pass on whether something changed.
bool TdmQzRptTreeView::RunOperation(int index, QTreeWidgetItem* node)
{
    // Id, kind and folder are taken from the node before the operation starts, since the operation
    // may change the tree.
    const int id = node ? QzRptNodeId(node) : 0;
    const int kind = node ? QzRptNodeKind(node) : -1;
    // When no folder is found the folder id is 0.
    QTreeWidgetItem* folderNode = node ? QzRptFolderOf(node) : nullptr;
    const int folderId = folderNode ? QzRptNodeId(folderNode) : 0;
    // Only a new folder goes without a selected node (at the root).
    if (!node && index != raNewFolder)
        return false;
    switch (index) {
    case raPreview:
        dmRptFR->PreviewReport(id, kind);
        return true;
    case raModify:
        dmRptFR->DesignReport(id, kind);
        return true;
    case raPrint:
        dmRptFR->PrintReport(id, kind);
        return true;
    case raClone:
        return TfmQzRptTemplate::CloneReport(folderId, id, m_tree);
    case raDelete:
        // Folders and reports share the command; the kind of the node decides which dialog handles
        // it, as it does for renaming.
        return QzRptIsFolder(kind) ? TfmQzRptFolder::DeleteFolder(m_tree) : TfmQzRptTemplate::DeleteReport(id, m_tree);
    case raRename:
        return QzRptIsFolder(kind) ? TfmQzRptFolder::RenameFolder(m_tree)
                                 : TfmQzRptTemplate::EditReport(id, std::nullopt, m_tree, std::nullopt);
    case raNewFolder:
        return TfmQzRptFolder::NewFolder(m_tree);
    case raNewReport:
        return TfmQzRptTemplate::NewReport(folderId, QString(), m_tree, std::nullopt, std::nullopt);
    case raImport:
        // A selected report is the target whose contents are replaced. A folder gives target 0,
        // which makes ImportFrf create a new report in it.
        dmRptFR->ImportFrf(QzRptIsReport(kind) ? id : 0, folderId, m_tree);
        return true;
    case raExport:
        dmRptFR->ExportFrf(id, kind);
        return true;
    default:
        return false;
    }
}
