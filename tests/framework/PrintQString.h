#pragma once
// Test failures show texts as text: one printer for every test of the framework's executable.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
