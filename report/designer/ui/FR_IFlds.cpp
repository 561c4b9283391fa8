/*
 * Offers the data sets in the active report's dictionary and the fields of the chosen one.
 * ShowModal refills the lists on each call: FillLists loads the names and passes on to
 * DatasetChanged, which also runs when the user picks another data set. The choices stay in the
 * widgets after the run, with SelectedDataset beside them.
 */
#include "report/designer/ui/FR_IFlds.h"

#include "platform/data/DataSet.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

TfrInsertFieldsForm::TfrInsertFieldsForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frInsertFieldsForm"));
    setWindowTitle(frDsgText(53630));
    auto* label = new QLabel(frDsgText(53631), this);
    DatasetCB = new QComboBox(this);
    DatasetCB->setObjectName(QStringLiteral("DatasetCB"));
    label->setBuddy(DatasetCB);
    FieldsL = new QListWidget(this);
    FieldsL->setObjectName(QStringLiteral("FieldsL"));
    FieldsL->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* place = new QGroupBox(frDsgText(53632), this);
    HorzRB = new QRadioButton(frDsgText(53633), place);
    HorzRB->setObjectName(QStringLiteral("HorzRB"));
    HorzRB->setChecked(true);
    VertRB = new QRadioButton(frDsgText(53634), place);
    VertRB->setObjectName(QStringLiteral("VertRB"));
    auto* placeLayout = new QVBoxLayout(place);
    placeLayout->addWidget(HorzRB);
    placeLayout->addWidget(VertRB);
    HeaderCB = new QCheckBox(frDsgText(53635), this);
    HeaderCB->setObjectName(QStringLiteral("HeaderCB"));
    HeaderCB->setChecked(true);
    BandCB = new QCheckBox(frDsgText(53636), this);
    BandCB->setObjectName(QStringLiteral("BandCB"));
    BandCB->setChecked(true);
    connect(DatasetCB, &QComboBox::currentIndexChanged, this, [this] { DatasetChanged(); });
    auto* main = new QVBoxLayout(this);
    main->addWidget(label);
    main->addWidget(DatasetCB);
    main->addWidget(FieldsL, 1);
    main->addWidget(place);
    main->addWidget(HeaderCB);
    main->addWidget(BandCB);
    main->addLayout(ButtonRow());
    resize(260, 380);
}

void TfrInsertFieldsForm::FillLists()
{
    SelectedDataset = nullptr;
    // Filling the combo would fire currentIndexChanged part way through. With the signals held
    // back, the one call at the end loads the fields, or leaves them empty when there is no data
    // set.
    const QSignalBlocker block(DatasetCB);
    DatasetCB->clear();
    QStringList list;
    if (frActiveReport)
        frActiveReport->Dictionary->GetDatasetList(list);
    list.sort();
    DatasetCB->addItems(list);
    if (!list.isEmpty())
        DatasetCB->setCurrentIndex(0);
    DatasetChanged();
}

void TfrInsertFieldsForm::DatasetChanged()
{
    FieldsL->clear();
    // Reset before the early return, so that no data set from the previous choice remains.
    SelectedDataset = nullptr;
    if (!frActiveReport || DatasetCB->currentIndex() < 0)
        return;
    const QString item = DatasetCB->currentText();
    const TfrDataDictionary& dict = *frActiveReport->Dictionary;
    // The combo holds dictionary names, while the component is found by its real name. If that is
    // not a data set the cast gives null, yet the fields are still listed.
    SelectedDataset = qobject_cast<TDataSet*>(frFindReportComponent(dict.GetRealName(item)));
    QStringList fields;
    dict.GetFieldList(item, fields);
    FieldsL->addItems(fields);
}

int TfrInsertFieldsForm::ShowModal()
{
    FillLists();
    return Run();
}
