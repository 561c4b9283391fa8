#pragma once
// The look of the outlook bar: the settings of bar and headers (strip bevels, colours, fonts, button sizes, view
// style, the colours of the XP-like styles), the header body's gradient and tile, and the fills they paint.
#include "controls/VCLUtils.h"
#include "platform/Color.h"

#include <QFont>

#include <functional>
#include <memory>

class QImage;
class QPainter;

enum TOutlookButtonStyle { bsSmall, bsLarge };
enum TViewStyle { vsNormal, vsBig, vsAdvanced, vsWindowsXP, vsWindows2000 };
// Place of a caption strip's image.
enum TGlyphLayout { glGlyphLeft, glGlyphRight, glGlyphCenter };
enum TBackStyle { bsNormal, bsGradient };
enum TGradientType { gtl2r, gts2c, gtt2b, gttb2c };
// How a header's tile is combined with what lies under it.
enum TBitmapCopy { bcMergeCopy, bcMergePaint, bcSrcCopy, bcSrcErase, bcSrcPaint };

// A font with its text colour, as the settings hand them to strips and buttons.
struct TFontSpec {
    QFont Font;
    TColor Color = clWindowText;
    bool operator==(const TFontSpec& other) const { return Font == other.Font && Color == other.Color; }
};

// Colours of the XP-like view styles. A change reaches the owner of the enclosing header settings.
class TmxXPSettings {
public:
    TColor Border() const { return m_border; }
    void SetBorder(TColor value);
    TColor Background() const { return m_background; }
    void SetBackground(TColor value);
    bool ButtonShadow() const { return m_buttonShadow; }
    void SetButtonShadow(bool value);
    TColor Shadow() const { return m_shadow; }
    void SetShadow(TColor value);

    std::function<void()> OnChange;

private:
    void Changed();

    TColor m_border = clNavy;
    TColor m_background = 14199984;
    bool m_buttonShadow = true;
    TColor m_shadow = clBlack;
};

// The settings of a bar or a header. Every change fires OnChange (the owner's change handler).
class THeaderSettings {
public:
    // The three fonts start as copies of the owner's font.
    explicit THeaderSettings(const TFontSpec& ownerFont = {});
    THeaderSettings(const THeaderSettings&) = delete;
    THeaderSettings& operator=(const THeaderSettings&) = delete;

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int value);
    TColor HeaderColor() const { return m_headerColor; }
    void SetHeaderColor(TColor value);
    const TFontSpec& HeaderFont() const { return m_headerFont; }
    void SetHeaderFont(const TFontSpec& value);
    const TFontSpec& ButtonFont() const { return m_buttonFont; }
    void SetButtonFont(const TFontSpec& value);
    const TFontSpec& HighlightFont() const { return m_highlightFont; }
    void SetHighlightFont(const TFontSpec& value);
    bool KeySupport() const { return m_keySupport; }
    void SetKeySupport(bool value);
    TGlyphLayout Layout() const { return m_layout; }
    void SetLayout(TGlyphLayout value);
    bool AutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool value);
    int LargeWidth() const { return m_sizes[0]; }
    void SetLargeWidth(int value) { SetButtonSize(1, value); }
    int LargeHeight() const { return m_sizes[1]; }
    void SetLargeHeight(int value) { SetButtonSize(2, value); }
    int SmallHeight() const { return m_sizes[2]; }
    void SetSmallHeight(int value) { SetButtonSize(3, value); }
    // 1 LargeWidth, 2 LargeHeight, 3 SmallHeight; any other index reads -1 and writes nothing.
    int ButtonSize(int index) const;
    void SetButtonSize(int index, int value);
    TOutlookButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(TOutlookButtonStyle value);
    TViewStyle ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(TViewStyle value);
    TmxXPSettings& XPSettings() { return m_xp; }
    const TmxXPSettings& XPSettings() const { return m_xp; }

    // Copies the strip's look (alignment, bevels, colour, header and highlight fonts) and fires the change.
    void Assign(const THeaderSettings& source);

    std::function<void()> OnChange;

private:
    void Changed();

    TAlignment m_alignment = taCenter;
    TBevelCut m_bevelInner = bvNone;
    TBevelCut m_bevelOuter = bvRaised;
    int m_bevelWidth = 1;
    TColor m_headerColor = clBtnFace;
    TFontSpec m_headerFont;
    TFontSpec m_buttonFont;
    TFontSpec m_highlightFont;
    bool m_keySupport = false;
    TGlyphLayout m_layout = glGlyphLeft;
    bool m_autoScroll = true;
    int m_sizes[3] = {60, 60, 20};
    TOutlookButtonStyle m_buttonStyle = bsLarge;
    TViewStyle m_viewStyle = vsNormal;
    TmxXPSettings m_xp;
};

// Background of a header body. Every setter fires OnChange, the colour setters even when nothing changed.
class TGradient {
public:
    TBackStyle BackStyle() const { return m_backStyle; }
    void SetBackStyle(TBackStyle value);
    TGradientType GradientType() const { return m_type; }
    void SetGradientType(TGradientType value);
    TColor StartColor() const { return m_start; }
    void SetStartColor(TColor value);
    TColor EndColor() const { return m_end; }
    void SetEndColor(TColor value);
    // Copies the four values and fires this gradient's change.
    void Assign(const TGradient& source);

    std::function<void()> OnChange;

private:
    void Changed();

    TBackStyle m_backStyle = bsNormal;
    TGradientType m_type = gtt2b;
    TColor m_start = clBlack;
    TColor m_end = clBlue;
};

// Step i of n between two colours: each channel start + MulDiv(i, end - start, n); step 0 when n is 0.
TColor GradientStep(TColor start, TColor end, int i, int n);
// Fills the rectangle with the gradient's bands; nothing for an empty rectangle.
void FillGradient(QPainter& canvas, const QRect& rect, TColor start, TColor end, TGradientType type,
                  const QPalette* palette = nullptr);
// Tiles the bitmap from `origin` across the canvas up to `limit` (exclusive), combined with what is there by the
// copy mode; the merge-copy mode takes `brush` as its pattern. The canvas must paint on an image.
void TileBitmap(QPainter& canvas, const QImage& bitmap, QPoint origin, QSize limit, TBitmapCopy mode,
                const QColor& brush);
