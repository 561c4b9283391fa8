/*
 * Drives one dialog that copies files between the teacher's working folder and a folder the user
 * chooses, in either direction. SetMode fixes the direction, the captions and the messages, and
 * buOkClick later acts on them. On OK the chosen folder is checked, the user confirms, and the
 * copy runs either over the whole origin folder (import) or over a fixed list of names (export).
 * Both ways end in CopyFileSafely, one file at a time, and the names that fail are gathered into a
 * single closing message.
 */
#include "grading/qidFIE.h"

#include "controls/FileEdit.h"
#include "framework/QzCPar.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "framework/QzUUtil.h"
#include "grading/qidMActivations.h"
#include "grading/qovMActivations.h"
#include "platform/Color.h"
#include "platform/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Qt keeps override cursors on a stack, so each set needs its own restore. Tying the pair to a
// scope restores the cursor on an early exit or an exception too.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

QString Refusal(const QString& reason)
{
    return QStringLiteral("Impossibile proseguire!\r\r") + reason + QStringLiteral("\r\r");
}

// The file of `folder` named `name` without regard to case, so that a copy replaces it instead of standing beside
// it under another letter case; otherwise the name in the folder.
QString TargetIn(const QString& folder, const QString& name)
{
    const QString found = Files::FindNoCase(folder, name);
    return found.isEmpty() ? Files::FolderPath(folder) + name : found;
}

bool SameFolder(const QString& a, const QString& b)
{
    // Canonical paths resolve links and relative parts, so two spellings of one folder compare
    // equal. Qt returns an empty string for a path that does not exist, and the first test keeps
    // two missing folders from counting as the same.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

TfmqidIE::TfmqidIE(QObject* owner) : TfmQzOkCancDlg(owner)
{
    setObjectName(QStringLiteral("fmqidIE"));
    QWidget* area = ClientArea();
    Label1 = new QLabel(area);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new TDirectoryEdit(area);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->DialogKind = dkWin32;
    Edit1->setFixedWidth(320);
    Label1->setBuddy(Edit1);
    Label2 = new QLabel(area);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(area);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->setFixedWidth(320);
    QPalette light = Edit2->palette();
    light.setColor(QPalette::Base, ColorToQColor(cl3DLight, &light));
    Edit2->setPalette(light);
    Edit2->setAutoFillBackground(true);
    Label2->setBuddy(Edit2);
    ClientLayout()->addWidget(Label1);
    ClientLayout()->addWidget(Edit1);
    ClientLayout()->addSpacing(6);
    ClientLayout()->addWidget(Label2);
    ClientLayout()->addWidget(Edit2);
    ClientLayout()->addStretch(1);
    // OK decides itself whether the run ends: a refused folder keeps the window open.
    disconnect(buOk, &QPushButton::clicked, this, nullptr);
    // The window closes only if the guarded call succeeds and buOkClick returns true; close starts
    // false, so a run that is cut short leaves the window open.
    connect(buOk, &QPushButton::clicked, this, [this] {
        bool close = false;
        if (QzRunGuarded([this, &close] { close = buOkClick(); }) && close)
            done(mrOk);
    });
    SetDesignWidth(334);
    // The row's two buttons at the right of the narrower client.
    MoveRowButton(buOk, 174);
    MoveRowButton(buCancel, 254);
    resize(334, 153);
}

TfmqidIE::~TfmqidIE() = default;

// The list is built once and lives as long as the program, so the returned reference stays valid.
// Only export reads it; import takes whatever files the origin holds.
const QStringList& TfmqidIE::ExportFiles()
{
    static const QStringList files{
        QStringLiteral("Info.ini"),   QStringLiteral("ClsSes.xml"), QStringLiteral("ClsVot.xml"),
        QStringLiteral("ClsVtp.xml"), QStringLiteral("ClsTas.xml"), QStringLiteral("ClsAss.xml"),
        QStringLiteral("ClsAiu.xml"), QStringLiteral("ClsNot.xml"), QStringLiteral("ClsDeb.xml"),
        QStringLiteral("ClsAlu.xml")};
    return files;
}

// Edit1 is the outside folder and Edit2 the working folder in both modes; only their labels swap
// between origin and destination. Without the data module both fields start blank.
void TfmqidIE::SetMode(bool import)
{
    Import = import;
    setWindowTitle(import ? QStringLiteral("Import Classi/Materie") : QStringLiteral("Export proposte"));
    Label1->setText(import ? QStringLiteral("Percorso origine") : QStringLiteral("Percorso destinazione"));
    Label2->setText(import ? QStringLiteral("Percorso destinazione") : QStringLiteral("Percorso origine"));
    ConfirmText = import ? QStringLiteral("Confermi l'import dei dati?") : QStringLiteral("Confermi l'export dei dati?");
    DoneText = import ? QStringLiteral("Import eseguito con successo.") : QStringLiteral("Export eseguito con successo.");
    TdmqidActivations* dm = dmqidActivations();
    Edit1->SetText(dm ? dm->xpsOrig->GetValue() : QString());
    Edit2->setText(dm ? AddTrailingBackslash(dm->WorkingFolder()) : QString());
}

// An empty result means the folder can be used. The text is trimmed here just as buOkClick trims
// it before copying, so the path checked is the path used.
QString TfmqidIE::FolderProblem() const
{
    const QString folder = Edit1->Text().trimmed();
    // A blank folder would mean the file system's root or the process's current folder; the working folder itself
    // would copy each file onto itself.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || SameFolder(folder, Edit2->text()))
        return QStringLiteral("Il percorso indicato non è valido.");
    return {};
}

// True closes the window, false keeps it open so that the user can correct something. False comes
// only from the checks before the question; a No, or a copy with failures, still closes it.
bool TfmqidIE::buOkClick()
{
    if (const QString problem = FolderProblem(); !problem.isEmpty()) {
        QzMessageDlg(Refusal(problem), mtWarning, {mbOK}, mbOK);
        return false;
    }
    // An open entry window would write its old entries over the imported files at its next save.
    if (Import)
        if (const TdmqovActivations* act = dmqovActivations();
            act && (act->ClassWindowOpen || act->SingleWindowOpen || act->SubjectWindowOpen || act->DebtsWindowOpen)) {
            QzMessageDlg(Refusal(QStringLiteral("Chiudere le finestre di caricamento per importare i dati.")),
                         mtWarning, {mbOK}, mbOK);
            return false;
        }
    if (QzMessageDlg(ConfirmText, mtInformation, {mbYes, mbNo}, mbYes) != IDYES)
        return true;

    QStringList failed;
    {
        // The inner block ends before the result is shown, so the message box appears with the
        // normal cursor.
        WaitCursor wait;
        const QString other = Edit1->Text().trimmed();
        // The path is stored before copying starts, whatever the outcome, and SetMode offers it
        // again in either mode.
        if (TdmqidActivations* dm = dmqidActivations())
            dm->xpsOrig->SetValue(Edit1->Text());
        const QString work = Edit2->text();
        if (Import) {
            failed = CopyFolder(other, work);
        } else {
            for (const QString& name : ExportFiles()) {
                const QString source = Files::FindNoCase(work, name);
                // A file the teacher's folder does not have is not part of this export.
                if (source.isEmpty() || !QFileInfo(source).isFile())
                    continue;
                if (!CopyFileSafely(source, TargetIn(other, name)))
                    failed.append(name);
            }
        }
    }
    // Nothing is rolled back: when some names failed, the files that did copy stay in the
    // destination.
    if (failed.isEmpty())
        QzMessageDlg(DoneText, mtInformation, {mbOK}, mbOK);
    else
        QzMessageDlg(QStringLiteral("Impossibile copiare i file:\r\r") + failed.join(u'\r'), mtError, {mbOK}, mbOK);
    return true;
}

// Takes the files directly in the folder, not its subfolders, in name order. A failed file is
// noted and the rest are still copied.
QStringList TfmqidIE::CopyFolder(const QString& origin, const QString& destination)
{
    QStringList failed;
    const QStringList names = QDir(origin).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    bool first = true;
    for (const QString& name : names) {
        if (Files::IsWriteLeftover(name))
            continue;
        if (!CopyFileSafely(Files::FolderPath(origin) + name, TargetIn(destination, name)))
            failed.append(name);
        // Pending events are handled after each copied file except the first, so with three files
        // this runs after the second and the third.
        if (!first)
            QCoreApplication::processEvents();
        first = false;
    }
    return failed;
}

// Reads through a 64 KiB buffer, so the size of a file does not affect memory use. A file of
// 150000 bytes typically arrives as 65536, 65536 and 18928 bytes, then a read of 0 ends the loop.
bool TfmqidIE::CopyFileSafely(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    Files::AtomicFile out;
    if (!out.Open(target, error))
        return false;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) {
            if (error)
                *error = in.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (!out.Write(chunk.constData(), n, error))
            return false;
    }
    // Reached only once the source has been read to its end; a read or write error returns
    // earlier, without committing.
    return out.Commit(error);
}

// The form is created through this name, so qidUnregisterIE must use the same string.
void qidRegisterIE()
{
    QzRegisterClass(QStringLiteral("TfmqidIE"), [](QObject* owner) -> QWidget* { return QzCreateForm<TfmqidIE>(owner); });
}

void qidUnregisterIE()
{
    QzUnRegisterClass(QStringLiteral("TfmqidIE"));
}
