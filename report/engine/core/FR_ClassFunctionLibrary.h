#pragma once
// The base of a function library: a named set of report functions the engine offers every unknown function to.
// The registry (FR_ClassRegistry.h) creates, owns and frees the instances.
#include <QString>
#include <QStringList>

class TfrFunctionLibrary {
public:
    virtual ~TfrFunctionLibrary() = default;
    // The class name libraries are registered and found by.
    virtual QString ClassName() const = 0;
    // Names of the functions the library answers, upper case.
    QStringList List;
};
