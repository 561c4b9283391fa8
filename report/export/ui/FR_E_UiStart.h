#pragma once
// The start of the export dialogs' library: the one place that says which options dialog it enters, per filter
// class, into the engine's registry. Call once the application exists; the stop removes them.
void frExportUiStart();
void frExportUiStop();
