/*
 * Runs the four commands that open the grade entry windows: by class, by single pupil, by subject
 * and for debts. Each command has hooks bound to this object. The before hook checks the settings,
 * refuses a window that may not stand beside an open one, has unsaved entries settled and usually
 * runs a modal chooser; setting canContinue to false stops the command. The next hook remembers
 * the window and the last one has it open its tabs or frame. The hooks read the "window open"
 * flags but never set them, and they reach windows through the IqovEntryWindow interface, not
 * through their concrete classes.
 */
#include "grading/qovMActivations.h"

#include "framework/QzCAtt.h"
#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "grading/import/qidUImport.h"
#include "grading/qovFSelCarClsAlu.h"
#include "grading/qovFSelCarClsMat.h"
#include "grading/qovMDataSets.h"
#include "grading/qovUEntryWindow.h"
#include "grading/qovUUtil.h"
#include "platform/Files.h"

#include <QFileInfo>

namespace {

// Set by the constructor and cleared by the destructor of the instance it points to, so a caller
// must expect null before the first and after the last.
TdmqovActivations* g_qovActivationsInstance = nullptr;

void Warn(const QString& text)
{
    QzMessageDlg(text, mtWarning, TMsgDlgButtons{mbOK}, mbOK);
}

// The global value as trimmed text; a value never set reads as empty.
QString GlobalText(const QString& name)
{
    TQzGlobalValuesManager& values = QzGlobalValues();
    // The name is looked up first, so GetValue() is not called for a name the manager does not
    // hold. Because of the trimming, a value made only of blanks also counts as not set in the
    // checks below.
    if (values.IndexOf(name) < 0)
        return {};
    return values.GetValue(name).toString().trimmed();
}

// A chooser run modally and freed; true when it ended with OK (it has then opened the session).
template <class TChooser>
bool RunChooser()
{
    // The form may be destroyed while its modal loop runs. The QPointer then reads as null and the
    // delete below does nothing, instead of freeing the form twice.
    QPointer<TChooser> chooser = QzCreateForm<TChooser>(nullptr);
    int result = TfmQzDialog::mrCancel;
    try {
        result = chooser->ShowModal();
    } catch (...) {
        // The chooser is freed on the failure path too, and the exception goes on to whoever ran
        // the command.
        delete chooser.data();
        throw;
    }
    delete chooser.data();
    return result == TfmQzDialog::mrOk;
}

}  // namespace

TdmqovActivations* dmqovActivations()
{
    return g_qovActivationsInstance;
}

TdmqovActivations::TdmqovActivations(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmqovActivations"));
    // Published before the commands are made, so code they call can already reach the module. A
    // later instance takes the place of an earlier one.
    g_qovActivationsInstance = this;
    xafCarCls = MakeCommand("xafCarCls", QStringLiteral("Caricamento per classe"), QStringLiteral("TfmqovCarCls"));
    xafCarSng = MakeCommand("xafCarSng", QStringLiteral("Caricamento per singolo"), QStringLiteral("TfmqovCarSng"));
    xafCarMat = MakeCommand("xafCarMat", QStringLiteral("Caricamento per materia"), QStringLiteral("TfmqovCarMat"));
    xafCarDeb = MakeCommand("xafCarDeb", QStringLiteral("Caricamento debiti"), QStringLiteral("TfmqovCarDeb"));
    // The hooks capture this, so they must not outlive the object; the destructor empties them.
    xafCarCls->BeforeExecute = [this](TQzCustomAtt* s, bool& c) { xafCarClsBeforeExecute(s, c); };
    xafCarSng->BeforeExecute = [this](TQzCustomAtt* s, bool& c) { xafCarSngBeforeExecute(s, c); };
    xafCarMat->BeforeExecute = [this](TQzCustomAtt* s, bool& c) { xafCarMatBeforeExecute(s, c); };
    xafCarDeb->BeforeExecute = [this](TQzCustomAtt* s, bool& c) { xafCarDebBeforeExecute(s, c); };
    xafCarCls->AfterExecute = [this](QObject* s) { xafCarClsAfterExecute(s); };
    xafCarSng->AfterExecute = [this](QObject* s) { xafCarSngAfterExecute(s); };
    xafCarMat->AfterExecute = [this](QObject* s) { xafCarMatAfterExecute(s); };
    xafCarDeb->AfterExecute = [this](QObject* s) { xafCarDebAfterExecute(s); };
    xafCarCls->OnInizializedForm = [this](QWidget* f, TQzCustomAtt* s) { xafCarClsInizializedForm(f, s); };
    xafCarSng->OnInizializedForm = [this](QWidget* f, TQzCustomAtt* s) { xafCarSngInizializedForm(f, s); };
    xafCarMat->OnInizializedForm = [this](QWidget* f, TQzCustomAtt* s) { xafCarMatInizializedForm(f, s); };
    xafCarDeb->OnInizializedForm = [this](QWidget* f, TQzCustomAtt* s) { xafCarDebInizializedForm(f, s); };
    DataModuleCreate();
}

// Makes a command as a child of this module, so Qt frees it with the module. Multiple instances
// are off: a second run meets the window already open and prepares it again, which is why the
// before hooks settle its changes first.
TQzAttForm* TdmqovActivations::MakeCommand(const char* name, const QString& caption, const QString& formClass)
{
    auto* command = new TQzAttForm(this);
    command->setObjectName(QString::fromLatin1(name));
    command->SetCaption(caption);
    command->SetClasseForm(formClass);
    command->SetOrder(0);
    command->SetImageIndex(-1);
    command->SetModalForm(false);
    command->SetMultipleInstance(false);
    command->SetHelpContext(-1);
    return command;
}

// The commands are children and are deleted only after this body, by the QObject destructor.
// Emptying the hooks first means that no command can call back into a half-destroyed module in
// between.
TdmqovActivations::~TdmqovActivations()
{
    for (TQzAttForm* command : {xafCarCls, xafCarSng, xafCarMat, xafCarDeb}) {
        command->BeforeExecute = nullptr;
        command->AfterExecute = nullptr;
        command->OnInizializedForm = nullptr;
    }
    // The test protects a newer instance: the pointer is cleared only when it still names this
    // one.
    if (g_qovActivationsInstance == this)
        g_qovActivationsInstance = nullptr;
}

void TdmqovActivations::DataModuleCreate()
{
    ClassWindowOpen = SingleWindowOpen = SubjectWindowOpen = DebtsWindowOpen = false;
    SingleFromFrame = PickerOpen = false;
}

// Builds the path in two tries: the file as found on disk in whatever letter case, else the folder
// plus the name as given. The second result may name a file that does not exist, so callers test
// for that themselves. With "/data//" and "Info.ini" the folder becomes "/data"; if the disk holds
// "INFO.INI", the path of that file is returned.
QString TdmqovActivations::WorkFile(const QString& name) const
{
    if (WorkDir.trimmed().isEmpty())
        return name;
    QString folder = WorkDir;
    while (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    // A working folder of just "/" loses its only character in the loop above; the root is put
    // back so the path does not become a relative one.
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    const QString found = Files::FindNoCase(folder, name);
    if (!found.isEmpty())
        return found;
    return Files::FolderPath(folder) + name;
}

// ---- checks

bool TdmqovActivations::CheckSchoolYear()
{
    // The file modes pass without a look at the global values; only the database mode needs a
    // chosen year.
    if (!IsSegreteria())
        return true;
    if (!GlobalText(QStringLiteral("QZUP_AnsId")).isEmpty())
        return true;
    Warn(QStringLiteral("Non è stato selezionato l'anno scolastico di lavoro.\r\rSelezionarlo in Utilità e Parametri - "
                        "Parametri.\rVoce: \"Parametri applicazione\", \"Anno scolastico di lavoro\"."));
    return false;
}

bool TdmqovActivations::CheckSession()
{
    if (!IsSegreteria())
        return true;
    const QString session = GlobalText(QStringLiteral("QURP_AnsSesDwgId"));
    // A session of "0" counts as not chosen, just like an empty one.
    if (!session.isEmpty() && session != QLatin1String("0"))
        return true;
    Warn(QStringLiteral("Non è stata selezionata la sessione scolastica di lavoro.\r\rSelezionarla in Utilità e "
                        "Parametri - Parametri.\rVoce: \"Parametri applicazione\", \"Sessione di lavoro\"."));
    return false;
}

void TdmqovActivations::RefuseBeside(const QString& requested, const QString& open)
{
    // Both words go in with one arg() call, which replaces %1 and %2 in a single pass. For
    // "materia" beside "classe" the user reads that the entry by materia cannot start because the
    // one by classe is active.
    Warn(QStringLiteral("Impossibile attivare il caricamento per %1.\r\rE' già stato attivato il caricamento per "
                        "%2.\r\rChiudere la finestra di caricamento attuale per proseguire.")
             .arg(requested, open));
}

// True means "go on": no window is open, it has been destroyed, or it is not an entry window.
// Otherwise the window's own SettleChanges() decides, and false must stop the command before the
// chooser changes the session under the unsaved entries.
bool TdmqovActivations::SettleOpenWindow(bool open, QWidget* window)
{
    if (!open || !window)
        return true;
    IqovEntryWindow* entry = qovEntryWindow(window);
    return !entry || entry->SettleChanges();
}

namespace {
const QString kNoWorkDir =
    QStringLiteral("Impossibile proseguire!\r\r") + qovNoWorkingFolderText() + QStringLiteral("\r\r");
}

// ---- before the windows open

bool TdmqovActivations::CheckInfoIni()
{
    // The teacher's Info.ini says which kinds of entry are enabled: without it a window would open with no tab.
    if (!IsDocente())
        return true;
    // An empty text means that the file is usable. A text starting with "manca" is shown as just
    // that word; any other is shown in brackets as the kind of damage.
    const QString problem = qidImport::InfoIniProblem(WorkFile(QStringLiteral("Info.ini")));
    if (problem.isEmpty())
        return true;
    Warn(QStringLiteral("Impossibile proseguire!\r\rIl file Info.ini della cartella di lavoro %1.\r\r"
                        "Importare di nuovo il pacchetto della segreteria.\r\r")
             .arg(problem.startsWith(QLatin1String("manca")) ? QStringLiteral("manca")
                                                             : QStringLiteral("è danneggiato (") + problem + u')'));
    return false;
}

void TdmqovActivations::xafCarMatBeforeExecute(TQzCustomAtt*, bool& canContinue)
{
    // This comes before the Info.ini check because WorkFile() without a folder returns the bare
    // name, and the check would then look in the current folder.
    if (IsDocente() && WorkDir.trimmed().isEmpty()) {
        canContinue = false;
        Warn(kNoWorkDir);
        return;
    }
    if (!CheckInfoIni()) {
        canContinue = false;
        return;
    }
    // The && stops at the first failure, so the user gets one warning at a time. The year is asked
    // for before the session.
    canContinue = CheckSchoolYear() && CheckSession();
    if (!canContinue)
        return;
    if (SingleWindowOpen || ClassWindowOpen) {
        // When both windows are open, the message names the single-pupil one.
        RefuseBeside(QStringLiteral("materia"), SingleWindowOpen ? QStringLiteral("singolo") : QStringLiteral("classe"));
        canContinue = false;
        return;
    }
    // A new choice re-prepares the open window: its unsaved entries are settled first, or nothing happens.
    if (!SettleOpenWindow(SubjectWindowOpen, SubjectWindow)) {
        canContinue = false;
        return;
    }
    // Cancelling the chooser stops the command, and a subject window already open stays as it is.
    canContinue = RunChooser<TfmqovSelCarClsMat>();
}

void TdmqovActivations::xafCarDebBeforeExecute(TQzCustomAtt*, bool& canContinue)
{
    // Without a working folder there is nothing to test ClsDeb.xml in: one message and stop.
    if (IsDocente() && WorkDir.trimmed().isEmpty()) {
        canContinue = false;
        Warn(kNoWorkDir);
        return;
    }
    if (!CheckInfoIni()) {
        canContinue = false;
        return;
    }
    // The presence of ClsDeb.xml is what enables the entry of debts; its content is not looked at
    // here.
    if (!QFileInfo::exists(WorkFile(QStringLiteral("ClsDeb.xml")))) {
        QzMessageDlg(QStringLiteral("Impossibile proseguire!\r\rUtente non abilitato al caricamento dei debiti.\r\r"),
                     mtInformation, TMsgDlgButtons{mbOK}, mbOK);
        canContinue = false;
        return;
    }
    canContinue = CheckSchoolYear() && CheckSession();
    if (!canContinue)
        return;
    // Only the debts window itself is settled. This command has no refusal beside the other entry
    // windows, so it can run while one of them is open.
    if (!SettleOpenWindow(DebtsWindowOpen, DebtsWindow)) {
        canContinue = false;
        return;
    }
    canContinue = RunChooser<TfmQovSelCarCls>();
}

void TdmqovActivations::xafCarClsBeforeExecute(TQzCustomAtt*, bool& canContinue)
{
    canContinue = CheckSchoolYear() && CheckSession();
    if (!canContinue)
        return;
    if (SingleWindowOpen || SubjectWindowOpen) {
        RefuseBeside(QStringLiteral("classe"), SingleWindowOpen ? QStringLiteral("singolo") : QStringLiteral("materia"));
        canContinue = false;
        return;
    }
    // A new choice re-prepares the open window: its unsaved entries are settled first, or nothing happens.
    if (!SettleOpenWindow(ClassWindowOpen, ClassWindow)) {
        canContinue = false;
        return;
    }
    // "Scrutinio" has no chooser for this command: the session is opened directly, on the first
    // class session of the data set, since no id is passed.
    if (!IsScrutinio()) {
        canContinue = RunChooser<TfmQovSelCarCls>();
        return;
    }
    TdmqovDataSets* dm = dmqovDataSets();
    // Must be zero before the session is opened: OpenClassSession() reads it to choose between the
    // class caption and the subject caption. The data module must already exist at this point.
    dm->ClsSesMatId = 0;
    dm->OpenClassSession();
    canContinue = true;
}

void TdmqovActivations::xafCarSngBeforeExecute(TQzCustomAtt*, bool& canContinue)
{
    canContinue = CheckSchoolYear() && CheckSession();
    if (!canContinue)
        return;
    // The single-pupil window may stand beside a class or subject window only when a frame of that
    // window asked for it, which SingleFromFrame tells.
    if ((ClassWindowOpen && !SingleFromFrame) || (SubjectWindowOpen && !SingleFromFrame)) {
        RefuseBeside(QStringLiteral("singolo"), ClassWindowOpen ? QStringLiteral("classe") : QStringLiteral("materia"));
        canContinue = false;
        return;
    }
    // A frame that runs the command has chosen and opened the pupil itself (and settled the open window).
    if (SingleFromFrame)
        return;
    if (!SettleOpenWindow(SingleWindowOpen, SingleWindow)) {
        canContinue = false;
        return;
    }
    canContinue = RunChooser<TfmQovSelCarClsAlu>();
}

// ---- windows made or reused

void TdmqovActivations::xafCarClsInizializedForm(QWidget* form, TQzCustomAtt*)
{
    // Keeps only a guarded pointer and does not own the window. Whether it counts as open is told
    // by the separate flag.
    ClassWindow = form;
}

void TdmqovActivations::xafCarSngInizializedForm(QWidget* form, TQzCustomAtt*)
{
    SingleWindow = form;
}

void TdmqovActivations::xafCarMatInizializedForm(QWidget* form, TQzCustomAtt*)
{
    SubjectWindow = form;
}

void TdmqovActivations::xafCarDebInizializedForm(QWidget* form, TQzCustomAtt*)
{
    DebtsWindow = form;
}

// ---- after the windows are shown

void TdmqovActivations::xafCarClsAfterExecute(QObject*)
{
    // The tabs are opened only now because the before hook has opened the session they show. When
    // the flag is off, nothing happens.
    if (ClassWindowOpen)
        if (IqovEntryWindow* w = qovEntryWindow(ClassWindow))
            w->OpenTabs();
}

void TdmqovActivations::xafCarMatAfterExecute(QObject*)
{
    if (SubjectWindowOpen)
        if (IqovEntryWindow* w = qovEntryWindow(SubjectWindow))
            w->OpenTabs();
}

void TdmqovActivations::xafCarDebAfterExecute(QObject*)
{
    if (DebtsWindowOpen)
        if (IqovEntryWindow* w = qovEntryWindow(DebtsWindow))
            w->OpenFrame();
}

// Works in two steps: the single-pupil window first opens its tabs, then the tab matching the one
// shown in the class or subject window is selected. Selecting must come second, since it acts on
// tabs that OpenTabs() has set up.
void TdmqovActivations::xafCarSngAfterExecute(QObject*)
{
    IqovEntryWindow* single = SingleWindowOpen ? qovEntryWindow(SingleWindow) : nullptr;
    if (single)
        single->OpenTabs();
    // The single-pupil window opens on the tab the window it follows shows.
    IqovEntryWindow* followed = nullptr;
    bool fromClass = false;
    // The class window takes precedence over the subject window as the one to follow.
    if (ClassWindowOpen) {
        followed = qovEntryWindow(ClassWindow);
        fromClass = true;
    } else if (SubjectWindowOpen) {
        followed = qovEntryWindow(SubjectWindow);
    }
    // With no window to follow, the tab left by OpenTabs() stays.
    if (!followed || !single)
        return;
    // The same kind of tab may map differently for a class and a subject window, so the origin is
    // passed along. None means no counterpart, and the selection is not touched.
    const TqovSingleTab tab = qovSingleTabFor(followed->ActiveTabKind(), fromClass);
    if (tab != TqovSingleTab::None)
        single->SelectTab(tab);
}
