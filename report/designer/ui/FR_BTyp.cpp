#include "report/designer/ui/FR_BTyp.h"

#include "report/designer/core/FR_EditCore.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QGroupBox>
#include <QRadioButton>

TfrBandTypesForm::TfrBandTypesForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frBandTypesForm"));
    setWindowTitle(frDsgText(53510));
    GroupBox1 = new QGroupBox(frDsgText(53511), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
}

void TfrBandTypesForm::FillButtons(const TfrPage* page)
{
    qDeleteAll(Buttons);
    Buttons.clear();
    QList<bool> present(frbtNone, false);
    if (page)
        for (TfrView* v : page->Objects())
            if (auto* band = dynamic_cast<TfrBandView*>(v); band && band->BandType() < frbtNone)
                present[band->BandType()] = true;
    int widest = 0;
    for (int type = 0; type < frbtNone; ++type) {
        auto* b = new QRadioButton(frBandTypeNames.value(type), GroupBox1);
        b->setObjectName(QStringLiteral("RB%1").arg(type));
        b->setProperty("Tag", type);
        b->adjustSize();
        widest = std::max(widest, b->width());
        b->setEnabled(frBandTypeOffered(type, present[type], SubReportPage));
        connect(b, &QRadioButton::clicked, this, [this, type] { ChosenBandType = type; });
        Buttons.append(b);
    }
    const int column = widest + 20;
    for (int type = 0; type < frbtNone; ++type)
        Buttons[type]->move(type <= 10 ? 12 : column + 42,
                            type <= 10 ? 20 + 20 * type : 20 * type - 200);
    const int boxWidth = 2 * column + 54;
    GroupBox1->setGeometry(8, 8, boxWidth, 20 + 20 * 11 + 8);
    const int width = boxWidth + 16;
    OkBtn->adjustSize();
    CancelBtn->adjustSize();
    const int y = GroupBox1->geometry().bottom() + 8;
    CancelBtn->move(width - 8 - CancelBtn->width(), y);
    OkBtn->move(CancelBtn->x() - 6 - OkBtn->width(), y);
    setFixedSize(width, y + OkBtn->height() + 8);
    ChosenBandType = -1;
    for (QRadioButton* b : Buttons)
        if (b->isEnabled()) {
            b->setChecked(true);
            ChosenBandType = b->property("Tag").toInt();
            break;
        }
}

int TfrBandTypesForm::ShowModal(const TfrPage* page)
{
    FillButtons(page);
    return Run();
}
