/*
 * Extracts or tests a zip archive through libzip, keeping what it writes below one target folder.
 * Run lists the chosen entries and checks the totals and overlaps before any data is read, then
 * hands the entries on in archive order. File data goes to temporary files beside the targets and
 * is queued in m_pending; InstallAll flushes the queue and renames it into place, while a stop or
 * a refusal goes through DropAll instead. A reason to give up the whole archive that turns up deep
 * in an entry is left in m_refusal, which Run looks at between entries.
 */
#include "platform/zip/UnzDll.h"

#include "platform/Files.h"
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

// Size of the one read buffer, and so the largest step between two Progress calls.
constexpr qint64 kChunk = 256 * 1024;
// ExtractLink turns down a longer link entry, and Resolve a longer link on the disk.
constexpr qint64 kMaxLinkSize = 4096;
// Upper bound of threads flushing at once, with the calling thread counted in.
constexpr size_t kFlushThreads = 16;

QByteArray UnzPath(const QString& path)
{
    return QFile::encodeName(path);
}

QString UnzSystemError(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

// One archive entry as Run saw it. Here size is what the directory declares, 0 when it gives none,
// and the data is later held to it; mtime 0 means the time is unknown.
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
    // Backslashes count as separators, so "a\..\b" is caught like "a/../b". For example "a/./b\c"
    // gives a, b, c, while "C:x" and "../x" give nothing. A name such as "./" leaves no parts
    // either, and the callers refuse it in the same way.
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

// How one entry ended. ExtractFile turns most of these into a note and a skip code; Stopped and
// Refused pass through it silently, because Run deals with them for the archive as a whole. Done
// means queued for InstallAll, not yet in place.
enum class Outcome { Done, WrongPassword, NoPassword, CrcDropped, Damaged, WriteFailed, Unsafe, Stopped, Refused };

// Reads a little-endian number without checking bounds: the caller must know that i + 2 bytes are
// there. The bytes 50 4B give 0x4B50. The unsigned pointer keeps bytes above 0x7F from turning
// negative.
quint32 Le16(const QByteArray& b, qint64 i)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + i;
    return p[0] | (p[1] << 8);
}

quint32 Le32(const QByteArray& b, qint64 i)
{
    return Le16(b, i) | (Le16(b, i + 2) << 16);
}

quint64 Le64(const QByteArray& b, qint64 i)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return Le32(b, i) | (quint64(Le32(b, i + 4)) << 32);
}

// Rounds up, so a size just past a limit does not print as the limit itself: 1048576 bytes give 1,
// 1048577 give 2.
QString Mib(qint64 bytes)
{
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

// The refusals of a whole archive are the ones the teacher reads: in Italian, the reason first.
QString LimitText(qint64 bytes, qint64 archiveSize)
{
    // The values go in by number, not by position, so %5 may stand before %4 in the sentence.
    // Passing them in one call keeps the numbering fixed.
    return QStringLiteral("l'archivio estrarrebbe %1 MiB da %2 MiB: se ne estraggono al massimo %3, e oltre %5 MiB "
                          "non più di %4 volte la dimensione dell'archivio")
        .arg(Mib(bytes), Mib(archiveSize), Mib(kMaxExtractedBytes), QString::number(kMaxExtractRatio),
             Mib(kRatioFloorBytes));
}

QString CountText(qint64 files)
{
    return QStringLiteral("l'archivio contiene %1 file: se ne estraggono al massimo %2")
        .arg(files)
        .arg(kMaxExtractedEntries);
}

QString LongerText(const QString& entry)
{
    return QStringLiteral("\"%1\" contiene più dati di quanti l'archivio ne dichiara: archivio danneggiato").arg(entry);
}

// The entry as the archive names it, not the temporary file it was being written to.
QString DiskFullText(const QString& entry, int error)
{
    // Both values go in with one call, so a "%2" inside an entry's name is not taken for a
    // placeholder.
    return QStringLiteral("impossibile estrarre \"%1\": %2").arg(entry, Files::SystemErrorText(error));
}

// Errors that the next entry would most likely meet too. The callers answer them by refusing the
// whole archive instead of skipping one entry.
bool DiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Two entries of the central directory whose local headers and data share bytes of the archive (a crafted
// archive makes many entries of one small compressed stream): their names, or nothing.
QString FindOverlap(const QString& path)
{
    // Reads the archive directly, apart from libzip, because it needs the raw offsets. An empty
    // answer means that no overlap was found or that the directory could not be followed.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = f.size();
    if (size < 22)
        return {};
    // The end record is 22 bytes long and may be followed by a comment of up to 65535, so it must
    // begin within this tail.
    const qint64 tailSize = std::min<qint64>(size, 65535 + 22);
    f.seek(size - tailSize);
    const QByteArray tail = f.read(tailSize);
    qint64 eocd = -1;
    // Searches backwards, so the match nearest the end of the file wins. Starting 22 bytes before
    // the end keeps the reads of its fields inside the tail.
    for (qint64 i = tail.size() - 22; i >= 0; --i)
        if (Le32(tail, i) == 0x06054B50) {
            eocd = i;
            break;
        }
    if (eocd < 0)
        return {};
    quint64 count = Le16(tail, eocd + 10);
    quint64 cdSize = Le32(tail, eocd + 12);
    quint64 cdOffset = Le32(tail, eocd + 16);
    // The directory ends where the end record begins, given here as a position in the file and not
    // in the tail.
    qint64 cdEnd = size - tailSize + eocd;
    // A ZIP64 archive has a 20-byte locator just before the end record, pointing to a larger
    // record with 64-bit fields. When that record is found, its values replace the three read
    // above, and the directory ends where it begins.
    if (eocd >= 20 && Le32(tail, eocd - 20) == 0x07064B50) {
        const quint64 at = Le64(tail, eocd - 20 + 8);
        if (at < quint64(size) && f.seek(qint64(at))) {
            const QByteArray z = f.read(56);
            if (z.size() == 56 && Le32(z, 0) == 0x06064B50) {
                count = Le64(z, 32);
                cdSize = Le64(z, 40);
                cdOffset = Le64(z, 48);
                cdEnd = qint64(at);
            }
        }
    }
    // A directory larger than all that stands before its end cannot be real; the check also keeps
    // the seek below from going negative.
    if (cdSize > quint64(cdEnd))
        return {};
    // Bytes in front of the archive (a self-extracting stub) move every offset alike.
    const qint64 shift = cdEnd - qint64(cdSize) - qint64(cdOffset);
    f.seek(cdEnd - qint64(cdSize));
    const QByteArray cd = f.read(qint64(cdSize));
    // The half-open range of one entry's local header and data, in recorded offsets without the
    // shift. The entry field is the position of its directory record, from which the name is read
    // if there is a clash.
    struct Span {
        quint64 begin, end;
        qint64 entry;
    };
    std::vector<Span> spans;
    qint64 pos = 0;
    // Stops at the announced count or when fewer than the 46 fixed bytes of a record are left, so
    // a false count cannot lead past the buffer.
    for (quint64 n = 0; n < count && pos + 46 <= cd.size(); ++n) {
        if (Le32(cd, pos) != 0x02014B50)
            return {};
        quint64 comp = Le32(cd, pos + 20);
        const quint64 uncomp = Le32(cd, pos + 24);
        const qint64 nameLen = Le16(cd, pos + 28), extraLen = Le16(cd, pos + 30), commentLen = Le16(cd, pos + 32);
        quint64 local = Le32(cd, pos + 42);
        // The extra field walked below and the name read for the message must lie inside the
        // buffer.
        if (pos + 46 + nameLen + extraLen > cd.size())
            return {};
        // Sizes and offsets too large for 32 bits stand in the ZIP64 extra field, in this order.
        for (qint64 e = pos + 46 + nameLen; e + 4 <= pos + 46 + nameLen + extraLen;) {
            const quint32 id = Le16(cd, e), len = Le16(cd, e + 2);
            if (id == 1) {
                // A 64-bit value is present only for a field whose 32-bit form is all ones. If
                // only comp is, its value is the first one; if uncomp is as well, that value comes
                // first and is stepped over.
                qint64 v = e + 4;
                if (uncomp == 0xFFFFFFFF && v + 8 <= e + 4 + len)
                    v += 8;
                if (comp == 0xFFFFFFFF && v + 8 <= e + 4 + len) {
                    comp = Le64(cd, v);
                    v += 8;
                }
                if (local == 0xFFFFFFFF && v + 8 <= e + 4 + len)
                    local = Le64(cd, v);
            }
            e += 4 + len;
        }
        // The local header has name and extra lengths of its own, which may differ from the
        // directory's, so they are read there. If the header cannot be read, only its fixed 30
        // bytes count.
        quint64 header = 30;
        if (local + shift + 30 <= quint64(size) && f.seek(qint64(local) + shift)) {
            const QByteArray lh = f.read(30);
            if (lh.size() == 30 && Le32(lh, 0) == 0x04034B50)
                header = 30 + Le16(lh, 26) + Le16(lh, 28);
        }
        // An entry at 0 with an 8-byte name, no extra field and 100 bytes of data covers 0 up to
        // 138; a next entry beginning at 138 does not overlap it.
        spans.push_back({local, local + header + comp, pos});
        pos += 46 + nameLen + extraLen + commentLen;
    }
    // Once sorted by start, comparing neighbours is enough: if a span reaches into a later one, it
    // also reaches into the one right after it, which starts no later.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].begin < spans[i - 1].end) {
            auto name = [&](qint64 at) {
                return QString::fromUtf8(cd.mid(at + 46, Le16(cd, at + 28)));
            };
            return QStringLiteral("le voci \"%1\" e \"%2\" occupano gli stessi byte dell'archivio")
                .arg(name(spans[i - 1].entry), name(spans[i].entry));
        }
    return {};
}

// Serves one Run. It keeps a reference to the parameters, so they must outlive it.
class Extractor {
public:
    explicit Extractor(const UnzipParams& params) : m_params(params), m_report(params.caller, params.callback) {}
    ~Extractor()
    {
        // The archive is only read, so it is discarded rather than closed with changes; the
        // pointer is null when zip_open failed.
        if (m_archive)
            zip_discard(m_archive);
    }

    int Run();

private:
    // Expects a canonical path, as m_root is one. The slash keeps /srv/outer from passing as part
    // of /srv/out, and the root "/" has its own case because "//" would match no path.
    bool Inside(const QString& path) const
    {
        return m_root == QLatin1String("/") || path == m_root || path.startsWith(m_root + u'/');
    }
    QString Child(const QString& folder, const QString& name);
    void Remember(const QString& folder, const QString& name);
    // Unsafe is a link on the way that leaves the target or leads nowhere; Failed covers the other
    // reasons why the folder cannot be used. They are reported with different skip codes.
    enum class FolderState { Ok, Unsafe, Failed };
    FolderState Folder(const Entry& entry, qsizetype count, QString* folder, QString* why);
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
    int Refuse(const QString& why);
    // A place below the target: its folders, and whether each is a real folder on the disk.
    struct Place {
        QStringList parts;
        // Runs parallel to parts, one flag for each, so both lists must grow and shrink together.
        QList<bool> real;
    };
    std::optional<Place> Resolve(const Place& from, const QString& text, int depth) const;
    zip_file_t* Open(const Entry& entry, const QString* password, Outcome* failure, QString* why);

    const UnzipParams& m_params;
    Reporter m_report;
    zip_t* m_archive = nullptr;
    // Canonical, hence free of links, which lets Inside and ExtractLink compare paths as plain
    // text.
    QString m_root;
    mode_t m_newMode = 0644;
    // The last answer to NeedPassword that was not found wrong; later entries try it first.
    QString m_goodPassword;
    // A flag of its own, since an accepted answer may be an empty string.
    bool m_hasGoodPassword = false;
    // Names of the folders met so far, case-folded, to find an existing file whatever its case.
    QHash<QString, QHash<QString, QString>> m_listings;
    // Shared by TestFile and WriteData, and sized in Run before either is called.
    std::vector<char> m_buffer;
    // Files written whole beside their targets, put in place together once they are on the disk.
    struct Pending {
        QByteArray temp;
        QString dest;
        QString entry;
    };
    // Each temp file here belongs to the queue: InstallAll renames or removes it, DropAll removes
    // it.
    std::vector<Pending> m_pending;
    // In order of creation, parents before children; DropAll relies on that.
    QStringList m_createdFolders;
    // Links this extraction will make: where, and what they point at.
    QHash<QString, QString> m_pendingLinks;
    qint64 m_declared = 0;  // bytes the directory announces
    // Total over the entries written so far, less what was dropped again.
    qint64 m_written = 0;
    QString m_refusal;      // the whole archive is refused
};

// The common way out for a whole archive: undoes the work, tells the caller why and gives the 0
// that Run returns. It also serves the test mode and the early checks, where nothing is queued yet
// and DropAll finds nothing to do.
int Extractor::Refuse(const QString& why)
{
    DropAll();
    m_report.Note(why);
    if (m_params.refusal)
        *m_params.refusal = why;
    return 0;
}

int Extractor::Run()
{
    int error = 0;
    m_archive = zip_open(UnzPath(m_params.archive).constData(), ZIP_RDONLY, &error);
    if (!m_archive) {
        m_report.Note(QStringLiteral("Cannot open %1: %2").arg(m_params.archive, ErrorText(error)));
        return 0;
    }
    // Gives an empty path when the folder does not exist, which the next check catches.
    m_root = QFileInfo(m_params.targetFolder.isEmpty() ? QDir::currentPath() : m_params.targetFolder).canonicalFilePath();
    if (m_root.isEmpty() || !QFileInfo(m_root).isDir()) {
        m_report.Note(QStringLiteral("The folder %1 does not exist").arg(m_params.targetFolder));
        return 0;
    }
    // umask has no form that only reads, so it is set to 0 and put back at once. The value is
    // needed because mkstemp makes private files and fchmod in Finish ignores the mask: with 022,
    // new files get 0666 & ~022 = 0644.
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
        // Taken from the full name, before folders may be left out below, so "../x" stays refused
        // even when only "x" would be used.
        e.parts = SafeParts(e.name);
        e.directory = e.name.endsWith(u'/') || e.name.endsWith(u'\\');
        e.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        e.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_archive, e.index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // Entries made on Unix keep the file mode in the upper 16 bits. Attributes of
            // 0xA1FF0000 give 0xA1FF, whose type bits are 0xA000, a symbolic link.
            const mode_t type = (attributes >> 16) & S_IFMT;
            e.link = type == S_IFLNK;
            e.directory = e.directory || type == S_IFDIR;
        }
        if (!m_params.directories) {
            // Every file straight into the target folder; the archive's folders are not made.
            if (e.directory)
                continue;
            if (!e.parts.isEmpty()) {
                // Only the last part is kept and compared case-folded: after "a/Read.txt", an
                // entry "b/READ.TXT" is marked as a duplicate. An entry with no parts is left
                // alone for ExtractFile to refuse.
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

    // Stays as a ceiling for WriteData, which stops when the real data grows past what was
    // announced here.
    m_declared = bytes;
    if (const QString overlap = FindOverlap(m_params.archive); !overlap.isEmpty())
        return Refuse(overlap);
    // At least 1, because it is a divisor below. The ratio counts only above the floor, so a small
    // archive that compresses very well is not refused.
    const qint64 archiveSize = std::max<qint64>(1, QFileInfo(m_params.archive).size());
    if (bytes > kMaxExtractedBytes || (bytes > kRatioFloorBytes && bytes / archiveSize > kMaxExtractRatio))
        return Refuse(LimitText(bytes, archiveSize));
    if (files > kMaxExtractedEntries)
        return Refuse(CountText(files));

    m_report.Call(FileCount, files);
    m_report.Call(TotalBytes, bytes);
    m_buffer.resize(kChunk);
    if (m_params.test) {
        int whole = 0;
        for (const Entry& e : entries) {
            if (m_report.Stopped() || !m_refusal.isEmpty())
                break;
            if (!e.directory && TestFile(e))
                ++whole;
        }
        // Looked at before the stop, so the reason for a refusal is reported even if the caller
        // stopped as well.
        if (!m_refusal.isEmpty())
            return Refuse(m_refusal);
        if (m_report.Stopped())
            return 0;
        m_report.Call(EndBatch);
        return whole;
    }
    for (const Entry& e : entries) {
        if (m_report.Stopped() || !m_refusal.isEmpty())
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
    if (!m_refusal.isEmpty())
        return Refuse(m_refusal);
    if (m_report.Stopped()) {
        // Stopped: the folder stays as it was.
        DropAll();
        return 0;
    }
    // Up to here no existing file has been touched. The result counts files and links put in
    // place, not folders.
    const int extracted = InstallAll();
    m_report.Call(EndBatch);
    return extracted;
}

// Flushes the files to the disk. Each one was on its way since it was written (see Finish); the flushes run side by
// side, so that the file system commits them together instead of one journal commit after another.
void FlushAll(const std::vector<QByteArray>& paths)
{
    // Each thread takes the next index from this counter, so no path is flushed twice and a slow
    // file does not hold up the others.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < paths.size();) {
            // Queued links are in the list too. O_NOFOLLOW makes the open fail on them, so the
            // flush does not reach the file a link points to.
            const int fd = ::open(paths[i].constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd >= 0) {
                ::fdatasync(fd);
                ::close(fd);
            }
        }
    };
    // The calling thread takes a share, so 5 paths start 4 helpers and 40 start 15. An empty list
    // gives 0 - 0; subtracting 1 there would wrap around to a huge number.
    const size_t helpers = std::min<size_t>(kFlushThreads, paths.size()) - (paths.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    // Reserved beforehand, so the vector need not move while threads are already running.
    threads.reserve(helpers);
    try {
        for (size_t t = 0; t < helpers; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: those that started and this one share the work.
    }
    work();
    // The threads use next and paths by reference, so they must end before this function returns.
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
    // A new folder is an entry in its parent, so the parent must be flushed for the folder to
    // last.
    for (const QString& created : m_createdFolders)
        folders.insert(QFileInfo(created).path());
    for (const Pending& p : m_pending) {
        // The temporary file lies in the same folder as its target, so the rename replaces the old
        // file in one step, without a moment when neither is there. A failure costs this entry
        // only.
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
    // A rename changes the folder, not the file, and lasts only once the folder is flushed. The
    // set holds each folder once, however many files went into it.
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
    // Files go first, or the folders made for them would not be empty and rmdir would leave them.
    for (const Pending& p : m_pending)
        ::unlink(p.temp.constData());
    m_pending.clear();
    // Backwards, so that a folder inside another is removed before its parent.
    for (auto it = m_createdFolders.crbegin(); it != m_createdFolders.crend(); ++it)
        ::rmdir(UnzPath(*it).constData());  // only when empty
    m_createdFolders.clear();
}

QString Extractor::Child(const QString& folder, const QString& name)
{
    // The exact spelling wins; otherwise a name that differs only in case is taken. With
    // "Lesson.TXT" on the disk, "lesson.txt" leads to "Lesson.TXT". If nothing matches, the exact
    // path comes back and names something that does not exist yet.
    const QString exact = folder + u'/' + name;
    struct stat st;
    if (::lstat(UnzPath(exact).constData(), &st) == 0)
        return exact;
    auto it = m_listings.find(folder);
    if (it == m_listings.end()) {
        QHash<QString, QString> names;
        // The System flag brings in links whose target is missing, which Qt otherwise leaves out.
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
    // Adds a queued name that is not on the disk yet, so a later entry differing only in case gets
    // the same target. Without a cached listing there is nothing to do: Child makes one at its
    // first miss, and a name it found directly is on the disk already.
    const auto it = m_listings.find(folder);
    if (it != m_listings.end())
        it->insert(name.toCaseFolded(), name);
}

// Walks the first count parts down from the target, making what is missing. With a count of 0 the
// answer is the target itself. The folder result is set only on Ok.
Extractor::FolderState Extractor::Folder(const Entry& entry, qsizetype count, QString* folder, QString* why)
{
    const QStringList& parts = entry.parts;
    QString current = m_root;
    for (qsizetype i = 0; i < count; ++i) {
        const QString next = Child(current, parts[i]);
        struct stat st;
        if (::lstat(UnzPath(next).constData(), &st) != 0) {
            // The umask narrows 0777. EEXIST is accepted, since the folder may have appeared after
            // the lstat.
            if (::mkdir(UnzPath(next).constData(), 0777) != 0 && errno != EEXIST) {
                if (DiskFull(errno))
                    m_refusal = DiskFullText(entry.name, errno);
                *why = QStringLiteral("cannot create the folder %1: %2").arg(next, UnzSystemError(errno));
                return FolderState::Failed;
            }
            Remember(current, QFileInfo(next).fileName());
            // A new folder starts with an empty listing, which spares Child from reading it.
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
            // Goes on from the resolved path, so the folder handed back contains no links and its
            // text starts with m_root, as ExtractLink needs.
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
    // The whole path is a folder here, so all parts are walked, whereas ExtractFile leaves out the
    // last one.
    switch (Folder(entry, entry.parts.size(), &folder, &why)) {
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
    switch (Folder(entry, entry.parts.size() - 1, &folder, &why)) {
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
    // lstat looks at the link itself, not its target: a link standing here is what gets replaced,
    // and the file it points to is not written.
    const bool exists = ::lstat(UnzPath(dest).constData(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode)) {
            m_report.Note(QStringLiteral("Skipped %1: a folder of that name exists").arg(entry.name));
            m_report.Skip(dest, SkipWriteError);
            return false;
        }
        // Passed to the caller as 1 when the file on the disk is older than the entry, so it can
        // decide by age.
        const bool older = existing.st_mtime < entry.mtime;
        const CallbackRecord& answer = m_report.Call(Overwrite, 0, dest, older ? 1 : 0);
        if (m_report.Stopped())
            return false;
        if (answer.value != 1) {
            m_report.Skip(dest, SkipNotReplaced);
            return false;
        }
    } else if (m_params.freshen) {
        // Freshening only replaces files that exist already.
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
        // The first question offers 3 tries; after that the caller's own count in answer.value
        // decides. A wrong password given with a count of 0 ends as NoPassword instead of another
        // question.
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
            // Copied out before WriteData runs, since that calls the reporter again and answer is
            // only a reference.
            const QString password = answer.text;
            tries = answer.value;
            outcome = WriteData(entry, folder, dest, old, &password, &why);
            if (outcome == Outcome::WrongPassword && tries <= 0)
                outcome = Outcome::NoPassword;
            else if (outcome != Outcome::WrongPassword) {
                // Kept even if the entry failed for another reason, such as a write error, because
                // the password itself was not found wrong.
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
    case Outcome::Refused:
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

// Reads an entry to its end and writes nothing. It does not ask for a password: an encrypted entry
// that the given one does not open is left uncounted, without a skip report.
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
    qint64 read = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file, m_buffer.data(), m_buffer.size());
        // libzip compares the checksum when the data ends and reports a mismatch as an error, so a
        // plain 0 means the entry read through.
        if (n == 0)
            return true;
        // An error comes back as -1 and must not lower the count.
        read += std::max<zip_int64_t>(n, 0);
        // Wrong data under a password, too short or too long, is most likely a wrong password whose check byte
        // happened to match.
        if (entry.encrypted && (n < 0 || read > entry.size))
            return false;
        if (read > entry.size) {
            m_refusal = LongerText(entry.name);
            return false;
        }
        if (n < 0) {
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

// Returns null with failure set when the entry cannot be opened; why is filled only for Damaged.
// The caller closes the file it gets.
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
    // Plain ASCII is the same in both forms and is tried once. With "è" there are two: the byte
    // E8, then C3 A8.
    if (password->toUtf8() != forms.first())
        forms.append(password->toUtf8());
    for (const QByteArray& form : forms) {
        zip_file_t* file = zip_fopen_index_encrypted(m_archive, entry.index, 0, form.constData());
        if (file)
            return file;
        const int code = zip_error_code_zip(zip_get_error(m_archive));
        // Another spelling of the password cannot cure other errors, so they end the attempts.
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
    // mkstemp writes the name it chose into temp, which from here on names the real file.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (DiskFull(errno)) {
            m_refusal = DiskFullText(entry.name, errno);
            return Outcome::Refused;
        }
        *why = QStringLiteral("cannot create a file in %1: %2").arg(folder, UnzSystemError(errno));
        return Outcome::WriteFailed;
    }
    qint64 entryWritten = 0;
    // What is dropped is not on the disk: it counts against no limit (a wrong password's garbage, then the right
    // one's data, would otherwise overrun the archive's declared total).
    auto drop = [&](Outcome outcome) {
        ::close(fd);
        ::unlink(temp.constData());
        m_written -= entryWritten;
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
            // The checksum is known only at the end, when the data has been written already. The
            // file is therefore kept for now and the caller is asked below whether to accept it.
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
            // A write may take fewer bytes than offered, so it goes on from where it stopped; an
            // interrupted one is repeated.
            const ssize_t w = ::write(fd, p, static_cast<size_t>(left));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                if (DiskFull(errno)) {
                    m_refusal = DiskFullText(entry.name, errno);
                    return drop(Outcome::Refused);
                }
                *why = QStringLiteral("cannot write %1: %2").arg(dest, UnzSystemError(errno));
                return drop(Outcome::WriteFailed);
            }
            p += w;
            left -= w;
        }
        // Never more than the entry's header announced, nor than the limits, whatever the data says.
        m_written += n;
        entryWritten += n;
        // Reaching the declared size exactly is fine. An entry of 300000 bytes arrives as at most
        // 262144 and then the rest, and one byte more is refused.
        if (entryWritten > entry.size) {
            // Under a password it is as likely garbage of a wrong one that passed the check byte: that entry only.
            if (entry.encrypted)
                return drop(Outcome::WrongPassword);
            m_refusal = LongerText(entry.name);
            return drop(Outcome::Refused);
        }
        // The sum over the entries must stay within both the declared total and the fixed limit.
        // Since drop takes an entry's bytes back, retries with other passwords do not add up.
        if (m_written > std::min(m_declared, kMaxExtractedBytes)) {
            m_refusal = LimitText(m_written, QFileInfo(m_params.archive).size());
            return drop(Outcome::Refused);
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
    // Finish takes over the descriptor and the temporary file, so drop must not be used after
    // this.
    return Finish(fd, temp, dest, entry, existing, why);
}

Outcome Extractor::Finish(int fd, const QByteArray& temp, const QString& dest, const Entry& entry,
                          const struct stat* existing, QString* why)
{
    // A regular file being replaced passes on its permission bits, for example 0100640 & 07777 =
    // 0640. A new file, or one replacing a link, gets the default mode.
    const mode_t mode = existing && S_ISREG(existing->st_mode) ? (existing->st_mode & 07777) : m_newMode;
    ::fchmod(fd, mode);
    // Set after the last write, which would otherwise move the time to now. Without a known time
    // the file keeps the present one.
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
    // Some file systems report a failed write only on close, so the result counts. The error is
    // saved first because unlink may change errno.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        if (DiskFull(error)) {
            m_refusal = DiskFullText(entry.name, error);
            return Outcome::Refused;
        }
        *why = QStringLiteral("cannot write %1: %2").arg(dest, UnzSystemError(error));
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
    // symlink takes a C string and would end at a zero byte, so the link made would differ from
    // the text checked below. An entry shorter than declared, or empty, is turned down as well.
    if (n != entry.size || target.isEmpty() || target.contains('\0'))
        return Outcome::Damaged;

    // The link must point below the target folder, seen from the folder it stands in, followed through the links
    // on the disk (an earlier extraction's too) and those this one makes.
    const QString text = QString::fromUtf8(target);
    Place from;
    // Turns the folder into parts below the target: with a root of /srv/out, /srv/out/a/b gives a
    // and b. They are marked real because Folder has just made or checked them.
    from.parts = (folder == m_root ? QString() : folder.mid(m_root.size() + 1)).split(u'/', Qt::SkipEmptyParts);
    from.real = QList<bool>(from.parts.size(), true);
    if (!Resolve(from, text, 0)) {
        *why = QStringLiteral("the link points outside the target folder");
        return Outcome::Unsafe;
    }
    // The entry's index keeps the name unique within the archive. One left behind by an
    // interrupted run is removed first, or symlink would fail because it exists.
    const QByteArray temp = UnzPath(folder + QStringLiteral("/.tvzip.link.") + QString::number(entry.index));
    ::unlink(temp.constData());
    if (::symlink(target.constData(), temp.constData()) != 0) {
        *why = QStringLiteral("cannot create the link %1: %2").arg(dest, UnzSystemError(errno));
        return Outcome::WriteFailed;
    }
    m_pending.push_back({temp, dest, entry.name});
    // Entered only after the check, so that later links are followed through this one although it
    // is not at its place yet.
    m_pendingLinks.insert(dest, text);
    return Outcome::Done;
}

// Follows a link's text step by step and returns where it ends, or nothing if it leaves the
// target. From a/b, "../c" gives a/c, and "../../../c" gives nothing. The depth limit ends links
// that point at each other in a circle.
std::optional<Extractor::Place> Extractor::Resolve(const Place& from, const QString& text, int depth) const
{
    if (depth > 40 || text.startsWith(u'/') || text.startsWith(u'\\') || (text.size() >= 2 && text[1] == u':'))
        return std::nullopt;
    Place where = from;
    for (const QString& part : QString(text).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // Back out of a folder only where a real one stands: a name that does not exist yet may become a link
            // (in this extraction or a later one) and send the ".." anywhere.
            if (where.parts.isEmpty() || !where.real.last())
                return std::nullopt;
            where.parts.removeLast();
            where.real.removeLast();
            continue;
        }
        const QString path = m_root + u'/' + (where.parts.isEmpty() ? part : where.parts.join(u'/') + u'/' + part);
        QString link;
        const auto pending = m_pendingLinks.constFind(path);
        struct stat st;
        const bool exists = ::lstat(UnzPath(path).constData(), &st) == 0;
        // A queued link comes before whatever is on the disk, because it will stand there once
        // installed.
        if (pending != m_pendingLinks.constEnd()) {
            link = pending.value();
        } else if (exists && S_ISLNK(st.st_mode)) {
            // readlink cuts a long text without saying so. The one extra byte shows it: a result
            // of 4097 means the link is longer than the limit.
            QByteArray buffer(kMaxLinkSize + 1, Qt::Uninitialized);
            const ssize_t n = ::readlink(UnzPath(path).constData(), buffer.data(), static_cast<size_t>(buffer.size()));
            if (n <= 0 || n > kMaxLinkSize)
                return std::nullopt;
            link = QFile::decodeName(buffer.left(n));
        } else {
            where.parts.append(part);
            where.real.append(exists && S_ISDIR(st.st_mode));
            continue;
        }
        // A link's text counts from the folder the link stands in, so where is passed without the
        // link's own name. If d points to sub, then "d/f" ends at sub/f.
        const auto next = Resolve(where, link, depth + 1);
        if (!next)
            return std::nullopt;
        where = *next;
    }
    return where;
}

}  // namespace

// Returns how many entries were put in place, or in test mode how many read through whole. The
// answer is 0 when the archive cannot be opened, is refused, or the caller stops during the
// entries.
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
