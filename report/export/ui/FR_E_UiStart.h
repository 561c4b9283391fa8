#pragma once
// The start of the export dialogs' library: the text, CSV and common options dialogs enter the export library's
// options hook. Call once the application exists; the stop removes them.
void frExportUiStart();
void frExportUiStop();
