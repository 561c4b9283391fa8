// The dictionary editor's working lists: new names and where new entries go, rename, delete, the variables as
// text, how a stored value is shown, and aliases of data sets moved in and out of the tree.
#include "report/designer/core/FR_DictCore.h"
#include "report/designer/core/FR_ExprCore.h"

#include "platform/Screen.h"
#include "platform/data/ClientDataSet.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Utils.h"

#include <gtest/gtest.h>

namespace {

// The names keep their leading blank, so one comparison of the returned list checks contents,
// order and which entries are category headers.
QStringList DictKeys(const TfrVariables& list)
{
    QStringList keys;
    for (int i = 0; i < list.Count(); ++i)
        keys.append(list.GetName(i));
    return keys;
}

// Each entry is inserted at index Count() and its value is then written at Count() - 1, the entry
// just made, so the list has the order of the braces. A name that starts with a blank becomes a
// category header, and the names after it belong to that category until the next header.
TfrVariables DictList(std::initializer_list<std::pair<const char*, QVariant>> entries)
{
    TfrVariables list;
    for (const auto& [name, value] : entries) {
        list.Insert(list.Count(), QString::fromUtf8(name));
        list.SetValue(list.Count() - 1, value);
    }
    return list;
}

TEST(DictCoreTest, NewNamesTakeTheSmallestFreeNumber)
{
    TfrVariables list = DictList({{" category1", QString()}, {"Variable1", QString()}, {" Category3", QString()},
                              {"VARIABLE2", 1}, {"Category2", QString()}});
    // "Category2" as a variable does not take the category name; case is ignored.
    EXPECT_EQ(frNewCategoryName(list), QStringLiteral("Category2"));
    // Variable1 and VARIABLE2 are both taken, since case is ignored, so 3 is the first free
    // number.
    EXPECT_EQ(frNewVariableName(list), QStringLiteral("Variable3"));
    // With the numbers 1 to 1000 all in use the search ends at its upper bound and gives back the
    // name with 1000, which is already in the list.
    TfrVariables full;
    for (int n = 1; n <= 1000; ++n)
        full.Insert(full.Count(), QStringLiteral(" Category%1").arg(n));
    EXPECT_EQ(frNewCategoryName(full), QStringLiteral("Category1000"));
}

TEST(DictCoreTest, NewVariablesInFirstAndLastCategory)
{
    TfrVariables list = DictList({{" Sales", QString()}, {"Total", QStringLiteral("1")}, {" Other", QString()}});
    // The category is named without its leading blank and in any case. The new entry goes behind
    // the category's last variable: Sales is at 0, Total at 1, so it takes index 2 and pushes
    // Other to 3.
    const int first = frAddVariable(list, QStringLiteral("sales"), QStringLiteral("Variable1"));
    EXPECT_EQ(first, 2);
    // The starting value depends on the place: 0 for a variable put in front of a following
    // header, an empty string for one added to the last category, as checked below.
    EXPECT_EQ(list.GetValue(first), QVariant(0));
    const int last = frAddVariable(list, QStringLiteral("Other"), QStringLiteral("Variable2"));
    EXPECT_EQ(last, 4);
    EXPECT_EQ(list.GetValue(last), QVariant(QString()));
    // An unknown category gives -1 and inserts nothing; no "x" turns up in the names compared at
    // the end.
    EXPECT_EQ(frAddVariable(list, QStringLiteral("Missing"), QStringLiteral("x")), -1);
    // The function adds the leading blank itself and appends the header, so with five entries
    // present the new index is 5.
    EXPECT_EQ(frAddCategory(list, QStringLiteral("Category1")), 5);
    EXPECT_EQ(DictKeys(list), (QStringList{QStringLiteral(" Sales"), QStringLiteral("Total"), QStringLiteral("Variable1"),
                                       QStringLiteral(" Other"), QStringLiteral("Variable2"),
                                       QStringLiteral(" Category1")}));
}

TEST(DictCoreTest, RenameRefusesATakenNameButNotACaseChange)
{
    TfrVariables list = DictList({{" Sales", QString()}, {"Total", QStringLiteral("1")}, {"Count", QStringLiteral("2")}});
    // Count may not become "total" because Total exists and names are compared without case. The
    // refused entry keeps its old name, as the list below shows.
    EXPECT_FALSE(frRenameEntry(list, QStringLiteral("Count"), QStringLiteral("total")));
    // Here the only entry that matches the new name is the one being renamed, so it is no clash.
    EXPECT_TRUE(frRenameEntry(list, QStringLiteral("Total"), QStringLiteral("TOTAL")));
    // A category is renamed with the blank in both names, unlike frAddVariable and
    // frDeleteCategory, which are given the bare name.
    EXPECT_TRUE(frRenameEntry(list, QStringLiteral(" Sales"), QStringLiteral(" Vendite")));
    EXPECT_EQ(DictKeys(list), (QStringList{QStringLiteral(" Vendite"), QStringLiteral("TOTAL"), QStringLiteral("Count")}));
    EXPECT_EQ(list.GetValue(1), QVariant(QStringLiteral("1")));  // the value stays with the entry
}

TEST(DictCoreTest, DeleteCategoryWithItsVariables)
{
    TfrVariables list = DictList({{" A", QString()}, {"a1", 1}, {"a2", 2}, {" B", QString()}, {"b1", 3}});
    // The bare name "a" finds the header " A". The header goes together with everything up to the
    // next header, here the indices 0 to 2.
    frDeleteCategory(list, QStringLiteral("a"));
    EXPECT_EQ(DictKeys(list), (QStringList{QStringLiteral(" B"), QStringLiteral("b1")}));
    frDeleteVariable(list, QStringLiteral("b1"));
    frDeleteVariable(list, QStringLiteral("B"));  // a category is no variable
    EXPECT_EQ(DictKeys(list), QStringList{QStringLiteral(" B")});
    // The last category has no header behind it, so its range ends with the list; here it holds no
    // variables at all.
    frDeleteCategory(list, QStringLiteral("B"));
    EXPECT_EQ(list.Count(), 0);
}

TEST(DictCoreTest, VariablesAsText)
{
    TfrVariables list = DictList({{" Sales", QString()}, {"Total", QStringLiteral("1 + 1")}, {"Old", 5}});
    // The text marks entries the opposite way from the list: categories stand at the margin and
    // variables are indented by one blank. Values do not appear in the text.
    EXPECT_EQ(frVariablesText(list), QStringLiteral("Sales\n Total\n Old"));
    // Of the eight lines four survive: carriage returns are stripped, the empty line and the line
    // of blanks are skipped, and the second Total and second Sales are ignored as duplicates.
    frSetVariablesText(list, QStringLiteral("Sales\r\n Total\n\n   \n  x\n New\n Total\nSales"));
    // "  x" loses its one leading blank: the header of category x.
    EXPECT_EQ(DictKeys(list), (QStringList{QStringLiteral(" Sales"), QStringLiteral("Total"), QStringLiteral(" x"),
                                       QStringLiteral("New")}));
    // The text holds names only, so a variable that is still listed must get its value from the
    // old list by name.
    EXPECT_EQ(list.GetValue(1), QVariant(QStringLiteral("1 + 1")));  // kept
    EXPECT_EQ(list.GetValue(3), QVariant(QString()));                // new
    // A variable whose line is no longer in the text is removed, and its value 5 goes with it.
    EXPECT_EQ(list.IndexOf(QStringLiteral("Old")), -1);
}

TEST(DictCoreTest, NodeTexts)
{
    EXPECT_EQ(frAliasNodeText(QStringLiteral("Customers"), QStringLiteral("Clienti")),
              QStringLiteral("Customers {Clienti}"));
    // Without an alias no braces are written, so the node text is the plain name.
    EXPECT_EQ(frAliasNodeText(QStringLiteral("Customers"), QString()), QStringLiteral("Customers"));
    EXPECT_EQ(frAliasOfNodeText(QStringLiteral("Customers {Clienti}")), QStringLiteral("Clienti"));
    // A text without braces counts as its own alias, so callers need not test for braces first.
    EXPECT_EQ(frAliasOfNodeText(QStringLiteral("Customers")), QStringLiteral("Customers"));
    EXPECT_EQ(frNameOfNodeText(QStringLiteral("Customers {Clienti}")), QStringLiteral("Customers"));
}

TEST(DictCoreTest, DataSetMovedBackTakesItsFieldEntries)
{
    // The keys are real names, "DataSet" or "DataSet.Field", and the value is the alias, empty
    // when there is none.
    TfrVariables aliases = DictList({{"Customers", QStringLiteral("Clienti")}, {"Customers.Name", QStringLiteral("Nome")},
                                 {"Customers.City", QString()}, {"CustomersOld", QString()},
                                 {"Orders", QString()}, {"Orders.Id", QStringLiteral("Numero")}});
    // The field entries are matched by the name with its dot: "Customers.Name" goes, while
    // "CustomersOld" stays although it starts with the same letters.
    frRemoveDataSetAliases(aliases, QStringLiteral("Customers"));
    EXPECT_EQ(DictKeys(aliases), (QStringList{QStringLiteral("CustomersOld"), QStringLiteral("Orders"),
                                          QStringLiteral("Orders.Id")}));
    // Only the data sets are returned. "Orders.Id" is taken out of the list without being
    // reported, which leaves the list empty.
    EXPECT_EQ(frTakeAllDataSetAliases(aliases), (QStringList{QStringLiteral("CustomersOld"), QStringLiteral("Orders")}));
    EXPECT_EQ(aliases.Count(), 0);
}

// Gives each test a form with one data set of two text fields and a report whose dictionary lists
// that data set. The form is a member, so TearDown has to take it off the Screen before the
// fixture destroys it.
class DictValueTest : public testing::Test {
protected:
    void SetUp() override
    {
        form.setObjectName(QStringLiteral("fmDict"));
        Screen::AddForm(&form);
        // The data set and the report are created with the form as their owner, so the fixture
        // holds plain pointers and deletes neither.
        customers = new TClientDataSet(&form);
        customers->setObjectName(QStringLiteral("Customers"));
        customers->FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
        customers->FieldDefs().Add(QStringLiteral("City"), ftString, 20);
        // The field definitions must be complete at this point, because the data set's fields are
        // created from them.
        customers->CreateDataSet();
        report = new TfrReport(&form);
    }
    void TearDown() override { Screen::RemoveForm(&form); }
    // The list is asked for anew on each call, because setting an alias changes the names it
    // contains.
    QStringList DataSets()
    {
        QStringList list;
        report->Dictionary->GetDatasetList(list);
        return list;
    }
    QObject form;
    TClientDataSet* customers = nullptr;
    TfrReport* report = nullptr;
};

TEST_F(DictValueTest, StoredValuesShown)
{
    const TfrDataDictionary& dict = *report->Dictionary;
    ASSERT_EQ(DataSets(), QStringList{QStringLiteral("Customers")});
    // The reference is built from the two names and then taken apart again, so this checks that
    // both functions agree on the form of a stored value.
    TfrVarValueView v = frViewVariableValue(frFieldReference(QStringLiteral("Customers"), QStringLiteral("Name")),
                                            dict, DataSets());
    EXPECT_EQ(v.kind, TfrVarValueView::Field);
    EXPECT_EQ(v.DataSet, QStringLiteral("Customers"));
    EXPECT_EQ(v.FieldItem, QStringLiteral("Name"));
    // The way back puts the field name in quotes.
    EXPECT_EQ(frVariableFieldValue(dict, v.DataSet, v.FieldItem), QStringLiteral("Customers.\"Name\""));

    // A reference without quotes and in lower case is recognised too, and the field comes back in
    // the spelling of its definition, "City".
    v = frViewVariableValue(QStringLiteral("customers.city"), dict, DataSets());
    EXPECT_EQ(v.kind, TfrVarValueView::Field);
    EXPECT_EQ(v.FieldItem, QStringLiteral("City"));

    // A word that names a system variable is reported by its index rather than as text; case is
    // ignored.
    v = frViewVariableValue(QStringLiteral("date"), dict, DataSets());
    EXPECT_EQ(v.kind, TfrVarValueView::System);
    EXPECT_EQ(v.SystemIndex, 1);

    // A dot alone does not make a field reference: A is no data set, so the text is kept unchanged
    // as an expression.
    v = frViewVariableValue(QStringLiteral("A.B"), dict, DataSets());
    EXPECT_EQ(v.kind, TfrVarValueView::Expr);
    EXPECT_EQ(v.Expression, QStringLiteral("A.B"));

    // A known data set is not enough either; without a matching field the value is treated as an
    // expression.
    v = frViewVariableValue(QStringLiteral("Customers.Missing"), dict, DataSets());
    EXPECT_EQ(v.kind, TfrVarValueView::Expr);

    // An empty value has a kind of its own and is not shown as an empty expression.
    EXPECT_EQ(frViewVariableValue(QString(), dict, DataSets()).kind, TfrVarValueView::None);
}

TEST_F(DictValueTest, AliasesShownAndStoredByRealNames)
{
    TfrDataDictionary& dict = *report->Dictionary;
    dict.FieldAliasEntries.SetVariable(QStringLiteral("Customers"), QStringLiteral("Clienti"));
    dict.FieldAliasEntries.SetVariable(QStringLiteral("Customers.Name"), QStringLiteral("Nome"));
    // The list now gives the alias in place of the real name, so frViewVariableValue has to answer
    // in aliases to match it.
    ASSERT_EQ(DataSets(), QStringList{QStringLiteral("Clienti")});
    const TfrVarValueView v = frViewVariableValue(QStringLiteral("Customers.\"Name\""), dict, DataSets());
    EXPECT_EQ(v.kind, TfrVarValueView::Field);
    EXPECT_EQ(v.DataSet, QStringLiteral("Clienti"));
    EXPECT_EQ(v.FieldItem, QStringLiteral("Nome"));
    // Aliases exist only for display. What is stored names the real data set and field, so a later
    // change of alias leaves stored values valid.
    EXPECT_EQ(frVariableFieldValue(dict, QStringLiteral("Clienti"), QStringLiteral("Nome")),
              QStringLiteral("Customers.\"Name\""));
}

}  // namespace
