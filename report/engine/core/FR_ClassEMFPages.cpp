#include "report/engine/core/FR_ClassEMFPages.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_MemStream.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/core/FR_RecordStream.h"
#include "report/engine/core/FR_RepeatRecord.h"
#include "report/engine/core/FR_Utils.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

// Size of a page block's head before its page data: next-block position, paper code, width, height,
// orientation, then the bin (from version 24), the use-margins flag and the margins (from version 24).
constexpr qint64 kOldBlockHead = 4 + 2 + 4 + 4 + 1 + 1;
constexpr qint64 kBlockHead = 4 + 2 + 4 + 4 + 1 + 4 + 1 + 16;

bool InRange(double value, double limit) { return value >= -limit && value <= limit; }

[[noreturn]] void PagesDamaged(const QString& what)
{
    throw EReadError(QStringLiteral("Report preparato danneggiato: %1.").arg(what));
}

[[noreturn]] void DamagedPage(int page, const QString& what)
{
    throw EReadError(QStringLiteral("Report preparato danneggiato alla pagina %1: %2.").arg(page).arg(what));
}

// Text objects, by far the most common records, for reading a page whose objects are let go one by one (the
// export): one object reads record after record, put back after each to what a new object holds. Other kinds,
// and classes derived from the text object, are made new for every record.
class RecordObjects {
public:
    // An object for a record of that type, owned by the caller until given back; none when the type needs a new
    // object. `name` holds the stored bytes of the record's object name when they could be read ahead: the object
    // that took the same object's record before takes this one too, so that its texts (the name, a line of the
    // same length) are already those of the record or are written over in their own room.
    TfrView* Reused(int type, QByteArrayView name)
    {
        if (type != gtMemo || m_kept.empty())
            return nullptr;
        auto it = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept& k) { return SameName(k.name, name); });
        if (it == m_kept.end()) {
            // Another object's: a new one while there is room for more, else the one kept longest.
            if (!name.isNull() && m_kept.size() < kMaxKept)
                return nullptr;
            it = m_kept.begin();
        }
        std::unique_ptr<TfrView> view = std::move(it->view);
        m_kept.erase(it);
        // Numbered as the factory numbers every object it makes.
        view->ObjectId = frObjectCounter++;
        return view.release();
    }
    // Takes back an object a record was read into, once the caller is done with it: put back at once, as its
    // destruction would let go of the output (the active view) before the next record.
    void GiveBack(std::unique_ptr<TfrView> view)
    {
        if (m_kept.size() >= kMaxKept || typeid(*view) != typeid(TfrMemoView))
            return;
        if (!m_fresh)
            m_fresh = std::make_unique<TfrMemoView>();  // the pattern it is put back to
        view->ResetForRecord(*m_fresh);
        m_kept.push_back(Kept{view->Name, std::move(view)});
    }

private:
    // Whether the stored bytes are the name's characters (ASCII names only: any other never matches, which only
    // costs its reuse).
    static bool SameName(const QString& kept, QByteArrayView stored)
    {
        if (stored.isNull() || kept.size() != stored.size())
            return false;
        const char16_t* c = reinterpret_cast<const char16_t*>(kept.constData());
        for (qsizetype i = 0; i < stored.size(); ++i)
            if (c[i] != static_cast<uchar>(stored[i]) || c[i] >= 0x80)
                return false;
        return true;
    }
    struct Kept {
        QString name;
        std::unique_ptr<TfrView> view;
    };
    static constexpr size_t kMaxKept = 16;
    std::vector<Kept> m_kept;
    std::unique_ptr<TfrView> m_fresh;
};

// The stored bytes of the name a record of that type begins with, read ahead without moving; null when the record
// does not begin with its name or is too short (its read raises the error).
QByteArrayView NameAhead(const TfrMemStream& buffer, int type, int version)
{
    if (type != gtMemo || version <= 23 || buffer.Remaining() < 2)
        return {};
    const char* at = buffer.Here();
    const quint16 n = qFromLittleEndian<quint16>(at);
    if (buffer.Remaining() < 2 + qint64(n))
        return {};
    return QByteArrayView(at + 2, n);
}

// -limit <= value <= limit, in one comparison of the value moved up by the limit (unsigned: it cannot overflow).
bool Within(qint32 value, quint32 limit) { return static_cast<quint32>(value) + limit <= 2 * limit; }

// Whether stored line bytes hold a line end or a paragraph mark, the bytes below 14 looked for eight at a time.
bool HasLineEnd(const char* bytes, qsizetype length)
{
    constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    qsizetype i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, sizeof word);
        if (((word - 14 * ones) & ~word & highs) != 0)
            break;  // a byte below 14 in these eight: looked at one by one
    }
    for (; i < length; ++i) {
        const uchar c = static_cast<uchar>(bytes[i]);
        if (c == '\r' || c == '\n' || c == frParagraphMark)
            return true;
    }
    return false;
}

// Text objects of one plain line taken straight from their records for a filter that takes them (TakesPlainLines):
// the fields the export needs are read in place and the line laid out as the object would lay it out, without an
// object. Any other record, and one the objects' road would refuse as damaged, is left to that road.
class PlainLines {
public:
    PlainLines(TfrExportFilter& filter, TCanvas& canvas) : m_filter(filter), m_canvas(canvas) {}

    // Hands the text object's record at the buffer's position (past its type) to the filter and moves past it
    // when it is a plain line of a stream of that version; false, nothing moved, otherwise.
    bool Take(TfrMemStream& buffer, int version)
    {
        if (version <= 23)
            return false;
        const char* const begin = buffer.Here();
        Record r;
        const char* const end = Read(begin, begin + buffer.Remaining(), r);
        if (!end || !Hand(r.fields, r.left, r.top, r.text, r.textLength))
            return false;
        buffer.Skip(end - begin);
        return true;
    }

    // The same for the repeat of a text record whose type byte the page read at `at`: the record it repeats is
    // read once for all its repeats on the page.
    bool TakeRepeat(TfrMemStream& page, qint64 at)
    {
        const char* const base = page.Here() - page.pos();
        const char* const p = page.Here();
        const char* const end = p + page.Remaining();
        if (end - p < frRepeatHead - 1 + 2)
            return false;
        const qint64 full = at - qint64(qFromLittleEndian<quint32>(p));
        if (full < 1 || full >= at || static_cast<quint8>(base[full]) != gtMemo)
            return false;
        Known& known = m_known[static_cast<size_t>(full) % m_known.size()];
        if (known.at != full) {
            Record r;
            known.at = -1;
            if (!Read(base + full + 1, base + at, r))
                return false;
            known.fields = r.fields;
            known.at = full;
        }
        // One line, the list ending with it.
        const char* q = p + frRepeatHead - 1;
        const char* text = nullptr;
        quint16 textLength = 0;
        if (qFromLittleEndian<quint16>(q) == 0)
            return false;
        q += 2;
        if (!frCountedAt(q, end, text, textLength) || q[-1] != 0)
            return false;
        if (!Hand(known.fields, qFromLittleEndian<qint32>(p + 4), qFromLittleEndian<qint32>(p + 8), text, textLength))
            return false;
        page.Skip(q - p);
        return true;
    }

private:
    // What a text record holds besides its place and its line, as stored.
    struct Fields {
        qint32 width = 0, height = 0;
        quint16 flags = 0, frameTyp = 0;
        qint64 frameWidth = 0;
        qint32 frameColor = 0;
        quint16 frameStyle = 0;
        qint32 fillColor = 0;
        qint32 gapX = 0, gapY = 0;
        const char* fontName = nullptr;
        quint16 fontNameLength = 0;
        qint32 size = 0;
        quint16 style = 0;
        qint32 color = 0, alignment = 0;
        quint16 charset = 0;
        qint32 lineSpacing = 0, charSpacing = 0;
    };
    struct Record {
        Fields fields;
        qint32 left = 0, top = 0;
        const char* text = nullptr;
        quint16 textLength = 0;
    };

    // Reads the text record at `begin` (past its type) when it is one of a plain line; its end, or none.
    static const char* Read(const char* const begin, const char* const end, Record& r)
    {
        const char* p = begin;
        const char* bytes = nullptr;
        quint16 length = 0;
        Fields& f = r.fields;
        // The name, then the sub-version, the geometry, the frame and the fill, and the count of lines.
        if (!frCountedAt(p, end, bytes, length) || end - p < 2 + 34 + 2)
            return nullptr;
        const quint8 major = static_cast<quint8>(p[0]);
        r.left = qFromLittleEndian<qint32>(p + 2);
        r.top = qFromLittleEndian<qint32>(p + 6);
        f.width = qFromLittleEndian<qint32>(p + 10);
        f.height = qFromLittleEndian<qint32>(p + 14);
        f.flags = qFromLittleEndian<quint16>(p + 18);
        f.frameTyp = qFromLittleEndian<quint16>(p + 20);
        f.frameWidth = qFromLittleEndian<qint32>(p + 22);
        f.frameColor = qFromLittleEndian<qint32>(p + 26);
        f.frameStyle = qFromLittleEndian<quint16>(p + 30);
        f.fillColor = qFromLittleEndian<qint32>(p + 32);
        const quint16 lines = qFromLittleEndian<quint16>(p + 36);
        p += 38;
        // One line: the list ends with it.
        if (lines == 0 || !frCountedAt(p, end, r.text, r.textLength) || p[-1] != 0)
            return nullptr;
        // The restrictions, the tag, the gaps and the band alignment; then the font, the alignment and the
        // spacing.
        const qint64 tail = major > 1 ? 9 : 8;
        if (end - p < 2)
            return nullptr;
        p += 2;
        if (!frCountedAt(p, end, bytes, length) || end - p < tail)
            return nullptr;
        f.gapX = qFromLittleEndian<qint32>(p);
        f.gapY = qFromLittleEndian<qint32>(p + 4);
        if (major > 1 && static_cast<quint8>(p[8]) != baNone)
            return nullptr;
        p += tail;
        if (!frCountedAt(p, end, f.fontName, f.fontNameLength) || end - p < 24)
            return nullptr;
        f.size = qFromLittleEndian<qint32>(p);
        f.style = qFromLittleEndian<quint16>(p + 4);
        f.color = qFromLittleEndian<qint32>(p + 6);
        f.alignment = qFromLittleEndian<qint32>(p + 10);
        f.charset = qFromLittleEndian<quint16>(p + 14);
        f.lineSpacing = qFromLittleEndian<qint32>(p + 16);
        f.charSpacing = qFromLittleEndian<qint32>(p + 20);
        if ((f.flags & flAutoSize) || (f.alignment & frtaVertical))
            return nullptr;
        return p + 24;
    }

    // Lays the line out and hands it to the filter; false, nothing handed on, for what the objects' road reads
    // as damage or lays out otherwise.
    bool Hand(const Fields& f, qint32 left, qint32 top, const char* text, quint16 textLength)
    {
        if (HasLineEnd(text, textLength))
            return false;
        constexpr quint32 limit = frMaxCoordinate;
        if (!Within(left, limit) || !Within(top, limit) || !Within(f.width, limit) || !Within(f.height, limit)
            || !Within(f.gapX, limit) || !Within(f.gapY, limit) || !Within(f.lineSpacing, limit)
            || !Within(f.charSpacing, limit))
            return false;
        const qint64 frameWidth = f.frameWidth <= 10 ? f.frameWidth * 1000 : f.frameWidth;
        const float width = static_cast<float>(static_cast<double>(frameWidth) / 1000.0);
        if (!(width >= -frMaxFrameWidth && width <= frMaxFrameWidth))
            return false;

        TfrPlainLine& l = m_line;
        TfrSingleLine& line = m_layout;
        l.Left = left;
        l.Top = top;
        l.Width = f.width;
        l.Height = f.height;
        l.FrameTyp = f.frameTyp;
        l.FrameWidth = width;
        l.FrameColor = f.frameColor;
        l.FrameStyle = f.frameStyle;
        l.FillColor = f.fillColor;
        l.Alignment = f.alignment;
        l.Font.Color = f.color;
        l.Font.Charset = f.charset & 0xFF;
        line.Flags = f.flags;
        line.LineSpacing = f.lineSpacing;
        line.CharSpacing = f.charSpacing;
        // Records mostly repeat the font name of the one before.
        if (f.fontNameLength != m_fontNameLength || f.fontNameLength > m_fontName.size()
            || std::memcmp(f.fontName, m_fontName.data(), f.fontNameLength) != 0) {
            frRefillText(l.Font.Name, f.fontName, f.fontNameLength);
            m_fontNameLength = f.fontNameLength <= m_fontName.size() ? f.fontNameLength : 0xFFFF;
            std::memcpy(m_fontName.data(), f.fontName, std::min<size_t>(f.fontNameLength, m_fontName.size()));
        }
        l.Font.SetSize(f.size);
        l.Font.Style = frIntToFontStyle(static_cast<qint16>(f.style));
        frRefillText(l.Text, text, textLength);
        // Objects mostly share their frame's width.
        if (l.FrameWidth != m_insetsWidth) {
            m_insetsWidth = l.FrameWidth;
            m_insets = frFrameInsets(l.FrameWidth);
        }
        const TfrUnscaledGeometry g =
            frUnscaledGeometry(l.Left, l.Top, l.Width, l.Height, m_insets, l.FrameTyp, f.gapX, f.gapY, 0, 0);
        line.Left = l.Left;
        line.Top = l.Top;
        line.Width = l.Width;
        line.GapX = g.GapX;
        line.GapY = g.GapY;
        line.DRect = g.DRect;
        line.Alignment = l.Alignment;
        if (!TfrMemoView::LayOutSingleLine(m_canvas, l.Font, l.Text, line))
            return false;
        l.DrawRect = g.DRect;
        l.X = line.X;
        l.Y = line.Y;
        l.TextWidth = line.FilterWidth;
        m_filter.AddPlainLine(l);
        return true;
    }

    TfrExportFilter& m_filter;
    TCanvas& m_canvas;
    // Record after record: the texts are written over in their own room.
    TfrPlainLine m_line;
    TfrSingleLine m_layout;
    // The stored bytes of the font name read last (a length past the room: none).
    std::array<char, 32> m_fontName{};
    size_t m_fontNameLength = 0xFFFF;
    float m_insetsWidth = std::numeric_limits<float>::quiet_NaN();
    TfrFrameInsets m_insets;
    // The records repeated lately (by where their type byte is on the page): the objects of a band take turns.
    struct Known {
        qint64 at = -1;
        Fields fields;
    };
    std::array<Known, 8> m_known{};
};

// How a page's records are read.
struct ReadOptions {
    RecordObjects* objects = nullptr;  // objects reused record after record (see ReadRecords)
    PlainLines* plain = nullptr;       // takes plain text lines without objects
    bool repeats = false;              // the page may hold repeats of text records (built in memory)
    QByteArray* full = nullptr;        // receives every record as a file holds it (repeats expanded)
};

// Reads the object records of a page stream and hands every object made to `take`. Without reused objects, `take`
// owns it from then on; with them, `take` gets the object to use until it returns (the object may read the next
// record). An empty stream is a page without objects. A record that cannot be read (a short record, a type code
// that makes no object, an add-in class that is not registered) raises EReadError before anything is made of it.
template <typename Take>
void ReadRecords(const QByteArray& bytes, Take&& take, const ReadOptions& options = {})
{
    if (bytes.isEmpty())
        return;
    RecordObjects* const objects = options.objects;
    PlainLines* const plain = options.plain;
    TfrMemStream buffer(bytes);
    const int version = frReadStreamByte(buffer);
    if (version < 21 || version > frCurrentStreamVersion)
        throw EReadError(QStringLiteral("versione %1 delle pagine sconosciuta").arg(version));
    frStreamVersion = version;
    std::optional<TfrRepeatReader> repeats;
    while (buffer.pos() < buffer.size()) {
        const qint64 at = buffer.pos();
        int type = frReadStreamByte(buffer);
        TfrMemStream* in = &buffer;
        QString className;
        if (type == frRepeatType && options.repeats) {
            if (plain && plain->TakeRepeat(buffer, at))
                continue;
            if (!repeats)
                repeats.emplace();
            in = &repeats->Expand(buffer, at);
            type = gtMemo;
        } else if (type == gtAddIn) {
            className = frReadVersionedString(buffer);
            bool known = false;
            for (const TfrAddInObjectInfo& info : frAddIns())
                known = known || info.ClassName == className;
            // Asked here rather than of the factory, which would record the name as a missing class of a template.
            if (!known)
                throw EReadError(QStringLiteral("classe \"%1\" non registrata (posizione %2)").arg(className).arg(at));
        } else if (type > gtLine) {
            throw EReadError(QStringLiteral("codice di oggetto %1 alla posizione %2").arg(type).arg(at));
        }
        if (plain && type == gtMemo && plain->Take(*in, version))
            continue;
        std::unique_ptr<TfrView> view(objects ? objects->Reused(type, NameAhead(*in, type, version)) : nullptr);
        if (!view)
            view.reset(frCreateObjectByType(type, className));
        if (!view)
            throw EReadError(QStringLiteral("codice di oggetto %1 alla posizione %2").arg(type).arg(at));
        view->StreamMode = 1;
        try {
            view->LoadFromStream(*in);
        } catch (const EReadError& e) {
            // A record refused for what it holds (geometry no page can hold, say) is named by its place.
            throw EReadError(QStringLiteral("%1 (posizione %2)").arg(e.Message()).arg(at));
        }
        view->StreamMode = 0;
        if (in != &buffer && in->Remaining() != 0)
            frRepeatUnreadable(at);
        if (options.full) {
            if (in == &buffer) {
                options.full->append(bytes.constData() + at, buffer.pos() - at);
            } else {
                options.full->append(static_cast<char>(gtMemo));
                options.full->append(in->Here() - in->pos(), in->pos());
            }
        }
        if constexpr (std::is_invocable_v<Take, TfrView&>) {
            take(*view);
            objects->GiveBack(std::move(view));
        } else {
            take(std::move(view));
        }
    }
}

// A built page's stream as a file holds it: every repeat of a text record written out as the full record.
QByteArray FullRecords(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return bytes;
    const int version = frStreamVersion;
    QByteArray full;
    full.reserve(bytes.size() * 2);
    full.append(bytes.front());
    ReadOptions options;
    options.repeats = true;
    options.full = &full;
    try {
        ReadRecords(bytes, [](std::unique_ptr<TfrView>) {}, options);
    } catch (...) {
        frStreamVersion = version;
        throw;
    }
    frStreamVersion = version;
    return full;
}

// The page's records written from its objects (prepared mode).
QByteArray WriteRecords(const QList<TfrView*>& objects)
{
    QByteArray bytes;
    TfrMemStream buffer(&bytes);
    frStreamVersion = frCurrentStreamVersion;
    frWriteStreamByte(buffer, frPreparedVersion);
    for (TfrView* view : objects) {
        view->StreamMode = 1;
        frWriteStreamByte(buffer, view->ObjectType);
        if (view->ObjectType == gtAddIn)
            frWriteStreamString(buffer, view->ClassName());
        view->PreparedMemo = view->Memo;
        view->SaveToStream(buffer);
        view->StreamMode = 0;
    }
    return bytes;
}

// The page object a record's objects are loaded into: its paper (through the printer wrapper) and margins.
std::unique_ptr<TfrPage> MakePage(const TfrEMFPage& record)
{
    auto page = std::make_unique<TfrPage>(record.pgSize, record.pgWidth, record.pgHeight, record.pgBin, record.pgOr);
    page->LeftMargin = record.LeftMargin;
    page->TopMargin = record.TopMargin;
    page->RightMargin = record.RightMargin;
    page->BottomMargin = record.BottomMargin;
    page->UseMargins = record.UseMargins;
    return page;
}

// Applies papers to the printer wrapper and keeps the metrics it reports; pages of one paper in a row ask once.
class PaperMetrics {
public:
    TfrPageMetrics Of(int size, int width, int height, int bin, int orientation)
    {
        const std::array<int, 5> key{size, width, height, bin, orientation};
        if (!m_valid || key != m_key) {
            // A page object applies the paper the way every page does (a refused paper becomes the custom size).
            const TfrPage probe(size, width, height, bin, orientation);
            m_metrics = probe.PrnInfo;
            m_key = key;
            m_valid = true;
        }
        return m_metrics;
    }

private:
    bool m_valid = false;
    std::array<int, 5> m_key{};
    TfrPageMetrics m_metrics;
};

// The part of the canvas that drawing reaches: its clip, the painter's clip and, on a widget, the region being
// painted. None (everything visible) for a canvas that only measures.
std::optional<QRegion> VisibleRegion(TCanvas& canvas)
{
    QPainter* painter = canvas.Painter();
    if (!painter || !painter->device())
        return std::nullopt;
    QRegion region(QRect(0, 0, painter->device()->width(), painter->device()->height()));
    if (QPaintEngine* engine = painter->paintEngine(); engine && !engine->systemClip().isEmpty())
        region &= engine->systemClip();
    if (painter->hasClipping())
        region &= painter->clipRegion();
    if (canvas.HasClip())
        region &= canvas.ClipRect();
    return region;
}

bool IsPrinterCanvas(TCanvas& canvas)
{
    // Only the canvas of the print job under way prints: the preview and pictures draw for the screen.
    TfrPrinterBackend* backend = frPrinter ? frPrinter->Backend() : nullptr;
    return backend && backend->Printing() && backend->JobCanvas() == &canvas;
}

int RoundToInt(double value)
{
    const double clamped = std::clamp(value, double(std::numeric_limits<int>::min()),
                                      double(std::numeric_limits<int>::max()));
    return static_cast<int>(Round(clamped));
}

// Rectangle from left, top, right and bottom (right and bottom outside it). A damaged page's edges may lie further
// apart than an int reaches, so the corners are set as they are rather than through a width.
QRect FromEdges(int left, int top, int right, int bottom)
{
    constexpr int lowest = std::numeric_limits<int>::min() + 1;
    return QRect(QPoint(left, top), QPoint(std::max(right, lowest) - 1, std::max(bottom, lowest) - 1));
}

// Programs and files the desktop would run rather than show.
bool LooksRunnable(const QFileInfo& info)
{
    static const QStringList kinds{
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("vbs"),
        QStringLiteral("vbe"), QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("wsf"),
        QStringLiteral("wsh"), QStringLiteral("jar"), QStringLiteral("desktop"), QStringLiteral("sh"),
        QStringLiteral("run"), QStringLiteral("bin"), QStringLiteral("appimage"), QStringLiteral("py"),
        QStringLiteral("pl"), QStringLiteral("lnk"), QStringLiteral("reg"), QStringLiteral("ps1"),
    };
    return info.isExecutable() || kinds.contains(info.suffix(), Qt::CaseInsensitive);
}

// Paper and margins of a file's page: within what any page can measure (tenths of a millimetre and report units),
// so that no arithmetic on them overflows. What is wrong, or nothing.
std::optional<QString> PaperRefusal(const TfrEMFPage& record)
{
    const double limit = frMaxCoordinate;
    if (!InRange(record.pgWidth, limit) || !InRange(record.pgHeight, limit))
        return QStringLiteral("carta di %1 x %2 fuori misura").arg(record.pgWidth).arg(record.pgHeight);
    if (!InRange(record.LeftMargin, limit) || !InRange(record.TopMargin, limit) ||
        !InRange(record.RightMargin, limit) || !InRange(record.BottomMargin, limit))
        return QStringLiteral("margini fuori misura");
    return std::nullopt;
}

// A page's records as a file's reader reads them: what it refuses in them, or nothing.
std::optional<QString> RecordsRefusal(const QByteArray& records)
{
    try {
        ReadRecords(records, [](std::unique_ptr<TfrView>) {});
    } catch (const Exception& e) {
        return e.Message();
    }
    return std::nullopt;
}

}  // namespace

bool frOpenUrlTag(const QString& tag)
{
    const QString text = tag.trimmed();
    if (text.isEmpty())
        return false;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return !url.host().isEmpty() && Shell::OpenDocument(url.toString());
    // Anything else must be a document on disk: a path, or a file: address naming one.
    QString path = text;
    if (scheme == QLatin1String("file"))
        path = url.toLocalFile();
    else if (scheme.size() > 1)
        return false;  // mailto:, ftp: and every other kind of address
    const QFileInfo info(QDir::current().absoluteFilePath(path));
    if (!info.isFile() || LooksRunnable(info))
        return false;
    return Shell::OpenDocument(info.absoluteFilePath());
}

// ---- TfrEMFPages -------------------------------------------------------------------------------------------------

TfrEMFPages::TfrEMFPages(TfrReport* parent) : Parent(parent) {}

TfrEMFPages::~TfrEMFPages() { Clear(); }

void TfrEMFPages::Insert(int index, TfrPage* page)
{
    auto record = std::make_unique<TfrEMFPage>();
    if (page) {
        record->pgSize = page->pgSize;
        record->pgWidth = page->pgWidth;
        record->pgHeight = page->pgHeight;
        record->pgOr = page->pgOr;
        record->pgBin = page->pgBin;
        record->UseMargins = page->UseMargins;
        record->LeftMargin = page->LeftMargin;
        record->TopMargin = page->TopMargin;
        record->RightMargin = page->RightMargin;
        record->BottomMargin = page->BottomMargin;
        record->PrnInfo = page->PrnInfo;
    }
    record->Stream = QByteArray(1, static_cast<char>(frPreparedVersion));
    const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), m_pages.size());
    m_pages.insert(m_pages.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
}

void TfrEMFPages::Add(TfrPage* page)
{
    Insert(Count(), page);
    if (frActiveReport && frActiveReport->OnBeginPage)
        frActiveReport->OnBeginPage(frPageNo);
    if (frBuildReport && frBuildReport != frActiveReport && frBuildReport->OnBeginPage)
        frBuildReport->OnBeginPage(frPageNo);
}

void TfrEMFPages::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_pages.erase(m_pages.begin() + index);
}

void TfrEMFPages::Clear()
{
    m_pages.clear();
    m_arena.Release();
}

void TfrEMFPages::LoadPage(int index)
{
    TfrEMFPage& record = Pages(index);
    if (record.Page)
        return;
    std::unique_ptr<TfrPage> page = MakePage(record);
    frActivePage = page.get();
    ReadOptions options;
    options.repeats = record.Repeats;
    ReadRecords(record.Stream, [&](std::unique_ptr<TfrView> view) {
        // A text object that sizes its width to its text measures itself once.
        if (dynamic_cast<TfrMemoView*>(view.get()) && (view->Flags & flAutoSize) && frScratchBitmap && frScratchBitmap->Canvas)
            view->Draw(*frScratchBitmap->Canvas);
        page->Add(view.release());
    }, options);
    record.Page = std::move(page);
    frActivePage = record.Page.get();
}

void TfrEMFPages::StorePage(int index)
{
    TfrEMFPage& record = Pages(index);
    if (!record.Page)
        return;
    record.Stream = WriteRecords(record.Page->Objects());
    record.Repeats = false;
}

void TfrEMFPages::ExportPage(int index)
{
    const TfrEMFPage& record = Pages(index);
    // Only for the stream's paper and the active page; nothing stays loaded.
    std::unique_ptr<TfrPage> page = MakePage(record);
    frActivePage = page.get();
    RecordObjects objects;
    // The filter the objects would reach (TfrView::Export): it may take plain text lines without them.
    TfrExportFilter* filter = frActiveReport ? frActiveReport->CurrentFilter : nullptr;
    std::optional<PlainLines> plain;
    if (filter && filter->TakesPlainLines() && frOutputMode != 0 && frScratchBitmap && frScratchBitmap->Canvas)
        plain.emplace(*filter, *frScratchBitmap->Canvas);
    ReadOptions options;
    options.objects = &objects;
    options.plain = plain ? &*plain : nullptr;
    options.repeats = record.Repeats;
    ReadRecords(record.Stream, [](TfrView& view) { view.Export(); }, options);
}

void TfrEMFPages::Draw(int index, TCanvas& canvas, const QRect& rect)
{
    TfrEMFPage& record = Pages(index);
    const bool printing = IsPrinterCanvas(canvas);
    frOutputMode = 1;
    if (!record.Visible) {
        record.Page.reset();
        return;
    }
    LoadPage(index);
    frActivePage = record.Page.get();
    const int pageWidth = record.PrnInfo.PageWidth;
    const int pageHeight = record.PrnInfo.PageHeight;
    // Metrics without an extent give no scale: nothing to draw.
    if (pageWidth <= 0 || pageHeight <= 0)
        return;
    const double kx = static_cast<double>(rect.width()) / pageWidth;
    const double ky = static_cast<double>(rect.height()) / pageHeight;
    std::optional<QRegion> visible;
    if (!printing && !canvas.IsRecording())
        visible = VisibleRegion(canvas);
    for (TfrView* view : record.Page->Objects()) {
        if (visible) {
            const QRect r = FromEdges(RoundToInt(view->Left * kx) + rect.left() - 10,
                                      RoundToInt(view->Top * ky) + rect.top() - 10,
                                      RoundToInt((double(view->Left) + view->Width) * kx) + rect.left() + 10,
                                      RoundToInt((double(view->Top) + view->Height) * ky) + rect.top() + 10);
            if (!r.isValid() || !visible->intersects(r))
                continue;
        }
        view->ScaleX = kx;
        view->ScaleY = ky;
        view->OffsX = rect.left();
        view->OffsY = rect.top();
        view->IsPrinting = printing;
        view->Draw(canvas);
    }
}

bool TfrEMFPages::HitTest(int index, const QPoint& point, QString& text, int& cursor, bool click)
{
    text.clear();
    bool result = false;
    LoadPage(index);
    TfrEMFPage& record = Pages(index);
    const TfrPageMetrics& m = record.PrnInfo;
    // Metrics without an extent map nothing onto the page.
    if (m.PageWidth <= 0 || m.PageHeight <= 0)
        return false;
    double kx = 1.0, ky = 1.0;
    double ox = 0, oy = 0;
    if (!record.UseMargins) {
        kx = double(m.PrintWidth - record.LeftMargin - record.RightMargin) / m.PageWidth;
        ky = double(m.PrintHeight - record.TopMargin - record.BottomMargin) / m.PageHeight;
        ox = double(record.LeftMargin) + m.OffsetX;
        oy = double(m.OffsetY) + record.TopMargin;
    }
    const QList<TfrView*>& objects = record.Page->Objects();
    for (qsizetype i = objects.size() - 1; i >= 0; --i) {
        TfrView* view = objects[i];
        const QRect r = FromEdges(RoundToInt(view->Left * kx + ox), RoundToInt(view->Top * ky + oy),
                                  RoundToInt(ox + kx * (double(view->Left) + view->Width)),
                                  RoundToInt(oy + ky * (double(view->Top) + view->Height)));
        if (!r.contains(point))
            continue;
        const bool isUrl = view->Name.startsWith(QLatin1String("URL"));
        if (click) {
            if (Parent && Parent->OnObjectClick) {
                Parent->OnObjectClick(view);
                result = true;
            }
            if (isUrl) {
                if (!view->Tag.contains(u'@'))
                    frOpenUrlTag(view->Tag);
                else
                    text = view->Tag;
                result = true;
            }
        } else {
            if (Parent && Parent->OnMouseOverObject) {
                Parent->OnMouseOverObject(view, cursor);
                result = true;
            }
            if (isUrl) {
                cursor = frHandCursor;
                text = view->Tag;
                result = true;
            }
        }
        break;
    }
    return result;
}

// ---- the prepared-report file --------------------------------------------------------------------------------------

QByteArray TfrEMFPages::StoredStream(int index) const
{
    const TfrEMFPage& record = Pages(index);
    return record.Repeats ? FullRecords(record.Stream) : record.Stream;
}

void TfrEMFPages::SaveToStream(QIODevice& stream)
{
    // What the file's reader would refuse is not written: each page is checked as the reader checks it, before
    // anything reaches the stream.
    for (int i = 0; i < Count(); ++i) {
        const TfrEMFPage& record = *m_pages[static_cast<size_t>(i)];
        auto what = PaperRefusal(record);
        if (!what)
            what = RecordsRefusal(StoredStream(i));
        if (what)
            throw EWriteError(QStringLiteral("Impossibile salvare il report preparato: pagina %1, %2.").arg(i + 1).arg(*what));
    }
    const bool compressed = frCompressor && frCompressor->Enabled;
    frWriteStreamByte(stream, frPreparedVersion);
    frWriteStreamByte(stream, compressed ? 1 : 0);
    const QString printer = frPrinter ? frPrinter->Printers.value(frPrinter->PrinterIndex) : QString();
    frWriteStreamString(stream, printer);
    frWriteStreamInteger(stream, Count());
    for (int i = 0; i < Count(); ++i) {
        const TfrEMFPage* record = m_pages[static_cast<size_t>(i)].get();
        const qint64 blockAt = stream.pos();
        frWriteStreamInteger(stream, static_cast<qint32>(blockAt));
        frWriteStreamWord(stream, static_cast<quint16>(record->pgSize));
        frWriteStreamInteger(stream, record->pgWidth);
        frWriteStreamInteger(stream, record->pgHeight);
        frWriteStreamByte(stream, static_cast<quint8>(record->pgOr));
        frWriteStreamInteger(stream, record->pgBin);
        frWriteStreamByte(stream, record->UseMargins ? 1 : 0);
        frWriteStreamInteger(stream, record->LeftMargin);
        frWriteStreamInteger(stream, record->TopMargin);
        frWriteStreamInteger(stream, record->RightMargin);
        frWriteStreamInteger(stream, record->BottomMargin);
        const QByteArray bytes = StoredStream(i);
        frWriteStreamBytes(stream, compressed ? frCompressor->Compress(bytes) : bytes);
        const qint64 end = stream.pos();
        if (end > std::numeric_limits<qint32>::max())
            throw EWriteError(QStringLiteral("Report preparato troppo grande per il formato (oltre 2 GB)."));
        stream.seek(blockAt);
        frWriteStreamInteger(stream, static_cast<qint32>(end));
        stream.seek(end);
    }
    frWriteStreamByte(stream, Parent ? Parent->ReportGeneratorVersion : 88);
}

namespace {

struct LoadedFile {
    std::vector<std::unique_ptr<TfrEMFPage>> Pages;
    quint8 Generator = 0;
    bool HasGenerator = false;  // the picture form has no trailing byte
};

void CheckPaper(const TfrEMFPage& record, int page)
{
    if (const auto what = PaperRefusal(record))
        DamagedPage(page, *what);
}

// The next-block position read from the file: after the block's head and within the file.
qint64 CheckedNext(QIODevice& stream, qint64 next, int page)
{
    if (next < stream.pos() || next > stream.size())
        DamagedPage(page, QStringLiteral("posizione del blocco successivo %1 fuori posto").arg(next));
    return next;
}

void ReadCurrentForm(QIODevice& stream, int version, quint8 flag, TfrReport* report, LoadedFile& file)
{
    const QString printer = frReadStreamString(stream);
    if (report)
        report->SelectPrinterByName(printer);
    const qint32 count = frReadStreamInteger(stream);
    if (count < 0)
        PagesDamaged(QStringLiteral("numero di pagine %1").arg(count));
    PaperMetrics metrics;
    const qint64 head = version > 23 ? kBlockHead : kOldBlockHead;
    // Records are added as their blocks are read: the count only says when to stop.
    for (qint32 i = 0; i < count; ++i) {
        const int number = i + 1;
        if (stream.size() - stream.pos() < head)
            DamagedPage(number, QStringLiteral("blocco della pagina incompleto (%1 pagine dichiarate)").arg(count));
        const qint32 next = frReadStreamInteger(stream);
        auto record = std::make_unique<TfrEMFPage>();
        record->pgSize = frReadStreamWord(stream);
        record->pgWidth = frReadStreamInteger(stream);
        record->pgHeight = frReadStreamInteger(stream);
        record->pgOr = frReadStreamByte(stream);
        record->pgBin = version > 23 ? frReadStreamInteger(stream) : -1;
        record->UseMargins = frReadStreamByte(stream) != 0;
        if (version > 23) {
            record->LeftMargin = frReadStreamInteger(stream);
            record->TopMargin = frReadStreamInteger(stream);
            record->RightMargin = frReadStreamInteger(stream);
            record->BottomMargin = frReadStreamInteger(stream);
        }
        CheckPaper(*record, number);
        const qint64 end = CheckedNext(stream, next, number);
        const QByteArray data = frReadStreamBytes(stream, end - stream.pos());
        if (flag != 0) {
            // Only a compressor that works can give the records back; the engine's own one gives none.
            if (frCompressor && frCompressor->Enabled)
                record->Stream = frCompressor->Decompress(data);
        } else {
            record->Stream = data;
        }
        record->PrnInfo =
            metrics.Of(record->pgSize, record->pgWidth, record->pgHeight, record->pgBin, record->pgOr);
        file.Pages.push_back(std::move(record));
    }
    file.Generator = frReadStreamByte(stream);
    file.HasGenerator = true;
}

// Files of an older engine: one metafile picture per page, turned into a page holding one full-page picture.
void ReadPictureForm(QIODevice& stream, TfrReport* report, LoadedFile& file)
{
    QStringList lines;
    frReadOldLines(stream, lines);
    if (!lines.isEmpty() && report)
        report->SelectPrinterByName(lines.first());
    const qint32 count = frReadStreamInteger(stream);
    if (count < 0)
        PagesDamaged(QStringLiteral("numero di pagine %1").arg(count));
    PaperMetrics metrics;
    for (qint32 i = 0; i < count; ++i) {
        const int number = i + 1;
        if (stream.size() - stream.pos() < kOldBlockHead)
            DamagedPage(number, QStringLiteral("blocco della pagina incompleto (%1 pagine dichiarate)").arg(count));
        const qint32 next = frReadStreamInteger(stream);
        auto record = std::make_unique<TfrEMFPage>();
        record->pgSize = frReadStreamWord(stream);
        record->pgWidth = frReadStreamInteger(stream);
        record->pgHeight = frReadStreamInteger(stream);
        record->pgOr = frReadStreamByte(stream);
        record->UseMargins = frReadStreamByte(stream) != 0;
        record->pgBin = -1;
        CheckPaper(*record, number);
        record->PrnInfo =
            metrics.Of(record->pgSize, record->pgWidth, record->pgHeight, record->pgBin, record->pgOr);
        const qint64 end = CheckedNext(stream, next, number);
        TfrPictureView picture;
        picture.Left = 0;
        picture.Top = 0;
        picture.Width = record->PrnInfo.PageWidth;
        picture.Height = record->PrnInfo.PageHeight;
        // The picture's bytes are kept up to the next block as they are.
        picture.Picture.SetData(frikMetafile, frReadStreamBytes(stream, end - stream.pos()));
        picture.StreamMode = 1;
        QBuffer buffer(&record->Stream);
        buffer.open(QIODevice::WriteOnly);
        frStreamVersion = frCurrentStreamVersion;
        frWriteStreamByte(buffer, frPreparedVersion);
        frWriteStreamByte(buffer, gtPicture);
        picture.SaveToStream(buffer);
        file.Pages.push_back(std::move(record));
    }
}

}  // namespace

void TfrEMFPages::LoadFromStream(QIODevice& stream)
{
    TfrReport* report = Parent;
    const int streamVersion = frStreamVersion;
    struct RestoreVersion {
        int version;
        ~RestoreVersion() { frStreamVersion = version; }
    } restoreVersion{streamVersion};
    const int previousPrinter = frPrinter ? frPrinter->PrinterIndex : -1;
    const QString previousName = report ? report->PrinterName : QString();
    LoadedFile file;
    try {
        const qint64 start = stream.pos();
        int version = frReadStreamByte(stream);
        if (version < 24 || version > 31) {
            version = 0;
            stream.seek(start);
        }
        const quint8 flag = frReadStreamByte(stream);
        if (flag == 0 || flag == 1 || flag == 255) {
            ReadCurrentForm(stream, version, flag, report, file);
        } else {
            stream.seek(start);
            ReadPictureForm(stream, report, file);
        }
        // Every page's records are read once now, so that a damaged page is found here and never while drawing.
        for (size_t i = 0; i < file.Pages.size(); ++i)
            if (const auto what = RecordsRefusal(file.Pages[i]->Stream))
                DamagedPage(static_cast<int>(i) + 1, *what);
    } catch (...) {
        // Nothing changes: the printer the file asked for is given up again.
        if (frPrinter && previousPrinter >= 0 && frPrinter->PrinterIndex != previousPrinter) {
            try {
                frPrinter->SetPrinterIndex(previousPrinter);
            } catch (const std::exception&) {
            }
        }
        if (report)
            report->PrinterName = previousName;
        throw;
    }
    m_pages = std::move(file.Pages);
    m_arena.Release();  // the pages that had room there are gone
    if (report && file.HasGenerator)
        report->ReportGeneratorVersion = file.Generator;
}

// ---- report operations ---------------------------------------------------------------------------------------------

void TfrReport::SavePreparedReportToFile(const QString& fileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EMFPages->SaveToStream(buffer);
    buffer.close();
    QString error;
    // The writer's message names the file and the system's reason.
    if (!Files::AtomicWrite(fileName, bytes, &error))
        throw EFCreateError(error);
}

void TfrReport::LoadPreparedReportFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    file.close();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EMFPages->LoadFromStream(buffer);
    CanRebuild = false;
}
