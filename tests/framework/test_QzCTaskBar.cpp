// The task bar over real MDI children: one button per window, laid out by the bar's width, shown only with tasks
// while the user wants it, and one button down after every activation.
#include "ShellFixture.h"
#include "controls/RXCtrls.h"
#include "framework/QzCTaskBar.h"

#include <QFontMetrics>
#include <QMdiArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class TaskBarTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        area = new QMdiArea;
        bar = new TQzTaskBar;
        bar->setFixedHeight(31);
        bar->SetBorderWidth(4);
        bar->SetButtonWidth(120);
        layout->addWidget(area, 1);
        layout->addWidget(bar);
        layout->setContentsMargins(0, 0, 0, 0);
        host->resize(600, 400);
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    void TearDown() override
    {
        host.reset();
        ShellTest::TearDown();
    }

    TestChild* Open(const QString& caption)
    {
        auto* child = QzCreateForm<TestChild>(caption);
        QMdiSubWindow* sub = area->addSubWindow(child);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        bar->AddTask(child, -1);
        QApplication::processEvents();
        return child;
    }

    QList<int> DownButtons() const
    {
        QList<int> down;
        for (int i = 0; i < bar->Count(); ++i)
            if (bar->Task(i)->Button()->Down())
                down.append(i);
        return down;
    }

    std::unique_ptr<QWidget> host;
    QMdiArea* area = nullptr;
    TQzTaskBar* bar = nullptr;
};

TEST_F(TaskBarTest, ButtonsSitInSlotsOfTheBarsWidth)
{
    for (int i = 0; i < 4; ++i)
        Open(QStringLiteral("Finestra %1").arg(i));
    ASSERT_EQ(bar->width(), 600);
    const int lefts[] = {5, 125, 245, 365};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar->Task(i)->Button()->geometry(), QRect(lefts[i], 4, 115, 22)) << i;
    Open(QStringLiteral("Finestra 4"));
    Open(QStringLiteral("Finestra 5"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bar->Task(i)->Button()->geometry(), QRect(i * 100 + 5, 4, 95, 22)) << i;
    bar->SetButtonAutosize(true);
    EXPECT_EQ(bar->Task(0)->Button()->height(), 23);
}

// A caption wider than the set width widens the buttons as far as the bar has room; one still cut short shows
// whole in the button's tooltip.
TEST_F(TaskBarTest, ALongCaptionWidensTheButtonsOrBecomesTheTooltip)
{
    const QString caption = QStringLiteral("Anno: 2025/2026 - Classe: 3A - Materia: Matematica");
    Open(caption);
    TRxSpeedButton* button = bar->Task(0)->Button();
    const int text = QFontMetrics(button->font()).horizontalAdvance(caption);
    EXPECT_GT(text, 120);
    EXPECT_GT(button->width(), text) << "the whole caption fits";
    EXPECT_TRUE(button->toolTip().isEmpty());

    // A short caption's button takes the same width.
    TestChild* shortOne = Open(QStringLiteral("Debiti"));
    EXPECT_EQ(bar->Task(1)->Button()->width(), bar->Task(0)->Button()->width()) << "one width for all";
    bar->RemoveTask(shortOne);

    // Too many for the bar: the slots share its width and the cut captions become tooltips.
    for (int i = 0; i < 5; ++i)
        Open(caption + QString::number(i));
    for (int i = 0; i < bar->Count(); ++i) {
        TRxSpeedButton* b = bar->Task(i)->Button();
        EXPECT_LE(b->geometry().right(), bar->width());
        EXPECT_EQ(b->toolTip(), b->text()) << i;
    }
}

TEST_F(TaskBarTest, AWindowAddedTwiceHasOneButton)
{
    TestChild* child = Open(QStringLiteral("Voti"));
    bar->AddTask(child, 0);
    bar->AddTask(nullptr, 0);
    EXPECT_EQ(bar->Count(), 1);
    EXPECT_EQ(bar->findChildren<TRxSpeedButton*>().size(), 1);
}

TEST_F(TaskBarTest, TheBarShowsOnlyWithTasksWhileTheUserWantsIt)
{
    EXPECT_TRUE(bar->isHidden());
    bar->SetShowed(false);
    TestChild* child = Open(QStringLiteral("Voti"));
    EXPECT_TRUE(bar->isHidden());
    bar->SetShowed(true);
    EXPECT_FALSE(bar->isHidden());
    bar->RemoveTask(child);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->Count(), 0);
    bar->SetShowed(false);
    bar->SetShowed(true);
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(TaskBarTest, ANewCaptionReachesTheButtonAtTheNextLayout)
{
    TestChild* child = Open(QStringLiteral("Voti"));
    child->setWindowTitle(QStringLiteral("Voti - 3A"));
    EXPECT_EQ(bar->Task(0)->Button()->text(), QStringLiteral("Voti"));
    host->resize(640, 400);
    QApplication::processEvents();
    EXPECT_EQ(bar->Task(0)->Button()->text(), QStringLiteral("Voti - 3A"));
}

TEST_F(TaskBarTest, OneButtonIsDownAfterEveryActivation)
{
    TestChild* first = Open(QStringLiteral("Voti"));
    TestChild* second = Open(QStringLiteral("Debiti"));
    EXPECT_EQ(DownButtons(), QList<int>{1});

    // A click on the first window's button activates it.
    QTest::mouseClick(bar->Task(0)->Button(), Qt::LeftButton);
    EXPECT_EQ(DownButtons(), QList<int>{0});
    EXPECT_EQ(area->activeSubWindow()->widget(), first);

    // A click on the button that is down leaves it down.
    QTest::mouseClick(bar->Task(0)->Button(), Qt::LeftButton);
    EXPECT_EQ(DownButtons(), QList<int>{0});

    // Activating a window presses its button.
    area->setActiveSubWindow(second->SubWindow());
    EXPECT_EQ(DownButtons(), QList<int>{1});

    // A minimised window comes back from its button.
    first->SubWindow()->showMinimized();
    QTest::mouseClick(bar->Task(0)->Button(), Qt::LeftButton);
    EXPECT_FALSE(first->SubWindow()->isMinimized());
    EXPECT_EQ(area->activeSubWindow()->widget(), first);
    EXPECT_EQ(DownButtons(), QList<int>{0});
}

TEST_F(TaskBarTest, RemovingAWindowLeavesTheOthersButtons)
{
    TestChild* first = Open(QStringLiteral("Voti"));
    Open(QStringLiteral("Debiti"));
    TestChild* third = Open(QStringLiteral("Note"));
    bar->RemoveTask(first);
    ASSERT_EQ(bar->Count(), 2);
    EXPECT_EQ(bar->Task(0)->Button()->text(), QStringLiteral("Debiti"));
    EXPECT_EQ(bar->Task(0)->Button()->x(), 5);
    EXPECT_EQ(bar->Task(1)->Button()->x(), 125);
    // A window destroyed without removal takes its button along.
    delete third->SubWindow();
    EXPECT_EQ(bar->Count(), 1);
    EXPECT_EQ(bar->findChildren<TRxSpeedButton*>().size(), 1);
}

TEST_F(TaskBarTest, TheGlyphComesFromTheImagesAtTheIndex)
{
    TImageList images(16, 16);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    images.Add(red);
    bar->SetImages(&images);
    auto* child = QzCreateForm<TestChild>(QStringLiteral("Voti"));
    area->addSubWindow(child)->show();
    bar->AddTask(child, 0);
    EXPECT_FALSE(bar->Task(0)->Button()->Glyph().isNull());
    auto* other = QzCreateForm<TestChild>(QStringLiteral("Note"));
    area->addSubWindow(other)->show();
    bar->AddTask(other, -1);
    EXPECT_TRUE(bar->Task(1)->Button()->Glyph().isNull());
}

}  // namespace
