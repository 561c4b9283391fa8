/*
 * Builds a placeable WMF file in memory from a recorded page. Wmf is the byte buffer: it writes
 * little-endian values, frames each record and remembers the longest one. WmfWriter receives the
 * recording's drawing steps from TZezaMetaWalker and turns them into records, numbering pens,
 * brushes and fonts as it goes. ZezaMetafileToWMF writes all the records into one buffer first,
 * because the header needs their total length, the size of the object table and the longest
 * record, and then puts the header in front of them.
 */
#include "report/export/core/ZeZA_E_WMFWriter.h"

#include "platform/Metafile.h"
#include "platform/Win1252.h"
#include "report/export/core/ZeZA_E_BMPWriter.h"
#include "report/export/core/ZeZA_E_MetaWalker.h"

#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

enum : quint16 {
    META_EOF = 0x0000, META_SAVEDC = 0x001E, META_SETBKMODE = 0x0102, META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104, META_RESTOREDC = 0x0127, META_SELECTOBJECT = 0x012D, META_SETTEXTALIGN = 0x012E,
    META_DELETEOBJECT = 0x01F0, META_SETBKCOLOR = 0x0201, META_SETTEXTCOLOR = 0x0209, META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C, META_LINETO = 0x0213, META_MOVETO = 0x0214, META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB, META_CREATEBRUSHINDIRECT = 0x02FC, META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325, META_INTERSECTCLIPRECT = 0x0416, META_ELLIPSE = 0x0418, META_RECTANGLE = 0x041B,
    META_ROUNDRECT = 0x061C, META_EXTTEXTOUT = 0x0A32, META_STRETCHDIB = 0x0F43, META_DIBCREATEPATTERNBRUSH = 0x0142,
};

// Holds a value at the ends of the signed 16-bit range instead of letting it wrap: 40000 becomes
// 32767, where a plain cast would give -25536.
qint16 S(int v) { return static_cast<qint16>(std::clamp(v, -32768, 32767)); }

class Wmf {
public:
    QByteArray out;
    // Length of the longest record so far, in 16-bit words; the file header carries it.
    quint32 maxRecord = 0;

    // Writes a zero where the record's size will go and returns that place as an offset, since a
    // pointer would not survive the buffer's growth. Each Begin needs its End with the same offset
    // before the next record starts.
    qsizetype Begin(quint16 function)
    {
        const qsizetype at = out.size();
        U32(0);
        U16(function);
        return at;
    }
    void End(qsizetype at)
    {
        // Records are counted in words, so an odd one gets a zero byte. Every record thus starts
        // at an even offset, and testing the whole buffer's length is enough.
        if (out.size() % 2)
            out.append('\0');
        // The size counts its own four bytes and the function number: a record with one argument
        // has 4 + 2 + 2 = 8 bytes, so 4 words.
        const quint32 words = static_cast<quint32>((out.size() - at) / 2);
        qToLittleEndian(words, out.data() + at);
        maxRecord = std::max(maxRecord, words);
    }
    void U16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    }
    void I16(int v) { U16(static_cast<quint16>(S(v))); }
    void U32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    // Arguments go out in the order given. WMF stores most of them in the reverse of the GDI
    // call's order, so callers pass y before x and bottom, right, top, left.
    void Simple(quint16 function, std::initializer_list<int> args)
    {
        const qsizetype at = Begin(function);
        for (int a : args)
            I16(a);
        End(at);
    }
    void Color(quint16 function, quint32 rgb)
    {
        const qsizetype at = Begin(function);
        U32(rgb);
        End(at);
    }
};

// The records in WMF form; a new object takes the lowest free slot of the table, as players number them.
class WmfWriter : public TZezaMetaWalker {
public:
    explicit WmfWriter(Wmf& w) : m_w(w) {}

    // The most slots ever needed at once, not the objects now alive: freed slots stay in the
    // table. It is final only after the whole recording has been played.
    int Objects() const { return static_cast<int>(m_used.size()); }

private:
    enum Kind { kPen, kBrush, kFont };

    // A create record carries no slot number; the player works it out by the same rule. So there
    // must be one call per create record, in the same order. With pen 0, brush 1 and font 2 in
    // use, a new pen gets 3; selecting it frees 0, which the next object takes.
    int Create()
    {
        for (size_t i = 0; i < m_used.size(); ++i)
            if (!m_used[i]) {
                m_used[i] = true;
                return static_cast<int>(i);
            }
        m_used.push_back(true);
        return static_cast<int>(m_used.size()) - 1;
    }
    // Selects the new object of a kind, then deletes the kind's previous one.
    void Select(Kind kind, int slot)
    {
        // The new object is selected first, so that the old one is no longer in use by the device
        // context when it is deleted.
        m_w.Simple(META_SELECTOBJECT, {slot});
        if (m_slot[kind] >= 0) {
            m_w.Simple(META_DELETEOBJECT, {m_slot[kind]});
            m_used[static_cast<size_t>(m_slot[kind])] = false;
        }
        m_slot[kind] = slot;
    }

    void WriteRop(int rop) override { m_w.Simple(META_SETROP2, {rop}); }

    void WritePen(const TPen& p) override
    {
        const int slot = Create();
        const qsizetype at = m_w.Begin(META_CREATEPENINDIRECT);
        // 5 is PS_NULL, the pen that draws nothing; other styles go out under their own number.
        m_w.U16(static_cast<quint16>(p.Style == psClear ? 5 : p.Style));
        m_w.I16(std::max(1, p.Width));
        // The width is stored as a point, and its y part has no meaning for a pen.
        m_w.I16(0);
        m_w.U32(Rgb(p.Color));
        m_w.End(at);
        Select(kPen, slot);
    }

    void WriteBrush(const TBrush& brush, TColor background) override
    {
        // Both branches below write exactly one create record and select this slot, which keeps
        // the numbering in step with the player's.
        const int slot = Create();
        const int hatch = HatchOf(brush);
        // A negative hatch means that no standard hatch fits. A bitmap brush without a picture
        // does not enter here and ends as a solid brush of its colour.
        if ((brush.Style == bsPattern && hatch < 0) || (brush.Style == bsBitmap && !brush.Bitmap.isNull())) {
            // Other patterns and pictures: a pattern brush of their bitmap.
            const qsizetype at = m_w.Begin(META_DIBCREATEPATTERNBRUSH);
            m_w.U16(5);  // BS_DIBPATTERN
            m_w.U16(0);  // DIB_RGB_COLORS
            m_w.out.append(PatternBitmap(brush, background).Packed);
            m_w.End(at);
            Select(kBrush, slot);
            return;
        }
        const qsizetype at = m_w.Begin(META_CREATEBRUSHINDIRECT);
        // BS_NULL, BS_HATCHED or BS_SOLID.
        m_w.U16(brush.Style == bsClear ? 1 : hatch >= 0 ? 2 : 0);
        m_w.U32(Rgb(brush.Color));
        // Only a hatched brush uses this field; for the others -1 is written as 0.
        m_w.U16(static_cast<quint16>(std::max(hatch, 0)));
        m_w.End(at);
        Select(kBrush, slot);
    }

    void WriteFont(const TFont& font) override
    {
        const int slot = Create();
        const qsizetype at = m_w.Begin(META_CREATEFONTINDIRECT);
        m_w.I16(font.Height);
        // Width 0 lets the player choose the character width that suits the height.
        m_w.I16(0);
        m_w.I16(font.Escapement);
        // The second value is the orientation: the characters turn by the same angle as the line
        // they stand on.
        m_w.I16(font.Escapement);
        m_w.I16(font.Style & fsBold ? 700 : 400);
        m_w.out.append(static_cast<char>(font.Style & fsItalic ? 1 : 0));
        m_w.out.append(static_cast<char>(font.Style & fsUnderline ? 1 : 0));
        m_w.out.append(static_cast<char>(font.Style & fsStrikeOut ? 1 : 0));
        m_w.out.append(static_cast<char>(font.Charset));
        m_w.out.append(QByteArray(4, '\0'));  // precisions, quality, pitch and family: defaults
        // The name field is 32 bytes with a closing zero, so at most 31 bytes of the name are
        // kept: "Arial" is followed by 27 zeros.
        QByteArray face = Win1252::Encode(font.Name).left(31);
        face.append(QByteArray(32 - face.size(), '\0'));
        m_w.out.append(face);
        m_w.End(at);
        Select(kFont, slot);
    }

    void WriteBkMode(int mode) override { m_w.Simple(META_SETBKMODE, {mode}); }
    void WriteBkColor(quint32 rgb) override { m_w.Color(META_SETBKCOLOR, rgb); }
    void WriteTextColor(quint32 rgb) override { m_w.Color(META_SETTEXTCOLOR, rgb); }
    void WriteSaveDC() override { m_w.Simple(META_SAVEDC, {}); }
    // -1 means the most recently saved state, so restores pair with saves from the innermost
    // outwards.
    void WriteRestoreDC() override { m_w.Simple(META_RESTOREDC, {-1}); }
    void WriteClip(int l, int t, int r, int b) override { m_w.Simple(META_INTERSECTCLIPRECT, {b, r, t, l}); }

    void WriteLine(QPoint a, QPoint b) override
    {
        m_w.Simple(META_MOVETO, {a.y(), a.x()});
        m_w.Simple(META_LINETO, {b.y(), b.x()});
    }

    void WritePoints(TMetaRecordKind kind, const QList<QPoint>& points) override
    {
        // Unlike the records with fixed arguments, a point list stores x before y.
        const qsizetype at = m_w.Begin(kind == TMetaRecordKind::Polygon ? META_POLYGON : META_POLYLINE);
        m_w.I16(static_cast<int>(points.size()));
        for (const QPoint& p : points) {
            m_w.I16(p.x());
            m_w.I16(p.y());
        }
        m_w.End(at);
    }

    void WriteShape(TMetaRecordKind kind, int l, int t, int r, int b, QSize corner) override
    {
        // Any kind other than ellipse and rounded rectangle is drawn as a plain rectangle.
        if (kind == TMetaRecordKind::Ellipse)
            m_w.Simple(META_ELLIPSE, {b, r, t, l});
        else if (kind == TMetaRecordKind::RoundRect)
            m_w.Simple(META_ROUNDRECT, {corner.height(), corner.width(), b, r, t, l});
        else
            m_w.Simple(META_RECTANGLE, {b, r, t, l});
    }

    void WriteText(const TMetaRecord& r, const TZezaMetaText& text) override
    {
        // One byte per character: a character that Windows-1252 lacks becomes "?" and keeps its advance.
        const QByteArray bytes = Win1252::Encode(r.Text);
        const qsizetype at = m_w.Begin(META_EXTTEXTOUT);
        m_w.I16(text.origin.y());
        m_w.I16(text.origin.x());
        m_w.I16(static_cast<int>(bytes.size()));
        m_w.U16(static_cast<quint16>(text.options));
        // Bit 2 (ETO_OPAQUE) and bit 4 (ETO_CLIPPED) are the options that use a rectangle. It may
        // be written only when one of them is set, as the player otherwise takes the text to start
        // here.
        if (text.options & 6) {
            const QRect& box = text.box;
            m_w.I16(box.left());
            m_w.I16(box.top());
            // Left plus width, because QRect::right() is one less: left 10 and width 5 give the
            // edge 15, while right() gives 14.
            m_w.I16(box.left() + box.width());
            m_w.I16(box.top() + box.height());
        }
        m_w.out.append(bytes);
        // The advances must start on a word boundary: "abc" takes four bytes, then the first
        // advance follows.
        if (bytes.size() % 2)
            m_w.out.append('\0');
        for (int d : Steps(r.Advances, bytes.size(), text.along))
            m_w.I16(d);
        m_w.End(at);
    }

    void WriteImage(const QImage& image, const QRect& dest) override
    {
        const qsizetype at = m_w.Begin(META_STRETCHDIB);
        m_w.U32(0x00CC0020);  // SRCCOPY
        m_w.U16(0);           // DIB_RGB_COLORS
        m_w.I16(image.height());
        m_w.I16(image.width());
        // Source origin 0, 0 together with the full image size above: the whole picture is
        // stretched into dest.
        m_w.I16(0);
        m_w.I16(0);
        m_w.I16(dest.height());
        m_w.I16(dest.width());
        m_w.I16(dest.top());
        m_w.I16(dest.left());
        // The record wants a packed DIB, which is a BMP file without its 14-byte file header: info
        // header first, then the pixels.
        m_w.out.append(ZezaImageToBMP(image, 24).mid(14));
        m_w.End(at);
    }

    Wmf& m_w;
    // True for each slot in use. Its order is the player's object table, so entries are never
    // removed, only marked free.
    std::vector<bool> m_used;
    // The slot now selected for each Kind, used as the index; -1 until the first one is selected.
    int m_slot[3] = {-1, -1, -1};
};

}  // namespace

QByteArray ZezaMetafileToWMF(const TMetafile& metafile, QSize size)
{
    // Both sides must fit a signed 16-bit field, and at least 1 keeps the window and the placeable
    // box from being empty.
    const int w = std::clamp(size.width(), 1, 32767), h = std::clamp(size.height(), 1, 32767);
    Wmf body;
    body.Simple(META_SETMAPMODE, {8});  // MM_ANISOTROPIC: the window below maps onto the placeable box
    body.Simple(META_SETWINDOWORG, {0, 0});
    body.Simple(META_SETWINDOWEXT, {h, w});
    body.Simple(META_SETTEXTALIGN, {0});  // TA_TOP | TA_LEFT | TA_NOUPDATECP: texts placed by their cell's top-left
    // 1 is TRANSPARENT: text gets no filled background unless the recording sets another mode.
    body.Simple(META_SETBKMODE, {1});
    WmfWriter writer(body);
    // A rectangle with neither pen nor brush over the whole picture: it draws nothing, but players that size the
    // picture by what it draws (libwmf) then keep the page's size and place.
    writer.Cover(w, h, TBrush{clWhite, bsClear, {}, {}});
    // Scale 1 and no shift, so one recorded pixel is one window unit.
    writer.Play(metafile, 1.0, 1.0, QPoint());
    // The closing record belongs to the body, so it has to be written before the header takes the
    // length.
    body.Simple(META_EOF, {});

    Wmf file;
    // The placeable header: the picture's box at 96 units per inch, checked by the XOR of its first ten words.
    file.U32(0x9AC6CDD7);
    file.U16(0);
    file.I16(0);
    file.I16(0);
    file.I16(w);
    file.I16(h);
    file.U16(96);
    file.U32(0);
    quint16 sum = 0;
    // At this point the file holds just the 20 bytes that the sum covers: key 4, handle 2, box 8,
    // units 2, reserved 4. The sum itself becomes the eleventh word.
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<quint16>(file.out.constData() + 2 * i);
    file.U16(sum);
    file.U16(1);       // in memory
    file.U16(9);       // header words
    file.U16(0x0300);
    // The length in words takes in this 18-byte header and the records but not the 22 placeable
    // bytes before it: a body of 100 bytes gives 59.
    file.U32(static_cast<quint32>((18 + body.out.size()) / 2));
    file.U16(static_cast<quint16>(std::max(1, writer.Objects())));
    file.U32(body.maxRecord);
    file.U16(0);
    file.out.append(body.out);
    return file.out;
}
