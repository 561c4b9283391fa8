#pragma once
// The teacher's program's main window: the command pages on the outlook bar and under "Barra dei Menù", the
// status panels with teacher, session and school year, and the close guard while entry windows are open. Its
// first activation builds the bar, asks for a working folder when none is set and unpacks the school's package.
#include "framework/QzFMDIMain.h"

class TStatusPanel;

class TfmqidMain : public TfmQzMDIMain {
    Q_OBJECT
public:
    explicit TfmqidMain(QObject* owner = nullptr);
    ~TfmqidMain() override;

    // True from creation until the first activation has run.
    bool FirstActivation = true;

    // The command icons, indexes 0 to 5: "VOTI E ASSENZE", "DEBITI", "STAMPE", "IMPORT", "EXPORT", "PERCORSO".
    void LoadLargeImages();
    // Panel 1 teacher, 2 session, 3 school year from Info.ini.
    void ShowStatusPanel(TStatusPanel* panel);

    void FormCreate() override;
    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;
};

// The instance, or null when none exists.
TfmqidMain* fmqidMain();
