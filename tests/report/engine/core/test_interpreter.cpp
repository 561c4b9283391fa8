// The script language: what a source compiles to, what code does with values, errors with their positions.
#include "platform/Variant.h"
#include "report/engine/core/FR_Intrp.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// A base interpreter over a map: names upper-cased, calls recorded.
class MapInterpreter : public TfrInterpretator {
public:
    // Keys are upper case, because reading and writing raise the name first; start values with
    // small letters would not be found.
    QMap<QString, QVariant> values;
    QStringList calls;
    int maxLoops = -1;  // backward jumps allowed; -1 without limit
    // Counts the questions asked, including the one that was refused.
    int loops = 0;

    // A name without an entry leaves the value as the caller passed it.
    void GetValue(const QString& name, QVariant& value) override
    {
        const auto it = values.constFind(name.toUpper());
        if (it != values.cend())
            value = *it;
    }
    void SetValue(const QString& name, const QVariant& value) override { values[name.toUpper()] = value; }
    void CallFunction(const QString& name, const QVariant& p1, const QVariant&, const QVariant&,
                      QVariant& value) override
    {
        // Records just the first argument, as the expression text it arrives as, so a test sees
        // "SHOWBAND(Child1)" and not a value of Child1.
        calls.append(name + u'(' + p1.toString() + u')');
        value = QVariant(0);
    }

protected:
    bool ContinueLoop() override
    {
        // Counts before comparing, so a limit of 10 lets ten jumps through and refuses the
        // eleventh.
        ++loops;
        return maxLoops < 0 || loops <= maxLoops;
    }
};

// One expected line of code. Targets are zero-based indexes into the compiled code, with -1 where
// a line does not jump; the name is left out for lines that assign nothing.
struct InterpreterLine {
    int op;
    int target;
    QString text;  // infix; compared in the parser's evaluation form
    QString name = {};
};

// Converts the expressions with the same parser form the compiler stores, so the tables can be
// written in plain infix. A GOTO has no expression, and its text is compared as it stands.
TfrScriptCode Expected(const std::vector<InterpreterLine>& lines)
{
    TfrParser parser;
    TfrScriptCode code;
    for (const InterpreterLine& l : lines)
        code.push_back(TfrCodeLine{static_cast<TfrOpcode>(l.op), l.target,
                                   l.op == frcGoto ? l.text : parser.ExpressionToPolish(l.text), l.name});
    return code;
}

QString Describe(const TfrScriptCode& code)
{
    QString s;
    for (const TfrCodeLine& l : code)
        s += QStringLiteral("(%1, %2, \"%3\", %4) ").arg(l.Op).arg(l.Target).arg(l.Text, l.Name);
    return s;
}

// Without errorsOut a compile error fails the test; with it the errors are handed to the caller to
// judge. A new interpreter is used for each call.
TfrScriptCode Compile(const QStringList& source, QStringList* errorsOut = nullptr)
{
    MapInterpreter interpreter;
    TfrScriptCode code;
    QStringList errors;
    interpreter.CompileScript(source, code, errors);
    if (errorsOut)
        *errorsOut = errors;
    else
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    return code;
}

}  // namespace

TEST(Interpreter, CompilesSourceToCode)
{
    struct Case {
        QStringList source;
        std::vector<InterpreterLine> code;
    };
    const Case cases[] = {
        {{"BEGIN X := 1; Y := X + 1 END"}, {{frcAssign, -1, "1", "X"}, {frcAssign, -1, "X + 1", "Y"}}},
        {{"IF A > 1 THEN B := 1 ELSE B := 2"},
         {{frcIfNotGoto, 3, "A > 1"}, {frcAssign, -1, "1", "B"}, {frcGoto, 4, ""}, {frcAssign, -1, "2", "B"}}},
        {{"IF A > 1 THEN B := 1"}, {{frcIfNotGoto, 2, "A > 1"}, {frcAssign, -1, "1", "B"}}},
        {{"FOR I := 1 TO N DO S := S + I"},
         {{frcAssign, -1, "1", "I"},
          {frcIfNotGoto, 5, "I<=N"},
          {frcAssign, -1, "S + I", "S"},
          {frcAssign, -1, "I+1", "I"},
          {frcGoto, 1, ""}}},
        {{"WHILE I < 3 DO I := I + 1"},
         {{frcIfNotGoto, 3, "I < 3"}, {frcAssign, -1, "I + 1", "I"}, {frcGoto, 0, ""}}},
        {{"REPEAT I := I + 1; J := I UNTIL I >= 3"},
         {{frcAssign, -1, "I + 1", "I"}, {frcAssign, -1, "I", "J"}, {frcIfNotGoto, 0, "I >= 3"}}},
        {{"BEGIN 10: X := X + 1; IF X < 3 THEN GOTO 10 END"},
         {{frcAssign, -1, "X + 1", "X"}, {frcIfNotGoto, 3, "X < 3"}, {frcGoto, 0, ""}}},
        // A lone name is a call with the argument 0; "exit" ends a run that way.
        {{"BEGIN NewPage; exit END"}, {{frcCall, -1, "NewPage(0)"}, {frcCall, -1, "exit(0)"}}},
        {{"Arr[2] := 5"}, {{frcCall, -1, "SETARRAY(Arr, 2, 5)"}}},
        // Keywords stand between blanks: IF( is a call, not IF.
        {{"if(x > 1) then y := 1"}, {{frcCall, -1, "if(x > 1)"}}},
        // Only the first statement of a script without BEGIN ... END is compiled.
        {{"X := 1; Y := 2"}, {{frcAssign, -1, "1", "X"}}},
        {{"BEGIN", "\tMemo1.Visible := [Tab.\"Qty\"] > 0;", "  ShowBand(Child1)", "END"},
         {{frcAssign, -1, "[Tab.\"Qty\"] > 0", "Memo1.Visible"}, {frcCall, -1, "ShowBand(Child1)"}}},
        // Comments anywhere, also across lines, and a string keeps its braces.
        {{"BEGIN {a", "b} X := 'x{y}'; // note", " Y := 2 {c}END"},
         {{frcAssign, -1, "'x{y}'", "X"}, {frcAssign, -1, "2", "Y"}}},
        {{""}, {}},
    };
    for (const Case& c : cases) {
        const TfrScriptCode code = Compile(c.source);
        EXPECT_EQ(code, Expected(c.code)) << c.source.join(u'|').toStdString() << " -> "
                                          << Describe(code).toStdString();
    }
}

TEST(Interpreter, RunsCodeOverValues)
{
    struct Case {
        const char* what;
        QStringList source;
        QMap<QString, QVariant> start;
        QMap<QString, QVariant> expected;  // values that must hold afterwards; Null: must not be set
    };
    // Null serves as a marker in the expected values: the name must not have been written at all.
    const QVariant unset = VarNull();
    const Case cases[] = {
        {"FOR re-reads its end and leaves the variable past it",
         {"FOR I := 1 TO N DO S := S + I"},
         {{"N", 4}, {"S", 0}},
         {{"I", 5.0}, {"S", 10.0}}},
        {"FOR whose body raises the end",
         {"BEGIN N := 3; FOR I := 1 TO N DO BEGIN S := S + I; IF I = 2 THEN N := 5 END END"},
         {{"S", 0}},
         {{"I", 6.0}, {"S", 15.0}}},
        {"REPEAT whose condition holds at once runs its body once",
         {"REPEAT C := C + 1 UNTIL 1 = 1"},
         {{"C", 0}},
         {{"C", 1.0}}},
        {"WHILE never entered", {"WHILE 0 = 1 DO C := 1"}, {}, {{"C", unset}}},
        {"IF jumps on false as on 0", {"IF FALSE THEN X := 1 ELSE X := 2"}, {}, {{"X", 2.0}}},
        {"GOTO forward", {"BEGIN GOTO 20; X := 1; 20: Y := 2 END"}, {}, {{"X", unset}, {"Y", 2.0}}},
        {"GOTO backward",
         {"BEGIN 5: C := C + 1; IF C < 4 THEN GOTO 5; D := C END"},
         {{"C", 0}},
         {{"C", 4.0}, {"D", 4.0}}},
        {"exit ends the run", {"BEGIN X := 1; exit; X := 2 END"}, {}, {{"X", 1.0}}},
        {"EXIT in capitals too", {"BEGIN X := 1; EXIT; X := 2 END"}, {}, {{"X", 1.0}}},
        {"text values", {"BEGIN S := 'It''s'; T := S + '!' END"}, {}, {{"T", "It's!"}}},
    };
    for (const Case& c : cases) {
        MapInterpreter interpreter;
        interpreter.values = c.start;
        TfrScriptCode code;
        QStringList errors;
        interpreter.CompileScript(c.source, code, errors);
        // Fatal, so code from a script that did not compile as planned is not run.
        ASSERT_TRUE(errors.isEmpty()) << c.what << ": " << errors.join(u'|').toStdString();
        interpreter.RunScript(code);
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
            if (VarIsNull(*it)) {
                EXPECT_FALSE(interpreter.values.contains(it.key())) << c.what << ": " << it.key().toStdString();
                continue;
            }
            const QVariant actual = interpreter.values.value(it.key());
            // Compared as text, so whether a number is held as an integer or a double does not
            // matter.
            EXPECT_EQ(VarToStr(actual), VarToStr(*it)) << c.what << ": " << it.key().toStdString();
        }
    }
}

TEST(Interpreter, ProcedureCallsGetTheArgumentZero)
{
    MapInterpreter interpreter;
    TfrScriptCode code;
    QStringList errors;
    interpreter.CompileScript({"BEGIN NewPage; ShowBand(Child1); Inc(X) END"}, code, errors);
    interpreter.RunScript(code);
    // At run time the function names arrive in capitals, although the compiled text keeps their
    // spelling; the arguments keep theirs too.
    EXPECT_EQ(interpreter.calls, QStringList({"NEWPAGE(0)", "SHOWBAND(Child1)", "INC(X)"}));
}

TEST(Interpreter, ReportsErrorsWithLineAndColumn)
{
    struct Case {
        QStringList source;
        QString error;
    };
    const Case cases[] = {
        {{"BEGIN X := 1 Y := 2 END"}, "Line 1/14: Need \";\" or \"end\" here"},
        {{"IF X > 1", "    DO X := 1"}, "Line 2/5: Need \"then\" here"},
        {{"REPEAT X := 1 Y"}, "Line 1/15: Need \";\" or \"until\" here"},
        {{"WHILE X THEN X := 1"}, "Line 1/9: Need \"do\" here"},
        {{"FOR I := 1 TO 3 THEN X := 1"}, "Line 1/17: Need \"do\" here"},
        {{"FOR I := 1 UPTO 3 DO X := 1"}, "Line 1/12: Need \"to\" here"},
        {{"GOTO X"}, "Line 1/6: \"goto\" label must be a number"},
        {{"X = 1"}, "Line 1/3: Need \":=\" here"},
        {{"BEGIN X := (1 + 2", "END"}, "Line 2/1: Need \")\" here"},
        {{"X := [abc + 1"}, "Line 1/6: Need \"]\" here"},
        {{"X := F(1 2)"}, "Line 1/10: Need \",\" or \")\" here"},
        // The end of the text lies past the last line.
        {{"X := (1"}, "Line 2/0: Need \")\" here"},
        // Comments cut out before the error still count for its position.
        {{"BEGIN { a", "b } X := 1;", "  IF X DO Y := 2", "END"}, "Line 3/8: Need \"then\" here"},
        {{"BEGIN // note", "  X := 1 {x}", "  Y := 2", "END"}, "Line 3/3: Need \";\" or \"end\" here"},
        {{"BEGIN {one} {two", "three} X := 1 {four}", "{five} Y", "END"}, "Line 3/8: Need \";\" or \"end\" here"},
        // Parentheses the parser pairs otherwise (inside brackets) are found when the code is converted.
        {{"BEGIN X := 1;", "  Y := F([a(b])", "END"}, "Line 2/8: Need \")\" here"},
        // A GOTO whose label no line defines is reported at the label.
        {{"BEGIN X := 1;", "  GOTO 99", "END"}, "Line 2/8: Label \"99\" not defined"},
    };
    for (const Case& c : cases) {
        QStringList errors;
        Compile(c.source, &errors);
        ASSERT_FALSE(errors.isEmpty()) << c.source.join(u'|').toStdString();
        // Just the first error is compared, since one mistake may lead to further messages.
        EXPECT_EQ(errors.first(), c.error) << c.source.join(u'|').toStdString();
    }
}

TEST(Interpreter, UndefinedLabelEndsTheRunAsExitDoes)
{
    MapInterpreter interpreter;
    TfrScriptCode code;
    QStringList errors;
    interpreter.CompileScript({"BEGIN X := 1; GOTO 12; X := 2 END"}, code, errors);
    // The undefined label is reported, yet the code is still produced, and that is what runs next.
    ASSERT_EQ(errors.size(), 1);
    // Building ignores compile errors: the code runs anyway.
    interpreter.RunScript(code);
    EXPECT_EQ(VarToStr(interpreter.values.value("X")), QStringLiteral("1"));
    EXPECT_EQ(code[1].Target, -1);
}

TEST(Interpreter, LabelsCompareWholeAndBelongToOneCompilation)
{
    // Labels longer than sixteen digits differ in their last digit only.
    QStringList errors;
    // The two labels have twenty digits and would be equal if held as doubles. A jump to the wrong
    // one would set X on its way to Y.
    const TfrScriptCode code =
        Compile({"BEGIN GOTO 12345678901234567891; 12345678901234567890: X := 1; 12345678901234567891: Y := 1 END"});
    MapInterpreter interpreter;
    interpreter.RunScript(code);
    EXPECT_FALSE(interpreter.values.contains("X"));
    EXPECT_TRUE(interpreter.values.contains("Y"));

    // Defines label 7 in one compilation; the next script must not find it there.
    Compile({"BEGIN 7: X := 1 END"});
    Compile({"BEGIN GOTO 7 END"}, &errors);
    EXPECT_EQ(errors, QStringList({"Line 1/12: Label \"7\" not defined"}));
}

TEST(Interpreter, LongScriptWithManyLabels)
{
    // Over 100,000 characters and 500 labels: no buffer or label-table limit.
    QString text = QStringLiteral("BEGIN GOTO 250;\r");
    for (int label = 1; label <= 500; ++label) {
        text += QStringLiteral("%1: C := C + 1;\r").arg(label);
        // The long text and the comment are there to bring the script over the size checked below.
        text += QStringLiteral("  P := '%1'; { padding %2 }\r").arg(QString(160, u'x')).arg(label);
    }
    text += QStringLiteral("IF C < 600 THEN GOTO 1\rEND");
    const QStringList source = text.split(u'\r');
    ASSERT_GT(text.size(), 100000);
    const TfrScriptCode code = Compile(source);
    MapInterpreter interpreter;
    interpreter.values["C"] = 0;
    interpreter.RunScript(code);
    // From label 250 to 500, then all 500 once more.
    EXPECT_EQ(VarToStr(interpreter.values["C"]), QStringLiteral("751"));

    // An error at the end of it is still placed exactly.
    QStringList broken = source;
    // The line before ends in GOTO 1 without a semicolon, so the X at the start of this line is
    // the word in the wrong place: last line, column 1.
    broken.last() = QStringLiteral("X END");
    QStringList errors;
    Compile(broken, &errors);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first(), QStringLiteral("Line %1/1: Need \";\" or \"end\" here").arg(source.size()));
}

TEST(Interpreter, LoopsAskBeforeEveryBackwardJump)
{
    MapInterpreter interpreter;
    interpreter.maxLoops = 10;
    TfrScriptCode code;
    QStringList errors;
    interpreter.CompileScript({"WHILE 1 DO C := C + 1"}, code, errors);
    interpreter.values["C"] = 0;
    interpreter.RunScript(code);
    // The body runs before each question: after ten allowed jumps it runs an eleventh time, and
    // the eleventh question is refused. That makes 11 for both the counter and C.
    EXPECT_EQ(interpreter.loops, 11);
    EXPECT_EQ(VarToStr(interpreter.values["C"]), QStringLiteral("11"));
}

TEST(Interpreter, DeepNestingIsRefusedNotOverflowed)
{
    QStringList errors;
    // Each parenthesis adds one level. The compiler has to answer with an error before the depth
    // can exhaust the stack.
    Compile({"X := " + QString(5000, u'(') + "1" + QString(5000, u')')}, &errors);
    EXPECT_FALSE(errors.isEmpty());
    // A long chain of terms is not nesting.
    QString sum = QStringLiteral("X := 0");
    // Three thousand terms side by side must not count towards the nesting limit; the whole sum
    // compiles to a single assignment.
    for (int i = 0; i < 3000; ++i)
        sum += QStringLiteral(" + 1");
    const TfrScriptCode code = Compile({sum});
    ASSERT_EQ(code.size(), 1u);
}

TEST(Interpreter, FindsFunctionsInCompiledCode)
{
    const TfrScriptCode code = Compile({"BEGIN IF SUM([Qty]) > 0 THEN X := MAX(V) + Count(Data1); F(AVG([P]), V) END"});
    TfrVariables variables;
    // The variable holds an expression as text, so the aggregates inside it have to be found
    // wherever V is used.
    variables.SetVariable("V", QStringLiteral("MIN(SUM([Q]))"));
    QStringList found;
    TfrInterpretator::FindFunctions(code, {"SUM", "AVG", "COUNT", "MAX", "MIN"}, &variables, found);
    // Innermost first, dictionary variables expanded, arguments from the last.
    EXPECT_EQ(found, QStringList({"SUM([Qty])", "SUM([Q])", "MIN(SUM([Q]))", "MAX(V)", "Count(Data1)", "SUM([Q])",
                                  "MIN(SUM([Q]))", "AVG([P])"}));
}
