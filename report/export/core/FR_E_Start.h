#pragma once
// The export library's start and stop: the one place that says which filter classes it adds to the engine's
// registry (a new format adds its files and one line to the table in FR_E_Start.cpp). The classes, and the options
// dialogs the dialogs' library enters, are looked up in the engine's registry (FR_ClassRegistry.h).
#include "report/engine/core/FR_ClassRegistry.h"

// Enters every filter class of the library into the engine's registry; a second start adds nothing. Filters are
// offered in the engine's save dialog only while an instance lives (it registers itself when made).
void frExportStart();
// Removes the classes and the options dialogs.
void frExportStop();
