/*
 * Turns the positioned text records of a page into delimiter-separated lines. The inherited
 * BeginPage and AddText fill the row grid; EndPage then walks it, computes a field number from
 * each record's position, quotes the text and writes the line through the base's encoding.
 */
#include "report/export/core/FR_E_CSV.h"

#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/export/core/FR_E_Start.h"

#include <cmath>

// Passing false keeps the base from registering this object as a text filter too.
TfrCSVExport::TfrCSVExport(QObject* owner) : TfrTextExport(owner, false)
{
    frRegisterExportFilter(this, frLoadEngineString(55219) + QStringLiteral(" (*.csv)"), QStringLiteral("*.csv"));
}

TfrCSVExport::~TfrCSVExport() { frUnregisterExportFilter(this); }

int TfrCSVExport::ShowOptionsDialog() { return frShowExportOptions(*this); }

QString TfrCSVExport::QuoteField(const QString& text) const
{
    bool quote = false;
    for (const QChar c : text)
        if (c == Delimiter || c == u'"' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    if (!quote)
        return text;
    QString out;
    out.reserve(text.size() + 2);
    // The text a"b leaves here as "a""b".
    out += u'"';
    for (const QChar c : text) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

void TfrCSVExport::EndPage()
{
    const double fieldWidth = 64.0 / (ScaleX > 0 ? ScaleX : 1.0);
    const int last = LastUsedRow();
    for (int row = 0; row <= last; ++row) {
        QString line;
        int previous = 0;
        for (const TfrTextRec* rec = Lines[row]; rec; rec = rec->Next) {
            // With ScaleX 1, a record at X = 130 gives 130 / 64 = 2.03, so field 2, and as first
            // record gets two delimiters before it.
            const int field = static_cast<int>(std::nearbyint(rec->X / fieldWidth));
            if (field - previous > 0)
                line.append(QString(field - previous, Delimiter));
            line += QuoteField(rec->Text);
            previous = field;
        }
        if (line.isEmpty() && KillEmptyLines)
            continue;
        WriteLine(EncodeText(line));
    }
}
