#pragma once
// The start and stop of the add-in object library: the check box, shape, rounded rectangle, rich text, barcode,
// chart and OLE objects and the nine dialog controls enter the engine's add-in registry under the class names
// templates store, with their hints and tool pictures. Call after frEngineStart; a second start adds nothing.
void frObjectsStart();
// Removes the classes from the registry.
void frObjectsStop();
