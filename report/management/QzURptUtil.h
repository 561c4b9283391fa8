#pragma once
// Kinds of the report tree's nodes and the node helpers the tree and its dialogs share. A node keeps its row id
// (folder, template or custom report) and its kind, which is also the index of its image and, for a report, the
// stored report kind.
#include <Qt>

class QString;
class QTreeWidget;
class QTreeWidgetItem;

enum TQzRptKind : int {
    rkFolderCloseLocked = 0, rkFolderOpenLocked = 1, rkFolderClose = 2, rkFolderOpen = 3, rkTemplate = 4,
    rkCustom = 5,
};

// Column 0 roles: the row id (where FillTreeViewFromQuery leaves it) and the kind.
inline constexpr int QzRptIdRole = Qt::UserRole;
inline constexpr int QzRptKindRole = Qt::UserRole + 1;

inline bool QzRptIsLocked(int kind) { return kind == rkFolderCloseLocked || kind == rkFolderOpenLocked; }
inline bool QzRptIsUnlocked(int kind) { return kind == rkFolderClose || kind == rkFolderOpen; }
inline bool QzRptIsClosed(int kind) { return kind == rkFolderCloseLocked || kind == rkFolderClose; }
inline bool QzRptIsOpen(int kind) { return kind == rkFolderOpenLocked || kind == rkFolderOpen; }
inline bool QzRptIsFolder(int kind) { return kind >= rkFolderCloseLocked && kind <= rkFolderOpen; }
inline bool QzRptIsTemplate(int kind) { return kind == rkTemplate; }
inline bool QzRptIsCustom(int kind) { return kind == rkCustom; }
inline bool QzRptIsReport(int kind) { return kind == rkTemplate || kind == rkCustom; }
// What a user may change while templates are read-only: open folders and custom reports.
inline bool QzRptIsEditable(int kind) { return QzRptIsUnlocked(kind) || kind == rkCustom; }
// The closed folder kind of a stored lock flag, as a refill shows it.
inline int QzRptFolderKind(bool locked) { return locked ? rkFolderCloseLocked : rkFolderClose; }
inline int QzRptReportKind(bool custom) { return custom ? rkCustom : rkTemplate; }

int QzRptNodeId(const QTreeWidgetItem* node);
// -1 for no node.
int QzRptNodeKind(const QTreeWidgetItem* node);
// Sets the kind and the image the node's tree gives that kind.
void QzRptSetNodeKind(QTreeWidgetItem* node, int kind);

// Folders before reports, then by text without regard to case.
bool QzRptNodeLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b);

// A new node appended under `parent` (at the root without one); the caller sorts.
QTreeWidgetItem* QzRptAddNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, int id, int kind);
// Puts the children of `parent` (the roots without one) in order; expansion, current node and selection stay.
void QzRptSortChildren(QTreeWidget* tree, QTreeWidgetItem* parent);
// Every level.
void QzRptSortTree(QTreeWidget* tree);

// The first node in tree order with that id and kind; none when there is none.
QTreeWidgetItem* QzRptFindNode(const QTreeWidget* tree, int id, int kind);
// The first folder node (any folder kind) with that id.
QTreeWidgetItem* QzRptFindFolder(const QTreeWidget* tree, int id);
// Removes the node; its previous sibling, else the node above it, becomes the selected one.
void QzRptRemoveNode(QTreeWidget* tree, QTreeWidgetItem* node);
// The node itself for a folder, its parent for a report (none for a report at the root or no node).
QTreeWidgetItem* QzRptFolderOf(QTreeWidgetItem* node);
