#pragma once
// The insert-fields dialog: a data set, several of its fields, how they are laid out and whether headers and bands
// come with them.
#include "report/designer/ui/FR_DsgDialog.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;
class TDataSet;

class TfrInsertFieldsForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrInsertFieldsForm(QWidget* parent = nullptr);

    QComboBox* DatasetCB = nullptr;
    QListWidget* FieldsL = nullptr;
    QRadioButton* HorzRB = nullptr;
    QRadioButton* VertRB = nullptr;
    QCheckBox* HeaderCB = nullptr;
    QCheckBox* BandCB = nullptr;
    QPointer<TDataSet> SelectedDataset;

    int ShowModal();
    void FillLists();
    void DatasetChanged();
};
