/*
 * Implements an edit that holds a date as masked text and lets the user type it, step it, paste it
 * or pick it from a calendar. The text is the only store of the date: GetDate reads it through
 * m_dateFormat and ApplyDate writes it back, so format, mask and text have to change together,
 * which UpdateMask does. The calendar is either a popup owned by the edit or a dialog, depending
 * on whether a popup exists. Text that gives no date is reported in a refusal line, refreshed on
 * each change and on leaving. m_formatting holds back the inherited change notification, and
 * m_pasteRefused keeps a paste's message until the text changes.
 */
#include "controls/DateEdit.h"

#include "controls/PickDate.h"
#include "controls/rxStrUtils.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettingsChange.h"
#include "platform/ImageLibrary.h"
#include "platform/ShortCut.h"
#include "platform/TypedDate.h"
#include "platform/Variant.h"
#include "platform/ui/FieldRefusal.h"

#include <QPointer>

#include <algorithm>
#include <QScopeGuard>

namespace {

// Windows virtual-key codes of the keypad plus and minus, the numbering KeyDown gets its keys in.
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;

// The keys the open drop-down takes from the edit.
bool AllDigits(const QString& text)
{
    // Accepts only the characters 0 to 9, not the other Unicode digits that QChar::isDigit takes;
    // an empty text is false.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The first line of a pasted text.
QString FirstLineOf(const QString& text)
{
    // Whichever of the two line break characters comes first ends the line, so "\r\n" leaves no
    // stray "\r"; without a break the whole text is kept.
    const qsizetype end = std::min(text.indexOf(u'\n') < 0 ? text.size() : text.indexOf(u'\n'),
                                   text.indexOf(u'\r') < 0 ? text.size() : text.indexOf(u'\r'));
    return text.left(end);
}

bool IsCalendarKey(int key)
{
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_ADD:
    case VK_SUBTRACT: return true;
    default: return false;
    }
}

}  // namespace

TDateTime DateOrDefault(TDateTime date, TDateTime def)
{
    return date == EmptyDate ? def : date;
}

// ---- date edit -------------------------------------------------------------------------------------------------

TCustomDateEdit::TCustomDateEdit(QWidget* parent) : TCustomComboEdit(parent)
{
    DialogTitle = QStringLiteral("Select a Date");
    UpdateFormat();
    MakePopup();
    SetDefaultGlyphCount(2);
    SetGlyphKind(gkDefault);
    // A change of the date formats reaches every open edit once.
    m_settingsListener = SubscribeFormatSettingsChanged([this] { RunGuarded([this] { UpdateMask(); }); });
}

TCustomDateEdit::~TCustomDateEdit()
{
    // The listener captures this, so it has to go before the edit does.
    UnsubscribeFormatSettingsChanged(m_settingsListener);
    if (TPopupWindow* popup = Popup()) {
        // The popup is detached before it is deleted, so the base class is not left with a pointer
        // to a dead window.
        SetPopup(nullptr);
        delete popup;
    }
}

void TCustomDateEdit::MakePopup()
{
    TPopupCalendar* popup = MakePopupCalendar(this, layoutDirection());
    SetPopup(popup);
    popup->SetColor(m_popupColor);
    UpdatePopup();
}

TPopupCalendar* TCustomDateEdit::CalendarPopup() const
{
    return qobject_cast<TPopupCalendar*>(Popup());
}

void TCustomDateEdit::SetBlanksChar(QChar value)
{
    // Control characters cannot serve as a visible blank and become a space.
    if (value.unicode() < 32)
        value = u' ';
    if (value == m_blanksChar)
        return;
    m_blanksChar = value;
    UpdateMask();
}

void TCustomDateEdit::SetCalendarHints(const QStringList& hints)
{
    m_calendarHints = hints.mid(0, 4);
    UpdatePopup();
}

TCalendarStyle TCustomDateEdit::CalendarStyle() const
{
    // No style is stored: the existence of a popup is the style, so SetCalendarStyle switches by
    // deleting or making one.
    return Popup() ? csPopup : csDialog;
}

void TCustomDateEdit::SetCalendarStyle(TCalendarStyle value)
{
    if (value == csDialog) {
        if (TPopupWindow* popup = Popup()) {
            ClosePopup(false);
            SetPopup(nullptr);
            delete popup;
        }
    } else if (!Popup()) {
        MakePopup();
    }
}

TColor TCustomDateEdit::PopupColor() const
{
    if (TPopupCalendar* popup = CalendarPopup())
        return popup->Color();
    return m_popupColor;
}

void TCustomDateEdit::SetPopupColor(TColor value)
{
    if (TPopupCalendar* popup = CalendarPopup())
        popup->SetColor(value);
    // Kept even without a popup: MakePopup applies it when the style goes back to csPopup.
    m_popupColor = value;
}

void TCustomDateEdit::SetStartOfWeek(TDayOfWeekName value)
{
    if (value == m_startOfWeek)
        return;
    m_startOfWeek = value;
    UpdatePopup();
}

void TCustomDateEdit::SetWeekends(TDaysOfWeek value)
{
    if (value == m_weekends)
        return;
    m_weekends = value;
    UpdatePopup();
}

void TCustomDateEdit::SetWeekendColor(TColor value)
{
    if (value == m_weekendColor)
        return;
    m_weekendColor = value;
    UpdatePopup();
}

void TCustomDateEdit::SetYearDigits(TYearDigits value)
{
    if (value == m_yearDigits)
        return;
    m_yearDigits = value;
    UpdateMask();
}

TDateTime TCustomDateEdit::GetDate() const
{
    // With DefaultToday an empty or unreadable text also gives today, so the result alone does not
    // tell whether a date was entered; HasDateText does.
    return DateFromTextDef(m_dateFormat, Text(), DefaultToday ? Date() : EmptyDate);
}

void TCustomDateEdit::ApplyDate(TDateTime value)
{
    if (!DateValueValid(value) || value == EmptyDate)
        value = DefaultToday ? Date() : EmptyDate;
    // Has to be read before SetText replaces the text it comes from. Modified then means that the
    // date differs, so writing the same date again leaves the edit unmodified.
    const TDateTime before = GetDate();
    SetText(value == EmptyDate ? QString() : FormatDateTime(m_dateFormat, value));
    SetModified(GetDate() != before);
}

void TCustomDateEdit::SetDate(TDateTime value)
{
    // Unlike ApplyDate, this also selects the text, so the internal callers that must leave the
    // selection alone use ApplyDate.
    ApplyDate(value);
    if (DirectInput())
        selectAll();
}

bool TCustomDateEdit::FourDigitYear() const
{
    return m_yearDigits == dyFour || (m_yearDigits == dyDefault && LongYearFormat());
}

void TCustomDateEdit::UpdateFormat()
{
    m_dateFormat = StandardDateFormat(FourDigitYear());
    // Remembered apart from the format, where the separator stands as "/": a new separator alone
    // would leave m_dateFormat unchanged.
    m_formatSeparator = FormatSettings().DateSeparator;
}

QString TCustomDateEdit::DateMask() const
{
    return StandardDateMask(m_blanksChar, FourDigitYear());
}

void TCustomDateEdit::UpdateMask()
{
    // The date has to be read while m_dateFormat still matches the text. After a switch from day
    // first to month first, 03/04/2025 would otherwise turn from 3 April into 4 March.
    const TDateTime date = GetDate();
    const QString oldFormat = m_dateFormat;
    const QChar oldSeparator = m_formatSeparator;
    UpdateFormat();
    const QString mask = DateMask();
    // The mask shows the separator of its time: a new separator lays it out again too.
    if (mask != EditMask() || oldFormat != m_dateFormat || oldSeparator != m_formatSeparator) {
        // Clearing first makes the second call a real change even when the mask string is the same
        // and only the format or separator differs.
        SetEditMask(QString());
        SetEditMask(mask);
    }
    UpdatePopup();
    // The date is the same in its new clothes: the edit is marked modified only if it was, or if the date itself
    // could not be kept.
    const bool modified = Modified();
    // ApplyDate sets Modified by its own comparison, which is why the earlier state is saved above
    // and put back below.
    ApplyDate(date);
    SetModified(modified || GetDate() != date);
}

bool TCustomDateEdit::HasDateText() const
{
    // These characters alone count as no entry: with "_" as the blank, "__/__/____" is empty.
    const TCharSet empty{u' ', u'\0', m_blanksChar.unicode(), FormatSettings().DateSeparator.unicode()};
    return !OnlyCharsOf(Text(), empty);
}

void TCustomDateEdit::CheckDateText()
{
    // An untouched mask is a valid empty date and must not raise a conversion error.
    if (!HasDateText())
        return;
    // Rewriting the text in its normal form is no new input, so Change does not pass it on; the
    // guard resets the flag on a throw as well.
    m_formatting = true;
    auto done = qScopeGuard([this] { m_formatting = false; });
    try {
        ApplyDate(DateFromText(m_dateFormat, Text()));
    } catch (const EConvertError&) {
        if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
            setFocus(Qt::OtherFocusReason);
        // Passed on after the focus is back in the edit, so DoExit stops here and does not reach
        // the inherited exit handling.
        throw;
    }
}

void TCustomDateEdit::UpdatePopup()
{
    if (TPopupWindow* popup = Popup())
        ConfigurePopupCalendar(popup, m_startOfWeek, m_weekends, m_calendarHints, m_weekendColor);
}

QImage TCustomDateEdit::DateEditGlyph()
{
    // Read once and shared by every edit.
    static const QImage glyph = ProgramBitmap(QStringLiteral("DEDITBMP"));
    return glyph;
}

QImage TCustomDateEdit::DefaultGlyph() const
{
    return DateEditGlyph();
}

// Gives OnAcceptDate the chosen date, which it may alter or turn down. The altered date goes back
// into value only on acceptance; without a handler value passes unchanged.
bool TCustomDateEdit::AcceptPopupValue(QVariant& value)
{
    if (!OnAcceptDate)
        return true;
    TDateTime date = EmptyDate;
    if (!VarIsEmptyOrNull(value) && !VarToStr(value).isEmpty()) {
        try {
            date = VarAsDateTime(value);
        } catch (const std::exception&) {
            date = DefaultToday ? Date() : EmptyDate;
        }
    }
    bool action = true;
    OnAcceptDate(this, date, action);
    if (action)
        value = VarFromDateTime(date);
    return action;
}

void TCustomDateEdit::WritePopupValue(const QVariant& value)
{
    const QString text = VarIsEmptyOrNull(value) ? QString() : VarToStr(value);
    // The popup gets today when the text gives no date, whatever DefaultToday says, so the
    // calendar has a day to open on.
    TCustomComboEdit::WritePopupValue(VarFromDateTime(DateFromTextDef(m_dateFormat, text, Date())));
}

void TCustomDateEdit::ApplyPopupValue(const QVariant& value)
{
    TDateTime date = EmptyDate;
    try {
        date = VarIsEmptyOrNull(value) ? EmptyDate : VarAsDateTime(value);
    } catch (const std::exception&) {
        date = EmptyDate;
    }
    {
        // One change notification below, not one more for the text itself.
        m_formatting = true;
        auto done = qScopeGuard([this] { m_formatting = false; });
        ApplyDate(date);
    }
    // ApplyDate has just set Modified to whether the date changed, so picking the date already
    // shown sends no notification.
    if (Modified())
        Change();
}

void TCustomDateEdit::RunButtonAction()
{
    TCustomComboEdit::RunButtonAction();
    // The rest is for the dialog style only; with a popup the inherited action is enough.
    if (CalendarStyle() != csDialog)
        return;
    TDateTime date = GetDate();
    // The dialog runs its own event loop, in which the edit can be destroyed; no member may be
    // touched before this pointer is checked.
    QPointer<TCustomDateEdit> self(this);
    const bool chosen = SelectDateDialog(date, DialogTitle, m_startOfWeek, m_calendarHints, m_weekendColor,
                                         m_weekends);
    if (!self)
        return;
    if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    if (!chosen)
        return;
    bool action = true;
    // The same say the handler has over a popup choice: it may change the date or refuse it
    // through action.
    if (OnAcceptDate)
        OnAcceptDate(this, date, action);
    if (!action)
        return;
    ApplyDate(date);
    if (hasFocus() && DirectInput())
        selectAll();
}

void TCustomDateEdit::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (IsCalendarKey(key) && PopupVisible()) {
        if (TPopupCalendar* popup = CalendarPopup()) {
            Qt::KeyboardModifiers modifiers = shift;
            // The popup expects Qt key codes; the modifiers go in by address because the
            // translation may adjust them.
            const int qtKey = QtKeyFromVirtualKey(key, &modifiers);
            popup->KeyDown(qtKey, modifiers);
        }
        // Zero marks the key as used, so the edit does not move its cursor as well.
        key = 0;
        return;
    }
    // An empty edit counts from the present day, so plus gives tomorrow and minus yesterday.
    if (shift == Qt::NoModifier && DirectInput() && (key == VK_ADD || key == VK_SUBTRACT)) {
        // A read-only edit keeps its date.
        if (!ReadOnly())
            SetDate(DateOrDefault(GetDate(), Now()) + (key == VK_ADD ? 1 : -1));
        key = 0;
        return;
    }
    TCustomComboEdit::KeyDown(key, shift);
}

void TCustomDateEdit::KeyPress(QChar& key)
{
    const bool sign = key == u'+' || key == u'-';
    const bool today = key == u'T' || key == u't';
    if ((sign || today) && PopupVisible()) {
        if (TPopupCalendar* popup = CalendarPopup())
            popup->KeyPress(key);
        key = QChar();
        return;
    }
    // Signs are swallowed because KeyDown does the stepping and they must not reach the mask; T
    // writes today. A read-only edit swallows these keys too, without changing.
    if ((sign || today) && DirectInput()) {
        if (today && !ReadOnly())
            SetDate(Date());
        key = QChar();
        return;
    }
    // When TypeSeparator returns false the key goes on to the inherited handling below.
    if (key == FormatSettings().DateSeparator && DirectInput() && !PopupVisible() && TypeSeparator()) {
        key = QChar();
        return;
    }
    // A blank before the date's first digit would fill the day's first place and push the digits after it into
    // the wrong parts (" 15/03/2025" read as 01/05/0320): blanks around a date are no part of it.
    if (key == u' ' && DirectInput() && !PopupVisible()) {
        const QString text = EditText();
        // With a selection, the typed character replaces it, so only the text before its start
        // counts.
        const QString before = text.left(hasSelectedText() ? selectionStart() : cursorPosition());
        if (std::none_of(before.begin(), before.end(), [](QChar c) { return c.isDigit(); })) {
            key = QChar();
            return;
        }
    }
    TCustomComboEdit::KeyPress(key);
}

TFieldRefusal* TCustomDateEdit::RefusalLine()
{
    if (!m_refusal)
        m_refusal = new TFieldRefusal(this);
    return m_refusal;
}

QString TCustomDateEdit::Refusal() const
{
    // Asks without creating the line, so an edit that never refused anything stays without one.
    return m_refusal ? m_refusal->Refusal() : QString();
}

bool TCustomDateEdit::TextComplete() const
{
    const TEditMask& mask = Mask();
    const QString text = EditText();
    // Without a mask there are no places to count, so the text is never complete and is judged
    // only on leaving.
    if (mask.IsEmpty() || text.size() < mask.Length())
        return false;
    for (int i = 0; i < mask.Length(); ++i)
        if (mask.IsInput(i) && mask.IsBlankAt(text, i))
            return false;
    return true;
}

void TCustomDateEdit::UpdateRefusal(bool leaving)
{
    // A refused paste left the text as it was: what stands there was not read again.
    if (m_pasteRefused)
        return;
    // A half-typed date is not refused while typing goes on: 31/0 waits until the places are full
    // or the edit is left. An empty edit or a readable date clears an earlier message.
    if (!(leaving || TextComplete()) || !HasDateText() || GetDate() != EmptyDate) {
        if (m_refusal)
            m_refusal->Clear();
        return;
    }
    const TTypedDate typed = TTypedDate::Read(Text());
    RefusalLine()->Show(typed.IsDate() ? QStringLiteral("La data %1 non esiste.").arg(typed.Text()) : typed.Refusal());
}

bool TCustomDateEdit::TypeSeparator()
{
    // A selection or a read-only state leaves the separator to the inherited handling.
    if (!IsMasked() || hasSelectedText() || !CanChange())
        return false;
    const TEditMask& mask = Mask();
    QString text = EditText();
    const int pos = cursorPosition();
    // The part before completed itself and the cursor went past the separator already: it stays.
    if (pos >= 2 && !mask.IsInput(pos - 1) && mask.IsInput(pos - 2) && !mask.IsBlankAt(text, pos - 2))
        return true;
    // One digit typed in a two-place part: the part is that digit (whatever the place after it held), the
    // separator goes on to the next part.
    const bool twoPlaces = mask.IsInput(pos - 1) && mask.IsInput(pos) && !mask.IsInput(pos - 2) &&
                           pos + 1 < mask.Length() && !mask.IsInput(pos + 1);
    // A separator has to follow the two places, so the last part of the mask never qualifies, nor
    // does a four-place year.
    if (!twoPlaces || mask.IsBlankAt(text, pos - 1))
        return false;
    // In a DD/MM/YYYY edit, "5" and then the separator come here with pos 1: the 5 is copied to
    // place 1, place 0 becomes 0, and the text starts "05/" with the cursor on place 3, the month.
    text[pos] = text[pos - 1];
    text[pos - 1] = u'0';
    const int next = mask.NextInput(pos + 1);
    ApplyEditText(text, next < 0 ? mask.Length() : next, true);
    return true;
}

void TCustomDateEdit::PasteText(const QString& pasted)
{
    // Only the first line is read as a date, but an unmasked edit, one that cannot change or a
    // blank line hands the whole pasted text to the base class.
    const QString line = FirstLineOf(pasted).trimmed();
    if (!IsMasked() || !CanChange() || line.isEmpty()) {
        TCustomComboEdit::PasteText(pasted);
        return;
    }
    const TTypedDate typed = TTypedDate::Read(line);
    // Digits that are no whole date fill the places from the cursor, as the same digits typed.
    if (typed.kind() == TTypedDate::NotADate && AllDigits(line)) {
        TCustomComboEdit::PasteText(line);
        return;
    }
    if (!typed.IsDate()) {
        RefusalLine()->Show(typed.Refusal());
        // Stops UpdateRefusal from clearing this message when the edit is left with its old, still
        // valid date; the next Change lifts it.
        m_pasteRefused = true;
        return;
    }
    // The date in the edit's format, its year as written: the edit reads it as it reads the same text typed.
    QString year = QString::number(typed.Year());
    if (typed.YearDigits() == 2 || !FourDigitYear())
        year = year.right(2).rightJustified(2, u'0');
    QString text = m_dateFormat;
    // The long form has to go first: replacing YY in YYYY would write the year twice, as 20252025.
    text.replace(QLatin1String("YYYY"), year);
    text.replace(QLatin1String("YY"), year);
    text.replace(QLatin1String("MM"), QString::number(typed.Month()).rightJustified(2, u'0'));
    text.replace(QLatin1String("DD"), QString::number(typed.Day()).rightJustified(2, u'0'));
    text.replace(u'/', FormatSettings().DateSeparator);
    // A four-digit year the edit would read as another in two digits is not shortened.
    if (typed.YearDigits() == 4 && !FourDigitYear() &&
        DateFromTextDef(m_dateFormat, text, EmptyDate) != typed.Value()) {
        // For example 15/03/1925 shortens to 15/03/25; if the edit reads that as 2025, the paste
        // is refused instead of changing the century unnoticed.
        RefusalLine()->Show(QStringLiteral("La data %1 non si può scrivere con l'anno di due cifre.").arg(line));
        m_pasteRefused = true;
        return;
    }
    // The rebuilt date is complete, so it replaces the whole text instead of filling places from
    // the cursor.
    selectAll();
    TCustomComboEdit::PasteText(text);
}

void TCustomDateEdit::Change()
{
    // Cleared before UpdateRefusal, which does nothing while it is set.
    m_pasteRefused = false;
    UpdateRefusal(false);
    // The refusal line is kept up to date even while the edit formats its own text; only the
    // inherited notification is held back.
    if (m_formatting)
        return;
    TCustomComboEdit::Change();
}

void TCustomDateEdit::DoExit()
{
    // Comes before the check, which may throw: the message is then already showing.
    UpdateRefusal(true);
    if (CheckOnExit)
        CheckDateText();
    TCustomComboEdit::DoExit();
}

void TCustomDateEdit::changeEvent(QEvent* event)
{
    TCustomComboEdit::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        RunGuarded([this] { UpdateMask(); });
}

void TCustomDateEdit::showEvent(QShowEvent* event)
{
    TCustomComboEdit::showEvent(event);
    // The first showing stands where the window is created: an edit whose mask is not built yet gets it now.
    if (!m_shown) {
        // Later showings skip this, so hiding and showing the edit does not rewrite its text.
        m_shown = true;
        if (EditMask().isEmpty())
            RunGuarded([this] { UpdateMask(); });
    }
}

TDateEdit::TDateEdit(QWidget* parent) : TCustomDateEdit(parent)
{
    // The base constructor sets the format but no mask; building it here lets the edit take dates
    // before it is first shown.
    UpdateMask();
}
