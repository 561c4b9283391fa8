#pragma once
// The base of a function library: a named set of report functions the engine offers every unknown function to.
// The registry (FR_ClassRegistry.h) creates, owns and frees the instances and dispatches calls by name.
#include <QString>
#include <QStringList>
#include <QVariant>

class TfrFunctionLibrary {
public:
    virtual ~TfrFunctionLibrary() = default;
    // The class name libraries are registered and found by.
    virtual QString ClassName() const = 0;

    // Names of the functions the library answers, upper case; the position is the dispatch index. A library
    // fills it in its constructor.
    QStringList FunctionNames;

    // When the name (any letter case) is one of FunctionNames: DoFunction with its index, and true.
    bool HandleFunction(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                        QVariant& value);
    // Arguments are the texts of the argument expressions; a library evaluates those it needs with the engine's
    // parser. Value arrives as the text "0".
    virtual void DoFunction(int index, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                            QVariant& value) = 0;

    // A report build begins and ends: a library may keep what it reads for the build's length (the same answer
    // for every record) and drops it at the end, so the next build reads afresh. Calls outside a build keep
    // nothing.
    virtual void BuildStarted() {}
    virtual void BuildEnded() {}

    // Describes a function for the designer's function chooser (the installed-function list).
    void AddFunctionDesc(const QString& functionName, const QString& category, const QString& description);
};
