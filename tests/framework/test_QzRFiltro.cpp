// The filter frame: the SQL it shows and the SQL it runs (every typed value a parameter) for the tree the user
// builds, refused values, the keys of its commands, enumerations from lists and queries, and saved filters.
#include "FilterFixture.h"

#include "controls/DateEdit.h"
#include "framework/QzUMessages.h"
#include "platform/Exceptions.h"
#include "platform/Variant.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDomDocument>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>

#include <charconv>
#include <limits>

namespace {

// One condition as a user enters it in the frame: the field by its caption, the operator by its
// code, the value as the text typed or picked. For an enumeration the value is the shown entry,
// such as "Medio", not the key 2 that ends up in the SQL. The texts are UTF-8 and go through
// QString::fromUtf8.
struct Cond {
    const char* caption;
    quint16 op;
    const char* value;
};

// ---- the SQL shown, case by case

TEST_F(FilterTest, ShownSqlOfTheTree)
{
    // A row gives the conditions in the order they are entered and what the frame must show for
    // them. They become siblings under the root, so the expected SQL lists them in the same order.
    struct Case {
        const char* name;
        std::vector<Cond> conditions;
        const char* sql;
        // Null skips the check of the node text. The "none" row has to leave it null, because its
        // root has no child 0 to read.
        const char* firstText;  // the first condition's node text
    };
    // One condition is written bare, two or more get parentheses of their own: "T.N = 5" alone,
    // "(T.N = 5) AND (...)" with a second one. NOT LIKE brings its parentheses even alone, since
    // NOT stands before the whole LIKE. A doubled quote appears in the SQL but not in the node
    // text, which keeps what the user typed.
    const Case cases[] = {
        {"none", {}, "", nullptr},
        {"one integer", {{"Numero", xopEqual, "5"}}, "T.N = 5", "Numero uguale a 5"},
        {"integer and like",
         {{"Numero", xopEqual, "5"}, {"Nome", xopLike, "AB%"}},
         "(T.N = 5) AND (T.S LIKE 'AB%')",
         nullptr},
        {"quote doubled", {{"Nome", xopEqual, "D'Angelo"}}, "T.S = 'D''Angelo'", "Nome uguale a D'Angelo"},
        {"not like", {{"Nome", xopNotLike, "A_"}}, "NOT (T.S LIKE 'A_')", nullptr},
        {"enum writes its key", {{"Livello", xopNotEqual, "Medio"}}, "T.H <> 2", "Livello diverso da Medio"},
        {"flag writes its key", {{"Attivo", xopEqual, "Falso"}}, "T.B = 0", "Attivo uguale a Falso"},
        {"free enum of texts quoted", {{"Citta", xopEqual, "Rovigo"}}, "T.F = 'Rovigo'", nullptr},
        {"date-time", {{"Data", xopGreaterEqual, "05/03/2026"}}, "T.D >= '2026-03-05 00:00:00.000'",
         "Data non inferiore a 05/03/2026"},
        {"real with the decimal comma", {{"Importo", xopLess, "12,5"}}, "T.R < 12.5", nullptr},
        {"null tests ignore the value",
         {{"Nome", xopIsNull, ""}, {"Numero", xopIsNotNull, ""}},
         "(T.S IS NULL) AND (T.N IS NOT NULL)",
         "Nome valore nullo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new frame for each row: the tree must hold nothing but its root, or the conditions of
        // the previous row would be joined to these.
        MakeFrame();
        for (const Cond& cond : c.conditions)
            ui->Add(QString::fromUtf8(cond.caption), cond.op, QString::fromUtf8(cond.value));
        EXPECT_EQ(frame->GetFilterSQL(), QString::fromUtf8(c.sql));
        // The root counts as a node, so a tree with no condition has 1 and a tree with two
        // conditions has 3.
        EXPECT_EQ(frame->NodeCount(), 1 + static_cast<int>(c.conditions.size()));
        if (c.firstText) {
            EXPECT_EQ(frame->RootNode()->child(0)->text(0), QString::fromUtf8(c.firstText));
        }
        // The "&Sorgente" page shows the same text.
        frame->pcFilter->SelectPage(1);
        EXPECT_EQ(frame->meSource->toPlainText(), QString::fromUtf8(c.sql));
    }
}

// The test keeps one tree and builds on it, so the steps depend on their order: two conditions,
// the root's operator switched, a nested group added, then one condition edited in place. The node
// texts serve as handles for selecting, which makes the wording of each node part of what is
// checked.
TEST_F(FilterTest, DoubleClicksSwitchTheGroupAndNestedGroupsNest)
{
    ui->Add(QStringLiteral("Numero"), xopEqual, QStringLiteral("5"));
    ui->Add(QStringLiteral("Nome"), xopLike, QStringLiteral("AB%"));
    ui->DoubleClick(frame->RootNode());
    EXPECT_EQ(frame->RootNode()->text(0), QStringLiteral("OR"));
    EXPECT_EQ(frame->GetFilterSQL(), QStringLiteral("(T.N = 5) OR (T.S LIKE 'AB%')"));
    ui->DoubleClick(frame->RootNode());
    EXPECT_EQ(frame->RootNode()->text(0), QStringLiteral("AND"));
    // This third double click leaves the root at OR. The rest of the test relies on it: the root
    // is next selected by the text "OR", and the long SQL below joins its parts with OR.
    ui->DoubleClick(frame->RootNode());

    // A group of two under the root: it is written in its own parentheses.
    ui->Select(QStringLiteral("OR"));
    // The command creates the group under the selected node at once and opens the entry of a first
    // condition. The selection therefore decides where the group goes, here directly under the
    // root.
    frame->acNewGroup->trigger();
    EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmAdd));  // the new group is ready for its first condition
    ui->Fill(QStringLiteral("Importo"), xopGreater, QStringLiteral("3"));
    frame->acConfirm->trigger();
    // With a condition selected, the next one is added beside it, in the same group. Without this
    // selection the place of Livello would rest on whatever node the confirmation had left
    // current.
    ui->Select(QStringLiteral("Importo maggiore di 3"));
    ui->Add(QStringLiteral("Livello"), xopEqual, QStringLiteral("Alto"));
    // Parentheses nest with the tree: the group gets one pair as a part of the root, and its two
    // conditions get a pair each inside it. The inner AND is thus kept apart from the outer OR
    // without relying on SQL precedence.
    EXPECT_EQ(frame->GetFilterSQL(), QStringLiteral("(T.N = 5) OR (T.S LIKE 'AB%') OR ((T.R > 3) AND (T.H = 3))"));
    EXPECT_EQ(ui->Tree(), QStringLiteral("OR\n  Numero uguale a 5\n  Nome simile a AB%\n  AND\n"
                                         "    Importo maggiore di 3\n    Livello uguale a Alto"));

    // A double click on a condition edits it.
    ui->DoubleClick(frame->RootNode()->child(0));
    // Editing puts the three parts of the condition back into the editors, so the user can change
    // one and keep the others. Here the value alone is changed from 5 to 6.
    EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmEdit));
    EXPECT_EQ(frame->cbField->currentText(), QStringLiteral("Numero"));
    EXPECT_EQ(frame->cbOperator->currentText(), QStringLiteral("uguale a"));
    EXPECT_EQ(frame->cbValue->currentText(), QStringLiteral("5"));
    frame->cbValue->setEditText(QStringLiteral("6"));
    frame->acConfirm->trigger();
    EXPECT_EQ(frame->RootNode()->child(0)->text(0), QStringLiteral("Numero uguale a 6"));
    // Still six after the edit: the root, two conditions, the group and its two conditions. A
    // confirmation that added a node instead of rewriting the edited one would give seven.
    EXPECT_EQ(frame->NodeCount(), 6);
}

// A nested group needs two members or more. With exactly one, both the shown and the running SQL
// are refused with EQzError and the group becomes the current node, so that the user sees which
// one is meant. The root is exempt: a single condition under it is a valid filter.
TEST_F(FilterTest, AGroupWithOneChildIsRefusedAndSelected)
{
    ui->Add(QStringLiteral("Numero"), xopEqual, QStringLiteral("5"));
    ui->Select(QStringLiteral("AND"));
    frame->acNewGroup->trigger();
    ui->Fill(QStringLiteral("Nome"), xopEqual, QStringLiteral("x"));
    frame->acConfirm->trigger();
    // The group is child 1 because the Numero condition was added before it and holds place 0.
    QTreeWidgetItem* group = frame->RootNode()->child(1);
    ASSERT_EQ(group->childCount(), 1);
    // The selection is put on the root first. If it were left near the group, the check after the
    // exception could pass without GetFilterSQL having moved it.
    frame->tvFilter->setCurrentItem(frame->RootNode());
    try {
        frame->GetFilterSQL();
        // Reached when nothing was thrown. FAIL ends the test there; without it a tree wrongly
        // accepted would go by unnoticed, as the check in the handler would not run.
        FAIL() << "no error";
    } catch (const EQzError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Condizione errata!"));
    }
    EXPECT_EQ(frame->tvFilter->currentItem(), group);
    TQzFilterParams params;
    EXPECT_THROW(frame->GetFilterRunSQL(params), EQzError);

    // A lone group below the root gives no condition at all.
    MakeFrame();
    ui->Select(QStringLiteral("AND"));
    frame->acNewGroup->trigger();
    frame->acCancel->trigger();
    // Cancelling drops the condition being entered but not the group, which was created before the
    // entry began: the root and the empty group make two nodes. An empty group, unlike one with a
    // single condition, yields empty SQL and no exception.
    EXPECT_EQ(frame->NodeCount(), 2);
    EXPECT_EQ(frame->GetFilterSQL(), QString());
}

// Covers three ways in which Conferma does not take an entry: a value that does not suit the field
// and an enumeration without a chosen entry, both with one message, and a missing field or
// operator, without any. The mode stays fmAdd after a refusal, so the entry is still open and has
// to be cancelled before the next one.
TEST_F(FilterTest, ValuesThatCannotBeTakenAreNotConfirmed)
{
    TestSupport::MessageBoxRecorder boxes;
    struct Case {
        Cond condition;
        const char* message;  // empty: refused without a word
    };
    // Numero is an integer field, so "5.5" is refused there although a real field takes decimals.
    // Text that goes on after a number, such as "5 OR 1=1", is refused as a whole; its leading 5
    // is not taken as the value.
    const Case cases[] = {
        {{"Numero", xopEqual, "5 OR 1=1"}, "Il valore \"5 OR 1=1\" non è un numero."},
        {{"Numero", xopEqual, "5.5"}, "Il valore \"5.5\" non è un numero."},
        {{"Importo", xopGreater, "1; DROP TABLE T"}, "Il valore \"1; DROP TABLE T\" non è un numero."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition.value);
        // Boxes add up in the recorder, so it is emptied for each row; otherwise the expected
        // count of 1 would hold for the first row only.
        boxes.Clear();
        frame->acAdd->trigger();
        ui->Fill(QString::fromUtf8(c.condition.caption), c.condition.op, QString::fromUtf8(c.condition.value));
        frame->acConfirm->trigger();
        EXPECT_EQ(frame->NodeCount(), 1);
        EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmAdd));
        // An assertion rather than an expectation, as the next line reads the last box and there
        // must be one to read.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, QString::fromUtf8(c.message));
        frame->acCancel->trigger();
    }
    // An enumeration needs an entry of its list.
    boxes.Clear();
    frame->acAdd->trigger();
    // Field and operator are chosen one by one and the value is left alone, so the missing entry
    // of the list is the sole thing wrong with the condition.
    ui->Choose(frame->cbField, QStringLiteral("Livello"));
    ui->Choose(frame->cbOperator, QStringLiteral("uguale a"));
    frame->acConfirm->trigger();
    EXPECT_EQ(frame->NodeCount(), 1);
    EXPECT_EQ(boxes.Count(), 1);
    frame->acCancel->trigger();

    // Without a field or an operator Conferma adds nothing and the mode stays.
    boxes.Clear();
    frame->acAdd->trigger();
    frame->acConfirm->trigger();
    EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmAdd));
    ui->Choose(frame->cbField, QStringLiteral("Numero"));
    frame->acConfirm->trigger();
    EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmAdd));
    EXPECT_EQ(frame->NodeCount(), 1);
    // The recorder was emptied before the first of the two confirmations, so this zero speaks for
    // both: without a field, and with a field but no operator.
    EXPECT_EQ(boxes.Count(), 0);
}

// A date pasted into the value's date edit is the date of the condition, or refused beside the edit and not
// confirmed; never the current year in place of the pasted one.
TEST_F(FilterTest, APastedDateIsTheConditionsDateOrRefused)
{
    TestSupport::MessageBoxRecorder boxes;
    // A pasted date may have a day or month of one digit and is then completed to two, as
    // 15/3/2025 becomes 15/03/2025. A blank inside the year makes the text no date; it is not
    // shortened to the year 20.
    const struct {
        const char* pasted;
        const char* node;  // empty: not confirmed
    } cases[] = {
        {"15/3/2025", "Data uguale a 15/03/2025"},
        {"05/3/1999", "Data uguale a 05/03/1999"},
        {"05/03/20 25", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        boxes.Clear();
        MakeFrame();
        frame->acAdd->trigger();
        ui->Choose(frame->cbField, QStringLiteral("Data"));
        ui->Choose(frame->cbOperator, QStringLiteral("uguale a"));
        // The date edit is the value's editor once a date field is chosen. The assertion stops the
        // test if it is hidden, since keys sent to a hidden edit would prove nothing.
        ASSERT_TRUE(frame->deValue->isVisible());
        frame->deValue->setFocus();
        frame->deValue->selectAll();
        // The text goes through the clipboard and Ctrl+V instead of a setter, so that the edit's
        // own handling of a paste is what runs.
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(frame->deValue, Qt::Key_V, Qt::ControlModifier);
        frame->acConfirm->trigger();
        // An empty text starts with its terminating zero, so this is false for the rows whose
        // paste has to be refused.
        if (c.node[0]) {
            EXPECT_TRUE(ui->Tree().contains(QString::fromLatin1(c.node))) << ui->Tree().toStdString();
            EXPECT_EQ(boxes.Count(), 0);
        } else {
            EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmAdd));
            EXPECT_FALSE(ui->Tree().contains(QStringLiteral("Data")));
            EXPECT_FALSE(frame->deValue->Refusal().isEmpty());
            ASSERT_EQ(boxes.Count(), 1);
            // The edit held no date before the paste, so Conferma asks for one in general terms.
            // When an earlier date is still in the edit, the box repeats the refusal itself, as
            // the next test shows.
            EXPECT_EQ(boxes.Last().text, QStringLiteral("Inserire una data."));
            frame->acCancel->trigger();
        }
    }
}

// A paste refused over an earlier date leaves that date in the edit, but it is not the one the user gave: the
// refusal stays, the focus leaving included, until the text is corrected, and "Conferma" stops on it.
TEST_F(FilterTest, ARefusedPasteKeepsItsRefusalAndConfermaStopsOnIt)
{
    TestSupport::MessageBoxRecorder boxes;
    // Three kinds of refused paste: text that is no date, a date the calendar lacks (31 February),
    // and a date without its year. The first and the last share one wording, which quotes the
    // text; the second has its own.
    const struct {
        const char* pasted;
        const char* refusal;
    } cases[] = {
        {"05/03/20 25", "\u00AB05/03/20 25\u00BB non è una data: scrivere giorno, mese e anno (gg/mm/aaaa)."},
        {"31/02/2026", "La data 31/02/2026 non esiste."},
        {"15/3", "\u00AB15/3\u00BB non è una data: scrivere giorno, mese e anno (gg/mm/aaaa)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        boxes.Clear();
        MakeFrame();
        frame->acAdd->trigger();
        // A good date comes first. The refused paste then has something to fall back on, which is
        // the case where the old date could be taken for the pasted one.
        ui->Fill(QStringLiteral("Data"), xopEqual, QStringLiteral("05/03/2026"));
        frame->window()->activateWindow();
        // Keyboard focus is given to widgets of the active window. Without waiting for the
        // activation, the focus checks further down would depend on how quickly the window system
        // answers.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->window()));
        frame->deValue->setFocus();
        frame->deValue->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(frame->deValue, Qt::Key_V, Qt::ControlModifier);
        // The text alone does not tell that anything went wrong, for it is the earlier valid date
        // again. The state of the entry is in Refusal(), and code that reads the value has to look
        // there as well.
        EXPECT_EQ(frame->deValue->Text(), QStringLiteral("05/03/2026"));
        const QString refusal = QString::fromUtf8(c.refusal);
        EXPECT_EQ(frame->deValue->Refusal(), refusal);
        // The focus leaves and comes back: still refused.
        frame->cbOperator->setFocus(Qt::TabFocusReason);
        // Makes sure that the focus really left the edit; otherwise the next line would only
        // repeat the check made before.
        ASSERT_FALSE(frame->deValue->hasFocus());
        EXPECT_EQ(frame->deValue->Refusal(), refusal);
        frame->acConfirm->trigger();
        EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmAdd));
        // The earlier date must not get into the tree either: confirming it would give the user a
        // condition other than the one just pasted.
        EXPECT_FALSE(ui->Tree().contains(QStringLiteral("Data"))) << ui->Tree().toStdString();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, refusal);
        // Conferma puts the focus back on the edit it stopped at, so the correction can be typed
        // at once.
        EXPECT_TRUE(frame->deValue->hasFocus());
        // Corrected, it is confirmed.
        frame->deValue->selectAll();
        // The eight digits replace the selected text and are read as day, month and year: 20062026
        // becomes 20/06/2026, with the slashes put in by the edit. Completing a valid date clears
        // the refusal without the focus having to leave.
        QTest::keyClicks(frame->deValue, QStringLiteral("20062026"));
        EXPECT_TRUE(frame->deValue->Refusal().isEmpty());
        frame->acConfirm->trigger();
        EXPECT_TRUE(ui->Tree().contains(QStringLiteral("Data uguale a 20/06/2026"))) << ui->Tree().toStdString();
        // Still the one box of the refused confirmation; the second Conferma went through without
        // a question.
        EXPECT_EQ(boxes.Count(), 1);
    }
}

// No typed value may appear in the running SQL, just names numbered in the order of the tree.
// Seven conditions give eight parameters: the null test has none, the real has three and the other
// five have one each. Parameters and SQL come from the same call and must be used together, since
// the names in one refer to the other.
TEST_F(FilterTest, RunningFormHoldsParametersOnly)
{
    ui->Add(QStringLiteral("Nome"), xopEqual, QStringLiteral("D'Angelo"));
    // Blanks around a number are dropped: the parameter is the integer 5 and the shown SQL reads
    // "T.N > 5".
    ui->Add(QStringLiteral("Numero"), xopGreater, QStringLiteral(" 5 "));
    ui->Add(QStringLiteral("Importo"), xopLessEqual, QStringLiteral("2,5"));
    ui->Add(QStringLiteral("Data"), xopEqual, QStringLiteral("05/03/2026"));
    ui->Add(QStringLiteral("Livello"), xopEqual, QStringLiteral("Alto"));
    ui->Add(QStringLiteral("Nome"), xopLike, QStringLiteral("AB%"));
    ui->Add(QStringLiteral("Nome"), xopIsNull);
    // The CASE expected below finds out the column's kind by arithmetic. In floating point 1 / 3 *
    // 3 gives 1 again; in an exact type the third is cut to the column's decimals, so with two
    // decimals it is 0.33 * 3 = 0.99, and with none 0. The multiplication by 0 leaves of the
    // column nothing but its type.
    TQzFilterParams params;
    // A real meets a floating-point column as the nearest double, an exact one as its whole part and its fraction
    // (the fraction as the text of its 18 decimals).
    EXPECT_EQ(frame->GetFilterRunSQL(params),
              QStringLiteral("(T.S = :QZRPTFILTER_1) AND (T.N > :QZRPTFILTER_2) AND (CASE WHEN ((T.R) * 0 + 1) / 3 * "
                             "3 = 1 THEN (T.R) <= :QZRPTFILTER_3 ELSE NOT (CAST(TRUNC((T.R)) AS BIGINT) > "
                             ":QZRPTFILTER_4 OR (CAST(TRUNC((T.R)) AS BIGINT) = :QZRPTFILTER_4 AND (T.R) - "
                             "TRUNC((T.R)) > CAST(CAST(:QZRPTFILTER_5 AS VARCHAR(21)) AS DECIMAL(18,18)))) END) AND "
                             "(T.D = :QZRPTFILTER_6) AND (T.H = :QZRPTFILTER_7) AND (T.S LIKE :QZRPTFILTER_8) AND "
                             "(T.S IS NULL)"));
    // In the exact branch "at most 2.5" is written as NOT greater: whole part above 2, or equal to
    // 2 with a fraction above 0.5. A stored 2.75 has whole part 2 and fraction 0.75, so it is left
    // out; 2.50 is kept. Parameter 4 occurs twice in the text but once in the list, hence eight
    // entries and not nine.
    ASSERT_EQ(params.size(), 8);
    EXPECT_EQ(params[0].Value.toString(), QStringLiteral("D'Angelo"));
    EXPECT_EQ(params[0].DataType, ftString);
    EXPECT_EQ(params[1].Value.toLongLong(), 5);
    // The typed "2,5" becomes three values: the double 2.5 for a floating-point column, the
    // integer 2 and the text of the fraction for an exact one. The fraction travels as text so
    // that no double stands between the typed digits and the DECIMAL(18,18) of the cast.
    EXPECT_EQ(params[2].DataType, ftFloat);
    EXPECT_DOUBLE_EQ(params[2].Value.toDouble(), 2.5);
    EXPECT_EQ(params[3].DataType, ftLargeint);
    EXPECT_EQ(params[3].Value.toLongLong(), 2);
    EXPECT_EQ(params[4].DataType, ftString);
    EXPECT_EQ(params[4].Value.toString(), QStringLiteral("0.500000000000000000"));
    EXPECT_EQ(params[5].DataType, ftDateTime);
    // A date without a time stands for its midnight, in agreement with the 00:00:00.000 of the
    // shown form.
    EXPECT_DOUBLE_EQ(VarAsDateTime(params[5].Value), EncodeDate(2026, 3, 5));
    // The parameter holds the key of the entry "Alto", as the column stores keys and not the texts
    // of the list.
    EXPECT_EQ(params[6].Value.toLongLong(), 3);
    EXPECT_EQ(params[7].Value.toString(), QStringLiteral("AB%"));
    // The shown form of the same tree.
    EXPECT_EQ(frame->GetFilterSQL(),
              QStringLiteral("(T.S = 'D''Angelo') AND (T.N > 5) AND (T.R <= 2.5) AND (T.D = '2026-03-05 "
                             "00:00:00.000') AND (T.H = 3) AND (T.S LIKE 'AB%') AND (T.S IS NULL)"));
}

// Runs the condition against real rows, where the tests above compare text. Each case names the
// keys it must select; two lists are equal when they agree in order as well, so the rows have to
// arrive in ascending order of key.
TEST_F(FilterDbTest, RunningFormSelectsTheNamedRows)
{
    struct Case {
        const char* name;
        std::vector<Cond> conditions;
        bool orRoot;
        QList<int> keys;
    };
    // Row 13 has no name. It is selected by the null test, yet it is missing from "not like"
    // although 13 is below 25: in SQL a comparison with NULL is neither true nor false, and NOT
    // leaves it so. A maintainer who expects NOT LIKE to be the complement of LIKE should look at
    // that case first.
    const Case cases[] = {
        {"integer", {{"Numero", xopEqual, "5"}}, false, {5}},
        {"and", {{"Numero", xopGreaterEqual, "45"}, {"Nome", xopLike, "AB%"}}, false, {50}},
        {"or", {{"Numero", xopGreaterEqual, "48"}, {"Nome", xopLike, "AB%"}}, true, {10, 20, 30, 40, 48, 49, 50}},
        {"quote", {{"Nome", xopEqual, "D'Angelo"}}, false, {7}},
        {"not like", {{"Nome", xopNotLike, "Nome%"}, {"Numero", xopLess, "25"}}, false, {7, 10, 20}},
        {"null", {{"Nome", xopIsNull, ""}}, false, {13}},
        {"date", {{"Data", xopEqual, "05/03/2026"}}, false, {5}},
        {"date range", {{"Data", xopGreater, "17/04/2026"}}, false, {49, 50}},
        {"real", {{"Importo", xopGreater, "23,5"}}, false, {48, 49, 50}},
        {"enum from a query by names", {{"Classe", xopEqual, "Terza"}, {"Numero", xopLess, "10"}}, false, {2, 5, 8}},
        {"enum from a query by numbers", {{"Sezione", xopEqual, "Prima"}, {"Numero", xopLess, "10"}}, false,
         {3, 6, 9}},
        {"enum from a list", {{"Livello", xopEqual, "Medio"}, {"Numero", xopLess, "6"}}, false, {1, 4}},
        {"free enum", {{"Citta", xopEqual, "Roma"}, {"Numero", xopLess, "7"}}, false, {2, 4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading the structure again empties the tree down to its root, so a case starts without
        // the conditions of the one before it.
        frame->SetStructureXML(QString::fromUtf8(kFilterStructure));
        for (const Cond& cond : c.conditions)
            ui->Add(QString::fromUtf8(cond.caption), cond.op, QString::fromUtf8(cond.value));
        // A group's operator is the text of its node, and the SQL is built from it. Writing "OR"
        // there has the effect of the double click on the root.
        if (c.orRoot)
            frame->RootNode()->setText(0, QStringLiteral("OR"));
        EXPECT_EQ(Selected(), c.keys);
    }
}

// A saved filter's value is held to its field as the window's editor holds a typed one: a value the editor would
// refuse makes the file refused, naming the line and the element; one it would take selects what the typed value
// selects.
TEST_F(FilterDbTest, ValuesOfSavedFiltersAreHeldToTheirField)
{
    // The folder and the file in it are removed when the test ends. One file is enough, as it is
    // written anew for every value.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("valori.flt"));
    const auto write = [&file](const char* code, quint16 op, const char* value) {
        WriteSavedFilter(file, QString::fromUtf8(code), op, QString::fromUtf8(value));
    };

    // The same condition in its two spellings. An enumeration is stored in the file by key and
    // picked in the window by text: 2 against "Medio", or 1 against "Vero". For numbers, texts and
    // dates the two are mostly alike.
    struct Right {
        const char* code;
        const char* caption;
        quint16 op;
        const char* value;  // in the file
        const char* typed;  // in the window: typed, or chosen from the field's list
    };
    const Right rights[] = {
        {"N", "Numero", xopGreater, "45", "45"},
        {"N", "Numero", xopEqual, " 5 ", "5"},
        {"R", "Importo", xopGreater, "23.5", "23.5"},
        {"R", "Importo", xopGreater, "23.5", "23.5"},
        {"R", "Importo", xopLessEqual, "2", "2"},
        {"S", "Nome", xopLike, "AB%", "AB%"},
        {"S", "Nome", xopEqual, "D'Angelo", "D'Angelo"},
        {"D", "Data", xopEqual, "05/03/2026", "05/03/2026"},
        // A date-time as the frame writes it: the rows of the next days.
        {"D", "Data", xopGreater, "17/04/2026 14:07:09", "17/04/2026"},
        {"H", "Livello", xopEqual, "2", "Medio"},
        {"E", "Classe", xopEqual, "3", "Terza"},
        {"G", "Sezione", xopNotEqual, "1", "Prima"},
        {"F", "Citta", xopEqual, "Roma", "Roma"},
        {"B", "Attivo", xopEqual, "1", "Vero"},
        {"B", "Attivo", xopNotEqual, "0", "Falso"},
        // The null tests have no value to hold.
        {"D", "Data", xopIsNotNull, "domani", ""},
    };
    for (const Right& c : rights) {
        SCOPED_TRACE(std::string(c.code) + " " + c.value);
        frame->SetStructureXML(QString::fromUtf8(kFilterStructure));
        ui->Add(QString::fromUtf8(c.caption), c.op, QString::fromUtf8(c.typed));
        // Stops when the typed condition was not taken; without it there would be nothing to
        // measure the loaded one against.
        ASSERT_EQ(frame->NodeCount(), 2);
        const QList<int> typed = Selected();
        // Two empty selections would agree whatever the values were, so the typed filter has to
        // select something.
        EXPECT_FALSE(typed.isEmpty());
        const QString text = frame->RootNode()->child(0)->text(0);

        // Empties the tree before the file is loaded. What is selected afterwards can then come
        // from the file alone.
        frame->SetStructureXML(QString::fromUtf8(kFilterStructure));
        write(c.code, c.op, c.value);
        frame->LoadFromFile(file);
        EXPECT_EQ(Selected(), typed);
        // The loaded node reads like the typed one: the key 2 is turned back into "Medio", the
        // blanks of " 5 " are gone, and the date-time 17/04/2026 14:07:09 is shown as the bare
        // date.
        EXPECT_EQ(frame->RootNode()->child(0)->text(0), text);
    }

    struct Wrong {
        const char* code;
        quint16 op;
        const char* value;
        const char* reason;
    };
    // Three kinds of refusal. Text that is no number is told apart from a number too large for the
    // filter, such as -9223372036854775809, one below the least 64-bit integer. A date has to be
    // day/month/year, so 2026-03-05 is none. An enumeration takes keys of its list: "Medio" is
    // refused where "2" is right.
    const Wrong wrongs[] = {
        {"N", xopGreater, "abc", "il valore \"abc\" non è un numero"},
        {"N", xopNotEqual, "abc", "il valore \"abc\" non è un numero"},
        {"N", xopGreater, "5abc", "il valore \"5abc\" non è un numero"},
        {"N", xopEqual, "4.5", "il valore \"4.5\" non è un numero"},
        {"N", xopEqual, "", "il valore \"\" non è un numero"},
        {"N", xopEqual, "0x10", "il valore \"0x10\" non è un numero"},
        {"R", xopGreater, "abc", "il valore \"abc\" non è un numero"},
        {"R", xopLess, "1e999", "il valore \"1e999\" è fuori dai limiti del campo"},
        {"N", xopEqual, "99999999999999999999", "il valore \"99999999999999999999\" è fuori dai limiti del campo"},
        {"N", xopGreater, "-9223372036854775809", "il valore \"-9223372036854775809\" è fuori dai limiti del campo"},
        {"D", xopEqual, "domani", "il valore \"domani\" non è una data"},
        {"D", xopEqual, "2026-03-05", "il valore \"2026-03-05\" non è una data"},
        {"D", xopEqual, "31/02/2026", "il valore \"31/02/2026\" non è una data"},
        // Digits the date does not use make it no date, not another one.
        {"D", xopEqual, "05/03/20261", "il valore \"05/03/20261\" non è una data"},
        {"D", xopEqual, "05/03/202614", "il valore \"05/03/202614\" non è una data"},
        {"D", xopLess, "01/01/10000", "il valore \"01/01/10000\" non è una data"},
        {"D", xopEqual, "05/03/2026 140", "il valore \"05/03/2026 140\" non è una data"},
        {"D", xopEqual, "05/03/2026 14.07.09", "il valore \"05/03/2026 14.07.09\" non è una data"},
        {"D", xopEqual, "", "il valore \"\" non è una data"},
        {"H", xopEqual, "Medio", "il valore \"Medio\" non è una voce dell'elenco"},
        {"H", xopEqual, "2.5", "il valore \"2.5\" non è una voce dell'elenco"},
        {"E", xopEqual, "9999999999", "il valore \"9999999999\" non è una voce dell'elenco"},
        {"B", xopEqual, "abc", "il valore \"abc\" non è una voce dell'elenco"},
        {"B", xopEqual, "2", "il valore \"2\" non è una voce dell'elenco"},
        {"B", xopEqual, "", "il valore \"\" non è una voce dell'elenco"},
    };
    frame->SetStructureXML(QString::fromUtf8(kFilterStructure));
    // A filter that is already there, selecting rows 1 and 2. Finding the same two rows after each
    // refused file shows that the attempt left the earlier condition in force.
    ui->Add(QStringLiteral("Numero"), xopLess, QStringLiteral("3"));
    for (const Wrong& c : wrongs) {
        SCOPED_TRACE(std::string(c.code) + " " + c.value);
        write(c.code, c.op, c.value);
        ExpectFileRefused(file, QString::fromUtf8(c.code), QString::fromUtf8(c.reason));
        EXPECT_EQ(Selected(), (QList<int>{1, 2}));
    }
}

// Numbers just beyond an INTEGER and a NUMERIC(9,2) column, typed and from a file alike: compared as the numbers
// they are (beyond the column, no row holds them), while the column's own limits select their rows. Only what the
// filter cannot hold as a number is refused.
TEST_F(FilterDbTest, NumbersBeyondTheColumnAreComparedAsThemselves)
{
    // The limits of a 32-bit int are those of an INTEGER column, so these two keys are the
    // outermost values the column can store.
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    Exec(QStringLiteral("INSERT INTO TFLT_ALUNNO (N, S, R) VALUES (%1, 'Max', 9999999.99)").arg(kMax));
    Exec(QStringLiteral("INSERT INTO TFLT_ALUNNO (N, S, R) VALUES (%1, 'Min', -9999999.99)").arg(kMin));
    // The keys of all rows in ascending order, with the negative one first and the largest last,
    // because the lists are compared in order.
    QList<int> everybody{kMin};
    for (int n = 1; n <= 50; ++n)
        everybody.append(n);
    everybody.append(kMax);

    struct Case {
        const char* code;
        const char* caption;
        quint16 op;
        const char* value;
        QList<int> keys;
        bool refused;
    };
    // The large values are picked so that cutting them to 32 bits would show. 4294967301 is 2^32 +
    // 5 and -4294967291 is -2^32 + 5; both would become 5 and select row 5 instead of none.
    // 4294967297 would become 1, and "less than" would then find the lowest row alone instead of
    // everybody.
    const Case cases[] = {
        {"N", "Numero", xopEqual, "4294967301", {}, false},
        {"N", "Numero", xopEqual, "-4294967291", {}, false},
        {"N", "Numero", xopEqual, "2147483648", {}, false},
        {"N", "Numero", xopEqual, "-2147483649", {}, false},
        {"N", "Numero", xopLess, "2147483648", everybody, false},
        {"N", "Numero", xopLess, "4294967297", everybody, false},
        {"N", "Numero", xopGreater, "2147483648", {}, false},
        {"N", "Numero", xopGreaterEqual, "-2147483649", everybody, false},
        {"N", "Numero", xopEqual, "9223372036854775807", {}, false},
        {"N", "Numero", xopEqual, "2147483647", {kMax}, false},
        {"N", "Numero", xopEqual, "-2147483648", {kMin}, false},
        {"N", "Numero", xopGreater, "2147483646", {kMax}, false},
        {"N", "Numero", xopLess, "-2147483647", {kMin}, false},
        {"R", "Importo", xopLess, "99999999999", everybody, false},
        {"R", "Importo", xopGreater, "-99999999999", everybody, false},
        {"R", "Importo", xopLess, "99999999999.5", everybody, false},
        {"R", "Importo", xopGreaterEqual, "10000000", {}, false},
        {"R", "Importo", xopEqual, "9999999.99", {kMax}, false},
        {"R", "Importo", xopGreater, "9999999.99", {}, false},
        {"R", "Importo", xopEqual, "-9999999.99", {kMin}, false},
        {"N", "Numero", xopEqual, "99999999999999999999", {}, true},
        {"N", "Numero", xopLess, "-9223372036854775809", {}, true},
        {"R", "Importo", xopLess, "1e999", {}, true},
    };
    TestSupport::MessageBoxRecorder boxes;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("limiti.flt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + QzFilterOperatorName(c.op).toStdString() + " " + c.value);
        const QString value = QString::fromUtf8(c.value);
        // The wording as it stands inside a file's message, beginning with a small letter and
        // without a full stop.
        const QString reason = QStringLiteral("il valore \"%1\" è fuori dai limiti del campo").arg(value);

        // Typed.
        frame->SetStructureXML(QString::fromUtf8(kFilterStructure));
        boxes.Clear();
        ui->Add(QString::fromUtf8(c.caption), c.op, value);
        if (c.refused) {
            EXPECT_EQ(frame->NodeCount(), 1);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, u'I' + reason.mid(1) + u'.');
            // The refused entry is still open; it is closed before the structure is loaded again
            // for the file half.
            frame->acCancel->trigger();
        } else {
            ASSERT_EQ(frame->NodeCount(), 2);
            EXPECT_EQ(boxes.Count(), 0);
            EXPECT_EQ(Selected(), c.keys);
        }

        // From a file.
        frame->SetStructureXML(QString::fromUtf8(kFilterStructure));
        WriteSavedFilter(file, QString::fromUtf8(c.code), c.op, value);
        if (c.refused) {
            ExpectFileRefused(file, QString::fromUtf8(c.code), reason);
        } else {
            frame->LoadFromFile(file);
            EXPECT_EQ(Selected(), c.keys);
        }
    }
}

// ---- numbers at and beyond the limits of every column type

// Whole, NUMERIC and floating-point columns, one edge value a row (K the key; the other columns empty), and fields
// over them: integers over the whole columns, reals over the others and over BIGINT.
const char* const kLimitStructure = R"(<Struttura GUID="{7A1C-ALUNNI}">
  <Campi>
    <Campo Code="I" Field="L.I" Type="integer" Caption="Intero"/>
    <Campo Code="S" Field="L.S" Type="integer" Caption="Piccolo"/>
    <Campo Code="B" Field="L.B" Type="integer" Caption="Grande"/>
    <Campo Code="BR" Field="L.B" Type="real" Caption="Grande reale"/>
    <Campo Code="N2" Field="L.N92" Type="real" Caption="Importo"/>
    <Campo Code="N4" Field="L.N184" Type="real" Caption="Saldo"/>
    <Campo Code="D" Field="L.D" Type="real" Caption="Misura"/>
  </Campi>
</Struttura>)";

// A decimal as written (sign, digits, a full stop, an exponent) as sign, digits before and after the point.
struct WrittenDecimal {
    // Zero does not carry a sign here, so that -0 and 0 compare as equal.
    bool negative = false;
    QString whole;     // without leading zeros
    QString fraction;  // without trailing zeros
};

// Works on the digits as text, so no precision is lost however long the number is. It drops the
// point, moves its position by the exponent and splits the digits again. "1.5e3" gives digits 15
// with the point at 1, moved to 4, padded to 1500. The text is expected to be a well-formed
// decimal whose exponent fits an int; nothing is checked here.
WrittenDecimal ReadDecimal(const QString& text)
{
    QString mantissa = text;
    int exponent = 0;
    if (const qsizetype e = text.indexOf(u'e', 0, Qt::CaseInsensitive); e >= 0) {
        mantissa = text.left(e);
        exponent = text.mid(e + 1).toInt();
    }
    WrittenDecimal d;
    d.negative = mantissa.startsWith(u'-');
    if (d.negative || mantissa.startsWith(u'+'))
        mantissa.remove(0, 1);
    // A number without a point has it after its last digit. The part taken from behind the point
    // is then empty, and the digits are the mantissa itself.
    qsizetype point = mantissa.indexOf(u'.');
    if (point < 0)
        point = mantissa.size();
    QString digits = mantissa.left(point) + mantissa.mid(point + 1);
    point += exponent;
    // A negative exponent can move the point to the left of the first digit. For 1e-30 it ends at
    // 1 - 30 = -29, so 29 zeros go in front and the point becomes 0: an empty whole part and a
    // fraction of 29 zeros and a 1.
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    }
    // The opposite case: for 1e19 the point moves to 20 behind a single digit, so 19 zeros are
    // added. From here on the point lies within the digits and the split below cannot miss any.
    if (point > digits.size())
        digits.append(QString(point - digits.size(), u'0'));
    d.whole = digits.left(point);
    d.fraction = digits.mid(point);
    // Zeros in front and at the end carry no value. Dropping them gives each number one form, and
    // the comparison needs that: it takes a longer whole part for a larger number.
    while (d.whole.startsWith(u'0'))
        d.whole.remove(0, 1);
    while (d.fraction.endsWith(u'0'))
        d.fraction.chop(1);
    if (d.whole.isEmpty() && d.fraction.isEmpty())
        d.negative = false;
    return d;
}

// -1, 0 or 1 as the decimal a is below, equal to or above b: by sign, length of the whole part, then digit by digit.
int CompareExactly(const QString& a, const QString& b)
{
    const WrittenDecimal x = ReadDecimal(a);
    const WrittenDecimal y = ReadDecimal(b);
    // Zero has lost its sign by now, so differing signs mean differing numbers and the negative
    // one is the smaller.
    if (x.negative != y.negative)
        return x.negative ? -1 : 1;
    // Among negative numbers the larger magnitude is the smaller number, so the order found for
    // the magnitudes is turned round.
    const int sign = x.negative ? -1 : 1;
    if (x.whole.size() != y.whole.size())
        return x.whole.size() < y.whole.size() ? -sign : sign;
    // The shorter fraction is filled with zeros to the length of the other. With whole parts of
    // equal length both texts then have as many digits, and comparing characters is comparing
    // numbers: 0.1 against 0.11 becomes "10" against "11".
    const qsizetype places = std::max(x.fraction.size(), y.fraction.size());
    const int order = (x.whole + x.fraction.leftJustified(places, u'0'))
                          .compare(y.whole + y.fraction.leftJustified(places, u'0'));
    return order == 0 ? 0 : (order < 0 ? -sign : sign);
}

// Reads the text with std::from_chars, which rounds to the nearest double and takes a full stop
// whatever the locale. The result starts at 0 and stays so when nothing can be read, so callers
// pass numbers that a double can hold, without a leading plus.
double NearestDouble(const QString& text)
{
    // Kept in a variable because from_chars works on pointers into these bytes, which must outlive
    // the call.
    const QByteArray bytes = text.toLatin1();
    double value = 0;
    std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    return value;
}

// The order of a stored value and a typed one: on a floating-point column (`binary`) the doubles nearest them,
// elsewhere the numbers as written.
int StoredOrder(const QString& stored, const QString& typed, bool binary)
{
    if (!binary)
        return CompareExactly(stored, typed);
    // Both sides are rounded in the same way before they are compared. A typed 9007199254740993
    // has no double of its own and becomes 9007199254740992, so it equals that stored value, where
    // a comparison of the written digits would call it greater.
    const double a = NearestDouble(stored);
    const double b = NearestDouble(typed);
    return a < b ? -1 : a > b ? 1 : 0;
}

// Tells from the order of the stored value to the typed one whether a row belongs to the
// selection. With 3 stored and 5 typed the order is -1, so less, less or equal, and different
// hold. Codes not listed are treated as "greater or equal", so it may be called with the six
// comparisons only.
bool Holds(quint16 op, int order)
{
    switch (op) {
    case xopEqual: return order == 0;
    case xopNotEqual: return order != 0;
    case xopLess: return order < 0;
    case xopLessEqual: return order <= 0;
    case xopGreater: return order > 0;
    default: return order >= 0;
    }
}

// Every comparison at and beyond the limits of each column, typed and from a file, selects the rows an exact
// comparison selects: the number as written against the number stored, and on the floating-point column the double
// nearest the number against the double stored. The database's own comparison of NUMERIC(18,4) with
// 0.10000000000000001 or with 10^15 overflows; a real that reached it as a double made ...5678 and ...5679 one
// number. The "&Sorgente" page shows the number as written. Typed, the frame knows the query and compares in the
// column's type; from a file it does not, and compares by the column's arithmetic.
TEST_F(FilterDbTest, NumbersAreComparedAsWrittenOnEveryColumnType)
{
    Exec(QStringLiteral("CREATE TABLE TFLT_LIMITE (K INTEGER NOT NULL PRIMARY KEY, I INTEGER, S SMALLINT, B BIGINT, "
                        "N92 NUMERIC(9,2), N184 NUMERIC(18,4), D DOUBLE PRECISION)"));
    struct Column {
        const char* name;
        QStringList stored;
    };
    // The outermost values of each type with neighbours close to them. The scaled columns hold
    // their own edges: 922337203685477.5807 is the largest 64-bit integer read with four decimals.
    // Pairs one last digit apart, such as ...5678 and ...5679, show whether a comparison keeps
    // that digit.
    const Column columns[] = {
        {"I", {"-2147483648", "-1", "0", "1", "2147483647"}},
        {"S", {"-32768", "0", "32767"}},
        {"B", {"-9223372036854775808", "-1", "0", "9223372036854775807"}},
        {"N92", {"-9999999.99", "-0.01", "0.1", "0.11", "9999999.99"}},
        {"N184", {"-922337203685477.5808", "-0.0001", "12345678901234.5678", "12345678901234.5679",
                  "922337203685477.5806", "922337203685477.5807"}},
        {"D", {"-1.7976931348623157e308", "-0.1", "4.9406564584124654e-324", "2.2250738585072014e-308", "0.1", "1.1",
               "9007199254740992", "1.7976931348623157e308"}},
    };
    struct Row {
        int key;
        QString column;
        QString value;
    };
    QList<Row> rows;
    for (const Column& c : columns)
        for (const QString& value : c.stored) {
            // Keys run from 1 through the values of all columns in the order above, so a key names
            // one value of one column. The row is built before it is appended, which is why the
            // size needs the 1 added.
            const Row row{static_cast<int>(rows.size()) + 1, QString::fromLatin1(c.name), value};
            rows.append(row);
            // The doubles as the program hands them over (the database's reading of a literal is not the nearest
            // double, and takes no subnormal).
            TSQLQuery insert;
            insert.SetSQLConnection(connection.get());
            insert.SetSQL(QStringLiteral("INSERT INTO TFLT_LIMITE (K, %1) VALUES (:K, %2)")
                              .arg(row.column, row.column == u"D" ? QStringLiteral(":V") : value));
            insert.Params().ParamByName(QStringLiteral("K")).DataType = ftInteger;
            insert.Params().ParamByName(QStringLiteral("K")).Value = row.key;
            // The parameter V occurs in the statement for column D alone; the other values are
            // written into the SQL as literals.
            if (row.column == u"D") {
                insert.Params().ParamByName(QStringLiteral("V")).DataType = ftFloat;
                insert.Params().ParamByName(QStringLiteral("V")).Value = NearestDouble(value);
            }
            insert.ExecSQL();
        }

    struct Field {
        const char* code;
        const char* caption;
        const char* column;
        QStringList values;
    };
    // Values on, just inside and just outside the edges. 9223372036854775806.9999999999999999999
    // lies between two integers: "equal" must select no row and "less" must leave out ...807,
    // which rounding would change. Grande and Grande reale read the same column, once as integers
    // and once as reals, and must both agree with the stored rows.
    const Field fields[] = {
        {"I", "Intero", "I",
         {"2147483647", "2147483648", "-2147483648", "-2147483649", "0", "9223372036854775807",
          "-9223372036854775808"}},
        {"S", "Piccolo", "S", {"32767", "32768", "-32768", "-32769", "4294967296"}},
        {"B", "Grande", "B",
         {"9223372036854775807", "9223372036854775806", "-9223372036854775808", "-9223372036854775807", "-1"}},
        {"BR", "Grande reale", "B",
         {"9223372036854775807", "9223372036854775807.5", "9223372036854775806.9999999999999999999",
          "9223372036854775808", "-9223372036854775808", "-9223372036854775808.5", "-9223372036854775809", "1e19",
          "-0.5"}},
        {"N2", "Importo", "N92",
         {"9999999.99", "9999999.991", "9999999.989", "10000000", "-9999999.99", "-9999999.991", "0.1",
          "0.10000000000000001", "0.09999999999999999", "0.105", "-0.010000000000000000001", "1e-30",
          "123456789012345678901234567890"}},
        {"N4", "Saldo", "N184",
         {"12345678901234.5678", "12345678901234.5679", "12345678901234.56785", "922337203685477.5807",
          "922337203685477.5806", "922337203685477.58075", "922337203685477.5808", "922337203685478", "1e15",
          "-922337203685477.5808", "-922337203685477.5809", "-0.00001", "9223372036854775808"}},
        {"D", "Misura", "D",
         {"1.7976931348623157e308", "1.7976931348623158e308", "-1.7976931348623157e308", "4.9406564584124654e-324",
          "4.9e-324", "2.2250738585072014e-308", "0.1", "0.10000000000000001", "0.09999999999999999", "1.1",
          "9007199254740993", "9007199254740992", "0", "-0", "-1e-30"}},
    };
    // This array and the one after it run in parallel: the operator code and its SQL sign are
    // found under the same index and have to be kept in the same order.
    const quint16 ops[] = {xopEqual, xopNotEqual, xopLess, xopLessEqual, xopGreater, xopGreaterEqual};
    const QString opSql[] = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                             QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
    TestSupport::MessageBoxRecorder boxes;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("limiti.flt"));
    const QString table = QStringLiteral("TFLT_LIMITE L");
    const QString key = QStringLiteral("L.K");
    for (const Field& f : fields) {
        const QString column = QString::fromLatin1(f.column);
        for (const QString& value : f.values)
            for (size_t o = 0; o < std::size(ops); ++o) {
                const quint16 op = ops[o];
                SCOPED_TRACE((QString::fromLatin1(f.caption) + u' ' + QzFilterOperatorName(op) + u' ' + value)
                                 .toStdString());
                QList<int> exact;
                for (const Row& row : rows) {
                    // A row has a value in one column and NULL in the others. NULL satisfies no
                    // comparison, "different" included, so rows made for other columns do not
                    // belong to the expected result.
                    if (row.column != column)
                        continue;
                    if (Holds(op, StoredOrder(row.value, value, column == u"D")))
                        exact.append(row.key);
                }

                // Typed.
                frame->SetStructureXML(QString::fromUtf8(kLimitStructure));
                ui->Add(QString::fromUtf8(f.caption), op, value);
                ASSERT_EQ(frame->NodeCount(), 2);
                // The recorder is not emptied in this test, so one unwanted box would show in all
                // the checks that follow it.
                EXPECT_EQ(boxes.Count(), 0);
                // The shown SQL repeats the number digit for digit, even where the running form
                // has to compare it in parts or with a rounded bound.
                EXPECT_EQ(frame->GetFilterSQL(), QStringLiteral("L.%1 %2 %3").arg(column, opSql[o], value));
                EXPECT_EQ(Selected(table, key), exact);

                // From a file, where the query is not known: compared by the column's own arithmetic.
                frame->SetStructureXML(QString::fromUtf8(kLimitStructure));
                WriteSavedFilter(file, QString::fromLatin1(f.code), op, value);
                frame->LoadFromFile(file);
                EXPECT_EQ(Selected(table, key, false), exact);
            }
    }
}

// A real on an indexed column of a type the database describes in the query: a plain comparison of the column with a
// bound of its own type, which the column's index serves (the plan names the index; a comparison decided row by
// row made every filter a full scan), selecting the rows an exact comparison selects: numbers with more decimals
// than the column and numbers beyond it included.
TEST_F(FilterDbTest, RealsOnAnIndexedColumnAreComparedThroughItsIndex)
{
    Exec(QStringLiteral("CREATE TABLE TFLT_INDICE (K INTEGER NOT NULL PRIMARY KEY, D DOUBLE PRECISION, "
                        "N184 NUMERIC(18,4), N92 NUMERIC(9,2), B BIGINT)"));
    // Row k: D k/8 - 12, N184 k x 1.2345 - 100, N92 k x 0.37 - 30, B 3k - 300.
    const auto decimal = [](qint64 units, int scale) {
        // The number comes as a count of its last decimal place. Filling with zeros to one digit
        // more than the scale keeps a digit before the point: row 81 of N92 is 81 * 37 - 3000 =
        // -3, which gives "003" and then -0.03. The sign is taken from the count, as abs removes
        // it.
        const QString digits = QString::number(std::abs(units)).rightJustified(scale + 1, u'0');
        return (units < 0 ? QStringLiteral("-") : QString()) + digits.left(digits.size() - scale) + u'.' +
               digits.right(scale);
    };
    // The stored texts by column. The value of row k is found at index k - 1.
    QHash<QString, QStringList> stored;
    for (int k = 1; k <= 200; ++k) {
        // Steps of an eighth are exact in binary, and 17 significant digits read back as the same
        // double. The expected value and the one the database computes in the INSERT are therefore
        // equal.
        stored[QStringLiteral("D")].append(QString::number(k / 8.0 - 12, 'g', 17));
        stored[QStringLiteral("N184")].append(decimal(k * 12345LL - 1000000, 4));
        stored[QStringLiteral("N92")].append(decimal(k * 37LL - 3000, 2));
        stored[QStringLiteral("B")].append(QString::number(3 * k - 300));
        Exec(QStringLiteral("INSERT INTO TFLT_INDICE VALUES (%1, CAST(%1 AS DOUBLE PRECISION) / 8 - 12, %2, %3, %4)")
                 .arg(k)
                 .arg(stored[QStringLiteral("N184")].constLast(), stored[QStringLiteral("N92")].constLast(),
                      stored[QStringLiteral("B")].constLast()));
    }
    // One index for each column, with the column in its name, so that the plan shows whether the
    // right one was used.
    for (const char* column : {"D", "N184", "N92", "B"})
        Exec(QStringLiteral("CREATE INDEX TFLT_IX_%1 ON TFLT_INDICE (%1)").arg(QLatin1String(column)));
    const char* const structure = R"(<Struttura GUID="{7A1C-INDICE}">
  <Campi>
    <Campo Code="D" Field="X.D" Type="real" Caption="Misura"/>
    <Campo Code="N4" Field="X.N184" Type="real" Caption="Saldo"/>
    <Campo Code="N2" Field="X.N92" Type="real" Caption="Importo"/>
    <Campo Code="B" Field="X.B" Type="real" Caption="Grande"/>
  </Campi>
</Struttura>)";
    struct Field {
        const char* caption;
        const char* column;
        QStringList values;
    };
    // Some values hit a row and some fall between rows. For Saldo, row 10 is 10 * 1.2345 - 100 =
    // -87.655, while -87.65505 has more decimals than the column and matches none. The others lie
    // on or beyond the limits of the type, where a bound of the column's type cannot simply hold
    // the typed number.
    const Field fields[] = {
        {"Misura", "D", {"1.125", "1.1", "-3", "0", "1e300", "-1e300"}},
        {"Saldo", "N184",
         {"-87.655", "-87.65505", "23.45", "23.44999", "0.00001", "922337203685477.5808", "-922337203685477.5808",
          "-1e20"}},
        {"Importo", "N92", {"7", "7.001", "-29.63", "-0.005", "1e10", "-92233720368547758.09"}},
        {"Grande", "B",
         {"0", "0.5", "-0.5", "297", "9223372036854775808", "-9223372036854775808", "-9223372036854775808.5",
          "1e19"}},
    };
    const quint16 ops[] = {xopEqual, xopNotEqual, xopLess, xopLessEqual, xopGreater, xopGreaterEqual};
    const QString table = QStringLiteral("TFLT_INDICE X");
    const QString key = QStringLiteral("X.K");
    TestSupport::MessageBoxRecorder boxes;
    for (const Field& f : fields) {
        const QString column = QString::fromLatin1(f.column);
        for (const QString& value : f.values)
            for (const quint16 op : ops) {
                SCOPED_TRACE((QString::fromLatin1(f.caption) + u' ' + QzFilterOperatorName(op) + u' ' + value)
                                 .toStdString());
                QList<int> exact;
                for (int k = 1; k <= 200; ++k) {
                    // Column D is compared by doubles, the three exact ones by their digits, as in
                    // the test of the limits.
                    if (Holds(op, StoredOrder(stored[column][k - 1], value, column == u"D")))
                        exact.append(k);
                }
                frame->SetStructureXML(QString::fromUtf8(structure));
                ui->Add(QString::fromUtf8(f.caption), op, value);
                ASSERT_EQ(frame->NodeCount(), 2);
                EXPECT_EQ(Selected(table, key), exact);
                TQzFilterParams params;
                const QString condition = frame->GetFilterRunSQL(params);
                // The condition is put into a statement of its own to ask the database for its
                // plan. The right rows alone would not show a full scan, which selects them just
                // as well.
                const QString plan = Plan(QStringLiteral("SELECT X.K FROM TFLT_INDICE X WHERE ") + condition, params);
                // No index serves "different from".
                if (op != xopNotEqual) {
                    EXPECT_TRUE(plan.contains(QStringLiteral("INDEX (TFLT_IX_%1)").arg(column))) << plan.toStdString();
                }
            }
    }
    EXPECT_EQ(boxes.Count(), 0);
}

// The column is described in the query where the condition goes: the main query's own FROM part, whatever comes
// before or after it. Where the condition goes elsewhere (a derived table, a sub-query, one part of a UNION) or the
// query has no marker, no describe of the main query tells the column's type: the comparison is decided by the
// column's arithmetic. Either way the query selects the rows the number names.
TEST_F(FilterDbTest, TheColumnIsDescribedWhereTheConditionGoes)
{
    struct Case {
        const char* query;
        // True where a plain comparison is expected, false where the condition must carry the CASE
        // that decides by arithmetic.
        bool described;
        QList<int> keys;
    };
    // The tree is the same for all queries, so differing keys come from the query: the WITH leaves
    // out row 2, the lower bound NMIN = 2 with FIRST 3 gives rows 2 to 4, and the UNION adds 0.
    // Parentheses, quotes and colons inside comments and texts are there to mislead a search that
    // does not skip them. The last query has no marker and filters by itself.
    const Case cases[] = {
        {"SELECT T.N FROM TFLT_ALUNNO T WHERE 1=1 /*AND QZRPTFILTER*/ ORDER BY T.N", true, {1, 2, 3, 4, 5}},
        {"-- the pupils (all of them, 'quoted'\n/* ( */ SELECT T.N FROM TFLT_ALUNNO T\nWHERE /*ONLY QZRPTFILTER*/ "
         "ORDER BY 1",
         true, {1, 2, 3, 4, 5}},
        {"WITH P AS (SELECT N FROM TFLT_ALUNNO WHERE N <> 2) SELECT T.N FROM TFLT_ALUNNO T JOIN P ON P.N = T.N "
         "WHERE COALESCE(T.S, '(:') <> ')' /*AND QZRPTFILTER*/ ORDER BY T.N",
         true, {1, 3, 4, 5}},
        {"SELECT FIRST 3 DISTINCT T.N AS NUMERO, T.S FROM TFLT_ALUNNO T WHERE T.N >= :NMIN /*AND QZRPTFILTER*/ "
         "ORDER BY NUMERO",
         true, {2, 3, 4}},
        {"SELECT T.N FROM (SELECT N, R FROM TFLT_ALUNNO T WHERE 1=1 /*AND QZRPTFILTER*/) T ORDER BY T.N", false,
         {1, 2, 3, 4, 5}},
        {"SELECT A.N FROM TFLT_ALUNNO A WHERE A.N IN (SELECT T.N FROM TFLT_ALUNNO T WHERE /*ONLY QZRPTFILTER*/) "
         "ORDER BY A.N",
         false, {1, 2, 3, 4, 5}},
        {"SELECT T.N FROM TFLT_ALUNNO T WHERE 1=1 /*AND QZRPTFILTER*/ UNION SELECT 0 FROM RDB$DATABASE ORDER BY 1",
         false, {0, 1, 2, 3, 4, 5}},
        {"SELECT T.N FROM TFLT_ALUNNO T WHERE T.R < 3 ORDER BY T.N", false, {1, 2, 3, 4, 5}},
    };
    ui->Add(QStringLiteral("Importo"), xopLess, QStringLiteral("3"));
    for (const Case& c : cases) {
        const QString query = QString::fromUtf8(c.query);
        SCOPED_TRACE(query.toStdString());
        // The frame is told the query before the condition is asked for, because the form of the
        // comparison depends on where the marker stands in it.
        frame->SetFilteredQuery(connection.get(), query);
        TQzFilterParams params;
        const QString condition = frame->GetFilterRunSQL(params);
        EXPECT_EQ(condition.contains(QLatin1String("CASE")), !c.described) << condition.toStdString();
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        // Replaces the markers in a copy. AND goes after a condition that is already there, ONLY
        // stands as the whole of the WHERE. The parentheses keep the filter together, so that an
        // OR inside it could not join with what comes before.
        q.SetSQL(QString(query)
                     .replace(QLatin1String("/*AND QZRPTFILTER*/"), QStringLiteral("AND (%1)").arg(condition))
                     .replace(QLatin1String("/*ONLY QZRPTFILTER*/"), QStringLiteral("(%1)").arg(condition)));
        // The query without a marker has no place for the condition and so lacks its parameters.
        // They are looked up with FindParam and passed over when absent.
        for (const TQzFilterParam& p : params)
            if (TParam* target = q.Params().FindParam(p.Name)) {
                target->DataType = p.DataType;
                target->Value = p.Value;
            }
        // One of the queries has a parameter of its own beside those of the filter; the others do
        // not have it.
        if (TParam* minimum = q.Params().FindParam(QStringLiteral("NMIN")))
            minimum->Value = 2;
        q.Open();
        QList<int> keys;
        for (; !q.Eof(); q.Next())
            keys.append(q.Field(0)->AsInteger());
        EXPECT_EQ(keys, c.keys);
    }
}

// A real is refused only when a double cannot hold it: infinite, or nearer to zero than the smallest double.
// Typed with the decimal comma, the number is shown and compared as written.
TEST_F(FilterDbTest, RealsADoubleCannotHoldAreRefused)
{
    Exec(QStringLiteral("CREATE TABLE TFLT_LIMITE (K INTEGER NOT NULL PRIMARY KEY, I INTEGER, S SMALLINT, B BIGINT, "
                        "N92 NUMERIC(9,2), N184 NUMERIC(18,4), D DOUBLE PRECISION)"));
    // Two numbers that differ in the 18th digit. Doubles of this size are about 0.002 apart, so
    // neighbours like these can fall on the same one, and a filter passing through a double could
    // select both rows.
    Exec(QStringLiteral("INSERT INTO TFLT_LIMITE (K, N184) VALUES (1, 12345678901234.5678)"));
    Exec(QStringLiteral("INSERT INTO TFLT_LIMITE (K, N184) VALUES (2, 12345678901234.5679)"));
    TestSupport::MessageBoxRecorder boxes;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("limiti.flt"));
    // 1.8e308 lies just above the largest double, about 1.797e308. 2e-324 is less than half of the
    // smallest one, 4.94e-324, and would round to zero. The last value has an exponent that is
    // itself too long for an integer.
    for (const char* value : {"1.8e308", "-1e999", "2e-324", "-1e-400", "1e99999999999999999999"}) {
        SCOPED_TRACE(value);
        const QString text = QString::fromLatin1(value);
        const QString reason = QStringLiteral("il valore \"%1\" è fuori dai limiti del campo").arg(text);
        frame->SetStructureXML(QString::fromUtf8(kLimitStructure));
        boxes.Clear();
        ui->Add(QStringLiteral("Saldo"), xopLess, text);
        EXPECT_EQ(frame->NodeCount(), 1);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, u'I' + reason.mid(1) + u'.');
        frame->acCancel->trigger();
        WriteSavedFilter(file, QStringLiteral("N4"), xopLess, text);
        ExpectFileRefused(file, QStringLiteral("N4"), reason);
    }

    frame->SetStructureXML(QString::fromUtf8(kLimitStructure));
    // Built with the decimal separator of the settings, so the test types what the window expects
    // whatever that separator is.
    const QString comma = QStringLiteral("12345678901234") + FormatSettings().DecimalSeparator + QStringLiteral("5678");
    ui->Add(QStringLiteral("Saldo"), xopEqual, comma);
    ASSERT_EQ(frame->NodeCount(), 2);
    EXPECT_EQ(frame->RootNode()->child(0)->text(0), QStringLiteral("Saldo uguale a ") + comma);
    frame->pcFilter->SelectPage(1);
    // The node keeps the separator as typed, while the SQL needs a full stop.
    EXPECT_EQ(frame->meSource->toPlainText(), QStringLiteral("L.N184 = 12345678901234.5678"));
    // Row 1 alone: the row ending in 5679 must not come with it.
    EXPECT_EQ(Selected(QStringLiteral("TFLT_LIMITE L"), QStringLiteral("L.K")), QList<int>{1});
}

TEST_F(FilterDbTest, EnumerationsComeFromTheirSourcesOnce)
{
    // Both fields read the same table, one naming the columns of its list and the other giving
    // their numbers, and must end up with the same list.
    TQzFilterField* byName = frame->FindField(QStringLiteral("E"));
    TQzFilterField* byNumber = frame->FindField(QStringLiteral("G"));
    const TQzKeyTextList expected{{1, QStringLiteral("Prima")}, {2, QStringLiteral("Seconda")},
                                  {3, QStringLiteral("Terza")}};
    EXPECT_EQ(*frame->FieldValues(byName), expected);
    EXPECT_EQ(*frame->FieldValues(byNumber), expected);
    // Cached: a change of the table is not seen until the structure is loaded again.
    Exec(QStringLiteral("INSERT INTO TFLT_CLASSE VALUES (4, 'Quarta')"));
    // The fourth row is in the table by now but not in the list, which was read once and kept.
    EXPECT_EQ(frame->FieldValues(byName)->size(), 3);
    frame->SetStructureXML(QString::fromUtf8(kFilterStructure));
    // The field is looked up again after the structure was loaded; the pointer taken from the
    // earlier structure is not used any more.
    EXPECT_EQ(frame->FieldValues(frame->FindField(QStringLiteral("E")))->size(), 4);

    // A column that the query lacks gives an empty list.
    frame->SetStructureXML(QString::fromUtf8(kFilterStructure).replace(QStringLiteral("EnumListField=\"SCLASSE\""),
                                                                         QStringLiteral("EnumListField=\"SNULLA\"")));
    // The misnamed column raises no exception here: the field is still found, just without
    // entries.
    EXPECT_TRUE(frame->FieldValues(frame->FindField(QStringLiteral("E")))->isEmpty());
}

// Needs neither frame nor database, as the parser is a static function that turns lines of
// "key;text" into a list.
TEST(FilterListTest, KeyTextLists)
{
    struct Case {
        const char* text;
        TQzKeyTextList list;
    };
    // Blanks around the separator are dropped and empty lines are skipped. Only the first
    // separator divides a line, so "1;A;B" has the text "A;B". The line "fine" has none and ends
    // the reading, which is why "4;Dopo" is not in the list.
    const Case cases[] = {
        {"1;Basso\n2;Medio\n", {{1, "Basso"}, {2, "Medio"}}},
        {"1;Basso\n2 ; Medio", {{1, "Basso"}, {2, "Medio"}}},  // the last line without its line feed
        {"1;Basso\r\n\r\n3;Alto\r\n", {{1, "Basso"}, {3, "Alto"}}},
        {"1;A;B\nfine\n4;Dopo", {{1, "A;B"}}},  // a line without separator ends the list
        {"", {}},
    };
    for (const Case& c : cases) {
        // The list starts with an old entry, so the comparison also shows that the parser replaces
        // the content instead of adding to it, with an empty text too.
        TQzKeyTextList list{{9, "vecchio"}};
        TfrQzFiltro::ParseKeyTextList(QString::fromUtf8(c.text), QStringLiteral(";"), list);
        EXPECT_EQ(list, c.list) << c.text;
    }
    TQzKeyTextList list;
    // A key that is no number is an error, unlike a line without a separator, which quietly ends
    // the list.
    EXPECT_THROW(TfrQzFiltro::ParseKeyTextList(QStringLiteral("x;Basso"), QStringLiteral(";"), list), EConvertError);
}

// ---- commands and keys

TEST_F(FilterTest, KeysRunTheCommandsEvenInsideTheValueEdit)
{
    TestSupport::MessageBoxRecorder boxes;
    frame->tvFilter->setFocus();
    QTest::keyClick(frame->tvFilter, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmAdd));
    EXPECT_TRUE(frame->cbField->hasFocus());
    ui->Choose(frame->cbField, QStringLiteral("Nome"));
    ui->Choose(frame->cbOperator, QStringLiteral("uguale a"));
    frame->cbValue->setFocus();
    QTest::keyClicks(frame->cbValue, QStringLiteral("Rossi"));
    EXPECT_EQ(frame->cbValue->currentText(), QStringLiteral("Rossi"));
    // Ctrl+Z typed in the edit cancels the condition instead of undoing the typing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    // Back to browsing with the root alone and an empty value: the key cancelled the whole entry.
    // An undo inside the edit would have left the mode at fmAdd.
    EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmBrowse));
    EXPECT_EQ(frame->NodeCount(), 1);
    EXPECT_TRUE(frame->cbValue->currentText().isEmpty());

    // Ctrl+Insert from the value edit too, Ctrl+Enter confirms.
    QTest::keyClick(frame->tvFilter, Qt::Key_Insert, Qt::ControlModifier);
    ui->Fill(QStringLiteral("Nome"), xopEqual, QStringLiteral("Rossi"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmBrowse));
    EXPECT_EQ(frame->GetFilterSQL(), QStringLiteral("T.S = 'Rossi'"));
    // After the confirmation the tree has the focus again, so the next command can be given from
    // the keyboard.
    EXPECT_TRUE(frame->tvFilter->hasFocus());

    // F2 edits the selected condition; Ctrl+Insert in the value edit does nothing while editing.
    ui->Select(QStringLiteral("Nome uguale a Rossi"));
    QTest::keyClick(frame->tvFilter, Qt::Key_F2);
    EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmEdit));
    frame->cbValue->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ControlModifier);
    // The key is ignored during an edit; starting a new condition would have changed the mode to
    // fmAdd and dropped the edit.
    EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmEdit));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmBrowse));

    // Ctrl+keypad + opens a group under the selected group, Ctrl+Delete removes a condition without asking.
    ui->Select(QStringLiteral("AND"));
    // The keypad modifier is part of the shortcut tested here, so it is sent together with Ctrl.
    QTest::keyClick(frame->tvFilter, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(frame->Mode(), int(TfrQzFiltro::fmAdd));
    // Three nodes while the entry is still open: the root, the condition and the new group. The
    // Ctrl+Z that follows therefore cancels the entry and leaves the group in the tree.
    EXPECT_EQ(frame->NodeCount(), 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    ui->Select(QStringLiteral("Nome uguale a Rossi"));
    QTest::keyClick(frame->tvFilter, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ui->Tree(), QStringLiteral("AND\n  AND"));
    EXPECT_EQ(boxes.Count(), 0);
    // Ctrl+keypad - on the lone group asks first.
    boxes.Answer(IDYES);
    ui->Select(QStringLiteral("AND"));
    // The root and the group both read "AND", so the text cannot tell them apart; the group is
    // made current through its place under the root.
    frame->tvFilter->setCurrentItem(frame->RootNode()->child(0));
    QTest::keyClick(frame->tvFilter, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(ui->Tree(), QStringLiteral("AND"));
}

// A group takes its conditions with it, so its deletion is asked about, with No as the default.
// The test refuses once and agrees once. A single condition goes without a question, and the root
// cannot be deleted at all.
TEST_F(FilterTest, DeletingAGroupAsksNoFirst)
{
    TestSupport::MessageBoxRecorder boxes;
    ui->Add(QStringLiteral("Numero"), xopEqual, QStringLiteral("1"));
    ui->Select(QStringLiteral("AND"));
    frame->acNewGroup->trigger();
    ui->Fill(QStringLiteral("Numero"), xopEqual, QStringLiteral("2"));
    frame->acConfirm->trigger();
    ui->Select(QStringLiteral("Numero uguale a 2"));
    ui->Add(QStringLiteral("Numero"), xopEqual, QStringLiteral("3"));
    // Held for selecting the group later. It is not to be used once the deletion has been agreed
    // to.
    QTreeWidgetItem* group = frame->RootNode()->child(1);

    // The root cannot go; a condition goes without a question.
    frame->tvFilter->setCurrentItem(frame->RootNode());
    // Brings the enabled state of the commands up to date with the new selection before it is
    // read.
    frame->UpdateActions();
    EXPECT_FALSE(frame->acDelGroup->isEnabled());
    EXPECT_FALSE(frame->acDelete->isEnabled());

    frame->tvFilter->setCurrentItem(group);
    frame->acDelGroup->trigger();  // no answer queued: the default button
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("L'operazione implica la cancellazione di tutte le condizioni che "
                                                 "dipendono dal nodo selezionato. Vuoi comunque proseguire?"));
    EXPECT_EQ(boxes.Last().defaultButton, int(MessageBoxes::mrNo));
    // Nothing was deleted: the root, the first condition, the group and its two conditions are
    // still there.
    EXPECT_EQ(frame->NodeCount(), 5);
    boxes.Answer(IDYES);
    frame->acDelGroup->trigger();
    EXPECT_EQ(ui->Tree(), QStringLiteral("AND\n  Numero uguale a 1"));

    ui->Select(QStringLiteral("Numero uguale a 1"));
    frame->acDelete->trigger();
    // Both boxes belong to the two attempts on the group; deleting the condition added none.
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(ui->Tree(), QStringLiteral("AND"));
}

TEST_F(FilterTest, CommandsFollowTheModeAndGroupsCanBeHidden)
{
    // Puts the state of nine commands into one text, a 1 for an enabled one, in the order of the
    // list below. One comparison then covers them all, and a failure shows which place differs.
    auto enabled = [this] {
        frame->UpdateActions();
        QString flags;
        for (QAction* a : {frame->acAdd, frame->acDelete, frame->acEdit, frame->acNewGroup, frame->acDelGroup,
                           frame->acConfirm, frame->acCancel, frame->acConditionAND, frame->acLoad})
            flags += a->isEnabled() ? u'1' : u'0';
        return flags;
    };
    ui->Select(QStringLiteral("AND"));
    // With the root selected: add, new group, switch the operator and load. Nothing can be deleted
    // or edited, and there is no entry to confirm or cancel.
    EXPECT_EQ(enabled(), QStringLiteral("100100011"));
    frame->acAdd->trigger();
    // During an entry: new group, confirm, cancel and the operator are enabled; add, delete, edit
    // and load are not.
    EXPECT_EQ(enabled(), QStringLiteral("000101110"));
    // The pages with the tree are disabled as a whole, so the selection cannot be moved with the
    // mouse while a condition is being entered.
    EXPECT_FALSE(frame->pcFilter->isEnabled());
    ui->Fill(QStringLiteral("Numero"), xopEqual, QStringLiteral("4"));
    frame->acConfirm->trigger();
    ui->Select(QStringLiteral("Numero uguale a 4"));
    // On a condition: add, delete, edit and load. The group commands and the switch of the
    // operator need a group.
    EXPECT_EQ(enabled(), QStringLiteral("111000001"));

    // Hiding the groups concerns more than the two commands: the separators of the toolbar and the
    // popup menu and the submenu go too. A submenu is shown or hidden in its parent through its
    // menuAction, hence the check on that.
    frame->SetGroupsAllowed(false);
    EXPECT_FALSE(frame->acNewGroup->isVisible());
    EXPECT_FALSE(frame->acDelGroup->isVisible());
    EXPECT_FALSE(frame->obGroupSeparator->isVisible());
    EXPECT_FALSE(frame->miGroup->menuAction()->isVisible());
    EXPECT_FALSE(frame->pmGroupSeparator->isVisible());
    frame->SetGroupsAllowed(true);
    EXPECT_TRUE(frame->acNewGroup->isVisible());
}

// ---- saved filters

class SavedFilterTest : public FilterTest {
protected:
    // A filter with something of each kind to save: a text with an apostrophe, a date, an
    // enumeration kept by its key, a null test without a value, and a group whose operator differs
    // from the root's.
    void BuildSample()
    {
        ui->Add(QStringLiteral("Nome"), xopEqual, QStringLiteral("D'Angelo"));
        ui->Select(QStringLiteral("AND"));
        frame->acNewGroup->trigger();
        ui->Fill(QStringLiteral("Data"), xopLess, QStringLiteral("05/03/2026"));
        frame->acConfirm->trigger();
        ui->Select(QStringLiteral("Data minore di 05/03/2026"));
        ui->Add(QStringLiteral("Livello"), xopEqual, QStringLiteral("Alto"));
        // The inner group becomes OR while the root stays AND, so a load that mixed up the two
        // operators would show in the SQL.
        frame->RootNode()->child(1)->setText(0, QStringLiteral("OR"));
        ui->Add(QStringLiteral("Importo"), xopIsNotNull);
    }
    QTemporaryDir folder;
};

TEST_F(SavedFilterTest, SavedAndLoadedGivesTheSameTreeAndSql)
{
    BuildSample();
    const QString tree = ui->Tree();
    const QString sql = frame->GetFilterSQL();
    const QString xml = frame->GetFilterXML();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<SavedFilter GUID=\"{7A1C-ALUNNI}\">")));
    const QString file = folder.filePath(QStringLiteral("alunni.flt"));
    frame->SaveToFile(file);

    // A new frame, so that the tree compared below can come from the file alone.
    MakeFrame();
    frame->LoadFromFile(file);
    EXPECT_EQ(ui->Tree(), tree);
    EXPECT_EQ(frame->GetFilterSQL(), sql);
    // Writing the loaded filter gives the same text again: nothing is lost or changed between
    // saving, loading and saving.
    EXPECT_EQ(frame->GetFilterXML(), xml);

    // A stream is emptied before it is written; a declaration before the root does no harm.
    QByteArray bytes("old content that is longer than nothing at all");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    frame->SaveToStream(buffer);
    EXPECT_EQ(QString::fromUtf8(bytes), xml);
    QByteArray declared = QByteArrayLiteral("<?xml version=\"1.0\"?>\n") + bytes;
    QBuffer in(&declared);
    in.open(QIODevice::ReadOnly);
    MakeFrame();
    frame->LoadFromStream(in);
    EXPECT_EQ(frame->GetFilterSQL(), sql);
}

TEST_F(SavedFilterTest, FiltersThatDoNotFitAreRefused)
{
    BuildSample();
    const QString xml = frame->GetFilterXML();
    MakeFrame();
    // A condition the refused files do not contain. If part of a file got into the tree, or the
    // tree were emptied before the check, the text kept in "before" would no longer match.
    ui->Add(QStringLiteral("Numero"), xopEqual, QStringLiteral("1"));
    const QString before = ui->Tree();
    // Passes a parsed document to the frame directly. The XML is well formed in all cases here, so
    // a refusal concerns its content and not its syntax.
    const auto load = [this](const QString& text) {
        QDomDocument document;
        EXPECT_TRUE(document.setContent(text));
        frame->LoadFilterXML(document, frame->tvFilter);
    };
    try {
        // The saved filter carries the GUID of its structure. Another one is refused before its
        // conditions count, with both GUIDs in the message.
        load(QString(xml).replace(QStringLiteral("{7A1C-ALUNNI}"), QStringLiteral("{ALTRA}")));
        FAIL() << "loaded";
    } catch (const EQzError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Il filtro che si sta cercando di caricare non e' compatibile con la "
                                              "struttura che si sta utilizzando.\r\nTrovato \"{ALTRA}\", atteso "
                                              "\"{7A1C-ALUNNI}\""));
    }
    EXPECT_EQ(ui->Tree(), before);

    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"StructItemId=\"H\"", "StructItemId=\"X\"",
         "Il filtro non può essere caricato: riga 6, elemento <Item StructItemId=\"X\">: Codice FilterField non "
         "trovato: X."},
        // Known to the structure without regard to case, not to the fields: exact case needed.
        {"StructItemId=\"H\"", "StructItemId=\"h\"",
         "Il filtro non può essere caricato: riga 6, elemento <Item StructItemId=\"h\">: Codice FilterField non "
         "trovato tra le voci descrittive dei campi: h."},
    };
    for (const Case& c : cases) {
        try {
            load(QString(xml).replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to)));
            FAIL() << "loaded";
        } catch (const EQzError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
        // Taken whole or not at all: nothing read before the item stays.
        EXPECT_EQ(ui->Tree(), before);
    }
}

// Saved filters come from outside (a shared folder, an e-mail): what cannot have been written by the frame is
// refused with one message naming the line and the element, and the filter stays as it was, its SQL too.
TEST_F(SavedFilterTest, HostileFiltersAreRefusedWhole)
{
    ui->Add(QStringLiteral("Numero"), xopEqual, QStringLiteral("1"));
    ui->Add(QStringLiteral("Nome"), xopLike, QStringLiteral("A%"));
    const QString tree = ui->Tree();
    const QString sql = frame->GetFilterSQL();
    // The running SQL is kept beside the shown one, as the two are built separately and both must
    // be unchanged after a refusal.
    TQzFilterParams runBefore;
    const QString run = frame->GetFilterRunSQL(runBefore);

    // Two valid conditions to fill a group with, so that the group is refused for the fault under
    // test and not for having too few members.
    const QString two = QStringLiteral("<Item StructItemId=\"N\" Operator=\"65280\" Value=\"1\"/>\n"
                                       "<Item StructItemId=\"N\" Operator=\"65280\" Value=\"2\"/>\n");
    // The lambdas put each element on a line of its own, which fixes the line numbers in the
    // messages: the filter on 1, its group on 2, the conditions from 3 on.
    const auto filter = [](const QString& body) {
        return QStringLiteral("<SavedFilter GUID=\"{7A1C-ALUNNI}\">\n") + body + QStringLiteral("</SavedFilter>\n");
    };
    const auto group = [](const QString& op, const QString& body) {
        return QStringLiteral("<Condition Operator=\"%1\">\n").arg(op) + body + QStringLiteral("</Condition>\n");
    };
    QString deep = QStringLiteral("<Item StructItemId=\"N\" Operator=\"65280\" Value=\"1\"/>");
    for (int i = 0; i < 5000; ++i)
        deep = QStringLiteral("<Condition Operator=\"AND\">") + deep + QStringLiteral("</Condition>");
    struct Case {
        const char* name;
        QString text;
        QString message;
    };
    // A group's operator goes into the SQL as a word, so it must be exactly AND or OR. An item's
    // operator has to be a known code and suit its field: "like" exists but not for an integer.
    // Entities are resolved before the message is made, so "&gt;" in the file is quoted as ">".
    const Case cases[] = {
        {"an operator that is SQL", filter(group(QStringLiteral("OR 1=1 OR"), two)),
         QStringLiteral("riga 2, elemento <Condition Operator=\"OR 1=1 OR\">: un gruppo è AND oppure OR.")},
        {"a sub-query", filter(group(QStringLiteral("OR (SELECT COUNT(*) FROM RDB$RELATIONS) &gt; 0 OR"), two)),
         QStringLiteral("riga 2, elemento <Condition Operator=\"OR (SELECT COUNT(*) FROM RDB$RELATIONS) > 0 OR\">: "
                        "un gruppo è AND oppure OR.")},
        {"an unknown operator code",
         filter(group(QStringLiteral("AND"), QStringLiteral("<Item StructItemId=\"N\" Operator=\"4660\" Value=\"1\"/>\n"))),
         QStringLiteral("riga 3, elemento <Item StructItemId=\"N\">: operatore \"4660\" sconosciuto.")},
        {"an operator that is no number",
         filter(group(QStringLiteral("AND"), QStringLiteral("<Item StructItemId=\"N\" Operator=\"uguale\" Value=\"1\"/>\n"))),
         QStringLiteral("riga 3, elemento <Item StructItemId=\"N\">: operatore \"uguale\" sconosciuto.")},
        {"like on an integer",
         filter(group(QStringLiteral("AND"), QStringLiteral("<Item StructItemId=\"N\" Operator=\"10246\" Value=\"1%\"/>\n"))),
         QStringLiteral("riga 3, elemento <Item StructItemId=\"N\">: l'operatore \"simile a\" non si applica al "
                        "campo \"Numero\".")},
        {"an item outside any group",
         filter(QStringLiteral("<Item StructItemId=\"N\" Operator=\"65280\" Value=\"1\"/>\n")),
         QStringLiteral("riga 2, elemento <Item StructItemId=\"N\">: condizione fuori da un gruppo.")},
        {"an empty group", filter(group(QStringLiteral("AND"), two + group(QStringLiteral("OR"), {}))),
         QStringLiteral("riga 5, elemento <Condition Operator=\"OR\">: gruppo vuoto.")},
        {"two main groups", filter(group(QStringLiteral("AND"), two) + group(QStringLiteral("OR"), two)),
         QStringLiteral("riga 6, elemento <Condition Operator=\"OR\">: un filtro ha un solo gruppo principale.")},
        {"no group", filter({}),
         QStringLiteral("riga 1, elemento <SavedFilter>: nessun gruppo di condizioni.")},
        {"an element of no filter", filter(group(QStringLiteral("AND"), QStringLiteral("<Query SQL=\"DELETE\"/>\n"))),
         QStringLiteral("riga 3, elemento <Query>: elemento sconosciuto.")},
        {"5,000 levels", filter(deep),
         QStringLiteral("riga 2, elemento <Condition Operator=\"AND\">: gruppi annidati oltre 64 livelli.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.text.toUtf8();
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        try {
            frame->LoadFromStream(in);
            // Records the failure and goes on, so the other cases are still tried and the checks
            // below show what the accepted file did.
            ADD_FAILURE() << "taken";
        } catch (const EQzError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Il filtro non può essere caricato: ") + c.message);
        }
        EXPECT_EQ(ui->Tree(), tree);
        EXPECT_EQ(frame->GetFilterSQL(), sql);
        TQzFilterParams params;
        EXPECT_EQ(frame->GetFilterRunSQL(params), run);
    }

    // As deep as the frame takes, a filter loads and saves.
    QString body = two;
    // The first turn wraps the two conditions alone; each later one wraps the group so far and
    // adds two more. Every group thus has at least two members, and 64 turns reach the greatest
    // depth that is allowed.
    for (int i = 0; i < 64; ++i)
        body = group(i % 2 ? QStringLiteral("OR") : QStringLiteral("AND"), body + (i ? two : QString()));
    QByteArray bytes = filter(body).toUtf8();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    frame->LoadFromStream(in);
    // 64 groups, the root being one of them, with two conditions each: 64 + 128 = 192 nodes.
    EXPECT_EQ(frame->NodeCount(), 64 + 2 * 64);
    const QString saved = frame->GetFilterXML();
    EXPECT_EQ(saved.count(QStringLiteral("<Condition")), 64);
}

// The same filter is written with the same bytes in every run: attributes in one order, no declaration.
TEST_F(SavedFilterTest, AFilterIsWrittenInOneOrder)
{
    // The value holds the characters that XML gives a meaning. In an attribute between double
    // quotes the apostrophe can stay as it is, while the quote, the angle brackets and the
    // ampersand are written as entities.
    ui->Add(QStringLiteral("Nome"), xopEqual, QStringLiteral("D'Angelo \"<&>\""));
    // A condition without a value still gets its Value attribute, empty, so all items have the
    // same three attributes.
    ui->Add(QStringLiteral("Numero"), xopIsNull);
    EXPECT_EQ(frame->GetFilterXML(),
              QStringLiteral("<SavedFilter GUID=\"{7A1C-ALUNNI}\">\n"
                             "  <Condition Operator=\"AND\">\n"
                             "    <Item StructItemId=\"S\" Operator=\"65280\" Value=\"D'Angelo &quot;&lt;&amp;&gt;&quot;\"/>\n"
                             "    <Item StructItemId=\"N\" Operator=\"65288\" Value=\"\"/>\n"
                             "  </Condition>\n"
                             "</SavedFilter>\n"));
}

TEST_F(SavedFilterTest, FileCommandsAskBeforeReplacing)
{
    TestSupport::MessageBoxRecorder boxes;
    TestSupport::ModalRunRecorder runs;
    BuildSample();
    // The folder in which the dialogs open. It belongs to the frame and has to be set again after
    // MakeFrame.
    frame->FilterFolder = folder.path();
    const QString file = folder.filePath(QStringLiteral("alunni.flt"));
    QFile old(file);
    // The file has to exist before the command runs, as the question about replacing it is what is
    // tested. It is closed again so that its content is written and the frame can replace it.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("vecchio");
    old.close();
    QStringList seen;
    // Makes the function that plays the user in a file dialog: it notes the dialog's filters and
    // folder, selects the name and ends the dialog with 1, the accepted result. The name is
    // captured by value because the function runs later, after this call is over; "seen" is shared
    // by reference.
    const auto choose = [&](const QString& name) {
        return [&, name](QObject* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            EXPECT_NE(dialog, nullptr);
            seen.append(dialog->nameFilters().join(u'|') + u' ' + dialog->directory().absolutePath());
            dialog->selectFile(name);
            return 1;
        };
    };
    // Dialogs and answers are queued before the command, which runs them all before it returns.
    // The sequence is dialog, No, dialog again, Yes; with one dialog fewer the second turn would
    // have no one to drive it.
    runs.Drive(choose(file));
    runs.Drive(choose(file));
    boxes.Answer(IDNO);
    boxes.Answer(IDYES);
    frame->acSave->trigger();
    EXPECT_EQ(runs.Count(), 2);  // No shows the dialog again
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("File ") + file + QStringLiteral(" già presente. Sostituire?"));
    EXPECT_EQ(boxes.Requests()[0].defaultButton, int(MessageBoxes::mrNo));
    // The dialog offers the filter files alone and starts in FilterFolder. Both paths are made
    // absolute so that they compare alike.
    EXPECT_EQ(seen.value(0), QStringLiteral("File Filtro (*.flt) ") + QDir(folder.path()).absolutePath());
    const QString sql = frame->GetFilterSQL();

    MakeFrame();
    frame->FilterFolder = folder.path();
    runs.Drive(choose(file));
    frame->acLoad->trigger();
    // The loaded SQL is that of the saved tree, so the old content "vecchio" was really replaced
    // after the Yes.
    EXPECT_EQ(frame->GetFilterSQL(), sql);
}

}  // namespace
