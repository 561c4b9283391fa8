/*
 * Checks a field map that keeps names, values and tags in order of insertion, and a holder that
 * converts one value between types. Fields are set by name and read back by index, while the bulk
 * calls work by position over the whole map. Each test builds its own maps, so none depends on
 * another.
 */
#include "framework/QzUFieldValue.h"

#include "FrameworkTest.h"
#include "platform/Exceptions.h"
#include "platform/Variant.h"

#include <gtest/gtest.h>

namespace {

class QzUFieldValueTest : public FrameworkTest {};

// SetValue trims and upper-cases the name before it searches, so the second call finds entry 0
// again: the value goes from 5 to 6, but the tag stays 7. IndexOf ignores case but does not trim,
// so the padded name gives -1.
TEST_F(QzUFieldValueTest, NamesAreTrimmedAndUpperCased)
{
    TQzFieldValue map;
    EXPECT_EQ(map.SetValue(QStringLiteral("  cod_alu "), 5, 7), 0);
    EXPECT_EQ(map.SetValue(QStringLiteral("COD_ALU"), 6, 9), 0);
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.GetName(0), QStringLiteral("COD_ALU"));
    EXPECT_EQ(map.GetValue(0), QVariant(6));
    EXPECT_EQ(map.GetTag(0), 7);
    EXPECT_EQ(map.IndexOf(QStringLiteral("  cod_alu ")), -1);
    EXPECT_EQ(map.IndexOf(QStringLiteral("cod_alu")), 0);
    EXPECT_EQ(map.IndexOf(QStringLiteral("ALTRO")), -1);
    EXPECT_EQ(map.SetValue(QStringLiteral("nome"), QStringLiteral("Rossi")), 1);
    EXPECT_EQ(map.GetNamesText(), QStringLiteral("COD_ALU;NOME"));
}

TEST_F(QzUFieldValueTest, SetNameStoresTheNameAsGiven)
{
    TQzFieldValue map;
    map.SetValue(QStringLiteral("a"), 1);
    map.SetName(0, QStringLiteral("minuscolo"));
    EXPECT_EQ(map.GetName(0), QStringLiteral("minuscolo"));
    EXPECT_EQ(map.IndexOf(QStringLiteral("MINUSCOLO")), 0);
}

// The shape depends on the count: null for no field, the bare value for one, an array from two on.
TEST_F(QzUFieldValueTest, GetValuesByCount)
{
    TQzFieldValue map;
    EXPECT_TRUE(VarIsNull(map.GetValues()));
    map.SetValue(QStringLiteral("a"), 1);
    EXPECT_EQ(map.GetValues(), QVariant(1));
    map.SetValue(QStringLiteral("b"), QStringLiteral("x"));
    const QVariant all = map.GetValues();
    ASSERT_TRUE(VarIsArray(all));
    EXPECT_EQ(all.toList(), (QVariantList{1, QStringLiteral("x")}));
}

TEST_F(QzUFieldValueTest, OneNameRoundTripsItsValue)
{
    TQzFieldValue map;
    map.SetValue(QStringLiteral("a"), 42);
    const QVariant v = map.GetValues();
    // Overwrites the value, so the 42 checked below can only come from SetValues.
    map.SetValueAt(0, 0);
    EXPECT_EQ(map.SetValues(QStringLiteral("a"), v), 1);
    EXPECT_EQ(map.GetValue(0), QVariant(42));
}

// SetValues first adds the names it does not find, then hands out values from index 0 over all
// fields, not just the named ones. With X in the map, name A and values 1, 2 give X=1 and A=2; a
// single value does not fit the two fields, and both become null, X included.
TEST_F(QzUFieldValueTest, SetValuesIsPositionalOverTheWholeMap)
{
    struct Case {
        const char* before;  // names already in the map, with value 1
        const char* names;
        QVariant value;
        QVariantList expected;
    } cases[] = {
        {"", "A;B", VarArrayOf({1, 2}), {1, 2}},
        {"", "A;B", VarArrayOf({1, 2, 3}), {VarNull(), VarNull()}},
        {"", "A;B", 5, {VarNull(), VarNull()}},
        {"", "A", 5, {5}},
        {"", "A;B", VarNull(), {VarNull(), VarNull()}},
        {"X", "A", VarArrayOf({1, 2}), {1, 2}},
        {"X", "A", VarArrayOf({1}), {VarNull(), VarNull()}},
        {"A", "a", 9, {9}},
        {"X", "", 7, {7}},
    };
    for (const Case& c : cases) {
        TQzFieldValue map;
        if (*c.before)
            map.SetValue(QString::fromLatin1(c.before), 1, 4);
        const int count = map.SetValues(QString::fromLatin1(c.names), c.value);
        // Must stop on a wrong count, since the loop indexes the expected list with it.
        ASSERT_EQ(count, c.expected.size()) << c.names;
        for (int i = 0; i < count; ++i) {
            const QVariant got = map.GetValue(i);
            if (VarIsNull(c.expected[i]))
                EXPECT_TRUE(VarIsNull(got)) << c.names << " at " << i;
            else
                EXPECT_EQ(got, c.expected[i]) << c.names << " at " << i;
        }
        if (*c.before) {
            EXPECT_EQ(map.GetTag(0), 4);
        }
    }
}

TEST_F(QzUFieldValueTest, SetAllValuesClearAndDelete)
{
    TQzFieldValue map;
    map.SetValue(QStringLiteral("a"), 1, 1);
    map.SetValue(QStringLiteral("b"), 2, 2);
    map.SetValue(QStringLiteral("c"), 3, 3);
    map.SetAllValues(QStringLiteral("z"));
    EXPECT_EQ(map.GetValues().toList(), (QVariantList{QStringLiteral("z"), QStringLiteral("z"), QStringLiteral("z")}));
    // C moves down from index 2 to 1 and takes its tag 3 along, so an index kept from before a
    // Delete can point to another field.
    map.Delete(1);
    EXPECT_EQ(map.GetNamesText(), QStringLiteral("A;C"));
    EXPECT_EQ(map.GetTag(1), 3);
    map.SetTag(1, 8);
    EXPECT_EQ(map.GetTag(1), 8);
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetNamesText(), QString());
}

// Merge matches by name: A is second in the other map but updates index 0 here. It keeps its tag
// 5, and the new B gets 0, not the other map's 6.
TEST_F(QzUFieldValueTest, MergeTakesValuesAndAddsMissingNamesWithTagZero)
{
    TQzFieldValue map;
    map.SetValue(QStringLiteral("a"), 1, 5);
    TQzFieldValue other;
    other.SetValue(QStringLiteral("b"), 2, 6);
    other.SetValue(QStringLiteral("A"), 10, 7);
    map.Merge(other);
    EXPECT_EQ(map.GetNamesText(), QStringLiteral("A;B"));
    EXPECT_EQ(map.GetValues().toList(), (QVariantList{10, 2}));
    EXPECT_EQ(map.GetTag(0), 5);
    EXPECT_EQ(map.GetTag(1), 0);
}

TEST_F(QzUFieldValueTest, AssignCopiesNamesValuesAndTags)
{
    TQzFieldValue source;
    source.SetValue(QStringLiteral("a"), 1, 11);
    source.SetValue(QStringLiteral("b"), QStringLiteral("due"), 12);
    TQzFieldValue map;
    map.Assign(&source);
    EXPECT_EQ(map.GetNamesText(), QStringLiteral("A;B"));
    EXPECT_EQ(map.GetValues().toList(), (QVariantList{1, QStringLiteral("due")}));
    EXPECT_EQ(map.GetTag(0), 11);
    EXPECT_EQ(map.GetTag(1), 12);

    // Assigning a map to itself must not clear it before the copy.
    map.Assign(&map);
    EXPECT_EQ(map.GetValues().toList(), (QVariantList{1, QStringLiteral("due")}));

    map.Assign(nullptr);
    EXPECT_EQ(map.GetCount(), 2);
}

// In Qt an empty text split at a separator gives one empty name, which must not become a field.
TEST_F(QzUFieldValueTest, AssigningAnEmptyMapAddsNoNamelessField)
{
    TQzFieldValue empty;
    TQzFieldValue map;
    map.Assign(&empty);
    EXPECT_EQ(map.GetCount(), 0);
}

// Text is converted when read, not when set: SetAsString takes "dodici" and AsInteger throws.
TEST_F(QzUFieldValueTest, VariantHolderConversions)
{
    TQzVariant v;
    EXPECT_TRUE(VarIsEmpty(v.Value()));
    EXPECT_EQ(v.AsString(), QString());
    v.SetValue(VarNull());
    EXPECT_EQ(v.AsString(), QString());
    v.SetAsString(QStringLiteral("12"));
    EXPECT_EQ(v.AsInteger(), 12);
    v.SetAsString(QStringLiteral("dodici"));
    EXPECT_THROW(v.AsInteger(), EConvertError);
    v.SetAsInteger(-3);
    EXPECT_EQ(v.AsString(), QStringLiteral("-3"));
    v.SetAsFloat(2.5);
    EXPECT_EQ(v.AsString(), QStringLiteral("2,5"));
    v.SetAsBoolean(true);
    EXPECT_EQ(v.Value(), QVariant(true));
    v.SetAsDateTime(EncodeDate(2024, 6, 1));
    EXPECT_EQ(v.Value().userType(), qMetaTypeId<VarDateTime>());
    EXPECT_EQ(VarAsDateTime(v.Value()), EncodeDate(2024, 6, 1));
    v.SetAsSQLTimeStamp(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    // Date-times count in days, so noon adds 0.5.
    EXPECT_EQ(VarAsDateTime(v.Value()), EncodeDate(2024, 6, 1) + 0.5);
    EXPECT_EQ(TQzVariant(QVariant(7)).AsInteger(), 7);
}

}  // namespace
