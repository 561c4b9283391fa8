/*
 * Frames the life of the main window: a splash stands from creation to the first show, and with an
 * open global connection leaving needs a confirmation and the consent of the children. The help
 * and about actions run the inherited step first and then go to lkMain. Its area type starts as
 * xayNone and must be set before the window is activated, which otherwise throws.
 */
#include "framework/QzFMDIMain.h"

#include "framework/QzCLink.h"
#include "framework/QzFSplash.h"
#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "platform/sql/SQLConnection.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>

namespace {
QPointer<TfmQzSplash>& Splash()
{
    // The QPointer turns null by itself when the owning window deletes the splash, so
    // QzSplashWindow does not hand out a dangling pointer.
    static QPointer<TfmQzSplash> splash;
    return splash;
}
}  // namespace

TfmQzSplash* QzSplashWindow()
{
    return Splash();
}

bool QzGlobalConnectionActive()
{
    TSQLConnection* connection = QzSQLConnection();
    return connection && connection->Connected();
}

TfmQzMDIMain::TfmQzMDIMain(QObject* owner) : TfmQzMDITaskBar(owner)
{
    lkMain = new TQzLink(this);
    lkMain->setObjectName(QStringLiteral("lkMain"));
    lkMain->SetSecSleep(2);
    lkMain->SetAreaType(xayNone);
    setWindowState(Qt::WindowMaximized);
}

TfmQzMDIMain::~TfmQzMDIMain() = default;

void TfmQzMDIMain::ShowAbout()
{
    TfmQzMDITaskBar::ShowAbout();
    lkMain->Execute();
}

void TfmQzMDIMain::ShowReleaseNotes()
{
    TfmQzMDITaskBar::ShowReleaseNotes();
    lkMain->ShowReleaseNotes();
}

void TfmQzMDIMain::ShowManual()
{
    TfmQzMDITaskBar::ShowManual();
    lkMain->ShowManual();
}

void TfmQzMDIMain::ShowReportManual()
{
    TfmQzMDITaskBar::ShowReportManual();
    lkMain->ShowReportManual();
}

void TfmQzMDIMain::FormCreate()
{
    // The splash belongs to this window: a creation that fails takes it along.
    Splash() = new TfmQzSplash(this);
    Splash()->show();
    // Handles the pending paint events, so the splash can be drawn before the wait and the
    // inherited creation.
    QApplication::processEvents();
    TfmQzSplash::Wait(lkMain->SecSleep());
    TfmQzMDITaskBar::FormCreate();
}

void TfmQzMDIMain::FormShow()
{
    TfmQzMDITaskBar::FormShow();
    acReleaseNotes->setVisible(QFileInfo::exists(lkMain->ReleaseNotesFileName()));
    acManual->setVisible(QFileInfo::exists(lkMain->ManualPath()));
    acReportMan->setVisible(QFileInfo::exists(lkMain->ReportManualPath()));
    if (TfmQzSplash* splash = Splash()) {
        // Cleared first, so QzSplashWindow already answers null while the splash closes.
        Splash() = nullptr;
        splash->close();
        delete splash;
        QApplication::processEvents();
    }
}

void TfmQzMDIMain::FormActivate()
{
    TfmQzMDITaskBar::FormActivate();
    // The layout follows the size the window has now.
    FormResize();
    if (lkMain->AreaType() == xayNone)
        throw EQzInternalError(QStringLiteral("AreaType non specificata in TQzLink.lkMain... Fallo!"));
}

void TfmQzMDIMain::FormCloseQuery(bool& canClose)
{
    TfmQzMDITaskBar::FormCloseQuery(canClose);
    if (!QzGlobalConnectionActive())
        return;
    if (QzMessageDlg(QStringLiteral("Confermi l'uscita dal programma?"), mtConfirmation, {mbYes, mbNo}, mbNo) !=
        IDYES) {
        canClose = false;
        return;
    }
    // One by one from the first; a child that refuses to close stops the exit.
    QList<QPointer<QWidget>> children;
    // Closing a child, or the events handled between two closes, can delete others; their guarded
    // pointers then read null and are skipped. Children closed before a refusal stay closed.
    for (QWidget* child : MDIChildren())
        children.append(child);
    for (const QPointer<QWidget>& child : children) {
        if (child && !CloseChild(child)) {
            canClose = false;
            return;
        }
        QApplication::processEvents();
    }
}
