/*
 * Reads two id-to-text tables from the working folder into memory and writes the matching text
 * into a debt row. Load must run before the write methods, which otherwise find no texts and write
 * empty ones.
 */
#include "grading/qovUDebtShortTexts.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QFileInfo>

#include <exception>

namespace {

// Rows with a null id are skipped, and when an id occurs twice the first text wins. If either
// column is absent the result is empty.
QHash<int, QString> ReadTexts(const QString& path, const QString& id, const QString& text)
{
    QHash<int, QString> texts;
    if (!QFileInfo::exists(path))
        return texts;
    try {
        TClientDataSet ds;
        ds.SetFileName(path);
        ds.Open();
        TField* key = ds.FindField(id);
        TField* value = ds.FindField(text);
        if (key && value)
            for (ds.First(); !ds.Eof(); ds.Next())
                if (!key->IsNull() && !texts.contains(key->AsInteger()))
                    texts.insert(key->AsInteger(), value->AsString());
    } catch (const std::exception&) {
        // The picker reports a file it cannot read; a row written meanwhile gets no short description.
        texts.clear();
    }
    return texts;
}

// Only sets the field: putting the row into edit or insert state and posting it are left to the
// caller.
void WriteText(TDataSet& row, const char* column, const QString& text)
{
    if (TField* f = row.FindField(QString::fromLatin1(column)))
        f->SetAsString(text);
}

}  // namespace

void TqovDebtShortTexts::Load(const std::function<QString(const QString& name)>& workFile)
{
    m_outcomes = ReadTexts(workFile(QStringLiteral("DebEsi.xml")), QStringLiteral("iDesDedId"), QStringLiteral("sDedSDesc"));
    m_types = ReadTexts(workFile(QStringLiteral("DebTip.xml")), QStringLiteral("iDtpDtdId"), QStringLiteral("sDtdSDesc"));
}

// An id without a text still overwrites the column, with an empty string, so the previous
// outcome's description does not remain.
void TqovDebtShortTexts::WriteOutcome(TDataSet& row, int outcome) const
{
    WriteText(row, "sDedSDesc", Outcome(outcome));
}

void TqovDebtShortTexts::WriteType(TDataSet& row, int type) const
{
    WriteText(row, "sDtdSDesc", Type(type));
}
