#pragma once
// Finding an open window of a class, and putting the focus on the first usable control of a container.
#include <QList>

#include <functional>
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

// ---- frames and forms

class QObject;
class TFrame;

// The framework window (or other form of the screen's list) met first walking up from the object's parent; none
// for none.
QWidget* GetOwnerForm(const QObject* object);
// The nearest frame among the control's parents (starting with its parent); none when a form is met first.
TFrame* GetEnclosingFrame(const QObject* control);

// Whether `a` comes before `b` in a collected list.
using TQzCollectOrder = std::function<bool(QObject* a, QObject* b)>;
// Collects the components under `root` depth-first in child order, not entering other windows: a frame is added
// when `cls` is the frame class itself and its own components follow; another component is added when it is of
// `cls` or derives from it. With an order, a component goes before the first listed one it comes before; without
// one, or when there is none, it is appended.
void CollectComponents(QObject* root, const QMetaObject& cls, QList<QObject*>& list,
                       const TQzCollectOrder& order = {});
