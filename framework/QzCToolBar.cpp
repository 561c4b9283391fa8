/*
 * Implements a tool bar with its own two-entry pop-up for showing the bar and its captions. The
 * constructor makes both actions and then fills the pop-up with them; their clicks run
 * ToggleVisible and ToggleCaptions. The check marks are copied from the state of the bar, in
 * setVisible and SetShowCaptions, so they stay right when code changes the bar directly.
 */
#include "framework/QzCToolBar.h"

#include "controls/ImgList.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPixmap>

TQzToolBar::TQzToolBar(QWidget* parent) : QToolBar(parent), m_ownPopup(std::make_unique<QMenu>())
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    setContextMenuPolicy(Qt::DefaultContextMenu);
    m_visibleAction = new QAction(this);
    m_visibleAction->setObjectName(QStringLiteral("acVisible"));
    m_visibleAction->setCheckable(true);
    m_captionsAction = new QAction(this);
    m_captionsAction->setObjectName(QStringLiteral("acShowCaptions"));
    m_captionsAction->setCheckable(true);
    connect(m_visibleAction, &QAction::triggered, this, [this] { ToggleVisible(m_visibleAction); });
    connect(m_captionsAction, &QAction::triggered, this, [this] { ToggleCaptions(m_captionsAction); });
    BuildPopupMenu();
}

TQzToolBar::~TQzToolBar() = default;

void TQzToolBar::SetShowCaptions(bool value)
{
    m_showCaptions = value;
    setToolButtonStyle(value ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    m_captionsAction->setChecked(value);
}

QAction* TQzToolBar::AddButton(QAction* action, const QString& name, int imageIndex)
{
    if (action->icon().isNull() && m_images && imageIndex >= 0 && imageIndex < m_images->Count())
        action->setIcon(QIcon(QPixmap::fromImage(m_images->Image(imageIndex))));
    // The bar does not take ownership of the action.
    addAction(action);
    if (QWidget* button = widgetForAction(action))
        button->setObjectName(name);
    return action;
}

void TQzToolBar::BuildPopupMenu()
{
    QMenu* popup = m_ownPopup.get();
    // clear deletes the old separator, which the menu owns, but not the two actions, which belong
    // to the bar.
    popup->clear();
    m_visibleAction->setText(QStringLiteral("Visualizza"));
    m_visibleAction->setChecked(!isHidden());
    m_visibleAction->setData(QVariant::fromValue(static_cast<QObject*>(this)));
    popup->addAction(m_visibleAction);
    popup->addSeparator()->setText(QStringLiteral("-"));
    m_captionsAction->setText(QStringLiteral("Mostra Testo"));
    m_captionsAction->setChecked(m_showCaptions);
    popup->addAction(m_captionsAction);
    m_popupMenu = popup;
}

void TQzToolBar::EnsurePopupMenu()
{
    // The pointer clears itself when a menu set from outside is destroyed; this call then puts the
    // bar's own in its place.
    if (!m_popupMenu)
        m_popupMenu = m_ownPopup.get();
}

void TQzToolBar::ToggleVisible(QObject* sender)
{
    if (!sender)
        return;
    // The click has already flipped the action's mark, so the bar's own state decides, and the
    // mark is set again from it. setChecked does not emit triggered, so no second toggle follows.
    setVisible(isHidden());
    m_visibleAction->setChecked(!isHidden());
}

void TQzToolBar::ToggleCaptions(QObject* sender)
{
    if (!sender)
        return;
    SetShowCaptions(!m_showCaptions);
}

void TQzToolBar::setVisible(bool visible)
{
    QToolBar::setVisible(visible);
    // The mark follows the bar however it was shown or hidden.
    if (m_visibleAction)
        m_visibleAction->setChecked(!isHidden());
}

void TQzToolBar::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_popupMenu) {
        m_popupMenu->popup(event->globalPos());
        event->accept();
    }
}
