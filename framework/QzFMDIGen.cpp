/*
 * Builds the MDI frame and keeps its menus, actions and status bar in step with the child windows.
 * The constructor creates the shell and wires the signals; FormCreate then loads the logo and
 * fixes how many Window menu entries are declared. A change of active child runs
 * ActiveChildChanged, which merges the menu bar again and sets the actions' enabling. The child
 * list is not stored here but read from the MDI area whenever it is needed. Window entries past
 * the declared count are temporary and are made anew by RebuildWindowMenu.
 */
#include "framework/QzFMDIGen.h"

#include "framework/QzCPar.h"
#include "framework/QzUImgList.h"
#include "framework/QzUShellLayout.h"
#include "platform/FormatSettings.h"
#include "controls/DateUtil.h"
#include "platform/Screen.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
constexpr char CategoryProperty[] = "Category";
}

TfmQzMDIGen::TfmQzMDIGen(QObject* owner) : QMainWindow(), TfmQzVuota(this, owner)
{
    // The first frame created becomes the main form, and a later one leaves it so. The about
    // action goes through this main form, not through the frame that was clicked.
    if (!Screen::MainForm())
        Screen::SetMainForm(this);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("paShell"));
    m_layout = new QVBoxLayout(m_body);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setCentralWidget(m_body);

    m_area = new QMdiArea(m_body);
    m_area->setObjectName(QStringLiteral("MDIClient"));
    m_area->setBackground(QColor(0xab, 0xab, 0xab));  // the application work space
    m_area->setFrameShape(QFrame::NoFrame);
    // Stretch 1 gives the client area all the height that the other parts of the column leave.
    m_layout->addWidget(m_area, 1);

    ubMain = new TStatusBar(m_body);
    ubMain->setObjectName(QStringLiteral("ubMain"));
    ubMain->AddPanel()->SetWidth(50);
    TStatusPanel* logo = ubMain->AddPanel();
    logo->SetWidth(50);
    logo->SetStyle(psOwnerDraw);
    // The logo is recognised as the last panel, not by a fixed index, because AddStatusPanel
    // pushes it one place further with every panel added.
    ubMain->OnDrawPanel = [this](TStatusBar*, TStatusPanel* panel, QPainter& canvas, const QRect& rect) {
        if (panel->Index() == ubMain->PanelCount() - 1)
            DrawLogo(canvas, rect);
    };
    ubMain->installEventFilter(this);
    m_layout->addWidget(ubMain);

    alMenu = new QObject(this);
    alMenu->setObjectName(QStringLiteral("alMenu"));
    acClose = NewAction("acClose", QStringLiteral("Chiudi"), "File");
    acExit = NewAction("acExit", QStringLiteral("Esci"), "File");
    acExit->setToolTip(QStringLiteral("Esci"));
    acSBHide = NewAction("acSBHide", QStringLiteral("Barra di stato"), "Visualizza");
    acSBHide->setCheckable(true);
    acSBHide->setChecked(true);
    acCascade = NewAction("acCascade", QStringLiteral("Sovrapponi"), "Finestra");
    acTileHoriz = NewAction("acTileHoriz", QStringLiteral("Orrizontalmente"), "Finestra");
    acTileVert = NewAction("acTileVert", QStringLiteral("Verticalmente"), "Finestra");
    acCloseAll = NewAction("acCloseAll", QStringLiteral("Chiudi tutto"), "Finestra");
    acAid = NewAction("acAid", QStringLiteral("Guida in Linea"), "Help");
    acAid->setShortcut(QKeySequence(Qt::Key_F1));
    acReleaseNotes = NewAction("acReleaseNotes", QStringLiteral("Notizie sull'aggiornamento"), "Help");
    acManual = NewAction("acManual", QStringLiteral("Manuale"), "Help");
    acReportMan = NewAction("acReportMan", QStringLiteral("Manuale stampe"), "Help");
    acInfo = NewAction("acInfo", QStringLiteral("&Informazioni su..."), "Help");

    mmMenu = new TMainMenu(this);
    mmMenu->setObjectName(QStringLiteral("mmMenu"));

    miFile = mmMenu->AddEntry(QStringLiteral("miFile"), QStringLiteral("File"), 1);
    acFile = miFile->menuAction();
    acFile->setObjectName(QStringLiteral("acFile"));
    acFile->setProperty(CategoryProperty, QStringLiteral("File"));
    miApplBar = miFile->addMenu(QStringLiteral("Barra dei Menù"));
    miApplBar->setObjectName(QStringLiteral("miApplBar"));
    miApplBar->menuAction()->setEnabled(false);
    miFile->addSeparator()->setObjectName(QStringLiteral("N3"));
    miFile->addAction(acClose);
    miFile->addSeparator()->setObjectName(QStringLiteral("fmBaseN1"));
    miFile->addAction(acExit);

    miShow = mmMenu->AddEntry(QStringLiteral("miShow"), QStringLiteral("Visualizza"), 10);
    miShow->addAction(acSBHide);
    N1 = miShow->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    N1->setVisible(false);

    miWin = mmMenu->AddEntry(QStringLiteral("miWin"), QStringLiteral("Finestra"), 30);
    acWin = miWin->menuAction();
    acWin->setObjectName(QStringLiteral("acWin"));
    acWin->setProperty(CategoryProperty, QStringLiteral("Finestra"));
    miWin->addAction(acCascade);
    miTile = miWin->addMenu(QStringLiteral("Affianca"));
    miTile->setObjectName(QStringLiteral("miTile"));
    miTile->addAction(acTileHoriz);
    miTile->addAction(acTileVert);
    miWin->addAction(acCloseAll);
    miWinSep = miWin->addSeparator();
    miWinSep->setObjectName(QStringLiteral("miWinSep"));
    miWinSep->setVisible(false);

    miHelp = mmMenu->AddEntry(QStringLiteral("miHelp"), QStringLiteral("?"), 40);
    miHelp->addAction(acAid);
    miHelp->addAction(acReleaseNotes);
    miHelp->addAction(acManual);
    miHelp->addAction(acReportMan);
    miHelp->addSeparator()->setObjectName(QStringLiteral("fmBaseN3"));
    miHelp->addAction(acInfo);

    connect(acClose, &QAction::triggered, this, [this] {
        if (QWidget* child = ActiveMDIChild())
            CloseChild(child);
    });
    connect(acExit, &QAction::triggered, this, [this] { close(); });
    connect(acSBHide, &QAction::triggered, this, [this](bool checked) { ubMain->setVisible(checked); });
    // The entries are made again just before the menu opens, so titles and visibility changed
    // since the last activation show correctly.
    connect(miWin, &QMenu::aboutToShow, this, [this] {
        QzRunGuarded([this] {
            RebuildWindowMenu();
            UpdateActions();
        });
    });
    connect(acCascade, &QAction::triggered, this, [this] { Cascade(); });
    connect(acTileHoriz, &QAction::triggered, this, [this] {
        TileMode = tbHorizontal;
        Tile();
    });
    connect(acTileVert, &QAction::triggered, this, [this] {
        TileMode = tbVertical;
        Tile();
    });
    connect(acCloseAll, &QAction::triggered, this, [this] {
        // The list is a copy, so closing children does not disturb the loop. It runs from the
        // newest child to the oldest, and a child that refuses to close does not stop the others.
        const QList<QWidget*> children = MDIChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            CloseChild(*it);
    });
    connect(acAid, &QAction::triggered, this, [this] { QzRunGuarded([this] { ShowHelp(); }); });
    connect(acReleaseNotes, &QAction::triggered, this, [this] { QzRunGuarded([this] { ShowReleaseNotes(); }); });
    connect(acManual, &QAction::triggered, this, [this] { QzRunGuarded([this] { ShowManual(); }); });
    connect(acReportMan, &QAction::triggered, this, [this] { QzRunGuarded([this] { ShowReportManual(); }); });
    connect(acInfo, &QAction::triggered, this, [] {
        QzRunGuarded([] {
            if (auto* main = dynamic_cast<TfmQzMDIGen*>(Screen::MainForm()))
                main->ShowAbout();
        });
    });

    // The menu bar and actions are brought up to date before the child is told of its activation.
    // The sub-window is null when none is active any more; then just the first step runs.
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        QzRunGuarded([this] { ActiveChildChanged(); });
        if (sub)
            if (TfmQzVuota* child = Of(sub->widget()))
                child->NotifyActivated();
    });
    connect(mmMenu, &TMainMenu::Changed, this, [this] { RebuildMenuBar(); });
    // At this point the menu holds cascade, the tile submenu, close all and the hidden separator,
    // so the count is 4 and child entries would start at index 4.
    m_windowMenuCount = static_cast<int>(miWin->actions().size());
    RebuildMenuBar();
}

TfmQzMDIGen::~TfmQzMDIGen()
{
    // The child widgets are deleted by the QMainWindow part, after this class's members are gone.
    // Signals sent during that deletion would run the lambdas on a half-destroyed object, so every
    // link back to this window is cut first.
    disconnect(m_childMenuConnection);
    disconnect(m_area, nullptr, this, nullptr);
    for (QMdiSubWindow* sub : m_area->subWindowList())
        disconnect(sub, nullptr, this, nullptr);
    disconnect(mmMenu, nullptr, this, nullptr);
    ubMain->removeEventFilter(this);
    ubMain->OnDrawPanel = nullptr;
}

QAction* TfmQzMDIGen::NewAction(const char* name, const QString& caption, const char* category)
{
    auto* action = new QAction(caption, alMenu);
    action->setObjectName(QLatin1String(name));
    // The category is kept as a dynamic property because QAction has no such field of its own.
    action->setProperty(CategoryProperty, QLatin1String(category));
    // Shortcuts work wherever the focus is in the window, menus open or not.
    addAction(action);
    return action;
}

void TfmQzMDIGen::UpdateStatusPanel(TStatusPanel* panel)
{
    if (OnUpdateStatusPanel)
        OnUpdateStatusPanel(panel);
}

void TfmQzMDIGen::UpdateActions()
{
    const bool any = MDIChildCount() > 0;
    // The active child is the area's current sub-window, which stays set while another application
    // has the focus, so the action does not go grey then.
    acClose->setEnabled(ActiveMDIChild() != nullptr);
    acCascade->setEnabled(any);
    acTileVert->setEnabled(any);
    acTileHoriz->setEnabled(any);
    acCloseAll->setEnabled(any);
}

void TfmQzMDIGen::AddStatusPanel(int width)
{
    // With the two panels of the constructor the new one goes in at index 1 and the logo moves to
    // 2; the next goes in at 2, so the panels keep the order of the calls.
    TStatusPanel* panel = ubMain->InsertPanel(ubMain->PanelCount() - 1);
    panel->SetStyle(psText);
    panel->SetWidth(width <= 0 ? 50 : width);
}

void TfmQzMDIGen::UpdateStatusPanels()
{
    // Index 0 is the stretching panel and the last is the logo, so with just the two initial
    // panels the loop does nothing.
    for (int i = 1; i < ubMain->PanelCount() - 1; ++i)
        UpdateStatusPanel(ubMain->Panel(i));
}

void TfmQzMDIGen::FitFirstPanel()
{
    if (ubMain->PanelCount() == 0)
        return;
    QList<int> others;
    // The logo's width counts among the others: with just the two initial panels the list is the
    // single value 50.
    for (int i = 1; i < ubMain->PanelCount(); ++i)
        others.append(ubMain->Panel(i)->Width());
    ubMain->Panel(0)->SetWidth(FirstPanelWidth(ubMain->width(), others));
}

void TfmQzMDIGen::RebuildWindowMenu()
{
    const QList<QAction*> entries = miWin->actions();
    // The loop walks a snapshot, so removing actions does not shift the indexes. Whatever lies
    // past the declared count leaves the menu, but only entries made here are deleted; an action
    // added by other code still belongs to its owner.
    for (qsizetype i = m_windowMenuCount; i < entries.size(); ++i) {
        miWin->removeAction(entries[i]);
        if (m_windowEntries.removeAll(entries[i]) > 0)
            delete entries[i];
    }
    QMdiSubWindow* current = m_area->currentSubWindow();
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* child = sub->widget();
        // Hidden children get no entry, although MDIChildren and MDIChildCount still include them.
        if (!child || sub->isHidden() || child->isHidden())
            continue;
        auto* entry = new QAction(child->windowTitle(), mmMenu);
        entry->setCheckable(true);
        entry->setChecked(sub == current);
        entry->setData(QVariant::fromValue(static_cast<QObject*>(child)));
        // The child can be destroyed while its entry is still in the menu; the guarded pointer
        // turns null then and the click does nothing.
        QPointer<QWidget> guarded = child;
        connect(entry, &QAction::triggered, this, [this, entry, guarded] {
            if (guarded)
                WindowEntryClick(entry, guarded);
        });
        miWin->addAction(entry);
        m_windowEntries.append(entry);
    }
}

void TfmQzMDIGen::WindowEntryClick(QAction* entry, QWidget* child)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
        // A minimised window is restored first; activating it alone would leave it as an icon.
        if (sub->isMinimized())
            sub->showNormal();
        sub->show();
        m_area->setActiveSubWindow(sub);
    }
    // The click has already toggled the checkable entry, so choosing the window in front would
    // clear its mark; this puts it back.
    entry->setChecked(true);
}

void TfmQzMDIGen::RebuildMenuBar()
{
    // The link to the previous child's menu is dropped first. Without this, each rebuild would add
    // another connection, and menus of inactive children would keep causing rebuilds.
    disconnect(m_childMenuConnection);
    TfmQzVuota* child = Of(ActiveMDIChild());
    m_childMenu = child ? child->Menu() : nullptr;
    if (m_childMenu)
        m_childMenuConnection = connect(m_childMenu, &TMainMenu::Changed, this, [this] { RebuildMenuBar(); });

    const QList<QMenu*> mains = mmMenu->Entries();
    const QList<QMenu*> childs = m_childMenu ? m_childMenu->Entries() : QList<QMenu*>();
    QList<int> mainGroups;
    QList<int> childGroups;
    for (QMenu* m : mains)
        mainGroups.append(TMainMenu::GroupIndex(m));
    for (QMenu* m : childs)
        childGroups.append(TMainMenu::GroupIndex(m));
    QMenuBar* bar = menuBar();
    // The same actions go back in: shortcuts and enabling stay as they are.
    for (QAction* a : bar->actions())
        bar->removeAction(a);
    // A slot names one of the two lists and a position in it: fromChild with index 1 puts in the
    // child's second menu. The group lists must therefore keep the order of the menu lists.
    for (const TMenuMergeSlot& slot : MergeMenuGroups(mainGroups, childGroups))
        bar->addAction((slot.fromChild ? childs : mains)[slot.index]->menuAction());
}

void TfmQzMDIGen::MDIChildMenuChanged(TfmQzVuota* child)
{
    // A change in an inactive child needs no work now, since its menu is read when it becomes
    // active.
    if (child && child->Form() == ActiveMDIChild())
        RebuildMenuBar();
}

QMdiSubWindow* TfmQzMDIGen::AddMDIChild(QWidget* child)
{
    // A child that showed itself when it was created is there already.
    if (auto* present = qobject_cast<QMdiSubWindow*>(child->parentWidget()); present && present->mdiArea() == m_area)
        return present;
    // The sub-window would otherwise size the child from its size hint, not from the size it was made with.
    const QSize made = child->testAttribute(Qt::WA_Resized) ? child->size() : QSize();
    QMdiSubWindow* sub = m_area->addSubWindow(child);
    // Closing the sub-window deletes it together with the child it holds, so pointers to a child
    // kept beyond a close must be guarded.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A child without an icon of its own shows none, not the toolkit's.
    if (child->testAttribute(Qt::WA_SetWindowIcon)) {
        sub->setWindowIcon(child->windowIcon());
    } else {
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        sub->setWindowIcon(QIcon(blank));
    }
    // The signal comes while the sub-window is still being destroyed. The queued call waits for
    // the event loop, so menus and actions are worked out after it has left the area.
    connect(sub, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { QzRunGuarded([this] { ActiveChildChanged(); }); }, Qt::QueuedConnection);
    });
    sub->show();
    // Shown maximised when the window in front is maximised: it fills the area as that one did.
    if (made.isValid() && !sub->isMaximized())
        sub->resize(made + (sub->size() - child->size()));
    return sub;
}

QList<QWidget*> TfmQzMDIGen::MDIChildren() const
{
    QList<QWidget*> children;
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget())
            children.append(sub->widget());
    return children;
}

int TfmQzMDIGen::MDIChildCount() const
{
    return static_cast<int>(MDIChildren().size());
}

QWidget* TfmQzMDIGen::ActiveMDIChild() const
{
    QMdiSubWindow* sub = m_area->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

void TfmQzMDIGen::Cascade()
{
    m_area->cascadeSubWindows();
}

void TfmQzMDIGen::Tile()
{
    QList<QMdiSubWindow*> subs;
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden() && !sub->isMinimized())
            subs.append(sub);
    // The rectangles are asked for exactly the windows kept above, so rects[i] belongs to subs[i];
    // hidden and minimised ones take no space.
    const QList<QRect> rects = TileRects(static_cast<int>(subs.size()), m_area->viewport()->rect(),
                                         TileMode == tbHorizontal);
    for (qsizetype i = 0; i < subs.size(); ++i) {
        // A maximised window has to return to its normal state before it can take its tile.
        if (subs[i]->isMaximized())
            subs[i]->showNormal();
        subs[i]->setGeometry(rects[i]);
    }
}

bool TfmQzMDIGen::CloseChild(QWidget* child)
{
    if (!child)
        return false;
    // A framework form is closed through its own Close, whose answer is passed on. Other widgets
    // close through their sub-window, or directly when they have none. A null child counts as not
    // closed.
    if (TfmQzVuota* form = Of(child))
        return form->Close();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget()))
        return sub->close();
    return child->close();
}

void TfmQzMDIGen::FormCreate()
{
    TfmQzVuota::FormCreate();
    m_logo = LoadBitmapFromImageDLL(QStringLiteral("QZMINILOGO"));
    // Counted again because derived constructors may have added entries to the menu since; without
    // this RebuildWindowMenu would strip them.
    m_windowMenuCount = static_cast<int>(miWin->actions().size());
    AfterFormCreate();
    // Two-digit years fall in the hundred years that begin 90 years back.
    FormatSettings().TwoDigitYearCenturyWindow = 90;
    // In 2024, for example, the span runs from 1934 to 2033: 34 is read as 1934 and 33 as 2033.
    // Both settings must hold the same number.
    CenturyWindow = 90;
}

void TfmQzMDIGen::FormActivate()
{
    TfmQzVuota::FormActivate();
    RebuildWindowMenu();
    FitFirstPanel();
    UpdateActions();
}

void TfmQzMDIGen::FormResize()
{
    TfmQzVuota::FormResize();
    FitFirstPanel();
}

void TfmQzMDIGen::FormClose(TCloseAction& action)
{
    TfmQzVuota::FormClose(action);
    // The hook runs before the parameters are flushed, so values it changes are still included.
    BeforeFormClose();
    for (TQzPar* par : findChildren<TQzPar*>(QString(), Qt::FindDirectChildrenOnly))
        par->Flush();
}

bool TfmQzMDIGen::eventFilter(QObject* watched, QEvent* event)
{
    // The status bar's own width, once the layout gave it.
    if (watched == ubMain && event->type() == QEvent::Resize)
        FitFirstPanel();
    // The event is only observed; the status bar still handles its resize.
    return QMainWindow::eventFilter(watched, event);
}

void TfmQzMDIGen::ActiveChildChanged()
{
    RebuildMenuBar();
    UpdateActions();
}

void TfmQzMDIGen::DrawLogo(QPainter& canvas, const QRect& rect) const
{
    // The image is null until FormCreate has loaded it, and the panel can be painted earlier.
    // Drawing scales it to the panel's rectangle.
    if (!m_logo.isNull())
        canvas.drawImage(rect, m_logo);
}
