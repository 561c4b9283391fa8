/*
 * Checks the program's configuration in two halves: the main directory read from the machine's
 * registry, with the folders built on it, and a table of named global values, some of which change
 * the format settings as they are set. Both halves keep what they have read or been given until
 * QzConfig::Finalize drops it, and the next access starts afresh. Tests that try several cases in
 * a row therefore call Finalize between them. The registry itself lives in a temporary folder, so
 * the real settings of the machine are not touched.
 */
#include "framework/QzUConfig.h"

#include "FrameworkTest.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettingsChange.h"
#include "platform/Registry.h"
#include "platform/Variant.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Gives each test an empty registry of its own, so a key that a test has not written is truly
// absent.
class QzUConfigTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its own registry folder.
        ASSERT_TRUE(m_registry.isValid());
        RegistryStore::SetFolder(m_registry.path());
    }
    void TearDown() override
    {
        // The store lets go of the folder here, before the fixture is destroyed and m_registry
        // deletes it from the disk.
        RegistryStore::SetFolder({});
        FrameworkTest::TearDown();
    }

    static void WriteMainDir(const QString& value)
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        // The second argument creates the key when it is absent, as it is at the start of each
        // test. ASSERT_TRUE leaves just this helper, which is why it returns void.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true));
        reg.WriteString(QStringLiteral("MainDir"), value);
    }

private:
    QTemporaryDir m_registry;
};

TEST_F(QzUConfigTest, MainDirGetsATrailingSeparator)
{
    struct Case {
        const char* stored;
        const char* mainDir;
    } cases[] = {
        {"/opt/tervalis", "/opt/tervalis/"},
        {"/opt/tervalis/", "/opt/tervalis/"},
    };
    for (const Case& c : cases) {
        // Drops the directory cached by the case before; without this the second case would be
        // answered with the first one's value.
        QzConfig::Finalize();
        WriteMainDir(QString::fromLatin1(c.stored));
        EXPECT_EQ(QzParam().GetMainDir(), QString::fromLatin1(c.mainDir));
        // The folder names are simply appended to the directory, so they depend on its closing
        // separator: "/opt/tervalis/" and "LIB/" give "/opt/tervalis/LIB/".
        EXPECT_EQ(QzParam().GetLibDir(), QString::fromLatin1(c.mainDir) + QStringLiteral("LIB/"));
        EXPECT_EQ(QzParam().GetEtcDir(), QString::fromLatin1(c.mainDir) + QStringLiteral("ETC/"));
    }
}

TEST_F(QzUConfigTest, MainDirIsReadOnceAndCached)
{
    WriteMainDir(QStringLiteral("/opt/prima"));
    EXPECT_EQ(QzParam().GetMainDir(), QStringLiteral("/opt/prima/"));
    WriteMainDir(QStringLiteral("/opt/dopo"));
    EXPECT_EQ(QzParam().GetMainDir(), QStringLiteral("/opt/prima/"));
    // The folders are derived from the cached directory as well, so they cannot drift away from it
    // after the registry changes.
    EXPECT_EQ(QzParam().GetEtcDir(), QStringLiteral("/opt/prima/ETC/"));
    // Even a removed key is not seen again.
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.DeleteKey(QStringLiteral("\\SOFTWARE\\NorvaCorlano"));
    EXPECT_EQ(QzParam().GetMainDir(), QStringLiteral("/opt/prima/"));
    // A new start of the unit reads again.
    QzConfig::Finalize();
    // The key was removed above, so the fresh read finds nothing and leaves the separator alone.
    EXPECT_EQ(QzParam().GetMainDir(), QStringLiteral("/"));
}

TEST_F(QzUConfigTest, MissingKeyOrValueGivesALoneSeparator)
{
    EXPECT_EQ(QzParam().GetMainDir(), QStringLiteral("/"));
    EXPECT_EQ(QzParam().GetLibDir(), QStringLiteral("/LIB/"));
    EXPECT_EQ(QzParam().GetEtcDir(), QStringLiteral("/ETC/"));

    // The lone separator from the first half is cached by now. Without this call the second half
    // would pass on that and never look at the key that has no MainDir.
    QzConfig::Finalize();
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true));
    reg.WriteString(QStringLiteral("AltroValore"), QStringLiteral("/x"));
    EXPECT_EQ(QzParam().GetMainDir(), QStringLiteral("/"));
}

// The same path and name are written under the current user. The result stays "/" and not
// "/home/utente/", so a user's own entry cannot redirect the program.
TEST_F(QzUConfigTest, MainDirIsAMachineSetting)
{
    TRegistry user;
    user.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(user.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true));
    user.WriteString(QStringLiteral("MainDir"), QStringLiteral("/home/utente"));
    EXPECT_EQ(QzParam().GetMainDir(), QStringLiteral("/"));
}

TEST_F(QzUConfigTest, BuiltInValues)
{
    TQzGlobalValuesManager& values = QzGlobalValues();
    // Fatal, because the loop below asks for items 0 to 5 by index.
    ASSERT_EQ(values.Count(), 6);
    struct Case {
        const char* name;
        QVariant value;
    } cases[] = {
        {"QZP_TransTry", 0},
        {"QZP_TransTryTime", 0},
        {"QZP_WaitForSearch", 0},
        {"QZP_LoginTry", 3},
        {"ImageDLLName", QStringLiteral("QzLCommon.dll")},
        {"UserParamVer", QStringLiteral("1.0.0")},
    };
    for (int i = 0; i < 6; ++i) {
        // The place in the list is checked along with the value, so reordering the built-in values
        // breaks this test.
        EXPECT_EQ(values.Item(i)->Name(), QString::fromLatin1(cases[i].name));
        EXPECT_EQ(values.GetValue(QString::fromLatin1(cases[i].name)), cases[i].value) << cases[i].name;
    }
    EXPECT_EQ(QzImageDLLName(), QStringLiteral("QzLCommon.dll"));
    // The built-in values leave the format settings alone.
    EXPECT_EQ(FormatSettings().DecimalSeparator, TFormatSettings::Italian().DecimalSeparator);
    EXPECT_EQ(FormatSettings().ShortDateFormat, TFormatSettings::Italian().ShortDateFormat);
}

TEST_F(QzUConfigTest, MissingNameIsARangeError)
{
    try {
        QVariant v;
        QzGlobalValues().GetValue(QStringLiteral("QZUP_AnsId"), v);
        // Reached just when GetValue returns normally. An exception of another type is not caught
        // here and fails the test as well.
        FAIL() << "no error";
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Variabile inesistente (QZUP_AnsId)"));
    }
}

TEST_F(QzUConfigTest, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling)
{
    TQzGlobalValuesManager& values = QzGlobalValues();
    // The first spelling used is lower case, and it is the one the entry keeps. The lookups and
    // the second write below use other spellings of the same name.
    values.SetValue(QStringLiteral("qzp_decimalseparator"), QStringLiteral("."));
    EXPECT_EQ(FormatSettings().DecimalSeparator, u'.');
    EXPECT_EQ(values.GetValue(QStringLiteral("QZP_DECIMALSEPARATOR")), QVariant(QStringLiteral(".")));
    const int index = values.IndexOf(QStringLiteral("QZP_DecimalSeparator"));
    // The six built-in values hold places 0 to 5, so a new name is added at 6.
    ASSERT_EQ(index, 6);
    values.SetValue(QStringLiteral("QZP_DECIMALSEPARATOR"), QStringLiteral(","));
    // Still seven: the other spelling found the entry and replaced its value in place.
    EXPECT_EQ(values.Count(), 7);
    EXPECT_EQ(values.Item(index)->Name(), QStringLiteral("qzp_decimalseparator"));
    EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
    // An existing entry keeps its place.
    values.SetValue(QStringLiteral("qzp_logintry"), 5);
    EXPECT_EQ(values.IndexOf(QStringLiteral("QZP_LoginTry")), 3);
    EXPECT_EQ(values.Item(3)->Name(), QStringLiteral("QZP_LoginTry"));
    EXPECT_EQ(values.GetValue(QStringLiteral("QZP_LOGINTRY")), QVariant(5));
}

TEST_F(QzUConfigTest, LocaleEffects)
{
    const TFormatSettings italian = TFormatSettings::Italian();
    // The values show how each is read. A separator takes the first character, untrimmed: "'x"
    // gives the quote and " ." a space, while a value of blanks alone is ignored. 0x105 is 261 and
    // leaves 5, its low byte. The text "4" is converted to a number. Formats such as "ddddd", "tt"
    // and "t" stand for the system's own and are replaced by it.
    struct Case {
        const char* name;
        QVariant value;
        // A std::function and not a plain function pointer, since some of the checks capture the
        // Italian settings to compare with.
        std::function<bool(const TFormatSettings&)> check;
    } cases[] = {
        {"QZP_ShortDateFormat", QStringLiteral("yyyy-mm-dd"),
         [](const TFormatSettings& f) { return f.ShortDateFormat == QStringLiteral("yyyy-mm-dd"); }},
        {"QZP_ShortDateFormat", QStringLiteral("ddddd"),
         [](const TFormatSettings& f) { return f.ShortDateFormat == GetLocaleInfo(LOCALE_SSHORTDATE); }},
        {"QZP_ShortDateFormat", QStringLiteral("dddddd"),
         [](const TFormatSettings& f) { return f.ShortDateFormat == GetLocaleInfo(LOCALE_SSHORTDATE); }},
        {"QZP_LongDateFormat", QStringLiteral("dddddd"),
         [](const TFormatSettings& f) { return f.LongDateFormat == GetLocaleInfo(LOCALE_SLONGDATE); }},
        {"QZP_LongDateFormat", QStringLiteral("d mmmm yyyy"),
         [](const TFormatSettings& f) { return f.LongDateFormat == QStringLiteral("d mmmm yyyy"); }},
        {"QZP_ShortTimeFormat", QStringLiteral("hh.nn"),
         [](const TFormatSettings& f) { return f.ShortTimeFormat == QStringLiteral("hh.nn"); }},
        {"QZP_ShortTimeFormat", QStringLiteral("tt"),
         [&](const TFormatSettings& f) { return f.ShortTimeFormat == italian.ShortTimeFormat; }},
        {"QZP_LongTimeFormat", QStringLiteral("t"),
         [&](const TFormatSettings& f) { return f.LongTimeFormat == italian.LongTimeFormat; }},
        {"QZP_LongTimeFormat", QStringLiteral("hh:nn:ss.zzz"),
         [](const TFormatSettings& f) { return f.LongTimeFormat == QStringLiteral("hh:nn:ss.zzz"); }},
        {"QZP_CurrencyString", QStringLiteral("EUR"),
         [](const TFormatSettings& f) { return f.CurrencyString == QStringLiteral("EUR"); }},
        {"QZP_CurrencyFormat", 3, [](const TFormatSettings& f) { return f.CurrencyFormat == 3; }},
        {"QZP_NegCurrFormat", 0x105, [](const TFormatSettings& f) { return f.NegCurrFormat == 5; }},
        {"QZP_CurrencyDecimals", QStringLiteral("4"), [](const TFormatSettings& f) { return f.CurrencyDecimals == 4; }},
        {"QZP_ThousandSeparator", QStringLiteral("'x"),
         [](const TFormatSettings& f) { return f.ThousandSeparator == u'\''; }},
        {"QZP_DecimalSeparator", QStringLiteral(" ."), [](const TFormatSettings& f) { return f.DecimalSeparator == u' '; }},
        {"QZP_DateSeparator", QStringLiteral("-"), [](const TFormatSettings& f) { return f.DateSeparator == u'-'; }},
        {"QZP_TimeSeparator", QStringLiteral("."), [](const TFormatSettings& f) { return f.TimeSeparator == u'.'; }},
        // Blank values change nothing.
        {"QZP_DecimalSeparator", QStringLiteral("   "),
         [&](const TFormatSettings& f) { return f.DecimalSeparator == italian.DecimalSeparator; }},
        {"QZP_ShortDateFormat", VarNull(),
         [&](const TFormatSettings& f) { return f.ShortDateFormat == italian.ShortDateFormat; }},
        // Names without an effect only store.
        {"QZP_WaitForSearch", 700,
         [&](const TFormatSettings& f) { return f.DecimalSeparator == italian.DecimalSeparator; }},
    };
    for (const Case& c : cases) {
        // Both resets are needed. The format settings live outside the value table, so Finalize
        // alone would leave a changed separator behind and spoil the cases that expect no change.
        ResetFormatSettings();
        QzConfig::Finalize();
        QzGlobalValues().SetValue(QString::fromLatin1(c.name), c.value);
        EXPECT_TRUE(c.check(FormatSettings())) << c.name << " = " << VarToStr(c.value).toStdString();
        // The table keeps the value as given, also where its effect is cut down or ignored: 0x105
        // is read back whole.
        EXPECT_EQ(QzGlobalValues().GetValue(QString::fromLatin1(c.name)), c.value) << c.name;
    }
}

TEST_F(QzUConfigTest, DateFormatValuesTellTheOpenDateEdits)
{
    int told = 0;
    // The listener refers to the local counter, so it has to be unsubscribed before the test
    // returns.
    const int listener = SubscribeFormatSettingsChanged([&] { ++told; });
    // The date formats and the date separator tell the listeners once each. A null date format
    // changes nothing and stays silent, as do the decimal separator and the time format.
    const struct {
        const char* name;
        QVariant value;
        int told;
    } cases[] = {
        {"QZP_ShortDateFormat", QStringLiteral("dd/mm/yy"), 1},
        {"QZP_LongDateFormat", QStringLiteral("d mmmm yyyy"), 1},
        {"QZP_DateSeparator", QStringLiteral("-"), 1},
        {"QZP_ShortDateFormat", VarNull(), 0},
        {"QZP_DecimalSeparator", QStringLiteral("."), 0},
        {"QZP_ShortTimeFormat", QStringLiteral("hh.nn"), 0},
    };
    for (const auto& c : cases) {
        told = 0;
        QzGlobalValues().SetValue(QString::fromLatin1(c.name), c.value);
        EXPECT_EQ(told, c.told) << c.name;
    }
    UnsubscribeFormatSettingsChanged(listener);
}

TEST_F(QzUConfigTest, LocaleEffectsReachTheFormattingRoutines)
{
    QzGlobalValues().SetValue(QStringLiteral("QZP_DecimalSeparator"), QStringLiteral("."));
    // The slash in a date format stands for the date separator and is not copied as it is. With
    // "-" set below, the date comes out as 2024-06-01.
    QzGlobalValues().SetValue(QStringLiteral("QZP_ShortDateFormat"), QStringLiteral("yyyy/mm/dd"));
    QzGlobalValues().SetValue(QStringLiteral("QZP_DateSeparator"), QStringLiteral("-"));
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(DateToStr(EncodeDate(2024, 6, 1)), QStringLiteral("2024-06-01"));
}

TEST_F(QzUConfigTest, NonNumericCurrencyNumberFailsAfterStoring)
{
    // The value is stored first and converted afterwards. When the conversion throws, the table
    // already holds "due" while the number of decimals in use is still the Italian one.
    EXPECT_THROW(QzGlobalValues().SetValue(QStringLiteral("QZP_CurrencyDecimals"), QStringLiteral("due")),
                 Exception);
    EXPECT_EQ(FormatSettings().CurrencyDecimals, TFormatSettings::Italian().CurrencyDecimals);
    EXPECT_EQ(QzGlobalValues().GetValue(QStringLiteral("QZP_CurrencyDecimals")), QVariant(QStringLiteral("due")));
}

TEST_F(QzUConfigTest, ImageLibraryNameFollowsItsValueAndIsClearedAtFinalisation)
{
    QzGlobalValues().SetValue(QStringLiteral("imagedllname"), QStringLiteral("Altre.dll"));
    EXPECT_EQ(QzImageDLLName(), QStringLiteral("Altre.dll"));
    // Blanks do not replace the library name in use, so the earlier one stays.
    QzGlobalValues().SetValue(QStringLiteral("ImageDLLName"), QStringLiteral("  "));
    EXPECT_EQ(QzImageDLLName(), QStringLiteral("Altre.dll"));
    // Finalize drops the changed name and Initialize puts the built-in values back, which is where
    // the default name below comes from.
    QzConfig::Finalize();
    QzConfig::Initialize();
    EXPECT_EQ(QzImageDLLName(), QStringLiteral("QzLCommon.dll"));
}

}  // namespace
