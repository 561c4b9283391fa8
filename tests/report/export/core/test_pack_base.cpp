// The pack's base: the records a writer sees for every object kind, alignment flags, cut and dropped lines, images
// at a chosen resolution, frames left out without losing pictures, units, the utilities, the output set of further
// files and the options hook.
#include "ExportFixture.h"
#include "TestWriter.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Jpeg.h"
#include "platform/RichText.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/export/core/FR_E_TXT.h"
#include "report/export/core/ZeZA_E_Consts.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/FR_Rich.h"
#include "report/objects/core/FR_Shape.h"

#include <QDir>
#include <QImage>

namespace {

// Tests of the records a writer is handed, as TTestWriter keeps them page by page. The usual
// course is to build views, put them on a page with AddPage, export the report through writer and
// look at writer.pages. A test fixture is built anew for each test, so the options set on writer
// do not carry over.
class PackBaseTest : public ExportFixture {
protected:
    // One page of every object kind, in a known order.
    void EveryKindPage()
    {
        auto* text = Memo(QStringLiteral("Testo"), {QStringLiteral("Ciao")}, QRect(100, 50, 200, 20), frtaCenter);
        text->FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        text->FillColor = clYellow;
        auto* rotated = Memo(QStringLiteral("Ruotato"), {QStringLiteral("Su")}, QRect(20, 100, 20, 60),
                             frtaVertical);
        auto* ticked = new TfrCheckBoxView;
        ticked->Name = QStringLiteral("Spunta");
        ticked->CheckStyle = csCheck;
        ticked->CheckColor = clRed;
        // The box's state is its text: "-1" here gives a ticked box, "0" below an unticked one.
        ticked->Memo = QStringList{QStringLiteral("-1")};
        ticked->SetBounds(300, 100, 16, 16);
        auto* unticked = new TfrCheckBoxView;
        unticked->Name = QStringLiteral("Vuoto");
        unticked->Memo = QStringList{QStringLiteral("0")};
        unticked->SetBounds(330, 100, 16, 16);
        auto* picture = new TfrPictureView;
        picture->Name = QStringLiteral("Foto");
        // The bitmap of 8 x 8 is put into a box of 48 x 32, so the size of the record's image
        // tells whether it was drawn at the box's size or copied as it is.
        picture->Picture.SetData(frikBitmap, Bmp(8, 8, Qt::blue));
        picture->SetBounds(100, 200, 48, 32);
        auto* shape = new TfrShapeView;
        shape->Name = QStringLiteral("Forma");
        shape->ShapeKind = skEllipse;
        shape->FrameTyp = frftLeft | frftTop;
        shape->SetBounds(200, 200, 96, 40);
        auto* round = new TfrRoundRectView;
        round->Name = QStringLiteral("Tondo");
        round->Memo = QStringList{QStringLiteral("Esito")};
        round->FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        round->SetBounds(320, 200, 120, 36);
        auto* line = new TfrLineView;
        line->Name = QStringLiteral("Linea");
        // A horizontal line has no height. It must still give a record, which a rule that drops
        // empty boxes would lose.
        line->SetBounds(100, 300, 300, 0);
        line->FrameTyp = frftLeft;
        // The order of this list is the order in which the first test expects the records, so a
        // new kind has to be entered there too.
        AddPage({text, rotated, ticked, unticked, picture, shape, round, line});
    }
    // Gives the first record of that name, or null. The pointer leads into page.data and holds
    // only as long as that vector is not changed. Tests that dereference it at once rely on the
    // name being on the page.
    const TZezaDataRec* Find(const TTestWriter::Page& page, const QString& name)
    {
        for (const TZezaDataRec& r : page.data)
            if (r.Name == name)
                return &r;
        return nullptr;
    }
    TTestWriter writer;
};

TEST_F(PackBaseTest, EveryObjectKindGivesItsRecords)
{
    EveryKindPage();
    report->ExportTo(&writer, Path(QStringLiteral("out.tst")));
    ASSERT_EQ(writer.pages.size(), 1u);
    const auto& page = writer.pages[0];

    QStringList names, classes;
    for (const TZezaDataRec& r : page.data) {
        names.append(r.Name);
        classes.append(r.ClassName);
    }
    // The unticked box gives nothing at all.
    EXPECT_EQ(names, (QStringList{"Testo", "Ruotato", "Spunta", "Foto", "Forma", "Tondo", "Linea"}));
    EXPECT_EQ(classes, (QStringList{"TfrMemoView", "TfrMemoView", "TfrCheckBoxView", "TfrPictureView",
                                    "TfrShapeView", "TfrRoundRectView", "TfrLineView"}));
    // All the names on this page are different and new to the export, so the number given by first
    // sight equals the position.
    for (int i = 0; i < static_cast<int>(page.data.size()); ++i)
        EXPECT_EQ(page.data[i].NameIndex, i);

    const TZezaDataRec& text = *Find(page, QStringLiteral("Testo"));
    EXPECT_EQ(QRectF(text.Left, text.Top, text.Width, text.Height), QRectF(100, 50, 200, 20));
    EXPECT_EQ(text.Text, QStringLiteral("Ciao"));
    EXPECT_EQ(text.Alignment, zaCenter | zaTop);
    EXPECT_EQ(text.Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(text.Font.Size, 10);
    // The text width is the object's width of 200 plus one.
    EXPECT_EQ(text.TextWidth, 201);
    EXPECT_EQ(text.FrameSides, 15);
    EXPECT_EQ(text.FillColor, clYellow);
    EXPECT_TRUE(text.WordWrap);
    EXPECT_TRUE(text.Image.isNull()) << "a plain text object is text, not a picture";
    EXPECT_FALSE(text.Rotated);

    const TZezaDataRec& rotated = *Find(page, QStringLiteral("Ruotato"));
    EXPECT_TRUE(rotated.Rotated);
    // Rotated text carries no alignment flags: it goes out as a picture of the object's own size,
    // 20 x 60, in which the position is already drawn.
    EXPECT_EQ(rotated.Alignment, 0);
    EXPECT_EQ(rotated.Image.size(), QSize(20, 60));

    const TZezaDataRec& box = *Find(page, QStringLiteral("Spunta"));
    // A ticked box becomes one character of Wingdings, whose 0xFC is a tick, in the check colour.
    // That makes it text, so it must have no image.
    EXPECT_EQ(box.Text, QString(QChar(0xFC)));
    EXPECT_EQ(box.Font.Name, QStringLiteral("Wingdings"));
    EXPECT_EQ(box.Font.Color, clRed);
    EXPECT_EQ(box.Font.Style, 0);
    EXPECT_EQ(box.Alignment, zaCenter | zaTop);
    EXPECT_GT(box.TextWidth, 0);
    EXPECT_TRUE(box.Image.isNull());

    const TZezaDataRec& picture = *Find(page, QStringLiteral("Foto"));
    ASSERT_FALSE(picture.Image.isNull());
    // The picture is drawn at the box's size on screen and not at the bitmap's 8 x 8. The pixel
    // read lies in the middle, away from any edge.
    EXPECT_EQ(picture.Image.size(), QSize(48, 32));
    EXPECT_EQ(picture.Image.format(), QImage::Format_RGB888);
    EXPECT_EQ(QColor(picture.Image.pixel(24, 16)), QColor(Qt::blue));
    EXPECT_EQ(picture.ImageWidth, 48);
    EXPECT_EQ(picture.ImageHeight, 32);

    const TZezaDataRec& shape = *Find(page, QStringLiteral("Forma"));
    // The picture holds the outline's right and bottom sides, which lie one pixel past the box.
    EXPECT_EQ(shape.Image.size(), QSize(97, 41));
    EXPECT_EQ(shape.ImageWidth, 97);
    EXPECT_EQ(shape.ImageHeight, 41);
    // A shape keeps its frame sides in the record beside its image, unlike the rounded rectangle
    // below.
    EXPECT_EQ(shape.FrameSides, frftLeft | frftTop);

    const TZezaDataRec& round = *Find(page, QStringLiteral("Tondo"));
    EXPECT_EQ(round.FrameSides, 0) << "a rounded rectangle draws its own frame";
    EXPECT_FALSE(round.Image.isNull());
    EXPECT_EQ(round.Text, QStringLiteral("Esito")) << "a rounded rectangle is a text object too";

    const TZezaDataRec& line = *Find(page, QStringLiteral("Linea"));
    EXPECT_TRUE(line.Image.isNull()) << "lines are drawn by the writer";

    // Text lines: the plain text and the box's mark; none of the rotated text or the rounded rectangle.
    QStringList lines;
    for (const TZezaTextRec& r : page.texts)
        lines.append(r.Text);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Ciao"), QString(QChar(0xFC))}));
    const TZezaTextRec& mark = page.texts[1];
    EXPECT_EQ(mark.Font.Name, QStringLiteral("Wingdings"));
    // The mark is centred across the box and stands on its bottom: a mark 10 wide and 14 high
    // would be placed at 303 and 102.
    EXPECT_DOUBLE_EQ(mark.Left, 300 + (16 - mark.Width) / 2.0);
    EXPECT_DOUBLE_EQ(mark.Top, 100 + 16 - mark.Height);
    EXPECT_EQ(page.texts[0].Bounds.top(), 50);

    // The names are gathered while the export runs and cleared at its end, so a second export with
    // the same writer starts numbering afresh.
    EXPECT_EQ(writer.Names(), QStringList()) << "the name list lives for the export only";
}

// Compares what a record says about its object. NameIndex is left out on purpose: it counts on
// from page to page, so the same object has another number when a page went before it.
void ExpectSameRecord(const TZezaDataRec& a, const TZezaDataRec& b)
{
    SCOPED_TRACE(b.Name.toStdString());
    EXPECT_EQ(QRectF(a.Left, a.Top, a.Width, a.Height), QRectF(b.Left, b.Top, b.Width, b.Height));
    EXPECT_EQ(a.Text, b.Text);
    EXPECT_EQ(a.TextWidth, b.TextWidth);
    EXPECT_EQ(a.Alignment, b.Alignment);
    EXPECT_EQ(a.Font.Name, b.Font.Name);
    EXPECT_EQ(a.Font.Size, b.Font.Size);
    EXPECT_EQ(a.Font.Color, b.Font.Color);
    EXPECT_EQ(a.Font.Style, b.Font.Style);
    EXPECT_EQ(a.FrameSides, b.FrameSides);
    EXPECT_EQ(a.FrameWidth, b.FrameWidth);
    EXPECT_EQ(a.FrameColor, b.FrameColor);
    EXPECT_EQ(a.FrameStyle, b.FrameStyle);
    EXPECT_EQ(a.FillColor, b.FillColor);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.ClassName, b.ClassName);
    EXPECT_EQ(a.AutoWidth, b.AutoWidth);
    EXPECT_EQ(a.WordWrap, b.WordWrap);
    EXPECT_EQ(a.Image, b.Image);
    EXPECT_EQ(a.ImageWidth, b.ImageWidth);
    EXPECT_EQ(a.ImageHeight, b.ImageHeight);
    EXPECT_EQ(a.Rotated, b.Rotated);
    EXPECT_EQ(a.Stretched, b.Stretched);
    EXPECT_EQ(a.RichStream, b.RichStream);
    EXPECT_EQ(a.RichText, b.RichText);
}

TEST_F(PackBaseTest, APagesRecordsOweNothingToThePagesBefore)
{
    // Other kinds in the places where the first page had texts, a box, pictures and fills.
    auto secondPage = [&] {
        auto* line = new TfrLineView;
        line->Name = QStringLiteral("Riga");
        line->SetBounds(40, 40, 200, 0);
        line->FrameTyp = frftTop;
        auto* plain = Memo(QStringLiteral("Semplice"), {QStringLiteral("uno"), QStringLiteral("due")},
                           QRect(40, 60, 120, 40));
        auto* unticked = new TfrCheckBoxView;
        unticked->Name = QStringLiteral("NonSpuntata");
        unticked->Memo = QStringList{QStringLiteral("0")};
        unticked->SetBounds(200, 60, 16, 16);
        auto* picture = new TfrPictureView;
        picture->Name = QStringLiteral("Piccola");
        picture->Picture.SetData(frikBitmap, Bmp(4, 4, Qt::green));
        picture->SetBounds(240, 60, 16, 16);
        auto* cut = Memo(QStringLiteral("Tagliato"), {QStringLiteral("un testo troppo lungo")},
                         QRect(40, 120, 40, 20), frtaRight);
        // Without word wrap the long line is cut to its box of 40, which puts a line that was
        // shortened among those compared.
        cut->Flags &= ~flWordWrap;
        AddPage({line, plain, unticked, picture, cut});
    };
    EveryKindPage();
    secondPage();
    report->ExportTo(&writer, Path(QStringLiteral("out.tst")));
    ASSERT_EQ(writer.pages.size(), 2u);

    // The first page is taken away and a writer never used before exports the second alone; its
    // records are the measure for those made after a full page.
    report->EMFPages->Clear();
    secondPage();
    TTestWriter alone;
    report->ExportTo(&alone, Path(QStringLiteral("alone.tst")));
    ASSERT_EQ(alone.pages.size(), 1u);

    const TTestWriter::Page& after = writer.pages[1];
    const TTestWriter::Page& fresh = alone.pages[0];
    // The counts must agree before the loop, which indexes both lists with one number.
    ASSERT_EQ(after.data.size(), fresh.data.size());
    ASSERT_EQ(after.data.size(), 4u) << "the unticked box gives no record";
    for (size_t i = 0; i < fresh.data.size(); ++i)
        ExpectSameRecord(after.data[i], fresh.data[i]);
    ASSERT_EQ(after.texts.size(), fresh.texts.size());
    for (size_t i = 0; i < fresh.texts.size(); ++i) {
        const TZezaTextRec& a = after.texts[i];
        const TZezaTextRec& b = fresh.texts[i];
        EXPECT_EQ(a.Text, b.Text);
        EXPECT_EQ(QRectF(a.Left, a.Top, a.Width, a.Height), QRectF(b.Left, b.Top, b.Width, b.Height));
        EXPECT_EQ(a.Font.Name, b.Font.Name);
        EXPECT_EQ(a.Bounds, b.Bounds);
    }
}

// Hands every line on to the filter and keeps the width each came with.
class WidthProbe : public TfrReport {
public:
    // Holds one width for each ExportText call since the list was last cleared. A negative one
    // means that the caller did not measure the line.
    std::vector<int> widths;
    void ExportText(const QRect& r, int x, int y, TfrView* view, int frame, const QString& text,
                    int textWidth) override
    {
        // The width is noted before the line goes on to the base class, which does the export as
        // usual, so the probe changes nothing in the records.
        widths.push_back(textWidth);
        TfrReport::ExportText(r, x, y, view, frame, text, textWidth);
    }
};

TEST_F(PackBaseTest, ALineThatFitsGivesTheRecordsOfTheGeneralLayout)
{
    // Each object is exported as the engine exports it and, as a twin, through the general layout (drawn in
    // export mode); records, layout figures and the width handed on must agree.
    struct Case {
        const char* what;
        // Called twice a case to get twins; a factory is needed because the rounded rectangle is
        // another class behind the same pointer type.
        std::function<TfrMemoView*()> make;
        std::function<void(TfrMemoView&)> set;
        // Tells which way the object is expected to go. Without it a case could drop out of the
        // fast way unseen, since the records agree either way.
        bool handsWidth;  // the fast way measures and hands the width on
    };
    const QString fits = QStringLiteral("Alunno numero 12");
    auto memo = [] { return new TfrMemoView; };
    auto text = [](const QString& t) { return [t](TfrMemoView& m) { m.Memo = QStringList{t}; }; };
    // Applies a and then b, so the second may change what the first has set. Both are captured by
    // value, because the function returned outlives the parameters.
    auto with = [](std::function<void(TfrMemoView&)> a, std::function<void(TfrMemoView&)> b) {
        return [a, b](TfrMemoView& m) { a(m); b(m); };
    };
    const std::vector<Case> cases = {
        {"left, wrapped, fits", memo, text(fits), true},
        {"left, not wrapped", memo, with(text(fits), [](TfrMemoView& m) { m.Flags = 0; }), false},
        {"right", memo, with(text(fits), [](TfrMemoView& m) { m.Alignment = frtaRight; }), true},
        {"centred, not wrapped", memo,
         with(text(fits), [](TfrMemoView& m) { m.Alignment = frtaCenter; m.Flags = 0; }), true},
        {"justified", memo, with(text(fits), [](TfrMemoView& m) { m.Alignment = frtaJustify; }), true},
        {"middle", memo, with(text(fits), [](TfrMemoView& m) { m.Alignment = frtaMiddle | frtaRight; }), true},
        {"bottom", memo, with(text(fits), [](TfrMemoView& m) { m.Alignment = frtaDown; m.Height = 60; }), true},
        {"wide frame, all sides", memo, with(text(fits), [](TfrMemoView& m) {
             m.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
             m.FrameWidth = 5;
             m.Alignment = frtaCenter;
         }), true},
        {"gaps and line spacing", memo, with(text(fits), [](TfrMemoView& m) {
             m.GapX = 9;
             m.GapY = 4;
             m.LineSpacing = 7;
         }), true},
        {"character spacing", memo, with(text(fits), [](TfrMemoView& m) { m.CharSpacing = 2; }), false},
        {"bold 14 points", memo, with(text(QStringLiteral("Alunno 12")), [](TfrMemoView& m) {
             m.Font.SetSize(14);
             m.Font.Style = fsBold | fsItalic;
         }), true},
        {"height not of a point size", memo, with(text(fits), [](TfrMemoView& m) { m.Font.Height = -14; }), false},
        {"printer-sized font", memo, with(text(fits), [](TfrMemoView& m) {
             m.Font.PixelsPerInch = 300;
             m.Font.SetSize(10);
         }), false},
        // Without a frame the room is the width less two gaps of 2.
        {"exactly as wide as its room", memo, with(text(fits), [&](TfrMemoView& m) {
             // The text's extent plus two gaps of 2 leaves a room of just the extent, which still
             // counts as fitting. The next case takes one pixel away and must go to the general
             // layout.
             m.FrameWidth = 0;
             m.Width = ZezaTextExtent(m.Font, fits).width() + 4;
         }), true},
        {"a pixel wider than its room", memo, with(text(fits), [&](TfrMemoView& m) {
             m.FrameWidth = 0;
             m.Width = ZezaTextExtent(m.Font, fits).width() + 3;
         }), false},
        {"too wide, wrapped", memo, text(fits + fits + fits + fits), false},
        {"too wide, not wrapped, cut", memo,
         with(text(fits + fits + fits + fits), [](TfrMemoView& m) { m.Flags = 0; m.Alignment = frtaRight; }),
         true},
        {"empty", memo, text(QString()), false},
        {"one character", memo, with(text(QStringLiteral("W")), [](TfrMemoView& m) { m.Alignment = frtaRight; }),
         true},
        {"beyond Latin-1", memo, text(QStringLiteral("Ελληνικά € ©")), true},
        {"a surrogate pair", memo, text(QStringLiteral("\U0001F600")), false},
        {"opening bracket", memo, text(QStringLiteral("[") + fits + fits + fits), false},
        {"rounded rectangle", [] { return static_cast<TfrMemoView*>(new TfrRoundRectView); },
         with(text(fits), [](TfrMemoView& m) { m.Alignment = frtaCenter; }), true},
        {"two lines", memo, [&](TfrMemoView& m) { m.Memo = QStringList{fits, fits}; }, false},
        {"a line break inside", memo, text(QStringLiteral("uno\r\ndue")), false},
        {"marked as laid out", memo, text(fits + QChar(frParagraphMark)), false},
        {"automatic width", memo, with(text(fits), [](TfrMemoView& m) { m.Flags |= flAutoSize; }), false},
        {"rotated", memo, with(text(fits), [](TfrMemoView& m) { m.Alignment = frtaVertical; }), false},
    };

    WidthProbe probe;
    probe.ShowProgress = false;
    // The objects hand their lines to the active report, which passes them to its current filter:
    // so the lines go through the probe on their way to writer. Both have to be set before the
    // first Export below.
    probe.CurrentFilter = &writer;
    frActiveReport = &probe;
    const int outputMode = frOutputMode;
    frOutputMode = 1;
    // The writer is driven by hand here, without ExportTo, and stays on one open page so that its
    // records can be read between one object and the next.
    writer.BeginExport();
    writer.BeginPage();
    int top = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TfrMemoView> fast(c.make()), general(c.make());
        // The common bounds come first, then the case's own settings, because some cases change
        // the width or the height.
        for (TfrMemoView* m : {fast.get(), general.get()}) {
            m->Name = QStringLiteral("Testo");
            m->SetBounds(40, top, 150, 24);
            c.set(*m);
        }
        // A step of 70 keeps the objects apart, the tallest being 60 high.
        top += 70;
        // The records of all cases pile up on the same page. These counts mark where the present
        // case begins.
        const size_t data = writer.DataRecords().size(), texts = writer.TextRecords().size();
        probe.widths.clear();
        fast->Export();
        // Copied now, because the twin's export below puts its own widths into the same list.
        const std::vector<int> handed = probe.widths;
        const size_t fastTexts = writer.TextRecords().size() - texts;
        // The qualified call passes by the memo's own Export and runs the base class's. The lines
        // then come from Draw, which in export mode hands them to the report; the canvas is there
        // for Draw's sake and its pixels are not looked at.
        general->TfrStretcheable::Export();
        general->ExportMode = true;
        general->Draw(*frScratchBitmap->Canvas);
        general->ExportMode = false;

        // One data record a twin, the fast one's first, and then as many text records from the one
        // as from the other. The comparisons below depend on this layout.
        ASSERT_EQ(writer.DataRecords().size(), data + 2);
        ExpectSameRecord(*writer.DataRecords()[data], *writer.DataRecords()[data + 1]);
        ASSERT_EQ(writer.TextRecords().size(), texts + 2 * fastTexts);
        for (size_t i = 0; i < fastTexts; ++i) {
            const TZezaTextRec& a = *writer.TextRecords()[texts + i];
            const TZezaTextRec& b = *writer.TextRecords()[texts + fastTexts + i];
            EXPECT_EQ(a.Text, b.Text);
            EXPECT_EQ(QRectF(a.Left, a.Top, a.Width, a.Height), QRectF(b.Left, b.Top, b.Width, b.Height));
            EXPECT_EQ(a.Bounds, b.Bounds);
            EXPECT_EQ(a.Font.Name, b.Font.Name);
            EXPECT_EQ(a.Font.Size, b.Font.Size);
            EXPECT_EQ(a.Font.Style, b.Font.Style);
        }
        // The layout figures left in the object are part of the agreement, since the engine may
        // read them after the export.
        EXPECT_EQ(fast->TextHeight, general->TextHeight);
        EXPECT_EQ(fast->LineAdvance, general->LineAdvance);
        EXPECT_EQ(fast->LinesOutput, general->LinesOutput);
        EXPECT_EQ(QRect(fast->Left, fast->Top, fast->Width, fast->Height),
                  QRect(general->Left, general->Top, general->Width, general->Height));
        const bool measured = handed.size() == 1 && handed[0] >= 0;
        EXPECT_EQ(measured, c.handsWidth);
        if (measured) {
            // The width handed on is that of the memo's whole line, also in the case where the
            // record holds it cut.
            EXPECT_EQ(handed[0], ZezaTextExtent(fast->Font, fast->Memo.at(0)).width());
        }
    }
    // The globals go back to what they were. The probe is a local object, so leaving
    // frActiveReport on it would leave a dangling pointer for the tests that follow.
    writer.AbortExport();
    frOutputMode = outputMode;
    frActiveReport = report;
}

TEST_F(PackBaseTest, ObjectNamesAreNumberedByFirstSightAcrossPages)
{
    // Names come back object after object and page after page; more of them than are kept at hand, names of one
    // length that differ, a name in other letters' case, an empty name.
    const QStringList names = {
        QStringLiteral("Id"),    QStringLiteral("Nome"),  QStringLiteral("Id"),    QStringLiteral("Data"),
        QStringLiteral("Nome"),  QStringLiteral("Voto1"), QStringLiteral("Voto2"), QStringLiteral("Voto3"),
        QStringLiteral("Voto4"), QStringLiteral("Voto5"), QStringLiteral("Voto6"), QStringLiteral("Voto7"),
        QStringLiteral("Voto8"), QStringLiteral("Voto9"), QStringLiteral("Id"),    QStringLiteral("Voto1"),
        QStringLiteral("NOME"),  QString(),               QStringLiteral("Data"),  QString(),
    };
    // The second page repeats the same names and so must bring no new number.
    for (int page = 0; page < 2; ++page) {
        std::vector<TfrView*> views;
        int top = 10;
        for (const QString& name : names) {
            views.push_back(Memo(name, {QStringLiteral("x")}, QRect(10, top, 100, 18)));
            top += 20;
        }
        AddPage(views);
    }
    report->ExportTo(&writer, Path(QStringLiteral("out.tst")));
    ASSERT_EQ(writer.pages.size(), 2u);
    // The list of names as first seen is the expected numbering: Id 0, Nome 1, Data 2, Voto1 to
    // Voto9 3 to 11, then NOME 12, as case counts, and the empty name 13. The list is kept over
    // both pages, as the numbering is.
    QStringList seen;
    for (const auto& page : writer.pages) {
        ASSERT_EQ(page.data.size(), static_cast<size_t>(names.size()));
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (!seen.contains(names[i]))
                seen.append(names[i]);
            EXPECT_EQ(page.data[static_cast<size_t>(i)].Name, names[i]);
            EXPECT_EQ(page.data[static_cast<size_t>(i)].NameIndex, seen.indexOf(names[i])) << i;
        }
    }
}

TEST_F(PackBaseTest, WithoutFramesPicturesKeepTheirRecordAndOnlyFrameDataIsLeftOut)
{
    EveryKindPage();
    // Leaving out frames takes the sides and the fill colour from the records, but an object that
    // is a picture must keep its image, even if it is a shape made of outline alone.
    writer.ExportFrames = false;
    report->ExportTo(&writer, Path(QStringLiteral("out.tst")));
    const auto& page = writer.pages.at(0);
    for (const QString& name : {QStringLiteral("Foto"), QStringLiteral("Forma"), QStringLiteral("Tondo"),
                               QStringLiteral("Ruotato")}) {
        const TZezaDataRec* r = Find(page, name);
        ASSERT_NE(r, nullptr) << name.toStdString();
        EXPECT_FALSE(r->Image.isNull()) << name.toStdString();
    }
    const TZezaDataRec& text = *Find(page, QStringLiteral("Testo"));
    EXPECT_EQ(text.FrameSides, 0);
    EXPECT_EQ(text.FillColor, clNone);
    EXPECT_EQ(Find(page, QStringLiteral("Forma"))->FrameSides, 0);
}

TEST_F(PackBaseTest, WithoutImagesNothingIsRasterisedAndTheRoundedRectangleGivesItsLines)
{
    EveryKindPage();
    // With no image to hold its text, the rounded rectangle gives its lines as a plain memo does.
    // With images on, the first test expects no such line, since the text would then appear twice.
    writer.ExportImages = false;
    report->ExportTo(&writer, Path(QStringLiteral("out.tst")));
    const auto& page = writer.pages.at(0);
    for (const TZezaDataRec& r : page.data)
        EXPECT_TRUE(r.Image.isNull()) << r.Name.toStdString();
    QStringList lines;
    for (const TZezaTextRec& r : page.texts)
        lines.append(r.Text);
    EXPECT_TRUE(lines.contains(QStringLiteral("Esito"))) << lines.join(u'|').toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("Su"))) << "rotated text is never a text line";
}

TEST_F(PackBaseTest, AlignmentFlagsFollowTheTable)
{
    // Pairs of an object's alignment and the flags expected. The low two bits 0, 1, 2, 3 give 1,
    // 2, 32, 16; to this comes 64 if 8 is set, 8 if 16 is set, and otherwise 4. So 10, which is 8
    // + 2, gives 64 + 32 = 96, and 19 gives 8 + 16 = 24. Where 4 is set the result is 0, whatever
    // else is.
    const std::vector<std::pair<int, int>> table = {{0, 5},   {1, 6},   {2, 36},  {3, 20},  {8, 65},
                                                    {9, 66},  {10, 96}, {11, 80}, {16, 9},  {17, 10},
                                                    {18, 40}, {19, 24}, {4, 0},   {6, 0},   {12, 0}};
    std::vector<TfrView*> views;
    int top = 10;
    for (const auto& [alignment, flags] : table) {
        views.push_back(Memo(QStringLiteral("A%1").arg(alignment), {QStringLiteral("x")}, QRect(10, top, 100, 18),
                             alignment));
        top += 20;
    }
    AddPage(views);
    report->ExportTo(&writer, Path(QStringLiteral("out.tst")));
    const auto& data = writer.pages.at(0).data;
    // A record for each entry and in the same order, so that the loop can pair them by position.
    ASSERT_EQ(data.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(data[i].Alignment, table[i].second) << "Alignment " << table[i].first;
}

TEST_F(PackBaseTest, TextBlocksAreCutToTheObjectWidth)
{
    const QString longLine = QStringLiteral("Una riga troppo lunga per il suo riquadro");
    auto* single = Memo(QStringLiteral("Singola"), {longLine}, QRect(10, 10, 60, 18));
    auto* wrapped = Memo(QStringLiteral("Andata"), {longLine, longLine}, QRect(10, 40, 60, 36));
    auto* plain = Memo(QStringLiteral("Senza"), {longLine, QStringLiteral("ok")}, QRect(10, 90, 60, 36));
    // Clears all the flags, word wrap among them, which is what sets this object apart from the
    // one before.
    plain->Flags = 0;
    AddPage({single, wrapped, plain});
    writer.ExportImages = false;
    report->ExportTo(&writer, Path(QStringLiteral("out.tst")));
    const auto& data = writer.pages.at(0).data;
    // The font must be the one the memos are exported with, Arial of 10 points, or the extents
    // worked out below would not be those used for the cut.
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.SetSize(10);

    // One line, wider than its object with a "W" added: cut to width x length / extent characters.
    const int extentW = ZezaTextExtent(font, longLine + u'W').width();
    // The line has 41 characters. If it measured 246 with the "W", the cut would keep 60 x 41 /
    // 246 = 10 of them. The added "W" leaves some room at the right, and the line break is put on
    // after the cut.
    const int keep = qRound(60.0 * longLine.size() / extentW);
    EXPECT_EQ(data[0].Text, longLine.left(keep) + QStringLiteral("\r\n"));
    EXPECT_LT(keep, longLine.size());

    // Word wrap and several lines: kept whole for the writer to wrap.
    EXPECT_EQ(data[1].Text, longLine + QStringLiteral("\r\n") + longLine);
    // The object's width of 60 plus one: wrapped text does not widen it.
    EXPECT_EQ(data[1].TextWidth, 61);

    // No word wrap: every line cut, and the text width grows to what a cut line needs.
    const QString cut = ZezaFitText(longLine, 60, ZezaTextExtent(font, longLine).width());
    EXPECT_EQ(data[2].Text, cut + QStringLiteral("\r\nok\r\n"));
    // A cut line can still be wider than 61, as the cut goes by average character width. The text
    // width then grows, so that a writer does not break the line.
    EXPECT_EQ(data[2].TextWidth, std::max(61, ZezaTextExtent(font, cut + u'W').width()));
}

TEST_F(PackBaseTest, LinesMostlyOutsideTheirObjectAreDropped)
{
    TfrMemoView memo;
    memo.Name = QStringLiteral("M");
    memo.SetBounds(10, 100, 200, 40);
    const int h = ZezaTextExtent(memo.Font, QStringLiteral("riga")).height();
    // The cases step only 2 pixels past their limits, and the limits are fractions of the line
    // height, which must not be too small for that.
    ASSERT_GT(h, 8);
    const QRect bounds(10, 100, 200, 40);
    struct Case {
        int y;
        bool kept;
    };
    // Top more than half a line above the object; bottom more than a fifth of a line below it.
    const Case cases[] = {{100, true},
                          {100 - h / 2, true},
                          {100 - h / 2 - 2, false},
                          {140 - h, true},
                          {140 - h + h / 5 + 2, false}};
    writer.BeginExport();
    for (const Case& c : cases) {
        // A new page for each case empties the text records, so the count is either 0 or 1 and
        // speaks for this case alone.
        writer.BeginPage();
        writer.AddText(bounds, 12, &memo, 0, QStringLiteral("riga"), c.y);
        EXPECT_EQ(writer.TextRecords().size(), c.kept ? 1u : 0u) << "y " << c.y << " line height " << h;
    }
    writer.EndExport();
}

TEST_F(PackBaseTest, ImagesAtAChosenResolutionKeepTheirScreenSize)
{
    auto* picture = new TfrPictureView;
    picture->Name = QStringLiteral("Foto");
    picture->Picture.SetData(frikBitmap, Bmp(8, 8, Qt::blue));
    picture->SetBounds(10, 10, 96, 48);
    AddPage({picture});
    writer.ImageDPI = 300;
    writer.ImagePixelFormat = pf8bit;
    report->ExportTo(&writer, Path(QStringLiteral("out.tst")));
    const TZezaDataRec& r = writer.pages.at(0).data.at(0);
    // The box of 96 x 48 pixels is 1 by 0.5 inches at 96 per inch, hence 300 x 150 at 300.
    // ImageWidth and ImageHeight stay in screen pixels, so a writer places the finer image at the
    // same size.
    EXPECT_EQ(r.Image.size(), QSize(300, 150));
    EXPECT_EQ(r.Image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(r.ImageWidth, 96);
    EXPECT_EQ(r.ImageHeight, 48);
}

// A shape's picture starts where its drawing does, left of and above the box with a wide pen, and holds, pixel for
// pixel, all that the preview draws of it.
TEST_F(PackBaseTest, AShapesPictureIsAllThePreviewDrawsOfIt)
{
    const struct {
        const char* name;
        quint8 kind;
        float pen;
        // Used by the cases that name no width of their own. The narrow triangle sets 8, which
        // makes its corners sharper.
        int width = 60;
    } cases[] = {
        {"rectangle, pen of 1", skRectangle, 1},         {"rectangle, pen of 4", skRectangle, 4},
        {"rectangle, pen of 5", skRectangle, 5},         {"rounded rectangle, pen of 3", skRoundRectangle, 3},
        {"ellipse, pen of 5", skEllipse, 5},             {"ellipse, pen of 6", skEllipse, 6},
        {"triangle, pen of 5", skTriangle, 5},           {"narrow triangle, pen of 6", skTriangle, 6, 8},
        {"diagonal, pen of 7", skDiagonal1, 7},
    };
    for (const auto& c : cases) {
        const QRect box(40, 40, c.width, 30);
        SCOPED_TRACE(c.name);
        // Both the report's pages and those kept by the writer are cleared, so that index 0 is the
        // present case in either.
        report->EMFPages->Clear();
        writer.pages.clear();
        ShapePage(c.kind, c.pen, box);
        report->ExportTo(&writer, Path(QStringLiteral("out.tst")));
        ASSERT_EQ(writer.pages.size(), 1u);
        const TZezaDataRec& r = writer.pages[0].data.at(0);
        EXPECT_EQ(QRectF(r.Left, r.Top, r.Width, r.Height), QRectF(box)) << "the record keeps the object's box";
        // ImageLeft and ImageTop count from the box's corner and are negative when a wide pen
        // reaches out of it; with them the picture is put back in its place on the page.
        const QRect drawn(box.x() + r.ImageLeft, box.y() + r.ImageTop, r.ImageWidth, r.ImageHeight);
        const int half = static_cast<int>(c.pen) / 2;
        // The right and bottom sides lie one pixel past the box, and half the pen is added all
        // round. For a pen of 5 half is 2, and the box of 60 x 30 at (40, 40) becomes 65 x 35 at
        // (38, 38); for a pen of 1 it is 61 x 31 at the box's corner.
        const QRect outline = box.adjusted(-half, -half, 1 + half, 1 + half);
        // The pen's outer half all round; a triangle's sharp corners, mitred, reach further.
        if (c.kind != skTriangle)
            EXPECT_EQ(drawn, outline);
        else
            EXPECT_TRUE(drawn.contains(outline) && drawn != outline) << "sharp corners reach further";
        // Picture and place must have the same size before the pixels are compared, since the loop
        // reads the picture by its offset from drawn.
        ASSERT_EQ(r.Image.size(), drawn.size());

        const QImage preview = FirstPageAsPreviewed();
        const QImage picture = r.Image.convertToFormat(QImage::Format_RGB32);
        int inked = 0, inkedInside = 0, differing = 0;
        for (int y = 0; y < preview.height(); ++y)
            for (int x = 0; x < preview.width(); ++x) {
                const bool inside = drawn.contains(x, y);
                const QRgb shown = preview.pixel(x, y);
                // The page is white, so any other colour is ink of the shape, including the
                // blended pixels of a smooth edge if there are any.
                if (shown != qRgb(255, 255, 255)) {
                    ++inked;
                    inkedInside += inside;
                }
                // Inside the picture white counts as well: the background must agree with the
                // preview and not just the ink.
                if (inside && picture.pixel(x - drawn.x(), y - drawn.y()) != shown)
                    ++differing;
            }
        // An empty preview would pass the two checks below without showing anything.
        EXPECT_GT(inked, 0);
        EXPECT_EQ(inkedInside, inked) << "the preview draws nothing outside the picture";
        EXPECT_EQ(differing, 0) << "the picture is the preview's drawing";
    }
}

TEST_F(PackBaseTest, PagesComeInReportUnitsAndPointsFromTheirPaper)
{
    AddPage({});
    AddPage({});
    report->ExportTo(&writer, Path(QStringLiteral("out.tst")));
    ASSERT_EQ(writer.pages.size(), 2u);
    // Both pages are measured against the first one's paper, as they are made alike.
    const TfrEMFPage& paper = report->EMFPages->Pages(0);
    EXPECT_DOUBLE_EQ(writer.pages[0].width, paper.PrnInfo.PageWidth);
    EXPECT_DOUBLE_EQ(writer.pages[1].height, paper.PrnInfo.PageHeight);
    // A4 in points, from its paper and, nearly, from its width in report units.
    EXPECT_NEAR(writer.pages[0].widthPt, 595.28, 0.01);
    EXPECT_NEAR(writer.pages[0].heightPt, 841.89, 0.01);
    // The width in report units is rounded, so going through it may be off by up to a point.
    EXPECT_NEAR(ZezaUnitsToPoints(paper.PrnInfo.PageWidth), 595.3, 1.0);
    // 91.6256 report units are one inch, that is 1440 twips.
    EXPECT_NEAR(ZezaUnitsToTwips(91.62561576354680), 1440.0, 1e-9);
    // Screen pixels are reckoned at 96 to the inch, and an inch is 72 points.
    EXPECT_DOUBLE_EQ(ZezaPixelsToPoints(96), 72.0);
}

TEST_F(PackBaseTest, RichTextObjectGivesItsRecordAndItsLinesLaidOutAtItsWidth)
{
    auto* rich = new TfrRichView;
    rich->Name = QStringLiteral("Ricco");
    rich->SetBounds(50, 60, 400, 80);
    RichText::LoadRtf(rich->RichEdit(), QByteArray("{\\rtf1\\ansi {\\b Prima} riga\\par Seconda riga\\par}"));
    AddPage({rich});
    report->ExportTo(&writer, Path(QStringLiteral("out.tst")));
    ASSERT_EQ(writer.pages.size(), 1u);
    const TZezaDataRec* rec = Find(writer.pages[0], QStringLiteral("Ricco"));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->ClassName, QStringLiteral("TfrRichView"));
    EXPECT_FALSE(rec->RichStream.isEmpty());
    // A paragraph's end becomes a line break between the lines, but the last one adds no empty
    // line after them. The bold run leaves no trace in the plain text; the formatting is kept in
    // RichStream.
    EXPECT_EQ(rec->RichText, QStringLiteral("Prima riga\r\nSeconda riga"));

    // Narrower than a word: the layout breaks the lines, and the record follows it.
    rich = new TfrRichView;
    rich->Name = QStringLiteral("Stretto");
    rich->SetBounds(50, 200, 60, 80);
    RichText::LoadRtf(rich->RichEdit(), QByteArray("{\\rtf1\\ansi Prima riga\\par}"));
    // The page is added to the report's first, so the second export has two pages and the narrow
    // object is on the one with index 1. A new writer is used, so its pages are those of this
    // export alone.
    AddPage({rich});
    TTestWriter second;
    report->ExportTo(&second, Path(QStringLiteral("out2.tst")));
    ASSERT_EQ(second.pages.size(), 2u);
    const TZezaDataRec* narrow = Find(second.pages[1], QStringLiteral("Stretto"));
    ASSERT_NE(narrow, nullptr);
    // The break keeps its blank at the end of the first line, as the layout gives it.
    EXPECT_EQ(narrow->RichText.split(QStringLiteral("\r\n")), (QStringList{"Prima ", "riga"}));
}

TEST_F(PackBaseTest, RichTextAsLinesGoesToTheWriterLineByLine)
{
    // The record is filled by hand and names no font, so the lines show what the writer falls back
    // on, which is Arial of 10 points.
    TZezaDataRec rec;
    rec.Left = 40;
    rec.Top = 100;
    rec.RichText = QStringLiteral("uno\r\ndue");
    writer.ExportRichTextAsLines(rec);
    ASSERT_EQ(writer.written.size(), 2u);
    EXPECT_EQ(writer.written[0].Text, QStringLiteral("uno"));
    EXPECT_EQ(writer.written[1].Text, QStringLiteral("due"));
    EXPECT_DOUBLE_EQ(writer.written[0].Top, 100);
    // A line begins where the one above it ends, so the height measured for the first is the step
    // to the second. All of them start at the record's left.
    EXPECT_DOUBLE_EQ(writer.written[1].Top, 100 + writer.written[0].Height);
    EXPECT_DOUBLE_EQ(writer.written[1].Left, 40);
    EXPECT_EQ(writer.written[0].Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(writer.written[0].Font.Size, 10);
    TFont arial;
    arial.Name = QStringLiteral("Arial");
    arial.SetSize(10);
    // The width is measured with a "W" added, the same margin as for cut texts.
    EXPECT_EQ(writer.written[0].Width, ZezaTextExtent(arial, QStringLiteral("unoW")).width());
}

TEST(PackUtilities, EdgeCases)
{
    EXPECT_EQ(ZezaColorToHex(clRed), QStringLiteral("FF0000"));
    EXPECT_EQ(ZezaColorToHex(clBlue), QStringLiteral("0000FF"));
    EXPECT_EQ(ZezaColorToHex(RGBColor(0x12, 0xAB, 0x0C)), QStringLiteral("12AB0C"));
    const QString window = ZezaColorToHex(clWindow);
    // A system colour depends on the machine, so no value is expected here, only six digits and
    // the same result as for its resolved colour.
    EXPECT_EQ(window.size(), 6);
    EXPECT_EQ(window, ZezaColorToHex(ColorToRGB(clWindow))) << "system colours resolve to RGB";

    EXPECT_EQ(ZezaReplaceAll(QStringLiteral("aXbx"), QStringLiteral("x"), QStringLiteral("yy")),
              QStringLiteral("ayybyy"));
    EXPECT_EQ(ZezaReplaceAll(QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa")),
              QStringLiteral("aaaaaa")) << "inserted text is not searched again";
    // An empty search text leaves the string as it is; it would otherwise be found at every place
    // without end.
    EXPECT_EQ(ZezaReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("z")), QStringLiteral("abc"));

    // The folder and the last extension are dropped and the number is filled up to four digits. An
    // image's file gets "_I" before the number, which keeps it apart from the file of the page
    // with the same number.
    EXPECT_EQ(ZezaPageFileName(QStringLiteral("/tmp/x/report.pdf"), 2, QStringLiteral("jpg")),
              QStringLiteral("report0002.jpg"));
    EXPECT_EQ(ZezaImageFileName(QStringLiteral("report.pdf"), 2, QStringLiteral("jpg")),
              QStringLiteral("report_I0002.jpg"));
    // Only the last extension goes, so "pagella.1" remains. A number of five digits is written
    // whole, and four is thus a least width.
    EXPECT_EQ(ZezaPageFileName(QStringLiteral("pagella.1.htm"), 12345, QStringLiteral("htm")),
              QStringLiteral("pagella.112345.htm"));

    // Positions count from 1, in the argument and in the result, and 0 means not found. A search
    // from 3 passes over the "b" at 2 and gives 4, counted from the start of the text.
    EXPECT_EQ(ZezaPosFrom(QStringLiteral("b"), QStringLiteral("abcb"), 1), 2);
    EXPECT_EQ(ZezaPosFrom(QStringLiteral("b"), QStringLiteral("abcb"), 3), 4);
    EXPECT_EQ(ZezaPosFrom(QStringLiteral("z"), QStringLiteral("abcb"), 1), 0);

    // Keeps the share of characters that the room is of the extent: 10 x 50 / 100 = 5. When the
    // text just fits, nothing is cut.
    EXPECT_EQ(ZezaFitText(QStringLiteral("abcdefghij"), 50, 100), QStringLiteral("abcde"));
    EXPECT_EQ(ZezaFitText(QStringLiteral("abcdefghij"), 100, 100), QStringLiteral("abcdefghij"));
    EXPECT_EQ(ZezaFitText(QStringLiteral("abcd"), 25, 100), QStringLiteral("a")) << "halves to even";

    EXPECT_EQ(ZezaIncludePathDelimiter(QStringLiteral("/tmp")), QStringLiteral("/tmp/"));
    EXPECT_EQ(ZezaIncludePathDelimiter(QStringLiteral("/tmp/")), QStringLiteral("/tmp/"));
    // No text gives the invalid size of -1 x -1 and not 0 x 0, so callers that add to the width
    // have to mind the empty case.
    EXPECT_EQ(ZezaTextExtent(TFont(), QString()), QSize());
    // A file that is not there must be passed over silently; the line fails the test by throwing.
    ZezaDeleteFile(QStringLiteral("/nonexistent/folder/file.txt"));
}

TEST(PackUtilities, JpegDataDecodesBackToItsSize)
{
    // Neither side is a multiple of 8, so the right size has to come from the JPEG header and not
    // from the number of its blocks.
    QImage image(37, 21, QImage::Format_RGB888);
    image.fill(Qt::darkGreen);
    const QByteArray jpeg = TZezaExportFilter::BitmapToJPEGStream(image, ifBMP, 75);
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    EXPECT_EQ(Jpeg::ReadSize(jpeg), QSize(37, 21));
    const QImage back = Jpeg::Decode(jpeg);
    EXPECT_EQ(back.size(), QSize(37, 21));
    // JPEG does not give colours back exactly, hence the tolerance.
    EXPECT_NEAR(QColor(back.pixel(18, 10)).green(), QColor(Qt::darkGreen).green(), 6);
    EXPECT_LT(TZezaExportFilter::BitmapToJPEGStream(image, ifJPG, 10).size(), TZezaExportFilter::BitmapToJPEGStream(image, ifJPG, 100).size());
}

TEST_F(PackBaseTest, FurtherFilesAppearOnlyWhenTheExportCompletes)
{
    AddPage({});
    AddPage({});
    writer.pageFiles = true;
    report->ExportTo(&writer, Path(QStringLiteral("out.tst")));
    // The whole folder is compared, so a temporary file left behind by the export would show as
    // well as a missing page.
    EXPECT_EQ(Folder(), (QStringList{"out.tst", "out0001.txt", "out0002.txt"}));
    EXPECT_EQ(Read(Path(QStringLiteral("out0002.txt"))), QByteArray("new page 2"));
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("out0001.txt"))).permissions() & QFileDevice::ReadOther,
              QFileDevice::ReadOther);
}

TEST_F(PackBaseTest, AFailingExportLeavesTheFolderAsItWas)
{
    AddPage({});
    AddPage({});
    AddPage({});
    {
        // The block closes both files before the export, which puts the old contents on the disk;
        // they are what the last checks compare with.
        QFile old(Path(QStringLiteral("out.tst")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old report");
        QFile oldPage(Path(QStringLiteral("out0001.txt")));
        ASSERT_TRUE(oldPage.open(QIODevice::WriteOnly));
        oldPage.write("old page 1");
    }
    // The second page's file cannot be made: a folder stands in its place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out0002.txt")));
    // Taken after the folder has been made, so that it belongs to the state to be kept.
    const QStringList before = Folder();
    writer.pageFiles = true;
    // The first page's file is already done when the second fails. That its old contents are still
    // there afterwards shows that finished files do not replace old ones until all of them can.
    EXPECT_THROW(report->ExportTo(&writer, Path(QStringLiteral("out.tst"))), EFCreateError);
    EXPECT_EQ(Folder(), before);
    EXPECT_EQ(Read(Path(QStringLiteral("out.tst"))), QByteArray("old report"));
    EXPECT_EQ(Read(Path(QStringLiteral("out0001.txt"))), QByteArray("old page 1"));
    // The report has to let go of the filter also when the export ends by an exception; the filter
    // may not outlive the call by much.
    EXPECT_EQ(report->CurrentFilter, nullptr);
}

TEST_F(PackBaseTest, OptionsDialogsComeThroughTheHookByNearestClass)
{
    AddPage({});
    QStringList shown;
    // Without a dialog the options stand as set and the export goes on.
    report->ExportTo(&writer, Path(QStringLiteral("a.tst")));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("a.tst"))));

    // Entered under the name of the base class, the dialog serves any writer that has no nearer
    // one: TTestWriter comes to it through its chain of classes. A result other than 1, here 2,
    // cancels the export before the file is made.
    frSetExportOptionsDialog(QStringLiteral("TZezaExportFilter"), [&](TfrExportFilter& f) {
        shown.append(QStringLiteral("common ") + QString::fromLatin1(f.metaObject()->className()));
        return 2;
    });
    report->ExportTo(&writer, Path(QStringLiteral("b.tst")));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("b.tst")))) << "a cancelled dialog creates no file";

    TOtherWriter other;
    // The name of the writer's own class is found before that of its base, so "common" must not
    // appear for this export. The result 1 lets it go on.
    frSetExportOptionsDialog(QStringLiteral("TOtherWriter"), [&](TfrExportFilter&) {
        shown.append(QStringLiteral("own"));
        return 1;
    });
    report->ExportTo(&other, Path(QStringLiteral("c.tst")));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("c.tst"))));

    // With ShowDialog off the hook is not asked at all. The dialog entered for the base class
    // would otherwise cancel this export too.
    writer.ShowDialog = false;
    report->ExportTo(&writer, Path(QStringLiteral("d.tst")));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("d.tst"))));
    EXPECT_EQ(shown, (QStringList{"common TTestWriter", "own"}));
}

TEST_F(PackBaseTest, TheLibrarysStartEntersItsClassesOnceAndItsStopTakesThemAndTheDialogsAway)
{
    const size_t classes = frExportFilterClasses().size();
    EXPECT_EQ(classes, 10u);
    // The library has been started already, so this second start must find its classes entered and
    // add none.
    frExportStart();
    EXPECT_EQ(frExportFilterClasses().size(), classes);

    // The cast goes by the name asked for and is not checked at run time, so the name and the type
    // must be kept in step. An unknown name would give null, which the next line catches.
    TfrTextExport* text = static_cast<TfrTextExport*>(frCreateExportFilter(QStringLiteral("TfrTextExport")));
    ASSERT_NE(text, nullptr);
    text->ShowDialog = true;
    int shown = 0;
    frSetExportOptionsDialog(QStringLiteral("TfrTextExport"), [&](TfrExportFilter&) {
        ++shown;
        return 7;
    });
    // The dialog's result is handed back unchanged; 7 cannot be confused with the 1 that stands
    // for no dialog.
    EXPECT_EQ(frShowExportOptions(*text), 7);
    frExportStop();
    EXPECT_TRUE(frExportFilterClasses().empty());
    EXPECT_EQ(frCreateExportFilter(QStringLiteral("TfrTextExport")), nullptr);
    // The filter outlives the stop and can still be asked for its options. With its dialog gone
    // the answer is 1, go on, and the count shows that the dialog was not called again.
    EXPECT_EQ(frShowExportOptions(*text), 1);
    EXPECT_EQ(shown, 1);
    delete text;
    // The class table is shared by the whole program, so it has to be filled again for the tests
    // that run after this one.
    frExportStart();
}

TEST_F(PackBaseTest, TheFilterTableMakesFiltersThatAreOfferedWhileTheyLive)
{
    ASSERT_EQ(frExportFilterClasses().size() >= 2, true);
    EXPECT_EQ(frCreateExportFilter(QStringLiteral("TfrNothing")), nullptr);
    TfrExportFilter* text = frCreateExportFilter(QStringLiteral("TfrTextExport"));
    TfrExportFilter* csv = frCreateExportFilter(QStringLiteral("TfrCSVExport"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(csv, nullptr);
    QStringList offered;
    // A filter is offered from its making to its deletion, in the order of making. The caller owns
    // what frCreateExportFilter returns and takes it off the list by deleting it.
    for (const TfrExportFilterInfo& info : frFilters())
        offered.append(info.FilterDesc + u'|' + info.FilterExt);
    EXPECT_EQ(offered, (QStringList{"Archivio di testo (*.txt)|*.txt",
                                    "Archivio CSV (delimitato dal separatore di elenco) (*.csv)|*.csv"}));
    delete text;
    ASSERT_EQ(frFilters().size(), 1u);
    // The entry left must be the other filter's own, which shows that the deletion took away the
    // right one.
    EXPECT_EQ(frFilters()[0].Filter, csv);
    delete csv;
    EXPECT_TRUE(frFilters().empty());
}

// The writers decide from the record's class which objects become pictures and at how many bits.
TEST(PackRules, PicturesByClassAndBitsByPixelFormat)
{
    // Only a memo's case depends on rotation: upright it is text, rotated a picture. Check boxes
    // and lines are never pictures here, because the one goes out as a character and the other is
    // drawn by the writer.
    const struct {
        const char* className;
        bool rotated;
        bool picture;
    } kinds[] = {{"TfrMemoView", false, false},     {"TfrMemoView", true, true},   {"TfrCheckBoxView", false, false},
                 {"TfrLineView", false, false},     {"TfrRichView", false, true},  {"TfrPictureView", false, true},
                 {"TfrRoundRectView", false, true}, {"TfrShapeView", false, true}, {"TfrBarCodeView", false, true}};
    for (const auto& k : kinds)
        EXPECT_EQ(ZezaDrawnAsPicture(QString::fromLatin1(k.className), k.rotated), k.picture)
            << k.className << (k.rotated ? " rotated" : "");

    // pfDevice and pfCustom name no depth of their own and count as 24 bits. pf15bit gives 15 and
    // not the 16 it takes up in memory, so a caller reckoning row sizes has to round it up.
    const std::pair<TPixelFormat, int> bits[] = {{pfDevice, 24}, {pf1bit, 1},   {pf4bit, 4},   {pf8bit, 8},  {pf15bit, 15},
                                                 {pf16bit, 16},  {pf24bit, 24}, {pf32bit, 32}, {pfCustom, 24}};
    for (const auto& [format, count] : bits)
        EXPECT_EQ(ZezaBitCount(format), count) << format;
}

}  // namespace
