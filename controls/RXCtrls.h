#pragma once
// The speed button and the glyph object behind it: a windowless push button with a glyph and a caption, five
// states, group exclusivity, a flat look, a drop-down menu and an auto-repeat timer. Glyph variants are built per
// state on first use and shared between all buttons whose glyph cells have the same size.
#include "controls/VCLUtils.h"
#include "platform/Color.h"
#include "platform/SizedImageLists.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QMenu>
class QTimer;

// Button states; the cells of a glyph bitmap follow the same order.
enum TRxButtonState { rbsUp = 0, rbsDisabled = 1, rbsDown = 2, rbsExclusive = 3, rbsInactive = 4 };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
enum TRxDropDownMenuPos { dmpBottom, dmpRight };
// Where a menu opens relative to the point it is given: its left edge, its right edge or its middle there.
enum TPopupAlignment { paLeft, paRight, paCenter };

void SetPopupAlignment(QMenu* menu, TPopupAlignment alignment);
TPopupAlignment PopupAlignment(const QMenu* menu);

// Built glyph variants of one cell size, in slots that are reused once freed.
class TGlyphList {
public:
    TGlyphList(int width, int height) : m_width(width), m_height(height) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The image with the mask colour's pixels transparent, in the first free slot; returns the slot.
    int AddMaskedSlot(const QImage& image, TColor maskColor);
    void FreeSlot(int index);
    const QPixmap& Slot(int index) const { return m_slots[index]; }
    int Count() const { return m_count; }

private:
    int m_width;
    int m_height;
    std::vector<QPixmap> m_slots;
    std::vector<bool> m_used;
    int m_count = 0;
};

// The glyph lists of the program, one per cell size in use. It exists while a glyph object or a list does.
class TGlyphCache : public TSizedLists<TGlyphList> {
public:
    // The cache, created when `create` is true and there is none.
    static TGlyphCache* Instance(bool create = true);
    // Frees the list when it holds no variant any more.
    void ReleaseList(TGlyphList* list) { Release(list); }
    // Frees the cache when it holds no list.
    static void FreeIfEmpty();
};

// Lays out and draws a button's glyph, caption and drop-down mark, and builds the glyph's state variants.
class TRxButtonGlyph {
public:
    TRxButtonGlyph();
    ~TRxButtonGlyph();
    TRxButtonGlyph(const TRxButtonGlyph&) = delete;
    TRxButtonGlyph& operator=(const TRxButtonGlyph&) = delete;

    const QImage& Glyph() const { return m_source; }
    // Drops the built variants; the transparent colour and (for a strip of square cells) the cell count follow the
    // new bitmap.
    void SetGlyph(const QImage& glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);
    TColor TransparentColor() const { return m_transparentColor; }

    TAlignment Alignment = taCenter;
    bool WordWrap = false;
    std::function<void()> OnChange;

    // Index of the state's variant in GlyphList(), built on first use; -1 without a glyph.
    int StateGlyphIndex(int state);
    TGlyphList* GlyphList() const { return m_glyphList; }
    // The state's variant as drawn; null without a glyph.
    QPixmap StateGlyph(int state);
    void DropGlyphs();

    struct TLayout {
        QPoint glyphPos;
        QRect textRect;   // where the caption is drawn
        QString caption;  // the caption as fitted to the room
        QPoint markPos;   // the drop-down mark's point, when there is one
    };
    TLayout LayoutButton(const QFontMetrics& metrics, const QRect& client, const QString& caption,
                         TButtonLayout layout, int margin, int spacing, bool dropDownMark, bool rightToLeft = false) const;
    // Draws the state's glyph, the caption and the mark; returns the text rectangle used.
    QRect DrawGlyphAndText(QPainter& canvas, const QRect& client, int state, bool dropDownMark, int spacing,
                           int margin, TButtonLayout layout, const QString& caption, bool rightToLeft = false);

    // The grey of a pixel in the inactive variant: the transparent colour and the button face stay.
    static QRgb GrayColor(QRgb color, QRgb transparent, QRgb face);

private:
    QSize CellSize() const;
    QString FitCaption(const QFontMetrics& metrics, const QString& caption, int width) const;

    QImage m_source;
    int m_numGlyphs = 1;
    TColor m_transparentColor = RGBColor(255, 0, 255);
    TGlyphList* m_glyphList = nullptr;
    int m_indexes[5] = {-1, -1, -1, -1, -1};
};

// Draws the button frame for the case; returns the rectangle inside it.
QRect DrawSpeedButtonFrame(QPainter& canvas, const QRect& rect, bool pressed, bool newStyle, bool flat,
                           const QPalette& palette);
// The drop-down triangle with its widest row above the point.
void DrawDropDownMark(QPainter& canvas, QPoint point, const QColor& color);

class TRxSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TRxSpeedButton(QWidget* parent = nullptr);
    ~TRxSpeedButton() override;

    TAlignment Alignment() const { return m_glyph.Alignment; }
    void SetAlignment(TAlignment value);
    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool value);
    bool AllowTimer() const { return m_allowTimer; }
    void SetAllowTimer(bool value);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int value);
    bool Down() const { return m_down; }
    void SetDown(bool value);
    QMenu* DropDownMenu() const { return m_menu; }
    void SetDropDownMenu(QMenu* menu);
    TRxDropDownMenuPos MenuPosition() const { return m_menuPosition; }
    void SetMenuPosition(TRxDropDownMenuPos value) { m_menuPosition = value; }
    bool Flat() const { return m_flat; }
    void SetFlat(bool value);
    const QImage& Glyph() const { return m_glyph.Glyph(); }
    void SetGlyph(const QImage& glyph);
    bool GrayedInactive() const { return m_grayedInactive; }
    void SetGrayedInactive(bool value);
    quint16 InitPause = 500;
    quint16 RepeatInterval = 100;
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return m_margin; }
    void SetMargin(int value);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int value);
    bool MarkDropDown() const { return m_markDropDown; }
    void SetMarkDropDown(bool value);
    int ModalResult = 0;
    int NumGlyphs() const { return m_glyph.NumGlyphs(); }
    void SetNumGlyphs(int value);
    TButtonStyle Style() const { return m_style; }
    void SetStyle(TButtonStyle value);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    bool WordWrap() const { return m_glyph.WordWrap; }
    void SetWordWrap(bool value);
    QAction* Action() const { return m_action; }
    void SetAction(QAction* action);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

    TRxButtonState State() const { return m_state; }
    // The look the next paint uses: inactive for a flat button without the mouse.
    TRxButtonState DrawnState() const;
    bool MouseInControl() const { return m_mouseInControl; }
    bool Dragging() const { return m_dragging; }
    bool MenuTracking() const { return m_menuTracking; }
    TRxButtonGlyph& ButtonGlyph() { return m_glyph; }

    // Where the drop-down menu opens, in the button's coordinates.
    QPoint MenuPoint() const;
    // Shows the drop-down menu at the point (button coordinates) and returns when it closes; false without a menu.
    bool OpenDropDownMenu(QPoint point, bool manual);
    // The button's click: the dialog's result, then OnClick (or the action), then clicked().
    virtual void Click();
    // One tick of the repeat timer: the interval becomes RepeatInterval; a held-down button clicks.
    void RepeatTick();
    QTimer* RepeatTimer() const { return m_timer; }
    // Another button of the parent announced that it went down in a group.
    void ButtonPressed(int groupIndex, TRxSpeedButton* sender);

    QSize sizeHint() const override { return {25, 25}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    virtual void PaintContent(QPainter& canvas, const QRect& rect, bool dropDownMark, int state);

private:
    void Press(QMouseEvent* event);
    void FinishPress(Qt::MouseButton button, QPoint point);
    void ReleaseGroup();
    void TrackMouse();
    void BuildCurrentLook();
    void ActionChanged();

    TRxButtonGlyph m_glyph;
    TRxButtonState m_state = rbsUp;
    bool m_down = false;
    bool m_allowAllUp = false;
    bool m_allowTimer = false;
    int m_groupIndex = 0;
    QPointer<QMenu> m_menu;
    TRxDropDownMenuPos m_menuPosition = dmpBottom;
    bool m_flat = false;
    bool m_grayedInactive = true;
    TButtonLayout m_layout = blGlyphTop;
    int m_margin = -1;
    int m_spacing = 1;
    bool m_markDropDown = true;
    TButtonStyle m_style = bsAutoDetect;
    bool m_transparent = false;
    QPointer<QAction> m_action;
    bool m_mouseInControl = false;
    bool m_dragging = false;
    bool m_menuTracking = false;
    QTimer* m_timer = nullptr;
};
