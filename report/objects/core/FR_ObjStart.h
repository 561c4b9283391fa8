#pragma once
// The start and stop of the add-in object library: the check box, shape, rounded rectangle and barcode enter the
// engine's add-in registry under the class names templates store, with their hints and tool pictures. Call after
// frEngineStart; a second start adds nothing.
void frObjectsStart();
// Removes the four classes from the registry.
void frObjectsStop();
