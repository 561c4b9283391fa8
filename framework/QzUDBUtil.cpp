/*
 * Edits the clauses of an SQL text, supplies statement fragments per database kind, runs
 * transactions with retries, and reads key columns, lists and archived XML through queries. Clause
 * work rests on 1-based keyword positions in Text: ClauseEnd finds where a clause stops, and both
 * GetClause and SetClause build on it. Key lookups share one query and one stored procedure, made
 * on first use, pointed at the caller's connection and kept until Finalize; the list and archive
 * readers make a query per call instead. A transaction still open when its TQzTransaction is
 * destroyed is rolled back, so work must be committed before that.
 */
#include "framework/QzUDBUtil.h"

#include "framework/QzUConfig.h"
#include "framework/QzUFieldValue.h"
#include "framework/QzUUtil.h"
#include "platform/StringList.h"
#include "platform/Variant.h"
#include "platform/data/DBError.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLParamMarkers.h"
#include "platform/sql/SQLQuery.h"

#include <memory>

namespace {

// Trims what the class library's Trim functions trim: every character up to the blank.
QString TrimLeftControls(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() <= u' ')
        ++i;
    return text.mid(i);
}

QString TrimRightControls(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].unicode() <= u' ')
        --n;
    return text.left(n);
}

// Turns a null connection into an EDatabaseError before a statement is touched, so callers can go
// on with a reference.
TSQLConnection& CheckConnection(TSQLConnection* connection)
{
    if (!connection)
        throw EDatabaseError(QString::fromLatin1(DBMessages::NoConnection));
    return *connection;
}

const QString kKeyColumnsSQL = QStringLiteral(
    "select iycolid, sycolnome   from VYTABPK   where sytabnome = :TABNAME   order by sytabnome");

// Takes only documents that belong to no list (IYXLSID is null). The descending version order
// matters: ReadArchivedXML takes the first row as the newest.
const QString kArchiveSQL = QStringLiteral(
    "SELECT Arc.BYXARXMLFILE, Arc.SYXARCODICE, Arc.IYXARMAJOR, Arc.IYXARMINOR,        Arc.IYXARRELEASE, "
    "Arc.IYXARID   FROM TYXAR_XMLARCHIVIO Arc   WHERE (Arc.IYXLSID IS NULL) AND (Arc.SYXARCODICE = :ArcCode)   "
    "ORDER BY Arc.SYXARCODICE, Arc.IYXARMAJOR DESC, Arc.IYXARMINOR DESC, Arc.IYXARRELEASE DESC");

// Has the same document and version column names as kArchiveSQL, because ReadArchivedXML looks the
// fields up by name whichever statement ran.
const QString kArchiveInListSQL = QStringLiteral(
    "SELECT Arc.BYXARXMLFILE, Arc.SYXARCODICE, Arc.IYXARMAJOR, Arc.IYXARMINOR,        Arc.IYXARRELEASE, "
    "Arc.IYXLSID, Arc.IYXARID   FROM TYXAR_XMLARCHIVIO Arc     INNER JOIN TYXLS_XMLLISTA Lista ON (Arc.IYXLSID = "
    "Lista.IYXLSID)   WHERE (Lista.SYXLSCODICE = :Codice)         AND (Arc.SYXARCODICE = :ArcCode)   ORDER BY "
    "Arc.SYXARCODICE, Arc.IYXARMAJOR DESC, Arc.IYXARMINOR DESC, Arc.IYXARRELEASE DESC");

// The key query and the id procedure, made once and switched to the connection each call gives.
struct KeyStatements {
    std::unique_ptr<TSQLQuery> query;
    std::unique_ptr<TSQLStoredProc> proc;
};

// A function-local static: the pair is made at the first call and shared by later ones, so a user
// must be done with a statement before the next one takes it.
KeyStatements& Statements()
{
    static KeyStatements statements;
    return statements;
}

TSQLQuery& KeyQuery(TSQLConnection* connection)
{
    KeyStatements& s = Statements();
    if (!s.query) {
        s.query = std::make_unique<TSQLQuery>();
        s.query->SetSQL(kKeyColumnsSQL);
    }
    // The connection is set only when it differs, so repeated calls on one connection reuse the
    // query as it stands.
    if (s.query->SQLConnection() != connection)
        s.query->SetSQLConnection(connection);
    return *s.query;
}

TSQLStoredProc& IdProc(TSQLConnection* connection)
{
    KeyStatements& s = Statements();
    if (!s.proc) {
        s.proc = std::make_unique<TSQLStoredProc>();
        s.proc->SetStoredProcName(QStringLiteral("PYSETGETID"));
    }
    // A procedure with no parameters gets its connection set again even when it is the same one,
    // since GenerateKeyIds needs the parameters to be there by name.
    if (s.proc->SQLConnection() != connection || s.proc->Params().Count() == 0)
        s.proc->SetSQLConnection(connection);
    return *s.proc;
}

QString FieldText(const TField* field)
{
    // Byte storage is decoded as UTF-8 here instead of going through AsString. The cast relies on
    // fields with Bytes storage being TBlobField objects.
    if (field->Storage() == TStorageKind::Bytes)
        return QString::fromUtf8(static_cast<const TBlobField*>(field)->AsBytes());
    return field->AsString();
}

}  // namespace

// ---- TQzSQLParser ----------------------------------------------------------------------------------------------

QString TQzSQLParser::ClauseKeyword(int index, const QString& keyword)
{
    // The numbers follow the order of the clauses in a SELECT, which lets ClauseEnd and SetClause
    // search "the clauses after this one" by counting up. Index 7 is the caller's own keyword; an
    // index outside 0 to 7 gives an empty text, which callers treat as no clause.
    switch (index) {
    case 0: return QStringLiteral("SELECT");
    case 1: return QStringLiteral("FROM");
    case 2: return QStringLiteral("WHERE");
    case 3: return QStringLiteral("GROUP BY");
    case 4: return QStringLiteral("HAVING");
    case 5: return QStringLiteral("UNION");
    case 6: return QStringLiteral("ORDER BY");
    case 7: return keyword.toUpper();
    default: return {};
    }
}

bool TQzSQLParser::HasKeyword(const char* keyword) const
{
    return PosSQLKeyword(QString::fromLatin1(keyword), Text) > 0;
}

// Gives the 1-based position of the clause's last character, or 0 when the clause is absent or the
// text is no SELECT, UPDATE or DELETE. In "SELECT A FROM T", index 0 starts searching at 8, finds
// FROM at 10 and returns 9.
int TQzSQLParser::ClauseEnd(int index, const QString& keyword) const
{
    QString own;
    int last = 0;
    if (HasKeyword("SELECT")) {
        own = ClauseKeyword(index, keyword);
        last = 6;
    } else if (HasKeyword("UPDATE") || HasKeyword("DELETE")) {
        // In an UPDATE or DELETE the WHERE clause is the one measured, whatever the index.
        own = QStringLiteral("WHERE");
        last = 2;
    } else {
        return 0;
    }
    if (own.isEmpty())
        return 0;
    const int pos = PosSQLKeyword(own, Text);
    if (pos == 0)
        return 0;
    const int from = pos + static_cast<int>(own.size()) + 1;
    // The first later keyword present, in clause order, ends the clause; without one it runs to
    // the end of the text. For index 7 the loop does not run at all.
    for (int next = index + 1; next <= last; ++next) {
        const QString kw = ClauseKeyword(next, keyword);
        if (kw.isEmpty())
            continue;
        const int found = PosSQLKeyword(kw, Text, from);
        if (found > 0)
            return found - 1;
    }
    return static_cast<int>(Text.size());
}

QString TQzSQLParser::GetClause(int index, const QString& keyword) const
{
    const QString own = ClauseKeyword(index, keyword);
    if (Text.isEmpty() || own.isEmpty())
        return {};
    const int pos = PosSQLKeyword(own, Text);
    if (pos == 0)
        return {};
    const int start = pos + static_cast<int>(own.size()) + 1;  // 1-based, past the keyword and one character
    const int end = ClauseEnd(index, keyword);
    // Covers an empty clause as well as a ClauseEnd of 0: in "SELECT FROM T" the start is 8 and
    // the end 7.
    if (end < start)
        return {};
    QString clause = Text.mid(start - 1, end - start + 1);
    clause.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return clause.trimmed();
}

// Replaces, inserts or removes one clause in Text. Setting index 2 to "X=2" in "SELECT A FROM T
// WHERE X=1 ORDER BY A" cuts out positions 17 to 26 and gives "SELECT A FROM T WHERE X=2 ORDER BY
// A". The clause is passed without its keyword, which is added here.
void TQzSQLParser::SetClause(int index, const QString& clause, const QString& keyword)
{
    QString own;
    if (HasKeyword("UPDATE") || HasKeyword("DELETE"))
        own = QStringLiteral("WHERE");
    else if (HasKeyword("SELECT"))
        own = ClauseKeyword(index, keyword);
    else
        own = keyword.toUpper();
    if (own.isEmpty())
        return;
    // A blank clause leaves just one blank, which removes the old keyword and text while keeping
    // the neighbouring parts separated.
    const QString region = clause.trimmed().isEmpty() ? QStringLiteral(" ")
                                                      : u' ' + own + u' ' + clause + u' ';
    QString before, after;
    const int pos = PosSQLKeyword(own, Text);
    if (pos > 0) {
        int end = ClauseEnd(index, keyword);
        // Even an empty clause at the end of the text reaches its keyword's last character, so a
        // smaller value can only be the 0 of ClauseEnd.
        if (end < pos + static_cast<int>(own.size()) - 1)
            end = static_cast<int>(Text.size());  // a text of no known kind: the clause runs to the end
        before = Text.left(pos - 1);
        after = Text.mid(end);
    } else {
        // The clause is not there yet: it goes before the first later keyword found, or at the
        // end. A WHERE for "SELECT A FROM T ORDER BY A" is thus put in front of ORDER BY at
        // position 17.
        int at = 0;
        for (int next = index + 1; next <= 7 && at == 0; ++next) {
            const QString kw = ClauseKeyword(next, keyword);
            if (!kw.isEmpty())
                at = PosSQLKeyword(kw, Text);
        }
        before = at > 0 ? Text.left(at - 1) : Text;
        after = at > 0 ? Text.mid(at - 1) : QString();
    }
    // Both sides are trimmed at the joint because the region brings its own blanks; repeated edits
    // therefore do not pile up spaces there.
    Text = TrimRightControls(before) + region + TrimLeftControls(after);
}

// ---- TQzRDBMSConst ---------------------------------------------------------------------------------------------

TQzRDBMSConst::TQzRDBMSConst(TQzRDBMS kind) { SetKind(kind); }

// Only rdbmsInterbase fills the format and current-time strings; for another kind they stay as
// they were. DateTimeLiteral therefore tests the kind and not whether a format is set.
void TQzRDBMSConst::SetKind(TQzRDBMS kind)
{
    m_kind = kind;
    if (kind != rdbmsInterbase)
        return;
    DateFormat = QStringLiteral("yyyy-mm-dd");
    // The colons quoted: the locale's time separator must not replace them.
    TimeFormat = QStringLiteral("hh\":\"nn\":\"ss.zzz");
    DateTimeFormat = DateFormat + u' ' + TimeFormat;
    CurrentDate = QStringLiteral("current_date");
    CurrentTime = QStringLiteral("current_time");
    CurrentTimestamp = QStringLiteral("current_timestamp");
}

// The %s places are filled by position: the table first and the statement's tail last.
// DisableTemplate and UpdateTemplate have a third place between them, for the quoted DEnd value
// and the assignments, so the arguments must match the template chosen.
QString TQzRDBMSConst::DeleteTemplate() const { return QStringLiteral("DELETE FROM %s %s"); }
QString TQzRDBMSConst::DisableTemplate() const { return QStringLiteral("UPDATE %s SET DEnd='%s' %s"); }
QString TQzRDBMSConst::EnableTemplate() const { return QStringLiteral("UPDATE %s SET DEnd=NULL %s"); }
QString TQzRDBMSConst::InsertTemplate() const { return QStringLiteral("INSERT INTO %s (%s) VALUES (%s)"); }
QString TQzRDBMSConst::NoTemplate() const { return {}; }

QString TQzRDBMSConst::TrashTemplate() const
{
    switch (m_kind) {
    case rdbmsInterbase: return QStringLiteral("UPDATE %s SET DDelete='NOW' %s");
    case rdbmsInformix: return QStringLiteral("UPDATE %s SET DDelete=CURRENTDAY %s");
    // Keeps two places, so the same two arguments fit for the other kinds too.
    default: return QStringLiteral("%s %s");
    }
}

QString TQzRDBMSConst::UntrashTemplate() const { return QStringLiteral("UPDATE %s SET DDelete=NULL %s"); }
QString TQzRDBMSConst::UpdateTemplate() const { return QStringLiteral("UPDATE %s SET %s %s"); }

// Gives CAST('yyyy-mm-dd hh:nn:ss.zzz' AS TIMESTAMP) with the value filled in; for a kind other
// than rdbmsInterbase the result is empty, which the caller has to handle.
QString TQzRDBMSConst::DateTimeLiteral(TDateTime value) const
{
    if (m_kind != rdbmsInterbase)
        return {};
    return QStringLiteral("CAST('%1' AS TIMESTAMP)").arg(FormatDateTime(DateTimeFormat, value));
}

// ---- TQzTransaction --------------------------------------------------------------------------------------------

TQzTransaction::TQzTransaction(TSQLConnection* connection)
    : m_connection(connection), m_tries(VarAsInteger(QzGlobalValues().GetValue(QStringLiteral("QZP_TransTry"))))
{
    // The same descriptor is handed to StartTransaction, Commit and Rollback, so it must not
    // change while a transaction is open.
    m_desc.TransactionID = 44;
    m_desc.IsolationLevel = xilReadCommitted;
}

TQzTransaction::~TQzTransaction()
{
    // An exception leaving a destructor would end the program, so errors of the rollback stop
    // here.
    try {
        if (m_connection && m_connection->InTransaction())
            m_connection->Rollback(m_desc);
    } catch (...) {
        // Nothing to tell from a destructor; closing the connection rolls back what is left.
    }
}

// Returns true or throws, never false. A refused start is recognised by the connection not being
// in a transaction afterwards; an exception from StartTransaction itself leaves at once without a
// retry. With m_tries at 0 there is a single attempt.
bool TQzTransaction::Start()
{
    TSQLConnection& connection = CheckConnection(m_connection);
    connection.StartTransaction(m_desc);
    // The loop does not lower m_tries itself; it counts on RetryWait for that.
    while (!connection.InTransaction() && m_tries > 0) {
        // The pause comes between two attempts, never after the one that succeeded.
        RetryWait(m_tries, VarAsInteger(QzGlobalValues().GetValue(QStringLiteral("QZP_TransTryTime"))));
        connection.StartTransaction(m_desc);
    }
    if (connection.InTransaction())
        return true;
    throw EDatabaseError(QStringLiteral("Database bloccato da un altro utente (ID transazione %1)")
                             .arg(TransactionID()));
}

void TQzTransaction::Commit()
{
    TSQLConnection& connection = CheckConnection(m_connection);
    try {
        connection.Commit(m_desc);
    } catch (...) {
        try {
            connection.Rollback(m_desc);
        } catch (...) {
            // The commit's error is the one to report.
        }
        // Rethrows the commit's exception, since the inner handler has already finished with any
        // error of the rollback.
        throw;
    }
}

void TQzTransaction::Rollback() { CheckConnection(m_connection).Rollback(m_desc); }

// ---- keys, columns, lists --------------------------------------------------------------------------------------

void LoadTableKeyColumns(TSQLConnection* connection, const QString& table, TStringList& list)
{
    TSQLQuery& q = KeyQuery(&CheckConnection(connection));
    q.Params().ParamByName(QStringLiteral("TABNAME")).SetAsString(table.toUpper());
    // Cleared before the query opens, so a failing query leaves the list empty rather than holding
    // another table's columns.
    list.Clear();
    q.Open();
    try {
        for (; !q.Eof(); q.Next())
            list.Add(q.Field(1)->AsString().trimmed(), q.Field(0)->AsInteger());
    } catch (...) {
        // The query is shared and outlives this call, so it has to be closed on the error path as
        // well.
        q.Close();
        throw;
    }
    q.Close();
}

// Fills keys with the table's key columns, all null, and draws a new id only when the key is a
// single column. For a key of several columns the values stay null. An empty table name just
// leaves keys empty.
void GenerateKeyIds(TQzFieldValue& keys, TSQLConnection* connection, const QString& table)
{
    keys.Clear();
    if (table.isEmpty())
        return;
    TStringList columns;
    LoadTableKeyColumns(connection, table.toUpper(), columns);
    for (int i = 0; i < columns.Count(); ++i)
        keys.SetValue(columns.Strings(i), VarNull());
    if (columns.Count() != 1)
        return;
    // The connection needs no check here: LoadTableKeyColumns has already thrown for a null one.
    TSQLStoredProc& proc = IdProc(connection);
    proc.Params().ParamByName(QStringLiteral("STABLENAME")).SetAsString(table);
    proc.Params().ParamByName(QStringLiteral("ICNTID")).SetAsInteger(0);
    proc.ExecProc();
    // Position 0 is the single key column set above; L_ICNTID carries the procedure's result.
    keys.SetValueAt(0, proc.Params().ParamByName(QStringLiteral("L_ICNTID")).AsInteger());
}

bool TableHasColumn(TSQLConnection* connection, const QString& table, const QString& column)
{
    TStringList names;
    CheckConnection(connection).GetFieldNames(table.toUpper(), names);
    // Only the table name is put in upper case; the column is looked up as given.
    return names.IndexOf(column) >= 0;
}

void FillStringsFromSQL(TSQLConnection* connection, TStringList& list, const QString& sql)
{
    FillStringsFromSQL(connection, list, sql, {});
}

// Expects the number in the first column and the text in the second: a row (7, 'Roma') becomes the
// entry "Roma" with 7 attached. Each name in params must be a parameter of the statement.
void FillStringsFromSQL(TSQLConnection* connection, TStringList& list, const QString& sql,
                        const QList<std::pair<QString, QVariant>>& params)
{
    TSQLQuery q;
    q.SetSQLConnection(&CheckConnection(connection));
    q.SetSQL(sql);
    for (const auto& [name, value] : params)
        q.Params().ParamByName(name).Value = value;
    q.Open();
    // Cleared only after the query has opened, so a statement that fails to open leaves the
    // caller's list as it was.
    list.Clear();
    for (; !q.Eof(); q.Next())
        list.Add(q.Field(1)->AsString(), q.Field(0)->AsInteger());
}

// Works from the command text as it is at the call, so it belongs after a change of that text. The
// data set must not be null.
void RebuildParamsFromCommandText(TSQLClientDataSet* dataSet)
{
    CreateParamsFromMarkers(dataSet->CommandText(), dataSet->Params());
}

// ---- archived XML ----------------------------------------------------------------------------------------------

void ReadArchivedXML(TSQLConnection* connection, const QString& docCode, const QString& listCode, int major,
                     int minor, int release, TStringList& strings)
{
    // A list code of blanks counts as none and selects the document outside the lists.
    const bool inList = !listCode.trimmed().isEmpty();
    TSQLQuery q;
    q.SetSQLConnection(&CheckConnection(connection));
    q.SetSQL(inList ? kArchiveInListSQL : kArchiveSQL);
    q.Params().ParamByName(QStringLiteral("ArcCode")).SetAsString(docCode.toUpper());
    // This parameter exists only in the list statement, hence the condition.
    if (inList)
        q.Params().ParamByName(QStringLiteral("Codice")).SetAsString(listCode.toUpper());
    strings.Clear();
    q.Open();
    TField* document = q.FieldByName(QStringLiteral("BYXARXMLFILE"));
    // Major 0 asks for the newest version and ignores minor and release. With rows 2.1.0, 2.0.5
    // and 1.9.9 it loads 2.1.0, while 2, 0, 5 goes through the loop below to the second row. When
    // nothing fits, strings stays empty.
    if (major == 0) {
        if (!q.IsEmpty())
            strings.SetText(FieldText(document));
        return;
    }
    // The version asked for, equal in all three numbers (any one equal number would load another version).
    TField* fMajor = q.FieldByName(QStringLiteral("IYXARMAJOR"));
    TField* fMinor = q.FieldByName(QStringLiteral("IYXARMINOR"));
    TField* fRelease = q.FieldByName(QStringLiteral("IYXARRELEASE"));
    for (; !q.Eof(); q.Next()) {
        // The null tests keep a missing number from passing as the 0 in a version such as 2.0.0.
        if (fMajor->AsInteger() == major && fMinor->AsInteger() == minor && fRelease->AsInteger() == release
            && !fMajor->IsNull() && !fMinor->IsNull() && !fRelease->IsNull()) {
            strings.SetText(FieldText(document));
            return;
        }
    }
}

void LoadArchivedXML(TSQLConnection* connection, const QString& docCode, const QString& listCode,
                     TStringList& strings)
{
    ReadArchivedXML(connection, docCode, listCode, 0, 0, 0, strings);
}

// A major of 0 loads the newest version here too, as in LoadArchivedXML.
void LoadArchivedXMLVersion(TSQLConnection* connection, const QString& docCode, const QString& listCode,
                            quint16 major, quint16 minor, quint16 release, TStringList& strings)
{
    ReadArchivedXML(connection, docCode, listCode, major, minor, release, strings);
}

namespace QzDBUtil {

// Destroys the shared query and procedure, which would otherwise live until the static objects are
// destroyed at program end. A later key lookup simply makes them again.
void Finalize()
{
    Statements().query.reset();
    Statements().proc.reset();
}

}  // namespace QzDBUtil
