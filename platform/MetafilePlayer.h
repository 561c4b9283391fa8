#pragma once
// Our player of the platform's metafiles: enhanced metafiles (EMF) and Windows metafiles (WMF, with or without the
// placeable header) drawn onto the engine's canvas. It knows the drawing records that programs commonly write
// (shapes, poly-lines and polygons, single pixels, texts, pens, brushes and fonts, device-independent bitmaps
// stretched, blended by their alpha, without a transparent colour or through a mask, saved states, the window and
// viewport mapping and clip rectangles); a record it does not know is
// skipped, and a damaged record (a size that does not fit the file or the record's own fields) ends the drawing of
// the picture with what came before it. Nothing outside the bytes given is ever read.
#include <QByteArray>
#include <QRect>
#include <QSize>

class TCanvas;
class TMetafile;

namespace MetafilePlayer {

enum class Format { None, Enhanced, Placeable, Windows };

Format Detect(const QByteArray& data);
// The picture's size in pixels at 96 per inch: an enhanced metafile's frame, a placeable one's box, a plain
// Windows metafile's window extent (empty when it sets none).
QSize Size(const QByteArray& data);

struct Result {
    bool Known = false;      // the bytes are a metafile
    bool Complete = false;   // every record was read up to the end record
    int Records = 0;         // records read
    int Skipped = 0;         // records not known, left out
};

// The 8 x 8 rows of a hatched brush's style (0 horizontal to 5 diagonal cross), bit 7 the leftmost pixel.
void HatchPattern(int hatch, quint8 (&rows)[8]);

// The records as a canvas recording in the picture's pixels (frame: Size, or the drawing's extent for a plain
// Windows metafile without a window).
Result Record(const QByteArray& data, TMetafile& recording);
// The picture drawn with its frame stretched onto `target` of the canvas.
Result Play(const QByteArray& data, TCanvas& canvas, const QRect& target);

}  // namespace MetafilePlayer
