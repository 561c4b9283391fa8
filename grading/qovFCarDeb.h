#pragma once
// The debts window "Caricamento debiti": one debts frame filling an MDI child, opened maximised on the class the
// command's chooser picked. Its unsaved changes are settled (saved, dropped or kept) before it closes and before
// a new "Debiti" re-prepares it.
#include "framework/QzFChildBase.h"
#include "grading/qovUEntryWindow.h"

class TfrqovCarDeb1;

class TfmqovCarDeb : public TfmQzChildBase, public IqovEntryWindow {
    Q_OBJECT
public:
    explicit TfmqovCarDeb(QObject* owner = nullptr);
    ~TfmqovCarDeb() override;

    TfrqovCarDeb1* frqovCarDebDoc;

    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

    // IqovEntryWindow: the frame takes a copy of the data module's session (class, years) and loads it.
    void OpenFrame() override;
    bool SettleChanges() override;

private:
    // "Salvare le modifiche prima di chiudere?" when the grid is modified; false for Cancel or a failed save.
    bool AskToSave();
};

// The window class by name, for the "Debiti" command.
void qovRegisterCarDeb();
void qovUnregisterCarDeb();
