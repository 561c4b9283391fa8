// A rich-text object whose values brought brackets with them exports as it was printed: its text is expanded
// once, when the report is built, and never again by the exports.
#include "ExportFixture.h"
#include "PdfFixtures.h"

#include "platform/RichText.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/export/core/ZeZA_E_HTML.h"
#include "report/export/core/ZeZA_E_PDF.h"
#include "report/export/core/ZeZA_E_RTF.h"
#include "report/objects/core/FR_Rich.h"

#include <QTextDocument>

#include <functional>
#include <memory>

namespace {

// Fixture that builds a report with one rich-text object in a title band and prepares it once in
// SetUp. It counts the OnBeforePrint calls made up to that point, so a test can export the
// prepared page several times and compare the count afterwards.
class RichValuesTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        TfrPage* page = report->Pages.Add();
        auto* band = new TfrBandView;
        band->SetBandType(frbtReportTitle);
        band->Name = QStringLiteral("Title1");
        band->SetBounds(0, 20, 700, 100);
        page->Add(band);
        auto* rich = new TfrRichView;
        rich->Name = QStringLiteral("Rich1");
        // Top 20 and height 60 put the object at 20 to 80, within the band's 20 to 120.
        rich->SetBounds(20, 20, 500, 60);
        RichText::LoadRtf(rich->RichEdit(), QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 vedi [Nota]\\par}"));
        page->Add(rich);
        // The value carries brackets of its own: "vedi [Nota]" becomes "vedi [sic] e [1]". A
        // second expansion would ask for values named sic and 1, which this handler leaves unset,
        // and the brackets would not come through as printed.
        report->OnGetValue = [](const QString& name, QVariant& value) {
            if (name.compare(QLatin1String("Nota"), Qt::CaseInsensitive) == 0)
                value = QStringLiteral("[sic] e [1]");
        };
        report->OnBeforePrint = [this](QStringList&, TfrView*) { ++beforePrint; };
        ASSERT_TRUE(report->PrepareReport());
        ASSERT_EQ(report->EMFPages->Count(), 1);
        // The count is taken after preparation and must be above zero, or the later check that
        // exporting leaves it unchanged would hold even if the handler were not connected.
        printed = beforePrint;
        ASSERT_GT(printed, 0);
    }

    int beforePrint = 0;
    int printed = 0;
};

// Line breaks and runs of blanks become single blanks, so the expected phrase is found even where
// a reader wraps it over two lines.
QString Simplified(const QString& text) { return QString(text).replace(u'\n', u' ').simplified(); }

// One output format: make builds a new filter for it, and text reads the written file back with a
// reader that suits the format, so all three are held to the same phrase.
struct Case {
    const char* name;
    std::function<std::unique_ptr<TZezaExportFilter>()> make;
    std::function<QString(const QString& path)> text;  // the text of the file as a reader sees it
};

TEST_F(RichValuesTest, PdfRtfAndHtmlShowTheBracketsThatCameWithAValue)
{
    const Case cases[] = {
        {"report.pdf",
         [] {
             auto f = std::make_unique<TZezaPDFExport>();
             f->RichTextEncodingType = rtPlainText;
             return f;
         },
         [](const QString& path) {
             const PdfTest::ToolRun run = PdfTest::RunTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
             return QString::fromUtf8(run.out);
         }},
        {"report.rtf", [] { return std::make_unique<TZezaRTFExport>(); },
         [](const QString& path) {
             QFile f(path);
             f.open(QIODevice::ReadOnly);
             QTextDocument doc;
             RichText::LoadRtf(doc, f.readAll());
             return RichText::PlainText(doc);
         }},
        {"report.html",
         [] {
             auto f = std::make_unique<TZezaHTMLExport>();
             f->RichTextEncodingType = rtPlainText;
             return f;
         },
         [](const QString& path) {
             QFile f(path);
             f.open(QIODevice::ReadOnly);
             QTextDocument doc;
             doc.setHtml(QString::fromUtf8(f.readAll()));
             return doc.toPlainText();
         }},
    };
    // The same prepared report goes through each filter in turn, so the print count must hold
    // after every export and not just after the last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TZezaExportFilter> filter = c.make();
        filter->ShowDialog = false;
        const QString path = Path(QString::fromUtf8(c.name));
        report->ExportTo(filter.get(), path);
        EXPECT_TRUE(Simplified(c.text(path)).contains(QStringLiteral("vedi [sic] e [1]"))) << c.text(path).toStdString();
        // Exporting prints nothing again.
        EXPECT_EQ(beforePrint, printed);
    }
}

}  // namespace
