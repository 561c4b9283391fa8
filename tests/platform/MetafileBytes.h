#pragma once
// Enhanced and Windows metafiles laid out record by record, as other programs write them, for the player's tests.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QtEndian>

#include <initializer_list>
#include <utility>
#include <vector>

namespace MetafileBytes {

inline void Append32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
inline void Append16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

// A bitmap info header (40 bytes) of a bottom-up picture.
inline QByteArray DibInfo(int w, int h, int bitCount, int colors = 0)
{
    QByteArray info;
    Append32(info, 40);
    Append32(info, static_cast<quint32>(w));
    Append32(info, static_cast<quint32>(h));
    Append16(info, 1);
    Append16(info, static_cast<quint16>(bitCount));
    for (int i = 0; i < 4; ++i)
        Append32(info, 0);
    Append32(info, static_cast<quint32>(colors));
    Append32(info, 0);
    return info;
}
// A picture's rows as 24-bit bitmap bits, the bottom row first.
inline QByteArray DibBits24(const QImage& picture)
{
    const int stride = (picture.width() * 3 + 3) / 4 * 4;
    QByteArray bits(stride * picture.height(), '\0');
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, picture.height() - 1 - y);
            char* p = bits.data() + y * stride + x * 3;
            p[0] = static_cast<char>(qBlue(c));
            p[1] = static_cast<char>(qGreen(c));
            p[2] = static_cast<char>(qRed(c));
        }
    return bits;
}

// An enhanced metafile of w x h pixels on a 96-per-inch reference device.
class Emf {
public:
    Emf(int w, int h)
    {
        QByteArray h88(88, '\0');
        m_out = h88;
        Put(0, 1);
        Put(4, 88);
        Put(16, static_cast<quint32>(w - 1));
        Put(20, static_cast<quint32>(h - 1));
        Put(32, static_cast<quint32>(qRound(w * 2540.0 / 96) - 1));
        Put(36, static_cast<quint32>(qRound(h * 2540.0 / 96) - 1));
        m_out.replace(40, 4, " EMF");
        Put(44, 0x10000);
        Put(72, 1920);
        Put(76, 1440);
        Put(80, 508);
        Put(84, 381);
        m_records = 1;
    }
    // A record of 32-bit fields.
    Emf& Rec(quint32 type, std::initializer_list<qint32> fields)
    {
        QByteArray body;
        for (qint32 f : fields)
            Append32(body, static_cast<quint32>(f));
        return Raw(type, body);
    }
    // A record with its body as given (padded to four bytes).
    Emf& Raw(quint32 type, QByteArray body)
    {
        while (body.size() % 4)
            body.append('\0');
        Append32(m_out, type);
        Append32(m_out, static_cast<quint32>(8 + body.size()));
        m_out.append(body);
        ++m_records;
        return *this;
    }
    // EMR_EXTTEXTOUTW at (x, y) with the advances given (one per character) and options.
    Emf& Text(int x, int y, const QString& text, int advance, quint32 options = 0, QRect box = {})
    {
        QByteArray body;
        for (int i = 0; i < 4; ++i)
            Append32(body, 0);  // bounds
        Append32(body, 1);      // GM_COMPATIBLE
        Append32(body, 0);
        Append32(body, 0);
        Append32(body, static_cast<quint32>(x));
        Append32(body, static_cast<quint32>(y));
        Append32(body, static_cast<quint32>(text.size()));
        const quint32 offString = 76;
        Append32(body, offString);
        Append32(body, options);
        Append32(body, static_cast<quint32>(box.left()));
        Append32(body, static_cast<quint32>(box.top()));
        Append32(body, static_cast<quint32>(box.left() + box.width()));
        Append32(body, static_cast<quint32>(box.top() + box.height()));
        const quint32 offDx = offString + static_cast<quint32>((text.size() * 2 + 3) / 4 * 4);
        Append32(body, offDx);
        for (QChar c : text)
            Append16(body, c.unicode());
        while ((body.size() + 8) % 4)
            body.append('\0');
        for (qsizetype i = 0; i < text.size(); ++i)
            Append32(body, static_cast<quint32>(advance));
        return Raw(84, body);
    }
    // EMR_EXTCREATEFONTINDIRECTW into slot `index`.
    Emf& Font(int index, int height, const QString& face, int weight = 400, int escapement = 0)
    {
        QByteArray body;
        Append32(body, static_cast<quint32>(index));
        Append32(body, static_cast<quint32>(height));
        Append32(body, 0);
        Append32(body, static_cast<quint32>(escapement));
        Append32(body, static_cast<quint32>(escapement));
        Append32(body, static_cast<quint32>(weight));
        body.append(QByteArray(8, '\0'));
        for (int i = 0; i < 32; ++i)
            Append16(body, i < face.size() ? face[i].unicode() : 0);
        return Raw(82, body);
    }
    // EMR_STRETCHDIBITS of a 24-bit picture filled with one colour into the rectangle.
    Emf& Dib(QRect dest, int w, int h, quint8 r, quint8 g, quint8 b)
    {
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(qRgb(r, g, b));
        return Dib(dest, QRect(0, 0, w, h), picture);
    }
    // EMR_STRETCHDIBITS of the picture as a bottom-up 24-bit bitmap, its `source` rectangle (counted from the
    // bitmap's bottom-left) into `dest`.
    Emf& Dib(QRect dest, QRect source, const QImage& picture)
    {
        const QByteArray info = DibInfo(picture.width(), picture.height(), 24);
        const QByteArray bits = DibBits24(picture);
        QByteArray body;
        for (int v : {dest.left(), dest.top(), dest.right(), dest.bottom(), dest.left(), dest.top(), source.left(),
                      source.top(), source.width(), source.height()})
            Append32(body, static_cast<quint32>(v));
        Append32(body, 80);
        Append32(body, 40);
        Append32(body, 120);
        Append32(body, static_cast<quint32>(bits.size()));
        Append32(body, 0);
        Append32(body, 0x00CC0020);
        Append32(body, static_cast<quint32>(dest.width()));
        Append32(body, static_cast<quint32>(dest.height()));
        body.append(info);
        body.append(bits);
        return Raw(81, body);
    }
    // A bitmap behind a record's fixed part: its header and bits, whose offsets and sizes go to the four fields
    // from `at`.
    struct Bitmap {
        int at;
        QByteArray info, bits;
    };
    // A record whose fixed part is `size` bytes, its 32-bit fields at their offsets in the record, then the bitmaps.
    Emf& Bitmaps(quint32 type, int size, const std::vector<std::pair<int, qint32>>& fields,
                 const std::vector<Bitmap>& bitmaps)
    {
        QByteArray body(size - 8, '\0');
        const auto put = [&body](int at, qint32 v) { qToLittleEndian<qint32>(v, body.data() + at - 8); };
        for (const auto& [at, v] : fields)
            put(at, v);
        QByteArray tail;
        for (const Bitmap& b : bitmaps) {
            const auto offset = static_cast<qint32>(size + tail.size());
            put(b.at, offset);
            put(b.at + 4, static_cast<qint32>(b.info.size()));
            put(b.at + 8, offset + static_cast<qint32>(b.info.size()));
            put(b.at + 12, static_cast<qint32>(b.bits.size()));
            tail += b.info + b.bits;
        }
        return Raw(type, body + tail);
    }
    // The file with its end record and the header's byte and record counts.
    QByteArray Bytes() const
    {
        Emf copy = *this;
        copy.Rec(14, {0, 16, 20});
        copy.Put(48, static_cast<quint32>(copy.m_out.size()));
        copy.Put(52, copy.m_records);
        return copy.m_out;
    }

private:
    void Put(qsizetype at, quint32 v) { qToLittleEndian(v, m_out.data() + at); }
    QByteArray m_out;
    quint32 m_records = 0;
};

// A placeable Windows metafile whose box is w x h units at `inch` units per inch.
class Wmf {
public:
    Wmf(int w, int h, int inch = 96) : m_w(w), m_h(h), m_inch(inch) {}
    // A record of 16-bit parameters in the order they are stored.
    Wmf& Rec(quint16 function, std::initializer_list<int> params)
    {
        QByteArray body;
        for (int p : params)
            Append16(body, static_cast<quint16>(p));
        return Raw(function, body);
    }
    Wmf& Raw(quint16 function, QByteArray body)
    {
        if (body.size() % 2)
            body.append('\0');
        Append32(m_body, static_cast<quint32>(3 + body.size() / 2));
        Append16(m_body, function);
        m_body.append(body);
        return *this;
    }
    Wmf& Color(quint16 function, quint32 rgb)
    {
        QByteArray body;
        Append32(body, rgb);
        return Raw(function, body);
    }
    Wmf& Font(int height, const QByteArray& face, int weight = 400)
    {
        QByteArray body;
        for (int v : {height, 0, 0, 0, weight})
            Append16(body, static_cast<quint16>(v));
        body.append(QByteArray(8, '\0'));
        body.append(face.left(31));
        body.append('\0');
        return Raw(0x02FB, body);
    }
    QByteArray Bytes() const
    {
        QByteArray file;
        Append32(file, 0x9AC6CDD7u);
        Append16(file, 0);
        for (int v : {0, 0, m_w, m_h, m_inch})
            Append16(file, static_cast<quint16>(v));
        Append32(file, 0);
        Append16(file, 0);  // checksum: not checked by players
        QByteArray body = m_body;
        Append32(body, 3);
        Append16(body, 0);  // META_EOF
        Append16(file, 1);
        Append16(file, 9);
        Append16(file, 0x0300);
        Append32(file, static_cast<quint32>((18 + body.size()) / 2));
        Append16(file, 8);
        Append32(file, 0);
        Append16(file, 0);
        file.append(body);
        return file;
    }

private:
    int m_w, m_h, m_inch;
    QByteArray m_body;
};

}  // namespace MetafileBytes
