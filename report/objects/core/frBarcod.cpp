/*
 * Turns a text into a one-dimensional barcode and paints it on a canvas. MakeModules computes the
 * four element widths, checks the text and has the encoder of the current type build a string of
 * codes, one per bar or space; ElementOf then turns a code into a width and a kind. Both Width and
 * DrawBarcode run this whole path, so either can throw on unsuitable text and can change the
 * stored ratio and text, which calls OnChange. In the codes 0-3 are spaces, 5-8 full bars and A-D
 * short bars, each in the four widths.
 */
#include "report/objects/core/frBarcod.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"

#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPolygonF>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace {

// ---- tables in the module-string notation ------------------------------------------------------------------

// 2-of-5 bits per digit (1 = wide).
const char* const kBits25[10] = {"00110", "10001", "01001", "11000", "00101",
                                 "10100", "01100", "00011", "10010", "01010"};

// EAN/UPC digit sets: A (left, odd parity), B (left, even parity), C (right).
const char* const kEanA[10] = {"2605", "1615", "1516", "0805", "0526", "0625", "0508", "0706", "0607", "2506"};
// Each pattern has the widths of the same digit in set C read backwards: 0 is space 1, bar 1,
// space 2, bar 3 here and bar 3, space 2, bar 1, space 1 there.
const char* const kEanB[10] = {"0517", "0616", "1606", "0535", "1705", "0715", "3505", "1525", "2515", "1507"};
// The widths equal those of set A with bars and spaces exchanged. A digit of this set starts with
// a bar and ends with a space, so it fits between the centre guard, which ends in a space, and the
// closing guard, which starts with a bar.
const char* const kEanC[10] = {"7150", "6160", "6061", "5350", "5071", "5170", "5053", "5251", "5152", "7051"};

// EAN-13 parity of digits 2-7 by the first digit (A odd, B even).
const char* const kEan13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                      "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// UPC-E parity by check digit (E even, o odd); the 5-digit add-on uses the last five letters.
const char* const kUpcEParity[10] = {"EEEooo", "EEoEoo", "EEooEo", "EEoooE", "EoEEoo",
                                     "EooEEo", "EoooEE", "EoEoEo", "EoEooE", "EooEoE"};

// Code 39: character, nine elements (bar 5/6, space 0/1), value (the start/stop "*" has none).
struct Code39Entry {
    char c;
    const char* pattern;
    // The -1 of the start/stop sign makes Code39 skip it inside a text, and no remainder of 43 can
    // match it when the check character is looked up.
    int value;
};
// Each pattern starts and ends with a bar, so the encoder has to add a narrow space between
// characters or two bars would run together.
const Code39Entry kCode39[44] = {
    {'0', "505160605", 0},  {'1', "605150506", 1},  {'2', "506150506", 2},  {'3', "606150505", 3},
    {'4', "505160506", 4},  {'5', "605160505", 5},  {'6', "506160505", 6},  {'7', "505150606", 7},
    {'8', "605150605", 8},  {'9', "506150605", 9},  {'A', "605051506", 10}, {'B', "506051506", 11},
    {'C', "606051505", 12}, {'D', "505061506", 13}, {'E', "605061505", 14}, {'F', "506061505", 15},
    {'G', "505051606", 16}, {'H', "605051605", 17}, {'I', "506051605", 18}, {'J', "505061605", 19},
    {'K', "605050516", 20}, {'L', "506050516", 21}, {'M', "606050515", 22}, {'N', "505060516", 23},
    {'O', "605060515", 24}, {'P', "506060515", 25}, {'Q', "505050616", 26}, {'R', "605050615", 27},
    {'S', "506050615", 28}, {'T', "505060615", 29}, {'U', "615050506", 30}, {'V', "516050506", 31},
    {'W', "616050505", 32}, {'X', "515060506", 33}, {'Y', "615060505", 34}, {'Z', "516060505", 35},
    {'-', "515050606", 36}, {'.', "615050605", 37}, {' ', "516050605", 38}, {'$', "515151505", 39},
    {'/', "515150515", 40}, {'+', "515051515", 41}, {'%', "505151515", 42}, {'*', "515060605", -1},
};

// Code 93: character and widths 1-4 of bar, space, bar, space, bar, space; the index is the value. The shifts
// ($), (%), (/), (+) are written "[", "]", "{", "}".
struct Code93Entry {
    char c;
    const char* widths;
};
const Code93Entry kCode93[47] = {
    {'0', "131112"}, {'1', "111213"}, {'2', "111312"}, {'3', "111411"}, {'4', "121113"}, {'5', "121212"},
    {'6', "121311"}, {'7', "111114"}, {'8', "131211"}, {'9', "141111"}, {'A', "211113"}, {'B', "211212"},
    {'C', "211311"}, {'D', "221112"}, {'E', "221211"}, {'F', "231111"}, {'G', "112113"}, {'H', "112212"},
    {'I', "112311"}, {'J', "122112"}, {'K', "132111"}, {'L', "111123"}, {'M', "111222"}, {'N', "111321"},
    {'O', "121122"}, {'P', "131121"}, {'Q', "212112"}, {'R', "212211"}, {'S', "211122"}, {'T', "211221"},
    {'U', "221121"}, {'V', "222111"}, {'W', "112122"}, {'X', "112221"}, {'Y', "122121"}, {'Z', "123111"},
    {'-', "121131"}, {'.', "311112"}, {' ', "311211"}, {'$', "321111"}, {'/', "112131"}, {'+', "113121"},
    {'%', "211131"}, {'[', "121221"}, {']', "312111"}, {'{', "311121"}, {'}', "122211"},
};

// Code 128: widths of the values 0-102 (sets A, B and C share them); the starts and the stop.
const char* const kCode128[103] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131",
};
// The three starts carry the values 103, 104 and 105, which is why Code128 begins its sum with 103
// + set. They have six elements like the table's patterns, so a bar comes first again after each
// symbol.
const char* const kCode128StartA = "211412";
const char* const kCode128StartB = "211214";
const char* const kCode128StartC = "211232";
// Seven elements instead of six: the extra one is the bar that closes the symbol.
const char* const kCode128Stop = "2331112";

// Each digit is four bits, highest first, with 51 (narrow bar, wide space) for 0 and 60 (wide bar,
// narrow space) for 1. The digit 5 is 0101 and so 51605160.
const char* const kMsi[10] = {"51515151", "51515160", "51516051", "51516060", "51605151",
                              "51605160", "51606051", "51606060", "60515151", "60515160"};

// Five bars per digit, two of them full (5) and three short (A), each followed by a space of the
// second width. The height carries the data here, not the bar's width.
const char* const kPostNet[10] = {"5151A1A1A1", "A1A1A15151", "A1A151A151", "A1A15151A1", "A151A1A151",
                                  "A151A151A1", "A15151A1A1", "51A1A1A151", "51A1A151A1", "51A151A1A1"};

struct CodabarEntry {
    char c;
    const char* pattern;
};
// Seven elements each, a bar at both ends, so CodeCodabar adds the space between characters. The
// letters A to D are in the table too and are therefore accepted inside a text.
const CodabarEntry kCodabar[20] = {
    {'1', "5050615"}, {'2', "5051506"}, {'3', "6150505"}, {'4', "5060515"}, {'5', "6050515"},
    {'6', "5150506"}, {'7', "5150605"}, {'8', "5160505"}, {'9', "6051505"}, {'0', "5050516"},
    {'-', "5051605"}, {'$', "5061505"}, {':', "6050606"}, {'/', "6060506"}, {'.', "6060605"},
    {'+', "5060606"}, {'A', "5061515"}, {'B', "5151506"}, {'C', "5051516"}, {'D', "5051615"},
};

// Full ASCII of Code 39 for the characters 0-127; Code 93 uses the same pairs with its shift characters.
const char* const kFullAscii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T",
};

QString L(const char* s) { return QString::fromLatin1(s); }

// The result indexes the pattern tables directly, so the character must be 0-9 and i within the
// string. MakeModules ensures the digits for the numeric types before their encoders run.
int DigitAt(const QString& s, qsizetype i) { return s.at(i).unicode() - '0'; }

// Compares with the ASCII range because QChar::isDigit also accepts digits of other scripts, which
// DigitAt would turn into indexes far outside the tables. An empty text counts as all digits.
bool AllDigits(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Widths 1-4 to module codes: odd places (1st, 3rd, ...) are bars, the others spaces.
QString WidthsToModules(const QString& widths)
{
    QString out;
    out.reserve(widths.size());
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const int w = widths.at(i).unicode() - '0';
        // A bar of width w becomes '0' + w + 4 and a space '0' + w - 1. The widths 2331112 thus
        // give 6270506. The place in the whole string decides between bar and space, so the parts
        // joined before this call must each have an even number of elements, except the last.
        out.append(QChar(i % 2 == 0 ? '0' + w + 4 : '0' + w - 1));
    }
    return out;
}

// Exact match without case folding: a lower-case letter is not found and gives null. The pointer
// refers to the static table and needs no release.
const Code39Entry* FindCode39(QChar c)
{
    for (const Code39Entry& e : kCode39)
        if (c == QLatin1Char(e.c))
            return &e;
    return nullptr;
}

// The returned index is also the character's value in the Code 93 check sums, so the order of the
// table must not change.
int FindCode93(QChar c)
{
    for (int i = 0; i < 47; ++i)
        if (c == QLatin1Char(kCode93[i].c))
            return i;
    return -1;
}

// The full-ASCII pairs of a text; characters of 128 and above are dropped. Code 93 writes its shifts instead.
QString FullAscii(const QString& text, bool code93)
{
    QString out;
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        if (u >= 128)
            continue;
        QString pair = L(kFullAscii[u]);
        // Two characters mean a shift pair; single ones stand for themselves and stay. For
        // example, 'a' (97) is +A in the table and becomes }A for Code 93, where a plain + is a
        // data character with a pattern of its own.
        if (code93 && pair.size() == 2) {
            switch (pair.at(0).toLatin1()) {
            case '$': pair[0] = u'['; break;
            case '%': pair[0] = u']'; break;
            case '/': pair[0] = u'{'; break;
            case '+': pair[0] = u'}'; break;
            default: break;
            }
        }
        out += pair;
    }
    return out;
}

// Restores a text when leaving scope, so that an exception keeps it too.
class TextGuard {
public:
    // Keeps a reference to the caller's string and a copy of its value, so the string must outlive
    // the guard. The text is put back by plain assignment, without SetText, and OnChange is not
    // called.
    TextGuard(QString& text) : m_text(text), m_saved(text) {}
    ~TextGuard() { m_text = m_saved; }

private:
    QString& m_text;
    QString m_saved;
};

}  // namespace

// ---- the component -----------------------------------------------------------------------------------------

TfrBarcode::TfrBarcode(QObject* owner) : QObject(owner) {}

QString TfrBarcode::DisplayName(int type)
{
    // Indexed by the type number, so the order of the names must follow the numbering of the
    // types.
    static const char* const names[frBarcodeTypeCount] = {
        "2_5_interleaved", "2_5_industrial", "2_5_matrix", "Code39", "Code39 Extended", "Code128A", "Code128B",
        "Code128C", "Code93", "Code93 Extended", "MSI", "PostNet", "Codebar", "EAN8", "EAN13", "UPC_A", "UPC_E0",
        "UPC_E1", "UPC Supp2", "UPC Supp5", "EAN128A", "EAN128B", "EAN128C",
    };
    // A number outside the range gives an empty name here, while MakeModules throws for it.
    return type >= 0 && type < frBarcodeTypeCount ? L(names[type]) : QString();
}

// Types listed here have their text trimmed and checked for digits in MakeModules. An encoder that
// calls DigitAt on the text relies on its type being in this list.
bool TfrBarcode::IsNumericType(int type)
{
    switch (type) {
    case bcCode_2_5_interleaved: case bcCode_2_5_industrial: case bcCode_2_5_matrix: case bcCode128C:
    case bcCodeMSI: case bcCodePostNet: case bcCodeEAN8: case bcCodeEAN13: case bcCodeUPC_A: case bcCodeUPC_E0:
    case bcCodeUPC_E1: case bcCodeUPC_Supp2: case bcCodeUPC_Supp5: case bcCodeEAN128C:
        return true;
    default:
        return false;
    }
}

void TfrBarcode::DoChange()
{
    if (OnChange)
        OnChange(this);
}

// Each generated setter stores and calls OnChange just when the value differs. The encoders write
// adjusted text back through SetText, so a text that already has its final form causes no
// notification.
#define TFR_SETTER(name, member, type)   \
    void TfrBarcode::name(type value)    \
    {                                    \
        if (member != value) {           \
            member = value;              \
            DoChange();                  \
        }                                \
    }
TFR_SETTER(SetHeight, m_height, int)
TFR_SETTER(SetText, m_text, const QString&)
TFR_SETTER(SetTop, m_top, int)
TFR_SETTER(SetLeft, m_left, int)
TFR_SETTER(SetRatio, m_ratio, double)
TFR_SETTER(SetTyp, m_typ, int)
TFR_SETTER(SetChecksum, m_checksum, bool)
TFR_SETTER(SetCheckSumMethod, m_checkSumMethod, int)
TFR_SETTER(SetAngle, m_angle, double)
TFR_SETTER(SetColor, m_color, TColor)
TFR_SETTER(SetColorBar, m_colorBar, TColor)
#undef TFR_SETTER

void TfrBarcode::SetModul(int value)
{
    // Values outside 1-49 are ignored without an error and the old module width stays, which
    // SetWidth has to reckon with.
    if (value >= 1 && value < 50 && value != m_modul) {
        m_modul = value;
        DoChange();
    }
}

// The sum is in the same units as the module width. Because it encodes the text to measure it, the
// call can throw, and it can also change text and ratio.
int TfrBarcode::Width()
{
    const QString modules = MakeModules();
    int w = 0;
    for (QChar c : modules) {
        int ew = 0;
        TfrBarLineType kind;
        ElementOf(c, ew, kind);
        w += ew;
    }
    return w;
}

void TfrBarcode::SetWidth(int value)
{
    const int current = Width();
    // Scales the module width by wanted over current width and drops the fraction, so the result
    // seldom meets the wanted width exactly. An EAN13 of 95 modules at module 2 and ratio 2 is 190
    // wide; asking for 300 gives 2 * 300 / 190 = 3 and a width of 285. The product is formed in 64
    // bits so that it cannot overflow.
    if (current > 0)
        SetModul(static_cast<int>(static_cast<qint64>(m_modul) * value / current));
}

// ---- check digits ------------------------------------------------------------------------------------------

int TfrBarcode::Modulo10(const QString& digits)
{
    // Weights 3 and 1 alternate from the right, so the last digit has 3 whatever the length. For
    // 1234567 the sum is 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60.
    int sum = 0;
    bool three = true;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += DigitAt(digits, i) * (three ? 3 : 1);
        three = !three;
    }
    // The outer remainder turns a 10 into 0: with the sum 60 the inner part is 10 - 0 = 10, and a
    // check digit must be a single digit.
    return (10 - sum % 10) % 10;
}

int TfrBarcode::AddOnCheck(const QString& digits)
{
    // Weights 3 and 9 alternate from the right and the last digit of the sum is the result, with
    // no complement to ten. For 12345 that is 15 + 36 + 9 + 18 + 3 = 81, so 1, which CodeSupp5
    // uses to choose the parity row.
    int sum = 0;
    bool three = true;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += DigitAt(digits, i) * (three ? 3 : 9);
        three = !three;
    }
    return sum % 10;
}

int TfrBarcode::MsiCheck(const QString& digits)
{
    // The rightmost digit and every second one to its left doubled, the digits of the products summed.
    int sum = 0;
    bool twice = true;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int d = DigitAt(digits, i);
        if (twice) {
            d *= 2;
            // A doubled digit is at most 18, so tens plus units is its full digit sum. For 1234
            // the parts are 8, 3, 4 and 1, together 16, and the check digit is 4.
            d = d / 10 + d % 10;
        }
        sum += d;
        twice = !twice;
    }
    return (10 - sum % 10) % 10;
}

// Rebuilds the eleven digits of the UPC-A number, without its check digit, by putting back the
// zeros that the short form leaves out. The sixth digit tells where they go; each branch returns
// eleven digits.
QString TfrBarcode::UpcEToUpcA(const QString& six, int numberSystem)
{
    const QString ns = QString::number(numberSystem);
    const QString d = six.left(6).rightJustified(6, u'0');
    const int last = DigitAt(d, 5);
    // The sixth digit itself is the third one after the number system: 123450 with system 0
    // becomes 01200000345.
    if (last <= 2)
        return ns + d.mid(0, 2) + d.at(5) + QStringLiteral("0000") + d.mid(2, 3);
    // Three digits stay in front of the zeros: 123453 becomes 01230000045.
    if (last == 3)
        return ns + d.mid(0, 3) + QStringLiteral("00000") + d.mid(3, 2);
    // Four digits stay in front of the zeros: 123454 becomes 01234000005.
    if (last == 4)
        return ns + d.mid(0, 4) + QStringLiteral("00000") + d.at(4);
    // For 5 to 9 the sixth digit is the last one of the number: 123456 becomes 01234500006, whose
    // check digit is 5.
    return ns + d.mid(0, 5) + QStringLiteral("0000") + d.at(5);
}

QString TfrBarcode::ApplyCheckSum(const QString& digits) const
{
    // With another method the digits come back one shorter than with Modulo 10, so callers that
    // need a fixed length have to test or fill it.
    if (m_checkSumMethod != csmModulo10)
        return digits;
    return digits + QChar('0' + Modulo10(digits));
}

// Gives exactly n characters without touching m_text: a longer text loses its right end, a shorter
// one gets zeros on the left. With n = 7, 123 becomes 0000123.
QString TfrBarcode::FitText(int n) const
{
    if (m_text.size() > n)
        return m_text.left(n);
    return m_text.rightJustified(n, u'0');
}

// ---- encoding ----------------------------------------------------------------------------------------------

void TfrBarcode::MakeWidths()
{
    // The clamped ratio is stored through SetRatio, so encoding can change the property and call
    // OnChange. The types in the second group use the ratio as it is set.
    switch (m_typ) {
    case bcCode_2_5_matrix:
        SetRatio(std::clamp(m_ratio, 2.25, 3.0));
        break;
    case bcCode128A: case bcCode128B: case bcCode128C: case bcCode93: case bcCode93Extended: case bcCodeMSI:
    case bcCodePostNet: case bcCodeEAN128A: case bcCodeEAN128B: case bcCodeEAN128C:
        break;
    default:
        SetRatio(std::clamp(m_ratio, 2.0, 3.0));
        break;
    }
    double w1 = m_modul * m_ratio;
    // The negated comparison also catches NaN, which w1 < 0 would let through to the integer
    // conversion. The upper limit below keeps that conversion and the products after it within
    // int.
    if (!(w1 >= 0))
        w1 = 0;
    w1 = std::min(w1, 10000.0);
    m_widths[0] = m_modul;
    m_widths[1] = static_cast<int>(Round(w1));
    // The third and fourth widths come from the rounded second one. Module 2 with ratio 2 gives 2,
    // 4, 6, 8, exact multiples; with ratio 2.5 it gives 2, 5, 7, 10, as 15 / 2 is cut to 7.
    m_widths[2] = m_widths[1] * 3 / 2;
    m_widths[3] = 2 * m_widths[1];
}

QString TfrBarcode::MakeModules()
{
    // Must come before the codes are measured, since ElementOf reads m_widths and the encoders
    // return codes without widths.
    MakeWidths();
    if (IsNumericType(m_typ)) {
        const QString trimmed = m_text.trimmed();
        if (trimmed != m_text)
            SetText(trimmed);
        // An empty text passes this test. The encoders of fixed length then fill it with zeros,
        // and the others produce little more than their start and stop signs.
        if (!AllDigits(m_text))
            throw Exception(QStringLiteral("Barcode must be numeric"));
    }
    if (m_typ < 0 || m_typ >= frBarcodeTypeCount)
        throw Exception(ClassName() + QStringLiteral(": wrong BarcodeType"));
    return Encode();
}

QString TfrBarcode::Encode()
{
    switch (m_typ) {
    case bcCode_2_5_interleaved: return Code25Interleaved();
    case bcCode_2_5_industrial: return Code25Industrial();
    case bcCode_2_5_matrix: return Code25Matrix();
    case bcCode39: return Code39();
    case bcCode39Extended: return Code39Extended();
    case bcCode128A: case bcCode128B: case bcCode128C: case bcCodeEAN128A: case bcCodeEAN128B:
    case bcCodeEAN128C:
        return Code128();
    case bcCode93: return Code93();
    case bcCode93Extended: return Code93Extended();
    case bcCodeMSI: return CodeMSI();
    case bcCodePostNet: return CodePostNet();
    case bcCodeCodabar: return CodeCodabar();
    case bcCodeEAN8: return CodeEAN8();
    case bcCodeEAN13: return CodeEAN13();
    case bcCodeUPC_A: return CodeUPC_A();
    case bcCodeUPC_E0: return CodeUPC_E(false);
    case bcCodeUPC_E1: return CodeUPC_E(true);
    case bcCodeUPC_Supp2: return CodeSupp2();
    case bcCodeUPC_Supp5: return CodeSupp5();
    default: throw Exception(ClassName() + QStringLiteral(": wrong BarcodeType"));
    }
}

void TfrBarcode::ElementOf(QChar code, int& width, TfrBarLineType& kind) const
{
    // A character outside Latin-1 converts to 0 and ends in the exception below, as do the codes 4
    // and 9, which have no meaning in the notation.
    const char c = code.toLatin1();
    if (c >= '0' && c <= '3') {
        width = m_widths[c - '0'];
        kind = TfrBarLineType::White;
    } else if (c >= '5' && c <= '8') {
        width = m_widths[c - '5'];
        kind = TfrBarLineType::Black;
    } else if (c >= 'A' && c <= 'D') {
        width = m_widths[c - 'A'];
        kind = TfrBarLineType::BlackHalf;
    } else {
        throw Exception(ClassName() + QStringLiteral(": internal Error"));
    }
}

QString TfrBarcode::Code25Interleaved()
{
    QString r = QStringLiteral("5050");
    // Digits are taken in pairs, so the text needs an even number of them. The first digit of a
    // pair sets the five bars and the second the five spaces between: 12, with bits 10001 and
    // 01001, gives 6051505061.
    for (qsizetype i = 0; i + 1 < m_text.size(); i += 2) {
        const char* a = kBits25[DigitAt(m_text, i)];
        const char* b = kBits25[DigitAt(m_text, i + 1)];
        for (int k = 0; k < 5; ++k) {
            r += a[k] == '1' ? u'6' : u'5';
            r += b[k] == '1' ? u'1' : u'0';
        }
    }
    return r + QStringLiteral("605");
}

QString TfrBarcode::Code25Industrial()
{
    QString r = QStringLiteral("606050");
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const char* bits = kBits25[DigitAt(m_text, i)];
        // The bars alone carry the bits here and each is followed by a narrow space, so 1, with
        // bits 10001, becomes 6050505060.
        for (int k = 0; k < 5; ++k)
            r += bits[k] == '1' ? QStringLiteral("60") : QStringLiteral("50");
    }
    return r + QStringLiteral("605060");
}

QString TfrBarcode::Code25Matrix()
{
    QString r = QStringLiteral("705050");
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const char* bits = kBits25[DigitAt(m_text, i)];
        for (int k = 0; k < 5; ++k) {
            // Bars and spaces both carry bits: places 0, 2 and 4 are bars, 1 and 3 spaces. As five
            // elements end with a bar, a narrow space is added after each digit; 1 becomes 605060.
            if (k % 2 == 0)
                r += bits[k] == '1' ? u'6' : u'5';
            else
                r += bits[k] == '1' ? u'1' : u'0';
        }
        r += u'0';
    }
    return r + QStringLiteral("70505");
}

QString TfrBarcode::Code39()
{
    const Code39Entry* star = FindCode39(u'*');
    // The star is in the table, so the pointer is not null. The same sign opens and closes the
    // symbol, the first one with a separating space.
    QString r = L(star->pattern) + u'0';
    int sum = 0;
    for (QChar c : m_text) {
        const Code39Entry* e = FindCode39(c);
        // Characters without a pattern are left out, not reported, and so is a star in the text,
        // which a reader would take for the stop sign.
        if (!e || e->value < 0)
            continue;
        r += L(e->pattern) + u'0';
        sum += e->value;
    }
    if (m_checksum) {
        // The values of the coded characters are added without weights: AB gives 10 + 11 = 21, and
        // 21 is the entry for L.
        const int check = sum % 43;
        for (const Code39Entry& e : kCode39)
            if (e.value == check)
                r += L(e.pattern) + u'0';
    }
    return r + L(star->pattern);
}

QString TfrBarcode::Code39Extended()
{
    TextGuard guard(m_text);
    // Assigned directly, not through SetText, because the expanded text is temporary and must not
    // reach OnChange. The guard restores the original after Code39 has built its result.
    m_text = FullAscii(m_text, false);
    return Code39();
}

QString TfrBarcode::Code128()
{
    const bool ean = m_typ == bcCodeEAN128A || m_typ == bcCodeEAN128B || m_typ == bcCodeEAN128C;
    int set = 0;  // 0 A, 1 B, 2 C
    switch (m_typ) {
    case bcCode128A: case bcCodeEAN128A: set = 0; break;
    case bcCode128B: case bcCodeEAN128B: set = 1; break;
    case bcCode128C: case bcCodeEAN128C: set = 2; break;
    default: throw Exception(ClassName() + QStringLiteral(": wrong BarcodeType in Code_128"));
    }
    // Modulo 10 is defined on digits: a text holding anything else gets no check digit.
    // Each encoding appends it to the text it was given, never to the text an earlier encoding produced.
    if (ean && m_checksum && !m_text.isEmpty() && AllDigits(m_text) && m_text != m_checkedText) {
        SetText(ApplyCheckSum(m_text));
        // Remembers the text with its check digit. The next encoding finds the same text and adds
        // no second digit, while a newly set text differs and gets its own.
        m_checkedText = m_text;
    }

    static const char* const starts[3] = {kCode128StartA, kCode128StartB, kCode128StartC};
    QString widths = L(starts[set]);
    // The start sign counts with weight 1, and so does the first symbol after it; from there the
    // weight grows by one each time. In set B the text A has value 33, so 104 + 33 = 137, and 137
    // % 103 = 34 is the check symbol.
    int sum = 103 + set;
    int position = 1;
    if (ean) {
        // Value 102 is the function sign that marks the EAN form. It takes part in the check sum
        // at position 1 and moves the data to start at position 2.
        widths += L(kCode128[102]);
        sum += 102 * position++;
    }
    if (set == 2) {
        QString digits = m_text;
        // Set C codes two digits per symbol, so an odd count gets a leading zero, in the local
        // copy alone: 123 is coded as 01 and 23, with the sum 105 + 1 * 1 + 23 * 2 = 152 and the
        // check value 49.
        if (digits.size() % 2)
            digits.prepend(u'0');
        for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
            int value = 0;
            const QChar a = digits.at(i), b = digits.at(i + 1);
            if (a.isDigit() && b.isDigit() && a.unicode() < 128 && b.unicode() < 128)
                value = (a.unicode() - '0') * 10 + (b.unicode() - '0');
            widths += L(kCode128[value]);
            sum += value * position++;
        }
    } else {
        for (QChar c : m_text) {
            const ushort u = c.unicode();
            int value = 0;  // not in the set's column: the blank
            // Set A takes characters 32-95 and set B 32-127, both with value = character - 32. A
            // lower-case letter in set A therefore comes out as a blank and still takes up a
            // position in the sum.
            if (u >= 32 && u <= (set == 0 ? 95 : 127))
                value = u - 32;
            widths += L(kCode128[value]);
            sum += value * position++;
        }
    }
    widths += L(kCode128[sum % 103]);
    widths += L(kCode128Stop);
    return WidthsToModules(widths);
}

QString TfrBarcode::Code93()
{
    QString widths = QStringLiteral("111141");
    QList<int> values;
    values.reserve(m_text.size() + 2);
    for (QChar c : m_text) {
        const int v = FindCode93(c);
        // Unlike Code 39, an unknown character stops the encoding. Lower-case letters are unknown
        // here too; Code93Extended expands them first, and its exception then shows the expanded
        // text.
        if (v < 0)
            throw Exception(ClassName() + QStringLiteral(":Code93 bad Data <%1>").arg(m_text));
        values.append(v);
        widths += L(kCode93[v].widths);
    }
    // C: weights 1-20 from the right; K: weights 1-15 from the right over the data and C.
    int c = 0;
    // For TEST93 the values 29, 14, 28, 29, 9, 3 with the weights 6 down to 1 add up to 464, and
    // 464 % 47 = 41, the character +.
    for (qsizetype i = values.size() - 1, w = 1; i >= 0; --i) {
        c += values[i] * w;
        w = w == 20 ? 1 : w + 1;
    }
    c %= 47;
    // C has to be in the list before K is computed, as K covers it with weight 1. For TEST93 the
    // second sum is 617 and K is 617 % 47 = 6.
    values.append(c);
    int k = 0;
    for (qsizetype i = values.size() - 1, w = 1; i >= 0; --i) {
        k += values[i] * w;
        w = w == 15 ? 1 : w + 1;
    }
    k %= 47;
    widths += L(kCode93[c].widths);
    widths += L(kCode93[k].widths);
    widths += QStringLiteral("1111411");
    return WidthsToModules(widths);
}

QString TfrBarcode::Code93Extended()
{
    TextGuard guard(m_text);
    // Same scheme as Code39Extended, but with the shift characters of Code 93, so that both check
    // characters are computed over the expanded text.
    m_text = FullAscii(m_text, true);
    return Code93();
}

QString TfrBarcode::CodeMSI()
{
    QString r = QStringLiteral("60");
    for (qsizetype i = 0; i < m_text.size(); ++i)
        r += L(kMsi[DigitAt(m_text, i)]);
    // The check digit is part of the symbol whatever m_checksum says; the stored text stays
    // without it.
    r += L(kMsi[MsiCheck(m_text)]);
    return r + QStringLiteral("515");
}

QString TfrBarcode::CodePostNet()
{
    QString r = QStringLiteral("51");
    for (qsizetype i = 0; i < m_text.size(); ++i)
        r += L(kPostNet[DigitAt(m_text, i)]);
    return r + u'5';
}

QString TfrBarcode::CodeCodabar()
{
    auto pattern = [](QChar c) -> const char* {
        for (const CodabarEntry& e : kCodabar)
            if (c == QLatin1Char(e.c))
                return e.pattern;
        return nullptr;
    };
    // A opens and B closes the symbol. Both are in the table, so these two lookups do not return
    // null, while a lookup for a text character can.
    QString r = L(pattern(u'A')) + u'0';
    for (QChar c : m_text)
        if (const char* p = pattern(c))  // characters outside the table are skipped
            r += L(p) + u'0';
    return r + L(pattern(u'B'));
}

QString TfrBarcode::CodeEAN8()
{
    // With m_checksum the text supplies seven digits and the eighth is computed; otherwise all
    // eight are taken as given. Since ApplyCheckSum may add nothing, the length is tested before
    // the loops index the digits.
    const QString t = m_checksum ? ApplyCheckSum(FitText(7)) : FitText(8);
    if (t.size() != 8)
        throw Exception(QStringLiteral("Invalid Text len (EAN8)"));
    QString r = QStringLiteral("505");
    for (int i = 0; i < 4; ++i)
        r += L(kEanA[DigitAt(t, i)]);
    r += QStringLiteral("05050");
    for (int i = 4; i < 8; ++i)
        r += L(kEanC[DigitAt(t, i)]);
    return r + QStringLiteral("505");
}

QString TfrBarcode::CodeEAN13()
{
    const QString t = m_checksum ? ApplyCheckSum(FitText(12)) : FitText(13);
    if (t.size() != 13)
        throw Exception(QStringLiteral("Invalid Text len (EAN13)"));
    // Stores the thirteen digits that are coded, check digit included. A later encoding with
    // m_checksum cuts it back to twelve and computes the same digit again, so the text does not
    // grow.
    SetText(t);
    // The first digit has no bars of its own; the choice between sets A and B for the next six
    // expresses it. A 4 gives ABAABB, so digits 3, 5 and 6... are not all alike: the third, sixth
    // and seventh come from B.
    const char* parity = kEan13Parity[DigitAt(t, 0)];
    QString r = QStringLiteral("505");
    for (int i = 1; i <= 6; ++i)
        r += L(parity[i - 1] == 'A' ? kEanA[DigitAt(t, i)] : kEanB[DigitAt(t, i)]);
    r += QStringLiteral("05050");
    for (int i = 7; i < 13; ++i)
        r += L(kEanC[DigitAt(t, i)]);
    return r + QStringLiteral("505");
}

QString TfrBarcode::CodeUPC_A()
{
    SetText(FitText(12));
    // The twelfth digit is replaced by the computed one. If ApplyCheckSum adds nothing,
    // leftJustified puts a zero in its place, so that the loops below can index twelve digits.
    if (m_checksum)
        SetText(ApplyCheckSum(m_text.left(11)).leftJustified(12, u'0', true));
    QString r = QStringLiteral("505");
    for (int i = 0; i < 6; ++i)
        r += L(kEanA[DigitAt(m_text, i)]);
    r += QStringLiteral("05050");
    for (int i = 6; i < 12; ++i)
        r += L(kEanC[DigitAt(m_text, i)]);
    return r + QStringLiteral("505");
}

QString TfrBarcode::CodeUPC_E(bool e1)
{
    SetText(FitText(7));
    const QString six = m_text.left(6);
    // The check digit belongs to the UPC-A number the six digits stand for; without a method the seventh digit
    // of the text chooses the parity row.
    const int check = m_checkSumMethod == csmModulo10 ? Modulo10(UpcEToUpcA(six, e1 ? 1 : 0)) : DigitAt(m_text, 6);
    // The six data digits stay and the seventh becomes the check digit, so the stored text agrees
    // with the parity row that is drawn.
    if (m_checksum)
        SetText(six + QChar('0' + check));
    const char* parity = kUpcEParity[check];
    QString r = QStringLiteral("505");
    for (int i = 0; i < 6; ++i) {
        const bool even = parity[i] == 'E';
        // The second number system uses the opposite parity for each digit, so one table serves
        // both. For 123456 with system 0 the check digit is 5 and the row EooEEo: 1, 4 and 5 come
        // from set B, the rest from A.
        const bool setB = e1 ? !even : even;
        r += L(setB ? kEanB[DigitAt(six, i)] : kEanA[DigitAt(six, i)]);
    }
    return r + QStringLiteral("050505");
}

QString TfrBarcode::CodeSupp5()
{
    // Cutting to five digits first drops a check digit that an earlier encoding added, so it is
    // not counted as data.
    SetText(FitText(5));
    const QString five = m_text;
    const int check = AddOnCheck(five);
    if (m_checksum)
        SetText(five + QChar('0' + check));
    // Skips the first letter of the row, E in each of them, and leaves five. For 12345 the check
    // digit is 1 and the row EoEoo, so 1 and 3 come from set B. The parity is used even when the
    // digit is not added to the text.
    const char* parity = kUpcEParity[check] + 1;
    QString r = QStringLiteral("506");
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            r += QStringLiteral("05");
        r += L(parity[i] == 'E' ? kEanB[DigitAt(five, i)] : kEanA[DigitAt(five, i)]);
    }
    return r;
}

QString TfrBarcode::CodeSupp2()
{
    SetText(FitText(2));
    const QString two = m_text;
    static const char* const parities[4] = {"oo", "oE", "Eo", "EE"};
    // The number formed by the two digits, modulo 4, picks the parity: 23 % 4 = 3 gives EE. The
    // digit added to the text below does not affect the bars.
    const char* parity = parities[(DigitAt(two, 0) * 10 + DigitAt(two, 1)) % 4];
    if (m_checksum)
        SetText(two + QChar('0' + AddOnCheck(two)));
    QString r = QStringLiteral("506");
    r += L(parity[0] == 'E' ? kEanB[DigitAt(two, 0)] : kEanA[DigitAt(two, 0)]);
    r += QStringLiteral("05");
    r += L(parity[1] == 'E' ? kEanB[DigitAt(two, 1)] : kEanA[DigitAt(two, 1)]);
    return r;
}

// ---- drawing -----------------------------------------------------------------------------------------------

void TfrBarcode::DrawBarcode(TCanvas& canvas)
{
    // Encoding and measuring are finished before the canvas is touched, so their exceptions leave
    // its pen, brush and font as they were.
    const QString modules = MakeModules();
    struct Element {
        int width;
        TfrBarLineType kind;
    };
    QList<Element> elements;
    elements.reserve(modules.size());
    int total = 0;
    for (QChar c : modules) {
        Element e{0, TfrBarLineType::White};
        ElementOf(c, e.width, e.kind);
        elements.append(e);
        total += e.width;
    }

    const TFont font = canvas.Font;
    const TPen pen = canvas.Pen;
    const TBrush brush = canvas.Brush;

    const double a = m_angle / 180.0 * M_PI;
    const double s = std::sin(a), c = std::cos(a);
    const double w = total, h = m_height;
    auto rnd = [](double v) { return static_cast<int>(Round(v)); };
    QPoint origin(m_left, m_top);
    // Elements are turned about the point (0, 0), which moves parts of the picture to the left of
    // it or above it. Each case shifts the origin so that the turned box has its left top corner
    // at m_left, m_top. At 90 degrees a width of 190 reaches up to y = -190, so the origin moves
    // down by 190.
    if (s >= 0 && c >= 0)
        origin += QPoint(0, rnd(s * w));
    else if (s >= 0)
        origin += QPoint(rnd(-c * w), rnd(s * w) - rnd(c * h));
    else if (c >= 0)
        origin += QPoint(rnd(-s * h), 0);
    else
        origin += QPoint(rnd(-c * w) - rnd(s * h), rnd(-c * h));

    // Quarter turns keep every element an upright rectangle on whole pixels, so it is filled as one; other angles
    // draw the turned polygon.
    const double eps = 1e-9;
    // The sine is near 0 at 0 and 180 degrees and near 1 or -1 at 90 and 270. The tolerance is
    // needed because sin and cos of multiples of M_PI are not exact; rounding them then gives
    // whole factors.
    const bool quadrant = (std::abs(s) < eps || std::abs(std::abs(s) - 1) < eps);
    const double qs = quadrant ? std::round(s) : s, qc = quadrant ? std::round(c) : c;

    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Brush.Style = bsSolid;
    int x = 0;
    for (const Element& e : elements) {
        // Spaces are painted too, in m_color, so the background does not show through between the
        // bars.
        const TColor colour = e.kind == TfrBarLineType::White ? m_color : m_colorBar;
        // The integer division truncates towards zero, also for the negative height of a bar drawn upwards.
        const int eh = e.kind == TfrBarLineType::BlackHalf ? m_height * 2 / 5 : m_height;
        canvas.Pen.Color = colour;
        canvas.Brush.Color = colour;
        if (e.width > 0 && eh != 0) {
            if (quadrant) {
                // The element covers [x, x + width) x [0, eh); its corners turned and moved.
                const double x0 = x, x1 = x + e.width, y0 = 0, y1 = eh;
                const double ax = qc * x0 + qs * y0, ay = -qs * x0 + qc * y0;
                const double bx = qc * x1 + qs * y1, by = -qs * x1 + qc * y1;
                // A turn can exchange the corners, so the smaller value is taken as left or top.
                // At 90 degrees an element 2 wide and 60 high covers x 0 to 60 and y -2 to 0
                // before the origin is added.
                const int l = rnd(std::min(ax, bx)) + origin.x(), r = rnd(std::max(ax, bx)) + origin.x();
                const int t = rnd(std::min(ay, by)) + origin.y(), b = rnd(std::max(ay, by)) + origin.y();
                canvas.FillRect(QRect(l, t, r - l, b - t));
            } else {
                // The element's turned rectangle kept exact, filled alone: neighbours share their sides, so that
                // wherever the picture is drawn, at whatever scale, they neither overlap nor leave a gap.
                auto turn = [&](int px, int py) { return QPointF(c * px + s * py, -s * px + c * py) + origin; };
                QPainterPath bar;
                bar.addPolygon(QPolygonF({turn(x, 0), turn(x, eh), turn(x + e.width, eh), turn(x + e.width, 0)}));
                bar.closeSubpath();
                canvas.DrawPath(bar, true, false);
            }
        }
        // Advances for elements that were not painted as well, so the position stays in step with
        // the total width used for the origin.
        x += e.width;
    }

    canvas.Font = font;
    canvas.Pen = pen;
    canvas.Brush = brush;
}
