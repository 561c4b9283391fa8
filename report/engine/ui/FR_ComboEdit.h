#pragma once
// A combo box with a flat speed button inside its right edge; Enter and Esc reach the form's default and cancel
// buttons before the combo handles them.
#include <QComboBox>

#include <functional>

class QFrame;
class TfrSpeedButton;

class TfrComboEdit : public QComboBox {
    Q_OBJECT
public:
    explicit TfrComboEdit(QWidget* parent = nullptr);

    TfrSpeedButton* Button() const { return m_button; }
    QFrame* Panel() const { return m_panel; }
    void SetGlyph(const QImage& glyph);
    bool ButtonEnabled() const { return m_buttonEnabled; }
    void SetButtonEnabled(bool value);
    QString ButtonHint() const;
    void SetButtonHint(const QString& hint);

    std::function<void()> OnButtonClick;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceButton();
    QFrame* m_panel;
    TfrSpeedButton* m_button;
    bool m_buttonEnabled = true;
    bool m_dialogKeyHandled = false;
};
