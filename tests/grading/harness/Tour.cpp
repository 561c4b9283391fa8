/*
 * Walks through the program's windows by script and saves pictures of the screen on the way. A
 * tour is a queue of steps tried on a timer: a step that returns true lets the next one run at the
 * following tick, one that returns false is tried again, which is how the tour waits for a window.
 * Queuing runs nothing, so whatever a step uses must still be alive when the event loop gets to
 * it. Steps that open something modal hand it to Later, otherwise the step would not return and
 * the tour would stand still.
 */
#include "tests/grading/harness/Tour.h"

#include "controls/FileEdit.h"
#include "framework/QzCAtt.h"
#include "framework/QzCPageControl.h"
#include "framework/QzFVuota.h"
#include "grading/qidFIE.h"
#include "grading/qidFMain.h"
#include "grading/qidMActivations.h"
#include "grading/qidUProgram.h"
#include "grading/qovFCarCls.h"
#include "grading/qovFCarSave.h"
#include "grading/qovFCarSng.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarCre.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTextStream>
#include <QToolButton>

#include <cstdio>
#include <memory>

namespace {

// Runs `action` from the event loop once the current step has returned: a modal window it opens does not hold the
// tour's timer.
void Later(std::function<void()> action)
{
    QTimer::singleShot(0, qApp, std::move(action));
}

// Sends the key to the child that has the focus, or to the target itself if none has. The events
// are posted, so the step returns before the window reacts, and Qt deletes them after delivery.
void PressKey(QWidget* target, int key)
{
    if (!target)
        return;
    QWidget* focus = target->focusWidget() ? target->focusWidget() : target;
    QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// A step that waits `ticks` timer ticks (painting settles).
std::function<bool()> Pause(int ticks)
{
    // Held by a shared pointer, so copies of the step count down together. Pause(2) gives false at
    // the first tick (1 left) and true at the second (0 left), about 800 ms with the tour's timer.
    auto left = std::make_shared<int>(ticks);
    return [left] { return --*left <= 0; };
}

}  // namespace

// Creates the folder and sets the timer up without starting it, so steps can be added first.
TourSteps::TourSteps(const QString& folder) : m_folder(folder)
{
    QDir().mkpath(folder);
    m_timer.setInterval(400);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Reached at the tick after the last step has returned true; this ends the event loop with
        // code 0.
        if (m_next >= m_steps.size()) {
            m_timer.stop();
            QApplication::exit(0);
            return;
        }
        if (m_steps[m_next]())
            ++m_next;
    });
}

// Window 0 means the whole screen, so open menus and dialogs, which are windows of their own, are
// in the picture.
void TourSteps::Shot(const QString& name) const
{
    const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(path);
    QTextStream(stdout) << path << "\n";
}

// Queues the walk through the class window, one pupil's window, a typed grade and the save dialog.
// Both objects must outlive the tour, because the steps run after this function has returned.
void AddClassTour(TourSteps& tour, TdmqovActivations& act, TdmqovDataSets& dm)
{
    // Pointers, because a lambda that captures by value would copy the object behind a reference.
    TdmqovActivations* a = &act;
    TdmqovDataSets* d = &dm;
    // Looked up again in each step, as the windows open and close during the tour. Null when there
    // is no such window yet.
    const auto cls = [a] { return qobject_cast<TfmqovCarCls*>(a->ClassWindow.data()); };
    const auto sng = [a] { return qobject_cast<TfmqovCarSng*>(a->SingleWindow.data()); };
    TourSteps* t = &tour;
    tour.Add([=] {
        TfmqovCarCls* w = cls();
        // Tried at every tick until the window is there and maximized, so the pictures show its
        // final size.
        if (!w || !w->SubWindow() || !w->SubWindow()->isMaximized())
            return false;
        w->SetEvContr(true);
        return true;
    });
    tour.Add(Pause(2));
    tour.Add([=] { t->Shot(QStringLiteral("01-class-grades-outlined")); return true; });
    // The credits with the item menu open under "Carica".
    tour.Add([=] {
        TfmqovCarCls* w = cls();
        w->pcMain->SetActivePage(w->Tabs[6]);
        // showMenu returns only when the menu is closed, so it runs through Later and the next
        // steps can take the picture and close it.
        if (auto* button = qobject_cast<QToolButton*>(
                w->frqovCarClsCre->findChild<QToolButton*>(QStringLiteral("tbSelCar"))))
            Later([button] { button->showMenu(); });
        return true;
    });
    tour.Add(Pause(2));
    tour.Add([=] {
        t->Shot(QStringLiteral("02-class-credits-menu"));
        cls()->frqovCarClsCre->pmCrediti->close();
        return true;
    });
    // The outcomes with the picker open ("Applica a tutta la colonna").
    tour.Add([=] {
        TfmqovCarCls* w = cls();
        // Without an outcomes tab the step passes, and the picture step below makes the same test.
        if (!w->Tabs[9])
            return true;
        w->pcMain->SetActivePage(w->Tabs[9]);
        Later([w] { w->KindFrames[9]->aFormSel->trigger(); });
        return true;
    });
    tour.Add(Pause(3));
    tour.Add([=] {
        if (cls()->Tabs[9])
            t->Shot(QStringLiteral("02b-class-outcome-picker"));
        if (a->PickerOpen && a->Picker)
            a->Picker->close();
        return true;
    });
    // The second pupil's sheet from the grades tab.
    tour.Add([=] {
        TfmqovCarCls* w = cls();
        w->pcMain->SetActivePage(w->Tabs[0]);
        TqurStringGrid* grid = w->frqovCarClsVot->grGrid;
        // One row below the first data row: the second pupil, whose sheet the action then opens.
        grid->FocusCell(grid->nColIntest, grid->nRowIntest + 1);
        Later([w] { w->frqovCarClsVot->aSingolo->trigger(); });
        return true;
    });
    tour.Add([=] {
        TfmqovCarSng* s = sng();
        if (!s || !s->SubWindow() || !s->SubWindow()->isMaximized())
            return false;
        s->SetEvContr(true);
        return true;
    });
    tour.Add(Pause(2));
    tour.Add([=] { t->Shot(QStringLiteral("03-single-window")); return true; });
    {
        tour.Add([=] {
            TfmqovCarSng* s = sng();
            // The page may be missing or hidden; the tour then stays where it is and goes on.
            if (s->tsGdzFin && s->pcMain->TabVisible(s->pcMain->IndexOf(s->tsGdzFin)))
                s->pcMain->SetActivePage(s->tsGdzFin);
            return true;
        });
        tour.Add(Pause(2));
        tour.Add([=] {
            TfmqovCarSng* s = sng();
            if (s->tsGdzFin)
                t->Shot(QStringLiteral("04-single-final-page"));
            if (s->tsCre && s->pcMain->TabVisible(s->pcMain->IndexOf(s->tsCre)))
                s->pcMain->SetActivePage(s->tsCre);
            return true;
        });
        tour.Add(Pause(2));
        tour.Add([=] {
            TfmqovCarSng* s = sng();
            // Tests the page really shown, since the step before may not have switched to it.
            if (s->tsCre && s->pcMain->ActivePage() == s->tsCre)
                t->Shot(QStringLiteral("04b-single-credit-page"));
            s->pcMain->SetActivePage(s->tsVot);
            return true;
        });
    }
    tour.Add([=] {
        Later([=] { sng()->aNextSit->trigger(); });
        return true;
    });
    tour.Add(Pause(3));
    tour.Add([=] { t->Shot(QStringLiteral("05-next-pupil")); return true; });
    // A grade typed in the first free cell, then the class window closed: the single window's "Salva".
    tour.Add([=] {
        TqurStringGrid* grid = sng()->frqovCarSngVot->grGrid;
        // Finds the first cell with a grade record that is not locked, types into it and stops. If
        // there is none, the step passes without typing.
        for (int r = grid->nRowIntest; r < grid->RowCount(); ++r)
            for (int c = grid->nColIntest; c < grid->ColCount(); ++c)
                if (auto rec = grid->Objects<TRecVot>(c, r); rec && !rec->Locked) {
                    grid->setFocus();
                    grid->FocusCell(c, r);
                    // Sent, not posted: the grid has handled the key when the call returns, so the
                    // next lines can ask for its editor. That also allows the event to live on the
                    // stack.
                    QKeyEvent eight(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier, QStringLiteral("8"));
                    QCoreApplication::sendEvent(grid, &eight);
                    if (QWidget* editor = grid->InplaceEditor()) {
                        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                        QCoreApplication::sendEvent(editor, &enter);
                    }
                    return true;
                }
        return true;
    });
    tour.Add(Pause(2));
    // Closing brings up the save dialog, which is modal, so it is left to Later and the next step
    // waits for the dialog.
    tour.Add([=] { t->Shot(QStringLiteral("06-grade-typed")); Later([=] { cls()->close(); }); return true; });
    tour.Add([=] { return qobject_cast<TfmqovCarSave*>(QApplication::activeModalWidget()) != nullptr; });
    tour.Add(Pause(2));
    tour.Add([=] {
        t->Shot(QStringLiteral("07-save-dialog"));
        auto* dialog = qobject_cast<TfmqovCarSave*>(QApplication::activeModalWidget());
        Later([dialog] { dialog->buOk->click(); });
        return true;
    });
    // The file is read back only when both windows are closed, after the dialog has been answered.
    tour.Add([=] { return !a->ClassWindowOpen && !a->SingleWindowOpen; });
    tour.Add([=] {
        // The grades file read back: the rows of the pupil shown last.
        TClientDataSet ds;
        ds.SetFileName(a->WorkFile(QStringLiteral("ClsVot.xml")));
        ds.Open();
        QTextStream out(stdout);
        out << "-- ClsVot.xml rows of iSitId " << d->SitId << "\n";
        // Prints only the rows of the current pupil, each field as name=value, so that the typed
        // grade can be looked for in the output.
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(QStringLiteral("iSitId"))->AsInteger() == d->SitId) {
                QStringList values;
                for (int f = 0; f < ds.FieldCount(); ++f)
                    values.append(ds.Field(f)->FieldName() + u'=' + ds.Field(f)->AsString());
                out << values.join(u' ') << "\n";
            }
        return true;
    });
}

// Starts the whole program, runs one of its commands and accepts each dialog. Returns the code the
// event loop ended with: 0 after the last step, 2 when the command is unknown.
int RunProgramTour(const QString& command, const QString& folder)
{
    auto program = std::make_unique<TqidProgram>();
    program->Show();
    TourSteps tour(folder);
    TdmqidActivations* dm = program->Activations();
    TfmqidMain* main = program->Main();
    // Waits until the main window has finished its first activation and no start-up dialog is
    // open.
    tour.Add([=] { return !main->FirstActivation && !QApplication::activeModalWidget(); });
    tour.Add(Pause(3));
    tour.Add([=] {
        auto* att = dm->findChild<TQzCustomAtt*>(command);
        if (!att) {
            std::fprintf(stderr, "tervalis_modes: no program command %s\n", qPrintable(command));
            // Ends the event loop, so the steps queued after this one do not run.
            QApplication::exit(2);
            return true;
        }
        Later([att] { QzRunGuarded([att] { att->Execute(); }); });
        return true;
    });
    tour.Add([] { return qobject_cast<TfmqidIE*>(QApplication::activeModalWidget()) != nullptr; });
    tour.Add(Pause(2));
    // Shared by two steps: the folder is read from the dialog while it is open and listed after
    // the dialog has gone.
    auto destination = std::make_shared<QString>();
    tour.Add([&tour, destination] {
        auto* window = qobject_cast<TfmqidIE*>(QApplication::activeModalWidget());
        *destination = window->Edit1->Text();
        // Only the first word of the title, in lower case, goes into the name: "Importa dati"
        // would give "10-importa-window".
        tour.Shot(QStringLiteral("10-") + window->windowTitle().section(u' ', 0, 0).toLower() + QStringLiteral("-window"));
        Later([window] { window->buOk->click(); });
        return true;
    });
    // Queues the same steps for two message boxes in turn. The name is a pointer to a literal, so
    // the steps can keep it after the loop.
    for (const char* name : {"11-question", "12-completion"}) {
        tour.Add([] {
            QWidget* box = QApplication::activeModalWidget();
            return box && !qobject_cast<TfmqidIE*>(box);
        });
        tour.Add(Pause(2));
        tour.Add([&tour, name] {
            tour.Shot(QString::fromLatin1(name));
            PressKey(QApplication::activeModalWidget(), Qt::Key_Return);
            return true;
        });
        // Gives the answered box time to close, so that the next round does not take it for the
        // second one.
        tour.Add(Pause(2));
    }
    // Lists the files in the destination, by name and with their sizes, as the result of the
    // command.
    tour.Add([destination] {
        QTextStream out(stdout);
        out << "-- " << *destination << "\n";
        for (const QFileInfo& f : QDir(*destination).entryInfoList(QDir::Files, QDir::Name))
            out << f.fileName() << " " << f.size() << "\n";
        return true;
    });
    tour.Start();
    // Every step runs inside this call, which is why those above may refer to the local tour.
    const int result = QApplication::exec();
    // Destroyed only now that the event loop has ended and no step can use its windows any more.
    program.reset();
    return result;
}
