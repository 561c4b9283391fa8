/*
 * Offers the data sets and fields of the active report's dictionary and turns the chosen pair into
 * a field reference. The fill and selection helpers are free functions working on list widgets,
 * with no state of their own. The names remembered between openings live in function-level
 * statics, so they outlast the dialogs until frResetPickerMemory clears them.
 */
#include "report/designer/ui/FR_Flds.h"

#include "report/designer/core/FR_ExprCore.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

QString& frLastFieldsDataset()
{
    // Returned by reference: callers both read the remembered name and assign to it.
    static QString name;
    return name;
}

QString& frLastInsFieldsDataset()
{
    static QString name;
    return name;
}

QString& frLastVarCategory()
{
    static QString name;
    return name;
}

void frResetPickerMemory()
{
    frLastFieldsDataset().clear();
    frLastInsFieldsDataset().clear();
    frLastVarCategory().clear();
}

void frFillDatasetLists(QListWidget* datasets, QListWidget* fields, const QString& remembered)
{
    datasets->clear();
    fields->clear();
    if (!frActiveReport)
        return;
    QStringList list;
    frActiveReport->Dictionary->GetDatasetList(list);
    datasets->addItems(list);
    if (list.isEmpty())
        return;
    // A remembered data set that is no longer in the dictionary gives -1, and the first row is
    // taken instead.
    const qsizetype at = list.indexOf(remembered);
    datasets->setCurrentRow(at >= 0 ? int(at) : 0);
    // Called directly because a caller may have blocked the list's signals, and then the row
    // change above fills nothing.
    frFillFieldList(datasets, fields);
}

void frFillFieldList(QListWidget* datasets, QListWidget* fields)
{
    fields->clear();
    if (!frActiveReport || !datasets->currentItem())
        return;
    QStringList list;
    frActiveReport->Dictionary->GetFieldList(datasets->currentItem()->text(), list);
    fields->addItems(list);
}

QString frSelectedFieldReference(QListWidget* datasets, QListWidget* fields)
{
    // A row can be current without being selected, for example when the list has just taken the
    // focus; such a row does not count as chosen.
    if (!datasets->currentItem() || !fields->currentItem() || !fields->currentItem()->isSelected())
        return QString();
    return frFieldReference(datasets->currentItem()->text(), fields->currentItem()->text());
}

TfrFieldsForm::TfrFieldsForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frFieldsForm"));
    setWindowTitle(frDsgText(53450));
    DatasetsLB = new QListWidget(this);
    DatasetsLB->setObjectName(QStringLiteral("DatasetsLB"));
    FieldsLB = new QListWidget(this);
    FieldsLB->setObjectName(QStringLiteral("FieldsLB"));
    connect(DatasetsLB, &QListWidget::itemClicked, this, [this] { FillFields(); });
    connect(DatasetsLB, &QListWidget::currentRowChanged, this, [this] { FillFields(); });
    connect(FieldsLB, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto* lists = new QHBoxLayout;
    lists->addWidget(DatasetsLB);
    lists->addWidget(FieldsLB);
    auto* main = new QVBoxLayout(this);
    main->addLayout(lists, 1);
    main->addLayout(ButtonRow());
    resize(400, 300);
}

void TfrFieldsForm::FillLists()
{
    // Without the block, clearing and selecting would each run FillFields through
    // currentRowChanged.
    const QSignalBlocker block(DatasetsLB);
    frFillDatasetLists(DatasetsLB, FieldsLB, frLastFieldsDataset());
}

void TfrFieldsForm::FillFields()
{
    frFillFieldList(DatasetsLB, FieldsLB);
}

int TfrFieldsForm::ShowModal()
{
    FillLists();
    const int result = Run();
    // The data set is remembered after Cancel too.
    if (DatasetsLB->currentItem())
        frLastFieldsDataset() = DatasetsLB->currentItem()->text();
    // Computed whatever the result, so a caller must test for OK before using it.
    SelectedField = frSelectedFieldReference(DatasetsLB, FieldsLB);
    if (QWidget* designer = parentWidget(); designer && designer->isVisible())
        designer->activateWindow();
    return result;
}
