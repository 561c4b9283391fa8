#include "platform/Components.h"

#include <QPointer>
#include <QVariant>

namespace {

const char* const kKindProperty = "tvComponentKind";

QList<QPointer<QObject>>& GlobalList()
{
    static QList<QPointer<QObject>> list;
    return list;
}

void Collect(const QObject* parent, QList<QObject*>& out)
{
    for (QObject* child : parent->children()) {
        out.append(child);
        if (Components::KindOf(child) == Components::Kind::Plain)
            Collect(child, out);
    }
}

}  // namespace

namespace Components {

void Mark(QObject* object, Kind kind)
{
    if (object)
        object->setProperty(kKindProperty, static_cast<int>(kind));
}

Kind KindOf(const QObject* object)
{
    if (!object)
        return Kind::Plain;
    const QVariant v = object->property(kKindProperty);
    return v.isValid() ? static_cast<Kind>(v.toInt()) : Kind::Plain;
}

void RegisterGlobal(QObject* component)
{
    if (!component)
        return;
    auto& list = GlobalList();
    list.removeAll(QPointer<QObject>());
    for (const auto& p : list)
        if (p == component)
            return;
    list.append(component);
}

void UnregisterGlobal(QObject* component)
{
    auto& list = GlobalList();
    list.removeIf([component](const QPointer<QObject>& p) { return p.isNull() || p == component; });
}

QList<QObject*> Globals()
{
    QList<QObject*> out;
    for (const auto& p : GlobalList())
        if (p)
            out.append(p.data());
    return out;
}

QObject* FindGlobal(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& p : GlobalList())
        if (p && p->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return p.data();
    return nullptr;
}

void ClearGlobals() { GlobalList().clear(); }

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

TDataModule::TDataModule(QObject* parent) : QObject(parent)
{
    Components::Mark(this, Components::Kind::DataModule);
    Components::RegisterGlobal(this);
}

TDataModule::~TDataModule() { Components::UnregisterGlobal(this); }
