#pragma once
// The control library's two cursors, by the numbers stored in forms and grids.
class QCursor;

inline constexpr int crHand = 14000;
inline constexpr int crDragHand = 14001;

// The cursor for one of the numbers above; the arrow for any other.
QCursor RxCursor(int cursor);
