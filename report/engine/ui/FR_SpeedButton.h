#pragma once
// The engine's flat speed button: a grayed look for flat buttons the mouse is not over, groups in which one
// button stays down, glyphs of up to four state columns whose state images are built once and shared through a
// cache of image lists (one per image size), and a shared off-screen bitmap for flicker-free painting.
#include "platform/Color.h"
#include "platform/SizedImageLists.h"

#include <QAbstractButton>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

// The engine keeps its glyph lists apart from the control library's classes of the same names: both live in one
// program, and one class name with two layouts would share inline members between them.
namespace frglyphs {

// An image list of one image size whose slots are reused through a set of used slots.
class TGlyphList {
public:
    TGlyphList(int width, int height) : m_width(width), m_height(height) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return m_count; }
    // The first free slot, appended when every slot is in use, marked used.
    int AllocateIndex();
    // Stores the image in a new slot with the pixels of `mask` made transparent; returns the slot.
    int AddMasked(const QImage& image, QRgb mask);
    void Delete(int index);
    const QImage& Image(int index) const { return m_images.at(static_cast<size_t>(index)); }

private:
    int m_width, m_height;
    std::vector<QImage> m_images;
    std::vector<bool> m_used;
    int m_count = 0;
};

// The process's image lists by size. It exists while glyphs exist; tests can look at it and empty it.
class TGlyphCache : public TSizedLists<TGlyphList> {
public:
    TGlyphList* GetList(int width, int height) { return ListFor(width, height); }
    // Frees the list when no slot of it is in use.
    void ReturnList(TGlyphList* list) { Release(list); }

    // The cache of the process (none before the first glyph and after the last one went).
    static TGlyphCache* Instance();
};

} // namespace frglyphs

using frglyphs::TGlyphCache;
using frglyphs::TGlyphList;

enum TButtonState : int { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3, bsGrayed = 4 };
enum TButtonLayout : int { blGlyphLeft = 0, blGlyphRight, blGlyphTop, blGlyphBottom };

class TButtonGlyph {
public:
    TButtonGlyph();
    ~TButtonGlyph();
    TButtonGlyph(const TButtonGlyph&) = delete;
    TButtonGlyph& operator=(const TButtonGlyph&) = delete;

    const QImage& Glyph() const { return m_source; }
    // Copies the bitmap; its bottom-left pixel is its transparent colour; a width that is an exact multiple of
    // the height (at most 4 times) gives the number of columns, 5 or more give 1, other widths keep the count.
    void SetGlyph(const QImage& bitmap);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int n);
    QRgb TransparentColor() const { return m_transparent; }
    // Drops the built state images.
    void Invalidate();
    // The state image's slot in List() (built on first use); -1 without a glyph.
    int GetStateImage(TButtonState state);
    // The built image of a state (null without a glyph).
    QImage StateImage(TButtonState state);
    TGlyphList* List() const { return m_list; }
    QSize ImageSize() const;

    // Where glyph and caption go in `client` (glyph's top-left; caption's rectangle), for the font's metrics.
    void CalcLayout(const QRect& client, TButtonLayout layout, int margin, int spacing, const QString& caption,
                    const QFont& font, QPoint& glyphPos, QRect& textBounds) const;
    // Lays out and draws; returns the caption's rectangle.
    QRect Draw(QPainter& painter, const QRect& client, const QString& caption, TButtonLayout layout, int margin,
               int spacing, TButtonState state, bool transparent, const QFont& font);

    std::function<void()> OnChange;

private:
    void DrawCaption(QPainter& painter, const QRect& rect, const QString& caption, TButtonState state);
    QImage BuildImage(TButtonState state) const;
    QImage m_source;
    TGlyphList* m_list = nullptr;
    int m_indices[5] = {-1, -1, -1, -1, -1};
    QRgb m_transparent;
    int m_numGlyphs = 1;
};

class TfrSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TfrSpeedButton(QWidget* parent = nullptr);
    ~TfrSpeedButton() override;

    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool value);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int value);
    bool Down() const { return m_down; }
    void SetDown(bool value);
    bool Flat() const { return m_flat; }
    void SetFlat(bool value);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    const QImage& Glyph() const { return m_glyph.Glyph(); }
    void SetGlyph(const QImage& glyph);
    bool GrayedInactive() const { return m_grayedInactive; }
    void SetGrayedInactive(bool value);
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return m_margin; }
    void SetMargin(int value);
    int NumGlyphs() const { return m_glyph.NumGlyphs(); }
    void SetNumGlyphs(int value);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int value);
    // Design mode: flat buttons show their frame, nothing grays.
    bool Designing() const { return m_designing; }
    void SetDesigning(bool value) { m_designing = value; update(); }

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

    TButtonState State() const { return m_state; }
    bool MouseInControl() const { return m_mouseInControl; }
    TButtonGlyph& ButtonGlyph() { return m_glyph; }
    // The state that painting shows now (grayed while the mouse is away from a flat button, ...).
    TButtonState PaintState() const;
    // The glyph drawn on another painter, up or disabled (owner-drawn menus).
    void DrawGlyph(QPainter& painter, int x, int y, bool enabled);
    // Puts every other down button of the group up and gives them this button's AllowAllUp.
    void UpdateExclusive();

    QSize sizeHint() const override { return {22, 22}; }

    // Buttons alive, and whether the shared painting bitmaps exist (tests).
    static int LiveButtons();
    static bool SharedBitmapsExist();
    // Whether the last paint went through the shared off-screen bitmap.
    bool PaintedOffScreen() const { return m_paintedOffScreen; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void PaintButton(QPainter& painter);
    void UpdateTracking();
    void Clicked();
    bool m_allowAllUp = false;
    int m_groupIndex = 0;
    bool m_down = false;
    bool m_flat = false;
    bool m_grayedInactive = true;
    TButtonLayout m_layout = blGlyphLeft;
    int m_margin = -1;
    int m_spacing = 4;
    bool m_designing = false;
    TButtonState m_state = bsUp;
    bool m_dragging = false;
    bool m_mouseInControl = false;
    bool m_paintedOffScreen = false;
    TButtonGlyph m_glyph;
};
