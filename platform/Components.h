#pragma once
// Components by name, as the class library finds them: a component's Name is its objectName, compared without
// regard to case; an owner's components are its descendants outside any nested form or frame. The global
// components are the live forms (MDI children included) and data modules, in the order they registered; the
// window and frame bases of the framework mark and register themselves here, so that code below the widgets
// (the report engine) can reach them.
#include <QList>
#include <QObject>
#include <QString>

namespace Components {

enum class Kind { Plain, Form, Frame, DataModule };

// Marks an object as a form, a frame or a data module (kept on the object itself).
void Mark(QObject* object, Kind kind);
Kind KindOf(const QObject* object);

// A form or data module joins the global components until it is destroyed or unregistered.
void RegisterGlobal(QObject* component);
void UnregisterGlobal(QObject* component);
// The live global components in registration order.
QList<QObject*> Globals();
// The global component of that name; none when absent.
QObject* FindGlobal(const QString& name);
// Forgets every global component (tests).
void ClearGlobals();

// The owner's components: its descendants, not descending into nested forms, frames or data modules (which
// are components themselves). Unnamed objects are included; callers match names.
QList<QObject*> OwnedComponents(const QObject* owner);
// The owner's component of that name; none when absent or when the name is empty.
QObject* FindOwned(const QObject* owner, const QString& name);

}  // namespace Components

// A non-visual container of components that lives among the global components while it exists.
class TDataModule : public QObject {
    Q_OBJECT
public:
    explicit TDataModule(QObject* parent = nullptr);
    ~TDataModule() override;
};
