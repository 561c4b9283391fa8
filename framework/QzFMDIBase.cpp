/*
 * Puts a strip for tool bars above the client area and keeps a menu of the tool bars in the window
 * and in its active MDI child. The menu is not patched in place: activating the window or opening
 * the menu throws the old entries away and walks the widget trees again. The walk recurses through
 * containers, and window, bar and frame entries that end up empty are deleted instead of added.
 */
#include "framework/QzFMDIBase.h"

#include "controls/ImgList.h"
#include "framework/QzCToolBar.h"
#include "framework/QzUImgList.h"
#include "platform/ui/Frame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMenu>
#include <QVBoxLayout>

TfmQzMDIBase::TfmQzMDIBase(QObject* owner) : TfmQzMDIGen(owner)
{
    orMain = new QWidget(ShellBody());
    orMain->setObjectName(QStringLiteral("orMain"));
    m_barLayout = new QHBoxLayout(orMain);
    m_barLayout->setContentsMargins(0, 0, 0, 0);
    m_barLayout->setSpacing(2);
    // The stretch stays the last item, so the bars gather before it; AddToControlBar counts on
    // that.
    m_barLayout->addStretch(1);
    ShellLayout()->insertWidget(0, orMain);

    ilImages = new TImageList(16, 16, this);
    ilImages->setObjectName(QStringLiteral("ilImages"));

    miTB = miShow->addMenu(QStringLiteral("Barra degli Strumenti"));
    miTB->setObjectName(QStringLiteral("miTB"));
    acTB = miTB->menuAction();
    acTB->setObjectName(QStringLiteral("acTB"));
    acTB->setProperty("Category", QStringLiteral("Visualizza"));
    connect(miTB, &QMenu::aboutToShow, this, [this] { QzRunGuarded([this] { RebuildToolBarMenu(); }); });
}

TfmQzMDIBase::~TfmQzMDIBase()
{
    disconnect(miTB, nullptr, this, nullptr);
}

void TfmQzMDIBase::AddToControlBar(TQzToolBar* bar)
{
    // With two bars in place the layout holds three items, so a third bar goes in at index 2,
    // before the stretch.
    m_barLayout->insertWidget(m_barLayout->count() - 1, bar);
}

void TfmQzMDIBase::RebuildToolBarMenu()
{
    miTB->clear();
    // clear() takes out the submenus' actions but not the submenus, which are children of miTB and
    // would pile up. Their nested menus go with them, while the actions borrowed from the tool
    // bars' pop-up menus live on.
    for (QMenu* sub : miTB->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        delete sub;
    auto addWindow = [this](QWidget* window) {
        auto* entry = new QMenu(window->windowTitle(), miTB);
        if (AddToolBarEntries(window, entry))
            miTB->addMenu(entry);
        else
            delete entry;
    };
    addWindow(this);
    if (QWidget* child = ActiveMDIChild())
        addWindow(child);
}

bool TfmQzMDIBase::AddToolBarEntries(QWidget* container, QMenu* entry)
{
    for (QObject* object : container->children()) {
        auto* control = qobject_cast<QWidget*>(object);
        // Windows of their own (menus, dialogs) and the MDI children, which have their own entry, are left out.
        if (!control || control->isWindow() || qobject_cast<QMdiArea*>(control))
            continue;
        if (auto* bar = qobject_cast<TQzToolBar*>(control)) {
            bar->EnsurePopupMenu();
            auto* barEntry = new QMenu(bar->Caption(), entry);
            for (QAction* item : bar->PopupMenu()->actions()) {
                if (item->isSeparator())
                    barEntry->addSeparator()->setText(QStringLiteral("-"));
                else
                    barEntry->addAction(item);
            }
            if (barEntry->actions().isEmpty())
                delete barEntry;
            else
                entry->addMenu(barEntry);
        } else if (TFrame* frame = AsFrame(control)) {
            auto* frameEntry = new QMenu(frame->Hint(), entry);
            if (AddToolBarEntries(frame, frameEntry))
                entry->addMenu(frameEntry);
            else
                delete frameEntry;
        } else {
            // A plain container gets no level of its own: its bars land in the same entry, so the
            // final test covers them.
            AddToolBarEntries(control, entry);
        }
    }
    return !entry->actions().isEmpty();
}

void TfmQzMDIBase::FormCreate()
{
    TfmQzMDIGen::FormCreate();
    LoadImageListFromImageDLL(*ilImages, {QStringLiteral("QZOLHIDE")}, ImgKindIconOrBitmap);
}

void TfmQzMDIBase::FormActivate()
{
    TfmQzMDIGen::FormActivate();
    RebuildToolBarMenu();
}
