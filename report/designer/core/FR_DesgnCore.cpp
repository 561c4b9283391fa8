/*
 * Holds the state and the mouse logic of the report designer's page surface, without drawing
 * anything. Hovering picks m_cursor, and this cursor then decides whether a press and the moves
 * after it select, move, resize, scale, split or insert. MouseUp finishes the gesture. Object
 * changes go straight into the views of m_page, while the areas to redraw collect in m_dirty and
 * undo steps go out through OnRecordUndo. m_count, m_anchor and the selection rectangle are
 * derived from the Selected flags, so they have to be refreshed after the flags change.
 */
#include "report/designer/core/FR_DesgnCore.h"

#include "platform/MessageBox.h"
#include "report/designer/core/FR_InspCore.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_ClassView.h"

#include <algorithm>
#include <cmath>

// The look given to newly inserted objects; its font size also sets the height of the phantom
// rectangle and of a new memo.
TfrDesignAttributes frLastAttributes;

namespace {

constexpr quint16 kDsgNoObjectSize = 0x0004;
constexpr quint16 kDsgNoObjectMove = 0x0008;
constexpr quint16 kDsgNoObjectInsert = 0x0020;
// Unlike the three bits above, which are tested in frDesignerRestrictions, this one is tested in
// the Flags of a view.
constexpr quint16 kDsgOnePerPage = 0x2000;

// Halves to the even integer, as everywhere in the designer.
int DsgRound(double v)
{
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

// Both the designer as a whole and the single object can forbid the move; either one is enough.
// DsgCanSize works the same way.
bool DsgCanMove(const TfrView* v)
{
    return !(frDesignerRestrictions & kDsgNoObjectMove) && !(v->Restrictions & frrfDontMove);
}

bool DsgCanSize(const TfrView* v)
{
    return !(frDesignerRestrictions & kDsgNoObjectSize) && !(v->Restrictions & frrfDontSize);
}

bool DsgIsBand(const TfrView* v)
{
    return v->ObjectType == gtBand;
}

// The band type's name as an object base name: the first blank removed, the following letter upper case.
QString DsgBandBaseName(int type)
{
    QString name = frLoadEngineString(55077 + type);
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        name.remove(blank, 1);
        if (blank < name.size())
            name[blank] = name.at(blank).toUpper();
    }
    return name;
}

}  // namespace

void TfrDesignAttributes::Reset()
{
    *this = TfrDesignAttributes();
}

// A rectangle dragged up or to the left has Right below Left or Bottom below Top; sorting the
// edges makes width and height non-negative.
TfrRectL TfrRectL::Normalized() const
{
    return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom)};
}

// Unit 1 is millimetres at 18 points to 5 mm, unit 2 is inches, and other values leave points as
// they are. So 36 points are 10 mm, and 91.44 points are 25.4 mm or 1 inch.
double frPointsToUnits(double points, int units)
{
    switch (units) {
    case 1: return points / 18.0 * 5.0;
    case 2: return points / 18.0 * 5.0 / 25.4;
    default: return points;
    }
}

// The inverse of frPointsToUnits: 10 mm become 10 / 5 * 18 = 36 points.
double frUnitsToPoints(double value, int units)
{
    switch (units) {
    case 1: return value / 5.0 * 18.0;
    case 2: return value * 25.4 / 5.0 * 18.0;
    default: return value;
    }
}

// Points print as whole numbers without a blank, as in 10;20. The other units go through the
// inspector's number format and get a blank after the semicolon.
QString frUnitsPairText(double a, double b, int units)
{
    if (units == 0)
        return QString::number(DsgRound(a)) + QLatin1Char(';') + QString::number(DsgRound(b));
    return frInspFloatText(frPointsToUnits(a, units)) + QStringLiteral("; ") +
           frInspFloatText(frPointsToUnits(b, units));
}

// The grid gives the base size and the font size may replace the height. Grid 18 with font 10
// gives 108 x 18, with font 14 it gives 108 x 24; sizes outside 12 to 16 keep the base height.
QSize frDefaultObjectSize(int gridSize, int fontSize)
{
    int w = gridSize == 18 ? 108 : 96;
    int h = gridSize == 18 ? 18 : 20;
    if (fontSize == 12 || fontSize == 13)
        h = 20;
    else if (fontSize >= 14 && fontSize <= 16)
        h = 24;
    return {w, h};
}

// Empties the page and adds the objects again: the first band of type frbtPage, the other bands,
// the cross bands, then everything else. Order within each group is kept. HitTest searches from
// the end, so an object lying on a band is hit before the band.
void frSortBands(TfrPage& page)
{
    QList<TfrView*> bands, others;
    while (!page.Objects().isEmpty()) {
        TfrView* v = page.Take(0);
        (DsgIsBand(v) ? bands : others).append(v);
    }
    for (qsizetype i = 0; i < bands.size(); ++i)
        if (static_cast<TfrBandView*>(bands.at(i))->BandType() == frbtPage) {
            bands.move(i, 0);
            break;
        }
    QList<TfrView*> cross;
    // The index stays after takeAt, because the next band has moved into that place.
    for (qsizetype i = 0; i < bands.size();)
        if (static_cast<TfrBandView*>(bands.at(i))->IsCross())
            cross.append(bands.takeAt(i));
        else
            ++i;
    for (TfrView* v : bands + cross + others)
        page.Add(v);
}

// ---- page and selection ----------------------------------------------------------------------------------------

void TfrDesignDocument::SetPage(TfrPage* page)
{
    // The anchor belongs to the old page, so it is dropped before SetCount, which would read its
    // Selected flag. UpdateSelectionRect comes last because it relies on the new m_count.
    m_page = page;
    m_anchor = nullptr;
    SetCount();
    ResetState();
    UpdateSelectionRect();
}

bool TfrDesignDocument::IsDialogPage() const
{
    return m_page && m_page->PageType == 1;
}

// Recounts the selected objects and keeps the anchor valid: it is dropped when it is no longer
// selected, and a sole selected object becomes the anchor. A non-null m_anchor must still point to
// a living object here, because its flag is read.
void TfrDesignDocument::SetCount()
{
    m_count = 0;
    if (!m_page)
        return;
    for (TfrView* v : m_page->Objects())
        if (v->Selected)
            ++m_count;
    if (m_count == 0 || (m_anchor && !m_anchor->Selected))
        m_anchor = nullptr;
    if (m_count == 1)
        for (TfrView* v : m_page->Objects())
            if (v->Selected)
                m_anchor = v;
}

// Up to 32 areas are united exactly. From 33 on the result is their bounding rectangle, which
// still covers each area but also the gaps between them.
QRegion DsgRegionOf(const QList<QRect>& areas)
{
    constexpr int kMostRectangles = 32;
    QRegion region;
    if (areas.size() <= kMostRectangles) {
        for (const QRect& r : areas)
            region += r;
        return region;
    }
    QRect bounds;
    for (const QRect& r : areas)
        bounds |= r;
    return QRegion(bounds);
}

// Records the area at the object's present position. Code that changes the geometry therefore
// marks twice, before and after, so that the old place is redrawn as well.
void TfrDesignDocument::MarkObject(const TfrView* view)
{
    // The handles reach 3 pixels beyond the object's area.
    m_dirty.append(const_cast<TfrView*>(view)->CreateClipRegion(false).boundingRect().adjusted(-3, -3, 3, 3));
}

void TfrDesignDocument::MarkSelected()
{
    if (m_page)
        for (const TfrView* v : m_page->Objects())
            if (v->Selected)
                MarkObject(v);
}

QList<TfrView*> TfrDesignDocument::Selected() const
{
    QList<TfrView*> out;
    if (m_page)
        for (TfrView* v : m_page->Objects())
            if (v->Selected)
                out.append(v);
    return out;
}

void TfrDesignDocument::SelectObject(TfrView* view, bool selected)
{
    MarkObject(view);
    view->Selected = selected;
    SetCount();
}

// The marking comes first because MarkSelected finds the objects by the flags cleared below.
// m_selRect is left alone, so callers may set it before this call.
void TfrDesignDocument::UnselectAll()
{
    MarkSelected();
    if (m_page)
        for (TfrView* v : m_page->Objects())
            v->Selected = false;
    m_count = 0;
    m_anchor = nullptr;
    m_resizeIndex = -1;
    m_multi = false;
}

// For use after the selection or the object list was changed from outside. The anchor may already
// be deleted, so it is only looked up by address and dropped before SetCount would dereference it.
void TfrDesignDocument::SelectionUpdated()
{
    if (m_anchor && (!m_page || !m_page->Objects().contains(m_anchor)))
        m_anchor = nullptr;
    SetCount();
    MarkSelected();
    UpdateSelectionRect();
}

void TfrDesignDocument::SelectAll()
{
    // The flags are set first, since MarkSelected and SetCount both work from them.
    if (m_page)
        for (TfrView* v : m_page->Objects())
            v->Selected = true;
    MarkSelected();
    SetCount();
    UpdateSelectionRect();
}

// Prepares scaling of a selection of two or more objects. Each object's geometry is saved in SaveX
// to SaveDY as the fixed base for ScaleStep, and the object holding the common resize handle is
// found. With fewer than two objects m_multi stays false and the handle index -1.
void TfrDesignDocument::UpdateSelectionRect()
{
    m_minX = m_minY = 10000;
    m_resizeIndex = -1;
    m_multi = false;
    if (!m_page || m_count < 2)
        return;
    const QList<TfrView*>& objs = m_page->Objects();
    for (int i = 0; i < objs.size(); ++i) {
        TfrView* v = objs.at(i);
        if (!v->Selected)
            continue;
        v->SaveX = v->Left;
        v->SaveY = v->Top;
        v->SaveDX = v->Width;
        v->SaveDY = v->Height;
        if (m_resizeIndex < 0) {
            m_resizeIndex = i;
        } else {
            const TfrView* r = objs.at(m_resizeIndex);
            const int right = v->Left + v->Width, bestRight = r->Left + r->Width;
            // The object reaching furthest right holds the handle; among equal right edges the
            // lower bottom wins.
            if (right > bestRight || (right == bestRight && v->Top + v->Height > r->Top + r->Height))
                m_resizeIndex = i;
        }
        m_minX = std::min(m_minX, v->Left);
        m_minY = std::min(m_minY, v->Top);
    }
    const TfrView* r = objs.at(m_resizeIndex);
    // The corner is that of the handle's object, not of the union. With A at 0,0 sized 50 x 100
    // and B at 40,0 sized 60 x 20, B holds the handle and the rectangle is 0,0 to 100,20. Both
    // rectangles start equal, which means scale 1.
    m_selRect = m_baseRect = {m_minX, m_minY, r->Left + r->Width, r->Top + r->Height};
    m_multi = true;
}

// ---- hit tests and snapping ------------------------------------------------------------------------------------

int TfrDesignDocument::HitTest(const QPoint& p) const
{
    if (!m_page)
        return -1;
    const QList<TfrView*>& objs = m_page->Objects();
    // Later objects lie on top, so the search runs backwards and returns the topmost hit.
    for (int i = static_cast<int>(objs.size()) - 1; i >= 0; --i) {
        TfrView* v = objs.at(i);
        if (v->Width < 3 || v->Height < 3) {
            // An object thinner than 3 pixels would be hard to hit, so its area grows on all
            // sides. With Left 10 and Width 0 the x values 7 to 13 count as a hit.
            const QRect grown(v->Left - 3, v->Top - 3, v->Width + 7, v->Height + 7);
            if (grown.contains(p))
                return i;
        } else if (v->CreateClipRegion(false).contains(p)) {
            return i;
        }
    }
    return -1;
}

QPoint TfrDesignDocument::SnapToGrid(const QPoint& p) const
{
    if (!GridAlign || GridSize <= 0)
        return p;
    // Integer division cuts towards zero: with grid 8, 15 becomes 8 and -5 becomes 0.
    return {GridSize * (p.x() / GridSize), GridSize * (p.y() / GridSize)};
}

// Goes to the closest grid point, halves to the even multiple: with grid 8, 13 becomes 16 and 20
// (2.5 cells) becomes 16. GridAlign is not looked at here; the caller tests it.
QPoint TfrDesignDocument::SnapToNearest(const QPoint& p) const
{
    if (GridSize <= 0)
        return p;
    return {GridSize * DsgRound(static_cast<double>(p.x()) / GridSize),
            GridSize * DsgRound(static_cast<double>(p.y()) / GridSize)};
}

// Moves p to the nearest object corner on the page if one lies closer than one grid step;
// otherwise p stays unchanged and the result is false. Between equally near corners the first one
// found wins.
bool TfrDesignDocument::SnapToCorner(QPoint& p) const
{
    if (!m_page)
        return false;
    double best = GridSize;
    bool taken = false;
    // Distances are measured from the original point, because p is overwritten by each better
    // corner.
    const QPoint from = p;
    for (const TfrView* v : m_page->Objects()) {
        const QPoint corners[4] = {{v->Left, v->Top},
                                   {v->Left + v->Width, v->Top},
                                   {v->Left + v->Width, v->Top + v->Height},
                                   {v->Left, v->Top + v->Height}};
        for (const QPoint& c : corners) {
            const double d = std::hypot(c.x() - from.x(), c.y() - from.y());
            if (d < best) {
                best = d;
                p = c;
                taken = true;
            }
        }
    }
    return taken;
}

// Cuts a mouse step to whole grid cells and tells whether anything is left to do. Callers advance
// m_last only by the returned step, so the rest is not lost: with grid 8 a step of 13 yields 8,
// and the other 5 count towards the next move.
bool TfrDesignDocument::RelativeStep(int& dx, int& dy, bool snap) const
{
    if (snap && GridSize > 0) {
        // Nothing happens until one axis has covered a full cell. A step of 9,3 with grid 8 then
        // becomes 8,0.
        if (std::abs(dx) < GridSize && std::abs(dy) < GridSize)
            return false;
        dx = dx / GridSize * GridSize;
        dy = dy / GridSize * GridSize;
    }
    return dx != 0 || dy != 0;
}

// ---- tools and states ------------------------------------------------------------------------------------------

void TfrDesignDocument::SetTool(int tool, bool sticky)
{
    m_tool = tool;
    // Only the insertion tools, those from 0 up, can stay active after an insertion.
    m_sticky = tool >= 0 && sticky;
    m_hover = true;
    m_cursor = tool >= 0 ? TfrDsgCursor::Cross : tool == frDsgLineTool ? TfrDsgCursor::Pencil : TfrDsgCursor::Default;
    m_showRect = false;
    if (OnToolChanged)
        OnToolChanged();
}

// Drops a running gesture and returns to the selection tool. The selection itself is not touched.
void TfrDesignDocument::ResetState()
{
    m_down = false;
    m_rubber = false;
    m_hover = true;
    m_corner = 0;
    m_showRect = false;
    m_tool = frDsgSelectTool;
    m_sticky = false;
    m_cursor = TfrDsgCursor::Default;
    if (OnToolChanged)
        OnToolChanged();
}

// The range reaches one pixel further to the right and down: with x0 100 and tolerance 2, x from
// 98 to 103 is accepted.
bool TfrDesignDocument::OnHandle(const QPoint& p, int x0, int y0, int tolerance) const
{
    return x0 - tolerance <= p.x() && p.x() <= x0 + tolerance + 1 && y0 - tolerance <= p.y() &&
           p.y() <= y0 + tolerance + 1;
}

// The cursor chosen here is more than a picture: MouseDown, MouseMove and MouseUp read it to know
// which gesture is meant. One selected object offers eight handles; several offer one common
// handle and the edges where two of them touch.
void TfrDesignDocument::HoverCursor(const QPoint& p)
{
    m_cursor = TfrDsgCursor::Default;
    if (!m_page || m_count == 0)
        return;
    const QList<TfrView*>& objs = m_page->Objects();
    if (m_count == 1) {
        const TfrView* v = nullptr;
        for (const TfrView* o : objs)
            if (o->Selected)
                v = o;
        const int x = v->Left, y = v->Top, r = v->Left + v->Width, b = v->Top + v->Height;
        const int mx = v->Left + v->Width / 2, my = v->Top + v->Height / 2;
        // Corners are tested before the edge middles, so they win where the handles of a small
        // object overlap.
        if (OnHandle(p, x, y, 2) || OnHandle(p, r, b, 2))
            m_cursor = TfrDsgCursor::SizeNWSE;
        else if (OnHandle(p, r, y, 2) || OnHandle(p, x, b, 2))
            m_cursor = TfrDsgCursor::SizeNESW;
        else if (OnHandle(p, mx, y, 2) || OnHandle(p, mx, b, 2))
            m_cursor = TfrDsgCursor::SizeNS;
        else if (OnHandle(p, x, my, 2) || OnHandle(p, r, my, 2))
            m_cursor = TfrDsgCursor::SizeWE;
        return;
    }
    // Several objects share a single handle, at the bottom right of the object found by
    // UpdateSelectionRect.
    if (m_resizeIndex >= 0) {
        const TfrView* r = objs.at(m_resizeIndex);
        if (OnHandle(p, r->Left + r->Width, r->Top + r->Height, 2))
            m_cursor = TfrDsgCursor::SizeNWSE;
    }
    // Looks for two selected objects side by side whose edges meet exactly, with the mouse within
    // two pixels of that edge. A hit replaces the size cursor set above.
    for (TfrView* pv : objs) {
        if (!pv->Selected || DsgIsBand(pv) || pv->ObjectType == gtLine)
            continue;
        const QRect pr(pv->Left, pv->Top, pv->Width, pv->Height);
        if (!pr.contains(p))
            continue;
        const int pl = pv->Left, prt = pv->Left + pv->Width;
        for (TfrView* q : objs) {
            if (q == pv || !q->Selected || DsgIsBand(q))
                continue;
            const int ql = q->Left, qr = q->Left + q->Width;
            if (qr == pl && p.x() >= pl && p.x() <= pl + 2) {
                m_cursor = TfrDsgCursor::HSplit;
                m_splitEdge = pl;
                m_splitLeft = q;
                m_splitRight = pv;
            } else if (ql == prt && p.x() >= prt - 2 && p.x() <= prt) {
                m_cursor = TfrDsgCursor::HSplit;
                m_splitEdge = prt;
                m_splitLeft = pv;
                m_splitRight = q;
            } else {
                continue;
            }
            // The line moves with the mouse while m_splitEdge keeps the starting place; EndSplit
            // takes the difference of the two.
            m_splitLine = {m_splitEdge, pv->Top, m_splitEdge, pv->Top + pv->Height};
            return;
        }
    }
}

// Records one undo step per gesture. MouseDown sets the flag, and the first real step clears it
// here before any geometry changes, so the step holds the old state and a plain click records
// nothing.
void TfrDesignDocument::StartChange()
{
    if (!m_changeStarted)
        return;
    m_changeStarted = false;
    if (OnRecordUndo)
        OnRecordUndo(frukModify);
}

void TfrDesignDocument::MouseDown(const QPoint& pt, int button, int modifiers)
{
    QPoint p = pt;
    // Kept for DoubleClick, which also accepts Ctrl held at the press.
    m_ctrlAtDown = modifiers & dmCtrl;
    if (button == dbRight && m_rubber)
        m_rubber = false;
    m_rubber = false;
    m_down = true;
    m_moved = false;
    if (button == dbLeft && (m_ctrlAtDown || m_cursor == TfrDsgCursor::Cross)) {
        m_rubber = true;
        if (m_cursor == TfrDsgCursor::Cross) {
            p = SnapToGrid(p);
            // The phantom rectangle is kept before m_selRect shrinks to a point. If the press
            // turns out to be a simple click, MouseUp takes its size from here.
            m_baseRect = m_selRect;
        }
        m_selRect = {p.x(), p.y(), p.x(), p.y()};
        UnselectAll();
        m_last = p;
        return;
    }
    if (button == dbLeft && m_cursor == TfrDsgCursor::Pencil) {
        // An object corner within reach has priority over the grid, so that lines join existing
        // objects.
        if (GridAlign && !SnapToCorner(p))
            p = SnapToNearest(p);
        m_selRect = {p.x(), p.y(), p.x(), p.y()};
        UnselectAll();
        m_last = p;
        // InsertLine records its own undo step, so no change step may be pending.
        m_changeStarted = false;
        return;
    }
    // On a handle or a split edge the selection must stay as it is, so the hit test runs only with
    // the default cursor.
    if (m_cursor == TfrDsgCursor::Default) {
        const int hit = HitTest(p);
        if (hit >= 0) {
            TfrView* v = m_page->Objects().at(hit);
            // Marked before the flag changes: an object that Shift takes out of the selection
            // would be missed by MarkSelected.
            MarkObject(v);
            if (modifiers & dmShift) {
                // Shift toggles the object. Without Shift, an object already selected keeps the
                // whole selection, so that several objects can be dragged by one of them.
                v->Selected = !v->Selected;
            } else if (!v->Selected) {
                UnselectAll();
                v->Selected = true;
            }
            SetCount();
        } else {
            UnselectAll();
            if (button == dbLeft) {
                // A left press on empty space starts a selection rectangle and leaves before a
                // change step is armed.
                m_rubber = true;
                m_selRect = {p.x(), p.y(), p.x(), p.y()};
                m_last = p;
                return;
            }
        }
        UpdateSelectionRect();
    }
    if (m_count == 0) {
        m_resizeIndex = -1;
        m_multi = false;
    }
    m_last = p;
    // Arms StartChange and the band handling for the first move that follows.
    m_changeStarted = true;
    m_firstMove = true;
    if (button == dbRight)
        m_down = false;
}

void TfrDesignDocument::MouseMove(const QPoint& pt, int buttons, int modifiers)
{
    QPoint p = pt;
    m_moved = true;
    // Alt reverses the grid setting for the moment: it frees the movement when the grid is on and
    // snaps when it is off.
    const bool snap = GridAlign != bool(modifiers & dmAlt);

    if (!m_down) {
        if (m_tool >= 0) {
            // The phantom rectangle of an insertion tool follows the mouse.
            p = SnapToGrid(p);
            const QSize size = frDefaultObjectSize(GridSize, frLastAttributes.FontSize);
            // A band's phantom takes the full width of the surface.
            const int w = m_tool == gtBand ? SurfaceWidth : size.width();
            m_selRect = {p.x(), p.y(), p.x() + w, p.y() + size.height()};
            m_showRect = true;
            m_hover = false;
            m_cursor = TfrDsgCursor::Cross;
        } else if (m_tool == frDsgLineTool) {
            m_cursor = TfrDsgCursor::Pencil;
        } else {
            HoverCursor(p);
        }
        return;
    }
    if (!(buttons & dbLeft))
        return;

    if (m_rubber) {
        if (m_cursor == TfrDsgCursor::Cross)
            p = SnapToGrid(p);
        // Only the far corner follows the mouse, so the rectangle may be turned over until MouseUp
        // normalizes it.
        m_selRect.Right = p.x();
        m_selRect.Bottom = p.y();
        m_showRect = m_cursor == TfrDsgCursor::Cross;
        return;
    }
    int dx = p.x() - m_last.x();
    int dy = p.y() - m_last.y();
    if (m_cursor == TfrDsgCursor::Pencil) {
        if (!RelativeStep(dx, dy, snap))
            return;
        m_selRect.Right += dx;
        m_selRect.Bottom += dy;
        m_last += QPoint(dx, dy);
        return;
    }
    if (m_count > 1 && m_cursor == TfrDsgCursor::HSplit) {
        // The split line moves only sideways; the objects themselves change at MouseUp, in
        // EndSplit.
        dy = 0;
        if (!RelativeStep(dx, dy, snap))
            return;
        StartChange();
        m_splitLine.Left += dx;
        m_splitLine.Right += dx;
        m_last.rx() += dx;
        return;
    }
    if (!RelativeStep(dx, dy, snap))
        return;
    if (m_count > 1 && m_cursor != TfrDsgCursor::Default) {
        StartChange();
        // Marks the old places; the call after the branches marks the new ones.
        MarkSelected();
        ScaleStep(dx, dy);
    } else if (m_hover && m_count >= 1 && m_cursor == TfrDsgCursor::Default) {
        // The band's objects join the selection before the undo step is taken, so that the step holds them.
        if (m_firstMove && !(modifiers & dmAlt))
            TakeBandObjects();
        m_firstMove = false;
        StartChange();
        MoveStep(dx, dy);
    } else if (m_count == 1 && m_cursor != TfrDsgCursor::Default) {
        StartChange();
        MarkSelected();
        ResizeStep(dx, dy);
    } else {
        return;
    }
    MarkSelected();
    m_last += QPoint(dx, dy);
}

// When a single movable band is dragged, the objects on it are selected too, so they move along.
// Only objects lying wholly within the band count, with touching edges allowed; other bands and
// objects that stick out stay.
void TfrDesignDocument::TakeBandObjects()
{
    if (m_count != 1)
        return;
    const QList<TfrView*>& objs = m_page->Objects();
    TfrView* band = nullptr;
    for (TfrView* v : objs)
        if (v->Selected)
            band = v;
    if (!band || !DsgIsBand(band) || !DsgCanMove(band))
        return;
    for (TfrView* v : objs)
        if (!DsgIsBand(v) && v->Left >= band->Left && v->Top >= band->Top &&
            v->Left + v->Width <= band->Left + band->Width && v->Top + v->Height <= band->Top + band->Height)
            v->Selected = true;
    SetCount();
}

// Objects that may not be moved stay in place while the rest of the selection goes on. This marks
// the old areas, MouseMove the new ones.
void TfrDesignDocument::MoveStep(int dx, int dy)
{
    const QList<TfrView*>& objs = m_page->Objects();
    MarkSelected();
    for (TfrView* v : objs)
        if (v->Selected && DsgCanMove(v)) {
            v->Left += dx;
            v->Top += dy;
        }
}

// Drags one handle of the single selected object. Each size cursor serves two opposite handles, so
// the first step finds the right one from m_last and m_corner keeps it for the following steps.
// The numbers are 1 top left, 2 bottom right, 3 top right, 4 bottom left, 5 left, 6 right, 7 top,
// 8 bottom.
void TfrDesignDocument::ResizeStep(int dx, int dy)
{
    TfrView* v = nullptr;
    for (TfrView* o : m_page->Objects())
        if (o->Selected)
            v = o;
    if (!v || !DsgCanSize(v))
        return;
    const int x = v->Left, y = v->Top, r = v->Left + v->Width, b = v->Top + v->Height;
    const int mx = v->Left + v->Width / 2, my = v->Top + v->Height / 2;
    int used = 0;
    switch (m_cursor) {
    case TfrDsgCursor::SizeNWSE:
        if (m_corner == 2 || (m_corner != 1 && !OnHandle(m_last, x, y, 3))) {
            v->Width += dx;
            v->Height += dy;
            used = 2;
        } else {
            // Moving the top or left side changes position and size by opposite amounts, so the
            // far side stays still.
            v->Left += dx;
            v->Top += dy;
            v->Width -= dx;
            v->Height -= dy;
            used = 1;
        }
        break;
    case TfrDsgCursor::SizeNESW:
        if (m_corner == 3 || (m_corner != 4 && OnHandle(m_last, r, y, 3))) {
            v->Top += dy;
            v->Width += dx;
            v->Height -= dy;
            used = 3;
        } else {
            v->Left += dx;
            v->Width -= dx;
            v->Height += dy;
            used = 4;
        }
        break;
    case TfrDsgCursor::SizeWE:
        if (m_corner == 5 || (m_corner != 6 && OnHandle(m_last, x, my, 3))) {
            v->Left += dx;
            v->Width -= dx;
            used = 5;
        } else {
            v->Width += dx;
            used = 6;
        }
        break;
    case TfrDsgCursor::SizeNS:
        if (m_corner == 7 || (m_corner != 8 && OnHandle(m_last, mx, y, 3))) {
            v->Top += dy;
            v->Height -= dy;
            used = 7;
        } else {
            v->Height += dy;
            used = 8;
        }
        break;
    default:
        return;
    }
    // An edge pulled past its opposite gives a negative size, which is turned positive. Left 100
    // and Width 20 with the left edge moved by 30 give 130 and -10, then 120 and 10. The handle
    // becomes 6, so the next step moves the right edge.
    bool flipped = false;
    if (v->Width < 0) {
        v->Left += v->Width;
        v->Width = -v->Width;
        flipped = true;
    }
    if (v->Height < 0) {
        v->Top += v->Height;
        v->Height = -v->Height;
        flipped = true;
    }
    static const int opposite[9] = {0, 2, 1, 4, 3, 6, 5, 8, 7};
    m_corner = flipped ? opposite[used] : used;
    (void)b;
}

// Scales the selection by the ratio of the current rectangle to the base one. It starts each time
// from the saved geometry and not from the last result, so rounding errors do not add up over a
// long drag.
void TfrDesignDocument::ScaleStep(int dx, int dy)
{
    // A step that would bring the width to zero or below is ignored; the height is checked on its
    // own.
    if (m_selRect.Right + dx > m_selRect.Left)
        m_selRect.Right += dx;
    if (m_selRect.Bottom + dy > m_selRect.Top)
        m_selRect.Bottom += dy;
    // A base of no width or height gives no scale: that axis stays.
    const bool scaleX = m_baseRect.Width() != 0;
    const bool scaleY = m_baseRect.Height() != 0;
    const double kx = scaleX ? static_cast<double>(m_selRect.Width()) / m_baseRect.Width() : 1.0;
    const double ky = scaleY ? static_cast<double>(m_selRect.Height()) / m_baseRect.Height() : 1.0;
    for (TfrView* v : m_page->Objects()) {
        if (!v->Selected || !DsgCanSize(v))
            continue;
        if (scaleX) {
            const double c = (v->SaveX - m_minX) * kx;
            v->Left = m_minX + DsgRound(c);
            // The width is the difference of two rounded edges, so touching objects keep touching.
            // At scale 1.5, objects at 0 and 5, each 5 wide, become 0 to 8 and 8 to 15, with
            // widths 8 and 7.
            v->Width = DsgRound(c + v->SaveDX * kx) - DsgRound(c);
        }
        if (scaleY) {
            const double c = (v->SaveY - m_minY) * ky;
            v->Top = m_minY + DsgRound(c);
            v->Height = DsgRound(c + v->SaveDY * ky) - DsgRound(c);
        }
    }
}

void TfrDesignDocument::MouseUp(const QPoint& p, int button, int modifiers)
{
    if (button != dbLeft)
        return;
    m_down = false;
    if (m_cursor == TfrDsgCursor::Cross) {
        m_hover = true;
        // On a dialog page the empty rectangle is kept, and Insert then uses the control's own
        // size.
        if (m_selRect.Width() == 0 && m_selRect.Height() == 0 && !IsDialogPage())
            m_selRect = m_baseRect;  // a click: the phantom rectangle
        m_selRect = m_selRect.Normalized();
        m_rubber = false;
        // When insertion is forbidden the tool is still finished as usual below.
        if (!(frDesignerRestrictions & kDsgNoObjectInsert))
            Insert();
        if (m_sticky) {
            m_cursor = TfrDsgCursor::Cross;
        } else {
            SetTool(frDsgSelectTool);
        }
        return;
    }
    if (m_cursor == TfrDsgCursor::Pencil) {
        // A press without movement draws no line. The pencil stays active, so further lines can
        // follow.
        if ((m_selRect.Width() != 0 || m_selRect.Height() != 0) && !(frDesignerRestrictions & kDsgNoObjectInsert))
            InsertLine();
        return;
    }
    if (m_rubber) {
        m_rubber = false;
        SelectInRect(m_selRect.Normalized());
        return;
    }
    if (m_moved && m_count > 1 && m_cursor == TfrDsgCursor::HSplit) {
        EndSplit();
    } else if (m_moved && m_count == 1) {
        for (TfrView* v : m_page->Objects())
            if (v->Selected) {
                if (v->Width < 0) {
                    v->Left += v->Width;
                    v->Width = -v->Width;
                }
                if (v->Height < 0) {
                    v->Top += v->Height;
                    v->Height = -v->Height;
                }
                // A plain move keeps the default cursor, so AfterResize runs only after a handle
                // was dragged.
                if (m_cursor != TfrDsgCursor::Default)
                    v->AfterResize();
            }
    } else if (m_moved && m_count > 1) {
        // Saves the new geometry as the base for the next scaling.
        UpdateSelectionRect();
    }
    m_moved = false;
    // The next drag has to find its handle afresh.
    m_corner = 0;
    (void)p;
    (void)modifiers;
}

// Moves the common edge of two neighbours by the distance the split line travelled. With widths
// 100 and 60 and a distance of 20 they become 120 and 40, and the outer edges stay.
void TfrDesignDocument::EndSplit()
{
    const int d = m_splitLine.Left - m_splitEdge;
    TfrView* l = m_splitLeft;
    TfrView* r = m_splitRight;
    // The right object needs permission to move as well, since its Left changes. If a width would
    // drop to zero or below, neither object changes.
    if (l && r && !(frDesignerRestrictions & (kDsgNoObjectSize | kDsgNoObjectMove)) &&
        !(l->Restrictions & frrfDontSize) && !(r->Restrictions & (frrfDontSize | frrfDontMove)) &&
        l->Width + d > 0 && r->Width - d > 0) {
        MarkObject(l);
        MarkObject(r);
        l->Width += d;
        r->Left += d;
        r->Width -= d;
        MarkObject(l);
        MarkObject(r);
    }
    UpdateSelectionRect();
}

// Selects what the rectangle touches, edges included. Its edges must be in order, so the caller
// passes it normalized.
void TfrDesignDocument::SelectInRect(const TfrRectL& r)
{
    UnselectAll();
    auto meets = [&r](const TfrView* v) {
        return v->Left <= r.Right && r.Left <= v->Left + v->Width && v->Top <= r.Bottom &&
               r.Top <= v->Top + v->Height;
    };
    bool any = false;
    for (TfrView* v : m_page->Objects())
        if (!DsgIsBand(v) && meets(v)) {
            v->Selected = true;
            any = true;
        }
    // Bands are taken only if no other object was met; otherwise a rectangle around objects would
    // also pick up the band below them.
    if (!any)
        for (TfrView* v : m_page->Objects())
            if (meets(v))
                v->Selected = true;
    MarkSelected();
    SetCount();
    UpdateSelectionRect();
}

void TfrDesignDocument::DoubleClick(int modifiers)
{
    // A move after the double click must not be taken for a drag.
    m_down = false;
    if (!OnEditObject || m_count > 1)
        return;
    // With nothing selected the handler gets a null object. With several selected the method has
    // already returned.
    if (m_count == 0) {
        OnEditObject(nullptr, false);
        return;
    }
    for (TfrView* v : m_page->Objects())
        if (v->Selected) {
            OnEditObject(v, m_ctrlAtDown || (modifiers & dmCtrl));
            return;
        }
}

void TfrDesignDocument::MouseLeave()
{
    if ((m_tool >= 0 || m_fieldDrag) && m_showRect) {
        // Pushes the phantom far out of sight; the next MouseMove or DragFieldOver computes it
        // anew.
        m_selRect = {m_selRect.Left - 10000, m_selRect.Top - 10000, m_selRect.Right - 10000,
                     m_selRect.Bottom - 10000};
        m_showRect = false;
    }
}

// Shows the phantom memo for a field dragged over the page and keeps its place in m_selRect for
// DropField. False means that the field cannot be dropped here.
bool TfrDesignDocument::DragFieldOver(const QPoint& pt)
{
    if (!m_page || IsDialogPage() || (frDesignerRestrictions & kDsgNoObjectInsert))
        return false;
    // The phantom starts 4 pixels above and left of the snapped point: with grid 8 a mouse at
    // 100,100 snaps to 96,96 and gives 92,92.
    const QPoint p = SnapToGrid(pt) - QPoint(4, 4);
    const QSize size = frDefaultObjectSize(GridSize, frLastAttributes.FontSize);
    m_fieldDrag = true;
    m_selRect = {p.x(), p.y(), p.x() + size.width(), p.y() + size.height()};
    m_showRect = true;
    return true;
}

// Inserts a memo at the place left by DragFieldOver and returns it, or null if no drag came before
// or nothing was inserted. The text is set in brackets, so Name becomes [Name].
TfrView* TfrDesignDocument::DropField(const QString& text)
{
    if (!m_fieldDrag)
        return nullptr;
    m_fieldDrag = false;
    m_showRect = false;
    m_tool = gtMemo;
    const bool edit = EditAfterInsert;
    EditAfterInsert = false;  // a dropped field opens no editor
    const qsizetype before = m_page->Objects().size();
    Insert();
    EditAfterInsert = edit;
    SetTool(frDsgSelectTool);
    // Insert returns nothing, so an unchanged object count shows that it gave up.
    if (m_page->Objects().size() == before)
        return nullptr;
    TfrView* view = nullptr;
    // Insert leaves only the new object selected, which is how it is found here.
    for (TfrView* v : m_page->Objects())
        if (v->Selected)
            view = v;
    if (view)
        view->Memo = QStringList{QStringLiteral("[") + text + QStringLiteral("]")};
    return view;
}

// ---- insertion -------------------------------------------------------------------------------------------------

TfrView* TfrDesignDocument::CreateForTool(int tool)
{
    // Creates the object for a tool without adding it to m_page. Null means that the choice was
    // cancelled or the tool cannot be served, and Insert then leaves the page as it was.
    if (tool == gtBand) {
        int type = frbtMasterData;
        bool subreportPage = false;
        if (Report)
            for (const TfrPage* page : Report->Pages.Pages())
                for (const TfrView* v : page->Objects())
                    if (const auto* sub = dynamic_cast<const TfrSubReportView*>(v))
                        if (sub->SubPage >= 0 && sub->SubPage < Report->Pages.Count() &&
                            Report->Pages[sub->SubPage] == m_page)
                            subreportPage = true;
        if (!OnChooseBandType || !OnChooseBandType(subreportPage, type))
            return nullptr;
        auto* band = static_cast<TfrBandView*>(frCreateObjectByType(gtBand, QString()));
        band->SetBandType(type);
        band->BaseName = DsgBandBaseName(type);
        return band;
    }
    if (tool >= 10) {
        const auto& addIns = frAddIns();
        // Tools from 10 up stand for the registered add-ins: tool 12 is entry 2. A number past the
        // end creates nothing.
        const size_t index = static_cast<size_t>(tool - 10);
        if (index >= addIns.size())
            return nullptr;
        TfrView* view = frCreateObjectByType(gtAddIn, addIns[index].ClassName);
        if (view && (view->Flags & kDsgOnePerPage)) {
            for (const TfrView* other : m_page->Objects())
                if (other->ClassName() == view->ClassName()) {
                    MessageBoxes::Request r;
                    r.caption = frLoadEngineString(55206);
                    r.text = frLoadEngineString(55442).replace(QStringLiteral("%s"), view->ClassName());
                    r.icon = MessageBoxes::Icon::Error;
                    r.buttons = {MessageBoxes::mrOk};
                    MessageBoxes::Show(r);
                    // The object was needed to read its flags and class name; it is on no page
                    // yet, so it is deleted here.
                    delete view;
                    return nullptr;
                }
        }
        return view;
    }
    if (tool == gtSubReport) {
        if (!Report)
            return nullptr;
        auto* sub = static_cast<TfrSubReportView*>(frCreateObjectByType(gtSubReport, QString()));
        // The count before Add is the index of the page added next: with two pages the subreport
        // gets page 2.
        sub->SubPage = Report->Pages.Count();
        Report->Pages.Add();
        return sub;
    }
    if (tool == gtMemo || tool == gtPicture || tool == gtLine)
        return frCreateObjectByType(tool, QString());
    return nullptr;
}

void TfrDesignDocument::Insert()
{
    if (!m_page)
        return;
    // The place is read before the band-type dialog or a message opens: the mouse leaving the surface for them
    // takes the phantom rectangle out of sight.
    TfrRectL r = m_selRect;
    TfrView* view = CreateForTool(m_tool);
    if (!view)
        return;
    // One empty side is enough to replace the whole size: 36 x 36, the default text size for a
    // memo, or the control's own size on a dialog page. The top left corner stays.
    if (r.Width() == 0 || r.Height() == 0) {
        QSize size(36, 36);
        if (view->ObjectType == gtMemo)
            size = frDefaultObjectSize(GridSize, frLastAttributes.FontSize);
        if (IsDialogPage())
            size = QSize(view->Width, view->Height);
        r = {r.Left, r.Top, r.Left + size.width(), r.Top + size.height()};
    }
    UnselectAll();
    view->ParentPage = m_page;
    m_page->Add(view);
    view->CreateUniqueName();
    view->Left = r.Left;
    view->Top = r.Top;
    // An object created with a size of its own keeps it and takes only the position.
    if (view->Width == 0 && view->Height == 0) {
        view->Width = r.Width();
        view->Height = r.Height();
    }
    // A click uses the phantom as wide as the surface, which does not suit a cross band, so it
    // gets a width of 40.
    if (DsgIsBand(view) && static_cast<TfrBandView*>(view)->IsCross() && view->Width > SurfaceWidth - 10)
        view->Width = 40;
    // Add-ins keep their own frame width but take the last colours.
    if (view->ObjectType != gtAddIn)
        view->FrameWidth = frLastAttributes.FrameWidth;
    view->FrameColor = frLastAttributes.FrameColor;
    view->FillColor = frLastAttributes.FillColor;
    if (auto* memo = dynamic_cast<TfrMemoView*>(view)) {
        memo->FrameTyp = frLastAttributes.FrameTyp;
        memo->Font.Name = frLastAttributes.FontName;
        memo->Font.SetSize(frLastAttributes.FontSize);
        memo->Font.Color = frLastAttributes.FontColor;
        memo->Font.Style = frLastAttributes.FontStyle;
        memo->Font.Charset = frLastAttributes.FontCharset;
        memo->Alignment = frLastAttributes.Alignment;
    }
    view->Selected = true;
    MarkObject(view);
    // The band was added at the end and would lie over the objects in hit tests; sorting puts it
    // back among the bands.
    if (DsgIsBand(view))
        frSortBands(*m_page);
    SetCount();
    UpdateSelectionRect();
    // An insertion is recorded after it is done, a modification before it starts (see
    // StartChange).
    if (OnRecordUndo)
        OnRecordUndo(frukInsert);
    if (EditAfterInsert && !dynamic_cast<TfrControl*>(view) && OnEditObject)
        OnEditObject(view, false);
}

void TfrDesignDocument::InsertLine()
{
    TfrView* line = frCreateObjectByType(gtLine, QString());
    if (!line)
        return;
    const TfrRectL& r = m_selRect;
    // Width and height are made positive, and the start moves only along the longer axis. From
    // 100,50 to 40,55 the line gets Left 40, Top 50 and size 60 x 5. From 50,100 to 55,40 it gets
    // Left 50, Top 40 and size 5 x 60.
    int x = r.Left, y = r.Top, w = r.Width(), h = r.Height();
    if (w < 0) {
        w = -w;
        if (std::abs(h) < w)
            x = r.Right;
    }
    if (h < 0) {
        h = -h;
        if (h >= w)
            y = r.Bottom;
    }
    UnselectAll();
    line->ParentPage = m_page;
    m_page->Add(line);
    line->CreateUniqueName();
    line->Left = x;
    line->Top = y;
    line->Width = w;
    line->Height = h;
    line->FrameWidth = frLastAttributes.LineWidth;
    line->FrameColor = frLastAttributes.FrameColor;
    line->Selected = true;
    MarkObject(line);
    SetCount();
    if (OnRecordUndo)
        OnRecordUndo(frukInsert);
}

// ---- position box ----------------------------------------------------------------------------------------------

TfrDesignDocument::PositionTexts TfrDesignDocument::Position(const QPoint& mouse) const
{
    // Fills the texts for the position box. A visible phantom or insertion rectangle comes first,
    // then the single object, then the scaled selection; the mouse position shows only when
    // nothing is selected.
    PositionTexts t;
    t.ShowIcon = m_count > 0 || m_tool >= 0;
    if (m_showRect || (m_rubber && m_cursor == TfrDsgCursor::Cross)) {
        const TfrRectL r = m_selRect.Normalized();
        t.Position = frUnitsPairText(r.Left, r.Top, Units);
        t.Size = frUnitsPairText(r.Width(), r.Height(), Units);
    } else if (m_count == 1) {
        for (const TfrView* v : m_page->Objects())
            if (v->Selected) {
                t.Position = frUnitsPairText(v->Left, v->Top, Units);
                t.Size = frUnitsPairText(v->Width, v->Height, Units);
                // A picture's scale against its own size, in whole per cent.
                const auto* pic = dynamic_cast<const TfrPictureView*>(v);
                // A default QSize has negative sides, so views that are no picture, and empty
                // pictures, fail the test below and get no scale.
                const QSize own = pic && !pic->Picture.IsEmpty() ? pic->Picture.Size() : QSize();
                if (own.width() > 0 && own.height() > 0)
                    t.Scale = QStringLiteral("% ") + QString::number(v->Width * 100 / own.width()) +
                              QLatin1Char(',') + QString::number(v->Height * 100 / own.height());
            }
    } else if (m_count > 1 && m_multi) {
        t.Position = frUnitsPairText(m_minX, m_minY, Units);
        // Percent of the size the selection had when the base was taken: 300 against 200 shows
        // 150. A base side of zero shows 0.
        const int kx = m_baseRect.Width() ? DsgRound(100.0 * m_selRect.Width() / m_baseRect.Width()) : 0;
        const int ky = m_baseRect.Height() ? DsgRound(100.0 * m_selRect.Height() / m_baseRect.Height()) : 0;
        t.Scale = QStringLiteral("% ") + QString::number(kx) + QLatin1Char(',') + QString::number(ky);
    } else if (m_count == 0) {
        t.Position = frUnitsPairText(mouse.x(), mouse.y(), Units);
    }
    return t;
}
