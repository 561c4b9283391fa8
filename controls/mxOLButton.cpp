/*
 * Implements a button that sits on an outlook-bar header, and the link that carries a QAction's
 * values into it. Header and bar are looked up through the parent widget on each use; they decide
 * settings, caption font and focus, and without them the button falls back on its own values.
 * Property setters store the value and ask for a repaint. Painting runs from paintEvent through
 * Render and Paint into PaintLarge or PaintSmall, which read the hot and pressed flags kept by the
 * mouse handlers. Mouse, key and accelerator clicks all end in Click().
 */
#include "controls/mxOLButton.h"

#include "controls/ImgList.h"
#include "controls/mxOutlookBar.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

namespace {

const char* const kHelpContext = "HelpContext";
const char* const kImageIndex = "ImageIndex";

// An unset property gives an invalid QVariant and so def; a property that is set but cannot be
// converted gives 0 from toInt(), not def.
int IntProperty(const QObject* object, const char* name, int def)
{
    const QVariant v = object->property(name);
    return v.isValid() ? v.toInt() : def;
}

}  // namespace

// ---- action link -----------------------------------------------------------------------------------------------

TOutlookButtonActionLink::TOutlookButtonActionLink(TOutlookButton* button, QAction* action)
    : m_button(button), m_action(action)
{
    // Read before connecting, so the first change signal is compared with the values the action
    // had when it was linked.
    m_last = Read();
    QObject::connect(action, &QAction::changed, button, [this] { Changed(); });
}

// The lambda connected in the constructor holds this link, so it must be disconnected before the
// link goes. The QPointer is null when the action died first, and Qt has then dropped the
// connections itself.
TOutlookButtonActionLink::~TOutlookButtonActionLink()
{
    if (m_action)
        QObject::disconnect(m_action, nullptr, m_button, nullptr);
}

// With the action gone this returns the defaults of Values. QAction::toolTip() falls back on the
// action's text, so the hint can be filled without a tooltip being set.
TOutlookButtonActionLink::Values TOutlookButtonActionLink::Read() const
{
    Values v;
    if (!m_action)
        return v;
    v.caption = m_action->text();
    v.enabled = m_action->isEnabled();
    v.helpContext = IntProperty(m_action, kHelpContext, 0);
    v.hint = m_action->toolTip();
    v.imageIndex = IntProperty(m_action, kImageIndex, -1);
    v.visible = m_action->isVisible();
    return v;
}

// Without the check each value overwrites the button's. With it, a value is taken only where the
// button still has its default: a caption that is empty or equals the object name, help context 0,
// an empty hint, image index -1. A button that is disabled or hidden stays so.
void TOutlookButtonActionLink::ActionChange(bool checkDefaults)
{
    if (!m_action)
        return;
    const Values a = Read();
    TOutlookButton* b = m_button;
    const QString caption = b->Caption();
    if (!checkDefaults || caption.isEmpty() || caption == b->objectName())
        b->SetCaption(a.caption);
    if (!checkDefaults || b->isEnabled())
        b->setEnabled(a.enabled);
    if (!checkDefaults || b->HelpContext() == 0)
        b->SetHelpContext(a.helpContext);
    if (!checkDefaults || b->toolTip().isEmpty())
        b->setToolTip(a.hint);
    if (!checkDefaults || b->ImageIndex() == -1)
        b->SetImageIndex(a.imageIndex);
    // isHidden() is used because isVisible() is also false for a shown button whose header is not
    // on screen.
    if (!checkDefaults || !b->isHidden())
        b->setVisible(a.visible);
    m_last = a;
}

void TOutlookButtonActionLink::Changed()
{
    // A value reaches the button only while the button still shows what the action had before.
    const Values a = Read();
    TOutlookButton* b = m_button;
    // If the action goes from "Mail" to "Inbox", a button showing "Mail" follows, while one that
    // was renamed "Post" keeps its caption. Each value is judged separately.
    if (a.caption != m_last.caption && b->Caption() == m_last.caption)
        b->SetCaption(a.caption);
    if (a.enabled != m_last.enabled && b->isEnabled() == m_last.enabled)
        b->setEnabled(a.enabled);
    if (a.helpContext != m_last.helpContext && b->HelpContext() == m_last.helpContext)
        b->SetHelpContext(a.helpContext);
    if (a.hint != m_last.hint && b->toolTip() == m_last.hint)
        b->setToolTip(a.hint);
    if (a.imageIndex != m_last.imageIndex && b->ImageIndex() == m_last.imageIndex)
        b->SetImageIndex(a.imageIndex);
    if (a.visible != m_last.visible && !b->isHidden() == m_last.visible)
        b->setVisible(a.visible);
    // Stored even when the button kept a value of its own, so the next change is compared with the
    // action's latest state.
    m_last = a;
}

// ---- button ----------------------------------------------------------------------------------------------------

TOutlookButton::TOutlookButton(QWidget* parent) : QAbstractButton(parent)
{
    resize(60, 60);
    // Promises Qt that each paint covers the whole widget, so nothing is erased beforehand.
    // Paint() keeps this by filling the background or drawing the parent's.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
    // Any other parent, or none, is allowed; the button then works without a header.
    if (auto* header = qobject_cast<TmxOutlookBarHeader*>(parent)) {
        // Qt keeps a child hidden when it is added to a parent that is already visible, until it
        // is shown explicitly.
        if (header->isVisible())
            show();
        header->ButtonInserted(this);
    }
}

TOutlookButton::~TOutlookButton() = default;

TmxOutlookBarHeader* TOutlookButton::Header() const
{
    return qobject_cast<TmxOutlookBarHeader*>(parentWidget());
}

TmxOutlookBar* TOutlookButton::Bar() const
{
    const TmxOutlookBarHeader* header = Header();
    return header ? header->Bar() : nullptr;
}

// Null without a header; the paint methods take that as the plain look.
const THeaderSettings* TOutlookButton::SettingsInForce() const
{
    TmxOutlookBarHeader* header = Header();
    if (!header)
        return nullptr;
    return header->SettingsInForce();
}

// The bar's common style wins over the header's, and the header's over the button's own font. With
// both common styles on, the bar's button font is used.
TFontSpec TOutlookButton::FontInForce() const
{
    TmxOutlookBarHeader* header = Header();
    if (!header)
        return ButtonFont();
    TmxOutlookBar* bar = header->Bar();
    if (bar && bar->CommonStyle())
        return bar->HeaderSettings().ButtonFont();
    if (header->CommonStyle())
        return header->HeaderSettings().ButtonFont();
    return ButtonFont();
}

void TOutlookButton::SetCaption(const QString& value)
{
    if (value != text())
        setText(value);  // repaints; the caption's accelerator becomes the button's shortcut
}

// Serves both image lists; slot is the member to replace. The button does not own the list, it
// only repaints when the list changes.
void TOutlookButton::JoinList(QPointer<TImageList>& slot, TImageList* list)
{
    if (slot)
        disconnect(slot, nullptr, this, nullptr);
    slot = list;
    if (list) {
        connect(list, &TImageList::Changed, this, qOverload<>(&QWidget::update));
        // The QPointer in slot is cleared when the list dies, so the repaint asked for here finds
        // no images.
        connect(list, &QObject::destroyed, this, qOverload<>(&QWidget::update));
    }
    update();
}

void TOutlookButton::SetLargeImages(TImageList* list)
{
    JoinList(m_largeImages, list);
}

void TOutlookButton::SetSmallImages(TImageList* list)
{
    JoinList(m_smallImages, list);
}

// The index is not checked against a list. PaintSmall leaves out the image for a negative index,
// while PaintLarge hands the index on to the list.
void TOutlookButton::SetImageIndex(int value)
{
    if (value == m_imageIndex)
        return;
    m_imageIndex = value;
    update();
}

void TOutlookButton::SetButtonStyle(TOutlookButtonStyle value)
{
    if (value == m_buttonStyle)
        return;
    m_buttonStyle = value;
    update();
}

void TOutlookButton::SetTransparent(bool value)
{
    if (value == m_transparent)
        return;
    m_transparent = value;
    update();
    if (TmxOutlookBarHeader* header = Header())
        header->AutoArrange();
}

void TOutlookButton::SetAutoSize(bool value)
{
    if (value == m_autoSize)
        return;
    // Stored before the header applies its settings again, because CanResize() depends on it.
    m_autoSize = value;
    if (TmxOutlookBarHeader* header = Header())
        header->ApplySettings(header->HeaderSettings());
}

// The button stores no position; the header's order is the only source, and -1 means there is no
// header.
int TOutlookButton::ButtonIndex() const
{
    const TmxOutlookBarHeader* header = Header();
    return header ? header->IndexOfButton(this) : -1;
}

void TOutlookButton::SetButtonIndex(int value)
{
    if (TmxOutlookBarHeader* header = Header())
        header->MoveButton(this, value);
}

// ParentColor needs a header to take effect; without one the own colour is used even while the
// flag is on.
TColor TOutlookButton::Color() const
{
    const TmxOutlookBarHeader* header = Header();
    return m_parentColor && header ? header->Color() : m_color;
}

// Giving a colour, even the present one, ends ParentColor; otherwise Color() would go on returning
// the header's.
void TOutlookButton::SetColor(TColor value)
{
    m_color = value;
    m_parentColor = false;
    update();
}

// m_color is left alone, so switching ParentColor off brings back the earlier own colour.
void TOutlookButton::SetParentColor(bool value)
{
    if (value == m_parentColor)
        return;
    m_parentColor = value;
    update();
}

TFontSpec TOutlookButton::ButtonFont() const
{
    return {font(), m_fontColor};
}

void TOutlookButton::SetButtonFont(const TFontSpec& value)
{
    // A font change repaints through changeEvent; the text colour is not part of QFont, so it
    // needs its own update below.
    setFont(value.Font);
    if (value.Color != m_fontColor) {
        m_fontColor = value.Color;
        update();
    }
}

QAction* TOutlookButton::Action() const
{
    return m_actionLink ? m_actionLink->Action() : nullptr;
}

void TOutlookButton::SetAction(QAction* action)
{
    // Destroying the old link disconnects all signals from its action to this button, including
    // the destroyed handler connected below. Otherwise the end of an old action would reset a
    // newer link. A null action stops here, and the button keeps the values it has.
    m_actionLink.reset();
    if (!action)
        return;
    m_actionLink = std::make_unique<TOutlookButtonActionLink>(this, action);
    m_actionLink->ActionChange(false);
    // The action going away leaves the button as it is, without the link.
    connect(action, &QObject::destroyed, this, [this] { m_actionLink.reset(); });
}

// Kept as a dynamic property under the name the action link also reads from the action; 0 when
// unset.
int TOutlookButton::HelpContext() const
{
    return IntProperty(this, kHelpContext, 0);
}

void TOutlookButton::SetHelpContext(int value)
{
    setProperty(kHelpContext, value);
}

// With AutoSize on and no Restyle running, a 60 by 60 button given (10, 20, 80, 40) moves to (10,
// 20) and stays 60 by 60.
void TOutlookButton::SetBounds(const QRect& rect)
{
    if (CanResize())
        setGeometry(rect);
    else
        move(rect.topLeft());
}

void TOutlookButton::Restyle(TOutlookButtonStyle style, const TFontSpec& font, const QRect& bounds)
{
    // Raised so that SetBounds accepts the size despite AutoSize. It must be lowered on every way
    // out, or the button would go on accepting sizes.
    m_restyling = true;
    SetButtonStyle(style);
    SetButtonFont(font);
    SetBounds(bounds);
    m_restyling = false;
}

// Off a bar, being enabled and not hidden is enough. On a bar the settings in force are used
// without a null check, so the header must supply them.
bool TOutlookButton::CanFocus() const
{
    if (!isEnabled() || isHidden())
        return false;
    TmxOutlookBarHeader* header = Header();
    TmxOutlookBar* bar = header ? header->Bar() : nullptr;
    if (!bar)
        return true;
    return header->SettingsInForce()->KeySupport() && bar->ActiveHeader() == header;
}

// Leaves out the enabled and hidden tests of CanFocus(), so the policy stays right when those
// states change later. It has to be called again when KeySupport or the active header changes.
void TOutlookButton::RefreshFocusPolicy()
{
    TmxOutlookBarHeader* header = Header();
    TmxOutlookBar* bar = header ? header->Bar() : nullptr;
    const bool can = !bar || (header->SettingsInForce()->KeySupport() && bar->ActiveHeader() == header);
    setFocusPolicy(can ? Qt::StrongFocus : Qt::NoFocus);
    // Changing the policy does not take away a focus the button already has.
    if (!can && hasFocus())
        clearFocus();
}

// OnClick takes the place of the action: with a handler set, the action is not triggered. Return
// and the accelerators call this directly, without emitting clicked().
void TOutlookButton::Click()
{
    if (OnClick)
        OnClick();
    else if (QAction* action = Action())
        action->trigger();
}

// ---- mouse and keys --------------------------------------------------------------------------------------------

void TOutlookButton::enterEvent(QEnterEvent* event)
{
    m_hot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TOutlookButton::leaveEvent(QEvent* event)
{
    m_hot = false;
    // A press does not outlast the pointer's stay, so the next enter starts with the plain hot
    // look.
    m_pressed = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TOutlookButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void TOutlookButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        if (CanFocus() && focusPolicy() != Qt::NoFocus)
            setFocus(Qt::MouseFocusReason);
        update();
    }
    // Called last, because the base class may emit clicked() here and so run Click(); the flag and
    // the focus are already settled by then.
    QAbstractButton::mouseReleaseEvent(event);
}

void TOutlookButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Click();
        return;
    }
    // The caption's accelerator typed while the button has the focus.
    const QChar accel = CaptionAccelerator(text());
    // With the accelerator M, typing "m" clicks and Ctrl+M does not. The size test also guards the
    // access to the first character. Other keys, Space among them, go to the base class.
    if (!accel.isNull() && hasFocus() && CanFocus() && event->text().size() == 1 &&
        !(event->modifiers() & Qt::ControlModifier) && event->text()[0].toUpper() == accel) {
        Click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool TOutlookButton::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        // Alt and the accelerator: a click at once, only when the button can take the focus.
        if (CanFocus())
            Click();
        // Reported as handled even without a click, so the base class does not add its own focus
        // change and animated click.
        return true;
    }
    return QAbstractButton::event(event);
}

void TOutlookButton::focusInEvent(QFocusEvent* event)
{
    update();
    QAbstractButton::focusInEvent(event);
}

void TOutlookButton::focusOutEvent(QFocusEvent* event)
{
    update();
    QAbstractButton::focusOutEvent(event);
}

void TOutlookButton::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is not owned, and a deleted one reads as null. The event then goes to the base
    // class, which ignores it so that the parent can handle it.
    if (m_popupMenu) {
        m_popupMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    QAbstractButton::contextMenuEvent(event);
}

void TOutlookButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

// ---- painting --------------------------------------------------------------------------------------------------

QImage TOutlookButton::Render()
{
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels while painting stays in logical ones: a 60 by 60 button at ratio 1.5
    // gets 90 by 90 pixels.
    QImage buffer(size() * dpr, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(dpr);
    buffer.fill(Qt::black);
    QPainter canvas(&buffer);
    Paint(canvas);
    return buffer;
}

void TOutlookButton::paintEvent(QPaintEvent*)
{
    const QImage buffer = Render();
    QPainter(this).drawImage(0, 0, buffer);
}

void TOutlookButton::Paint(QPainter& canvas)
{
    const QPalette pal = palette();
    // The background comes first and must fill everything, since the buffer starts out black.
    if (!m_transparent)
        canvas.fillRect(QRect(QPoint(0, 0), size()), ColorToQColor(Color(), &pal));
    else
        PaintParentBackground(this, canvas);

    const THeaderSettings* settings = SettingsInForce();
    const TFontSpec font = FontInForce();
    // Set before the paint methods run, because they measure the caption with the canvas font.
    canvas.setFont(font.Font);
    canvas.setPen(ColorToQColor(font.Color, &pal));
    if (m_buttonStyle == bsLarge)
        PaintLarge(canvas, settings);
    else
        PaintSmall(canvas, settings);
    // Drawn last so that nothing covers it, one pixel inside the edge, and left out while the
    // pointer is over the button.
    if (hasFocus() && !m_hot)
        DrawFocusRectangle(canvas, QRect(1, 1, width() - 2, height() - 2));
}

void TOutlookButton::PaintLarge(QPainter& canvas, const THeaderSettings* settings)
{
    const QPalette pal = palette();
    const TImageList* images = m_largeImages;
    // Centred across, 4 pixels from the top: a 32 pixel image in a 60 pixel button starts at x =
    // 14. Without a list the whole button stands in for the image.
    const QRect image = images ? QRect((width() - images->Width()) / 2, 4, images->Width(), images->Height())
                               : QRect(QPoint(0, 0), size());
    const TViewStyle style = settings ? settings->ViewStyle() : vsNormal;
    const bool classic = style == vsNormal || style == vsBig || style == vsAdvanced;
    // In vsNormal the frame keeps 2 pixels around the image, so a 32 by 32 image at (14, 4) gets a
    // 36 by 36 frame at (12, 2). The other styles frame the whole button.
    QRect frame = image;
    if (settings && style != vsNormal)
        frame = QRect(QPoint(0, 0), size());
    else if (settings)
        frame = image.adjusted(-2, -2, 2, 2);

    auto drawImage = [&](QPoint at) {
        if (images)
            images->Draw(canvas, at.x(), at.y(), m_imageIndex);
    };
    if (!settings || classic) {
        // Pressed is tested before hot, as both are set while the mouse button is held down over
        // the button.
        if (m_pressed)
            DrawEdgeBorder(canvas, frame, ebSunkenInner, &pal);
        else if (m_hot)
            DrawEdgeBorder(canvas, frame, ebRaisedOuter, &pal);
        if (settings)
            drawImage(image.topLeft() + (m_pressed ? QPoint(1, 1) : QPoint(0, 0)));
    } else {
        const TmxXPSettings& xp = settings->XPSettings();
        if (m_pressed || m_hot) {
            // Filling with the border colour and then all but the outer pixel with the background
            // leaves a border one pixel wide.
            canvas.fillRect(frame, ColorToQColor(xp.Border(), &pal));
            canvas.fillRect(frame.adjusted(1, 1, -1, -1), ColorToQColor(xp.Background(), &pal));
        }
        // The shadow mask goes to the normal place first and the image is drawn over it, one pixel
        // up and left, so it seems lifted.
        if (m_hot && !m_pressed && xp.ButtonShadow()) {
            if (images)
                images->DrawMask(canvas, image.x(), image.y(), m_imageIndex, ColorToQColor(xp.Shadow(), &pal));
            drawImage(image.topLeft() - QPoint(1, 1));
        } else {
            drawImage(image.topLeft());
        }
    }

    // Caption in a band of one line at the bottom.
    const QFontMetrics fm(canvas.font());
    const int band = fm.height() + 2;  // the height of "W": one line of the font
    // With a font height of 13 the band is 15 high and starts at y = 45 in a 60 pixel button.
    // Without clipping, a caption that is too wide runs over both sides.
    const QRect textRect(0, height() - band, width(), band);
    canvas.drawText(textRect,
                    Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs |
                        Qt::TextDontClip | Qt::TextShowMnemonic,
                    text());
}

void TOutlookButton::PaintSmall(QPainter& canvas, const THeaderSettings* settings)
{
    const QPalette pal = palette();
    const TImageList* images = m_smallImages;
    // A negative index counts as no image, and the caption then starts at the left edge.
    const bool hasImage = images && m_imageIndex >= 0;
    QPoint place;
    QRect area(QPoint(0, 0), size());
    if (hasImage) {
        // Two pixels below the middle: a 16 pixel image in a height of 24 starts at y = 6. setLeft
        // then keeps the right edge, so the text area shrinks to begin at x = 20.
        place = QPoint(4, (height() - images->Height()) / 2 + 2);
        area.setLeft(images->Width() + 4);
    }
    const TViewStyle style = settings ? settings->ViewStyle() : vsNormal;
    const bool classic = style == vsNormal || style == vsBig || style == vsAdvanced;
    const QRect whole(QPoint(0, 0), size());
    auto drawImage = [&](QPoint at) {
        if (hasImage)
            images->Draw(canvas, at.x(), at.y(), m_imageIndex);
    };
    if (!settings || classic) {
        drawImage(place + (m_pressed ? QPoint(1, 1) : QPoint(0, 0)));
        if (m_pressed)
            DrawEdgeBorder(canvas, whole, ebSunkenInner, &pal);
        else if (m_hot)
            DrawEdgeBorder(canvas, whole, ebRaisedOuter, &pal);
    } else {
        const TmxXPSettings& xp = settings->XPSettings();
        // Moved so that the lifted image of the shadow case lands on the unshifted place, with its
        // mask one pixel down and right.
        place += QPoint(1, 1);
        if (m_pressed || m_hot) {
            canvas.fillRect(whole, ColorToQColor(xp.Border(), &pal));
            canvas.fillRect(whole.adjusted(1, 1, -1, -1), ColorToQColor(xp.Background(), &pal));
        }
        if (m_hot && !m_pressed && xp.ButtonShadow()) {
            if (hasImage)
                images->DrawMask(canvas, place.x(), place.y(), m_imageIndex, ColorToQColor(xp.Shadow(), &pal));
            drawImage(place - QPoint(1, 1));
        } else {
            drawImage(place);
        }
    }

    // Caption left-aligned in the text area, a little below its middle.
    const QFontMetrics fm(canvas.font());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextDontClip |
                      Qt::TextShowMnemonic;
    const int textHeight = fm.height();
    const int lineHeight = fm.boundingRect(area, flags, text()).height();
    const int t1 = (area.height() - textHeight) / 2;
    int x = area.left() + 2;
    // For a height of 24 and a line of 13, t1 is 5 and top is 5 + (24 - 5 - 13) / 2 = 8, three
    // pixels below the centred place.
    int top = t1 + (area.height() - t1 - lineHeight) / 2;
    // Only these two styles move the caption with the press; in vsNormal the image moves alone.
    if (m_pressed && (style == vsBig || style == vsAdvanced)) {
        ++x;
        ++top;
    }
    // QRect::right() is the last column inside, so the 1 makes the text reach the edge of the
    // area.
    canvas.drawText(QRect(x, top, area.right() + 1 - x, lineHeight), flags, text());
}
