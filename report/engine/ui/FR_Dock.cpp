/*
 * Lays out docks along a window's edges, tool bars in rows inside them, and items along each bar,
 * and lets the user drag a bar between docks and a floating window of its own. Alignment is kept
 * as a dynamic property on each item, and positions double as the sort order. A drag passes
 * between bar and floating window through MoveInDock, FloatAtCursor and TryDock, which share the
 * last seen cursor position. A bar's parent decides its direction, so reparenting comes before
 * ArrangeControls, and a dock's AdjustBounds follows once the bar is shown. The end of the file
 * keeps bar and form placement in the registry.
 */
#include "report/engine/ui/FR_Dock.h"

#include "platform/Color.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <vector>

// Saved bars and forms are looked up below this path, so a change to it must come before the first
// restore, or earlier entries are not found.
QString frRegistryRoot = QStringLiteral("Software\\ZuvaDaduri");

namespace {

constexpr char kAlignProperty[] = "frAlign";
QPoint g_cursor;  // the last cursor position a bar or float window saw

QColor DockFace() { return ColorToQColor(clBtnFace); }
QColor DockShadow() { return ColorToQColor(clBtnShadow); }
QColor DockHighlight() { return ColorToQColor(clBtnHighlight); }

void Raised(QPainter& p, const QRect& r)
{
    p.setPen(DockHighlight());
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(DockShadow());
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Tool-bar items take the direction of the dock their bar sits in.
TfrAlign ToolItemAlign(QWidget* bar)
{
    auto* dock = bar ? qobject_cast<TfrDock*>(bar->parentWidget()) : nullptr;
    return dock && dock->Vertical() ? alTop : alLeft;
}

// An item moved into another bar takes that bar's direction here. Moving the bar itself sends its
// items no ParentChange; ArrangeControls turns them then. The result is false in every case, so
// callers go on with normal event handling.
bool AlignOnParent(QWidget* item, QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        if (auto* bar = qobject_cast<TfrToolBar*>(item->parentWidget()))
            frSetControlAlign(item, ToolItemAlign(bar));
    return false;
}

// Floating windows and drag outlines are children in Qt's sense but windows of their own, so they
// are left out and never laid out as part of their owner.
QList<QWidget*> ChildWidgets(const QWidget* parent)
{
    QList<QWidget*> list;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            list.append(w);
    return list;
}

}  // namespace

TfrAlign frControlAlign(const QWidget* control)
{
    return static_cast<TfrAlign>(control->property(kAlignProperty).toInt());
}

void frSetControlAlign(QWidget* control, TfrAlign align)
{
    control->setProperty(kAlignProperty, int(align));
    // The bar is laid out at once. Code that changes several items in a row sets the property
    // directly instead, as ArrangeControls does.
    if (auto* bar = qobject_cast<TfrToolBar*>(control->parentWidget()))
        bar->AlignControls();
}

// The position the mouse handlers last stored, not a fresh reading of the system cursor. Drag code
// that relies on it must have stored the event's position first.
QPoint TfrToolBar::CursorPos() { return g_cursor; }

// ---- dock ----------------------------------------------------------------------------------------------------

TfrDock::TfrDock(QWidget* form, TfrAlign align) : QWidget(form), m_align(align)
{
    setAutoFillBackground(false);
    SetThickness(1);
}

void TfrDock::SetThickness(int thickness)
{
    if (Vertical())
        resize(thickness, height());
    else
        resize(width(), thickness);
    // A new thickness moves the neighbouring docks too, so the whole form is laid out again.
    if (parentWidget())
        AlignDocks(parentWidget());
}

QRect TfrDock::AlignDocks(QWidget* form)
{
    QRect r = form->rect();
    QList<TfrDock*> docks;
    for (QWidget* w : ChildWidgets(form))
        if (auto* d = qobject_cast<TfrDock*>(w))
            docks.append(d);
    // Top and bottom docks take the full width first; left and right docks share the height that
    // remains. In an 800 by 600 form, a top dock of 27 and a left dock of 29 leave the returned
    // rectangle at (29, 27), sized 771 by 573. QRect's right and bottom are the last pixel inside,
    // hence the + 1 when measuring from them.
    for (TfrAlign side : {alTop, alBottom, alLeft, alRight})
        for (TfrDock* d : docks) {
            if (d->m_align != side)
                continue;
            const int t = d->Thickness();
            switch (side) {
            case alTop:
                d->setGeometry(r.left(), r.top(), r.width(), t);
                r.setTop(r.top() + t);
                break;
            case alBottom:
                d->setGeometry(r.left(), r.bottom() + 1 - t, r.width(), t);
                r.setBottom(r.bottom() - t);
                break;
            case alLeft:
                d->setGeometry(r.left(), r.top(), t, r.height());
                r.setLeft(r.left() + t);
                break;
            default:
                d->setGeometry(r.right() + 1 - t, r.top(), t, r.height());
                r.setRight(r.right() - t);
                break;
            }
        }
    return r;
}

// Closes empty rows, opens rows for bars placed outside, and sets the thickness to fit. Bars move
// only across the dock here; their place along the row is MoveInDock's concern. Hidden bars do not
// count, so a bar must be shown before this call to keep its row.
void TfrDock::AdjustBounds()
{
    const QList<QWidget*> children = ChildWidgets(this);
    // One pixel stays, so that TryDock can still hit a dock without bars.
    if (children.isEmpty()) {
        SetThickness(1);
        return;
    }
    // Across the rows everything is measured from the dock's outer edge: a bottom or right dock is a top or left
    // dock seen from the other side.
    const bool vertical = Vertical();
    const bool far = m_align == alBottom || m_align == alRight;
    const int old = Thickness();
    struct Item {
        QWidget* w;
        int a0, extent;  // across: start from the outer edge, size
    };
    std::vector<Item> items;
    for (QWidget* w : children) {
        if (!w->isVisibleTo(this))
            continue;
        const int pos = vertical ? w->x() : w->y();
        const int extent = vertical ? w->width() : w->height();
        // With a bottom dock 27 thick, a bar at y 1 and 26 high has a0 = 27 - 27 = 0. Should the
        // dock grow to 53, the mirrored step at the end puts it at y 27, still against the outer
        // edge.
        items.push_back({w, far ? old - (pos + extent) : pos, extent});
    }
    int rows = old / RowSize;
    int thickness = rows * RowSize + 1;
    for (int line = 0, row = 0; row < rows;) {
        bool used = false;
        for (const Item& it : items)
            used = used || it.a0 == line || (line > it.a0 && line < it.a0 + it.extent);
        if (used) {
            line += RowSize;
            ++row;
            continue;
        }
        for (Item& it : items)
            if (it.a0 > line)
                it.a0 -= RowSize;
        --rows;
        thickness -= RowSize;
    }
    // A bar placed before the outer edge opens a row there; one beyond the thickness widens the dock.
    for (const Item& it : items)
        if (it.a0 < 0) {
            // All bars shift together, so their distances stay. With RowSize 26, a bar at -26
            // above another at 0 gives 0 and 26, and a thickness of 27 becomes 53.
            const int shift = -it.a0;
            for (Item& other : items)
                other.a0 += shift;
            thickness += shift;
            break;
        }
    for (const Item& it : items)
        if (it.a0 + it.extent > thickness) {
            thickness = it.a0 + it.extent + 1;
            break;
        }
    for (const Item& it : items)
        thickness = std::max(thickness, it.a0 + it.extent);
    for (const Item& it : items) {
        const int pos = far ? thickness - (it.a0 + it.extent) : it.a0;
        if (vertical)
            it.w->move(pos, it.w->y());
        else
            it.w->move(it.w->x(), pos);
    }
    SetThickness(thickness);
}

void TfrDock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DockFace());
    if (Designing) {
        p.setPen(DockShadow());
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// ---- tool bar ------------------------------------------------------------------------------------------------

TfrToolBar::TfrToolBar(QWidget* parent) : QWidget(parent)
{
    resize(100, 26);
    m_dragBox = new TfrDragBox(this);
    frSetControlAlign(m_dragBox, alLeft);
}

TfrToolBar::~TfrToolBar()
{
    // The bar is a child of its floating window. Both links are cut and the bar is taken out
    // first, since deleting the window would otherwise delete this bar a second time.
    if (m_floatWindow) {
        m_floatWindow->m_bar = nullptr;
        TfrFloatWindow* window = m_floatWindow;
        m_floatWindow = nullptr;
        setParent(nullptr);
        delete window;
    }
}

TfrDock* TfrToolBar::Dock() const { return m_floating ? nullptr : qobject_cast<TfrDock*>(parentWidget()); }

bool TfrToolBar::Horizontal() const
{
    TfrDock* dock = qobject_cast<TfrDock*>(parentWidget());
    // A floating bar has no dock as its parent and counts as horizontal.
    return !dock || !dock->Vertical();
}

bool TfrToolBar::GetIsVisible() const
{
    // For a docked bar this asks whether it was hidden itself, so the answer also holds while the
    // form is not yet on screen.
    return m_floating && m_floatWindow ? m_floatWindow->isVisible() : isVisibleTo(parentWidget());
}

void TfrToolBar::SetIsVisible(bool visible)
{
    if (m_floating && m_floatWindow)
        m_floatWindow->setVisible(visible);
    else
        setVisible(visible);
}

// Sorts the items, turns them to the bar's present direction and packs them without gaps. The
// direction comes from the parent, so the bar must already sit in its new dock or floating window.
// At most the first 100 children take part in the sort and the turn.
void TfrToolBar::ArrangeControls()
{
    QList<QWidget*> controls = ChildWidgets(this);
    if (controls.size() > 100)
        controls = controls.mid(0, 100);
    auto* dock = qobject_cast<TfrDock*>(parentWidget());
    const bool vertical = dock && dock->Vertical();
    // Neighbour swaps by position along the bar, as the controls stand.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (qsizetype i = 0; i + 1 < controls.size(); ++i) {
            QWidget *a = controls[i], *b = controls[i + 1];
            bool out;
            if (b == m_dragBox) {
                out = true;  // the grip leads
            } else if (a == m_dragBox) {
                out = false;
            } else if (!vertical) {
                out = a->x() > b->x();
            } else {
                // Only items already aligned along a vertical bar are compared by y. Those still
                // to be turned keep their child order, as their y says nothing about their place
                // yet.
                const TfrAlign aa = frControlAlign(a), ab = frControlAlign(b);
                out = (aa == alTop || aa == alBottom) && (ab == alTop || ab == alBottom) && a->y() > b->y();
            }
            if (out) {
                controls.swapItemsAt(i, i + 1);
                swapped = true;
            }
        }
    }
    // The resize below can reach AlignControls through resizeEvent while only some items are
    // turned; the flag keeps it out until all are.
    m_aligning = true;
    if (!vertical) {
        if (width() < height())
            resize(height(), width());
        for (QWidget* c : controls) {
            const TfrAlign a = frControlAlign(c);
            if (!c->isVisibleTo(this) || a == alLeft || a == alRight)
                continue;
            // Items at the far end only change their alignment, since AlignControls packs them
            // from that end. Others swap x and y, so an item at (1, 40) goes to (40, 1).
            if (a == alBottom) {
                c->setProperty(kAlignProperty, int(alRight));
            } else {
                c->move(c->y(), c->x());
                c->setProperty(kAlignProperty, int(alLeft));
            }
        }
    } else {
        if (height() < width())
            resize(height(), width());
        for (QWidget* c : controls) {
            const TfrAlign a = frControlAlign(c);
            if (!c->isVisibleTo(this) || a == alTop || a == alBottom)
                continue;
            if (a == alRight) {
                c->setProperty(kAlignProperty, int(alBottom));
            } else {
                c->move(c->y(), c->x());
                c->setProperty(kAlignProperty, int(alTop));
            }
        }
    }
    // Items keep their order: place them by the sorted sequence.
    int along = 1;
    for (QWidget* c : controls) {
        if (!c->isVisibleTo(this))
            continue;
        if (!vertical && frControlAlign(c) == alLeft) {
            // Widths of 11, 23 and 8 give x positions 1, 12 and 35. These rising positions carry
            // the order over to AlignControls, which sorts by position again.
            c->move(along, c->y());
            along += c->width();
        } else if (vertical && frControlAlign(c) == alTop) {
            c->move(c->x(), along);
            along += c->height();
        }
    }
    m_aligning = false;
    AlignControls();
}

// Sets the visible items against the bar's four sides, inside a one-pixel border. Each item keeps
// its size along the bar and is stretched across it. Stable sorting keeps the child order for
// items at equal positions.
void TfrToolBar::AlignControls()
{
    if (m_aligning)
        return;
    m_aligning = true;
    const QRect client = rect().adjusted(1, 1, -1, -1);
    QList<QWidget*> controls = ChildWidgets(this);
    // The grip leads whatever its position says.
    QWidget* grip = m_dragBox;
    auto byPos = [grip](bool horizontal) {
        return [horizontal, grip](QWidget* a, QWidget* b) {
            if (a == grip || b == grip)
                return a == grip && b != grip;
            return horizontal ? a->x() < b->x() : a->y() < b->y();
        };
    };
    QList<QWidget*> lefts, rights, tops, bottoms;
    for (QWidget* c : controls) {
        if (!c->isVisibleTo(this))
            continue;
        switch (frControlAlign(c)) {
        case alLeft: lefts.append(c); break;
        case alRight: rights.append(c); break;
        case alTop: tops.append(c); break;
        case alBottom: bottoms.append(c); break;
        default: break;
        }
    }
    std::stable_sort(lefts.begin(), lefts.end(), byPos(true));
    std::stable_sort(rights.begin(), rights.end(), byPos(true));
    std::stable_sort(tops.begin(), tops.end(), byPos(false));
    std::stable_sort(bottoms.begin(), bottoms.end(), byPos(false));
    int x = client.left();
    for (QWidget* c : lefts) {
        c->setGeometry(x, client.top(), c->width(), client.height());
        x += c->width();
    }
    // The far groups are packed backwards from the edge, so the last item touches it. In a bar 100
    // wide the count starts at 99, and an item 23 wide lands at x 76.
    int right = client.right() + 1;
    for (auto it = rights.rbegin(); it != rights.rend(); ++it) {
        right -= (*it)->width();
        (*it)->setGeometry(right, client.top(), (*it)->width(), client.height());
    }
    int y = client.top();
    for (QWidget* c : tops) {
        c->setGeometry(client.left(), y, client.width(), c->height());
        y += c->height();
    }
    int bottom = client.bottom() + 1;
    for (auto it = bottoms.rbegin(); it != bottoms.rend(); ++it) {
        bottom -= (*it)->height();
        (*it)->setGeometry(client.left(), bottom, client.width(), (*it)->height());
    }
    m_aligning = false;
}

void TfrToolBar::AdjustBounds()
{
    ArrangeControls();
    int length = 0;
    const bool horizontal = Horizontal();
    for (QWidget* c : ChildWidgets(this))
        if (c->isVisibleTo(this))
            length += horizontal ? c->width() : c->height();
    // Visible items of 11, 23 and 23 pixels make a bar of 61. AlignControls is called outright
    // because Qt holds back the resize event of a hidden widget until it is shown.
    if (horizontal)
        resize(length + 4, height());
    else
        resize(width(), length + 4);
    AlignControls();
}

void TfrToolBar::AddToDock(TfrDock* dock)
{
    // The start position overlaps the dock's inner edge by one pixel, which makes AdjustBounds add
    // a row. On a top dock 27 thick the bar goes to y 26. On a bottom dock of the same size a bar
    // 26 high goes to y -25, which is also 26 from the outer edge.
    int x = 0, y = 0;
    switch (dock->Align()) {
    case alTop: y = dock->height() - 1; break;
    case alBottom: y = 1 - height(); break;
    case alLeft: x = dock->width() - 1; break;
    case alRight: x = 1 - width(); break;
    default: break;
    }
    DockTo(dock, x, y);
}

// Moves the bar into the dock from another dock or from its floating window; x and y are relative
// to the new dock, and AdjustBounds has the last word on the position across it.
void TfrToolBar::DockTo(TfrDock* dock, int x, int y)
{
    hide();
    auto* oldDock = qobject_cast<TfrDock*>(parentWidget());
    if (m_floating && m_floatWindow) {
        TfrFloatWindow* window = m_floatWindow;
        window->hide();
        m_floatWindow = nullptr;
        window->m_bar = nullptr;
        // The bar leaves the window before the window goes, or it would be deleted along with it.
        // The deletion is deferred because this can run inside the window's own DragMove, which
        // still touches its members after TryDock returns.
        setParent(dock);
        window->deleteLater();
        oldDock = nullptr;
    } else {
        setParent(dock);
    }
    if (oldDock && oldDock != dock)
        oldDock->AdjustBounds();
    m_floating = false;
    m_dragBox->show();
    // Turn the bar for its new direction before it is placed.
    const bool vertical = dock->Vertical();
    // A bar of 100 by 26 becomes 26 by 100 for a vertical dock; one that already fits the
    // direction is left alone.
    if (vertical != (height() > width()))
        resize(height(), width());
    ArrangeControls();
    move(x, y);
    // Shown before the dock adjusts, because AdjustBounds passes over hidden bars.
    show();
    dock->AdjustBounds();
}

// Gives the bar a floating window at the screen position x, y. A bar that already has one is only
// moved; otherwise the grip is hidden and the bar is laid out horizontally below the caption
// strip.
void TfrToolBar::MakeFloat(int x, int y)
{
    m_floating = true;
    if (m_floatWindow) {
        m_floatWindow->move(x, y);
        return;
    }
    hide();
    m_dragBox->hide();
    // Taken while the bar still sits in the form: it becomes the owner of the floating window and
    // the place where TryDock later looks for docks.
    QWidget* form = window();
    auto* oldDock = qobject_cast<TfrDock*>(parentWidget());
    auto* floatWindow = new TfrFloatWindow(form, this);
    m_floatWindow = floatWindow;
    setParent(floatWindow);
    if (width() < height())
        resize(height(), width());
    ArrangeControls();
    if (oldDock)
        oldDock->AdjustBounds();
    // The hidden grip's 11 pixels are cut off: a bar 61 long gives a window 50 wide, and never
    // less than 8.
    const int w = std::max(width() - 11, 8);
    floatWindow->setGeometry(frKeepOnScreen(QRect(x, y, w, height() + TfrFloatWindow::CaptionHeight)));
    resize(w, height());
    AlignControls();
    move(0, TfrFloatWindow::CaptionHeight);
    show();
    floatWindow->show();
}

void TfrToolBar::FloatAtCursor()
{
    m_floating = true;
    // The bar's own drag ends here. StartDrag gives the floating window the mouse, so the same
    // press carries on moving it.
    m_dragging = false;
    const QPoint at = CursorPos();
    MakeFloat(at.x(), at.y());
    if (m_floatWindow)
        m_floatWindow->StartDrag(at);
}

// Tries to place the bar at x, y in its dock, pushing it clear of its neighbours, or floats it.
// The result is true when the move was carried out or the bar floats, and false when no place was
// found and nothing moved. DragMove advances its start point only on true.
bool TfrToolBar::MoveInDock(int x, int y)
{
    if (m_floating)
        return true;
    auto* dock = qobject_cast<TfrDock*>(parentWidget());
    if (!dock)
        return false;
    const bool vertical = dock->Vertical();
    // Along the row is "x", across it "y"; a vertical dock swaps them.
    auto along = [vertical](const QWidget* w) { return vertical ? w->y() : w->x(); };
    auto across = [vertical](const QWidget* w) { return vertical ? w->x() : w->y(); };
    auto length = [vertical](const QWidget* w) { return vertical ? w->height() : w->width(); };
    auto thick = [vertical](const QWidget* w) { return vertical ? w->width() : w->height(); };
    int a = vertical ? y : x;
    const int c = vertical ? x : y;
    const int dockLength = vertical ? dock->height() : dock->width();
    bool toFloat = false;
    int corrections = 0;
    int secondPass = 0;
    // One correction can cause another, so the checks repeat up to four times and stop after a
    // pass without any. A bar 100 long wanted at 10 before a neighbour at 150 needs none; wanted
    // at 100 it is pushed to 50, and the next pass confirms that.
    for (int pass = 0; pass < 4; ++pass) {
        corrections = 0;
        if (a < -20) {
            toFloat = true;
            ++corrections;
        }
        if (a < 0) {
            a = 0;
            ++corrections;
        }
        if (a > dockLength - length(this)) {
            a = dockLength - length(this);
            ++corrections;
        }
        if (!toFloat) {
            for (QWidget* other : ChildWidgets(dock)) {
                if (other == this || !other->isVisibleTo(dock))
                    continue;
                // Only bars whose rows overlap across the dock can be in the way; others may share
                // the same stretch along it.
                const bool overlap = (c >= across(other) && c < across(other) + thick(other)) ||
                                     (across(other) >= c && across(other) < c + thick(this));
                if (!overlap)
                    continue;
                if (a >= along(other) && a < along(other) + length(other)) {
                    a = along(other) + length(other);
                    ++corrections;
                } else if (along(other) > a && along(other) < a + length(this)) {
                    a = along(other) - length(this);
                    ++corrections;
                }
            }
        }
        // Corrections still needed in the second pass mean that the gap is too small. A bar 100
        // long in front of a neighbour at 90 is pushed to -10, back to 0 and to -10 again, so the
        // move is refused.
        if (pass == 1)
            secondPass = corrections;
        if (corrections == 0 || toFloat)
            break;
    }
    if (!CanFloat)
        toFloat = false;
    if (!toFloat) {
        if (secondPass > 0)
            return false;
        const int before = dock->Thickness();
        if (vertical)
            move(c, a);
        else
            move(a, c);
        dock->AdjustBounds();
        // Dragged outside the dock, yet the dock kept its thickness: the bar was alone in its row
        // and merely fell back into it, so it floats instead. With RowSize 26, a lone bar pulled
        // from 0 to 26 leaves the dock at 27; had another bar stayed in the row, the dock would
        // have grown to 53.
        const bool beyond = c < 0 || c + thick(this) > before;
        if (beyond && dock->Thickness() == before && CanFloat)
            FloatAtCursor();
        return true;
    }
    FloatAtCursor();
    return true;
}

// Docks the bar when the point, in form coordinates, lies on a visible dock that its Orientation
// allows. The first dock hit decides: when the direction is forbidden, no further dock is tried.
bool TfrToolBar::TryDock(QWidget* form, const QPoint& point)
{
    for (QWidget* w : ChildWidgets(form)) {
        auto* dock = qobject_cast<TfrDock*>(w);
        if (!dock || !dock->isVisible())
            continue;
        const QRect r = dock->geometry();
        if (point.x() < r.left() || point.x() > r.right() + 1 || point.y() < r.top() || point.y() > r.bottom() + 1)
            continue;
        if ((Orientation == toHorzOnly && dock->Vertical()) || (Orientation == toVertOnly && !dock->Vertical()))
            return false;
        int x, y;
        if (dock->Vertical()) {
            // The bar turns tall: its thickness is its present height.
            x = dock->Align() == alLeft ? dock->width() - 1 : 1 - height();
            // The bar's present width becomes its length after the turn. In a dock 500 high, a bar
            // 120 wide is kept between 0 and 380.
            y = std::clamp(point.y() - r.top(), 0, std::max(0, dock->height() - width()));
        } else {
            x = std::clamp(point.x() - r.left(), 0, std::max(0, dock->width() - width()));
            y = dock->Align() == alTop ? dock->height() - 1 : 1 - height();
        }
        DockTo(dock, x, y);
        // The bar takes over the mouse from the floating window, so the drag goes on inside the
        // dock from the current point without a new press.
        grabMouse();
        m_dragging = true;
        m_dragStart = CursorPos();
        return true;
    }
    return false;
}

void TfrToolBar::DragDown(const QPoint& global)
{
    g_cursor = global;
    m_dragStart = global;
    m_dragging = true;
}

void TfrToolBar::DragMove(const QPoint& global)
{
    g_cursor = global;
    if (!m_dragging)
        return;
    if (m_floating) {
        m_dragging = false;
        return;
    }
    auto* dock = qobject_cast<TfrDock*>(parentWidget());
    if (!dock)
        return;
    const QPoint d = global - m_dragStart;
    const bool vertical = dock->Vertical();
    const int acrossRaw = vertical ? d.x() : d.y();
    // Across the dock the bar moves in whole rows, and the division drops the remainder towards
    // zero. With RowSize 26, a pull of 30 moves it by 26 and a pull of -20 by nothing.
    const int acrossStep = acrossRaw / dock->RowSize * dock->RowSize;
    const int alongStep = vertical ? d.y() : d.x();
    if (acrossStep == 0 && alongStep == 0)
        return;
    const int dx = vertical ? acrossStep : alongStep;
    const int dy = vertical ? alongStep : acrossStep;
    if (MoveInDock(x() + dx, y() + dy)) {
        // The start point advances only by the distance used, so a remainder of 4 pixels counts
        // towards the next row. After a refused move it stays put, and the bar catches up once
        // there is room under the cursor.
        if (dx != 0)
            m_dragStart.rx() += dx;
        if (dy != 0)
            m_dragStart.ry() += dy;
    }
}

void TfrToolBar::DragUp()
{
    m_dragging = false;
    releaseMouse();
}

void TfrToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DockFace());
    if (!m_floating)
        Raised(p, rect().adjusted(0, 0, -1, -1));
}

void TfrToolBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        DragDown(e->globalPosition().toPoint());
}

void TfrToolBar::mouseMoveEvent(QMouseEvent* e) { DragMove(e->globalPosition().toPoint()); }

void TfrToolBar::mouseReleaseEvent(QMouseEvent*) { DragUp(); }

void TfrToolBar::resizeEvent(QResizeEvent*) { AlignControls(); }

void TfrToolBar::childEvent(QChildEvent* e)
{
    QWidget::childEvent(e);
    // A child announces itself from its base constructor, before its own size and alignment are
    // set, so the layout waits for the event loop. With the bar as context, the call is dropped if
    // the bar is gone by then.
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved)
        QTimer::singleShot(0, this, [this] { AlignControls(); });
}

// ---- grip, items -------------------------------------------------------------------------------------------------

TfrDragBox::TfrDragBox(TfrToolBar* bar) : QWidget(bar), m_bar(bar) { resize(11, 11); }

void TfrDragBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DockFace());
    if (m_bar->Horizontal()) {
        for (int x : {2, 5})
            Raised(p, QRect(x, 2, 3, height() - 4));
    } else {
        for (int y : {2, 5})
            Raised(p, QRect(2, y, width() - 4, 3));
    }
}

void TfrDragBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_bar->DragDown(e->globalPosition().toPoint());
}
void TfrDragBox::mouseMoveEvent(QMouseEvent* e) { m_bar->DragMove(e->globalPosition().toPoint()); }
void TfrDragBox::mouseReleaseEvent(QMouseEvent*) { m_bar->DragUp(); }

TfrTBButton::TfrTBButton(QWidget* parent) : TfrSpeedButton(parent)
{
    SetFlat(true);
    frSetControlAlign(this, alLeft);
    // Without a bar the item stays aligned left; with one it follows the bar's dock. A later
    // change of parent is handled in event.
    if (auto* bar = qobject_cast<TfrToolBar*>(parent))
        frSetControlAlign(this, ToolItemAlign(bar));
}

bool TfrTBButton::event(QEvent* e)
{
    AlignOnParent(this, e);
    return TfrSpeedButton::event(e);
}

TfrTBSeparator::TfrTBSeparator(QWidget* parent) : QWidget(parent)
{
    resize(8, 8);
    frSetControlAlign(this, alLeft);
    if (auto* bar = qobject_cast<TfrToolBar*>(parent))
        frSetControlAlign(this, ToolItemAlign(bar));
}

bool TfrTBSeparator::event(QEvent* e)
{
    AlignOnParent(this, e);
    return QWidget::event(e);
}

void TfrTBSeparator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DockFace());
    if (DrawBevel) {
        const TfrAlign a = frControlAlign(this);
        // Aligned top or bottom, the separator sits in a vertical bar, so its groove runs
        // horizontally, across the bar.
        if (a == alTop || a == alBottom) {
            p.setPen(DockShadow());
            p.drawLine(2, height() / 2 - 1, width() - 2, height() / 2 - 1);
            p.setPen(DockHighlight());
            p.drawLine(2, height() / 2, width() - 2, height() / 2);
        } else {
            p.setPen(DockShadow());
            p.drawLine(width() / 2 - 1, 2, width() / 2 - 1, height() - 2);
            p.setPen(DockHighlight());
            p.drawLine(width() / 2, 2, width() / 2, height() - 2);
        }
    }
    if (Designing) {
        p.setPen(QPen(DockShadow(), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

TfrTBPanel::TfrTBPanel(QWidget* parent) : QWidget(parent)
{
    resize(8, 8);
    frSetControlAlign(this, alLeft);
    if (auto* bar = qobject_cast<TfrToolBar*>(parent))
        frSetControlAlign(this, ToolItemAlign(bar));
}

bool TfrTBPanel::event(QEvent* e)
{
    AlignOnParent(this, e);
    return QWidget::event(e);
}

void TfrTBPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DockFace());
    if (Designing) {
        p.setPen(QPen(DockShadow(), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// ---- floating window -------------------------------------------------------------------------------------------

TfrFloatWindow::TfrFloatWindow(QWidget* form, TfrToolBar* bar)
    : QWidget(form, Qt::Tool | Qt::FramelessWindowHint), m_form(form), m_bar(bar)
{
    setObjectName(QStringLiteral("FloatWindow"));
    setWindowTitle(bar->Caption);
}

TfrFloatWindow::~TfrFloatWindow()
{
    // Runs before QWidget deletes the children. A bar still inside then finds no window in its own
    // destructor and does not delete this one again.
    delete m_outline;
    if (m_bar)
        m_bar->m_floatWindow = nullptr;
}

void TfrFloatWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DockFace());
    frPaintCaptionStrip(p, QRect(0, 0, width(), CaptionHeight), font(), windowTitle());
    p.setPen(DockShadow());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Starts a drag in which only the outline follows the cursor; the window stays where it is until
// DragUp. It is also called by FloatAtCursor for a window just made, with no press on the window
// itself.
void TfrFloatWindow::StartDrag(const QPoint& global)
{
    g_cursor = global;
    // The grip point is held within the caption. If the cursor lies left of or above the window,
    // as can happen when frKeepOnScreen has shifted it, the middle of the caption is used.
    m_grab = QPoint(std::min(global.x() - x(), width() - 1), std::min(global.y() - y(), CaptionHeight - 1));
    if (m_grab.x() < 0 || m_grab.y() < 0)
        m_grab = QPoint(width() / 2, CaptionHeight / 2);
    m_dragRect = QRect(global - m_grab, size());
    m_dragging = true;
    QApplication::processEvents();
    if (!m_outline)
        m_outline = new TfrDragOutline(this);
    m_outline->setGeometry(m_dragRect);
    m_outline->show();
    m_outline->raise();
    grabMouse();
}

void TfrFloatWindow::DragMove(const QPoint& global)
{
    g_cursor = global;
    if (!m_dragging)
        return;
    m_outline->hide();
    m_dragRect.moveTopLeft(global - m_grab);
    // Once docked, the bar has left and this window is hidden and waiting for deletion, so the
    // drag ends without showing the outline again.
    if (m_bar && m_form && m_bar->TryDock(m_form, m_form->mapFromGlobal(global))) {
        m_dragging = false;
        releaseMouse();
        return;
    }
    m_outline->setGeometry(m_dragRect);
    m_outline->show();
}

void TfrFloatWindow::DragUp(const QPoint& global)
{
    g_cursor = global;
    if (!m_dragging)
        return;
    m_dragging = false;
    releaseMouse();
    if (m_outline)
        m_outline->hide();
    // The window takes the outline's last place, brought back onto a screen if it was dropped
    // outside all of them.
    move(frKeepOnScreen(m_dragRect).topLeft());
    show();
}

void TfrFloatWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && e->position().y() < CaptionHeight)
        StartDrag(e->globalPosition().toPoint());
}
void TfrFloatWindow::mouseMoveEvent(QMouseEvent* e) { DragMove(e->globalPosition().toPoint()); }
void TfrFloatWindow::mouseReleaseEvent(QMouseEvent* e) { DragUp(e->globalPosition().toPoint()); }

void frPaintCaptionStrip(QPainter& painter, const QRect& strip, const QFont& font, const QString& title)
{
    painter.fillRect(strip, ColorToQColor(clActiveCaption));
    painter.setPen(ColorToQColor(clCaptionText));
    QFont f = font;
    // The text height follows the strip: 16 pixels give letters of 12.
    f.setPixelSize(strip.height() - 4);
    f.setBold(true);
    painter.setFont(f);
    painter.drawText(strip.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
}

TfrDragOutline::TfrDragOutline(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
{
    setObjectName(QStringLiteral("DragOutline"));
    // The outline lets the mouse through and does not take the focus when shown, so the drag
    // underneath is not disturbed.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void TfrDragOutline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(QColor(64, 64, 64), 1, Qt::DotLine));
    for (int i = 0; i < 4; ++i)
        p.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
}

// ---- registry ------------------------------------------------------------------------------------------------

namespace {

QString Key(const QString& sub) { return QStringLiteral("\\") + frRegistryRoot + QStringLiteral("\\") + sub; }

// A missing value, or one whose reading throws a standard exception, gives the default, so a
// damaged entry does not stop a restore.
int ReadInt(TRegistry& reg, const QString& name, int def)
{
    try {
        return reg.ValueExists(name) ? reg.ReadInteger(name) : def;
    } catch (const std::exception&) {
        return def;
    }
}
bool ReadBool(TRegistry& reg, const QString& name, bool def)
{
    try {
        return reg.ValueExists(name) ? reg.ReadBool(name) : def;
    } catch (const std::exception&) {
        return def;
    }
}

}  // namespace

// A rectangle that touches any screen, even by a corner, comes back unchanged. Others move onto
// the primary screen with their size kept.
QRect frKeepOnScreen(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* s : screens)
        if (s->availableGeometry().intersects(rect))
            return rect;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return rect;
    const QRect area = primary->availableGeometry();
    QRect r = rect;
    // On a screen 1920 wide, a window 300 wide at x 2500 lands at 1619. The inner max keeps the
    // upper limit from falling below the lower one when the window is larger than the screen,
    // which std::clamp does not allow.
    r.moveTopLeft(QPoint(std::clamp(rect.x(), area.left(), std::max(area.left(), area.right() - rect.width())),
                         std::clamp(rect.y(), area.top(), std::max(area.top(), area.bottom() - rect.height()))));
    if (!area.intersects(r))
        r.moveTopLeft(area.topLeft());
    return r;
}

void frSaveToolbarState(TfrToolBar* bar)
{
    frSaveToolbarState(bar, bar->GetIsVisible());
}

// Visibility is passed in, so a caller can store a state other than the present one.
void frSaveToolbarState(TfrToolBar* bar, bool visible)
{
    TRegistry reg;
    if (!reg.OpenKey(Key(QStringLiteral("ToolBar\\") + bar->objectName()), true))
        return;
    reg.WriteBool(QStringLiteral("isFloat"), bar->IsFloat());
    reg.WriteBool(QStringLiteral("isVisible"), visible);
    // A floating bar stores its window's place on the screen, a docked one its place within the
    // dock; isFloat tells which is meant on reading.
    const QPoint pos = bar->IsFloat() && bar->FloatWindow() ? bar->FloatWindow()->pos() : bar->pos();
    reg.WriteInteger(QStringLiteral("XPosition"), pos.x());
    reg.WriteInteger(QStringLiteral("YPosition"), pos.y());
    reg.WriteInteger(QStringLiteral("Width"), bar->width());
    reg.WriteInteger(QStringLiteral("Height"), bar->height());
    if (auto* dock = bar->Dock())
        reg.WriteString(QStringLiteral("DockName"), dock->objectName());
}

// Puts one bar back as saved; without an entry the bar is left untouched. The stored size is
// applied before floating or docking, as both decide from it whether the bar needs turning.
void frRestoreToolbarState(TfrToolBar* bar)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(Key(QStringLiteral("ToolBar\\") + bar->objectName())))
        return;
    bar->hide();
    const bool isFloat = ReadBool(reg, QStringLiteral("isFloat"), false);
    const int x = ReadInt(reg, QStringLiteral("XPosition"), bar->x());
    const int y = ReadInt(reg, QStringLiteral("YPosition"), bar->y());
    bar->resize(ReadInt(reg, QStringLiteral("Width"), bar->width()), ReadInt(reg, QStringLiteral("Height"), bar->height()));
    if (isFloat) {
        const QRect r = frKeepOnScreen(QRect(QPoint(x, y), bar->size()));
        bar->MakeFloat(r.x(), r.y());
    } else {
        bar->move(x, y);
        const QString parentName = bar->parentWidget() ? bar->parentWidget()->objectName() : QString();
        QString dockName = parentName;
        if (reg.ValueExists(QStringLiteral("DockName")))
            dockName = reg.ReadString(QStringLiteral("DockName"));
        // A name that is no dock of the window is ignored, as a missing one is.
        QWidget* owner = bar->window();
        auto* dock = owner ? owner->findChild<TfrDock*>(dockName) : nullptr;
        // A bar already in the right dock keeps the position set above and needs no reparenting.
        if (dock && dock != bar->parentWidget())
            bar->DockTo(dock, x, y);
        // The bar's own length only: the dock is re-arranged by the caller once every bar is back. Re-arranged
        // now, with this bar hidden, it would close the bar's row and move the bars not yet restored onto the
        // places the next ones come back to.
        bar->AdjustBounds();
    }
    // Comes last, because MakeFloat and DockTo both show the bar.
    bar->SetIsVisible(ReadBool(reg, QStringLiteral("isVisible"), true));
}

void frSaveFormBounds(QWidget* form)
{
    TRegistry reg;
    // The key is the class name, so all windows of one class share a single entry.
    if (!reg.OpenKey(Key(QStringLiteral("Form\\") + QString::fromLatin1(form->metaObject()->className())), true))
        return;
    // For a maximized window the bounds it would return to are stored, not those of the full
    // screen.
    const QRect r = form->isMaximized() ? form->normalGeometry() : form->geometry();
    reg.WriteInteger(QStringLiteral("XPosition"), r.x());
    reg.WriteInteger(QStringLiteral("YPosition"), r.y());
    reg.WriteInteger(QStringLiteral("Width"), r.width());
    reg.WriteInteger(QStringLiteral("Height"), r.height());
    reg.WriteBool(QStringLiteral("Maximized"), form->isMaximized());
}

bool frRestoreFormBounds(QWidget* form)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(Key(QStringLiteral("Form\\") + QString::fromLatin1(form->metaObject()->className()))))
        return false;
    // Only a stored false changes the window state, and it does so before the geometry is set. A
    // stored true, or no value, leaves the state as the caller had it.
    if (!ReadBool(reg, QStringLiteral("Maximized"), true))
        form->setWindowState(form->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    const QRect r(ReadInt(reg, QStringLiteral("XPosition"), form->x()),
                  ReadInt(reg, QStringLiteral("YPosition"), form->y()),
                  ReadInt(reg, QStringLiteral("Width"), form->width()),
                  ReadInt(reg, QStringLiteral("Height"), form->height()));
    form->setGeometry(frKeepOnScreen(r));
    return true;
}
