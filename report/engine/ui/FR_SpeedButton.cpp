/*
 * Draws a speed button by hand and turns mouse input into clicks and group states. The mouse
 * handlers and SetDown keep m_state, m_down and m_mouseInControl; PaintState derives from them the
 * look to show, and PaintButton draws frame, pattern, glyph and caption for it. TButtonGlyph cuts
 * its source picture into state images on demand and stores them in slots of a list taken from the
 * process-wide cache. Two counters, of glyphs and of buttons, decide when the cache and the shared
 * bitmaps are freed.
 */
#include "report/engine/ui/FR_SpeedButton.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Full alpha is forced because BuildImage compares these values with whole pixels whose alpha it
// sets to FF as well.
QRgb Rgb(TColor color) { return ColorToQColor(color).rgb() | 0xFF000000u; }
QRgb Face() { return Rgb(clBtnFace); }
QRgb Highlight() { return Rgb(clBtnHighlight); }
QRgb Shadow() { return Rgb(clBtnShadow); }

// The cache and its users.
TGlyphCache* g_cache = nullptr;
// Counts living TButtonGlyph objects; the last one to go deletes the cache if it is empty.
int g_glyphs = 0;

// Shared painting resources of the buttons.
int g_liveButtons = 0;
QImage* g_pattern = nullptr;  // 8 x 8 checkerboard of the button face and white
QImage* g_offScreen = nullptr;  // 100 x 100

void CreateButtonBitmaps()
{
    if (!g_pattern) {
        g_pattern = new QImage(8, 8, QImage::Format_RGB32);
        // Pixels whose x and y are both even or both odd become white, the others take the face
        // colour: (0,0) is white, (1,0) is face.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                g_pattern->setPixel(x, y, (x % 2) == (y % 2) ? qRgb(255, 255, 255) : Face());
    }
    if (!g_offScreen)
        g_offScreen = new QImage(100, 100, QImage::Format_ARGB32_Premultiplied);
}

void FreeButtonBitmaps()
{
    delete g_pattern;
    g_pattern = nullptr;
    delete g_offScreen;
    g_offScreen = nullptr;
}

// Draws a one-pixel frame inside r, since QRect's right() and bottom() are the last pixels that
// belong to it. The second colour is drawn later and so owns the top-right and bottom-left
// corners.
void Frame3D(QPainter& p, const QRect& r, QRgb topLeft, QRgb bottomRight)
{
    p.setPen(QColor::fromRgb(topLeft));
    p.drawLine(r.left(), r.bottom(), r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.setPen(QColor::fromRgb(bottomRight));
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
}

}  // namespace

// ---- image lists ---------------------------------------------------------------------------------------------

int TGlyphList::AllocateIndex()
{
    // m_used and m_images run in parallel. A freed slot is taken again before the list grows, and
    // slots are not moved, so indices held by other glyphs stay valid.
    for (size_t i = 0; i < m_used.size(); ++i)
        if (!m_used[i]) {
            m_used[i] = true;
            return static_cast<int>(i);
        }
    m_images.emplace_back(m_width, m_height, QImage::Format_ARGB32);
    m_images.back().fill(Qt::transparent);
    m_used.push_back(true);
    return static_cast<int>(m_used.size()) - 1;
}

int TGlyphList::AddMasked(const QImage& image, QRgb mask)
{
    const int index = AllocateIndex();
    // Converting before the copy gives the cell an alpha channel, so a picture smaller than the
    // cell is padded with transparent pixels.
    const QImage cell = image.convertToFormat(QImage::Format_ARGB32).copy(0, 0, m_width, m_height);
    m_images[static_cast<size_t>(index)] = ImageWithKeyTransparent(cell, mask);
    ++m_count;
    return index;
}

void TGlyphList::Delete(int index)
{
    // An index out of range or already free is ignored, which keeps m_count equal to the number of
    // used slots.
    if (index < 0 || index >= static_cast<int>(m_used.size()) || !m_used[static_cast<size_t>(index)])
        return;
    m_used[static_cast<size_t>(index)] = false;
    m_images[static_cast<size_t>(index)].fill(Qt::transparent);
    --m_count;
}

TGlyphCache* TGlyphCache::Instance() { return g_cache; }

// ---- glyphs --------------------------------------------------------------------------------------------------

TButtonGlyph::TButtonGlyph() : m_transparent(qRgb(128, 128, 0))
{
    if (!g_cache)
        g_cache = new TGlyphCache;
    ++g_glyphs;
}

TButtonGlyph::~TButtonGlyph()
{
    // Must come before the test below: it gives back this glyph's slots and list, without which
    // the cache could not become empty.
    Invalidate();
    --g_glyphs;
    if (g_cache && g_cache->Empty() && g_glyphs == 0) {
        delete g_cache;
        g_cache = nullptr;
    }
}

void TButtonGlyph::Invalidate()
{
    // The slots are freed first because ReturnList frees a list that has no slot in use. The list
    // may be gone after that call, so m_list is cleared and the next GetStateImage asks for one
    // again.
    for (int& index : m_indices) {
        if (index != -1 && m_list)
            m_list->Delete(index);
        index = -1;
    }
    if (m_list && g_cache)
        g_cache->ReturnList(m_list);
    m_list = nullptr;
}

void TButtonGlyph::SetGlyph(const QImage& bitmap)
{
    Invalidate();
    // A picture with alpha keeps its soft edges on the face; its corner then is the face, the transparent colour.
    m_source = GlyphOnColour(bitmap, Face());
    if (m_source.height() > 0) {
        m_transparent = m_source.pixel(0, m_source.height() - 1);
        // Guesses the column count from square cells: 64 x 16 gives 4, 80 x 16 gives 5 and falls
        // back to 1, and 20 x 16 is no exact multiple, so the earlier count stays.
        if (m_source.width() % m_source.height() == 0) {
            int columns = m_source.width() / m_source.height();
            if (columns > 4)
                columns = 1;
            m_numGlyphs = std::max(columns, 1);
        }
    }
    if (OnChange)
        OnChange();
}

void TButtonGlyph::SetNumGlyphs(int n)
{
    n = std::clamp(n, 1, 4);
    if (n == m_numGlyphs)
        return;
    // The cell width depends on the count, so the old list has the wrong size: a 64 x 16 source
    // has 16 x 16 cells with 4 columns but 32 x 16 cells with 2.
    Invalidate();
    m_numGlyphs = n;
    if (OnChange)
        OnChange();
}

QSize TButtonGlyph::ImageSize() const
{
    if (m_source.isNull())
        return {0, 0};
    // Integer division: pixels left over at the right edge belong to no column.
    return {m_source.width() / m_numGlyphs, m_source.height()};
}

// Cuts the state's column out of the source and recolours it. A state without a column of its own
// uses column 0: with 2 columns, bsDisabled (1) reads column 1 and bsExclusive (3) reads column 0.
// The caller makes the background transparent afterwards.
QImage TButtonGlyph::BuildImage(TButtonState state) const
{
    const QSize size = ImageSize();
    const int column = static_cast<int>(state) < m_numGlyphs && state != bsGrayed ? static_cast<int>(state) : 0;
    QImage image = m_source.copy(column * size.width(), 0, size.width(), size.height());
    const QRgb transparent = m_transparent | 0xFF000000u;
    const QRgb face = Face();
    switch (state) {
    case bsUp:
    case bsDown:
    case bsExclusive:
        break;
    case bsDisabled:
        // One column has no disabled picture, so an embossed one is made from it. Otherwise the
        // supplied column is kept and just its white, mid-grey and transparent pixels follow the
        // system colours.
        if (m_numGlyphs == 1) {
            image = EmbossedGlyph(image, transparent, face, Highlight(), Shadow());
        } else {
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb p = image.pixel(x, y) | 0xFF000000u;
                    if (p == qRgb(255, 255, 255))
                        image.setPixel(x, y, Highlight());
                    else if (p == qRgb(128, 128, 128))
                        image.setPixel(x, y, Shadow());
                    else if (p == transparent)
                        image.setPixel(x, y, face);
                }
        }
        break;
    case bsGrayed:
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb p = image.pixel(x, y) | 0xFF000000u;
                // Background pixels become exactly the face colour, which GetStateImage then uses
                // as the mask for this state.
                if (p == transparent || p == face) {
                    image.setPixel(x, y, face);
                    continue;
                }
                // The weights add up to 256, so white stays 255 and no result exceeds it; pure red
                // gives 77 * 255 / 256 = 76.
                const int g = (77 * qRed(p) + 150 * qGreen(p) + 29 * qBlue(p)) / 256;
                image.setPixel(x, y, qRgb(g, g, g));
            }
        break;
    }
    return image;
}

int TButtonGlyph::GetStateImage(TButtonState state)
{
    // Without a third column, pressed looks like up, so both states share one slot.
    if (state == bsDown && m_numGlyphs < 3)
        state = bsUp;
    if (m_indices[state] != -1)
        return m_indices[state];
    if (m_source.isNull() || m_source.width() == 0 || m_source.height() == 0)
        return -1;
    const QSize size = ImageSize();
    // Taken on first need, as the cell size is known once the source and the column count are set.
    if (!m_list) {
        if (!g_cache)
            g_cache = new TGlyphCache;
        m_list = g_cache->GetList(size.width(), size.height());
    }
    const QImage image = BuildImage(state);
    // The mask has to match the colours after BuildImage. A disabled image has had its transparent
    // pixels recoloured, so its own corner is read instead of m_transparent.
    QRgb mask = m_transparent;
    if (state == bsDisabled)
        mask = image.pixel(0, image.height() - 1);  // the list's default: the bottom-left pixel
    else if (state == bsGrayed)
        mask = Face();
    m_indices[state] = m_list->AddMasked(image, mask);
    return m_indices[state];
}

QImage TButtonGlyph::StateImage(TButtonState state)
{
    const int index = GetStateImage(state);
    return index < 0 || !m_list ? QImage() : m_list->Image(index);
}

// Centres glyph and caption across the layout direction, then places them along it. A margin or
// spacing of -1 means "work it out". With an extent of 80, a glyph of 16 and a text of 34: both -1
// give 10 for each; margin -1 with spacing 4 gives margin 13; margin 4 with spacing -1 gives
// spacing 13.
void TButtonGlyph::CalcLayout(const QRect& client, TButtonLayout layout, int margin, int spacing,
                              const QString& caption, const QFont& font, QPoint& glyphPos, QRect& textBounds) const
{
    const QSize glyph = ImageSize();
    QSize text(0, 0);
    // Measured with the mnemonic flag that DrawCaption also uses, so the ampersand takes no width.
    if (!caption.isEmpty())
        text = QFontMetrics(font).size(Qt::TextSingleLine | Qt::TextShowMnemonic, caption);
    const int cw = client.width(), ch = client.height();
    QPoint g, t;
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    if (horizontal) {
        g.setY((ch - glyph.height() + 1) / 2);
        t.setY((ch - text.height() + 1) / 2);
    } else {
        g.setX((cw - glyph.width() + 1) / 2);
        t.setX((cw - text.width() + 1) / 2);
    }
    // A gap makes sense just between two things. This also replaces a spacing of -1, so a lone
    // glyph is centred instead of placed at a third: 16 pixels in 22 get margin (22 - 16 + 1) / 2
    // = 3.
    if (caption.isEmpty() || glyph.width() == 0)
        spacing = 0;
    const int extent = horizontal ? cw : ch;
    const int glyphExtent = horizontal ? glyph.width() : glyph.height();
    const int textExtent = horizontal ? text.width() : text.height();
    if (margin == -1) {
        if (spacing == -1) {
            margin = (extent - glyphExtent - textExtent) / 3;
            spacing = margin;
        } else {
            margin = (extent - (glyphExtent + spacing + textExtent) + 1) / 2;
        }
    } else if (spacing == -1) {
        spacing = (extent - margin - glyphExtent - textExtent) / 2;
    }
    switch (layout) {
    case blGlyphLeft:
        g.setX(margin);
        t.setX(g.x() + glyph.width() + spacing);
        break;
    case blGlyphRight:
        g.setX(cw - margin - glyph.width());
        t.setX(g.x() - spacing - text.width());
        break;
    case blGlyphTop:
        g.setY(margin);
        t.setY(g.y() + glyph.height() + spacing);
        break;
    case blGlyphBottom:
        g.setY(ch - margin - glyph.height());
        t.setY(g.y() - spacing - text.height());
        break;
    }
    // Positions so far are relative to the client's corner. Adding it here is also what moves
    // glyph and caption when PaintButton shifts the content of a pressed button.
    glyphPos = g + client.topLeft();
    textBounds = QRect(t + client.topLeft(), text);
}

void TButtonGlyph::DrawCaption(QPainter& painter, const QRect& rect, const QString& caption, TButtonState state)
{
    if (caption.isEmpty())
        return;
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (state == bsDisabled) {
        // The white copy, one pixel down and right, goes first so that the grey text lies over it
        // and looks engraved.
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(rect.translated(1, 1), flags, caption);
        painter.setPen(QColor(128, 128, 128));
        painter.drawText(rect, flags, caption);
    } else {
        painter.setPen(ColorToQColor(clBtnText));
        painter.drawText(rect, flags, caption);
    }
}

QRect TButtonGlyph::Draw(QPainter& painter, const QRect& client, const QString& caption, TButtonLayout layout,
                         int margin, int spacing, TButtonState state, bool transparent, const QFont& font)
{
    QPoint glyphPos;
    QRect textBounds;
    CalcLayout(client, layout, margin, spacing, caption, font, glyphPos, textBounds);
    const QImage image = StateImage(state);
    if (!image.isNull()) {
        if (!transparent)
            painter.fillRect(QRect(glyphPos, image.size()), QColor::fromRgb(Face()));
        painter.drawImage(glyphPos, image);
    }
    // The painter needs the font CalcLayout measured with, or the caption would not fit its
    // rectangle.
    painter.setFont(font);
    DrawCaption(painter, textBounds, caption, state);
    return textBounds;
}

// ---- the button ----------------------------------------------------------------------------------------------

TfrSpeedButton::TfrSpeedButton(QWidget* parent) : QAbstractButton(parent)
{
    ++g_liveButtons;
    setGeometry(0, 0, 22, 22);
    setFocusPolicy(Qt::NoFocus);
    // Qt then leaves the background unpainted, so PaintButton has to cover the whole rectangle,
    // which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
    m_glyph.OnChange = [this] { update(); };
    // OnClick hangs on the signal, so a click made by the base class, such as one from a shortcut,
    // reaches it as well as one from mouseReleaseEvent.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick)
            OnClick();
    });
}

TfrSpeedButton::~TfrSpeedButton()
{
    // The last button frees the bitmaps; CreateButtonBitmaps makes them again at the next paint of
    // a new one.
    if (--g_liveButtons == 0)
        FreeButtonBitmaps();
}

int TfrSpeedButton::LiveButtons() { return g_liveButtons; }
bool TfrSpeedButton::SharedBitmapsExist() { return g_pattern && g_offScreen; }

void TfrSpeedButton::SetAllowAllUp(bool value)
{
    if (value == m_allowAllUp)
        return;
    m_allowAllUp = value;
    UpdateExclusive();
}

void TfrSpeedButton::SetGroupIndex(int value)
{
    if (value == m_groupIndex)
        return;
    m_groupIndex = value;
    UpdateExclusive();
}

void TfrSpeedButton::SetDown(bool value)
{
    // A button outside a group cannot stay down. In a group without AllowAllUp a down button
    // cannot be raised here either; it goes up when another one of the group goes down, through
    // UpdateExclusive.
    if (m_groupIndex == 0)
        value = false;
    if (value == m_down || (m_down && !m_allowAllUp))
        return;
    m_down = value;
    m_state = value ? bsExclusive : bsUp;
    update();
    if (value)
        UpdateExclusive();
}

void TfrSpeedButton::UpdateExclusive()
{
    if (m_groupIndex == 0 || !parentWidget())
        return;
    // Groups reach as far as the direct children of one parent. The fields are written directly
    // because SetDown would refuse to raise a button when AllowAllUp is off. If this button is not
    // down, the others keep their position and just take over AllowAllUp.
    for (QObject* child : parentWidget()->children()) {
        auto* other = qobject_cast<TfrSpeedButton*>(child);
        if (!other || other == this || other->m_groupIndex != m_groupIndex)
            continue;
        if (m_down && other->m_down) {
            other->m_down = false;
            other->m_state = bsUp;
            other->update();
        }
        other->m_allowAllUp = m_allowAllUp;
    }
}

void TfrSpeedButton::SetFlat(bool value)
{
    if (value == m_flat)
        return;
    m_flat = value;
    update();
}

void TfrSpeedButton::SetCaption(const QString& caption)
{
    if (caption == text())
        return;
    setText(caption);
    update();
}

void TfrSpeedButton::SetGlyph(const QImage& glyph) { m_glyph.SetGlyph(glyph); }

void TfrSpeedButton::SetGrayedInactive(bool value)
{
    if (value == m_grayedInactive)
        return;
    m_grayedInactive = value;
    update();
}

void TfrSpeedButton::SetLayout(TButtonLayout value)
{
    if (value == m_layout)
        return;
    m_layout = value;
    update();
}

void TfrSpeedButton::SetMargin(int value)
{
    // -1 asks CalcLayout to compute the margin; lower values are ignored.
    if (value == m_margin || value < -1)
        return;
    m_margin = value;
    update();
}

void TfrSpeedButton::SetNumGlyphs(int value) { m_glyph.SetNumGlyphs(value); }

void TfrSpeedButton::SetSpacing(int value)
{
    if (value == m_spacing)
        return;
    m_spacing = value;
    update();
}

TButtonState TfrSpeedButton::PaintState() const
{
    TButtonState state = m_state;
    // The order matters: disabled is tested later and overrides grayed. A flat button held down
    // also turns bsGrayed while the mouse is away, which is why PaintButton looks at m_state too.
    if (m_flat && isEnabled() && m_grayedInactive && !m_mouseInControl && !m_designing)
        state = bsGrayed;
    if (!isEnabled() && !m_designing)
        state = bsDisabled;
    else if (state == bsDisabled)
        state = m_down && m_groupIndex != 0 ? bsExclusive : bsUp;
    return state;
}

void TfrSpeedButton::DrawGlyph(QPainter& painter, int x, int y, bool enabled)
{
    const QImage image = m_glyph.StateImage(enabled ? bsUp : bsDisabled);
    if (!image.isNull())
        painter.drawImage(x, y, image);
}

void TfrSpeedButton::paintEvent(QPaintEvent*)
{
    CreateButtonBitmaps();
    // A button disabled while pressed forgets the press, so the later release does not click.
    if (!isEnabled() && !m_designing)
        m_dragging = false;
    m_paintedOffScreen = width() <= 100 && height() <= 100;
    if (m_paintedOffScreen) {
        {
            // The inner block ends this painter before the image is read. The bitmap is shared and
            // may hold another button's pixels, so drawing and copying are both limited to this
            // button's rectangle.
            QPainter off(g_offScreen);
            off.setClipRect(rect());
            PaintButton(off);
        }
        QPainter screen(this);
        screen.drawImage(QPoint(0, 0), *g_offScreen, rect());
    } else {
        QPainter screen(this);
        PaintButton(screen);
    }
}

void TfrSpeedButton::PaintButton(QPainter& p)
{
    const TButtonState saved = m_state;
    const TButtonState state = PaintState();
    const bool down = state == bsDown || state == bsExclusive;
    QRect content = rect();
    p.fillRect(rect(), QColor::fromRgb(Face()));
    if (m_flat) {
        if (down)
            content.translate(1, 1);
    } else {
        Frame3D(p, rect(), down ? Shadow() : Highlight(), down ? Highlight() : Shadow());
        // Keeps the content off the one-pixel frame; a pressed button then shifts it by one more
        // pixel.
        content = rect().adjusted(1, 1, -1, -1);
        if (down)
            content.translate(1, 1);
    }
    bool pattern;
    // A flat button shows the pattern while it is held down in its group and the mouse is away.
    // PaintState may have made that bsGrayed, hence the second test on the saved state.
    if (m_flat)
        pattern = isEnabled() && !m_mouseInControl &&
                  (state == bsExclusive || (saved == bsExclusive && state == bsGrayed));
    else
        pattern = state == bsExclusive;
    if (pattern)
        p.fillRect(content.adjusted(1, 1, -1, -1), QBrush(*g_pattern));
    // Drawn as transparent because the face or pattern is already there and must show through.
    m_glyph.Draw(p, content, text(), m_layout, m_margin, m_spacing, state, true, font());
    if (m_flat && isEnabled()) {
        // A button held down in its group keeps its sunken frame while the mouse is away.
        if (m_mouseInControl || saved == bsExclusive) {
            const bool sunken = down || saved == bsExclusive;
            Frame3D(p, rect(), sunken ? Shadow() : Highlight(), sunken ? Highlight() : Shadow());
        } else if (m_designing && state == bsUp) {
            Frame3D(p, rect(), Highlight(), Shadow());
        }
    }
}

bool TfrSpeedButton::hitButton(const QPoint& pos) const
{
    return pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 && pos.y() <= height();
}

void TfrSpeedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // A button already down keeps bsExclusive during the press; the release decides whether it
    // goes up.
    if (!m_down) {
        m_state = bsDown;
        update();
    }
    m_dragging = true;
}

void TfrSpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // While the button is held, leaving it shows it up and coming back shows it pressed, so the
    // user can abandon the click by releasing outside.
    const TButtonState next = hitButton(event->position().toPoint()) ? (m_down ? bsExclusive : bsDown)
                                                                     : (m_down ? bsExclusive : bsUp);
    if (next != m_state) {
        m_state = next;
        update();
    }
}

void TfrSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    const bool inside = hitButton(event->position().toPoint());
    // Outside a group the button springs back up. In a group a release inside toggles it: SetDown
    // sets m_state, or leaves bsExclusive alone when it refuses to raise the button.
    if (m_groupIndex == 0) {
        m_state = bsUp;
        m_mouseInControl = false;
    } else if (inside) {
        SetDown(!m_down);
    } else if (m_down) {
        m_state = bsExclusive;
    } else {
        m_state = bsUp;
    }
    UpdateTracking();
    update();
    // Emitted last, so handlers see the settled Down value and no member is touched after they
    // have run.
    if (inside)
        emit clicked(false);
}

void TfrSpeedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a double click in place of the second press, so it has to start a press for the
    // following release to click again. OnDblClick is called just for a button that is down in its
    // group.
    mousePressEvent(event);
    if (m_down && OnDblClick)
        OnDblClick();
}

void TfrSpeedButton::enterEvent(QEnterEvent*)
{
    // Hover is tracked for flat, enabled buttons; the last test keeps OnMouseEnter from being
    // called twice without a leave between.
    if (!m_flat || !isEnabled() || m_mouseInControl)
        return;
    m_mouseInControl = true;
    if (OnMouseEnter)
        OnMouseEnter();
    update();
}

void TfrSpeedButton::leaveEvent(QEvent*)
{
    if (!m_flat || !isEnabled() || !m_mouseInControl)
        return;
    m_mouseInControl = false;
    if (OnMouseLeave)
        OnMouseLeave();
    update();
}

void TfrSpeedButton::UpdateTracking()
{
    if (!m_flat)
        return;
    // Asks for the widget really under the cursor, because enterEvent and leaveEvent ignore
    // changes while the button is disabled and can leave the flag out of date.
    const bool over = isEnabled() && isVisible() && QApplication::widgetAt(QCursor::pos()) == this;
    m_mouseInControl = over;
}

void TfrSpeedButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Build the image the next paint needs.
        m_glyph.GetStateImage(isEnabled() ? bsUp : bsDisabled);
        UpdateTracking();
        update();
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        update();
    }
    QAbstractButton::changeEvent(event);
}

bool TfrSpeedButton::event(QEvent* event)
{
    // Reports the shortcut as handled, so the base class does not turn it into a click on a
    // disabled button.
    if (event->type() == QEvent::Shortcut && !isEnabled())
        return true;
    return QAbstractButton::event(event);
}
