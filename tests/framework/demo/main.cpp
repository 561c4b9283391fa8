// The framework shell's demo program. Run it under a display to use it; with "--shots FOLDER" it opens the work
// window (its command clicked twice), grabs the screen, opens the options dialog over it, grabs the screen again
// and ends.
#include "tests/framework/demo/FrameworkDemo.h"

#include "controls/mxOLButton.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCAtt.h"
#include <QLineEdit>
#include "platform/Registry.h"
#include "platform/ui/MessageBoxWindow.h"
#include "platform/ui/ModalRunWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {

void Grab(const QString& file)
{
    QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

// The button of a command, clicked as the user does.
void ClickButton(TQzAttControls* command)
{
    if (auto* button = qobject_cast<TOutlookButton*>(command->Control()))
        button->Click();
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tervalis"));
    QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);
    MessageBoxWindow::Install();
    ModalRunWindow::Install();

    // The installation is the build folder, whose LIB/ holds the image library the build drew; the registry that
    // names it lives for this run only.
    QTemporaryDir registry;
    RegistryStore::SetFolder(registry.path());
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true);
        reg.WriteString(QStringLiteral("MainDir"), QStringLiteral(TERVALIS_DEMO_MAINDIR));
    }

    DemoRegisterClasses();
    std::unique_ptr<TdmDemoAttivazioni> module(QzCreateForm<TdmDemoAttivazioni>());
    std::unique_ptr<TfmDemoMain> main(QzCreateForm<TfmDemoMain>(module.get()));
    main->show();
    // Maximised on the whole screen also where no window manager does it (after the first show, which rescales a
    // window that is not maximised).
    main->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    main->activateWindow();

    QString shots;
    const QStringList args = QApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--shots")); at >= 0 && at + 1 < args.size())
        shots = args[at + 1];
    if (!shots.isEmpty()) {
        QTimer::singleShot(1500, main.get(), [&] {
            Grab(shots + QStringLiteral("/demo-start.png"));

            ClickButton(module->xafScheda);
            ClickButton(module->xafScheda);
            Grab(shots + QStringLiteral("/demo-child.png"));

            // The dialog's run starts with the next click: grab it from inside, then answer OK.
            QTimer::singleShot(800, main.get(), [&] {
                Grab(shots + QStringLiteral("/demo-dialog.png"));
                if (auto* dialog = qobject_cast<TfmDemoOpzioni*>(QApplication::activeModalWidget())) {
                    dialog->edAnno->setText(QStringLiteral("2027/2028"));
                    dialog->buOk->click();
                }
            });
            main->mxOLBar->SetActiveHeader(
                qobject_cast<TmxOutlookBarHeader*>(module->xpgStrumenti->Control()));
            ClickButton(module->xafOpzioni);
            Grab(shots + QStringLiteral("/demo-after.png"));
            // "Barra dei Menù" opened as the user opens it: File, then the entry, then a page's entry.
            QMenuBar* bar = main->menuBar();
            main->miFile->popup(bar->mapToGlobal(bar->actionGeometry(main->miFile->menuAction()).bottomLeft()));
            QApplication::processEvents();
            const QRect entry = main->miFile->actionGeometry(main->miApplBar->menuAction());
            main->miFile->setActiveAction(main->miApplBar->menuAction());
            main->miApplBar->popup(main->miFile->mapToGlobal(entry.topRight()));
            QApplication::processEvents();
            if (QAction* page = main->miApplBar->actions().value(1); page && page->menu()) {
                main->miApplBar->setActiveAction(page);
                page->menu()->popup(
                    main->miApplBar->mapToGlobal(main->miApplBar->actionGeometry(page).topRight()));
            }
            Grab(shots + QStringLiteral("/demo-menu.png"));
            QApplication::quit();
        });
    }
    const int result = app.exec();
    main.reset();
    module.reset();
    DemoUnregisterClasses();
    return result;
}
