/*
 * Makes a folder refuse writes for as long as an object lives. The constructor either hides the
 * folder under a small tmpfs, copies its plain files into it and then fills or locks that, or it
 * lowers the thread's capabilities and the folder's mode. A step that fails leaves its reason in
 * m_why, which is what Ready() reads, while m_mounted and m_denied tell the destructor what there
 * is to undo. Since capabilities belong to a thread, a Denied object must be destroyed on the
 * thread that made it.
 */
#include "tests/support/RefusingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray Enc(const QString& path)
{
    return QFile::encodeName(path);
}

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct Capabilities {
    // The process id 0 in the header means the calling thread. Version 3 spreads the 64 capability
    // bits over two words of 32, hence the array of two.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};

    bool Get() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool Set() { return ::syscall(SYS_capset, &header, data) == 0; }
};

// A plain file of the folder as it was before the small file system covered it.
struct Kept {
    QString name;
    QByteArray data;
    QDateTime modified;
};

}  // namespace

RefusingFolder::RefusingFolder(const QString& folder, Kind kind, qint64 free)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
{
    QDir().mkpath(m_folder);
    if (kind == Denied) {
        Deny();
        return;
    }
    // The files are read into memory before the mount, because afterwards their paths lead to the
    // empty small disk. Subfolders are not carried over and stay out of sight while the mount
    // lasts.
    QList<Kept> kept;
    qint64 bytes = 0;
    for (const QFileInfo& info : QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(info.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly)) {
            m_why = QStringLiteral("%1 non si legge").arg(info.absoluteFilePath());
            return;
        }
        kept.append({info.fileName(), f.readAll(), info.lastModified()});
        // The extra 4096 a file leaves room for rounding up to whole pages. One file of 10000
        // bytes asks for 10000 + 4096 + 8388608 = 8402704 bytes.
        bytes += kept.last().data.size() + 4096;
    }
    if (!Mount(bytes + (8 << 20)))
        return;
    for (const Kept& k : kept) {
        QFile f(m_folder + u'/' + k.name);
        if (!f.open(QIODevice::WriteOnly) || f.write(k.data) != k.data.size()) {
            m_why = QStringLiteral("%1 non si riscrive sul disco piccolo").arg(k.name);
            return;
        }
        // Set after the write, which would otherwise leave the present time on the copy.
        f.setFileTime(k.modified, QFileDevice::FileModificationTime);
    }
    // Filling and locking come last, since the kept files could not be written back to a disk
    // already full or read-only.
    if (kind == Full) {
        Fill(free);
    } else if (::mount(nullptr, Enc(m_folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        m_why = QStringLiteral("il disco piccolo non si rimonta in sola lettura: %1").arg(SystemText(errno));
    }
}

RefusingFolder::~RefusingFolder()
{
    // A lazy unmount succeeds even while a file on the small disk is still open; the folder's own
    // files show again at once.
    if (m_mounted)
        ::umount2(Enc(m_folder).constData(), MNT_DETACH);
    if (m_denied) {
        // The capabilities come back before the mode, so that chmod runs with the rights the
        // thread had at the start.
        Capabilities caps;
        if (caps.Get()) {
            caps.data[0].effective = m_effective[0];
            caps.data[1].effective = m_effective[1];
            caps.Set();
        }
        ::chmod(Enc(m_folder).constData(), static_cast<mode_t>(m_mode));
    }
}

QString RefusingFolder::FillerName()
{
    return QStringLiteral("riempitivo.bin");
}

bool RefusingFolder::Mount(qint64 size)
{
    const QByteArray options = "size=" + QByteArray::number(size);
    if (::mount("tmpfs", Enc(m_folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_why = QStringLiteral("nessun disco piccolo si monta qui: %1").arg(SystemText(errno));
        return false;
    }
    m_mounted = true;
    return true;
}

bool RefusingFolder::Fill(qint64 free)
{
    const QByteArray path = Enc(m_folder + u'/' + FillerName());
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_why = QStringLiteral("il disco piccolo non si riempie: %1").arg(SystemText(errno));
        return false;
    }
    const QByteArray chunk(64 * 1024, 'r');
    qint64 written = 0;
    for (;;) {
        // A nearly full disk may take part of a chunk; the loop then tries again and ends on the
        // write that takes nothing. An interrupted write is repeated.
        const ssize_t n = ::write(fd, chunk.constData(), static_cast<size_t>(chunk.size()));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    const bool full = errno == ENOSPC;
    // The filler is cut back by `free` bytes from its end: 8400000 written with `free` 65536
    // leaves 8334464. The lower bound 0 covers a `free` larger than what was written.
    if (full && free > 0 && ::ftruncate(fd, std::max<qint64>(0, written - free)) != 0)
        m_why = QStringLiteral("il disco piccolo non si libera: %1").arg(SystemText(errno));
    else if (!full)
        m_why = QStringLiteral("il disco piccolo non si è riempito: %1").arg(SystemText(errno));
    ::close(fd);
    return m_why.isEmpty();
}

bool RefusingFolder::Deny()
{
    struct stat st;
    if (::stat(Enc(m_folder).constData(), &st) != 0) {
        m_why = QStringLiteral("%1 non esiste").arg(m_folder);
        return false;
    }
    Capabilities caps;
    if (!caps.Get()) {
        m_why = QStringLiteral("le capacità del processo non si leggono: %1").arg(SystemText(errno));
        return false;
    }
    m_effective[0] = caps.data[0].effective;
    m_effective[1] = caps.data[1].effective;
    // Root writes past the permissions by these; dropped from this thread only, and taken back at the end.
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_LINUX_IMMUTABLE})
        caps.data[cap / 32].effective &= ~(1u << (cap % 32));
    if (!caps.Set()) {
        m_why = QStringLiteral("le capacità del processo non si riducono: %1").arg(SystemText(errno));
        return false;
    }
    // Recorded before chmod, so that the destructor gives the capabilities back even if chmod
    // fails.
    m_mode = st.st_mode & 07777;
    m_denied = true;
    if (::chmod(Enc(m_folder).constData(), 0555) != 0) {
        m_why = QStringLiteral("i permessi di %1 non si tolgono: %2").arg(m_folder, SystemText(errno));
        return false;
    }
    // The refusal must hold: a file that can be created here says the folder is not denied.
    const QByteArray probe = Enc(m_folder + QStringLiteral("/.prova"));
    // O_EXCL makes the probe count only if it creates the file, so one that already exists cannot
    // pass for a writable folder.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
        m_why = QStringLiteral("la cartella si scrive ancora");
        return false;
    }
    return true;
}
