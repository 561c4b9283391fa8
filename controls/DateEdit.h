#pragma once
// The date edit: a combo edit for one date under an edit mask built from the short date format's field order. Its
// button opens the calendar drop-down or the modal date dialog; keys step the date by days or set today. The mask,
// the format and the shown date follow a change of the format settings (or of Qt's locale) while the edit is open.
#include "controls/DateUtil.h"
#include "controls/ToolEdit.h"
#include "platform/Color.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class TFieldRefusal;
class TPopupCalendar;

enum TCalendarStyle { csPopup, csDialog };
enum TYearDigits { dyDefault, dyFour, dyTwo };

// A date chosen in the drop-down or the dialog, with the flag that lets it in; the handler may change both.
using TExecDateDialog = std::function<void(QObject* sender, TDateTime& date, bool& action)>;

// The default of a date that is EmptyDate.
TDateTime DateOrDefault(TDateTime date, TDateTime def);

class TCustomDateEdit : public TCustomComboEdit {
    Q_OBJECT
public:
    explicit TCustomDateEdit(QWidget* parent = nullptr);
    ~TCustomDateEdit() override;

    // Shown in the empty places of the mask; a control character is stored as a space.
    QChar BlanksChar() const { return m_blanksChar; }
    void SetBlanksChar(QChar value);
    // Hints of the four arrow buttons; only the first four lines are kept.
    QStringList CalendarHints() const { return m_calendarHints; }
    void SetCalendarHints(const QStringList& hints);
    // csPopup exactly while the edit has its drop-down; csDialog frees it.
    TCalendarStyle CalendarStyle() const;
    void SetCalendarStyle(TCalendarStyle value);
    bool CheckOnExit = false;
    // An unreadable or empty date stands for today instead of no date.
    bool DefaultToday = false;
    QString DialogTitle;
    TColor PopupColor() const;
    void SetPopupColor(TColor value);
    TDayOfWeekName StartOfWeek() const { return m_startOfWeek; }
    void SetStartOfWeek(TDayOfWeekName value);
    TDaysOfWeek Weekends() const { return m_weekends; }
    void SetWeekends(TDaysOfWeek value);
    TColor WeekendColor() const { return m_weekendColor; }
    void SetWeekendColor(TColor value);
    TYearDigits YearDigits() const { return m_yearDigits; }
    void SetYearDigits(TYearDigits value);

    TExecDateDialog OnAcceptDate;

    // "DD/MM/YYYY" and the like; "/" stands for the date separator.
    QString DateFormat() const { return m_dateFormat; }

    // The date the text holds, or the default (today with DefaultToday, else EmptyDate).
    TDateTime GetDate() const;
    // Shows the date (an invalid date or EmptyDate stands for today with DefaultToday, else empties the text);
    // marks the edit modified exactly when its date changed.
    void ApplyDate(TDateTime value);
    // ApplyDate, then the whole text selected while typing is allowed.
    virtual void SetDate(TDateTime value);
    // Format and mask built again from the settings, the date shown again in them, the drop-down configured.
    virtual void UpdateMask();

    bool FourDigitYear() const;
    void UpdateFormat();
    QString DateMask() const;
    // False when the text is only blanks, spaces, NULs and date separators.
    bool HasDateText() const;
    // Reads the text again as a date and shows it formatted; EConvertError ("''31/02/2026'' is not a valid date")
    // for a text that is no date, after the edit took the focus back.
    void CheckDateText();
    // Gives the drop-down the week start, weekends, their colour and the hints.
    void UpdatePopup();
    // What the edit says beside itself about its text: why a full text or a paste is no date; empty when nothing.
    QString Refusal() const;

    QImage DefaultGlyph() const override;
    // The button bitmap every date edit shares: "DEDITBMP", two cells of 14 x 12.
    static QImage DateEditGlyph();

    bool AcceptPopupValue(QVariant& value) override;
    void WritePopupValue(const QVariant& value) override;
    void ApplyPopupValue(const QVariant& value) override;
    void RunButtonAction() override;

protected:
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    void Change() override;
    // A pasted date is read whole, as the same text typed: the date it denotes, laid out in the mask, or refused
    // (the text stays as it was, and the edit says why beside itself). Digits alone fill the places as typed.
    void PasteText(const QString& text) override;
    void DoExit() override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void MakePopup();
    TPopupCalendar* CalendarPopup() const;
    // Every input place of the mask holds a character.
    bool TextComplete() const;
    // A typed date separator: it ends a day or month typed with one digit (padded with a zero), and is taken as
    // read right after a part that completed itself. False when it is left to the mask.
    bool TypeSeparator();
    // Shows why the text is no date, when it is complete (or `leaving`) and has a date text; else takes it back.
    void UpdateRefusal(bool leaving);
    TFieldRefusal* RefusalLine();

    QChar m_blanksChar{u' '};
    QStringList m_calendarHints;
    TColor m_popupColor = clBtnFace;
    TDayOfWeekName m_startOfWeek = Mon;
    TDaysOfWeek m_weekends = DayBit(Sun);
    TColor m_weekendColor = clRed;
    TYearDigits m_yearDigits = dyDefault;
    QString m_dateFormat;
    QChar m_formatSeparator;
    bool m_formatting = false;
    bool m_shown = false;
    int m_settingsListener = 0;
    QPointer<TFieldRefusal> m_refusal;  // made when first needed, again when its window took it along
    bool m_pasteRefused = false;        // the refusal is a paste's: it stays until the text changes
};

// The published date edit; it builds its mask when constructed.
class TDateEdit : public TCustomDateEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);
};
