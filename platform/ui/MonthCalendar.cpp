#include "platform/ui/MonthCalendar.h"

#include "platform/ui/Beep.h"
#include "platform/ui/FieldRefusal.h"

#include <QAbstractItemView>
#include <QKeyEvent>

TMonthCalendar::TMonthCalendar(QWidget* parent) : QCalendarWidget(parent)
{
    setDateEditEnabled(false);
    setDateRange(FirstDay(), LastDay());
    // The keys reach the table of days, the calendar's focus proxy.
    if (auto* days = findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview")))
        days->installEventFilter(this);
    connect(this, &QCalendarWidget::selectionChanged, this, [this] { TakeBack(); });
    connect(this, &QCalendarWidget::clicked, this, [this] { TakeBack(); });
}

QString TMonthCalendar::Refusal() const
{
    return m_refusal ? m_refusal->Refusal() : QString();
}

void TMonthCalendar::Refuse()
{
    m_refused = true;
    Beeps::MessageBeep();
    if (!m_refusal)
        m_refusal = new TFieldRefusal(this);
    m_refusal->Show(QStringLiteral("Sul calendario la data non si scrive: scegliere il giorno con un clic o con i "
                                   "tasti freccia."));
}

void TMonthCalendar::TakeBack()
{
    m_refused = false;
    if (m_refusal)
        m_refusal->Clear();
}

bool TMonthCalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QCalendarWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (mods == Qt::ControlModifier) {
            // A year, as Page Up and Page Down step a month.
            const QDate day = selectedDate().addYears(key->key() == Qt::Key_PageUp ? -1 : 1);
            if (Holds(day))
                setSelectedDate(day);
            return true;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // What was typed is no choice: the day shown stays unchosen until it is clicked or reached.
        if (m_refused) {
            Refuse();
            return true;
        }
        break;
    default:
        // Without Qt's date box a character would search the days' numbers (another day, by typing speed).
        if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !key->text().isEmpty() &&
            key->text()[0].isPrint()) {
            if (OnTyped)
                OnTyped(key->text());
            else
                Refuse();
            return true;
        }
        break;
    }
    return QCalendarWidget::eventFilter(watched, event);
}
