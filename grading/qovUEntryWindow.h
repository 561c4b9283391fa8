#pragma once
// What the entry-window commands ask of the entry windows they open (by subject, debts, by class, single pupil):
// prepare their tabs or frame for the session just opened, tell and select tabs, and settle unsaved changes
// before a new choice replaces what they show. Each entry window implements the calls that apply to it.
class QWidget;
class TqurStringGrid;

// The tabs of the single-pupil window: judgements and final outcome share one tab.
enum class TqovSingleTab { None = -1, tsVot, tsVtp, tsTas, tsAss, tsAiu, tsNot, tsDeb, tsGdzFin, tsCre };

class IqovEntryWindow {
public:
    virtual ~IqovEntryWindow() = default;
    // Tabs by the session's enabled kinds, frames prepared (subject, class and single-pupil windows).
    virtual void OpenTabs() {}
    // The debts window's frame prepared for the chosen class.
    virtual void OpenFrame() {}
    // Data kind of the active tab's frame (0 grades .. 9 final outcome); -1 when none.
    virtual int ActiveTabKind() const { return -1; }
    // Current row of the active tab's grid; -1 when none.
    virtual int ActiveTabRow() const { return -1; }
    // The grid of the tab showing this data kind (the class window's, for the single-pupil and subject windows
    // that copy from and to it); none when there is no such tab.
    virtual TqurStringGrid* KindGrid(int dataKind) const { return nullptr; }
    // The class window keeps the row and data kind of the frame the single-pupil window was opened from.
    virtual void RememberSingleOrigin(int row, int dataKind) {}
    // The single-pupil window selects one of its tabs.
    virtual void SelectTab(TqovSingleTab tab) {}
    // Before a new choice: unsaved changes saved or dropped as the user says when the window closes; false when
    // the user cancels, leaving the window and its data as they were.
    virtual bool SettleChanges() { return true; }
};

// The entry-window side of a window, none when it has none.
IqovEntryWindow* qovEntryWindow(QWidget* window);

// The single-pupil window's tab for the active tab's data kind of the window it follows: the class window
// (judgement and final outcome both to the combined tab, credits to credits) or the subject window (grade-like
// kinds, notes and debts only). None for any other kind.
TqovSingleTab qovSingleTabFor(int activeKind, bool fromClassWindow);

// Closes the open single-pupil window, which settles its unsaved entries first; false when it stays open (its
// "Annulla"). The window it was opened from closes only after it.
bool qovCloseSingleWindow();
