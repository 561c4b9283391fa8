#pragma once
// The design surface without a window: one page of a report with its selection, hit tests, grid snapping and the
// mouse states of the surface (hover, rubber band, insertion, line, move, resize, split) as operations on report
// units, buttons and modifiers. The surface widget turns Qt events into these operations and paints.
#include "platform/Color.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <functional>

class TfrPage;
class TfrReport;
class TfrView;

// A rectangle as left, top, right, bottom (right and bottom may lie left of or above the start while dragging).
struct TfrRectL {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TfrRectL&) const = default;
    TfrRectL Normalized() const;
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

// The cursor the surface shows; it also tells which drag a mouse-down starts.
enum class TfrDsgCursor { Default, Cross, Pencil, SizeNWSE, SizeNESW, SizeNS, SizeWE, HSplit };

// The tools of the objects bar, by the tag of their button: 0 text, 1 picture, 2 band, 3 subreport, 4 line
// object, 10 + n the add-in of registry index n. The select tool and the line-drawing tool stand apart.
inline constexpr int frDsgSelectTool = -1;
inline constexpr int frDsgLineTool = -2;

enum TfrDsgButton { dbLeft = 1, dbRight = 2 };
enum TfrDsgModifier { dmShift = 1, dmCtrl = 2, dmAlt = 4 };

// Undo kinds recorded through the document's hook: an insertion, a deletion, a change, a change of order.
enum TfrUndoKind { frukInsert = 0, frukDelete = 1, frukModify = 2, frukOrder = 3 };

// The designer's display units: 0 pixels, 1 millimetres, 2 inches.
double frPointsToUnits(double points, int units);
double frUnitsToPoints(double value, int units);
// Two numbers as the position box shows them: "x;y" in pixels, "x,xx; y,yy" in millimetres or inches.
QString frUnitsPairText(double a, double b, int units);

// The attributes new objects take, as last used on the tool bars: process-wide, as one designer exists at a time;
// tests reset them.
struct TfrDesignAttributes {
    QString FontName = QStringLiteral("Arial");
    int FontSize = 10;
    int FontStyle = 0;
    TColor FontColor = clBlack;
    int FontCharset = 1;
    int Alignment = 0;
    quint16 FrameTyp = 0;
    float FrameWidth = 1.0f;
    float LineWidth = 2.0f;
    TColor FrameColor = clBlack;
    TColor FillColor = clNone;
    void Reset();
};
extern TfrDesignAttributes frLastAttributes;

// Puts the bands of the page at the back of its object list in their fixed order: every band before every other
// object (relative order kept), the first overlay band first, the cross bands last among the bands.
void frSortBands(TfrPage& page);

// Width and height of a new text object for the grid step and the last font size.
QSize frDefaultObjectSize(int gridSize, int fontSize);

// The region of the areas to repaint. Many areas at once (a whole selection dragged) give the one rectangle
// around them: a region of hundreds of rectangles costs more to build and to paint through than the pixels it spares.
QRegion DsgRegionOf(const QList<QRect>& areas);

class TfrDesignDocument {
public:
    TfrDesignDocument() = default;

    // ---- the page ---------------------------------------------------------------------------------------------
    TfrPage* Page() const { return m_page; }
    void SetPage(TfrPage* page);
    bool IsDialogPage() const;
    // The width of the surface (the page's width on report pages).
    int SurfaceWidth = 0;
    int SurfaceHeight = 0;

    // ---- settings ---------------------------------------------------------------------------------------------
    int GridSize = 8;
    bool GridAlign = true;
    int SelectionMode = 0;  // 1: objects move while dragged; 0: outlines
    int Units = 0;

    // ---- selection --------------------------------------------------------------------------------------------
    int SelectionCount() const { return m_count; }
    TfrView* SelectionAnchor() const { return m_anchor; }
    const TfrRectL& SelectionRect() const { return m_selRect; }
    const TfrRectL& BaseSelectionRect() const { return m_baseRect; }
    bool MultiSelectionValid() const { return m_multi; }
    int ResizeIndex() const { return m_resizeIndex; }
    int MinX() const { return m_minX; }
    int MinY() const { return m_minY; }
    void SelectObject(TfrView* view, bool selected);
    void UnselectAll();
    void SelectAll();
    void UpdateSelectionRect();
    // After the page's objects or their flags changed outside the document: the selection counted again, the
    // anchor kept while it stays selected.
    void SelectionUpdated();
    // The selected objects in list order.
    QList<TfrView*> Selected() const;

    // ---- hit tests and snapping -------------------------------------------------------------------------------
    // Index of the topmost object under the point, -1 when none; objects under 3 pixels wide or high are hit
    // within 3 pixels around them.
    int HitTest(const QPoint& p) const;
    QPoint SnapToGrid(const QPoint& p) const;
    QPoint SnapToNearest(const QPoint& p) const;
    // The nearest object corner closer than one grid step; false when none.
    bool SnapToCorner(QPoint& p) const;
    // A drag step from the last point: applied only when it reaches a grid step in either direction, then
    // truncated to whole steps. False when nothing moves.
    bool RelativeStep(int& dx, int& dy, bool snap) const;

    // ---- mouse ------------------------------------------------------------------------------------------------
    int Tool() const { return m_tool; }
    // Chooses a tool; `sticky` (Shift on the tool button) keeps an insertion tool after an insertion.
    void SetTool(int tool, bool sticky = false);
    bool Sticky() const { return m_sticky; }
    TfrDsgCursor Cursor() const { return m_cursor; }
    bool MouseIsDown() const { return m_down; }
    bool RubberBand() const { return m_rubber; }
    int CornerInUse() const { return m_corner; }
    // The shared edge of a split and the line dragged from it.
    int SplitEdge() const { return m_splitEdge; }
    const TfrRectL& SplitLine() const { return m_splitLine; }
    // Whether the position box shows SelectionRect (an insertion or a moved phantom).
    bool ShowSelectionRect() const { return m_showRect; }

    void MouseDown(const QPoint& p, int button, int modifiers);
    void MouseMove(const QPoint& p, int buttons, int modifiers);
    void MouseUp(const QPoint& p, int button, int modifiers);
    // A double-click: opens the editor of the one selected object (the memo editor with Ctrl) or the page's.
    void DoubleClick(int modifiers);
    // The mouse left the surface: a phantom rectangle or a dragged field goes out of sight.
    void MouseLeave();
    // A field dragged from the DB fields window over the point: a text object's rectangle follows it. False when
    // no insertion is possible (restriction bit, dialog page).
    bool DragFieldOver(const QPoint& p);
    // The field dropped: a text object in that rectangle holding "[" + text + "]" (its editor does not open).
    TfrView* DropField(const QString& text);
    bool FieldDragging() const { return m_fieldDrag; }
    // Escape: back to the select tool, idle.
    void ResetState();

    // ---- repainting ---------------------------------------------------------------------------------------------
    // What changed since the last ClearDirty: the areas (with their handles) of the objects that moved, changed
    // size, were inserted or changed their selection, before and after.
    QRegion DirtyRegion() const { return DsgRegionOf(m_dirty); }
    void ClearDirty() { m_dirty.clear(); }

    // ---- position box -----------------------------------------------------------------------------------------
    struct PositionTexts {
        QString Position;  // at x 20
        QString Size;      // at x 110
        QString Scale;     // at x 170
        bool ShowIcon = false;
    };
    PositionTexts Position(const QPoint& mouse) const;

    // ---- hooks ------------------------------------------------------------------------------------------------
    // Records an undo step of the kind for the selected objects (before the change).
    std::function<void(int kind)> OnRecordUndo;
    // Asks for a band type; false when cancelled. `subreportPage` tells whether the page belongs to a subreport.
    std::function<bool(bool subreportPage, int& bandType)> OnChooseBandType;
    // Opens the editor of an object (`memo`: the memo editor) or, with none, the page's options or script.
    std::function<void(TfrView* view, bool memo)> OnEditObject;
    // The tool changed (chosen, or on its own after an insertion, a dropped field or Escape): the tool bar shows
    // the tool the page works with.
    std::function<void()> OnToolChanged;
    // The report the page belongs to (for subreports); none without one.
    TfrReport* Report = nullptr;
    bool EditAfterInsert = false;

private:
    void SetCount();
    // Adds the areas of the selected objects (or of one object) to the dirty region.
    void MarkSelected();
    void MarkObject(const TfrView* view);
    void HoverCursor(const QPoint& p);
    bool OnHandle(const QPoint& p, int x0, int y0, int tolerance) const;
    void StartChange();
    // A band dragged alone on its first step takes the objects lying wholly inside it.
    void TakeBandObjects();
    void MoveStep(int dx, int dy);
    void ResizeStep(int dx, int dy);
    void ScaleStep(int dx, int dy);
    void Insert();
    void InsertLine();
    void SelectInRect(const TfrRectL& r);
    void EndSplit();
    TfrView* CreateForTool(int tool);

    TfrPage* m_page = nullptr;
    int m_count = 0;
    TfrView* m_anchor = nullptr;
    TfrRectL m_selRect, m_baseRect;
    bool m_multi = false;
    int m_resizeIndex = -1;
    int m_minX = 10000, m_minY = 10000;

    int m_tool = frDsgSelectTool;
    bool m_sticky = false;
    TfrDsgCursor m_cursor = TfrDsgCursor::Default;
    bool m_down = false;
    bool m_moved = false;
    bool m_rubber = false;
    bool m_hover = true;
    bool m_changeStarted = false;
    bool m_firstMove = false;
    bool m_ctrlAtDown = false;
    bool m_showRect = false;
    bool m_fieldDrag = false;
    int m_corner = 0;
    QPoint m_last;
    int m_splitEdge = 0;
    TfrRectL m_splitLine;
    TfrView* m_splitLeft = nullptr;
    TfrView* m_splitRight = nullptr;
    QList<QRect> m_dirty;
};
