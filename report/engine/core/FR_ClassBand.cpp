/*
 * Gives a report band its stored settings, its script properties, its look in the designer and its
 * two file forms. The band type, read through BandType(), decides which properties and menu items
 * are offered, how the band is drawn and which XML element it becomes. Parent points to the
 * runtime band while a report is built; property access then also reaches that object, and record
 * movement goes to its Source. Most yes/no settings are bits in Flags, reached through one mapping
 * from property name to id to bit. The binary reader and writer must keep the same field order and
 * share the same column limits.
 */
#include "report/engine/core/FR_ClassBand.h"

#include "platform/Canvas.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"

#include <QHash>

#include <initializer_list>

namespace {

// Band columns a file may ask for: more than any paper holds, far fewer than would never end drawing.
constexpr int kMaxBandColumns = 1024;
// Columns are drawn one by one: a count no page can hold would never end, and sizes wider than any paper would
// overflow. The reader refuses them, and the template writer with it.
bool ColumnsFit(qint64 columns, qint64 width, qint64 gap)
{
    // The 64-bit parameters take the 32-bit fields without loss. Counts of 0 and 1024 pass, -1 and
    // 1025 fail; width and gap must also pass frCoordinateFits.
    return columns >= 0 && columns <= kMaxBandColumns && frCoordinateFits(width) && frCoordinateFits(gap);
}
// Names the three values in the order in which both the reader and the writer pass them to the
// error call.
QString ColumnsText() { return QStringLiteral("colonne (numero, larghezza, distanza)"); }

bool In(int type, std::initializer_list<int> types)
{
    for (int t : types)
        if (t == type)
            return true;
    return false;
}
bool Between(int type, int from, int to) { return type >= from && type <= to; }

// Band types offering each property and menu item.
bool HasStretched(int t) { return Between(t, 0, 2) || Between(t, 4, 12) || Between(t, 16, 18) || t == 21; }
// The numbers are band types, the same ones that index the element table in SaveToXml: 0 is the
// report title, 5 the master data, 16 the group header.
bool HasNewPage(int t) { return In(t, {0, 1, 5, 6, 8, 9, 11, 12, 16}); }
bool HasSubsetEmpty(int t) { return t == 5 || t == 8; }
bool HasBreaked(int t) { return In(t, {0, 1, 16, 17, 21}) || Between(t, 4, 12); }
bool HasFirstPage(int t) { return t == 2 || t == 3; }
bool HasLastPage(int t) { return t == 3; }
bool HasRepeatHeader(int t) { return In(t, {4, 7, 10, 16, 18}); }
// Also handed to BandNames as a function pointer, so its signature has to stay bool (int).
bool IsDataBand(int t) { return t == 5 || t == 8 || t == 11; }

// Ids start at 1 because BandPropIdOf returns 0 for a name that is not in its table.
enum BandPropId {
    pChildBand = 1, pMaster, pFormNewPage, pPrintIfSubsetEmpty, pBreaked, pOnFirstPage, pOnLastPage, pRepeatHeader,
    pPrintChildIfInvisible, pCondition, pColumns, pColumnGap, pColumnWidth, pNewColumnAfter, pBandFrameTyp,
    pBandEof, pBandDataSource, pBandLeft, pBandTop, pBandWidth, pBandHeight, pBandVisible,
};

// The name must already be in upper case, as the callers pass it; that makes property names
// independent of case. The table is built once, on the first call.
int BandPropIdOf(const QString& upper)
{
    static const QHash<QString, int> ids = {
        {QStringLiteral("CHILDBAND"), pChildBand}, {QStringLiteral("MASTER"), pMaster},
        {QStringLiteral("FORMNEWPAGE"), pFormNewPage}, {QStringLiteral("PRINTIFSUBSETEMPTY"), pPrintIfSubsetEmpty},
        {QStringLiteral("BREAKED"), pBreaked}, {QStringLiteral("ONFIRSTPAGE"), pOnFirstPage},
        {QStringLiteral("ONLASTPAGE"), pOnLastPage}, {QStringLiteral("REPEATHEADER"), pRepeatHeader},
        {QStringLiteral("PRINTCHILDIFINVISIBLE"), pPrintChildIfInvisible}, {QStringLiteral("CONDITION"), pCondition},
        {QStringLiteral("COLUMNS"), pColumns}, {QStringLiteral("COLUMNGAP"), pColumnGap},
        {QStringLiteral("COLUMNWIDTH"), pColumnWidth}, {QStringLiteral("NEWCOLUMNAFTER"), pNewColumnAfter},
        {QStringLiteral("FRAMETYP"), pBandFrameTyp}, {QStringLiteral("EOF"), pBandEof},
        {QStringLiteral("DATASOURCE"), pBandDataSource}, {QStringLiteral("LEFT"), pBandLeft},
        {QStringLiteral("TOP"), pBandTop}, {QStringLiteral("WIDTH"), pBandWidth},
        {QStringLiteral("HEIGHT"), pBandHeight}, {QStringLiteral("VISIBLE"), pBandVisible},
    };
    return ids.value(upper, 0);
}

// Ids without a flag give 0, which neither sets nor clears a bit in SetProperty and reads as false
// in GetProperty.
quint16 BitOf(int id)
{
    switch (id) {
    case pFormNewPage: return flBandNewPageAfter;
    case pPrintIfSubsetEmpty: return flBandPrintIfSubsetEmpty;
    case pBreaked: return flBandBreaked;
    case pOnFirstPage: return flBandOnFirstPage;
    case pOnLastPage: return flBandOnLastPage;
    case pRepeatHeader: return flBandRepeatHeader;
    case pPrintChildIfInvisible: return flBandPrintChildIfInvisible;
    default: return 0;
    }
}

// Names of the other band objects of the designer's page whose type passes the test, ";"-joined.
QString BandNames(const TfrView* self, bool (*wanted)(int))
{
    // For a band, FrameTyp holds the band type, which is why it goes to the test. Outside the
    // designer, or without a page, the result is an empty string.
    QStringList names;
    if (frDesigner && frDesigner->Page)
        for (TfrView* v : frDesigner->Page->Objects())
            if (v != self && v->ObjectType == gtBand && wanted(v->FrameTyp))
                names.append(v->Name);
    return names.join(u';');
}

// The designer's page has precedence, even while another page is active. The result can be null,
// so callers check it.
TfrPage* DesignPage() { return frDesigner ? frDesigner->Page : frActivePage; }

// A check item that changes this band object alone, unless it may not be modified.
TfrPopupItem OwnFlagItem(TfrBandView* band, const QString& caption, quint16 bit)
{
    // The new state is fixed when the item is made, not when it is clicked, so an item must not be
    // kept for a second click. The handler holds a plain pointer: the band has to outlive the
    // menu.
    TfrPopupItem item;
    item.Caption = caption;
    item.Checkable = true;
    item.Checked = (band->Flags & bit) != 0;
    const bool newState = !item.Checked;
    item.OnClick = [band, bit, newState] {
        frDesignerChange([band, bit, newState] {
            if (band->Restrictions & frrfDontModify)
                return;
            // The bit operations yield int, hence the cast back to the 16-bit flags.
            band->Flags = static_cast<quint16>(newState ? (band->Flags | bit) : (band->Flags & ~bit));
        });
    };
    return item;
}

// TitleWidth measures with this font and Draw writes with it; using another font in one of them
// would make the caption and its tab disagree.
TFont TitleFont()
{
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.SetSize(8);
    f.Color = clBlack;
    f.Charset = frCharset;
    return f;
}

}  // namespace

TfrBandView::TfrBandView()
{
    ObjectType = gtBand;
    FormatCode = 0;
    BaseName = QStringLiteral("Band");
    // Both page flags start set, so SaveToXml writes these two attributes only when a flag has
    // been cleared.
    Flags = flBandOnFirstPage | flBandOnLastPage;
}

// ---- properties ------------------------------------------------------------------------------------------------

void TfrBandView::SetProperty(const QString& name, const QVariant& value)
{
    // The base class goes first because the FrameTyp and Visible cases below read the members
    // instead of the value passed in.
    TfrView::SetProperty(name, value);
    const int id = BandPropIdOf(name.toUpper());
    TfrBand* const runtime = Parent;  // set only while the report is built
    switch (id) {
    case 0: break;
    case pBandFrameTyp: SetBandType(FrameTyp); break;
    case pChildBand:
        // During a build the name is also resolved to a runtime band on the active page. A name
        // that is not found, or belongs to something other than a band, clears the link.
        ChildBand = VarToStr(value);
        if (runtime) {
            TfrView* child = frActivePage ? frActivePage->FindObject(ChildBand) : nullptr;
            runtime->ChildLink = child && child->ObjectType == gtBand ? child->Parent : nullptr;
        }
        break;
    case pMaster: Master = VarToStr(value); break;
    case pCondition:
        // The condition is kept in FormatText. In a group header under construction it also
        // becomes the data source at once.
        FormatText = VarToStr(value);
        if (runtime && runtime->Typ == frbtGroupHeader)
            runtime->SetDataSource(FormatText);
        break;
    case pColumns: Columns = VarAsInteger(value); break;
    case pColumnGap: ColumnGap = VarAsInteger(value); break;
    case pColumnWidth: ColumnWidth = VarAsInteger(value); break;
    case pNewColumnAfter: NewColumnAfter = VarAsInteger(value); break;
    case pBandDataSource:
        // A group header is left out here, since its source is set through Condition.
        if (runtime && runtime->Typ != frbtGroupHeader)
            runtime->ReplaceDataSource(VarToStr(value));
        break;
    // The position and size cases pass the new value on to the runtime band; outside a build they
    // add nothing to what the base class did.
    case pBandLeft: if (runtime) runtime->x = VarAsInteger(value); break;
    case pBandTop: if (runtime) runtime->y = VarAsInteger(value); break;
    case pBandWidth: if (runtime) runtime->dx = VarAsInteger(value); break;
    case pBandHeight: if (runtime) runtime->dy = VarAsInteger(value); break;
    case pBandVisible: if (runtime) runtime->Visible = Visible; break;
    case pBandEof: break;
    // What remains are the flag properties. Each sets or clears its own bit and leaves the others
    // alone.
    default: {
        const quint16 bit = BitOf(id);
        Flags = static_cast<quint16>(VarAsBoolean(value) ? (Flags | bit) : (Flags & ~bit));
        // The runtime band has its own copy of this flag, and GetProperty reads that copy during a
        // build, so both must change together.
        if (runtime && id == pBreaked)
            runtime->Breaked = (Flags & flBandBreaked) != 0;
        break;
    }
    }
}

QVariant TfrBandView::GetProperty(const QString& name)
{
    const int id = BandPropIdOf(name.toUpper());
    // During a build the runtime band's values win over the stored ones, so a script sees where
    // the band is now and not where it was designed.
    if (TfrBand* runtime = Parent) {
        switch (id) {
        case pBandLeft: return runtime->x;
        case pBandTop: return runtime->y;
        case pBandWidth: return runtime->dx;
        case pBandHeight: return runtime->dy;
        case pBandVisible: return runtime->Visible;
        case pBreaked: return runtime->Breaked;
        default: break;
        }
    }
    // The base class answers first; a null result means it has no value for this name, and the
    // band's own properties are tried.
    QVariant result = TfrView::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    switch (id) {
    // These names have no flag bit. Without their own cases they would reach the default and come
    // back as false instead of null.
    case 0: case pBandFrameTyp: case pBandDataSource: case pBandLeft: case pBandTop: case pBandWidth:
    case pBandHeight: case pBandVisible:
        return VarNull();
    case pChildBand: return QVariant(ChildBand);
    case pMaster: return QVariant(Master);
    case pCondition: return QVariant(FormatText);
    case pColumns: return QVariant(Columns);
    case pColumnGap: return QVariant(ColumnGap);
    case pColumnWidth: return QVariant(ColumnWidth);
    case pNewColumnAfter: return QVariant(NewColumnAfter);
    case pBandEof: {
        // Outside a build, or on a band without records, there is nothing left to read.
        TfrDataset* source = Parent ? Parent->Source : nullptr;
        return QVariant(!source || source->Eof());
    }
    default: return QVariant((Flags & BitOf(id)) != 0);
    }
}

QVariant TfrBandView::CallMethod(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3)
{
    // The base class's result is returned even when the name moves the records. Outside a build,
    // or without a source, the three record methods do nothing.
    QVariant result = TfrView::CallMethod(name, p1, p2, p3);
    TfrDataset* source = Parent ? Parent->Source : nullptr;
    if (!source)
        return result;
    const QString upper = name.toUpper();
    if (upper == QLatin1String("NEXT"))
        source->Next();
    else if (upper == QLatin1String("PRIOR"))
        source->Prior();
    else if (upper == QLatin1String("FIRST"))
        source->First();
    return result;
}

void TfrBandView::DescribeProperties()
{
    TfrView::DescribeProperties();
    // The inherited Memo entry is listed under the name OnBeforePrint; the entry itself is kept.
    if (TfrPropRec* memo = FindProperty(QStringLiteral("Memo")))
        memo->PropName = QStringLiteral("OnBeforePrint");
    const int t = BandType();
    // The page footer is the one type without a child band, and so without the setting that
    // depends on it.
    if (t != frbtPageFooter) {
        AddEnumProperty(QStringLiteral("ChildBand"), BandNames(this, [](int type) { return type == frbtChild; }));
        AddProperty(QStringLiteral("PrintChildIfInvisible"), 8);
    }
    // The tests below add up by type: type 5 gets Stretched, FormNewPage, PrintIfSubsetEmpty and
    // Breaked, while type 4 gets Stretched, Breaked and RepeatHeader.
    if (HasStretched(t))
        AddProperty(QStringLiteral("Stretched"), 8);
    if (HasNewPage(t))
        AddProperty(QStringLiteral("FormNewPage"), 8);
    if (HasSubsetEmpty(t))
        AddProperty(QStringLiteral("PrintIfSubsetEmpty"), 8);
    if (HasBreaked(t))
        AddProperty(QStringLiteral("Breaked"), 8);
    if (HasFirstPage(t))
        AddProperty(QStringLiteral("OnFirstPage"), 8);
    if (HasLastPage(t))
        AddProperty(QStringLiteral("OnLastPage"), 8);
    if (HasRepeatHeader(t))
        AddProperty(QStringLiteral("RepeatHeader"), 8);
    if (t == frbtCrossData)
        AddProperty(QStringLiteral("DataSource"), 64, [] {
            // The hook is looked up when the editor is opened, so it may be installed after this
            // list was made; unset, the click does nothing.
            if (frCrossSourceEditorHook)
                frCrossSourceEditorHook();
        });
    if (IsDataBand(t)) {
        AddProperty(QStringLiteral("Columns"), 2);
        AddProperty(QStringLiteral("ColumnWidth"), 128);
        AddProperty(QStringLiteral("ColumnGap"), 128);
        AddProperty(QStringLiteral("DataSource"), 64, [] {
            if (frBandSourceEditorHook)
                frBandSourceEditorHook();
        });
    }
    if (t == frbtGroupHeader) {
        AddProperty(QStringLiteral("Condition"), 1);
        // Master offers the names of the data bands on the page, types 5, 8 and 11.
        AddEnumProperty(QStringLiteral("Master"), BandNames(this, IsDataBand));
    }
    AddProperty(QStringLiteral("EOF"), 0);
}

// ---- records ---------------------------------------------------------------------------------------------------

void TfrBandView::SaveToStream(QIODevice& stream)
{
    // The limits are tested before the first byte goes out, and with StreamMode 0 only. They are
    // the reader's limits, so a template is not written that could not be loaded again.
    if (StreamMode == 0 && !ColumnsFit(Columns, ColumnWidth, ColumnGap))
        frRecordUnsavable(Name, ColumnsText(), {double(Columns), double(ColumnWidth), double(ColumnGap)});
    // Set before the base class writes its part. The reader computes major * 10 + minor and
    // expects Master when the result is above 20: 2 and 1 give 21, 2 and 0 give 20.
    SubVersionMinor = 1;
    TfrView::SaveToStream(stream);
    // From here the order must match LoadFromStream field by field; note that the width comes
    // before the gap.
    frWriteStreamString(stream, ChildBand);
    frWriteStreamInteger(stream, Columns);
    frWriteStreamInteger(stream, ColumnWidth);
    frWriteStreamInteger(stream, ColumnGap);
    frWriteStreamInteger(stream, NewColumnAfter);
    frWriteStreamString(stream, Master);
}

void TfrBandView::LoadFromStream(QIODevice& stream)
{
    TfrView::LoadFromStream(stream);
    // Streams of version 23 or lower hold none of these fields, and the band keeps the values it
    // has.
    if (frStreamVersion > 23) {
        ChildBand = frReadStreamString(stream);
        // Read into locals first, so that the band's members are assigned after the check and not
        // before it.
        const qint32 columns = frReadStreamInteger(stream);
        const qint32 columnWidth = frReadStreamInteger(stream);
        const qint32 columnGap = frReadStreamInteger(stream);
        if (!ColumnsFit(columns, columnWidth, columnGap))
            frRecordOutOfBounds(Name, ColumnsText(),
                                {double(columns), double(columnWidth), double(columnGap)});
        Columns = columns;
        ColumnWidth = columnWidth;
        ColumnGap = columnGap;
        NewColumnAfter = frReadStreamInteger(stream);
        // Master was added to the record later; reading it from a record without it would consume
        // the bytes that follow.
        if (SubVersionMajor * 10 + SubVersionMinor > 20)
            Master = frReadStreamString(stream);
    }
}

// ---- drawing ---------------------------------------------------------------------------------------------------

int TfrBandView::TitleWidth() const
{
    // Measures on the shared scratch canvas, so no drawing canvas is needed; the font set there
    // stays set.
    TCanvas& c = *frScratchBitmap->Canvas;
    c.Font = TitleFont();
    const int w = c.TextWidth(frBandTypeNames.value(BandType()));
    // The tab is at least 100 wide, then 8 wider than its text: a text of 80 gives 100, 92 gives
    // 100 and 120 gives 128.
    return w < 92 ? 100 : w + 8;
}

void TfrBandView::Draw(TCanvas& canvas)
{
    FrameWidth = 1;
    // A cross band spans the whole page height and any other band the whole page width. The
    // members themselves are changed, before scaling. Without a page the band keeps its own
    // geometry.
    if (TfrPage* page = DesignPage()) {
        if (IsCross()) {
            Top = 0;
            Height = page->PrnInfo.PageHeight;
        } else {
            Left = 0;
            Width = page->PrnInfo.PageWidth;
        }
    }
    BeginDraw(&canvas);
    // The drawing below uses the scaled members, and RestoreGeometry at the end is the
    // counterpart; an early return in between would skip it.
    ScaleGeometry();
    TCanvas& c = canvas;
    // The checker fill: silver where x + y is odd, white elsewhere.
    c.Brush.Style = bsPattern;
    c.Brush.Color = clSilver;
    // 0x55 is 01010101 and sets the odd columns in even rows; 0xAA is 10101010 and sets the even
    // columns in odd rows.
    for (int y = 0; y < 8; ++y)
        c.Brush.Pattern[y] = (y % 2 == 0) ? 0x55 : 0xAA;
    // The white squares come from the background colour, which shows between the pattern's dots
    // only in opaque mode.
    c.SetBkMode(bkOpaque);
    c.SetBkColor(clWhite);
    c.FillRect(DRect);
    c.ResetBackground();

    c.Font = TitleFont();
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    c.Pen.Mode = pmCopy;
    c.Pen.Color = clBtnFace;
    c.Brush.Style = bsClear;
    c.Rectangle(Left, Top, Left + Width + 1, Top + Height + 1);
    // Columns are outlined from the page's left margin, not from the band's Left. With margin 20,
    // width 100 and gap 10 they start at 20, 130 and 240.
    if (Columns > 1) {
        const int L = DesignPage() ? DesignPage()->GetLeftMargin() : 0;
        c.Pen.Style = psDot;
        c.Pen.Color = clBlack;
        for (int col = 0; col < Columns; ++col) {
            const int x = L + col * (ColumnWidth + ColumnGap);
            c.Rectangle(x, Top, x + ColumnWidth, Top + Height);
        }
        c.Pen.Style = psSolid;
    }

    const QString caption = frBandTypeNames.value(BandType());
    const int t = TitleWidth();
    c.Font = TitleFont();
    c.SetBkMode(bkTransparent);
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        c.Pen.Color = color;
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    };
    if (frShowBandTitles) {
        c.Brush.Style = bsSolid;
        c.Brush.Color = clBtnFace;
        // The tab lies outside the band, 18 high above it, or 18 wide to the left of a cross band.
        // CreateClipRegion repeats these measures, so both must change together.
        if (!IsCross()) {
            c.FillRect(QRect(Left, Top - 18, t, 18));
            line(clBtnShadow, Left + t - 2, Top - 18, Left + t - 2, Top);
            line(clBlack, Left + t - 1, Top - 18, Left + t - 1, Top);
            c.TextOut(Left + 4, Top - 17, caption);
        } else {
            c.FillRect(QRect(Left - 18, Top, 18, t));
            line(clBtnHighlight, Left - 18, Top, Left - 18, Top + t);
            line(clBtnShadow, Left - 18, Top + t - 2, Left, Top + t - 2);
            line(clBlack, Left - 18, Top + t - 1, Left, Top + t - 1);
            c.Font = frCreateRotatedFont(c.Font);
            // The turned caption runs upward, so it starts its own length plus 4 below the top and
            // ends near the tab's upper edge.
            c.TextOut(Left - 15, Top + c.TextWidth(caption) + 4, caption);
        }
    } else {
        // With titles switched off there is no tab, and the caption is written inside the band on
        // the checker fill.
        c.Brush.Style = bsClear;
        if (!IsCross()) {
            c.TextOut(Left + 4, Top + 2, caption);
        } else {
            c.Font = frCreateRotatedFont(c.Font);
            c.TextOut(Left + 2, Top + 94, caption);
        }
    }
    // Takes the rotation off the canvas font, so that whatever is drawn next does not come out
    // turned.
    c.Font.Escapement = 0;
    c.ResetBackground();
    RestoreGeometry();
}

QRegion TfrBandView::CreateClipRegion(bool widen)
{
    // Without titles no tab is drawn, and the inherited region is enough.
    if (!frShowBandTitles)
        return TfrView::CreateClipRegion(widen);
    QRect band(Left, Top, Width, Height);
    // Widening adds 10 on every side; otherwise one more pixel at the right and bottom covers the
    // outline, which Draw also extends by 1.
    if (widen)
        band.adjust(-10, -10, 10, 10);
    else
        band.adjust(0, 0, 1, 1);
    // The tab joins the region at the place where Draw puts it: a band at Left 0, Top 50 with a
    // title 100 wide adds the area from y 32 to the band's top.
    const int t = TitleWidth();
    const QRect tab = IsCross() ? QRect(Left - 18, Top, 18, t) : QRect(Left, Top - 18, t, 18);
    return QRegion(band).united(QRegion(tab));
}

// ---- designer menu ---------------------------------------------------------------------------------------------

void TfrBandView::FillPopupMenu(QList<TfrPopupItem>& menu)
{
    const int t = BandType();
    // The page footer gets a single "-" item in place of the inherited ones, and the types listed
    // next start with an empty menu. The remaining types begin with the inherited items.
    if (t == frbtPageFooter)
        menu.append(TfrPopupItem{QStringLiteral("-"), false, false, true, {}});
    else if (!In(t, {13, 14, 15, 19, 20, 22}))
        TfrView::FillPopupMenu(menu);
    if (HasNewPage(t))
        menu.append(frFlagMenuItem(frLoadEngineString(55194), flBandNewPageAfter, Flags));
    if (HasSubsetEmpty(t))
        menu.append(frFlagMenuItem(frLoadEngineString(55195), flBandPrintIfSubsetEmpty, Flags));
    if (HasBreaked(t))
        menu.append(frFlagMenuItem(frLoadEngineString(55196), flBandBreaked, Flags));
    if (HasFirstPage(t))
        menu.append(OwnFlagItem(this, frLoadEngineString(55231), flBandOnFirstPage));
    if (HasLastPage(t))
        menu.append(OwnFlagItem(this, frLoadEngineString(55232), flBandOnLastPage));
    if (HasRepeatHeader(t))
        menu.append(OwnFlagItem(this, frLoadEngineString(55233), flBandRepeatHeader));
    if (t != frbtPageFooter)
        menu.append(OwnFlagItem(this, frLoadEngineString(55440), flBandPrintChildIfInvisible));
}

// ---- XML template text -----------------------------------------------------------------------------------------

void TfrBandView::SaveToXml(QIODevice& stream)
{
    // The element of each band type; types without one write nothing.
    static const char* const elements[] = {
        "TfrReportTitle", "TfrReportSummary", "TfrPageHeader", "TfrPageFooter", "TfrHeader", "TfrMasterData",
        "TfrFooter", "TfrHeader", "TfrDetailData", "TfrFooter", "TfrHeader", "TfrSubDetailData", "TfrFooter",
        nullptr, "TfrColumnHeader", "TfrColumnFooter", "TfrGroupHeader", "TfrGroupFooter", nullptr, nullptr,
        nullptr, "TfrChild", nullptr,
    };
    // The type is used as an index, so it is checked against both ends of the table. Types 4, 7
    // and 10 share one element name, as do 6, 9 and 12, so the name alone does not tell them
    // apart.
    const int type = BandType();
    if (type < 0 || type >= static_cast<int>(std::size(elements)) || !elements[type])
        return;
    frWriteXmlRaw(stream, u'<' + QLatin1String(elements[type]) + QStringLiteral(" Name=\"") + Name + u'"');
    frWriteXmlAttribute(stream, QStringLiteral("Left"), Left);
    frWriteXmlAttribute(stream, QStringLiteral("Top"), Top);
    frWriteXmlAttribute(stream, QStringLiteral("Width"), Width);
    frWriteXmlAttribute(stream, QStringLiteral("Height"), Height);
    frWriteXmlAttribute(stream, QStringLiteral("Columns"), Columns);
    frWriteXmlAttribute(stream, QStringLiteral("ColumnWidth"), ColumnWidth);
    frWriteXmlAttribute(stream, QStringLiteral("ColumnGap"), ColumnGap);
    // Writes the attribute only when the bit is in the given state, so settings at their usual
    // value leave no text. A band with both page flags set writes neither PrintOnFirstPage nor
    // PrintOnLastPage.
    auto flag = [&](quint16 bit, bool whenSet, const char* name, const char* value) {
        if (((Flags & bit) != 0) == whenSet)
            frWriteXmlAttribute(stream, QLatin1String(name), QLatin1String(value));
    };
    if (!Visible)
        frWriteXmlAttribute(stream, QStringLiteral("Visible"), QStringLiteral("False"));
    flag(1, true, "Stretched", "True");
    flag(flBandNewPageAfter, true, "StartNewPage", "True");
    flag(flBandPrintIfSubsetEmpty, true, "PrintIfDetailEmpty", "True");
    flag(flBandBreaked, true, "AllowSplit", "True");
    flag(flBandOnFirstPage, false, "PrintOnFirstPage", "False");
    flag(flBandOnLastPage, false, "PrintOnLastPage", "False");
    flag(flBandRepeatHeader, true, "ReprintOnNewPage", "True");
    flag(flBandPrintChildIfInvisible, true, "PrintChildIfInvisible", "True");
    // Only the handler's name is written here, not the script: a band named Band5 refers to
    // Band5OnBeforePrint.
    if (!Script.isEmpty())
        frWriteXmlAttribute(stream, QStringLiteral("OnBeforePrint"), Name + QStringLiteral("OnBeforePrint"));
    // FormatText serves two purposes: the data set of a data band and the condition of a group
    // header. It is escaped because a condition may hold characters such as < or quotes.
    if (frIsDataBandType(type))
        frWriteXmlAttribute(stream, QStringLiteral("DataSet"), frEscapeXmlText(FormatText));
    else if (type == frbtGroupHeader)
        frWriteXmlAttribute(stream, QStringLiteral("Condition"), frEscapeXmlText(FormatText));
}
