// The rich-text layer: RTF in and out of a QTextDocument, plain text, and the format range.
#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/RichLayout.h"
#include "platform/RichText.h"
#include "platform/RtfTokenizer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

// Loads into a fresh document, so no case affects another. Paragraphs come back joined by \r\n,
// and the last \par adds no empty line.
QString Plain(const QByteArray& rtf)
{
    QTextDocument doc;
    RichText::LoadRtf(doc, rtf);
    return RichText::PlainText(doc);
}

// Format of the character at pos. QTextCursor::charFormat reports the character before the cursor,
// hence pos + 1: for "ABCDEF", pos 0 puts the cursor between A and B and reads A. The cast only
// satisfies the cursor's constructor; nothing is edited.
QTextCharFormat FormatAt(const QTextDocument& doc, int pos)
{
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(pos + 1);
    return c.charFormat();
}

// A real 4 by 3 red PNG as hex digits, the form in which a \pict group carries its data.
QByteArray TinyPngHex()
{
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png.toHex();
}

}  // namespace

TEST(RtfTokenizer, SplitsGroupsWordsSymbolsAndText)
{
    // Eight tokens in order: the opening brace, \b1, the text x, \'e0, \~, \fs-20, the binary run
    // and the closing brace. End stops the loop and is not collected.
    TRtfTokenizer t(QByteArrayView("{\\b1 x\\'e0\\~\\fs-20\\bin3 a}b}"));
    std::vector<TRtfToken> tokens;
    for (TRtfToken k = t.Next(); k.kind != TRtfToken::End; k = t.Next())
        tokens.push_back(k);
    ASSERT_EQ(tokens.size(), 8u);
    EXPECT_EQ(tokens[0].kind, TRtfToken::GroupStart);
    EXPECT_EQ(tokens[1].kind, TRtfToken::Word);
    EXPECT_EQ(tokens[1].word, "b");
    EXPECT_EQ(tokens[1].param, 1);
    EXPECT_EQ(tokens[2].word, "x");  // the blank after a word is its delimiter
    EXPECT_EQ(tokens[3].kind, TRtfToken::HexByte);
    EXPECT_EQ(tokens[3].param, 0xe0);
    EXPECT_EQ(tokens[4].kind, TRtfToken::Symbol);
    EXPECT_EQ(tokens[5].param, -20);
    EXPECT_EQ(tokens[6].kind, TRtfToken::Binary);
    EXPECT_EQ(tokens[6].word, "a}b");  // binary bytes are not parsed
    EXPECT_EQ(tokens[7].kind, TRtfToken::GroupEnd);
}

TEST(RtfTokenizer, HugeNumbersAndBinaryLengthsAreBounded)
{
    // The \fs number does not fit an int and is held at INT_MAX instead of wrapping. \bin asks for
    // 2147483647 bytes where two remain after the delimiting blank, so the token takes "ab" and
    // the next call reports End.
    TRtfTokenizer t(QByteArrayView("\\fs99999999999999999999\\bin2147483647 ab"));
    TRtfToken a = t.Next();
    EXPECT_EQ(a.param, INT_MAX);
    TRtfToken b = t.Next();
    EXPECT_EQ(b.kind, TRtfToken::Binary);
    EXPECT_EQ(b.word.size(), 2);
    EXPECT_EQ(t.Next().kind, TRtfToken::End);
}

struct ReadCase {
    const char* name;
    QByteArray rtf;
    QString text;
};

TEST(RtfReader, ReadsRichEditStyleFixturesToTheirText)
{
    const ReadCase cases[] = {
        {"ansi escape", "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\pard citt\\'e0\\par}",
         QStringLiteral("citt\u00e0")},
        {"cyrillic font",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset204 Arial "
         "CYR;}}\\pard\\f1 \\'cf\\'f0\\'e8\\f0  ok\\par}",
         QStringLiteral("\u041f\u0440\u0438 ok")},
        {"unicode uc1", "{\\rtf1\\ansi\\uc1 \\u8364?5\\par}", QStringLiteral("\u20ac5")},
        {"unicode uc0", "{\\rtf1\\ansi\\uc0 \\u8364 5\\par}", QStringLiteral("\u20ac5")},
        {"unicode uc2 skips a hex byte and a letter", "{\\rtf1\\ansi\\uc2 \\u8364\\'80xy\\par}",
         QStringLiteral("\u20acy")},
        {"negative unicode", "{\\rtf1\\ansi\\uc1\\u-3913?\\par}", QString(QChar(char16_t(65536 - 3913)))},
        // A text document's frame marks: no paragraph break, the replacement character in the line; the other
        // noncharacters read as themselves.
        {"frame-mark noncharacters", "{\\rtf1\\ansi\\uc1 a\\u-560?b\\u-559?c\\u-558?d\\par}",
         QStringLiteral("a\ufffdb\ufffdc\ufdd2d")},
        {"nested and ignorable groups",
         "{\\rtf1\\ansi{\\*\\generator Riched20;}{\\info{\\title T}}a{\\b b{\\i c}}{\\*\\unknown zz}d\\par}",
         QStringLiteral("abcd")},
        {"unknown words ignored", "{\\rtf1\\ansi\\foo12 a\\bar b\\par}", QStringLiteral("ab")},
        {"escapes tabs and breaks", "{\\rtf1\\ansi a\\{\\}\\\\\\tab b\\line c\\par d\\par}",
         QStringLiteral("a{}\\\tb\r\nc\r\nd")},
        {"field result kept, instruction dropped",
         "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}\\par}", QStringLiteral("link")},
        {"plain text", "riga 1\r\nperch\xe9", QStringLiteral("riga 1\r\nperch\u00e9")},
        {"unbalanced braces", "{\\rtf1\\ansi a}}}}b{{{c", QStringLiteral("abc")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Plain(c.rtf), c.text) << c.name;
}

TEST(RtfReader, ReadsCharacterAndParagraphFormats)
{
    QTextDocument doc;
    // \fs counts half points, so \fs28 is 14 pt. Entry 0 of the colour table is the empty one
    // before the first semicolon, which makes \cf1 red and \highlight2 blue. \plain drops the
    // character formats set for A but leaves the paragraph's alone, and \tqr turns the \tx after
    // it into a right tab.
    RichText::LoadRtf(doc,
                      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\froman Times New Roman;}}"
                      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                      "\\viewkind4\\uc1\\pard\\qc\\fi-200\\li400\\ri300\\sb120\\sa60\\tx1440\\tqr\\tx2880"
                      "\\f1\\fs28\\b\\i\\ul\\cf1\\highlight2 A\\plain\\strike B\\strike0\\sub C\\super D\\nosupersub"
                      "\\v E\\v0\\protect F\\protect0\\par}");
    ASSERT_EQ(doc.toPlainText(), QStringLiteral("ABCDEF"));
    const QTextCharFormat a = FormatAt(doc, 0);
    EXPECT_EQ(a.fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(a.fontPointSize(), 14.0);
    EXPECT_EQ(a.fontWeight(), QFont::Bold);
    EXPECT_TRUE(a.fontItalic());
    EXPECT_TRUE(a.fontUnderline());
    EXPECT_EQ(a.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(a.background().color(), QColor(0, 0, 255));
    const QTextCharFormat b = FormatAt(doc, 1);
    EXPECT_EQ(b.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));  // \plain: back to \deff
    // No \fs follows \plain, so the size is RTF's default of 24 half points.
    EXPECT_DOUBLE_EQ(b.fontPointSize(), 12.0);
    EXPECT_TRUE(b.fontStrikeOut());
    EXPECT_FALSE(b.fontItalic());
    EXPECT_EQ(FormatAt(doc, 2).verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(FormatAt(doc, 3).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    // Hidden and protected travel as custom properties under the ids of RichText.
    EXPECT_TRUE(FormatAt(doc, 4).property(RichText::Hidden).toBool());
    EXPECT_TRUE(FormatAt(doc, 5).property(RichText::Protected).toBool());
    const QTextBlockFormat bf = doc.begin().blockFormat();
    EXPECT_EQ(bf.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The document holds pixels at 96 per inch, and one pixel is 15 twips: \li400 is stored as
    // 26.67 and multiplied back here.
    EXPECT_NEAR(bf.textIndent() * 15, -200, 1e-9);
    EXPECT_NEAR(bf.leftMargin() * 15, 400, 1e-9);
    EXPECT_NEAR(bf.rightMargin() * 15, 300, 1e-9);
    EXPECT_NEAR(bf.topMargin() * 15, 120, 1e-9);
    EXPECT_NEAR(bf.bottomMargin() * 15, 60, 1e-9);
    ASSERT_EQ(bf.tabPositions().size(), 2);
    EXPECT_EQ(bf.tabPositions()[1].type, QTextOption::RightTab);
    EXPECT_NEAR(bf.tabPositions()[1].position * 15, 2880, 1e-9);
}

TEST(RtfReader, BulletsAndPageBreaks)
{
    QTextDocument doc;
    // \pntext holds the bullet for readers that do not know \pn, so it must not reach the text.
    // Only the first paragraph has a \pn group; the second stays in the list because no \pard
    // comes between, and the \pard before tre ends it. \page starts a new paragraph, which makes
    // four.
    RichText::LoadRtf(doc, "{\\rtf1\\ansi{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
                           "\\fi-360\\li360 uno\\par{\\pntext\\f1\\'B7\\tab}due\\par\\pard tre\\page quattro\\par}");
    ASSERT_EQ(doc.blockCount(), 4);
    EXPECT_EQ(RichText::PlainText(doc), QStringLiteral("uno\r\ndue\r\ntre\r\nquattro"));
    const QTextBlock b0 = doc.begin(), b1 = b0.next(), b2 = b1.next(), b3 = b2.next();
    ASSERT_TRUE(b0.textList());
    // One shared QTextList, not two lists of one item each.
    EXPECT_EQ(b0.textList(), b1.textList());
    EXPECT_EQ(b0.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_FALSE(b2.textList());
    EXPECT_TRUE(b3.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

TEST(RtfReader, PicturesAreDrawnOrFramedAndKeptAsWritten)
{
    // \picwgoal is in twips: 60 / 15 = 4 pixels. The metafile below has no goal, so its \picw and
    // \pich count hundredths of a millimetre: 2540 is one inch, 96 pixels, and 1270 gives 48.
    const QByteArray png = "{\\pict\\pngblip\\picw4\\pich3\\picwgoal60\\pichgoal45 " + TinyPngHex() + "}";
    const QByteArray emf = "{\\pict\\emfblip\\picw2540\\pich1270 0102030405}";
    QTextDocument doc;
    // \shppict and \nonshppict hold one picture in two forms for different readers, so only the
    // first may be loaded. The positions are then a 0, PNG 1, b 2, metafile 3, c 4.
    RichText::LoadRtf(doc, "{\\rtf1\\ansi a" + png + "b{\\*\\shppict" + emf + "}{\\nonshppict{\\pict\\wmetafile8 00}}c\\par}");
    EXPECT_EQ(RichText::PlainText(doc), QStringLiteral("abc"));
    const QTextCharFormat p1 = FormatAt(doc, 1);
    ASSERT_TRUE(p1.isImageFormat());
    EXPECT_DOUBLE_EQ(p1.toImageFormat().width(), 4.0);  // 60 twips
    // The format holds only a name; the pixels are a document resource stored under it.
    const QImage i1 = doc.resource(QTextDocument::ImageResource, QUrl(p1.toImageFormat().name())).value<QImage>();
    EXPECT_EQ(i1.pixelColor(1, 1), QColor(Qt::red));
    const QTextCharFormat p2 = FormatAt(doc, 3);
    ASSERT_TRUE(p2.isImageFormat());
    EXPECT_NEAR(p2.toImageFormat().width(), 96.0, 1e-9);  // 2.54 cm
    EXPECT_NEAR(p2.toImageFormat().height(), 48.0, 1e-9);
    const QByteArray out = RichText::SaveRtf(doc);
    // The group is written back byte for byte, not encoded again from the image.
    EXPECT_TRUE(out.contains(png)) << out.constData();
    EXPECT_TRUE(out.contains(emf));
    EXPECT_FALSE(out.contains("wmetafile"));
}

TEST(RtfReader, MalformedInputNeverHangsOrBlowsUp)
{
    // This many nested groups could exhaust the stack of a reader that calls itself for each
    // brace.
    QByteArray deep = "{\\rtf1 ";
    deep += QByteArray(100000, '{');
    deep += "x";
    const QByteArray cases[] = {
        deep,
        "{\\rtf1\\ansi\\bin999999999999 ab}",
        "{\\rtf1\\ansi\\uc2147483647 \\u65 abc\\par}",
        "{\\rtf1{\\pict\\pngblip\\picwgoal2147483647\\pichgoal2147483647 zz}x}",
        "{\\rtf1{\\pict\\dibitmap 28000000ffffffffffffffff0100ff00}y}",
        "{\\rtf1\\ansi\\ansicpg99999\\'e0\\'}",
        "{\\rtf1\\fonttbl{\\f0",
        "{\\rtf1\\tx1\\tx2\\tx3" + QByteArray(10000, 'x'),
    };
    for (const QByteArray& c : cases) {
        QTextDocument doc;
        RichText::LoadRtf(doc, c);
        RichText::SaveRtf(doc);
        // The last case holds 10000 letters; the bound leaves room for them and catches text that
        // multiplies.
        EXPECT_LT(doc.characterCount(), 20000);
    }
}

TEST(RtfWriter, HasTheShapeOfARichEditControl)
{
    QTextDocument doc;
    // Tahoma is declared as \f0 but no text uses it, so the writer lists only Arial and numbers it
    // \f0.
    RichText::LoadRtf(doc, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Tahoma;}{\\f1\\fnil Arial;}}"
                           "\\pard\\f1 perch\\'e9 \\u8364? \\u1046?\\par}");
    const QByteArray out = RichText::SaveRtf(doc);
    EXPECT_TRUE(out.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
                               "{\\colortbl ;}\r\n\\viewkind4\\uc1\\pard"))
        << out.constData();
    EXPECT_TRUE(out.contains("perch\\'e9 \\'80 \\u1046?\\par\r\n"));
    EXPECT_TRUE(out.endsWith("\\par\r\n}\r\n"));
}

TEST(RtfWriter, WrittenDocumentReadsBackEqual)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    // styles is a bit set: 1 bold, 2 italic, 4 underline, 8 strikeout. An invalid colour leaves
    // the foreground unset.
    auto fmt = [](const char* family, double pt, int styles, QColor fg = {}) {
        QTextCharFormat f;
        f.setFontFamilies({QString::fromLatin1(family)});
        f.setFontPointSize(pt);
        f.setFontWeight(styles & 1 ? QFont::Bold : QFont::Normal);
        f.setFontItalic(styles & 2);
        f.setFontUnderline(styles & 4);
        f.setFontStrikeOut(styles & 8);
        if (fg.isValid())
            f.setForeground(fg);
        return f;
    };
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    // Paragraph i gets the single style 1 << i and its own alignment and margins. The lengths are
    // whole pixels and 13.5 pt is 27 half points, so nothing is lost to rounding when they are
    // written as RTF integers.
    for (int i = 0; i < 4; ++i) {
        if (i)
            c.insertBlock();
        QTextBlockFormat bf;
        bf.setAlignment(aligns[i]);
        bf.setLeftMargin(10 * i);
        bf.setTextIndent(-4 * i);
        bf.setRightMargin(2 * i);
        c.setBlockFormat(bf);
        c.insertText(QStringLiteral("Para %1 ").arg(i), fmt("Arial", 10, 0));
        c.insertText(QStringLiteral("gr\u00e0s\u20ac \u0416\u4e2d"), fmt("Times New Roman", 13.5, 1 << i, QColor(200, 10, 30)));
    }
    c.insertBlock();
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    // createList makes the current paragraph an item, and the insertBlock after it copies the
    // block format, so the next paragraph joins the same list.
    c.createList(lf);
    c.insertText(QStringLiteral("punto"), fmt("Arial", 10, 0));
    c.insertBlock();
    c.insertText(QStringLiteral("secondo"), fmt("Arial", 10, 0));

    const QByteArray out = RichText::SaveRtf(doc);
    QTextDocument back;
    RichText::LoadRtf(back, out);
    // Saving the copy must give the same bytes, so repeated loading and saving does not drift.
    EXPECT_EQ(RichText::SaveRtf(back), out);
    // The loop below tests only x for its end, so y needs an equal number of blocks.
    ASSERT_EQ(back.blockCount(), doc.blockCount());
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    QTextBlock x = doc.begin(), y = back.begin();
    for (; x.isValid(); x = x.next(), y = y.next()) {
        EXPECT_EQ(x.blockFormat().alignment(), y.blockFormat().alignment());
        EXPECT_DOUBLE_EQ(x.blockFormat().leftMargin(), y.blockFormat().leftMargin());
        EXPECT_DOUBLE_EQ(x.blockFormat().textIndent(), y.blockFormat().textIndent());
        EXPECT_DOUBLE_EQ(x.blockFormat().rightMargin(), y.blockFormat().rightMargin());
        EXPECT_EQ(bool(x.textList()), bool(y.textList()));
        // length() counts the paragraph separator too, which is left out here.
        for (int i = 0; i < x.length() - 1; ++i) {
            const QTextCharFormat f = FormatAt(doc, x.position() + i), g = FormatAt(back, y.position() + i);
            EXPECT_EQ(f.fontFamilies(), g.fontFamilies());
            EXPECT_DOUBLE_EQ(f.fontPointSize(), g.fontPointSize());
            EXPECT_EQ(f.fontWeight(), g.fontWeight());
            EXPECT_EQ(f.fontItalic(), g.fontItalic());
            EXPECT_EQ(f.fontUnderline(), g.fontUnderline());
            EXPECT_EQ(f.fontStrikeOut(), g.fontStrikeOut());
            EXPECT_EQ(f.foreground().color(), g.foreground().color());
        }
    }
}

TEST(RtfReader, ReadsWhatLibreOfficeWrote)
{
    QFile f(QStringLiteral(RICHTEXT_FIXTURES "/libreoffice.rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    RichText::LoadRtf(doc, f.readAll());
    const QString text = RichText::PlainText(doc);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Relazione finale"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("perch\u00e9 la classe \u00e8 attenta"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\u20ac 12,50")));
    EXPECT_FALSE(text.contains(QStringLiteral("Liberation")));  // no table text leaks
    // Proves only that the word is there. It is no document position, because PlainText ends a
    // paragraph with two characters where the document has one; doc.find gives real positions.
    const int bold = text.indexOf(QStringLiteral("grassetto"));
    ASSERT_GE(bold, 0);
    EXPECT_EQ(FormatAt(doc, doc.find(QStringLiteral("grassetto")).selectionStart()).fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatAt(doc, doc.find(QStringLiteral("corsivo")).selectionStart()).fontItalic());
    EXPECT_EQ(FormatAt(doc, doc.find(QStringLiteral("rosso")).selectionStart()).foreground().color(),
              QColor(255, 0, 0));
}

// ---- the format range ----------------------------------------------------------------------------------------

namespace {
// Fills an empty doc with short paragraphs and returns its address. The first text goes into the
// paragraph a new document already has, so the block count equals paragraphs when that is at least
// 1.
QTextDocument* Lines(QTextDocument& doc, int paragraphs, double pt = 12)
{
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(pt);
    for (int i = 0; i < paragraphs; ++i) {
        if (i)
            c.insertBlock();
        c.insertText(QStringLiteral("Riga %1 del testo").arg(i), f);
    }
    return &doc;
}
}  // namespace

TEST(RichLayout, MeasureStopsAtTheFirstLineThatDoesNotFit)
{
    QTextDocument doc;
    Lines(doc, 10);
    // Widths and heights are in twips, so this is four inches. The arithmetic below relies on each
    // paragraph fitting on one line.
    TRichLayout layout(doc, 1440 * 4);
    const int all = layout.TextHeight(0);
    ASSERT_GT(all, 0);
    const int line = all / 10;
    EXPECT_EQ(layout.Measure(0, INT_MAX), layout.TextLength());
    // Measure returns the position where the next range begins. With room for three and a half
    // lines the fourth does not fit, so the range ends where block 3, counted from 0, starts.
    const int three = layout.Measure(0, line * 3 + line / 2);
    EXPECT_EQ(three, doc.findBlockByNumber(3).position());
    // From there on, the rest: the heights add up to the whole.
    EXPECT_EQ(layout.TextHeight(three) + layout.TextHeight(0) - layout.TextHeight(three), all);
    EXPECT_EQ(layout.Measure(three, INT_MAX), layout.TextLength());
}

TEST(RichLayout, EveryRangeTakesAtLeastOneLine)
{
    QTextDocument doc;
    Lines(doc, 3, 72);
    TRichLayout layout(doc, 1440 * 12);
    // A 72 pt line is about an inch high, yet a range with 15 twips of room still takes it whole.
    // A caller paging through the text with Measure thus moves forward each time; an empty range
    // would keep it in place forever.
    const int end = layout.Measure(0, 15);  // one pixel of room
    EXPECT_EQ(end, doc.findBlockByNumber(1).position());
    EXPECT_GT(layout.Measure(end, 15), end);
}

TEST(RichLayout, ARangeStartingInsideAParagraphContinuesItsLines)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat bf;
    bf.setTextIndent(100);
    c.setBlockFormat(bf);
    c.insertText(QStringLiteral("uno due tre quattro cinque sei sette otto nove dieci undici dodici tredici"));
    // Two inches, or 192 pixels, so that the paragraph wraps; the test needs lines with and
    // without the indent.
    TRichLayout layout(doc, 1440 * 2);
    QList<double> xs;
    QList<int> starts;
    // Called for each line in turn; Start is the position of its first character, from which the
    // second walk sets out.
    layout.Walk(0, INT_MAX, [&](const TRichLine& l) {
        xs.append(l.Line->x());
        starts.append(l.Start);
    });
    ASSERT_GE(xs.size(), 3);
    EXPECT_DOUBLE_EQ(xs[0], 100);
    QList<double> again;
    // The walk begins with the paragraph's second line, which must sit at x 0. Treating it as a
    // paragraph start would apply the indent of 100 again.
    layout.Walk(starts[1], INT_MAX, [&](const TRichLine& l) { again.append(l.Line->x()); });
    EXPECT_DOUBLE_EQ(again[0], 0);
}

TEST(RichLayout, LaidOutLinesFollowTheWidth)
{
    QTextDocument doc;
    RichText::LoadRtf(doc, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs20 alfa beta gamma delta epsilon\\par"
                           " zeta\\par}");
    const QStringList wide = RichText::LaidOutLines(doc, 1440 * 8);
    EXPECT_EQ(wide, (QStringList{QStringLiteral("alfa beta gamma delta epsilon"), QStringLiteral("zeta")}));
    // 1000 twips is about 67 pixels, so the words wrap. Blanks are removed before comparing: only
    // the letters and their order count, not what happens to a blank at a break.
    const QStringList narrow = RichText::LaidOutLines(doc, 1000);
    EXPECT_GT(narrow.size(), 2);
    EXPECT_EQ(narrow.join(QString()).remove(QLatin1Char(' ')), QStringLiteral("alfabetagammadeltaepsilonzeta"));
}

TEST(RichLayout, RenderDrawsTextRunsPerFormatNotPixels)
{
    QTextDocument doc;
    RichText::LoadRtf(doc, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green128\\blue0;}"
                           "\\fs24 uno {\\b due} {\\cf1 tre}\\par quattro\\par}");
    TMetafile meta;
    {
        // The metafile records the drawing calls, so texts and fonts can be checked instead of
        // pixels. The inner scope ends the canvas before the records are read.
        TCanvas canvas(&meta);
        TRichLayout layout(doc, 1440 * 5);
        // 480 pixels equal the layout's five inches at 96 per inch, so nothing is scaled.
        const QRect target(10, 20, 480, 200);
        EXPECT_EQ(layout.Render(0, INT_MAX, canvas, target), layout.TextLength());
    }
    QStringList texts;
    QList<TFont> fonts;
    for (const TMetaRecord& r : meta.Records())
        if (r.Kind == TMetaRecordKind::Text) {
            texts.append(r.Text);
            fonts.append(r.Font);
        }
    // One record per run of equal format: the blank between the bold and the green word is
    // neither, so it stands alone.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("uno "), QStringLiteral("due"), QStringLiteral(" "),
                                  QStringLiteral("tre"), QStringLiteral("quattro")}));
    ASSERT_EQ(fonts.size(), 5);
    EXPECT_TRUE(fonts[1].Style & fsBold);
    EXPECT_EQ(fonts[3].Color, RGBColor(0, 128, 0));
    EXPECT_EQ(fonts[0].Height, -16);  // 12 pt at 96 per inch, drawn unscaled
}

TEST(RichLayout, HiddenTextTakesNoRoomAndIsNotDrawnButIsKept)
{
    // Of the two blanks after \v the first ends the word and the second is hidden text. In the
    // next paragraph the hidden range covers the \par as well, so the whole paragraph must vanish
    // from the layout, break included.
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs24 alfa{\\v  testo nascosto }beta\\par"
                           "{\\v una riga tutta nascosta\\par}gamma\\par}";
    QTextDocument doc, shown;
    RichText::LoadRtf(doc, rtf);
    RichText::LoadRtf(shown, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs24 alfabeta\\par gamma\\par}");
    TRichLayout layout(doc, 1440 * 4), plain(shown, 1440 * 4);
    EXPECT_EQ(layout.TextHeight(0), plain.TextHeight(0));
    EXPECT_EQ(RichText::LaidOutLines(doc, 1440 * 4), (QStringList{QStringLiteral("alfabeta"), QStringLiteral("gamma")}));
    QList<double> widths, shownWidths;
    layout.Walk(0, INT_MAX, [&](const TRichLine& l) { widths.append(l.Line->naturalTextWidth()); });
    plain.Walk(0, INT_MAX, [&](const TRichLine& l) { shownWidths.append(l.Line->naturalTextWidth()); });
    ASSERT_EQ(widths.size(), 2);
    EXPECT_NEAR(widths[0], shownWidths[0], 0.5);

    TMetafile meta;
    {
        TCanvas canvas(&meta);
        layout.Render(0, INT_MAX, canvas, QRect(0, 0, 384, 300));
    }
    QString drawn;
    for (const TMetaRecord& r : meta.Records())
        if (r.Kind == TMetaRecordKind::Text)
            drawn += r.Text;
    EXPECT_EQ(drawn, QStringLiteral("alfabetagamma"));

    // Kept in the document and written back as hidden text.
    EXPECT_TRUE(RichText::PlainText(doc).contains(QStringLiteral("testo nascosto")));
    const QByteArray written = RichText::SaveRtf(doc);
    EXPECT_TRUE(written.contains("\\v  testo nascosto \\v0"));
    QTextDocument back;
    RichText::LoadRtf(back, written);
    EXPECT_TRUE(FormatAt(back, back.find(QStringLiteral("riga tutta")).selectionStart()).property(RichText::Hidden).toBool());
    // Equal lines after the round trip show that the hidden paragraph break survived, not only the
    // hidden letters.
    EXPECT_EQ(RichText::LaidOutLines(back, 1440 * 4), RichText::LaidOutLines(doc, 1440 * 4));
}

TEST(RtfWriter, APartOfTheTextContinuesItsFirstParagraph)
{
    QTextDocument doc;
    RichText::LoadRtf(doc, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs20\\pard\\fi600\\sb120 primo paragrafo "
                           "{\\b lungo}\\par\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}"
                           "\\li400 voce di elenco\\par\\pard fine\\par}");
    const int inFirst = doc.find(QStringLiteral("paragrafo")).selectionStart();
    const int inItem = doc.find(QStringLiteral("di elenco")).selectionStart();
    const int fine = doc.find(QStringLiteral("fine")).selectionStart();
    // to is exclusive. fine - 1 stops before the break that ends the list item; fine takes that
    // break in, which leaves an empty last paragraph and a closing \r\n. \fi600 / 15 gives the
    // indent of 40. A range that begins inside a paragraph loses the first-line indent, the space
    // above and the bullet, since these belong to the paragraph's start; the item taken from its
    // first character keeps its bullet.
    struct Case {
        int from, to;
        QString text;
        double indent;  // of the first paragraph read back
        bool listed;    // the first paragraph still a list item
    } cases[] = {
        {0, INT_MAX, QStringLiteral("primo paragrafo lungo\r\nvoce di elenco\r\nfine"), 40, false},
        {inFirst, fine - 1, QStringLiteral("paragrafo lungo\r\nvoce di elenco"), 0, false},
        {inItem, INT_MAX, QStringLiteral("di elenco\r\nfine"), 0, false},
        {doc.findBlockByNumber(1).position(), fine, QStringLiteral("voce di elenco\r\n"), 0, true},
        {fine, fine, QString(), 0, false},
    };
    for (const Case& c : cases) {
        QTextDocument part;
        RichText::LoadRtf(part, RichText::SaveRtf(doc, c.from, c.to));
        EXPECT_EQ(RichText::PlainText(part), c.text) << c.from;
        EXPECT_DOUBLE_EQ(part.begin().blockFormat().textIndent(), c.indent) << c.from;
        EXPECT_EQ(part.begin().textList() != nullptr, c.listed) << c.from;
        // \sb120 is 120 / 15 = 8 pixels, kept only by the range that includes the first
        // paragraph's start.
        EXPECT_DOUBLE_EQ(part.begin().blockFormat().topMargin(), c.from == 0 ? 8 : 0) << c.from;
    }
    // The bold word keeps its format in a part.
    QTextDocument part;
    RichText::LoadRtf(part, RichText::SaveRtf(doc, inFirst, fine));
    EXPECT_EQ(FormatAt(part, part.find(QStringLiteral("lungo")).selectionStart()).fontWeight(), QFont::Bold);
    EXPECT_EQ(RichText::SaveRtf(doc, 0, INT_MAX), RichText::SaveRtf(doc));
}

TEST(RtfWriter, AListParagraphWithoutIndentsGainsNoBlankOnEachSave)
{
    QTextDocument doc;
    // The item has no \li or \fi. If the separator after its label were read back as text, each
    // save would put another blank before voce; equal bytes after the second save rule that out.
    RichText::LoadRtf(doc, "{\\rtf1\\ansi{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}voce\\par}");
    const QByteArray once = RichText::SaveRtf(doc);
    QTextDocument back;
    RichText::LoadRtf(back, once);
    EXPECT_EQ(RichText::PlainText(back), QStringLiteral("voce"));
    EXPECT_EQ(RichText::SaveRtf(back), once);
}

// ---- lists, raised text and tables as word processors write them ----------------------------------------------

namespace {

// An unreadable file gives an empty array, and the callers' text checks then fail.
QByteArray Fixture(const char* name)
{
    QFile f(QStringLiteral(RICHTEXT_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the layout draws: texts with their boxes and fonts, and filled rectangles with their colours.
struct RichDrawing {
    QList<TMetaRecord> texts, fills;
    // First run whose text is exactly t, or null, for example when wrapping or a format change
    // split the text. The pointer refers into texts and holds only while that list is unchanged.
    const TMetaRecord* Text(const QString& t) const
    {
        for (const TMetaRecord& r : texts)
            if (r.Text == t)
                return &r;
        return nullptr;
    }
};

// Draws the whole document and sorts the records. A target of widthTwips / 15 pixels leaves the
// drawing unscaled.
RichDrawing DrawRich(const QTextDocument& doc, int widthTwips, QRect target)
{
    TMetafile meta;
    {
        TCanvas canvas(&meta);
        TRichLayout layout(doc, widthTwips);
        layout.Render(0, INT_MAX, canvas, target);
    }
    RichDrawing d;
    // Whatever is not text lands in fills, so callers filter by brush colour or rectangle.
    for (const TMetaRecord& r : meta.Records())
        (r.Kind == TMetaRecordKind::Text ? d.texts : d.fills).append(r);
    return d;
}

}  // namespace

// Numbered items keep their numbers whichever way the document says so: the list table with its overrides and
// the label before the text (LibreOffice, before or after \pard as newer word processors write it), or the old
// \pn groups; a bullet list of the list table stays bullets.
TEST(RtfReader, NumberedListsFromTheListTableAndTheLabels)
{
    // \lsN names an override, whose \listid names the list: \ls1 leads to list 7, \ls2 to list 8.
    // \levelnfc0 is decimal and \levelnfc23 a bullet. In \leveltext the first byte is the length,
    // here 2, and \'00 stands for the number of level 0, so the items read 1. and 2.
    const QByteArray listTable = "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1"
                                 "{\\leveltext \\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-283\\li709}\\listid7}"
                                 "{\\list{\\listlevel\\levelnfc23{\\leveltext \\'01\\u8226 ?;}}\\listid8}}"
                                 "{\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}"
                                 "{\\listoverride\\listid8\\listoverridecount0\\ls2}}";
    // In the second case the labels are 1) and 2) although the list table says 1. and 2.: the
    // label in the text wins. The first case has a blank before the number, which must not be
    // drawn.
    const struct {
        const char* what;
        QByteArray rtf;
        QStringList labels;
    } cases[] = {
        {"list table, label after \\pard",
         "{\\rtf1\\ansi" + listTable +
             "\\pard{\\listtext\\pard\\plain  1.\\tab}\\ilvl0\\ls1 \\li709\\fi-283 uno\\par"
             "\\pard{\\listtext\\pard\\plain  2.\\tab}\\ilvl0\\ls1 \\li709\\fi-283 due\\par}",
         {QStringLiteral("1."), QStringLiteral("2.")}},
        {"list table, label before \\pard",
         "{\\rtf1\\ansi" + listTable +
             "{\\listtext\\pard\\plain 1)\\tab}\\pard\\ls1\\li709\\fi-283 uno\\par"
             "{\\listtext\\pard\\plain 2)\\tab}\\pard\\ls1\\li709\\fi-283 due\\par}",
         {QStringLiteral("1)"), QStringLiteral("2)")}},
        {"list table alone", "{\\rtf1\\ansi" + listTable + "\\pard\\ls1 uno\\par\\pard\\ls1 due\\par}",
         {QStringLiteral("1."), QStringLiteral("2.")}},
        {"bullets of the list table", "{\\rtf1\\ansi" + listTable + "\\pard\\ls2 uno\\par\\pard\\ls2 due\\par}",
         {QString(QChar(0x2022)), QString(QChar(0x2022))}},
        {"old \\pn groups",
         "{\\rtf1\\ansi\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}uno\\par"
         "{\\pntext 2.\\tab}due\\par}",
         {QStringLiteral("1."), QStringLiteral("2.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        RichText::LoadRtf(doc, c.rtf);
        EXPECT_EQ(RichText::PlainText(doc), QStringLiteral("uno\r\ndue"));
        const RichDrawing d = DrawRich(doc, 1440 * 5, QRect(0, 0, 480, 200));
        QStringList labels;
        // Any drawn text besides the two words counts as a label, so a doubled one would show.
        for (const TMetaRecord& r : d.texts)
            if (r.Text != QStringLiteral("uno") && r.Text != QStringLiteral("due"))
                labels.append(r.Text);
        EXPECT_EQ(labels, c.labels);
        // Written and read again, the items keep their labels.
        QTextDocument again;
        RichText::LoadRtf(again, RichText::SaveRtf(doc));
        QStringList kept;
        for (const TMetaRecord& r : DrawRich(again, 1440 * 5, QRect(0, 0, 480, 200)).texts)
            if (r.Text != QStringLiteral("uno") && r.Text != QStringLiteral("due"))
                kept.append(r.Text);
        EXPECT_EQ(kept, c.labels);
    }
}

// Raised and lowered characters: \super and \sub, \up and \dn with a smaller \fs, and LibreOffice's \up with the
// share of the size in {\*\updnprop}: smaller than the text around them, above or below its baseline.
TEST(RtfReader, RaisedAndLoweredCharacters)
{
    const struct {
        const char* what;
        QByteArray rtf;
        int direction;  // 1 raised, -1 lowered
    } cases[] = {
        {"\\super", "{\\rtf1\\ansi\\fs24 x{\\super 2}\\par}", 1},
        {"\\sub", "{\\rtf1\\ansi\\fs24 x{\\sub 2}\\par}", -1},
        {"\\up with \\fs", "{\\rtf1\\ansi\\fs24 x{\\up6\\fs16 2}\\par}", 1},
        {"\\dn with \\fs", "{\\rtf1\\ansi\\fs24 x{\\dn4\\fs16 2}\\par}", -1},
        {"\\up with \\updnprop", "{\\rtf1\\ansi\\fs24 x{{\\*\\updnprop8000}\\up8 2}\\par}", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second round repeats the checks after saving and loading into the same doc. LoadRtf
        // replaces the old content; if it appended, the text would not be just x2.
        for (bool again : {false, true}) {
            SCOPED_TRACE(again ? "written and read again" : "as read");
            QTextDocument doc;
            RichText::LoadRtf(doc, c.rtf);
            if (again) {
                const QByteArray saved = RichText::SaveRtf(doc);
                RichText::LoadRtf(doc, saved);
            }
            EXPECT_EQ(RichText::PlainText(doc), QStringLiteral("x2"));
            const RichDrawing d = DrawRich(doc, 1440 * 5, QRect(0, 0, 480, 200));
            const TMetaRecord* x = d.Text(QStringLiteral("x"));
            const TMetaRecord* two = d.Text(QStringLiteral("2"));
            // Also fails when both characters were drawn as one run, and guards the dereferences
            // below.
            ASSERT_TRUE(x && two);
            // Font.Height is negative for a character height, so the sign is turned before
            // comparing.
            EXPECT_LT(-two->Font.Height, -x->Font.Height);
            // Baselines compared through the cells' bottoms (descent scales with the size).
            if (c.direction > 0)
                EXPECT_LT(two->Origin.y() + (-two->Font.Height), x->Origin.y() + (-x->Font.Height) - 2);
            else
                EXPECT_GT(two->Origin.y() + (-two->Font.Height), x->Origin.y() + (-x->Font.Height));
        }
    }
}

// A table as LibreOffice Writer writes it (two columns of 10 and 5 cm, every border single, a grey centred header
// row): laid out as cells at their widths, the header's words centred each in its cell, the long text wrapped
// inside its cell, the shading and borders drawn, and rows never split.
TEST(RtfReader, TablesAreLaidOutAsCells)
{
    QTextDocument doc;
    RichText::LoadRtf(doc, Fixture("libreoffice-list-table.rtf"));
    const QString plain = RichText::PlainText(doc);
    EXPECT_TRUE(plain.contains(QStringLiteral("Alunno\tVoto\r\nRossi Mario"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("cella\t8\r\nBianchi Lucia\t7\r\nFine del documento.")))
        << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("\r\n\r\nAlunno")));  // no empty paragraph before the table

    // 17 cm of text at 96 px per inch, unscaled: twips / 15 are pixels.
    const int width = 9638;
    const RichDrawing d = DrawRich(doc, width, QRect(0, 0, width / 15, 2000));
    // Column edges at 10 and 15 cm, about 378 and 567 pixels.
    const double cellX[] = {0, 5669 / 15.0, 8504 / 15.0};
    const TMetaRecord* alunno = d.Text(QStringLiteral("Alunno"));
    const TMetaRecord* voto = d.Text(QStringLiteral("Voto"));
    ASSERT_TRUE(alunno && voto);
    // Middle of a drawn text: its left origin plus half the sum of its character advances.
    auto centre = [](const TMetaRecord& r) {
        int w = 0;
        for (int a : r.Advances)
            w += a;
        return r.Origin.x() + w / 2.0;
    };
    EXPECT_NEAR(centre(*alunno), (cellX[0] + cellX[1]) / 2, 3);
    EXPECT_NEAR(centre(*voto), (cellX[1] + cellX[2]) / 2, 3);
    EXPECT_EQ(alunno->Origin.y(), voto->Origin.y());
    // The long text wraps inside the first cell, its grade beside its first line.
    QList<const TMetaRecord*> first;
    // Picks the second row's first cell: below the header and left of the column edge, without the
    // next row, which begins with B, and the closing paragraph.
    for (const TMetaRecord& r : d.texts)
        if (r.Origin.y() > alunno->Origin.y() && r.Origin.x() < cellX[1] && !r.Text.startsWith(QStringLiteral("B")) &&
            !r.Text.startsWith(QStringLiteral("Fine")))
            first.append(&r);
    ASSERT_GE(first.size(), 2);
    for (const TMetaRecord* r : first) {
        int w = 0;
        for (int a : r->Advances)
            w += a;
        EXPECT_LE(r->Origin.x() + w, cellX[1]) << r->Text.toStdString();
    }
    const TMetaRecord* eight = d.Text(QStringLiteral("8"));
    ASSERT_TRUE(eight);
    EXPECT_GT(eight->Origin.x(), cellX[1]);
    EXPECT_EQ(eight->Origin.y(), first.front()->Origin.y());
    const TMetaRecord* bianchi = d.Text(QStringLiteral("Bianchi Lucia"));
    ASSERT_TRUE(bianchi);
    // The next row starts below the last wrapped line, so the row grew with its tallest cell.
    EXPECT_GT(bianchi->Origin.y(), first.back()->Origin.y());
    const TMetaRecord* fine = d.Text(QStringLiteral("Fine del documento."));
    ASSERT_TRUE(fine);
    EXPECT_GT(fine->Origin.y(), bianchi->Origin.y());

    // The header's two grey cells, and black borders: a line along the table's top and one down each edge.
    QList<QRect> grey, black;
    for (const TMetaRecord& r : d.fills) {
        if (r.Brush.Color == RGBColor(192, 192, 192))
            grey.append(r.Rect);
        else if (r.Brush.Color == clBlack)
            black.append(r.Rect);
    }
    ASSERT_EQ(grey.size(), 2);
    EXPECT_NEAR(grey[0].left(), cellX[0], 1);
    // QRect::right() is the last column inside the rectangle, so the edge is one further.
    EXPECT_NEAR(grey[0].right() + 1, cellX[1], 1);
    EXPECT_NEAR(grey[1].right() + 1, cellX[2], 1);
    EXPECT_LT(grey[0].top(), alunno->Origin.y());
    EXPECT_GT(grey[0].bottom(), alunno->Origin.y());
    auto hasLine = [&](auto pred) { return std::any_of(black.begin(), black.end(), pred); };
    for (double x : cellX)
        EXPECT_TRUE(hasLine([&](const QRect& r) { return r.width() <= 2 && std::abs(r.center().x() - x) <= 1; }))
            << "vertical border at " << x;
    // A line as wide as the first column is enough, so the top border may be drawn cell by cell.
    EXPECT_TRUE(hasLine([&](const QRect& r) {
        return r.height() <= 2 && r.top() <= grey[0].top() + 1 && r.width() >= cellX[1] - cellX[0];
    }));

    // Measured to a height that holds the text before the table and the header row only, the next range starts
    // at the second row; a height smaller than a row still takes it whole.
    TRichLayout layout(doc, width);
    const int secondRow = doc.find(QStringLiteral("Rossi")).selectionStart();
    const int header = doc.find(QStringLiteral("Alunno")).selectionStart();
    // Back from pixels to the layout's twips. The 10 added below are less than a pixel, far from
    // room for another row.
    const int headerBottom = (grey[0].bottom() + 1) * 15;
    EXPECT_EQ(layout.Measure(0, headerBottom + 10), secondRow);
    // With 20 twips, far less than a line, the range still ends after the row and not inside it.
    EXPECT_EQ(layout.Measure(header, 20), secondRow);
    // A table row is one entry, its cells joined by tabs. value(5) gives an empty string when
    // there are fewer lines.
    EXPECT_EQ(RichText::LaidOutLines(doc, width).value(5), QStringLiteral("Alunno\tVoto"));
}

// A table written and read again keeps its cells, widths, borders, shading and centred header.
TEST(RtfWriter, TablesReadBackEqual)
{
    QTextDocument doc;
    RichText::LoadRtf(doc, Fixture("libreoffice-list-table.rtf"));
    QTextDocument again;
    RichText::LoadRtf(again, RichText::SaveRtf(doc));
    EXPECT_EQ(RichText::PlainText(again), RichText::PlainText(doc));
    // Comparing the drawings covers widths, borders, shading and centring together, as each would
    // move an origin or a rectangle. 642 is 9638 / 15 in whole pixels.
    const RichDrawing a = DrawRich(doc, 9638, QRect(0, 0, 642, 2000)), b = DrawRich(again, 9638, QRect(0, 0, 642, 2000));
    ASSERT_EQ(a.texts.size(), b.texts.size());
    for (qsizetype i = 0; i < a.texts.size(); ++i) {
        EXPECT_EQ(a.texts[i].Text, b.texts[i].Text);
        EXPECT_EQ(a.texts[i].Origin, b.texts[i].Origin) << a.texts[i].Text.toStdString();
    }
    ASSERT_EQ(a.fills.size(), b.fills.size());
    for (qsizetype i = 0; i < a.fills.size(); ++i) {
        EXPECT_EQ(a.fills[i].Rect, b.fills[i].Rect);
        EXPECT_EQ(a.fills[i].Brush.Color, b.fills[i].Brush.Color);
    }
    // A part of the text holding the second row only is that row, whole.
    const int row = doc.find(QStringLiteral("Bianchi")).selectionStart();
    QTextDocument part;
    // The range covers only the letters Bia, and the writer widens it to the row.
    RichText::LoadRtf(part, RichText::SaveRtf(doc, row, row + 3));
    EXPECT_EQ(RichText::PlainText(part), QStringLiteral("Bianchi Lucia\t7"));
}

// Rows of different numbers of cells, as office documents write a heading row across the columns, stay one table:
// each row's cells keep their own extents, the rows follow one another with no empty line between them, and a
// row of fewer cells spreads its last cell over the rest whether the wider rows come before or after it.
TEST(RtfReader, RowsOfDifferentCellCountsStayOneTable)
{
    // Builds one row from pairs of right edge, in twips, and word. Definition and text grow
    // separately because the \cellx words must all come before the first \cell. The cells have
    // only top and bottom borders, so the horizontal lines drawn show their extents.
    auto row = [](std::initializer_list<std::pair<int, const char*>> cells) {
        QByteArray def = "\\trowd\\trgaph0", text = "\\pard\\intbl ";
        for (const auto& [right, word] : cells) {
            def += "\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx" + QByteArray::number(right);
            text += QByteArray(word) + "\\cell ";
        }
        return def + text + "\\row\r\n";
    };
    const struct {
        const char* what;
        QByteArray rows;
        QString plain;
        QList<QList<int>> extents;  // each row's cells' right edges in twips
    } cases[] = {
        {"one, two and one cells",
         row({{6000, "Titolo"}}) + row({{3000, "Alunno"}, {6000, "Voto"}}) + row({{6000, "Media"}}),
         QStringLiteral("prima\r\nTitolo\r\nAlunno\tVoto\r\nMedia\r\ndopo"), {{6000}, {3000, 6000}, {6000}}},
        {"two, three and one cells",
         row({{3000, "a"}, {6000, "b"}}) + row({{2000, "c"}, {4000, "d"}, {6000, "e"}}) + row({{6000, "f"}}),
         QStringLiteral("prima\r\na\tb\r\nc\td\te\r\nf\r\ndopo"), {{3000, 6000}, {2000, 4000, 6000}, {6000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        RichText::LoadRtf(doc, "{\\rtf1\\ansi\\pard prima\\par\r\n" + c.rows + "\\pard dopo\\par}");
        EXPECT_EQ(RichText::PlainText(doc), c.plain);
        // Counts tables directly under the root frame; a row that opened a table of its own would
        // raise the count.
        int tables = 0;
        for (QTextFrame* f : doc.rootFrame()->childFrames())
            tables += qobject_cast<QTextTable*>(f) != nullptr;
        EXPECT_EQ(tables, 1);

        // Drawn: the rows' top and bottom borders at one height per row edge (no gap between rows), each edge
        // holding the cells of the rows it bounds at the extents those rows define.
        const RichDrawing d = DrawRich(doc, 6000, QRect(0, 0, 400, 400));
        std::map<int, std::set<int>> edges;  // height -> the cell edges the borders drawn there end on
        // Only borders are one pixel high here. right() is the last pixel column, so a cell edge
        // at 6000 twips shows as 400.
        for (const TMetaRecord& f : d.fills)
            if (f.Rect.height() == 1)
                edges[f.Rect.top()].insert(f.Rect.right());
        // n rows have n + 1 edges, and row r adds its cells to edge r, its top, and edge r + 1,
        // its bottom. In the first case {6000}, {3000, 6000}, {6000} give {400}, {200, 400}, {200,
        // 400}, {400}.
        std::vector<std::set<int>> expected(c.extents.size() + 1);
        for (qsizetype r = 0; r < c.extents.size(); ++r)
            for (int right : c.extents[r]) {
                expected[size_t(r)].insert(int(std::lround(right / 15.0)));
                expected[size_t(r) + 1].insert(int(std::lround(right / 15.0)));
            }
        // The map is ordered by height, so the sets run from top to bottom. A gap between rows
        // would add a height and make this list longer than expected.
        std::vector<std::set<int>> drawn;
        for (const auto& [y, rights] : edges)
            drawn.push_back(rights);
        EXPECT_EQ(drawn, expected);

        // Written and read again: the same rows.
        QTextDocument again;
        RichText::LoadRtf(again, RichText::SaveRtf(doc));
        EXPECT_EQ(RichText::PlainText(again), c.plain);
        EXPECT_EQ(RichText::LaidOutLines(again, 6000), RichText::LaidOutLines(doc, 6000));
    }
}

// Cells past those a row defines go on in its last cell, after what it holds, also in a row narrower than its table.
TEST(RtfReader, CellsPastTheRowsDefinitionGoOnInItsLastCell)
{
    QTextDocument doc;
    // The second row defines a single cell up to 2000 but ends three, so due and tre are appended
    // to uno without a separator.
    RichText::LoadRtf(doc, "{\\rtf1\\ansi\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
                           "\\trowd\\cellx2000\\pard\\intbl uno\\cell due\\cell tre\\cell\\row}");
    EXPECT_EQ(RichText::PlainText(doc), QStringLiteral("a\tb\r\nunoduetre"));
}

// Cells without a row definition before them stay a line of tab-separated texts, ended by the row's mark; a
// definition that comes later makes the following rows a table.
TEST(RtfReader, CellsBeforeAnyRowDefinitionStayALine)
{
    QTextDocument doc;
    // The first row's cells come before \trowd, so a tab follows each text, the last one too. The
    // second row has no \trowd of its own and uses the definition given before the first \row; as
    // a real table row it has a tab only between its cells.
    RichText::LoadRtf(doc, "{\\rtf1\\ansi\\pard\\intbl uno\\cell due\\cell\\trowd\\cellx1000\\cellx2000\\row"
                           "\\pard\\intbl tre\\cell quattro\\cell\\row\\pard dopo\\par}");
    EXPECT_EQ(RichText::PlainText(doc), QStringLiteral("uno\tdue\t\r\ntre\tquattro\r\ndopo"));
}
