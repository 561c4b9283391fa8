#pragma once
// Start and stop of the report-management library. The program calls start after the report engine's start
// (and before its own report units), stop before the engine's stop; tests call both.

// Registers the framework's report function library and the report tree of the command framework; calling it
// again changes nothing.
void QzReportManagementStart();
// Undoes the start; safe when not started.
void QzReportManagementStop();
