#pragma once
// The shared grading modules' command module: the mode they run in, the working folder as they see it, which
// entry window is open, the windows last opened by its commands and the four commands that open the entry windows
// (by class, single pupil, by subject, debts) with their checks and choosers. One instance, reached through
// dmqovActivations() while it exists.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class TQzAttForm;
class TQzCustomAtt;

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
    QPointer<QWidget> Picker;  // the open item picker; set and cleared with PickerOpen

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

    // The commands (not modal, one window each): "Caricamento per classe" TfmqovCarCls, "Caricamento per singolo"
    // TfmqovCarSng, "Caricamento per materia" TfmqovCarMat, "Caricamento debiti" TfmqovCarDeb.
    TQzAttForm* xafCarCls;
    TQzAttForm* xafCarSng;
    TQzAttForm* xafCarMat;
    TQzAttForm* xafCarDeb;

    // Only "Segreteria" asks for a working school year (QZUP_AnsId) and session (QURP_AnsSesDwgId): without one,
    // a warning and false. A value never set counts as empty.
    bool CheckSchoolYear();
    // In the teacher's mode: Info.ini of the working folder is there and readable; otherwise a refusal naming it.
    bool CheckInfoIni();
    bool CheckSession();

    void xafCarClsBeforeExecute(TQzCustomAtt* sender, bool& canContinue);
    void xafCarSngBeforeExecute(TQzCustomAtt* sender, bool& canContinue);
    void xafCarMatBeforeExecute(TQzCustomAtt* sender, bool& canContinue);
    void xafCarDebBeforeExecute(TQzCustomAtt* sender, bool& canContinue);
    void xafCarClsAfterExecute(QObject* sender);
    void xafCarSngAfterExecute(QObject* sender);
    void xafCarMatAfterExecute(QObject* sender);
    void xafCarDebAfterExecute(QObject* sender);
    void xafCarClsInizializedForm(QWidget* form, TQzCustomAtt* sender);
    void xafCarSngInizializedForm(QWidget* form, TQzCustomAtt* sender);
    void xafCarMatInizializedForm(QWidget* form, TQzCustomAtt* sender);
    void xafCarDebInizializedForm(QWidget* form, TQzCustomAtt* sender);

private:
    void DataModuleCreate();
    TQzAttForm* MakeCommand(const char* name, const QString& caption, const QString& formClass);
    // "Impossibile attivare il caricamento per <requested>..." naming the open window's word.
    static void RefuseBeside(const QString& requested, const QString& open);
    // The open window's unsaved changes settled before a new choice; false when the user cancels.
    static bool SettleOpenWindow(bool open, QWidget* window);
};

// The instance, or null when none exists.
TdmqovActivations* dmqovActivations();
