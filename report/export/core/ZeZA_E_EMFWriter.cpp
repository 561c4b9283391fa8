/*
 * Converts a recorded metafile into the bytes of an enhanced metafile. One class appends
 * little-endian records to a buffer and counts them; the other receives drawing calls from the
 * metafile walker and writes the matching records. The entry function writes the header, the
 * initial drawing state, an optional white ground, the played content and the end record, in that
 * order. Total size and record count are known only at the end, so they are patched into the
 * header last.
 */
#include "report/export/core/ZeZA_E_EMFWriter.h"

#include "platform/Metafile.h"
#include "report/export/core/ZeZA_E_BMPWriter.h"
#include "report/export/core/ZeZA_E_MetaWalker.h"

#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum : quint32 {
    EMR_HEADER = 1, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_EOF = 14, EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18,
    EMR_SETROP2 = 20, EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27,
    EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44,
    EMR_LINETO = 54, EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTW = 84,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
};
// The reference device: 96 pixels per inch, sizes chosen so that pixels and millimetres divide exactly.
constexpr int kDevWidth = 1920, kDevHeight = 1440, kDevWidthMm = 508, kDevHeightMm = 381;
// First slot of each pair: pens use 1 and 2, brushes 3 and 4, fonts 5 and 6. Slot 0 is reserved by
// the format for the metafile itself, hence 7 handles.
enum { kPenSlot = 1, kBrushSlot = 3, kFontSlot = 5, kHandles = 7 };

// The growing output. Every record must be opened with Begin and closed with End, one at a time,
// as End measures from the record's start to the end of the buffer.
class Emf {
public:
    QByteArray out;
    quint32 records = 0;

    // Starts a record; returns its offset for End.
    qsizetype Begin(quint32 type)
    {
        const qsizetype at = out.size();
        U32(type);
        // Placeholder for the record's size, which End fills in.
        U32(0);
        return at;
    }
    void End(qsizetype at)
    {
        // The format wants record sizes in multiples of four. The padding is added before the size
        // is taken, so it is included.
        while (out.size() % 4)
            out.append('\0');
        qToLittleEndian(static_cast<quint32>(out.size() - at), out.data() + at + 4);
        ++records;
    }
    void U32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    void I32(qint32 v) { U32(static_cast<quint32>(v)); }
    void U16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    }
    void F32(float f)
    {
        quint32 v;
        // Copies the float's bit pattern, so that it goes out in the same byte order as the
        // integers.
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Rect(int l, int t, int r, int b)
    {
        I32(l);
        I32(t);
        I32(r);
        I32(b);
    }
    // Writes a record that consists only of 32-bit values after its type and size.
    void Simple(quint32 type, std::initializer_list<qint32> args)
    {
        const qsizetype at = Begin(type);
        for (qint32 a : args)
            I32(a);
        End(at);
    }
};

// The records in EMF form. Object slots: two per kind, so that a new object is selected before the old one is
// deleted.
class Writer : public TZezaMetaWalker {
public:
    explicit Writer(Emf& e) : m_e(e) {}

private:
    void WriteRop(int rop) override { m_e.Simple(EMR_SETROP2, {rop}); }

    void WritePen(const TPen& p) override
    {
        // The flip starts at 1 and is toggled before use, so the first pen gets slot 1, the second
        // slot 2, the third slot 1 again. Brushes and fonts alternate in the same way.
        const int slot = kPenSlot + (m_penFlip ^= 1);
        const qsizetype at = m_e.Begin(EMR_CREATEPEN);
        m_e.U32(static_cast<quint32>(slot));
        // 5 is PS_NULL, the pen that draws nothing; other styles are written with their own
        // number.
        m_e.U32(static_cast<quint32>(p.Style == psClear ? 5 : p.Style));
        m_e.I32(std::max(1, p.Width));
        m_e.I32(0);
        m_e.U32(Rgb(p.Color));
        m_e.End(at);
        Select(slot);
    }

    // Chooses between two record types: a pattern brush that carries a bitmap, or an indirect
    // brush for empty, hatched and solid ones. A bitmap style with a null bitmap ends up as a
    // solid brush.
    void WriteBrush(const TBrush& brush, TColor background) override
    {
        const int slot = kBrushSlot + (m_brushFlip ^= 1);
        const int hatch = HatchOf(brush);
        if ((brush.Style == bsPattern && hatch < 0) || (brush.Style == bsBitmap && !brush.Bitmap.isNull())) {
            // Other patterns and pictures: a pattern brush of their bitmap.
            const PatternDib dib = PatternBitmap(brush, background);
            const qsizetype at = m_e.Begin(EMR_CREATEDIBPATTERNBRUSHPT);
            m_e.U32(static_cast<quint32>(slot));
            m_e.U32(0);  // DIB_RGB_COLORS
            // Offset of the bitmap header from the record's start: 8 bytes of type and size plus
            // six 4-byte fields. The pixel bits follow the header directly, at 32 + HeaderBytes.
            m_e.U32(32);
            m_e.U32(static_cast<quint32>(dib.HeaderBytes));
            m_e.U32(static_cast<quint32>(32 + dib.HeaderBytes));
            m_e.U32(static_cast<quint32>(dib.Packed.size() - dib.HeaderBytes));
            m_e.out.append(dib.Packed);
            m_e.End(at);
            Select(slot);
            return;
        }
        const qsizetype at = m_e.Begin(EMR_CREATEBRUSHINDIRECT);
        m_e.U32(static_cast<quint32>(slot));
        // BS_NULL, BS_HATCHED or BS_SOLID.
        m_e.U32(brush.Style == bsClear ? 1 : hatch >= 0 ? 2 : 0);
        m_e.U32(Rgb(brush.Color));
        // Without a hatch the value is negative, and 0 is written in its place.
        m_e.U32(static_cast<quint32>(std::max(hatch, 0)));
        m_e.End(at);
        Select(slot);
    }

    void WriteFont(const TFont& font) override
    {
        const int slot = kFontSlot + (m_fontFlip ^= 1);
        const qsizetype at = m_e.Begin(EMR_EXTCREATEFONTINDIRECTW);
        m_e.U32(static_cast<quint32>(slot));
        m_e.I32(font.Height);
        m_e.I32(0);
        // Written twice: once for the angle of the text line, once for the angle of the single
        // characters.
        m_e.I32(font.Escapement);
        m_e.I32(font.Escapement);
        m_e.I32(font.Style & fsBold ? 700 : 400);
        m_e.out.append(static_cast<char>(font.Style & fsItalic ? 1 : 0));
        m_e.out.append(static_cast<char>(font.Style & fsUnderline ? 1 : 0));
        m_e.out.append(static_cast<char>(font.Style & fsStrikeOut ? 1 : 0));
        m_e.out.append(static_cast<char>(font.Charset));
        m_e.out.append(QByteArray("\0\0\0\0", 4));  // precisions, quality, pitch and family: defaults
        // The face name field has 32 units. Cutting at 31 leaves room for the terminating zero,
        // and the loop fills the rest with zeros.
        const QString name = font.Name.left(31);
        for (int i = 0; i < 32; ++i)
            m_e.U16(i < name.size() ? name[i].unicode() : 0);
        m_e.End(at);
        Select(slot);
    }

    // Selects the new object, then deletes its kind's previous one.
    void Select(int slot)
    {
        m_e.Simple(EMR_SELECTOBJECT, {slot});
        // The partner slot in the pair: 3 gives 4 and 4 gives 3. This relies on each pair starting
        // at an odd number.
        const int other = slot % 2 ? slot + 1 : slot - 1;
        // The first object of a kind has no predecessor, so nothing is deleted then.
        if (m_created[other])
            m_e.Simple(EMR_DELETEOBJECT, {other});
        m_created[other] = false;
        m_created[slot] = true;
    }

    void WriteBkMode(int mode) override { m_e.Simple(EMR_SETBKMODE, {mode}); }
    void WriteBkColor(quint32 rgb) override { m_e.Simple(EMR_SETBKCOLOR, {static_cast<qint32>(rgb)}); }
    void WriteTextColor(quint32 rgb) override { m_e.Simple(EMR_SETTEXTCOLOR, {static_cast<qint32>(rgb)}); }
    void WriteSaveDC() override { m_e.Simple(EMR_SAVEDC, {}); }
    // -1 means the most recently saved state.
    void WriteRestoreDC() override { m_e.Simple(EMR_RESTOREDC, {-1}); }
    void WriteClip(int l, int t, int r, int b) override { m_e.Simple(EMR_INTERSECTCLIPRECT, {l, t, r, b}); }

    // A line starts at the current position, so that is set to the first point beforehand.
    void WriteLine(QPoint a, QPoint b) override
    {
        m_e.Simple(EMR_MOVETOEX, {a.x(), a.y()});
        m_e.Simple(EMR_LINETO, {b.x(), b.y()});
    }

    // The record begins with the bounding box of its points, gathered in a first pass. The list
    // must hold at least one point, since the box starts from p[0].
    void WritePoints(TMetaRecordKind kind, const QList<QPoint>& p) override
    {
        int l = p[0].x(), t = p[0].y(), r = l, b = t;
        for (const QPoint& q : p) {
            l = std::min(l, q.x());
            t = std::min(t, q.y());
            r = std::max(r, q.x());
            b = std::max(b, q.y());
        }
        const qsizetype at = m_e.Begin(kind == TMetaRecordKind::Polygon ? EMR_POLYGON : EMR_POLYLINE);
        m_e.Rect(l, t, r, b);
        m_e.U32(static_cast<quint32>(p.size()));
        for (const QPoint& q : p) {
            m_e.I32(q.x());
            m_e.I32(q.y());
        }
        m_e.End(at);
    }

    void WriteShape(TMetaRecordKind kind, int l, int t, int r, int b, QSize corner) override
    {
        if (kind == TMetaRecordKind::Ellipse)
            m_e.Simple(EMR_ELLIPSE, {l, t, r, b});
        else if (kind == TMetaRecordKind::RoundRect)
            m_e.Simple(EMR_ROUNDRECT, {l, t, r, b, corner.width(), corner.height()});
        else
            m_e.Simple(EMR_RECTANGLE, {l, t, r, b});
    }

    // Lays out the record as a fixed part, the characters, padding, then one advance per step. The
    // two offsets written into the fixed part must match what is appended afterwards.
    void WriteText(const TMetaRecord& r, const TZezaMetaText& text) override
    {
        const QList<int> dx = Steps(r.Advances, r.Text.size(), text.along);
        const quint32 chars = static_cast<quint32>(r.Text.size());
        const quint32 offString = 76;  // the fixed part: header, bounds, mode, scales and the text's own fields
        // Two bytes per character, rounded up to a multiple of four: 5 characters take 10 bytes
        // and occupy 12, which puts the advances at 76 + 12 = 88.
        const quint32 stringBytes = (chars * 2 + 3) / 4 * 4;
        const QRect& bounds = text.bounds;
        const QRect& box = text.box;
        const qsizetype at = m_e.Begin(EMR_EXTTEXTOUTW);
        // Adds width and height instead of using right() and bottom(), which in QRect lie one less
        // than left + width and top + height.
        m_e.Rect(bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height());
        m_e.U32(1);  // GM_COMPATIBLE
        m_e.F32(0);
        m_e.F32(0);
        m_e.I32(text.origin.x());
        m_e.I32(text.origin.y());
        m_e.U32(chars);
        m_e.U32(offString);
        m_e.U32(text.options);
        // Without a box, a rectangle whose right and bottom lie before its left and top is
        // written, so it encloses nothing.
        if (box.isNull())
            m_e.Rect(0, 0, -1, -1);
        else
            m_e.Rect(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
        m_e.U32(offString + stringBytes);
        for (QChar c : r.Text)
            m_e.U16(c.unicode());
        // Must add exactly the padding counted in stringBytes, or the offset of the advances would
        // point to the wrong place.
        while ((m_e.out.size() - at) % 4)
            m_e.out.append('\0');
        for (int d : dx)
            m_e.I32(d);
        m_e.End(at);
    }

    void WriteImage(const QImage& image, const QRect& dest) override
    {
        // Drops the 14-byte file header, which a bitmap inside a record does not have. At 24 bits
        // there is no palette and there are no masks, so the pixels follow the 40-byte information
        // header at once.
        const QByteArray dib = ZezaImageToBMP(image, 24).mid(14);
        const quint32 bmiSize = 40, bitsSize = static_cast<quint32>(dib.size()) - bmiSize;
        const qsizetype at = m_e.Begin(EMR_STRETCHDIBITS);
        // Bounds include their last pixel, hence the - 1; the destination size further down is the
        // full width and height.
        m_e.Rect(dest.left(), dest.top(), dest.left() + dest.width() - 1, dest.top() + dest.height() - 1);
        m_e.I32(dest.left());
        m_e.I32(dest.top());
        m_e.I32(0);
        m_e.I32(0);
        // Source size in image pixels; where it differs from the destination size, the picture is
        // stretched on playback.
        m_e.I32(image.width());
        m_e.I32(image.height());
        // The fixed part of this record is 80 bytes long, so the information header starts there
        // and the pixels 40 bytes later.
        m_e.U32(80);
        m_e.U32(bmiSize);
        m_e.U32(80 + bmiSize);
        m_e.U32(bitsSize);
        m_e.U32(0);           // DIB_RGB_COLORS
        m_e.U32(0x00CC0020);  // SRCCOPY
        m_e.I32(dest.width());
        m_e.I32(dest.height());
        m_e.out.append(dib);
        m_e.End(at);
    }

    Emf& m_e;
    int m_penFlip = 1, m_brushFlip = 1, m_fontFlip = 1;
    bool m_created[kHandles] = {};
};

}  // namespace

QByteArray ZezaMetafileToEMF(const TMetafile& metafile, QSize size, bool whiteBackground)
{
    // A size of zero or less is raised to one pixel, so that bounds and frame do not come out
    // inverted.
    const int w = std::max(1, size.width()), h = std::max(1, size.height());
    Emf e;
    const qsizetype header = e.Begin(EMR_HEADER);
    e.Rect(0, 0, w - 1, h - 1);                                        // bounds, pixels
    // A page 960 pixels wide measures 960 * 2540 / 96 = 25400 hundredths, written as 25399 because
    // the edge is inclusive.
    e.Rect(0, 0, static_cast<int>(std::lround(w * 2540.0 / 96)) - 1,  // frame, hundredths of a millimetre
           static_cast<int>(std::lround(h * 2540.0 / 96)) - 1);
    e.U32(0x464D4520);  // " EMF"
    e.U32(0x10000);
    e.U32(0);  // bytes, filled in below
    e.U32(0);  // records
    e.U16(kHandles);
    e.U16(0);
    e.U32(0);  // description
    e.U32(0);
    e.U32(0);  // palette entries
    e.I32(kDevWidth);
    e.I32(kDevHeight);
    e.I32(kDevWidthMm);
    e.I32(kDevHeightMm);
    e.U32(0);  // pixel format
    e.U32(0);
    e.U32(0);  // no OpenGL
    // The device size once more, in micrometres.
    e.I32(kDevWidthMm * 1000);
    e.I32(kDevHeightMm * 1000);
    e.End(header);

    e.Simple(EMR_SETMAPMODE, {1});     // MM_TEXT
    e.Simple(EMR_SETTEXTALIGN, {0});   // TA_TOP | TA_LEFT | TA_NOUPDATECP: texts placed by their cell's top-left
    e.Simple(EMR_SETBKMODE, {1});
    Writer writer(e);
    // The ground goes in before the content is played, so that everything recorded is painted over
    // it.
    if (whiteBackground)
        writer.Cover(w + 1, h + 1, TBrush{clWhite, bsSolid, {}, {}});
    writer.Play(metafile, 1.0, 1.0, QPoint());

    const qsizetype eof = e.Begin(EMR_EOF);
    // No palette entries, the offset where they would start, and the record's own size of 20 bytes
    // repeated as its last field.
    e.U32(0);
    e.U32(16);
    e.U32(20);
    e.End(eof);
    // Offsets 48 and 52 are the header's byte and record counts. The end record must be closed
    // first, since both totals include it.
    qToLittleEndian(static_cast<quint32>(e.out.size()), e.out.data() + 48);
    qToLittleEndian(e.records, e.out.data() + 52);
    return e.out;
}
