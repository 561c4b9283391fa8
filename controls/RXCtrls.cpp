/*
 * Implements the speed button and the glyph object that cuts, caches, lays out and draws its
 * picture and caption. Pictures are made per button state when first needed and kept in pixmap
 * lists shared through one global cache, which is freed when the last list goes. Painting works
 * out the state to show, draws the frame and passes the rest to the glyph object. A mouse press
 * goes through Press, which may open a menu or start the repeat timer, and FinishPress ends it and
 * calls Click. Buttons with the same parent and group number tell each other when one goes down.
 */
#include "controls/RXCtrls.h"

#include "controls/VCLUtils.h"
#include "platform/Exceptions.h"
#include "platform/SizedImageLists.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

QRgb RxRgbOf(TColor color, const QPalette* palette = nullptr)
{
    // The result is opaque, as qRgb sets the alpha to 255.
    const TColor c = ColorToRGB(color, palette);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

QColor RxColorOf(TColor color, const QPalette& palette)
{
    return ColorToQColor(color, &palette);
}

// QMenu has no alignment of its own, so it travels with the menu as a dynamic property under this
// name.
const char* const kPopupAlignment = "PopupAlignment";
// Created on demand by Instance and deleted by FreeIfEmpty, so a pointer to it should not be kept.
TGlyphCache* g_glyphCache = nullptr;

}  // namespace

void SetPopupAlignment(QMenu* menu, TPopupAlignment alignment)
{
    if (menu)
        menu->setProperty(kPopupAlignment, static_cast<int>(alignment));
}

TPopupAlignment PopupAlignment(const QMenu* menu)
{
    // No menu, or a menu without the property, counts as left aligned.
    if (!menu)
        return paLeft;
    const QVariant v = menu->property(kPopupAlignment);
    return v.isValid() ? static_cast<TPopupAlignment>(v.toInt()) : paLeft;
}

// ---- glyph lists -----------------------------------------------------------------------------------------------

int TGlyphList::AddMaskedSlot(const QImage& image, TColor maskColor)
{
    const QImage masked = ImageWithKeyTransparent(image, RxRgbOf(maskColor));
    // The first free slot is reused, so with slots 0 and 2 taken the picture goes into 1; only a
    // full list grows. Slots do not move, which keeps the indexes held by the glyph objects valid.
    int index = 0;
    while (index < static_cast<int>(m_used.size()) && m_used[index])
        ++index;
    if (index == static_cast<int>(m_used.size())) {
        m_slots.emplace_back();
        m_used.push_back(false);
    }
    m_slots[index] = QPixmap::fromImage(masked);
    m_used[index] = true;
    ++m_count;
    return index;
}

void TGlyphList::FreeSlot(int index)
{
    // An index out of range or already freed is ignored, so the count cannot drop twice for one
    // slot.
    if (index < 0 || index >= static_cast<int>(m_used.size()) || !m_used[index])
        return;
    m_used[index] = false;
    // The slot stays in the list, but its pixmap is let go at once.
    m_slots[index] = QPixmap();
    --m_count;
}

TGlyphCache* TGlyphCache::Instance(bool create)
{
    // With create off the answer may be null, for callers that only clean up.
    if (!g_glyphCache && create)
        g_glyphCache = new TGlyphCache;
    return g_glyphCache;
}

void TGlyphCache::FreeIfEmpty()
{
    if (g_glyphCache && g_glyphCache->Empty()) {
        delete g_glyphCache;
        g_glyphCache = nullptr;
    }
}

// ---- glyph object ----------------------------------------------------------------------------------------------

TRxButtonGlyph::TRxButtonGlyph()
{
    // Only brings the cache into being. Another glyph's destructor may free it while it is empty,
    // so StateGlyphIndex asks for it again.
    TGlyphCache::Instance();
}

TRxButtonGlyph::~TRxButtonGlyph()
{
    // The slots must go back before the cache is asked whether it is empty.
    DropGlyphs();
    TGlyphCache::FreeIfEmpty();
}

void TRxButtonGlyph::SetGlyph(const QImage& glyph)
{
    // The finished pictures were cut from the old image and must not outlive it.
    DropGlyphs();
    m_source = glyph.isNull() ? QImage() : GlyphOnColour(glyph, RxRgbOf(clBtnFace));
    if (m_source.height() > 0) {
        // The bottom left pixel names the transparent colour of the whole strip.
        const QRgb corner = m_source.pixel(0, m_source.height() - 1);
        m_transparentColor = RGBColor(qRed(corner), qGreen(corner), qBlue(corner));
        // A width that is a multiple of the height is read as a row of square pictures: 64 x 16
        // gives 4, while 96 x 16 would give 6 and counts as one picture. Any other shape keeps the
        // count as it was.
        if (m_source.width() % m_source.height() == 0) {
            const int cells = m_source.width() / m_source.height();
            m_numGlyphs = cells > 5 ? 1 : cells;
        }
    }
    if (OnChange)
        OnChange();
}

void TRxButtonGlyph::SetNumGlyphs(int count)
{
    // Counts below 1 are ignored. A new count changes the cell width, so the pictures already cut
    // are dropped.
    if (count > 0 && count != m_numGlyphs) {
        DropGlyphs();
        m_numGlyphs = count;
    }
}

QSize TRxButtonGlyph::CellSize() const
{
    if (m_source.isNull() || m_numGlyphs < 1)
        return {0, 0};
    // A 64 x 16 strip of 4 pictures has cells of 16 x 16; columns left over by the division belong
    // to no cell.
    return {m_source.width() / m_numGlyphs, m_source.height()};
}

QRgb TRxButtonGlyph::GrayColor(QRgb color, QRgb transparent, QRgb face)
{
    // The alpha is masked off, so only the colour decides. The transparent and the face colour
    // stay as they are, otherwise the mask would no longer match.
    const QRgb c = color & 0xFFFFFF;
    if (c == (transparent & 0xFFFFFF) || c == (face & 0xFFFFFF))
        return color;
    // The weights add up to 256, so the shift brings the sum back to 0..255: white stays 255 and
    // pure red becomes 19635 >> 8 = 76.
    const int level = (77 * qRed(color) + 150 * qGreen(color) + 29 * qBlue(color)) >> 8;
    return qRgb(level, level, level);
}

int TRxButtonGlyph::StateGlyphIndex(int state)
{
    if (state < rbsUp || state > rbsInactive)
        state = rbsUp;
    // Redirected before the lookup, so both states share one slot and it is freed only once.
    if (state == rbsDown && m_numGlyphs < 3)
        state = rbsUp;
    // A picture is built once and reused until DropGlyphs resets its index.
    if (m_indexes[state] >= 0)
        return m_indexes[state];
    const QSize cell = CellSize();
    if (cell.width() <= 0 || cell.height() <= 0)
        return -1;
    // Lists are shared by cell size, so glyph objects with equal cells use the same one.
    if (!m_glyphList)
        m_glyphList = TGlyphCache::Instance()->ListFor(cell.width(), cell.height());
    // The state number is also the picture's place in the strip; a state beyond the last picture
    // uses the first.
    const int source = state < m_numGlyphs ? state : 0;
    const QImage image = m_source.copy(source * cell.width(), 0, cell.width(), cell.height());
    int index;
    // A strip without a picture for the disabled state gets an embossed one, made from the first
    // picture in the current system colours.
    if (state == rbsDisabled && m_numGlyphs < 2) {
        const QImage disabled = EmbossedGlyph(image, RxRgbOf(m_transparentColor), RxRgbOf(clBtnFace),
                                              RxRgbOf(clBtnHighlight), RxRgbOf(clBtnShadow));
        index = m_glyphList->AddMaskedSlot(disabled, clBtnFace);
    } else if (state == rbsInactive && m_numGlyphs < 5) {
        // scanLine detaches this copy, so the picture in the strip keeps its colours.
        QImage grey = image;
        const QRgb transparent = RxRgbOf(m_transparentColor);
        const QRgb face = RxRgbOf(clBtnFace);
        for (int y = 0; y < grey.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x)
                line[x] = GrayColor(line[x], transparent, face);
        }
        // GrayColor left the transparent pixels alone, so the same mask colour still applies.
        index = m_glyphList->AddMaskedSlot(grey, m_transparentColor);
    } else {
        index = m_glyphList->AddMaskedSlot(image, m_transparentColor);
    }
    m_indexes[state] = index;
    return index;
}

QPixmap TRxButtonGlyph::StateGlyph(int state)
{
    // This call has to come first, since it is what obtains the list the next line reads.
    const int index = StateGlyphIndex(state);
    return index >= 0 ? m_glyphList->Slot(index) : QPixmap();
}

void TRxButtonGlyph::DropGlyphs()
{
    // The slots are emptied before the list is handed back, as others may go on using it.
    // Instance(false) avoids creating a cache just to release something.
    if (m_glyphList) {
        for (int& index : m_indexes) {
            if (index >= 0)
                m_glyphList->FreeSlot(index);
            index = -1;
        }
        if (TGlyphCache* cache = TGlyphCache::Instance(false))
            cache->ReleaseList(m_glyphList);
        m_glyphList = nullptr;
    }
    for (int& index : m_indexes)
        index = -1;
}

QString TRxButtonGlyph::FitCaption(const QFontMetrics& metrics, const QString& caption, int width) const
{
    // At most 255 characters of the caption are used.
    QString text = caption.left(255);
    // With word wrap the drawing breaks the lines, so nothing is shortened here.
    if (WordWrap)
        return text;
    // Pairs are replaced before single returns; the other way round each pair would become two
    // line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = ShortenText(line, metrics, width);
    QString joined = lines.join(u'\n');
    // Trailing line breaks would add empty height: "Open\r\nfile\r\n" ends up as "Open\nfile".
    while (joined.endsWith(u'\n'))
        joined.chop(1);
    return joined;
}

// Places glyph, caption and drop-down mark. Glyph and text are centred across the layout
// direction, and margin and spacing place them along it, where -1 means the value is worked out.
// Everything is reckoned from 0,0 and moved to the client rectangle at the end.
TRxButtonGlyph::TLayout TRxButtonGlyph::LayoutButton(const QFontMetrics& metrics, const QRect& client,
                                                     const QString& caption, TButtonLayout layout, int margin,
                                                     int spacing, bool dropDownMark, bool rightToLeft) const
{
    TLayout out;
    const QSize c = client.size();
    QSize g = CellSize();
    const bool vertical = layout == blGlyphTop || layout == blGlyphBottom;
    // What is left beside or below the glyph is the room for the caption; the mark, a fixed margin
    // and a fixed spacing each take their share.
    QSize room = vertical ? QSize(c.width(), c.height() - g.height()) : QSize(c.width() - g.width(), c.height());
    if (dropDownMark)
        room.rwidth() -= 9;
    if (margin != -1)
        (vertical ? room.rheight() : room.rwidth()) -= margin;
    if (spacing != -1)
        (vertical ? room.rheight() : room.rwidth()) -= spacing;
    // A glyph larger than the button would make the room negative.
    room = room.expandedTo(QSize(0, 0));

    out.caption = FitCaption(metrics, caption, room.width());
    QSize t(0, 0);
    if (!out.caption.isEmpty()) {
        int flags = Qt::AlignHCenter | Qt::AlignTop;
        if (WordWrap)
            flags |= Qt::TextWordWrap;
        Q_UNUSED(rightToLeft);
        const QRect measured = metrics.boundingRect(QRect(0, 0, room.width(), 0), flags, out.caption);
        t = QSize(qMin(measured.width(), room.width()), qMin(measured.height(), room.height()));
    }
    // The mark follows the text when there is no glyph or the glyph is on the left, and the glyph
    // otherwise. Its 9 or 6 pixels are added to that partner so that centring takes it into
    // account.
    const bool markOnText = dropDownMark && (g.width() == 0 || layout == blGlyphLeft);
    if (dropDownMark) {
        if (markOnText)
            t.rwidth() += 9;
        else
            g.rwidth() += 6;
    }

    QPoint glyphPos;
    QPoint textPos;
    if (vertical) {
        glyphPos.setX(c.width() / 2 - g.width() / 2);
        textPos.setX(c.width() / 2 - t.width() / 2);
    } else {
        glyphPos.setY(c.height() / 2 - g.height() / 2);
        textPos.setY(c.height() / 2 - t.height() / 2);
    }
    // With only one of the two present there is no gap to keep. This must come before the -1
    // cases, which would otherwise work one out.
    if (out.caption.isEmpty() || g.width() == 0)
        spacing = 0;
    const int cAxis = vertical ? c.height() : c.width();
    const int gAxis = vertical ? g.height() : g.width();
    const int tAxis = vertical ? t.height() : t.width();
    if (margin == -1) {
        if (spacing == -1) {
            // Three equal gaps: 100 pixels with a glyph of 16 and a text of 54 leave 30, so the
            // margin and the spacing are 10 each.
            spacing = (cAxis - (gAxis + tAxis)) / 3;
            margin = spacing;
        } else {
            // The pair is centred as one block: the same sizes with a spacing of 4 make 74, and 50
            // - 37 gives a margin of 13.
            margin = cAxis / 2 - (gAxis + spacing + tAxis) / 2;
        }
    } else if (spacing == -1) {
        // The text is centred in what the glyph leaves: with a margin of 4 that is (100 - 4 - 16)
        // / 2 - 27 = 13, so the text starts at 33 and ends 13 pixels before the edge.
        spacing = (cAxis - margin - gAxis) / 2 - tAxis / 2;
    }
    switch (layout) {
    case blGlyphLeft:
        glyphPos.setX(margin);
        textPos.setX(glyphPos.x() + g.width() + spacing);
        break;
    case blGlyphRight:
        glyphPos.setX(c.width() - margin - g.width());
        textPos.setX(glyphPos.x() - spacing - t.width());
        break;
    case blGlyphTop:
        glyphPos.setY(margin);
        textPos.setY(glyphPos.y() + g.height() + spacing);
        break;
    case blGlyphBottom:
        glyphPos.setY(c.height() - margin - g.height());
        textPos.setY(glyphPos.y() - spacing - t.height());
        break;
    }
    glyphPos += client.topLeft();
    textPos += client.topLeft();
    // The mark's room is not the caption's.
    const int textWidth = markOnText ? t.width() - 9 : t.width();
    out.glyphPos = glyphPos;
    out.textRect = QRect(textPos, QSize(qMax(0, textWidth), t.height()));
    if (dropDownMark) {
        if (!markOnText) {
            const QSize cell = CellSize();
            out.markPos = QPoint(glyphPos.x() + cell.width() + 1, glyphPos.y() + cell.height() / 2);
        } else if (!out.caption.isEmpty()) {
            out.markPos = QPoint(out.textRect.x() + out.textRect.width() + 3,
                                 out.textRect.y() + out.textRect.height() / 2);
        } else {
            // Without a caption the mark, 7 pixels wide, is centred in the client area: a width of
            // 25 from 0 puts it at 9.
            out.markPos = QPoint((client.left() + client.left() + client.width() - 7) / 2,
                                 client.top() + client.height() / 2);
        }
    }
    return out;
}

QRect TRxButtonGlyph::DrawGlyphAndText(QPainter& canvas, const QRect& client, int state, bool dropDownMark,
                                       int spacing, int margin, TButtonLayout layout, const QString& caption,
                                       bool rightToLeft)
{
    // The text is measured with the painter's font, so the caller has to set that font first.
    const TLayout lay =
        LayoutButton(canvas.fontMetrics(), client, caption, layout, margin, spacing, dropDownMark, rightToLeft);
    const QPixmap glyph = StateGlyph(state);
    if (!glyph.isNull())
        canvas.drawPixmap(lay.glyphPos, glyph);
    const QPalette palette = QApplication::palette();
    if (!lay.caption.isEmpty()) {
        // The rectangle is only as wide as the measured text, so the horizontal alignment shows
        // between lines of different length rather than moving the block.
        int flags = Qt::AlignVCenter | (Alignment == taLeftJustify    ? Qt::AlignLeft
                                        : Alignment == taRightJustify ? Qt::AlignRight
                                                                      : Qt::AlignHCenter);
        if (WordWrap)
            flags |= Qt::TextWordWrap;
        canvas.save();
        if (rightToLeft)
            canvas.setLayoutDirection(Qt::RightToLeft);
        if (state == rbsDisabled) {
            // A light copy one pixel down and right under a dark one makes the disabled text look
            // engraved. In other states the caller's pen is used.
            canvas.setPen(RxColorOf(clBtnHighlight, palette));
            canvas.drawText(lay.textRect.translated(1, 1), flags, lay.caption);
            canvas.setPen(RxColorOf(clBtnShadow, palette));
        }
        canvas.drawText(lay.textRect, flags, lay.caption);
        canvas.restore();
    }
    if (dropDownMark) {
        if (state == rbsDisabled) {
            DrawDropDownMark(canvas, lay.markPos + QPoint(1, 1), RxColorOf(clBtnHighlight, palette));
            DrawDropDownMark(canvas, lay.markPos, RxColorOf(clBtnShadow, palette));
        } else {
            DrawDropDownMark(canvas, lay.markPos, RxColorOf(clBtnText, palette));
        }
    }
    return lay.textRect;
}

void DrawDropDownMark(QPainter& canvas, QPoint point, const QColor& color)
{
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(Qt::NoBrush);
    // Four rows of 7, 5, 3 and 1 pixels form a triangle pointing down. For the point 10,10 the
    // first runs from x 10 at y 9, and the tip is at 13,12.
    for (int row = 0; row < 4; ++row)
        canvas.fillRect(QRect(point.x() + row, point.y() - 1 + row, 7 - 2 * row, 1), color);
    canvas.restore();
}

QRect DrawSpeedButtonFrame(QPainter& canvas, const QRect& rect, bool pressed, bool newStyle, bool flat,
                           const QPalette& palette)
{
    QRect r = rect;
    // Draws a one pixel border and then shrinks r, so consecutive calls nest from the outside in.
    // The bottom and right edges run full length and own the shared corners.
    auto frame = [&](TColor topLeft, TColor bottomRight) {
        const QColor tl = RxColorOf(topLeft, palette);
        const QColor br = RxColorOf(bottomRight, palette);
        canvas.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), tl);
        canvas.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), tl);
        canvas.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
        canvas.fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
        r.adjust(1, 1, -1, -1);
    };
    if (pressed) {
        if (newStyle) {
            frame(clWindowFrame, clBtnHighlight);
            if (!flat)
                frame(clBtnShadow, clBtnFace);
        } else if (!flat) {
            frame(clWindowFrame, clWindowFrame);
            const QColor shadow = RxColorOf(clBtnShadow, palette);
            // These lines shade only the top and left inside the border and do not shrink r.
            canvas.fillRect(QRect(r.left(), r.top(), 1, r.height()), shadow);
            canvas.fillRect(QRect(r.left(), r.top(), r.width(), 1), shadow);
        } else {
            frame(clWindowFrame, clBtnHighlight);
        }
    } else if (newStyle) {
        if (!flat) {
            frame(clBtnHighlight, clWindowFrame);
            frame(clBtnFace, clBtnShadow);
        } else {
            frame(clBtnHighlight, clBtnShadow);
        }
    } else if (!flat) {
        frame(clWindowFrame, clWindowFrame);
        frame(clBtnHighlight, clBtnShadow);
    } else {
        frame(clBtnHighlight, clWindowFrame);
    }
    // One more pixel is kept free inside the borders. A raised button of 25 x 25 with two borders
    // thus leaves 19 x 19 for its content.
    r.adjust(1, 1, -1, -1);
    return r;
}

// ---- speed button ----------------------------------------------------------------------------------------------

TRxSpeedButton::TRxSpeedButton(QWidget* parent) : QAbstractButton(parent)
{
    resize(25, 25);
    // Clicking the button leaves the focus with the control that has it.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover, false);
    m_glyph.OnChange = [this] { update(); };
}

TRxSpeedButton::~TRxSpeedButton()
{
    // The glyph member outlives this body; without the handler it cannot call update() on a button
    // half destroyed.
    m_glyph.OnChange = nullptr;
}

void TRxSpeedButton::SetAlignment(TAlignment value)
{
    if (value != m_glyph.Alignment) {
        m_glyph.Alignment = value;
        update();
    }
}

void TRxSpeedButton::SetAllowAllUp(bool value)
{
    if (value != m_allowAllUp) {
        m_allowAllUp = value;
        // The group shares this setting: the siblings copy it in ButtonPressed.
        ReleaseGroup();
    }
}

void TRxSpeedButton::SetAllowTimer(bool value)
{
    m_allowTimer = value;
    // The timer is made by the first press that needs it and removed here, possibly from within a
    // repeated click, so RepeatTick has to check the pointer.
    if (!value && m_timer) {
        m_timer->stop();
        delete m_timer;
        m_timer = nullptr;
    }
}

void TRxSpeedButton::SetGroupIndex(int value)
{
    if (value != m_groupIndex) {
        m_groupIndex = value;
        // A button that joins a group while down releases the one that was down there.
        ReleaseGroup();
    }
}

void TRxSpeedButton::SetDown(bool value)
{
    // Only a button in a group can stay down.
    if (m_groupIndex == 0)
        value = false;
    // A button that is down can be raised this way only with AllowAllUp; otherwise it goes up when
    // a sibling goes down.
    if (value == m_down || (m_down && !m_allowAllUp))
        return;
    m_down = value;
    if (value) {
        m_state = rbsExclusive;
        ReleaseGroup();
    } else {
        m_state = rbsUp;
    }
    update();
}

void TRxSpeedButton::SetDropDownMenu(QMenu* menu)
{
    if (menu == m_menu)
        return;
    m_menu = menu;  // a guarded pointer: a freed menu is forgotten
    if (m_markDropDown)
        update();
}

void TRxSpeedButton::SetFlat(bool value)
{
    if (value != m_flat) {
        m_flat = value;
        update();
    }
}

void TRxSpeedButton::SetGlyph(const QImage& glyph)
{
    m_glyph.SetGlyph(glyph);
    update();
}

void TRxSpeedButton::SetGrayedInactive(bool value)
{
    if (value != m_grayedInactive) {
        m_grayedInactive = value;
        update();
    }
}

void TRxSpeedButton::SetLayout(TButtonLayout value)
{
    if (value != m_layout) {
        m_layout = value;
        update();
    }
}

void TRxSpeedButton::SetMargin(int value)
{
    // -1 asks for a computed margin; smaller values are refused.
    if (value != m_margin && value >= -1) {
        m_margin = value;
        update();
    }
}

void TRxSpeedButton::SetSpacing(int value)
{
    if (value != m_spacing) {
        m_spacing = value;
        update();
    }
}

void TRxSpeedButton::SetMarkDropDown(bool value)
{
    if (value != m_markDropDown) {
        m_markDropDown = value;
        update();
    }
}

void TRxSpeedButton::SetNumGlyphs(int value)
{
    // There are at most five pictures, one per button state; values below 1 are ignored by the
    // glyph object.
    if (value > 5)
        value = 5;
    if (value != m_glyph.NumGlyphs()) {
        m_glyph.SetNumGlyphs(value);
        update();
    }
}

void TRxSpeedButton::SetStyle(TButtonStyle value)
{
    if (value != m_style) {
        m_style = value;
        update();
    }
}

void TRxSpeedButton::SetTransparent(bool value)
{
    if (value != m_transparent) {
        m_transparent = value;
        update();
    }
}

void TRxSpeedButton::SetWordWrap(bool value)
{
    if (value != m_glyph.WordWrap) {
        m_glyph.WordWrap = value;
        update();
    }
}

void TRxSpeedButton::SetAction(QAction* action)
{
    // Without this the former action would go on driving the button.
    if (m_action)
        disconnect(m_action, nullptr, this, nullptr);
    m_action = action;
    if (action) {
        connect(action, &QAction::changed, this, &TRxSpeedButton::ActionChanged);
        ActionChanged();
    }
}

void TRxSpeedButton::ActionChanged()
{
    if (!m_action)
        return;
    // Outside a group the checked state has no meaning for the button.
    if (m_groupIndex != 0)
        SetDown(m_action->isChecked());
    // The action's icon is taken only while the button has no glyph, so one set earlier wins.
    if (m_glyph.Glyph().isNull() && !m_action->icon().isNull()) {
        const QList<QSize> sizes = m_action->icon().availableSizes();
        const QSize size = sizes.isEmpty() ? QSize(16, 16) : sizes.first();
        QImage image(size, QImage::Format_RGB32);
        // SetGlyph reads the transparent colour from the bottom left pixel, so this fill drops out
        // where the icon leaves that corner free.
        image.fill(qRgb(255, 0, 255));
        QPainter p(&image);
        m_action->icon().paint(&p, image.rect());
        p.end();
        SetGlyph(image);
    }
}

TRxButtonState TRxSpeedButton::DrawnState() const
{
    // Disabled comes before everything else. A flat button without the mouse counts as inactive
    // even when it is down.
    if (!isEnabled())
        return rbsDisabled;
    if (m_flat && !m_mouseInControl)
        return rbsInactive;
    return m_state;
}

QPoint TRxSpeedButton::MenuPoint() const
{
    if (!m_menu)
        return {0, 0};
    const TPopupAlignment align = PopupAlignment(m_menu);
    if (m_menuPosition == dmpBottom) {
        // The point is in the button's coordinates, and the alignment picks the edge: on a button
        // 25 wide the x is -1, 26 or 12 for left, right or centre.
        const int x = align == paLeft ? -1 : align == paRight ? width() + 1 : width() / 2;
        return {x, height()};
    }
    if (align == paCenter)
        return {width() / 2, height()};
    return {align == paLeft ? width() : -1, -1};
}

bool TRxSpeedButton::OpenDropDownMenu(QPoint point, bool manual)
{
    Q_UNUSED(manual);
    if (!m_menu)
        return false;
    // The press that closes the menu on this button must not press it again.
    m_menu->setAttribute(Qt::WA_NoMouseReplay);
    // Lets the menu's handlers find the button that opened it.
    m_menu->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
    QPoint global = mapToGlobal(point);
    const TPopupAlignment align = PopupAlignment(m_menu);
    // exec puts the menu's left edge at the point, so other alignments shift it: a menu 120 wide,
    // right aligned at 300, opens at 180.
    if (align == paRight)
        global.rx() -= m_menu->sizeHint().width();
    else if (align == paCenter)
        global.rx() -= m_menu->sizeHint().width() / 2;
    // Blocks until the menu closes, with other events handled meanwhile.
    m_menu->exec(global);
    return true;
}

void TRxSpeedButton::Click()
{
    // A click handler may delete the button; this pointer then turns null.
    QPointer<TRxSpeedButton> self(this);
    auto* dialog = qobject_cast<QDialog*>(window());
    const int result = ModalResult;
    // The result is set before the handler runs, so the handler can change it. The dialog is
    // closed below only if the result is still the same.
    if (dialog && result != 0)
        dialog->setResult(result);
    // An own handler replaces the action, which is triggered only when there is none.
    if (OnClick)
        OnClick();
    else if (m_action)
        m_action->trigger();
    if (!self)
        return;
    emit clicked(false);
    if (self && dialog && result != 0 && dialog->result() == result)
        dialog->done(result);
}

void TRxSpeedButton::RepeatTick()
{
    // The first tick came after InitPause; from here on the shorter or longer RepeatInterval
    // applies.
    if (m_timer)
        m_timer->setInterval(RepeatInterval);
    // The timer runs on while the held mouse is outside, but clicks only inside, so repeating
    // resumes when the mouse returns.
    if (m_state == rbsDown && m_dragging) {
        try {
            Click();
        } catch (...) {
            // Stopped so that a failing handler is not called again at every tick.
            if (m_timer)
                m_timer->stop();
            throw;
        }
    }
}

void TRxSpeedButton::ButtonPressed(int groupIndex, TRxSpeedButton* sender)
{
    if (!sender || sender == this || groupIndex != m_groupIndex)
        return;
    // Only a sender that is itself down releases the others; a mere change of settings by a raised
    // button does not.
    if (sender->m_down && m_down) {
        m_down = false;
        m_state = rbsUp;
        update();
    }
    m_allowAllUp = sender->m_allowAllUp;
}

void TRxSpeedButton::ReleaseGroup()
{
    QWidget* parent = parentWidget();
    if (m_groupIndex == 0 || !parent)
        return;
    // A group is made up of speed buttons under the same parent; group 0 means none.
    for (QObject* child : parent->children())
        if (auto* button = qobject_cast<TRxSpeedButton*>(child))
            button->ButtonPressed(m_groupIndex, this);
}

void TRxSpeedButton::TrackMouse()
{
    // Asks for the real cursor position, since enter and leave events can be missed during a drag
    // or a menu.
    const bool under = isEnabled() && isVisible() && QApplication::widgetAt(QCursor::pos()) == this &&
                       AppHasActiveWindow();
    // Leaving here makes the enter and leave handlers run once per change.
    if (under == m_mouseInControl)
        return;
    m_mouseInControl = under;
    if (m_flat)
        update();
    if (under) {
        if (OnMouseEnter)
            OnMouseEnter();
    } else if (OnMouseLeave) {
        OnMouseLeave();
    }
}

void TRxSpeedButton::BuildCurrentLook()
{
    const int look = !isEnabled() ? rbsDisabled : m_flat ? rbsInactive : rbsUp;
    // The index is not needed; the call builds the picture ahead of the first painting.
    m_glyph.StateGlyphIndex(look);
}

void TRxSpeedButton::paintEvent(QPaintEvent*)
{
    // Painting brings m_state in line with the enabled state. Disabling also ends a press in
    // progress, and enabling gives a grouped button its down look back.
    if (!isEnabled()) {
        m_state = rbsDisabled;
        m_dragging = false;
    } else if (m_state == rbsDisabled) {
        m_state = m_down && m_groupIndex != 0 ? rbsExclusive : rbsUp;
    }
    const TRxButtonState drawn = DrawnState();
    const QPalette& pal = palette();
    QPainter p(this);
    p.setFont(font());
    QRect r = rect();
    // A transparent button leaves the face unpainted: the parent and the widgets below already show there.
    if (!m_transparent)
        p.fillRect(r, RxColorOf(clBtnFace, pal));
    if (drawn != rbsInactive || m_state == rbsExclusive) {
        const bool pressed = m_state == rbsDown || m_state == rbsExclusive;
        r = DrawSpeedButtonFrame(p, r, pressed, m_style != bsWin31, m_flat, pal);
    } else if (m_flat) {
        // The same 2 pixels as a flat frame takes, so the content does not jump when the mouse
        // enters.
        r.adjust(2, 2, -2, -2);
    }
    if (m_state == rbsExclusive && !m_transparent && (!m_flat || drawn == rbsInactive)) {
        // Widened by one pixel to cover the gap the frame function leaves inside its border.
        p.fillRect(r.adjusted(-1, -1, 1, 1), RxColorOf(clBtnFace, pal));
        p.fillRect(r.adjusted(-1, -1, 1, 1), QBrush(RxColorOf(clBtnHighlight, pal), Qt::Dense4Pattern));
    }
    // The content moves with the pressed face.
    if (m_state == rbsDown || m_state == rbsExclusive)
        r.translate(1, 1);
    // Without GrayedInactive a flat button keeps its coloured picture while the mouse is away;
    // only the frame disappears.
    const int glyphState = m_grayedInactive && m_state != rbsDisabled ? drawn : m_state;
    p.setPen(pal.color(QPalette::ButtonText));
    PaintContent(p, r, m_markDropDown && m_menu, glyphState);
}

void TRxSpeedButton::PaintContent(QPainter& canvas, const QRect& rect, bool dropDownMark, int state)
{
    m_glyph.DrawGlyphAndText(canvas, rect, state, dropDownMark, m_spacing, m_margin, m_layout, text(),
                             layoutDirection() == Qt::RightToLeft);
}

void TRxSpeedButton::Press(QMouseEvent* event)
{
    // The menu's own event loop may deliver further presses, which must not start a second one.
    if (m_menuTracking)
        return;
    if (isEnabled() && !m_mouseInControl) {
        m_mouseInControl = true;
        update();
    }
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        if (event->button() == Qt::RightButton)
            TrackMouse();
        return;
    }
    if (!m_down) {
        m_state = rbsDown;
        // Painted at once, because opening the menu below blocks.
        repaint();
    }
    m_dragging = true;
    m_menuTracking = true;
    // The menu takes the release of the mouse, so the press is finished by hand. As m_menuTracking
    // is still set, this causes no Click.
    if (OpenDropDownMenu(MenuPoint(), false))
        FinishPress(Qt::LeftButton, event->position().toPoint());
    m_menuTracking = false;
    // After a menu m_dragging is off again, so the timer does not start.
    if (m_allowTimer && m_dragging) {
        if (!m_timer) {
            m_timer = new QTimer(this);
            connect(m_timer, &QTimer::timeout, this, [this] {
                // An exception must not travel through Qt's event loop, so it is reported here.
                try {
                    RepeatTick();
                } catch (const std::exception& error) {
                    ApplicationHandleException(error);
                }
            });
        }
        // The long first pause is set anew on each press, as RepeatTick has changed the interval.
        m_timer->start(InitPause);
    }
}

void TRxSpeedButton::mousePressEvent(QMouseEvent* event)
{
    Press(event);
}

void TRxSpeedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_menuTracking)
        return;
    // Qt sends a double click in place of the second press, so it has to act as a press too.
    Press(event);
    if (m_down && OnDblClick)
        OnDblClick();
}

void TRxSpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    TRxButtonState state;
    // A button already down keeps its look during the drag; others follow the mouse in and out,
    // which RepeatTick relies on.
    if (m_down)
        state = rbsExclusive;
    else
        state = rect().contains(event->position().toPoint()) ? rbsDown : rbsUp;
    if (state != m_state) {
        m_state = state;
        update();
    }
}

void TRxSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    FinishPress(event->button(), event->position().toPoint());
}

void TRxSpeedButton::FinishPress(Qt::MouseButton button, QPoint point)
{
    QPointer<TRxSpeedButton> self(this);
    if (button == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        const bool inside = rect().contains(point);
        if (m_groupIndex == 0) {
            m_state = rbsUp;
            // Cleared so that TrackMouse below decides anew whether the mouse is still over the
            // button.
            m_mouseInControl = false;
            update();
        } else if (inside) {
            // SetDown applies the group rules, so a click on the down button changes nothing
            // without AllowAllUp.
            SetDown(!m_down);
        } else {
            if (m_down)
                m_state = rbsExclusive;
            update();
        }
        // The click comes after the state is settled, because the handler may open a dialog or
        // delete the button.
        if (inside && !m_menuTracking)
            Click();
    }
    if (!self)
        return;
    if (button == Qt::RightButton || button == Qt::LeftButton)
        TrackMouse();
    if (m_timer)
        m_timer->stop();
}

void TRxSpeedButton::enterEvent(QEnterEvent*)
{
    if (isEnabled() && !m_mouseInControl && AppHasActiveWindow()) {
        m_mouseInControl = true;
        if (m_flat)
            update();
        if (OnMouseEnter)
            OnMouseEnter();
    }
}

void TRxSpeedButton::leaveEvent(QEvent*)
{
    // During a drag the mouse still belongs to the button; TrackMouse catches up on the leave
    // after the release.
    if (isEnabled() && m_mouseInControl && !m_dragging) {
        m_mouseInControl = false;
        if (m_flat)
            update();
        if (OnMouseLeave)
            OnMouseLeave();
    }
}

void TRxSpeedButton::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        BuildCurrentLook();
        TrackMouse();
        update();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // The embossed and grey pictures contain system colours and must be built again from the
        // new ones.
        m_glyph.DropGlyphs();
        update();
        break;
    case QEvent::FontChange:
        update();
        break;
    default:
        break;
    }
    QAbstractButton::changeEvent(event);
}

void TRxSpeedButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    BuildCurrentLook();
}

bool TRxSpeedButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
        // The caption's accelerator clicks the button.
        if (isEnabled())
            Click();
        // The shortcut ends here, so QAbstractButton does not click a second time.
        return true;
    case QEvent::ApplicationPaletteChange:
        m_glyph.DropGlyphs();
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void TRxSpeedButton::keyPressEvent(QKeyEvent* event)
{
    // Never focused; keys are not the button's.
    QWidget::keyPressEvent(event);
}

void TRxSpeedButton::keyReleaseEvent(QKeyEvent* event)
{
    // Goes past QAbstractButton, which would treat the space key as a click.
    QWidget::keyReleaseEvent(event);
}
