// The outlook bar's geometry and behaviour: header stacking, button placement and scrolling, the change of the
// active header with its veto, keys and mouse, settings and restyling, removal and dragging.
#include "controls/ImgList.h"
#include "controls/mxOLButton.h"
#include "controls/mxOutlookBar.h"
#include "tests/controls/ControlsFixture.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using OutlookBarTest = ControlsTest;

// A bar without border, so that its client area is the whole widget.
struct Bar {
    // Owns the bar as its child, so the bar and its headers go when this struct goes. Tests that
    // need a shown or active window show this form.
    QWidget form;
    TmxOutlookBar* bar;
    // Each added header becomes the active one, so a new Bar starts with its last header open. The
    // default 120 by 300 is the basis of the numbers in the tests.
    explicit Bar(int headers, int width = 120, int height = 300)
    {
        bar = new TmxOutlookBar(&form);
        bar->SetBorderStyle(bsNone);
        bar->setGeometry(0, 0, width, height);
        for (int i = 0; i < headers; ++i)
            bar->AddHeader(QStringLiteral("H%1").arg(i));
    }
    // Looks the header up by its current index, so after a deletion or a reordering the same i can
    // mean another header. Keep the pointer to follow one header.
    TmxOutlookBarHeader* H(int i) const { return bar->GetHeader(i); }
};

// The tops come in the order of the given list, not in the header's button order, so a scrolled or
// reordered button stays in its own slot.
QList<int> Tops(const QList<TOutlookButton*>& buttons)
{
    QList<int> tops;
    for (const TOutlookButton* b : buttons)
        tops.append(b->y());
    return tops;
}

TEST_F(OutlookBarTest, Defaults)
{
    TmxOutlookBar bar;
    EXPECT_EQ(bar.width(), 120);
    EXPECT_EQ(bar.HeaderHeight(), 22);
    EXPECT_TRUE(bar.CommonStyle());
    EXPECT_FALSE(bar.Flat());
    EXPECT_TRUE(bar.ButtonDown());
    EXPECT_EQ(bar.BorderStyle(), bsSingle);
    EXPECT_EQ(bar.Color(), clBtnFace);
    EXPECT_EQ(bar.Caption(), QStringLiteral("mxOutlookBar"));
    EXPECT_EQ(bar.AlignInfo(), QStringLiteral("alLeft"));
    EXPECT_EQ(bar.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(bar.GetHeaderCount(), 0);
    EXPECT_EQ(bar.ActiveHeader(), nullptr);

    TmxOutlookBarHeader* h = bar.AddHeader(QStringLiteral("A"));
    EXPECT_EQ(h->Color(), clGray);
    EXPECT_EQ(h->ImageIndex(), -1);
    EXPECT_EQ(h->FirstButtonTop(), 5);
    EXPECT_TRUE(h->AutoSort());
    EXPECT_TRUE(h->CommonStyle());
    EXPECT_EQ(h->BitmapCopy(), bcSrcCopy);
    EXPECT_EQ(h->Gradient().BackStyle(), bsNormal);
    EXPECT_EQ(h->Gradient().GradientType(), gtt2b);
    EXPECT_EQ(h->Gradient().StartColor(), clBlack);
    EXPECT_EQ(h->Gradient().EndColor(), clBlue);
    // The arrows already exist on a header without buttons.
    EXPECT_EQ(h->UpArrow()->size(), QSize(11, 10));
    EXPECT_EQ(h->DownArrow()->ArrowStyle(), asDown);
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for
    // everything here, because the bar is never shown.
    EXPECT_TRUE(h->UpArrow()->isHidden());

    TOutlookButton button;
    EXPECT_EQ(button.size(), QSize(60, 60));
    EXPECT_EQ(button.ButtonStyle(), bsLarge);
    EXPECT_TRUE(button.Transparent());
    EXPECT_TRUE(button.AutoSize());
    EXPECT_EQ(button.ImageIndex(), -1);
}

TEST_F(OutlookBarTest, VersionTextAndAlignInfo)
{
    TmxOutlookBar bar;
    EXPECT_EQ(TmxOutlookBar::VersionNumber, 308);
    EXPECT_EQ(bar.Version(), QStringLiteral("1.52"));
    bar.SetVersion(QStringLiteral("9.99"));
    // The setter accepts the text and changes nothing: the version stays readable as a property
    // but is fixed.
    EXPECT_EQ(bar.Version(), QStringLiteral("1.52"));

    const struct {
        const char* text;
        TAlign expected;
    } cases[] = {{"alRight", alRight}, {"alClient", alClient}, {"nonsense", alClient}, {"", alClient},
                 {"alNone", alNone},   {"alTop", alTop}};
    for (const auto& c : cases) {
        // The bar is shared by all rows, so each text is applied on top of the alignment that the
        // row before it left.
        bar.SetAlignInfo(QString::fromLatin1(c.text));
        EXPECT_EQ(bar.Align(), c.expected) << c.text;
    }
    // Reads back the last row of the table, so a row added at the end changes this line too.
    EXPECT_EQ(bar.AlignInfo(), QStringLiteral("alTop"));
}

// Header stacking: (visible headers, active index, expected top-bottom of each header).
TEST_F(OutlookBarTest, HeadersStackAroundTheActiveOne)
{
    // Headers up to the active one stack from the top, those after it from the bottom, and the
    // active one takes what is left. With four headers and the second active, the last two start
    // at 300 - 44 = 256 and 300 - 22 = 278, so the active one runs from 22 to 256.
    const struct {
        const char* name;
        QList<bool> visible;
        int active;
        QList<QPair<int, int>> spans;  // top, bottom per visible header, in index order
    } cases[] = {
        {"middle active", {true, true, true}, 1, {{0, 22}, {22, 278}, {278, 300}}},
        {"first active", {true, true, true}, 0, {{0, 256}, {256, 278}, {278, 300}}},
        {"last active", {true, true, true}, 2, {{0, 22}, {22, 44}, {44, 300}}},
        {"hidden first not counted", {false, true, true}, 1, {{0, 278}, {278, 300}}},
        {"hidden middle not counted", {true, false, true}, 2, {{0, 22}, {22, 300}}},
        {"hidden last not counted", {true, true, false}, 0, {{0, 278}, {278, 300}}},
        {"four, second active", {true, true, true, true}, 1, {{0, 22}, {22, 256}, {256, 278}, {278, 300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bar b(static_cast<int>(c.visible.size()));
        for (int i = 0; i < c.visible.size(); ++i)
            b.H(i)->setVisible(c.visible[i]);
        // Activation comes after the hiding because an invisible header cannot become active, and
        // the layout must be computed for the final set of visible headers.
        b.bar->SetActiveHeader(b.H(c.active));
        ASSERT_EQ(b.bar->ActiveHeader(), b.H(c.active));
        // k counts visible headers only, as the spans do, while i runs over all headers.
        int k = 0;
        for (int i = 0; i < c.visible.size(); ++i) {
            if (!c.visible[i])
                continue;
            const QRect r = b.H(i)->geometry();
            EXPECT_EQ(r.top(), c.spans[k].first) << "header " << i;
            // Top plus height is the exclusive bottom used in the table; QRect::bottom() would be
            // one less.
            EXPECT_EQ(r.top() + r.height(), c.spans[k].second) << "header " << i;
            EXPECT_EQ(r.width(), 120);
            ++k;
        }
    }
}

TEST_F(OutlookBarTest, HeaderRectsFollowTheClientAreaAndIndexChanges)
{
    Bar b(3);
    EXPECT_EQ(b.bar->GetHeaderRect(-1), QRect());
    EXPECT_EQ(b.bar->GetHeaderRect(3), QRect());
    // No active header: all stacked at the top.
    b.bar->SetActiveHeader(nullptr);
    // Two strips of 22 lie above index 2, so its top is 44, and it gets only a strip's height.
    EXPECT_EQ(b.bar->GetHeaderRect(2), QRect(0, 44, 120, 22));

    // A border and a border width shrink the client area.
    b.bar->SetBorderStyle(bsSingle);
    b.bar->SetBorderWidth(1);
    b.bar->SetActiveHeader(b.H(0));
    const QRect client = b.bar->ClientRect();
    // The single border and the border width together take 3 on each side: 120 - 6 = 114 wide and
    // 300 - 6 = 294 high. The client area therefore ends at 3 + 294 = 297, from which the bottom
    // headers are measured.
    EXPECT_EQ(client, QRect(3, 3, 114, 294));
    EXPECT_EQ(b.H(2)->geometry(), QRect(3, 297 - 22, 114, 22));

    // Moving a header in the stack re-places the headers.
    TmxOutlookBarHeader* last = b.H(2);
    // The open header slides from index 0 to 1 and stays open, so the moved one now lies above it,
    // at the top of the client area.
    last->SetHeaderIndex(0);
    EXPECT_EQ(last->HeaderIndex(), 0);
    EXPECT_EQ(b.H(0), last);
    EXPECT_EQ(last->geometry().top(), 3);

    b.bar->SetHeaderHeight(30);
    // Index 2 is now the header that was second. It follows the open one and so sits at the bottom
    // with the new strip height.
    EXPECT_EQ(b.H(2)->geometry(), QRect(3, 297 - 30, 114, 30));
    // A header's contents start below its strip, so a taller strip pushes them down as well.
    EXPECT_EQ(b.H(1)->contentsRect().top(), 30);
}

TEST_F(OutlookBarTest, AddHeaderMakesEachNewHeaderActive)
{
    TmxOutlookBar bar;
    // Set before any header exists, so that the check on the second header shows that new headers
    // start with the bar's settings.
    bar.HeaderSettings().SetHeaderColor(clYellow);
    TmxOutlookBarHeader* a = bar.AddHeader(QStringLiteral("A"));
    EXPECT_EQ(bar.ActiveHeader(), a);
    TmxOutlookBarHeader* b = bar.AddHeader(QStringLiteral("B"));
    EXPECT_EQ(bar.ActiveHeader(), b);
    EXPECT_EQ(b->Caption(), QStringLiteral("B"));
    EXPECT_EQ(b->HeaderIndex(), 1);
    EXPECT_EQ(b->HeaderSettings().HeaderColor(), clYellow);
    EXPECT_EQ(bar.GetHeaderCount(), 2);
    EXPECT_EQ(bar.GetHeader(1), b);
    EXPECT_EQ(bar.GetHeader(2), nullptr);
    EXPECT_EQ(bar.GetHeader(-1), nullptr);

    // A header built on the bar directly joins the stack and opens too.
    auto* c = new TmxOutlookBarHeader(&bar);
    // The constructor alone puts the header into the stack and opens it; AddHeader is not needed
    // for that.
    EXPECT_EQ(bar.ActiveHeader(), c);
    EXPECT_EQ(c->HeaderIndex(), 2);
}

TEST_F(OutlookBarTest, ChangeOfActiveHeaderWithVeto)
{
    Bar b(3);
    QList<QString> log;
    bool allow = true;
    b.bar->OnCanChange = [&](TmxOutlookBar*, TmxOutlookBarHeader* h, bool& can) {
        // The header offered to the veto handler may be null when the bar is asked to have none
        // open; that is logged as -1.
        log.append(QStringLiteral("can %1").arg(h ? h->HeaderIndex() : -1));
        can = allow;
    };
    b.bar->OnChange = [&](TmxOutlookBar*, int oldIndex, int newIndex) {
        log.append(QStringLiteral("change %1>%2").arg(oldIndex).arg(newIndex));
    };
    // The index is captured by value, since the loop variable is gone by the time the handlers
    // run.
    for (int i = 0; i < 3; ++i)
        b.H(i)->OnChange = [&, i](TmxOutlookBarHeader*) { log.append(QStringLiteral("header %1").arg(i)); };

    b.bar->SetActiveHeader(b.H(0));
    // The order is fixed: the veto question, the bar's event with both indexes, then every
    // header's event in index order, also for the header that was neither opened nor closed. The
    // old index is 2 because the last header added was open.
    EXPECT_EQ(log, (QList<QString>{"can 0", "change 2>0", "header 0", "header 1", "header 2"}));
    EXPECT_EQ(b.bar->ActiveHeader(), b.H(0));

    log.clear();
    allow = false;
    b.bar->SetActiveHeader(b.H(1));
    // After a refusal only the question was asked; no change event follows it.
    EXPECT_EQ(log, (QList<QString>{"can 1"}));
    EXPECT_EQ(b.bar->ActiveHeader(), b.H(0));
    EXPECT_EQ(b.H(1)->geometry().top(), 256);  // nothing moved

    // Setting the active header again does nothing at all.
    allow = true;
    log.clear();
    b.bar->SetActiveHeader(b.H(0));
    EXPECT_TRUE(log.isEmpty());

    // An invisible header passes the veto but leaves no header active.
    b.H(2)->hide();
    log.clear();
    b.bar->SetActiveHeader(b.H(2));
    EXPECT_EQ(log.first(), QStringLiteral("can 2"));
    EXPECT_EQ(b.bar->ActiveHeader(), nullptr);
}

TEST_F(OutlookBarTest, ShowingAndHidingAHeaderRestacksTheBar)
{
    Bar b(3);
    b.bar->SetActiveHeader(b.H(0));
    QList<QString> log;
    b.H(1)->OnShow = [&](TmxOutlookBarHeader*) { log.append(QStringLiteral("show")); };
    b.H(1)->OnHide = [&](TmxOutlookBarHeader*) { log.append(QStringLiteral("hide")); };
    b.H(1)->hide();
    // With one of three headers hidden, only one strip lies below the open header: 300 - 22 = 278.
    EXPECT_EQ(b.H(0)->geometry().height(), 300 - 22);
    b.H(1)->hide();  // no change: no event
    b.H(1)->show();
    // The second hide() adds no entry. The form is never shown here, so the events follow the
    // header's own hidden state and not what is visible on screen.
    EXPECT_EQ(log, (QList<QString>{"hide", "show"}));
    EXPECT_EQ(b.H(0)->geometry().height(), 300 - 44);
    EXPECT_EQ(b.bar->ActiveHeader(), b.H(0));
}

TEST_F(OutlookBarTest, RemovingHeadersOpensTheFirst)
{
    Bar b(3);
    b.bar->SetActiveHeader(b.H(1));
    // The header removed is not the open one, and still the bar goes back to its first header.
    delete b.H(2);
    EXPECT_EQ(b.bar->GetHeaderCount(), 2);
    EXPECT_EQ(b.bar->ActiveHeader(), b.H(0));
    // The open header itself goes. The next one moves to index 0 and opens, so H(0) below is a
    // different object from the one deleted here.
    delete b.H(0);
    EXPECT_EQ(b.bar->ActiveHeader(), b.H(0));
    EXPECT_EQ(b.H(0)->Caption(), QStringLiteral("H1"));
    delete b.H(0);
    EXPECT_EQ(b.bar->GetHeaderCount(), 0);
    EXPECT_EQ(b.bar->ActiveHeader(), nullptr);
}

// Page Up and Page Down from each header, with some headers hidden: the bar never ends without an open header.
TEST_F(OutlookBarTest, PageKeysMoveToTheNearestVisibleHeader)
{
    // The key goes to the nearest visible header in its direction and stays put if there is none.
    // In "up over two hidden" indexes 0 and 1 are hidden, so Page Up from 2 stays on 2.
    const struct {
        const char* name;
        QList<bool> visible;
        int active;
        int key;
        int expected;
    } cases[] = {
        {"down", {true, true, true}, 0, Qt::Key_PageDown, 1},
        {"up", {true, true, true}, 2, Qt::Key_PageUp, 1},
        {"down on the last stays", {true, true, true}, 2, Qt::Key_PageDown, 2},
        {"up on the first stays", {true, true, true}, 0, Qt::Key_PageUp, 0},
        {"down skips a hidden one", {true, false, true}, 0, Qt::Key_PageDown, 2},
        {"up skips a hidden one", {true, false, true}, 2, Qt::Key_PageUp, 0},
        {"up with the first hidden stays", {false, true, true}, 1, Qt::Key_PageUp, 1},
        {"down with the last hidden stays", {true, true, false}, 1, Qt::Key_PageDown, 1},
        {"up over two hidden", {false, false, true, true}, 2, Qt::Key_PageUp, 2},
        {"down over two hidden", {true, true, false, false}, 1, Qt::Key_PageDown, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bar b(static_cast<int>(c.visible.size()));
        b.bar->SetActiveHeader(b.H(c.active));
        for (int i = 0; i < c.visible.size(); ++i)
            b.H(i)->setVisible(c.visible[i]);
        QTest::keyClick(b.bar, static_cast<Qt::Key>(c.key));
        EXPECT_EQ(b.bar->ActiveHeader(), b.H(c.expected));
        // The same keys reach the bar through a header.
        b.bar->SetActiveHeader(b.H(c.active));
        // The start header is opened again first because the key sent to the bar may have moved
        // away from it; both routes must lead to the same header.
        QTest::keyClick(b.H(c.active), static_cast<Qt::Key>(c.key));
        EXPECT_EQ(b.bar->ActiveHeader(), b.H(c.expected));
    }
}

TEST_F(OutlookBarTest, EnterAndAcceleratorOpenAHeader)
{
    Bar b(3);
    b.bar->SetActiveHeader(b.H(0));
    // Enter sent to a closed header opens it even though key support is still off; only the
    // accelerator below depends on that setting.
    QTest::keyClick(b.H(2), Qt::Key_Return);
    EXPECT_EQ(b.bar->ActiveHeader(), b.H(2));

    // The caption's accelerator counts only with key support (the header can take the focus).
    b.H(1)->SetCaption(QStringLiteral("&Valutazione"));
    b.form.show();
    // Shortcuts are delivered only in the active window, so without this wait the check that
    // nothing happens would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b.form));
    QTest::keyClick(&b.form, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(b.bar->ActiveHeader(), b.H(2));
    // Set on the bar, yet it reaches the header, whose common style makes the bar's settings
    // count. The focus policy changes with it.
    b.bar->HeaderSettings().SetKeySupport(true);
    EXPECT_EQ(b.H(1)->focusPolicy(), Qt::StrongFocus);
    QTest::keyClick(&b.form, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(b.bar->ActiveHeader(), b.H(1));
}

void MoveTo(QWidget* w, QPoint p)
{
    // Sent straight to the widget with no button held, so the result depends neither on the real
    // pointer nor on mouse tracking. The point is in the widget's own coordinates.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(w, &move);
}

TEST_F(OutlookBarTest, MouseOnTheStrips)
{
    Bar b(3);
    b.bar->SetActiveHeader(b.H(0));
    TmxOutlookBarHeader* h2 = b.H(2);

    // Hot while the mouse is over the strip.
    MoveTo(h2, QPoint(30, 10));
    EXPECT_TRUE(h2->InStrip());
    EXPECT_EQ(b.bar->HotHeader(), h2);
    QTest::mousePress(h2, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_TRUE(h2->PressedFlag());
    QTest::mouseRelease(h2, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_FALSE(h2->PressedFlag());
    // The header opens on release, not on press.
    EXPECT_EQ(b.bar->ActiveHeader(), h2);
    EXPECT_EQ(b.bar->HotHeader(), nullptr);  // forgotten by the change

    // Released outside the strip: nothing opens.
    TmxOutlookBarHeader* h1 = b.H(1);
    MoveTo(h1, QPoint(30, 10));
    QTest::mousePress(h1, Qt::LeftButton, {}, QPoint(30, 10));
    // Points are relative to the header: y = 40 lies below its 22 high strip, so this release does
    // not complete the click.
    QTest::mouseRelease(h1, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(b.bar->ActiveHeader(), h2);
    // The edge of the strip does not count.
    QTest::mousePress(h1, Qt::LeftButton, {}, QPoint(0, 10));
    QTest::mouseRelease(h1, Qt::LeftButton, {}, QPoint(0, 10));
    EXPECT_EQ(b.bar->ActiveHeader(), h2);

    // Clicking the strip of the active header opens the last header.
    b.bar->SetActiveHeader(h1);
    QTest::mousePress(h1, Qt::LeftButton, {}, QPoint(30, 10));
    QTest::mouseRelease(h1, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(b.bar->ActiveHeader(), h2);

    // The mouse leaving the body makes the header cold; leaving the bar forgets the hot header.
    MoveTo(h1, QPoint(30, 10));
    EXPECT_EQ(b.bar->HotHeader(), h1);
    // y = 37 is past the 22 high strip. The header must cool on such a move, without waiting for a
    // leave event.
    MoveTo(h1, QPoint(30, 15 + 22));
    EXPECT_EQ(b.bar->HotHeader(), nullptr);
    MoveTo(h1, QPoint(30, 10));
    QEvent leave(QEvent::Leave);
    // The leave event goes to the bar and not to the header, so the bar itself has to clear the
    // hot header.
    QApplication::sendEvent(b.bar, &leave);
    EXPECT_EQ(b.bar->HotHeader(), nullptr);
}

TEST_F(OutlookBarTest, ClickOnTheActiveStripWithTheLastHeaderHiddenKeepsAHeaderOpen)
{
    Bar b(3);
    b.H(2)->hide();
    b.bar->SetActiveHeader(b.H(0));
    QTest::mousePress(b.H(0), Qt::LeftButton, {}, QPoint(30, 10));
    QTest::mouseRelease(b.H(0), Qt::LeftButton, {}, QPoint(30, 10));
    // The click opens the last visible header. Choosing the hidden last one would leave the bar
    // with no header open, as a change to an invisible header does.
    EXPECT_EQ(b.bar->ActiveHeader(), b.H(1));
}

// A header 300 high, strip 22, with six large buttons 60 high.
struct Placement {
    // The only header is also the open one, so it fills the whole 300 and every placement number
    // below follows from that height.
    Bar b{1, 120, 300};
    TmxOutlookBarHeader* h;
    QList<TOutlookButton*> buttons;
    explicit Placement(int count = 6, int firstButtonTop = 5)
    {
        h = b.H(0);
        // Set before the buttons are added, so they are placed with this value from the start.
        h->SetFirstButtonTop(firstButtonTop);
        for (int i = 0; i < count; ++i) {
            auto* button = new TOutlookButton;
            button->SetCaption(QStringLiteral("B%1").arg(i));
            h->AddButton(button);
            buttons.append(button);
        }
        h->grab();  // the first paint places the arrows
    }
};

TEST_F(OutlookBarTest, ButtonsArePlacedBelowTheUpArrow)
{
    // Buttons are 60 high with a gap of 2, so they lie 62 apart: 34, 96, 158, 220. The next would
    // be at 282 and end at 342, beyond the height of 300, so it and those after it are put 1000
    // lower, at 1282 and 1344. With 80 the first top is 22 + 80 = 102 and only three fit, so the
    // last placed index is 2.
    const struct {
        int firstButtonTop;
        QList<int> tops;
        int lastPlaced;
    } cases[] = {
        // 22 + 5 lies above the arrow's bottom (23 + 10): the first button starts at 34.
        {5, {34, 96, 158, 220, 1282, 1344}, 3},
        {0, {34, 96, 158, 220, 1282, 1344}, 3},
        {20, {42, 104, 166, 228, 1290, 1352}, 3},
        {80, {102, 164, 226, 1288, 1350, 1412}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstButtonTop);
        Placement p(6, c.firstButtonTop);
        EXPECT_EQ(p.h->height(), 300);
        EXPECT_EQ(p.h->UpArrow()->geometry(), QRect(120 - 12, 23, 11, 10));
        EXPECT_EQ(Tops(p.buttons), c.tops);
        EXPECT_EQ(p.h->LastPlacedButton(), c.lastPlaced);
        for (const TOutlookButton* button : p.buttons)
            EXPECT_EQ(button->x(), 30);  // (120 - 60) div 2
        // Nothing is scrolled off above, so there is no up arrow, while at least two buttons are
        // out of sight below. The down arrow's top is 300 - 10 - 1 = 289.
        EXPECT_TRUE(p.h->UpArrow()->isHidden());
        EXPECT_FALSE(p.h->DownArrow()->isHidden());
        EXPECT_EQ(p.h->DownArrow()->geometry(), QRect(120 - 12, 289, 11, 10));
    }
}

TEST_F(OutlookBarTest, ArrowsScrollOneButtonAtATime)
{
    Placement p;
    int scrolls = 0;
    p.h->OnScroll = [&](TmxOutlookBarHeader*) { ++scrolls; };
    QTest::mouseClick(p.h->DownArrow(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(p.h->FirstShownButton(), 1);
    // A button scrolled off goes to -500, and the rest are laid out again from 34. Five remain and
    // four fit, so the last one is still 1000 below its natural place of 282.
    EXPECT_EQ(Tops(p.buttons), (QList<int>{-500, 34, 96, 158, 220, 1282}));
    EXPECT_FALSE(p.h->UpArrow()->isHidden());
    EXPECT_FALSE(p.h->DownArrow()->isHidden());

    p.h->ArrowClick(asDown);
    EXPECT_EQ(Tops(p.buttons), (QList<int>{-500, -500, 34, 96, 158, 220}));
    EXPECT_TRUE(p.h->DownArrow()->isHidden());  // the last button is in sight
    // ArrowClick is called directly and works even though the arrow is hidden. Ten calls from
    // index 2 must stop at 5, the last of six buttons.
    for (int i = 0; i < 10; ++i)
        p.h->ArrowClick(asDown);
    EXPECT_EQ(p.h->FirstShownButton(), 5);  // not past the last button

    for (int i = 0; i < 10; ++i)
        p.h->ArrowClick(asUp);
    // Ten steps up from 5 stop at 0 and never go negative.
    EXPECT_EQ(p.h->FirstShownButton(), 0);
    EXPECT_EQ(Tops(p.buttons), (QList<int>{34, 96, 158, 220, 1282, 1344}));
    EXPECT_TRUE(p.h->UpArrow()->isHidden());
}

// A hidden button (a command that is not shown) keeps whatever place it had: the down arrow follows the last button
// that is shown, so that buttons out of sight stay reachable and no arrow is offered when all shown ones fit.
TEST_F(OutlookBarTest, DownArrowFollowsTheLastShownButton)
{
    // Four buttons of 60 fit. Hiding one of the six leaves five shown and calls for the arrow,
    // whether it is the first or the last; hiding two leaves four, which fit.
    const struct {
        const char* name;
        QList<int> hidden;  // buttons hidden before the header is shown
        bool downArrow;
    } cases[] = {
        {"last hidden, the shown ones overflow", {5}, true},
        {"two last hidden, the shown ones overflow", {4, 5}, false},
        {"first hidden, the shown ones overflow", {0}, true},
        {"all but four hidden", {1, 3}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bar b(1, 120, 300);
        TmxOutlookBarHeader* h = b.H(0);
        QList<TOutlookButton*> buttons;
        for (int i = 0; i < 6; ++i) {
            auto* button = new TOutlookButton;
            // Hidden before it joins the header, so it is never given a place among the shown
            // buttons.
            if (c.hidden.contains(i))
                button->hide();
            h->AddButton(button);
            buttons.append(button);
        }
        h->grab();
        EXPECT_EQ(h->DownArrow()->isHidden(), !c.downArrow);
    }

    // A button hidden after it was placed out of sight no longer calls for the arrow.
    Placement p;
    ASSERT_FALSE(p.h->DownArrow()->isHidden());
    p.buttons[4]->hide();
    p.buttons[5]->hide();
    // Painting again makes the header decide about its arrows anew, now that the two buttons out
    // of sight are hidden.
    p.h->grab();
    EXPECT_TRUE(p.h->DownArrow()->isHidden());
}

TEST_F(OutlookBarTest, ArrowsAwayOnAShortHeaderAndDecidedByTheProgramWithoutAutoScroll)
{
    Placement p;
    // Without automatic scrolling the program decides, unless it asks for the computed needs.
    bool automatic = false;
    // Both start as the opposite of what is expected, so the checks fail if the handler never
    // runs.
    bool seenUp = true;
    bool seenDown = false;
    // The handler gets the computed needs in up and down and answers in the same variables, so
    // they are saved before being overwritten. Setting the last argument to true makes the
    // computed needs win over the answer.
    p.h->OnCheckScroll = [&](TmxOutlookBarHeader*, bool& up, bool& down, bool& autom) {
        seenUp = up;
        seenDown = down;
        up = true;
        down = false;
        autom = automatic;
    };
    p.b.bar->HeaderSettings().SetAutoScroll(false);
    p.h->UpdateArrows();
    // The header is scrolled to its top with buttons hidden below, so the computed needs are no up
    // arrow and a down arrow, the reverse of the handler's answer.
    EXPECT_FALSE(seenUp);
    EXPECT_TRUE(seenDown);
    EXPECT_FALSE(p.h->UpArrow()->isHidden());
    EXPECT_TRUE(p.h->DownArrow()->isHidden());
    automatic = true;
    p.h->UpdateArrows();
    EXPECT_TRUE(p.h->UpArrow()->isHidden());
    EXPECT_FALSE(p.h->DownArrow()->isHidden());

    // A header no taller than its strip keeps both arrows out of sight.
    p.b.bar->HeaderSettings().SetAutoScroll(true);
    // Adding a header opens it, which shrinks the first one to its bare strip of 22.
    p.b.bar->AddHeader(QStringLiteral("other"));
    ASSERT_EQ(p.h->height(), 22);
    p.h->UpdateArrows();
    // 122 lies well below the 22 high header, so the arrows are out of sight whatever their hidden
    // state.
    EXPECT_EQ(p.h->UpArrow()->y(), 122);
    EXPECT_EQ(p.h->DownArrow()->y(), 122);
}

TEST_F(OutlookBarTest, SortingCanBeVetoedAndAnnounced)
{
    Placement p;
    bool allow = false;
    int sorts = 0;
    p.h->OnCanSort = [&](TmxOutlookBarHeader*, bool& can) { can = allow; };
    p.h->OnSort = [&](TmxOutlookBarHeader*) { ++sorts; };
    p.h->SetFirstButtonTop(50);
    EXPECT_EQ(p.buttons[0]->y(), 34);
    // The sort event fires although the handler refused and the buttons stayed at 34, so it is no
    // proof that they moved.
    EXPECT_EQ(sorts, 1);
    allow = true;
    p.h->Sort();
    // 22 for the strip plus 50 gives 72, the value held back by the veto until now.
    EXPECT_EQ(p.buttons[0]->y(), 72);

    // Without AutoSort a change does not move the buttons.
    p.h->SetAutoSort(false);
    p.h->SetFirstButtonTop(5);
    EXPECT_EQ(p.buttons[0]->y(), 72);

    // Hidden buttons take no room; a new index moves a button.
    p.h->SetAutoSort(true);
    p.buttons[0]->hide();
    p.h->AutoArrange();
    // With the first button hidden, the second takes the first place at 34.
    EXPECT_EQ(p.buttons[1]->y(), 34);
    p.buttons[5]->SetButtonIndex(1);
    EXPECT_EQ(p.h->GetButton(1), p.buttons[5]);
    EXPECT_EQ(p.buttons[5]->ButtonIndex(), 1);
    // Index 0 belongs to the hidden button, so the button moved to index 1 is the first one shown
    // and gets the top place.
    EXPECT_EQ(p.buttons[5]->y(), 34);
    EXPECT_EQ(p.h->ButtonCount(), 6);
    EXPECT_EQ(p.h->GetButton(6), nullptr);
    // Deleting a button takes it out of its header's list, so callers need no separate removal
    // call.
    delete p.buttons[2];
    EXPECT_EQ(p.h->ButtonCount(), 5);
}

// How the settings in force size the auto-sized buttons.
TEST_F(OutlookBarTest, SettingsRestyleTheButtons)
{
    // The bar is 120 wide. Large buttons in the normal, big and XP views keep the set width of 80
    // and are centred at (120 - 80) / 2 = 20. In the advanced and 2000 views, and for small
    // buttons, the width is 120 - 4 = 116 at left 2, and the set width is ignored.
    const struct {
        const char* name;
        TOutlookButtonStyle style;
        TViewStyle view;
        QRect geometry;  // left, width, height; top is the placement's
    } cases[] = {
        {"normal large", bsLarge, vsNormal, QRect(20, 0, 80, 70)},
        {"big large", bsLarge, vsBig, QRect(20, 0, 80, 70)},
        {"xp large", bsLarge, vsWindowsXP, QRect(20, 0, 80, 70)},
        {"advanced large", bsLarge, vsAdvanced, QRect(2, 0, 116, 70)},
        {"2000 large", bsLarge, vsWindows2000, QRect(2, 0, 116, 70)},
        {"small", bsSmall, vsNormal, QRect(2, 0, 116, 24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Placement p(2);
        THeaderSettings& s = p.b.bar->HeaderSettings();
        s.SetLargeWidth(80);
        s.SetLargeHeight(70);
        s.SetSmallHeight(24);
        // The font is a copy, so a change to it counts only once it is handed back with
        // SetButtonFont.
        TFontSpec font = s.ButtonFont();
        font.Color = clWhite;
        s.SetButtonFont(font);
        s.SetViewStyle(c.view);
        s.SetButtonStyle(c.style);
        const TOutlookButton* b = p.buttons[0];
        EXPECT_EQ(b->ButtonStyle(), c.style);
        EXPECT_EQ(b->x(), c.geometry.x());
        EXPECT_EQ(b->width(), c.geometry.width());
        EXPECT_EQ(b->height(), c.geometry.height());
        EXPECT_EQ(b->ButtonFont().Color, clWhite);
        // The second button follows the new height: 34 + 70 + 2 = 106 for large ones and 34 + 24 +
        // 2 = 60 for small ones.
        EXPECT_EQ(p.buttons[1]->y(), 34 + c.geometry.height() + 2);
    }
}

// The program fills its bar before the window is shown, while the bar and its headers are still zero wide; the
// window's first layout and every drag of the splitter then change the headers' width.
TEST_F(OutlookBarTest, AutoSizedButtonsFollowTheHeaderWidth)
{
    const struct {
        const char* name;
        TOutlookButtonStyle style;
        TViewStyle view;
        bool spans;  // width := header width - 4 at left 2; otherwise 60 wide and centred
    } cases[] = {
        {"advanced large", bsLarge, vsAdvanced, true}, {"2000 large", bsLarge, vsWindows2000, true},
        {"small", bsSmall, vsNormal, true},            {"small advanced", bsSmall, vsAdvanced, true},
        {"normal large", bsLarge, vsNormal, false},    {"xp large", bsLarge, vsWindowsXP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget form;
        auto* bar = new TmxOutlookBar(&form);
        bar->SetBorderStyle(bsNone);
        // Zero width stands for the bar before its first layout; the buttons are added in that
        // state.
        bar->setGeometry(0, 0, 0, 300);
        bar->HeaderSettings().SetViewStyle(c.view);
        bar->HeaderSettings().SetButtonStyle(c.style);
        TmxOutlookBarHeader* h = bar->AddHeader(QStringLiteral("Valutazione"));
        QList<TOutlookButton*> buttons;
        for (int i = 0; i < 3; ++i) {
            auto* button = new TOutlookButton;
            button->SetCaption(QStringLiteral("B%1").arg(i));
            h->AddButton(button);
            buttons.append(button);
        }
        // Sized by hand, it keeps its size and is only re-centred (a large one) or kept at 2 (a small one).
        auto* fixed = new TOutlookButton;
        // Auto-sizing goes off before the button gets its bounds and joins the header, so that the
        // header never resizes it.
        fixed->SetAutoSize(false);
        fixed->SetButtonStyle(c.style);
        fixed->SetBounds(QRect(0, 0, 50, 20));
        h->AddButton(fixed);
        // At header width 0 a spanning button gets 0 and not 0 - 4, so the width never turns
        // negative. The others already have their 60.
        for (const TOutlookButton* b : std::as_const(buttons))
            EXPECT_EQ(b->width(), c.spans ? 0 : 60);

        // Wider, narrower and odd. At 201 the centring rounds down: (201 - 60) / 2 = 70 for the
        // auto-sized buttons and (201 - 50) / 2 = 75 for the fixed one.
        for (int width : {160, 100, 201}) {
            SCOPED_TRACE(width);
            // The first pass sets the width before showing the form, like a first layout; later
            // passes resize a visible bar, like a dragged splitter.
            if (!form.isVisible()) {
                bar->setGeometry(0, 0, width, 300);
                form.show();
            } else {
                bar->resize(width, 300);
            }
            QApplication::processEvents();
            ASSERT_EQ(h->width(), width);
            for (const TOutlookButton* b : std::as_const(buttons)) {
                EXPECT_EQ(b->width(), c.spans ? width - 4 : 60);
                EXPECT_EQ(b->x(), c.spans ? 2 : (width - 60) / 2);
            }
            EXPECT_EQ(fixed->size(), QSize(50, 20));
            EXPECT_EQ(fixed->x(), c.style == bsSmall ? 2 : (width - 50) / 2);
        }
    }
}

TEST_F(OutlookBarTest, OwnSettingsCountOnlyWithoutTheCommonStyle)
{
    Placement p(1);
    TOutlookButton* b = p.buttons[0];
    p.h->HeaderSettings().SetLargeWidth(90);
    EXPECT_EQ(b->width(), 60);  // the bar's settings are in force
    // The header's own 90 was stored while it had no effect, and applies as soon as the bar gives
    // up the common style.
    p.b.bar->SetCommonStyle(false);
    EXPECT_EQ(b->width(), 90);
    // The other way round: the bar's 40 is stored but leaves the button alone until the common
    // style returns.
    p.b.bar->HeaderSettings().SetLargeWidth(40);
    EXPECT_EQ(b->width(), 90);
    p.b.bar->SetCommonStyle(true);
    EXPECT_EQ(b->width(), 40);

    // A button that sizes itself keeps its size.
    b->SetAutoSize(false);
    p.b.bar->HeaderSettings().SetLargeWidth(50);
    EXPECT_EQ(b->width(), 40);
    b->SetBounds(QRect(0, 0, 70, 70));
    EXPECT_EQ(b->width(), 70);
    // Turning auto-sizing on does not resize the button at once; it keeps 70 until the header next
    // applies its settings.
    b->SetAutoSize(true);
    b->SetBounds(QRect(0, 0, 30, 30));
    EXPECT_EQ(b->width(), 70);  // only the header resizes an auto-sized button
}

TEST_F(OutlookBarTest, HeaderSettingsValuesAndAssign)
{
    THeaderSettings s;
    int changes = 0;
    // Counts notifications. The expected totals below are cumulative, so a step added in between
    // shifts all the later ones.
    s.OnChange = [&] { ++changes; };
    EXPECT_EQ(s.Alignment(), taCenter);
    EXPECT_EQ(s.BevelInner(), bvNone);
    EXPECT_EQ(s.BevelOuter(), bvRaised);
    EXPECT_EQ(s.BevelWidth(), 1);
    EXPECT_EQ(s.HeaderColor(), clBtnFace);
    EXPECT_FALSE(s.KeySupport());
    EXPECT_EQ(s.Layout(), glGlyphLeft);
    EXPECT_TRUE(s.AutoScroll());
    EXPECT_EQ(s.ButtonStyle(), bsLarge);
    EXPECT_EQ(s.ViewStyle(), vsNormal);
    EXPECT_EQ(s.XPSettings().Border(), clNavy);
    EXPECT_EQ(s.XPSettings().Background(), 14199984);
    EXPECT_TRUE(s.XPSettings().ButtonShadow());
    EXPECT_EQ(s.XPSettings().Shadow(), clBlack);

    // Sizes by index: 1, 2, 3; any other reads -1 and writes nothing.
    const int expected[] = {-1, 60, 60, 20, -1};
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(s.ButtonSize(i), expected[i]) << i;
    s.SetButtonSize(0, 99);
    s.SetButtonSize(4, 99);
    // A write to an unknown index is dropped without a notification.
    EXPECT_EQ(changes, 0);
    s.SetButtonSize(3, 25);
    EXPECT_EQ(s.SmallHeight(), 25);
    EXPECT_EQ(changes, 1);
    s.SetSmallHeight(25);  // unchanged: no change fired
    EXPECT_EQ(changes, 1);
    s.XPSettings().SetBorder(clRed);  // reaches the owner like a change of the settings
    EXPECT_EQ(changes, 2);

    THeaderSettings other;
    // Two kinds of values are set on purpose: the strip's look, which Assign copies, and key
    // support, view style and button size, which it must leave alone.
    other.SetAlignment(taLeftJustify);
    other.SetBevelOuter(bvLowered);
    other.SetBevelWidth(3);
    other.SetHeaderColor(clTeal);
    other.SetKeySupport(true);
    other.SetViewStyle(vsWindowsXP);
    other.SetLargeWidth(11);
    TFontSpec bold = other.HeaderFont();
    bold.Font.setBold(true);
    other.SetHeaderFont(bold);
    s.Assign(other);
    // Assign reports once for all the values it copies, not once for each.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(s.Alignment(), taLeftJustify);
    EXPECT_EQ(s.BevelOuter(), bvLowered);
    EXPECT_EQ(s.BevelWidth(), 3);
    EXPECT_EQ(s.HeaderColor(), clTeal);
    EXPECT_TRUE(s.HeaderFont().Font.bold());
    // Not part of the strip's look: unchanged.
    EXPECT_FALSE(s.KeySupport());
    EXPECT_EQ(s.ViewStyle(), vsNormal);
    EXPECT_EQ(s.LargeWidth(), 60);
}

TEST_F(OutlookBarTest, GradientSettersAlwaysFire)
{
    TGradient g;
    int changes = 0;
    g.OnChange = [&] { ++changes; };
    // Black and blue are already the defaults, yet both calls notify. Unlike THeaderSettings, the
    // gradient does not compare with the old value, so handlers must bear repeated calls.
    g.SetStartColor(clBlack);
    g.SetEndColor(clBlue);
    EXPECT_EQ(changes, 2);
    TGradient other;
    other.SetBackStyle(bsGradient);
    other.SetGradientType(gts2c);
    other.SetStartColor(clRed);
    g.Assign(other);
    // One notification for the whole Assign, although three values differ.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(g.BackStyle(), bsGradient);
    EXPECT_EQ(g.GradientType(), gts2c);
    EXPECT_EQ(g.StartColor(), clRed);
    EXPECT_EQ(g.EndColor(), clBlue);
}

TEST_F(OutlookBarTest, FocusFollowsKeySupportAndTheActiveHeader)
{
    Placement p(1);
    TmxOutlookBarHeader* other = p.b.bar->AddHeader(QStringLiteral("other"));
    auto* second = new TOutlookButton;
    other->AddButton(second);
    // Adding the other header opened it, so the first must be opened again for the checks that
    // follow.
    p.b.bar->SetActiveHeader(p.h);
    TOutlookButton* b = p.buttons[0];
    EXPECT_FALSE(b->CanFocus());
    EXPECT_FALSE(p.h->CanFocus());
    p.b.bar->HeaderSettings().SetKeySupport(true);
    // A header needs only key support to take the focus, while a button also needs its header to
    // be the active one.
    EXPECT_TRUE(p.h->CanFocus());
    EXPECT_TRUE(b->CanFocus());
    EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(second->CanFocus());  // not on the active header
    EXPECT_EQ(second->focusPolicy(), Qt::NoFocus);
    // The change of header moves the permission from one header's buttons to the other's, with no
    // further call.
    p.b.bar->SetActiveHeader(other);
    EXPECT_TRUE(second->CanFocus());
    EXPECT_FALSE(b->CanFocus());

    TOutlookButton loose;
    // A button without a header has no settings or active header to obey and keeps its focus
    // policy.
    EXPECT_EQ(loose.focusPolicy(), Qt::StrongFocus);
}

TEST_F(OutlookBarTest, ButtonClicksByMouseEnterAndAccelerator)
{
    Placement p(1);
    TOutlookButton* b = p.buttons[0];
    b->SetCaption(QStringLiteral("&Voti"));
    int clicks = 0;
    b->OnClick = [&] { ++clicks; };
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(b->Hot());
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b->Pressed());
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(b->Pressed());
    EXPECT_EQ(clicks, 1);
    // Released outside: no click.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    // (200, 200) is outside the 60 by 60 button, so the press is dropped without a click.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(clicks, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_FALSE(b->Hot());

    // Enter clicks the button even with key support off, as it opens a header; the accelerator
    // further down does not work without it.
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);

    p.b.form.show();
    // The window must be active for Alt+V to be dispatched at all; only then does the unchanged
    // count show that key support is what is lacking.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.b.form));
    QTest::keyClick(&p.b.form, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(clicks, 2);  // no key support: the accelerator does nothing
    p.b.bar->HeaderSettings().SetKeySupport(true);
    QTest::keyClick(&p.b.form, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(clicks, 3);
}

TEST_F(OutlookBarTest, ButtonsDraggedOverAHeaderMoveThere)
{
    Placement p(2);
    TmxOutlookBarHeader* other = p.b.bar->AddHeader(QStringLiteral("other"));
    p.b.bar->SetActiveHeader(p.h);
    // A dragged widget that is not an outlook button is refused and does not open the header.
    EXPECT_FALSE(other->DragOverButton(&p.b.form));
    EXPECT_EQ(p.b.bar->ActiveHeader(), p.h);

    // Through a drag event, as the window system sends it.
    QMimeData data;
    QDragMoveEvent move(QPoint(10, 40), Qt::MoveAction, &data, Qt::LeftButton, {});
    // A drag event knows its source only inside a running drag; the header's own test stands in for it.
    EXPECT_TRUE(other->DragOverButton(p.buttons[1]));
    // Hovering is enough: the header opens and takes the button during the drag, with no drop
    // needed, so the old header has one button fewer at once.
    EXPECT_EQ(p.b.bar->ActiveHeader(), other);
    EXPECT_EQ(p.buttons[1]->Header(), other);
    EXPECT_EQ(other->ButtonCount(), 1);
    EXPECT_EQ(p.h->ButtonCount(), 1);
    QApplication::sendEvent(other, &move);
    EXPECT_FALSE(move.isAccepted());  // no button behind this drag
}

TEST_F(OutlookBarTest, ActionLinkCarriesValuesWhileTheButtonFollows)
{
    QAction action;
    action.setText(QStringLiteral("Stampa"));
    action.setToolTip(QStringLiteral("Stampa i fogli"));
    // QAction has no image index of its own, so the button reads it from this dynamic property.
    action.setProperty("ImageIndex", 4);
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    TOutlookButton b;
    b.SetAction(&action);
    EXPECT_EQ(b.Caption(), QStringLiteral("Stampa"));
    EXPECT_EQ(b.toolTip(), QStringLiteral("Stampa i fogli"));
    EXPECT_EQ(b.ImageIndex(), 4);
    // A click on the button triggers the linked action.
    b.Click();
    EXPECT_EQ(triggered, 1);

    action.setText(QStringLiteral("Stampe"));
    EXPECT_EQ(b.Caption(), QStringLiteral("Stampe"));
    action.setEnabled(false);
    EXPECT_FALSE(b.isEnabled());
    // A caption of the button's own stops following the action.
    b.SetCaption(QStringLiteral("Mia"));
    action.setText(QStringLiteral("Altro"));
    EXPECT_EQ(b.Caption(), QStringLiteral("Mia"));

    // With the defaults check, what the button has set stays.
    QAction second;
    second.setText(QStringLiteral("Seconda"));
    second.setProperty("ImageIndex", 2);
    TOutlookButton c;
    c.SetImageIndex(1);
    c.SetAction(&second);
    // A link made by hand, beside the one SetAction set up, so that the test can call ActionChange
    // with the defaults check itself.
    TOutlookButtonActionLink link(&c, &second);
    c.SetCaption(QStringLiteral("Propria"));
    // With true, only values still at their default are taken from the action, so the caption set
    // just above survives. SetAction made no such check: it replaced image index 1 with 2.
    link.ActionChange(true);
    EXPECT_EQ(c.Caption(), QStringLiteral("Propria"));
    EXPECT_EQ(c.ImageIndex(), 2);  // taken without the check when the action was attached
}

TEST_F(OutlookBarTest, ImageListsAreForgottenWhenDestroyed)
{
    // The bar and the button are declared outside the block so that they outlive the list, which
    // is destroyed at its end.
    TmxOutlookBar bar;
    TOutlookButton b;
    {
        TImageList list(16, 16);
        bar.SetImages(&list);
        b.SetLargeImages(&list);
        EXPECT_EQ(bar.Images(), &list);
        // Larger than the list's 16 by 16, to show that the stored image has the list's size.
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 255));
        image.setPixel(5, 5, qRgb(1, 2, 3));
        EXPECT_EQ(list.AddMasked(image, clDefault), 0);
        const QImage stored = list.Image(0);
        EXPECT_EQ(stored.size(), QSize(16, 16));
        // No particular mask colour is named, and still the magenta background comes out fully
        // transparent.
        EXPECT_EQ(qAlpha(stored.pixel(0, 0)), 0);
        EXPECT_TRUE(list.Image(1).isNull());
    }
    // Both users must have dropped their pointers when the list was destroyed; otherwise the
    // Render() below would paint from a dead list.
    EXPECT_EQ(bar.Images(), nullptr);
    EXPECT_EQ(b.LargeImages(), nullptr);
    b.Render();  // paints without its list
}

}  // namespace
