#pragma once
// A template of the school's package loaded as the program will print from it, before the package replaces the
// working folder's.
#include <QString>

// Why the template file at `path` cannot be printed from (the engine does not read it whole, or it has no page),
// in Italian; empty when it loads. Nothing is shown and the engine's state is left as it was. The engine is
// started, and the libraries of the object kinds the templates hold.
QString qidTemplateProblem(const QString& path);
