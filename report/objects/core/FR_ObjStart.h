#pragma once
// The start and stop of the add-in object library: the check box, shape, rounded rectangle, rich text, barcode,
// chart, OLE and cross-tab objects and the nine dialog controls enter the engine's add-in registry under the class
// names templates store, with their hints and tool pictures. Call after frEngineStart; a second start adds nothing.
#include <QImage>

#include <span>

class TfrView;

// One class the library adds.
struct TfrObjectsAddIn {
    const char* ClassName;
    TfrView* (*Create)();
    QImage (*Bitmap)();   // its tool picture
    const char* Hint;     // engine string id
    bool IsControl;       // a dialog control rather than a report object
};
// Everything the library adds, in registration order: the objects, then the dialog controls.
std::span<const TfrObjectsAddIn> frObjectsAddIns();

void frObjectsStart();
// Removes the classes from the registry.
void frObjectsStop();
