#include "report/export/core/ZeZA_E_WMFWriter.h"

#include "platform/Metafile.h"
#include "platform/Win1252.h"
#include "report/export/core/ZeZA_E_BMPWriter.h"

#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

enum : quint16 {
    META_EOF = 0x0000, META_SAVEDC = 0x001E, META_SETBKMODE = 0x0102, META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104, META_RESTOREDC = 0x0127, META_SELECTOBJECT = 0x012D, META_SETTEXTALIGN = 0x012E,
    META_DELETEOBJECT = 0x01F0, META_SETBKCOLOR = 0x0201, META_SETTEXTCOLOR = 0x0209, META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C, META_LINETO = 0x0213, META_MOVETO = 0x0214, META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB, META_CREATEBRUSHINDIRECT = 0x02FC, META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325, META_INTERSECTCLIPRECT = 0x0416, META_ELLIPSE = 0x0418, META_RECTANGLE = 0x041B,
    META_ROUNDRECT = 0x061C, META_EXTTEXTOUT = 0x0A32, META_STRETCHDIB = 0x0F43,
};

quint32 Rgb(TColor c) { return static_cast<quint32>(ColorToRGB(c)) & 0xFFFFFFu; }
qint16 S(int v) { return static_cast<qint16>(std::clamp(v, -32768, 32767)); }

class Wmf {
public:
    QByteArray out;
    quint32 maxRecord = 0;

    qsizetype Begin(quint16 function)
    {
        const qsizetype at = out.size();
        U32(0);
        U16(function);
        return at;
    }
    void End(qsizetype at)
    {
        if (out.size() % 2)
            out.append('\0');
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

class Writer {
public:
    explicit Writer(Wmf& w) : m_w(w) {}

    int Objects() const { return static_cast<int>(m_used.size()); }

    // A rectangle with neither pen nor brush over the whole picture: it draws nothing, but players that size the
    // picture by what it draws (libwmf) then keep the page's size and place.
    void Extent(QSize size)
    {
        SelectPen(TPen{clBlack, 1, psClear}, Map{1, 1, {}});
        SelectBrush(TBrush{clWhite, bsClear});
        m_w.Simple(META_RECTANGLE, {size.height(), size.width(), 0, 0});
    }

    void Play(const TMetafile& mf, double sx, double sy, QPoint off)
    {
        bool clipSaved = false;
        const Map m{sx, sy, off};
        for (const TMetaRecord& r : mf.Records()) {
            switch (r.Kind) {
            case TMetaRecordKind::Line:
            case TMetaRecordKind::Polyline:
                if (r.Points.size() < 2)
                    break;
                SelectPen(r.Pen, m);
                SelectBrush(TBrush{clWhite, bsClear});
                BkMode(r.BkMode, r.BkColor);
                if (r.Points.size() == 2) {
                    const QPoint a = m.P(r.Points[0]), b = m.P(r.Points[1]);
                    m_w.Simple(META_MOVETO, {a.y(), a.x()});
                    m_w.Simple(META_LINETO, {b.y(), b.x()});
                } else {
                    Points(META_POLYLINE, r.Points, m);
                }
                break;
            case TMetaRecordKind::Rectangle:
            case TMetaRecordKind::Ellipse:
            case TMetaRecordKind::RoundRect:
            case TMetaRecordKind::Fill: {
                const QRect q = m.R(r.Rect);
                const int l = q.left(), t = q.top(), rr = q.left() + q.width(), b = q.top() + q.height();
                if (r.Kind == TMetaRecordKind::Fill) {
                    if (r.Brush.Style == bsClear)
                        break;
                    // A null pen leaves out the right and bottom edge: one more pixel each way covers the box.
                    SelectPen(TPen{clBlack, 1, psClear}, m);
                    SelectBrush(r.Brush);
                    // libwmf fills half transparent in the transparent background mode.
                    BkMode(r.BkMode, r.BkColor);
                    m_w.Simple(META_RECTANGLE, {b + 1, rr + 1, t, l});
                    break;
                }
                SelectPen(r.Pen, m);
                SelectBrush(r.Brush);
                BkMode(r.BkMode, r.BkColor);
                if (r.Kind == TMetaRecordKind::Rectangle)
                    m_w.Simple(META_RECTANGLE, {b, rr, t, l});
                else if (r.Kind == TMetaRecordKind::Ellipse)
                    m_w.Simple(META_ELLIPSE, {b, rr, t, l});
                else
                    m_w.Simple(META_ROUNDRECT, {static_cast<int>(std::lround(r.Corner.height() * sy)),
                                                static_cast<int>(std::lround(r.Corner.width() * sx)), b, rr, t, l});
                break;
            }
            case TMetaRecordKind::Polygon:
                if (r.Points.size() < 2)
                    break;
                SelectPen(r.Pen, m);
                SelectBrush(r.Brush);
                BkMode(r.BkMode, r.BkColor);
                Points(META_POLYGON, r.Points, m);
                break;
            case TMetaRecordKind::Text:
                Text(r, m);
                break;
            case TMetaRecordKind::Clip:
                if (clipSaved)
                    Restore();
                clipSaved = false;
                if (r.HasClip) {
                    const QRect q = m.R(r.Rect);
                    m_w.Simple(META_SAVEDC, {});
                    m_w.Simple(META_INTERSECTCLIPRECT, {q.top() + q.height(), q.left() + q.width(), q.top(), q.left()});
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
                    m_w.Simple(META_SAVEDC, {});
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
    enum Kind { kPen, kBrush, kFont };

    void Restore()
    {
        m_w.Simple(META_RESTOREDC, {-1});
        m_selected[kPen] = m_selected[kBrush] = m_selected[kFont] = false;
        m_bkMode = m_textColor = m_bkColor = m_rop = -1;
    }

    // A new object takes the lowest free slot of the table, as players number them.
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
        m_w.Simple(META_SELECTOBJECT, {slot});
        if (m_slot[kind] >= 0) {
            m_w.Simple(META_DELETEOBJECT, {m_slot[kind]});
            m_used[static_cast<size_t>(m_slot[kind])] = false;
        }
        m_slot[kind] = slot;
        m_selected[kind] = true;
    }

    void Points(quint16 function, const QList<QPoint>& pts, const Map& m)
    {
        const qsizetype at = m_w.Begin(function);
        m_w.I16(static_cast<int>(pts.size()));
        for (const QPoint& q : pts) {
            const QPoint p = m.P(q);
            m_w.I16(p.x());
            m_w.I16(p.y());
        }
        m_w.End(at);
    }

    void SelectPen(const TPen& pen, const Map& m)
    {
        TPen p = pen;
        if (p.Width > 1)
            p.Width = std::max(1, static_cast<int>(std::lround(p.Width * m.sx)));
        const int rop = p.Mode == pmXor ? 7 : p.Mode == pmNotXor ? 10 : 13;
        if (rop != m_rop) {
            m_w.Simple(META_SETROP2, {rop});
            m_rop = rop;
        }
        if (m_selected[kPen] && p == m_pen)
            return;
        const int slot = Create();
        const qsizetype at = m_w.Begin(META_CREATEPENINDIRECT);
        m_w.U16(static_cast<quint16>(p.Style == psClear ? 5 : p.Style));
        m_w.I16(std::max(1, p.Width));
        m_w.I16(0);
        m_w.U32(Rgb(p.Color));
        m_w.End(at);
        Select(kPen, slot);
        m_pen = p;
    }

    void SelectBrush(const TBrush& brush)
    {
        if (m_selected[kBrush] && brush.Style == m_brush.Style
            && (brush.Style == bsClear || brush.Color == m_brush.Color))
            return;
        const int slot = Create();
        const qsizetype at = m_w.Begin(META_CREATEBRUSHINDIRECT);
        // Patterned brushes go out solid in their colour.
        m_w.U16(brush.Style == bsClear ? 1 : 0);
        m_w.U32(Rgb(brush.Color));
        m_w.U16(0);
        m_w.End(at);
        Select(kBrush, slot);
        m_brush = brush;
    }

    void SelectFont(const TFont& font)
    {
        if (m_selected[kFont] && font == m_font)
            return;
        const int slot = Create();
        const qsizetype at = m_w.Begin(META_CREATEFONTINDIRECT);
        m_w.I16(font.Height);
        m_w.I16(0);
        m_w.I16(font.Escapement);
        m_w.I16(font.Escapement);
        m_w.I16(font.Style & fsBold ? 700 : 400);
        m_w.out.append(static_cast<char>(font.Style & fsItalic ? 1 : 0));
        m_w.out.append(static_cast<char>(font.Style & fsUnderline ? 1 : 0));
        m_w.out.append(static_cast<char>(font.Style & fsStrikeOut ? 1 : 0));
        m_w.out.append(static_cast<char>(font.Charset));
        m_w.out.append(QByteArray(4, '\0'));  // precisions, quality, pitch and family: defaults
        QByteArray face = Win1252::Encode(font.Name).left(31);
        face.append(QByteArray(32 - face.size(), '\0'));
        m_w.out.append(face);
        m_w.End(at);
        Select(kFont, slot);
        m_font = font;
    }

    void BkMode(TBkMode mode, TColor color)
    {
        const int want = mode == bkOpaque && color != clNone ? 2 : 1;
        if (want != m_bkMode) {
            m_w.Simple(META_SETBKMODE, {want});
            m_bkMode = want;
        }
        if (want == 2 && static_cast<qint64>(Rgb(color)) != m_bkColor) {
            m_w.Color(META_SETBKCOLOR, Rgb(color));
            m_bkColor = Rgb(color);
        }
    }

    void Text(const TMetaRecord& r, const Map& m)
    {
        if (r.Text.isEmpty())
            return;
        const int turn = ((r.Font.Escapement % 3600) + 3600) % 3600;
        const bool across = turn == 900 || turn == 2700;
        const double along = across ? m.sy : m.sx;
        TFont font = r.Font;
        const double ppi = font.PixelsPerInch > 0 ? 96.0 / font.PixelsPerInch : 1.0;
        font.Height = static_cast<int>(std::lround(r.Font.Height * (across ? m.sx : m.sy) * ppi));
        if (font.Height == 0)
            font.Height = r.Font.Height < 0 ? -1 : 1;
        font.PixelsPerInch = 96;
        font.Color = clBlack;  // the text colour is state of its own
        SelectFont(font);
        if (m_bkMode != 1) {
            m_w.Simple(META_SETBKMODE, {1});
            m_bkMode = 1;
        }
        if (static_cast<qint64>(Rgb(r.Font.Color)) != m_textColor) {
            m_w.Color(META_SETTEXTCOLOR, Rgb(r.Font.Color));
            m_textColor = Rgb(r.Font.Color);
        }
        // One byte per character: a character that Windows-1252 lacks becomes "?" and keeps its advance.
        const QByteArray bytes = Win1252::Encode(r.Text);
        quint16 options = 0;
        QRect box;
        if (r.HasClip) {
            options |= 4;
            box = m.R(r.ClipRect);
        }
        if (r.OpaqueCell && r.BkColor != clNone) {
            options |= 2;
            const QRect cell = m.R(r.Bounds);
            box = r.HasClip ? box.intersected(cell) : cell;
            if (static_cast<qint64>(Rgb(r.BkColor)) != m_bkColor) {
                m_w.Color(META_SETBKCOLOR, Rgb(r.BkColor));
                m_bkColor = Rgb(r.BkColor);
            }
        }
        if (r.RightToLeft)
            options |= 0x80;
        const QPoint o = m.P(r.Origin);
        const qsizetype at = m_w.Begin(META_EXTTEXTOUT);
        m_w.I16(o.y());
        m_w.I16(o.x());
        m_w.I16(static_cast<int>(bytes.size()));
        m_w.U16(options);
        if (options & 6) {
            m_w.I16(box.left());
            m_w.I16(box.top());
            m_w.I16(box.left() + box.width());
            m_w.I16(box.top() + box.height());
        }
        m_w.out.append(bytes);
        if (bytes.size() % 2)
            m_w.out.append('\0');
        int sum = 0, prev = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            sum += i < r.Advances.size() ? r.Advances[i] : 0;
            const int pos = static_cast<int>(std::lround(sum * along));
            m_w.I16(pos - prev);
            prev = pos;
        }
        m_w.End(at);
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
        const qsizetype at = m_w.Begin(META_STRETCHDIB);
        m_w.U32(0x00CC0020);  // SRCCOPY
        m_w.U16(0);           // DIB_RGB_COLORS
        m_w.I16(image.height());
        m_w.I16(image.width());
        m_w.I16(0);
        m_w.I16(0);
        m_w.I16(dest.height());
        m_w.I16(dest.width());
        m_w.I16(dest.top());
        m_w.I16(dest.left());
        m_w.out.append(ZezaImageToBMP(image, 24).mid(14));
        m_w.End(at);
    }

    Wmf& m_w;
    std::vector<bool> m_used;
    int m_slot[3] = {-1, -1, -1};
    bool m_selected[3] = {};
    TPen m_pen;
    TBrush m_brush;
    TFont m_font;
    qint64 m_bkMode = -1, m_textColor = -1, m_bkColor = -1, m_rop = -1;
};

}  // namespace

QByteArray ZezaMetafileToWMF(const TMetafile& metafile, QSize size)
{
    const int w = std::clamp(size.width(), 1, 32767), h = std::clamp(size.height(), 1, 32767);
    Wmf body;
    body.Simple(META_SETMAPMODE, {8});  // MM_ANISOTROPIC: the window below maps onto the placeable box
    body.Simple(META_SETWINDOWORG, {0, 0});
    body.Simple(META_SETWINDOWEXT, {h, w});
    body.Simple(META_SETTEXTALIGN, {0});  // TA_TOP | TA_LEFT | TA_NOUPDATECP: texts placed by their cell's top-left
    body.Simple(META_SETBKMODE, {1});
    Writer writer(body);
    writer.Extent(QSize(w, h));
    writer.Play(metafile, 1.0, 1.0, QPoint());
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
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<quint16>(file.out.constData() + 2 * i);
    file.U16(sum);
    file.U16(1);       // in memory
    file.U16(9);       // header words
    file.U16(0x0300);
    file.U32(static_cast<quint32>((18 + body.out.size()) / 2));
    file.U16(static_cast<quint16>(std::max(1, writer.Objects())));
    file.U32(body.maxRecord);
    file.U16(0);
    file.out.append(body.out);
    return file.out;
}
