#pragma once
// The progress window of report building, printing and export: one stay-on-top dialog for the whole process
// (frProgressForm), shown modally while the job it was given runs inside its loop. Cancel, Escape and the window
// manager's close all set the report's StopRequested and end the loop with mrCancel.
#include <QDialog>
#include <QPointer>

#include <exception>
#include <functional>

class QLabel;
class QPushButton;
class TfrReport;

class TfrProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrProgressForm(QWidget* parent = nullptr);

    QLabel* Label1;       // the progress text
    QLabel* Label2;       // a second line
    QPushButton* Button1; // Cancel

    // Runs the window modally for the report through the platform's modal-run entry point; the job is queued
    // first, so that it starts inside the modal loop. The modal result; mrCancel at once while a job runs.
    int RunModal(TfrReport& report, const std::function<void()>& job);
    // The job has finished with this result; after a Cancel the result stays mrCancel.
    void EndJob(int result);
    bool Running() const { return m_running; }
    // Hides or shows the window without ending its modal run (a dialog hidden the ordinary way leaves its loop):
    // an input box or dialog page asked for during the job gets the screen while the job goes on.
    void SetVisibleKeepingRun(bool visible);
    TfrReport* Report() const;

    void setVisible(bool visible) override;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StartJob();
    void Cancel();
    void Finish(int result);

    QPointer<TfrReport> m_report;
    std::function<void()> m_job;
    bool m_running = false;
    bool m_finished = false;
    bool m_keepRun = false;
    std::exception_ptr m_error;
};

// The process's progress window, made on first use (frProgressForm).
TfrProgressForm* frGetProgressForm();
// Fills the core's progress hook with this window; frInstallEngineUi calls it.
void frInstallProgressForm();
