/*
 * An edit with a button at its right end that can drop down a popup window and take a value from
 * it. The button and the click key reach RunButtonAction, which opens or closes the popup.
 * DropDownPopup hands it the current text; Close reads its value, hides it and lets
 * ApplyPopupValue put the value into the edit. The popup is set up not to take the focus, so the
 * edit keeps the keyboard and turns Enter into accept and Escape into cancel. While it is open,
 * m_popupVisible is set and an application-wide filter watches for presses elsewhere.
 */
#include "controls/ToolEdit.h"

#include "platform/Color.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>

namespace {

QColor ColorOf(TColor color, const QWidget* widget)
{
    const QPalette palette = widget->palette();
    return ColorToQColor(color, &palette);
}

// The frame a bordered edit draws inside its bounds, as a sunken client edge takes it.
constexpr int kClientEdge = 2;

}  // namespace

// ---- popup window ----------------------------------------------------------------------------------------------

TPopupWindow::TPopupWindow(TCustomComboEdit* editor)
    : QWidget(editor, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_editor(editor)
{
    // The edit keeps the focus while the popup is shown, since KeyPress there decides on Enter and
    // Escape and losing the focus would close the popup.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setContentsMargins(1, 1, 1, 1);
    setAutoFillBackground(true);
    hide();
}

void TPopupWindow::FinishPopup(bool accept)
{
    if (CloseNotify)
        CloseNotify(this, accept);
}

void TPopupWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(ColorOf(clWindowFrame, this));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TPopupWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Releasing the button over the contents accepts the value; over the frame, or outside after a
    // drag, it cancels.
    const bool inside = contentsRect().contains(event->position().toPoint());
    m_editor->RunGuarded([this, inside] { FinishPopup(inside); });
}

// ---- button ----------------------------------------------------------------------------------------------------

TEditButton::TEditButton(TCustomComboEdit* edit, QWidget* parent) : TRxSpeedButton(parent), m_edit(edit)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void TEditButton::Click()
{
    // Set by the press that closed the popup; without it the click of that same press would open
    // the popup again.
    if (SuppressClick) {
        SuppressClick = false;
        return;
    }
    if (m_edit)
        m_edit->RunGuarded([this] { TRxSpeedButton::Click(); });
    else
        TRxSpeedButton::Click();
}

void TEditButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_edit) {
        SuppressClick = m_edit->PopupVisible();
        if (!SuppressClick) {
            if ((m_edit->focusPolicy() & Qt::TabFocus) && m_edit->isEnabled() && m_edit->isVisible() &&
                !m_edit->hasFocus())
                m_edit->setFocus(Qt::MouseFocusReason);
        } else {
            m_edit->RunGuarded([this] { m_edit->ClosePopup(true); });
        }
    }
    TRxSpeedButton::mousePressEvent(event);
}

void TEditButton::paintEvent(QPaintEvent* event)
{
    TRxSpeedButton::paintEvent(event);
    if (State() == rbsDown || State() == rbsExclusive)
        return;
    // The seam between the text and the button.
    QPainter p(this);
    const int h = height();
    p.fillRect(QRect(0, 0, 1, qMax(0, h - 1)), ColorOf(clBtnFace, this));
    p.fillRect(QRect(1, 1, 1, qMax(0, h - 3)), ColorOf(clBtnHighlight, this));
}

// ---- combo edit ------------------------------------------------------------------------------------------------

TCustomComboEdit::TCustomComboEdit(QWidget* parent) : TCustomMaskEdit(parent)
{
    m_host = new QWidget(this);
    m_host->setObjectName(QStringLiteral("ButtonHost"));
    m_host->setCursor(Qt::ArrowCursor);
    m_host->setGeometry(0, 0, 21, 17);
    m_button = new TEditButton(this, m_host);
    m_button->setObjectName(QStringLiteral("Button"));
    m_button->setGeometry(0, 0, 21, 17);
    m_button->OnClick = [this] { TryButtonAction(); };
    setMinimumHeight(MinEditHeight());
    resize(121, qMax(21, MinEditHeight()));
    // An unshown widget gets its resize event only when it is shown, so the button is placed
    // directly here.
    PlaceButton();
}

TCustomComboEdit::~TCustomComboEdit()
{
    WatchPresses(false);
    // The handler captures this edit, but the button is a child and outlives this destructor body.
    m_button->OnClick = nullptr;
}

void TCustomComboEdit::SetReadOnly(bool value)
{
    if (value == m_readOnly)
        return;
    m_readOnly = value;
    // The line edit is read-only when either flag says so; m_readOnly alone tells whether the
    // button may act.
    setReadOnly(value || !m_directInput);
}

// No early return for an unchanged value: Close calls this to undo the read-only state that
// DropDownPopup sets past both flags.
void TCustomComboEdit::SetDirectInput(bool value)
{
    setReadOnly(!value || m_readOnly);
    m_directInput = value;
}

void TCustomComboEdit::SetGlyphKind(TGlyphKind value)
{
    if (value == m_glyphKind)
        return;
    m_glyphKind = value;
    BuildButtonGlyph();
    if (value == gkDefault && !m_button->Glyph().isNull()) {
        // A glyph 32 wide holding 2 pictures has cells of 16, which need a button of 22; a wider
        // button keeps its width.
        const int cell = m_button->Glyph().width() / qMax(1, m_button->NumGlyphs());
        SetButtonWidth(qMax(cell + 6, m_buttonWidth));
    } else if (value == gkDropDown) {
        SetButtonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    }
}

void TCustomComboEdit::SetGlyph(const QImage& glyph)
{
    m_button->SetGlyph(glyph);
    m_glyphKind = gkCustom;
}

void TCustomComboEdit::SetNumGlyphs(int value)
{
    switch (m_glyphKind) {
    case gkDropDown:
    case gkEllipsis: m_button->SetNumGlyphs(1); break;
    case gkDefault: m_button->SetNumGlyphs(m_defaultGlyphCount); break;
    case gkCustom: m_button->SetNumGlyphs(value); break;
    }
}

// Until the first show any width is accepted; later it must be smaller than ClientWidth. An edit
// 121 wide with a frame has 117, so 116 is accepted and 117 refused. A width of 1 or less hides
// the button.
void TCustomComboEdit::SetButtonWidth(int value)
{
    if (value == m_buttonWidth)
        return;
    if (m_creating) {
        m_host->setHidden(value <= 1);
        m_buttonWidth = value;
        PlaceButton();
    } else {
        // Refused: the button would leave no room for the text.
        if (value >= ClientWidth())
            return;
        m_host->setHidden(value <= 1);
        m_buttonWidth = value;
        PlaceButton();
    }
    BuildButtonGlyph();
}

int TCustomComboEdit::DefaultButtonWidth() const
{
    if (m_glyphKind == gkDefault && !m_button->Glyph().isNull())
        return qMax(m_button->Glyph().width() / qMax(1, m_button->NumGlyphs()) + 6, 21);
    if (m_glyphKind == gkDropDown)
        return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return 21;
}

QString TCustomComboEdit::ButtonHint() const
{
    return m_button->toolTip();
}

void TCustomComboEdit::SetButtonHint(const QString& hint)
{
    m_button->setToolTip(hint);
}

int TCustomComboEdit::ClientWidth() const
{
    return width() - (hasFrame() ? 2 * kClientEdge : 0);
}

// The smaller of the application font's height and the edit's own, so a large font in the edit
// alone does not raise the minimum height.
int TCustomComboEdit::FontTextHeight() const
{
    return qMin(QFontMetrics(QApplication::font()).height(), fontMetrics().height());
}

int TCustomComboEdit::MinEditHeight() const
{
    return FontTextHeight() + 4 * 1 + 1;
}

QImage TCustomComboEdit::DefaultGlyph() const
{
    return {};
}

QImage TCustomComboEdit::EllipsisGlyph(int buttonWidth)
{
    const int width = qMax(1, buttonWidth - 6);
    QImage image(width, 4, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    constexpr int dot = 2;
    // A button of 21 gives a width of 15: the gap (15 - 6) / 2 = 4 is cut to 3, x is 1 and the
    // dots start at 1, 6 and 11.
    const int gap = qBound(1, (width - 3 * dot) / 2, 3);
    const int x = (width - 3 * dot - 2 * gap) / 2;
    // In a narrow button the outer dots fall off the picture and are skipped: with a button of 10
    // the width is 4 and the dots start at -2, 1 and 4, so only the middle one shows.
    for (int left : {x, x + gap + dot, x + 2 * gap + 2 * dot})
        for (int dx = 0; dx < dot; ++dx)
            for (int dy = 0; dy < dot; ++dy)
                if (left + dx >= 0 && left + dx < width)
                    image.setPixel(left + dx, 1 + dy, 1);
    return image;
}

QImage TCustomComboEdit::DropDownGlyph()
{
    // A combo box's arrow: black rows of 7, 5, 3 and 1 pixels on white.
    QImage image(7, 4, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (int row = 0; row < 4; ++row)
        for (int x = row; x < 7 - row; ++x)
            image.setPixel(x, row, 1);
    return image;
}

void TCustomComboEdit::BuildButtonGlyph()
{
    switch (m_glyphKind) {
    case gkDefault:
        m_button->SetGlyph(DefaultGlyph());
        m_button->SetNumGlyphs(m_defaultGlyphCount);
        break;
    case gkDropDown:
        m_button->SetGlyph(DropDownGlyph());
        m_button->SetNumGlyphs(1);
        break;
    case gkEllipsis:
        m_button->SetGlyph(EllipsisGlyph(m_buttonWidth));
        m_button->SetNumGlyphs(1);
        break;
    case gkCustom:
        break;
    }
}

// An edit of 121 by 21 with a button of 21 and a sunken border gives x 96, y 0 and height 17.
// PlaceButton shifts that by 2 both ways, which leaves the 2-pixel frame free at the top, right
// and bottom.
QRect TCustomComboEdit::ButtonHostBounds(QSize editSize, int buttonWidth, bool border, bool ctl3D)
{
    const int w = editSize.width(), h = editSize.height();
    if (border && ctl3D)
        return {w - buttonWidth - 4, 0, buttonWidth, h - 4};
    if (border)
        return {w - buttonWidth - 2, 2, buttonWidth, h - 4};
    return {w - buttonWidth, 0, buttonWidth, h};
}

void TCustomComboEdit::PlaceButton()
{
    QRect bounds = ButtonHostBounds(size(), m_buttonWidth, hasFrame(), true);
    // The bounds are in client coordinates; the line edit's frame lies inside the widget.
    if (hasFrame())
        bounds.translate(kClientEdge, kClientEdge);
    m_host->setGeometry(bounds);
    m_button->setGeometry(0, 0, bounds.width(), bounds.height());
    ApplyEditRect();
}

void TCustomComboEdit::ApplyEditRect()
{
    // Text never runs under the button.
    setTextMargins(0, 0, m_host->width() + 2, 0);
}

QSize TCustomComboEdit::sizeHint() const
{
    return {TCustomMaskEdit::sizeHint().width(), qMax(21, MinEditHeight())};
}

QSize TCustomComboEdit::minimumSizeHint() const
{
    return {TCustomMaskEdit::minimumSizeHint().width(), MinEditHeight()};
}

void TCustomComboEdit::SetPopup(TPopupWindow* popup)
{
    m_popup = popup;
    if (popup) {
        popup->CloseNotify = [this](QObject*, bool accept) { ClosePopup(accept); };
        popup->setLayoutDirection(layoutDirection());
    }
}

// Places the popup below the edit, or above it when it would pass the bottom of the screen. With
// the edit at y 1000 and 21 high, a popup of 150 would end at 1171 on a screen of 1080, so y
// becomes 850.
QPoint TCustomComboEdit::PopupPosition(QPoint editTopLeft, QSize editSize, QSize popupSize, QSize screen,
                                       TPopupAlign align)
{
    const QPoint p = editTopLeft;
    int y = p.y() + editSize.height();
    if (y + popupSize.height() > screen.height())
        y = p.y() - popupSize.height();
    int x = p.x();
    if (align == epaRight) {
        // Right edges are aligned only when the popup then starts on the screen: an edit at x 100,
        // 121 wide, with a popup of 200 gives 21, while at x 50 the result is -29 and x stays 50.
        const int aligned = p.x() + editSize.width() - popupSize.width();
        if (aligned >= 0)
            x = aligned;
    } else if (x + popupSize.width() > screen.width()) {
        x = p.x() + editSize.width() - popupSize.width();
    }
    if (x < 0)
        x = 0;
    else if (x + popupSize.width() > screen.width())
        x = screen.width() - popupSize.width();
    return {x, y};
}

void TCustomComboEdit::DropDownPopup(bool disableEdit)
{
    if (!m_popup || IsReadOnly() || m_popupVisible)
        return;
    const QPoint at = PopupPosition(mapToGlobal(QPoint(0, 0)), size(), m_popup->size(), Screen::Size(),
                                    m_popupAlign);
    const QString text = Text();
    WritePopupValue(text.isEmpty() ? QVariant() : QVariant(text));
    if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    ShowPopupAt(at);
    m_popupVisible = true;
    WatchPresses(true);
    // Typing is blocked on the line edit alone; m_readOnly and m_directInput keep their values,
    // from which Close restores the state.
    if (disableEdit)
        setReadOnly(true);  // the caret goes with it
}

void TCustomComboEdit::ShowPopupAt(QPoint screenPoint)
{
    m_popup->move(screenPoint);
    m_popup->show();
    m_popup->raise();
}

void TCustomComboEdit::HidePopup()
{
    m_popup->hide();
}

// Derived classes can change the value here or return false to leave the text as it was.
bool TCustomComboEdit::AcceptPopupValue(QVariant&)
{
    return true;
}

void TCustomComboEdit::ApplyPopupValue(const QVariant& value)
{
    const QString text = value.isNull() ? QString() : value.toString();
    if (text == Text())
        return;
    {
        // Change does nothing while this is set, so replacing the text is reported once, by the
        // call at the end.
        m_applying = true;
        auto done = qScopeGuard([this] { m_applying = false; });
        SetText(text);
    }
    SetModified(true);
    // Change goes by this flag, so it is brought in line with the window: with the popup still
    // open the notice goes to PopupChange.
    m_popupVisible = m_popup && m_popup->isVisible();
    Change();
}

void TCustomComboEdit::WritePopupValue(const QVariant& value)
{
    if (m_popup)
        m_popup->WriteValue(value);
}

QVariant TCustomComboEdit::ReadPopupValue()
{
    return m_popup ? m_popup->ReadValue() : QVariant(QString());
}

void TCustomComboEdit::PopupChange() {}

void TCustomComboEdit::RunButtonAction()
{
    if (OnButtonClick)
        OnButtonClick();
    if (m_popup) {
        if (m_popupVisible)
            ClosePopup(true);
        else
            DropDownPopup(true);
    }
}

// Goes by m_readOnly, not by the line edit's state, so the button still acts when only direct
// input is off.
void TCustomComboEdit::TryButtonAction()
{
    if (!m_readOnly)
        RunButtonAction();
}

void TCustomComboEdit::ClosePopup(bool accept)
{
    Close(accept, true);
}

// With takeFocus false the focus is not pulled back from where the user has gone. The call does
// nothing when the popup is not open, so several ways of closing may meet here.
void TCustomComboEdit::Close(bool accept, bool takeFocus)
{
    if (!m_popup || !m_popupVisible)
        return;
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // Read before the popup is hidden, but applied last, once the edit has its read-only state
    // back.
    QVariant value = ReadPopupValue();
    HidePopup();
    WatchPresses(false);
    {
        // Stays set while the focus moves; the guard clears it even when a focus handler throws.
        auto hidden = qScopeGuard([this] { m_popupVisible = false; });
        if (takeFocus && isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
            setFocus(Qt::OtherFocusReason);
    }
    SetDirectInput(m_directInput);
    update();
    if (accept && AcceptPopupValue(value) && EditCanModify()) {
        ApplyPopupValue(value);
        if (hasFocus())
            selectAll();
    }
}

void TCustomComboEdit::SendDialogKey(int qtKey)
{
    QWidget* form = window();
    if (!form || form == this)
        return;
    m_dialogKeySent = true;
    const QString text = qtKey == Qt::Key_Escape ? QString(QChar(27)) : QString(QChar(13));
    QKeyEvent key(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(form, &key);
}

void TCustomComboEdit::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TCustomMaskEdit::KeyDown(key, shift);
    if (key != 0 && m_clickKey != scNone && ShortCut(key, shift) == m_clickKey && m_buttonWidth > 0) {
        key = 0;
        TryButtonAction();
    }
}

void TCustomComboEdit::KeyPress(QChar& key)
{
    if (key == QChar(13) || key == QChar(27)) {
        const bool enter = key == QChar(13);
        if (m_popupVisible) {
            // Enter accepts and Escape cancels; the key is then cleared and is not sent on to the
            // window.
            ClosePopup(enter);
            key = QChar();
            return;
        }
        QPointer<TCustomComboEdit> self(this);
        SendDialogKey(enter ? Qt::Key_Return : Qt::Key_Escape);
        // The window may have closed and freed the edit in answer to the key; no member may be
        // touched then.
        if (!self) {
            key = QChar();
            return;
        }
        // Enter ends here after the base class has seen it, while Escape goes on to the base call
        // below with the key intact.
        if (enter) {
            TCustomMaskEdit::KeyPress(key);
            key = QChar();
            return;
        }
    }
    TCustomMaskEdit::KeyPress(key);
}

void TCustomComboEdit::keyPressEvent(QKeyEvent* event)
{
    // Cleared for each key, so that only a key SendDialogKey sent on is accepted below; left
    // unaccepted, Qt could pass it up the parents to the window a second time.
    m_dialogKeySent = false;
    QPointer<TCustomComboEdit> self(this);
    TCustomMaskEdit::keyPressEvent(event);
    // The window had the key already.
    if (self && m_dialogKeySent)
        event->accept();
}

void TCustomComboEdit::Change()
{
    if (m_applying)
        return;
    if (m_popupVisible)
        PopupChange();
    else
        TCustomMaskEdit::Change();
}

void TCustomComboEdit::SelectOnEnter(Qt::FocusReason reason)
{
    const bool mouse = reason == Qt::MouseFocusReason || (QApplication::mouseButtons() & Qt::LeftButton);
    // A keyboard entry that must not select still clears the selection, because QLineEdit selects
    // all text itself on Tab and shortcut focus.
    if (AutoSelect() && !mouse && m_directInput)
        selectAll();
    else if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        deselect();
}

void TCustomComboEdit::CutToClipboard()
{
    if (m_directInput && !IsReadOnly())
        TCustomMaskEdit::CutToClipboard();
}

void TCustomComboEdit::PasteFromClipboard()
{
    if (m_directInput && !IsReadOnly())
        TCustomMaskEdit::PasteFromClipboard();
}

bool TCustomComboEdit::event(QEvent* event)
{
    // The click key belongs to the edit, not to a window shortcut.
    if (event->type() == QEvent::ShortcutOverride && m_clickKey != scNone &&
        ShortCutOf(static_cast<QKeyEvent*>(event)) == m_clickKey) {
        // Qt then sends the same key as an ordinary key press, which KeyDown matches.
        event->accept();
        return true;
    }
    return TCustomMaskEdit::event(event);
}

bool TCustomComboEdit::IsOwnWidget(const QWidget* widget) const
{
    // isAncestorOf stops at window borders, and the popup is a window of its own, so it is asked
    // separately.
    return widget == this || isAncestorOf(widget) || (m_popup && (widget == m_popup || m_popup->isAncestorOf(widget)));
}

// An application filter sees the events of all objects, so it is installed only while the popup is
// open.
void TCustomComboEdit::WatchPresses(bool on)
{
    if (on == m_watching)
        return;
    m_watching = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TCustomComboEdit::eventFilter(QObject* watched, QEvent* event)
{
    // A press on any other widget cancels the popup; the press then goes on to that widget. (The edit and its
    // button take their presses, and a press inside the popup travels no further than the popup, so a press that
    // reaches a foreign widget began there.)
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && m_popupVisible &&
        watched->isWidgetType() && !IsOwnWidget(static_cast<QWidget*>(watched)))
        RunGuarded([this] { Close(false, false); });
    return TCustomMaskEdit::eventFilter(watched, event);
}

void TCustomComboEdit::resizeEvent(QResizeEvent* event)
{
    TCustomMaskEdit::resizeEvent(event);
    PlaceButton();
}

void TCustomComboEdit::showEvent(QShowEvent* event)
{
    TCustomMaskEdit::showEvent(event);
    m_creating = false;
}

void TCustomComboEdit::changeEvent(QEvent* event)
{
    TCustomMaskEdit::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        setMinimumHeight(MinEditHeight());
        ApplyEditRect();
        break;
    case QEvent::LayoutDirectionChange:
        if (m_popup)
            m_popup->setLayoutDirection(layoutDirection());
        break;
    default:
        break;
    }
}

void TCustomComboEdit::focusInEvent(QFocusEvent* event)
{
    TCustomMaskEdit::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_hasFocus = true;
}

void TCustomComboEdit::focusOutEvent(QFocusEvent* event)
{
    // A window system that activates the popup all the same: its window gives the activation back, and the popup
    // stays open.
    if (event->reason() == Qt::ActiveWindowFocusReason && m_popupVisible && m_popup &&
        QApplication::activeWindow() == m_popup) {
        // Queued, because the activation is still changing during this event; the guard covers a
        // window freed before the call runs.
        QPointer<QWidget> form = window();
        QMetaObject::invokeMethod(
            this,
            [form] {
                if (form)
                    form->activateWindow();
            },
            Qt::QueuedConnection);
        TCustomMaskEdit::focusOutEvent(event);
        return;
    }
    // A menu opened over the edit leaves the focus where it is.
    if (event->reason() != Qt::PopupFocusReason) {
        // The focus is already leaving, so the popup is cancelled without taking it back.
        m_hasFocus = false;
        RunGuarded([this] { Close(false, false); });
    }
    TCustomMaskEdit::focusOutEvent(event);
}

void TCustomComboEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_popup) {
        if (isEnabled() && focusPolicy() != Qt::NoFocus)
            setFocus(Qt::MouseFocusReason);
        if (!hasFocus())
            return;
        if (m_popupVisible)
            RunGuarded([this] { ClosePopup(false); });
    }
    TCustomMaskEdit::mousePressEvent(event);
}
