#pragma once
// The outlook bar: a vertical stack of headers, each a caption strip over a panel of buttons. Exactly one header is
// open; the headers before it stack at the top, those after it at the bottom. A header's buttons are placed top
// down and scroll with two small arrows when they do not fit.
#include "controls/ImgList.h"
#include "controls/RXCtrls.h"
#include "controls/mxOLSettings.h"

#include <QFrame>
#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class TOutlookButton;
class TmxOutlookBar;

enum TArrowStyle { asUp, asDown };

// One of a header's two scroll arrows: a speed button 11 x 10, hidden until needed.
class TScrollButton : public TRxSpeedButton {
    Q_OBJECT
public:
    explicit TScrollButton(QWidget* parent = nullptr, TArrowStyle style = asUp);
    TArrowStyle ArrowStyle() const { return m_arrowStyle; }
    void SetArrowStyle(TArrowStyle value);
    // The arrow drawn for a style (black on the transparent colour).
    static QImage ArrowGlyph(TArrowStyle style);

private:
    TArrowStyle m_arrowStyle = asUp;
};

class TmxOutlookBarHeader : public QWidget {
    Q_OBJECT
public:
    // On a bar the header is added to its stack and becomes the active header.
    explicit TmxOutlookBarHeader(QWidget* parent = nullptr);
    ~TmxOutlookBarHeader() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    // Body colour below the strip.
    TColor Color() const { return m_color; }
    void SetColor(TColor value);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);
    // Position in the bar's stack; -1 off a bar.
    int HeaderIndex() const;
    void SetHeaderIndex(int value);
    THeaderSettings& HeaderSettings() { return *m_settings; }
    bool CommonStyle() const { return m_commonStyle; }
    void SetCommonStyle(bool value);
    TGradient& Gradient() { return *m_gradient; }
    const QImage& Bitmap() const { return m_bitmap; }
    void SetBitmap(const QImage& value);
    TBitmapCopy BitmapCopy() const { return m_bitmapCopy; }
    void SetBitmapCopy(TBitmapCopy value);
    bool AutoSort() const { return m_autoSort; }
    void SetAutoSort(bool value);
    int FirstButtonTop() const { return m_firstButtonTop; }
    void SetFirstButtonTop(int value);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int value);

    // Scroll position: index of the first button shown; index of the last button that fitted.
    int FirstShownButton() const { return m_firstShown; }
    int LastPlacedButton() const { return m_lastPlaced; }
    bool InStrip() const { return m_inStrip; }
    bool PressedFlag() const { return m_pressed; }
    TScrollButton* UpArrow() const { return m_up; }
    TScrollButton* DownArrow() const { return m_down; }

    std::function<void(TmxOutlookBarHeader*)> OnChange;
    std::function<void(TmxOutlookBarHeader*, bool& canSort)> OnCanSort;
    std::function<void(TmxOutlookBarHeader*)> OnSort;
    std::function<void(TmxOutlookBarHeader*)> OnScroll;
    std::function<void(TmxOutlookBarHeader*, bool& scrollUpNeed, bool& scrollDownNeed, bool& automatic)>
        OnCheckScroll;
    // Draws the strip's image and text in place of the header: canvas, strip rectangle, image position, image
    // index, caption.
    std::function<void(TmxOutlookBarHeader*, QPainter& canvas, QRect& rect, int glyphX, int glyphY, int imageIndex,
                       const QString& caption)>
        OnDrawHeader;
    std::function<void(TmxOutlookBarHeader*)> OnShow;
    std::function<void(TmxOutlookBarHeader*)> OnHide;

    TmxOutlookBar* Bar() const;
    // The bar's header height, or 22 off a bar.
    int CaptionHeight() const;
    // The bar's settings when the header is on a bar with CommonStyle on; else its own.
    const THeaderSettings* SettingsInForce() const;

    // Parents the button here and styles it with the settings in force.
    void AddButton(TOutlookButton* button);
    int ButtonCount() const;
    // None outside 0 to ButtonCount - 1.
    TOutlookButton* GetButton(int index) const;
    // Restyles the auto-sized buttons with the settings (not the header's own while the bar's are in force),
    // re-places them and repaints.
    void ApplySettings(const THeaderSettings& settings);
    // An arrow's click: the scroll position moves by one, OnScroll, then the buttons are re-placed.
    void ArrowClick(TArrowStyle arrow);
    // Repaints the header and its buttons (after a change of its look).
    void Refresh();
    // Re-places the buttons when AutoSort is on.
    void AutoArrange();
    // OnSort, then the placement.
    void Sort();
    void ArrangeButtons();
    // Places the arrows and shows those needed (after every paint).
    void UpdateArrows();
    void Change();

    bool CanFocus() const;
    void RefreshFocusPolicy();

    // Accepts a button dragged over the header: activates the header and moves the button here.
    bool DragOverButton(QObject* source);

    // Paints the header (strip and body) as the screen shows it, into an image of its size.
    QImage Render();
    // Paints the header into a canvas at its own coordinates.
    void Paint(QPainter& canvas);

    void setVisible(bool visible) override;

    // Where a button's position among the buttons is kept.
    void ButtonInserted(TOutlookButton* button);
    int IndexOfButton(const TOutlookButton* button) const;
    void MoveButton(TOutlookButton* button, int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class TmxOutlookBar;
    // The bounds that the settings give an auto-sized button of the style (its top kept).
    QRect AutoBounds(const THeaderSettings& settings, TOutlookButtonStyle style, const TOutlookButton* button) const;
    void RestyleButtons(const THeaderSettings& settings);
    // Sizes the auto-sized buttons to the header's width by the settings in force.
    void FitButtons();
    void UpdateContentsMargins();
    void Layout();
    void ActivateFromKeyboard();
    void ReleaseInStrip();

    QString m_caption;
    TColor m_color = clGray;
    int m_imageIndex = -1;
    std::unique_ptr<THeaderSettings> m_settings;
    bool m_commonStyle = true;
    std::unique_ptr<TGradient> m_gradient;
    QImage m_bitmap;
    TBitmapCopy m_bitmapCopy = bcSrcCopy;
    bool m_autoSort = true;
    int m_firstButtonTop = 5;
    int m_borderWidth = 0;
    int m_firstShown = 0;
    int m_lastPlaced = 0;
    bool m_inStrip = false;
    bool m_pressed = false;
    TScrollButton* m_up = nullptr;
    TScrollButton* m_down = nullptr;
    QList<QPointer<TOutlookButton>> m_buttons;
    bool m_arranging = false;
    int m_shortcutId = 0;
};

class TmxOutlookBar : public QFrame {
    Q_OBJECT
public:
    explicit TmxOutlookBar(QWidget* parent = nullptr);
    ~TmxOutlookBar() override;

    TmxOutlookBarHeader* ActiveHeader() const { return m_active; }
    // When it differs from the active header: ChangeActiveHeader, then repaint.
    void SetActiveHeader(TmxOutlookBarHeader* header);
    TmxOutlookBarHeader* HotHeader() const { return m_hot; }
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int value);
    bool CommonStyle() const { return m_commonStyle; }
    void SetCommonStyle(bool value);
    bool Flat() const { return m_flat; }
    void SetFlat(bool value);
    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* list);
    bool ButtonDown() const { return m_buttonDown; }
    void SetButtonDown(bool value);
    int HeaderHeight() const { return m_headerHeight; }
    void SetHeaderHeight(int value);
    THeaderSettings& HeaderSettings() { return *m_settings; }
    TColor Color() const { return m_color; }
    void SetColor(TColor value);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value) { m_caption = value; }
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign value) { m_align = value; }
    // The alignment by name, as stored: "alNone" ... "alClient"; any other text changes nothing.
    QString AlignInfo() const { return AlignName(m_align); }
    void SetAlignInfo(const QString& value);
    bool UpdateLock() const { return m_updateLock; }
    void SetUpdateLock(bool value) { m_updateLock = value; }
    // 308, shown as "1.52"; writing it does nothing.
    static constexpr int VersionNumber = 308;
    QString Version() const;
    void SetVersion(const QString&) {}

    std::function<void(TmxOutlookBar*, int oldIndex, int newIndex)> OnChange;
    std::function<void(TmxOutlookBar*, TmxOutlookBarHeader* newHeader, bool& canChange)> OnCanChange;

    // A new header with the caption, on the bar, made active.
    TmxOutlookBarHeader* AddHeader(const QString& caption);
    int GetHeaderCount() const { return static_cast<int>(m_headers.size()); }
    // None outside 0 to GetHeaderCount - 1.
    TmxOutlookBarHeader* GetHeader(int index) const;
    int IndexOfHeader(const TmxOutlookBarHeader* header) const;
    void ChangeActiveHeader(TmxOutlookBarHeader* header);
    // The nearest visible header before or after h; h itself when there is none that way.
    TmxOutlookBarHeader* PriorVisibleHeader(TmxOutlookBarHeader* h) const;
    TmxOutlookBarHeader* NextVisibleHeader(TmxOutlookBarHeader* h) const;
    // The area the headers share: inside the border and the border width.
    QRect ClientRect() const;
    // The rectangle of the header at the index in the stack; empty outside the list.
    QRect GetHeaderRect(int index) const;
    void ArrangeHeaders();
    void SettingsChanged();
    void ImagesChanged();

    // Page Up and Page Down move to the neighbouring visible header; true when the key was one of them.
    bool HandleKey(int key);

    // Where a header's place in the stack is kept.
    void HeaderInserted(TmxOutlookBarHeader* header);
    void MoveHeader(TmxOutlookBarHeader* header, int index);
    void SetHotHeader(TmxOutlookBarHeader* header);
    bool Destroying() const { return m_destroying; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void UpdateFrame();
    void RefreshFocusPolicies();

    QList<TmxOutlookBarHeader*> m_headers;
    QPointer<TmxOutlookBarHeader> m_active;
    QPointer<TmxOutlookBarHeader> m_hot;
    TBorderStyle m_borderStyle = bsSingle;
    int m_borderWidth = 0;
    bool m_commonStyle = true;
    bool m_flat = false;
    QPointer<TImageList> m_images;
    bool m_buttonDown = true;
    int m_headerHeight = 22;
    std::unique_ptr<THeaderSettings> m_settings;
    TColor m_color = clBtnFace;
    QString m_caption = QStringLiteral("mxOutlookBar");
    TAlign m_align = alLeft;
    bool m_updateLock = false;
    bool m_destroying = false;
};
