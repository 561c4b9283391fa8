#pragma once
// The start of the add-in objects' editor library: the rounded-rectangle and barcode dialogs enter the core's
// table of object editors. Call once the application exists.
void frObjectsUiStart();
void frObjectsUiStop();
