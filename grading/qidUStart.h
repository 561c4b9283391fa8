#pragma once
// The report engine as the program prints with it: the system's printers, the engine's windows, and the add-in
// objects and dialog controls registered before the first template is read (a sheet from the school office may
// hold a check box, a barcode or a chart), and the designer. The export filters are not part of this program.
void qidReportEngineStart();
void qidReportEngineStop();
