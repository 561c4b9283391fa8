/*
 * Reads and writes the row id and kind kept in column 0 of the tree's items, and adds, orders,
 * finds and removes nodes on top of them. Adding appends only, so the caller sorts one level or
 * the whole tree once text and kind are set, as the order depends on both. Searches and sorts
 * start at the invisible root, which lets top-level nodes be handled like other children. The
 * nodes carry the state; nothing is kept here between calls.
 */
#include "report/management/QzURptUtil.h"

#include "report/management/QzCRptTreeView.h"

#include <QHash>
#include <QList>
#include <QSignalBlocker>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <functional>

namespace {

QTreeWidgetItem* FindFirst(const QTreeWidget* tree, const std::function<bool(const QTreeWidgetItem*)>& match)
{
    if (!tree)
        return nullptr;
    // Depth first: a child is tested before its own children, and its whole branch before the next
    // sibling. The starting root itself is not tested.
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* parent) -> QTreeWidgetItem* {
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem* child = parent->child(i);
            if (match(child))
                return child;
            if (QTreeWidgetItem* found = walk(child))
                return found;
        }
        return nullptr;
    };
    return walk(tree->invisibleRootItem());
}

void CollectExpanded(QTreeWidgetItem* node, QList<QTreeWidgetItem*>& expanded)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        if (child->isExpanded())
            expanded.append(child);
        // Goes on below collapsed nodes too, so an expanded folder inside a closed one is also put
        // back after a sort.
        CollectExpanded(child, expanded);
    }
}

}  // namespace

int QzRptNodeId(const QTreeWidgetItem* node)
{
    return node ? node->data(0, QzRptIdRole).toInt() : 0;
}

int QzRptNodeKind(const QTreeWidgetItem* node)
{
    if (!node)
        return -1;
    const QVariant kind = node->data(0, QzRptKindRole);
    // A node whose kind was never set must also give -1: a plain toInt would give 0, which is
    // rkFolderCloseLocked.
    return kind.isValid() ? kind.toInt() : -1;
}

void QzRptSetNodeKind(QTreeWidgetItem* node, int kind)
{
    if (!node)
        return;
    node->setData(0, QzRptKindRole, kind);
    if (auto* tree = qobject_cast<TQzRptTreeView*>(node->treeWidget()))
        node->setIcon(0, tree->KindIcon(kind));
}

bool QzRptNodeLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b)
{
    const bool folderA = QzRptIsFolder(QzRptNodeKind(a));
    const bool folderB = QzRptIsFolder(QzRptNodeKind(b));
    if (folderA != folderB)
        return folderA;
    return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
}

QTreeWidgetItem* QzRptAddNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, int id, int kind)
{
    auto* node = new QTreeWidgetItem;
    node->setText(0, text);
    node->setData(0, QzRptIdRole, id);
    if (parent)
        parent->addChild(node);
    else
        tree->addTopLevelItem(node);
    // Only after the node is in the tree: QzRptSetNodeKind takes the image from the node's tree
    // and sets none for a node outside one.
    QzRptSetNodeKind(node, kind);
    return node;
}

void QzRptSortChildren(QTreeWidget* tree, QTreeWidgetItem* parent)
{
    QTreeWidgetItem* root = parent ? parent : tree->invisibleRootItem();
    QList<QTreeWidgetItem*> children;
    children.reserve(root->childCount());
    for (int i = 0; i < root->childCount(); ++i)
        children.append(root->child(i));
    QList<QTreeWidgetItem*> sorted = children;
    std::stable_sort(sorted.begin(), sorted.end(), QzRptNodeLess);
    // The lists compare by pointer, so a level already in order is not taken apart. The stable
    // sort keeps names that differ only in case as they were.
    if (sorted == children)
        return;
    // Taking the nodes out forgets their expansion and the view's current node: both are put back.
    QList<QTreeWidgetItem*> expanded;
    CollectExpanded(root, expanded);
    QTreeWidgetItem* current = tree->currentItem();
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    {
        const QSignalBlocker blocker(tree);
        root->takeChildren();
        root->addChildren(sorted);
        for (QTreeWidgetItem* node : expanded)
            node->setExpanded(true);
    }
    if (current) {
        const QSignalBlocker blocker(tree);
        // NoUpdate moves the current node alone; the selection is rebuilt below from the saved
        // list.
        tree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    }
    tree->clearSelection();
    for (QTreeWidgetItem* node : selected)
        node->setSelected(true);
}

void QzRptSortTree(QTreeWidget* tree)
{
    std::function<void(QTreeWidgetItem*)> sortLevel = [&](QTreeWidgetItem* parent) {
        QzRptSortChildren(tree, parent);
        QTreeWidgetItem* root = parent ? parent : tree->invisibleRootItem();
        // Sorting a child's level does not move the child itself, so the index stays valid during
        // the recursion.
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->childCount() > 0)
                sortLevel(root->child(i));
    };
    sortLevel(nullptr);
}

QTreeWidgetItem* QzRptFindNode(const QTreeWidget* tree, int id, int kind)
{
    return FindFirst(tree, [id, kind](const QTreeWidgetItem* node) {
        return QzRptNodeId(node) == id && QzRptNodeKind(node) == kind;
    });
}

QTreeWidgetItem* QzRptFindFolder(const QTreeWidget* tree, int id)
{
    return FindFirst(tree, [id](const QTreeWidgetItem* node) {
        return QzRptNodeId(node) == id && QzRptIsFolder(QzRptNodeKind(node));
    });
}

void QzRptRemoveNode(QTreeWidget* tree, QTreeWidgetItem* node)
{
    if (!node)
        return;
    QTreeWidgetItem* parent = node->parent() ? node->parent() : tree->invisibleRootItem();
    const int index = parent->indexOfChild(node);
    // Chosen before the delete, while the node still has its place. Index 2 gives the sibling at
    // 1; a first child takes the item above it. The first node of the tree has none, and then no
    // node is made current here.
    QTreeWidgetItem* next = index > 0 ? parent->child(index - 1) : tree->itemAbove(node);
    delete node;
    if (next) {
        tree->setCurrentItem(next);
        tree->scrollToItem(next);
    }
}

QTreeWidgetItem* QzRptFolderOf(QTreeWidgetItem* node)
{
    if (!node)
        return nullptr;
    return QzRptIsFolder(QzRptNodeKind(node)) ? node : node->parent();
}
