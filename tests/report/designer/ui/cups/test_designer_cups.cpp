// The designer's page options over a real print queue (a private CUPS scheduler whose driver offers three paper
// sources): the "Alimentazione" tab lists the queue's sources, shows the page's, and stores the one chosen. With
// TERVALIS_SHOT_DIR set the dialog is also saved as a screenshot there.
#include "report/designer/ui/FR_pgopt.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/ui/FR_PrntrQt.h"
#include "tests/report/designer/ui/DsgWindowFixture.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/ScreenShots.h"
#include "tests/support/TestHelpers.h"

#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using TestSupport::PrivateCups;

class DesignerCupsTest : public DsgWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cups.Start(false,
                               QStringLiteral("*OpenUI *InputSlot/Media Source: PickOne\n"
                                              "*OrderDependency: 20 AnySetup *InputSlot\n*DefaultInputSlot: Upper\n"
                                              "*InputSlot Upper/Vassoio superiore: \"<</MediaPosition 0>>setpagedevice\"\n"
                                              "*InputSlot Tray2/Vassoio 2: \"<</MediaPosition 1>>setpagedevice\"\n"
                                              "*InputSlot Manual/Alimentazione manuale: \"<</MediaPosition 2>>setpagedevice\"\n"
                                              "*CloseUI: *InputSlot\n")))
            << "the private scheduler did not start";
        cups.Use();
        frInstallQtPrinter();
        DsgWindowTest::SetUp();
    }
    void TearDown() override
    {
        DsgWindowTest::TearDown();
        frPrinterBackendFactory = nullptr;
        PrivateCups::Leave();
    }
    PrivateCups cups;
    TestSupport::ModalRunRecorder runs;
};

TEST_F(DesignerCupsTest, PageOptionsListTheQueuesSourcesAndStoreTheChosenOne)
{
    ASSERT_EQ(frPrinter->Printers.value(frPrinter->PrinterIndex), QStringLiteral("tvlaser"));
    TfrPage* page = report->Pages.Add();
    page->ChangePaper(9, 0, 0, 256, 0);  // tray 2
    ASSERT_EQ(page->pgBin, 256);
    Open();

    runs.Drive([&](QObject* w) {
        auto* form = qobject_cast<TfrPgoptForm*>(w);
        EXPECT_NE(form, nullptr);
        if (!form)
            return 0;
        QStringList items;
        for (int i = 0; i < form->BinList->count(); ++i)
            items.append(form->BinList->item(i)->text());
        EXPECT_EQ(items, (QStringList{QStringLiteral("Default"), QStringLiteral("Vassoio superiore"),
                                      QStringLiteral("Vassoio 2"), QStringLiteral("Alimentazione manuale")}));
        EXPECT_EQ(form->BinList->currentRow(), 2);  // the page's source
        form->TabControl->setCurrentIndex(3);
        EXPECT_EQ(form->TabControl->tabText(3), QStringLiteral("Alimentazione"));
        // Shown as the user sees it (off screen when headless), so that the click lands on the item.
        form->move(40, 40);
        form->show();
        TestSupport::Settle();
        QListWidgetItem* manual = form->BinList->item(3);
        QTest::mouseClick(form->BinList->viewport(), Qt::LeftButton, {},
                          form->BinList->visualItemRect(manual).center());
        EXPECT_EQ(form->BinList->currentRow(), 3);
        TestSupport::Settle();
        TestSupport::Shot(QStringLiteral("pgopt-alimentazione"));
        return 1;
    });
    designer->PgB3->click();
    EXPECT_EQ(page->pgBin, 4);  // the manual feed
    EXPECT_TRUE(report->Modified);

    // Back to the default source: the page stores it as such.
    runs.Drive([](QObject* w) {
        auto* form = qobject_cast<TfrPgoptForm*>(w);
        if (form)
            form->BinList->setCurrentRow(0);
        return 1;
    });
    designer->PgB3->click();
    EXPECT_EQ(page->pgBin, 0xFFFF);
}

}  // namespace
