// The inspector's rows: text from value and value from text by type bit, drop-downs, double-click steps and the
// localized names.
#include "report/designer/core/FR_InspCore.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Pars.h"

#include "tests/report/designer/DsgTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Names and values match by position, so Center is 2. Cases that leave kAlignValues out have no
// value array, and there the name itself serves as the value.
const QStringList kAlignNames{QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")};
const QVariant kAlignValues = QVariantList{0, 1, 2};

struct ToTextCase {
    const char* what;
    quint16 flags;
    QVariant value;
    QString text;
    // The defaults on this field and the next let rows that are not enumerations leave both out.
    QStringList names = {};
    QVariant values = {};
};

// gtest finds this overload through the namespace of the type, so it has to stay beside it.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ToTextCase& c, std::ostream* os)
{
    *os << c.what;
}

class InspValueToText : public testing::TestWithParam<ToTextCase> {};

TEST_P(InspValueToText, Shows)
{
    const ToTextCase& c = GetParam();
    // The row starts with an empty text: the value to show is handed to ValueToText, and the row
    // supplies the type bit, the names and the values.
    TProp prop(QString(), c.flags, {}, c.names, c.values);
    EXPECT_EQ(prop.ValueToText(c.value), c.text) << c.what;
}

// Floats get two rounded decimals and a decimal comma, so 123.456 shows as 123,46. A text holding
// a number is converted first, 2.5 giving 2,50, and one that holds none is shown unchanged.
// Colours keep red in the lowest byte, which makes 0xFF clRed, and those without a name show as
// six hex digits. The system colour has its top bit set, hence the cast, which keeps the variant a
// signed int. An enumeration value missing from the array shows as its number.
INSTANTIATE_TEST_SUITE_P(
    Rows, InspValueToText,
    testing::Values(
        ToTextCase{"float with 2 decimals", frptFloat, 3.14159, QStringLiteral("3,14")},
        ToTextCase{"float keeps its digits", frptFloat, 123.456, QStringLiteral("123,46")},
        ToTextCase{"float position in mm", frptFloat, 555.56, QStringLiteral("555,56")},
        ToTextCase{"float above 9999 without exponent", frptFloat, 123456.789, QStringLiteral("123456,79")},
        ToTextCase{"float from a text with a point", frptFloat, QStringLiteral("2.5"), QStringLiteral("2,50")},
        ToTextCase{"float from a text that is none stays", frptFloat, QStringLiteral("abc"), QStringLiteral("abc")},
        ToTextCase{"boolean true", frptBoolean, true, QStringLiteral("True")},
        ToTextCase{"boolean from a number", frptBoolean, 7, QStringLiteral("True")},
        ToTextCase{"boolean from 0", frptBoolean, 0, QStringLiteral("False")},
        ToTextCase{"boolean from a text any case", frptBoolean, QStringLiteral("fALSE"), QStringLiteral("False")},
        ToTextCase{"colour without a name", frptColor, 0x00FF8040, QStringLiteral("$FF8040")},
        ToTextCase{"colour with few digits", frptColor, 0x000102, QStringLiteral("$000102")},
        ToTextCase{"named colour", frptColor, 0x000000FF, QStringLiteral("clRed")},
        ToTextCase{"system colour", frptColor, static_cast<int>(0x80000005u), QStringLiteral("clWindow")},
        ToTextCase{"no colour", frptColor, 0x1FFFFFFF, QStringLiteral("clTransparent")},
        ToTextCase{"enumeration value to name", frptEnum, 2, QStringLiteral("Center"), kAlignNames, kAlignValues},
        ToTextCase{"enumeration value without a name", frptEnum, 9, QStringLiteral("9"), kAlignNames, kAlignValues},
        ToTextCase{"enumeration without array shows the text", frptEnum, QStringLiteral("Right"),
                   QStringLiteral("Right"), kAlignNames},
        ToTextCase{"string as is", frptString, QStringLiteral(" a b "), QStringLiteral(" a b ")},
        ToTextCase{"empty stays empty", frptFloat, QString(), QString()}),
    DsgTests::CaseName<ToTextCase>);

struct ToValueCase {
    const char* what;
    quint16 flags;
    QString text;
    // The type counts as well as the content: 42 expects an int, 3.5 a double.
    QVariant value;
    QStringList names = {};
    QVariant values = {};
};

void PrintTo(const ToValueCase& c, std::ostream* os)
{
    *os << c.what;
}

class InspTextToValue : public testing::TestWithParam<ToValueCase> {};

TEST_P(InspTextToValue, Gives)
{
    const ToValueCase& c = GetParam();
    TProp prop(c.text, c.flags, {}, c.names, c.values);
    const QVariant v = prop.TextToValue();
    // The type is compared by itself because QVariant treats numbers of different types as equal:
    // an int 3 and a double 3.0 would pass the second check.
    EXPECT_EQ(v.typeId(), c.value.typeId()) << c.what;
    EXPECT_EQ(v, c.value) << c.what;
}

// Blanks around an integer are dropped, and a float may be typed with a comma or a point. For a
// boolean, 0, the empty text and False in any case give false, while yes gives true. Colours are
// read by name, as hex after a $ or as a decimal number. An enumeration text that is no name is
// read as a number, so 7 passes although the array ends at 2. With the string bit set the text
// stays a text, even beside the integer bit.
INSTANTIATE_TEST_SUITE_P(
    Rows, InspTextToValue,
    testing::Values(
        ToValueCase{"integer", frptInteger, QStringLiteral(" 42 "), 42},
        ToValueCase{"float with comma", frptFloat, QStringLiteral("3,5"), 3.5},
        ToValueCase{"float with point", frptFloat, QStringLiteral("3.5"), 3.5},
        ToValueCase{"boolean yes", frptBoolean, QStringLiteral("yes"), true},
        ToValueCase{"boolean 0", frptBoolean, QStringLiteral("0"), false},
        ToValueCase{"boolean empty", frptBoolean, QString(), false},
        ToValueCase{"boolean false any case", frptBoolean, QStringLiteral("False"), false},
        ToValueCase{"colour name any case", frptColor, QStringLiteral("clred"), 0x000000FF},
        ToValueCase{"colour hex", frptColor, QStringLiteral("$80FF00"), 0x80FF00},
        ToValueCase{"colour decimal", frptColor, QStringLiteral("255"), 255},
        ToValueCase{"system colour by name", frptColor, QStringLiteral("clBtnFace"), static_cast<int>(0x8000000Fu)},
        ToValueCase{"enumeration name to value", frptEnum, QStringLiteral("Right"), 1, kAlignNames, kAlignValues},
        ToValueCase{"enumeration number", frptEnum, QStringLiteral("7"), 7, kAlignNames, kAlignValues},
        ToValueCase{"enumeration without array is the name", frptEnum, QStringLiteral("Left"),
                    QStringLiteral("Left"), kAlignNames},
        ToValueCase{"string bit wins", frptString | frptInteger, QStringLiteral("12"), QStringLiteral("12")}),
    DsgTests::CaseName<ToValueCase>);

TEST(InspRows, BadNumbersRaiseConvertErrors)
{
    // A text that cannot be converted raises an error and does not turn into 0. In 1,2,3 the first
    // comma could be the decimal mark, but the second makes it no number; blu is neither a colour
    // name nor a number.
    EXPECT_THROW(TProp(QStringLiteral("x"), frptInteger, {}, {}, {}).TextToValue(), EConvertError);
    EXPECT_THROW(TProp(QStringLiteral("1,2,3"), frptFloat, {}, {}, {}).TextToValue(), EConvertError);
    EXPECT_THROW(TProp(QStringLiteral("blu"), frptColor, {}, {}, {}).TextToValue(), EConvertError);
}

TEST(InspRows, DropDownItems)
{
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(TProp(QString(), frptBoolean, {}, {}, {}).DropDownItems(),
              (QStringList{QStringLiteral("False"), QStringLiteral("True")}));
    const QStringList colours = TProp(QString(), frptColor, {}, {}, {}).DropDownItems();
    // ASSERT, since the lines below index into the list and would run past its end if it were
    // short. The names come in the order of the colour table.
    ASSERT_EQ(colours.size(), frColorCount);
    EXPECT_EQ(colours.first(), QStringLiteral("clWhite"));
    EXPECT_EQ(colours.at(16), QStringLiteral("clTransparent"));
    EXPECT_EQ(colours.last(), QStringLiteral("clInfoBk"));
    EXPECT_EQ(TProp(QString(), frptEnum, {}, kAlignNames, kAlignValues).DropDownItems(), kAlignNames);
    EXPECT_TRUE(TProp(QString(), frptString, {}, {}, {}).DropDownItems().isEmpty());
}

struct StepCase {
    const char* what;
    quint16 flags;
    QString text;
    // The text expected after one double-click.
    QString next;
    QStringList names = {};
    QVariant values = {};
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.what;
}

class InspStep : public testing::TestWithParam<StepCase> {};

TEST_P(InspStep, DoubleClickGives)
{
    const StepCase& c = GetParam();
    TProp prop(c.text, c.flags, {}, c.names, c.values);
    // NextValue is asked only of a row that can step, so a wrong answer here ends the case.
    ASSERT_TRUE(prop.CanStep());
    // The step goes through a value and not straight from text to text: with the array, Left steps
    // to the value 1, and SetValue turns that into Right again.
    prop.SetValue(prop.NextValue());
    EXPECT_EQ(prop.ValueText, c.next) << c.what;
}

// With a value array the steps go round the names, from Center back to Left. With names alone the
// empty text is one more stop after the last, so three names make a round of four. A text that
// matches nothing starts again at the first name in both kinds.
INSTANTIATE_TEST_SUITE_P(
    Rows, InspStep,
    testing::Values(StepCase{"boolean toggles on", frptBoolean, QStringLiteral("False"), QStringLiteral("True")},
                    StepCase{"boolean toggles off", frptBoolean, QStringLiteral("True"), QStringLiteral("False")},
                    StepCase{"array steps", frptEnum, QStringLiteral("Left"), QStringLiteral("Right"), kAlignNames,
                             kAlignValues},
                    StepCase{"array wraps from the last", frptEnum, QStringLiteral("Center"), QStringLiteral("Left"),
                             kAlignNames, kAlignValues},
                    StepCase{"array without a match starts over", frptEnum, QStringLiteral("5"),
                             QStringLiteral("Left"), kAlignNames, kAlignValues},
                    StepCase{"names step", frptEnum, QStringLiteral("Left"), QStringLiteral("Right"), kAlignNames},
                    StepCase{"names step to the empty text after the last", frptEnum, QStringLiteral("Center"),
                             QString(), kAlignNames},
                    StepCase{"names wrap from the empty text", frptEnum, QString(), QStringLiteral("Left"),
                             kAlignNames},
                    StepCase{"unknown name starts over", frptEnum, QStringLiteral("?"), QStringLiteral("Left"),
                             kAlignNames}),
    DsgTests::CaseName<StepCase>);

TEST(InspRows, OnlyBooleansAndEnumerationsStep)
{
    // A colour row has a drop-down list, yet a double-click does not step through it.
    EXPECT_FALSE(TProp(QString(), frptColor, {}, {}, {}).CanStep());
    // An enumeration with neither names nor values has nothing to step through.
    EXPECT_FALSE(TProp(QString(), frptEnum, {}, {}, {}).CanStep());
    EXPECT_FALSE(TProp(QString(), frptString, {}, {}, {}).CanStep());
}

TEST(InspRows, KeptInOrderAndFoundByName)
{
    TfrInspRows rows;
    rows.Add(QStringLiteral("Name"), QStringLiteral("Memo1"), {}, {}, {}, frptString);
    // Add takes the value and stores its text, formatted by the type bit, which is why 12.345 is
    // read back below as 12,35.
    rows.Add(QStringLiteral("Left"), 12.345, {}, {}, {}, frptFloat);
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Name(1), QStringLiteral("Left"));
    EXPECT_EQ(rows.Prop(1).ValueText, QStringLiteral("12,35"));
    // Names are found in any case; one that is not there gives -1.
    EXPECT_EQ(rows.IndexOf(QStringLiteral("name")), 0);
    EXPECT_EQ(rows.IndexOf(QStringLiteral("Top")), -1);
    rows.Clear();
    EXPECT_EQ(rows.Count(), 0);
}

TEST(InspColors, TableAndLookups)
{
    // The index is the place in the table that frColors returns, the same order the drop-down
    // uses; a colour outside the table gives -1.
    EXPECT_EQ(frColorIndex(clBtnFace), 32);
    EXPECT_EQ(frColorIndex(0x123456), -1);
    EXPECT_EQ(frColorNameIndex(QStringLiteral("CLAQUA")), 15);
    EXPECT_EQ(frColors()[41].Value, clInfoBk);
}

// The localized names are read through the engine's locale, so these tests need the engine started
// first.
class InspLocalized : public testing::Test {
protected:
    void SetUp() override { frEngineStart(); }
    void TearDown() override
    {
        // The hook sits on the locale that frGetLocale returns, not in the fixture, so it is taken
        // off here before the engine stops and does not carry over into another test.
        frGetLocale()->OnLocalize = nullptr;
        frEngineStop();
    }
};

TEST_F(InspLocalized, ShippedStringsAddNothing)
{
    // No hook is set here, so the locale answers with its own strings, and those hold no names.
    TfrVariables names;
    frLoadLocalizedNames(names);
    EXPECT_EQ(names.Count(), 0);
}

TEST_F(InspLocalized, NamesUpToTheFirstEmptyString)
{
    // The hook changes a string in place; for an id it does not list, the text stays as the locale
    // passed it in.
    frGetLocale()->OnLocalize = [](int id, QString& text) {
        if (id == 58001)
            text = QStringLiteral("Active=Attivo");
        else if (id == 58002)
            text = QStringLiteral("Color");  // no "=": nothing
        else if (id == 58003)
            text = QStringLiteral("Font.Name=Carattere=nome");
        else if (id == 58004)
            text = QStringLiteral("Left=") + QString(300, QLatin1Char('x'));
        else if (id == 58005)
            text = QStringLiteral("Top=");
        else if (id == 58006)
            text = QStringLiteral(" ");  // not empty: the walk goes on
        else if (id == 58007)
            text = QStringLiteral("Width=Larghezza");
        else if (id == 58200)
            text = QStringLiteral("Late=Tardi");  // after the shipped table ends: never read
    };
    TfrVariables names;
    frLoadLocalizedNames(names);
    EXPECT_EQ(names.GetVariable(QStringLiteral("Active")).toString(), QStringLiteral("Attivo"));
    // The split is at the first equals sign, so the second one stays part of the value.
    EXPECT_EQ(names.GetVariable(QStringLiteral("Font.Name")).toString(), QStringLiteral("Carattere=nome"));
    // A value is cut to 255 characters; 300 were given.
    EXPECT_EQ(names.GetVariable(QStringLiteral("Left")).toString().size(), 255);
    // A name with nothing after its equals sign is left out and not stored with an empty value.
    EXPECT_EQ(names.IndexOf(QStringLiteral("Top")), -1);
    EXPECT_EQ(names.IndexOf(QStringLiteral("Color")), -1);
    // Found although the string before it is a single blank: a blank adds nothing but does not end
    // the walk as an empty string does.
    EXPECT_EQ(names.GetVariable(QStringLiteral("Width")).toString(), QStringLiteral("Larghezza"));
    EXPECT_EQ(names.IndexOf(QStringLiteral("Late")), -1);
    // Active, Font.Name, Left and Width; the count shows that the skipped strings left no entry
    // behind.
    EXPECT_EQ(names.Count(), 4);
}

}  // namespace
