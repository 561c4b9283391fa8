// The framework's record source: the records chosen in the selection window are the ones a report prints, in the
// window's order; a sort or a filter made in the window reaches the report; two passes print the same records;
// chosen records that are gone are skipped; and the window's class is checked and the window always released.
#include "SelectionFixture.h"

#include "framework/QzFRptFiltro.h"
#include "framework/QzRRptFiltro.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"

#include <QAction>
#include <QComboBox>
#include <QTreeWidget>

namespace {

// Both cases pick the same three records and differ only in how the window was sorted beforehand,
// so a difference in the printed sequence can come only from the window's order.
TEST_F(SelectionTest, ChosenRecordsPrintInTheWindowsOrder)
{
    struct Case {
        const char* name;
        int sortClicks;  // on the number's title before choosing: 2 sorts descending
        QList<int> printed;
    };
    const Case cases[] = {
        {"grid order", 0, {3, 7, 12}},
        {"sorted descending first", 2, {12, 7, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one data set; closing it and emptying its index definitions keeps the
        // sort made in one round from carrying into the next.
        pupils->Close();
        pupils->IndexDefs().Clear();
        TestSupport::ModalRunRecorder runs;
        runs.Drive(Choose([&](TfmQzMultiSelect& window) {
            SortBy(window, 0, c.sortClicks);
            // The picking order 7, 3, 12 matches neither expected order, so a source that printed
            // in the order of the clicks would fail both cases.
            Pick(window, {7, 3, 12});
        }));
        EXPECT_EQ(source->ExecuteSelection(), 1);
        EXPECT_EQ(runs.Classes(), QStringList{QStringLiteral("TfmQzMultiSelect")});
        EXPECT_EQ(source->SelectedKeys().Count(), 3);
        EXPECT_EQ(source->SelectedKeys().KeyFieldName, QStringLiteral("N"));
        EXPECT_EQ(source->SelectWindow(), nullptr);  // released

        // Band by band: Eof on the Next after the third.
        source->Init();
        source->First();
        QList<int> seen;
        // The loop is bounded by the expected count instead of by Eof, and the Eof assertion comes
        // before the field is read, so a list that is too short stops the test instead of reading
        // past the end.
        for (int i = 0; i < 3; ++i) {
            ASSERT_FALSE(source->Eof());
            seen.append(pupils->FieldByName(QStringLiteral("N"))->AsInteger());
            source->Next();
        }
        EXPECT_TRUE(source->Eof());
        source->Exit();
        EXPECT_EQ(seen, c.printed);
    }
}

TEST_F(SelectionTest, ReportsPrintTheChosenRecordsInBothPasses)
{
    for (bool twoPass : {false, true}) {
        SCOPED_TRACE(twoPass ? "two passes" : "one pass");
        TestSupport::ModalRunRecorder runs;
        runs.Drive(Choose([](TfmQzMultiSelect& window) { Pick(window, {12, 3, 7}); }));
        ASSERT_EQ(source->ExecuteSelection(), 1);
        TfrReport& report = Report();
        report.DoublePass = twoPass;
        QList<int> firstPass, finalPass;
        // The number is read from the data set while the band is ending, which also checks that
        // the data set still stands on the record that band printed. Other band types are ignored.
        report.OnEndBand = [&](TfrBand* band) {
            if (band->Typ == frbtMasterData) {
                const int number = pupils->FieldByName(QStringLiteral("N"))->AsInteger();
                (report.FinalPass ? finalPass : firstPass).append(number);
            }
        };
        ASSERT_TRUE(report.PrepareReport());
        EXPECT_EQ(Printed(), (QList<int>{3, 7, 12}));
        EXPECT_EQ(finalPass, (QList<int>{3, 7, 12}));
        // With a single pass FinalPass is already true, so every number lands in finalPass and
        // firstPass stays empty. With two passes both lists must hold 3, 7, 12.
        EXPECT_EQ(firstPass, twoPass ? (QList<int>{3, 7, 12}) : QList<int>());
    }
}

// The keys are pushed by hand, without a window, so keys that never had a record can be tried too.
// With 12, 99, 3 pushed, 3 prints first, 99 finds no record and is passed over, then 12 prints.
// The "only gone ones" case must print nothing, unlike an empty key list, which means every
// record.
TEST_F(SelectionTest, KeysWithoutTheirRecords)
{
    struct Case {
        const char* name;
        QList<int> pushed;  // the last pushed prints first
        QList<int> printed;
    };
    const Case cases[] = {
        {"the data set's last record first", {7, 50}, {50, 7}},
        {"a record gone in the middle", {12, 99, 3}, {3, 12}},
        {"the first one gone", {12, 98}, {12}},
        {"only gone ones", {97, 98}, {}},
        {"the last one gone", {99, 50}, {50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQzBookmark& keys = source->SelectedKeys();
        // The key list belongs to the shared source, so it is emptied first and its key field
        // named again before the case's own keys go in.
        keys.Clear();
        keys.KeyFieldName = QStringLiteral("N");
        for (int key : c.pushed)
            keys.PushBookmark(key);
        EXPECT_EQ(Iterate(), c.printed);
    }
    // Nothing chosen: every record.
    source->SelectedKeys().Clear();
    EXPECT_EQ(Iterate().size(), 50);
}

TEST_F(SelectionTest, AChosenRecordDeletedBeforePrintingIsSkipped)
{
    TestSupport::ModalRunRecorder runs;
    runs.Drive(Choose([](TfmQzMultiSelect& window) { Pick(window, {7, 3, 12}); }));
    ASSERT_EQ(source->ExecuteSelection(), 1);
    // The row goes after the selection has returned, so its key is still among the chosen ones
    // when the report starts.
    connection->ExecuteDirect(QStringLiteral("DELETE FROM TFLT_ALUNNO WHERE N = 7"));
    Report();
    ASSERT_TRUE(qzReport->PrepareReport());
    EXPECT_EQ(Printed(), (QList<int>{3, 12}));
}

// No driver is queued here: the recorder is present only to show that no modal run took place,
// while ExecuteSelection still returns 1 as it does after a choice.
TEST_F(SelectionTest, WithoutTheWindowEveryRecordPrints)
{
    TestSupport::ModalRunRecorder runs;
    source->ShowSelectForm = false;
    EXPECT_EQ(source->ExecuteSelection(), 1);
    EXPECT_EQ(runs.Count(), 0);
    Report();
    ASSERT_TRUE(qzReport->PrepareReport()) << qzReport->LastErrorText.toStdString();
    const QList<int> printed = Printed();
    // The size is asserted before front and back are used, since neither may be called on an empty
    // list.
    ASSERT_EQ(printed.size(), 50);
    EXPECT_EQ(printed.front(), 1);
    EXPECT_EQ(printed.back(), 50);
}

TEST_F(SelectionTest, AFilterAndASortWithNothingChosenReachTheReport)
{
    TestSupport::ModalRunRecorder runs;
    // The filter's only field is described here, before the window is shown; the filter dialog's
    // driver relies on it when it takes index 0 of the field list.
    source->OnBeforeSelectForm = [](TQzfrDBDataSet*, TfmQzMultiSelect* window) {
        window->frQzMultiSel->StructureXML = QStringLiteral(
            "<S GUID=\"{A}\"><F><C Code=\"N\" Field=\"T.N\" Type=\"integer\" Caption=\"Numero\"/></F></S>");
    };
    int after = 0;
    // The handler runs when the window is already hidden but not yet released, so its contents can
    // still be read there.
    source->OnAfterSelectForm = [&](TQzfrDBDataSet* sender, TfmQzMultiSelect* window) {
        EXPECT_EQ(sender, source);
        EXPECT_TRUE(window->isHidden());
        ++after;
    };
    // Two runs are nested: triggering acFilter inside this driver opens the filter dialog, which
    // is answered by the driver queued next. Both must therefore be queued before
    // ExecuteSelection.
    runs.Drive(Choose([&](TfmQzMultiSelect& window) {
        TfrQzMultiSelect* frame = window.frQzMultiSel;
        // A disabled QAction ignores trigger(), so the action is enabled first.
        frame->acFilter->setEnabled(true);
        frame->acFilter->trigger();
        EXPECT_TRUE(frame->FilterApplied());
        SortBy(window, 0, 2);
    }));
    // The filter dialog: the numbers below 5 (and a quote that must stay a value).
    runs.Drive([](QObject* w) {
        auto* dialog = qobject_cast<TfmQzRptFiltro*>(w);
        EXPECT_NE(dialog, nullptr);
        TfrQzRptFiltro* filter = dialog->frQzRptFiltro;
        filter->tvFilter->setCurrentItem(filter->RootNode());
        filter->acAdd->trigger();
        filter->cbField->setCurrentIndex(0);
        // Changing the index from code does not make a QComboBox emit activated, which Qt keeps
        // for a choice by the user, so the signal is emitted by hand here and for the operator.
        emit filter->cbField->activated(0);
        const int less = filter->cbOperator->findText(QStringLiteral("minore di"));
        filter->cbOperator->setCurrentIndex(less);
        emit filter->cbOperator->activated(less);
        filter->cbValue->setEditText(QStringLiteral("5"));
        filter->acConfirm->trigger();
        return 1;
    });
    ASSERT_EQ(source->ExecuteSelection(), 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(runs.Count(), 2);
    // No key was chosen, so what the report prints below is narrowed and ordered by the filter and
    // the sort alone.
    EXPECT_EQ(source->SelectedKeys().Count(), 0);
    // The filter value travels as a parameter and not inside the SQL text. ORDER BY stays
    // ascending although the window was sorted descending, so the 4, 3, 2, 1 printed below does
    // not come from the command text.
    EXPECT_EQ(pupils->CommandText(),
              QStringLiteral("SELECT T.N, T.S FROM TFLT_ALUNNO T WHERE 1=1 AND (T.N < :QZRPTFILTER_1) ORDER BY T.N"));
    EXPECT_EQ(pupils->Params().ParamByName(QStringLiteral("QZRPTFILTER_1")).Value.toLongLong(), 5);
    Report();
    ASSERT_TRUE(qzReport->PrepareReport());
    EXPECT_EQ(Printed(), (QList<int>{4, 3, 2, 1}));
}

TEST_F(SelectionTest, TheWindowClassIsCheckedAndTheWindowReleased)
{
    TestSupport::ModalRunRecorder runs;
    int made = 0;
    // A QPointer turns null when its object is destroyed, which is how the test sees that the
    // window was released.
    QPointer<QWidget> last;
    QzRegisterClass(QStringLiteral("TfmAltro"), [&](QObject* owner) -> QWidget* {
        ++made;
        // This is a real form, but of a class other than TfmQzMultiSelect, so creation succeeds
        // and only the check of the class can reject it.
        auto* w = QzCreateForm<TfmQzOkCancDlg>(owner);
        last = w;
        return w;
    });
    struct Case {
        const char* form;
        const char* message;
    };
    const Case cases[] = {
        {"TfmNessuna", "Form non registrata"},
        {"TfmAltro", "Form non deriva da TfmQzMultiSelect"},
    };
    for (const Case& c : cases) {
        source->SetSelectForm(QString::fromLatin1(c.form));
        try {
            source->ExecuteSelection();
            FAIL() << "no error";
        } catch (const EQzInternalError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
    // Only the registered name reaches the factory; "TfmNessuna" fails at the lookup, so two cases
    // make one window.
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(last.isNull());
    EXPECT_EQ(runs.Count(), 0);
    // The empty name brings the default back; a window whose run raises is released too.
    source->SetSelectForm(QString());
    EXPECT_EQ(source->SelectForm(), QStringLiteral("TfmQzMultiSelect"));
    QPointer<TfmQzMultiSelect> window;
    // The return type is spelled out because the body only throws, and the lambda would otherwise
    // be deduced to return void.
    runs.Drive([&](QObject* w) -> int {
        window = qobject_cast<TfmQzMultiSelect*>(w);
        throw EQzError(QStringLiteral("interrotto"));
    });
    EXPECT_THROW(source->ExecuteSelection(), EQzError);
    EXPECT_TRUE(window.isNull());
    // The factory holds references to this test's locals, so it is unregistered before they go out
    // of scope.
    QzUnRegisterClass(QStringLiteral("TfmAltro"));
}

}  // namespace
