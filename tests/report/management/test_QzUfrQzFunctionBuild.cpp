// The framework's report functions in reports the engine builds: a saved and reloaded template shows the words of
// a number, and a database function in a program without a connection ends the build with the engine's one error
// box, its text ending with the clear error, and no pages.
#include "ManagementFixture.h"

#include "platform/ui/MessageBoxWindow.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/ui/FR_ClassUi.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

class QzFunctionBuildTest : public ManagementTest {
protected:
    void SetUp() override
    {
        ManagementTest::SetUp();
        // As the program does: the engine's messages reach the platform's message box.
        frInstallEngineUi();
    }
    void TearDown() override
    {
        frUserHook = {};
        frPaintControlHook = {};
        ManagementTest::TearDown();
    }

    // A template of one page whose master band prints once, with one text object; saved and read back into the
    // report, so the build sees what a template file holds.
    void UseTemplate(const QString& text)
    {
        TfrReport designed;
        TfrPage* page = designed.Pages.Add();
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 20;
        auto* band = new TfrBandView;
        band->SetBandType(frbtMasterData);
        band->Name = QStringLiteral("MasterData1");
        band->SetBounds(0, 100, 700, 20);
        band->FormatText = QStringLiteral("1");
        band->Flags = flBandOnFirstPage | flBandOnLastPage;
        page->Add(band);
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("Importo");
        memo->SetBounds(30, 100, 600, 16);
        memo->Memo = QStringList{text};
        page->Add(memo);
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        designed.SaveTemplateToStream(out);
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        report->LoadTemplateFromStream(in);
        report->ShowProgress = false;
        report->BindParser();
    }
    // The texts of the prepared pages' text objects, one list per page.
    QList<QStringList> PreparedTexts()
    {
        QList<QStringList> pages;
        for (int i = 0; i < report->EMFPages->Count(); ++i) {
            report->EMFPages->LoadPage(i);
            QStringList texts;
            for (TfrView* v : report->EMFPages->Pages(i).Page->Objects())
                if (v->Name == QLatin1String("Importo"))
                    texts.append(v->Memo.join(u'|').remove(QChar(frParagraphMark)));
            report->EMFPages->Pages(i).Page.reset();
            pages.append(texts);
        }
        return pages;
    }
};

TEST_F(QzFunctionBuildTest, TemplateShowsTheWords)
{
    TestSupport::MessageBoxRecorder boxes;
    UseTemplate(QStringLiteral("Euro [QZNUMTOLETTERE(21, 0)] ([qznumtolettere(12.999, 2)])"));
    EXPECT_TRUE(report->PrepareReport());
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(PreparedTexts(), (QList<QStringList>{{QStringLiteral("Euro ventuno (tredici/00)")}}));
}

TEST_F(QzFunctionBuildTest, NoConnectionEndsTheBuildWithTheClearError)
{
    ASSERT_EQ(QzSQLConnection(), nullptr);
    struct Case {
        bool groupSet;
        const char* error;
    };
    const Case cases[] = {
        {false, "Variabile inesistente (QZUP_DwgId)"},
        {true, "SQLConnection property required for this operation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        QzConfig::Finalize();
        if (c.groupSet)
            QzGlobalValues().SetValue(QStringLiteral("QZUP_DwgId"), 6);
        TestSupport::MessageBoxRecorder boxes;
        UseTemplate(QStringLiteral("[QZFIRMA('ds', 'Nome')]"));
        EXPECT_FALSE(report->PrepareReport());
        EXPECT_EQ(report->EMFPages->Count(), 0);
        ASSERT_EQ(boxes.Count(), 1);
        const MessageBoxes::Request& box = boxes.Last();
        EXPECT_EQ(box.caption, QStringLiteral("Errore"));
        EXPECT_EQ(box.icon, MessageBoxes::Icon::Error);
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("Si è verificato un errore durante i calcoli\r")));
        EXPECT_TRUE(box.text.contains(QStringLiteral("\rOggetto: Importo\r")));
        EXPECT_TRUE(box.text.endsWith(QStringLiteral("\r\r") + QString::fromUtf8(c.error)))
            << box.text.toStdString();

        // With a folder for screenshots, the box as the program shows it.
        const QString shots = qEnvironmentVariable("TERVALIS_SHOT_DIR");
        if (c.groupSet && !shots.isEmpty()) {
            QDir().mkpath(shots);
            QTimer grab;
            QObject::connect(&grab, &QTimer::timeout, [&] {
                auto* window = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!window)
                    return;
                grab.stop();
                window->grab().save(shots + QStringLiteral("/building-error-qzfirma.png"));
                window->button(QMessageBox::Ok)->click();
            });
            grab.start(20);
            MessageBoxWindow::Run(box);
        }
    }
}

}  // namespace
