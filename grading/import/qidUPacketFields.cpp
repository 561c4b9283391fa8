#include "grading/import/qidUPacketFields.h"

#include <QHash>

namespace qidImport {

namespace {

struct PacketFields {
    const char* file;
    const char* fields;  // separated by spaces
};

constexpr PacketFields kPackets[] = {
    {"AluMat.xml",
     "iClsSesMatId iMatId sMatLDesc sMatSDesc sMatCodUser sMatCodMin iCmpScaId iScaId iCmpScaTass "
     "iCmpScaInMedia sCmpLDesc sCmpSDesc sScaDesc iSitId iClsSesId iAnaId iAnsId iClsId iMatRmaId "
     "iMatInMedia"},
    {"Ans.xml",
     "iAnsId sAnnoScol dAnsNorvaInizio dAnsNorvaFine"},
    {"ClsAiu.xml",
     "iPKId iSitId iValId iClsId sValSDesc sValLDesc iClsSesMatId iClsSesId dInsert dStart dEnd"},
    {"ClsAlu.xml",
     "iSitPosReg sAnaCognome sAnaNome iAnaId iSitId iPstId iClsId"},
    {"ClsAss.xml",
     "iPKId iSitId iValId iClsId sValSDesc sValLDesc iClsSesMatId iClsSesId dInsert dStart dEnd"},
    {"ClsDeb.xml",
     "iDebId iMatId sMatSDesc sMatLDesc sMatCodUser iDesSufficiente dDebAttr dDebVer iDesDedId "
     "sDedLDesc sDedSDesc iDtpDtdId sDtdLDesc sDtdSDesc iAnaId_Attr sDocAttr sDocVer iAnaId_Ver "
     "bDebNota dInsert dStart dEnd iClsId iAnaId iAnsId iSitId"},
    {"ClsDwg.xml",
     "iDwgId iClsId sClsDesc iAnsSesDwgId sAnnoScol sSesDesc"},
    {"ClsMat.xml",
     "iClsSesMatId iMatRmaPstOrdine iMatId sMatLDesc sMatSDesc sMatCodUser sMatCodMin iCmpScaId "
     "iScaId iCmpScaTass iCmpScaInMedia sCmpLDesc sCmpSDesc sScaDesc iAnsSesDwgId iClsId iClsSesId "
     "iMatRmaId iMatInMedia"},
    {"ClsNot.xml",
     "iNotId iSitId iClsSesMatId iClsId bNotNota dNotData iAnaId sDocNome iClsSesId dInsert dStart "
     "dEnd"},
    {"ClsSes.xml",
     "iClsSesId iAnsSesDwgId iClsId sClsDesc iSesId sSesDesc sSesNote iSfiId sSfiLDesc sSfiSDesc "
     "iAnsId sAnnoScol iAcsId iAcsAnnoCorso iClsSesVot iClsSesVtp iClsSesTas iClsSesAss iClsSesAiu "
     "iClsSesNot iClsSesDeb iClsSesEsi iClsSesCre iClsSesGdz"},
    {"ClsTas.xml",
     "iPKId iSitId iValId iClsId sValSDesc sValLDesc bValSuff iValDato bValInMed iClsSesMatId "
     "iCmpScaId iClsSesId dInsert dStart dEnd"},
    {"ClsVot.xml",
     "iPKId iSitId iValId iClsId sValSDesc sValLDesc bValSuff iValDato bValInMed iClsSesMatId "
     "iCmpScaId iClsSesId dInsert dStart dEnd"},
    {"ClsVtp.xml",
     "iPKId iSitId iValId iClsId sValSDesc sValLDesc bValSuff iValDato bValInMed iClsSesMatId "
     "iCmpScaId iClsSesId dInsert dStart dEnd"},
    {"DebEsi.xml",
     "iDesDedId sDedLDesc sDedSDesc sDesLDescNorva sDesSDescNorva"},
    {"DebTip.xml",
     "iDtpDtdId sDtdLDesc sDtdSDesc sDtpLDescNorva sDtpSDescNorva"},
    {"DocCls.xml",
     "iAnaId sDocNome iClsId iMatId"},
    {"DocIst.xml",
     "iAnaId sDocNome"},
    {"LivVot_Tas.xml",
     "iCmpScaId iCmpScaTass iValId sValSDesc sValLDesc iValDato bValSuff bValInMed"},
    {"LivVtp.xml",
     "iCmpScaId iValId iScaLivId sValSDesc sValLDesc sLivSDesc sLivLDesc bValSuff iValDato bValInMed"},
    {"MVotDeb.xml",
     "iAnaId iAnsId iMatId iScaLivValore"},
    {"MVtpDeb.xml",
     "iAnaId iAnsId iMatId fPrpScaLivValore"},
    {"MatCls.xml",
     "iClsSesMatId sMatLDesc sMatSDesc sMatCodUser sMatCodMin iClsId"},
    {"MatRmaPst.xml",
     "iMatRmaPstInMedia iMatRmaId iPstId"},
};

}  // namespace

QStringList RequiredPacketFields(const QString& fileName)
{
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> t;
        for (const PacketFields& p : kPackets)
            t.insert(QString::fromLatin1(p.file).toCaseFolded(), QString::fromLatin1(p.fields).split(u' '));
        return t;
    }();
    return table.value(fileName.toCaseFolded());
}

}  // namespace qidImport
