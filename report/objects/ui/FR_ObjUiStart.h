#pragma once
// The start of the add-in objects' editor library: the rounded-rectangle, barcode, rich-text, chart and OLE editors
// enter the engine's registry of object editors (the table in FR_ObjUiStart.cpp), and the dialog controls get their live widgets and dialog pages their
// window. Call once the application exists, before templates with dialog controls are loaded.
void frObjectsUiStart();
void frObjectsUiStop();
