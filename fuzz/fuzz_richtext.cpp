// Feeds arbitrary bytes to the rich-text reader (read, written, read again, laid out, measured and drawn) and to
// the rich object's record reader (any stream version, template and prepared forms, then written and drawn).
// Nothing may crash, hang, allocate by a number it read or show undefined behaviour; a damaged record is refused
// with the stream's own exception.
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/RichLayout.h"
#include "platform/RichText.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/core/FR_Rich.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

namespace {

QImage* g_page = nullptr;

void Reader(const QByteArray& bytes)
{
    QTextDocument doc;
    RichText::LoadRtf(doc, bytes);
    const QByteArray written = RichText::SaveRtf(doc);
    QTextDocument again;
    RichText::LoadRtf(again, written);
    TRichLayout layout(again, 3000);
    const int end = layout.Measure(0, 2000);
    (void)layout.Measure(end, 2000);
    (void)RichText::PlainText(again);
    g_page->fill(Qt::white);
    TCanvas canvas(g_page);
    layout.Render(0, 3000, canvas, QRect(0, 0, 200, 200));
}

void Record(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    frStreamVersion = 21 + data[1] % 5;
    QByteArray bytes(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TfrRichView view;
    view.StreamMode = (data[0] & 4) ? 1 : 0;
    try {
        view.LoadFromStream(in);
    } catch (const Exception&) {
        return;
    }
    QByteArray out;
    QBuffer writer(&out);
    writer.open(QIODevice::WriteOnly);
    try {
        frStreamVersion = frCurrentStreamVersion;
        view.SaveToStream(writer);
    } catch (const Exception&) {
    }
    if (!(view.FrameWidth >= 0 && view.FrameWidth <= 50))
        view.FrameWidth = 1;
    view.Left = view.Left % 200;
    view.Top = view.Top % 200;
    view.Width = view.Width % 300;
    view.Height = view.Height % 300;
    view.GapX = view.GapX % 50;
    view.GapY = view.GapY % 50;
    g_page->fill(Qt::white);
    TCanvas canvas(g_page);
    view.Draw(canvas);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    frEngineStart();
    frObjectsStart();
    g_page = new QImage(200, 200, QImage::Format_RGB32);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 0x80)
        Reader(QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    else
        Record(data, size);
    return 0;
}
