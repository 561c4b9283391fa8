/*
 * Supplies the texts, work files and statements that make the shared credit item list the
 * school-credit one; the behaviour stays in the base class.
 */
#include "grading/qovRCreSco.h"

namespace {

// Values go to the struct's members by position. The false leaves iClsId unwritten in appended
// file rows, so SaveToFile does not look that column up.
const TqovCreItemsKind kCreScoKind{
    "Crediti scolastici",
    "clbCreSco",
    "Sco",
    "iScoId",
    "sScoLDesc",
    "Sco_Scol.xml",
    "iCreScoId",
    "ClsCreSco.xml",
    false,
    "SELECT iScoId, sScoLDesc, sScoSDesc, iScoPeso, iLocked FROM TSco_Scolastici ORDER BY iScoId",
    "SELECT CS.iCreScoId, CS.iCreId, CS.iScoId, CS.dInsert, CS.dStart, CS.dEnd FROM TCreSco CS INNER JOIN "
    "TCre_Crediti Cre ON (Cre.iCreId = CS.iCreId) INNER JOIN TSit_Situazioni Sit ON (Sit.iSitId = Cre.iSitId) "
    "WHERE CS.iCreId = :iCreId AND CS.iScoId = :iScoId",
    "INSERT INTO TCRESCO (iCreScoId, iCreId, iScoId, dInsert, dStart, dEnd) VALUES ((SELECT L_iCntId FROM "
    "PYSetGetId('TCRESCO', 0)), :iCreId, :iScoId, :dInsert, :dStart, :dEnd)",
    "DELETE FROM TCRESCO WHERE iCreId=:iCreId AND iScoId=:iScoId",
};

}  // namespace

// clbCreSco points to the list the base constructor has just created.
TfrqovCreSco::TfrqovCreSco(QWidget* parent) : TfrqovCreItems(kCreScoKind, parent), clbCreSco(CheckList)
{
    setObjectName(QStringLiteral("frCreSco"));
}
