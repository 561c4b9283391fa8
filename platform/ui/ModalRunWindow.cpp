/*
 * Runs a window modally and returns its result, blocking the caller meanwhile. Run lets a QDialog
 * use its own exec and gives any other widget a local event loop, which HideWatch or the window's
 * destruction ends; both paths take the answer from ResultOf.
 */
#include "platform/ui/ModalRunWindow.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace ModalRunWindow {

namespace {
// Ends the loop when the window is hidden.
class HideWatch : public QObject {
public:
    HideWatch(QWidget* window, QEventLoop* loop) : m_loop(loop) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A spontaneous hide comes from the window system, as when minimizing, and must not end
        // the run.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            m_loop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* m_loop;
};

// The window may have been deleted during its loop, hence the QPointer; a property that is unset
// or 0 yields the fallback.
int ResultOf(const QPointer<QWidget>& window, int fallback)
{
    if (!window)
        return fallback;
    const int result = window->property(ModalRuns::ResultProperty).toInt();
    return result != 0 ? result : fallback;
}
}  // namespace

int Run(QObject* object)
{
    QPointer<QWidget> window = qobject_cast<QWidget*>(object);
    if (!window)
        return MessageBoxes::mrCancel;
    if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
        const int result = dialog->exec();
        return ResultOf(window, result == QDialog::Rejected ? int(MessageBoxes::mrCancel) : result);
    }
    const Qt::WindowModality previous = window->windowModality();
    const bool wasVisible = window->isVisible();
    // Qt applies a new modality only when a window is shown again. Hiding before the watch exists
    // keeps this hide from reaching it.
    if (wasVisible)
        window->hide();
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatch watch(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec(QEventLoop::DialogExec);
    if (window) {
        window->removeEventFilter(&watch);
        window->setWindowModality(previous);
    }
    return ResultOf(window, MessageBoxes::mrCancel);
}

void Install()
{
    ModalRuns::SetResponder(&Run);
}

}  // namespace ModalRunWindow
