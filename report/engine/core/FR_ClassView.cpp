/*
 * Gives report objects their properties by name, their drawing, their alignment within bands and
 * their binary and XML records. Drawing goes through BeginDraw, which aligns the object, then
 * ScaleGeometry, which saves the geometry and turns it into canvas units, then the painting
 * methods, and ends with RestoreGeometry. Building a page goes through WritePreparedRecord, which
 * runs handlers and script before it writes the record. SaveFields and LoadFromStream mirror each
 * other field by field, with StreamMode 0 for templates. Alignment and drawing depend on shared
 * globals: frOutputMode is 0 in the designer, and frActivePage, frActiveBand and frActiveReport
 * describe the running build.
 */
#include "report/engine/core/FR_ClassView.h"

#include "report/engine/core/FR_ClassInterpreter.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/data/DataSet.h"
#include "report/engine/core/FR_ClassBuild.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_DBRel.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_RecordStream.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"

#include <QBuffer>
#include <QHash>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Numbering starts at 1 because PropIdOf answers 0 for a name it does not know, which then falls
// to the default branch of the property switches.
enum PropId {
    pName = 1, pLeft, pTop, pWidth, pHeight, pFlags, pFrameTyp, pFrameWidth, pFrameColor, pFrameStyle, pFillColor,
    pVisible, pMemo, pGapX, pGapY, pStretched, pBandAlign, pDataField, pTag, pMemoCount,
};

// The caller passes the name already in upper case: the keys are upper case and the lookup is
// exact. The table is built on the first call and kept.
int PropIdOf(const QString& upper)
{
    static const QHash<QString, int> ids = {
        {QStringLiteral("NAME"), pName}, {QStringLiteral("LEFT"), pLeft}, {QStringLiteral("TOP"), pTop},
        {QStringLiteral("WIDTH"), pWidth}, {QStringLiteral("HEIGHT"), pHeight}, {QStringLiteral("FLAGS"), pFlags},
        {QStringLiteral("FRAMETYP"), pFrameTyp}, {QStringLiteral("FRAMEWIDTH"), pFrameWidth},
        {QStringLiteral("FRAMECOLOR"), pFrameColor}, {QStringLiteral("FRAMESTYLE"), pFrameStyle},
        {QStringLiteral("FILLCOLOR"), pFillColor}, {QStringLiteral("VISIBLE"), pVisible},
        {QStringLiteral("MEMO"), pMemo}, {QStringLiteral("GAPX"), pGapX}, {QStringLiteral("GAPY"), pGapY},
        {QStringLiteral("STRETCHED"), pStretched}, {QStringLiteral("BANDALIGN"), pBandAlign},
        {QStringLiteral("DATAFIELD"), pDataField}, {QStringLiteral("TAG"), pTag},
        {QStringLiteral("MEMO.COUNT"), pMemoCount},
    };
    return ids.value(upper, 0);
}

// What the reader of an object's record and the template writer both refuse, in the same words.
bool GeometryFits(qint64 left, qint64 top, qint64 width, qint64 height)
{
    return frCoordinateFits(left) && frCoordinateFits(top) && frCoordinateFits(width) && frCoordinateFits(height);
}
bool GapsFit(qint64 gapX, qint64 gapY) { return frCoordinateFits(gapX) && frCoordinateFits(gapY); }
QString GeometryText() { return QStringLiteral("posizione o dimensioni"); }
QString GapsText() { return QStringLiteral("margini del testo"); }

// What an object's record holds that no page can, as the reader and the writer of templates word it.
QString OutOfBoundsText(const QString& object, const QString& what, std::initializer_list<double> values)
{
    // Twelve significant digits show any 32-bit coordinate in full: 2147483647 has ten digits and
    // would turn into exponent form at the default six.
    QStringList shown;
    for (const double v : values)
        shown.append(QString::number(v, 'g', 12));
    return QStringLiteral("oggetto \"%1\" con %2 fuori misura (%3)").arg(object, what, shown.join(u", "));
}

}  // namespace

// CR, LF and the pair CR LF each end one line. Empty lines inside the text are kept, but a break
// at the very end adds none: "a\n\nb" gives three lines, "a\n" gives one, and an empty text gives
// an empty list.
QStringList frSplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // The LF of a CR LF pair is skipped, or it would count as a second break and add an
            // empty line.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

namespace {

// The page whose margins and objects alignment is measured against. It may be null in either mode,
// and ApplyBandAlign then leaves the object where it is.
TfrPage* ReferencePage()
{
    if (frOutputMode == 0)
        return frDesigner ? frDesigner->Page : nullptr;
    return frActivePage;
}

}  // namespace

void frDesignerChange(const std::function<void()>& change)
{
    if (frDesigner)
        frDesigner->BeforeChange();
    // The change is made with or without a designer; the calls around it just tell an open
    // designer before and after.
    change();
    if (frDesigner)
        frDesigner->AfterChange();
}

// The restriction is a mask: an object with at least one of its bits set is left out, and 0 leaves
// out none. The result keeps the order of the page's object list.
QList<TfrView*> frSelectedObjects(quint16 restriction)
{
    QList<TfrView*> result;
    if (!frDesigner || !frDesigner->Page)
        return result;
    for (TfrView* v : frDesigner->Page->Objects())
        if (v->Selected && !(v->Restrictions & restriction))
            result.append(v);
    return result;
}

TfrPopupItem frFlagMenuItem(const QString& caption, quint16 bit, quint16 flags)
{
    TfrPopupItem item;
    item.Caption = caption;
    item.Checkable = true;
    item.Checked = (flags & bit) != 0;
    // The new state is settled when the menu is built, so a click gives the whole selection the
    // same state instead of inverting each object's own bit.
    const bool newState = !item.Checked;
    item.OnClick = [bit, newState] {
        frDesignerChange([bit, newState] {
            // The selection is read at the click, not when the menu is built, and objects that may
            // not be modified keep their flags.
            for (TfrView* v : frSelectedObjects(frrfDontModify))
                v->Flags = static_cast<quint16>(newState ? (v->Flags | bit) : (v->Flags & ~bit));
        });
    };
    return item;
}



// ---- construction and properties -------------------------------------------------------------------------------

TfrView::TfrView()
{
    // Text category with two decimals and the local decimal separator in the low byte. With a
    // comma this is 512 + 44 = 556, from which frFormatDecimals reads 2 and frFormatSeparator 44.
    FormatCode = (2 << 8) + FormatSettings().DecimalSeparator.unicode();
}

TfrView::~TfrView()
{
    // The active view and the notify list hold plain pointers, so the object must take itself out
    // of both or they would point at freed memory.
    if (frActiveView == this)
        frActiveView = nullptr;
    frNotifyList.removeAll(this);
    frObjectsChanged();
}

// The base class sees each assignment first, and a name unknown here is ignored without an error.
// Flags, frame sides and frame style are cut to 16 bits, the band alignment to 8.
void TfrView::SetProperty(const QString& name, const QVariant& value)
{
    TfrObject::SetProperty(name, value);
    switch (PropIdOf(name.toUpper())) {
    case pName:
        Name = VarToStr(value);
        frObjectsChanged();
        break;
    // Bounded as when read from a file: a script's geometry enters the same arithmetic.
    case pLeft: Left = frClampCoordinate(VarAsInteger(value)); break;
    case pTop: Top = frClampCoordinate(VarAsInteger(value)); break;
    case pWidth: Width = frClampCoordinate(VarAsInteger(value)); break;
    case pHeight: Height = frClampCoordinate(VarAsInteger(value)); break;
    case pFlags: Flags = static_cast<quint16>(VarAsInteger(value)); break;
    case pFrameTyp: FrameTyp = static_cast<quint16>(VarAsInteger(value)); break;
    case pFrameWidth: FrameWidth = static_cast<float>(VarAsFloat(value)); break;
    case pFrameColor: FrameColor = VarAsInteger(value); break;
    case pFrameStyle: FrameStyle = static_cast<quint16>(VarAsInteger(value)); break;
    case pFillColor: FillColor = VarAsInteger(value); break;
    case pVisible: Visible = VarAsBoolean(value); break;
    // The text replaces all lines. GetProperty joins them with CR LF again, so a line break at the
    // very end of the assigned text is not given back.
    case pMemo: Memo = frSplitLines(VarToStr(value)); break;
    case pGapX: GapX = frClampCoordinate(VarAsInteger(value)); break;
    case pGapY: GapY = frClampCoordinate(VarAsInteger(value)); break;
    case pStretched:
        // Stretched has no field of its own: it is bit 0 of Flags, so setting Flags changes it
        // too.
        Flags = static_cast<quint16>(VarAsBoolean(value) ? (Flags | 1) : (Flags & ~1));
        break;
    case pBandAlign: BandAlign = static_cast<quint8>(VarAsInteger(value)); break;
    // The data field shares its storage with the memo: assigning it replaces every memo line,
    // while reading it gives the first line.
    case pDataField: Memo = frSplitLines(VarToStr(value)); break;
    case pTag: Tag = VarToStr(value); break;
    default: break;
    }
}

QVariant TfrView::GetProperty(const QString& name)
{
    QVariant result = TfrObject::GetProperty(name);
    // A value from the base class wins; null from it means that the name is still to be looked up
    // here.
    if (!VarIsNull(result))
        return result;
    switch (PropIdOf(name.toUpper())) {
    case pName: return QVariant(Name);
    case pLeft: return QVariant(Left);
    case pTop: return QVariant(Top);
    case pWidth: return QVariant(Width);
    case pHeight: return QVariant(Height);
    case pFlags: return QVariant(static_cast<int>(Flags));
    case pFrameTyp: return QVariant(static_cast<int>(FrameTyp));
    case pFrameWidth: return QVariant(static_cast<double>(FrameWidth));
    case pFrameColor: return QVariant(static_cast<int>(FrameColor));
    case pFrameStyle: return QVariant(static_cast<int>(FrameStyle));
    case pFillColor: return QVariant(static_cast<int>(FillColor));
    case pVisible: return QVariant(Visible);
    case pMemo: return QVariant(Memo.join(QStringLiteral("\r\n")));
    case pGapX: return QVariant(GapX);
    case pGapY: return QVariant(GapY);
    case pStretched: return QVariant((Flags & 1) != 0);
    case pBandAlign: return QVariant(static_cast<int>(BandAlign));
    case pDataField: return QVariant(Memo.isEmpty() ? QString() : Memo.first());
    case pTag: return QVariant(Tag);
    // Can be read but not assigned: SetProperty has no case for it.
    case pMemoCount: return QVariant(static_cast<int>(Memo.size()));
    default: return VarNull();
    }
}

// The base class answers first, and the memo's string methods are tried when it returned null.
// Hide and Show act whatever that result was and leave it as it is.
QVariant TfrView::CallMethod(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3)
{
    QVariant result = TfrObject::CallMethod(name, p1, p2, p3);
    if (VarIsNull(result))
        CallStringsMethod(Memo, name, result, p1, p2, p3, QStringLiteral("MEMO"));
    const QString upper = name.toUpper();
    if (upper == QLatin1String("HIDE"))
        SetProperty(QStringLiteral("Visible"), QVariant(false));
    else if (upper == QLatin1String("SHOW"))
        SetProperty(QStringLiteral("Visible"), QVariant(true));
    return result;
}

void TfrView::DescribeProperties()
{
    // The list is cleared first, so that describing the object again does not add the entries
    // twice.
    ClearProperties();
    AddProperty(QStringLiteral("Name"), 257);
    AddProperty(QStringLiteral("Left"), 128);
    AddProperty(QStringLiteral("Top"), 128);
    AddProperty(QStringLiteral("Width"), 128);
    AddProperty(QStringLiteral("Height"), 128);
    AddProperty(QStringLiteral("Flags"), 0);
    const QString cls = ClassName();
    // Bands and subreports get no frame, fill, tag or alignment entries. For a band FrameTyp holds
    // the band's type, as ApplyBandAlign reads it, and not the sides of a frame.
    if (cls != QLatin1String("TfrBandView") && cls != QLatin1String("TfrSubReportView")) {
        AddProperty(QStringLiteral("FrameTyp"), 2);
        AddProperty(QStringLiteral("FrameWidth"), 132);
        AddProperty(QStringLiteral("FrameColor"), 16);
        // Names and values pair up by position, here and for BandAlign: psSolid is 0 and psDouble
        // 5. A new entry needs its place in both lists.
        AddEnumProperty(QStringLiteral("FrameStyle"),
                        QStringLiteral("psSolid;psDash;psDot;psDashDot;psDashDotDot;psDouble"),
                        VarArrayOf({0, 1, 2, 3, 4, 5}));
        AddProperty(QStringLiteral("FillColor"), 16);
        AddProperty(QStringLiteral("Tag"), 320, [] {
            if (frTagEditorHook)
                frTagEditorHook();
        });
        AddEnumProperty(QStringLiteral("BandAlign"),
                        QStringLiteral("baNone;baLeft;baRight;baCenter;baWidth;baBottom;baTop;baRest"),
                        VarArrayOf({0, 1, 2, 3, 4, 5, 6, 7}));
    }
    AddProperty(QStringLiteral("Visible"), 8);
    // The editor hook is tested when the editor is opened, not when the list is made, so it may be
    // installed later. Without one the click does nothing.
    AddProperty(QStringLiteral("Memo"), 320, [] {
        if (frMemoEditorHook)
            frMemoEditorHook();
    });
    AddProperty(QStringLiteral("Memo.Count"), 0);
    AddProperty(QStringLiteral("Restrictions"), 64, [] {
        if (frRestrictionsEditorHook)
            frRestrictionsEditorHook();
    });
}

// ---- geometry --------------------------------------------------------------------------------------------------

void TfrView::SetBounds(int left, int top, int width, int height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

int TfrView::InnerExtent(int extent, int gap)
{
    // Computed in 64 bits because twice a large gap can exceed an int. An extent of 100 with a gap
    // of 3 leaves 94; an extent of 4 leaves 0 and not -2.
    const qint64 inner = qint64(extent) - 2 * qint64(gap);
    return static_cast<int>(std::clamp<qint64>(inner, 0, std::numeric_limits<int>::max()));
}

// How far a frame line reaches to either side of the edge it is centred on. A width of 1.5 gives
// 0.25 and 0.75, rounded to 0 and 1. ScaleGeometry computes the same pair for other scales as wx1
// and wx2.
TfrFrameInsets frFrameInsets(float frameWidth)
{
    const double fw = frameWidth;
    return {frRound((fw - 1) / 2), frRound(fw / 2)};
}

// Replaces the geometry by canvas units in place, so each call needs a RestoreGeometry before the
// next one: otherwise the scaled values would be saved as the object's own and scaled again. The
// saved copies are floats, which hold whole numbers exactly up to 16777216.
void TfrView::ScaleGeometry()
{
    SaveX = static_cast<float>(Left);
    SaveY = static_cast<float>(Top);
    SaveDX = static_cast<float>(Width);
    SaveDY = static_cast<float>(Height);
    SaveFrameWidth = FrameWidth;
    SaveGapX = static_cast<float>(GapX);
    SaveGapY = static_cast<float>(GapY);
    // The designer works at scale 1 with no offset, whatever an earlier output left in these
    // fields.
    if (frOutputMode == 0) {
        ScaleX = ScaleY = 1.0;
        OffsX = OffsY = 0;
    }
    // Width, Height and FrameWidth need no change at scale 1. Left and Top are shifted after the
    // call, which receives them unshifted together with the offsets.
    if (ScaleX == 1.0 && ScaleY == 1.0) {
        const TfrUnscaledGeometry g =
            frUnscaledGeometry(Left, Top, Width, Height, frFrameInsets(FrameWidth), FrameTyp, GapX, GapY, OffsX, OffsY);
        GapX = g.GapX;
        GapY = g.GapY;
        Left += OffsX;
        Top += OffsY;
        DRect = g.DRect;
        return;
    }
    Left = frRound(Left * ScaleX) + OffsX;
    Top = frRound(Top * ScaleY) + OffsY;
    Width = frRound(Width * ScaleX);
    Height = frRound(Height * ScaleY);

    // The frame's reach is worked out for each axis, as the two scales may differ, while the pen
    // has a single width and follows the horizontal scale.
    const double fw = FrameWidth;
    const int wx1 = frRound((fw * ScaleX - 1) / 2);
    const int wx2 = frRound(fw * ScaleX / 2);
    const int wy1 = frRound((fw * ScaleY - 1) / 2);
    const int wy2 = frRound(fw * ScaleY / 2);
    FrameWidth = static_cast<float>(fw * ScaleX);
    // The text gap grows by the frame's inner reach across, and by half of that downwards.
    GapX = frRound(GapX * ScaleX) + wx2;
    GapY = frRound(GapY * ScaleY) + wy2 / 2;

    // The far edges are scaled from the unscaled edge, not from the rounded Left and Width, so
    // that touching objects still meet. At scale 1.3 without offset, Left 1 and Width 1 both round
    // to 1 and add up to 2, but the edge is 2.6, so 3, which is also where a neighbour with Left 2
    // begins.
    int right = frRound((SaveX + SaveDX) * ScaleX + OffsX);
    int bottom = frRound((SaveY + SaveDY) * ScaleY + OffsY);
    int left = Left;
    int top = Top;
    if (FrameTyp & frftRight)
        right -= wx2;
    if (FrameTyp & frftBottom)
        bottom -= wy2;
    if (FrameTyp & frftLeft)
        left += wx1;
    if (FrameTyp & frftTop)
        top += wy1;
    // The extra one makes the rectangle include its last column and row: left 1 and right 3 give a
    // width of 3.
    DRect = QRect(left, top, right + 1 - left, bottom + 1 - top);
}

// Undoes ScaleGeometry from the saved copies. DRect is not put back and goes on describing the
// rectangle last drawn.
void TfrView::RestoreGeometry()
{
    Left = static_cast<int>(SaveX);
    Top = static_cast<int>(SaveY);
    Width = static_cast<int>(SaveDX);
    Height = static_cast<int>(SaveDY);
    FrameWidth = SaveFrameWidth;
    GapX = static_cast<int>(SaveGapX);
    GapY = static_cast<int>(SaveGapY);
}

// ---- drawing ---------------------------------------------------------------------------------------------------

void TfrView::DrawBackground()
{
    // A measuring pass lays out without painting, and a view may have no canvas at all.
    if (frMeasuringPass || !Canvas)
        return;
    Canvas->SetBkMode(bkOpaque);
    Canvas->Brush.Style = bsSolid;
    // Without a fill colour the designer paints white, while output returns further down and
    // leaves what is already on the page.
    Canvas->Brush.Color = FillColor == frNoColor ? clWhite : FillColor;
    if (frOutputMode == 0) {
        Canvas->FillRect(DRect);
        return;
    }
    if (FillColor == frNoColor)
        return;
    // Same formula as the edges in ScaleGeometry and DrawFrame, so fill and frame end on the same
    // pixel. It reads the saved geometry and therefore needs ScaleGeometry to have run.
    const int right = frRound((SaveX + SaveDX) * ScaleX + OffsX);
    const int bottom = frRound((SaveY + SaveDY) * ScaleY + OffsY);
    Canvas->FillRect(QRect(Left, Top, right - Left, bottom - Top));
}

// Draws one side, horizontal or vertical, with the pen DrawFrame has prepared. A dashed side
// becomes parallel thin lines, a double one three strokes, any other a single stroke. The canvas
// must be set, as it is not tested here.
void TfrView::FrameLine(int x1, int y1, int x2, int y2)
{
    TCanvas& c = *Canvas;
    const int w = frRound(FrameWidth);
    if (c.Pen.Style != psSolid) {
        // Wide pens are always solid: a dashed side is drawn as parallel one-pixel lines.
        c.Brush.Color = FillColor;
        const int penWidth = c.Pen.Width;
        c.Pen.Width = 1;
        const int n = std::max(1, penWidth);
        const bool vertical = x1 == x2;
        // Gives n lines around the edge: n = 3 runs from -1 to 1, and n = 4 from -2 to 1, with the
        // spare line on the left or upper side.
        for (int k = -(n / 2); k <= n - 1 - n / 2; ++k) {
            if (vertical) {
                c.MoveTo(x1 + k, y1);
                c.LineTo(x2 + k, y2);
            } else {
                c.MoveTo(x1, y1 + k);
                c.LineTo(x2, y2 + k);
            }
        }
        // The next side takes its number of lines from this width, so it must be put back.
        c.Pen.Width = penWidth;
    } else if (FrameStyle == frpsDouble) {
        // Two strokes in the frame colour with one in the fill colour between them, each w wide.
        // For w = 2 they lie at -2, 0 and 2 and cover about 6 pixels. The pen ends in the frame
        // colour, ready for the next side.
        const bool vertical = x1 == x2;
        const int dx = vertical ? w : 0;
        const int dy = vertical ? 0 : w;
        c.Pen.Color = FrameColor;
        c.MoveTo(x1 - dx, y1 - dy);
        c.LineTo(x2 - dx, y2 - dy);
        c.Pen.Color = FillColor;
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
        c.Pen.Color = FrameColor;
        c.MoveTo(x1 + dx, y1 + dy);
        c.LineTo(x2 + dx, y2 + dy);
    } else {
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    }
}

void TfrView::DrawFrame()
{
    if (frMeasuringPass || !Canvas)
        return;
    // The designer goes on even without sides, because it still draws the corner marks below.
    const quint16 sides = FrameTyp & (frftRight | frftBottom | frftLeft | frftTop);
    if (frOutputMode != 0 && sides == 0)
        return;
    TCanvas& c = *Canvas;
    c.Brush.Style = bsSolid;
    c.Pen.Style = psSolid;
    c.Pen.Mode = pmCopy;
    // Small black marks at the four corners show where an object lies in the designer, even when
    // it has no frame.
    if (frOutputMode == 0 && Width > 0 && Height > 0) {
        c.Pen.Color = clBlack;
        c.Pen.Width = 1;
        const int x = Left, y = Top, w = Width, h = Height;
        auto line = [&](int ax, int ay, int bx, int by) {
            c.MoveTo(ax, ay);
            c.LineTo(bx, by);
        };
        line(x, y + 3, x, y);
        line(x, y, x + 4, y);
        line(x, y + h - 3, x, y + h);
        line(x, y + h, x + 4, y + h);
        line(x + w - 3, y, x + w, y);
        line(x + w, y, x + w, y + 4);
        line(x + w - 3, y + h, x + w, y + h);
        line(x + w, y + h, x + w, y + h - 4);
    }
    if (sides == 0)
        return;
    c.Pen.Color = FrameColor;
    c.Pen.Width = frRound(FrameWidth);
    // A double frame is built from solid strokes in FrameLine. Other values come from files and
    // scripts as plain 16-bit numbers, so they are capped at the last dashed pen style.
    c.Pen.Style = FrameStyle == frpsDouble ? psSolid : static_cast<TPenStyle>(std::min<int>(FrameStyle, psDashDotDot));
    const int right = frRound((SaveX + SaveDX) * ScaleX + OffsX);
    const int bottom = frRound((SaveY + SaveDY) * ScaleY + OffsY);
    if (FrameTyp & frftRight)
        FrameLine(right, Top, right, bottom);
    if (FrameTyp & frftLeft)
        FrameLine(Left, Top, Left, bottom);
    if (FrameTyp & frftBottom)
        FrameLine(Left, bottom, right, bottom);
    if (FrameTyp & frftTop)
        FrameLine(Left, Top, right, Top);
}

QRegion TfrView::CreateClipRegion(bool widen)
{
    // The region takes in the part of the frame outside the object, on the sides that have one. A
    // line of width 2 reaches 1 beyond the left and top edges; a double one reaches 3, half of its
    // middle stroke and all of the outer one.
    int a = 0, b = 0;
    if (FrameStyle == frpsDouble) {
        b = frRound(FrameWidth * 1.5);
        a = frRound(FrameWidth + (FrameWidth - 1) / 2.0);
    } else {
        b = frRound(FrameWidth / 2.0);
        a = frRound((FrameWidth - 1) / 2.0);
    }
    const int left = (FrameTyp & frftLeft) ? Left - b : Left;
    const int top = (FrameTyp & frftTop) ? Top - b : Top;
    // One more column, and below one more row, because the frame's right and bottom lines lie on
    // Left + Width and Top + Height.
    const int right = Left + Width + 1 + ((FrameTyp & frftRight) ? a : 0);
    const int bottom = Top + Height + 1 + ((FrameTyp & frftBottom) ? a : 0);
    QRect r(left, top, right - left, bottom - top);
    if (widen)
        r.adjust(-10, -10, 10, 10);
    return QRegion(r);
}

// ---- band alignment --------------------------------------------------------------------------------------------

TfrView* TfrView::FindBandView() const
{
    if (!frDesigner || !frDesigner->Page)
        return nullptr;
    // Looks for the band that holds this object's top left corner, edges included. Where bands
    // overlap or share an edge, the later one in the page's list is taken.
    TfrView* found = nullptr;
    for (TfrView* v : frDesigner->Page->Objects()) {
        if (v->ObjectType != gtBand)
            continue;
        if (Left >= v->Left && Left <= v->Left + v->Width && Top >= v->Top && Top <= v->Top + v->Height)
            found = v;
    }
    return found;
}

// Moves or resizes the object in page units, so it has to run before ScaleGeometry. The result
// stays in Left, Top and Width: RestoreGeometry brings back the aligned values, not the earlier
// ones.
void TfrView::ApplyBandAlign()
{
    if (BandAlign == baNone)
        return;
    TfrPage* page = ReferencePage();
    if (!page)
        return;
    const int L = page->GetLeftMargin();
    const int Rm = page->GetRightMargin();
    const bool printing = frOutputMode != 0;

    // Tells whether another object starts at the same height. While printing, Top is compared
    // directly with objects of the active band, and less the band's y with others: Top 130 in a
    // band at 100 matches an object at 30. If bit 0 of the band's flags is set, a direct match is
    // enough for those too.
    auto sameRow = [&](const TfrView* v) {
        int row = Top;
        if (printing && frActiveBand && frActivePage && !frActiveBand->Objects.contains(const_cast<TfrView*>(v)))
            row = Top - frActiveBand->y;
        if (v->Top == row)
            return true;
        return printing && frActiveBand && (frActiveBand->Flags & 1) && v->Top == Top;
    };
    // The nearest left-aligned object of the row that starts further left. On equal positions the
    // later one in the list is taken.
    auto leftNeighbour = [&]() -> TfrView* {
        TfrView* best = nullptr;
        for (TfrView* v : page->Objects()) {
            if (v == this || v->ObjectType == gtBand || v->BandAlign != baLeft || v->Left >= Left || !sameRow(v))
                continue;
            if (!best || v->Left >= best->Left)
                best = v;
        }
        return best;
    };
    // The mirror image for right-aligned objects, where the first one in the list is kept on equal
    // positions.
    auto rightNeighbour = [&]() -> TfrView* {
        TfrView* best = nullptr;
        for (TfrView* v : page->Objects()) {
            if (v == this || v->ObjectType == gtBand || v->BandAlign != baRight || v->Left <= Left || !sameRow(v))
                continue;
            if (!best || v->Left < best->Left)
                best = v;
        }
        return best;
    };

    switch (BandAlign) {
    case baLeft:
        // Left-aligned objects line up one after another: a neighbour at 10 with width 50 puts
        // this one at 60. The result depends on where the neighbour is at this moment.
        if (TfrView* n = leftNeighbour())
            Left = n->Left + n->Width;  // keeps its width, even past the right margin
        else
            Left = L;
        break;
    case baRight:
        // One unit is left free here: with the neighbour at 200 and a width of 50 the object
        // starts at 149 and its far edge is at 199.
        if (TfrView* n = rightNeighbour())
            Left = n->Left - Width - 1;
        else
            Left = Rm - Width;
        break;
    case baCenter:
        Left = L + (Rm - L - Width) / 2;
        break;
    case baWidth:
        // In the designer the object fills a cross band it lies in, otherwise the space between
        // the margins. While printing inside a band nothing is done here; WritePrepared takes the
        // width of a cross band.
        if (!printing) {
            TfrView* band = FindBandView();
            if (band && frIsCrossBandType(band->FrameTyp)) {
                Left = band->Left;
                Width = band->Width;
            } else {
                Left = L;
                Width = Rm - L;
            }
        } else if (!frActiveBand) {
            Left = L;
            Width = Rm - L - 1;
        }
        break;
    case baBottom:
    case baTop:
        // While printing, Top is left alone here, and WritePrepared places the object against the
        // active band.
        if (!printing) {
            if (TfrView* band = FindBandView())
                Top = BandAlign == baBottom ? band->Top + band->Height - Height : band->Top;
        }
        break;
    case baRest: {
        // Fills the space between the two neighbours, or up to the margins. Left is set before the
        // right neighbour is sought, because that search compares with it: a left neighbour ending
        // at 60 and a right one at 200 give a width of 140.
        TfrView* ln = leftNeighbour();
        Left = ln ? ln->Left + ln->Width : L;
        TfrView* rn = rightNeighbour();
        Width = rn ? rn->Left - Left : Rm - Left;
        break;
    }
    default:
        break;
    }
}

// First step of each drawing and of each prepared record. Other code finds the object through
// frActiveView until another view takes its place or it is destroyed or reset.
void TfrView::BeginDraw(TCanvas* canvas)
{
    Canvas = canvas;
    frActiveView = this;
    ApplyBandAlign();
}

// ---- names and text --------------------------------------------------------------------------------------------

bool TfrView::IsWholeExpression(const QString& text) const
{
    // Compares the address of the characters, not the characters. m_wholeText shares them and so
    // keeps them from being freed or changed in place, which makes the same address and length
    // mean the same text. An equal text stored elsewhere just takes the longer way.
    return !text.isEmpty() && text.constData() == m_wholeText.constData() && text.size() == m_wholeText.size();
}

// Writes into a string the caller can reuse record after record. A text not remembered yet goes
// through the other overload; without an active report a remembered one gives an empty string.
void TfrView::ExpandVariables(const QString& text, QString& into)
{
    if (!IsWholeExpression(text))
        into = ExpandVariables(text);
    else if (frActiveReport)
        frActiveReport->ValueText(m_wholeExpression, into);
    else
        into = QString();
}

QString TfrView::ExpandVariables(const QString& text)
{
    if (IsWholeExpression(text))
        return frActiveReport ? frActiveReport->GetValueText(m_wholeExpression) : QString();
    QString s = text;
    qsizetype i = 0;
    while ((i = s.indexOf(u'[', i)) >= 0) {
        const TfrBracketed b = frGetBracketedText(s, i);
        // A bracket that is never closed ends the search, and the rest of the text stays as it was
        // written.
        if (!b.Closed)
            break;
        const bool whole = i == 0 && b.ClosePos + 1 == s.size();
        if (whole) {
            m_wholeText = text;
            m_wholeExpression = b.Inner;
        }
        const QString value = frActiveReport ? frActiveReport->GetValueText(b.Inner) : QString();
        if (whole)
            s = value;  // the whole text is one expression, as most are
        else
            s.replace(i, b.ClosePos - i + 1, value);
        // The search goes on behind the inserted value, so brackets inside a value are not
        // expanded in turn. In "Tot [x] EUR" the bracket is at 4; with the value "12" the search
        // resumes at 6.
        i += value.size();
    }
    return s;
}

TField* TfrView::BoundBlobField()
{
    // The guarded pointer turns null when the data set is destroyed, so a remembered field is not
    // used after its data set is gone.
    const TDataSet* ds = BlobDataSet.data();
    if (!ds || BlobFieldName.isEmpty())
        return nullptr;
    const quint64 generation = ds->FieldsGeneration();
    BlobBinding& b = m_blobBinding;
    // The field is looked up again when the data set, its field generation or the name has
    // changed. A failed lookup is remembered as well, with a null field, and not repeated for each
    // record.
    if (!b.Found || b.DataSet != ds || b.FieldsGeneration != generation ||
        !frSameText(b.FieldName, BlobFieldName))
        b = BlobBinding{true, ds, generation, BlobFieldName, ds->FindField(BlobFieldName)};
    return b.Field;
}

TField* TfrView::BlobContentField()
{
    TField* field = BoundBlobField();
    return frIsBlobField(field) ? field : nullptr;
}

void TfrView::CreateUniqueName()
{
    // Cleared first, so that the object's own former name does not count as taken. If all 10000
    // candidates are in use, the name stays empty.
    Name.clear();
    for (int n = 1; n <= 10000; ++n) {
        const QString candidate = BaseName + QString::number(n);
        if (frActiveReport && frActiveReport->FindObject(candidate))
            continue;
        // A dialog control must also differ from the children of the dialog form, which are
        // compared without regard to case.
        if (IsControl() && frDialogForm) {
            bool taken = false;
            for (QObject* child : frDialogForm->children())
                if (child->objectName().compare(candidate, Qt::CaseInsensitive) == 0)
                    taken = true;
            if (taken)
                continue;
        }
        SetProperty(QStringLiteral("Name"), QVariant(candidate));
        return;
    }
}

// ---- records ---------------------------------------------------------------------------------------------------

void TfrView::SaveToStream(QIODevice& stream)
{
    TfrRecordWriter out(stream);
    SaveFields(out);
    out.Flush();
}

// Writes the record in the order LoadFromStream reads it, so a change in one needs the same change
// in the other. Templates also carry the format, the script and the visibility. The checks come
// before the first field, so a refused object adds nothing to the writer.
void TfrView::SaveFields(TfrRecordWriter& out, TfrRecordMarks* marks)
{
    // A template keeps nothing its reader refuses. A prepared page's records are checked whole by their file's writer.
    if (StreamMode == 0) {
        if (!GeometryFits(Left, Top, Width, Height))
            frRecordUnsavable(Name, GeometryText(), {double(Left), double(Top), double(Width), double(Height)});
        if (!frFrameWidthFits(FrameWidth))
            frRecordUnsavable(Name, QStringLiteral("cornice"), {FrameWidth});
        if (!GapsFit(GapX, GapY))
            frRecordUnsavable(Name, GapsText(), {double(GapX), double(GapY)});
    }
    // Tells the reader that the band alignment byte follows the gaps: it looks for one when this
    // number is above 1.
    SubVersionMajor = 2;
    out.String(Name);
    out.Byte(SubVersionMajor);
    out.Byte(SubVersionMinor);
    const qsizetype left = out.Size();
    out.Integer(Left);
    out.Integer(Top);
    const qsizetype afterTop = out.Size();
    out.Integer(Width);
    out.Integer(Height);
    out.Word(Flags);
    out.Word(FrameTyp);
    // Fractional widths and whole widths above 10 as thousandths, so that every width reads back.
    const double fw = FrameWidth;
    // A width of 2 is stored as 2, 1.5 as 1500 and 12 as 12000. The reader takes numbers up to 10
    // as whole widths, which is why 12 cannot be stored as it is.
    const bool thousandths = fw != std::trunc(fw) || fw > 10;
    out.Integer(static_cast<qint32>(Round(thousandths ? fw * 1000 : fw)));
    out.Integer(FrameColor);
    out.Word(FrameStyle);
    out.Integer(FillColor);
    if (StreamMode == 0) {
        out.Integer(FormatCode);
        out.String(FormatText);
    }
    const qsizetype linesBegin = out.Size();
    // A prepared page gets the lines as the before-print handler left them, a template the
    // object's own lines.
    out.Lines(StreamMode == 0 ? Memo : PreparedMemo);
    // Positions in the writer, not in the stream: the start of Left, the end of Top, and the start
    // and end of the memo lines.
    if (marks)
        *marks = TfrRecordMarks{left, afterTop, linesBegin, out.Size()};
    if (StreamMode == 0) {
        out.Lines(Script);
        out.Word(Visible ? 0xFFFF : 0);
    }
    out.Word(Restrictions);
    out.String(Tag);
    out.Integer(GapX);
    out.Integer(GapY);
    out.Byte(BandAlign);
}

// Does not return: the exception ends the reading of the record. frRecordUnsavable is its
// counterpart for saving and throws a write error with the same description.
void frRecordOutOfBounds(const QString& object, const QString& what, std::initializer_list<double> values)
{
    throw EReadError(OutOfBoundsText(object, what, values));
}

void frRecordUnsavable(const QString& object, const QString& what, std::initializer_list<double> values)
{
    throw EWriteError(QStringLiteral("Impossibile salvare l'%1.").arg(OutOfBoundsText(object, what, values)));
}

void TfrView::LoadFromStream(QIODevice& stream)
{
    // frStreamVersion must be set to the version of the stream before this call: it decides which
    // fields are present.
    const int version = frStreamVersion;
    TfrRecordReader in(stream);
    // Older records, and prepared ones of version 23, hold no name, so the object gets a new one.
    if (version > 23 || (version == 23 && StreamMode == 0))
        in.VersionedString(Name);
    else
        CreateUniqueName();
    frObjectsChanged();
    int majorRead = 0;
    // The sub-version, geometry, frame and fill (and a template's format code): one run of fixed size.
    TfrFixedFields head(in, (version > 23 ? 2 : 0) + 34 + (StreamMode == 0 ? 4 : 0));
    // The announced 34 bytes are seven integers of 4 and three words of 2. The two sub-version
    // bytes and the format code come on top, and the size must equal what is read below.
    if (version > 23) {
        SubVersionMajor = head.Byte();
        SubVersionMinor = head.Byte();
        majorRead = SubVersionMajor;
    }
    // Sizes and positions wider than any paper come from a damaged file: the arithmetic of drawing and layout would
    // overflow on them. Checked before they are kept, so that an object whose frame is skipped keeps none.
    const qint32 left = head.Integer(), top = head.Integer(), width = head.Integer(), height = head.Integer();
    if (!GeometryFits(left, top, width, height))
        frRecordOutOfBounds(Name, GeometryText(), {double(left), double(top), double(width), double(height)});
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    Flags = head.Word();
    FrameTyp = head.Word();
    qint64 n = head.Integer();
    // Numbers up to 10 are whole widths and become thousandths like the rest: 2 turns into 2000
    // and gives 2.0, while 1500 gives 1.5. In 64 bits the product cannot overflow, whatever the
    // file holds.
    if (n <= 10)
        n *= 1000;
    const double frameWidth = static_cast<double>(n) / 1000.0;
    if (!frFrameWidthFits(frameWidth))
        frRecordOutOfBounds(Name, QStringLiteral("cornice"), {frameWidth});
    FrameWidth = static_cast<float>(frameWidth);
    FrameColor = head.Integer();
    FrameStyle = head.Word();
    FillColor = head.Integer();
    if (StreamMode == 0) {
        FormatCode = head.Integer();
        in.VersionedString(FormatText);
    }
    // The lines go into Memo in both modes, so a record read from a prepared page has its finished
    // text there.
    in.VersionedLines(Memo);
    if (StreamMode == 0 && version > 22) {
        in.VersionedLines(Script);
        Visible = in.Word() != 0;
    }
    if (version > 23) {
        Restrictions = in.Word();
        in.String(Tag);
        // The two gaps take 8 bytes and the alignment a ninth, present when the major sub-version
        // is above 1. Without it BandAlign keeps the value it had before.
        TfrFixedFields tail(in, majorRead > 1 ? 9 : 8);
        const qint32 gapX = tail.Integer();
        const qint32 gapY = tail.Integer();
        if (!GapsFit(gapX, gapY))
            frRecordOutOfBounds(Name, GapsText(), {double(gapX), double(gapY)});
        GapX = gapX;
        GapY = gapY;
        if (majorRead > 1)
            BandAlign = tail.Byte();
    }
}

// Makes a used object like a new one, so that it can read another record. Name, position, size,
// flags, frame, fill and memo are not reset because LoadFromStream sets them in each version and
// mode. Fields it reads conditionally, such as the gaps, Tag or BandAlign, must be listed here, or
// the previous record's value would remain.
void TfrView::ResetForRecord(const TfrView& fresh)
{
    // What the destructor does for the output: no longer the active view, nor on the notify list.
    if (frActiveView == this)
        frActiveView = nullptr;
    // Each step below is skipped when there is nothing to put back: most records leave these as they found them.
    if (!frNotifyList.isEmpty())
        frNotifyList.removeAll(this);
    frObjectsChanged();
    ClearProperties();
    DeferredOutput = fresh.DeferredOutput;
    SaveX = fresh.SaveX;
    SaveY = fresh.SaveY;
    SaveDX = fresh.SaveDX;
    SaveDY = fresh.SaveDY;
    SaveGapX = fresh.SaveGapX;
    SaveGapY = fresh.SaveGapY;
    SaveFrameWidth = fresh.SaveFrameWidth;
    PutBack(BaseName, fresh.BaseName);
    Canvas = fresh.Canvas;
    DRect = fresh.DRect;
    PutBack(PreparedMemo, fresh.PreparedMemo);
    if (BlobDataSet != fresh.BlobDataSet)  // a copy costs two reference counts
        BlobDataSet = fresh.BlobDataSet;
    PutBack(BlobFieldName, fresh.BlobFieldName);
    StreamMode = fresh.StreamMode;
    ObjectType = fresh.ObjectType;
    SubVersionMajor = fresh.SubVersionMajor;
    SubVersionMinor = fresh.SubVersionMinor;
    Selected = fresh.Selected;
    InitialRect = fresh.InitialRect;
    ScaleX = fresh.ScaleX;
    ScaleY = fresh.ScaleY;
    OffsX = fresh.OffsX;
    OffsY = fresh.OffsY;
    IsPrinting = fresh.IsPrinting;
    FormatCode = fresh.FormatCode;
    PutBack(FormatText, fresh.FormatText);
    Visible = fresh.Visible;
    GapX = fresh.GapX;
    GapY = fresh.GapY;
    Restrictions = fresh.Restrictions;
    PutBack(Tag, fresh.Tag);
    PutBack(Script, fresh.Script);
    if (!ScriptCode.empty() || !fresh.ScriptCode.empty())
        ScriptCode = fresh.ScriptCode;
    BandAlign = fresh.BandAlign;
    Parent = fresh.Parent;
    ParentPage = fresh.ParentPage;
    // The blob binding needs no reset: BoundBlobField checks it against the data set, generation
    // and name at each use.
    PutBack(m_wholeText, fresh.m_wholeText);
    PutBack(m_wholeExpression, fresh.m_wholeExpression);
}

// Writes the start of the element and its attributes but does not close the tag, so the caller has
// to.
void TfrView::SaveToXml(QIODevice& stream)
{
    frWriteXmlRaw(stream, u'<' + ClassName() + QStringLiteral(" Name=\"") + Name + u'"');
    frWriteXmlAttribute(stream, QStringLiteral("Left"), Left);
    frWriteXmlAttribute(stream, QStringLiteral("Top"), Top);
    frWriteXmlAttribute(stream, QStringLiteral("Width"), Width);
    frWriteXmlAttribute(stream, QStringLiteral("Height"), Height);
    frWriteXmlAttribute(stream, QStringLiteral("Color"), static_cast<qint32>(FillColor));
    // Visibility is written just for a hidden object; leaving the attribute out stands for
    // visible.
    if (!Visible)
        frWriteXmlAttribute(stream, QStringLiteral("Visible"), QStringLiteral("False"));
    // The newer engines number the sides left 1, right 2, top 4, bottom 8.
    const int sides = ((FrameTyp & frftLeft) ? 1 : 0) | ((FrameTyp & frftRight) ? 2 : 0) |
                      ((FrameTyp & frftTop) ? 4 : 0) | ((FrameTyp & frftBottom) ? 8 : 0);
    frWriteXmlAttribute(stream, QStringLiteral("Frame.Typ"), sides);
    frWriteXmlAttribute(stream, QStringLiteral("Frame.Width"), FloatToStr(FrameWidth));
    frWriteXmlAttribute(stream, QStringLiteral("Frame.Color"), static_cast<qint32>(FrameColor));
    frWriteXmlAttribute(stream, QStringLiteral("Frame.Style"), FrameStyle);
    frWriteXmlAttribute(stream, QStringLiteral("GapX"), GapX);
    frWriteXmlAttribute(stream, QStringLiteral("GapY"), GapY);
    frWriteXmlAttribute(stream, QStringLiteral("TagStr"), frEscapeXmlText(Tag));
    frWriteXmlAttribute(stream, QStringLiteral("Memo.text"), frEscapeXmlText(Memo.join(QStringLiteral("\r\n"))));
    // Two alignments have no number of their own here: baRest goes out as 4, the number of
    // baWidth, and baTop as 0, that of baNone.
    const int align = BandAlign == baRest ? 4 : BandAlign == baTop ? 0 : BandAlign;
    frWriteXmlAttribute(stream, QStringLiteral("Align"), align);
    if (!Script.isEmpty()) {
        // One handler name, made from the object's name, serves all three events. The script's
        // text is not written here.
        const QString handler = Name + QStringLiteral("OnBeforePrint");
        frWriteXmlAttribute(stream, QStringLiteral("OnBeforePrint"), handler);
        frWriteXmlAttribute(stream, QStringLiteral("OnClick"), handler);
        frWriteXmlAttribute(stream, QStringLiteral("OnActivate"), handler);
    }
    // Four separate restrictions on editing and modifying become the single bit 1. An object that
    // may be neither moved nor have its memo edited gives 4 + 1 = 5.
    const int restrictions = ((Restrictions & (frrfDontEditMemo | frrfDontEditScript | frrfDontEditContents |
                                               frrfDontModify))
                                  ? 1
                                  : 0) |
                             ((Restrictions & frrfDontSize) ? 2 : 0) | ((Restrictions & frrfDontMove) ? 4 : 0) |
                             ((Restrictions & frrfDontDelete) ? 8 : 0);
    frWriteXmlAttribute(stream, QStringLiteral("Restrictions"), restrictions);
}

// Copies by saving the other object as a template and reading it back, so what the record does not
// hold is not copied, apart from the type and the selection set here. It can throw as SaveFields
// does, and both objects stay in template mode afterwards.
void TfrView::Assign(TfrView& other)
{
    Name = other.Name;
    ObjectType = other.ObjectType;
    Selected = other.Selected;
    // The buffer is written in the current layout, so the reader must be set to it. The global
    // keeps this value after the call.
    frStreamVersion = frCurrentStreamVersion;
    StreamMode = 0;
    other.StreamMode = 0;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    other.SaveToStream(buffer);
    buffer.seek(0);
    LoadFromStream(buffer);
}

void TfrView::WritePrepared(QIODevice& stream)
{
    WritePreparedRecord(stream, [this] {
        // Runs after the before-print handler and the script, so that a height they changed
        // counts. In a band at 100 with height 40, an object 15 high aligned to the bottom gets
        // Top 125.
        if (!frActiveBand)
            return;
        if (BandAlign == baBottom)
            Top = frActiveBand->y + frActiveBand->dy - Height;
        else if (BandAlign == baTop)
            Top = frActiveBand->y;
        else if (BandAlign == baWidth && frIsCrossBandType(frActiveBand->Typ))
            Width = frActiveBand->dx;
    });
}

void TfrView::WritePreparedRecord(QIODevice& stream, const std::function<void()>& prepare)
{
    BeginDraw(Canvas);
    // The handler works on a copy, so its changes reach the record and not the object's own lines.
    // SaveFields writes this copy when StreamMode is not 0.
    PreparedMemo = Memo;
    if (frActiveReport)
        frActiveReport->DoBeforePrint(PreparedMemo, this);
    RunObjectScript();
    // Tested after the handler and the script because either may hide the object. A hidden one
    // writes nothing at all.
    if (!Visible)
        return;
    // The expanded tag belongs to this record alone. The original comes back on success and on an
    // exception, or the next record would start from this one's values.
    const QString savedTag = Tag;
    try {
        if (Tag.contains(u'['))
            Tag = ExpandVariables(Tag);
        prepare();
        // The before-print handler may have changed the page: the record goes after its bytes.
        frPreparedRun(stream);
        // The type byte comes before the record. Add-ins share one type, so their class name
        // follows it and tells which class to create.
        frWriteStreamByte(stream, ObjectType);
        if (ObjectType == gtAddIn)
            frWriteStreamString(stream, ClassName());
        SaveToStream(stream);
    } catch (...) {
        Tag = savedTag;
        throw;
    }
    Tag = savedTag;
}

void TfrView::RunObjectScript()
{
    // Does nothing when the object has no compiled script or there is no interpreter.
    if (!ScriptCode.empty() && frInterpreter)
        frInterpreter->RunScript(ScriptCode);
}

void TfrView::Export()
{
    if (frActiveReport)
        frActiveReport->ExportObject(this);
}

void TfrView::FillPopupMenu(QList<TfrPopupItem>& menu)
{
    menu.append(TfrPopupItem{QStringLiteral("-"), false, false, true, {}});
    // Mask 1 is the bit that the Stretched property reads and sets.
    menu.append(frFlagMenuItem(frLoadEngineString(55190), 1, Flags));
}

// ---- TfrStretcheable -------------------------------------------------------------------------------------------

QVariant TfrStretcheable::CallMethod(const QString& name, const QVariant& p1, const QVariant& p2,
                                     const QVariant& p3)
{
    QVariant result = TfrView::CallMethod(name, p1, p2, p3);
    // Tested after the base class has run, so the calculated height replaces whatever it returned.
    if (name.toUpper() == QLatin1String("CALCHEIGHT"))
        result = QVariant(CalcHeight());
    return result;
}

void TfrStretcheable::ResetForRecord(const TfrView& fresh)
{
    // The fresh object must itself be a TfrStretcheable: the cast below is not checked.
    TfrView::ResetForRecord(fresh);
    DrawMode = static_cast<const TfrStretcheable&>(fresh).DrawMode;
}

// ---- TfrControl ------------------------------------------------------------------------------------------------

TfrControl::TfrControl()
{
    // As an add-in the control has its class name written before its prepared record.
    ObjectType = gtAddIn;
    FillColor = clBtnFace;
    FrameTyp = frftNone;
}

void TfrControl::SetProperty(const QString& name, const QVariant& value)
{
    // The base class comes first, so that Visible already holds the converted value when it is
    // passed to the live control. Without a hook the control's property is set by name.
    TfrView::SetProperty(name, value);
    if (name.toUpper() == QLatin1String("VISIBLE") && Control) {
        if (frShowControlHook)
            frShowControlHook(*this, Visible);
        else
            Control->setProperty("visible", Visible);
    }
}

void TfrControl::DescribeProperties()
{
    ClearProperties();
    AddProperty(QStringLiteral("Name"), 257);
    AddProperty(QStringLiteral("Left"), 128);
    AddProperty(QStringLiteral("Top"), 128);
    AddProperty(QStringLiteral("Width"), 128);
    AddProperty(QStringLiteral("Height"), 128);
    AddProperty(QStringLiteral("Visible"), 8);
    AddProperty(QStringLiteral("Restrictions"), 64, [] {
        if (frRestrictionsEditorHook)
            frRestrictionsEditorHook();
    });
}

void TfrControl::Draw(TCanvas& canvas)
{
    // The order matters: alignment works in page units, painting needs canvas units, and the
    // restore keeps the scaled size out of the object.
    BeginDraw(&canvas);
    ScaleGeometry();
    PaintControl();
    RestoreGeometry();
}

void TfrControl::PaintControl()
{
    // Runs on scaled sizes. A negative one can make no image, while 0 is allowed, as the image is
    // one pixel larger each way and includes both edges.
    if (!Canvas || Width < 0 || Height < 0)
        return;
    QImage image(Width + 1, Height + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(ColorToQColor(clBtnFace));
    // The window library renders the control; the engine never shows the dialog window for it.
    if (frPaintControlHook)
        frPaintControlHook(*this, image);
    Canvas->Draw(Left, Top, image);
}

// ---- TfrNonVisualControl ---------------------------------------------------------------------------------------

TfrNonVisualControl::TfrNonVisualControl() : FixupList(std::make_unique<TfrVariables>())
{
    IconBitmap = frGetLocale()->LoadBitmap(QStringLiteral("FR_NONVISUALCOMPONENT"));
    Width = 28;
    Height = 28;
}

// Defined in the source file because destroying FixupList needs the complete TfrVariables type.
TfrNonVisualControl::~TfrNonVisualControl() = default;

void TfrNonVisualControl::SetProperty(const QString& name, const QVariant& value)
{
    // The base class stores the new name first; the component then takes it from Name, so the two
    // agree.
    TfrControl::SetProperty(name, value);
    if (name.toUpper() == QLatin1String("NAME") && Component)
        Component->setObjectName(Name);
}

void TfrNonVisualControl::DescribeProperties()
{
    // Position and size are not offered, and Draw sets the size itself.
    ClearProperties();
    AddProperty(QStringLiteral("Name"), 257);
    AddProperty(QStringLiteral("Restrictions"), 64, [] {
        if (frRestrictionsEditorHook)
            frRestrictionsEditorHook();
    });
}

void TfrNonVisualControl::Draw(TCanvas& canvas)
{
    // The size is fixed again at each drawing, whatever a file or script has set, and before
    // ScaleGeometry, so that RestoreGeometry also brings back 28.
    Width = 28;
    Height = 28;
    BeginDraw(&canvas);
    ScaleGeometry();
    FillColor = clBtnFace;
    DrawBackground();
    // A raised edge around the drawing rectangle.
    const QRect r = DRect;
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        canvas.Pen.Color = color;
        canvas.Pen.Width = 1;
        canvas.Pen.Style = psSolid;
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    // The last column and row inside the rectangle. The edge is two nested outlines, light on the
    // left and top, dark on the right and bottom, the inner one a pixel further in.
    const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1, b = r.top() + r.height() - 1;
    line(cl3DLight, l, b - 1, l, t);
    line(cl3DLight, l, t, rr, t);
    line(cl3DDkShadow, rr, t, rr, b);
    line(cl3DDkShadow, rr, b, l - 1, b);
    line(clBtnHighlight, l + 1, b - 2, l + 1, t + 1);
    line(clBtnHighlight, l + 1, t + 1, rr - 1, t + 1);
    line(clBtnShadow, rr - 1, t + 1, rr - 1, b - 1);
    line(clBtnShadow, rr - 1, b - 1, l, b - 1);
    // The icon starts two pixels in, clear of both outlines, and is left out when no bitmap was
    // loaded.
    if (!IconBitmap.isNull())
        canvas.Draw(r.left() + 2, r.top() + 2, IconBitmap);
    RestoreGeometry();
}
