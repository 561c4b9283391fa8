// The Qt printer backend over a private CUPS scheduler (its own folder and socket; never the machine's) with one
// queue of A4 and Letter, and over a scheduler that is not there.
#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/ui/FR_PrintForm.h"
#include "report/engine/ui/FR_PrntrQt.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

void WriteFile(const QString& path, const QString& text, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

// A scheduler started in a folder of its own and stopped at the end.
class PrivateCups {
public:
    // With `keepJobs` the scheduler keeps each job's document in its spool folder.
    bool Start(bool keepJobs = false)
    {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
        m_lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")});
        if (cupsd.isEmpty() || m_lpadmin.isEmpty() || !m_dir.isValid())
            return false;
        const QString d = m_dir.path();
        // Filters run as lp, which must reach the folder.
        QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
        for (const char* sub : {"etc", "spool/tmp", "cache", "state", "log"})
            QDir(d).mkpath(QString::fromLatin1(sub));
        WriteFile(d + QStringLiteral("/etc/cups-files.conf"),
                  QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                                 "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                 "PageLog %1/log/page_log\nPrintcap %1/state/printcap\nFileDevice Yes\nUser lp\n"
                                 "Group lp\nSystemGroup root\nLogFileGroup root\n")
                      .arg(d));
        WriteFile(d + QStringLiteral("/etc/cupsd.conf"),
                  QStringLiteral("LogLevel warn\nListen %1/cups.sock\nBrowsing No\nBrowseLocalProtocols none\n"
                                 "DefaultAuthType None\nWebInterface No\nIdleExitTimeout 0\n%2"
                                 "<Location />\n  Order allow,deny\n  Allow localhost\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                      .arg(d, keepJobs ? QStringLiteral("PreserveJobFiles Yes\nPreserveJobHistory Yes\n") : QString()));
        WriteFile(d + QStringLiteral("/passthru"), QStringLiteral("#!/bin/sh\nexec cat \"$6\"\n"), true);
        WriteFile(d + QStringLiteral("/test.ppd"), Ppd(d));

        m_cupsd.setProcessChannelMode(QProcess::ForwardedChannels);
        m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/etc/cupsd.conf"),
                              QStringLiteral("-s"), d + QStringLiteral("/etc/cups-files.conf")});
        if (!m_cupsd.waitForStarted(5000))
            return false;
        const QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(Socket()) && !deadline.hasExpired())
            QThread::msleep(20);
        return QFileInfo::exists(Socket()) &&
               Admin({QStringLiteral("-p"), QStringLiteral("tvlaser"), QStringLiteral("-E"), QStringLiteral("-v"),
                      QStringLiteral("file://") + d + QStringLiteral("/out.prn"), QStringLiteral("-P"),
                      d + QStringLiteral("/test.ppd")}) &&
               Admin({QStringLiteral("-d"), QStringLiteral("tvlaser")});
    }

    ~PrivateCups()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(2000);
        }
    }

    QString Socket() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    QString ServerRoot() const { return m_dir.filePath(QStringLiteral("etc")); }
    // An ipptool request for one job's attributes by printer and job id.
    QString JobQuery() const
    {
        const QString file = m_dir.filePath(QStringLiteral("get-job.test"));
        WriteFile(file, QStringLiteral("{\n NAME \"Get job\"\n OPERATION Get-Job-Attributes\n"
                                       " GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
                                       " ATTR naturalLanguage attributes-natural-language en\n"
                                       " ATTR uri printer-uri $uri\n ATTR integer job-id $job_id\n"
                                       " ATTR name requesting-user-name $user\n STATUS successful-ok\n}\n"));
        return file;
    }
    // The queue's address through the scheduler's socket (the client tools take the socket as host name).
    QString PrinterUri() const
    {
        return QStringLiteral("ipp://") + QString::fromLatin1(QUrl::toPercentEncoding(Socket())) +
               QStringLiteral("/printers/tvlaser");
    }
    // The document of a job as the scheduler keeps it (waits for it to be written).
    QString SpoolFile(int job) const
    {
        const QString file = m_dir.filePath(QStringLiteral("spool/d%1-001").arg(job, 5, 10, QLatin1Char('0')));
        const QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(file) && !deadline.hasExpired())
            QThread::msleep(20);
        return QFileInfo::exists(file) ? file : QString();
    }

private:
    bool Admin(const QStringList& args)
    {
        QProcess admin;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), Socket());
        env.insert(QStringLiteral("CUPS_SERVERROOT"), ServerRoot());
        admin.setProcessEnvironment(env);
        admin.start(m_lpadmin, args);
        return admin.waitForFinished(10000) && admin.exitStatus() == QProcess::NormalExit && admin.exitCode() == 0;
    }

    static QString Ppd(const QString& d)
    {
        return QStringLiteral(
                   "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
                   "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TVTEST.PPD\"\n*Manufacturer: \"Test\"\n"
                   "*Product: \"(Test)\"\n*ModelName: \"Test Printer\"\n*ShortNickName: \"Test Printer\"\n"
                   "*NickName: \"Test Printer\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
                   "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
                   "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                   "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 %1/passthru\"\n"
                   "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
                   "*DefaultPageSize: A4\n*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                   "*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
                   "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
                   "*DefaultPageRegion: A4\n*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                   "*PageRegion Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
                   "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"18 18 577 824\"\n"
                   "*ImageableArea Letter/Letter: \"18 18 594 774\"\n*DefaultPaperDimension: A4\n"
                   "*PaperDimension A4/A4: \"595 842\"\n*PaperDimension Letter/Letter: \"612 792\"\n")
            .arg(d);
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/tvcups-XXXXXX")};
    QString m_lpadmin;
    QProcess m_cupsd;
};

class CupsPrinterTest : public testing::Test {
protected:
    void TearDown() override
    {
        frEngineStop();
        frPrinterBackendFactory = nullptr;
        qunsetenv("CUPS_SERVER");
        qunsetenv("CUPS_SERVERROOT");
    }
};

}  // namespace

TEST_F(CupsPrinterTest, SystemPrintersThroughThePrintSystem)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.Start()) << "the private scheduler did not start";
    qputenv("CUPS_SERVER", cups.Socket().toLocal8Bit());
    qputenv("CUPS_SERVERROOT", cups.ServerRoot().toLocal8Bit());

    frInstallQtPrinter();
    frEngineStart();
    ASSERT_TRUE(frPrinterReady);
    // The queue, then the PDF file printer, then the virtual printer.
    EXPECT_EQ(frPrinter->Printers, (QStringList{QStringLiteral("tvlaser"), QStringLiteral("PDF"),
                                                QStringLiteral("Stampante virtuale")}));
    EXPECT_EQ(frPrinter->PrinterIndex, 0);
    EXPECT_FALSE(frPrinter->IsVirtual());
    EXPECT_EQ(frPrinter->PaperSize, 9);
    EXPECT_EQ(frDefaultPaperSize, 9);
    EXPECT_EQ(frPrinter->PaperSizes, (std::vector<int>{9, 1, 256}));
    EXPECT_EQ(frPrinter->BinNames, QStringList{QStringLiteral("Default")});

    // The queue's printable area: 18 points in from every edge.
    TfrPageMetrics m;
    frPrinter->GetPageMetrics(m);
    const int dpi = static_cast<TfrQtPrinterBackend*>(frPrinter->Backend())->Printer()->resolution();
    EXPECT_NEAR(m.DevOffsetX, 18 / 72.0 * dpi, 1.0);
    EXPECT_EQ(m.OffsetX, static_cast<int>(Round(m.DevOffsetX * frUnitsPerInch / dpi)));
    EXPECT_NEAR(m.PageWidth, 758, 1);

    frPrinter->SetPageSettings(1, 0, 0, -1, 1, false);  // Letter landscape
    EXPECT_EQ(frPrinter->PaperSize, 1);
    EXPECT_EQ(frPrinter->Orientation, 1);
    EXPECT_NEAR(frPrinter->PaperWidth, 2794, 1);

    frPrinter->SetPrinterIndex(2);
    EXPECT_TRUE(frPrinter->IsVirtual());
    frPrinter->SetPrinterIndex(0);
    EXPECT_FALSE(frPrinter->IsVirtual());
    EXPECT_EQ(frPrinter->PaperSize, 1);
}

TEST_F(CupsPrinterTest, AnUnreachableSchedulerLeavesThePdfPrinter)
{
    QTemporaryDir dir;
    qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("none.sock")).toLocal8Bit());
    frInstallQtPrinter();
    frEngineStart();
    ASSERT_TRUE(frPrinterReady);
    EXPECT_EQ(frPrinter->Printers, (QStringList{QStringLiteral("PDF"), QStringLiteral("Stampante virtuale")}));
    EXPECT_EQ(frPrinter->PrinterIndex, 0);
    EXPECT_FALSE(frPrinter->IsVirtual());
    EXPECT_EQ(frDefaultPaperSize, 9);
}

// The print dialog always names a printer: the system's default, or the PDF file printer without one, also for
// a report whose template was made on the virtual printer; Cancel puts the report's printer back.
TEST_F(CupsPrinterTest, ThePrintDialogNamesTheSystemsDefaultPrinter)
{
    for (bool withQueue : {true, false}) {
        SCOPED_TRACE(withQueue ? "private queue set as default" : "no scheduler");
        PrivateCups cups;
        QTemporaryDir dir;
        if (withQueue) {
            ASSERT_TRUE(cups.Start()) << "the private scheduler did not start";
            qputenv("CUPS_SERVER", cups.Socket().toLocal8Bit());
            qputenv("CUPS_SERVERROOT", cups.ServerRoot().toLocal8Bit());
        } else {
            qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("none.sock")).toLocal8Bit());
        }
        const QString expected = withQueue ? QStringLiteral("tvlaser") : QStringLiteral("PDF");
        frInstallQtPrinter();
        frEngineStart();
        ASSERT_TRUE(frPrinterReady);
        EXPECT_EQ(frPrinter->Printers.value(frPrinter->DefaultPrinterIndex()), expected);
        for (bool onVirtual : {false, true}) {
            SCOPED_TRACE(onVirtual ? "report on the virtual printer" : "report on the default printer");
            frPrinter->SetPrinterIndex(onVirtual ? frPrinter->VirtualPrinterIndex : frPrinter->DefaultPrinterIndex());
            const int before = frPrinter->PrinterIndex;
            {
                TfrPrintForm form;
                EXPECT_EQ(form.CB1->currentText(), expected);
                EXPECT_EQ(frPrinter->Printers.value(frPrinter->PrinterIndex), expected) << "what OK prints on";
                form.done(MessageBoxes::mrCancel);
            }
            EXPECT_EQ(frPrinter->PrinterIndex, before);
        }
        frEngineStop();
        frPrinterBackendFactory = nullptr;
        qunsetenv("CUPS_SERVER");
        qunsetenv("CUPS_SERVERROOT");
    }
}

// ---- jobs through the queue ----------------------------------------------------------------------------------

namespace {

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The value of a job attribute in ipptool's verbose answer ("name (type) = value").
QString Attribute(const QString& answer, const QString& name)
{
    const QRegularExpression line(QStringLiteral("\\b%1 \\([^)]*\\) = ([^\\n]*)").arg(QRegularExpression::escape(name)));
    const auto m = line.match(answer);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

void AddPage(TfrReport& report, int orientation)
{
    TfrPage paper(9, 0, 0, -1, orientation);
    report.EMFPages->Add(&paper);
    TfrEMFPage& record = (*report.EMFPages)[report.EMFPages->Count() - 1];
    record.Page = std::make_unique<TfrPage>(9, 0, 0, -1, orientation);
    auto* memo = new TfrMemoView;
    memo->Memo = QStringList{QStringLiteral("Pagina %1").arg(report.EMFPages->Count())};
    memo->SetBounds(92, 92, 300, 30);
    record.Page->Add(memo);
    report.EMFPages->StorePage(report.EMFPages->Count() - 1);
    record.Page.reset();
}

}  // namespace

TEST_F(CupsPrinterTest, PreparedPagesGoToTheQueueOneJobPerPaperWithTheirOptions)
{
    const QString ipptool = QStandardPaths::findExecutable(QStringLiteral("ipptool"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (ipptool.isEmpty() || pdfinfo.isEmpty())
        GTEST_SKIP() << "cups-ipp-utils or poppler-utils missing";
    PrivateCups cups;
    ASSERT_TRUE(cups.Start(true)) << "the private scheduler did not start";
    qputenv("CUPS_SERVER", cups.Socket().toLocal8Bit());
    qputenv("CUPS_SERVERROOT", cups.ServerRoot().toLocal8Bit());
    frInstallQtPrinter();
    frEngineStart();
    ASSERT_EQ(frPrinter->Printers.value(0), QStringLiteral("tvlaser"));

    TfrReport report;
    report.ShowProgress = false;
    report.Title = QStringLiteral("Voti 3A");
    AddPage(report, 0);
    AddPage(report, 0);
    AddPage(report, 1);
    report.PrintPreparedReport(QString(), 2, 0, false);
    EXPECT_TRUE(report.LastErrorText.isEmpty()) << report.LastErrorText.toStdString();
    // The temporary files are gone once the queue has them.
    EXPECT_TRUE(QDir::temp().entryList({QStringLiteral("tervalis-job-*")}).isEmpty());

    const struct {
        int id;
        const char* orientation;
        double w, h;
        int pages;
    } jobs[] = {{1, "portrait", 595.3, 841.9, 2}, {2, "landscape", 841.9, 595.3, 1}};
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.id);
        const QString answer =
            RunTool(ipptool, {QStringLiteral("-tv"), QStringLiteral("-d"), QStringLiteral("job_id=%1").arg(job.id),
                              cups.PrinterUri(),
                              cups.JobQuery()});
        EXPECT_EQ(Attribute(answer, QStringLiteral("job-name")), QStringLiteral("Voti 3A")) << answer.toStdString();
        EXPECT_EQ(Attribute(answer, QStringLiteral("copies")), QStringLiteral("2"));
        EXPECT_EQ(Attribute(answer, QStringLiteral("media")), QStringLiteral("A4"));
        EXPECT_EQ(Attribute(answer, QStringLiteral("orientation-requested")), QString::fromLatin1(job.orientation));
        EXPECT_EQ(Attribute(answer, QStringLiteral("fit-to-page")), QStringLiteral("false"));
        EXPECT_EQ(Attribute(answer, QStringLiteral("multiple-document-handling")),
                  QStringLiteral("separate-documents-uncollated-copies"));
        // The document as the queue keeps it.
        const QString file = cups.SpoolFile(job.id);
        ASSERT_FALSE(file.isEmpty());
        const QString info = RunTool(pdfinfo, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                               QStringLiteral("9"), file});
        const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
        int pages = 0;
        for (auto it = size.globalMatch(info); it.hasNext();) {
            const auto m = it.next();
            ++pages;
            EXPECT_NEAR(m.captured(1).toDouble(), job.w, 0.5);
            EXPECT_NEAR(m.captured(2).toDouble(), job.h, 0.5);
        }
        EXPECT_EQ(pages, job.pages) << info.toStdString();
    }
    // No third job.
    const QString third = RunTool(ipptool, {QStringLiteral("-tv"), QStringLiteral("-d"), QStringLiteral("job_id=3"),
                                            cups.PrinterUri(),
                                            cups.JobQuery()});
    EXPECT_TRUE(Attribute(third, QStringLiteral("job-name")).isEmpty());

    // A cancelled job sends nothing.
    report.OnProgress = [&report](int n) {
        if (n == 1)
            report.StopRequested = true;
    };
    report.PrintPreparedReport(QString(), 1, 0, true);
    EXPECT_EQ(static_cast<TfrQtPrinterBackend*>(frPrinter->Backend())->LastJobId(), 2);
    EXPECT_TRUE(QDir::temp().entryList({QStringLiteral("tervalis-job-*")}).isEmpty());
}
