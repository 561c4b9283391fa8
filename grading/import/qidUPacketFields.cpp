#include "grading/import/qidUPacketFields.h"

#include <QHash>

namespace qidImport {

namespace {

// One reading of a packet by the teacher's program: the fields it needs. A field that only the office's database
// statements, the sibling programs' windows or the office's own templates read is not here: a package that lacks
// it works all the same.
struct PacketReading {
    const char* file;
    const char* fields;  // separated by spaces
};

constexpr PacketReading kReadings[] = {
    // The class chooser's grid and its OK, the session it opens and the window captions.
    {"ClsSes.xml", "iClsSesId iClsId sClsDesc iAnsId iAnsSesDwgId iAcsId iAcsAnnoCorso iSfiId sAnnoScol sSesDesc"},
    // The subject chooser's grid, its filter by class and the subject window's caption.
    {"MatCls.xml", "iClsSesMatId iClsId sMatLDesc sMatSDesc sMatCodUser"},
    // The subject's columns when a session opens: subject and component headers, grades or taxonomies, the debt
    // subjects.
    {"ClsMat.xml", "iClsSesMatId iMatId iMatRmaId sMatSDesc sMatLDesc sMatCodUser iCmpScaId iScaId iCmpScaTass "
                   "iCmpScaInMedia sCmpSDesc sCmpLDesc sScaDesc"},
    // The print: its subject list and the components of the sheet, filtered by class.
    {"ClsMat.xml", "iClsId"},
    // The pupil rows of a session, of the debts window and of the sheets.
    {"ClsAlu.xml", "iClsId iSitPosReg sAnaCognome sAnaNome iAnaId iSitId iPstId"},
    // What each pupil takes (the locked cells), read whole for the session.
    {"AluMat.xml", "iAnaId iAnsId iClsId iClsSesId iClsSesMatId iMatId iCmpScaId"},
    // The school year's first and last day that every saved row carries.
    {"Ans.xml", "iAnsId dAnsNorvaInizio dAnsNorvaFine"},
    // The print binds the class's rows with a filter on the class.
    {"ClsDwg.xml", "iClsId"},
    // The levels of grades and taxonomies: the cell check and the item picker.
    {"LivVot_Tas.xml", "iCmpScaId iCmpScaTass iValId sValSDesc sValLDesc iValDato bValSuff bValInMed"},
    // The levels of proposed grades: the cell check and the item picker.
    {"LivVtp.xml", "iCmpScaId iValId sValSDesc sValLDesc iValDato bValSuff bValInMed"},
    // The proposed grades passed to grades: each proposal's grade level and its descriptions.
    {"LivVtp.xml", "iScaLivId sLivSDesc sLivLDesc"},
    // Grades, proposed grades, taxonomies: read and written back by their frames, printed on the grades sheet,
    // the proposals passed to grades.
    {"ClsVot.xml", "iPkId iSitId iValId iClsId sValSDesc sValLDesc bValSuff iValDato bValInMed iClsSesMatId "
                   "iCmpScaId iClsSesId dInsert dStart dEnd"},
    {"ClsVtp.xml", "iPkId iSitId iValId iClsId sValSDesc sValLDesc bValSuff iValDato bValInMed iClsSesMatId "
                   "iCmpScaId iClsSesId dInsert dStart dEnd"},
    {"ClsTas.xml", "iPkId iSitId iValId iClsId sValSDesc sValLDesc bValSuff iValDato bValInMed iClsSesMatId "
                   "iCmpScaId iClsSesId dInsert dStart dEnd"},
    // Absences and helps: one value per subject, read and written back; the absences printed.
    {"ClsAss.xml", "iPkId iSitId iValId iClsId sValSDesc sValLDesc iClsSesMatId iClsSesId dInsert dStart dEnd"},
    {"ClsAiu.xml", "iPkId iSitId iValId iClsId sValSDesc sValLDesc iClsSesMatId iClsSesId dInsert dStart dEnd"},
    // Notes: read and written back by the notes frame, printed on the notes sheet.
    {"ClsNot.xml", "iNotId iSitId iClsSesMatId iClsId bNotNota dNotData iAnaId sDocNome iClsSesId dInsert dStart "
                   "dEnd"},
    // Debts: the debts window reads every debt of the class and writes each back; the debts sheet filters them
    // by pupil.
    {"ClsDeb.xml", "iDebId iMatId sMatSDesc sMatLDesc sMatCodUser iDesSufficiente dDebAttr dDebVer iDesDedId "
                   "sDedLDesc iDtpDtdId sDtdLDesc iAnaId_Attr sDocAttr iAnaId_Ver sDocVer bDebNota dInsert dStart "
                   "dEnd iClsId iAnaId iAnsId iSitId"},
    // The item picker's debt outcomes.
    {"DebEsi.xml", "iDesDedId sDedLDesc sDesLDescNorva"},
    // The item picker's teachers of the class and of the school, for notes.
    {"DocCls.xml", "iAnaId sDocNome iClsId"},
    {"DocIst.xml", "iAnaId sDocNome"},
};

}  // namespace

QStringList RequiredPacketFields(const QString& fileName)
{
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> t;
        for (const PacketReading& r : kReadings) {
            QStringList& fields = t[QString::fromLatin1(r.file).toCaseFolded()];
            for (const QString& field : QString::fromLatin1(r.fields).split(u' '))
                if (!fields.contains(field))
                    fields.append(field);
        }
        return t;
    }();
    return table.value(fileName.toCaseFolded());
}

}  // namespace qidImport
