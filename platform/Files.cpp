/*
 * Looks up files without regard to case and replaces files so that a reader sees the old or the
 * new content. A replacement runs through AtomicFile in the order Open, Write, Commit; m_fd is at
 * 0 or above only while a temporary file is being written, and that is what Abort and the
 * destructor go by. System errors are turned into Italian text by SystemErrorText and also left in
 * errno.
 */
#include "platform/Files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Files {

QString FolderPath(const QString& path)
{
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString FindNoCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

QStringList Matches(const QString& folder, const QString& pattern)
{
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion),
                                QRegularExpression::CaseInsensitiveOption);
    // The whole name must match, not a part of it: "1*.zip" takes "12.ZIP" but not "a12.zip".
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(re.pattern()), re.patternOptions());
    QStringList found;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (anchored.match(entry).hasMatch())
            found.append(entry);
    // Names that differ in case alone compare equal at first; the case-sensitive comparison then
    // gives them a fixed order, so FirstMatch does not depend on the order of the listing.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return found;
}

QString FirstMatch(const QString& folder, const QString& pattern)
{
    const QStringList found = Matches(folder, pattern);
    return found.isEmpty() ? QString() : found.first();
}

namespace {
constexpr qsizetype kWriteBehind = 256 * 1024;

// The user hears of the file he saves, not of the temporary one behind it; errno keeps the reason for callers that
// word it themselves.
bool FailSaving(QString* error, const QString& path, int why)
{
    if (error)
        *error = QStringLiteral("Impossibile salvare il file \"%1\": %2.").arg(path, SystemErrorText(why));
    // Set last, because building the message may change errno.
    errno = why;
    return false;
}
}  // namespace

QString SystemErrorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("permesso negato");
    case ENOENT: return QStringLiteral("la cartella non esiste");
    case ENOTDIR: return QStringLiteral("una parte del percorso non è una cartella");
    case EISDIR: return QStringLiteral("al suo posto c'è una cartella");
    case ENOSPC: return QStringLiteral("disco pieno");
    case EDQUOT: return QStringLiteral("lo spazio concesso sul disco è esaurito");
    case EROFS: return QStringLiteral("disco protetto da scrittura");
    case EFBIG: return QStringLiteral("il file è troppo grande");
    case ENAMETOOLONG: return QStringLiteral("il nome è troppo lungo");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("il file è in uso");
    case EMFILE:
    case ENFILE: return QStringLiteral("troppi file aperti");
    case EIO: return QStringLiteral("errore del disco");
    case EEXIST: return QStringLiteral("esiste già");
    default: return QStringLiteral("errore di sistema %1").arg(error);
    }
}

bool IsWriteLeftover(const QString& fileName)
{
    // Three forms are known, each with suffixes of six letters or digits: "voti.txt.~a1B2c3" fits
    // the first. The last form accepts several suffixes in a row, for work copies of work copies.
    static const QRegularExpression leftover(
        QStringLiteral("^(?:.+\\.~[A-Za-z0-9]{6}|\\.tvzip\\.[A-Za-z0-9]{6}|\\..+\\.[Zz][Ii][Pp](?:\\.[A-Za-z0-9]{6})+)$"));
    return leftover.match(fileName).hasMatch();
}

int RemoveWriteLeftovers(const QString& folder)
{
    int removed = 0;
    const QDir dir(folder);
    // Symbolic links are passed over even when their name fits, and a file that cannot be removed
    // is simply not counted.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.isFile() && !entry.isSymLink() && IsWriteLeftover(entry.fileName())
            && QFile::remove(entry.absoluteFilePath()))
            ++removed;
    return removed;
}

bool AtomicWrite(const QString& path, const QByteArray& data, QString* error)
{
    AtomicFile file;
    // The chain stops at the first step that fails; the destructor of file then removes whatever
    // temporary file is still open.
    return file.Open(path, error) && file.Write(data.constData(), data.size(), error) && file.Commit(error);
}

AtomicFile::~AtomicFile() { Abort(); }

void AtomicFile::Abort()
{
    // A second call finds m_fd at -1 and does nothing, so Abort may follow a failed step or
    // another Abort.
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.constData());
        m_fd = -1;
    }
}

bool AtomicFile::Open(const QString& path, QString* error)
{
    // An object used again first drops the temporary file of its earlier, uncommitted run.
    Abort();
    m_path = path;
    const QFileInfo info(path);
    // A name no file of the teacher's takes, so that what a crash leaves behind is known again and removed.
    m_temp = QFile::encodeName(info.absoluteFilePath()) + ".~XXXXXX";
    // mkstemp writes the chosen letters over the X's, so m_temp holds the real name from here on.
    // It creates the file for its owner alone, which is why the mode is set further down.
    m_fd = mkstemp(m_temp.data());
    m_written = 0;
    if (m_fd < 0)
        return FailSaving(error, path, errno);
    // Keep the permissions of the file we replace; a new file gets the usual ones.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so the old one is put back at once. With a mask of
    // 022 a new file gets 0666 & ~022 = 0644.
    umask(mask);
    mode_t mode = 0666 & ~mask;
    struct stat st {};
    if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0)
        mode = st.st_mode & 07777;
    fchmod(m_fd, mode);
    return true;
}

bool AtomicFile::Write(const char* data, qsizetype size, QString* error)
{
    if (m_fd < 0)
        return FailSaving(error, m_path, EBADF);
    const char* p = data;
    qsizetype left = size;
    while (left > 0) {
        // write may take fewer bytes than asked; the loop goes on with the rest. An interrupted
        // call (EINTR) has written nothing and is repeated.
        const ssize_t n = ::write(m_fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved before Abort, whose close and unlink may overwrite errno.
            const int why = errno;
            Abort();
            return FailSaving(error, m_path, why);
        }
        p += n;
        left -= n;
    }
#ifdef __linux__
    // A large file written piece by piece starts on its way to the disk piece by piece, so that the flush of
    // Commit finds little left to do.
    if (size >= kWriteBehind)
        ::sync_file_range(m_fd, m_written, size, SYNC_FILE_RANGE_WRITE);
#endif
    m_written += size;
    return true;
}

bool AtomicFile::Commit(QString* error)
{
    if (m_fd < 0)
        return FailSaving(error, m_path, EBADF);
    const int fd = m_fd;
    // From here on Abort finds nothing to do, so the destructor cannot unlink a name that has been
    // renamed; the failures below remove the temporary file themselves.
    m_fd = -1;
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int why = errno;
        ::unlink(m_temp.constData());
        return FailSaving(error, m_path, why);
    }
    const QFileInfo info(m_path);
    // Both names lie in the same folder, so the rename stays within one file system, where it
    // replaces the target in a single step.
    if (::rename(m_temp.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        const int why = errno;
        ::unlink(m_temp.constData());
        return FailSaving(error, m_path, why);
    }
    // The rename itself must reach the disk too.
    SyncFolder(info.absolutePath());
    return true;
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString FindLibrary(const QString& name)
{
    if (name.isEmpty())
        return {};
    if (name.contains(u'/'))
        return QFileInfo(name).isFile() ? name : QString();
    // The order of the folders decides which library wins. Empty entries are skipped, because
    // FolderPath leaves an empty path empty and the bare name would then be looked up in the
    // current folder.
    QStringList folders = qEnvironmentVariable("LD_LIBRARY_PATH").split(u':', Qt::SkipEmptyParts);
    folders += {QStringLiteral("/lib/x86_64-linux-gnu"), QStringLiteral("/usr/lib/x86_64-linux-gnu"),
                QStringLiteral("/lib/aarch64-linux-gnu"), QStringLiteral("/usr/lib/aarch64-linux-gnu"),
                QStringLiteral("/lib64"), QStringLiteral("/usr/lib64"), QStringLiteral("/lib"),
                QStringLiteral("/usr/lib"), QStringLiteral("/usr/local/lib")};
    folders += qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QString path = FolderPath(folder) + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

}  // namespace Files
