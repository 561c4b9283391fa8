#pragma once
// A recording of canvas drawing in place of the platform's metafiles: a frame size and an ordered list of
// self-contained records (each carries the pen, brush, font and clip it was drawn with). It replays onto any
// canvas at any scale, draws as a picture into a rectangle, and is walked record by record by the text search,
// the text exports and the picture writers.
#include "platform/Canvas.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

enum class TMetaRecordKind {
    Line,        // Points[0] -> Points[1], end point left out
    Polyline,    // Points
    Rectangle,   // Rect (l, t, r, b as left/top/right()+1/bottom()+1), pen and brush
    Fill,        // Rect filled with the brush
    Ellipse,     // Rect, pen and brush
    RoundRect,   // Rect and Corner, pen and brush
    Polygon,     // Points, pen and brush
    Text,        // Origin, Text, Font, Advances, Bounds; Clip when HasClip; OpaqueCell fills the cell with BkColor
    Clip,        // HasClip/Rect (or Path when it is not empty): the canvas clip from here on
    Image,       // Rect, Image and its SourceBytes
    Picture,     // Rect and a nested recording
    Path,        // Path (in its own fill rule), filled with the brush and outlined with the pen; either may be clear
};

struct TMetaRecord {
    TMetaRecordKind Kind = TMetaRecordKind::Line;
    QList<QPoint> Points;
    QPainterPath Path;
    QRect Rect;            // left, top, width, height
    QSize Corner;
    TPen Pen;
    TBrush Brush;
    TBkMode BkMode = bkOpaque;
    TColor BkColor = clWhite;
    // Text
    QPoint Origin;
    QString Text;
    TFont Font;
    QList<int> Advances;
    QRect Bounds;          // cell box of the text before rotation
    bool OpaqueCell = false;
    bool RightToLeft = false;  // drawn in right-to-left reading order
    bool HasClip = false;
    QRect ClipRect;
    // Image / picture
    QImage Image;
    QByteArray SourceBytes;
    std::shared_ptr<const TMetafile> Nested;
};

class TMetafile {
public:
    TMetafile() = default;
    explicit TMetafile(QSize frame) : m_frame(frame) {}

    QSize Frame() const { return m_frame; }
    void SetFrame(QSize frame) { m_frame = frame; }
    int PixelsPerInch() const { return m_ppi; }
    void SetPixelsPerInch(int ppi) { m_ppi = ppi; }

    const QList<TMetaRecord>& Records() const { return m_records; }
    void Append(TMetaRecord record) { m_records.append(std::move(record)); }
    void Clear() { m_records.clear(); }
    bool IsEmpty() const { return m_records.isEmpty(); }

    // Replays every record onto `canvas`, coordinates multiplied by (scaleX, scaleY) and moved by `offset`.
    // The canvas state (pen, brush, font, clip) is restored afterwards.
    void Play(TCanvas& canvas, double scaleX = 1.0, double scaleY = 1.0, QPoint offset = {}) const;
    // Replays scaled from the frame into `rect` (left, top, width, height).
    void PlayInto(TCanvas& canvas, const QRect& rect) const;

private:
    QSize m_frame;
    int m_ppi = 96;
    QList<TMetaRecord> m_records;
};
