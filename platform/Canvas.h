#pragma once
// The canvas every report object, page and export draws through: pen, brush and font state with the pixel rules
// that stored layouts were computed with, over a QPainter (an image at 96 px per inch, a printer, a PDF), a
// measuring target that draws nothing, or a recording (TMetafile).
//
// Pixel rules: a line leaves out its end point; a rectangle (l, t, r, b) covers l..r-1, t..b-1; wider pens are
// centred on the line with round ends; text is placed by the top-left of its cell, escapement 900 turns it 90
// degrees counter-clockwise about that point; its width is the sum of whole-pixel advances plus character extra,
// without kerning, and glyphs are drawn where measuring put them.
#include "platform/Color.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class QFont;
class QImage;
class QPaintDevice;
class QPainter;
class QRawFont;
class TMetafile;

// Font styles in the platform's set order (bold first).
enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;

class TFont {
public:
    QString Name = QStringLiteral("Arial");  // stored as given; resolved to an installed twin when drawing
    int Height = -13;         // pixels of the target; negative = character height, positive = cell height
    TFontStyles Style = 0;
    TColor Color = clBlack;
    int Charset = 1;          // DEFAULT_CHARSET
    int Escapement = 0;       // tenths of a degree, counter-clockwise
    int PixelsPerInch = 96;   // links Size and Height

    int Size() const;          // points: -Height * 72 / PixelsPerInch (rounded)
    void SetSize(int points);  // Height := -round(points * PixelsPerInch / 72)
    bool operator==(const TFont&) const = default;
    // The same equality, asked before every measure and exported line: the numbers first, and a name that shares
    // its characters (an object's own font set again) is the same name without comparing them.
    bool Same(const TFont& b) const
    {
        return Height == b.Height && Style == b.Style && Color == b.Color && Charset == b.Charset
               && Escapement == b.Escapement && PixelsPerInch == b.PixelsPerInch
               && ((Name.constData() == b.Name.constData() && Name.size() == b.Name.size()) || Name == b.Name);
    }
};
static_assert(sizeof(TFont) == sizeof(QString) + 5 * sizeof(int) + sizeof(TColor),
              "a new field of the font is compared in TFont::Same too");

// The installed font that stands in for a stored name ("Arial" -> "Liberation Sans", ...).
QString ResolveFontFamily(const QString& name);
// The QFont for a TFont at its pixel height (no hinting, no kerning, no fallback merging).
QFont MakeQFont(const TFont& font);
// Makes sure the Liberation and DejaVu families resolve the same on every machine: their files are registered with
// Qt once, where the font configuration does not offer them already. Called by every canvas; harmless to call again.
void EnsureCanvasFonts();

enum TPenStyle : int { psSolid = 0, psDash = 1, psDot = 2, psDashDot = 3, psDashDotDot = 4, psClear = 5,
                       psInsideFrame = 6 };
enum TPenMode : int { pmCopy = 0, pmXor = 1, pmNotXor = 2 };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    bool operator==(const TPen&) const = default;
};

enum TBrushStyle : int { bsSolid = 0, bsClear = 1, bsPattern = 2, bsBitmap = 3 };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    // bsPattern: eight rows of eight bits, bit 7 = leftmost pixel; set bits take Color, clear bits the
    // background colour (or stay untouched when the background mode is transparent).
    quint8 Pattern[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // bsBitmap: the picture repeated from the target's origin, one picture pixel to one target pixel.
    QImage Bitmap;
    bool operator==(const TBrush&) const = default;
};

enum TBkMode : int { bkTransparent = 1, bkOpaque = 2 };

// Where a canvas sends its drawing.
class TCanvasTarget;

class TCanvas {
public:
    // A canvas that measures only (the scratch canvas of the engine): 96 px per inch, draws nothing.
    TCanvas();
    // Draws on an image; its dots per metre decide the pixels per inch (96 when unset).
    explicit TCanvas(QImage* image);
    // Draws on any paint device (printer, PDF writer, widget) at its logical DPI.
    explicit TCanvas(QPaintDevice* device);
    // Records into a metafile (96 px per inch unless the metafile says otherwise).
    explicit TCanvas(TMetafile* metafile);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    int PixelsPerInch() const { return m_ppi; }
    bool IsMeasuring() const;
    bool IsRecording() const;
    // The painter of a painting canvas (none when measuring or recording), for drawing this canvas does not know.
    QPainter* Painter() const;

    // Background mode and colour follow the brush (opaque with its colour while it is solid) until set here.
    void SetBkMode(TBkMode mode);
    void SetBkColor(TColor color);
    void ResetBackground();  // follow the brush again
    TBkMode BkMode() const;
    TColor BkColor() const;

    void SetTextCharacterExtra(int extra) { m_charExtra = extra; }
    int TextCharacterExtra() const { return m_charExtra; }
    // The next texts spread `extra` pixels over `breaks` blanks; (0, 0) switches it off.
    void SetTextJustification(int extra, int breaks);
    // The next texts are drawn in right-to-left reading order (Qt's right-to-left direction) from their origin.
    void SetTextRightToLeft(bool rtl) { m_rtl = rtl; }
    bool TextRightToLeft() const { return m_rtl; }

    // Clip rectangle in canvas pixels; ClearClip removes it.
    void SetClipRect(const QRect& rect);
    // Any clip shape; ClipRect is then its bounding box.
    void SetClipPath(const QPainterPath& path);
    void ClearClip();
    bool HasClip() const { return m_hasClip; }
    QRect ClipRect() const { return m_clip; }
    // The part of the canvas that can take pixels: the clip, cut to the device while painting (a few pixels to
    // spare). Far beyond any page where neither is known (measuring, recording without a clip).
    QRect VisibleRect() const;
    // The clip shape set by SetClipPath (empty for a rectangle or none).
    const QPainterPath& ClipPath() const { return m_clipPath; }

    QPoint PenPos() const { return m_penPos; }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);  // leaves out the end point, which becomes the pen position
    void Polyline(const QList<QPoint>& points);
    void Polygon(const QList<QPoint>& points);  // outline with the pen, inside with the brush
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const QRect& r) { Rectangle(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
    void FillRect(const QRect& r);  // brush only; r as (left, top, width, height)
    void Ellipse(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    // A shape of lines and curves in canvas pixels, filled by its own fill rule when `fill`, outlined with the
    // pen when `stroke`.
    void DrawPath(const QPainterPath& path, bool fill, bool stroke);

    // Text with its cell's top-left at (x, y) in the font's colour; the cell is filled with the background
    // colour when the background mode is opaque.
    void TextOut(int x, int y, const QString& text);
    // The same, clipped to `clip`.
    void TextRect(const QRect& clip, int x, int y, const QString& text);
    // Text with explicit advances (one per character), optionally clipped and with the cell filled.
    void ExtTextOut(int x, int y, const QString& text, const QList<int>& advances, const QRect* clip = nullptr,
                    bool opaqueCell = false);

    int TextWidth(const QString& text);
    int TextHeight(const QString& text);
    QSize TextExtent(const QString& text);
    // Whole-pixel advance of each character with character extra and justification as now set.
    QList<int> TextAdvances(const QString& text);

    struct TextMetrics {
        int Height = 0, Ascent = 0, Descent = 0, InternalLeading = 0, ExternalLeading = 0, AveCharWidth = 0;
    };
    TextMetrics GetTextMetrics();

    // An image stretched into `rect` (left, top, width, height); `sourceBytes` travels with a recording.
    void StretchDraw(const QRect& rect, const QImage& image, const QByteArray& sourceBytes = {});
    void Draw(int x, int y, const QImage& image);
    // A recording drawn as a picture into `rect`, scaled from its frame.
    void StretchDraw(const QRect& rect, const TMetafile& picture);

private:
    friend class TMetafile;
    void Init();
    void EnsureFont();
    const QRawFont& RawFont();
    QList<int> Layout(const QString& text);
    // `phase`: pixels of the dash pattern a line drawn before used up, so that a figure's sides keep its dashes.
    void DrawLineRaw(QPoint a, QPoint b, qint64 phase = 0);
    void FillAndOutline(const QList<QPolygonF>& figures, bool winding, const TPen& pen, const TBrush& brush,
                        bool roundJoins);
    void DrawTextRun(int x, int y, const QString& text, const QList<int>& advances, const QRect* clip,
                     bool opaqueCell);

    std::unique_ptr<TCanvasTarget> m_target;
    int m_ppi = 96;
    QPoint m_penPos;
    int m_charExtra = 0;
    int m_justExtra = 0;
    int m_justBreaks = 0;
    bool m_rtl = false;
    bool m_bkExplicitMode = false;
    bool m_bkExplicitColor = false;
    TBkMode m_bkMode = bkOpaque;
    TColor m_bkColor = clWhite;
    bool m_hasClip = false;
    QRect m_clip;
    QPainterPath m_clipPath;
    // Cached raw font of the last TFont used.
    struct FontCache;
    std::unique_ptr<FontCache> m_fontCache;
};
