// The report options written back to the report, and the password asked twice when protection is switched on.
#include "report/designer/core/FR_DsgDocOpt.h"

#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The report lives strictly inside the engine's start and stop: it is destroyed first, then the
// registries are cleared, then the engine stops.
class DsgDocOptTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        report = std::make_unique<TfrReport>();
    }
    void TearDown() override
    {
        report.reset();
        frClearRegistries();
        frEngineStop();
    }
    std::unique_ptr<TfrReport> report;
};

TEST_F(DsgDocOptTest, FilledAndWrittenBack)
{
    report->PrintToDefault = true;
    report->DoublePass = true;
    report->ReportComment = QStringLiteral("Scrutinio");
    report->ReportVersionMajor = QStringLiteral("2");
    TfrDocOptValues v;
    frDocOptFill(*report, v);
    // This option is the opposite of PrintToDefault: true in the report fills false here, and the
    // true set below is written back as false.
    EXPECT_FALSE(v.SelectPrinterOnLoad);
    EXPECT_TRUE(v.DoublePass);
    EXPECT_EQ(v.Comment, QStringLiteral("Scrutinio"));
    EXPECT_EQ(v.Major, QStringLiteral("2"));
    // The creation date was not set by the test, yet it is filled with some text.
    EXPECT_FALSE(v.Created.isEmpty());
    v.SelectPrinterOnLoad = true;
    v.DoublePass = false;
    v.Name = QStringLiteral("Pagella");
    v.Author = QStringLiteral("Docente");
    v.Build = QStringLiteral("7");
    // No password prompt is needed because v.Protected is still false.
    frDocOptApply(*report, v, nullptr);
    EXPECT_FALSE(report->PrintToDefault);
    EXPECT_FALSE(report->DoublePass);
    EXPECT_EQ(report->ReportName, QStringLiteral("Pagella"));
    EXPECT_EQ(report->ReportAutor, QStringLiteral("Docente"));
    EXPECT_EQ(report->ReportVersionBuild, QStringLiteral("7"));
    EXPECT_FALSE(report->ReportPasswordProtected);
}

struct PasswordCase {
    const char* what;
    std::optional<QString> first, second;  // none: cancelled
    bool protectedAfter;
    // The password and the number of prompts expected afterwards; an empty password means none was
    // kept.
    const char* password;
    int asked;
};

class DsgDocOptPasswordTest : public DsgDocOptTest, public testing::WithParamInterface<PasswordCase> {};

TEST_P(DsgDocOptPasswordTest, AskedTwice)
{
    const PasswordCase& c = GetParam();
    // An old password left over while protection is off must neither be offered in the prompt nor
    // survive a failed attempt.
    report->ReportPassword = QStringLiteral("vecchia");
    TfrDocOptValues v;
    frDocOptFill(*report, v);
    v.Protected = true;
    int asked = 0;
    bool confirmSeen = false;
    // The prompt starts with an empty text both times, so the first answer is not shown when it
    // has to be repeated. Returning false stands for cancelling.
    frDocOptApply(*report, v, [&](QString& text, bool confirm) {
        ++asked;
        EXPECT_TRUE(text.isEmpty());
        confirmSeen = confirm;
        const std::optional<QString>& answer = confirm ? c.second : c.first;
        if (answer)
            text = *answer;
        return answer.has_value();
    });
    EXPECT_EQ(asked, c.asked);
    // The confirming prompt comes last and only after the first was answered, so it was seen
    // exactly when two prompts were made.
    EXPECT_EQ(confirmSeen, c.asked == 2);
    EXPECT_EQ(report->ReportPasswordProtected, c.protectedAfter);
    // The outcome is also written back to the values, so they show protection as off after a
    // refusal.
    EXPECT_EQ(v.Protected, c.protectedAfter);
    EXPECT_EQ(report->ReportPassword, QLatin1String(c.password));
}

// For "Different", voti and then vote give two prompts, no protection and an empty password. A
// cancelled first prompt ends the matter after one.
INSTANTIATE_TEST_SUITE_P(
    Answers, DsgDocOptPasswordTest,
    testing::Values(PasswordCase{"Equal", QStringLiteral("voti"), QStringLiteral("voti"), true, "voti", 2},
                    PasswordCase{"Different", QStringLiteral("voti"), QStringLiteral("vote"), false, "", 2},
                    PasswordCase{"SecondCancelled", QStringLiteral("voti"), std::nullopt, false, "", 2},
                    PasswordCase{"FirstCancelled", std::nullopt, std::nullopt, false, "", 1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DsgDocOptTest, AlreadyProtectedAsksNothingAndSwitchingOffClearsThePassword)
{
    report->ReportPasswordProtected = true;
    report->ReportPassword = QStringLiteral("voti");
    TfrDocOptValues v;
    frDocOptFill(*report, v);
    int asked = 0;
    // This prompt would accept at once with an unchanged text, so a needless call would show both
    // in the count and in the password.
    const auto ask = [&](QString&, bool) { return ++asked, true; };
    frDocOptApply(*report, v, ask);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(report->ReportPassword, QStringLiteral("voti"));
    // Switching protection off needs no prompt, and it must not leave the old password in the
    // report.
    v.Protected = false;
    frDocOptApply(*report, v, ask);
    EXPECT_FALSE(report->ReportPasswordProtected);
    EXPECT_TRUE(report->ReportPassword.isEmpty());
}

}  // namespace
