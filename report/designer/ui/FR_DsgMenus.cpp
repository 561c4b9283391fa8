/*
 * Measures and paints the designer's menu items in place of the platform's style and links items
 * to the tool-bar buttons whose glyphs they show. frDsgPrepareMenus fills the shared table
 * m_items, and drawControl looks the button up there through ButtonOf while painting. Sizing and
 * painting both take their column widths from MenuMaxima, so a change to its margins moves the
 * shortcut column and the menu's width together. Controls and sizes other than menu items go on to
 * the proxied style.
 */
#include "report/designer/ui/FR_DsgMenus.h"

#include "report/designer/ui/FR_Desgn.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/ui/FR_SpeedButton.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

// The check mark and the radio dot of checked items.
QImage MarkPicture(bool radio)
{
    // The size matches the 16 by 16 box in drawControl, and the transparent ground lets the item's
    // highlight show around the mark.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    if (radio) {
        // A 6 pixel dot from 5 to 11 has its centre at 8, the middle of the image.
        p.drawEllipse(QRectF(5, 5, 6, 6));
    } else {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(4, 8), QPointF(7, 11));
        p.drawLine(QPointF(7, 11), QPointF(12, 4));
    }
    return image;
}

QString CaptionOf(const QString& text)
{
    // "Open\tCtrl+O" gives "Open"; a text without a tab comes back whole.
    return text.section(u'\t', 0, 0);
}

QString ShortcutOf(const QString& text)
{
    // Empty when the text has no tab, which callers take as no shortcut.
    return text.section(u'\t', 1);
}

}  // namespace

TfrMenuStyle::TfrMenuStyle() : QProxyStyle()
{
}

void TfrMenuStyle::AttachMenuItem(QAction* item, TfrSpeedButton* button)
{
    // Inserting again replaces the earlier button, so a picture can follow the null entry that
    // AttachMenu makes. The table holds guarded pointers: once a button is destroyed its item
    // simply has no picture.
    if (item)
        m_items.insert(item, button);
}

void TfrMenuStyle::AttachMenu(QMenu* menu)
{
    if (!menu)
        return;
    // A widget does not take ownership of its style, so this object has to outlive the menus it is
    // set on.
    menu->setStyle(this);
    for (QAction* a : menu->actions()) {
        // A button attached earlier is kept; without this test, attaching the menu again would
        // wipe its pictures.
        if (!m_items.contains(a))
            AttachMenuItem(a, nullptr);
        // A style set on a menu does not reach its sub-menus, so each one is attached in turn.
        if (a->menu())
            AttachMenu(a->menu());
    }
}

void TfrMenuStyle::DetachMenu(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* a : menu->actions())
        m_items.remove(a);
}

TfrSpeedButton* TfrMenuStyle::ButtonOf(const QAction* item) const
{
    // An unknown or null item gives null, so drawControl may ask without checking its action
    // first.
    return m_items.value(item);
}

void TfrMenuStyle::MenuMaxima(const QWidget* widget, int& caption, int& shortcut) const
{
    // Both widths stay 0 for a widget that is not a menu.
    caption = 0;
    shortcut = 0;
    const auto* menu = qobject_cast<const QMenu*>(widget);
    if (!menu)
        return;
    const QFontMetrics fm(menu->font());
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        QString text = a->text();
        // The mnemonic marker is not painted as a character, so it must not add to the width.
        text.remove(u'&');
        // The caption is painted 20 pixels from the item's left edge, after the picture box; the
        // rest of the 31 is space behind it.
        caption = std::max(caption, fm.horizontalAdvance(CaptionOf(text)) + 31);
        // The action's own shortcut wins over one written after a tab in its text.
        const QString keys = !a->shortcut().isEmpty() ? a->shortcut().toString(QKeySequence::NativeText)
                                                      : ShortcutOf(text);
        if (!keys.isEmpty())
            shortcut = std::max(shortcut, fm.horizontalAdvance(keys) + 15);
    }
}

QSize TfrMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const
{
    if (type != CT_MenuItem)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The width of 10 hardly matters, since the menu takes the width of its widest item; the
    // height makes room for the etched line.
    if (item && item->menuItemType == QStyleOptionMenuItem::Separator)
        return QSize(10, 10);
    int caption = 0, shortcut = 0;
    MenuMaxima(widget, caption, shortcut);
    // Each item reports the same width, that of the widest caption plus the widest shortcut. With
    // 80 and 50 pixels of text this is 111 + 65 = 176.
    return QSize(caption + shortcut, 19);
}

void TfrMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QPalette& pal = item->palette;
    const bool selected = item->state & State_Selected;
    const bool enabled = item->state & State_Enabled;
    QRect r = item->rect;
    painter->save();
    painter->fillRect(r, selected && item->menuItemType != QStyleOptionMenuItem::Separator
                             ? pal.color(QPalette::Highlight)
                             : pal.color(QPalette::Window));
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // An etched line 4 pixels below the top.
        const int y = r.top() + 4;
        painter->setPen(pal.color(QPalette::Dark));
        painter->drawLine(r.left(), y, r.right(), y);
        painter->setPen(pal.color(QPalette::Light));
        painter->drawLine(r.left(), y + 1, r.right(), y + 1);
        painter->restore();
        return;
    }
    // Centred vertically: in a 19 pixel item the box starts (19 - 16) / 2 = 1 pixel below the top.
    const QRect box(r.left() + 1, r.top() + (r.height() - 16) / 2, 16, 16);
    // A checked item shows its mark instead of the button's picture, as both use the same box.
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    if (checked) {
        painter->drawImage(box.topLeft(), MarkPicture(item->checkType == QStyleOptionMenuItem::Exclusive));
    } else {
        const auto* menu = qobject_cast<const QMenu*>(widget);
        // The style option does not carry the action, so the menu is asked which one lies at the
        // middle of this rectangle.
        const QAction* action = menu ? menu->actionAt(r.center()) : nullptr;
        if (TfrSpeedButton* button = ButtonOf(action)) {
            QPixmap picture(16, 16);
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            button->DrawGlyph(p, 0, 0, enabled);
            // The inner painter has to finish before its pixmap is drawn.
            p.end();
            painter->drawPixmap(box.topLeft(), picture);
        }
    }
    QString text = item->text;
    const QString caption = CaptionOf(text);
    // QMenu adds an action's shortcut to the option's text after a tab, so this also finds
    // shortcuts that are not part of the action's text.
    const QString keys = ShortcutOf(text);
    // box.right() is 16 pixels from the item's left edge, so the text starts at 20.
    const QRect textRect = r.adjusted(box.right() + 4 - r.left(), 2, 0, 0);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;
    int captionMax = 0, shortcutMax = 0;
    MenuMaxima(widget, captionMax, shortcutMax);
    auto drawText = [&](const QRect& rect, const QString& s) {
        if (enabled) {
            painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText));
            painter->drawText(rect, flags, s);
        } else if (!selected) {
            // Embossed: light one pixel right and down, then the shadow in place.
            painter->setPen(pal.color(QPalette::Light));
            painter->drawText(rect.translated(1, 1), flags, s);
            painter->setPen(pal.color(QPalette::Dark));
            painter->drawText(rect, flags, s);
        } else {
            painter->setPen(pal.color(QPalette::Dark));
            painter->drawText(rect, flags, s);
        }
    };
    drawText(textRect, caption);
    // Shortcuts line up in one column behind the widest caption. With captionMax at 111 they start
    // at 117, and a 50 pixel shortcut ends at 167 of the 176 reserved.
    if (!keys.isEmpty())
        drawText(QRect(r.left() + captionMax + 6, textRect.top(), r.width(), textRect.height()), keys);
    painter->restore();
}

void frDsgPrepareMenus(TfrDesignerForm& d)
{
    // A second call finds the style made by the first and keeps its table; as a child of the
    // window the style is deleted with it.
    auto* style = d.findChild<TfrMenuStyle*>();
    if (!style) {
        style = new TfrMenuStyle;
        style->setParent(&d);
    }
    for (QMenu* m : {d.FileMenu, d.EditMenu, d.ToolMenu, d.HelpMenu, d.Popup1, d.Popup2})
        style->AttachMenu(m);
    // One button may serve several items: CutB gives its picture to both N11 and N2. A null item
    // is skipped by AttachMenuItem.
    const std::pair<QAction*, TfrSpeedButton*> pictures[] = {
        {d.N23, d.FileBtn1}, {d.N19, d.FileBtn2}, {d.N20, d.FileBtn3}, {d.N39, d.FileBtn4}, {d.N46, d.UndoB},
        {d.N48, d.RedoB},    {d.N11, d.CutB},     {d.N12, d.CopyB},    {d.N13, d.PstB},     {d.N28, d.SelAllB},
        {d.N29, d.PgB1},     {d.N30, d.PgB2},     {d.N32, d.ZB1},      {d.N33, d.ZB2},      {d.N35, d.HelpBtn},
        {d.N15, d.PgB4},     {d.N41, d.PgB1},     {d.N43, d.PgB2},     {d.N44, d.PgB3},     {d.N45, d.PgB4},
        {d.N2, d.CutB},      {d.N1, d.CopyB},     {d.N3, d.PstB},      {d.N16, d.SelAllB}};
    for (const auto& [item, button] : pictures)
        style->AttachMenuItem(item, button);
    // The extra tools: item i shows button i of their bar (the insert-fields tool first on both).
    const QList<TfrTBButton*> tools = d.Panel6->findChildren<TfrTBButton*>(Qt::FindDirectChildrenOnly);
    // The pairing is by position alone, so the menu and the bar must keep the same order; the loop
    // stops at the end of the shorter list.
    const QList<QAction*> items = d.MastMenu->actions();
    for (qsizetype i = 0; i < items.size() && i < tools.size(); ++i)
        style->AttachMenuItem(items[i], tools[i]);
}
