#pragma once
// The engine's routines for window controls (the rest of its utility routines live in the core).
#include <QList>
#include <QPoint>

class QWidget;

// The topmost child control of `parent` that is not hidden and contains the point (parent coordinates),
// searching the last child first and descending into children that hold controls themselves; none when no
// child contains it.
QWidget* frFindControlAtPoint(QWidget* parent, const QPoint& point);

// Enables or disables the controls: labels also get the grey text colour (disabled) or the window text colour,
// other controls the button-face colour (disabled) or the window colour as their background.
void frEnableControls(const QList<QWidget*>& controls, bool enabled);
