#pragma once
// Storing and restoring the field layout of a data set (order, display widths, visibility) in a placement store,
// as a grid without persistent columns keeps its layout.
#include <QString>

class TDataSet;
class TStoreRef;

// The section of a data set's layout: its form's section when a form owns it, otherwise its name.
QString DataSetSection(const TDataSet* dataSet);
// One key per field, the data set's name followed by the field's name: "index,display width,visible".
// An empty section means DataSetSection.
void StoreFieldLayout(TDataSet* dataSet, const TStoreRef& store, const QString& section);
// Reads the keys back: display widths at once, visibility when asked, then the fields take their stored places.
// A missing or non-numeric word keeps the field's current value.
void LoadFieldLayout(TDataSet* dataSet, const TStoreRef& store, const QString& section, bool restoreVisible);
// Closed, or at both its end and its beginning.
bool DataSetIsEmpty(const TDataSet* dataSet);
