#pragma once
// The designer window: the engine's designer on a report (or on one prepared page), with its tool bars in four
// docks, its menus, the page tabs over the scroll box carrying the design surface, and the status bar with the
// position box. Each command is one action with its tool-bar button; commands this window does not run itself are
// looked up by name in frDesignerCommands(), which the libraries built on the window fill.
#include "report/designer/core/FR_DesgnCore.h"
#include "report/designer/core/FR_DsgEdit.h"
#include "report/designer/core/FR_DsgSettings.h"
#include "report/engine/core/FR_ClassDesigner.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QTabBar;
class TfrDesignerForm;
class TfrDesignerPage;
class TfrDock;
class TfrInspForm;
class TfrPage;
class TfrPageForm;
class TfrReport;
class TfrTBButton;
class TfrView;
class TfrToolBar;

// A command's handler, by the command's name (its button's name, or its menu item's when it has no button).
using TfrDsgCommandHandler = std::function<void(TfrDesignerForm& designer)>;
QHash<QString, TfrDsgCommandHandler>& frDesignerCommands();

// The dialogs the window opens, provided by the library that builds them (none: the command is cancelled).
struct TfrDesignerDialogs {
    // The script editor on one object (dialog controls, a dialog page's script); true when the script changed.
    std::function<bool(TfrDesignerForm& designer, TfrView& view)> EditScript;
    std::function<bool(bool subreportPage, int& bandType)> ChooseBandType;
    std::function<bool(QString& field)> ChooseField;
    std::function<bool(QString& expression)> BuildExpression;
    // The page options on a page; false when cancelled.
    std::function<bool(TfrPage& page)> PageOptions;
};
extern TfrDesignerDialogs frDesignerDialogs;

// Records an undo step of the kind (modify, insert, delete) for the selected objects, before they change; filled
// by the library of the editing commands.
std::function<void(TfrDesignerForm& designer, int kind)>& frDesignerUndoHook();

// The designer's keys, filled by the library of the editing commands; true when the key was used.
std::function<bool(TfrDesignerForm& designer, int key, Qt::KeyboardModifiers modifiers)>& frDesignerKeyHandler();

// The nine editor hooks' work, filled by the libraries that provide the editors (index: memo, picture, tag,
// restrictions, highlight, data field, band source, cross source, font).
enum TfrDsgEditorHook { dhMemo, dhPicture, dhTag, dhRestrictions, dhHighlight, dhDataField, dhBandSource,
                        dhCrossSource, dhFont, dhCount };
std::function<void(TfrDesignerForm& designer)>& frDesignerEditorHook(int hook);
// Sets the engine's hooks to call the designer's editors; with none, clears them.
void frInstallEditorHooks(TfrDesignerForm* designer);

class TfrDesignerForm : public QWidget, public TfrReportDesigner {
    Q_OBJECT
public:
    explicit TfrDesignerForm(bool mainInstance);
    ~TfrDesignerForm() override;

    // ---- the engine's designer ---------------------------------------------------------------------------------
    bool GetModified() override;
    void SetModified(bool value) override;
    void BeforeChange() override;
    void AfterChange() override;
    void RedrawPage() override;
    void SelectObject(const QString& name) override;
    bool EditLines(QStringList& lines) override;
    QString InsertDBField() override;
    QString InsertExpression() override;
    int ShowModal() override;
    bool EditScript(TfrView& view) override;

    // ---- the window ----------------------------------------------------------------------------------------------
    TfrReport* Report() const;
    TfrDesignDocument Document;
    TfrDesignerSettings Settings;
    // The editing commands on the document, with the undo and redo steps of this window.
    TfrDesignEditor Editor{Document};
    int CurPage() const { return m_curPage; }
    int PageType() const { return m_pageType; }
    QString CurDocName;  // the report's file name as the designer knows it
    // What the window does when shown (the modal run follows): availability, first page, settings, hooks.
    void FormShow();
    void SelectPage(int n);
    // Lets go of the page and of everything of it the window and the inspector hold, before the report's pages are
    // freed under the window (a build reads its template back); SelectPage takes a page again.
    void ForgetPage();
    // Counts the pages taken by SelectPage: a page read back may lie where the freed one lay.
    int PageSelections() const { return m_pageSelections; }
    void SetPageBounds();
    void SetUnits(int units);
    void SetGrayButtons(bool value);
    void SetShowGrid(bool value);
    void SetGridAlign(bool value);
    void LoadSettings();
    void SaveSettings();
    // Refreshes the commands that depend on the page and the selection, the status bar and the position box.
    void UpdateCommands();
    void UpdatePositionBox(const QPoint& mouse = {});
    // Presses a tool of the objects bar (by tag; Shift keeps it after an insertion).
    void PressTool(int tag, bool sticky = false);
    // The help tool: the next mouse-down on the window asks for the help of the control under it.
    void HelpTool();
    bool HelpMode() const { return m_helpMode; }
    // The tool-bars menu: shows or hides the bar (or window) of the item's tag.
    void ShowToolbar(int tag, bool visible);
    void UpdateToolbarsMenu();
    // Runs a command by name: the window's own, else the registered handler. Errors are shown, never thrown.
    void RunCommand(const QString& name);
    QAction* Command(const QString& name) const { return m_commands.value(name); }
    TfrDesignerPage* Surface() const { return m_surface; }
    TfrPageForm* PageForm() const;
    TfrInspForm* Inspector() const;
    // Puts a tool window beside the design surface, inside the screen, where it opens when the user never placed
    // it: the inspector at the top, right of the page, else left of it, else beside the designer window where the
    // screen has room (at the area's right edge, over the page, only when there is room nowhere); the DB fields
    // window under the inspector (left of it when there is no room below).
    void PlaceToolWindow(QWidget* window);
    // Places again the tool windows placed so that the user has not moved yet.
    void FollowSurface();
    // Whether the close query allows the window to close; may ask to save.
    bool CloseQueryAnswer();
    void ExitBClick();
    // The key preview: keys of the window's own widgets and of the dialog-page window come here first; true when
    // used. The registered key handler goes first; Escape then returns to the select tool.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    // ---- components ------------------------------------------------------------------------------------------
    // Set to none first: events reach the window's filter while its children are still being made.
    QWidget* StatusBar1 = nullptr;
    QLabel* StatusPanels[3] = {};
    TfrDock *frDock1 = nullptr, *frDock2 = nullptr, *frDock3 = nullptr, *frDock4 = nullptr;
    TfrToolBar *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr, *Panel5 = nullptr,
               *Panel6 = nullptr;
    QTabBar* Tab1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Panel7 = nullptr;
    QWidget* PBox1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu *FileMenu = nullptr, *EditMenu = nullptr, *ToolMenu = nullptr, *HelpMenu = nullptr, *N37 = nullptr,
          *MastMenu = nullptr, *Popup1 = nullptr, *Popup2 = nullptr;
    QAction *N23 = nullptr, *N19 = nullptr, *N20 = nullptr, *N17 = nullptr, *N42 = nullptr, *N8 = nullptr,
            *N25 = nullptr, *N39 = nullptr, *N10 = nullptr;
    QAction *N46 = nullptr, *N48 = nullptr, *N11 = nullptr, *N12 = nullptr, *N13 = nullptr, *N27 = nullptr,
            *N28 = nullptr, *N36 = nullptr, *N29 = nullptr, *N15 = nullptr, *N30 = nullptr, *N32 = nullptr,
            *N33 = nullptr;
    QAction *Pan1 = nullptr, *Pan2 = nullptr, *Pan3 = nullptr, *Pan4 = nullptr, *Pan5 = nullptr, *Pan6 = nullptr,
            *Pan7 = nullptr, *Pan8 = nullptr, *N14 = nullptr, *N22 = nullptr, *N35 = nullptr, *N34 = nullptr;
    QAction *N2 = nullptr, *N1 = nullptr, *N3 = nullptr, *N5 = nullptr, *N16 = nullptr, *N6 = nullptr,
            *N41 = nullptr, *N43 = nullptr, *N44 = nullptr, *N45 = nullptr;
    TfrTBButton *FileBtn1 = nullptr, *FileBtn2 = nullptr, *FileBtn3 = nullptr, *FileBtn4 = nullptr, *CutB = nullptr,
                *CopyB = nullptr, *PstB = nullptr, *UndoB = nullptr, *RedoB = nullptr, *ZB1 = nullptr, *ZB2 = nullptr,
                *SelAllB = nullptr, *PgB1 = nullptr, *PgB2 = nullptr, *PgB3 = nullptr, *PgB4 = nullptr,
                *GB1 = nullptr, *GB2 = nullptr, *GB3 = nullptr, *HelpBtn = nullptr, *ExitB = nullptr;
    TfrTBButton *OB1 = nullptr, *OB2 = nullptr, *OB3 = nullptr, *OB4 = nullptr, *OB5 = nullptr, *OB6 = nullptr;
    QList<TfrTBButton*> AddInButtons;
    // The position box's texts as last drawn.
    TfrDesignDocument::PositionTexts PositionShown;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddCommand(const QString& name, TfrTBButton* button, QAction* action);
    void BuildToolBars();
    void BuildMenus();
    void Localize();
    void SetCommandAvailable(TfrDsgCommand command, QAction* action, TfrTBButton* button,
                             const QList<QAction*>& items = {});
    void SwapObjectButtons();
    // The objects bar shows the page's tool pressed.
    void ShowTool();
    void EndHelpMode(const QPoint& global);
    void ShowError(const QString& text);
    void FillPageTabs();
    // The main instance brings the DB fields window back as it was left, once the window itself is shown.
    void ShowFieldsWindowAtStart();
    // The window's tool windows: the inspector, the floating bars' windows, the DB fields window and the
    // dialog-page window.
    QList<QWidget*> ToolWindows() const;
    // The tool windows go with the window and come back with it: those shown are hidden and held; held ones are
    // shown once the window is on the screen.
    void HoldToolWindows();
    void HoldWindow(QWidget* window, bool held);
    bool Held(const QWidget* window) const;
    void ShowHeldToolWindows();
    int m_curPage = -1;
    int m_pageSelections = 0;
    int m_pageType = 0;
    bool m_shownOnce = false;
    bool m_destroying = false;
    bool m_helpMode = false;
    bool m_fieldsAtShow = false;
    bool m_inspectorPlaced = false;  // the inspector has bounds of its own (kept or placed)
    bool m_running = false;
    QHash<QString, QAction*> m_commands;
    QHash<QString, TfrTBButton*> m_buttons;
    TfrDesignerPage* m_surface = nullptr;
    QPointer<TfrPageForm> m_pageForm;
    QPointer<TfrInspForm> m_inspector;
    QList<QPointer<QWidget>> m_heldWindows;
    TfrReportDesigner* m_previousDesigner = nullptr;
    bool m_statusDownLeft = false;
    bool m_buttonsSwapped = false;  // the dialog controls' buttons shown instead of the report tools
    QWidget* m_client = nullptr;    // the area the docks, the scroll box and the page tabs share
    QWidget* m_fontBox = nullptr;
};
