#pragma once
// What the engine's window library lends the core: dialog-page controls are widgets, so their painting onto a
// report canvas is done here and reaches the core through its hook; the core's messages and questions are shown
// by the platform's message box; the print, password and save-file prompts are the library's dialogs.

// Installs the window library's hooks in the core (dialog controls painted with QWidget::render, never by showing
// the dialog window; messages through the platform's message box). Call once the application exists; calling it again changes nothing.
void frInstallEngineUi();
