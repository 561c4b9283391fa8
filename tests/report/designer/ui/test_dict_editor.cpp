// The data dictionary editor on its working copies (variables, field aliases, band data sources), the variables
// as text, the result stored as ".frd"; the insert-fields dialog's lists; the DB fields window restored, collapsed,
// docked under the inspector, and a field dropped from it on the design surface.
#include "report/designer/core/FR_ExprCore.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_Dict.h"
#include "report/designer/ui/FR_DsgEditors.h"
#include "report/designer/ui/FR_Flds1.h"
#include "report/designer/ui/FR_IFlds.h"
#include "report/designer/ui/FR_Insp.h"
#include "report/designer/ui/FR_Vared.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/ui/FR_Dock.h"
#include "tests/report/designer/ui/DsgDialogFixture.h"
#include "tests/report/designer/ui/DsgWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Flattens a list to "name=value" strings in its own order, so one comparison covers names, values
// and sequence. A category keeps its leading space and an empty value leaves nothing after the
// sign: " Sales=", "Total=1 + 1".
QStringList DictEntries(const TfrVariables& list)
{
    QStringList keys;
    for (int i = 0; i < list.Count(); ++i)
        keys.append(list.GetName(i) + u'=' + VarToStr(list.GetValue(i)));
    return keys;
}

// Finds the first node at any depth whose whole text matches, or nullptr. Case counts, and so does
// an alias shown in the label: "Customers" does not find "Customers {Clienti}".
QTreeWidgetItem* DictNodeOf(QTreeWidget* tree, const QString& text)
{
    const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// Runs the dictionary editor as a modal dialog on the fixture's report. A test changes the form
// inside the callback and then compares the report's own lists, which take over the form's working
// copies when the dialog ends with OK.
class DictEditorTest : public DsgDialogTest {
protected:
    // The report's live dictionary, not the copy the form works on. Inside a driver it still holds
    // the state from before the dialog.
    TfrDataDictionary& Dict() { return *report->Dictionary; }
    // The editor on the report, driven before OK or Cancel.
    bool Edit(std::function<void(TfrDictForm&)> act, bool ok = true)
    {
        // The driver is queued first because frEditDictionary does not return until the dialog has
        // ended. The result is true after OK and false after Cancel.
        runs.Drive(On<TfrDictForm>(std::move(act), ok));
        return frEditDictionary(report);
    }
    TestSupport::ModalRunRecorder runs;
};

TEST_F(DictEditorTest, EmptyDictionaryShowsThePlaceholderUntilTheFirstCategory)
{
    // The fixture's dictionary comes with the category Sales and the variable Total, which have to
    // go first.
    Dict().VariableEntries.Clear();
    EXPECT_TRUE(Edit([](TfrDictForm& f) {
        // A failed ASSERT here leaves the callback, not the test, so the comparisons after Edit
        // still run.
        ASSERT_EQ(f.VarTree->topLevelItemCount(), 1);
        EXPECT_EQ(f.VarTree->topLevelItem(0)->text(0), QStringLiteral("[Nessuno]"));
        EXPECT_FALSE(f.ExprCB->isEnabled());
        EXPECT_FALSE(f.VarTree->rootIsDecorated());
        QTest::mouseClick(f.NewCategoryBtn, Qt::LeftButton);
        // Still one node: the new category takes the place of the placeholder instead of joining
        // it.
        ASSERT_EQ(f.VarTree->topLevelItemCount(), 1);
        EXPECT_EQ(f.VarTree->topLevelItem(0)->text(0), QStringLiteral("Category1"));
        EXPECT_TRUE(f.VarTree->rootIsDecorated());
        QTest::mouseClick(f.NewVarBtn, Qt::LeftButton);
    }));
    // Neither the placeholder nor its text reaches the stored list. The variable follows its
    // category, which is how the flat list expresses that it belongs there.
    EXPECT_EQ(DictEntries(Dict().VariableEntries), (QStringList{QStringLiteral(" Category1="), QStringLiteral("Variable1=")}));
}

TEST_F(DictEditorTest, ValuesShownByKind)
{
    TfrVariables& vars = Dict().VariableEntries;
    // Three kinds of value: a field reference, a system variable, and text that is neither. "A.B"
    // has a dot but names no known field, so it is shown as an expression.
    vars.SetVariable(QStringLiteral("Cliente"), frFieldReference(QStringLiteral("Customers"), QStringLiteral("Name")));
    vars.SetVariable(QStringLiteral("Oggi"), QStringLiteral("date"));
    vars.SetVariable(QStringLiteral("Strano"), QStringLiteral("A.B"));
    Edit([](TfrDictForm& f) {
        f.VarTree->setCurrentItem(DictNodeOf(f.VarTree, QStringLiteral("Cliente")));
        EXPECT_EQ(f.ValCombo->currentText(), QStringLiteral("Customers"));
        EXPECT_EQ(f.ValList->currentItem()->text(), QStringLiteral("Name"));
        EXPECT_FALSE(f.ExprCB->isChecked());
        f.VarTree->setCurrentItem(DictNodeOf(f.VarTree, QStringLiteral("Oggi")));
        // The value was stored as "date" in lower case and is still recognised as the system
        // variable shown as "Data".
        EXPECT_EQ(f.ValCombo->currentText(), QStringLiteral("Variabili di sistema"));
        EXPECT_EQ(f.ValList->currentItem()->text(), QStringLiteral("Data"));
        f.VarTree->setCurrentItem(DictNodeOf(f.VarTree, QStringLiteral("Strano")));
        EXPECT_TRUE(f.ExprCB->isChecked());
        EXPECT_TRUE(f.ExprEdit->isEnabled());
        EXPECT_EQ(f.ExprEdit->text(), QStringLiteral("A.B"));
        // Sales is a category and has no value, so the expression box is disabled for it.
        f.VarTree->setCurrentItem(DictNodeOf(f.VarTree, QStringLiteral("Sales")));
        EXPECT_FALSE(f.ExprCB->isEnabled());
    }, false);
}

TEST_F(DictEditorTest, NessunoOrClearedExpressionEmptiesTheValue)
{
    // The reference stays valid across the dialog, because OK changes the contents of this same
    // list. The checks at the end read the result through it.
    TfrVariables& vars = Dict().VariableEntries;
    vars.SetVariable(QStringLiteral("Cliente"), frFieldReference(QStringLiteral("Customers"), QStringLiteral("Name")));
    EXPECT_TRUE(Edit([](TfrDictForm& f) {
        f.VarTree->setCurrentItem(DictNodeOf(f.VarTree, QStringLiteral("Total")));
        // Total holds "1 + 1", so its box starts out checked and one click clears it.
        f.ExprCB->click();  // cleared: "1 + 1" goes
        EXPECT_TRUE(f.ExprEdit->text().isEmpty());
        f.VarTree->setCurrentItem(DictNodeOf(f.VarTree, QStringLiteral("Cliente")));
        QListWidgetItem* none = f.ValList->item(0);
        f.ValList->setCurrentItem(none);
        // Making the item current is not the same as picking it, so a real click follows. Item
        // views receive mouse events on their viewport, and visualItemRect is in the viewport's
        // coordinates.
        QTest::mouseClick(f.ValList->viewport(), Qt::LeftButton, {}, f.ValList->visualItemRect(none).center());
    }));
    // Emptying a value keeps the variable in the list with an empty string.
    EXPECT_EQ(vars.GetVariable(QStringLiteral("Total")), QVariant(QString()));
    EXPECT_EQ(vars.GetVariable(QStringLiteral("Cliente")), QVariant(QString()));
}

TEST_F(DictEditorTest, PickedFieldAndTypedExpressionStored)
{
    EXPECT_TRUE(Edit([](TfrDictForm& f) {
        f.VarTree->setCurrentItem(DictNodeOf(f.VarTree, QStringLiteral("Total")));
        f.ValCombo->setCurrentIndex(f.ValCombo->findText(QStringLiteral("Orders")));
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal
        // is sent by hand to have the field list follow.
        emit f.ValCombo->activated(f.ValCombo->currentIndex());
        QListWidgetItem* item = f.ValList->findItems(QStringLiteral("Id"), Qt::MatchExactly).first();
        f.ValList->setCurrentItem(item);
        QTest::mouseClick(f.ValList->viewport(), Qt::LeftButton, {}, f.ValList->visualItemRect(item).center());
        // The new variable becomes the current node, so the expression entered next belongs to
        // Variable1 and not to Total.
        QTest::mouseClick(f.NewVarBtn, Qt::LeftButton);
        f.ExprCB->click();
        // The text is set without Return and without leaving the edit. Closing with OK has to
        // store it all the same.
        f.ExprEdit->setText(QStringLiteral("[Total] * 2"));
    }));
    TfrVariables& vars = Dict().VariableEntries;
    // The picked field replaces the earlier expression "1 + 1" and is stored as a reference with
    // the field name in quotes.
    EXPECT_EQ(vars.GetVariable(QStringLiteral("Total")), QVariant(QStringLiteral("Orders.\"Id\"")));
    EXPECT_EQ(vars.GetVariable(QStringLiteral("Variable1")), QVariant(QStringLiteral("[Total] * 2")));
}

TEST_F(DictEditorTest, RenameRefusedForATakenNameTakenForACaseChange)
{
    // Appended after Total, so both variables are in Sales and the order Total, Count can be
    // checked at the end.
    Dict().VariableEntries.SetVariable(QStringLiteral("Count"), QString());
    EXPECT_TRUE(Edit([](TfrDictForm& f) {
        QTreeWidgetItem* count = DictNodeOf(f.VarTree, QStringLiteral("Count"));
        // Names are compared without regard to case: "total" collides with the existing "Total",
        // and the node gets its old text back.
        count->setText(0, QStringLiteral("total"));  // as in-place editing ends
        EXPECT_EQ(count->text(0), QStringLiteral("Count"));
        // The same comparison must not make a variable collide with itself, so a change of case
        // alone is accepted.
        DictNodeOf(f.VarTree, QStringLiteral("Total"))->setText(0, QStringLiteral("TOTAL"));
        DictNodeOf(f.VarTree, QStringLiteral("Sales"))->setText(0, QStringLiteral("Vendite"));
    }));
    // Renaming keeps position and value. The category's leading space is not part of the text
    // typed in the tree, and it is still there in the stored name.
    EXPECT_EQ(DictEntries(Dict().VariableEntries), (QStringList{QStringLiteral(" Vendite="), QStringLiteral("TOTAL=1 + 1"),
                                                        QStringLiteral("Count=")}));
}

TEST_F(DictEditorTest, NewVariablesDeleteAndKeys)
{
    // A second category, so that a variable can be inserted in the middle of the list as well as
    // at its end.
    Dict().VariableEntries.SetVariable(QStringLiteral(" Other"), QString());
    EXPECT_TRUE(Edit([](TfrDictForm& f) {
        f.VarTree->setCurrentItem(DictNodeOf(f.VarTree, QStringLiteral("Total")));
        QTest::keyClick(f.VarTree, Qt::Key_Insert);  // in Sales, before Other: value 0
        // Editing of the new node is ended and the focus put back on the tree before the next
        // steps select and click.
        f.VarTree->closePersistentEditor(f.VarTree->currentItem());
        f.VarTree->setFocus();
        f.VarTree->setCurrentItem(DictNodeOf(f.VarTree, QStringLiteral("Other")));
        QTest::mouseClick(f.NewVarBtn, Qt::LeftButton);  // the last category: empty
        f.VarTree->setCurrentItem(DictNodeOf(f.VarTree, QStringLiteral("Total")));
        QTest::mouseClick(f.DelBtn, Qt::LeftButton);
    }));
    // Variable1 went in between Total and Other and has the value 0, while Variable2 was added at
    // the end and is empty. The second name takes the next number because the first is in use.
    EXPECT_EQ(DictEntries(Dict().VariableEntries),
              (QStringList{QStringLiteral(" Sales="), QStringLiteral("Variable1=0"), QStringLiteral(" Other="),
                           QStringLiteral("Variable2=")}));
    // A second run on the stored result: deleting a category takes its variables along, Variable1
    // with Sales and Variable2 with Other. With nothing left, the placeholder returns.
    EXPECT_TRUE(Edit([](TfrDictForm& f) {
        f.VarTree->setCurrentItem(DictNodeOf(f.VarTree, QStringLiteral("Sales")));
        QTest::mouseClick(f.DelBtn, Qt::LeftButton);
        f.VarTree->setCurrentItem(DictNodeOf(f.VarTree, QStringLiteral("Other")));
        QTest::mouseClick(f.DelBtn, Qt::LeftButton);
        EXPECT_EQ(f.VarTree->topLevelItem(0)->text(0), QStringLiteral("[Nessuno]"));
    }));
    EXPECT_EQ(Dict().VariableEntries.Count(), 0);
}

TEST_F(DictEditorTest, VariablesEditedAsText)
{
    EXPECT_TRUE(Edit([this](TfrDictForm& f) {
        // The text dialog opens from within the dictionary editor, so its driver is queued inside
        // the outer one, before the click that opens it.
        runs.Drive(On<TfrVaredForm>([](TfrVaredForm& v) {
            // In the text the indentation is the reverse of the list's: categories start at the
            // margin and variables have one leading space.
            EXPECT_EQ(v.Memo1->toPlainText(), QStringLiteral("Sales\n Total"));
            // One space is taken off an indented line to get the variable's name. "  x" therefore
            // leaves " x", and the remaining space makes it a category in the list, which explains
            // the three top level nodes below.
            v.Memo1->setPlainText(QStringLiteral("Sales\n Total\n  x\nOther\n Nuova"));
        }));
        QTest::mouseClick(f.EditListBtn, Qt::LeftButton);
        EXPECT_EQ(f.VarTree->topLevelItemCount(), 3);
        EXPECT_EQ(f.VarTree->currentItem()->text(0), QStringLiteral("Sales"));
    }));
    // Total is matched by name and keeps "1 + 1", while names that are new to the list start out
    // empty.
    EXPECT_EQ(DictEntries(Dict().VariableEntries),
              (QStringList{QStringLiteral(" Sales="), QStringLiteral("Total=1 + 1"), QStringLiteral(" x="),
                           QStringLiteral(" Other="), QStringLiteral("Nuova=")}));
}

TEST_F(DictEditorTest, OkWithoutChangeKeepsTheListsCancelDropsChangesAndFrdReadBack)
{
    Dict().FieldAliasEntries.SetVariable(QStringLiteral("Customers"), QStringLiteral("Clienti"));
    // A field entry with an empty alias marks the field as excluded, so it must survive the round
    // trip just as a real alias does.
    Dict().FieldAliasEntries.SetVariable(QStringLiteral("Customers.Name"), QString());
    Dict().BandSourceEntries.SetVariable(QStringLiteral("frCustomers"), QStringLiteral("Elenco"));
    // Taken before any dialog opens. The later comparisons, including those after the file is read
    // back, refer to these copies.
    const QStringList vars = DictEntries(Dict().VariableEntries), fields = DictEntries(Dict().FieldAliasEntries),
                      bands = DictEntries(Dict().BandSourceEntries);
    // No action at all, just OK: filling the trees and storing them again must not lose, add or
    // reorder entries.
    EXPECT_TRUE(Edit(nullptr));
    EXPECT_EQ(DictEntries(Dict().VariableEntries), vars);
    EXPECT_EQ(DictEntries(Dict().FieldAliasEntries), fields);
    EXPECT_EQ(DictEntries(Dict().BandSourceEntries), bands);

    // The same editor with changes made and then cancelled. They went to the working copies, so
    // the report's lists have to equal the copies taken above.
    EXPECT_FALSE(Edit([](TfrDictForm& f) {
        QTest::mouseClick(f.NewCategoryBtn, Qt::LeftButton);
        f.FieldAliasesTree->setCurrentItem(f.FieldAliasesTree->topLevelItem(0)->child(0));
        QTest::mouseClick(f.frSpeedButton4, Qt::LeftButton);
        QTest::mouseClick(f.frSpeedButton8, Qt::LeftButton);
    }, false));
    EXPECT_EQ(DictEntries(Dict().VariableEntries), vars);
    EXPECT_EQ(DictEntries(Dict().FieldAliasEntries), fields);
    EXPECT_EQ(DictEntries(Dict().BandSourceEntries), bands);

    // One change is accepted before saving, so the file holds something the dictionary did not
    // have at the start.
    EXPECT_TRUE(Edit([](TfrDictForm& f) { QTest::mouseClick(f.NewCategoryBtn, Qt::LeftButton); }));
    const QString file = dir.filePath(QStringLiteral("dizionario.frd"));
    Dict().SaveToFile(file);
    // A separate report reads the file, so the values compared come from the file and not from the
    // dictionary that wrote it. Aliases and band sources were not touched by the accepted change
    // and are compared with the first copies.
    TfrReport other(&form);
    other.Dictionary->LoadFromFile(file);
    EXPECT_EQ(DictEntries(other.Dictionary->VariableEntries), DictEntries(Dict().VariableEntries));
    EXPECT_EQ(DictEntries(other.Dictionary->FieldAliasEntries), fields);
    EXPECT_EQ(DictEntries(other.Dictionary->BandSourceEntries), bands);
}

TEST_F(DictEditorTest, FieldAliasesTab)
{
    EXPECT_TRUE(Edit([](TfrDictForm& f) {
        ASSERT_EQ(f.AllTablesLB->count(), 2);
        EXPECT_EQ(f.AllTablesLB->item(0)->text(), QStringLiteral("Customers"));
        f.AllTablesLB->setCurrentRow(0);
        // The row is selected as well as made current, so the move button has a selected item to
        // work on.
        f.AllTablesLB->item(0)->setSelected(true);
        QTest::mouseClick(f.frSpeedButton1, Qt::LeftButton);
        EXPECT_EQ(f.AllTablesLB->count(), 1);
        // After the move the next table becomes current, so repeated clicks can empty the list.
        EXPECT_EQ(f.AllTablesLB->currentItem()->text(), QStringLiteral("Orders"));
        QTreeWidgetItem* ds = DictNodeOf(f.FieldAliasesTree, QStringLiteral("Customers"));
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(TfrDictForm::Icon(ds), TfrDictForm::icDataSet);
        ds->setExpanded(true);
        // The field nodes are counted after expanding. They come in alphabetical order, City
        // before Name, and the child indexes used below depend on that.
        ASSERT_EQ(ds->childCount(), 2);
        EXPECT_EQ(ds->child(0)->text(0), QStringLiteral("City"));
        // An alias for the data set, one for a field, and a field excluded.
        f.FieldAliasesTree->setCurrentItem(ds);
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("Customers"));
        f.Edit1->setFocus();
        f.Edit1->selectAll();
        QTest::keyClicks(f.Edit1, QStringLiteral("Clienti"));
        // Return takes the typed alias over. The node then shows the real name followed by the
        // alias in braces.
        QTest::keyClick(f.Edit1, Qt::Key_Return);
        EXPECT_EQ(ds->text(0), QStringLiteral("Customers {Clienti}"));
        f.FieldAliasesTree->setCurrentItem(ds->child(1));
        f.Edit1->setFocus();
        f.Edit1->selectAll();
        QTest::keyClicks(f.Edit1, QStringLiteral("Nome"));
        QTest::keyClick(f.Edit1, Qt::Key_Return);
        f.FieldAliasesTree->setCurrentItem(ds->child(0));
        // Space on a field node excludes it, which the changed icon shows.
        QTest::keyClick(f.FieldAliasesTree, Qt::Key_Space);
        EXPECT_EQ(TfrDictForm::Icon(ds->child(0)), TfrDictForm::icExcluded);
    }));
    // The entries stand in the order of the edits, not that of the tree: Name got its alias before
    // City was excluded. The excluded City is kept as an entry with an empty value.
    EXPECT_EQ(DictEntries(Dict().FieldAliasEntries),
              (QStringList{QStringLiteral("Customers=Clienti"), QStringLiteral("Customers.Name=Nome"),
                           QStringLiteral("Customers.City=")}));
    QStringList fields;
    // The data set is asked for by its alias and the fields come back as aliases. City is missing
    // because it is excluded.
    Dict().GetFieldList(QStringLiteral("Clienti"), fields);
    EXPECT_EQ(fields, QStringList{QStringLiteral("Nome")});
}

// "<" on a data set never expanded takes its field entries too: the list no longer keeps aliases and
// exclusions that the tree does not show.
TEST_F(DictEditorTest, DataSetMovedBackUnexpandedTakesItsFieldEntries)
{
    // Both data sets have an entry, so both start in the tree and the list of available tables is
    // empty. Customers also has an aliased and an excluded field.
    TfrVariables& aliases = Dict().FieldAliasEntries;
    aliases.SetVariable(QStringLiteral("Customers"), QStringLiteral("Clienti"));
    aliases.SetVariable(QStringLiteral("Customers.Name"), QStringLiteral("Nome"));
    aliases.SetVariable(QStringLiteral("Customers.City"), QString());
    aliases.SetVariable(QStringLiteral("Orders"), QString());
    EXPECT_TRUE(Edit([](TfrDictForm& f) {
        EXPECT_EQ(f.AllTablesLB->count(), 0);
        QTreeWidgetItem* ds = DictNodeOf(f.FieldAliasesTree, QStringLiteral("Customers {Clienti}"));
        ASSERT_NE(ds, nullptr);
        // The node must still be closed at this point, since the removal has to work from the
        // entries and not from child nodes.
        EXPECT_FALSE(ds->isExpanded());
        f.FieldAliasesTree->setCurrentItem(ds);
        QTest::mouseClick(f.frSpeedButton2, Qt::LeftButton);
        // The data set returns to the list under its real name, without the alias.
        EXPECT_EQ(f.AllTablesLB->item(0)->text(), QStringLiteral("Customers"));
        EXPECT_EQ(f.FieldAliasesTree->topLevelItem(0)->childCount(), 1);
    }));
    // All three Customers entries are gone, the two for its fields included, and the entry for
    // Orders is untouched.
    EXPECT_EQ(DictEntries(aliases), QStringList{QStringLiteral("Orders=")});
}

TEST_F(DictEditorTest, BandSourcesTab)
{
    EXPECT_TRUE(Edit([](TfrDictForm& f) {
        ASSERT_EQ(f.AllBandsLB->count(), 1);
        QTest::mouseClick(f.frSpeedButton7, Qt::LeftButton);  // ">>"
        EXPECT_EQ(f.AllBandsLB->count(), 0);
        QTreeWidgetItem* node = DictNodeOf(f.BandDSTree, QStringLiteral("frCustomers"));
        ASSERT_NE(node, nullptr);
        f.BandDSTree->setCurrentItem(node);
        // Return on the node starts the alias entry, and Return in the edit ends it.
        QTest::keyClick(f.BandDSTree, Qt::Key_Return);
        f.Edit2->selectAll();
        QTest::keyClicks(f.Edit2, QStringLiteral("Elenco"));
        QTest::keyClick(f.Edit2, Qt::Key_Return);
        EXPECT_EQ(node->text(0), QStringLiteral("frCustomers {Elenco}"));
    }));
    EXPECT_EQ(DictEntries(Dict().BandSourceEntries), QStringList{QStringLiteral("frCustomers=Elenco")});
    QStringList sources;
    // Callers get the alias in place of the source's own name.
    Dict().GetBandDatasourceList(sources);
    EXPECT_EQ(sources, QStringList{QStringLiteral("Elenco")});
}

// Drag and drop between a tab's list and its tree moves as ">" and "<" do, with the mime data the views give a
// drag of their own; what comes from elsewhere, or a node that is no data set, is refused.
TEST_F(DictEditorTest, DropBetweenTheListAndTheTreeOfBothTabs)
{
    // Describes one tab by pointers to members of the form, so the same steps run for both tabs.
    // They are resolved against the dialog open at the time, because each round has a new one.
    struct Tab {
        const char* name;
        QListWidget* TfrDictForm::*list;
        QTreeWidget* TfrDictForm::*tree;
        QListWidget* TfrDictForm::*otherList;
        TfrVariables TfrDictForm::*entries;
        int icon;
        QString item;
    };
    const Tab tabs[] = {
        {"field aliases", &TfrDictForm::AllTablesLB, &TfrDictForm::FieldAliasesTree, &TfrDictForm::AllBandsLB,
         &TfrDictForm::FieldAliases, TfrDictForm::icDataSet, QStringLiteral("Orders")},
        {"band data sources", &TfrDictForm::AllBandsLB, &TfrDictForm::BandDSTree, &TfrDictForm::AllTablesLB,
         &TfrDictForm::BandSources, TfrDictForm::icBandSource, QStringLiteral("frCustomers")},
    };
    // Asks the view's model for the data of the selected rows, as the view does when a drag
    // starts. The model hands over a new object that the caller owns, or null if there is nothing
    // to drag.
    const auto dragged = [](QAbstractItemView* view) {
        return std::unique_ptr<QMimeData>(view->model()->mimeData(view->selectionModel()->selectedIndexes()));
    };
    // Enter and drop as the window system delivers them: on the view's viewport. Whether the drop was taken.
    const auto drop = [](QAbstractItemView* view, const QMimeData* data) {
        // The drop goes to the middle of the viewport, so it is not aimed at a particular node or
        // row.
        const QPoint at = view->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &enter);
        // A target that refuses the enter event gets no drop from the window system, so the helper
        // stops here as well.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &dropped);
        return dropped.isAccepted();
    };
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.name);
        EXPECT_TRUE(Edit([&](TfrDictForm& f) {
            QListWidget* list = f.*tab.list;
            QTreeWidget* tree = f.*tab.tree;
            const QList<QListWidgetItem*> found = list->findItems(tab.item, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            // The number of available items differs between the tabs, two tables against one band
            // source, so later counts are relative to this one.
            const int before = list->count();
            list->setCurrentItem(found.first());
            found.first()->setSelected(true);
            const std::unique_ptr<QMimeData> fromList = dragged(list);
            ASSERT_TRUE(fromList && fromList->hasFormat(QString::fromLatin1(frDictItemMimeType)));

            // Refused: the other tab's list, a field of the DB fields window, the tree's own items.
            (f.*tab.otherList)->setCurrentRow(0);
            (f.*tab.otherList)->item(0)->setSelected(true);
            // Both tabs use the same mime type, so the format alone is not enough: the item must
            // also come from this tab's own list or tree.
            const std::unique_ptr<QMimeData> foreign = dragged(f.*tab.otherList);
            EXPECT_FALSE(drop(tree, foreign.get()));
            QMimeData field;
            field.setData(QString::fromLatin1(frFieldMimeType), QByteArrayLiteral("Orders.\"Total\""));
            EXPECT_FALSE(drop(tree, &field));
            // Dropping the list's items back on the list itself is refused too, so no entry is
            // doubled or lost.
            EXPECT_FALSE(drop(list, fromList.get()));
            EXPECT_EQ(list->count(), before);

            // List to tree: ">".
            EXPECT_TRUE(drop(tree, fromList.get()));
            EXPECT_EQ(list->count(), before - 1);
            QTreeWidgetItem* node = DictNodeOf(tree, tab.item);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(TfrDictForm::Icon(node), tab.icon);
            // The move shows in the form's working copy at once, before OK.
            EXPECT_TRUE((f.*tab.entries).IndexOf(tab.item) >= 0);

            // The root does not leave the tree.
            tree->setCurrentItem(tree->topLevelItem(0));
            // With the root selected the tree yields no data, so a drag cannot begin.
            EXPECT_EQ(dragged(tree), nullptr);
            // Tree to list: "<".
            tree->setCurrentItem(node);
            // Taken from the node created by the drop above, so the way back starts from a dropped
            // node and not from one moved by button.
            const std::unique_ptr<QMimeData> fromTree = dragged(tree);
            ASSERT_NE(fromTree, nullptr);
            EXPECT_TRUE(drop(list, fromTree.get()));
            EXPECT_EQ(DictNodeOf(tree, tab.item), nullptr);
            EXPECT_EQ(list->count(), before);
            EXPECT_EQ(list->findItems(tab.item, Qt::MatchExactly).size(), 1);
            // The way back removes the entry as well as the node. Each round thus leaves the
            // dictionary as it found it.
            EXPECT_LT((f.*tab.entries).IndexOf(tab.item), 0);
        }));
    }
}

TEST_F(DictEditorTest, InsertFieldsDialogLists)
{
    // This dialog is run directly and not through Edit, but its driver is likewise queued before
    // ShowModal.
    runs.Drive(On<TfrInsertFieldsForm>([this](TfrInsertFieldsForm& f) {
        ASSERT_EQ(f.DatasetCB->count(), 2);
        EXPECT_EQ(f.DatasetCB->currentText(), QStringLiteral("Customers"));
        EXPECT_EQ(f.SelectedDataset.data(), customers);
        EXPECT_EQ(f.FieldsL->count(), 2);
        EXPECT_TRUE(f.HorzRB->isChecked());
        EXPECT_TRUE(f.HeaderCB->isChecked());
        EXPECT_TRUE(f.BandCB->isChecked());
        EXPECT_EQ(f.FieldsL->selectionMode(), QAbstractItemView::ExtendedSelection);
        // A change of index is enough here to switch the data set and its fields. No activated
        // signal is needed, unlike for ValCombo in the dictionary editor.
        f.DatasetCB->setCurrentIndex(1);
        EXPECT_EQ(f.SelectedDataset.data(), orders);
        EXPECT_EQ(f.FieldsL->item(1)->text(), QStringLiteral("Total"));
    }));
    TfrInsertFieldsForm dialog;
    EXPECT_EQ(dialog.ShowModal(), MessageBoxes::mrOk);
}

// ---- the DB fields window ---------------------------------------------------------------------------------------

class FieldsWindowTest : public DictEditorTest {
protected:
    // Opens the designer on the fixture's page. Registry values that it should read at its start
    // have to be written before this call.
    TfrDesignerForm& Open()
    {
        designer = DsgTests::OpenDesigner(page, DsgTests::DsgWindowState::Maximized, QSize(900, 640));
        return *designer;
    }
    void TearDown() override
    {
        // The designer works on the page of the base fixture, so it is destroyed before the base
        // class tears that down.
        designer.reset();
        DictEditorTest::TearDown();
    }
    // Held by the fixture so that it outlives Open and is still there when TearDown runs.
    std::unique_ptr<TfrDesignerForm> designer;
};

TEST_F(FieldsWindowTest, RestoredCollapsedExpandedAndCollapsedAgain)
{
    {
        // The block closes the key before the designer starts and reads the values.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + frRegistryRoot + QStringLiteral("\\Form\\TfrInsFieldsForm"), true));
        reg.WriteInteger(QStringLiteral("XPosition"), 50);
        reg.WriteInteger(QStringLiteral("YPosition"), 60);
        reg.WriteInteger(QStringLiteral("Width"), 170);
        // A stored height of 20 brings the window back collapsed. It says nothing about the open
        // size, so ExpandedHeight is 300.
        reg.WriteInteger(QStringLiteral("Height"), 20);
        reg.WriteBool(QStringLiteral("Maximized"), false);
    }
    Open();  // the designer brings the window back at its start
    TfrInsFieldsForm* window = frFieldsWindow(*designer);
    ASSERT_NE(window, nullptr);
    // The shown state of the window appears as an entry among the designer's commands and
    // disappears when the window is hidden.
    EXPECT_TRUE(frDesignerCommands().contains(QStringLiteral("FieldsWindowShown")));
    EXPECT_LT(window->ClientHeight(), 20);
    EXPECT_TRUE(window->DatasetsLB->isHidden());
    EXPECT_EQ(window->ExpandedHeight, 300);
    int heightChanges = 0;
    // Attached after the window has been restored, so the restoring does not count. Expanding,
    // collapsing and expanding again by command give the three changes checked below.
    window->OnHeightChanged = [&heightChanges](TfrInsFieldsForm*) { ++heightChanges; };
    // A double click on the caption toggles between the collapsed and the expanded height.
    QTest::mouseDClick(window->Caption, Qt::LeftButton);
    EXPECT_EQ(window->height(), 300);
    EXPECT_FALSE(window->DatasetsLB->isHidden());
    EXPECT_EQ(window->DatasetsLB->count(), 2);
    QTest::mouseDClick(window->Caption, Qt::LeftButton);
    EXPECT_EQ(window->ClientHeight(), 0);
    designer->RunCommand(QStringLiteral("ShowFields"));  // asked for again: the same window, expanded
    EXPECT_EQ(frFieldsWindow(*designer), window);
    EXPECT_EQ(window->height(), 300);
    EXPECT_EQ(heightChanges, 3);

    designer->RunCommand(QStringLiteral("HideFields"));
    EXPECT_EQ(frFieldsWindow(*designer), nullptr);
    EXPECT_FALSE(frDesignerCommands().contains(QStringLiteral("FieldsWindowShown")));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\") + frRegistryRoot + QStringLiteral("\\Form\\TfrInsFieldsForm")));
    // Hiding the window writes its state back, and the height of 20 from the start has been
    // replaced by the expanded one.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Height")), 300);
}

TEST_F(FieldsWindowTest, DockedUnderTheInspector)
{
    Open();
    TfrInspForm* inspector = designer->Inspector();
    ASSERT_NE(inspector, nullptr);
    inspector->show();
    // The inspector spans 100 to 260 across and the fields window 120 to 280, so they overlap
    // horizontally, which docking requires.
    inspector->setGeometry(100, 100, 160, 250);
    frShowFieldsWindow(*designer, true);
    TfrInsFieldsForm* window = frFieldsWindow(*designer);
    window->setGeometry(120, 400, 160, 200);
    frDockFieldsWindow(*designer);
    // Both windows are placed in screen coordinates, so the top of the scroll area is converted
    // before comparing.
    const int top = designer->ScrollBox1->mapToGlobal(QPoint(0, 0)).y();
    const int area = designer->ScrollBox1->height();
    EXPECT_EQ(inspector->y(), top);
    // The fields window keeps its height of 200 at the bottom and the inspector gets the rest.
    // With an area of 500 the inspector would be 300 high and the window would start 300 below the
    // top.
    EXPECT_EQ(inspector->height(), area - 200);
    EXPECT_EQ(window->y(), top + area - 200);
    EXPECT_EQ(window->x(), 120);  // left and width kept
    EXPECT_EQ(window->height(), 200);

    // No horizontal overlap: nothing moves.
    window->move(600, 420);
    frDockFieldsWindow(*designer);
    EXPECT_EQ(window->y(), 420);
}

TEST_F(FieldsWindowTest, FieldDroppedOnTheSurfaceBecomesABracketedText)
{
    Open();
    frShowFieldsWindow(*designer, true);
    TfrInsFieldsForm* window = frFieldsWindow(*designer);
    window->DatasetsLB->setCurrentRow(1);  // Orders
    window->FieldsLB->setCurrentRow(1);
    window->FieldsLB->item(1)->setSelected(true);
    // The call returns data owned by the caller and also sets SelectedField, which is checked
    // next.
    std::unique_ptr<QMimeData> data(window->FieldMimeData());
    EXPECT_EQ(window->SelectedField, QStringLiteral("Orders.\"Total\""));

    TfrDesignerPage* surface = designer->Surface();
    const QPoint at(120, 140);
    // Enter, move and drop are sent in the order in which a real drag delivers them, all with the
    // same point and data.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(surface, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(surface, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(surface, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The page was empty before, so the single object has to come from the drop.
    ASSERT_EQ(page->Objects().size(), 1);
    auto* memo = dynamic_cast<TfrMemoView*>(page->Objects().first());
    ASSERT_NE(memo, nullptr);
    // The dropped reference is put in brackets, the form in which a memo evaluates an expression
    // inside its text.
    EXPECT_EQ(memo->Memo, QStringList{QStringLiteral("[Orders.\"Total\"]")});
    EXPECT_EQ(runs.Count(), 0);  // its editor does not open

    // Other data is refused.
    QMimeData text;
    text.setText(QStringLiteral("x"));
    QDragEnterEvent other(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(surface, &other);
    EXPECT_FALSE(other.isAccepted());
}

}  // namespace
