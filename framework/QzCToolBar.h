#pragma once
// The framework's tool bar, on the main window and on frames: flat, one row, captions beside the images when
// shown, and a pop-up of its own with "Visualizza" (show or hide the bar) and "Mostra Testo" (show or hide the
// captions). The tool-bar menu of the main window lists the same two actions.
#include <QPointer>
#include <QToolBar>

#include <memory>

#include <QMenu>
#include "controls/ImgList.h"

class TQzToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit TQzToolBar(QWidget* parent = nullptr);
    ~TQzToolBar() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    bool ShowCaptions() const { return m_showCaptions; }
    void SetShowCaptions(bool value);
    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* images) { m_images = images; }

    // A tool button for the action, named `name`; the action takes image `imageIndex` of Images when it has none.
    QAction* AddButton(QAction* action, const QString& name, int imageIndex = -1);

    // The pop-up the bar shows on a right click; none until one is set or built.
    QMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    // The bar's own pop-up and its two actions.
    QMenu* OwnPopup() const { return m_ownPopup.get(); }
    QAction* VisibleAction() const { return m_visibleAction; }
    QAction* CaptionsAction() const { return m_captionsAction; }

    // Empties and fills the bar's own pop-up, marks its actions by the bar's state and makes it the bar's pop-up.
    void BuildPopupMenu();
    // When the bar has no pop-up, its own becomes it.
    void EnsurePopupMenu();

    // The two actions' work; nothing without a sender.
    void ToggleVisible(QObject* sender);
    void ToggleCaptions(QObject* sender);

    void setVisible(bool visible) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<QMenu> m_ownPopup;
    QAction* m_visibleAction = nullptr;
    QAction* m_captionsAction = nullptr;
    QPointer<QMenu> m_popupMenu;
    QPointer<TImageList> m_images;
    bool m_showCaptions = false;
};
