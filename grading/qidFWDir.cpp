/*
 * Lets the teacher set the working folder and stores it through the activations data module.
 * FormCreate proposes a path, changes of the text switch OK on or off, and buOkClick stores the
 * path before the dialog ends with mrOk. Importing a package found in the new folder is left to
 * whoever opened the dialog.
 */
#include "grading/qidFWDir.h"

#include "controls/FileEdit.h"
#include "framework/QzCPar.h"
#include "framework/QzUConfig.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUUtil.h"
#include "grading/qidMActivations.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmqidWDir::TfmqidWDir(QObject* owner) : TfmQzOkCancDlg(owner)
{
    setObjectName(QStringLiteral("fmqidWDir"));
    setWindowTitle(QStringLiteral("Percorso di lavoro"));
    Label1 = new QLabel(QStringLiteral("Indicare il percorso di lavoro:"), ClientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new TDirectoryEdit(ClientArea());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->DialogKind = dkWin32;
    Edit1->setFixedWidth(320);
    Label1->setBuddy(Edit1);
    ClientLayout()->addStretch(1);
    ClientLayout()->addWidget(Label1);
    ClientLayout()->addWidget(Edit1);
    ClientLayout()->addStretch(1);
    // OK stores first and then ends the run.
    disconnect(buOk, &QPushButton::clicked, this, nullptr);
    // If buOkClick throws, done is not reached and the dialog stays open.
    connect(buOk, &QPushButton::clicked, this, [this] {
        if (buOk->isEnabled() && QzRunGuarded([this] { buOkClick(); }))
            done(mrOk);
    });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    resize(440, 140);
}

TfmqidWDir::~TfmqidWDir() = default;

QString TfmqidWDir::DefaultFolder()
{
    return AddTrailingBackslash(QzParam().GetMainDir() + QStringLiteral("USR/") + QStringLiteral("QID"));
}

void TfmqidWDir::FormCreate()
{
    TfmQzOkCancDlg::FormCreate();
    TdmqidActivations* dm = dmqidActivations();
    const QString stored = dm ? dm->xpsWDir->GetValue().trimmed() : QString();
    // The default is merely proposed here; it becomes the working folder when OK is pressed.
    Edit1->SetText(stored.isEmpty() ? DefaultFolder() : AddTrailingBackslash(stored));
    UpdateOk();
}

void TfmqidWDir::UpdateOk()
{
    // A blank edit would store the file system's root as the working folder.
    buOk->setEnabled(!Edit1->Text().trimmed().isEmpty());
}

void TfmqidWDir::buOkClick()
{
    // Blanks around the typed path are cut before the slash is added, so " /home/a " is stored as
    // "/home/a/".
    const QString folder = AddTrailingBackslash(Edit1->Text().trimmed());
    TdmqidActivations* dm = dmqidActivations();
    dm->xpsWDir->SetValue(folder);
    // Must follow SetValue, because it reads the folder back from xpsWDir.
    dm->ReloadWorkingFolder();
    QDir().mkpath(folder);
}

void qidRegisterWDir()
{
    QzRegisterClass(QStringLiteral("TfmqidWDir"),
                    [](QObject* owner) -> QWidget* { return QzCreateForm<TfmqidWDir>(owner); });
}

void qidUnregisterWDir()
{
    QzUnRegisterClass(QStringLiteral("TfmqidWDir"));
}
