#pragma once
// A button of an outlook-bar header: a large image with the caption below it, or a small image with the caption
// beside it, drawn in the view style of the settings in force; hot and pressed looks follow the mouse.
#include "controls/ImgList.h"
#include "controls/mxOLSettings.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class TmxOutlookBar;
class TmxOutlookBarHeader;
class TOutlookButton;

// Ties a button to an action: the action's caption, enabled state, help context, hint, image index and visibility
// reach the button while the button still shows the action's previous value; a click triggers the action.
class TOutlookButtonActionLink {
public:
    TOutlookButtonActionLink(TOutlookButton* button, QAction* action);
    ~TOutlookButtonActionLink();
    TOutlookButtonActionLink(const TOutlookButtonActionLink&) = delete;
    TOutlookButtonActionLink& operator=(const TOutlookButtonActionLink&) = delete;

    QAction* Action() const { return m_action; }
    // Gives the button the action's values; with the defaults check only those the button has not set itself.
    void ActionChange(bool checkDefaults);

private:
    struct Values {
        QString caption;
        bool enabled = true;
        int helpContext = 0;
        QString hint;
        int imageIndex = -1;
        bool visible = true;
    };
    Values Read() const;
    void Changed();

    TOutlookButton* m_button;
    QPointer<QAction> m_action;
    Values m_last;
};

class TOutlookButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TOutlookButton(QWidget* parent = nullptr);
    ~TOutlookButton() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString& value);
    TImageList* LargeImages() const { return m_largeImages; }
    void SetLargeImages(TImageList* list);
    TImageList* SmallImages() const { return m_smallImages; }
    void SetSmallImages(TImageList* list);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);
    TOutlookButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(TOutlookButtonStyle value);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    // The button's position among the header's buttons.
    int ButtonIndex() const;
    void SetButtonIndex(int value);
    // Background when not transparent: the header's colour while ParentColor is on.
    TColor Color() const;
    void SetColor(TColor value);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool value);
    // The button's own font and text colour (used where no settings decide).
    TFontSpec ButtonFont() const;
    void SetButtonFont(const TFontSpec& value);
    QMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    QAction* Action() const;
    void SetAction(QAction* action);
    int HelpContext() const;
    void SetHelpContext(int value);

    std::function<void()> OnClick;

    bool Hot() const { return m_hot; }
    bool Pressed() const { return m_pressed; }
    bool Restyling() const { return m_restyling; }

    // The header it sits on, and that header's bar; none elsewhere.
    TmxOutlookBarHeader* Header() const;
    TmxOutlookBar* Bar() const;
    // The settings in force and the font of the caption (see the header and bar).
    const THeaderSettings* SettingsInForce() const;
    TFontSpec FontInForce() const;

    // A size change is accepted only while the header restyles the button or when AutoSize is off.
    bool CanResize() const { return m_restyling || !m_autoSize; }
    // Moves the button; the size changes only when CanResize allows it.
    void SetBounds(const QRect& rect);
    // Sizes and styles the button for the header (accepting the sizes meanwhile).
    void Restyle(TOutlookButtonStyle style, const TFontSpec& font, const QRect& bounds);

    // On a header that is on a bar: only with KeySupport in force and on the active header.
    bool CanFocus() const;
    // Sets the focus policy from CanFocus.
    void RefreshFocusPolicy();

    // The button's own click: OnClick, or the linked action.
    void Click();

    // Paints the button as it would appear, into an image of its size.
    QImage Render();

    QSize sizeHint() const override { return {60, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class TOutlookButtonActionLink;
    void Paint(QPainter& canvas);
    void PaintLarge(QPainter& canvas, const THeaderSettings* settings);
    void PaintSmall(QPainter& canvas, const THeaderSettings* settings);
    void JoinList(QPointer<TImageList>& slot, TImageList* list);

    QPointer<TImageList> m_largeImages;
    QPointer<TImageList> m_smallImages;
    int m_imageIndex = -1;
    TOutlookButtonStyle m_buttonStyle = bsLarge;
    bool m_transparent = true;
    bool m_autoSize = true;
    TColor m_color = clBtnFace;
    bool m_parentColor = true;
    TColor m_fontColor = clWindowText;
    QPointer<QMenu> m_popupMenu;
    std::unique_ptr<TOutlookButtonActionLink> m_actionLink;
    bool m_hot = false;
    bool m_pressed = false;
    bool m_restyling = false;
};
