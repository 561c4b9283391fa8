#pragma once
// The command data module every program's command module derives from: it owns the outlook-bar container, is
// given the main window's outlook bar, and on request attaches its pages and builds. Its creation handler runs
// through QzCreateForm, as a window's does, so the most derived one runs.
#include "platform/DataModule.h"

class TQzOLWoalCont;
class TmxOutlookBar;

class TdmQzAttivazioni : public TDataModule {
    Q_OBJECT
public:
    explicit TdmQzAttivazioni(QObject* owner = nullptr);
    ~TdmQzAttivazioni() override;

    TQzOLWoalCont* Container() const { return m_container; }

    // The container builds on the bar (the main window calls it when it is created).
    void SetOutlookBar(TmxOutlookBar* bar);
    // Attaches the module's pages that have no container yet, with "Barra dei Menù" of the bar's window as
    // their parent entry, then builds again. "RealControl non specificato in " without a bar.
    void Build();

    // Creation and destruction handlers: the container is made and freed here.
    virtual void DataModuleCreate();
    virtual void DataModuleDestroy();

    // Runs the creation handler (QzCreateForm calls it once).
    void RunCreate();

private:
    TQzOLWoalCont* m_container = nullptr;
};
