/*
 * Adds files to a ZIP archive or deletes entries from it, working on a hidden copy beside the
 * archive that is renamed over it once complete. Adding collects files from the masks and
 * registers a callback source with libzip for each; zip_close then pulls the data through
 * ReadFile. Smaller files are deflated into buffers shared by the batch, and a generation number
 * tells a source whether they still hold its data. The sources point into the packer's item list,
 * reporter and deflater, so these must stay in place until the archive is closed or discarded.
 */
#include "platform/zip/ZipDll.h"

#include "platform/Files.h"
#include "platform/Win1252.h"
#include "platform/zip/ZipCommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace ZipLibraries {

namespace {

// zlib's usual level: what the Windows tools and Info-ZIP use; libzip would take the slowest one.
constexpr zip_uint32_t kDeflateLevel = 6;
// Serves both as the deflater's read size and as the threshold for progress reports on streamed
// files.
constexpr qint64 kReportStep = 256 * 1024;
// Files up to this size are deflated here into the batch's buffers; larger ones stream through libzip's own.
constexpr qint64 kDeflateHereLimit = 64LL * 1024 * 1024;

QByteArray Enc(const QString& path)
{
    return QFile::encodeName(path);
}

QString SystemError(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

// A file to add: its absolute path, its bare entry name, and size and time as found when
// collected. Pack counts the bytes afresh while reading.
struct Item {
    QString path;
    QString name;
    qint64 size = 0;
    time_t mtime = 0;
};

// One deflate stream with its read and output buffers for a whole batch: each entry resets them instead of making
// its own, so packing a thousand files neither churns the heap nor faults in fresh pages for every file.
class Deflater {
public:
    // Negative window bits give a raw deflate stream without zlib's header and checksum, which is
    // the form ZIP entries hold; the CRC-32 is kept separately.
    Deflater() { m_ready = deflateInit2(&m_z, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_z);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool Ready() const { return m_ready; }
    // Deflates everything `fd` holds into Output, reporting every step read; false on a read error (errno set)
    // or when the caller stops.
    bool Pack(int fd, Reporter& report, const QString& path)
    {
        // Counting up first marks the previous output as gone for any source that still remembers
        // its generation, even if this run fails halfway.
        ++m_generation;
        m_size = 0;
        m_crc = crc32(0, nullptr, 0);
        m_used = 0;
        // Resets the stream but keeps its memory and settings, so the next file needs no new
        // allocation.
        deflateReset(&m_z);
        m_in.resize(kReportStep);
        for (;;) {
            ssize_t n;
            do
                n = ::read(fd, m_in.data(), m_in.size());
            while (n < 0 && errno == EINTR);
            if (n < 0)
                return false;
            m_size += n;
            m_crc = crc32(m_crc, m_in.data(), static_cast<uInt>(n));
            m_z.next_in = m_in.data();
            m_z.avail_in = static_cast<uInt>(n);
            // A read of zero bytes is the end of the file, and Z_FINISH then makes deflate write
            // out what it still holds. An empty file gets there on the first pass and still yields
            // a valid stream.
            const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
            int result;
            do {
                // Keeps at least 64 KB free for output. From empty the buffer grows to 256 KB;
                // with 200 KB of that used, 56 KB is too little and it doubles to 512 KB. The
                // output pointer is set after this because resizing may move the data.
                if (m_out.size() - m_used < 64 * 1024)
                    m_out.resize(std::max<size_t>(m_out.size() * 2, m_used + 256 * 1024));
                m_z.next_out = m_out.data() + m_used;
                m_z.avail_out = static_cast<uInt>(m_out.size() - m_used);
                result = deflate(&m_z, flush);
                m_used = m_out.size() - m_z.avail_out;
            } while (result == Z_OK && (m_z.avail_in > 0 || m_z.avail_out == 0 || flush == Z_FINISH));
            if (result == Z_STREAM_END)
                break;
            // Z_BUF_ERROR just means that deflate had nothing more to do, as when the call before
            // filled the buffer exactly; it is not a failure.
            if (result != Z_OK && result != Z_BUF_ERROR)
                return false;
            if (n > 0) {
                report.Call(Progress, n, path);
                if (report.Stopped())
                    return false;
            }
        }
        return true;
    }
    quint64 Generation() const { return m_generation; }
    const unsigned char* Output() const { return m_out.data(); }
    size_t OutputSize() const { return m_used; }
    qint64 Size() const { return m_size; }
    uLong Crc() const { return m_crc; }

private:
    z_stream m_z{};
    bool m_ready = false;
    quint64 m_generation = 0;
    std::vector<unsigned char> m_in;
    std::vector<unsigned char> m_out;
    size_t m_used = 0;
    qint64 m_size = 0;
    uLong m_crc = 0;
};

// A file handed to libzip; it reads the file when the archive is written and reports to the caller. A file the
// batch's deflater can take is handed over already deflated, with its size and CRC, and libzip copies it as it is.
struct FileSource {
    // The item, reporter and deflater are borrowed from the Packer, not owned.
    const Item* item = nullptr;
    Reporter* report = nullptr;
    Deflater* deflater = nullptr;
    // Open only while a file is streamed; a file deflated here leaves it at -1.
    int fd = -1;
    qint64 unreported = 0;
    bool deflated = false;
    quint64 generation = 0;  // the deflater's output is this file's while its generation is this
    qint64 size = 0;
    quint64 compressedSize = 0;
    uLong crc = 0;
    size_t offset = 0;       // next byte of the deflated data to hand out
    zip_error_t error;
};

// Reads and deflates the whole file into the batch's buffers.
bool DeflateFile(FileSource* s)
{
    s->report->Call(BeginFile, s->item->size, s->item->path);
    if (s->report->Stopped()) {
        zip_error_set(&s->error, ZIP_ER_CANCELLED, 0);
        return false;
    }
    const int fd = ::open(Enc(s->item->path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        zip_error_set(&s->error, ZIP_ER_OPEN, errno);
        return false;
    }
    const bool ok = s->deflater->Pack(fd, *s->report, s->item->path);
    // Saved at once, since close may change errno.
    const int readError = errno;
    ::close(fd);
    if (!ok) {
        if (s->report->Stopped())
            zip_error_set(&s->error, ZIP_ER_CANCELLED, 0);
        else
            zip_error_set(&s->error, ZIP_ER_READ, readError);
        return false;
    }
    // The figures are copied into the source, so they can still be given after another file has
    // taken over the buffers.
    s->deflated = true;
    s->generation = s->deflater->Generation();
    s->size = s->deflater->Size();
    s->compressedSize = s->deflater->OutputSize();
    s->crc = s->deflater->Crc();
    return true;
}

bool DeflatedHere(const FileSource* s)
{
    // The size noted when collecting decides, so OPEN and STAT choose the same way for a source.
    // If the deflate stream could not be set up, every file is streamed.
    return s->deflater && s->deflater->Ready() && s->item->size <= kDeflateHereLimit;
}

// libzip drives a source through this function, one command per call. A failure returns -1 and
// leaves its reason in s->error, where libzip fetches it with ZIP_SOURCE_ERROR. Either STAT or
// OPEN may be the first to need the deflated data, so both can start the deflating.
zip_int64_t ReadFile(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* s = static_cast<FileSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Say STAT packs file A as generation 1, then file B as generation 2: opening A finds 1
        // against 2 and packs it again as 3. If nothing came between, the data is used as it
        // stands.
        if (DeflatedHere(s)) {
            // Another entry used the buffers since this one was deflated: deflate it again (the same bytes).
            if ((!s->deflated || s->generation != s->deflater->Generation()) && !DeflateFile(s))
                return -1;
            // A source that is opened again starts from its first byte.
            s->offset = 0;
            return 0;
        }
        s->report->Call(BeginFile, s->item->size, s->item->path);
        if (s->report->Stopped()) {
            zip_error_set(&s->error, ZIP_ER_CANCELLED, 0);
            return -1;
        }
        s->fd = ::open(Enc(s->item->path).constData(), O_RDONLY | O_CLOEXEC);
        if (s->fd < 0) {
            zip_error_set(&s->error, ZIP_ER_OPEN, errno);
            return -1;
        }
        s->unreported = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        if (s->deflated) {
            const size_t left = s->compressedSize - s->offset;
            // Once everything is handed out, nothing is left and the result is 0, which libzip
            // takes as the end of the data.
            const size_t n = std::min<size_t>(left, length);
            std::memcpy(data, s->deflater->Output() + s->offset, n);
            s->offset += n;
            return static_cast<zip_int64_t>(n);
        }
        ssize_t n;
        do
            n = ::read(s->fd, data, length);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            zip_error_set(&s->error, ZIP_ER_READ, errno);
            return -1;
        }
        s->unreported += n;
        // Small reads are added up to one report, and the closing read of zero bytes reports the
        // rest. A 700 KB file read in pieces of 100 KB gives reports of 300, 300 and 100 KB.
        if (s->unreported >= kReportStep || (n == 0 && s->unreported > 0)) {
            s->report->Call(Progress, s->unreported, s->item->path);
            s->unreported = 0;
            if (s->report->Stopped()) {
                zip_error_set(&s->error, ZIP_ER_CANCELLED, 0);
                return -1;
            }
        }
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        if (s->fd >= 0)
            ::close(s->fd);
        s->fd = -1;
        return 0;
    case ZIP_SOURCE_STAT: {
        // Checks that libzip's buffer is large enough for the structure; if not, it sets the error
        // and yields null.
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        if (DeflatedHere(s)) {
            if (!s->deflated && !DeflateFile(s))
                return -1;
            st->size = static_cast<zip_uint64_t>(s->size);
            st->comp_size = s->compressedSize;
            // Naming the method together with the sizes and the CRC tells libzip that the data is
            // already compressed. It is the method Packer::Add asks for, so libzip has no need to
            // compress again.
            st->comp_method = ZIP_CM_DEFLATE;
            st->crc = static_cast<zip_uint32_t>(s->crc);
            st->mtime = s->item->mtime;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        // For a streamed file just the size and time are known beforehand; libzip compresses the
        // data and works out the CRC itself.
        st->size = static_cast<zip_uint64_t>(s->item->size);
        st->mtime = s->item->mtime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
        if (s->fd >= 0)
            ::close(s->fd);
        zip_error_fini(&s->error);
        // The state was created in Packer::Add and belongs to the source from then on, so it ends
        // here with it.
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The list ends with -1. Seeking is not offered, so libzip reads such a source from front
        // to back.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Carries out one add or delete. It keeps a reference to the parameters, which must outlive it.
// Early returns need no cleanup of their own, as the destructor discards an open archive and
// removes a leftover work copy.
class Packer {
public:
    explicit Packer(const ZipParams& params) : m_params(params), m_report(params.caller, params.callback) {}
    ~Packer()
    {
        // Discarding frees the sources while the items and the deflater they point to still exist,
        // as members are destroyed after this body.
        if (m_archive)
            zip_discard(m_archive);
        if (!m_work.isEmpty())
            QFile::remove(m_work);
    }

    int Add();
    int Delete();

private:
    void Collect(const QString& mask);
    bool OpenWorkCopy(bool create);
    bool Commit();
    // The archive could not be written for a reason of the system: the caller hears which.
    void WriteFailed(int error) const
    {
        if (m_params.systemError && error != 0)
            *m_params.systemError = error;
    }

    const ZipParams& m_params;
    Reporter m_report;
    Deflater m_deflater;
    std::vector<Item> m_items;
    QHash<QString, size_t> m_byName;
    zip_t* m_archive = nullptr;
    QString m_work;  // the archive is rewritten here and renamed over the old one once complete
};

// Turns one mask into files and adds those that can be opened to the batch. A mask that finds
// nothing and a file that cannot be opened are reported as skipped, and the batch goes on.
void Packer::Collect(const QString& mask)
{
    QString path = mask;
    path.replace(u'\\', u'/');
    if (QDir::isRelativePath(path))
        path = QDir(m_params.rootFolder.isEmpty() ? QDir::currentPath() : m_params.rootFolder).filePath(path);
    const QFileInfo info(path);
    QList<QFileInfo> found;
    if (HasWildcards(info.fileName())) {
        found = QDir(info.path()).entryInfoList({info.fileName()}, QDir::Files | QDir::Hidden | QDir::System,
                                                QDir::Name | QDir::IgnoreCase);
    } else if (info.isDir()) {
        if (m_params.trace)
            m_report.Note(QStringLiteral("Folder %1 not added: only files are").arg(mask));
        return;
    } else if (info.exists()) {
        found.append(info);
    }
    if (found.isEmpty()) {
        m_report.Note(QStringLiteral("File not found: %1").arg(mask));
        m_report.Skip(mask, SkipNotFound);
        return;
    }
    for (const QFileInfo& f : found) {
        const QString file = f.absoluteFilePath();
        // Opened here as a trial, so an unreadable file drops out now instead of failing the whole
        // archive when it is written.
        const int fd = ::open(Enc(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            m_report.Note(QStringLiteral("Cannot read %1: %2").arg(file, SystemError(errno)));
            m_report.Skip(file, SkipDamaged);
            continue;
        }
        struct stat st;
        const bool ok = ::fstat(fd, &st) == 0;
        ::close(fd);
        if (!ok)
            continue;
        Item item{file, f.fileName(), static_cast<qint64>(st.st_size), st.st_mtime};
        // One entry per name: a later file of the same name replaces an earlier one.
        const auto it = m_byName.constFind(item.name);
        // The replacement takes over the old slot, which keeps the positions in m_byName right.
        // After "a/x.xml" and "b/x.xml" there is one item, read from "b".
        if (it != m_byName.constEnd()) {
            m_items[it.value()] = item;
        } else {
            m_byName.insert(item.name, m_items.size());
            m_items.push_back(item);
        }
    }
}

bool Packer::OpenWorkCopy(bool create)
{
    const QFileInfo target(m_params.archive);
    // The copy lies in the archive's own folder because rename cannot cross file systems. mkstemp
    // fills in the X's in place, so afterwards "work" holds the real name, such as "/d/.a.zip."
    // and six characters.
    QByteArray work = Enc(target.absolutePath() + u'/' + u'.' + target.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(work.data());
    if (fd < 0) {
        WriteFailed(errno);
        m_report.Note(QStringLiteral("Cannot write in %1: %2").arg(target.absolutePath(), SystemError(errno)));
        return false;
    }
    // The new archive keeps the permissions of the one it replaces; a new one gets the usual ones.
    const mode_t mask = umask(0);
    // umask can be read just by setting it, so it is put back at once. With a mask of 022 a new
    // archive gets 0666 & ~022 = 0644.
    umask(mask);
    struct stat st;
    ::fchmod(fd, ::stat(Enc(target.absoluteFilePath()).constData(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask));
    ::close(fd);
    // From here on the destructor removes the work copy, until Commit clears the name.
    m_work = QFile::decodeName(work);
    // A file of zero bytes counts as no archive: adding starts a new one, deleting gives up.
    const bool exists = target.exists() && target.size() > 0;
    if (exists) {
        // QFile::copy does not overwrite, so the empty file made by mkstemp has to go first.
        QFile::remove(m_work);
        if (!QFile::copy(m_params.archive, m_work)) {
            m_report.Note(QStringLiteral("Cannot read %1").arg(m_params.archive));
            return false;
        }
    } else if (!create) {
        m_report.Note(QStringLiteral("Cannot open %1: no such archive").arg(m_params.archive));
        return false;
    }
    int error = 0;
    m_archive = zip_open(work.constData(), exists ? 0 : ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!m_archive) {
        m_report.Note(QStringLiteral("Cannot open %1: %2").arg(m_params.archive, ErrorText(error)));
        return false;
    }
    return true;
}

// Writes the work copy, makes it durable and puts it in place of the archive.
bool Packer::Commit()
{
    if (!m_params.comment.isEmpty())
        zip_set_archive_comment(m_archive, m_params.comment.constData(), static_cast<zip_uint16_t>(m_params.comment.size()));
    // The real work happens in this call: libzip reads the sources, compresses and writes. If it
    // fails the archive stays open, so its error can still be read below and the destructor
    // discards it.
    if (zip_close(m_archive) != 0) {
        // A stop by the caller also surfaces as a failed close, but is not reported as an error.
        if (!m_report.Stopped()) {
            zip_error_t* error = zip_get_error(m_archive);
            // The archive's own file (the added files are read through sources of their own): a write that
            // fails surfaces at the next write, seek or close of its buffered stream.
            switch (zip_error_code_zip(error)) {
            case ZIP_ER_SEEK:
            case ZIP_ER_TELL:
            case ZIP_ER_WRITE:
            case ZIP_ER_TMPOPEN:
            case ZIP_ER_CLOSE:
            case ZIP_ER_RENAME:
                // Other error types do not carry an errno value.
                if (zip_error_system_type(error) == ZIP_ET_SYS)
                    WriteFailed(zip_error_code_system(error));
                break;
            default:
                break;
            }
            m_report.Note(QStringLiteral("Cannot write %1: %2").arg(m_params.archive, QString::fromLocal8Bit(zip_strerror(m_archive))));
        }
        return false;
    }
    // A successful close has freed the archive, so the destructor must not discard it again.
    m_archive = nullptr;
    const int fd = ::open(Enc(m_work).constData(), O_RDONLY | O_CLOEXEC);
    // The data must be on the disk before the rename; otherwise a crash could leave the archive's
    // name pointing to an incomplete file.
    if (fd < 0 || ::fsync(fd) != 0) {
        WriteFailed(errno);
        m_report.Note(QStringLiteral("Cannot write %1: %2").arg(m_params.archive, SystemError(errno)));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    // The swap happens in one step: whoever opens the archive gets the old one or the new one,
    // whole.
    if (::rename(Enc(m_work).constData(), Enc(m_params.archive).constData()) != 0) {
        WriteFailed(errno);
        m_report.Note(QStringLiteral("Cannot replace %1: %2").arg(m_params.archive, SystemError(errno)));
        return false;
    }
    // The work copy now bears the archive's name, so there is nothing left for the destructor to
    // remove.
    m_work.clear();
    // The rename changes the folder, which syncing the file did not cover.
    Files::SyncFolder(QFileInfo(m_params.archive).absolutePath());
    return true;
}

int Packer::Add()
{
    // Collecting has to end before sources are made: they keep pointers into m_items, and a
    // growing vector would move its elements.
    for (const QString& mask : m_params.masks)
        Collect(mask);
    qint64 bytes = 0;
    for (const Item& item : m_items)
        bytes += item.size;
    m_report.Call(FileCount, static_cast<qint64>(m_items.size()));
    m_report.Call(TotalBytes, bytes);
    if (m_report.Stopped())
        return 0;
    // With nothing to add, the archive is neither touched nor created.
    if (m_items.empty()) {
        m_report.Call(EndBatch);
        return 0;
    }
    if (!OpenWorkCopy(true))
        return 0;

    const QByteArray password = Win1252::Encode(m_params.password);
    for (const Item& item : m_items) {
        auto* state = new FileSource;
        state->item = &item;
        state->report = &m_report;
        state->deflater = &m_deflater;
        zip_error_init(&state->error);
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_function_create(&ReadFile, state, &error);
        zip_error_fini(&error);
        // Without a source libzip has not taken over the state, so it is released here; otherwise
        // ZIP_SOURCE_FREE does that.
        if (!source) {
            zip_error_fini(&state->error);
            delete state;
            m_report.Note(QStringLiteral("Cannot add %1").arg(item.path));
            return 0;
        }
        const zip_int64_t index = zip_file_add(m_archive, item.name.toUtf8().constData(), source,
                                               ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
        // libzip takes the source over when adding succeeds. After a failure it is still ours, and
        // freeing it deletes the state too, through ReadFile.
        if (index < 0) {
            zip_source_free(source);
            m_report.Note(QStringLiteral("Cannot add %1: %2").arg(item.path, QString::fromLocal8Bit(zip_strerror(m_archive))));
            return 0;
        }
        const auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(m_archive, i, ZIP_CM_DEFLATE, kDeflateLevel);
        zip_file_set_mtime(m_archive, i, item.mtime, 0);
        if (!m_params.password.isEmpty())
            zip_file_set_encryption(m_archive, i, ZIP_EM_TRAD_PKWARE, password.constData());
        if (m_params.trace)
            m_report.Note(QStringLiteral("Adding %1").arg(item.path));
    }
    if (!Commit())
        return 0;
    m_report.Call(EndBatch);
    // Files replaced by a later one of the same name are not counted.
    return static_cast<int>(m_items.size());
}

int Packer::Delete()
{
    if (!OpenWorkCopy(false))
        return 0;
    const MaskMatcher masks(m_params.masks);
    // zip_delete just marks an entry, so the indices do not shift during the loop and this count
    // still serves for the comparison after it.
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    int deleted = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = EntryName(m_archive, i);
        if (!masks.Matches(name))
            continue;
        m_report.Call(BeginFile, 0, name);
        // Returning without Commit drops the marked deletions together with the work copy.
        if (m_report.Stopped())
            return 0;
        if (zip_delete(m_archive, static_cast<zip_uint64_t>(i)) == 0)
            ++deleted;
    }
    if (deleted == 0) {
        m_report.Call(EndBatch);
        return 0;
    }
    // The work copy is not used in this case and goes with the destructor.
    if (deleted == count) {
        // libzip would remove an archive left empty; it stays, as the end record alone.
        QByteArray empty(22, '\0');
        // The signature takes 4 of the 22 bytes; the 18 zero bytes after it stand for no entries,
        // an empty directory and no comment.
        empty[0] = 'P';
        empty[1] = 'K';
        empty[2] = 5;
        empty[3] = 6;
        QString error;
        if (!Files::AtomicWrite(m_params.archive, empty, &error)) {
            WriteFailed(errno);
            m_report.Note(error);
            return 0;
        }
    } else if (!Commit()) {
        return 0;
    }
    m_report.Call(EndBatch);
    return deleted;
}

}  // namespace

int ZipDllExec(const ZipParams& params)
{
    Packer packer(params);
    return params.deleting ? packer.Delete() : packer.Add();
}

int GetZipDllVersion()
{
    return kLibraryVersion;
}

}  // namespace ZipLibraries
