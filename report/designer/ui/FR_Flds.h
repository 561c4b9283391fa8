#pragma once
// The field picker: the dictionary's data sets and the chosen one's fields; the data set chosen last is offered
// first the next time.
#include "report/designer/ui/FR_DsgDialog.h"

class QListWidget;

class TfrFieldsForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrFieldsForm(QWidget* parent = nullptr);

    QListWidget* DatasetsLB = nullptr;
    QListWidget* FieldsLB = nullptr;
    // The chosen field's reference after the run; empty when none was chosen.
    QString SelectedField;

    // Runs the dialog; on its end remembers the data set and computes SelectedField.
    int ShowModal();
    // Fills the data sets (the remembered one or the first selected) and its fields.
    void FillLists();
    void FillFields();
};

// The data sets remembered between openings of the field picker and of the DB fields window, and the category of
// the variable picker; cleared when the designer's window library stops.
QString& frLastFieldsDataset();
QString& frLastInsFieldsDataset();
QString& frLastVarCategory();
void frResetPickerMemory();

// Fills a data-set list from the current report's dictionary with the remembered one (or the first) selected, and
// the field list with its fields; shared by the field picker and the DB fields window.
void frFillDatasetLists(QListWidget* datasets, QListWidget* fields, const QString& remembered);
void frFillFieldList(QListWidget* datasets, QListWidget* fields);
// The selected field's reference ("" with no field selected).
QString frSelectedFieldReference(QListWidget* datasets, QListWidget* fields);
