/*
 * Fills the core's hooks with window-library code, so that the core can paint dialog controls and
 * ask the user things without knowing widgets. Each hook is a plain function or a lambda without
 * captures, which is why installing again just assigns the same behaviour. Answers come back
 * through reference parameters, with a bool that tells whether the user confirmed.
 */
#include "report/engine/ui/FR_ClassUi.h"

#include "platform/InputBox.h"
#include "platform/MessageBox.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/ui/FR_PasswForm.h"
#include "report/engine/ui/FR_Preview.h"
#include "report/engine/ui/FR_PrintForm.h"
#include "report/engine/ui/FR_ProgressForm.h"
#include "platform/ModalRun.h"

#include <QFileDialog>

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

// The control at its designed size, at the image's top-left, painted by itself; hidden windows stay hidden.
void PaintControl(TfrControl& control, QImage& image)
{
    auto* widget = qobject_cast<QWidget*>(control.Control);
    // A control that is no widget paints nothing and leaves the image as it was.
    if (!widget)
        return;
    // Sized before the drawing scale applies, as the designer laid it out.
    widget->setGeometry(0, 0, static_cast<int>(control.SaveDX), static_cast<int>(control.SaveDY));
    QPainter painter(&image);
    widget->render(&painter, QPoint(0, 0), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

}  // namespace

void frInstallEngineUi()
{
    frPaintControlHook = PaintControl;
    frInstallPreview();
    frUserHook.Message = [](const MessageBoxes::Request& request) { return MessageBoxes::Show(request); };
    frUserHook.Input = [](const QString& caption, const QString& prompt, QString& text) {
        const std::optional<QString> entered = InputBoxes::Show(InputBoxes::Request{caption, prompt, text});
        // On cancel the caller's text stays untouched; an entry confirmed empty still counts as an
        // answer.
        if (entered)
            text = *entered;
        return entered.has_value();
    };
    frUserHook.SaveFile = [](const QString& caption, const QString& filter, QString& fileName) {
        QFileDialog dialog(nullptr, caption, fileName, filter);
        dialog.setObjectName(QStringLiteral("SaveDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.selectFile(fileName);
        // Any result but 1 counts as cancelled, and fileName then keeps the value the caller
        // passed in.
        if (ModalRuns::Run(&dialog) != 1 || dialog.selectedFiles().isEmpty())
            return false;
        fileName = dialog.selectedFiles().constFirst();
        return true;
    };
    frInstallPasswForm();
    frInstallPrintForm();
    frInstallProgressForm();
}
