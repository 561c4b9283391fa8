/*
 * Lets the user pick a variable by category, with the system variables as an extra category after
 * those of the active report's dictionary. ShowModal fills the lists, runs the dialog and leaves
 * the choice in SelectedVariable and SystemVariable. The category is remembered between runs
 * through frLastVarCategory.
 */
#include "report/designer/ui/FR_Var.h"

#include "platform/MessageBox.h"
#include "report/designer/core/FR_ExprCore.h"
#include "report/designer/ui/FR_Flds.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

TfrVarForm::TfrVarForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frVarForm"));
    setWindowTitle(frDsgText(53440));
    CategoryLB = new QListWidget(this);
    CategoryLB->setObjectName(QStringLiteral("CategoryLB"));
    VarLB = new QListWidget(this);
    VarLB->setObjectName(QStringLiteral("VarLB"));
    connect(CategoryLB, &QListWidget::currentRowChanged, this, [this] { FillVariables(); });
    connect(VarLB, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto* lists = new QHBoxLayout;
    lists->addWidget(CategoryLB);
    lists->addWidget(VarLB);
    auto* main = new QVBoxLayout(this);
    main->addLayout(lists, 1);
    main->addLayout(ButtonRow());
    resize(400, 300);
}

// Relies on FillCategories adding the system category last: with three dictionary categories the
// count is 4 and row 3 is the system one. Without a report it is row 0.
bool TfrVarForm::SystemCategory() const
{
    return CategoryLB->currentRow() == CategoryLB->count() - 1;
}

void TfrVarForm::FillCategories()
{
    // Holds back the row signal so that the variables are filled once, by the call at the end.
    const QSignalBlocker block(CategoryLB);
    CategoryLB->clear();
    QStringList list;
    if (frActiveReport)
        frActiveReport->Dictionary->GetCategoryList(list);
    list.append(frDsgText(55075));
    CategoryLB->addItems(list);
    // A remembered category that is no longer listed gives -1, and the first row is taken.
    const qsizetype at = list.indexOf(frLastVarCategory());
    CategoryLB->setCurrentRow(at >= 0 ? int(at) : 0);
    FillVariables();
}

void TfrVarForm::FillVariables()
{
    VarLB->clear();
    if (SystemCategory()) {
        // Rows show captions but keep the index order, so ShowModal can turn a row back into the
        // internal name.
        for (int i = 0; i < frSystemVariableCount; ++i)
            VarLB->addItem(frDsgText(frSystemVariableCaptionId(i)));
    } else if (frActiveReport && CategoryLB->currentItem()) {
        QStringList list;
        frActiveReport->Dictionary->GetVariablesList(CategoryLB->currentItem()->text(), list);
        VarLB->addItems(list);
    }
}

int TfrVarForm::ShowModal()
{
    FillCategories();
    const int result = Run();
    SelectedVariable.clear();
    SystemVariable = false;
    if (result == MessageBoxes::mrOk) {
        // A current item that is not selected counts as no choice. OK then gives the first system
        // variable, or an empty name in a dictionary category.
        const int row = VarLB->currentItem() && VarLB->currentItem()->isSelected() ? VarLB->currentRow() : -1;
        SystemVariable = SystemCategory();
        if (SystemVariable)
            SelectedVariable = frSystemVariableName(row < 0 ? 0 : row);
        else if (row >= 0)
            SelectedVariable = VarLB->item(row)->text();
    }
    // Runs after Cancel too, so the category last looked at is kept either way.
    if (CategoryLB->currentItem())
        frLastVarCategory() = CategoryLB->currentItem()->text();
    return result;
}
