// The framework's tree view (refresh between its two events, F5) and the report tree that a report command gets
// from the factory report management enters: a fake one here records what the container does with it.
#include "ShellFixture.h"
#include "controls/ImgList.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCAtt.h"
#include "framework/QzCTreeView.h"
#include "framework/QzCWoalCont.h"
#include "framework/QzMAttivazioni.h"
#include "tests/support/TestHelpers.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Runs a tree view's refresh and its F5 key, then the build of a report command, and compares
// ordered string logs with the expected ones. In this fixture both refresh handlers append to one
// list, so a single comparison shows which handler ran first and which node each was given. The
// report tests further down use the same idea: a fake tree made by a factory logs the calls it
// gets, with its parent at that moment, so the order of the container's steps can be read from the
// list.
class TreeViewTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        tree.BeforeRefresh = [this](QObject* sender, QTreeWidgetItem* node) {
            // The handler gets the tree itself as sender, so one handler could serve several
            // trees.
            EXPECT_EQ(sender, &tree);
            events.append(QStringLiteral("before:") + Text(node));
        };
        tree.AfterRefresh = [this](QObject* sender, QTreeWidgetItem* node) {
            EXPECT_EQ(sender, &tree);
            events.append(QStringLiteral("after:") + Text(node));
        };
        root = new QTreeWidgetItem(&tree, {QStringLiteral("Cartella")});
        // The leaf hangs under root, not under the tree, so the tree has one top-level item and
        // root has one child. The refresh test counts both to show that nothing was added or lost.
        leaf = new QTreeWidgetItem(root, {QStringLiteral("Report")});
        tree.resize(200, 200);
    }
    // With nothing selected the events carry a null node; "none" keeps that case readable in the
    // log instead of dereferencing it.
    static QString Text(QTreeWidgetItem* node) { return node ? node->text(0) : QStringLiteral("none"); }

    TQzTreeView tree;
    QTreeWidgetItem* root = nullptr;
    QTreeWidgetItem* leaf = nullptr;
    QStringList events;
};

TEST_F(TreeViewTest, RefreshPassesTheSameNodeToBothEventsAndChangesNothing)
{
    tree.setCurrentItem(leaf);
    tree.Refresh();
    EXPECT_EQ(events, (QStringList{QStringLiteral("before:Report"), QStringLiteral("after:Report")}));
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(root->childCount(), 1);
    EXPECT_EQ(tree.currentItem(), leaf);
}

// One key press: whether root is selected first, the modifiers held, and the two log entries
// joined by a space.
struct F5Case {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool select;
    const char* expected;
};

// gtest finds this by argument lookup and prints the case name; without it a failure would show
// the struct's raw bytes.
void PrintTo(const F5Case& c, std::ostream* os)
{
    *os << c.name;
}

class F5Table : public TreeViewTest, public ::testing::WithParamInterface<F5Case> {};

TEST_P(F5Table, RefreshesWithAnyModifiers)
{
    const F5Case& c = GetParam();
    if (c.select)
        tree.setCurrentItem(root);
    // The key event goes straight to the tree, so the test needs neither a shown window nor
    // keyboard focus.
    QTest::keyClick(&tree, Qt::Key_F5, c.modifiers);
    EXPECT_EQ(events.join(u' '), QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Keys, F5Table,
                         ::testing::Values(F5Case{"NoSelection", Qt::NoModifier, false, "before:none after:none"},
                                           F5Case{"Selected", Qt::NoModifier, true, "before:Cartella after:Cartella"},
                                           F5Case{"Ctrl", Qt::ControlModifier, true, "before:Cartella after:Cartella"},
                                           F5Case{"ShiftAlt", Qt::ShiftModifier | Qt::AltModifier, false,
                                                  "before:none after:none"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fill that selects another node: the after event reads the selection again.
class SelectingTree : public TQzTreeView {
public:
    // Refresh calls FillTree between its two events, so a selection made or an exception thrown
    // here lands exactly between them.
    QTreeWidgetItem* target = nullptr;
    bool fail = false;
    void FillTree() override
    {
        if (fail)
            throw std::runtime_error("fill failed");
        setCurrentItem(target);
    }
};

TEST_F(FrameworkTest, AfterRefreshReadsTheSelectionAgainAndAFailedFillSkipsIt)
{
    SelectingTree tree;
    auto* a = new QTreeWidgetItem(&tree, {QStringLiteral("a")});
    auto* b = new QTreeWidgetItem(&tree, {QStringLiteral("b")});
    QStringList events;
    // A null node would leave the bare sign, '<' for before and '>' for after, which no expected
    // list contains.
    tree.BeforeRefresh = [&](QObject*, QTreeWidgetItem* n) { events.append(u'<' + (n ? n->text(0) : QString())); };
    tree.AfterRefresh = [&](QObject*, QTreeWidgetItem* n) { events.append(u'>' + (n ? n->text(0) : QString())); };
    tree.setCurrentItem(a);
    tree.target = b;
    // With a selected, the before event logs "<a"; the fill then selects b, and the after event
    // logs ">b". A node remembered from the start would give ">a".
    tree.Refresh();
    EXPECT_EQ(events, (QStringList{QStringLiteral("<a"), QStringLiteral(">b")}));
    events.clear();
    tree.fail = true;
    // The exception leaves Refresh unchanged in type. b is still selected from the first run, so
    // the log holds "<b" and no after entry.
    EXPECT_THROW(tree.Refresh(), std::runtime_error);
    EXPECT_EQ(events, QStringList{QStringLiteral("<b")});
}

// ---- the report tree of a report command

class FakeReportTree : public TQzRptTreeViewIntf {
public:
    // The list is held by reference and belongs to the fixture, so it has to outlive the tree.
    explicit FakeReportTree(QStringList& calls) : m_calls(calls)
    {
        m_calls.append(QStringLiteral("create parent=%1").arg(parent() ? QStringLiteral("some") : QStringLiteral("none")));
    }
    void SetActivation(TQzAttReport* activation) override
    {
        // Logging the parent here shows that the container puts the tree into its header before
        // handing over the activation.
        m_activation = activation;
        m_calls.append(QStringLiteral("activation parent=") + ParentName());
    }
    void SetCodAppl(const QString& code) override
    {
        m_code = code;
        m_calls.append(QStringLiteral("code=") + code);
    }
    TQzAttReport* Activation() const { return m_activation; }
    QString Code() const { return m_code; }

private:
    QString ParentName() const
    {
        return qobject_cast<TmxOutlookBarHeader*>(parentWidget()) ? QStringLiteral("header") : QStringLiteral("other");
    }
    QStringList& m_calls;
    TQzAttReport* m_activation = nullptr;
    QString m_code;
};

// A built module with one page and one report command, for checking what the container does with
// the factory's tree. Build is left to the tests, since the factory must be set before it.
class ReportTreeTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallBuiltLibrary();
        module.reset(QzCreateForm<TdmQzAttivazioni>());
        CreateMain();
        module->SetOutlookBar(main->mxOLBar);
        page = new TQzApgPage(module.get());
        page->SetCaption(QStringLiteral("Stampe"));
        report = new TQzAttReport(module.get());
        report->SetCaption(QStringLiteral("Report"));
        report->SetCodAppl(QStringLiteral("QID"));
        report->SetParentPage(page);
    }
    void TearDown() override
    {
        // The factory is global and its lambda captures the fixture, so it is cleared before the
        // fixture goes; otherwise a later test could call into a dead object.
        QzSetRptTreeFactory({});
        main.reset();
        module.reset();
        ShellTest::TearDown();
    }

    std::unique_ptr<TdmQzAttivazioni> module;
    TQzApgPage* page = nullptr;
    TQzAttReport* report = nullptr;
    QStringList calls;
};

// A missing factory is no error: the command just has no control, while its page keeps the header
// and the menu keeps both levels, "Stampe" with "Report" below it.
TEST_F(ReportTreeTest, WithoutAFactoryAReportCommandGetsNoControl)
{
    module->Build();
    EXPECT_EQ(report->Control(), nullptr);
    EXPECT_EQ(main->mxOLBar->GetHeaderCount(), 1);
    // Its entry is still made.
    ASSERT_EQ(main->miApplBar->actions().size(), 1);
    ASSERT_NE(main->miApplBar->actions().first()->menu(), nullptr);
    EXPECT_EQ(main->miApplBar->actions().first()->menu()->actions().first()->text(), QStringLiteral("Report"));
}

TEST_F(ReportTreeTest, TreeFillsItsHeaderRunsOnDoubleClickAndFollowsTheCode)
{
    QzSetRptTreeFactory([this] { return new FakeReportTree(calls); });
    QStringList runs;
    report->BeforeExecute = [&](TQzCustomAtt* sender, bool&) { runs.append(QStringLiteral("before")); };
    report->AfterExecute = [&](QObject*) { runs.append(QStringLiteral("after:%1").arg(report->GetInstanceCount())); };
    module->Build();

    // The fake declares no Q_OBJECT, so qobject_cast can't be used to reach it.
    auto* tree = dynamic_cast<FakeReportTree*>(report->Control());
    ASSERT_NE(tree, nullptr);
    // Creation has no parent, the activation arrives once the header is the parent, and the code
    // comes last.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("create parent=none"), QStringLiteral("activation parent=header"),
                                  QStringLiteral("code=QID")}));
    EXPECT_EQ(tree->Activation(), report);
    EXPECT_EQ(tree->parentWidget(), page->Control());
    EXPECT_EQ(QzTagOf(tree), report);

    // Filling the header's body below its strip, as the header grows.
    main->resize(900, 700);
    main->show();
    // Layout happens through events, so the geometry below is checked only after they are
    // processed.
    QApplication::processEvents();
    auto* header = qobject_cast<TmxOutlookBarHeader*>(page->Control());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(tree->geometry(), header->contentsRect());
    EXPECT_GT(tree->height(), 100);
    EXPECT_TRUE(tree->isVisible());

    // Item views take mouse input on their viewport, not on the outer widget. The run is counted
    // while it lasts: the after handler sees 1, and the count is back to 0 when the click returns.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(runs, (QStringList{QStringLiteral("before"), QStringLiteral("after:1")}));
    EXPECT_EQ(report->GetInstanceCount(), 0);

    report->SetCodAppl(QStringLiteral("QOV"));
    EXPECT_EQ(tree->Code(), QStringLiteral("QOV"));
    EXPECT_EQ(calls.last(), QStringLiteral("code=QOV"));

    // Unbuilt, the tree goes and the setter reaches nothing.
    QPointer<QWidget> guard = tree;
    module->Container()->Unbuild();
    EXPECT_TRUE(guard.isNull());
    report->SetCodAppl(QStringLiteral("ALTRO"));
    EXPECT_EQ(report->CodAppl(), QStringLiteral("ALTRO"));
}

// Execute works without a build. When the before handler clears its flag, the after handler is
// skipped and the instance count stays at 0.
TEST_F(ReportTreeTest, RefusedReportRunDoesNotCount)
{
    report->BeforeExecute = [](TQzCustomAtt*, bool& canContinue) { canContinue = false; };
    int after = 0;
    report->AfterExecute = [&](QObject*) { ++after; };
    report->Execute();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(report->GetInstanceCount(), 0);
}

}  // namespace
