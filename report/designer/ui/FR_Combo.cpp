#include "report/designer/ui/FR_Combo.h"

#include "platform/Color.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

namespace {

QColor CmbColor(TColor c)
{
    return ColorToQColor(c);
}

// A Windows-style frame: left and top in one colour, right and bottom in the other (inclusive rectangle).
void CmbFrame3D(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.left(), r.bottom(), r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
}

void CmbFrame(QPainter& p, const QRect& r, const QColor& c)
{
    CmbFrame3D(p, r, c, c);
}

int CmbRound(double v)
{
    return static_cast<int>(std::nearbyint(v));  // halves to even
}

// Plain items at the combo's item height.
class CmbItemDelegate : public QStyledItemDelegate {
public:
    explicit CmbItemDelegate(TfrCustomComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_combo->ItemHeight()};
    }

private:
    TfrCustomComboBox* m_combo;
};

// Font items: the TrueType mark, the name, and the lines that close the recent part.
class CmbFontDelegate : public QStyledItemDelegate {
public:
    explicit CmbFontDelegate(TfrFontComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_combo->ItemHeight()};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QString name = index.data(Qt::DisplayRole).toString();
        const int type = index.data(Qt::UserRole).toInt();
        if (selected && m_combo->Preview())
            m_combo->Preview()->SetFontName(name);
        p->fillRect(r, selected ? CmbColor(clHighlight) : CmbColor(clWindow));
        int textX = r.left() + 15;
        if (type & frTrueTypeFontType) {
            const QImage mark = TfrFontComboBox::TrueTypeMark();
            p->drawImage(r.left() + 1, r.top() + (r.height() - mark.height()) / 2, mark);
            textX = r.left() + mark.width() + 2;
        }
        p->setPen(selected ? CmbColor(clHighlightText) : CmbColor(clWindowText));
        p->drawText(QRect(textX, r.top(), r.right() - textX, r.height()), Qt::AlignVCenter | Qt::TextSingleLine,
                    name);
        const int mru = m_combo->MRUCount();
        if (mru >= 0 && index.row() == mru) {
            p->setPen(CmbColor(clBtnShadow));
            p->drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
        } else if (mru >= 0 && index.row() == mru + 1) {
            p->setPen(CmbColor(clBtnShadow));
            p->drawLine(r.left(), r.top(), r.right(), r.top());
        }
    }

private:
    TfrFontComboBox* m_combo;
};

}  // namespace

// ---- TfrCustomComboBox -----------------------------------------------------------------------------------------

TfrCustomComboBox::TfrCustomComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    lineEdit()->setFrame(false);
    lineEdit()->installEventFilter(this);
    setItemDelegate(new CmbItemDelegate(this));
    m_itemHeight = QFontMetrics(font()).height();
    resize(100, sizeHint().height());
    connect(this, &QComboBox::currentTextChanged, this, [this] { update(); });
}

void TfrCustomComboBox::SetReadOnly(bool value)
{
    m_readOnly = value;
    lineEdit()->setReadOnly(value);
}

void TfrCustomComboBox::SetItemHeight(int value)
{
    m_itemHeight = std::max(1, value);
}

int TfrCustomComboBox::ListHeight() const
{
    return frComboListHeight(m_itemHeight, maxVisibleItems(), count());
}

bool TfrCustomComboBox::IsHot() const
{
    return m_listOpen || lineEdit()->hasFocus() || m_mouseIn;
}

int TfrCustomComboBox::ButtonState() const
{
    if (!IsHot())
        return 0;
    return m_listOpen ? 2 : 1;
}

QRect TfrCustomComboBox::ButtonRect() const
{
    return QRect(QPoint(width() - ButtonWidth - 2, 2), QPoint(width() - 2 - 1, height() - 2 - 1));
}

QRect TfrCustomComboBox::ImageRect() const
{
    return QRect(QPoint(3, 3), QPoint(m_imageWidth + 3 - 1, height() - 3 - 1));
}

QRect TfrCustomComboBox::EditRect() const
{
    return QRect(m_imageWidth + 3, 3, width() - ButtonWidth - m_imageWidth - 7, height() - 6);
}

void TfrCustomComboBox::PlaceEdit()
{
    lineEdit()->setGeometry(EditRect());
}

void TfrCustomComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    PlaceEdit();
}

void TfrCustomComboBox::showEvent(QShowEvent* event)
{
    // The combo places its edit part itself when shown; ours leaves room for the image area.
    QComboBox::showEvent(event);
    PlaceEdit();
}

void TfrCustomComboBox::showPopup()
{
    m_listOpen = true;
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    const QPoint below = mapToGlobal(QPoint(0, height()));
    const int h = ListHeight();
    const QScreen* scr = screen();
    const int screenBottom = scr ? scr->geometry().bottom() + 1 : 1 << 20;
    m_opensUp = below.y() + h > screenBottom;
    const int top = m_opensUp ? mapToGlobal(QPoint(0, 0)).y() - h - 2 : below.y();
    popup->setGeometry(below.x(), top, width() - 1, h);
    update();
}

void TfrCustomComboBox::hidePopup()
{
    QComboBox::hidePopup();
    m_listOpen = false;
    update();
}

void TfrCustomComboBox::enterEvent(QEnterEvent* event)
{
    m_mouseIn = true;
    QComboBox::enterEvent(event);
    update();
}

void TfrCustomComboBox::leaveEvent(QEvent* event)
{
    m_mouseIn = false;
    QComboBox::leaveEvent(event);
    update();
}

void TfrCustomComboBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        m_itemHeight = QFontMetrics(font()).height();
    QComboBox::changeEvent(event);
    PlaceEdit();
    update();
}

bool TfrCustomComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The combo places its edit part again on many changes (a new current item among them); ours stays beside
    // the image area.
    if (watched == lineEdit() && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        lineEdit()->geometry() != EditRect())
        PlaceEdit();
    return QComboBox::eventFilter(watched, event);
}

void TfrCustomComboBox::DrawImage(QPainter& painter, const QRect& area)
{
    if (m_imageWidth > 0)
        painter.fillRect(area, CmbColor(clWindow));
}

void TfrCustomComboBox::DrawArrow(QPainter& p, bool pressed)
{
    int x = CmbRound(ButtonWidth / 2.0) + width() - ButtonWidth - 4;
    int y = CmbRound((height() - 4) / 2.0) + 1;
    if (pressed) {
        ++x;
        ++y;
    }
    p.setPen(Qt::black);
    for (int i = 0; i < 3; ++i)
        p.drawLine(x + i, y + i, x - i + 4, y + i);  // the end point is not drawn
}

void TfrCustomComboBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect all(0, 0, width(), height());
    const QColor face = CmbColor(clBtnFace);
    const QColor window = CmbColor(clWindow);
    if (!isEnabled()) {
        p.fillRect(all, face);
        CmbFrame(p, all.adjusted(2, 2, -3, -3), window);
        DrawArrow(p, false);
        return;
    }
    p.fillRect(all.adjusted(2, 2, -ButtonWidth - 3, -2), window);
    DrawImage(p, ImageRect());

    // Border.
    CmbFrame(p, all.adjusted(1, 1, -2, -2), face);
    CmbFrame(p, all.adjusted(2, 2, -3 - ButtonWidth - 1, -3), window);
    const bool hot = IsHot();
    if (hot)
        CmbFrame3D(p, all.adjusted(0, 0, -1, -1), CmbColor(clBtnShadow), CmbColor(clBtnHighlight));
    else
        CmbFrame(p, all.adjusted(0, 0, -1, -1), face);

    // Button.
    const int state = ButtonState();
    const QRect b = ButtonRect();
    p.fillRect(b, face);
    const int sepX = b.left() - 1;
    switch (state) {
    case 0:
        CmbFrame(p, b, window);
        p.setPen(window);
        break;
    case 1:
        CmbFrame3D(p, b, CmbColor(clBtnHighlight), CmbColor(clBtnShadow));
        p.setPen(face);
        break;
    default:
        CmbFrame3D(p, b, CmbColor(clBtnShadow), CmbColor(clBtnHighlight));
        p.setPen(face);
        break;
    }
    p.drawLine(sepX, b.top(), sepX, b.bottom());
    DrawArrow(p, state == 2);
}

TfrComboBox::TfrComboBox(QWidget* parent) : TfrCustomComboBox(parent)
{
    setObjectName(QStringLiteral("frComboBox"));
}

// ---- font preview ----------------------------------------------------------------------------------------------

TfrFontPreview::TfrFontPreview(QWidget* owner)
    : QWidget(owner ? owner->window() : nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("FontPreview"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(200, 50);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_panel = new QLabel(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setAutoFillBackground(true);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, CmbColor(clWindow));
    pal.setColor(QPalette::WindowText, CmbColor(clWindowText));
    m_panel->setPalette(pal);
    layout->addWidget(m_panel);
    setStyleSheet(QStringLiteral("TfrFontPreview { border: 1px solid black; }"));
    QPalette own = palette();
    own.setColor(QPalette::Window, Qt::black);
    setPalette(own);
    setAutoFillBackground(true);
    hide();
}

void TfrFontPreview::SetFontName(const QString& name)
{
    if (m_panel->text() == name)
        return;
    QFont f(name);
    f.setPointSize(18);
    m_panel->setFont(f);
    m_panel->setText(name);
}

QString TfrFontPreview::FontName() const
{
    return m_panel->text();
}

// ---- TfrFontComboBox -------------------------------------------------------------------------------------------

TfrFontComboBox::TfrFontComboBox(QWidget* parent) : TfrCustomComboBox(parent)
{
    setObjectName(QStringLiteral("frFontComboBox"));
    m_preview = new TfrFontPreview(this);
    setItemDelegate(new CmbFontDelegate(this));
    SetDropDownCount(12);
    resize(150, height());
    m_imageWidth = 16;
    SetReadOnly(true);
    SetItemHeight(std::max(QFontMetrics(font()).height(), TrueTypeMark().height() + 1));
    PlaceEdit();
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_refilling && OnClick)
            OnClick();
    });
    connect(this, &QComboBox::activated, this, [this](int index) { Chosen(index); });
    PopulateList();
}

TfrFontComboBox::~TfrFontComboBox()
{
    delete m_preview;
}

QImage TfrFontComboBox::TrueTypeMark()
{
    // Two overlapping "T"s, grey behind black.
    static const QImage mark = [] {
        QImage img(13, 12, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.fillRect(0, 0, 7, 2, QColor(128, 128, 128));
        p.fillRect(2, 2, 2, 7, QColor(128, 128, 128));
        p.fillRect(5, 3, 8, 2, Qt::black);
        p.fillRect(8, 5, 2, 7, Qt::black);
        return img;
    }();
    return mark;
}

void TfrFontComboBox::PopulateList()
{
    PopulateList(TfrFontList::InstalledFonts());
}

void TfrFontComboBox::PopulateList(const std::vector<TfrFontItem>& fonts)
{
    m_list.Populate(fonts);
    SyncItems();
}

void TfrFontComboBox::SyncItems()
{
    const QString keep = currentText();
    m_refilling = true;
    clear();
    for (int i = 0; i < m_list.Count(); ++i)
        addItem(m_list.Item(i).Name, m_list.Item(i).FontType);
    const int at = keep.isEmpty() ? -1 : m_list.IndexOf(keep);
    setCurrentIndex(at >= 0 ? at : (count() > 0 ? 0 : -1));
    m_refilling = false;
    update();
}

void TfrFontComboBox::Chosen(int index)
{
    m_preview->hide();
    if (index <= 0 || !m_list.ShowMRU)
        return;
    const int select = m_list.Choose(index);
    const QString name = m_list.Item(select).Name;
    m_refilling = true;
    clear();
    for (int i = 0; i < m_list.Count(); ++i)
        addItem(m_list.Item(i).Name, m_list.Item(i).FontType);
    m_refilling = false;
    setCurrentIndex(select);
    setEditText(name);
}

void TfrFontComboBox::showPopup()
{
    TfrCustomComboBox::showPopup();
    if (currentIndex() >= 0 && currentIndex() < frMRUSlots)
        view()->setCurrentIndex(model()->index(0, 0));
    const QPoint corner = mapToGlobal(QPoint(width(), height()));
    const QScreen* scr = screen();
    const int screenRight = scr ? scr->geometry().right() + 1 : 1 << 20;
    int x = corner.x();
    if (x + m_preview->width() > screenRight)
        x = mapToGlobal(QPoint(0, 0)).x() - m_preview->width() - 1;
    int y = corner.y();
    if (ListOpensUp())
        y = mapToGlobal(QPoint(0, 0)).y() - m_preview->height();
    m_preview->move(x, y);
    if (currentIndex() >= 0)
        m_preview->SetFontName(itemText(view()->currentIndex().row() >= 0 ? view()->currentIndex().row()
                                                                          : currentIndex()));
    m_preview->show();
}

void TfrFontComboBox::hidePopup()
{
    m_preview->hide();
    TfrCustomComboBox::hidePopup();
}

void TfrFontComboBox::DrawImage(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, CmbColor(clWindow));
    if (currentIndex() >= 0 && (itemData(currentIndex()).toInt() & frTrueTypeFontType)) {
        const QImage mark = TrueTypeMark();
        painter.drawImage(area.left() + 1, area.top() + (area.height() - mark.height()) / 2, mark);
    }
}

bool TfrFontComboBox::event(QEvent* event)
{
    if (event->type() == QEvent::ApplicationFontChange)
        PopulateList();
    return TfrCustomComboBox::event(event);
}
