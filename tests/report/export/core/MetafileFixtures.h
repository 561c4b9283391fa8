#pragma once
// A small recording that holds every kind of record the picture writers meet, and walkers over the records of the
// EMF and WMF files written from it.
#include "platform/Canvas.h"
#include "platform/Metafile.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>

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
