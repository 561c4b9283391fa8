#pragma once
// The start and stop of the designer's window library. Call once the application exists, after frEngineStart:
// it starts the designer's core and the engine's window hooks, makes the designer window the engine's designer,
// puts the last-used attributes to their defaults and moves the engine's registry root below the application's
// name. Stop puts all of it back.
void frDesignerUiStart();
void frDesignerUiStop();
