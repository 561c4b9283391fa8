/*
 * Turns a list of pages and their commands into controls on a given widget and into menu entries.
 * Build walks the pages in order, asks the derived class for each page's control and then for its
 * commands' controls, and adds entries under the page's menu item when the page wants them.
 * Entries, buttons and trees carry their item as a tag, through which a click finds it. With the
 * outlook bar, SetRealControl has to come before Build, because the headers are made on that
 * widget. m_built pairs Build with Unbuild and falls back to false when the widget dies.
 */
#include "framework/QzCWoalCont.h"

#include "controls/mxOLButton.h"
#include "controls/ImgList.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCAtt.h"
#include "framework/QzCTreeView.h"
#include "framework/QzFVuota.h"
#include "framework/QzUMessages.h"
#include "platform/ShortCut.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

TQzCustomWoalCont::TQzCustomWoalCont(QObject* owner) : QObject(owner) {}

TQzCustomWoalCont::~TQzCustomWoalCont()
{
    Unbuild();
    if (m_realControl)
        disconnect(m_realControl, nullptr, this, nullptr);
}

int TQzCustomWoalCont::AddPage(TQzCustomApg* page)
{
    // A page already attached keeps its place, even if its Order has changed since.
    const qsizetype at = m_pages.indexOf(page);
    if (at >= 0)
        return static_cast<int>(at);
    // A page whose Order equals an attached one goes before it.
    for (qsizetype i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]->Order() >= page->Order()) {
            // With attached Orders 10, 20 and 30, a new page of Order 20 lands at index 1, ahead
            // of the older 20.
            m_pages.insert(i, page);
            return static_cast<int>(i);
        }
    m_pages.append(page);
    return static_cast<int>(m_pages.size() - 1);
}

void TQzCustomWoalCont::RemovePage(TQzCustomApg* page)
{
    if (!m_pages.removeOne(page))
        throw EQzInternalError(QStringLiteral("La pagina non esiste: impossibile cancellarla"));
}

void TQzCustomWoalCont::PageDestroyed(TQzCustomApg* page)
{
    // Unlike RemovePage this accepts a page that is not attached, and it only compares the
    // pointer.
    m_pages.removeAll(page);
}

void TQzCustomWoalCont::SetRealControl(QWidget* control)
{
    // Otherwise the end of the old control would reset m_built while the container works on the
    // new one. m_built itself is kept here, so moving to another control takes an Unbuild before
    // and a Build after.
    if (m_realControl)
        disconnect(m_realControl, nullptr, this, nullptr);
    m_realControl = control;
    if (control)
        // The controls die with it: nothing is left to free later.
        connect(control, &QObject::destroyed, this, [this] { m_built = false; });
}

namespace {
// The owner of new entries: the owner of the entry they go under.
QObject* EntryOwner(QAction* entry)
{
    return entry->parent() ? entry->parent() : entry;
}
}  // namespace

void TQzCustomWoalCont::ClearSubEntries(QAction* entry)
{
    QMenu* menu = entry->menu();
    if (!menu)
        return;
    QObject* owner = EntryOwner(entry);
    for (QAction* sub : menu->actions()) {
        // actions() returned a copy of the list, so entries can be removed while walking it. An
        // entry with another owner is only taken out of the menu, not deleted.
        menu->removeAction(sub);
        QMenu* subMenu = sub->menu();
        // Deleted later: the entry being clicked may be among them.
        if (sub->parent() == owner || sub->parent() == menu)
            sub->deleteLater();
        if (subMenu && (subMenu->parent() == owner || subMenu->parent() == menu))
            subMenu->deleteLater();
    }
}

QAction* TQzCustomWoalCont::NewEntry(QAction* parentEntry, TQzAttControls* item)
{
    QObject* owner = EntryOwner(parentEntry);
    QMenu* menu = parentEntry->menu();
    if (!menu) {
        // The entry gets its first sub-entry: it opens a menu now, and opening it is its click.
        menu = new QMenu(qobject_cast<QWidget*>(owner));
        // Without a widget as owner the menu has no parent, so the entry's end has to free it.
        if (!menu->parent())
            connect(parentEntry, &QObject::destroyed, menu, &QObject::deleteLater);
        parentEntry->setMenu(menu);
        QPointer<QAction> guarded = parentEntry;
        connect(menu, &QMenu::aboutToShow, this, [this, guarded] {
            if (guarded)
                QzRunGuarded([this, guarded] { MenuClick(guarded); });
        });
    }
    auto* entry = new QAction(item->Caption(), owner);
    entry->setEnabled(item->Enabled());
    entry->setVisible(item->Visible());
    QzSetTag(entry, item);
    // The container is the context of the connection, so entries that outlive it no longer call
    // into it.
    connect(entry, &QAction::triggered, this, [this, entry] { QzRunGuarded([this, entry] { MenuClick(entry); }); });
    menu->addAction(entry);
    return entry;
}

void TQzCustomWoalCont::Build()
{
    if (m_built)
        return;
    // One clearing per build: clearing for each page would remove the entries just made for the
    // pages before it under the same parent.
    bool cleared = false;
    // A page destroyed by a command's control leaves the list meanwhile: walk a copy.
    const QList<QPointer<TQzCustomApg>> pages(m_pages.begin(), m_pages.end());
    for (const QPointer<TQzCustomApg>& page : pages) {
        if (!page)
            continue;
        page->SetControl(CreatePageControl(page));
        QAction* pageEntry = nullptr;
        if (QAction* parentEntry = page->MenuItem(); parentEntry && page->InMenu()) {
            if (!cleared) {
                ClearSubEntries(parentEntry);
                cleared = true;
            }
            pageEntry = NewEntry(parentEntry, page);
        }
        for (int i = 0; i < page->ItemCount(); ++i) {
            TQzCustomAtt* activation = page->GetItem(i);
            activation->SetControl(CreateActivationControl(activation, page->Control()));
            // Nothing of an invisible page can be seen or reached: its commands' buttons and entries hide too.
            if (!page->Visible())
                if (QWidget* control = activation->Control())
                    control->setVisible(false);
            // A command without a caption gets its control but no entry, and so no shortcut from
            // here.
            if (pageEntry && !activation->Caption().isEmpty()) {
                QAction* entry = NewEntry(pageEntry, activation);
                entry->setShortcut(ShortCutToKeySequence(activation->ShortCut()));
                if (!page->Visible())
                    entry->setVisible(false);
            }
        }
    }
    m_built = true;
}

void TQzCustomWoalCont::Unbuild()
{
    if (!m_built)
        return;
    for (TQzCustomApg* page : std::as_const(m_pages)) {
        page->SetControl(nullptr);
        for (int i = 0; i < page->ItemCount(); ++i)
            page->GetItem(i)->SetControl(nullptr);
    }
    m_built = false;
}

void TQzCustomWoalCont::MenuClick(QAction* entry)
{
    TQzAttControls* item = QzTagOf(entry);
    if (auto* activation = qobject_cast<TQzCustomAtt*>(item)) {
        activation->Execute();
    } else if (auto* page = qobject_cast<TQzCustomApg*>(item)) {
        // Entries stay after Unbuild, so the page behind one may have no control.
        if (page->Control())
            ActivatePage(page);
    }
}

// ---- outlook bar

namespace {
[[noreturn]] void InvalidCast()
{
    throw EInvalidCast(QStringLiteral("Invalid class typecast"));
}
}  // namespace

TmxOutlookBar* TQzOLWoalCont::Bar() const
{
    // qobject_cast passes null through, so a missing control raises the same exception as one of
    // another class.
    auto* bar = qobject_cast<TmxOutlookBar*>(RealControl());
    if (!bar)
        InvalidCast();
    return bar;
}

QWidget* TQzOLWoalCont::CreatePageControl(TQzCustomApg* page)
{
    TmxOutlookBar* bar = Bar();
    bar->AddHeader(page->Caption());
    // The new header is taken to be the last: with two headers before, the count is 3 and the
    // index 2.
    return bar->GetHeader(bar->GetHeaderCount() - 1);
}

QWidget* TQzOLWoalCont::CreateActivationControl(TQzCustomAtt* activation, QWidget* pageControl)
{
    TmxOutlookBar* bar = Bar();
    auto* header = qobject_cast<TmxOutlookBarHeader*>(pageControl);
    if (!header)
        InvalidCast();
    if (qobject_cast<TQzAttObj*>(activation)) {
        auto* button = new TOutlookButton(bar);
        button->SetCaption(activation->Caption());
        QPointer<TOutlookButton> guarded = button;
        button->OnClick = [this, guarded] {
            if (guarded)
                QzRunGuarded([this, guarded] { ButtonClick(guarded); });
        };
        button->SetLargeImages(bar->Images());
        button->SetImageIndex(activation->ImageIndex());
        button->SetTransparent(false);
        header->AddButton(button);
        return button;
    }
    if (auto* report = qobject_cast<TQzAttReport*>(activation)) {
        TQzRptTreeViewIntf* tree = QzCreateRptTreeView();
        if (!tree)
            return nullptr;
        // The factory's tree has no owner; from here the header owns it.
        tree->setParent(header);
        tree->SetActivation(report);
        tree->OnDblClick = [this](QObject* sender) { QzRunGuarded([this, sender] { ButtonClick(sender); }); };
        // The tag the double click reads is set by SetControl, after this returns.
        QzSetTag(tree, report);
        // This reloads the tree, so the activation has to be set before.
        tree->SetCodAppl(report->CodAppl());
        // Fills the header's body below its strip.
        auto* layout = qobject_cast<QVBoxLayout*>(header->layout());
        // Further report trees on the same page share this layout and stack below the first.
        if (!layout) {
            layout = new QVBoxLayout(header);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        layout->addWidget(tree);
        return tree;
    }
    return nullptr;
}

void TQzOLWoalCont::ActivatePage(TQzCustomApg* page)
{
    if (auto* header = qobject_cast<TmxOutlookBarHeader*>(page->Control()))
        Bar()->SetActiveHeader(header);
}

void TQzOLWoalCont::ButtonClick(QObject* sender)
{
    // A sender without a tag, or with a tag that is no command, is ignored.
    if (auto* activation = qobject_cast<TQzCustomAtt*>(QzTagOf(sender)))
        activation->Execute();
}
