/*
 * Runs one parameterised SELECT on the framework's connection and returns its first column as an
 * integer. The inner query finds the parent owner of the given group, the outer one the row with
 * that parent and a null iDowid; both accept only rows whose three end dates are null.
 */
#include "framework/QzURptQueryText.h"

#include "framework/QzUConfig.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLQuery.h"

int GetMainDataOwnerGroup(int groupId)
{
    TSQLQuery q;
    q.SetSQLConnection(QzSQLConnection());
    q.SetSQL(QStringLiteral(
        "SELECT VDow1.iDwgId FROM  VDow_DataOwner VDow1 WHERE (VDow1.iDowId_p =       (SELECT vDow2.iDowId_p FROM "
        "vDow_DataOwner vDow2         WHERE (vDow2.iDwgId = :iDwgId)           AND (vDow2.dEnd_Dwg IS NULL)      "
        "     AND (vDow2.dEnd_Dow IS NULL)           AND (vDow2.dEnd_OtgDwg IS NULL)       ))   AND (vDow1.iDowid "
        "IS NULL)   AND (vDow1.dEnd_Dwg IS NULL)   AND (vDow1.dEnd_Dow IS NULL)   AND (vDow1.dEnd_OtgDwg IS NULL)"));
    q.Params().ParamByName(QStringLiteral("iDwgId")).SetAsInteger(groupId);
    q.Open();
    return VarAsInteger(q.Field(0)->AsVariant());
}
