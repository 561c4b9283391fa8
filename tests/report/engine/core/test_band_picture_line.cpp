// Bands, pictures and lines: properties and designer menus by band type, toggles that respect restrictions,
// picture geometry and files, lines that settle their direction, clip regions.
#include "EngineFixture.h"

#include "platform/Canvas.h"
#include "platform/Jpeg.h"
#include "platform/Metafile.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Pars.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Checks how bands, memos, pictures and lines behave at design time and when drawn. A fixture owns
// one report with one page and puts a designer stub in the global frDesigner; the stub does little
// more than count BeforeChange and AfterChange, so a test can see that a menu click is bracketed
// as a change. Views go on the page where the code under test looks through the page's objects,
// and stay local to the test where it needs one view alone. Tests that switch other globals, such
// as frOutputMode, frShowBandTitles or the parser and dialog hooks, put them back themselves,
// because the fixture's own TearDown clears just frDesigner before it hands over to EngineTest.
class StubDesigner : public TfrReportDesigner {
public:
    StubDesigner() : TfrReportDesigner(true) {}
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
};

class ObjectsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        page = report.Pages.Add();
        designer.Page = page;
        frDesigner = &designer;
    }
    void TearDown() override
    {
        // The stub is a member of this fixture, so the global must let go of it before the fixture
        // is destroyed. The report outlives the stub during that destruction, and by then finds no
        // designer.
        frDesigner = nullptr;
        EngineTest::TearDown();
    }
    // Gives the band its name and type before the page receives it. The page holds the object from
    // then on; the returned pointer is for setting it up and must not be deleted by the test.
    TfrBandView* AddBand(const QString& name, int type)
    {
        auto* b = new TfrBandView;
        b->Name = name;
        b->SetBandType(type);
        page->Add(b);
        return b;
    }
    // Has the object describe its properties first, so that the names match its present type.
    // FindProperty can then be used on the same object.
    static QStringList Names(TfrObject& o)
    {
        o.DescribeProperties();
        QStringList names;
        for (const TfrPropRec& p : o.PropList())
            names.append(p.PropName);
        return names;
    }
    // Keeps one entry per menu item, separators included as "-", so an index found in the captions
    // is also the index of the item in the menu.
    static QStringList Captions(const QList<TfrPopupItem>& menu)
    {
        QStringList c;
        for (const TfrPopupItem& i : menu)
            c.append(i.Caption);
        return c;
    }
    TfrReport report;
    TfrPage* page = nullptr;
    StubDesigner designer;
};

// Expected captions come from the engine's own string table, so the tests compare string ids and
// not wording.
QString S(int id) { return frLoadEngineString(id); }

TEST_F(ObjectsTest, BandPropertiesByType)
{
    // These four bands feed the enumerations checked below: ChildBand must offer the two child
    // bands, and Master the master and detail data bands, each in the order in which they were
    // added.
    AddBand(QStringLiteral("Child1"), frbtChild);
    AddBand(QStringLiteral("Child2"), frbtChild);
    AddBand(QStringLiteral("MasterData1"), frbtMasterData);
    AddBand(QStringLiteral("DetailData1"), frbtDetailData);
    struct Case {
        int type;
        QStringList present;
        QStringList absent;
    };
    const Case cases[] = {
        {frbtPageFooter, {"OnFirstPage", "OnLastPage", "EOF", "OnBeforePrint"},
         {"ChildBand", "PrintChildIfInvisible", "Stretched", "FormNewPage", "Memo", "FrameTyp", "Tag"}},
        {frbtPageHeader, {"ChildBand", "PrintChildIfInvisible", "Stretched", "OnFirstPage"},
         {"OnLastPage", "FormNewPage", "Breaked"}},
        {frbtMasterData, {"Stretched", "FormNewPage", "PrintIfSubsetEmpty", "Breaked", "Columns", "ColumnWidth",
                          "ColumnGap", "DataSource"},
         {"RepeatHeader", "Condition", "Master"}},
        {frbtGroupHeader, {"Condition", "Master", "RepeatHeader", "Breaked", "FormNewPage"},
         {"Columns", "PrintIfSubsetEmpty"}},
        {frbtCrossData, {"DataSource"}, {"Stretched", "Breaked", "Columns"}},
        {frbtCrossHeader, {"Stretched", "RepeatHeader"}, {"DataSource"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TfrBandView* band = AddBand(QStringLiteral("Tested"), c.type);
        const QStringList names = Names(*band);
        for (const QString& n : c.present)
            EXPECT_TRUE(names.contains(n)) << n.toStdString();
        for (const QString& n : c.absent)
            EXPECT_FALSE(names.contains(n)) << n.toStdString();
        // The page footer is left out because ChildBand is among its absent properties, so there
        // would be no record to look at.
        if (c.type != frbtPageFooter) {
            const TfrPropRec* child = band->FindProperty(QStringLiteral("ChildBand"));
            ASSERT_TRUE(child);
            EXPECT_EQ(child->PropType, frdtEnum);
            EXPECT_EQ(child->EnumNames, (QStringList{QStringLiteral("Child1"), QStringLiteral("Child2")}));
        }
        if (c.type == frbtGroupHeader) {
            EXPECT_EQ(band->FindProperty(QStringLiteral("Master"))->EnumNames,
                      (QStringList{QStringLiteral("MasterData1"), QStringLiteral("DetailData1")}));
        }
        // Takes the tested band, the last one added, off the page again. Otherwise the "Tested"
        // master data band of the third case would still be there for the group header case and
        // turn up in its Master list.
        page->Delete(page->Objects().size() - 1);
    }
}

TEST_F(ObjectsTest, BandScriptPropertiesAndFlags)
{
    TfrBandView* band = AddBand(QStringLiteral("GroupHeader1"), frbtGroupHeader);
    // 48 is 16 + 32: a new group header starts with OnFirstPage and OnLastPage set, as the bit
    // table below shows.
    EXPECT_EQ(band->Flags, 48);
    struct Case {
        const char* name;
        quint16 bit;
    };
    const Case cases[] = {{"FormNewPage", 2}, {"PrintIfSubsetEmpty", 4}, {"Breaked", 8}, {"OnFirstPage", 16},
                          {"OnLastPage", 32}, {"RepeatHeader", 64}, {"PrintChildIfInvisible", 128}};
    for (const Case& c : cases) {
        // Starting from zero lets the comparison prove that the property sets its own bit and no
        // other. With the initial 48 left in place, FormNewPage would give 50 instead of 2.
        band->Flags = 0;
        band->SetProperty(QString::fromLatin1(c.name), true);
        EXPECT_EQ(band->Flags, c.bit) << c.name;
        EXPECT_TRUE(band->GetProperty(QString::fromLatin1(c.name)).toBool());
    }
    band->SetProperty(QStringLiteral("Condition"), QStringLiteral("[Classe]"));
    // A group header has no separate field for its condition; the property writes to FormatText.
    EXPECT_EQ(band->FormatText, QStringLiteral("[Classe]"));
    band->SetProperty(QStringLiteral("Columns"), 3);
    band->SetProperty(QStringLiteral("ChildBand"), QStringLiteral("Child1"));
    // Read back in other letter case than they were set, because property names are found without
    // regard to case. Child1 is kept as a plain name: this page has no such band.
    EXPECT_EQ(band->GetProperty(QStringLiteral("COLUMNS")).toInt(), 3);
    EXPECT_EQ(band->GetProperty(QStringLiteral("childband")).toString(), QStringLiteral("Child1"));
}

TEST_F(ObjectsTest, BandMenusByType)
{
    struct Case {
        int type;
        QList<int> items;  // 0 = separator
    };
    // The lists are complete and in menu order. A type with toggles of its own opens with a
    // separator; frbtPage and frbtCrossData have none and show the one item 55440 without it.
    const Case cases[] = {
        {frbtPageFooter, {0, 55231, 55232}},
        {frbtPageHeader, {0, 55190, 55231, 55440}},
        {frbtMasterData, {0, 55190, 55194, 55195, 55196, 55440}},
        {frbtGroupHeader, {0, 55190, 55194, 55196, 55233, 55440}},
        {frbtPage, {55440}},
        {frbtCrossData, {55440}},
        {frbtChild, {0, 55190, 55196, 55440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TfrBandView band;
        band.SetBandType(c.type);
        QList<TfrPopupItem> menu;
        band.FillPopupMenu(menu);
        QStringList expected;
        for (int id : c.items)
            expected.append(id == 0 ? QStringLiteral("-") : S(id));
        EXPECT_EQ(Captions(menu), expected);
    }
}

TEST_F(ObjectsTest, TogglesSkipObjectsThatMayNotBeModified)
{
    auto* free = new TfrMemoView;
    auto* locked = new TfrMemoView;
    auto* unselected = new TfrMemoView;
    // The three memos differ in one respect each: selected and free to change, selected but
    // restricted, and not selected. A click on the menu of the first must reach the first alone.
    locked->Restrictions = frrfDontModify;
    free->Selected = locked->Selected = true;
    page->Add(free);
    page->Add(locked);
    page->Add(unselected);
    QList<TfrPopupItem> menu;
    free->FillPopupMenu(menu);
    const QStringList captions = Captions(menu);
    EXPECT_EQ(captions, (QStringList{S(55191), S(55334), S(55347), QStringLiteral("-"), S(55190), S(55192), S(55335),
                                     S(55433), S(55434), S(55438), S(55441)}));
    const TfrPopupItem& wordWrap = menu[captions.indexOf(S(55192))];
    EXPECT_TRUE(wordWrap.Checked);
    wordWrap.OnClick();
    EXPECT_FALSE(free->Flags & flWordWrap);
    EXPECT_TRUE(locked->Flags & flWordWrap);
    EXPECT_TRUE(unselected->Flags & flWordWrap);
    // One click gives one pair of calls, although two objects are selected. The counts are checked
    // here, before further clicks add to them.
    EXPECT_EQ(designer.before, 1);
    EXPECT_EQ(designer.after, 1);

    // "Svuota" respects "Don't edit contents".
    free->Memo = QStringList{QStringLiteral("a")};
    locked->Memo = QStringList{QStringLiteral("b")};
    // Replaces the earlier restriction instead of adding to it, so the memo text can survive only
    // because of this flag.
    locked->Restrictions = frrfDontEditContents;
    menu[captions.indexOf(S(55347))].OnClick();
    EXPECT_TRUE(free->Memo.isEmpty());
    EXPECT_EQ(locked->Memo, QStringList{QStringLiteral("b")});

    // The format dialog's values go to every selected text object that may be modified.
    frFormatDialogHook = [](int& code, QString& text) {
        // Stands in for the dialog: the values go back through the references, and returning true
        // has them applied.
        code = 0x01020000;
        text = QStringLiteral("#,##0.00");
        return true;
    };
    locked->Restrictions = frrfDontModify;
    menu[captions.indexOf(S(55191))].OnClick();
    EXPECT_EQ(free->FormatCode, 0x01020000);
    EXPECT_EQ(free->FormatText, QStringLiteral("#,##0.00"));
    EXPECT_NE(locked->FormatCode, 0x01020000);
    frFormatDialogHook = nullptr;

    // Band items that belong to one band change that band alone, unless it may not be modified.
    TfrBandView* footer = AddBand(QStringLiteral("PageFooter1"), frbtPageFooter);
    TfrBandView* other = AddBand(QStringLiteral("PageHeader1"), frbtPageHeader);
    footer->Selected = other->Selected = true;
    QList<TfrPopupItem> bandMenu;
    footer->FillPopupMenu(bandMenu);
    // Item 0 is the separator, 1 the first-page toggle and 2 the last-page toggle. Both bits are
    // set in a new band, so a click that takes effect clears its bit.
    bandMenu[1].OnClick();  // "Sulla prima pagina"
    EXPECT_FALSE(footer->Flags & flBandOnFirstPage);
    EXPECT_TRUE(other->Flags & flBandOnFirstPage);
    // Set after the menu was filled, so the item has to look at the restriction when it is
    // clicked, not when the menu is built.
    footer->Restrictions = frrfDontModify;
    bandMenu[2].OnClick();
    EXPECT_TRUE(footer->Flags & flBandOnLastPage);

    // A picture's keep-aspect item is enabled only while it is stretched.
    TfrPictureView pic;
    QList<TfrPopupItem> picMenu;
    pic.FillPopupMenu(picMenu);
    EXPECT_EQ(Captions(picMenu), (QStringList{QStringLiteral("-"), S(55190), S(55197), S(55198)}));
    EXPECT_TRUE(picMenu[3].Enabled);
    // Assigning the whole word drops the stretch bit, 1, and leaves keep-aspect set: the item is
    // disabled although its flag is on.
    pic.Flags = flPictRatio;
    picMenu.clear();
    pic.FillPopupMenu(picMenu);
    EXPECT_FALSE(picMenu[3].Enabled);
}

TEST_F(ObjectsTest, PictureGeometry)
{
    QImage square(100, 100, QImage::Format_RGB32);
    square.fill(Qt::red);
    struct Case {
        quint16 flags;
        QSize object;
        QRect expected;  // relative to DRect's top-left
    };
    // In the 100 x 300 object the fitted image is as wide as the object and moves (300 - 100) / 2
    // = 100 down. Unstretched and centred in 200 x 160, it keeps its 100 x 100 and moves 50 right
    // and 30 down. When fitted, the side that fills the object takes DRect's extra pixel and is
    // 101, while the other stays 100.
    const Case cases[] = {
        // Stretched, keep aspect and centre in 200 x 100: a 100-wide image moved 50 right (DRect is 201 x 101).
        {1 | flPictRatio | flPictCenter, {200, 100}, {50, 0, 100, 101}},
        {1 | flPictRatio, {200, 100}, {0, 0, 100, 101}},
        {1 | flPictRatio | flPictCenter, {100, 300}, {0, 100, 101, 100}},
        {1, {200, 100}, {0, 0, 201, 101}},
        {0, {200, 100}, {0, 0, 100, 100}},
        {flPictCenter, {200, 160}, {50, 30, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TfrPictureView pic;
        pic.Picture.SetData(frikJPEG, Jpeg::Encode(square));
        pic.Flags = c.flags;
        pic.SetBounds(10, 20, c.object.width(), c.object.height());
        // ImageRect is compared with DRect, so both are read between ScaleGeometry and
        // RestoreGeometry. The offset 10, 20 is added through DRect and stays out of the table.
        pic.ScaleGeometry();
        EXPECT_EQ(pic.ImageRect(), c.expected.translated(pic.DRect.topLeft()));
        pic.RestoreGeometry();
    }
}

TEST_F(ObjectsTest, PictureDrawingAndFiles)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    TfrPictureView pic;
    pic.SetBounds(0, 0, 40, 40);
    TMetafile empty(QSize(100, 100));
    {
        TCanvas c(&empty);
        pic.Draw(c);  // design mode: "[Immagine]" and the empty-picture sign
    }
    bool caption = false, sign = false;
    for (const TMetaRecord& r : empty.Records()) {
        caption |= r.Kind == TMetaRecordKind::Text && r.Text == S(55228);
        sign |= r.Kind == TMetaRecordKind::Image;
    }
    EXPECT_TRUE(caption);
    EXPECT_TRUE(sign);

    QTemporaryDir dir;
    // The upper-case extension is deliberate: the bitmap must load whatever the letter case of its
    // suffix.
    const QString bmp = dir.filePath(QStringLiteral("foto.BMP"));
    ASSERT_TRUE(image.save(bmp, "BMP"));
    // The content is a valid bitmap, so the exception expected for this file can only come from
    // its extension. The next file is the reverse: an accepted extension with content that is no
    // JPEG.
    QFile::copy(bmp, dir.filePath(QStringLiteral("foto.gif")));
    QFile bad(dir.filePath(QStringLiteral("rotta.jpg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a jpeg");
    bad.close();
    QFile file(bmp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bmpBytes = file.readAll();

    // LOADFROMFILE evaluates its argument; a missing or empty name clears the picture.
    frParser->OnNeedValue = [&](const QString& name, QVariant& v) {
        // The parser asks for the name in upper case, though the call passes "Percorso". As the
        // argument is an expression, a literal path needs its own quotes, as in the call with
        // '/nessun/file.bmp' below.
        if (name == QLatin1String("PERCORSO"))
            v = bmp;
    };
    pic.CallMethod(QStringLiteral("LoadFromFile"), QStringLiteral("Percorso"), QVariant(), QVariant());
    EXPECT_EQ(pic.Picture.Kind(), frikBitmap);
    EXPECT_EQ(pic.Picture.Data(), bmpBytes);
    EXPECT_THROW(pic.Picture.LoadFromFile(dir.filePath(QStringLiteral("foto.gif"))), EInvalidGraphic);
    try {
        pic.Picture.LoadFromFile(dir.filePath(QStringLiteral("rotta.jpg")));
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("rotta.jpg")));
    }
    EXPECT_EQ(pic.Picture.Data(), bmpBytes);  // unchanged by the failures
    pic.CallMethod(QStringLiteral("LOADFROMFILE"), QStringLiteral("'/nessun/file.bmp'"), QVariant(), QVariant());
    EXPECT_TRUE(pic.Picture.IsEmpty());
    // The handler refers to locals of this test and must be gone before they are.
    frParser->OnNeedValue = nullptr;

    // Drawn stretched into the object; on a printer a bitmap goes through a 24-bit copy, an icon not at all.
    pic.Picture.SetData(frikBitmap, bmpBytes);
    pic.Flags = 1;
    // Leaves the design mode of the first drawing for the two passes and the icon; it is set back
    // to 0 after them.
    frOutputMode = 1;
    for (bool printing : {false, true}) {
        pic.IsPrinting = printing;
        TMetafile mf(QSize(100, 100));
        {
            TCanvas c(&mf);
            pic.Draw(c);
        }
        int images = 0;
        for (const TMetaRecord& r : mf.Records()) {
            if (r.Kind != TMetaRecordKind::Image)
                continue;
            ++images;
            EXPECT_EQ(r.Rect, QRect(0, 0, 41, 41));
            EXPECT_EQ(r.Image.format(), printing ? QImage::Format_RGB888 : image.convertToFormat(QImage::Format_RGB32).format());
            // On screen the record carries the picture's original bytes along with the image; the
            // copy made for the printer carries none.
            EXPECT_EQ(r.SourceBytes.isEmpty(), printing);
        }
        EXPECT_EQ(images, 1);
    }
    QByteArray ico;
    {
        QBuffer b(&ico);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "ICO");
    }
    // IsPrinting is still true from the last pass of the loop, which makes this the printer case.
    pic.Picture.SetData(frikIcon, ico);
    TMetafile printed(QSize(100, 100));
    {
        TCanvas c(&printed);
        pic.Draw(c);
    }
    for (const TMetaRecord& r : printed.Records())
        EXPECT_NE(r.Kind, TMetaRecordKind::Image);
    pic.IsPrinting = false;
    frOutputMode = 0;

    // The picture property hands out a reference that only a living picture answers.
    TfrPictureView other;
    other.SetProperty(QStringLiteral("Picture"), pic.GetProperty(QStringLiteral("Picture")));
    EXPECT_EQ(other.Picture.Data(), ico);
    // A number that belongs to no living picture is ignored, and the picture set before stays as
    // it is.
    other.SetProperty(QStringLiteral("Picture"), QVariant(qlonglong(12345)));
    EXPECT_EQ(other.Picture.Data(), ico);
}

TEST_F(ObjectsTest, LineSettlesItsDirection)
{
    TfrLineView line;
    // The longer side decides: 100 against 3 gives a horizontal line, whose height becomes 0 and
    // whose frame becomes the top one. Drawing it a second time must change nothing more.
    line.SetBounds(10, 10, 100, 3);
    TCanvas measuring;
    line.Draw(measuring);
    EXPECT_EQ(line.Height, 0);
    EXPECT_EQ(line.FrameTyp, frftTop);
    line.Draw(measuring);
    EXPECT_EQ(QRect(line.Left, line.Top, line.Width, line.Height), QRect(10, 10, 100, 0));
    TfrLineView vertical;
    // With equal sides the line turns vertical: the width drops to 0 and the height of 5 remains,
    // which CalcHeight then reports.
    vertical.SetBounds(10, 10, 5, 5);
    vertical.Draw(measuring);
    EXPECT_EQ(vertical.Width, 0);
    EXPECT_EQ(vertical.FrameTyp, frftLeft);
    EXPECT_EQ(vertical.CalcHeight(), 5);
    EXPECT_EQ(vertical.MinHeight(), 1);
    EXPECT_EQ(vertical.RemainingHeight(), 0);
    EXPECT_TRUE(Names(vertical).contains(QStringLiteral("Stretched")));
}

TEST_F(ObjectsTest, ClipRegions)
{
    TfrLineView v;
    v.SetBounds(10, 20, 0, 50);
    v.FrameWidth = 3;
    // A width of 3 is centred on x = 10 and covers 9 to 11. The double style takes three times the
    // width, 9 pixels from 6 to 14. Passing true adds 10 on every side, which gives -4 to 24 and
    // 10 to 80.
    EXPECT_EQ(v.CreateClipRegion(false).boundingRect(), QRect(QPoint(9, 20), QPoint(11, 70)));
    v.FrameStyle = frpsDouble;
    EXPECT_EQ(v.CreateClipRegion(false).boundingRect(), QRect(QPoint(6, 20), QPoint(14, 70)));
    EXPECT_EQ(v.CreateClipRegion(true).boundingRect(), QRect(QPoint(-4, 10), QPoint(24, 80)));
    TfrLineView h;
    h.SetBounds(10, 20, 50, 0);
    h.FrameTyp = frftTop;
    h.FrameWidth = 2;
    // An even width cannot be centred: of the 2 rows, one lies on y = 20 and the other above it,
    // at 19.
    EXPECT_EQ(h.CreateClipRegion(false).boundingRect(), QRect(QPoint(10, 19), QPoint(60, 20)));

    TfrBandView band;
    band.SetBandType(frbtMasterData);
    band.SetBounds(0, 100, 300, 40);
    const int t = band.TitleWidth();
    EXPECT_EQ(t, 100);  // "Dati master" is narrower than 92 pixels
    frShowBandTitles = true;
    QRegion r = band.CreateClipRegion(false);
    EXPECT_TRUE(r.contains(QRect(0, 100, 301, 41)));
    // The title sits on top of the band, 18 pixels high: 100 - 18 = 82. It covers x from 0 to t -
    // 1, so the point at x = t lies just outside it.
    EXPECT_TRUE(r.contains(QRect(0, 82, t, 18)));
    EXPECT_FALSE(r.contains(QPoint(t, 90)));
    frShowBandTitles = false;
    EXPECT_EQ(band.CreateClipRegion(false), QRegion(QRect(0, 100, 301, 41)));
    frShowBandTitles = true;

    TfrMemoView memo;
    memo.SetBounds(10, 10, 50, 20);
    memo.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
    memo.FrameWidth = 3;
    // The body spans 10 to 60 and 10 to 30. With a frame of 3 the region reaches 2 pixels beyond
    // it at the left and top, to 8, but 1 pixel at the right and bottom, to 61 and 31.
    EXPECT_EQ(memo.CreateClipRegion(false).boundingRect(), QRect(QPoint(8, 8), QPoint(61, 31)));
}

}  // namespace
