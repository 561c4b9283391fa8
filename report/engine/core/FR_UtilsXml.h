#pragma once
// The XML template text (".fr3"): written for newer report engines, never read. The file is Windows-1252 with
// its encoding declared; lines end with CR LF. Objects add their own attributes through TfrView::SaveToXml with
// the helpers below.
#include <QString>

class QIODevice;
class TfrReport;

// Line feed, carriage return, tab, double quote, "<", ">" and "&" as "&#" + code + ";"; a character that
// Windows-1252 cannot hold as a printable character as its numeric reference; controls that XML 1.0 cannot
// carry left out. Everything else unchanged.
QString frEscapeXmlText(const QString& text);

// The whole document: declaration, report element with options, converted script and property data, pages.
void frWriteXmlTemplate(TfrReport& report, QIODevice& stream);

// Text as it stands, in Windows-1252 (a character it cannot hold becomes "?"; escape values first).
void frWriteXmlRaw(QIODevice& stream, const QString& text);
// One blank, the name, "=", the value in double quotes.
void frWriteXmlAttribute(QIODevice& stream, const QString& name, const QString& value);
void frWriteXmlAttribute(QIODevice& stream, const QString& name, qint64 value);

// Pixels of a page measure to millimetres as the format gives them.
int frXmlPixelsToMillimetres(int pixels);
