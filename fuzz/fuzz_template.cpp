// Feeds arbitrary bytes to the template readers: the template stream (from memory and as a file, which may ask
// for a password), the ".frt" file and the stored form data "ReportForm". Whatever the bytes, the readers must
// end in a defined state without a crash, a hang, undefined behaviour or an allocation sized by the input's
// counts; what was read is written again.
#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

QTemporaryDir* g_dir = nullptr;

// Every page and object reached and written again, so that what the reader left behind is used.
void Exercise(TfrReport& report)
{
    QByteArray out;
    QBuffer writer(&out);
    writer.open(QIODevice::WriteOnly);
    try {
        report.SaveTemplateToStream(writer);
    } catch (const Exception&) {
        // Texts read from old forms may be longer than the current form can store.
    }
    for (TfrPage* page : report.Pages.Pages())
        for (TfrView* view : page->Objects())
            (void)view->GetProperty(QStringLiteral("Name"));
}

QString WriteFile(const char* name, const QByteArray& bytes)
{
    const QString path = g_dir->filePath(QString::fromLatin1(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: the process ends inside libFuzzer, after Qt's own statics are gone.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    g_dir = new QTemporaryDir;
    frEngineStart();
    frUserHook.Message = [](const MessageBoxes::Request&) { return int(MessageBoxes::mrOk); };
    frUserHook.Password = [](QString& text) {
        text = QStringLiteral("ab");
        return true;
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    auto report = std::make_unique<TfrReport>();
    try {
        switch (data[0] % 4) {
        case 0: {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            report->LoadTemplateFromStream(buffer);
            break;
        }
        case 1:
            report->LoadTemplateFromFile(WriteFile("modello.frf", bytes));
            break;
        case 2: {
            const QString path = WriteFile("modello.frt", bytes);
            QStringList description;
            TfrPicture picture;
            try {
                report->LoadTemplateWithDescription(path, description, false, picture);
            } catch (const Exception&) {
                // A damaged head is reported to the template dialog.
            }
            report->LoadTemplateWithDescription(path, description, true, picture);
            break;
        }
        default: {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            report->StoreInDFM = (data[0] & 4) != 0;
            try {
                report->ReadReportForm(buffer);
            } catch (const Exception&) {
                // A stored length that does not fit is refused.
            }
            report->Loaded();
            break;
        }
        }
        Exercise(*report);
    } catch (const Exception&) {
        // Template loading reports through the message hook and never raises to its caller.
        __builtin_trap();
    }
    report.reset();
    frActiveReport = nullptr;
    frActivePage = nullptr;
    frStreamVersion = frCurrentStreamVersion;
    return 0;
}
