// The road of a report without any window library: a template file read, built over a data set and exported to
// PDF through the real filter, in a program that has only a QGuiApplication. qpdf checks the file's structure and
// pdftotext reads the rows back.
#include "ExportFixture.h"
#include "PdfFixtures.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_DBSet.h"
#include "report/export/core/ZeZA_E_PDF.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

// The fixture fills a small data set, and the test sends it through the whole chain: WriteTemplate
// saves a design to disk, a second report loads that file and builds its pages, and the PDF filter
// writes them out. The two reports share the form and its data but no page objects, so the layout
// reaches the PDF only by way of the template file.
class TemplateToPdfTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        TClientDataSet* table = PupilsForm({{QStringLiteral("sNome"), ftString}, {QStringLiteral("iVoto"), ftInteger}});
        const std::pair<const char*, int> rows[] = {{"Bianchi Anna", 8}, {"Cantù Niccolò", 7}, {"Russo Ugo", 6}};
        for (const auto& [name, grade] : rows) {
            table->Append();
            table->FieldByName(QStringLiteral("sNome"))->SetAsString(QString::fromUtf8(name));
            table->FieldByName(QStringLiteral("iVoto"))->SetAsInteger(grade);
            table->Post();
        }
        // The appends leave the cursor on the last pupil; this puts it back on the first.
        table->First();
    }
    void TearDown() override
    {
        // This report was constructed on the form, so it goes before the base class tears down.
        // TearDown also runs after a failed ASSERT, and deleting null is harmless if the test
        // stopped before creating it.
        delete built;
        built = nullptr;
        ExportFixture::TearDown();
    }

    // The template as the designer would have saved it.
    void WriteTemplate(const QString& path)
    {
        TfrReport design(form.get());
        TfrPage* page = design.Pages.Add();
        auto band = [&](int type, const QString& name, int top, const QString& source = {}) {
            auto* b = new TfrBandView;
            b->SetBandType(type);
            b->Name = name;
            b->SetBounds(0, top, 700, 20);
            // For the master data band this names the data set to run over; the title band leaves
            // it empty.
            b->FormatText = source;
            page->Add(b);
        };
        auto text = [&](const QString& name, int top, const QString& memo) {
            auto* m = new TfrMemoView;
            m->Name = name;
            // A text shares its band's top and is 18 high against 20, so the row text spans 100 to
            // 118 inside the band's 100 to 120.
            m->SetBounds(40, top, 400, 18);
            m->Memo = QStringList{memo};
            page->Add(m);
        };
        band(frbtReportTitle, QStringLiteral("Titolo"), 40);
        text(QStringLiteral("Intestazione"), 40, QStringLiteral("Voti della classe"));
        band(frbtMasterData, QStringLiteral("Dati"), 100, QStringLiteral("frDBAlunni"));
        // LINE# counts the data rows from 1, so the second pupil prints as "2. Cantù Niccolò: 7".
        text(QStringLiteral("Riga"), 100, QStringLiteral("[LINE#]. [cdsAlunni.sNome]: [cdsAlunni.iVoto]"));
        design.SaveTemplateToFile(path);
    }

    TfrReport* built = nullptr;
};

TEST_F(TemplateToPdfTest, ATemplateFileBuiltOverDataExportsASoundPdf)
{
    // No widgets here: the report engine and its exports need only the GUI application.
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    // The class is checked by name, which needs no header from the widgets library.
    EXPECT_FALSE(QCoreApplication::instance()->inherits("QApplication"));

    const QString frf = Path(QStringLiteral("Voti.frf"));
    WriteTemplate(frf);
    built = new TfrReport(form.get());
    built->ShowProgress = false;
    ASSERT_TRUE(built->LoadTemplateFromFile(frf));
    ASSERT_TRUE(built->PrepareReport());
    ASSERT_EQ(built->EMFPages->Count(), 1);

    TZezaPDFExport pdf;
    pdf.ShowDialog = false;
    const QString file = Path(QStringLiteral("voti.pdf"));
    built->ExportTo(&pdf, file);

    // qpdf exits with 0 only when it finds neither errors nor warnings, so a mere warning fails
    // the test too.
    const PdfTest::ToolRun check = PdfTest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    EXPECT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
    // The dash sends the extracted text to standard output instead of a file.
    const PdfTest::ToolRun text = PdfTest::RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    const QString words = QString::fromUtf8(text.out);
    for (const char* expected : {"Voti della classe", "1. Bianchi Anna: 8", "2. Cantù Niccolò: 7", "3. Russo Ugo: 6"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(expected))) << expected << "\n" << words.toStdString();
}

}  // namespace
