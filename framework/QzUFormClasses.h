#pragma once
// The command framework's class registry: window factories by class name, so that commands, the connection's
// login and the lookup edit create windows from names kept in their properties. Names compare without regard to
// ASCII letter case. Window units enter their classes from their library's start function and leave at its stop.
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

// Makes a window of the class; `owner` is the component that owns it in the framework's sense (none: the
// application).
using TQzFormFactory = std::function<QWidget*(QObject* owner)>;

// Enters the class, replacing a factory of the same name.
void QzRegisterClass(const QString& className, TQzFormFactory factory);
void QzUnRegisterClass(const QString& className);
// The factory registered under the name; an empty function when there is none.
TQzFormFactory QzGetClass(const QString& className);
// The name as it was registered; empty when there is none.
QString QzRegisteredClassName(const QString& className);
// Names in registration order.
QStringList QzRegisteredClasses();
// Forgets every class (tests start again from an empty table).
void QzClearClasses();
