/*
 * Shows an object's properties as rows of name and value and edits one row at a time. AddProperty
 * fills m_rows, RefreshProperties lays them out, and SelectRow puts the single Edit1 and its
 * buttons over the chosen row. Text from the keys, the drop-down or the colour dialog goes through
 * SetRowText, which stores it and calls OnPropertyModified; that handler may rebuild the rows.
 * During the handler m_notifying makes SelectRow do nothing, and m_busy holds off painting while
 * sizes change.
 */
#include "report/designer/ui/FR_Insp.h"

#include "platform/Color.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/ui/CharRefusal.h"
#include "report/designer/ui/FR_PopupLB.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassObject.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/ui/FR_SpeedButton.h"

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

constexpr int kInspCaptionHeight = TfrFloatWindow::CaptionHeight;

QColor InspColor(TColor c)
{
    return ColorToQColor(c);
}

// A monotonic tick for the double-click time between the grid and the edit box.
qint64 InspTick()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// The glyphs of the two row buttons; the bottom row is the transparent colour.
QImage InspGlyph(bool dots)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(InspColor(clBtnFace));
    QPainter p(&img);
    if (dots) {
        // The dots start at x 0, 3 and 6 and so just fit the eight pixels. Like the triangle
        // below, they leave the bottom row in the fill colour.
        for (int i = 0; i < 3; ++i)
            p.fillRect(i * 3, 4, 2, 2, Qt::black);
    } else {
        p.setPen(Qt::black);
        // Each line is two pixels shorter than the one above: 0 to 6, 1 to 5, 2 to 4, then the
        // point at 3, which makes a triangle pointing down.
        for (int i = 0; i < 4; ++i)
            p.drawLine(i, 2 + i, 6 - i, 2 + i);
    }
    return img;
}

}  // namespace

// ---- caption strip ---------------------------------------------------------------------------------------------

TfrInspCaption::TfrInspCaption(TfrInspForm* form) : QWidget(form), m_form(form)
{
    setObjectName(QStringLiteral("Caption"));
}

void TfrInspCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    frPaintCaptionStrip(p, rect(), font(), m_form->windowTitle());
}

void TfrInspCaption::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // The offset of the pointer within the window. Pressed at x 310 with the window at 300 it is
    // 10, so a pointer at 350 moves the window to 340 and the same spot stays under it.
    m_grab = e->globalPosition().toPoint() - m_form->pos();
}

void TfrInspCaption::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dragging && (e->buttons() & Qt::LeftButton))
        m_form->move(e->globalPosition().toPoint() - m_grab);
}

void TfrInspCaption::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

void TfrInspCaption::mouseDoubleClickEvent(QMouseEvent* e)
{
    m_dragging = false;
    if (e->button() == Qt::LeftButton)
        m_form->ToggleCollapse();
}

// ---- grid ------------------------------------------------------------------------------------------------------

TfrInspPaintBox::TfrInspPaintBox(TfrInspForm* form, QWidget* parent) : QWidget(parent), m_form(form)
{
    setObjectName(QStringLiteral("PaintBox1"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TfrInspPaintBox::paintEvent(QPaintEvent*)
{
    // A paint that arrives during sizing is dropped; Layout and RefreshProperties ask for a new
    // one when they are done.
    if (m_form->m_busy)
        return;
    if (m_bitmap.size() != size())
        m_bitmap = QImage(size(), QImage::Format_RGB32);
    m_bitmap.fill(InspColor(clBtnFace));
    {
        // The inner scope ends this painter before the image is drawn to the widget.
        QPainter bp(&m_bitmap);
        m_form->PaintRows(bp, width());
    }
    QPainter p(this);
    p.drawImage(0, 0, m_bitmap);
}

void TfrInspPaintBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_form->GridMouseDown(e->position().toPoint());
}

void TfrInspPaintBox::mouseMoveEvent(QMouseEvent* e)
{
    m_form->GridMouseMove(e->position().toPoint());
}

void TfrInspPaintBox::mouseReleaseEvent(QMouseEvent*)
{
    m_form->GridMouseUp();
}

// ---- object list -----------------------------------------------------------------------------------------------

TfrInspObjectBox::TfrInspObjectBox(TfrInspForm* form) : QComboBox(form), m_form(form)
{
    setObjectName(QStringLiteral("CB1"));
}

// The class is added only to the closed box. The list items stay bare names, because
// RefreshProperties searches them for InspectedName and ObjectChosen passes them on.
QString TfrInspObjectBox::ClosedText() const
{
    if (currentIndex() < 0)
        return QString();
    const QString cls = m_form->InspectedObject ? m_form->InspectedObject->ClassName() : QString();
    return currentText() + QStringLiteral(": ") + cls;
}

void TfrInspObjectBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText = ClosedText();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void TfrInspObjectBox::showPopup()
{
    // Refilled at each opening, so the list follows objects that were added, removed or renamed
    // since the last one.
    m_form->FillObjectList();
    QComboBox::showPopup();
}

// ---- the form --------------------------------------------------------------------------------------------------

TfrInspForm::TfrInspForm(QWidget* designer)
    : QWidget(designer, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frInspForm"));
    setWindowTitle(frLoadEngineString(53059));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    // The form is still hidden, so Qt holds the resize event back until it is shown. Otherwise
    // Layout would run here before the child widgets exist.
    resize(140, 235);
    frLoadLocalizedNames(m_localizedNames);

    Caption = new TfrInspCaption(this);
    CB1 = new TfrInspObjectBox(this);
    connect(CB1, &QComboBox::activated, this, [this](int index) { ObjectChosen(index); });
    CB1->view()->installEventFilter(this);
    Box = new QScrollArea(this);
    Box->setObjectName(QStringLiteral("Box"));
    Box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // SizePanel sets the panel's size from the row count, so the scroll area must not stretch it.
    Box->setWidgetResizable(false);
    Panel = new QWidget;
    Panel->setObjectName(QStringLiteral("InspPanel"));
    Panel->setAttribute(Qt::WA_OpaquePaintEvent);
    Box->setWidget(Panel);
    PaintBox1 = new TfrInspPaintBox(this, Panel);

    Edit1 = new QLineEdit(Panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFrame(false);
    CharRefusal::Guard(Panel);
    Edit1->installEventFilter(this);
    Edit1->hide();

    EditPanel = new QWidget(Panel);
    EditPanel->setObjectName(QStringLiteral("EditPanel"));
    EditBtn = new TfrSpeedButton(EditPanel);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    EditBtn->SetGlyph(InspGlyph(true));
    EditBtn->OnClick = [this] { EditBtnClick(); };
    EditPanel->hide();
    ComboPanel = new QWidget(Panel);
    ComboPanel->setObjectName(QStringLiteral("ComboPanel"));
    ComboBtn = new TfrSpeedButton(ComboPanel);
    ComboBtn->setObjectName(QStringLiteral("ComboBtn"));
    ComboBtn->SetGlyph(InspGlyph(false));
    ComboBtn->OnClick = [this] { ComboBtnClick(); };
    ComboPanel->hide();

    m_rowHeight = QFontMetrics(font()).height() + 3;
    Box->verticalScrollBar()->setSingleStep(m_rowHeight);
    Box->verticalScrollBar()->setTracking(true);

    m_popup = new TfrPopupListBox(this);
    m_popup->OnClick = [this](const QString& item) { PopupClicked(item); };

    m_expandedHeight = height();
    // Needs the child widgets, m_rowHeight and m_popup, so it comes last.
    Layout();
}

TfrInspForm::~TfrInspForm()
{
    delete m_popup;
}

// The space below the caption and inside the one pixel border. It is 0 when the form is collapsed,
// which showEvent and ShowExpanded test as less than 20.
int TfrInspForm::ClientHeight() const
{
    return height() - kInspCaptionHeight - 2;
}

void TfrInspForm::SetSplitPos(int value)
{
    // A set position is held to at least 20, while dragging in GridMouseMove has its own limit of
    // more than 5.
    m_splitPos = std::max(20, value);
    Layout();
}

// Hiding keeps the rows in m_rows; the edit box, the buttons and the painted rows disappear, and
// the object box loses its choice.
void TfrInspForm::SetPropertiesHidden(bool value)
{
    m_hidden = value;
    RefreshProperties();
}

// The translation is for painting only. Searches by name, such as the one for m_lastRowName, go on
// using the untranslated one.
QString TfrInspForm::DisplayName(int row) const
{
    const QString& name = m_rows.Name(row);
    if (frLocalizedPropNames && m_localizedNames.IndexOf(name) >= 0)
        return m_localizedNames.GetVariable(name).toString();
    return name;
}

// ---- filling ---------------------------------------------------------------------------------------------------

void TfrInspForm::ClearProperties()
{
    m_rows.Clear();
}

void TfrInspForm::AddProperty(const QString& name, const QVariant& value, TfrInspEditorProc editorProc,
                              const QVariant& enumValueArray, const QStringList& enumNames, quint16 typeFlags)
{
    m_rows.Add(name, value, std::move(editorProc), enumValueArray, enumNames, typeFlags);
}

QVariant TfrInspForm::GetPropertyValue(int row) const
{
    // Converted from the text at each call, so an OnPropertyModified handler reads what SetRowText
    // has just stored.
    return m_rows.Prop(row).TextToValue();
}

void TfrInspForm::SizePanel()
{
    const int frame = Box->frameWidth() * 2;
    const int contentH = m_rows.Count() * m_rowHeight;
    // The need for a scroll bar is worked out from the content, since the panel has not been
    // resized yet. With 20 rows of 16 pixels the content is 320 high; in a box of 200 the bar will
    // show, and its width is taken off the rows.
    const bool bar = contentH > Box->height() - frame;
    const int w = std::max(0, Box->width() - frame - (bar ? Box->verticalScrollBar()->sizeHint().width() : 0));
    Panel->resize(w, contentH);
    PaintBox1->setGeometry(0, 0, w, contentH);
    m_paintWidth = w;
}

void TfrInspForm::RefreshProperties()
{
    // Without this, SelectRow would take text still unsaved in Edit1 and store it in whichever new
    // row has the old number.
    m_rowIndex = -1;
    m_busy = true;
    SizePanel();
    m_busy = false;
    // The row is found again by name, so moving from one object to another stays on the same
    // property; the first row is used if the new object lacks it.
    const int named = m_rows.IndexOf(m_lastRowName);
    SelectRow(named >= 0 ? named : 0);
    if (m_hidden) {
        CB1->setCurrentIndex(-1);
    } else if (CB1->currentIndex() < 0 || CB1->currentText() != InspectedName) {
        FillObjectList();
        int at = CB1->findText(InspectedName);
        // The inspected object may be absent from the list that was supplied, so its name is added
        // to have something to select.
        if (at < 0 && !InspectedName.isEmpty()) {
            CB1->addItem(InspectedName);
            at = CB1->findText(InspectedName);
        }
        // Setting the index in code does not send activated, so this does not come back through
        // ObjectChosen.
        CB1->setCurrentIndex(at);
    }
    CB1->update();
    PaintBox1->update();
}

void TfrInspForm::FillObjectList()
{
    const QString keep = CB1->currentText();
    QStringList items;
    if (OnFillObjectList)
        OnFillObjectList(items);
    items.sort(Qt::CaseInsensitive);
    CB1->blockSignals(true);
    CB1->clear();
    CB1->addItems(items);
    // If the kept name is no longer listed, findText gives -1 and the box has no choice.
    CB1->setCurrentIndex(CB1->findText(keep));
    CB1->blockSignals(false);
}

void TfrInspForm::ObjectChosen(int index)
{
    if (index < 0)
        return;
    if (OnObjectSelected)
        OnObjectSelected(CB1->itemText(index));
    if (Edit1->isVisible() && Edit1->isEnabled())
        Edit1->setFocus();
}

// ---- rows ------------------------------------------------------------------------------------------------------

void TfrInspForm::SelectRow(int row)
{
    // A handler that refreshes the inspector arrives here in the middle of SetRowText, which
    // selects the row itself once the handler has returned.
    if (m_notifying)
        return;
    row = std::min(row, m_rows.Count() - 1);
    const bool show = m_rows.Count() > 0 && !m_hidden;
    Edit1->setVisible(show);
    if (!show) {
        EditPanel->hide();
        ComboPanel->hide();
        m_popup->hide();
        // With no rows m_rowIndex keeps its old value, so code that uses it has to check it
        // against the count too. Rows that are merely hidden still go through the selection below.
        if (m_rows.Count() == 0) {
            PaintBox1->update();
            return;
        }
    }
    row = std::max(row, 0);
    // Text typed in the row being left is stored first. The handler called by SetRowText may
    // remove rows, so the target is brought into range again.
    if (m_rowIndex >= 0 && Edit1->isModified()) {
        SetRowText(Edit1->text());
        row = std::clamp(row, 0, std::max(0, m_rows.Count() - 1));
        if (m_rows.Count() == 0)
            return;
    }
    m_rowIndex = row;
    const TProp& prop = m_rows.Prop(row);
    const quint16 flags = prop.TypeFlags;
    EditPanel->setVisible(prop.EditorProc && !m_hidden);
    ComboPanel->setVisible((flags & (frptBoolean | frptColor | frptEnum)) && !m_hidden);
    m_popup->hide();
    // A value that has its own editor can be typed by hand only if it is also a string.
    Edit1->setReadOnly((flags & frptEditor) && !(flags & frptString));

    const int top = row * m_rowHeight + 1;
    // Buttons are placed from the right, each taking 14 pixels and a gap of 1 from the edit box.
    // With m_paintWidth 120 and m_splitPos 60, one button sits at 106 and the edit box starts at
    // 62 and is 58 - 15 = 43 wide.
    int x = m_paintWidth - 14;
    int editW = m_paintWidth - m_splitPos - 2;
    for (QWidget* panel : {static_cast<QWidget*>(ComboPanel), EditPanel}) {
        // isHidden asks about the panel alone; isVisible would also be false while the form itself
        // is not yet shown, and the button would get no place.
        if (panel->isHidden())
            continue;
        panel->setGeometry(x, top, 14, m_rowHeight - 2);
        panel->findChild<TfrSpeedButton*>()->setGeometry(0, 0, 14, m_rowHeight - 2);
        x -= 15;
        editW -= 15;
    }
    Edit1->setGeometry(m_splitPos + 2, top, std::max(0, editW), m_rowHeight - 2);
    Edit1->setText(prop.ValueText);
    Edit1->selectAll();
    Edit1->setModified(false);

    QScrollBar* bar = Box->verticalScrollBar();
    const int visibleH = Box->viewport()->height();
    const int rowTop = row * m_rowHeight;
    // Scrolls by the least needed. With rows of 16 pixels, row 10 has its top at 161, so in a view
    // 100 high at position 0 the bar goes to 161 + 16 - 100 = 77.
    if (top + m_rowHeight > bar->value() + visibleH)
        bar->setValue(top + m_rowHeight - visibleH);
    else if (top < bar->value())
        bar->setValue(rowTop);

    m_lastRowName = m_rows.Name(row);
    PaintBox1->update();
}

void TfrInspForm::SetRowText(const QString& text)
{
    if (m_hidden || m_rowIndex < 0 || m_rowIndex >= m_rows.Count())
        return;
    // Must come before SelectRow is called below, which would otherwise find modified text and
    // call back here without end.
    Edit1->setModified(false);
    // An empty Name is not stored. The handler is still called, and SelectRow then loads the edit
    // box from the row again.
    if (m_rows.Name(m_rowIndex) != QLatin1String("Name") || !text.isEmpty())
        m_rows.Prop(m_rowIndex).ValueText = text;
    // Kept in a local because a refresh from the handler sets m_rowIndex to -1.
    int remembered = m_rowIndex;
    m_notifying = true;
    QString failure;
    // A failure is only noted here and shown at the end, when m_notifying is off again and the row
    // is selected, so the message does not run with the form half updated.
    try {
        if (OnPropertyModified)
            OnPropertyModified(remembered);
    } catch (const Exception& e) {
        failure = e.Message();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    m_notifying = false;
    // The handler may have left fewer rows than before.
    if (remembered >= m_rows.Count())
        remembered = 0;
    SelectRow(remembered);
    if (!failure.isEmpty()) {
        MessageBoxes::Request r;
        r.caption = frLoadEngineString(55206);
        r.text = failure;
        r.icon = MessageBoxes::Icon::Error;
        r.buttons = {MessageBoxes::mrOk};
        r.parent = this;
        MessageBoxes::Show(r);
    }
}

// Changes the row and the edit box without calling the handler, so callers follow it with
// SetRowText. They also make sure beforehand that m_rowIndex is in range.
void TfrInspForm::ResetRowFromValue(const QVariant& value)
{
    TProp& prop = m_rows.Prop(m_rowIndex);
    prop.SetValue(value);
    Edit1->setText(prop.ValueText);
}

// ---- painting --------------------------------------------------------------------------------------------------

void TfrInspForm::PaintRows(QPainter& p, int width)
{
    if (m_hidden)
        return;
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    p.setFont(f);
    // The selected row is painted last because its frame starts two pixels above its own top, over
    // the row before it.
    for (int r = 0; r < m_rows.Count(); ++r)
        if (r != m_rowIndex)
            PaintRow(p, r, width, false);
    if (m_rowIndex >= 0 && m_rowIndex < m_rows.Count())
        PaintRow(p, m_rowIndex, width, true);
}

void TfrInspForm::PaintRow(QPainter& p, int row, int width, bool selected)
{
    const int top = row * m_rowHeight;
    const int bottom = top + m_rowHeight - 1;
    const QColor shadow = InspColor(clBtnShadow);
    const QColor light = InspColor(clBtnHighlight);
    p.setPen(Qt::black);
    // A QRect made from two points includes the second one, so the name ends at m_splitPos - 3,
    // clear of the divider line at m_splitPos - 1.
    p.drawText(QRect(QPoint(5, top + 1), QPoint(m_splitPos - 2 - 1, bottom - 1)),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, DisplayName(row));
    if (!selected) {
        p.setPen(shadow);
        p.drawLine(0, bottom, width - 1, bottom);
        p.drawLine(m_splitPos - 1, top, m_splitPos - 1, bottom);
        p.setPen(light);
        p.drawLine(m_splitPos, top, m_splitPos, bottom);
        p.setPen(InspColor(clNavy));
        p.drawText(QRect(m_splitPos + 2, top + 1, width - m_splitPos - 2, m_rowHeight - 2),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_rows.Prop(row).ValueText);
        // The selected row's value is not painted, as Edit1 lies there and shows it.
        return;
    }
    p.setPen(shadow);
    p.drawLine(0, top - 2, width - 1, top - 2);
    p.setPen(Qt::black);
    p.drawLine(0, top - 1, width - 1, top - 1);
    p.drawLine(0, top, 0, bottom);
    p.setPen(light);
    p.drawLine(0, bottom, width - 1, bottom);
    p.drawLine(m_splitPos + 2, top, width - 1, top);
    p.setPen(shadow);
    p.drawLine(m_splitPos - 1, top, m_splitPos - 1, bottom);
    p.setPen(light);
    p.drawLine(m_splitPos, top, m_splitPos, bottom);
    p.drawLine(m_splitPos + 1, top, m_splitPos + 1, bottom);
}

// ---- mouse and keys --------------------------------------------------------------------------------------------

void TfrInspForm::GridMouseDown(const QPoint& pos)
{
    // The divider can be caught one pixel to either side: for m_splitPos 60 that is x 59 to 61.
    // This is tested before m_hidden, so it can be dragged with the properties hidden too.
    if (std::abs(pos.x() - m_splitPos) < 2) {
        m_splitting = true;
        return;
    }
    if (m_hidden)
        return;
    SelectRow(pos.y() / m_rowHeight);
    if (Edit1->isVisible())
        Edit1->setFocus();
    // Edit1 now lies where the user clicked, so the second press of a double click reaches it and
    // not the grid. eventFilter compares its time with this one.
    m_gridDownTick = InspTick();
}

void TfrInspForm::GridMouseMove(const QPoint& pos)
{
    if (m_splitting) {
        if (pos.x() > 5) {
            m_splitPos = pos.x();
            Layout();
        }
        return;
    }
    PaintBox1->setCursor(std::abs(pos.x() - m_splitPos) < 2 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TfrInspForm::GridMouseUp()
{
    m_splitting = false;
}

// Returning true makes eventFilter swallow the key. Up and Down are swallowed at the first and
// last row as well, and other keys go on to the edit box.
bool TfrInspForm::Edit1Key(int key)
{
    if (m_rowIndex < 0 || m_rowIndex >= m_rows.Count())
        return false;
    switch (key) {
    case Qt::Key_Up:
        if (m_rowIndex > 0)
            SelectRow(m_rowIndex - 1);
        return true;
    case Qt::Key_Down:
        if (m_rowIndex < m_rows.Count() - 1)
            SelectRow(m_rowIndex + 1);
        return true;
    case Qt::Key_Escape:
        Edit1->setText(m_rows.Prop(m_rowIndex).ValueText);
        Edit1->setModified(false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_rows.Prop(m_rowIndex).TypeFlags & frptEditor)
            EditBtnClick();
        else if (Edit1->isModified())
            SetRowText(Edit1->text());
        Edit1->selectAll();
        return true;
    default:
        return false;
    }
}

bool TfrInspForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (Edit1Key(static_cast<QKeyEvent*>(event)->key()))
                return true;
            break;
        case QEvent::ShortcutOverride: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Accepting the override makes Qt deliver these keys to Edit1 as ordinary key presses
            // instead of trying them as shortcuts.
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            Edit1DblClick();
            return true;
        case QEvent::MouseButtonPress:
            if (InspTick() - m_gridDownTick <= QApplication::doubleClickInterval()) {
                // Put far into the past so that a quick third press does not count as another
                // double click.
                m_gridDownTick = -1000000;
                Edit1DblClick();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Takes the first step that fits the row: its editor, the colour dialog, or the next value for a
// boolean or an enumeration. A plain text row is left alone. New values go through
// ResetRowFromValue and then SetRowText, so the handler hears of them.
void TfrInspForm::Edit1DblClick()
{
    if (m_hidden || m_rowIndex < 0 || m_rowIndex >= m_rows.Count())
        return;
    TProp& prop = m_rows.Prop(m_rowIndex);
    const quint16 flags = prop.TypeFlags;
    if (flags & frptEditor) {
        EditBtnClick();
    } else if (flags & frptColor) {
        TColor current = clBlack;
        // Text that cannot be read as a colour makes the dialog start from black.
        try {
            current = prop.TextToValue().toInt();
        } catch (const EConvertError&) {
        }
        QColorDialog dialog(ColorToQColor(current), this);
        if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk)
            return;
        ResetRowFromValue(QColorToColor(dialog.currentColor()));
        SetRowText(prop.ValueText);
        Edit1->setModified(false);
        Edit1->selectAll();
    } else if (flags & frptBoolean) {
        ResetRowFromValue(prop.NextValue());
        SetRowText(prop.ValueText);
    } else if ((flags & frptEnum) && prop.CanStep()) {
        QVariant next;
        // If the present text cannot be converted there is no next value, and the row stays as it
        // is.
        try {
            next = prop.NextValue();
        } catch (const EConvertError&) {
            return;
        }
        ResetRowFromValue(next);
        SetRowText(m_rows.Prop(m_rowIndex).ValueText);
    }
}

void TfrInspForm::EditBtnClick()
{
    if (m_rowIndex < 0 || m_rowIndex >= m_rows.Count())
        return;
    // Copied, because the editor may rebuild the rows and so destroy the function stored in the
    // row while it is running.
    const TfrInspEditorProc proc = m_rows.Prop(m_rowIndex).EditorProc;
    if (proc)
        proc(m_hidden ? nullptr : InspectedObject);
    Edit1->selectAll();
}

void TfrInspForm::ComboBtnClick()
{
    // A second click on the button closes the list again.
    if (m_popup->isVisible()) {
        m_popup->hide();
        Edit1->setFocus();
        return;
    }
    if (m_hidden || m_rowIndex < 0 || m_rowIndex >= m_rows.Count())
        return;
    // Showing the list can take activation away from the form; while m_busy is set, changeEvent
    // does not hide it again.
    m_busy = true;
    const TProp& prop = m_rows.Prop(m_rowIndex);
    QListWidget* list = m_popup->ListBox1();
    list->clear();
    list->setSortingEnabled(false);
    const QStringList items = prop.DropDownItems();
    list->addItems(items);
    if (!items.isEmpty()) {
        list->setCurrentRow(static_cast<int>(items.indexOf(prop.ValueText)));
        const QFontMetrics fm(list->font());
        int width = 0;
        for (const QString& item : items)
            width = std::max(width, fm.horizontalAdvance(item));
        width += 8;
        int rows = static_cast<int>(items.size());
        // Up to 8 items are shown in full. With 12 the list is 8 rows high and 16 pixels wider,
        // which leaves room for a scroll bar.
        if (rows >= 9) {
            width += 16;
            rows = 8;
        }
        int x;
        // Either way the list ends at m_paintWidth + 2. With m_paintWidth 120 and m_splitPos 60, a
        // list of 40 starts at 61 and is widened to 61, while one of 90 starts at 32 and reaches
        // over the names.
        if (width < m_paintWidth - m_splitPos) {
            x = m_splitPos + 1;
            width = m_paintWidth - m_splitPos + 1;
        } else {
            x = m_paintWidth - width + 2;
        }
        const int top = Edit1->mapToGlobal(QPoint(0, Edit1->height())).y();
        const int screenX = PaintBox1->mapToGlobal(QPoint(x, 0)).x();
        m_popup->ShowAt(screenX, top, width, rows);
    }
    m_busy = false;
}

void TfrInspForm::PopupClicked(const QString& item)
{
    Edit1->setText(item);
    m_popup->hide();
    Edit1->setFocus();
    SetRowText(item);
}

// ---- window ----------------------------------------------------------------------------------------------------

void TfrInspForm::Layout()
{
    Caption->setGeometry(1, 1, width() - 2, kInspCaptionHeight);
    const int clientTop = kInspCaptionHeight + 1;
    const int cbH = CB1->sizeHint().height();
    CB1->setGeometry(1, clientTop, width() - 2, cbH);
    // isHidden tells whether the object box was itself hidden, so its height is counted even
    // before the form is first shown.
    const int boxTop = clientTop + (CB1->isHidden() ? 0 : cbH);
    Box->setGeometry(1, boxTop, width() - 2, std::max(0, height() - boxTop - 1));
    m_busy = true;
    SizePanel();
    m_busy = false;
    // Selecting the same row again moves Edit1 and the buttons to the new geometry. It also stores
    // text typed so far, so a resize or a drag of the divider commits it.
    if (m_rowIndex >= 0)
        SelectRow(m_rowIndex);
    PaintBox1->update();
    update();
}

void TfrInspForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), InspColor(clBtnFace));
    p.setPen(InspColor(clBtnShadow));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrInspForm::resizeEvent(QResizeEvent*)
{
    Layout();
}

void TfrInspForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    CB1->setVisible(ClientHeight() >= 20);
}

void TfrInspForm::changeEvent(QEvent* event)
{
    // On losing activation, typed text is stored for plain rows only; rows with a drop-down or an
    // editor are not committed here. Activation passing to the popup does not count, as the popup
    // belongs to the inspector.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            if (Edit1->isEnabled() && Edit1->isVisible())
                Edit1->setFocus();
        } else if (!m_busy && !m_popup->isActiveWindow()) {
            m_popup->hide();
            if (m_rowIndex >= 0 && m_rowIndex < m_rows.Count() &&
                !(m_rows.Prop(m_rowIndex).TypeFlags & (frptBoolean | frptColor | frptEnum | frptEditor)) &&
                Edit1->isModified())
                SetRowText(Edit1->text());
        }
    }
    QWidget::changeEvent(event);
}

void TfrInspForm::ToggleCollapse()
{
    if (height() < 31) {
        resize(width(), m_expandedHeight);
        CB1->show();
        // The resize may already have laid out the children with CB1 still hidden, so this is done
        // again now that the box takes up space.
        Layout();
        RefreshProperties();
        Edit1->setModified(false);
    } else {
        // Hidden before the resize, so that the layout for the smaller height leaves it out. Only
        // the caption and the border remain.
        CB1->hide();
        resize(width(), height() - ClientHeight());
    }
    if (OnHeightChanged)
        OnHeightChanged();
}

void TfrInspForm::ShowExpanded()
{
    show();
    // OnHeightChanged is called once in either case, by ToggleCollapse or directly.
    if (ClientHeight() < 20)
        ToggleCollapse();
    else if (OnHeightChanged)
        OnHeightChanged();
}
