/*
 * Shows and drives a bar of stacked headers, at most one of them open, each with a caption strip
 * above a body that holds buttons. The bar keeps the ordered header list, the active header and
 * the hot one, and GetHeaderRect turns them into geometry. Clicks, keys, shortcuts and drags on a
 * header lead to ChangeActiveHeader, which asks OnCanChange, reports the change and lays the
 * headers out again. A header arranges its own buttons and scroll arrows before it paints through
 * an image buffer. Its look comes from the bar's settings while CommonStyle is on, otherwise from
 * its own.
 */
#include "controls/mxOutlookBar.h"

#include "controls/ImgList.h"
#include "controls/mxOLButton.h"

#include <QApplication>
#include <QChildEvent>
#include <QDragMoveEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcutEvent>

namespace {

// The control's own visibility, whatever its parents show.
bool Shown(const QWidget* w)
{
    // A null widget counts as not shown. isVisible() would not do here: it is false for children
    // of a window not yet on the screen, and the layout would then skip them.
    return w && !w->isHidden();
}

QImage NewBuffer(const QWidget* w)
{
    // The image is sized in device pixels and told its ratio, so painting goes on in widget
    // coordinates: 120 by 300 at ratio 2 gives 240 by 600 pixels. The pixels start uninitialised,
    // so the painter has to cover the whole area.
    const qreal dpr = w->devicePixelRatioF();
    QImage buffer(w->size() * dpr, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(dpr);
    return buffer;
}

}  // namespace

// ---- scroll arrows ---------------------------------------------------------------------------------------------

TScrollButton::TScrollButton(QWidget* parent, TArrowStyle style) : TRxSpeedButton(parent)
{
    SetTransparent(false);
    resize(11, 10);
    // An explicit hide keeps Qt from showing the arrow together with its header; from then on
    // UpdateArrows decides.
    hide();
    // Set directly and not through SetArrowStyle, which returns early on an equal value and could
    // leave the button without a glyph.
    m_arrowStyle = style;
    SetGlyph(ArrowGlyph(style));
}

void TScrollButton::SetArrowStyle(TArrowStyle value)
{
    if (value == m_arrowStyle)
        return;
    m_arrowStyle = value;
    SetGlyph(ArrowGlyph(value));
}

QImage TScrollButton::ArrowGlyph(TArrowStyle style)
{
    // A triangle 7 wide and 4 high on a magenta ground; the bottom-left pixel names the transparent colour.
    QImage image(9, 5, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    for (int row = 0; row < 4; ++row) {
        // For the up arrow half runs 0, 1, 2, 3 down the rows, so row 0 sets only x 4 and row 3
        // sets x 1 to 7; the down arrow runs the other way. Row 4 and columns 0 and 8 keep the
        // ground colour in both cases.
        const int half = style == asUp ? row : 3 - row;
        for (int x = 4 - half; x <= 4 + half; ++x)
            image.setPixel(x, row, qRgb(0, 0, 0));
    }
    return image;
}

// ---- header ----------------------------------------------------------------------------------------------------

TmxOutlookBarHeader::TmxOutlookBarHeader(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves would arrive only while a button is held, and the strip could not
    // turn hot under a passing mouse.
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    m_settings = std::make_unique<THeaderSettings>(TFontSpec{font(), clWindowText});
    m_gradient = std::make_unique<TGradient>();
    m_up = new TScrollButton(this, asUp);
    m_down = new TScrollButton(this, asDown);
    m_up->raise();
    m_down->raise();
    m_up->OnClick = [this] { ArrowClick(asUp); };
    m_down->OnClick = [this] { ArrowClick(asDown); };

    TmxOutlookBar* bar = qobject_cast<TmxOutlookBar*>(parent);
    if (bar) {
        const THeaderSettings& common = bar->HeaderSettings();
        m_settings->SetHeaderColor(common.HeaderColor());
        m_settings->SetHeaderFont(common.HeaderFont());
        m_settings->SetButtonFont(common.ButtonFont());
        m_up->SetFlat(bar->Flat());
        m_down->SetFlat(bar->Flat());
    }
    // The handlers are connected after the bar's values are copied, so the copying does not run
    // ApplySettings on a header the bar has not registered yet.
    m_settings->OnChange = [this] { ApplySettings(*m_settings); };
    m_gradient->OnChange = [this] { Refresh(); };
    UpdateContentsMargins();
    if (bar) {
        // Children added to a window already on the screen are not shown by Qt on their own.
        if (bar->isVisible())
            show();
        // The header registers itself because the bar's childEvent runs while only the QWidget
        // part exists, where the cast to a header fails. It has to come after show():
        // ChangeActiveHeader opens only a header that is not hidden.
        bar->HeaderInserted(this);
    }
}

TmxOutlookBarHeader::~TmxOutlookBarHeader() = default;

TmxOutlookBar* TmxOutlookBarHeader::Bar() const
{
    return qobject_cast<TmxOutlookBar*>(parentWidget());
}

int TmxOutlookBarHeader::CaptionHeight() const
{
    const TmxOutlookBar* bar = Bar();
    return bar ? bar->HeaderHeight() : 22;
}

// The choice is made anew at each call, so switching the bar's CommonStyle needs no copying of
// settings. The pointer belongs to the bar or to this header; callers must not keep it.
const THeaderSettings* TmxOutlookBarHeader::SettingsInForce() const
{
    TmxOutlookBar* bar = Bar();
    if (bar && bar->CommonStyle())
        return &bar->HeaderSettings();
    return m_settings.get();
}

void TmxOutlookBarHeader::SetCaption(const QString& value)
{
    if (value == m_caption)
        return;
    m_caption = value;
    // The old shortcut goes before the new one is grabbed, or both letters would open the header.
    // A caption such as "&Mail" grabs Alt+M; one without a mnemonic leaves the id at 0, which
    // stands for no shortcut.
    if (m_shortcutId != 0)
        releaseShortcut(m_shortcutId);
    const QKeySequence mnemonic = QKeySequence::mnemonic(value);
    m_shortcutId = mnemonic.isEmpty() ? 0 : grabShortcut(mnemonic);
    update();
}

void TmxOutlookBarHeader::SetColor(TColor value)
{
    if (value == m_color)
        return;
    m_color = value;
    Refresh();
}

void TmxOutlookBarHeader::SetImageIndex(int value)
{
    if (value == m_imageIndex)
        return;
    m_imageIndex = value;
    update();
    if (TmxOutlookBar* bar = Bar())
        bar->update();
}

int TmxOutlookBarHeader::HeaderIndex() const
{
    const TmxOutlookBar* bar = Bar();
    return bar ? bar->IndexOfHeader(this) : -1;
}

void TmxOutlookBarHeader::SetHeaderIndex(int value)
{
    if (TmxOutlookBar* bar = Bar())
        bar->MoveHeader(this, value);
}

void TmxOutlookBarHeader::SetCommonStyle(bool value)
{
    if (value == m_commonStyle)
        return;
    m_commonStyle = value;
    Refresh();
}

void TmxOutlookBarHeader::SetBitmap(const QImage& value)
{
    m_bitmap = value;
    Refresh();
}

void TmxOutlookBarHeader::SetBitmapCopy(TBitmapCopy value)
{
    if (value == m_bitmapCopy)
        return;
    m_bitmapCopy = value;
    Refresh();
}

void TmxOutlookBarHeader::SetAutoSort(bool value)
{
    if (value == m_autoSort)
        return;
    m_autoSort = value;
    // Switching the sort off moves nothing, since AutoArrange then returns at once and the buttons
    // stay where they are.
    AutoArrange();
}

void TmxOutlookBarHeader::SetFirstButtonTop(int value)
{
    if (value == m_firstButtonTop)
        return;
    m_firstButtonTop = value;
    AutoArrange();
}

void TmxOutlookBarHeader::SetBorderWidth(int value)
{
    // Clamped before the comparison, so -3 on a width of 0 counts as no change.
    value = qMax(0, value);
    if (value == m_borderWidth)
        return;
    m_borderWidth = value;
    update();
}

void TmxOutlookBarHeader::UpdateContentsMargins()
{
    // Children laid out in the header fill the body below the strip.
    const int ch = CaptionHeight();
    if (contentsMargins().top() != ch)
        setContentsMargins(0, ch, 0, 0);
}

void TmxOutlookBarHeader::Refresh()
{
    update();
    // The list holds guarded pointers that turn null when a button is deleted, so entries are
    // tested before use.
    for (const QPointer<TOutlookButton>& b : std::as_const(m_buttons))
        if (b)
            b->update();
}

// ---- buttons ---------------------------------------------------------------------------------------------------

void TmxOutlookBarHeader::ButtonInserted(TOutlookButton* button)
{
    // Keeps one entry per button. AddButton relies on this: its setParent already registers the
    // button through childEvent, and the call that follows finds it in the list.
    if (!button || IndexOfButton(button) >= 0)
        return;
    m_buttons.append(button);
    // The arrows stay above the buttons.
    m_up->raise();
    m_down->raise();
    button->RefreshFocusPolicy();
}

int TmxOutlookBarHeader::IndexOfButton(const TOutlookButton* button) const
{
    int i = 0;
    for (const QPointer<TOutlookButton>& b : m_buttons) {
        if (b == button)
            return i;
        ++i;
    }
    return -1;
}

void TmxOutlookBarHeader::MoveButton(TOutlookButton* button, int index)
{
    const int from = IndexOfButton(button);
    if (from < 0)
        return;
    // Out-of-range positions are pulled to the ends: with 3 buttons, index 9 becomes 2 and -1
    // becomes 0.
    index = qBound(0, index, ButtonCount() - 1);
    if (index != from)
        m_buttons.move(from, index);
    AutoArrange();
}

void TmxOutlookBarHeader::AddButton(TOutlookButton* button)
{
    if (!button)
        return;
    // A button keeps its own visibility when it changes parent, as a control does.
    const bool shown = !button->isHidden() || !button->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (button->parentWidget() != this)
        button->setParent(this);
    ButtonInserted(button);
    // Changing a widget's parent can leave it hidden in Qt, so the state read before the move is
    // restored here. A button that was never explicitly shown or hidden counts as shown.
    if (shown)
        button->setVisible(true);
    TmxOutlookBar* bar = Bar();
    // Uses whichever settings are in force, which gives the new button the header's style and size
    // and then places it among the others.
    ApplySettings(bar && bar->CommonStyle() ? bar->HeaderSettings() : *m_settings);
}

int TmxOutlookBarHeader::ButtonCount() const
{
    return static_cast<int>(m_buttons.size());
}

TOutlookButton* TmxOutlookBarHeader::GetButton(int index) const
{
    if (index < 0 || index >= ButtonCount())
        return nullptr;
    return m_buttons[index];
}

// Works out x, width and height only; y is passed through, as ArrangeButtons sets it. In a header
// 120 wide with the default sizes, a small button gets x 2, width 116 and height 20, and a large
// one x 30, width 60 and height 60.
QRect TmxOutlookBarHeader::AutoBounds(const THeaderSettings& s, TOutlookButtonStyle style,
                                       const TOutlookButton* b) const
{
    // A header narrower than the margins gives empty buttons, never a negative size.
    if (style == bsSmall)
        return QRect(2, b->y(), qMax(0, contentsRect().width() - 4), s.SmallHeight());
    // These two view styles stretch a large button over the header and ignore LargeWidth.
    if (s.ViewStyle() == vsAdvanced || s.ViewStyle() == vsWindows2000)
        return QRect(2, b->y(), qMax(0, width() - 4), s.LargeHeight());
    // A LargeWidth beyond the header's width gives a negative x: 60 in a header 40 wide starts at
    // -10, so the button is cut equally on both sides.
    const int w = s.LargeWidth();
    return QRect((width() - w) / 2, b->y(), w, s.LargeHeight());
}

// Imposes the style and font of the given settings as well as the size. Buttons without AutoSize
// keep all three.
void TmxOutlookBarHeader::RestyleButtons(const THeaderSettings& s)
{
    for (const QPointer<TOutlookButton>& b : std::as_const(m_buttons))
        if (b && b->AutoSize())
            b->Restyle(s.ButtonStyle(), s.ButtonFont(), AutoBounds(s, s.ButtonStyle(), b));
}

// Recomputes only the bounds. Each button is measured by its own style, which may differ from the
// one in the settings, so a resize does not undo a style set on a single button.
void TmxOutlookBarHeader::FitButtons()
{
    const THeaderSettings& s = *SettingsInForce();
    for (const QPointer<TOutlookButton>& b : std::as_const(m_buttons))
        if (b && b->AutoSize())
            b->Restyle(b->ButtonStyle(), b->ButtonFont(), AutoBounds(s, b->ButtonStyle(), b));
}

void TmxOutlookBarHeader::ApplySettings(const THeaderSettings& settings)
{
    TmxOutlookBar* bar = Bar();
    // Compares addresses, not values: it is true when the header's own settings are passed in
    // while the bar's common ones rule. The buttons then keep the common look, and the rest of the
    // method still runs.
    const bool ownOverridden = &settings == m_settings.get() && bar && bar->CommonStyle();
    if (!ownOverridden)
        RestyleButtons(settings);
    // Comes after the restyling, because the button heights set there decide where the next button
    // starts.
    AutoArrange();
    UpdateContentsMargins();
    RefreshFocusPolicy();
    Refresh();
}

// Scrolls by one button, not by pixels. With 5 buttons, m_firstShown stops at 4; with none, the
// inner minimum is -1 and the outer maximum brings it back to 0.
void TmxOutlookBarHeader::ArrowClick(TArrowStyle arrow)
{
    if (arrow == asUp)
        m_firstShown = qMax(0, m_firstShown - 1);
    else
        m_firstShown = qMax(0, qMin(m_firstShown + 1, ButtonCount() - 1));
    // Handlers run with the new m_firstShown, while the buttons are still at their old places.
    if (OnScroll)
        OnScroll(this);
    AutoArrange();
    UpdateArrows();
    update();
}

void TmxOutlookBarHeader::AutoArrange()
{
    if (m_autoSort)
        Sort();
}

// Runs whatever AutoSort says; only AutoArrange looks at that flag. OnSort is called before any
// button is placed.
void TmxOutlookBarHeader::Sort()
{
    if (OnSort)
        OnSort(this);
    ArrangeButtons();
}

// Stacks the shown buttons from top to bottom with a gap of 2. It needs the up arrow already in
// place, needs a bar as parent, and can be refused through OnCanSort.
void TmxOutlookBarHeader::ArrangeButtons()
{
    bool canSort = true;
    if (OnCanSort)
        OnCanSort(this, canSort);
    if (!canSort || !Bar() || m_arranging)
        return;
    // While buttons are being moved, a call that finds its way back here returns at once, so the
    // running y is not disturbed.
    m_arranging = true;
    // The first button must clear the up arrow. With a strip of 22 the arrow covers y 23 to 32, so
    // upBottom is 33; a FirstButtonTop of 5 gives 27, which becomes 34, while 20 gives 42 and
    // stays.
    int y = CaptionHeight() + m_firstButtonTop;
    const int upBottom = m_up->y() + m_up->height();
    if (y < upBottom)
        y = upBottom + 1;
    const int limit = height() - m_down->height();
    for (int i = 0; i < ButtonCount(); ++i) {
        TOutlookButton* b = GetButton(i);
        if (!b || !Shown(b))
            continue;
        if (i < m_firstShown) {
            // Buttons scrolled off the top are parked far above and add nothing to y, so the first
            // one shown starts right at the top.
            b->move(b->x(), -500);
            continue;
        }
        // Large buttons are centred by their actual width; small ones start at the 2 pixel margin
        // that AutoBounds leaves on both sides.
        const int left = b->ButtonStyle() == bsLarge ? (width() - b->width()) / 2 : 2;
        int top;
        if (y + b->height() > limit) {
            // A button that would reach into the down arrow's rows is pushed out of sight. With
            // height 200 the limit is 190: buttons 60 high starting at 34 land at 34 and 96, and
            // the third, due at 158, goes to 1158. As y grows all the same, the ones after it go
            // out too, and UpdateArrows can tell from the last one that the down arrow is needed.
            top = y + 1000;
        } else {
            top = y;
            m_lastPlaced = i;
        }
        b->move(left, top);
        y += b->height() + 2;
    }
    m_arranging = false;
}

// Needs the buttons already placed, because the down arrow depends on where the last shown one
// ended up.
void TmxOutlookBarHeader::UpdateArrows()
{
    const int ch = CaptionHeight();
    const int downTop = height() - m_down->height() - 1;
    if (downTop > ch) {
        m_up->move(width() - m_up->width() - 1, ch + 1);
        m_down->move(width() - m_down->width() - 1, downTop);
    } else {
        // A header without room for the down arrow below its strip gets both arrows moved past its
        // lower edge, where they are clipped. A closed header 22 high has downTop 11, so they go
        // to y 122.
        m_up->move(width() - m_up->width() - 1, ch + 100);
        m_down->move(width() - m_down->width() - 1, ch + 100);
    }
    const bool upNeed = m_firstShown > 0;
    // A hidden button keeps a place of no meaning: the last one shown decides.
    const TOutlookButton* last = nullptr;
    for (int i = ButtonCount() - 1; i >= 0 && !last; --i)
        if (TOutlookButton* b = GetButton(i); b && Shown(b))
            last = b;
    const bool downNeed = last && last->y() + last->height() > height();
    bool up = upNeed;
    bool down = downNeed;
    // With AutoScroll off, a handler receives the computed answers and may change them; if it sets
    // automatic, its changes are dropped. With no handler the computed answers stand.
    if (!SettingsInForce()->AutoScroll() && OnCheckScroll) {
        bool automatic = false;
        OnCheckScroll(this, up, down, automatic);
        if (automatic) {
            up = upNeed;
            down = downNeed;
        }
    }
    // Visibility is touched only on a change, because this also runs from paintEvent.
    if (Shown(m_up) != up)
        m_up->setVisible(up);
    if (Shown(m_down) != down)
        m_down->setVisible(down);
}

void TmxOutlookBarHeader::Layout()
{
    // Arrows first: the first button starts below the up arrow; the down arrow shows when the last one is out.
    const int ch = CaptionHeight();
    const int downTop = height() - m_down->height() - 1;
    // Must match the place UpdateArrows gives the up arrow, or the first button would be measured
    // against a position that then changes.
    m_up->move(width() - m_up->width() - 1, downTop > ch ? ch + 1 : ch + 100);
    AutoArrange();
    UpdateArrows();
}

void TmxOutlookBarHeader::Change()
{
    if (OnChange)
        OnChange(this);
}

bool TmxOutlookBarHeader::CanFocus() const
{
    // Within a bar, KeySupport alone decides; the header's enabled and visible state counts only
    // when it stands alone.
    if (Bar())
        return SettingsInForce()->KeySupport();
    return isEnabled() && isVisible();
}

void TmxOutlookBarHeader::RefreshFocusPolicy()
{
    setFocusPolicy(!Bar() || SettingsInForce()->KeySupport() ? Qt::StrongFocus : Qt::NoFocus);
    for (const QPointer<TOutlookButton>& b : std::as_const(m_buttons))
        if (b)
            b->RefreshFocusPolicy();
}

// The work is done while the drag is still hovering: this header opens and takes the button over,
// so by the time of the drop the button is normally here already. Later moves find Header() equal
// to this and add nothing. Qt gives a null source for drags from another application, and those
// are refused.
bool TmxOutlookBarHeader::DragOverButton(QObject* source)
{
    auto* button = qobject_cast<TOutlookButton*>(source);
    TmxOutlookBar* bar = Bar();
    if (!button || !bar)
        return false;
    if (bar->ActiveHeader() != this)
        bar->ChangeActiveHeader(this);
    if (button->Header() != this)
        AddButton(button);
    return true;
}

void TmxOutlookBarHeader::setVisible(bool visible)
{
    // Read before the base call so that OnShow and OnHide fire only when the header's own flag
    // changes, not when its window appears or disappears.
    const bool was = Shown(this);
    QWidget::setVisible(visible);
    if (was == visible)
        return;
    if (visible && OnShow)
        OnShow(this);
    if (!visible && OnHide)
        OnHide(this);
    if (TmxOutlookBar* bar = Bar()) {
        // Hidden headers take no room in the stack, so the others have to move up or down.
        bar->ArrangeHeaders();
        bar->update();
    }
}

// ---- painting --------------------------------------------------------------------------------------------------

QImage TmxOutlookBarHeader::Render()
{
    QImage buffer = NewBuffer(this);
    QPainter canvas(&buffer);
    Paint(canvas);
    return buffer;
}

void TmxOutlookBarHeader::paintEvent(QPaintEvent*)
{
    // Layout first: the arrows and buttons are child widgets, and their places have to fit the
    // size about to be painted.
    Layout();
    const QImage buffer = Render();
    QPainter(this).drawImage(0, 0, buffer);
}

void TmxOutlookBarHeader::Paint(QPainter& canvas)
{
    const THeaderSettings* s = SettingsInForce();
    const TmxOutlookBar* bar = Bar();
    const TmxOutlookBarHeader* hot = bar ? bar->HotHeader() : nullptr;
    const bool buttonDown = bar && bar->ButtonDown();
    const bool flat = bar && bar->Flat();
    const bool enabled = bar ? bar->isEnabled() : true;
    const QPalette pal = palette();
    const int ch = CaptionHeight();

    // Covers the whole buffer, whose pixels are undefined until now. It is also the ground the
    // tile's copy modes combine with further down.
    canvas.fillRect(QRect(QPoint(0, 0), size()), ColorToQColor(m_color, &pal));

    // Strip frame.
    QRect r(0, 0, width(), qMin(ch, height()));
    int offset = 0;
    if (flat && hot != this) {
        // In a flat bar a header that is not hot has no bevel; its strip gives up one row for a
        // black line. A strip of 22 is cut to rows 0 to 20 and the line is drawn at y 21.
        r.setHeight(r.height() - 1);
        canvas.fillRect(QRect(0, r.bottom() + 1, width(), 1), Qt::black);
    } else if (m_pressed && buttonDown) {
        // A pressed strip moves its contents: a centred image by the full 2, the caption by half
        // of it, 1.
        offset += 2;
        Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1, &pal);
        Frame3D(canvas, r, m_color, m_color, m_borderWidth, &pal);
        Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1, &pal);
    } else {
        // A cut other than bvNone and bvLowered is drawn raised. Each bevel drawn adds its width
        // to offset; with the default settings only the outer one counts, which gives 1.
        auto bevel = [&](TBevelCut cut) {
            if (cut == bvNone)
                return;
            offset += s->BevelWidth();
            if (cut == bvLowered)
                Frame3D(canvas, r, clBtnShadow, clBtnHighlight, s->BevelWidth(), &pal);
            else
                Frame3D(canvas, r, clBtnHighlight, clBtnShadow, s->BevelWidth(), &pal);
        };
        bevel(s->BevelOuter());
        Frame3D(canvas, r, m_color, m_color, m_borderWidth, &pal);
        bevel(s->BevelInner());
    }
    if (r.width() > 0 && r.height() > 0)
        canvas.fillRect(r, ColorToQColor(s->HeaderColor(), &pal));

    // Image.
    const TImageList* images = bar ? bar->Images() : nullptr;
    const bool hasImage = images && m_imageIndex >= 0;
    // Both stay 0 without an image, and a handler of OnDrawHeader is passed them as they are.
    int glyphX = 0;
    int glyphY = 0;
    if (hasImage) {
        switch (s->Layout()) {
        case glGlyphLeft: glyphX = r.left() + 2; break;
        case glGlyphRight: glyphX = r.left() + r.width() - images->Width() - 2; break;
        case glGlyphCenter: glyphX = (r.width() - images->Width()) / 2 + offset; break;
        }
        glyphY = (r.height() - images->Height()) / 2 + offset;
        if (!OnDrawHeader)
            images->Draw(canvas, glyphX, glyphY, m_imageIndex);
    }
    if (OnDrawHeader) {
        // The handler takes over the image and the caption only; frame, fill, focus rectangle and
        // body are still drawn here. It works on a copy, as r is needed again for the focus
        // rectangle.
        QRect strip = r;
        OnDrawHeader(this, canvas, strip, glyphX, glyphY, m_imageIndex, m_caption);
    }
    if (hasFocus())
        DrawFocusRectangle(canvas, r.adjusted(1, 1, -1, -1));

    // Caption.
    if (!OnDrawHeader) {
        const TFontSpec& font = hot == this ? s->HighlightFont() : s->HeaderFont();
        canvas.setFont(font.Font);
        const QFontMetrics fm(font.Font);
        const int th = fm.height();
        QRect tr(r.left(), r.top() + (r.height() - th) / 2, r.width(), th);
        // Room is made only when image and text share a side: an image 16 wide moves left-aligned
        // text by 19. For other combinations the text rectangle keeps the full strip width.
        if (hasImage && s->Layout() == glGlyphLeft && s->Alignment() == taLeftJustify)
            tr.setLeft(tr.left() + images->Width() + 3);
        if (hasImage && s->Layout() == glGlyphRight && s->Alignment() == taRightJustify)
            tr.setRight(tr.right() - images->Width() - 4);
        if (m_pressed)
            tr.translate(offset / 2, 0);
        int flags = Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextShowMnemonic | Qt::AlignVCenter;
        flags |= s->Alignment() == taLeftJustify    ? Qt::AlignLeft
                 : s->Alignment() == taRightJustify ? Qt::AlignRight
                                                    : Qt::AlignHCenter;
        canvas.save();
        // A font taller than the strip gives a text rectangle that starts above it; the clip keeps
        // the text off the bevels and the body.
        canvas.setClipRect(r);
        if (enabled) {
            canvas.setPen(ColorToQColor(font.Color, &pal));
            canvas.drawText(tr, flags, m_caption);
        } else {
            // Disabled text looks engraved: a light copy one pixel down and right, then the dark
            // one over it. The other order would cover the dark letters.
            canvas.setPen(ColorToQColor(clBtnHighlight, &pal));
            canvas.drawText(tr.translated(1, 1), flags, m_caption);
            canvas.setPen(ColorToQColor(clBtnShadow, &pal));
            canvas.drawText(tr, flags, m_caption);
        }
        canvas.restore();
    }

    // Body.
    if (height() > ch) {
        // The gradient wins over the tile, and the tile over the plain colour. A closed header is
        // no higher than its strip and skips this part.
        const QRect body(0, ch, width(), height() - ch);
        if (m_gradient->BackStyle() == bsGradient)
            FillGradient(canvas, body, m_gradient->StartColor(), m_gradient->EndColor(), m_gradient->GradientType(),
                         &pal);
        else if (!m_bitmap.isNull())
            TileBitmap(canvas, m_bitmap, body.topLeft(), size(), m_bitmapCopy, ColorToQColor(m_color, &pal));
        else
            canvas.fillRect(body, ColorToQColor(m_color, &pal));
    }
}

// ---- mouse and keys --------------------------------------------------------------------------------------------

void TmxOutlookBarHeader::resizeEvent(QResizeEvent* event)
{
    // Auto-sized buttons take their width from the header's: they follow every change of it (the splitter, the
    // window's first layout after the bar was filled while still zero wide). Their style and font stay.
    if (event->oldSize().width() != width())
        FitButtons();
    Layout();
    update();
}

void TmxOutlookBarHeader::mouseMoveEvent(QMouseEvent* event)
{
    m_inStrip = event->position().y() < CaptionHeight();
    TmxOutlookBar* bar = Bar();
    if (bar && bar->isEnabled()) {
        // Moving from the strip into the body cools the header down. A move heats it only when no
        // header is hot; taking over from another header is left to enterEvent.
        if (bar->HotHeader() == this && !m_inStrip) {
            bar->SetHotHeader(nullptr);
            update();
        } else if (!bar->HotHeader() && m_inStrip) {
            bar->SetHotHeader(this);
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TmxOutlookBarHeader::enterEvent(QEnterEvent* event)
{
    m_inStrip = event->position().y() < CaptionHeight();
    TmxOutlookBar* bar = Bar();
    if (bar && bar->isEnabled() && m_inStrip && bar->HotHeader() != this) {
        TmxOutlookBarHeader* old = bar->HotHeader();
        // SetHotHeader only stores the pointer, so the header that was hot and the new one are
        // both repainted here.
        bar->SetHotHeader(this);
        if (old)
            old->update();
        update();
    }
    QWidget::enterEvent(event);
}

void TmxOutlookBarHeader::leaveEvent(QEvent* event)
{
    m_pressed = false;
    QWidget::leaveEvent(event);
}

void TmxOutlookBarHeader::mousePressEvent(QMouseEvent* event)
{
    // Where the press lands decides, also when no move came first (touch input).
    m_inStrip = event->position().y() < CaptionHeight();
    if (event->button() == Qt::LeftButton && m_inStrip) {
        m_pressed = true;
        if (CanFocus() && focusPolicy() != Qt::NoFocus)
            setFocus(Qt::MouseFocusReason);
        update();
    }
    event->accept();
}

void TmxOutlookBarHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // Positions at x 0 or y 0 do not count as inside. A release outside the strip opens nothing
    // and only repaints away the pressed look.
    const bool inside = m_inStrip && p.y() > 0 && p.y() < CaptionHeight() && p.x() > 0 && p.x() < width();
    if (inside)
        ReleaseInStrip();
    else if (m_pressed)
        update();
    // update() merely queues the repaint, so clearing the flag after it is still in time for the
    // painting.
    m_pressed = false;
    event->accept();
}

void TmxOutlookBarHeader::ReleaseInStrip()
{
    TmxOutlookBar* bar = Bar();
    if (!bar)
        return;
    if (bar->ActiveHeader() != this) {
        bar->ChangeActiveHeader(this);
        return;
    }
    // The active header's strip opens the last header; when that one is hidden, the nearest visible one before
    // it, so that the bar never ends with no open header.
    TmxOutlookBarHeader* target = bar->GetHeader(bar->GetHeaderCount() - 1);
    if (target && !Shown(target))
        target = bar->PriorVisibleHeader(target);
    // PriorVisibleHeader hands back its argument when nothing before it is visible, so the result
    // is tested once more.
    if (target && Shown(target))
        bar->ChangeActiveHeader(target);
    update();
}

void TmxOutlookBarHeader::ActivateFromKeyboard()
{
    TmxOutlookBar* bar = Bar();
    if (bar && bar->ActiveHeader() != this)
        bar->ChangeActiveHeader(this);
}

// Enter opens this header, then the bar gets its paging keys, then the caption's accelerator is
// tried without Alt. A return without calling the base leaves the event accepted, so the parent
// does not see the key again.
void TmxOutlookBarHeader::keyPressEvent(QKeyEvent* event)
{
    TmxOutlookBar* bar = Bar();
    if (bar) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            ActivateFromKeyboard();
            return;
        }
        if (bar->HandleKey(event->key()))
            return;
        const QChar accel = CaptionAccelerator(m_caption);
        if (!accel.isNull() && hasFocus() && CanFocus() && event->text().size() == 1 &&
            event->text()[0].toUpper() == accel && !(event->modifiers() & Qt::ControlModifier)) {
            ActivateFromKeyboard();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool TmxOutlookBarHeader::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        // Alt and the caption's accelerator open the header when it can take the focus.
        if (static_cast<QShortcutEvent*>(event)->shortcutId() == m_shortcutId && Bar() && CanFocus()) {
            ActivateFromKeyboard();
            return true;
        }
    }
    return QWidget::event(event);
}

void TmxOutlookBarHeader::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void TmxOutlookBarHeader::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void TmxOutlookBarHeader::childEvent(QChildEvent* event)
{
    if (event->added()) {
        // Constructed elsewhere and moved here; a button built with the header as parent registers itself.
        if (auto* button = qobject_cast<TOutlookButton*>(event->child()))
            ButtonInserted(button);
    } else if (event->removed()) {
        QObject* child = event->child();
        // Entries are compared by address, since the child may be half destroyed. A deleted
        // button's guarded pointer is already null at this point, so null entries go too. Counting
        // down keeps the indexes valid while removing.
        for (qsizetype i = m_buttons.size() - 1; i >= 0; --i)
            if (m_buttons[i] == child || !m_buttons[i])
                m_buttons.removeAt(i);
        // The queued paint also runs Layout, which closes the gap the button left when AutoSort is
        // on.
        update();
    }
    QWidget::childEvent(event);
}

void TmxOutlookBarHeader::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends the following moves and the drop only to a widget that has accepted the enter.
    if (DragOverButton(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TmxOutlookBarHeader::dragMoveEvent(QDragMoveEvent* event)
{
    if (DragOverButton(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TmxOutlookBarHeader::dropEvent(QDropEvent* event)
{
    if (DragOverButton(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- bar -------------------------------------------------------------------------------------------------------

TmxOutlookBar::TmxOutlookBar(QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_settings = std::make_unique<THeaderSettings>(TFontSpec{font(), clWindowText});
    m_settings->OnChange = [this] { SettingsChanged(); };
    UpdateFrame();
    resize(120, height());
}

TmxOutlookBar::~TmxOutlookBar()
{
    // The headers go first, while the bar can still answer them.
    m_destroying = true;
    // Iterates over a copy, because each delete comes back through childEvent and removes the
    // header from m_headers.
    const QList<TmxOutlookBarHeader*> headers = m_headers;
    for (TmxOutlookBarHeader* h : headers)
        delete h;
}

// The frame style goes first: it changes the contents margins from which ClientRect, and so the
// header geometry, is worked out.
void TmxOutlookBar::UpdateFrame()
{
    if (m_borderStyle == bsSingle)
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    else
        setFrameStyle(QFrame::NoFrame);
    ArrangeHeaders();
    update();
}

void TmxOutlookBar::SetBorderStyle(TBorderStyle value)
{
    if (value == m_borderStyle)
        return;
    m_borderStyle = value;
    UpdateFrame();
}

void TmxOutlookBar::SetBorderWidth(int value)
{
    value = qMax(0, value);
    if (value == m_borderWidth)
        return;
    m_borderWidth = value;
    UpdateFrame();
}

void TmxOutlookBar::SetCommonStyle(bool value)
{
    if (value == m_commonStyle)
        return;
    // The flag has to be set before the calls below: SettingsChanged returns at once while it is
    // off, and ApplySettings would not restyle from a header's own settings while it is on.
    m_commonStyle = value;
    update();
    if (m_commonStyle) {
        SettingsChanged();
    } else {
        for (TmxOutlookBarHeader* h : std::as_const(m_headers))
            h->ApplySettings(h->HeaderSettings());
    }
    RefreshFocusPolicies();
}

void TmxOutlookBar::SetFlat(bool value)
{
    if (value == m_flat)
        return;
    m_flat = value;
    for (TmxOutlookBarHeader* h : std::as_const(m_headers)) {
        h->UpArrow()->SetFlat(value);
        h->DownArrow()->SetFlat(value);
        h->update();
    }
    update();
}

void TmxOutlookBar::SetImages(TImageList* list)
{
    // Cuts the previous list's signals, or the bar would go on repainting for a list it no longer
    // shows. Setting the same list again therefore does not double the connections.
    if (m_images)
        disconnect(m_images, nullptr, this, nullptr);
    m_images = list;
    if (list) {
        connect(list, &TImageList::Changed, this, &TmxOutlookBar::ImagesChanged);
        connect(list, &QObject::destroyed, this, &TmxOutlookBar::ImagesChanged);
    }
    ImagesChanged();
}

void TmxOutlookBar::ImagesChanged()
{
    for (TmxOutlookBarHeader* h : std::as_const(m_headers))
        h->update();
    update();
}

void TmxOutlookBar::SetButtonDown(bool value)
{
    if (value == m_buttonDown)
        return;
    m_buttonDown = value;
    update();
}

void TmxOutlookBar::SetHeaderHeight(int value)
{
    if (value == m_headerHeight)
        return;
    m_headerHeight = value;
    for (TmxOutlookBarHeader* h : std::as_const(m_headers)) {
        // The strip height feeds the body's margin and the places of arrows and buttons, so each
        // header is laid out again before the bar restacks them all.
        h->UpdateContentsMargins();
        h->Layout();
        h->update();
    }
    ArrangeHeaders();
    update();
}

void TmxOutlookBar::SetColor(TColor value)
{
    if (value == m_color)
        return;
    m_color = value;
    update();
}

void TmxOutlookBar::SetAlignInfo(const QString& value)
{
    TAlign align;
    if (AlignFromName(value, &align))
        m_align = align;
}

QString TmxOutlookBar::Version() const
{
    // The high byte is the major number and the low byte the minor one: 0x0102 would read "1.2".
    return QStringLiteral("%1.%2").arg((VersionNumber >> 8) & 0xFF).arg(VersionNumber & 0xFF);
}

void TmxOutlookBar::SettingsChanged()
{
    // Without the common style the headers follow their own settings, so a change here does not
    // concern them.
    if (!m_commonStyle)
        return;
    update();
    for (TmxOutlookBarHeader* h : std::as_const(m_headers))
        h->ApplySettings(*m_settings);
    RefreshFocusPolicies();
}

void TmxOutlookBar::RefreshFocusPolicies()
{
    for (TmxOutlookBarHeader* h : std::as_const(m_headers))
        h->RefreshFocusPolicy();
}

// The bar owns the new header as its parent. The constructor already registers and activates it,
// before the caption is set, so the bar's OnCanChange runs a second time from here; handlers must
// cope with an old and a new index that are equal.
TmxOutlookBarHeader* TmxOutlookBar::AddHeader(const QString& caption)
{
    auto* header = new TmxOutlookBarHeader(this);
    header->SetCaption(caption);
    header->HeaderSettings().SetHeaderColor(m_settings->HeaderColor());
    ChangeActiveHeader(header);
    return header;
}

TmxOutlookBarHeader* TmxOutlookBar::GetHeader(int index) const
{
    if (index < 0 || index >= GetHeaderCount())
        return nullptr;
    return m_headers[index];
}

int TmxOutlookBar::IndexOfHeader(const TmxOutlookBarHeader* header) const
{
    return static_cast<int>(m_headers.indexOf(const_cast<TmxOutlookBarHeader*>(header)));
}

// Reached from the header's constructor and, for a header built elsewhere, from childEvent; the
// test for membership keeps the list free of duplicates.
void TmxOutlookBar::HeaderInserted(TmxOutlookBarHeader* header)
{
    if (!header || m_headers.contains(header))
        return;
    m_headers.append(header);
    header->RefreshFocusPolicy();
    if (!m_destroying)
        ChangeActiveHeader(header);
}

void TmxOutlookBar::MoveHeader(TmxOutlookBarHeader* header, int index)
{
    const int from = IndexOfHeader(header);
    if (from < 0)
        return;
    index = qBound(0, index, GetHeaderCount() - 1);
    // The active header is held by pointer, not by index, so the same one stays open after the
    // move.
    if (index != from)
        m_headers.move(from, index);
    ArrangeHeaders();
    update();
}

void TmxOutlookBar::SetHotHeader(TmxOutlookBarHeader* header)
{
    m_hot = header;
}

// Does nothing for the header already open, while ChangeActiveHeader would ask and notify the
// handlers again.
void TmxOutlookBar::SetActiveHeader(TmxOutlookBarHeader* header)
{
    if (header == m_active)
        return;
    ChangeActiveHeader(header);
    update();
}

// The one place where a header becomes active. Null is allowed and leaves none open; a header that
// is not in the list is ignored.
void TmxOutlookBar::ChangeActiveHeader(TmxOutlookBarHeader* header)
{
    if (m_destroying)
        return;
    if (header && IndexOfHeader(header) < 0)
        return;  // not one of ours
    bool canChange = true;
    if (OnCanChange)
        OnCanChange(this, header, canChange);
    if (!canChange)
        return;
    const int oldIndex = m_active ? IndexOfHeader(m_active) : -1;
    const int newIndex = header ? IndexOfHeader(header) : -1;
    // Handlers run before m_active changes, so ActiveHeader() still gives the old one. An index of
    // -1 stands for no header, as when the first one opens: old -1, new 0.
    if (OnChange)
        OnChange(this, oldIndex, newIndex);
    // A handler may have removed headers: work on the list as it is now.
    const QList<TmxOutlookBarHeader*> headers = m_headers;
    for (TmxOutlookBarHeader* h : headers)
        h->Change();
    // Tested again because a handler may have removed or hidden the header meanwhile; in that case
    // no header is open.
    m_active = header && m_headers.contains(header) && Shown(header) ? header : nullptr;
    // The headers are about to move under the mouse, so the hot mark is dropped; the next move or
    // enter sets it again.
    if (m_hot) {
        TmxOutlookBarHeader* hot = m_hot;
        m_hot = nullptr;
        hot->update();
    }
    ArrangeHeaders();
    RefreshFocusPolicies();
}

// Gives back its argument, not null, when nothing earlier is visible, so callers compare the
// result with what they passed. Null in gives null out.
TmxOutlookBarHeader* TmxOutlookBar::PriorVisibleHeader(TmxOutlookBarHeader* h) const
{
    const int index = IndexOfHeader(h);
    if (!h || index <= 0)
        return h;
    for (int i = index - 1; i >= 0; --i)
        if (Shown(m_headers[i]))
            return m_headers[i];
    return h;
}

TmxOutlookBarHeader* TmxOutlookBar::NextVisibleHeader(TmxOutlookBarHeader* h) const
{
    const int index = IndexOfHeader(h);
    if (!h || index < 0)
        return nullptr;
    for (int i = index + 1; i < GetHeaderCount(); ++i)
        if (Shown(m_headers[i]))
            return m_headers[i];
    return h;
}

bool TmxOutlookBar::HandleKey(int key)
{
    TmxOutlookBarHeader* target;
    if (key == Qt::Key_PageUp)
        target = PriorVisibleHeader(m_active);
    else if (key == Qt::Key_PageDown)
        target = NextVisibleHeader(m_active);
    else
        return false;
    // Nothing visible that way: the open header stays open.
    if (target && target != m_active)
        ChangeActiveHeader(target);
    // A paging key counts as handled even when no other header can open, which keeps it from being
    // passed on.
    return true;
}

QRect TmxOutlookBar::ClientRect() const
{
    // Inside the frame (which Qt keeps as the contents margins) and the border width.
    return contentsRect().adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
}

// Headers before the active one stack from the top, later ones from the bottom, and the active one
// takes what lies between. Client area 300 high, strips of 22, 4 headers, number 1 active: header
// 0 gets 0 to 22, header 1 gets 22 to 256, header 2 gets 256 to 278, header 3 gets 278 to 300.
QRect TmxOutlookBar::GetHeaderRect(int index) const
{
    const int count = GetHeaderCount();
    if (index < 0 || index >= count)
        return {};
    const QRect client = ClientRect();
    int top = client.top();
    int bottom = client.top() + client.height();
    const int h = m_headerHeight;
    // Hidden headers leave no gap. In the example above, hiding header 2 makes hiddenAfter 1 for
    // the active header, whose bottom then moves from 256 to 278.
    int hiddenBefore = 0;
    int hiddenAfter = 0;
    for (int i = 0; i < count; ++i) {
        if (Shown(m_headers[i]))
            continue;
        if (i < index)
            ++hiddenBefore;
        else if (i > index)
            ++hiddenAfter;
    }
    const int activeIndex = m_active ? IndexOfHeader(m_active) : -1;
    // With no active header, the whole stack hangs from the top and the space below stays empty.
    if (activeIndex < 0 || index < activeIndex) {
        top += (index - hiddenBefore) * h;
        bottom = top + h;
    } else {
        bottom -= (count - hiddenAfter - index - 1) * h;
        if (index == activeIndex)
            top += (index - hiddenBefore) * h;
        else
            top = bottom - h;
    }
    return QRect(client.left(), top, client.width(), bottom - top);
}

void TmxOutlookBar::ArrangeHeaders()
{
    if (m_updateLock || m_destroying)
        return;
    for (int i = 0; i < GetHeaderCount(); ++i) {
        const QRect r = GetHeaderRect(i);
        // This also runs from paintEvent, so geometry that is already right is not set again.
        if (m_headers[i]->geometry() != r)
            m_headers[i]->setGeometry(r);
    }
}

void TmxOutlookBar::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QFrame::paintEvent opens its own; Qt allows
        // only one active painter on a widget at a time.
        QPainter p(this);
        const QPalette pal = palette();
        p.fillRect(rect(), ColorToQColor(m_color, &pal));
    }
    QFrame::paintEvent(event);
    ArrangeHeaders();
}

void TmxOutlookBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    ArrangeHeaders();
    update();
}

void TmxOutlookBar::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event->key()))
        QFrame::keyPressEvent(event);
}

void TmxOutlookBar::leaveEvent(QEvent* event)
{
    // Qt sends the bar no leave event while the mouse passes into its headers, so this is the
    // moment the pointer has left the bar altogether.
    if (m_hot) {
        TmxOutlookBarHeader* hot = m_hot;
        m_hot = nullptr;
        hot->m_pressed = false;
        hot->update();
    }
    QFrame::leaveEvent(event);
}

void TmxOutlookBar::childEvent(QChildEvent* event)
{
    if (event->added()) {
        if (auto* header = qobject_cast<TmxOutlookBarHeader*>(event->child()))
            HeaderInserted(header);
    } else if (event->removed()) {
        qsizetype i = m_headers.size() - 1;
        // Matched by address: a header being deleted is already reduced to its base class here,
        // and a cast to the header type would fail.
        while (i >= 0 && static_cast<QObject*>(m_headers[i]) != event->child())
            --i;
        if (i >= 0) {
            m_headers.removeAt(i);
            // The first header opens in place of a removed one.
            if (!m_destroying) {
                // Runs for any removed header, not only the active one. Once the list is empty
                // GetHeader(0) is null, which asks for no open header.
                ChangeActiveHeader(GetHeader(0));
                update();
            }
        }
    }
    QFrame::childEvent(event);
}
