// Feeds arbitrary bytes to the add-in objects: the records of the check box, shape, rounded rectangle and barcode
// (template and prepared forms, any stream version), each object read then written again and drawn on a small
// page; and the barcode generator's MakeModules on an arbitrary text and type, drawn at an arbitrary angle. Nothing
// may crash, hang or show undefined behaviour; refusals are the generator's own exceptions.
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/FR_Shape.h"
#include "report/objects/core/frBarcod.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

QImage* g_page = nullptr;

std::unique_ptr<TfrView> Make(int kind)
{
    switch (kind % 4) {
    case 0: return std::make_unique<TfrCheckBoxView>();
    case 1: return std::make_unique<TfrShapeView>();
    case 2: return std::make_unique<TfrRoundRectView>();
    default: return std::make_unique<TfrBarCodeView>();
    }
}

void Record(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const int kind = data[0] & 3;
    const bool prepared = data[0] & 4;
    frOutputMode = (data[0] & 8) ? 0 : 1;
    frStreamVersion = 21 + data[1] % 5;
    QByteArray bytes(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    std::unique_ptr<TfrView> view = Make(kind);
    view->StreamMode = prepared ? 1 : 0;
    try {
        view->LoadFromStream(in);
    } catch (const Exception&) {
        return;  // a short or damaged record is refused
    }
    // Whatever was read is written again and drawn, clipped to a small page.
    QByteArray out;
    QBuffer writer(&out);
    writer.open(QIODevice::WriteOnly);
    try {
        frStreamVersion = frCurrentStreamVersion;
        view->SaveToStream(writer);
    } catch (const Exception&) {
    }
    // The reader bounds geometry, gaps, frame and spacings to what a page can hold; drawn on a small page, the
    // object is moved onto it so that the drawing, not the clipping, is what runs.
    view->Left = view->Left % 200;
    view->Top = view->Top % 200;
    view->Width = view->Width % 300;
    view->Height = view->Height % 300;
    g_page->fill(Qt::white);
    TCanvas canvas(g_page);
    view->Draw(canvas);
}

void Modules(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    TfrBarcode b;
    b.SetTyp(data[0]);
    b.SetChecksum(data[1] & 1);
    b.SetCheckSumMethod((data[1] >> 1) & 1);
    b.SetModul(1 + (data[1] >> 2) % 4);
    b.SetRatio(1.0 + data[2] / 64.0);
    b.SetAngle(data[3] * 360.0 / 256.0);
    b.SetHeight(40);
    b.SetText(QString::fromLatin1(reinterpret_cast<const char*>(data + 4), static_cast<qsizetype>(size - 4)));
    try {
        const QString modules = b.MakeModules();
        (void)b.Width();
        if (modules.size() < 4000) {
            g_page->fill(Qt::white);
            TCanvas canvas(g_page);
            b.DrawBarcode(canvas);
        }
    } catch (const Exception&) {
        // the generator's refusals
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: the process ends inside libFuzzer, after Qt's own statics are gone.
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
        Modules(data + 1, size - 1);
    else
        Record(data, size);
    return 0;
}
