// The runtime band: measuring, stretching, the fit test, splitting across pages, band columns, subreports and
// the cells of cross bands.
#include "platform/Exceptions.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassBuild.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassInterpreter.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_DSet.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

namespace {

// Fixed bands keep the position they have: their design position, or the bottom limit of a page footer.
bool IsFixed(int type) { return type == frbtPageFooter || type == frbtPage || type == frbtNone; }

// Gives null for a view that cannot stretch; the callers below test for that before they measure
// or cut it.
TfrStretcheable* Stretchable(TfrView* v) { return dynamic_cast<TfrStretcheable*>(v); }

}  // namespace

// ---- life --------------------------------------------------------------------------------------------------------

TfrBand::TfrBand(int type, TfrPage* page) : Page(page), Typ(type) {}

// Freeing a band also frees the bands chained after it, so the head of a chain is the one to
// delete. The two globals are cleared first, because scripts and output reach the current band
// through them.
TfrBand::~TfrBand()
{
    if (frActiveBand == this)
        frActiveBand = nullptr;
    if (frAggregateBand == this)
        frAggregateBand = nullptr;
    // Sources the band made go with it; the page closes the others before it frees its bands.
    if (SourceOwned)
        delete Source;
    if (VerticalSourceOwned)
        delete VerticalSource;
    // The chain is freed iteratively: a long chain must not recurse once per band.
    TfrBand* next = std::exchange(NextOfType, nullptr);
    while (next) {
        // The link is taken off before the delete, so the destructor of that band finds no chain
        // of its own and returns without going deeper.
        TfrBand* after = std::exchange(next->NextOfType, nullptr);
        delete next;
        next = after;
    }
}

void TfrBand::SetDataSource(const QString& text)
{
    // For a group header the text is no dataset but the group condition. It is compiled once here
    // and evaluated later by ResetValues; blank text or a missing parser leaves the condition
    // empty.
    if (Typ == frbtGroupHeader) {
        CompiledCondition = frParser && !text.trimmed().isEmpty() ? frParser->ExpressionToPolish(text) : QString();
        return;
    }
    // Text with a semicolon leaves Source as it was, so a caller that wants the old source gone
    // must clear it first, as ReplaceDataSource does.
    if (text.contains(u';'))
        return;
    Source = frResolveDataSource(text, SourceOwned);
    // A master data band whose text names no dataset falls back on the dataset of a simple report.
    // SourceOwned is not touched for it.
    if (!Source && Typ == frbtMasterData && frActiveReport && frActiveReport->ReportType == rtSimple)
        Source = frActiveReport->Dataset;
    if (Source)
        Source->Init();
}

// Closes and frees the sources ahead of the destructor. Exit comes before the delete, and an
// exception from it must not keep the second source from being closed.
void TfrBand::ReleaseDataSources()
{
    if (Source) {
        try {
            Source->Exit();
        } catch (const std::exception&) {
            // A source that cannot close is let go all the same.
        }
        if (SourceOwned)
            delete Source;
    }
    if (VerticalSource) {
        try {
            VerticalSource->Exit();
        } catch (const std::exception&) {
        }
        if (VerticalSourceOwned)
            delete VerticalSource;
    }
    // Pointers and ownership flags are cleared together: the destructor tests the flags and would
    // otherwise delete the same source twice. A second call finds nothing to do.
    Source = VerticalSource = nullptr;
    SourceOwned = VerticalSourceOwned = false;
}

// Changes the source of a band that may be in use. An owned old source goes to m_retiredSources
// instead of being deleted, so a pointer to it held further up the call chain does not dangle when
// a script sets a new source.
void TfrBand::ReplaceDataSource(const QString& text)
{
    if (Source) {
        try {
            Source->Exit();
        } catch (const std::exception&) {
        }
        if (SourceOwned)
            m_retiredSources.emplace_back(Source);
    }
    // Cleared before SetDataSource because that method can return early, for a group header or
    // text with a semicolon, and would then leave the closed source in place.
    Source = nullptr;
    SourceOwned = false;
    SetDataSource(text);
}

// ---- output ------------------------------------------------------------------------------------------------------

bool TfrBand::DrawBand()
{
    // Breaked is changed below when the band has to be split. The value from before the call is
    // put back on each way out, so one tall record does not make the next one split too.
    const bool savedBreaked = Breaked;
    frActiveView = View;
    frActiveBand = this;
    MaxHeight = -1;
    NewPageRequests = 0;
    NewColumnRequests = 0;
    bool result = false;
    TfrReport* report = frActiveReport;
    if (report && report->OnBeginBand)
        report->OnBeginBand(this);

    // The row of band columns that another band left unfinished ends here.
    TfrBand* previous = Page->PreviousBand;
    // A BandColumn above 1 means OutputObjects pulled CurY back up to let the next record print
    // beside the last one. A different band must start below that row and at its left edge, or it
    // would land next to those records.
    if (previous && previous != this && Page->IsBandUsed(previous) && previous->BandColumn > 1) {
        Page->ShiftX = previous->BandColumnX;
        Page->CurY += previous->dy;
        previous->BandColumn = 1;
    }

    KeepY = false;
    // ScriptDone suppresses the script for one call only: OutputSubReports sets it before a page
    // turn, and it is cleared right after this test. A script error is reported and the band is
    // still printed.
    if (!ScriptDone && !ScriptCode.empty() && frInterpreter) {
        try {
            frInterpreter->RunScript(ScriptCode);
        } catch (const std::exception& e) {
            frBuildError(e);
        }
    }
    ScriptDone = false;
    // Read after the script, which may have shown or hidden the band object.
    if (View)
        Visible = View->Visible;
    const int y0 = Page->CurY;
    if (frStopRequested()) {
        Breaked = savedBreaked;
        return false;
    }
    // Putting the page on its last column first leaves NewColumn no further column to go to, so a
    // page request ends the page and not just the column. The count is copied to n, so requests
    // raised during the turn do not lengthen the loop.
    for (int i = 0, n = NewPageRequests; i < n; ++i) {
        Page->ColumnIndex = Page->Columns - 1;
        Page->NewColumn(this);
    }
    for (int i = 0, n = NewColumnRequests; i < n; ++i)
        Page->NewColumn(this);
    // A script that sets KeepY wants the height it had before the requested turns. y0 was taken
    // after the script ran, so a CurY the script set itself is kept.
    if (KeepY)
        Page->CurY = y0;
    // The script and the bands printed by a page turn may have changed both globals, so they are
    // pointed at this band again.
    frActiveView = View;
    frActiveBand = this;

    if (Visible) {
        if (Typ == frbtColumnHeader)
            Page->ColumnTopY = Page->CurY;
        if (Typ == frbtPageFooter)
            y = Page->BottomLimit;
        if (Page->IsBandUsed(this)) {
            MaxHeight = std::max(MaxHeight, dy);
            // Footers and fixed bands skip the fit test, since moving them on to a new column
            // makes no sense: their place is given or already reserved.
            if (Typ != frbtPageFooter && Typ != frbtPage && Typ != frbtColumnFooter && Typ != frbtNone) {
                const int h = MeasureHeight();
                if (Page->CurY + h > Page->BottomLimit && !Breaked) {
                    const int top = Page->GetTopMargin();
                    // Moving on helps if the band fits an empty page or if something stands above
                    // it. With top 20 and limit 1000, a height of 800 at CurY 300 moves and then
                    // fits. A height of 1200 at 300 moves and is split there; at 20 it is split at
                    // once, since a new page would offer no more room.
                    if (Page->BottomLimit - top >= h || Page->CurY != top) {
                        if (Page->UsedAsSubReport) {
                            // A page that runs as a subreport does not turn pages itself.
                            // Returning true before anything is written tells the caller that this
                            // band is still to come; values are not reset and DoEndBand is not
                            // called for it yet.
                            Breaked = savedBreaked;
                            return true;
                        }
                        // The height of 10000 stands for more than a page can hold, so CheckFits
                        // turns the column whatever room is left.
                        CheckFits(Page->CurY, 10000);
                        frActiveView = View;
                        frActiveBand = this;
                        result = true;
                        // Still too tall at the top of the new column or page: split it there rather than move
                        // it on again.
                        if (Page->CurY + h > Page->BottomLimit)
                            Breaked = true;
                    } else {
                        Breaked = true;
                    }
                }
            }
            SubReportsDone = true;
            // Data bands without a source of their own print as one record with the band before
            // them. They are written here in chain order, which is why MeasureHeight added up
            // their heights for the fit test above.
            if (frIsDataBandType(Typ) && Source && NextOfType && !NextOfType->Source) {
                for (TfrBand* b = this; b && !frStopRequested(); b = b->NextOfType) {
                    if (b != this) {
                        b->MaxHeight = std::max(b->MaxHeight, b->dy);
                        b->SubReportsDone = true;
                    }
                    if (b->Visible)
                        b->OutputObjects();
                    if (!b->SubReportsDone)
                        SubReportsDone = false;
                }
                // True also when a subreport stopped in the middle, so the caller knows that
                // output is left over.
                result = result || !SubReportsDone;
            } else {
                OutputObjects();
                const bool done = SubReportsDone;
                if (ChildLink && ChildLink != this)
                    ChildLink->DrawBand();
                frActiveBand = this;
                if (!frIsDataBandType(Typ) && Typ != frbtGroupHeader && FormNewPage && Visible)
                    Page->NewPage();
                result = result || !done;
            }
        }
    } else {
        // A hidden band writes nothing, but its child may still print, and a hidden data record
        // still goes to the aggregates with Visible false.
        if (PrintChildIfInvisible && ChildLink && ChildLink != this)
            ChildLink->DrawBand();
        if (frIsDataBandType(Typ))
            AccumulateValues();
    }
    frActiveBand = this;
    if (!NoReset) {
        if (Typ == frbtPageFooter) {
            // frPageNo counts from zero: with 5 pages the footer values are reset at page index 4
            // only. When a cross row has spread to several pages, the footers before the last one
            // must leave the values for those that follow.
            if (frBuildReport && frPageNo + 1 == frBuildReport->EMFPages->Count())
                ResetValues();
        } else {
            ResetValues();
        }
    }
    if (report)
        report->DoEndBand(this);
    Breaked = savedBreaked;
    return result;
}

// Gives the height the fit test in DrawBand needs and leaves in MaxHeight the height that
// OutputObjects later stretches to. It must therefore run before the output of a stretched band.
int TfrBand::MeasureHeight()
{
    if (frIsDataBandType(Typ) && NextOfType && !NextOfType->Source) {
        // A band printed together with the source-less bands after it: their heights add up for the fit test;
        // each keeps its own needed height for its output.
        int sum = 0;
        for (TfrBand* b = this; b; b = b->NextOfType) {
            if (b != this)
                b->MaxHeight = -1;
            sum += b->Stretched ? b->MeasureStretch() : b->dy;
        }
        MaxHeight = std::max(MaxHeight, Stretched ? MaxHeight : dy);
        return sum;
    }
    const int result = Stretched ? MeasureStretch() : dy;
    MaxHeight = std::max(MaxHeight, result);
    return result;
}

// Finds the height the band needs from its stretched objects, never less than dy. With dy 18 and a
// text at Top 2 that needs 40, the result is 42. The object heights are saved first, because
// StretchToHeight overwrites them and RestoreHeights needs them for the next record.
int TfrBand::StretchHeight(bool withCross)
{
    m_savedHeights.resize(static_cast<size_t>(Objects.size()));
    for (qsizetype i = 0; i < Objects.size(); ++i)
        m_savedHeights[static_cast<size_t>(i)] = Objects[i]->Height;
    int result = dy;
    for (TfrView* v : Objects) {
        // Objects with another parent are the cells of a cross band. They count only when the row
        // is measured column by column.
        if (!withCross && v->Parent != this)
            continue;
        if (!(v->Flags & 1) || v->ObjectType == gtSubReport)
            continue;
        TfrStretcheable* s = Stretchable(v);
        if (!s)
            continue;
        // Drops the layout left by the previous column, since the same cell object is measured
        // again with another column's data.
        if (v->Parent != this)
            s->DrawMode = 0;
        frActiveView = v;
        result = std::max(result, v->Top + s->CalcHeight());
    }
    return result;
}

// A row with cross cells is as tall as its tallest cell, so the cross source is walked once just
// to measure: cells of 20, 54 and 36 give 54. OutputCross later calls First again, so the position
// left behind here does no harm.
int TfrBand::MeasureStretch()
{
    int result = dy;
    if (HasCrossObjects && Typ != frbtPageFooter) {
        Page->ColumnNo = 1;
        if (frActiveReport)
            frActiveReport->BeginColumn(this);
        TfrBand* cross = Page->Bands[frbtCrossData];
        if (Page->IsBandUsed(cross)) {
            TfrDataset* source = cross->Source ? cross->Source : VerticalSource;
            if (source) {
                source->First();
                while (!source->Eof() && !frStopRequested()) {
                    int width = 0;
                    if (frActiveReport)
                        frActiveReport->PrintColumn(Page->ColumnNo, width);
                    const int h = StretchHeight(true);
                    MaxHeight = h;
                    result = std::max(result, h);
                    ++Page->ColumnNo;
                    source->Next();
                }
            }
        }
    } else {
        // Without cross cells, and for a page footer, one measurement of the band's own objects is
        // enough.
        result = StretchHeight(false);
    }
    // MaxHeight held the height of the last column measured; it is raised to the largest one here.
    MaxHeight = std::max(MaxHeight, result);
    return result;
}

// Makes the stretched objects end at the same bottom edge, so their frames line up: for h 42, an
// object at Top 2 gets height 40. Objects of height 0 or less keep theirs.
void TfrBand::StretchToHeight(int h)
{
    for (TfrView* v : Objects)
        if ((v->Flags & 1) && v->Height > 0 && v->ObjectType != gtSubReport && Stretchable(v))
            v->Height = h - v->Top;
}

// The smaller of the two counts is used, so a list that changed since the measurement is not read
// past its end.
void TfrBand::RestoreHeights()
{
    const qsizetype n = std::min<qsizetype>(Objects.size(), static_cast<qsizetype>(m_savedHeights.size()));
    for (qsizetype i = 0; i < n; ++i)
        Objects[i]->Height = m_savedHeights[static_cast<size_t>(i)];
}

// Returns true when the height does not fit above the column footer, and unless noBreak is set
// turns the column as well; the caller must then read CurY again. With limit 1000 and a footer of
// 30, a band at 900 may be 70 high, while 71 is too much.
bool TfrBand::CheckFits(int yy, int h, bool noBreak)
{
    // The column footer prints in the space the test below keeps free for it, so it must not be
    // tested against that space.
    if (Typ == frbtColumnFooter)
        return false;
    if (Page->BottomLimit >= yy + h + Page->ColumnFooterHeight())
        return false;
    if (!noBreak)
        Page->NewColumn(this);
    return true;
}

// Writes one record of the band at CurY and moves CurY below it. y holds the page position only
// during the call and gets its old value back at the end, since objects and cross cells take their
// top from it.
void TfrBand::OutputObjects()
{
    if (!Page->IsBandUsed(this))
        return;
    frActiveBand = this;
    const int savedTop = y;
    const bool fixed = IsFixed(Typ);
    if (!fixed)
        y = Page->CurY;
    if (Stretched && !fixed) {
        int h = MaxHeight;
        StretchToHeight(h);
        OutputHeight = h;
        // A band marked as broken starts where it is; OutputSplit finds its own way over the
        // pages.
        if (!Breaked)
            CheckFits(y, h);
        // CheckFits may have turned the column, so the top is read again.
        y = Page->CurY;
        bool took = false;
        if (Breaked) {
            OutputSplit();
            // OutputSplit has already moved CurY past the last part; a height of 0 keeps it from
            // being added a second time.
            h = 0;
        } else {
            took = OutputPlainObjects();
            if (HasCrossObjects && !frStopRequested())
                OutputCross();
        }
        RestoreHeights();
        // When subreports were printed, they moved CurY themselves.
        if (!took)
            Page->CurY += h;
    } else {
        if (!fixed) {
            if (!Breaked)
                CheckFits(y, dy);
            y = Page->CurY;
        }
        if (Breaked && !fixed) {
            OutputHeight = MaxHeight;
            OutputSplit();
        } else {
            const bool took = OutputPlainObjects();
            if (HasCrossObjects && Typ != frbtPageFooter && !frStopRequested())
                OutputCross();
            if (!fixed && !took)
                Page->CurY += dy;
        }
    }

    // Band columns of the band object: records side by side, then a new row.
    if (Page->PreviousBand != this)
        BandColumn = 1;
    Page->PreviousBand = this;
    // Records fill a row from left to right. With three columns of width 200 and gap 20, starting
    // at 0, they stand at 0, 220 and 440; the record after them goes back to 0.
    if (auto* bv = frViewAs<TfrBandView>(View); bv && bv->Columns > 1 && bv->NewColumnAfter == 1) {
        if (BandColumn == 1)
            BandColumnX = Page->ShiftX;
        const int c = BandColumn;
        BandColumn = c + 1;
        if (c + 1 > bv->Columns) {
            Page->ShiftX = BandColumnX;
            BandColumn = 1;
        } else {
            Page->ShiftX = (bv->ColumnWidth + bv->ColumnGap) * c + BandColumnX;
            // CurY goes back to the top of the row so that the next record prints beside this one.
            // After the last column it stays below, which starts a new row.
            Page->CurY -= std::max(MaxHeight, 0);
        }
    }
    y = savedTop;
    if (frIsDataBandType(Typ))
        AccumulateValues();
}

// Returns true when subreports took over the vertical position, so the caller must not add the
// band height. The first visible subreport ends the loop: StartSubReports deals with the
// subreports from that index on, so plain objects have to stand before it in the list.
bool TfrBand::OutputPlainObjects()
{
    for (qsizetype i = 0; i < Objects.size(); ++i) {
        TfrView* v = Objects[i];
        if (v->ObjectType == gtSubReport && v->Visible) {
            SubReportIndex = static_cast<int>(i);
            const int limit = std::max(0, Page->CurY + dy);
            const int pageNo = frPageNo;
            StartSubReports();
            OutputSubReports();
            // On the same page, the band takes at least its own dy: from CurY 100 with dy 50, a
            // subreport that ends at 120 still leaves CurY at 150. After a page turn the limit
            // belongs to the page left behind and is ignored.
            if (pageNo == frPageNo && Page->CurY < limit)
                Page->CurY = limit;
            frActivePage = Page;
            return true;
        }
        OutputObject(v);
        if (frStopRequested())
            break;
    }
    return false;
}

// Outside the measuring pass, or when the band is being split, the object is written to the
// prepared page; in the measuring pass only its script runs. Objects of another parent are cross
// cells and belong to OutputCrossCell.
void TfrBand::OutputObject(TfrView* view)
{
    frActivePage = Page;
    frActiveBand = this;
    if (view->Parent != this)
        return;
    auto* memo = frViewAs<TfrMemoView>(view);
    if (Breaked || !frMeasuringPass) {
        // Left and Top are relative to the band. They hold page coordinates only while the object
        // is written: with ShiftX 40, a left margin of 30 and Left 10, it goes to 20. They must be
        // put back after an error too, or the next record would be shifted.
        const int sx = view->Left, sy = view->Top;
        view->Left = Page->ShiftX - Page->GetLeftMargin() + sx;
        view->Top = y + sy;
        const bool notify = memo && memo->DrawMode < 2;
        try {
            QIODevice* stream = frPreparedStream();
            if (stream)
                view->WritePrepared(*stream);
        } catch (const std::exception& e) {
            view->Left = sx;
            view->Top = sy;
            if (memo)
                memo->DrawMode = 0;
            frBuildError(e);
            return;
        }
        view->Left = sx;
        view->Top = sy;
        if (notify)
            frNotifyPrinted();
        return;
    }
    frActiveView = view;
    if (memo && memo->DrawMode != 0) {
        // Measured already; nothing is written in this pass.
        memo->DrawMode = 0;
        return;
    }
    if (!view->ScriptCode.empty() && frInterpreter) {
        try {
            frInterpreter->RunScript(view->ScriptCode);
        } catch (const std::exception& e) {
            frBuildError(e);
        }
    }
}

// When a cut object grows, what lies under it moves down by the same amount. For a view at Top 10,
// Height 30, Left 0 and Width 100, with extra 12, an object at Top 45 and Left 50 moves to 57,
// while one at Left 120 stays. Only the left edge decides whether an object lies under the view.
void TfrBand::PushDownBelow(TfrView* view, int extra)
{
    for (TfrView* v : Objects) {
        if (v == view)
            continue;
        if (v->Top >= view->Top + view->Height && v->Left >= view->Left && v->Left <= view->Left + view->Width)
            v->Top += extra;
    }
}

// Prints a band over several columns or pages. Each round writes what fits in the room left, cuts
// stretchable objects at the limit, then shifts the rest up by that room and goes on in the next
// column. Tops and heights are changed freely on the way and are restored from kept at the end.
void TfrBand::OutputSplit()
{
    struct Kept {
        int x, y, w, h;
    };
    std::vector<Kept> kept;
    kept.reserve(static_cast<size_t>(Objects.size()));
    for (TfrView* v : Objects) {
        // Selected serves here as the mark for objects that still have output to come.
        v->Selected = true;
        v->DeferredOutput = false;
        kept.push_back({v->Left, v->Top, v->Width, v->Height});
        if (v->BandAlign == baBottom)
            v->Top = std::max(MaxHeight, dy) - v->Height;
        // A text that was not measured is laid out now, so that its parts can be written.
        if (auto* memo = dynamic_cast<TfrMemoView*>(v); memo && memo->DrawMode == 0 && v->Parent == this) {
            const int h = v->Height;
            frActiveView = v;
            memo->CalcHeight();
            v->Height = h;
        }
    }
    // With noBreak set this only asks. If the whole band fits after all, it is written in one
    // piece.
    if (!CheckFits(y, OutputHeight, true)) {
        OutputPlainObjects();
    } else {
        int used = 0;
        bool pending = true;
        while (pending && !frStopRequested()) {
            // Height left for this part, with the column footer's space taken off: limit 1000,
            // footer 30 and y 700 leave 268.
            const int room = Page->BottomLimit - Page->ColumnFooterHeight() - y - 2;
            // Starts at 0 for each part, so that after the loop it holds the extent of the last
            // part alone; the earlier parts are on columns already left.
            used = 0;
            for (TfrView* v : Objects) {
                if (!v->Selected || v->ObjectType == gtSubReport)
                    continue;
                TfrStretcheable* s = Stretchable(v);
                if (v->Top >= 0 && v->Top < room) {
                    if (v->Top + v->Height < room) {
                        OutputObject(v);
                        v->Selected = false;
                        used = std::max(used, v->Top + v->Height);
                    } else if (s) {
                        const int h = v->Height;
                        // The height is cut at the limit for this part only: with room 268 and Top
                        // 50, it becomes 219. RemainingHeight depends on the height set here, so
                        // it must be called before the full height is put back.
                        v->Height = room - v->Top + 1;
                        const int r = s->RemainingHeight();
                        const int m = s->MinHeight();
                        // If not even the minimum height fits, nothing is written in this part.
                        if (m < v->Height) {
                            s->DrawMode = 2;
                            OutputObject(v);
                        }
                        v->Height = h;
                        // What cutting adds to the object's height also pushes down the objects
                        // below it, so they do not overlap its next part.
                        PushDownBelow(v, r);
                        v->Height += r;
                    } else {
                        // An object that cannot be cut moves as a whole. Set to room, its Top
                        // becomes 0 once the shift below has taken room off, which is the top of
                        // the next part.
                        v->Top = room;
                    }
                } else if (v->Top < 0 && s) {
                    // A negative Top means the object began in an earlier part, and b is what is
                    // left of it. Top 50 and height 300 with a room of 268 become Top -218,
                    // leaving 82.
                    const int b = v->Top + v->Height;
                    if (b >= 0) {
                        if (b < room) {
                            v->Height = b;
                            v->Top = 0;
                            s->DrawMode = 2;
                            v->Selected = false;
                            used = std::max(used, b);
                            // A stretched object should reach down to the bottom of the part, but
                            // that height is not known until the other objects are placed. It is
                            // held back and written after the loop with OutputHeight.
                            if (v->Flags & 1)
                                v->DeferredOutput = true;
                            else
                                OutputObject(v);
                        } else {
                            // Still too long for this part: it fills the room from the top, and
                            // its real position is put back so that the shift below counts from
                            // there.
                            const int ky = v->Top, kh = v->Height;
                            v->Top = 0;
                            v->Height = room;
                            const int r = s->RemainingHeight();
                            s->DrawMode = 2;
                            OutputObject(v);
                            v->Top = ky;
                            v->Height = kh;
                            PushDownBelow(v, r);
                            v->Height += r;
                        }
                    }
                } else if (v->Top < 0) {
                    // Begun in an earlier part and not stretchable: it was written whole there.
                    v->Selected = false;
                }
            }
            pending = false;
            for (TfrView* v : Objects) {
                if (v->Selected && v->ObjectType != gtSubReport) {
                    // Positions now count from the top of the next part.
                    v->Top -= room;
                    pending = true;
                }
            }
            if (pending)
                CheckFits(y, 10000);
            frActiveBand = this;
            // The next part starts where the new column begins, after any headers printed by the
            // turn.
            y = Page->CurY;
        }
        OutputHeight = used;
    }
    // Uses the height of the last part, set just above, and must run before the original sizes are
    // restored.
    for (TfrView* v : Objects) {
        if (v->DeferredOutput) {
            v->Height = OutputHeight;
            OutputObject(v);
            v->DeferredOutput = false;
        }
    }
    for (qsizetype i = 0; i < Objects.size(); ++i) {
        Objects[i]->Top = kept[static_cast<size_t>(i)].y;
        Objects[i]->Height = kept[static_cast<size_t>(i)].h;
        Objects[i]->Selected = false;
    }
    Page->CurY += OutputHeight;
}

// ---- subreports ---------------------------------------------------------------------------------------------------

namespace {

// Gives null for an index outside the report's pages, or for a page that is not built or has
// another PageType; the callers pass over such a subreport.
TfrPage* SubReportPage(TfrView* v)
{
    auto* sub = dynamic_cast<TfrSubReportView*>(v);
    if (!sub || !frActiveReport || sub->SubPage < 0 || sub->SubPage >= frActiveReport->Pages.Count())
        return nullptr;
    TfrPage* page = frActiveReport->Pages[sub->SubPage];
    return page->Built && page->PageType == 0 ? page : nullptr;
}

}  // namespace

// Prepares the subreports from SubReportIndex on. Their pages record their bands first, and
// OutputSubReports then plays the records, so that subreports side by side can go over a page turn
// together.
void TfrBand::StartSubReports()
{
    // Entries start as done and are opened only for subreports with a usable page, so the rest are
    // skipped during output. Entry k belongs to object SubReportIndex + k.
    SubReportDone.assign(static_cast<size_t>(std::max<qsizetype>(0, Objects.size() - SubReportIndex)), true);
    for (qsizetype i = SubReportIndex; i < Objects.size(); ++i) {
        TfrView* v = Objects[i];
        TfrPage* p = v->Visible ? SubReportPage(v) : nullptr;
        // A subreport that points at the page it stands on is left out, since it would contain
        // itself.
        if (!p || p == Page)
            continue;
        p->RecordMode = 1;
        frActivePage = p;
        p->ClearRecords();
        p->FormPage();
        // Position and margins are set after FormPage, so playing starts from these values. The
        // subreport begins at its own place in the band: with the page at ShiftX 30 and the object
        // at Left 100, it prints from 130.
        p->CurY = v->Top + y;
        p->BottomLimit = Page->BottomLimit;
        p->ShiftX = Page->ShiftX + v->Left;
        p->UseMargins = Page->UseMargins;
        p->LeftMargin = Page->LeftMargin;
        p->TopMargin = Page->TopMargin;
        p->RightMargin = Page->RightMargin;
        p->BottomMargin = Page->BottomMargin;
        p->Columns = 1;
        p->PlayPosition = 0;
        p->HeldBand = nullptr;
        SubReportDone[static_cast<size_t>(i - SubReportIndex)] = false;
    }
    frActivePage = Page;
    Page->HeldBand = nullptr;
}

// Plays the prepared subreports in rounds, one per page. A subreport that still has records after
// its turn keeps the loop going, and a finished one is not played again.
void TfrBand::OutputSubReports()
{
    bool first = true;
    do {
        if (!first) {
            for (qsizetype i = SubReportIndex; i < Objects.size(); ++i) {
                if (TfrPage* p = Objects[i]->Visible ? SubReportPage(Objects[i]) : nullptr) {
                    // After a page turn the subreports go on from the top position of the new
                    // page.
                    p->CurY = Page->CurY;
                    p->BottomLimit = Page->BottomLimit;
                }
            }
        }
        first = false;
        SubReportsDone = true;
        // Reset in each round, since the depth reached on the previous page means nothing on this
        // one.
        SubReportsY = Page->CurY;
        for (qsizetype i = SubReportIndex; i < Objects.size(); ++i) {
            const size_t k = static_cast<size_t>(i - SubReportIndex);
            if (k >= SubReportDone.size() || SubReportDone[k])
                continue;
            TfrPage* p = SubReportPage(Objects[i]);
            if (!p)
                continue;
            frActivePage = p;
            if (p->PlayRecords()) {
                SubReportsDone = false;
            } else {
                SubReportDone[k] = true;
                SubReportsY = std::max(SubReportsY, p->CurY);
            }
        }
        frActivePage = Page;
        if (!SubReportsDone) {
            // An inner subreport must not turn the page, because the outer page prints beside and
            // around it. The band is left in HeldBand with its state untouched, and SubReportsDone
            // stays false, which DrawBand passes up as true.
            if (Page->UsedAsSubReport) {
                Page->HeldBand = this;
                return;
            }
            if (frActiveBand)
                frActiveBand->ScriptDone = true;
            Page->NewPage();
        }
    } while (!SubReportsDone && !frStopRequested());
    for (qsizetype i = SubReportIndex; i < Objects.size(); ++i)
        if (TfrPage* p = SubReportPage(Objects[i]))
            p->ClearRecords();
    frActivePage = Page;
    frActiveBand = this;
    // The band takes the larger of its own height and the deepest subreport. From CurY 100 with
    // MaxHeight 40, subreports that end at 180 give 180, and at 120 they give 140.
    Page->CurY += std::max(MaxHeight, SubReportsY - Page->CurY);
    Page->HeldBand = nullptr;
}

// ---- cross cells -----------------------------------------------------------------------------------------------------

bool TfrBand::OverflowCross(int& xx, int w, int rowPage, int rowY)
{
    if (xx + w <= Page->GetRightMargin())
        return false;
    xx = Page->GetLeftMargin();
    ++frPageNo;
    TfrEMFPages& pages = *frBuildReport->EMFPages;
    // The page to the right is made once. Later rows that spread the same way find it there and
    // just write on it.
    if (frPageNo >= pages.Count()) {
        pages.Add(Page);
        Page->ShowBand(Page->Bands[frbtPage]);
        // The header moves CurY, but the row goes on at the height where it began, so CurY is kept
        // around it.
        const int keptY = Page->CurY;
        Page->CurY = Page->GetTopMargin();
        TfrBand* header = Page->Bands[frbtPageHeader];
        if (rowPage > 0 || (header->Flags & flBandOnFirstPage))
            Page->ShowBand(header);
        Page->CurY = keptY;
        if (frActiveReport)
            frActiveReport->UpdateProgress(frPageNo + 1);
    }
    // The cells on the new page stand level with those already written.
    y = rowY;
    TfrBand* crossHeader = Page->Bands[frbtCrossHeader];
    if (Page->IsBandUsed(crossHeader) && (crossHeader->Flags & flBandRepeatHeader)) {
        // Repeats the row's heading cell at the left margin and moves xx past it, so the waiting
        // cell follows it.
        OutputCrossCell(crossHeader, this, xx);
        xx += crossHeader->dx;
    }
    return true;
}

// Prints the cells of one row from left to right: the cross header, then a cell for each column of
// the source, then the cross footer. xx is the running left edge, and OverflowCross may carry it
// to further pages.
void TfrBand::OutputCross()
{
    Page->ColumnNo = 1;
    int xx = 0;
    const int rowPage = frPageNo;
    const int rowY = y;
    if (frActiveReport)
        frActiveReport->BeginColumn(this);
    auto runScript = [](TfrBand* b) {
        if (b->ScriptCode.empty() || !frInterpreter)
            return;
        frActiveBand = b;
        frActiveView = b->View;
        try {
            frInterpreter->RunScript(b->ScriptCode);
        } catch (const std::exception& e) {
            frBuildError(e);
        }
    };
    TfrBand* header = Page->Bands[frbtCrossHeader];
    if (Page->IsBandUsed(header)) {
        runScript(header);
        OutputCrossCell(header, this, header->x);
        xx = header->x + header->dx;
    }
    TfrBand* cross = Page->Bands[frbtCrossData];
    if (Page->IsBandUsed(cross)) {
        // Without a cross header the cells start at the band's own design position.
        if (xx == 0)
            xx = cross->x;
        // The source of the cross band wins over the one of the row band, as in MeasureStretch, so
        // the columns measured and the columns printed are the same.
        TfrDataset* source = cross->Source ? cross->Source : VerticalSource;
        std::unique_ptr<TvaViveDataset> columns;
        if (source) {
            source->First();
            if (Typ == frbtMasterFooter && source->Eof()) {
                // An empty source under a master footer: as many cells as the widest row had.
                columns = std::make_unique<TvaViveDataset>();
                columns->RangeEnd = reCount;
                columns->RangeEndCount = cross->ColumnsSeen;
                source = columns.get();
                source->Init();
                source->First();
            }
            const int designWidth = cross->dx;
            while (!source->Eof() && !frStopRequested()) {
                frActiveView = cross->View;
                int width = designWidth;
                if (frActiveReport)
                    frActiveReport->PrintColumn(Page->ColumnNo, width);
                // The column script runs before the overflow test, and PrintColumn may already
                // have changed the width of this column.
                runScript(cross);
                OverflowCross(xx, width, rowPage, rowY);
                // The changed width is set for this one cell and taken back after it, or it would
                // carry over to the next column.
                cross->dx = width;
                OutputCrossCell(cross, this, xx);
                cross->dx = designWidth;
                // The cell counts in the totals of its column band and, for a data row, in those
                // of the row.
                cross->AccumulateValues();
                if (frIsDataBandType(Typ))
                    AccumulateValues();
                xx += width;
                ++Page->ColumnNo;
                source->Next();
            }
            // Remembers the widest row so far, which is what the master footer above uses when its
            // source is empty.
            cross->ColumnsSeen = std::max(cross->ColumnsSeen, source->CurrentRecordNo);
        }
    }
    TfrBand* footer = Page->Bands[frbtCrossFooter];
    if (Page->IsBandUsed(footer) && !frStopRequested()) {
        if (xx == 0)
            xx = footer->x;
        runScript(footer);
        OverflowCross(xx, footer->dx, rowPage, rowY);
        OutputCrossCell(footer, this, xx);
        // The cross footer sums up one row, so its values start anew for the next one.
        footer->ResetValues();
    }
    // Back to the leftmost page of the row. A row that began on page 0 and ran to page 2 leaves
    // the next row starting on page 0 again.
    frPageNo = rowPage;
    y = rowY;
    frActiveBand = this;
}

// The objects of a cell are held by the row band but have the cross band as parent. The cross band
// takes over the row's line numbers and top for the time of the call, so scripts see the row they
// are printing in.
void TfrBand::OutputCrossCell(TfrBand* cross, TfrBand* band, int offset)
{
    frActiveBand = cross;
    cross->LineThrough = band->LineThrough;
    cross->LineNo = band->LineNo;
    // Connects the column band to the values of the current row band, which ResetValues follows.
    if (cross->Typ == frbtCrossData)
        cross->AggregateBand = band;
    const int savedTop = cross->y;
    cross->y = band->y;
    for (TfrView* v : band->Objects) {
        if (v->Parent != cross)
            continue;
        // In the measuring pass the scripts run but nothing is written, as in OutputObject.
        if (frMeasuringPass) {
            frActiveView = v;
            if (!v->ScriptCode.empty() && frInterpreter) {
                try {
                    frInterpreter->RunScript(v->ScriptCode);
                } catch (const std::exception& e) {
                    frBuildError(e);
                    break;
                }
            }
            continue;
        }
        const int sx = v->Left, sy = v->Top;
        v->Left = sx + offset;
        v->Top = band->y + sy;
        auto* memo = dynamic_cast<TfrMemoView*>(v);
        // Measuring a stretched row leaves the last column's text behind: every cell is prepared anew.
        if (memo && memo->DrawMode == 1)
            memo->DrawMode = 0;
        const bool notify = memo && memo->DrawMode < 2;
        try {
            if (QIODevice* stream = frPreparedStream())
                v->WritePrepared(*stream);
        } catch (const std::exception& e) {
            v->Left = sx;
            v->Top = sy;
            frBuildError(e);
            break;
        }
        v->Left = sx;
        v->Top = sy;
        if (notify)
            frNotifyPrinted();
    }
    cross->y = savedTop;
}

void frNotifyPrinted()
{
    // Read-only: walking the shared empty list must not allocate one per object printed.
    for (TfrView* v : std::as_const(frNotifyList))
        v->ObjectPrinted();
}
