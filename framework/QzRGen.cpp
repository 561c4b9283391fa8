/*
 * Builds a frame whose client panel holds a margin-free layout for derived frames, and hands the
 * frame's menu to the owning window whenever FrameEnter runs, after the base class has done its
 * own entry work.
 */
#include "framework/QzRGen.h"

#include "framework/QzFVuota.h"
#include "framework/QzUForms.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

#include <QVBoxLayout>

TfrQzGen::TfrQzGen(QWidget* parent) : TfrQzVuoto(parent)
{
    paMain = new QWidget(this);
    paMain->setObjectName(QStringLiteral("paMain"));
    m_mainLayout = new QVBoxLayout(paMain);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    FrameLayout()->addWidget(paMain, 1);
    // The client panel comes first in the tab order, the context bar second.
    QWidget::setTabOrder(paMain, paContextBar);
    mmFrame = new TMainMenu(this);
    mmFrame->setObjectName(QStringLiteral("mmFrame"));
    alFrame = new TActionList(this);
    alFrame->setObjectName(QStringLiteral("alFrame"));
}

TfrQzGen::~TfrQzGen() = default;

void TfrQzGen::FrameEnter(QObject* sender)
{
    TfrQzVuoto::FrameEnter(sender);
    // Where Of finds no such window, no menu is set.
    if (TfmQzVuota* form = TfmQzVuota::Of(GetOwnerForm(this)))
        form->SetMenu(mmFrame);
}
