#pragma once
// The export library's table of filter classes, its start call, and the one hook through which the dialogs'
// library shows a filter's options. A new format adds its files and one line to the table in FR_E_Start.cpp.
#include <QString>

#include <functional>
#include <vector>

class QObject;
class TfrExportFilter;

using TfrExportFilterCreator = std::function<TfrExportFilter*(QObject* owner)>;

struct TfrExportFilterClass {
    QString ClassName;
    TfrExportFilterCreator Create;
};

// Enters every filter class of the library into the class list; a second start adds nothing. Filters are offered
// in the engine's save dialog only while an instance lives (it registers itself when made).
void frExportStart();
// Empties the class list and the options dialogs.
void frExportStop();
const std::vector<TfrExportFilterClass>& frExportFilterClasses();
// A new filter of the class, owned by `owner`; none for an unknown class.
TfrExportFilter* frCreateExportFilter(const QString& className, QObject* owner = nullptr);

// Shows the options dialog of a filter modally and returns its result (1 OK). The dialogs' library enters one per
// filter class; a filter without one of its own class takes the nearest of its base classes.
using TfrExportOptionsDialog = std::function<int(TfrExportFilter& filter)>;
void frSetExportOptionsDialog(const QString& className, TfrExportOptionsDialog dialog);
void frClearExportOptionsDialogs();
// The filter's options dialog when its ShowDialog is on and a dialog is entered for it; otherwise 1 and the
// options stand as set, so that a report exports without a window library.
int frShowExportOptions(TfrExportFilter& filter);
