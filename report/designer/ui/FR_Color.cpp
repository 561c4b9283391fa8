#include "report/designer/ui/FR_Color.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/designer/core/FR_InspCore.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/ui/FR_SpeedButton.h"

#include <QColorDialog>
#include <QPainter>

namespace {

// A swatch of the colour outlined in the button shadow on a button-face bitmap one row taller (that bottom row
// is the glyph's transparent colour).
QImage ClrSwatch(TColor colour, int size)
{
    QImage img(size, size + 1, QImage::Format_RGB32);
    img.fill(ColorToQColor(clBtnFace));
    QPainter p(&img);
    const QColor c = colour == clNone ? ColorToQColor(clBtnFace) : ColorToQColor(colour);
    p.fillRect(0, 0, size, size, c);
    p.setPen(ColorToQColor(clBtnShadow));
    p.drawRect(0, 0, size - 1, size - 1);
    return img;
}

}  // namespace

TColorSelector::TColorSelector(QWidget* owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("ColorSelector"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    resize(96, 132);
    for (int i = 0; i < 16; ++i) {
        auto* b = new TfrSpeedButton(this);
        b->setObjectName(QStringLiteral("ColorButton%1").arg(i));
        b->SetGroupIndex(1);
        b->SetFlat(true);
        b->SetGrayedInactive(false);
        b->setGeometry(4 + 22 * (i % 4), 4 + 22 * (i / 4), 22, 22);
        b->SetGlyph(ClrSwatch(frColors()[i].Value, 16));
        m_buttons[i] = b;
    }
    auto* transparent = new TfrSpeedButton(this);
    transparent->setObjectName(QStringLiteral("ColorButton16"));
    transparent->SetGroupIndex(1);
    transparent->SetFlat(true);
    transparent->SetGrayedInactive(false);
    transparent->setGeometry(4, 92, 88, 18);
    transparent->SetCaption(frLoadEngineString(55229));
    m_buttons[16] = transparent;
    auto* other = new TfrSpeedButton(this);
    other->setObjectName(QStringLiteral("ColorButton17"));
    other->SetFlat(true);
    other->SetGrayedInactive(false);
    other->setGeometry(4, 110, 88, 18);
    other->SetCaption(frLoadEngineString(55230));
    m_buttons[17] = other;
    for (int tag = 0; tag < 18; ++tag)
        m_buttons[tag]->OnClick = [this, tag] { ButtonClicked(tag); };
}

void TColorSelector::ButtonClicked(int tag)
{
    if (tag < 16) {
        SelectedColor = frColors()[tag].Value;
    } else if (tag == 16) {
        SelectedColor = clNone;
    } else {
        hide();
        QColorDialog dialog(ColorToQColor(SelectedColor), parentWidget());
        if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk)
            return;
        SelectedColor = QColorToColor(dialog.currentColor());
    }
    hide();
    if (OnColorSelected)
        OnColorSelected(this);
}

void TColorSelector::MarkColor(TColor colour)
{
    const int index = colour == clNone ? 16 : frColorIndex(colour);
    if (index >= 0 && index <= 16) {
        m_buttons[index]->SetDown(true);
        m_buttons[17]->SetGlyph(QImage());
        return;
    }
    // A group with one button always down lets go only while all-up is allowed.
    for (int i = 0; i <= 16; ++i) {
        m_buttons[i]->SetAllowAllUp(true);
        m_buttons[i]->SetDown(false);
        m_buttons[i]->SetAllowAllUp(false);
    }
    m_buttons[17]->SetGlyph(ClrSwatch(colour, 12));
}
