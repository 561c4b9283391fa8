/*
 * Connects the designer window to its editor: tool bar clicks, inspector changes, menu items and
 * keys become calls on d.Editor, and the controls are then set again from what the document holds.
 * frDesignerEditStart registers the commands and handlers; a window's own controls are bound at
 * its first UpdateEditStates. After an edit, frDsgAfterEdit clears the remembered inspector key,
 * so the next update reads the objects afresh. The updating and applying flags in WindowState keep
 * that refresh from being taken for a new edit or from rebuilding the inspector in the middle of
 * one.
 */
#include "report/designer/ui/FR_DsgEditUi.h"

#include "platform/ImageLibrary.h"
#include "platform/MessageBox.h"
#include "report/designer/core/FR_DsgEdit.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_Color.h"
#include "report/designer/ui/FR_Combo.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_Insp.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/ui/FR_SpeedButton.h"

#include <QAction>
#include <QBoxLayout>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

namespace {

// A command and its tool button share one name. Either may be missing, in which case only the
// other is set.
void Enable(TfrDesignerForm& d, const char* name, bool on)
{
    if (QAction* a = d.Command(QLatin1String(name)))
        a->setEnabled(on);
    if (auto* b = d.findChild<TfrSpeedButton*>(QLatin1String(name)))
        b->setEnabled(on);
}

void EnableItem(TfrDesignerForm& d, QAction* item, bool on)
{
    if (item)
        item->setEnabled(on);
}

// The surface's top left in its viewport: negative once the page has been scrolled.
QPoint SurfaceOrigin(TfrDesignerForm& d)
{
    // Pages of any type other than 0 report no scroll offset.
    if (d.PageType() != 0)
        return {};
    return d.Surface()->mapTo(d.ScrollBox1->viewport(), QPoint(0, 0));
}

// ---- tool bars -----------------------------------------------------------------------------------------------

const char* const kFrameGroup[] = {"FrB1", "FrB2", "FrB3", "FrB4", "FrB5", "FrB6", "ClB1", "ClB3", "C4", "StB1"};
// Enabled apart from the frame group: UpdateEditStates tests different bits of the selection kind
// for each, and only the frame group also needs a page of type 0.
const char* const kTextGroup[] = {"ClB2", "C2",   "C3",   "FnB1", "FnB2", "FnB3", "AlB1", "AlB2",
                                  "AlB3", "AlB4", "AlB5", "AlB6", "AlB7", "AlB8", "HlB1"};

// Null when the window has no such button. BindWindow and frDsgSelectionChanged use the result
// directly, so the names they pass must exist in the window.
TfrSpeedButton* Btn(TfrDesignerForm& d, const char* name)
{
    return d.findChild<TfrSpeedButton*>(QLatin1String(name));
}

QComboBox* Box(TfrDesignerForm& d, const char* name)
{
    return d.findChild<QComboBox*>(QLatin1String(name));
}

// The state of one window's tool bars and drop-downs.
struct WindowState {
    bool updating = false;   // the tool bars follow the selection: their clicks are not applied
    bool applying = false;   // an inspector change is written back: no refill in between
    QString shown;           // what the inspector shows, to refill it only when that changed
    // The selector and the panel are children of the window and can be deleted with it; QPointer
    // then turns null. Both are created on first use.
    QPointer<TColorSelector> colors;
    QPointer<QFrame> linePanel;
    // The button that opened the selector last, which receives the chosen colour.
    QPointer<TfrSpeedButton> colorButton;
};

// The entry is made on the first call for a window, and the destroyed connection is added just
// that once. Removing the entry keeps a later window at the same address from inheriting old
// state.
WindowState& State(TfrDesignerForm& d)
{
    static QHash<const TfrDesignerForm*, WindowState> states;
    auto* key = &d;
    if (!states.contains(key))
        QObject::connect(&d, &QObject::destroyed, [key] { states.remove(key); });
    return states[key];
}

// Reads back what SetColorGlyph stored. A button that never got a colour, such as a frame button,
// gives clNone.
TColor ButtonColor(TfrSpeedButton* b)
{
    const QVariant v = b->property("Color");
    return v.isValid() ? static_cast<TColor>(v.toLongLong()) : clNone;
}

// A colour button's picture: its sign with a bar of the colour below (an empty outline for no colour).
void SetColorGlyph(TfrSpeedButton* b, TColor colour)
{
    // Stored before the picture is looked up, so the colour is kept even when there is no bitmap
    // to draw on.
    b->setProperty("Color", static_cast<qlonglong>(colour));
    const QLatin1String name = b->objectName() == QLatin1String("ClB2")   ? QLatin1String("FRDSGFONTCOLOR")
                               : b->objectName() == QLatin1String("ClB1") ? QLatin1String("FRDSGFILLCOLOR")
                                                                          : QLatin1String("FRDSGFRAMECOLOR");
    QImage image = ProgramBitmap(name).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return;
    QPainter p(&image);
    const QRect bar(1, 12, 14, 4);
    if (colour == clNone) {
        p.setPen(ColorToQColor(clBtnShadow));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the 14 by
        // 4 bar is shrunk to 13 by 3 to cover the same pixels as the filled bar.
        p.drawRect(bar.adjusted(0, 0, -1, -1));
    } else {
        p.fillRect(bar, ColorToQColor(colour));
    }
    p.end();
    b->SetGlyph(image);
}

void ApplyTag(TfrDesignerForm& d, int tag, const TfrDesignEditor::AttributeInput& in);

// Turns the state of a control into an AttributeInput; the control's "Tag" property tells the
// editor which attribute is meant. Does nothing while frDsgSelectionChanged is setting the
// controls, since that would write the shown values back to the objects.
void ApplyFromControl(TfrDesignerForm& d, QObject* control)
{
    WindowState& st = State(d);
    if (st.updating)
        return;
    const int tag = control->property("Tag").toInt();
    TfrDesignEditor::AttributeInput in;
    if (auto* b = qobject_cast<TfrSpeedButton*>(control)) {
        in.Pressed = b->Down();
        in.Color = ButtonColor(b);
    }
    if (auto* box = qobject_cast<QComboBox*>(control))
        in.Text = box->currentText();
    // Two flags are enough for the three buttons of group 21: with neither AlB5 nor AlB7 down,
    // AlB6 is left.
    if (tag == 15) {
        in.VerticalTop = Btn(d, "AlB5")->Down();
        in.VerticalBottom = Btn(d, "AlB7")->Down();
    }
    ApplyTag(d, tag, in);
}

void ApplyTag(TfrDesignerForm& d, int tag, const TfrDesignEditor::AttributeInput& in)
{
    d.Editor.ApplyAttribute(tag, in);
    frDsgAfterEdit(d);
    // Tags 20 and 21 are the ones sent by Ctrl+F and Ctrl+D. No tool button was pressed for them,
    // so the tool bars are set from the selection once more.
    if (tag == 20 || tag == 21)
        frDsgSelectionChanged(d);
}

// One selector serves ClB1, ClB2 and ClB3. A second click on the same button closes it; a click on
// another button moves it there and marks that button's colour.
void ToggleColorSelector(TfrDesignerForm& d, TfrSpeedButton* button)
{
    WindowState& st = State(d);
    if (st.linePanel)
        st.linePanel->hide();
    if (!st.colors) {
        st.colors = new TColorSelector(&d);
        st.colors->hide();
        TfrDesignerForm* form = &d;
        // Set up once, so it must not remember the button that first opened the selector. It looks
        // up colorButton when a colour is chosen, and the button's tag then decides which
        // attribute changes.
        st.colors->OnColorSelected = [form](TColorSelector* sender) {
            WindowState& s = State(*form);
            if (!s.colorButton)
                return;
            SetColorGlyph(s.colorButton, sender->SelectedColor);
            TfrDesignEditor::AttributeInput in;
            in.Color = sender->SelectedColor;
            ApplyTag(*form, s.colorButton->property("Tag").toInt(), in);
        };
    }
    if (st.colors->isVisible() && st.colorButton == button) {
        st.colors->hide();
        return;
    }
    st.colorButton = button;
    // The selector is a child of the window, so the point 26 pixels below the button's top is
    // converted to window coordinates.
    const QPoint at = button->mapTo(&d, QPoint(0, 26));
    st.colors->move(at);
    st.colors->MarkColor(ButtonColor(button));
    st.colors->show();
    st.colors->raise();
}

void ToggleLinePanel(TfrDesignerForm& d, TfrSpeedButton* button)
{
    WindowState& st = State(d);
    if (st.colors)
        st.colors->hide();
    if (!st.linePanel) {
        auto* panel = new QFrame(&d);
        panel->setObjectName(QStringLiteral("LinePanel"));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAutoFillBackground(true);
        // The buttons start at x 2 and follow every 24 pixels; the sixth covers 122 to 144, inside
        // the width of 148.
        panel->resize(4 + 6 * 24, 28);
        TfrDesignerForm* form = &d;
        for (int i = 0; i < 6; ++i) {
            auto* b = new TfrSpeedButton(panel);
            b->setObjectName(QStringLiteral("frSpeedButton%1").arg(i + 1));
            // The six buttons carry the tags 25 to 30 in the order of the styles below, so the
            // order is part of the meaning: the third, drawn with Qt::DotLine, applies tag 27.
            b->setProperty("Tag", 25 + i);
            b->setGeometry(2 + 24 * i, 3, 23, 22);
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(qRgb(128, 128, 0));
            QPainter p(&image);
            QPen pen(Qt::black);
            const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                           Qt::DashDotDotLine, Qt::SolidLine};
            pen.setStyle(styles[i]);
            p.setPen(pen);
            p.drawLine(1, 7, 14, 7);
            // The sixth style is solid like the first; a second line at row 10 makes it a double
            // line.
            if (i == 5)
                p.drawLine(1, 10, 14, 10);
            p.end();
            b->SetGlyph(image);
            b->OnClick = [form, panel, i] {
                panel->hide();
                ApplyTag(*form, 25 + i, {});
            };
        }
        panel->hide();
        st.linePanel = panel;
    }
    if (!st.linePanel->isVisible())
        st.linePanel->move(button->mapTo(&d, QPoint(0, 26)));
    st.linePanel->setVisible(!st.linePanel->isVisible());
    st.linePanel->raise();
}

// ---- inspector ---------------------------------------------------------------------------------------------

QString InspectorKey(TfrDesignerForm& d)
{
    // The key is the page selection number and the units, then id and rectangle for each selected
    // object, for example "3/1/7:10,20,100,18". Colours, fonts and frames are not part of it, so a
    // change to those is noticed only when shown has been cleared or the refill is forced.
    QString key = QString::number(d.PageSelections()) + u'/' + QString::number(d.Document.Units);
    for (const TfrView* v : d.Document.Selected())
        key += QStringLiteral("/%1:%2,%3,%4,%5")
                   .arg(v->ObjectId)
                   .arg(v->Left)
                   .arg(v->Top)
                   .arg(v->Width)
                   .arg(v->Height);
    return key;
}

// Writes one edited inspector row to the selection, or to the page when nothing is selected, and
// then shows the result. The name and the value are fetched first, because the refresh rebuilds
// the rows.
void PropertyModified(TfrDesignerForm& d, int row)
{
    TfrInspForm* insp = d.Inspector();
    if (!insp || row < 0 || row >= insp->Rows().Count())
        return;
    const QString name = insp->Rows().Name(row);
    const QVariant value = insp->GetPropertyValue(row);
    const bool pageRow = d.Document.SelectionCount() == 0;
    WindowState& st = State(d);
    // Whatever the object says to the value, the inspector and the page show what now holds.
    auto refresh = [&d, &st, pageRow, name] {
        st.applying = false;
        // A page row can change how the page is laid out, so the page is selected again. The index
        // is capped at the last page: with 3 pages left, an index of 3 becomes 2.
        if (pageRow && d.Report() && d.CurPage() >= 0) {
            d.SelectPage(std::min(d.CurPage(), d.Report()->Pages.Count() - 1));
        }
        // Forced, because the key stays the same when the edit did not move or resize anything.
        frDsgFillInspector(d, true);
        frDsgAfterEdit(d);
        d.Tab1->setTabText(d.CurPage(), d.Editor.TabCaption(d.CurPage()));
    };
    // Holds back frDsgFillInspector while the value is being set, so the rows are not cleared
    // under the running edit. Both ways out go through refresh, which resets the flag; an
    // exception is passed on only after that.
    st.applying = true;
    try {
        d.Editor.SetInspectorValue(name, value);
    } catch (...) {
        refresh();
        throw;
    }
    refresh();
}

// Callable at any time: it does nothing without an inspector, and the property on the inspector
// stops a second binding. The callers repeat it because the inspector may appear later than the
// window.
void BindInspector(TfrDesignerForm& d)
{
    TfrInspForm* insp = d.Inspector();
    if (!insp || insp->property("frDsgBound").toBool())
        return;
    insp->setProperty("frDsgBound", true);
    TfrDesignerForm* form = &d;
    insp->OnPropertyModified = [form](int row) { PropertyModified(*form, row); };
    insp->OnFillObjectList = [form](QStringList& items) {
        if (TfrPage* page = form->Document.Page())
            for (const TfrView* v : page->Objects())
                items << v->Name;
        // Pages are listed by number from 1, after the objects of the current page: a report with
        // two pages adds Page1 and Page2.
        if (form->Report())
            for (int i = 1; i <= form->Report()->Pages.Count(); ++i)
                items << QStringLiteral("Page") + QString::number(i);
    };
    insp->OnObjectSelected = [form](const QString& name) {
        form->SelectObject(name);
        frDsgSelectionChanged(*form);
    };
}

// Runs once per window, guarded by a property, at the first UpdateEditStates. The tool buttons
// must have been created by then.
void BindWindow(TfrDesignerForm& d)
{
    if (d.property("frDsgBound").toBool())
        return;
    d.setProperty("frDsgBound", true);
    TfrDesignerForm* form = &d;
    // The last panel shows the selection's text and takes the rest of the bar.
    d.StatusPanels[2]->setMinimumWidth(50);
    d.StatusPanels[2]->setMaximumWidth(QWIDGETSIZE_MAX);
    if (auto* bar = qobject_cast<QBoxLayout*>(d.StatusBar1->layout()))
        bar->setStretchFactor(d.StatusPanels[2], 1);
    d.Editor.ConfirmPageClear = [] {
        MessageBoxes::Request r;
        r.caption = frLoadEngineString(55437);
        r.text = frLoadEngineString(55436);
        r.icon = MessageBoxes::Icon::Warning;
        r.buttons = {MessageBoxes::mrYes, MessageBoxes::mrNo};
        // Anything but Yes counts as a refusal.
        return MessageBoxes::Show(r) == MessageBoxes::mrYes;
    };
    for (const char* name : {"FrB1", "FrB2", "FrB3", "FrB4", "FnB1", "FnB2", "FnB3", "AlB4"}) {
        // Every button gets a group of its own and may be released, which makes it an independent
        // toggle. The counter is shared by all windows: the first window uses 31 to 38, the next
        // goes on from 39.
        static int group = 30;
        Btn(d, name)->SetGroupIndex(++group);
        Btn(d, name)->SetAllowAllUp(true);
    }
    // AlB1, AlB2, AlB3 and AlB8 share group 20 and the vertical buttons share group 21, so
    // pressing one releases the others of its group. These numbers lie below the toggles' range
    // and cannot collide with it.
    for (const char* name : {"AlB1", "AlB2", "AlB3", "AlB8"})
        Btn(d, name)->SetGroupIndex(20);
    for (const char* name : {"AlB5", "AlB6", "AlB7"})
        Btn(d, name)->SetGroupIndex(21);
    for (const char* name : {"FrB1", "FrB2", "FrB3", "FrB4", "FrB5", "FrB6", "FnB1", "FnB2", "FnB3", "AlB1", "AlB2",
                             "AlB3", "AlB4", "AlB5", "AlB6", "AlB7", "AlB8"}) {
        TfrSpeedButton* b = Btn(d, name);
        b->OnClick = [form, b] { ApplyFromControl(*form, b); };
    }
    for (const char* name : {"ClB1", "ClB2", "ClB3"}) {
        TfrSpeedButton* b = Btn(d, name);
        SetColorGlyph(b, name == QLatin1String("ClB2") ? clBlack : clNone);
        b->OnClick = [form, b] { ToggleColorSelector(*form, b); };
    }
    TfrSpeedButton* line = Btn(d, "StB1");
    line->OnClick = [form, line] { ToggleLinePanel(*form, line); };
    TfrSpeedButton* highlight = Btn(d, "HlB1");
    // The hook is read at the click, so it may be set after the window was bound. Without one the
    // button does nothing.
    highlight->OnClick = [] {
        if (frHighlightEditorHook)
            frHighlightEditorHook();
    };
    for (const char* name : {"C2", "C3", "C4"}) {
        QComboBox* box = Box(d, name);
        // QComboBox sends activated only for a choice by the user, so the setEditText calls in
        // frDsgSelectionChanged do not come back as edits. Text typed into C3 or C4 is applied by
        // Enter in frDsgFormKeyDown.
        QObject::connect(box, &QComboBox::activated, form, [form, box] { ApplyFromControl(*form, box); });
    }
    QObject::connect(d.Popup1, &QMenu::aboutToShow, form, [form] { frDsgFillPopup(*form); });
}

// Registered as the "UpdateCommands" command. It binds what is not yet bound, sets the enabled
// state of commands and buttons, and passes on to frDsgSelectionChanged only when the selection
// key differs from the one shown.
void UpdateEditStates(TfrDesignerForm& d)
{
    BindWindow(d);
    BindInspector(d);
    // The kind is a set of bits tested with masks: 0x0F for any object, 0x0E for frames, 0x0A for
    // text. A kind of 1 allows cutting but no frame or text attributes; a kind of 4 allows frames
    // but not text.
    const int kind = d.Editor.SelectionKind();
    const bool any = kind & 0x0F;
    for (const char* name : {"CutB", "CopyB", "ZB1", "ZB2", "GB3"})
        Enable(d, name, any);
    for (QAction* a : {d.N11, d.N12, d.N27, d.N32, d.N33, d.N2, d.N1, d.N5})
        EnableItem(d, a, any);
    const bool paste = kind & frskClipboard;
    Enable(d, "PstB", paste);
    EnableItem(d, d.N13, paste);
    EnableItem(d, d.N3, paste);
    Enable(d, "UndoB", d.Editor.CanUndo());
    Enable(d, "RedoB", d.Editor.CanRedo());
    EnableItem(d, d.N46, d.Editor.CanUndo());
    EnableItem(d, d.N48, d.Editor.CanRedo());
    const bool frame = (kind & 0x0E) && d.PageType() == 0;
    for (const char* name : kFrameGroup)
        if (QWidget* w = d.findChild<QWidget*>(QLatin1String(name)))
            w->setEnabled(frame);
    for (const char* name : kTextGroup)
        if (QWidget* w = d.findChild<QWidget*>(QLatin1String(name)))
            w->setEnabled(kind & 0x0A);
    d.StatusPanels[2]->setText(d.Editor.SelectionStatus());
    // The selection changed (or its objects moved): the tool bars and the inspector follow.
    const QString key = InspectorKey(d);
    // frDsgFillInspector stores the new key, so repeated updates with an unchanged selection stop
    // here and do not rebuild the inspector.
    if (key != State(d).shown)
        frDsgSelectionChanged(d);
}

// Registered without the edit wrapper so that the refresh is skipped when there was nothing to
// undo or redo.
void UndoRedo(TfrDesignerForm& d, bool redo)
{
    if (redo ? d.Editor.Redo() : d.Editor.Undo())
        frDsgAfterEdit(d);
}

// The last remaining page cannot be deleted, and no question is asked for it. After a deletion the
// first page is selected, since the old index may no longer exist.
void DeletePageAsked(TfrDesignerForm& d)
{
    TfrReport* report = d.Report();
    if (!report || report->Pages.Count() <= 1)
        return;
    MessageBoxes::Request r;
    r.caption = frLoadEngineString(55006);
    r.text = frLoadEngineString(55005);
    r.icon = MessageBoxes::Icon::Question;
    r.buttons = {MessageBoxes::mrYes, MessageBoxes::mrNo};
    if (MessageBoxes::Show(r) != MessageBoxes::mrYes)
        return;
    if (d.Editor.DeletePage(d.CurPage()))
        d.SelectPage(0);
    frDsgAfterEdit(d);
}

}  // namespace

// To be called after every change to the objects. The key is cleared before UpdateCommands,
// because an empty key matches no selection and so makes UpdateEditStates refresh even when only a
// colour or a font changed.
void frDsgAfterEdit(TfrDesignerForm& d)
{
    d.Surface()->update();
    State(d).shown.clear();  // the objects may have changed: tool bars and inspector read them again
    d.UpdateCommands();
    d.UpdatePositionBox();
}

// Sets the tool bars from the selection and then refills the inspector. A single object shows its
// own attributes and several objects show neutral values. With nothing selected, or just one band,
// the buttons and boxes keep what they showed before.
void frDsgSelectionChanged(TfrDesignerForm& d)
{
    WindowState& st = State(d);
    if (st.colors)
        st.colors->hide();
    if (st.linePanel)
        st.linePanel->hide();
    // From here until the flag is reset, ApplyFromControl ignores these controls, so pressing a
    // button from code changes no object.
    st.updating = true;
    const QList<TfrView*> selected = d.Document.Selected();
    auto down = [&d](const char* name, bool on) { Btn(d, name)->SetDown(on); };
    if (selected.size() == 1 && selected.first()->ObjectType != gtBand) {
        const TfrView* v = selected.first();
        down("FrB1", v->FrameTyp & frftTop);
        down("FrB2", v->FrameTyp & frftLeft);
        down("FrB3", v->FrameTyp & frftBottom);
        down("FrB4", v->FrameTyp & frftRight);
        // Two significant digits: a width of 1.5 shows as "1.5" and a width of 2 as "2".
        Box(d, "C4")->setEditText(QString::number(v->FrameWidth, 'g', 2));
        SetColorGlyph(Btn(d, "ClB1"), v->FillColor);
        SetColorGlyph(Btn(d, "ClB3"), v->FrameColor);
        if (const auto* memo = dynamic_cast<const TfrMemoView*>(v)) {
            SetColorGlyph(Btn(d, "ClB2"), memo->Font.Color);
            // Written only when different, since setting the text again would move the cursor of
            // someone typing in the box.
            if (Box(d, "C2")->currentText() != memo->Font.Name)
                Box(d, "C2")->setEditText(memo->Font.Name);
            const QString size = QString::number(memo->Font.Size());
            if (Box(d, "C3")->currentText() != size)
                Box(d, "C3")->setEditText(size);
            down("FnB1", memo->Font.Style & fsBold);
            down("FnB2", memo->Font.Style & fsItalic);
            down("FnB3", memo->Font.Style & fsUnderline);
            down("AlB4", memo->Alignment & 0x04);
            // Alignment packs three things: bits 0x18 vertical, 0x04 for AlB4, and the low two
            // bits as an index into the horizontal buttons. A value of 0x0A has 0x08 set, so AlB5
            // goes down, and its index 2 presses AlB3. Vertical bits other than exactly 0x08 or
            // 0x10 fall to AlB6.
            const int vertical = memo->Alignment & 0x18;
            down(vertical == 0x08 ? "AlB5" : vertical == 0x10 ? "AlB7" : "AlB6", true);
            const char* const horizontal[] = {"AlB1", "AlB2", "AlB3", "AlB8"};
            down(horizontal[memo->Alignment & 0x03], true);
        }
    } else if (selected.size() > 1) {
        for (const char* name : {"FrB1", "FrB2", "FrB3", "FrB4", "FnB1", "FnB2", "FnB3", "AlB4", "AlB5"})
            down(name, false);
        SetColorGlyph(Btn(d, "ClB1"), 0);
        Box(d, "C4")->setEditText(QStringLiteral("1"));
        Box(d, "C2")->setEditText(QString());
        Box(d, "C3")->setEditText(QString());
        down("AlB1", true);
    }
    st.updating = false;
    frDsgFillInspector(d, false);
    d.StatusPanels[2]->setText(d.Editor.SelectionStatus());
}

// Rebuilds the rows from the selection. Without force it returns when the key is already shown;
// while an inspector change is being written it returns even with force, so PropertyModified
// resets applying first.
void frDsgFillInspector(TfrDesignerForm& d, bool force)
{
    BindInspector(d);
    TfrInspForm* insp = d.Inspector();
    WindowState& st = State(d);
    if (!insp || st.applying)
        return;
    const QString key = InspectorKey(d);
    if (!force && key == st.shown)
        return;
    st.shown = key;
    insp->ClearProperties();
    TfrObject* inspected = nullptr;
    QString name;
    const QList<TfrDesignEditor::InspectorRow> rows = d.Editor.InspectorRows(&inspected, &name);
    insp->InspectedObject = inspected;
    insp->InspectedName = name;
    TfrDesignerForm* form = &d;
    for (const TfrDesignEditor::InspectorRow& row : rows) {
        TfrInspEditorProc editor;
        // The row's own editor is copied into the function, because the list of rows is gone once
        // this method returns. A forced refill follows, since the editor may change values that
        // are not in the key. A row without an editor passes an empty function.
        if (row.Editor)
            editor = [form, run = row.Editor](TfrObject*) {
                run();
                frDsgFillInspector(*form, true);
                frDsgAfterEdit(*form);
            };
        insp->AddProperty(row.Name, row.Value, editor, row.EnumValues, row.EnumNames, row.Flags);
    }
    insp->RefreshProperties();
}

void frDsgFillPopup(TfrDesignerForm& d)
{
    QMenu* menu = d.Popup1;
    const QList<QAction*> actions = menu->actions();
    // The first seven entries belong to the menu itself; whatever follows was added at the last
    // opening. The loop walks a copy of the list, so removing an entry does not shift the rest.
    for (qsizetype i = 7; i < actions.size(); ++i) {
        menu->removeAction(actions.at(i));
        // Deletes only the entries that the menu owns; an action with another parent is merely
        // taken out.
        if (actions.at(i)->parent() == menu)
            delete actions.at(i);
    }
    d.UpdateCommands();
    const QList<TfrView*> selected = d.Document.Selected();
    if (selected.isEmpty())
        return;
    // The last selected object supplies the items, also for a group.
    TfrView* top = selected.last();
    if (selected.size() > 1) {
        if (top->ObjectType == gtBand)
            return;
        // Several objects share the items only when they are of one kind.
        auto kindOf = [](const TfrView* v) {
            // All memo views count as one kind, including classes derived from TfrMemoView. Others
            // compare by type number, and add-ins by class name as well, so two add-ins of
            // different classes get no shared items.
            if (dynamic_cast<const TfrMemoView*>(v))
                return QStringLiteral("text");
            return QString::number(v->ObjectType) + (v->ObjectType == gtAddIn ? v->ClassName() : QString());
        };
        for (const TfrView* v : selected)
            if (kindOf(v) != kindOf(top))
                return;
    }
    QList<TfrPopupItem> items;
    top->FillPopupMenu(items);
    TfrDesignerForm* form = &d;
    for (const TfrPopupItem& item : items) {
        if (item.Caption == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(item.Caption);
        a->setCheckable(item.Checkable);
        a->setChecked(item.Checked);
        a->setEnabled(item.Enabled);
        // The click function is captured by value because items ends with this call. The refill is
        // forced, as an option may change without the object moving.
        QObject::connect(a, &QAction::triggered, menu, [form, click = item.OnClick] {
            if (click)
                click();
            frDsgFillInspector(*form, true);
            frDsgAfterEdit(*form);
        });
    }
}

// Returns true when the key was used. The tests run from top to bottom and the first match wins,
// so the order matters: Enter inside C3 or C4 must be seen before the Enter that acts on a single
// object.
bool frDsgFormKeyDown(TfrDesignerForm& d, int key, Qt::KeyboardModifiers modifiers)
{
    TfrDesignEditor& e = d.Editor;
    const bool shift = modifiers & Qt::ShiftModifier, ctrl = modifiers & Qt::ControlModifier,
               alt = modifiers & Qt::AltModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const int count = d.Document.SelectionCount();
    QWidget* focus = QApplication::focusWidget();
    auto inBox = [&d, focus](const char* name) {
        QComboBox* box = Box(d, name);
        return focus && box && (focus == box || box->isAncestorOf(focus));
    };
    // While a mouse button is held the key is not taken here and ends up as unhandled.
    if (key == Qt::Key_Escape && !d.Document.MouseIsDown()) {
        d.Document.ResetState();
        d.PressTool(frDsgSelectTool);
        d.Document.UnselectAll();
        frDsgAfterEdit(d);
        return true;
    }
    if (key == Qt::Key_F11) {
        if (TfrInspForm* insp = d.Inspector()) {
            insp->show();
            insp->ShowExpanded();
        }
        return true;
    }
    if (enter && (inBox("C3") || inBox("C4"))) {
        ApplyFromControl(d, Box(d, inBox("C3") ? "C3" : "C4"));
        return true;
    }
    if (key == Qt::Key_Insert && !shift && !ctrl && !alt && d.PageType() == 0) {
        d.RunCommand(QStringLiteral("ShowFields"));
        return true;
    }
    if (key == Qt::Key_Delete && shift && count > 0) {
        d.RunCommand(QStringLiteral("CutB"));
        return true;
    }
    // In the C3 box Delete has to edit the text, so it is left to the box there.
    if (key == Qt::Key_Delete && !shift && !ctrl && count > 0 && !inBox("C3")) {
        d.RunCommand(QStringLiteral("N27"));
        return true;
    }
    if (enter && count == 1) {
        d.RunCommand(ctrl ? QStringLiteral("EditMemo") : QStringLiteral("N36"));
        return true;
    }
    // The digit is written to C4 and applied as if it had been entered there: Ctrl+3 gives a frame
    // width of 3.
    if (ctrl && count > 0 && key >= Qt::Key_1 && key <= Qt::Key_9) {
        Box(d, "C4")->setEditText(QString::number(key - Qt::Key_0));
        ApplyFromControl(d, Box(d, "C4"));
        return true;
    }
    if (ctrl && count > 0 && (key == Qt::Key_F || key == Qt::Key_D)) {
        ApplyTag(d, key == Qt::Key_F ? 20 : 21, {});
        return true;
    }
    if (ctrl && key == Qt::Key_G) {
        d.GB1->SetDown(!d.GB1->Down());
        d.SetShowGrid(d.GB1->Down());
        return true;
    }
    if (ctrl && count == 1 && (key == Qt::Key_B || key == Qt::Key_I || key == Qt::Key_U)) {
        TfrSpeedButton* b = Btn(d, key == Qt::Key_B ? "FnB1" : key == Qt::Key_I ? "FnB2" : "FnB3");
        // The button is flipped first because ApplyFromControl takes the new state from Down.
        b->SetDown(!b->Down());
        ApplyFromControl(d, b);
        return true;
    }
    if (key == Qt::Key_Insert && ctrl && count > 0) {
        d.RunCommand(QStringLiteral("CopyB"));
        return true;
    }
    if (key == Qt::Key_Insert && shift && !frDsgClipboard().isEmpty()) {
        d.RunCommand(QStringLiteral("PstB"));
        return true;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        QScrollBar* bar = d.ScrollBox1->verticalScrollBar();
        // A scroll bar limits the value to its own range, so the step of 200 needs no check at
        // either end.
        bar->setValue(bar->value() + (key == Qt::Key_PageUp ? -200 : 200));
        return true;
    }
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
    }
    // Without a selection the arrow keys are left to others.
    if (count == 0)
        return false;
    // Ctrl goes before Shift when both are held. A plain arrow acts on a single object only; with
    // several selected nothing moves, yet the key counts as used.
    if (ctrl)
        e.MoveSelection(dx, dy, false);
    else if (shift)
        e.MoveSelection(dx, dy, true);
    else if (count == 1)
        e.ArrowToNearest(dx, dy, alt);
    frDsgAfterEdit(d);
    return true;
}

// Fills the shared hooks and the command table, so it has to run before a designer window relies
// on them. The entries hold no window; each gets it as an argument when called.
void frDesignerEditStart()
{
    frDesignerUndoHook() = [](TfrDesignerForm& d, int kind) { d.Editor.RecordUndo(kind); };
    frDesignerKeyHandler() = frDsgFormKeyDown;
    auto& commands = frDesignerCommands();
    // Wraps a command so that the refresh follows it without fail. Commands that may end without a
    // change, or that select a page first, are inserted directly and call frDsgAfterEdit
    // themselves.
    auto edit = [&commands](const QString& name, std::function<void(TfrDesignerForm&)> run) {
        commands.insert(name, [run = std::move(run)](TfrDesignerForm& d) {
            run(d);
            frDsgAfterEdit(d);
        });
    };
    commands.insert(QStringLiteral("UpdateCommands"), UpdateEditStates);
    commands.insert(QStringLiteral("UndoB"), [](TfrDesignerForm& d) { UndoRedo(d, false); });
    commands.insert(QStringLiteral("RedoB"), [](TfrDesignerForm& d) { UndoRedo(d, true); });
    edit(QStringLiteral("CopyB"), [](TfrDesignerForm& d) { d.Editor.Copy(); });
    edit(QStringLiteral("CutB"), [](TfrDesignerForm& d) { d.Editor.Cut(); });
    edit(QStringLiteral("N27"), [](TfrDesignerForm& d) { d.Editor.DeleteSelected(); });
    // Paste gets the scroll position: with the page scrolled down by 300 pixels the origin has a y
    // of -300.
    edit(QStringLiteral("PstB"), [](TfrDesignerForm& d) { d.Editor.Paste(SurfaceOrigin(d)); });
    edit(QStringLiteral("SelAllB"), [](TfrDesignerForm& d) { d.Editor.SelectAll(); });
    edit(QStringLiteral("ZB1"), [](TfrDesignerForm& d) { d.Editor.BringToFront(); });
    edit(QStringLiteral("ZB2"), [](TfrDesignerForm& d) { d.Editor.SendToBack(); });
    edit(QStringLiteral("GB3"), [](TfrDesignerForm& d) { d.Editor.FitToGrid(); });
    for (int i = 1; i <= 10; ++i)
        edit(QStringLiteral("Align%1").arg(i), [i](TfrDesignerForm& d) { d.Editor.Align(i); });
    commands.insert(QStringLiteral("PgB2"), DeletePageAsked);
    commands.insert(QStringLiteral("PgB1"), [](TfrDesignerForm& d) {
        d.Document.UnselectAll();
        const int index = d.Editor.AddPage(frDesignerDialogs.PageOptions);
        // A negative index means no page was added, and the current one is selected again.
        d.SelectPage(index >= 0 ? index : d.CurPage());
        frDsgAfterEdit(d);
    });
    commands.insert(QStringLiteral("PgB4"), [](TfrDesignerForm& d) {
        d.Document.UnselectAll();
        const int index = d.Editor.AddDialogPage();
        if (index >= 0)
            d.SelectPage(index);
        frDsgAfterEdit(d);
    });
}
