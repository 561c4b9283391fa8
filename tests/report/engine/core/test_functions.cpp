// The engine's function libraries: the standard functions, the database function, dispatch by name through
// several libraries, and the installed-function list the designer offers.
#include "DataFixtures.h"
#include "EngineFixture.h"

#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassFunctionLibrary.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassStdLibrary.h"
#include "report/engine/core/FR_DBSet.h"
#include "report/engine/core/FR_Pars.h"

#include <QMap>

namespace {

// The engine's parser bound as a running report binds it: names from a map, functions through the libraries.
class FunctionsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The expected texts, such as "1.234,50" and "15/11/1998", depend on the format settings,
        // so each test starts from the reset ones.
        ResetFormatSettings();
        // Notes the name as the expression spells it, then looks it up in upper case, so the keys
        // of the map must be upper case. An unknown name leaves the value as it came.
        frParser->OnNeedValue = [this](const QString& name, QVariant& value) {
            asked.append(name);
            const auto it = values.constFind(name.toUpper());
            if (it != values.cend())
                value = *it;
        };
        frParser->OnNeedFunction = [](const QString& name, const QVariant& p1, const QVariant& p2,
                                      const QVariant& p3, QVariant& value) {
            // Set before the dispatch, so a function that no library knows evaluates to the text
            // "0" instead of raising an error.
            value = QStringLiteral("0");
            frHandleFunction(name, p1, p2, p3, value);
        };
    }
    void TearDown() override
    {
        // The tests install hooks that capture their own locals by reference, so the hooks are
        // dropped as soon as the test body is over.
        frUserHook = TfrUserHook();
        EngineTest::TearDown();
    }
    QVariant Eval(const QString& expression) { return frParser->EvaluateExpression(expression); }

    QMap<QString, QVariant> values;
    // Names in the order in which evaluation asked for them; a test clears the list before the
    // expression it wants to observe.
    QStringList asked;
};

// Its answer "one" to SHARED tells which library was called. The index passed to DoFunction is the
// position in FunctionNames: 0 for TWICE, 1 for SHARED.
class LibraryOne : public TfrFunctionLibrary {
public:
    LibraryOne() { FunctionNames = QStringList{"TWICE", "SHARED"}; }
    QString ClassName() const override { return QStringLiteral("TLibraryOne"); }
    void DoFunction(int index, const QVariant& p1, const QVariant&, const QVariant&, QVariant& value) override
    {
        // Arguments arrive as expression text, not as values, so the function evaluates them
        // itself: "21" becomes 21 and the result 42.
        value = index == 0 ? VarAsFloat(frParser->EvaluateExpression(p1.toString())) * 2 : QVariant("one");
    }
};

// Shares one name with LibraryOne and lists another in mixed case. Descriptions are kept apart
// from the callable names: ALTRA is described but cannot be called here, and VUOTA has an empty
// category, which keeps it out of the lists.
class LibraryTwo : public TfrFunctionLibrary {
public:
    LibraryTwo()
    {
        FunctionNames = QStringList{"SHARED", "Lower"};
        AddFunctionDesc("SHARED", "Mie", "SHARED()/seconda");
        AddFunctionDesc("ALTRA", "Mie", "ALTRA()/x");
        AddFunctionDesc("VUOTA", "", "VUOTA()/senza categoria");
    }
    QString ClassName() const override { return QStringLiteral("TLibraryTwo"); }
    void DoFunction(int index, const QVariant&, const QVariant&, const QVariant&, QVariant& value) override
    {
        value = index == 0 ? QStringLiteral("two") : QStringLiteral("lower");
    }
};

TEST_F(FunctionsTest, StandardFunctions)
{
    struct Case {
        const char* expression;
        // Both the type and the text of the result have to match, so 4 and "4" are different
        // expectations.
        QVariant expected;
    };
    // Positions count from one, so 'c' in 'abc' gives 3, and 0 stands for not found as well as for
    // an empty search text. In the mask '>LL-00' the letters are raised to capitals and the dash
    // is put in: 'ab12' becomes "AB-12".
    const Case cases[] = {
        {"NAMECASE('mARIO rOSSI')", "Mario rossi"},
        {"NAMECASE('')", ""},
        {"FORMATFLOAT('#,##0.00', 1234.5)", "1.234,50"},
        {"FORMATDATETIME('dd/mm/yyyy', STRTODATE('15/11/1998'))", "15/11/1998"},
        {"YEAROF(STRTODATE('15/11/1998'))", 1998},
        {"MONTHOF(STRTODATE('15/11/1998'))", 11},
        {"DAYOF(STRTODATE('15/11/1998'))", 15},
        {"FORMATTEXT('000-000', '123456')", "123-456"},
        {"FORMATTEXT('>LL-00', 'ab12')", "AB-12"},
        {"LENGTH('abcd')", 4},
        {"LOWERCASE('AbÈ')", "abè"},
        {"UPPERCASE('AbÈ')", "ABÈ"},
        {"TRIM('  a b  ')", "a b"},
        {"POS('x', 'abc')", 0},
        {"POS('c', 'abc')", 3},
        {"POS('', 'abc')", 0},
        {"MAXNUM(5, 3)", 5.0},
        {"MINNUM(5, 3)", 3.0},
        // Ties give the second argument's value (told apart here by its type).
        {"MAXNUM(2, '2')", "2"},
        {"MINNUM(3, '3')", "3"},
        {"MAXNUM('b', 'a')", "b"},
    };
    for (const Case& c : cases) {
        const QVariant v = Eval(QString::fromUtf8(c.expression));
        // The text comparison below could not tell the number 2 from the text "2", which is how
        // the tie cases show which argument was returned.
        EXPECT_EQ(v.typeId(), c.expected.typeId()) << c.expression << " gave " << VarToStr(v).toStdString();
        EXPECT_EQ(VarToStr(v), VarToStr(c.expected)) << c.expression;
    }
}

// The order is visible to scripts whose arguments have side effects. MAXNUM asks from left to
// right, the other functions listed here from right to left, so MESSAGEBOX(S, F, C) asks for C, F
// and S.
TEST_F(FunctionsTest, ArgumentsAreEvaluatedInTheirOrder)
{
    struct Case {
        const char* expression;
        QStringList order;
    };
    values = {{"F", "0"}, {"D", "dd"}, {"N", 1}, {"S", "x"}, {"M", "0"}, {"A", 1}, {"B", 2}, {"C", 0}};
    // MESSAGEBOX is among the cases, so it gets a ready answer here.
    frUserHook.Message = [](const MessageBoxes::Request&) { return MessageBoxes::mrOk; };
    const Case cases[] = {
        {"FORMATFLOAT(F, N)", {"N", "F"}},
        {"FORMATDATETIME(D, N)", {"N", "D"}},
        {"FORMATTEXT(M, S)", {"S", "M"}},
        {"POS(S, F)", {"F", "S"}},
        {"MAXNUM(A, B)", {"A", "B"}},
        {"MESSAGEBOX(S, F, C)", {"C", "F", "S"}},
        {"INPUT(S, F)", {"F", "S"}},
    };
    for (const Case& c : cases) {
        // Without this the names of the previous case would still stand at the front of the list.
        asked.clear();
        Eval(QString::fromUtf8(c.expression));
        EXPECT_EQ(asked, c.order) << c.expression;
    }
}

TEST_F(FunctionsTest, ConversionErrorsReachTheCaller)
{
    // The inputs are a text that is no date, a month written out, box flags that are no number,
    // and a text where a number is to be formatted.
    const char* failing[] = {"DAYOF('abc')", "YEAROF('15 novembre')", "MESSAGEBOX('x', 'y', 'z')",
                             "FORMATFLOAT('0', 'abc')"};
    // With the box answered by the hook, a MESSAGEBOX call that accepted its bad flags would
    // return normally and fail the check for an exception.
    frUserHook.Message = [](const MessageBoxes::Request&) { return MessageBoxes::mrOk; };
    for (const char* e : failing)
        EXPECT_THROW(Eval(QString::fromUtf8(e)), Exception) << e;
}

TEST_F(FunctionsTest, InputAndMessageBoxAreAnsweredByTheHook)
{
    QStringList prompts;
    // An empty optional makes the hook report a cancelled input.
    std::optional<QString> answer = QStringLiteral("Anna");
    // The text comes in holding the default and goes out holding the answer. On false the answer
    // is ignored and INPUT returns its second argument.
    frUserHook.Input = [&](const QString& caption, const QString& prompt, QString& text) {
        prompts.append(caption + u'|' + prompt + u'|' + text);
        if (!answer)
            return false;
        text = *answer;
        return true;
    };
    EXPECT_EQ(Eval("INPUT('Nome?', 'Bruno')").toString(), QStringLiteral("Anna"));
    answer.reset();
    EXPECT_EQ(Eval("INPUT('Nome?', 'Bruno')").toString(), QStringLiteral("Bruno"));
    EXPECT_EQ(Eval("INPUT('Nome?')").toString(), QString());
    // INPUT passes an empty caption. A missing second argument reaches the hook as an empty
    // default.
    EXPECT_EQ(prompts, QStringList({"|Nome?|Bruno", "|Nome?|Bruno", "|Nome?|"}));

    MessageBoxes::Request seen;
    frUserHook.Message = [&](const MessageBoxes::Request& request) {
        seen = request;
        return MessageBoxes::mrNo;
    };
    // 36: Yes/No with the question icon; 0x100 makes the second button the default one.
    EXPECT_EQ(Eval("MESSAGEBOX('Salvare?', 'Domanda', 36 + 256)"), QVariant(MessageBoxes::mrNo));
    // The script names the text first and the caption second.
    EXPECT_EQ(seen.caption, QStringLiteral("Domanda"));
    EXPECT_EQ(seen.text, QStringLiteral("Salvare?"));
    EXPECT_EQ(seen.icon, MessageBoxes::Icon::Question);
    EXPECT_EQ(seen.buttons, QList<int>({MessageBoxes::mrYes, MessageBoxes::mrNo}));
    // The second of the two buttons, Yes and No, is No.
    EXPECT_EQ(seen.defaultButton, MessageBoxes::mrNo);

    // Without a window library: cancelled input, the box's default answer.
    frUserHook = TfrUserHook();
    EXPECT_EQ(Eval("INPUT('Nome?', 'Bruno')").toString(), QStringLiteral("Bruno"));
    // Flag 1 asks for OK and Cancel; with no other default named, the first button answers.
    EXPECT_EQ(Eval("MESSAGEBOX('a', 'b', 1)"), QVariant(MessageBoxes::mrOk));
}

TEST_F(FunctionsTest, FieldIsNullOnAReportDataSet)
{
    // Declared before the report and the data set that are given its form, so it is destroyed
    // after both.
    ComponentWorld world;
    TfrReport report(&world.form);
    frActiveReport = &report;
    TfrDBDataSet source(&world.form);
    source.SetDataSet(world.pupils);
    report.Dataset = &source;
    // The fourth pupil has no name, which gives the Null for the first case.
    world.pupils->SetRecNo(4);
    struct Case {
        const char* expression;
        bool isNull;
    };
    // A bare field name is looked up in the active report's data set, a dotted one in the data set
    // it names. Names that cannot be resolved count as Null and raise no error.
    const Case cases[] = {
        {"FIELDISNULL('sName')", true},           // Null on row 4
        {"FIELDISNULL('iId')", false},
        {"FIELDISNULL('Missing')", true},          // no such field
        {"FIELDISNULL('cdsNone.sName')", true},    // no such data set
        {"FIELDISNULL('dmData.cdsYears.sName')", false},
    };
    for (const Case& c : cases) {
        const QVariant v = Eval(QString::fromUtf8(c.expression));
        EXPECT_EQ(v.typeId(), QMetaType::Bool) << c.expression;
        EXPECT_EQ(v.toBool(), c.isNull) << c.expression;
    }
    // The report is a local object, so the global pointer must let go of it before the test ends.
    frActiveReport = nullptr;
}

TEST_F(FunctionsTest, NamesKnownToTwoLibrariesGoToTheFirstRegistered)
{
    // The order of these two registrations decides who answers SHARED; once the first library is
    // unregistered, the second takes over.
    frRegisterFunctionLibrary("TLibraryOne", [] { return new LibraryOne; });
    frRegisterFunctionLibrary("TLibraryTwo", [] { return new LibraryTwo; });
    EXPECT_EQ(Eval("TWICE(21)").toDouble(), 42.0);
    EXPECT_EQ(Eval("SHARED(0)").toString(), QStringLiteral("one"));
    // Names a library lists in another letter case are still found.
    EXPECT_EQ(Eval("lower(0)").toString(), QStringLiteral("lower"));
    // The standard library stays first for its own names.
    EXPECT_EQ(Eval("LENGTH('abc')"), QVariant(3));

    frUnregisterFunctionLibrary("TLibraryOne");
    EXPECT_EQ(Eval("SHARED(0)").toString(), QStringLiteral("two"));
    EXPECT_EQ(Eval("TWICE(21)").toString(), QStringLiteral("0"));  // nobody answers: the value stays "0"
    frUnregisterFunctionLibrary("TLibraryTwo");
    EXPECT_EQ(Eval("SHARED(0)").toString(), QStringLiteral("0"));
    // A library answers through its own list too.
    LibraryTwo direct;
    QVariant value;
    // Called directly, without being registered. The name is matched regardless of case, and the
    // return value says whether the library knows it: "LOWER" finds "Lower", while "TWICE" is not
    // in its list.
    EXPECT_TRUE(direct.HandleFunction("LOWER", {}, {}, {}, value));
    EXPECT_FALSE(direct.HandleFunction("TWICE", {}, {}, {}, value));
}

TEST_F(FunctionsTest, CategoriesAndDescriptions)
{
    QStringList categories;
    // The names come back sorted. "Mie" is absent, as no library with that category has been
    // registered yet.
    frGetCategoryList(categories);
    EXPECT_EQ(categories, QStringList({"Aggregazione", "Altre", "Carattere", "Data e ora", "Database", "Info Report",
                                       "Interprete", "Logiche", "Matematiche"}));
    QStringList all;
    // The text of this engine string serves as a category that stands for the complete list; an
    // empty category gives the same result.
    frGetFunctionList(frLoadEngineString(55348), all);
    EXPECT_EQ(all.size(), 67);  // the standard library's 66 rows and FIELDISNULL
    QStringList none;
    frGetFunctionList(QString(), none);
    EXPECT_EQ(none, all);
    QStringList aggregates;
    // Categories are compared regardless of letter case: the list above spells this one with a
    // capital.
    frGetFunctionList("aggregazione", aggregates);
    EXPECT_EQ(aggregates, QStringList({"AVG", "COUNT", "MAX", "MIN", "SUM"}));
    QStringList logic;
    frGetFunctionList("Logiche", logic);
    EXPECT_EQ(logic, QStringList({"AND", "FALSE", "NOT", "OR", "TRUE"}));

    // Every description is the call form, "/" and an explanation.
    for (const QString& name : all) {
        const QString d = frGetFunctionDescription(name);
        // A position above zero means there is a call form before the slash, and the name has to
        // appear in it. The slash itself counts in the length checked last, so an explanation
        // needs at least ten characters.
        const qsizetype slash = d.indexOf(u'/');
        EXPECT_GT(slash, 0) << name.toStdString();
        EXPECT_TRUE(d.left(slash).contains(name)) << name.toStdString();
        EXPECT_GT(d.size() - slash, 10) << name.toStdString();
    }
    EXPECT_TRUE(frGetFunctionDescription("avg").startsWith("AVG(<Espressione> [,NomeBanda [,1]])/Calcola la media"));
    EXPECT_EQ(frGetFunctionDescription("FIELDISNULL"),
              QString::fromUtf8("FIELDISNULL(<FieldName>)/Restituisce 'true' se il campo DB è null"));

    // The first description of a name wins; no category, no entry; unregistering drops a library's entries.
    frRegisterFunctionLibrary("TLibraryTwo", [] { return new LibraryTwo; });
    frRegisterFunctionLibrary("TLibraryOne", [] { return new LibraryOne; });
    frAddFunctionDescription(frFindFunctionLibrary("TLibraryOne"), "SHARED", "Altre", "SHARED()/prima?");
    // AVG is already described by the standard library, so this entry has no effect on the
    // description returned.
    frAddFunctionDescription(frFindFunctionLibrary("TLibraryOne"), "AVG", "Altre", "AVG()/altra");
    EXPECT_EQ(frGetFunctionDescription("SHARED"), QStringLiteral("SHARED()/seconda"));
    EXPECT_TRUE(frGetFunctionDescription("AVG").startsWith("AVG(<Espressione>"));
    EXPECT_EQ(frGetFunctionDescription("VUOTA"), QString());
    QStringList mine;
    frGetFunctionList("Mie", mine);
    EXPECT_EQ(mine, QStringList({"ALTRA", "SHARED"}));
    frUnregisterFunctionLibrary("TLibraryTwo");
    // The same list is passed again and comes back empty, so the call replaces the contents and
    // does not append to them.
    frGetFunctionList("Mie", mine);
    EXPECT_TRUE(mine.isEmpty());
    frGetCategoryList(categories);
    // A category exists as long as some entry uses it; it disappears with the last one.
    EXPECT_FALSE(categories.contains("Mie"));
}

}  // namespace
