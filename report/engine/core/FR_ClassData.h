#pragma once
// The engine's lookups of record sources: a band's data source by name or number of records, and the data set
// that field references without a data-set name refer to.
#include <QString>

class TDataSet;
class TfrDataset;

// A name beginning with a digit 1-9 gives a new TvaViveDataset of that many records (`created` set: the caller
// owns it); otherwise the component of that name relative to the current report's owner ("Form.Component"
// paths included), which must be a TfrDataset (EInvalidCast naming it otherwise). A found or created source is
// initialised. None when no component has the name.
TfrDataset* frGetDataSource(const QString& name, bool& created);

// The data set under the current report's Dataset when that is a TfrDBDataSet; none otherwise.
TDataSet* frGetDefaultDataSet();
