#pragma once
// The colour grid that drops down from the designer's colour buttons: the 16 table colours, "Trasparente" and
// "Altro..." (the platform colour dialog).
#include "platform/Color.h"

#include <QFrame>

#include <functional>

class TfrSpeedButton;

class TColorSelector : public QFrame {
    Q_OBJECT
public:
    explicit TColorSelector(QWidget* owner);

    TColor SelectedColor = clNone;
    std::function<void(TColorSelector* sender)> OnColorSelected;

    // Shows which colour is current: its button pressed, or the colour on "Altro...".
    void MarkColor(TColor colour);
    // Buttons by tag: 0-15 the colours, 16 "Trasparente", 17 "Altro...".
    TfrSpeedButton* Button(int tag) const { return m_buttons[tag]; }

private:
    void ButtonClicked(int tag);
    TfrSpeedButton* m_buttons[18];
};
