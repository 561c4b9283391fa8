// Test main: one QApplication for the whole run, platform state reset before each test.
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

namespace {
class ResetEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { TestSupport::ResetPlatformState(); }
};

#if defined(__SANITIZE_ADDRESS__)
// Firebird unloads its engine plugins at exit, before the leak check runs; the check then reads their thread-local
// storage where nothing is mapped and stops with a fatal error. Kept loaded, their storage stays valid.
void KeepFirebirdPluginsLoaded()
{
    for (const char* name : {"libEngine12.so", "libEngine13.so", "libfbintl.so"})
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif
}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing a test does may reach the user's own registry or settings.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("TERVALIS_REGISTRY", home.filePath(QStringLiteral("registry")).toLocal8Bit());
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetEachTest);
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    KeepFirebirdPluginsLoaded();
#endif
    return result;
}
