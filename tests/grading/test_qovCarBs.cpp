// The entry frame base through a stand-in grades frame over the demo's first class: preparing per mode, the
// visual parameters from their file, the warning for an invalid cell per window and data kind, the row summary
// per kind, saving (the question, No, a save failing half-way leaving file and grid as they were) and the picker
// following the grid.
#include "framework/QzUMessages.h"
#include "grading/qovFParVis.h"
#include "grading/qovMParVis.h"
#include "grading/qovRCarBs.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Cursor.h"
#include "platform/FormatSettings.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "tests/grading/GradingFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// A grades frame as small as the base allows: pupils in rows, the session's subject components in two header
// rows, one grade record per cell from ClsVot.xml, locked where the pupil does not take the component. A cell may
// be left when it is empty or a whole grade from 1 to 10.
class TfrStandIn : public TfrqovCarBs {
public:
    using TfrqovCarBs::TfrqovCarBs;

    int saves = 0;
    int copies = 0;
    bool failInReplace = false;

    void Prepare(int kind) override
    {
        TfrqovCarBs::Prepare(kind);
        SaveQuestion = QStringLiteral("Salvare i voti della griglia?");
        scdSitDati->SetFileName(dmqovActivations()->WorkFile(QStringLiteral("ClsVot.xml")));
        LoadData();
        ApplyVisualParameters();
    }

    void LoadData() override
    {
        TdmqovDataSets& dm = *dmqovDataSets();
        const THeaderList& subjects = dm.VotSubjects;
        const THeaderList& components = dm.VotComponents;
        grGrid->ClearCells();
        grGrid->nRowIntest = 2;
        grGrid->nColIntest = 1;
        grGrid->SetColCount(std::max(components.Count(), 2));
        grGrid->SetRowCount(2 + dm.Pupils.Count());
        for (int c = 1; c < components.Count(); ++c) {
            grGrid->SetCells(c, 0, subjects.Strings(c));
            grGrid->SetObjects(c, 0, subjects.Mat(c));
            grGrid->SetCells(c, 1, components.Strings(c));
            grGrid->SetObjects(c, 1, components.Cmp(c));
        }
        scdSitDati->Open();
        for (int p = 0; p < dm.Pupils.Count(); ++p) {
            const int row = 2 + p;
            auto pupil = dm.Pupils.Ana(p);
            grGrid->SetCells(0, row, dm.Pupils.Strings(p));
            grGrid->SetObjects(0, row, pupil);
            THeaderList takes;
            dm.LoadPupilTakes(Session, pupil->iAnaId, Session.AnsId, false, takes, 0);
            for (int c = 1; c < components.Count(); ++c) {
                auto subject = subjects.Mat(c);
                auto cmp = components.Cmp(c);
                bool taken = false;
                for (int i = 0; i < takes.Count(); ++i)
                    taken = taken || (takes.Strings(i) == QString::number(subject->iId)
                                      && takes.Integer(i) == cmp->iCmpScaId);
                auto rec = std::make_shared<TRecVot>();
                InitRecVot(*rec, !taken);
                for (scdSitDati->First(); !scdSitDati->Eof(); scdSitDati->Next()) {
                    if (scdSitDati->FieldByName(QStringLiteral("iSitId"))->AsInteger() != pupil->iSitId
                        || scdSitDati->FieldByName(QStringLiteral("iClsSesMatId"))->AsInteger() != subject->iId
                        || scdSitDati->FieldByName(QStringLiteral("iCmpScaId"))->AsInteger() != cmp->iCmpScaId)
                        continue;
                    rec->iPkId = scdSitDati->FieldByName(QStringLiteral("iPkId"))->AsInteger();
                    rec->iValId = scdSitDati->FieldByName(QStringLiteral("iValId"))->AsInteger();
                    rec->sValSDesc = scdSitDati->FieldByName(QStringLiteral("sValSDesc"))->AsString();
                    rec->sValLDesc = scdSitDati->FieldByName(QStringLiteral("sValLDesc"))->AsString();
                    rec->iValDato = scdSitDati->FieldByName(QStringLiteral("iValDato"))->AsFloat();
                    rec->bValSuff = scdSitDati->FieldByName(QStringLiteral("bValSuff"))->AsInteger() != 0;
                    rec->bValInMed = scdSitDati->FieldByName(QStringLiteral("bValInMed"))->AsInteger() != 0;
                }
                grGrid->SetCells(c, row, rec->sValSDesc);
                grGrid->SetObjects(c, row, rec);
            }
        }
        scdSitDati->Close();
        grGrid->Modificato = false;
    }

    void SaveToDatabase() override {}
    void CopyToClassWindow() override { ++copies; }
    void SetReadOnly(bool) override {}

    // Rewrites the grid's rows: every row of its pupils and subjects goes, one row per non-empty cell comes back.
    void SaveToFiles() override
    {
        ++saves;
        TClientDataSet& ds = *scdSitDati;
        std::vector<std::pair<std::shared_ptr<TRecVot>, int>> newKeys;
        FileSave steps;
        steps.check = [&] {
            for (const char* f : {"iPkId", "iSitId", "iValId", "iClsId", "sValSDesc", "sValLDesc", "bValSuff",
                                  "iValDato", "bValInMed", "iClsSesMatId", "iCmpScaId", "iClsSesId"})
                ds.FieldByName(QString::fromLatin1(f));
        };
        steps.replace = [&] {
            int next = 0;
            for (ds.First(); !ds.Eof(); ds.Next())
                next = std::max(next, ds.FieldByName(QStringLiteral("iPkId"))->AsInteger());
            ds.First();
            while (!ds.Eof()) {
                if (ds.FieldByName(QStringLiteral("iClsSesId"))->AsInteger() == Session.ClsSesId)
                    ds.Delete();
                else
                    ds.Next();
            }
            if (failInReplace)
                throw EQzError(QStringLiteral("Valore non registrabile"));
            for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
                auto pupil = grGrid->Objects<TRecAna>(0, r);
                for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c) {
                    auto rec = grGrid->Objects<TRecVot>(c, r);
                    const QString text = grGrid->Cells(c, r).trimmed();
                    if (!rec || !pupil || text.isEmpty())
                        continue;
                    ds.Append();
                    ds.FieldByName(QStringLiteral("iPkId"))->SetAsInteger(++next);
                    ds.FieldByName(QStringLiteral("iSitId"))->SetAsInteger(pupil->iSitId);
                    ds.FieldByName(QStringLiteral("iClsSesId"))->SetAsInteger(Session.ClsSesId);
                    ds.FieldByName(QStringLiteral("iClsSesMatId"))->SetAsInteger(grGrid->Objects<TRecMat>(c, 0)->iId);
                    ds.FieldByName(QStringLiteral("iCmpScaId"))->SetAsInteger(grGrid->Objects<TRecCmp>(c, 1)->iCmpScaId);
                    ds.FieldByName(QStringLiteral("sValSDesc"))->SetAsString(text);
                    ds.Post();
                    newKeys.emplace_back(rec, next);
                }
            }
        };
        steps.commit = [&] {
            for (auto& [rec, key] : newKeys)
                rec->iPkId = key;
        };
        SaveThroughFile(ds, steps);
    }

    void grGridSelectCell(int col, int row, bool& canSelect) override
    {
        TfrqovCarBs::grGridSelectCell(col, row, canSelect);
        const QString text = grGrid->Cells(grGrid->Col(), grGrid->Row()).trimmed();
        bool ok = false;
        const int v = text.toInt(&ok);
        canSelect = text.isEmpty() || (ok && v >= 1 && v <= 10);
    }

    int formSelRuns = 0;
    void aFormSelExecute() override { ++formSelRuns; }
};

class FakePicker : public IqovItemPicker {
public:
    int shows = 0, hides = 0;
    void ShowPicker() override { ++shows; }
    void HidePicker() override { ++hides; }
};

class CarBsTest : public GradingFixture {
protected:
    void SetUp() override
    {
        GradingFixture::SetUp();
        recorder.reset();
        recorder.emplace();  // after the platform's reset, which drops responders
        ResetFormatSettings();
        QDir().mkpath(MainDir() + QStringLiteral("LIB"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), MainDir() + QStringLiteral("LIB/QzLCommon.dll")));
        CopyDemo();
    }
    void TearDown() override
    {
        qovSetItemPicker(nullptr);
        frame.reset();
        GradingFixture::TearDown();
    }

    // The demo's first class session opened as a window would: all its subjects in "Scrutinio", the first
    // subject in "Docente".
    void Open(const QString& mode, int windowKind = 2, int kind = 0)
    {
        CreateModules(mode);
        if (mode == QLatin1String("Docente"))
            Dm().ClsSesMatId = 3011;
        Dm().OpenClassSession();
        frame = std::make_unique<TfrStandIn>();
        frame->resize(900, 420);
        frame->WindowKind = windowKind;
        frame->Session = qovCurrentSession(Dm());
        frame->show();
        frame->Prepare(kind);
    }

    TqurStringGrid& Grid() { return *frame->grGrid; }
    // The first data row whose pupil takes the first column, and the cells of row `row` that hold a grade.
    int RowOf(const QString& surname)
    {
        for (int r = 2; r < Grid().RowCount(); ++r)
            if (auto a = Grid().Objects<TRecAna>(0, r); a && a->sAnaCognome == surname)
                return r;
        return -1;
    }

public:
    using GradingFixture::WorkPath;
    std::unique_ptr<TfrStandIn> frame;
    std::optional<TestSupport::MessageBoxRecorder> recorder;
    TestSupport::MessageBoxRecorder& boxes = recorder.emplace();
};

TEST_F(CarBsTest, PrepareShowsActionsByModeAndKind)
{
    struct Case {
        const char* mode;
        int window, kind;
        bool formSel, singolo, tb2, storico, name;
    };
    const Case cases[] = {
        {"Docente", 2, 0, true, false, true, false, false},
        {"Docente", 2, 3, false, false, false, false, false},
        {"Docente", 2, 4, false, false, false, false, false},
        {"Docente", 2, 5, true, false, true, false, false},
        {"Scrutinio", 0, 0, true, true, true, true, true},
        {"Scrutinio", 0, 3, false, true, true, true, true},
        {"Scrutinio", 1, 3, false, false, false, true, true},
        {"Scrutinio", 2, 4, false, true, true, true, false},
        {"Scrutinio", 3, 30, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " window " << c.window << " kind " << c.kind);
        frame.reset();
        Open(QString::fromLatin1(c.mode), c.window, c.kind);
        EXPECT_EQ(frame->DataKind, c.kind);
        EXPECT_EQ(Grid().TipoDati(), c.kind);
        EXPECT_EQ(Grid().TipoCar(), c.window);
        EXPECT_EQ(frame->aFormSel->isVisible(), c.formSel);
        EXPECT_EQ(frame->aSingolo->isVisible(), c.singolo);
        EXPECT_EQ(frame->tb2->isVisible(), c.tb2);
        EXPECT_EQ(frame->aStorico->isEnabled(), c.storico);
        EXPECT_EQ(frame->paName->isVisibleTo(frame.get()), c.name);
        EXPECT_EQ(frame->grGrid->PanelHlp, frame->PanelHelp);
    }
}

TEST_F(CarBsTest, VisualParametersComeFromTheirSection)
{
    WriteBytes(MainDir() + QStringLiteral("ETC/qidParVis.ini"),
               "[0_2]\r\nFCol=230\r\nCol=41\r\nRow=22\r\nScorr=0\r\nDesMat=2\r\nDesCmp=1\r\nEvRowCol=1\r\n"
               "EvInsuff=1\r\n[0_0]\r\nFCol=99\r\nCol=11\r\n");
    Open(QStringLiteral("Docente"), 2, 0);
    EXPECT_EQ(Grid().ColWidths(0), 230);
    EXPECT_EQ(Grid().ColWidths(1), 41);
    EXPECT_EQ(Grid().RowHeights(3), 22);
    EXPECT_FALSE(Grid().ScorrOrizz);
    EXPECT_TRUE(Grid().EvRowCol());
    EXPECT_TRUE(Grid().EvInsuff());
    EXPECT_EQ(Grid().Cells(1, 0), QStringLiteral("Lingua e letteratura italiana"));  // long description
    auto cmp = Grid().Objects<TRecCmp>(1, 1);
    ASSERT_TRUE(cmp);
    EXPECT_EQ(Grid().Cells(1, 1), cmp->sCmpLDesc);
    EXPECT_EQ(Grid().FixedRows(), 2);
    EXPECT_EQ(Grid().FixedCols(), 1);
    EXPECT_EQ(Grid().Col(), 1);
    EXPECT_EQ(Grid().Row(), 2);
    // Insufficient grades are painted only for grades, proposed grades and taxonomies.
    frame->grGrid->SetTipoDati(3);
    frame->ApplyVisualParameters();
    EXPECT_FALSE(Grid().EvInsuff());
}

TEST_F(CarBsTest, InvalidCellWarningPerWindowAndKind)
{
    Open(QStringLiteral("Docente"), 2, 0);
    // A hand-made grid: header rows, pupils and subjects in their places per window kind.
    auto subject = std::make_shared<TRecMat>();
    subject->sMatLDesc = QStringLiteral("Storia dell'arte");
    auto cmp = std::make_shared<TRecCmp>();
    cmp->sCmpLDesc = QStringLiteral("Orale");
    auto pupil = std::make_shared<TRecAna>();
    pupil->sAnaCognome = QStringLiteral("Cantù");
    pupil->sAnaNome = QStringLiteral("Niccolò");
    auto credit = std::make_shared<TRecCre>();
    credit->sAnnoScol = QStringLiteral("2025/2026");
    struct Case {
        int window, kind;
        QString expected;  // empty: valid, no box
    };
    const QString msg = QStringLiteral("Impossibile cambiare pagina.");
    const Case cases[] = {
        {2, 0, QStringLiteral("Attenzione!\r\rImpossibile cambiare pagina.\r\rDato non valido: \r\rAlunno: CANTÙ "
                              "NICCOLÒ\rMateria: STORIA DELL'ARTE \rComponente: ORALE \r")},
        {0, 2, QStringLiteral("Attenzione!\r\rImpossibile cambiare pagina.\r\rDato non valido: \r\rAlunno: CANTÙ "
                              "NICCOLÒ\rMateria: STORIA DELL'ARTE \rComponente: ORALE \r")},
        {2, 3, QStringLiteral("Attenzione!\r\rImpossibile cambiare pagina.\r\rDato non valido: \r\rAlunno: Cantù "
                              "Niccolò\rMateria: Storia dell'arte \r")},
        {0, 6, QStringLiteral("Attenzione!\r\rImpossibile cambiare pagina.\r\rDato non valido: \r\rAlunno: Cantù "
                              "Niccolò\rAnno: 2025/2026 \r")},
        {1, 1, QStringLiteral("Attenzione!\r\rImpossibile cambiare pagina.\r\rDato non valido: \r\rMateria: STORIA "
                              "DELL'ARTE \rComponente: ORALE \r")},
        {1, 4, QStringLiteral("Attenzione!\r\rImpossibile cambiare pagina.\r\rDato non valido: \r\rMateria: Storia "
                              "dell'arte \r")},
        {1, 6, QStringLiteral("Attenzione!\r\rImpossibile cambiare pagina.\r\rDato non valido: \r\rAnno: 2025/2026 "
                              "\rColonna: Credito \r")},
        {2, 5, QString()},
        {0, 7, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.window << " kind " << c.kind);
        Grid().ClearCells();
        Grid().SetTipoCar(c.window);
        Grid().SetTipoDati(c.kind);
        Grid().nRowIntest = 2;
        const int col = 2, row = 3;
        Grid().SetObjects(0, row, pupil);
        if (c.window == 0 || c.window == 2)
            Grid().SetObjects(col, 0, subject);
        else
            Grid().SetObjects(0, row, subject);
        Grid().SetObjects(col, 1, cmp);
        Grid().SetCells(col, 1, QStringLiteral("Credito"));
        Grid().SetObjects(c.window == 0 ? col : 1, row, credit);
        if (c.kind != 6)
            Grid().SetObjects(col, row, std::make_shared<TRecVot>());
        Grid().OnSelectCell = nullptr;
        ASSERT_TRUE(Grid().FocusCell(col, row));
        Grid().OnSelectCell = [](QObject*, int, int, bool&) {};  // leaves the answer False
        boxes.Clear();
        EXPECT_EQ(frame->ValidateCurrentCell(msg), c.expected.isEmpty());
        if (c.expected.isEmpty()) {
            EXPECT_EQ(boxes.Count(), 0);
        } else {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, c.expected);
            EXPECT_EQ(boxes.Last().caption, QStringLiteral("Avviso"));
        }
        // Without its pupil the cell counts as valid.
        Grid().ClearObject(0, row);
        boxes.Clear();
        if (c.window == 0 || c.window == 2) {
            EXPECT_TRUE(frame->ValidateCurrentCell(msg));
            EXPECT_EQ(boxes.Count(), 0);
        }
        // A handler that allows leaving shows nothing.
        Grid().OnSelectCell = [](QObject*, int, int, bool& can) { can = true; };
        EXPECT_TRUE(frame->ValidateCurrentCell(msg));
    }
}

TEST_F(CarBsTest, RowSummaryPerKind)
{
    Open(QStringLiteral("Docente"), 2, 0);
    auto mkVot = [](const QString& text, double value, bool inMed = true, bool locked = false) {
        auto r = std::make_shared<TRecVot>();
        InitRecVot(*r, locked);
        r->sValSDesc = text;
        r->iValDato = value;
        r->bValInMed = inMed;
        return r;
    };
    auto pupil = std::make_shared<TRecAna>();
    auto cmpIn = std::make_shared<TRecCmp>();
    cmpIn->bInMedia = true;
    auto cmpOut = std::make_shared<TRecCmp>();
    struct Case {
        const char* name;
        int kind;
        std::function<void(TqurStringGrid&)> fill;
        QString expected;  // empty: hidden
        bool red = false;
    };
    const Case cases[] = {
        {"average halves to even", 0,
         [&](TqurStringGrid& g) {
             g.SetObjects(1, 2, mkVot("6", 6));
             g.SetObjects(2, 2, mkVot("6½", 6.25));
             g.SetObjects(3, 2, mkVot("9", 9, false));       // not in the average
             g.SetObjects(4, 2, mkVot("2", 2, true, true));  // locked
         },
         QStringLiteral("Media: 6,12  ")},
        {"no trailing zeros", 1,
         [&](TqurStringGrid& g) {
             g.SetObjects(1, 2, mkVot("7", 7));
             g.SetObjects(2, 2, mkVot("8", 8));
         },
         QStringLiteral("Media: 7,5  ")},
        {"component out of the average", 2,
         [&](TqurStringGrid& g) {
             g.SetObjects(3, 1, cmpOut);
             g.SetObjects(3, 2, mkVot("7", 7));
         },
         QString()},
        {"only locked and excluded cells", 0,
         [&](TqurStringGrid& g) {
             g.SetObjects(1, 2, mkVot("8", 8, true, true));
             g.SetObjects(2, 2, mkVot("8", 8, false));
         },
         QString()},
        {"absences add up, unfinished text counts nothing", 3,
         [&](TqurStringGrid& g) {
             for (int c = 1; c < 5; ++c)
                 g.SetObjects(c, 2, mkVot(QString(), 0));
             g.Objects<TRecVot>(1, 2)->sValSDesc = QStringLiteral("3");
             g.Objects<TRecVot>(2, 2)->sValSDesc = QStringLiteral(" 4 ");
             g.Objects<TRecVot>(3, 2)->sValSDesc = QStringLiteral("2a");
         },
         QStringLiteral("Totale assenze: 7  ")},
        {"helps counted", 4,
         [&](TqurStringGrid& g) {
             for (int c = 1; c < 5; ++c)
                 g.SetObjects(c, 2, mkVot(c % 2 ? QStringLiteral("SI") : QStringLiteral(" "), 0));
         },
         QStringLiteral("Numero aiuti: 2  ")},
        {"notes", 5,
         [&](TqurStringGrid& g) {
             auto a = std::make_shared<TRecNot>();
             a->bNotNota = QStringLiteral("Assente");
             g.SetObjects(1, 2, a);
             g.SetObjects(1, 3, std::make_shared<TRecNot>());
             auto b = std::make_shared<TRecNot>();
             b->dNotData = 46000;
             g.SetObjects(1, 4, b);
             g.SetObjects(1, 5, std::make_shared<TRecNot>());
         },
         QStringLiteral("Numero note: 2  ")},
        {"credits 20 black", 6,
         [&](TqurStringGrid& g) {
             for (int r = 2; r < 6; ++r)
                 g.SetObjects(1, r, std::make_shared<TRecCre>());
             g.Objects<TRecCre>(1, 2)->iCreCredito = 12;
             g.Objects<TRecCre>(1, 3)->iCreCredito = 7;
             g.Objects<TRecCre>(1, 3)->iCreRecup = 1;
         },
         QStringLiteral("Credito totale: 20  "), false},
        {"credits 21 red", 6,
         [&](TqurStringGrid& g) {
             for (int r = 2; r < 6; ++r)
                 g.SetObjects(1, r, std::make_shared<TRecCre>());
             g.Objects<TRecCre>(1, 2)->iCreCredito = 13;
             g.Objects<TRecCre>(1, 3)->iCreCredito = 8;
         },
         QStringLiteral("Credito totale: 21  "), true},
        {"debts", 7,
         [&](TqurStringGrid& g) {
             for (int r = 2; r < 6; ++r) {
                 auto d = std::make_shared<TRecDeb>();
                 InitRecDeb(*d, false);
                 g.SetObjects(1, r, d);
             }
             g.Objects<TRecDeb>(1, 2)->bDebNota = QStringList{QStringLiteral("  "), QStringLiteral("ripasso")};
             g.Objects<TRecDeb>(1, 4)->dDebVer = 46001;
             g.Objects<TRecDeb>(1, 5)->iMatId = 5;  // a subject alone is no debt
         },
         QStringLiteral("Numero debiti: 2  ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid().ClearCells();
        Grid().SetColCount(5);
        Grid().SetRowCount(6);
        Grid().nRowIntest = 2;
        Grid().SetTipoCar(2);
        Grid().SetTipoDati(c.kind);
        for (int r = 2; r < 6; ++r)
            Grid().SetObjects(0, r, pupil);
        for (int col = 1; col < 5; ++col)
            Grid().SetObjects(col, 1, cmpIn);
        c.fill(Grid());
        frame->laMedia->setText(QStringLiteral("before"));
        frame->laMedia->show();
        frame->UpdateRowSummary(2);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(frame->laMedia->isHidden());
            EXPECT_EQ(frame->laMedia->text(), QString());
        } else {
            EXPECT_FALSE(frame->laMedia->isHidden());
            EXPECT_EQ(frame->laMedia->text(), c.expected);
            EXPECT_EQ(frame->laMedia->palette().color(QPalette::WindowText), c.red ? QColor(Qt::red) : QColor(Qt::black));
        }
    }
    // A missing record for the counted kinds ends the computation: the label keeps its text.
    Grid().SetTipoDati(4);
    Grid().ClearObject(1, 2);
    frame->laMedia->setText(QStringLiteral("before"));
    frame->UpdateRowSummary(2);
    EXPECT_EQ(frame->laMedia->text(), QStringLiteral("before"));
    // A row without its pupil leaves the label as it was.
    Grid().ClearObject(0, 3);
    frame->UpdateRowSummary(3);
    EXPECT_EQ(frame->laMedia->text(), QStringLiteral("before"));
}

TEST_F(CarBsTest, SaveValidatesAsksAndSaves)
{
    Open(QStringLiteral("Docente"), 2, 0);
    const QByteArray original = ReadBytes(WorkPath(QStringLiteral("ClsVot.xml")));
    ASSERT_TRUE(Grid().FocusCell(1, 2));
    // An invalid entry blocks the save with the warning, for every validating kind.
    for (int kind : {0, 1, 2, 3, 4, 6}) {
        SCOPED_TRACE(kind);
        frame->DataKind = kind;
        Grid().SetTipoDati(kind == 6 ? 0 : kind);
        Grid().SetCells(1, 2, QStringLiteral("11"));
        boxes.Clear();
        frame->aSaveExecute();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().text.contains(QStringLiteral("Impossibile eseguire il salvataggio dei dati.")));
        EXPECT_EQ(frame->saves, 0);
    }
    // Notes are saved without checking the current cell: the question comes at once. No keeps everything.
    frame->DataKind = 5;
    Grid().Modificato = true;
    boxes.Clear();
    boxes.Answer(IDNO);
    frame->aSaveExecute();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Salvare i voti della griglia?"));
    EXPECT_EQ(boxes.Last().caption, QStringLiteral("Informazione"));
    EXPECT_EQ(frame->saves, 0);
    EXPECT_TRUE(Grid().Modificato);
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))), original);

    // Yes writes the file; Modificato is cleared once it is written and the new rows' keys reach the records.
    frame->DataKind = 0;
    Grid().SetTipoDati(0);
    Grid().SetCells(1, 2, QStringLiteral("9"));
    boxes.Clear();
    boxes.Answer(IDYES);
    frame->aSaveExecute();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(frame->saves, 1);
    EXPECT_FALSE(Grid().Modificato);
    EXPECT_NE(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))), original);
    EXPECT_GT(Grid().Objects<TRecVot>(1, 2)->iPkId, 0);
    EXPECT_EQ(frame->copies, 0);  // no class window open
}

TEST_F(CarBsTest, FailedSaveLeavesFileAndGridAsTheyWere)
{
    struct Case {
        const char* name;
        std::function<void(CarBsTest&)> arrange;
        std::function<void()> disarm;
    };
    const Case cases[] = {
        {"a column missing",
         [](CarBsTest& t) {
             QByteArray bytes = ReadBytes(t.WorkPath(QStringLiteral("ClsVot.xml")));
             bytes.replace("<FIELD attrname=\"sValLDesc\" fieldtype=\"string\" WIDTH=\"250\"/>", "");
             bytes = QString::fromLatin1(bytes)
                         .remove(QRegularExpression(QStringLiteral(" sValLDesc=\"[^\"]*\"")))
                         .toLatin1();
             WriteBytes(t.WorkPath(QStringLiteral("ClsVot.xml")), bytes);
         },
         {}},
        {"a failure after the rows were replaced", [](CarBsTest& t) { t.frame->failInReplace = true; }, {}},
        {"the file cannot be written",
         [](CarBsTest&) {
             // A file-size limit fails the write for every user, root included.
             signal(SIGXFSZ, SIG_IGN);
             rlimit small{512, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [] {
             rlimit none{RLIM_INFINITY, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &none);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.reset();
        CopyDemo();
        Open(QStringLiteral("Docente"), 2, 0);
        c.arrange(*this);
        const QByteArray before = ReadBytes(WorkPath(QStringLiteral("ClsVot.xml")));
        ASSERT_TRUE(Grid().FocusCell(2, 3));
        QTest::keyClicks(&Grid(), QStringLiteral("8"));
        QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Escape);
        QTest::keyClicks(&Grid(), QStringLiteral("6"));
        ASSERT_TRUE(Grid().Modificato);
        auto rec = Grid().Objects<TRecVot>(2, 3);
        const TRecVot recBefore = *rec;
        boxes.Clear();
        boxes.Answer(IDYES);
        frame->aSaveExecute();
        if (c.disarm)
            c.disarm();
        ASSERT_EQ(boxes.Count(), 2) << "the question, then the error";
        EXPECT_EQ(boxes.Requests()[1].icon, MessageBoxes::Icon::Error);  // the exception display
        EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))), before);
        EXPECT_TRUE(Grid().Modificato);
        EXPECT_EQ(Grid().Cells(2, 3), QStringLiteral("6"));
        EXPECT_EQ(Grid().Objects<TRecVot>(2, 3), rec);
        EXPECT_EQ(rec->iPkId, recBefore.iPkId);
        EXPECT_EQ(Cursors::Current(), Qt::ArrowCursor);
        // The data set dropped what the failed save did: a later save writes only what the grid holds.
        EXPECT_FALSE(frame->scdSitDati->Active());
        frame->failInReplace = false;
        if (std::string(c.name) == "a column missing")
            continue;
        boxes.Clear();
        boxes.Answer(IDYES);
        frame->aSaveExecute();
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_FALSE(Grid().Modificato);
        frame->LoadData();
        EXPECT_EQ(Grid().Cells(2, 3), QStringLiteral("6"));
    }
}

TEST_F(CarBsTest, PickerFollowsFrameAndClicks)
{
    Open(QStringLiteral("Docente"), 2, 0);
    FakePicker picker;
    qovSetItemPicker(&picker);
    // Closed picker: nothing happens.
    frame->FrameEnter(frame.get());
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, Grid().CellRect(1, 3).center());
    EXPECT_EQ(picker.shows + picker.hides + frame->formSelRuns, 0);

    Act().PickerOpen = true;
    struct Case {
        int kind, window, cols;
        bool shown;
    };
    const Case enter[] = {
        {0, 2, 5, true}, {5, 2, 5, true}, {3, 2, 5, false}, {4, 2, 5, false}, {0, 2, 1, false},
        {8, 1, 5, false}, {9, 1, 5, false}, {8, 0, 5, true},
    };
    for (const Case& c : enter) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " window " << c.window << " cols " << c.cols);
        picker = FakePicker();
        frame->formSelRuns = 0;
        frame->DataKind = c.kind;
        frame->WindowKind = c.window;
        Grid().SetColCount(c.cols);
        frame->FrameEnter(frame.get());
        EXPECT_EQ(picker.shows, c.shown ? 1 : 0);
        EXPECT_EQ(picker.hides, c.shown ? 0 : 1);
        EXPECT_EQ(frame->formSelRuns, c.shown ? 1 : 0);
    }
    // A click re-runs the picker for the clicked cell; credits of the single pupil only in columns 11 and 12.
    Grid().SetColCount(14);
    Grid().SetDefaultColWidth(30);
    frame->DataKind = 0;
    frame->WindowKind = 2;
    picker = FakePicker();
    frame->formSelRuns = 0;
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, Grid().CellRect(2, 3).center());
    EXPECT_EQ(frame->formSelRuns, 1);
    frame->DataKind = 6;
    frame->WindowKind = 1;
    Grid().SetLeftCol(1);
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, Grid().CellRect(5, 3).center());
    EXPECT_EQ(frame->formSelRuns, 1);
    EXPECT_EQ(picker.hides, 1);
    const QRect eleven = Grid().CellRect(11, 3);
    ASSERT_FALSE(eleven.isEmpty());
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, eleven.center());
    EXPECT_EQ(frame->formSelRuns, 2);
    EXPECT_EQ(picker.hides, 1);
}

TEST_F(CarBsTest, FrameWorksOnTheSessionItWasHanded)
{
    Open(QStringLiteral("Docente"), 2, 0);
    const int clsSes = frame->Session.ClsSesId;
    // Another command's chooser moves the data module; the frame's save still writes its own session's rows.
    Dm().ClsSesMatId = 0;
    Dm().ClsSesId = 999;
    ASSERT_TRUE(Grid().FocusCell(1, 2));
    QTest::keyClicks(&Grid(), QStringLiteral("7"));
    boxes.Answer(IDYES);
    frame->aSaveExecute();
    EXPECT_EQ(frame->Session.ClsSesId, clsSes);
    EXPECT_TRUE(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))).contains(
        QByteArray("iClsSesId=\"") + QByteArray::number(clsSes) + '"'));
    EXPECT_FALSE(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))).contains("iClsSesId=\"999\""));
}

// Under Xvfb with TERVALIS_SCREENSHOTS=<folder>: the stand-in frame over the demo's first class, all its subjects,
// insufficient grades and the current row and column shown, the summary of the current row.
TEST_F(CarBsTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    WriteBytes(MainDir() + QStringLiteral("ETC/qesParVis.ini"),
               "[0_0]\r\nFCol=190\r\nCol=46\r\nRow=20\r\nDesMat=0\r\nDesCmp=0\r\nEvRowCol=1\r\nEvInsuff=1\r\n");
    Open(QStringLiteral("Scrutinio"), 0, 0);
    frame->resize(1000, 420);
    ASSERT_GT(Grid().ColCount(), 6);
    // Somewhere in the middle: a pupil whose row has grades.
    const int row = 4;
    ASSERT_TRUE(Grid().FocusCell(3, row));
    frame->UpdateRowSummary(row);
    QApplication::processEvents();
    const QImage shot = frame->grab().toImage();
    EXPECT_FALSE(frame->laMedia->text().isEmpty());
    EXPECT_TRUE(frame->PanelHelp->text().startsWith(QStringLiteral(" Materia: ")));
    // A locked cell and a red grade are on the screen.
    bool locked = false, red = false;
    for (int c = 1; c < Grid().ColCount(); ++c)
        for (int r = 2; r < Grid().RowCount(); ++r) {
            auto v = Grid().Objects<TRecVot>(c, r);
            if (!v || Grid().CellRect(c, r).isEmpty())
                continue;
            locked = locked || v->Locked;
            red = red || (!v->bValSuff && !v->sValSDesc.trimmed().isEmpty());
        }
    EXPECT_TRUE(locked);
    EXPECT_TRUE(red);
    if (!folder.isEmpty())
        shot.save(folder + QStringLiteral("/entry_frame_class.png"));
}

}  // namespace

namespace {

// "Parametri visualizzazione" from the frame's tool bar works on the frame's own grid and stores into its section.
TEST_F(CarBsTest, VisualParametersDialogChangesTheGrid)
{
    Open(QStringLiteral("Docente"), 2, 0);
    ASSERT_NE(Grid().ColWidths(1), 57);
    TestSupport::ModalRunRecorder runs;
    runs.Drive([](QObject* window) {
        auto* dialog = qobject_cast<TfmqovParVis*>(window);
        EXPECT_TRUE(dialog);
        if (!dialog)
            return 2;
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->udCol->setValue(57);
        QTest::mouseClick(dialog->buOk, Qt::LeftButton);
        return 1;
    });
    frame->aParVisExecute();
    EXPECT_EQ(runs.Count(), 1);
    EXPECT_EQ(Grid().ColWidths(1), 57);
    EXPECT_EQ(Grid().ColWidths(0), Grid().nNomeDim());
    EXPECT_TRUE(ReadBytes(MainDir() + QStringLiteral("ETC/qidParVis.ini")).contains("Col=57"))
        << ReadBytes(MainDir() + QStringLiteral("ETC/qidParVis.ini")).toStdString();
}

}  // namespace

namespace {

// The single-pupil command from a frame: nothing in "Docente"; an invalid cell stops it with its own message.
TEST_F(CarBsTest, SinglePupilRefusedOnAnInvalidCell)
{
    Open(QStringLiteral("Docente"), 2, 0);
    ASSERT_TRUE(Grid().FocusCell(1, 2));
    Grid().SetCells(1, 2, QStringLiteral("11"));
    frame->aSingoloExecute();
    EXPECT_EQ(boxes.Count(), 0);

    frame.reset();
    Open(QStringLiteral("Scrutinio"), 0, 0);
    ASSERT_TRUE(Grid().FocusCell(1, 2));
    Grid().SetCells(1, 2, QStringLiteral("11"));
    frame->aSingoloExecute();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().text.startsWith(
        QStringLiteral("Attenzione!\r\rImpossibile visualizzare la scheda dell'alunno.\r\rDato non valido: ")));
    EXPECT_FALSE(Act().SingleFromFrame);
    auto pupil = Grid().Objects<TRecAna>(0, 2);
    ASSERT_TRUE(pupil);
    EXPECT_EQ(Dm().AnaId, pupil->iAnaId);  // the row's pupil became the chosen one
}

}  // namespace
