#pragma once
// The ":name" markers of a command text. Markers inside quoted strings, quoted names and comments are text.
#include <QString>
#include <QStringList>

class TParams;

struct TSQLParamMarkers {
    QString BoundText;  // the text with each marker replaced by "?"
    QStringList Names;  // the name of each marker, in text order (repeated names repeat)
};

TSQLParamMarkers ParseParamMarkers(const QString& commandText);

// The bound text with its n-th "?" (outside quoted strings, quoted names and comments) replaced by
// `replacements[n]` where that is given and not empty.
QString ReplaceMarks(const QString& boundText, const QStringList& replacements);

// Replaces `params` by one input parameter per marker name (names without regard to case, first spelling kept,
// text order), each with no data type and Null.
void CreateParamsFromMarkers(const QString& commandText, TParams& params);
