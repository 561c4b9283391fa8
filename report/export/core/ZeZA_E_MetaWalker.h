#pragma once
// The walk over a canvas recording that the EMF and WMF writers share: coordinates scaled and moved, nested
// recordings and clips inside a saved state, and pen, brush, font, background and text colour sent only when a
// record needs them changed (all of it again after a restored state). Each writer encodes the records it is
// handed through the hooks.
#include "platform/Canvas.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QImage;
class TMetafile;
struct TMetaRecord;
enum class TMetaRecordKind;

// A recording's coordinates scaled, rounded and moved into the picture.
struct TZezaMetaMap {
    double sx = 1.0, sy = 1.0;
    QPoint off;
    int X(int x) const;
    int Y(int y) const;
    QPoint P(QPoint p) const;
    QRect R(const QRect& r) const;
};

// A text record as mapped into the picture, its font, background and colour already selected.
struct TZezaMetaText {
    QPoint origin;
    QRect bounds;         // the cell
    QRect box;            // the clip or opaque box; null when neither
    quint32 options = 0;  // ETO_OPAQUE 2, ETO_CLIPPED 4, ETO_RTLREADING 0x80
    double along = 1.0;   // the scale along the baseline, for the advances
};

class TZezaMetaWalker {
public:
    virtual ~TZezaMetaWalker() = default;

    // Every record of `metafile`, coordinates scaled by (sx, sy) and moved by `off`.
    void Play(const TMetafile& metafile, double sx, double sy, QPoint off);
    // The rectangle (0, 0)-(right, bottom) drawn with `brush` and no pen.
    void Cover(int right, int bottom, const TBrush& brush);

protected:
    static quint32 Rgb(TColor color);
    // The hatch style (0-5) whose rows a bsPattern brush has; -1 for any other brush.
    static int HatchOf(const TBrush& brush);
    // A patterned brush's picture as a packed bitmap (information header, palette, bits), and the bytes of its
    // header and palette: eight rows in the brush's colour over the background, or the brush's own picture.
    struct PatternDib {
        QByteArray Packed;
        qsizetype HeaderBytes = 0;
    };
    static PatternDib PatternBitmap(const TBrush& brush, TColor background);
    // The steps between the rounded positions of a text's first `count` characters, `along` its baseline.
    static QList<int> Steps(const QList<int>& advances, qsizetype count, double along);

    // Hooks: each writes its record. The object hooks also select the new object and delete the one it replaces.
    virtual void WriteRop(int rop) = 0;
    virtual void WritePen(const TPen& pen) = 0;
    // A patterned brush (bsPattern, bsBitmap) comes with the background its clear pattern bits take.
    virtual void WriteBrush(const TBrush& brush, TColor background) = 0;
    virtual void WriteFont(const TFont& font) = 0;
    virtual void WriteBkMode(int mode) = 0;
    virtual void WriteBkColor(quint32 rgb) = 0;
    virtual void WriteTextColor(quint32 rgb) = 0;
    virtual void WriteSaveDC() = 0;
    virtual void WriteRestoreDC() = 0;
    virtual void WriteClip(int left, int top, int right, int bottom) = 0;
    virtual void WriteLine(QPoint from, QPoint to) = 0;
    // Polyline or Polygon, the points mapped.
    virtual void WritePoints(TMetaRecordKind kind, const QList<QPoint>& points) = 0;
    // Rectangle, Ellipse or RoundRect (with its corner) between left/top and right/bottom.
    virtual void WriteShape(TMetaRecordKind kind, int left, int top, int right, int bottom, QSize corner) = 0;
    virtual void WriteText(const TMetaRecord& record, const TZezaMetaText& text) = 0;
    // The picture without transparency, into `dest` (not empty).
    virtual void WriteImage(const QImage& image, const QRect& dest) = 0;

private:
    void SelectPen(const TPen& pen, const TZezaMetaMap& m);
    void SelectBrush(const TBrush& brush, TColor background = clWhite);
    void SelectFont(const TFont& font);
    void BkMode(TBkMode mode, TColor color);
    void BkColor(TColor color);
    // A restored state has the stock objects and defaults again: everything is selected anew when next needed.
    void Restore();
    void Text(const TMetaRecord& r, const TZezaMetaMap& m);
    void Path(const TMetaRecord& r, const TZezaMetaMap& m);
    void Image(const QImage& source, const QRect& dest);

    TPen m_pen;
    TBrush m_brush;
    TColor m_brushBackground = clWhite;
    TFont m_font;
    bool m_penSelected = false, m_brushSelected = false, m_fontSelected = false;
    qint64 m_bkMode = -1, m_textColor = -1, m_bkColor = -1, m_rop = -1;
};
