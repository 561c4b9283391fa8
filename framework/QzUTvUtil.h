#pragma once
// Fills a tree view from a self-referencing query: column 0 the row's integer id, column 1 the parent's id (0 or
// Null for a root), column 2 the node's text.
#include <QVariant>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class TDataSet;

// Called for every new node with the query on the node's row and the node's data (empty); the data it leaves
// is stored in the node (column 0, Qt::UserRole). A node's children are the rows whose parent id equals the
// integer in its data, so a node left without data gets no children.
using TQzFillTreeCallback = std::function<void(QTreeWidgetItem* node, TDataSet* query, QVariant& data)>;

// Removes every node, then adds the roots in query order and, root by root, each node's children in query order
// followed by their subtrees. Without a callback a node's data is the row's id. A row is placed once: rows that
// point to themselves or form a cycle are not shown again. A closed query is opened and closed again (also on
// failure); an open one stays open.
void FillTreeViewFromQuery(QTreeWidget* tree, TDataSet* query, const TQzFillTreeCallback& callback = {});
