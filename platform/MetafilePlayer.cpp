#include "platform/MetafilePlayer.h"

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/Win1252.h"

#include <QImage>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPointF>
#include <QRectF>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <cstring>
#include <vector>

namespace MetafilePlayer {

namespace {

// ---- bounded reading --------------------------------------------------------------------------------------------

// A window on the bytes of one record: every read is checked against it, and a read that would leave it marks
// the record damaged.
class Bytes {
public:
    Bytes(const char* data, qsizetype size) : m_data(reinterpret_cast<const uchar*>(data)), m_size(size) {}
    qsizetype Size() const { return m_size; }
    bool Has(qsizetype offset, qsizetype count) const
    {
        return offset >= 0 && count >= 0 && offset <= m_size && count <= m_size - offset;
    }
    quint32 U32(qsizetype at) { return Has(at, 4) ? qFromLittleEndian<quint32>(m_data + at) : Fail<quint32>(); }
    qint32 I32(qsizetype at) { return static_cast<qint32>(U32(at)); }
    quint16 U16(qsizetype at) { return Has(at, 2) ? qFromLittleEndian<quint16>(m_data + at) : Fail<quint16>(); }
    qint16 I16(qsizetype at) { return static_cast<qint16>(U16(at)); }
    quint8 U8(qsizetype at) { return Has(at, 1) ? m_data[at] : Fail<quint8>(); }
    const char* At(qsizetype at) const { return reinterpret_cast<const char*>(m_data + at); }
    bool Damaged() const { return m_damaged; }
    void SetDamaged() { m_damaged = true; }

private:
    template <typename T>
    T Fail()
    {
        m_damaged = true;
        return T();
    }
    const uchar* m_data;
    qsizetype m_size;
    bool m_damaged = false;
};

qint32 I32At(const QByteArray& d, qsizetype at)
{
    return at >= 0 && at + 4 <= d.size() ? qFromLittleEndian<qint32>(d.constData() + at) : 0;
}
qint16 I16At(const QByteArray& d, qsizetype at)
{
    return at >= 0 && at + 2 <= d.size() ? qFromLittleEndian<qint16>(d.constData() + at) : 0;
}
quint16 U16At(const QByteArray& d, qsizetype at) { return static_cast<quint16>(I16At(d, at)); }

int Round(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1.0e8, 1.0e8)));
}

// Millimetres per logical unit of the fixed map modes, 2 to 6 (tenths and hundredths of a millimetre, hundredths
// and thousandths of an inch, twips).
double MmPerUnit(int mode)
{
    switch (mode) {
    case 2: return 0.1;
    case 3: return 0.01;
    case 4: return 0.254;
    case 5: return 0.0254;
    case 6: return 25.4 / 1440;
    default: return 1;
    }
}

TColor ColorOf(quint32 colorRef) { return static_cast<TColor>(colorRef & 0x00FFFFFF); }

// ---- the state of the device context ----------------------------------------------------------------------------

enum class ObjKind { Pen, Brush, Font, Other };

struct LogPen {
    int Style = 0;  // PS_SOLID
    int Width = 0;  // logical; 0 = one device pixel
    TColor Color = clBlack;
};
struct LogBrush {
    int Style = 0;  // BS_SOLID
    TColor Color = clWhite;
    int Hatch = 0;
    // A pattern brush's picture; a monochrome one takes the text colour for its 0 bits and the background
    // colour for its 1 bits when it fills.
    QImage Picture;
    bool Mono = false;
};
struct LogFont {
    int Height = 0;
    int Escapement = 0;
    int Weight = 400;
    bool Italic = false, Underline = false, StrikeOut = false;
    int Charset = 1;
    QString Face = QStringLiteral("Arial");
    bool Device = false;  // a stock font: its height is in device pixels
};
struct Obj {
    ObjKind Kind = ObjKind::Other;
    LogPen Pen;
    LogBrush Brush;
    LogFont Font;
};

struct Dc {
    int MapMode = 1;  // MM_TEXT
    QPointF WinOrg, WinExt{1, 1}, VpOrg, VpExt{1, 1};
    bool WinExtSet = false, VpExtSet = false, VpOrgSet = false;
    LogPen Pen;
    LogBrush Brush;
    LogFont Font{-13, 0, 400, false, false, false, 1, QStringLiteral("Arial"), true};
    TColor TextColor = clBlack;
    TColor BkColor = clWhite;
    int BkMode = 2;  // OPAQUE
    int TextAlign = 0;
    int Rop2 = 13;   // R2_COPYPEN
    int PolyFillMode = 1;  // ALTERNATE
    bool Clockwise = false;  // the arc direction
    bool HasClip = false;
    QRect Clip;      // picture pixels; the bounding box of a clip shape
    bool ClipIsPath = false;
    QPainterPath ClipPath;  // picture pixels
    QPointF Pos;     // logical
};

// ---- device-independent bitmaps ----------------------------------------------------------------------------------

// The most pixels a bitmap of a metafile may have: what Qt's image reader takes at four bytes a pixel (128 MB), for
// the brushes we decode ourselves too. A page at 300 dots per inch has under 9 million.
constexpr qint64 kMaxDibPixels = qint64(1) << 25;

// Whether a bitmap's header asks for a size we draw: both sides positive, the pixels within the limit. Checked
// before any size is computed from them, so that the rows' bytes fit in 64 bits.
bool DibSizeTaken(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxDibPixels && height <= kMaxDibPixels / width;
}

// The fields of an info header of 40 bytes or more that our own decoders read, for a picture of `bitCount` bits a
// pixel that we draw and whose bits hold all its rows; none for any other.
struct DibHeader {
    qint64 Width = 0, Height = 0, Stride = 0;
    bool BottomUp = true;
    quint32 Compression = 0;
    // Where the picture's row `y` (from the top) starts in the bits.
    qint64 RowAt(qint64 y) const { return (BottomUp ? Height - 1 - y : y) * Stride; }
};
std::optional<DibHeader> ReadDibHeader(const char* info, qsizetype infoSize, quint16 bitCount, qsizetype bitsSize)
{
    if (infoSize < 40)
        return std::nullopt;
    const auto* h = reinterpret_cast<const uchar*>(info);
    DibHeader d;
    d.Width = qFromLittleEndian<qint32>(h + 4);
    const qint64 signedHeight = qFromLittleEndian<qint32>(h + 8);
    d.Height = std::abs(signedHeight);
    d.BottomUp = signedHeight > 0;
    d.Compression = qFromLittleEndian<quint32>(h + 16);
    if (qFromLittleEndian<quint16>(h + 14) != bitCount || !DibSizeTaken(d.Width, d.Height))
        return std::nullopt;
    d.Stride = (d.Width * bitCount + 31) / 32 * 4;
    if (d.Stride * d.Height > bitsSize)
        return std::nullopt;
    return d;
}

// A 16-bit bitmap's channels: 5-5-5 without bit fields, else the header's three masks; none for other
// compressions or a header too short for its masks.
struct Channels16 {
    quint32 Red = 0x7C00, Green = 0x03E0, Blue = 0x001F;
};
std::optional<Channels16> ReadChannels16(const char* info, qsizetype infoSize, quint32 compression)
{
    Channels16 c;
    if (compression == 0)
        return c;
    if (compression != 3 || infoSize < 52)
        return std::nullopt;
    const auto* h = reinterpret_cast<const uchar*>(info);
    c.Red = qFromLittleEndian<quint32>(h + 40) & 0xFFFF;
    c.Green = qFromLittleEndian<quint32>(h + 44) & 0xFFFF;
    c.Blue = qFromLittleEndian<quint32>(h + 48) & 0xFFFF;
    return c;
}

// One channel of a 16-bit pixel widened to 8 bits with its top bits repeated below, as the platform draws it:
// a full channel is 255 (shifted alone, 31 of 5 bits would be 248).
int Widened(quint32 pixel, quint32 mask)
{
    if (mask == 0)
        return 0;
    const int width = std::popcount(mask);
    const int value = static_cast<int>((pixel & mask) >> std::countr_zero(mask));
    if (width >= 8)
        return value >> (width - 8);
    int out = 0;
    for (int shift = 8 - width; shift > -width; shift -= width)
        out |= shift >= 0 ? value << shift : value >> -shift;
    return out & 0xFF;
}

// A colour as a 16-bit pixel of one channel's mask: its top bits, as a transfer compares it.
quint32 Narrowed(int value, quint32 mask)
{
    if (mask == 0)
        return 0;
    const int width = std::popcount(mask);
    const quint32 bits = width >= 8 ? static_cast<quint32>(value) << (width - 8)
                                    : static_cast<quint32>(value) >> (8 - width);
    return (bits << std::countr_zero(mask)) & mask;
}

// The picture of a 16-bit bitmap (5-5-5, or bit fields) whose bits hold all its rows; null for any other.
QImage Dib16(const char* info, qsizetype infoSize, const char* bits, qsizetype bitsSize)
{
    const std::optional<DibHeader> d = ReadDibHeader(info, infoSize, 16, bitsSize);
    const std::optional<Channels16> c = d ? ReadChannels16(info, infoSize, d->Compression) : std::nullopt;
    if (!c)
        return {};
    QImage image(static_cast<int>(d->Width), static_cast<int>(d->Height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (qint64 y = 0; y < d->Height; ++y) {
        const auto* in = reinterpret_cast<const uchar*>(bits) + d->RowAt(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (qint64 x = 0; x < d->Width; ++x) {
            const quint32 p = qFromLittleEndian<quint16>(in + 2 * x);
            out[x] = qRgb(Widened(p, c->Red), Widened(p, c->Green), Widened(p, c->Blue));
        }
    }
    return image;
}

// The picture of a bitmap's info header (with its colour table) and bits; null when the header asks for more than
// the bits hold, so that no record makes us allocate beyond its own size.
QImage DecodeDib(const char* info, qsizetype infoSize, const char* bits, qsizetype bitsSize)
{
    if (infoSize < 12 || bitsSize <= 0)
        return {};
    const auto* h = reinterpret_cast<const uchar*>(info);
    qint64 width = 0, height = 0;
    quint32 bitCount = 0, compression = 0;
    if (qFromLittleEndian<quint32>(h) == 12) {
        width = qFromLittleEndian<quint16>(h + 4);
        height = qFromLittleEndian<quint16>(h + 6);
        bitCount = qFromLittleEndian<quint16>(h + 10);
    } else if (infoSize >= 40) {
        width = qFromLittleEndian<qint32>(h + 4);
        height = std::abs(static_cast<qint64>(qFromLittleEndian<qint32>(h + 8)));
        bitCount = qFromLittleEndian<quint16>(h + 14);
        compression = qFromLittleEndian<quint32>(h + 16);
    } else {
        return {};
    }
    if (!DibSizeTaken(width, height))
        return {};
    if (bitCount == 16) {
        // Widened as the platform widens them, not by the image reader's shift.
        const QImage wide = Dib16(info, infoSize, bits, bitsSize);
        if (!wide.isNull())
            return wide;
    }
    const qint64 pixels = width * height;
    if (compression == 1 || compression == 2) {
        // Run-length bits: a run of two bytes gives at most 255 pixels.
        if (pixels > static_cast<qint64>(bitsSize) * 128)
            return {};
    } else if (compression == 0 || compression == 3 || compression == 6) {
        if (bitCount == 0 || bitCount > 32)
            return {};
        const qint64 stride = (width * bitCount + 31) / 32 * 4;
        if (stride * height > bitsSize)
            return {};
    } else {
        return {};  // embedded JPEG or PNG pictures are for printers only
    }
    QByteArray file;
    file.reserve(14 + infoSize + bitsSize);
    file.append("BM", 2);
    char word[4];
    qToLittleEndian(static_cast<quint32>(14 + infoSize + bitsSize), word);
    file.append(word, 4);
    file.append(QByteArray(4, '\0'));
    qToLittleEndian(static_cast<quint32>(14 + infoSize), word);
    file.append(word, 4);
    file.append(info, infoSize);
    file.append(bits, bitsSize);
    return QImage::fromData(file, "BMP");
}

// The bits of a one-bit bitmap as they are (bit 1 index 1), for the brushes that colour them when they fill; null
// for any other bitmap or bits shorter than the header asks for.
QImage MonoDib(const char* info, qsizetype infoSize, const char* bits, qsizetype bitsSize)
{
    const std::optional<DibHeader> d = ReadDibHeader(info, infoSize, 1, bitsSize);
    if (!d || d->Compression != 0)
        return {};
    QImage image(static_cast<int>(d->Width), static_cast<int>(d->Height), QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const qsizetype rowBytes = (d->Width + 7) / 8;
    for (qint64 y = 0; y < d->Height; ++y)
        std::memcpy(image.scanLine(static_cast<int>(y)), bits + d->RowAt(y), static_cast<size_t>(rowBytes));
    return image;
}

// A 32-bit bitmap with the alpha of its fourth bytes, which a blend takes premultiplied (a colour above its alpha
// is held to it); null for any other bitmap, which has no alpha of its own.
QImage AlphaDib(const char* info, qsizetype infoSize, const char* bits, qsizetype bitsSize)
{
    const std::optional<DibHeader> d = ReadDibHeader(info, infoSize, 32, bitsSize);
    if (!d || (d->Compression != 0 && d->Compression != 3))
        return {};
    // Bit fields other than the plain order of the bytes (blue, green, red) are left to the image reader.
    const auto* h = reinterpret_cast<const uchar*>(info);
    if (d->Compression == 3
        && (infoSize < 52 || qFromLittleEndian<quint32>(h + 40) != 0x00FF0000u
            || qFromLittleEndian<quint32>(h + 44) != 0x0000FF00u || qFromLittleEndian<quint32>(h + 48) != 0x000000FFu))
        return {};
    const qint64 width = d->Width, height = d->Height;
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    for (qint64 y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uchar*>(bits) + d->RowAt(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (qint64 x = 0; x < width; ++x, in += 4) {
            const uchar a = in[3];
            out[x] = qRgba(std::min(in[2], a), std::min(in[1], a), std::min(in[0], a), a);
        }
    }
    return image;
}

// The picture with every pixel's opacity scaled by `alpha` (0 to 255), as a blend's constant alpha asks.
QImage Faded(const QImage& picture, int alpha)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            const auto scale = [alpha](int v) { return (v * alpha + 127) / 255; };
            line[x] = qRgba(scale(qRed(c)), scale(qGreen(c)), scale(qBlue(c)), scale(qAlpha(c)));
        }
    }
    return image;
}

// A pixel left out of a picture: clear, and white to a reader that takes no alpha (as over a white page).
constexpr QRgb kClear = 0x00FFFFFF;

// The picture without the pixels of one colour, which a transparent transfer leaves out.
QImage KeyedOut(const QImage& picture, QRgb transparent)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (transparent & 0x00FFFFFF))
                line[x] = kClear;
    }
    return image;
}

// A 16-bit bitmap's picture without the pixels of the transparent colour, compared in the bitmap's own channels:
// widened to 8 bits a channel, a pixel need not equal the colour it stands for. Null when the bitmap is no
// 16-bit one that Dib16 reads.
QImage KeyedOut16(const char* info, qsizetype infoSize, const char* bits, qsizetype bitsSize, QRgb transparent)
{
    QImage image = Dib16(info, infoSize, bits, bitsSize);
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    const std::optional<DibHeader> d = ReadDibHeader(info, infoSize, 16, bitsSize);
    const std::optional<Channels16> c = ReadChannels16(info, infoSize, d->Compression);
    const quint32 used = c->Red | c->Green | c->Blue;
    const quint32 key = Narrowed(qRed(transparent), c->Red) | Narrowed(qGreen(transparent), c->Green)
                        | Narrowed(qBlue(transparent), c->Blue);
    for (qint64 y = 0; y < d->Height; ++y) {
        const auto* in = reinterpret_cast<const uchar*>(bits) + d->RowAt(y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (qint64 x = 0; x < d->Width; ++x)
            if ((qFromLittleEndian<quint16>(in + 2 * x) & used) == key)
                line[x] = kClear;
    }
    return image;
}

// The raster operations of a block transfer: copied, ORed in, ANDed in; and the indexes of the operations that
// leave the destination as it is, make it black and make it white.
constexpr quint32 kSrcCopy = 0x00CC0020, kSrcPaint = 0x00EE0086, kSrcAnd = 0x008800C6;
constexpr quint8 kLeaveDestination = 0xAA, kBlackness = 0x00, kWhiteness = 0xFF;

// A masked transfer's source: where the mask's bit is 1 the foreground operation of `rop` applies, where it is 0
// (or the mask does not reach) the background one; a pixel whose operation leaves the destination is left out,
// black and white are drawn as such, and the others are drawn from the source. The mask's (xMask, yMask) lies on
// the source's (xSrc, ySrc).
QImage Masked(const QImage& source, const QImage& mask, quint32 rop, int xSrc, int ySrc, int xMask, int yMask)
{
    const quint8 fore = static_cast<quint8>(rop >> 16), back = static_cast<quint8>(rop >> 24);
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const qint64 dx = qint64(xMask) - xSrc, dy = qint64(yMask) - ySrc;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const qint64 my = y + dy;
        for (int x = 0; x < image.width(); ++x) {
            const qint64 mx = x + dx;
            const bool set = mx >= 0 && my >= 0 && mx < mask.width() && my < mask.height()
                             && mask.pixelIndex(static_cast<int>(mx), static_cast<int>(my)) != 0;
            const quint8 op = set ? fore : back;
            if (op == kLeaveDestination)
                line[x] = kClear;
            else if (op == kBlackness)
                line[x] = qRgb(0, 0, 0);
            else if (op == kWhiteness)
                line[x] = qRgb(255, 255, 255);
        }
    }
    return image;
}

// The bytes of a colour table after an info header of `infoSize` (bit counts up to 8, and the bit masks of a
// bit-fields picture), from the header alone.
qsizetype ColorTableBytes(const char* info, qsizetype infoSize)
{
    const auto* h = reinterpret_cast<const uchar*>(info);
    if (infoSize >= 40) {
        const quint16 bitCount = qFromLittleEndian<quint16>(h + 14);
        const quint32 compression = qFromLittleEndian<quint32>(h + 16);
        quint32 used = qFromLittleEndian<quint32>(h + 32);
        if (used == 0 && bitCount <= 8)
            used = 1u << bitCount;
        qsizetype bytes = qsizetype(std::min<quint32>(used, 256)) * 4;
        if (compression == 3 && infoSize == 40)
            bytes += 12;
        return bytes;
    }
    if (infoSize >= 12) {
        const quint16 bitCount = qFromLittleEndian<quint16>(h + 10);
        return bitCount <= 8 ? (qsizetype(1) << bitCount) * 3 : 0;
    }
    return 0;
}

// A brush picture's colour for writers and players that fill solid: the mean of its pixels.
TColor MeanColor(const QImage& image)
{
    if (image.isNull())
        return clWhite;
    const QImage one = image.convertToFormat(QImage::Format_RGB32).scaled(1, 1, Qt::IgnoreAspectRatio,
                                                                           Qt::SmoothTransformation);
    const QRgb c = one.pixel(0, 0);
    return static_cast<TColor>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

QRgb RgbOf(TColor color)
{
    const quint32 c = static_cast<quint32>(color);
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// ---- the player common to both formats ----------------------------------------------------------------------------

class Player {
public:
    Player(TCanvas& canvas, bool enhanced) : m_canvas(canvas), m_enhanced(enhanced) {}

    // Enhanced: reference device pixels to picture pixels. Windows: the placeable box or the picture's size.
    double DevScaleX = 1, DevScaleY = 1, DevOffX = 0, DevOffY = 0;
    QSize FrameSize;
    double WmfUnits = 1;  // Windows metafile without a window: picture pixels per logical unit
    QPointF WmfOrigin;    // and the logical point at the picture's top-left

    // ---- mapping
    void Remap()
    {
        const Dc& d = m_dc;
        double sx = 1, sy = 1;
        const int mode = d.MapMode;
        if (!m_enhanced && !d.WinExtSet && (mode == 1 || mode == 7 || mode == 8)) {
            // No window: logical units are the placeable box's.
            m_ax = WmfUnits;
            m_ay = WmfUnits;
            m_bx = -WmfOrigin.x() * WmfUnits;
            m_by = -WmfOrigin.y() * WmfUnits;
            return;
        }
        QPointF vpExt = d.VpExt;
        if (!m_enhanced && !d.VpExtSet)
            vpExt = QPointF(FrameSize.width(), FrameSize.height());
        const bool scaled = mode == 7 || mode == 8 || (!m_enhanced && mode == 1 && d.WinExtSet);
        if (scaled) {
            sx = d.WinExt.x() != 0 ? vpExt.x() / d.WinExt.x() : 1;
            sy = d.WinExt.y() != 0 ? vpExt.y() / d.WinExt.y() : 1;
            if (mode == 7) {
                const double s = std::min(std::abs(sx), std::abs(sy));
                sx = sx < 0 ? -s : s;
                sy = sy < 0 ? -s : s;
            }
        } else if (mode >= 2 && mode <= 6) {
            // Fixed units, y upwards: millimetres per unit onto device pixels per millimetre.
            const double mm = MmPerUnit(mode);
            const double pxPerMmX = m_enhanced ? m_devPxPerMmX : 96 / 25.4;
            const double pxPerMmY = m_enhanced ? m_devPxPerMmY : 96 / 25.4;
            sx = mm * pxPerMmX;
            sy = -mm * pxPerMmY;
        }
        // device = (log - winOrg) * s + vpOrg; picture = device * devScale + devOff
        m_ax = sx * DevScaleX;
        m_ay = sy * DevScaleY;
        m_bx = (d.VpOrg.x() - d.WinOrg.x() * sx) * DevScaleX + DevOffX;
        m_by = (d.VpOrg.y() - d.WinOrg.y() * sy) * DevScaleY + DevOffY;
    }
    void SetDevicePixelsPerMm(double x, double y)
    {
        m_devPxPerMmX = x;
        m_devPxPerMmY = y;
    }
    // The drawing's reach: the picture with a wide margin. Points beyond it are brought to its edge and lines cut
    // at it, so that coordinates far off the picture (as damaged files hold) cost no more than the picture.
    void SetReach(QSize frame)
    {
        const double margin = std::max({frame.width(), frame.height(), 1000}) * 2.0;
        m_reach = QRectF(-margin, -margin, frame.width() + 2 * margin, frame.height() + 2 * margin);
    }
    QPointF F(double x, double y) const { return QPointF(m_ax * x + m_bx, m_ay * y + m_by); }
    QPoint Clamped(QPointF p) const
    {
        return QPoint(Round(std::clamp(p.x(), m_reach.left(), m_reach.right())),
                      Round(std::clamp(p.y(), m_reach.top(), m_reach.bottom())));
    }
    QPoint P(double x, double y) const { return Clamped(F(x, y)); }
    // The part of the segment inside the reach (Liang-Barsky); false when none is.
    bool Cut(QPointF& a, QPointF& b) const
    {
        double t0 = 0, t1 = 1;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - m_reach.left(), m_reach.right() - a.x(), a.y() - m_reach.top(),
                             m_reach.bottom() - a.y()};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0)
                    return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1)
                return false;
        }
        const QPointF start = a;
        a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
        b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
        return true;
    }
    QRect R(double l, double t, double r, double b) const
    {
        const QPoint a = P(l, t), c = P(r, b);
        return QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                     QPoint(std::max(a.x(), c.x()) - 1, std::max(a.y(), c.y()) - 1));
    }
    double ScaleX() const { return std::abs(m_ax); }
    double ScaleY() const { return std::abs(m_ay); }

    Dc& State() { return m_dc; }

    // ---- objects
    void Put(int index, Obj obj)
    {
        if (index < 0 || index > 0xFFFF)
            return;
        m_objects[index] = std::move(obj);
    }
    // The lowest free slot, as Windows metafiles number their objects.
    int FreeSlot() const
    {
        int slot = 0;
        for (const auto& [index, obj] : m_objects) {
            if (index != slot)
                break;
            ++slot;
        }
        return slot;
    }
    void Delete(int index) { m_objects.erase(index); }
    void Select(int index)
    {
        const auto it = m_objects.find(index);
        if (it == m_objects.end())
            return;
        const Obj& o = it->second;
        switch (o.Kind) {
        case ObjKind::Pen: m_dc.Pen = o.Pen; break;
        case ObjKind::Brush: m_dc.Brush = o.Brush; break;
        case ObjKind::Font: m_dc.Font = o.Font; break;
        case ObjKind::Other: break;
        }
    }
    void SelectStock(int stock)
    {
        switch (stock) {
        case 0: m_dc.Brush = LogBrush{0, clWhite, 0, {}, false}; break;
        case 1: m_dc.Brush = LogBrush{0, 0xC0C0C0, 0, {}, false}; break;
        case 2: m_dc.Brush = LogBrush{0, 0x808080, 0, {}, false}; break;
        case 3: m_dc.Brush = LogBrush{0, 0x404040, 0, {}, false}; break;
        case 4: m_dc.Brush = LogBrush{0, clBlack, 0, {}, false}; break;
        case 5: m_dc.Brush = LogBrush{1, clWhite, 0, {}, false}; break;
        case 6: m_dc.Pen = LogPen{0, 0, clWhite}; break;
        case 7: m_dc.Pen = LogPen{0, 0, clBlack}; break;
        case 8: m_dc.Pen = LogPen{5, 0, clBlack}; break;
        case 10: case 11: case 16:
            m_dc.Font = LogFont{-13, 0, 400, false, false, false, 1, QStringLiteral("Courier New"), true};
            break;
        case 12: case 13: case 14: case 17:
            m_dc.Font = LogFont{-13, 0, 400, false, false, false, 1, QStringLiteral("Arial"), true};
            break;
        case 18: m_dc.Brush = LogBrush{0, clWhite, 0, {}, false}; break;
        case 19: m_dc.Pen = LogPen{0, 0, clBlack}; break;
        default: break;
        }
    }

    // ---- saved states
    void Save() { m_saved.push_back(m_dc); }
    void Restore(int which)
    {
        // Negative: relative to the latest; positive: the n-th saved state.
        const qsizetype count = static_cast<qsizetype>(m_saved.size());
        qsizetype index = which < 0 ? count + which : which - 1;
        if (index < 0 || index >= count)
            return;
        m_dc = m_saved[static_cast<size_t>(index)];
        m_saved.resize(static_cast<size_t>(index));
        ApplyClip();
        Remap();
    }

    // ---- clip
    void IntersectClip(double l, double t, double r, double b)
    {
        const QRect q = R(l, t, r, b);
        if (m_dc.HasClip && m_dc.ClipIsPath) {
            QPainterPath box;
            box.addRect(q);
            SetClipPath(m_dc.ClipPath.intersected(box));
            return;
        }
        m_dc.Clip = m_dc.HasClip ? m_dc.Clip.intersected(q) : q;
        m_dc.HasClip = true;
        ApplyClip();
    }
    void ResetClip()
    {
        m_dc.HasClip = false;
        m_dc.ClipIsPath = false;
        m_dc.ClipPath = QPainterPath();
        ApplyClip();
    }
    // The clip combined with a shape in picture pixels: RGN_AND 1, RGN_OR 2, RGN_XOR 3, RGN_DIFF 4, RGN_COPY 5.
    void CombineClip(const QPainterPath& shape, int mode)
    {
        QPainterPath current;
        if (m_dc.HasClip && m_dc.ClipIsPath) {
            current = m_dc.ClipPath;
        } else if (m_dc.HasClip) {
            current.addRect(m_dc.Clip);
        } else {
            // No clip: everything the drawing can reach.
            current.addRect(m_reach);
        }
        QPainterPath result;
        switch (mode) {
        case 1: result = current.intersected(shape); break;
        case 2: result = current.united(shape); break;
        case 3: result = current.united(shape).subtracted(current.intersected(shape)); break;
        case 4: result = current.subtracted(shape); break;
        case 5: result = shape; break;
        default: return;
        }
        SetClipPath(result);
    }
    void SetClipPath(QPainterPath shape)
    {
        shape.setFillRule(Qt::WindingFill);
        m_dc.HasClip = true;
        m_dc.ClipIsPath = true;
        m_dc.ClipPath = shape;
        m_dc.Clip = shape.boundingRect().toAlignedRect();
        ApplyClip();
    }
    void ApplyClip()
    {
        if (m_dc.HasClip && m_dc.ClipIsPath && !m_dc.ClipPath.isEmpty())
            m_canvas.SetClipPath(m_dc.ClipPath);
        else if (m_dc.HasClip)
            m_canvas.SetClipRect(m_dc.Clip.isValid() && !m_dc.ClipIsPath ? m_dc.Clip : QRect(-1000000, -1000000, 0, 0));
        else if (m_canvas.HasClip())
            m_canvas.ClearClip();
    }
    // A point of the reference device (regions are kept in its pixels) in picture pixels.
    QPointF Device(double x, double y) const { return QPointF(x * DevScaleX + DevOffX, y * DevScaleY + DevOffY); }

    // ---- paths: figures in picture pixels, built between the path brackets and then filled, outlined or clipped
    bool InPath() const { return m_inPath; }
    void BeginPath()
    {
        m_path = QPainterPath();
        m_inPath = true;
        m_figureOpen = false;
    }
    void EndPath() { m_inPath = false; }
    void AbortPath()
    {
        m_path = QPainterPath();
        m_inPath = false;
    }
    void CloseFigure()
    {
        if (m_inPath && m_figureOpen)
            m_path.closeSubpath();
        m_figureOpen = false;
    }
    void MoveTo(double x, double y)
    {
        m_dc.Pos = QPointF(x, y);
        if (m_inPath) {
            m_path.moveTo(C(x, y));
            m_figureOpen = true;
        }
    }
    // Lines (`curves`: Bézier triples) from the current position, which moves to their last point.
    void LinesTo(const std::vector<QPointF>& points, bool curves)
    {
        if (points.empty())
            return;
        const bool drawing = !m_inPath;
        if (drawing && !curves) {
            // Straight lines keep the pixels of the canvas's own lines.
            std::vector<QPointF> line;
            line.reserve(points.size() + 1);
            line.push_back(m_dc.Pos);
            line.insert(line.end(), points.begin(), points.end());
            m_dc.Pos = points.back();
            Points(false, line);
            return;
        }
        if (drawing) {
            m_path = QPainterPath();
            m_figureOpen = false;
        }
        Figure(m_dc.Pos);
        AddTo(points, 0, curves);
        m_dc.Pos = points.back();
        if (drawing)
            Finish(false, true);
    }
    // Lines or Bézier curves from their first point; a polygon closes, fills and outlines its figure.
    void Poly(const std::vector<QPointF>& points, bool curves, bool polygon)
    {
        if (points.size() < 2)
            return;
        const bool drawing = !m_inPath;
        if (drawing)
            m_path = QPainterPath();
        m_path.moveTo(C(points[0].x(), points[0].y()));
        AddTo(points, 1, curves);
        if (polygon)
            m_path.closeSubpath();
        m_figureOpen = false;
        if (drawing)
            Finish(polygon, true);
    }
    // Polygons filled as one shape, so that one inside another leaves a hole by the fill mode.
    void Polygons(const std::vector<std::vector<QPointF>>& polygons)
    {
        if (polygons.size() == 1 && !m_inPath) {
            Points(true, polygons[0]);
            return;
        }
        const bool drawing = !m_inPath;
        if (drawing)
            m_path = QPainterPath();
        for (const std::vector<QPointF>& polygon : polygons) {
            if (polygon.size() < 2)
                continue;
            m_path.moveTo(C(polygon[0].x(), polygon[0].y()));
            AddTo(polygon, 1, false);
            m_path.closeSubpath();
        }
        m_figureOpen = false;
        if (drawing)
            Finish(true, true);
    }
    // A rectangle, ellipse or rounded rectangle as a closed figure of the path.
    void ShapeFigure(int kind, double l, double t, double r, double b, double cw, double ch)
    {
        const QPointF a = C(l, t), c = C(r, b);
        const QRectF box = QRectF(a, c).normalized();
        if (kind == 0)
            m_path.addRect(box);
        else if (kind == 1)
            m_path.addEllipse(box);
        else
            m_path.addRoundedRect(box, std::abs(cw * m_ax) / 2, std::abs(ch * m_ay) / 2);
        m_figureOpen = false;
    }
    // An arc of the ellipse in the box from the radial through `start` to the one through `end`, in the arc
    // direction: 0 arc, 1 chord, 2 pie, 3 arc-to (a line from the current position to the arc's start, which
    // moves to its end).
    void Arc(int kind, double l, double t, double r, double b, QPointF start, QPointF end)
    {
        const QRectF box = QRectF(C(l, t), C(r, b)).normalized();
        if (box.width() <= 0 || box.height() <= 0)
            return;
        const QPointF centre = box.center();
        const double rx = box.width() / 2, ry = box.height() / 2;
        // Angles of the radials, counter-clockwise on the picture, measured on the ellipse's own parameter.
        auto angle = [&](QPointF p) {
            const QPointF q = F(p.x(), p.y());
            return std::atan2(-(q.y() - centre.y()) / ry, (q.x() - centre.x()) / rx) * 180 / M_PI;
        };
        const double a0 = angle(start), a1 = angle(end);
        double sweep = std::fmod(a1 - a0 + 720.0, 360.0);
        if (sweep <= 1e-9)
            sweep = 360;
        if (m_dc.Clockwise)
            sweep -= 360;
        const bool drawing = !m_inPath;
        if (drawing) {
            m_path = QPainterPath();
            m_figureOpen = false;
        }
        if (kind == 3) {
            Figure(m_dc.Pos);
            m_path.arcTo(box, a0, sweep);
        } else {
            m_path.arcMoveTo(box, a0);
            m_path.arcTo(box, a0, sweep);
            if (kind == 2)
                m_path.lineTo(centre);
            if (kind != 0)
                m_path.closeSubpath();
        }
        m_figureOpen = kind == 0 || kind == 3;
        if (kind == 3) {
            // The current position goes to the arc's end, in logical units.
            const QPointF e = m_path.currentPosition();
            m_dc.Pos = QPointF(m_ax != 0 ? (e.x() - m_bx) / m_ax : 0, m_ay != 0 ? (e.y() - m_by) / m_ay : 0);
        }
        if (drawing)
            Finish(kind == 1 || kind == 2, true);
    }
    // The path's figures filled and outlined as asked; the path is used up.
    void Finish(bool fill, bool stroke)
    {
        m_path.setFillRule(m_dc.PolyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
        // The pen carries the mix mode, which a fill alone uses too.
        UsePen();
        if (fill)
            UseBrush();
        if (!fill) {
            m_canvas.SetBkMode(m_dc.BkMode == 1 ? bkTransparent : bkOpaque);
            m_canvas.SetBkColor(m_dc.BkColor);
        }
        m_canvas.DrawPath(m_path, fill, stroke);
        m_path = QPainterPath();
        m_figureOpen = false;
    }
    void ClipToPath(int mode)
    {
        QPainterPath shape = m_path;
        shape.setFillRule(m_dc.PolyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
        m_path = QPainterPath();
        CombineClip(shape, mode);
    }
    // The path becomes the area its outline with the pen would cover.
    void WidenPath()
    {
        QPainterPathStroker stroker;
        stroker.setWidth(m_dc.Pen.Width <= 1 ? 1 : std::clamp(m_dc.Pen.Width * ScaleX(), 1.0, 1000.0));
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        m_path = stroker.createStroke(m_path);
        m_figureOpen = false;
    }

    // ---- drawing
    void UsePen()
    {
        const LogPen& p = m_dc.Pen;
        TPen pen;
        pen.Color = p.Color;
        const int style = p.Style & 0xF;
        pen.Style = style <= 6 ? static_cast<TPenStyle>(style) : psSolid;
        pen.Width = p.Width <= 1 ? 1 : std::clamp(Round(p.Width * ScaleX()), 1, 1000);
        pen.Mode = m_dc.Rop2 == 7 ? pmXor : m_dc.Rop2 == 10 ? pmNotXor : pmCopy;
        m_canvas.Pen = pen;
    }
    void UseBrush()
    {
        const LogBrush& b = m_dc.Brush;
        TBrush brush;
        brush.Color = b.Color;
        if (b.Style == 0) {
            brush.Style = bsSolid;
        } else if (b.Style == 2) {
            brush.Style = bsPattern;
            HatchPattern(b.Hatch, brush.Pattern);
        } else if (!b.Picture.isNull()) {
            brush.Style = bsBitmap;
            brush.Bitmap = b.Picture;
            if (b.Mono) {
                brush.Bitmap = MonoPicture(b.Picture);
                brush.Color = MeanColor(brush.Bitmap);
            }
        } else {
            // Null brushes, and pattern brushes without a picture: nothing is filled.
            brush.Style = bsClear;
        }
        m_canvas.Brush = brush;
        m_canvas.SetBkMode(m_dc.BkMode == 1 ? bkTransparent : bkOpaque);
        m_canvas.SetBkColor(m_dc.BkColor);
    }
    // A monochrome brush picture in the colours now set: bit 0 the text colour, bit 1 the background colour
    // (the last one made is kept, as a picture fills many shapes in a row).
    QImage MonoPicture(const QImage& picture)
    {
        const QRgb zero = RgbOf(m_dc.TextColor), one = RgbOf(m_dc.BkColor);
        if (m_mono.Key == picture.cacheKey() && m_mono.Zero == zero && m_mono.One == one)
            return m_mono.Coloured;
        QImage out(picture.size(), QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                out.setPixel(x, y, picture.pixelIndex(x, y) ? one : zero);
        m_mono = {picture.cacheKey(), zero, one, out};
        return out;
    }
    // A block transfer without a source: the destination painted with the brush (PATCOPY), black (BLACKNESS)
    // or white (WHITENESS); other operations are left out.
    void Blt(quint32 rop, double x, double y, double cx, double cy)
    {
        DrawHeldMask();
        const QRect dest = R(x, y, x + cx, y + cy);
        if (dest.isEmpty())
            return;
        if (rop == 0x00F00021) {
            UseBrush();
        } else if (rop == 0x00000042 || rop == 0x00FF0062) {
            TBrush solid;
            solid.Color = rop == 0x00000042 ? clBlack : clWhite;
            m_canvas.Brush = solid;
        } else {
            return;
        }
        m_canvas.FillRect(dest);
    }
    // One pixel of the picture in the colour, at the logical point (office suites end their hatch lines so).
    void Pixel(double x, double y, TColor color)
    {
        TBrush solid;
        solid.Color = color;
        m_canvas.Brush = solid;
        m_canvas.FillRect(QRect(P(x, y), QSize(1, 1)));
    }
    void Shape(int kind, double l, double t, double r, double b, double cw = 0, double ch = 0)
    {
        if (m_inPath) {
            ShapeFigure(kind, l, t, r, b, cw, ch);
            return;
        }
        UsePen();
        UseBrush();
        const QPoint a = P(l, t), c = P(r, b);
        const int x1 = std::min(a.x(), c.x()), x2 = std::max(a.x(), c.x());
        const int y1 = std::min(a.y(), c.y()), y2 = std::max(a.y(), c.y());
        if (kind == 0)
            m_canvas.Rectangle(x1, y1, x2, y2);
        else if (kind == 1)
            m_canvas.Ellipse(x1, y1, x2, y2);
        else
            m_canvas.RoundRect(x1, y1, x2, y2, Round(std::abs(cw * m_ax)), Round(std::abs(ch * m_ay)));
    }
    void Line(double x, double y)
    {
        if (m_inPath) {
            LinesTo({QPointF(x, y)}, false);
            return;
        }
        UsePen();
        m_canvas.SetBkMode(m_dc.BkMode == 1 ? bkTransparent : bkOpaque);
        m_canvas.SetBkColor(m_dc.BkColor);
        QPointF a = F(m_dc.Pos.x(), m_dc.Pos.y()), b = F(x, y);
        m_dc.Pos = QPointF(x, y);
        if (!Cut(a, b))
            return;
        const QPoint from = Clamped(a), to = Clamped(b);
        m_canvas.MoveTo(from.x(), from.y());
        m_canvas.LineTo(to.x(), to.y());
    }
    void Points(bool polygon, const std::vector<QPointF>& points)
    {
        if (points.size() < 2)
            return;
        // In a path the points are a figure of it; a polygon filled by winding goes as a shape of its own.
        if (m_inPath || (polygon && m_dc.PolyFillMode == 2)) {
            Poly(points, false, polygon);
            return;
        }
        QList<QPoint> mapped;
        mapped.reserve(static_cast<qsizetype>(points.size()));
        bool inside = true;
        for (const QPointF& p : points) {
            const QPointF f = F(p.x(), p.y());
            inside = inside && m_reach.contains(f);
            mapped.append(Clamped(f));
        }
        UsePen();
        if (polygon) {
            UseBrush();
            m_canvas.Polygon(mapped);
            return;
        }
        m_canvas.SetBkMode(m_dc.BkMode == 1 ? bkTransparent : bkOpaque);
        m_canvas.SetBkColor(m_dc.BkColor);
        if (inside) {
            m_canvas.Polyline(mapped);
            return;
        }
        // Reaching far off the picture: each segment cut at the reach.
        for (size_t i = 1; i < points.size(); ++i) {
            QPointF a = F(points[i - 1].x(), points[i - 1].y()), b = F(points[i].x(), points[i].y());
            if (Cut(a, b))
                m_canvas.Polyline({Clamped(a), Clamped(b)});
        }
    }

    // A text at the logical reference point; `dx` the logical advances (none: the font's own); `box` the logical
    // opaque or clip rectangle of the options.
    void Text(double x, double y, const QString& text, const std::vector<int>* dx, int options,
              const std::optional<QRectF>& box)
    {
        const LogFont& lf = m_dc.Font;
        TFont font;
        font.Name = lf.Face.isEmpty() ? QStringLiteral("Arial") : lf.Face;
        const double heightScale = lf.Device ? DevScaleY : ScaleY();
        font.Height = lf.Height == 0 ? Round(-13 * DevScaleY) : Round(lf.Height * heightScale);
        if (font.Height == 0)
            font.Height = lf.Height < 0 ? -1 : 1;
        font.Height = std::clamp(font.Height, -4000, 4000);
        font.Style = (lf.Weight >= 600 ? fsBold : 0) | (lf.Italic ? fsItalic : 0) |
                     (lf.Underline ? fsUnderline : 0) | (lf.StrikeOut ? fsStrikeOut : 0);
        font.Color = m_dc.TextColor;
        font.Charset = lf.Charset;
        font.Escapement = lf.Escapement;
        font.PixelsPerInch = 96;
        m_canvas.Font = font;

        const double angle = lf.Escapement / 10.0 * M_PI / 180.0;
        const double ux = std::cos(angle), uy = -std::sin(angle);  // along the baseline
        const double alongScale = std::abs(ux) >= std::abs(uy) ? ScaleX() : ScaleY();
        QList<int> advances;
        if (dx) {
            advances.reserve(text.size());
            double sum = 0;
            int prev = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                sum += i < static_cast<qsizetype>(dx->size()) ? (*dx)[static_cast<size_t>(i)] : 0;
                const int pos = Round(sum * alongScale);
                advances.append(pos - prev);
                prev = pos;
            }
        } else {
            advances = m_canvas.TextAdvances(text);
        }
        int width = 0;
        for (int a : advances)
            width += a;

        QPointF ref(x, y);
        const bool updateCp = m_dc.TextAlign & 1;
        if (updateCp)
            ref = m_dc.Pos;
        const QPoint origin = P(ref.x(), ref.y());
        double ox = 0, oy = 0;
        const int horizontal = m_dc.TextAlign & 6;
        if (horizontal == 6)
            ox = -width / 2.0;
        else if (horizontal == 2)
            ox = -width;
        const int vertical = m_dc.TextAlign & 24;
        if (vertical) {
            const TCanvas::TextMetrics tm = m_canvas.GetTextMetrics();
            oy = vertical == 24 ? -tm.Ascent : -tm.Height;
        }
        // Offsets along the baseline and down from it, turned with the text.
        const double px = origin.x() + ox * ux + oy * (-uy);
        const double py = origin.y() + ox * uy + oy * ux;

        QRect clip;
        bool clipped = false;
        if (box) {
            const QRect b = R(box->left(), box->top(), box->right(), box->bottom());
            if (options & 2) {
                TBrush fill;
                fill.Color = m_dc.BkColor;
                m_canvas.Brush = fill;
                m_canvas.FillRect(b);
            }
            if (options & 4) {
                clip = b;
                clipped = true;
            }
        }
        if (clipped && m_dc.HasClip)
            clip = clip.intersected(m_dc.Clip);
        m_canvas.SetBkColor(m_dc.BkColor);
        m_canvas.SetBkMode(m_dc.BkMode == 1 ? bkTransparent : bkOpaque);
        const bool rtl = m_canvas.TextRightToLeft();
        m_canvas.SetTextRightToLeft(options & 0x80);
        m_canvas.ExtTextOut(Round(px), Round(py), text, advances, clipped ? &clip : nullptr,
                            m_dc.BkMode != 1 && !(options & 2));
        m_canvas.SetTextRightToLeft(rtl);
        if (updateCp) {
            double logical = 0;
            if (dx)
                for (int d : *dx)
                    logical += d;
            else if (alongScale > 0)
                logical = width / alongScale;
            m_dc.Pos = QPointF(ref.x() + logical * ux, ref.y() + logical * uy);
        }
    }

    // A device-independent bitmap (its info header and bits) stretched into the logical rectangle: the source
    // rectangle (counted from the bottom-left of a bottom-up picture when `bottomUp`) is held to the picture, and
    // only the part of the destination it maps to is drawn.
    void Dib(const char* info, qsizetype infoSize, const char* bits, qsizetype bitsSize, int xSrc, int ySrc, int cxSrc,
             int cySrc, double xDest, double yDest, double cxDest, double cyDest, bool bottomUp,
             quint32 rop = kSrcCopy)
    {
        const QImage image = DecodeDib(info, infoSize, bits, bitsSize);
        if (image.isNull())
            return;
        const bool fromBottom = bottomUp && infoSize >= 12
                                && (qFromLittleEndian<quint32>(info) == 12
                                    || (infoSize >= 40 && qFromLittleEndian<qint32>(info + 8) > 0));
        Picture(image, fromBottom, xSrc, ySrc, cxSrc, cySrc, xDest, yDest, cxDest, cyDest, rop);
    }
    // A picture's source rectangle (from its bottom-left when `fromBottom`) stretched into the logical rectangle,
    // by the raster operation `rop`.
    void Picture(QImage image, bool fromBottom, int xSrc, int ySrc, int cxSrc, int cySrc, double xDest, double yDest,
                 double cxDest, double cyDest, quint32 rop = kSrcCopy)
    {
        if (cxSrc > 0 && cySrc > 0) {
            const qint64 top = fromBottom ? qint64(image.height()) - ySrc - cySrc : ySrc;
            const qint64 left = xSrc;
            const qint64 l = std::max<qint64>(left, 0), t = std::max<qint64>(top, 0);
            const qint64 r = std::min<qint64>(left + cxSrc, image.width());
            const qint64 b = std::min<qint64>(top + cySrc, image.height());
            if (r <= l || b <= t)
                return;
            // The destination shrinks with the source, at the scale the record asks for.
            const double kx = cxDest / cxSrc, ky = cyDest / cySrc;
            const double dl = xDest + (l - left) * kx, dr = xDest + (r - left) * kx;
            const double dt = yDest + (t - top) * ky, db = yDest + (b - top) * ky;
            if (l != 0 || t != 0 || r != image.width() || b != image.height())
                image = image.copy(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l),
                                   static_cast<int>(b - t));
            xDest = dl;
            yDest = dt;
            cxDest = dr - dl;
            cyDest = db - dt;
        }
        const QRect dest = R(xDest, yDest, xDest + cxDest, yDest + cyDest);
        if (dest.width() <= 0 || dest.height() <= 0)
            return;
        Transfer(dest, image, rop);
    }
    // Writers without alpha of their own put a picture with transparency as its mask ORed in (its grey the
    // opacity) and then the picture ANDed over it in the same place (white where it is transparent): the pair is
    // drawn as the one picture it stands for. The mask waits for the next record; anything else draws it first as
    // it stands, as every other raster operation of a picture is drawn.
    void Transfer(const QRect& dest, const QImage& image, quint32 rop)
    {
        if (rop == kSrcAnd && !m_heldMask.isNull() && m_heldDest == dest) {
            const QImage mask = (m_heldMask.size() == image.size() ? m_heldMask : m_heldMask.scaled(image.size()))
                                    .convertToFormat(QImage::Format_RGB32);
            QImage combined = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < combined.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(combined.scanLine(y));
                const auto* grey = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
                for (int x = 0; x < combined.width(); ++x)
                    line[x] = (line[x] & 0x00FFFFFF) | (static_cast<QRgb>(qGray(grey[x])) << 24);
            }
            m_heldMask = QImage();
            m_canvas.StretchDraw(dest, combined);
            return;
        }
        DrawHeldMask();
        if (rop == kSrcPaint) {
            m_heldMask = image;
            m_heldDest = dest;
            return;
        }
        m_canvas.StretchDraw(dest, image);
    }
    void DrawHeldMask()
    {
        if (m_heldMask.isNull())
            return;
        m_canvas.StretchDraw(m_heldDest, m_heldMask);
        m_heldMask = QImage();
    }

private:
    // A logical point in whole picture pixels, brought within the reach: the points of paths fall where those of
    // polygons do, so that shapes drawn both ways (as over one another in exclusive-or mode) meet exactly.
    QPointF C(double x, double y) const { return Clamped(F(x, y)); }
    // The path's figure open at the logical point unless one is.
    void Figure(QPointF from)
    {
        if (!m_figureOpen)
            m_path.moveTo(C(from.x(), from.y()));
        m_figureOpen = true;
    }
    void AddTo(const std::vector<QPointF>& points, size_t from, bool curves)
    {
        if (curves) {
            for (size_t i = from; i + 2 < points.size(); i += 3)
                m_path.cubicTo(C(points[i].x(), points[i].y()), C(points[i + 1].x(), points[i + 1].y()),
                               C(points[i + 2].x(), points[i + 2].y()));
        } else {
            for (size_t i = from; i < points.size(); ++i)
                m_path.lineTo(C(points[i].x(), points[i].y()));
        }
        m_figureOpen = true;
    }

    TCanvas& m_canvas;
    bool m_enhanced;
    Dc m_dc;
    QPainterPath m_path;
    struct MonoCache {
        qint64 Key = 0;
        QRgb Zero = 0, One = 0;
        QImage Coloured;
    } m_mono;
    bool m_inPath = false;
    bool m_figureOpen = false;
    std::vector<Dc> m_saved;
    // By slot: kept sparse, as a record may name any slot up to 0xFFFF.
    std::map<int, Obj> m_objects;
    QImage m_heldMask;  // a mask ORed in, waiting for its picture
    QRect m_heldDest;
    double m_ax = 1, m_bx = 0, m_ay = 1, m_by = 0;
    double m_devPxPerMmX = 96 / 25.4, m_devPxPerMmY = 96 / 25.4;
    QRectF m_reach{-2000, -2000, 4000, 4000};
};

QString Utf16(Bytes& rec, qsizetype at, qsizetype chars)
{
    if (chars < 0 || !rec.Has(at, chars * 2)) {
        rec.SetDamaged();
        return {};
    }
    QString s(chars, Qt::Uninitialized);
    for (qsizetype i = 0; i < chars; ++i)
        s[i] = QChar(rec.U16(at + 2 * i));
    return s;
}

QString Ansi(Bytes& rec, qsizetype at, qsizetype chars)
{
    if (chars < 0 || !rec.Has(at, chars)) {
        rec.SetDamaged();
        return {};
    }
    return Win1252::Decode(QByteArray(rec.At(at), chars));
}

// ---- enhanced metafiles -------------------------------------------------------------------------------------------

enum : quint32 {
    EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9, EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12, EMR_SETBRUSHORGEX = 13, EMR_EOF = 14, EMR_SETPIXELV = 15, EMR_SETMAPPERFLAGS = 16, EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20, EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27,
    EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44,
    EMR_ARC = 45, EMR_CHORD = 46, EMR_PIE = 47, EMR_LINETO = 54, EMR_ARCTO = 55, EMR_SETARCDIRECTION = 57,
    EMR_SETMITERLIMIT = 58, EMR_BEGINPATH = 59, EMR_ENDPATH = 60, EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64, EMR_FLATTENPATH = 65, EMR_WIDENPATH = 66,
    EMR_SELECTCLIPPATH = 67, EMR_ABORTPATH = 68, EMR_GDICOMMENT = 70, EMR_EXTSELECTCLIPRGN = 75, EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77, EMR_SETDIBITSTODEVICE = 80, EMR_STRETCHDIBITS = 81, EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94, EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83, EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90, EMR_POLYPOLYGON16 = 91, EMR_EXTCREATEPEN = 95, EMR_SETICMMODE = 98,
    EMR_MASKBLT = 78, EMR_ALPHABLEND = 114, EMR_TRANSPARENTBLT = 116,
};

// The records that draw a picture: a mask held for the next one is drawn before any other.
bool DrawsPicture(quint32 type)
{
    switch (type) {
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_MASKBLT: case EMR_SETDIBITSTODEVICE: case EMR_STRETCHDIBITS:
    case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT:
        return true;
    default:
        return false;
    }
}

bool IsEnhanced(const QByteArray& d) { return d.size() >= 88 && I32At(d, 0) == 1 && d.mid(40, 4) == " EMF"; }

// Points of a poly record: `count` points from `at`, 32-bit or 16-bit coordinates.
bool ReadPoints(Bytes& rec, qsizetype at, quint32 count, bool small, std::vector<QPointF>& out)
{
    const qsizetype step = small ? 4 : 8;
    if (!rec.Has(at, static_cast<qsizetype>(count) * step)) {
        rec.SetDamaged();
        return false;
    }
    out.clear();
    out.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype p = at + static_cast<qsizetype>(i) * step;
        if (small)
            out.emplace_back(rec.I16(p), rec.I16(p + 2));
        else
            out.emplace_back(rec.I32(p), rec.I32(p + 4));
    }
    return true;
}

// A packed bitmap at `at` (info header, colour table, bits to the record's end); false, with the record marked
// damaged, when its header does not fit.
struct PackedDib {
    const char* Info = nullptr;
    qsizetype InfoBytes = 0;
    const char* Bits = nullptr;
    qsizetype BitsBytes = 0;
};
bool ReadPackedDib(Bytes& rec, qsizetype at, PackedDib& out)
{
    const quint32 infoSize = rec.U32(at);
    if (rec.Damaged() || infoSize < 12 || !rec.Has(at, infoSize)) {
        rec.SetDamaged();
        return false;
    }
    const qsizetype table = ColorTableBytes(rec.At(at), infoSize);
    const qsizetype bits = at + infoSize + table;
    if (!rec.Has(bits, 1)) {
        rec.SetDamaged();
        return false;
    }
    out = PackedDib{rec.At(at), infoSize + table, rec.At(bits), rec.Size() - bits};
    return true;
}

// A pattern brush of a bitmap's picture.
Obj PatternBrush(const QImage& picture, bool mono)
{
    Obj o;
    o.Kind = ObjKind::Brush;
    o.Brush.Style = 3;  // BS_PATTERN
    // A monochrome picture keeps its bits (Format_Mono); the others their colours.
    o.Brush.Picture = mono || picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32);
    o.Brush.Mono = mono;
    o.Brush.Color = MeanColor(picture);
    return o;
}

// The fields the block transfers share: the destination, the raster operation (or what stands in its place),
// the source's top-left and where its bitmap's header and bits lie in the record.
struct BltFields {
    double XDest = 0, YDest = 0, CxDest = 0, CyDest = 0;
    quint32 Rop = 0;
    int XSrc = 0, YSrc = 0;
    quint32 OffBmi = 0, CbBmi = 0, OffBits = 0, CbBits = 0;
};
BltFields ReadBlt(Bytes& rec)
{
    const auto at = [&rec](qsizetype offset) { return static_cast<double>(rec.I32(offset)); };
    return BltFields{at(24), at(28), at(32), at(36), rec.U32(40), rec.I32(44), rec.I32(48),
                     rec.U32(84), rec.U32(88), rec.U32(92), rec.U32(96)};
}
// Whether a bitmap's header and bits lie within the record; when not, the record is damaged.
bool BitmapFits(Bytes& rec, quint32 offBmi, quint32 cbBmi, quint32 offBits, quint32 cbBits)
{
    if (rec.Has(offBmi, cbBmi) && rec.Has(offBits, cbBits))
        return true;
    rec.SetDamaged();
    return false;
}

Result PlayEnhancedRecords(const QByteArray& data, Player& player, QSize frameSize)
{
    Result result;
    result.Known = true;
    // The reference device: its pixels per millimetre, and the frame's top-left in it.
    const double devX = I32At(data, 72), devY = I32At(data, 76), mmX = I32At(data, 80), mmY = I32At(data, 84);
    const double pxPerMmX = devX > 0 && mmX > 0 ? devX / mmX : 96 / 25.4;
    const double pxPerMmY = devY > 0 && mmY > 0 ? devY / mmY : 96 / 25.4;
    player.SetDevicePixelsPerMm(pxPerMmX, pxPerMmY);
    player.DevScaleX = 96 / 25.4 / pxPerMmX;
    player.DevScaleY = 96 / 25.4 / pxPerMmY;
    // Negated as doubles: a frame at INT_MIN has no int opposite.
    player.DevOffX = -static_cast<double>(I32At(data, 24)) * 96.0 / 2540;
    player.DevOffY = -static_cast<double>(I32At(data, 28)) * 96.0 / 2540;
    player.FrameSize = frameSize;
    player.SetReach(frameSize);
    player.Remap();

    std::vector<QPointF> points;
    std::vector<std::vector<QPointF>> polygons;
    qsizetype offset = 0;
    while (offset < data.size()) {
        if (data.size() - offset < 8)
            return result;
        const quint32 type = qFromLittleEndian<quint32>(data.constData() + offset);
        const quint32 size = qFromLittleEndian<quint32>(data.constData() + offset + 4);
        if (size < 8 || size > static_cast<quint64>(data.size() - offset))
            return result;  // a record that does not fit ends the picture
        Bytes rec(data.constData() + offset, size);
        offset += size;
        ++result.Records;
        Dc& dc = player.State();
        if (!DrawsPicture(type))
            player.DrawHeldMask();
        switch (type) {
        case EMR_HEADER: break;
        case EMR_EOF: result.Complete = true; return result;
        case EMR_SETMAPMODE: dc.MapMode = rec.I32(8); player.Remap(); break;
        case EMR_SETWINDOWEXTEX:
            dc.WinExt = QPointF(rec.I32(8), rec.I32(12));
            dc.WinExtSet = true;
            player.Remap();
            break;
        case EMR_SETWINDOWORGEX: dc.WinOrg = QPointF(rec.I32(8), rec.I32(12)); player.Remap(); break;
        case EMR_SETVIEWPORTEXTEX:
            dc.VpExt = QPointF(rec.I32(8), rec.I32(12));
            dc.VpExtSet = true;
            player.Remap();
            break;
        case EMR_SETVIEWPORTORGEX: dc.VpOrg = QPointF(rec.I32(8), rec.I32(12)); player.Remap(); break;
        case EMR_SETBKMODE: dc.BkMode = rec.I32(8); break;
        case EMR_SETROP2: dc.Rop2 = rec.I32(8); break;
        case EMR_SETTEXTALIGN: dc.TextAlign = rec.I32(8); break;
        case EMR_SETTEXTCOLOR: dc.TextColor = ColorOf(rec.U32(8)); break;
        case EMR_SETBKCOLOR: dc.BkColor = ColorOf(rec.U32(8)); break;
        case EMR_MOVETOEX: {
            const double x = rec.I32(8), y = rec.I32(12);
            if (!rec.Damaged())
                player.MoveTo(x, y);
            break;
        }
        case EMR_SETPOLYFILLMODE: dc.PolyFillMode = rec.I32(8); break;
        case EMR_SETARCDIRECTION: dc.Clockwise = rec.I32(8) == 2; break;
        // Settings with nothing to draw here.
        case EMR_SETBRUSHORGEX: case EMR_SETMAPPERFLAGS: case EMR_SETSTRETCHBLTMODE: case EMR_SETMITERLIMIT:
        case EMR_GDICOMMENT: case EMR_SETICMMODE: case EMR_FLATTENPATH:
            break;
        case EMR_BEGINPATH: player.BeginPath(); break;
        case EMR_ENDPATH: player.EndPath(); break;
        case EMR_ABORTPATH: player.AbortPath(); break;
        case EMR_CLOSEFIGURE: player.CloseFigure(); break;
        case EMR_WIDENPATH: player.WidenPath(); break;
        case EMR_FILLPATH: case EMR_STROKEPATH: case EMR_STROKEANDFILLPATH:
            player.EndPath();
            player.Finish(type != EMR_STROKEPATH, type != EMR_FILLPATH);
            break;
        case EMR_SELECTCLIPPATH: {
            const int mode = rec.I32(8);
            if (!rec.Damaged()) {
                player.EndPath();
                player.ClipToPath(mode);
            }
            break;
        }
        case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_ARCTO: {
            const double l = rec.I32(8), t = rec.I32(12), r = rec.I32(16), b = rec.I32(20);
            const QPointF start(rec.I32(24), rec.I32(28)), end(rec.I32(32), rec.I32(36));
            if (!rec.Damaged())
                player.Arc(type == EMR_ARC ? 0 : type == EMR_CHORD ? 1 : type == EMR_PIE ? 2 : 3, l, t, r, b, start,
                           end);
            break;
        }
        case EMR_SETPIXELV: {
            const double x = rec.I32(8), y = rec.I32(12);
            const TColor color = ColorOf(rec.U32(16));
            if (!rec.Damaged())
                player.Pixel(x, y, color);
            break;
        }
        case EMR_LINETO: {
            const double x = rec.I32(8), y = rec.I32(12);
            if (!rec.Damaged())
                player.Line(x, y);
            break;
        }
        case EMR_INTERSECTCLIPRECT: {
            const double l = rec.I32(8), t = rec.I32(12), r = rec.I32(16), b = rec.I32(20);
            if (!rec.Damaged())
                player.IntersectClip(l, t, r, b);
            break;
        }
        case EMR_EXTSELECTCLIPRGN: {
            // A region of rectangles in the reference device's pixels combined with the clip; none with the copy
            // mode removes the clip.
            const quint32 cbRgn = rec.U32(8);
            const int mode = rec.I32(12);
            if (rec.Damaged())
                break;
            if (cbRgn == 0) {
                if (mode == 5)
                    player.ResetClip();
                break;
            }
            const quint32 count = rec.U32(24);
            if (rec.Damaged() || count > cbRgn / 16 || !rec.Has(48, static_cast<qsizetype>(count) * 16)) {
                rec.SetDamaged();
                break;
            }
            QPainterPath region;
            for (quint32 i = 0; i < count; ++i) {
                const qsizetype at = 48 + static_cast<qsizetype>(i) * 16;
                region.addRect(QRectF(player.Device(rec.I32(at), rec.I32(at + 4)),
                                      player.Device(rec.I32(at + 8), rec.I32(at + 12))).normalized());
            }
            region.setFillRule(Qt::WindingFill);
            player.CombineClip(region, mode);
            break;
        }
        case EMR_SAVEDC: player.Save(); break;
        case EMR_RESTOREDC: player.Restore(rec.I32(8)); break;
        case EMR_SELECTOBJECT: {
            const quint32 index = rec.U32(8);
            if (index & 0x80000000u)
                player.SelectStock(static_cast<int>(index & 0x7FFFFFFF));
            else
                player.Select(static_cast<int>(std::min<quint32>(index, 0x10000)));
            break;
        }
        case EMR_DELETEOBJECT: player.Delete(static_cast<int>(std::min<quint32>(rec.U32(8), 0x10000))); break;
        case EMR_CREATEPEN: {
            Obj o;
            o.Kind = ObjKind::Pen;
            const quint32 index = rec.U32(8);
            o.Pen = LogPen{static_cast<int>(rec.U32(12)), rec.I32(16), ColorOf(rec.U32(24))};
            if (!rec.Damaged())
                player.Put(static_cast<int>(std::min<quint32>(index, 0x10000)), o);
            break;
        }
        case EMR_EXTCREATEPEN: {
            Obj o;
            o.Kind = ObjKind::Pen;
            const quint32 index = rec.U32(8);
            const quint32 style = rec.U32(28);
            o.Pen = LogPen{static_cast<int>(style & 0xF), rec.I32(32), ColorOf(rec.U32(40))};
            // A geometric pen of a null brush draws nothing.
            if (rec.U32(36) == 1)
                o.Pen.Style = 5;
            if (!rec.Damaged())
                player.Put(static_cast<int>(std::min<quint32>(index, 0x10000)), o);
            break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            Obj o;
            o.Kind = ObjKind::Brush;
            const quint32 index = rec.U32(8);
            o.Brush = LogBrush{static_cast<int>(rec.U32(12)), ColorOf(rec.U32(16)), static_cast<int>(rec.U32(20)), {},
                               false};
            if (!rec.Damaged())
                player.Put(static_cast<int>(std::min<quint32>(index, 0x10000)), o);
            break;
        }
        case EMR_EXTCREATEFONTINDIRECTW: {
            Obj o;
            o.Kind = ObjKind::Font;
            const quint32 index = rec.U32(8);
            LogFont& f = o.Font;
            f.Device = false;
            f.Height = rec.I32(12);
            // Whole turns left out: any 32-bit angle is then one a text can be turned by.
            f.Escapement = rec.I32(20) % 3600;
            f.Weight = rec.I32(28);
            f.Italic = rec.U8(32);
            f.Underline = rec.U8(33);
            f.StrikeOut = rec.U8(34);
            f.Charset = rec.U8(35);
            QString face;
            for (int i = 0; i < 32 && rec.Has(40 + 2 * i, 2); ++i) {
                const quint16 c = rec.U16(40 + 2 * i);
                if (c == 0)
                    break;
                face.append(QChar(c));
            }
            f.Face = face;
            if (!rec.Damaged())
                player.Put(static_cast<int>(std::min<quint32>(index, 0x10000)), o);
            break;
        }
        case EMR_RECTANGLE:
        case EMR_ELLIPSE: {
            const double l = rec.I32(8), t = rec.I32(12), r = rec.I32(16), b = rec.I32(20);
            if (!rec.Damaged())
                player.Shape(type == EMR_RECTANGLE ? 0 : 1, l, t, r, b);
            break;
        }
        case EMR_ROUNDRECT: {
            const double l = rec.I32(8), t = rec.I32(12), r = rec.I32(16), b = rec.I32(20);
            const double cw = rec.I32(24), ch = rec.I32(28);
            if (!rec.Damaged())
                player.Shape(2, l, t, r, b, cw, ch);
            break;
        }
        case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYGON16: case EMR_POLYLINE16:
        case EMR_POLYLINETO: case EMR_POLYLINETO16:
        case EMR_POLYBEZIER: case EMR_POLYBEZIER16: case EMR_POLYBEZIERTO: case EMR_POLYBEZIERTO16: {
            const bool small = type >= EMR_POLYBEZIER16;
            const bool curves = type == EMR_POLYBEZIER || type == EMR_POLYBEZIER16 || type == EMR_POLYBEZIERTO
                                || type == EMR_POLYBEZIERTO16;
            const bool fromCurrent = type == EMR_POLYLINETO || type == EMR_POLYLINETO16 || type == EMR_POLYBEZIERTO
                                     || type == EMR_POLYBEZIERTO16;
            const quint32 count = rec.U32(24);
            if (rec.Damaged() || !ReadPoints(rec, 28, count, small, points))
                break;
            if (fromCurrent)
                player.LinesTo(points, curves);
            else if (curves)
                player.Poly(points, true, false);
            else
                player.Points(type == EMR_POLYGON || type == EMR_POLYGON16, points);
            break;
        }
        case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
            const bool small = type == EMR_POLYPOLYLINE16 || type == EMR_POLYPOLYGON16;
            const bool polygon = type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
            const quint32 polys = rec.U32(24);
            const quint32 total = rec.U32(28);
            if (rec.Damaged() || !rec.Has(32, static_cast<qsizetype>(polys) * 4)) {
                rec.SetDamaged();
                break;
            }
            qsizetype at = 32 + static_cast<qsizetype>(polys) * 4;
            quint64 used = 0;
            polygons.clear();
            for (quint32 i = 0; i < polys && !rec.Damaged(); ++i) {
                const quint32 n = rec.U32(32 + static_cast<qsizetype>(i) * 4);
                used += n;
                if (used > total || !ReadPoints(rec, at, n, small, points)) {
                    rec.SetDamaged();
                    break;
                }
                at += static_cast<qsizetype>(n) * (small ? 4 : 8);
                if (polygon)
                    polygons.push_back(points);
                else
                    player.Points(false, points);
            }
            if (polygon && !rec.Damaged())
                player.Polygons(polygons);
            break;
        }
        case EMR_EXTTEXTOUTA:
        case EMR_EXTTEXTOUTW: {
            const double x = rec.I32(36), y = rec.I32(40);
            const quint32 chars = rec.U32(44);
            const quint32 offString = rec.U32(48);
            const quint32 options = rec.U32(52);
            const QRectF box(QPointF(rec.I32(56), rec.I32(60)), QPointF(rec.I32(64), rec.I32(68)));
            const quint32 offDx = rec.U32(72);
            if (rec.Damaged() || chars > 0x100000)
                break;
            const QString text = type == EMR_EXTTEXTOUTW ? Utf16(rec, offString, chars) : Ansi(rec, offString, chars);
            std::vector<int> dx;
            const bool hasDx = offDx != 0 && rec.Has(offDx, static_cast<qsizetype>(chars) * 4);
            if (hasDx) {
                dx.reserve(chars);
                for (quint32 i = 0; i < chars; ++i)
                    dx.push_back(rec.I32(offDx + static_cast<qsizetype>(i) * 4));
            }
            if (rec.Damaged() || text.isEmpty())
                break;
            const bool hasBox = (options & 6) && box.right() > box.left() && box.bottom() > box.top();
            player.Text(x, y, text, hasDx ? &dx : nullptr, static_cast<int>(options),
                        hasBox ? std::optional<QRectF>(box) : std::nullopt);
            break;
        }
        case EMR_STRETCHDIBITS: {
            const double xDest = rec.I32(24), yDest = rec.I32(28);
            const int xSrc = rec.I32(32), ySrc = rec.I32(36), cxSrc = rec.I32(40), cySrc = rec.I32(44);
            const quint32 offBmi = rec.U32(48), cbBmi = rec.U32(52), offBits = rec.U32(56), cbBits = rec.U32(60);
            const quint32 rop = rec.U32(68);
            const double cxDest = rec.I32(72), cyDest = rec.I32(76);
            if (rec.Damaged())
                break;
            if (!rec.Has(offBmi, cbBmi) || !rec.Has(offBits, cbBits)) {
                rec.SetDamaged();
                break;
            }
            player.Dib(rec.At(offBmi), cbBmi, rec.At(offBits), cbBits, xSrc, ySrc, cxSrc, cySrc, xDest, yDest, cxDest,
                       cyDest, true, rop);
            break;
        }
        case EMR_SETDIBITSTODEVICE: {
            const double xDest = rec.I32(24), yDest = rec.I32(28);
            const int xSrc = rec.I32(32), ySrc = rec.I32(36), cxSrc = rec.I32(40), cySrc = rec.I32(44);
            const quint32 offBmi = rec.U32(48), cbBmi = rec.U32(52), offBits = rec.U32(56), cbBits = rec.U32(60);
            if (rec.Damaged())
                break;
            if (!rec.Has(offBmi, cbBmi) || !rec.Has(offBits, cbBits)) {
                rec.SetDamaged();
                break;
            }
            player.Dib(rec.At(offBmi), cbBmi, rec.At(offBits), cbBits, xSrc, ySrc, cxSrc, cySrc, xDest, yDest, cxSrc,
                       cySrc, true);
            break;
        }
        case EMR_BITBLT:
        case EMR_STRETCHBLT: {
            const BltFields f = ReadBlt(rec);
            int cxSrc = static_cast<int>(f.CxDest), cySrc = static_cast<int>(f.CyDest);
            if (type == EMR_STRETCHBLT) {
                cxSrc = rec.I32(100);
                cySrc = rec.I32(104);
            }
            if (rec.Damaged())
                break;
            if (f.CbBmi == 0) {
                // No source: the destination painted with the brush, black or white.
                player.Blt(f.Rop, f.XDest, f.YDest, f.CxDest, f.CyDest);
                break;
            }
            if (!BitmapFits(rec, f.OffBmi, f.CbBmi, f.OffBits, f.CbBits))
                break;
            player.Dib(rec.At(f.OffBmi), f.CbBmi, rec.At(f.OffBits), f.CbBits, f.XSrc, f.YSrc, cxSrc, cySrc, f.XDest,
                       f.YDest, f.CxDest, f.CyDest, false, f.Rop);
            break;
        }
        case EMR_ALPHABLEND:
        case EMR_TRANSPARENTBLT: {
            // As a stretched transfer, with the blend function or the transparent colour in place of the raster
            // operation.
            const BltFields f = ReadBlt(rec);
            const int cxSrc = rec.I32(100), cySrc = rec.I32(104);
            if (rec.Damaged() || !BitmapFits(rec, f.OffBmi, f.CbBmi, f.OffBits, f.CbBits))
                break;
            const char *info = rec.At(f.OffBmi), *bits = rec.At(f.OffBits);
            QImage picture;
            if (type == EMR_ALPHABLEND) {
                // Blend operation, flags, the constant alpha, and whether the bitmap's own alpha counts.
                const int constant = static_cast<int>((f.Rop >> 16) & 0xFF);
                if ((f.Rop >> 24) & 1)
                    picture = AlphaDib(info, f.CbBmi, bits, f.CbBits);
                if (picture.isNull())
                    picture = DecodeDib(info, f.CbBmi, bits, f.CbBits);
                if (!picture.isNull() && constant != 255)
                    picture = Faded(picture, constant);
            } else {
                const QRgb key = RgbOf(ColorOf(f.Rop));
                picture = KeyedOut16(info, f.CbBmi, bits, f.CbBits, key);
                if (picture.isNull()) {
                    picture = DecodeDib(info, f.CbBmi, bits, f.CbBits);
                    if (!picture.isNull())
                        picture = KeyedOut(picture, key);
                }
            }
            if (!picture.isNull())
                player.Picture(picture, false, f.XSrc, f.YSrc, cxSrc, cySrc, f.XDest, f.YDest, f.CxDest, f.CyDest);
            break;
        }
        case EMR_MASKBLT: {
            const BltFields f = ReadBlt(rec);
            const int xMask = rec.I32(100), yMask = rec.I32(104);
            const quint32 offMaskBmi = rec.U32(112), cbMaskBmi = rec.U32(116), offMaskBits = rec.U32(120),
                          cbMaskBits = rec.U32(124);
            if (rec.Damaged() || !BitmapFits(rec, f.OffBmi, f.CbBmi, f.OffBits, f.CbBits)
                || !BitmapFits(rec, offMaskBmi, cbMaskBmi, offMaskBits, cbMaskBits))
                break;
            if (f.CbBmi == 0) {
                // No source: without a mask, the destination painted as a transfer without one paints it.
                if (cbMaskBmi == 0)
                    player.Blt(f.Rop & 0x00FFFFFF, f.XDest, f.YDest, f.CxDest, f.CyDest);
                break;
            }
            QImage picture = DecodeDib(rec.At(f.OffBmi), f.CbBmi, rec.At(f.OffBits), f.CbBits);
            if (picture.isNull())
                break;
            if (cbMaskBmi != 0) {
                // A mask that is no monochrome bitmap is an error: nothing is drawn.
                const QImage mask = MonoDib(rec.At(offMaskBmi), cbMaskBmi, rec.At(offMaskBits), cbMaskBits);
                if (mask.isNull())
                    break;
                picture = Masked(picture, mask, f.Rop, f.XSrc, f.YSrc, xMask, yMask);
            }
            player.Picture(picture, false, f.XSrc, f.YSrc, static_cast<int>(f.CxDest), static_cast<int>(f.CyDest),
                           f.XDest, f.YDest, f.CxDest, f.CyDest);
            break;
        }
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT: {
            const quint32 index = rec.U32(8), usage = rec.U32(12);
            const quint32 offBmi = rec.U32(16), cbBmi = rec.U32(20), offBits = rec.U32(24), cbBits = rec.U32(28);
            if (rec.Damaged())
                break;
            if (!rec.Has(offBmi, cbBmi) || !rec.Has(offBits, cbBits)) {
                rec.SetDamaged();
                break;
            }
            // A monochrome brush, or a one-bit one whose colours index a palette we do not keep, takes the text
            // and background colours.
            QImage picture = type == EMR_CREATEMONOBRUSH || usage == 1
                                 ? MonoDib(rec.At(offBmi), cbBmi, rec.At(offBits), cbBits) : QImage();
            const bool mono = !picture.isNull();
            if (!mono)
                picture = DecodeDib(rec.At(offBmi), cbBmi, rec.At(offBits), cbBits);
            player.Put(static_cast<int>(std::min<quint32>(index, 0x10000)), PatternBrush(picture, mono));
            break;
        }
        default:
            ++result.Skipped;
            break;
        }
        if (rec.Damaged())
            return result;
    }
    return result;
}

Result PlayEnhanced(const QByteArray& data, TCanvas& canvas, QSize frameSize)
{
    Player player(canvas, true);
    const Result result = PlayEnhancedRecords(data, player, frameSize);
    player.DrawHeldMask();
    return result;
}

// ---- Windows metafiles --------------------------------------------------------------------------------------------

enum : quint16 {
    META_EOF = 0x0000, META_SAVEDC = 0x001E, META_CREATEPALETTE = 0x00F7, META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103, META_SETROP2 = 0x0104, META_SETPOLYFILLMODE = 0x0106, META_SETSTRETCHBLTMODE = 0x0107,
    META_RESTOREDC = 0x0127, META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E, META_DIBCREATEPATTERNBRUSH = 0x0142, META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9, META_SETBKCOLOR = 0x0201, META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C, META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E, META_LINETO = 0x0213, META_MOVETO = 0x0214, META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB, META_CREATEBRUSHINDIRECT = 0x02FC, META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325, META_INTERSECTCLIPRECT = 0x0416, META_ELLIPSE = 0x0418, META_RECTANGLE = 0x041B,
    META_TEXTOUT = 0x0521, META_POLYPOLYGON = 0x0538, META_ROUNDRECT = 0x061C, META_ESCAPE = 0x0626,
    META_CREATEREGION = 0x06FF, META_ARC = 0x0817, META_PIE = 0x081A, META_CHORD = 0x0830,
    META_EXTTEXTOUT = 0x0A32, META_DIBSTRETCHBLT = 0x0B41, META_STRETCHDIB = 0x0F43, META_DIBBITBLT = 0x0940,
    META_SETDIBTODEV = 0x0D33,
};

bool IsPlaceable(const QByteArray& d)
{
    return d.size() >= 22 + 18 && static_cast<quint32>(I32At(d, 0)) == 0x9AC6CDD7u;
}
bool IsPlainWindows(const QByteArray& d)
{
    const quint16 type = U16At(d, 0), header = U16At(d, 2), version = U16At(d, 4);
    return d.size() >= 18 && (type == 1 || type == 2) && header == 9 && (version == 0x0100 || version == 0x0300);
}

// Where the records of a Windows metafile start; -1 when the bytes are none.
qsizetype WindowsRecords(const QByteArray& d)
{
    if (IsPlaceable(d))
        return 22 + 2 * qsizetype(U16At(d, 24));
    if (IsPlainWindows(d))
        return 2 * qsizetype(U16At(d, 2));
    return -1;
}

// The first window extent of a plain Windows metafile, walking the records without drawing.
QSize FirstWindowExtent(const QByteArray& d, qsizetype offset)
{
    while (offset >= 0 && d.size() - offset >= 6) {
        const quint32 words = static_cast<quint32>(I32At(d, offset));
        const quint16 function = U16At(d, offset + 4);
        if (words < 3 || words > static_cast<quint64>(d.size() - offset) / 2 || function == META_EOF)
            break;
        if (function == META_SETWINDOWEXT && words >= 5)
            return QSize(std::abs(I16At(d, offset + 8)), std::abs(I16At(d, offset + 6)));
        offset += static_cast<qsizetype>(words) * 2;
    }
    return {};
}

Result PlayWindowsRecords(const QByteArray& data, Player& player, QSize frameSize)
{
    Result result;
    result.Known = true;
    player.FrameSize = frameSize;
    player.SetReach(frameSize);
    if (IsPlaceable(data)) {
        const int inch = U16At(data, 14) ? U16At(data, 14) : 1440;
        player.WmfUnits = 96.0 / inch;
        player.WmfOrigin = QPointF(I16At(data, 6), I16At(data, 8));
    }
    player.Remap();
    qsizetype offset = WindowsRecords(data);
    std::vector<QPointF> points;
    std::vector<std::vector<QPointF>> polygons;
    while (offset >= 0 && offset < data.size()) {
        if (data.size() - offset < 6)
            return result;
        const quint32 words = qFromLittleEndian<quint32>(data.constData() + offset);
        if (words < 3 || words > static_cast<quint64>(data.size() - offset) / 2)
            return result;
        Bytes rec(data.constData() + offset, static_cast<qsizetype>(words) * 2);
        offset += rec.Size();
        ++result.Records;
        const quint16 function = rec.U16(4);
        Dc& dc = player.State();
        if (function != META_STRETCHDIB && function != META_DIBSTRETCHBLT && function != META_DIBBITBLT
            && function != META_SETDIBTODEV)
            player.DrawHeldMask();
        // Parameters from byte 6; many come in reverse order (y before x, bottom-right before top-left).
        auto S = [&rec](int i) { return static_cast<double>(rec.I16(6 + 2 * i)); };
        switch (function) {
        case META_EOF: result.Complete = true; return result;
        case META_SETMAPMODE: dc.MapMode = rec.U16(6); player.Remap(); break;
        case META_SETWINDOWORG: dc.WinOrg = QPointF(S(1), S(0)); player.Remap(); break;
        case META_SETWINDOWEXT:
            dc.WinExt = QPointF(S(1), S(0));
            dc.WinExtSet = !rec.Damaged();
            player.Remap();
            break;
        case META_SETVIEWPORTORG: dc.VpOrg = QPointF(S(1), S(0)); player.Remap(); break;
        case META_SETVIEWPORTEXT:
            dc.VpExt = QPointF(S(1), S(0));
            dc.VpExtSet = !rec.Damaged();
            player.Remap();
            break;
        case META_SETBKMODE: dc.BkMode = rec.U16(6); break;
        case META_SETROP2: dc.Rop2 = rec.U16(6); break;
        case META_SETPOLYFILLMODE: dc.PolyFillMode = rec.U16(6); break;
        case META_SETSTRETCHBLTMODE: case META_ESCAPE: break;
        case META_ARC: case META_PIE: case META_CHORD: {
            const QPointF end(S(1), S(0)), start(S(3), S(2));
            const double b = S(4), r = S(5), t = S(6), l = S(7);
            if (!rec.Damaged())
                player.Arc(function == META_ARC ? 0 : function == META_CHORD ? 1 : 2, l, t, r, b, start, end);
            break;
        }
        case META_SETTEXTALIGN: dc.TextAlign = rec.U16(6); break;
        case META_SETTEXTCOLOR: dc.TextColor = ColorOf(rec.U32(6)); break;
        case META_SETBKCOLOR: dc.BkColor = ColorOf(rec.U32(6)); break;
        case META_SAVEDC: player.Save(); break;
        case META_RESTOREDC: player.Restore(static_cast<int>(S(0))); break;
        case META_SELECTOBJECT: player.Select(rec.U16(6)); break;
        case META_DELETEOBJECT: player.Delete(rec.U16(6)); break;
        case META_MOVETO: dc.Pos = QPointF(S(1), S(0)); break;
        case META_LINETO: {
            const double x = S(1), y = S(0);
            if (!rec.Damaged())
                player.Line(x, y);
            break;
        }
        case META_INTERSECTCLIPRECT: {
            const double b = S(0), r = S(1), t = S(2), l = S(3);
            if (!rec.Damaged())
                player.IntersectClip(l, t, r, b);
            break;
        }
        case META_RECTANGLE:
        case META_ELLIPSE: {
            const double b = S(0), r = S(1), t = S(2), l = S(3);
            if (!rec.Damaged())
                player.Shape(function == META_RECTANGLE ? 0 : 1, l, t, r, b);
            break;
        }
        case META_ROUNDRECT: {
            const double h = S(0), w = S(1), b = S(2), r = S(3), t = S(4), l = S(5);
            if (!rec.Damaged())
                player.Shape(2, l, t, r, b, w, h);
            break;
        }
        case META_POLYGON:
        case META_POLYLINE: {
            const quint16 count = rec.U16(6);
            if (!rec.Damaged() && ReadPoints(rec, 8, count, true, points))
                player.Points(function == META_POLYGON, points);
            break;
        }
        case META_POLYPOLYGON: {
            const quint16 polys = rec.U16(6);
            qsizetype at = 8 + 2 * qsizetype(polys);
            polygons.clear();
            for (quint16 i = 0; i < polys && !rec.Damaged(); ++i) {
                const quint16 n = rec.U16(8 + 2 * qsizetype(i));
                if (rec.Damaged() || !ReadPoints(rec, at, n, true, points))
                    break;
                at += 4 * qsizetype(n);
                polygons.push_back(points);
            }
            if (!rec.Damaged())
                player.Polygons(polygons);
            break;
        }
        case META_TEXTOUT: {
            const quint16 count = rec.U16(6);
            const QString text = Ansi(rec, 8, count);
            const qsizetype after = 8 + ((count + 1) & ~1);
            const double y = rec.I16(after), x = rec.I16(after + 2);
            if (!rec.Damaged() && !text.isEmpty())
                player.Text(x, y, text, nullptr, 0, std::nullopt);
            break;
        }
        case META_EXTTEXTOUT: {
            const double y = S(0), x = S(1);
            const quint16 count = rec.U16(10);
            const quint16 options = rec.U16(12);
            qsizetype at = 14;
            std::optional<QRectF> box;
            if (options & 6) {
                box = QRectF(QPointF(rec.I16(14), rec.I16(16)), QPointF(rec.I16(18), rec.I16(20)));
                at += 8;
            }
            const QString text = Ansi(rec, at, count);
            at += (count + 1) & ~1;
            std::vector<int> dx;
            const bool hasDx = rec.Has(at, 2 * qsizetype(count)) && count > 0;
            if (hasDx)
                for (quint16 i = 0; i < count; ++i)
                    dx.push_back(rec.I16(at + 2 * qsizetype(i)));
            if (rec.Damaged() || text.isEmpty())
                break;
            if (box && !(box->right() > box->left() && box->bottom() > box->top()))
                box.reset();
            player.Text(x, y, text, hasDx ? &dx : nullptr, options, box);
            break;
        }
        case META_CREATEPENINDIRECT: {
            Obj o;
            o.Kind = ObjKind::Pen;
            o.Pen = LogPen{rec.U16(6), rec.I16(8), ColorOf(rec.U32(12))};
            if (!rec.Damaged())
                player.Put(player.FreeSlot(), o);
            break;
        }
        case META_CREATEBRUSHINDIRECT: {
            Obj o;
            o.Kind = ObjKind::Brush;
            o.Brush = LogBrush{rec.U16(6), ColorOf(rec.U32(8)), rec.U16(12), {}, false};
            if (!rec.Damaged())
                player.Put(player.FreeSlot(), o);
            break;
        }
        case META_CREATEFONTINDIRECT: {
            Obj o;
            o.Kind = ObjKind::Font;
            LogFont& f = o.Font;
            f.Device = false;
            f.Height = rec.I16(6);
            f.Escapement = rec.I16(10);
            f.Weight = rec.I16(14);
            f.Italic = rec.U8(16);
            f.Underline = rec.U8(17);
            f.StrikeOut = rec.U8(18);
            f.Charset = rec.U8(19);
            QByteArray face;
            for (qsizetype i = 24; i < 24 + 32 && rec.Has(i, 1); ++i) {
                const char c = static_cast<char>(rec.U8(i));
                if (c == 0)
                    break;
                face.append(c);
            }
            f.Face = Win1252::Decode(face);
            if (!rec.Damaged())
                player.Put(player.FreeSlot(), o);
            break;
        }
        case META_DIBCREATEPATTERNBRUSH: {
            // Style and colour usage, then a packed bitmap.
            const quint16 usage = rec.U16(8);
            PackedDib dib;
            if (rec.Damaged() || !ReadPackedDib(rec, 10, dib))
                break;
            QImage picture = usage == 1 ? MonoDib(dib.Info, dib.InfoBytes, dib.Bits, dib.BitsBytes) : QImage();
            const bool mono = !picture.isNull();
            if (!mono)
                picture = DecodeDib(dib.Info, dib.InfoBytes, dib.Bits, dib.BitsBytes);
            player.Put(player.FreeSlot(), PatternBrush(picture, mono));
            break;
        }
        case META_CREATEPATTERNBRUSH: {
            // A device bitmap: its width, height, bytes per row, planes and bits per pixel, 22 bytes not used, then
            // the rows from the top.
            const int width = rec.I16(8), height = rec.I16(10), rowBytes = rec.I16(12);
            const int planes = rec.U8(14), bitsPixel = rec.U8(15);
            const qsizetype at = 38;
            if (rec.Damaged())
                break;
            QImage picture;
            if (DibSizeTaken(width, height) && planes == 1 && (bitsPixel == 1 || bitsPixel == 24 || bitsPixel == 32)
                && rowBytes >= (width * bitsPixel + 7) / 8 && rec.Has(at, qsizetype(rowBytes) * height)) {
                const QImage::Format format = bitsPixel == 1 ? QImage::Format_Mono
                                              : bitsPixel == 24 ? QImage::Format_BGR888
                                                                : QImage::Format_RGB32;
                picture = QImage(reinterpret_cast<const uchar*>(rec.At(at)), width, height, rowBytes, format).copy();
                if (bitsPixel == 1)
                    picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
            }
            player.Put(player.FreeSlot(), PatternBrush(picture, bitsPixel == 1));
            break;
        }
        case META_CREATEPALETTE:
        case META_CREATEREGION: {
            // Objects not drawn with still take their slot, so that the numbers of the others stay right.
            player.Put(player.FreeSlot(), Obj{});
            ++result.Skipped;
            break;
        }
        case META_STRETCHDIB:
        case META_DIBSTRETCHBLT: {
            // After the raster operation (and the usage of a stretch-DIB): source height, width, y, x, then the
            // destination's height, width, y, x, then the bitmap.
            const qsizetype base = function == META_STRETCHDIB ? 12 : 10;
            const int srcH = rec.I16(base), srcW = rec.I16(base + 2), ySrc = rec.I16(base + 4),
                      xSrc = rec.I16(base + 6);
            const double destH = rec.I16(base + 8), destW = rec.I16(base + 10), yDest = rec.I16(base + 12),
                         xDest = rec.I16(base + 14);
            PackedDib dib;
            if (rec.Damaged() || !ReadPackedDib(rec, base + 16, dib))
                break;
            player.Dib(dib.Info, dib.InfoBytes, dib.Bits, dib.BitsBytes, xSrc, ySrc, srcW, srcH, xDest, yDest, destW,
                       destH, function == META_STRETCHDIB, rec.U32(6));
            break;
        }
        case META_DIBBITBLT: {
            // The raster operation, source y, x, height, width, destination y, x, then the bitmap; a record of
            // twelve words has no bitmap (and a reserved word before the height).
            const quint32 rop = rec.U32(6);
            const int ySrc = rec.I16(10), xSrc = rec.I16(12);
            if (rec.Size() == 24) {
                const double h = rec.I16(16), w = rec.I16(18), yDest = rec.I16(20), xDest = rec.I16(22);
                if (!rec.Damaged())
                    player.Blt(rop, xDest, yDest, w, h);
                break;
            }
            const int h = rec.I16(14), w = rec.I16(16);
            const double yDest = rec.I16(18), xDest = rec.I16(20);
            PackedDib dib;
            if (rec.Damaged() || !ReadPackedDib(rec, 22, dib))
                break;
            player.Dib(dib.Info, dib.InfoBytes, dib.Bits, dib.BitsBytes, xSrc, ySrc, w, h, xDest, yDest, w, h, false,
                       rop);
            break;
        }
        case META_SETDIBTODEV: {
            // Colour usage, scan lines, first scan line, source y, x (from the bitmap's bottom-left), height,
            // width, destination y, x, then the bitmap.
            const int yDib = rec.I16(12), xDib = rec.I16(14), h = rec.I16(16), w = rec.I16(18);
            const double yDest = rec.I16(20), xDest = rec.I16(22);
            PackedDib dib;
            if (rec.Damaged() || !ReadPackedDib(rec, 24, dib))
                break;
            player.Dib(dib.Info, dib.InfoBytes, dib.Bits, dib.BitsBytes, xDib, yDib, w, h, xDest, yDest, w, h, true);
            break;
        }
        default:
            ++result.Skipped;
            break;
        }
        if (rec.Damaged())
            return result;
    }
    return result;
}

Result PlayWindows(const QByteArray& data, TCanvas& canvas, QSize frameSize)
{
    Player player(canvas, false);
    const Result result = PlayWindowsRecords(data, player, frameSize);
    player.DrawHeldMask();
    return result;
}

}  // namespace

void HatchPattern(int hatch, quint8 (&rows)[8])
{
    for (int i = 0; i < 8; ++i) {
        quint8 r = 0;
        switch (hatch) {
        case 0: r = i == 4 ? 0xFF : 0; break;                                      // horizontal
        case 1: r = 0x08; break;                                                   // vertical
        case 2: r = static_cast<quint8>(0x80 >> i); break;                         // \ diagonal
        case 3: r = static_cast<quint8>(0x01 << i); break;                         // / diagonal
        case 4: r = i == 4 ? 0xFF : 0x08; break;                                   // cross
        case 5: r = static_cast<quint8>((0x80 >> i) | (0x01 << i)); break;         // diagonal cross
        default: r = 0; break;
        }
        rows[i] = r;
    }
}

Format Detect(const QByteArray& data)
{
    if (IsEnhanced(data))
        return Format::Enhanced;
    if (IsPlaceable(data))
        return Format::Placeable;
    if (IsPlainWindows(data))
        return Format::Windows;
    return Format::None;
}

QSize Size(const QByteArray& data)
{
    switch (Detect(data)) {
    case Format::Enhanced: {
        // The frame, inclusive, in hundredths of a millimetre.
        const double w = static_cast<double>(I32At(data, 32)) - I32At(data, 24) + 1;
        const double h = static_cast<double>(I32At(data, 36)) - I32At(data, 28) + 1;
        return QSize(std::max(0, Round(w * 96 / 2540)), std::max(0, Round(h * 96 / 2540)));
    }
    case Format::Placeable: {
        const int inch = U16At(data, 14) ? U16At(data, 14) : 1440;
        const int w = std::abs(I16At(data, 10) - I16At(data, 6));
        const int h = std::abs(I16At(data, 12) - I16At(data, 8));
        return QSize(Round(w * 96.0 / inch), Round(h * 96.0 / inch));
    }
    case Format::Windows: return FirstWindowExtent(data, WindowsRecords(data));
    case Format::None: break;
    }
    return {};
}

Result Record(const QByteArray& data, TMetafile& recording)
{
    recording.Clear();
    const QSize size = Size(data);
    recording.SetFrame(size);
    recording.SetPixelsPerInch(96);
    const Format format = Detect(data);
    if (format == Format::None)
        return {};
    TCanvas canvas(&recording);
    return format == Format::Enhanced ? PlayEnhanced(data, canvas, size) : PlayWindows(data, canvas, size);
}

Result Play(const QByteArray& data, TCanvas& canvas, const QRect& target)
{
    TMetafile recording;
    const Result result = Record(data, recording);
    if (result.Known && !target.isEmpty())
        recording.PlayInto(canvas, target);
    return result;
}

}  // namespace MetafilePlayer
