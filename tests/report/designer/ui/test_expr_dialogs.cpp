// The expression builder and its pickers: fields, variables and system variables inserted in their bracketed
// forms, operators, functions taken through the argument dialog (with a builder nested in it), Escape, and the
// data set and category remembered between openings; the designer's InsertDBField and InsertExpression.
#include "platform/ui/CharRefusal.h"
#include "report/designer/ui/FR_Arg.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_Expr.h"
#include "report/designer/ui/FR_Flds.h"
#include "report/designer/ui/FR_Funcs.h"
#include "report/designer/ui/FR_Var.h"
#include "report/management/QzUfrQzFunction.h"
#include "tests/report/designer/ui/DsgTyping.h"
#include "tests/report/designer/ui/DsgDialogFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// The text must match exactly one item, so a missing or doubled entry fails here by name. The
// assertion leaves only this function: the driver that called it goes on.
void PickItem(QListWidget* list, const QString& text)
{
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    list->setCurrentItem(items.first());
    items.first()->setSelected(true);
}

// The dialogs open inside one another, so a test queues one driver per dialog in the order of
// opening, then runs the outermost. Drivers made with On accept their dialog unless false is
// passed; a null action does nothing before closing.
class ExprDialogTest : public DsgDialogTest {
protected:
    // Runs the builder on `text` through the drivers queued; the builder's result and text.
    int Build(QString& text)
    {
        // The memo's text is copied back whatever the result, so a caller has to look at the
        // result as well. Cancelling does not restore the text here.
        TfrExprForm form;
        form.ExprMemo->setPlainText(text);
        const int result = form.ShowModal();
        text = form.ExprMemo->toPlainText();
        return result;
    }
    TestSupport::ModalRunRecorder runs;
};

// The builder with one picker: each choice's bracketed form replaces the memo's selection.
TEST_F(ExprDialogTest, PickersInsertTheirBracketedForms)
{
    struct Case {
        const char* what;
        TestSupport::ModalRunRecorder::Driver picker;
        const char* button;
        QString expected;
    };
    // Fields and system variables go in with brackets, the report's own variables by bare name. A
    // system category with no variable picked still gives the page number, and a cancelled picker
    // leaves the selected text in place.
    const Case cases[] = {
        {"field", On<TfrFieldsForm>([](TfrFieldsForm& f) {
             PickItem(f.DatasetsLB, QStringLiteral("Customers"));
             PickItem(f.FieldsLB, QStringLiteral("Name"));
         }),
         "InsDBBtn", QStringLiteral("x = [Customers.\"Name\"]")},
        {"variable", On<TfrVarForm>([](TfrVarForm& f) {
             PickItem(f.CategoryLB, QStringLiteral("Sales"));
             PickItem(f.VarLB, QStringLiteral("Total"));
         }),
         "InsVarBtn", QStringLiteral("x = Total")},
        {"system variable", On<TfrVarForm>([](TfrVarForm& f) {
             PickItem(f.CategoryLB, QStringLiteral("Variabili di sistema"));
             PickItem(f.VarLB, QStringLiteral("Data"));
         }),
         "InsVarBtn", QStringLiteral("x = [DATE]")},
        {"system category without a choice", On<TfrVarForm>([](TfrVarForm& f) {
             PickItem(f.CategoryLB, QStringLiteral("Variabili di sistema"));
         }),
         "InsVarBtn", QStringLiteral("x = [PAGE#]")},
        {"cancelled picker", On<TfrFieldsForm>(nullptr, false), "InsDBBtn", QStringLiteral("x = SEL")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Queued before the picker's driver because the builder opens first; the click at its end
        // opens the picker, which takes the next driver.
        runs.Drive(On<TfrExprForm>([&c](TfrExprForm& f) {
            f.ExprMemo->setPlainText(QStringLiteral("x = SEL"));
            QTextCursor cursor = f.ExprMemo->textCursor();
            // Positions 4 to 7 select "SEL" in "x = SEL", so the insertion has to replace it and
            // keep "x = ".
            cursor.setPosition(4);
            cursor.setPosition(7, QTextCursor::KeepAnchor);
            f.ExprMemo->setTextCursor(cursor);
            // The button is found by its object name, which lets the table choose it by text.
            QTest::mouseClick(f.findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
        }));
        runs.Drive(c.picker);
        QString text;
        EXPECT_EQ(Build(text), MessageBoxes::mrOk);
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(ExprDialogTest, OperatorButtonsInsertTheirCaptionAndABlank)
{
    TfrExprForm form;
    ASSERT_EQ(form.OperatorButtons.size(), 13);
    QString expected;
    for (QPushButton* b : form.OperatorButtons) {
        QTest::mouseClick(b, Qt::LeftButton);
        // The expected text is built from the captions and then compared with a literal, so a
        // changed caption or order fails on its own and not as a wrong insertion.
        expected += b->text() + u' ';
    }
    EXPECT_EQ(expected, QStringLiteral("+ - * / = <> > < >= <= And Or Not "));
    EXPECT_EQ(form.ExprMemo->toPlainText(), expected);
    form.ExprMemo->selectAll();
    // Index 5 is the sixth operator, "<>". With everything selected it replaces the whole text and
    // does not add to it.
    QTest::mouseClick(form.OperatorButtons.at(5), Qt::LeftButton);
    EXPECT_EQ(form.ExprMemo->toPlainText(), QStringLiteral("<> "));
}

// COPY through the argument dialog; its third argument is built in a builder of its own. The empty second
// argument keeps its place.
TEST_F(ExprDialogTest, FunctionThroughTheArgumentDialogWithANestedBuilder)
{
    // Four drivers are queued in the order the dialogs open: builder, function picker, argument
    // dialog and the nested builder.
    runs.Drive(On<TfrExprForm>([](TfrExprForm& f) { QTest::mouseClick(f.InsFuncBtn, Qt::LeftButton); }));
    runs.Drive(On<TfrFuncForm>([](TfrFuncForm& f) {
        EXPECT_EQ(f.Tree1->currentItem()->text(0), QStringLiteral("Tutte le funzioni"));
        PickItem(f.FuncLB, QStringLiteral("COPY"));
        EXPECT_TRUE(f.FuncLabel->text().startsWith(QStringLiteral("COPY(<Testo>, <Inizio>, <Lunghezza>)")));
        EXPECT_FALSE(f.DescrLabel->text().isEmpty());
    }));
    runs.Drive(On<TfrFuncArgForm>([](TfrFuncArgForm& f) {
        // COPY takes three arguments, so the three edits are open; a shorter function leaves the
        // rest disabled.
        for (QLineEdit* e : f.ArgEdits)
            EXPECT_TRUE(e->isEnabled());
        f.ArgEdits[0]->setText(QStringLiteral("[Customers.\"Name\"]"));
        // The trigger returns only after the nested builder has closed, so the argument can be
        // read on the next line.
        f.ArgButtons[2]->trigger();
        EXPECT_EQ(f.ArgEdits[2]->text(), QStringLiteral("3 + 1"));
    }));
    runs.Drive(On<TfrExprForm>([](TfrExprForm& f) {
        // The nested builder starts from its argument's text, empty here, and not from what the
        // outer builder holds.
        EXPECT_TRUE(f.ExprMemo->toPlainText().isEmpty());
        f.ExprMemo->setPlainText(QStringLiteral("3 + 1"));
    }));
    QString text;
    EXPECT_EQ(Build(text), MessageBoxes::mrOk);
    // The second argument was left empty and still has its comma; without it the length would be
    // read as the start.
    EXPECT_EQ(text, QStringLiteral("COPY([Customers.\"Name\"], , 3 + 1)"));
    // The classes in the order they were run show that the second builder came from the argument
    // dialog.
    EXPECT_EQ(runs.Classes(), (QList<QString>{QStringLiteral("TfrExprForm"), QStringLiteral("TfrFuncForm"),
                                              QStringLiteral("TfrFuncArgForm"), QStringLiteral("TfrExprForm")}));
}

// What the template cannot hold (outside Windows-1252) is refused where it is typed or pasted, in the builder's
// memo and in the argument dialog's edits, with the grading windows' message; the expression keeps what was shown.
TEST_F(ExprDialogTest, CharactersTheTemplateCannotHoldAreRefusedInTheBuilderAndTheArguments)
{
    TestSupport::MessageBoxRecorder boxes;
    runs.Drive(On<TfrExprForm>([](TfrExprForm& f) {
        // The quotes, the plus and the blanks stay and only the letter is dropped, which leaves
        // "'' + " for the function to be added to.
        DsgTests::Type(f.ExprMemo, QStringLiteral("'\u0151' + "));
        QTest::mouseClick(f.InsFuncBtn, Qt::LeftButton);
    }));
    runs.Drive(On<TfrFuncForm>([](TfrFuncForm& f) { PickItem(f.FuncLB, QStringLiteral("LENGTH")); }));
    runs.Drive(On<TfrFuncArgForm>([](TfrFuncArgForm& f) {
        DsgTests::Type(f.ArgEdits[0], QStringLiteral("'a\u0101'"));
        QApplication::clipboard()->setText(QStringLiteral("\u2192"));
        // The paste holds nothing but a refused character, so the edit still reads 'a' afterwards.
        QTest::keyClick(f.ArgEdits[0], Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.ArgEdits[0]->text(), QStringLiteral("'a'"));
        QApplication::processEvents();  // while the builder that refused first is still open
    }));
    QString text;
    EXPECT_EQ(Build(text), MessageBoxes::mrOk);
    EXPECT_EQ(text, QStringLiteral("'' + LENGTH('a')"));
    ASSERT_EQ(boxes.Count(), 1);
    // One message serves both dialogs: the builder's letter first, then the typed and the pasted
    // ones of the argument, in the order they were refused.
    EXPECT_EQ(boxes.Last().text, CharRefusal::Text(QStringLiteral("\u0151\u0101\u2192")));
}

TEST_F(ExprDialogTest, LengthOffersOneArgumentAndCallsWithEmptyParentheses)
{
    runs.Drive(On<TfrExprForm>([](TfrExprForm& f) { QTest::mouseClick(f.InsFuncBtn, Qt::LeftButton); }));
    runs.Drive(On<TfrFuncForm>([](TfrFuncForm& f) { PickItem(f.FuncLB, QStringLiteral("LENGTH")); }));
    runs.Drive(On<TfrFuncArgForm>([](TfrFuncArgForm& f) {
        // The dialog opens as many edits as the function has arguments, here one, and grays the
        // labels of the others with them.
        EXPECT_TRUE(f.ArgEdits[0]->isEnabled());
        EXPECT_FALSE(f.ArgEdits[1]->isEnabled());
        EXPECT_FALSE(f.Labels[2]->isEnabled());
    }));
    QString text;
    EXPECT_EQ(Build(text), MessageBoxes::mrOk);
    // With no argument given the parentheses are still written, and no comma, as no later argument
    // follows.
    EXPECT_EQ(text, QStringLiteral("LENGTH()"));
}

TEST_F(ExprDialogTest, EscapeInTheMemoCancelsWithoutChangingTheCallersText)
{
    runs.Drive([](QObject* w) {
        auto* f = qobject_cast<TfrExprForm*>(w);
        f->show();
        f->ExprMemo->setPlainText(QStringLiteral("changed"));
        // The key goes to the memo, which has the focus while typing and could keep it for itself;
        // it must still close the builder.
        QTest::keyClick(f->ExprMemo, Qt::Key_Escape);
        // The driver hands back the result Escape set on the form, so a form that ignored the key
        // would not pass for cancelled by itself.
        return f->property(ModalRuns::ResultProperty).toInt();
    });
    QString text = QStringLiteral("[Total]");
    // Unlike Build above, this call writes the text back only when the builder is accepted:
    // "changed" in the memo is lost with the cancel.
    EXPECT_FALSE(frRunExpressionBuilder(nullptr, text));
    EXPECT_EQ(text, QStringLiteral("[Total]"));
}

TEST_F(ExprDialogTest, DataSetAndCategoryRememberedBetweenOpenings)
{
    // This first opening is cancelled, yet the data set picked in it is the one shown the next
    // time.
    runs.Drive(On<TfrFieldsForm>([](TfrFieldsForm& f) {
        EXPECT_EQ(f.DatasetsLB->currentItem()->text(), QStringLiteral("Customers"));  // the first
        PickItem(f.DatasetsLB, QStringLiteral("Orders"));
        EXPECT_EQ(f.FieldsLB->count(), 2);
    }, false));
    runs.Drive(On<TfrFieldsForm>([](TfrFieldsForm& f) {
        EXPECT_EQ(f.DatasetsLB->currentItem()->text(), QStringLiteral("Orders"));
        EXPECT_EQ(f.FieldsLB->item(0)->text(), QStringLiteral("Id"));
    }));
    // Every opening uses a form of its own, so the choice has to be remembered outside the form.
    TfrFieldsForm first;
    first.ShowModal();
    EXPECT_TRUE(first.SelectedField.isEmpty());
    TfrFieldsForm second;
    second.ShowModal();
    // No longer listed: the first data set again.
    report->Dictionary->DisabledDataSetNames = {QStringLiteral("Orders")};
    runs.Drive(On<TfrFieldsForm>([](TfrFieldsForm& f) {
        // The remembered data set is now disabled and missing from the list, so the choice falls
        // back to the first one left.
        EXPECT_EQ(f.DatasetsLB->currentItem()->text(), QStringLiteral("Customers"));
    }));
    TfrFieldsForm third;
    third.ShowModal();

    // The leading blank makes this entry a category, listed without the blank; the variable added
    // after it belongs to it.
    report->Dictionary->VariableEntries.SetVariable(QStringLiteral(" Other"), QString());
    report->Dictionary->VariableEntries.SetVariable(QStringLiteral("Count"), QString());
    runs.Drive(On<TfrVarForm>([](TfrVarForm& f) {
        // The category of the fixture's report, the one just added and the system variables.
        EXPECT_EQ(f.CategoryLB->count(), 3);
        PickItem(f.CategoryLB, QStringLiteral("Other"));
        PickItem(f.VarLB, QStringLiteral("Count"));
    }));
    runs.Drive(On<TfrVarForm>([](TfrVarForm& f) {
        EXPECT_EQ(f.CategoryLB->currentItem()->text(), QStringLiteral("Other"));
    }));
    TfrVarForm vars;
    vars.ShowModal();
    EXPECT_EQ(vars.SelectedVariable, QStringLiteral("Count"));
    TfrVarForm again;
    again.ShowModal();
}

TEST_F(ExprDialogTest, FunctionTreeHoldsTheLibrariesCategories)
{
    // The library has to be registered before the tree is filled, or its category would be
    // missing; Finalize at the end takes it out again for the tests that follow.
    QzUfrQzFunction::Initialize();
    TfrFuncForm form;
    form.FillTree();
    QTreeWidgetItem* root = form.Tree1->topLevelItem(0);
    QStringList categories;
    for (int i = 0; i < root->childCount(); ++i)
        categories.append(root->child(i)->text(0));
    QStringList expected;
    frGetCategoryList(expected);
    // Compared as lists, so the order counts too: the tree must show the categories as the
    // registry gives them.
    EXPECT_EQ(categories, expected);
    EXPECT_TRUE(categories.contains(QStringLiteral("QzLumetrisca")));  // the framework's library
    EXPECT_TRUE(categories.contains(QStringLiteral("Carattere")));
    // The children were read in order, so a position in the list of names is the child's index.
    // Selecting it fills the function list and picks the first entry.
    form.Tree1->setCurrentItem(root->child(int(categories.indexOf(QStringLiteral("QzLumetrisca")))));
    EXPECT_EQ(form.FuncLB->count(), 4);
    EXPECT_EQ(form.FuncLB->currentRow(), 0);
    EXPECT_FALSE(form.FuncLabel->text().isEmpty());
    QzUfrQzFunction::Finalize();
}

// What the designer puts into texts: a field and a built expression in brackets.
TEST_F(ExprDialogTest, DesignerInsertsFieldsAndExpressionsInBrackets)
{
    TfrDesignerForm designer(true);
    designer.Page = page;
    struct Case {
        const char* what;
        // Chooses which of the two calls is tested: InsertDBField when true, InsertExpression
        // otherwise.
        bool field;
        TestSupport::ModalRunRecorder::Driver driver;
        QString expected;
    };
    // Makes a driver that types a text into the builder and accepts it. Only the pointer is kept,
    // which is enough for the literals passed here.
    const auto typed = [](const char* text) {
        return On<TfrExprForm>([text](TfrExprForm& f) { f.ExprMemo->setPlainText(QString::fromUtf8(text)); });
    };
    // "[Total]" already has its pair and gets no second one. "[a] + [b]" also begins and ends with
    // brackets, but those two do not match each other, so it is wrapped. Nothing chosen, nothing
    // typed and a cancel all give an empty string, not "[]".
    const Case cases[] = {
        {"field", true, On<TfrFieldsForm>([](TfrFieldsForm& f) {
             PickItem(f.DatasetsLB, QStringLiteral("Orders"));
             PickItem(f.FieldsLB, QStringLiteral("Total"));
         }),
         QStringLiteral("[Orders.\"Total\"]")},
        {"field picker without a field", true, On<TfrFieldsForm>(nullptr), QString()},
        {"variable", false, typed("Total"), QStringLiteral("[Total]")},
        {"bracketed expression", false, typed("[Total]"), QStringLiteral("[Total]")},
        {"two expressions", false, typed("[a] + [b]"), QStringLiteral("[[a] + [b]]")},
        {"empty", false, typed(""), QString()},
        {"cancelled", false, On<TfrExprForm>(nullptr, false), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runs.Drive(c.driver);
        EXPECT_EQ(c.field ? designer.InsertDBField() : designer.InsertExpression(), c.expected);
    }
}

}  // namespace
