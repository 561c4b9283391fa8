#include "platform/ui/DatePicker.h"

#include "platform/Clock.h"
#include "platform/FormatSettings.h"
#include "platform/FormatSettingsChange.h"
#include "platform/TypedDate.h"
#include "platform/ui/FieldRefusal.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What Up and Down step at the text's place `at`: 'd', 'm' or 'y', in the order of the settings' short form.
char PartAt(const QString& text, int at)
{
    const TFormatSettings& fs = FormatSettings();
    if (text.count(fs.DateSeparator) != 2)
        return 'd';
    const int part = static_cast<int>(text.left(at).count(fs.DateSeparator));
    QString order;
    for (const QChar c : TTypedDate::StandardFormat(fs))
        if (c != u'/' && !order.contains(c))
            order += c;
    return order.size() == 3 ? order[part].toLatin1() : 'd';
}

}  // namespace

TDatePicker::TDatePicker(QWidget* parent) : QWidget(parent), m_format(TTypedDate::StandardFormat())
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("button"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(m_edit, 1);
    row->addWidget(m_button);
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("popup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* frame = new QVBoxLayout(m_popup);
    frame->setContentsMargins(1, 1, 1, 1);
    frame->addWidget(m_calendar);
    m_calendar->installEventFilter(this);

    m_edit->installEventFilter(this);
    // What the refusal said is about the text that was there.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        if (m_refusal)
            m_refusal->Clear();
    });
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (PopupVisible())
            HidePopup();
        else
            ShowPopup();
    });
    const auto chosen = [this](const QDate& date) {
        HidePopup();
        Take(date);
        m_edit->setFocus(Qt::PopupFocusReason);
        m_edit->selectAll();
    };
    connect(m_calendar, &QCalendarWidget::clicked, this, chosen);
    connect(m_calendar, &QCalendarWidget::activated, this, chosen);
    m_settingsListener = SubscribeFormatSettingsChanged([this] {
        if (m_defaultFormat)
            ApplyFormat(TTypedDate::StandardFormat());
    });
}

TDatePicker::~TDatePicker()
{
    UnsubscribeFormatSettingsChanged(m_settingsListener);
}

QDate TDatePicker::date() const
{
    const QString text = m_edit->text();
    if (text == m_shown)
        return m_date;
    const TTypedDate typed = TTypedDate::Read(text);
    return typed.IsDate() ? QDateFromDateTime(typed.Value()) : QDate();
}

void TDatePicker::setDate(const QDate& date)
{
    const QDate before = m_date;
    m_date = date.isValid() ? date : QDate();
    m_shown = m_date.isValid() ? FormatDateTime(m_format, DateTimeFromQDate(m_date)) : QString();
    m_edit->setText(m_shown);
    if (m_refusal)
        m_refusal->Clear();
    if (m_date != before)
        emit dateChanged(m_date);
}

void TDatePicker::Take(const QDate& date)
{
    setDate(date);
    // Shown again even when it is the same date: what was typed now reads as the format does.
    m_edit->setText(m_shown);
}

void TDatePicker::SetDisplayFormat(const QString& format)
{
    m_defaultFormat = format.isEmpty();
    ApplyFormat(m_defaultFormat ? TTypedDate::StandardFormat() : format);
}

void TDatePicker::ApplyFormat(const QString& wanted)
{
    // Shown again even in the same format: the settings' separator or names may have changed.
    const bool untouched = m_edit->text() == m_shown;
    m_format = wanted;
    m_shown = m_date.isValid() ? FormatDateTime(m_format, DateTimeFromQDate(m_date)) : QString();
    if (untouched)
        m_edit->setText(m_shown);
}

bool TDatePicker::Check()
{
    const QString text = m_edit->text();
    if (text == m_shown && m_date.isValid()) {
        if (m_refusal)
            m_refusal->Clear();
        return true;
    }
    const TTypedDate typed = TTypedDate::Read(text);
    if (!typed.IsDate()) {
        Line()->Show(typed.Refusal());
        // The keys typed next replace the text refused; a click in it still edits it in place.
        m_edit->selectAll();
        return false;
    }
    Take(QDateFromDateTime(typed.Value()));
    return true;
}

QString TDatePicker::Refusal() const
{
    return m_refusal ? m_refusal->Refusal() : QString();
}

TFieldRefusal* TDatePicker::Line()
{
    if (!m_refusal)
        m_refusal = new TFieldRefusal(this);
    return m_refusal;
}

bool TDatePicker::PopupVisible() const
{
    return m_popup->isVisible();
}

void TDatePicker::ShowPopup()
{
    if (!isEnabled() || PopupVisible())
        return;
    QDate shown = date();
    if (!shown.isValid())
        shown = m_date.isValid() ? m_date : Clock::Today();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void TDatePicker::HidePopup()
{
    m_popup->hide();
}

void TDatePicker::Step(int delta)
{
    QDate current = date();
    if (!current.isValid())
        return;
    const int at = m_edit->cursorPosition();
    switch (PartAt(m_edit->text(), at)) {
    case 'm': current = current.addMonths(delta); break;
    case 'y': current = current.addYears(delta); break;
    default: current = current.addDays(delta); break;
    }
    if (!current.isValid())
        return;
    Take(current);
    m_edit->setCursorPosition(std::min(at, static_cast<int>(m_edit->text().size())));
}

bool TDatePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_calendar && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        HidePopup();
        m_edit->setFocus(Qt::PopupFocusReason);
        return true;
    }
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason)
            m_selectOnRelease = true;
        else if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            m_edit->selectAll();
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        m_selectOnRelease = false;
        // Reading what was typed waits for the focus to really leave (not for the calendar or another window, nor
        // with a window that is going away).
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !PopupVisible() &&
            isVisible() && window()->isVisible())
            Check();
        break;
    }
    case QEvent::MouseButtonRelease:
        // The first click into the field selects the whole date, unless it dragged a selection of its own.
        if (std::exchange(m_selectOnRelease, false) && !m_edit->hasSelectedText())
            m_edit->selectAll();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        if ((key->key() == Qt::Key_Down && alt) || key->key() == Qt::Key_F4) {
            ShowPopup();
            return true;
        }
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !alt) {
            Step(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        // A character typed over the date as it was shown starts a new date, wherever the cursor stands: the keys
        // typed after a click on the day are the whole date, not digits pushed into the old one.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && !key->text().isEmpty() && key->text()[0].isPrint() && !m_shown.isEmpty() &&
            m_edit->text() == m_shown && !m_edit->hasSelectedText())
            m_edit->selectAll();
        // Enter reads the date and goes on to the window's default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            Check();
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TDatePicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        HidePopup();
}

QSize TDatePicker::sizeHint() const
{
    const QSize edit = m_edit->sizeHint();
    return {edit.width() + m_button->sizeHint().width() + 1, edit.height()};
}

QSize TDatePicker::minimumSizeHint() const
{
    const QSize edit = m_edit->minimumSizeHint();
    return {edit.width() + m_button->minimumSizeHint().width() + 1, edit.height()};
}
