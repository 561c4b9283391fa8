#pragma once
// A test installation: a registry naming a temporary main folder with its LIB/ folder, into which a test puts the
// image library the build drew, one of its own, or none.
#include "FrameworkTest.h"
#include "platform/ImageLibrary.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class InstallTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        ASSERT_TRUE(m_registry.isValid() && m_main.isValid());
        RegistryStore::SetFolder(m_registry.path());
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true));
        reg.WriteString(QStringLiteral("MainDir"), m_main.path());
        ASSERT_TRUE(QDir().mkpath(LibDir()));
    }
    void TearDown() override
    {
        RegistryStore::SetFolder({});
        FrameworkTest::TearDown();
    }

    QString MainDir() const { return m_main.path() + u'/'; }
    QString LibDir() const { return MainDir() + QStringLiteral("LIB/"); }
    QString LibraryFile() const { return LibDir() + QStringLiteral("QzLCommon.dll"); }

    static QString BuiltLibrary() { return QStringLiteral(TERVALIS_IMAGE_LIBRARY); }
    void InstallBuiltLibrary() { ASSERT_TRUE(QFile::copy(BuiltLibrary(), LibraryFile())); }
    void InstallLibrary(const ImageLibraryWriter& writer) { ASSERT_TRUE(writer.Save(LibraryFile())); }

private:
    QTemporaryDir m_registry;
    QTemporaryDir m_main;
};
