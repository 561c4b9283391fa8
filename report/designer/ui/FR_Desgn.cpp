#include "report/designer/ui/FR_Desgn.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/Help.h"
#include "platform/ImageLibrary.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/designer/core/FR_InspCore.h"
#include "report/designer/ui/FR_Combo.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_DsgMenus.h"
#include "report/designer/ui/FR_Flds1.h"
#include "report/designer/ui/FR_Insp.h"
#include "report/designer/ui/FR_LEdit.h"
#include "report/designer/ui/FR_PageF.h"
#include "report/engine/core/FR_ClassBuild.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/ui/FR_UtilsUi.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QList<TfrDesignerForm*> g_liveDesigners;

// A button's picture: the program's own drawing of its action.
QImage Picture(const char* name)
{
    return ProgramBitmap(QString::fromLatin1(name));
}

// The position box: two icons and up to three texts.
class TfrDsgPositionBox : public QWidget {
public:
    TfrDsgPositionBox(TfrDesignerForm* form, QWidget* parent) : QWidget(parent), m_form(form) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const TfrDesignDocument::PositionTexts& t = m_form->PositionShown;
        p.setPen(QColor(0, 0, 128));
        p.drawRect(QRect(3, 2, 10, 10));  // icon 0: position
        if (t.ShowIcon) {
            p.drawRect(QRect(93, 2, 10, 10));  // icon 1: size
            p.drawLine(96, 5, 103, 12);
        }
        p.setPen(palette().windowText().color());
        const int baseline = fontMetrics().ascent() + 1;
        p.drawText(20, baseline, t.Position);
        p.drawText(110, baseline, t.Size);
        p.drawText(170, baseline, t.Scale);
    }

private:
    TfrDesignerForm* m_form;
};

// The text of a registry entry: a plain integer is an engine string's number.
QString DsgEngineText(const QString& text)
{
    bool number = false;
    const int id = text.toInt(&number);
    return number ? frLoadEngineString(id) : text;
}

}  // namespace

TfrDesignerDialogs frDesignerDialogs;

QHash<QString, TfrDsgCommandHandler>& frDesignerCommands()
{
    static QHash<QString, TfrDsgCommandHandler> commands;
    return commands;
}

std::function<void(TfrDesignerForm&, int)>& frDesignerUndoHook()
{
    static std::function<void(TfrDesignerForm&, int)> hook;
    return hook;
}

std::function<bool(TfrDesignerForm&, int, Qt::KeyboardModifiers)>& frDesignerKeyHandler()
{
    static std::function<bool(TfrDesignerForm&, int, Qt::KeyboardModifiers)> handler;
    return handler;
}

std::function<void(TfrDesignerForm&)>& frDesignerEditorHook(int hook)
{
    static std::function<void(TfrDesignerForm&)> hooks[dhCount];
    return hooks[std::clamp(hook, 0, dhCount - 1)];
}

void frInstallEditorHooks(TfrDesignerForm* designer)
{
    TfrEditorHook* const engine[dhCount] = {&frMemoEditorHook,         &frPictureEditorHook,  &frTagEditorHook,
                                            &frRestrictionsEditorHook, &frHighlightEditorHook, &frDataFieldEditorHook,
                                            &frBandSourceEditorHook,   &frCrossSourceEditorHook, &frFontEditorHook};
    for (int i = 0; i < dhCount; ++i) {
        if (!designer) {
            *engine[i] = nullptr;
            continue;
        }
        *engine[i] = [designer, i] {
            if (frDesignerEditorHook(i))
                frDesignerEditorHook(i)(*designer);
        };
    }
}

// ---- creation ----------------------------------------------------------------------------------------------------

TfrDesignerForm::TfrDesignerForm(bool mainInstance) : QWidget(nullptr), TfrReportDesigner(mainInstance)
{
    setObjectName(QStringLiteral("frDesignerForm"));
    m_previousDesigner = frDesigner;
    g_liveDesigners.append(this);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    resize(900, 640);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    m_client = client;
    frDock1 = new TfrDock(client, alTop);
    frDock1->setObjectName(QStringLiteral("frDock1"));
    frDock2 = new TfrDock(client, alLeft);
    frDock2->setObjectName(QStringLiteral("frDock2"));
    frDock3 = new TfrDock(client, alBottom);
    frDock3->setObjectName(QStringLiteral("frDock3"));
    frDock4 = new TfrDock(client, alRight);
    frDock4->setObjectName(QStringLiteral("frDock4"));
    Tab1 = new QTabBar(client);
    Tab1->setObjectName(QStringLiteral("Tab1"));
    Tab1->setShape(QTabBar::RoundedSouth);
    Tab1->setDrawBase(false);
    ScrollBox1 = new QScrollArea(client);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("ScrollHost"));
    ScrollBox1->setWidget(host);
    ScrollBox1->verticalScrollBar()->setSingleStep(8);
    ScrollBox1->horizontalScrollBar()->setSingleStep(8);
    m_surface = new TfrDesignerPage(Document, host);
    m_surface->OnMouseAction = [this](const QPoint& mouse) { UpdatePositionBox(mouse), UpdateCommands(); };
    m_surface->OnDragStep = [this](const QPoint& mouse) { UpdatePositionBox(mouse); };
    m_surface->OnAutoScroll = [this](const QPoint& point) {
        if (m_pageType == 0)
            ScrollBox1->ensureVisible(m_surface->x() + point.x(), m_surface->y() + point.y(), 0, 0);
    };
    m_surface->OnPopup = [this](const QPoint& global) {
        UpdateCommands();
        Popup1->popup(global);
    };

    StatusBar1 = new QWidget(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    auto* status = new QHBoxLayout(StatusBar1);
    status->setContentsMargins(0, 2, 0, 0);
    status->setSpacing(2);
    const int widths[3] = {75, 230, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        status->addWidget(StatusPanels[i]);
    }
    status->addStretch();
    StatusBar1->installEventFilter(this);
    for (QLabel* l : StatusPanels)
        l->installEventFilter(this);
    Panel7 = new QWidget(StatusBar1);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->setGeometry(78, 3, 226, 15);
    PBox1 = new TfrDsgPositionBox(this, Panel7);
    PBox1->setObjectName(QStringLiteral("PBox1"));
    PBox1->setGeometry(0, 0, 226, 15);
    QFont boxFont = PBox1->font();
    boxFont.setPixelSize(11);
    PBox1->setFont(boxFont);
    Panel7->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(client, 1);
    layout->addWidget(StatusBar1);
    client->installEventFilter(this);
    ScrollBox1->viewport()->installEventFilter(this);

    BuildToolBars();
    BuildMenus();
    Localize();
    setWindowIcon(QIcon(QPixmap::fromImage(Picture("FRDSGTEXT"))));

    Editor.DisableUndo = &Settings.DisableUndo;
    Editor.OnModified = [this] { SetModified(true); };
    Document.OnRecordUndo = [this](int kind) {
        if (Settings.DisableUndo)
            Editor.ClearUndo();  // steps kept from before would no longer match the page
        else if (frDesignerUndoHook())
            frDesignerUndoHook()(*this, kind);
        SetModified(true);
    };
    Document.OnEditObject = [this](TfrView* view, bool memo) {
        if (!view)
            RunCommand(m_pageType == 1 ? QStringLiteral("EditPageScript") : QStringLiteral("PgB3"));
        else
            RunCommand(memo ? QStringLiteral("EditMemo") : QStringLiteral("N36"));
    };
    Document.OnToolChanged = [this] { ShowTool(); };
    Document.OnChooseBandType = [](bool subreportPage, int& bandType) {
        return frDesignerDialogs.ChooseBandType && frDesignerDialogs.ChooseBandType(subreportPage, bandType);
    };
}

TfrDesignerForm::~TfrDesignerForm()
{
    m_destroying = true;
    SaveSettings();
    if (TfrReport* report = Report())
        report->FileName = CurDocName;
    if (m_pageForm) {
        m_pageForm->OnResized = nullptr;
        m_pageForm->hide();
    }
    delete m_inspector;
    g_liveDesigners.removeAll(this);
    // Nobody may reach a designer that is gone through the engine's pointer to the open one.
    if (frDesigner == static_cast<TfrReportDesigner*>(this))
        frDesigner = nullptr;
    // The hooks go back to the designer this one was opened from, or to none.
    // (only while it lives: the pointer is compared, never followed, until found among the live ones).
    TfrDesignerForm* previous = nullptr;
    for (TfrDesignerForm* d : g_liveDesigners)
        if (static_cast<TfrReportDesigner*>(d) == m_previousDesigner)
            previous = d;
    frInstallEditorHooks(previous);
    delete m_surface;
    m_surface = nullptr;
    delete m_pageForm;
}

QAction* TfrDesignerForm::AddCommand(const QString& name, TfrTBButton* button, QAction* action)
{
    if (!action) {
        action = new QAction(this);
        action->setObjectName(name + QStringLiteral("Action"));
    }
    m_commands.insert(name, action);
    if (button) {
        m_buttons.insert(name, button);
        button->OnClick = [action] { action->trigger(); };
    }
    connect(action, &QAction::triggered, this, [this, name] { RunCommand(name); });
    return action;
}

void TfrDesignerForm::BuildToolBars()
{
    int position = 0;
    auto bar = [&](const char* name, TfrDock* dock) {
        auto* b = new TfrToolBar(dock->parentWidget());
        b->setObjectName(QLatin1String(name));
        b->setProperty("InitialDock", QVariant::fromValue<QObject*>(dock));
        position = 12;
        return b;
    };
    auto button = [&](TfrToolBar* b, const char* name, int tag, const QImage& glyph) {
        auto* btn = new TfrTBButton(b);
        btn->setObjectName(QLatin1String(name));
        btn->setProperty("Tag", tag);
        btn->SetGlyph(glyph);
        btn->resize(23, 22);
        btn->setFocusPolicy(Qt::NoFocus);
        auto* dock = qvariant_cast<TfrDock*>(b->property("InitialDock"));
        if (dock && dock->Vertical())
            btn->move(1, position);
        else
            btn->move(position, 1);
        position += 23;
        return btn;
    };
    struct Entry {
        const char* name;
        int tag;
        const char* picture;
    };
    auto buttons = [&](TfrToolBar* b, std::initializer_list<Entry> entries) {
        for (const Entry& e : entries)
            button(b, e.name, e.tag, Picture(e.picture));
    };
    // A box among the buttons: packed along the bar in its place, as the buttons are.
    auto box = [&](QWidget* w, int width) {
        w->resize(width, 21);
        w->move(position, 1);
        frSetControlAlign(w, alLeft);
        position += width;
    };
    auto separator = [&](TfrToolBar* b) {
        auto* s = new TfrTBSeparator(b);
        s->resize(8, 8);
        auto* dock = qvariant_cast<TfrDock*>(b->property("InitialDock"));
        if (dock && dock->Vertical())
            s->move(1, position);
        else
            s->move(position, 1);
        position += 8;
    };

    Panel2 = bar("Panel2", frDock1);
    FileBtn1 = button(Panel2, "FileBtn1", 40, Picture("FRDSGNEW"));
    FileBtn2 = button(Panel2, "FileBtn2", 41, Picture("FRPREVIEWOPEN"));
    FileBtn3 = button(Panel2, "FileBtn3", 42, Picture("FRPREVIEWSAVE"));
    FileBtn4 = button(Panel2, "FileBtn4", 43, Picture("FRDSGPREVIEW"));
    separator(Panel2);
    CutB = button(Panel2, "CutB", 44, Picture("FRDSGCUT"));
    CopyB = button(Panel2, "CopyB", 45, Picture("FRDSGCOPY"));
    PstB = button(Panel2, "PstB", 46, Picture("FRDSGPASTE"));
    separator(Panel2);
    UndoB = button(Panel2, "UndoB", 47, Picture("FRDSGUNDO"));
    RedoB = button(Panel2, "RedoB", 48, Picture("FRDSGREDO"));
    separator(Panel2);
    ZB1 = button(Panel2, "ZB1", 49, Picture("FRDSGFRONT"));
    ZB2 = button(Panel2, "ZB2", 50, Picture("FRDSGBACK"));
    SelAllB = button(Panel2, "SelAllB", 51, Picture("FRDSGSELECTALL"));
    separator(Panel2);
    PgB1 = button(Panel2, "PgB1", 52, Picture("FRDSGADDPAGE"));
    PgB2 = button(Panel2, "PgB2", 53, Picture("FRDSGDELPAGE"));
    PgB3 = button(Panel2, "PgB3", 54, Picture("FRPREVIEWPAGESETUP"));
    PgB4 = button(Panel2, "PgB4", 70, Picture("FRDSGADDDIALOG"));
    separator(Panel2);
    GB1 = button(Panel2, "GB1", 55, Picture("FRDSGGRID"));
    GB2 = button(Panel2, "GB2", 56, Picture("FRDSGGRIDALIGN"));
    GB3 = button(Panel2, "GB3", 57, Picture("FRDSGFITGRID"));
    for (TfrTBButton* b : {GB1, GB2}) {
        b->SetGroupIndex(b == GB1 ? 2 : 3);
        b->SetAllowAllUp(true);
    }
    separator(Panel2);
    HelpBtn = button(Panel2, "HelpBtn", 0, Picture("FRPREVIEWHELP"));
    HelpBtn->SetGroupIndex(4);
    HelpBtn->SetAllowAllUp(true);
    ExitB = button(Panel2, "ExitB", 58, Picture("FRPREVIEWCLOSE"));
    ExitB->resize(60, 22);
    position += 37;

    Panel3 = bar("Panel3", frDock1);
    auto* c2 = new TfrFontComboBox(Panel3);
    c2->setObjectName(QStringLiteral("C2"));
    c2->installEventFilter(this);
    m_fontBox = c2;
    c2->setProperty("Tag", 7);
    box(c2, 130);
    auto* c3 = new TfrComboBox(Panel3);
    c3->setObjectName(QStringLiteral("C3"));
    c3->setProperty("Tag", 8);
    c3->setEditable(true);
    box(c3, 42);
    for (const char* size : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "24"})
        c3->addItem(QLatin1String(size));
    buttons(Panel3, {{"FnB1", 9, "FRDSGBOLD"}, {"FnB2", 10, "FRDSGITALIC"}, {"FnB3", 18, "FRDSGUNDERLINE"}});
    separator(Panel3);
    buttons(Panel3, {{"AlB1", 11, "FRDSGALIGNLEFT"}, {"AlB2", 12, "FRDSGALIGNRIGHT"},
                     {"AlB3", 13, "FRDSGALIGNCENTER"}, {"AlB8", 22, "FRDSGJUSTIFY"}, {"AlB4", 14, "FRDSGROTATE"},
                     {"AlB5", 15, "FRDSGVCENTER"}, {"AlB6", 15, "FRDSGVTOP"}, {"AlB7", 15, "FRDSGVBOTTOM"}});
    separator(Panel3);
    buttons(Panel3, {{"ClB2", 17, "FRDSGFONTCOLOR"}, {"HlB1", 59, "FRDSGHIGHLIGHT"}});

    Panel1 = bar("Panel1", frDock1);
    buttons(Panel1, {{"FrB1", 1, "FRDSGFRAMETOP"}, {"FrB2", 2, "FRDSGFRAMELEFT"}, {"FrB3", 3, "FRDSGFRAMEBOTTOM"},
                     {"FrB4", 4, "FRDSGFRAMERIGHT"}, {"FrB5", 20, "FRDSGFRAMEALL"}, {"FrB6", 21, "FRDSGFRAMENONE"}});
    separator(Panel1);
    buttons(Panel1, {{"ClB1", 5, "FRDSGFILLCOLOR"}, {"ClB3", 19, "FRDSGFRAMECOLOR"}});
    auto* c4 = new TfrComboBox(Panel1);
    c4->setObjectName(QStringLiteral("C4"));
    c4->setProperty("Tag", 6);
    c4->setEditable(true);
    box(c4, 42);
    for (const char* width : {"0.5", "1", "1.5", "2", "3", "4", "5", "6"})
        c4->addItem(QLatin1String(width));
    button(Panel1, "StB1", 0, Picture("FRDSGLINESTYLE"));

    Panel6 = bar("Panel6", frDock1);

    Panel4 = bar("Panel4", frDock2);
    OB1 = button(Panel4, "OB1", -1, Picture("FRDSGSELECT"));
    OB2 = button(Panel4, "OB2", 0, Picture("FRDSGTEXT"));
    OB3 = button(Panel4, "OB3", 2, Picture("FRDSGBAND"));
    OB4 = button(Panel4, "OB4", 1, Picture("FRDSGPICTURE"));
    OB5 = button(Panel4, "OB5", 3, Picture("FRDSGSUBREPORT"));
    OB6 = button(Panel4, "OB6", 4, Picture("FRDSGLINE"));
    const auto& addIns = frAddIns();
    for (size_t i = 0; i < addIns.size(); ++i) {
        auto* b = button(Panel4, "", 10 + static_cast<int>(i), addIns[i].ButtonBmp);
        b->setObjectName(QStringLiteral("AddIn%1").arg(i));
        b->setToolTip(DsgEngineText(addIns[i].ButtonHint));
        b->SetGrayedInactive(false);
        b->setVisible(!addIns[i].IsControl);
        AddInButtons.append(b);
    }
    for (TfrTBButton* b : Panel4->findChildren<TfrTBButton*>()) {
        b->SetGroupIndex(1);
        const int tag = b->property("Tag").toInt();
        // Shift on the tool button keeps an insertion tool after its insertion.
        b->OnClick = [this, tag] {
            PressTool(tag, tag != frDsgSelectTool && (QApplication::keyboardModifiers() & Qt::ShiftModifier));
        };
    }

    Panel5 = bar("Panel5", frDock4);
    for (int i = 1; i <= 10; ++i)
        button(Panel5, "", 60, ProgramBitmap(QStringLiteral("FRDSGALIGN%1").arg(i)))
            ->setObjectName(QStringLiteral("Align%1").arg(i));

    if (MainInstance) {
        auto* fields = button(Panel6, "", 36, Picture("FRDSGFIELDS"));
        fields->setObjectName(QStringLiteral("InsFieldsBtn"));
        fields->setToolTip(frLoadEngineString(55305));
        fields->OnClick = [this] { RunCommand(QStringLiteral("InsertFields")); };
        for (size_t i = 0; i < frTools().size(); ++i) {
            auto* b = button(Panel6, "", 36, frTools()[i].ButtonBmp);
            b->setObjectName(QStringLiteral("Tool%1").arg(i));
            b->setToolTip(DsgEngineText(frTools()[i].Caption));
            b->OnClick = frTools()[i].OnClick;
        }
    }

    for (TfrToolBar* b : {Panel2, Panel3, Panel1, Panel6, Panel4, Panel5}) {
        b->AddToDock(qvariant_cast<TfrDock*>(b->property("InitialDock")));
        b->AdjustBounds();
        b->show();
    }
    for (TfrTBButton* b : {FileBtn1, FileBtn2, FileBtn3, FileBtn4, CutB, CopyB, PstB, UndoB, RedoB, ZB1, ZB2,
                           SelAllB, PgB1, PgB2, PgB3, PgB4, GB1, GB2, GB3, ExitB})
        AddCommand(b->objectName(), b, nullptr);
    for (int i = 1; i <= 10; ++i) {
        const QString name = QStringLiteral("Align%1").arg(i);
        AddCommand(name, Panel5->findChild<TfrTBButton*>(name), nullptr);
    }
    HelpBtn->OnClick = [this] { HelpTool(); };
    GB1->OnClick = [this] { SetShowGrid(GB1->Down()); };
    GB2->OnClick = [this] { SetGridAlign(GB2->Down()); };
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property("Tag").isValid()) {
            const bool objectsBar = w->parentWidget() == Panel4;
            Help::SetHelpContextOf(w, frDsgHelpContext(w->property("Tag").toInt(), objectsBar));
        }
}

void TfrDesignerForm::BuildMenus()
{
    auto item = [this](QMenu* menu, const char* name, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    FileMenu = MainMenu1->addMenu(QString());
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    N23 = item(FileMenu, "N23", QKeySequence(Qt::CTRL | Qt::Key_N));
    N19 = item(FileMenu, "N19", QKeySequence(Qt::CTRL | Qt::Key_O));
    N20 = item(FileMenu, "N20", QKeySequence(Qt::CTRL | Qt::Key_S));
    N17 = item(FileMenu, "N17");
    FileMenu->addSeparator();
    N42 = item(FileMenu, "N42");
    N8 = item(FileMenu, "N8");
    N25 = item(FileMenu, "N25");
    FileMenu->addSeparator();
    N39 = item(FileMenu, "N39", QKeySequence(Qt::CTRL | Qt::Key_P));
    FileMenu->addSeparator();
    N10 = item(FileMenu, "N10");

    EditMenu = MainMenu1->addMenu(QString());
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    N46 = item(EditMenu, "N46", QKeySequence(Qt::CTRL | Qt::Key_Z));
    N48 = item(EditMenu, "N48", QKeySequence(Qt::CTRL | Qt::Key_Y));
    EditMenu->addSeparator();
    N11 = item(EditMenu, "N11", QKeySequence(Qt::CTRL | Qt::Key_X));
    N12 = item(EditMenu, "N12", QKeySequence(Qt::CTRL | Qt::Key_C));
    N13 = item(EditMenu, "N13", QKeySequence(Qt::CTRL | Qt::Key_V));
    N27 = item(EditMenu, "N27");
    N28 = item(EditMenu, "N28", QKeySequence(Qt::CTRL | Qt::Key_A));
    N36 = item(EditMenu, "N36");
    EditMenu->addSeparator();
    N29 = item(EditMenu, "N29");
    N15 = item(EditMenu, "N15");
    N30 = item(EditMenu, "N30");
    EditMenu->addSeparator();
    N32 = item(EditMenu, "N32");
    N33 = item(EditMenu, "N33");

    ToolMenu = MainMenu1->addMenu(QString());
    ToolMenu->setObjectName(QStringLiteral("ToolMenu"));
    N37 = ToolMenu->addMenu(QString());
    N37->setObjectName(QStringLiteral("N37"));
    Pan1 = item(N37, "Pan1");
    Pan2 = item(N37, "Pan2");
    Pan3 = item(N37, "Pan3");
    Pan4 = item(N37, "Pan4");
    Pan5 = item(N37, "Pan5");
    Pan6 = item(N37, "Pan6");
    Pan7 = item(N37, "Pan7");
    Pan8 = item(N37, "Pan8");
    const std::pair<QAction*, int> tags[] = {{Pan1, 0}, {Pan2, 1}, {Pan3, 2}, {Pan4, 3},
                                             {Pan6, 4}, {Pan5, 5}, {Pan7, 6}, {Pan8, 7}};
    for (const auto& [a, tag] : tags) {
        a->setCheckable(true);
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag](bool checked) { ShowToolbar(tag, checked); });
    }
    connect(N37, &QMenu::aboutToShow, this, [this] { UpdateToolbarsMenu(); });
    MastMenu = ToolMenu->addMenu(QString());
    MastMenu->setObjectName(QStringLiteral("MastMenu"));
    MastMenu->setEnabled(false);
    if (MainInstance) {
        QAction* fields = MastMenu->addAction(frLoadEngineString(55305));
        fields->setObjectName(QStringLiteral("InsFieldsItem"));
        connect(fields, &QAction::triggered, this, [this] { RunCommand(QStringLiteral("InsertFields")); });
        for (const TfrToolsInfo& tool : frTools()) {
            QAction* a = MastMenu->addAction(DsgEngineText(tool.Caption));
            connect(a, &QAction::triggered, this, [click = tool.OnClick] {
                if (click)
                    click();
            });
        }
        MastMenu->setEnabled(true);
        Panel6->resize(std::max(26, Panel6->width()), std::max(26, Panel6->height()));
    }
    N14 = item(ToolMenu, "N14");

    HelpMenu = MainMenu1->addMenu(QStringLiteral("?"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    N22 = item(HelpMenu, "N22", QKeySequence(Qt::Key_F1));
    N35 = item(HelpMenu, "N35", QKeySequence(Qt::SHIFT | Qt::Key_F1));
    HelpMenu->addSeparator();
    N34 = item(HelpMenu, "N34");

    Popup1 = new QMenu(this);
    Popup1->setObjectName(QStringLiteral("Popup1"));
    N2 = item(Popup1, "N2", QKeySequence(Qt::CTRL | Qt::Key_X));
    N1 = item(Popup1, "N1", QKeySequence(Qt::CTRL | Qt::Key_C));
    N3 = item(Popup1, "N3", QKeySequence(Qt::CTRL | Qt::Key_V));
    N5 = item(Popup1, "N5", QKeySequence(Qt::Key_Delete));
    N16 = item(Popup1, "N16", QKeySequence(Qt::CTRL | Qt::Key_A));
    Popup1->addSeparator();
    N6 = item(Popup1, "N6");
    for (QAction* a : Popup1->actions())
        a->setShortcutContext(Qt::WidgetShortcut);

    Popup2 = new QMenu(this);
    Popup2->setObjectName(QStringLiteral("Popup2"));
    N41 = item(Popup2, "N41");
    N43 = item(Popup2, "N43");
    N44 = item(Popup2, "N44");
    N45 = item(Popup2, "N45");
    Tab1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Tab1, &QTabBar::customContextMenuRequested, this,
            [this](const QPoint& p) { Popup2->popup(Tab1->mapToGlobal(p)); });
    connect(Tab1, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index != m_curPage)
            SelectPage(index);
    });
    // A tab dropped on another moves its page; the page shown stays shown.
    Tab1->setMovable(true);
    connect(Tab1, &QTabBar::tabMoved, this, [this](int from, int to) {
        TfrPage* shown = Page;
        if (Editor.MovePage(from, to) && Report())
            SelectPage(static_cast<int>(Report()->Pages.Pages().indexOf(shown)));
    });

    // Commands: the button's action is the main menu item where there is one.
    const std::pair<TfrTBButton*, QAction*> pairs[] = {
        {FileBtn2, N19}, {FileBtn3, N20}, {FileBtn4, N39}, {CutB, N11},  {CopyB, N12},
        {PstB, N13},     {UndoB, N46},    {RedoB, N48},    {ZB1, N32},      {ZB2, N33},   {SelAllB, N28},
        {PgB1, N29},     {PgB2, N30},     {PgB3, N25},     {PgB4, N15}};
    for (const auto& [button, action] : pairs) {
        QAction* own = m_commands.take(button->objectName());
        delete own;
        AddCommand(button->objectName(), button, action);
    }
    for (QAction* a : {N23, N17, N42, N8, N10, N27, N36, N14, N34})
        AddCommand(a->objectName(), nullptr, a);
    connect(N35, &QAction::triggered, this, [this] { HelpTool(); });
    connect(N22, &QAction::triggered, this,
            [] { Help::Show({Help::ApplicationHelpFile(), Help::HelpContents, 0}); });
    // The pop-up items run the commands of their main-menu twins.
    const std::pair<QAction*, QString> twins[] = {{N2, QStringLiteral("CutB")},  {N1, QStringLiteral("CopyB")},
                                                  {N3, QStringLiteral("PstB")},  {N5, QStringLiteral("N27")},
                                                  {N16, QStringLiteral("SelAllB")}, {N6, QStringLiteral("N36")},
                                                  {N41, QStringLiteral("PgB1")}, {N43, QStringLiteral("PgB2")},
                                                  {N44, QStringLiteral("PgB3")}, {N45, QStringLiteral("PgB4")}};
    for (const auto& [a, name] : twins)
        connect(a, &QAction::triggered, this, [this, name] { RunCommand(name); });
}

void TfrDesignerForm::Localize()
{
    const std::pair<TfrToolBar*, int> bars[] = {{Panel1, 53081}, {Panel2, 53082}, {Panel3, 53083},
                                                {Panel4, 53084}, {Panel5, 53085}, {Panel6, 53086}};
    for (const auto& [b, id] : bars)
        b->Caption = frLoadEngineString(id);
    const std::pair<const char*, int> hints[] = {
        {"FileBtn1", 53087}, {"FileBtn2", 53088}, {"FileBtn3", 53089}, {"FileBtn4", 53090}, {"CutB", 53091},
        {"CopyB", 53092},    {"PstB", 53093},     {"UndoB", 53094},    {"RedoB", 53095},    {"ZB1", 53096},
        {"ZB2", 53097},      {"SelAllB", 53098},  {"PgB1", 53099},     {"PgB2", 53100},     {"PgB3", 53101},
        {"PgB4", 53193},     {"GB1", 53102},      {"GB2", 53103},      {"GB3", 53104},      {"HelpBtn", 53032},
        {"ExitB", 53106},    {"AlB1", 53107},     {"AlB2", 53108},     {"AlB3", 53109},     {"AlB4", 53110},
        {"AlB5", 53111},     {"AlB6", 53112},     {"AlB7", 53113},     {"AlB8", 53114},     {"FnB1", 53115},
        {"FnB2", 53116},     {"FnB3", 53117},     {"ClB2", 53118},     {"HlB1", 53119},     {"C3", 53120},
        {"C2", 53121},       {"FrB1", 53122},     {"FrB2", 53123},     {"FrB3", 53124},     {"FrB4", 53125},
        {"FrB5", 53126},     {"FrB6", 53127},     {"ClB1", 53128},     {"ClB3", 53129},     {"C4", 53130},
        {"StB1", 53191},     {"OB1", 53132},      {"OB2", 53133},      {"OB3", 53134},      {"OB4", 53135},
        {"OB5", 53136},      {"OB6", 53137}};
    for (const auto& [name, id] : hints)
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name)))
            w->setToolTip(frLoadEngineString(id));
    for (int i = 1; i <= 10; ++i)
        if (QWidget* w = Panel5->findChild<QWidget*>(QStringLiteral("Align%1").arg(i)))
            w->setToolTip(frLoadEngineString(53137 + i));
    ExitB->SetCaption(frLoadEngineString(53105));
    const std::pair<QAction*, int> items[] = {
        {N2, 53148},  {N1, 53149},  {N3, 53150},  {N5, 53151},  {N16, 53152}, {N6, 53153},  {N23, 53155},
        {N19, 53156}, {N20, 53157}, {N17, 53188}, {N42, 53158}, {N8, 53159},  {N25, 53160}, {N39, 53161},
        {N10, 53162}, {N46, 53164}, {N48, 53165}, {N11, 53166}, {N12, 53167}, {N13, 53168}, {N27, 53169},
        {N28, 53170}, {N36, 53171}, {N29, 53172}, {N15, 53192}, {N30, 53173}, {N32, 53174}, {N33, 53175},
        {Pan1, 53180}, {Pan2, 53181}, {Pan3, 53182}, {Pan4, 53183}, {Pan5, 53184}, {Pan6, 53185},
        {Pan7, 53186}, {Pan8, 53450}, {N14, 53179}, {N22, 53189}, {N35, 53190}, {N34, 53187}};
    for (const auto& [a, id] : items)
        a->setText(frLoadEngineString(id));
    FileMenu->setTitle(frLoadEngineString(53154));
    EditMenu->setTitle(frLoadEngineString(53163));
    ToolMenu->setTitle(frLoadEngineString(53176));
    N37->setTitle(frLoadEngineString(53177));
    MastMenu->setTitle(frLoadEngineString(53178));
    N41->setText(N29->text());
    N43->setText(N30->text());
    N44->setText(N25->text());
    N45->setText(N15->text());
}

// ---- commands ------------------------------------------------------------------------------------------------------

void TfrDesignerForm::ShowError(const QString& text)
{
    MessageBoxes::Request r;
    r.caption = frLoadEngineString(55206);
    r.text = text;
    r.icon = MessageBoxes::Icon::Error;
    r.buttons = {MessageBoxes::mrOk};
    MessageBoxes::Show(r);
}

void TfrDesignerForm::RunCommand(const QString& name)
{
    // A failing command shows its error and leaves the designer working.
    try {
        if (name == QLatin1String("ExitB") || name == QLatin1String("N10")) {
            ExitBClick();
            return;
        }
        if (name == QLatin1String("GB1") || name == QLatin1String("GB2"))
            return;  // their buttons toggle the settings themselves
        const auto it = frDesignerCommands().constFind(name);
        if (it != frDesignerCommands().constEnd() && *it)
            (*it)(*this);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(frLoadEngineString(55206));
    }
}

void TfrDesignerForm::SetCommandAvailable(TfrDsgCommand command, QAction* action, TfrTBButton* button,
                                          const QList<QAction*>& items)
{
    const bool on = frDsgCommandAvailable(command, MainInstance, frDesignerRestrictions,
                                          dynamic_cast<TfrCompositeReport*>(Report()) != nullptr);
    const bool hide = frDesignerComponent && frDesignerComponent->HideDisabledButtons;
    if (action)
        action->setEnabled(on);
    for (QAction* a : items)
        a->setEnabled(on);
    if (button) {
        button->setEnabled(on);
        button->setVisible(on || !hide);
    }
}

void TfrDesignerForm::PressTool(int tag, bool sticky)
{
    // The lines button draws lines with the pencil.
    Document.SetTool(tag == 4 ? frDsgLineTool : tag, sticky);
    m_surface->setCursor(Qt::ArrowCursor);
    m_surface->UpdateChanges();
}

void TfrDesignerForm::ShowTool()
{
    if (!Panel4)
        return;
    const int tag = Document.Tool() == frDsgLineTool ? 4 : Document.Tool();
    for (TfrTBButton* b : Panel4->findChildren<TfrTBButton*>())
        if (b->property("Tag").toInt() == tag)
            b->SetDown(true);
}

void TfrDesignerForm::ExitBClick()
{
    if (windowFlags() & Qt::SubWindow) {
        close();
        return;
    }
    setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
    close();
}

bool TfrDesignerForm::CloseQueryAnswer()
{
    TfrReport* report = Report();
    if (!report || !GetModified() || !MainInstance ||
        (frDesignerRestrictions & drNoReportSave))
        return true;
    if (frDesignerComponent && !frDesignerComponent->CloseQuery)
        return true;
    MessageBoxes::Request r;
    r.caption = frLoadEngineString(55006);
    r.text = frLoadEngineString(55306) + u' ' + frLoadEngineString(55336) + u' ' +
             QFileInfo(CurDocName.isEmpty() ? frLoadEngineString(55209) : CurDocName).fileName() + u'?';
    r.icon = MessageBoxes::Icon::Question;
    r.buttons = {MessageBoxes::mrYes, MessageBoxes::mrNo, MessageBoxes::mrCancel};
    switch (MessageBoxes::Show(r)) {
    case MessageBoxes::mrNo:
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        return true;
    case MessageBoxes::mrYes:
        RunCommand(QStringLiteral("FileBtn3"));
        return !GetModified();
    default:
        return false;
    }
}

void TfrDesignerForm::closeEvent(QCloseEvent* event)
{
    if (!CloseQueryAnswer()) {
        setProperty(ModalRuns::ResultProperty, QVariant());
        event->ignore();
        return;
    }
    if (!property(ModalRuns::ResultProperty).isValid())
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
    event->accept();
}

TfrPageForm* TfrDesignerForm::PageForm() const
{
    return m_pageForm;
}

TfrInspForm* TfrDesignerForm::Inspector() const
{
    return m_inspector;
}

// ---- the engine's designer -----------------------------------------------------------------------------------------

TfrReport* TfrDesignerForm::Report() const
{
    return frActiveReport;
}

bool TfrDesignerForm::GetModified()
{
    return Report() && Report()->Modified;
}

void TfrDesignerForm::SetModified(bool value)
{
    if (Report())
        Report()->Modified = value;
    const bool on = value && !(frDesignerRestrictions & drNoReportSave);
    FileBtn3->setEnabled(on);
    N20->setEnabled(on);
}

void TfrDesignerForm::BeforeChange()
{
    Document.OnRecordUndo(frukModify);
}

void TfrDesignerForm::AfterChange()
{
    m_surface->update();
    UpdateCommands();
}

void TfrDesignerForm::RedrawPage()
{
    m_surface->update();
}

void TfrDesignerForm::SelectObject(const QString& name)
{
    if (Page) {
        if (TfrView* v = Page->FindObject(name)) {
            Document.UnselectAll();
            Document.SelectObject(v, true);
            Document.UpdateSelectionRect();
            m_surface->UpdateChanges();
            UpdateCommands();
            UpdatePositionBox();
            return;
        }
    }
    if (name.startsWith(QLatin1String("Page"))) {
        const int n = StrToInt(name.mid(4));
        // A number outside the report's pages selects nothing.
        if (Report() && n >= 1 && n <= Report()->Pages.Count())
            SelectPage(n - 1);
    }
}

bool TfrDesignerForm::EditLines(QStringList& lines)
{
    return frRunLinesEditor(this, lines);
}

QString TfrDesignerForm::InsertDBField()
{
    QString field;
    if (!frDesignerDialogs.ChooseField || !frDesignerDialogs.ChooseField(field) || field.isEmpty())
        return QString();
    return u'[' + field + u']';
}

QString TfrDesignerForm::InsertExpression()
{
    QString text;
    if (!frDesignerDialogs.BuildExpression || !frDesignerDialogs.BuildExpression(text) || text.isEmpty())
        return QString();
    return frDsgBracketExpression(text);
}

bool TfrDesignerForm::EditScript(TfrView& view)
{
    return frDesignerDialogs.EditScript && frDesignerDialogs.EditScript(*this, view);
}

int TfrDesignerForm::ShowModal()
{
    FormShow();
    setProperty(ModalRuns::ResultProperty, QVariant());
    m_running = true;
    const int result = ModalRuns::Run(this);
    m_running = false;
    hide();  // with its tool windows, before whoever opened it asks anything
    return result;
}

// ---- showing -------------------------------------------------------------------------------------------------------

void TfrDesignerForm::FormShow()
{
    Panel7->hide();
    SetCommandAvailable(dcNewReport, N23, FileBtn1);
    SetCommandAvailable(dcPreview, N39, FileBtn4);
    SetCommandAvailable(dcBandTools, nullptr, OB3);
    SetCommandAvailable(dcBandTools, nullptr, OB5);
    SetCommandAvailable(dcOpen, N19, FileBtn2);
    SetCommandAvailable(dcSave, N20, FileBtn3, {N17});
    SetCommandAvailable(dcAddPage, N29, PgB1, {N41});
    SetCommandAvailable(dcDeletePage, N30, PgB2, {N43});
    SetCommandAvailable(dcPageOptions, N25, PgB3, {N44});
    SetCommandAvailable(dcAddDialog, N15, PgB4, {N45});
    SetCommandAvailable(dcDictionary, N42, nullptr);
    SetCommandAvailable(dcReportOptions, N8, nullptr);
    if (!m_inspector) {
        m_inspector = new TfrInspForm(this);
        m_inspector->setObjectName(QStringLiteral("frInspForm"));
    }
    SetModified(false);
    auto* fonts = findChild<TfrFontComboBox*>(QStringLiteral("C2"));
    frLastAttributes.FontName = fonts && fonts->count() > 0 ? fonts->itemText(0) : QStringLiteral("Arial");
    if (fonts && fonts->findText(QStringLiteral("Arial")) >= 0)
        frLastAttributes.FontName = QStringLiteral("Arial");
    frLastAttributes.FontSize = 10;
    frOutputMode = 0;
    if (Report() && Report()->Pages.Count() > 0)
        SelectPage(0);
    CurDocName = Report() ? Report()->FileName : QString();
    setWindowTitle(frLoadEngineString(53080) + QStringLiteral(" - ") +
                   QFileInfo(MainInstance && !CurDocName.isEmpty() ? CurDocName : frLoadEngineString(55209))
                       .fileName());
    Document.UnselectAll();
    Document.ResetState();
    OB1->SetDown(true);
    LoadSettings();
    SetPageBounds();
    frInstallEditorHooks(this);
    UpdateCommands();
    UpdatePositionBox();
    if (frDesignerComponent && frDesignerComponent->OnShow)
        frDesignerComponent->OnShow(this);
    // Key preview over the window's own widgets; tool windows (inspector, floating bars) keep their keys.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->window() == this)
            w->installEventFilter(this);
    if (!m_shownOnce)
        frDsgPrepareMenus(*this);
    m_shownOnce = true;
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrDesignerForm::FillPageTabs()
{
    const QSignalBlocker block(Tab1);
    while (Tab1->count() > 0)
        Tab1->removeTab(0);
    if (!Report())
        return;
    for (int i = 0; i < Report()->Pages.Count(); ++i)
        Tab1->addTab(Editor.TabCaption(i));
}

void TfrDesignerForm::SwapObjectButtons()
{
    for (TfrTBButton* b : Panel4->findChildren<TfrTBButton*>())
        if (b != OB1) {
            b->setVisible(!b->isVisibleTo(Panel4));
            b->move(1000, 1000);
            b->resize(22, 22);
        }
    m_buttonsSwapped = !m_buttonsSwapped;
    Panel4->AdjustBounds();
    if (Panel4->IsFloat() && Panel4->FloatWindow())
        Panel4->FloatWindow()->adjustSize();
}

void TfrDesignerForm::SelectPage(int n)
{
    TfrReport* report = Report();
    if (!report || n < 0 || n >= report->Pages.Count())
        return;
    // Designing again: a build or a preview leaves the engine in output mode, where a page reports its margins
    // from the paper's edges.
    frOutputMode = 0;
    m_curPage = n;
    ++m_pageSelections;
    Page = report->Pages[n];
    m_pageType = Page->PageType;
    frActivePage = Page;
    Document.Report = report;
    if (m_pageType == 1 && !m_pageForm) {
        if (!m_buttonsSwapped)
            SwapObjectButtons();
        m_pageForm = new TfrPageForm(this);
        m_pageForm->setWindowIcon(windowIcon());
        m_pageForm->OnKey = [this](int key, Qt::KeyboardModifiers modifiers) { return HandleKey(key, modifiers); };
        m_pageForm->OnSelectAll = [this] {
            Document.SelectAll();
            m_surface->UpdateChanges();
        };
        m_surface->setParent(m_pageForm);
        m_surface->PageColor = ColorToQColor(clBtnFace);
        m_surface->show();
    } else if (m_pageType == 0 && m_pageForm) {
        m_pageForm->OnResized = nullptr;
        if (m_buttonsSwapped)
            SwapObjectButtons();
        m_surface->setParent(ScrollBox1->widget());
        m_surface->PageColor = Qt::white;
        m_surface->show();
        delete m_pageForm;
    }
    if (m_pageForm) {
        m_pageForm->OnResized = nullptr;
        m_pageForm->setGeometry(Page->Left, Page->Top, Page->Width, Page->Height);
        m_pageForm->setWindowTitle(Page->Caption);
        m_surface->PageColor = ColorToQColor(Page->Color);
        TfrPage* page = Page;
        m_pageForm->OnResized = [this, page] {
            const QRect g = m_pageForm->geometry();
            page->Left = g.x();
            page->Top = g.y();
            page->Width = g.width();
            page->Height = g.height();
            m_surface->setGeometry(m_pageForm->rect());
            SetModified(true);
        };
        if (isVisible())
            m_pageForm->show();
        else
            HoldWindow(m_pageForm, true);
    }
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    Document.SetPage(Page);
    SetPageBounds();
    FillPageTabs();
    {
        const QSignalBlocker block(Tab1);
        Tab1->setCurrentIndex(n);
    }
    Document.UnselectAll();
    frSortBands(*Page);
    // Drawing once lets drawing-time adjustments (a line's) take effect before the first paint.
    QImage scratch(8, 8, QImage::Format_RGB32);
    {
        TCanvas canvas(&scratch);
        for (TfrView* v : Page->Objects())
            v->Draw(canvas);
    }
    UpdateCommands();
    m_surface->update();
}

void TfrDesignerForm::ForgetPage()
{
    Document.UnselectAll();
    Document.SetPage(nullptr);
    Page = nullptr;
    if (m_pageForm)
        m_pageForm->OnResized = nullptr;
    if (m_inspector) {
        m_inspector->ClearProperties();
        m_inspector->InspectedObject = nullptr;
        m_inspector->InspectedName.clear();
    }
}

void TfrDesignerForm::SetPageBounds()
{
    if (!Page || m_surface->NoPaint)
        return;
    Document.GridSize = Settings.GridSize;
    Document.GridAlign = Settings.GridAlign;
    Document.SelectionMode = Settings.Selection;
    Document.Units = Settings.Units;
    Document.EditAfterInsert = Settings.EditAfterInsert;
    m_surface->ShowGrid = Settings.ShowGrid;
    if (m_pageType == 1) {
        if (m_pageForm) {
            auto resized = std::move(m_pageForm->OnResized);
            m_surface->setGeometry(m_pageForm->rect());
            m_pageForm->OnResized = std::move(resized);
        }
        Document.SurfaceWidth = m_surface->width();
        Document.SurfaceHeight = m_surface->height();
        return;
    }
    const int w = Page->PrnInfo.PageWidth, h = Page->PrnInfo.PageHeight;
    const int left = frDsgPageLeft(ScrollBox1->viewport()->width(), w, Settings.PagePosition);
    m_surface->setGeometry(left, 10, w, Settings.UnlimitedHeight ? 3 * h : h);
    ScrollBox1->widget()->resize(left + w + 10, 10 + m_surface->height() + 10);
    Document.SurfaceWidth = w;
    Document.SurfaceHeight = h;
}

// ---- settings ------------------------------------------------------------------------------------------------------

void TfrDesignerForm::LoadSettings()
{
    if (m_inspector)
        m_inspectorPlaced = frRestoreFormBounds(m_inspector) || m_inspectorPlaced;
    Settings.Load(frRegistryRoot);
    m_fieldsAtShow = MainInstance && Settings.FieldsVisible;
    if (isVisible())
        ShowFieldsWindowAtStart();
    frShowBandTitles = Settings.BandTitles;
    frLocalizedPropNames = Settings.LocalizedPropNames;
    if (m_inspector) {
        m_inspector->SetSplitPos(Settings.SplitPos);
        if (Settings.InspectorVisible && isVisible() && !m_inspectorPlaced) {
            PlaceToolWindow(m_inspector);
            m_inspectorPlaced = true;
        }
        m_inspector->setVisible(Settings.InspectorVisible && isVisible());
        // A designer run shows its window after this: the inspector follows it there.
        HoldWindow(m_inspector, Settings.InspectorVisible && !isVisible());
    }
    for (TfrToolBar* b : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6})
        frRestoreToolbarState(b);
    // Floating bars restored before the window shows wait for it as the inspector does.
    if (!isVisible())
        HoldToolWindows();
    Panel6->resize(std::max(26, Panel6->width()), std::max(26, Panel6->height()));
    if (Panel6->findChildren<TfrTBButton*>().size() < 2)
        Panel6->SetIsVisible(false);
    for (TfrDock* d : {frDock1, frDock2, frDock3, frDock4})
        d->AdjustBounds();
    frRestoreFormBounds(this);
    GB1->SetDown(Settings.ShowGrid);
    GB2->SetDown(Settings.GridAlign);
    SetGrayButtons(Settings.GrayButtons);
    SetUnits(Settings.Units);
    SetPageBounds();
}

void TfrDesignerForm::SaveSettings()
{
    if (m_inspector) {
        Settings.InspectorVisible = m_inspector->isVisible() || Held(m_inspector);
        Settings.SplitPos = m_inspector->SplitPos();
    }
    // The DB fields window is visible while it exists; a window never shown keeps what it read.
    if (m_shownOnce)
        Settings.FieldsVisible = frDesignerCommands().contains(QStringLiteral("FieldsWindowShown"));
    Settings.BandTitles = frShowBandTitles;
    Settings.LocalizedPropNames = frLocalizedPropNames;
    Settings.Save(frRegistryRoot);
    for (TfrToolBar* b : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6})
        if (b != Panel6 || MainInstance)
            frSaveToolbarState(b, b->GetIsVisible() || (b->IsFloat() && Held(b->FloatWindow())));
    for (TfrToolBar* b : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6})
        b->SetIsVisible(false);
    if (m_inspector)
        frSaveFormBounds(m_inspector);
    frSaveFormBounds(this);
}

void TfrDesignerForm::ShowFieldsWindowAtStart()
{
    if (!m_fieldsAtShow)
        return;
    m_fieldsAtShow = false;
    // Shown again after a preview, an existing window keeps its state.
    if (frDesignerCommands().contains(QStringLiteral("FieldsWindowShown")))
        return;
    RunCommand(QStringLiteral("ShowFields"));
    activateWindow();  // the designer keeps the focus
}

void TfrDesignerForm::SetUnits(int units)
{
    Settings.Units = units;
    Document.Units = units;
    StatusPanels[0]->setText(frLoadEngineString(55330 + std::clamp(units, 0, 2)));
    UpdatePositionBox();
}

void TfrDesignerForm::SetGrayButtons(bool value)
{
    Settings.GrayButtons = value;
    for (TfrToolBar* b : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6})
        for (TfrSpeedButton* button : b->findChildren<TfrSpeedButton*>())
            button->SetGrayedInactive(value);
}

void TfrDesignerForm::SetShowGrid(bool value)
{
    Settings.ShowGrid = value;
    m_surface->ShowGrid = value;
    m_surface->update();
}

void TfrDesignerForm::SetGridAlign(bool value)
{
    Settings.GridAlign = value;
    Document.GridAlign = value;
}

// ---- state shown ---------------------------------------------------------------------------------------------------

void TfrDesignerForm::UpdateCommands()
{
    const int count = Document.SelectionCount();
    for (QAction* a : {N11, N12, N27, N32, N33, N2, N1, N5})
        a->setEnabled(count > 0);
    for (TfrTBButton* b : {CutB, CopyB, ZB1, ZB2})
        b->setEnabled(count > 0);
    N36->setEnabled(count == 1);
    N6->setEnabled(count == 1);
    if (frDesignerCommands().contains(QStringLiteral("UpdateCommands")))
        RunCommand(QStringLiteral("UpdateCommands"));
}

void TfrDesignerForm::UpdatePositionBox(const QPoint& mouse)
{
    PositionShown = Document.Page() ? Document.Position(mouse) : TfrDesignDocument::PositionTexts();
    PBox1->update();
}

// ---- tools, help and tool bars ---------------------------------------------------------------------------------------

void TfrDesignerForm::HelpTool()
{
    if (m_helpMode)
        return;
    m_helpMode = true;
    HelpBtn->SetDown(true);
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    qApp->installEventFilter(this);
}

void TfrDesignerForm::EndHelpMode(const QPoint& global)
{
    m_helpMode = false;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    HelpBtn->SetDown(false);
    QWidget* control = frFindControlAtPoint(this, mapFromGlobal(global));
    if (!control || control == HelpBtn)
        return;
    // A control without its own topic asks for the one of the nearest parent that has one, or the window's.
    int context = Help::HelpContextOf(control);
    for (QWidget* w = control; w && !context && w != this; w = w->parentWidget())
        context = Help::HelpContextOf(w);
    Help::Show({Help::ApplicationHelpFile(), Help::HelpContextPopup, context ? context : 400});
}

void TfrDesignerForm::UpdateToolbarsMenu()
{
    Pan1->setChecked(Panel1->GetIsVisible());
    Pan2->setChecked(Panel2->GetIsVisible());
    Pan3->setChecked(Panel3->GetIsVisible());
    Pan4->setChecked(Panel4->GetIsVisible());
    Pan6->setChecked(Panel5->GetIsVisible());
    Pan7->setChecked(Panel6->GetIsVisible());
    Pan5->setChecked(m_inspector && m_inspector->isVisible());
    Pan8->setChecked(frDesignerCommands().contains(QStringLiteral("FieldsWindowShown")));
}

void TfrDesignerForm::ShowToolbar(int tag, bool visible)
{
    TfrToolBar* const bars[] = {Panel1, Panel2, Panel3, Panel4, Panel5, nullptr, Panel6};
    if (tag == 5) {
        if (m_inspector) {
            if (visible && !m_inspectorPlaced) {
                PlaceToolWindow(m_inspector);
                m_inspectorPlaced = true;
            }
            m_inspector->setVisible(visible);
        }
        Settings.InspectorVisible = visible;
        return;
    }
    if (tag == 7) {
        RunCommand(visible ? QStringLiteral("ShowFields") : QStringLiteral("HideFields"));
        return;
    }
    if (tag < 0 || tag > 6 || !bars[tag])
        return;
    TfrToolBar* bar = bars[tag];
    if (bar->IsFloat()) {
        bar->SetIsVisible(visible);
        return;
    }
    TfrDock* dock = bar->Dock();
    if (visible && dock)
        bar->AddToDock(dock);
    bar->setVisible(visible);
    if (dock)
        dock->AdjustBounds();
    QResizeEvent relayout(m_client->size(), m_client->size());
    QApplication::sendEvent(m_client, &relayout);
}

bool TfrDesignerForm::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    try {
        if (frDesignerKeyHandler() && frDesignerKeyHandler()(*this, key, modifiers))
            return true;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return true;
    }
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        Document.ResetState();
        PressTool(frDsgSelectTool);
        return true;
    }
    return false;
}

void TfrDesignerForm::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event->key(), event->modifiers() & ~Qt::KeypadModifier))
        QWidget::keyPressEvent(event);
}

// ---- events --------------------------------------------------------------------------------------------------------

void TfrDesignerForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_destroying)
        return;
    Panel7->move(78, 3);
    Panel7->show();
}

void TfrDesignerForm::PlaceToolWindow(QWidget* window)
{
    if (!window)
        return;
    // The design surface's visible area on the screen; the whole window before it is laid out.
    QRect area(ScrollBox1->mapToGlobal(QPoint(0, 0)), ScrollBox1->size());
    if (ScrollBox1->width() < window->width() || ScrollBox1->height() < 40)
        area = frameGeometry();
    const int margin = 8;
    // Right of the page when there is room, else at the area's right, clear of the vertical scroll bar.
    const int right = area.right() - ScrollBox1->verticalScrollBar()->sizeHint().width() - margin;
    int left = right - window->width() + 1;
    if (m_surface && m_surface->isVisible())
        left = std::min(left, m_surface->mapToGlobal(QPoint(m_surface->width(), 0)).x() + margin);
    QRect r(QPoint(std::max(left, area.left()), area.top() + margin), window->size());
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    TfrInspForm* inspector = Inspector();
    if (inspector && window != inspector && inspector->isVisible()) {
        const QRect i = inspector->frameGeometry();
        if (i.bottom() + margin + window->height() <= area.bottom())
            r.moveTopLeft(QPoint(i.left(), i.bottom() + margin + 1));
        else
            r.moveTopLeft(QPoint(i.left() - margin - window->width(), i.top()));
    } else if (m_surface && m_surface->isVisible() && screen) {
        // No room right of the page: left of it, else beside the designer window where the screen has room; over
        // the page only when there is room nowhere.
        const QRect page = QRect(m_surface->mapToGlobal(QPoint(0, 0)), m_surface->size())
                               .intersected(QRect(ScrollBox1->viewport()->mapToGlobal(QPoint(0, 0)),
                                                  ScrollBox1->viewport()->size()));
        const QRect s = screen->availableGeometry();
        const QRect frame = frameGeometry();
        const int w = window->width();
        if (r.intersects(page)) {
            if (page.left() - margin - w >= area.left())
                r.moveLeft(page.left() - margin - w);
            else if (frame.right() + margin + w <= s.right())
                r.moveLeft(frame.right() + margin + 1);
            else if (frame.left() - margin - w >= s.left())
                r.moveLeft(frame.left() - margin - w);
        }
    }
    if (screen) {
        const QRect s = screen->availableGeometry();
        r.moveLeft(std::clamp(r.left(), s.left(), std::max(s.left(), s.right() - r.width() + 1)));
        r.moveTop(std::clamp(r.top(), s.top(), std::max(s.top(), s.bottom() - r.height() + 1)));
    }
    window->move(r.topLeft());
    // Until the user moves it, the window follows the surface while the designer takes its size (a window
    // manager maximises it after it is shown).
    window->setProperty("AutoPlacedAt", r.topLeft());
}

void TfrDesignerForm::FollowSurface()
{
    QList<QWidget*> windows{Inspector()};
    for (TfrInsFieldsForm* fields : findChildren<TfrInsFieldsForm*>(QString(), Qt::FindDirectChildrenOnly))
        windows.append(fields);
    for (QWidget* w : windows)
        if (w && w->isVisible() && w->property("AutoPlacedAt").toPoint() == w->pos())
            PlaceToolWindow(w);
}

QList<QWidget*> TfrDesignerForm::ToolWindows() const
{
    QList<QWidget*> windows;
    if (m_inspector)
        windows.append(m_inspector);
    for (TfrToolBar* b : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6})
        if (b && b->IsFloat() && b->FloatWindow())
            windows.append(b->FloatWindow());
    for (TfrInsFieldsForm* fields : findChildren<TfrInsFieldsForm*>(QString(), Qt::FindDirectChildrenOnly))
        windows.append(fields);
    if (m_pageForm)
        windows.append(m_pageForm);
    return windows;
}

bool TfrDesignerForm::Held(const QWidget* window) const
{
    return window && std::any_of(m_heldWindows.begin(), m_heldWindows.end(),
                                 [window](const QPointer<QWidget>& w) { return w == window; });
}

void TfrDesignerForm::HoldWindow(QWidget* window, bool held)
{
    m_heldWindows.removeIf([window](const QPointer<QWidget>& w) { return !w || w == window; });
    if (held && window) {
        window->hide();
        m_heldWindows.append(window);
    }
}

void TfrDesignerForm::HoldToolWindows()
{
    for (QWidget* w : ToolWindows())
        if (w->isVisible())
            HoldWindow(w, true);
}

void TfrDesignerForm::ShowHeldToolWindows()
{
    if (!isVisible() || m_destroying)
        return;
    const QList<QPointer<QWidget>> held = std::exchange(m_heldWindows, {});
    for (const QPointer<QWidget>& w : held) {
        if (!w)
            continue;
        if (w == m_inspector && !m_inspectorPlaced) {
            PlaceToolWindow(m_inspector);
            m_inspectorPlaced = true;
        }
        w->show();
    }
    if (!held.isEmpty())
        activateWindow();  // the designer keeps the focus
    ShowFieldsWindowAtStart();
}

void TfrDesignerForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt takes the window as modal only after this event: a tool window shown from here would be judged against
    // the modal window under the designer (a preview's) and kept blocked for good. They come once the window is up.
    QMetaObject::invokeMethod(this, [this] { ShowHeldToolWindows(); }, Qt::QueuedConnection);
}

void TfrDesignerForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window's tool windows are the window manager's.
    if (!event->spontaneous() && !m_destroying)
        HoldToolWindows();
}

bool TfrDesignerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (m_helpMode && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w == this || isAncestorOf(w)) {
            EndHelpMode(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && !m_helpMode && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(key->key(), key->modifiers() & ~Qt::KeypadModifier))
            return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_fontBox) {
        if (frFontEditorHook)
            frFontEditorHook();
        return true;
    }
    if (watched == m_client && event->type() == QEvent::Resize) {
        const QRect rest = TfrDock::AlignDocks(m_client);
        const int tabHeight = Tab1->sizeHint().height();
        ScrollBox1->setGeometry(rest.x(), rest.y(), rest.width(), std::max(0, rest.height() - tabHeight));
        Tab1->setGeometry(rest.x(), rest.bottom() - tabHeight + 1, rest.width(), tabHeight);
        ScrollBox1->horizontalScrollBar()->setValue(0);
        ScrollBox1->verticalScrollBar()->setValue(0);
        SetPageBounds();
        FollowSurface();
        return false;
    }
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = ScrollBox1->verticalScrollBar();
        bar->setValue(bar->value() + (wheel->angleDelta().y() > 0 ? -8 : 8));
        return true;
    }
    if ((watched == StatusBar1 || watched->parent() == StatusBar1) && watched != Panel7) {
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* m = static_cast<QMouseEvent*>(event);
            m_statusDownLeft = w->mapTo(StatusBar1, m->position().toPoint()).x() < 75;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            if (m_statusDownLeft)
                SetUnits((Settings.Units + 1) % 3);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
