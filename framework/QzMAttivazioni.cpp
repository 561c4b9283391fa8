/*
 * Ties the pages owned by a command module to an outlook bar. The creation handler makes the
 * container, SetOutlookBar hands it the bar, and Build attaches the pages and has the container
 * built. The order counts: a bar given before the creation handler has run is ignored without a
 * message, and Build raises when container or bar is absent.
 */
#include "framework/QzMAttivazioni.h"

#include "controls/ImgList.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCAtt.h"
#include "framework/QzCWoalCont.h"
#include "framework/QzFMDIGen.h"
#include "framework/QzUMessages.h"

#include <QAction>
#include <QMenu>

TdmQzAttivazioni::TdmQzAttivazioni(QObject* owner) : TDataModule(owner) {}

TdmQzAttivazioni::~TdmQzAttivazioni()
{
    // Called from a destructor, the virtual call stops at this class; an override in a derived
    // module does not run.
    DataModuleDestroy();
}

void TdmQzAttivazioni::RunCreate()
{
    DataModuleCreate();
}

void TdmQzAttivazioni::DataModuleCreate()
{
    if (!m_container)
        m_container = new TQzOLWoalCont();
}

void TdmQzAttivazioni::DataModuleDestroy()
{
    delete m_container;
    m_container = nullptr;
}

void TdmQzAttivazioni::SetOutlookBar(TmxOutlookBar* bar)
{
    if (m_container)
        m_container->SetRealControl(bar);
}

void TdmQzAttivazioni::Build()
{
    if (!m_container)
        throw EQzInternalError(QStringLiteral("RealControl non specificato in "));
    QWidget* bar = m_container->RealControl();
    if (!bar)
        throw EQzInternalError(QStringLiteral("RealControl non specificato in ") + m_container->objectName());

    // The bar's owner is its window, whatever widgets stand between them.
    QAction* parentEntry = nullptr;
    if (auto* main = dynamic_cast<TfmQzMDIGen*>(TfmQzVuota::Of(bar->window())))
        parentEntry = main->miApplBar->menuAction();

    for (QObject* component : children()) {
        auto* page = qobject_cast<TQzCustomApg*>(component);
        // Pages attached by an earlier Build are passed over; only new ones are taken.
        if (!page || page->WoalContainer())
            continue;
        page->SetWoalContainer(m_container);
        page->SetMenuItem(parentEntry);
        if (parentEntry && !parentEntry->isEnabled())
            parentEntry->setEnabled(true);
    }
    if (m_container->Built())
        m_container->Unbuild();
    m_container->Build();
}
