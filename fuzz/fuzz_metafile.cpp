// Feeds arbitrary bytes to the metafile player: as they come, or as the records of an enhanced or a placeable
// Windows metafile behind a sound header (the first byte chooses), recorded and drawn onto a small page. Nothing
// may crash, hang, read outside the bytes or show undefined behaviour.
#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"

#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

QImage* g_page = nullptr;

void Put32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }
void Put16(QByteArray& b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }

// An enhanced metafile header of 200 x 100 pixels at 96 per inch.
QByteArray EnhancedHeader()
{
    QByteArray h(88, '\0');
    Put32(h, 0, 1);
    Put32(h, 4, 88);
    Put32(h, 16, 199);
    Put32(h, 20, 99);
    Put32(h, 32, 5291);
    Put32(h, 36, 2645);
    h.replace(40, 4, " EMF");
    Put32(h, 44, 0x10000);
    Put16(h, 56, 8);
    Put32(h, 72, 1920);
    Put32(h, 76, 1440);
    Put32(h, 80, 508);
    Put32(h, 84, 381);
    return h;
}

// A placeable header of 200 x 100 units at 96 per inch and the Windows metafile header behind it.
QByteArray PlaceableHeader()
{
    QByteArray h(40, '\0');
    Put32(h, 0, 0x9AC6CDD7u);
    Put16(h, 10, 200);
    Put16(h, 12, 100);
    Put16(h, 14, 96);
    Put16(h, 22, 1);
    Put16(h, 24, 9);
    Put16(h, 26, 0x0300);
    Put16(h, 32, 8);
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    g_page = new QImage(200, 200, QImage::Format_RGB32);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QByteArray bytes;
    switch (data[0] % 3) {
    case 0: bytes = rest; break;
    case 1: bytes = EnhancedHeader() + rest; break;
    default: bytes = PlaceableHeader() + rest; break;
    }
    (void)MetafilePlayer::Size(bytes);
    TMetafile recording;
    (void)MetafilePlayer::Record(bytes, recording);
    g_page->fill(Qt::white);
    TCanvas canvas(g_page);
    (void)MetafilePlayer::Play(bytes, canvas, QRect(10, 10, 180, 90));
    return 0;
}
