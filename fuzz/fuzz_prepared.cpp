// Feeds arbitrary bytes to the prepared-report reader, then loads every page it accepted, exports it to a filter
// that keeps nothing, draws it and hit-tests it, and writes the pages again. Whatever the bytes, the reader must
// either raise its read error with nothing changed or give pages that load, without a crash, a hang, undefined
// behaviour or an allocation sized by the file's counts and offsets; what the writer writes, the reader reads.
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Shell.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class NullFilter : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
};

NullFilter* g_filter = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: the process ends inside libFuzzer, after Qt's own statics are gone.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    frEngineStart();
    frUserHook.Message = [](const MessageBoxes::Request&) { return int(MessageBoxes::mrOk); };
    // URL objects clicked below open nothing.
    Shell::SetOpener([](const QString&) { return true; });
    g_filter = new NullFilter;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto report = std::make_unique<TfrReport>();
    frActiveReport = report.get();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        report->EMFPages->LoadFromStream(buffer);
    } catch (const EReadError&) {
        // Damaged: the read error, and the report keeps no page.
        if (report->EMFPages->Count() != 0)
            __builtin_trap();
        report.reset();
        frActiveReport = nullptr;
        return 0;
    }
    TfrEMFPages& pages = *report->EMFPages;
    // Pages the reader accepted load and export without an error.
    report->CurrentFilter = g_filter;
    QImage image(64, 96, QImage::Format_RGB32);
    for (int i = 0; i < pages.Count() && i < 64; ++i) {
        pages.LoadPage(i);
        pages.ExportPage(i);
        pages[i].Visible = true;
        {
            TCanvas canvas(&image);
            pages.Draw(i, canvas, QRect(0, 0, 64, 96));
        }
        QString text;
        int cursor = 0;
        pages.HitTest(i, QPoint(10, 10), text, cursor, true);
        pages.HitTest(i, QPoint(10, 10), text, cursor, false);
        pages.StorePage(i);
        pages[i].Visible = false;
        TCanvas canvas(&image);
        pages.Draw(i, canvas, QRect(0, 0, 64, 96));
    }
    report->CurrentFilter = nullptr;
    // Written again, the pages read back: what the drawing made of an object that the reader refuses (an autosized
    // text grown past any page) is refused by the writer instead.
    QByteArray out;
    QBuffer writer(&out);
    writer.open(QIODevice::WriteOnly);
    bool written = true;
    try {
        pages.SaveToStream(writer);
    } catch (const EWriteError&) {
        written = false;
        if (!out.isEmpty())
            __builtin_trap();
    }
    if (written) {
        writer.close();
        writer.open(QIODevice::ReadOnly);
        TfrReport again;
        try {
            again.EMFPages->LoadFromStream(writer);
        } catch (const EReadError&) {
            __builtin_trap();
        }
    }
    report.reset();
    frActiveReport = nullptr;
    frActivePage = nullptr;
    frStreamVersion = frCurrentStreamVersion;
    return 0;
}
