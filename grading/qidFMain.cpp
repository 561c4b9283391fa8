/*
 * Ties the main window to the activations data module: the module fills the outlook bar, and the
 * status panels read their text back from its parameters. FormCreate must run before the first
 * activation, because it hands over the bar that Build then fills. The first FormActivate goes on
 * to the working folder, the leftovers in it and the school's package, in that order. The panels
 * are refreshed last, since the import can bring in other teacher data.
 */
#include "grading/qidFMain.h"

#include "controls/ImgList.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCLink.h"
#include "framework/QzCPar.h"
#include "framework/QzUImgList.h"
#include "grading/qidFWDir.h"
#include "grading/qidMActivations.h"
#include "platform/Files.h"
#include "platform/ui/StatusBar.h"

#include <QPointer>

namespace {
// Becomes null by itself when the window is destroyed, so the destructor need not reset it.
QPointer<TfmqidMain> g_main;
}

TfmqidMain* fmqidMain()
{
    return g_main;
}

TfmqidMain::TfmqidMain(QObject* owner) : TfmQzMDIMain(owner)
{
    setObjectName(QStringLiteral("fmqidMain"));
    setWindowTitle(QStringLiteral("Tervalis"));
    // The framework's main window needs a product area.
    lkMain->SetAreaType(xayAlunni);
    g_main = this;
}

// The handler captures this, so it is dropped before the base destructor runs and could still ask
// for a panel's text.
TfmqidMain::~TfmqidMain()
{
    OnUpdateStatusPanel = nullptr;
}

void TfmqidMain::LoadLargeImages()
{
    LoadImageListFromImageDLL(*ilLargeImages,
                              {QStringLiteral("VOTI E ASSENZE"), QStringLiteral("DEBITI"), QStringLiteral("STAMPE"),
                               QStringLiteral("IMPORT"), QStringLiteral("EXPORT"), QStringLiteral("PERCORSO")},
                              ImgKindIcon);
}

void TfmqidMain::FormCreate()
{
    LoadLargeImages();
    TfmQzMDIMain::FormCreate();
    FirstActivation = true;
    SetOLBarWidth(201);
    if (TdmqidActivations* dm = dmqidActivations())
        dm->SetOutlookBar(mxOLBar);
    lkMain->SetManualFileName(QStringLiteral("Tervalis.PDF"));
    AddStatusPanel(300);
    AddStatusPanel(200);
    AddStatusPanel(100);
    OnUpdateStatusPanel = [this](TStatusPanel* panel) { ShowStatusPanel(panel); };
}

void TfmqidMain::FormActivate()
{
    TfmQzMDIMain::FormActivate();
    if (!FirstActivation)
        return;
    // Cleared before the work below, because its modal windows can lead to a further activation,
    // which must not start the sequence again.
    FirstActivation = false;
    TdmqidActivations* dm = dmqidActivations();
    if (!dm)
        return;
    dm->Build();
    if (TmxOutlookBarHeader* first = mxOLBar->GetHeader(0))
        mxOLBar->SetActiveHeader(first);
    if (dm->WorkingFolder().isEmpty()) {
        qidWarn(QStringLiteral("Impostare il percorso di lavoro."));
        TfmqidWDir* dialog = QzCreateForm<TfmqidWDir>(this);
        // The result is not needed: OK has already stored the folder through the data module, and
        // after a cancel the folder is still empty, so the clean-up is skipped and ImportPackage
        // returns at once.
        dialog->ShowModal();
    }
    // What a save cut short by a crash left in the working folder goes before anything reads it.
    if (!dm->WorkingFolder().isEmpty())
        Files::RemoveWriteLeftovers(dm->WorkingFolder());
    // An invalid package is shown and the panels still follow the folder.
    QzRunGuarded([dm] { dm->ImportPackage(dm->WorkingFolder()); });
    UpdateStatusPanels();
}

void TfmqidMain::ShowStatusPanel(TStatusPanel* panel)
{
    TdmqidActivations* dm = dmqidActivations();
    if (!dm)
        return;
    try {
        switch (panel->Index()) {
        case 1: {
            const QString name = dm->xpsNome->GetValue();
            panel->SetText(name.trimmed().isEmpty() ? QStringLiteral(" [DATI ASSENTI]")
                                                    : QStringLiteral(" Docente: ") + name);
            break;
        }
        case 2: {
            const QString session = dm->xpsSess->GetValue();
            panel->SetText(session.trimmed().isEmpty() ? QString() : QStringLiteral(" Sessione: ") + session);
            break;
        }
        case 3: {
            const QString year = dm->xpsAnno->GetValue();
            panel->SetText(year.trimmed().isEmpty() ? QString() : QStringLiteral(" A.S.: ") + year);
            break;
        }
        default:
            break;
        }
    } catch (const std::exception&) {
        setWindowTitle(QString());
    }
}

void TfmqidMain::FormCloseQuery(bool& canClose)
{
    TfmQzMDIMain::FormCloseQuery(canClose);
    if (!canClose)
        return;
    // Reached when the framework has already agreed to close; a refusal from the base class stands
    // and gives no second message.
    if (MDIChildCount() > 0) {
        canClose = false;
        qidWarn(QStringLiteral("Impossibile proseguire!\r\rChiudere tutte le finestre di caricamento attive \rper "
                               "poter chiudere il programma."));
    }
}
