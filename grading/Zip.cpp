/*
 * Parses the end record and central directory of a ZIP file into a list of entries, and hands
 * extracting, adding and deleting to two libraries loaded on demand. SetArchiveName comes first,
 * since the other operations work on the name and entries it leaves behind. ExtractArchive and
 * UpdateArchive fill a parameter block and call the library, which reports back through the static
 * Callback. Callback passes each record to Handle, which updates counters, the progress window and
 * the trace, or asks the user. Cancelled is the shared stop flag: the window and the questions set
 * it, and Callback turns it into -1.
 */
#include "grading/Zip.h"

#include "platform/InputBox.h"
#include "platform/OemCodePage.h"
#include "platform/Win1252.h"
#include "platform/Files.h"
#include "platform/ui/DialogFlags.h"
#include "platform/zip/ZipLibraries.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <optional>
#include <unistd.h>

using namespace MessageBoxes;
using ZipLibraries::CallbackRecord;

namespace {

// Both signatures are little-endian numbers: 0x06054B50 stands in the file as the bytes 50 4B 05
// 06, of which the first two are "PK".
constexpr quint32 kEndSignature = 0x06054B50;
constexpr quint32 kCentralSignature = 0x02014B50;
// Sizes of the fixed parts only; the archive comment, and an entry's name, extra field and
// comment, follow them with lengths of their own.
constexpr int kEndSize = 22;
constexpr int kCentralSize = 46;
constexpr int kMinVersion = 160;

// The libraries are loaded once for the whole program.
struct LoadedLibraries {
    // An empty slot means not loaded; LoadLibrary fills it only after its checks have passed.
    std::optional<ZipLibraries::Module> zip;
    std::optional<ZipLibraries::Module> unzip;
};

// Every TZip shares this one object, which is built on the first call.
LoadedLibraries& Libraries()
{
    static LoadedLibraries libraries;
    return libraries;
}

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

// A folder text gets a trailing separator unless it is empty or has one.
QString WithSeparator(const QString& folder)
{
    // An empty folder has to stay empty: a separator would turn the bare name "UnzDll.dll" into
    // "/UnzDll.dll", a file at the root.
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

// Reads a little-endian number: the bytes 34 12 give 0x1234. The casts to quint8 keep a byte above
// 0x7F from being sign-extended where char is signed. The caller makes sure that at + 1 is inside
// the array.
quint16 U16(const QByteArray& b, int at)
{
    return static_cast<quint16>(static_cast<quint8>(b[at]) | (static_cast<quint8>(b[at + 1]) << 8));
}

quint32 U32(const QByteArray& b, int at)
{
    return static_cast<quint32>(U16(b, at)) | (static_cast<quint32>(U16(b, at + 2)) << 16);
}

// The caller guarantees four readable bytes at p; the backward scan does so by starting a whole
// end record before the end of its buffer.
bool StartsWithSignature(const char* p, quint32 signature)
{
    return static_cast<quint8>(p[0]) == (signature & 0xFF) && static_cast<quint8>(p[1]) == ((signature >> 8) & 0xFF) &&
           static_cast<quint8>(p[2]) == ((signature >> 16) & 0xFF) && static_cast<quint8>(p[3]) == (signature >> 24);
}

// Names and comments: the OEM code page when the archive says so; otherwise the program's code page, unless the
// bytes are UTF-8 (archives made on Linux).
QString DecodeText(const QByteArray& bytes, bool oem, bool utf8)
{
    // The entry's own UTF-8 flag outranks the code page chosen for the archive.
    if (utf8)
        return QString::fromUtf8(bytes);
    if (oem)
        return OemCodePage::Decode(bytes);
    // Stateless makes a sequence cut off at the end count as an error too. The bytes C3 A9 decode
    // as "é" here, while a lone E9 is not valid UTF-8 and becomes "é" through Win1252.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? Win1252::Decode(bytes) : text;
}

// Returns false when the module cannot be loaded or lacks an entry point, which the callers turn
// into an exception of their own, but throws by itself when the version is too low. A filled slot
// returns at once, so a changed LibraryFolder has no effect until UnloadLibraries has run.
bool LoadLibrary(const QString& folder, const QString& fileName, bool adding, std::optional<ZipLibraries::Module>& slot)
{
    if (slot)
        return true;
    const std::optional<ZipLibraries::Module> module = ZipLibraries::LoadModule(WithSeparator(folder) + fileName);
    if (!module)
        return false;
    // Each library has its own pair of entry points, so only the pair for the wanted job is
    // checked.
    const ZipLibraries::VersionFn version = adding ? module->GetZipDllVersion : module->GetUnzDllVersion;
    const bool exec = adding ? module->ZipDllExec != nullptr : module->UnzDllExec != nullptr;
    if (!exec || !version)
        return false;
    // The version is asked before the slot is filled, so a library that reports 159 is refused on
    // every attempt and never used.
    if (version() < kMinVersion)
        throw ZipException(QStringLiteral("Error - invalid version of ZipDll.dll or UnzDll.dll"));
    slot = module;
    return true;
}

}  // namespace

// The small window that shows the libraries' progress, with a button to stop them.
class TProgressForm : public QDialog {
public:
    // Keeps a plain pointer to the TZip that owns the window through m_progress, so the window
    // must not outlive it.
    explicit TProgressForm(TZip* zip)
        : QDialog(nullptr, CloseOnlyDialogFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), m_zip(zip)
    {
        setObjectName(QStringLiteral("ProgressForm"));
        setWindowTitle(Title());
        setFixedSize(kWidth, 100);
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("Label"));
        SetText(QStringLiteral("wait ..."));
        m_bar = new QProgressBar(this);
        m_bar->setObjectName(QStringLiteral("ProgressBar"));
        m_bar->setTextVisible(false);
        m_bar->setGeometry((kWidth - 280) / 2, 35, 280, 17);
        // A provisional range: the TotalBytes record raises the maximum to 65535 through SetMax.
        m_bar->setRange(0, 100);
        m_bar->setValue(0);
        m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
        m_cancel->setObjectName(QStringLiteral("CancelButton"));
        m_cancel->setDefault(true);
        m_cancel->setGeometry((kWidth - 75) / 2, 60, 75, 25);
        connect(m_cancel, &QPushButton::clicked, this, [this] { CancelClick(); });

        QWidget* main = nullptr;
        // The first visible main window serves as the anchor; without one the primary screen does.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(w) && w->isVisible()) {
                main = w;
                break;
            }
        QRect area;
        if (main)
            area = main->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        // Half the window's size is taken off the centre: a main window centred at (500, 400) puts
        // this one's corner at (350, 350).
        if (area.isValid())
            move(area.center() - QPoint(kWidth / 2, 50));
    }

    void SetMax(int max) { m_bar->setMaximum(max); }
    // QProgressBar ignores a value above its maximum, so the position is capped to let the bar
    // reach its end when rounding or extra bytes overshoot.
    void SetPosition(int position) { m_bar->setValue(std::min(position, m_bar->maximum())); }
    void SetText(const QString& text)
    {
        // Long paths are shortened in the middle so that they stay in the window.
        m_label->setText(m_label->fontMetrics().elidedText(text, Qt::ElideMiddle, 280));
        // The label is resized to the new text first, because the centring on the next line uses
        // its width.
        m_label->adjustSize();
        m_label->move((kWidth - m_label->width()) / 2, 15);
    }

protected:
    // Esc and the window's close button stop the work like the button does.
    void reject() override { CancelClick(); }

private:
    static constexpr int kWidth = 300;

    // Only raises the flag and hides the window; the library hears of it through the return value
    // of Callback. The window object stays until the operation's cleanup deletes it.
    void CancelClick()
    {
        m_zip->Cancelled = true;
        hide();
    }

    TZip* m_zip;
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};

// The temporary folder falls back to the program's own folder when the system's is not an existing
// folder.
TZip::TZip(QObject* owner) : QObject(owner)
{
    TempFolder = QDir::tempPath();
    if (TempFolder.isEmpty() || !QFileInfo(TempFolder).isDir())
        TempFolder = QCoreApplication::applicationDirPath();
}

// The window goes first because it points back to this object. The libraries are released for the
// whole program, so another TZip has to load them again before its next operation.
TZip::~TZip()
{
    m_progress.reset();
    CloseTrace();
    UnloadLibraries();
}

void TZip::UnloadLibraries()
{
    Libraries().zip.reset();
    Libraries().unzip.reset();
}

QWidget* TZip::ProgressWindow() const
{
    return m_progress.get();
}

bool TZip::LoadZipLibrary()
{
    return LoadLibrary(LibraryFolder, QStringLiteral("ZipDll.dll"), true, Libraries().zip);
}

bool TZip::LoadUnzipLibrary()
{
    return LoadLibrary(LibraryFolder, QStringLiteral("UnzDll.dll"), false, Libraries().unzip);
}

int TZip::Ask(const QString& text, Icon icon, const QList<int>& buttons, int defaultButton) const
{
    Request request;
    request.caption = Title();
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return Show(request);
}

// Clears what belonged to the previous archive before anything can fail. The new name is stored
// before the checks, so after an exception ArchiveName() gives the refused archive while the entry
// list is empty. An empty name just closes the archive. FileSpecs, the folders and the option
// flags are kept.
void TZip::SetArchiveName(const QString& name)
{
    ArchivePassword.clear();
    OemNames = false;
    m_endOfCentral = TZipEndOfCentral();
    ArchiveComment.clear();
    m_directoryPos = -1;
    m_dataOffset = 0;
    DisposeEntries();
    m_archiveName = name;
    if (!name.isEmpty()) {
        // The volume the archive is on must be reachable (the nearest folder that exists).
        QFileInfo where(QFileInfo(name).absolutePath());
        // Climbs to a folder that exists: for "/data/new/a.zip" with no "new" folder, the volume
        // of "/data" is checked. The root test ends the loop.
        while (!where.exists() && !where.isRoot())
            where = QFileInfo(where.absolutePath());
        const QStorageInfo volume(where.absoluteFilePath());
        if (!volume.isValid() || !volume.isReady())
            throw ZipException(QStringLiteral("Unable to access the selected drive!"));
        if (!QFileInfo::exists(name)) {
            // An end record with its signature and zeros elsewhere is a complete archive without
            // entries, so ReadDirectory below accepts it.
            QByteArray empty(kEndSize, '\0');
            empty[0] = 'P';
            empty[1] = 'K';
            empty[2] = 5;
            empty[3] = 6;
            if (!Files::AtomicWrite(name, empty))
                throw ZipException(QStringLiteral("Unable to create \n\"%1\"").arg(name));
        }
        ReadDirectory();
    }
    // Also fires when the name was emptied, but not after an exception.
    if (OnContentsChanged)
        OnContentsChanged(this);
}

// Sets m_directoryPos to the file position of the end record, which is where the central directory
// is expected to end. Returns false when no signature is found.
bool TZip::FindEndOfCentral(QFile& file)
{
    const qint64 size = file.size();
    if (size < kEndSize)
        return false;
    if (!file.seek(size - kEndSize))
        return false;
    const QByteArray last = file.read(kEndSize);
    // The quick case: without an archive comment the record is exactly the last 22 bytes.
    if (last.size() == kEndSize && StartsWithSignature(last.constData(), kEndSignature)) {
        m_directoryPos = size - kEndSize;
        return true;
    }
    // A comment or bytes after the record: scan backwards, the first match from the end wins.
    const qint64 tail = std::min<qint64>(size, 65535);
    if (!file.seek(size - tail))
        return false;
    const QByteArray buffer = file.read(tail);
    // Starts 22 bytes before the end, so that a match has room for a whole record.
    for (qint64 i = buffer.size() - kEndSize; i >= 0; --i)
        if (StartsWithSignature(buffer.constData() + i, kEndSignature)) {
            // Turns the index in the buffer into a file position: in a file of 100000 bytes the
            // buffer holds the last 65535, so a match at 60000 lies at 94465.
            m_directoryPos = size - buffer.size() + i;
            return true;
        }
    return false;
}

// Rebuilds the entry list from the file on disk. SetArchiveName calls it for a new name and
// UpdateArchive after a change, so references into the old list do not survive either call.
void TZip::ReadDirectory()
{
    DisposeEntries();
    if (m_archiveName.isEmpty())
        return;
    QFile file(m_archiveName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(QFileInfo(m_archiveName).absoluteFilePath(), file.errorString()));
    const QString notValid = QStringLiteral("\"%1\"\nis not a valid Zip file.").arg(m_archiveName);
    // Spanned archives are not supported: without the record of the last disk there is no archive.
    if (!FindEndOfCentral(file))
        throw ZipException(notValid);

    // The search left the file position elsewhere; the record is read from its start, and the
    // comment is then read from where the record ends.
    file.seek(m_directoryPos);
    const QByteArray record = file.read(kEndSize);
    if (record.size() != kEndSize)
        throw ZipException(notValid);
    m_endOfCentral.Signature = U32(record, 0);
    m_endOfCentral.ThisDiskNo = U16(record, 4);
    m_endOfCentral.CentralDiskNo = U16(record, 6);
    m_endOfCentral.CentralEntries = U16(record, 8);
    m_endOfCentral.TotalEntries = U16(record, 10);
    m_endOfCentral.CentralSize = U32(record, 12);
    m_endOfCentral.CentralOffset = U32(record, 16);
    m_endOfCentral.CommentLength = U16(record, 20);
    if (m_endOfCentral.ThisDiskNo != 0 || m_endOfCentral.CentralDiskNo != 0)
        throw ZipException(notValid);

    // The comment goes back into the archive on the next add: read and written in the same code page.
    const QByteArray comment = file.read(m_endOfCentral.CommentLength);
    // A comment cut short by the end of the file is dropped whole instead of being kept in part.
    ArchiveComment = comment.size() != m_endOfCentral.CommentLength ? QString()
                     : OemNames ? OemCodePage::Decode(comment) : Win1252::Decode(comment);

    if (m_endOfCentral.TotalEntries != 0)
        ReadCentralDirectory(file);
}

// Appends one TFileInfo per entry, with the file position running from one header to the next. Any
// short read or wrong signature empties the list and throws, so a partly read directory is never
// left behind.
void TZip::ReadCentralDirectory(QFile& file)
{
    auto fail = [this] {
        DisposeEntries();
        throw ZipException(QStringLiteral("Error reading CentralFileHeader."));
    };
    const qint64 size = file.size();
    // Counts back from the end record instead of using CentralOffset, so bytes put in front of the
    // archive do no harm: an end record at 660 and a directory of 60 bytes give 600, even if the
    // stored offset says 500.
    const qint64 start = m_directoryPos - static_cast<qint64>(m_endOfCentral.CentralSize);
    if (start < 0 || !file.seek(start))
        fail();
    qint64 dataOffset = size;
    for (int n = 0; n < m_endOfCentral.TotalEntries; ++n) {
        TFileInfo info;
        info.Header = file.read(kCentralSize);
        if (info.Header.size() != kCentralSize || !StartsWithSignature(info.Header.constData(), kCentralSignature))
            fail();
        // The first entry's creator decides for the whole archive: host 0 gives OEM names, host 3
        // does not, and host 11 does only with version 50. It must be settled before the first
        // name is decoded below.
        if (n == 0) {
            const auto version = static_cast<quint8>(info.Header[4]);
            const auto host = static_cast<quint8>(info.Header[5]);
            OemNames = host == 0 || host == 6 || (host == 11 && version == 50);
        }
        const quint16 flags = U16(info.Header, 8);
        const quint16 nameLength = U16(info.Header, 28);
        const quint16 extraLength = U16(info.Header, 30);
        const quint16 commentLength = U16(info.Header, 32);
        // Name, extra field and comment have to be read in this order and in full, even when
        // unused, because the next header starts right after them.
        const QByteArray name = file.read(nameLength);
        info.ExtraField = file.read(extraLength);
        const QByteArray comment = file.read(commentLength);
        if (name.size() != nameLength || info.ExtraField.size() != extraLength || comment.size() != commentLength)
            fail();
        const bool utf8 = (flags & 0x0800) != 0;
        // Some Windows tools separate folders with "\": the folders of a name are always separated by "/" here.
        info.FileName = DecodeText(name, OemNames, utf8).replace(u'\\', u'/');
        info.FileComment = DecodeText(comment, OemNames, utf8);
        info.Encrypted = flags & 1;
        // Entries need not be listed in file order, so the smallest local header offset is kept.
        dataOffset = std::min<qint64>(dataOffset, U32(info.Header, 42));
        m_entries.append(std::move(info));
    }
    // Starting from the file size marks "nothing found", which gives 0. Otherwise the stored
    // offset is shifted by whatever precedes the archive: with the end record at 660, first offset
    // 0, stored directory offset 500 and size 60, the data starts at 660 + 0 - 500 - 60 = 100.
    if (dataOffset >= size)
        m_dataOffset = 0;
    else
        m_dataOffset = m_directoryPos + dataOffset - static_cast<qint64>(m_endOfCentral.CentralOffset) -
                       static_cast<qint64>(m_endOfCentral.CentralSize);
}

// The trace lies beside the program and is overwritten each time; a program file "prog.v2.bin"
// gives "prog.v2.trace".
void TZip::OpenTrace()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString path = program.absolutePath() + u'/' + program.completeBaseName() + QStringLiteral(".trace");
    m_trace = std::make_unique<QFile>(path);
    if (!m_trace->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The error text is fetched before the reset destroys the file object. The reset itself
        // matters because Handle writes to any m_trace that is not null.
        const QString why = m_trace->errorString();
        m_trace.reset();
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, why));
    }
}

void TZip::CloseTrace()
{
    m_trace.reset();
}

void TZip::CreateProgress()
{
    m_progress = std::make_unique<TProgressForm>(this);
    m_progress->show();
    // Lets the window be painted before the library call occupies this thread; from then on
    // Callback processes the events.
    QCoreApplication::processEvents();
}

// The window stays on top of others, so Handle hides it before it opens a question.
void TZip::HideProgress()
{
    if (m_progress)
        m_progress->hide();
}

// After a cancel the window stays hidden, although the library may still be finishing.
void TZip::ShowProgressAgain()
{
    if (m_progress && !Cancelled)
        m_progress->show();
}

// Returns the library's result, or 0 when there is nothing to extract, the folder is missing or
// the user stopped the work. The process's current folder is the target afterwards.
int TZip::ExtractArchive()
{
    Cancelled = false;
    if (m_entries.isEmpty())
        return 0;
    if (m_endOfCentral.ThisDiskNo != 0) {
        Ask(QStringLiteral("Cannot Add, Delete or Extract from a multiple disk Zip file...\n"
                           "Merge this Zip file onto the hard disk before retrying."),
            Icon::Information, {mrOk});
        return 0;
    }
    // Only a folder that was named is checked here; an empty ExtractFolder means the one holding
    // the archive.
    if (!ExtractFolder.isEmpty() && !QFileInfo(ExtractFolder).isDir()) {
        Ask(QStringLiteral("Unable to extract files to:\n\"%1\"\nThis folder does not exist.").arg(ExtractFolder),
            Icon::None, {mrOk});
        return 0;
    }
    if (!LoadUnzipLibrary())
        throw ZipException(QStringLiteral("Unable to load %1").arg(QStringLiteral("\"UnzDll.dll\".")));

    // The archive by its full path: the current folder changes below.
    const QString archive = QFileInfo(m_archiveName).absoluteFilePath();
    const QString target = ExtractFolder.isEmpty() ? WithSeparator(QFileInfo(archive).absolutePath())
                                                   : WithSeparator(ExtractFolder);
    // Only a permission error becomes code 5; any other failure, such as a folder that vanished
    // since the check, is reported as 3.
    if (::chdir(QFile::encodeName(target).constData()) != 0)
        throw EInOutError(QStringLiteral("I/O error %1").arg(errno == EACCES ? 5 : 3));

    ZipLibraries::UnzipParams params;
    params.caller = this;
    params.callback = &TZip::Callback;
    params.archive = archive;
    params.targetFolder = target;
    params.password = ArchivePassword;
    params.masks = FileSpecs;
    // Bit 0 overrides the other modes: flags 2 freshen, but 3 extract normally; flags 4 test, but
    // 5 extract.
    params.freshen = (ExtractFlags & 2) && !(ExtractFlags & 1);
    // Bit 2 alone tests the archive; without bit 4 the archive's folders are left out, so that a package whose
    // files sit in a folder still lands in the target folder itself.
    params.test = (ExtractFlags & 4) && !(ExtractFlags & 3);
    params.directories = (ExtractFlags & 16) != 0;

    // The library writes its refusal through this pointer, so the string must live until the call
    // has returned.
    QString refusal;
    params.refusal = &refusal;

    // Set up before the trace and the window are opened, so an exception from OpenTrace or the
    // library cleans up as well. The early returns above leave FileSpecs untouched.
    const auto cleanup = qScopeGuard([this] {
        m_progress.reset();
        CloseTrace();
        FileSpecs.clear();
    });
    if (TraceToFile)
        OpenTrace();
    if (ShowProgressDialog)
        CreateProgress();
    const int result = Libraries().unzip->UnzDllExec(params);
    // Overlapping entries, more data than a package can hold, a full disk: nothing was left in the folder.
    if (!refusal.isEmpty())
        throw ZipException(refusal);
    // A stopped extraction is no success: the caller keeps the package to extract it again.
    return Cancelled ? 0 : result;
}

// Adds the files in FileSpecs, or deletes them from the archive when adding is false. The root
// folder, password and progress window apply to adding only.
int TZip::UpdateArchive(bool adding)
{
    if (m_archiveName.isEmpty()) {
        Ask(QStringLiteral("A Zip file must be openned or created before\nAdding, Deleting or Extracting files."),
            Icon::None, {mrOk});
        return 0;
    }
    if (FileSpecs.isEmpty()) {
        Ask(QStringLiteral("No files have been selected."), Icon::None, {mrOk});
        return 0;
    }
    // ReadDirectory stores the end record before it refuses a nonzero disk number, so an archive
    // refused for that still has its name set and is caught here.
    if (m_endOfCentral.ThisDiskNo != 0) {
        Ask(QStringLiteral("Cannot Add, Delete or Extract from a multiple disk Zip file...\n"
                           "Merge this Zip file onto the hard disk before retrying."),
            Icon::Information, {mrOk});
        return 0;
    }
    if (!LoadZipLibrary())
        throw ZipException(QStringLiteral("Unable to load %1").arg(QStringLiteral("\"ZipDll.dll\".")));

    const QString root = adding && !AddRootFolder.isEmpty() ? WithSeparator(AddRootFolder) : QString();
    Cancelled = false;
    // With this flag relative masks are rewritten in place: "a.txt" under "/work" becomes
    // "/work/a.txt", while "C:\x.txt" and "/x.txt" stay. The length test comes first because
    // mask[1] needs a second character.
    if (adding && (AddFlags & 8)) {
        for (QString& mask : FileSpecs) {
            const bool relative = mask.size() < 3 ||
                                  (!mask.startsWith(u'/') && !mask.startsWith(u'\\') && mask[1] != u':');
            if (relative)
                mask = WithSeparator(AddRootFolder) + mask;
        }
    }

    ZipLibraries::ZipParams params;
    params.caller = this;
    params.callback = &TZip::Callback;
    params.deleting = !adding;
    params.trace = TraceToFile;
    // Made absolute while the current folder is still the caller's; it may change before the
    // library runs.
    params.archive = QFileInfo(m_archiveName).absoluteFilePath();
    params.tempFolder = TempFolder;
    if (adding)
        params.password = ArchivePassword;
    if (!ArchiveComment.isEmpty())
        params.comment = OemNames ? OemCodePage::Encode(ArchiveComment) : Win1252::Encode(ArchiveComment);
    params.rootFolder = root;
    params.masks = FileSpecs;
    // Cleared first, so that a value left by an earlier run is not taken for this one's.
    WriteError = 0;
    params.systemError = &WriteError;

    int result = 0;
    {
        // The inner block ends before the directory is read again, so the window and trace are
        // gone when OnContentsChanged runs.
        const auto cleanup = qScopeGuard([this] {
            m_progress.reset();
            CloseTrace();
            FileSpecs.clear();
        });
        if (TraceToFile)
            OpenTrace();
        if (ShowProgressDialog && adding)
            CreateProgress();
        if (adding && !AddRootFolder.isEmpty() && QFileInfo(AddRootFolder).isDir())
            QDir::setCurrent(AddRootFolder);
        result = Libraries().zip->ZipDllExec(params);
    }
    // Only a positive result rereads the archive and tells the listener; otherwise the entry list
    // stays as it was.
    if (result > 0) {
        ReadDirectory();
        if (OnContentsChanged)
            OnContentsChanged(this);
    }
    return result;
}

// Wraps UpdateArchive with a backup, so that a stop by the user can be undone.
int TZip::AddFiles()
{
    // A copy of the archive as it was, put back when the teacher stops the work.
    const bool existed = !m_archiveName.isEmpty() && QFileInfo::exists(m_archiveName);
    // QTemporaryFile replaces the X's with a unique ending and deletes the file when the object
    // goes out of scope.
    QTemporaryFile backup(WithSeparator(TempFolder.isEmpty() ? QDir::tempPath() : TempFolder) + QStringLiteral("zzzXXXXXX"));
    backup.open();
    {
        QFile archive(m_archiveName);
        if (existed && archive.open(QIODevice::ReadOnly)) {
            // Copies in pieces of 1 MiB, so a large archive is never held in memory whole.
            while (!archive.atEnd()) {
                const QByteArray chunk = archive.read(1 << 20);
                if (chunk.isEmpty() || backup.write(chunk) != chunk.size())
                    break;
            }
            backup.flush();
        }
    }
    // Runs on an exception too, so the root folder never carries over to the next add.
    const auto cleanup = qScopeGuard([this] { AddRootFolder.clear(); });
    const int result = UpdateArchive(true);
    if (Cancelled) {
        if (existed) {
            // QSaveFile writes beside the archive and replaces it at commit, so the file on disk
            // is not touched while the backup is being copied.
            QSaveFile restore(m_archiveName);
            if (backup.seek(0) && restore.open(QIODevice::WriteOnly)) {
                while (!backup.atEnd()) {
                    const QByteArray chunk = backup.read(1 << 20);
                    if (chunk.isEmpty() || restore.write(chunk) != chunk.size())
                        break;
                }
                restore.commit();
            }
        } else if (QFileInfo::exists(m_archiveName)) {
            // There was no archive: there is none afterwards either.
            QFile::remove(m_archiveName);
        }
    }
    return result;
}

// Static so that the library can call it as a plain function; the object comes back through
// record.caller. Once Cancelled is set, records are no longer handled and each call returns -1.
int TZip::Callback(CallbackRecord& record)
{
    auto* zip = static_cast<TZip*>(record.caller);
    if (!zip->Cancelled)
        zip->Handle(record);
    // Read before the events are processed, so a Cancel click handled in the next line is reported
    // by the following callback. Those events belong to the whole program, so other code may run
    // while the library is still at work.
    const bool cancelled = zip->Cancelled;
    QCoreApplication::processEvents();
    return cancelled ? -1 : 0;
}

// Answers go back in the record itself: text, flag and value are read by the library after a
// question.
void TZip::Handle(CallbackRecord& record)
{
    using namespace ZipLibraries;
    switch (record.action) {
    case BeginFile:
        CurrentFile = record.text;
        if (OnZEDBeginFileEvent)
            OnZEDBeginFileEvent(this, record.text, record.value, BatchCount, BatchBytes);
        if (m_progress)
            m_progress->SetText(record.text);
        break;
    case Progress:
        // Each record carries the bytes done since the previous one, so they are summed up here.
        BytesDone += record.value;
        if (OnZEDProgressEvent)
            OnZEDProgressEvent(this, record.text, record.value, BatchBytes);
        if (m_progress)
            m_progress->SetPosition(static_cast<int>(static_cast<float>(BytesDone) * m_scale));
        break;
    // The window is only hidden; the cleanup of the running operation deletes it.
    case EndBatch:
        if (OnZEDEndBatchEvent)
            OnZEDEndBatchEvent(this, SkippedCount, BatchCount, BatchBytes);
        HideProgress();
        break;
    case Message:
        // Kept for a Skipped record that follows, which stores it as the note of the fault.
        m_lastNote = record.text;
        if (m_trace && !record.text.isEmpty())
            m_trace->write(Win1252::Encode(record.text) + "\r\n");
        break;
    case FileCount:
        BatchCount = static_cast<int>(record.value);
        break;
    // Starts a new batch: counters and fault lists are emptied here, so the results of the last
    // batch remain readable until then.
    case TotalBytes:
        BatchBytes = record.value;
        BytesDone = 0;
        SkippedCount = 0;
        SkipReasonCount = 0;
        m_faultyFiles.clear();
        m_faults.clear();
        // Maps bytes onto a bar of 65535 steps, since a byte count may not fit its int range: a
        // total of 131070 gives 0.5, so 1000 bytes done show as 500. A total of 0 would divide by
        // zero and uses 1 instead.
        m_scale = record.value == 0 ? 1.0f : 65535.0f / static_cast<float>(record.value);
        if (m_progress)
            m_progress->SetMax(65535);
        break;
    case NeedPassword: {
        HideProgress();
        // The value counts the attempts left: 3 brings the first prompt, and each answer lowers it
        // by one, so a second request arriving with 2 says that the password was wrong.
        const QString prompt = record.value == 3
                                   ? QStringLiteral("A new password is required for \"%1\"").arg(record.text)
                                   : QStringLiteral("Password is invalid, please retry ...");
        const QString answer = InputBoxes::InputBox(Title(), prompt, QString());
        if (!answer.isEmpty()) {
            record.text = answer;
            record.flag = 1;
            if (record.value > 0)
                --record.value;
        } else {
            // Any reply but Yes, including a closed box, stops the whole batch; Yes gives up this
            // file only.
            if (Ask(QStringLiteral("No password was entered so the file will not be extracted...\n"
                                   "Do you wish to continue extracting other files?"),
                    Icon::Question, {mrYes, mrNo}) != mrYes)
                Cancelled = true;
            record.flag = 0;
            record.value = 0;
        }
        ShowProgressAgain();
        break;
    }
    case CrcError: {
        HideProgress();
        const int answer = Ask(QStringLiteral("\"%1\" may be corrupted (CRC error).\nExtract this file anyway? ...").arg(record.text),
                               Icon::Question, {mrYes, mrNo, mrCancel}, mrNo);
        // Cancel leaves the flag as it came, because Callback returns -1 for this record.
        if (answer == mrCancel)
            Cancelled = true;
        else
            record.flag = answer == mrYes ? 1 : 0;
        ShowProgressAgain();
        break;
    }
    // Bit 0 of the flag tells that the file on disk is the older one. A value of 1 tells the
    // library to overwrite and 0 to keep the file.
    case Overwrite: {
        const bool older = record.flag & 1;
        // Without bits 0, 1 and 3 everything is overwritten unasked, as with flags 16. Bit 0 or 1
        // replaces older files only, as with the default of 1. The question appears only when bit
        // 3 is set without those two, so flags 9 do not ask.
        if (!(ExtractFlags & (1 | 2 | 8))) {
            record.value = 1;
        } else if (ExtractFlags & (1 | 2)) {
            record.value = older ? 1 : 0;
        } else {
            HideProgress();
            // Replacing a file that is not older has No as its default button.
            const int answer =
                older ? Ask(QStringLiteral("\"%1\" is older than the zipped file.\nOverwrite this file? ...").arg(record.text),
                            Icon::Information, {mrYes, mrNo, mrCancel})
                      : Ask(QStringLiteral("\"%1\" is the same age or newer than the zipped file.\n"
                                           "Do you really want to overwrite this file? ...").arg(record.text),
                            Icon::Error, {mrYes, mrNo, mrCancel}, mrNo);
            if (answer == mrCancel) {
                record.value = 0;
                Cancelled = true;
            } else {
                record.value = answer == mrYes ? 1 : 0;
            }
            ShowProgressAgain();
        }
        break;
    }
    case Skipped:
        ++SkippedCount;
        // Reasons 4 to 9 count as faults; others only raise SkippedCount. A value of 0x0105 has
        // the low byte 5 and is recorded, with the full value kept as the reason.
        if ((record.value & 0xFF) >= 4 && (record.value & 0xFF) <= 9) {
            ++SkipReasonCount;
            // Both lists grow together, so that the same index means the same file in
            // FaultyFiles() and Faults().
            m_faultyFiles.append(record.text);
            m_faults.append({static_cast<int>(record.value), m_lastNote});
        }
        break;
    default:
        break;
    }
}
