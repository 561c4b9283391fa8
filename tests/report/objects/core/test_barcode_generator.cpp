// The barcode generator: module strings, check digits, widths, error texts and the turned drawing.
#include "ObjectsFixture.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "report/objects/core/frBarcod.h"

#include <functional>

namespace {

// A module string as one character per module ('1' bar, '0' space, 'h' short bar) at Modul 1 and Ratio 2.
QString Bits(const QString& modules)
{
    // The codes '0' to '3' are spaces and '5' to '8' bars, each one to four modules wide, and
    // letters are short bars counted from 'A'. "605" becomes "1101". The four widths come out as
    // whole modules only at Ratio 2, where '6' is 2, '7' is 3 and '8' is 4 modules.
    QString out;
    for (QChar c : modules) {
        const char k = c.toLatin1();
        if (k >= '0' && k <= '3')
            out += QString(k - '0' + 1, u'0');
        else if (k >= '5' && k <= '8')
            out += QString(k - '5' + 1, u'1');
        else
            out += QString(k - 'A' + 1, u'h');
    }
    return out;
}

// The EAN/UPC digit patterns as the standard prints them (L odd, G even, R right), independent of the
// generator's own width tables.
const char* const kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
// Each G pattern is the R pattern of the same digit read backwards: 0 is 1110010 in R and 0100111
// here.
const char* const kG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                            "0111001", "0000101", "0010001", "0001001", "0010111"};
// Each R pattern is the L pattern with bars and spaces exchanged: 0001101 gives 1110010.
const char* const kR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                            "1001110", "1010000", "1000100", "1001000", "1110100"};

// Expects thirteen digits and checks neither length nor content; a character that is not a digit
// would index outside the tables. The result is 3 + 42 + 5 + 42 + 3 = 95 modules.
QString Ean13Bits(const QString& d)
{
    // The first digit has no bars of its own; it shows only in the choice of L or G for the next
    // six. A leading 4 selects LGLLGG, so the second and the last two of those six use the G set.
    static const char* const parity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                           "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    QString bits = QStringLiteral("101");
    const char* p = parity[d[0].digitValue()];
    for (int i = 1; i <= 6; ++i)
        bits += QLatin1String(p[i - 1] == 'L' ? kL[d[i].digitValue()] : kG[d[i].digitValue()]);
    bits += QStringLiteral("01010");
    for (int i = 7; i < 13; ++i)
        bits += QLatin1String(kR[d[i].digitValue()]);
    return bits + QStringLiteral("101");
}

// Expects exactly eight digits. There is no parity choice here: the first four digits use L and
// the last four R, 3 + 28 + 5 + 28 + 3 = 67 modules in all.
QString Ean8Bits(const QString& d)
{
    QString bits = QStringLiteral("101");
    for (int i = 0; i < 4; ++i)
        bits += QLatin1String(kL[d[i].digitValue()]);
    bits += QStringLiteral("01010");
    for (int i = 4; i < 8; ++i)
        bits += QLatin1String(kR[d[i].digitValue()]);
    return bits + QStringLiteral("101");
}

// Both results of one encoding. The text is kept beside the modules because encoding can rewrite
// it, for instance by appending a check digit.
struct Coded {
    QString modules;
    QString text;
};

// Runs one encoding on a fresh generator, so no setting carries over between calls. Text is read
// only after MakeModules, since reading it earlier would return the input without its check digit.
Coded Encode(int type, const QString& text, bool checksum = false, int method = csmModulo10)
{
    TfrBarcode b;
    b.SetTyp(type);
    b.SetChecksum(checksum);
    b.SetCheckSumMethod(method);
    b.SetText(text);
    Coded c;
    c.modules = b.MakeModules();
    c.text = b.Text();
    return c;
}

// Turns a thrown Exception into its message so that it can be compared as a string. A call that
// does not throw yields "(none)", which then fails the comparison visibly; exceptions of other
// types pass through to the test framework.
QString ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(none)");
}

}  // namespace

// ---- the Part's edge cases ---------------------------------------------------------------------------------

TEST(BarcodeGenerator, Ean13WithChecksumAppendsTheStandardCheckDigit)
{
    // The digits weigh 1 and 3 in turn from the left: 20 * 1 + 23 * 3 = 89, and 1 is missing to
    // the next ten.
    const Coded c = Encode(bcCodeEAN13, QStringLiteral("400638133393"), true);
    EXPECT_EQ(c.text, QStringLiteral("4006381333931"));
    EXPECT_EQ(Bits(c.modules), Ean13Bits(QStringLiteral("4006381333931")));
    // Without Checksum the thirteen digits are encoded as given.
    const Coded plain = Encode(bcCodeEAN13, QStringLiteral("5901234123457"));
    EXPECT_EQ(Bits(plain.modules), Ean13Bits(QStringLiteral("5901234123457")));
}

TEST(BarcodeGenerator, Ean8IsPaddedAndGetsItsCheckDigit)
{
    // Five digits are filled up with zeros on the left to eight even without Checksum.
    const Coded padded = Encode(bcCodeEAN8, QStringLiteral("12345"));
    EXPECT_EQ(Bits(padded.modules), Ean8Bits(QStringLiteral("00012345")));
    EXPECT_EQ(padded.text, QStringLiteral("12345"));  // EAN-8 leaves Text as it was
    // Seven digits leave room for the check digit: (1 + 3 + 5 + 7) * 3 + (2 + 4 + 6) = 60, so it
    // is 0.
    const Coded checked = Encode(bcCodeEAN8, QStringLiteral("1234567"), true);
    EXPECT_EQ(Bits(checked.modules), Ean8Bits(QStringLiteral("12345670")));
}

TEST(BarcodeGenerator, InterleavedTwoOfFiveIgnoresATrailingOddDigit)
{
    // This code draws digits in pairs, one in the bars and one in the spaces, so the 5 has no
    // partner and is left out.
    EXPECT_EQ(Encode(bcCode_2_5_interleaved, QStringLiteral("12345")).modules,
              Encode(bcCode_2_5_interleaved, QStringLiteral("1234")).modules);
    // 1 = 10001, 2 = 01001 interleaved: wide bar, narrow space, narrow bar, wide space, ...
    EXPECT_EQ(Encode(bcCode_2_5_interleaved, QStringLiteral("12")).modules,
              QStringLiteral("5050") + QStringLiteral("6051505061") + QStringLiteral("605"));
}

TEST(BarcodeGenerator, Code128CPairsAnOddTextWithALeadingZero)
{
    const QString modules = Encode(bcCode128C, QStringLiteral("123")).modules;
    EXPECT_EQ(modules, Encode(bcCode128C, QStringLiteral("0123")).modules);
    // Start C (105), 01, 23, check (105 + 1 * 1 + 23 * 2) mod 103 = 49, stop.
    auto m = [](const char* widths) {
        QString out;
        // Even positions are bars and odd ones spaces, so the width digit moves into the matching
        // code range: '2' becomes '6' as a bar and '1' as a space. "211232" gives "605171".
        for (int i = 0; widths[i]; ++i)
            out += QChar(i % 2 == 0 ? widths[i] + 4 : widths[i] - 1);
        return out;
    };
    // The stop pattern has seven elements where the others have six, so the code ends with a bar.
    EXPECT_EQ(modules, m("211232") + m("222122") + m("312131") + m("211331") + m("2331112"));
}

TEST(BarcodeGenerator, Code39SkipsLowerCaseAndTheExtendedFormEncodesIt)
{
    // Plain Code 39 has no character for 'b' and drops it without an error; the extended form
    // writes it as the pair "+B".
    EXPECT_EQ(Encode(bcCode39, QStringLiteral("AbC")).modules, Encode(bcCode39, QStringLiteral("AC")).modules);
    EXPECT_EQ(Encode(bcCode39Extended, QStringLiteral("b")).modules, Encode(bcCode39, QStringLiteral("+B")).modules);
    // The extended encoder puts Text back.
    EXPECT_EQ(Encode(bcCode39Extended, QStringLiteral("a!")).text, QStringLiteral("a!"));
    EXPECT_EQ(Encode(bcCode93Extended, QStringLiteral("a!")).text, QStringLiteral("a!"));
    // Telling rows of the table: start "*", "0", "A" and "%".
    EXPECT_EQ(Encode(bcCode39, QStringLiteral("0A%")).modules,
              QStringLiteral("5150606050") + QStringLiteral("5051606050") + QStringLiteral("6050515060") +
                  QStringLiteral("5051515150") + QStringLiteral("515060605"));
}

TEST(BarcodeGenerator, ModulAndRatioLimits)
{
    // A Modul of 50 is refused, not lowered to the largest value: the old 1 stays, and 49 is still
    // accepted.
    TfrBarcode b;
    b.SetModul(50);
    EXPECT_EQ(b.Modul(), 1);
    b.SetModul(0);
    EXPECT_EQ(b.Modul(), 1);
    b.SetModul(49);
    EXPECT_EQ(b.Modul(), 49);

    // "clamped" is the Ratio after encoding, and "w1" the width in pixels of code '6' at the
    // default Modul. The limits depend on the type: Code 39 brings 5 down to 3, while Code 128B
    // keeps 5. The width is rounded to a whole number: 1.2 gives 1, 2.7 gives 3 and 3.6 gives 4,
    // but 2.5 gives 2, so that tie does not round up.
    struct Case {
        int type;
        double ratio;
        double clamped;
        int w1;
    };
    const Case cases[] = {
        {bcCode39, 5, 3, 3},          {bcCode39, 1, 2, 2},           {bcCode128B, 5, 5, 5},
        {bcCodeEAN128A, 1.2, 1.2, 1}, {bcCode93, 4, 4, 4},           {bcCodeMSI, 1, 1, 1},
        {bcCodePostNet, 3.6, 3.6, 4}, {bcCode_2_5_matrix, 2, 2.25, 2}, {bcCode_2_5_matrix, 3.5, 3, 3},
        {bcCodeEAN13, 2.5, 2.5, 2},   {bcCodeCodabar, 2.7, 2.7, 3},
    };
    for (const Case& c : cases) {
        TfrBarcode bc;
        bc.SetTyp(c.type);
        bc.SetRatio(c.ratio);
        bc.SetText(QStringLiteral("12"));
        bc.MakeModules();
        EXPECT_DOUBLE_EQ(bc.Ratio(), c.clamped) << TfrBarcode::DisplayName(c.type).toStdString();
        int w = 0;
        TfrBarLineType kind;
        bc.ElementOf(u'6', w, kind);
        EXPECT_EQ(w, c.w1) << TfrBarcode::DisplayName(c.type).toStdString();
        bc.ElementOf(u'7', w, kind);
        // The width of code '7' is derived from the already rounded w1 by integer division, not
        // from Ratio: a w1 of 3 gives 4, and a w1 of 1 stays 1.
        EXPECT_EQ(w, c.w1 * 3 / 2);
        bc.ElementOf(u'8', w, kind);
        EXPECT_EQ(w, 2 * c.w1);
        bc.ElementOf(u'C', w, kind);
        EXPECT_EQ(kind, TfrBarLineType::BlackHalf);
    }
}

// Encoding writes the check digit into Text, so a second encoding starts from a text that already
// has one. It must recognise that, or the code would grow by a digit at every call.
TEST(BarcodeGenerator, EncodingTwiceAddsTheEan128CheckDigitOnce)
{
    TfrBarcode b;
    b.SetTyp(bcCodeEAN128C);
    b.SetChecksum(true);
    b.SetText(QStringLiteral("1234567"));
    const QString first = b.MakeModules();
    EXPECT_EQ(b.Text(), QStringLiteral("12345670"));
    EXPECT_EQ(b.MakeModules(), first);
    // Asking for the width twice must not lengthen Text either, which the next line checks.
    EXPECT_EQ(b.Width(), b.Width());
    EXPECT_EQ(b.Text(), QStringLiteral("12345670"));
    // A new text gets its own check digit.
    b.SetText(QStringLiteral("12345670"));
    // The text set here equals the one already held, check digit included, so it stays at eight
    // digits.
    b.MakeModules();
    EXPECT_EQ(b.Text(), QStringLiteral("12345670"));
    // A single digit weighs 3: 2 * 3 = 6, and 4 is missing to ten.
    b.SetText(QStringLiteral("2"));
    b.MakeModules();
    EXPECT_EQ(b.Text(), QStringLiteral("24"));
}

TEST(BarcodeGenerator, WidthAndItsSetter)
{
    TfrBarcode b;
    b.SetTyp(bcCodeEAN13);
    b.SetText(QStringLiteral("4006381333931"));
    EXPECT_EQ(b.Width(), 95);  // 3 + 42 + 5 + 42 + 3 modules
    // The setter works by changing Modul: 285 / 95 modules = 3 pixels each.
    b.SetWidth(285);
    EXPECT_EQ(b.Modul(), 3);
    EXPECT_EQ(b.Width(), 285);
}

TEST(BarcodeGenerator, ChangesFireOnChangeOnce)
{
    TfrBarcode b;
    int fired = 0;
    b.OnChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &b);
        ++fired;
    };
    // The first text and the angle count as changes. The repeated text and the refused Modul of 60
    // must stay silent, which leaves two calls.
    b.SetText(QStringLiteral("1"));
    b.SetText(QStringLiteral("1"));
    b.SetAngle(90);
    b.SetModul(60);
    EXPECT_EQ(fired, 2);
}

// ---- check digits ------------------------------------------------------------------------------------------

TEST(BarcodeGenerator, CheckDigitsWithChecksum)
{
    struct Case {
        int type;
        const char* in;
        const char* out;
    };
    // For UPC-A and UPC-E the last place belongs to the check digit, whatever was typed there:
    // "03600029145" is padded to "003600029145", and then its final 5 gives way to 3. The add-on
    // types use the last digit of the weighted sum itself, not what is missing to ten: 141 gives 1
    // and 15 gives 5.
    const Case cases[] = {
        {bcCodeEAN13, "400638133393", "4006381333931"},
        {bcCodeEAN13, "4006381333937", "4006381333931"},  // a wrong check digit is replaced
        {bcCodeUPC_A, "036000291450", "036000291452"},
        {bcCodeUPC_A, "03600029145", "003600029143"},  // eleven digits are padded on the left first
        {bcCodeUPC_E0, "4252610", "4252614"},
        {bcCodeUPC_E0, "0123453", "0123457"},   // UPC-A 00123400005 -> 7
        {bcCodeUPC_E0, "654321", "0654322"},    // padded to 0654321, UPC-A 00620000543 -> 2
        {bcCodeUPC_E1, "1234565", "1234562"},   // UPC-A 11234500006 -> 2
        {bcCodeUPC_Supp5, "52495", "524951"},   // (5 + 4 + 5) * 3 + (2 + 9) * 9 = 141
        {bcCodeUPC_Supp2, "12", "125"},         // 1 * 9 + 2 * 3 = 15
        {bcCodeEAN128C, "1234567", "12345670"},
        {bcCodeEAN128A, "AB12", "AB12"},        // Modulo 10 is for digits only
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.type, QString::fromLatin1(c.in), true).text, QString::fromLatin1(c.out))
            << TfrBarcode::DisplayName(c.type).toStdString() << " " << c.in;

    // The last of the six digits says where the zeros go, and the second argument becomes the
    // first digit of the result. A final 1 moves behind the first two digits: 42, 1, 0000, 526. A
    // final 3 keeps three digits before the zeros, a 4 keeps four, and a 7 keeps five and itself
    // stays at the end. The result has eleven digits, without a check digit.
    EXPECT_EQ(TfrBarcode::UpcEToUpcA(QStringLiteral("425261"), 0), QStringLiteral("04210000526"));
    EXPECT_EQ(TfrBarcode::UpcEToUpcA(QStringLiteral("123453"), 0), QStringLiteral("01230000045"));
    EXPECT_EQ(TfrBarcode::UpcEToUpcA(QStringLiteral("123454"), 1), QStringLiteral("11234000005"));
    EXPECT_EQ(TfrBarcode::UpcEToUpcA(QStringLiteral("123457"), 0), QStringLiteral("01234500007"));
}

TEST(BarcodeGenerator, MsiCheckDigitIsModulo10FromTheRightForAnyLength)
{
    // From the right every second digit is doubled and its digits added: 5 + 6 + 1 + 4 + 6 + 2 + 2
    // = 26, and 4 is missing to 30.
    EXPECT_EQ(TfrBarcode::MsiCheck(QStringLiteral("1234567")), 4);
    EXPECT_EQ(TfrBarcode::MsiCheck(QStringLiteral("80523")), 4);  // 3*2=6, 2, 5*2=10->1, 0, 8*2=16->7: 16
    EXPECT_EQ(TfrBarcode::MsiCheck(QStringLiteral("1234")), 4);   // 4*2=8, 3, 2*2=4, 1: 16
    // Twenty digits: no 32-bit number is built from them.
    const QString twenty = QStringLiteral("98765432109876543210");
    const int check = TfrBarcode::MsiCheck(twenty);
    EXPECT_GE(check, 0);
    EXPECT_LE(check, 9);
    const Coded c = Encode(bcCodeMSI, twenty);
    // Start 2, then the twenty digits and their check digit at 8 codes each, then stop 3.
    EXPECT_EQ(c.modules.size(), 2 + 21 * 8 + 3);
    // The check digit is always there, with or without Checksum.
    static const char* const msi[10] = {"51515151", "51515160", "51516051", "51516060", "51605151",
                                        "51605160", "51606051", "51606060", "60515151", "60515160"};
    // A digit is four bits, highest first, with "51" for 0 and "60" for 1: 5 = 0101 gives
    // "51605160".
    QString expected = QStringLiteral("60");
    for (char d : QByteArray("12345674"))
        expected += QLatin1String(msi[d - '0']);
    expected += QStringLiteral("515");
    EXPECT_EQ(Encode(bcCodeMSI, QStringLiteral("1234567")).modules, expected);
    EXPECT_EQ(Encode(bcCodeMSI, QStringLiteral("1234567"), true).modules, expected);
}

TEST(BarcodeGenerator, UpcENumberSystemsChooseTheirOwnParity)
{
    // UPC-E0 "4252614": parity row 4 (EoEEoo), E from set B; UPC-E1 turns the sets round.
    const char* A[10] = {"2605", "1615", "1516", "0805", "0526", "0625", "0508", "0706", "0607", "2506"};
    const char* B[10] = {"0517", "0616", "1606", "0535", "1705", "0715", "3505", "1525", "2515", "1507"};
    // Only these six digits are drawn. The seventh, 4, shows merely through the parity row it
    // selects.
    const QString six = QStringLiteral("425261");
    const char* row = "EoEEoo";
    QString e0 = QStringLiteral("505"), e1 = QStringLiteral("505");
    // The same row serves both number systems with the sets exchanged: the first digit 4 meets 'E'
    // and gives "1705" from B for E0, but "0526" from A for E1.
    for (int i = 0; i < 6; ++i) {
        const int d = six[i].digitValue();
        e0 += QLatin1String(row[i] == 'E' ? B[d] : A[d]);
        e1 += QLatin1String(row[i] == 'E' ? A[d] : B[d]);
    }
    e0 += QStringLiteral("050505");
    e1 += QStringLiteral("050505");
    EXPECT_EQ(Encode(bcCodeUPC_E0, QStringLiteral("4252614")).modules, e0);
    // Without a method the seventh digit of the text chooses the row, for E1 with the sets turned round.
    EXPECT_EQ(Encode(bcCodeUPC_E1, QStringLiteral("4252614"), false, csmNone).modules, e1);
    // The computed check digit of 425261 is also 4, so both ways of choosing the row must give the
    // same modules.
    EXPECT_EQ(Encode(bcCodeUPC_E0, QStringLiteral("4252614"), false, csmNone).modules, e0);
}

TEST(BarcodeGenerator, TablesOfTheSymbologiesNoDecoderReads)
{
    // 2-of-5 industrial of "10": start, 1 = 10001, 0 = 00110, stop.
    EXPECT_EQ(Encode(bcCode_2_5_industrial, QStringLiteral("10")).modules,
              QStringLiteral("606050") + QStringLiteral("6050505060") + QStringLiteral("5050606050") +
                  QStringLiteral("605060"));
    // 2-of-5 matrix of "3" (11000): wide bar, wide space, bar, space, bar, then a narrow space.
    EXPECT_EQ(Encode(bcCode_2_5_matrix, QStringLiteral("3")).modules,
              QStringLiteral("705050") + QStringLiteral("61505") + u'0' + QStringLiteral("70505"));
    // PostNet of "10": frame bar, 1 = short short short full full, 0 = full full short short short, frame bar.
    EXPECT_EQ(Encode(bcCodePostNet, QStringLiteral("10")).modules,
              QStringLiteral("51") + QStringLiteral("A1A1A15151") + QStringLiteral("5151A1A1A1") + u'5');
    // Codabar: A, the characters (unknown ones skipped), B.
    EXPECT_EQ(Encode(bcCodeCodabar, QStringLiteral("1x-")).modules,
              QStringLiteral("50615150") + QStringLiteral("50506150") + QStringLiteral("50516050") +
                  QStringLiteral("5151506"));
    // Add-ons: start 506, digits separated by 05; Supp2 "12" has parity 12 mod 4 = 0 (odd, odd).
    EXPECT_EQ(Encode(bcCodeUPC_Supp2, QStringLiteral("12")).modules,
              QStringLiteral("506") + QStringLiteral("1615") + QStringLiteral("05") + QStringLiteral("1516"));
    // PostNet's short bars hang from the top edge when drawn as generated.
    int w = 0;
    TfrBarLineType kind;
    TfrBarcode().ElementOf(u'A', w, kind);
    EXPECT_EQ(kind, TfrBarLineType::BlackHalf);
}

// ---- errors ------------------------------------------------------------------------------------------------

TEST(BarcodeGenerator, ErrorTextsCarryTheClassName)
{
    struct Case {
        int type;
        const char* text;
        bool checksum;
        int method;
        const char* message;
    };
    // The last two rows are one digit short on purpose. With Modulo 10 the missing digit would be
    // calculated, but csmNone supplies none, so the length test must refuse them.
    const Case cases[] = {
        {bcCodeEAN13, "12A", false, csmModulo10, "Barcode must be numeric"},
        {bcCodeEAN13, "1,5", false, csmModulo10, "Barcode must be numeric"},
        {23, "123", false, csmModulo10, "TfrBarcode: wrong BarcodeType"},
        {200, "123", false, csmModulo10, "TfrBarcode: wrong BarcodeType"},
        {bcCode93, "abc", false, csmModulo10, "TfrBarcode:Code93 bad Data <abc>"},
        {bcCodeEAN8, "1234567", true, csmNone, "Invalid Text len (EAN8)"},
        {bcCodeEAN13, "123456789012", true, csmNone, "Invalid Text len (EAN13)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { Encode(c.type, QString::fromLatin1(c.text), c.checksum, c.method); }),
                  QString::fromLatin1(c.message))
            << c.type << " " << c.text;
    int w = 0;
    TfrBarLineType kind;
    // '4' lies between the space codes and the bar codes, and 'E' lies beyond the short bars, so
    // neither stands for an element.
    EXPECT_EQ(ErrorOf([&] { TfrBarcode().ElementOf(u'4', w, kind); }), QStringLiteral("TfrBarcode: internal Error"));
    EXPECT_EQ(ErrorOf([&] { TfrBarcode().ElementOf(u'E', w, kind); }), QStringLiteral("TfrBarcode: internal Error"));
    // A numeric type trims its text first.
    EXPECT_EQ(Encode(bcCodeEAN8, QStringLiteral(" 1234567 "), true).text, QStringLiteral("1234567"));
}

// ---- drawing -----------------------------------------------------------------------------------------------

TEST(BarcodeGenerator, FourQuadrantsCoverTheTurnedRectangle)
{
    // A barcode whose module string is 100 modules wide (Code 128B of 6 characters is 11 * 9 + 2 = 101).
    struct Case {
        double angle;
        // The upper left corner stays at Left and Top for each angle; a quarter turn only
        // exchanges width and height.
        QRect covers;
    };
    TfrBarcode probe;
    probe.SetTyp(bcCode128B);
    probe.SetText(QStringLiteral("ABCDEF"));
    const int w = probe.Width();
    // Start, six characters and check digit take 11 modules each and the stop 13, which makes 101.
    // The rectangles below are built from this width, so a wrong value ends the test here.
    ASSERT_EQ(w, 101);
    const Case cases[] = {
        {0, QRect(10, 20, w, 50)},
        {90, QRect(10, 20, 50, w)},
        {180, QRect(10, 20, w, 50)},
        {270, QRect(10, 20, 50, w)},
    };
    for (const Case& c : cases) {
        QImage image = Page(200, 200);
        // Green is neither the bar nor the space colour, so a pixel that is no longer green was
        // painted, white spaces included.
        image.fill(QColor(0, 200, 0));
        {
            // The block ends the canvas before the image is read pixel by pixel.
            TCanvas canvas(&image);
            TfrBarcode b;
            b.SetTyp(bcCode128B);
            b.SetText(QStringLiteral("ABCDEF"));
            b.SetLeft(10);
            b.SetTop(20);
            b.SetHeight(50);
            b.SetAngle(c.angle);
            b.DrawBarcode(canvas);
        }
        // Grows to the bounding rectangle of the painted pixels, so it proves the outer extent but
        // would not notice a green gap inside.
        QRect painted;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(0, 200, 0))
                    painted |= QRect(x, y, 1, 1);
        EXPECT_EQ(painted, c.covers) << c.angle;
        Keep(image, QStringLiteral("generator_%1").arg(static_cast<int>(c.angle)));
        // The start bar (2 modules wide) lies at the start of the code in reading direction.
        const QRgb black = qRgb(0, 0, 0);
        // The code reads left to right at 0, bottom to top at 90, right to left at 180 and top to
        // bottom at 270. In each case the first module is black and the third white; at 90 these
        // are rows 120 and 118.
        if (c.angle == 0) {
            EXPECT_EQ(image.pixel(10, 40), black);
            EXPECT_EQ(image.pixel(11, 40), black);
            EXPECT_EQ(image.pixel(12, 40), qRgb(255, 255, 255));
        } else if (c.angle == 90) {
            EXPECT_EQ(image.pixel(30, 20 + w - 1), black);
            EXPECT_EQ(image.pixel(30, 20 + w - 3), qRgb(255, 255, 255));
        } else if (c.angle == 180) {
            EXPECT_EQ(image.pixel(10 + w - 1, 40), black);
            EXPECT_EQ(image.pixel(10 + w - 3, 40), qRgb(255, 255, 255));
        } else {
            EXPECT_EQ(image.pixel(30, 20), black);
            EXPECT_EQ(image.pixel(30, 22), qRgb(255, 255, 255));
        }
    }
    // The Part's own figure: 100 x 50 at angle 90 from (0, 0) covers (0, 0) to (50, 100).
    TfrBarcode b;
    b.SetTyp(bcCode_2_5_industrial);
    b.SetText(QStringLiteral("1"));  // 6 + 7... modules: find a text of width 100 instead of guessing
    // Lengthens the text until the code is at least 100 wide. At Modul 1 and Ratio 2 a 0 takes 12
    // modules and start and stop together 16, so seven zeros give exactly 100.
    for (int n = 1; n < 20; ++n) {
        b.SetText(QString(n, u'0'));
        if (b.Width() >= 100)
            break;
    }
    b.SetModul(1);
    b.SetHeight(50);
    b.SetAngle(90);
    QImage image = Page(300, 300);
    image.fill(QColor(0, 200, 0));
    {
        TCanvas canvas(&image);
        b.DrawBarcode(canvas);
    }
    QRect painted;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 200, 0))
                painted |= QRect(x, y, 1, 1);
    // Left and Top were never set, so the corner is expected at the origin. The height is taken
    // from Width, so the check does not depend on where the search stopped.
    EXPECT_EQ(painted, QRect(0, 0, 50, b.Width()));
}

TEST(BarcodeGenerator, DrawingKeepsTheCanvasState)
{
    QImage image = Page(120, 60);
    TCanvas canvas(&image);
    // These values differ from the black and white of the bars, so a pen or brush that drawing
    // leaves changed shows up below.
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = 3;
    canvas.Brush.Color = clYellow;
    canvas.Font.Name = QStringLiteral("Times New Roman");
    TfrBarcode b;
    b.SetTyp(bcCodeEAN8);
    b.SetText(QStringLiteral("1234567"));
    b.SetChecksum(true);
    b.SetHeight(40);
    b.DrawBarcode(canvas);
    EXPECT_EQ(canvas.Pen.Color, clRed);
    EXPECT_EQ(canvas.Pen.Width, 3);
    EXPECT_EQ(canvas.Brush.Color, clYellow);
    EXPECT_EQ(canvas.Font.Name, QStringLiteral("Times New Roman"));
}
