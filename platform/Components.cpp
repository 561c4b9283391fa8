/*
 * Finds components by walking QObject children depth first and comparing names without case. What
 * counts as a form or data module is decided by membership of Screen's live lists, so an object is
 * recognised only while it is listed there.
 */
#include "platform/Components.h"

#include "platform/Screen.h"

#include <QObject>

namespace {

void Collect(const QObject* parent, QList<QObject*>& out)
{
    for (QObject* child : parent->children()) {
        out.append(child);
        // The child is already in the list at this point: a nested form, frame or data module is
        // reported itself, but its own children belong to it and are left out.
        if (!Components::IsForm(child) && !Components::IsFrame(child) && !Components::IsDataModule(child))
            Collect(child, out);
    }
}

}  // namespace

namespace Components {

bool IsForm(const QObject* object) { return object && Screen::Forms().contains(const_cast<QObject*>(object)); }

bool IsDataModule(const QObject* object)
{
    return object && Screen::DataModules().contains(const_cast<QObject*>(object));
}

bool IsFrame(const QObject* object) { return object && object->inherits("TFrame"); }

QList<QObject*> Globals() { return Screen::Forms() + Screen::DataModules(); }

QObject* FindGlobal(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    // Forms come before data modules, so a form wins when both bear the name.
    for (QObject* g : Globals())
        if (g->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return g;
    return nullptr;
}

QList<QObject*> OwnedComponents(const QObject* owner)
{
    QList<QObject*> out;
    if (owner)
        Collect(owner, out);
    return out;
}

QObject* FindOwned(const QObject* owner, const QString& name)
{
    if (!owner || name.isEmpty())
        return nullptr;
    for (QObject* c : OwnedComponents(owner))
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

}  // namespace Components
