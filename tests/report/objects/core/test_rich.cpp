// The rich-text object: its record, its XML attributes, its menu, and what building writes on the pages.
#include "LabelReport.h"
#include "ObjectsFixture.h"

#include "platform/Exceptions.h"
#include "platform/Metafile.h"
#include "platform/RichLayout.h"
#include "platform/RichText.h"
#include "platform/Win1252.h"
#include "platform/data/ClientDataSet.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_DBSet.h"
#include "report/engine/core/FR_Utils.h"
#include "report/objects/core/FR_Rich.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <memory>
#include <vector>

namespace {

// Red bold 10 pt text with one bracket expression, compared byte for byte by several tests. The
// header carries \deflang1040 and \fswiss, which the object's own RTF writer does not produce, so
// a test can tell stored bytes from regenerated ones.
const QByteArray kStyled =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "\\viewkind4\\uc1\\pard\\cf1\\b\\f0\\fs20 Pagina [PAGE#]\\cf0\\b0\\par\r\n}\r\n";

// Each call writes into a fresh buffer, so the record starts at stream position 0 and the absolute
// end position stored in it equals an offset in the returned bytes.
QByteArray RichRecord(TfrRichView& view)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    view.SaveToStream(b);
    return bytes;
}

// The record after the base part: the text byte, the end position and the text.
struct Tail {
    quint8 hasText = 0;
    // An absolute stream position just behind the text, not a length.
    qint32 end = 0;
    qint64 endField = 0;  // where the end position is stored
    QByteArray text;
};

// Splits a record by letting the base class consume its own part and reading on from where it
// stopped. It holds only for records that start at position 0, as those of RichRecord do.
Tail TailOf(const QByteArray& record)
{
    TfrRichView probe;  // an empty object of the same geometry writes the same base part
    // QBuffer accepts only a non-const array; opening it read-only keeps the caller's record
    // unchanged.
    QBuffer b(const_cast<QByteArray*>(&record));
    b.open(QIODevice::ReadOnly);
    // The qualified call bypasses the rich object's own loader, which would read the tail as well
    // and leave nothing to inspect.
    probe.TfrStretcheable::LoadFromStream(b);
    Tail t;
    t.hasText = frReadStreamByte(b);
    t.endField = b.pos();
    t.end = frReadStreamInteger(b);
    // After the four bytes of the end position the stream stands at the start of the text, so the
    // difference is the text length: an end of 150 read at position 100 gives 150 - 104 = 46
    // bytes.
    t.text = b.read(t.end - b.pos());
    return t;
}

// Formatting is dropped and paragraphs are joined with CR LF. The closing \par adds no line break,
// so kStyled reads as "Pagina [PAGE#]".
QString PlainOf(TfrRichView& v) { return RichText::PlainText(v.RichEdit()); }

class RichRecordTest : public ObjectsTest {};

TEST_F(RichRecordTest, TheComponentOnAFormBringsTheObjectIn)
{
    // Clears the registration first, so that an entry found later can come only from constructing
    // the component.
    frObjectsStop();
    // Queries the registry anew at each call and returns copies, so an earlier result does not
    // follow later registrations.
    auto entries = [] {
        std::vector<TfrAddInObjectInfo> found;
        for (const TfrAddInObjectInfo& e : frAddIns())
            if (e.ClassName == QLatin1String("TfrRichView"))
                found.push_back(e);
        return found;
    };
    ASSERT_TRUE(entries().empty());
    QObject form;
    // The form is the parent and deletes the component; the test must not.
    auto* component = new TfrRichObject(&form);
    component->setObjectName(QStringLiteral("frRichObject1"));
    auto found = entries();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ButtonHint, QStringLiteral("55223"));
    EXPECT_FALSE(found[0].ButtonBmp.isNull());
    // Create hands over a raw pointer, which the test has to free.
    std::unique_ptr<TfrView> made(found[0].Create());
    EXPECT_TRUE(dynamic_cast<TfrRichView*>(made.get()));
    // A second one on another form registers nothing twice; the form finds its component by name and class.
    QObject other;
    new TfrRichObject(&other);
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_EQ(form.findChild<TfrRichObject*>(QStringLiteral("frRichObject1")), component);
    EXPECT_STREQ(component->metaObject()->className(), "TfrRichObject");
}

TEST_F(RichRecordTest, EmptyObjectStoresByteZeroAndTheEndRightAfterTheInt32)
{
    TfrRichView view;
    const Tail t = TailOf(RichRecord(view));
    EXPECT_EQ(t.hasText, 0);
    // With no text the end position points just behind its own four bytes, so a reader computes a
    // text length of 0.
    EXPECT_EQ(t.end, t.endField + 4);
    EXPECT_TRUE(t.text.isEmpty());
}

TEST_F(RichRecordTest, LoadedTextIsWrittenBackUnchangedUntilItChanges)
{
    TfrRichView view;
    // Text that was set and not edited has to come back as the very same bytes; writing it anew
    // from the document would alter the header.
    view.SetRichText(kStyled);
    QByteArray record = RichRecord(view);
    const Tail t = TailOf(record);
    EXPECT_EQ(t.hasText, 1);
    EXPECT_EQ(t.end, record.size());
    EXPECT_EQ(t.text, kStyled);

    // Written and read back where the record does not start at 0: positions are absolute.
    QByteArray stream = QByteArray(7, 'x');
    {
        QBuffer out(&stream);
        // Append puts the write position behind the seven filler bytes, so the stored end must be
        // 7 more than in the record written at 0.
        out.open(QIODevice::WriteOnly | QIODevice::Append);
        view.SaveToStream(out);
        // Trailing bytes show that the loader stops at the stored end instead of reading to the
        // end of the stream.
        out.write("after");
    }
    QBuffer in(&stream);
    in.open(QIODevice::ReadOnly);
    // The reader has to stand at the record's first byte, because the loader begins at the current
    // position.
    in.seek(7);
    TfrRichView back;
    back.LoadFromStream(in);
    EXPECT_EQ(in.pos(), 7 + record.size());
    EXPECT_EQ(PlainOf(back), QStringLiteral("Pagina [PAGE#]"));
    EXPECT_EQ(back.RichText(), kStyled);

    // A new cursor stands at position 0, so the word goes in front of "Pagina". The edit goes
    // straight to the document, and RichText() has to notice it and write the RTF anew instead of
    // returning the loaded bytes.
    QTextCursor(&back.RichEdit()).insertText(QStringLiteral("Nuova "));
    const QByteArray changed = back.RichText();
    EXPECT_NE(changed, kStyled);
    EXPECT_TRUE(changed.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"));
    EXPECT_TRUE(changed.contains("Nuova Pagina [PAGE#]"));
}

TEST_F(RichRecordTest, DamagedEndPositionIsRefusedWithoutReadingByIt)
{
    TfrRichView view;
    view.SetRichText(kStyled);
    const QByteArray good = RichRecord(view);
    const Tail t = TailOf(good);
    // The valid range runs from endField + 4 (no text) to the record size. The values lie on the
    // field itself, on its last byte, one past the stream, below zero, and at the largest int32.
    const qint32 bad[] = {qint32(t.endField), qint32(t.endField + 3), qint32(good.size() + 1), -5, 0x7FFFFFFF};
    for (qint32 end : bad) {
        // Each round damages a fresh copy, so only the end position differs from a good record.
        QByteArray record = good;
        // Overwrites the field low byte first. The unsigned cast gives negative values a defined
        // bit pattern: -5 is stored as FB FF FF FF.
        for (int i = 0; i < 4; ++i)
            record[t.endField + i] = char((quint32(end) >> (8 * i)) & 0xFF);
        QBuffer in(&record);
        in.open(QIODevice::ReadOnly);
        TfrRichView back;
        EXPECT_THROW(back.LoadFromStream(in), EReadError) << end;
    }
}

TEST_F(RichRecordTest, XmlTextCarriesThePropertyStreamAndTheFlags)
{
    TfrRichView view;
    view.Name = QStringLiteral("Rich1");
    view.SetRichText(kStyled);
    // Bit 1 is the stretch flag and shows up as StretchMode; frRichTextOnly shows up as
    // AllowExpressions, with the sense reversed.
    view.Flags |= 1 | frRichTextOnly;
    QByteArray xml;
    QBuffer b(&xml);
    b.open(QIODevice::WriteOnly);
    view.SaveToXml(b);
    const QString text = QString::fromLatin1(xml);
    const int at = text.indexOf(QStringLiteral(" Propdata=\""));
    ASSERT_GE(at, 0);
    // The searched attribute start is 11 characters long, counting the leading space and the
    // opening quote; the hex digits run from there to the next quote.
    const int start = at + 11;
    const QByteArray prop = QByteArray::fromHex(text.mid(start, text.indexOf(u'"', start) - start).toLatin1());
    // The stream opens with the length of the property name (8), the name itself and one byte
    // 0x0a, ten bytes in all; a four-byte length and the RTF follow.
    EXPECT_EQ(prop.left(10), QByteArray("\x08RichEdit\x0a", 10));
    // The length is stored low byte first. The top byte is widened to quint32 before the shift,
    // since a value of 0x80 or more would otherwise reach the sign bit of an int.
    const quint32 n = quint8(prop[10]) | quint8(prop[11]) << 8 | quint8(prop[12]) << 16 | quint32(quint8(prop[13])) << 24;
    EXPECT_EQ(n, quint32(kStyled.size()));
    EXPECT_EQ(prop.mid(14), kStyled);
    EXPECT_TRUE(text.contains(QStringLiteral(" StretchMode=\"smMaxHeight\"")));
    EXPECT_TRUE(text.contains(QStringLiteral(" AllowExpressions=\"False\"")));

    view.Flags &= ~(1 | frRichTextOnly);
    xml.clear();
    // The buffer keeps its old write position when the array is cleared, so it must be rewound
    // before the object is saved again.
    b.seek(0);
    view.SaveToXml(b);
    EXPECT_FALSE(xml.contains("StretchMode"));
    EXPECT_FALSE(xml.contains("AllowExpressions"));
}

TEST_F(RichRecordTest, TextOnlyIsAScriptPropertyAndAMenuItemThatSkipsRestrictedObjects)
{
    TfrRichView a, b, locked;
    a.SetProperty(QStringLiteral("TextOnly"), true);
    EXPECT_TRUE(a.Flags & frRichTextOnly);
    // Property names are matched without regard to case.
    EXPECT_EQ(a.GetProperty(QStringLiteral("TEXTONLY")), QVariant(true));
    a.SetProperty(QStringLiteral("TextOnly"), false);
    EXPECT_FALSE(a.Flags & frRichTextOnly);

    struct Designer : TfrReportDesigner {
        Designer() : TfrReportDesigner(true) {}
        int before = 0, after = 0;
        bool GetModified() override { return false; }
        void SetModified(bool) override {}
        void BeforeChange() override { ++before; }
        void AfterChange() override { ++after; }
        void RedrawPage() override {}
        void SelectObject(const QString&) override {}
        QString InsertDBField() override { return {}; }
        QString InsertExpression() override { return {}; }
        int ShowModal() override { return 1; }
    } designer;
    TfrReport report;
    TfrPage* page = report.Pages.Add();
    auto* r1 = new TfrRichView;
    auto* r2 = new TfrRichView;
    auto* r3 = new TfrRichView;
    // Selected like the other two, so only the restriction can keep it from being changed.
    r3->Restrictions = frrfDontModify;
    for (TfrRichView* v : {r1, r2, r3}) {
        v->Selected = true;
        page->Add(v);
    }
    // The menu item works on the selected objects of the designer's page, not just on the object
    // whose menu was opened, so the page must be set before the click.
    designer.Page = page;
    // The global has to point at the designer from filling the menu until after the click, and is
    // cleared because the designer is a local object.
    frDesigner = &designer;
    QList<TfrPopupItem> menu;
    r1->FillPopupMenu(menu);
    ASSERT_FALSE(menu.isEmpty());
    // The reference points into the list, so the menu must not be changed before the click. The
    // item is expected last, behind whatever else the object offers.
    const TfrPopupItem& item = menu.last();
    EXPECT_EQ(item.Caption, QStringLiteral("Solo testo"));
    EXPECT_TRUE(item.Checkable);
    // The check mark shows the state of r1 when the menu is filled, and its flag is not set yet.
    EXPECT_FALSE(item.Checked);
    item.OnClick();
    frDesigner = nullptr;
    EXPECT_TRUE(r1->Flags & frRichTextOnly);
    EXPECT_TRUE(r2->Flags & frRichTextOnly);
    EXPECT_FALSE(r3->Flags & frRichTextOnly);
    // One click is one change: two objects are altered, yet each notification comes once.
    EXPECT_EQ(designer.before, 1);
    EXPECT_EQ(designer.after, 1);
}

TEST_F(RichRecordTest, ExpansionKeepsTheBracketFormatAndStopsAtAnUnclosedBracket)
{
    class Values : public TfrReport {
    public:
        // Echoes the expression in angle brackets, so the result shows exactly which text was
        // passed for evaluation: [a] becomes <a>. Only "memo" yields two lines.
        void ValueText(const QString& e, QString& into) override
        {
            into = e == QLatin1String("memo") ? QStringLiteral("prima\r\nseconda") : QStringLiteral("<") + e + u'>';
        }
    } report;
    // frRichExpand receives just the document and takes the values from the active report. The
    // pointer is cleared after each use because the report is local.
    frActiveReport = &report;
    QTextDocument doc;
    // Only [a] is bold, which lets the test check the format of its value; "[c tre" has no closing
    // bracket and has to stay as literal text.
    RichText::LoadRtf(doc, "{\\rtf1\\ansi uno {\\b [a]} due [b] [c tre\\par}");
    frRichExpand(doc);
    frActiveReport = nullptr;
    EXPECT_EQ(RichText::PlainText(doc), QStringLiteral("uno <a> due <b> [c tre"));
    QTextCursor c(&doc);
    // A cursor reports the format of the character before it. In "uno <a>" the bracket is at 4, so
    // position 6 looks at the "a" at index 5.
    c.setPosition(doc.toPlainText().indexOf(u'<') + 2);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);

    // A value of several lines (a memo field) becomes paragraphs; the expressions after it are still found.
    RichText::LoadRtf(doc, "{\\rtf1\\ansi [memo] e [x], poi [y]\\par}");
    frActiveReport = &report;
    frRichExpand(doc);
    frActiveReport = nullptr;
    EXPECT_EQ(RichText::PlainText(doc), QStringLiteral("prima\r\nseconda e <x>, poi <y>"));
}

// ---- building ---------------------------------------------------------------------------------------------------

class RichBuildTest : public LabelReportTest {
protected:
    // The object registration starts after the base fixture is up, and TearDown undoes both in
    // reverse order.
    void SetUp() override
    {
        LabelReportTest::SetUp();
        frObjectsStart();
    }
    void TearDown() override
    {
        frObjectsStop();
        LabelReportTest::TearDown();
    }
    // Puts a rich object on the report page, which keeps it. The callers choose a top inside the
    // band they created, such as 22 for a band at 20 with height 40. Bit 1 in Flags lets the
    // object grow with its text.
    TfrRichView* Rich(int top, int height, const QByteArray& text, bool stretched)
    {
        auto* v = new TfrRichView;
        v->Name = QStringLiteral("Rich1");
        v->SetBounds(30, top, 400, height);
        v->SetRichText(text);
        if (stretched)
            v->Flags |= 1;
        page->Add(v);
        return v;
    }
    // The rich objects of the prepared pages, page by page: their plain texts.
    std::vector<QStringList> RichTexts()
    {
        std::vector<QStringList> result;
        for (int i = 0; i < report->EMFPages->Count(); ++i) {
            // A prepared page has objects only between LoadPage and the reset below. The texts are
            // copied out before that, and a page without rich text still adds an empty list, so
            // the index stays the page index.
            report->EMFPages->LoadPage(i);
            QStringList texts;
            for (TfrView* v : report->EMFPages->Pages(i).Page->Objects())
                if (auto* r = dynamic_cast<TfrRichView*>(v))
                    texts.append(PlainOf(*r));
            report->EMFPages->Pages(i).Page.reset();
            result.push_back(texts);
        }
        return result;
    }
    static QByteArray Paragraphs(int n, int pt = 12)
    {
        // RTF counts font size in half points: the default of 12 pt is written as \fs24.
        QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs" + QByteArray::number(pt * 2) + " ";
        for (int i = 1; i <= n; ++i)
            rtf += "Paragrafo " + QByteArray::number(i) +
                   " della relazione, con parole abbastanza da andare a capo nella larghezza dell'oggetto.\\par ";
        return rtf + "}";
    }
};

TEST_F(RichBuildTest, PageNumberIsExpandedUnlessTextOnly)
{
    Band(page, frbtReportTitle, QStringLiteral("Title1"), 20, 40);
    TfrRichView* v = Rich(22, 30, kStyled, false);
    Build();
    auto texts = RichTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], QStringList{QStringLiteral("Pagina 1")});
    // The inserted value keeps the red bold of its bracket.
    report->EMFPages->LoadPage(0);
    auto* placed = dynamic_cast<TfrRichView*>(report->EMFPages->Pages(0).Page->Objects().front());
    ASSERT_TRUE(placed);
    QTextCursor c(&placed->RichEdit());
    // "Pagina " takes indices 0 to 6, so position 8 gives the format of index 7, the inserted "1".
    c.setPosition(8);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
    // Destroys the object that placed points to; it must not be used from here on.
    report->EMFPages->Pages(0).Page.reset();

    v = dynamic_cast<TfrRichView*>(report->FindObject(QStringLiteral("Rich1")));
    ASSERT_TRUE(v);
    // Only this flag differs between the two builds, so the unexpanded bracket in the second
    // result is due to it.
    v->Flags |= frRichTextOnly;
    Build();
    texts = RichTexts();
    EXPECT_EQ(texts[0], QStringList{QStringLiteral("Pagina [PAGE#]")});
}

TEST_F(RichBuildTest, StretchedObjectTallerThanThePageContinuesOnTheFollowingPages)
{
    // The tall title takes up part of the first page, so the first part gets less room than those
    // that follow.
    Band(page, frbtReportTitle, QStringLiteral("Title1"), 20, 300);
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 400, 40, QStringLiteral("1"),
         flBandOnFirstPage | flBandOnLastPage | flBandBreaked | 1);
    const QByteArray text = Paragraphs(120);
    Rich(402, 30, text, true);
    Build();
    const auto texts = RichTexts();
    // Three pages guarantee a middle part, one that both starts and ends at a split.
    ASSERT_GE(texts.size(), 3u);
    QString joined;
    for (const QStringList& p : texts) {
        ASSERT_EQ(p.size(), 1);
        EXPECT_FALSE(p[0].isEmpty());
        joined += p[0];
    }
    // The expected text comes from the same RTF loaded without a build. Line breaks are removed on
    // both sides, since a part that ends with its paragraph does not carry the break to the next.
    QTextDocument whole;
    RichText::LoadRtf(whole, text);
    // Parts end at line ends: every character once, in order.
    const QString expected = RichText::PlainText(whole).remove(QStringLiteral("\r\n"));
    joined.remove(QStringLiteral("\r\n"));
    EXPECT_EQ(joined.size(), expected.size());
    EXPECT_EQ(joined, expected);
    // The space after the number keeps "Paragrafo 10" and the like from matching.
    EXPECT_TRUE(texts[0][0].startsWith(QStringLiteral("Paragrafo 1 ")));
}

// What a character looks like, for comparing a part of a split with the whole text.
QString LookOf(const QTextCharFormat& f)
{
    // Only the first family is compared.
    const QStringList families = f.fontFamilies().toStringList();
    // An unset brush reads as black, so the property is tested first: no colour gives an empty
    // entry and explicit black gives #000000. Weight is reduced to bold or not bold.
    return QStringLiteral("%1 %2 b%3 i%4 u%5 fg%6 bg%7 v%8")
        .arg(families.value(0))
        .arg(f.fontPointSize())
        .arg(f.fontWeight() >= QFont::Bold)
        .arg(f.fontItalic())
        .arg(f.fontUnderline())
        .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString())
        .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name() : QString())
        .arg(int(f.verticalAlignment()));
}

// Paragraphs of four kinds (justified with indents, centred with space before, bullet list, right-aligned),
// each long enough to run over several lines, every word in one of six looks (so that every part that begins inside
// a paragraph begins with a formatted word).
QByteArray StyledParagraphs(int n)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 "
                     "Times New Roman;}}\r\n{\\colortbl ;\\red192\\green0\\blue0;\\red255\\green255\\blue0;}\r\n"
                     "\\viewkind4\\uc1";
    static const char* const kinds[] = {
        "\\pard\\qj\\fi360\\li720\\ri360\\sa120 ", "\\pard\\qc\\sb240 ",
        "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li360 ", "\\pard\\qr "};
    // The Times entry is 14 pt among 12 pt text, so line heights vary within a paragraph.
    static const char* const looks[] = {"\\b ", "\\i ", "\\cf1 ", "\\ul\\highlight2 ", "\\f1\\fs28 ", "\\b\\i\\cf1 "};
    static const char* const words[] = {"consiglio", "valutazione", "debito", "continuit\\'e0", "media", "classe",
                                        "frequenza", "perch\\'e9"};
    // Runs on across paragraphs. With 70 words each, the second paragraph starts at 70 % 6 = 4, a
    // different look from the first.
    int w = 0;
    for (int p = 0; p < n; ++p) {
        rtf += kinds[p % 4];
        rtf += "\\f0\\fs24 P" + QByteArray::number(p + 1);
        // The space stands outside the group and keeps the plain look of the paragraph, so the
        // format changes at both edges of each word.
        for (int i = 0; i < 70; ++i, ++w)
            rtf += QByteArray(" {") + looks[w % 6] + words[w % 8] + "}";
        rtf += "\\par\r\n";
    }
    return rtf + "}\r\n";
}

TEST_F(RichBuildTest, EachPartHoldsWholeLinesOfTheTextInTheirFormats)
{
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 20, 40, QStringLiteral("1"),
         flBandOnFirstPage | flBandOnLastPage | flBandBreaked | 1);
    const QByteArray rtf = StyledParagraphs(12);
    TfrRichView* v = Rich(22, 30, rtf, true);
    // The inner width of the object, with 15 layout units to the pixel: a width of 400 with gaps
    // of 2 gives 396 * 15 = 5940. Lines break as in the build only if this width is the same.
    const int width = (v->Width - 2 * v->GapX) * 15;
    Build();

    QTextDocument whole;
    RichText::LoadRtf(whole, rtf);
    const QString all = whole.toPlainText();
    QStringList parts;
    // Clones outlive the page reset below; clone() returns an unowned document, which the pointer
    // frees.
    std::vector<std::unique_ptr<QTextDocument>> docs;
    for (int i = 0; i < report->EMFPages->Count(); ++i) {
        report->EMFPages->LoadPage(i);
        for (TfrView* o : report->EMFPages->Pages(i).Page->Objects())
            if (auto* r = dynamic_cast<TfrRichView*>(o))
                docs.push_back(std::unique_ptr<QTextDocument>(r->RichEdit().clone()));
        report->EMFPages->Pages(i).Page.reset();
    }
    ASSERT_GE(docs.size(), 3u);

    QStringList lines;
    // at is the offset in the whole text where the current part begins; continued counts the parts
    // that begin inside a paragraph.
    int at = 0, continued = 0;
    for (size_t k = 0; k < docs.size(); ++k) {
        const QTextDocument& part = *docs[k];
        SCOPED_TRACE(testing::Message() << "part " << k + 1);
        // The part is the text that follows the previous one (a paragraph end between them may be left out).
        const QString text = part.toPlainText();
        // Skips a paragraph end that neither part holds. For "ab\ncd" split into "ab" and "cd", at
        // is 2, the text there starts with the line break, and at moves to 3.
        if (all.mid(at, text.size()) != text && all.mid(at, 1) == QStringLiteral("\n"))
            ++at;
        ASSERT_EQ(all.mid(at, text.size()).toStdString(), text.toStdString()) << "at " << at;
        // findBlock returns the paragraph that contains the position; if its start is elsewhere,
        // the part continues that paragraph.
        const bool inside = whole.findBlock(at).position() != at;
        continued += inside;

        for (QTextBlock b = part.begin(); b.isValid(); b = b.next()) {
            // Block positions count from the start of the part, so adding at gives the matching
            // position in the whole text.
            const int pos = at + b.position();
            const QTextBlock wb = whole.findBlock(pos);
            const QTextBlockFormat f = b.blockFormat(), wf = wb.blockFormat();
            EXPECT_EQ(f.alignment(), wf.alignment()) << "paragraph at " << pos;
            EXPECT_EQ(f.leftMargin(), wf.leftMargin()) << "paragraph at " << pos;
            EXPECT_EQ(f.rightMargin(), wf.rightMargin()) << "paragraph at " << pos;
            if (wb.position() == pos) {
                EXPECT_EQ(f.textIndent(), wf.textIndent()) << "paragraph at " << pos;
                EXPECT_EQ(f.topMargin(), wf.topMargin()) << "paragraph at " << pos;
                // The lists belong to different documents, so only their presence can be compared.
                EXPECT_EQ(b.textList() != nullptr, wb.textList() != nullptr) << "paragraph at " << pos;
            } else {
                // Continued from the page before: no first-line indent, space before or bullet again.
                EXPECT_EQ(f.textIndent(), 0) << "paragraph at " << pos;
                EXPECT_EQ(f.topMargin(), 0) << "paragraph at " << pos;
                EXPECT_EQ(b.textList(), nullptr) << "paragraph at " << pos;
            }
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                for (int i = frag.position(); i < frag.position() + frag.length(); ++i) {
                    QTextCursor c(&whole);
                    // The extra 1 is needed because the format read is that of the character
                    // before the cursor.
                    c.setPosition(at + i + 1);
                    ASSERT_EQ(LookOf(frag.charFormat()).toStdString(), LookOf(c.charFormat()).toStdString())
                        << "character " << at + i << " '" << all.mid(at + i, 1).toStdString() << "'";
                }
            }
        }
        lines += RichText::LaidOutLines(part, width);
        // Advanced only after the checks, which all rely on the start of this part.
        at += int(text.size());
    }
    // Reaching the full size proves that nothing is missing after the last part.
    EXPECT_EQ(at, all.size());
    // The parts break where the whole text's lines break: together they hold its lines, none lost or repeated.
    const QStringList wholeLines = RichText::LaidOutLines(whole, width);
    // The common lines are compared before the counts, so a failure names the first line that
    // differs.
    for (qsizetype i = 0; i < std::min(lines.size(), wholeLines.size()); ++i)
        ASSERT_EQ(lines[i].toStdString(), wholeLines[i].toStdString()) << "line " << i + 1;
    EXPECT_EQ(lines.size(), wholeLines.size());
    // Without a split inside a paragraph the checks for continued paragraphs would never run and
    // the test would prove nothing about them.
    EXPECT_GE(continued, 1) << "no part begins inside a paragraph";
}

TEST_F(RichBuildTest, PageNumbersThatGrowADigitDoNotShiftTheSplit)
{
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 20, 40, QStringLiteral("1"),
         flBandOnFirstPage | flBandOnLastPage | flBandBreaked | 1);
    // Every paragraph names the page it is printed on; from page 10 on the number takes two characters.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs24 ";
    QString expected;
    // Enough paragraphs to pass page 10. The page of a paragraph is not known beforehand, so the
    // expected text holds "#" in place of its number.
    for (int i = 1; i <= 700; ++i) {
        const QByteArray line = "Paragrafo " + QByteArray::number(i) +
                                ", stampato a pagina [PAGE#], con parole abbastanza da andare a capo.";
        rtf += line + "\\par ";
        expected += QString::fromLatin1(line).replace(QStringLiteral("[PAGE#]"), QStringLiteral("#"));
    }
    Rich(22, 30, rtf + "}", true);
    Build();
    const auto texts = RichTexts();
    // Leaves pages on both sides of the step from 9 to 10.
    ASSERT_GE(texts.size(), 12u);
    QString joined;
    const QRegularExpression number(QStringLiteral("pagina (\\d+)"));
    for (size_t p = 0; p < texts.size(); ++p) {
        ASSERT_EQ(texts[p].size(), 1) << p;
        // Each part shows the number of its own page.
        for (auto it = number.globalMatch(texts[p][0]); it.hasNext();)
            EXPECT_EQ(it.next().captured(1).toInt(), int(p) + 1) << texts[p][0].toStdString();
        joined += texts[p][0];
    }
    // Every character once, in order: no part repeats or drops what a longer number moved.
    joined.remove(QStringLiteral("\r\n")).replace(number, QStringLiteral("pagina #"));
    EXPECT_EQ(joined, expected);
}

TEST_F(RichBuildTest, LineTallerThanAPageStillMovesOn)
{
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 20, 40, QStringLiteral("1"),
         flBandOnFirstPage | flBandOnLastPage | flBandBreaked | 1);
    // Three lines of a huge font, each taller than the room the page leaves.
    Rich(22, 30, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs1600 A\\par B\\par C\\par}", true);
    Build();
    const auto texts = RichTexts();
    // At least one page per letter; the upper bound catches a split that keeps adding pages
    // without using up text.
    ASSERT_GE(texts.size(), 3u);
    ASSERT_LT(texts.size(), 10u);
    QString joined;
    for (const QStringList& p : texts)
        joined += p.join(QString());
    EXPECT_EQ(joined.remove(QStringLiteral("\r\n")), QStringLiteral("ABC"));
}

TEST_F(RichBuildTest, MeasuredHeightIsNeverBelowEightPlusTheGaps)
{
    TfrRichView empty;
    empty.SetBounds(0, 0, 200, 20);
    empty.GapY = 3;
    frActiveReport = report;
    // The result follows the text and not the set height of 20: with nothing to measure it falls
    // to the minimum, 8 + 6 = 14.
    EXPECT_EQ(empty.CalcHeight(), 8 + 2 * 3);
    TfrRichView some;
    some.SetBounds(0, 0, 200, 20);
    some.GapY = 3;
    some.SetRichText("{\\rtf1\\ansi\\fs20 riga\\par}");
    // A 10 pt line is about 13 pixels at 96 dpi, so with the gaps it clears the minimum.
    EXPECT_GT(some.CalcHeight(), 8 + 2 * 3);
    frActiveReport = nullptr;
}

TEST_F(RichBuildTest, BlobFieldsWithRtfAndWithPlainText)
{
    auto* ds = new TClientDataSet(form.get());
    ds->setObjectName(QStringLiteral("cdsNote"));
    ds->FieldDefs().Add(QStringLiteral("mNota"), ftMemo);
    ds->CreateDataSet();
    // One record holds RTF and the other plain text whose last byte, E9, is é in Windows-1252; the
    // kind has to be recognised for each value.
    for (const QByteArray& v : {QByteArray("{\\rtf1\\ansi {\\b Nota} in grassetto\\par}"), QByteArray("Nota semplice, perch\xe9")}) {
        ds->Append();
        // Decoding turns each byte into its Windows-1252 character before the memo field stores
        // it.
        ds->FieldByName(QStringLiteral("mNota"))->SetAsString(Win1252::Decode(v));
        ds->Post();
    }
    ds->First();
    Source(ds);
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 20, 40, QStringLiteral("frDBcdsNote"));
    // The object has no text of its own; what it prints comes from the field named in Memo.
    TfrRichView* v = Rich(22, 30, QByteArray(), false);
    v->Memo = QStringList{QStringLiteral("[cdsNote.mNota]")};  // the data field the object is bound to
    Build();
    const auto texts = RichTexts();
    ASSERT_EQ(texts.size(), 1u);
    // One entry per record, both on the same page: the RTF shows without its markup and the plain
    // text as it was stored.
    EXPECT_EQ(texts[0], (QStringList{QStringLiteral("Nota in grassetto"), QStringLiteral("Nota semplice, perch\u00e9")}));
}

TEST_F(RichBuildTest, ValuesThatChangeFromPageToPageAreLaidOutAsEachPartPrintsThem)
{
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 20, 40, QStringLiteral("1"),
         flBandOnFirstPage | flBandOnLastPage | flBandBreaked | 1);
    // From page 3 on a value in every third paragraph takes about two lines more: a part laid out with the
    // values of the page before would not fit in its room, or would cut lines.
    const QString longer = QStringLiteral("lungo ").repeated(24).trimmed();
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs24 ";
    QString expected;
    for (int i = 1; i <= 150; ++i) {
        QByteArray line = "Paragrafo " + QByteArray::number(i) + " a pagina [PAGE#]";
        // Paragraphs 3, 6, 9 and so on carry the conditional value, which switches from the short
        // to the long text after page 2.
        if (i % 3 == 0)
            line += " [IF(PAGE# > 2, '" + longer.toLatin1() + "', 'corto')]";
        line += ", con parole abbastanza da andare a capo.";
        rtf += "\\pard\\fi360 {\\b " + line + "}\\par ";
        // The conditional goes out together with the space before it, just as its values are cut
        // from the printed text below.
        expected += QString::fromLatin1(line).remove(QRegularExpression(QStringLiteral(" \\[IF\\(.*\\)\\]")))
                        .replace(QStringLiteral("[PAGE#]"), QStringLiteral("#"));
    }
    TfrRichView* v = Rich(22, 30, rtf + "}", true);
    const int width = (v->Width - 2 * v->GapX) * 15;
    Build();
    // Two pages with the short value and at least three with the long one.
    ASSERT_GE(report->EMFPages->Count(), 5);
    QString joined;
    for (int p = 0; p < report->EMFPages->Count(); ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        report->EMFPages->LoadPage(p);
        TfrRichView* part = nullptr;
        for (TfrView* o : report->EMFPages->Pages(p).Page->Objects())
            if (auto* r = dynamic_cast<TfrRichView*>(o))
                part = r;
        ASSERT_TRUE(part);
        const QString text = RichText::PlainText(part->RichEdit());
        // Each part shows the values of its own page...
        for (auto it = QRegularExpression(QStringLiteral("pagina (\\d+)")).globalMatch(text); it.hasNext();)
            EXPECT_EQ(it.next().captured(1).toInt(), p + 1);
        // p counts from 0, so p < 2 means pages 1 and 2, where PAGE# > 2 is false.
        EXPECT_EQ(text.contains(QStringLiteral("corto")), p < 2);
        EXPECT_EQ(text.contains(longer), p >= 2);
        // ... and its lines fit in the room it was given.
        TRichLayout layout(part->RichEdit(), width);
        // Both sides are in layout units: the height without its gaps is multiplied by 15 like the
        // width above.
        EXPECT_LE(layout.TextHeight(0), (part->Height - 2 * part->GapY) * 15) << text.toStdString();
        joined += text;
        // Frees the page together with the object that part points to; the text was copied before.
        report->EMFPages->Pages(p).Page.reset();
    }
    // The cleaning works on the joined text, where a value cut by a page break is whole again once
    // the line breaks are gone.
    joined.remove(QStringLiteral("\r\n"))
        .remove(QRegularExpression(QStringLiteral(" (corto|") + longer + QStringLiteral(")")))
        .replace(QRegularExpression(QStringLiteral("pagina \\d+")), QStringLiteral("pagina #"));
    EXPECT_EQ(joined.toStdString(), expected.toStdString());
}

}  // namespace
