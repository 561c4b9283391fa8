#pragma once
// The gradient painter of the rounded-rectangle object and its dialog's sample.
#include "platform/Color.h"

#include <QRect>

class TCanvas;

enum TfrGradientStyle : int { gsHorizontal = 0, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter };

// Fills `rect` (left, top, width, height) from `startColor` to `endColor`: 0 strips left to right, 1 strips top to
// bottom, 2 ellipses from the edges to the centre, 3 nested rectangles, 4 rows from top and bottom to the middle,
// 5 columns from left and right to the middle. Other styles paint nothing. The canvas's pen and brush change.
void frGradientPainter(TCanvas& canvas, const QRect& rect, int style, TColor startColor, TColor endColor);
