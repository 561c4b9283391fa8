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

// The text with each comment's characters turned into spaces (line breaks kept, so that the database's line and
// column of an error stay): what a comment holds (a quote, a ":name") cannot be taken for part of the statement.
QString BlankComments(const QString& text);

// The statement's first word (SELECT, WITH, INSERT...) past blanks, comments and opening parentheses.
QStringView FirstKeyword(const QString& text);

// Replaces `params` by one input parameter per marker name (names without regard to case, first spelling kept,
// text order), each with no data type and Null.
void CreateParamsFromMarkers(const QString& commandText, TParams& params);
