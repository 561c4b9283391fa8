/*
 * Connects a TfrDesignDocument to a Qt widget: mouse and drag events become calls on the document,
 * and the page is painted from the document's state. After such a call the handlers repaint
 * through UpdateChanges, and the mouse actions also refresh the cursor and tell the designer
 * through the callbacks. OverlayRegion and DrawOverlays must agree: the region has to cover what
 * is painted in the same state, or traces of old marks stay on the screen. Painting goes in the
 * order background, objects, overlays, inside the region Qt asks for.
 */
#include "report/designer/ui/FR_DesgnPage.h"

#include "platform/Canvas.h"
#include "report/designer/ui/FR_Flds1.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// An odd size centres the dot: 5 / 2 = 2 pixels lie on each side of the point's own pixel.
constexpr int kDsgHandle = 5;  // the handle dots' size

QRect DsgViewRect(const TfrView* v)
{
    return QRect(v->Left, v->Top, v->Width, v->Height);
}

// Where the handle dots of one selected object go.
QList<QPoint> DsgHandlePoints(const TfrView* v, bool single)
{
    const int x = v->Left, y = v->Top, r = v->Left + v->Width, b = v->Top + v->Height;
    // The order matters to DrawOverlays, which takes point 3 as the bottom-right corner. A view
    // without width or height keeps this first point alone, so it has no point 3.
    QList<QPoint> points{{x, y}};
    if (v->Width != 0 && v->Height != 0) {
        points << QPoint(r, y) << QPoint(x, b) << QPoint(r, b);
        if (single)
            points << QPoint(x + v->Width / 2, y) << QPoint(x + v->Width / 2, b) << QPoint(x, y + v->Height / 2)
                   << QPoint(r, y + v->Height / 2);
    }
    return points;
}

// The line tool's cursor: a pencil whose tip is the hot spot.
QCursor DsgPencilCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xFF, 0xD0, 0x40));
    p.drawPolygon(QPolygon({QPoint(5, 22), QPoint(20, 7), QPoint(24, 11), QPoint(9, 26)}));
    p.setBrush(QColor(0xF0, 0xC8, 0xA0));
    p.drawPolygon(QPolygon({QPoint(5, 22), QPoint(9, 26), QPoint(1, 30)}));
    p.setBrush(QColor(0xE0, 0x60, 0x60));
    p.drawPolygon(QPolygon({QPoint(20, 7), QPoint(23, 4), QPoint(27, 8), QPoint(24, 11)}));
    // The painter has to be finished before the pixmap is copied into the cursor. The hot spot (1,
    // 30) is the outermost corner of the second polygon.
    p.end();
    return QCursor(pixmap, 1, 30);
}

QCursor DsgCursor(TfrDsgCursor c)
{
    if (c == TfrDsgCursor::Pencil) {
        // Built once, at the first use, because a QPixmap needs the application object to exist.
        static const QCursor pencil = DsgPencilCursor();
        return pencil;
    }
    switch (c) {
    case TfrDsgCursor::Cross: return Qt::CrossCursor;
    case TfrDsgCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case TfrDsgCursor::SizeNESW: return Qt::SizeBDiagCursor;
    case TfrDsgCursor::SizeNS: return Qt::SizeVerCursor;
    case TfrDsgCursor::SizeWE: return Qt::SizeHorCursor;
    case TfrDsgCursor::HSplit: return Qt::SplitHCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

int frDsgButtons(Qt::MouseButtons buttons)
{
    // Buttons other than left and right give 0, which the press and release handlers take as
    // nothing to do.
    return (buttons & Qt::LeftButton ? dbLeft : 0) | (buttons & Qt::RightButton ? dbRight : 0);
}

int frDsgModifiers(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? dmShift : 0) | (modifiers & Qt::ControlModifier ? dmCtrl : 0) |
           (modifiers & Qt::AltModifier ? dmAlt : 0);
}

TfrDesignerPage::TfrDesignerPage(TfrDesignDocument& document, QWidget* parent)
    : QWidget(parent), Document(document)
{
    setObjectName(QStringLiteral("TfrDesignerPage"));
    // Without tracking, moves would arrive only while a button is held and the cursor could not
    // follow what lies under the mouse.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Qt does not clear the area before an opaque paint, so DrawBackground has to fill the whole
    // clip.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

QRegion TfrDesignerPage::OverlayRegion() const
{
    const TfrDesignDocument& d = Document;
    if (!d.Page())
        return QRegion();
    const bool down = d.MouseIsDown();
    // The margins added below cover the handle dots: on the right a dot centred at Left + Width
    // reaches Left + Width + 2, and the grown rectangle ends at Left + Width + 3.
    QList<QRect> marks;
    if (!down || d.SelectionMode == 0) {
        // Handles when idle, outlines while dragging in outline mode.
        for (const TfrView* v : d.Page()->Objects())
            if (v->Selected)
                marks.append(DsgViewRect(v).adjusted(-3, -3, 4, 4));
    }
    QRegion region = DsgRegionOf(marks);
    const TfrRectL r = d.SelectionRect().Normalized();
    // The frame's pen marks the pixels from Left to Left + Width, and this rectangle goes one
    // further on each side: with Left 10 and Width 20 the frame covers 10 to 30, the region 9 to
    // 31.
    const QRect sel(r.Left - 1, r.Top - 1, r.Width() + 3, r.Height() + 3);
    if (d.RubberBand() || d.ShowSelectionRect() || d.FieldDragging())
        region += sel;
    if (down && d.Cursor() == TfrDsgCursor::Pencil)
        region += sel.adjusted(-4, -4, 4, 4);
    if (down && d.Cursor() == TfrDsgCursor::HSplit) {
        const TfrRectL& s = d.SplitLine();
        region += QRect(s.Left - 1, s.Top - 1, 3, s.Bottom - s.Top + 3);
    }
    return region;
}

void TfrDesignerPage::UpdateChanges()
{
    const QRegion now = OverlayRegion();
    // The old overlay area wipes the marks painted before, the new one shows those of the current
    // state. The dirty region has to be read before ClearDirty.
    const QRegion area = Document.DirtyRegion() + m_overlay + now;
    Document.ClearDirty();
    m_overlay = now;
    if (!area.isEmpty())
        update(area);
}

void TfrDesignerPage::AfterAction(const QPoint& mouse)
{
    setCursor(DsgCursor(Document.Cursor()));
    UpdateChanges();
    if (OnMouseAction)
        OnMouseAction(mouse);
}

void TfrDesignerPage::mousePressEvent(QMouseEvent* event)
{
    const int button = frDsgButtons(event->button());
    if (!button || !Document.Page())
        return;
    Document.MouseDown(event->position().toPoint(), button, frDsgModifiers(event->modifiers()));
    AfterAction(event->position().toPoint());
    // The menu comes last, when the document has handled the press and OnMouseAction has run, so
    // it opens on the state the press left behind.
    if (button == dbRight && OnPopup)
        OnPopup(event->globalPosition().toPoint());
}

void TfrDesignerPage::mouseMoveEvent(QMouseEvent* event)
{
    if (!Document.Page())
        return;
    Document.MouseMove(event->position().toPoint(), frDsgButtons(event->buttons()),
                       frDsgModifiers(event->modifiers()));
    if (Document.MouseIsDown()) {
        setCursor(DsgCursor(Document.Cursor()));
        UpdateChanges();
        if (OnDragStep)
            OnDragStep(event->position().toPoint());
    } else {
        AfterAction(event->position().toPoint());
    }
    const TfrDsgCursor c = Document.Cursor();
    // With the rubber band and these cursors ruled out, a move or a resize remains. The buttons
    // are compared for equality, so a second held button stops the scrolling.
    const bool dragging = Document.MouseIsDown() && !Document.RubberBand() && c != TfrDsgCursor::Cross &&
                          c != TfrDsgCursor::Pencil && c != TfrDsgCursor::HSplit;
    if (dragging && event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && OnAutoScroll)
        OnAutoScroll(event->position().toPoint());
}

void TfrDesignerPage::mouseReleaseEvent(QMouseEvent* event)
{
    const int button = frDsgButtons(event->button());
    if (!button || !Document.Page())
        return;
    Document.MouseUp(event->position().toPoint(), button, frDsgModifiers(event->modifiers()));
    AfterAction(event->position().toPoint());
}

void TfrDesignerPage::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the double-click in place of the second press; the press handler never sees it.
    if (event->button() != Qt::LeftButton || !Document.Page())
        return;
    // The release after a double-click still arrives in mouseReleaseEvent, so the document gets a
    // MouseUp there without a MouseDown from this widget.
    Document.DoubleClick(frDsgModifiers(event->modifiers()));
    AfterAction(event->position().toPoint());
}

void TfrDesignerPage::leaveEvent(QEvent*)
{
    Document.MouseLeave();
    UpdateChanges();
}

void TfrDesignerPage::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(frFieldMimeType)) &&
        Document.DragFieldOver(event->position().toPoint())) {
        event->acceptProposedAction();
        UpdateChanges();
    } else {
        event->ignore();
    }
}

void TfrDesignerPage::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(frFieldMimeType)) &&
        Document.DragFieldOver(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
    UpdateChanges();
}

void TfrDesignerPage::dragLeaveEvent(QDragLeaveEvent*)
{
    Document.MouseLeave();
    UpdateChanges();
}

void TfrDesignerPage::dropEvent(QDropEvent* event)
{
    // data() gives an empty array when the format is absent, so the test for an empty name also
    // refuses foreign drags.
    const QString field = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(frFieldMimeType)));
    if (field.isEmpty() || !Document.DragFieldOver(event->position().toPoint())) {
        event->ignore();
        return;
    }
    // DropField takes no point; the DragFieldOver call in the test above has just given the
    // document the drop position.
    Document.DropField(field);
    event->acceptProposedAction();
    UpdateChanges();
    if (OnMouseAction)
        OnMouseAction(event->position().toPoint());
}

void TfrDesignerPage::paintEvent(QPaintEvent* event)
{
    if (NoPaint || !Document.Page())
        return;
    ++PaintCount;
    LastPainted = event->region();
    TCanvas canvas(this);
    QPainter& p = *canvas.Painter();
    p.setClipRegion(event->region());
    const QRect clip = event->rect();
    frOutputMode = 0;
    DrawBackground(p, clip);
    // A copy: an object may add objects of its own to the page while it draws (the cross-tab its templates).
    const QList<TfrView*> objects = Document.Page()->Objects();
    for (TfrView* v : objects) {
        // The object's region, not its rectangle: a band's title lies above the band.
        const QRect area = v->CreateClipRegion(false).boundingRect().adjusted(-2, -2, 3, 3);
        // The clip is only the bounding box of the region, so the second test skips objects lying
        // between separate areas to be repainted.
        if (!area.intersects(clip) || !event->region().intersects(area))
            continue;
        // The page is shown at real size from the widget's corner. The clip test and the overlays
        // use the objects' plain coordinates, so a scale or offset left in the object would draw
        // it elsewhere.
        v->ScaleX = v->ScaleY = 1.0;
        v->OffsX = v->OffsY = 0;
        v->IsPrinting = false;
        // Pens, brushes and clips set by one object must not reach the next one or the overlays.
        p.save();
        v->Draw(canvas);
        p.restore();
    }
    DrawOverlays(p);
}

void TfrDesignerPage::DrawBackground(QPainter& p, const QRect& clip)
{
    p.fillRect(clip, PageColor);
    const int step = Document.GridSize;
    if (ShowGrid && step > 0) {
        p.setPen(Qt::black);
        // Starts on the grid line at or before the clip, so a partial repaint puts the dots where
        // a full one does: with step 8 and a left edge of 23 it is 23 - 7 = 16.
        const int x0 = clip.left() - clip.left() % step, y0 = clip.top() - clip.top() % step;
        QList<QPoint> dots;
        for (int y = y0; y <= clip.bottom(); y += step)
            for (int x = x0; x <= clip.right(); x += step)
                dots.append(QPoint(x, y));
        p.drawPoints(dots.constData(), static_cast<int>(dots.size()));
    }
    const TfrPage* page = Document.Page();
    if (page->PageType != 0)
        return;
    QPen grey(QColor(0x80, 0x80, 0x80));
    grey.setWidth(1);
    p.setPen(grey);
    p.setBrush(Qt::NoBrush);
    const int l = page->LeftMargin, t = page->TopMargin;
    const int r = page->PrnInfo.PageWidth - page->RightMargin, b = page->PrnInfo.PageHeight - page->BottomMargin;
    if (page->UseMargins)
        p.drawRect(QRect(QPoint(l, t), QPoint(r, b)));
    if (page->Columns >= 2) {
        auto* writable = const_cast<TfrPage*>(page);
        // The gaps are taken off before dividing: 700 between the margins, two columns and a gap
        // of 20 give (700 - 20) / 2 = 340, and the second column starts 360 after the first. The
        // result is stored in the page, where the loop below reads it.
        writable->ColumnWidth = (r - l - (page->Columns - 1) * page->ColumnGap) / page->Columns;
        QPen dotted = grey;
        dotted.setStyle(Qt::DotLine);
        p.setPen(dotted);
        for (int i = 0, x = l; i < page->Columns; ++i, x += page->ColumnWidth + page->ColumnGap)
            p.drawRect(QRect(QPoint(x, -1), QPoint(x + page->ColumnWidth + 1, page->PrnInfo.PageHeight + 1)));
    }
}

void TfrDesignerPage::DrawOverlays(QPainter& p)
{
    const TfrDesignDocument& d = Document;
    p.setBrush(Qt::NoBrush);
    const QColor silver(0xC0, 0xC0, 0xC0);
    if (!d.MouseIsDown()) {
        const bool single = d.SelectionCount() == 1;
        // -1 equals no index, so no corner is marked unless the multiple selection is valid.
        const int resize = d.MultiSelectionValid() ? d.ResizeIndex() : -1;
        const QList<TfrView*>& objects = d.Page()->Objects();
        for (int i = 0; i < objects.size(); ++i) {
            const TfrView* v = objects.at(i);
            if (!v->Selected)
                continue;
            const QList<QPoint> points = DsgHandlePoints(v, single);
            for (int n = 0; n < points.size(); ++n) {
                const bool resizeCorner = i == resize && n == 3;
                const QRect dot(points.at(n).x() - kDsgHandle / 2, points.at(n).y() - kDsgHandle / 2, kDsgHandle,
                                kDsgHandle);
                // A black square with a white 3 by 3 centre; the resize corner uses one colour for
                // both and comes out solid.
                p.fillRect(dot, resizeCorner ? QColor(0x00, 0x80, 0x80) : Qt::black);
                p.fillRect(dot.adjusted(1, 1, -1, -1), resizeCorner ? QColor(0x00, 0x80, 0x80) : Qt::white);
            }
        }
    } else if (d.SelectionMode == 0) {
        p.setPen(silver);
        for (const TfrView* v : d.Page()->Objects())
            if (v->Selected)
                p.drawRect(QRect(v->Left, v->Top, v->Width, v->Height));
    }
    const TfrRectL r = d.SelectionRect().Normalized();
    if (d.RubberBand() || d.ShowSelectionRect() || d.FieldDragging()) {
        QPen pen(QColor(0x60, 0x60, 0x60));
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
    }
    if (d.MouseIsDown() && d.Cursor() == TfrDsgCursor::Pencil) {
        // Not normalized, unlike r: the line has to start at Left, Top even when it is drawn
        // upwards or to the left. The longer side picks the direction, so Width 10 and Height -40
        // give a vertical line, and equal sides do too.
        const TfrRectL& s = d.SelectionRect();
        QPen pen(Qt::black);
        // A width such as 0.3 rounds to 0 and is raised to one pixel.
        pen.setWidth(std::max(1, static_cast<int>(std::lround(frLastAttributes.LineWidth))));
        p.setPen(pen);
        if (std::abs(s.Height()) >= std::abs(s.Width()))
            p.drawLine(s.Left, s.Top, s.Left, s.Bottom);
        else
            p.drawLine(s.Left, s.Top, s.Right, s.Top);
    }
    if (d.MouseIsDown() && d.Cursor() == TfrDsgCursor::HSplit) {
        p.setPen(silver);
        const TfrRectL& s = d.SplitLine();
        p.drawLine(s.Left, s.Top, s.Left, s.Bottom);
    }
}
