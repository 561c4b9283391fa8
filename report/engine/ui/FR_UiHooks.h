#pragma once
// The window library's start call: it fills the hooks through which the engine core talks to the user.

// Messages and questions of the core go to the platform's message box. Call once before the engine is used.
void frEngineUiStart();
