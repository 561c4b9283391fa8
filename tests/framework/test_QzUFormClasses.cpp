// The framework's class registry: window factories by class name.
#include "framework/QzUFormClasses.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(QzFormClassesTest, NamesIgnoreAsciiCaseAndCanBeReplaced)
{
    QzClearClasses();
    int made = 0;
    QzRegisterClass(QStringLiteral("TfmUno"), [&](QObject*) -> QWidget* {
        ++made;
        return nullptr;
    });
    QzRegisterClass(QStringLiteral("TfmDue"), [](QObject*) -> QWidget* { return nullptr; });
    EXPECT_TRUE(static_cast<bool>(QzGetClass(QStringLiteral("TFMUNO"))));
    EXPECT_EQ(QzRegisteredClassName(QStringLiteral("tfmuno")), QStringLiteral("TfmUno"));
    EXPECT_FALSE(static_cast<bool>(QzGetClass(QStringLiteral("TfmTre"))));
    EXPECT_FALSE(static_cast<bool>(QzGetClass(QString::fromUtf8("TfmÜno"))));
    QzGetClass(QStringLiteral("tFMuNO"))(nullptr);
    EXPECT_EQ(made, 1);
    // The same name again replaces the factory and keeps one entry, spelt as last registered.
    QzRegisterClass(QStringLiteral("TFMUNO"), [](QObject*) -> QWidget* { return nullptr; });
    EXPECT_EQ(QzRegisteredClasses(), (QStringList{"TFMUNO", "TfmDue"}));
    QzUnRegisterClass(QStringLiteral("tfmdue"));
    EXPECT_EQ(QzRegisteredClasses(), QStringList{"TFMUNO"});
    QzClearClasses();
    EXPECT_TRUE(QzRegisteredClasses().isEmpty());
}

}  // namespace
