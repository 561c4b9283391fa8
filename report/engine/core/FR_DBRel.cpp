/*
 * Sorts field kinds, copies blob or text contents into streams and line lists, gathers field
 * names, and passes bookmark calls on to the given data set.
 */
#include "report/engine/core/FR_DBRel.h"

#include "platform/data/Field.h"

#include <QIODevice>

bool frIsBlobField(TField* field)
{
    if (!field)
        return false;
    switch (field->DataType()) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
        return true;
    default:
        return false;
    }
}

void frCopyBlobField(TField* field, QIODevice& target)
{
    // A field that is no TBlobField goes out as its text in UTF-8, and a null field writes
    // nothing.
    if (auto* blob = dynamic_cast<TBlobField*>(field))
        blob->SaveToStream(target);
    else if (field)
        target.write(field->AsString().toUtf8());
    target.seek(0);
}

void frCopyBlobField(TField* field, QStringList& target)
{
    target.clear();
    if (!field || field->IsNull())
        return;
    QString text = field->AsString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Splitting is on LF after CR LF has been reduced to it, so a final break leaves an empty last
    // line: "a\r\nb\r\n" gives "a", "b" and "".
    target = text.split(QLatin1Char('\n'));
}

void frListFieldNames(TDataSet* dataSet, QStringList& list)
{
    if (!dataSet)
        return;
    try {
        // Fields exist while the data set is open; a closed one lists its definitions.
        if (dataSet->FieldCount() > 0) {
            for (int i = 0; i < dataSet->FieldCount(); ++i)
                list.append(dataSet->Field(i)->FieldName());
        } else {
            for (const TFieldDef& def : dataSet->FieldDefs())
                list.append(def.Name);
        }
    } catch (const std::exception&) {
    }
}

TBookmark frGetBookmark(TDataSet* dataSet) { return dataSet->GetBookmark(); }

void frGotoBookmark(TDataSet* dataSet, const TBookmark& bookmark) { dataSet->GotoBookmark(bookmark); }

void frFreeBookmark(TDataSet* dataSet, TBookmark& bookmark) { dataSet->FreeBookmark(bookmark); }

bool frBookmarksEqual(TDataSet* dataSet, const TBookmark& a, const TBookmark& b)
{
    // An invalid bookmark on either side is settled by operator== alone, so CompareBookmarks is
    // given two valid ones.
    if (!a.IsValid() || !b.IsValid())
        return a == b;
    return dataSet->CompareBookmarks(a, b) == 0;
}
