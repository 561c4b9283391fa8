#include "report/export/core/ZeZA_E_EMFWriter.h"

#include "platform/Metafile.h"
#include "report/export/core/ZeZA_E_BMPWriter.h"

#include <QImage>
#include <QPainter>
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
};
// The reference device: 96 pixels per inch, sizes chosen so that pixels and millimetres divide exactly.
constexpr int kDevWidth = 1920, kDevHeight = 1440, kDevWidthMm = 508, kDevHeightMm = 381;
// Object slots: two per kind, so that a new object is selected before the old one is deleted.
enum { kPenSlot = 1, kBrushSlot = 3, kFontSlot = 5, kHandles = 7 };

quint32 Rgb(TColor c) { return static_cast<quint32>(ColorToRGB(c)) & 0xFFFFFFu; }

class Emf {
public:
    QByteArray out;
    quint32 records = 0;

    // Starts a record; returns its offset for End.
    qsizetype Begin(quint32 type)
    {
        const qsizetype at = out.size();
        U32(type);
        U32(0);
        return at;
    }
    void End(qsizetype at)
    {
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
    void Simple(quint32 type, std::initializer_list<qint32> args)
    {
        const qsizetype at = Begin(type);
        for (qint32 a : args)
            I32(a);
        End(at);
    }
};

// Walks the records, keeping pen, brush, font and text state so that each changes only when a record needs it.
class Writer {
public:
    explicit Writer(Emf& e) : m_e(e) {}

    void Play(const TMetafile& mf, double sx, double sy, QPoint off)
    {
        bool clipSaved = false;
        for (const TMetaRecord& r : mf.Records()) {
            const Map m{sx, sy, off};
            switch (r.Kind) {
            case TMetaRecordKind::Line:
            case TMetaRecordKind::Polyline: {
                if (r.Points.size() < 2)
                    break;
                SelectPen(r.Pen, m);
                SelectBrush(TBrush{clWhite, bsClear});
                BkMode(r.BkMode, r.BkColor);
                if (r.Points.size() == 2) {
                    const QPoint a = m.P(r.Points[0]), b = m.P(r.Points[1]);
                    m_e.Simple(EMR_MOVETOEX, {a.x(), a.y()});
                    m_e.Simple(EMR_LINETO, {b.x(), b.y()});
                } else {
                    Points(EMR_POLYLINE, r.Points, m);
                }
                break;
            }
            case TMetaRecordKind::Rectangle:
            case TMetaRecordKind::Ellipse:
            case TMetaRecordKind::RoundRect:
            case TMetaRecordKind::Fill: {
                const QRect q = m.R(r.Rect);
                if (r.Kind == TMetaRecordKind::Fill) {
                    if (r.Brush.Style == bsClear)
                        break;
                    // A null pen leaves out the right and bottom edge: one more pixel each way covers the box.
                    SelectPen(TPen{clBlack, 1, psClear}, m);
                    SelectBrush(r.Brush);
                    BkMode(r.BkMode, r.BkColor);
                    m_e.Simple(EMR_RECTANGLE, {q.left(), q.top(), q.left() + q.width() + 1, q.top() + q.height() + 1});
                    break;
                }
                SelectPen(r.Pen, m);
                SelectBrush(r.Brush);
                BkMode(r.BkMode, r.BkColor);
                const int l = q.left(), t = q.top(), rr = q.left() + q.width(), b = q.top() + q.height();
                if (r.Kind == TMetaRecordKind::Rectangle)
                    m_e.Simple(EMR_RECTANGLE, {l, t, rr, b});
                else if (r.Kind == TMetaRecordKind::Ellipse)
                    m_e.Simple(EMR_ELLIPSE, {l, t, rr, b});
                else
                    m_e.Simple(EMR_ROUNDRECT, {l, t, rr, b, static_cast<qint32>(std::lround(r.Corner.width() * sx)),
                                               static_cast<qint32>(std::lround(r.Corner.height() * sy))});
                break;
            }
            case TMetaRecordKind::Polygon:
                if (r.Points.size() < 2)
                    break;
                SelectPen(r.Pen, m);
                SelectBrush(r.Brush);
                BkMode(r.BkMode, r.BkColor);
                Points(EMR_POLYGON, r.Points, m);
                break;
            case TMetaRecordKind::Text:
                Text(r, mf, m);
                break;
            case TMetaRecordKind::Clip:
                if (clipSaved)
                    Restore();
                clipSaved = false;
                if (r.HasClip) {
                    const QRect q = m.R(r.Rect);
                    m_e.Simple(EMR_SAVEDC, {});
                    m_e.Simple(EMR_INTERSECTCLIPRECT, {q.left(), q.top(), q.left() + q.width(), q.top() + q.height()});
                    clipSaved = true;
                }
                break;
            case TMetaRecordKind::Image:
                Image(r.Image, m.R(r.Rect));
                break;
            case TMetaRecordKind::Picture:
                if (r.Nested) {
                    const QRect q = m.R(r.Rect);
                    const QSize f = r.Nested->Frame();
                    m_e.Simple(EMR_SAVEDC, {});
                    Play(*r.Nested, f.width() > 0 ? double(q.width()) / f.width() : 1.0,
                         f.height() > 0 ? double(q.height()) / f.height() : 1.0, q.topLeft());
                    Restore();
                }
                break;
            }
        }
        if (clipSaved)
            Restore();
    }

    void Background(QSize size)
    {
        SelectPen(TPen{clBlack, 1, psClear}, Map{1, 1, {}});
        SelectBrush(TBrush{clWhite, bsSolid});
        m_e.Simple(EMR_RECTANGLE, {0, 0, size.width() + 1, size.height() + 1});
    }

private:
    struct Map {
        double sx, sy;
        QPoint off;
        int X(int x) const { return static_cast<int>(std::lround(x * sx)) + off.x(); }
        int Y(int y) const { return static_cast<int>(std::lround(y * sy)) + off.y(); }
        QPoint P(QPoint p) const { return QPoint(X(p.x()), Y(p.y())); }
        QRect R(const QRect& r) const
        {
            const int l = X(r.left()), t = Y(r.top());
            return QRect(l, t, X(r.left() + r.width()) - l, Y(r.top() + r.height()) - t);
        }
    };

    // A restored state has the stock objects and defaults again: everything is selected anew when next needed.
    void Restore()
    {
        m_e.Simple(EMR_RESTOREDC, {-1});
        m_penSelected = m_brushSelected = m_fontSelected = false;
        m_bkMode = m_textColor = m_bkColor = m_rop = -1;
    }

    void Points(quint32 type, const QList<QPoint>& pts, const Map& m)
    {
        QList<QPoint> p;
        p.reserve(pts.size());
        for (const QPoint& q : pts)
            p.append(m.P(q));
        int l = p[0].x(), t = p[0].y(), r = l, b = t;
        for (const QPoint& q : p) {
            l = std::min(l, q.x());
            t = std::min(t, q.y());
            r = std::max(r, q.x());
            b = std::max(b, q.y());
        }
        const qsizetype at = m_e.Begin(type);
        m_e.Rect(l, t, r, b);
        m_e.U32(static_cast<quint32>(p.size()));
        for (const QPoint& q : p) {
            m_e.I32(q.x());
            m_e.I32(q.y());
        }
        m_e.End(at);
    }

    void SelectPen(const TPen& pen, const Map& m)
    {
        TPen p = pen;
        if (p.Width > 1)
            p.Width = std::max(1, static_cast<int>(std::lround(p.Width * m.sx)));
        const qint32 rop = p.Mode == pmXor ? 7 : p.Mode == pmNotXor ? 10 : 13;
        if (rop != m_rop) {
            m_e.Simple(EMR_SETROP2, {rop});
            m_rop = rop;
        }
        if (m_penSelected && p == m_pen)
            return;
        const int slot = kPenSlot + (m_penFlip ^= 1);
        const qsizetype at = m_e.Begin(EMR_CREATEPEN);
        m_e.U32(static_cast<quint32>(slot));
        m_e.U32(static_cast<quint32>(p.Style == psClear ? 5 : p.Style));
        m_e.I32(std::max(1, p.Width));
        m_e.I32(0);
        m_e.U32(Rgb(p.Color));
        m_e.End(at);
        Select(slot);
        m_pen = p;
        m_penSelected = true;
    }

    void SelectBrush(const TBrush& brush)
    {
        if (m_brushSelected && brush.Style == m_brush.Style && (brush.Style == bsClear || brush.Color == m_brush.Color))
            return;
        const int slot = kBrushSlot + (m_brushFlip ^= 1);
        const qsizetype at = m_e.Begin(EMR_CREATEBRUSHINDIRECT);
        m_e.U32(static_cast<quint32>(slot));
        // Patterned brushes go out solid in their colour.
        m_e.U32(brush.Style == bsClear ? 1 : 0);
        m_e.U32(Rgb(brush.Color));
        m_e.U32(0);
        m_e.End(at);
        Select(slot);
        m_brush = brush;
        m_brushSelected = true;
    }

    void SelectFont(const TFont& font)
    {
        if (m_fontSelected && font == m_font)
            return;
        const int slot = kFontSlot + (m_fontFlip ^= 1);
        const qsizetype at = m_e.Begin(EMR_EXTCREATEFONTINDIRECTW);
        m_e.U32(static_cast<quint32>(slot));
        m_e.I32(font.Height);
        m_e.I32(0);
        m_e.I32(font.Escapement);
        m_e.I32(font.Escapement);
        m_e.I32(font.Style & fsBold ? 700 : 400);
        m_e.out.append(static_cast<char>(font.Style & fsItalic ? 1 : 0));
        m_e.out.append(static_cast<char>(font.Style & fsUnderline ? 1 : 0));
        m_e.out.append(static_cast<char>(font.Style & fsStrikeOut ? 1 : 0));
        m_e.out.append(static_cast<char>(font.Charset));
        m_e.out.append(QByteArray("\0\0\0\0", 4));  // precisions, quality, pitch and family: defaults
        const QString name = font.Name.left(31);
        for (int i = 0; i < 32; ++i)
            m_e.U16(i < name.size() ? name[i].unicode() : 0);
        m_e.End(at);
        Select(slot);
        m_font = font;
        m_fontSelected = true;
    }

    // Selects the new object, then deletes its kind's previous one.
    void Select(int slot)
    {
        m_e.Simple(EMR_SELECTOBJECT, {slot});
        const int other = slot % 2 ? slot + 1 : slot - 1;
        if (m_created[other])
            m_e.Simple(EMR_DELETEOBJECT, {other});
        m_created[other] = false;
        m_created[slot] = true;
    }

    void BkMode(TBkMode mode, TColor color)
    {
        const int want = mode == bkOpaque && color != clNone ? 2 : 1;
        if (want != m_bkMode) {
            m_e.Simple(EMR_SETBKMODE, {want});
            m_bkMode = want;
        }
        if (want == 2 && static_cast<qint64>(Rgb(color)) != m_bkColor) {
            m_e.Simple(EMR_SETBKCOLOR, {static_cast<qint32>(Rgb(color))});
            m_bkColor = Rgb(color);
        }
    }

    void Text(const TMetaRecord& r, const TMetafile& mf, const Map& m)
    {
        if (r.Text.isEmpty())
            return;
        const int turn = ((r.Font.Escapement % 3600) + 3600) % 3600;
        const bool across = turn == 900 || turn == 2700;
        const double along = across ? m.sy : m.sx;
        TFont font = r.Font;
        // The font's height counts in its own pixels per inch; the picture has 96.
        const double ppi = font.PixelsPerInch > 0 ? 96.0 / font.PixelsPerInch : 1.0;
        font.Height = static_cast<int>(std::lround(r.Font.Height * (across ? m.sx : m.sy) * ppi));
        if (font.Height == 0)
            font.Height = r.Font.Height < 0 ? -1 : 1;
        font.PixelsPerInch = 96;
        font.Color = clBlack;  // the text colour is state of its own
        SelectFont(font);
        if (m_bkMode != 1) {
            m_e.Simple(EMR_SETBKMODE, {1});
            m_bkMode = 1;
        }
        if (static_cast<qint64>(Rgb(r.Font.Color)) != m_textColor) {
            m_e.Simple(EMR_SETTEXTCOLOR, {static_cast<qint32>(Rgb(r.Font.Color))});
            m_textColor = Rgb(r.Font.Color);
        }
        QList<qint32> dx;
        dx.reserve(r.Text.size());
        int sum = 0, prev = 0;
        for (qsizetype i = 0; i < r.Text.size(); ++i) {
            sum += i < r.Advances.size() ? r.Advances[i] : 0;
            const int pos = static_cast<int>(std::lround(sum * along));
            dx.append(pos - prev);
            prev = pos;
        }
        const QPoint o = m.P(r.Origin);
        quint32 options = 0;
        QRect box;
        if (r.HasClip) {
            options |= 4;  // ETO_CLIPPED
            box = m.R(r.ClipRect);
        }
        if (r.OpaqueCell && r.BkColor != clNone) {
            options |= 2;  // ETO_OPAQUE
            const QRect cell = m.R(r.Bounds);
            box = r.HasClip ? box.intersected(cell) : cell;
            if (static_cast<qint64>(Rgb(r.BkColor)) != m_bkColor) {
                m_e.Simple(EMR_SETBKCOLOR, {static_cast<qint32>(Rgb(r.BkColor))});
                m_bkColor = Rgb(r.BkColor);
            }
        }
        if (r.RightToLeft)
            options |= 0x80;  // ETO_RTLREADING
        const QRect bounds = m.R(r.Bounds);
        const quint32 chars = static_cast<quint32>(r.Text.size());
        const quint32 offString = 76;  // the fixed part: header, bounds, mode, scales and the text's own fields
        const quint32 stringBytes = (chars * 2 + 3) / 4 * 4;
        const qsizetype at = m_e.Begin(EMR_EXTTEXTOUTW);
        m_e.Rect(bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height());
        m_e.U32(1);  // GM_COMPATIBLE
        m_e.F32(0);
        m_e.F32(0);
        m_e.I32(o.x());
        m_e.I32(o.y());
        m_e.U32(chars);
        m_e.U32(offString);
        m_e.U32(options);
        if (box.isNull())
            m_e.Rect(0, 0, -1, -1);
        else
            m_e.Rect(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
        m_e.U32(offString + stringBytes);
        for (QChar c : r.Text)
            m_e.U16(c.unicode());
        while ((m_e.out.size() - at) % 4)
            m_e.out.append('\0');
        for (qint32 d : dx)
            m_e.I32(d);
        m_e.End(at);
        Q_UNUSED(mf);
    }

    void Image(const QImage& source, const QRect& dest)
    {
        if (source.isNull() || dest.isEmpty())
            return;
        QImage image = source;
        // The stretch-DIB record has no transparency: a picture with it goes over white.
        if (image.hasAlphaChannel()) {
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter p(&flat);
            p.drawImage(0, 0, image);
            p.end();
            image = flat;
        }
        const QByteArray dib = ZezaImageToBMP(image, 24).mid(14);
        const quint32 bmiSize = 40, bitsSize = static_cast<quint32>(dib.size()) - bmiSize;
        const qsizetype at = m_e.Begin(EMR_STRETCHDIBITS);
        m_e.Rect(dest.left(), dest.top(), dest.left() + dest.width() - 1, dest.top() + dest.height() - 1);
        m_e.I32(dest.left());
        m_e.I32(dest.top());
        m_e.I32(0);
        m_e.I32(0);
        m_e.I32(image.width());
        m_e.I32(image.height());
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
    TPen m_pen;
    TBrush m_brush;
    TFont m_font;
    bool m_penSelected = false, m_brushSelected = false, m_fontSelected = false;
    int m_penFlip = 1, m_brushFlip = 1, m_fontFlip = 1;
    bool m_created[kHandles] = {};
    qint64 m_bkMode = -1, m_textColor = -1, m_bkColor = -1, m_rop = -1;
};

}  // namespace

QByteArray ZezaMetafileToEMF(const TMetafile& metafile, QSize size, bool whiteBackground)
{
    const int w = std::max(1, size.width()), h = std::max(1, size.height());
    Emf e;
    const qsizetype header = e.Begin(EMR_HEADER);
    e.Rect(0, 0, w - 1, h - 1);                                        // bounds, pixels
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
    e.I32(kDevWidthMm * 1000);
    e.I32(kDevHeightMm * 1000);
    e.End(header);

    e.Simple(EMR_SETMAPMODE, {1});     // MM_TEXT
    e.Simple(EMR_SETTEXTALIGN, {0});   // TA_TOP | TA_LEFT | TA_NOUPDATECP: texts placed by their cell's top-left
    e.Simple(EMR_SETBKMODE, {1});
    Writer writer(e);
    if (whiteBackground)
        writer.Background(QSize(w, h));
    writer.Play(metafile, 1.0, 1.0, QPoint());

    const qsizetype eof = e.Begin(EMR_EOF);
    e.U32(0);
    e.U32(16);
    e.U32(20);
    e.End(eof);
    qToLittleEndian(static_cast<quint32>(e.out.size()), e.out.data() + 48);
    qToLittleEndian(e.records, e.out.data() + 52);
    return e.out;
}
