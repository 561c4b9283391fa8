#pragma once
// Components by name, as the class library finds them: a component's Name is its objectName, compared without
// regard to case; an owner's components are its descendants outside any nested form, frame or data module. The
// global components are the live forms (MDI children included) and data modules that Screen lists.
#include <QList>
#include <QString>

class QObject;

namespace Components {

// A live form or data module of Screen's lists.
bool IsForm(const QObject* object);
bool IsDataModule(const QObject* object);
// An object of the frame base ("TFrame") or a descendant.
bool IsFrame(const QObject* object);

// The live forms, then the live data modules.
QList<QObject*> Globals();
// The global component of that name; none when absent or when the name is empty.
QObject* FindGlobal(const QString& name);

// The owner's components: its descendants, not descending into nested forms, frames or data modules (which
// are components themselves). Unnamed objects are included; callers match names.
QList<QObject*> OwnedComponents(const QObject* owner);
// The owner's component of that name; none when absent or when the name is empty.
QObject* FindOwned(const QObject* owner, const QString& name);

}  // namespace Components
