#include "framework/QzCParamManager.h"

#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "framework/QzUUtil.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"

#include <QScopeGuard>

#include <climits>
#include <set>
#include <tuple>

namespace {

const char kParamArchiveSQL[] =
    "SELECT arc.IYXARID, arc.IYXARMAJOR, arc.IYXARMINOR, arc.IYXARRELEASE, arc.BYXARXMLFILE, arc.SYXARCODICE, "
    "arc.ILOCKED FROM TYXAR_XMLARCHIVIO arc INNER JOIN TYXLS_XMLLISTA lista ON (arc.IYXLSID = lista.IYXLSID) "
    "WHERE (lista.syxlscodice = 'QZ_PARAMS') and (arc.SYXARCODICE = :ApplCode) "
    "ORDER BY IYXARMAJOR desc, IYXARMINOR desc, IYXARRELEASE desc";
const char kUserSQL[] = "select IYUSRID from TYUSR_USER where SYUSRLOGIN = :username";
const char kSaveSQL[] =
    "UPDATE TYXAR_XMLARCHIVIO SET BYXARXMLFILE = :XMLValue WHERE (SYXARCODICE = 'USER') "
    "AND (IYXARMAJOR = :MajorVer) AND (IYXARMINOR = :MinorVer) AND (IYXARRELEASE = :ReleaseVer)";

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
    return part < 0 ? INT_MAX : part;
}

QString UserParamVersion()
{
    return VarToStr(QzGlobalValues().GetValue(QStringLiteral("UserParamVer")));
}

// The lines of a category and of the categories below it: depth blanks, code ";" name ";" caption.
void AddCategoryLines(const TXMLCategoryType& category, int depth, const QString& code, QStringList& lines)
{
    lines.append(QString(depth, u' ') + code + u';' + category.Name() + u';' + category.Caption());
    for (int i = 0; i < category.Count(); ++i)
        AddCategoryLines(category.Category(i), depth + 1, code, lines);
}

}  // namespace

TQzParamManager::TQzParamManager(QObject* owner) : QObject(owner)
{
    m_userDocument = NewUserMain();
}

TQzParamManager::~TQzParamManager() = default;

void TQzParamManager::SetUserName(const QString& value)
{
    m_userName = value.toUpper();
    m_userKey.clear();
}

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

void TQzParamManager::LoadArchiveXml(const QString& code, const QString& version, QDomDocument& document)
{
    const QString text = LoadArchiveText(code, version);
    QString error;
    int line = 0;
    if (!document.setContent(text, &error, &line))
        throw EQzInternalError(QStringLiteral("%1 versione %2: documento XML non valido (riga %3: %4)")
                                   .arg(code, version, QString::number(line), error));
}

QString TQzParamManager::GetUserKey()
{
    if (!m_userKey.isEmpty())
        return m_userKey;
    TSQLConnection& connection = CheckConnection();
    const bool wasOpen = connection.Connected();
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

bool TQzParamManager::LoadUserDocument()
{
    const QString text = LoadArchiveText(QStringLiteral("USER"), UserParamVersion());
    QDomDocument document;
    if (text.trimmed().isEmpty()) {
        m_userDocument = NewUserMain();
        return true;
    }
    if (document.setContent(text) && document.documentElement().tagName() == QLatin1String("UserMain")) {
        m_userDocument = document;
        return true;
    }
    m_userDocument = NewUserMain();
    const int answer = QzMessageDlg(QStringLiteral("Il file di configurazione dei parametri utente e' danneggiato: "
                                                   "tutte le impostazioni fatte verranno perse!"),
                                    mtWarning, {mbOK, mbCancel}, mbOK);
    return answer != 2;  // Cancel
}

void TQzParamManager::LoadParameters(TQzXMLParamList* list, QStringList* categoryLines)
{
    CheckConnection();
    if (list) {
        list->Clear();
        if (categoryLines)
            categoryLines->clear();
        for (const QString& line : ApplCodeList) {
            const qsizetype eq = line.indexOf(u'=');
            const QString code = (eq < 0 ? line : line.left(eq)).trimmed().toUpper();
            const QString version = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
            if (code.isEmpty())
                continue;
            QDomDocument document;
            LoadArchiveXml(code, version, document);
            TXMLApplicationType app = GetApplication(document);
            TXMLParametersType params = app.Parameters();
            for (int i = 0; i < params.Count(); ++i)
                LoadParamFromXML(params.Param(i), *list->Add(), app.Code());
            if (categoryLines) {
                categoryLines->append(app.Code() + QStringLiteral(";;") + app.Name());
                const TXMLCategoriesType categories = app.Categories();
                for (int i = 0; i < categories.Count(); ++i)
                    AddCategoryLines(categories.Category(i), 1, app.Code(), *categoryLines);
            }
        }
    }
    if (m_userName.isEmpty() || !list)
        return;
    if (!LoadUserDocument())
        return;
    // A later user or application of a name already seen is dropped.
    TXMLUserMainType main = GetUserMain(m_userDocument);
    std::set<QString> users;
    for (int i = 0; i < main.Count();) {
        TXMLUserType user = main.User(i);
        if (!users.insert(user.Id().toUpper()).second) {
            m_userDocument.documentElement().removeChild(user.Element());
            continue;
        }
        std::set<QString> appls;
        for (int j = 0; j < user.Count();) {
            TXMLUserApplType appl = user.UserAppl(j);
            if (!appls.insert(appl.Code().toUpper()).second) {
                QDomElement parent = user.Element();
                parent.removeChild(appl.Element());
                continue;
            }
            ++j;
        }
        ++i;
    }
    const QString key = GetUserKey();
    for (const QString& line : ApplCodeList) {
        const qsizetype eq = line.indexOf(u'=');
        const QString code = (eq < 0 ? line : line.left(eq)).trimmed().toUpper();
        if (code.isEmpty())
            continue;
        const TXMLUserApplType appl = FindUserAppl(m_userDocument, key, ApplicationCodeTag(code));
        for (int i = 0; i < appl.Count(); ++i) {
            const TXMLUserParamType param = appl.UserParam(i);
            const int index = list->IndexOfName(param.Name());
            if (index >= 0)
                list->Items(index)->SetValue(param.Text());
        }
    }
}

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
    WriteControls();
    const QString key = GetUserKey();
    std::vector<TQzXMLParam*> saved;
    for (int i = 0; i < m_params.Count(); ++i) {
        TQzXMLParam* p = m_params.Items(i);
        if (!p->Modified)
            continue;
        // Under the tagged code, where the load looks.
        SetUserParam(m_userDocument, p->Name, key, p->Value, ApplicationCodeTag(p->AppCode));
        saved.push_back(p);
    }
    const QString version = UserParamVersion();
    int major = 0, minor = 0, release = 0;
    ParseVersion(version, major, minor, release);
    TSQLQuery query;
    query.SetSQLConnection(&CheckConnection());
    query.SetSQL(QString::fromLatin1(kSaveSQL));
    TParam& xml = query.Params().ParamByName(QStringLiteral("XMLValue"));
    xml.DataType = ftMemo;
    xml.SetAsString(XMLDocumentText(m_userDocument));
    query.Params().ParamByName(QStringLiteral("MajorVer")).SetAsInteger(major);
    query.Params().ParamByName(QStringLiteral("MinorVer")).SetAsInteger(minor);
    query.Params().ParamByName(QStringLiteral("ReleaseVer")).SetAsInteger(release);
    if (query.ExecSQL() == 0)
        throw EQzInternalError(QStringLiteral("USER versione ") + version
                               + QStringLiteral(" non presente nel database"));
    for (TQzXMLParam* p : saved)
        p->Modified = false;
}
