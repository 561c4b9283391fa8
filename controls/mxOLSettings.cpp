/*
 * Keeps the colours, fonts and styles of the outlook bar as values that report changes through an
 * OnChange callback, and paints gradient and tiled backgrounds. THeaderSettings passes the changes
 * of its XP colours on as its own, so one callback covers both. Header and XP setters stay silent
 * when the value is the same, while TGradient reports each call. FillGradient splits an area into
 * bands or lines and takes their colours from GradientStep.
 */
#include "controls/mxOLSettings.h"

#include "platform/WinMath.h"

#include <QImage>
#include <QPainter>

// ---- XP colours ------------------------------------------------------------------------------------------------

void TmxXPSettings::Changed()
{
    // Calling an empty std::function would throw, so having no listener is allowed. The setters
    // store first and then call this, so the listener reads the new value.
    if (OnChange)
        OnChange();
}

void TmxXPSettings::SetBorder(TColor value)
{
    if (value != m_border) {
        m_border = value;
        Changed();
    }
}

void TmxXPSettings::SetBackground(TColor value)
{
    if (value != m_background) {
        m_background = value;
        Changed();
    }
}

void TmxXPSettings::SetButtonShadow(bool value)
{
    if (value != m_buttonShadow) {
        m_buttonShadow = value;
        Changed();
    }
}

void TmxXPSettings::SetShadow(TColor value)
{
    if (value != m_shadow) {
        m_shadow = value;
        Changed();
    }
}

// ---- header settings -------------------------------------------------------------------------------------------

THeaderSettings::THeaderSettings(const TFontSpec& ownerFont)
    : m_headerFont(ownerFont), m_buttonFont(ownerFont), m_highlightFont(ownerFont)
{
    // Forwards XP colour changes to this object's listener. Replacing m_xp.OnChange elsewhere
    // would cut that path, and the lambda is right only for the object it was made in.
    m_xp.OnChange = [this] { Changed(); };
}

void THeaderSettings::Changed()
{
    if (OnChange)
        OnChange();
}

// Compares before storing and returns true only for a real change; the setters below use that to
// avoid needless notifications.
template <typename T>
static bool StoreChanged(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

void THeaderSettings::SetAlignment(TAlignment value)
{
    if (StoreChanged(m_alignment, value))
        Changed();
}

void THeaderSettings::SetBevelInner(TBevelCut value)
{
    if (StoreChanged(m_bevelInner, value))
        Changed();
}

void THeaderSettings::SetBevelOuter(TBevelCut value)
{
    if (StoreChanged(m_bevelOuter, value))
        Changed();
}

void THeaderSettings::SetBevelWidth(int value)
{
    if (StoreChanged(m_bevelWidth, value))
        Changed();
}

void THeaderSettings::SetHeaderColor(TColor value)
{
    if (StoreChanged(m_headerColor, value))
        Changed();
}

void THeaderSettings::SetHeaderFont(const TFontSpec& value)
{
    if (StoreChanged(m_headerFont, value))
        Changed();
}

void THeaderSettings::SetButtonFont(const TFontSpec& value)
{
    if (StoreChanged(m_buttonFont, value))
        Changed();
}

void THeaderSettings::SetHighlightFont(const TFontSpec& value)
{
    if (StoreChanged(m_highlightFont, value))
        Changed();
}

void THeaderSettings::SetKeySupport(bool value)
{
    if (StoreChanged(m_keySupport, value))
        Changed();
}

void THeaderSettings::SetLayout(TGlyphLayout value)
{
    if (StoreChanged(m_layout, value))
        Changed();
}

void THeaderSettings::SetAutoScroll(bool value)
{
    if (StoreChanged(m_autoScroll, value))
        Changed();
}

// The index counts from 1: index 1 reads m_sizes[0] and index 3 reads m_sizes[2]. Anything else
// gives -1.
int THeaderSettings::ButtonSize(int index) const
{
    return index >= 1 && index <= 3 ? m_sizes[index - 1] : -1;
}

void THeaderSettings::SetButtonSize(int index, int value)
{
    // The range tests come first, so an index outside 1 to 3 never reaches the array and is
    // ignored without notice.
    if (index >= 1 && index <= 3 && StoreChanged(m_sizes[index - 1], value))
        Changed();
}

void THeaderSettings::SetButtonStyle(TOutlookButtonStyle value)
{
    if (StoreChanged(m_buttonStyle, value))
        Changed();
}

void THeaderSettings::SetViewStyle(TViewStyle value)
{
    if (StoreChanged(m_viewStyle, value))
        Changed();
}

// Writes the fields directly instead of through the setters, so the listener hears of the copy
// once, after it is complete, even if nothing differed. Fields not listed here, such as the button
// font and the view style, keep their values.
void THeaderSettings::Assign(const THeaderSettings& source)
{
    if (&source == this)
        return;
    m_alignment = source.m_alignment;
    m_bevelInner = source.m_bevelInner;
    m_bevelOuter = source.m_bevelOuter;
    m_bevelWidth = source.m_bevelWidth;
    m_headerColor = source.m_headerColor;
    m_headerFont = source.m_headerFont;
    m_highlightFont = source.m_highlightFont;
    Changed();
}

// ---- gradient --------------------------------------------------------------------------------------------------

void TGradient::Changed()
{
    if (OnChange)
        OnChange();
}

// Notifies even when the value is the same, unlike the header settings; this holds for the other
// gradient setters too.
void TGradient::SetBackStyle(TBackStyle value)
{
    m_backStyle = value;
    Changed();
}

void TGradient::SetGradientType(TGradientType value)
{
    m_type = value;
    Changed();
}

void TGradient::SetStartColor(TColor value)
{
    m_start = value;
    Changed();
}

void TGradient::SetEndColor(TColor value)
{
    m_end = value;
    Changed();
}

// One notification after all four fields, so a listener never sees a half-copied gradient.
void TGradient::Assign(const TGradient& source)
{
    m_backStyle = source.m_backStyle;
    m_type = source.m_type;
    m_start = source.m_start;
    m_end = source.m_end;
    Changed();
}

// Moves each channel from start to end in proportion to i / n: from 100 to 50 with i = 1 and n = 2
// it gives 75. Step 0 is the start colour and step n the end colour. Both colours must already be
// plain RGB.
TColor GradientStep(TColor start, TColor end, int i, int n)
{
    // MulDiv by 0 would give -1 and a channel out of range: a band of no length keeps the start colour.
    if (n == 0)
        return start & 0xFFFFFF;
    const int r = GetRValue(start) + MulDiv(i, GetRValue(end) - GetRValue(start), n);
    const int g = GetGValue(start) + MulDiv(i, GetGValue(end) - GetGValue(start), n);
    const int b = GetBValue(start) + MulDiv(i, GetBValue(end) - GetBValue(start), n);
    return RGBColor(r, g, b);
}

void FillGradient(QPainter& canvas, const QRect& rect, TColor start, TColor end, TGradientType type,
                  const QPalette* palette)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // System colours must be resolved through the palette before the channels are taken apart.
    start = ColorToRGB(start, palette);
    end = ColorToRGB(end, palette);
    auto color = [&](int i, int n) {
        const TColor c = GradientStep(start, end, i, n);
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    const int left = rect.x();
    const int top = rect.y();
    const int width = rect.width();
    const int height = rect.height();
    switch (type) {
    case gtl2r:
        for (int i = 0; i < 256; ++i) {
            // Both edges come from the same formula, so neighbouring bands meet without a gap. At
            // a width of 512, band 10 covers columns 20 and 21. In narrow areas some bands have no
            // width and are skipped.
            const int x0 = left + MulDiv(i, width, 256);
            const int x1 = left + MulDiv(i + 1, width, 256);
            if (x1 > x0)
                canvas.fillRect(QRect(x0, top, x1 - x0, height), color(i, 255));
        }
        break;
    case gtt2b:
        for (int i = 0; i < 256; ++i) {
            const int y0 = top + MulDiv(i, height, 256);
            const int y1 = top + MulDiv(i + 1, height, 256);
            if (y1 > y0)
                canvas.fillRect(QRect(left, y0, width, y1 - y0), color(i, 255));
        }
        break;
    case gts2c: {
        // Columns are painted in pairs from both sides inwards, start colour outside and end
        // colour in the middle. At a width of 4, half is 2, and the last pass paints columns 2 and
        // 1 again in the end colour.
        const int half = width / 2;
        const int right = left + width;
        for (int i = 0; i <= half; ++i) {
            const QColor c = color(i, half);
            if (left + i < right)
                canvas.fillRect(QRect(left + i, top, 1, height), c);
            if (right - 1 - i >= left)
                canvas.fillRect(QRect(right - 1 - i, top, 1, height), c);
        }
        break;
    }
    case gttb2c: {
        // Each pass paints its row and everything below it up to its mirror row; what stays is, for a row of the
        // upper half, the step of its distance from the top, and for the lower half, from the bottom edge.
        const int half = height / 2;
        for (int r = 0; r < height; ++r) {
            // A height of 5 gives half = 2 and the steps 0, 1, 2, 1, 0, so the middle row has the
            // end colour.
            const int step = r <= half ? r : height - 1 - r;
            canvas.fillRect(QRect(left, top + r, width, 1), color(step, half));
        }
        break;
    }
    }
}

// limit is the right and bottom bound in canvas coordinates, not a size counted from origin. With
// origin x 10, limit 100 and a tile 40 wide, tiles start at 10, 50 and 90; the last is drawn whole
// and runs past the limit.
void TileBitmap(QPainter& canvas, const QImage& bitmap, QPoint origin, QSize limit, TBitmapCopy mode,
                const QColor& brush)
{
    // A null bitmap has no width or height, and the loops below would never advance.
    if (bitmap.isNull())
        return;
    QImage tile = bitmap.convertToFormat(QImage::Format_RGB32);
    QPainter::CompositionMode op = QPainter::CompositionMode_Source;
    switch (mode) {
    case bcSrcCopy:
        break;
    case bcSrcPaint:
        op = QPainter::RasterOp_SourceOrDestination;
        break;
    // Keeps the bitmap's bits where the canvas has zeros: 0xF0 over 0x3C gives 0xC0.
    case bcSrcErase:
        op = QPainter::RasterOp_SourceAndNotDestination;
        break;
    // Inverts the bitmap before the OR: 0xF0 over 0x3C gives 0x3F.
    case bcMergePaint:
        op = QPainter::RasterOp_NotSourceOrDestination;
        break;
    case bcMergeCopy: {
        // Source AND pattern: the tile is combined with the brush once, then copied.
        QPainter p(&tile);
        // Only this mode uses the brush: a tile value of 0xF0 with a brush of 0x3C becomes 0x30.
        // The painter works on the local tile, not the caller's bitmap, and ends with this block
        // before the tile is drawn.
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p.fillRect(tile.rect(), brush);
        break;
    }
    }
    // Saved so that the caller gets its own composition mode back.
    canvas.save();
    canvas.setCompositionMode(op);
    for (int y = origin.y(); y < limit.height(); y += tile.height())
        for (int x = origin.x(); x < limit.width(); x += tile.width())
            canvas.drawImage(x, y, tile);
    canvas.restore();
}
