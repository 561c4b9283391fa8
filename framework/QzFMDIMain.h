#pragma once
// The main window of a program: the splash while it is built, the product-information component with the about
// box, release notes and manuals, and the exit question while a database is connected.
#include "framework/QzFMDITaskBar.h"

class TQzLink;
class TfmQzSplash;

class TfmQzMDIMain : public TfmQzMDITaskBar {
    Q_OBJECT
public:
    explicit TfmQzMDIMain(QObject* owner = nullptr);
    ~TfmQzMDIMain() override;

    TQzLink* lkMain;

    void ShowAbout() override;
    void ShowReleaseNotes() override;
    void ShowManual() override;
    void ShowReportManual() override;

    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;
};

// The splash window while a main window is built and first shown; none otherwise.
TfmQzSplash* QzSplashWindow();

// Whether the framework's global database connection exists and is connected.
bool QzGlobalConnectionActive();
