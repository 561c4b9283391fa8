/*
 * Holds the process-wide configuration in one static ConfigUnit: the installation folder, the
 * named global values, the image library name and the database connection. The free accessors run
 * QzConfig::Initialize first, so the order in which callers reach them does not matter. Setting a
 * global value stores it and then lets TQzGlobalVal::Apply carry it into the format settings or
 * the image library name.
 */
#include "framework/QzUConfig.h"

#include "framework/QzUUtil.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/FormatSettingsChange.h"
#include "platform/Registry.h"
#include "platform/Variant.h"

#include "platform/sql/SQLConnection.h"

#include <QPointer>

#include <memory>

namespace {

struct ConfigUnit {
    std::unique_ptr<TQzParam> param;
    std::unique_ptr<TQzGlobalValuesManager> values;
    QString imageDllName;
    QPointer<TSQLConnection> connection;
    bool initialized = false;
};

ConfigUnit& Unit()
{
    static ConfigUnit unit;
    return unit;
}

bool SameNameAscii(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        // Folds only a to z, so "loginTry" equals "LOGINTRY", while accented letters must match
        // exactly.
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

bool IsBlankText(const QString& text)
{
    // Control characters count as blank like the space, and an empty text is blank too.
    for (QChar c : text)
        if (c.unicode() > u' ')
            return false;
    return true;
}

// A date pattern beginning with "ddddd" stands for the start-up locale's own pattern.
QString DatePattern(const QString& text, int localeConstant)
{
    // The match is exact in case, and whatever follows the five letters is dropped: "ddddd hh"
    // gives the locale's pattern alone.
    if (text.left(5) == QLatin1String("ddddd"))
        return GetLocaleInfo(localeConstant);
    return text;
}

}  // namespace

// ---- TQzParam ----

QString TQzParam::GetMainDir()
{
    // AddTrailingBackslash makes even a missing value non-empty, so a failed lookup is remembered
    // as well and the registry is not asked again.
    if (m_mainDir.isEmpty()) {
        TRegistry reg(KEY_READ);
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        QString value;
        if (reg.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\NorvaCorlano\\")))
            value = reg.ReadString(QStringLiteral("MainDir"));
        m_mainDir = AddTrailingBackslash(value);
    }
    return m_mainDir;
}

QString TQzParam::GetLibDir()
{
    return GetMainDir() + QLatin1String("LIB/");
}

QString TQzParam::GetEtcDir()
{
    return GetMainDir() + QLatin1String("ETC/");
}

// ---- TQzGlobalVal ----

void TQzGlobalVal::SetValue(const QVariant& value)
{
    m_value = value;
    Apply();
}

void TQzGlobalVal::Apply()
{
    const QString text = VarToStr(m_value);
    // A blank value stays stored but leaves the settings as they were. Past this point the text
    // has at least one character, which the text[0] reads below need.
    if (IsBlankText(text))
        return;

    TFormatSettings& fs = FormatSettings();
    const auto is = [this](const char* name) { return SameNameAscii(m_name, QString::fromLatin1(name)); };
    // The date formats and separator reach the open date edits, as a system settings change would.
    if (is("QZP_LongDateFormat")) {
        fs.LongDateFormat = DatePattern(text, LOCALE_SLONGDATE);
        NotifyFormatSettingsChanged();
    } else if (is("QZP_ShortDateFormat")) {
        fs.ShortDateFormat = DatePattern(text, LOCALE_SSHORTDATE);
        NotifyFormatSettingsChanged();
    } else if (is("QZP_ShortTimeFormat")) {
        // A pattern beginning with a small "t" is not taken over; the current time format stays.
        if (!text.startsWith(u't'))
            fs.ShortTimeFormat = text;
    } else if (is("QZP_LongTimeFormat")) {
        if (!text.startsWith(u't'))
            fs.LongTimeFormat = text;
    } else if (is("QZP_CurrencyString"))
        fs.CurrencyString = text;
    else if (is("QZP_CurrencyFormat"))
        fs.CurrencyFormat = static_cast<quint8>(VarAsInteger(m_value) & 0xFF);
    else if (is("QZP_NegCurrFormat"))
        fs.NegCurrFormat = static_cast<quint8>(VarAsInteger(m_value) & 0xFF);
    else if (is("QZP_CurrencyDecimals"))
        fs.CurrencyDecimals = static_cast<quint8>(VarAsInteger(m_value) & 0xFF);
    else if (is("QZP_ThousandSeparator"))
        fs.ThousandSeparator = text[0];
    else if (is("QZP_DecimalSeparator"))
        fs.DecimalSeparator = text[0];
    else if (is("QZP_DateSeparator")) {
        // Only the first character counts: "/-" gives "/".
        fs.DateSeparator = text[0];
        NotifyFormatSettingsChanged();
    } else if (is("QZP_TimeSeparator"))
        fs.TimeSeparator = text[0];
    else if (is("ImageDLLName"))
        Unit().imageDllName = text;
}

// ---- TQzGlobalValuesManager ----

TQzGlobalValuesManager::TQzGlobalValuesManager()
{
    SetValue(QStringLiteral("QZP_TransTry"), 0);
    SetValue(QStringLiteral("QZP_TransTryTime"), 0);
    SetValue(QStringLiteral("QZP_WaitForSearch"), 0);
    SetValue(QStringLiteral("QZP_LoginTry"), 3);
    // This one passes through Apply into the static unit, so the image library name is set as soon
    // as the manager exists.
    SetValue(QStringLiteral("ImageDLLName"), QStringLiteral("QzLCommon.dll"));
    SetValue(QStringLiteral("UserParamVer"), QStringLiteral("1.0.0"));
}

TQzGlobalValuesManager::~TQzGlobalValuesManager()
{
    // The manager owns its entries; pointers from SetValue and Item die with it.
    qDeleteAll(m_items);
}

TQzGlobalVal* TQzGlobalValuesManager::SetValue(const QString& name, const QVariant& value)
{
    const int index = IndexOf(name);
    TQzGlobalVal* item = nullptr;
    // Entries are separate heap objects, so a pointer returned earlier stays good when the list
    // grows, and setting a known name again keeps its entry and its place.
    if (index < 0) {
        item = new TQzGlobalVal(name);
        m_items.append(item);
    } else {
        item = m_items[index];
    }
    item->SetValue(value);
    return item;
}

int TQzGlobalValuesManager::IndexOf(const QString& name) const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (SameNameAscii(m_items[i]->Name(), name))
            return i;
    return -1;
}

void TQzGlobalValuesManager::GetValue(const QString& name, QVariant& value) const
{
    const int index = IndexOf(name);
    // Thrown before value is touched, so the caller's variable keeps its content.
    if (index < 0)
        throw ERangeError(QStringLiteral("Variabile inesistente (%1)").arg(name));
    value = m_items[index]->Value();
}

QVariant TQzGlobalValuesManager::GetValue(const QString& name) const
{
    QVariant value;
    GetValue(name, value);
    return value;
}

// ---- unit state ----

namespace QzConfig {

void Initialize()
{
    ConfigUnit& unit = Unit();
    if (unit.initialized)
        return;
    // Set before the objects are built, so a call back into Initialize while they are being built
    // returns at once.
    unit.initialized = true;
    unit.param = std::make_unique<TQzParam>();
    unit.connection = nullptr;
    unit.values = std::make_unique<TQzGlobalValuesManager>();
}

void Finalize()
{
    ConfigUnit& unit = Unit();
    // References taken earlier from QzParam or QzGlobalValues are invalid from here on. The next
    // accessor call builds both objects anew with the default values.
    unit.param.reset();
    unit.values.reset();
    unit.imageDllName.clear();
    unit.connection = nullptr;
    unit.initialized = false;
}

}  // namespace QzConfig

TQzParam& QzParam()
{
    QzConfig::Initialize();
    return *Unit().param;
}

TQzGlobalValuesManager& QzGlobalValues()
{
    QzConfig::Initialize();
    return *Unit().values;
}

QString QzImageDLLName()
{
    QzConfig::Initialize();
    return Unit().imageDllName;
}

TSQLConnection* QzSQLConnection()
{
    QzConfig::Initialize();
    return Unit().connection.data();
}

void SetQzSQLConnection(TSQLConnection* connection)
{
    QzConfig::Initialize();
    Unit().connection = connection;
}
