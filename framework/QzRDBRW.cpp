/*
 * Shows a data source on a grid page and a detail page under a tool bar, and lets the edit state
 * choose the page. Before a change out of browsing the current page is noted; after it, insert or
 * edit shows the detail page with the grid disabled, and the return to browsing brings back the
 * noted page. Through SyncSiblings the same change freezes or thaws the data sets of the window's
 * other data frames.
 */
#include "framework/QzRDBRW.h"

#include "framework/QzCActions.h"
#include "framework/QzCDB.h"
#include "framework/QzCPageControl.h"
#include "framework/QzCToolBar.h"
#include "framework/QzUForms.h"
#include "platform/data/DataSet.h"
#include "platform/ui/ActnList.h"

#include <QAction>
#include <QApplication>
#include <QVBoxLayout>

TfrQzDBRW::TfrQzDBRW(QWidget* parent) : TfrQzDB(parent)
{
    const auto button = [this](QAction* action, const char* name) {
        return xoaCustom->AddButton(action, QLatin1String(name));
    };
    const auto separator = [this](const char* name) {
        QAction* s = xoaCustom->addSeparator();
        s->setObjectName(QLatin1String(name));
        return s;
    };
    obFirst = button(xacFirst, "obFirst");
    obPrior = button(xacPrior, "obPrior");
    obNext = button(xacNext, "obNext");
    obLast = button(xacLast, "obLast");
    obSeparator1 = separator("obSeparator1");
    obInsert = button(xacInsert, "obInsert");
    obDelete = button(xacDelete, "obDelete");
    obEdit = button(xacEdit, "obEdit");
    obSeparator2 = separator("obSeparator2");
    obPost = button(xacPost, "obPost");
    obCancel = button(xacCancel, "obCancel");
    obRefresh = button(xacRefresh, "obRefresh");

    paPanel1 = new QWidget(paMain);
    paPanel1->setObjectName(QStringLiteral("paPanel1"));
    auto* panel = new QVBoxLayout(paPanel1);
    panel->setContentsMargins(0, 0, 0, 0);
    MainLayout()->addWidget(paPanel1, 1);
    pcMain = new TQzPageControl(paPanel1);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setFocusPolicy(Qt::NoFocus);
    panel->addWidget(pcMain);
    tsGrid = pcMain->AddPage(QStringLiteral("tsGrid"), QStringLiteral("Griglia"));
    tsDetail = pcMain->AddPage(QStringLiteral("tsDetail"), QStringLiteral("Dettaglio"));
    // The first page is chosen before the handlers are attached, so pcMainChange cannot run yet;
    // the constructor's last line sets the tab sheet instead.
    pcMain->SetActivePage(tsGrid);
    pcMain->OnChange = [this](QObject* sender) { pcMainChange(sender); };
    pcMain->OnChanging = [this](QObject* sender, bool& allow) { pcMainChanging(sender, allow); };
    xdsMain->BeforeStateChange = [this](QObject* sender) { xdsMainBeforeStateChange(sender); };

    // Pages count from 0 in the order added: tsGrid is 0, tsDetail 1. Pages from this index on are
    // treated as detail pages.
    m_detailPageIndex = 1;
    SetTabSheet(pcMain->ActivePage());
}

TfrQzDBRW::~TfrQzDBRW()
{
    pcMain->OnChange = nullptr;
    pcMain->OnChanging = nullptr;
}

void TfrQzDBRW::SyncSiblingFrame(TFrame* other)
{
    auto* sibling = qobject_cast<TfrQzDB*>(other);
    if (!sibling || sibling == this || !sibling->xdsMain->DataSet())
        return;
    TQzDataSource* source = sibling->xdsMain;
    // The sibling's own reactions stay out of it while its data set is frozen or thawed.
    TQzNotifyEvent after = std::move(source->AfterStateChange);
    TQzNotifyEvent before = std::move(source->BeforeStateChange);
    auto dataChange = std::move(source->OnDataChange);
    // A moved-from handler need not be empty, so each is cleared explicitly.
    source->AfterStateChange = nullptr;
    source->BeforeStateChange = nullptr;
    source->OnDataChange = nullptr;
    using DataChange = decltype(dataChange);
    // Puts the three handlers back on every way out, an exception included. Its references name
    // locals declared earlier, which therefore outlive it.
    struct Restore {
        TQzDataSource* source;
        TQzNotifyEvent& after;
        TQzNotifyEvent& before;
        DataChange& change;
        ~Restore()
        {
            source->AfterStateChange = std::move(after);
            source->BeforeStateChange = std::move(before);
            source->OnDataChange = std::move(change);
        }
    } restore{source, after, before, dataChange};
    const quint8 state = xdsMain->EditState();
    if (state == esInsert || state == esEdit)
        source->DataSet()->DisableControls();
    else
        source->DataSet()->EnableControls();
    // The class library would update the sibling's commands when idle; here they follow at once.
    for (QAction* action : sibling->alFrame->Actions())
        if (auto* dataAction = qobject_cast<TDataSetAction*>(action))
            dataAction->Update();
}

void TfrQzDBRW::xdsMainBeforeStateChange(QObject*)
{
    // The state is still the old one here. Editing started on page 0 stores 0 and comes back to 0
    // when browsing resumes; a change out of insert or edit leaves the stored page alone.
    if (xdsMain->EditState() == esBrowse)
        m_savedPageIndex = pcMain->ActivePageIndex();
}

void TfrQzDBRW::xdsMainAfterStateChange(QObject* sender)
{
    TfrQzDB::xdsMainAfterStateChange(sender);
    const quint8 state = xdsMain->EditState();
    pcMain->SetPageEnabled(pcMain->IndexOf(tsGrid), state == esBrowse);
    // -1 stands for no move: in states other than insert, edit and browse the page stays as it is.
    int page = -1;
    if (state == esInsert || state == esEdit)
        page = m_detailPageIndex;
    else if (state == esBrowse)
        page = m_savedPageIndex;
    if (page >= 0 && pcMain->ActivePageIndex() != page) {
        pcMain->SetActivePageIndex(page);
        // Tab keeps cycling on the page now shown.
        SetTabSheet(pcMain->ActivePage());
    }
}

void TfrQzDBRW::pcMainChanging(QObject*, bool& allow)
{
    if (pcMain->ActivePageIndex() >= m_detailPageIndex) {
        QWidget* focus = QApplication::focusWidget();
        // A focus outside the data controls clears the memory; leaving the grid page does not
        // touch it.
        m_dataEdit = dynamic_cast<IQzDataControl*>(focus) ? focus : nullptr;
    }
    allow = true;
}

void TfrQzDBRW::pcMainChange(QObject*)
{
    SetTabSheet(pcMain->ActivePage());
    // On arrival at a detail page the remembered control is used only while the grid tab is
    // visible; otherwise the focus is left alone.
    if (pcMain->ActivePageIndex() >= m_detailPageIndex && pcMain->TabVisible(pcMain->IndexOf(tsGrid)) && m_dataEdit)
        FocusFirstControl(m_dataEdit);
}
