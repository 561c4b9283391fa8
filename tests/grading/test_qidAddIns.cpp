// The program as it starts (the report engine with its add-in objects and dialog controls registered before any
// template is read): a sheet from the school office holding every add-in object kind (a cross-tab over the class's
// pupils among them) prints from "Stampa" to a PDF whose texts pdftotext reads, whose barcode zbarimg reads from
// pdftoppm's picture and whose OLE object is the placeholder Linux draws; and the demo sheets' own EMF and WMF
// picture exports, played back by our metafile player, look like the pages drawn directly.
#include "tests/grading/PrintFixture.h"

#include "grading/qidMReport.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/MetafilePlayer.h"
#include "platform/RichText.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/export/core/ZeZA_E_EMF.h"
#include "report/export/core/ZeZA_E_WMF.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_Chart.h"
#include "report/objects/core/FR_Cross.h"
#include "report/objects/core/FR_OLE.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/FR_Rich.h"
#include "report/objects/core/FR_Shape.h"
#include "report/objects/core/frBarcod.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

using namespace GradingTest;

class AddInSheetTest : public DemoPrintingFixture {
protected:
    static QString Run(const QString& tool, const QStringList& args)
    {
        return QString::fromUtf8(TestSupport::RunTool(tool, args).out);
    }

    // The office's grade sheet with one object of every add-in kind on its title band, written as the office's
    // designer writes templates.
    void WriteAddInSheet()
    {
        TfrReport design;
        TfrPage* page = design.Pages.Add();
        auto place = [&](TfrView* v, const QString& name, int left, int top, int width, int height) {
            v->Name = name;
            v->SetBounds(left, top, width, height);
            page->Add(v);
        };
        auto* band = new TfrBandView;
        band->SetBandType(frbtReportTitle);
        place(band, QStringLiteral("Titolo"), 0, 20, 740, 400);
        auto* memo = new TfrMemoView;
        memo->Memo = QStringList{QStringLiteral("Scheda della segreteria")};
        place(memo, QStringLiteral("Testo"), 40, 24, 400, 20);
        auto* box = new TfrCheckBoxView;
        box->Memo = QStringList{QStringLiteral("1")};
        place(box, QStringLiteral("Casella"), 40, 60, 16, 16);
        auto* shape = new TfrShapeView;
        shape->ShapeKind = skRoundRectangle;
        place(shape, QStringLiteral("Forma"), 80, 56, 120, 40);
        auto* rounded = new TfrRoundRectView;
        rounded->Memo = QStringList{QStringLiteral("Angoli arrotondati")};
        place(rounded, QStringLiteral("Arrotondato"), 220, 56, 200, 30);
        auto* bar = new TfrBarCodeView;
        bar->BarType = bcCodeEAN13;
        bar->Memo = QStringList{QStringLiteral("800312345678")};
        place(bar, QStringLiteral("Codice"), 40, 110, 190, 110);
        auto* rich = new TfrRichView;
        RichText::LoadRtf(rich->RichEdit(), QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Testo "
                                                       "{\\b ricco} in grassetto\\par}"));
        place(rich, QStringLiteral("Ricco"), 260, 110, 300, 40);
        auto* chart = new TfrChartView;
        chart->Memo = QStringList{QStringLiteral("Sufficienti;Insufficienti;"), QStringLiteral("18;2;")};
        place(chart, QStringLiteral("Grafico"), 260, 170, 300, 200);
        // Linux has no OLE: the object the office embedded is kept as its bytes and drawn as the placeholder.
        auto* ole = new TfrOLEView;
        ole->OleData = QByteArray("\xd0\xcf\x11\xe0 documento incorporato", 26);
        ole->Present = true;
        place(ole, QStringLiteral("Oggetto"), 580, 56, 120, 60);
        // The second page: the register positions of the class's pupils, crossed by class, from the print's own
        // data set of the pupils (bound to the class chosen in the dialog).
        TfrPage* second = design.Pages.Add();
        auto* cross = new TfrCrossView;
        cross->Name = QStringLiteral("Incrocio");
        cross->SetBounds(20, 900, 348, 94);
        cross->Memo = QStringList{QStringLiteral("scdClsAlu"), QStringLiteral("sAnaCognome;"),
                                  QStringLiteral("iClsId;"), QStringLiteral("iSitPosReg+;")};
        second->Add(cross);
        design.SaveTemplateToFile(Work() + QStringLiteral("Voti.frf"));
    }
};

TEST_F(AddInSheetTest, ASheetWithEveryAddInKindPrintsFromStampa)
{
    for (const char* tool : {"pdftotext", "pdftoppm", "zbarimg", "pdfimages"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool << " missing";
    // The start-up registered the objects and the dialog controls before any template was read.
    for (const char* cls : {"TfrCheckBoxView", "TfrShapeView", "TfrRoundRectView", "TfrBarCodeView", "TfrRichView",
                            "TfrChartView", "TfrCrossView", "TfrEditControl", "TfrButtonControl"}) {
        bool found = false;
        for (const TfrAddInObjectInfo& e : frAddIns())
            found = found || e.ClassName == QLatin1String(cls);
        EXPECT_TRUE(found) << cls;
    }
    // The export filters are not part of the program.
    EXPECT_TRUE(frFilters().empty());

    WriteAddInSheet();
    Start();
    program->Report()->frReport1->ShowProgress = false;
    PrintSheet(QStringLiteral("3A"), QStringLiteral("Matematica"), "rbVot", true, QStringLiteral("addins.pdf"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Texts(), QStringList());
    ASSERT_TRUE(QFileInfo::exists(pdfPath));
    const QStringList lines = PdfText(pdfPath);
    const QString text = lines.join(u'\n');
    for (const char* expected : {"Scheda della segreteria", "Angoli arrotondati", "Testo ricco in grassetto", "[OLE]"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The cross-tab: one row per pupil of 3A with its register position, the class as the one column, the grand
    // totals; the other class's pupils are not in the data set the print bound.
    for (const char* expected : {"sAnaCognome 31 Gran totale", "Alberti 1 1", "Cantù 4 4", "D'Amico 6 6",
                                 "Santoro 20 20", "Gran totale 210 210"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    for (const char* absent : {"Conti", "Zanetti"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent << "\n" << text.toStdString();
    // The OLE placeholder's picture of an empty object (16 x 16) is on the first page.
    const QString images = Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath});
    static const QRegularExpression emptyPicture(QStringLiteral("^\\s*1\\s+\\d+\\s+image\\s+16\\s+16\\s"),
                                                 QRegularExpression::MultilineOption);
    EXPECT_TRUE(emptyPicture.match(images).hasMatch()) << images.toStdString();

    const QString png = Root() + QStringLiteral("addins");
    Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdfPath, png});
    const QString read = Run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".png")});
    EXPECT_TRUE(read.contains(QStringLiteral("EAN-13:800312345678"))) << read.toStdString();
}

// How much two pictures of the same size differ: the share of pixels whose channels differ by more than 64.
double Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64 ||
                std::abs(qBlue(p) - qBlue(q)) > 64)
                ++n;
        }
    return double(n) / (double(a.width()) * a.height());
}

// The tolerance: at most half a percent of the page's pixels may differ (anti-aliased glyph edges and lines
// rounded to other pixels), and the page must not be blank.
constexpr double kTolerance = 0.005;

TEST_F(AddInSheetTest, DemoSheetsPlayedFromTheirOwnEmfAndWmfExportsMatchThePagesDrawnDirectly)
{
    Start();
    program->Report()->frReport1->ShowProgress = false;
    int pagesCompared = 0;
    frPreviewHook.Show = [&](TfrReport& report, const QString&) {
        ++shown;
        TZezaEMFExport emf;
        TZezaWMFExport wmf;
        for (TZezaGraphicExport* filter :
             {static_cast<TZezaGraphicExport*>(&emf), static_cast<TZezaGraphicExport*>(&wmf)}) {
            filter->ShowDialog = false;
            const QString file = Root() + QStringLiteral("sheet%1.%2").arg(shown).arg(filter->Extension());
            report.ExportTo(filter, file);
            ASSERT_EQ(filter->FileList().size(), report.EMFPages->Count());
            const QSize size(filter->Width(), filter->Height());
            for (int i = 0; i < report.EMFPages->Count(); ++i) {
                SCOPED_TRACE(filter->FileList()[i].toStdString());
                QImage direct(size, QImage::Format_RGB32);
                direct.fill(Qt::white);
                {
                    TCanvas canvas(&direct);
                    report.EMFPages->Pages(i).Visible = true;
                    report.EMFPages->Draw(i, canvas, QRect(QPoint(0, 0), size));
                }
                QFile f(filter->FileList()[i]);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                const QByteArray bytes = f.readAll();
                QImage played(size, QImage::Format_RGB32);
                played.fill(Qt::white);
                {
                    TCanvas canvas(&played);
                    const MetafilePlayer::Result r = MetafilePlayer::Play(bytes, canvas, QRect(QPoint(0, 0), size));
                    EXPECT_TRUE(r.Complete);
                    EXPECT_EQ(r.Skipped, 0);
                }
                QImage blank(size, QImage::Format_RGB32);
                blank.fill(Qt::white);
                EXPECT_GT(Differing(direct, blank), 0.001);
                EXPECT_LE(Differing(direct, played), kTolerance);
                ++pagesCompared;
            }
        }
    };
    PrintSheet(QStringLiteral("3A"), QStringLiteral("Matematica"), "rbVot", true, QStringLiteral("voti.pdf"));
    PrintSheet(QStringLiteral("3A"), QStringLiteral("Matematica"), "rbNot", true, QStringLiteral("note.pdf"));
    PrintSheet(QStringLiteral("4B"), QString(), "rbDeb", false, QStringLiteral("debiti.pdf"));
    EXPECT_EQ(shown, 3);
    EXPECT_GE(pagesCompared, 6);
}

}  // namespace
