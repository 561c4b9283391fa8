#include "framework/QzUForms.h"

#include "framework/QzFVuota.h"
#include "platform/Screen.h"
#include "platform/ui/Frame.h"

#include <QMetaObject>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <functional>

namespace {

// The control's own visible flag: not hidden on its own account (a window: shown).
bool OwnVisible(const QWidget* w)
{
    if (w->isWindow())
        return w->isVisible();
    return !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

bool OwnEnabled(const QWidget* w)
{
    return !w->testAttribute(Qt::WA_Disabled);
}

bool TabStop(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Children of `container` in tab order: the order in which they first appear in the window's focus chain.
QList<QWidget*> TabOrderChildren(QWidget* container)
{
    QList<QWidget*> children;
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
        QWidget* child = w;
        while (child && child->parentWidget() != container)
            child = child->parentWidget();
        if (child && !child->isWindow() && !children.contains(child))
            children.append(child);
    }
    // Children outside the chain (none in practice) still count, after the others.
    for (QObject* o : container->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && !children.contains(w))
            children.append(w);
    return children;
}

bool HasChildControls(const QWidget* w)
{
    for (const QObject* o : w->children())
        if (auto* c = qobject_cast<const QWidget*>(o); c && !c->isWindow())
            return true;
    return false;
}

QWidget* Target(QWidget* container)
{
    for (QWidget* child : TabOrderChildren(container)) {
        if (!TabStop(child) || !OwnVisible(child) || !OwnEnabled(child))
            continue;
        // A tab widget leads to the controls of its open page.
        if (auto* tabs = qobject_cast<QTabWidget*>(child); tabs && tabs->currentWidget())
            return Target(tabs->currentWidget());
        // A control that passes its focus on (spin boxes, editors) is the target itself.
        if (HasChildControls(child) && !child->focusProxy())
            return Target(child);
        return child;
    }
    return container;
}

// Brings a hidden parent into view: a page of a stacked widget becomes its current page, others are shown. A tab
// widget's page is chosen through the tab widget, so that its tab bar shows the same page.
void Reveal(QWidget* w)
{
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs && tabs->indexOf(w) >= 0)
        tabs->setCurrentWidget(w);
    else if (stack && stack->indexOf(w) >= 0)
        stack->setCurrentWidget(w);
    else
        w->show();
}

QWidget* FindForm(const std::function<bool(const QObject*)>& matches)
{
    for (QObject* form : Screen::Forms())
        if (auto* window = qobject_cast<QWidget*>(form); window && matches(form))
            return window;
    return nullptr;
}

}  // namespace

QWidget* FindFormOfClass(const std::type_info& cls)
{
    return FindForm([&cls](const QObject* w) { return typeid(*w) == cls; });
}

QWidget* FindFormOfClass(const QMetaObject& cls)
{
    return FindForm([&cls](const QObject* w) { return w->metaObject() == &cls; });
}

bool CanFocus(const QWidget* control)
{
    if (!control)
        return false;
    for (const QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
        if (!OwnVisible(w) || !OwnEnabled(w))
            return false;
    return control->window() && OwnEnabled(control->window());
}

QWidget* FirstFocusableInScrollBox(QScrollArea* box)
{
    if (!box)
        return nullptr;
    QWidget* content = box->widget();
    if (!content || !HasChildControls(content))
        return nullptr;
    for (QWidget* w = content->nextInFocusChain(); w && w != content; w = w->nextInFocusChain())
        if (content->isAncestorOf(w) && TabStop(w) && CanFocus(w))
            return w;
    return nullptr;
}

void FocusFirstControl(QWidget* container)
{
    if (!container || !OwnVisible(container) || !OwnEnabled(container))
        return;
    QWidget* target = Target(container);
    if (!CanFocus(target)) {
        QList<QWidget*> parents;
        for (QWidget* w = target->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
            parents.prepend(w);
        for (QWidget* w : parents)
            if (!OwnVisible(w))
                Reveal(w);
    }
    if (CanFocus(target))
        target->setFocus(Qt::OtherFocusReason);
}

namespace {

bool IsFormObject(const QObject* object)
{
    if (TfmQzVuota::Of(object))
        return true;
    auto* widget = qobject_cast<const QWidget*>(object);
    return widget && (widget->isWindow() || Screen::Forms().contains(const_cast<QObject*>(object)));
}

void Collect(QObject* root, const QMetaObject& cls, QList<QObject*>& list, const TQzCollectOrder& order)
{
    const auto add = [&](QObject* component) {
        if (order) {
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (order(component, list[i])) {
                    list.insert(i, component);
                    return;
                }
            }
        }
        list.append(component);
    };
    for (QObject* child : root->children()) {
        if (IsFormObject(child))
            continue;
        if (AsFrame(child)) {
            if (&cls == &TFrame::staticMetaObject)
                add(child);
            // The frame's own components, in no order.
            Collect(child, cls, list, {});
            continue;
        }
        if (child->metaObject()->inherits(&cls))
            add(child);
        Collect(child, cls, list, order);
    }
}

}  // namespace

QWidget* GetOwnerForm(const QObject* object)
{
    for (QObject* o = object ? object->parent() : nullptr; o; o = o->parent())
        if (IsFormObject(o))
            return qobject_cast<QWidget*>(o);
    return nullptr;
}

TFrame* GetEnclosingFrame(const QObject* control)
{
    for (QObject* o = control ? control->parent() : nullptr; o; o = o->parent()) {
        if (IsFormObject(o))
            return nullptr;
        if (TFrame* frame = AsFrame(o))
            return frame;
    }
    return nullptr;
}

void CollectComponents(QObject* root, const QMetaObject& cls, QList<QObject*>& list, const TQzCollectOrder& order)
{
    if (root)
        Collect(root, cls, list, order);
}
