// The report tree's node kinds and node helpers: the predicates over the six kinds, the order (folders first, then
// text without case), re-sorting one level without losing expansion or the current node, and finding nodes.
#include "report/management/QzCRptTreeView.h"
#include "report/management/QzURptUtil.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Checks free helper functions that classify, add, sort and find report nodes, first on bare kind
// numbers and then on a small tree. The fixture tests build their nodes with QzRptAddNode and keep
// the returned pointers. They then sort or search and compare either the pointers or the texts of
// one level. Sorting has to keep the same items alive, because the tests go on using those
// pointers afterwards.
TEST(QzURptUtil, PredicatesOverTheKinds)
{
    struct Case {
        int kind;
        bool locked, unlocked, closed, open, folder, tmpl, custom, report, editable;
    };
    // Each row lists the flags in the member order of Case. Kinds 0 to 3 are folders, where 0 and
    // 1 are locked and 0 and 2 are closed. The row for -1 covers the value QzRptNodeKind gives for
    // a null node, so a missing node answers false to each predicate.
    const Case cases[] = {
        {0, true, false, true, false, true, false, false, false, false},
        {1, true, false, false, true, true, false, false, false, false},
        {2, false, true, true, false, true, false, false, false, true},
        {3, false, true, false, true, true, false, false, false, true},
        {4, false, false, false, false, false, true, false, true, false},
        {5, false, false, false, false, false, false, true, true, true},
        {-1, false, false, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(QzRptIsLocked(c.kind), c.locked);
        EXPECT_EQ(QzRptIsUnlocked(c.kind), c.unlocked);
        EXPECT_EQ(QzRptIsClosed(c.kind), c.closed);
        EXPECT_EQ(QzRptIsOpen(c.kind), c.open);
        EXPECT_EQ(QzRptIsFolder(c.kind), c.folder);
        EXPECT_EQ(QzRptIsTemplate(c.kind), c.tmpl);
        EXPECT_EQ(QzRptIsCustom(c.kind), c.custom);
        EXPECT_EQ(QzRptIsReport(c.kind), c.report);
        EXPECT_EQ(QzRptIsEditable(c.kind), c.editable);
    }
    // A locked folder shows as a refill shows a stored iLocked other than 0.
    EXPECT_EQ(QzRptFolderKind(true), 0);
    // Both folder results are closed kinds: 0 when locked, 2 when not.
    EXPECT_EQ(QzRptFolderKind(false), 2);
    EXPECT_EQ(QzRptReportKind(true), 5);
    EXPECT_EQ(QzRptReportKind(false), 4);
}

class RptNodesTest : public testing::Test {
protected:
    // Reads direct children only, in their current order; a null parent means the top level,
    // reached through the invisible root.
    QStringList Texts(QTreeWidgetItem* parent) const
    {
        QTreeWidgetItem* root = parent ? parent : tree.invisibleRootItem();
        QStringList texts;
        for (int i = 0; i < root->childCount(); ++i)
            texts.append(root->child(i)->text(0));
        return texts;
    }
    // The framework's plain tree: the helpers need no report tree (nor its images).
    TQzTreeView tree;
};

TEST_F(RptNodesTest, SortPutsFoldersFirstThenTextWithoutCase)
{
    QzRptAddNode(&tree, nullptr, QStringLiteral("zeta"), 1, rkTemplate);
    QzRptAddNode(&tree, nullptr, QStringLiteral("Beta"), 2, rkFolderClose);
    QzRptAddNode(&tree, nullptr, QStringLiteral("alfa"), 3, rkCustom);
    QzRptAddNode(&tree, nullptr, QStringLiteral("Zulu"), 4, rkFolderCloseLocked);
    // An open folder ranks with closed and locked ones, so gamma lands between Beta and Zulu. A
    // comparison that minds case would put Zulu before gamma.
    QTreeWidgetItem* gamma = QzRptAddNode(&tree, nullptr, QStringLiteral("gamma"), 5, rkFolderOpen);
    QzRptAddNode(&tree, gamma, QStringLiteral("b"), 6, rkTemplate);
    QzRptAddNode(&tree, gamma, QStringLiteral("A"), 7, rkFolderClose);
    QzRptSortTree(&tree);
    EXPECT_EQ(Texts(nullptr), (QStringList{"Beta", "gamma", "Zulu", "alfa", "zeta"}));
    // QzRptSortTree reaches nested levels too: the children added as b, A come back as A, b.
    EXPECT_EQ(Texts(gamma), (QStringList{"A", "b"}));
    EXPECT_EQ(QzRptNodeId(gamma), 5);
    EXPECT_EQ(QzRptNodeKind(gamma), rkFolderOpen);
    EXPECT_EQ(QzRptNodeKind(nullptr), -1);
}

TEST_F(RptNodesTest, ResortingKeepsExpansionCurrentNodeAndSelection)
{
    QTreeWidgetItem* b = QzRptAddNode(&tree, nullptr, QStringLiteral("B"), 1, rkFolderClose);
    QTreeWidgetItem* inner = QzRptAddNode(&tree, b, QStringLiteral("Interna"), 2, rkFolderClose);
    QTreeWidgetItem* report = QzRptAddNode(&tree, inner, QStringLiteral("Report"), 3, rkTemplate);
    // Qt forgets the expansion of an item and its descendants when the item is taken out of the
    // tree, so a sort that moves items that way must restore both B and the nested Interna.
    b->setExpanded(true);
    inner->setExpanded(true);
    tree.setCurrentItem(report);
    ASSERT_EQ(tree.Selected(), report);
    // A new node that sorts before the others moves them all.
    QzRptAddNode(&tree, nullptr, QStringLiteral("A"), 4, rkFolderClose);
    QzRptSortChildren(&tree, nullptr);
    EXPECT_EQ(Texts(nullptr), (QStringList{"A", "B"}));
    EXPECT_TRUE(b->isExpanded());
    EXPECT_TRUE(inner->isExpanded());
    EXPECT_EQ(tree.Selected(), report);
    // Exactly one row may be selected after the move; comparing the current node alone would miss
    // an extra selected row.
    EXPECT_EQ(tree.selectedItems(), QList<QTreeWidgetItem*>{report});
}

TEST_F(RptNodesTest, FindByIdAndKindInTreeOrder)
{
    // Folder 7 and template 7 are different rows.
    QTreeWidgetItem* folder = QzRptAddNode(&tree, nullptr, QStringLiteral("Cartella"), 7, rkFolderCloseLocked);
    QTreeWidgetItem* nested = QzRptAddNode(&tree, folder, QStringLiteral("Dentro"), 8, rkFolderOpen);
    QTreeWidgetItem* tmpl = QzRptAddNode(&tree, nested, QStringLiteral("Modello"), 7, rkTemplate);
    QTreeWidgetItem* custom = QzRptAddNode(&tree, nullptr, QStringLiteral("Senza cartella"), 7, rkCustom);
    EXPECT_EQ(QzRptFindNode(&tree, 7, rkTemplate), tmpl);
    EXPECT_EQ(QzRptFindNode(&tree, 7, rkCustom), custom);
    // QzRptFindNode matches the kind exactly: folder 7 is locked, so asking for the unlocked
    // closed kind finds nothing. QzRptFindFolder below accepts the locked folder 7 and the open
    // folder 8 alike.
    EXPECT_EQ(QzRptFindNode(&tree, 7, rkFolderClose), nullptr);
    EXPECT_EQ(QzRptFindFolder(&tree, 7), folder);
    EXPECT_EQ(QzRptFindFolder(&tree, 8), nested);
    EXPECT_EQ(QzRptFindFolder(&tree, 9), nullptr);
    // A folder is its own folder, a report gives the folder that holds it, and a top-level report
    // or a null node gives null.
    EXPECT_EQ(QzRptFolderOf(tmpl), nested);
    EXPECT_EQ(QzRptFolderOf(nested), nested);
    EXPECT_EQ(QzRptFolderOf(custom), nullptr);
    EXPECT_EQ(QzRptFolderOf(nullptr), nullptr);
}

}  // namespace
