// The class and single-pupil entry windows over the sibling modes' school, their commands executed in code:
// tabs by the session's flags, frames and linked grids, captions, the outlines, the tab veto, closing through
// "Salva", the single-pupil window from the pupil chooser and from a class frame, its rows copied from and back to
// the class window, moving from pupil to pupil with the class window following, and the mutual exclusion.
#include "tests/grading/EntryWindowFixture.h"
#include "tests/grading/SchoolDbFixture.h"

#include "framework/QzUMessages.h"
#include "grading/qovFSelCarCls.h"
#include "grading/qovFSelCarClsAlu.h"
#include "grading/qovFSelCarClsMat.h"
#include "grading/qovMParVis.h"
#include "framework/QzCPar.h"
#include "framework/QzCToolBar.h"
#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QToolButton>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// Session id the tests expect in Dm().ClsSesId after the class command has run, and the one the
// teachers' mode test passes to OpenClassSession itself.
constexpr int kClass3A = 301;

// What the copies between the class and single-pupil windows carry, kind by kind: the cell of the pupil's entry in
// each window's grid, an edit of it as the user makes it (unsaved), and the value it shows.
struct CopyKind {
    // Index into a window's KindFrames, and into Tabs of the class window. The single window's
    // page is asked through TabOf, because kinds 8 and 9 share one page there.
    int kind;
    // A negative x means the row has no cell to edit; the test stops on that before it calls edit
    // or value with the point.
    std::function<QPoint(TqurStringGrid& cls, int row)> classCell;
    // Takes the class cell found before, because the two windows lay the same entry out
    // differently: what is a column in the class grid is a row in the single one.
    std::function<QPoint(TqurStringGrid& single, TqurStringGrid& cls, QPoint classCell)> singleCell;
    // Has to leave the frame's grid with Modificato set, as the tests read that flag straight
    // afterwards. A failed ASSERT inside returns from this function alone, not from the test that
    // called it.
    std::function<void(TfrqovCarBs& frame, QPoint cell, int n)> edit;
    // Read from the record where there is one, not from the cell's text, so a copy that only
    // repainted the cell would be noticed. "(none)" stands for a missing record.
    std::function<QString(TfrqovCarBs& frame, QPoint cell)> value;
};

// The first data cell of a row whose record of type R is there and unlocked.
template <class R>
QPoint OpenCellOfRow(TqurStringGrid& grid, int row)
{
    // Starts after the heading columns. The point is given as (column, row), the order the grid's
    // own calls take, so x() is the column throughout these helpers.
    for (int c = grid.nColIntest; c < grid.ColCount(); ++c)
        if (const auto rec = grid.Objects<R>(c, row); rec && !rec->Locked)
            return {c, row};
    // Callers test x() alone, so a negative column is what tells them the row has nothing to edit.
    return {-1, -1};
}

// The single window's row of the class column's subject, with the column of its component (grade kinds) or 1.
QPoint SingleCellOfSubject(TqurStringGrid& single, TqurStringGrid& cls, QPoint at, bool byComponent)
{
    // The class grid keeps the subject's record in heading row 0 of each subject column, while the
    // single grid keeps it in column 0 of each subject row. The search therefore turns a column
    // into a row by comparing subject ids.
    const auto subject = cls.Objects<TRecMat>(at.x(), 0);
    // Row 1 is a heading only in the grids with two heading rows. In a grid with one, such as the
    // absences, row 1 already belongs to a pupil, so it is not read unless the component is
    // wanted.
    const auto cmp = byComponent ? cls.Objects<TRecCmp>(at.x(), 1) : nullptr;
    // Without a subject the loop never runs and the search ends in the "not found" point.
    for (int r = single.nRowIntest; subject && r < single.RowCount(); ++r) {
        const auto mat = single.Objects<TRecMat>(0, r);
        if (!mat || mat->iId != subject->iId)
            continue;
        // Kinds without components hold one entry per subject, in column 1 of the single grid, so
        // the subject's row settles the cell.
        if (!byComponent)
            return {1, r};
        // Components stand along heading row 0 of the single grid and are matched by iCmpScaId. A
        // subject row without that component does not end the search: later rows are tried, then
        // (-1, -1) is returned.
        for (int c = single.nColIntest; cmp && c < single.ColCount(); ++c)
            if (const auto own = single.Objects<TRecCmp>(c, 0); own && own->iCmpScaId == cmp->iCmpScaId)
                return {c, r};
    }
    return {-1, -1};
}

// The kinds of one entry per pupil, by the entry an edit numbered n makes.
struct PupilEntryKind {
    // 8 is the judgement and 9 the final outcome; CopyKinds turns each entry of the table into a
    // CopyKind.
    int kind;
    // A plain function pointer, like the members below: the lambdas of the table capture nothing,
    // so they convert to pointers and the entry can be copied cheaply into the closures CopyKinds
    // makes.
    QString (*text)(int n);
    void (*setControl)(TfrqovCarBs& frame, int n);          // the single window's, as the user sets it
    QString (*control)(TfrqovCarBs& frame);
    bool (*setRecord)(TfrqovCarBs& frame, int row, int n);  // the class row's record; false when it has none
    QString (*record)(TfrqovCarBs& frame, int row);         // "(none)" when it has none
};

// The number goes into the text, so two passes never compare equal by accident: 33 gives "Giudizio
// 33", the other pupil's 136 gives "Giudizio 136".
QString CopiedJudgement(int n) { return QStringLiteral("Giudizio %1").arg(n); }
// The parity of n picks the outcome, and the same test on n in CopiedOutcome must go with it: 37
// gives id 1 and "Ammesso", 38 gives id 3 and "Sospeso". Changing one function alone would make a
// record whose id and text disagree.
int CopiedOutcomeId(int n) { return n % 2 ? 1 : 3; }
QString CopiedOutcome(int n) { return n % 2 ? QStringLiteral("Ammesso") : QStringLiteral("Sospeso"); }

const PupilEntryKind kPupilEntryKinds[] = {
    {8, CopiedJudgement,
     [](TfrqovCarBs& frame, int n) { static_cast<TfrqovCarGdz&>(frame).meGiudizio->setPlainText(CopiedJudgement(n)); },
     [](TfrqovCarBs& frame) { return static_cast<TfrqovCarGdz&>(frame).meGiudizio->toPlainText(); },
     [](TfrqovCarBs& frame, int row, int n) {
         // The record is asked for by row alone, since a pupil has a single judgement; a row may
         // have none, which the caller learns from the result.
         const auto rec = static_cast<TfrqovCarGdz&>(frame).RecordAt(row);
         if (rec)
             rec->bGdzGiudizio = QStringList{CopiedJudgement(n)};
         // Converted explicitly so that the lambda's deduced return type is bool. Returning the
         // pointer itself would give a lambda that does not convert to the table's function
         // pointer type.
         return bool(rec);
     },
     [](TfrqovCarBs& frame, int row) {
         const auto rec = static_cast<TfrqovCarGdz&>(frame).RecordAt(row);
         // The lines are joined with a newline because toPlainText in the single window separates
         // its lines the same way, and the two strings are compared directly.
         return rec ? rec->bGdzGiudizio.join(u'\n') : QStringLiteral("(none)");
     }},
    {9, CopiedOutcome,
     [](TfrqovCarBs& frame, int n) {
         auto& fin = static_cast<TfrqovCarFin&>(frame);
         // Picked by the id stored as the item's data, not by position in the list. An id that is
         // not in the list gives index -1, which leaves the box with no selection and an empty
         // text.
         fin.cbEsito->setCurrentIndex(fin.cbEsito->findData(CopiedOutcomeId(n)));
         // Setting the index from code does not emit the signal a user's choice emits (activated),
         // so the frame's handler is called here to take the new outcome over.
         fin.cbEsitoChange();
     },
     [](TfrqovCarBs& frame) { return static_cast<TfrqovCarFin&>(frame).cbEsito->currentText(); },
     [](TfrqovCarBs& frame, int row, int n) {
         const auto rec = static_cast<TfrqovCarFin&>(frame).RecordAt(row);
         if (rec) {
             // Id and description are written together: a comparison reads the description, while
             // the id is what marks the outcome as set, as the Backspace test shows by expecting 0
             // once it is cleared.
             rec->iPosFinId = CopiedOutcomeId(n);
             rec->sStaFinDettSDesc = CopiedOutcome(n);
         }
         return bool(rec);
     },
     [](TfrqovCarBs& frame, int row) {
         const auto rec = static_cast<TfrqovCarFin&>(frame).RecordAt(row);
         return rec ? rec->sStaFinDettSDesc : QStringLiteral("(none)");
     }},
};

// Helpers shared by the tests below. A test calls Start with the program's mode first, then opens
// a window through the activations' commands as the menus would, and reads the results from the
// window, from the shared session data (Dm()), from the recorded message boxes and from the
// school's files.
class CarClsTest : public EntryWindowFixture<ChooserFixture> {
protected:
    static std::vector<CopyKind> CopyKinds();

    // The class window of 3A as the sibling program's command opens it (no chooser in "Scrutinio").
    TfmqovCarCls* OpenClass()
    {
        // Compared as a difference, not with zero, so the helper can be called again in a test
        // that has already run a dialog.
        const int before = runs->Count();
        dmqovActivations()->xafCarCls->Execute();
        // Runs the deletions still pending, so that ClassWindow() and the count of child windows
        // reflect the state after the command.
        FlushDeletes();
        EXPECT_EQ(runs->Count(), before) << "no chooser in \"Scrutinio\"";
        return ClassWindow();
    }

    // The single-pupil window from the class window's frame of `kind`, on the row of the pupil `sitId`.
    TfmqovCarSng* OpenSingleFrom(TfmqovCarCls* w, int kind, int sitId)
    {
        // The frame's tab comes first, because the page that is active in the class window decides
        // the page the single window opens on: from the notes tab it opens on its notes.
        EXPECT_TRUE(Select(w, w->Tabs[kind]));
        TqurStringGrid* grid = w->KindFrames[kind]->grGrid;
        const int row = RowOf(grid, sitId);
        // EXPECT and not ASSERT, since a fatal assertion needs a function returning void. Callers
        // check the returned window instead.
        EXPECT_GE(row, 0);
        // The action takes the pupil from the grid's current row, so the focus has to be moved
        // before the trigger.
        EXPECT_TRUE(grid->FocusCell(grid->nColIntest, row));
        w->KindFrames[kind]->aSingolo->trigger();
        FlushDeletes();
        // With a single window already open this is the same object. It may still show its former
        // pupil, when the question about its unsaved entries was answered with "Annulla".
        return SingleWindow();
    }

    // Looks the pupil up by iSitId in the records of column 0, giving -1 when the pupil is not
    // listed. A row found in one grid must not be used in another without care: the number of
    // heading rows differs, so the same pupil can stand on different rows.
    static int RowOf(TqurStringGrid* grid, int sitId)
    {
        for (int r = grid->nRowIntest; r < grid->RowCount(); ++r)
            if (auto pupil = grid->Objects<TRecAna>(0, r); pupil && pupil->iSitId == sitId)
                return r;
        return -1;
    }

    // Each session row of ClsSes.xml with the flags given (the others set to 1).
    void WriteFlags(const QStringList& off)
    {
        // The file is in Windows-1252, so it is decoded before the text replacement and encoded
        // the same way on writing; treating it as UTF-8 would damage accented letters.
        QString xml = Win1252::Decode(ReadBytes(WorkPath(QStringLiteral("ClsSes.xml"))));
        for (const char* flag : {"Vot", "Vtp", "Tas", "Ass", "Aiu", "Not", "Deb", "Esi", "Cre", "Gdz"}) {
            const QString name = QStringLiteral("iClsSes") + QLatin1String(flag);
            // Replaces the attribute in each session row. With "Vot" in the list, iClsSesVot="1"
            // becomes iClsSesVot="0", while a flag not listed becomes "1" whatever it was, so one
            // case leaves nothing behind for the next. The leading blank ties the match to the
            // start of the attribute's name.
            xml.replace(QRegularExpression(QStringLiteral(" %1=\"\\d+\"").arg(name)),
                        QStringLiteral(" %1=\"%2\"").arg(name, off.contains(QLatin1String(flag)) ? u"0" : u"1"));
        }
        WriteWorkFile(QStringLiteral("ClsSes.xml"), Win1252::Encode(xml));
    }

    // The tab of the kind made active, as a click on it does.
    static bool Select(TfmqovCarBase* w, QWidget* page)
    {
        // The page is looked up at each call because tab positions and kind numbers are not the
        // same: the outcome, kind 9, stands before the credits, kind 6.
        const int index = w->pcMain->IndexOf(page);
        // A page that is already active counts as selected, without asking for a change. Otherwise
        // the result is that of SelectPage, false when the window refuses to leave the current
        // page.
        return w->pcMain->ActivePageIndex() == index || w->pcMain->SelectPage(index);
    }

    static void Close(QWidget* w)
    {
        // For windows expected to close without a question. Tests that need to know whether the
        // window agreed call its own Close() and look at the result.
        w->close();
        FlushDeletes();
    }

    // The tab captions of the kinds this build has frames for, in the class window's order, less `off`.
    static QStringList ClassTabs(const TfmqovCarCls* w, const QList<int>& off = {})
    {
        // Pairs of kind and caption in the order the tabs appear, which is not the numeric order:
        // outcome (9), credits (6) and judgement (8) close the row.
        const std::pair<int, const char*> order[] = {{0, "Voti"}, {1, "Voti proposti"}, {2, "Tassonomie"},
                                                     {3, "Assenze"}, {4, "Aiuti"}, {5, "Note"}, {7, "Debiti"},
                                                     {9, "Esito finale"}, {6, "Crediti"}, {8, "Giudizio"}};
        QStringList tabs;
        // A kind without a tab in this window is skipped, so the expectation follows what the
        // window really has. The kinds in `off` are those a test has hidden through the session's
        // flags.
        for (const auto& [kind, caption] : order)
            if (w->Tabs[kind] && !off.contains(kind))
                tabs.append(QString::fromUtf8(caption));
        return tabs;
    }

    static void ClearCell(TqurStringGrid* grid)
    {
        // The editor must still be open on the refused value, since the keys go to it and not to
        // the grid. A failure here leaves only this helper; the test goes on to its next check.
        ASSERT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Delete);
    }

    // A credit cell of the class layout that takes typing: a situation of this year.
    static std::pair<int, int> CreditCell(TqurStringGrid* grid)
    {
        // Cells without a record, or whose record has iSitId 0, are passed over. The result is a
        // (column, row) pair, (-1, -1) when nothing fits.
        for (int r = grid->nRowIntest; r < grid->RowCount(); ++r)
            for (int c = grid->nColIntest; c < grid->ColCount(); ++c)
                if (auto rec = grid->Objects<TRecCre>(c, r); rec && rec->iSitId != 0)
                    return {c, r};
        return {-1, -1};
    }

    // A grade, an absence and a credit typed, the grades tab active again: three kinds modified.
    struct Changed {
        // The order of the members matters: the object is filled by position below, and one test
        // unpacks it with a structured binding in this same order.
        TqurStringGrid* vot;
        TqurStringGrid* ass;
        TqurStringGrid* cre;
        std::pair<int, int> votCell;
    };
    // Each value is typed on its own tab and the next tab change takes it over, since leaving a
    // page checks the cell being edited. Going back to the grades at the end does this for the
    // credit, and leaves a known page active.
    Changed ChangeGradesAbsencesCredits(TfmqovCarCls* w)
    {
        Changed c{w->frqovCarClsVot->grGrid, w->frqovCarClsAss->grGrid, w->frqovCarClsCre->grGrid, {}};
        c.votCell = FreeCell<TRecVot>(c.vot);
        TypeInto(c.vot, c.votCell.first, c.votCell.second, QStringLiteral("7"));
        EXPECT_TRUE(Select(w, w->Tabs[3]));
        // Absences use the same record type as grades, so the same search for a free cell serves
        // both. Credits have their own record type and need CreditCell.
        const auto [ac, ar] = FreeCell<TRecVot>(c.ass);
        TypeInto(c.ass, ac, ar, QStringLiteral("3"));
        EXPECT_TRUE(Select(w, w->Tabs[6]));
        const auto [cc, cr] = CreditCell(c.cre);
        TypeInto(c.cre, cc, cr, QStringLiteral("5"));
        EXPECT_TRUE(Select(w, w->Tabs[0]));
        return c;
    }

    // The single window, an unsaved grade typed in it, closes with the window it was opened from: its "Annulla"
    // keeps both open, its "Non salvare" closes both.
    void ExpectSingleClosesWithItsHost(TfmQzVuota* host, TfmqovCarSng* s, bool TdmqovActivations::*hostOpen)
    {
        // The entry is typed in the single window, while the closing is asked of the host. Any
        // question therefore comes from the single window's unsaved entry.
        TqurStringGrid* single = s->frqovCarSngVot->grGrid;
        const auto [c, r] = FreeCell<TRecVot>(single);
        TypeInto(single, c, r, QStringLiteral("7"));
        // The answer is prepared before Close(), because the save dialog is modal and runs inside
        // that call. The empty first argument means that nothing is read from the dialog before it
        // is answered.
        AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buCancel, Qt::LeftButton); });
        EXPECT_FALSE(host->Close());
        FlushDeletes();
        // The flag is reached through a pointer to member, so one helper serves both the class
        // window (ClassWindowOpen) and the subject window (SubjectWindowOpen).
        EXPECT_TRUE(dmqovActivations()->*hostOpen);
        EXPECT_TRUE(dmqovActivations()->SingleWindowOpen);
        EXPECT_EQ(SingleWindow(), s);
        // Host and single window are the two children; a refusal must leave both, not the host
        // alone.
        EXPECT_EQ(main->MDIChildCount(), 2);

        // buEsc is the dialog's "Non salvare" button and buCancel its "Annulla": the first lets
        // the closing go on and drops the entries, the second stops it.
        AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); });
        EXPECT_TRUE(host->Close());
        FlushDeletes();
        // Once the closing has succeeded only flags and the child count are read. Neither host nor
        // s is used any more, as the windows may have been deleted by the flush.
        EXPECT_FALSE(dmqovActivations()->*hostOpen);
        EXPECT_FALSE(dmqovActivations()->SingleWindowOpen);
        EXPECT_EQ(main->MDIChildCount(), 0);
    }

    QMap<QString, QByteArray> Files(const QStringList& names) const
    {
        // Whole contents are kept by name, so two snapshots tell which files a save has touched.
        QMap<QString, QByteArray> files;
        for (const QString& n : names)
            files[n] = ReadBytes(WorkPath(n));
        return files;
    }
};

// Opens the class window on unchanged data and checks session, caption, tabs and the wiring of
// each frame, then that it closes with no dialog run in between.
TEST_F(CarClsTest, ClassWindowOpensOnTheSessionWithItsFrames)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
    EXPECT_TRUE(dmqovActivations()->ClassWindowOpen);
    // The session is the class's, with no subject chosen: ClsSesMatId stays 0 for a window that
    // covers the whole class.
    EXPECT_EQ(Dm().ClsSesId, kClass3A);
    EXPECT_EQ(Dm().ClsSesMatId, 0);
    EXPECT_EQ(w->windowTitle(), Dm().ClassCaption);
    EXPECT_FALSE(w->windowTitle().isEmpty());
    ASSERT_TRUE(w->SubWindow());
    EXPECT_TRUE(w->SubWindow()->isMaximized());
    EXPECT_EQ(VisibleTabs(w->pcMain), ClassTabs(w));
    EXPECT_EQ(w->ActiveTabKind(), 0);
    // Frames are indexed by kind, and an entry may be null when that kind has no frame. The checks
    // that follow apply to those present.
    for (int kind = 0; kind < 10; ++kind) {
        TfrqovCarBs* frame = w->KindFrames[kind];
        if (!frame)
            continue;
        SCOPED_TRACE(kind);
        // 0 marks a frame of the class window and 1 one of the single-pupil window; the copy tests
        // choose how to edit and read an entry by this value.
        EXPECT_EQ(frame->WindowKind, 0);
        EXPECT_EQ(frame->DataKind, kind);
        EXPECT_EQ(frame->grGrid->TipoCar(), 0);
        EXPECT_EQ(frame->Session.ClsSesId, kClass3A);
        EXPECT_GT(frame->grGrid->RowCount(), frame->grGrid->nRowIntest) << "a row per pupil";
        EXPECT_EQ(w->KindGrid(kind), frame->grGrid);
    }
    // The credits frame holds on to the grades grid itself. The next test shows the link is null
    // when the grades tab is not shown.
    EXPECT_EQ(w->frqovCarClsCre->LinkedGradesGrid, w->frqovCarClsVot->grGrid);
    EXPECT_EQ(w->frqovCarClsVot->objectName(), QStringLiteral("frqovCarClsVot"));
    EXPECT_EQ(w->frqovCarClsCre->objectName(), QStringLiteral("frqovCarClsCre"));

    // Nothing changed: closed without a question, the flag cleared.
    const int before = runs->Count();
    // Closing an unchanged window must not run the save dialog, which would be counted by runs.
    Close(w);
    EXPECT_EQ(runs->Count(), before);
    EXPECT_FALSE(dmqovActivations()->ClassWindowOpen);
    EXPECT_EQ(main->MDIChildCount(), 0);
}

// Rewrites the session's flags and opens the window once per case, comparing the tabs with the
// kinds expected to be hidden. The flag names map to kinds: Vot 0, Vtp 1, Tas 2, Ass 3, Aiu 4, Not
// 5, Cre 6, Deb 7, Gdz 8, Esi 9.
TEST_F(CarClsTest, TabsFollowTheSessionsFlags)
{
    struct Case {
        QStringList off;
        QList<int> hidden;
    };
    // The case with "Vot" alone keeps the credits shown without grades to link to. The last one
    // hides kinds 0 to 5, so the active page must be one of the later tabs, not the first one by
    // habit.
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("Vot"), QStringLiteral("Cre")}, {0, 6}},
        {{QStringLiteral("Vot")}, {0}},
        {{QStringLiteral("Vtp"), QStringLiteral("Tas"), QStringLiteral("Aiu"), QStringLiteral("Deb"),
          QStringLiteral("Esi"), QStringLiteral("Gdz")},
         {1, 2, 4, 7, 9, 8}},
        {{QStringLiteral("Vot"), QStringLiteral("Vtp"), QStringLiteral("Tas"), QStringLiteral("Ass"),
          QStringLiteral("Aiu"), QStringLiteral("Not")},
         {0, 1, 2, 3, 4, 5}},
    };
    Start(QStringLiteral("Scrutinio"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.off.join(u',').toStdString());
        // Written before the window is opened, since opening is when the session's flags are read;
        // the window is closed again at the end of each case for the same reason.
        WriteFlags(c.off);
        TfmqovCarCls* w = OpenClass();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(VisibleTabs(w->pcMain), ClassTabs(w, c.hidden));
        EXPECT_TRUE(w->pcMain->TabVisible(w->pcMain->ActivePageIndex())) << "a shown tab is active";
        for (int kind : c.hidden)
            if (w->KindFrames[kind]) {
                // A hidden kind keeps its frame object, but its grid has at most a heading row: no
                // pupils are loaded for it.
                EXPECT_LE(w->KindFrames[kind]->grGrid->RowCount(), 1) << kind;
                // KindGrid answers null for a hidden kind even though KindFrames still holds the
                // frame. Code that wants a kind in use has to ask KindGrid.
                EXPECT_EQ(w->KindGrid(kind), nullptr) << kind;
            }
        // Credits average over the grades tab only when it is shown.
        EXPECT_EQ(w->frqovCarClsCre->LinkedGradesGrid.data(),
                  c.hidden.contains(0) ? nullptr : w->frqovCarClsVot->grGrid);
        Close(w);
    }
}

// Draws the grades grid to an image and compares the colour of each cell's left edge with what the
// records say, first with the outlines on and then off, when no cell may be green.
TEST_F(CarClsTest, GreenOutlinesWhereGradeAndProposalDiffer)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    // A large window brings more cells wholly into the viewport; those cut off or scrolled away
    // are skipped and prove nothing.
    main->resize(1600, 1000);
    FlushDeletes();
    TqurStringGrid* grades = w->frqovCarClsVot->grGrid;
    TqurStringGrid* proposals = w->frqovCarClsVtp->grGrid;
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        w->SetEvContr(on);
        const QImage shot = grades->viewport()->grab().toImage();
        int differing = 0;
        for (int r = grades->nRowIntest; r < grades->RowCount(); ++r)
            for (int c = grades->nColIntest; c < grades->ColCount(); ++c) {
                // An empty rectangle, or one not entirely inside the image, belongs to a cell that
                // is not fully visible, and its pixels cannot be read.
                const QRect rect = grades->CellRect(c, r);
                // The current cell is drawn over by its focus.
                if (rect.isEmpty() || !shot.rect().contains(rect) || (c == grades->Col() && r == grades->Row()))
                    continue;
                // Grades and proposals share the same layout, so the same column and row address
                // the same pupil, subject and component in both grids.
                const auto g = grades->Objects<TRecVot>(c, r);
                const auto p = proposals->Objects<TRecVot>(c, r);
                // A cell missing its record on either side does not count as different, so it must
                // have no outline.
                const bool differs = g && p && g->iValDato != p->iValDato;
                differing += differs ? 1 : 0;
                // One pixel is enough: the left border at half the cell's height, where an outline
                // passes and no corner is involved. The expected value is false throughout when
                // the outlines are off.
                EXPECT_EQ(shot.pixelColor(rect.left(), rect.center().y()) == QColor(Qt::green), on && differs)
                    << c << "," << r;
            }
        // Without a differing cell among those visible the comparison would pass with no outline
        // ever drawn.
        EXPECT_GT(differing, 0) << "the school has grades that differ from their proposals";
    }
}

// The same image check on the debts grid, where the outline depends on the record's own iDebId and
// not on a second grid.
TEST_F(CarClsTest, PurpleOutlinesOnStoredDebtsOnly)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Select(w, w->Tabs[7]));
    main->resize(1600, 1000);
    FlushDeletes();
    TqurStringGrid* debts = w->frqovCarClsDeb->grGrid;
    // The colour has to match exactly, as the pixel is compared for equality.
    const QColor purple(128, 0, 128);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        w->SetEvMatDeb(on);
        const QImage shot = debts->viewport()->grab().toImage();
        int stored = 0, unstored = 0;
        for (int r = debts->nRowIntest; r < debts->RowCount(); ++r)
            for (int c = debts->nColIntest; c < debts->ColCount(); ++c) {
                const QRect rect = debts->CellRect(c, r);
                if (rect.isEmpty() || !shot.rect().contains(rect) || (c == debts->Col() && r == debts->Row()))
                    continue;
                const auto debt = debts->Objects<TRecDeb>(c, r);
                if (!debt)
                    continue;
                (debt->iDebId != 0 ? stored : unstored) += 1;
                // A record may exist without a stored debt: iDebId is then 0 and the cell must
                // stay without its outline, also with the outlines switched on.
                EXPECT_EQ(shot.pixelColor(rect.left(), rect.center().y()) == purple, on && debt->iDebId != 0)
                    << c << "," << r;
            }
        // Both counters must be above zero, or one half of the rule would have gone unchecked.
        EXPECT_GT(stored, 0) << "the class has stored debts";
        EXPECT_GT(unstored, 0) << "and cells without one";
    }
}

// Types a value the frame refuses, tries to leave the page with the mouse, then empties the cell
// and tries again. The kinds in the table are the ones whose page change is checked against the
// cell being edited.
TEST_F(CarClsTest, TabChangeRefusedOverAnInvalidCellOfTheSixCheckedFrames)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    struct Case {
        int kind;
        const char* invalid;
    };
    // Each value is wrong for its own kind: a grade outside the levels, letters where a number is
    // due, a text the help column does not take.
    const Case cases[] = {{0, "11"}, {1, "11"}, {2, "zz"}, {3, "x"}, {4, "abcdef"}, {6, "x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(Select(w, w->Tabs[c.kind]));
        TqurStringGrid* grid = w->KindFrames[c.kind]->grGrid;
        // Credits are found through their own search because their cells hold TRecCre records; the
        // other kinds listed share TRecVot.
        const auto [col, row] = c.kind == 6 ? CreditCell(grid) : FreeCell<TRecVot>(grid);
        ASSERT_GE(col, 0);
        TypeInto(grid, col, row, QString::fromLatin1(c.invalid));
        boxes->Clear();
        QTabBar* bar = w->pcMain->TabBar();
        // A click on the tab bar, not Select, so that the refusal is tried along the user's path.
        // The target is the notes tab, which is not among the checked kinds and so can be left
        // freely in the next case.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pcMain->IndexOf(w->Tabs[5])).center());
        // The page must stay and a single message appear; two would mean that the change was
        // checked twice.
        EXPECT_EQ(w->ActiveTabKind(), c.kind);
        ASSERT_EQ(boxes->Count(), 1);
        EXPECT_TRUE(boxes->Last().text.startsWith(
            QStringLiteral("Attenzione!\r\rImpossibile cambiare pagina.\r\rDato non valido: ")))
            << boxes->Last().text.toStdString();
        // The refused text is still in the open editor. An empty cell is a valid entry, so the
        // same click now succeeds.
        ClearCell(grid);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pcMain->IndexOf(w->Tabs[5])).center());
        EXPECT_EQ(w->ActiveTabKind(), 5) << "an emptied cell lets the page change";
    }
}

// Runs the same three modified kinds through the three answers of the save dialog, checking the
// files, the open flags, the value picker and the remaining windows after each.
TEST_F(CarClsTest, ClosingAsTheUserAnswers)
{
    struct Case {
        const char* name;
        std::function<void(TfmqovCarSave*)> answer;
        bool closes;
        QStringList written;
    };
    const Case cases[] = {
        {"Salva, absences unticked",
         [](TfmqovCarSave* d) {
             // Unticking a kind leaves it out of the save but does not keep the window open:
             // ClsAss.xml stays as it was and the window closes.
             d->cbAss->setChecked(false);
             QTest::mouseClick(d->buOk, Qt::LeftButton);
         },
         true, {QStringLiteral("ClsVot.xml"), QStringLiteral("ClsCre.xml")}},
        {"Non salvare", [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); }, true, {}},
        {"Annulla", [](TfmqovCarSave* d) { QTest::mouseClick(d->buCancel, Qt::LeftButton); }, false, {}},
    };
    Start(QStringLiteral("Scrutinio"));
    const QStringList names{QStringLiteral("ClsVot.xml"), QStringLiteral("ClsAss.xml"), QStringLiteral("ClsCre.xml")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reuses a window left open by an earlier case, otherwise opens a new one; each case
        // starts from a window without changes.
        TfmqovCarCls* w = ClassWindow() ? ClassWindow() : OpenClass();
        ASSERT_NE(w, nullptr);
        // Grades, absences and credits changed; the picker open.
        const Changed changed = ChangeGradesAbsencesCredits(w);
        TqurStringGrid* vot = changed.vot;
        const auto [vc, vr] = changed.votCell;
        w->frqovCarClsVot->aFormSel->trigger();
        ASSERT_TRUE(dmqovActivations()->PickerOpen);
        // Taken after the typing, which writes nothing to the files. A difference found later is
        // therefore the work of the closing alone.
        const auto before = Files(names);

        boxes->Clear();
        QStringList ticked;
        QStringList offered;
        // The first function looks at the dialog before the second answers it, so the ticks
        // recorded are the dialog's own proposal. That is why "Assenze" is expected even in the
        // case that unticks it.
        AnswerSave(
            [&](TfmqovCarSave* d) {
                ticked = Ticked(d);
                for (QCheckBox* b : d->findChildren<QCheckBox*>())
                    offered.append(b->objectName());
            },
            c.answer);
        // Close() reports whether the window agreed to close. After a true result w and its grids
        // must not be used, so the checks on the grid below are kept for the case that refuses.
        const bool closed = w->Close();
        FlushDeletes();
        EXPECT_EQ(ticked, (QStringList{QStringLiteral("Voti"), QStringLiteral("Assenze"), QStringLiteral("Crediti")}));
        // All the kinds are offered as boxes, changed or not; only the changed ones come ticked.
        EXPECT_EQ(offered.size(), 10) << "all ten kinds";
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(dmqovActivations()->ClassWindowOpen, !c.closes);
        // The picker goes with the class window: it closes when the window does and stays when the
        // closing is refused.
        EXPECT_EQ(dmqovActivations()->PickerOpen, !c.closes);
        EXPECT_EQ(main->MDIChildCount(), c.closes ? 0 : 1);
        const auto after = Files(names);
        for (const QString& n : names)
            EXPECT_EQ(after[n] != before[n], c.written.contains(n)) << n.toStdString();
        if (!c.closes) {
            // A refused closing leaves the typed grade in its cell and the grid still marked as
            // modified.
            EXPECT_EQ(vot->Cells(vc, vr), QStringLiteral("7"));
            EXPECT_TRUE(vot->Modificato);
            // Left as the next case finds it: nothing changed.
            AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); });
            Close(w);
        }
    }
}

// Makes the second of three saves fail and checks where the sequence stopped: what came before is
// written and no longer marked, what failed or came after is untouched and still marked.
TEST_F(CarClsTest, FailingSaveStopsInTheSaveOrderAndKeepsTheWindow)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    const auto [vot, ass, cre, votCell] = ChangeGradesAbsencesCredits(w);
    // The absences file loses a column under the window: its save fails.
    const QByteArray absences = WithoutColumn(ReadBytes(WorkPath(QStringLiteral("ClsAss.xml"))), QStringLiteral("iValId"));
    WriteWorkFile(QStringLiteral("ClsAss.xml"), absences);
    // The absences are compared with the bytes written here, the other two files with this
    // snapshot.
    const auto before = Files({QStringLiteral("ClsVot.xml"), QStringLiteral("ClsCre.xml")});

    boxes->Clear();
    AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buOk, Qt::LeftButton); });
    // One failed kind is enough to refuse the closing, so the user does not lose the entries that
    // could not be written.
    EXPECT_FALSE(w->Close());
    FlushDeletes();
    ASSERT_EQ(boxes->Count(), 1);
    EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Error);
    EXPECT_TRUE(dmqovActivations()->ClassWindowOpen);
    EXPECT_NE(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))), before[QStringLiteral("ClsVot.xml")])
        << "grades come before absences";
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsAss.xml"))), absences);
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsCre.xml"))), before[QStringLiteral("ClsCre.xml")])
        << "credits come after absences: not reached";
    // The marks are taken off kind by kind as each save succeeds, so a second attempt would offer
    // only what is still missing.
    EXPECT_FALSE(vot->Modificato);
    EXPECT_TRUE(ass->Modificato);
    EXPECT_TRUE(cre->Modificato);
}

// Backspace on a selected, filled cell of each frame of the class window that gives it its own handling (the grid
// takes no typing there: the frame clears the value the cell shows), and of the credits, whose numbers are typed:
// there the grid opens the cell's editor with its text selected and Backspace empties it.
TEST_F(CarClsTest, BackspaceOnAFilledCellOfEachFrame)
{
    struct Case {
        const char* name;
        int kind;
        bool typed;  // the grid takes typing: the editor opens (a value is typed there first)
        // Asks the record, since an emptied cell text alone would not show that the value behind
        // it is gone.
        std::function<bool(TfrqovCarBs&, int col, int row)> cleared;  // the record holds no value any more
    };
    const Case cases[] = {
        {"notes", 5, false,
         [](TfrqovCarBs& f, int c, int r) { return f.grGrid->Objects<TRecNot>(c, r)->bNotNota.trimmed().isEmpty(); }},
        {"debts", 7, false,
         [](TfrqovCarBs& f, int c, int r) {
             // Both the id and the description of the type must be gone; a description left behind
             // would be shown again at the next repaint.
             const auto rec = f.grGrid->Objects<TRecDeb>(c, r);
             return rec && rec->iDtpDtdId == 0 && rec->sDtdLDesc.isEmpty();
         }},
        {"outcome", 9, false,
         [](TfrqovCarBs& f, int, int r) { return static_cast<TfrqovCarFin&>(f).RecordAt(r)->iPosFinId == 0; }},
        {"judgement", 8, false,
         [](TfrqovCarBs& f, int, int r) {
             return static_cast<TfrqovCarGdz&>(f).RecordAt(r)->bGdzGiudizio.join(QString()).trimmed().isEmpty();
         }},
        {"credits", 6, true,
         [](TfrqovCarBs& f, int c, int r) { return f.grGrid->Objects<TRecCre>(c, r)->iCreCredito == 0; }},
    };
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Select(w, w->Tabs[c.kind]));
        TfrqovCarBs& frame = *w->KindFrames[c.kind];
        TqurStringGrid* grid = frame.grGrid;
        // Credits may all be empty, so one is typed first. Moving down takes the 5 over, and the
        // mark is then reset so that the later check sees only what Backspace does.
        if (c.typed) {
            const auto [tc, tr] = CreditCell(grid);
            TypeInto(grid, tc, tr, QStringLiteral("5"));
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_Down);
            ASSERT_EQ(grid->Row(), tr + 1);
            grid->Modificato = false;
        }
        // The first filled cell the pupil takes.
        int col = -1, row = -1;
        // Both loops stop as soon as col is set. Locked cells are skipped because an edit there
        // would be refused, and for the credits the record must also belong to a situation, as in
        // CreditCell.
        for (int r = grid->nRowIntest; r < grid->RowCount() && col < 0; ++r)
            for (int k = grid->nColIntest; k < grid->ColCount() && col < 0; ++k)
                if (!grid->Cells(k, r).trimmed().isEmpty() && !grid->IsLockedCell(k, r)
                    && (c.kind != 6 || grid->Objects<TRecCre>(k, r)->iSitId != 0)) {
                    col = k;
                    row = r;
                }
        ASSERT_GE(col, 0) << "a filled cell";
        ASSERT_TRUE(grid->FocusCell(col, row));
        // The key is sent to the grid, so the grid must have the keyboard; the editor is expected
        // to be closed until the key arrives.
        grid->setFocus();
        ASSERT_FALSE(grid->Modificato);
        QTest::keyClick(grid, Qt::Key_Backspace);
        // Tells the two ways apart: with typing allowed the editor is open and empty, elsewhere
        // the frame has cleared the value with no editor.
        EXPECT_EQ(grid->EditorMode(), c.typed);
        EXPECT_EQ(grid->Cells(col, row), QString());
        EXPECT_TRUE(grid->Modificato);
        if (c.typed) {
            // An open editor has not yet changed the record. Leaving the cell takes the empty text
            // over, which the credit record then holds as 0.
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_Down);  // the emptied number taken as the cell is left
            EXPECT_EQ(grid->Row(), row + 1);
        }
        EXPECT_TRUE(c.cleared(frame, col, row));
    }
}

// The tabs show outcome before credits, and the save has to follow the same order. The credits are
// made to fail, so a written outcome file proves that the outcome came first.
TEST_F(CarClsTest, OutcomeComesBeforeCreditsInTheSaveOrder)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    // The first pupil's stored outcome emptied with Backspace.
    ASSERT_TRUE(Select(w, w->Tabs[9]));
    TqurStringGrid* fin = w->frqovCarClsFin->grGrid;
    // The pupil is looked up by id, not assumed to be on the first data row.
    const int row = RowOf(fin, 2001);
    ASSERT_GE(row, 0);
    EXPECT_EQ(fin->Cells(1, row), QStringLiteral("Ammesso"));
    ASSERT_TRUE(fin->FocusCell(1, row));
    QTest::keyClick(fin, Qt::Key_Backspace);
    ASSERT_TRUE(fin->Modificato);
    ASSERT_TRUE(Select(w, w->Tabs[6]));
    TqurStringGrid* cre = w->frqovCarClsCre->grGrid;
    const auto [cc, cr] = CreditCell(cre);
    TypeInto(cre, cc, cr, QStringLiteral("5"));
    // The credits file cannot be written: a folder stands in its place.
    const QByteArray outcomes = ReadBytes(WorkPath(QStringLiteral("ClsFin.xml")));
    // A folder of the same name makes the file impossible to open for writing, while the outcome
    // file beside it stays writable.
    ASSERT_TRUE(QFile::remove(WorkPath(QStringLiteral("ClsCre.xml"))));
    ASSERT_TRUE(QDir().mkpath(WorkPath(QStringLiteral("ClsCre.xml"))));

    boxes->Clear();
    QStringList ticked;
    AnswerSave([&](TfmqovCarSave* d) { ticked = Ticked(d); },
               [](TfmqovCarSave* d) { QTest::mouseClick(d->buOk, Qt::LeftButton); });
    EXPECT_FALSE(w->Close());
    FlushDeletes();
    // The names come in the dialog's order, outcome before credits, although the kind numbers are
    // 9 and 6.
    EXPECT_EQ(ticked, (QStringList{QStringLiteral("Esito finale"), QStringLiteral("Crediti")}));
    ASSERT_EQ(boxes->Count(), 1);
    EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Error);
    EXPECT_NE(ReadBytes(WorkPath(QStringLiteral("ClsFin.xml"))), outcomes) << "the outcome saved first";
    EXPECT_FALSE(fin->Modificato);
    EXPECT_TRUE(cre->Modificato);
    EXPECT_TRUE(dmqovActivations()->ClassWindowOpen);
}

// Repeating the command while the class window is open does not make a second window: it settles
// the unsaved entries, then loads the same window again.
TEST_F(CarClsTest, SecondClassCommandSettlesTheOpenWindowFirst)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    TqurStringGrid* vot = w->frqovCarClsVot->grGrid;
    const auto [vc, vr] = FreeCell<TRecVot>(vot);
    const QString stored = vot->Cells(vc, vr);
    // Typing the value already shown would change nothing, so the new one depends on the old: a
    // stored "7" becomes "8", any other becomes "7".
    TypeInto(vot, vc, vr, stored == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7"));
    const QString typed = vot->Cells(vc, vr);
    const QByteArray grades = ReadBytes(WorkPath(QStringLiteral("ClsVot.xml")));

    AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buCancel, Qt::LeftButton); });
    dmqovActivations()->xafCarCls->Execute();
    FlushDeletes();
    EXPECT_EQ(ClassWindow(), w);
    EXPECT_EQ(vot->Cells(vc, vr), typed) << "\"Annulla\" refuses the command";
    EXPECT_TRUE(vot->Modificato);

    // "Non salvare" lets the command go on. The window object is the same, but its cells come from
    // the file again and the typed grade is gone.
    AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); });
    dmqovActivations()->xafCarCls->Execute();
    FlushDeletes();
    EXPECT_EQ(ClassWindow(), w);
    EXPECT_EQ(vot->Cells(vc, vr), stored) << "prepared again from the file";
    EXPECT_FALSE(vot->Modificato);
    // Neither answer writes the file, so the stored grade read back is the original one.
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))), grades);
    EXPECT_EQ(main->MDIChildCount(), 1);
}

// Runs the action that replaces the class's grades with the proposed ones and compares the two
// grids cell by cell afterwards.
TEST_F(CarClsTest, PassOfProposedGradesForTheClass)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    boxes->Clear();
    // Queued before the trigger, because the question is asked and answered inside it.
    boxes->Answer(IDYES);
    w->frqovCarClsVot->aPass->trigger();
    ASSERT_EQ(boxes->Count(), 1);
    EXPECT_EQ(boxes->Last().text, QStringLiteral("Attenzione!\r\rQuesta procedura sostituirà i voti della classe con i "
                                                 "voti proposti.\r\rContinuare?"));
    TqurStringGrid* grades = w->frqovCarClsVot->grGrid;
    TqurStringGrid* proposals = w->frqovCarClsVtp->grGrid;
    int compared = 0;
    // Cells whose proposal is missing or has no text are left out: nothing is expected of the
    // grade there. The counter makes sure that some cells were really compared.
    for (int r = grades->nRowIntest; r < grades->RowCount(); ++r)
        for (int c = grades->nColIntest; c < grades->ColCount(); ++c)
            if (auto p = proposals->Objects<TRecVot>(c, r); p && !p->sValSDesc.isEmpty()) {
                EXPECT_EQ(grades->Cells(c, r), p->sValSDesc) << c << "," << r;
                ++compared;
            }
    EXPECT_GT(compared, 0);
}

// ---- single-pupil window

// Ctrl+F4 after a click on "Salva griglia" in the single-pupil window, the grades not saved: the question the
// button showed is gone and no window of the program is active (no window manager hands the activation back), yet
// the keyboard is the grid's again and the window asks through its save dialog.
TEST_F(CarClsTest, CtrlF4AfterSalvaGrigliaInTheSingleWindow)
{
    Start(QStringLiteral("Scrutinio"));
    // Drive supplies what a user would do in the modal window that the command runs. Here the
    // chooser's first proposal is accepted as it stands.
    runs->Drive([](QObject* window) {
        auto* chooser = qobject_cast<TfmQovSelCarClsAlu*>(window);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return 2;
        QTest::mouseClick(chooser->buOk, Qt::LeftButton);
        // 0 while the chooser is still on screen, so its result is handed over only when the click
        // has really closed it.
        return chooser->isVisible() ? 0 : chooser->result();
    });
    dmqovActivations()->xafCarSng->Execute();
    FlushDeletes();
    TfmqovCarSng* s = SingleWindow();
    ASSERT_NE(s, nullptr);
    TfrqovCarBs* frame = s->KindFrames[0];
    TqurStringGrid* grid = frame->grGrid;
    const auto [c, r] = FreeCell<TRecVot>(grid);
    ASSERT_GE(c, 0);
    TypeInto(grid, c, r, grid->Cells(c, r) == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7"));
    // Return takes the typed grade over, leaving the entry in the grid and not in a half-finished
    // editor when the button is clicked.
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    auto* save = frame->findChild<QToolButton*>(QStringLiteral("tbSave"));
    ASSERT_NE(save, nullptr);
    {
        // The responder holds for this block only. It answers the button's question with No; the
        // closing further on must then ask through the save dialog, not through this answer.
        const MessageBoxes::ScopedResponder answer([](const MessageBoxes::Request&) {
            BoxTakesAndLeavesTheActivation();
            return IDNO;
        });
        QTest::mouseClick(save, Qt::LeftButton);
        FlushDeletes();
    }
    ASSERT_TRUE(grid->Modificato);
    QWidget* focus = QApplication::focusWidget();
    // Either widget will do: the editor belongs to the grid, and keys sent to it still act on the
    // grid's cell.
    EXPECT_TRUE(focus == grid || focus == grid->InplaceEditor()) << (focus ? focus->metaObject()->className() : "none");
    BoxTakesAndLeavesTheActivation();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QStringList ticked;
    AnswerSave([&](TfmqovCarSave* d) { ticked = Ticked(d); },
               [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); });
    // Sent to the main window's native window and not to a widget, since with no active window
    // there is no widget that could stand for the user's target. The key then has to find its own
    // way to the child window.
    QTest::keyClick(main->windowHandle(), Qt::Key_F4, Qt::ControlModifier);
    FlushDeletes();
    EXPECT_EQ(ticked, QStringList{QStringLiteral("Voti")});
    EXPECT_FALSE(dmqovActivations()->SingleWindowOpen);
}

// Chooses the second pupil in the chooser and checks session, captions, tabs and frames of the
// window that opens.
TEST_F(CarClsTest, SingleWindowFromThePupilChooser)
{
    Start(QStringLiteral("Scrutinio"));
    runs->Drive([](QObject* window) {
        auto* chooser = qobject_cast<TfmQovSelCarClsAlu*>(window);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return 2;
        // One step down from the first pupil, which makes 2002 the pupil expected below.
        QTest::keyClick(chooser->frqovSelClsAlu->grFrame, Qt::Key_Down);
        QTest::mouseClick(chooser->buOk, Qt::LeftButton);
        return chooser->isVisible() ? 0 : chooser->result();
    });
    dmqovActivations()->xafCarSng->Execute();
    FlushDeletes();
    TfmqovCarSng* s = SingleWindow();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
    EXPECT_TRUE(dmqovActivations()->SingleWindowOpen);
    EXPECT_EQ(s->Session.SitId, 2002);
    EXPECT_EQ(s->windowTitle(), Dm().PupilCaption);
    EXPECT_TRUE(s->windowTitle().contains(QStringLiteral("Barbieri Luca"))) << s->windowTitle().toStdString();
    ASSERT_TRUE(s->SubWindow());
    EXPECT_TRUE(s->SubWindow()->isMaximized());
    QStringList expected{QStringLiteral("Voti"), QStringLiteral("Voti proposti"), QStringLiteral("Tassonomie"),
                         QStringLiteral("Assenze"), QStringLiteral("Aiuti"), QStringLiteral("Note")};
    // Debts and the final page may be absent from the window, so they are expected only when their
    // pages exist. Judgement and outcome, two tabs in the class window, are the one tab "Finale"
    // here.
    if (s->tsDeb)
        expected.append(QStringLiteral("Debiti"));
    if (s->tsGdzFin)
        expected.append(QStringLiteral("Finale"));
    expected.append(QStringLiteral("Crediti"));
    EXPECT_EQ(VisibleTabs(s->pcMain), expected);
    for (TfrqovCarBs* frame : s->KindFrames)
        if (frame) {
            EXPECT_EQ(frame->WindowKind, 1);
            EXPECT_EQ(frame->laNameCaption->text(), QStringLiteral("Barbieri Luca"));
        }
    // The single window's credits are linked to its own grades grid, not to that of a class
    // window.
    EXPECT_EQ(s->frqovCarSngCre->LinkedGradesGrid, s->frqovCarSngVot->grGrid);
    // "Finale" holds the outcome frame (its list of outcomes for the pupil).
    ASSERT_TRUE(Select(s, s->tsGdzFin));
    EXPECT_TRUE(s->frqovCarSngFin->isVisible());
    EXPECT_EQ(s->frqovCarSngFin->parentWidget(), s->tsGdzFin);
    // Two kinds live on the page, but one number has to be reported: the judgement (8) when its
    // frame exists, otherwise the outcome (9).
    EXPECT_EQ(s->ActiveTabKind(), s->KindFrames[8] ? 8 : 9);
    EXPECT_TRUE(s->tbNext->isVisible());
    EXPECT_EQ(s->tbPrior->toolTip(), QStringLiteral("Alunno precedente"));
    EXPECT_EQ(s->tbNext->toolTip(), QStringLiteral("Alunno successivo"));
    EXPECT_FALSE(s->tbNext->icon().isNull());

    // Closed: the flag down, the debts year back on the session's.
    Dm().ViewAnsId = 99;
    // The year being viewed was set to 99 just before, a value that differs from the session's, so
    // the check after the closing shows that it was really put back.
    Close(s);
    EXPECT_FALSE(dmqovActivations()->SingleWindowOpen);
    EXPECT_EQ(Dm().ViewAnsId, Dm().AnsId);
}

// Enables the final kinds in the session data by hand and checks that the teachers' mode still
// hides their pages: the mode decides, not the flags alone.
TEST_F(CarClsTest, SingleWindowInTheTeachersModeHasNoCreditsOrFinalPage)
{
    Start(QStringLiteral("Docente"));
    TfmqovCarSng* s = nullptr;
    // The session, the person and the pupil are set directly in place of a chooser. In this
    // school's data the person's id is the pupil's less 1000, so 1002 goes with 2002.
    Dm().OpenClassSession(kClass3A);
    Dm().AnaId = 1002;
    Dm().OpenPupil(2002);
    // Every kind enabled as a sibling session would have it.
    Dm().ExpEsi = Dm().ExpCre = Dm().ExpGdz = Dm().ExpDeb = 1;
    // With this flag up the command takes the pupil already set and runs no chooser. It is lowered
    // again right after, or a later command would skip its chooser as well.
    dmqovActivations()->SingleFromFrame = true;
    dmqovActivations()->xafCarSng->Execute();
    dmqovActivations()->SingleFromFrame = false;
    FlushDeletes();
    s = SingleWindow();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->pcMain->TabVisible(s->pcMain->IndexOf(s->tsCre)));
    // Hidden and disabled are two separate states of a page; both are needed so that it cannot be
    // reached by other means than its tab.
    EXPECT_FALSE(s->pcMain->PageEnabled(s->pcMain->IndexOf(s->tsCre)));
    for (QWidget* page : {s->tsDeb, s->tsGdzFin})
        if (page) {
            EXPECT_FALSE(s->pcMain->TabVisible(s->pcMain->IndexOf(page)));
        }
    EXPECT_TRUE(s->pcMain->TabVisible(s->pcMain->IndexOf(s->tsVot)));
}

// Follows one pupil from the class window to the single one and back: the row shown, the class
// window locked meanwhile, a saved grade returned to its row, the lock lifted on closing.
TEST_F(CarClsTest, SingleWindowFromAClassFrameCopiesTheRowAndLocksTheClass)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    // The second pupil; the notes tab picks the notes page of the single window.
    TfmqovCarSng* s = OpenSingleFrom(w, 5, 2002);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(runs->Count(), 0) << "no chooser";
    EXPECT_TRUE(dmqovActivations()->ClassWindowOpen);
    EXPECT_TRUE(dmqovActivations()->SingleWindowOpen);
    EXPECT_EQ(s->Session.SitId, 2002);
    EXPECT_EQ(s->pcMain->ActivePage(), s->tsNot);
    // The class window remembers the kind and the row the single window was opened from.
    EXPECT_EQ(w->SingleKind, 5);
    EXPECT_EQ(w->SingleRow, RowOf(w->frqovCarClsNot->grGrid, 2002));
    // The class window is read-only while the single window is open.
    for (TfrqovCarBs* frame : w->KindFrames)
        if (frame && frame->DataKind <= 4) {
            // Looks at kinds 0 to 4, whose cells are typed in; for notes, debts, outcome and
            // judgement the grid takes no typing in the first place.
            EXPECT_FALSE(frame->grGrid->Options() & goEditing) << frame->objectName().toStdString();
        }
    EXPECT_FALSE(w->frqovCarClsVot->aSave->isEnabled());

    // The single window's grades are the class window's row.
    TqurStringGrid* classGrades = w->frqovCarClsVot->grGrid;
    const int classRow = RowOf(classGrades, 2002);
    // The row of one grid is spread over rows and columns of the other, so the texts are gathered
    // from both and sorted before they are compared.
    QStringList classTexts, singleTexts;
    for (int c = classGrades->nColIntest; c < classGrades->ColCount(); ++c)
        if (!classGrades->Cells(c, classRow).isEmpty())
            classTexts.append(classGrades->Cells(c, classRow));
    TqurStringGrid* single = s->frqovCarSngVot->grGrid;
    for (int r = single->nRowIntest; r < single->RowCount(); ++r)
        for (int c = single->nColIntest; c < single->ColCount(); ++c)
            if (!single->Cells(c, r).isEmpty())
                singleTexts.append(single->Cells(c, r));
    classTexts.sort();
    singleTexts.sort();
    EXPECT_EQ(singleTexts, classTexts);
    EXPECT_FALSE(classTexts.isEmpty());

    // A grade saved in the single window comes back into the class window's row.
    ASSERT_TRUE(Select(s, s->tsVot));
    const auto [c, r] = FreeCell<TRecVot>(single);
    ASSERT_GE(c, 0);
    // Differs from what the cell shows, so that the save has something to write: a "9" becomes
    // "4", anything else "9".
    const QString typed = single->Cells(c, r) == QStringLiteral("9") ? QStringLiteral("4") : QStringLiteral("9");
    TypeInto(single, c, r, typed);
    const auto rec = single->Objects<TRecVot>(c, r);
    boxes->Answer(IDYES);
    s->frqovCarSngVot->aSave->trigger();
    EXPECT_FALSE(single->Modificato);
    const auto subject = single->Objects<TRecMat>(0, r);
    ASSERT_NE(subject, nullptr);
    bool found = false;
    // A subject can take several columns, one per component, so the column is accepted only when
    // it has both the same subject and the saved grade.
    for (int cc = classGrades->nColIntest; cc < classGrades->ColCount(); ++cc)
        if (auto m = classGrades->Objects<TRecMat>(cc, 0); m && m->iId == subject->iId
            && classGrades->Cells(cc, classRow) == typed)
            found = true;
    EXPECT_TRUE(found) << "the class window's row shows the saved grade";
    // The copy into the class grid is not an edit of its own: the value is already in the file,
    // and a mark here would make the class window ask about it on closing.
    EXPECT_FALSE(classGrades->Modificato);

    // Closed: the class window takes entries again.
    Close(s);
    // The lock ends with the single window: typing and the save action are both back.
    EXPECT_FALSE(dmqovActivations()->SingleWindowOpen);
    EXPECT_TRUE(w->frqovCarClsVot->grGrid->Options() & goEditing);
    EXPECT_TRUE(w->frqovCarClsVot->aSave->isEnabled());
}

std::vector<CopyKind> CarClsTest::CopyKinds()
{
    std::vector<CopyKind> kinds;
    // Kinds 0 to 4 share the TRecVot record and one way of typing. They differ in the place of the
    // cell and in the text that is valid.
    for (int k = 0; k <= 4; ++k)
        kinds.push_back(
            {k, OpenCellOfRow<TRecVot>,
             [k](TqurStringGrid& single, TqurStringGrid& cls, QPoint at) {
                 // Grades, proposals and taxonomies (0 to 2) have a column per component in the
                 // single window; absences and helps have one value per subject.
                 return SingleCellOfSubject(single, cls, at, k <= 2);
             },
             [k](TfrqovCarBs& frame, QPoint at, int n) {
                 TqurStringGrid* grid = frame.grGrid;
                 // Absences need a number and helps a short text: the first absences pass, n = 13,
                 // types 23 and the first helps pass, n = 17, types "x17".
                 QString text = k == 3 ? QString::number(10 + n) : QStringLiteral("x%1").arg(n);
                 if (k <= 2) {
                     // A level of the cell's scale other than the one shown.
                     const auto cmp = grid->ComponentOf(at.x(), at.y());
                     // The levels depend on the component's scale, so a cell without a component
                     // could not be given a valid text.
                     ASSERT_TRUE(cmp);
                     TDataSet& levels = *static_cast<TfrqovCarVot&>(frame).scdLivelli;
                     QStringList texts;
                     for (levels.First(); !levels.Eof(); levels.Next())
                         if (levels.FieldByName(QStringLiteral("iCmpScaId"))->AsInteger() == cmp->iCmpScaId)
                             texts.append(levels.FieldByName(QStringLiteral("sValSDesc"))->AsString());
                     // Without the level already shown, whichever text is picked changes the cell.
                     // Typing the same one would not leave an unsaved entry.
                     texts.removeAll(grid->Cells(at.x(), at.y()));
                     ASSERT_FALSE(texts.isEmpty());
                     // Wraps round the list: with three texts left, n = 4 takes index 1.
                     text = texts[n % texts.size()];
                 }
                 TypeInto(grid, at.x(), at.y(), text);
                 // Takes the text from the editor into the record, as leaving the cell would. The
                 // value is read from the record, which would otherwise still hold the old level.
                 ASSERT_TRUE(frame.ValidateCurrentCell(QStringLiteral("test")));
             },
             [](TfrqovCarBs& frame, QPoint at) {
                 const auto rec = frame.grGrid->Objects<TRecVot>(at.x(), at.y());
                 return rec ? rec->sValSDesc : QStringLiteral("(none)");
             }});
    // Notes, as the picker writes them: the record and the cells.
    kinds.push_back(
        {5, OpenCellOfRow<TRecNot>,
         [](TqurStringGrid& single, TqurStringGrid& cls, QPoint at) {
             return SingleCellOfSubject(single, cls, at, false);
         },
         [](TfrqovCarBs& frame, QPoint at, int n) {
             auto& notes = static_cast<TfrqovCarNot&>(frame);
             const auto note = notes.NoteAt(at.x(), at.y());
             ASSERT_TRUE(note);
             note->bNotNota = QStringLiteral("Nota %1").arg(n);
             // Stays within 1 to 28, so it is a day of any month. For n = 24 it gives the 25th,
             // and for the other pupil's 124 the 13th, so the two notes can be told apart.
             note->dNotData = EncodeDate(2026, 5, n % 28 + 1);
             note->iAnaId = 5001;
             note->sDocNome = QStringLiteral("Bianchi Maria Teresa");
             // The class grid redraws its notes in whatever view is chosen, while the single grid
             // has fixed columns for date, teacher and the mark that a note exists.
             if (notes.WindowKind == 0) {
                 notes.ShowNotesAs(notes.NoteView);
             } else {
                 notes.grGrid->SetCells(1, at.y(), DateToStr(note->dNotData));
                 notes.grGrid->SetCells(2, at.y(), note->sDocNome);
                 notes.grGrid->SetCells(3, at.y(), QStringLiteral("Si"));
             }
             // Writing to a record does not mark the grid, so the mark is set here as an edit by
             // the user would.
             notes.grGrid->Modificato = true;
         },
         [](TfrqovCarBs& frame, QPoint at) {
             const auto note = static_cast<TfrqovCarNot&>(frame).NoteAt(at.x(), at.y());
             return note ? QStringLiteral("%1|%2|%3").arg(note->bNotNota, DateToStr(note->dNotData), note->sDocNome)
                         : QStringLiteral("(none)");
         }});
    // Credits: a year's attributed credit.
    kinds.push_back(
        {6,
         [](TqurStringGrid& cls, int row) {
             // The years are columns in the class grid and rows in the single one. The class
             // column is therefore used as the row there, with the attributed credit in column 1.
             for (int c = cls.nColIntest; c < cls.ColCount(); ++c)
                 if (const auto rec = cls.Objects<TRecCre>(c, row); rec && rec->iSitId != 0)
                     return QPoint(c, row);
             return QPoint(-1, -1);
         },
         [](TqurStringGrid&, TqurStringGrid&, QPoint at) { return QPoint(1, at.x()); },
         [](TfrqovCarBs& frame, QPoint at, int n) {
             const auto rec = frame.grGrid->Objects<TRecCre>(at.x(), at.y());
             ASSERT_TRUE(rec);
             // Different on each pass: the credit passes run from n = 25 to 28 and give 35 to 38.
             rec->iCreCredito = 10 + n;
             frame.grGrid->Modificato = true;
         },
         [](TfrqovCarBs& frame, QPoint at) {
             const auto rec = frame.grGrid->Objects<TRecCre>(at.x(), at.y());
             return rec ? QString::number(rec->iCreCredito) : QStringLiteral("(none)");
         }});
    // Debts: the type and the date it was assigned.
    kinds.push_back(
        {7, OpenCellOfRow<TRecDeb>,
         [](TqurStringGrid& single, TqurStringGrid& cls, QPoint at) {
             return SingleCellOfSubject(single, cls, at, false);
         },
         [](TfrqovCarBs& frame, QPoint at, int n) {
             const auto rec = static_cast<TfrqovCarDeb&>(frame).RecordAt(at.x(), at.y());
             ASSERT_TRUE(rec);
             // Id and description are set as a pair; the comparison reads the description and the
             // date.
             rec->iDtpDtdId = 2;
             rec->sDtdLDesc = QStringLiteral("Lacune lievi");
             // The same wrapping as for the notes: n = 32 gives the 5th and the other pupil's 132
             // the 21st.
             rec->dDebAttr = EncodeDate(2026, 6, n % 28 + 1);
             frame.grGrid->Modificato = true;
         },
         [](TfrqovCarBs& frame, QPoint at) {
             const auto rec = static_cast<TfrqovCarDeb&>(frame).RecordAt(at.x(), at.y());
             return rec ? QStringLiteral("%1|%2").arg(rec->sDtdLDesc, DateToStr(rec->dDebAttr))
                        : QStringLiteral("(none)");
         }});
    // One entry per pupil (the judgement, the final outcome): the class row's record shown in its cell 1, a
    // control of its own in the single window.
    for (const PupilEntryKind& e : kPupilEntryKinds)
        kinds.push_back(
            {e.kind, [](TqurStringGrid&, int row) { return QPoint(1, row); },
             [](TqurStringGrid&, TqurStringGrid&, QPoint) { return QPoint(0, 0); },
             [e](TfrqovCarBs& frame, QPoint at, int n) {
                 // The single window has a control and no cell for these kinds, so the position is
                 // ignored. It is (0, 0) and not negative because the test takes a negative column
                 // for "not found".
                 if (frame.WindowKind == 1) {
                     e.setControl(frame, n);
                     return;
                 }
                 ASSERT_TRUE(e.setRecord(frame, at.y(), n));
                 // The record does not repaint the grid, so the cell's text is written beside it,
                 // as the user would see it.
                 frame.grGrid->SetCells(1, at.y(), e.text(n));
                 frame.grGrid->Modificato = true;
             },
             [e](TfrqovCarBs& frame, QPoint at) {
                 return frame.WindowKind == 1 ? e.control(frame) : e.record(frame, at.y());
             }});
    return kinds;
}

// Every kind of frame, both ways: the single-pupil window shows the class window's entries, saved or not; a save
// in it puts the saved entries into the class window, whose own save (with or without other unsaved entries of
// its own) then keeps them in the file.
TEST_F(CarClsTest, CopiesBetweenTheClassAndSinglePupilWindowsOfEveryKind)
{
    // Runs on across the whole test and is not reset per kind: ten kinds with four passes each
    // make 1 to 40, so an entry left from one pass does not look like that of the next.
    int n = 0;
    for (const CopyKind& k : CopyKinds())
        for (const bool fromClass : {true, false})
            for (const bool unsaved : {false, true}) {
                ++n;
                SCOPED_TRACE(QStringLiteral("kind %1, %2, %3")
                                 .arg(k.kind)
                                 .arg(fromClass ? u"class to single" : u"single to class")
                                 .arg(unsaved ? u"with unsaved entries" : u"without")
                                 .toStdString());
                // Each pass has its own program start and windows, so the unsaved marks and the
                // copies of one pass cannot reach another.
                Start(QStringLiteral("Scrutinio"));
                TfmqovCarCls* w = OpenClass();
                ASSERT_NE(w, nullptr);
                TfrqovCarBs* classFrame = w->KindFrames[k.kind];
                ASSERT_NE(classFrame, nullptr);
                ASSERT_TRUE(Select(w, w->Tabs[k.kind]));
                TqurStringGrid& cls = *classFrame->grGrid;
                const int row = RowOf(&cls, 2002);
                const QPoint at = k.classCell(cls, row);
                ASSERT_GE(at.x(), 0);
                // Another pupil's entry, edited in the class window and left unsaved.
                QPoint other(-1, -1);
                if (fromClass) {
                    k.edit(*classFrame, at, n);
                    // Saving clears the mark; without it the entry exists only in the class
                    // window's memory, and the single window has to show it all the same.
                    if (!unsaved)
                        classFrame->SaveData();
                    EXPECT_EQ(cls.Modificato, unsaved);
                } else if (unsaved) {
                    // A second pupil's entry, left unsaved while 2002 is edited in the single
                    // window. It has to survive both the copy back and the closing of that window.
                    other = k.classCell(cls, RowOf(&cls, 2003));
                    ASSERT_GE(other.x(), 0);
                    // 100 more than the pupil's own number, to keep the two entries apart in the
                    // kinds that write the number out.
                    k.edit(*classFrame, other, n + 100);
                }
                const QString otherValue = other.x() >= 0 ? k.value(*classFrame, other) : QString();

                TfmqovCarSng* s = OpenSingleFrom(w, k.kind, 2002);
                ASSERT_NE(s, nullptr);
                TfrqovCarBs* singleFrame = s->KindFrames[k.kind];
                ASSERT_NE(singleFrame, nullptr);
                // Computed while the class grid is at hand, since the class cell's headings say
                // which subject and component to look for.
                const QPoint sat = k.singleCell(*singleFrame->grGrid, cls, at);
                ASSERT_GE(sat.x(), 0);
                if (fromClass) {
                    EXPECT_EQ(k.value(*singleFrame, sat), k.value(*classFrame, at));
                    // Showing entries copied from the class window is no change made in the single
                    // one, even when they are not yet saved there.
                    EXPECT_FALSE(singleFrame->grGrid->Modificato);
                } else {
                    ASSERT_TRUE(Select(s, s->TabOf(k.kind)));
                    k.edit(*singleFrame, sat, n);
                    const QString saved = k.value(*singleFrame, sat);
                    // Saves through the frame directly, without the question that the action would
                    // ask.
                    singleFrame->SaveData();
                    EXPECT_EQ(k.value(*classFrame, at), saved) << "the class window shows the saved entry";
                    Close(s);
                    ASSERT_FALSE(dmqovActivations()->SingleWindowOpen);
                    // The returned entry neither sets the class window's mark nor clears it: it
                    // stays as the other pupil's edit left it.
                    EXPECT_EQ(cls.Modificato, unsaved) << "the class window's own entries stay unsaved";
                    if (unsaved) {
                        EXPECT_EQ(k.value(*classFrame, other), otherValue);
                    }
                    // The class window's save keeps both in the file.
                    classFrame->SaveData();
                    classFrame->Reload();
                    EXPECT_EQ(k.value(*classFrame, at), saved) << "read back from the file";
                    if (unsaved) {
                        EXPECT_EQ(k.value(*classFrame, other), otherValue) << "read back from the file";
                    }
                }
                // The main window, with the windows inside it, goes before the modules are reset,
                // because those windows work on the modules' data.
                main.reset();
                FlushDeletes();
                ResetModules();
            }
}

// The single window's "Finale" page gives its room to the judgement, the outcome list sitting under its frame's
// tool bar and name; the credit page's headings show whole in the font the grid draws them in.
TEST_F(CarClsTest, SingleWindowFinalAndCreditPagesShowTheirPartsWhole)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    TfmqovCarSng* s = OpenSingleFrom(w, 0, 2002);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(Select(s, s->tsGdzFin));
    FlushDeletes();
    TfrqovCarFin* fin = s->frqovCarSngFin;
    TfrqovCarGdz* gdz = s->frqovCarSngGdz;
    ASSERT_TRUE(fin->paEsito->isVisible());
    // Bar, name and list are measured in the frame's coordinates, so their edges can be compared
    // directly.
    const QRect bar = fin->xoaCustom->geometry();
    const QRect name = fin->paName->geometry();
    const QRect list = fin->paEsito->geometry();
    // QRect::bottom() is the last row inside the rectangle: a bar from 0 with height 30 ends at 29
    // and the name may start at 30. A step of 1 is therefore no gap at all.
    EXPECT_GE(name.top(), bar.bottom()) << "the name under the tool bar";
    EXPECT_GE(list.top(), name.bottom()) << "the list under the name";
    EXPECT_LE(list.top() - name.bottom(), 12) << "no gap between them";
    EXPECT_GT(gdz->meGiudizio->height(), fin->height()) << "the judgement takes the room";

    ASSERT_TRUE(Select(s, s->tsCre));
    FlushDeletes();
    TqurStringGrid* credits = s->frqovCarSngCre->grGrid;
    // The loop below relies on the headings being one per column in row 0.
    ASSERT_EQ(credits->ColCount(), 13);
    const QFontMetrics metrics(credits->font());
    for (int c = 0; c < credits->ColCount(); ++c)
        EXPECT_GE(credits->ColWidths(c), metrics.horizontalAdvance(credits->Cells(c, 0)) + 4)
            << credits->Cells(c, 0).toStdString();
    // A larger font from the visual parameters widens them again.
    TQzFont larger;
    larger.Font = credits->font();
    larger.Font.setPointSize(credits->font().pointSize() + 6);
    credits->SetGridFont(larger);
    // Made after the font was changed; the metrics object above keeps measuring in the smaller
    // one.
    const QFontMetrics large(credits->font());
    for (const int c : {7, 9})
        EXPECT_GE(credits->ColWidths(c), large.horizontalAdvance(credits->Cells(c, 0)) + 4)
            << credits->Cells(c, 0).toStdString();
}

// The dialogs of the entry windows carry a close button only, whatever the window manager would add.
TEST_F(CarClsTest, DialogsHaveACloseButtonOnly)
{
    Start(QStringLiteral("Scrutinio"));
    // Created without a parent and never shown, so the test owns both dialogs and frees them at
    // its end.
    std::unique_ptr<QWidget> save(QzCreateForm<TfmqovCarSave>(nullptr));
    std::unique_ptr<QWidget> picker(QzCreateForm<TfmqovSelItem>(nullptr));
    for (QWidget* dialog : {save.get(), picker.get()}) {
        SCOPED_TRACE(dialog->metaObject()->className());
        const Qt::WindowFlags flags = dialog->windowFlags();
        // Qt adds its default title bar buttons to a window unless this hint is set, so the
        // absence of the other two flags means something only together with it.
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << "the decoration is the dialog's own";
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    }
}

TEST_F(CarClsTest, NextAndPreviousPupilWithTheClassWindowFollowing)
{
    // Opened from a grid with two header rows (grades) and from one with one (absences).
    for (int from : {0, 3}) {
        SCOPED_TRACE(from);
        Start(QStringLiteral("Scrutinio"));
        TfmqovCarCls* w = OpenClass();
        ASSERT_NE(w, nullptr);
        TfmqovCarSng* s = OpenSingleFrom(w, from, 2002);
        ASSERT_NE(s, nullptr);
        // Moves from 2002 to 2003. Both the window's session and the shared one must follow, since
        // the frames are filled from them.
        s->aNextSit->trigger();
        FlushDeletes();
        EXPECT_EQ(s->Session.SitId, 2003);
        EXPECT_EQ(Dm().SitId, 2003);
        EXPECT_TRUE(s->windowTitle().contains(Dm().PupilName)) << s->windowTitle().toStdString();
        EXPECT_EQ(s->frqovCarSngVot->laNameCaption->text(), Dm().PupilName);
        // Each grid is compared with its own row for the pupil, because the same pupil stands one
        // row lower under two heading rows than under one.
        for (int kind : {0, 1, 2, 3, 4, 5, 6}) {
            TqurStringGrid* grid = w->KindFrames[kind]->grGrid;
            EXPECT_EQ(grid->Row(), RowOf(grid, 2003)) << "class tab " << kind;
        }
        s->aPrevSit->trigger();
        FlushDeletes();
        EXPECT_EQ(s->Session.SitId, 2002);
        EXPECT_EQ(w->frqovCarClsVot->grGrid->Row(), RowOf(w->frqovCarClsVot->grGrid, 2002));
        EXPECT_EQ(w->frqovCarClsAss->grGrid->Row(), RowOf(w->frqovCarClsAss->grGrid, 2002));
        // Nothing was typed in either window, so closing the class window asks no question and
        // takes the single one with it.
        Close(w);
        EXPECT_FALSE(dmqovActivations()->SingleWindowOpen) << "closing the class window closes the single one";
        main.reset();
        ResetModules();
    }
}

// Walks to both ends of the class and tries a move with an unsaved grade, with each of the two
// answers that do not save.
TEST_F(CarClsTest, MovingAtTheEndsAndWithUnsavedEntries)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    TqurStringGrid* classGrades = w->frqovCarClsVot->grGrid;
    // Taken from the grid, not fixed by id, so the ends are those of the order on screen.
    const auto first = classGrades->Objects<TRecAna>(0, classGrades->nRowIntest);
    const auto last = classGrades->Objects<TRecAna>(0, classGrades->RowCount() - 1);
    ASSERT_TRUE(first && last);

    // At the first pupil "Alunno precedente" disables itself and the pupil stays.
    TfmqovCarSng* s = OpenSingleFrom(w, 0, first->iSitId);
    ASSERT_NE(s, nullptr);
    // The action learns that there is nobody before the first pupil only when it is tried, so it
    // is triggered while enabled and checked afterwards. The move to the next pupil enables it
    // again.
    s->aPrevSit->trigger();
    EXPECT_FALSE(s->aPrevSit->isEnabled());
    EXPECT_EQ(s->Session.SitId, first->iSitId);
    s->aNextSit->trigger();
    EXPECT_TRUE(s->aPrevSit->isEnabled());

    // Unsaved entries: "Annulla" keeps the pupil and the entry.
    TqurStringGrid* single = s->frqovCarSngVot->grGrid;
    const auto [c, r] = FreeCell<TRecVot>(single);
    TypeInto(single, c, r, QStringLiteral("7"));
    // Kept before the move, to be compared with the pupil after each answer.
    const int pupil = s->Session.SitId;
    AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buCancel, Qt::LeftButton); });
    // The move asks about the entry first; refusing leaves the pupil and the typed grade where
    // they were.
    s->aNextSit->trigger();
    EXPECT_EQ(s->Session.SitId, pupil);
    EXPECT_EQ(single->Cells(c, r), QStringLiteral("7"));
    AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); });
    // The same move, with the entry dropped, now goes through.
    s->aNextSit->trigger();
    EXPECT_NE(s->Session.SitId, pupil);

    // At the last pupil "Alunno successivo" disables itself and the pupil stays.
    s = OpenSingleFrom(w, 0, last->iSitId);
    // No entry is pending by now, so the end of the list is the only reason for staying on the
    // pupil.
    s->aNextSit->trigger();
    EXPECT_FALSE(s->aNextSit->isEnabled());
    EXPECT_EQ(s->Session.SitId, last->iSitId);
}

// The shared check with the class window as host: its closing depends on the answer given for the
// single window's entry.
TEST_F(CarClsTest, ClosingTheClassWindowClosesTheSingleOneUnlessItRefuses)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    TfmqovCarSng* s = OpenSingleFrom(w, 0, 2002);
    ASSERT_NE(s, nullptr);
    ExpectSingleClosesWithItsHost(w, s, &TdmqovActivations::ClassWindowOpen);
}

// The same lock and the same joint closing, with the subject window in the place of the class
// window and the pupil chosen from its grid.
TEST_F(CarClsTest, SingleWindowFromTheSubjectWindowLocksItAndClosesWithIt)
{
    Start(QStringLiteral("Scrutinio"));
    // The subject window is reached through a chooser in this mode, unlike the class window; its
    // first proposal is accepted.
    runs->Drive([](QObject* window) {
        auto* chooser = qobject_cast<TfmqovSelCarClsMat*>(window);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return 2;
        QTest::mouseClick(chooser->buOk, Qt::LeftButton);
        return chooser->isVisible() ? 0 : chooser->result();
    });
    dmqovActivations()->xafCarMat->Execute();
    FlushDeletes();
    // The activations hold the window under a more general type, so it is cast to reach its
    // frames; a null result also covers a window that was not opened.
    auto* m = qobject_cast<TfmqovCarMat*>(dmqovActivations()->SubjectWindow.data());
    ASSERT_NE(m, nullptr);
    TqurStringGrid* grades = m->frqovCarMatVot->grGrid;
    const int row = RowOf(grades, 2002);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(grades->FocusCell(grades->nColIntest, row));
    m->frqovCarMatVot->aSingolo->trigger();
    FlushDeletes();
    TfmqovCarSng* s = SingleWindow();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Session.SitId, 2002);
    EXPECT_FALSE(grades->Options() & goEditing) << "the subject window is read-only meanwhile";
    // The other flag is passed here, so the helper checks that the subject window stays or goes
    // with the single one.
    ExpectSingleClosesWithItsHost(m, s, &TdmqovActivations::SubjectWindowOpen);
}

// Asks for pupil 2004 from the class window while 2002 has an unsaved grade in the single one.
TEST_F(CarClsTest, AnotherPupilFromAClassFrameSettlesTheSingleWindowFirst)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    TfmqovCarSng* s = OpenSingleFrom(w, 0, 2002);
    ASSERT_NE(s, nullptr);
    TqurStringGrid* single = s->frqovCarSngVot->grGrid;
    const auto [c, r] = FreeCell<TRecVot>(single);
    TypeInto(single, c, r, QStringLiteral("7"));

    AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buCancel, Qt::LeftButton); });
    // The same window is returned in both cases; what the answer decides is whether it changes
    // pupil.
    EXPECT_EQ(OpenSingleFrom(w, 0, 2004), s);
    EXPECT_EQ(s->Session.SitId, 2002) << "\"Annulla\" keeps the pupil";
    // The shared session must stay on the old pupil as well, or the next save would work on a
    // pupil other than the one shown.
    EXPECT_EQ(Dm().SitId, 2002);
    EXPECT_EQ(single->Cells(c, r), QStringLiteral("7"));
    EXPECT_TRUE(single->Modificato);

    AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); });
    EXPECT_EQ(OpenSingleFrom(w, 0, 2004), s);
    EXPECT_EQ(s->Session.SitId, 2004);
    // The window now shows the new pupil as stored, with the dropped grade leaving no mark behind.
    EXPECT_FALSE(single->Modificato);
}

// Tries the other commands while a window is open and compares the refusals, whose wording names
// first the window asked for and then the one in the way.
TEST_F(CarClsTest, WindowsExcludeEachOther)
{
    Start(QStringLiteral("Scrutinio"));
    const QString text = QStringLiteral(
        "Impossibile attivare il caricamento per %1.\r\rE' già stato attivato il caricamento per %2.\r\rChiudere la "
        "finestra di caricamento attuale per proseguire.");
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    boxes->Clear();
    // Both commands are refused before any chooser runs, so no answers are prepared for them.
    dmqovActivations()->xafCarSng->Execute();
    dmqovActivations()->xafCarMat->Execute();
    FlushDeletes();
    // With the class window open, asking for the single one gives "singolo" in the first place and
    // "classe" in the second.
    EXPECT_EQ(Texts(), (QStringList{text.arg(QStringLiteral("singolo"), QStringLiteral("classe")),
                                    text.arg(QStringLiteral("materia"), QStringLiteral("classe"))}));
    EXPECT_EQ(main->MDIChildCount(), 1);

    // Beside the single window opened from the class window, the class command names the single one.
    ASSERT_NE(OpenSingleFrom(w, 0, 2002), nullptr);
    boxes->Clear();
    dmqovActivations()->xafCarCls->Execute();
    dmqovActivations()->xafCarMat->Execute();
    FlushDeletes();
    EXPECT_EQ(Texts(), (QStringList{text.arg(QStringLiteral("classe"), QStringLiteral("singolo")),
                                    text.arg(QStringLiteral("materia"), QStringLiteral("singolo"))}));
    // The refusals neither close nor add a window: the class window and the single one are both
    // still there.
    EXPECT_EQ(main->MDIChildCount(), 2);
}

TEST_F(CarClsTest, SingleWindowOutlinesBothGridsAndPassesThePupilsProposals)
{
    Start(QStringLiteral("Scrutinio"));
    TfmqovCarCls* w = OpenClass();
    ASSERT_NE(w, nullptr);
    // The pupil with the most grades that differ from their proposals.
    TqurStringGrid* grades = w->frqovCarClsVot->grGrid;
    TqurStringGrid* proposals = w->frqovCarClsVtp->grGrid;
    // Starting from 0 with a strict comparison keeps the first pupil among equals, and leaves best
    // at -1 when no grade differs; the assertion after the loop stops the test then.
    int best = -1, most = 0;
    for (int r = grades->nRowIntest; r < grades->RowCount(); ++r) {
        int n = 0;
        for (int c = grades->nColIntest; c < grades->ColCount(); ++c) {
            const auto g = grades->Objects<TRecVot>(c, r);
            const auto p = proposals->Objects<TRecVot>(c, r);
            // The conditional applies to the whole test before it, so a cell adds 1 when both
            // records exist and their values differ, otherwise 0.
            n += g && p && g->iValDato != p->iValDato ? 1 : 0;
        }
        if (n > most)
            most = n, best = grades->Objects<TRecAna>(0, r)->iSitId;
    }
    ASSERT_GT(most, 0);
    TfmqovCarSng* s = OpenSingleFrom(w, 0, best);
    ASSERT_NE(s, nullptr);
    s->SetEvContr(true);
    main->resize(1600, 1000);
    FlushDeletes();
    for (TfrqovCarVot* frame : {s->frqovCarSngVot, s->frqovCarSngVtp}) {
        SCOPED_TRACE(frame->objectName().toStdString());
        // The page must be the active one before its grid is drawn to an image, and the flush lets
        // the change settle first.
        ASSERT_TRUE(Select(s, frame == s->frqovCarSngVot ? s->tsVot : s->tsVtp));
        FlushDeletes();
        TqurStringGrid* grid = frame->grGrid;
        const QImage shot = grid->viewport()->grab().toImage();
        int green = 0;
        int differing = 0;
        for (int r = grid->nRowIntest; r < grid->RowCount(); ++r)
            for (int c = grid->nColIntest; c < grid->ColCount(); ++c) {
                const QRect rect = grid->CellRect(c, r);
                if (rect.isEmpty() || !shot.rect().contains(rect) || (c == grid->Col() && r == grid->Row()))
                    continue;
                // Grades are compared with proposals whichever of the two grids is being looked
                // at, so the same cells must be outlined on both pages.
                const auto g = s->frqovCarSngVot->grGrid->Objects<TRecVot>(c, r);
                const auto p = s->frqovCarSngVtp->grGrid->Objects<TRecVot>(c, r);
                const bool differs = g && p && g->iValDato != p->iValDato;
                const bool isGreen = shot.pixelColor(rect.left(), rect.center().y()) == QColor(Qt::green);
                EXPECT_EQ(isGreen, differs) << c << "," << r;
                green += isGreen ? 1 : 0;
                differing += differs ? 1 : 0;
            }
        // Rules out a picture without outlines, which the cell by cell comparison would accept if
        // no differing cell were visible.
        EXPECT_GT(green, 0);
        EXPECT_EQ(green, differing);
    }

    // The class window is open: the single window's pass is disabled there; closed, the pupil's pass runs alone.
    Close(w);
    // Opens the single window again without its class window, with the pupil set by hand as in the
    // teachers' mode test.
    dmqovActivations()->SingleFromFrame = true;
    // The person's id follows from the pupil's: 2002 gives 1002.
    Dm().AnaId = best - 1000;
    Dm().OpenPupil(best);
    dmqovActivations()->xafCarSng->Execute();
    dmqovActivations()->SingleFromFrame = false;
    FlushDeletes();
    s = SingleWindow();
    ASSERT_NE(s, nullptr);
    boxes->Clear();
    boxes->Answer(IDYES);
    s->frqovCarSngVot->aPass->trigger();
    ASSERT_EQ(boxes->Count(), 1);
    EXPECT_EQ(boxes->Last().text, QStringLiteral("Attenzione!\r\rQuesta procedura sostituirà i voti dell'alunno con i "
                                                 "voti proposti.\r\rContinuare?"));
    // Each proposal that has a text must now stand in the grades cell at the same place; cells
    // without a proposal are not compared.
    TqurStringGrid* single = s->frqovCarSngVot->grGrid;
    for (int r = single->nRowIntest; r < single->RowCount(); ++r)
        for (int c = single->nColIntest; c < single->ColCount(); ++c)
            if (auto p = s->frqovCarSngVtp->grGrid->Objects<TRecVot>(c, r); p && !p->sValSDesc.isEmpty()) {
                EXPECT_EQ(single->Cells(c, r), p->sValSDesc) << c << "," << r;
            }
}

// ---- the school office's mode

class CarClsDbTest : public EntryWindowFixture<SchoolDbFixture> {
protected:
    // Puts the sibling modes' files into the work folder beside what the base fixture prepares,
    // and gives that folder as the school's.
    QString SchoolFolder() override
    {
        DemoSchool::WriteSiblingFiles(WorkDir());
        return WorkDir();
    }
};

// The office's mode goes through the chooser even for the class window, so this covers the way
// from chooser to class window, to single window and on to the next pupil.
TEST_F(CarClsDbTest, ClassWindowThroughItsChooserAndSingleWindowFromAFrame)
{
    Start(QStringLiteral("Segreteria"));
    // Session year and viewed year are set together, so the window starts on the year it works in.
    Dm().AnsId = Dm().ViewAnsId = 25;
    runs->Drive([](QObject* window) {
        auto* chooser = qobject_cast<TfmQovSelCarCls*>(window);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return 2;
        // Shown and given its events first, so that the list can take the keyboard focus and the
        // arrow key moves its selection.
        chooser->show();
        QApplication::processEvents();
        chooser->frqovSelCls->grFrame->setFocus();
        QTest::keyClick(chooser->frqovSelCls->grFrame, Qt::Key_Down);
        QTest::mouseClick(chooser->buOk, Qt::LeftButton);
        return chooser->isVisible() ? 0 : chooser->result();
    });
    dmqovActivations()->xafCarCls->Execute();
    FlushDeletes();
    TfmqovCarCls* w = ClassWindow();
    ASSERT_NE(w, nullptr);
    // Exactly the one chooser was run, and no second dialog before the window opened.
    EXPECT_EQ(runs->Count(), 1);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
    EXPECT_EQ(w->windowTitle(), Dm().ClassCaption);
    // Compares the first six tabs only; the ones after them are not fixed by this test.
    EXPECT_EQ(VisibleTabs(w->pcMain).mid(0, 6),
              (QStringList{QStringLiteral("Voti"), QStringLiteral("Voti proposti"), QStringLiteral("Tassonomie"),
                           QStringLiteral("Assenze"), QStringLiteral("Aiuti"), QStringLiteral("Note")}));
    TqurStringGrid* grades = w->frqovCarClsVot->grGrid;
    // Needs at least two pupils, because the second one is picked next.
    ASSERT_GT(grades->RowCount(), grades->nRowIntest + 1);
    const auto pupil = grades->Objects<TRecAna>(0, grades->nRowIntest + 1);
    ASSERT_NE(pupil, nullptr);

    ASSERT_TRUE(grades->FocusCell(grades->nColIntest, grades->nRowIntest + 1));
    w->frqovCarClsVot->aSingolo->trigger();
    FlushDeletes();
    TfmqovCarSng* s = SingleWindow();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Session.SitId, pupil->iSitId);
    EXPECT_TRUE(s->pcMain->TabVisible(s->pcMain->IndexOf(s->tsCre)));
    s->aNextSit->trigger();
    FlushDeletes();
    EXPECT_NE(s->Session.SitId, pupil->iSitId) << "the next pupil from the office's statement";
    // The class grid follows the move: from the second data row to the third.
    EXPECT_EQ(grades->Row(), grades->nRowIntest + 2);
    // Closing the class window has to take the single one with it here too, so both flags are read
    // after the flush.
    w->close();
    FlushDeletes();
    EXPECT_FALSE(dmqovActivations()->SingleWindowOpen);
    EXPECT_FALSE(dmqovActivations()->ClassWindowOpen);
}

}  // namespace
