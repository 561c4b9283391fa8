/*
 * Shows report folders and reports in a tree and lets the user drag a report to another folder. A
 * data module fills the nodes and supplies the actions, menu and images, while this widget keeps
 * selection, expansion and folder icons in step. A left press records the drag node, which
 * startDrag, the drag events and DropOn consult; DropOn updates the database row first and moves
 * the node only if that succeeded. A refill saves expansion and selection beforehand and restores
 * them afterwards.
 */
#include "report/management/QzCRptTreeView.h"

#include "controls/ImgList.h"
#include "framework/QzCAtt.h"
#include "framework/QzFVuota.h"
#include "framework/QzUConfig.h"
#include "platform/data/Params.h"
#include "platform/sql/SQLQuery.h"
#include "report/management/QzMRptTreeView.h"
#include "report/management/QzURptUtil.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QStringList>

// ---- moving a report

TQzRptChangeFolder::TQzRptChangeFolder(TSQLConnection* connection) : m_query(std::make_unique<TSQLQuery>())
{
    m_query->SetSQLConnection(connection);
}

TQzRptChangeFolder::~TQzRptChangeFolder() = default;

// Both statements use the same two parameter names, so Move works for either table; in the custom
// table the report id is matched against iYRpcId. A kind that is neither template nor custom
// leaves the previous statement in place.
void TQzRptChangeFolder::SetKind(int kind)
{
    if (QzRptIsTemplate(kind))
        m_query->SetSQL(QStringLiteral("UPDATE TYRpt_RptTemplate SET iYRfoId = :iYRfoId   WHERE iYRptId = :iYRptId"));
    else if (QzRptIsCustom(kind))
        m_query->SetSQL(QStringLiteral("UPDATE TYRpc_RptCustom SET iYRfoId = :iYRfoId   WHERE iYRpcId = :iYRptId"));
}

// Succeeds only when the update reports at least one row, so a report id that matches nothing
// gives false and DropOn leaves the node where it is.
bool TQzRptChangeFolder::Move(int reportId, int folderId)
{
    m_query->Params().ParamByName(QStringLiteral("iYRfoId")).SetAsInteger(folderId);
    m_query->Params().ParamByName(QStringLiteral("iYRptId")).SetAsInteger(reportId);
    return m_query->ExecSQL() > 0;
}

// ---- the tree

TQzRptTreeView::TQzRptTreeView(QWidget* parent) : TQzRptTreeViewIntf(parent)
{
    setObjectName(QStringLiteral("tvQzRptTreeView"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Drops are handled here: the row moves first, then the node.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    m_module = new TdmQzRptTreeView(this);
    m_module->SetConnection(QzSQLConnection());
    m_module->SetTree(this);
    if (!m_popupMenu)
        m_popupMenu = m_module->puRptTreeView;
    if (!m_images)
        SetImages(m_module->ilRptTreeView);
    m_changeFolder = std::make_unique<TQzRptChangeFolder>(QzSQLConnection());
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { NodeExpanded(node, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) { NodeExpanded(node, false); });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { m_module->UpdateActions(Selected()); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { m_module->UpdateActions(Selected()); });
    m_module->UpdateActions(nullptr);
}

TQzRptTreeView::~TQzRptTreeView()
{
    // No action updates while the nodes go.
    disconnect(this, nullptr, this, nullptr);
    // Deleted here while the tree is still whole; left to Qt's clean-up of child objects, it would
    // go only after this class's members and the tree part were destroyed.
    delete m_module;
}

void TQzRptTreeView::SetCodAppl(const QString& code)
{
    m_codAppl = code;
    m_module->SetCodAppl(code);
    Refresh();
}

TQzAttReport* TQzRptTreeView::Activation() const
{
    return m_activation;
}

void TQzRptTreeView::SetActivation(TQzAttReport* activation)
{
    m_activation = activation;
}

QMenu* TQzRptTreeView::PopupMenu() const
{
    return m_popupMenu;
}

void TQzRptTreeView::SetPopupMenu(QMenu* menu)
{
    m_popupMenu = menu;
}

TImageList* TQzRptTreeView::Images() const
{
    return m_images;
}

void TQzRptTreeView::SetImages(TImageList* images)
{
    m_images = images;
    // An icon's position in this list is the node kind KindIcon looks up. A null image list leaves
    // it empty, and KindIcon then gives an empty icon, as it does for a kind outside the list.
    m_icons.clear();
    for (int i = 0; images && i < images->Count(); ++i)
        m_icons.append(QIcon(QPixmap::fromImage(images->Image(i))));
}

QIcon TQzRptTreeView::KindIcon(int kind) const
{
    return m_icons.value(kind);
}

void TQzRptTreeView::FillTree()
{
    TQzRptTreeViewIntf::FillTree();
    TemplateReadOnly = false;
    const QString expansion = ExpansionState();
    QTreeWidgetItem* selected = Selected();
    // Saved as values because the refill may destroy the node. The kind goes with the id:
    // templates and custom reports live in separate tables, so an id alone could match two nodes.
    const QVariant selectedId = selected ? selected->data(0, QzRptIdRole) : QVariant();
    const int selectedKind = selected ? QzRptNodeKind(selected) : -1;
    m_dragNode = QPersistentModelIndex();
    m_module->FillTree();
    // Sorted before the expansion is restored, since RestoreExpansion matches nodes by their
    // position in tree order.
    QzRptSortTree(this);
    if (topLevelItemCount() == 0)
        m_module->UpdateActions(nullptr);
    RestoreExpansion(expansion);
    SelectNode(selectedId, selectedKind);
}

void TQzRptTreeView::SelectNode(const QVariant& data, int kind)
{
    QTreeWidgetItem* node = data.isValid() ? QzRptFindNode(this, data.toInt(), kind) : nullptr;
    if (node) {
        // Showing it may expand its folders, which selects them: the node is selected after.
        scrollToItem(node);
        setCurrentItem(node);
        node->setSelected(true);
    } else {
        setCurrentItem(nullptr);
        clearSelection();
    }
    m_module->UpdateActions(Selected());
}

namespace {

// Every node in tree order (a node, then its children's subtrees).
QList<QTreeWidgetItem*> NodesInOrder(const QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> nodes;
    QList<QTreeWidgetItem*> pending;
    // The pending list is a stack taken from its end, so siblings go in backwards. For A holding B
    // and C, followed by D, it starts as D, A; taking A adds C, B, and the result is A, B, C, D.
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        pending.append(tree->topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeLast();
        nodes.append(node);
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append(node->child(i));
    }
    return nodes;
}

}  // namespace

QString TQzRptTreeView::ExpansionState() const
{
    // One line per node: text, tab, 1 or 0. An open Sales holding a closed Year gives Sales, tab,
    // 1 and then Year, tab, 0.
    QString state;
    for (const QTreeWidgetItem* node : NodesInOrder(this))
        state += node->text(0) + u'\t' + (node->isExpanded() ? u'1' : u'0') + QStringLiteral("\r\n");
    return state;
}

void TQzRptTreeView::RestoreExpansion(const QString& state)
{
    const QStringList lines = state.split(QStringLiteral("\r\n"));
    const QList<QTreeWidgetItem*> nodes = NodesInOrder(this);
    // Expanding here selects nothing: selecting a node inside a closed folder would open that folder too.
    m_restoring = true;
    // Clears the flag however the function is left, an exception included; if it stayed set,
    // NodeExpanded would stop selecting folders.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_restoring};
    // Lines and nodes are paired by position and must agree in text. If A, B, C were saved and the
    // tree is now A, X, B, C, only A can be reopened: X meets B, B meets C, and the last C meets
    // the empty string after the final line break.
    for (int i = 0; i < nodes.size() && i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const int tab = line.indexOf(u'\t');
        if (tab >= 0 && line.left(tab) == nodes.at(i)->text(0) && line.mid(tab + 1, 1) == QLatin1String("1"))
            nodes.at(i)->setExpanded(true);
    }
}

void TQzRptTreeView::NodeExpanded(QTreeWidgetItem* node, bool expanded)
{
    const int kind = QzRptNodeKind(node);
    if (!QzRptIsFolder(kind))
        return;
    // Open kinds are the closed ones plus one.
    const int closed = QzRptFolderKind(QzRptIsLocked(kind));
    // Computed from the locked state rather than by adding to the present kind, so a repeated
    // signal gives the same result.
    QzRptSetNodeKind(node, expanded ? closed + 1 : closed);
    if (m_restoring)
        return;
    // Opened to show a node inside it that is becoming the current one: that node keeps the selection.
    for (QTreeWidgetItem* above = currentItem() ? currentItem()->parent() : nullptr; above; above = above->parent())
        if (above == node)
            return;
    setCurrentItem(node);
}

void TQzRptTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    if (!node) {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
            setCurrentItem(nullptr);
            clearSelection();
        }
        if (event->button() == Qt::LeftButton)
            m_dragNode = QPersistentModelIndex();
        TQzRptTreeViewIntf::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton)
        setCurrentItem(node);
    // A persistent index turns invalid when its row is removed, so a refill between press and drag
    // cannot leave a dangling pointer.
    if (event->button() == Qt::LeftButton)
        m_dragNode = QPersistentModelIndex(indexFromItem(node));
    TQzRptTreeViewIntf::mousePressEvent(event);
}

void TQzRptTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The tree's own handling, the preview, then the event the container set.
    QTreeWidget::mouseDoubleClickEvent(event);
    // trigger does nothing on a disabled action, so the state set by UpdateActions decides whether
    // the preview runs.
    m_module->acPreview->trigger();
    if (OnDblClick)
        OnDblClick(this);
}

void TQzRptTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_popupMenu)
        return;
    m_module->UpdateActions(Selected());
    m_popupMenu->popup(event->globalPos());
    event->accept();
}

bool TQzRptTreeView::CanDrag(const QTreeWidgetItem* node) const
{
    if (!node)
        return false;
    const int kind = QzRptNodeKind(node);
    return QzRptIsReport(kind) && !(QzRptIsTemplate(kind) && TemplateReadOnly);
}

void TQzRptTreeView::startDrag(Qt::DropActions supportedActions)
{
    QTreeWidgetItem* node = itemFromIndex(m_dragNode);
    if (!CanDrag(node)) {
        m_dragNode = QPersistentModelIndex();
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData({m_dragNode}));
    drag->exec(supportedActions & Qt::MoveAction ? Qt::MoveAction : supportedActions, Qt::MoveAction);
}

// The report's present folder is refused because the move would change nothing; a top-level report
// has a null parent, so any folder will do for it.
bool TQzRptTreeView::AcceptsDrop(const QTreeWidgetItem* target) const
{
    const QTreeWidgetItem* dragged = itemFromIndex(m_dragNode);
    return CanDrag(dragged) && target && QzRptIsFolder(QzRptNodeKind(target)) && target != dragged->parent();
}

void TQzRptTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only this tree's own drags (another view's drag carries the same format).
    const bool foreign = event->source() && event->source() != this;
    // Qt sends move events only after an accepted enter, so the target under the pointer is left
    // for dragMoveEvent to check.
    if (!foreign && itemFromIndex(m_dragNode) && event->mimeData()->hasFormat(model()->mimeTypes().value(0)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TQzRptTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptsDrop(itemAt(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TQzRptTreeView::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (!AcceptsDrop(target)) {
        event->ignore();
        return;
    }
    // The node is moved here: the drag must not remove it again.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // A move changes the report's row as a rename does: the same profile, veto and after-event.
    const QPersistentModelIndex targetIndex(indexFromItem(target));
    QzRunGuarded([this, targetIndex] {
        m_module->RunCommand(TdmQzRptTreeView::raRename, [this, targetIndex] { return DropOn(targetIndex); });
    });
}

bool TQzRptTreeView::DropOn(const QPersistentModelIndex& targetIndex)
{
    QTreeWidgetItem* node = itemFromIndex(m_dragNode);
    QTreeWidgetItem* target = itemFromIndex(targetIndex);
    // The tree may have been filled again while the checks asked.
    if (!node || !target || !AcceptsDrop(target))
        return false;
    // The row is written before the tree is touched, so an update that changes nothing leaves the
    // node in its old folder.
    m_changeFolder->SetKind(QzRptNodeKind(node));
    if (!m_changeFolder->Move(QzRptNodeId(node), QzRptNodeId(target)))
        return false;
    if (QTreeWidgetItem* parent = node->parent())
        parent->removeChild(node);
    else
        takeTopLevelItem(indexOfTopLevelItem(node));
    target->addChild(node);
    QzRptSortChildren(this, target);
    // Taking the node out of the tree invalidated the stored index, so it is taken again at the
    // new place.
    m_dragNode = QPersistentModelIndex(indexFromItem(node));
    // Scrolling can open the target folder, and NodeExpanded may then make that folder current, so
    // the node is made current last.
    scrollToItem(node);
    setCurrentItem(node);
    return true;
}
