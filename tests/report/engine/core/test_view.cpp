// The object base: scaling, properties by name, script methods, names, band alignment, prepared output.
#include "EngineFixture.h"

#include "platform/Canvas.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"

#include <QWindow>

namespace {

// The smallest view that can be drawn. BeginDraw() comes first because it aligns the object in
// unscaled coordinates. ScaleGeometry() then overwrites the object's own fields with output
// coordinates, and RestoreGeometry() must follow or the next draw would scale them again. It does
// not override ClassName(), so its records carry the name "TfrView".
class ViewPlainView : public TfrView {
public:
    void Draw(TCanvas& c) override
    {
        BeginDraw(&c);
        ScaleGeometry();
        DrawBackground();
        DrawFrame();
        RestoreGeometry();
    }
};

class BandView : public ViewPlainView {
public:
    // The object type marks this view as a band, both for its list of properties and for objects
    // that align to the band they lie in.
    BandView() { ObjectType = gtBand; }
    QString ClassName() const override { return QStringLiteral("TfrBandView"); }
};

class Button : public TfrControl {
public:
    QString ClassName() const override { return QStringLiteral("TfrButtonControl"); }
};

// A designer without a user interface. It counts the change notifications and otherwise does
// nothing, so a test can check how many edits were announced.
class ViewStubDesigner : public TfrReportDesigner {
public:
    ViewStubDesigner() : TfrReportDesigner(true) {}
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

class TestReport : public TfrReport {
public:
    void ValueText(const QString& expression, QString& into) override
    {
        // Returns the expression text in angle brackets instead of evaluating it. "[Code]" becomes
        // "<Code>", which shows what was handed over without needing any data.
        into = QStringLiteral("<") + expression + u'>';
    }
    QStringList beforePrint;
    void DoBeforePrint(QStringList& memo, TfrView* view) override
    {
        beforePrint.append(view->Name);
        // The base call has to stay, because it passes the memo on to OnBeforePrint, which
        // WritePrepared relies on.
        TfrReport::DoBeforePrint(memo, view);
    }
};

class ViewTest : public EngineTest {
protected:
    TfrPage* NewPage()
    {
        TfrPage* page = report.Pages.Add();
        page->LeftMargin = 20;
        page->RightMargin = 30;  // right margin position: page width - 30
        return page;
    }
    template <typename T = ViewPlainView>
    T* AddView(TfrPage* page, const QString& name, int left, int top, int width, int height, int align = baNone)
    {
        // The view is filled in before it joins the page, which holds it from then on. Callers use
        // the pointer to follow what alignment does to the position.
        auto* v = new T;
        v->Name = name;
        v->SetBounds(left, top, width, height);
        v->BandAlign = static_cast<quint8>(align);
        page->Add(v);
        return v;
    }
    TestReport report;
};

TEST_F(ViewTest, ConstructionDefaults)
{
    ViewPlainView v;
    EXPECT_EQ(v.FormatCode, 0x22C);  // 2 decimals, decimal comma
    EXPECT_FLOAT_EQ(v.FrameWidth, 1.0f);
    EXPECT_EQ(v.FillColor, 0x1FFFFFFF);
    // The bit with value 1 is the Stretched flag, so a new object stretches until told otherwise.
    EXPECT_EQ(v.Flags, 1);
    EXPECT_EQ(v.GapX, 2);
    EXPECT_EQ(v.GapY, 1);
    EXPECT_EQ(v.ObjectType, gtAddIn);
    // CreateUniqueName() puts a number after this base name, which is where View3 comes from
    // further down.
    EXPECT_EQ(v.BaseName, QStringLiteral("View"));
    TfrNonVisualControl nv;
    EXPECT_EQ(nv.Width, 28);
    EXPECT_FALSE(nv.IconBitmap.isNull());
    Button b;
    EXPECT_EQ(b.FillColor, clBtnFace);
}

TEST_F(ViewTest, ScaleGeometry)
{
    // One row of input and the geometry expected from it. With scale 2 and offset (5, 7), left is
    // 10 x 2 + 5 = 25 and top is 20 x 2 + 7 = 47. The frame scales too: width 1 at scale 2 gives
    // the same DRect as width 2 at scale 1, equal to the bounds. Width 1 adds a pixel at the right
    // and bottom, and width 3 moves each side in by one.
    struct Case {
        float frameWidth;
        double scale;
        int mode;
        QPoint offset;
        QRect geometry;
        QRect bounds, drect;
        int gapX, gapY;
    };
    const Case cases[] = {
        {2.0f, 1.0, 0, {}, {10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}, 3, 1},
        {1.0f, 1.0, 0, {}, {10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 31, 41}, 2, 1},
        {3.0f, 1.0, 0, {}, {10, 20, 30, 40}, {10, 20, 30, 40}, {11, 21, 28, 38}, 4, 2},
        {1.0f, 2.0, 1, {5, 7}, {10, 20, 30, 40}, {25, 47, 60, 80}, {25, 47, 60, 80}, 5, 2},
        // Ties go to the even neighbour: 1 x 1.5 = 1.5 -> 2, 3 x 1.5 = 4.5 -> 4.
        {1.0f, 1.5, 1, {}, {1, 3, 3, 5}, {2, 4, 4, 8}, {2, 4, 4, 8}, 4, 2},
        // Design mode ignores the output scale.
        {1.0f, 3.0, 0, {9, 9}, {10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 31, 41}, 2, 1},
        // Unscaled output (a preview at 100 %, an export) keeps its offset.
        {1.0f, 1.0, 1, {5, 7}, {10, 20, 30, 40}, {15, 27, 30, 40}, {15, 27, 31, 41}, 2, 1},
        {3.0f, 1.0, 1, {5, 7}, {10, 20, 30, 40}, {15, 27, 30, 40}, {16, 28, 28, 38}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << " x" << c.scale);
        // 0 is design and 1 is output. The mode decides whether scale and offset count at all, so
        // it has to be set before ScaleGeometry().
        frOutputMode = c.mode;
        ViewPlainView v;
        // All four sides are switched on so that the frame width has its effect on each edge of
        // DRect.
        v.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        v.FrameWidth = c.frameWidth;
        v.SetBounds(c.geometry.x(), c.geometry.y(), c.geometry.width(), c.geometry.height());
        v.ScaleX = v.ScaleY = c.scale;
        v.OffsX = c.offset.x();
        v.OffsY = c.offset.y();
        v.ScaleGeometry();
        EXPECT_EQ(QRect(v.Left, v.Top, v.Width, v.Height), c.bounds);
        EXPECT_EQ(v.DRect, c.drect);
        EXPECT_EQ(v.GapX, c.gapX);
        EXPECT_EQ(v.GapY, c.gapY);
        // Scaling works in the object's own fields, so position, frame width and both gaps must
        // return exactly. Rounding cannot be undone by dividing: left 1 at 1.5 became 2, and 2 /
        // 1.5 is not 1.
        v.RestoreGeometry();
        EXPECT_EQ(QRect(v.Left, v.Top, v.Width, v.Height), c.geometry);
        EXPECT_FLOAT_EQ(v.FrameWidth, c.frameWidth);
        EXPECT_EQ(v.GapX, 2);
        EXPECT_EQ(v.GapY, 1);
    }
}

TEST_F(ViewTest, PropertiesByName)
{
    ViewPlainView v;
    // 6 sets bits next to the Stretched one. Switching Stretched on gives 7 and off gives 6 again,
    // so the neighbouring flags stay untouched.
    v.Flags = 6;
    v.SetProperty(QStringLiteral("Stretched"), QVariant(true));
    EXPECT_EQ(v.Flags, 7);
    EXPECT_EQ(v.GetProperty(QStringLiteral("FLAGS")).toInt(), 7);
    v.SetProperty(QStringLiteral("STRETCHED"), QVariant(false));
    EXPECT_EQ(v.GetProperty(QStringLiteral("flags")).toInt(), 6);
    EXPECT_FALSE(v.GetProperty(QStringLiteral("Stretched")).toBool());

    // The text is split at its line breaks, and the closing one does not start a third, empty
    // line. Reading joins the lines without a closing break.
    v.SetProperty(QStringLiteral("Memo"), QVariant(QStringLiteral("one\r\ntwo\r\n")));
    EXPECT_EQ(v.Memo, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(v.GetProperty(QStringLiteral("MEMO")).toString(), QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(v.GetProperty(QStringLiteral("Memo.Count")).toInt(), 2);
    // DataField has no storage of its own here: it reads the first line of the memo.
    EXPECT_EQ(v.GetProperty(QStringLiteral("DataField")).toString(), QStringLiteral("one"));
    v.SetProperty(QStringLiteral("FrameWidth"), QVariant(1.5));
    EXPECT_DOUBLE_EQ(v.GetProperty(QStringLiteral("FRAMEWIDTH")).toDouble(), 1.5);
    v.SetProperty(QStringLiteral("Visible"), QVariant(false));
    EXPECT_FALSE(v.Visible);

    // Unknown names: ignored when set, Null when read.
    v.SetProperty(QStringLiteral("NoSuchThing"), QVariant(3));
    EXPECT_TRUE(VarIsNull(v.GetProperty(QStringLiteral("NoSuchThing"))));

    TFont font;
    // The font helpers expect the name in upper case. As the last check shows, "font.name" finds
    // nothing and gives Null, while the views' own properties above accept either case.
    TfrObject::SetFontProperty(font, QStringLiteral("FONT.NAME"), QVariant(QStringLiteral("Times New Roman")));
    TfrObject::SetFontProperty(font, QStringLiteral("FONT.SIZE"), QVariant(12));
    // The style is a set of bits: 3 is bold and italic together.
    TfrObject::SetFontProperty(font, QStringLiteral("FONT.STYLE"), QVariant(3));
    TfrObject::SetFontProperty(font, QStringLiteral("FONT.COLOR"), QVariant(0xFF));
    EXPECT_EQ(font.Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(font.Size(), 12);
    EXPECT_EQ(font.Style, fsBold | fsItalic);
    EXPECT_EQ(TfrObject::GetFontProperty(font, QStringLiteral("FONT.STYLE")).toInt(), 3);
    EXPECT_EQ(TfrObject::GetFontProperty(font, QStringLiteral("FONT.NAME")).toString(),
              QStringLiteral("Times New Roman"));
    EXPECT_TRUE(VarIsNull(TfrObject::GetFontProperty(font, QStringLiteral("font.name"))));
}

TEST_F(ViewTest, DescribedProperties)
{
    ViewPlainView v;
    // The list is built on request, so this has to run before PropList() or FindProperty() is
    // used.
    v.EnsureProperties();
    QStringList names;
    for (const TfrPropRec& p : v.PropList())
        names.append(p.PropName);
    // The whole list is compared in order, so adding, moving or renaming a property shows up here.
    EXPECT_EQ(names.join(u','), QStringLiteral("Name,Left,Top,Width,Height,Flags,FrameTyp,FrameWidth,FrameColor,"
                                                "FrameStyle,FillColor,Tag,BandAlign,Visible,Memo,Memo.Count,"
                                                "Restrictions"));
    const TfrPropRec* style = v.FindProperty(QStringLiteral("framestyle"));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->PropType, frdtEnum);
    EXPECT_EQ(style->EnumNames.size(), 6);
    EXPECT_EQ(v.FindProperty(QStringLiteral("Name"))->PropType, 257);
    int tagEdits = 0;
    // The hook is global and captures a local by reference. It is cleared after the check so that
    // it cannot be called once tagEdits is gone.
    frTagEditorHook = [&] { ++tagEdits; };
    v.FindProperty(QStringLiteral("Tag"))->Editor();
    EXPECT_EQ(tagEdits, 1);
    frTagEditorHook = {};

    BandView band;
    band.EnsureProperties();
    // A band describes no frame properties but keeps its Memo.
    EXPECT_EQ(band.FindProperty(QStringLiteral("FrameTyp")), nullptr);
    EXPECT_NE(band.FindProperty(QStringLiteral("Memo")), nullptr);

    Button b;
    b.EnsureProperties();
    EXPECT_EQ(b.PropList().size(), 7u);

    // The empty part between the semicolons stays as an entry. Dropping it would move "b" from
    // position 2 to 1 and so change which value it stands for.
    v.AddEnumProperty(QStringLiteral("X"), QStringLiteral("a;;b"));
    EXPECT_EQ(v.FindProperty(QStringLiteral("X"))->EnumNames, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_TRUE(VarIsNull(v.FindProperty(QStringLiteral("X"))->EnumValues));
    // Deleting finds the name in either letter case: "x" removes "X".
    v.DeleteProperty(QStringLiteral("x"));
    EXPECT_EQ(v.FindProperty(QStringLiteral("X")), nullptr);
    // A name of 40 characters is cut to 32, without an error.
    v.AddProperty(QString(40, u'N'), 1);
    EXPECT_EQ(v.PropList().back().PropName.size(), 32);
}

TEST_F(ViewTest, MemoListMethodsAndVisibility)
{
    ViewPlainView v;
    v.Memo = QStringList{QStringLiteral("a")};
    const QVariant none;
    // The MEMO methods take expression text and evaluate it: "'x' + 'y'" adds the line "xy". The
    // plain text has to be quoted, as in the IndexOf calls.
    v.CallMethod(QStringLiteral("MEMO.ADD"), QVariant(QStringLiteral("'x' + 'y'")), none, none);
    EXPECT_EQ(v.Memo, (QStringList{QStringLiteral("a"), QStringLiteral("xy")}));
    EXPECT_EQ(v.CallMethod(QStringLiteral("Memo.IndexOf"), QVariant(QStringLiteral("'xy'")), none, none).toInt(), 1);
    EXPECT_EQ(v.CallMethod(QStringLiteral("MEMO.INDEXOF"), QVariant(QStringLiteral("'zz'")), none, none).toInt(), -1);
    // The index property methods take finished values instead, so "b" is stored without quotes and
    // 0 is the line number itself.
    v.CallMethod(QStringLiteral("SETINDEXPROPERTY"), QVariant(QStringLiteral("Memo")), QVariant(0),
                 QVariant(QStringLiteral("b")));
    EXPECT_EQ(v.CallMethod(QStringLiteral("GETINDEXPROPERTY"), QVariant(QStringLiteral("MEMO")), QVariant(0), none)
                  .toString(),
              QStringLiteral("b"));
    // The memo has two lines at this point. An index outside the list raises an error and neither
    // returns Null nor adds lines.
    EXPECT_THROW(v.CallMethod(QStringLiteral("GETINDEXPROPERTY"), QVariant(QStringLiteral("MEMO")), QVariant(5), none),
                 ERangeError);
    // "1 - 1" evaluates to 0, which removes "b" and leaves "xy".
    v.CallMethod(QStringLiteral("MEMO.DELETE"), QVariant(QStringLiteral("1 - 1")), none, none);
    EXPECT_EQ(v.Memo, QStringList{QStringLiteral("xy")});
    v.CallMethod(QStringLiteral("MEMO.CLEAR"), none, none, none);
    EXPECT_TRUE(v.Memo.isEmpty());
    EXPECT_TRUE(VarIsNull(v.CallMethod(QStringLiteral("NOSUCH"), none, none, none)));

    v.CallMethod(QStringLiteral("HIDE"), none, none, none);
    EXPECT_FALSE(v.Visible);
    v.CallMethod(QStringLiteral("show"), none, none, none);
    EXPECT_TRUE(v.Visible);
}

TEST_F(ViewTest, HideOnADialogControlHidesItsWindow)
{
    QWindow window;
    window.resize(40, 20);
    window.show();
    Button b;
    // The button keeps a plain pointer to the window. The window is declared first, so it outlives
    // the button.
    b.Control = &window;
    b.CallMethod(QStringLiteral("HIDE"), {}, {}, {});
    EXPECT_FALSE(b.Visible);
    EXPECT_FALSE(window.isVisible());
    b.CallMethod(QStringLiteral("SHOW"), {}, {}, {});
    // SHOW has to bring the window itself back, not just set the Visible field.
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ViewTest, CreateUniqueNameSkipsNamesInUse)
{
    // Names in use are looked up in the active report, so it must be set first.
    frActiveReport = &report;
    TfrPage* page = NewPage();
    AddView(page, QStringLiteral("View1"), 0, 0, 1, 1);
    // The name is on another page and in other letter case, and still counts as taken. With View1
    // and view2 in use, the next free name is View3.
    AddView(report.Pages.Add(), QStringLiteral("view2"), 0, 0, 1, 1);
    ViewPlainView v;
    v.Name = QStringLiteral("old");
    v.CreateUniqueName();
    EXPECT_EQ(v.Name, QStringLiteral("View3"));

    // A dialog control also has to avoid the names of objects in the dialog form. The view named
    // View3 above is on no page, so it is this QObject that pushes the button to View4.
    QObject taken(frDialogForm);
    taken.setObjectName(QStringLiteral("View3"));
    Button b;
    b.BaseName = QStringLiteral("View");
    b.CreateUniqueName();
    EXPECT_EQ(b.Name, QStringLiteral("View4"));

    // This page does not belong to the report, so its own name does not count as taken. Page1 is
    // free until the report's page takes it, and then the result is Page2.
    TfrPage extra;
    extra.CreateUniqueName();
    EXPECT_EQ(extra.Name, QStringLiteral("Page1"));
    page->Name = QStringLiteral("Page1");
    extra.CreateUniqueName();
    EXPECT_EQ(extra.Name, QStringLiteral("Page2"));
}

TEST_F(ViewTest, BandAlignmentInDesign)
{
    TfrPage* page = NewPage();
    // Both are positions, not widths: the left edge at 20 and the right edge 30 short of the page
    // width.
    const int L = page->GetLeftMargin();
    const int R = page->GetRightMargin();
    ASSERT_EQ(L, 20);
    ASSERT_EQ(R, page->PrnInfo.PageWidth - 30);
    ViewStubDesigner designer;
    // In design the objects align on the designer's page, and no active page is set here.
    designer.Page = page;
    frDesigner = &designer;
    TCanvas canvas;

    // A, B, D and G share top 50 and form one row. The others stand at different heights, so they
    // do not push each other aside.
    auto* first = AddView(page, QStringLiteral("A"), 100, 50, 40, 10, baLeft);
    auto* second = AddView(page, QStringLiteral("B"), 300, 50, 30, 10, baLeft);
    auto* other = AddView(page, QStringLiteral("C"), 200, 80, 30, 10, baLeft);  // another row
    auto* right = AddView(page, QStringLiteral("D"), 500, 50, 50, 10, baRight);
    auto* centre = AddView(page, QStringLiteral("E"), 0, 90, 100, 10, baCenter);
    auto* width = AddView(page, QStringLiteral("F"), 7, 120, 10, 10, baWidth);
    auto* rest = AddView(page, QStringLiteral("G"), 400, 50, 5, 10, baRest);

    // BeginDraw() moves the object itself, and later objects in the row go by the new positions.
    // The order therefore matters: B lands at 20 + 40 = 60 only after A has moved to 20.
    first->BeginDraw(&canvas);
    EXPECT_EQ(first->Left, L);
    second->BeginDraw(&canvas);
    EXPECT_EQ(second->Left, L + 40);
    other->BeginDraw(&canvas);
    EXPECT_EQ(other->Left, L);
    right->BeginDraw(&canvas);
    EXPECT_EQ(right->Left, R - 50);
    centre->BeginDraw(&canvas);
    EXPECT_EQ(centre->Left, L + (R - L - 100) / 2);
    width->BeginDraw(&canvas);
    EXPECT_EQ(width->Left, L);
    EXPECT_EQ(width->Width, R - L);
    // The remaining space depends on both neighbours, so this object comes last. It starts where B
    // ends, 60 + 30 = 90, and reaches to the left edge of D.
    rest->BeginDraw(&canvas);
    EXPECT_EQ(rest->Left, second->Left + second->Width);
    EXPECT_EQ(rest->Width, right->Left - rest->Left);

    // Top and bottom follow the band the object lies in.
    auto* band = AddView<BandView>(page, QStringLiteral("Band1"), 0, 200, 600, 40);
    band->FrameTyp = frbtMasterData;
    // The band covers 200 to 240, so an object 10 high aligned to the bottom starts at 240 - 10 =
    // 230.
    auto* bottom = AddView(page, QStringLiteral("H"), 50, 210, 20, 10, baBottom);
    bottom->BeginDraw(&canvas);
    EXPECT_EQ(bottom->Top, 230);
    auto* top = AddView(page, QStringLiteral("I"), 50, 220, 20, 10, baTop);
    top->BeginDraw(&canvas);
    EXPECT_EQ(top->Top, 200);
    // The designer lives on the stack, so the global is cleared before it goes.
    frDesigner = nullptr;
}

TEST_F(ViewTest, LeftAlignedPastTheRightMarginKeepsItsWidth)
{
    TfrPage* page = NewPage();
    const int R = page->GetRightMargin();
    // In output mode the page comes from frActivePage and no designer is needed.
    frOutputMode = 1;
    frActivePage = page;
    TCanvas canvas;
    // Wider than the whole printable area, so it ends beyond the right margin and the next object
    // in the row starts there too. That one must not be cut to fit, since its remaining width
    // would be negative.
    auto* wide = AddView(page, QStringLiteral("A"), 10, 5, R + 100, 10, baLeft);
    auto* next = AddView(page, QStringLiteral("B"), R + 200, 5, 60, 10, baLeft);
    wide->BeginDraw(&canvas);
    next->BeginDraw(&canvas);
    EXPECT_EQ(next->Left, wide->Left + wide->Width);
    EXPECT_EQ(next->Width, 60);
    // Printing without a band: full width less one.
    auto* width = AddView(page, QStringLiteral("C"), 0, 40, 10, 10, baWidth);
    width->BeginDraw(&canvas);
    EXPECT_EQ(width->Width, R - page->GetLeftMargin() - 1);
}

TEST_F(ViewTest, WritePrepared)
{
    frActiveReport = &report;
    frOutputMode = 1;
    TfrPage* page = NewPage();
    frActivePage = page;
    auto* hidden = AddView(page, QStringLiteral("Hidden"), 0, 0, 10, 10);
    // An invisible object writes nothing, yet the before-print call is still made. It has to come
    // before the visibility check, so that a handler can take part in the decision.
    hidden->Visible = false;
    hidden->StreamMode = 1;
    EXPECT_TRUE(Written([&](QIODevice& s) { hidden->WritePrepared(s); }).isEmpty());
    EXPECT_EQ(report.beforePrint, QStringList{QStringLiteral("Hidden")});

    auto* shown = AddView(page, QStringLiteral("Shown"), 0, 0, 10, 10);
    shown->StreamMode = 1;
    // The tag is expanded for the record alone. The object gets its template back, or the next
    // record would repeat the first one's value.
    shown->Tag = QStringLiteral("id [Code] end");
    shown->Memo = QStringList{QStringLiteral("text")};
    // The line added by the handler has to reach both PreparedMemo and the record, so the handler
    // must run before the object is written.
    report.OnBeforePrint = [](QStringList& memo, TfrView*) { memo.append(QStringLiteral("added")); };
    const QByteArray bytes = Written([&](QIODevice& s) { shown->WritePrepared(s); });
    EXPECT_EQ(shown->Tag, QStringLiteral("id [Code] end"));
    EXPECT_EQ(shown->PreparedMemo, (QStringList{QStringLiteral("text"), QStringLiteral("added")}));

    ReadBuffer in(bytes);
    // A prepared record starts with the object type and the class name. The reader takes both off
    // before LoadFromStream() gets the rest.
    EXPECT_EQ(frReadStreamByte(*in), gtAddIn);
    EXPECT_EQ(frReadStreamString(*in), QStringLiteral("TfrView"));
    ViewPlainView back;
    // The mode must match the one used for writing, because it decides how the record is read.
    back.StreamMode = 1;
    back.LoadFromStream(*in);
    // Nothing may be left over: in a stream of several objects the next record starts exactly
    // here.
    EXPECT_TRUE(in->atEnd());
    EXPECT_EQ(back.Tag, QStringLiteral("id <Code> end"));
    EXPECT_EQ(back.Memo, (QStringList{QStringLiteral("text"), QStringLiteral("added")}));
}

TEST_F(ViewTest, WritePreparedFollowsTheBandsTopOrBottom)
{
    frActiveReport = &report;
    frOutputMode = 1;
    TfrPage* page = NewPage();
    frActivePage = page;
    TfrBand band;
    // The band reaches from 300 to 380. An object 30 high goes to 380 - 30 = 350 at the bottom and
    // to 300 at the top. Without alignment it keeps its own top, 20.
    band.y = 300;
    band.dy = 80;
    frActiveBand = &band;
    const struct {
        int align;
        int top;
    } cases[] = {{baBottom, 350}, {baTop, 300}, {baNone, 20}};
    for (const auto& c : cases) {
        auto* v = AddView(page, QStringLiteral("V%1").arg(c.align), 10, 20, 40, 30, c.align);
        v->StreamMode = 1;
        EXPECT_FALSE(Written([&](QIODevice& s) { v->WritePrepared(s); }).isEmpty());
        EXPECT_EQ(v->Top, c.top) << c.align;
    }
    frActiveBand = nullptr;
}

TEST_F(ViewTest, ExpandVariablesDoesNotExpandInsertedText)
{
    struct Echo : TfrReport {
        // Each answer contains its own bracketed expression again. If inserted text were scanned
        // once more, the expansion would never end.
        void ValueText(const QString& e, QString& into) override { into = QStringLiteral("[") + e + u']'; }
    } echo;
    frActiveReport = &echo;
    ViewPlainView v;
    // "[y[z]]" is taken as one expression with its inner brackets, and a "[" that is never closed
    // stays as plain text.
    EXPECT_EQ(v.ExpandVariables(QStringLiteral("a[x]b[y[z]]c[")), QStringLiteral("a[x]b[y[z]]c["));
    frActiveReport = &report;
    // A "]" inside quotes does not end the expression, so 'x]y' is handed over whole.
    EXPECT_EQ(v.ExpandVariables(QStringLiteral("[a] and ['x]y']")), QStringLiteral("<a> and <'x]y'>"));
}

TEST_F(ViewTest, StretchMenuItemChangesSelectedObjects)
{
    TfrPage* page = NewPage();
    ViewStubDesigner designer;
    designer.Page = page;
    frDesigner = &designer;
    auto* a = AddView(page, QStringLiteral("A"), 0, 0, 1, 1);
    auto* b = AddView(page, QStringLiteral("B"), 0, 0, 1, 1);
    auto* locked = AddView(page, QStringLiteral("C"), 0, 0, 1, 1);
    auto* unselected = AddView(page, QStringLiteral("D"), 0, 0, 1, 1);
    a->Selected = b->Selected = locked->Selected = true;
    // Selected but protected against changes, so the menu item has to pass over it. D, by
    // contrast, is left out because it is not selected.
    locked->Restrictions = frrfDontModify;
    QList<TfrPopupItem> menu;
    a->FillPopupMenu(menu);
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0].Caption, QStringLiteral("-"));
    EXPECT_EQ(menu[1].Caption, QStringLiteral("Estensione automatica"));
    EXPECT_TRUE(menu[1].Checked);
    // The item is checked, so the click switches stretching off, and it does so for the other
    // selected objects too, not just for the one that filled the menu.
    menu[1].OnClick();
    EXPECT_EQ(a->Flags & 1, 0);
    EXPECT_EQ(b->Flags & 1, 0);
    EXPECT_EQ(locked->Flags & 1, 1);
    EXPECT_EQ(unselected->Flags & 1, 1);
    // One pair of notifications covers the whole selection, so changing two objects counts as a
    // single edit.
    EXPECT_EQ(designer.before, 1);
    EXPECT_EQ(designer.after, 1);
    frDesigner = nullptr;
}

TEST_F(ViewTest, AssignCopiesThroughTheRecord)
{
    ViewPlainView source;
    source.Name = QStringLiteral("Src");
    source.SetBounds(1, 2, 3, 4);
    source.FrameWidth = 2.5f;
    source.Memo = QStringList{QStringLiteral("m")};
    source.Script = QStringList{QStringLiteral("s")};
    source.BandAlign = baRight;
    source.Selected = true;
    // Set on purpose to the prepared mode. Assign() copies through a design record, so it switches
    // the source to mode 0 and leaves it there, as the last check shows.
    source.StreamMode = 1;
    ViewPlainView copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Name, QStringLiteral("Src"));
    // The selection is carried over as well, not just the design data.
    EXPECT_TRUE(copy.Selected);
    EXPECT_EQ(QRect(copy.Left, copy.Top, copy.Width, copy.Height), QRect(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(copy.FrameWidth, 2.5f);
    EXPECT_EQ(copy.Memo, source.Memo);
    EXPECT_EQ(copy.Script, source.Script);
    EXPECT_EQ(copy.BandAlign, baRight);
    EXPECT_EQ(source.StreamMode, 0);
}

TEST_F(ViewTest, ClipRegionIncludesTheFrame)
{
    ViewPlainView v;
    v.SetBounds(10, 10, 20, 20);
    v.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
    v.FrameWidth = 3;
    // A frame of 3 reaches 2 beyond the object on the left and top: 10 - 2 = 8. The size of 24
    // ends the region at 32, two beyond 10 + 20.
    EXPECT_EQ(v.CreateClipRegion(false).boundingRect(), QRect(8, 8, 20 + 1 + 1 + 2, 20 + 1 + 1 + 2));
    v.FrameStyle = frpsDouble;
    // A double frame needs more room: it starts 4 outside, at 6, and measures 4 + 21 + 4 = 29.
    EXPECT_EQ(v.CreateClipRegion(false).boundingRect(), QRect(6, 6, 4 + 21 + 4, 4 + 21 + 4));
    // With true the region grows by 10 on each side: 6 - 10 = -4 and 29 + 20 = 49.
    EXPECT_EQ(v.CreateClipRegion(true).boundingRect(), QRect(-4, -4, 49, 49));
}

}  // namespace
