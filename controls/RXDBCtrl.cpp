/*
 * Extends a data grid with multi-row selection, frozen columns, clickable titles with sort
 * markers, pictures for non-text fields and a stored column layout. Input handlers deal with their
 * own cases first and pass the rest to TCustomDBGrid, with the grid's own event detached where it
 * was already raised. Selection keys, mouse presses and painting share the marked rows in
 * SelectedRows(), while m_tracking, m_pressedCol and m_pressedLook carry a title press from
 * MouseDown through MouseMove to MouseUp. The frozen count is remembered separately, because it
 * can be applied only while the data link is active.
 */
#include "controls/RXDBCtrl.h"

#include "controls/AppUtils.h"
#include "controls/DBUtils.h"
#include "controls/ImgList.h"
#include "controls/rxStrUtils.h"
#include "controls/VCLUtils.h"
#include "platform/MessageBox.h"
#include "platform/data/Field.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <array>

// ---- pictures ------------------------------------------------------------------------------------------------------

namespace {

QColor Rgb(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The ground colour doubles as the transparent colour when the picture is drawn, so it has to
// match the mask passed later: clWhite for the indicators, clOlive for the field pictures,
// clFuchsia for the sort markers.
QImage Ground(int w, int h, TColor ground)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Rgb(ground));
    return image;
}

// A sheet of paper with a folded corner, the frame of the field pictures.
void Sheet(QPainter& p, const QColor& fill)
{
    p.setPen(Qt::black);
    p.setBrush(fill);
    const QPoint outline[] = {QPoint(3, 0), QPoint(11, 0), QPoint(14, 3), QPoint(14, 13), QPoint(3, 13)};
    p.drawPolygon(outline, 5);
    p.drawLine(11, 0, 11, 3);
    p.drawLine(11, 3, 14, 3);
}

// Draws the pictures in code, so no image resource is needed. A value outside the cases gives a
// null image.
QImage MakePicture(TRxGridPicture picture)
{
    switch (picture) {
    case TRxGridPicture::MsDot: {
        QImage image = Ground(6, 11, clWhite);
        QPainter p(&image);
        p.fillRect(QRect(1, 4, 4, 4), Qt::black);
        p.fillRect(QRect(2, 3, 2, 6), Qt::black);
        p.fillRect(QRect(0, 5, 6, 2), Qt::black);
        // Going through one bit per pixel leaves two colours at most, so every ground pixel still
        // equals the clWhite mask exactly.
        return image.convertToFormat(QImage::Format_Mono).convertToFormat(QImage::Format_RGB32);
    }
    case TRxGridPicture::MsArrow: {
        QImage image = Ground(6, 11, clWhite);
        QPainter p(&image);
        // Each column is two pixels shorter than the one before: at i = 0 it covers y 1 to 9, at i
        // = 4 just y 5, which makes a triangle pointing right.
        for (int i = 0; i < 5; ++i)
            p.fillRect(QRect(i, 1 + i, 1, 9 - 2 * i), Qt::black);
        return image.convertToFormat(QImage::Format_Mono).convertToFormat(QImage::Format_RGB32);
    }
    case TRxGridPicture::Blob: {
        QImage image = Ground(18, 14, clOlive);
        QPainter p(&image);
        Sheet(p, QColor(255, 255, 255));
        p.setPen(QColor(0, 0, 128));
        for (int row = 0; row < 3; ++row)
            for (int bit = 0; bit < 4; ++bit)
                p.fillRect(QRect(5 + bit * 2, 5 + row * 3, 1, (row + bit) % 2 ? 2 : 1), QColor(0, 0, 128));
        return image;
    }
    case TRxGridPicture::Memo: {
        QImage image = Ground(18, 14, clOlive);
        QPainter p(&image);
        Sheet(p, QColor(255, 255, 255));
        p.setPen(QColor(128, 128, 128));
        // Text lines at y 4, 6, 8 and 10; the last one stops at x 9 instead of 12, like the end of
        // a paragraph.
        for (int y = 4; y <= 10; y += 2)
            p.drawLine(5, y, y == 10 ? 9 : 12, y);
        return image;
    }
    case TRxGridPicture::Pict: {
        QImage image = Ground(18, 14, clOlive);
        QPainter p(&image);
        p.setPen(Qt::black);
        p.setBrush(QColor(0, 255, 255));
        p.drawRect(1, 1, 15, 11);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 0));
        p.drawEllipse(QPoint(12, 4), 2, 2);
        p.setBrush(QColor(0, 128, 0));
        const QPoint hill[] = {QPoint(2, 12), QPoint(7, 5), QPoint(11, 9), QPoint(13, 7), QPoint(16, 12)};
        p.drawPolygon(hill, 5);
        return image;
    }
    case TRxGridPicture::Ole: {
        QImage image = Ground(18, 14, clOlive);
        QPainter p(&image);
        p.setPen(Qt::black);
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(1, 1, 9, 8);
        p.setBrush(QColor(255, 0, 0));
        p.drawRect(7, 4, 9, 8);
        return image;
    }
    case TRxGridPicture::Data: {
        QImage image = Ground(18, 14, clOlive);
        QPainter p(&image);
        p.setPen(Qt::black);
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(1, 1, 15, 11);
        p.fillRect(QRect(2, 2, 14, 3), QColor(0, 0, 128));
        p.drawLine(1, 8, 16, 8);
        p.drawLine(6, 5, 6, 12);
        p.drawLine(11, 5, 11, 12);
        return image;
    }
    case TRxGridPicture::SmDown: {
        QImage image = Ground(10, 9, clFuchsia);
        QPainter p(&image);
        // Rows shrink from 9 pixels at y 2 to 1 pixel at y 6, so the tip points down. The SmUp
        // case runs the same widths from y 6 up to y 2.
        for (int i = 0; i < 5; ++i)
            p.fillRect(QRect(i, 2 + i, 9 - 2 * i, 1), QColor(64, 64, 64));
        return image;
    }
    case TRxGridPicture::SmUp: {
        QImage image = Ground(10, 9, clFuchsia);
        QPainter p(&image);
        for (int i = 0; i < 5; ++i)
            p.fillRect(QRect(i, 6 - i, 9 - 2 * i, 1), QColor(64, 64, 64));
        return image;
    }
    }
    return {};
}

}  // namespace

// The names are looked up by the enum's numeric value, so their order has to follow the order of
// TRxGridPicture. A new picture needs an entry here and a larger array in RxGridPictureImage.
QString RxGridPictureName(TRxGridPicture picture)
{
    static const char* const names[] = {"DBG_MSDOT", "DBG_MSARROW", "DBG_BLOB", "DBG_MEMO", "DBG_PICT",
                                        "DBG_OLE",   "DBG_DATA",    "DBG_SMDOWN", "DBG_SMUP"};
    return QString::fromLatin1(names[static_cast<int>(picture)]);
}

const QImage& RxGridPictureImage(TRxGridPicture picture)
{
    // Immutable once made: shared by every grid until the program ends.
    static std::array<QImage, 9> images;
    // A null entry means the picture has not been asked for yet; the first request makes it and
    // later ones return the same object, so callers may keep the reference.
    QImage& image = images[static_cast<size_t>(picture)];
    if (image.isNull())
        image = MakePicture(picture);
    return image;
}

// ---- the grid ------------------------------------------------------------------------------------------------------

namespace {

// Runs the platform's handling of an event with one of the grid's own handlers detached, so that it is raised once.
template <typename Handler, typename F>
void Detached(Handler& handler, F&& f)
{
    // The handler is moved out rather than copied, and the scope guard puts it back on every way
    // out of f, an exception included. Without the detour the base grid would raise the event a
    // second time after the grid has raised it itself.
    Handler saved = std::move(handler);
    handler = nullptr;
    auto restore = qScopeGuard([&] { handler = std::move(saved); });
    f();
}

}  // namespace

TRxDBGrid::TRxDBGrid(QWidget* parent) : TCustomDBGrid(parent)
{
    SetPlatformDrawing(false);
    // Qualified with the base class, so the defaults go straight to it and do not pass through the
    // multi-select handling in SetOptionsValue.
    TCustomDBGrid::SetOptionsValue(DefaultOptions);
    m_msIndicators = std::make_unique<TImageList>(6, 11);
    // The order of these two calls fixes the list indexes: 0 is the dot and 1 the arrow, as
    // DrawIndicatorCell expects.
    m_msIndicators->AddMasked(RxGridPictureImage(TRxGridPicture::MsDot), clWhite);
    m_msIndicators->AddMasked(RxGridPictureImage(TRxGridPicture::MsArrow), clWhite);
    m_iniLink.SaveHandler = [this] { IniSave(); };
    m_iniLink.LoadHandler = [this] { IniLoad(); };
}

TRxDBGrid::~TRxDBGrid()
{
    // The handlers capture this, so they are cleared before the storage is detached; nothing done
    // by SetStorage can then call back into a grid that is being destroyed.
    m_iniLink.SaveHandler = nullptr;
    m_iniLink.LoadHandler = nullptr;
    m_iniLink.SetStorage(nullptr);
}

// ---- options

TDBGridOptions TRxDBGrid::GetOptions() const
{
    // The multi-select flag lives in m_multiSelect and is masked out of what SetOptionsValue gives
    // the base, so it has to be merged back in here for callers to see it.
    TDBGridOptions options = TCustomDBGrid::GetOptions();
    options.setFlag(dgMultiSelect, m_multiSelect);
    return options;
}

void TRxDBGrid::SetOptionsValue(TDBGridOptions options)
{
    // The base gets the options without dgMultiSelect, since marking rows is handled in this
    // class; the flag then goes through SetMultiSelect, which also clears the marked rows when it
    // is switched off.
    TCustomDBGrid::SetOptionsValue(options & ~TDBGridOptions(dgMultiSelect));
    SetMultiSelect(options & dgMultiSelect);
}

void TRxDBGrid::SetMultiSelect(bool value)
{
    if (value == m_multiSelect)
        return;
    m_multiSelect = value;
    if (!value)
        SelectedRows().Clear();
    InvalidateGrid();
}

void TRxDBGrid::SetTitleButtons(bool value)
{
    if (value == m_titleButtons)
        return;
    m_titleButtons = value;
    InvalidateTitles();
    // Sends the unchanged options through the base once more. The multi-select flag comes back
    // with its current value, so SetMultiSelect returns early and the marked rows survive.
    SetOptionsValue(GetOptions());
}

void TRxDBGrid::SetShowGlyphs(bool value)
{
    if (value == m_showGlyphs)
        return;
    m_showGlyphs = value;
    InvalidateGrid();
}

void TRxDBGrid::SetDefaultDrawing(bool value)
{
    m_defaultDrawing = value;
    InvalidateGrid();
}

void TRxDBGrid::SetRowsHeight(int value)
{
    if (value == DefaultRowHeight())
        return;
    SetDefaultRowHeight(value);
    // The title row is kept two pixels higher than the data rows: a height of 20 gives a title of
    // 22.
    if (Options() & dgTitles)
        SetTitleRowHeight(value + 2);
    updateGeometries();
}

// ---- frozen columns

int TRxDBGrid::FixedCols() const
{
    // The base count includes the indicator column, which callers do not count as frozen. While
    // the link is inactive the remembered wish is returned instead.
    return DataLink().Active() ? FixedColCount() - IndicatorOffset() : m_storedFixedCols;
}

// Counts data columns without the indicator; negative values become 0. The value is applied to the
// grid only with an active link, after loading and with more than one data column. Otherwise it is
// just remembered, and LinkActive or LayoutChanged applies it later.
void TRxDBGrid::SetFixedCols(int value)
{
    const int offset = IndicatorOffset();
    int v = std::max(value, 0) + offset;
    if (DataLink().Active() && !Loading() && ColCount() > offset + 1) {
        // Leaves at least one column that can scroll. With an indicator offset of 1, four columns
        // and a value of 5, v falls from 6 to 3 and 2 is stored.
        v = std::min(v, ColCount() - 1);
        SetFixedColCount(v);
    }
    m_storedFixedCols = v - offset;
}

// Skips columns of zero width after the frozen ones, as the cursor would be invisible there. If
// all of them are hidden, the first position after the frozen columns is returned, which may equal
// ColCount(), so callers that set the column need an upper limit.
int TRxDBGrid::FirstDataColumn() const
{
    const int start = FixedCols() + IndicatorOffset();
    for (int col = start; col < ColCount(); ++col)
        if (ColWidth(col) > 0)
            return col;
    return start;
}

int TRxDBGrid::TitleRowCount() const { return (Options() & dgTitles) ? 1 : 0; }

void TRxDBGrid::KeepCurrentOutOfFrozen()
{
    if (!DataLink().Active() || FixedCols() <= 0)
        return;
    // Moves the cursor right when it stands in a frozen column and leaves it alone otherwise. The
    // limit of ColCount() - 1 covers the case where FirstDataColumn() finds no visible column.
    SetCol(std::min(std::max(FirstDataColumn(), Col()), ColCount() - 1));
}

void TRxDBGrid::LinkActive(bool active)
{
    TCustomDBGrid::LinkActive(active);
    // Has to follow the base call: the stored count takes effect only once the link is active, and
    // the cursor can be checked only against the count then in force.
    SetFixedCols(m_storedFixedCols);
    KeepCurrentOutOfFrozen();
}

void TRxDBGrid::LayoutChanged()
{
    TCustomDBGrid::LayoutChanged();
    // Reapplies the remembered count after the base has processed the new layout, then moves the
    // cursor out if it ended up in a frozen column.
    SetFixedCols(m_storedFixedCols);
    KeepCurrentOutOfFrozen();
}

void TRxDBGrid::ColWidthsChanged()
{
    TCustomDBGrid::ColWidthsChanged();
    // A width change can hide or show a column and so shift FirstDataColumn().
    KeepCurrentOutOfFrozen();
}

// ---- glyphs and editor

std::optional<TRxGridPicture> TRxDBGrid::FieldGlyphIndex(const TField* field) const
{
    if (!m_showGlyphs || !field)
        return std::nullopt;
    // A field with handlers for both reading and writing its text can be edited as text in a
    // writable grid, so it gets no picture whatever its type.
    if (!ReadOnly() && field->CanModify() && field->OnGetText && field->OnSetText)
        return std::nullopt;
    switch (field->DataType()) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftTypedBinary: case ftOraBlob: return TRxGridPicture::Blob;
    case ftMemo: case ftFmtMemo: case ftOraClob: return TRxGridPicture::Memo;
    case ftGraphic: return TRxGridPicture::Pict;
    case ftParadoxOle: case ftDBaseOle: return TRxGridPicture::Ole;
    case ftCursor: case ftReference: case ftDataSet: return TRxGridPicture::Data;
    default: return std::nullopt;
    }
}

bool TRxDBGrid::CanEditShow() const
{
    if (!TCustomDBGrid::CanEditShow())
        return false;
    TField* field = SelectedField();
    // A picture cell has no text to edit, so it is refused before OnShowEditor is asked.
    if (FieldGlyphIndex(field))
        return false;
    bool allow = true;
    if (OnShowEditor)
        OnShowEditor(const_cast<TRxDBGrid*>(this), field, allow);
    return allow;
}

void TRxDBGrid::EditChanged()
{
    if (OnEditChange)
        OnEditChange(this);
}

// ---- selection

void TRxDBGrid::DropSelection()
{
    if (m_multiSelect) {
        if (ClearSelection)
            SelectedRows().Clear();
        m_selecting = false;
    }
}

// Moves the cursor by distance records and adjusts the marked rows. With Shift held, the first
// step sets an anchor; later steps away from it mark rows and steps back towards it unmark them.
// Without Shift the range ends. Marking needs an active link, because it reads bookmarks.
void TRxDBGrid::ExtendSelection(int distance, Qt::KeyboardModifiers shift)
{
    BeginUpdate();
    auto end = qScopeGuard([this] { EndUpdate(); });
    TDataSet* dataSet = DataSet();
    const bool mark = m_multiSelect && DataLink().Active();
    bool selectAfter = false;
    if (mark) {
        if (!(shift & Qt::ShiftModifier)) {
            DropSelection();
        } else if (m_selecting) {
            const int order = SelectedRows().Compare(dataSet->GetBookmark(), m_anchor);
            // The cursor is heading back to the anchor, so the row being left is unmarked and the
            // next one is marked already. With the anchor on record 5 and the cursor on 7, a step
            // up unmarks 7 and lands on 6.
            if ((order < 0 && distance > 0) || (order > 0 && distance < 0))
                SelectedRows().SetCurrentRowSelected(false);
            else
                selectAfter = true;
        } else {
            // The first step with Shift marks the starting row too, so the range includes the row
            // it began on.
            m_anchor = dataSet->GetBookmark();
            SelectedRows().SetCurrentRowSelected(true);
            m_selecting = true;
            selectAfter = true;
        }
    }
    if (dataSet)
        MoveBy(distance);
    // Has to come after MoveBy, since it marks whichever record is current by then.
    if (selectAfter)
        SelectedRows().SetCurrentRowSelected(true);
}

// No key event is at hand here, so the Shift state is read from the application.
void TRxDBGrid::SelectPrior() { ExtendSelection(-1, QGuiApplication::keyboardModifiers()); }

void TRxDBGrid::SelectNext()
{
    ExtendSelection(1, QGuiApplication::keyboardModifiers());
    TDataSet* dataSet = DataSet();
    // Eof is set by trying to move past the last record, not by merely reaching it, so a new
    // record is appended only on the step beyond the end, and only if the grid and the data set
    // allow editing.
    if (dataSet && dataSet->Eof() && dataSet->CanModify() && !ReadOnly() && (Options() & dgEditing))
        dataSet->Append();
}

// Works out in advance where Tab will go, without moving the cursor; the base grid does the move
// afterwards. Its one effect is to drop the selection when the walk passes the end of the row,
// since the cursor then leaves the record.
void TRxDBGrid::TabSelection(bool forward)
{
    if (!m_multiSelect || !DataLink().Active())
        return;
    const int start = Col();
    int col = start;
    // The guard bounds the walk should no column be a tab stop.
    for (int guard = 0; guard <= ColCount(); ++guard) {
        if (forward) {
            // With an offset of 1 and four columns, Tab in column 3 makes col 4, so the selection
            // is dropped and the walk goes on from column 1.
            if (++col >= ColCount()) {
                DropSelection();
                col = IndicatorOffset();
            }
        } else {
            if (--col < IndicatorOffset()) {
                DropSelection();
                col = ColCount() - 1;
            }
        }
        if (col == start || TabStop(col))
            break;
    }
}

// Returns true at once when dgConfirmDelete is off. A single marked row gets the same question as
// none, because one record goes either way.
bool TRxDBGrid::ConfirmDeletion()
{
    const QString question = SelectedRows().Count() >= 2 ? QStringLiteral("Delete all selected records?")
                                                          : QStringLiteral("Delete record?");
    if (!(Options() & dgConfirmDelete))
        return true;
    MessageBoxes::Request request;
    request.caption = QStringLiteral("Confirm");
    request.text = question;
    request.icon = MessageBoxes::Icon::Question;
    request.buttons = {MessageBoxes::mrYes, MessageBoxes::mrNo};
    request.parent = this;
    return MessageBoxes::Show(request) == MessageBoxes::mrYes;
}

// ---- keys

void TRxDBGrid::PlatformKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    Detached(OnKeyDown, [&] { TCustomDBGrid::KeyDown(key, shift); });
}

// The grid's own OnKeyDown runs first and can swallow the key by setting it to 0. The order of the
// tests below matters: Ctrl combinations are settled first, then the frozen column cases, then the
// keys that move or end the selection. Setting key to 0 marks it as used.
void TRxDBGrid::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    if (key == 0 || !DataLink().Active())
        return;
    TDataSet* dataSet = DataSet();
    const bool rowSelect = Options() & dgRowSelect;
    if (shift & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home: case Qt::Key_Up:
        case Qt::Key_Down:
            // These keys can jump to another record, so the selection is dropped before the base
            // grid moves.
            DropSelection();
            return PlatformKeyDown(key, shift);
        case Qt::Key_Left:
            // With frozen columns the leftmost place for the cursor is the first visible column
            // after them.
            if (FixedCols() >= 1) {
                SetCol(FirstDataColumn());
                key = 0;
                return;
            }
            return PlatformKeyDown(key, shift);
        case Qt::Key_Delete:
            if (!ReadOnly() && dataSet->CanModify() && !DataSetIsEmpty(dataSet)) {
                // Used up before the question is asked, so answering No does not pass the key on
                // to the base grid.
                key = 0;
                if (ConfirmDeletion()) {
                    // Marked rows take precedence over the current record, which is deleted alone
                    // only when none are marked.
                    if (SelectedRows().Count() > 0)
                        SelectedRows().Delete();
                    else
                        dataSet->Delete();
                }
                return;
            }
            return PlatformKeyDown(key, shift);
        default:
            return PlatformKeyDown(key, shift);
        }
    }
    const bool browsing = dataSet->State() == dsBrowse;
    const int dataColumns = Columns().Count();
    if (key == Qt::Key_Home && FixedCols() > 0 && dataColumns > 1 && !rowSelect) {
        SetCol(FirstDataColumn());
        key = 0;
        return;
    }
    // Swallowed at the first scrolling column, as one more step left would enter the frozen ones.
    if (key == Qt::Key_Left && FixedCols() > 0 && !rowSelect && Col() <= FirstDataColumn()) {
        key = 0;
        return;
    }
    // Up and Down extend the selection only while browsing; during an edit or insert they fall
    // through to the base grid.
    if (key == Qt::Key_Up && browsing) {
        ExtendSelection(-1, shift);
        key = 0;
        return;
    }
    if (key == Qt::Key_Down && browsing) {
        ExtendSelection(1, shift);
        if (dataSet->Eof() && dataSet->CanModify() && !ReadOnly() && (Options() & dgEditing))
            dataSet->Append();
        key = 0;
        return;
    }
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && rowSelect) {
        DropSelection();
        return PlatformKeyDown(key, shift);
    }
    if ((key == Qt::Key_End || key == Qt::Key_Home) && (dataColumns == 1 || rowSelect)) {
        DropSelection();
        return PlatformKeyDown(key, shift);
    }
    if (key == Qt::Key_Escape || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        DropSelection();
        return PlatformKeyDown(key, shift);
    }
    if (key == Qt::Key_Insert && dataSet->CanModify() && !ReadOnly() && (Options() & dgEditing)) {
        DropSelection();
        return PlatformKeyDown(key, shift);
    }
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(shift & Qt::AltModifier)) {
        // Qt reports Shift+Tab as Key_Backtab, so either that key or the Shift modifier means
        // backwards.
        TabSelection(!(shift & Qt::ShiftModifier) && key != Qt::Key_Backtab);
        return PlatformKeyDown(key, shift);
    }
    PlatformKeyDown(key, shift);
}

// ---- mouse

bool TRxDBGrid::AcquireFocus()
{
    if (focusPolicy() == Qt::NoFocus || !isEnabled())
        return true;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // Without an active window nothing can hold the focus; the press still counts then.
    if (!isActiveWindow())
        return true;
    QWidget* focus = QApplication::focusWidget();
    return focus == this || (focus && focus == InplaceEditor());
}

// Gives the data column under a point in the title row, and -1 elsewhere. As -1 is also the idle
// value of m_pressedCol, callers have to check that one separately.
int TRxDBGrid::ColumnAtTitle(int x, int y) const
{
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.Y < 0 || cell.Y >= TitleRowCount())
        return -1;
    return RawToDataColumn(cell.X);
}

void TRxDBGrid::PlatformMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    Detached(OnMouseDown, [&] { TCustomDBGrid::MouseDown(button, shift, x, y); });
}

// Sorts a press into column sizing, title button, frozen column or ordinary cell, and then updates
// the marked rows. A double click, a sizing press and a left press on a title button each return
// early, so they skip the OnMouseDown call and the selection code at the end.
void TRxDBGrid::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (!AcquireFocus())
        return;
    if (DoubleClickPress()) {
        if (button == Qt::LeftButton) {
            DblClick();
            return;
        }
    }
    // Tested before the title buttons, so that pressing on the border between two titles sizes the
    // column instead of pushing a button.
    if (IsSizingBorder(x, y)) {
        PlatformMouseDown(button, shift, x, y);
        return;
    }
    const TGridCoord cell = MouseCoord(x, y);
    const bool inTitle = cell.Y >= 0 && cell.Y < TitleRowCount();
    // Owns the replacement event for the whole press, because the pending event is a bare pointer;
    // it is withdrawn below before this object goes away.
    std::unique_ptr<QMouseEvent> swapped;
    if (m_titleButtons && DataLink().Active() && inTitle && cell.X >= IndicatorOffset()) {
        if (button == Qt::RightButton && (Options() & dgColumnResize)) {
            // Treated as a left press, so that the right button drags or sizes the column.
            m_swapButtons = true;
            SetMouseCapture(true);
            if (QMouseEvent* e = PendingMouseEvent()) {
                swapped = std::make_unique<QMouseEvent>(e->type(), e->position(), e->scenePosition(),
                                                        e->globalPosition(), Qt::LeftButton,
                                                        e->buttons() | Qt::LeftButton, e->modifiers());
                SetPendingMouseEvent(swapped.get());
            }
            button = Qt::LeftButton;
        } else if (button == Qt::LeftButton) {
            // A press beyond the last column, or one that OnCheckButton refuses, only beeps. An
            // accepted one captures the mouse, so the release is noticed even outside the grid.
            bool enabled = true;
            const int aCol = cell.X - IndicatorOffset();
            if (aCol < 0 || aCol >= Columns().Count())
                enabled = false;
            else if (OnCheckButton)
                OnCheckButton(this, aCol, Columns().Items(aCol)->Field(), enabled);
            if (enabled) {
                SetMouseCapture(true);
                m_tracking = true;
                m_pressedCol = aCol;
                TrackButton(x, y);
            } else {
                SystemBeep();
            }
            return;
        }
    }
    // Frozen columns: the press moves the record, never into the frozen column.
    if (cell.X < FixedCols() + IndicatorOffset() && cell.X >= IndicatorOffset() && DataLink().Active()
        && !inTitle) {
        if (IndicatorOffset())
            PlatformMouseDown(button, shift, 1 + CellRect(0, TitleRowCount()).left(), y);
        else if (cell.Y >= TitleRowCount() && cell.Y != Row())
            MoveBy(cell.Y - Row());
    } else {
        PlatformMouseDown(button, shift, x, y);
    }
    if (swapped)
        SetPendingMouseEvent(nullptr);
    // Gets the original coordinates even if the press was redirected to the indicator, but a right
    // press on a title that was swapped arrives as a left one.
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
    // With column sizing on, a press on a title leaves the marked rows as they are.
    if ((Options() & dgColumnResize) && inTitle)
        return;
    if (button == Qt::LeftButton && m_multiSelect && DataLink().Active()) {
        // Forgets the anchor, so the next Shift step starts a new range from the row just pressed.
        // Ctrl toggles this row and keeps the others; a plain press clears them all and marks this
        // row if ClearSelection is set.
        m_selecting = false;
        if (shift & Qt::ControlModifier) {
            SelectedRows().SetCurrentRowSelected(!SelectedRows().CurrentRowSelected());
        } else {
            SelectedRows().Clear();
            if (ClearSelection)
                SelectedRows().SetCurrentRowSelected(true);
        }
    }
}

// Shows the title as pressed only while the pointer is over the title where the press began, and
// repaints the titles only when that changes, so moving within one title costs nothing.
void TRxDBGrid::TrackButton(int x, int y)
{
    const TGridCoord cell = MouseCoord(x, y);
    const bool pressed = rect().contains(x, y) && ColumnAtTitle(x, y) == m_pressedCol && m_pressedCol >= 0
                         && cell.Y >= 0 && cell.Y < TitleRowCount();
    if (pressed != m_pressedLook) {
        m_pressedLook = pressed;
        InvalidateTitles();
    }
}

void TRxDBGrid::StopTracking()
{
    if (!m_tracking)
        return;
    // A point outside the grid forces the raised look. m_pressedCol is left set; with m_tracking
    // off, MouseUp does not treat the release as a click.
    TrackButton(-1, -1);
    m_tracking = false;
    SetMouseCapture(false);
}

// During a title press the base grid is left out, so that it starts no selection or drag, and
// OnMouseMove is raised here instead. A drag with the swapped right button is presented as one
// with the left button held.
void TRxDBGrid::MouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    if (m_tracking)
        TrackButton(x, y);
    std::unique_ptr<QMouseEvent> swapped;
    if (m_swapButtons && PendingMouseEvent()) {
        QMouseEvent* e = PendingMouseEvent();
        swapped = std::make_unique<QMouseEvent>(e->type(), e->position(), e->scenePosition(), e->globalPosition(),
                                                Qt::NoButton, e->buttons() | Qt::LeftButton, e->modifiers());
        SetPendingMouseEvent(swapped.get());
    }
    if (!m_tracking)
        TCustomDBGrid::MouseMove(shift, x, y);
    else if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TRxDBGrid::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    std::unique_ptr<QMouseEvent> swapped;
    if (m_tracking && m_pressedCol >= 0) {
        const TGridCoord cell = MouseCoord(x, y);
        // Like any push button, the title counts as clicked only if the release is over the one
        // that was pressed.
        const bool counts = rect().contains(x, y) && cell.Y >= 0 && cell.Y < TitleRowCount()
                            && ColumnAtTitle(x, y) == m_pressedCol;
        const int pressed = m_pressedCol;
        // Tracking ends and m_pressedCol is reset before OnTitleBtnClick runs, so the handler
        // finds the grid at rest; the pressed column is kept in a local for the call.
        StopTracking();
        m_pressedCol = -1;
        if (counts && DataLink().Active()) {
            const int aCol = cell.X - IndicatorOffset();
            if (aCol >= 0 && aCol < Columns().Count() && OnTitleBtnClick)
                OnTitleBtnClick(this, pressed, Columns().Items(pressed)->Field());
        }
    } else if (m_swapButtons) {
        m_swapButtons = false;
        SetMouseCapture(false);
        // Completes the swap begun in MouseDown: the right release must look like a left one to
        // end the drag or sizing that the base grid started.
        if (button == Qt::RightButton) {
            button = Qt::LeftButton;
            if (QMouseEvent* e = PendingMouseEvent()) {
                swapped = std::make_unique<QMouseEvent>(e->type(), e->position(), e->scenePosition(),
                                                        e->globalPosition(), Qt::LeftButton, e->buttons(),
                                                        e->modifiers());
                SetPendingMouseEvent(swapped.get());
            }
        }
    }
    TCustomDBGrid::MouseUp(button, shift, x, y);
}

void TRxDBGrid::WheelMove(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal turn is left for the parent widget.
    if (delta == 0) {
        event->ignore();
        return;
    }
    bool handled = false;
    const auto& handler = delta < 0 ? OnMouseWheelDown : OnMouseWheelUp;
    if (handler)
        handler(this, event->modifiers(), event->position().toPoint(), handled);
    // Moves one record per event however large the turn: -240 still gives one step down. MoveBy
    // returns the distance really moved, so at either end of the data the result is 0 and the
    // event is not accepted.
    if (!handled && AcquireFocus() && DataLink().Active())
        handled = DataSet()->MoveBy(delta < 0 ? 1 : -1) != 0;
    event->setAccepted(handled);
}

void TRxDBGrid::TopLeftChanged()
{
    if ((Options() & dgRowSelect) && m_defaultDrawing)
        InvalidateRow(CurrentDataRow());
    TCustomDBGrid::TopLeftChanged();
    // After scrolling, another title may lie under the pointer, so a running title press is
    // cancelled.
    StopTracking();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

// ---- drawing

bool TRxDBGrid::HighlightCell(int dataCol, int dataRow, TGridDrawState state) const
{
    // Marked rows are highlighted whatever the cell's own state says.
    if (IsRowSelected(dataRow))
        return true;
    return TCustomDBGrid::HighlightCell(dataCol, dataRow, state);
}

// Lets an event change the font and background of a cell. OnGetCellProps is asked only if
// OnGetCellParams is not set. On highlighted cells its other font changes, such as bold, still
// apply.
void TRxDBGrid::GetCellParams(TField* field, TCellFont& font, TColor& background, bool highlight)
{
    if (OnGetCellParams) {
        OnGetCellParams(this, field, font, background, highlight);
    } else if (OnGetCellProps) {
        if (!highlight) {
            OnGetCellProps(this, field, font, background);
        } else {
            // The highlight colours stay: the event's background and font colour are thrown away.
            TColor scratch = background;
            const TColor fontColor = font.Color;
            OnGetCellProps(this, field, font, scratch);
            font.Color = fontColor;
        }
    }
}

// Settles the colours first, then paints the text or picture, then runs the base's cell drawing,
// and finally draws the focus frame. The order matters, since each step paints over the one
// before.
void TRxDBGrid::DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state)
{
    TGridCanvas& canvas = Canvas();
    TField* field = column ? column->Field() : nullptr;
    const bool highlight = (state & gdSelected) && ((Options() & dgAlwaysShowSelection) || hasFocus());
    TColor background = canvas.BrushColor;
    // The canvas font is passed by reference, so what the event changes is in force for the
    // drawing that follows. Marked rows count as highlighted even without the focus.
    GetCellParams(field, canvas.Font, background, highlight || IsRowSelected(PaintingRow()));
    canvas.BrushColor = background;
    if (m_defaultDrawing && canvas.Painter) {
        const auto glyph = FieldGlyphIndex(field);
        if (!glyph) {
            DefaultDrawColumnCell(rect, dataCol, column, state);
        } else {
            QPainter& p = *canvas.Painter;
            p.fillRect(rect, ColorToQColor(canvas.BrushColor, &palette()));
            const QImage& image = RxGridPictureImage(*glyph);
            // Centres the picture: 18 pixels in a cell 64 wide start 23 pixels in. The clip keeps
            // a picture larger than its cell from spilling into the neighbours.
            const int x = rect.left() + (rect.width() - image.width()) / 2;
            const int y = rect.top() + (rect.height() - image.height()) / 2;
            p.save();
            p.setClipRect(rect);
            DrawBitmapMasked(p, x, y, image, clOlive);
            p.restore();
        }
    }
    if (Columns().State() == csDefault)
        TCustomDBGrid::DrawDataCell(rect, field, state);
    TCustomDBGrid::DrawColumnCell(rect, dataCol, column, state);
    // Skipped when whole rows are selected, as PaintOverCells then draws one frame for the row.
    if (m_defaultDrawing && highlight && !(Options() & dgRowSelect) && hasFocus() && canvas.Painter)
        DrawFocusRectangle(*canvas.Painter, rect);
}

void TRxDBGrid::DrawIndicatorCell(QPainter& painter, const QRect& rect, int dataRow)
{
    // Marked rows get their own indicator only while browsing; in other states the base grid draws
    // its usual one.
    if ((Options() & dgIndicator) && m_multiSelect && DataLink().Active() && DataSet()->State() == dsBrowse
        && IsRowSelected(dataRow)) {
        painter.fillRect(rect, ColorToQColor(FixedColor(), &palette()));
        DrawEdgeBorder(painter, rect, ebRaisedInner, &palette());
        const int index = dataRow == CurrentDataRow() ? 1 : 0;
        const int w = m_msIndicators->Width(), h = m_msIndicators->Height();
        // Placed two pixels from the right edge: in a cell 12 wide the 6 pixel image starts at 4.
        int x = rect.left() + rect.width() - w - 2;
        if (layoutDirection() == Qt::RightToLeft)
            x += 1;
        const int y = (rect.top() + rect.top() + rect.height() - h) / 2;
        m_msIndicators->Draw(painter, x, y, index);
        return;
    }
    TCustomDBGrid::DrawIndicatorCell(painter, rect, dataRow);
}

// Draws the title itself when there are title buttons or frozen columns, and leaves it to the base
// grid otherwise. The steps build on each other: OnGetBtnParams may change font, colour and
// marker, the border then narrows the text area, and the marker takes its share before the caption
// is shortened.
void TRxDBGrid::DrawTitleCell(QPainter& painter, const QRect& rect, int col)
{
    if (!(m_titleButtons || FixedCols() > 0) || !(Options() & dgTitles)) {
        TCustomDBGrid::DrawTitleCell(painter, rect, col);
        return;
    }
    const int dataCol = col - IndicatorOffset();
    TColumn* column = Columns().Items(dataCol);
    if (!column || !column->Showing())
        return;
    painter.setPen(ColorToQColor(clWindowFrame, &palette()));
    QRect titleRect = rect;
    QRect textRect = titleRect;
    const bool lastFrozen = dataCol == FixedCols() - 1;
    if ((Options() & dgColLines || m_titleButtons) && lastFrozen) {
        // The last frozen column draws its own right edge if no visible column follows to mark the
        // boundary.
        TColumn* next = Columns().Items(dataCol + 1);
        if (!next || !next->Showing())
            painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    }
    const bool down = m_pressedLook && m_titleButtons && m_pressedCol == dataCol;
    TCellFont font = TitleFont();
    if (column->Title().Font)
        font.Font = *column->Title().Font;
    // clBtnFace stands for a title without a colour of its own, which then follows the grid's
    // fixed colour.
    TColor brush = column->Title().Color == clBtnFace ? FixedColor() : column->Title().Color;
    TSortMarker marker = sortMarkerNone;
    if (m_titleButtons && column->Field() && OnGetBtnParams)
        OnGetBtnParams(this, column->Field(), font, brush, marker, down);
    painter.fillRect(titleRect, ColorToQColor(brush, &palette()));
    if (m_titleButtons || ((Options() & dgColLines) && (Options() & dgRowLines)))
        textRect = DrawEdgeBorder(painter, titleRect, down ? ebSunkenInner : ebRaisedInner, &palette());
    if (down)
        textRect.setTopLeft(textRect.topLeft() + QPoint(1, 1));
    // Without an active link the title keeps its frame and background but shows neither caption
    // nor marker.
    if (!DataLink().Active())
        return;
    const QImage* markerImage = nullptr;
    if (marker == sortMarkerDown)
        markerImage = &RxGridPictureImage(TRxGridPicture::SmDown);
    else if (marker == sortMarkerUp)
        markerImage = &RxGridPictureImage(TRxGridPicture::SmUp);
    // A marker 10 pixels wide reserves 16, leaving 64 for the caption in an area of 80. In
    // right-to-left layout the reserved strip is on the left.
    const int reserved = markerImage ? markerImage->width() + 6 : 1;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect captionRect = textRect;
    captionRect.setWidth(std::max(0, textRect.width() - reserved));
    if (rtl)
        captionRect.moveLeft(textRect.left() + reserved);
    painter.setFont(font.Font);
    painter.setPen(ColorToQColor(font.Color, &palette()));
    painter.setBrush(ColorToQColor(brush, &palette()));
    const QString caption = ShortenText(column->Title().Caption(), QFontMetrics(font.Font), captionRect.width());
    DrawGridCellText(painter, col, 0, caption, captionRect, column->Title().Alignment, vaCenter, rtl);
    if (markerImage) {
        const int textRight = textRect.left() + textRect.width();
        int x = rtl ? textRect.left() + 3 : textRight - markerImage->width() - 3;
        if (down && !rtl)
            x += 1;
        const int y = (textRect.top() + textRect.top() + textRect.height() - markerImage->height()) / 2;
        const QRect markerRect(x, y, markerImage->width(), markerImage->height());
        // A marker that does not fit with a pixel to spare on each side is left out: in an area 12
        // wide starting at 0, x would be -1.
        if (textRect.adjusted(1, 1, -1, -1).contains(markerRect))
            DrawBitmapMasked(painter, x, y, *markerImage, clFuchsia);
    }
}

void TRxDBGrid::PaintOverCells(QPainter& painter)
{
    TCustomDBGrid::PaintOverCells(painter);
    // With whole rows selected the current row gets one focus frame around all its cells (the frozen ones draw
    // their part of it).
    if ((Options() & dgRowSelect) && m_defaultDrawing && hasFocus()) {
        const int row = CurrentDataRow();
        if (row >= 0) {
            // Ends at the last column rather than at the edge of the viewport: columns 500 long
            // scrolled by 120 give a frame 380 wide.
            const QRect r(0, rowViewportPosition(row), horizontalHeader()->length() - horizontalOffset(),
                          rowHeight(row));
            painter.setPen(ColorToQColor(clWindowText, &palette()));
            DrawFocusRectangle(painter, r);
        }
    }
}

// ---- layout storage

QString TRxDBGrid::LayoutSection() const
{
    const QString prefix = m_iniLink.SectionPrefix();
    if (Columns().State() == csCustomized)
        return prefix + DefaultStorageSection(this);
    if (!prefix.isEmpty() && DataSet())
        return prefix + DataSetSection(DataSet());
    return {};
}

void TRxDBGrid::IniSave()
{
    const TStoreRef store = m_iniLink.StoreObject();
    // A grid without a name is not stored, because the name is part of each column's key. IniLoad
    // applies the same test.
    if (objectName().isEmpty() || store.IsNull())
        return;
    StoreLayout(store, LayoutSection());
}

void TRxDBGrid::IniLoad()
{
    const TStoreRef store = m_iniLink.StoreObject();
    if (objectName().isEmpty() || store.IsNull())
        return;
    LoadLayout(store, LayoutSection());
}

void TRxDBGrid::StoreLayout(const TStoreRef& store, const QString& section)
{
    if (!DataSource() || !DataSet())
        return;
    if (Columns().State() == csCustomized)
        StoreColumnLayout(store, section);
    else
        StoreFieldLayout(DataSet(), store, section);
}

void TRxDBGrid::StoreColumnLayout(const TStoreRef& store, const QString& section)
{
    const QString s = section.isEmpty() ? DefaultStorageSection(this) : section;
    // Emptied first, so that entries of columns since removed do not remain.
    StoreEraseSection(store, s);
    for (int i = 0; i < Columns().Count(); ++i) {
        const TColumn* column = Columns().Items(i);
        // Each column is written as index and width under the grid and field name: "2,80" means
        // third place, 80 pixels wide.
        StoreWriteString(store, s, QStringLiteral("%1.%2").arg(objectName(), column->FieldName()),
                         QStringLiteral("%1,%2").arg(column->Index()).arg(column->Width()));
    }
}

void TRxDBGrid::LoadLayout(const TStoreRef& store, const QString& section)
{
    if (!DataSource() || !DataSet())
        return;
    BeginUpdate();
    auto end = qScopeGuard([this] { EndUpdate(); });
    if (Columns().State() == csCustomized)
        LoadColumnLayout(store, section);
    else
        LoadFieldLayout(DataSet(), store, section, false);
    // Runs while updates are still held back, so the frozen columns and the cursor are put right
    // before the guard ends the update.
    LayoutChanged();
}

// Works in two passes. The first reads widths and wanted places, the second moves the columns;
// moving them while reading would change the Index() that later columns fall back on.
void TRxDBGrid::LoadColumnLayout(const TStoreRef& store, const QString& section)
{
    const QString s = section.isEmpty() ? DefaultStorageSection(this) : section;
    static const TCharSet delims{u' ', u','};
    // Takes the nth word as a number and falls back to the current value if it is missing or
    // malformed, so a damaged entry changes nothing.
    auto number = [](const QString& value, int n, int current) {
        bool ok = false;
        const int v = NthWord(n, value, delims).trimmed().toInt(&ok);
        return ok ? v : current;
    };
    std::vector<std::pair<TColumn*, int>> places;
    for (int i = 0; i < Columns().Count(); ++i) {
        TColumn* column = Columns().Items(i);
        const QString value = StoreReadString(store, s, QStringLiteral("%1.%2").arg(objectName(), column->FieldName()),
                                              QString());
        int index = column->Index();
        if (!value.isEmpty()) {
            index = number(value, 1, index);
            column->SetWidth(number(value, 2, column->Width()));
        }
        places.emplace_back(column, index);
    }
    // Filling places from left to right keeps the columns already placed where they are. For A, B,
    // C with wanted places 2, 0, 1 the order goes to B A C and then B C A. If two columns want the
    // same place, the first one gets it; a place outside the range is ignored.
    for (int i = 0; i < static_cast<int>(places.size()); ++i) {
        for (const auto& [column, index] : places) {
            if (index == i) {
                column->SetIndex(i);
                break;
            }
        }
    }
}
