#pragma once
// The designer's menus drawn by the designer: each item shows the picture of the tool-bar button that runs the
// same command (grayed when the item is disabled), check and radio marks of its own, embossed text when disabled;
// items are 19 pixels high, separators 10, and a menu is as wide as its widest caption and shortcut.
#include <QHash>
#include <QPointer>
#include <QProxyStyle>

class QAction;
class QMenu;
class TfrDesignerForm;
class TfrSpeedButton;

class TfrMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    TfrMenuStyle();
    // The item shows the button's picture (none: no picture).
    void AttachMenuItem(QAction* item, TfrSpeedButton* button);
    // Every item of the menu and its sub-menus drawn by this style; DetachMenu forgets the menu's direct items.
    void AttachMenu(QMenu* menu);
    void DetachMenu(QMenu* menu);
    TfrSpeedButton* ButtonOf(const QAction* item) const;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

private:
    // The widest caption (+ 31) and shortcut (+ 15) of the menu's items.
    void MenuMaxima(const QWidget* menu, int& caption, int& shortcut) const;
    QHash<const QAction*, QPointer<TfrSpeedButton>> m_items;
};

// The designer's menus with their pictures: the main menu, the page-tab pop-up and the object pop-up.
void frDsgPrepareMenus(TfrDesignerForm& designer);
