/*
 * Exercises a registry kept in INI files, one per root key, under a folder held as shared static
 * state. The fixture points that folder at its own temporary directory before each test, so keys
 * and values pass through real files. Values are written through one TRegistry and read through
 * another, which proves that they reached the store. TRegIniFile is then checked as a section view
 * over sub-keys, and the last test covers how the folder is chosen.
 */
#include "platform/Registry.h"

#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RegistryTest : public testing::Test {
protected:
    void SetUp() override { RegistryStore::SetFolder(m_dir.path()); }
    // Removed together with the fixture object, so each test starts with an empty store.
    QTemporaryDir m_dir;
};

TEST_F(RegistryTest, ReadsTheMainFolderAsTheInstallerWroteIt)
{
    // The temporary TIniFile is destroyed at the end of this statement, before a TRegistry opens
    // the file. The quotes are part of the written value, and ReadString must strip them.
    TIniFile(RegistryStore::FileOf(HKEY_LOCAL_MACHINE))
        .WriteString(QStringLiteral("SOFTWARE\\NorvaCorlano"), QStringLiteral("MainDir"), QStringLiteral("\"/opt/tervalis/\""));
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\NorvaCorlano\\")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("MainDir")), QStringLiteral("/opt/tervalis/"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("mainDIR")), QStringLiteral("/opt/tervalis/"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Missing")), QString());
    // Opened with KEY_READ, so a write throws.
    EXPECT_THROW(reg.WriteString(QStringLiteral("MainDir"), QStringLiteral("x")), ERegistryException);
    // The other root key is another file.
    TRegistry user;
    EXPECT_FALSE(user.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), false));
}

TEST_F(RegistryTest, TypedValuesRoundTrip)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Tervalis\\Form\\Main"), true));
    // Quotes, a backslash, a line break and an accented letter: characters that could break a
    // line-based file.
    reg.WriteString(QStringLiteral("Text"), QStringLiteral("a \"quoted\" \\ value\r\nwith è"));
    reg.WriteString(QStringLiteral("Empty"), QString());
    // Text that resembles a typed value must still come back as a string.
    reg.WriteString(QStringLiteral("Looks"), QStringLiteral("dword:5"));
    reg.WriteInteger(QStringLiteral("Left"), -12);
    reg.WriteBool(QStringLiteral("Flag"), true);
    reg.WriteBinaryData(QStringLiteral("Bytes"), QByteArray("\x00\x01\xFF", 3));
    reg.CloseKey();

    TRegistry again;
    ASSERT_TRUE(again.OpenKey(QStringLiteral("\\software\\TERVALIS\\form\\main"), false));
    EXPECT_EQ(again.ReadString(QStringLiteral("Text")), QStringLiteral("a \"quoted\" \\ value\r\nwith è"));
    EXPECT_EQ(again.ReadString(QStringLiteral("Empty")), QString());
    // ReadString gives an empty string for a missing value too; only ValueExists tells the two
    // apart.
    EXPECT_TRUE(again.ValueExists(QStringLiteral("Empty")));
    EXPECT_EQ(again.ReadString(QStringLiteral("Looks")), QStringLiteral("dword:5"));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("Left")), -12);
    EXPECT_TRUE(again.ReadBool(QStringLiteral("Flag")));
    EXPECT_EQ(again.ReadBinaryData(QStringLiteral("Bytes")), QByteArray("\x00\x01\xFF", 3));
    EXPECT_EQ(again.GetDataType(QStringLiteral("Left")), TRegDataType::rdInteger);
    EXPECT_EQ(again.GetDataType(QStringLiteral("Text")), TRegDataType::rdString);
    // Typed reads do not convert: a value of the wrong type throws, and so does a missing integer.
    EXPECT_THROW(again.ReadInteger(QStringLiteral("Text")), ERegistryException);
    EXPECT_THROW(again.ReadString(QStringLiteral("Left")), ERegistryException);
    EXPECT_THROW(again.ReadInteger(QStringLiteral("Missing")), ERegistryException);
}

TEST_F(RegistryTest, KeysNestAndDelete)
{
    TRegistry reg;
    ASSERT_TRUE(reg.CreateKey(QStringLiteral("Software\\A\\B1")));
    ASSERT_TRUE(reg.CreateKey(QStringLiteral("Software\\A\\B2\\C")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Software\\A")));   // parent of created keys
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("software\\a\\b2")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\A\\B3")));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\A"), false));
    // Direct children only: C, below B2, is not listed.
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{QStringLiteral("B1"), QStringLiteral("B2")}));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("B2"), false));  // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\A\\B2"));
    reg.CloseKey();
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("Software\\A\\B2")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\A\\B2\\C")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Software\\A\\B1")));
    // The first call removed B2 with its sub-key C, so there is nothing left to delete.
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("Software\\A\\B2")));
}

TEST_F(RegistryTest, RegIniFileViewsSubKeysAsSections)
{
    TRegIniFile ini(QStringLiteral("Software\\ZuvaDaduri\\Tervalis"));
    ini.WriteString(QStringLiteral("Form\\TfrDesignerForm"), QStringLiteral("GrayButtons"), QStringLiteral("1"));
    ini.WriteInteger(QStringLiteral("Form\\TfrDesignerForm"), QStringLiteral("SplitPos"), 75);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Form\\TfrDesignerForm"), QStringLiteral("GrayButtons"), false));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("form\\tfrdesignerform"), QStringLiteral("splitpos"), 0), 75);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Form\\Other"), QStringLiteral("X"), QStringLiteral("def")), QStringLiteral("def"));
    // The values lie in Form\TfrDesignerForm, but only the first level below the opened key is
    // listed.
    EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("Form")});
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Form\\TfrDesignerForm")),
              (QStringList{QStringLiteral("GrayButtons"), QStringLiteral("SplitPos")}));
    ini.DeleteKey(QStringLiteral("Form\\TfrDesignerForm"), QStringLiteral("GrayButtons"));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Form\\TfrDesignerForm"), QStringLiteral("GrayButtons"), false));
    ini.EraseSection(QStringLiteral("Form"));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
}

TEST(RegistryStoreTest, FolderComesFromTheEnvironmentUnlessSet)
{
    qputenv("TERVALIS_REGISTRY", "/tmp/tervalis-env-registry");
    EXPECT_EQ(RegistryStore::Folder(), QStringLiteral("/tmp/tervalis-env-registry"));
    // A folder set here wins over the environment variable, which is still defined.
    RegistryStore::SetFolder(QStringLiteral("/tmp/other"));
    EXPECT_EQ(RegistryStore::FileOf(HKEY_CURRENT_USER), QStringLiteral("/tmp/other/HKEY_CURRENT_USER.ini"));
    // An empty folder drops that choice; with the variable gone as well, the default path applies.
    RegistryStore::SetFolder({});
    qunsetenv("TERVALIS_REGISTRY");
    EXPECT_TRUE(RegistryStore::Folder().endsWith(QStringLiteral("/Tervalis/registry")));
}

}  // namespace
