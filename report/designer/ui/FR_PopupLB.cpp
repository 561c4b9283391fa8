#include "report/designer/ui/FR_PopupLB.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>

TfrPopupListBox::TfrPopupListBox(QWidget* owner)
    : QWidget(owner ? owner->window() : nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("PopupListBox"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setFrameShape(QFrame::Box);
    m_list->setLineWidth(1);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item && OnClick)
            OnClick(item->text());
    });
    hide();
}

int TfrPopupListBox::ItemHeight() const
{
    return std::max(11, QFontMetrics(m_list->font()).height());
}

void TfrPopupListBox::ShowAt(int x, int y, int width, int rows)
{
    const int h = ItemHeight();
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setSizeHint(QSize(0, h));
    // Whole items only, inside the list's frame of one pixel.
    const int height = rows * h + 2;
    setGeometry(std::max(0, x), y, width, height);
    show();
    raise();
    if (m_list->currentItem())
        m_list->scrollToItem(m_list->currentItem());
}

void TfrPopupListBox::resizeEvent(QResizeEvent*)
{
    // The list fills the window at any height (a layout would hold it at the list's minimum).
    m_list->setGeometry(rect());
}

bool TfrPopupListBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_list->currentItem() && OnClick) {
            OnClick(m_list->currentItem()->text());
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
