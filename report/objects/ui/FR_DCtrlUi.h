#pragma once
// The live controls of dialog-page objects: a widget per object on a hidden host standing for the dialog form,
// kept in step with the object both ways (a user's edit reaches the object, a script's change the widget), the
// clicks the class library's controls report, their painting in the designer and the font dialog.
class QWidget;
class TfrStdControl;

// Fills the objects' control hooks, the engine's paint and show hooks and the dialog-page hook.
void frInstallDialogControls();
void frUninstallDialogControls();
// The hidden host of the live controls outside a running dialog (made on first use).
QWidget* frDialogControlHost();
// The widget of an object; none without the window library.
QWidget* frControlWidget(TfrStdControl& control);
// What a click on the control does while its dialog runs: a button first gives the page its modal result, then
// the object's script runs; the dialog window then closes when the page has a modal result.
void frControlClicked(TfrStdControl& control);
