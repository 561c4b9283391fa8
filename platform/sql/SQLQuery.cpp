/*
 * Runs queries and stored procedures through TSQLRun, which executes in its constructor and
 * commits in Finish; if an exception skips Finish, its destructor rolls back a transaction the run
 * began itself. TCustomSQLDataSet runs whatever Statement() returns, with Params() supplying the
 * values by name. TSQLQuery parses its statement when the text is set, while TSQLStoredProc builds
 * its call from the current parameters each time.
 */
#include "platform/sql/SQLQuery.h"

#include "platform/Variant.h"
#include "platform/data/DBError.h"
#include "platform/data/RecordStore.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLRun.h"

namespace {

// Type of a declared procedure parameter, from the database's field type codes.
TFieldType FieldTypeOfDomain(int type, int scale, int subType)
{
    // A negative scale marks an integer type that holds decimals: type 8 with scale -2 becomes
    // ftBCD, with scale 0 ftInteger. Codes without a case, such as the 0 that LoadParams passes
    // for a Null, give ftUnknown.
    switch (type) {
    case 7: return scale < 0 ? ftBCD : ftSmallint;
    case 8: return scale < 0 ? ftBCD : ftInteger;
    case 16: return scale < 0 ? ftBCD : ftLargeint;
    case 10: case 27: return ftFloat;
    case 12: return ftDate;
    case 13: return ftTime;
    case 35: return ftTimeStamp;
    case 14: return ftFixedChar;
    case 37: return ftString;
    case 23: return ftBoolean;
    case 261: return subType == 1 ? ftMemo : ftBlob;
    default: return ftUnknown;
    }
}

bool IsInput(const TParam& p)
{
    return p.ParamType == ptInput || p.ParamType == ptInputOutput || p.ParamType == ptUnknown;
}

// A name as the database keeps it: unquoted names are upper case.
QString CatalogName(const QString& name)
{
    const QString n = name.trimmed();
    // "MyProc" in quotes gives MyProc, while MyProc without them gives MYPROC. The size check
    // keeps a lone quote character from serving as both ends.
    if (n.size() >= 2 && n.startsWith(u'"') && n.endsWith(u'"'))
        return n.mid(1, n.size() - 2);
    return n.toUpper();
}

}  // namespace

// ---- TCustomSQLDataSet -------------------------------------------------------------------------------------------

TCustomSQLDataSet::TCustomSQLDataSet(QObject* owner) : TDataSet(owner) {}

TCustomSQLDataSet::~TCustomSQLDataSet() = default;

TSQLConnection* TCustomSQLDataSet::SQLConnection() const { return m_connection.data(); }

void TCustomSQLDataSet::SetSQLConnection(TSQLConnection* connection)
{
    if (Active())
        Close();
    m_connection = connection;
}

TSQLConnection& TCustomSQLDataSet::CheckConnection() const
{
    // The QPointer turns null when the connection object is destroyed, so this also catches a
    // connection that went away after it was set.
    if (!m_connection)
        throw EDatabaseError(QString::fromLatin1(DBMessages::NoConnection));
    return *m_connection;
}

void TCustomSQLDataSet::InternalOpen()
{
    TSQLConnection& connection = CheckConnection();
    TSQLRun run(connection, Statement(), &Params());
    if (!run.HasRows())
        throw EDatabaseError(QStringLiteral("Cursor not returned from Query"));
    TFieldDefs defs;
    run.Describe(defs);
    TRecordStore rows;
    rows.Reset(defs);
    run.ReadRows(rows);
    run.Finish();
    // The results move in only after Finish has succeeded, so an error while reading or committing
    // leaves the former definitions and rows in place.
    FieldDefs() = std::move(defs);
    MutableStore() = std::move(rows);
}

int TCustomSQLDataSet::ExecSQL()
{
    TSQLConnection& connection = CheckConnection();
    TSQLRun run(connection, Statement(), &Params());
    // Read before Finish, which drops the query; afterwards the count would be 0.
    const int rows = run.RowsAffected();
    run.Finish();
    return rows;
}

// ---- TSQLQuery ---------------------------------------------------------------------------------------------------

TSQLQuery::TSQLQuery(QObject* owner) : TCustomSQLDataSet(owner) {}

void TSQLQuery::SetSQL(const QString& text)
{
    if (Active())
        Close();
    struct Kept {
        QString name;
        TFieldType type;
        TParamType paramType;
        QVariant value;
    };
    // Copies are needed because CreateParamsFromMarkers clears Params. Going from ":A, :B" to ":B,
    // :C" keeps B's type, direction and value, drops A and leaves C untyped and Null.
    std::vector<Kept> kept;
    for (int i = 0; i < Params().Count(); ++i) {
        const TParam& p = Params()[i];
        kept.push_back({p.Name, p.DataType, p.ParamType, p.Value});
    }
    m_sql = text;
    m_statement = ParseParamMarkers(text);
    CreateParamsFromMarkers(text, Params());
    for (const Kept& k : kept) {
        if (TParam* p = Params().FindParam(k.name)) {
            p->DataType = k.type;
            p->ParamType = k.paramType;
            p->Value = k.value;
        }
    }
}

// ---- TSQLStoredProc ----------------------------------------------------------------------------------------------

TSQLStoredProc::TSQLStoredProc(QObject* owner) : TCustomSQLDataSet(owner) {}

void TSQLStoredProc::SetStoredProcName(const QString& name)
{
    if (Active())
        Close();
    m_name = name;
    Params().Clear();
    // Without a connection the parameters stay empty until SetSQLConnection loads them, so name
    // and connection can be set in either order.
    if (SQLConnection() && !m_name.trimmed().isEmpty())
        LoadParams();
}

void TSQLStoredProc::SetSQLConnection(TSQLConnection* connection)
{
    TCustomSQLDataSet::SetSQLConnection(connection);
    Params().Clear();
    if (connection && !m_name.trimmed().isEmpty())
        LoadParams();
}

void TSQLStoredProc::LoadParams()
{
    TParams query;
    query.CreateParam(ftString, QStringLiteral("P")).SetAsString(CatalogName(m_name));
    TSQLRun run(CheckConnection(),
                ParseParamMarkers(QStringLiteral(
                    "SELECT TRIM(P.RDB$PARAMETER_NAME), P.RDB$PARAMETER_TYPE, F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE, "
                    "F.RDB$FIELD_SUB_TYPE FROM RDB$PROCEDURE_PARAMETERS P "
                    "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                    "WHERE P.RDB$PROCEDURE_NAME = :P AND P.RDB$PACKAGE_NAME IS NULL "
                    "ORDER BY P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER")),
                &query);
    std::vector<QVariant> v;
    // A name the catalog does not hold yields no rows, which leaves Params empty without an error.
    while (run.NextValues(v)) {
        const TFieldType type = FieldTypeOfDomain(VarIsNull(v[2]) ? 0 : v[2].toInt(),
                                                  VarIsNull(v[3]) ? 0 : v[3].toInt(),
                                                  VarIsNull(v[4]) ? 0 : v[4].toInt());
        Params().CreateParam(type, v[0].toString(), v[1].toInt() == 0 ? ptInput : ptOutput);
    }
    run.Finish();
}

TSQLParamMarkers TSQLStoredProc::Call(const QString& prefix) const
{
    TSQLParamMarkers call;
    QStringList marks;
    auto& params = const_cast<TSQLStoredProc*>(this)->Params();
    for (int i = 0; i < params.Count(); ++i) {
        if (!IsInput(params[i]))
            continue;
        // Names and marks grow together, so the n-th name supplies the n-th "?". Inputs A and B of
        // a procedure P give "SELECT * FROM P(?, ?)"; without inputs the parentheses are left out.
        call.Names.append(params[i].Name);
        marks.append(QStringLiteral("?"));
    }
    call.BoundText = prefix + m_name.trimmed()
                     + (marks.isEmpty() ? QString() : u'(' + marks.join(QStringLiteral(", ")) + u')');
    return call;
}

const TSQLParamMarkers& TSQLStoredProc::Statement()
{
    // Built anew at each call, since Params may have changed; the member keeps the returned
    // reference valid after the return.
    m_select = Call(QStringLiteral("SELECT * FROM "));
    return m_select;
}

void TSQLStoredProc::ExecProc()
{
    if (m_name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No stored procedure name"));
    TSQLRun run(CheckConnection(), Call(QStringLiteral("EXECUTE PROCEDURE ")), &Params());
    std::vector<QVariant> values;
    if (run.NextValues(values)) {
        // `next` moves on only at parameters that take a result: with A as input, B and C as
        // outputs and the values 5 and 7, B takes 5 and C takes 7. Outputs beyond the last value
        // keep what they held.
        size_t next = 0;
        for (int i = 0; i < Params().Count() && next < values.size(); ++i) {
            TParam& p = Params()[i];
            if (p.ParamType == ptOutput || p.ParamType == ptInputOutput)
                p.Value = values[next++];
        }
    }
    run.Finish();
}
