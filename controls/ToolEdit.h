#pragma once
// Edits with a small button inside their right border and, optionally, a window that drops down under them: the
// combo edit, its button and the popup window every drop-down derives from.
//
// The popup is a frameless top-level window that never takes activation or the focus: the edit keeps both and
// the keys while it is open. A press on any other widget of the program closes it without taking its value.
#include "controls/RXCtrls.h"
#include "platform/ShortCut.h"
#include "platform/ui/MaskEdit.h"

#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class TCustomComboEdit;

enum TPopupAlign { epaRight, epaLeft };
enum TGlyphKind { gkCustom, gkDefault, gkDropDown, gkEllipsis };

// The base of every drop-down window. Its parent is the edit that owns it; it has a one-pixel border and is hidden
// until the edit shows it.
class TPopupWindow : public QWidget {
    Q_OBJECT
public:
    explicit TPopupWindow(TCustomComboEdit* editor);

    TCustomComboEdit* Editor() const { return m_editor; }
    // Set by the edit to its ClosePopup; empty means nobody listens.
    std::function<void(QObject* sender, bool accept)> CloseNotify;

    virtual QVariant ReadValue() = 0;
    virtual void WriteValue(const QVariant& value) = 0;
    // Tells the listener that the popup is done, taking its value or not.
    virtual void FinishPopup(bool accept);
    virtual QString DisplayText() const { return {}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A left-button release inside the window takes its value; outside, it does not.
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TCustomComboEdit* m_editor;
};

// The edit's button. A press while the popup is open closes it (taking its value) and the click that follows is
// dropped, so the same press does not open the popup again.
class TEditButton : public TRxSpeedButton {
    Q_OBJECT
public:
    TEditButton(TCustomComboEdit* edit, QWidget* parent);

    bool SuppressClick = false;
    void Click() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TCustomComboEdit* m_edit;
};

class TCustomComboEdit : public TCustomMaskEdit {
    Q_OBJECT
public:
    explicit TCustomComboEdit(QWidget* parent = nullptr);
    ~TCustomComboEdit() override;

    TEditButton* Button() const { return m_button; }
    QWidget* ButtonHost() const { return m_host; }
    TPopupWindow* Popup() const { return m_popup; }
    bool PopupVisible() const { return m_popupVisible; }
    bool HasFocus() const { return m_hasFocus; }

    // The edit's own read-only flag and whether typing is allowed: the line edit underneath is read-only when
    // either says so (and while a popup opened by the button is shown).
    bool ReadOnly() const override { return m_readOnly; }
    void SetReadOnly(bool value) override;
    bool DirectInput() const { return m_directInput; }
    void SetDirectInput(bool value);

    // The shortcut that acts like the button (Alt+Down by default).
    TShortCut ClickKey() const { return m_clickKey; }
    void SetClickKey(TShortCut value) { m_clickKey = value; }
    TPopupAlign PopupAlign() const { return m_popupAlign; }
    void SetPopupAlign(TPopupAlign value) { m_popupAlign = value; }

    TGlyphKind GlyphKind() const { return m_glyphKind; }
    void SetGlyphKind(TGlyphKind value);
    const QImage& Glyph() const { return m_button->Glyph(); }
    // Gives the button this bitmap and makes the kind gkCustom.
    void SetGlyph(const QImage& glyph);
    int NumGlyphs() const { return m_button->NumGlyphs(); }
    void SetNumGlyphs(int value);
    int DefaultGlyphCount() const { return m_defaultGlyphCount; }

    // The button's width. Until the edit is first shown any width is taken; afterwards a width not below the
    // client width is refused and changes nothing. A width of 1 or less hides the button.
    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int value);
    // The width a form need not store: for gkDefault with a glyph, glyph cell width + 6 but at least 21; for
    // gkDropDown the scroll bar's width; otherwise 21.
    int DefaultButtonWidth() const;
    QString ButtonHint() const;
    void SetButtonHint(const QString& hint);

    std::function<void()> OnButtonClick;

    // Width of the edit inside its border.
    int ClientWidth() const;
    // The smaller of the application font's and the edit font's line heights, and the least height of the edit.
    int FontTextHeight() const;
    int MinEditHeight() const;

    // The bitmap for gkDefault; none in the base.
    virtual QImage DefaultGlyph() const;
    // Opens the popup under (or above) the edit; with `disableEdit` the edit takes no typing while it is open.
    virtual void DropDownPopup(bool disableEdit);
    virtual void ShowPopupAt(QPoint screenPoint);
    virtual void HidePopup();
    // May veto (false) or change the value chosen in the popup; the base accepts.
    virtual bool AcceptPopupValue(QVariant& value);
    // Puts the chosen value into the edit (OnChange once when the text changes).
    virtual void ApplyPopupValue(const QVariant& value);
    // Hands the edit's value to the popup before it opens (a null value for an empty text).
    virtual void WritePopupValue(const QVariant& value);
    virtual QVariant ReadPopupValue();
    // Called instead of OnChange while the popup is shown.
    virtual void PopupChange();
    virtual bool IsReadOnly() const { return m_readOnly; }
    // What the button does: OnButtonClick, then the popup closed (taking its value) or opened.
    virtual void RunButtonAction();

    // Closes a shown popup: hidden, the edit focused again and typing allowed as before; with `accept` the value
    // goes into the edit when AcceptPopupValue agrees and the edit may change.
    void ClosePopup(bool accept);
    // The button's click and ClickKey: RunButtonAction unless the edit is read-only.
    void TryButtonAction();
    // Only while typing is allowed.
    void CutToClipboard() override;
    void PasteFromClipboard() override;

    // The button bitmap of gkEllipsis: three 2x2 dots in a monochrome bitmap (width - 6, at least 1) x 4.
    static QImage EllipsisGlyph(int buttonWidth);
    // The arrow of gkDropDown.
    static QImage DropDownGlyph();
    // Screen position of a popup of `popupSize` for an edit at `editTopLeft` (screen) of `editSize`: below the
    // edit, or above it when it would cross the bottom edge; right edges aligned (epaRight, unless that leaves the
    // screen on the left) or left edges (epaLeft, unless it crosses the right edge); then kept inside the width.
    static QPoint PopupPosition(QPoint editTopLeft, QSize editSize, QSize popupSize, QSize screen,
                                TPopupAlign align);
    // The button host's bounds inside the edit's client area, by the edit's outer size and border.
    static QRect ButtonHostBounds(QSize editSize, int buttonWidth, bool border, bool ctl3D);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The derived edit creates the popup and owns it; its CloseNotify is set here.
    void SetPopup(TPopupWindow* popup);
    void SetDefaultGlyphCount(int value) { m_defaultGlyphCount = value; }
    void BuildButtonGlyph();
    void PlaceButton();
    void ApplyEditRect();
    // Enter and Escape as a dialog's keys: sent to the edit's window, as from a plain line edit.
    void SendDialogKey(int qtKey);

    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    void Change() override;
    bool EditCanModify() const override { return !m_readOnly; }
    void SelectOnEnter(Qt::FocusReason reason) override;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Close(bool accept, bool takeFocus);
    bool IsOwnWidget(const QWidget* widget) const;
    void WatchPresses(bool on);

    QWidget* m_host;
    TEditButton* m_button;
    QPointer<TPopupWindow> m_popup;
    bool m_popupVisible = false;
    bool m_hasFocus = false;
    bool m_readOnly = false;
    bool m_directInput = true;
    bool m_creating = true;
    bool m_watching = false;
    bool m_dialogKeySent = false;
    bool m_applying = false;
    TShortCut m_clickKey = scAlt | VK_DOWN;
    TPopupAlign m_popupAlign = epaRight;
    TGlyphKind m_glyphKind = gkCustom;
    int m_defaultGlyphCount = 1;
    int m_buttonWidth = 21;
};
