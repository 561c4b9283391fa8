// The teacher's road to paper with the program set up as main() sets it up (the system's printers, the engine's
// windows, the framework, report management): "Stampa", the dialog, the preview handing the sheet to the PDF file
// printer, and pdftotext reading the file. Printing only reads the working folder.
#include "ProgramFixture.h"

#include "framework/QzUStart.h"
#include "grading/qidFPrint.h"
#include "grading/qidMReport.h"
#include "platform/Clock.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassPrint.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/ui/FR_ClassUi.h"
#include "report/engine/ui/FR_PreviewForm.h"
#include "report/engine/ui/FR_PrntrQt.h"
#include "report/management/QzUReportManagement.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>

#include <map>

namespace {

using namespace GradingTest;

class PrintPdfTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        m_savedPreview = frPreviewHook;
        m_savedUser = frUserHook;
        m_savedPrint = frPrintDialogHook;
        m_savedProgress = frProgressHook;
        m_savedPaint = frPaintControlHook;
        m_savedDialogs = frPreviewDialogs;
        // As main() does: the system's printers before the engine starts, then the engine's windows, the
        // framework and report management.
        frEngineStop();
        frInstallQtPrinter();
        frEngineStart();
        frInstallEngineUi();
        QzFramework::Start();
        QzReportManagementStart();
        // The preview's print button: the PDF file printer, the file the test names.
        frPreviewHook.Show = [this](TfrReport& report, const QString&) {
            ++shown;
            const int pdf = frPrinter->Printers.indexOf(QStringLiteral("PDF"));
            ASSERT_GE(pdf, 0) << frPrinter->Printers.join(u',').toStdString();
            frPrinter->SetPrinterIndex(pdf);
            report.ShowProgress = false;
            report.PrintPreparedReport(QString(), 1, 0, true);
        };
        frUserHook.SaveFile = [this](const QString&, const QString&, QString& fileName) {
            fileName = pdfPath;
            return true;
        };
        Clock::Set(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        SetWorkingFolder(Work());
        CopyDemoInto(Work());
    }
    void TearDown() override
    {
        ProgramFixture::TearDown();
        // The engine's windows leave with the program.
        frPreviewHook = m_savedPreview;
        frUserHook = m_savedUser;
        frPrintDialogHook = m_savedPrint;
        frProgressHook = m_savedProgress;
        frPaintControlHook = m_savedPaint;
        frPreviewDialogs = m_savedDialogs;
        QzReportManagementStop();
        QzFramework::Stop();
        frPrinterBackendFactory = nullptr;
    }
    QString Work() const { return Root() + QStringLiteral("work/"); }

    // "Stampa", then in the dialog the class, the subject (by its text; none for the debts), the kind and the
    // description, and "Stampa".
    void PrintSheet(const QString& cls, const QString& subject, const char* kind, bool shortDesc,
                    const QString& file)
    {
        pdfPath = Root() + file;
        runs->Drive([&](QObject* window) {
            auto* d = qobject_cast<TfmqidPrint*>(window);
            EXPECT_NE(d, nullptr);
            if (!d)
                return 2;
            d->cbCls->setCurrentIndex(d->cbCls->findText(cls));
            if (!subject.isEmpty())
                d->cbMat->setCurrentIndex(d->cbMat->findText(subject));
            auto* rb = d->findChild<QRadioButton*>(QString::fromLatin1(kind));
            QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(8, rb->height() / 2));
            if (shortDesc)
                QTest::mouseClick(d->rbDS, Qt::LeftButton, {}, QPoint(8, d->rbDS->height() / 2));
            QTest::mouseClick(d->buOk, Qt::LeftButton);
            return d->isVisible() ? 0 : d->result();
        });
        Click(Dm()->xafPrint);
    }

    // The PDF's text, one line per line with its spaces simplified.
    static QStringList PdfText(const QString& path)
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!process.waitForFinished(60000))
            return {};
        QStringList lines;
        for (const QString& l : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n'))
            if (!l.trimmed().isEmpty())
                lines.append(l.simplified());
        return lines;
    }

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

    int shown = 0;
    QString pdfPath;

private:
    TfrPreviewHook m_savedPreview;
    TfrUserHook m_savedUser;
    TfrPrintDialogHook m_savedPrint;
    TfrProgressHook m_savedProgress;
    decltype(frPaintControlHook) m_savedPaint;
    TfrPreviewDialogs m_savedDialogs;
};

TEST_F(PrintPdfTest, DemoSheetsToPdfAndTheFolderUnchanged)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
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
    for (const char* word : {"Matematica", "Carenza", "formativa", "12/06/2025", "Ripassare"})
        EXPECT_TRUE(debts.contains(QString::fromLatin1(word))) << word << "\n" << debts.toStdString();
    EXPECT_TRUE(debts.contains(QStringLiteral("Pagina 1 di 1")));

    EXPECT_EQ(shown, 3);
    EXPECT_EQ(Texts(), QStringList());
    // Printing only reads.
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
