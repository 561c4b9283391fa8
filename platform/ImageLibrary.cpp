/*
 * Reads and writes bundles of named pictures and version texts. Opening loads the whole file and
 * walks its entries once, noting where each picture's data lies; the pictures themselves are
 * decoded from those bytes on each request, so the bytes stay with the library for its whole life.
 * The writer collects encoded items and lays them out field by field in the order the parser reads
 * them, so a change of layout has to be made on both sides.
 */
#include "platform/ImageLibrary.h"

#include "platform/Files.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr char kMagic[] = "TVIMGLIB";
constexpr qsizetype kMagicSize = 8;
constexpr quint32 kFormat = 1;

// A cursor over the bytes. The reading methods do not check the bounds themselves: the caller
// first asks Has for the whole run it is about to read. It keeps a reference, so the array must
// outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}
    bool Has(qsizetype n) const { return n >= 0 && m_pos + n <= m_data.size(); }
    qsizetype Pos() const { return m_pos; }
    void Skip(qsizetype n) { m_pos += n; }
    quint8 U8() { return static_cast<quint8>(m_data[m_pos++]); }
    quint16 U16()
    {
        // Reading through a byte pointer works at any position; fields after a name of odd length
        // are not aligned.
        const quint16 v = qFromLittleEndian<quint16>(m_data.constData() + m_pos);
        m_pos += 2;
        return v;
    }
    quint32 U32()
    {
        const quint32 v = qFromLittleEndian<quint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    QString Utf8(qsizetype n)
    {
        const QString s = QString::fromUtf8(m_data.constData() + m_pos, n);
        m_pos += n;
        return s;
    }

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

void PutU16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void PutU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// ---- reading ----

std::unique_ptr<ImageLibrary> ImageLibrary::Open(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.exists()) {
        if (error)
            *error = QStringLiteral("file not found");
        return nullptr;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    return FromData(file.readAll(), error);
}

std::unique_ptr<ImageLibrary> ImageLibrary::FromData(const QByteArray& data, QString* error)
{
    // The constructor is private, out of reach of std::make_unique, hence the plain new.
    std::unique_ptr<ImageLibrary> library(new ImageLibrary);
    library->m_data = data;
    if (!library->Parse(error))
        return nullptr;
    return library;
}

bool ImageLibrary::IsBundle(const QString& path)
{
    QFile file(path);
    // The length is given so that the literal's closing zero is not compared. A file shorter than
    // the mark reads fewer bytes and does not match.
    return file.open(QIODevice::ReadOnly) && file.read(kMagicSize) == QByteArray(kMagic, kMagicSize);
}

// Walks the entries in file order and stops at the first one that does not fit, with the reason in
// the error. FromData then drops the half-filled library, so a caller gets either the whole bundle
// or none.
bool ImageLibrary::Parse(QString* error)
{
    auto fail = [error](const char* why) {
        if (error)
            *error = QString::fromLatin1(why);
        return false;
    };
    Reader in(m_data);
    // The mark plus eight bytes for the two numbers after it, format and count: a bundle without
    // entries is 16 bytes long.
    if (!in.Has(kMagicSize + 8) || !m_data.startsWith(QByteArray(kMagic, kMagicSize)))
        return fail("not an image library");
    in.Skip(kMagicSize);
    if (in.U32() != kFormat)
        return fail("unknown image library format");
    const quint32 count = in.U32();
    for (quint32 i = 0; i < count; ++i) {
        // One byte of kind and two of name length.
        if (!in.Has(3))
            return fail("image library truncated");
        const quint8 kind = in.U8();
        const quint16 nameLength = in.U16();
        // The name plus width, height and data length (2 + 2 + 4): a name of 5 bytes needs 13 more
        // bytes here.
        if (!in.Has(nameLength + 8))
            return fail("image library truncated");
        const QString name = in.Utf8(nameLength);
        Entry entry;
        entry.name = name.toUpper();
        entry.width = in.U16();
        entry.height = in.U16();
        entry.length = in.U32();
        // Only the position is kept. It counts from the start of m_data, which is why Decode can
        // use it directly.
        entry.offset = in.Pos();
        if (!in.Has(entry.length))
            return fail("image library truncated");
        in.Skip(entry.length);
        switch (static_cast<Kind>(kind)) {
        case Kind::Icon: {
            // The first size of an icon also records its name, so m_iconNames holds each name once
            // however many sizes follow.
            QList<Entry>& sizes = m_icons[entry.name];
            if (sizes.isEmpty())
                m_iconNames.append(entry.name);
            sizes.append(entry);
            break;
        }
        case Kind::Bitmap:
            if (!m_bitmaps.contains(entry.name))
                m_bitmapNames.append(entry.name);
            // A repeated name takes the later entry but keeps its first place in the name list.
            m_bitmaps.insert(entry.name, entry);
            break;
        case Kind::VersionText:
            // The name is the query path, the data its value.
            m_version.insert(name.toLower(), QString::fromUtf8(m_data.constData() + entry.offset, entry.length));
            m_versionPaths.insert(name.toLower(), name);
            break;
        default:
            break;  // kinds of later formats are skipped
        }
    }
    return true;
}

QImage ImageLibrary::Decode(const Entry& entry) const
{
    // The view hands the stored bytes to the decoder without copying them.
    return QImage::fromData(QByteArrayView(m_data.constData() + entry.offset, entry.length), "PNG");
}

bool ImageLibrary::HasIcon(const QString& name) const
{
    return m_icons.contains(name.toUpper());
}

bool ImageLibrary::HasBitmap(const QString& name) const
{
    return m_bitmaps.contains(name.toUpper());
}

QList<QSize> ImageLibrary::IconSizes(const QString& name) const
{
    QList<QSize> sizes;
    for (const Entry& e : m_icons.value(name.toUpper()))
        sizes.append(QSize(e.width, e.height));
    // By area, so 16x16 (256) comes before 32x32 (1024). Sizes of equal area come in no particular
    // order.
    std::sort(sizes.begin(), sizes.end(),
              [](const QSize& a, const QSize& b) { return a.width() * a.height() < b.width() * b.height(); });
    return sizes;
}

// One pass finds all three candidates. With 16, 32 and 48 stored as squares, a request for 24
// takes 32 and shrinks it, and one for 64 takes 48 and enlarges it. Among equal areas the first
// stored wins.
QImage ImageLibrary::Icon(const QString& name, const QSize& size) const
{
    const auto it = m_icons.constFind(name.toUpper());
    if (it == m_icons.cend() || it->isEmpty())
        return {};
    const Entry* exact = nullptr;
    const Entry* larger = nullptr;
    const Entry* largest = nullptr;
    for (const Entry& e : *it) {
        if (e.width == size.width() && e.height == size.height() && !exact)
            exact = &e;
        if (e.width >= size.width() && e.height >= size.height()
            && (!larger || e.width * e.height < larger->width * larger->height))
            larger = &e;
        if (!largest || e.width * e.height > largest->width * largest->height)
            largest = &e;
    }
    const Entry* pick = exact ? exact : larger ? larger : largest;
    QImage image = Decode(*pick);
    // An invalid or empty size asks for no scaling. A default QSize is -1 by -1, which every
    // stored size covers, so the smallest one comes back as stored.
    if (!image.isNull() && size.isValid() && !size.isEmpty() && image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage ImageLibrary::Bitmap(const QString& name) const
{
    const auto it = m_bitmaps.constFind(name.toUpper());
    return it == m_bitmaps.cend() ? QImage() : Decode(*it);
}

QStringList ImageLibrary::Names(Kind kind) const
{
    switch (kind) {
    case Kind::Icon: return m_iconNames;
    case Kind::Bitmap: return m_bitmapNames;
    case Kind::VersionText: {
        // The hash has no order of its own; sorting gives the same list every time.
        QStringList paths = m_versionPaths.values();
        paths.sort(Qt::CaseInsensitive);
        return paths;
    }
    }
    return {};
}

QString ImageLibrary::VersionValue(const QString& path) const
{
    return m_version.value(path.toLower());
}

QHash<QString, QString> ImageLibrary::VersionValues() const
{
    QHash<QString, QString> values;
    // The keys are lower case for lookup, so the path as stored comes from the second map.
    for (auto it = m_version.cbegin(); it != m_version.cend(); ++it)
        values.insert(m_versionPaths.value(it.key()), it.value());
    return values;
}

// ---- writing ----

void ImageLibraryWriter::AddIcon(const QString& name, const QImage& image)
{
    const QString key = name.toUpper();
    // Checked before the image is encoded, so a repeated size costs no PNG work.
    for (const Item& item : m_items)
        if (item.kind == ImageLibrary::Kind::Icon && item.name == key && item.width == image.width()
            && item.height == image.height())
            return;
    m_items.append({ImageLibrary::Kind::Icon, key, image.width(), image.height(), Png(image)});
}

void ImageLibraryWriter::AddBitmap(const QString& name, const QImage& image)
{
    const QString key = name.toUpper();
    for (Item& item : m_items)
        if (item.kind == ImageLibrary::Kind::Bitmap && item.name == key) {
            // Replaced in place, so the bitmap keeps its position in the file.
            item = {ImageLibrary::Kind::Bitmap, key, image.width(), image.height(), Png(image)};
            return;
        }
    m_items.append({ImageLibrary::Kind::Bitmap, key, image.width(), image.height(), Png(image)});
}

void ImageLibraryWriter::SetVersionValue(const QString& path, const QString& value)
{
    for (Item& item : m_items)
        if (item.kind == ImageLibrary::Kind::VersionText && item.name.compare(path, Qt::CaseInsensitive) == 0) {
            // Only the value changes; the path keeps the spelling it was first set with.
            item.data = value.toUtf8();
            return;
        }
    m_items.append({ImageLibrary::Kind::VersionText, path, 0, 0, value.toUtf8()});
}

QByteArray ImageLibraryWriter::Data() const
{
    QByteArray out(kMagic, kMagicSize);
    PutU32(out, kFormat);
    PutU32(out, static_cast<quint32>(m_items.size()));
    for (const Item& item : m_items) {
        // Converted before its length is written, because the length field counts UTF-8 bytes and
        // not characters: "É" counts as 2.
        const QByteArray name = item.name.toUtf8();
        out.append(static_cast<char>(item.kind));
        PutU16(out, static_cast<quint16>(name.size()));
        out.append(name);
        PutU16(out, static_cast<quint16>(item.width));
        PutU16(out, static_cast<quint16>(item.height));
        PutU32(out, static_cast<quint32>(item.data.size()));
        out.append(item.data);
    }
    return out;
}

bool ImageLibraryWriter::Save(const QString& path, QString* error) const
{
    return Files::AtomicWrite(path, Data(), error);
}

QImage ProgramBitmap(const QString& name)
{
    // Immutable once read: the resource cannot change while the program runs.
    static const std::unique_ptr<ImageLibrary> library =
        ImageLibrary::Open(QString::fromLatin1(ProgramPicturesResource));
    // A failed open is remembered too: later calls return null images without trying again.
    return library ? library->Bitmap(name) : QImage();
}
