#pragma once
// Archives that tests build with libzip directly, odd ones included (unsafe names, links, damaged data).
// Header only: the test executables that use it link libzip.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

#include <zip.h>
#include <zlib.h>

#include <ctime>
#include <functional>
#include <sys/stat.h>

namespace ZipFixtures {

struct Item {
    enum Kind { File, Link, Folder };
    Item(QByteArray name, QByteArray data = {}, Kind kind = File) : name(std::move(name)), data(std::move(data)), kind(kind) {}
    Item& Stored()
    {
        store = true;
        return *this;
    }
    Item& Deflated()
    {
        deflate = true;
        return *this;
    }
    Item& Encrypted(QByteArray p)
    {
        password = std::move(p);
        return *this;
    }
    Item& Modified(time_t when)
    {
        mtime = when;
        return *this;
    }
    Item& MadeOnDos()
    {
        dosNames = true;
        return *this;
    }

    QByteArray name;       // as stored
    QByteArray data;       // contents, or the target of a link
    Kind kind = File;
    bool store = false;    // no compression
    bool deflate = false;  // deflated even where that makes it larger (libzip would store it)
    QByteArray password;   // traditional encryption when set
    time_t mtime = 0;      // 0: now
    bool dosNames = false; // made on MS-DOS: the name is stored as given, in the OEM code page
};

// Local noon of a day: no daylight-saving edge near it.
inline time_t Noon(int year, int month, int day)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return mktime(&t);
}

inline bool Build(const QString& path, const QList<Item>& items)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    for (const Item& item : items) {
        zip_int64_t index;
        if (item.kind == Item::Folder) {
            index = zip_dir_add(za, item.name.constData(), ZIP_FL_ENC_GUESS);
        } else {
            // libzip reads the buffer when the archive is written: the item list outlives zip_close.
            zip_source_t* source = zip_source_buffer(za, item.data.constData(), static_cast<zip_uint64_t>(item.data.size()), 0);
            index = zip_file_add(za, item.name.constData(), source, item.dosNames ? ZIP_FL_ENC_CP437 : ZIP_FL_ENC_GUESS);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0) {
            zip_discard(za);
            return false;
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (item.store)
            zip_set_file_compression(za, i, ZIP_CM_STORE, 0);
        else if (item.deflate)
            zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 0);
        if (!item.password.isEmpty())
            zip_file_set_encryption(za, i, ZIP_EM_TRAD_PKWARE, item.password.constData());
        if (item.mtime != 0)
            zip_file_set_mtime(za, i, item.mtime, 0);
        if (item.dosNames)
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_DOS, 0x20);
        else if (item.kind == Item::Link)
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
        else if (item.kind == Item::File)
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16);
    }
    return zip_close(za) == 0;
}

// Entries of the files `files` (name, bytes), in name order, dated `when` (0: now).
inline QList<Item> Items(const QMap<QString, QByteArray>& files, time_t when = 0)
{
    QList<Item> items;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        items.append(Item(QFile::encodeName(it.key()), it.value()).Modified(when));
    return items;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// An archive written as a streaming tool writes it: each local header with general-purpose bit 3 and no sizes or
// CRC, the data, then a data descriptor (with or without its optional signature); the central directory has the
// real values. Made by hand so that it does not depend on libzip's writer. Host: Unix.
struct StreamedItem {
    QByteArray name;
    QByteArray data;
    bool deflate = true;
    bool descriptorSignature = true;
};

inline void PutU16(QByteArray& out, quint32 v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

inline void PutU32(QByteArray& out, quint32 v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

inline QByteArray RawDeflate(const QByteArray& data)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return out;
}

inline bool BuildStreamed(const QString& path, const QList<StreamedItem>& items)
{
    constexpr quint32 kDosTime = (12u << 11), kDosDate = ((2024u - 1980u) << 9) | (3u << 5) | 10u;  // 10/03/2024 12:00
    QByteArray out, central;
    for (const StreamedItem& item : items) {
        const quint32 offset = static_cast<quint32>(out.size());
        const quint32 crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(item.data.constData()),
                                                       static_cast<uInt>(item.data.size())));
        const QByteArray body = item.deflate ? RawDeflate(item.data) : item.data;
        const quint32 method = item.deflate ? 8 : 0;
        PutU32(out, 0x04034B50);
        PutU16(out, 20);
        PutU16(out, 0x0008);
        PutU16(out, method);
        PutU16(out, kDosTime);
        PutU16(out, kDosDate);
        PutU32(out, 0);
        PutU32(out, 0);
        PutU32(out, 0);
        PutU16(out, static_cast<quint32>(item.name.size()));
        PutU16(out, 0);
        out += item.name + body;
        if (item.descriptorSignature)
            PutU32(out, 0x08074B50);
        PutU32(out, crc);
        PutU32(out, static_cast<quint32>(body.size()));
        PutU32(out, static_cast<quint32>(item.data.size()));

        PutU32(central, 0x02014B50);
        PutU16(central, (3u << 8) | 20u);  // made on Unix
        PutU16(central, 20);
        PutU16(central, 0x0008);
        PutU16(central, method);
        PutU16(central, kDosTime);
        PutU16(central, kDosDate);
        PutU32(central, crc);
        PutU32(central, static_cast<quint32>(body.size()));
        PutU32(central, static_cast<quint32>(item.data.size()));
        PutU16(central, static_cast<quint32>(item.name.size()));
        PutU16(central, 0);
        PutU16(central, 0);
        PutU16(central, 0);
        PutU16(central, 0);
        PutU32(central, (0100644u) << 16);
        PutU32(central, offset);
        central += item.name;
    }
    const quint32 centralOffset = static_cast<quint32>(out.size());
    out += central;
    PutU32(out, 0x06054B50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<quint32>(items.size()));
    PutU16(out, static_cast<quint32>(items.size()));
    PutU32(out, static_cast<quint32>(central.size()));
    PutU32(out, centralOffset);
    PutU16(out, 0);
    return WriteAll(path, out);
}

// A crafted archive: one local entry of `data` deflated, and `copies` central entries that all point at it (named
// after `name`, the second and later with a number in front), each declaring `declared` bytes uncompressed (0: the
// data's true size). One copy declaring gigabytes is a bomb as its directory announces it; many copies are the
// overlapping entries that make a few kilobytes write gigabytes.
inline bool BuildShared(const QString& path, const QByteArray& name, const QByteArray& data, int copies,
                        quint32 declared = 0)
{
    const quint32 crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(data.constData()),
                                                   static_cast<uInt>(data.size())));
    const QByteArray body = RawDeflate(data);
    const quint32 size = declared ? declared : static_cast<quint32>(data.size());
    QByteArray out, central;
    PutU32(out, 0x04034B50);
    PutU16(out, 20);
    PutU16(out, 0);
    PutU16(out, 8);
    PutU16(out, 12u << 11);
    PutU16(out, ((2024u - 1980u) << 9) | (3u << 5) | 10u);
    PutU32(out, crc);
    PutU32(out, static_cast<quint32>(body.size()));
    PutU32(out, size);
    PutU16(out, static_cast<quint32>(name.size()));
    PutU16(out, 0);
    out += name + body;
    for (int i = 0; i < copies; ++i) {
        const QByteArray entry = i == 0 ? name : QByteArray::number(i) + name;
        PutU32(central, 0x02014B50);
        PutU16(central, (3u << 8) | 20u);
        PutU16(central, 20);
        PutU16(central, 0);
        PutU16(central, 8);
        PutU16(central, 12u << 11);
        PutU16(central, ((2024u - 1980u) << 9) | (3u << 5) | 10u);
        PutU32(central, crc);
        PutU32(central, static_cast<quint32>(body.size()));
        PutU32(central, size);
        PutU16(central, static_cast<quint32>(entry.size()));
        PutU16(central, 0);
        PutU16(central, 0);
        PutU16(central, 0);
        PutU16(central, 0);
        PutU32(central, (0100644u) << 16);
        PutU32(central, 0);
        central += entry;
    }
    const quint32 centralOffset = static_cast<quint32>(out.size());
    out += central;
    PutU32(out, 0x06054B50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<quint32>(copies));
    PutU16(out, static_cast<quint32>(copies));
    PutU32(out, static_cast<quint32>(central.size()));
    PutU32(out, centralOffset);
    PutU16(out, 0);
    return WriteAll(path, out);
}

// Where the data of the entry whose local header starts at `at` begins.
inline qsizetype DataStart(const QByteArray& archive, qsizetype at = 0)
{
    auto u16 = [&](qsizetype p) { return static_cast<quint8>(archive[p]) | (static_cast<quint8>(archive[p + 1]) << 8); };
    return at + 30 + u16(at + 26) + u16(at + 28);
}

// Names of the entries of an archive, in order, and whether each is deflated.
inline QList<QPair<QString, bool>> Contents(const QString& path)
{
    QList<QPair<QString, bool>> out;
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!za)
        return out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        out.append({QString::fromUtf8(st.name), st.comp_method == ZIP_CM_DEFLATE});
    }
    zip_discard(za);
    return out;
}

// The traditional encryption checks a password against one byte of the entry's random 12-byte header (libzip
// takes the high byte of the CRC or of the DOS time): about one wrong password in 128 gets through to the data,
// which then decrypts to garbage. What a password reads from entry `entry`: -1 when the check refuses it, else the
// bytes the data gives before it ends or fails.
inline qint64 ReadWithPassword(zip_t* za, const char* entry, const QByteArray& password)
{
    zip_file_t* f = zip_fopen_encrypted(za, entry, 0, password.constData());
    if (!f)
        return -1;
    char buffer[4096];
    qint64 total = 0;
    for (zip_int64_t n; (n = zip_fread(f, buffer, sizeof buffer)) > 0;)
        total += n;
    zip_fclose(f);
    return total;
}

// The first password "<prefix><number>" whose reading satisfies `wanted` (given what ReadWithPassword says), or
// nothing after `tries` numbers.
inline QByteArray FindPassword(const QString& path, const char* entry, const QByteArray& prefix,
                               const std::function<bool(qint64)>& wanted, int tries = 1000000)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!za)
        return {};
    QByteArray found;
    for (int i = 0; i < tries && found.isEmpty(); ++i) {
        const QByteArray password = prefix + QByteArray::number(i);
        if (wanted(ReadWithPassword(za, entry, password)))
            found = password;
    }
    zip_discard(za);
    return found;
}

// Whether any of `passwords` gets past the check of entry `entry`.
inline bool AnyPasswordPassesCheck(const QString& path, const char* entry, const QList<QByteArray>& passwords)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!za)
        return false;
    bool passes = false;
    for (const QByteArray& password : passwords)
        passes = passes || ReadWithPassword(za, entry, password) >= 0;
    zip_discard(za);
    return passes;
}

}  // namespace ZipFixtures
