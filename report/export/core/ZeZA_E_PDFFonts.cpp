/*
 * Reads a font's tables and glyph advances once and turns them into PDF width and descriptor
 * figures for a requested size. Both public makers go through MeasureOf, which looks in one
 * process-wide cache and runs MeasureFont only on a miss. The cached record holds nothing that
 * depends on the size; LinesOf scales its em fractions to points on each call. A name that
 * resolves to no installed font is cached too, marked as such, and yields default figures.
 */
#include "report/export/core/ZeZA_E_PDFFonts.h"

#include "platform/Canvas.h"
#include "platform/Win1252.h"

#include <QFont>
#include <QHash>
#include <QRawFont>

#include <cmath>
#include <cstdlib>

namespace {

// What a font gives whatever its size: the figures at 1000 points on the 96-pixel measuring canvas, and the
// outline's positions as fractions of the em.
struct Measure {
    // While false, the other fields are not used; LinesOf and ZezaMakeFontMetrics fall back to
    // fixed figures.
    bool installed = false;
    // Indexed by code minus 32, so "A" (65) is at index 33.
    std::array<int, 224> widths{};
    int flags = 0;
    int ascent = 0, descent = 0, avgWidth = 0, maxWidth = 0, externalLeading = 0;
    int italicAngle = 0;
    double strikeSize = 0, strikePos = 0, underlineThickness = 0, underlinePos = 0;
};

struct Cache {
    QHash<QString, Measure> measures;
    int count = 0;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

int U16(const QByteArray& t, int at)
{
    // A read past the end gives 0, so a missing or short table needs no check by the caller.
    if (at + 2 > t.size())
        return 0;
    // Without the unsigned casts, bytes from 0x80 up could sign-extend and spoil the sum.
    return (static_cast<unsigned char>(t[at]) << 8) | static_cast<unsigned char>(t[at + 1]);
}
int S16(const QByteArray& t, int at) { return static_cast<qint16>(static_cast<quint16>(U16(t, at))); }
qint32 S32(const QByteArray& t, int at) { return static_cast<qint32>((quint32(U16(t, at)) << 16) | quint32(U16(t, at + 2))); }

// Screen pixels of a font of 1000 points at 96 pixels per inch, as the canvas reports them.
constexpr double kPixelsAt1000 = 1000.0 * 96.0 / 72.0;
// Integer division first, as the descriptor's figures were always made: multiples of 72.
int DivThenPoints(double pixels) { return (static_cast<int>(std::lround(std::fabs(pixels))) / 96) * 72; }

Measure MeasureFont(const QString& name, int style, int charset)
{
    Measure m;
    m.widths.fill(600);
    TFont font;
    font.Name = name;
    // Underline and strike-out are masked out because the cache key ignores them as well.
    font.Style = style & (fsBold | fsItalic);
    font.Height = -1000;
    const QFont qf = MakeQFont(font);
    QRawFont raw = QRawFont::fromFont(qf);
    // A name with no installed twin (Wingdings) is not measured: a fallback font's figures would be wrong for it.
    if (!raw.isValid() || raw.familyName().compare(ResolveFontFamily(name), Qt::CaseInsensitive) != 0)
        return m;
    m.installed = true;
    // At 1000 pixels per em, advances come out directly in 1/1000 em, the unit of the width table.
    raw.setPixelSize(1000);

    QByteArray codes(224, Qt::Uninitialized);
    for (int i = 0; i < 224; ++i)
        codes[i] = static_cast<char>(32 + i);
    // The loop below takes character i for code 32 + i, so decoding must yield exactly one UTF-16
    // unit per byte.
    const QString chars = Win1252::Decode(codes);
    for (int i = 0; i < 224; ++i) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(chars.mid(i, 1));
        const QList<QPointF> adv = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        m.widths[static_cast<size_t>(i)] = adv.isEmpty() ? 0 : static_cast<int>(std::lround(adv[0].x()));
    }

    const QByteArray head = raw.fontTable("head");
    const QByteArray post = raw.fontTable("post");
    const QByteArray os2 = raw.fontTable("OS/2");
    // The fallback also keeps the divisions below from dividing by zero.
    const int unitsPerEm = U16(head, 18) > 0 ? U16(head, 18) : 1000;

    const bool fixedPitch = post.size() >= 16 ? S32(post, 12) != 0 : false;
    int familyType = 0, serifStyle = 0;
    if (os2.size() >= 44) {
        familyType = static_cast<unsigned char>(os2[32]);
        serifStyle = static_cast<unsigned char>(os2[33]);
    }
    // Serif styles 11 and up are not counted as roman.
    const bool roman = !fixedPitch && familyType == 2 && serifStyle >= 2 && serifStyle <= 10;
    const bool script = familyType == 3;
    const bool symbol = charset == 2;
    // The bits are distinct, so adding equals or-ing: a roman italic with charset 0 gives 2 + 32 +
    // 64 = 98.
    m.flags = (fixedPitch ? 1 : 0) + (roman ? 2 : 0) + (symbol ? 4 : 0) + (script ? 8 : 0) + (symbol ? 0 : 32)
              + ((style & fsItalic) ? 64 : 0);

    const double scale = kPixelsAt1000 / 1000.0;  // pixel size 1000 -> the 1000-point font on the canvas
    // An ascent of 905 becomes 1207 canvas pixels, 12 whole inches, hence 864. DivThenPoints drops
    // the sign, so the descent is negated afterwards.
    m.ascent = DivThenPoints(raw.ascent() * scale);
    m.descent = -DivThenPoints(raw.descent() * scale);
    m.avgWidth = DivThenPoints(raw.averageCharWidth() * scale);
    m.maxWidth = DivThenPoints(raw.maxCharWidth() * scale);
    m.externalLeading = DivThenPoints(raw.leading() * scale);

    if (post.size() >= 12) {
        // The angle is 16.16 fixed point: -15.5 degrees is stored as -15.
        m.italicAngle = static_cast<int>(S32(post, 4) / 65536.0);  // toward zero, whole degrees
        m.underlinePos = S16(post, 8) / double(unitsPerEm);
        m.underlineThickness = S16(post, 10) / double(unitsPerEm);
    }
    if (os2.size() >= 30) {
        m.strikeSize = S16(os2, 26) / double(unitsPerEm);
        m.strikePos = S16(os2, 28) / double(unitsPerEm);
    }
    return m;
}

}  // namespace

QString ZezaFontKey(const QString& name, int style)
{
    QString key;
    key.reserve(name.size() + 12);
    for (QChar c : name)
        if (c != u' ')
            key.append(c);
    const bool bold = style & fsBold;
    const bool italic = style & fsItalic;
    if (bold || italic)
        key.append(u',');
    if (bold)
        key.append(QLatin1String("Bold"));
    if (italic)
        key.append(QLatin1String("Italic"));
    return key;
}

namespace {

const Measure& MeasureOf(const QString& name, int style, int charset)
{
    Cache& cache = TheCache();
    // Only charset 2 changes the measured flags, so all others share one entry.
    const QString cacheKey = ZezaFontKey(name, style) + QChar(u'\x01') + QString::number(charset == 2 ? 2 : 0);
    auto it = cache.measures.find(cacheKey);
    if (it == cache.measures.end()) {
        it = cache.measures.insert(cacheKey, MeasureFont(name, style, charset));
        ++cache.count;
    }
    // The reference points into the hash; use it before another font is measured or the cache is
    // reset.
    return *it;
}

TZezaFontLines LinesOf(const Measure& m, int size)
{
    TZezaFontLines lines;
    if (!m.installed) {
        // Size 10 gives 13 pixels, so strike-out position 2 and thickness 0, underline thickness
        // 1; the divisions truncate.
        const int fontHeight = static_cast<int>(std::lround(size * 96.0 / 72.0));
        lines.StrikeOutThickness = size / 20;
        lines.StrikeOutPosition = std::abs(fontHeight) / 5;
        lines.UnderlineThickness = size / 10;
        lines.UnderlinePosition = -1;
        return lines;
    }
    lines.StrikeOutThickness = static_cast<int>(std::lround(m.strikeSize * size));
    lines.StrikeOutPosition = static_cast<int>(std::lround(m.strikePos * size));
    lines.UnderlineThickness = static_cast<int>(std::lround(m.underlineThickness * size));
    // A fraction of -0.106 at size 10 rounds to -1 and is then lowered one more point to -2.
    lines.UnderlinePosition = static_cast<int>(std::lround(m.underlinePos * size)) - 1;
    return lines;
}

}  // namespace

TZezaFontMetrics ZezaMakeFontMetrics(const QString& name, int size, int style, int charset)
{
    const Measure& m = MeasureOf(name, style, charset);
    const TZezaFontLines lines = LinesOf(m, size);
    TZezaFontMetrics fm;
    // The struct's own default widths are 0, so the 600 must be set before the early return.
    fm.Widths.fill(600);
    fm.StrikeOutThickness = lines.StrikeOutThickness;
    fm.StrikeOutPosition = lines.StrikeOutPosition;
    fm.UnderlineThickness = lines.UnderlineThickness;
    fm.UnderlinePosition = lines.UnderlinePosition;
    if (!m.installed)
        return fm;
    fm.Widths = m.widths;
    fm.Flags = m.flags;
    fm.Ascent = m.ascent;
    fm.Descent = m.descent;
    fm.CapHeight = m.ascent;
    fm.AvgWidth = m.avgWidth;
    fm.MaxWidth = m.maxWidth;
    fm.ExternalLeading = m.externalLeading;
    // The left edge, BBox[0], keeps its default of -250.
    fm.BBox[1] = m.descent;
    fm.BBox[2] = m.maxWidth;
    fm.BBox[3] = m.ascent;
    fm.ItalicAngle = m.italicAngle;
    return fm;
}

TZezaFontLines ZezaMakeFontLines(const QString& name, int size, int style, int charset)
{
    return LinesOf(MeasureOf(name, style, charset), size);
}

// Counts cache misses, including names found not to be installed.
int ZezaFontMeasureCount() { return TheCache().count; }

void ZezaResetFontMeasures()
{
    TheCache().measures.clear();
    TheCache().count = 0;
}
