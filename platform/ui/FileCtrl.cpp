/*
 * Asks for a folder in Qt's own directory dialog, run through ModalRuns::Run, and overwrites the
 * caller's string only when the run ends in mrOk with a non-empty path selected; on a false result
 * the string is unchanged.
 */
#include "platform/ui/FileCtrl.h"

#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/Screen.h"

#include <QFileDialog>
#include <QShortcut>

bool SelectDirectory(QString& directory, TSelectDirOpts options, int helpContext)
{
    QFileDialog dialog(qobject_cast<QWidget*>(Screen::MainForm()));
    dialog.setObjectName(QStringLiteral("SelectDirectory"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::ReadOnly, !(options & sdAllowCreate));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setDirectory(directory);
    if (helpContext != 0) {
        Help::SetHelpContextOf(&dialog, helpContext);
        auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
        QObject::connect(help, &QShortcut::activated, &dialog, [helpContext] {
            Help::Show({Help::ApplicationHelpFile(), Help::HelpContext, helpContext});
        });
    }
    // The outcome is judged by the code Run returns, compared with mrOk below, so accepting the
    // dialog stores that code in its result property.
    QObject::connect(&dialog, &QDialog::accepted, &dialog,
                     [&dialog] { dialog.setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk)); });
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    directory = chosen.first();
    return true;
}
