#pragma once
// The start and stop of the designer's core library. Call after frEngineStart; stop puts the designer's shared
// options back to their start values.
void frDesignerCoreStart();
void frDesignerCoreStop();
