#include "platform/Canvas.h"

#include "platform/Metafile.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

// ---- fonts -----------------------------------------------------------------------------------------------------

int TFont::Size() const
{
    if (PixelsPerInch <= 0)
        return 0;
    // Asked for every text line exported: in whole numbers, rounded half away from zero as lround rounds. Within
    // these bounds a quotient lies far enough from a half for the division in doubles to round the same.
    const qint64 pointsByInch = -static_cast<qint64>(Height) * 72;
    if (pointsByInch > -(qint64(1) << 31) && pointsByInch < (qint64(1) << 31) && PixelsPerInch <= (1 << 16)) {
        const qint64 magnitude = (2 * std::abs(pointsByInch) + PixelsPerInch) / (2 * qint64(PixelsPerInch));
        return static_cast<int>(pointsByInch < 0 ? -magnitude : magnitude);
    }
    return static_cast<int>(std::lround(-static_cast<double>(Height) * 72.0 / PixelsPerInch));
}

void TFont::SetSize(int points)
{
    // Read with every text record: in whole numbers when the height is within bounds, rounded half away from zero
    // as lround rounds (a quotient by 72 is a tie exactly or lies at least 1/72 from one).
    const qint64 pointsByInch = static_cast<qint64>(points) * PixelsPerInch;
    if (pointsByInch > -72000000 && pointsByInch < 72000000) {
        const qint64 magnitude = (2 * std::abs(pointsByInch) + 72) / 144;
        Height = static_cast<int>(pointsByInch < 0 ? magnitude : -magnitude);
        return;
    }
    // Sizes read from a file may be anything: keep the height within what any target can draw.
    const double pixels = std::clamp(static_cast<double>(points) * PixelsPerInch / 72.0, -1.0e6, 1.0e6);
    Height = -static_cast<int>(std::lround(pixels));
}

QString ResolveFontFamily(const QString& name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("arial") || key == QLatin1String("helvetica") || key == QLatin1String("ms sans serif")
        || key == QLatin1String("microsoft sans serif") || key == QLatin1String("tahoma")
        || key == QLatin1String("verdana") || key.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (key == QLatin1String("times new roman") || key == QLatin1String("times")
        || key == QLatin1String("ms serif"))
        return QStringLiteral("Liberation Serif");
    if (key == QLatin1String("courier new") || key == QLatin1String("courier"))
        return QStringLiteral("Liberation Mono");
    return name;
}

namespace {

// The families the canvas resolves names to, with the faces a report may ask for.
bool SystemOffersCanvasFonts()
{
    static const char* const families[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono", "DejaVu Sans",
                                           "DejaVu Serif", "DejaVu Sans Mono"};
    // The list once: each hasFamily would have the font configuration resolve the name as an alias first.
    const QStringList offered = QFontDatabase::families();
    for (const char* family : families) {
        const QString name = QString::fromLatin1(family);
        if (!offered.contains(name, Qt::CaseInsensitive))
            return false;
        const QStringList styles = QFontDatabase::styles(name);
        bool bold = false, italic = false;
        for (const QString& style : styles) {
            bold = bold || QFontDatabase::bold(name, style);
            // Oblique faces (DejaVu Sans) stand for italic as well.
            italic = italic || QFontDatabase::font(name, style, 10).style() != QFont::StyleNormal;
        }
        if (!bold || !italic)
            return false;
    }
    return true;
}

}  // namespace

void EnsureCanvasFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Reading and registering the files costs tens of milliseconds in every process: only where the font
    // configuration does not already offer them.
    if (SystemOffersCanvasFonts())
        return;
    static const char* const folders[] = {
        "/usr/share/fonts/truetype/liberation2",
        "/usr/share/fonts/truetype/liberation",
        "/usr/share/fonts/truetype/dejavu",
    };
    for (const char* folder : folders) {
        const QDir dir(QString::fromLatin1(folder));
        const QStringList files = dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
        for (const QString& file : files)
            QFontDatabase::addApplicationFont(dir.filePath(file));
    }
}

namespace {

int CellPixelSize(const TFont& font)
{
    if (font.Height < 0)
        return -font.Height;
    if (font.Height == 0)
        return 13;
    return font.Height;  // refined by the caller for cell heights
}

// Advances and their sums are kept in range: a justified line's extra comes from a record's width, which may be
// anything a file holds.
int ClampInt(qint64 v)
{
    return static_cast<int>(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Farther than any page reaches, in pixels.
constexpr qint64 kFarOff = qint64(1) << 24;

// A rectangle whose right edge may lie beyond the int range is cut there.
QRect Span(qint64 left, int top, qint64 width, int height)
{
    return QRect(QPoint(ClampInt(left), top), QPoint(ClampInt(left + width - 1), top + height - 1));
}

int SumOf(const QList<int>& advances)
{
    qint64 sum = 0;
    for (int a : advances)
        sum += a;
    return ClampInt(sum);
}

}  // namespace

// Wingdings has no twin here: its check (0xFC) and cross (0xFB) are drawn as marks of our own, one square
// character cell wide; its other characters fall back to an installed font.
namespace {
bool IsWingdings(const TFont& font)
{
    return font.Name.trimmed().compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0;
}
bool IsWingdingsMark(QChar c) { return c.unicode() == 0xFC || c.unicode() == 0xFB; }
}  // namespace

QFont MakeQFont(const TFont& font)
{
    EnsureCanvasFonts();
    QFont f(ResolveFontFamily(font.Name));
    f.setPixelSize(std::max(1, CellPixelSize(font)));
    f.setBold(font.Style & fsBold);
    f.setItalic(font.Style & fsItalic);
    f.setUnderline(font.Style & fsUnderline);
    f.setStrikeOut(font.Style & fsStrikeOut);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias));
    return f;
}

// ---- targets ---------------------------------------------------------------------------------------------------

class TCanvasTarget {
public:
    enum Kind { Measure, Paint, Record };
    Kind kind = Measure;
    std::unique_ptr<QPainter> painter;
    TMetafile* meta = nullptr;
};

struct TCanvas::FontCache {
    TFont font;
    int ppi = 0;
    bool valid = false;
    QRawFont raw;
    int ascent = 0;
    int descent = 0;
    int leading = 0;
    int pixelSize = 0;
    int aveCharWidth = 0;
    bool wingdings = false;
    // Advances of the characters 0-255, filled on first use: a character's glyph and advance do not depend on its
    // neighbours (no shaping, design metrics), so one table serves every text in these characters.
    bool latinFilled = false;
    std::array<int, 256> latin{};
};

TCanvas::TCanvas() { Init(); }

TCanvas::TCanvas(QImage* image)
{
    Init();
    if (image && !image->isNull()) {
        m_target->kind = TCanvasTarget::Paint;
        if (image->dotsPerMeterX() > 0) {
            const int ppi = static_cast<int>(std::lround(image->dotsPerMeterX() * 0.0254));
            m_ppi = ppi > 0 ? ppi : 96;
        }
        m_target->painter = std::make_unique<QPainter>(image);
    }
}

TCanvas::TCanvas(QPaintDevice* device)
{
    Init();
    if (device) {
        m_target->kind = TCanvasTarget::Paint;
        m_ppi = device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
        m_target->painter = std::make_unique<QPainter>(device);
    }
}

TCanvas::TCanvas(TMetafile* metafile)
{
    Init();
    if (metafile) {
        m_target->kind = TCanvasTarget::Record;
        m_target->meta = metafile;
        m_ppi = metafile->PixelsPerInch();
    }
}

TCanvas::~TCanvas()
{
    if (m_target->painter)
        m_target->painter->end();
}

void TCanvas::Init()
{
    m_target = std::make_unique<TCanvasTarget>();
    m_fontCache = std::make_unique<FontCache>();
    EnsureCanvasFonts();
}

bool TCanvas::IsMeasuring() const { return m_target->kind == TCanvasTarget::Measure; }
bool TCanvas::IsRecording() const { return m_target->kind == TCanvasTarget::Record; }
QPainter* TCanvas::Painter() const { return m_target->painter.get(); }

void TCanvas::SetBkMode(TBkMode mode)
{
    m_bkMode = mode;
    m_bkExplicitMode = true;
}

void TCanvas::SetBkColor(TColor color)
{
    m_bkColor = color;
    m_bkExplicitColor = true;
}

void TCanvas::ResetBackground()
{
    m_bkExplicitMode = false;
    m_bkExplicitColor = false;
}

TBkMode TCanvas::BkMode() const
{
    if (m_bkExplicitMode)
        return m_bkMode;
    return Brush.Style == bsClear ? bkTransparent : bkOpaque;
}

TColor TCanvas::BkColor() const { return m_bkExplicitColor ? m_bkColor : Brush.Color; }

void TCanvas::SetTextJustification(int extra, int breaks)
{
    m_justExtra = breaks > 0 ? extra : 0;
    m_justBreaks = breaks > 0 ? breaks : 0;
}

void TCanvas::SetClipRect(const QRect& rect)
{
    m_hasClip = true;
    m_clip = rect;
    m_clipPath = QPainterPath();
    if (QPainter* p = Painter())
        p->setClipRect(rect);
    if (IsRecording()) {
        TMetaRecord r;
        r.Kind = TMetaRecordKind::Clip;
        r.HasClip = true;
        r.Rect = rect;
        m_target->meta->Append(std::move(r));
    }
}

void TCanvas::SetClipPath(const QPainterPath& path)
{
    m_hasClip = true;
    m_clip = path.boundingRect().toAlignedRect();
    m_clipPath = path;
    if (QPainter* p = Painter())
        p->setClipPath(path);
    if (IsRecording()) {
        TMetaRecord r;
        r.Kind = TMetaRecordKind::Clip;
        r.HasClip = true;
        r.Rect = m_clip;
        r.Path = path;
        m_target->meta->Append(std::move(r));
    }
}

void TCanvas::ClearClip()
{
    m_hasClip = false;
    m_clip = QRect();
    m_clipPath = QPainterPath();
    if (QPainter* p = Painter())
        p->setClipping(false);
    if (IsRecording()) {
        TMetaRecord r;
        r.Kind = TMetaRecordKind::Clip;
        r.HasClip = false;
        m_target->meta->Append(std::move(r));
    }
}

// ---- helpers ---------------------------------------------------------------------------------------------------

namespace {

QColor Q(TColor c)
{
    const QColor q = ColorToQColor(c);
    return q.isValid() ? q : QColor(Qt::white);
}

QPainter::CompositionMode ModeOf(TPenMode mode)
{
    switch (mode) {
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// On/off run lengths of the one-pixel dashed styles.
QList<int> DashPattern(TPenStyle style)
{
    switch (style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// The pixels of a one-pixel line from a towards b, b left out, every one of them.
QList<QPoint> WalkLine(QPoint a, QPoint b)
{
    QList<QPoint> pts;
    qint64 x0 = a.x(), y0 = a.y();
    const qint64 x1 = b.x(), y1 = b.y();
    const qint64 dx = std::llabs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const qint64 dy = -std::llabs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    qint64 err = dx + dy;
    pts.reserve(static_cast<qsizetype>(std::max(dx, -dy)));
    while (!(x0 == x1 && y0 == y1)) {
        pts.append(QPoint(static_cast<int>(x0), static_cast<int>(y0)));
        const qint64 e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return pts;
}

// Where a painter can put pixels, in its logical coordinates, with pixels to spare on each side.
QRectF Reach(const QPainter& p)
{
    bool invertible = false;
    const QTransform back = p.deviceTransform().inverted(&invertible);
    if (!invertible || !p.device())
        return QRectF(-kFarOff, -kFarOff, 2.0 * kFarOff, 2.0 * kFarOff);
    return back.mapRect(QRectF(0, 0, p.device()->width(), p.device()->height())).adjusted(-2, -2, 2, 2);
}

// Steps beyond which a line is longer than any page, and only its part near `bounds` is walked.
constexpr qint64 kWalkedWhole = qint64(1) << 16;

// The pixels of a one-pixel line from a towards b, b left out. A line longer than any page (a file's coordinates
// may be anything) is cut to `bounds` first, so that it costs what its visible part costs; `skipped` is then the
// number of its pixels before the first one given, for the phase of a dash pattern.
QList<QPoint> LinePixels(QPoint a, QPoint b, const QRectF& bounds, qint64* skipped)
{
    *skipped = 0;
    const double dx = double(b.x()) - a.x(), dy = double(b.y()) - a.y();
    const qint64 steps = std::max(std::llabs(qint64(b.x()) - a.x()), std::llabs(qint64(b.y()) - a.y()));
    if (steps <= kWalkedWhole)
        return WalkLine(a, b);
    // Liang-Barsky: the part of the segment, as t in [0, 1], inside the bounds.
    double t0 = 0, t1 = 1;
    const auto inside = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        return t0 <= t1;
    };
    if (!inside(-dx, a.x() - bounds.left()) || !inside(dx, bounds.right() - a.x()) ||
        !inside(-dy, a.y() - bounds.top()) || !inside(dy, bounds.bottom() - a.y()))
        return {};
    const QPoint from(static_cast<int>(std::lround(a.x() + t0 * dx)), static_cast<int>(std::lround(a.y() + t0 * dy)));
    const QPoint to(static_cast<int>(std::lround(a.x() + t1 * dx)), static_cast<int>(std::lround(a.y() + t1 * dy)));
    *skipped = std::llround(t0 * static_cast<double>(steps));
    QList<QPoint> pts = WalkLine(from, to);
    if (t1 < 1)
        pts.append(to);
    return pts;
}

// A dashed one-pixel line along one axis, from a towards b (b left out): only the pixels on the device are
// visited, the pattern keeping its phase from a, so that a side far longer than the page costs no more than
// the part that shows. Only for painters that draw in device pixels (no window, viewport or world transform).
void DrawPatternRun(QPainter& p, QPoint a, QPoint b, const QList<int>& pattern, const QColor& color, bool opaque,
                    const QColor& bk, qint64 phase0)
{
    const bool horizontal = a.y() == b.y();
    const qint64 length = horizontal ? std::abs(qint64(b.x()) - a.x()) : std::abs(qint64(b.y()) - a.y());
    const int step = horizontal ? (b.x() > a.x() ? 1 : -1) : (b.y() > a.y() ? 1 : -1);
    const qint64 start = horizontal ? a.x() : a.y();
    const int across = horizontal ? a.y() : a.x();
    const QPaintDevice* device = p.device();
    const qint64 extent = horizontal ? device->width() : device->height();
    if (across < 0 || across >= (horizontal ? device->height() : device->width()))
        return;
    // Steps i with start + i * step inside [0, extent).
    qint64 first = 0, last = length - 1;
    if (step > 0) {
        first = std::max<qint64>(first, -start);
        last = std::min<qint64>(last, extent - 1 - start);
    } else {
        first = std::max<qint64>(first, start - (extent - 1));
        last = std::min<qint64>(last, start);
    }
    if (first > last)
        return;
    qint64 period = 0;
    for (int n : pattern)
        period += n;
    qint64 phase = (phase0 % period + first) % period;
    int seg = 0;
    while (phase >= pattern[seg]) {
        phase -= pattern[seg];
        ++seg;
    }
    int left = pattern[seg] - static_cast<int>(phase);
    for (qint64 i = first; i <= last; ++i) {
        const int along = static_cast<int>(start + i * step);
        const QRect pixel = horizontal ? QRect(along, across, 1, 1) : QRect(across, along, 1, 1);
        if (seg % 2 == 0)
            p.fillRect(pixel, color);
        else if (opaque)
            p.fillRect(pixel, bk);
        if (--left == 0) {
            seg = (seg + 1) % pattern.size();
            left = pattern[seg];
        }
    }
}

QImage PatternImage(const TBrush& brush, TColor bk, bool opaque)
{
    QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
    const QRgb on = Q(brush.Color).rgba();
    const QRgb off = opaque ? Q(bk).rgba() : qRgba(0, 0, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, (brush.Pattern[y] & (0x80 >> x)) ? on : off);
    return img;
}

// A shape's record as the metafile keeps it: the kind with the pen, the brush when the shape is filled, and the
// background.
TMetaRecord StyledRecord(TMetaRecordKind kind, const TPen& pen, const TBrush* brush, TBkMode bkMode, TColor bkColor)
{
    TMetaRecord r;
    r.Kind = kind;
    r.Pen = pen;
    if (brush)
        r.Brush = *brush;
    r.BkMode = bkMode;
    r.BkColor = bkColor;
    return r;
}

}  // namespace

QRect TCanvas::VisibleRect() const
{
    QRect r(QPoint(-int(kFarOff), -int(kFarOff)), QPoint(int(kFarOff), int(kFarOff)));
    if (const QPainter* p = Painter())
        r = Reach(*p).toAlignedRect().intersected(r);
    if (m_hasClip)
        r = r.intersected(m_clip);
    return r;
}

// ---- lines and shapes ------------------------------------------------------------------------------------------

void TCanvas::MoveTo(int x, int y) { m_penPos = QPoint(x, y); }

void TCanvas::LineTo(int x, int y)
{
    const QPoint to(x, y);
    if (IsRecording()) {
        TMetaRecord r = StyledRecord(TMetaRecordKind::Line, Pen, nullptr, BkMode(), BkColor());
        r.Points = {m_penPos, to};
        m_target->meta->Append(std::move(r));
    } else {
        DrawLineRaw(m_penPos, to);
    }
    m_penPos = to;
}

void TCanvas::DrawLineRaw(QPoint a, QPoint b, qint64 phase)
{
    QPainter* p = Painter();
    if (!p || Pen.Style == psClear || a == b)
        return;
    // Only what a line changes is put back: a whole save and restore of the painter costs more than most lines.
    struct Restore {
        QPainter* p;
        QPainter::CompositionMode mode = p->compositionMode();
        bool antialiased = p->testRenderHint(QPainter::Antialiasing);
        QPen pen = p->pen();
        ~Restore()
        {
            p->setCompositionMode(mode);
            p->setRenderHint(QPainter::Antialiasing, antialiased);
            p->setPen(pen);
        }
    } restore{p};
    p->setCompositionMode(ModeOf(Pen.Mode));
    p->setRenderHint(QPainter::Antialiasing, false);
    const int w = std::max(1, Pen.Width);
    const QColor color = Q(Pen.Color);
    if (w == 1) {
        const QList<int> pattern = DashPattern(Pen.Style);
        if (pattern.isEmpty()) {
            // Whole runs along one axis are one fill.
            if (a.y() == b.y()) {
                const int from = b.x() > a.x() ? a.x() : b.x() + 1;
                p->fillRect(QRect(from, a.y(), ClampInt(std::llabs(qint64(b.x()) - a.x())), 1), color);
            } else if (a.x() == b.x()) {
                const int from = b.y() > a.y() ? a.y() : b.y() + 1;
                p->fillRect(QRect(a.x(), from, 1, ClampInt(std::llabs(qint64(b.y()) - a.y()))), color);
            } else {
                qint64 skipped = 0;
                for (const QPoint& pt : LinePixels(a, b, Reach(*p), &skipped))
                    p->fillRect(QRect(pt, QSize(1, 1)), color);
            }
        } else {
            const bool opaque = BkMode() == bkOpaque && BkColor() != clNone;
            const QColor bk = Q(BkColor());
            if ((a.x() == b.x() || a.y() == b.y()) && p->deviceTransform().isIdentity()) {
                DrawPatternRun(*p, a, b, pattern, color, opaque, bk, phase);
                return;
            }
            qint64 skipped = 0;
            const QList<QPoint> pixels = LinePixels(a, b, Reach(*p), &skipped);
            // The pattern where the walked part starts.
            int period = 0;
            for (int run : pattern)
                period += run;
            int seg = 0, left = pattern[0];
            for (int skip = static_cast<int>((phase % period + skipped % period) % period); skip > 0;) {
                const int step = std::min(skip, left);
                skip -= step;
                left -= step;
                if (left == 0) {
                    seg = (seg + 1) % pattern.size();
                    left = pattern[seg];
                }
            }
            for (const QPoint& pt : pixels) {
                const bool on = seg % 2 == 0;
                if (on)
                    p->fillRect(QRect(pt, QSize(1, 1)), color);
                else if (opaque)
                    p->fillRect(QRect(pt, QSize(1, 1)), bk);
                if (--left == 0) {
                    seg = (seg + 1) % pattern.size();
                    left = pattern[seg];
                }
            }
        }
    } else {
        // Wide pens are solid, centred on the line, with round ends.
        const double c = (w % 2) ? 0.5 : 0.0;
        p->setPen(QPen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawLine(QPointF(a.x() + c, a.y() + c), QPointF(b.x() + c, b.y() + c));
    }
}

void TCanvas::Polyline(const QList<QPoint>& points)
{
    if (points.isEmpty())
        return;
    if (IsRecording()) {
        TMetaRecord r = StyledRecord(TMetaRecordKind::Polyline, Pen, nullptr, BkMode(), BkColor());
        r.Points = points;
        m_target->meta->Append(std::move(r));
        return;
    }
    for (qsizetype i = 1; i < points.size(); ++i)
        DrawLineRaw(points[i - 1], points[i]);
}

namespace {

void ApplyBrush(QPainter* p, const TBrush& brush, TColor bk, bool opaque)
{
    switch (brush.Style) {
    case bsClear:
        p->setBrush(Qt::NoBrush);
        break;
    case bsPattern:
        p->setBrush(QBrush(PatternImage(brush, bk, opaque)));
        break;
    case bsBitmap:
        p->setBrush(brush.Bitmap.isNull() ? QBrush(Qt::NoBrush) : QBrush(brush.Bitmap));
        break;
    default:
        p->setBrush(brush.Color == clNone ? QBrush(Qt::NoBrush) : QBrush(Q(brush.Color)));
        break;
    }
}

void ApplyPen(QPainter* p, const TPen& pen)
{
    if (pen.Style == psClear) {
        p->setPen(Qt::NoPen);
        return;
    }
    QPen q(Q(pen.Color), std::max(1, pen.Width));
    if (pen.Width <= 1)
        q.setCosmetic(true);
    switch (pen.Style) {
    case psDash: q.setDashPattern({18, 6}); break;
    case psDot: q.setDashPattern({3, 3}); break;
    case psDashDot: q.setDashPattern({9, 6, 3, 6}); break;
    case psDashDotDot: q.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    default: break;
    }
    q.setJoinStyle(Qt::MiterJoin);
    p->setPen(q);
}

// The pixels whose points lie inside closed figures, a pixel standing for the point of its index as a one-pixel
// line's pixels do, so that a fill and its outline through the same points are decided by the same points. A point
// on a left or top edge is inside, one on a right or bottom edge is not: a rectangle's points fill left to right
// less one, and shapes sharing a side neither overlap nor leave a gap. Sides between whole points are followed
// exactly. Given as rectangles of equal rows within `reach`.
QList<QRect> InsidePixels(const QList<QPolygonF>& figures, bool winding, const QRect& reach)
{
    struct Edge {
        double x0, y0, x1, y1;
        qint64 from, to;  // the rows it crosses: from <= y < to
        int dir;
        bool whole;
    };
    constexpr double kFar = 1e12;
    const auto whole = [](double v) { return std::abs(v) < 2147483648.0 && v == std::floor(v); };
    std::vector<Edge> edges;
    for (const QPolygonF& figure : figures)
        for (qsizetype i = 0; i < figure.size(); ++i) {
            QPointF a = figure[i], b = figure[(i + 1) % figure.size()];
            if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
                continue;
            for (QPointF* q : {&a, &b})
                *q = QPointF(std::clamp(q->x(), -kFar, kFar), std::clamp(q->y(), -kFar, kFar));
            int dir = 1;
            if (a.y() > b.y()) {
                std::swap(a, b);
                dir = -1;
            }
            const qint64 from = qint64(std::ceil(a.y())), to = qint64(std::ceil(b.y()));
            if (from < to)
                edges.push_back({a.x(), a.y(), b.x(), b.y(), from, to, dir,
                                 whole(a.x()) && whole(a.y()) && whole(b.x()) && whole(b.y())});
        }
    QList<QRect> rects;
    if (edges.empty() || reach.isEmpty())
        return rects;
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.from < r.from; });
    qint64 top = edges.front().from, bottom = top;
    for (const Edge& e : edges)
        bottom = std::max(bottom, e.to);
    top = std::max<qint64>(top, reach.top());
    bottom = std::min<qint64>(bottom, qint64(reach.bottom()) + 1);
    const qint64 left = reach.left(), right = qint64(reach.right()) + 1;

    std::vector<const Edge*> active;
    std::vector<std::pair<qint64, int>> crossings;
    std::vector<std::pair<qint64, qint64>> spans, last;
    qint64 lastFrom = top;
    const auto flush = [&](qint64 to) {
        for (const auto& [x0, x1] : last)
            rects.append(QRect(int(x0), int(lastFrom), int(x1 - x0), int(to - lastFrom)));
    };
    size_t next = 0;
    for (qint64 y = top; y < bottom; ++y) {
        // Edges crossing the row: from their upper point on, their lower one left out.
        std::erase_if(active, [y](const Edge* e) { return e->to <= y; });
        for (; next < edges.size() && edges[next].from <= y; ++next)
            if (edges[next].to > y)
                active.push_back(&edges[next]);
        crossings.clear();
        for (const Edge* e : active) {
            // The first pixel at or right of where the edge crosses the row.
            qint64 x = 0;
            if (e->whole) {
                const qint64 x0 = qint64(e->x0), y0 = qint64(e->y0), den = qint64(e->y1) - y0;
                const __int128 num = __int128(y - y0) * (qint64(e->x1) - x0);
                x = x0 + static_cast<qint64>(num / den) + (num % den != 0 && num > 0 ? 1 : 0);
            } else {
                const double at = e->x0 + (double(y) - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
                x = qint64(std::ceil(std::clamp(at, -kFar, kFar)));
            }
            crossings.emplace_back(std::clamp(x, left, right), e->dir);
        }
        std::sort(crossings.begin(), crossings.end());
        spans.clear();
        int wind = 0;
        qint64 from = 0;
        for (size_t i = 0; i < crossings.size();) {
            const qint64 x = crossings[i].first;
            const bool was = winding ? wind != 0 : (wind & 1) != 0;
            for (; i < crossings.size() && crossings[i].first == x; ++i)
                wind += crossings[i].second;
            const bool is = winding ? wind != 0 : (wind & 1) != 0;
            if (!was && is)
                from = x;
            else if (was && !is && from < x)
                spans.emplace_back(from, x);
        }
        if (spans != last) {
            flush(y);
            last.swap(spans);
            lastFrom = y;
        }
    }
    flush(bottom);
    return rects;
}

// The painter saved and set up for a filled shape: no anti-aliasing, the pen's mix mode, the pen and the brush.
void BeginFilledShape(QPainter* p, const TPen& pen, const TBrush& brush, TColor bk, bool opaque)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setCompositionMode(ModeOf(pen.Mode));
    ApplyPen(p, pen);
    ApplyBrush(p, brush, bk, opaque);
}

}  // namespace

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (IsRecording()) {
        TMetaRecord r = StyledRecord(TMetaRecordKind::Rectangle, Pen, &Brush, BkMode(), BkColor());
        r.Rect = QRect(left, top, right - left, bottom - top);
        m_target->meta->Append(std::move(r));
        return;
    }
    QPainter* p = Painter();
    if (!p || right <= left || bottom <= top)
        return;
    // Inside with the brush, then the outline on the rectangle's outer pixels.
    FillRect(QRect(left, top, right - left, bottom - top));
    if (Pen.Style == psClear)
        return;
    const QPoint saved = m_penPos;
    const QPoint tl(left, top), tr(right - 1, top), br(right - 1, bottom - 1), bl(left, bottom - 1);
    if (right - left == 1 || bottom - top == 1) {
        const TBrush keep = Brush;
        Brush.Style = bsSolid;
        Brush.Color = Pen.Color;
        FillRect(QRect(left, top, right - left, bottom - top));
        Brush = keep;
    } else {
        DrawLineRaw(tl, tr);
        DrawLineRaw(tr, br);
        DrawLineRaw(br, bl);
        DrawLineRaw(bl, tl);
    }
    m_penPos = saved;
}

void TCanvas::FillRect(const QRect& r)
{
    if (IsRecording()) {
        TMetaRecord rec;
        rec.Kind = TMetaRecordKind::Fill;
        rec.Rect = r;
        rec.Brush = Brush;
        rec.BkMode = BkMode();
        rec.BkColor = BkColor();
        m_target->meta->Append(std::move(rec));
        return;
    }
    QPainter* p = Painter();
    if (!p || r.isEmpty() || Brush.Style == bsClear || (Brush.Style == bsSolid && Brush.Color == clNone))
        return;
    if (Brush.Style == bsSolid)
        p->fillRect(r, Q(Brush.Color));
    else if (Brush.Style == bsBitmap)
        p->fillRect(r, Brush.Bitmap.isNull() ? QBrush(Q(Brush.Color)) : QBrush(Brush.Bitmap));
    else
        p->fillRect(r, QBrush(PatternImage(Brush, BkColor(), BkMode() == bkOpaque && BkColor() != clNone)));
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    if (IsRecording()) {
        TMetaRecord r = StyledRecord(TMetaRecordKind::Ellipse, Pen, &Brush, BkMode(), BkColor());
        r.Rect = QRect(left, top, right - left, bottom - top);
        m_target->meta->Append(std::move(r));
        return;
    }
    QPainter* p = Painter();
    if (!p || right - left < 2 || bottom - top < 2)
        return;
    BeginFilledShape(p, Pen, Brush, BkColor(), BkMode() == bkOpaque);
    p->drawEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
    p->restore();
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    if (IsRecording()) {
        TMetaRecord r = StyledRecord(TMetaRecordKind::RoundRect, Pen, &Brush, BkMode(), BkColor());
        r.Rect = QRect(left, top, right - left, bottom - top);
        r.Corner = QSize(cornerWidth, cornerHeight);
        m_target->meta->Append(std::move(r));
        return;
    }
    QPainter* p = Painter();
    if (!p || right - left < 2 || bottom - top < 2)
        return;
    BeginFilledShape(p, Pen, Brush, BkColor(), BkMode() == bkOpaque);
    p->drawRoundedRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1), cornerWidth / 2.0,
                       cornerHeight / 2.0);
    p->restore();
}

void TCanvas::Polygon(const QList<QPoint>& points)
{
    if (points.size() < 2)
        return;
    if (IsRecording()) {
        TMetaRecord r = StyledRecord(TMetaRecordKind::Polygon, Pen, &Brush, BkMode(), BkColor());
        r.Points = points;
        m_target->meta->Append(std::move(r));
        return;
    }
    FillAndOutline({QPolygonF(QPolygon(points))}, false, Pen, Brush, false);
}

void TCanvas::FillAndOutline(const QList<QPolygonF>& figures, bool winding, const TPen& pen, const TBrush& brush,
                             bool roundJoins)
{
    QPainter* p = Painter();
    if (!p)
        return;
    BeginFilledShape(p, pen, brush, BkColor(), BkMode() == bkOpaque);
    if (p->brush().style() != Qt::NoBrush) {
        const QList<QRect> inside = InsidePixels(figures, winding, Reach(*p).toAlignedRect());
        p->setPen(Qt::NoPen);
        p->drawRects(inside);
    }
    if (pen.Style != psClear && pen.Width > 1) {
        // Wide pens are centred on the points, their sides mitred (a shape's joined round, as lines are).
        QPainterPath outline;
        for (const QPolygonF& figure : figures) {
            outline.addPolygon(figure.translated(0.5, 0.5));
            outline.closeSubpath();
        }
        ApplyPen(p, pen);
        if (roundJoins) {
            QPen q = p->pen();
            q.setCapStyle(Qt::RoundCap);
            q.setJoinStyle(Qt::RoundJoin);
            p->setPen(q);
        }
        p->setBrush(Qt::NoBrush);
        p->drawPath(outline);
    }
    p->restore();
    if (pen.Style == psClear || pen.Width > 1)
        return;
    // A one-pixel pen walks each side as a line does, the dashes running on around the figure.
    const TPen keep = Pen;
    Pen = pen;
    for (const QPolygonF& figure : figures) {
        qint64 phase = 0;
        for (qsizetype i = 0; i < figure.size(); ++i) {
            const QPoint a = figure[i].toPoint(), b = figure[(i + 1) % figure.size()].toPoint();
            DrawLineRaw(a, b, phase);
            phase += std::max(std::llabs(qint64(b.x()) - a.x()), std::llabs(qint64(b.y()) - a.y()));
        }
    }
    Pen = keep;
}

void TCanvas::DrawPath(const QPainterPath& path, bool fill, bool stroke)
{
    if (path.isEmpty() || (!fill && !stroke))
        return;
    TPen pen = Pen;
    if (!stroke)
        pen.Style = psClear;
    TBrush brush = Brush;
    if (!fill)
        brush = TBrush{clWhite, bsClear, {}, {}};
    if (IsRecording()) {
        TMetaRecord r = StyledRecord(TMetaRecordKind::Path, pen, &brush, BkMode(), BkColor());
        r.Path = path;
        m_target->meta->Append(std::move(r));
        return;
    }
    QPainter* p = Painter();
    if (!p)
        return;
    if (fill) {
        // Filled, its figures closed. Outlined too, they are taken on whole pixels, as a polygon's points are, and
        // the same points decide the brush's pixels and the pen's: a shape and a polygon over the same points cover
        // the same pixels. Filled alone, they are followed exactly, so that shapes sharing a side tile at any scale.
        QList<QPolygonF> figures = path.toSubpathPolygons();
        if (pen.Style != psClear)
            for (QPolygonF& figure : figures) {
                QPolygonF whole;
                whole.reserve(figure.size());
                for (const QPointF& pt : figure) {
                    if (!std::isfinite(pt.x()) || !std::isfinite(pt.y()))
                        continue;
                    const QPointF q(std::floor(std::clamp(pt.x(), -1e9, 1e9) + 0.5),
                                    std::floor(std::clamp(pt.y(), -1e9, 1e9) + 0.5));
                    if (whole.isEmpty() || whole.back() != q)
                        whole.append(q);
                }
                while (whole.size() > 1 && whole.back() == whole.front())
                    whole.removeLast();
                figure = whole;
            }
        FillAndOutline(figures, path.fillRule() == Qt::WindingFill, pen, brush, true);
        return;
    }
    // Only outlined: through the pixels of its points, wide pens ending and joining round as lines do.
    BeginFilledShape(p, pen, brush, BkColor(), BkMode() == bkOpaque);
    if (pen.Width > 1) {
        QPen q = p->pen();
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
        p->setPen(q);
    }
    p->translate(0.5, 0.5);
    p->drawPath(path);
    p->restore();
}

// ---- text ------------------------------------------------------------------------------------------------------

void TCanvas::EnsureFont()
{
    FontCache& c = *m_fontCache;
    if (c.valid && c.ppi == m_ppi && c.font.Same(Font))
        return;
    c.font = Font;
    c.ppi = m_ppi;
    // A font sized for another resolution keeps its point size here (a printer's pixels are smaller).
    TFont sized = Font;
    if (Font.PixelsPerInch > 0 && Font.PixelsPerInch != m_ppi)
        sized.Height = static_cast<int>(std::lround(static_cast<double>(Font.Height) * m_ppi / Font.PixelsPerInch));
    QFont qf = MakeQFont(sized);
    int pixelSize = CellPixelSize(sized);
    QRawFont raw = QRawFont::fromFont(qf);
    if (sized.Height > 0 && raw.isValid()) {
        // A positive height is the whole cell: find the character height that gives it.
        const double cell = raw.ascent() + raw.descent();
        if (cell > 0) {
            pixelSize = std::max(1, static_cast<int>(std::lround(double(pixelSize) * pixelSize / cell)));
            qf.setPixelSize(pixelSize);
            raw = QRawFont::fromFont(qf);
        }
    }
    c.raw = raw;
    c.pixelSize = pixelSize;
    c.ascent = raw.isValid() ? static_cast<int>(std::lround(raw.ascent())) : pixelSize;
    c.descent = raw.isValid() ? static_cast<int>(std::lround(raw.descent())) : pixelSize / 4;
    c.leading = raw.isValid() ? static_cast<int>(std::lround(raw.leading())) : 0;
    c.aveCharWidth = raw.isValid() ? static_cast<int>(std::lround(raw.averageCharWidth())) : pixelSize / 2;
    c.wingdings = IsWingdings(Font);
    c.latinFilled = false;
    c.valid = true;
}

namespace {

// The font's advances of the characters below 256, filled on first use.
template <typename Cache>
void FillLatin(Cache& c)
{
    if (c.latinFilled)
        return;
    c.latin.fill(0);
    if (c.raw.isValid()) {
        QString all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = QChar(i);
        const QList<quint32> glyphs = c.raw.glyphIndexesForString(all);
        const QList<QPointF> adv = c.raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        for (int i = 0; i < 256 && i < adv.size(); ++i)
            c.latin[static_cast<size_t>(i)] = static_cast<int>(std::lround(adv[i].x()));
    }
    c.latinFilled = true;
}

// The advance of every character of a text whose characters all lie below 256, from the font's table (filled on
// first use), with character extra and justification; false for any other text, which the glyph lookup measures.
// `Cache` is the canvas's font cache, made current by the caller.
template <typename Cache, typename Each>
bool LatinAdvances(Cache& c, const QString& text, int charExtra, int justExtra, int justBreaks, Each&& each)
{
    for (QChar ch : text)
        if (ch.unicode() > 0xFF)
            return false;
    FillLatin(c);
    const int perBreak = justBreaks > 0 ? justExtra / justBreaks : 0;
    const int remainder = justBreaks > 0 ? justExtra % justBreaks : 0;
    int spaceIndex = 0;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        qint64 a = c.latin[u];
        if (c.wingdings && IsWingdingsMark(ch))
            a = c.pixelSize;
        a += charExtra;
        if (u == u' ' && justBreaks > 0) {
            a += perBreak + (spaceIndex < remainder ? 1 : 0);
            ++spaceIndex;
        }
        each(ClampInt(a));
    }
    return true;
}

}  // namespace

const QRawFont& TCanvas::RawFont()
{
    EnsureFont();
    return m_fontCache->raw;
}

QList<int> TCanvas::Layout(const QString& text)
{
    QList<int> advances;
    advances.reserve(text.size());
    if (text.isEmpty())
        return advances;
    EnsureFont();
    if (LatinAdvances(*m_fontCache, text, m_charExtra, m_justExtra, m_justBreaks, [&](int a) { advances.append(a); }))
        return advances;
    const QRawFont& raw = RawFont();
    QList<quint32> glyphs;
    QList<QPointF> adv;
    if (raw.isValid()) {
        glyphs = raw.glyphIndexesForString(text);
        adv = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    }
    const bool wingdings = IsWingdings(Font);
    // Surrogate pairs give one glyph for two characters: the second gets no advance of its own.
    int spaceIndex = 0;
    const int perBreak = m_justBreaks > 0 ? m_justExtra / m_justBreaks : 0;
    const int remainder = m_justBreaks > 0 ? m_justExtra % m_justBreaks : 0;
    qsizetype g = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qint64 a = 0;
        if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) {
            advances.append(0);
            continue;
        }
        if (g < adv.size())
            a = static_cast<int>(std::lround(adv[g].x()));
        if (wingdings && IsWingdingsMark(text[i]))
            a = m_fontCache->pixelSize;
        ++g;
        a += m_charExtra;
        if (text[i] == u' ' && m_justBreaks > 0) {
            a += perBreak + (spaceIndex < remainder ? 1 : 0);
            ++spaceIndex;
        }
        advances.append(ClampInt(a));
    }
    return advances;
}

QList<int> TCanvas::TextAdvances(const QString& text) { return Layout(text); }

int TCanvas::TextWidth(const QString& text)
{
    qint64 w = 0;
    EnsureFont();
    // Most texts measured (every exported line) are Latin in a plain font without justification: one pass over
    // the table. An extra this small cannot reach an advance past the int range, so no advance is clamped.
    FontCache& c = *m_fontCache;
    if (!c.wingdings && m_justBreaks <= 0 && m_charExtra > -(1 << 20) && m_charExtra < (1 << 20)) {
        FillLatin(c);
        const char16_t* at = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* end = at + text.size();
        for (; at != end && *at <= 0xFF; ++at)
            w += c.latin[*at];
        if (at == end)
            return ClampInt(w + qint64(m_charExtra) * text.size());
        w = 0;
    }
    if (LatinAdvances(*m_fontCache, text, m_charExtra, m_justExtra, m_justBreaks, [&](int a) { w += a; }))
        return ClampInt(w);
    return SumOf(Layout(text));
}

int TCanvas::TextHeight(const QString&)
{
    EnsureFont();
    return m_fontCache->ascent + m_fontCache->descent;
}

QSize TCanvas::TextExtent(const QString& text) { return QSize(TextWidth(text), TextHeight(text)); }

TCanvas::TextMetrics TCanvas::GetTextMetrics()
{
    EnsureFont();
    const FontCache& c = *m_fontCache;
    TextMetrics m;
    m.Ascent = c.ascent;
    m.Descent = c.descent;
    m.Height = c.ascent + c.descent;
    m.InternalLeading = std::max(0, m.Height - c.pixelSize);
    m.ExternalLeading = c.leading;
    m.AveCharWidth = c.aveCharWidth;
    return m;
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    const QList<int> adv = Layout(text);
    DrawTextRun(x, y, text, adv, nullptr, BkMode() == bkOpaque);
    m_penPos = QPoint(ClampInt(qint64(x) + SumOf(adv)), y);
}

void TCanvas::TextRect(const QRect& clip, int x, int y, const QString& text)
{
    const QList<int> adv = Layout(text);
    DrawTextRun(x, y, text, adv, &clip, BkMode() == bkOpaque);
}

void TCanvas::ExtTextOut(int x, int y, const QString& text, const QList<int>& advances, const QRect* clip,
                         bool opaqueCell)
{
    QList<int> adv = advances;
    if (adv.size() < text.size()) {
        const QList<int> own = Layout(text);
        for (qsizetype i = adv.size(); i < text.size(); ++i)
            adv.append(own[i]);
    }
    DrawTextRun(x, y, text, adv, clip, opaqueCell);
}

void TCanvas::DrawTextRun(int x, int y, const QString& text, const QList<int>& advances, const QRect* clip,
                          bool opaqueCell)
{
    EnsureFont();
    const FontCache& c = *m_fontCache;
    const int width = SumOf(advances);
    const QRect cell = Span(x, y, width, c.ascent + c.descent);

    if (IsRecording()) {
        TMetaRecord r;
        r.Kind = TMetaRecordKind::Text;
        r.Origin = QPoint(x, y);
        r.Text = text;
        r.Font = Font;
        r.Advances = advances;
        r.Bounds = cell;
        r.OpaqueCell = opaqueCell;
        r.RightToLeft = m_rtl;
        r.BkMode = BkMode();
        r.BkColor = BkColor();
        if (clip) {
            r.HasClip = true;
            r.ClipRect = *clip;
        }
        m_target->meta->Append(std::move(r));
        return;
    }
    QPainter* p = Painter();
    if (!p || text.isEmpty())
        return;
    // What is painted stops where no page reaches: Qt's own sums would wrap round past the int range.
    const int painted = static_cast<int>(std::clamp<qint64>(width, -kFarOff, kFarOff));
    p->save();
    if (clip)
        p->setClipRect(*clip, m_hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
    p->translate(x, y);
    // Negated as a double: the smallest int has no int opposite.
    if (Font.Escapement != 0)
        p->rotate(-static_cast<double>(Font.Escapement) / 10.0);
    if (opaqueCell && BkColor() != clNone)
        p->fillRect(QRect(0, 0, painted, cell.height()), Q(BkColor()));
    if (m_rtl) {
        // Right-to-left reading: Qt orders the characters; the text keeps its measured cell.
        TFont sized = Font;
        if (Font.PixelsPerInch > 0 && Font.PixelsPerInch != m_ppi)
            sized.Height = static_cast<int>(std::lround(static_cast<double>(Font.Height) * m_ppi / Font.PixelsPerInch));
        QFont qf = MakeQFont(sized);
        qf.setPixelSize(std::max(1, c.pixelSize));
        p->setFont(qf);
        p->setPen(Q(Font.Color));
        p->drawText(QRectF(0, 0, std::max(painted, 1), cell.height()),
                    Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip
                        | Qt::TextForceRightToLeft,
                    text);
    } else if (c.raw.isValid()) {
        const QList<quint32> all = c.raw.glyphIndexesForString(text);
        const bool wingdings = IsWingdings(Font);
        QList<quint32> glyphs;
        QList<QPointF> positions;
        QList<QRect> marks;
        QList<bool> checks;
        glyphs.reserve(all.size());
        positions.reserve(all.size());
        qint64 pos = 0;
        qsizetype g = 0;
        for (qsizetype i = 0; i < text.size() && g < all.size(); ++i) {
            if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) {
                pos += advances.value(i);
                continue;
            }
            if (wingdings && IsWingdingsMark(text[i])) {
                marks.append(Span(pos, 0, advances.value(i), c.pixelSize));
                checks.append(text[i].unicode() == 0xFC);
            } else if (std::abs(pos) <= kFarOff) {
                // A glyph millions of pixels away is on no page, and Qt drops a whole run that reaches that far.
                glyphs.append(all[g]);
                positions.append(QPointF(static_cast<double>(pos), c.ascent));
            }
            pos += advances.value(i);
            ++g;
        }
        for (qsizetype k = 0; k < marks.size(); ++k) {
            const QRectF m = marks[k];
            p->save();
            p->setRenderHint(QPainter::Antialiasing, true);
            const double pw = std::max(1.0, m.height() / 7.0);
            p->setPen(QPen(Q(Font.Color), pw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p->setBrush(Qt::NoBrush);
            auto at = [&m](double fx, double fy) { return QPointF(m.left() + fx * m.width(), m.top() + fy * m.height()); };
            if (checks[k]) {
                const QPointF tick[] = {at(0.18, 0.52), at(0.40, 0.78), at(0.84, 0.20)};
                p->drawPolyline(tick, 3);
            } else {
                p->drawLine(at(0.20, 0.20), at(0.80, 0.80));
                p->drawLine(at(0.80, 0.20), at(0.20, 0.80));
            }
            p->restore();
        }
        QGlyphRun run;
        run.setRawFont(c.raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        p->setPen(Q(Font.Color));
        p->drawGlyphRun(QPointF(0, 0), run);
        // Qt places a glyph run's own underline and strike-out with the painter's offset counted twice whenever
        // it draws cached glyphs (any small font): they land below and right of the text, or outside its clip.
        // The lines are drawn here across the whole measured run instead.
        if (Font.Style & (fsUnderline | fsStrikeOut)) {
            const int thickness = std::max(1, static_cast<int>(std::lround(c.raw.lineThickness())));
            if (Font.Style & fsUnderline) {
                const int below = std::max(1, static_cast<int>(std::lround(c.raw.underlinePosition())));
                p->fillRect(QRect(0, c.ascent + below, painted, thickness), Q(Font.Color));
            }
            if (Font.Style & fsStrikeOut) {
                const int above = static_cast<int>(std::lround(c.ascent / 3.0));
                p->fillRect(QRect(0, c.ascent - above - thickness / 2, painted, thickness), Q(Font.Color));
            }
        }
    }
    p->restore();
}

// ---- pictures --------------------------------------------------------------------------------------------------

void TCanvas::StretchDraw(const QRect& rect, const QImage& image, const QByteArray& sourceBytes)
{
    if (IsRecording()) {
        TMetaRecord r;
        r.Kind = TMetaRecordKind::Image;
        r.Rect = rect;
        r.Image = image;
        r.SourceBytes = sourceBytes;
        m_target->meta->Append(std::move(r));
        return;
    }
    if (QPainter* p = Painter())
        p->drawImage(rect, image);
}

void TCanvas::Draw(int x, int y, const QImage& image) { StretchDraw(QRect(QPoint(x, y), image.size()), image); }

void TCanvas::StretchDraw(const QRect& rect, const TMetafile& picture)
{
    if (IsRecording()) {
        TMetaRecord r;
        r.Kind = TMetaRecordKind::Picture;
        r.Rect = rect;
        r.Nested = std::make_shared<TMetafile>(picture);
        m_target->meta->Append(std::move(r));
        return;
    }
    picture.PlayInto(*this, rect);
}
