/*
 * Builds and previews a class register from the XML files of a working folder. Print binds the
 * data sets to one class, loads the template the Print flags select and has the engine build it.
 * During the build the engine scrolls the pupil and component sets, and the AfterScroll handlers
 * narrow the detail sets to the row just reached. The choices must therefore be set before Print
 * and left alone until it returns: filters, template, title and scroll handlers read them. The
 * report functions get grades, absences and notes through a context that points into this object.
 */
#include "grading/qidMReport.h"

#include "framework/QzCPar.h"
#include "framework/QzUMessages.h"
#include "grading/qidMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovUUtil.h"
#include "platform/Files.h"
#include "platform/data/Field.h"
#include "platform/data/FieldDefs.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBSet.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// The first module constructed takes this slot and a later one does not replace it; the destructor
// empties it only for its own object.
TdmqidReport* g_qidReportInstance = nullptr;

// The exact name is tried first; only when it fails is the folder searched, so "clsdeb.xml" also
// counts as "ClsDeb.xml". An empty path counts as absent.
bool FileExistsNoCase(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return true;
    const QFileInfo info(path);
    return !Files::FindNoCase(info.path(), info.fileName()).isEmpty();
}

// The trimmed text of a field of the current record; empty when the data set is closed or has no record.
QString CurrentText(const TDataSet* dataSet, const QString& field)
{
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return {};
    return dataSet->FieldByName(field)->AsString().trimmed();
}

// Leaves the set closed with its new file and filter. Filtering is switched on here once, so the
// scroll handlers only have to change the filter text.
void Bind(TqovSQLClientDataSet* dataSet, const QString& filter, const QString& file)
{
    dataSet->Close();
    dataSet->SetFiltered(true);
    dataSet->SetFilter(filter);
    dataSet->SetFileName(file);
}

}  // namespace

TdmqidReport* dmqidReport() { return g_qidReportInstance; }

TdmqidReport::TdmqidReport(QObject* owner) : TDataModule(owner)
{
    setObjectName(QStringLiteral("dmqidReport"));
    const auto dataSet = [this](const char* name) { return qovNamedComponent<TqovSQLClientDataSet>(this, name); };
    // Pairs a data set with the engine's wrapper for it. Only pupils, components and debts get
    // one; grades, absences and notes go to the report functions through m_context.
    const auto engineSet = [this](const char* name, TDataSet* ds) {
        auto* frd = qovNamedComponent<TfrDBDataSet>(this, name);
        frd->SetDataSet(ds);
        return frd;
    };
    scdClsAlu = dataSet("scdClsAlu");
    frdClsAlu = engineSet("frdClsAlu", scdClsAlu);
    scdClsMatCmp = dataSet("scdClsMatCmp");
    frdClsMatCmp = engineSet("frdClsMatCmp", scdClsMatCmp);
    scdDeb = dataSet("scdDeb");
    frdDeb = engineSet("frdDeb", scdDeb);
    scdClsSes = dataSet("scdClsSes");
    scdClsDwg = dataSet("scdClsDwg");
    scdVot = dataSet("scdVot");
    scdVtp = dataSet("scdVtp");
    scdTas = dataSet("scdTas");
    scdAss = dataSet("scdAss");
    scdNot = dataSet("scdNot");

    frReport1 = new TfrReport(this);
    frReport1->setObjectName(QStringLiteral("frReport1"));
    frReport1->RebuildPrinter = false;
    frReport1->OnGetValue = [this](const QString& name, QVariant& value) { frReport1GetValue(name, value); };
    // A pupil move refreshes only the debts. Grades, absences and notes follow the new pupil at
    // the next scroll of scdClsMatCmp, whose handler reads both current rows.
    scdClsAlu->AfterScroll = [this](TDataSet*) { scdClsAluAfterScroll(); };
    scdClsMatCmp->AfterScroll = [this](TDataSet*) { scdClsMatCmpAfterScroll(); };

    // Templates and the designer are offered only this module's data sets.
    frReport1->Dictionary->DisabledDataSetNames << QStringLiteral("dmqidDataSets*") << QStringLiteral("dmqovDataSets*")
                                                << QStringLiteral("fmqidPrint*");

    m_context.scdVot = scdVot;
    m_context.scdVtp = scdVtp;
    m_context.scdTas = scdTas;
    m_context.scdAss = scdAss;
    m_context.scdNot = scdNot;
    SyncContext();
    // The report functions keep a bare pointer to a member of this object, so the destructor has
    // to withdraw it.
    qidSetReportContext(&m_context);
    if (!g_qidReportInstance)
        g_qidReportInstance = this;
}

TdmqidReport::~TdmqidReport()
{
    // Withdrawn only if it is still this object's context, since another module may have
    // registered its own meanwhile.
    if (qidReportContext() == &m_context)
        qidSetReportContext(nullptr);
    if (g_qidReportInstance == this)
        g_qidReportInstance = nullptr;
    // Closed while this object's members still exist: the scroll handlers capture this and use the
    // flags and m_read, which are gone once the base destructor runs.
    for (TDataSet* ds : {static_cast<TDataSet*>(scdClsAlu), static_cast<TDataSet*>(scdClsMatCmp),
                         static_cast<TDataSet*>(scdDeb), static_cast<TDataSet*>(scdClsSes),
                         static_cast<TDataSet*>(scdClsDwg), static_cast<TDataSet*>(scdVot),
                         static_cast<TDataSet*>(scdVtp), static_cast<TDataSet*>(scdTas),
                         static_cast<TDataSet*>(scdAss), static_cast<TDataSet*>(scdNot)})
        ds->Close();
    // The report goes before the data sets its bands run over.
    delete frReport1;
    frReport1 = nullptr;
}

QString TdmqidReport::Folder() const
{
    if (!WorkDir.isEmpty())
        return WorkDir;
    return dmqidActivations() ? dmqidActivations()->WorkingFolder() : QString();
}

// The context holds copies of these choices, so a change to a flag reaches the report functions
// only at the next call, which Print makes.
void TdmqidReport::SyncContext()
{
    m_context.PrintVot = PrintVot;
    m_context.PrintVtp = PrintVtp;
    m_context.PrintTas = PrintTas;
    m_context.LongDesc = LongDesc;
}

bool TdmqidReport::Print(int classId)
{
    ClassId = classId;
    SyncContext();
    // Registered again for each print, because the context may have been replaced or cleared since
    // construction.
    qidSetReportContext(&m_context);
    // File names are appended without a separator, so the folder needs its trailing "/": "/w/"
    // gives "/w/ClsAlu.xml".
    const QString dir = Folder();
    const QString cls = QStringLiteral("iClsId = %1").arg(classId);
    Bind(scdClsDwg, cls, dir + QStringLiteral("ClsDwg.xml"));
    Bind(scdClsSes, cls, dir + QStringLiteral("ClsSes.xml"));
    Bind(scdClsAlu, cls, dir + QStringLiteral("ClsAlu.xml"));
    // For class 12, subject 5 and a grades sheet this gives "iClsId = 12 AND iClsSesMatId = 5 AND
    // iCmpScaTass = 0"; only the taxonomy sheet asks for rows with 1.
    Bind(scdClsMatCmp,
         QStringLiteral("iClsId = %1 AND iClsSesMatId = %2 AND iCmpScaTass = %3 ")
             .arg(classId)
             .arg(SubjectId)
             .arg(PrintTas ? 1 : 0),
         dir + QStringLiteral("ClsMat.xml"));
    // These five have no filter yet: scdClsMatCmpAfterScroll supplies it, and opens them, once a
    // pupil and component are current.
    Bind(scdVot, QString(), dir + QStringLiteral("ClsVot.xml"));
    Bind(scdVtp, QString(), dir + QStringLiteral("ClsVtp.xml"));
    Bind(scdTas, QString(), dir + QStringLiteral("ClsTas.xml"));
    Bind(scdAss, QString(), dir + QStringLiteral("ClsAss.xml"));
    Bind(scdNot, QString(), dir + QStringLiteral("ClsNot.xml"));
    Bind(scdDeb, QString(), dir + QStringLiteral("ClsDeb.xml"));
    // Without a debts file the engine still opens the debts for its band: an empty set of the debts' key, so the
    // band has no rows instead of failing the build. The file name stays, so pupil moves leave it alone.
    if (!FileExistsNoCase(scdDeb->FileName())) {
        // Cleared first, so that a second print without the file does not define iAnaId twice.
        scdDeb->FieldDefs().Clear();
        scdDeb->FieldDefs().Add(QStringLiteral("iAnaId"), ftInteger);
        scdDeb->CreateDataSet();
    }
    // No band runs over the class's session rows: the headings read them open.
    for (TqovSQLClientDataSet* ds : {scdClsSes, scdClsDwg})
        if (FileExistsNoCase(ds->FileName()))
            ds->Open();

    QString name;
    // Grades, proposals and taxonomies share one template; the flags copied into the context tell
    // them apart. With no flag set the name stays empty and no load is attempted.
    if (PrintVot || PrintVtp || PrintTas)
        name = QStringLiteral("Voti.frf");
    else if (PrintNot)
        name = QStringLiteral("Note.frf");
    else if (PrintDeb)
        name = QStringLiteral("Debiti.frf");
    // A print never runs on the template of the one before.
    frReport1->Clear();
    if (name.isEmpty() || !frReport1->LoadTemplateFromFile(dir + name)) {
        qovShowMissingFile(name);
        return false;
    }
    // The engine has shown why it could not read the template; an empty report is not printed instead.
    if (frReport1->Pages.Count() == 0)
        return false;
    frReport1->Title = SheetTitle();
    // The scroll handlers run inside this call, so binding and flags must be complete before it.
    if (!frReport1->PrepareReport())
        return false;
    frReport1->ShowPreparedReport();
    return true;
}

// The first true flag picks the heading, and blank parts add no dash: debts for " 3A " give
// "Registro dei debiti - 3A".
QString TdmqidReport::SheetTitle() const
{
    QString title;
    if (PrintVot)
        title = QStringLiteral("Registro dei voti");
    else if (PrintVtp)
        title = QStringLiteral("Registro dei voti proposti");
    else if (PrintTas)
        title = QStringLiteral("Registro delle tassonomie");
    else if (PrintNot)
        title = QStringLiteral("Registro delle note");
    else if (PrintDeb)
        title = QStringLiteral("Registro dei debiti");
    // The debts sheet covers every subject of the class.
    for (const QString& part : {ClassName, PrintDeb ? QString() : SubjectName})
        if (!part.trimmed().isEmpty())
            title += QStringLiteral(" - ") + part.trimmed();
    return title;
}

void TdmqidReport::scdClsAluAfterScroll()
{
    if (!FileExistsNoCase(scdDeb->FileName()))
        return;
    // Closed and reopened for each pupil, without the shortcut Refilter takes; pupil 417 gives the
    // filter "iAnaId = 417".
    scdDeb->Close();
    const QString pupil = CurrentText(scdClsAlu, QStringLiteral("iAnaId"));
    // No pupil: no filter on an empty id, the debts stay closed.
    if (pupil.isEmpty())
        return;
    scdDeb->SetFilter(QStringLiteral("iAnaId = ") + pupil);
    scdDeb->Open();
}

namespace {

// Where the data set reads its rows from: the file as named or as found without regard to case.
QString ActualFile(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    return Files::FindNoCase(info.path(), info.fileName());
}

}  // namespace

void TdmqidReport::Refilter(TqovSQLClientDataSet* dataSet, const QString& filter, bool needsFile)
{
    const QString file = ActualFile(dataSet->FileName());
    const QFileInfo info(file);
    // The stamp is taken before the file is read, so a change made during the read shows as a
    // difference at the next call and forces a fresh one.
    const FileStamp now{file, file.isEmpty() ? -1 : info.size(),
                        file.isEmpty() ? 0 : info.lastModified().toMSecsSinceEpoch()};
    const auto read = m_read.constFind(dataSet);
    // Active is tested as well as the stamp, because Bind closes a set without removing its entry
    // from m_read.
    if (dataSet->Active() && !file.isEmpty() && read != m_read.cend() && read->path == now.path &&
        read->size == now.size && read->modified == now.modified) {
        dataSet->SetFilter(filter);
        // Moves to the first row that passes the new filter, instead of staying where the previous
        // pupil or component left the cursor.
        dataSet->First();
        return;
    }
    dataSet->Close();
    // Dropped before opening, so a failed Open leaves no stamp for rows that were never read.
    m_read.remove(dataSet);
    dataSet->SetFilter(filter);
    // Absences and notes may lack a file and then stay closed; for the grade sets Open is still
    // called and deals with the missing file itself.
    if (needsFile && file.isEmpty())
        return;
    dataSet->Open();
    m_read.insert(dataSet, now);
}

// Pupil 31, subject 5 and scale 2 filter the chosen grade set with "iSitId = 31 AND iClsSesMatId =
// 5 AND iCmpScaId = 2".
void TdmqidReport::scdClsMatCmpAfterScroll()
{
    const QString sit = CurrentText(scdClsAlu, QStringLiteral("iSitId"));
    const QString subject = CurrentText(scdClsMatCmp, QStringLiteral("iClsSesMatId"));
    const QString scale = CurrentText(scdClsMatCmp, QStringLiteral("iCmpScaId"));
    const bool known = !sit.isEmpty() && !subject.isEmpty();
    const struct {
        bool flag;
        TqovSQLClientDataSet* dataSet;
    } grades[] = {{PrintVot, scdVot}, {PrintVtp, scdVtp}, {PrintTas, scdTas}};
    for (const auto& g : grades) {
        // Sets of kinds not chosen are skipped and remain closed, as Print's Bind left them.
        if (!g.flag)
            continue;
        if (!known || scale.isEmpty()) {
            g.dataSet->Close();
            continue;
        }
        Refilter(g.dataSet,
                 QStringLiteral("iSitId = %1 AND iClsSesMatId = %2 AND iCmpScaId = %3").arg(sit, subject, scale),
                 false);
    }
    // Absences and notes do not depend on the scale, so they are refreshed even when it is empty,
    // and for whichever sheet is printed.
    for (TqovSQLClientDataSet* ds : {scdAss, scdNot}) {
        if (!known) {
            ds->Close();
            continue;
        }
        Refilter(ds, QStringLiteral("iSitId = %1 AND iClsSesMatId = %2").arg(sit, subject), true);
    }
}

// The value is left untouched for an unknown name, and for the Info.ini names when no command
// module exists.
void TdmqidReport::frReport1GetValue(const QString& name, QVariant& value)
{
    TdmqidActivations* act = dmqidActivations();
    if (name.compare(QStringLiteral("Anno"), Qt::CaseInsensitive) == 0) {
        if (act)
            value = act->xpsAnno->GetValue();
    } else if (name.compare(QStringLiteral("Sessione"), Qt::CaseInsensitive) == 0) {
        if (act)
            value = act->xpsSess->GetValue();
    } else if (name.compare(QStringLiteral("Docente"), Qt::CaseInsensitive) == 0) {
        if (act)
            value = act->xpsNome->GetValue();
    } else if (name.compare(QStringLiteral("DataDoc"), Qt::CaseInsensitive) == 0) {
        value = DataDoc;
    }
}
