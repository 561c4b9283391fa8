/*
 * Supplies the texts, work files and statements that make the shared credit item list the
 * formative one; loading, checking and saving stay in the base class.
 */
#include "grading/qovRCreFrm.h"

namespace {

// Values go to the struct's members by position, so their order matters. The true makes SaveToFile
// fill iClsId in rows it appends; the insert statement has no such column.
const TqovCreItemsKind kCreFrmKind{
    "Crediti formativi",
    "clbCreFrm",
    "Frm",
    "iFrmId",
    "sFrmLDesc",
    "Frm_Form.xml",
    "iCreFrmId",
    "ClsCreFrm.xml",
    true,
    "SELECT iFrmId, sFrmLDesc, sFrmSDesc, iFrmPeso FROM TFrm_Formativi ORDER BY iFrmId",
    "SELECT CF.iCreFrmId, CF.iCreId, CF.iFrmId, CF.dInsert, CF.dStart, CF.dEnd, Pst.iClsId FROM TCreFrm CF INNER "
    "JOIN TCre_Crediti Cre ON (Cre.iCreId = CF.iCreId) INNER JOIN TSit_Situazioni Sit ON (Sit.iSitId = Cre.iSitId) "
    "INNER JOIN TClsPst Pst ON (Pst.iClsPstId = Sit.iClsPstId) WHERE CF.iCreId = :iCreId AND CF.iFrmId = :iFrmId",
    "INSERT INTO TCREFRM (iCreFrmId, iCreId, iFrmId, dInsert, dStart, dEnd) VALUES ((SELECT L_iCntId FROM "
    "PYSetGetId('TCREFRM', 0)), :iCreId, :iFrmId, :dInsert, :dStart, :dEnd)",
    "DELETE FROM TCREFRM WHERE iCreId=:iCreId AND iFrmId=:iFrmId",
};

}  // namespace

// The base constructor has already created CheckList, so clbCreFrm is a second pointer to the same
// list.
TfrqovCreFrm::TfrqovCreFrm(QWidget* parent) : TfrqovCreItems(kCreFrmKind, parent), clbCreFrm(CheckList)
{
    setObjectName(QStringLiteral("frCreFrm"));
}
