#pragma once
// The design surface: shows the document's page at its real size and turns Qt's mouse events into the document's
// operations. Handles, outlines, the rubber band, the phantom rectangle, the split line and the line being drawn
// are painted over the page from the document's state; a change repaints only the areas it touched.
#include "report/designer/core/FR_DesgnCore.h"

#include <QRegion>
#include <QWidget>

#include <functional>

class QPainter;

class TfrDesignerPage : public QWidget {
    Q_OBJECT
public:
    TfrDesignerPage(TfrDesignDocument& document, QWidget* parent);

    TfrDesignDocument& Document;
    bool ShowGrid = true;
    // Set while the designer previews or opens a file: nothing paints.
    bool NoPaint = false;
    // Page background: white on report pages, the page's colour on dialog pages.
    QColor PageColor = Qt::white;

    // Repaints what the document changed and what the overlays covered before and after.
    void UpdateChanges();
    // The areas the overlays (handles, outlines, rubber band, phantom, split line, line preview) cover now.
    QRegion OverlayRegion() const;

    // The right button: the pop-up menu at the global point.
    std::function<void(const QPoint& global)> OnPopup;
    // After every mouse action: the designer refreshes its commands and position box.
    std::function<void(const QPoint& mouse)> OnMouseAction;
    // After each step of a drag (the button held): only what follows the mouse, the commands and the inspector
    // being refreshed when the button is let go.
    std::function<void(const QPoint& mouse)> OnDragStep;
    // While an object is moved or resized with only the left button and no key: the point to bring into view.
    std::function<void(const QPoint& point)> OnAutoScroll;
    // Painting counts (for tests and the benchmark).
    int PaintCount = 0;
    QRegion LastPainted;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // A field dragged from the DB fields window: a text object's rectangle follows it and the drop inserts it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AfterAction(const QPoint& mouse);
    void DrawBackground(QPainter& painter, const QRect& clip);
    void DrawOverlays(QPainter& painter);
    QRegion m_overlay;  // what the overlays covered at the last paint request
};

// The Qt buttons and modifiers as the document takes them.
int frDsgButtons(Qt::MouseButtons buttons);
int frDsgModifiers(Qt::KeyboardModifiers modifiers);
