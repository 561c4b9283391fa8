/*
 * Keeps Tab cycling inside one sheet by means of a one-pixel panel placed last in the sheet's tab
 * order. When the panel receives focus, it passes it on to the first live entry of the list. That
 * list is gathered from the window's focus chain, so RefreshList has to run before PlacePanel,
 * which links the panel after the last entry.
 */
#include "framework/QzCTabOrderMngr.h"

#include "framework/QzUForms.h"

#include <QFocusEvent>

class TQzTabOrderMngr::HiddenPanel : public QWidget {
public:
    explicit HiddenPanel(TQzTabOrderMngr* manager) : m_manager(manager)
    {
        setObjectName(QStringLiteral("paTabOrder"));
        setFocusPolicy(Qt::TabFocus);
        setGeometry(1, 1, 1, 1);
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        m_manager->PanelEnter();
    }

private:
    TQzTabOrderMngr* m_manager;
};

TQzTabOrderMngr::TQzTabOrderMngr() : m_panel(new HiddenPanel(this))
{
    PlacePanel();
}

TQzTabOrderMngr::~TQzTabOrderMngr()
{
    delete m_panel.data();
}

void TQzTabOrderMngr::SetSheet(QWidget* sheet)
{
    if (sheet == m_sheet)
        return;
    m_sheet = sheet;
    // The sheet owns the panel as its parent and deletes it with itself; the guarded pointer is
    // then null and a new panel is needed.
    if (!m_panel)
        m_panel = new HiddenPanel(this);
    m_panel->setParent(sheet);
    if (sheet) {
        m_panel->setGeometry(1, 1, 1, 1);
        // setParent hides a widget, and a hidden one is skipped by Tab.
        m_panel->show();
    }
    RefreshList();
    PlacePanel();
}

void TQzTabOrderMngr::RefreshList()
{
    m_list.clear();
    if (!m_sheet)
        return;
    // The window's tab chain, restricted to the sheet: containers come before what they hold.
    // Labels and other controls that neither take the focus nor hold controls are not in it.
    for (QWidget* w = m_sheet->nextInFocusChain(); w && w != m_sheet; w = w->nextInFocusChain()) {
        if (!m_sheet->isAncestorOf(w) || m_list.contains(w))
            continue;
        if (w->focusPolicy() == Qt::NoFocus && w->findChildren<QWidget*>().isEmpty())
            continue;
        m_list.append(w);
    }
}

void TQzTabOrderMngr::PlacePanel()
{
    if (!m_panel || !m_panel->parentWidget())
        return;
    m_panel->setPalette(m_panel->parentWidget()->palette());
    QWidget* last = nullptr;
    for (const QPointer<QWidget>& w : m_list)
        if (w && w != m_panel.data())
            last = w;
    if (last)
        QWidget::setTabOrder(last, m_panel.data());
    // RefreshList may have picked up the panel in mid-chain: A, panel, B becomes A, B, panel.
    m_list.removeAll(m_panel.data());
    m_list.append(m_panel.data());
}

void TQzTabOrderMngr::PanelEnter()
{
    for (const QPointer<QWidget>& w : m_list) {
        if (w && w != m_panel.data()) {
            FocusFirstControl(w);
            return;
        }
    }
}
