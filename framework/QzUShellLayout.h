#pragma once
// The arithmetic of the shell windows, kept apart from the widgets: first-show rescaling of a window designed for a
// 640x480 screen, the elastic first status panel and the places of the task-bar buttons.
#include <QList>
#include <QRect>
#include <QSize>

// Whether a window is rescaled when shown: it asks for scaling, was never shown, has a sizeable border, is in
// normal state and is no MDI child.
struct TQzRescaleCase {
    bool scaled = true;
    bool shownBefore = false;
    bool sizeableBorder = true;
    bool normalState = true;
    bool mdiChild = false;
};
bool RescalesOnFirstShow(const TQzRescaleCase& c);

// The bounds of a window designed for 640x480 on a screen of `screen`: each side that differs from the design
// scales the extent (32-bit product, division truncating toward zero); a far edge then past the screen moves the
// window back, never below 0.
QRect RescaleToScreen(const QRect& bounds, const QSize& screen);

// Width of the elastic first status panel: the bar's width less the widths of all other panels.
int FirstPanelWidth(int barWidth, const QList<int>& otherWidths);

// The task bar's measures.
struct TQzTaskBarMetrics {
    int barWidth = 0;
    int barHeight = 31;
    int buttonWidth = 150;   // preferred slot width, spacing included
    int buttonHeight = 22;
    int borderWidth = 0;     // top of the buttons, margin of auto-sized ones
    int buttonSpacing = 5;   // gap left of each button
    bool buttonAutosize = false;
};
// The rectangle of each of `count` buttons in order: slot width ButtonWidth, or the bar's width shared out when
// the bar is too narrow for every slot; a slot narrower than the spacing leaves a button of width 0.
QList<QRect> TaskButtonRects(int count, const TQzTaskBarMetrics& m);

// Tiling of `count` child windows in `area`: horizontal stacks them at full width, one above the other; vertical
// sets them side by side at full height. The last one takes what the division leaves.
QList<QRect> TileRects(int count, const QRect& area, bool horizontal);
