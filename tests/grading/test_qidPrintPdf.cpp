// The teacher's road to paper with the program set up as main() sets it up (the system's printers, the engine's
// windows, the framework, report management): "Stampa", the dialog, the preview handing the sheet to the PDF file
// printer, and pdftotext reading the file. Printing only reads the working folder.
#include "tests/grading/PrintFixture.h"

#include "grading/qidMReport.h"
#include "platform/Clock.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <map>

namespace {

using namespace GradingTest;

class PrintPdfTest : public DemoPrintingFixture {
protected:
    // Every file of the folder: its bytes' digest and its modification time.
    std::map<QString, std::pair<QByteArray, qint64>> Snapshot() const
    {
        std::map<QString, std::pair<QByteArray, qint64>> files;
        QDirIterator it(Work(), QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QString path = it.next();
            files[it.fileName()] = {QCryptographicHash::hash(ReadBytes(path), QCryptographicHash::Sha256),
                                    it.fileInfo().lastModified().toMSecsSinceEpoch()};
        }
        return files;
    }
};

TEST_F(PrintPdfTest, DemoSheetsToPdfAndTheFolderUnchanged)
{
    if (!HavePdfToText())
        GTEST_SKIP() << "poppler-utils missing";
    Start();
    // The progress window's run would be answered by the test's recorder.
    program->Report()->frReport1->ShowProgress = false;
    const auto before = Snapshot();

    PrintSheet(QStringLiteral("3A"), QStringLiteral("Matematica"), "rbVot", true, QStringLiteral("voti.pdf"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Texts(), QStringList());
    ASSERT_TRUE(QFileInfo::exists(pdfPath));
    const QStringList grades = PdfText(pdfPath);
    const QString text = grades.join(u'\n');
    for (const char* expected : {"Anno scolastico 2025/2026", "Primo quadrimestre", "Classe: 3A", "Docente: Ferri Paolo",
                                 "Materia: Matematica", "Cantù Niccolò", "D'Amico Chiara", "Numero alunni: 20 (venti)",
                                 "Data: 05/03/2026", "Pagina 1 di 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Rows of written and oral grades of mathematics and absences, "½" intact; Alberti has no absences.
    for (const char* row : {"1 Alberti Giulia 6 6½", "4 Cantù Niccolò 7- 6+ 2", "6 D'Amico Chiara 6½ 7 1"})
        EXPECT_TRUE(grades.contains(QString::fromUtf8(row))) << row << "\n" << text.toStdString();

    PrintSheet(QStringLiteral("3A"), QStringLiteral("Matematica"), "rbNot", false, QStringLiteral("note.pdf"));
    const QString notes = PdfText(pdfPath).join(u'\n');
    EXPECT_TRUE(notes.contains(QStringLiteral("14/11/2025"))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("è migliorata molto"))) << notes.toStdString();
    EXPECT_EQ(notes.count(QStringLiteral("14/11/2025")), 1);

    PrintSheet(QStringLiteral("4B"), QString(), "rbDeb", false, QStringLiteral("debiti.pdf"));
    const QString debts = PdfText(pdfPath).join(u'\n');
    EXPECT_TRUE(debts.contains(QStringLiteral("4. Conti Alice"))) << debts.toStdString();
    // The note whole, down to its last line in the grown row.
    for (const char* word : {"Matematica", "Carenza", "formativa", "12/06/2025", "Ripassare", "settembre."})
        EXPECT_TRUE(debts.contains(QString::fromLatin1(word))) << word << "\n" << debts.toStdString();
    EXPECT_TRUE(debts.contains(QStringLiteral("Pagina 1 di 1")));

    EXPECT_EQ(shown, 3);
    EXPECT_EQ(Texts(), QStringList());
    // Printing only reads.
    EXPECT_EQ(Snapshot(), before);
}

// The three sheets printed to files as the print dialog proposes them, with the program's current folder on the
// working folder (as after the package import): each file is named after its sheet and lies outside the working
// folder, and the return package then holds exactly the school's files.
TEST_F(PrintPdfTest, SheetsPrintedToFilesStayOutOfTheReturnPackage)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString oldCurrent = QDir::currentPath();
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
        QDir::setCurrent(oldCurrent);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    const QString documents = home.filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(QDir::setCurrent(Work()));
    QStringList proposed;
    frUserHook.SaveFile = [&](const QString&, const QString&, QString& fileName) {
        proposed.append(fileName);
        return true;  // the proposal as it stands
    };
    Start();
    program->Report()->frReport1->ShowProgress = false;

    const struct {
        const char *cls, *subject, *kind, *title;
    } sheets[] = {
        {"3A", "Matematica", "rbVot", "Registro dei voti - 3A - Matematica"},
        {"3A", "Matematica", "rbNot", "Registro delle note - 3A - Matematica"},
        {"4B", "", "rbDeb", "Registro dei debiti - 4B"},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.title);
        const int before = proposed.size();
        PrintSheet(QString::fromLatin1(sheet.cls), QString::fromLatin1(sheet.subject), sheet.kind, false, QString());
        EXPECT_EQ(program->Report()->frReport1->Title, QString::fromLatin1(sheet.title));
        ASSERT_EQ(proposed.size(), before + 1);
        const QString file = QDir(documents).filePath(QString::fromLatin1(sheet.title) + QStringLiteral(".pdf"));
        EXPECT_EQ(proposed.last(), file);
        EXPECT_TRUE(QFileInfo::exists(file));
        if (HavePdfToText()) {
            EXPECT_TRUE(PdfText(file).join(u' ').contains(QStringLiteral("Anno scolastico")));
        }
    }
    EXPECT_EQ(Texts(), QStringList());

    const QString out = Root() + QStringLiteral("uscita/");
    ASSERT_TRUE(QDir().mkpath(out));
    AnswerFolderBrowser(out);
    Click(Dm()->xaaZipCreate);
    QStringList packed;
    for (const auto& entry : ArchiveEntries(out + QStringLiteral("OUT_5002.ZIP")))
        packed.append(entry.first);
    packed.sort();
    QStringList school = QDir(SamplesDir() + QStringLiteral("/school")).entryList(QDir::Files);
    school.sort();
    EXPECT_EQ(packed, school);
}

}  // namespace
