#include "platform/ui/FieldRefusal.h"

#include <QBoxLayout>
#include <QEvent>
#include <QVariant>

#include <algorithm>

namespace {
const char* const kRefusalName = "refusal";
const char* const kLineProperty = "tvFieldRefusal";

// The column layout that holds `field` itself, and the field's place in it.
QBoxLayout* ColumnOf(QLayout* layout, const QWidget* field, int& index)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == field) {
            auto* box = qobject_cast<QBoxLayout*>(layout);
            const bool column = box && (box->direction() == QBoxLayout::TopToBottom);
            index = i;
            return column ? box : nullptr;
        }
        if (QBoxLayout* inner = ColumnOf(item->layout(), field, index))
            return inner;
    }
    return nullptr;
}

}  // namespace

TFieldRefusal::TFieldRefusal(QWidget* field) : QLabel(field), m_field(field)
{
    setObjectName(QString::fromLatin1(kRefusalName));
    setWordWrap(true);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(2);
    setTextFormat(Qt::PlainText);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 240, 240));
    pal.setColor(QPalette::WindowText, QColor(176, 0, 0));
    setPalette(pal);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    field->installEventFilter(this);
    field->setProperty(kLineProperty, QVariant::fromValue<QObject*>(this));
    // Shown, the line lives on the field's window: it goes with the field.
    connect(field, &QObject::destroyed, this, &QObject::deleteLater);
}

TFieldRefusal::~TFieldRefusal()
{
    if (m_field)
        m_field->setProperty(kLineProperty, QVariant());
}

TFieldRefusal* TFieldRefusal::Of(const QWidget* field)
{
    return field ? qobject_cast<TFieldRefusal*>(field->property(kLineProperty).value<QObject*>()) : nullptr;
}

void TFieldRefusal::Show(const QString& text)
{
    if (text.isEmpty()) {
        Clear();
        return;
    }
    setText(text);
    m_shown = true;
    Place();
}

void TFieldRefusal::Clear()
{
    m_shown = false;
    clear();
    hide();
}

void TFieldRefusal::Place()
{
    if (!m_shown || !m_field)
        return;
    if (m_inColumn && parentWidget() == m_field->parentWidget()) {
        setVisible(m_field->isVisible());
        return;
    }
    if (m_inColumn) {
        // The field moved to another holder: the line leaves the old column.
        if (QLayout* old = parentWidget() ? parentWidget()->layout() : nullptr)
            old->removeWidget(this);
        m_inColumn = false;
    }
    // A field in a column of a layout gets the line right under it in the column: the window makes room.
    if (QWidget* holder = m_field->parentWidget()) {
        int index = -1;
        if (QBoxLayout* column = ColumnOf(holder->layout(), m_field, index)) {
            setParent(holder);
            column->insertWidget(index + 1, this);
            m_inColumn = true;
            setVisible(m_field->isVisible());
            return;
        }
    }
    QWidget* window = m_field->window();
    // On the window, so that the line is not clipped to the field; a field that is its own window keeps it.
    QWidget* host = window && window != m_field ? window : m_field.data();
    if (parentWidget() != host)
        setParent(host);
    if (!m_field->isVisible()) {
        hide();
        return;
    }
    const QPoint at = m_field->mapTo(host, QPoint(0, 0));
    const int room = host == m_field ? m_field->width() : host->width() - at.x() - 2;
    const int width = std::max(std::min(std::max(m_field->width(), 260), room), 80);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    int y = host == m_field ? 0 : at.y() + m_field->height() + 1;
    if (host != m_field && y + height > host->height())
        y = std::max(at.y() - height - 1, 0);
    setGeometry(host == m_field ? 0 : at.x(), y, width, height);
    show();
    raise();
}

bool TFieldRefusal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ParentChange: Place(); break;
        case QEvent::Hide: hide(); break;
        default: break;
        }
    }
    return QLabel::eventFilter(watched, event);
}
