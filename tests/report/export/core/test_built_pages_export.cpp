// A list report built over a data set keeps its rows' texts in memory as repeats of their records: every export
// filter writes from such pages the very bytes it writes from the same pages held in full, and the PDF's objects'
// road agrees with its plain lines over repeats.
#include "ExportFixture.h"

#include "platform/Clock.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassValues.h"
#include "report/export/core/FR_E_CSV.h"
#include "report/export/core/FR_E_TXT.h"
#include "report/export/core/ZeZA_E_HTML.h"
#include "report/export/core/ZeZA_E_PDF.h"
#include "report/export/core/ZeZA_E_RTF.h"

namespace {

// The PDF filter kept on the objects' road: every text object is made an object.
class ObjectRoadPdf : public TZezaPDFExport {
public:
    // Refusing the plain lines sends each text down the objects' road, so the test can compare
    // that output with what the stock TZezaPDFExport writes.
    bool TakesPlainLines() const override { return false; }
};

// SetUp fills the data set and lays out the report but does not prepare it; the test calls
// PrepareReport itself and then exports the same pages several times. All exports go through
// Exported, which hands back the files as a map from name to bytes, so whole exports compare with
// one ==.
class BuiltPagesExportTest : public ExportFixture {
protected:
    // Enough rows to pass three pages, which the test asserts. It also looks for "Alunno 298", so
    // fewer than 298 rows would fail it.
    static constexpr int kRows = 300;

    void SetUp() override
    {
        // Set before anything else is built, so that whatever is dated by Clock comes out the same
        // in exports that are compared byte for byte.
        Clock::Set(QDateTime(QDate(2026, 5, 20), QTime(9, 30)));
        ExportFixture::SetUp();
        TClientDataSet* table = PupilsForm({{QStringLiteral("sNome"), ftString},
                                            {QStringLiteral("rMedia"), ftFloat},
                                            {QStringLiteral("dNascita"), ftDate}});
        for (int n = 1; n <= kRows; ++n) {
            table->Append();
            // The first match wins: 77 divides by 7 and 11 and becomes "Cantù Niccolò 77", while
            // 143 = 11 x 13 becomes "Città di Castello". The mix gives accented names, one text
            // repeated over many rows, blank names and plain numbered ones.
            const QString name = n % 7 == 0    ? QStringLiteral("Cantù Niccolò %1").arg(n)
                                 : n % 11 == 0 ? QStringLiteral("Città di Castello")
                                 : n % 13 == 0 ? QString()
                                               : QStringLiteral("Alunno %1").arg(n);
            // For a blank name, as in row 13, the field is not assigned at all and stays as Append
            // left it.
            if (!name.isEmpty())
                table->FieldByName(QStringLiteral("sNome"))->SetAsString(name);
            // Row 1 gives 37.25 - 1000 = -962.75, row 27 the first positive mark, 5.75, and row
            // 300 gives 10175, so signs and thousands both pass through the number format.
            table->FieldByName(QStringLiteral("rMedia"))->SetAsFloat(n * 37.25 - 1000);
            table->FieldByName(QStringLiteral("dNascita"))->SetAsDateTime(TDateTime(40000 + n * 3));
            table->Post();
        }
        // The appends leave the cursor on the last record; this puts it back on the first.
        table->First();

        built = new TfrReport(form.get());
        built->ShowProgress = false;
        TfrPage* page = built->Pages.Add();
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 20;
        Band(*page, frbtPageHeader, QStringLiteral("Testata"), 30, 24);
        Text(*page, QStringLiteral("Titolo"), 40, 32, 400, QStringLiteral("Elenco degli alunni"), frtaCenter)
            ->Font.Style = fsBold;
        // The band names its source as frDBAlunni, while the memos on it read their fields through
        // cdsAlunni.
        Band(*page, frbtMasterData, QStringLiteral("Dati"), 80, 20, QStringLiteral("frDBAlunni"));
        TfrMemoView* number = Text(*page, QStringLiteral("Num"), 40, 81, 40, QStringLiteral("[LINE#]"), frtaRight);
        // 15 = 1 + 2 + 4 + 8, a frame on all four sides; the name's value of 8 below sets a single
        // side. The row so mixes different frames, widths and colours.
        number->FrameTyp = 15;
        TfrMemoView* name = Text(*page, QStringLiteral("Nome"), 90, 81, 250, QStringLiteral("[cdsAlunni.sNome]"));
        name->FillColor = clYellow;
        name->FrameTyp = 8;
        name->FrameWidth = 2.0f;
        TfrMemoView* mark = Text(*page, QStringLiteral("Media"), 350, 81, 100, QStringLiteral("[cdsAlunni.rMedia]"),
                                 frtaRight);
        // Two decimals with a comma as separator: this is why the test looks for "-962,75".
        mark->FormatCode = frMakeFormatCode(frfcNumber, frCustomSubFormat, 2, ',');
        mark->FormatText = QStringLiteral("#,##0.00");
        mark->FrameTyp = 15;
        mark->FrameColor = clRed;
        TfrMemoView* born = Text(*page, QStringLiteral("Nascita"), 460, 81, 100, QStringLiteral("[cdsAlunni.dNascita]"),
                                 frtaCenter);
        born->FormatCode = frMakeFormatCode(frfcDate, frCustomSubFormat, 0, 0);
        born->FormatText = QStringLiteral("dd/mm/yyyy");
        Band(*page, frbtPageFooter, QStringLiteral("Piede"), 1000, 24);
        Text(*page, QStringLiteral("Pagina"), 300, 1002, 200, QStringLiteral("Pagina [PAGE#]"), frtaRight);
    }
    void TearDown() override
    {
        // The report was constructed on the form, so it goes before the base fixture is torn down;
        // the clock is put back last.
        delete built;
        built = nullptr;
        ExportFixture::TearDown();
        Clock::Reset();
    }

    static void Band(TfrPage& page, int type, const QString& name, int top, int height, const QString& source = {})
    {
        auto* b = new TfrBandView;
        b->SetBandType(type);
        b->Name = name;
        b->SetBounds(0, top, 700, height);
        // A band carries the name of its data source in FormatText; it stays empty for the page
        // header and footer.
        b->FormatText = source;
        // Both flags are needed for the header and footer to show on the first and last pages too;
        // the test looks for the footer's number on the last one.
        b->Flags = flBandOnFirstPage | flBandOnLastPage;
        page.Add(b);
    }
    static TfrMemoView* Text(TfrPage& page, const QString& name, int left, int top, int width, const QString& text,
                             int alignment = frtaLeft)
    {
        // A memo is 18 high, so one placed at 81 ends at 99, inside the data band that runs from
        // 80 to 100.
        TfrMemoView* m = Memo(name, {text}, QRect(left, top, width, 18), alignment);
        m->Flags = flWordWrap;
        page.Add(m);
        return m;
    }

    // What the filter writes of the built report's pages as they are now (the folder is gone afterwards).
    std::map<QString, QByteArray> Exported(TfrExportFilter& filter, const QString& folder, const QString& file)
    {
        auto files = ExportInto(filter, folder, file, built);
        // The filters share one folder name, so a file left by one export could otherwise turn up
        // among the files of the next.
        QDir(Path(folder)).removeRecursively();
        return files;
    }
    // What every filter writes of the report's pages as they are now.
    std::map<QString, std::map<QString, QByteArray>> ExportedByEveryFilter(const QString& folder)
    {
        // Keyed by filter, then by file name. Each filter is a fresh object with default settings,
        // so nothing carries over from the export of another format or from an earlier call.
        std::map<QString, std::map<QString, QByteArray>> out;
        TZezaPDFExport pdf;
        out[QStringLiteral("pdf")] = Exported(pdf, folder, QStringLiteral("elenco.pdf"));
        TZezaHTMLExport html;
        out[QStringLiteral("html")] = Exported(html, folder, QStringLiteral("elenco.html"));
        TZezaRTFExport rtf;
        out[QStringLiteral("rtf")] = Exported(rtf, folder, QStringLiteral("elenco.rtf"));
        TfrTextExport txt;
        out[QStringLiteral("txt")] = Exported(txt, folder, QStringLiteral("elenco.txt"));
        TfrCSVExport csv;
        out[QStringLiteral("csv")] = Exported(csv, folder, QStringLiteral("elenco.csv"));
        return out;
    }

    TfrReport* built = nullptr;
};

// The pages are exported as repeats first and then turned into full ones in place, so every export
// that needs repeats must come before the loop that rewrites them.
TEST_F(BuiltPagesExportTest, PagesOfRepeatsExportAsThePagesInFull)
{
    ASSERT_TRUE(built->PrepareReport());
    TfrEMFPages& pages = *built->EMFPages;
    ASSERT_GT(pages.Count(), 3);
    for (int i = 0; i < pages.Count(); ++i)
        ASSERT_TRUE(pages.Pages(i).Repeats) << "page " << i + 1;

    const auto fromRepeats = ExportedByEveryFilter(QStringLiteral("repeats"));
    ObjectRoadPdf objects;
    const auto pdfByObjects = Exported(objects, QStringLiteral("objects"), QStringLiteral("elenco.pdf"));
    // What the rows say reached the files: a number, a date, a name past ASCII and the last page's footer.
    const QByteArray& text = fromRepeats.at(QStringLiteral("txt")).at(QStringLiteral("elenco.txt"));
    // Equal outputs would prove little if both lacked the rows, so the text is searched for row
    // 1's mark, row 7's name, a late row and the last footer. Either encoding, UTF-8 or
    // Windows-1252, is accepted.
    for (const QString& expected : {QStringLiteral("-962,75"), QStringLiteral("Cantù Niccolò 7"),
                                    QStringLiteral("Alunno 298"), QStringLiteral("Pagina %1").arg(pages.Count())})
        EXPECT_TRUE(QString::fromUtf8(text).contains(expected) || Win1252::Decode(text).contains(expected))
            << expected.toStdString();

    for (int i = 0; i < pages.Count(); ++i) {
        // The stored stream is fetched while the page is still marked as repeats; only then is the
        // mark dropped, so that the next exports read the page as held in full.
        pages.Pages(i).Stream = pages.StoredStream(i);
        pages.Pages(i).Repeats = false;
    }
    const auto fromFull = ExportedByEveryFilter(QStringLiteral("full"));
    for (const auto& [filter, files] : fromRepeats) {
        SCOPED_TRACE(filter.toStdString());
        ASSERT_FALSE(files.empty());
        for (const auto& [name, bytes] : files)
            EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
        // Comparing the maps checks the file names as well as the bytes, and doing it as a bool
        // keeps a mismatch from printing whole files.
        EXPECT_TRUE(files == fromFull.at(filter));
    }
    EXPECT_TRUE(pdfByObjects == fromRepeats.at(QStringLiteral("pdf")));
    // The same filter object runs a second time, now over full pages, so this also shows that an
    // earlier export leaves nothing behind in it.
    EXPECT_TRUE(Exported(objects, QStringLiteral("objects"), QStringLiteral("elenco.pdf")) == pdfByObjects);
}

}  // namespace
