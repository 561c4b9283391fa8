#pragma once
// The first MDI frame of the chain: main menu merged with the active child's, status bar with the logo, Window
// menu, help and about actions. Layout: menu bar, then the shell's column (tool bars, client area, task bar,
// status bar) as the derived frames fill it.
#include "framework/QzFVuota.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>

#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QVBoxLayout;
class TMainMenu;
class TStatusBar;
class TStatusPanel;

enum TTileMode { tbHorizontal, tbVertical };

class TfmQzMDIGen : public QMainWindow, public TfmQzVuota {
    Q_OBJECT
public:
    explicit TfmQzMDIGen(QObject* owner = nullptr);
    ~TfmQzMDIGen() override;

    // Declared components.
    TStatusBar* ubMain;
    TMainMenu* mmMenu;
    QObject* alMenu;
    QMenu* miFile;
    QMenu* miApplBar;
    QMenu* miShow;
    QMenu* miWin;
    QMenu* miTile;
    QMenu* miHelp;
    QAction* N1;
    QAction* miWinSep;
    QAction* acFile;
    QAction* acClose;
    QAction* acExit;
    QAction* acSBHide;
    QAction* acWin;
    QAction* acCascade;
    QAction* acTileHoriz;
    QAction* acTileVert;
    QAction* acCloseAll;
    QAction* acAid;
    QAction* acReleaseNotes;
    QAction* acManual;
    QAction* acReportMan;
    QAction* acInfo;

    QMdiArea* MdiArea() const { return m_area; }

    // Set by the program to fill the texts of its status panels.
    std::function<void(TStatusPanel*)> OnUpdateStatusPanel;

    virtual void ShowAbout() {}
    virtual void ShowReleaseNotes() {}
    virtual void ShowManual() {}
    virtual void ShowReportManual() {}
    // Fires OnUpdateStatusPanel with the panel.
    virtual void UpdateStatusPanel(TStatusPanel* panel);
    virtual void BeforeFormClose() {}
    virtual void AfterFormCreate() {}
    // "Chiudi" needs an active child; the Window actions need one child at least.
    virtual void UpdateActions();

    // A text panel of the width (50 when <= 0) just before the logo, which stays last.
    void AddStatusPanel(int width);
    // UpdateStatusPanel for every panel but the first and the last.
    void UpdateStatusPanels();
    // The first panel takes the width the others leave.
    void FitFirstPanel();
    // The declared entries of the Window menu, then one checkable entry per visible child.
    void RebuildWindowMenu();
    int WindowMenuDeclaredCount() const { return m_windowMenuCount; }
    // The menu bar: the main menu's entries merged by group with the active child's menu.
    void RebuildMenuBar();
    const QImage& Logo() const { return m_logo; }

    // Puts a window into the MDI area as a child and shows it; a window there already stays as it is.
    QMdiSubWindow* AddMDIChild(QWidget* child);
    // The child windows in the order they were added.
    QList<QWidget*> MDIChildren() const;
    int MDIChildCount() const;
    QWidget* ActiveMDIChild() const override;
    TTileMode TileMode = tbHorizontal;
    void Cascade();
    void Tile();
    // Closes a child as the user would; true when it closed.
    static bool CloseChild(QWidget* child);

    void FormCreate() override;
    void FormActivate() override;
    void FormResize() override;
    void FormClose(TCloseAction& action) override;
    void MDIChildMenuChanged(TfmQzVuota* child) override;

protected:
    // The shell's column: the client area, then the status bar; derived frames add their parts.
    QVBoxLayout* ShellLayout() const { return m_layout; }
    QWidget* ShellBody() const { return m_body; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The active child changed, or the last child left.
    virtual void ActiveChildChanged();

private:
    QAction* NewAction(const char* name, const QString& caption, const char* category);
    void WindowEntryClick(QAction* entry, QWidget* child);
    void DrawLogo(QPainter& canvas, const QRect& rect) const;

    QWidget* m_body;
    QVBoxLayout* m_layout;
    QMdiArea* m_area;
    QImage m_logo;
    int m_windowMenuCount = 0;
    QList<QAction*> m_windowEntries;
    QPointer<TMainMenu> m_childMenu;
    QMetaObject::Connection m_childMenuConnection;
};
