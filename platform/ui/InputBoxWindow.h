#pragma once
// Shows input-box requests in a QInputDialog.
#include "platform/InputBox.h"

namespace InputBoxWindow {
std::optional<QString> Run(const InputBoxes::Request& request);
// Makes Run the responder of the input-box entry point.
void Install();
}
