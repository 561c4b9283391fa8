/*
 * Creates, clones, edits and deletes the reports of the tree, which live in two tables: templates
 * and custom reports. The kind and the custom flag select the statements in Configure, and the
 * same dialog and parameter names then serve both tables. Each static method fills the dialog's
 * members, opens a record and posts or deletes it; during that, BeforeExec passes contents and
 * keys to the statement and AfterExec brings back the name, the new key or the deletion. The tree
 * is changed last, and new and cloned reports share InsertReport for this.
 */
#include "report/management/QzFRptTemplate.h"

#include "framework/QzCDB.h"
#include "framework/QzCDBCtrls.h"
#include "framework/QzUConfig.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUFieldValue.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/data/Params.h"
#include "platform/sql/SQLQuery.h"
#include "report/management/QzCRptTreeView.h"
#include "report/management/QzURptUtil.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kTemplateTable = QStringLiteral("TYRPT_RPTTEMPLATE");
const QString kCustomTable = QStringLiteral("TYRPC_RPTCUSTOM");
// The contents parameter is called bYRptReport although the column is bYRpcReport, so BeforeExec
// can fill it under one name for both tables.
const QString kCustomInsert = QStringLiteral(
    "INSERT INTO TYRpc_RptCustom   (iYRpcId, iYRptId, iYRfoId, sYRpcDesc, bYRpcReport)   "
    "VALUES (:QZGENID, :iYRptId, :iYRfoId, :sYRpcDesc, :bYRptReport)");

// No contents are written as a database null, while an empty byte array stays an empty value;
// BlobOf keeps the same distinction when reading.
QVariant BlobValue(const std::optional<QByteArray>& contents)
{
    return contents ? QVariant(*contents) : VarNull();
}

std::optional<QByteArray> BlobOf(const TField* field)
{
    if (!field || field->IsNull())
        return std::nullopt;
    if (const auto* blob = dynamic_cast<const TBlobField*>(field))
        return blob->AsBytes();
    return field->AsVariant().toByteArray();
}

// Releases the dialog and gives the focus back to the tree, whatever happened.
struct TemplateRun {
    std::unique_ptr<TfmQzRptTemplate> dialog;
    TQzRptTreeView* tree;
    explicit TemplateRun(TQzRptTreeView* t) : dialog(QzCreateForm<TfmQzRptTemplate>(t)), tree(t)
    {
        // The dialog belongs to the unique_ptr, and its results are read after ShowModal, so
        // closing must not free it.
        dialog->SetFreeOnClose(false);
    }
    ~TemplateRun()
    {
        dialog->xqcRptTemplate->Close();
        dialog.reset();
        if (tree)
            tree->setFocus();
    }
};

}  // namespace

TfmQzRptTemplate::TfmQzRptTemplate(QObject* owner) : TfmQzOkCancDlg(owner)
{
    setObjectName(QStringLiteral("fmQzRptTemplate"));
    setWindowTitle(QStringLiteral("Report"));
    buOk->setText(QStringLiteral("Conferma"));

    xqcRptTemplate = new TQzQueryCollection(this);
    xqcRptTemplate->setObjectName(QStringLiteral("xqcRptTemplate"));
    xqcRptTemplate->SetDBConnection(QzSQLConnection());
    xqcRptTemplate->QzBeforeExec = [this](TQzQueryProp& prop, bool& autoFill, bool& canContinue) {
        BeforeExec(prop, autoFill, canContinue);
    };
    xqcRptTemplate->QzAfterExec = [this](TQzQueryProp& prop) { AfterExec(prop); };

    dsRptTemplate = new TQzDataSource(this);
    dsRptTemplate->setObjectName(QStringLiteral("dsRptTemplate"));
    dsRptTemplate->SetDataSet(xqcRptTemplate);

    laDesc = new QLabel(QStringLiteral("Descrizione"), ClientArea());
    laDesc->setObjectName(QStringLiteral("laDesc"));
    edDesc = new TQzDBEdit(ClientArea());
    edDesc->setObjectName(QStringLiteral("edDesc"));
    edDesc->SetDataSource(dsRptTemplate);
    laDesc->setBuddy(edDesc);
    ClientLayout()->addWidget(laDesc);
    ClientLayout()->addWidget(edDesc);
    ClientLayout()->addStretch(1);
    resize(440, 120);
}

TfmQzRptTemplate::~TfmQzRptTemplate() = default;

void TfmQzRptTemplate::SetKind(int kind)
{
    m_kind = kind;
    Configure();
}

void TfmQzRptTemplate::SetCustom(bool custom)
{
    m_custom = custom;
    Configure();
}

// The kind decides which table is read and deleted from; the custom flag only changes where a
// template is inserted. Cloning a template in a read-only tree thus selects from TYRpt_RptTemplate
// and inserts into TYRpc_RptCustom. Another kind leaves the collection as it was. Update
// statements are not touched here; EditReport sets them.
void TfmQzRptTemplate::Configure()
{
    TQzQueryCollection& c = *xqcRptTemplate;
    if (m_kind == rkTemplate) {
        edDesc->SetDataField(QStringLiteral("sYRptDesc"));
        c.SetCommandText(QStringLiteral(
            "SELECT iYRptId, sYRptDesc, bYRptReport, bYRptVar   FROM TYRpt_RptTemplate   WHERE iYRptId = :iYRptId"));
        // The statements are cleared first because this method runs at every change of kind or
        // flag, and they would otherwise pile up and insert more than one row.
        c.SQLInsert().Clear();
        c.SQLInsert().Add()->SetSQL(
            m_custom ? kCustomInsert
                     : QStringLiteral("INSERT INTO TYRpt_RptTemplate   (iYRptId, iYRfoId, sYRptDesc, bYRptReport, "
                                      "bYRptVar)   VALUES (:QZGENID, :iYRfoId, :sYRptDesc, :bYRptReport, :bYRptVar)"));
        c.SQLDelete().Clear();
        c.SQLDelete().Add()->SetSQL(QStringLiteral("DELETE FROM TYRpt_RptTemplate   WHERE iYRptId = :iYRptId"));
    } else if (m_kind == rkCustom) {
        edDesc->SetDataField(QStringLiteral("sYRpcDesc"));
        // The key column here is iYRpcId, yet its parameter keeps the name iYRptId, so Open and
        // BeforeExec need not know the kind.
        c.SetCommandText(QStringLiteral(
            "SELECT iYRpcId, iYRptId, sYRpcDesc, bYRpcReport   FROM TYRpc_RptCustom   WHERE iYRpcId = :iYRptId"));
        c.SQLInsert().Clear();
        c.SQLInsert().Add()->SetSQL(kCustomInsert);
        c.SQLDelete().Clear();
        c.SQLDelete().Add()->SetSQL(QStringLiteral("DELETE FROM TYRpc_RptCustom   WHERE iYRpcId = :iYRptId"));
    }
}

void TfmQzRptTemplate::Open(int reportId)
{
    xqcRptTemplate->Close();
    // The command text depends on the kind, so the parameters are rebuilt from it at each opening.
    // A kind must have been set before.
    RebuildParamsFromCommandText(xqcRptTemplate);
    xqcRptTemplate->Params().ParamByName(QStringLiteral("iYRptId")).Value = reportId;
    xqcRptTemplate->Open();
}

// Supplies what the bound edit field cannot: folder, contents, dictionary and keys. The table of
// the statement, not the dialog's kind, decides which values apply, since a template can be cloned
// into the custom table.
void TfmQzRptTemplate::BeforeExec(TQzQueryProp& prop, bool&, bool&)
{
    TQzFieldValue& values = *prop.Values;
    const bool templateRow = prop.TableName.compare(kTemplateTable, Qt::CaseInsensitive) == 0;
    const bool customRow = prop.TableName.compare(kCustomTable, Qt::CaseInsensitive) == 0;
    if (prop.Kind == skInsert) {
        values.SetValue(QStringLiteral("iYRfoId"), FolderId);
        values.SetValue(QStringLiteral("bYRptReport"), BlobValue(Report));
        if (templateRow)
            values.SetValue(QStringLiteral("bYRptVar"), BlobValue(Dictionary));
        if (customRow) {
            values.SetValue(QStringLiteral("iYRptId"), ParentTemplateId);
            // Read from the edit box because, when a template is cloned, the box is bound to
            // sYRptDesc while this insert expects sYRpcDesc.
            values.SetValue(QStringLiteral("sYRpcDesc"), edDesc->Text());
        }
    } else if (prop.Kind == skUpdate) {
        TParams& params = prop.Query->Params();
        // Only the updates set by EditReport for new contents have this parameter. An update
        // without it is left alone, so the stored contents are not overwritten with null.
        if (params.FindParam(QStringLiteral("bYRptReport"))) {
            values.SetValue(QStringLiteral("iYRptId"), ReportId);
            values.SetValue(QStringLiteral("bYRptReport"), BlobValue(Report));
            if (customRow)
                values.SetValue(QStringLiteral("sYRpcDesc"), edDesc->Text());
            if (templateRow && params.FindParam(QStringLiteral("bYRptVar")))
                values.SetValue(QStringLiteral("bYRptVar"), BlobValue(Dictionary));
        }
    } else if (prop.Kind == skDelete) {
        values.SetValue(QStringLiteral("iYRptId"), ReportId);
    }
}

void TfmQzRptTemplate::AfterExec(TQzQueryProp& prop)
{
    const TQzFieldValue& values = *prop.Values;
    if (prop.Kind == skInsert || prop.Kind == skUpdate) {
        const int name = values.IndexOf(edDesc->DataField());
        if (name >= 0)
            ReportName = VarToStr(values.GetValue(name));
        if (prop.Kind == skInsert) {
            // The generated key becomes ReportId, which InsertReport checks and stores in the new
            // tree node.
            const int key = values.IndexOf(QStringLiteral("QZGENID"));
            if (key >= 0)
                ReportId = VarAsInteger(values.GetValue(key));
        }
    } else if (prop.Kind == skDelete) {
        Deleted = true;
    }
}

int TfmQzRptTemplate::TakeKindOf(const QTreeWidgetItem* node)
{
    const int kind = QzRptNodeKind(node);
    // Assigned directly rather than through SetCustom, so that the statements are configured once,
    // by SetKind.
    m_custom = kind == rkCustom;
    SetKind(kind);
    return kind;
}

// Common end of NewReport and CloneReport, which must have set the kind, folder, name and
// contents. The row goes into FolderId while the node goes under the folder of the tree's
// selection, so the caller has to pass the id of that same folder.
bool TfmQzRptTemplate::InsertReport(TfmQzRptTemplate& d, TQzRptTreeView* tree)
{
    // The row written is a custom report whenever the custom insert runs: a clone of a custom report is one even
    // while templates are editable.
    const bool custom = d.m_custom || d.m_kind == rkCustom;
    // Reset so that a positive value after Post can only come from the insert.
    d.ReportId = 0;
    // Opened for its fields, not for a row: the code accepts only ids above zero as stored
    // reports.
    d.Open(-1);
    d.dsRptTemplate->Insert();
    // Set after Insert, so that the proposed name lands in the new record; the user can still
    // change it.
    d.edDesc->setText(d.ReportName);
    if (d.ShowModal() != mrOk) {
        d.dsRptTemplate->Cancel();
        return false;
    }
    d.dsRptTemplate->Post();
    if (d.ReportId <= 0)
        return false;
    // Determined before the new node becomes current, because that changes the selection it is
    // derived from.
    QTreeWidgetItem* folder = QzRptFolderOf(tree->Selected());
    QTreeWidgetItem* node = QzRptAddNode(tree, folder, d.ReportName, d.ReportId, QzRptReportKind(custom));
    tree->setCurrentItem(node);
    QzRptSortChildren(tree, folder);
    tree->scrollToItem(node);
    return true;
}

bool TfmQzRptTemplate::NewReport(int folderId, const QString& name, TQzRptTreeView* tree, const TContents& report,
                                 const TContents& dictionary)
{
    TemplateRun run(tree);
    TfmQzRptTemplate& d = *run.dialog;
    // Where templates are read-only, a new report can only be a custom one.
    const int kind = tree->TemplateReadOnly ? rkCustom : rkTemplate;
    d.m_custom = kind == rkCustom;
    d.SetKind(kind);
    d.FolderId = folderId;
    d.ReportName = name;
    d.Report = report;
    d.Dictionary = dictionary;
    return InsertReport(d, tree);
}

bool TfmQzRptTemplate::CloneReport(int folderId, int reportId, TQzRptTreeView* tree)
{
    TemplateRun run(tree);
    TfmQzRptTemplate& d = *run.dialog;
    const int kind = QzRptNodeKind(tree->Selected());
    // This flag matters for a template: it is cloned as a custom report in a read-only tree and as
    // a template otherwise. A custom report stays custom either way.
    d.m_custom = tree->TemplateReadOnly;
    d.SetKind(kind);
    d.Open(reportId);
    TQzQueryCollection& c = *d.xqcRptTemplate;
    // The source row no longer exists, so there is nothing to copy and no dialog is shown.
    if (c.IsEmpty())
        return false;
    // The source is copied into members now, because InsertReport closes this record and opens an
    // empty set. Custom reports have no dictionary column, so theirs stays unset.
    if (kind == rkTemplate) {
        d.ReportName = c.FieldByName(QStringLiteral("sYRptDesc"))->AsString();
        d.Report = BlobOf(c.FieldByName(QStringLiteral("bYRptReport")));
        d.Dictionary = BlobOf(c.FieldByName(QStringLiteral("bYRptVar")));
    } else {
        d.ReportName = c.FieldByName(QStringLiteral("sYRpcDesc"))->AsString();
        d.Report = BlobOf(c.FieldByName(QStringLiteral("bYRpcReport")));
    }
    // In a template row this is its own key, in a custom row the template it derives from. A clone
    // of template 5, or of a custom report based on template 5, therefore refers to template 5.
    d.ParentTemplateId = c.FieldByName(QStringLiteral("iYRptId"))->AsInteger();
    d.FolderId = folderId;
    return InsertReport(d, tree);
}

// With contents, the description and contents are saved together through an explicit update;
// without them, only the description is up for editing and no update statement is set. The kind
// comes from the selected node, so reportId must be the id of that node.
bool TfmQzRptTemplate::EditReport(int reportId, const TContents& report, TQzRptTreeView* tree,
                                  const TContents& dictionary)
{
    TemplateRun run(tree);
    TfmQzRptTemplate& d = *run.dialog;
    QTreeWidgetItem* node = tree->Selected();
    const int kind = d.TakeKindOf(node);
    TQzQueryCollection& c = *d.xqcRptTemplate;
    c.SQLUpdate().Clear();
    if (report) {
        c.SQLUpdate().Add()->SetSQL(
            kind == rkTemplate
                ? QStringLiteral("UPDATE TYRpt_RptTemplate   SET sYRptDesc = :sYRptDesc, bYRptReport = :bYRptReport, "
                                 "bYRptVar = :bYRptVar   WHERE iYRptId = :iYRptId")
                : QStringLiteral("UPDATE TYRpc_RptCustom   SET sYRpcDesc = :sYRpcDesc, bYRpcReport = :bYRptReport   "
                                 "WHERE iYRpcId = :iYRptId"));
        d.ReportId = reportId;
        d.Report = report;
        d.Dictionary = dictionary;
    }
    // Opened after the update statement is in place; an empty result means the report has been
    // deleted meanwhile.
    d.Open(reportId);
    if (c.IsEmpty())
        return false;
    d.dsRptTemplate->Edit();
    if (d.ShowModal() != mrOk) {
        d.dsRptTemplate->Cancel();
        return false;
    }
    d.dsRptTemplate->Post();
    if (node) {
        node->setText(0, d.ReportName);
        QzRptSortChildren(tree, node->parent());
    }
    return true;
}

bool TfmQzRptTemplate::DeleteReport(int reportId, TQzRptTreeView* tree)
{
    TemplateRun run(tree);
    TfmQzRptTemplate& d = *run.dialog;
    QTreeWidgetItem* node = tree->Selected();
    d.TakeKindOf(node);  // configures the statements for the node's kind
    // BeforeExec takes the key of the delete from here, not from the opened record.
    d.ReportId = reportId;
    d.Open(reportId);
    d.dsRptTemplate->Delete();
    // Set by AfterExec once a delete has run; until then the node stays in the tree. An exception
    // from the database also leaves before the node is removed.
    if (!d.Deleted)
        return false;
    QzRptRemoveNode(tree, node);
    return true;
}
