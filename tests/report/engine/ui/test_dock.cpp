// Docks and tool bars: dragging along and out of a row, rows closing, docking a floating bar by orientation,
// saving and restoring bars and window bounds; and the look of a window with docks, bars and a floating bar.
#include "platform/Registry.h"
#include "report/engine/ui/FR_ComboEdit.h"
#include "report/engine/ui/FR_Dock.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Builds throwaway windows with three docks and simple bars, drives them with synthetic mouse
// events and direct calls, then checks positions, sizes and stored values. Form supplies the docks
// and makes bars on request; Drag sends only a press and a move, so the tests end a drag
// themselves with DragUp. The expected numbers share one scheme: a dock is 1 pixel thick when
// empty and grows by 26 for each row. The tests that save state point the global registry store at
// a temporary folder and set it again before they end.
QImage Glyph(QRgb color)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 0));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(QColor::fromRgb(color));
    p.drawEllipse(2, 2, 11, 11);
    // Painting is finished first, because the next line writes a pixel into the image directly.
    p.end();
    image.setPixel(0, 15, qRgb(128, 128, 0));
    return image;
}

class Form : public QWidget {
public:
    // The object names are more than labels: the saved state of a bar refers to its dock by name,
    // and a restore finds TopDock again through it. AlignDocks runs last, when all three docks
    // exist.
    Form()
    {
        resize(600, 400);
        top = new TfrDock(this, alTop);
        top->setObjectName(QStringLiteral("TopDock"));
        left = new TfrDock(this, alLeft);
        left->setObjectName(QStringLiteral("LeftDock"));
        bottom = new TfrDock(this, alBottom);
        bottom->setObjectName(QStringLiteral("BottomDock"));
        TfrDock::AlignDocks(this);
    }
    // The object name is also the key a bar's state is stored under, so a bar of the same name in
    // another form reads the same entry. Buttons start at x 20 and stand 23 apart, so three of
    // them sit at 20, 43 and 66 until AdjustBounds lays the bar out.
    TfrToolBar* Bar(const QString& name, int buttons)
    {
        auto* bar = new TfrToolBar(this);
        bar->setObjectName(name);
        bar->Caption = name;
        for (int i = 0; i < buttons; ++i) {
            auto* b = new TfrTBButton(bar);
            b->resize(23, 22);
            b->move(20 + i * 23, 1);
            b->SetGlyph(Glyph(qRgb(200, 40 * i, 0)));
        }
        return bar;
    }
    TfrDock *top, *left, *bottom;
};

// A drag of the bar's grip from one global point to another.
void Drag(TfrToolBar* bar, QPoint from, QPoint to)
{
    QWidget* grip = bar->DragBox();
    // Both events carry the same local point (5, 5); only the global position changes, so the
    // distance dragged is the difference between from and to.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grip, &press);
    // A move reports no changed button but keeps the left one in the held set, which is how Qt
    // describes a drag in progress.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
}

class DockTest : public testing::Test {
protected:
    // The form is local to the test body and is gone by now; events still queued are delivered
    // here and do not reach into the next test.
    void TearDown() override { QApplication::processEvents(); }
};

// The threshold is measured from the bar resting at x 0: 20 pixels to the left leave it docked and
// clamped to 0, while 21 pull it out into a floating window. The same limit is then tried on a bar
// that may not float.
TEST_F(DockTest, TwentyPixelsClampTwentyOneFloat)
{
    Form form;
    form.show();
    TfrToolBar* bar = form.Bar(QStringLiteral("Main"), 3);
    bar->AddToDock(form.top);
    EXPECT_EQ(bar->pos(), QPoint(0, 0));
    // One row of 26 plus the dock's own 1 pixel.
    EXPECT_EQ(form.top->height(), 27);
    bar->AdjustBounds();
    // Three buttons give 11 + 69 + 4 = 84, less than the 89 where the last one ended as placed by
    // Bar, so AdjustBounds packs the items and sizes the bar to them.
    EXPECT_EQ(bar->width(), 11 + 3 * 23 + 4);

    Drag(bar, QPoint(300, 10), QPoint(280, 10));
    bar->DragUp();
    EXPECT_FALSE(bar->IsFloat());
    EXPECT_EQ(bar->x(), 0);

    Drag(bar, QPoint(300, 10), QPoint(279, 10));
    bar->DragUp();
    EXPECT_TRUE(bar->IsFloat());
    ASSERT_TRUE(bar->FloatWindow());
    EXPECT_TRUE(bar->FloatWindow()->isVisible());
    EXPECT_TRUE(bar->FloatWindow()->Dragging());  // the outline follows the mouse at once
    EXPECT_EQ(form.top->height(), 1);             // an empty dock
    // The floating window took over the drag when the bar left the dock, so it is this window that
    // has to be told the button is up.
    bar->FloatWindow()->DragUp(QPoint(279, 10));

    // Along the row: moved by whole pixels; across it only by whole rows.
    TfrToolBar* other = form.Bar(QStringLiteral("Other"), 2);
    other->AddToDock(form.top);
    other->AdjustBounds();
    // From x 0 the bar goes 40 to the right; the 12 pixels downwards are less than a row of 26 and
    // leave y at 0.
    Drag(other, QPoint(100, 10), QPoint(140, 22));
    other->DragUp();
    EXPECT_EQ(other->pos(), QPoint(40, 0));
    // A bar without CanFloat only clamps.
    other->CanFloat = false;
    // From x 40 this asks for x -60, far past the 20 pixels that would free a bar that can float.
    Drag(other, QPoint(100, 10), QPoint(0, 10));
    other->DragUp();
    EXPECT_FALSE(other->IsFloat());
    EXPECT_EQ(other->x(), 0);
}

// Each AddToDock here opens a row of its own, so two bars make the dock 1 + 2 x 26 = 53 thick.
// Taking a bar out must remove its row and shift the rows behind it, at the top as at the bottom.
TEST_F(DockTest, RowsCloseWhenTheirLastBarLeaves)
{
    Form form;
    form.show();
    TfrToolBar* a = form.Bar(QStringLiteral("A"), 2);
    TfrToolBar* b = form.Bar(QStringLiteral("B"), 2);
    a->AddToDock(form.top);
    b->AddToDock(form.top);
    EXPECT_EQ(b->y(), 26);
    EXPECT_EQ(form.top->height(), 27 + 26);
    // Leaving the first row: the second row moves up to close it.
    a->MakeFloat(200, 200);
    EXPECT_EQ(form.top->height(), 27);
    EXPECT_EQ(b->y(), 0);
    b->MakeFloat(250, 250);
    EXPECT_EQ(form.top->height(), 1);

    // A bottom dock grows towards the form and closes its rows the same way.
    a->AddToDock(form.bottom);
    b->AddToDock(form.bottom);
    EXPECT_EQ(form.bottom->height(), 27 + 26);
    // The form is 400 high, so its last pixel row is 399; the dock keeps that edge and moves its
    // upper one when rows come and go.
    EXPECT_EQ(form.bottom->geometry().bottom(), 399);
    b->MakeFloat(200, 200);
    EXPECT_EQ(form.bottom->height(), 27);
    EXPECT_EQ(form.bottom->geometry().bottom(), 399);
    // Pixel row 26 is the last one of a 27 high dock, counted from 0, so the remaining bar touches
    // the dock's lower edge.
    EXPECT_EQ(a->geometry().bottom(), 26 - 1 + 1);
}

TEST_F(DockTest, OrientationDecidesWhereAFloatingBarDocks)
{
    Form form;
    form.show();
    TfrToolBar* first = form.Bar(QStringLiteral("First"), 2);
    first->AddToDock(form.top);
    TfrToolBar* bar = form.Bar(QStringLiteral("Horz"), 3);
    bar->AdjustBounds();
    bar->Orientation = toHorzOnly;
    bar->MakeFloat(300, 300);
    ASSERT_TRUE(bar->IsFloat());
    // Dock geometry is relative to the form, and those are the coordinates TryDock is given here.
    const QPoint inLeft = form.left->geometry().center();
    EXPECT_FALSE(bar->TryDock(&form, inLeft));
    EXPECT_TRUE(bar->IsFloat());
    EXPECT_TRUE(bar->TryDock(&form, QPoint(50, 5)));
    bar->DragUp();
    EXPECT_FALSE(bar->IsFloat());
    EXPECT_EQ(bar->parentWidget(), form.top);
    EXPECT_EQ(bar->y(), 26);  // a new row at the dock's inner edge
    EXPECT_EQ(form.top->height(), 27 + 26);
    QApplication::processEvents();

    // Any orientation docks on the left, turned tall with its items one below the other.
    TfrToolBar* any = form.Bar(QStringLiteral("Any"), 3);
    // The separator is there to be looked at after docking: its alignment is alTop once the bar
    // stands upright.
    auto* sep = new TfrTBSeparator(any);
    any->AdjustBounds();
    any->MakeFloat(300, 300);
    EXPECT_TRUE(any->TryDock(&form, form.left->geometry().center()));
    any->DragUp();
    EXPECT_EQ(any->parentWidget(), form.left);
    EXPECT_GT(any->height(), any->width());
    EXPECT_EQ(frControlAlign(sep), alTop);
    EXPECT_EQ(form.left->width(), 27);
}

// The state is written from one form and read into a second one, so nothing but the store can
// carry it over. The second form starts with both bars in a different dock, which makes a restore
// that does nothing fail.
TEST_F(DockTest, BarsAndBoundsSavedAndRestored)
{
    QTemporaryDir dir;
    // The folder setting is global and would outlast this test; it has to be changed again before
    // dir is destroyed and its folder removed.
    RegistryStore::SetFolder(dir.path());
    {
        Form form;
        form.show();
        TfrToolBar* docked = form.Bar(QStringLiteral("Docked"), 2);
        TfrToolBar* floating = form.Bar(QStringLiteral("Floating"), 2);
        docked->AddToDock(form.top);
        docked->AdjustBounds();
        docked->move(30, 0);
        floating->AddToDock(form.bottom);
        frSaveToolbarState(floating);  // its dock name is kept from this save
        floating->MakeFloat(120, 140);
        frSaveToolbarState(docked);
        frSaveToolbarState(floating);
        form.setGeometry(40, 50, 500, 300);
        frSaveFormBounds(&form);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\ZuvaDaduri\\ToolBar\\Floating")));
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("isFloat")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("DockName")), QStringLiteral("BottomDock"));
    TRegistry bounds;
    // Form has no Q_OBJECT macro, so its meta-object gives the class name QWidget, and that is the
    // name in the key.
    ASSERT_TRUE(bounds.OpenKeyReadOnly(QStringLiteral("\\Software\\ZuvaDaduri\\Form\\QWidget")));
    EXPECT_FALSE(bounds.ReadBool(QStringLiteral("Maximized")));
    EXPECT_EQ(bounds.ReadInteger(QStringLiteral("Width")), 500);

    Form form;
    form.show();
    TfrToolBar* docked = form.Bar(QStringLiteral("Docked"), 2);
    TfrToolBar* floating = form.Bar(QStringLiteral("Floating"), 2);
    docked->AddToDock(form.left);
    floating->AddToDock(form.left);
    frRestoreToolbarState(docked);
    frRestoreToolbarState(floating);
    EXPECT_EQ(docked->parentWidget(), form.top);
    EXPECT_EQ(docked->pos(), QPoint(30, 0));
    EXPECT_TRUE(docked->isVisible());
    ASSERT_TRUE(floating->IsFloat());
    EXPECT_EQ(floating->FloatWindow()->pos(), QPoint(120, 140));
    EXPECT_EQ(form.left->width(), 1);

    // The stored bounds say not maximized, so restoring must also take the window out of this
    // state for its geometry to match.
    form.showMaximized();
    frRestoreFormBounds(&form);
    EXPECT_FALSE(form.isMaximized());
    EXPECT_EQ(form.geometry(), QRect(40, 50, 500, 300));

    // A dock name that names something else is ignored, as a missing one is.
    {
        TRegistry w;
        ASSERT_TRUE(w.OpenKey(QStringLiteral("\\Software\\ZuvaDaduri\\ToolBar\\Docked"), true));
        // Floating is the object name of a bar in this form: an existing object, but not a dock.
        w.WriteString(QStringLiteral("DockName"), QStringLiteral("Floating"));
    }
    // A second bar with the name Docked reads the entry just changed; it stays where it was put,
    // in the bottom dock.
    TfrToolBar* again = form.Bar(QStringLiteral("Docked"), 2);
    again->AddToDock(form.bottom);
    EXPECT_NO_THROW(frRestoreToolbarState(again));
    EXPECT_EQ(again->parentWidget(), form.bottom);

    // Bounds off every screen come back onto one.
    {
        TRegistry w;
        ASSERT_TRUE(w.OpenKey(QStringLiteral("\\Software\\ZuvaDaduri\\Form\\QWidget"), true));
        // Only the x position is pushed far out; the other stored values remain those of the
        // earlier save.
        w.WriteInteger(QStringLiteral("XPosition"), 20000);
    }
    frRestoreFormBounds(&form);
    EXPECT_LT(form.x(), 5000);
    RegistryStore::SetFolder(QString());
}

// Bars restored one after another into the dock they were built in come back to their own rows: restoring one
// (hidden meanwhile) does not close its row under the others still waiting for theirs.
TEST_F(DockTest, BarsRestoredOneByOneComeBackToTheirOwnRows)
{
    QTemporaryDir dir;
    RegistryStore::SetFolder(dir.path());
    const QStringList names{QStringLiteral("Frame"), QStringLiteral("Standard"), QStringLiteral("Text")};
    // Used for both forms, so the bars start from the same rows: Standard at the top, then Text,
    // then Frame, at y 0, 26 and 52.
    const auto build = [&](Form& form) {
        QList<TfrToolBar*> bars;
        for (const QString& name : {names[1], names[2], names[0]}) {  // built in this order, one row each
            TfrToolBar* bar = form.Bar(name, 3);
            bar->AddToDock(form.top);
            bar->AdjustBounds();
            bars.append(bar);
        }
        return bars;
    };
    QMap<QString, QRect> saved;
    {
        Form form;
        form.show();
        for (TfrToolBar* bar : build(form)) {
            saved.insert(bar->objectName(), bar->geometry());
            frSaveToolbarState(bar);
        }
    }
    Form form;
    form.show();
    QList<TfrToolBar*> bars = build(form);
    // Sorting by name puts Frame first, the bar of the last row, so the restore order differs from
    // the row order.
    std::sort(bars.begin(), bars.end(), [](auto* a, auto* b) { return a->objectName() < b->objectName(); });
    for (TfrToolBar* bar : bars)  // restored in another order than built
        frRestoreToolbarState(bar);
    form.top->AdjustBounds();
    for (TfrToolBar* bar : bars) {
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->geometry(), saved.value(bar->objectName())) << bar->objectName().toStdString();
        for (TfrToolBar* other : bars) {
            if (other != bar) {
                EXPECT_FALSE(bar->geometry().intersects(other->geometry()))
                    << bar->objectName().toStdString() << " over " << other->objectName().toStdString();
            }
        }
    }
    RegistryStore::SetFolder(QString());
}

// Puts buttons into three paint states and checks them before any picture is taken, so the test
// counts without a screenshot folder too: grayed at rest, up under the mouse, disabled. The bar
// with the combo box stands beside the main bar to show two bars in one row.
TEST_F(DockTest, LookOfAWindowWithBars)
{
    Form form;
    form.setWindowTitle(QStringLiteral("Barre"));
    form.show();
    TfrToolBar* main = form.Bar(QStringLiteral("Main"), 4);
    auto* sep = new TfrTBSeparator(main);
    // Placed to the right of the four buttons, which end at x 112, so the separator and the
    // disabled button come after them.
    sep->move(200, 1);
    auto* grayed = new TfrTBButton(main);
    grayed->resize(23, 22);
    grayed->move(210, 1);
    grayed->SetGlyph(Glyph(qRgb(0, 0, 220)));
    grayed->setEnabled(false);
    main->AddToDock(form.top);
    main->AdjustBounds();
    // Children come in creation order: indexes 0 to 3 are the plain buttons, 4 is the disabled
    // one.
    const QList<TfrTBButton*> buttons = main->findChildren<TfrTBButton*>();
    buttons[1]->SetGroupIndex(1);
    buttons[1]->SetDown(true);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Sent straight to the widget, so the hover does not depend on where the real pointer is.
    QApplication::sendEvent(buttons[2], &enter);

    TfrToolBar* fonts = form.Bar(QStringLiteral("Font"), 1);
    auto* panel = new TfrTBPanel(fonts);
    panel->resize(130, 22);
    panel->move(50, 1);
    auto* combo = new TfrComboEdit(panel);
    combo->setGeometry(2, 0, 126, 21);
    combo->addItem(QStringLiteral("Arial"));
    fonts->AddToDock(form.top);
    fonts->AdjustBounds();
    // Adding the bar gave it a second row; it is moved into the first one, 4 pixels after main,
    // and the dock is then adjusted to the change.
    fonts->move(main->width() + 4, 0);
    form.top->AdjustBounds();

    TfrToolBar* side = form.Bar(QStringLiteral("Side"), 3);
    side->AddToDock(form.left);
    side->AdjustBounds();
    TfrToolBar* floating = form.Bar(QStringLiteral("Oggetti"), 3);
    floating->AdjustBounds();
    // MakeFloat takes screen coordinates, so the point inside the form is converted first.
    const QPoint at = form.mapToGlobal(QPoint(250, 180));
    floating->MakeFloat(at.x(), at.y());
    QApplication::processEvents();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(buttons[0], &leave);

    EXPECT_EQ(buttons[0]->PaintState(), bsGrayed);
    EXPECT_EQ(buttons[2]->PaintState(), bsUp);
    EXPECT_EQ(grayed->PaintState(), bsDisabled);
    EXPECT_EQ(frControlAlign(side->findChildren<TfrTBButton*>()[0]), alTop);

    const QByteArray shots = qgetenv("TERVALIS_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QImage image = form.grab().toImage();
        // The floating bar is a window of its own and is missing from the grab of the form, so its
        // picture is drawn in at the matching place.
        QPainter p(&image);
        p.drawPixmap(form.mapFromGlobal(floating->FloatWindow()->pos()), floating->FloatWindow()->grab());
        p.end();
        image.save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("toolbars.png")));
    }
}

}  // namespace
