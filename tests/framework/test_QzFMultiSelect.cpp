// The multi-selection window and frame on the pupils' table: the filter put into the query at its markers with
// its values as parameters, the filter commands, the keys OK pushes, OK and Enter while searching, the sort it
// reports, the shared filter dialog and the registration by class name.
#include "FilterFixture.h"

#include "controls/DBGrids.h"
#include "controls/ImgList.h"
#include "framework/QzCDB.h"
#include "framework/QzCDBGrid.h"
#include "framework/QzFMultiSelect.h"
#include "framework/QzFRptFiltro.h"
#include "framework/QzRMultiSelect.h"
#include "framework/QzRRptFiltro.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUStart.h"
#include "platform/data/ClientDataSet.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Each test gets a fresh window from SetUp, gives its query a command text through Open, and then
// works it as a user would, with keys, clicks and actions, or calls the frame directly. Results
// are read back from the same query: its command text, its parameters and, through Keys, its rows
// in their current order. The window belongs to the fixture, while the frame and grid pointers are
// borrowed from it and are good only as long as it lives. Open has to come before Pick, ClickTitle
// or any key, because these need an open query and an active window.
class MultiSelectTest : public FilterDbTest {
protected:
    // The marker is an SQL comment, so the text also runs unfiltered, and 1=1 gives the AND that
    // replaces it something to follow. N must stay the first field because Keys reads field 0, and
    // S the second because the search and sort tests use column 1.
    static constexpr const char* kPupils =
        "SELECT T.N, T.S FROM TFLT_ALUNNO T WHERE 1=1 /*AND QZRPTFILTER*/ ORDER BY T.N";

    void SetUp() override
    {
        // The base fixture goes first, so its set-up is in place before the window and its query
        // are made.
        FilterDbTest::SetUp();
        select.reset(QzCreateForm<TfmQzMultiSelect>(nullptr));
        // Several tests close the window and then read its result or its query, and the unique_ptr
        // deletes it later, so closing must not free it.
        select->SetFreeOnClose(false);
        frame = select->frQzMultiSel;
        grid = frame->grFrame;
    }
    void TearDown() override
    {
        // The reverse of SetUp: the window and its query go while what the base fixture set up is
        // still there.
        select.reset();
        FilterDbTest::TearDown();
    }
    void Open(const QString& text = QString::fromLatin1(kPupils))
    {
        select->SetCommandText(text);
        select->show();
        select->activateWindow();
        // Shortcuts are delivered only to the active window, so the wait comes before the focus. A
        // failed ASSERT here leaves Open, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(select.get()));
        grid->setFocus();
    }
    QList<int> Keys()
    {
        QList<int> keys;
        TQzQueryCollection* q = select->xqcMultiSelect;
        // Record numbers run from 1 to RecordCount inclusive, and an empty result gives an empty
        // list.
        for (int rec = 1; rec <= q->RecordCount(); ++rec) {
            TRecordPeek at(*q, rec);
            keys.append(q->Field(0)->AsInteger());
        }
        return keys;
    }
    void Pick(const QList<int>& numbers)
    {
        for (int n : numbers) {
            // Locate makes the pupil's row current and the next line marks the current row, so a
            // number the filter has left out fails here. Marks add up from one turn to the next.
            ASSERT_TRUE(select->xqcMultiSelect->Locate(QStringLiteral("N"), n));
            grid->SelectedRows().SetCurrentRowSelected(true);
        }
    }
    void ClickTitle(int index)
    {
        QHeaderView* h = grid->horizontalHeader();
        // The middle of the title, clear of the section edges, where a press would start a column
        // resize. The events go to the header's viewport, which is where Qt's item views take the
        // mouse.
        const QPoint at(h->sectionViewportPosition(index) + h->sectionSize(index) / 2, h->height() / 2);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<TfmQzMultiSelect> select;
    TfrQzMultiSelect* frame = nullptr;
    TQzDBGrid* grid = nullptr;
};

TEST_F(MultiSelectTest, TheWindowAsItIsMade)
{
    Open();
    EXPECT_EQ(select->windowTitle(), QStringLiteral("Selezione"));
    EXPECT_EQ(select->size(), QSize(546, 392));
    EXPECT_TRUE(grid->MultiSelect());
    // Both tabs are hidden, yet the grid page must still be the active one, so the user sees the
    // grid with no tab row to switch by.
    EXPECT_FALSE(frame->pcMain->TabVisible(0));
    EXPECT_FALSE(frame->pcMain->TabVisible(1));
    EXPECT_EQ(frame->pcMain->ActivePage(), frame->tsGrid);
    EXPECT_EQ(Keys().size(), 50);
    // The filter commands are there but not offered.
    EXPECT_FALSE(frame->acFilter->isVisible());
    EXPECT_FALSE(frame->acApplyFilter->isEnabled());
    EXPECT_EQ(frame->acFilter->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    EXPECT_EQ(frame->acApplyFilter->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    EXPECT_EQ(frame->ilImages->Count(), 14);
    // Closing closes the query.
    select->Close();
    EXPECT_FALSE(select->xqcMultiSelect->Active());
}

TEST_F(MultiSelectTest, TheFilterGoesInAtTheMarkers)
{
    struct Case {
        const char* base;
        const char* condition;
        int value;
        const char* filtered;
        QList<int> keys;
        // False where the marker is the whole condition: left as a comment, it would have WHERE
        // followed directly by ORDER BY, which is not valid SQL, so that text is never run
        // unfiltered.
        bool validUnfiltered = true;
    };
    // The word in the marker decides what is put in: AND and OR stay before the bracketed
    // condition, ONLY puts in the condition alone and leaves the later marker a comment. With two
    // AND markers both are replaced and share one parameter: AND binds tighter than OR, so N < 3
    // without 1 gives 2, N > 49 gives 50, and the keys are 2 and 50.
    const Case cases[] = {
        {kPupils, "T.N < :QZRPTFILTER_1", 4,
         "SELECT T.N, T.S FROM TFLT_ALUNNO T WHERE 1=1 AND (T.N < :QZRPTFILTER_1) ORDER BY T.N", {1, 2, 3}},
        {"SELECT T.N FROM TFLT_ALUNNO T WHERE T.N > 48 /*OR QZRPTFILTER*/ ORDER BY T.N", "T.N = :QZRPTFILTER_1", 2,
         "SELECT T.N FROM TFLT_ALUNNO T WHERE T.N > 48 OR (T.N = :QZRPTFILTER_1) ORDER BY T.N", {2, 49, 50}},
        {"SELECT T.N FROM TFLT_ALUNNO T WHERE /*ONLY QZRPTFILTER*/ /*and QZRPTFILTER*/ ORDER BY T.N",
         "T.N <= :QZRPTFILTER_1", 2,
         "SELECT T.N FROM TFLT_ALUNNO T WHERE (T.N <= :QZRPTFILTER_1) /*and QZRPTFILTER*/ ORDER BY T.N", {1, 2},
         false},
        {"SELECT T.N FROM TFLT_ALUNNO T WHERE T.N < 3 /*AND QZRPTFILTER*/ OR T.N > 49 /*AND QZRPTFILTER*/",
         "T.N <> :QZRPTFILTER_1", 1,
         "SELECT T.N FROM TFLT_ALUNNO T WHERE T.N < 3 AND (T.N <> :QZRPTFILTER_1) OR T.N > 49 AND "
         "(T.N <> :QZRPTFILTER_1)",
         {2, 50}},
        // No marker: run as it stands, and still a filter applied.
        {"SELECT T.N FROM TFLT_ALUNNO T WHERE T.N > 47 ORDER BY T.N", "T.N = :QZRPTFILTER_1", 1,
         "SELECT T.N FROM TFLT_ALUNNO T WHERE T.N > 47 ORDER BY T.N", {48, 49, 50}},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        // The query is still open from Open or from the round before, so it is closed before its
        // text changes. ApplyFilter opens it again, as the Active check below shows.
        select->xqcMultiSelect->Close();
        select->SetCommandText(QString::fromLatin1(c.base));
        // The parameter is matched to the condition by name, so QZRPTFILTER_1 must be spelt the
        // same in both.
        const TQzFilterParams params{{QStringLiteral("QZRPTFILTER_1"), ftInteger, c.value}};
        EXPECT_TRUE(frame->ApplyFilter(QString::fromLatin1(c.condition), params));
        EXPECT_EQ(select->xqcMultiSelect->CommandText(), QString::fromLatin1(c.filtered));
        EXPECT_TRUE(select->xqcMultiSelect->Active());
        EXPECT_EQ(Keys(), c.keys);
        // Removing the filter gives the text with its markers back.
        if (!c.validUnfiltered)
            continue;
        // An empty condition means no filter, and the return value says whether one is applied
        // now.
        EXPECT_FALSE(frame->ApplyFilter(QString()));
        EXPECT_EQ(select->xqcMultiSelect->CommandText(), QString::fromLatin1(c.base));
    }
}

TEST_F(MultiSelectTest, TheQuerysOwnParametersStayAndOldFilterOnesGo)
{
    // Created before Open, because the query needs a value for NMIN the first time it runs.
    select->xqcMultiSelect->Params().CreateParam(ftInteger, QStringLiteral("NMIN")).Value = 45;
    Open(QStringLiteral("SELECT T.N FROM TFLT_ALUNNO T WHERE T.N >= :NMIN /*AND QZRPTFILTER*/ ORDER BY T.N"));
    EXPECT_EQ(Keys(), (QList<int>{45, 46, 47, 48, 49, 50}));
    frame->ApplyFilter(QStringLiteral("T.S LIKE :QZRPTFILTER_1"), {{QStringLiteral("QZRPTFILTER_1"), ftString,
                                                                    QStringLiteral("AB%")}});
    // Both parameters count: NMIN keeps 45 to 50, and of those only pupil 50 has a name starting
    // with AB.
    EXPECT_EQ(Keys(), (QList<int>{50}));
    frame->ApplyFilter(QString());
    EXPECT_EQ(Keys().size(), 6);
    TParams& params = select->xqcMultiSelect->Params();
    // The filter's parameter went with the filter; one left behind would have no place in the
    // restored text.
    EXPECT_EQ(params.Count(), 1);
    EXPECT_EQ(params[0].Name, QStringLiteral("NMIN"));

    // A frame over a data set without command text cannot be filtered.
    TClientDataSet memory;
    memory.FieldDefs().Add(QStringLiteral("N"), ftInteger);
    memory.CreateDataSet();
    frame->xdsMain->SetDataSet(&memory);
    EXPECT_THROW(frame->ApplyFilter(QStringLiteral("N = 1")), EInvalidCast);
    // The data set in memory is a local and dies at the end of this test, before TearDown destroys
    // the frame, so the frame must be pointed back at its own query.
    frame->xdsMain->SetDataSet(select->xqcMultiSelect);
}

TEST_F(MultiSelectTest, FilterCommandsUseTheSharedDialog)
{
    // Stands in for the modal loop: the function given to Drive gets the dialog, and what it
    // returns is the dialog's result. It has to be given before the key or action that opens the
    // dialog, since that call does not come back until the dialog is done.
    TestSupport::ModalRunRecorder runs;
    frame->StructureXML = QString::fromUtf8(kFilterStructure);
    Open();
    // The window is made with the commands hidden or disabled, and a QAction in that state answers
    // neither its shortcut nor trigger.
    for (QAction* a : {frame->acFilter, frame->acApplyFilter}) {
        a->setEnabled(true);
        a->setVisible(true);
    }
    const auto image = [this](int index) { return frame->ilImages->Image(index); };
    // QImage comparison also looks at the pixel format, so the icon is converted to one fixed
    // format before it is compared with the list's image.
    const auto shown = [this] {
        return frame->acApplyFilter->icon().pixmap(16, 16).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
    };
    EXPECT_EQ(shown(), image(TfrQzMultiSelect::imgApplyFilter));
    // The user builds "Nome = D'Angelo or number above 48 or amount 12,5" and confirms.
    runs.Drive([](QObject* w) {
        auto* dialog = qobject_cast<TfmQzRptFiltro*>(w);
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Filtro"));
        EXPECT_EQ(dialog->size(), QSize(571, 394));
        FilterDriver ui(dialog->frQzRptFiltro);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        ui.Select(QStringLiteral("AND"));
        ui.Add(QStringLiteral("Nome"), xopEqual, QStringLiteral("D'Angelo"));
        ui.Add(QStringLiteral("Numero"), xopGreater, QStringLiteral("48"));
        ui.Add(QStringLiteral("Importo"), xopEqual, QStringLiteral("12,5"));
        // The conditions were added under the root while it read AND; changing its text is enough
        // to join all three with OR.
        dialog->frQzRptFiltro->RootNode()->setText(0, QStringLiteral("OR"));
        QTest::mouseClick(dialog->buOk, Qt::LeftButton);
        return dialog->result();
    });
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(runs.Count(), 1);
    // The dialog had taken the activation, and the Ctrl+Shift+F below needs this window active
    // again.
    select->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(select.get()));
    grid->setFocus();
    EXPECT_TRUE(frame->FilterApplied());
    // The real is compared in the type of its column in the frame's query, NUMERIC(9,2).
    EXPECT_EQ(frame->FilterSQL,
              QStringLiteral("(T.S = :QZRPTFILTER_1) OR (T.N > :QZRPTFILTER_2) OR "
                             "(T.R = CAST(CAST(:QZRPTFILTER_3 AS VARCHAR(21)) AS NUMERIC(18,2)))"));
    ASSERT_EQ(frame->FilterParams.size(), 3);
    // The amount typed as 12,5 reaches the parameter as text with a decimal point and two
    // decimals, whatever the comma used on screen.
    EXPECT_EQ(frame->FilterParams[2].Value, QVariant(QStringLiteral("12.50")));
    // Numbers 49 and 50 pass as above 48; 7 and 25 come in by name or amount.
    EXPECT_EQ(Keys(), (QList<int>{7, 25, 49, 50}));
    EXPECT_EQ(shown(), image(TfrQzMultiSelect::imgApplyFilterOn));

    // Ctrl+Shift+F takes it off and puts it back.
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(frame->FilterApplied());
    EXPECT_EQ(select->xqcMultiSelect->CommandText(), QString::fromLatin1(kPupils));
    EXPECT_EQ(Keys().size(), 50);
    frame->acApplyFilter->trigger();
    EXPECT_TRUE(frame->FilterApplied());
    EXPECT_EQ(Keys(), (QList<int>{7, 25, 49, 50}));

    // The dialog is one for the program and keeps its tree; a destroyed frame takes it away.
    TfmQzRptFiltro* dialog = TfrQzMultiSelect::FilterDialog();
    ASSERT_NE(dialog, nullptr);
    runs.Drive([&](QObject* w) {
        EXPECT_EQ(w, dialog);
        // The root and the three conditions of the first run are still in the tree.
        EXPECT_EQ(dialog->frQzRptFiltro->NodeCount(), 4);
        return 2;
    });
    frame->acFilter->trigger();
    EXPECT_TRUE(frame->FilterApplied());  // Annulla changes nothing
    auto other = std::unique_ptr<TfmQzMultiSelect>(QzCreateForm<TfmQzMultiSelect>(nullptr));
    EXPECT_EQ(TfrQzMultiSelect::FilterDialog(), dialog);
    // Destroying this second window is enough to remove the shared dialog, although the first
    // window is still alive. The dialog pointer must not be followed after this.
    other.reset();
    EXPECT_EQ(TfrQzMultiSelect::FilterDialog(), nullptr);
}

TEST_F(MultiSelectTest, OkPushesTheChosenKeysTheFirstOnTop)
{
    Open();
    TQzBookmark stack;
    stack.KeyFieldName = QStringLiteral("ALTRO");
    // An old key under another field name, there to show that OK replaces the stack's contents
    // instead of adding to them.
    stack.PushBookmark(99);
    select->SetBookmarks(&stack);
    Pick({12, 3, 7});
    QTest::mouseClick(select->buOk, Qt::LeftButton);
    EXPECT_EQ(select->result(), int(TfmQzDialog::mrOk));
    EXPECT_EQ(stack.KeyFieldName, QStringLiteral("N"));
    EXPECT_EQ(select->CommandText, QString::fromLatin1(kPupils));
    QList<int> popped;
    while (stack.Count() > 0)
        popped.append(stack.PopBookmark());
    // Picked as 12, 3, 7 but popped in grid order, so the keys were pushed from the last row up:
    // 12, 7, 3. The old 99 is gone.
    EXPECT_EQ(popped, (QList<int>{3, 7, 12}));
}

TEST_F(MultiSelectTest, WhileSearchingEnterAndOkSearchAndTheWindowStays)
{
    Open();
    // Ties column S to an index on S, which the search below and the title clicks of the sort test
    // rely on.
    grid->ColsIndex().Add(grid->Columns().Items(1), QStringLiteral("S"), QStringLiteral("S"));
    grid->SetSelectedIndex(1);
    const auto search = [this](const QString& text) {
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(grid->Searching());
        QTest::keyClicks(grid->SearchBox(), text);
    };
    const auto number = [this] { return select->xqcMultiSelect->FieldByName(QStringLiteral("N"))->AsInteger(); };
    search(QStringLiteral("nome12"));
    QTest::keyClick(grid->SearchBox(), Qt::Key_Return);
    EXPECT_TRUE(select->isVisible());
    EXPECT_EQ(select->result(), 0);
    EXPECT_EQ(number(), 12);

    // OK and Annulla reached while the box is open (the default and cancel buttons of the window's keys).
    search(QStringLiteral("nome31"));
    // The handler is called directly, as the default button would do it, because a mouse click
    // would first take the focus from the search box.
    select->buOkClick();
    EXPECT_TRUE(select->isVisible());
    EXPECT_EQ(number(), 31);
    search(QStringLiteral("nome4"));
    select->buCancelClick();
    EXPECT_TRUE(select->isVisible());
    EXPECT_EQ(number(), 4);
    // With no search left to end, the same button now closes the window and sets its result.
    QTest::mouseClick(select->buCancel, Qt::LeftButton);
    EXPECT_FALSE(select->isVisible());
    EXPECT_EQ(select->result(), int(TfmQzDialog::mrCancel));
}

TEST_F(MultiSelectTest, TheSortGivesItsIndexDefinition)
{
    Open();
    grid->ColsIndex().Add(grid->Columns().Items(1), QStringLiteral("S"), QStringLiteral("S"));
    EXPECT_FALSE(frame->SortIndexDef.has_value());
    // Clicks on one title go round three states: ascending, descending, then no sort and no
    // definition.
    ClickTitle(1);
    ASSERT_TRUE(frame->SortIndexDef.has_value());
    EXPECT_EQ(frame->SortIndexDef->Fields, QStringLiteral("S"));
    EXPECT_TRUE(frame->SortIndexDef->DescFields.isEmpty());
    // The definition must carry the name of the index the query is using now, and this is checked
    // again once the order is reversed.
    EXPECT_EQ(frame->SortIndexDef->Name, select->xqcMultiSelect->IndexName());
    ClickTitle(1);
    ASSERT_TRUE(frame->SortIndexDef.has_value());
    EXPECT_EQ(frame->SortIndexDef->DescFields, QStringLiteral("S"));
    EXPECT_EQ(frame->SortIndexDef->Name, select->xqcMultiSelect->IndexName());
    ClickTitle(1);
    EXPECT_FALSE(frame->SortIndexDef.has_value());
}

TEST_F(MultiSelectTest, RegisteredByItsClassName)
{
    QzFramework::Start();
    // Written in small letters on purpose: the lookup ignores case. The class can be found between
    // Start and Stop, and the last check shows the name gone afterwards.
    const TQzFormFactory factory = QzGetClass(QStringLiteral("tfmqzmultiselect"));
    ASSERT_TRUE(factory);
    std::unique_ptr<QWidget> made(factory(nullptr));
    EXPECT_NE(qobject_cast<TfmQzMultiSelect*>(made.get()), nullptr);
    QzFramework::Stop();
    EXPECT_FALSE(QzGetClass(QStringLiteral("TfmQzMultiSelect")));
}

}  // namespace

namespace {

// With TERVALIS_SCREENSHOTS naming a folder, the whole screen as it is now (the root window under X).
void Shot(const QString& name)
{
    const QString dir = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    // Without the variable nothing is waited for or saved, so the test runs the same with its
    // checks alone.
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // Gives the window system time to draw, since the picture is taken from the screen and not
    // from the widgets.
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + u'/' + name + QStringLiteral(".png"));
}

TEST_F(MultiSelectTest, TheWindowsAsTheUserSeesThem)
{
    TestSupport::ModalRunRecorder runs;
    window->hide();  // the fixture's own filter frame stays out of the pictures
    frame->StructureXML = QString::fromUtf8(kFilterStructure);
    Open();
    select->move(40, 40);
    for (QAction* a : {frame->acFilter, frame->acApplyFilter}) {
        a->setEnabled(true);
        a->setVisible(true);
    }
    // "Filtro" with a group of two conditions under the root, then its "&Sorgente" page.
    runs.Drive([](QObject* w) {
        auto* dialog = qobject_cast<TfmQzRptFiltro*>(w);
        TfrQzRptFiltro* filter = dialog->frQzRptFiltro;
        FilterDriver ui(filter);
        // Clear of the selection window, which starts at 40 and is 546 wide, so ends at 586.
        dialog->move(620, 40);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        ui.Select(QStringLiteral("AND"));
        ui.Add(QStringLiteral("Numero"), xopLess, QStringLiteral("20"));
        ui.Select(QStringLiteral("AND"));
        filter->acNewGroup->trigger();
        ui.Fill(QStringLiteral("Nome"), xopLike, QStringLiteral("Nome1%"));
        filter->acConfirm->trigger();
        // Selecting a condition inside the new group makes the next Add go into that group and not
        // under the root.
        ui.Select(QStringLiteral("Nome simile a Nome1%"));
        ui.Add(QStringLiteral("Nome"), xopEqual, QStringLiteral("D'Angelo"));
        // Child 0 of the root is the condition on Numero and child 1 the group, so only the group
        // becomes OR and the root stays AND.
        filter->RootNode()->child(1)->setText(0, QStringLiteral("OR"));
        ui.Select(QStringLiteral("Nome uguale a D'Angelo"));
        Shot(QStringLiteral("filtro-albero"));
        // The value control stands right of the operator list, as wide as the panel leaves it.
        ui.Select(QStringLiteral("Numero minore di 20"));
        filter->acEdit->trigger();
        const QRect value = filter->cbValue->geometry();
        EXPECT_EQ(value.left(), filter->laValue->x());
        EXPECT_EQ(value.top(), filter->cbOperator->y());
        EXPECT_EQ(value.width(),
                  filter->paCondition->width() - filter->cbOperator->x() - filter->cbOperator->width() - 8);
        Shot(QStringLiteral("filtro-modifica"));
        // Drops the edit opened for the picture, so the condition goes into the source text
        // unchanged.
        filter->acCancel->trigger();
        filter->pcFilter->SelectPage(1);
        // The source page shows values as literals instead of parameters, with the apostrophe in
        // D'Angelo doubled as SQL requires.
        EXPECT_EQ(filter->meSource->toPlainText(),
                  QStringLiteral("(T.N < 20) AND ((T.S LIKE 'Nome1%') OR (T.S = 'D''Angelo'))"));
        Shot(QStringLiteral("filtro-sorgente"));
        filter->pcFilter->SelectPage(0);
        QTest::mouseClick(dialog->buOk, Qt::LeftButton);
        return dialog->result();
    });
    frame->acFilter->trigger();
    ASSERT_TRUE(frame->FilterApplied());
    // All are below 20; 7 is there as D'Angelo, the others because their names start with Nome1.
    EXPECT_EQ(Keys(), (QList<int>{1, 7, 11, 12, 14, 15, 16, 17, 18, 19}));
    // "Selezione" with the filter applied and three rows chosen.
    Pick({7, 12, 15});
    EXPECT_EQ(grid->SelectedRows().Count(), 3);
    Shot(QStringLiteral("selezione"));
}

}  // namespace
