/*
 * Runs the grid in which grades, notes, debts and credits are entered: the data kind decides which
 * record a cell holds, the layout kind where its subject and component headers sit. Enter goes
 * through KeyPress to MoveBy, which steps past locked cells and hands the first free one to
 * FocusCell. SelectCell asks the base class and, if allowed, clears a refusal and refreshes help
 * line and highlight. ShowRefusal leaves state that DrawCell paints until ClearRefusal drops it.
 * Both kinds and the header counts must be set before the captions, moves and drawing that read
 * them.
 */
#include "grading/qovUSGGrid.h"

#include "grading/qovUHeaders.h"
#include "grading/qovUUtil.h"
#include "platform/Color.h"
#include "platform/FormatSettings.h"
#include "platform/ui/Beep.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace {

// Kinds 0 to 4 keep a TRecVot in their data cells; the callers rely on this to choose the record
// type they ask for.
bool IsGradeKind(int kind)
{
    return kind >= 0 && kind <= 4;
}

}  // namespace

TqurStringGrid::TqurStringGrid(QWidget* parent) : TStringGrid(parent)
{
    SetOptions(Options() | goEditing);
    m_fontColor = palette().color(QPalette::WindowText);
}

TqurStringGrid::~TqurStringGrid() = default;

void TqurStringGrid::SetnNomeDim(int width)
{
    m_nNomeDim = width;
    SetColWidths(0, width);
    if (WidenToTexts)
        FitColumnWidth(0);
}

void TqurStringGrid::SetnColDim(int width)
{
    // Kind 8 ignores the setting: the stored nColDim keeps its old value, as do the columns.
    if (m_tipoDati == 8)
        return;
    m_nColDim = width;
    SetColWidths(1, ColCount() - 1, width);
    if (WidenToTexts)
        FitColumnWidths();
}

void TqurStringGrid::FitColumnWidths()
{
    for (int c = 0; c < ColCount(); ++c)
        FitColumnWidth(c);
}

// With a widest text of 40 pixels the column needs 46, so one of 18 grows to 46 and one of 60
// stays. A column outside the grid is ignored.
void TqurStringGrid::FitColumnWidth(int col, const QStringList& more)
{
    if (col < 0 || col >= ColCount())
        return;
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int r = 0; r < RowCount(); ++r)
        widest = std::max(widest, metrics.horizontalAdvance(Cells(col, r)));
    for (const QString& text : more)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // The cell's text starts 2 pixels in and keeps one free at its right, beside the grid line.
    const int needed = widest + 6;
    if (needed > ColWidths(col))
        SetColWidths(col, needed);
}

void TqurStringGrid::SetnRowDim(int height)
{
    m_nRowDim = height;
    SetRowHeights(0, RowCount() - 1, height);
}

void TqurStringGrid::SetGridFont(const TQzFont& font)
{
    // The font must be in place before FitColumnWidths, which measures with font(). The colour is
    // kept in a member as well, because DrawCell fills locked cells with it.
    setFont(font.Font);
    m_fontColor = ColorToQColor(font.Color, &palette());
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_fontColor);
    pal.setColor(QPalette::Text, m_fontColor);
    setPalette(pal);
    if (WidenToTexts)
        FitColumnWidths();
    InvalidateGrid();
}

// Rewrites subject captions from the records in the header cells, so switching forms loses
// nothing: 0 gives the user code, 1 the short and 2 the long description. Another form is stored
// but leaves the texts as they are. The kinds rejected at the top keep both their captions and the
// stored form.
void TqurStringGrid::SetDescrRow1(int form)
{
    if (m_tipoDati == 6 || m_tipoDati == 8 || m_tipoDati == 9
        || (m_tipoCar == 2 && (m_tipoDati == 5 || m_tipoDati == 7)))
        return;
    m_descrRow1 = form;
    auto text = [form](const TRecMat& m) -> std::optional<QString> {
        switch (form) {
        case 0: return m.sMatCodUser;
        case 1: return m.sMatSDesc;
        case 2: return m.sMatLDesc;
        default: return std::nullopt;
        }
    };
    auto rewrite = [&](int col, int row) {
        if (auto m = Objects<TRecMat>(col, row))
            if (auto t = text(*m))
                SetCells(col, row, *t);
    };
    if (m_tipoCar == 0 || m_tipoCar == 2) {
        for (int c = nColIntest; c < ColCount(); ++c)
            rewrite(c, 0);
    } else if (m_tipoCar == 1) {
        for (int r = nRowIntest; r < RowCount(); ++r)
            rewrite(0, r);
    } else if (m_tipoCar == 3) {
        for (int r = nRowIntest; r < RowCount(); ++r)
            rewrite(1, r);
    }
}

void TqurStringGrid::SetDescrRow2(int form)
{
    if ((m_tipoDati >= 3 && m_tipoDati <= 9) || m_tipoDati == 30)
        return;
    m_descrRow2 = form;
    // Layouts 0 and 2 have subjects in row 0 and so components in row 1; the others look for
    // components in row 0.
    const int row = (m_tipoCar == 0 || m_tipoCar == 2) ? 1 : 0;
    for (int c = nColIntest; c < ColCount(); ++c) {
        if (auto k = Objects<TRecCmp>(c, row)) {
            if (form == 0)
                SetCells(c, row, k->sCmpSDesc);
            else if (form == 1)
                SetCells(c, row, k->sCmpLDesc);
        }
    }
}

void TqurStringGrid::SetEvRowCol(bool on)
{
    m_evRowCol = on;
    InvalidateGrid();
}

void TqurStringGrid::SetEvInsuff(bool on)
{
    m_evInsuff = on;
    InvalidateGrid();
}

// A cell without a record counts as unlocked. Notes and debts may be looked up in column 1 instead
// of the cell: with kind 5 and layout 1, asking about column 3 reads column 3 for moving but
// column 1 for drawing, while layouts 2 and 3 read column 1 for both.
bool TqurStringGrid::IsLockedCell(int col, int row, bool forDrawing) const
{
    if (IsGradeKind(m_tipoDati)) {
        const auto rec = Objects<TRecVot>(col, row);
        return rec && rec->Locked;
    }
    if (m_tipoDati == 5 || m_tipoDati == 7) {
        const bool own = forDrawing ? m_tipoCar == 0 : (m_tipoCar == 0 || m_tipoCar == 1);
        const int c = own ? col : 1;
        if (m_tipoDati == 5) {
            const auto rec = Objects<TRecNot>(c, row);
            return rec && rec->Locked;
        }
        const auto rec = Objects<TRecDeb>(c, row);
        return rec && rec->Locked;
    }
    return false;
}

// Moves the position by one cell and wraps at the edges of the data area, without looking at
// locks. With one header row and column, 4 columns and 3 rows, going along the row, (3,1) is
// followed by (1,2) and (3,2) by (1,1); backwards, (1,1) leads to (3,2).
void TqurStringGrid::Step(int& col, int& row, bool forward) const
{
    const int lastCol = ColCount() - 1;
    const int lastRow = RowCount() - 1;
    if (forward) {
        if (ScorrOrizz) {
            if (++col > lastCol) {
                col = nColIntest;
                if (++row > lastRow)
                    row = nRowIntest;
            }
        } else if (++row > lastRow) {
            row = nRowIntest;
            if (++col > lastCol)
                col = nColIntest;
        }
        return;
    }
    if (ScorrOrizz) {
        if (--col < nColIntest) {
            col = lastCol;
            if (--row < nRowIntest)
                row = lastRow;
        }
    } else if (--row < nRowIntest) {
        row = lastRow;
        if (--col < nColIntest)
            col = lastCol;
    }
}

bool TqurStringGrid::MoveBy(bool forward)
{
    const int dataCols = ColCount() - nColIntest;
    const int dataRows = RowCount() - nRowIntest;
    if (dataCols <= 0 || dataRows <= 0)
        return false;
    int col = std::max(Col(), nColIntest);
    int row = std::max(Row(), nRowIntest);
    // One full pass at most: a grid whose cells are all locked keeps its selection.
    const long long cells = static_cast<long long>(dataCols) * dataRows;
    // Step comes before the test, so the current cell is reached last: if it is the only free one,
    // it is focused again. The first free cell decides the result; a refusal from FocusCell is not
    // followed by another try.
    for (long long i = 0; i < cells; ++i) {
        Step(col, row, forward);
        if (!IsLockedCell(col, row))
            return FocusCell(col, row);
    }
    return false;
}

bool TqurStringGrid::MoveToNextCell()
{
    return MoveBy(true);
}

bool TqurStringGrid::MoveToPriorCell()
{
    return MoveBy(false);
}

// Setting key to null swallows it, and the base class is then not called. An Enter that moved is
// still passed on; any other key on a locked cell moves the selection and is dropped. Kinds 6, 9
// and 30 treat Enter the same way but have no locks; the remaining kinds leave Enter to the base
// class.
void TqurStringGrid::KeyPress(QChar& key)
{
    const bool enter = key == QChar(u'\r');
    if (IsGradeKind(m_tipoDati) || m_tipoDati == 5 || m_tipoDati == 7) {
        // Notes and debts are looked up in the current cell itself here, whatever the layout.
        bool locked = false;
        if (IsGradeKind(m_tipoDati)) {
            const auto rec = Objects<TRecVot>(Col(), Row());
            locked = rec && rec->Locked;
        } else if (m_tipoDati == 5) {
            const auto rec = Objects<TRecNot>(Col(), Row());
            locked = rec && rec->Locked;
        } else {
            const auto rec = Objects<TRecDeb>(Col(), Row());
            locked = rec && rec->Locked;
        }
        if (enter || locked) {
            const bool moved = MoveToNextCell();
            // A locked cell takes no typing; a refused move keeps the cell and its editor as they were.
            if ((locked && !enter) || !moved)
                key = QChar();
        }
    } else if ((m_tipoDati == 30 || m_tipoDati == 6 || m_tipoDati == 9) && enter) {
        if (!MoveToNextCell())
            key = QChar();
    }
    if (!key.isNull())
        TStringGrid::KeyPress(key);
}

// SelectCell does not turn locked cells away, so one can become current without MoveBy; this keeps
// its editor shut.
bool TqurStringGrid::CanEditShow() const
{
    return TStringGrid::CanEditShow() && !IsLockedCell(Col(), Row());
}

// Uses the same header places as SetDescrRow1; the two must change together, or captions and help
// line would disagree.
std::shared_ptr<TRecMat> TqurStringGrid::SubjectOf(int col, int row) const
{
    switch (m_tipoCar) {
    case 0:
    case 2: return Objects<TRecMat>(col, 0);
    case 1: return Objects<TRecMat>(0, row);
    case 3: return Objects<TRecMat>(1, row);
    default: return nullptr;
    }
}

std::shared_ptr<TRecCmp> TqurStringGrid::ComponentOf(int col, int row) const
{
    switch (m_tipoCar) {
    case 0:
    case 2: return Objects<TRecCmp>(col, 1);
    case 1: return Objects<TRecCmp>(col, 0);
    default: return nullptr;
    }
}

// Builds the line from the subject header and the cell's record; if one of them is absent the
// whole line is empty, not partly filled. Kinds 3 and 4 stop after the subject, and a grade's
// level is added only if iValId is not 0.
QString TqurStringGrid::HelpLine(int col, int row) const
{
    const int recCol = m_tipoCar == 0 ? col : 1;
    if (m_tipoDati == 6) {
        const auto cre = Objects<TRecCre>(recCol, row);
        if (!cre || cre->iBndId == 0)
            return {};
        return QStringLiteral(" Banda credito: ") + cre->sBndDesc + QStringLiteral("  Media voti compresa tra: ")
            + cre->sBndMed + QStringLiteral("  Credito minimo-massimo: ") + cre->sBndCre
            + QStringLiteral("  Media dei voti: ") + FormatRounded2(cre->fCreMediaVoti);
    }
    const auto subject = SubjectOf(col, row);
    if (!subject)
        return {};
    QString text = QStringLiteral(" Materia: ") + subject->sMatLDesc;
    if (IsGradeKind(m_tipoDati)) {
        const auto rec = Objects<TRecVot>(col, row);
        if (!rec)
            return {};
        if (m_tipoDati <= 2) {
            const auto cmp = ComponentOf(col, row);
            if (!cmp)
                return {};
            text += QStringLiteral(" - Componente: ") + cmp->sCmpLDesc + QStringLiteral(" - Scala: ") + cmp->sScaDesc;
            if (rec->iValId != 0)
                text += QStringLiteral(" - Voto : ") + rec->sValLDesc;
        }
    } else if (m_tipoDati == 5) {
        const auto note = Objects<TRecNot>(recCol, row);
        if (!note)
            return {};
        if (note->dNotData != 0)
            text += QStringLiteral(" Data: ") + DateToStr(note->dNotData);
        if (note->iAnaId != 0)
            text += QStringLiteral(" Docente: ") + note->sDocNome;
    } else if (m_tipoDati == 7) {
        const auto debt = Objects<TRecDeb>(recCol, row);
        if (!debt)
            return {};
        auto add = [&](const char* label, const QString& value) {
            if (!value.trimmed().isEmpty())
                text += QLatin1String(label) + value;
        };
        add(" Tipo: ", debt->sDtdLDesc);
        add(" Esito: ", debt->sDedLDesc);
        if (debt->dDebAttr != 0)
            text += QStringLiteral(" Data attr: ") + DateToStr(debt->dDebAttr);
        if (debt->dDebVer != 0)
            text += QStringLiteral(" Data ver: ") + DateToStr(debt->dDebVer);
        add(" Doc attr: ", debt->sDocAttr);
        add(" Doc ver: ", debt->sDocVer);
    }
    return text;
}

bool TqurStringGrid::SelectCell(int col, int row)
{
    // The help line is worked out for the cell asked for, and shown only when the cell is allowed to become
    // current, so it never describes a cell the selection did not reach.
    const bool dataCell = row >= nRowIntest && col >= nColIntest;
    const bool changesHelp = dataCell && (IsGradeKind(m_tipoDati) || m_tipoDati == 5 || m_tipoDati == 6 || m_tipoDati == 7);
    const QString help = changesHelp ? HelpLine(col, row) : QString();
    const bool allowed = TStringGrid::SelectCell(col, row);
    if (!allowed)
        return false;
    // ClearRefusal empties the panel, so it must run before the new help text is set.
    ClearRefusal();
    if (changesHelp && PanelHlp)
        PanelHlp->setText(help);
    if (m_evRowCol) {
        m_highlightCol = col;
        m_highlightRow = row;
        InvalidateGrid();
    }
    return true;
}

void TqurStringGrid::ShowRefusal(int col, int row, const QString& why)
{
    if (m_refusedCol >= 0 && m_refusedRow >= 0)
        InvalidateCell(m_refusedCol, m_refusedRow);
    m_refusing = true;
    m_refusedCol = col;
    m_refusedRow = row;
    if (PanelHlp) {
        QPalette pal = PanelHlp->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        PanelHlp->setPalette(pal);
        PanelHlp->setText(why);
    }
    if (col >= 0 && row >= 0)
        InvalidateCell(col, row);
    // The cell keeps the selection, so its editor, if open, covers the frame: the editor is framed the same way,
    // and its text selected so that what is typed next replaces the refused value.
    const bool current = col >= 0 && col == Col() && row == Row();
    SetEditorFrame(current ? QColor(Qt::red) : QColor());
    if (current && EditorMode())
        InplaceEditor()->selectAll();
}

void TqurStringGrid::ShowCharRefusal(const QString& text)
{
    Beeps::MessageBeep();
    // Paragraph breaks, written as two carriage returns like the one in qovNoWorkingFolderText,
    // become one space to keep the message on the panel's line.
    ShowRefusal(-1, -1, u' ' + QString(text).replace(QLatin1String("\r\r"), QLatin1String(" ")));
}

void TqurStringGrid::ClearRefusal()
{
    // Without this test each permitted selection would wipe the panel, even for kinds that set no
    // help text of their own.
    if (!m_refusing)
        return;
    m_refusing = false;
    SetEditorFrame(QColor());
    if (m_refusedCol >= 0 && m_refusedRow >= 0)
        InvalidateCell(m_refusedCol, m_refusedRow);
    m_refusedCol = m_refusedRow = -1;
    if (PanelHlp) {
        QPalette pal = PanelHlp->palette();
        pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
        PanelHlp->setPalette(pal);
        PanelHlp->clear();
    }
}

// Paints its fills and frames first and leaves the rest to the base class at the end. The order
// matters: lock fill, contrast frame, red refusal frame, blue highlight, each over the one before.
void TqurStringGrid::DrawCell(int col, int row, const QRect& rect, TGridDrawState state)
{
    if (row >= nRowIntest && col >= nColIntest && Canvas()) {
        QPainter& p = *Canvas();
        bool filled = false;
        if (IsGradeKind(m_tipoDati)) {
            if (const auto rec = Objects<TRecVot>(col, row)) {
                // A locked record wins over an insufficient one, and a cell with blank text is not
                // painted red even when its level is not sufficient.
                if (rec->Locked) {
                    p.fillRect(rect, m_fontColor);
                    filled = true;
                } else if (m_evInsuff && !rec->bValSuff && !rec->sValSDesc.trimmed().isEmpty()) {
                    p.fillRect(rect, ColorToQColor(clRed));
                }
            }
        } else if ((m_tipoDati == 5 || m_tipoDati == 7) && IsLockedCell(col, row, true)) {
            p.fillRect(rect, m_fontColor);
            filled = true;
        }
        if (filled && (state & (gdSelected | gdFocused))) {
            // The fill hides the selection and the focus line: a frame in a colour that stands out from it shows
            // where a key or the picker will act.
            const QColor contrast = qGray(m_fontColor.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
            QPen pen(contrast);
            pen.setWidth(2);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The 2-pixel pen is centred on the outline, so pulling the rectangle in by 1 keeps
            // the stroke within the cell; the frames below shrink theirs for the same reason.
            p.drawRect(rect.adjusted(1, 1, -1, -1));
            if (state & gdFocused) {
                QPen dots(contrast);
                dots.setStyle(Qt::DotLine);
                p.setPen(dots);
                p.drawRect(rect.adjusted(4, 4, -5, -5));
            }
        }
        if (m_refusing && col == m_refusedCol && row == m_refusedRow) {
            QPen pen(Qt::red);
            pen.setWidth(3);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect.adjusted(1, 1, -2, -2));
        }
        if (m_evRowCol && (col == m_highlightCol || row == m_highlightRow)) {
            p.setBrush(Qt::NoBrush);
            p.setPen(ColorToQColor(clBlue));
            p.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
    TStringGrid::DrawCell(col, row, rect, state);
}

bool TqurStringGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is recognised before the base class handles the event, because afterwards the editor
    // may be closed and EditorMode no longer true.
    const bool escape = watched == InplaceEditor() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && EditorMode();
    const bool taken = TStringGrid::eventFilter(watched, event);
    // Escape put back the value the cell had before the edit: the refusal of what was typed ends with it. The cell
    // is checked again as it stands, so a value that is still refused stays marked.
    if (escape && m_refusing)
        SelectCell(Col(), Row());
    return taken;
}

void TqurStringGrid::SetEditText(int col, int row, const QString& value)
{
    // The flag goes up with each call, even for a text equal to the old one, and the grid does not
    // lower it: the code that loads or saves has to.
    Modificato = true;
    TStringGrid::SetEditText(col, row, value);
}
