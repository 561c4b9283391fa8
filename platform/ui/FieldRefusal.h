#pragma once
// A line that tells, beside a field, why what was typed in it was not taken ("La data 29/02/2025 non esiste.").
// It stands right under the field: in the field's layout column when it has one (the window makes room), else on
// the field's window above the other controls (over the field when there is no room below), following the field
// when it moves. It goes when the refusal is cleared or the field is hidden. A message box would take the keys
// typed next; the line leaves the focus where it is.
#include <QLabel>
#include <QPointer>

class TFieldRefusal : public QLabel {
    Q_OBJECT
public:
    // The line of `field`; it lives as long as the field.
    explicit TFieldRefusal(QWidget* field);
    ~TFieldRefusal() override;

    void Show(const QString& text);
    void Clear();
    // The refusal shown, empty when none.
    QString Refusal() const { return m_shown ? text() : QString(); }

    // The refusal line of a field, when it has one.
    static TFieldRefusal* Of(const QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QPointer<QWidget> m_field;
    bool m_shown = false;
    bool m_inColumn = false;  // in the layout column of the field, right under it
};
