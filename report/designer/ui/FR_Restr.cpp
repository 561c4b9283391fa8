#include "report/designer/ui/FR_Restr.h"

#include "report/designer/core/FR_EditCore.h"

#include <QCheckBox>
#include <QVBoxLayout>

TfrRestrictionsForm::TfrRestrictionsForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frRestrictionsForm"));
    setWindowTitle(frDsgText(53260));
    auto* main = new QVBoxLayout(this);
    for (int i = 0; i < 7; ++i) {
        CB[i] = new QCheckBox(frDsgText(53261 + i), this);
        CB[i]->setObjectName(QStringLiteral("CB%1").arg(i + 1));
        main->addWidget(CB[i]);
    }
    main->addLayout(ButtonRow());
}

void TfrRestrictionsForm::SetRestrictions(int bits)
{
    for (int i = 0; i < 7; ++i)
        CB[i]->setChecked(frRestrictionChecked(bits, i));
}

int TfrRestrictionsForm::Restrictions() const
{
    QList<bool> checks;
    for (QCheckBox* box : CB)
        checks.append(box->isChecked());
    return frRestrictionBits(checks);
}
