/*
 * Declares the teacher's command pages and commands, binds their parameters to two INI files and
 * exchanges ZIP packages with the school. The constructor makes the objects; DataModuleCreate then
 * adds the shared modules and connects the commands' events. Much here depends on the working
 * folder kept in xpsWDir, so a change to it has to be followed by ReloadWorkingFolder, which
 * passes it on to Info.ini and the shared modules. ImportPackage brings the school's package in
 * through a staging folder, and BuildReturnPackage writes the answer through a temporary file that
 * is renamed at the end.
 */
#include "grading/qidMActivations.h"

#include "controls/FileUtil.h"
#include "framework/QzCAtt.h"
#include "framework/QzCPar.h"
#include "framework/QzFMDIGen.h"
#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "framework/QzUUtil.h"
#include "grading/Zip.h"
#include "grading/qidUZipStage.h"
#include "grading/import/qidUImport.h"
#include "grading/templates/qidUTemplateLoad.h"
#include "grading/qidFIE.h"
#include "grading/qidMReport.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovUUtil.h"
#include "platform/Files.h"
#include "platform/Screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TdmqidActivations* g_qidActivationsInstance = nullptr;

// Does nothing when the main form is not a TfmQzMDIGen, so commands can call it whatever window is
// in front.
void RefreshStatusPanels()
{
    if (auto* main = dynamic_cast<TfmQzMDIGen*>(TfmQzVuota::Of(Screen::MainForm())))
        main->UpdateStatusPanels();
}

// A return package of any teacher ("OUT_7.ZIP"), which the program made and never sends back inside another.
bool IsReturnPackage(const QString& name)
{
    // The digits are optional and case is ignored: "out_7.zip" and "OUT_.ZIP" match, "OUT_7B.ZIP"
    // does not.
    static const QRegularExpression pattern(QStringLiteral("^OUT_\\d*\\.ZIP$"), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

// The regular files of the folder (no links, no folders, nothing a cut-short save or package left, no return
// package), by name without regard to case.
QStringList RegularFiles(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    // Hidden files are listed too, so a teacher's dot file goes into the package; that is also why
    // write leftovers have to be filtered out by name below. The paths come out absolute, which
    // BuildReturnPackage needs for its comparison with the target.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        if (entry.isFile() && !entry.isSymLink() && !Files::IsWriteLeftover(entry.fileName())
            && !IsReturnPackage(entry.fileName()))
            files.append(entry.absoluteFilePath());
    return files;
}

// The return package at `archivePath` could not be made for the system's `error`: named as the teacher asked for
// it, never by the temporary file behind it.
EQzError NotCreated(const QString& archivePath, int error)
{
    return EQzError(QStringLiteral("Impossibile creare \"%1\": %2.").arg(archivePath, Files::SystemErrorText(error)));
}

// Creates a fresh file from `pattern` (ending in "XXXXXX") holding an empty archive, as the ZIP component makes one,
// with the usual permissions; its path, or the system's error number.
int CreateEmptyArchive(const QString& pattern, QString* path)
{
    // mkstemp writes the chosen name over the X characters, so it needs a buffer of its own that
    // it can change.
    QByteArray name = QFile::encodeName(pattern);
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno;
    *path = QFile::decodeName(name);
    // The mask can only be read by setting it, so it is set to 0 and put back at once. mkstemp
    // makes the file readable by its owner alone; with the common mask 022 the mode becomes 0666 &
    // ~022 = 0644, as for an ordinary new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // An archive without entries is just the ZIP end-of-directory record: its four-byte signature,
    // then counts, sizes and offsets that are all zero, 22 bytes in total.
    QByteArray empty(22, '\0');
    empty[0] = 'P';
    empty[1] = 'K';
    empty[2] = 5;
    empty[3] = 6;
    const ssize_t written = ::write(fd, empty.constData(), static_cast<size_t>(empty.size()));
    // A short write sets no errno, so 10 bytes out of 22 are reported as a full disk.
    int error = written == empty.size() ? 0 : written < 0 ? errno : ENOSPC;
    // Closing can bring up a delayed write error; it is reported unless an earlier error already
    // explains the failure.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // After a failed write the path is already set, so the caller knows which file to remove.
    return error;
}

}  // namespace

TdmqidActivations* dmqidActivations()
{
    return g_qidActivationsInstance;
}

void qidWarn(const QString& text)
{
    QzMessageDlg(text, mtWarning, TMsgDlgButtons{mbOK}, mbOK);
}

void qidRefuse(const QString& reason)
{
    qidWarn(QStringLiteral("Impossibile proseguire!\r\r") + reason + QStringLiteral("\r\r"));
}

TdmqidActivations::TdmqidActivations(QObject* owner) : TdmQzAttivazioni(owner)
{
    setObjectName(QStringLiteral("dmqidActivations"));
    g_qidActivationsInstance = this;

    const auto page = [this](const char* name, const QString& caption, int order, bool visible, bool sorted) {
        auto* p = new TQzApgPage(this);
        p->setObjectName(QString::fromLatin1(name));
        p->SetCaption(caption);
        p->SetOrder(order);
        p->SetVisible(visible);
        p->SetSorted(sorted);
        p->SetInMenu(true);
        p->SetImageIndex(-1);
        return p;
    };
    xpgVal = page("xpgVal", QStringLiteral("Valutazione"), 0, true, false);
    // Created invisible, like xpgExp below; their commands are still declared and connected.
    xpgImp = page("xpgImp", QStringLiteral("Import"), 1, false, false);
    xpgUtil = page("xpgUtil", QStringLiteral("Ambiente di lavoro"), 2, true, true);
    xpgExp = page("xpgExp", QStringLiteral("Export"), 2, false, false);

    // Gives a command the settings they share. The image and order set here are starting values,
    // and DataModuleCreate replaces several of them.
    const auto common = [](TQzAttObj* command, const char* name, const QString& caption, int order) {
        command->setObjectName(QString::fromLatin1(name));
        command->SetCaption(caption);
        command->SetOrder(order);
        command->SetImageIndex(0);
        command->SetVisible(true);
        command->SetEnabled(true);
        command->SetHelpContext(-1);
        command->SetShortCut(0);
        command->SetMultipleInstance(false);
    };
    const auto form = [&](const char* name, const QString& caption, int order, const QString& formClass) {
        auto* command = new TQzAttForm(this);
        common(command, name, caption, order);
        command->SetClasseForm(formClass);
        command->SetModalForm(true);
        return command;
    };
    xafPrint = form("xafPrint", QStringLiteral("Stampa"), 10, QStringLiteral("TfmqidPrint"));
    // Import and export open the same window class; the OnInizializedForm handlers then tell the
    // window which of the two it is.
    xafImport = form("xafImport", QStringLiteral("Import Classi/Materie"), 10, QStringLiteral("TfmqidIE"));
    xafExport = form("xafExport", QStringLiteral("Export proposte"), 10, QStringLiteral("TfmqidIE"));
    xafWDir = form("xafWDir", QStringLiteral("Percorso di lavoro"), 10, QStringLiteral("TfmqidWDir"));
    xaaZipCreate = new TQzAttComponent(this);
    common(xaaZipCreate, "xaaZipCreate", QStringLiteral("Creazione Zip per Segreteria"), 20);
    xaaZipCreate->SetImageIndex(4);
    // Declared pages (the printing command's is set at creation).
    xafImport->SetParentPage(xpgImp);
    xafExport->SetParentPage(xpgExp);
    xafWDir->SetParentPage(xpgUtil);
    xaaZipCreate->SetParentPage(xpgUtil);

    // There are two stores because Info.ini lies in the working folder and changes with it, while
    // xifPerc holds the path of that folder and so needs a fixed place outside it. Both get their
    // file names in DataModuleCreate, so the parameters are not to be read before that.
    xIniFile = new TQzINIFile(this);
    xIniFile->setObjectName(QStringLiteral("xIniFile"));
    xIniFile->SetExeDirectory(false);
    xIniFile->SetScriviSempre(true);
    xifPerc = new TQzINIFile(this);
    xifPerc->setObjectName(QStringLiteral("xifPerc"));
    xifPerc->SetExeDirectory(false);
    xifPerc->SetScriviSempre(true);

    xpiId = IntPar("xpiId", xIniFile, "Docente", "Id");
    xpsNome = StringPar("xpsNome", xIniFile, "Docente", "Nome");
    xpsAnno = StringPar("xpsAnno", xIniFile, "Docente", "Anno");
    xpsSess = StringPar("xpsSess", xIniFile, "Docente", "Sessione");
    xpiVot = IntPar("xpiVot", xIniFile, "ExpDoc", "Vot");
    xpiVtp = IntPar("xpiVtp", xIniFile, "ExpDoc", "Vtp");
    xpiTas = IntPar("xpiTas", xIniFile, "ExpDoc", "Tas");
    xpiAss = IntPar("xpiAss", xIniFile, "ExpDoc", "Ass");
    xpiAiu = IntPar("xpiAiu", xIniFile, "ExpDoc", "Aiu");
    xpiNot = IntPar("xpiNot", xIniFile, "ExpDoc", "Not");
    xpiDeb = IntPar("xpiDeb", xIniFile, "ExpDoc", "Deb");
    xpsWDir = StringPar("xpsWDir", xifPerc, "Percorso", "Percorso");
    xpsOrig = StringPar("xpsOrig", xifPerc, "Import", "Orig");
}

TdmqidActivations::~TdmqidActivations()
{
    // The container with the controls of every command first, then the shared modules whose commands it shows.
    TdmQzAttivazioni::DataModuleDestroy();
    // Both modules are children of this object and would otherwise be deleted by the QObject
    // destructor, after this class's own part is gone. They go in the reverse order of their
    // creation, and the pointers are cleared because other methods test them for null.
    delete m_qovDataSets;
    m_qovDataSets = nullptr;
    delete m_qovActivations;
    m_qovActivations = nullptr;
    // Cleared only if it still points here, so that destroying an older instance does not hide a
    // newer one.
    if (g_qidActivationsInstance == this)
        g_qidActivationsInstance = nullptr;
}

TQzParString* TdmqidActivations::StringPar(const char* name, TQzINIFile* store, const char* section,
                                           const char* ident)
{
    auto* p = new TQzParString(this);
    p->setObjectName(QString::fromLatin1(name));
    p->SetCFGFile(store);
    p->SetSection(QString::fromLatin1(section));
    p->SetIdent(QString::fromLatin1(ident));
    return p;
}

TQzParInteger* TdmqidActivations::IntPar(const char* name, TQzINIFile* store, const char* section, const char* ident)
{
    auto* p = new TQzParInteger(this);
    p->setObjectName(QString::fromLatin1(name));
    p->SetCFGFile(store);
    p->SetSection(QString::fromLatin1(section));
    p->SetIdent(QString::fromLatin1(ident));
    // A missing entry reads 0, which leaves the matching sheet in the print dialog disabled.
    p->SetDefault(0);
    return p;
}

void TdmqidActivations::DataModuleCreate()
{
    TdmQzAttivazioni::DataModuleCreate();
    // Comes first because ReloadWorkingFolder below reads xpsWDir from this file. The shared
    // modules are also made before that call, so that the folder reaches them.
    xifPerc->SetFileName(AddTrailingBackslash(QzParam().GetMainDir() + QStringLiteral("ETC/")) +
                         QStringLiteral("qidPerc.ini"));

    m_qovActivations = new TdmqovActivations(this);
    m_qovActivations->Mode = QStringLiteral("Docente");
    m_qovDataSets = new TdmqovDataSets(this);
    ReloadWorkingFolder();

    // The two data entry commands belong to the shared module; here they are placed on this
    // program's first page with its own captions. The image indexes 0 to 5 follow the list in
    // TfmqidMain::LoadLargeImages, so the two must change together.
    TQzAttForm* carMat = m_qovActivations->xafCarMat;
    carMat->SetParentPage(xpgVal);
    carMat->SetImageIndex(0);
    carMat->SetOrder(0);
    carMat->SetCaption(QStringLiteral("Voti e Assenze"));
    TQzAttForm* carDeb = m_qovActivations->xafCarDeb;
    carDeb->SetParentPage(xpgVal);
    carDeb->SetImageIndex(1);
    carDeb->SetOrder(1);
    carDeb->SetCaption(QStringLiteral("Debiti"));
    xafPrint->SetParentPage(xpgVal);
    xafPrint->SetImageIndex(2);
    xafPrint->SetOrder(2);
    xafImport->SetImageIndex(3);
    xafExport->SetImageIndex(4);
    xafWDir->SetImageIndex(5);

    xafPrint->BeforeExecute = [this](TQzCustomAtt* s, bool& c) { xafPrintBeforeExecute(s, c); };
    xafImport->BeforeExecute = [this](TQzCustomAtt* s, bool& c) { xafImportBeforeExecute(s, c); };
    // Export and the ZIP command reuse the import check, since all three need nothing more than a
    // working folder to start.
    xafExport->BeforeExecute = [this](TQzCustomAtt* s, bool& c) { xafImportBeforeExecute(s, c); };
    xafImport->AfterExecute = [this](QObject* s) { xafWDirAfterExecute(s); };
    xafExport->AfterExecute = [this](QObject* s) { xafWDirAfterExecute(s); };
    xafImport->OnInizializedForm = [this](QWidget* f, TQzCustomAtt* s) { xafImportInizializedForm(f, s); };
    xafExport->OnInizializedForm = [this](QWidget* f, TQzCustomAtt* s) { xafExportInizializedForm(f, s); };
    xafWDir->BeforeExecute = [this](TQzCustomAtt* s, bool& c) { xafWDirBeforeExecute(s, c); };
    xafWDir->OnModalExit = [this](QWidget* f, int r) { xafWDirModalExit(f, r); };
    xafWDir->AfterExecute = [this](QObject* s) { xafWDirAfterExecute(s); };
    xaaZipCreate->BeforeExecute = [this](TQzCustomAtt* s, bool& c) { xafImportBeforeExecute(s, c); };
    xaaZipCreate->OnExecute = [this](QObject* s) { xaaZipCreateExecute(s); };
}

// An unset path stays empty instead of turning into "/", and callers take empty to mean that no
// folder is set. Other values come back trimmed and with their final slash.
QString TdmqidActivations::WorkingFolder()
{
    const QString folder = xpsWDir->GetValue().trimmed();
    return folder.isEmpty() ? QString() : AddTrailingBackslash(folder);
}

void TdmqidActivations::ReloadWorkingFolder()
{
    // A value written by hand without its final "/" is used with one, so that no file lands beside the folder.
    const QString folder = WorkingFolder();
    // The shared module gets the folder before it is asked for the path of Info.ini; until that
    // module exists, the name is simply appended to the folder.
    if (m_qovActivations)
        m_qovActivations->WorkDir = folder;
    xIniFile->SetFileName(m_qovActivations ? m_qovActivations->WorkFile(QStringLiteral("Info.ini"))
                                           : folder + QStringLiteral("Info.ini"));
    if (m_qovDataSets)
        m_qovDataSets->SetFileNames();
}

void TdmqidActivations::xafPrintBeforeExecute(TQzCustomAtt*, bool& canContinue)
{
    if (WorkingFolder().isEmpty()) {
        canContinue = false;
        qidRefuse(qovNoWorkingFolderText());
        return;
    }
    // An open class window does not stop printing, though it does stop a change of the working
    // folder below, where the files under the windows would be swapped.
    const TdmqovActivations* act = m_qovActivations;
    if (act && (act->SubjectWindowOpen || act->SingleWindowOpen || act->DebtsWindowOpen)) {
        canContinue = false;
        qidRefuse(QStringLiteral("Chiudere le finestre di caricamento per procedere alla stampa."));
    }
}

void TdmqidActivations::xafImportBeforeExecute(TQzCustomAtt*, bool& canContinue)
{
    if (WorkingFolder().isEmpty()) {
        canContinue = false;
        qidRefuse(qovNoWorkingFolderText());
    }
}

void TdmqidActivations::xafImportInizializedForm(QWidget* form, TQzCustomAtt*)
{
    // Recorded before the cast, so IEWindow is set whatever kind of form was opened.
    IEWindow = form;
    if (auto* window = qobject_cast<TfmqidIE*>(form))
        window->SetMode(true);
}

void TdmqidActivations::xafExportInizializedForm(QWidget* form, TQzCustomAtt*)
{
    IEWindow = form;
    if (auto* window = qobject_cast<TfmqidIE*>(form))
        window->SetMode(false);
}

void TdmqidActivations::xafWDirBeforeExecute(TQzCustomAtt*, bool& canContinue)
{
    const TdmqovActivations* act = m_qovActivations;
    if (act && (act->ClassWindowOpen || act->SingleWindowOpen || act->SubjectWindowOpen || act->DebtsWindowOpen)) {
        canContinue = false;
        qidRefuse(QStringLiteral("Chiudere le finestre di caricamento per cambiare il percorso di lavoro."));
    }
}

void TdmqidActivations::xafWDirModalExit(QWidget*, int modalResult)
{
    // By now the dialog's buOkClick has stored the folder and reloaded the modules, so
    // WorkingFolder() already gives the new one. With another result no import is started.
    if (modalResult == 1)
        ImportPackage(WorkingFolder());
}

void TdmqidActivations::xafWDirAfterExecute(QObject*)
{
    RefreshStatusPanels();
}

namespace {

// Another teacher's work replaced: where it is kept.
void SayReplaced(const QString& message)
{
    QzMessageDlg(message, mtInformation, TMsgDlgButtons{mbOK}, mbOK);
}

}  // namespace

// A blank folder counts as nothing to recover. ImportPackage takes a positive result as the sign
// that the folder's files may have changed.
int TdmqidActivations::RecoverImport(const QString& folder)
{
    return folder.trimmed().isEmpty() ? 0 : qidImport::Recover(folder, &SayReplaced);
}

// Having no folder or no package is normal and returns quietly. A refused package throws with the
// import's message, so callers that have work left to do afterwards must guard the call, as the
// main window does.
void TdmqidActivations::ImportPackage(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return;
    // An import that a kill cut short is finished or rolled back before the folder is looked at; finished, the
    // folder may hold another teacher's Info.ini.
    if (RecoverImport(folder) > 0)
        ReloadWorkingFolder();
    QString package;
    // Takes the first match that is a regular file: "1234.zip" qualifies, a folder of that name is
    // passed over, and the program's own "OUT_7.ZIP" does not fit the pattern.
    for (const QString& name : Files::Matches(folder, QStringLiteral("1*.zip"))) {
        const QFileInfo info(QDir(folder).filePath(name));
        if (info.isFile()) {
            package = info.absoluteFilePath();
            break;
        }
    }
    if (package.isEmpty())
        return;

    // Everything goes into a staging folder first; the working folder changes only when the whole is good. The
    // import has read the package's directory and refused what no school package holds (encrypted files among
    // them, so the component never asks for a password) before the component opens it.
    qidImport::TImportHooks hooks;
    hooks.templateProblem = &qidTemplateProblem;
    // No is the default button, so pressing Enter declines the question.
    hooks.confirm = [](const QString& question) {
        return QzMessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, mbNo) == IDYES;
    };
    hooks.replaced = &SayReplaced;
    const qidImport::TImportOutcome outcome = qidImport::ImportPackage(
        folder, package,
        [&package](const QString& target, qidImport::TStageReport& report) {
            // The component exists just for the staging step. A failure to open the archive is
            // added to the report as a fault instead of being thrown, which leaves the verdict to
            // the import.
            TZip zip;
            try {
                zip.SetArchiveName(package);
            } catch (const Exception&) {
                // The component's own words are English; the import has already read this directory.
                report.faults.append({QFileInfo(package).fileName(),
                                      QStringLiteral("il componente ZIP non ne legge l'elenco dei file")});
                return;
            }
            qidStageWithZip(zip, target, report);
        },
        hooks);
    // Refused is the one result that throws; after the others the file names are looked up again.
    if (outcome.result == qidImport::TImportResult::Refused)
        throw EQzError(outcome.message);
    // Info.ini and the data files may have come under another letter case.
    ReloadWorkingFolder();
}

// Returns true when the package is in place and false when the run was cancelled or the folder
// held no files; a package that could not be made throws. The path as the teacher gave it is kept
// for the messages, while the work is done on the absolute one.
bool TdmqidActivations::BuildReturnPackage(const QString& folder, const QString& archivePath)
{
    const QFileInfo target(archivePath);
    const QString targetPath = target.absoluteFilePath();
    QStringList files;
    // The destination may be the working folder itself, and an archive must not take in its own
    // earlier version, whatever its name.
    for (const QString& file : RegularFiles(folder))
        if (file != targetPath)
            files.append(file);

    // What an earlier build of this archive left when it was cut short goes first.
    const QString own = QStringLiteral(".") + target.fileName() + u'.';
    // For "OUT_7.ZIP" the prefixes are ".OUT_7.ZIP." and "..OUT_7.ZIP.", so the leftovers of
    // another package, such as "OUT_8.ZIP", are not touched. The name must also pass the leftover
    // test before the file is removed.
    for (const QString& name : QDir(target.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if ((name.startsWith(own) || name.startsWith(u'.' + own)) && Files::IsWriteLeftover(name))
            QFile::remove(target.absolutePath() + u'/' + name);

    // A fresh name beside the archive holding an empty archive: the component reads it, the libraries fill it.
    QString work;
    // Removes the temporary file on the false returns and on exceptions alike, including a failure
    // of CreateEmptyArchive after it has made the file.
    auto cleanup = qScopeGuard([&] {
        if (!work.isEmpty())
            QFile::remove(work);
    });
    // The file is made in the target's own folder because a rename cannot cross file systems. Its
    // name has the prefix that the loop above looks for, so a build cut short is cleared by the
    // next one.
    if (const int error = CreateEmptyArchive(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                                 QStringLiteral(".XXXXXX"),
                                             &work);
        error != 0)
        throw NotCreated(archivePath, error);

    int added = 0;
    bool cancelled = false;
    int writeError = 0;
    {
        // The inner block destroys the component before the file is renamed or removed, so its
        // results are copied out first.
        TZip zip;
        zip.FileSpecs = files;
        zip.SetArchiveName(work);
        zip.AddFlags = 0;
        added = zip.AddFiles();
        cancelled = zip.Cancelled;
        writeError = zip.WriteError;
    }
    // Tested before the counts, because a cancelled run has usually added fewer files than asked
    // and would otherwise be reported as an error.
    if (cancelled || files.isEmpty())
        return false;
    // A short count with a system error is explained by that error; without one the message gives
    // the numbers, for example 3 files out of 5.
    if (added != files.size() && writeError != 0)
        throw NotCreated(archivePath, writeError);
    if (added != files.size())
        throw EQzError(QStringLiteral("Archivio non creato: %1 file su %2 aggiunti a \"%3\".")
                           .arg(added)
                           .arg(files.size())
                           .arg(archivePath));
    // The rename replaces an older package in one step, so until then the previous one remains
    // whole under its name.
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(targetPath).constData()) != 0)
        throw NotCreated(archivePath, errno);
    // The temporary name no longer exists after the rename, so there is nothing left to remove.
    cleanup.dismiss();
    // The rename reaches the disk before the teacher is told the package is there.
    Files::SyncFolder(target.absolutePath());
    return true;
}

void TdmqidActivations::xaaZipCreateExecute(QObject*)
{
    QString folder;
    if (!BrowseForFolder(folder, QStringLiteral("Selezionare la cartella di esportazione"), 0))
        return;
    // The teacher's Id makes the name: Id 7 gives "OUT_7.ZIP", and a missing Id reads 0 and gives
    // "OUT_0.ZIP". The form of the name must stay in step with IsReturnPackage, or old packages
    // would be packed into new ones.
    const QString archive =
        AddTrailingBackslash(folder) + QStringLiteral("OUT_") + QString::number(xpiId->GetValue()) +
        QStringLiteral(".ZIP");
    // A cancelled or empty build ends here without a message; a failed one leaves by exception, so
    // the text below appears only for a finished package.
    if (!BuildReturnPackage(WorkingFolder(), archive))
        return;
    QzMessageDlg(QStringLiteral("File esportato: ") + archive, mtInformation, TMsgDlgButtons{mbOK}, mbOK);
}
