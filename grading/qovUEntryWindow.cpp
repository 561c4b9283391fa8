/*
 * Small helpers that connect the entry windows: one finds a window's entry interface, one maps a
 * data kind to a single-pupil tab, and one closes the single-pupil window.
 */
#include "grading/qovUEntryWindow.h"

#include "framework/QzFVuota.h"
#include "grading/qovMActivations.h"

#include <QWidget>

// The cast goes across from QWidget to an unrelated interface, so it needs the run-time type; a
// null window gives null.
IqovEntryWindow* qovEntryWindow(QWidget* window)
{
    return dynamic_cast<IqovEntryWindow*>(window);
}

// Kind 9 gives tsGdzFin from the class window but None from the subject window.
TqovSingleTab qovSingleTabFor(int activeKind, bool fromClassWindow)
{
    switch (activeKind) {
    case 0: return TqovSingleTab::tsVot;
    case 1: return TqovSingleTab::tsVtp;
    case 2: return TqovSingleTab::tsTas;
    case 3: return TqovSingleTab::tsAss;
    case 4: return TqovSingleTab::tsAiu;
    case 5: return TqovSingleTab::tsNot;
    case 7: return TqovSingleTab::tsDeb;
    case 6: return fromClassWindow ? TqovSingleTab::tsCre : TqovSingleTab::None;
    case 8:
    case 9: return fromClassWindow ? TqovSingleTab::tsGdzFin : TqovSingleTab::None;
    default: return TqovSingleTab::None;
    }
}

bool qovCloseSingleWindow()
{
    TdmqovActivations* act = dmqovActivations();
    if (!act || !act->SingleWindowOpen || !act->SingleWindow)
        return true;
    if (TfmQzVuota* single = TfmQzVuota::Of(act->SingleWindow))
        single->Close();
    // Closing can be refused, so the flag is read again after the call.
    return !act->SingleWindowOpen;
}
