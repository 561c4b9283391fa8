#include "grading/qovMDataSets.h"

#include "framework/QzCPar.h"
#include "framework/QzUMessages.h"
#include "grading/qovMActivations.h"
#include "grading/qovMParVis.h"
#include "platform/Files.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <vector>

namespace {

TdmqovDataSets* g_qovDataSetsInstance = nullptr;

const QString kAnd = QStringLiteral(" AND ");

QString Num(int value)
{
    return QString::number(value);
}

int I(const TDataSet* ds, const char* name)
{
    return ds->FieldByName(QString::fromLatin1(name))->AsInteger();
}

QString S(const TDataSet* ds, const char* name)
{
    return ds->FieldByName(QString::fromLatin1(name))->AsString();
}

// Closes a data set when the operation ends, also on failure. The operations only read, so closing writes nothing.
class CloseAtEnd {
public:
    explicit CloseAtEnd(TDataSet* ds) : m_ds(ds) {}
    ~CloseAtEnd()
    {
        try {
            m_ds->Close();
        } catch (...) {
        }
    }
    CloseAtEnd(const CloseAtEnd&) = delete;
    CloseAtEnd& operator=(const CloseAtEnd&) = delete;

private:
    TDataSet* m_ds;
};

// The hourglass for the length of an operation.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void Filter(TDataSet* ds, const QString& filter)
{
    ds->SetFilter(filter);
    ds->SetFiltered(true);
}

std::shared_ptr<TRecMat> SubjectOf(const TDataSet* ds, int id)
{
    auto mat = std::make_shared<TRecMat>();
    mat->iMatRmaId = I(ds, "iMatRmaId");
    mat->iId = id;
    mat->sMatSDesc = S(ds, "sMatSDesc");
    mat->sMatLDesc = S(ds, "sMatLDesc");
    mat->sMatCodUser = S(ds, "sMatCodUser");
    return mat;
}

std::shared_ptr<TRecCmp> ComponentOf(const TDataSet* ds)
{
    auto cmp = std::make_shared<TRecCmp>();
    cmp->iCmpScaId = I(ds, "iCmpScaId");
    cmp->iScaId = I(ds, "iScaId");
    cmp->sCmpSDesc = S(ds, "sCmpSDesc");
    cmp->sCmpLDesc = S(ds, "sCmpLDesc");
    cmp->sScaDesc = S(ds, "sScaDesc");
    cmp->bInMedia = I(ds, "iCmpScaInMedia") == 1;
    return cmp;
}

// A value copied as it is, Null included.
void CopyValue(TField* to, const TField* from)
{
    if (from->IsNull())
        to->Clear();
    else
        to->SetAsVariant(from->AsVariant());
}

}  // namespace

TdmqovDataSets* dmqovDataSets()
{
    return g_qovDataSetsInstance;
}

// ---- TqovSQLClientDataSet ----

void TqovSQLClientDataSet::InternalOpen()
{
    const QString name = FileName();
    if (CommandText().trimmed().isEmpty() && !name.isEmpty() && !QFileInfo::exists(name)) {
        const QFileInfo info(name);
        const QString found = Files::FindNoCase(info.path(), info.fileName());
        if (!found.isEmpty())
            SetFileName(found);
    }
    TSQLClientDataSet::InternalOpen();
}

// ---- TdmqovDataSets ----

TdmqovDataSets::TdmqovDataSets(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmqovDataSets"));
    const auto dataSet = [this](const char* name) {
        auto* ds = new TqovSQLClientDataSet(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    scdClsSes = dataSet("scdClsSes");
    scdClsMat_Car = dataSet("scdClsMat_Car");
    scdClsAlu = dataSet("scdClsAlu");
    scdAluMat = dataSet("scdAluMat");
    scdAns = dataSet("scdAns");
    scdClsMat_Sel = dataSet("scdClsMat_Sel");
    scdAluMatDeb = dataSet("scdAluMatDeb");
    scdMatRmaPst = dataSet("scdMatRmaPst");

    xIniFilePar = new TQzINIFile(this);
    xIniFilePar->setObjectName(QStringLiteral("xIniFilePar"));
    xIniFilePar->SetExeDirectory(false);
    xIniFilePar->SetScriviSempre(true);
    const auto par = [this](const char* name) {
        auto* p = new TQzParInteger(this);
        p->setObjectName(QString::fromLatin1(name));
        return p;
    };
    xpiVot = par("xpiVot");
    xpiVtp = par("xpiVtp");
    xpiTas = par("xpiTas");
    xpiAss = par("xpiAss");
    xpiAiu = par("xpiAiu");
    xpiNot = par("xpiNot");
    xpiDeb = par("xpiDeb");

    g_qovDataSetsInstance = this;
    DataModuleCreate();
}

TdmqovDataSets::~TdmqovDataSets()
{
    if (g_qovDataSetsInstance == this)
        g_qovDataSetsInstance = nullptr;
}

void TdmqovDataSets::DataModuleCreate()
{
    m_parVis = new TdmqovParVis(this);
    ClsSesMatId = 0;
    PupilTakesKey = 0;
    for (THeaderList* list : {&SessionSubjects, &VotSubjects, &VotComponents, &TasSubjects, &TasComponents,
                              &DebtSubjects, &PupilVotSubjects, &PupilVotComponents, &PupilTasSubjects,
                              &PupilTasComponents, &PupilYearSubjects})
        list->Clear();
    Pupils.Clear();
    // The data sets would get the program's database connection here outside "Scrutinio"; this program has none.
    SetFileNames();
}

QString TdmqovDataSets::Mode() const
{
    const TdmqovActivations* act = dmqovActivations();
    return act ? act->Mode : QString();
}

bool TdmqovDataSets::IsFileMode() const
{
    const QString mode = Mode();
    return mode == QLatin1String("Docente") || mode == QLatin1String("Scrutinio");
}

bool TdmqovDataSets::IsSegreteria() const
{
    return Mode() == QLatin1String("Segreteria");
}

IqovSchoolDatabase& TdmqovDataSets::Database() const
{
    if (!SchoolDatabase)
        throw EQzError(QStringLiteral("Modalità \"Segreteria\" non disponibile: nessun archivio della segreteria "
                                      "è collegato."));
    return *SchoolDatabase;
}

void TdmqovDataSets::SetFileNames()
{
    if (IsFileMode()) {
        const TdmqovActivations* act = dmqovActivations();
        const std::pair<TSQLClientDataSet*, const char*> files[] = {
            {scdClsMat_Car, "ClsMat.xml"}, {scdClsMat_Sel, "MatCls.xml"}, {scdClsAlu, "ClsAlu.xml"},
            {scdClsSes, "ClsSes.xml"},     {scdAluMat, "AluMat.xml"},     {scdMatRmaPst, "MatRmaPst.xml"},
        };
        for (const auto& [ds, name] : files) {
            ds->SetCommandText({});
            ds->SetFileName(act->WorkFile(QString::fromLatin1(name)));
        }
        scdAns->SetCommandText({});
    } else if (IsSegreteria()) {
        if (SchoolDatabase)
            SchoolDatabase->SetStatements(*this);
    }
}

void TdmqovDataSets::LoadEntryFlags()
{
    const TdmqovActivations* act = dmqovActivations();
    const QString mode = Mode();
    xIniFilePar->SetFileName(act ? act->WorkFile(QStringLiteral("Info.ini")) : QStringLiteral("Info.ini"));
    const std::pair<TQzParInteger*, const char*> keys[] = {
        {xpiVot, "Vot"}, {xpiVtp, "Vtp"}, {xpiTas, "Tas"}, {xpiAss, "Ass"},
        {xpiAiu, "Aiu"}, {xpiNot, "Not"}, {xpiDeb, "Deb"},
    };
    for (const auto& [p, key] : keys) {
        p->SetCFGFile(xIniFilePar);
        p->SetSection(QStringLiteral("ExpDoc"));
        p->SetIdent(QString::fromLatin1(key));
    }
    if (mode == QLatin1String("Docente")) {
        ExpVot = xpiVot->GetValue();
        ExpVtp = xpiVtp->GetValue();
        ExpTas = xpiTas->GetValue();
        ExpAss = xpiAss->GetValue();
        ExpAiu = xpiAiu->GetValue();
        ExpNot = xpiNot->GetValue();
        ExpDeb = xpiDeb->GetValue();
        ExpEsi = ExpCre = ExpGdz = 0;
    } else if (mode == QLatin1String("Segreteria") || mode == QLatin1String("Scrutinio")) {
        ExpVot = I(scdClsSes, "iClsSesVot");
        ExpVtp = I(scdClsSes, "iClsSesVtp");
        ExpTas = I(scdClsSes, "iClsSesTas");
        ExpAss = I(scdClsSes, "iClsSesAss");
        ExpAiu = I(scdClsSes, "iClsSesAiu");
        ExpNot = I(scdClsSes, "iClsSesNot");
        ExpDeb = I(scdClsSes, "iClsSesDeb");
        ExpEsi = I(scdClsSes, "iClsSesEsi");
        ExpCre = I(scdClsSes, "iClsSesCre");
        ExpGdz = I(scdClsSes, "iClsSesGdz");
    }
}

QVariant TdmqovDataSets::GetYearValue(int yearId, const QString& column)
{
    if (IsSegreteria())
        return Database().GetYearValue(*this, yearId, column);
    CloseAtEnd closer(scdAns);
    Filter(scdAns, QStringLiteral("iAnsId = ") + Num(yearId));
    const TdmqovActivations* act = dmqovActivations();
    scdAns->LoadFromFile(act ? act->WorkFile(QStringLiteral("Ans.xml")) : QStringLiteral("Ans.xml"));
    scdAns->First();
    if (scdAns->IsEmpty())
        return VarNull();
    return scdAns->FieldByName(column)->AsVariant();
}

bool TdmqovDataSets::IsSubjectInAverage(int iMatRmaId, int iPstId)
{
    scdMatRmaPst->Close();
    if (IsSegreteria())
        return Database().IsSubjectInAverage(*this, iMatRmaId, iPstId);
    CloseAtEnd closer(scdMatRmaPst);
    Filter(scdMatRmaPst, QStringLiteral("iMatRmaId = ") + Num(iMatRmaId) + QStringLiteral(" and ") +
                             QStringLiteral("iPstId = ") + Num(iPstId));
    scdMatRmaPst->Open();
    scdMatRmaPst->First();
    return !scdMatRmaPst->IsEmpty() && I(scdMatRmaPst, "iMatRmaPstInMedia") != 0;
}

void TdmqovDataSets::LoadPupilTakes(const TqovSession& session, int iAnaId, int iAnsId, bool bySubject,
                                    THeaderList& list, int key)
{
    const int ClsSesId = session.ClsSesId;
    const int ClsId = session.ClsId;
    // The list stays only when it was read for this very pupil, year, kind, list and session; frames share keys
    // (the class position) between pupils, so the key alone does not tell them apart. An empty list is read
    // again: it may be a new list where an old one was.
    const TakesKey wanted{iAnaId, iAnsId, bySubject, &list, ClsSesId, ClsId};
    if (key != 0 && key == PupilTakesKey && !list.IsEmpty() && wanted.anaId == m_takes.anaId &&
        wanted.ansId == m_takes.ansId &&
        wanted.bySubject == m_takes.bySubject && wanted.list == m_takes.list && wanted.clsSesId == m_takes.clsSesId &&
        wanted.clsId == m_takes.clsId)
        return;
    PupilTakesKey = key;
    m_takes = wanted;
    list.Clear();
    try {
        CloseAtEnd closer(scdAluMat);
        scdAluMat->Close();
        scdAluMat->SetFiltered(true);
        if (IsSegreteria()) {
            Database().SelectPupilTakes(*this, iAnaId, iAnsId, bySubject);
        } else if (bySubject) {
            scdAluMat->SetFilter(QStringLiteral("iClsId = ") + Num(ClsId) + kAnd + QStringLiteral("iAnaId = ") +
                                 Num(iAnaId) + QStringLiteral(" AND iAnsId = ") + Num(iAnsId));
        } else {
            scdAluMat->SetFilter(QStringLiteral("iClsSesId = ") + Num(ClsSesId) + kAnd + QStringLiteral("iAnaId = ") +
                                 Num(iAnaId) + QStringLiteral(" AND iAnsId = ") + Num(iAnsId));
        }
        scdAluMat->Open();
        TField* matId = scdAluMat->FieldByName(QStringLiteral("iMatId"));
        TField* clsSesMatId = scdAluMat->FieldByName(QStringLiteral("iClsSesMatId"));
        TField* cmpScaId = scdAluMat->FieldByName(QStringLiteral("iCmpScaId"));
        for (scdAluMat->First(); !scdAluMat->Eof(); scdAluMat->Next()) {
            if (bySubject) {
                const QString text = matId->AsString();
                if (list.IndexOf(text) < 0)
                    list.Add(text);
            } else {
                list.Add(clsSesMatId->AsString(), qint32(cmpScaId->AsInteger()));
            }
        }
    } catch (...) {
        // A half-read list must not pass for the pupil's takes next time.
        PupilTakesKey = 0;
        m_takes = {};
        throw;
    }
}

bool TdmqovDataSets::ListHasId(const THeaderList& list, qint32 id)
{
    for (int i = 0; i < list.Count(); ++i)
        if (const auto own = HeaderId(list.Objects(i)); own && *own == id)
            return true;
    return false;
}

bool TdmqovDataSets::ListHasPair(const THeaderList& subjects, const THeaderList& components, qint32 componentId,
                                 qint32 subjectId)
{
    const int count = std::min(subjects.Count(), components.Count());
    for (int i = 0; i < count; ++i) {
        const auto cmp = HeaderId(components.Objects(i));
        const auto mat = HeaderId(subjects.Objects(i));
        if (cmp && mat && *cmp == componentId && *mat == subjectId)
            return true;
    }
    return false;
}

void TdmqovDataSets::PassProposedToGrades(const TqovSession& session, int scope)
{
    WaitCursor wait;
    if (IsSegreteria())
        Database().PassProposedToGrades(*this, scope);
    else
        PassProposedToGradesFile(session, scope);
}

void TdmqovDataSets::PassProposedToGradesFile(const TqovSession& session, int scope)
{
    const TdmqovActivations* act = dmqovActivations();
    const auto file = [act](const char* name) {
        return act ? act->WorkFile(QString::fromLatin1(name)) : QString::fromLatin1(name);
    };
    TqovSQLClientDataSet grades;
    TqovSQLClientDataSet proposals;
    TqovSQLClientDataSet levels;
    grades.setObjectName(QStringLiteral("scdVot"));
    proposals.setObjectName(QStringLiteral("scdVtp"));
    levels.setObjectName(QStringLiteral("scdLiv"));
    grades.SetFileName(file("ClsVot.xml"));
    proposals.SetFileName(file("ClsVtp.xml"));
    levels.SetFileName(file("LivVtp.xml"));

    QString scopeFilter = QStringLiteral("iClsSesId = ") + Num(session.ClsSesId);
    if (scope == 1)
        scopeFilter += QStringLiteral(" AND iSitId = ") + Num(session.SitId);
    else if (scope == 2)
        scopeFilter += QStringLiteral(" AND iClsSesMatId = ") + Num(session.ClsSesMatId);
    Filter(&grades, scopeFilter);
    Filter(&proposals, scopeFilter);

    try {
        grades.Open();
        grades.First();
        while (!grades.IsEmpty())
            grades.Delete();

        proposals.Open();
        proposals.First();
        levels.Open();

        const auto field = [](TDataSet& ds, const char* name) { return ds.FieldByName(QString::fromLatin1(name)); };
        TField* pSitId = field(proposals, "iSitId");
        TField* pValId = field(proposals, "iValId");
        TField* lScaLivId = field(levels, "iScaLivId");
        TField* lSDesc = field(levels, "sLivSDesc");
        TField* lLDesc = field(levels, "sLivLDesc");
        TField* lSuff = field(levels, "bValSuff");
        TField* lDato = field(levels, "iValDato");
        TField* lInMed = field(levels, "bValInMed");
        TField* gSitId = field(grades, "iSitId");
        TField* gPkId = field(grades, "iPkId");
        TField* gValId = field(grades, "iValId");
        TField* gClsId = field(grades, "iClsId");
        TField* gSDesc = field(grades, "sValSDesc");
        TField* gLDesc = field(grades, "sValLDesc");
        TField* gSuff = field(grades, "bValSuff");
        TField* gDato = field(grades, "iValDato");
        TField* gInMed = field(grades, "bValInMed");
        // Carried over from the proposal as they are.
        std::vector<std::pair<TField*, TField*>> carried;
        for (const char* name : {"iClsSesMatId", "iCmpScaId", "iClsSesId", "dInsert", "dStart", "dEnd"})
            carried.emplace_back(field(grades, name), field(proposals, name));

        int n = 1;
        for (; !proposals.Eof(); proposals.Next()) {
            grades.Append();
            gSitId->SetAsInteger(pSitId->AsInteger());
            gPkId->SetAsInteger(n);
            // The proposal's level: its grade level and descriptions; none gives level 0.
            const bool found = !pValId->IsNull() && levels.Locate(QStringLiteral("iValId"), pValId->AsInteger());
            gValId->SetAsInteger(found ? lScaLivId->AsInteger() : 0);
            gClsId->SetAsInteger(session.ClsId);
            gSDesc->SetAsString(found ? lSDesc->AsString() : QString());
            gLDesc->SetAsString(found ? lLDesc->AsString() : QString());
            gSuff->SetAsInteger(found ? lSuff->AsInteger() : 0);
            gDato->SetAsFloat(found ? lDato->AsFloat() : 0.0);
            gInMed->SetAsInteger(found ? lInMed->AsInteger() : 0);
            for (const auto& [to, from] : carried)
                CopyValue(to, from);
            grades.Post();
            ++n;
        }
        levels.Close();
        // Writes ClsVot.xml whole, atomically: the old file stays until the new one is complete.
        grades.Close();
        proposals.Close();
    } catch (...) {
        // Nothing of a transfer that failed half-way reaches the file: the grades file stays as it was.
        grades.SetFileName({});
        try {
            grades.Cancel();
        } catch (...) {
        }
        grades.Close();
        proposals.SetFileName({});
        proposals.Close();
        levels.SetFileName({});
        levels.Close();
        throw;
    }
}

void TdmqovDataSets::OpenClassSession(std::optional<int> classSessionId)
{
    const QString mode = Mode();
    const bool docente = mode == QLatin1String("Docente");
    const bool scrutinio = mode == QLatin1String("Scrutinio");
    scdClsMat_Car->SetFilter({});
    PupilTakesKey = 0;

    {
        CloseAtEnd closeSessions(scdClsSes);
        scdClsSes->Open();
        scdClsSes->First();
        if (classSessionId)
            scdClsSes->Locate(QStringLiteral("iClsSesId"), *classSessionId);
        ClsSesId = I(scdClsSes, "iClsSesId");
        ClsId = I(scdClsSes, "iClsId");
        AnsSesDwgId = I(scdClsSes, "iAnsSesDwgId");
        AnsId = I(scdClsSes, "iAnsId");
        AcsId = I(scdClsSes, "iAcsId");
        AcsAnnoCorso = I(scdClsSes, "iAcsAnnoCorso");
        SfiId = I(scdClsSes, "iSfiId");
        LoadEntryFlags();

        const QString caption = QStringLiteral("Anno: ") + S(scdClsSes, "sAnnoScol") + QStringLiteral("  ") +
                                QStringLiteral("Sessione: ") + S(scdClsSes, "sSesDesc") + QStringLiteral("  ") +
                                QStringLiteral("Classe: ") + S(scdClsSes, "sClsDesc");
        if (ClsSesMatId != 0) {
            CloseAtEnd closeSubjects(scdClsMat_Sel);
            scdClsMat_Sel->Close();
            Filter(scdClsMat_Sel, QStringLiteral("iClsSesMatId = ") + Num(ClsSesMatId));
            scdClsMat_Sel->Open();
            scdClsMat_Sel->First();
            SubjectCaption = caption + QStringLiteral("  ") + QStringLiteral("Materia: ") +
                             (scdClsMat_Sel->IsEmpty() ? QString() : S(scdClsMat_Sel, "sMatLDesc"));
        } else {
            ClassCaption = caption;
        }
        scdClsMat_Sel->Close();
        scdClsMat_Sel->SetFilter({});
    }

    for (THeaderList* list :
         {&SessionSubjects, &VotSubjects, &TasSubjects, &VotComponents, &TasComponents, &DebtSubjects})
        list->ResetWithPlaceholder();

    // First pass: the subjects and components of the session.
    {
        CloseAtEnd closer(scdClsMat_Car);
        scdClsMat_Car->Close();
        scdClsMat_Car->SetFiltered(true);
        if (docente)
            scdClsMat_Car->SetFilter(QStringLiteral("iClsSesMatId = ") + Num(ClsSesMatId));
        else if (scrutinio)
            scdClsMat_Car->SetFilter(QStringLiteral("iClsId = ") + Num(ClsId) + QStringLiteral(" AND iAnsSesDwgId = ") +
                                     Num(AnsSesDwgId));
        else if (IsSegreteria())
            Database().SelectSessionSubjects(*this, false);
        scdClsMat_Car->Open();
        for (scdClsMat_Car->First(); !scdClsMat_Car->Eof(); scdClsMat_Car->Next()) {
            auto mat = SubjectOf(scdClsMat_Car, I(scdClsMat_Car, "iClsSesMatId"));
            auto cmp = ComponentOf(scdClsMat_Car);
            const bool taxonomy = I(scdClsMat_Car, "iCmpScaTass") != 0;
            THeaderList& subjects = taxonomy ? TasSubjects : VotSubjects;
            THeaderList& components = taxonomy ? TasComponents : VotComponents;
            if (!ListHasPair(subjects, components, cmp->iCmpScaId, mat->iId)) {
                subjects.Add(mat->sMatCodUser, mat);
                components.Add(cmp->sCmpSDesc, cmp);
            }
            if (!ListHasId(SessionSubjects, mat->iId))
                SessionSubjects.Add(mat->sMatCodUser, mat);
        }
        scdClsMat_Car->SetFilter({});
    }

    // Second pass: the subjects a debt can be about.
    {
        CloseAtEnd closer(scdClsMat_Car);
        scdClsMat_Car->Close();
        scdClsMat_Car->SetFilter({});
        scdClsMat_Car->SetFiltered(true);
        if (docente)
            scdClsMat_Car->SetFilter(QStringLiteral("iClsSesMatId = ") + Num(ClsSesMatId));
        else if (IsSegreteria())
            Database().SelectSessionSubjects(*this, true);
        scdClsMat_Car->Open();
        for (scdClsMat_Car->First(); !scdClsMat_Car->Eof(); scdClsMat_Car->Next()) {
            if (I(scdClsMat_Car, "iCmpScaTass") != 0)
                continue;
            auto mat = SubjectOf(scdClsMat_Car, I(scdClsMat_Car, "iMatId"));
            if (!ListHasId(DebtSubjects, mat->iId))
                DebtSubjects.Add(mat->sMatCodUser, mat);
        }
        scdClsMat_Car->SetFilter({});
    }

    // Pupils: an already open pupil data set (a chooser's) is used as it stands.
    const bool wasOpen = scdClsAlu->Active();
    TBookmark position;
    if (wasOpen) {
        position = scdClsAlu->GetBookmark();
    } else {
        scdClsAlu->SetFiltered(true);
        if (IsSegreteria())
            Database().SelectClassPupils(*this);
        else
            scdClsAlu->SetFilter(QStringLiteral("iClsId = ") + Num(ClsId));
        scdClsAlu->Open();
    }
    try {
        Pupils.Clear();
        for (scdClsAlu->First(); !scdClsAlu->Eof(); scdClsAlu->Next()) {
            auto ana = std::make_shared<TRecAna>();
            ana->sPosReg = PosRegText(I(scdClsAlu, "iSitPosReg"));
            ana->sAnaNome = S(scdClsAlu, "sAnaNome");
            ana->sAnaCognome = S(scdClsAlu, "sAnaCognome");
            ana->iAnaId = I(scdClsAlu, "iAnaId");
            ana->iSitId = I(scdClsAlu, "iSitId");
            ana->iPstId = I(scdClsAlu, "iPstId");
            Pupils.Add(ana->sPosReg + QStringLiteral(") ") + ana->sAnaCognome + u' ' + ana->sAnaNome, ana);
        }
    } catch (...) {
        if (!wasOpen)
            scdClsAlu->Close();
        throw;
    }
    if (wasOpen) {
        if (scdClsAlu->BookmarkValid(position))
            scdClsAlu->GotoBookmark(position);
    } else {
        scdClsAlu->Close();
    }
}

void TdmqovDataSets::OpenPupil(int iSitId)
{
    SitId = iSitId;
    PupilTakesKey = 0;
    {
        CloseAtEnd closeSessions(scdClsSes);
        CloseAtEnd closePupils(scdClsAlu);
        scdClsSes->Open();
        scdClsSes->First();
        scdClsSes->Locate(QStringLiteral("iClsSesId"), ClsSesId);
        scdClsAlu->SetFiltered(true);
        if (IsSegreteria())
            Database().SelectClassPupils(*this);
        else
            scdClsAlu->SetFilter(QStringLiteral("iClsId = ") + Num(ClsId));
        scdClsAlu->Open();
        scdClsAlu->First();
        scdClsAlu->Locate(QStringLiteral("iSitId"), iSitId);
        PupilCaption = QStringLiteral("Anno: ") + S(scdClsSes, "sAnnoScol") + QStringLiteral("  ") +
                       QStringLiteral("Sessione: ") + S(scdClsSes, "sSesDesc") + QStringLiteral("  ") +
                       QStringLiteral("Classe: ") + S(scdClsSes, "sClsDesc") + u' ' + QStringLiteral("Alunno: ") +
                       S(scdClsAlu, "sAnaCognome") + u' ' + S(scdClsAlu, "sAnaNome");
        PupilName = S(scdClsAlu, "sAnaCognome") + u' ' + S(scdClsAlu, "sAnaNome");
    }

    for (THeaderList* list : {&PupilVotSubjects, &PupilVotComponents, &PupilTasSubjects, &PupilTasComponents})
        list->ResetWithPlaceholder();
    {
        CloseAtEnd closer(scdAluMat);
        scdAluMat->Close();
        scdAluMat->SetFiltered(true);
        if (IsSegreteria())
            Database().SelectPupilSession(*this);
        else
            scdAluMat->SetFilter(QStringLiteral("iClsSesId = ") + Num(ClsSesId) + kAnd + QStringLiteral("iAnaId = ") +
                                 Num(AnaId) + QStringLiteral(" AND iAnsId = ") + Num(AnsId));
        scdAluMat->Open();
        for (scdAluMat->First(); !scdAluMat->Eof(); scdAluMat->Next()) {
            auto mat = SubjectOf(scdAluMat, I(scdAluMat, "iClsSesMatId"));
            mat->bInMedia = I(scdAluMat, "iMatInMedia") != 0;
            auto cmp = ComponentOf(scdAluMat);
            if (I(scdAluMat, "iCmpScaTass") == 0) {
                if (!ListHasId(PupilVotSubjects, mat->iId))
                    PupilVotSubjects.Add(mat->sMatLDesc, mat);
                if (!ListHasId(PupilVotComponents, cmp->iCmpScaId))
                    PupilVotComponents.Add(cmp->sCmpLDesc, cmp);
            } else {
                if (!ListHasId(PupilTasSubjects, mat->iId))
                    PupilTasSubjects.Add(mat->sMatLDesc, mat);
                if (!ListHasId(PupilTasComponents, cmp->iCmpScaId))
                    PupilTasComponents.Add(cmp->sCmpSDesc, cmp);
            }
        }
    }
    LoadPupilYearSubjects(AnsId);
}

void TdmqovDataSets::LoadPupilYearSubjects(int iAnsId)
{
    CloseAtEnd closer(scdAluMat);
    scdAluMat->Close();
    scdAluMat->SetFiltered(true);
    if (IsSegreteria())
        Database().SelectPupilYear(*this, iAnsId);
    else
        scdAluMat->SetFilter(QStringLiteral("iAnaId = ") + Num(AnaId) + QStringLiteral(" AND iAnsId = ") + Num(iAnsId));
    PupilYearSubjects.ResetWithPlaceholder();
    scdAluMat->Open();
    for (scdAluMat->First(); !scdAluMat->Eof(); scdAluMat->Next()) {
        if (I(scdAluMat, "iCmpScaTass") != 0)
            continue;
        auto mat = std::make_shared<TRecMat>();
        mat->iId = I(scdAluMat, "iMatId");
        mat->sMatSDesc = S(scdAluMat, "sMatSDesc");
        mat->sMatLDesc = S(scdAluMat, "sMatLDesc");
        mat->sMatCodUser = S(scdAluMat, "sMatCodUser");
        if (!ListHasId(PupilYearSubjects, mat->iId))
            PupilYearSubjects.Add(mat->sMatLDesc, mat);
    }
}

TqovSession qovCurrentSession(const TdmqovDataSets& dm)
{
    TqovSession s;
    s.ClsSesId = dm.ClsSesId;
    s.ClsId = dm.ClsId;
    s.AnsSesDwgId = dm.AnsSesDwgId;
    s.AnsId = dm.AnsId;
    s.AcsId = dm.AcsId;
    s.AcsAnnoCorso = dm.AcsAnnoCorso;
    s.ClsSesMatId = dm.ClsSesMatId;
    s.ViewAnsId = dm.ViewAnsId;
    s.SitId = dm.SitId;
    s.AnaId = dm.AnaId;
    s.PstId = dm.PstId;
    s.ExpVot = dm.ExpVot;
    s.ExpVtp = dm.ExpVtp;
    s.ExpTas = dm.ExpTas;
    s.ExpAss = dm.ExpAss;
    s.ExpAiu = dm.ExpAiu;
    s.ExpNot = dm.ExpNot;
    s.ExpDeb = dm.ExpDeb;
    s.ExpEsi = dm.ExpEsi;
    s.ExpCre = dm.ExpCre;
    s.ExpGdz = dm.ExpGdz;
    s.ClassCaption = dm.ClassCaption;
    s.SubjectCaption = dm.SubjectCaption;
    s.PupilCaption = dm.PupilCaption;
    s.PupilName = dm.PupilName;
    return s;
}
