/*
 * Answers input-box requests with a modal one-line text dialog, once Install has registered Run as
 * the responder; a cancelled dialog yields nullopt, which keeps it apart from an accepted empty
 * text.
 */
#include "platform/ui/InputBoxWindow.h"

#include <QInputDialog>
#include <QWidget>

namespace InputBoxWindow {

std::optional<QString> Run(const InputBoxes::Request& request)
{
    QInputDialog dialog(qobject_cast<QWidget*>(request.parent));
    dialog.setWindowTitle(request.caption);
    dialog.setLabelText(request.prompt);
    dialog.setTextValue(request.defaultValue);
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void Install()
{
    InputBoxes::SetResponder(&Run);
}

}  // namespace InputBoxWindow
