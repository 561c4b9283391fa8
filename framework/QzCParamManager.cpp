/*
 * Loads the applications' parameters from XML documents archived in the database, lays the user's
 * own values over them, and lets the user edit and save them. LoadParameters fills the list
 * application by application and then applies the USER document; PushToGlobalValues publishes the
 * result by parameter name. The editor works on the same list: BuildWorkspace makes one control
 * for each visible parameter of a category, and WriteControls takes the values back before the
 * category changes or a save begins. SaveUserParameters writes the modified ones into the USER
 * document and updates its row. That document stays plain text after a load until UserDocument is
 * asked for a DOM.
 */
#include "framework/QzCParamManager.h"

#include "controls/DateEdit.h"
#include "framework/QzCSQLConnection.h"
#include "framework/QzFParams.h"
#include "framework/QzUConfig.h"
#include "framework/QzUForms.h"
#include "framework/QzUMessages.h"
#include "framework/QzUUtil.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTreeWidget>

#include <climits>
#include <exception>
#include <limits>
#include <new>
#include <tuple>

namespace {

// The order, newest version first, is something FindArchive relies on, both for its scan and for
// taking the first row when no version is asked.
const char kParamArchiveSQL[] =
    "SELECT arc.IYXARID, arc.IYXARMAJOR, arc.IYXARMINOR, arc.IYXARRELEASE, arc.BYXARXMLFILE, arc.SYXARCODICE, "
    "arc.ILOCKED FROM TYXAR_XMLARCHIVIO arc INNER JOIN TYXLS_XMLLISTA lista ON (arc.IYXLSID = lista.IYXLSID) "
    "WHERE (lista.syxlscodice = 'QZ_PARAMS') and (arc.SYXARCODICE = :ApplCode) "
    "ORDER BY IYXARMAJOR desc, IYXARMINOR desc, IYXARRELEASE desc";
// The dynamic property that ties a work-space control to its parameter.
const char kParamProperty[] = "QzParam";
// Width of the edit boxes, drop-downs and date edits of the work space.
constexpr int kControlWidth = 185;

// Drop-downs of these parameters store the item index, not the item text.
bool IsCurrencyFormat(const TQzXMLParam& param)
{
    return param.Name.compare(QLatin1String("QZP_CurrencyFormat"), Qt::CaseInsensitive) == 0
        || param.Name.compare(QLatin1String("QZP_NegCurrFormat"), Qt::CaseInsensitive) == 0;
}

// The day a date edit shows for a datetime value: its date, the empty date for a value that is none.
TDateTime ShownDay(const TQzXMLParam& param)
{
    double day = 0;
    return ParamDateTimeValue(param.Value, day) ? DateOf(day) : EmptyDate;
}

// The date edit holds a day only. The day shown unchanged leaves the stored value as it is, with its time (or, one
// that is no date, as it was stored); a new day keeps the stored time of day.
void TakeDate(TDateTime shown, TQzXMLParam& param)
{
    // Comparing with the day that PutValue showed tells an edit from an untouched box; without it,
    // a stored text that is no date would be overwritten just by leaving the category.
    if (shown == ShownDay(param))
        return;
    double stored = 0;
    // In a datetime the fraction counts away from zero. With 0.25 (six o'clock) stored, day 45010
    // becomes 45010.25 and day -2 becomes -2.25; adding it to -2 would give -1.75, which is
    // another day.
    const double time = ParamDateTimeValue(param.Value, stored) ? TimeOf(stored) : 0.0;
    param.SetValue(FloatToStr(shown >= 0 ? shown + time : shown - time));
}

// The text of an integer parameter's edit box as it is stored: a whole number of 32 bits, decimal, with or
// without a sign, blanks around it dropped; a null text for anything else, which the reading of the value would
// refuse.
QString IntegerText(const QString& typed)
{
    // " +12 " gives "+12"; "-" alone, an empty box and "2147483648" give the null text. The loop
    // admits only the digits 0 to 9, so a form such as "$1F" is refused before TryStrToInt is
    // asked.
    const QString text = typed.trimmed();
    const qsizetype from = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (text.size() == from)
        return {};
    for (qsizetype i = from; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return {};
    int value = 0;
    return TryStrToInt(text, value) ? text : QString();
}

// The text of a real parameter's edit box as it is stored: blanks around it dropped, as typed otherwise (a comma
// or a full stop before the fraction, the other grouping thousands); a null text for one that is no number.
QString RealText(const QString& typed)
{
    // The parsed number serves only as a test. The typed text is what gets stored, so its
    // separators are kept.
    const QString text = typed.trimmed();
    double value = 0;
    return ParamRealValue(text, value) ? text : QString();
}

bool IsNumber(const TQzXMLParam& param)
{
    return param.ParamType == qptInteger || param.ParamType == qptReal;
}

QString UnsupportedControl(const QWidget* control)
{
    return QStringLiteral("Controllo %1 non supportato").arg(QString::fromLatin1(control->metaObject()->className()));
}

const char kUserSQL[] = "select IYUSRID from TYUSR_USER where SYUSRLOGIN = :username";
const char kSaveSQL[] =
    "UPDATE TYXAR_XMLARCHIVIO SET BYXARXMLFILE = :XMLValue WHERE (SYXARCODICE = 'USER') "
    "AND (IYXARMAJOR = :MajorVer) AND (IYXARMINOR = :MinorVer) AND (IYXARRELEASE = :ReleaseVer)";

// A null field gives an empty text. A field held as bytes is decoded as UTF-8; the cast to
// TBlobField is made only for that kind of storage.
QString ArchivedText(const TField* field)
{
    if (field->IsNull())
        return {};
    if (field->Storage() == TStorageKind::Bytes)
        return QString::fromUtf8(static_cast<const TBlobField*>(field)->AsBytes());
    return field->AsString();
}

// A wanted version part left out (-1) takes any number.
int Wanted(int part)
{
    // Version parts 3, 1, -1 become 3, 1, INT_MAX: 3.1.7 is then not newer than wanted, while
    // 3.2.0 still is.
    return part < 0 ? INT_MAX : part;
}

// Both the load and the save of the USER document take its version from here, so "UserParamVer"
// has to be among the global values before either runs.
QString UserParamVersion()
{
    return VarToStr(QzGlobalValues().GetValue(QStringLiteral("UserParamVer")));
}

// The code of a line "code=version", upper-cased.
QString CodeOfLine(const QString& line)
{
    // "alunni = 3.1" gives "ALUNNI"; a line without "=" is all code. A blank line gives an empty
    // code, which the callers skip.
    const qsizetype eq = line.indexOf(u'=');
    return (eq < 0 ? line : line.left(eq)).trimmed().toUpper();
}

}  // namespace

// Starts with a new user document, so UserDocument and a save have one to work on even before a
// load.
TQzParamManager::TQzParamManager(QObject* owner) : QObject(owner)
{
    m_userDocument = NewUserMain();
}

// Closing the editor only hides it, so its life ends here, with the manager.
TQzParamManager::~TQzParamManager()
{
    delete m_editor.data();
}

// The cached key belongs to the previous name; dropping it makes GetUserKey look the new one up.
// The parameters are not reloaded here.
void TQzParamManager::SetUserName(const QString& value)
{
    m_userName = value.toUpper();
    m_userKey.clear();
}

// Loads and publishes at once only when the connection is already open and a user is set. In
// another order, with the name set later for instance, PushToGlobalValues has to be called
// separately.
void TQzParamManager::SetDBConnection(TSQLConnection* connection)
{
    m_connection = connection;
    if (connection && connection->Connected() && !m_userName.isEmpty())
        PushToGlobalValues();
}

TSQLConnection& TQzParamManager::CheckConnection() const
{
    if (!m_connection)
        throw EQzInternalError(QStringLiteral("TQzParamManager.DBConnection non assegnata"));
    return *m_connection;
}

// Leaves the query open on the chosen row, which LoadArchiveText relies on to read the document
// from it. A code with no row at all and a code with only newer versions than the wanted one raise
// different errors.
int TQzParamManager::FindArchive(TSQLQuery& query, const QString& code, const QString& version)
{
    query.Close();
    query.SetSQLConnection(&CheckConnection());
    query.SetSQL(QString::fromLatin1(kParamArchiveSQL));
    query.Params().ParamByName(QStringLiteral("ApplCode")).SetAsString(code);
    query.Open();
    if (query.IsEmpty())
        throw EQzInternalError(QStringLiteral("Applicazione ") + code + QStringLiteral(" non presente"));
    TField* id = query.FieldByName(QStringLiteral("IYXARID"));
    if (version.trimmed().isEmpty())
        return id->AsInteger();
    int major = 0, minor = 0, release = 0;
    ParseVersion(version, major, minor, release);
    const std::tuple<int, int, int> wanted{Wanted(major), Wanted(minor), Wanted(release)};
    TField* fMajor = query.FieldByName(QStringLiteral("IYXARMAJOR"));
    TField* fMinor = query.FieldByName(QStringLiteral("IYXARMINOR"));
    TField* fRelease = query.FieldByName(QStringLiteral("IYXARRELEASE"));
    // Newest first: the first row not newer than the wanted version.
    for (; !query.Eof(); query.Next()) {
        // Tuples compare major first, then minor, then release. With 3.1.0 wanted and rows 3.2.0,
        // 3.0.9 and 2.8.0, the scan stops at 3.0.9.
        const std::tuple<int, int, int> row{fMajor->AsInteger(), fMinor->AsInteger(), fRelease->AsInteger()};
        if (row <= wanted)
            return id->AsInteger();
    }
    throw EQzInternalError(code + QStringLiteral(" versione ") + version + QStringLiteral(" non presente nel database"));
}

QString TQzParamManager::LoadArchiveText(const QString& code, const QString& version)
{
    TSQLQuery query;
    FindArchive(query, code, version);
    return ArchivedText(query.FieldByName(QStringLiteral("BYXARXMLFILE")));
}

// Adds the code and version to a syntax error, which by itself does not tell which document
// failed. The caller's document is replaced only when the parsing succeeds.
void TQzParamManager::LoadArchiveXml(const QString& code, const QString& version, QDomDocument& document)
{
    try {
        document = ParseParamDocument(LoadArchiveText(code, version));
    } catch (const EQzXMLSyntaxError& e) {
        throw EQzInternalError(QStringLiteral("%1 versione %2: ").arg(code, version) + e.Message());
    }
}

// The key is "U_" and the user's number, so number 42 gives "U_42". It is looked up once and kept
// until the user name changes.
QString TQzParamManager::GetUserKey()
{
    if (!m_userKey.isEmpty())
        return m_userKey;
    TSQLConnection& connection = CheckConnection();
    const bool wasOpen = connection.Connected();
    // Leaves the connection as it was found, on an exception too. The query is declared after this
    // guard, so it is destroyed before the guard closes the connection.
    auto restore = qScopeGuard([&] {
        if (!wasOpen)
            connection.Close();
    });
    connection.Open();
    TSQLQuery query;
    query.SetSQLConnection(&connection);
    query.SetSQL(QString::fromLatin1(kUserSQL));
    query.Params().ParamByName(QStringLiteral("username")).SetAsString(m_userName);
    query.Open();
    if (query.IsEmpty())
        throw EQzInternalError(QStringLiteral("L'utente %1 non esiste").arg(m_userName));
    m_userKey = QStringLiteral("U_") + query.Field(0)->AsString();
    return m_userKey;
}

// The pointers lead to the list's own items, in list order, so edits made through them change the
// list. Code and category must match exactly, case included.
std::vector<TQzXMLParam*> TQzParamManager::ParamsOfCategory(const TQzXMLParamList& list, const QString& code,
                                                           const QString& category)
{
    std::vector<TQzXMLParam*> result;
    for (int i = 0; i < list.Count(); ++i) {
        TQzXMLParam* p = list.Items(i);
        if (p->AppCode == code && p->Category == category)
            result.push_back(p);
    }
    return result;
}

// Turns the text kept by the load into a DOM the first time it is asked for; from then on a save
// works on the DOM instead of the text. If parsing fails, the text stays pending and unchanged.
QDomDocument& TQzParamManager::UserDocument()
{
    if (!m_userTextPending)
        return m_userDocument;
    try {
        // The load read this text by the same rules.
        m_userDocument = ParseParamDocument(m_userText);
    } catch (const EQzXMLSyntaxError& e) {
        throw EQzInternalError(QStringLiteral("USER: ") + e.Message());
    }
    m_userText.clear();
    m_userTextPending = false;
    DropRepeatedUsers(m_userDocument);
    return m_userDocument;
}

// Returns false only when the user cancels at the warning of a damaged document. A missing user is
// reported by exception, after the document has been looked at.
bool TQzParamManager::LoadUserValues(TQzXMLParamList& list)
{
    const QString text = LoadArchiveText(QStringLiteral("USER"), UserParamVersion());
    // The key is asked before the text is read, the values being read in the same pass; a user who does not
    // exist is told after the warning of a damaged document, as the load has always done.
    QString key;
    std::exception_ptr keyError;
    try {
        key = GetUserKey();
    } catch (...) {
        keyError = std::current_exception();
    }
    // Stays empty when the key could not be found; the text is still read below, to learn whether
    // it is damaged.
    QStringList codes;
    if (!keyError) {
        for (const QString& line : std::as_const(ApplCodeList))
            if (const QString code = CodeOfLine(line); !code.isEmpty())
                codes.append(ApplicationCodeTag(code));
    }
    // Reset before reading: an empty or damaged text leaves the new document in place, and only a
    // text that was read successfully becomes the pending one.
    m_userText.clear();
    m_userTextPending = false;
    m_userDocument = NewUserMain();
    if (!text.trimmed().isEmpty()) {
        if (!LoadUserValuesText(text, key, codes, list)) {
            const int answer = QzMessageDlg(QStringLiteral("Il file di configurazione dei parametri utente e' "
                                                           "danneggiato: tutte le impostazioni fatte verranno perse!"),
                                            mtWarning, {mbOK, mbCancel}, mbOK);
            if (answer == 2)  // Cancel
                return false;
        } else {
            m_userText = text;
            m_userTextPending = true;
        }
    }
    if (keyError)
        std::rethrow_exception(keyError);
    return true;
}

// The applications come first because the user's values are laid over parameters already in the
// list. Without a user name the list keeps the applications' own values; without a list only the
// connection is checked.
void TQzParamManager::LoadParameters(TQzXMLParamList* list, QStringList* categoryLines)
{
    CheckConnection();
    if (list) {
        list->Clear();
        if (categoryLines)
            categoryLines->clear();
        for (const QString& line : ApplCodeList) {
            const QString code = CodeOfLine(line);
            const qsizetype eq = line.indexOf(u'=');
            // "ALUNNI=3.1" asks for 3.1 or the nearest older version; "ALUNNI" alone leaves the
            // version empty, which takes the newest.
            const QString version = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
            if (code.isEmpty())
                continue;
            try {
                LoadApplicationParams(LoadArchiveText(code, version), *list, categoryLines);
            } catch (const EQzXMLSyntaxError& e) {
                throw EQzInternalError(QStringLiteral("%1 versione %2: ").arg(code, version) + e.Message());
            }
        }
    }
    if (m_userName.isEmpty() || !list)
        return;
    LoadUserValues(*list);
}

// Clears and reloads the list first, so edits not yet saved are dropped.
void TQzParamManager::PushToGlobalValues()
{
    LoadParameters(&m_params);
    for (int i = 0; i < m_params.Count(); ++i) {
        const TQzXMLParam* p = m_params.Items(i);
        QzGlobalValues().SetValue(p->Name, ParamValueAsVariant(*p));
    }
}

void TQzParamManager::SaveUserParameters()
{
    // Takes over what is still only in the controls on screen. A refused value can throw here,
    // before anything is collected or written.
    if (m_editor)
        WriteControls(m_editor->sbWorkSpace);
    const QString key = GetUserKey();
    // Remembered so that, after the update, exactly the parameters written are marked as saved.
    std::vector<TQzXMLParam*> saved;
    for (int i = 0; i < m_params.Count(); ++i) {
        TQzXMLParam* p = m_params.Items(i);
        if (!p->Modified)
            continue;
        // Before anything is written: a value the next load would not read as itself. One the document holds
        // already stays as it is.
        if (p->StoredValue != p->Value)
            if (const QString refusal = UnsavableParamValue(*p); !refusal.isEmpty())
                throw EQzError(refusal);
        saved.push_back(p);
    }
    const QString version = UserParamVersion();
    int major = 0, minor = 0, release = 0;
    ParseVersion(version, major, minor, release);
    QString text;
    try {
        // Under the tagged code, where the load looks. A document still held as its text is written over that
        // text: its DOM would cost many times its size.
        if (m_userTextPending) {
            TXMLUserParamChanges changes;
            for (const TQzXMLParam* p : saved)
                changes.Set(p->Name, key, p->Value, ApplicationCodeTag(p->AppCode));
            text = changes.WriteOver(m_userText);
        } else {
            // The pass changes the held document before the update runs. If the update fails, the
            // parameters are still marked modified, so the next save sets them again.
            TXMLUserParamPass pass(m_userDocument);
            for (const TQzXMLParam* p : saved)
                pass.Set(p->Name, key, p->Value, ApplicationCodeTag(p->AppCode));
            text = XMLDocumentText(m_userDocument);
        }
        TSQLQuery query;
        query.SetSQLConnection(&CheckConnection());
        query.SetSQL(QString::fromLatin1(kSaveSQL));
        TParam& xml = query.Params().ParamByName(QStringLiteral("XMLValue"));
        xml.DataType = ftMemo;
        xml.SetAsString(text);
        query.Params().ParamByName(QStringLiteral("MajorVer")).SetAsInteger(major);
        query.Params().ParamByName(QStringLiteral("MinorVer")).SetAsInteger(minor);
        query.Params().ParamByName(QStringLiteral("ReleaseVer")).SetAsInteger(release);
        // The statement only updates, it never inserts: no row touched means that the archive has
        // no USER document of this version.
        if (query.ExecSQL() == 0)
            throw EQzInternalError(QStringLiteral("USER versione ") + version
                                   + QStringLiteral(" non presente nel database"));
    } catch (const std::bad_alloc&) {
        throw EQzError(QStringLiteral("Memoria insufficiente per salvare i parametri utente: il documento salvato è "
                                      "rimasto com'era"));
    } catch (const EQzXMLSyntaxError& e) {
        throw EQzInternalError(QStringLiteral("USER: ") + e.Message());
    }
    // The pending text must follow what the database now holds; otherwise the next save would be
    // written over the old text and undo this one.
    if (m_userTextPending)
        m_userText = std::move(text);
    // Done only after the update went through, so a failed save leaves the parameters modified for
    // another try. The new StoredValue also exempts an unchanged value from the check for
    // unsavable ones.
    for (TQzXMLParam* p : saved) {
        p->Modified = false;
        p->StoredValue = p->Value;
    }
}

// ---- the editor ----------------------------------------------------------------------------------------------

TfmQzParams* TQzParamManager::Editor()
{
    if (!m_editor) {
        m_editor = QzCreateForm<TfmQzParams>(this);
        // The manager keeps its editor: closing only hides it.
        m_editor->SetFreeOnClose(false);
    }
    return m_editor;
}

// Each showing reads the parameters and the category lines again from the database; the tree is
// filled from those lines before the form appears.
int TQzParamManager::ShowEditor()
{
    LoadParameters(&m_params, &m_categoryLines);
    TfmQzParams* editor = Editor();
    FillCategoryTree(editor->tvCategories);
    return editor->ShowModal();
}

void TQzParamManager::ValueChanged()
{
    if (m_editor)
        m_editor->buApply->setEnabled(true);
}

void TQzParamManager::ShowParamHelp(QWidget* control)
{
    const TQzXMLParam* param = ParamOfControl(control);
    if (m_editor && param)
        m_editor->meHelp->setPlainText(param->Help);
}

// A handler that clears canContinue keeps the parameter out of the work space: it gets neither
// label nor control.
void TQzParamManager::DoBeforeCreateCtrl(TQzXMLParam* param, bool& canContinue)
{
    if (BeforeCreateCtrl)
        BeforeCreateCtrl(param, canContinue);
}

// Runs when the control is filled, connected and shown, so a value changed by the handler counts
// as an edit and enables the Apply button.
void TQzParamManager::DoAfterCreateCtrl(QWidget* control, TQzXMLParam* param)
{
    if (AfterCreateCtrl)
        AfterCreateCtrl(control, param);
}

void TQzParamManager::DoCheckValue(QWidget* control, TQzXMLParam* param, bool& canContinue)
{
    if (OnCheckValue)
        OnCheckValue(control, param, canContinue);
}

// A handler that clears useDefault supplies the items itself, and the parameter's own ListValues
// are not added.
void TQzParamManager::DoFillListParam(QWidget* control, TQzXMLParam* param, bool& useDefault)
{
    if (OnFillListParam)
        OnFillListParam(control, param, useDefault);
}

void TQzParamManager::DoReadParam(QWidget* control, TQzXMLParam* param, bool& useDefault)
{
    if (OnReadParam)
        OnReadParam(control, param, useDefault);
}

// A handler that clears useDefault does the storing itself: TakeValue then reports success without
// looking at the control, number check included.
void TQzParamManager::DoWriteParam(QWidget* control, TQzXMLParam* param, bool& useDefault)
{
    if (OnWriteParam)
        OnWriteParam(control, param, useDefault);
}

// Gives null for a widget without the property, such as the labels, which is how WriteControls and
// the event filter pass over them.
TQzXMLParam* TQzParamManager::ParamOfControl(const QWidget* control)
{
    if (!control)
        return nullptr;
    return static_cast<TQzXMLParam*>(control->property(kParamProperty).value<void*>());
}

// The property holds the bare address and does not own the parameter. It goes in as TQzXMLParam*,
// the type ParamOfControl casts back to.
void TQzParamManager::SetParamOfControl(QWidget* control, TQzXMLParam* param)
{
    control->setProperty(kParamProperty, QVariant::fromValue(static_cast<void*>(param)));
}

// A read-only parameter is closed to everyone. For an administrative application it is the
// connection's login that must be ADMIN, in upper or lower case, not this manager's user name;
// with no connection the answer is no.
bool TQzParamManager::CanEdit(const TQzXMLParam& param) const
{
    if (param.ReadOnly)
        return false;
    // Shared values of an administrative application: its parameters carry the tagged code, as the user document
    // does.
    if (!IsAdminApplication(ApplicationCodeTag(param.AppCode)))
        return true;
    const auto* connection = qobject_cast<const TQzSQLConnection*>(m_connection.data());
    return connection && connection->UserName.compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0;
}

void TQzParamManager::PutValue(QWidget* control, TQzXMLParam* param)
{
    bool useDefault = true;
    DoReadParam(control, param, useDefault);
    if (!useDefault)
        return;
    auto* combo = qobject_cast<QComboBox*>(control);
    if (combo && IsCurrencyFormat(*param)) {
        // The stored value is the item's position from 0, so "2" selects the third item; a text
        // that is no number selects the first.
        combo->setCurrentIndex(StrToIntDef(param->Value.trimmed(), 0));
        return;
    }
    // The date edit is a line edit too: it goes first.
    if (auto* date = qobject_cast<TCustomDateEdit*>(control)) {
        date->SetDate(ShownDay(*param));
    } else if (combo) {
        // A stored text that is not among the items gives -1, which leaves the drop-down with
        // nothing selected. Values are held with their entities escaped, so they are unescaped to
        // match what is shown.
        combo->setCurrentIndex(combo->findText(UnescapeEntities(param->Value), Qt::MatchExactly));
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        check->setChecked(param->Value == QLatin1String("1"));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(UnescapeEntities(param->Value));
    } else {
        throw EQzInternalError(UnsupportedControl(control));
    }
}

// Returns false only when an enabled box of a numeric parameter holds no acceptable number; the
// parameter then keeps its previous value and the caller reports it.
bool TQzParamManager::TakeValue(QWidget* control, TQzXMLParam* param)
{
    bool useDefault = true;
    DoWriteParam(control, param, useDefault);
    if (!useDefault)
        return true;
    auto* combo = qobject_cast<QComboBox*>(control);
    if (combo && IsCurrencyFormat(*param)) {
        param->SetValue(QString::number(combo->currentIndex()));
        return true;
    }
    // A date edit passes this cast too, which is why the number check below excludes it and the
    // date branch is tried before the plain edit.
    auto* edit = qobject_cast<QLineEdit*>(control);
    // A disabled box holds the stored value as it was, which no one here can mend.
    if (edit && !qobject_cast<TCustomDateEdit*>(control) && IsNumber(*param) && edit->isEnabled()) {
        const QString text = param->ParamType == qptInteger ? IntegerText(edit->text()) : RealText(edit->text());
        if (text.isNull())
            return false;
        param->SetValue(text);
        return true;
    }
    if (auto* date = qobject_cast<TCustomDateEdit*>(control))
        TakeDate(date->GetDate(), *param);
    else if (combo)
        param->SetValue(combo->currentIndex() < 0 ? QString() : EscapeEntities(combo->currentText()));
    else if (auto* check = qobject_cast<QCheckBox*>(control))
        param->SetValue(check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    else if (edit)
        param->SetValue(EscapeEntities(edit->text()));
    else
        throw EQzInternalError(UnsupportedControl(control));
    return true;
}

// Stops at the first refused control; the values of those before it are already in their
// parameters by then.
void TQzParamManager::WriteControls(QScrollArea* workspace)
{
    QWidget* box = workspace ? workspace->widget() : nullptr;
    if (!box)
        return;
    // Direct children only: the inner widgets of a composite control, such as a drop-down's list,
    // are not parameters' controls.
    const QList<QWidget*> controls = box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        TQzXMLParam* param = ParamOfControl(control);
        if (!param)
            continue;
        bool allowed = true;
        DoCheckValue(control, param, allowed);
        if (!allowed) {
            if (!CanFocus(control))
                return;
            control->setFocus();
            throw EQzError(QStringLiteral("Valore non ammesso (%1)").arg(param->Caption));
        }
        if (!TakeValue(control, param)) {
            // Never stored: the text stays in its box to be mended.
            if (CanFocus(control))
                control->setFocus();
            // TakeValue refuses numeric parameters only, so one that is not real is an integer and
            // the message gives the 32-bit range.
            if (param->ParamType == qptReal)
                throw EQzError(QStringLiteral("Valore non ammesso (%1): indicare un numero").arg(param->Caption));
            throw EQzError(QStringLiteral("Valore non ammesso (%1): indicare un numero intero da %2 a %3")
                               .arg(param->Caption)
                               .arg(std::numeric_limits<qint32>::min())
                               .arg(std::numeric_limits<qint32>::max()));
        }
    }
}

void TQzParamManager::FillCategoryTree(QWidget* tree)
{
    auto* view = qobject_cast<QTreeWidget*>(tree);
    if (!view)
        return;
    // Keeps the tree from announcing current-item changes while it is emptied and refilled.
    const QSignalBlocker quiet(view);
    view->clear();
    // The last node of each level so far: a line's leading blanks give its level.
    QList<QTreeWidgetItem*> last;
    for (const QString& line : std::as_const(m_categoryLines)) {
        qsizetype level = 0;
        while (level < line.size() && (line[level] == u' ' || line[level] == u'\t'))
            ++level;
        const QString text = line.mid(level);
        if (text.trimmed().isEmpty())
            continue;
        // A line can go at most one level below the line before it: three blanks right after a
        // top-level line still make a child of that line, at level 1.
        level = std::min<qsizetype>(level, last.size());
        auto* item = level == 0 ? new QTreeWidgetItem(view) : new QTreeWidgetItem(last[level - 1]);
        // Drops the nodes at this level and deeper, so that a later indented line attaches to this
        // branch and not to an earlier one.
        last.resize(level);
        last.append(item);
        // The first two fields identify the node, the third is the text shown. value() gives an
        // empty text for a missing field, so a short line does no harm to the split.
        const QStringList parts = text.split(u';');
        const TQzCategNode node{parts.value(0).trimmed(), parts.value(1).trimmed()};
        TfmQzParams::SetNodeData(item, node);
        item->setText(0, parts.value(2).trimmed());
    }
    view->expandAll();
    view->setCurrentItem(nullptr);
}

void TQzParamManager::BuildWorkspace(QScrollArea* workspace, const TQzCategNode* node)
{
    if (!workspace || !node)
        return;
    // The values of the category being left stay in the parameters.
    WriteControls(workspace);
    // A refusal thrown above ends the method before this point, so the old controls and the text
    // to be mended are still on screen.
    const std::vector<TQzXMLParam*> params = ParamsOfCategory(m_params, node->AppCode, node->Category);
    QWidget* box = workspace->widget();
    if (!box) {
        box = new QWidget;
        workspace->setWidget(box);
    }
    // Deletes the previous category's labels and controls at once, together with their connections
    // to this manager.
    qDeleteAll(box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    const int clientWidth = workspace->viewport()->width();
    int y = 8;
    for (TQzXMLParam* param : params) {
        if (!param->Visible)
            continue;
        bool canContinue = true;
        DoBeforeCreateCtrl(param, canContinue);
        if (!canContinue)
            continue;
        QWidget* control = nullptr;
        if (param->ParamType == qptBoolean) {
            auto* check = new QCheckBox(param->Caption, box);
            // A check box carries its own caption and spans the width, never less than 20 pixels;
            // other types get a label at 8 and the control at 160.
            check->setGeometry(8, y + 4, std::max(clientWidth - 20, 20), check->sizeHint().height());
            control = check;
        } else {
            auto* label = new QLabel(param->Caption, box);
            label->setObjectName(QStringLiteral("lb") + param->Name);
            label->move(8, y + 4);
            label->adjustSize();
            label->show();
            if (param->ParamType == qptEnum) {
                auto* combo = new QComboBox(box);
                combo->setEditable(false);
                bool useDefault = true;
                DoFillListParam(combo, param, useDefault);
                if (useDefault && !param->ListValues.isEmpty())
                    combo->addItems(param->ListValues.split(u';'));
                control = combo;
            } else if (param->ParamType == qptDateTime) {
                control = new TDateEdit(box);
            } else {
                control = new QLineEdit(box);
            }
            control->setGeometry(160, y, kControlWidth, control->sizeHint().height());
            label->setBuddy(control);
        }
        control->setObjectName(param->Name);
        control->setEnabled(CanEdit(*param));
        // Filled before the change signals are connected below; otherwise showing a category would
        // already enable the Apply button.
        PutValue(control, param);
        SetParamOfControl(control, param);
        control->installEventFilter(this);
        // One reaction for each kind of control. The date edit is tested before the line edit
        // because it is one too and would otherwise be caught by the last branch.
        const auto changed = [this] { ValueChanged(); };
        if (auto* check = qobject_cast<QCheckBox*>(control))
            connect(check, &QCheckBox::toggled, this, changed);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            connect(combo, &QComboBox::currentIndexChanged, this, changed);
        else if (auto* date = qobject_cast<TCustomDateEdit*>(control))
            date->OnChange = changed;
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            connect(edit, &QLineEdit::textChanged, this, changed);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        control->show();
        DoAfterCreateCtrl(control, param);
        // The next row starts 6 pixels below this control: one 22 pixels high at 8 puts it at 36.
        y += control->height() + 6;
    }
    // Makes the box tall enough for the rows, so the scroll area can reach the last one.
    box->setMinimumHeight(y);
}

// Only observes: the event is passed to the base class, so the control still gets its focus.
bool TQzParamManager::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a control shows its parameter's help.
    if (event->type() == QEvent::FocusIn)
        if (auto* control = qobject_cast<QWidget*>(watched); ParamOfControl(control))
            ShowParamHelp(control);
    return QObject::eventFilter(watched, event);
}
