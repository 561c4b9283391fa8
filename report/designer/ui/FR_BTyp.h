#pragma once
// The type of a new band: one radio button per band type in two columns, the types the page may still take
// enabled.
#include "report/designer/ui/FR_DsgDialog.h"

#include <QList>

class QGroupBox;
class QRadioButton;
class TfrPage;

class TfrBandTypesForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrBandTypesForm(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QList<QRadioButton*> Buttons;  // by band type
    bool SubReportPage = false;
    int ChosenBandType = -1;

    // Fills the buttons for the page (the types it has) and runs; the modal result.
    int ShowModal(const TfrPage* page);
    void FillButtons(const TfrPage* page);
};
