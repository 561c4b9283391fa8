#pragma once
// The column band's data sources: one data-source choice per band of the page that the column band crosses,
// written back as "band=source;" pairs.
#include "report/designer/core/FR_EditCore.h"
#include "report/designer/ui/FR_DsgDialog.h"
#include "report/engine/core/FR_ClassDesigner.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

class TfrVBandEditorForm : public TfrDsgDialog, public TfrObjEditorForm {
    Q_OBJECT
public:
    explicit TfrVBandEditorForm(QWidget* parent = nullptr);

    QListWidget* LB1 = nullptr;
    QComboBox* CB1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    // The listed bands with their data-source texts, in list order.
    TfrCrossPairs Pairs;

    // Cancel at once when the page has no band the column band can cross.
    int ShowEditor(TfrView* view) override;

private:
    void ShowBand(int row);
    void StoreChoice();
    void ChoiceChanged();
    QStringList m_items;
    int m_row = -1;
};
