#pragma once
// The shared data module of the grading modules: the school data sets of the working folder, the open class
// session (ids, captions, enabled kinds of entry) and the header lists from which the entry frames lay out their
// grids. One instance, reached through dmqovDataSets() while it exists; it creates and frees the visual
// parameters (TdmqovParVis).
#include "grading/qovUHeaders.h"
#include "grading/qovUSession.h"

#include "platform/data/SQLClientDataSet.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <vector>

class TdmqovDataSets;
class TdmqovParVis;
class TQzINIFile;
class TQzParInteger;
class TSQLConnection;

// A data set of the working folder: its file is found without regard to letter case when it is opened, and
// written back under the name it has on disk.
class TqovSQLClientDataSet : public TSQLClientDataSet {
    Q_OBJECT
public:
    using TSQLClientDataSet::TSQLClientDataSet;

protected:
    void InternalOpen() override;
};

class TdmqovDataSets : public QObject {
    Q_OBJECT
public:
    explicit TdmqovDataSets(QObject* owner = nullptr);
    ~TdmqovDataSets() override;

    // ---- data sets (files of the working folder in the file modes)
    TSQLClientDataSet* scdClsSes;      // ClsSes.xml
    TSQLClientDataSet* scdClsMat_Car;  // ClsMat.xml
    TSQLClientDataSet* scdClsAlu;      // ClsAlu.xml
    TSQLClientDataSet* scdAluMat;      // AluMat.xml
    TSQLClientDataSet* scdAns;         // Ans.xml, loaded on demand
    TSQLClientDataSet* scdClsMat_Sel;  // MatCls.xml
    TSQLClientDataSet* scdAluMatDeb;   // database mode only (debts)
    TSQLClientDataSet* scdMatRmaPst;   // MatRmaPst.xml
    TQzINIFile* xIniFilePar;           // Info.ini of the working folder
    TQzParInteger* xpiVot;
    TQzParInteger* xpiVtp;
    TQzParInteger* xpiTas;
    TQzParInteger* xpiAss;
    TQzParInteger* xpiAiu;
    TQzParInteger* xpiNot;
    TQzParInteger* xpiDeb;

    TdmqovParVis* ParVis() const { return m_parVis; }

    // ---- the open class session
    int ClsSesId = 0;
    int ClsId = 0;
    int AnsSesDwgId = 0;
    int AnsId = 0;
    int AcsId = 0;
    int AcsAnnoCorso = 0;
    int SfiId = 0;
    int ClsSesMatId = 0;  // chosen subject; 0 the whole class
    int SitId = 0;        // chosen pupil
    int AnaId = 0;
    int PstId = 0;
    int ViewAnsId = 0;    // school year the debts frames show
    // Enabled kinds of entry (not 0 = enabled).
    int ExpVot = 0, ExpVtp = 0, ExpTas = 0, ExpAss = 0, ExpAiu = 0, ExpNot = 0, ExpDeb = 0;
    int ExpEsi = 0, ExpCre = 0, ExpGdz = 0;
    QString ClassCaption;
    QString SubjectCaption;
    QString PupilCaption;
    QString PupilName;
    // Key of the pupil takes last read; 0 makes the next LoadPupilTakes read again.
    int PupilTakesKey = 0;

    // ---- header lists (all but Pupils start with a placeholder)
    THeaderList SessionSubjects;
    THeaderList VotSubjects, VotComponents;
    THeaderList TasSubjects, TasComponents;
    THeaderList DebtSubjects;
    THeaderList Pupils;
    THeaderList PupilVotSubjects, PupilVotComponents;
    THeaderList PupilTasSubjects, PupilTasComponents;
    THeaderList PupilYearSubjects;

    // ---- operations
    // Points the data sets at the working folder's files (file modes) or the database statements.
    void SetFileNames();
    // Enabled kinds: from Info.ini in "Docente", from the current class-session row in the other modes.
    void LoadEntryFlags();
    // The column of a school year's row; Null when the year is not there.
    QVariant GetYearValue(int yearId, const QString& column);
    bool IsSubjectInAverage(int iMatRmaId, int iPstId);
    // Fills `list` with what the pupil takes: by subject the iMatId texts, else one entry per subject component
    // (text iClsSesMatId, object iCmpScaId). Reads again unless every argument equals the last read's, the key
    // is not 0 and the list still holds what was read.
    // The session is the window's own copy: another command's chooser may have moved the module's since.
    void LoadPupilTakes(const TqovSession& session, int iAnaId, int iAnsId, bool bySubject, THeaderList& list,
                        int key);
    // File modes: every pupil's takes in the session (by subject: the iMatId texts of the class's year; else the
    // iClsSesMatId texts of the class session), by iAnaId, as LoadPupilTakes would list them pupil by pupil.
    QHash<qint32, QSet<QString>> ClassTakes(const TqovSession& session, int iAnsId, bool bySubject);
    static bool ListHasId(const THeaderList& list, qint32 id);
    static bool ListHasPair(const THeaderList& subjects, const THeaderList& components, qint32 componentId,
                            qint32 subjectId);
    // Proposed grades become grades. Scope: 0 the class session, 1 the chosen pupil, 2 the chosen subject.
    void PassProposedToGrades(const TqovSession& session, int scope);
    void PassProposedToGradesFile(const TqovSession& session, int scope);
    // The database mode's transfer: the deletion and every insertion in one transaction; any failure rolls all
    // back and raises.
    void PassProposedToGradesSql(const TqovSession& session, int scope);

    // "Segreteria": the framework's global connection, bound to the data sets; without a connected one the
    // error that the mode is not available.
    TSQLConnection* SchoolConnection();

    // Opens a class session (by id; none or one not found: the first of the file) with its subject lists and pupils.
    void OpenClassSession(std::optional<int> classSessionId = std::nullopt);
    void OpenPupil(int iSitId);
    void LoadPupilYearSubjects(int iAnsId);

private:
    void DataModuleCreate();
    QString Mode() const;
    bool IsFileMode() const;
    bool IsSegreteria() const;
    // The statement with its integer parameters, in their order; no file, no filter.
    static void SetStatement(TSQLClientDataSet* ds, const QString& text, std::initializer_list<const char*> params);
    static void SetParam(TSQLClientDataSet* ds, const char* name, int value);
    // scdClsMat_Car for the first (the session's lists) or second (every session of the class) pass.
    void SelectSessionSubjects(bool secondPass);
    void SelectClassSessions();
    void SelectClassPupils();

    // A row of AluMat.xml as the takes are asked of it.
    struct TakeRow {
        qint32 anaId = 0, ansId = 0, clsId = 0, clsSesId = 0, cmpScaId = 0;
        QString clsSesMat, mat;
    };
    // File modes: AluMat.xml, read at the first question after a class session or pupil was opened (or the files
    // bound) and kept for the window that asks: a school's file has thousands of rows.
    const std::vector<TakeRow>& TakeRows();
    std::optional<std::vector<TakeRow>> m_takeRows;

    TdmqovParVis* m_parVis = nullptr;
    struct TakesKey {
        int anaId = 0;
        int ansId = 0;
        bool bySubject = false;
        const THeaderList* list = nullptr;
        int clsSesId = 0;
        int clsId = 0;
    } m_takes;
};

// The data module's session as it stands now (what a window copies when it opens).
TqovSession qovCurrentSession(const TdmqovDataSets& dm);

TdmqovDataSets* dmqovDataSets();

// The data module's SchoolConnection; without a data module, the same error.
TSQLConnection* qovSchoolConnection();

// "Segreteria": a teacher's name as the lists show it (surname, blank, name), from the personal record joined as
// `alias`.
QString qovTeacherNameSql(const QString& alias);
