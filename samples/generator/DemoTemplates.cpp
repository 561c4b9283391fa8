#include "samples/generator/DemoTemplates.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Prntr.h"

#include <map>

namespace {

// A4 portrait in report units, with margins of about a centimetre.
constexpr int kMargin = 36;
constexpr int kLeft = kMargin;
constexpr int kWidth = 685;  // printable width
constexpr int kRight = kLeft + kWidth;

constexpr int kAll = frftLeft | frftTop | frftRight | frftBottom;

struct Sheet {
    TfrReport report;
    TfrPage* page = nullptr;
    int texts = 0;
    std::map<int, int> bandCounts;

    Sheet()
    {
        report.DoublePass = true;  // "Pagina N di M" needs the number of pages
        page = report.Pages.Add();
        page->ChangePaper(9, 2100, 2970, -1, 0);
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = kMargin;
    }

    TfrBandView* Band(int type, int top, int height, const QString& source = {}, quint16 flags = 0)
    {
        auto* band = new TfrBandView;
        band->SetBandType(type);
        // Named by kind as the designer names them: MasterData1, CrossData1, ...
        static const char* const kinds[] = {"ReportTitle", "ReportSummary", "PageHeader", "PageFooter",
                                            "MasterHeader", "MasterData", "MasterFooter", "DetailHeader",
                                            "DetailData", "DetailFooter", "SubDetailHeader", "SubDetailData",
                                            "SubDetailFooter", "Overlay", "ColumnHeader", "ColumnFooter",
                                            "GroupHeader", "GroupFooter", "CrossHeader", "CrossData",
                                            "CrossFooter", "Child", "Band"};
        band->Name = QString::fromLatin1(kinds[type]) + QString::number(++bandCounts[type]);
        band->SetBounds(0, top, kRight + kMargin, height);
        band->FormatText = source;
        band->Flags = flags;
        page->Add(band);
        return band;
    }

    // A vertical cross band: its cells lie where it meets the horizontal bands.
    TfrBandView* Column(int type, int left, int width, const QString& source = {})
    {
        TfrBandView* band = Band(type, 0, 0, source);
        band->SetBounds(left, 0, width, 1000);
        return band;
    }

    struct Style {
        int size = 10;
        bool bold = false;
        int align = frtaLeft;
        quint16 frame = frftNone;
        bool wrap = false;
        bool middle = true;  // centred from top to bottom; rows that grow keep their texts at the top
    };

    TfrMemoView* Text(int left, int top, int width, int height, const QString& text, Style style)
    {
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("Memo%1").arg(++texts);
        memo->SetBounds(left, top, width, height);
        memo->Memo = QStringList{text};
        memo->Font.Name = QStringLiteral("Arial");
        memo->Font.SetSize(style.size);
        memo->Font.Style = style.bold ? fsBold : 0;
        memo->Alignment = style.align | (style.middle ? frtaMiddle : 0);
        memo->FrameTyp = style.frame;
        memo->FrameWidth = 1;
        memo->GapX = 3;
        // Top-aligned cells sit one line high in their rows as centred ones do.
        if (!style.middle)
            memo->GapY = 2;
        // Wrapping cells grow with their text; their band grows with them.
        memo->Flags = style.wrap ? quint16(flWordWrap | 1) : quint16(0);
        page->Add(memo);
        return memo;
    }

    TfrMemoView* Named(TfrMemoView* memo, const char* name)
    {
        memo->Name = QString::fromLatin1(name);
        return memo;
    }

    void Line(int left, int top, int width)
    {
        auto* line = new TfrLineView;
        line->Name = QStringLiteral("Line%1").arg(++texts);
        line->SetBounds(left, top, width, 0);
        line->FrameTyp = frftTop;
        line->FrameWidth = 1;
        page->Add(line);
    }

    // Year, session, class and teacher over the whole width, with the sheet's title and subject line.
    void Heading(const QString& title, bool subject)
    {
        const int height = subject ? 118 : 98;
        Band(frbtReportTitle, kMargin, height)->Script = QStringList{QStringLiteral("Alunni := 0")};
        Named(Text(kLeft, kMargin, kWidth, 22, QStringLiteral("Anno scolastico [Anno]"), {14, true, frtaCenter}),
              "Anno");
        Named(Text(kLeft, kMargin + 22, kWidth, 18, QStringLiteral("[Sessione]"), {11, false, frtaCenter}),
              "Sessione");
        Named(Text(kLeft, kMargin + 46, kWidth / 2, 18, QStringLiteral("Classe: [scdClsSes.\"sClsDesc\"]"),
                   {11, true}),
              "Classe");
        Named(Text(kLeft + kWidth / 2, kMargin + 46, kWidth - kWidth / 2, 18, QStringLiteral("Docente: [Docente]"),
                   {11, false, frtaRight}),
              "Docente");
        Named(Text(kLeft, kMargin + 68, kWidth, 20, title, {12, true}), "Titolo");
        if (subject)
            Named(Text(kLeft, kMargin + 90, kWidth, 18, QStringLiteral("Materia: [scdClsMatCmp.\"sMatLDesc\"]"),
                       {11, true}),
                  "Materia");
    }

    // The document's date and the teacher's signature line after the last row; the page number at every foot.
    void Closing(int top)
    {
        Named(Text(kLeft, top + 34, 300, 18, QStringLiteral("Data: [DataDoc]"), {10}), "Data");
        Named(Text(kRight - 260, top + 34, 260, 18, QStringLiteral("Firma del docente"), {10, false, frtaCenter}),
              "Firma");
        Line(kRight - 260, top + 80, 260);
        const int foot = 1071 - kMargin - 20;
        Band(frbtPageFooter, foot, 20, {}, flBandOnFirstPage | flBandOnLastPage);
        Named(Text(kLeft, foot, kWidth, 18, QStringLiteral("Pagina [PAGE#] di [TOTALPAGES]"), {9, false, frtaRight}),
              "Pagina");
    }

    void Save(const QString& path)
    {
        report.SaveTemplateToFile(path);
    }
};

const QString kPupil = QStringLiteral("[scdClsAlu.\"sAnaCognome\"] [scdClsAlu.\"sAnaNome\"]");

// Grades, proposed grades or taxonomies of one subject: a row per pupil, a column per component.
void WriteGrades(const QString& path)
{
    Sheet s;
    s.Heading(QStringLiteral("Prospetto delle valutazioni"), true);
    const int head = 170, row = 200;
    const int colLeft = kLeft + 260, colWidth = 110, assWidth = 70;
    s.Band(frbtMasterHeader, head, 22, {}, flBandRepeatHeader);
    s.Named(s.Text(kLeft, head, 30, 22, QStringLiteral("N."), {10, true, frtaCenter, kAll}), "TitoloNumero");
    s.Named(s.Text(kLeft + 30, head, 230, 22, QStringLiteral("Alunno"), {10, true, frtaLeft, kAll}), "TitoloAlunno");
    TfrBandView* rowsBand = s.Band(frbtMasterData, row, 20, QStringLiteral("frdClsAlu"));
    // The pupils counted by the rows' script: the band's own count is kept per component column.
    rowsBand->Script = QStringList{QStringLiteral("Alunni := [LINE#]")};
    s.Named(s.Text(kLeft, row, 30, 20, QStringLiteral("[scdClsAlu.\"iSitPosReg\"]"), {10, false, frtaCenter, kAll}),
            "Numero");
    s.Named(s.Text(kLeft + 30, row, 230, 20, kPupil, {10, false, frtaLeft, kAll}), "Alunno");
    const int summary = 240;
    s.Band(frbtMasterFooter, summary, 24);
    s.Named(s.Text(kLeft, summary + 4, 560, 18,
                   QStringLiteral("Numero alunni: [Alunni] ([QZNUMTOLETTERE([Alunni], 0)])"), {10}),
            "Totale");

    // The component columns, then the absences of the subject.
    s.Column(frbtCrossData, colLeft, colWidth, QStringLiteral("frdClsMatCmp"));
    s.Named(s.Text(colLeft, head, colWidth, 22, QStringLiteral("[scdClsMatCmp.\"sCmpLDesc\"]"),
                   {10, true, frtaCenter, kAll}),
            "TitoloVoto");
    s.Named(s.Text(colLeft, row, colWidth, 20, QStringLiteral("[GetVoto('')]"), {10, false, frtaCenter, kAll}), "Voto");
    const int assLeft = colLeft + colWidth + 10;
    s.Column(frbtCrossFooter, assLeft, assWidth);
    s.Named(s.Text(assLeft, head, assWidth, 22, QStringLiteral("Assenze"), {10, true, frtaCenter, kAll}),
            "TitoloAssenze");
    s.Named(s.Text(assLeft, row, assWidth, 20, QStringLiteral("[GetAssenza('')]"), {10, false, frtaCenter, kAll}),
            "Assenze");
    s.Band(frbtReportSummary, 280, 100);
    s.Closing(280);
    s.Save(path);
}

// The notes of one subject: per pupil its note's date, teacher and text, once whatever the components.
void WriteNotes(const QString& path)
{
    Sheet s;
    s.Heading(QStringLiteral("Note disciplinari e didattiche"), true);
    const int head = 170, row = 200, note = 222;
    s.Band(frbtMasterHeader, head, 22, {}, flBandRepeatHeader);
    const struct {
        int left, width;
        const char* title;
    } columns[] = {{0, 30, "N."}, {30, 190, "Alunno"}, {220, 80, "Data"}, {300, 130, "Docente"}, {430, 255, "Nota"}};
    for (const auto& c : columns)
        s.Text(kLeft + c.left, head, c.width, 22, QString::fromLatin1(c.title), {10, true, frtaCenter, kAll});
    // The pupils' band only moves through them: no height of its own between the rows.
    s.Band(frbtMasterData, row, 0, QStringLiteral("frdClsAlu"));
    // The notes are of the subject, not of a component: the first component's row shows them.
    TfrBandView* detail = s.Band(frbtDetailData, note, 20, QStringLiteral("frdClsMatCmp"));
    detail->Script = QStringList{QStringLiteral("Visible := [LINE#] = 1")};
    s.Named(s.Text(kLeft, note, 30, 20, QStringLiteral("[scdClsAlu.\"iSitPosReg\"]"), {10, false, frtaCenter, kAll, true, false}),
            "Numero");
    s.Named(s.Text(kLeft + 30, note, 190, 20, kPupil, {10, false, frtaLeft, kAll, true, false}), "Alunno");
    s.Named(s.Text(kLeft + 220, note, 80, 20, QStringLiteral("[GetNota('DATA')]"), {10, false, frtaCenter, kAll, true, false}),
            "DataNota");
    s.Named(s.Text(kLeft + 300, note, 130, 20, QStringLiteral("[GetNota('DOCENTE')]"), {10, false, frtaLeft, kAll, true, false}),
            "DocenteNota");
    TfrMemoView* text =
        s.Text(kLeft + 430, note, 255, 20, QStringLiteral("[GetNota('NOTA')]"), {10, false, frtaLeft, kAll, true, false});
    s.Named(text, "Nota");
    detail->Flags |= 1;  // stretched: the row takes the height of the note's text
    s.Band(frbtReportSummary, 280, 100);
    s.Closing(280);
    s.Save(path);
}

// The debts of the class: each pupil with debts, then a row per debt.
void WriteDebtsTemplate(const QString& path)
{
    Sheet s;
    s.Heading(QStringLiteral("Debiti formativi"), false);
    // Bands apart: a text whose top lies on a band's lower edge belongs to that band.
    const int head = 150, pupil = 176, debt = 204, debtHeight = 18;
    s.Band(frbtMasterHeader, head, 24, {}, flBandRepeatHeader);
    const struct {
        int left, width;
        const char* title;
        const char* field;
    } columns[] = {
        {0, 100, "Materia", "sMatLDesc"},     {100, 88, "Tipo", "sDtdLDesc"},
        {188, 70, "Assegnato", "dDebAttr"},   {258, 82, "Docente", "sDocAttr"},
        {340, 70, "Verificato", "dDebVer"},   {410, 82, "Docente", "sDocVer"},
        {492, 70, "Esito", "sDedLDesc"},      {562, 123, "Nota", "bDebNota"},
    };
    for (const auto& c : columns)
        s.Text(kLeft + c.left, head, c.width, 24, QString::fromLatin1(c.title), {9, true, frtaCenter, kAll});
    // A pupil without debts prints nothing.
    s.Band(frbtMasterData, pupil, 22, QStringLiteral("frdClsAlu"));
    s.Named(s.Text(kLeft, pupil + 2, kWidth, 20,
                   QStringLiteral("[scdClsAlu.\"iSitPosReg\"]. ") + kPupil, {10, true, frtaLeft, frftBottom}),
            "Alunno");
    // One line a row, growing with its longest cell: subjects and notes wrap.
    TfrBandView* rows = s.Band(frbtDetailData, debt, debtHeight, QStringLiteral("frdDeb"));
    rows->Flags |= 1;
    for (const auto& c : columns) {
        const QString field = QStringLiteral("[scdDeb.\"%1\"]").arg(QString::fromLatin1(c.field));
        const bool date = c.field[0] == 'd';
        TfrMemoView* cell = s.Text(kLeft + c.left, debt, c.width, debtHeight, field,
                                   {9, false, date ? frtaCenter : frtaLeft, kAll, !date, false});
        // A debt not yet checked has no date: nothing rather than a zero. Dates do not wrap, but their ruled cells
        // still reach the bottom of a grown row.
        if (date)
            cell->Flags |= flHideZeros | 1;
        s.Named(cell, c.field);
    }
    s.Band(frbtReportSummary, 240, 100);
    s.Closing(240);
    s.Save(path);
}

}  // namespace

namespace DemoTemplates {

QStringList FileNames()
{
    return {QStringLiteral("Debiti.frf"), QStringLiteral("Note.frf"), QStringLiteral("Voti.frf")};
}

void WriteTemplates(const QString& folder)
{
    const QString dir = Files::FolderPath(folder);
    // The package's templates name no printer of the machine that wrote them.
    if (frPrinter)
        frPrinter->SetPrinterIndex(frPrinter->VirtualPrinterIndex);
    // Creation and change dates of the package's date (1 October 2025, 08:00), so the bytes never change.
    Clock::Set(QDateTime(QDate(2025, 10, 1), QTime(8, 0)));
    try {
        WriteGrades(dir + QStringLiteral("Voti.frf"));
        WriteNotes(dir + QStringLiteral("Note.frf"));
        WriteDebtsTemplate(dir + QStringLiteral("Debiti.frf"));
    } catch (...) {
        Clock::Reset();
        throw;
    }
    Clock::Reset();
}

}  // namespace DemoTemplates
