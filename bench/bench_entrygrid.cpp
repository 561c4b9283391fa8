// The entry grid as a class fills a 1280x800 view: 35 pupils under two header rows, 40 or 400 component columns
// 100 wide, grade records in every cell (some locked, some insufficient), current row and column framed. Measured:
// a full paint, one scroll step right and down, and Enter through every cell with a handler that checks the cell
// being left. The same texts in a QTableView over a QStandardItemModel are the floor to compare with: the entry
// grid should stay within 1.5 times of it, under 4 ms a step, and cost the same with 400 columns as with 40.
#include "grading/qovUHeaders.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPupils = 35;
// Both grids get this size. Beside the 200-pixel name column there is room for about eleven
// columns of 100, whether the grid has 40 or 400, which is why the paint cost can be expected to
// stay level.
const QSize kView(1280, 800);

// Spreads eight grades over the cells without randomness, so both grids show the same text at the
// same c and r. Column 1, row 2 gives (7 + 6) % 8 = 5, the text "6". Neither argument may be
// negative, or the index would be too. The ½ needs the UTF-8 decoding.
QString GradeText(int c, int r)
{
    static const char* const grades[] = {"7", "6½", "8", "5", "9", "6", "4", "7+"};
    return QString::fromUtf8(grades[(c * 7 + r * 3) % 8]);
}

// Column 0 holds the pupils, rows 0 and 1 the subject and component headers, and grades start at
// column 1, row 2. The grid is a child of form, which deletes it.
struct EntryGrid {
    QWidget form;
    TqurStringGrid* grid;
    explicit EntryGrid(int components)
    {
        form.resize(kView);
        grid = new TqurStringGrid(&form);
        grid->setGeometry(QRect(QPoint(0, 0), kView));
        grid->SetTipoCar(0);
        grid->SetTipoDati(0);
        grid->nRowIntest = 2;
        grid->nColIntest = 1;
        // One extra column for the names and two extra rows for the headers: 40 components make 41
        // columns by 37 rows. These extras must agree with the fixed counts below and with the
        // loops that fill the cells.
        grid->SetColCount(components + 1);
        grid->SetRowCount(kPupils + 2);
        grid->SetFixedRows(2);
        grid->SetFixedCols(1);
        grid->SetnNomeDim(200);
        grid->SetnColDim(100);
        grid->SetnRowDim(20);
        // Three neighbouring columns share a subject: columns 3, 4 and 5 are M1 with C0, C1 and
        // C2. Numbering starts at 1, so M0 has only columns 1 and 2. Each header cell gets both
        // its record and its text.
        for (int c = 1; c <= components; ++c) {
            auto mat = std::make_shared<TRecMat>();
            mat->sMatCodUser = QStringLiteral("M%1").arg(c / 3);
            mat->sMatLDesc = QStringLiteral("Materia %1").arg(c / 3);
            auto cmp = std::make_shared<TRecCmp>();
            cmp->sCmpSDesc = QStringLiteral("C%1").arg(c % 3);
            cmp->sCmpLDesc = QStringLiteral("Componente %1").arg(c % 3);
            grid->SetObjects(c, 0, mat);
            grid->SetCells(c, 0, mat->sMatCodUser);
            grid->SetObjects(c, 1, cmp);
            grid->SetCells(c, 1, cmp->sCmpSDesc);
        }
        for (int r = 2; r < kPupils + 2; ++r) {
            auto ana = std::make_shared<TRecAna>();
            ana->sAnaCognome = QStringLiteral("Cognome %1").arg(r);
            ana->sAnaNome = QStringLiteral("Nome");
            grid->SetObjects(0, r, ana);
            grid->SetCells(0, r, ana->sAnaCognome + u' ' + ana->sAnaNome);
            for (int c = 1; c <= components; ++c) {
                auto v = std::make_shared<TRecVot>();
                // Locks the cells on every 17th diagonal, for example column 15 in row 2. Those
                // keep what InitRecVot gave them and receive no grade.
                InitRecVot(*v, (c + r) % 17 == 0);
                if (!v->Locked) {
                    v->sValSDesc = GradeText(c, r);
                    // Only "5" and "4" count as insufficient, two of the eight grades; column 1,
                    // row 4 is one such cell.
                    v->bValSuff = !(v->sValSDesc == u"5" || v->sValSDesc == u"4");
                    v->iValId = 1;
                }
                grid->SetObjects(c, r, v);
                grid->SetCells(c, r, v->sValSDesc);
            }
        }
        grid->SetEvRowCol(true);
        grid->SetEvInsuff(true);
        // The check of the cell being left, as the grade frames make it.
        grid->OnSelectCell = [g = grid](QObject*, int, int, bool& can) {
            const QString t = g->Cells(g->Col(), g->Row()).trimmed();
            can = t.size() <= 3;
        };
        form.show();
        // Handles the events of the first showing here, so that they do not fall into the first
        // timed pass.
        QApplication::processEvents();
    }
};

// Its 36 model rows and the horizontal header make 37 lines, as many as the entry grid has with
// its two header rows. Column and row sizes repeat those of EntryGrid; change them in both, or the
// comparison no longer holds.
struct TableFloor {
    QStandardItemModel model;
    QTableView* view;
    explicit TableFloor(int components) : model(kPupils + 1, components + 1)
    {
        for (int c = 1; c <= components; ++c)
            model.setHorizontalHeaderItem(c, new QStandardItem(QStringLiteral("M%1").arg(c / 3)));
        for (int r = 0; r <= kPupils; ++r)
            for (int c = 0; c <= components; ++c)
                model.setItem(r, c, new QStandardItem(c == 0 ? QStringLiteral("Cognome %1 Nome").arg(r)
                                                             : GradeText(c, r)));
        view = new QTableView;
        view->resize(kView);
        view->setModel(&model);
        view->horizontalHeader()->setDefaultSectionSize(100);
        view->verticalHeader()->setDefaultSectionSize(20);
        view->setColumnWidth(0, 200);
        view->show();
        QApplication::processEvents();
    }
    // The view has no parent and does not own its model. Deleting it here, before the members are
    // destroyed, means it never outlives the model it shows.
    ~TableFloor() { delete view; }
};

// repaint() draws before it returns, whereas update() would leave the drawing to the event loop,
// outside the timing.
void Paint(TqurStringGrid* g) { g->viewport()->repaint(); }
// The headers of a QTableView are widgets of their own, so repainting the table's viewport alone
// would leave them out of the cost.
void Paint(QTableView* t)
{
    t->viewport()->repaint();
    t->horizontalHeader()->viewport()->repaint();
    t->verticalHeader()->viewport()->repaint();
}

void BM_EntryGridFullPaint(benchmark::State& state)
{
    EntryGrid e(static_cast<int>(state.range(0)));
    for (auto _ : state)
        Paint(e.grid);
}
void BM_TableViewFullPaint(benchmark::State& state)
{
    TableFloor t(static_cast<int>(state.range(0)));
    for (auto _ : state)
        Paint(t.view);
}

void BM_EntryGridScrollStep(benchmark::State& state)
{
    EntryGrid e(static_cast<int>(state.range(0)));
    TqurStringGrid* g = e.grid;
    for (auto _ : state) {
        if (g->horizontalScrollBar()->value() == g->horizontalScrollBar()->maximum()
            || g->verticalScrollBar()->value() == g->verticalScrollBar()->maximum()) {
            // Column 1 and row 2 are the first ones past the fixed name column and header rows.
            g->SetLeftCol(1);
            g->SetTopRow(2);
        }
        g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->value() + 1);
        g->verticalScrollBar()->setValue(g->verticalScrollBar()->value() + 1);
        Paint(g);
    }
}
void BM_TableViewScrollStep(benchmark::State& state)
{
    TableFloor t(static_cast<int>(state.range(0)));
    QScrollBar* h = t.view->horizontalScrollBar();
    QScrollBar* v = t.view->verticalScrollBar();
    for (auto _ : state) {
        if (h->value() == h->maximum() || v->value() == v->maximum()) {
            h->setValue(0);
            v->setValue(0);
        }
        h->setValue(h->value() + 1);
        v->setValue(v->value() + 1);
        Paint(t.view);
    }
}

void BM_EntryGridEnterStep(benchmark::State& state)
{
    EntryGrid e(static_cast<int>(state.range(0)));
    TqurStringGrid* g = e.grid;
    g->FocusCell(1, 2);
    for (auto _ : state) {
        // While a cell is being edited the key belongs to its editor, otherwise to the grid, so
        // the target is chosen anew for each key. sendEvent delivers it directly and returns once
        // it is handled, so keyboard focus is not needed and the event can live on the stack.
        QWidget* target = g->EditorMode() ? static_cast<QWidget*>(g->InplaceEditor()) : g;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(target, &press);
        Paint(g);
    }
}
// Has no key press and no check of the cell being left: it only moves the current index and
// paints. The walk goes along a row, skips the names in column 0, then takes the next row and
// starts over after the last. With 40 components a full round is 40 x 36 = 1,440 steps.
void BM_TableViewEnterStep(benchmark::State& state)
{
    const int components = static_cast<int>(state.range(0));
    TableFloor t(components);
    int c = 1, r = 0;
    for (auto _ : state) {
        if (++c > components) {
            c = 1;
            if (++r > kPupils)
                r = 0;
        }
        t.view->setCurrentIndex(t.model.index(r, c));
        Paint(t.view);
    }
}

// Each pair runs with the same two column counts, so the entry grid can be read against its floor,
// and 400 columns against 40.
BENCHMARK(BM_EntryGridFullPaint)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewFullPaint)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryGridScrollStep)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewScrollStep)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryGridEnterStep)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewEnterStep)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen when QApplication is constructed, so the variable has to be
    // set first. A value already in the environment is kept, which allows a run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before a benchmark creates its widgets. It also takes Qt's own options out of
    // argv before the benchmark library parses the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
