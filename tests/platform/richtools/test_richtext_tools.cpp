// Our RTF read by real tools: Debian's unrtf (plain text, and HTML with bold, italic and colours) and LibreOffice
// converting it to PDF, whose words pdftotext finds. A missing tool fails the test.
#include "platform/RichText.h"
#include "platform/Win1252.h"
#include "tests/support/OutsidePrograms.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

// Loads a fixed RTF text into a QTextDocument, saves it again through RichText, and lets other
// programs read the saved file. Each test looks up its programs, writes the file into a temporary
// directory of its own, runs a converter on it and searches the decoded output for words and
// colours. The expected strings all come from this sample, so a change here has to be carried into
// both tests.
const QByteArray kDocument =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
    "\\pard\\qc\\f1\\fs32 Relazione finale\\par"
    "\\pard\\f0\\fs22 Testo {\\b grassetto} e {\\i corsivo}, in {\\cf1 rosso} e {\\cf2 blu}.\\par "
    "Perch\\'e9 la classe \\'e8 attenta: \\u8364? 12,50 \\u1046?\\par}";

// A missing program is recorded as a failure, but the empty path is still returned: gtest's ASSERT
// macros only work in functions returning void. The caller has to stop on an empty path itself.
QString Tool(const char* name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is missing: scripts/setup installs it";
    return path;
}

// A non-zero exit status fails the test, yet the output is decoded and returned all the same. The
// flag suits unrtf's plain text, where é is the single byte E9, which is not valid UTF-8 by
// itself.
QString RunTool(const QString& program, const QStringList& args, bool windows1252 = false)
{
    const TestSupport::ToolRun run = TestSupport::RunTool(program, args);
    EXPECT_EQ(run.status, 0) << program.toStdString() << ": " << run.err.toStdString();
    return windows1252 ? Win1252::Decode(run.out) : QString::fromUtf8(run.out);
}

QString WriteOurs(const QTemporaryDir& dir)
{
    QTextDocument doc;
    RichText::LoadRtf(doc, kDocument);
    const QString file = dir.filePath(QStringLiteral("nostro.rtf"));
    // Closed by its destructor on return, which flushes the buffer before another program opens
    // the file by its path.
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RichText::SaveRtf(doc));
    return file;
}

}  // namespace

TEST(RichTextTools, UnrtfReadsOurTextBoldItalicAndColours)
{
    const QString unrtf = Tool("unrtf");
    ASSERT_FALSE(unrtf.isEmpty());
    QTemporaryDir dir;
    const QString file = WriteOurs(dir);
    const QString text = RunTool(unrtf, {QStringLiteral("--text"), file}, true);
    EXPECT_TRUE(text.contains(QStringLiteral("Relazione finale"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Testo grassetto e corsivo, in rosso e blu."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Perch\u00e9 la classe \u00e8 attenta"))) << text.toStdString();
    // unrtf's plain text is Latin-1: the euro sign does not survive it (LibreOffice below shows it).
    EXPECT_TRUE(text.contains(QStringLiteral(" 12,50"))) << text.toStdString();

    // Lower-cased so that neither the case of the tags nor that of the hex digits matters; the
    // strings searched for must therefore be lower case too.
    const QString html = RunTool(unrtf, {QStringLiteral("--html"), file}).toLower();
    EXPECT_TRUE(html.contains(QStringLiteral("<b>grassetto</b>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<i>corsivo</i>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("#ff0000"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("#0000ff"))) << html.toStdString();
}

TEST(RichTextTools, LibreOfficeConvertsOurRtfToAPdfWithTheWords)
{
    const QString pdftotext = Tool("pdftotext");
    ASSERT_FALSE(Tool("soffice").isEmpty());
    ASSERT_FALSE(pdftotext.isEmpty());
    QTemporaryDir dir;
    const QString file = WriteOurs(dir);
    // An empty result list gives an empty path here, and the next check then ends the test.
    const QString pdf = TestSupport::ConvertToPdf({file}, dir.path()).value(0);
    ASSERT_TRUE(QFile::exists(pdf));
    // The dash makes pdftotext write to standard output, where RunTool collects it.
    const QString text = RunTool(pdftotext, {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Relazione finale"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("grassetto"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Perch\u00e9 la classe \u00e8 attenta"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\u20ac 12,50"))) << text.toStdString();
    const QString shots = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    // Pictures are made only on request, and the exit code of pdftoppm is ignored, so they cannot
    // fail the test.
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                       QStringLiteral("-singlefile"), pdf,
                                                       QDir(shots).filePath(QStringLiteral("rich_libreoffice"))});
    }
}
