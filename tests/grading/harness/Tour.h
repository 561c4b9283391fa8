#pragma once
// Tours that drive the windows by themselves under Xvfb and picture the whole screen at each step (also while a
// modal window runs): the class and single-pupil windows of the sibling modes, and one command of the teacher's
// program started as its main() starts it.
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TdmqovActivations;
class TdmqovDataSets;

// Steps run one after another from a timer, which also fires inside modal runs; a step returns true when done.
class TourSteps : public QObject {
public:
    explicit TourSteps(const QString& folder);
    void Add(std::function<bool()> step) { m_steps.push_back(std::move(step)); }
    void Start() { m_timer.start(); }
    // The whole screen saved as folder/name.png; its path is printed.
    void Shot(const QString& name) const;
    const QString& Folder() const { return m_folder; }

private:
    QString m_folder;
    QTimer m_timer;
    std::vector<std::function<bool()>> m_steps;
    size_t m_next = 0;
};

// The class window of the session, its outlines, the credits item menu, the single-pupil window from a class frame,
// the next pupil, a grade typed there and the class window closed through "Salva"; then the saved rows printed.
void AddClassTour(TourSteps& tour, TdmqovActivations& act, TdmqovDataSets& dm);

// The teacher's program as main() makes it, the command run once the first activation is over, its window, the
// question and the completion answered with Enter; the destination folder's files printed. Returns the exit code.
int RunProgramTour(const QString& command, const QString& folder);
