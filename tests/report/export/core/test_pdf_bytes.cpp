// The bytes of the PDF writer that no reader shows: numbers, escapes, names, information texts and zones.
#include "platform/FormatSettings.h"
#include "report/export/core/ZeZA_E_PDFBytes.h"

#include <QBuffer>
#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <vector>

using namespace ZezaPdf;

TEST(PdfBytes, RealsHaveFourDecimalsAndAFullStopWhateverTheLocale)
{
    // The engine runs with the Italian decimal comma; C's locale may have one too.
    FormatSettings().DecimalSeparator = u',';
    // The default locale, C's locale and the engine's separator are process-wide settings, so they
    // are changed before the first conversion and the results must come out the same in spite of
    // them.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    std::setlocale(LC_NUMERIC, "it_IT.UTF-8");
    // 2100 tenths of a millimetre make 2100 * 72 / 254 = 595.27559 points, shown as 595.2756. A
    // small negative that rounds to zero loses its sign, and NaN and infinity become 0.0000
    // because a PDF number has no spelling for them.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2100 * 72.0 / 254.0, "595.2756"},
        {2970 * 72.0 / 254.0, "841.8898"},
        {0, "0.0000"},
        {-0.00001, "0.0000"},
        {-12.5, "-12.5000"},
        {1.0 / 3.0, "0.3333"},
        {123456789.0, "123456789.0000"},
        {std::numeric_limits<double>::quiet_NaN(), "0.0000"},
        {std::numeric_limits<double>::infinity(), "0.0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Real(c.value), QByteArray(c.text)) << c.value;
    // Components are scaled from 0..255 to 0..1: 128 / 255 = 0.50196, which rounds to 0.5020.
    EXPECT_EQ(ColorComponents(RGBColor(255, 128, 0)), QByteArray("1.0000 0.5020 0.0000"));
    // Later tests share the process. The checks above are EXPECTs, so this reset is reached even
    // when one of them fails.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

// Every real rounds as its exact decimal expansion does, ties and near-ties included, at any size.
TEST(PdfBytes, RealsRoundAsTheirExactDecimalExpansion)
{
    // std::to_chars ignores the locale and rounds from the exact binary value, which makes it the
    // reference here. The largest double has 309 digits before the point, so 400 bytes hold any
    // finite value. It keeps the sign of a negative zero, which Real drops.
    auto exact = [](double v) {
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
        QByteArray text(buf, r.ptr - buf);
        return text == "-0.0000" ? QByteArray("0.0000") : text;
    };
    std::vector<double> values;
    // Odd k lands halfway between two fourth decimals: k = 1 gives 0.00005, between 0.0000 and
    // 0.0001. The stored double usually lies a little to one side of the tie, and that side
    // decides the last digit.
    for (int k = -2000; k <= 2000; ++k) {
        values.push_back(k * 0.00005);              // ties of the fourth decimal and their neighbours
        values.push_back(k * 0.00005 + 1e-12);
        values.push_back(k * 0.00005 - 1e-12);
        values.push_back(std::nextafter(k * 0.00005 + 123.0, 1e300));
    }
    for (int px = 0; px <= 20000; ++px) {
        values.push_back(px * 72.0 / 96.0);         // screen pixels in points
        // Falls from 844.8898 and turns negative from px = 1127, so both signs are covered.
        values.push_back(841.8898 - px * 0.75 + 3);
        values.push_back(px * 72.0 / 254.0);        // tenths of millimetres in points
    }
    // The fixed seed repeats the same values on every run, so a failure can be reproduced.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> any(-1e7, 1e7);
    for (int i = 0; i < 20000; ++i)
        values.push_back(any(random));
    // A signed 64-bit count of ten-thousandths ends near 9.2e14, so 1e15 and 1e20 check sizes that
    // such a count cannot hold.
    for (double big : {1e11, -1e11, 9.99999999e10, 1e12 + 0.00005, 1e15, 1e20})
        values.push_back(big);
    // Stops at the first mismatch; 17 significant digits identify the failing double exactly.
    for (double v : values)
        ASSERT_EQ(Real(v), exact(v)) << std::setprecision(17) << v;
}

TEST(PdfBytes, LiteralStringsEscapeDelimitersAndLineEnds)
{
    // Brackets are escaped even when they balance. Line ends are escaped because a PDF reader
    // turns a raw CR or CR LF inside a string into a single LF. Other control bytes, such as 0x01,
    // pass unchanged.
    const struct {
        QByteArray in, out;
    } cases[] = {
        {"a(b)c\\d", "(a\\(b\\)c\\\\d)"},
        {"", "()"},
        {"((", "(\\(\\()"},
        {"x\r\ny", "(x\\r\\ny)"},
        {QByteArray("\x01\x0d", 2), QByteArray("(\x01\\r)", 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiteralString(c.in), c.out) << c.in.toStdString();
}

TEST(PdfBytes, InformationTextsBeyondAsciiAreUtf16WithByteOrderMark)
{
    // Pure ASCII stays at one byte per character, without a byte order mark.
    EXPECT_EQ(TextString(QStringLiteral("Voti (1) \\ A")), QByteArray("(Voti \\(1\\) \\\\ A)"));
    // "€" is 0x20AC, "–" 0x2013; U+010D ends in the byte 0x0D, which must not reach the file raw.
    const QString text = QStringLiteral("P\u00e0 \u20ac\u2013(\u010d)");
    QByteArray expected("(\xFE\xFF", 3);
    const char16_t units[] = {u'P', 0xE0, u' ', 0x20AC, 0x2013, u'(', 0x010D, u')'};
    // Escaping applies to the bytes after the split, high byte first: '(' becomes 00 5C 28, and
    // U+010D becomes 01 5C 72.
    for (char16_t u : units) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        for (char b : {hi, lo}) {
            if (b == '(' || b == ')' || b == '\\')
                expected.append('\\');
            if (b == '\r')
                expected.append("\\r");
            else
                expected.append(b);
        }
    }
    expected.append(')');
    EXPECT_EQ(TextString(text), expected);
}

TEST(PdfBytes, NamesEscapeWhatANameCannotHold)
{
    // Characters beyond ASCII are escaped byte by byte from their UTF-8 form, so U+00E9 gives
    // #C3#A9. The escape sign '#' is itself escaped, and NUL is dropped since a PDF name cannot
    // contain it.
    const struct {
        QString in;
        QByteArray out;
    } cases[] = {
        {QStringLiteral("Arial,Bold"), "Arial,Bold"},
        {QStringLiteral("TimesNewRoman,BoldItalic"), "TimesNewRoman,BoldItalic"},
        {QStringLiteral("A(b)/c#d"), "A#28b#29#2Fc#23d"},
        {QStringLiteral("Caf\u00e9 Sans"), "Caf#C3#A9#20Sans"},
        {QStringLiteral("[x]%<>{}"), "#5Bx#5D#25#3C#3E#7B#7D"},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("\tb"), "a#09b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameChars(c.in), c.out) << c.in.toStdString();
}

TEST(PdfBytes, ShownTextIsWindows1252WithControlsAsBlanks)
{
    // A character without a Windows-1252 code gives one '?', even when it takes two UTF-16 units.
    // U+0080 must not pass as byte 0x80, which would show as the euro sign. Brackets and
    // backslashes stay unescaped here, unlike in LiteralString.
    const struct {
        QString in;
        QByteArray out;
    } cases[] = {
        {QStringLiteral("a\tb"), "a b"},
        {QStringLiteral("\u20ac \u00e8\u00e0"), "\x80 \xE8\xE0"},
        {QStringLiteral("\u0101x"), "?x"},
        {QStringLiteral("\U0001F600"), "?"},
        {QString(QChar(0)) + QStringLiteral("\r\n"), "   "},
        {QStringLiteral("Pagina 12 (di 40) \\ ~") + QChar(0x7F), "Pagina 12 (di 40) \\ ~\x7F"},
        {QStringLiteral("x\u0080y"), "x?y"},
        {QString(), ""},
    };
    // The second form writes into a buffer that still holds a longer line.
    QByteArray reused("a longer line left over from the line before");
    for (const auto& c : cases) {
        EXPECT_EQ(ShowBytes(c.in), c.out) << c.in.toStdString();
        // The buffer must shrink to the new length; the empty last case shows that nothing of the
        // earlier content stays.
        ShowBytes(c.in, reused);
        EXPECT_EQ(reused, c.out) << c.in.toStdString();
    }
}

TEST(PdfBytes, ZoneTextFromTheBias)
{
    // The bias is the minutes to add to local time to reach UTC, so the sign flips: -330 gives
    // +05'30'. A bias of 30 keeps its minus although the hours are 00.
    const struct {
        int bias;
        const char* zone;
    } cases[] = {
        {0, "+00'00'"}, {-60, "+01'00'"}, {300, "-05'00'"}, {-330, "+05'30'"}, {210, "-03'30'"}, {30, "-00'30'"},
        {-825, "+13'45'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoneText(c.bias), QByteArray(c.zone)) << c.bias;
    // Every date and time field is padded to its full width, and the zone follows from the
    // separate bias argument.
    EXPECT_EQ(DateText(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 2)), -60), QByteArray("D:20260307090502+01'00'"));
}

TEST(PdfBytes, XrefHasOneTwentyByteEntryPerObjectPointingAtIt)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TZezaPdfFile file(&buffer);
    file.Write(QByteArrayLiteral("%PDF-1.3\r\n"));
    file.SetObjectCounter(3);
    // Object 2 goes out before object 1, so the table must be ordered by number and not by
    // position in the file.
    file.WriteObject(2, "[1 2]");
    file.WriteObject(1, "/Type /Catalog\r\n/Pages 2 0 R");
    // Object 3 is taken but never written: a free entry, not an offset into nowhere.
    file.WriteXrefAndTrailer();
    const QByteArray pdf = buffer.data();
    // Dictionary entries get their << >> from WriteObject, while the array of object 2 is written
    // as it stands.
    EXPECT_TRUE(pdf.contains("1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 2 0 R\r\n>>\r\nendobj\r\n"));
    EXPECT_TRUE(pdf.contains("2 0 obj\r\n[1 2]\r\nendobj\r\n"));
    // The section covers numbers 0 to 3, hence four entries. The later positions build on this
    // one, so a miss ends the test.
    const qsizetype xref = pdf.indexOf("xref\r\n0 4\r\n");
    ASSERT_GE(xref, 0);
    // The two heading lines take 6 + 5 = 11 bytes.
    const qsizetype entries = xref + 11;
    const QByteArray trailer = pdf.mid(entries + 4 * 20);
    EXPECT_TRUE(trailer.startsWith("trailer\r\n")) << trailer.toStdString();
    // Entry 0 heads the list of free objects, with generation 65535. Each entry is 10 + 1 + 5 + 1
    // + 1 characters plus CR LF, 20 bytes, which lets readers jump straight to an entry.
    EXPECT_EQ(pdf.mid(entries, 20), QByteArray("0000000000 65535 f\r\n"));
    for (int n = 1; n <= 2; ++n) {
        const QByteArray entry = pdf.mid(entries + 20 * n, 20);
        ASSERT_TRUE(entry.endsWith(" 00000 n\r\n")) << entry.toStdString();
        // The first ten digits are the byte offset from the start of the file, where the object's
        // own heading must begin.
        EXPECT_TRUE(pdf.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(n) + " 0 obj\r\n"));
    }
    EXPECT_TRUE(pdf.mid(entries + 60, 20).endsWith(" f\r\n"));
    EXPECT_TRUE(pdf.endsWith("startxref\r\n" + QByteArray::number(xref) + "\r\n%%EOF"));
    // Size is the highest object number plus one, so the unwritten object 3 counts too.
    EXPECT_TRUE(trailer.contains("/Size 4\r\n"));
}

TEST(PdfBytes, AFailedWriteRaisesInsteadOfReportingSuccess)
{
    // A buffer opened only for reading refuses the write, which stands in for a failing device;
    // any exception type is accepted.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    TZezaPdfFile file(&readOnly);
    EXPECT_ANY_THROW(file.Write(QByteArrayLiteral("%PDF-1.3\r\n")));
}
