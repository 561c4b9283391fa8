// Text layout on Liberation Sans at 96 pixels per inch, with widths measured on the engine's canvas: wrapping,
// breaks, hyphenation, alignment, rotation, auto width, suppressed values, highlight and page splits.
#include "EngineFixture.h"

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"

#include <QImage>

#include <climits>

namespace {

const QString M = QString(QChar(frParagraphMark));

class LayoutTest : public EngineTest {
protected:
    // The width of a text in Arial 10 with the object's character spacing, as layout measures it.
    static int TextWidth(const QString& text, int charSpacing = 0)
    {
        TCanvas c;
        c.Font.Name = QStringLiteral("Arial");
        c.Font.SetSize(10);
        c.SetTextCharacterExtra(charSpacing);
        return c.TextWidth(text);
    }
    // A text object whose inner width is exactly `inner` pixels.
    static void Setup(TfrMemoView& m, const QStringList& memo, int inner, quint16 flags = 3)
    {
        m.Memo = memo;
        m.Flags = flags;
        m.SetBounds(10, 20, inner + 2 * m.GapX, 200);
    }
    static QStringList Layout(TfrMemoView& m)
    {
        m.PreparedMemo = m.Memo;
        m.WrapMemo();
        return *frScratchStrings;
    }
    // The text records a drawing leaves.
    static QList<TMetaRecord> Texts(const TMetafile& mf)
    {
        QList<TMetaRecord> texts;
        for (const TMetaRecord& r : mf.Records())
            if (r.Kind == TMetaRecordKind::Text)
                texts.append(r);
        return texts;
    }
    static int Sum(const QList<int>& v)
    {
        int s = 0;
        for (int a : v)
            s += a;
        return s;
    }
};

TEST_F(LayoutTest, WrappingEdgeCases)
{
    const int oneWord = TextWidth(QStringLiteral("aaa")) + 1;
    const int fourChars = TextWidth(QStringLiteral("aaaa"));
    struct Case {
        const char* name;
        QStringList memo;
        int inner;
        quint16 flags;
        QStringList expected;
    };
    const Case cases[] = {
        {"three words one word wide", {QStringLiteral("aaa bbb ccc")}, oneWord, 3,
         {QStringLiteral("aaa"), QStringLiteral("bbb"), QStringLiteral("ccc") + M}},
        {"fits", {QStringLiteral("aaa bbb")}, 500, 3, {QStringLiteral("aaa bbb") + M}},
        {"no word wrap", {QStringLiteral("aaa bbb ccc")}, oneWord, 1, {QStringLiteral("aaa bbb ccc") + M}},
        {"empty line", {QString()}, oneWord, 3, {M}},
        {"one character", {QStringLiteral("W")}, 1, 3, {QStringLiteral("W") + M}},
        {"long word cut where it overflows", {QStringLiteral("aaaaaaaaaa")}, fourChars, 3,
         {QStringLiteral("aaaa"), QStringLiteral("aaaa"), QStringLiteral("aa") + M}},
        {"CR LF inside a line", {QStringLiteral("ab\r\ncd")}, 500, 3, {QStringLiteral("ab") + M, QStringLiteral("cd") + M}},
        {"a run of breaks is one break", {QStringLiteral("ab\r\n\r\n\ncd")}, 500, 3,
         {QStringLiteral("ab") + M, QStringLiteral("cd") + M}},
        {"trailing breaks end the paragraph", {QStringLiteral("ab\r\n\r\n")}, 500, 3, {QStringLiteral("ab") + M}},
        {"already wrapped lines stay", {QStringLiteral("aaa"), QStringLiteral("bbb") + M}, 1, 3,
         {QStringLiteral("aaa"), QStringLiteral("bbb") + M}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrMemoView m;
        Setup(m, c.memo, c.inner, c.flags);
        m.AlreadyWrapped = QString(c.name).startsWith(QLatin1String("already"));
        EXPECT_EQ(Layout(m), c.expected);
    }
}

// Gaps and sizes from a file or a script may be anything: the width between the gaps is taken wide and never
// below 0, so a gap wider than the box lays out as the narrowest box and a box as wide as an int as the widest.
TEST_F(LayoutTest, GapsAndSizesAtTheirLimits)
{
    const QString text = QStringLiteral("aaa bbb");
    TfrMemoView narrow;
    Setup(narrow, {text}, 1);
    const QStringList oneCharPerLine = Layout(narrow);
    ASSERT_GT(oneCharPerLine.size(), 4);
    const QStringList oneLine{text + M};
    struct Case {
        const char* name;
        int width, height, gapX, gapY, alignment;
        QStringList expected;
    };
    const Case cases[] = {
        {"normal gaps", 200, 40, 2, 1, frtaLeft, oneLine},
        {"gap wider than half the box", 100, 40, 60, 1, frtaLeft, oneCharPerLine},
        {"largest gap a file may hold", 100, 40, frMaxCoordinate, 1, frtaLeft, oneCharPerLine},
        {"widest box, negative gap", INT_MAX, 40, -1, 1, frtaLeft, oneLine},
        {"widest box, negative limit gap", INT_MAX, 40, -frMaxCoordinate, 1, frtaLeft, oneLine},
        {"turned, tallest box, negative gap", 40, INT_MAX, 2, -1, frtaVertical, oneLine},
        {"turned, gap taller than the box", 40, 30, 2, frMaxCoordinate, frtaVertical, oneCharPerLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrMemoView m;
        m.Memo = QStringList{text};
        m.Flags = 3;
        m.Alignment = c.alignment;
        m.SetBounds(10, 20, c.width, c.height);
        m.GapX = c.gapX;
        m.GapY = c.gapY;
        EXPECT_EQ(Layout(m), c.expected);
    }

    // A script's gap is bounded as a file's: drawn at a printer's scale it still lays out and draws.
    TfrMemoView scripted;
    Setup(scripted, {text}, 200);
    scripted.SetProperty(QStringLiteral("GapX"), INT_MAX);
    scripted.SetProperty(QStringLiteral("GapY"), INT_MIN);
    EXPECT_EQ(scripted.GetProperty(QStringLiteral("GapX")).toInt(), frMaxCoordinate);
    EXPECT_EQ(scripted.GetProperty(QStringLiteral("GapY")).toInt(), -frMaxCoordinate);
    EXPECT_EQ(Layout(scripted), oneCharPerLine);
    frOutputMode = 1;
    scripted.ScaleX = scripted.ScaleY = 600.0 / 96;
    TMetafile mf(QSize(100, 100));
    {
        TCanvas canvas(&mf);
        scripted.Draw(canvas);
    }
    frOutputMode = 0;
    EXPECT_EQ(scripted.GapX, frMaxCoordinate);  // restored after drawing
}

// A file's spacings and gaps may be as wide as the largest page (its reader refuses wider ones), and a text as long
// as it likes: the layout adds widths and advances without leaving the int range. Lines past any page are laid out
// at the far end of the layout, and every text drawn starts where a page's arithmetic can still place it.
TEST_F(LayoutTest, LongTextsAtTheWidestSpacings)
{
    // A line of 3000 characters at the widest spacing: each character is wider than the box, one to a line.
    TfrMemoView wide;
    Setup(wide, {QString(3000, u'a')}, 100);
    wide.CharSpacing = frMaxCoordinate;
    const QStringList lines = Layout(wide);
    EXPECT_EQ(lines.join(QString()), QString(3000, u'a') + M);
    for (const QString& line : lines)
        EXPECT_LE(QString(line).remove(M).size(), 1) << line.size();

    // 3000 lines at the widest line spacing: the text's height stops at the far end of the layout.
    TfrMemoView tall;
    Setup(tall, QStringList(3000, QStringLiteral("x")), 100);
    tall.LineSpacing = frMaxCoordinate;
    EXPECT_EQ(Layout(tall).size(), 3000);
    EXPECT_EQ(tall.TextHeight, frMaxLayoutPosition + tall.GapY - tall.Top);

    // One line wider than the int range, placed by its width at the widest gaps.
    frOutputMode = 1;
    const int alignments[] = {frtaRight,
                              frtaCenter,
                              frtaJustify,
                              frtaVertical | frtaRight,
                              frtaVertical | frtaCenter,
                              frtaVertical | frtaJustify};
    for (const int alignment : alignments) {
        SCOPED_TRACE(alignment);
        TfrMemoView m;
        m.Memo = QStringList{QString(3000, u'a') + QStringLiteral(" b"), QStringLiteral("c")};
        m.SetBounds(10, 20, 100, 60);
        m.Flags = 1;
        m.CharSpacing = frMaxCoordinate;
        m.GapX = m.GapY = frMaxCoordinate;
        m.Alignment = alignment;
        TMetafile mf(QSize(200, 200));
        {
            TCanvas canvas(&mf);
            m.Draw(canvas);
        }
        const QList<TMetaRecord> texts = Texts(mf);
        ASSERT_EQ(texts.size(), 2);
        for (const TMetaRecord& t : texts) {
            EXPECT_TRUE(t.Origin.x() >= -frMaxLayoutPosition && t.Origin.x() <= frMaxLayoutPosition) << t.Origin.x();
            EXPECT_TRUE(t.Origin.y() >= -frMaxLayoutPosition && t.Origin.y() <= frMaxLayoutPosition) << t.Origin.y();
        }
    }
    frOutputMode = 0;
}

TEST_F(LayoutTest, LongWordLinesAreTheLongestThatFit)
{
    TfrMemoView m;
    const QString word = QStringLiteral("Sovrintendenza");
    const int inner = TextWidth(QStringLiteral("Sovrin")) + 2;
    Setup(m, {word}, inner);
    const QStringList lines = Layout(m);
    QString joined;
    for (int k = 0; k < lines.size(); ++k) {
        QString line = lines[k];
        if (k == lines.size() - 1) {
            ASSERT_TRUE(line.endsWith(M));
            line.chop(1);
        } else {
            EXPECT_LE(TextWidth(line), inner);
            EXPECT_GT(TextWidth(line + word[joined.size() + line.size()]), inner);
        }
        joined += line;
    }
    EXPECT_EQ(joined, word);
}

TEST_F(LayoutTest, HyphenationOfCyrillicWords)
{
    EXPECT_EQ(TfrMemoView::BreakWord(QStringLiteral("программа")), (QList<int>{4, 7}));
    EXPECT_EQ(TfrMemoView::BreakWord(QStringLiteral("ПРОГРАММА")), (QList<int>{4, 7}));
    EXPECT_TRUE(TfrMemoView::BreakWord(QStringLiteral("programma")).isEmpty());
    EXPECT_TRUE(TfrMemoView::BreakWord(QStringLiteral("ДОМ")).isEmpty());
    // Hard and soft signs allow a break after them.
    EXPECT_TRUE(TfrMemoView::BreakWord(QStringLiteral("ПОДЪЕЗД")).contains(4));

    const QString word = QStringLiteral("ПРОГРАММА");
    // Room for "ПРОГ-" but not for the whole word: the word is hyphenated at the last point that fits.
    TfrMemoView m;
    Setup(m, {word}, TextWidth(QStringLiteral("ПРОГРАМ-")) + 1, 3 | flWordBreak);
    EXPECT_EQ(Layout(m), (QStringList{QStringLiteral("ПРОГРАМ-"), QStringLiteral("МА") + M}));

    // Latin text gets no hyphenation: with word break on it is cut where it overflows.
    TfrMemoView latin;
    Setup(latin, {QStringLiteral("aaaaaaaaaa")}, TextWidth(QStringLiteral("aaaa")), 3 | flWordBreak);
    EXPECT_EQ(Layout(latin), (QStringList{QStringLiteral("aaaa"), QStringLiteral("aaaa"), QStringLiteral("aa") + M}));
}

TEST_F(LayoutTest, UnbreakableWordWithWordBreakEndsTheLine)
{
    // Not even the first hyphenation point fits: wrapping stops instead of looping, and the word is kept whole.
    TfrMemoView m;
    Setup(m, {QStringLiteral("ПРОГРАММА")}, TextWidth(QStringLiteral("П")) - 1, 3 | flWordBreak);
    EXPECT_EQ(Layout(m), (QStringList{QString(), QString(), QStringLiteral("ПРОГРАММА") + M}));

    TfrMemoView after;
    Setup(after, {QStringLiteral("ДА ПРОГРАММА")}, TextWidth(QStringLiteral("ДА")) + 1, 3 | flWordBreak);
    const QStringList lines = Layout(after);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("ДА"));
    EXPECT_EQ(lines.last(), QStringLiteral("ПРОГРАММА") + M);
}

TEST_F(LayoutTest, HeightsAndAdvance)
{
    TfrMemoView m;
    Setup(m, {QStringLiteral("aaa bbb ccc")}, TextWidth(QStringLiteral("aaa")) + 1);
    m.Height = 30;
    // Arial 10 is 13 pixels high; line spacing 2.
    EXPECT_EQ(m.CalcHeight(), 3 * 15 + 2 * m.GapY);
    EXPECT_EQ(m.LineAdvance, 15);
    EXPECT_EQ(m.MinHeight(), 2 + 2 + 2 + 13);
    EXPECT_EQ(m.RemainingHeight(), 2 * 1 + ((30 - 2 - 2) % 15) + 2);
    // A spacing that cancels the font height counts as an advance of one pixel instead of dividing by zero.
    m.LineSpacing = -13;
    EXPECT_EQ(m.RemainingHeight(), 2 + 0 + 2);
    EXPECT_EQ(m.LineAdvance, 1);
    m.LineSpacing = -40;
    EXPECT_NO_THROW(m.RemainingHeight());
    TfrMemoView empty;
    EXPECT_EQ(empty.CalcHeight(), 0);
    empty.Memo = QStringList{QStringLiteral("x")};
    empty.Visible = false;
    EXPECT_EQ(empty.CalcHeight(), 0);
}

TEST_F(LayoutTest, JustifiedLinesFillTheWidth)
{
    frOutputMode = 1;
    TfrMemoView m;
    const QString text = QStringLiteral("uno due tre quattro cinque sei sette");
    const int inner = TextWidth(QStringLiteral("uno due tre quattro")) + 5;
    Setup(m, {text}, inner);
    m.Alignment = frtaJustify;
    m.Height = 100;
    TMetafile mf(QSize(300, 200));
    {
        TCanvas c(&mf);
        m.Draw(c);
    }
    const QList<TMetaRecord> texts = Texts(mf);
    ASSERT_EQ(texts.size(), 2);
    // DRect is one pixel wider than the object: the justified line spans its width less both gaps.
    const int span = m.Width + 1 - 2 * m.GapX;
    EXPECT_EQ(texts[0].Origin.x(), m.Left + m.GapX);
    EXPECT_EQ(Sum(texts[0].Advances), span);
    // The last line ends the paragraph and is not stretched.
    EXPECT_EQ(Sum(texts[1].Advances), TextWidth(texts[1].Text));

    // Pixel by pixel: the first line's ink reaches the right end of the span, the second does not.
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas c(&image);
        m.Draw(c);
    }
    auto inkRight = [&](int y0, int y1) {
        int right = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    right = std::max(right, x);
        return right;
    };
    const int top = m.Top + m.GapY;
    const int line1 = inkRight(top, top + 15);
    const int line2 = inkRight(top + 15, top + 30);
    const int spanEnd = m.Left + m.GapX + span - 1;
    EXPECT_GE(line1, spanEnd - 2);
    EXPECT_LE(line1, spanEnd);
    EXPECT_LT(line2, spanEnd - 10);
    frOutputMode = 0;
}

TEST_F(LayoutTest, PrinterCanvasKeepsThePointSize)
{
    // On a 600-dpi printer Arial 10 is -round(10 * 600 / 72) = -83 pixels: glyphs and line advance agree.
    frOutputMode = 1;
    TfrMemoView m;
    Setup(m, {QStringLiteral("Proposta di voto"), QStringLiteral("Giudizio")}, 2000);
    m.Height = 1000;
    m.IsPrinting = true;
    TMetafile mf(QSize(3000, 3000));
    mf.SetPixelsPerInch(600);
    {
        TCanvas c(&mf);
        m.Draw(c);
    }
    const QList<TMetaRecord> texts = Texts(mf);
    ASSERT_EQ(texts.size(), 2);
    TMetafile scratch(QSize(10, 10));
    scratch.SetPixelsPerInch(600);
    TCanvas ref(&scratch);
    ref.Font.Name = QStringLiteral("Arial");
    ref.Font.PixelsPerInch = 600;
    ref.Font.SetSize(10);
    ASSERT_EQ(ref.Font.Height, -83);
    EXPECT_EQ(Sum(texts[0].Advances), ref.TextWidth(texts[0].Text));
    EXPECT_EQ(texts[1].Origin.y() - texts[0].Origin.y(), m.LineSpacing + 83);
    frOutputMode = 0;
}

TEST_F(LayoutTest, AlignmentRotationAndAutoWidth)
{
    frOutputMode = 1;
    const int w = TextWidth(QStringLiteral("abc"));
    struct Case {
        int alignment;
        QPoint origin;  // relative to (Left, Top)
        int escapement;
    };
    // Object 100 x 60 at (10, 20), gaps 2 and 1, DRect 101 x 61, one line 15 pixels high (text height 17).
    const Case cases[] = {
        {frtaLeft, {2, 1}, 0},
        {frtaRight, {101 - 2 - w - 1, 1}, 0},
        {frtaCenter, {2 + (101 - 4 - w) / 2, 1}, 0},
        {frtaMiddle, {2, (61 - 17) / 2 + 1}, 0},
        {frtaDown, {2, 61 - 17 - 1 + 1}, 0},
        {frtaVertical, {2, 61 - 1}, 900},
        {frtaVertical | frtaRight, {2, w + 1}, 900},
        // Rotated text is 15 + 2 x GapX wide.
        {frtaVertical | frtaDown, {101 - 19 + 2, 61 - 1}, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        TfrMemoView m;
        m.Memo = QStringList{QStringLiteral("abc")};
        m.SetBounds(10, 20, 100, 60);
        m.Alignment = c.alignment;
        if (c.alignment & frtaVertical)
            m.Flags = 1;  // no wrapping across the height
        TMetafile mf(QSize(200, 200));
        {
            TCanvas canvas(&mf);
            m.Draw(canvas);
        }
        const QList<TMetaRecord> texts = Texts(mf);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].Origin, QPoint(10, 20) + c.origin);
        EXPECT_EQ(texts[0].Font.Escapement, c.escapement);
        EXPECT_EQ(QRect(m.Left, m.Top, m.Width, m.Height), QRect(10, 20, 100, 60));  // geometry restored
    }

    // Auto width outside the designer: the object takes the width of its text; right alignment keeps the right edge.
    TfrMemoView autoW;
    autoW.Memo = QStringList{QStringLiteral("abc"), QStringLiteral("abcdef") + M};
    autoW.SetBounds(10, 20, 300, 40);
    autoW.Flags = 1 | flAutoSize;
    autoW.Alignment = frtaRight;
    const int expected = TextWidth(QStringLiteral("abcdef")) + 1 + 4 + 1;
    EXPECT_EQ(autoW.CalcWidth(autoW.Memo), expected);
    TCanvas measuring;
    autoW.Draw(measuring);
    EXPECT_EQ(autoW.Width, expected);
    EXPECT_EQ(autoW.Left, 10 + 300 - expected);
    frOutputMode = 0;
}

TEST_F(LayoutTest, DesignModeShowsALongBracketRightAligned)
{
    TfrMemoView m;
    m.Memo = QStringList{QStringLiteral("[Alunni.\"CognomeNome\"]")};
    m.SetBounds(0, 0, 40, 20);
    m.PreparedMemo = m.Memo;
    m.WrapMemo();
    EXPECT_EQ(*frScratchStrings, m.Memo);  // unwrapped, no mark
    TMetafile mf(QSize(100, 100));
    {
        TCanvas c(&mf);
        m.Draw(c);
    }
    const QList<TMetaRecord> texts = Texts(mf);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].Origin.x(), 41 - 2 - TextWidth(m.Memo[0]) - 1);
    // While printing the same text wraps.
    frOutputMode = 1;
    m.WrapMemo();
    EXPECT_GT(frScratchStrings->size(), 1);
    frOutputMode = 0;
}

TEST_F(LayoutTest, SuppressedRepeatedValues)
{
    TfrMemoView m;
    m.Memo = QStringList{QStringLiteral("42")};
    m.SetBounds(0, 0, 100, 20);
    m.Flags = 3 | flSuppressRepeated;
    m.StreamMode = 1;
    auto output = [&] {
        const int h = m.CalcHeight();
        const QByteArray bytes = Written([&](QIODevice& s) { m.WritePrepared(s); });
        return std::make_pair(h, bytes.size());
    };
    const auto first = output();
    EXPECT_GT(first.first, 0);
    EXPECT_GT(first.second, 0);
    const auto second = output();
    EXPECT_EQ(second.first, 0);
    EXPECT_EQ(second.second, 0);
    m.Memo = QStringList{QStringLiteral("43")};
    EXPECT_GT(output().second, 0);
}

TEST_F(LayoutTest, HighlightOnlyWhenTheConditionHolds)
{
    QVariant value;
    frParser->OnNeedValue = [&](const QString& name, QVariant& v) {
        if (name == QLatin1String("VOTO"))
            v = value;
    };
    struct Case {
        QVariant voto;
        bool highlighted;
    };
    const Case cases[] = {{QVariant(4), true}, {QVariant(7), false}, {QVariant(QStringLiteral("abc")), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voto.toString().toStdString());
        value = c.voto;
        TfrMemoView m;
        m.Memo = QStringList{QStringLiteral("x")};
        m.SetBounds(0, 0, 100, 20);
        m.StreamMode = 1;
        m.HighlightCondition = QStringLiteral("Voto < 6");
        m.HighlightFontColor = clRed;
        m.HighlightFillColor = clYellow;
        const QByteArray bytes = Written([&](QIODevice& s) { m.WritePrepared(s); });
        frStreamVersion = 25;
        TfrMemoView back;
        back.StreamMode = 1;
        ReadBuffer in(bytes.mid(1));
        back.LoadFromStream(*in);
        EXPECT_EQ(back.Font.Style == fsBold, c.highlighted);
        EXPECT_EQ(back.Font.Color, c.highlighted ? clRed : clBlack);
        EXPECT_EQ(back.FillColor, c.highlighted ? clYellow : frNoColor);
        // The template object keeps its own look.
        EXPECT_EQ(m.Font.Style, 0);
        EXPECT_EQ(m.FillColor, frNoColor);
    }
    frParser->OnNeedValue = nullptr;
}

TEST_F(LayoutTest, SplitAcrossPagesCarriesTheMarkAndDrawsTheSameLines)
{
    frOutputMode = 1;
    TfrMemoView m;
    Setup(m, {QStringLiteral("aaa bbb ccc")}, TextWidth(QStringLiteral("aaa")) + 1);
    m.Name = QStringLiteral("Memo1");
    m.StreamMode = 1;
    EXPECT_EQ(m.CalcHeight(), 3 * 15 + 2);
    // The band gives the object room for two lines on this page.
    m.Height = m.GapY + 2 * 15 + 3;
    m.DrawMode = 2;
    const QByteArray bytes = Written([&](QIODevice& s) { m.WritePrepared(s); });
    EXPECT_EQ(m.DrawMode, 0);
    EXPECT_EQ(m.PreparedMemo, QStringList{QStringLiteral("ccc") + M});  // the rest for the next page

    frStreamVersion = 25;
    TfrMemoView part;
    part.StreamMode = 1;
    ReadBuffer in(bytes.mid(1));
    part.LoadFromStream(*in);
    EXPECT_EQ(part.Memo, (QStringList{QStringLiteral("aaa"), QStringLiteral("bbb"), M}));
    TMetafile mf(QSize(300, 200));
    {
        TCanvas c(&mf);
        part.Draw(c);
    }
    const QList<TMetaRecord> texts = Texts(mf);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].Text, QStringLiteral("aaa"));
    EXPECT_EQ(texts[1].Text, QStringLiteral("bbb"));
    EXPECT_EQ(texts[0].Origin, QPoint(m.Left + m.GapX, m.Top + m.GapY));
    EXPECT_EQ(texts[1].Origin, QPoint(m.Left + m.GapX, m.Top + m.GapY + 15));
    frOutputMode = 0;
}

TEST_F(LayoutTest, PropertiesAndScriptMethods)
{
    TfrMemoView m;
    struct Case {
        const char* name;
        QVariant value;
        quint16 bit;
    };
    const Case flags[] = {{"WordWrap", false, flWordWrap}, {"WORDBREAK", true, flWordBreak},
                          {"AutoWidth", true, flAutoSize}, {"TextOnly", true, flTextOnly},
                          {"Suppress", true, flSuppressRepeated}, {"HideZeros", true, flHideZeros},
                          {"Underlines", true, flUnderlines}, {"RTLReading", true, flRTLReading}};
    for (const Case& c : flags) {
        m.SetProperty(QString::fromLatin1(c.name), c.value);
        EXPECT_EQ((m.Flags & c.bit) != 0, c.value.toBool()) << c.name;
        EXPECT_EQ(m.GetProperty(QString::fromLatin1(c.name)).toBool(), c.value.toBool()) << c.name;
    }
    m.SetProperty(QStringLiteral("Font.Size"), 14);
    m.SetProperty(QStringLiteral("font.style"), 3);
    m.SetProperty(QStringLiteral("Alignment"), frtaCenter);
    m.SetProperty(QStringLiteral("LineSpacing"), 5);
    EXPECT_EQ(m.Font.Size(), 14);
    EXPECT_EQ(m.Font.Style, fsBold | fsItalic);
    EXPECT_EQ(m.GetProperty(QStringLiteral("FONT.SIZE")).toInt(), 14);
    EXPECT_EQ(m.GetProperty(QStringLiteral("Alignment")).toInt(), frtaCenter);
    EXPECT_EQ(m.GetProperty(QStringLiteral("LineSpacing")).toInt(), 5);
    EXPECT_TRUE(VarIsNull(m.GetProperty(QStringLiteral("Nothing"))));
    m.Memo = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(m.GetProperty(QStringLiteral("Lines.Count")).toInt(), 2);
    m.CallMethod(QStringLiteral("LINES.CLEAR"), QVariant(), QVariant(), QVariant());
    EXPECT_TRUE(m.Memo.isEmpty());
    m.DescribeProperties();
    QStringList names;
    for (const TfrPropRec& p : m.PropList())
        names.append(p.PropName);
    EXPECT_TRUE(names.contains(QStringLiteral("DisplayFormat")));
    EXPECT_EQ(names.last(), QStringLiteral("RTLReading"));
    EXPECT_EQ(m.FindProperty(QStringLiteral("Highlight"))->PropType, 64);
}

// Underline rows are drawn only where they can show: what shows is what drawing every row gives, and a record's
// huge height over a tiny spacing costs no more than the page.
TEST_F(LayoutTest, UnderlinesDrawnWhereTheyShow)
{
    struct Case {
        const char* name;
        int top, height, lineSpacing, penWidth;
        QRect clip;  // none when empty
    };
    const Case cases[] = {
        {"normal", 20, 100, 2, 1, {}},
        {"past the page's foot, thick pen", 150, 120, 3, 3, {}},
        {"above the page's head", -60, 120, 2, 1, {}},
        {"clipped to a band", 20, 160, 2, 2, QRect(0, 57, 300, 41)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TfrMemoView m;
        Setup(m, {}, 100, flUnderlines);
        m.SetBounds(10, k.top, 120, k.height);
        m.LineSpacing = k.lineSpacing;
        m.FrameWidth = float(k.penWidth);
        m.FrameColor = clBlack;
        const auto drawn = [&](bool direct) {
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(Qt::white);
            TCanvas c(&image);
            if (!k.clip.isEmpty())
                c.SetClipRect(k.clip);
            if (direct) {
                m.Draw(c);
            } else {
                // A recording knows no page: every row is recorded, then played on the page.
                TMetafile mf(QSize(300, 200));
                {
                    TCanvas r(&mf);
                    m.Draw(r);
                }
                mf.Play(c);
            }
            return image;
        };
        const QImage direct = drawn(true);
        EXPECT_TRUE(direct == drawn(false));
        int inked = 0;
        for (int y = 0; y < direct.height(); ++y)
            inked += qGray(direct.pixel(m.Left + 5, y)) < 128;
        EXPECT_GT(inked, 0);
    }

    // A billion rows a few pixels apart from above the page: the rows of the page (or of the clip) are drawn, one
    // step apart, from its first step to its last.
    TfrMemoView m;
    Setup(m, {}, 100, flUnderlines);
    m.SetBounds(10, -1000, 120, 1000000000);
    m.LineSpacing = -10;
    m.FrameColor = clBlack;
    for (const QRect& clip : {QRect(0, 0, 300, 200), QRect(0, 40, 300, 30)}) {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TCanvas c(&image);
            c.SetClipRect(clip);
            m.Draw(c);
        }
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(m.Left + 5, y)) < 128)
                rows.append(y);
        ASSERT_GE(rows.size(), 3);
        const int step = rows[1] - rows[0];
        EXPECT_LE(step, 5);
        for (qsizetype i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i] - rows[i - 1], step) << "row " << rows[i];
        EXPECT_GE(rows.first(), clip.top());
        EXPECT_LT(rows.first(), clip.top() + step);
        EXPECT_LE(rows.last(), clip.bottom());
        EXPECT_GT(rows.last(), clip.bottom() - step);
    }
}

}  // namespace
