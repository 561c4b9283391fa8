#pragma once
// A small program on the framework shell, built beside the framework tests: a main window whose command module
// has two pages and three commands (an MDI work window with a frame, a modal OK/Cancel dialog, an information
// box). The headless test drives it with clicks; the demo program shows it on a screen.
#include "controls/ImgList.h"
#include "framework/QzFChildBase.h"
#include "framework/QzFMDIMain.h"
#include "framework/QzFOkCancDlg.h"
#include "framework/QzMAttivazioni.h"

class QLabel;
class QLineEdit;
class TQzApgPage;
class TQzAttComponent;
class TQzAttForm;
class TStatusPanel;
class TfrQzBase;

// The work window: a data frame with two fields.
class TfmDemoScheda : public TfmQzChildBase {
    Q_OBJECT
public:
    explicit TfmDemoScheda(QObject* owner = nullptr);
    TfrQzBase* frDati;
    QLineEdit* edClasse;
    QLineEdit* edMateria;
};

// The options dialog: the school year the status bar shows.
class TfmDemoOpzioni : public TfmQzOkCancDlg {
    Q_OBJECT
public:
    explicit TfmDemoOpzioni(QObject* owner = nullptr);
    QLineEdit* edAnno;
};

class TdmDemoAttivazioni : public TdmQzAttivazioni {
    Q_OBJECT
public:
    explicit TdmDemoAttivazioni(QObject* owner = nullptr);

    TQzApgPage* xpgLavoro;
    TQzApgPage* xpgStrumenti;
    TQzAttForm* xafScheda;
    TQzAttForm* xafOpzioni;
    TQzAttComponent* xaaInfo;

    // What the status bar shows.
    QString Anno = QStringLiteral("2026/2027");
    QString Utente = QStringLiteral("Prof. Demo");
    // Result of the last options run (0: none yet).
    int LastModalResult = 0;

    void DataModuleCreate() override;
};

class TfmDemoMain : public TfmQzMDIMain {
    Q_OBJECT
public:
    explicit TfmDemoMain(TdmDemoAttivazioni* module, QObject* owner = nullptr);

    TdmDemoAttivazioni* Module() const { return m_module; }
    bool FirstActivation() const { return m_firstActivation; }

    // The command icons by index: work window, debts, printing, import, export, folder.
    void LoadLargeImages();
    void ShowStatusPanel(TStatusPanel* panel);

    void FormCreate() override;
    void FormActivate() override;

private:
    TdmDemoAttivazioni* m_module;
    bool m_firstActivation = true;
};

// The demo's windows in the class registry, by name.
void DemoRegisterClasses();
void DemoUnregisterClasses();
