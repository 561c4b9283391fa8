#pragma once
// The program's command line as the class library numbers it: argument 0 is the program, 1 onwards what it was
// started with. Tests set their own.
#include <QStringList>

namespace CommandLine {
// The arguments, the program first (the application's, unless a test set others).
QStringList Arguments();
// The number of arguments after the program.
int ParamCount();
// Argument `index`; empty when there is none.
QString ParamStr(int index);
void Set(const QStringList& arguments);
// Back to the application's arguments.
void Reset();
}  // namespace CommandLine
