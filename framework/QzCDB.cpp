/*
 * Writes a data set's rows back through SQL and drives the edit cycle of the controls bound to it.
 * TQzDataSource holds a browse, insert or edit state of its own, collects the values of its
 * registered controls and passes them to TQzCustomQueryColl, which builds or prepares statements,
 * fills their parameters and executes them. Inserts, updates and deletes run as cached statement
 * lists inside one transaction; trash, disable and their reversals share a single statement and
 * start no transaction here. Each operation is a Before step, the statement and an After step, and
 * the BeginWork of the Before step needs exactly one EndWork. The key column and its table are
 * looked up on first need and forgotten when the command or connection changes.
 */
#include "framework/QzCDB.h"

#include "framework/QzCSQLConnection.h"
#include "framework/QzFDisableTime.h"
#include "framework/QzUConfig.h"
#include "framework/QzUFieldValue.h"
#include "framework/QzUForms.h"
#include "framework/QzUMessages.h"
#include "framework/QzUUtil.h"
#include "platform/ModalRun.h"
#include "platform/Variant.h"
#include "platform/data/DBError.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLQuery.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QWidget>

#include <algorithm>

namespace {

// Names of the two parameters that ResolveSpecialParam fills by itself: the first gets a newly
// generated key, the second the current row's key. Both values stay in the value map, where
// DoAfterExec and ExecStatementList find the key of the row just written.
const QString kGenId = QStringLiteral("QZGENID");
const QString kCurrId = QStringLiteral("QZCURRID");
const QString kInvalidCast = QStringLiteral("Invalid class typecast");

// The wait cursor of database work: an override cursor, put back by the matching restore.
bool HasGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Qt keeps override cursors on a stack, so each push needs its own pop. Both functions make the
// same HasGui test, which keeps them paired in a program without a GUI.
void PushWaitCursor()
{
    if (HasGui())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void PopWaitCursor()
{
    if (HasGui())
        QGuiApplication::restoreOverrideCursor();
}

// Ties the wait cursor to a scope, so an exception from the statement also takes it away. A copy
// would pop the cursor a second time, hence the deleted copy operations.
struct SqlWaitCursor {
    SqlWaitCursor() { PushWaitCursor(); }
    ~SqlWaitCursor() { PopWaitCursor(); }
    SqlWaitCursor(const SqlWaitCursor&) = delete;
    SqlWaitCursor& operator=(const SqlWaitCursor&) = delete;
};

// A template's "%s" places filled in order; the values are never searched for places themselves.
QString FillTemplate(const QString& text, std::initializer_list<QString> values)
{
    QString out;
    out.reserve(text.size() + 64);
    auto value = values.begin();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        // Ends when either side runs out: spare places stay in the text as "%s", spare values are
        // dropped. "%s=%s" with A and 1 gives "A=1".
        if (at < 0 || value == values.end())
            break;
        out += QStringView(text).mid(from, at - from);
        out += *value++;
        // Goes on behind the place in the template, not in the output, so a "%s" inside a value is
        // left as it is.
        from = at + 2;
    }
    out += QStringView(text).mid(from);
    return out;
}

// CR LF pairs become one blank, other control characters go, runs of blanks become one.
QString NormalizeSqlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            c = u' ';
            // Steps over the LF of the pair, which the blank already stands for.
            ++i;
        } else if (c.unicode() < u' ') {
            continue;
        }
        // Compares with what was written, not with the source, so the blank made from CR LF also
        // merges with blanks around it: "A", blank, CR LF, blank, "B" becomes "A B".
        if (c == u' ' && out.endsWith(u' '))
            continue;
        out += c;
    }
    return out;
}

// JoinValueList chooses by this count whether a pattern takes the value alone or the name and the
// value.
int PlaceCount(const QString& pattern) { return static_cast<int>(pattern.count(QLatin1String("%s"))); }

// Empty and Null keys count as 0, so callers need no test of their own before converting.
int IntegerOf(const QVariant& value) { return VarIsEmptyOrNull(value) ? 0 : VarAsInteger(value); }

// Splits a key list at semicolons, trims the names and drops blank ones: "A; ;B" gives A and B.
QStringList KeyNames(const QString& keyFieldList)
{
    QStringList names;
    for (const QString& n : keyFieldList.split(u';', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            names.append(n.trimmed());
    return names;
}

}  // namespace

// ---- statement collections -------------------------------------------------------------------------------------

void TQzStatCollectionItem::SetSQL(const QString& text)
{
    // The text is stored before Changed runs, because the callback empties the prepared statements
    // and the next run must read the new text.
    m_sql.SetText(text);
    if (m_collection)
        m_collection->Changed();
}

// The collection owns the new item; the returned pointer holds until Delete, Clear or Assign
// removes that item.
TQzStatCollectionItem* TQzStatCollection::Add()
{
    m_items.push_back(std::make_unique<TQzStatCollectionItem>(this));
    Changed();
    return m_items.back().get();
}

// The index is not checked: it must lie between 0 and the count less one.
void TQzStatCollection::Delete(int index)
{
    m_items.erase(m_items.begin() + index);
    Changed();
}

void TQzStatCollection::Clear()
{
    m_items.clear();
    Changed();
}

void TQzStatCollection::Assign(const TQzStatCollection& other)
{
    // Assigning a collection to itself would empty the source before it is copied.
    if (&other == this)
        return;
    m_items.clear();
    for (const auto& item : other.m_items) {
        auto copy = std::make_unique<TQzStatCollectionItem>(this);
        // Set quietly so that the copying ends in the one Changed after the loop.
        copy->SetSQLQuietly(item->SQLText());
        m_items.push_back(std::move(copy));
    }
    Changed();
}

// ---- bookmarks -------------------------------------------------------------------------------------------------

int TQzBookmark::PushBookmark(int key)
{
    // Without a key field nothing is pushed and -1 comes back. Callers that must know whether a
    // key was pushed compare the stack's count, as Refresh does.
    if (KeyFieldName.isEmpty())
        return -1;
    // -1 asks for the key of the current row; another value is pushed as given, which is how a
    // neighbour's key gets on the stack.
    if (key == -1)
        key = DataSet->FieldByName(KeyFieldName)->AsInteger();
    m_keys.push_back(key);
    return key;
}

int TQzBookmark::PopBookmark()
{
    if (KeyFieldName.isEmpty() || m_keys.empty())
        return -1;
    const int key = m_keys.back();
    // The key leaves the stack even if the data set is closed and cannot be positioned, so pushes
    // and pops stay in step.
    m_keys.pop_back();
    if (DataSet && DataSet->Active())
        DataSet->Locate(KeyFieldName, key);
    return key;
}

// ---- the query collection --------------------------------------------------------------------------------------

// Statement queries prepared for one operation, with the kind and table of each (parsed once). Generated ones
// remember what they were built for: another where mode or other columns build them again.
struct TQzCustomQueryColl::StatementCache {
    // One prepared statement. Kind and table come from parsing its text, so a list may mix
    // inserts, updates and deletes on different tables.
    struct Item {
        std::unique_ptr<TSQLQuery> query;
        quint8 kind = 0;
        QString table;
    };
    std::vector<Item> items;
    // True for a statement built here and false for declared ones. The where mode and column names
    // below are compared only when it is set, since declared texts do not depend on them.
    bool generated = false;
    int whereMode = 0;
    QString names;

    // The where mode may keep its old value: it is read only while generated is true, and
    // PrepareStatementList sets the two together.
    void Clear()
    {
        items.clear();
        generated = false;
        names.clear();
    }
};

// Each statement collection gets a callback that empties its own prepared list, so a changed text
// is prepared again at the next run while the other two lists are kept.
TQzCustomQueryColl::TQzCustomQueryColl(QObject* owner)
    : TSQLClientDataSet(owner),
      m_const(std::make_unique<TQzRDBMSConst>(rdbmsInterbase)),
      m_sqlInsert(std::make_unique<TQzStatCollection>(this, [this] { m_insertList->Clear(); })),
      m_sqlDelete(std::make_unique<TQzStatCollection>(this, [this] { m_deleteList->Clear(); })),
      m_sqlUpdate(std::make_unique<TQzStatCollection>(this, [this] { m_updateList->Clear(); })),
      m_deleteList(std::make_unique<StatementCache>()),
      m_updateList(std::make_unique<StatementCache>()),
      m_insertList(std::make_unique<StatementCache>()),
      m_single(std::make_unique<TSQLQuery>())
{
    SetPacketRecords(25);
    m_bookmarks.DataSet = this;
}

TQzCustomQueryColl::~TQzCustomQueryColl()
{
    // Closed here, while the collection is whole (the statements go with it).
    DestroyingCleanup();
}

TSQLConnection* TQzCustomQueryColl::SQLConnection() const { return dynamic_cast<TSQLConnection*>(DBConnection()); }

void TQzCustomQueryColl::ForgetSingleStatement()
{
    // ExecStatement reuses the kept statement only when its tag matches and its text is not empty;
    // resetting both forces a rebuild.
    m_singleTag = 0;
    m_singleTable.clear();
    m_single->SetSQL(QString());
}

// Drops what was derived from the command and connection: key column, key table, its column list
// and the prepared statements. The bookmark's key field goes too, so that SetActive looks it up
// again at the next opening.
void TQzCustomQueryColl::ForgetStatements()
{
    m_keyFieldName.clear();
    m_keyTableName.clear();
    m_keyTableColumns.clear();
    m_keyColumnsKnown = false;
    m_bookmarks.KeyFieldName.clear();
    m_deleteList->Clear();
    m_updateList->Clear();
    m_insertList->Clear();
    // The kept untrash or enable statement names the old key table: never reused.
    ForgetSingleStatement();
}

void TQzCustomQueryColl::SetDBConnection(TCustomConnection* connection)
{
    // Setting the same connection again must not cost the key lookup and the prepared statements.
    if (connection == DBConnection())
        return;
    TSQLClientDataSet::SetDBConnection(connection);
    ForgetStatements();
}

void TQzCustomQueryColl::SetCommandText(const QString& text)
{
    if (text == CommandText())
        return;
    TSQLClientDataSet::SetCommandText(text);
    ForgetStatements();
}

void TQzCustomQueryColl::SetActive(bool active)
{
    TSQLClientDataSet::SetActive(active);
    // LookupKeyTable may itself open this data set. Without the m_lookingUp test that opening
    // could ask for the key field and start a second lookup inside the first.
    if (active && Active() && !m_lookingUp && m_bookmarks.KeyFieldName.isEmpty())
        m_bookmarks.KeyFieldName = GetKeyField();
}

bool TQzCustomQueryColl::CanModify() const
{
    if (!TSQLClientDataSet::CanModify())
        return false;
    // The profile test applies to a TQzSQLConnection alone; with another kind of connection, or
    // none, the inherited answer stands.
    const auto* connection = dynamic_cast<const TQzSQLConnection*>(DBConnection());
    return !connection || connection->HasProfile(448);
}

// Starts a nested piece of work: wait cursor on, controls disabled. Calls may nest, and each needs
// its EndWork, on error paths too, or the controls stay disabled.
void TQzCustomQueryColl::BeginWork()
{
    ++m_workDepth;
    PushWaitCursor();
    DisableControls();
}

void TQzCustomQueryColl::EndWork()
{
    // A surplus EndWork does nothing; otherwise it would take away a cursor and re-enable controls
    // that another caller still counts on.
    if (m_workDepth == 0)
        return;
    --m_workDepth;
    PopWaitCursor();
    EnableControls();
}

// Fetches the rows again and returns to the row that was current, found by its key. Without an
// open data set or a command the inherited refresh runs and no key is saved.
void TQzCustomQueryColl::Refresh()
{
    if (!Active() || !HasCommand()) {
        TSQLClientDataSet::Refresh();
        return;
    }
    BeginWork();
    // The height of the stack on entry. Keys below it belong to callers and must survive, so the
    // code pops or drops just what lies above it.
    const int before = m_bookmarks.Count();
    try {
        m_bookmarks.PushBookmark(-1);
        TSQLClientDataSet::Refresh();
    } catch (...) {
        m_bookmarks.Drop(before);
        EndWork();
        throw;
    }
    EndWork();
    // PushBookmark adds nothing when there is no key field, so the count is compared before
    // popping; a blind pop would take a caller's key.
    if (m_bookmarks.Count() > before && !IsEmpty())
        m_bookmarks.PopBookmark();
    // With no rows there is nothing to come back to: the key pushed here is not kept.
    m_bookmarks.Drop(before);
}

// ---- database kind ---------------------------------------------------------------------------------------------

TQzRDBMS TQzCustomQueryColl::RDBMS() const { return m_const->Kind(); }

void TQzCustomQueryColl::SetRDBMS(TQzRDBMS kind)
{
    if (kind == m_const->Kind())
        return;
    if (kind > rdbmsInformix)
        QzMessageDlg(QStringLiteral("Il database selezionato non è supportato"), mtWarning, {mbOK}, mbOK);
    m_const->SetKind(kind);
    // Generated texts come from the old kind's templates and time functions, so the prepared
    // statements go. The key column and table do not depend on the kind and are kept.
    m_deleteList->Clear();
    m_updateList->Clear();
    m_insertList->Clear();
    ForgetSingleStatement();
}

// ---- key table and current row ---------------------------------------------------------------------------------

QString TQzCustomQueryColl::GetKeyField()
{
    // The table name is tested, not the field name, because LookupKeyTable sets the table last:
    // after a failed lookup it is still empty and the next call tries again.
    if (m_keyTableName.isEmpty())
        LookupKeyTable();
    return m_keyFieldName;
}

QString TQzCustomQueryColl::GetKeyTable()
{
    if (m_keyTableName.isEmpty())
        LookupKeyTable();
    return m_keyTableName;
}

// Takes the first column of the result as the key and asks VYTABPK which table it belongs to.
// Throws when there is no connection or command, or when the column is not listed there. A data
// set that was closed is opened just to learn its columns and closed again.
void TQzCustomQueryColl::LookupKeyTable()
{
    TSQLConnection* connection = SQLConnection();
    if (!connection || !HasCommand())
        throw EDatabaseError(QString::fromLatin1(DBMessages::NoConnection));
    const bool wasActive = Active();
    const int packets = PacketRecords();
    m_lookingUp = true;
    // Puts the data set back on every way out, exceptions included. One that was already open is
    // neither closed nor given another packet size.
    struct Restore {
        TQzCustomQueryColl* self;
        bool wasActive;
        int packets;
        ~Restore()
        {
            // An exception leaving a destructor would end the program, so a failure while closing
            // stops here.
            try {
                if (!wasActive) {
                    self->Close();
                    self->SetPacketRecords(packets);
                }
            } catch (...) {
                // Closing a structure-only open writes nothing; the lookup's own error is the one to report.
            }
            // Outside the try block, so the flag falls even when closing fails; left set, it would
            // keep SetActive from finding the bookmark's key field.
            self->m_lookingUp = false;
        }
    } restore{this, wasActive, packets};
    if (!wasActive) {
        // A packet size of 0 fetches the column descriptions without rows. It must be set before
        // Open.
        SetPacketRecords(0);
        Open();
    }
    m_keyFieldName = FieldCount() > 0 ? Field(0)->FieldName().toUpper() : QString();
    // The column name is bound, never pasted into the text.
    TSQLQuery query;
    query.SetSQLConnection(connection);
    query.SetSQL(QStringLiteral("select sytabnome from VYTABPK where sycolnome = :SYCOLNOME"));
    query.Params().ParamByName(QStringLiteral("SYCOLNOME")).SetAsString(m_keyFieldName);
    query.Open();
    if (query.IsEmpty())
        throw EDatabaseError(
            QStringLiteral("La colonna %1 non è stata inserita nella struttura di sistema").arg(m_keyFieldName));
    // Trimmed and in upper case, the form in which ParseStatementTarget returns table names.
    m_keyTableName = query.Field(0)->AsString().trimmed().toUpper();
    // The cached column list described the previous key table.
    m_keyTableColumns.clear();
    m_keyColumnsKnown = false;
}

bool TQzCustomQueryColl::KeyTableHasColumn(const QString& column)
{
    if (!HasCommand() || !SQLConnection())
        return false;
    const QString table = GetKeyTable();
    // A separate flag marks the list as read, so a table that reported no columns is not asked
    // again at each call.
    if (!m_keyColumnsKnown) {
        TStringList names;
        SQLConnection()->GetFieldNames(table, names);
        m_keyTableColumns = names.Lines();
        m_keyColumnsKnown = true;
    }
    return m_keyTableColumns.contains(column, Qt::CaseInsensitive);
}

bool TQzCustomQueryColl::HasTrashColumn() { return KeyTableHasColumn(QStringLiteral("ddelete")); }
bool TQzCustomQueryColl::HasDisableColumn() { return KeyTableHasColumn(QStringLiteral("dend")); }

// A row is locked when its ilocked column holds something other than 0. No data set, or no such
// column, counts as not locked.
bool QzIsRowLocked(const TDataSet* dataSet)
{
    if (!dataSet)
        return false;
    const TField* field = dataSet->FindField(QStringLiteral("ilocked"));
    return field && field->AsInteger() != 0;
}

bool TQzCustomQueryColl::IsRowLocked() const { return QzIsRowLocked(this); }

void TQzCustomQueryColl::GetCurrentKeyValues(TQzFieldValue* values)
{
    // With no map or a closed data set the map is left untouched, not emptied, so a caller that
    // needs an empty one must start with one.
    if (!values || !Active())
        return;
    values->Clear();
    for (const QString& name : KeyNames(GetKeyField()))
        values->SetValue(name, FieldByName(name)->AsVariant());
}

// Chooses the row to stand on after the current one disappears: the one before it, or the one
// after it for the first row. Of 5 rows, row 3 gives the key of row 2 and row 1 also gives that of
// row 2; a lone row gives its own key.
int TQzCustomQueryColl::NeighbourKey()
{
    TField* key = FieldByName(GetKeyField());
    const int recNo = RecNo();
    int neighbour = recNo;
    if (recNo > 1)
        neighbour = recNo - 1;
    else if (RecordCount() > 1)
        neighbour = recNo + 1;
    if (neighbour <= 0)
        return key->AsInteger();
    TRecordPeek peek(*this, neighbour);
    // Read while peek still exists, so the field yields the neighbour's key; the value is taken
    // before peek is destroyed.
    return key->AsInteger();
}

bool TQzQueryCollection::IsTrashed()
{
    const TField* field = FindField(QStringLiteral("ddelete"));
    // The column must be in the result and in the key table too, so a ddelete selected from some
    // other table alone does not count. A Null means the row is not in the trash. Testing the
    // field first spares the key table lookup when the column was not selected.
    return field && HasTrashColumn() && !field->IsNull();
}

bool TQzQueryCollection::IsDisabled()
{
    const TField* field = FindField(QStringLiteral("dend"));
    // Same rule as for the trash, with dend: a value means disabled, Null means active.
    return field && HasDisableColumn() && !field->IsNull();
}

// ---- statement texts -------------------------------------------------------------------------------------------

quint8 TQzCustomQueryColl::ParseStatementTarget(const QString& text, QString* table)
{
    // Upper case makes the keyword search independent of how the text was typed, and the table
    // name is returned in upper case as well.
    const QString t = NormalizeSqlText(text.toUpper());
    struct Keyword {
        const char* word;
        quint8 kind;
        bool before;
    };
    // The order decides. An INSERT that selects its rows also contains FROM, and an UPDATE may
    // have FROM in a subquery; testing INTO and SET first keeps both from being taken for a
    // DELETE.
    static constexpr Keyword keywords[] = {{"INTO", skInsert, false}, {"SET", skUpdate, true},
                                           {"FROM", skDelete, false}};
    for (const Keyword& k : keywords) {
        const QString word = QString::fromLatin1(k.word);
        const int pos = PosSQLKeyword(word, t);
        if (pos == 0)
            continue;
        QString name;
        if (k.before) {
            // The position counts from 1, so pos - 2 is the character before the keyword. In
            // "UPDATE T1 SET A=1" SET is at 11: the scan starts at index 9, skips the blank, runs
            // back over indexes 8 and 7 and yields "T1".
            qsizetype i = pos - 2;
            while (i >= 0 && t[i] == u' ')
                --i;
            const qsizetype end = i;
            while (i >= 0 && t[i] != u' ')
                --i;
            name = t.mid(i + 1, end - i);
        } else {
            // Starts just behind the keyword. In "INSERT INTO T1(A)" INTO is at 8, so the scan
            // starts at index 11, skips the blank and stops at the bracket, giving "T1".
            qsizetype i = pos - 1 + word.size();
            while (i < t.size() && t[i] == u' ')
                ++i;
            const qsizetype start = i;
            while (i < t.size() && t[i] != u' ' && t[i] != u'(')
                ++i;
            name = t.mid(start, i - start);
        }
        // A keyword with no name beside it does not settle the kind; the next one is tried.
        if (name.isEmpty())
            continue;
        if (table)
            *table = name;
        return k.kind;
    }
    // With none of the keywords matched the statement counts as an update with no table.
    if (table)
        table->clear();
    return skUpdate;
}

QString TQzCustomQueryColl::ReplaceDateMacros(const QString& text) const
{
    QString out = text;
    // The longest name must come first: ":QZCURRDATE" is also the beginning of ":QZCURRDATETIME",
    // and replacing it first would leave a stray "TIME" behind the function.
    const std::pair<QString, QString> macros[] = {
        {QStringLiteral(":QZCURRDATETIME"), m_const->CurrentTimestamp},
        {QStringLiteral(":QZCURRDATE"), m_const->CurrentDate},
        {QStringLiteral(":QZCURRTIME"), m_const->CurrentTime},
    };
    for (const auto& [macro, function] : macros) {
        const qsizetype at = out.indexOf(macro, 0, Qt::CaseInsensitive);
        if (at >= 0)
            out.replace(at, macro.size(), function);
    }
    return out;
}

// Renders each value by the pattern and joins the results. With "%s=%s" and nullsAsParams a Null
// column A becomes "A=:A"; with "%s" it becomes ":A". That is how one generated text can serve
// many rows.
QString TQzCustomQueryColl::JoinValueList(const TQzFieldValue& values, bool nullsAsParams, const QString& pattern,
                                          const QString& separator) const
{
    const int places = PlaceCount(pattern);
    QString out;
    for (int i = 0; i < values.GetCount(); ++i) {
        const QString name = values.GetName(i);
        const QVariant value = values.GetValue(i);
        QString text;
        // The tests run in this order on purpose: a date takes the database's own literal form
        // even if tagged raw, and a Null becomes a parameter before its tag is looked at.
        if (VarType(value) == varDate)
            text = m_const->DateTimeLiteral(VarAsDateTime(value));
        else if (VarIsNull(value) && nullsAsParams)
            text = u':' + name;
        else if (values.GetTag(i) == QzRawValueTag)
            text = VarAsString(value);
        else
            text = VariantToSqlLiteral(value, QStringLiteral("'"), QStringLiteral("'"), QString(),
                                       m_const->DateTimeFormat);
        if (i > 0)
            out += separator;
        if (places == 1)
            out += FillTemplate(pattern, {text});
        else if (places == 2)
            out += FillTemplate(pattern, {name, text});
    }
    return out;
}

QString TQzCustomQueryColl::BuildStatement(quint8 kind, const TQzFieldValue* values, const QString& whereText,
                                           int whereMode, bool nullsAsParams)
{
    // Without a connection or command the result is an empty text, not an error.
    if (!SQLConnection() || !HasCommand())
        return {};
    TQzFieldValue names;
    QString columns;
    if (values) {
        names = *values;
        columns = names.GetNamesText();
    } else {
        // Without values the column names come from clause 0 of the command: "A, B" becomes "A;B",
        // and each name enters the map with Null as its value.
        QString list = TQzSQLParser(CommandText()).GetClause(0);
        list.replace(u',', u';');
        list.removeIf([](QChar c) { return c.unicode() <= u' '; });
        columns = list;
        for (const QString& name : list.split(u';', Qt::SkipEmptyParts))
            names.SetValue(name, VarNull());
    }
    const QString keyField = GetKeyField();
    const QString keyTable = GetKeyTable();
    if (kind == skInsert) {
        const int key = names.IndexOf(keyField);
        // In an insert the key column never takes the supplied value: it becomes the generated-key
        // parameter, filled when the statement runs.
        if (key >= 0) {
            names.SetValueAt(key, u':' + kGenId);
            names.SetTag(key, QzRawValueTag);
        }
        if (FindField(QStringLiteral("dinsert")) || FieldDefs().IndexOf(QStringLiteral("dinsert")) >= 0) {
            int stamp = names.IndexOf(QStringLiteral("DINSERT"));
            // The insert stamp is added if the caller did not list it. Map and column text must
            // grow together, because the INSERT pairs columns and values by position.
            if (stamp < 0) {
                stamp = names.SetValue(QStringLiteral("dinsert"), VarNull());
                columns += (columns.isEmpty() ? QString() : QStringLiteral(";")) + names.GetName(stamp);
            }
            // The stamp is the database's own function, so the time is the server's, and it
            // replaces a value the caller gave.
            names.SetValueAt(stamp, m_const->CurrentTimestamp);
            names.SetTag(stamp, QzRawValueTag);
        }
        const QString valuePart = JoinValueList(names, nullsAsParams, QStringLiteral("%s"), QStringLiteral(", "));
        columns.replace(u';', u',');
        return FillTemplate(m_const->InsertTemplate(), {keyTable, columns, valuePart});
    }
    QString where;
    // The key is bound as a parameter, so the text does not change from row to row. In the other
    // modes, or with an empty text, no WHERE is added and the statement covers the whole table.
    if (whereMode == wmCurrentKey)
        where = QStringLiteral(" WHERE ") + QStringLiteral("(%1=:%2) ").arg(keyField, kCurrId);
    else if (whereMode == wmText && !whereText.isEmpty())
        where = QStringLiteral(" WHERE ") + whereText;
    switch (kind) {
    case skDelete:
        return FillTemplate(m_const->DeleteTemplate(), {keyTable, where});
    case skUpdate: case skTrash: case skUntrash: case skDisable: case skEnable: {
        // Key columns are taken out of the SET part, so these statements never change a row's key.
        for (const QString& key : KeyNames(keyField)) {
            const int at = names.IndexOf(key);
            if (at >= 0)
                names.Delete(at);
        }
        const QString setPart = JoinValueList(names, nullsAsParams, QStringLiteral("%s=%s"), QStringLiteral(", "));
        return FillTemplate(m_const->UpdateTemplate(), {keyTable, setPart, where});
    }
    default:
        return {};
    }
}

// ---- running statements ----------------------------------------------------------------------------------------

int TQzCustomQueryColl::PrepareStatementList(StatementCache& list, TQzStatCollection& statements, quint8 kind,
                                             const TQzFieldValue& values, int whereMode)
{
    // Also resets the generated flag, which must stay false when declared statements fill the
    // list.
    list.Clear();
    TSQLConnection* connection = SQLConnection();
    auto add = [&](const QString& text) {
        StatementCache::Item item;
        item.query = std::make_unique<TSQLQuery>();
        item.query->SetSQLConnection(connection);
        item.query->SetSQL(text);
        item.kind = ParseStatementTarget(text, &item.table);
        list.items.push_back(std::move(item));
    };
    if (AutoBuildSQL || statements.Count() == 0) {
        // Every value a parameter: the statement serves every row.
        TQzFieldValue names;
        for (int i = 0; i < values.GetCount(); ++i)
            names.SetValue(values.GetName(i), VarNull());
        // The key is added whether or not the caller sent it: an insert needs the column for its
        // generated key, and for an update BuildStatement takes it out again.
        for (const QString& key : KeyNames(GetKeyField()))
            names.SetValue(key, VarNull());
        add(BuildStatement(kind, &names, QString(), whereMode, true));
        list.generated = true;
        list.whereMode = whereMode;
        // Remembers the caller's columns without the added key, because ExecStatementList compares
        // this text with the caller's map.
        list.names = values.GetNamesText();
    } else {
        for (int i = 0; i < statements.Count(); ++i) {
            TQzStatCollectionItem* item = statements.Items(i);
            const QString text = ReplaceDateMacros(item->SQLText());
            // Stored back quietly: an announced change would run the callback that empties the
            // very list being filled here.
            item->SetSQLQuietly(text);
            add(text);
        }
    }
    return static_cast<int>(list.items.size());
}

// Starts the transaction, repeating while the connection reports none, and throws if there is
// still none at the end. A missing or unreadable setting is no error: it falls back to one retry
// and no pause.
void TQzCustomQueryColl::StartTransactionWithRetry(TSQLConnection& connection, const TTransactionDesc& desc)
{
    int tries = 1;
    try {
        tries = VarAsInteger(QzGlobalValues().GetValue(QStringLiteral("QZP_TransTry")));
    } catch (const std::exception&) {
        tries = 1;
    }
    connection.StartTransaction(desc);
    while (!connection.InTransaction() && tries > 0) {
        // The pause comes between two attempts, never after the one that succeeded.
        int pause = 0;
        try {
            pause = VarAsInteger(QzGlobalValues().GetValue(QStringLiteral("QZP_TransTryTime")));
        } catch (const std::exception&) {
            pause = 0;
        }
        // Nothing else in the loop touches tries, so the end of the loop rests on RetryWait.
        RetryWait(tries, pause);
        connection.StartTransaction(desc);
    }
    if (!connection.InTransaction())
        throw EDatabaseError(QStringLiteral("Database bloccato da un altro utente (ID transazione %1)")
                                 .arg(desc.TransactionID));
}

// Runs the list inside one transaction: an exception from a statement, a handler or the commit
// rolls back the whole list and is passed on. Without a connection it returns at once and leaves
// the result as it was.
void TQzCustomQueryColl::ExecStatementList(StatementCache& list, TQzStatCollection& statements,
                                           TQzExecResult& result, int whereMode, bool autoFill,
                                           TQzFieldValue* values, quint8 kind)
{
    TSQLConnection* connection = SQLConnection();
    if (!connection)
        return;
    result.Inserted = result.Deleted = result.Updated = 0;
    TQzFieldValue own;
    // The caller's own map is used, so keys resolved for one statement remain there for the later
    // ones and for the caller.
    TQzFieldValue& map = values ? *values : own;
    // A generated text fits one where mode and one set of columns: built for "A;B", it is built
    // again for a call with "A;C".
    if (list.generated && (list.whereMode != whereMode || list.names != map.GetNamesText()))
        list.Clear();
    if (list.items.empty())
        PrepareStatementList(list, statements, kind, map, whereMode);
    m_currentId = -1;
    TTransactionDesc desc;
    desc.TransactionID = 74;
    desc.IsolationLevel = xilReadCommitted;
    StartTransactionWithRetry(*connection, desc);
    try {
        for (size_t i = 0; i < list.items.size(); ++i) {
            StatementCache::Item& statement = list.items[i];
            TQzQueryProp prop{statement.query.get(), &map, statement.table, statement.kind, static_cast<int>(i)};
            bool fill = autoFill;
            bool canContinue = true;
            DoBeforeExec(prop, fill, canContinue);
            // A refusal skips this statement alone; the others still run and the transaction is
            // committed.
            if (!canContinue)
                continue;
            {
                SqlWaitCursor wait;
                if (fill)
                    AutoFillParams(*statement.query, map, statement.table);
                statement.query->ExecSQL();
                DoAfterExec(prop);
            }
            // Read after each executed statement, so the result keeps the key of the last one. It
            // is -1 when the map holds no key and 0 when the key is Null.
            const int key = map.IndexOf(statement.kind == skInsert ? kGenId : kCurrId);
            result.Key = key >= 0 ? IntegerOf(map.GetValue(key)) : -1;
            // Counts executed statements, not affected rows: a DELETE that matches no row still
            // adds 1.
            switch (statement.kind) {
            case skInsert: ++result.Inserted; break;
            case skDelete: ++result.Deleted; break;
            default: ++result.Updated; break;
            }
        }
        connection->Commit(desc);
    } catch (...) {
        try {
            connection->Rollback(desc);
        } catch (...) {
            // The statement's error is the one to report.
        }
        throw;
    }
}

void TQzCustomQueryColl::ExecStatement(const QString& column, const QString& valueText, const QString& whereText,
                                       int whereMode, quint8 kind)
{
    TSQLConnection* connection = SQLConnection();
    if (!connection)
        return;
    TQzFieldValue map;
    // Only untrash and enable are tagged for reuse: their text sets a fixed Null. Trash and
    // disable write a time or date into the text, so they keep tag 0 and are built afresh each
    // time.
    if (!(m_singleTag == 1000 + kind && !m_single->SQL().isEmpty())) {
        ForgetSingleStatement();
        GetCurrentKeyValues(&map);
        QString where = whereText;
        if (whereMode == wmCurrentKey) {
            // The closed data set gives no key values, so the key's name then comes from the key
            // field itself.
            const QString key = map.GetCount() > 0 ? map.GetName(0) : KeyNames(GetKeyField()).value(0);
            where = key + QStringLiteral(" = :") + kCurrId;
        } else if (whereMode == wmNone) {
            where.clear();
        }
        map.Clear();
        int tag = 0;
        if (kind == skDisable) {
            // A literal, quotes doubled: the only value written into the text.
            map.SetValue(column, valueText);
        } else {
            tag = kind == skUntrash || kind == skEnable ? 1000 + kind : 0;
            // A raw value such as Null or a timestamp function must reach the text without quotes.
            map.SetValue(column, valueText, QzRawValueTag);
        }
        // The condition was settled above, so the build always gets it as text, even for the
        // current key.
        const QString text = BuildStatement(kind, &map, where, wmText, false);
        m_single->SetSQLConnection(connection);
        m_single->SetSQL(text);
        ParseStatementTarget(text, &m_singleTable);
        m_singleKind = kind;
        m_singleTag = tag;
    }
    // The map held the column to set, which is now part of the text; from here on it carries
    // parameter values.
    map.Clear();
    // Gives each parameter except the current key a Null entry, so that a QzBeforeExec handler
    // finds the names in the map and can put values there.
    if (whereMode == wmText) {
        for (int i = 0; i < m_single->Params().Count(); ++i) {
            const QString name = m_single->Params()[i].Name;
            if (name.compare(kCurrId, Qt::CaseInsensitive) != 0)
                map.SetValue(name, VarNull());
        }
    }
    TQzQueryProp prop{m_single.get(), &map, m_singleTable, kind, 0};
    bool fill = true;
    bool canContinue = true;
    DoBeforeExec(prop, fill, canContinue);
    // Refused before anything was sent; there is no transaction here to undo.
    if (!canContinue)
        return;
    SqlWaitCursor wait;
    if (fill)
        AutoFillParams(*m_single, map, m_singleTable);
    m_single->ExecSQL();
    DoAfterExec(prop);
}

void TQzCustomQueryColl::AutoFillParams(TSQLQuery& query, TQzFieldValue& values, const QString& table)
{
    query.Close();
    FillQueryParams(query, values, table);
}

// Fills the two special parameters and leaves other names alone. A new key is drawn each time the
// generated-key parameter is met, for the table of that statement.
void TQzCustomQueryColl::ResolveSpecialParam(const QString& name, TQzFieldValue& values, const QString& table)
{
    if (name.compare(kGenId, Qt::CaseInsensitive) == 0) {
        TQzFieldValue keys;
        GenerateKeyIds(keys, SQLConnection(), table);
        // Exactly one generated key is usable; with none or several the parameter becomes Null.
        values.SetValue(kGenId, keys.GetCount() == 1 ? keys.GetValue(0) : VarNull());
    } else if (name.compare(kCurrId, Qt::CaseInsensitive) == 0) {
        TQzFieldValue keys;
        GetCurrentKeyValues(&keys);
        values.SetValue(kCurrId, keys.GetCount() > 0 ? keys.GetValue(0) : VarNull());
    }
}

// Sets the parameters from the map, matched by name. A parameter that is missing or Null there is
// sent as Null, even if DoBeforeExec had given it the current row's value.
void TQzCustomQueryColl::FillQueryParams(TSQLQuery& query, TQzFieldValue& values, const QString& table)
{
    for (int i = 0; i < query.Params().Count(); ++i) {
        TParam& param = query.Params()[i];
        ResolveSpecialParam(param.Name, values, table);
        const int at = values.IndexOf(param.Name);
        const QVariant value = at >= 0 ? values.GetValue(at) : QVariant();
        if (at >= 0 && !VarIsNull(value)) {
            param.Value = value;
        } else {
            // A Null carries no type of its own, so the parameter is given one.
            param.DataType = ftString;
            param.Value = VarNull();
        }
    }
}

void TQzCustomQueryColl::DoBeforeExec(TQzQueryProp& prop, bool& autoFill, bool& canContinue)
{
    TParams& params = prop.Query->Params();
    for (int i = 0; i < params.Count(); ++i) {
        // Parameters named like a column start with the current row's type and value. With
        // autoFill on, AutoFillParams sets the values again from the map; a handler that wants to
        // keep these turns autoFill off.
        if (const TField* field = FindField(params[i].Name)) {
            params[i].DataType = field->DataType();
            params[i].Value = field->AsVariant();
        }
    }
    if (QzBeforeExec)
        QzBeforeExec(prop, autoFill, canContinue);
}

void TQzCustomQueryColl::DoAfterExec(TQzQueryProp& prop)
{
    const TQzFieldValue& values = *prop.Values;
    if (const int gen = values.IndexOf(kGenId); gen >= 0) {
        m_currentId = IntegerOf(values.GetValue(gen));
        // Only an insert into the key table decides where AfterInsert puts the cursor; keys drawn
        // for other tables in the same list do not.
        if (prop.TableName.compare(m_keyTableName, Qt::CaseInsensitive) == 0)
            m_newKeyId = m_currentId;
    } else if (const int curr = values.IndexOf(kCurrId); curr >= 0) {
        m_currentId = IntegerOf(values.GetValue(curr));
    }
    TParams& params = prop.Query->Params();
    for (int i = 0; i < params.Count(); ++i) {
        // The query is kept for later runs, so its values are emptied to keep one row's data out
        // of the next run.
        if (params[i].DataType == ftUnknown)
            params[i].DataType = ftString;
        params[i].Value = VarNull();
    }
    if (QzAfterExec)
        QzAfterExec(prop);
    // The current id is valid while QzAfterExec runs and is gone afterwards; AfterInsert therefore
    // relies on m_newKeyId.
    m_currentId = 0;
}

// ---- record operations -----------------------------------------------------------------------------------------

bool TQzCustomQueryColl::Confirm(TQzConfirmation confirmation, const QString& text, bool yesIsDefault)
{
    // A question that is not enabled in Confirmations counts as answered with yes.
    if (!Confirmations.Contains(confirmation))
        return true;
    return QzMessageDlg(text, mtConfirmation, {mbYes, mbNo}, yesIsDefault ? mbYes : mbNo) == IDYES;
}

void TQzCustomQueryColl::InsertRecord(TQzFieldValue& values, TQzExecResult& result)
{
    // The Before step belongs inside the try: it calls BeginWork first, and a handler that throws
    // afterwards still needs the EndWork in the catch. The After step stays outside because it
    // calls EndWork itself; inside, a failure in it could end the work twice. The other operations
    // follow the same pattern.
    try {
        BeforeInsert();
        ExecStatementList(*m_insertList, *m_sqlInsert, result, wmCurrentKey, true, &values, skInsert);
    } catch (...) {
        EndWork();
        throw;
    }
    AfterInsert();
}

void TQzCustomQueryColl::UpdateRecord(TQzFieldValue& values, int whereMode, TQzExecResult& result)
{
    try {
        BeforeUpdate();
        ExecStatementList(*m_updateList, *m_sqlUpdate, result, whereMode, true, &values, skUpdate);
    } catch (...) {
        EndWork();
        throw;
    }
    AfterUpdate();
}

void TQzCustomQueryColl::DeleteRecord(int whereMode, TQzExecResult& result)
{
    // The question comes before BeginWork, so a refusal has nothing to undo and leaves the result
    // untouched.
    if (!Confirm(xcoDelete, QStringLiteral("Confermi la cancellazione dello/degli elemento/i selezionato/i?"), false))
        return;
    try {
        BeforeDelete();
        ExecStatementList(*m_deleteList, *m_sqlDelete, result, whereMode, true, nullptr, skDelete);
    } catch (...) {
        EndWork();
        throw;
    }
    AfterDelete();
}

void TQzCustomQueryColl::TrashRecord(int whereMode)
{
    if (!Confirm(xcoTrash, QStringLiteral("Spostare gli elementi selezionati nel cestino?"), false))
        return;
    try {
        BeforeTrash();
        ExecStatement(QStringLiteral("ddelete"), GetCurrentTimestampText(), QString(), whereMode, skTrash);
    } catch (...) {
        EndWork();
        throw;
    }
    AfterTrash();
}

void TQzCustomQueryColl::UntrashRecord(int whereMode)
{
    if (!Confirm(xcoUnTrash, QStringLiteral("Annullare la cancellazione degli elementi selezionati?"), true))
        return;
    try {
        BeforeUntrash();
        // "Null" is handed on as raw text, so the column is emptied rather than set to a word.
        ExecStatement(QStringLiteral("ddelete"), QStringLiteral("Null"), QString(), whereMode, skUntrash);
    } catch (...) {
        EndWork();
        throw;
    }
    AfterUntrash();
}

void TQzCustomQueryColl::DisableRecord(int whereMode)
{
    if (!Confirm(xcoDisable, QStringLiteral("Confermi la storicizzare degli elementi selezionati?"), false))
        return;
    TDateTime chosen = 0;
    {
        auto dialog = std::make_unique<TfmQzDateForTrash>();
        dialog->SetKind(0);
        // Cancelling the dialog leaves before BeginWork; the block also destroys the dialog before
        // the statement runs.
        if (ModalRuns::Run(dialog.get()) != IDOK)
            return;
        chosen = dialog->ChosenDate;
    }
    try {
        BeforeDisable();
        // The date travels as formatted text and is written as a quoted literal, unlike the raw
        // values of the other three single-statement operations.
        ExecStatement(QStringLiteral("dend"), FormatDateTime(m_const->DateTimeFormat, chosen), QString(), whereMode,
                      skDisable);
    } catch (...) {
        EndWork();
        throw;
    }
    AfterDisable();
}

void TQzCustomQueryColl::EnableRecord(int whereMode)
{
    if (!Confirm(xcoEnable, QStringLiteral("Confermi l'attivazione delgi elementi selezionati?"), false))
        return;
    try {
        BeforeEnable();
        ExecStatement(QStringLiteral("dend"), QStringLiteral("Null"), QString(), whereMode, skEnable);
    } catch (...) {
        EndWork();
        throw;
    }
    AfterEnable();
}

// ---- the steps around the operations ---------------------------------------------------------------------------

namespace {
void Fire(const TDataSetNotifyEvent& event, TDataSet* sender)
{
    if (event)
        event(sender);
}
}  // namespace

void TQzCustomQueryColl::BeforeInsert()
{
    BeginWork();
    Fire(QzBeforeInsert, this);
}

void TQzCustomQueryColl::BeforeUpdate()
{
    BeginWork();
    Fire(QzBeforeUpdate, this);
}

void TQzCustomQueryColl::BeforeDelete()
{
    BeginWork();
    // The cursor lands on a neighbour once the row has left the view.
    m_pushedNeighbour = Active() && !IsEmpty();
    if (m_pushedNeighbour)
        PushBookmark(NeighbourKey());
    // Fired after the push, so a handler that moves the cursor does not change which neighbour was
    // chosen.
    Fire(QzBeforeDelete, this);
}

void TQzCustomQueryColl::BeforeTrash()
{
    BeginWork();
    m_pushedNeighbour = Active() && !IsEmpty();
    if (m_pushedNeighbour)
        PushBookmark(NeighbourKey());
    Fire(QzBeforeTrash, this);
}

void TQzCustomQueryColl::BeforeUntrash()
{
    BeginWork();
    Fire(QzBeforeUntrash, this);
}

void TQzCustomQueryColl::BeforeDisable()
{
    BeginWork();
    m_pushedNeighbour = Active() && !IsEmpty();
    if (m_pushedNeighbour)
        PushBookmark(NeighbourKey());
    Fire(QzBeforeDisable, this);
}

void TQzCustomQueryColl::BeforeEnable()
{
    BeginWork();
    Fire(QzBeforeEnable, this);
}

void TQzCustomQueryColl::AfterInsert()
{
    // Must come before the HasControlsEnabled test, since the work itself disabled the controls.
    // If a caller has disabled them as well, the refresh is skipped.
    EndWork();
    if (m_newKeyId > 0)
        m_currentId = m_newKeyId;
    // Reset so that a later insert which draws no key for the key table does not return to this
    // row.
    m_newKeyId = 0;
    if (HasControlsEnabled()) {
        Refresh();
        // Refresh goes back to the row that was current before; this moves on to the inserted one.
        if (!IsEmpty())
            Locate(GetKeyField(), m_currentId);
    }
    Fire(QzAfterInsert, this);
}

void TQzCustomQueryColl::AfterUpdate()
{
    EndWork();
    if (HasControlsEnabled())
        Refresh();
    Fire(QzAfterUpdate, this);
}

void TQzCustomQueryColl::AfterDelete()
{
    if (m_pushedNeighbour)
        PopBookmark();
    m_pushedNeighbour = false;
    EndWork();
    if (HasControlsEnabled()) {
        Refresh();
        Fire(QzAfterDelete, this);
    }
}

void TQzCustomQueryColl::AfterTrash()
{
    // The cursor must leave the trashed row before Refresh, which saves the current row's key and
    // could not find that row again once it is filtered out.
    if (m_pushedNeighbour)
        PopBookmark();
    m_pushedNeighbour = false;
    EndWork();
    // The handler runs before the refresh and still sees the old rows; after an insert or update
    // it runs once they have been fetched again.
    Fire(QzAfterTrash, this);
    if (HasControlsEnabled())
        Refresh();
}

void TQzCustomQueryColl::AfterUntrash()
{
    EndWork();
    Fire(QzAfterUntrash, this);
    if (HasControlsEnabled())
        Refresh();
}

void TQzCustomQueryColl::AfterDisable()
{
    if (m_pushedNeighbour)
        PopBookmark();
    m_pushedNeighbour = false;
    EndWork();
    Fire(QzAfterDisable, this);
    if (HasControlsEnabled())
        Refresh();
}

void TQzCustomQueryColl::AfterEnable()
{
    EndWork();
    Fire(QzAfterEnable, this);
    if (HasControlsEnabled())
        Refresh();
}

// ---- the data source -------------------------------------------------------------------------------------------

TQzDataSource::TQzDataSource(QObject* owner) : TDataSource(owner) {}

TQzDataSource::~TQzDataSource()
{
    // The handlers go first, so that leaving the data set and the links below calls no code of an
    // owner that may itself be coming down.
    BeforeStateChange = nullptr;
    AfterStateChange = nullptr;
    // The data set and the links are left here, while this is still the framework's source: the controls the
    // links tell of the change look at it as one.
    OnDataChange = nullptr;
    OnStateChange = nullptr;
    OnUpdateData = nullptr;
    SetDataSet(nullptr);
    // A copy, because a link that leaves its source may change the list being walked.
    const std::vector<TDataLink*> links = DataLinks();
    for (TDataLink* l : links)
        l->SetDataSource(nullptr);
}

void TQzDataSource::SetInsertLocked(bool locked) { m_insertLocked = locked; }
void TQzDataSource::SetEditLocked(bool locked) { m_editLocked = locked; }

void TQzDataSource::DoBeforeStateChange()
{
    if (BeforeStateChange)
        BeforeStateChange(this);
}

void TQzDataSource::DoAfterStateChange()
{
    if (AfterStateChange)
        AfterStateChange(this);
}

// The modified mark is cleared only when an edit ends, in Post and Cancel. Insert and Edit keep
// it, since MarkModified sets it before it calls Edit.
void TQzDataSource::SetEditState(quint8 state, bool clearModified)
{
    m_editState = state;
    if (clearModified)
        m_modified = false;
    // The actions follow at once, before the frames react in AfterStateChange.
    emit OwnStateChanged();
}

void TQzDataSource::Insert()
{
    // Silently ignored outside browse, so a second call cannot overwrite input with defaults.
    if (m_editState != esBrowse)
        return;
    TDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->CanModify())
        return;
    DoBeforeStateChange();
    SetEditState(esInsert, false);
    // Defaults are shown between the state change and the notification, so an AfterStateChange
    // handler finds the controls filled.
    ShowDefaultValues();
    DoAfterStateChange();
}

void TQzDataSource::Edit()
{
    // A data set of another type, one that cannot be modified, an edit already under way or a
    // locked row leaves the state unchanged without an error.
    auto* collection = qobject_cast<TQzQueryCollection*>(DataSet());
    if (!collection || !collection->CanModify() || m_editState != esBrowse || collection->IsRowLocked())
        return;
    DoBeforeStateChange();
    SetEditState(esEdit, false);
    DoAfterStateChange();
}

void TQzDataSource::Post()
{
    // A handler or control that calls Post during a Post returns here instead of writing the row
    // twice.
    if (m_posting)
        return;
    if (m_editState == esBrowse)
        throw EDatabaseError(QString::fromLatin1(DBMessages::NotEditing));
    m_posting = true;
    // Lowers the flag on exceptions too; left up, it would block every later Post.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_posting};
    DoBeforeStateChange();
    if (m_editState == esEdit)
        UpdateRecord();
    else
        InsertRecord();
    // Reached only if writing did not throw. After a failed validation or statement the state and
    // the modified mark remain, so the user can correct the input and post again.
    SetEditState(esBrowse, true);
    DoAfterStateChange();
}

void TQzDataSource::Cancel()
{
    if (m_editState != esBrowse) {
        DoBeforeStateChange();
        SetEditState(esBrowse, true);
        DoAfterStateChange();
    }
    // Done in browse as well, so text typed into a control without starting an edit is also put
    // back to the field's value.
    for (const Entry& e : LiveControls())
        e.control->ReloadFromField();
}

// Returns the data set if its current row may be written, else null, on which Delete, Trash,
// Untrash, Disable and Enable do nothing. Being at the beginning and the end at once means there
// are no rows.
TQzCustomQueryColl* TQzDataSource::WritableCollection() const
{
    auto* collection = qobject_cast<TQzCustomQueryColl*>(DataSet());
    if (!collection || !collection->Active() || (collection->Bof() && collection->Eof()) || collection->IsRowLocked())
        return nullptr;
    return collection;
}

void TQzDataSource::Delete()
{
    if (TQzCustomQueryColl* collection = WritableCollection()) {
        TQzExecResult result;
        collection->DeleteRecord(wmCurrentKey, result);
    }
}

void TQzDataSource::Trash()
{
    if (TQzCustomQueryColl* collection = WritableCollection())
        collection->TrashRecord(wmCurrentKey);
}

void TQzDataSource::Untrash()
{
    if (TQzCustomQueryColl* collection = WritableCollection())
        collection->UntrashRecord(wmCurrentKey);
}

void TQzDataSource::Disable()
{
    if (TQzCustomQueryColl* collection = WritableCollection())
        collection->DisableRecord(wmCurrentKey);
}

void TQzDataSource::Enable()
{
    if (TQzCustomQueryColl* collection = WritableCollection())
        collection->EnableRecord(wmCurrentKey);
}

void TQzDataSource::Refresh()
{
    if (TDataSet* dataSet = DataSet())
        dataSet->Refresh();
}

void TQzDataSource::MarkModified()
{
    if (IsDataSetReadOnly())
        return;
    // Set before Edit, so the handlers that Edit fires already see the data as modified.
    m_modified = true;
    if (m_editState == esBrowse)
        Edit();
}

// The cast of a missing data set also gives null, so this throws rather than answers when none is
// assigned; MarkModified passes that error on.
bool TQzDataSource::IsDataSetReadOnly() const
{
    const auto* dataSet = qobject_cast<const TClientDataSet*>(DataSet());
    if (!dataSet)
        throw EQzInternalError(QStringLiteral("Dataset non di tipo TCustomClientDataSet o non assegnato"));
    return dataSet->ReadOnly();
}

void TQzDataSource::InsertRecord()
{
    TQzFieldValue values;
    CollectValues(values);
    // With no bound control there is nothing to write, so no statement is run.
    if (values.GetCount() == 0)
        return;
    auto* collection = qobject_cast<TQzCustomQueryColl*>(DataSet());
    if (!collection)
        throw EInvalidCast(kInvalidCast);
    TQzExecResult result;
    collection->InsertRecord(values, result);
}

void TQzDataSource::UpdateRecord()
{
    auto* collection = qobject_cast<TQzCustomQueryColl*>(DataSet());
    if (!collection)
        throw EInvalidCast(kInvalidCast);
    // Checked again although Edit did so: the row may have become locked, or another may be
    // current, since the edit began.
    if (collection->IsRowLocked())
        return;
    TQzFieldValue values;
    CollectValues(values);
    if (values.GetCount() == 0)
        return;
    TQzExecResult result;
    collection->UpdateRecord(values, wmCurrentKey, result);
}

// Asks each control to validate and then takes its value. The first invalid one gets the focus and
// stops the collection with an error, before a statement has run.
void TQzDataSource::CollectValues(TQzFieldValue& values)
{
    if (!qobject_cast<TQzCustomQueryColl*>(DataSet()))
        return;
    for (const Entry& e : LiveControls()) {
        QString message;
        if (!e.control->Validate(message)) {
            FocusFirstControl(e.widget);
            throw EQzError(message.isEmpty()
                               ? QStringLiteral("Il valore inserito non risulta valido")
                               : QStringLiteral("Il valore inserito non risulta valido (%1)").arg(message));
        }
        TQzVariant value;
        e.control->GetValue(value);
        // A control without a field is still validated but adds no value.
        if (const TField* field = e.control->GetField())
            values.SetValue(field->FieldName(), value.Value());
    }
}

// Removes entries whose widget has been destroyed and returns a copy, so callers can loop over it
// while controls register or unregister in the calls they make.
std::vector<TQzDataSource::Entry> TQzDataSource::LiveControls() const
{
    m_controls.erase(std::remove_if(m_controls.begin(), m_controls.end(), [](const Entry& e) { return !e.widget; }),
                     m_controls.end());
    return m_controls;
}

void TQzDataSource::RegisterControl(QWidget* control)
{
    // Widgets that do not offer the data control interface are ignored, as is one that is already
    // registered.
    auto* dataControl = dynamic_cast<IQzDataControl*>(control);
    if (!dataControl)
        return;
    for (const Entry& e : LiveControls())
        if (e.widget == control)
            return;
    // Both pointers refer to the same object, but only the widget reference notices its
    // destruction; the interface pointer may be used only after that check, as LiveControls makes
    // it.
    m_controls.push_back({control, dataControl});
}

void TQzDataSource::UnregisterControl(QWidget* control)
{
    m_controls.erase(std::remove_if(m_controls.begin(), m_controls.end(),
                                    [control](const Entry& e) { return !e.widget || e.widget == control; }),
                     m_controls.end());
}

int TQzDataSource::ControlCount() const { return static_cast<int>(LiveControls().size()); }

// The index counts live controls, so it shifts when an earlier one goes. Out of range gives null.
QWidget* TQzDataSource::Controls(int index) const
{
    const auto live = LiveControls();
    return index >= 0 && index < static_cast<int>(live.size()) ? live[static_cast<size_t>(index)].widget.data()
                                                                 : nullptr;
}

IQzDataControl* TQzDataSource::DataControl(int index) const
{
    const auto live = LiveControls();
    return index >= 0 && index < static_cast<int>(live.size()) ? live[static_cast<size_t>(index)].control : nullptr;
}

void TQzDataSource::ShowDefaultValues()
{
    for (const Entry& e : LiveControls())
        e.control->ShowDefaultValue();
}

QWidget* TQzDataSource::FirstControl() const
{
    const auto live = LiveControls();
    if (live.empty())
        return nullptr;
    // Tab order is the place in the window's focus chain.
    QHash<const QWidget*, int> order;
    QWidget* window = live.front().widget->window();
    QWidget* w = window;
    int n = 0;
    // The focus chain is a ring, so coming back to the window ends the walk; the count puts a
    // limit on it in case the window is never met again.
    do {
        order.insert(w, n++);
        w = w->nextInFocusChain();
    } while (w && w != window && n < 100000);
    QWidget* best = nullptr;
    for (const Entry& e : live) {
        if (!(e.widget->focusPolicy() & Qt::TabFocus))
            continue;
        // Positions run from 0 to n - 1, so the default n ranks a control missing from the chain
        // behind those found in it.
        if (!best || order.value(e.widget, n) < order.value(best, n))
            best = e.widget;
    }
    // If no control takes focus by Tab, the one registered first is returned.
    return best ? best : live.front().widget.data();
}
