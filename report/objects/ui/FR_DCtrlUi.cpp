/*
 * Builds a Qt widget for each kind of dialog control object and carries values both ways between
 * the two. MakeWidget picks the widget by the object's class and connects its signals so that
 * edits are written back to the object. UpdateWidget goes the other way and holds g_updating
 * meanwhile, which most of those signal handlers test before they write. Clicks from signals and
 * from the event filter meet in frControlClicked, which runs the object's click code and lets a
 * running dialog close. frInstallDialogControls must run first, since the rest of the program
 * reaches this code through the hooks it fills.
 */
#include "report/objects/ui/FR_DCtrlUi.h"

#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassBuild.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/objects/core/FR_DCtrl.h"
#include "report/objects/ui/FR_DialogPageForm.h"
#include "platform/ui/DatePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The QPointer turns null when the widget it holds is deleted, so a deleted host is noticed and
// can be made again.
QPointer<QWidget>& Host()
{
    static QPointer<QWidget> host;
    return host;
}

// Set while a widget takes the object's values, so that its change signals are not taken for the user's.
bool g_updating = false;

// Restores the value found on entry instead of writing false, so an update nested inside another
// leaves the outer one still guarded.
class UpdateGuard {
public:
    UpdateGuard() : m_was(g_updating) { g_updating = true; }
    ~UpdateGuard() { g_updating = m_was; }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    bool m_was;
};

// A mouse click on a control that reports no click of its own; Delete and Backspace clearing a drop-down list.
class ClickFilter : public QObject {
public:
    // The filter is a child of the widget it watches and dies with it. The control is a plain
    // pointer, not owned, and must outlive the filter.
    ClickFilter(QObject* parent, TfrStdControl* control) : QObject(parent), m_control(control) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The release is not swallowed: after the click code has run, the event still goes on to
        // the widget.
        if (event->type() == QEvent::MouseButtonRelease) {
            frControlClicked(*m_control);
        } else if (event->type() == QEvent::KeyPress) {
            auto* combo = dynamic_cast<TfrComboBoxControl*>(m_control);
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Index -1 means that nothing is chosen. The text is cleared along with it, and
            // returning true keeps the key from the combo box itself.
            if (combo && combo->Style == csDropDownList && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
                combo->ItemIndex = -1;
                combo->EditText.clear();
                combo->Changed();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TfrStdControl* m_control;
};

// Returns null for an object of no known class. The radio button test stands before the check box
// test, so an object that passes both gets a QRadioButton. The handlers capture the object by
// plain pointer, and because the widget is their connection context they go away with it.
QWidget* MakeWidget(TfrStdControl& control)
{
    TfrStdControl* c = &control;
    QWidget* w = nullptr;
    if (dynamic_cast<TfrLabelControl*>(c)) {
        w = new QLabel;
    } else if (auto* edit = dynamic_cast<TfrEditControl*>(c)) {
        auto* line = new QLineEdit;
        QObject::connect(line, &QLineEdit::textChanged, line, [edit](const QString& text) {
            if (!g_updating)
                edit->Text = text;
        });
        w = line;
    } else if (auto* memo = dynamic_cast<TfrMemoControl*>(c)) {
        auto* text = new QPlainTextEdit;
        QObject::connect(text, &QPlainTextEdit::textChanged, text, [memo, text] {
            if (!g_updating)
                memo->Lines = frSplitLines(text->toPlainText());
        });
        text->viewport()->installEventFilter(new ClickFilter(text, c));
        w = text;
    } else if (dynamic_cast<TfrButtonControl*>(c)) {
        auto* button = new QPushButton;
        // Qt makes push buttons in a dialog auto-default, so Enter could press whichever has the
        // focus. With this off, the Default value set in UpdateWidget decides.
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, button, [c] { frControlClicked(*c); });
        w = button;
    } else if (auto* radio = dynamic_cast<TfrRadioButtonControl*>(c)) {
        auto* box = new QRadioButton;
        // Exclusive only on a running dialog: on the shared host it would uncheck the radio buttons of other pages.
        box->setAutoExclusive(false);
        // Both changes are recorded but only switching on counts as a click. When choosing B
        // unchecks A, A stores false silently and B alone runs its click code.
        QObject::connect(box, &QRadioButton::toggled, box, [radio](bool on) {
            radio->Checked = on;
            if (on)
                frControlClicked(*radio);
        });
        w = box;
    } else if (auto* check = dynamic_cast<TfrCheckBoxControl*>(c)) {
        auto* box = new QCheckBox;
        // A change made by a script clicks the box as the user's would.
        QObject::connect(box, &QCheckBox::toggled, box, [check](bool on) {
            check->Checked = on;
            frControlClicked(*check);
        });
        w = box;
    } else if (auto* list = dynamic_cast<TfrListBoxControl*>(c)) {
        auto* widget = new QListWidget;
        // Refilling the list in UpdateWidget moves the current row, to -1 when it is cleared.
        // Without the test for g_updating that would overwrite ItemIndex before UpdateWidget has
        // read it.
        QObject::connect(widget, &QListWidget::currentRowChanged, widget, [list](int row) {
            if (g_updating)
                return;
            list->ItemIndex = row;
            frControlClicked(*list);
        });
        w = widget;
    } else if (auto* combo = dynamic_cast<TfrComboBoxControl*>(c)) {
        auto* box = new QComboBox;
        // Qt sends activated for a user's choice and not for setCurrentIndex, so no test for
        // g_updating is needed. EditText receives the whole item, even where a lookup list shows
        // just part of it, and an index outside the list gives an empty text.
        QObject::connect(box, &QComboBox::activated, box, [combo](int index) {
            combo->ItemIndex = index;
            combo->EditText = combo->Items.value(index);
            frControlClicked(*combo);
        });
        QObject::connect(box, &QComboBox::editTextChanged, box, [combo](const QString& text) {
            if (!g_updating && combo->Style == csDropDown)
                combo->EditText = text;
        });
        box->installEventFilter(new ClickFilter(box, c));
        w = box;
    } else if (auto* date = dynamic_cast<TfrDateEditControl*>(c)) {
        auto* picker = new TDatePicker;
        // An invalid date is not passed on, so the object keeps its last valid one.
        QObject::connect(picker, &TDatePicker::dateChanged, picker, [date](const QDate& d) {
            if (!g_updating && d.isValid())
                date->Date = DateTimeFromQDate(d);
        });
        // A click in the text is the control's click too.
        picker->Edit()->installEventFilter(new ClickFilter(picker->Edit(), c));
        w = picker;
    }
    if (!w)
        return nullptr;
    // The kinds excluded here already report clicks, by a signal or by a filter installed above; a
    // second filter could run the click code twice for one click. The memo's filter sits on its
    // viewport because a scroll area receives its mouse events there.
    if (!dynamic_cast<TfrButtonControl*>(c) && !dynamic_cast<TfrCheckBoxControl*>(c) &&
        !dynamic_cast<TfrListBoxControl*>(c) && !dynamic_cast<TfrComboBoxControl*>(c) &&
        !dynamic_cast<TfrMemoControl*>(c))
        w->installEventFilter(new ClickFilter(w, c));
    // The host owns the widget until it is given another parent, so deleting the host deletes the
    // widgets still on it.
    w->setParent(frDialogControlHost());
    w->hide();
    return w;
}

// Copies the object's state to its widget, and position, size and visibility only when geometry is
// true. Texts, lists and dates are compared first and set only if they differ, because setting
// them again would disturb the cursor or the selection.
void UpdateWidget(TfrStdControl& control, bool geometry)
{
    QWidget* w = frControlWidget(control);
    if (!w)
        return;
    const UpdateGuard guard;
    w->setObjectName(control.Name);
    w->setEnabled(control.Enabled);
    w->setFont(MakeQFont(control.Font));
    // Widget kinds paint their background and text from different palette roles, so the one colour
    // goes into three background roles and the font colour into three text roles.
    QPalette pal = w->palette();
    const QColor colour = ColorToQColor(control.Color);
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::Button, colour);
    pal.setColor(QPalette::Base, colour);
    pal.setColor(QPalette::WindowText, ColorToQColor(control.Font.Color));
    pal.setColor(QPalette::Text, ColorToQColor(control.Font.Color));
    pal.setColor(QPalette::ButtonText, ColorToQColor(control.Font.Color));
    w->setPalette(pal);
    // A label in the standard clBtnFace colour is left unfilled and shows what lies behind it. A
    // label of another colour, and every other kind of control, fills its own background.
    w->setAutoFillBackground(dynamic_cast<TfrLabelControl*>(&control) == nullptr ||
                             control.Color != clBtnFace);

    if (auto* label = dynamic_cast<TfrLabelControl*>(&control)) {
        auto* l = static_cast<QLabel*>(w);
        l->setText(label->Caption);
        l->setWordWrap(label->WordWrap);
        const Qt::Alignment h = label->Alignment == 1 ? Qt::AlignRight : label->Alignment == 2 ? Qt::AlignHCenter
                                                                                               : Qt::AlignLeft;
        l->setAlignment(h | Qt::AlignTop);
    } else if (auto* edit = dynamic_cast<TfrEditControl*>(&control)) {
        auto* e = static_cast<QLineEdit*>(w);
        // The user's typing has already reached edit->Text, so the texts are equal then and the
        // cursor stays put; setText would move it to the end.
        if (e->text() != edit->Text)
            e->setText(edit->Text);
        e->setReadOnly(edit->ReadOnly);
    } else if (auto* memo = dynamic_cast<TfrMemoControl*>(&control)) {
        auto* e = static_cast<QPlainTextEdit*>(w);
        const QString text = memo->Lines.join(u'\n');
        if (e->toPlainText() != text)
            e->setPlainText(text);
        e->setReadOnly(memo->ReadOnly);
    } else if (auto* button = dynamic_cast<TfrButtonControl*>(&control)) {
        auto* b = static_cast<QPushButton*>(w);
        b->setText(button->Caption);
        b->setDefault(button->Default);
    } else if (auto* check = dynamic_cast<TfrCheckBoxControl*>(&control)) {
        // QAbstractButton is the common base of QCheckBox and QRadioButton, so the cast holds for
        // either widget.
        auto* b = static_cast<QAbstractButton*>(w);
        b->setText(check->Caption);
        // taLeftJustify puts the caption on the left of the box.
        b->setLayoutDirection(check->Alignment == 0 ? Qt::RightToLeft : Qt::LeftToRight);
        if (b->isChecked() != check->Checked) {
            // The toggle signal runs the click as the class library's control would.
            g_updating = false;
            // frControlClicked returns at once while g_updating is set, hence the flag is cleared
            // before this call. The guard still puts back the value saved on entry when the
            // function ends.
            b->setChecked(check->Checked);
        }
    } else if (auto* list = dynamic_cast<TfrListBoxControl*>(&control)) {
        auto* l = static_cast<QListWidget*>(w);
        QStringList shown;
        for (int i = 0; i < l->count(); ++i)
            shown.append(l->item(i)->text());
        if (shown != list->Items) {
            l->clear();
            l->addItems(list->Items);
        }
        // Done even if the items are unchanged, since ItemIndex alone may differ; -1 leaves no
        // current row.
        l->setCurrentRow(list->ItemIndex);
    } else if (auto* combo = dynamic_cast<TfrComboBoxControl*>(&control)) {
        auto* b = static_cast<QComboBox*>(w);
        b->setEditable(combo->Style == csDropDown);
        // The item data is compared, not the visible text, because a lookup list shows shortened
        // captions. For the item "Red;1" the box shows "Red" while its data stays "Red;1", so an
        // unchanged list is not refilled.
        QStringList shown;
        for (int i = 0; i < b->count(); ++i)
            shown.append(b->itemData(i).toString());
        if (shown != combo->Items || b->property("tvStyle").toInt() != combo->Style) {
            b->clear();
            // A lookup item shows the text before its ";"; the whole item stays with it.
            for (const QString& item : combo->Items)
                b->addItem(combo->Style == csLookup ? TfrComboBoxControl::LookupCaption(item) : item, item);
            // Remembers the style the list was filled for. A change of style can alter the
            // captions while the items stay equal, so it must force a refill too.
            b->setProperty("tvStyle", int(combo->Style));
        }
        // In an editable box this also replaces the typed text with the item's, so EditText has to
        // follow. With index 0 and EditText "abc", the box first shows item 0 and then "abc".
        b->setCurrentIndex(combo->ItemIndex);
        if (combo->Style == csDropDown && b->currentText() != combo->EditText)
            b->setEditText(combo->EditText);
    } else if (auto* date = dynamic_cast<TfrDateEditControl*>(&control)) {
        auto* e = static_cast<TDatePicker*>(w);
        const TFormatSettings& fs = FormatSettings();
        e->SetDisplayFormat(date->DateFormat == 1 ? fs.LongDateFormat : fs.ShortDateFormat);
        // A date typed and not yet read stays in the field.
        const QDate value = QDateFromDateTime(date->Date);
        if (e->date() != value)
            e->setDate(value);
    }
    if (geometry) {
        // Negative sizes become 0. Visible is applied only once the widget has left the hidden
        // host; on the host it stays hidden whatever the object says.
        w->setGeometry(control.Left, control.Top, std::max(control.Width, 0), std::max(control.Height, 0));
        if (w->parentWidget() != frDialogControlHost())
            w->setVisible(control.Visible);
    }
}

}  // namespace

QWidget* frDialogControlHost()
{
    QPointer<QWidget>& host = Host();
    // True on first use and again after frUninstallDialogControls has deleted the host.
    if (!host) {
        host = new QWidget;
        host->setObjectName(QStringLiteral("DialogForm"));
        host->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return host;
}

// Gives null when the object has no live control or when that is not a widget, so callers test the
// result.
QWidget* frControlWidget(TfrStdControl& control) { return qobject_cast<QWidget*>(control.LiveControl()); }

// Does nothing during an update. Without a dialog form, or with frOutputMode at 0, only the
// control's own click code runs, and neither the modal result nor the closing check is touched.
void frControlClicked(TfrStdControl& control)
{
    if (g_updating)
        return;
    TfrPage* page = control.ParentPage;
    auto* form = page ? dynamic_cast<TfrDialogPageForm*>(page->DialogWindow) : nullptr;
    if (form && frOutputMode != 0) {
        auto* button = dynamic_cast<TfrButtonControl*>(&control);
        // A button that goes on (any result but Cancel) first reads the dates typed: one that is no date keeps the
        // dialog open, told beside its field, and the button's script does not run.
        if (button && button->ModalResult != 0 && button->ModalResult != 2) {
            // A button with result 1 has the pickers checked; one with 0 or 2 goes straight on.
            // Hidden and disabled pickers are passed over, as the user could not correct them. The
            // return comes before the page's result is set, so the dialog has no reason to close.
            for (TDatePicker* picker : form->findChildren<TDatePicker*>()) {
                if (picker->isVisible() && picker->isEnabled() && !picker->Check()) {
                    picker->setFocus(Qt::OtherFocusReason);
                    return;
                }
            }
        }
        frActivePage = page;
        // Set before DoClick, so a result the click code gives the page replaces the button's
        // before CheckClose looks at it.
        if (button)
            page->ModalResult = button->ModalResult;
    }
    control.DoClick();
    if (form && frOutputMode != 0)
        form->CheckClose();
}

void frInstallDialogControls()
{
    frDialogControlHooks.Create = [](TfrStdControl& control) -> QObject* { return MakeWidget(control); };
    frDialogControlHooks.Update = &UpdateWidget;
    frDialogControlHooks.SetFocus = [](TfrStdControl& control) {
        if (QWidget* w = frControlWidget(control))
            w->setFocus(Qt::OtherFocusReason);
    };
    // Without a widget the answer is a default QSize, which is invalid, with -1 for both width and
    // height.
    frDialogControlHooks.MeasureLabel = [](TfrStdControl& control) {
        QWidget* w = frControlWidget(control);
        return w ? w->sizeHint() : QSize();
    };
    frDialogControlHooks.ChooseFont = [](TFont& font) {
        QFontDialog dialog(MakeQFont(font));
        dialog.setObjectName(QStringLiteral("FontDialog"));
        // Any other answer leaves the font untouched and returns false.
        if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk)
            return false;
        const QFont chosen = dialog.currentFont();
        font.Name = chosen.family();
        // Qt reports -1 for a font sized in pixels; the old size is then kept.
        if (chosen.pointSize() > 0)
            font.SetSize(chosen.pointSize());
        // The style is rebuilt from nothing, so attributes switched off in the dialog vanish. Bold
        // with underline gives fsBold | fsUnderline.
        font.Style = (chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                     (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0);
        return true;
    };
    // Draws the live widget into the image from its top left corner. The widget may never have
    // been shown, so it is sized, to at least 1 by 1, and polished first to get its proper style
    // and font. Without a widget the image stays as it was.
    frPaintControlHook = [](TfrControl& control, QImage& image) {
        auto* std = dynamic_cast<TfrStdControl*>(&control);
        QWidget* w = std ? frControlWidget(*std) : nullptr;
        if (!w)
            return;
        w->resize(std::max(control.Width, 1), std::max(control.Height, 1));
        w->ensurePolished();
        QPainter painter(&image);
        w->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    };
    frShowControlHook = [](TfrControl& control, bool visible) {
        auto* std = dynamic_cast<TfrStdControl*>(&control);
        QWidget* w = std ? frControlWidget(*std) : nullptr;
        // The same rule as in UpdateWidget: a widget still on the hidden host is not shown.
        if (w && w->parentWidget() != frDialogControlHost())
            w->setVisible(visible);
    };
    frInstallDialogPageForm();
}

// The hooks are emptied first, so that nothing can ask through them for a widget once the host is
// gone. Deleting a host that was never made does nothing.
void frUninstallDialogControls()
{
    frDialogControlHooks = {};
    frPaintControlHook = nullptr;
    frShowControlHook = nullptr;
    frDialogPageHook = {};
    delete Host().data();
}
