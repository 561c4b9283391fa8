#pragma once
// XML template attributes shared by the add-in objects.
#include <QString>

class QIODevice;

// "DataSet" (owner name, ".", data-set name) and "DataField" (escaped) when the text resolves to a field of a
// data set; nothing otherwise.
void frWriteXmlFieldReference(QIODevice& stream, const QString& text);
