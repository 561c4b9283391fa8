// Building a report: the passes, dialog pages, runtime bands made from band objects, aggregate registration,
// page forming, the nested data loops with groups, page and column breaks, subreports in record mode, composite
// reports and the building-error path.
#include "report/engine/core/FR_ClassBuild.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "platform/Variant.h"
#include "platform/VariantOps.h"
#include "platform/data/DataSet.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassData.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassInterpreter.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassStdLibrary.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_DSet.h"
#include "report/engine/core/FR_MemStream.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"

#include <QBuffer>
#include <QHash>

#include <algorithm>
#include <utility>

// TfrPage::PrepareBuild opens a dialog page as a window only when both Create and ShowModal are
// set; otherwise just the page's script runs. Free is tested separately in FinishBuild.
TfrDialogPageHook frDialogPageHook;

namespace {

// Any level other than 1 and 2 gives the sub-detail type. SetupBands relies on the numbering
// around the result: the type before a data type is its header, the type after it its footer.
int DataTypeOf(int level) { return level == 1 ? frbtMasterData : level == 2 ? frbtDetailData : frbtSubDetailData; }

// One build at a time: the engine globals belong to it.
bool g_preparing = false;

// The stream prepared objects are written to, kept open on the page being filled.
struct PreparedStream {
    TfrMemStream buffer;
    // Points into a page of the list and may outlive it, so it is compared with the address of the
    // page's current stream before it is used.
    QByteArray* target = nullptr;
    TfrEMFPages* pages = nullptr;
    int pageNo = -1;
    qsizetype lastSize = 0;  // what the page before took: the room a new page starts with
    quint64 run = 0;         // frPreparedRun's number: only ever grows, so no run is taken for another
    bool repeatNoted = false;
} g_stream;

// Starts a new stretch of uninterrupted output. The repeat mark is cleared with it, because the
// next stretch may be on another page whose Repeats flag has not been set yet.
void NewRun()
{
    ++g_stream.run;
    g_stream.repeatNoted = false;
}

// The page being written still exists (pages may have been cleared since): its spare room is given back.
void SqueezeTarget()
{
    TfrEMFPages* pages = g_stream.pages;
    if (g_stream.target && pages && g_stream.pageNo >= 0 && g_stream.pageNo < pages->Count() &&
        &pages->Pages(g_stream.pageNo).Stream == g_stream.target) {
        g_stream.lastSize = g_stream.target->size();
        g_stream.target->squeeze();
    }
}

// Detaches the shared stream from its page. The buffer lets go of the byte array before the array
// is squeezed, since squeezing may move its memory. The run number is advanced and not zeroed, so
// a number handed out in an earlier build cannot match a later one.
void ResetPreparedStream()
{
    if (g_stream.buffer.isOpen()) {
        g_stream.buffer.SetTarget(nullptr);
        SqueezeTarget();
    }
    g_stream.pages = nullptr;
    g_stream.pageNo = -1;
    g_stream.target = nullptr;
    g_stream.lastSize = 0;
    NewRun();
}

// Tells whether a group value changed. Values that cannot be compared (the comparison throws)
// count as different, so the group breaks instead of the build failing.
bool Differs(const QVariant& a, const QVariant& b)
{
    try {
        return !VarEqualOp(a, b);
    } catch (const std::exception&) {
        return true;
    }
}

// The text of a number at the start of `text` (digits only).
int LeadingCount(const QString& text)
{
    // The 64-bit sum has room for one more digit after the cap, so long input cannot overflow: "12
    // rows" gives 12, "99999999999" stays at 2147483647, and text without a leading digit gives 0.
    qint64 n = 0;
    for (QChar c : text) {
        if (!c.isDigit())
            break;
        n = std::min<qint64>(n * 10 + c.digitValue(), 0x7FFFFFFF);
    }
    return static_cast<int>(n);
}

}  // namespace

// ---- shared helpers -------------------------------------------------------------------------------------------

bool frStopRequested()
{
    // Both reports are asked because they differ inside a composite report: the contained report
    // is the active one, while the composite owns the pages and is the build report.
    return (frActiveReport && frActiveReport->StopRequested) || (frBuildReport && frBuildReport->StopRequested);
}

// Gives the stream that appends to page frPageNo of the build report, or null when that page does
// not exist. Successive calls for one page keep the same buffer open; a change of page, of page
// list or of the page's content starts a new run, so that callers comparing run numbers notice it.
QIODevice* frPreparedStream()
{
    if (!frBuildReport || frPageNo < 0 || frPageNo >= frBuildReport->EMFPages->Count())
        return nullptr;
    TfrEMFPages* pages = frBuildReport->EMFPages;
    QByteArray* target = &pages->Pages(frPageNo).Stream;
    if (g_stream.target != target || g_stream.pages != pages || !g_stream.buffer.isOpen()) {
        if (g_stream.buffer.isOpen()) {
            g_stream.buffer.SetTarget(nullptr);
            SqueezeTarget();  // the page left keeps no spare room
        }
        // Pages of a report take much the same room: a new page starts with what the last one took and a
        // little more, so that its records seldom move (the room left over goes back when the page is left).
        // The room is the page list's arena, not a heap array a page.
        const qsizetype room = target->size() <= 1 ? g_stream.lastSize + g_stream.lastSize / 8 : 0;
        // A page with at most one byte gets the extra room: after a page of 8000 bytes the next
        // one starts with 8000 + 1000 = 9000. A page that already has content gets none.
        g_stream.buffer.SetTarget(target, &pages->Arena(), room);  // at the page's end
        g_stream.target = target;
        g_stream.pages = pages;
        g_stream.pageNo = frPageNo;
        NewRun();
    } else if (!g_stream.buffer.InStep() || g_stream.buffer.pos() != target->size()) {
        g_stream.buffer.seek(target->size());  // the page was changed or replaced since the last object
        NewRun();
    }
    return &g_stream.buffer;
}

// The number of the current run, or 0 when the stream is not the shared one or has no page. An
// unchanged non-zero number tells the caller that what it wrote before still directly precedes
// what it writes next.
quint64 frPreparedRun(const QIODevice& stream)
{
    if (&stream != &g_stream.buffer || !g_stream.target || !g_stream.buffer.isOpen())
        return 0;
    // Code run since the stream was handed out (a before-print handler) may have changed the page, or taken it
    // away: the stream is taken up again as frPreparedStream takes it, after the page's bytes; with no page to
    // write it is closed, and what is written next fails instead of reaching freed memory.
    if (!frPreparedStream()) {
        g_stream.buffer.SetTarget(nullptr);
        g_stream.target = nullptr;
        g_stream.pages = nullptr;
        g_stream.pageNo = -1;
        NewRun();
        return 0;
    }
    return g_stream.run;
}

// Sets Repeats on the page being written, once per run: repeatNoted spares the lookup for the
// objects that follow. The address test keeps the flag off a page that has since been cleared or
// replaced.
void frNotePreparedRepeat()
{
    if (g_stream.repeatNoted)
        return;
    TfrEMFPages* pages = g_stream.pages;
    if (g_stream.target && pages && g_stream.pageNo >= 0 && g_stream.pageNo < pages->Count() &&
        &pages->Pages(g_stream.pageNo).Stream == g_stream.target) {
        pages->Pages(g_stream.pageNo).Repeats = true;
        g_stream.repeatNoted = true;
    }
}

// Turns a band's data source text into a data set. Text starting with 1 to 9 is a row count: "10"
// makes a virtual set of ten rows, which the caller owns and must release. Other text, including
// one starting with 0, is looked up as a component name that stays with its owner. Empty text or
// an unknown name gives null; a component that is no data set throws.
TfrDataset* frResolveDataSource(const QString& text, bool& owned)
{
    owned = false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return nullptr;
    if (t[0] >= u'1' && t[0] <= u'9') {
        auto* virtualSet = new TvaViveDataset;
        virtualSet->RangeEnd = reCount;
        virtualSet->RangeEndCount = LeadingCount(t);
        owned = true;
        return virtualSet;
    }
    QObject* component = frFindReportComponent(t);
    if (!component)
        return nullptr;
    auto* source = qobject_cast<TfrDataset*>(component);
    if (!source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return source;
}

// Records a failure without throwing. The stop flags on both reports end the data and page loops
// through frStopRequested, and PrepareReport later shows the text and clears the pages.
void frBuildError(const QString& message)
{
    // The first error of a build is the one the user sees.
    if (!frBuildFailed)
        frCalcErrorMessage(message);
    frBuildFailed = true;
    if (frBuildReport)
        frBuildReport->StopRequested = true;
    if (frActiveReport)
        frActiveReport->StopRequested = true;
}

// The platform's own exceptions carry their text as a QString, which is taken unchanged; only for
// other exceptions is what() read, as UTF-8.
void frBuildError(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const Exception*>(&error))
        frBuildError(e->Message());
    else
        frBuildError(QString::fromUtf8(error.what()));
}

// ---- the page while it is built --------------------------------------------------------------------------------

int TfrPage::PageFooterHeight() const
{
    const TfrBand* footer = Bands[frbtPageFooter];
    return IsBandUsed(footer) ? footer->dy : 0;
}

// FormPage sets this footer's dy to 0 while the report summary prints, so the height is read from
// the band at the time of the call and must not be cached.
int TfrPage::ColumnFooterHeight() const
{
    const TfrBand* footer = Bands[frbtColumnFooter];
    return IsBandUsed(footer) ? footer->dy : 0;
}

// A band counts when a band object stands behind it. The holder of loose objects (frbtNone) has no
// band object, so it counts as soon as it holds something.
bool TfrPage::IsBandUsed(const TfrBand* band) const
{
    return band && (band->View || (band->Typ == frbtNone && !band->Objects.isEmpty()));
}

// Errors leave this method as exceptions; callers either catch them or go through
// RunScriptGuarded, which makes them build errors. The active view is cleared so that a page
// script does not run against the object handled last.
void TfrPage::RunScript(const QStringList& lines)
{
    if (lines.isEmpty() || !frInterpreter)
        return;
    frActiveView = nullptr;
    frInterpreter->RunScript(frInterpreter->PageScriptCode(lines));
}

void TfrPage::RunScriptGuarded()
{
    try {
        RunScript(Script);
    } catch (const std::exception& e) {
        frBuildError(e);
    }
}

// Data sources are released along the whole chain before its head is deleted. The queue, the
// records and the two band pointers go as well, because they refer to the bands just destroyed.
// The objects' Parent pointers are not touched here: FinishBuild or SetupBands clears them.
void TfrPage::FreeBands()
{
    for (TfrBand*& b : Bands) {
        for (TfrBand* c = b; c; c = c->NextOfType)
            c->ReleaseDataSources();
        delete b;
        b = nullptr;
    }
    m_pending.clear();
    Records.clear();
    HeldBand = nullptr;
    PreviousBand = nullptr;
}

// Prepares a page for one pass. In the first pass a dialog page runs its script and perhaps its
// window, and a report page gets fresh bands. In the final pass of a double-pass build the bands
// are kept and only rewound, since setting them up again would shift the objects' positions a
// second time.
void TfrPage::PrepareBuild()
{
    // DoublePass itself is switched off and on during a build, so the copy in DoublePassPrepared
    // decides. The first pass is either the measuring one or the only one of a single-pass build.
    const bool firstPass = frMeasuringPass || !(frBuildReport && frBuildReport->DoublePassPrepared);
    if (!firstPass) {
        if (PageType == 0 && Built) {
            for (TfrView* v : m_objects)
                if (auto* memo = dynamic_cast<TfrMemoView*>(v))
                    memo->LastValue.clear();
            for (TfrBand* b : Bands)
                if (b && b->Source)
                    b->Source->First();
            RecordNo = 1;
            ColumnNo = 1;
            PreviousBand = nullptr;
        }
        return;
    }
    if (PageType == 1) {
        frActivePage = this;
        bool visual = false;
        for (TfrView* v : m_objects) {
            v->ParentPage = this;
            auto* control = dynamic_cast<TfrControl*>(v);
            if (!control)
                continue;
            // Components without a window are offered to the customising handler but do not count
            // as visual: a page holding nothing else never opens a window.
            if (auto* nonVisual = dynamic_cast<TfrNonVisualControl*>(v)) {
                if (frActiveReport && frActiveReport->OnCustomizeObject && nonVisual->Component)
                    frActiveReport->OnCustomizeObject(nonVisual->Component);
                continue;
            }
            visual = true;
        }
        const bool window = visual && Visible && frDialogPageHook.Create && frDialogPageHook.ShowModal;
        bool cancelled = false;
        ModalResult = 0;
        if (window) {
            frDialogPageHook.Create(*this);
            // Visibility is written again as a property now that the page's window has been
            // created.
            for (TfrView* v : m_objects)
                if (dynamic_cast<TfrControl*>(v) && !dynamic_cast<TfrNonVisualControl*>(v))
                    v->SetProperty(QStringLiteral("Visible"), v->Visible);
            // The progress window stays out of the way of the dialog and comes back as it was.
            const bool progressShown = frProgressHook.SetVisible && frProgressHook.SetVisible(false);
            frActivePage = this;
            RunScriptGuarded();
            // The script can answer the dialog itself. Any non-zero ModalResult it sets skips
            // ShowModal, and mrCancel then cancels the build just as the user's Cancel would.
            // After a script error the dialog is not shown.
            if (ModalResult != 0)
                cancelled = ModalResult == MessageBoxes::mrCancel;
            else if (!frBuildFailed)
                cancelled = frDialogPageHook.ShowModal(*this) == MessageBoxes::mrCancel;
            if (progressShown)
                frProgressHook.SetVisible(true);
        } else {
            // Without a window the script still runs and can still cancel the build through
            // ModalResult.
            RunScriptGuarded();
            cancelled = ModalResult == MessageBoxes::mrCancel;
        }
        if (cancelled)
            frDialogCancelled = true;
        Built = true;
        return;
    }
    FreeBands();
    // One band per type exists while the page is built, even for types the page does not use. That
    // is why other methods read Bands[t]->View or Flags without a null test; IsBandUsed tells the
    // real bands apart.
    for (int t = 0; t <= frbtNone; ++t)
        Bands[t] = new TfrBand(t, this);
    Built = true;
    SetupBands();
    RecordNo = 1;
    ColumnNo = 1;
}

// Turns the page's flat object list into linked bands. The steps depend on each other: bands must
// exist and be sorted before headers, footers, children and groups are linked by position or name.
// Left and Top are changed in place from page to band coordinates, so running this twice on the
// same objects would subtract the offsets twice; PrepareReport reloads the template from its
// snapshot after the build.
void TfrPage::SetupBands()
{
    QStringList errors;
    const qsizetype count = m_objects.size();
    // Marks the objects, band objects excepted, that no horizontal band has taken yet. It runs
    // parallel to m_objects by index, so the object list must not change during the setup.
    std::vector<char> pending(static_cast<size_t>(count), 0);
    QHash<TfrView*, TfrBand*> runtime;

    // 1. Every object once per build.
    for (qsizetype i = 0; i < count; ++i) {
        TfrView* v = m_objects[i];
        v->StreamMode = 1;
        v->Parent = nullptr;
        v->Selected = false;
        v->DeferredOutput = false;
        if (auto* memo = dynamic_cast<TfrMemoView*>(v)) {
            memo->DrawMode = 0;
            if (!memo->HighlightCondition.trimmed().isEmpty() && frParser) {
                try {
                    // Parsing ahead saves the work during output. A faulty condition is passed
                    // over at this point and does not stop the setup.
                    frParser->ExpressionToPolish(memo->HighlightCondition);  // remembered by the parser
                } catch (const std::exception&) {
                }
            }
        }
        if ((v->Flags & 0x8000) && !frNotifyList.contains(v))
            frNotifyList.append(v);
        pending[static_cast<size_t>(i)] = v->ObjectType != gtBand;
        v->ScriptCode.clear();
        if (!v->Script.isEmpty() && frInterpreter) {
            errors.clear();
            frInterpreter->CompileScript(v->Script, v->ScriptCode, errors);
        }
        if (auto* sub = dynamic_cast<TfrSubReportView*>(v)) {
            // BuildReport's page loop does not form a page marked this way, and while the mark is
            // set its bands get neither FormNewPage nor Breaked.
            if (frActiveReport && sub->SubPage >= 0 && sub->SubPage < frActiveReport->Pages.Count())
                frActiveReport->Pages[sub->SubPage]->UsedAsSubReport = true;
        }
    }

    // Copies the band object's properties into the runtime band and records the pair. Steps 9 and
    // 10 use that map to get from a band object found by name to its runtime band.
    auto fill = [&](TfrBand* b, TfrView* v) {
        b->View = v;
        v->Parent = b;  // the band object's runtime band: its script properties reach it
        b->Memo = v->Memo;
        b->ScriptCode = v->ScriptCode;
        b->Flags = v->Flags;
        b->Visible = v->Visible;
        b->Name = v->Name;
        b->BandColumn = 1;
        runtime.insert(v, b);
    };
    // The low seven bits of a band object's FrameTyp hold the band type, so 0x82 reads as type 2.
    // Other objects give -1, which matches no band type.
    auto bandType = [](TfrView* v) { return v->ObjectType == gtBand ? static_cast<int>(v->FrameTyp & 0x7F) : -1; };

    // 2. Cross bands: one runtime band per type.
    bool anyCross = false;
    for (TfrView* v : m_objects) {
        const int t = bandType(v);
        if (!frIsCrossBandType(t))
            continue;
        TfrBand* b = Bands[t];
        fill(b, v);
        b->x = v->Left;
        b->dx = v->Width;
        // With two cross bands of one type the later object takes over the same runtime band, so
        // the source set for the earlier one is released first.
        b->ReleaseDataSources();
        b->SetDataSource(v->FormatText);
        anyCross = true;
    }
    if (anyCross) {
        for (qsizetype i = 0; i < count; ++i) {
            TfrView* v = m_objects[i];
            if (!pending[static_cast<size_t>(i)])
                continue;
            for (int t = frbtCrossHeader; t <= frbtCrossFooter; ++t) {
                TfrBand* b = Bands[t];
                // The object must lie within the band's width completely, edges included. For a
                // band at x 100 and 50 wide, an object at 110 with width 40 ends at 150 and
                // belongs to it; its Left becomes 10. It stays pending, because step 3 still has
                // to put it into a horizontal band too.
                if (b->View && v->Left >= b->x && v->Left + v->Width <= b->x + b->dx) {
                    v->Parent = b;
                    v->Left -= b->x;
                    b->Objects.append(v);
                    break;
                }
            }
        }
    }

    // 3. Horizontal bands, each type's band objects in page order.
    std::vector<TfrBand*> chain;
    for (int t = 0; t <= frbtChild; ++t) {
        if (frIsCrossBandType(t))
            continue;
        chain.clear();
        for (TfrView* v : m_objects) {
            if (bandType(v) != t)
                continue;
            // The first band object of a type uses the band PrepareBuild made; further ones get
            // bands of their own, linked into a chain below.
            TfrBand* b = chain.empty() ? Bands[t] : new TfrBand(t, this);
            chain.push_back(b);
            fill(b, v);
            b->y = v->Top;
            b->dy = v->Height;
            b->x = v->Left;
            b->dx = v->Width;
            b->SetDataSource(v->FormatText);
            b->Stretched = v->Flags & 1;
            b->PrintIfSubsetEmpty = v->Flags & flBandPrintIfSubsetEmpty;
            b->PrintChildIfInvisible = v->Flags & flBandPrintChildIfInvisible;
            b->FormNewPage = !UsedAsSubReport && (v->Flags & flBandNewPageAfter);
            b->Breaked = !UsedAsSubReport && (v->Flags & flBandBreaked);
            // Only the object's top edge decides, with both band edges included: a band at y 100
            // with height 20 takes tops from 100 to 120. An object on the border of two touching
            // bands goes to the band handled first, because pending is cleared when it is taken.
            auto inside = [b](const TfrView* o) { return o->Top >= b->y && o->Top <= b->y + b->dy; };
            // The three passes fix the order within the band's Objects: ordinary objects first,
            // then those owned by a cross band, then the remaining subreports. Objects of a cross
            // band keep it as their Parent, so only their Top becomes relative to this band.
            for (int pass = 0; pass < 3; ++pass) {
                for (qsizetype i = 0; i < count; ++i) {
                    TfrView* o = m_objects[i];
                    if (!pending[static_cast<size_t>(i)] || !inside(o))
                        continue;
                    const bool sub = o->ObjectType == gtSubReport;
                    const bool crossOwned = o->Parent && frIsCrossBandType(o->Parent->Typ);
                    if ((pass == 0 && !sub && !o->Parent) || (pass == 1 && crossOwned) || (pass == 2 && sub)) {
                        if (pass != 1)
                            o->Parent = b;
                        else
                            b->HasCrossObjects = true;
                        o->Top -= b->y;
                        pending[static_cast<size_t>(i)] = 0;
                        b->Objects.append(o);
                    }
                }
            }
        }
        // 4. The chain in y order (equal y keep their order).
        if (chain.empty())
            continue;
        // The chain was collected in object order, but the loops and the linking below read it
        // from top to bottom. The head may therefore change, which is why Bands[t] is set again;
        // ChainLast is set on the head only.
        std::stable_sort(chain.begin(), chain.end(), [](TfrBand* a, TfrBand* b) { return a->y < b->y; });
        for (size_t i = 0; i < chain.size(); ++i) {
            chain[i]->PrevOfType = i > 0 ? chain[i - 1] : nullptr;
            chain[i]->NextOfType = i + 1 < chain.size() ? chain[i + 1] : nullptr;
        }
        Bands[t] = chain.front();
        Bands[t]->ChainLast = chain.back();
    }

    // 5. Objects outside every band, at their design positions.
    TfrBand* holder = Bands[frbtNone];
    // With y at 0 the objects' page coordinates serve as band coordinates, so nothing has to be
    // subtracted.
    holder->y = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (!pending[static_cast<size_t>(i)])
            continue;
        TfrView* v = m_objects[i];
        // An object of a cross band that lies in no horizontal band already has a parent and is
        // not moved to the holder.
        if (v->Parent)
            continue;
        v->Parent = holder;
        holder->Objects.append(v);
    }

    // 6. Headers and footers of the data levels.
    for (int level = 1; level <= 3; ++level) {
        const int data = DataTypeOf(level);
        // A header belongs to the first data band starting below its bottom edge: with y 40 and
        // height 20 the data band must start at 61 or lower on the page. If that band already has
        // a header, the later one stays unlinked instead of moving on to the next data band.
        for (TfrBand* h = Bands[data - 1]; h && h->View; h = h->NextOfType) {
            for (TfrBand* d = Bands[data]; d && d->View; d = d->NextOfType) {
                if (d->y > h->y + h->dy) {
                    if (!d->LevelHeader) {
                        d->LevelHeader = h;
                        h->LevelData = d;
                    }
                    break;
                }
            }
        }
        // A footer belongs to the last data band that ends at or above its top edge. The first
        // footer to reach a data band keeps it.
        for (TfrBand* f = Bands[data + 1]; f && f->View; f = f->NextOfType) {
            TfrBand* before = nullptr;
            for (TfrBand* d = Bands[data]; d && d->View; d = d->NextOfType) {
                if (d->y + d->dy > f->y)
                    break;
                before = d;
            }
            if (before && !before->LevelFooter) {
                before->LevelFooter = f;
                f->LevelData = before;
            }
        }
    }

    // 7. Group footers: the innermost header gets the nearest footer.
    {
        std::vector<TfrBand*> headers, footers;
        for (TfrBand* b = Bands[frbtGroupHeader]; b && b->View; b = b->NextOfType)
            headers.push_back(b);
        for (TfrBand* b = Bands[frbtGroupFooter]; b && b->View; b = b->NextOfType)
            footers.push_back(b);
        // Both lists run from top to bottom, so headers are taken from the end and footers from
        // the start. With headers A, B, C and footers 1, 2, C gets 1, B gets 2 and A has no
        // footer.
        for (size_t i = 0; i < headers.size() && i < footers.size(); ++i) {
            TfrBand* h = headers[headers.size() - 1 - i];
            h->LevelFooter = footers[i];
            footers[i]->LevelHeader = h;
        }
    }

    // 8. Vertical data sources named per band: "Band=Source;" pairs; a pair without "=" or ";" is ignored.
    TfrBand* crossData = Bands[frbtCrossData];
    if (crossData->View && crossData->View->FormatText.contains(u';')) {
        const QString text = crossData->View->FormatText;
        qsizetype from = 0;
        while (from < text.size()) {
            const qsizetype end = text.indexOf(u';', from);
            if (end < 0)
                break;
            const QString pair = text.mid(from, end - from);
            from = end + 1;
            const qsizetype eq = pair.indexOf(u'=');
            if (eq < 0)
                continue;
            const QString bandName = pair.left(eq).trimmed();
            const QString sourceName = pair.mid(eq + 1).trimmed();
            for (int t = frbtMasterHeader; t <= frbtChild; ++t) {
                if (frIsCrossBandType(t))
                    continue;
                for (TfrBand* b = Bands[t]; b && b->View; b = b->NextOfType) {
                    if (b->Name.compare(bandName, Qt::CaseInsensitive) != 0 || b->VerticalSource)
                        continue;
                    bool owned = false;
                    // Resolved anew for each matching band: with "Detail=10;" two bands called
                    // Detail each own a virtual set of ten rows. A band that already has a
                    // vertical source keeps it, so the first pair naming it wins.
                    b->VerticalSource = frResolveDataSource(sourceName, owned);
                    b->VerticalSourceOwned = owned;
                    if (b->VerticalSource)
                        b->VerticalSource->Init();
                }
            }
        }
    }

    // 9. Child bands; 10. groups of the data bands.
    for (int t = 0; t < frbtNone; ++t) {
        for (TfrBand* b = Bands[t]; b && b->View; b = b->NextOfType) {
            auto* bv = dynamic_cast<TfrBandView*>(b->View);
            if (!bv || bv->ChildBand.isEmpty())
                continue;
            // The link stays null when no object has that name or when the object found is not a
            // band object.
            b->ChildLink = runtime.value(FindObject(bv->ChildBand), nullptr);
        }
    }
    if (Bands[frbtMasterData]->View) {
        for (TfrBand* g = Bands[frbtGroupHeader]; g && g->View; g = g->NextOfType) {
            auto* bv = dynamic_cast<TfrBandView*>(g->View);
            TfrBand* d = nullptr;
            if (bv && !bv->Master.isEmpty())
                d = runtime.value(FindObject(bv->Master), nullptr);
            // A group without a usable master, whether none is named, it is unknown or it is no
            // data band, falls to the first master data band.
            if (!d || !frIsDataBandType(d->Typ))
                d = Bands[frbtMasterData];
            // Group headers arrive from top to bottom and are appended, so GroupFirst is the
            // outermost group and GroupLast the innermost. RunDataLoopFor depends on this order
            // for its headers and footers.
            if (d->GroupLast) {
                d->GroupLast->GroupNext = g;
                g->GroupPrev = d->GroupLast;
            } else {
                d->GroupFirst = g;
            }
            d->GroupLast = g;
        }
    }

    // 11. Page columns.
    if (Columns <= 0)
        Columns = 1;
    // The gaps are taken off before dividing: margins at 20 and 770 with three columns and a gap
    // of 15 give (750 - 30) / 3 = 240. Raising Columns to at least 1 above rules out a division by
    // zero.
    ColumnWidth = (GetRightMargin() - GetLeftMargin() - (Columns - 1) * ColumnGap) / Columns;
}

// Ties objects whose text is a bracketed name directly to a data field. For "[Orders.Total]" the
// name looked up is Orders.Total, first as a dictionary variable and then as a field reference.
// Bindings of an earlier pass are cleared first, and text-only memos and texts without a leading
// bracket stay unbound.
void TfrPage::BindDataFields()
{
    TfrDataDictionary* dictionary = frBuildReport ? frBuildReport->Dictionary : nullptr;
    const bool useDefault = frBuildReport && frBuildReport->UseDefaultDataSetName;
    for (TfrView* v : Objects()) {
        v->BlobDataSet = nullptr;
        v->BlobFieldName.clear();
        if (v->Memo.isEmpty() || (dynamic_cast<TfrMemoView*>(v) && (v->Flags & flTextOnly)))
            continue;
        const QString text = v->Memo.join(QStringLiteral("\r\n"));
        const qsizetype close = text.lastIndexOf(u']');
        if (text.size() <= 2 || !text.startsWith(u'[') || close < 1)
            continue;
        const QString name = text.mid(1, close - 1);
        TDataSet* dataSet = nullptr;
        QString field;
        if (dictionary && dictionary->IsVariable(name) && dictionary->CachedField(name, dataSet, field)) {
            v->BlobDataSet = dataSet;
            v->BlobFieldName = field;
            continue;
        }
        if (useDefault) {
            // The default data set is the one of the band that prints the object.
            TfrBand* const active = std::exchange(frActiveBand, v->Parent);
            // The lookup depends on frActiveBand, which is why the object's parent was put there
            // for the time of this call; the previous band is put back right after.
            dataSet = frGetDefaultDataSet();
            frActiveBand = active;
        }
        field = frResolveFieldReference(name, dataSet);
        if (dataSet && !field.isEmpty()) {
            v->BlobDataSet = dataSet;
            v->BlobFieldName = field;
        }
    }
}

// Registers the aggregate calls used in footers before any row is read. Every call found in a
// footer's texts and scripts is evaluated once while frCollectingAggregates is on, with
// frAggregateBand naming the data band it is collected for. The final pass of a double-pass build
// skips this, since the bands were kept.
void TfrPage::PrepareAggregates()
{
    if (PageType != 0 || !Built)
        return;
    if (frBuildReport && frBuildReport->DoublePassPrepared && !frMeasuringPass)
        return;
    frActivePage = this;
    BindDataFields();
    frCollectingAggregates = true;
    // The destructor switches collecting off on any way out; left on, later evaluations during
    // output would still run in collecting mode.
    struct Done {
        ~Done()
        {
            frCollectingAggregates = false;
            frAggregateBand = nullptr;
        }
    } done;
    QStringList found;
    // Gathers the calls from the band's script, its memo texts and its objects' scripts, then
    // evaluates them. The active band and view are set along the way, because the splitting and
    // evaluation run in their context.
    auto collect = [&found](TfrBand* band) {
        frActiveBand = band;
        found.clear();
        TAggregateFunctionsSplitter splitter(found);
        splitter.SplitScript(band->ScriptCode);
        for (TfrView* v : band->Objects) {
            frActiveView = v;
            if (dynamic_cast<TfrMemoView*>(v))
                splitter.SplitMemo(v->Memo);
            splitter.SplitScript(v->ScriptCode);
        }
        for (const QString& call : found)
            frParser->EvaluateExpression(call);
    };
    auto collectType = [&](int type) {
        for (TfrBand* b = Bands[type]; b && b->View; b = b->NextOfType) {
            collect(b);
            // The test against b ends a loop that leads back to the start. A loop further along,
            // such as A to B to C to B, never meets A again and is ended by the limit of 64.
            int guard = 0;
            for (TfrBand* c = b->ChildLink; c && c != b && guard < 64; c = c->ChildLink, ++guard)
                collect(c);
        }
    };
    // The footers searched for each data level. An inner level also looks at the outer footers, so
    // a master footer can total detail rows; the reverse does not hold, and master data is not
    // collected for a detail footer.
    static const std::vector<int> levelTypes[3] = {
        {frbtPageFooter, frbtColumnFooter, frbtMasterFooter, frbtGroupFooter, frbtReportSummary},
        {frbtPageFooter, frbtColumnFooter, frbtMasterFooter, frbtDetailFooter, frbtGroupFooter, frbtReportSummary},
        {frbtPageFooter, frbtColumnFooter, frbtMasterFooter, frbtDetailFooter, frbtSubDetailFooter, frbtGroupFooter,
         frbtReportSummary},
    };
    try {
        for (int level = 1; level <= 3; ++level) {
            TfrBand* first = Bands[DataTypeOf(level)];
            for (TfrBand* d = first; d && d->View; d = d->NextOfType) {
                // The first data band is collected even without a source; from the second on, a
                // band without one ends the walk.
                if (d != first && !d->Source)
                    break;
                frAggregateBand = d;
                for (int type : levelTypes[level - 1])
                    collectType(type);
            }
        }
        if (Bands[frbtCrossData]->View) {
            // Calls in cross footers are collected for the cross data band, separately from the
            // levels above.
            frAggregateBand = Bands[frbtCrossData];
            collectType(frbtCrossFooter);
        }
    } catch (const std::exception& e) {
        frBuildError(e);
    }
    frActiveBand = nullptr;
    frActiveView = nullptr;
}

// Undoes PrepareBuild. Built makes a repeated call do nothing, which matters because the end of
// BuildReport, Restore and PrepareReport can all reach the same page.
void TfrPage::FinishBuild()
{
    if (!Built)
        return;
    if (PageType == 1) {
        if (DialogWindow || frDialogPageHook.Free) {
            if (frDialogPageHook.Free)
                frDialogPageHook.Free(*this);
            DialogWindow = nullptr;
        }
    } else {
        FreeBands();
        // The parents point to the bands just freed and must not outlive them.
        for (TfrView* v : m_objects)
            v->Parent = nullptr;
    }
    Built = false;
}

// ---- output -------------------------------------------------------------------------------------------------------

void TfrPage::ShowBand(TfrBand* band)
{
    if (!band)
        return;
    if (!IsBandUsed(band)) {
        // A page without a column header still starts its columns where the header would have printed.
        if (band->Typ == frbtColumnHeader && RecordMode == 0)
            ColumnTopY = CurY;
        return;
    }
    // In record mode nothing is drawn: the band is noted, and PlayRecords draws it later in the
    // same order.
    if (RecordMode == 1)
        AddRecord(band, 0);
    else
        band->DrawBand();
}

// The first match counts, by band type and then from top to bottom. Quotes around the name and
// letter case do not matter, and an unknown name does nothing.
void TfrPage::ShowBandByName(const QString& name)
{
    const QString wanted = frStripQuotes(name.trimmed());
    for (int t = 0; t <= frbtNone; ++t) {
        for (TfrBand* b = Bands[t]; b; b = b->NextOfType) {
            if (b->View && b->View->Name.compare(wanted, Qt::CaseInsensitive) == 0) {
                ShowBand(b);
                return;
            }
        }
    }
}

// Sets the line number and makes the memos forget their last value, so that the next output does
// not compare with a row from before the reset. Null is allowed, since a group may have no footer.
void TfrPage::ResetBand(TfrBand* band, int lineNo)
{
    if (!band)
        return;
    band->LineNo = lineNo;
    for (TfrView* v : band->Objects)
        if (auto* memo = dynamic_cast<TfrMemoView*>(v))
            memo->LastValue.clear();
}

// Closes the current page and opens the next. The order matters: the column footer still belongs
// to the old page, FinishPages prints the page footers and moves frPageNo to the page count, and
// only then is a page added. With pages 0 to 2 present frPageNo becomes 3, the index of the new
// page.
void TfrPage::NewPage()
{
    TfrReport* report = frActiveReport;
    if (report)
        report->UpdateProgress(frPageNo + 1);
    if (!NoRepeatHeaders)
        ShowBand(Bands[frbtColumnFooter]);
    FinishPages();
    BottomLimit = GetBottomMargin();
    frBuildReport->EMFPages->Add(this);
    frAppendPage = false;
    ShowBand(Bands[frbtPage]);
    CurY = GetTopMargin();
    ShowBand(Bands[frbtPageHeader]);
    ShowBand(Bands[frbtColumnHeader]);
}

// Goes to the next column, or to a new page after the last one, and then repeats the headers
// marked for repeating. Columns after the first start at ColumnTopY, where the column header
// began.
void TfrPage::NewColumn(TfrBand* band)
{
    if (ColumnIndex < Columns - 1) {
        ShowBand(Bands[frbtColumnFooter]);
        ++ColumnIndex;
        ShiftX += ColumnWidth + ColumnGap;
        CurY = ColumnTopY;
        ShowBand(Bands[frbtColumnHeader]);
    } else {
        NewPage();
    }
    if (!band)
        return;
    // Group headers repeat from the outermost inwards and stop at the band asking for room, so a
    // group header that caused the break is not printed twice. NoReset is raised only around the
    // repeated output.
    for (TfrBand* g = Bands[frbtGroupHeader]; g && g->View && g != band; g = g->NextOfType) {
        if ((g->Flags & flBandRepeatHeader) && !NoRepeatHeaders) {
            g->NoReset = true;
            ShowBand(g);
            g->NoReset = false;
        }
    }
    if (frIsDataBandType(band->Typ) && band->LevelHeader && (band->LevelHeader->Flags & flBandRepeatHeader))
        ShowBand(band->LevelHeader);
    // Output of the headers changes the active band, so the band that asked for the break is made
    // active again before it goes on.
    frActiveBand = band;
    frActiveView = band->View;
}

// Prints the footers of the pages not yet closed and leaves frPageNo at the page count. With
// frPageNo 1 and three pages, pages 1 and 2 get their footers and frPageNo ends at 3. On page 0
// the loop runs only if the footer is marked for the first page.
void TfrPage::FinishPages()
{
    ColumnIndex = 0;
    ShiftX = GetLeftMargin();
    TfrEMFPages& pages = *frBuildReport->EMFPages;
    TfrBand* footer = Bands[frbtPageFooter];
    if (frPageNo > 0 || (footer->Flags & flBandOnFirstPage)) {
        for (; frPageNo < pages.Count(); ++frPageNo) {
            // The page continued from the template page before already has its footer.
            if (frAppendPage && frAppendFooterDone)
                continue;
            if (frActiveReport && frActiveReport->OnEndPage)
                frActiveReport->OnEndPage(frPageNo);
            if (frBuildReport != frActiveReport && frBuildReport->OnEndPage)
                frBuildReport->OnEndPage(frPageNo);
            ShowBand(footer);
        }
    }
    frPageNo = pages.Count();
}

// ---- forming a page and its data loops -----------------------------------------------------------------------

void TfrPage::FormPage()
{
    // In mode 0 the page is output directly: script, title and headers, data, summary, last
    // footer. In record mode only the data loops run, and they fill Records.
    TfrReport* report = frActiveReport;
    TfrEMFPages& pages = *frBuildReport->EMFPages;
    if (!report->PrintIfEmpty) {
        bool empty = true;
        TfrBand* master = Bands[frbtMasterData];
        try {
            if (IsBandUsed(master) && master->Source) {
                master->Source->First();
                empty = master->Source->Eof();
            }
        } catch (const std::exception&) {
            // A source that cannot be opened or read is treated like one without rows: the page is
            // left out.
            empty = true;
        }
        if (empty) {
            // BuildReport moved frPageNo back onto the shared page and may do so again after this
            // call. Stepping forward here keeps the position right although nothing was printed.
            if (frAppendPage && RecordMode == 0)
                ++frPageNo;
            return;
        }
    }
    NoRepeatHeaders = false;
    const bool manual = static_cast<bool>(report->OnManualBuild);
    if (RecordMode == 0) {
        try {
            RunScript(Script);
        } catch (const std::exception& e) {
            frBuildError(e);
        }
        // No room is left on the shared page, so the output starts on a page of its own.
        if (frAppendPage && frAppendY == frAppendBottom) {
            frAppendPage = false;
            frAppendFooterDone = false;
            frPageNo = pages.Count();
        }
        // When the shared page already has its footer, the limit saved from the template page
        // before keeps new bands above that footer.
        BottomLimit = frAppendPage && frAppendFooterDone ? frAppendBottom : GetBottomMargin();
        ColumnIndex = 0;
        ShiftX = GetLeftMargin();
        if (frAppendPage) {
            CurY = frAppendY;
        } else {
            pages.Add(this);
            CurY = GetTopMargin();
            ShowBand(Bands[frbtPage]);
            ShowBand(Bands[frbtNone]);
        }
        const int n = frPageNo;
        if (!manual)
            ShowBand(Bands[frbtReportTitle]);
        // A title that broke onto a new page has already brought the headers through NewPage;
        // printing them here would double them.
        if (frPageNo == n) {
            if (Bands[frbtPageHeader]->Flags & flBandOnFirstPage)
                ShowBand(Bands[frbtPageHeader]);
            ShowBand(Bands[frbtColumnHeader]);
        }
    }
    if (!manual && !frStopRequested()) {
        // The deepest level with a data band. Rows at this level are output at once, while rows of
        // outer levels may wait until an inner row exists.
        m_deepest = IsBandUsed(Bands[frbtSubDetailData]) ? 3 : IsBandUsed(Bands[frbtDetailData]) ? 2 : 1;
        m_pending.clear();
        RunDataLoop(1);
        m_pending.clear();
    }
    if (RecordMode == 0) {
        if (manual) {
            report->OnManualBuild(this);
        } else if (!frStopRequested()) {
            // The column footer is printed before the summary. Its height is then set to 0 so that
            // the summary gets no deduction for it, and NoRepeatHeaders keeps a page break within
            // the summary from printing it again.
            NoRepeatHeaders = true;
            ShowBand(Bands[frbtColumnFooter]);
            TfrBand* columnFooter = Bands[frbtColumnFooter];
            const int kept = columnFooter->dy;
            columnFooter->dy = 0;
            ShowBand(Bands[frbtReportSummary]);
            columnFooter->dy = kept;
            NoRepeatHeaders = false;
        }
        frAppendY = CurY;
        frAppendBottom = BottomLimit;
        // Earlier columns may reach further down than CurY, so the shared page counts as used up
        // to the bottom margin. When that equals frAppendBottom, the next template page starts a
        // new page.
        if (ColumnIndex > 0)
            frAppendY = GetBottomMargin();
        ColumnIndex = 0;
        ShiftX = GetLeftMargin();
        const int n = frPageNo;
        frAppendFooterDone = false;
        if (!manual) {
            TfrBand* footer = Bands[frbtPageFooter];
            if ((n == 0 && (footer->Flags & flBandOnFirstPage)) || (footer->Flags & flBandOnLastPage)) {
                const quint16 flags = footer->Flags;
                // FinishPages refuses page 0 without this flag, so it is set for the call and the
                // flags are put back afterwards. The condition above has already decided that the
                // footer is due here.
                footer->Flags |= flBandOnFirstPage;
                frAppendFooterDone = IsBandUsed(footer);
                if (frAppendFooterDone)
                    FinishPages();
                footer->Flags = flags;
            }
        }
        if (report->OnEndPage)
            report->OnEndPage(frPageNo);
        if (frBuildReport != report && frBuildReport->OnEndPage)
            frBuildReport->OnEndPage(frPageNo);
        // One past the page just finished, whatever FinishPages made of it. BuildReport steps back
        // by one when the next template page continues here.
        frPageNo = n + 1;
    }
    PreviousBand = nullptr;
}

void TfrPage::Flush()
{
    // Bands shown may start new pages that show headers; the list is taken first.
    if (m_pending.empty())
        return;
    std::vector<TfrBand*> bands;
    bands.swap(m_pending);
    for (TfrBand* b : bands) {
        if (frStopRequested())
            break;
        ShowBand(b);
    }
    bands.clear();
    if (m_pending.empty())
        m_pending.swap(bands);  // keeps the capacity: no allocation per record
}

// Runs the bands of one level one after the other, from top to bottom. Bands without a band object
// or a data source are passed over.
void TfrPage::RunDataLoop(int level)
{
    for (TfrBand* b = Bands[DataTypeOf(level)]; b && !frStopRequested(); b = b->NextOfType) {
        if (!b->View || !b->Source)
            continue;
        RunDataLoopFor(b, level, m_deepest);
    }
}

// Runs one data band over its source and calls RunDataLoop for the inner level. Headers and rows
// are first queued in m_pending and shown by Flush once a row is certain to print, so a header
// never stands alone above an empty set. The queue is shared by all levels: an inner row brings
// out the outer headers still waiting.
void TfrPage::RunDataLoopFor(TfrBand* band, int level, int deepest)
{
    auto add = [this](TfrBand* b) {
        if (b)
            m_pending.push_back(b);
    };
    TfrDataset* source = band->Source;
    source->First();
    if (RecordMode == 1) {
        // The rewind is recorded too, so that PlayRecords moves the source through the same rows
        // when it draws them.
        AddRecord(band, 1);
    } else {
        ResetBand(band, 1);
        band->LineThrough = 1;
    }
    for (TfrBand* g = band->GroupFirst; g; g = g->GroupNext) {
        ResetBand(g, 0);
        g->LineThrough = 0;
    }
    // An empty source leaves the queue as it was, by which the outer level sees that there were no
    // inner rows.
    if (source->Eof())
        return;
    // Queued in the order of printing: level header, group headers from outermost to innermost,
    // then the first row in the loop. The footers' values restart here, before the first row adds
    // to them.
    add(band->LevelHeader);
    for (TfrBand* g = band->GroupFirst; g; g = g->GroupNext) {
        ++g->LineNo;
        ++g->LineThrough;
        add(g);
        if (g->LevelFooter)
            g->LevelFooter->ResetValues();
    }
    if (band->LevelFooter)
        band->LevelFooter->ResetValues();

    while (!source->Eof() && !frStopRequested()) {
        bool printed = true;
        add(band);
        // Such a row prints whether or not inner rows follow, so it need not wait for them.
        if (band->PrintIfSubsetEmpty)
            Flush();
        if (level < deepest) {
            RunDataLoop(level + 1);
            // A queue that is not empty means that no inner row printed. The row itself is then
            // taken back, but headers queued before it stay for a later row. With two masters, the
            // first without details, the header is printed together with the second.
            if (!m_pending.empty()) {
                if (band->PrintIfSubsetEmpty) {
                    Flush();
                } else {
                    m_pending.pop_back();
                    printed = false;
                }
            }
        } else {
            Flush();
        }
        if (frStopRequested())
            break;
        // The source moves on before the groups are tested: a change shows only when the condition
        // is evaluated on the next row and compared with the value kept from the current group.
        source->Next();

        // Group changes, outermost first.
        for (TfrBand* g = band->GroupFirst; g; g = g->GroupNext) {
            // The end of the data closes the outermost group and with it the ones inside; a group
            // with no value yet counts as changed.
            bool change = source->Eof() || !g->GroupValue.isValid();
            if (!change) {
                QVariant now;
                try {
                    now = g->CompiledCondition.isEmpty() ? QVariant() : frParser->EvaluatePolish(g->CompiledCondition);
                } catch (const std::exception& e) {
                    frBuildError(e);
                    return;
                }
                change = Differs(now, g->GroupValue);
            }
            if (!change)
                continue;
            bool ok = true;
            if (!source->Eof()) {
                try {
                    // The footers must read the fields of the group's last row, so the source goes
                    // back one row for them. At the end of the data no step back is made.
                    source->Prior();
                } catch (const std::exception&) {
                    ok = false;
                }
            }
            // Footers go from the innermost group outwards up to the one that changed: with groups
            // A, B, C and a change in B, the footers are C, then B. Line numbers of the inner
            // groups restart at 0, as they begin anew.
            for (TfrBand* h = band->GroupLast; h && h != g; h = h->GroupPrev) {
                add(h->LevelFooter);
                ResetBand(h, 0);
                ResetBand(h->LevelFooter, 0);
            }
            add(g->LevelFooter);
            Flush();
            if (source->Eof())
                break;
            // Goes forward again only if the step back worked; otherwise a row would be skipped.
            if (ok)
                source->Next();
            if ((g->Flags & flBandNewPageAfter) && g->Visible && RecordMode == 0)
                NewPage();
            // The changed group and those inside it open again. Their headers are only queued and
            // appear with the next row. The data band's line number is set to 0 and becomes 1
            // below if the row just handled was printed.
            for (TfrBand* h = g; h; h = h->GroupNext) {
                ++h->LineNo;
                ++h->LineThrough;
                add(h);
            }
            ResetBand(band, 0);
            break;
        }

        if (RecordMode == 1) {
            AddRecord(band, 2);
        } else if (printed) {
            // A row that was taken back leaves the numbers alone, so the printed lines are
            // numbered without gaps.
            ++RecordNo;
            ++band->LineThrough;
            ++band->LineNo;
            if (!source->Eof() && band->FormNewPage && band->Visible)
                NewPage();
        }
    }
    // Bands still queued mean that no row of this loop was output. The last of them is dropped and
    // no level footer is printed, so that the outer level does not show a header without rows.
    if (!m_pending.empty())
        m_pending.pop_back();
    else if (!frStopRequested())
        ShowBand(band->LevelFooter);
}

// ---- record mode ------------------------------------------------------------------------------------------------------

void TfrPage::AddRecord(TfrBand* band, quint8 action)
{
    // Null bands are not recorded, so PlayRecords can use the band of a record without a test.
    if (band)
        Records.push_back(Record{band, action});
}

void TfrPage::ClearRecords()
{
    Records.clear();
    PlayPosition = 0;
}

// Draws the recorded bands and can pause in between. True means that a band is not finished:
// PlayPosition stays on it, and the next call continues with the held band's subreports. False
// means the records are used up or the build was stopped.
bool TfrPage::PlayRecords()
{
    while (PlayPosition < static_cast<int>(Records.size())) {
        if (frStopRequested())
            return false;
        const Record r = Records[static_cast<size_t>(PlayPosition)];
        switch (r.Action) {
        case 0:
            if (!HeldBand) {
                if (r.Band->DrawBand())
                    return true;
            } else {
                HeldBand->OutputSubReports();
                if (HeldBand)
                    return true;
            }
            break;
        case 1:
            if (r.Band->Source)
                r.Band->Source->First();
            r.Band->LineNo = 1;
            break;
        case 2:
            if (r.Band->Source)
                r.Band->Source->Next();
            ++RecordNo;
            ++r.Band->LineThrough;
            ++r.Band->LineNo;
            break;
        default:
            break;
        }
        ++PlayPosition;
    }
    return false;
}

// ---- the report ---------------------------------------------------------------------------------------------------------

namespace {

QByteArray Snapshot(TfrReport& report)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    report.SaveTemplateToStream(buffer);
    return bytes;
}

// Bands and dialog windows are dropped first, because they refer to the objects that reading the
// template replaces.
void Restore(TfrReport& report, const QByteArray& bytes)
{
    for (TfrPage* page : report.Pages.Pages())
        page->FinishBuild();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    report.LoadTemplateFromStream(buffer);
}

}  // namespace

// Runs a whole build and leaves the template as it was before. Snapshots are taken first, then the
// build runs inside the error handling, then templates and engine globals are put back. True means
// a complete set of pages; after an error or a cancelled dialog the pages are cleared.
bool TfrReport::PrepareReport()
{
    if (g_preparing) {
        frShowMessage(this,
                      QStringLiteral("Impossibile preparare il report \"%1\" mentre un altro report è in "
                                     "preparazione.")
                          .arg(objectName()),
                      frLoadEngineString(55206), MessageBoxes::Icon::Error);
        return false;
    }
    // Inside an export or print job the engine state and the progress window are that job's: a build started
    // there would end the window under it.
    if (frProgressJobRunning()) {
        frShowMessage(this, frJobRefusedText(*this), frLoadEngineString(55206), MessageBoxes::Icon::Error);
        return false;
    }
    g_preparing = true;
    for (TfrFunctionLibrary* library : frFunctionLibraries())
        library->BuildStarted();
    // Runs on every way out from here, exceptions included: without it the build flag would stay
    // set and block later builds, and the function libraries would miss their BuildEnded.
    struct Done {
        TfrReport* report;
        ~Done()
        {
            g_preparing = false;
            report->m_valueSources.reset();
            ResetPreparedStream();
            for (TfrFunctionLibrary* library : frFunctionLibraries())
                library->BuildEnded();
        }
    } done{this};
    ResetPreparedStream();

    auto* composite = qobject_cast<TfrCompositeReport*>(this);
    QList<TfrReport*> contained;
    if (composite)
        for (const QPointer<TfrReport>& r : composite->ContainedReports)
            if (r && r != this)
                contained.append(r.data());

    bool result = false;
    QByteArray snapshot;
    std::vector<QByteArray> containedSnapshots;
    bool aborted = false;
    try {
        SelectPrinterByName(PrinterName);
        frOutputMode = 1;
        // Date and time are taken once, so that all pages show the same moment even in a long
        // build.
        frBuildDate = Date();
        frBuildTime = Now();
        frActiveReport = this;
        Pages.AlignObjects();
        for (TfrReport* r : contained) {
            frActiveReport = r;
            r->Pages.AlignObjects();
        }
        frActivePage = nullptr;
        frActiveBand = nullptr;
        frBuildReport = this;
        frActiveReport = this;
        // Remembers the setting for the whole build, as RunBuild switches DoublePass itself
        // between the passes.
        DoublePassPrepared = DoublePass;
        BindParser();
        // Taken before OnBeginDoc and the scripts run, so that their changes to the template are
        // undone afterwards together with the shifted object positions.
        snapshot = Snapshot(*this);
        for (TfrReport* r : contained) {
            containedSnapshots.push_back(Snapshot(*r));
            r->DoublePassPrepared = DoublePass;
            if (r->OnBeginDoc)
                r->OnBeginDoc();
        }
        frBuildFailed = false;
        frBuildErrorText.clear();
        if (OnBeginDoc)
            OnBeginDoc();
        result = DoPrepareReport();
        frActiveReport = this;
        if (OnEndDoc)
            OnEndDoc();
    } catch (const EAbort&) {
        // The user stopped the report before it began (a selection window cancelled): no pages, no message.
        aborted = true;
        result = false;
    } catch (const std::exception& e) {
        frBuildError(e);
        result = false;
    }
    // Reading the template back clears the error state of template reading: the build's is kept.
    const bool failed = frBuildFailed;
    const QString errorText = frBuildErrorText;
    try {
        // An exception may have cut the preparation short, so only the contained reports whose
        // snapshots were taken are ended and restored.
        for (size_t i = 0; i < static_cast<size_t>(contained.size()) && i < containedSnapshots.size(); ++i) {
            if (contained[static_cast<qsizetype>(i)]->OnEndDoc)
                contained[static_cast<qsizetype>(i)]->OnEndDoc();
            Restore(*contained[static_cast<qsizetype>(i)], containedSnapshots[i]);
        }
        if (!snapshot.isEmpty())
            Restore(*this, snapshot);
    } catch (const std::exception&) {
        // The template stays as the build left it.
    }
    for (TfrReport* r : contained)
        r->m_valueSources.reset();
    for (TfrPage* page : Pages.Pages())
        page->FinishBuild();
    frBuildFailed = failed;
    frBuildErrorText = errorText;
    FinalPass = false;
    frNotifyList.clear();
    if (frDialogCancelled)
        result = false;
    // The message is shown only now, with the templates restored and the error text put back.
    if (frBuildFailed) {
        frShowMessage(this, frBuildErrorText, frLoadEngineString(55206), MessageBoxes::Icon::Error);
        EMFPages->Clear();
        result = false;
    } else if (frDialogCancelled || aborted) {
        EMFPages->Clear();
    }
    // Stopped by the script or the progress window: the pages stay, but they are not complete.
    if (StopRequested)
        result = false;
    frMeasuringPass = false;
    frActiveBand = nullptr;
    frActiveView = nullptr;
    frActivePage = nullptr;
    frActiveReport = this;
    frBuildReport = this;
    return result;
}

// Sets up one pass and starts it. A double-pass build comes here first to measure, and RunBuild
// may call it again for the final pass with DoublePass off, which selects the other branch below.
bool TfrReport::DoPrepareReport()
{
    StopRequested = false;
    frAppendPage = false;
    frMeasuringPass = false;
    FinalPass = true;
    frPageNo = 0;
    EMFPages->Clear();
    ResetPreparedStream();
    const QString caption = frProgressCaption(*this);
    if (DoublePass) {
        frMeasuringPass = true;
        FinalPass = false;
        ProgressPrefix = frLoadEngineString(55204);
    } else {
        ProgressPrefix = frLoadEngineString(55205);
    }
    // PrepareReport refuses to start inside a running job, so a job found here is this build's
    // own.
    if (frProgressJobRunning()) {
        // The final pass of a double-pass build, inside the window already open.
        DoublePass = true;
        RunBuild();
        return !StopRequested;
    }
    // With a progress handler, or with progress switched off, the build runs directly without a
    // window.
    if (OnProgress || !ShowProgress) {
        RunBuild();
        return !StopRequested;
    }
    frSetProgressCaption(caption);
    frSetProgressText(ProgressPrefix + QStringLiteral("  1"));
    // A double-pass build keeps the total, which RunBuild sets from the measuring pass.
    if (!DoublePass)
        frTotalPages = 0;
    const int modal = frRunProgressJob(*this, [this] { RunBuild(); });
    return modal != MessageBoxes::mrCancel && !StopRequested;
}

// Runs one pass and, after a measuring pass, starts the final one. FinalPass is set for the second
// round, which therefore returns early, so the recursion is one level deep.
void TfrReport::RunBuild()
{
    try {
        BuildReport();
    } catch (const std::exception& e) {
        frBuildError(e);
    }
    if (FinalPass) {
        frEndProgressJob(StopRequested ? MessageBoxes::mrCancel : MessageBoxes::mrOk);
        return;
    }
    // The page count of the measuring pass is what the final pass can print as the total, so it is
    // read before the pages are cleared.
    frTotalPages = EMFPages->Count();
    // Switched off so that DoPrepareReport takes its final-pass branch; it is on again when this
    // method ends.
    DoublePass = false;
    if (StopRequested) {
        EMFPages->Clear();
        frEndProgressJob(MessageBoxes::mrCancel);
    } else if (frProgressJobRunning()) {
        DoPrepareReport();
    } else {
        // Direct build: the final pass runs here, with the setting back on.
        StopRequested = false;
        frAppendPage = false;
        frMeasuringPass = false;
        FinalPass = true;
        frPageNo = 0;
        EMFPages->Clear();
        ResetPreparedStream();
        ProgressPrefix = frLoadEngineString(55205);
        DoublePass = true;
        RunBuild();
    }
    DoublePass = true;
}

// Builds all pages once, or once per record of Dataset for a multiple report. Dialog pages come
// first and may cancel, then bands, then aggregates, then output. The pages go to frBuildReport,
// which is another report when this one is contained in a composite.
void TfrReport::BuildReport()
{
    frProcessPendingEvents();
    CanRebuild = true;
    frOutputMode = 1;
    frActiveReport = this;
    Dictionary->ClearCache();
    // Created once and kept for both passes; PrepareReport drops it at the end of the build.
    if (!m_valueSources)
        m_valueSources = std::make_unique<TfrValueSources>();
    BindParser();
    frBuildFailed = false;
    const bool firstPass = frMeasuringPass || !(frBuildReport && frBuildReport->DoublePassPrepared);
    TfrDataset* const dataset = Dataset;
    const bool multi = dataset && ReportType == rtMultiple;
    if (multi) {
        dataset->Init();
        dataset->First();
    }
    if (firstPass) {
        frNotifyList.clear();
        // The marks are set again by SetupBands, so those of an earlier build must go before any
        // page is prepared.
        for (TfrPage* page : Pages.Pages())
            page->UsedAsSubReport = false;
        frDialogCancelled = false;
    }
    struct Finish {
        TfrReport* report;
        TfrDataset* dataset;
        bool multi;
        ~Finish()
        {
            // Between the passes of a double-pass build the bands and windows stay.
            if (!frMeasuringPass) {
                // The report pages give up their bands and data sources before the dialog pages
                // are freed.
                for (TfrPage* page : report->Pages.Pages())
                    if (page->PageType == 0)
                        page->FinishBuild();
                for (TfrPage* page : report->Pages.Pages())
                    if (page->PageType == 1)
                        page->FinishBuild();
            }
            if (multi) {
                try {
                    dataset->Exit();
                } catch (const std::exception&) {
                }
            }
        }
    } finish{this, dataset, multi};

    const QList<TfrPage*> pages = Pages.Pages();
    for (TfrPage* page : pages) {
        if (page->PageType != 1)
            continue;
        page->PrepareBuild();
        if (frDialogCancelled)
            break;
    }
    if (frDialogCancelled)
        return;
    if (firstPass && OnCrossTabBeginDoc)
        OnCrossTabBeginDoc();
    for (TfrPage* page : pages)
        if (page->PageType == 0)
            page->PrepareBuild();
    // A loop of its own, so that the bands of all report pages exist before any aggregate is
    // collected.
    for (TfrPage* page : pages)
        if (page->PageType == 0)
            page->PrepareAggregates();
    TfrEMFPages& prepared = *frBuildReport->EMFPages;
    do {
        UpdateProgress(frPageNo + 1);
        for (qsizetype j = 0; j < pages.size() && !frStopRequested(); ++j) {
            TfrPage* page = pages[j];
            frActivePage = page;
            page->PageNumber = static_cast<int>(j) + 1;
            // An invisible page still runs its script. Visible is read again below, so the script
            // can bring the page into the report.
            if (!page->Visible) {
                try {
                    page->RunScript(page->Script);
                } catch (const std::exception& e) {
                    frBuildError(e);
                }
            }
            if (page->Visible && page->PageType == 0 && !page->UsedAsSubReport) {
                page->RecordMode = 0;
                page->FormPage();
                frAppendPage = false;
                const bool last = j == pages.size() - 1;
                if ((last && frNextContinues && (!multi || dataset->Eof())) ||
                    (!last && pages[j + 1]->PrintToPrevPage)) {
                    // FormPage leaves frPageNo one past its last page. Stepping back makes the
                    // next template page, or the next contained report, continue on the same
                    // prepared page.
                    --frPageNo;
                    frAppendPage = true;
                } else {
                    frPageNo = prepared.Count();
                    UpdateProgress(frPageNo);
                }
            }
        }
        UpdateProgress(frPageNo);
        // The loop tests for the end only after a pass, so a multiple report whose data set is
        // empty is still formed once.
        if (multi)
            dataset->Next();
    } while (multi && !frStopRequested() && !dataset->Eof());
}

// ---- composite report ---------------------------------------------------------------------------------------------

TfrCompositeReport::TfrCompositeReport(QObject* owner) : TfrReport(owner) {}

// Builds the contained reports one after another into the composite's own pages. With a data set
// the whole series is repeated for each record, and at least once even if the set is empty.
void TfrCompositeReport::BuildReport()
{
    CanRebuild = true;
    frPageNo = 0;
    TfrDataset* const dataset = Dataset;
    if (dataset) {
        dataset->Init();
        dataset->First();
    }
    QList<TfrReport*> reports;
    for (const QPointer<TfrReport>& r : ContainedReports)
        if (r && r != this)
            reports.append(r.data());
    do {
        for (qsizetype i = 0; i < reports.size(); ++i) {
            TfrReport* r = reports[i];
            // Building shifts the objects' positions, so a report built again for the next record
            // needs its template back. Without a data set it is built once here, and PrepareReport
            // restores it.
            const QByteArray snapshot = dataset ? Snapshot(*r) : QByteArray();
            frNextContinues = false;
            if (i + 1 < reports.size()) {
                TfrReport* next = reports[i + 1];
                if (next->Pages.Count() > 0 && next->Pages[0]->PrintToPrevPage) {
                    const TfrPage* first = next->Pages[0];
                    frNextContinues = true;
                    // Two reports can share a page only if orientation and paper size agree. The
                    // last prepared page is compared; when nothing is prepared yet, the last
                    // template page of the current report stands in for it.
                    if (EMFPages->Count() == 0) {
                        if (r->Pages.Count() > 0) {
                            const TfrPage* last = r->Pages[r->Pages.Count() - 1];
                            if (last->pgOr != first->pgOr || last->pgSize != first->pgSize)
                                frNextContinues = false;
                        }
                    } else {
                        const TfrEMFPage& last = EMFPages->Pages(EMFPages->Count() - 1);
                        if (last.pgOr != first->pgOr || last.pgSize != first->pgSize)
                            frNextContinues = false;
                    }
                }
            }
            r->StopRequested = false;
            r->BuildReport();
            if (dataset) {
                // Reading a template clears the error state, so the result of the build is carried
                // across the restore.
                const bool failed = frBuildFailed;
                const QString errorText = frBuildErrorText;
                Restore(*r, snapshot);
                frBuildFailed = failed;
                frBuildErrorText = errorText;
            }
            // Tells the next report's first page to continue on the current one; the request
            // itself is cleared so that it holds for one transition only.
            frAppendPage = frNextContinues;
            frNextContinues = false;
            // A stop in a contained report is passed on to the composite, which ends the data set
            // loop as well.
            if (StopRequested || r->StopRequested) {
                StopRequested = true;
                break;
            }
        }
        if (!dataset)
            break;
        dataset->Next();
    } while (!StopRequested && !dataset->Eof());
    if (dataset)
        dataset->Exit();
    frActiveReport = this;
}
