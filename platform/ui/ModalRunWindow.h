#pragma once
// Runs a window modally on the screen: a dialog through its own loop, any other window in an application-modal
// loop that ends when the window is hidden or destroyed. The result is the window's "ModalResult" property when it
// set one.
class QObject;

namespace ModalRunWindow {
int Run(QObject* window);
// Makes Run the responder of the modal-run entry point.
void Install();
}  // namespace ModalRunWindow
