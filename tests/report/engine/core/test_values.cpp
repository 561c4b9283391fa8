// The report as the value and function source of expressions: the lookup order, report functions, bracketed
// expressions with their " #" suffix and the display formats.
#include "EngineFixture.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassFunctionLibrary.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassValues.h"
#include "report/engine/core/FR_Pars.h"

#include <QHash>

#include <climits>

namespace {

// Fixture that runs one live report with one page through the engine's globals. Each test puts its
// data in globals, on the page or in answers, then reads results through Value() or Text(), so a
// lookup meets the same state a running report would give it.
class ValuesTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The expected texts below, such as "1234,50" and "15/11/1998", depend on the format
        // settings, so each test starts from the reset ones.
        ResetFormatSettings();
        EngineTest::SetUp();
        report = std::make_unique<TfrReport>();
        report->BindParser();
        // Both globals are raw pointers to the report that the unique_ptr member owns, so they are
        // usable only until TearDown() resets it.
        frActiveReport = report.get();
        frBuildReport = report.get();
        page = report->Pages.Add();
        frActivePage = page;
        // The handler logs each name it is asked for and leaves value untouched when answers has
        // no entry. An untouched value lets the report go on to its own sources, so a name missing
        // from answers tests the rest of the lookup order.
        report->OnGetValue = [this](const QString& name, QVariant& value) {
            asked.append(name);
            if (answers.contains(name))
                value = answers.value(name);
        };
    }
    void TearDown() override
    {
        // The report must go here, before the base teardown. As a member it would otherwise live
        // until the fixture's destructor, which runs after EngineTest::TearDown().
        report.reset();
        EngineTest::TearDown();
    }
    TfrMemoView* AddMemo(const QString& name, const QStringList& lines = {})
    {
        auto* memo = new TfrMemoView;
        memo->Name = name;
        memo->Memo = lines;
        // From here on the page holds the memo. Tests keep the returned pointer for access and do
        // not delete it.
        page->Add(memo);
        return memo;
    }
    QVariant Value(const QString& name) { return report->GetVariableValue(name); }
    // Unlike Value(), this goes through the " #" suffix and the format of frActiveView, so its
    // result depends on that global.
    QString Text(const QString& expression) { return report->GetValueText(expression); }

    std::unique_ptr<TfrReport> report;
    TfrPage* page = nullptr;
    // Names in the order the report asked for them. A test that checks the order clears the list
    // first.
    QStringList asked;
    // Keys are matched with letter case. An identifier inside an expression is asked for in upper
    // case, so the answer for "Qty" has to be stored under "QTY".
    QHash<QString, QVariant> answers;
};

// ---- value lookup ---------------------------------------------------------------------------------------------------

TEST_F(ValuesTest, LookupOrderAsATable)
{
    report->Dictionary->VariableEntries.SetVariable(QStringLiteral(" Totali"), QString());
    // A dictionary variable holds an expression, not a value: DATE reads as 3 because "1 + 2" is
    // evaluated at lookup.
    report->Dictionary->VariableEntries.SetVariable(QStringLiteral("DATE"), QStringLiteral("1 + 2"));
    report->ReportName = QStringLiteral("Voti");
    report->ReportVersionMajor = QStringLiteral("3");
    report->ReportCreateDate = EncodeDate(2020, 5, 1);
    frGlobalValues->SetVariable(QStringLiteral("ANNO"), 2024);
    // frPageNo counts from zero, so 4 gives PAGE# = 5, while TOTALPAGES shows frTotalPages
    // unchanged. The last row of the table therefore adds 9 + 5 = 14.
    frPageNo = 4;
    frTotalPages = 9;
    frCurrentValue = QStringLiteral("current");
    frBuildDate = EncodeDate(2024, 3, 15);
    // FREESPACE is what remains between the current position and the bottom limit: 1000 - 300 =
    // 700. PAGEHEIGHT reads the bottom limit itself, 1000.
    page->CurY = 300;
    page->BottomLimit = 1000;
    page->ColumnNo = 2;
    page->RecordNo = 7;
    report->FinalPass = true;
    TfrMemoView* memo = AddMemo(QStringLiteral("Memo1"));
    memo->Left = 40;

    // Each row is answered by a different kind of source: dictionary, system variables, report
    // fields, global values, page state, object properties, named constants and finally the
    // expression parser.
    struct Case {
        const char* name;
        QVariant expected;
    } cases[] = {
        {"DATE", 3},  // the dictionary variable hides the system variable
        {"VALUE", QStringLiteral("current")},
        {"PAGE#", 5},
        {"TOTALPAGES", 9},
        {"COLUMN#", 2},
        {"CURRENT#", 7},
        {"REPORTNAME", QStringLiteral("Voti")},
        {"VMAJOR", QStringLiteral("3")},
        {"REPORTDATE", VarFromDateTime(EncodeDate(2020, 5, 1))},
        {"ANNO", 2024},
        {"CURY", 300},
        {"FREESPACE", 700},
        {"FINALPASS", true},
        {"PAGEHEIGHT", 1000},
        {"Memo1.Left", 40},
        {"clRed", 0x0000FF},
        {"mrCancel", 2},
        {"TOTALPAGES + PAGE#", 14},  // not a name: evaluated as an expression
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second lookup belongs to the failure message and runs only when the comparison
        // fails.
        EXPECT_TRUE(VarSameValue(Value(QString::fromLatin1(c.name)), c.expected))
            << VarToStr(Value(QString::fromLatin1(c.name))).toStdString();
    }
}

TEST_F(ValuesTest, OnGetValueAnswersFirstEvenForSystemAndDictionaryNames)
{
    report->Dictionary->VariableEntries.SetVariable(QStringLiteral("DATE"), QStringLiteral("1 + 2"));
    frPageNo = 4;
    // Without these two answers PAGE# would read 5 and DATE would read 3, so both checks fail if
    // the handler is asked after the report's own sources.
    answers.insert(QStringLiteral("PAGE#"), 99);
    answers.insert(QStringLiteral("DATE"), QStringLiteral("oggi"));
    EXPECT_EQ(Value(QStringLiteral("PAGE#")), QVariant(99));
    EXPECT_EQ(Value(QStringLiteral("DATE")), QVariant(QStringLiteral("oggi")));
    // A Null answer is an answer.
    answers.insert(QStringLiteral("NIENTE"), VarNull());
    // NIENTE is known nowhere else. If Null counted as "not answered", the lookup would go on to
    // the parser and end in the undefined symbol error.
    EXPECT_TRUE(VarIsNull(Value(QStringLiteral("NIENTE"))));
}

TEST_F(ValuesTest, SystemVariableNamesCompareWithLetterCase)
{
    frPageNo = 4;
    asked.clear();
    EXPECT_EQ(Value(QStringLiteral("PAGE#")), QVariant(5));
    // A single request shows that the system variable was found directly, without a detour through
    // the parser.
    EXPECT_EQ(asked, QStringList{QStringLiteral("PAGE#")});
    // "page#" is no system variable: it is evaluated, and the parser asks again for the upper-cased name.
    asked.clear();
    EXPECT_EQ(Value(QStringLiteral("page#")), QVariant(5));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("page#"), QStringLiteral("PAGE#")}));
}

TEST_F(ValuesTest, LineCountersComeFromTheFirstBandOfTheChainWhenTheBandHasNoSource)
{
    // second follows first in the chain through PrevOfType. While second has no Source, the
    // counters come from the chain's first band, 3 and 12. Once it has a Source, its own LineNo of
    // 1 counts.
    TfrBand first, second;
    TfrDataset source;
    first.LineNo = 3;
    first.LineThrough = 12;
    second.PrevOfType = &first;
    second.LineNo = 1;
    second.LineThrough = 1;
    frActiveBand = &second;
    EXPECT_EQ(Value(QStringLiteral("LINE#")), QVariant(3));
    EXPECT_EQ(Value(QStringLiteral("LINETHROUGH#")), QVariant(12));
    second.Source = &source;
    EXPECT_EQ(Value(QStringLiteral("LINE#")), QVariant(1));
    // This tests the answer without a band, 0, and also takes the global off a band that lives on
    // this test's stack.
    frActiveBand = nullptr;
    EXPECT_EQ(Value(QStringLiteral("LINE#")), QVariant(0));
}

TEST_F(ValuesTest, CalcWidthByKindOfActiveObject)
{
    frActiveView = nullptr;
    EXPECT_EQ(Value(QStringLiteral("CALCWIDTH")), QVariant(0));

    TfrLineView line;
    // An object that is not a text answers with its own Width, so no measuring is involved and the
    // result is exactly 77.
    line.Width = 77;
    frActiveView = &line;
    EXPECT_EQ(Value(QStringLiteral("CALCWIDTH")), QVariant(77));

    // The answer has 23 characters against 2 in "ab". The raw text "[NOME]" has 6, about three
    // times the short one, so the factor 4 below separates the expanded text from the unexpanded
    // one.
    answers.insert(QStringLiteral("NOME"), QStringLiteral("Un nome piuttosto lungo"));
    TfrMemoView* shortText = AddMemo(QStringLiteral("Short"), {QStringLiteral("ab")});
    TfrMemoView* longText = AddMemo(QStringLiteral("Long"), {QStringLiteral("[NOME]")});
    frActiveView = shortText;
    const int shortWidth = Value(QStringLiteral("CALCWIDTH")).toInt();
    frActiveView = longText;
    const int longWidth = Value(QStringLiteral("CALCWIDTH")).toInt();
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(longWidth, shortWidth * 4);  // the expanded text, not "[NOME]"
    // Measuring expands the text for its own use. If the expansion stayed in PreparedMemo, asking
    // for the width would change the object's prepared output.
    EXPECT_TRUE(longText->PreparedMemo.isEmpty());

    // A text asking for its own width measures once: the inner request reads 0 instead of recursing.
    TfrMemoView* self = AddMemo(QStringLiteral("Self"), {QStringLiteral("w=[CALCWIDTH]")});
    frActiveView = self;
    // With the inner request at 0 the measured text is "w=0", so the width is above zero and the
    // call comes to an end.
    EXPECT_GT(Value(QStringLiteral("CALCWIDTH")).toInt(), 0);
    // The views shown here end with the test or its page, so the global must not keep pointing at
    // one.
    frActiveView = nullptr;
}

TEST_F(ValuesTest, AnExpressionIsEvaluatedAgainOnEveryCall)
{
    answers.insert(QStringLiteral("QTY"), 3);
    EXPECT_EQ(Value(QStringLiteral("Qty * 2")), QVariant(6));
    // The same expression text is used on purpose. A result remembered by text would still give 6
    // here, while a fresh lookup of QTY gives 5 * 2 = 10.
    answers.insert(QStringLiteral("QTY"), 5);
    EXPECT_EQ(Value(QStringLiteral("Qty * 2")), QVariant(10));
    // The name is set only for the length of an evaluation. With none running before the calls, it
    // has to be empty again after them.
    EXPECT_TRUE(frEvaluatingName.isEmpty());
}

TEST_F(ValuesTest, AnUnknownNameIsAnUndefinedSymbolUnlessAggregatesAreRegistered)
{
    // Stands for an outer evaluation already in progress, so a nested one has to put this name
    // back rather than clear it.
    frEvaluatingName = QStringLiteral("outer");
    try {
        Value(QStringLiteral("Foo"));
        ADD_FAILURE() << "no error";
    } catch (const EParserError& e) {
        // The message quotes the name as it was written, "Foo", although the parser looks
        // identifiers up in upper case.
        EXPECT_EQ(e.Message(), QStringLiteral("Simbolo non definito \"Foo\""));
    }
    EXPECT_EQ(frEvaluatingName, QStringLiteral("outer"));  // restored on the error path too

    // In this mode an unknown name must not stop the run: its value is 0 and its text is empty,
    // not "0". The flag is global, so it is switched off again below.
    frCollectingAggregates = true;
    EXPECT_EQ(Value(QStringLiteral("Foo")), QVariant(0));
    EXPECT_EQ(Text(QStringLiteral("Foo")), QString());
    frCollectingAggregates = false;
}

// ---- functions ------------------------------------------------------------------------------------------------------

TEST_F(ValuesTest, ReportFunctionsAndOnUserFunction)
{
    QStringList calls;
    report->OnUserFunction = [&](const QString& name, const QVariant& p1, const QVariant&, const QVariant&,
                                 QVariant& value) {
        // Records the value as the handler receives it, before the handler changes it.
        // "GETARRAY=5" in the list below thus proves that the report function ran first, and
        // "DOPPIO=0" that nothing had answered yet.
        calls.append(name + u'=' + VarToStr(value));
        // Parameters arrive as expression text, not as values, so the handler evaluates p1 itself:
        // "21" becomes 21, and 21 * 2 = 42.
        if (name == QLatin1String("DOPPIO"))
            value = VarAsInteger(frParser->EvaluateExpression(VarToStr(p1))) * 2;
    };
    EXPECT_EQ(frParser->EvaluateExpression(QStringLiteral("DOPPIO(21)")), QVariant(42));
    // Nobody knows the name: the text "0".
    EXPECT_EQ(report->DoFunction(QStringLiteral("SCONOSCIUTA"), {}, {}, {}), QVariant(QStringLiteral("0")));
    // Both run: the handler sees what the report function left.
    frParser->EvaluateExpression(QStringLiteral("SETARRAY(Arr, 1, 5)"));
    EXPECT_EQ(frParser->EvaluateExpression(QStringLiteral("GETARRAY(Arr, 1)")), QVariant(5));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("DOPPIO=0"), QStringLiteral("SCONOSCIUTA=0"),
                                  QStringLiteral("SETARRAY=0"), QStringLiteral("GETARRAY=5")}));

    // Cleared first, so that the check below can pass only through the STOPREPORT call.
    report->StopRequested = false;
    report->DoFunction(QStringLiteral("STOPREPORT"), {}, {}, {});
    EXPECT_TRUE(report->StopRequested);
}

// A library answering TRIPLO and, like a report function name, STOPREPORT.
class TripleLibrary : public TfrFunctionLibrary {
public:
    // The position in FunctionNames is the index handed to DoFunction(): 0 for TRIPLO, 1 for
    // STOPREPORT. Reordering the names means changing the branches there as well.
    TripleLibrary() { FunctionNames = {QStringLiteral("TRIPLO"), QStringLiteral("STOPREPORT")}; }
    QString ClassName() const override { return QStringLiteral("TTripleLibrary"); }
    void DoFunction(int index, const QVariant& p1, const QVariant&, const QVariant&, QVariant& value) override
    {
        if (index == 0)
            value = VarAsInteger(frParser->EvaluateExpression(VarToStr(p1))) * 3;
        else
            value = QStringLiteral("dalla libreria");
    }
};

TEST_F(ValuesTest, FunctionLibrariesAnswerFirstAndEndTheCall)
{
    // The library is registered under a name with a factory, and the same name removes it below.
    // The registration is global, so leaving it in place would hide STOPREPORT from later code.
    frRegisterFunctionLibrary(QStringLiteral("TTripleLibrary"), [] { return new TripleLibrary; });
    int userCalls = 0;
    report->OnUserFunction = [&](const QString&, const QVariant&, const QVariant&, const QVariant&, QVariant&) {
        ++userCalls;
    };
    // The library evaluates the parameter and returns 7 * 3 = 21. The parser then adds 1, which
    // shows that a library call works inside a larger expression.
    EXPECT_EQ(frParser->EvaluateExpression(QStringLiteral("TRIPLO(7) + 1")), QVariant(22));
    // The standard library is registered at the engine's start.
    EXPECT_EQ(frParser->EvaluateExpression(QStringLiteral("UPPERCASE('voto')")), QVariant(QStringLiteral("VOTO")));
    // A library's name hides the report function of that name.
    report->StopRequested = false;
    EXPECT_EQ(report->DoFunction(QStringLiteral("STOPREPORT"), {}, {}, {}), QVariant(QStringLiteral("dalla libreria")));
    EXPECT_FALSE(report->StopRequested);
    // A library's answer ends the call, so OnUserFunction is not reached. This differs from report
    // functions, after which the handler still runs.
    EXPECT_EQ(userCalls, 0);
    // With the library gone the same name reaches the report function again: the flag is set and
    // the user handler counts its first call.
    frUnregisterFunctionLibrary(QStringLiteral("TTripleLibrary"));
    report->DoFunction(QStringLiteral("STOPREPORT"), {}, {}, {});
    EXPECT_TRUE(report->StopRequested);
    EXPECT_EQ(userCalls, 1);
}

TEST_F(ValuesTest, NewPageNewColumnIncAndDec)
{
    TfrBand band;
    frActiveBand = &band;
    report->DoFunction(QStringLiteral("NEWPAGE"), {}, {}, {});
    report->DoFunction(QStringLiteral("NEWPAGE"), {}, {}, {});
    report->DoFunction(QStringLiteral("NEWCOLUMN"), {}, {}, {});
    // Requests are counted, not merely flagged: two NEWPAGE calls leave 2, so neither is lost.
    EXPECT_EQ(band.NewPageRequests, 2);
    EXPECT_EQ(band.NewColumnRequests, 1);
    frActiveBand = nullptr;
    report->DoFunction(QStringLiteral("NEWPAGE"), {}, {}, {});  // no band: nothing to ask

    // A report variable, then a dictionary variable: read through the value lookup, stored as scripts store.
    frGlobalValues->SetVariable(QStringLiteral("Contatore"), 4);
    frParser->EvaluateExpression(QStringLiteral("INC(Contatore)"));
    EXPECT_EQ(frGlobalValues->GetVariable(QStringLiteral("Contatore")), QVariant(5));
    // The parameter is the variable's name, not its value, because the function has to store the
    // result back: 5 goes to 4 and then to 3.
    report->DoFunction(QStringLiteral("DEC"), QStringLiteral("Contatore"), {}, {});
    report->DoFunction(QStringLiteral("DEC"), QStringLiteral("Contatore"), {}, {});
    EXPECT_EQ(frGlobalValues->GetVariable(QStringLiteral("Contatore")), QVariant(3));
    report->Dictionary->VariableEntries.SetVariable(QStringLiteral("Totale"), QStringLiteral("2 * 5"));
    // INC evaluates the variable's expression, 2 * 5 = 10, and stores 11 in the dictionary.
    frParser->EvaluateExpression(QStringLiteral("INC(Totale)"));
    EXPECT_EQ(Value(QStringLiteral("Totale")), QVariant(11));
    // The dictionary keeps the name to itself. A global value of the same name would be a second,
    // diverging copy.
    EXPECT_EQ(frGlobalValues->IndexOf(QStringLiteral("Totale")), -1);
}

TEST_F(ValuesTest, ArraysInGlobalValuesAndInObjectLists)
{
    // Index and value are evaluated, so " 1" and " 5" become the numbers 1 and 5. The array name
    // is taken as text, and the element is stored under "Arr_", the array name, "_" and the index:
    // Arr_Arr_1.
    report->DoFunction(QStringLiteral("SETARRAY"), QStringLiteral("Arr"), QStringLiteral(" 1"), QStringLiteral(" 5"));
    EXPECT_EQ(frGlobalValues->GetVariable(QStringLiteral("Arr_Arr_1")), QVariant(5));
    // A text index is kept as it is; a number is taken as an integer.
    frParser->EvaluateExpression(QStringLiteral("SETARRAY(Voti, 'mat', 'otto')"));
    frParser->EvaluateExpression(QStringLiteral("SETARRAY(Voti, 2.0, 'due')"));
    EXPECT_EQ(frGlobalValues->GetVariable(QStringLiteral("Arr_Voti_mat")), QVariant(QStringLiteral("otto")));
    EXPECT_EQ(frGlobalValues->GetVariable(QStringLiteral("Arr_Voti_2")), QVariant(QStringLiteral("due")));
    // The bracket form reads the same stored element that SETARRAY wrote, here Arr_Voti_mat.
    EXPECT_EQ(frParser->EvaluateExpression(QStringLiteral("Voti['mat']")), QVariant(QStringLiteral("otto")));

    // With ".": the object's list property by index.
    TfrMemoView* memo = AddMemo(QStringLiteral("Memo1"), {QStringLiteral("a"), QStringLiteral("b")});
    // List indexes count from zero, so index 1 replaces "b" and leaves "a" in place.
    frParser->EvaluateExpression(QStringLiteral("SETARRAY(Memo1.Memo, 1, 'x')"));
    EXPECT_EQ(memo->Memo, (QStringList{QStringLiteral("a"), QStringLiteral("x")}));
    EXPECT_EQ(frParser->EvaluateExpression(QStringLiteral("GETARRAY(Memo1.Memo, 0)")), QVariant(QStringLiteral("a")));
    // Another "Object.Method" call reaches the object's script method.
    frParser->EvaluateExpression(QStringLiteral("Memo1.Memo.Add('z')"));
    EXPECT_EQ(memo->Memo.last(), QStringLiteral("z"));
}

// ---- bracketed expressions -----------------------------------------------------------------------------------------

TEST_F(ValuesTest, FormatSuffixParsedIntoCodeAndText)
{
    // The code holds four bytes, from the top: category, sub-format, decimals and separator
    // character. "N10,2" gives 01, 01, 02 and 2C, the comma. The separator is kept in the code and
    // written as "." in the text, so "10,2" becomes "10.2". The "t" suffix gives the custom date
    // code, not a time category.
    struct Case {
        const char* text;
        const char* expression;
        bool hasFormat;
        int code;
        const char* formatText;
    } cases[] = {
        {"X #N10,2", "X", true, 0x0101022C, "10.2"},
        {"X #10,2", "X", true, 0x0101022C, "10.2"},
        {"X #n8.3", "X", true, 0x0101032E, "8.3"},
        {"X #N5-1", "X", true, 0x0101012D, "5.1"},
        {"X #N12", "X", true, 0x01010000, "12"},
        {"X #N#,##0.00", "X", true, 0x0104002E, "#,##0.00"},
        {"X #N#.##0,00", "X", true, 0x0104002C, "#.##0.00"},
        {"X #BNo;Si", "X", true, 0x04040000, "No;Si"},
        {"X #Ddd mmm yyyy", "X", true, 0x02040000, "dd mmm yyyy"},
        {"X #thh:nn", "X", true, 0x02040000, "hh:nn"},
        {"X #", "X", false, 0, ""},
        {"X #Q1", "X", false, 0, ""},
        {"'a #N' + X", "'a #N' + X", false, 0, ""},
        {"'a #N' + X #N3,1", "'a #N' + X", true, 0x0101012C, "3.1"},
        {"X#N3,1", "X#N3,1", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A suffix needs a blank before "#" and must stand outside quotes, so "X#N3,1" stays
        // whole. Without a letter a number is assumed. An unknown letter still removes the suffix
        // but sets no format.
        const TfrFormatSuffix s = frParseFormatSuffix(QString::fromLatin1(c.text));
        EXPECT_EQ(s.Expression, QString::fromLatin1(c.expression));
        EXPECT_EQ(s.HasFormat, c.hasFormat);
        // Without a format, Code and Text carry no promise, so they are compared only when one was
        // found.
        if (c.hasFormat) {
            EXPECT_EQ(s.Code, c.code);
            EXPECT_EQ(s.Text, QString::fromLatin1(c.formatText));
        }
    }
}

TEST_F(ValuesTest, BracketedExpressionsWithSuffixesAndTheObjectFormat)
{
    answers.insert(QStringLiteral("X"), 1234.5);
    answers.insert(QStringLiteral("D"), VarFromDateTime(EncodeDate(1998, 11, 15)));
    answers.insert(QStringLiteral("T"), true);
    answers.insert(QStringLiteral("F"), false);
    answers.insert(QStringLiteral("NULLO"), VarNull());
    answers.insert(QStringLiteral("BIANCO"), QStringLiteral("   "));
    TfrMemoView* memo = AddMemo(QStringLiteral("Memo1"));
    // The object has a date format while X is a number, so the number rows show that a suffix
    // takes precedence over the object's format. An empty suffix, as in "D #", falls back to it.
    memo->FormatCode = frMakeFormatCode(frfcDate, 1, 0, 0);
    memo->FormatText.clear();
    frActiveView = memo;
    struct Case {
        const char* expression;
        const char* shown;
    } cases[] = {
        {"X #N10,2", "1234,50"},
        {"X #10,2", "1234,50"},
        {"X #N10.2", "1234.50"},
        {"X #N10-2", "1234-50"},
        {"X #N#,##0.00", "1,234.50"},
        {"D #Ddd mmm yyyy", "15 nov 1998"},
        {"D", "15/11/1998"},  // the object's own format
        {"D #", "15/11/1998"},
        {"T #BNo;Si", "Si"},
        {"F #BNo;Si", "No"},
        {"NULLO #N10,2", ""},
        {"BIANCO", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Text(QString::fromLatin1(c.expression)), QString::fromUtf8(c.shown));
    }
    // The name of the last value stays behind, so this depends on BIANCO being the table's last
    // row.
    EXPECT_EQ(frCurrentValueName, QStringLiteral("BIANCO"));
    frActiveView = nullptr;
}

TEST_F(ValuesTest, HideZerosEmptiesNumericZeroOnly)
{
    answers.insert(QStringLiteral("ZERO"), 0);
    answers.insert(QStringLiteral("ZEROTEXT"), QStringLiteral("0"));
    answers.insert(QStringLiteral("ZERODOUBLE"), 0.0);
    TfrMemoView* memo = AddMemo(QStringLiteral("Memo1"));
    memo->FormatCode = 0;
    frActiveView = memo;
    EXPECT_EQ(Text(QStringLiteral("ZERO")), QStringLiteral("0"));
    // The same object now hides zeros. The test is on the value, not the shown text: 0.0
    // disappears even with a suffix that would show decimals, while the string "0" is not numeric
    // and stays.
    memo->Flags |= flHideZeros;
    EXPECT_EQ(Text(QStringLiteral("ZERO")), QString());
    EXPECT_EQ(Text(QStringLiteral("ZERODOUBLE #N4,2")), QString());
    EXPECT_EQ(Text(QStringLiteral("ZEROTEXT")), QStringLiteral("0"));
    frActiveView = nullptr;
}

// ---- display formats -----------------------------------------------------------------------------------------------

TEST_F(ValuesTest, DisplayFormatsOverEveryCategoryAndSubFormat)
{
    const QVariant number = 1234.5;
    // Date and time share one value, so the date rows show its day and the time rows its time of
    // day.
    const QVariant date = VarFromDateTime(EncodeDate(1998, 11, 15) + EncodeTime(9, 5, 7, 0));
    // The codes use the byte order category, sub-format, decimals, separator. 0x0103022E is thus a
    // number with thousands, two decimals and a point: "1,234.50". The thousands separator
    // switches to a comma when the decimal one is a point. A value that cannot be converted is
    // shown as it came, and an unknown code shows the general conversion.
    struct Case {
        const char* what;
        QVariant value;
        int code;
        const char* text;
        const char* shown;
    } cases[] = {
        {"text", 12, 0x00000000, "", "12"},
        {"text of a string", QStringLiteral(" a "), 0x00000000, "", " a "},
        {"empty", QVariant(), 0x01010200, "", ""},
        {"null", VarNull(), 0x01010200, "", ""},
        {"blank text", QStringLiteral("  "), 0x00000000, "", ""},
        {"number ##0.##", number, 0x0100022C, "", "1234,5"},
        {"number ##0. no decimals", number, 0x0100002C, "", "1235"},
        {"number fixed", number, 0x0101022C, "", "1234,50"},
        {"number fixed with point", number, 0x0101022E, "", "1234.50"},
        {"number #,##0.##", number, 0x0102022C, "", "1.234,5"},
        {"number with thousands", number, 0x0103022C, "", "1.234,50"},
        {"number with thousands and point", number, 0x0103022E, "", "1,234.50"},
        {"number custom", number, 0x0104002E, "#,##0.00", "1,234.50"},
        {"number from text", QStringLiteral("12,5"), 0x0101012C, "", "12,5"},
        {"date dd/mm/yy", date, 0x02000000, "", "15/11/98"},
        {"date dd/mm/yyyy", date, 0x0201002C, "", "15/11/1998"},
        {"date d mmm yyyy", date, 0x02020000, "", "15 nov 1998"},
        {"date long", date, 0x02030000, "", "domenica 15 novembre 1998"},
        {"date custom", date, 0x02040000, "yyyy-mm-dd", "1998-11-15"},
        {"time hh:nn:ss", date, 0x03000000, "", "09:05:07"},
        {"time h:nn:ss", date, 0x03010000, "", "9:05:07"},
        {"time hh:nn", date, 0x03020000, "", "09:05"},
        {"time h:nn", date, 0x03030000, "", "9:05"},
        {"time custom", date, 0x03040000, "nn' min'", "05 min"},
        {"boolean 0;1", true, 0x04000000, "", "1"},
        {"boolean No;Si", true, 0x04010000, "", "Si"},
        {"boolean _;x false", false, 0x04020000, "", "_"},
        {"boolean Falso;Vero", 7, 0x04030000, "", "Vero"},
        {"boolean custom", 0, 0x04040000, "assente;presente", "assente"},
        {"boolean custom without ;", 1, 0x04040000, "solo", ""},
        {"failing number", QStringLiteral("abc"), 0x0101022C, "", "abc"},
        {"failing date", QStringLiteral("xyz"), 0x0201002C, "", "xyz"},
        {"failing boolean", QStringLiteral("forse"), 0x04010000, "", "forse"},
        {"unknown sub-format", number, 0x01090200, "", "1234,5"},
        {"unknown category", number, 0x07000000, "", "1234,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(report->FormatValue(c.value, c.code, QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
    }
    // Integers and strings in the text category show as the general conversion shows them, blank strings as
    // nothing; the kinds around them too.
    const QVariant texts[] = {0, -7, INT_MIN, INT_MAX, QStringLiteral("x"), QStringLiteral(" a "), QString(),
                              QStringLiteral("\t "), QVariant(qint64(1) << 40), QVariant(7u), QByteArray("b"),
                              2.5, true};
    for (const QVariant& v : texts) {
        SCOPED_TRACE(v.typeName());
        // Blank is judged for QString values alone, a null string included. A byte array or a
        // number always goes by its general conversion.
        const bool blank = v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
        EXPECT_EQ(report->FormatValue(v, 0, {}), blank ? QString() : VarToStr(v)) << VarToStr(v).toStdString();
    }
    // The separator is the format's for that call only.
    EXPECT_EQ(FormatSettings().DecimalSeparator, QChar(u','));
    EXPECT_EQ(FormatSettings().ThousandSeparator, QChar(u'.'));
}

}  // namespace
