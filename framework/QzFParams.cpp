/*
 * Edits parameters one category at a time, with the tree choosing the category and the manager
 * building its controls in the work space. Mouse, keys and the two step actions all end in a
 * change of the tree's current item, which runs NodeSelected. The manager may refuse to leave a
 * category by raising, and the tree then goes back to the earlier node. Apply passes the saving to
 * the manager, and closing the window frees the controls.
 */
#include "framework/QzFParams.h"

#include "framework/QzCParamManager.h"
#include "framework/QzUForms.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int kNodeRole = Qt::UserRole + 1;

}  // namespace

TfmQzParams::TfmQzParams(TQzParamManager* manager, QObject* owner)
    : TfmQzOkCancApplyDlg(owner), m_manager(manager)
{
    setObjectName(QStringLiteral("fmQzParams"));
    setWindowTitle(QStringLiteral("Impostazione parametri"));
    BorderStyle = TFormBorderStyle::bsSizeable;
    setSizeGripEnabled(true);

    tvCategories = new QTreeWidget(ClientArea());
    tvCategories->setObjectName(QStringLiteral("tvCategories"));
    tvCategories->setHeaderHidden(true);
    tvCategories->setColumnCount(1);
    tvCategories->setMinimumWidth(170);

    auto* right = new QWidget(ClientArea());
    sbWorkSpace = new QScrollArea(right);
    sbWorkSpace->setObjectName(QStringLiteral("sbWorkSpace"));
    sbWorkSpace->setWidgetResizable(true);
    // Made without a parent, because the scroll area takes ownership of it in setWidget.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("paWorkSpace"));
    sbWorkSpace->setWidget(box);
    meHelp = new QPlainTextEdit(right);
    meHelp->setObjectName(QStringLiteral("meHelp"));
    meHelp->setReadOnly(true);
    meHelp->setFocusPolicy(Qt::NoFocus);
    meHelp->setFixedHeight(64);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(sbWorkSpace, 1);
    rightLayout->addWidget(meHelp);

    auto* splitter = new QSplitter(Qt::Horizontal, ClientArea());
    splitter->addWidget(tvCategories);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    splitter->setSizes({180, 360});
    ClientLayout()->addWidget(splitter);

    buOk->setText(QStringLiteral("&OK"));
    buCancel->setText(QStringLiteral("&Annulla"));
    buApply->setText(QStringLiteral("A&pplica"));
    SetDesignWidth(560);
    MoveRowButton(buOk, 312);
    MoveRowButton(buCancel, 392);
    MoveRowButton(buApply, 472);
    resize(560, 400);

    acPrevCategory = new QAction(QStringLiteral("Categoria precedente"), this);
    acPrevCategory->setObjectName(QStringLiteral("acPrevCategory"));
    acPrevCategory->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up));
    acPrevCategory->setShortcutContext(Qt::WindowShortcut);
    addAction(acPrevCategory);
    connect(acPrevCategory, &QAction::triggered, this, [this] { StepCategory(false); });
    acNextCategory = new QAction(QStringLiteral("Categoria successiva"), this);
    acNextCategory->setObjectName(QStringLiteral("acNextCategory"));
    acNextCategory->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down));
    acNextCategory->setShortcutContext(Qt::WindowShortcut);
    addAction(acNextCategory);
    connect(acNextCategory, &QAction::triggered, this, [this] { StepCategory(true); });

    // Mouse and keys both move the current node.
    connect(tvCategories, &QTreeWidget::currentItemChanged, this, &TfmQzParams::NodeSelected);
}

TfmQzParams::~TfmQzParams() = default;

void TfmQzParams::SetNodeData(QTreeWidgetItem* item, const TQzCategNode& node)
{
    // The item keeps a copy of the node, so the caller's object may go away afterwards.
    item->setData(0, kNodeRole, QVariant::fromValue(node));
}

bool TfmQzParams::NodeData(const QTreeWidgetItem* item, TQzCategNode& node)
{
    // A null item gives an invalid variant, so it is answered with false just like an item without
    // data, and the node passed in stays unchanged.
    const QVariant data = item ? item->data(0, kNodeRole) : QVariant();
    if (!data.isValid())
        return false;
    node = data.value<TQzCategNode>();
    return true;
}

void TfmQzParams::ClearWorkspace()
{
    // Only direct children are collected, since deleting a widget deletes its own children too; a
    // recursive list would hold pointers already freed. The box itself stays for the next
    // category.
    if (QWidget* box = sbWorkSpace->widget())
        qDeleteAll(box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TfmQzParams::Apply()
{
    m_manager->SaveUserParameters();
}

void TfmQzParams::FormShow()
{
    TfmQzOkCancApplyDlg::FormShow();
    meHelp->clear();
    // Greyed at each show, as no value has changed yet; EnableApply turns it on again.
    buApply->setEnabled(false);
}

void TfmQzParams::FormClose(TCloseAction& action)
{
    // The base class goes first because it may change the action: with caNone the window stays
    // open and its controls must stay as well.
    TfmQzOkCancApplyDlg::FormClose(action);
    if (action != caNone)
        ClearWorkspace();
}

void TfmQzParams::NodeSelected(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    TQzCategNode node;
    // An item without data, or no current item at all, leaves the present controls in place.
    if (!NodeData(current, node))
        return;
    if (!QzRunGuarded([&] { m_manager->BuildWorkspace(sbWorkSpace, &node); })) {
        // The refused value keeps its category and its focus.
        const QSignalBlocker quiet(tvCategories);
        // Signals are blocked here because going back would otherwise run NodeSelected again and
        // rebuild the category whose controls are still there.
        tvCategories->setCurrentItem(previous);
        return;
    }
    meHelp->clear();
    // Lets the pending events of the newly built controls run before the first one that can take
    // the focus is looked for.
    QApplication::processEvents();
    if (QWidget* first = FirstFocusableInScrollBox(sbWorkSpace))
        first->setFocus();
}

void TfmQzParams::StepCategory(bool forward)
{
    QList<QTreeWidgetItem*> nodes;
    // The iterator goes depth first, each parent before its children, so the steps follow the tree
    // from top to bottom and also enter collapsed branches.
    for (QTreeWidgetItemIterator it(tvCategories); *it; ++it)
        nodes.append(*it);
    if (nodes.isEmpty())
        return;
    QTreeWidgetItem* current = tvCategories->currentItem();
    QTreeWidgetItem* target = nullptr;
    if (!current) {
        target = forward ? nodes.first() : nodes.last();
    } else {
        // With 5 nodes and the current one at index 4, a step forward gives 5, which is out of
        // range: the target is null and the selection stays, without wrapping round. A step back
        // gives 3.
        const qsizetype at = nodes.indexOf(current) + (forward ? 1 : -1);
        target = at >= 0 && at < nodes.size() ? nodes[at] : nullptr;
    }
    // This changes the current item, so NodeSelected does the rest.
    if (target)
        tvCategories->setCurrentItem(target);
}
