/*
 * Runs a tree's refresh as a fixed sequence of before event, fill and after event, started by code
 * or by F5. A descendant supplies FillTree. Apart from that it holds one factory slot, through
 * which a report tree can be made without knowing its class.
 */
#include "framework/QzCTreeView.h"

#include "framework/QzFVuota.h"

#include <QKeyEvent>
#include <QMouseEvent>

TQzCustomTreeView::TQzCustomTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
}

TQzCustomTreeView::~TQzCustomTreeView() = default;

QTreeWidgetItem* TQzCustomTreeView::Selected() const
{
    QTreeWidgetItem* item = currentItem();
    return item && item->isSelected() ? item : nullptr;
}

void TQzCustomTreeView::Refresh()
{
    // The selection is read anew for each event, so the after event does not get a node that the
    // fill has deleted.
    DoBeforeRefresh();
    FillTree();
    DoAfterRefresh();
}

void TQzCustomTreeView::DoAfterRefresh()
{
    if (AfterRefresh)
        AfterRefresh(this, Selected());
}

void TQzCustomTreeView::DoBeforeRefresh()
{
    if (BeforeRefresh)
        BeforeRefresh(this, Selected());
}

void TQzCustomTreeView::SelectNode(const QVariant&, int) {}

void TQzCustomTreeView::keyPressEvent(QKeyEvent* event)
{
    QTreeWidget::keyPressEvent(event);
    // After the tree's own keys, whatever the modifiers.
    if (event->key() == Qt::Key_F5) {
        event->accept();
        QzRunGuarded([this] { Refresh(); });
    }
}

void TQzCustomTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick(this);
}

TQzTreeView::TQzTreeView(QWidget* parent) : TQzCustomTreeView(parent) {}

namespace {
TQzRptTreeFactory& RptTreeFactory()
{
    // Made at first use, so a factory can be entered during another library's static start-up.
    static TQzRptTreeFactory factory;
    return factory;
}
}  // namespace

void QzSetRptTreeFactory(TQzRptTreeFactory factory)
{
    RptTreeFactory() = std::move(factory);
}

TQzRptTreeViewIntf* QzCreateRptTreeView()
{
    return RptTreeFactory() ? RptTreeFactory()() : nullptr;
}
