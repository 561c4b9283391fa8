// Feeds arbitrary bytes as the school's package to the import, into a working folder holding a small school. An
// import either installs the whole package or changes nothing: on every refusal the working folder is byte for
// byte as before and the package stays; nothing is ever written outside the temporary folder; no staging folder
// is left behind. A package of another teacher, once let in, replaces the work whole: the one folder beside the
// working folder then is the one the import names, and it holds the old work, the package aside.
//
// Built as fuzz_import, the package is staged through the ZIP library alone and every question is answered yes;
// built as fuzz_package (with FUZZ_ZIP_COMPONENT), through the program's own ZIP component as the program stages
// it, every question it asks answered no (the replacement of another teacher's work among them) and no password
// given.
#include "grading/import/qidUImport.h"
#include "tests/support/SchoolFolders.h"

#ifdef FUZZ_ZIP_COMPONENT
#include "grading/Zip.h"
#include "platform/Exceptions.h"
#include "grading/qidUZipStage.h"
#include "platform/InputBox.h"
#include "platform/MessageBox.h"

#include <QApplication>
#endif

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* g_dir = nullptr;

using SchoolFolders::Snapshot;
using SchoolFolders::Take;

// A small school: the teacher's Info.ini and one packet.
const Snapshot kSchool = {
    {QStringLiteral("Info.ini"), "[Docente]\r\nId=1\r\nNome=Prova\r\n"},
    {QStringLiteral("ClsVot.xml"),
     "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
     "<FIELD attrname=\"iId\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW iId=\"1\"/>"
     "</ROWDATA></DATAPACKET>"},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
#ifdef FUZZ_ZIP_COMPONENT
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    MessageBoxes::SetResponder([](const MessageBoxes::Request&) { return int(MessageBoxes::mrNo); });
    InputBoxes::SetResponder([](const InputBoxes::Request&) { return std::optional<QString>(); });
#else
    (void)argc;
    (void)argv;
#endif
    g_dir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh sandbox each time (the last input's kept folder goes with it): outside/ stands beside the working
    // folder to catch escapes.
    const QString root = g_dir->filePath(QStringLiteral("run"));
    QDir(root).removeRecursively();
    const QString work = root + QStringLiteral("/sandbox/Lavoro");
    QDir().mkpath(root + QStringLiteral("/outside"));
    Snapshot school = kSchool;
    const QString packageName = QStringLiteral("1_fuzz.zip");
    school.insert(packageName, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!SchoolFolders::Lay(work, school))
        std::abort();
    const QString package = work + u'/' + packageName;

    const Snapshot before = Take(work);
#ifdef FUZZ_ZIP_COMPONENT
    TZip zip;
    try {
        zip.SetArchiveName(package);
    } catch (const Exception&) {
        // The program says so and stops here: the working folder must be as it was.
        if (Take(work) != before)
            std::abort();
        return 0;
    }
    qidImport::TImportHooks hooks;
    hooks.confirm = [](const QString& question) {
        MessageBoxes::Request request;
        request.text = question;
        request.icon = MessageBoxes::Icon::Question;
        request.buttons = {MessageBoxes::mrYes, MessageBoxes::mrNo};
        request.defaultButton = MessageBoxes::mrNo;
        return MessageBoxes::Show(request) == MessageBoxes::mrYes;
    };
    const auto outcome = qidImport::ImportPackage(
        work, package,
        [&](const QString& target, qidImport::TStageReport& report) { qidStageWithZip(zip, target, report); }, hooks);
#else
    const auto outcome = qidImport::ImportPackage(work, package, [&](const QString& target, qidImport::TStageReport& report) {
        qidImport::StageWithLibrary(package, target, report);
    });
#endif
    if (!Take(root + QStringLiteral("/outside")).isEmpty())
        std::abort();  // written outside the working folder
    // Beside the working folder: nothing, or the folder keeping the work that another teacher's package replaced.
    const QString sandbox = root + QStringLiteral("/sandbox");
    QStringList beside = QDir(sandbox).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!beside.removeOne(QStringLiteral("Lavoro")))
        std::abort();  // the working folder went
    if (!outcome.kept.isEmpty()) {
        if (outcome.result != qidImport::TImportResult::Installed
            || beside != QStringList{QFileInfo(outcome.kept).fileName()} || QFileInfo(outcome.kept).absolutePath() != sandbox
            || qidImport::IsStagingName(work, beside.first()))
            std::abort();  // the kept folder is not the one the import names
        Snapshot old = before;
        old.remove(packageName);
        if (Take(outcome.kept) != old)
            std::abort();  // the kept folder does not hold the old work whole
        for (const QString& name : QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (!outcome.installed.contains(name))
                std::abort();  // something of the old work stayed beside the package's files
    }
    if (!beside.isEmpty() && outcome.kept.isEmpty())
        std::abort();  // a staging folder left behind
    const Snapshot after = Take(work);
    if (outcome.result != qidImport::TImportResult::Installed) {
        if (after != before)
            std::abort();  // a refusal changed the working folder
    } else {
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (it.value() == "/" || it.value().startsWith("-> "))
                std::abort();  // only plain files are installed
    }
    return 0;
}
