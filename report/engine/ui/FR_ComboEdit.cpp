/*
 * Builds an editable combo whose own panel and button cover the right end, and keeps them placed
 * through resizes and layout requests. An event filter on the line edit sees Enter and Esc first,
 * acts on the window, and leaves a flag that keyPressEvent reads to stop the key there.
 */
#include "report/engine/ui/FR_ComboEdit.h"

#include "report/engine/ui/FR_SpeedButton.h"

#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TfrComboEdit::TfrComboEdit(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    resize(width(), 21);
    setFixedHeight(21);
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel"));
    m_button = new TfrSpeedButton(m_panel);
    m_button->setObjectName(QStringLiteral("Button"));
    m_button->OnClick = [this] {
        setFocus();
        if (OnButtonClick)
            OnButtonClick();
    };
    lineEdit()->installEventFilter(this);
    installEventFilter(this);
    PlaceButton();
}

void TfrComboEdit::SetGlyph(const QImage& glyph) { m_button->SetGlyph(glyph); }

void TfrComboEdit::SetButtonEnabled(bool value)
{
    // The wish is remembered apart from the button's real state: asked for while the combo is
    // disabled, it takes effect in changeEvent once the combo is enabled.
    m_buttonEnabled = value;
    m_button->setEnabled(value && isEnabled());
}

QString TfrComboEdit::ButtonHint() const { return m_button->toolTip(); }
void TfrComboEdit::SetButtonHint(const QString& hint) { m_button->setToolTip(hint); }

void TfrComboEdit::PlaceButton()
{
    const int h = height();
    m_panel->setGeometry(width() - h + 2, 2, h - 4, h - 4);
    m_button->setGeometry(0, 0, h - 4, h - 4);
    if (QLineEdit* edit = lineEdit()) {
        QRect r = edit->geometry();
        // At 100 by 21 the panel starts at x 81 and is 17 wide, while the edit ends at 75, so text
        // never runs under the button.
        r.setWidth(std::max(0, width() - h - 4 - r.left()));
        edit->setGeometry(r);
    }
    m_panel->raise();
}

void TfrComboEdit::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    PlaceButton();
}

void TfrComboEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        m_button->setEnabled(m_buttonEnabled && isEnabled());
    QComboBox::changeEvent(event);
}

bool TfrComboEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape;
        if ((enter || escape) && key->modifiers() == Qt::NoModifier) {
            // The form's dialog keys first, then the usual handling.
            QWidget* form = window();
            if (enter) {
                for (QPushButton* b : form->findChildren<QPushButton*>())
                    if (b->isDefault() && b->isEnabled()) {
                        b->click();
                        break;
                    }
            } else if (auto* dialog = qobject_cast<QDialog*>(form)) {
                dialog->reject();
            }
            // The key still travels on through the edit to the combo; the flag lets keyPressEvent
            // accept it there, so that the dialog does not act on it a second time.
            m_dialogKeyHandled = true;
        }
    } else if (watched == this && event->type() == QEvent::LayoutRequest) {
        PlaceButton();
    }
    return QComboBox::eventFilter(watched, event);
}

void TfrComboEdit::keyPressEvent(QKeyEvent* event)
{
    QComboBox::keyPressEvent(event);
    // The form had the key already: it goes no further.
    if (m_dialogKeyHandled) {
        m_dialogKeyHandled = false;
        event->accept();
    }
}
