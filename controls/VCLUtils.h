#pragma once
// Drawing and window helpers the controls share: masked and embossed bitmaps, flicker-free cell text, text
// shortened to a width, the parent's image under a control, keeping windows on the screen.
#include "platform/Color.h"
#include "platform/data/DBTypes.h"  // TAlignment, shared with the data layer

#include <QEvent>
#include <QRect>
#include <QString>

#include <exception>

class QFontMetrics;
class QImage;
class QObject;
class QPainter;
class QPalette;
class QWidget;

enum TVertAlignment { vaTopJustify, vaCenter, vaBottomJustify };
// Where a control docks in its parent, as forms store it.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
// A control's window border: none, or a sunken client edge.
enum TBorderStyle { bsNone, bsSingle };
// The four one-pixel edges of a 3-D border.
enum TEdgeBorder { ebRaisedOuter, ebRaisedInner, ebSunkenOuter, ebSunkenInner };

// The upper-case letter after the first single '&' of a caption ("&&" is a plain '&'), or a null character.
QChar CaptionAccelerator(const QString& caption);

// "alNone" ... "alClient"; AlignFromName is false for any other text.
QString AlignName(TAlign align);
bool AlignFromName(const QString& name, TAlign* align);

inline int RectWidthOf(const QRect& r) { return r.width(); }
inline int RectHeightOf(const QRect& r) { return r.height(); }

void SystemBeep();
// The colour's RGB value with bit 25 set.
TColor PaletteRelativeColor(TColor color);
// Removes pending posted events of that type for the receiver.
void DiscardMessage(QObject* receiver, QEvent::Type type);

// Shifted, keeping its size, so that it lies inside the screen: right edge first, then left, bottom, top (a
// rectangle larger than the screen ends aligned to its left and top edges).
void KeepRectOnScreen(QRect& rect, const QRect& screen);
void KeepRectOnScreen(QRect& rect);  // the primary screen
// Centres a top-level window on its screen without resizing or activating it.
void CenterWindowOnScreen(QWidget* window);
// True when one of the program's windows is the active one.
bool AppHasActiveWindow();

// The text, or its shortened form ending in "..." that fits the width ("..." when nothing fits).
QString ShortenText(const QString& text, const QFontMetrics& metrics, int width);
QString ShortenText(const QString& text, const QPainter& canvas, int width);

// A zero-filled block of that size, or none for a size of 0 or less; FreeZeroedBlock frees it and clears the pointer.
void* AllocZeroedBlock(qsizetype size);
void FreeZeroedBlock(void*& block);

// An embossed copy of the bitmap: pixels of the outline colour drawn in the shadow colour, with the highlight colour
// one pixel down and right; every other pixel becomes the back colour.
QImage MakeDisabledBitmapEx(const QImage& bitmap, TColor outline, TColor back, TColor highlight, TColor shadow,
                            bool drawHighlight);
// With clBtnFace, clBtnHighlight and clBtnShadow.
QImage MakeDisabledBitmap(const QImage& bitmap, TColor outline);

// Draws (a part of) the bitmap stretched without smoothing, pixels of the transparent colour left out: clNone draws
// every pixel, clDefault takes the colour of the bottom-left pixel, a monochrome bitmap masks its white pixels.
// A destination size below 1 takes the bitmap's size; a source size below 1 takes the whole bitmap.
void StretchBitmapMasked(QPainter& canvas, const QImage& bitmap, TColor transparent, int dstX, int dstY, int dstW,
                         int dstH, int srcX, int srcY, int srcW, int srcH);
void DrawBitmapMasked(QPainter& canvas, int x, int y, const QImage& bitmap, TColor transparent);

// A 3-D frame `width` pixels wide along the inside of the rectangle, the top and left sides in one colour, the
// bottom and right sides (and the two corners they own) in the other; the rectangle shrinks by the width.
void Frame3D(QPainter& canvas, QRect& rect, TColor topLeft, TColor bottomRight, int width,
             const QPalette* palette = nullptr);
// One edge of a 3-D border around the rectangle; returns the rectangle inside it.
QRect DrawEdgeBorder(QPainter& canvas, const QRect& rect, TEdgeBorder edge, const QPalette* palette = nullptr);
// A dotted focus rectangle along the inside of the rectangle.
void DrawFocusRectangle(QPainter& canvas, const QRect& rect);

// Paints into the canvas what lies under the control: its parent and the earlier siblings that overlap it.
void PaintParentBackground(QWidget* control, QPainter& canvas);

// Cell text: the direct path draws one line clipped to the rectangle; text with a word wrap or a line break is laid
// out in the rectangle. Both fill the rectangle with the canvas's brush first. Returns the path taken.
enum class TTextPath { Direct, Buffered };
TTextPath DrawTextInRect(QPainter& canvas, const QRect& rect, int dx, int dy, const QString& text,
                         TAlignment alignment, bool wordWrap, bool rightToLeft = false);
// Offset 2 from the left, and from the top by the vertical alignment; column and row are not used.
TTextPath DrawGridCellTextEx(QPainter& canvas, int col, int row, const QString& text, const QRect& rect,
                             TAlignment alignment, TVertAlignment vertAlignment, bool wordWrap,
                             bool rightToLeft = false);
// Word wrap exactly when the text is centred.
TTextPath DrawGridCellText(QPainter& canvas, int col, int row, const QString& text, const QRect& rect,
                           TAlignment alignment, TVertAlignment vertAlignment, bool rightToLeft = false);

// The top offset of cell text for a vertical alignment, by the cell's height and the font's line height.
int GridCellTextTop(TVertAlignment vertAlignment, int cellHeight, int lineHeight);

// What the application does with an error raised inside an event handler: the user sees its message.
void ApplicationHandleException(const std::exception& error);
