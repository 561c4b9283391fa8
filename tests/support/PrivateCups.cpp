/*
 * Runs a CUPS scheduler out of a temporary folder and gives it one queue whose output lands in a
 * file there. Start writes the configuration, the filter and the PPD, launches cupsd, waits for
 * its socket and then creates the queue through lpadmin; the other methods build on a Start that
 * returned true. Use and Leave change the environment of the whole process, while Admin sets the
 * same two variables for its child alone. The destructor stops the scheduler before the folder
 * member is destroyed and removes the files.
 */
#include "tests/support/PrivateCups.h"

#include "tests/support/OutsidePrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace TestSupport {

namespace {

// Replaces what the file held. The file is closed before its permissions change, so that the text
// is on disk and no write handle is left when the scheduler runs it; the execute bits go to
// everyone because the filter runs as lp and not as the file's owner.
bool WriteFile(const QString& path, const QString& text, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    return true;
}

// The driver text of the queue, with `d` as the folder where the filter passthru lies. `options`
// is appended after arg() has run, so a percent sign in the caller's PPD lines is left alone.
QString Ppd(const QString& d, const QString& options)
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
               .arg(d) +
           options;
}

}  // namespace

bool PrivateCups::Start(bool keepJobs, const QString& ppdOptions)
{
    // The search is limited to /usr/sbin, a folder that an ordinary user's PATH often lacks.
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
    // The && chain stops at the first file that cannot be opened. FileDevice Yes is what lets the
    // queue print to a file: address, IdleExitTimeout 0 keeps the scheduler from leaving when it
    // has no work, and the Listen path must stay the one Socket() returns. The filter passes the
    // document on unchanged: its sixth argument is the name of the job's file.
    const bool written =
        WriteFile(d + QStringLiteral("/etc/cups-files.conf"),
                  QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                                 "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                 "PageLog %1/log/page_log\nPrintcap %1/state/printcap\nFileDevice Yes\nUser lp\n"
                                 "Group lp\nSystemGroup root\nLogFileGroup root\n")
                      .arg(d)) &&
        WriteFile(d + QStringLiteral("/etc/cupsd.conf"),
                  QStringLiteral("LogLevel warn\nListen %1/cups.sock\nBrowsing No\nBrowseLocalProtocols none\n"
                                 "DefaultAuthType None\nWebInterface No\nIdleExitTimeout 0\n%2"
                                 "<Location />\n  Order allow,deny\n  Allow localhost\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                      .arg(d, keepJobs ? QStringLiteral("PreserveJobFiles Yes\nPreserveJobHistory Yes\n") : QString())) &&
        WriteFile(d + QStringLiteral("/passthru"), QStringLiteral("#!/bin/sh\nexec cat \"$6\"\n"), true) &&
        WriteFile(d + QStringLiteral("/test.ppd"), Ppd(d, ppdOptions));
    if (!written)
        return false;

    // The scheduler's messages go to the test's own output, so a refused configuration shows up
    // there.
    m_cupsd.setProcessChannelMode(QProcess::ForwardedChannels);
    // With -f cupsd stays in the foreground and remains this process's child, which the state
    // checks and the destructor depend on.
    m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/etc/cupsd.conf"),
                          QStringLiteral("-s"), d + QStringLiteral("/etc/cups-files.conf")});
    if (!m_cupsd.waitForStarted(-1))
        return false;
    // Its socket, unless it stopped at once (a configuration it refused).
    const bool listening = WaitUntil([this] {
        // The zero wait lets QProcess notice an exit although no event loop runs here; without it
        // the state could stay Running after the scheduler had gone.
        return QFileInfo::exists(Socket()) || m_cupsd.state() == QProcess::NotRunning || m_cupsd.waitForFinished(0);
    });
    // The socket alone is not enough, as the wait also ends when the process stops. The queue must
    // exist before it can be made the default, hence the two calls in this order; -E after -p
    // enables the queue and lets it accept jobs.
    return listening && m_cupsd.state() == QProcess::Running &&
           Admin({QStringLiteral("-p"), QStringLiteral("tvlaser"), QStringLiteral("-E"), QStringLiteral("-v"),
                  QStringLiteral("file://") + d + QStringLiteral("/out.prn"), QStringLiteral("-P"),
                  d + QStringLiteral("/test.ppd")}) &&
           Admin({QStringLiteral("-d"), QStringLiteral("tvlaser")});
}

PrivateCups::~PrivateCups()
{
    // An orderly end gets five seconds, then the process is killed and given two more to be
    // collected. After an orderly end the last wait returns at once.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000))
            m_cupsd.kill();
        m_cupsd.waitForFinished(2000);
    }
}

// Call it after Start, once the socket exists. The setting lasts beyond this object until Leave is
// called, and Leave removes the variables rather than bringing back values they had before.
void PrivateCups::Use() const
{
    qputenv("CUPS_SERVER", Socket().toLocal8Bit());
    qputenv("CUPS_SERVERROOT", ServerRoot().toLocal8Bit());
}

void PrivateCups::Leave()
{
    qunsetenv("CUPS_SERVER");
    qunsetenv("CUPS_SERVERROOT");
}

QString PrivateCups::JobQuery() const
{
    // The file is written anew on each call with the same text; the words with a dollar sign are
    // variables that ipptool fills in from its command line and the address it is given.
    const QString file = m_dir.filePath(QStringLiteral("get-job.test"));
    WriteFile(file, QStringLiteral("{\n NAME \"Get job\"\n OPERATION Get-Job-Attributes\n"
                                   " GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
                                   " ATTR naturalLanguage attributes-natural-language en\n"
                                   " ATTR uri printer-uri $uri\n ATTR integer job-id $job_id\n"
                                   " ATTR name requesting-user-name $user\n STATUS successful-ok\n}\n"));
    return file;
}

QString PrivateCups::PrinterUri() const
{
    return QStringLiteral("ipp://") + QString::fromLatin1(QUrl::toPercentEncoding(Socket())) +
           QStringLiteral("/printers/tvlaser");
}

QString PrivateCups::SpoolFile(int job) const
{
    // The job number is padded to five digits, so job 7 is looked for as spool/d00007-001. The
    // result is an empty string when the file does not appear in the time WaitUntil allows.
    const QString file = m_dir.filePath(QStringLiteral("spool/d%1-001").arg(job, 5, 10, QLatin1Char('0')));
    return WaitUntil([&file] { return QFileInfo::exists(file); }) ? file : QString();
}

bool PrivateCups::Admin(const QStringList& args)
{
    QProcess admin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the child alone, so that Start can create the queue before Use is called and without
    // touching this process's own client settings.
    env.insert(QStringLiteral("CUPS_SERVER"), Socket());
    env.insert(QStringLiteral("CUPS_SERVERROOT"), ServerRoot());
    admin.setProcessEnvironment(env);
    admin.start(m_lpadmin, args);
    // Success takes three things: an empty answer from WaitToEnd, an exit that was no crash, and
    // exit code 0.
    return WaitToEnd(admin).isEmpty() && admin.exitStatus() == QProcess::NormalExit && admin.exitCode() == 0;
}

}  // namespace TestSupport
