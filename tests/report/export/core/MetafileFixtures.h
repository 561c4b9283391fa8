#pragma once
// A small recording that holds every kind of record the picture writers meet, and walkers over the records of the
// EMF and WMF files written from it.
#include "platform/Canvas.h"
#include "platform/Metafile.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <memory>

namespace MetafileTest {

inline const QString kTitle = QStringLiteral("Scrutinio finale");
inline const QString kAccented = QStringLiteral("Perché è così");

// 400 x 300 pixels: a framed yellow box, a line, a text, a clipped accented text, a red picture, an ellipse, a
// clip set and lifted, and a nested recording holding one more text.
inline TMetafile Recording()
{
    TMetafile mf(QSize(400, 300));
    {
        TCanvas c(&mf);
        c.Brush.Color = RGBColor(255, 255, 0);
        c.Rectangle(10, 10, 200, 100);
        c.Pen.Color = RGBColor(0, 0, 255);
        c.Pen.Width = 3;
        c.MoveTo(10, 150);
        c.LineTo(390, 150);
        c.Brush.Style = bsClear;
        c.Font.Name = QStringLiteral("Arial");
        c.Font.SetSize(12);
        c.Font.Color = RGBColor(0, 128, 0);
        c.TextOut(20, 30, kTitle);
        c.Font.Style = fsBold;
        c.TextRect(QRect(20, 60, 150, 20), 20, 60, kAccented);
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        c.StretchDraw(QRect(250, 20, 40, 40), red);
        c.SetClipRect(QRect(0, 160, 400, 140));
        c.Brush.Style = bsSolid;
        c.Brush.Color = RGBColor(200, 200, 255);
        c.Ellipse(20, 170, 120, 260);
        c.ClearClip();
        TMetafile inner(QSize(100, 50));
        {
            TCanvas ic(&inner);
            ic.Brush.Style = bsClear;
            ic.Font.SetSize(10);
            ic.TextOut(5, 5, QStringLiteral("Nidificato"));
        }
        c.StretchDraw(QRect(200, 200, 200, 100), inner);
    }
    return mf;
}

// Every kind of record built by hand, with fixed advances so that no font is measured: pens, brushes and fonts
// that change and repeat, clips set, replaced and lifted, texts clipped, opaque, right to left, turned and with a
// character Windows-1252 lacks, skipped records (one point, empty text, hollow fill), a picture with transparency
// and a nested recording drawn at twice its size that leaves its own clip open.
inline TMetafile EveryRecord()
{
    auto make = [](TMetaRecordKind kind) {
        TMetaRecord r;
        r.Kind = kind;
        return r;
    };
    auto text = [&](QPoint origin, const QString& s, const TFont& font, int advance) {
        TMetaRecord r = make(TMetaRecordKind::Text);
        r.Origin = origin;
        r.Text = s;
        r.Font = font;
        r.Advances = QList<int>(s.size(), advance);
        r.Bounds = QRect(origin, QSize(advance * int(s.size()), 18));
        return r;
    };
    TFont arial;
    arial.Name = QStringLiteral("Arial");
    arial.Height = -16;
    arial.Color = RGBColor(0, 128, 0);
    TFont bold = arial;
    bold.Style = fsBold | fsUnderline;
    bold.PixelsPerInch = 120;
    TFont turned = arial;
    turned.Escapement = 900;

    TMetafile inner(QSize(100, 50));
    {
        TMetaRecord line = make(TMetaRecordKind::Line);
        line.Points = {QPoint(0, 0), QPoint(99, 49)};
        line.Pen = TPen{RGBColor(255, 0, 0), 2, psSolid, pmCopy};
        inner.Append(line);
        TMetaRecord clip = make(TMetaRecordKind::Clip);
        clip.HasClip = true;
        clip.Rect = QRect(5, 5, 90, 40);
        inner.Append(clip);
        inner.Append(text(QPoint(5, 5), QStringLiteral("Dentro"), arial, 7));
    }

    TMetafile mf(QSize(300, 200));
    TMetaRecord r = make(TMetaRecordKind::Line);
    r.Points = {QPoint(10, 10), QPoint(290, 10)};
    r.Pen = TPen{RGBColor(0, 0, 255), 3, psDash, pmCopy};
    r.BkMode = bkTransparent;
    mf.Append(r);
    r = make(TMetaRecordKind::Polyline);
    r.Points = {QPoint(10, 20), QPoint(50, 40), QPoint(90, 20)};
    r.Pen = TPen{clBlack, 1, psSolid, pmXor};
    r.BkColor = RGBColor(1, 2, 3);
    mf.Append(r);
    r.Points = {QPoint(5, 5)};
    mf.Append(r);
    r = make(TMetaRecordKind::Rectangle);
    r.Rect = QRect(10, 50, 80, 40);
    r.Brush = TBrush{RGBColor(255, 255, 0), bsSolid, {}, {}};
    mf.Append(r);
    r.Kind = TMetaRecordKind::Ellipse;
    r.Rect = QRect(100, 50, 60, 40);
    mf.Append(r);
    r.Kind = TMetaRecordKind::RoundRect;
    r.Rect = QRect(170, 50, 60, 40);
    r.Corner = QSize(12, 8);
    mf.Append(r);
    r = make(TMetaRecordKind::Fill);
    r.Rect = QRect(240, 50, 50, 40);
    r.Brush = TBrush{RGBColor(200, 200, 255), bsSolid, {}, {}};
    mf.Append(r);
    r.Brush.Style = bsClear;
    mf.Append(r);
    r = make(TMetaRecordKind::Polygon);
    r.Points = {QPoint(10, 100), QPoint(60, 100), QPoint(35, 140)};
    r.Brush = TBrush{RGBColor(0, 255, 255), bsPattern, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, {}};
    mf.Append(r);
    r = make(TMetaRecordKind::Clip);
    r.HasClip = true;
    r.Rect = QRect(0, 95, 150, 60);
    mf.Append(r);
    TMetaRecord t = text(QPoint(70, 100), QStringLiteral("Però è łì"), bold, 9);
    t.HasClip = true;
    t.ClipRect = QRect(70, 100, 60, 18);
    t.OpaqueCell = true;
    t.BkColor = RGBColor(240, 240, 240);
    t.RightToLeft = true;
    mf.Append(t);
    r.Rect = QRect(0, 120, 150, 40);
    mf.Append(r);
    mf.Append(text(QPoint(130, 150), QStringLiteral("Su"), turned, 8));
    r.HasClip = false;
    mf.Append(r);
    mf.Append(text(QPoint(5, 5), QString(), arial, 8));
    t = text(QPoint(160, 100), QStringLiteral("Voti"), arial, 8);
    t.OpaqueCell = true;
    t.BkColor = RGBColor(1, 2, 3);
    mf.Append(t);
    r = make(TMetaRecordKind::Image);
    r.Rect = QRect(250, 100, 30, 20);
    r.Image = QImage(3, 2, QImage::Format_ARGB32);
    r.Image.fill(qRgba(255, 0, 0, 128));
    r.Image.setPixel(0, 0, qRgba(0, 0, 255, 255));
    mf.Append(r);
    r = make(TMetaRecordKind::Picture);
    r.Rect = QRect(150, 150, 200, 100);
    r.Nested = std::make_shared<const TMetafile>(inner);
    mf.Append(r);
    r = make(TMetaRecordKind::Rectangle);
    r.Rect = QRect(10, 160, 20, 20);
    r.Pen = TPen{clBlack, 1, psSolid, pmXor};
    r.Brush = TBrush{RGBColor(255, 255, 0), bsSolid, {}, {}};
    mf.Append(r);
    return mf;
}

struct Record {
    quint32 type = 0;
    QByteArray data;  // the whole record
};

// EMF records in order; empty when a size does not add up.
inline QList<Record> EmfRecords(const QByteArray& emf)
{
    QList<Record> out;
    qsizetype at = 0;
    while (at + 8 <= emf.size()) {
        const quint32 type = qFromLittleEndian<quint32>(emf.constData() + at);
        const quint32 size = qFromLittleEndian<quint32>(emf.constData() + at + 4);
        if (size < 8 || size % 4 || at + size > emf.size())
            return {};
        out.append({type, emf.mid(at, size)});
        at += size;
    }
    return at == emf.size() ? out : QList<Record>();
}

// WMF records after the 22-byte placeable header and the 18-byte file header; empty when a size does not add up.
inline QList<Record> WmfRecords(const QByteArray& wmf)
{
    QList<Record> out;
    qsizetype at = 22 + 18;
    while (at + 6 <= wmf.size()) {
        const quint32 words = qFromLittleEndian<quint32>(wmf.constData() + at);
        const quint16 function = qFromLittleEndian<quint16>(wmf.constData() + at + 4);
        if (words < 3 || at + 2 * qsizetype(words) > wmf.size())
            return {};
        out.append({function, wmf.mid(at, 2 * words)});
        at += 2 * words;
    }
    return at == wmf.size() ? out : QList<Record>();
}

}  // namespace MetafileTest
