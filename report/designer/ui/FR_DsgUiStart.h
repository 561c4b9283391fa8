#pragma once
// The start and stop of the designer's window library. Call once the application exists, after frEngineStart;
// it starts the designer's core and the engine's window hooks.
void frDesignerUiStart();
void frDesignerUiStop();
