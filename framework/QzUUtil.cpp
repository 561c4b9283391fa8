/*
 * Searches and splits text, spells numbers as Italian words, converts entities, writes Variants as
 * SQL literals and paces retry loops. A plain search takes Qt's zero-based index and adds one,
 * which also turns Qt's -1 into the 0 that means not found. Letter and digit tests use ASCII
 * ranges, so the locale does not change their results. SQL literals go through a recursive helper
 * that picks the form from the Variant's stored type, with format settings prepared once by the
 * public function. The one changeable state kept between calls is the pause function, which the
 * setter exchanges and the retry wait calls.
 */
#include "framework/QzUUtil.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <array>

namespace {

// Counts every character up to the space as blank, so tabs, line breaks and other control
// characters are trimmed too; a no-break space (U+00A0) is not.
bool IsBlank(QChar c)
{
    return c.unicode() <= u' ';
}

QString UtilTrimBlanks(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool IsAsciiDigit(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9';
}

bool IsWordChar(QChar c)
{
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}

// Changes a to z one for one, so the result is as long as the input and a position found in it
// also holds in the original. A full Unicode conversion may lengthen the text ("ß" becomes "SS")
// and shift later positions.
QString UtilAsciiUpper(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

int PlainPos(const QString& pattern, const QString& text)
{
    // Qt finds an empty pattern at index 0, which would come out as position 1; here it counts as
    // not found.
    if (pattern.isEmpty())
        return 0;
    return static_cast<int>(text.indexOf(pattern)) + 1;
}

// ---- Italian number words ----

const std::array<const char*, 10> kDigitWords = {"",       "uno", "due",   "tre",  "quattro",
                                                 "cinque", "sei", "sette", "otto", "nove"};
const std::array<const char*, 10> kTeenWords = {"dieci",    "undici", "dodici",      "tredici",  "quattordici",
                                                "quindici", "sedici", "diciassette", "diciotto", "diciannove"};
const std::array<const char*, 10> kTensStems = {"",          "",         "vent",    "trent",  "quarant",
                                                "cinquant", "sessant", "settant", "ottant", "novant"};

// A blank or any other non-digit counts as 0.
int DigitOf(QChar c)
{
    return IsAsciiDigit(c) ? c.unicode() - u'0' : 0;
}

QString GroupWords(QStringView group)
{
    QString out;
    const int hundreds = DigitOf(group[0]);
    if (hundreds == 1)
        out += QLatin1String("cento");
    else if (hundreds > 1)
        out += QLatin1String(kDigitWords[hundreds]) + QLatin1String("cento");

    const QChar tens = group[1];
    const QChar units = group[2];
    if (tens == u'1') {
        // The teen word needs a real digit: anything else is a conversion error, as for any number text.
        const int u = StrToInt(QString(units));
        if (u < 0 || u > 9)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(units));
        out += QLatin1String(kTeenWords[u]);
        return out;
    }
    const QLatin1String unitsWord(kDigitWords[DigitOf(units)]);
    const int t = DigitOf(tens);
    // The stems lack their final vowel because it drops before "uno" and "otto": 21 gives "vent" +
    // "uno" and 28 "vent" + "otto", while 23 gives "vent" + "i" + "tre" and 30 "trent" + "a". With
    // tens 0 or blank only the units word follows.
    if (t >= 2) {
        out += QLatin1String(kTensStems[t]);
        if (unitsWord != QLatin1String("uno") && unitsWord != QLatin1String("otto"))
            out += t == 2 ? u'i' : u'a';
    }
    out += unitsWord;
    return out;
}

int GroupValue(QStringView group)
{
    return DigitOf(group[0]) * 100 + DigitOf(group[1]) * 10 + DigitOf(group[2]);
}

bool AllBlank(QStringView group)
{
    for (QChar c : group)
        if (c != u' ')
            return false;
    return true;
}

// ---- entities ----

struct Entity {
    char16_t character;
    const char* entity;
};

const std::array<Entity, 15> kEntities = {{
    {u'&', "&amp;"},
    {u'\'', "&apos;"},
    {u'\u00E8', "&egrave;"},
    {u'\u00E9', "&eacute;"},
    {u'\u00E0', "&agrave;"},
    {u'\u00F2', "&ograve;"},
    {u'\u00F9', "&ugrave;"},
    {u'\u00EC', "&igrave;"},
    {u'<', "&lt;"},
    {u'>', "&gt;"},
    {u'"', "&quot;"},
    {u'\u00E7', "&ccedil;"},
    {u'\u00B0', "&deg;"},
    {u'\u00A7', "&sect;"},
    {u'\u00A3', "&pound;"},
}};

// ---- SQL literals ----

QString DoubledQuotes(const QString& text, const QString& quote)
{
    if (quote.isEmpty() || !text.contains(quote))
        return text;
    QString out = text;
    return out.replace(quote, quote + quote);
}

QString SqlLiteral(const QVariant& value, const QString& stringQuote, const QString& dateQuote,
                   const QString& numberQuote, const QString& dateFormat, const TFormatSettings& dotSettings)
{
    if (VarIsEmptyOrNull(value))
        return QStringLiteral("NULL");
    // These two types are tested before the switch, whose labels are Qt's built-in type ids.
    const int type = value.userType();
    if (type == qMetaTypeId<VarDateTime>())
        return dateQuote + FormatDateTime(dateFormat, value.value<VarDateTime>().value) + dateQuote;
    if (type == qMetaTypeId<Currency>())
        return numberQuote + FloatToStr(value.value<Currency>().ToDouble(), dotSettings) + numberQuote;
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return numberQuote + value.toString() + numberQuote;
    case QMetaType::Double:
        return numberQuote + FloatToStr(value.toDouble(), dotSettings) + numberQuote;
    // A float holds about seven significant digits. Widened to double, 0.1f is 0.10000000149...,
    // and the limit of seven keeps that tail out of the literal.
    case QMetaType::Float:
        return numberQuote + FloatToStrF(value.toFloat(), ffGeneral, 7, 0, dotSettings) + numberQuote;
    case QMetaType::QDate:
        return dateQuote + FormatDateTime(dateFormat, DateTimeFromQDate(value.toDate())) + dateQuote;
    case QMetaType::QDateTime:
        return dateQuote + FormatDateTime(dateFormat, DateTimeFromQDateTime(value.toDateTime())) + dateQuote;
    case QMetaType::QString:
    case QMetaType::QChar:
        return stringQuote + DoubledQuotes(value.toString(), stringQuote) + stringQuote;
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Each element becomes a literal of its own type by recursion: 1 and "a", with "'" as string
    // quote and no number quote, give 1, 'a'. No brackets are added around the list.
    case QMetaType::QVariantList: {
        QStringList parts;
        const QVariantList items = value.toList();
        parts.reserve(items.size());
        for (const QVariant& item : items)
            parts.append(SqlLiteral(item, stringQuote, dateQuote, numberQuote, QString(), dotSettings));
        return parts.join(QLatin1String(", "));
    }
    default:
        return QString();
    }
}

}  // namespace

QString AddTrailingBackslash(const QString& text)
{
    if (text.endsWith(u'/'))
        return text;
    return text + u'/';
}

bool MatchAt(const QString& text, const QString& pattern, int position)
{
    if (pattern.isEmpty() || position < 1 || position - 1 + pattern.size() > text.size())
        return false;
    return QStringView(text).mid(position - 1, pattern.size()) == pattern;
}

// Walks the text once and flips `inside` at each quote. A quote doubled within a string flips
// twice and so leaves the state as it was. In 'a,b',c with "'" as quote, the comma at 3 is passed
// over and the one at 6 is returned. The quote is tested first, so a pattern that starts with it
// is not found.
int PosOutsideQuotes(const QString& text, const QString& pattern, const QString& quote)
{
    if (quote.isEmpty())
        return PlainPos(pattern, text);
    bool inside = false;
    const int length = static_cast<int>(text.size());
    for (int i = 1; i <= length; ++i) {
        if (MatchAt(text, quote, i))
            inside = !inside;
        else if (!inside && MatchAt(text, pattern, i))
            return i;
    }
    return 0;
}

// Cuts the text behind each hit and searches the rest afresh, so hits do not overlap: "aa" counts
// once in "aaa". The fresh search assumes that the rest starts outside quotes, which holds because
// hits are taken only there, as long as the pattern itself contains no quote.
int CountOutsideQuotes(const QString& pattern, const QString& text, const QString& quote)
{
    int count = 0;
    QString rest = text;
    for (;;) {
        const int p = PosOutsideQuotes(rest, pattern, quote);
        if (p == 0)
            return count;
        ++count;
        rest = rest.mid(p - 1 + pattern.size());
    }
}

int LastPos(const QString& pattern, const QString& text)
{
    if (pattern.isEmpty())
        return 0;
    return static_cast<int>(text.lastIndexOf(pattern)) + 1;
}

int PosWord(const QString& word, const QString& text, bool wholeWord, bool caseSensitive)
{
    const QString w = caseSensitive ? word : UtilAsciiUpper(word);
    const QString t = caseSensitive ? text : UtilAsciiUpper(text);
    if (w.isEmpty())
        return 0;
    if (!wholeWord)
        return PlainPos(w, t);
    // Moving on by one character instead of the word's length matters when candidates overlap: for
    // "a-a" in "xa-a-a" the hit at index 1 fails because of the "x", and the one at index 3, which
    // shares an "a" with it, gives position 4.
    qsizetype from = 0;
    for (;;) {
        const qsizetype hit = t.indexOf(w, from);
        if (hit < 0)
            return 0;
        const qsizetype after = hit + w.size();
        const bool startOk = hit == 0 || !IsWordChar(t[hit - 1]);
        const bool endOk = after >= t.size() || !IsWordChar(t[after]);
        if (startOk && endOk)
            return static_cast<int>(hit) + 1;
        // Search again past the hit's first character; what lies before stays the neighbour of the next hit.
        from = hit + 1;
    }
}

// Quotes are followed from the beginning of the text even when `start` is further on, because a
// start inside a string could not be recognised otherwise. Searching "FROM" in "SELECT a_from FROM
// t" rejects the match at 10, which follows "_", and returns 15. The blank in a keyword such as
// "ORDER BY" is compared literally, so two blanks or a line break there do not match.
int PosSQLKeyword(const QString& keyword, const QString& text, int start)
{
    const qsizetype n = text.size();
    const qsizetype k = keyword.size();
    if (k == 0 || k > n)
        return 0;
    auto isNameChar = [](QChar c) { return IsWordChar(c) || c == u'_' || c == u'$'; };
    QChar quote;  // the quote of the stretch we are in, or none
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (i + 1 < start || i + k > n)
            continue;
        if (QStringView(text).mid(i, k).compare(keyword, Qt::CaseInsensitive) != 0)
            continue;
        if ((i > 0 && isNameChar(text[i - 1])) || (i + k < n && isNameChar(text[i + k])))
            continue;
        return static_cast<int>(i) + 1;
    }
    return 0;
}

// Empty parts are kept, so "a,,b" gives three entries and an empty text gives one empty entry.
// JoinText therefore restores the original text.
void SplitText(const QString& text, const QString& separator, QStringList& list)
{
    if (separator.isEmpty())
        return;
    list = text.split(separator, Qt::KeepEmptyParts);
}

QString JoinText(const QStringList& list, const QString& separator)
{
    return list.join(separator);
}

bool IsAlphaText(const QString& text)
{
    const QString t = UtilTrimBlanks(text);
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!IsAsciiLetter(c))
            return false;
    return true;
}

bool IsDigitText(const QString& text)
{
    const QString t = UtilTrimBlanks(text);
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

// The whole text must pass one of the two tests: "ab" and "12" do, while the mixture "a1" does
// not.
bool IsAlnumText(const QString& text)
{
    return IsAlphaText(text) || IsDigitText(text);
}

// Pads to twelve characters and reads four groups of three: billions, millions, thousands and the
// rest. "1021000" becomes blank, "  1", "021" and "000", giving "unmilione" + "ventuno" + "mila".
// Groups worth 0 are skipped, or a bare "mila" would appear. The special singular applies when the
// whole group is worth 1, so 101000 gives "centounomila".
QString NumberToItalianWords(const QString& digits)
{
    const QString padded = (QString(12, u' ') + digits).right(12);
    const QStringView all(padded);
    static const std::array<const char*, 3> kOne = {"unmiliardo", "unmilione", "mille"};
    static const std::array<const char*, 3> kMany = {"miliardi", "milioni", "mila"};
    QString out;
    for (int g = 0; g < 3; ++g) {
        const QStringView group = all.mid(g * 3, 3);
        if (AllBlank(group))
            continue;
        const int value = GroupValue(group);
        if (value == 0)
            continue;
        if (value == 1)
            out += QLatin1String(kOne[g]);
        else
            out += GroupWords(group) + QLatin1String(kMany[g]);
    }
    out += GroupWords(all.mid(9, 3));
    // GroupWords returns no word for a zero digit, so a lone "0" needs its word here.
    if (out.isEmpty() && padded.trimmed() == QLatin1String("0"))
        out = QStringLiteral("zero");
    return out;
}

QString EscapeEntities(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    // Each source character is looked up once and the output is not read again, so the "&" that
    // starts an inserted entity is not escaped a second time.
    for (QChar c : text) {
        const Entity* hit = nullptr;
        for (const Entity& e : kEntities)
            if (e.character == c.unicode()) {
                hit = &e;
                break;
            }
        if (hit)
            out += QLatin1String(hit->entity);
        else
            out += c;
    }
    return out;
}

QString UnescapeEntities(const QString& text)
{
    // One pass from left to right: the character an entity gives is never read again, so "&amp;lt;" comes
    // back as "&lt;" and not as "<".
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'&') {
            out += c;
            continue;
        }
        const Entity* hit = nullptr;
        // Every entity ends in ";", so none is the beginning of another and the table's order does
        // not affect the match. The comparison respects case: "&Egrave;" stays as it is.
        for (const Entity& e : kEntities)
            if (QStringView(text).mid(i).startsWith(QLatin1String(e.entity))) {
                hit = &e;
                break;
            }
        if (!hit) {
            out += c;
            continue;
        }
        out += QChar(hit->character);
        i += qsizetype(qstrlen(hit->entity)) - 1;
    }
    return out;
}

void ParseVersion(const QString& text, int& major, int& minor, int& release)
{
    QString rest = text;
    auto next = [&rest]() {
        const qsizetype dot = rest.indexOf(u'.');
        if (dot >= 0) {
            const int v = StrToInt(rest.left(dot));
            rest = rest.mid(dot + 1);
            return v;
        }
        const int v = StrToIntDef(rest, -1);
        rest.clear();
        return v;
    };
    major = next();
    minor = next();
    release = next();
}

QString VariantToSqlLiteral(const QVariant& value, const QString& stringQuote, const QString& dateQuote,
                            const QString& numberQuote, const QString& dateFormat)
{
    // Numbers always take "." whatever the process-wide separator is; a private copy of the settings leaves
    // that separator untouched even when formatting fails.
    TFormatSettings dotSettings = FormatSettings();
    dotSettings.DecimalSeparator = u'.';
    return SqlLiteral(value, stringQuote, dateQuote, numberQuote, dateFormat, dotSettings);
}

int VarArrayLength(const QVariant& value, int dimension)
{
    if (!VarIsArray(value) || dimension != 1)
        return 0;
    return static_cast<int>(value.toList().size());
}

namespace {

TRetryPause& RetryPause()
{
    static TRetryPause pause;
    return pause;
}

}  // namespace

TRetryPause SetRetryWaitPause(TRetryPause pause)
{
    // Moving from the stored function leaves it in an unspecified state, so it must be assigned at
    // once. Passing the returned value to a later call puts the earlier pause back.
    TRetryPause previous = std::move(RetryPause());
    RetryPause() = std::move(pause);
    return previous;
}

void RetryWait(int& triesLeft, int pauseMs)
{
    if (triesLeft <= 0)
        return;
    // Override cursors need a GUI application; in a console program, or with no application
    // object, the cast gives null and the cursor is left alone.
    const bool cursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. The
    // destructor does it even when the pause function throws; in that case the count below is not
    // lowered.
    struct Restore {
        bool active;
        ~Restore()
        {
            if (active)
                QGuiApplication::restoreOverrideCursor();
        }
    } restore{cursor};
    // A pause function that was set receives the value as it is, even zero or negative. The
    // default sleep needs the check, since a negative number cast to unsigned would become a huge
    // wait.
    if (RetryPause())
        RetryPause()(pauseMs);
    else if (pauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(pauseMs));
    --triesLeft;
}
