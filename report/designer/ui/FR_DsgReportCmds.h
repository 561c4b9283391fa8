#pragma once
// The designer's commands on the report as a whole, entered in the window's command table: the file commands and
// the preview, page, report and designer options, the about box, the insert-DB-fields tool. Stop forgets the
// template chooser's folder.
void frDsgReportCommandsStart();
void frDsgReportCommandsStop();
