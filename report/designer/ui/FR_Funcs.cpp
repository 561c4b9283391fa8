/*
 * Lets the user pick a function by narrowing down in three steps: the tree node decides the
 * function list, and the current row of that list decides the signature and description. Each step
 * refills the next one, by signal when the user moves and by direct call when the code fills, with
 * signals blocked to avoid repeated work. The labels stay readable after the dialog closes, as
 * does SelectedFunction.
 */
#include "report/designer/ui/FR_Funcs.h"

#include "report/designer/core/FR_ExprCore.h"
#include "report/engine/core/FR_ClassRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrFuncForm::TfrFuncForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frFuncForm"));
    setWindowTitle(frDsgText(53720));
    Tree1 = new QTreeWidget(this);
    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setHeaderHidden(true);
    FuncLB = new QListWidget(this);
    FuncLB->setObjectName(QStringLiteral("FuncLB"));
    FuncLabel = new QLabel(this);
    FuncLabel->setObjectName(QStringLiteral("FuncLabel"));
    DescrLabel = new QLabel(this);
    DescrLabel->setObjectName(QStringLiteral("DescrLabel"));
    DescrLabel->setWordWrap(true);
    connect(Tree1, &QTreeWidget::currentItemChanged, this, [this] { FillFunctions(); });
    connect(FuncLB, &QListWidget::currentRowChanged, this, [this] { ShowDescription(); });
    connect(FuncLB, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto* lists = new QHBoxLayout;
    lists->addWidget(Tree1);
    lists->addWidget(FuncLB);
    auto* main = new QVBoxLayout(this);
    main->addLayout(lists, 1);
    main->addWidget(FuncLabel);
    main->addWidget(DescrLabel);
    main->addLayout(ButtonRow());
    resize(480, 360);
}

void TfrFuncForm::FillTree()
{
    // Clearing the tree and setting its current item would each run FillFunctions; the one call at
    // the end replaces them.
    const QSignalBlocker block(Tree1);
    Tree1->clear();
    auto* root = new QTreeWidgetItem(Tree1, {frDsgText(55348)});
    QStringList categories;
    frGetCategoryList(categories);
    for (const QString& c : categories)
        new QTreeWidgetItem(root, {c});
    Tree1->expandAll();
    Tree1->setCurrentItem(root);
    FillFunctions();
}

void TfrFuncForm::FillFunctions()
{
    const QSignalBlocker block(FuncLB);
    FuncLB->clear();
    QTreeWidgetItem* node = Tree1->currentItem();
    // With no current node the list stays empty and the labels keep their text.
    if (!node)
        return;
    QStringList list;
    // The root is recognised by having no parent, not by its caption, and asks with an empty
    // category.
    frGetFunctionList(node->parent() ? node->text(0) : QString(), list);
    FuncLB->addItems(list);
    if (!list.isEmpty())
        FuncLB->setCurrentRow(0);
    // Also runs for an empty list, which clears the labels of the function shown before.
    ShowDescription();
}

void TfrFuncForm::ShowDescription()
{
    // Both stay empty when no function is current.
    QString signature, description;
    if (FuncLB->currentItem())
        frSplitFunctionDescription(frGetFunctionDescription(FuncLB->currentItem()->text()), signature, description);
    FuncLabel->setText(signature);
    DescrLabel->setText(description);
}

QString TfrFuncForm::SelectedFunction() const
{
    return FuncLB->currentItem() ? FuncLB->currentItem()->text() : QString();
}

int TfrFuncForm::ShowModal()
{
    // The tree is rebuilt for each run, so the choice starts again at the root with its first
    // function.
    FillTree();
    return Run();
}
