#include "report/designer/ui/FR_SynMemo.h"

#include "platform/Color.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/Win1252.h"
#include "platform/ui/CharRefusal.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

QColor SynSysColor(TColor c)
{
    return ColorToQColor(c);
}

// The digit of Ctrl+Shift+digit, whatever the layout's shifted symbol: X11 key codes 10-19 are the digit row.
int SynDigitKey(const QKeyEvent* e)
{
    const int key = e->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    if ((e->modifiers() & Qt::ControlModifier) && (e->modifiers() & Qt::ShiftModifier)) {
        const quint32 scan = e->nativeScanCode();
        if (scan >= 10 && scan <= 19)
            return Qt::Key_0 + static_cast<int>((scan - 9) % 10);
    }
    return key;
}

}  // namespace

TfrSyntaxMemo::TfrSyntaxMemo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SyntaxMemo"));
    resize(200, 200);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAutoFillBackground(false);
    QFont f(QStringLiteral("Courier New"));
    f.setPointSize(10);
    setFont(f);

    BlockColor = SynSysColor(clHighlight);
    BlockFontColor = SynSysColor(clHighlightText);
    QFont comment = f;
    comment.setItalic(true);
    QFont keyword = f;
    keyword.setBold(true);
    m_attrs[0] = {f, SynSysColor(clWindowText)};
    m_attrs[1] = {comment, QColor(0, 0, 128)};
    m_attrs[2] = {keyword, SynSysColor(clWindowText)};
    m_attrs[3] = {f, QColor(0, 0, 128)};

    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setObjectName(QStringLiteral("ScrollBar"));
    m_scroll->setSingleStep(1);
    m_scroll->setCursor(Qt::ArrowCursor);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->hide();
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_updatingScroll)
            return;
        m_text.SetYOffset(value);
    });

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu"));
    m_menu->addAction(QStringLiteral("Cut"), this, [this] { m_text.Cut(); });
    m_menu->addAction(QStringLiteral("Copy"), this, [this] { m_text.CopyToClipboard(); });
    m_menu->addAction(QStringLiteral("Paste"), this, [this] { m_text.Paste(); });

    m_text.OnChange = [this] { ModelChanged(); };
    m_text.OnRefused = [this](const QString& refused) { CharRefusal::TellLater(refused, this); };
    m_text.OnSearchDialog = [this](QString& text) { return RunSearchDialog(text); };
    Measure();
    UpdateWindow();
}

TfrSyntaxMemo::~TfrSyntaxMemo()
{
    m_text.OnChange = nullptr;
    m_text.OnRefused = nullptr;
}

void TfrSyntaxMemo::SetLines(const QStringList& lines)
{
    m_text.SetLines(lines);
    UpdateWindow();
}

void TfrSyntaxMemo::SetMessage(const QString& text)
{
    m_text.SetMessage(text);
    update();
}

void TfrSyntaxMemo::SetPos(int column, int line)
{
    m_text.SetPos(column, line);
}

void TfrSyntaxMemo::SetSyntaxType(TSyntaxType type)
{
    m_text.SetSyntaxType(type);
}

void TfrSyntaxMemo::SetTextAttr(const TfrSyntaxAttr& attr)
{
    m_attrs[0] = attr;
    update();
}

void TfrSyntaxMemo::SetCommentAttr(const TfrSyntaxAttr& attr)
{
    m_attrs[1] = attr;
    update();
}

void TfrSyntaxMemo::SetKeywordAttr(const TfrSyntaxAttr& attr)
{
    m_attrs[2] = attr;
    update();
}

void TfrSyntaxMemo::SetStringAttr(const TfrSyntaxAttr& attr)
{
    m_attrs[3] = attr;
    update();
}

void TfrSyntaxMemo::SetShowFooter(bool value)
{
    m_showFooter = value;
    UpdateWindow();
}

void TfrSyntaxMemo::SetShowGutter(bool value)
{
    m_showGutter = value;
    UpdateWindow();
}

void TfrSyntaxMemo::Measure()
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    m_cellW = std::max(1, fm.horizontalAdvance(QLatin1Char('W')));
    m_cellH = std::max(1, fm.boundingRect(QStringLiteral("Wg")).height());
    m_cellH = std::max(m_cellH, fm.height());
    m_fixedPitch = font().family().toUpper().contains(QLatin1String("COURIER NEW"));
}

void TfrSyntaxMemo::UpdateWindow()
{
    const int scrollW = m_scroll->sizeHint().width();
    const int textW = width() - GutterWidth() - (m_scroll->isHidden() ? 0 : scrollW);
    const int textH = height() - FooterHeight();
    m_text.SetWindowCells(std::max(0, textW / m_cellW), std::max(0, textH / m_cellH));
    m_scroll->setGeometry(width() - scrollW, 0, scrollW, std::max(0, textH));
    ModelChanged();
}

void TfrSyntaxMemo::ModelChanged()
{
    const int rows = m_text.WindowRows();
    const int lines = m_text.LineCount();
    m_updatingScroll = true;
    const bool show = rows > 0 && rows < lines;
    if (show == m_scroll->isHidden()) {
        m_scroll->setVisible(show);
        m_updatingScroll = false;
        UpdateWindow();
        return;
    }
    m_scroll->setRange(0, std::max(0, lines - rows));
    m_scroll->setPageStep(std::max(1, rows));
    m_scroll->setValue(m_text.YOffset());
    m_updatingScroll = false;
    update();
}

QString TfrSyntaxMemo::FooterText() const
{
    if (!m_text.Message().isEmpty())
        return m_text.Message();
    return QString::number(m_text.CursorLine()) + QStringLiteral(" : ") + QString::number(m_text.CursorColumn()) +
           QStringLiteral("    ");
}

QPoint TfrSyntaxMemo::CellAt(const QPoint& pos) const
{
    const int col = (pos.x() - GutterWidth()) / m_cellW + m_text.XOffset() + 1;
    const int line = pos.y() / m_cellH + m_text.YOffset() + 1;
    return {col, line};
}

// ---- painting --------------------------------------------------------------------------------------------------

void TfrSyntaxMemo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor face = SynSysColor(clBtnFace);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const int bottom = height() - FooterHeight();
    const int rows = m_text.WindowRows() + 1;
    for (int r = 0; r < rows; ++r) {
        const int lineIndex = m_text.YOffset() + r;
        if (lineIndex >= m_text.LineCount())
            break;
        p.save();
        p.setClipRect(QRect(GutterWidth(), 0, width() - GutterWidth(), bottom));
        PaintLine(p, lineIndex, r * m_cellH);
        p.restore();
    }
    if (m_showGutter) {
        p.fillRect(QRect(0, 0, GutterWidth() - 1, bottom), face);
        PaintGutter(p);
    }
    if (m_showFooter)
        PaintFooter(p);
    if (m_showGutter) {
        p.setPen(SynSysColor(clBtnHighlight));
        p.drawLine(GutterWidth() - 4, 0, GutterWidth() - 4, bottom);
    }
    if (hasFocus()) {
        const int x = (m_text.CursorColumn() - m_text.XOffset() - 1) * m_cellW + GutterWidth();
        const int y = (m_text.CursorLine() - m_text.YOffset() - 1) * m_cellH;
        if (x >= GutterWidth() && y >= 0 && y < bottom)
            p.fillRect(QRect(x, y, 2, m_cellH), palette().color(QPalette::Text));
    }
}

void TfrSyntaxMemo::PaintLine(QPainter& p, int lineIndex, int y)
{
    const QString& s = m_text.RawLines().at(lineIndex);
    const QByteArray& cls = m_text.Classes(lineIndex);
    const int line = lineIndex + 1;
    const int firstCol = m_text.XOffset() + 1;
    const bool banded = m_text.IsSelected(1, line);
    const int lastCol = m_text.XOffset() + m_text.WindowColumns() + (banded ? 3 : 0) + 1;
    const int textEnd = static_cast<int>(s.size());
    const int baseline = y + QFontMetrics(font()).ascent();

    auto attrOf = [&](int col) -> int {
        const int i = col - 1;
        const char c = i < cls.size() ? cls.at(i) : frscText;
        switch (c) {
        case frscComment: return 1;
        case frscKeyword: return 2;
        case frscString: return 3;
        default: return 0;
        }
    };
    int col = firstCol;
    const int end = banded ? lastCol : std::min(lastCol, textEnd + 1);
    while (col < end) {
        const int attr = attrOf(col);
        const bool sel = m_text.IsSelected(col, line);
        int runEnd = col + 1;
        while (runEnd < end && attrOf(runEnd) == attr && m_text.IsSelected(runEnd, line) == sel)
            ++runEnd;
        QString run;
        for (int c = col; c < runEnd; ++c)
            run.append(c <= textEnd ? s.at(c - 1) : QLatin1Char(' '));
        const int x = GutterWidth() + (col - firstCol) * m_cellW;
        const TfrSyntaxAttr& a = m_attrs[attr];
        const QRect cells(x, y, (runEnd - col) * m_cellW, m_cellH);
        if (sel)
            p.fillRect(cells, BlockColor);
        QFont f = a.Font;
        f.setFamily(font().family());
        f.setPointSizeF(font().pointSizeF());
        p.setFont(f);
        p.setPen(sel ? BlockFontColor : a.Color);
        if (m_fixedPitch) {
            p.drawText(x, baseline, run);
        } else {
            for (int k = 0; k < run.size(); ++k)
                p.drawText(x + k * m_cellW, baseline, QString(run.at(k)));
        }
        col = runEnd;
    }
}

void TfrSyntaxMemo::PaintGutter(QPainter& p)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(7);
    f.setBold(true);
    p.setFont(f);
    const int rows = m_text.WindowRows() + 1;
    for (int r = 0; r < rows; ++r) {
        const int lineIndex = m_text.YOffset() + r;
        if (lineIndex >= m_text.LineCount())
            break;
        const int y = r * m_cellH;
        const int mark = m_text.BookmarkOnLine(lineIndex);
        if (mark < 0)
            continue;
        p.fillRect(QRect(QPoint(3, y + 1), QPoint(13, y + 12)), Qt::black);
        p.fillRect(QRect(QPoint(2, y + 2), QPoint(12, y + 13)), QColor(0, 128, 0));
        p.setPen(Qt::white);
        p.drawText(QRect(4, y + 2, 9, 11), Qt::AlignLeft | Qt::AlignVCenter, QString::number(mark));
    }
}

void TfrSyntaxMemo::PaintFooter(QPainter& p)
{
    const int top = height() - FooterHeight();
    p.fillRect(QRect(0, top, width(), FooterHeight()), SynSysColor(clBtnFace));
    p.setPen(SynSysColor(clBtnHighlight));
    p.drawLine(0, top, width(), top);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    const QString text = FooterText();
    if (!m_text.Message().isEmpty()) {
        f.setBold(true);
        const QFontMetrics fm(f);
        const int h = fm.height() + 6;
        p.fillRect(QRect(0, height() - h, width(), h), QColor(128, 0, 0));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(6, height() - 3 - fm.descent(), text);
    } else {
        const QFontMetrics fm(f);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(GutterWidth() + 4, height() - 5 - fm.descent(), text);
    }
}

// ---- events ----------------------------------------------------------------------------------------------------

void TfrSyntaxMemo::resizeEvent(QResizeEvent*)
{
    UpdateWindow();
}

bool TfrSyntaxMemo::event(QEvent* event)
{
    // Tab and the arrows stay with the editor inside dialogs.
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->modifiers() & Qt::ControlModifier || k->key() == Qt::Key_Delete || k->key() == Qt::Key_Insert) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool TfrSyntaxMemo::focusNextPrevChild(bool)
{
    return false;
}

void TfrSyntaxMemo::keyPressEvent(QKeyEvent* event)
{
    int key = SynDigitKey(event);
    const int mods = static_cast<int>(event->modifiers());
    if (OnKeyDown) {
        OnKeyDown(key, mods);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    if (m_text.KeyDown(key, mods)) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !typed.isEmpty()) {
        // One refusal for the whole key, a character made of two halves included.
        if (!Win1252::CanEncode(typed)) {
            CharRefusal::TellLater(Win1252::Unencodable(typed), this);
            event->accept();
            return;
        }
        bool used = false;
        for (QChar c : typed)
            if (c.unicode() >= 32 && c.unicode() != 127) {
                m_text.KeyPress(c);
                used = true;
            }
        if (used) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TfrSyntaxMemo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        m_menu->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    if (event->position().x() < GutterWidth() || event->position().y() >= height() - FooterHeight())
        return;
    m_mouseDown = true;
    const QPoint cell = CellAt(event->position().toPoint());
    m_text.MouseDown(cell.x(), cell.y());
}

void TfrSyntaxMemo::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mouseDown || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint cell = CellAt(event->position().toPoint());
    if (cell.x() != m_text.CursorColumn() || cell.y() != m_text.CursorLine())
        m_text.MouseMove(cell.x(), cell.y());
}

void TfrSyntaxMemo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_mouseDown) {
        m_mouseDown = false;
        if (OnClick)
            OnClick();
    }
}

void TfrSyntaxMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_text.SelectWordAtCursor();
    if (OnDblClick)
        OnDblClick();
}

void TfrSyntaxMemo::wheelEvent(QWheelEvent* event)
{
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0 && !m_scroll->isHidden())
        m_scroll->setValue(m_scroll->value() - notches);
    event->accept();
}

void TfrSyntaxMemo::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
    if (OnEnter)
        OnEnter();
}

void TfrSyntaxMemo::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
    if (OnExit)
        OnExit();
}

void TfrSyntaxMemo::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && m_scroll) {
        // The attributes take the control's font name and size.
        for (TfrSyntaxAttr& a : m_attrs) {
            a.Font.setFamily(font().family());
            a.Font.setPointSizeF(font().pointSizeF());
        }
        Measure();
        UpdateWindow();
    }
    QWidget::changeEvent(event);
}

bool TfrSyntaxMemo::AcceptsDragFrom(const QObject* source)
{
    return qobject_cast<const QTreeView*>(source) != nullptr;
}

void TfrSyntaxMemo::DropFrom(const QObject* source, const QPoint& pos)
{
    const auto* tree = qobject_cast<const QTreeView*>(source);
    if (!tree)
        return;
    const QString text = tree->currentIndex().data(Qt::DisplayRole).toString();
    const QPoint cell = CellAt(pos);
    m_text.MouseDown(cell.x(), cell.y());
    if (!text.isEmpty())
        m_text.InsertText(text);
    setFocus(Qt::OtherFocusReason);
}

void TfrSyntaxMemo::dragEnterEvent(QDragEnterEvent* event)
{
    if (AcceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrSyntaxMemo::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrSyntaxMemo::dropEvent(QDropEvent* event)
{
    if (!AcceptsDragFrom(event->source())) {
        event->ignore();
        return;
    }
    DropFrom(event->source(), event->position().toPoint());
    event->acceptProposedAction();
}

bool TfrSyntaxMemo::RunSearchDialog(QString& text)
{
    TSynMemoSearch dialog(this);
    dialog.Edit1->setText(text);
    dialog.Edit1->selectAll();
    const int result = ModalRuns::Run(&dialog);
    text = dialog.Edit1->text();
    return result == MessageBoxes::mrOk;
}

// ---- search window ---------------------------------------------------------------------------------------------

TSynMemoSearch::TSynMemoSearch(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("SynMemoSearch"));
    setWindowTitle(QStringLiteral("Search"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Search = new QPushButton(QStringLiteral("Search"), this);
    Search->setObjectName(QStringLiteral("Search"));
    Search->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Search);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    connect(Search, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
        done(MessageBoxes::mrOk);
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        done(MessageBoxes::mrCancel);
    });
    resize(260, 80);
}
