/*
 * Moves stored reports between the database, the report engine, the designer and ".frf" files.
 * Preview, design, print and export choose the statements with SetReportKind, clear frReport and
 * let LoadReport fill it from one row before they go on. ImportFrf runs the other way: the engine
 * must accept the file before TfmQzRptTemplate writes a row. A save in the designer comes back
 * through SaveReport, which depends on the kind and id that DesignReport left in the module. The
 * designer and the export filters belong to the process and are counted by living module.
 */
#include "report/management/QzMRptFR.h"

#include "framework/QzUMessages.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/data/Field.h"
#include "platform/data/Params.h"
#include "platform/sql/SQLQuery.h"
#include "report/designer/core/FR_DsgSettings.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassTemplate.h"
#include "report/engine/core/FR_Utils.h"
#include "report/export/core/FR_E_CSV.h"
#include "report/export/core/ZeZA_E_Graphic.h"
#include "report/export/core/ZeZA_E_HTML.h"
#include "report/export/core/ZeZA_E_PDF.h"
#include "report/export/core/ZeZA_E_RTF.h"
#include "report/management/QzCRptTreeView.h"
#include "report/management/QzCfrDBDataset.h"
#include "report/management/QzCfrReport.h"
#include "report/management/QzFRptTemplate.h"
#include "report/management/QzURptUtil.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

const char kReportFilter[] = "File Report (*.frf)";
const char kCreator[] = "Tervalis";

// What every module shares while one lives: the designer component and the export filters.
struct SharedParts {
    // Living modules. Only the step from 0 to 1 builds the parts and only the step from 1 to 0
    // frees them.
    int modules = 0;
    TfrDesigner* designer = nullptr;
    // True only when AcquireShared made the designer; one the program already had is borrowed and
    // must not be deleted here.
    bool ownDesigner = false;
    std::vector<std::unique_ptr<TfrExportFilter>> filters;
};

SharedParts& Shared()
{
    static SharedParts parts;
    return parts;
}

// Gives one new filter its defaults. The tests are separate ifs, not an else chain, so a filter
// that matches both a class and its base gets the settings of both.
void Configure(TfrExportFilter& filter)
{
    if (auto* pdf = qobject_cast<TZezaPDFExport*>(&filter)) {
        pdf->Default = true;
        pdf->SetExportImageFormat(ifJPG);
    }
    if (auto* html = qobject_cast<TZezaHTMLExport*>(&filter))
        html->SeparateFilePerPage = false;
    if (auto* rtf = qobject_cast<TZezaRTFExport*>(&filter))
        rtf->SetExportImageFormat(ifJPG);
    if (auto* pack = qobject_cast<TZezaExportFilter*>(&filter))
        pack->Creator = QString::fromLatin1(kCreator);
    if (auto* csv = qobject_cast<TfrCSVExport*>(&filter))
        csv->Delimiter = u';';
    if (auto* picture = qobject_cast<TZezaGraphicExport*>(&filter)) {
        picture->ScaleX = 1.0;
        picture->ScaleY = 1.0;
    }
}

void AcquireShared()
{
    SharedParts& parts = Shared();
    // Post-increment: the first module sees 0 and builds the parts, the second sees 1 and returns
    // with the count at 2.
    if (parts.modules++ > 0)
        return;
    // Checked before making one, so that a designer the program already has is reused rather than
    // doubled.
    if (frDesignerComponent) {
        parts.designer = frDesignerComponent;
        parts.ownDesigner = false;
    } else {
        parts.designer = new TfrDesigner(nullptr);
        parts.designer->setObjectName(QStringLiteral("frDesigner"));
        parts.ownDesigner = true;
    }
    for (const TfrExportFilterClass& c : frExportFilterClasses()) {
        // The pointer is owned from the moment it is created, so an exception in Configure does
        // not leak it; a class that creates nothing is skipped.
        std::unique_ptr<TfrExportFilter> filter(c.Create(nullptr));
        if (!filter)
            continue;
        Configure(*filter);
        parts.filters.push_back(std::move(filter));
    }
}

void ReleaseShared()
{
    SharedParts& parts = Shared();
    // A release at 0 returns before the decrement, so the count cannot become negative. With two
    // modules the first release leaves 1 and stops, the second reaches 0 and frees the parts.
    if (parts.modules == 0 || --parts.modules > 0)
        return;
    parts.filters.clear();
    if (parts.ownDesigner)
        delete parts.designer;
    // Cleared for a borrowed designer too, so frDesigner() gives null rather than a stale pointer
    // until a module acquires the parts again.
    parts.designer = nullptr;
    parts.ownDesigner = false;
}

// A missing field and a Null both come back as an empty array, so callers test isEmpty() and
// cannot tell the two from an empty blob. A blob field is read directly, without a detour through
// QVariant.
QByteArray Bytes(const TField* field)
{
    if (!field || field->IsNull())
        return {};
    if (const auto* blob = dynamic_cast<const TBlobField*>(field))
        return blob->AsBytes();
    return field->AsVariant().toByteArray();
}

void SetBlob(TSQLQuery& query, const QString& name, const QByteArray& bytes)
{
    TParam& param = query.Params().ParamByName(name);
    // The type is stated so that the bytes are bound as binary data, whatever type the value alone
    // would suggest.
    param.DataType = ftBlob;
    param.Value = bytes;
}

// A file dialog of Qt's own on ".frf" files.
std::unique_ptr<QFileDialog> ReportFileDialog(QFileDialog::AcceptMode mode, const QString& folder)
{
    auto dialog = std::make_unique<QFileDialog>(nullptr, QString(), folder, QString::fromLatin1(kReportFilter));
    dialog->setObjectName(mode == QFileDialog::AcceptSave ? QStringLiteral("SaveDialog")
                                                          : QStringLiteral("OpenDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    if (mode == QFileDialog::AcceptSave) {
        // ExportFrf asks about replacing a file itself, because it may still change the extension:
        // the dialog would check the name as chosen, not the one written.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setFileMode(QFileDialog::AnyFile);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    return dialog;
}

// A question box with its own caption.
int Ask(const QString& caption, const QString& text, const QList<int>& buttons)
{
    MessageBoxes::Request ask;
    ask.caption = caption;
    ask.text = text;
    ask.icon = MessageBoxes::Icon::Question;
    ask.buttons = buttons;
    return MessageBoxes::Show(ask);
}

// The one-based place of the selected filter; 0 when it is not in the list, as indexOf then gives
// -1.
int FilterIndex(const QFileDialog& dialog)
{
    return static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
}

}  // namespace

TdmQzRptFR::TdmQzRptFR(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmQzRptFR"));
    AcquireShared();
    frReport = new TQzfrReport(this);
    frReport->setObjectName(QStringLiteral("frReport"));
    frReport->PreviewButtons = 0xFF;
    // The callback holds a bare pointer to this module, which stays valid because the destructor
    // deletes the report first.
    frReport->OnBeginDoc = [this] { BeginDoc(); };
    qquLoadReport = new TSQLQuery(this);
    qquLoadReport->setObjectName(QStringLiteral("qquLoadReport"));
    qquSaveReport = new TSQLQuery(this);
    qquSaveReport->setObjectName(QStringLiteral("qquSaveReport"));
    // These must stay equal to the object names set above: the list goes by name, not by pointer.
    frReport->Dictionary->DisabledDataSetNames << QStringLiteral("qquLoadReport") << QStringLiteral("qquSaveReport");
}

TdmQzRptFR::~TdmQzRptFR()
{
    // Deleted by hand: left as a child, the report would go in the QObject destructor, after
    // ReleaseShared may have freed the designer and the filters.
    delete frReport;
    frReport = nullptr;
    ReleaseShared();
}

TfrDesigner* TdmQzRptFR::frDesigner()
{
    return Shared().designer;
}

void TdmQzRptFR::SetConnection(TSQLConnection* connection)
{
    m_connection = connection;
    qquLoadReport->SetSQLConnection(connection);
    qquSaveReport->SetSQLConnection(connection);
}

// Both kinds use the same parameter names, :iYRptId for the key and :bYRptReport for the contents,
// so loading and saving bind them alike. The result columns differ, and only the template's update
// has :bYRptVar.
void TdmQzRptFR::SetReportKind(int kind)
{
    m_reportKind = kind;
    if (kind == rkTemplate) {
        qquLoadReport->SetSQL(QStringLiteral(
            "SELECT iYRptId, sYRptDesc, bYRptReport, bYRptVar   FROM TYRpt_RptTemplate   WHERE iYRptId = :iYRptId"));
        qquSaveReport->SetSQL(QStringLiteral("UPDATE TYRpt_RptTemplate   SET bYRptReport = :bYRptReport,       "
                                             "bYRptVar = :bYRptVar   WHERE iYRptId = :iYRptId"));
        // This is a global, not a member: the last call wins for the whole process, so the kind
        // has to be set again before each designer run.
        frDesignerRestrictions = drNoReportNew | drNoReportOpen;
    } else if (kind == rkCustom) {
        // The join brings in the dictionary of the template under the same column name as in the
        // other query, so LoadReport reads it in one way for both kinds.
        qquLoadReport->SetSQL(QStringLiteral(
            "SELECT TYRpc.iYRpcId, TYRpc.sYRpcDesc, TYRpc.bYRpcReport, TYRpt.bYRptVar   FROM TYRpc_RptCustom TYRpc  "
            "INNER JOIN TYRpt_RptTemplate TYRpt ON (TYRpt.iYRptId = TYRpc.iYRptId)   WHERE iYRpcId = :iYRptId"));
        qquSaveReport->SetSQL(
            QStringLiteral("UPDATE TYRpc_RptCustom   SET bYRpcReport = :bYRptReport   WHERE iYRpcId = :iYRptId"));
        // The dictionary is closed to editing here, since it lives in the template's row and the
        // update above does not write it.
        frDesignerRestrictions = drNoReportNew | drNoReportOpen | drNoDictionary;
    }
}

// Neither sets the kind nor clears the report: the callers do both first.
bool TdmQzRptFR::LoadReport(int id)
{
    const bool custom = m_reportKind == rkCustom;
    qquLoadReport->Close();
    qquLoadReport->Params().ParamByName(QStringLiteral("iYRptId")).Value = id;
    qquLoadReport->Open();
    // Closes the query on the early returns and on exceptions as well. The fields are read from
    // the open row, so it must stay open until the dictionary has been taken.
    struct Closer {
        TSQLQuery* query;
        ~Closer() { query->Close(); }
    } closer{qquLoadReport};
    if (qquLoadReport->IsEmpty())
        return false;
    const QByteArray report =
        Bytes(qquLoadReport->FieldByName(custom ? QStringLiteral("bYRpcReport") : QStringLiteral("bYRptReport")));
    QBuffer reportStream;
    reportStream.setData(report);
    reportStream.open(QIODevice::ReadOnly);
    frReport->LoadTemplateFromStream(reportStream);
    // The engine has shown why it refused the template: nothing of it is to be shown or written.
    if (!frReport->LastErrorText.isEmpty())
        return false;
    // The description stands in for a file name: PreviewReport uses it as the title and ExportFrf
    // proposes it in the save dialog.
    frReport->FileName =
        qquLoadReport->FieldByName(custom ? QStringLiteral("sYRpcDesc") : QStringLiteral("sYRptDesc"))->AsString();
    const QByteArray dictionary = Bytes(qquLoadReport->FieldByName(QStringLiteral("bYRptVar")));
    // With no bytes the dictionary stays as Clear and the loading of the template left it.
    if (!dictionary.isEmpty()) {
        QBuffer dictionaryStream;
        dictionaryStream.setData(dictionary);
        dictionaryStream.open(QIODevice::ReadOnly);
        frReport->Dictionary->LoadFromStream(dictionaryStream);
    }
    return true;
}

bool TdmQzRptFR::PreviewReport(int id, int kind)
{
    SetReportKind(kind);
    frReport->Clear();
    if (!LoadReport(id))
        return false;
    frReport->Title = frReport->FileName;
    frReport->ShowReport();
    return true;
}

bool TdmQzRptFR::DesignReport(int id, int kind)
{
    SetReportKind(kind);
    frReport->Clear();
    if (!LoadReport(id))
        return false;
    // Set before the designer runs, because SaveReport uses it as the key of the row to update.
    m_currentReportId = id;
    // The designer component is shared: its save goes to the module that runs it, for the time of the run.
    TfrDesigner* designer = frDesigner();
    // Puts the previous handler back on every way out, exceptions included. It must be built
    // before the new handler is assigned, or it would keep the wrong one. Left in place, the new
    // handler would send later saves to this module, even after its end.
    struct Rebind {
        TfrDesigner* designer;
        std::function<void(TfrReport*, QString&, bool, bool&)> previous;
        ~Rebind()
        {
            if (designer)
                designer->OnSaveReport = std::move(previous);
        }
    } rebind{designer, designer ? designer->OnSaveReport : nullptr};
    if (designer)
        designer->OnSaveReport = [this](TfrReport* report, QString& name, bool saveAs, bool& saved) {
            SaveReport(report, name, saveAs, saved);
        };
    frReport->DesignReport();
    return true;
}

bool TdmQzRptFR::PrintReport(int id, int kind)
{
    SetReportKind(kind);
    frReport->Clear();
    // The order counts: a report is prepared only once it has loaded, and printed only once it has
    // been prepared.
    if (!LoadReport(id) || !frReport->PrepareReport())
        return false;
    frReport->PrintPreparedReportWithDialog();
    return true;
}

bool TdmQzRptFR::ExportFrf(int id, int kind)
{
    SetReportKind(kind);
    frReport->Clear();
    if (!LoadReport(id))
        return false;
    TfrDesigner* designer = frDesigner();
    auto dialog = ReportFileDialog(QFileDialog::AcceptSave, designer ? designer->SaveDir : QString());
    dialog->selectFile(frReport->FileName);
    // Refusing the replacement shows the same dialog again; the loop ends with a written file or a
    // cancelled dialog.
    for (;;) {
        if (ModalRuns::Run(dialog.get()) != MessageBoxes::mrOk || dialog->selectedFiles().isEmpty())
            return false;
        QString name = dialog->selectedFiles().constFirst();
        // Done before the existence test, so that the question concerns the file really written:
        // "stock.txt" is tested and saved as "stock.frf".
        if (FilterIndex(*dialog) == 1)
            name = frChangeFileExt(name, QStringLiteral(".frf"));
        if (QFileInfo::exists(name)) {
            if (Ask(QStringLiteral("Conferma sostituzione report"),
                    QStringLiteral("sostituire il report già esistente ?"),
                    {MessageBoxes::mrYes, MessageBoxes::mrNo}) != MessageBoxes::mrYes)
                continue;
        }
        frReport->SaveTemplateToFile(name);
        return true;
    }
}

bool TdmQzRptFR::ImportFrf(int targetId, int folderId, TQzRptTreeView* tree)
{
    TfrDesigner* designer = frDesigner();
    auto dialog = ReportFileDialog(QFileDialog::AcceptOpen, designer ? designer->OpenDir : QString());
    if (ModalRuns::Run(dialog.get()) != MessageBoxes::mrOk || dialog->selectedFiles().isEmpty())
        return false;
    const QString fileName = dialog->selectedFiles().constFirst();
    dialog.reset();
    frReport->Clear();
    // An empty file holds no template: refused as a damaged one is, not stored as an empty report.
    if (QFileInfo(fileName).size() == 0) {
        frShowMessage(frReport, frLoadEngineString(55345), frLoadEngineString(55206), MessageBoxes::Icon::Error);
        return false;
    }
    // A refusal can show as a false result or as an error text, so both are tested.
    if (!frReport->LoadTemplateFromFile(fileName) || !frReport->LastErrorText.isEmpty())
        return false;  // a file the engine refuses is not stored
    // What gets stored is the file's own bytes, not a new save of the loaded report. The load
    // above serves to have the engine accept them and to supply the dictionary.
    QByteArray report;
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Impossibile aprire il file %1").arg(fileName));
        report = file.readAll();
    }
    QByteArray dictionary;
    {
        QBuffer stream(&dictionary);
        stream.open(QIODevice::WriteOnly);
        frReport->Dictionary->SaveToStream(stream);
    }
    // completeBaseName drops only the last extension: "stock.list.frf" proposes the name
    // "stock.list".
    if (targetId <= 0)
        return TfmQzRptTemplate::NewReport(folderId, QFileInfo(fileName).completeBaseName(), tree, report,
                                           dictionary);
    if (Ask(QStringLiteral("Conferma"), QStringLiteral("Confermare la sostituzione del report già presente ?"),
            {MessageBoxes::mrOk, MessageBoxes::mrCancel}) != MessageBoxes::mrOk)
        return false;
    return TfmQzRptTemplate::EditReport(targetId, report, tree, dictionary);
}

void TdmQzRptFR::SaveReport(TfrReport* report, QString& reportName, bool saveAs, bool& saved)
{
    (void)reportName;
    if (saveAs) {
        saved = false;
        QzMessageDlg(QStringLiteral("Impossibile salvare come nuovo report. Duplicare prima il report"), mtWarning,
                     TMsgDlgButtons{mbOK}, mbOK);
        return;
    }
    // Without a report from the designer, the module's own one is saved.
    if (!report)
        report = frReport;
    QByteArray bytes;
    {
        QBuffer stream(&bytes);
        stream.open(QIODevice::WriteOnly);
        report->SaveTemplateToStream(stream);
    }
    // The statement still belongs to the kind set by DesignReport; a SetReportKind in between
    // would aim this id at the other table.
    qquSaveReport->Params().ParamByName(QStringLiteral("iYRptId")).Value = m_currentReportId;
    SetBlob(*qquSaveReport, QStringLiteral("bYRptReport"), bytes);
    // A custom report borrows its template's dictionary: its statement has no place for one.
    if (m_reportKind == rkTemplate) {
        QByteArray dictionary;
        QBuffer stream(&dictionary);
        stream.open(QIODevice::WriteOnly);
        report->Dictionary->SaveToStream(stream);
        SetBlob(*qquSaveReport, QStringLiteral("bYRptVar"), dictionary);
    }
    // The count of rows changed decides: 0, as when the row has been deleted meanwhile, reports
    // the save as not done.
    saved = qquSaveReport->ExecSQL() > 0;
}

void TdmQzRptFR::BeginDoc()
{
    for (TfrPage* page : frReport->Pages.Pages()) {
        for (TfrView* view : page->Objects()) {
            const auto* band = dynamic_cast<const TfrBandView*>(view);
            if (!band || band->BandType() != frbtMasterData)
                continue;
            // The band's FormatText is taken as a path to its data source, starting from the
            // report's parent. A path that leads nowhere, or to another class of dataset, passes
            // the search on to the next band.
            auto* source =
                qobject_cast<TQzfrDBDataSet*>(frFindComponentByPath(frReport->parent(), band->FormatText));
            if (!source)
                continue;
            if (source->ExecuteSelection() != 1)
                throw EAbort(QString());
            // Leaves both loops: later master bands are not asked for a selection, even when they
            // have a source of their own.
            return;
        }
    }
}
