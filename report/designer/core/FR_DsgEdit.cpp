/*
 * Carries out the designer's editing commands on the current page of a document object: undo,
 * clipboard, order, alignment, attributes, pages and inspector values. Objects are turned into
 * byte records, one form for both the clipboard and the undo steps, and undo entries find their
 * objects again by ObjectId. Deleting, aligning and changing attributes record their undo step
 * before touching the objects, while pasting records it afterwards. Steps also carry a page index,
 * so deleting or moving a page empties both undo buffers.
 */
#include "report/designer/core/FR_DsgEdit.h"

#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_Utils.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// RecordUndoFor leaves objects with this bit out of every step.
constexpr quint16 kNoUndoFlag = 0x4000;
// An object on the page with this bit blocks pasting another one of the same type and class.
constexpr quint16 kOnePerPageFlag = 0x2000;

bool IsBand(const TfrView* v)
{
    return v->ObjectType == gtBand;
}

// Either the designer-wide restriction or the object's own one is enough to forbid the move.
bool CanMove(const TfrView* v)
{
    return !(frDesignerRestrictions & drNoObjectMove) && !(v->Restrictions & frrfDontMove);
}

bool CanSize(const TfrView* v)
{
    return !(frDesignerRestrictions & drNoObjectSize) && !(v->Restrictions & frrfDontSize);
}

// Callers must have tested IsBand first, because the static_cast checks nothing.
int BandTypeOf(const TfrView* v)
{
    return static_cast<const TfrBandView*>(v)->BandType();
}

// Sorted by a coordinate as a number; equal positions keep their list order.
QList<TfrView*> SortedBy(QList<TfrView*> views, bool vertical)
{
    std::stable_sort(views.begin(), views.end(), [vertical](const TfrView* a, const TfrView* b) {
        return vertical ? a->Top < b->Top : a->Left < b->Left;
    });
    return views;
}

}  // namespace

// ---- records ---------------------------------------------------------------------------------------------------

QByteArray frDsgObjectRecord(TfrView& view)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The stream version is global state, so it is set for this write only and put back below. The
    // view's StreamMode is treated the same way; the reader sets both to the same values.
    const int version = frStreamVersion;
    frStreamVersion = frCurrentStreamVersion;
    const quint8 mode = view.StreamMode;
    view.StreamMode = 0;
    // A record is the type byte, the class name, then the view's own data. frDsgReadObjectRecord
    // reads them in this order, so a change here needs the same change there.
    frWriteStreamByte(buffer, view.ObjectType);
    frWriteStreamString(buffer, view.ClassName());
    view.SaveToStream(buffer);
    view.StreamMode = mode;
    frStreamVersion = version;
    return buffer.data();
}

// Gives nullptr when the factory returns no object for the type and class. Otherwise the caller
// owns the view, which is on no page yet and still needs its ParentPage.
TfrView* frDsgReadObjectRecord(const QByteArray& record)
{
    QBuffer buffer;
    buffer.setData(record);
    buffer.open(QIODevice::ReadOnly);
    const int type = frReadStreamByte(buffer);
    const QString className = frReadStreamString(buffer);
    std::unique_ptr<TfrView> view(frCreateObjectByType(type, className));
    if (!view)
        return nullptr;
    const int version = frStreamVersion;
    frStreamVersion = frCurrentStreamVersion;
    view->StreamMode = 0;
    // The global version has to be restored on an exception too; the unique_ptr then frees the
    // partly loaded view.
    try {
        view->LoadFromStream(buffer);
    } catch (...) {
        frStreamVersion = version;
        throw;
    }
    frStreamVersion = version;
    return view.release();
}

// The records are joined in list order without a count or separators, so the order of the objects
// is part of the result.
QByteArray frDsgPageRecords(const TfrPage& page)
{
    QByteArray out;
    for (TfrView* v : page.Objects())
        out += frDsgObjectRecord(*v);
    return out;
}

// One list for the whole process, handed out by reference: every editor object copies to and
// pastes from the same clipboard.
QList<QByteArray>& frDsgClipboard()
{
    static QList<QByteArray> clipboard;
    return clipboard;
}

// A full buffer loses its oldest step to make room for the new one.
void TfrUndoBuffer::Add(TfrUndoStep step)
{
    if (m_steps.size() >= MaxSteps)
        m_steps.removeFirst();
    m_steps.append(std::move(step));
}

// ---- undo and redo ---------------------------------------------------------------------------------------------

int TfrDesignEditor::PageIndex() const
{
    // The result is also -1 when the current page is not in the report's list, as indexOf gives
    // that value.
    const TfrReport* report = m_doc.Report;
    if (!report || !m_doc.Page())
        return -1;
    return static_cast<int>(report->Pages.Pages().indexOf(m_doc.Page()));
}

void TfrDesignEditor::Modified()
{
    if (OnModified)
        OnModified();
}

// DisableUndo points to a switch kept elsewhere, and a null pointer means that undo is on. Asking
// has a side effect: with the switch set, both buffers are emptied.
bool TfrDesignEditor::UndoOff()
{
    if (!DisableUndo || !*DisableUndo)
        return false;
    // Steps kept from before the switch would no longer match the page.
    ClearUndo();
    return true;
}

void TfrDesignEditor::ClearUndo()
{
    UndoBuffer.Clear();
    RedoBuffer.Clear();
}

// An order step takes every object of the page, because moving one shifts the positions of others.
// The other kinds take the selected objects.
bool TfrDesignEditor::RecordUndo(int kind)
{
    TfrPage* page = m_doc.Page();
    QList<TfrView*> views;
    if (page)
        for (TfrView* v : page->Objects())
            if (v->Selected || kind == frukOrder)
                views.append(v);
    return RecordUndoFor(kind, views);
}

// True means that a step was stored. Modified is raised on every path, either here or in
// AddUndoStep, so callers that record a step need not raise it again.
bool TfrDesignEditor::RecordUndoFor(int kind, const QList<TfrView*>& views)
{
    TfrPage* page = m_doc.Page();
    if (UndoOff() || !page) {
        Modified();
        return false;
    }
    // Undone steps describe a page state that the new edit leaves behind, so they go even if no
    // object is collected below.
    RedoBuffer.Clear();
    QList<QPair<TfrView*, int>> collected;
    const QList<TfrView*>& objects = page->Objects();
    // Walking the page instead of `views` yields entries by ascending index, whatever order the
    // caller's list has. Undoing a deletion depends on that: objects deleted from places 1 and 3
    // go back to 1 first, then to 3.
    for (int i = 0; i < objects.size(); ++i) {
        TfrView* v = objects.at(i);
        if (views.contains(v) && !(v->Flags & kNoUndoFlag))
            collected.append({v, i});
    }
    if (collected.isEmpty()) {
        Modified();
        return false;
    }
    AddUndoStep(UndoBuffer, kind, collected);
    return true;
}

void TfrDesignEditor::AddUndoStep(TfrUndoBuffer& buffer, int kind, const QList<QPair<TfrView*, int>>& objects)
{
    TfrUndoStep step;
    step.Kind = kind;
    step.PageIndex = PageIndex();
    for (const auto& [view, index] : objects) {
        TfrUndoEntry e;
        e.ObjectId = view->ObjectId;
        // An entry holds just what its undo needs. An inserted object is undone by deleting it, so
        // the ID is enough; an order step adds the index; deletions and modifications also keep
        // the full record.
        if (kind != frukInsert)
            e.Index = index;
        if (kind == frukDelete || kind == frukModify)
            e.Record = frDsgObjectRecord(*view);
        step.Entries.append(std::move(e));
    }
    buffer.Add(std::move(step));
    Modified();
}

// Takes the last step from `buffer`, stores its inverse in `other` and applies it. Calling it with
// the two buffers swapped goes the other way.
bool TfrDesignEditor::PerformUndoStep(TfrUndoBuffer& buffer, TfrUndoBuffer& other)
{
    TfrPage* page = m_doc.Page();
    // A step recorded on another page stays in the buffer, and false is returned until that page
    // is current again.
    if (UndoOff() || buffer.IsEmpty() || !page || buffer.Last().PageIndex != PageIndex())
        return false;
    // The page may have changed by ways that record no step: a step whose objects are gone (or, for a deletion,
    // are back) is dropped rather than applied to whatever object has that place now.
    const TfrUndoStep& last = buffer.Last();
    for (const TfrUndoEntry& e : last.Entries) {
        const bool present = page->FindObjectByID(e.ObjectId) >= 0;
        if (present == (last.Kind == frukDelete)) {
            // One entry that does not fit drops the whole step, and true is returned although no
            // object changed. The function must leave at once, since `last` refers to the step
            // just removed.
            buffer.TakeLast();
            m_doc.UnselectAll();
            return true;
        }
    }
    const TfrUndoStep step = buffer.TakeLast();
    m_doc.UnselectAll();

    // Deleted objects are not on the page and have no pointer to collect, so that kind builds its
    // inverse separately below.
    QList<QPair<TfrView*, int>> inverse;
    int inverseKind = step.Kind;
    for (const TfrUndoEntry& e : step.Entries) {
        const int index = page->FindObjectByID(e.ObjectId);
        if (step.Kind != frukDelete)
            inverse.append({page->Objects().at(index), index});
    }
    if (step.Kind == frukInsert)
        inverseKind = frukDelete;
    else if (step.Kind == frukDelete)
        inverseKind = frukInsert;
    if (step.Kind == frukDelete) {
        // The inverse of a deletion names the objects it brings back, by ID.
        TfrUndoStep back;
        back.Kind = frukInsert;
        back.PageIndex = step.PageIndex;
        for (const TfrUndoEntry& e : step.Entries)
            back.Entries.append({e.ObjectId, -1, {}});
        other.Add(std::move(back));
        Modified();
    } else {
        // Has to run before the loop below. For a modification it saves the present state that is
        // about to be overwritten, and for an insertion it saves the objects that are about to be
        // deleted.
        AddUndoStep(other, inverseKind, inverse);
    }

    for (const TfrUndoEntry& e : step.Entries) {
        switch (step.Kind) {
        case frukInsert:
            // Each position is looked up afresh, because the deletions before it have shifted the
            // list.
            page->Delete(page->FindObjectByID(e.ObjectId));
            break;
        case frukDelete: {
            TfrView* v = frDsgReadObjectRecord(e.Record);
            if (!v)
                break;
            // With its old ID back, the object can still be found by other steps that name it.
            v->ObjectId = e.ObjectId;
            v->ParentPage = page;
            page->Insert(e.Index, v);
            break;
        }
        case frukModify: {
            // The record is loaded into a temporary view and copied into the living object, which
            // so keeps its address and its place in the list.
            TfrView* target = page->Objects().at(page->FindObjectByID(e.ObjectId));
            std::unique_ptr<TfrView> copy(frDsgReadObjectRecord(e.Record));
            if (copy)
                target->Assign(*copy);
            target->Selected = false;
            break;
        }
        default: break;
        }
    }
    if (step.Kind == frukOrder) {
        // Placed by ascending index, every object lands where it was.
        QList<TfrUndoEntry> entries = step.Entries;
        // Example: the recorded order is A B C and the page now has C A B. Placing A at 0 gives A
        // C B, placing B at 1 gives A B C, and C at 2 stays. Another order of entries could push
        // apart objects already placed.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TfrUndoEntry& a, const TfrUndoEntry& b) { return a.Index < b.Index; });
        for (const TfrUndoEntry& e : entries)
            page->Insert(e.Index, page->Take(page->FindObjectByID(e.ObjectId)));
    }
    m_doc.SelectionUpdated();
    Modified();
    return true;
}

// ---- clipboard and deletion ------------------------------------------------------------------------------------

int TfrDesignEditor::SelectionKind() const
{
    // The selection gives one value and the clipboard adds its own bit, so the result is 0 only
    // with nothing selected and nothing to paste.
    int kind = 0;
    const QList<TfrView*> selected = m_doc.Selected();
    if (selected.size() == 1) {
        const TfrView* v = selected.first();
        kind = IsBand(v) ? frskBand : dynamic_cast<const TfrMemoView*>(v) ? frskText : frskOther;
    } else if (selected.size() > 1) {
        kind = frskMany;
    }
    if (!frDsgClipboard().isEmpty())
        kind |= frskClipboard;
    return kind;
}

void TfrDesignEditor::Copy()
{
    // The records do not depend on the living objects, so these may be deleted afterwards. Copying
    // with nothing selected empties the clipboard.
    QList<QByteArray> records;
    for (TfrView* v : m_doc.Selected())
        records.append(frDsgObjectRecord(*v));
    frDsgClipboard() = records;
}

// DeleteSelected and Cut use this one list both for the undo step and for the deletion, so that
// the two agree.
QList<TfrView*> TfrDesignEditor::Deletable() const
{
    QList<TfrView*> out;
    if (frDesignerRestrictions & drNoObjectDelete)
        return out;
    for (TfrView* v : m_doc.Selected())
        if (!(v->Restrictions & frrfDontDelete))
            out.append(v);
    return out;
}

// Records no step itself: the caller does so first, while the objects still exist. A current page
// is required.
void TfrDesignEditor::DeleteObjects(const QList<TfrView*>& views)
{
    TfrPage* page = m_doc.Page();
    m_doc.UnselectAll();
    // Going backwards keeps the positions still to be visited unchanged when an object is removed.
    for (int i = static_cast<int>(page->Objects().size()) - 1; i >= 0; --i) {
        TfrView* v = page->Objects().at(i);
        if (!views.contains(v))
            continue;
        // Bands that name this child band lose the reference. It is done before the deletion,
        // while the name can still be read.
        if (IsBand(v) && BandTypeOf(v) == frbtChild)
            ReplaceChildReference(v->Name, QString());
        page->Delete(i);
    }
    m_doc.SelectionUpdated();
}

int TfrDesignEditor::DeleteSelected()
{
    // Only what is deleted is recorded: undoing must not bring back a second copy of a kept object.
    const QList<TfrView*> views = Deletable();
    if (views.isEmpty())
        return 0;
    RecordUndoFor(frukDelete, views);
    DeleteObjects(views);
    return static_cast<int>(views.size());
}

int TfrDesignEditor::Cut()
{
    const QList<TfrView*> views = Deletable();
    if (!views.isEmpty())
        RecordUndoFor(frukDelete, views);
    // Must come before the deletion, as it reads the selection. It copies the whole selection,
    // including objects that may not be deleted; the returned count covers only the removed ones.
    Copy();
    if (views.isEmpty())
        return 0;
    DeleteObjects(views);
    return static_cast<int>(views.size());
}

void TfrDesignEditor::ReplaceChildReference(const QString& from, const QString& to)
{
    // An empty `from` would match every band that has no child band and give all of them the new
    // name.
    if (!m_doc.Page() || from.isEmpty())
        return;
    for (TfrView* v : m_doc.Page()->Objects())
        if (IsBand(v)) {
            auto* band = static_cast<TfrBandView*>(v);
            if (band->ChildBand.compare(from, Qt::CaseInsensitive) == 0)
                band->ChildBand = to;
        }
}

// Goes over the clipboard twice: once to find the top left corner of the group, and once to load
// fresh views and place them relative to that corner. Returns how many objects were added.
int TfrDesignEditor::Paste(const QPoint& surfaceOrigin)
{
    TfrPage* page = m_doc.Page();
    if (!page || (frDesignerRestrictions & drNoObjectInsert) || frDsgClipboard().isEmpty())
        return 0;
    // The first selected band becomes the target. It must be found before the selection is
    // cleared.
    TfrView* target = nullptr;
    for (TfrView* v : page->Objects())
        if (v->Selected && IsBand(v)) {
            target = v;
            break;
        }
    // Every object is unselected: the step recorded below holds exactly the pasted ones.
    m_doc.UnselectAll();

    // Looks at the live page, so in the second pass it also sees what was just pasted. Two
    // clipboard copies of a one-per-page object therefore give one at most.
    auto pasteable = [page](const TfrView* v) {
        for (const TfrView* o : page->Objects())
            if (o->ObjectType == v->ObjectType && o->ClassName() == v->ClassName() && (o->Flags & kOnePerPageFlag))
                return false;
        return true;
    };
    // These start values remain only if no record qualifies, and then the second pass places
    // nothing.
    int mx = 32767, my = 32767;
    for (const QByteArray& record : frDsgClipboard()) {
        std::unique_ptr<TfrView> v(frDsgReadObjectRecord(record));
        if (!v || !pasteable(v.get()))
            continue;
        mx = std::min(mx, v->Left);
        my = std::min(my, v->Top);
    }
    const int step = m_doc.GridSize > 0 ? m_doc.GridSize : 1;
    // A negative origin shifts the group by that distance, cut down to whole grid steps: an origin
    // of -37 with a step of 8 gives 8 * 4 = 32. An origin of 0 or more gives no shift.
    const int shiftX = surfaceOrigin.x() < 0 ? step * ((-surfaceOrigin.x()) / step) : 0;
    const int shiftY = surfaceOrigin.y() < 0 ? step * ((-surfaceOrigin.y()) / step) : 0;
    int count = 0;
    for (const QByteArray& record : frDsgClipboard()) {
        std::unique_ptr<TfrView> v(frDsgReadObjectRecord(record));
        if (!v || !pasteable(v.get()))
            continue;
        if (IsBand(v.get())) {
            const int type = BandTypeOf(v.get());
            // Bands of these types may occur several times on a page. Any other type is skipped
            // when one is present, including one added earlier in this loop.
            const bool repeatable = (type >= 4 && type <= 12) || type == 16 || type == 17;
            bool present = false;
            for (const TfrView* o : page->Objects())
                present = present || (IsBand(o) && BandTypeOf(o) == type);
            if (!repeatable && present)
                continue;
        }
        QString name = v->Name;
        // A name in use is replaced by a new unique one, while a free name is kept. Without a
        // report there is nothing to compare with.
        if (m_doc.Report && m_doc.Report->FindObject(name)) {
            v->CreateUniqueName();
            name = v->Name;
        }
        // Set as a property, so that a dialog control renames its component too.
        v->SetProperty(QStringLiteral("Name"), name);
        // The distances within the group stay: lefts of 50 and 80 with a shift of 32 become 32 and
        // 62. With a target band, however, every object gets the band's top, so the vertical
        // distances are given up.
        v->Left = v->Left - mx + shiftX;
        v->Top = target ? target->Top : v->Top - my + shiftY;
        v->ParentPage = page;
        v->Selected = true;
        TfrView* added = v.release();
        page->Add(added);
        ++count;
    }
    frSortBands(*page);
    m_doc.SelectionUpdated();
    m_doc.UpdateSelectionRect();
    // Recorded last because the step is collected from the page's list, where the new objects now
    // are. If nothing was added, no step is stored and Modified is not raised.
    if (count > 0)
        RecordUndo(frukInsert);
    return count;
}

// ---- order, grid and alignment ---------------------------------------------------------------------------------

void TfrDesignEditor::BringToFront()
{
    TfrPage* page = m_doc.Page();
    if (!page)
        return;
    // Taken before anything moves, since the step stores the present index of every object.
    RecordUndo(frukOrder);
    QList<TfrView*> moved;
    // The objects are gathered first, because taking and adding them changes the list walked here.
    for (TfrView* v : page->Objects())
        if (v->Selected && CanMove(v))
            moved.append(v);
    // Appending in list order keeps the moved objects in their order: A B C D with A and C moved
    // becomes B D A C, before the bands are sorted.
    for (TfrView* v : moved)
        page->Add(page->Take(static_cast<int>(page->Objects().indexOf(v))));
    frSortBands(*page);
    m_doc.SelectionUpdated();
}

void TfrDesignEditor::SendToBack()
{
    TfrPage* page = m_doc.Page();
    if (!page)
        return;
    RecordUndo(frukOrder);
    QList<TfrView*> moved;
    for (TfrView* v : page->Objects())
        if (v->Selected && CanMove(v))
            moved.append(v);
    // Each object goes to place 0, so the last one must go first for the group to keep its order:
    // A B C D with B and D moved becomes B D A C.
    for (qsizetype i = moved.size() - 1; i >= 0; --i)
        page->Insert(0, page->Take(static_cast<int>(page->Objects().indexOf(moved.at(i)))));
    frSortBands(*page);
    m_doc.SelectionUpdated();
}

void TfrDesignEditor::FitToGrid()
{
    const QList<TfrView*> selected = m_doc.Selected();
    // Without a positive grid size there is no step to divide by.
    if (selected.isEmpty() || m_doc.GridSize <= 0)
        return;
    RecordUndo(frukModify);
    const int g = m_doc.GridSize;
    // Halves go to the even number of steps.
    auto fit = [g](int value) { return g * static_cast<int>(std::nearbyint(static_cast<double>(value) / g)); };
    for (TfrView* v : selected) {
        // With a step of 8, both 12 (1.5 steps) and 20 (2.5 steps) become 16, while 21 becomes 24.
        v->Left = fit(v->Left);
        v->Top = fit(v->Top);
        v->Width = fit(v->Width);
        v->Height = fit(v->Height);
        // Half a step or less rounds to 0, which would leave the object without extent, so it gets
        // one full step.
        if (v->Width == 0)
            v->Width = g;
        if (v->Height == 0)
            v->Height = g;
    }
    m_doc.SelectionUpdated();
}

TfrView* TfrDesignEditor::AlignAnchor() const
{
    // The document's anchor counts only while it is still selected. Otherwise the last selected
    // object serves, and null comes back only for an empty selection.
    if (TfrView* anchor = m_doc.SelectionAnchor(); anchor && anchor->Selected)
        return anchor;
    const QList<TfrView*> selected = m_doc.Selected();
    return selected.isEmpty() ? nullptr : selected.last();
}

// Sets the objects inside the first selected band edge to edge, starting at a page margin. The
// selection must hold a band, which Align checks before the call.
void TfrDesignEditor::AlignBandForm(bool right)
{
    TfrPage* page = m_doc.Page();
    const QList<TfrView*> selected = m_doc.Selected();
    TfrView* band = nullptr;
    for (TfrView* v : selected)
        if (IsBand(v)) {
            band = v;
            break;
        }
    QList<TfrView*> inside;
    // Inside means that the object's full height lies within the band. Its horizontal place does
    // not matter, and it need not be selected.
    for (TfrView* v : page->Objects())
        if (!IsBand(v) && v->Top >= band->Top && v->Top + v->Height <= band->Top + band->Height)
            inside.append(v);
    inside = SortedBy(inside, false);
    // The row's top comes from the leftmost (or rightmost) selected object.
    const TfrView* from = selected.first();
    for (const TfrView* v : selected)
        if (right ? v->Left + v->Width > from->Left + from->Width : v->Left < from->Left)
            from = v;
    const int y = from->Top;
    RecordUndo(frukModify);
    if (!right) {
        int position = page->GetLeftMargin();
        for (TfrView* v : inside) {
            // An object that may not move stays where it is, but its width is still counted. From
            // a left margin of 10, widths of 30 and 20 give lefts of 10 and 40.
            if (CanMove(v)) {
                v->Left = position;
                v->Top = y;
            }
            position += v->Width;
        }
    } else {
        int position = page->GetRightMargin();
        // The same from the other end: with a right margin of 200, a last object 20 wide gets left
        // 180, and one 30 wide before it gets 150.
        for (qsizetype i = inside.size() - 1; i >= 0; --i) {
            TfrView* v = inside.at(i);
            if (CanMove(v)) {
                v->Left = position - v->Width;
                v->Top = y;
            }
            position -= v->Width;
        }
    }
}

// Buttons 1 to 5 work horizontally and 6 to 10 do the same vertically. False means that nothing
// was changed.
bool TfrDesignEditor::Align(int button)
{
    TfrPage* page = m_doc.Page();
    if (!page || (frDesignerRestrictions & drNoObjectMove))
        return false;
    const QList<TfrView*> selected = m_doc.Selected();
    const int n = static_cast<int>(selected.size());
    const bool bandSelected = std::any_of(selected.begin(), selected.end(), IsBand);
    // Tested before the number of objects, so one selected band is enough for this form.
    if ((button == 1 || button == 5) && bandSelected) {
        AlignBandForm(button == 5);
        m_doc.SelectionUpdated();
        return true;
    }
    // Centring on the surface works with a single object. Equal spacing needs two ends and
    // something between them, and the others need an anchor and one more object.
    const int needed = button == 3 || button == 8 ? 1 : button == 4 || button == 9 ? 3 : 2;
    if (button < 1 || button > 10 || n < needed)
        return false;
    // Not null here, because at least one object is selected at this point.
    const TfrView* anchor = AlignAnchor();
    const int ax = anchor->Left, ay = anchor->Top, adx = anchor->Width, ady = anchor->Height;
    RecordUndo(frukModify);
    switch (button) {
    case 3:
    case 8: {
        const bool vertical = button == 8;
        int low = 1 << 30, high = -(1 << 30);
        for (const TfrView* v : selected) {
            low = std::min(low, vertical ? v->Top : v->Left);
            high = std::max(high, vertical ? v->Top + v->Height : v->Left + v->Width);
        }
        const int extent = vertical ? m_doc.SurfaceHeight : m_doc.SurfaceWidth;
        // The selection is centred as a block. From 100 to 300 on an extent of 1000, s is 100 +
        // (200 - 1000) / 2 = -300; subtracting it moves the block to 400 to 600.
        const int s = low + (high - low - extent) / 2;
        for (TfrView* v : selected)
            if (CanMove(v))
                (vertical ? v->Top : v->Left) -= s;
        break;
    }
    case 4:
    case 9: {
        const bool vertical = button == 9;
        const QList<TfrView*> sorted = SortedBy(selected, vertical);
        auto pos = [vertical](TfrView* v) -> int& { return vertical ? v->Top : v->Left; };
        // The starting edges are spaced evenly, not the gaps. Edges at 10, 25 and 90 give a step
        // of 40, so the middle one goes to 50. With three objects or more the divisor is at least
        // 2.
        const int step = (pos(sorted.last()) - pos(sorted.first())) / (n - 1);
        // The two ends stay. Each place is counted from the object before it, so after one that
        // may not move the spacing goes on from where that one stands.
        for (int i = 1; i <= n - 2; ++i)
            if (CanMove(sorted.at(i)))
                pos(sorted.at(i)) = pos(sorted.at(i - 1)) + step;
        break;
    }
    default:
        // The anchor is in this list too, and each formula gives back its own position. For an
        // anchor at 100 that is 50 wide, button 2 puts an object 21 wide at 100 + 25 - 10 = 115.
        for (TfrView* v : selected) {
            if (!CanMove(v))
                continue;
            switch (button) {
            case 1: v->Left = ax; break;
            case 2: v->Left = ax + adx / 2 - v->Width / 2; break;
            case 5: v->Left = ax + adx - v->Width; break;
            case 6: v->Top = ay; break;
            case 7: v->Top = ay + ady / 2 - v->Height / 2; break;
            case 10: v->Top = ay + ady - v->Height; break;
            default: break;
            }
        }
        break;
    }
    m_doc.SelectionUpdated();
    return true;
}

void TfrDesignEditor::MoveSelection(int dx, int dy, bool resize)
{
    // An empty selection leaves here, so it neither clears the redo buffer nor raises Modified.
    const QList<TfrView*> selected = m_doc.Selected();
    if (selected.isEmpty())
        return;
    RecordUndo(frukModify);
    m_doc.SelectionUpdated();  // the old areas to repaint
    for (TfrView* v : selected) {
        if (resize && CanSize(v)) {
            v->Width += dx;
            v->Height += dy;
        } else if (CanMove(v)) {
            v->Left += dx;
            v->Top += dy;
        }
    }
    m_doc.SelectionUpdated();
}

// Scores each unselected object that is no band by its distance along the arrow plus its distance
// across it, and returns the lowest. A nonzero dx decides the axis, and dy is then ignored; only
// the sign of the step matters.
TfrView* TfrDesignEditor::Nearest(const TfrView* from, int dx, int dy) const
{
    if (!m_doc.Page() || !from)
        return nullptr;
    const bool horizontal = dx != 0;
    const int c = horizontal ? dx : dy;
    // The same rule on both axes: `a` along the arrow, `b` across it.
    const int e = horizontal ? from->Left : from->Top;
    // `e` and `o` are the low and high edges of `from` along the arrow, `f` and `t` those across
    // it.
    const int o = e + (horizontal ? from->Width : from->Height);
    const int f = horizontal ? from->Top : from->Left;
    const int t = f + (horizontal ? from->Height : from->Width);
    TfrView* found = nullptr;
    // Scores of 10000 and more find nothing. Of equal scores the object earlier in the list wins,
    // since only a lower one replaces it.
    int best = 10000;
    for (TfrView* v : m_doc.Page()->Objects()) {
        if (v->Selected || IsBand(v))
            continue;
        const int sa = horizontal ? v->Left : v->Top, sl = horizontal ? v->Width : v->Height;
        const int sb = horizontal ? v->Top : v->Left, sw = horizontal ? v->Height : v->Width;
        // An object behind the arrow is no candidate at all (its distance must not come out below the limit).
        if ((c > 0 && sa <= e) || (c < 0 && sa + sl >= o))
            continue;
        // With `from` spanning 100 to 150 across the arrow, an object at 20 to 60 gives 40, one
        // starting at 180 gives 30, and one covering 90 to 200 gives 0. One at 110 to 130 gives
        // 10.
        int across;
        if (sb + sw < f)
            across = f - (sb + sw);
        else if (t < sb)
            across = sb - t;
        else if (sb <= f && sb + sw >= t)
            across = 0;
        else
            across = sb - f;
        // An object clear of `from` is measured from the facing edge, an overlapping one from the
        // opposite edge. With `from` at 100 to 150 and an arrow to the right, starts at 170 and at
        // 120 both give 20. To the left, the object's end is measured the same way: ends at 80 and
        // at 130 give 20.
        int u;
        if (c > 0)
            u = across + sa - (sa < o ? e : o);
        else
            u = across + (e < sa + sl ? o : e) - sl - sa;
        if (u < best) {
            best = u;
            found = v;
        }
    }
    return found;
}

// Without `alt` the selection jumps to the nearest object; with it the selected object moves until
// it touches that one. Exactly one object must be selected.
bool TfrDesignEditor::ArrowToNearest(int dx, int dy, bool alt)
{
    const QList<TfrView*> selected = m_doc.Selected();
    if (selected.size() != 1)
        return false;
    TfrView* s = selected.first();
    TfrView* found = Nearest(s, dx, dy);
    if (!found)
        return false;
    if (!alt) {
        m_doc.UnselectAll();
        m_doc.SelectObject(found, true);
        m_doc.UpdateSelectionRect();
        return true;
    }
    if (!CanMove(s))
        return false;
    m_doc.SelectionUpdated();
    // The object moves only if the neighbour lies wholly ahead of it: left 10 and width 40 with a
    // neighbour at 90 gives left 50. If they overlap it stays, and true is still returned.
    if (dx > 0 && found->Left >= s->Left + s->Width)
        s->Left = found->Left - s->Width;
    else if (dy > 0 && s->Top + s->Height < found->Top)
        s->Top = found->Top - s->Height;
    else if (dx < 0 && s->Left >= found->Left + found->Width)
        s->Left = found->Left + found->Width;
    else if (dy < 0 && s->Top >= found->Top + found->Height)
        s->Top = found->Top + found->Height;
    m_doc.SelectionUpdated();
    Modified();
    return true;
}

// ---- tool-bar attributes ---------------------------------------------------------------------------------------

void TfrDesignEditor::ApplyAttribute(int tag, const AttributeInput& in)
{
    const QList<TfrView*> selected = m_doc.Selected();
    RecordUndo(frukModify);
    // A reference to the shared defaults. Values that need no object are stored right below;
    // widths, font size, font style and alignment are stored in the loop, so only when an object
    // takes them.
    TfrDesignAttributes& last = frLastAttributes;
    // What new objects take, remembered even when no object may take it.
    switch (tag) {
    case 5: last.FillColor = in.Color; break;
    case 17: last.FontColor = in.Color; break;
    case 19: last.FrameColor = in.Color; break;
    case 20: last.FrameTyp = 15; break;
    case 21: last.FrameTyp = 0; break;
    case 7: last.FontName = in.Text; break;
    default: break;
    }
    for (TfrView* v : selected) {
        if ((frDesignerRestrictions & drNoObjectModify) || (v->Restrictions & frrfDontModify) || IsBand(v))
            continue;
        auto* memo = dynamic_cast<TfrMemoView*>(v);
        // Sets or clears one side of the frame and leaves the other sides as they are.
        auto frameBit = [&](quint16 bit) {
            v->FrameTyp = in.Pressed ? (v->FrameTyp | bit) : (v->FrameTyp & ~bit);
        };
        switch (tag) {
        case 1: frameBit(frftTop); break;
        case 2: frameBit(frftLeft); break;
        case 3: frameBit(frftBottom); break;
        case 4: frameBit(frftRight); break;
        case 5: v->FillColor = in.Color; break;
        case 6: {
            const double width = frParseFloat(in.Text);
            v->FrameWidth = static_cast<float>(width);
            // Lines and frames have separate remembered widths, so setting one does not change the
            // other for new objects.
            if (v->ObjectType == gtLine)
                last.LineWidth = static_cast<float>(width);
            else
                last.FrameWidth = static_cast<float>(width);
            break;
        }
        case 19: v->FrameColor = in.Color; break;
        case 20: v->FrameTyp |= frftTop | frftLeft | frftBottom | frftRight; break;
        case 21: v->FrameTyp &= ~(frftTop | frftLeft | frftBottom | frftRight); break;
        // Tags 25 to 30 stand for the frame styles 0 to 5.
        case 25: case 26: case 27: case 28: case 29: case 30: v->FrameStyle = static_cast<quint16>(tag - 25); break;
        default: break;
        }
        // The remaining attributes exist on text objects only; the cast gave null for any other
        // object.
        if (!memo)
            continue;
        switch (tag) {
        case 7: memo->Font.Name = in.Text; break;
        case 8: {
            memo->Font.SetSize(StrToInt(in.Text.trimmed()));
            // Read back from the font, so the default is the size the font now reports.
            last.FontSize = memo->Font.Size();
            break;
        }
        case 9: case 10: case 18: {
            const int bit = tag == 9 ? fsBold : tag == 10 ? fsItalic : fsUnderline;
            // Starts from this object's own style, so its other style bits survive. With several
            // texts selected, the last one decides what is remembered.
            last.FontStyle = memo->Font.Style;
            last.FontStyle = in.Pressed ? (last.FontStyle | bit) : (last.FontStyle & ~bit);
            memo->Font.Style = last.FontStyle;
            break;
        }
        // The two low bits hold the horizontal alignment: tags 11, 12 and 13 store 0, 1 and 2, and
        // tag 22 stores 3. An alignment of 0x09 with tag 13 becomes 0x08 | 2 = 0x0A, so the
        // vertical bits stay.
        case 11: case 12: case 13: memo->Alignment = (memo->Alignment & ~0x03) | (tag - 11); break;
        case 22: memo->Alignment = (memo->Alignment & ~0x03) | 3; break;
        case 14: memo->Alignment = in.Pressed ? (memo->Alignment | 0x04) : (memo->Alignment & ~0x04); break;
        case 15:
            // Both vertical bits are cleared first, so with neither input set they stay 0.
            memo->Alignment = (memo->Alignment & ~0x18) | (in.VerticalTop ? 0x08 : 0) | (in.VerticalBottom ? 0x10 : 0);
            break;
        case 17: memo->Font.Color = in.Color; break;
        default: break;
        }
        if ((tag >= 11 && tag <= 15) || tag == 22)
            last.Alignment = memo->Alignment;
    }
}

// ---- pages -----------------------------------------------------------------------------------------------------

QString TfrDesignEditor::TabCaption(int pageIndex) const
{
    // A page shown by a sub-report object carries the name of the first such object found. Other
    // pages get a loaded text and their number counted from 1.
    if (TfrReport* report = m_doc.Report)
        for (const TfrPage* page : report->Pages.Pages())
            for (const TfrView* v : page->Objects())
                if (const auto* sub = dynamic_cast<const TfrSubReportView*>(v); sub && sub->SubPage == pageIndex)
                    return v->Name;
    return frLoadEngineString(55004) + QString::number(pageIndex + 1);
}

bool TfrDesignEditor::DeletePage(int index)
{
    TfrReport* report = m_doc.Report;
    // The last remaining page cannot be deleted.
    if (!report || (frDesignerRestrictions & drNoPageDelete) || report->Pages.Count() <= 1 || index < 0 ||
        index >= report->Pages.Count())
        return false;
    // The document must let go of the page first, or it would keep a pointer to a deleted one.
    if (report->Pages[index] == m_doc.Page())
        m_doc.SetPage(nullptr);
    report->Pages.Delete(index);
    // Sub-report objects refer to pages by index. Those for the deleted page are removed, and
    // higher indexes drop by one: after deleting page 2, a reference to 3 becomes 2. Going
    // backwards allows removal during the walk.
    for (TfrPage* page : report->Pages.Pages())
        for (int i = static_cast<int>(page->Objects().size()) - 1; i >= 0; --i)
            if (auto* sub = dynamic_cast<TfrSubReportView*>(page->Objects().at(i))) {
                if (sub->SubPage == index)
                    page->Delete(i);
                else if (sub->SubPage > index)
                    --sub->SubPage;
            }
    // Steps name their page by index, and the indexes have just shifted.
    ClearUndo();
    Modified();
    return true;
}

bool TfrDesignEditor::MovePage(int from, int to)
{
    TfrReport* report = m_doc.Report;
    const int count = report ? report->Pages.Count() : 0;
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return false;
    QList<TfrSubReportView*> subs;
    for (TfrPage* page : report->Pages.Pages())
        for (TfrView* v : page->Objects())
            if (auto* sub = dynamic_cast<TfrSubReportView*>(v))
                subs.append(sub);
    // Collected before any index changes, because a shifted one can become equal to `from`. Moving
    // page 3 to 1 turns a reference to 2 into 3, which must not then be taken for the moved page.
    QList<TfrSubReportView*> moved;
    for (TfrSubReportView* sub : subs)
        if (sub->SubPage == from)
            moved.append(sub);
    for (TfrSubReportView* sub : subs) {
        if (moved.contains(sub))
            continue;
        // Only pages between the two places shift. Moving 3 to 1 raises 1 and 2 by one; moving 1
        // to 3 lowers 2 and 3 by one.
        if (to < from && sub->SubPage >= to && sub->SubPage < from)
            ++sub->SubPage;
        else if (to > from && sub->SubPage > from && sub->SubPage <= to)
            --sub->SubPage;
    }
    for (TfrSubReportView* sub : moved)
        sub->SubPage = to;
    report->Pages.Move(from, to);
    ClearUndo();
    Modified();
    return true;
}

// The page is added first so that `accept` can work on the real one, and it is removed again if
// refused. Returns the new page's index or -1. An empty `accept` counts as agreement.
int TfrDesignEditor::AddPage(const std::function<bool(TfrPage& page)>& accept)
{
    TfrReport* report = m_doc.Report;
    if (!report || (frDesignerRestrictions & drNoPageAdd))
        return -1;
    TfrPage* page = report->Pages.Add();
    page->CreateUniqueName();
    // With page editing forbidden the options can never be accepted.
    const bool accepted = !(frDesignerRestrictions & drNoPageEdit) && (!accept || accept(*page));
    if (!accepted) {
        report->Pages.Delete(report->Pages.Count() - 1);
        return -1;
    }
    Modified();
    return report->Pages.Count() - 1;
}

int TfrDesignEditor::AddDialogPage()
{
    TfrReport* report = m_doc.Report;
    if (!report || (frDesignerRestrictions & drNoPageAdd))
        return -1;
    TfrPage* page = report->Pages.Add();
    page->CreateUniqueName();
    // Type 1 marks a dialog page; the inspector code below treats type 0 as a report page.
    page->PageType = 1;
    Modified();
    return report->Pages.Count() - 1;
}

// ---- inspector -------------------------------------------------------------------------------------------------

namespace {

// The page's rows: a dialog page's window rows are shown on dialog pages only, and the lengths of a report page
// are shown in the display unit.
bool PageRowShown(const TfrPage& page, const QString& name)
{
    static const QStringList window = {QStringLiteral("BorderStyle"), QStringLiteral("Caption"),
                                       QStringLiteral("Color"),       QStringLiteral("Left"),
                                       QStringLiteral("Top"),         QStringLiteral("Position"),
                                       QStringLiteral("OnActivate")};
    return page.PageType == 1 || !window.contains(name);
}

// Lengths of a report page count as sizes whatever type they declare. Reading and writing both go
// through this function, so a value shown in units is also converted back when entered.
quint16 PageRowFlags(const TfrPage& page, const TfrPropRec& p)
{
    static const QStringList lengths = {QStringLiteral("Width"),       QStringLiteral("Height"),
                                        QStringLiteral("LeftMargin"),  QStringLiteral("TopMargin"),
                                        QStringLiteral("RightMargin"), QStringLiteral("BottomMargin"),
                                        QStringLiteral("ColumnWidth"), QStringLiteral("ColumnGap")};
    if (page.PageType == 0 && lengths.contains(p.PropName))
        return frdtSize;
    return p.PropType;
}

// Such a property has an editor but no text of its own, so its row shows the property name in
// brackets.
bool EditorOnly(quint16 flags)
{
    return (flags & frdtHasEditor) && !(flags & frdtString);
}

}  // namespace

// Describes the page when nothing is selected, otherwise the properties shared by all selected
// objects. Both output pointers may be null. With several objects selected, `inspected` stays null
// and the name empty.
QList<TfrDesignEditor::InspectorRow> TfrDesignEditor::InspectorRows(TfrObject** inspected,
                                                                    QString* inspectedName) const
{
    QList<InspectorRow> rows;
    TfrPage* page = m_doc.Page();
    if (inspected)
        *inspected = nullptr;
    if (inspectedName)
        inspectedName->clear();
    if (!page)
        return rows;
    const QList<TfrView*> selected = m_doc.Selected();
    QList<TfrObject*> objects;
    QStringList names;
    const bool report = page->PageType == 0;
    if (selected.isEmpty()) {
        page->DescribeProperties();
        for (const TfrPropRec& p : page->PropList())
            if (PageRowFlags(*page, p) != 0 && PageRowShown(*page, p.PropName))
                names << p.PropName;
        objects << page;
        if (inspected)
            *inspected = page;
        if (inspectedName)
            *inspectedName = QStringLiteral("Page") + QString::number(PageIndex() + 1);
    } else {
        for (int i = 0; i < selected.size(); ++i) {
            TfrView* v = selected.at(i);
            v->DescribeProperties();
            QStringList own;
            // Properties of type 0 get no row, and those meant for one object disappear when
            // several are selected.
            for (const TfrPropRec& p : v->PropList())
                if (p.PropType != 0 && !(selected.size() > 1 && (p.PropType & frdtOneObject)))
                    own << p.PropName;
            // The first object supplies the names, and each further one strikes out those it
            // lacks.
            if (i == 0)
                names = own;
            else
                names.removeIf([&own](const QString& n) { return !own.contains(n); });
            objects << v;
        }
        if (selected.size() == 1) {
            if (inspected)
                *inspected = selected.first();
            if (inspectedName)
                *inspectedName = selected.first()->Name;
        }
    }
    names.sort();
    TfrObject* top = objects.last();
    for (const QString& name : names) {
        // Flags, editor and enum lists come from the last object. Every name left is in its list
        // too, so the record can be used without a test.
        const TfrPropRec* rec = top->FindProperty(name);
        const quint16 flags = selected.isEmpty() ? PageRowFlags(*page, *rec) : rec->PropType;
        // Every object's text; where two differ the row shows nothing.
        QString text = QStringLiteral("-");
        QVariant value;
        bool mixed = false;
        for (TfrObject* o : objects) {
            const QVariant v = EditorOnly(flags) ? QVariant(u'(' + name + u')') : o->GetProperty(name);
            const QString t = VarToStr(v);
            if (text != QLatin1String("-") && t != text)
                mixed = true;
            text = t;
            value = v;
        }
        InspectorRow row;
        row.Name = name;
        row.Flags = flags;
        row.Editor = rec->Editor;
        row.EnumNames = rec->EnumNames;
        row.EnumValues = rec->EnumValues;
        if (flags & frdtSize) {
            const bool units = report && m_doc.Units != 0;
            // The size flag is not passed on. A plain size becomes a decimal number when units are
            // shown and a whole number otherwise; with other flags set, only the size bit is
            // removed.
            row.Flags = flags == frdtSize ? (units ? frdtFloat : frdtInteger) : flags & ~frdtSize;
            // Differing values are not converted, since the row will be empty anyway.
            if (!mixed && units && !value.isNull())
                value = frPointsToUnits(VarAsFloat(value), m_doc.Units);
        }
        row.Value = mixed ? QVariant(QString()) : value;
        rows.append(std::move(row));
    }
    return rows;
}

void TfrDesignEditor::SetInspectorValue(const QString& name, const QVariant& given)
{
    TfrPage* page = m_doc.Page();
    if (!page)
        return;
    const bool report = page->PageType == 0;
    const QList<TfrView*> selected = m_doc.Selected();
    // The reverse of the conversion in InspectorRows, rounded to a whole number. Properties that
    // are no sizes, dialog pages and a unit setting of 0 pass the value through unchanged.
    auto pixels = [&](quint16 flags, const QVariant& v) {
        if (!(flags & frdtSize) || !report || m_doc.Units == 0)
            return v;
        return QVariant(static_cast<int>(std::lround(frUnitsToPoints(VarAsFloat(v), m_doc.Units))));
    };
    if (selected.isEmpty()) {
        if (frDesignerRestrictions & drNoPageEdit)
            return;
        page->DescribeProperties();
        const TfrPropRec* rec = page->FindProperty(name);
        // A name unknown to the page has no flags to go by, so its value is passed on as given.
        const QVariant value = rec ? pixels(PageRowFlags(*page, *rec), given) : given;
        // Changing the type empties a page that holds objects, so it needs consent. Without a
        // callback, or when it declines, nothing has been changed yet and the call ends.
        if (name == QLatin1String("Type") && !page->Objects().isEmpty()) {
            if (!ConfirmPageClear || !ConfirmPageClear())
                return;
            page->Clear();
            m_doc.SelectionUpdated();
            // Steps of the emptied page can no longer be applied.
            ClearUndo();
        }
        page->SetProperty(name, value);
        // The value just set may be one of the paper fields, so the page gets all of them again
        // together.
        page->ChangePaper(page->pgSize, page->pgWidth, page->pgHeight, page->pgBin, page->pgOr);
        Modified();
        return;
    }
    if (frDesignerRestrictions & drNoObjectModify)
        return;
    // This also raises Modified, which is why the object branch does not do so at its end.
    RecordUndo(frukModify);
    for (TfrView* v : selected) {
        v->DescribeProperties();
        const TfrPropRec* rec = v->FindProperty(name);
        const quint16 flags = rec ? rec->PropType : 0;
        if (name == QLatin1String("Name")) {
            const QString newName = VarToStr(given);
            // An empty name or one already in the report is skipped without a message, and the old
            // name stays.
            if (newName.isEmpty() || (m_doc.Report && m_doc.Report->FindObject(newName)) ||
                (v->Restrictions & frrfDontModify))
                continue;
            if (dynamic_cast<TfrControl*>(v) && frDialogForm) {
                bool taken = false;
                // A dialog control must also have a name that is free among the form's children,
                // compared without regard to case.
                for (QObject* child : frDialogForm->children())
                    taken = taken || child->objectName().compare(newName, Qt::CaseInsensitive) == 0;
                if (taken)
                    continue;
            }
            // Runs before the rename because it needs the old name; bands that refer to this one
            // as their child follow it.
            ReplaceChildReference(v->Name, newName);
            v->SetProperty(name, newName);
            continue;
        }
        // Typing a position or size obeys the same restrictions as the move and resize commands.
        if ((name == QLatin1String("Left") || name == QLatin1String("Top")) && !CanMove(v))
            continue;
        if ((name == QLatin1String("Width") || name == QLatin1String("Height")) && !CanSize(v))
            continue;
        v->SetProperty(name, pixels(flags, given));
    }
    m_doc.SelectionUpdated();
}

QString TfrDesignEditor::SelectionStatus() const
{
    const QList<TfrView*> selected = m_doc.Selected();
    if (selected.size() != 1)
        return QString();
    const TfrView* v = selected.first();
    // A band shows its type name and other objects the first line of their text, if they have one.
    // With no object or several selected, the status is empty.
    if (IsBand(v))
        return v->Name + QStringLiteral(": ") + frBandTypeNames.value(BandTypeOf(v));
    if (!v->Memo.isEmpty())
        return v->Name + QStringLiteral(": ") + v->Memo.first();
    return v->Name;
}
