#pragma once
// "Percorso di lavoro": the working folder, typed or browsed. OK stores it with its trailing "/" in qidPerc.ini,
// rebinds Info.ini, the shared modules' folder and the data file names, and creates the folder; OK is not taken
// while the edit is blank.
#include "framework/QzFOkCancDlg.h"

class QLabel;
class TDirectoryEdit;

class TfmqidWDir : public TfmQzOkCancDlg {
    Q_OBJECT
public:
    explicit TfmqidWDir(QObject* owner = nullptr);
    ~TfmqidWDir() override;

    QLabel* Label1;
    TDirectoryEdit* Edit1;

    void FormCreate() override;
    void buOkClick();

    // The folder offered when none is set: USR/QID/ below the main folder.
    static QString DefaultFolder();

private:
    void UpdateOk();
};

// The window class enters the class registry (and leaves it), so that the command can open it by name.
void qidRegisterWDir();
void qidUnregisterWDir();
