/*
 * Serves the program's arguments from a list set by hand when there is one, otherwise from the
 * running QCoreApplication.
 */
#include "platform/CommandLine.h"

#include <QCoreApplication>

#include <optional>

namespace {

std::optional<QStringList>& SetArguments()
{
    static std::optional<QStringList> arguments;
    return arguments;
}

}  // namespace

namespace CommandLine {

QStringList Arguments()
{
    if (SetArguments())
        return *SetArguments();
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

int ParamCount()
{
    // Without an application the list is empty and size - 1 would be -1; the count stops at 0.
    return std::max(0, static_cast<int>(Arguments().size()) - 1);
}

QString ParamStr(int index)
{
    return Arguments().value(index);
}

void Set(const QStringList& arguments)
{
    SetArguments() = arguments;
}

void Reset()
{
    SetArguments().reset();
}

}  // namespace CommandLine
