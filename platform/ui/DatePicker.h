#pragma once
// The date picker of the program's windows and of the reports' dialog pages: a text field with a button that
// drops a month calendar down. The date is typed as people write it (see TTypedDate): "20/06/2026", "5/3/2026",
// "20062026", whichever way the focus came in: the field enters with the whole date selected, and a character
// typed over the date as shown starts a new one wherever the cursor stands. What was typed is read when the focus leaves, on Enter and when the window asks (Check); a text that
// is no date, or a day the calendar lacks, is never turned into another date: the field keeps the text and says
// why beside itself, and date() has no date until it is corrected. Up and Down step the part under the cursor (the
// part clicked, while the whole date is selected after the click); Page Up and Page Down step the month, with Ctrl
// the year, as the calendar does. Alt+Down and F4 open the calendar; a date typed on it is typed into the field. A
// paste over the date as shown (by the keys or the context menu) is a new date, as the same text typed.
#include <QDate>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLineEdit;
class QToolButton;
class TFieldRefusal;
class TMonthCalendar;

class TDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget* parent = nullptr);
    ~TDatePicker() override;

    // The date the field holds: the one shown, or the one typed since; no date while the text is none.
    QDate date() const;
    // Shows the date (nothing for an invalid one, or one outside the years 1 to 9999) and takes back a refusal.
    void setDate(const QDate& date);

    // How the date is shown (the shared date formatting's letters: "dd/mm/yyyy", "d mmmm yyyy"); the settings'
    // numeric short form by default, following a change of the settings; an empty format is that default.
    QString DisplayFormat() const { return m_format; }
    void SetDisplayFormat(const QString& format);

    // Reads what was typed: true with a date (then shown in the format), false with the refusal shown beside the
    // field and the text refused selected.
    bool Check();
    // The refusal shown beside the field, empty when none.
    QString Refusal() const;

    QLineEdit* Edit() const { return m_edit; }
    QToolButton* Button() const { return m_button; }
    TMonthCalendar* Calendar() const { return m_calendar; }
    bool PopupVisible() const;
    void ShowPopup();
    void HidePopup();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A new date was set, chosen or typed and read.
    void dateChanged(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Steps the date by `delta` days, months or years: `part` 'd', 'm' or 'y'.
    void Step(char part, int delta);
    // The part Up and Down step: the one clicked while the whole date stays selected, else the one at the cursor.
    char PartToStep() const;
    // The clipboard's first line: a new date over the date as shown or a whole selection, else put in at the cursor.
    void Paste(const QString& text);
    void ShowContextMenu(const QPoint& globalPos);
    void Take(const QDate& date);
    void ApplyFormat(const QString& format);
    // The refusal line, made again when the window it stood on took it along.
    TFieldRefusal* Line();

    QLineEdit* m_edit;
    QToolButton* m_button;
    QFrame* m_popup;
    TMonthCalendar* m_calendar;
    QPointer<TFieldRefusal> m_refusal;
    QString m_format;
    bool m_defaultFormat = true;
    int m_settingsListener = 0;
    QDate m_date;
    QString m_shown;               // the text m_date is shown as
    bool m_selectOnRelease = false;  // the focus came with a click: the release selects the whole date
    int m_clickedAt = -1;            // where the click that selected the whole date fell
};
