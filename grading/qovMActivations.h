#pragma once
// The shared grading modules' command module: the mode they run in, the working folder as they see it, which
// entry window is open and the windows last opened by its commands. The commands themselves come with the
// choosers. One instance, reached through dmqovActivations() while it exists.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class TdmqovActivations : public QObject {
    Q_OBJECT
public:
    explicit TdmqovActivations(QObject* owner = nullptr);
    ~TdmqovActivations() override;

    // "Docente" (this program, files), "Scrutinio" (files, sibling program), "Segreteria" (database). Compared
    // exactly and case-sensitively.
    QString Mode;
    // The working folder with its trailing "/", empty when none is set.
    QString WorkDir;

    bool ClassWindowOpen = false;
    bool SingleWindowOpen = false;
    bool SubjectWindowOpen = false;
    bool DebtsWindowOpen = false;
    bool SingleFromFrame = false;  // a frame runs the single-pupil command itself
    bool PickerOpen = false;

    // The windows last handed to the commands' OnInizializedForm; they read as none once destroyed.
    QPointer<QWidget> ClassWindow;
    QPointer<QWidget> SingleWindow;
    QPointer<QWidget> SubjectWindow;
    QPointer<QWidget> DebtsWindow;

    bool IsDocente() const { return Mode == QLatin1String("Docente"); }
    bool IsScrutinio() const { return Mode == QLatin1String("Scrutinio"); }
    bool IsSegreteria() const { return Mode == QLatin1String("Segreteria"); }
    // The two modes that work on the working folder's files.
    bool IsFileMode() const { return IsDocente() || IsScrutinio(); }

    // Path of a file of the working folder: the folder, one "/" and the name. A file that exists under another
    // letter case is found and named as it is on disk. Without a working folder the bare name (the current folder).
    QString WorkFile(const QString& name) const;

private:
    void DataModuleCreate();
};

// The instance, or null when none exists.
TdmqovActivations* dmqovActivations();
