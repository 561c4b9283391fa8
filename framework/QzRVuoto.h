#pragma once
// The first frame of the framework's chain: a context bar with the frame's hint and an optional custom field,
// per-frame action shortcuts (only the frame that has the focus keeps them live, so frames of one window may use
// the same keys), Tab cycling within the current page, and the control last focused in it.
//
// Entering and leaving a frame follow the focus: when the focus moves within a window, the frames that held the
// old focus and not the new one are left (innermost first), then those that hold the new one and not the old are
// entered (outermost first). The focus leaving for another window (a dialog, a message box) leaves nothing.
#include "platform/ui/Frame.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class QVBoxLayout;
class TActionList;
class TQzTabOrderMngr;

class TfrQzVuoto : public TFrame {
    Q_OBJECT
public:
    explicit TfrQzVuoto(QWidget* parent = nullptr);
    ~TfrQzVuoto() override;

    QWidget* paContextBar;   // teal, 21 high, along the top; shown with a hint or custom information
    QLabel* laFrameCaption;  // the hint, in white
    QLabel* paCustomInfo;    // right, 108 wide, yellow on teal; hidden until a frame shows something in it

    // Switches; nothing in the program turns them off.
    bool TabOrderSwitch = true;
    bool ChooserSwitch = true;
    bool ContextBarSwitch = true;

    // The frame's main control (a grid frame's grid); none here.
    virtual QWidget* GetMainControl() const { return nullptr; }

    // Saves the shortcut of every action of the action lists of this frame and its nested frames.
    void CollectActionShortcuts();
    // Every action of the frame's collected lists gets its saved shortcut (on) or none (off).
    static void EnableShortcuts(TfrQzVuoto* frame, bool on);
    const QList<QPointer<TActionList>>& ActionLists() const { return m_actionLists; }
    QList<QKeySequence> SavedShortcuts(const TActionList* list) const;

    // The hint in the caption; the bar shows with a hint (when its switch is on) or with the custom field.
    void UpdateContextBar();
    QWidget* CurrentTabSheet() const { return m_tabSheet; }
    void SetTabSheet(QWidget* sheet);
    TQzTabOrderMngr* TabOrderMngr() const { return m_tabOrder.get(); }
    // The control the window's frame moves give the focus back to; a destroyed one counts as none.
    void RememberFocus(QWidget* control) { m_lastFocused = control; }
    QWidget* LastFocusedControl() const { return m_lastFocused; }

    // The custom field's hint, shown in an information box on a double click.
    QString CustomInfoHint() const { return m_customInfoHint; }
    void SetCustomInfoHint(const QString& hint) { m_customInfoHint = hint; }

    // Entered and left as the focus moves (sender: the frame).
    virtual void FrameEnter(QObject* sender);
    virtual void FrameExit(QObject* sender);
    void paCustomInfoDblClick(QObject* sender);

protected:
    // Where derived frames put their parts, below the context bar.
    QVBoxLayout* FrameLayout() const { return m_layout; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QList<QPointer<TActionList>> m_actionLists;
    QHash<const TActionList*, QList<QKeySequence>> m_savedShortcuts;
    std::unique_ptr<TQzTabOrderMngr> m_tabOrder;
    QPointer<QWidget> m_lastFocused;
    QPointer<QWidget> m_tabSheet;
    QString m_customInfoHint;
};
