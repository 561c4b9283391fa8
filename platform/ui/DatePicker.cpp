#include "platform/ui/DatePicker.h"

#include "platform/Clock.h"
#include "platform/FormatSettings.h"
#include "platform/FormatSettingsChange.h"
#include "platform/TypedDate.h"
#include "platform/ui/FieldRefusal.h"
#include "platform/ui/MonthCalendar.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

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

// What a paste takes of the clipboard: its first line, without the blanks around it.
QString PastedLine(const QString& text)
{
    qsizetype end = text.size();
    for (const QChar stop : {u'\n', u'\r'})
        if (const qsizetype at = text.indexOf(stop); at >= 0)
            end = std::min(end, at);
    return text.left(end).trimmed();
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
    m_calendar = new TMonthCalendar(m_popup);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* frame = new QVBoxLayout(m_popup);
    frame->setContentsMargins(1, 1, 1, 1);
    frame->addWidget(m_calendar);
    m_calendar->installEventFilter(this);
    // A date typed on the open calendar is typed into the field, which reads it.
    m_calendar->OnTyped = [this](const QString& text) {
        const bool open = PopupVisible();
        HidePopup();
        m_edit->setFocus(Qt::PopupFocusReason);
        if (open)
            m_edit->selectAll();
        m_edit->insert(text);
    };

    m_edit->installEventFilter(this);
    // What the refusal said is about the text that was there.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        m_clickedAt = -1;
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
    m_date = TMonthCalendar::Holds(date) ? date : QDate();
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

char TDatePicker::PartToStep() const
{
    const bool whole = m_edit->hasSelectedText() && m_edit->selectedText() == m_edit->text();
    return PartAt(m_edit->text(), whole && m_clickedAt >= 0 ? m_clickedAt : m_edit->cursorPosition());
}

void TDatePicker::Step(char part, int delta)
{
    QDate current = date();
    if (!current.isValid())
        return;
    switch (part) {
    case 'm': current = current.addMonths(delta); break;
    case 'y': current = current.addYears(delta); break;
    default: current = current.addDays(delta); break;
    }
    if (!TMonthCalendar::Holds(current))
        return;
    const bool whole = m_edit->hasSelectedText() && m_edit->selectedText() == m_edit->text();
    const int at = m_edit->cursorPosition();
    Take(current);
    // The date stays as the keys found it: wholly selected, or with the cursor in the same place.
    if (whole)
        m_edit->selectAll();
    else
        m_edit->setCursorPosition(std::min(at, static_cast<int>(m_edit->text().size())));
}

void TDatePicker::Paste(const QString& text)
{
    if (m_edit->isReadOnly())
        return;
    if (m_edit->text() == m_shown || m_edit->selectedText() == m_edit->text())
        m_edit->selectAll();
    m_edit->insert(PastedLine(text));
}

void TDatePicker::ShowContextMenu(const QPoint& globalPos)
{
    m_selectOnRelease = false;
    QMenu* menu = m_edit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's menu with its translated texts; its paste reads the clipboard as Ctrl+V does.
    const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions())
        if (action->text().section(u'\t', 0, 0) == paste) {
            action->setObjectName(QStringLiteral("edit-paste"));
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { Paste(QGuiApplication::clipboard()->text()); });
        }
    menu->popup(globalPos);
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
        m_clickedAt = -1;
        // Reading what was typed waits for the focus to really leave (not for the calendar or another window, nor
        // with a window that is going away).
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !PopupVisible() &&
            isVisible() && window()->isVisible())
            Check();
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            m_clickedAt = m_edit->cursorPositionAt(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The selection clipboard's paste reads as any other.
        if (mouse->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
            Paste(QGuiApplication::clipboard()->text(QClipboard::Selection));
            return true;
        }
        // The first click into the field selects the whole date, unless it dragged a selection of its own.
        if (std::exchange(m_selectOnRelease, false) && !m_edit->hasSelectedText())
            m_edit->selectAll();
        break;
    }
    case QEvent::ContextMenu:
        ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        if ((key->key() == Qt::Key_Down && alt) || key->key() == Qt::Key_F4) {
            ShowPopup();
            return true;
        }
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !alt) {
            Step(PartToStep(), key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        if ((key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) && !alt) {
            Step(key->modifiers() & Qt::ControlModifier ? 'y' : 'm', key->key() == Qt::Key_PageUp ? -1 : 1);
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            Paste(QGuiApplication::clipboard()->text());
            return true;
        }
        if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
            m_clickedAt = -1;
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
