#pragma once
// The cell records of the entry grids: grades and similar kinds, notes, debts, credits, final outcomes and
// judgements. The frames create them, initialise them here and hand them to the grid's cells, which share them.
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>


// A grade-like cell: grade, proposed grade, taxonomy (a level of the column's scale), absences or helps.
struct TRecVot {
    qint32 iPkId = 0;     // key of the stored row; 0 = not stored yet
    qint32 iValId = 0;    // level id; the hours for absences; 0 for helps
    QString sValSDesc;    // shown in the cell (at most 100 characters)
    QString sValLDesc;    // shown in the help line (at most 250 characters)
    double iValDato = 0;  // the level's value (averages, comparisons)
    bool bValSuff = true; // the level counts as sufficient
    bool Locked = false;  // the pupil does not take this subject or component
    bool bValInMed = false;
};

// A pupil's note in a subject.
struct TRecNot {
    qint32 iNotId = 0;
    double dNotData = 0;  // day count; 0 = none
    qint32 iAnaId = 0;    // the teacher; 0 = none
    QString sDocNome;
    QString bNotNota;
    bool Locked = false;
};

// A pupil's debt in a subject.
struct TRecDeb {
    qint32 iDebId = 0;
    qint32 iMatId = 0;
    QString sMedVtp;       // average of the proposed grades; empty = none
    QString sMedVot;       // average of the grades; empty = none
    double dDebAttr = 0;   // date the debt was assigned
    double dDebVer = 0;    // date of the check
    qint32 iDtpDtdId = 0;  // debt type
    QString sDtdLDesc;
    qint32 iDesDedId = 0;  // outcome
    QString sDedLDesc;
    qint32 iAnaId_Attr = 0;
    QString sDocAttr;
    qint32 iAnaId_Ver = 0;
    QString sDocVer;
    bool iDesSufficiente = true;
    QStringList bDebNota;
    bool Locked = false;
};

// A pupil's credits of one course year.
struct TRecCre {
    qint32 iCreId = 0;
    qint32 iSitId = 0;
    qint32 iAnsId = 0;
    QString sAnnoScol;
    QString sClsSDesc;
    qint32 iAcsId = 0;
    qint32 iBndId = 0;
    QString sBndDesc;
    QString sBndCre;
    QString sBndMed;
    double fCreMediaVoti = 0;
    qint32 iCrePerMedia = 0;
    qint32 iCreOutBanda = 0;
    qint32 iCreFrmSco = 0;
    qint32 iCreSosp = 0;
    qint32 iCreRecup = 0;
    qint32 iCreCredito = 0;
    qint32 iEncId = 0;
    QString sEncSDesc;
    QStringList bCreNota;
    qint32 DebtsState = 0;  // 0 no debts, 1 one not remedied, 2 all remedied
};

// A pupil's final outcome.
struct TRecFin {
    qint32 iPosFinId = 0;
    QString sStaFinDettSDesc;
};

// A pupil's judgement.
struct TRecGdz {
    qint32 iSitId = 0;
    qint32 iGdzId = 0;
    QStringList bGdzGiudizio;
};

void InitRecVot(TRecVot& rec, bool locked);
void InitRecNot(TRecNot& rec, bool locked);
void InitRecDeb(TRecDeb& rec, bool locked);
void InitRecCre(TRecCre& rec);
void InitRecGdz(TRecGdz& rec);

// Rounds to 2 decimals with halves going to the even hundredth, as the entry windows show averages.
double RoundTo2(double value);
// The number in the general format: at most 15 significant digits, no trailing zeros, the user's decimal
// separator; integers in plain decimal.
QString FormatGeneral(double value);
// Both: an average as the entry windows write it ("6,5", "7,33", "8").
QString FormatRounded2(double value);

// A component of a data module: made with the module as its owner and given the name it is found by.
template <class T>
T* qovNamedComponent(QObject* owner, const char* name)
{
    auto* component = new T(owner);
    component->setObjectName(QString::fromLatin1(name));
    return component;
}

// Why a command that needs the working folder refuses while none is set.
const QString& qovNoWorkingFolderText();
// Tells the user that a file of the working folder is missing, as every window that reads one does.
void qovShowMissingFile(const QString& fileName);

