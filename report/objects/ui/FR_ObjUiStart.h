#pragma once
// The start of the add-in objects' editor library: the rounded-rectangle, barcode, rich-text, chart and OLE editors
// enter the core's table of object editors, and the dialog controls get their live widgets and dialog pages their
// window. Call once the application exists, before templates with dialog controls are loaded.
void frObjectsUiStart();
void frObjectsUiStop();
