#pragma once
// Dockable tool bars: docks along the edges of a form stacking bars in rows, bars dragged along and across rows
// by their grip or free area, pulled out into a floating tool window and dropped back into any dock; and the
// registry persistence of bar states and window bounds.
#include "report/engine/ui/FR_SpeedButton.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QFont;
class QLabel;
class QPainter;
class TfrFloatWindow;
class TfrDragOutline;

enum TfrAlign : int { alNone = 0, alTop, alBottom, alLeft, alRight };
enum TfrOrientation : int { toAny = 0, toVertOnly, toHorzOnly };

// The alignment of a control inside a tool bar (kept with the control).
TfrAlign frControlAlign(const QWidget* control);
void frSetControlAlign(QWidget* control, TfrAlign align);

class TfrDock : public QWidget {
    Q_OBJECT
public:
    TfrDock(QWidget* form, TfrAlign align);

    TfrAlign Align() const { return m_align; }
    bool Vertical() const { return m_align == alLeft || m_align == alRight; }
    int RowSize = 26;
    // Height of a top or bottom dock, width of a left or right one.
    int Thickness() const { return Vertical() ? width() : height(); }
    bool Designing = false;

    // Closes empty rows, opens a row for a bar placed outside, and takes the thickness its bars need.
    void AdjustBounds();

    // Places the form's docks along its edges (top and bottom across the whole width, left and right between
    // them); returns the rectangle left for the rest of the form.
    static QRect AlignDocks(QWidget* form);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetThickness(int thickness);
    TfrAlign m_align;
};

class TfrToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TfrToolBar(QWidget* parent = nullptr);
    ~TfrToolBar() override;

    bool CanFloat = true;
    TfrOrientation Orientation = toAny;
    QString Caption;

    bool IsFloat() const { return m_floating; }
    TfrFloatWindow* FloatWindow() const { return m_floatWindow; }
    QWidget* DragBox() const { return m_dragBox; }
    // The dock the bar sits in (none while floating).
    TfrDock* Dock() const;
    bool Horizontal() const;

    bool GetIsVisible() const;
    void SetIsVisible(bool visible);

    void ArrangeControls();
    void AdjustBounds();
    // Places the aligned controls in the bar's client area.
    void AlignControls();
    void AddToDock(TfrDock* dock);
    void DockTo(TfrDock* dock, int x, int y);
    void MakeFloat(int x, int y);
    void FloatAtCursor();
    // Moves the bar in its dock (dock coordinates); false when refused.
    bool MoveInDock(int x, int y);
    // Docks the floating bar into the form's dock under `point` (form coordinates); false when none takes it.
    bool TryDock(QWidget* form, const QPoint& point);

    // The drag handlers of the bar and its grip (points in the bar's coordinates, global cursor).
    void DragDown(const QPoint& global);
    void DragMove(const QPoint& global);
    void DragUp();
    bool Dragging() const { return m_dragging; }

    // The last cursor position the bar saw (global): where it floats.
    static QPoint CursorPos();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    friend class TfrFloatWindow;
    bool m_floating = false;
    TfrFloatWindow* m_floatWindow = nullptr;
    QWidget* m_dragBox;
    bool m_dragging = false;
    QPoint m_dragStart;
    bool m_aligning = false;
};

// The grip of a tool bar.
class TfrDragBox : public QWidget {
    Q_OBJECT
public:
    explicit TfrDragBox(TfrToolBar* bar);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TfrToolBar* m_bar;
};

// A flat button of a tool bar.
class TfrTBButton : public TfrSpeedButton {
    Q_OBJECT
public:
    explicit TfrTBButton(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};

// A separator between tool-bar buttons.
class TfrTBSeparator : public QWidget {
    Q_OBJECT
public:
    explicit TfrTBSeparator(QWidget* parent = nullptr);
    bool DrawBevel = true;
    bool Designing = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

// A panel on a tool bar hosting other controls.
class TfrTBPanel : public QWidget {
    Q_OBJECT
public:
    explicit TfrTBPanel(QWidget* parent = nullptr);
    bool Designing = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

// The floating window of a bar: a frameless tool window of the form with its own caption strip, dragged by it
// with an outline; dropped over a dock, the bar docks there.
class TfrFloatWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int CaptionHeight = 14;
    TfrFloatWindow(QWidget* form, TfrToolBar* bar);
    ~TfrFloatWindow() override;

    TfrToolBar* ToolBar() const { return m_bar; }
    QWidget* Form() const { return m_form; }
    bool Dragging() const { return m_dragging; }
    QRect DragRect() const { return m_dragRect; }
    TfrDragOutline* Outline() const { return m_outline; }
    // Starts the outline at the cursor (global), following the mouse from now on.
    void StartDrag(const QPoint& global);
    void DragMove(const QPoint& global);
    void DragUp(const QPoint& global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class TfrToolBar;
    QWidget* m_form;
    TfrToolBar* m_bar;
    bool m_dragging = false;
    QRect m_dragRect;
    QPoint m_grab;  // cursor offset inside the window when the drag started
    TfrDragOutline* m_outline = nullptr;
};

// The caption strip of a floating tool window: the active caption's colours, its title bold at the left, 4 pixels
// lower than the strip.
void frPaintCaptionStrip(QPainter& painter, const QRect& strip, const QFont& font, const QString& title);

// The outline that follows a dragged floating bar: four nested rectangles in a frameless window of its own.
class TfrDragOutline : public QWidget {
    Q_OBJECT
public:
    explicit TfrDragOutline(QWidget* owner);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The registry key below the current user under which bars and windows are kept.
extern QString frRegistryRoot;

void frSaveToolbarState(TfrToolBar* bar);
// The same with the bar's visibility given: a form that put its floating bars away with itself keeps them shown.
void frSaveToolbarState(TfrToolBar* bar, bool visible);
// Puts a bar back as saved; a docked bar's dock is left for the caller to re-arrange (TfrDock::AdjustBounds) once
// all its bars are back.
void frRestoreToolbarState(TfrToolBar* bar);
void frSaveFormBounds(QWidget* form);
// False when the registry keeps no bounds for the form (it is left where it is).
bool frRestoreFormBounds(QWidget* form);
// A rectangle moved, when it lies on no available screen, onto the primary screen's available area.
QRect frKeepOnScreen(const QRect& rect);
