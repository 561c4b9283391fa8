#pragma once
// Finding an open window of a class, and putting the focus on the first usable control of a container.
#include <typeinfo>

class QMetaObject;
class QScrollArea;
class QWidget;

// The first window of the screen's list (platform/Screen.h) whose class is exactly `cls` (a descendant does not
// count); none when there is none.
QWidget* FindFormOfClass(const std::type_info& cls);
// The same by Qt class (window classes declare Q_OBJECT, so each has its own meta-object).
QWidget* FindFormOfClass(const QMetaObject& cls);
template <class T>
T* FindFormOfClass()
{
    return static_cast<T*>(FindFormOfClass(typeid(T)));
}

// The first control inside the box, in tab order, that takes part in tabbing and can take the focus now; none
// when the box is missing, has no controls or none of them can.
QWidget* FirstFocusableInScrollBox(QScrollArea* box);

// Focuses the first tab-stop control of `container` that is shown and enabled, descending into a control that
// holds controls of its own; the container itself when it has none. Hidden parents of that control (pages of a
// tab widget included) are brought into view first. Nothing happens when the container is missing, hidden or
// disabled, or when the control still cannot take the focus.
void FocusFirstControl(QWidget* container);

// Whether the control can take the focus now: it and its parents up to its window are shown and enabled.
bool CanFocus(const QWidget* control);
