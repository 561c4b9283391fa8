/*
 * Builds a small MDI program from a command module, a main window and two kinds of window that the
 * commands open. The commands name their windows by text, so DemoRegisterClasses has to run before
 * a command is executed. The main window hands its outlook bar to the module in FormCreate and
 * builds the module's pages at its first activation. The module holds the year and the user; when
 * a form command has run, its handler asks the main window to refresh, and ShowStatusPanel reads
 * the current values back from the module.
 */
#include "tests/framework/demo/FrameworkDemo.h"

#include "controls/ImgList.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCAtt.h"
#include "framework/QzCLink.h"
#include "framework/QzRBase.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUImgList.h"
#include "framework/QzUMessages.h"
#include "platform/Screen.h"
#include "platform/ui/StatusBar.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QVBoxLayout>

TfmDemoScheda::TfmDemoScheda(QObject* owner) : TfmQzChildBase(owner)
{
    setObjectName(QStringLiteral("fmDemoScheda"));
    setWindowTitle(QStringLiteral("Scheda di lavoro"));
    frDati = new TfrQzBase(paMain);
    frDati->setObjectName(QStringLiteral("frDati"));
    frDati->SetHint(QStringLiteral("Dati della classe"));
    auto* body = new QWidget(frDati);
    auto* form = new QFormLayout(body);
    edClasse = new QLineEdit(QStringLiteral("3A"), body);
    edClasse->setObjectName(QStringLiteral("edClasse"));
    edMateria = new QLineEdit(QStringLiteral("Matematica"), body);
    edMateria->setObjectName(QStringLiteral("edMateria"));
    form->addRow(QStringLiteral("Classe:"), edClasse);
    form->addRow(QStringLiteral("Materia:"), edMateria);
    // The fields enter the frame's layout only if that is a vertical box; the stretch below them
    // takes the spare height and keeps them at the top.
    if (auto* layout = qobject_cast<QVBoxLayout*>(frDati->layout())) {
        layout->addWidget(body);
        layout->addStretch(1);
    }
    MainLayout()->addWidget(frDati);
    resize(360, 220);
}

TfmDemoOpzioni::TfmDemoOpzioni(QObject* owner) : TfmQzOkCancDlg(owner)
{
    setObjectName(QStringLiteral("fmDemoOpzioni"));
    setWindowTitle(QStringLiteral("Opzioni"));
    auto* label = new QLabel(QStringLiteral("Anno scolastico mostrato nella barra di stato:"), ClientArea());
    // Left empty here: the module's OnInizializedForm puts the current year in before the dialog
    // is used.
    edAnno = new QLineEdit(ClientArea());
    edAnno->setObjectName(QStringLiteral("edAnno"));
    ClientLayout()->addWidget(label);
    ClientLayout()->addWidget(edAnno);
    ClientLayout()->addStretch(1);
}

TdmDemoAttivazioni::TdmDemoAttivazioni(QObject* owner) : TdmQzAttivazioni(owner)
{
    setObjectName(QStringLiteral("dmDemoAttivazioni"));
    // Declared components: plain properties first, then the pages they join, in declaration order.
    xpgLavoro = new TQzApgPage(this);
    xpgLavoro->setObjectName(QStringLiteral("xpgLavoro"));
    xpgLavoro->SetCaption(QStringLiteral("Lavoro"));
    xpgStrumenti = new TQzApgPage(this);
    xpgStrumenti->setObjectName(QStringLiteral("xpgStrumenti"));
    xpgStrumenti->SetCaption(QStringLiteral("Strumenti"));
    xpgStrumenti->SetOrder(1);
    xpgStrumenti->SetSorted(true);

    xafScheda = new TQzAttForm(this);
    xafScheda->setObjectName(QStringLiteral("xafScheda"));
    xafScheda->SetCaption(QStringLiteral("Scheda di lavoro"));
    xafScheda->SetHint(QStringLiteral("Apre la scheda di lavoro"));
    // The text must match a name given to QzRegisterClass in DemoRegisterClasses.
    xafScheda->SetClasseForm(QStringLiteral("TfmDemoScheda"));
    // Image indexes are positions in the list that LoadLargeImages names: 0 is "VOTI E ASSENZE", 2
    // is "STAMPE", 5 is "PERCORSO".
    xafScheda->SetImageIndex(0);
    xafScheda->SetShortCut(scCtrl + 'L');

    xafOpzioni = new TQzAttForm(this);
    xafOpzioni->setObjectName(QStringLiteral("xafOpzioni"));
    xafOpzioni->SetCaption(QStringLiteral("Opzioni"));
    xafOpzioni->SetClasseForm(QStringLiteral("TfmDemoOpzioni"));
    xafOpzioni->SetModalForm(true);
    xafOpzioni->SetImageIndex(5);
    xafOpzioni->SetOrder(20);

    xaaInfo = new TQzAttComponent(this);
    xaaInfo->setObjectName(QStringLiteral("xaaInfo"));
    xaaInfo->SetCaption(QStringLiteral("Informazioni"));
    xaaInfo->SetImageIndex(2);
    // Strumenti is sorted, so 10 puts this command before Opzioni with its 20, although it is
    // declared after it.
    xaaInfo->SetOrder(10);

    xafScheda->SetParentPage(xpgLavoro);
    xafOpzioni->SetParentPage(xpgStrumenti);
    xaaInfo->SetParentPage(xpgStrumenti);
}

void TdmDemoAttivazioni::DataModuleCreate()
{
    TdmQzAttivazioni::DataModuleCreate();
    xafOpzioni->OnInizializedForm = [this](QWidget* form, TQzCustomAtt*) {
        if (auto* dialog = qobject_cast<TfmDemoOpzioni*>(form))
            dialog->edAnno->setText(Anno);
    };
    // Every result is recorded, but only 1 (OK) copies the edited year into Anno; after a cancel
    // the old year stays.
    xafOpzioni->OnModalExit = [this](QWidget* form, int result) {
        LastModalResult = result;
        if (auto* dialog = qobject_cast<TfmDemoOpzioni*>(form); dialog && result == 1)
            Anno = dialog->edAnno->text();
    };
    // The main window is looked up at each run, so the module keeps no pointer to it; with a main
    // window of another type nothing is refreshed.
    const auto refresh = [](QObject*) {
        if (auto* main = dynamic_cast<TfmQzMDIGen*>(TfmQzVuota::Of(Screen::MainForm())))
            main->UpdateStatusPanels();
    };
    xafOpzioni->AfterExecute = refresh;
    xafScheda->AfterExecute = refresh;
    xaaInfo->OnExecute = [](QObject*) {
        QzMessageDlg(QStringLiteral("Tervalis dimostrativo: pagine, comandi e finestre del framework."),
                     mtInformation, {mbOK}, mbOK);
    };
}

// The module is borrowed, not owned: it must outlive this window, so callers destroy the window
// first.
TfmDemoMain::TfmDemoMain(TdmDemoAttivazioni* module, QObject* owner) : TfmQzMDIMain(owner), m_module(module)
{
    setObjectName(QStringLiteral("fmDemoMain"));
    setWindowTitle(QStringLiteral("Tervalis - dimostrazione"));
    lkMain->SetAreaType(xayAlunni);
}

// The order of the names fixes the image indexes used by the commands; a name inserted in the
// middle would shift the icons after it.
void TfmDemoMain::LoadLargeImages()
{
    LoadImageListFromImageDLL(*ilLargeImages,
                              {QStringLiteral("VOTI E ASSENZE"), QStringLiteral("DEBITI"), QStringLiteral("STAMPE"),
                               QStringLiteral("IMPORT"), QStringLiteral("EXPORT"), QStringLiteral("PERCORSO")},
                              ImgKindIcon);
}

void TfmDemoMain::FormCreate()
{
    LoadLargeImages();
    TfmQzMDIMain::FormCreate();
    SetOLBarWidth(201);
    m_module->SetOutlookBar(mxOLBar);
    AddStatusPanel(300);
    AddStatusPanel(200);
    AddStatusPanel(100);
    // Assigned once the panels exist; from then on UpdateStatusPanels gets its texts through
    // ShowStatusPanel.
    OnUpdateStatusPanel = [this](TStatusPanel* panel) { ShowStatusPanel(panel); };
}

void TfmDemoMain::FormActivate()
{
    TfmQzMDIMain::FormActivate();
    // Activation recurs whenever the window comes back to the front, but the pages are built once.
    // The flag falls before Build, so an activation arriving during it returns here.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    m_module->Build();
    if (TmxOutlookBarHeader* first = mxOLBar->GetHeader(0))
        mxOLBar->SetActiveHeader(first);
    UpdateStatusPanels();
}

// Fills one panel by its index: 1 the user, 2 the number of open work windows, 3 the school year.
// Other panels are left as they are.
void TfmDemoMain::ShowStatusPanel(TStatusPanel* panel)
{
    switch (panel->Index()) {
    case 1:
        panel->SetText(QStringLiteral(" Utente: ") + m_module->Utente);
        break;
    case 2:
        panel->SetText(QStringLiteral(" Schede aperte: %1").arg(m_module->xafScheda->GetInstanceCount()));
        break;
    case 3:
        panel->SetText(QStringLiteral(" A.S.: ") + m_module->Anno);
        break;
    default:
        break;
    }
}

void DemoRegisterClasses()
{
    QzRegisterClass(QStringLiteral("TfmDemoScheda"),
                    [](QObject* owner) -> QWidget* { return QzCreateForm<TfmDemoScheda>(owner); });
    QzRegisterClass(QStringLiteral("TfmDemoOpzioni"),
                    [](QObject* owner) -> QWidget* { return QzCreateForm<TfmDemoOpzioni>(owner); });
}

// Takes back the names DemoRegisterClasses added; callers do it last, after the main window and
// the module are gone.
void DemoUnregisterClasses()
{
    QzUnRegisterClass(QStringLiteral("TfmDemoScheda"));
    QzUnRegisterClass(QStringLiteral("TfmDemoOpzioni"));
}
