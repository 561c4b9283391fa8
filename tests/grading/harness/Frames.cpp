/*
 * Shows one entry frame in a plain window of its own, for a whole class or a single pupil, and can
 * open its picker or menu as a user would. The command string is cut into kind, layout and extras,
 * and the data set is opened for a fixed class session before the frame takes its session from it.
 * The frame then needs its order: window kind and session first, the window shown, Prepare after
 * that, and only then a search through the grid. The caller owns the window returned, and the
 * window owns the frame.
 */
#include "tests/grading/harness/Frames.h"

#include "framework/QzCToolBar.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarDeb.h"
#include "grading/qovRCarFin.h"
#include "grading/qovRCarGdz.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"

#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// For "debts-single+menu" the part after the dash is "single+menu" and its piece before the plus
// is "single". The kind is not tested.
bool IsEntryFrameCommand(const QString& command)
{
    const QString layout = command.section(u'-', 1).section(u'+', 0, 0);
    return layout == QLatin1String("class") || layout == QLatin1String("single");
}

std::unique_ptr<QWidget> OpenEntryFrame(QWidget& main, TdmqovDataSets& dm, const QString& command, int pupil)
{
    const QString what = command.section(u'-', 0, 0);
    // The first item is the layout; the extras may follow in any order.
    const QStringList rest = command.section(u'-', 1).split(u'+');
    const bool single = rest.value(0) == QLatin1String("single");
    const bool menu = rest.contains(QStringLiteral("menu"));
    const bool picker = rest.contains(QStringLiteral("picker"));
    // The working year and session of the global values set above ("Segreteria" selects the sessions by them).
    dm.AnsId = dm.ViewAnsId = 25;
    dm.AnsSesDwgId = 8;
    dm.OpenClassSession(302);
    if (single) {
        // The number is an offset in both series: pupil 3 gives 1103 here and 2103 for OpenPupil.
        dm.AnaId = 1100 + pupil;
        dm.OpenPupil(2100 + pupil);
        dm.ViewAnsId = dm.AnsId;
    }
    struct Kind {
        const char* name;
        const char* title;
        int dataKind;
    };
    static const Kind kinds[] = {{"outcome", "Esito finale", 9}, {"judgement", "Giudizio", 8}, {"debts", "Debiti", 7}};
    // Starts on the debts entry, so the pointer is valid even when no name in the table matches.
    const Kind* kind = &kinds[2];
    for (const Kind& k : kinds)
        if (what == QLatin1String(k.name))
            kind = &k;
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QString::fromUtf8(kind->title) + QStringLiteral(" - ")
                           + (single ? dm.PupilName : QStringLiteral("4B")));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    TfrqovCarBs* frame = nullptr;
    switch (kind->dataKind) {
    case 7: frame = new TfrqovCarDeb(window.get()); break;
    case 8: frame = new TfrqovCarGdz(window.get()); break;
    default: frame = new TfrqovCarFin(window.get()); break;
    }
    layout->addWidget(frame);
    frame->WindowKind = single ? 1 : 0;
    frame->Session = qovCurrentSession(dm);
    window->setGeometry(main.geometry().adjusted(40, 80, -40, -40));
    window->show();
    frame->Prepare(kind->dataKind);
    // The windows apply the visual parameters to their pages; the debts frame does so itself.
    if (kind->dataKind != 7)
        frame->ApplyVisualParameters();
    TqurStringGrid& grid = *frame->grGrid;
    if (picker) {
        // The first row with something stored; the debts' outcome column (single) or item (class).
        int col = grid.nColIntest, row = grid.nRowIntest;
        bool found = false;
        // Goes row by row; found stands in both conditions because a break would leave only the
        // inner loop. In an empty grid the first data cell stays chosen.
        for (int r = grid.nRowIntest; r < grid.RowCount() && !found; ++r)
            for (int c = grid.nColIntest; c < grid.ColCount() && !found; ++c)
                if (!grid.Cells(c, r).trimmed().isEmpty()) {
                    col = c;
                    row = r;
                    found = true;
                }
        if (auto* debts = qobject_cast<TfrqovCarDeb*>(frame)) {
            if (single)
                col = 6;
            else
                debts->aDebEsito->trigger();
        }
        grid.FocusCell(col, row);
        frame->aFormSel->trigger();
        // Null when the picker did not open. Otherwise it is moved to the right edge of the
        // window, 20 pixels in.
        if (TfmqovSelItem* item = TfmqovSelItem::Current())
            item->move(window->geometry().right() - item->width() - 20, window->geometry().top() + 120);
    }
    if (menu) {
        if (auto* debts = qobject_cast<TfrqovCarDeb*>(frame))
            if (QWidget* tool = frame->xoaCustom->widgetForAction(debts->tbSelCar)) {
                QMenu* items = debts->pmDebiti;
                // Delayed so that the event loop can lay the window out first, as the menu's place
                // is worked out from the button's. With the button as context, the timer is
                // dropped if the button is destroyed before.
                QTimer::singleShot(500, tool, [tool, items] { items->popup(tool->mapToGlobal(tool->rect().bottomLeft())); });
            }
    }
    return window;
}

