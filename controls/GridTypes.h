#pragma once
// What every grid of the class library tells its cell painters: whether the cell is selected, has the focus or is
// a fixed (header) cell.
enum TGridDrawStateFlag : unsigned { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
using TGridDrawState = unsigned;

// Grid coordinates, column X and row Y; -1 is none. (The data-aware grid counts its indicator column and title
// row as column 0 and row 0 when they show.)
struct TGridCoord {
    int X = -1;
    int Y = -1;
    bool operator==(const TGridCoord&) const = default;
};
