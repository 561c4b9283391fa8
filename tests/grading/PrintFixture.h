#pragma once
// The teacher's program set up for paper as main() sets it up: the system's printers before the engine starts, the
// engine's windows, the framework and report management. The preview's print button goes to the PDF file printer
// and writes the file the test names; pdftotext reads it back.
#include "tests/grading/ProgramFixture.h"

#include "framework/QzUStart.h"
#include "grading/qidFPrint.h"
#include "grading/qidUStart.h"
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
#include "tests/support/OutsidePrograms.h"

#include <QComboBox>
#include <QRadioButton>
#include <QStandardPaths>

namespace GradingTest {

class PrintingProgramFixture : public ProgramFixture {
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
        // The engine as the program starts it: printers, windows, add-in objects and dialog controls.
        frEngineStop();
        qidReportEngineStart();
        QzFramework::Start();
        QzReportManagementStart();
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
    }
    void TearDown() override
    {
        program.reset();
        Flush();
        qidReportEngineStop();
        ProgramFixture::TearDown();
        // The engine's windows leave with the program; every hook they set goes back.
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

    static bool HavePdfToText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

    // "Stampa", then in the dialog the class, the subject (by its text; none for the debts), the kind and the
    // description, and "Stampa"; the sheet goes to `file` under the test's folder.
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
        const TestSupport::ToolRun run =
            TestSupport::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QStringList lines;
        for (const QString& l : QString::fromUtf8(run.out).split(u'\n'))
            if (!l.trimmed().isEmpty())
                lines.append(l.simplified());
        return lines;
    }

    int shown = 0;  // previews handed to the printer
    QString pdfPath;

private:
    TfrPreviewHook m_savedPreview;
    TfrUserHook m_savedUser;
    TfrPrintDialogHook m_savedPrint;
    TfrProgressHook m_savedProgress;
    decltype(frPaintControlHook) m_savedPaint;
    TfrPreviewDialogs m_savedDialogs;
};

// The program printing from a working folder holding the demo's files, on the demo's date.
class DemoPrintingFixture : public PrintingProgramFixture {
protected:
    void SetUp() override
    {
        PrintingProgramFixture::SetUp();
        Clock::Set(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        SetWorkingFolder(Work());
        CopyDemoInto(Work());
    }
    QString Work() const { return Root() + QStringLiteral("work/"); }
};

}  // namespace GradingTest
