#pragma once
// The MDI frame with tool bars: the control bar orMain along the top and the tool-bar menu under "Visualizza",
// which lists the tool bars of the main window and of the active child with their pop-up entries.
#include "framework/QzFMDIGen.h"

class QHBoxLayout;
class TImageList;
class TQzToolBar;

class TfmQzMDIBase : public TfmQzMDIGen {
    Q_OBJECT
public:
    explicit TfmQzMDIBase(QObject* owner = nullptr);
    ~TfmQzMDIBase() override;

    QWidget* orMain;
    TImageList* ilImages;
    QMenu* miTB;
    QAction* acTB;

    // Puts a tool bar on the control bar, after the others.
    void AddToControlBar(TQzToolBar* bar);

    // The tool-bar menu rebuilt whole: an entry for the main window, then one for the active child, each with
    // its tool bars (and frames holding tool bars), left out when it gets nothing.
    void RebuildToolBarMenu();
    // Fills `entry` with the tool bars found among the container's controls; true when it received entries.
    static bool AddToolBarEntries(QWidget* container, QMenu* entry);

    void FormCreate() override;
    void FormActivate() override;

private:
    QHBoxLayout* m_barLayout;
};
