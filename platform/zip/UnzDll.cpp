#include "platform/zip/UnzDll.h"

#include "platform/Win1252.h"
#include "platform/zip/ZipCommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace ZipLibraries {

namespace {

constexpr qint64 kChunk = 256 * 1024;
constexpr qint64 kMaxLinkSize = 4096;
constexpr size_t kFlushThreads = 16;

QByteArray UnzPath(const QString& path)
{
    return QFile::encodeName(path);
}

QString UnzSystemError(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

struct Entry {
    zip_uint64_t index = 0;
    QString name;
    QStringList parts;  // path below the target; empty when the name is unsafe
    bool directory = false;
    bool link = false;
    bool encrypted = false;
    bool duplicate = false;  // a second file of the same bare name, when folders are left out
    qint64 size = 0;
    time_t mtime = 0;
};

// The parts of a relative path that stays below its folder; empty for an absolute path, a drive or a "..".
QStringList SafeParts(const QString& name)
{
    QString n = name;
    n.replace(u'\\', u'/');
    if (n.startsWith(u'/') || (n.size() >= 2 && n[1] == u':'))
        return {};
    QStringList parts;
    for (const QString& part : n.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            parts.append(part);
    }
    return parts;
}

enum class Outcome { Done, WrongPassword, NoPassword, CrcDropped, Damaged, WriteFailed, Unsafe, Stopped };

class Extractor {
public:
    explicit Extractor(const UnzipParams& params) : m_params(params), m_report(params.caller, params.callback) {}
    ~Extractor()
    {
        if (m_archive)
            zip_discard(m_archive);
    }

    int Run();

private:
    bool Inside(const QString& path) const
    {
        return m_root == QLatin1String("/") || path == m_root || path.startsWith(m_root + u'/');
    }
    QString Child(const QString& folder, const QString& name);
    void Remember(const QString& folder, const QString& name);
    enum class FolderState { Ok, Unsafe, Failed };
    FolderState Folder(const QStringList& parts, qsizetype count, QString* folder, QString* why);
    void MakeFolder(const Entry& entry);
    bool ExtractFile(const Entry& entry);
    bool TestFile(const Entry& entry);
    Outcome ExtractLink(const Entry& entry, const QString& folder, const QString& dest, QString* why);
    Outcome WriteData(const Entry& entry, const QString& folder, const QString& dest, const struct stat* existing,
                      const QString* password, QString* why);
    Outcome Finish(int fd, const QByteArray& temp, const QString& dest, const Entry& entry,
                   const struct stat* existing, QString* why);
    int InstallAll();
    void DropAll();
    zip_file_t* Open(const Entry& entry, const QString* password, Outcome* failure, QString* why);

    const UnzipParams& m_params;
    Reporter m_report;
    zip_t* m_archive = nullptr;
    QString m_root;
    mode_t m_newMode = 0644;
    QString m_goodPassword;
    bool m_hasGoodPassword = false;
    // Names of the folders met so far, case-folded, to find an existing file whatever its case.
    QHash<QString, QHash<QString, QString>> m_listings;
    std::vector<char> m_buffer;
    // Files written whole beside their targets, put in place together once they are on the disk.
    struct Pending {
        QByteArray temp;
        QString dest;
        QString entry;
    };
    std::vector<Pending> m_pending;
    QStringList m_createdFolders;
};

int Extractor::Run()
{
    int error = 0;
    m_archive = zip_open(UnzPath(m_params.archive).constData(), ZIP_RDONLY, &error);
    if (!m_archive) {
        m_report.Note(QStringLiteral("Cannot open %1: %2").arg(m_params.archive, ErrorText(error)));
        return 0;
    }
    m_root = QFileInfo(m_params.targetFolder.isEmpty() ? QDir::currentPath() : m_params.targetFolder).canonicalFilePath();
    if (m_root.isEmpty() || !QFileInfo(m_root).isDir()) {
        m_report.Note(QStringLiteral("The folder %1 does not exist").arg(m_params.targetFolder));
        return 0;
    }
    const mode_t mask = umask(0);
    umask(mask);
    m_newMode = 0666 & ~mask;

    const MaskMatcher masks(m_params.masks);
    std::vector<Entry> entries;
    qint64 files = 0;
    qint64 bytes = 0;
    QSet<QString> bareNames;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
        Entry e;
        e.index = static_cast<zip_uint64_t>(i);
        e.name = EntryName(m_archive, i);
        if (!masks.IsEmpty() && !masks.Matches(e.name))
            continue;
        e.parts = SafeParts(e.name);
        e.directory = e.name.endsWith(u'/') || e.name.endsWith(u'\\');
        e.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        e.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_archive, e.index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            const mode_t type = (attributes >> 16) & S_IFMT;
            e.link = type == S_IFLNK;
            e.directory = e.directory || type == S_IFDIR;
        }
        if (!m_params.directories) {
            // Every file straight into the target folder; the archive's folders are not made.
            if (e.directory)
                continue;
            if (!e.parts.isEmpty()) {
                e.parts = QStringList{e.parts.last()};
                if (bareNames.contains(e.parts.last().toCaseFolded()))
                    e.duplicate = true;
                else
                    bareNames.insert(e.parts.last().toCaseFolded());
            }
        }
        if (!e.directory) {
            ++files;
            bytes += e.size;
        }
        entries.push_back(std::move(e));
    }

    m_report.Call(FileCount, files);
    m_report.Call(TotalBytes, bytes);
    m_buffer.resize(kChunk);
    if (m_params.test) {
        int whole = 0;
        for (const Entry& e : entries) {
            if (m_report.Stopped())
                break;
            if (!e.directory && TestFile(e))
                ++whole;
        }
        if (m_report.Stopped())
            return 0;
        m_report.Call(EndBatch);
        return whole;
    }
    for (const Entry& e : entries) {
        if (m_report.Stopped())
            break;
        if (e.directory) {
            MakeFolder(e);
        } else if (e.duplicate) {
            m_report.Note(QStringLiteral("Skipped %1: a file of that name was extracted already").arg(e.name));
            m_report.Skip(e.name, SkipNotReplaced);
        } else {
            ExtractFile(e);
        }
    }
    if (m_report.Stopped()) {
        // Stopped: the folder stays as it was.
        DropAll();
        return 0;
    }
    const int extracted = InstallAll();
    m_report.Call(EndBatch);
    return extracted;
}

// Flushes the files to the disk. Each one was on its way since it was written (see Finish); the flushes run side by
// side, so that the file system commits them together instead of one journal commit after another.
void FlushAll(const std::vector<QByteArray>& paths)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < paths.size();) {
            const int fd = ::open(paths[i].constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd >= 0) {
                ::fdatasync(fd);
                ::close(fd);
            }
        }
    };
    const size_t helpers = std::min<size_t>(kFlushThreads, paths.size()) - (paths.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    try {
        for (size_t t = 0; t < helpers; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: those that started and this one share the work.
    }
    work();
    for (std::thread& t : threads)
        t.join();
}

int Extractor::InstallAll()
{
    // Only once the new files are on the disk are the old ones replaced.
    std::vector<QByteArray> temps;
    temps.reserve(m_pending.size());
    for (const Pending& p : m_pending)
        temps.push_back(p.temp);
    FlushAll(temps);
    int installed = 0;
    std::set<QString> folders;
    for (const QString& created : m_createdFolders)
        folders.insert(QFileInfo(created).path());
    for (const Pending& p : m_pending) {
        if (::rename(p.temp.constData(), UnzPath(p.dest).constData()) != 0) {
            m_report.Note(QStringLiteral("Skipped %1: cannot replace %2: %3").arg(p.entry, p.dest, UnzSystemError(errno)));
            m_report.Skip(p.entry, SkipWriteError);
            ::unlink(p.temp.constData());
            continue;
        }
        ++installed;
        folders.insert(QFileInfo(p.dest).path());
    }
    m_pending.clear();
    for (const QString& folder : folders) {
        const int fd = ::open(UnzPath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return installed;
}

void Extractor::DropAll()
{
    for (const Pending& p : m_pending)
        ::unlink(p.temp.constData());
    m_pending.clear();
    for (auto it = m_createdFolders.crbegin(); it != m_createdFolders.crend(); ++it)
        ::rmdir(UnzPath(*it).constData());  // only when empty
    m_createdFolders.clear();
}

QString Extractor::Child(const QString& folder, const QString& name)
{
    const QString exact = folder + u'/' + name;
    struct stat st;
    if (::lstat(UnzPath(exact).constData(), &st) == 0)
        return exact;
    auto it = m_listings.find(folder);
    if (it == m_listings.end()) {
        QHash<QString, QString> names;
        const QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& n : list)
            names.insert(n.toCaseFolded(), n);
        it = m_listings.insert(folder, names);
    }
    const auto found = it->constFind(name.toCaseFolded());
    return found == it->constEnd() ? exact : folder + u'/' + found.value();
}

void Extractor::Remember(const QString& folder, const QString& name)
{
    const auto it = m_listings.find(folder);
    if (it != m_listings.end())
        it->insert(name.toCaseFolded(), name);
}

Extractor::FolderState Extractor::Folder(const QStringList& parts, qsizetype count, QString* folder, QString* why)
{
    QString current = m_root;
    for (qsizetype i = 0; i < count; ++i) {
        const QString next = Child(current, parts[i]);
        struct stat st;
        if (::lstat(UnzPath(next).constData(), &st) != 0) {
            if (::mkdir(UnzPath(next).constData(), 0777) != 0 && errno != EEXIST) {
                *why = QStringLiteral("cannot create the folder %1: %2").arg(next, UnzSystemError(errno));
                return FolderState::Failed;
            }
            Remember(current, QFileInfo(next).fileName());
            m_listings.insert(next, {});
            m_createdFolders.append(next);
            current = next;
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            // A link on the way may lead anywhere: follow it only while it stays below the target.
            const QString real = QFileInfo(next).canonicalFilePath();
            if (real.isEmpty() || !Inside(real)) {
                *why = QStringLiteral("%1 leads outside the target folder").arg(next);
                return FolderState::Unsafe;
            }
            if (!QFileInfo(real).isDir()) {
                *why = QStringLiteral("%1 is not a folder").arg(next);
                return FolderState::Failed;
            }
            current = real;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            *why = QStringLiteral("%1 is not a folder").arg(next);
            return FolderState::Failed;
        }
        current = next;
    }
    *folder = current;
    return FolderState::Ok;
}

void Extractor::MakeFolder(const Entry& entry)
{
    QString folder;
    QString why;
    if (entry.parts.isEmpty()) {
        m_report.Note(QStringLiteral("Refused %1: it would land outside the target folder").arg(entry.name));
        m_report.Skip(entry.name, SkipUnsafePath);
        return;
    }
    switch (Folder(entry.parts, entry.parts.size(), &folder, &why)) {
    case FolderState::Ok:
        break;
    case FolderState::Unsafe:
        m_report.Note(QStringLiteral("Refused %1: %2").arg(entry.name, why));
        m_report.Skip(entry.name, SkipUnsafePath);
        break;
    case FolderState::Failed:
        m_report.Note(QStringLiteral("Skipped %1: %2").arg(entry.name, why));
        m_report.Skip(entry.name, SkipWriteError);
        break;
    }
}

bool Extractor::ExtractFile(const Entry& entry)
{
    if (entry.parts.isEmpty()) {
        m_report.Note(QStringLiteral("Refused %1: it would land outside the target folder").arg(entry.name));
        m_report.Skip(entry.name, SkipUnsafePath);
        return false;
    }
    QString folder;
    QString why;
    switch (Folder(entry.parts, entry.parts.size() - 1, &folder, &why)) {
    case FolderState::Ok:
        break;
    case FolderState::Unsafe:
        m_report.Note(QStringLiteral("Refused %1: %2").arg(entry.name, why));
        m_report.Skip(entry.name, SkipUnsafePath);
        return false;
    case FolderState::Failed:
        m_report.Note(QStringLiteral("Skipped %1: %2").arg(entry.name, why));
        m_report.Skip(entry.name, SkipWriteError);
        return false;
    }

    const QString dest = Child(folder, entry.parts.last());
    struct stat existing;
    const bool exists = ::lstat(UnzPath(dest).constData(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode)) {
            m_report.Note(QStringLiteral("Skipped %1: a folder of that name exists").arg(entry.name));
            m_report.Skip(dest, SkipWriteError);
            return false;
        }
        const bool older = existing.st_mtime < entry.mtime;
        const CallbackRecord& answer = m_report.Call(Overwrite, 0, dest, older ? 1 : 0);
        if (m_report.Stopped())
            return false;
        if (answer.value != 1) {
            m_report.Skip(dest, SkipNotReplaced);
            return false;
        }
    } else if (m_params.freshen) {
        m_report.Skip(dest, SkipNotPresent);
        return false;
    }

    m_report.Call(BeginFile, entry.size, entry.name);
    if (m_report.Stopped())
        return false;

    const struct stat* old = exists ? &existing : nullptr;
    Outcome outcome;
    if (entry.link) {
        outcome = ExtractLink(entry, folder, dest, &why);
    } else if (!entry.encrypted) {
        outcome = WriteData(entry, folder, dest, old, nullptr, &why);
    } else {
        // Passwords known so far first, then the caller's answers while it has tries left.
        outcome = Outcome::WrongPassword;
        QStringList known;
        if (m_hasGoodPassword)
            known.append(m_goodPassword);
        if (!m_params.password.isEmpty() && !known.contains(m_params.password))
            known.append(m_params.password);
        for (const QString& password : known) {
            outcome = WriteData(entry, folder, dest, old, &password, &why);
            if (outcome != Outcome::WrongPassword)
                break;
        }
        qint64 tries = 3;
        while (outcome == Outcome::WrongPassword) {
            const CallbackRecord& answer = m_report.Call(NeedPassword, tries, entry.name);
            if (m_report.Stopped()) {
                outcome = Outcome::Stopped;
                break;
            }
            if (answer.flag != 1) {
                outcome = Outcome::NoPassword;
                break;
            }
            const QString password = answer.text;
            tries = answer.value;
            outcome = WriteData(entry, folder, dest, old, &password, &why);
            if (outcome == Outcome::WrongPassword && tries <= 0)
                outcome = Outcome::NoPassword;
            else if (outcome != Outcome::WrongPassword) {
                m_goodPassword = password;
                m_hasGoodPassword = true;
            }
        }
    }

    switch (outcome) {
    case Outcome::Done:
        Remember(folder, QFileInfo(dest).fileName());
        return true;
    case Outcome::Stopped:
    case Outcome::WrongPassword:
        return false;
    case Outcome::NoPassword:
        m_report.Note(QStringLiteral("Skipped %1: no valid password").arg(entry.name));
        m_report.Skip(entry.name, SkipNoPassword);
        return false;
    case Outcome::CrcDropped:
        m_report.Note(QStringLiteral("Skipped %1: CRC error").arg(entry.name));
        m_report.Skip(entry.name, SkipCrcError);
        return false;
    case Outcome::Unsafe:
        m_report.Note(QStringLiteral("Refused %1: %2").arg(entry.name, why));
        m_report.Skip(entry.name, SkipUnsafePath);
        return false;
    case Outcome::Damaged:
        m_report.Note(QStringLiteral("Skipped %1: %2").arg(entry.name, why));
        m_report.Skip(entry.name, SkipDamaged);
        return false;
    case Outcome::WriteFailed:
        m_report.Note(QStringLiteral("Skipped %1: %2").arg(entry.name, why));
        m_report.Skip(entry.name, SkipWriteError);
        return false;
    }
    return false;
}

bool Extractor::TestFile(const Entry& entry)
{
    if (entry.parts.isEmpty()) {
        m_report.Note(QStringLiteral("Refused %1: it would land outside the target folder").arg(entry.name));
        m_report.Skip(entry.name, SkipUnsafePath);
        return false;
    }
    m_report.Call(BeginFile, entry.size, entry.name);
    if (m_report.Stopped())
        return false;
    Outcome failure = Outcome::Damaged;
    QString why;
    zip_file_t* file = nullptr;
    if (!entry.encrypted) {
        file = Open(entry, nullptr, &failure, &why);
    } else if (!m_params.password.isEmpty()) {
        file = Open(entry, &m_params.password, &failure, &why);
        if (!file && failure == Outcome::WrongPassword)
            return false;  // cannot be checked without its password: not a fault of the archive
    } else {
        return false;
    }
    if (!file) {
        m_report.Note(QStringLiteral("Damaged %1: %2").arg(entry.name, why));
        m_report.Skip(entry.name, SkipDamaged);
        return false;
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, &zip_fclose);
    for (;;) {
        const zip_int64_t n = zip_fread(file, m_buffer.data(), m_buffer.size());
        if (n == 0)
            return true;
        if (n < 0) {
            if (entry.encrypted)
                return false;  // most likely a wrong password whose check byte happened to match
            const bool crc = zip_error_code_zip(zip_file_get_error(file)) == ZIP_ER_CRC;
            m_report.Note(QStringLiteral("Damaged %1: %2").arg(entry.name, QString::fromLocal8Bit(zip_file_strerror(file))));
            m_report.Skip(entry.name, crc ? SkipCrcError : SkipDamaged);
            return false;
        }
        m_report.Call(Progress, n, entry.name);
        if (m_report.Stopped())
            return false;
    }
}

zip_file_t* Extractor::Open(const Entry& entry, const QString* password, Outcome* failure, QString* why)
{
    if (!password) {
        zip_file_t* file = zip_fopen_index(m_archive, entry.index, 0);
        if (!file) {
            *failure = Outcome::Damaged;
            *why = QString::fromLocal8Bit(zip_strerror(m_archive));
        }
        return file;
    }
    // Passwords of the Windows tools are in the program's code page; those of other tools often in UTF-8.
    QList<QByteArray> forms{Win1252::Encode(*password)};
    if (password->toUtf8() != forms.first())
        forms.append(password->toUtf8());
    for (const QByteArray& form : forms) {
        zip_file_t* file = zip_fopen_index_encrypted(m_archive, entry.index, 0, form.constData());
        if (file)
            return file;
        const int code = zip_error_code_zip(zip_get_error(m_archive));
        if (code != ZIP_ER_WRONGPASSWD && code != ZIP_ER_NOPASSWD) {
            *failure = Outcome::Damaged;
            *why = QString::fromLocal8Bit(zip_strerror(m_archive));
            return nullptr;
        }
    }
    *failure = Outcome::WrongPassword;
    return nullptr;
}

Outcome Extractor::WriteData(const Entry& entry, const QString& folder, const QString& dest,
                             const struct stat* existing, const QString* password, QString* why)
{
    Outcome failure = Outcome::Damaged;
    zip_file_t* file = Open(entry, password, &failure, why);
    if (!file)
        return failure;
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, &zip_fclose);

    // The data goes to a temporary file beside the target and replaces it only when whole.
    QByteArray temp = UnzPath(folder + QStringLiteral("/.tvzip.XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        *why = QStringLiteral("cannot create a file in %1: %2").arg(folder, UnzSystemError(errno));
        return Outcome::WriteFailed;
    }
    auto drop = [&](Outcome outcome) {
        ::close(fd);
        ::unlink(temp.constData());
        return outcome;
    };

    bool crcError = false;
    for (;;) {
        const zip_int64_t n = zip_fread(file, m_buffer.data(), m_buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(file));
            // Wrong data under a password is most likely a wrong password whose check byte happened to match.
            if (entry.encrypted)
                return drop(Outcome::WrongPassword);
            if (code == ZIP_ER_CRC) {
                crcError = true;
                break;
            }
            *why = QString::fromLocal8Bit(zip_file_strerror(file));
            return drop(Outcome::Damaged);
        }
        const char* p = m_buffer.data();
        zip_int64_t left = n;
        while (left > 0) {
            const ssize_t w = ::write(fd, p, static_cast<size_t>(left));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                *why = QStringLiteral("cannot write %1: %2").arg(dest, UnzSystemError(errno));
                return drop(Outcome::WriteFailed);
            }
            p += w;
            left -= w;
        }
        m_report.Call(Progress, n, entry.name);
        if (m_report.Stopped())
            return drop(Outcome::Stopped);
    }
    if (crcError) {
        const CallbackRecord& answer = m_report.Call(CrcError, 0, entry.name);
        if (m_report.Stopped())
            return drop(Outcome::Stopped);
        if (answer.flag != 1)
            return drop(Outcome::CrcDropped);
    }
    return Finish(fd, temp, dest, entry, existing, why);
}

Outcome Extractor::Finish(int fd, const QByteArray& temp, const QString& dest, const Entry& entry,
                          const struct stat* existing, QString* why)
{
    const mode_t mode = existing && S_ISREG(existing->st_mode) ? (existing->st_mode & 07777) : m_newMode;
    ::fchmod(fd, mode);
    if (entry.mtime != 0) {
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = entry.mtime;
        times[0].tv_nsec = times[1].tv_nsec = 0;
        ::futimens(fd, times);
    }
#ifdef __linux__
    // Start writing it out now, while the next entries are inflated.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    if (::close(fd) != 0) {
        *why = QStringLiteral("cannot write %1: %2").arg(dest, UnzSystemError(errno));
        ::unlink(temp.constData());
        return Outcome::WriteFailed;
    }
    m_pending.push_back({temp, dest, entry.name});
    return Outcome::Done;
}

Outcome Extractor::ExtractLink(const Entry& entry, const QString& folder, const QString& dest, QString* why)
{
    *why = QStringLiteral("not a readable link");
    if (entry.size > kMaxLinkSize || entry.encrypted)
        return Outcome::Damaged;
    zip_file_t* file = zip_fopen_index(m_archive, entry.index, 0);
    if (!file)
        return Outcome::Damaged;
    QByteArray target(static_cast<qsizetype>(entry.size), Qt::Uninitialized);
    const zip_int64_t n = zip_fread(file, target.data(), static_cast<zip_uint64_t>(target.size()));
    zip_fclose(file);
    if (n != entry.size || target.isEmpty() || target.contains('\0'))
        return Outcome::Damaged;

    // The link must point below the target folder, seen from the folder it stands in.
    const QString text = QString::fromUtf8(target);
    bool inside = !(text.startsWith(u'/') || text.startsWith(u'\\') || (text.size() >= 2 && text[1] == u':'));
    QStringList where = entry.parts.mid(0, entry.parts.size() - 1);
    if (inside) {
        for (const QString& part : QString(text).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
            if (part == QLatin1String("..")) {
                if (where.isEmpty()) {
                    inside = false;
                    break;
                }
                where.removeLast();
            } else if (part != QLatin1String(".")) {
                where.append(part);
            }
        }
    }
    if (inside) {
        // Through links already on disk it may still lead elsewhere.
        const QString real = QFileInfo(folder + u'/' + text).canonicalFilePath();
        inside = real.isEmpty() || Inside(real);
    }
    if (!inside) {
        *why = QStringLiteral("the link points outside the target folder");
        return Outcome::Unsafe;
    }
    const QByteArray temp = UnzPath(folder + QStringLiteral("/.tvzip.link.") + QString::number(entry.index));
    ::unlink(temp.constData());
    if (::symlink(target.constData(), temp.constData()) != 0) {
        *why = QStringLiteral("cannot create the link %1: %2").arg(dest, UnzSystemError(errno));
        return Outcome::WriteFailed;
    }
    m_pending.push_back({temp, dest, entry.name});
    return Outcome::Done;
}

}  // namespace

int UnzDllExec(const UnzipParams& params)
{
    Extractor extractor(params);
    return extractor.Run();
}

int GetUnzDllVersion()
{
    return kLibraryVersion;
}

}  // namespace ZipLibraries
