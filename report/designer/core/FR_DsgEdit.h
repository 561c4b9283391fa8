#pragma once
// The designer's editing commands on the document's page, without windows: undo and redo, the designer's own
// clipboard, delete, stacking order, alignment, fit to grid, moves by key, the tool-bar attributes and the page
// commands. The window binds its buttons, menus and keys to these and refreshes itself afterwards.
#include "report/designer/core/FR_DesgnCore.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TfrObject;
class TfrPage;
class TfrReport;
class TfrView;

// An object as the clipboard and the undo steps keep it: type byte, class name, the object's own template data.
QByteArray frDsgObjectRecord(TfrView& view);
// A new object read back from such a record (with a new ID); throws for a class that is not registered.
TfrView* frDsgReadObjectRecord(const QByteArray& record);
// The records of all objects of a page in list order: what the page's template holds of its objects.
QByteArray frDsgPageRecords(const TfrPage& page);

// The designer's clipboard: process-wide, shared by every designer window, one record per copied object.
QList<QByteArray>& frDsgClipboard();

struct TfrUndoEntry {
    int ObjectId = 0;
    int Index = -1;
    QByteArray Record;  // deletions and changes only
};

struct TfrUndoStep {
    int Kind = frukModify;
    int PageIndex = 0;
    QList<TfrUndoEntry> Entries;
};

// Up to 100 steps; a further one pushes the oldest out.
class TfrUndoBuffer {
public:
    static constexpr int MaxSteps = 100;
    int Count() const { return static_cast<int>(m_steps.size()); }
    bool IsEmpty() const { return m_steps.isEmpty(); }
    const TfrUndoStep& Last() const { return m_steps.last(); }
    void Add(TfrUndoStep step);
    TfrUndoStep TakeLast() { return m_steps.takeLast(); }
    void Clear() { m_steps.clear(); }

private:
    QList<TfrUndoStep> m_steps;
};

// Selection kinds: one band, one text object, one other object, several; plus the clipboard bit.
enum : int { frskBand = 0x01, frskText = 0x02, frskOther = 0x04, frskMany = 0x08, frskClipboard = 0x10 };

class TfrDesignEditor {
public:
    explicit TfrDesignEditor(TfrDesignDocument& document) : m_doc(document) {}

    TfrDesignDocument& Document() const { return m_doc; }
    // The designed page's index in its report, -1 when it has none.
    int PageIndex() const;

    // ---- undo and redo ----------------------------------------------------------------------------------------
    TfrUndoBuffer UndoBuffer, RedoBuffer;
    // Where the window keeps its "no undo" setting; while it is on nothing is recorded and both buffers are empty.
    const bool* DisableUndo = nullptr;
    // Called whenever the report changes (the window sets its modified flag).
    std::function<void()> OnModified;

    // Records a step of the kind for the selected objects (every object for an order step), before a change;
    // false when nothing was recorded. A new step empties the redo buffer.
    bool RecordUndo(int kind);
    // The same for the given objects of the page.
    bool RecordUndoFor(int kind, const QList<TfrView*>& views);
    bool CanUndo() const { return !UndoBuffer.IsEmpty(); }
    bool CanRedo() const { return !RedoBuffer.IsEmpty(); }
    // The last step of the buffer, when it belongs to the shown page, is undone and its inverse goes into the
    // other buffer; a step whose objects are gone is dropped. False when nothing changed.
    bool Undo() { return PerformUndoStep(UndoBuffer, RedoBuffer); }
    bool Redo() { return PerformUndoStep(RedoBuffer, UndoBuffer); }
    void ClearUndo();

    // ---- clipboard and deletion --------------------------------------------------------------------------------
    void Copy();
    // Records one deletion step, copies, deletes. The number of objects deleted.
    int Cut();
    // Deletes the selected objects that may be deleted (one step for those); the number deleted.
    int DeleteSelected();
    // Pastes the clipboard: positions from the smallest x and y of the pasted objects, moved into sight when the
    // surface is scrolled (`surfaceOrigin`: the surface's top left in its viewport), onto the first selected band.
    // The number of objects pasted.
    int Paste(const QPoint& surfaceOrigin = {});
    void SelectAll() { m_doc.SelectAll(); }
    int SelectionKind() const;

    // ---- order, grid and alignment ----------------------------------------------------------------------------
    void BringToFront();
    void SendToBack();
    void FitToGrid();
    // The alignment palette's button 1 to 10; false when the button does nothing for this selection.
    bool Align(int button);
    // Moves the selection by (dx, dy), or resizes it where resizing is allowed; one change step.
    void MoveSelection(int dx, int dy, bool resize);
    // The unselected object (no band) nearest to `from` in the arrow's direction (dx or dy of -1 or +1); none
    // when there is none in that direction.
    TfrView* Nearest(const TfrView* from, int dx, int dy) const;
    // A plain arrow with one object selected: the nearest object is selected, or with `alt` the object moves
    // against it. True when something changed.
    bool ArrowToNearest(int dx, int dy, bool alt);

    // ---- tool-bar attributes ----------------------------------------------------------------------------------
    // What a tool-bar control gives to its tag: the button's pressed state, the chosen colour, the box's text,
    // and for the vertical-alignment tag the pressed states of its top (AlB5) and bottom (AlB7) buttons.
    struct AttributeInput {
        bool Pressed = false;
        TColor Color = clNone;
        QString Text{};
        bool VerticalTop = false, VerticalBottom = false;
    };
    // Applies a tool-bar tag to the selected objects that may be modified (never to bands; text tags only to text
    // objects) and remembers it for new objects. One change step.
    void ApplyAttribute(int tag, const AttributeInput& input);

    // ---- inspector ----------------------------------------------------------------------------------------------
    struct InspectorRow {
        QString Name;
        QVariant Value;  // an empty text where the selected objects differ
        quint16 Flags = 0;
        std::function<void()> Editor;
        QStringList EnumNames;
        QVariant EnumValues;
    };
    // The rows for the selected objects (their common properties), or for the page when nothing is selected,
    // sorted by name; lengths in the display unit. `inspected` and `inspectedName` get the one object shown.
    QList<InspectorRow> InspectorRows(TfrObject** inspected = nullptr, QString* inspectedName = nullptr) const;
    // Writes an inspector row back to the selected objects (one change step) or to the page. A rejected value
    // throws; a used name is ignored.
    void SetInspectorValue(const QString& name, const QVariant& value);
    // Asked before a page's type change deletes its objects; false keeps type and objects.
    std::function<bool()> ConfirmPageClear;
    // The status bar's text for the selection: the object's name, with its band type or its first text line.
    QString SelectionStatus() const;

    // ---- pages ------------------------------------------------------------------------------------------------
    // A page tab's caption: the subreport showing the page, else "Pagina" and the number.
    QString TabCaption(int page) const;
    // Deletes a page (never the only one); subreports follow. True when deleted.
    bool DeletePage(int index);
    // Moves a page as a tab dropped on another; subreports follow. True when moved.
    bool MovePage(int from, int to);
    // Appends a report page with a unique name and asks `accept` about it (the page options); a page not
    // accepted, or one that may not be edited, goes again. Its index, -1 when none was added.
    int AddPage(const std::function<bool(TfrPage& page)>& accept);
    // Appends a dialog page with a unique name; its index, -1 when refused.
    int AddDialogPage();

    // Band names replaced in every band's child reference on the page (an empty `to` clears them).
    void ReplaceChildReference(const QString& from, const QString& to);

private:
    bool PerformUndoStep(TfrUndoBuffer& buffer, TfrUndoBuffer& other);
    void AddUndoStep(TfrUndoBuffer& buffer, int kind, const QList<QPair<TfrView*, int>>& objects);
    bool UndoOff();
    void Modified();
    void DeleteObjects(const QList<TfrView*>& views);
    QList<TfrView*> Deletable() const;
    TfrView* AlignAnchor() const;
    void AlignBandForm(bool right);

    TfrDesignDocument& m_doc;
};
