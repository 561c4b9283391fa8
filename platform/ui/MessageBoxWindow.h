#pragma once
// Shows message-box requests in a QMessageBox.
#include "platform/MessageBox.h"

namespace MessageBoxWindow {
int Run(const MessageBoxes::Request& request);
// Makes Run the responder of the message-box entry point.
void Install();
}
