/*
 * Runs a report job inside a modal dialog loop and hands its outcome back to the caller. RunModal
 * queues StartJob and enters the loop; StartJob calls the job, and Finish records the first
 * result, whether it came from the job, EndJob or Cancel. A cancel does not interrupt the job: it
 * raises StopRequested, and the job has to return by itself before RunModal can. The core reaches
 * the window through frProgressHook, once frInstallProgressForm has filled it.
 */
#include "report/engine/ui/FR_ProgressForm.h"

#include "platform/Canvas.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

TfrProgressForm::TfrProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frProgressForm"));
    QFont font(ResolveFontFamily(QStringLiteral("MS Sans Serif")));
    font.setPointSize(8);
    setFont(font);
    setFixedSize(278, 106);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 26, 237, 13);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 42, 237, 13);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Button1 = new QPushButton(frLoadEngineString(55001), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(100, 68, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TfrProgressForm::Cancel);
}

int TfrProgressForm::RunModal(TfrReport& report, const std::function<void()>& job)
{
    // The fields below hold one run, so a call made from inside a running job is turned away
    // before it changes them.
    if (m_running)
        return MessageBoxes::mrCancel;
    m_running = true;
    m_finished = false;
    m_error = nullptr;
    m_report = &report;
    m_job = job;
    Button1->setText(frLoadEngineString(55001));
    Label2->clear();
    setResult(0);
    // Finish writes the result here; a value from the previous run must not survive into this one.
    setProperty(ModalRuns::ResultProperty, QVariant());
    // Started by the modal loop once the window is on screen.
    QMetaObject::invokeMethod(this, &TfrProgressForm::StartJob, Qt::QueuedConnection);
    int result = ModalRuns::Run(this);
    // A run that ended before the job could start (no loop ran) leaves nothing behind to start later.
    if (m_finished)
        result = property(ModalRuns::ResultProperty).toInt();
    m_running = false;
    m_job = nullptr;
    if (isVisible())
        hide();
    // Thrown last, when the run's state is reset and the window hidden, so the form can be used
    // again after a failed job.
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return result;
}

void TfrProgressForm::StartJob()
{
    if (!m_running || !m_job)
        return;
    // Moved to a local, so a second queued call finds m_job empty and the callable lives until it
    // returns.
    const std::function<void()> job = std::exchange(m_job, nullptr);
    try {
        job();
    } catch (...) {
        // An exception must not pass through Qt's event loop, so it is kept here for RunModal to
        // throw again.
        m_error = std::current_exception();
        Finish(MessageBoxes::mrCancel);
        return;
    }
    // A job that returns has finished, whether or not it said so.
    Finish(MessageBoxes::mrOk);
}

void TfrProgressForm::SetVisibleKeepingRun(bool visible)
{
    // Read by setVisible below; it matters for hiding, as showing takes the QDialog path either
    // way.
    m_keepRun = true;
    setVisible(visible);
    m_keepRun = false;
}

void TfrProgressForm::setVisible(bool visible)
{
    // The plain widget hide leaves the dialog's loop running.
    if (!visible && m_keepRun) {
        QWidget::setVisible(false);
        return;
    }
    QDialog::setVisible(visible);
}

TfrReport* TfrProgressForm::Report() const { return m_report; }

void TfrProgressForm::EndJob(int result) { Finish(result); }

void TfrProgressForm::Finish(int result)
{
    // The first result wins: after a Cancel, the mrOk that StartJob reports when the job returns
    // is dropped here.
    if (m_finished || !m_running)
        return;
    m_finished = true;
    setProperty(ModalRuns::ResultProperty, result);
    done(result);
}

void TfrProgressForm::Cancel()
{
    if (!m_running)
        return;
    if (m_report)
        m_report->StopRequested = true;
    Finish(MessageBoxes::mrCancel);
}

void TfrProgressForm::reject()
{
    // Escape is the Cancel button.
    Cancel();
}

void TfrProgressForm::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        Cancel();
        event->accept();
        return;
    }
    QDialog::closeEvent(event);
}

TfrProgressForm* frGetProgressForm()
{
    auto* form = qobject_cast<TfrProgressForm*>(frProgressForm);
    // The cast gives null both for an empty frProgressForm and for an object of another class.
    if (!form) {
        form = new TfrProgressForm;
        frProgressForm = form;
    }
    return form;
}

void frInstallProgressForm()
{
    frProgressHook.SetCaption = [](const QString& caption) { frGetProgressForm()->setWindowTitle(caption); };
    frProgressHook.SetText = [](const QString& text) { frGetProgressForm()->Label1->setText(text); };
    frProgressHook.SetDetail = [](const QString& text) { frGetProgressForm()->Label2->setText(text); };
    frProgressHook.ProcessEvents = [] { frProcessQtEvents(); };
    frProgressHook.RunModal = [](TfrReport& report, const std::function<void()>& job) {
        return frGetProgressForm()->RunModal(report, job);
    };
    frProgressHook.EndModal = [](int result) { frGetProgressForm()->EndJob(result); };
    // Does not create the window, unlike the other window hooks. The returned earlier visibility
    // lets a caller restore it.
    frProgressHook.SetVisible = [](bool visible) {
        auto* form = qobject_cast<TfrProgressForm*>(frProgressForm);
        if (!form)
            return false;
        const bool was = form->isVisible();
        form->SetVisibleKeepingRun(visible);
        return was;
    };
}
