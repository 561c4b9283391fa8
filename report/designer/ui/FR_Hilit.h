#pragma once
// The text object's conditional highlight: the condition, the font's colour and style, and the background colour
// or transparency.
#include "platform/Color.h"
#include "report/designer/ui/FR_DsgDialog.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class TfrHilightForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrHilightForm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;  // the condition
    QAction* Edit1Btn = nullptr;
    QPushButton* SpeedButton1 = nullptr;  // font colour
    QPushButton* SpeedButton2 = nullptr;  // background colour
    QCheckBox *CB1 = nullptr, *CB2 = nullptr, *CB3 = nullptr;  // bold, italic, underline
    QRadioButton *RB1 = nullptr, *RB2 = nullptr;            // transparent, other
    TColor FontColor = clBlack;
    TColor BackColor = clNone;  // 0x1FFFFFFF: transparent

    int ShowModal();
    // Shows both colours and the background choice.
    void ShowColors();
    // The colour dialog on one of the colours.
    void ChooseColor(TColor& color);
};
