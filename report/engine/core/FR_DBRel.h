#pragma once
// The few calls into the data-set layer that the engine makes: blob fields, field names and bookmarks.
#include "platform/data/DataSet.h"

#include <QStringList>

class QIODevice;
class TField;

// True for the layer's blob kinds (blob, memo, graphic, formatted memo, OLE and typed binary).
bool frIsBlobField(TField* field);
// The field's contents into a stream (rewound to 0 afterwards) or, as text, into lines.
void frCopyBlobField(TField* field, QIODevice& target);
void frCopyBlobField(TField* field, QStringList& target);
// The data set's field names; an error leaves the list as far as it was filled.
void frListFieldNames(TDataSet* dataSet, QStringList& list);

TBookmark frGetBookmark(TDataSet* dataSet);
void frGotoBookmark(TDataSet* dataSet, const TBookmark& bookmark);
void frFreeBookmark(TDataSet* dataSet, TBookmark& bookmark);
bool frBookmarksEqual(TDataSet* dataSet, const TBookmark& a, const TBookmark& b);
