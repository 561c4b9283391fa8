#include "report/designer/ui/FR_DsgEditUi.h"

#include "platform/MessageBox.h"
#include "report/designer/core/FR_DsgEdit.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/ui/FR_SpeedButton.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

namespace {

void Enable(TfrDesignerForm& d, const char* name, bool on)
{
    if (QAction* a = d.Command(QLatin1String(name)))
        a->setEnabled(on);
    if (auto* b = d.findChild<TfrSpeedButton*>(QLatin1String(name)))
        b->setEnabled(on);
}

void EnableItem(TfrDesignerForm& d, QAction* item, bool on)
{
    if (item)
        item->setEnabled(on);
}

// The surface's top left in its viewport: negative once the page has been scrolled.
QPoint SurfaceOrigin(TfrDesignerForm& d)
{
    if (d.PageType() != 0)
        return {};
    return d.Surface()->mapTo(d.ScrollBox1->viewport(), QPoint(0, 0));
}

void UpdateEditStates(TfrDesignerForm& d)
{
    const int kind = d.Editor.SelectionKind();
    const bool any = kind & 0x0F;
    for (const char* name : {"CutB", "CopyB", "ZB1", "ZB2", "GB3"})
        Enable(d, name, any);
    for (QAction* a : {d.N11, d.N12, d.N27, d.N32, d.N33, d.N2, d.N1, d.N5})
        EnableItem(d, a, any);
    const bool paste = kind & frskClipboard;
    Enable(d, "PstB", paste);
    EnableItem(d, d.N13, paste);
    EnableItem(d, d.N3, paste);
    Enable(d, "UndoB", d.Editor.CanUndo());
    Enable(d, "RedoB", d.Editor.CanRedo());
    EnableItem(d, d.N46, d.Editor.CanUndo());
    EnableItem(d, d.N48, d.Editor.CanRedo());
}

void UndoRedo(TfrDesignerForm& d, bool redo)
{
    if (redo ? d.Editor.Redo() : d.Editor.Undo())
        frDsgAfterEdit(d);
}

void DeletePageAsked(TfrDesignerForm& d)
{
    TfrReport* report = d.Report();
    if (!report || report->Pages.Count() <= 1)
        return;
    MessageBoxes::Request r;
    r.caption = frLoadEngineString(55006);
    r.text = frLoadEngineString(55005);
    r.icon = MessageBoxes::Icon::Question;
    r.buttons = {MessageBoxes::mrYes, MessageBoxes::mrNo};
    if (MessageBoxes::Show(r) != MessageBoxes::mrYes)
        return;
    if (d.Editor.DeletePage(d.CurPage()))
        d.SelectPage(0);
    frDsgAfterEdit(d);
}

}  // namespace

void frDsgAfterEdit(TfrDesignerForm& d)
{
    d.Surface()->update();
    d.UpdateCommands();
    d.UpdatePositionBox();
}

bool frDsgFormKeyDown(TfrDesignerForm& d, int key, Qt::KeyboardModifiers modifiers)
{
    TfrDesignEditor& e = d.Editor;
    const bool shift = modifiers & Qt::ShiftModifier, ctrl = modifiers & Qt::ControlModifier,
               alt = modifiers & Qt::AltModifier;
    const int count = d.Document.SelectionCount();
    if (key == Qt::Key_Delete && shift && count > 0) {
        d.RunCommand(QStringLiteral("CutB"));
        return true;
    }
    if (key == Qt::Key_Delete && !shift && !ctrl && count > 0) {
        d.RunCommand(QStringLiteral("N27"));
        return true;
    }
    if (key == Qt::Key_Insert && ctrl && count > 0) {
        d.RunCommand(QStringLiteral("CopyB"));
        return true;
    }
    if (key == Qt::Key_Insert && shift && !frDsgClipboard().isEmpty()) {
        d.RunCommand(QStringLiteral("PstB"));
        return true;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        QScrollBar* bar = d.ScrollBox1->verticalScrollBar();
        bar->setValue(bar->value() + (key == Qt::Key_PageUp ? -200 : 200));
        return true;
    }
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
    }
    if (count == 0)
        return false;
    if (ctrl)
        e.MoveSelection(dx, dy, false);
    else if (shift)
        e.MoveSelection(dx, dy, true);
    else if (count == 1)
        e.ArrowToNearest(dx, dy, alt);
    frDsgAfterEdit(d);
    return true;
}

void frDesignerEditStart()
{
    frDesignerUndoHook() = [](TfrDesignerForm& d, int kind) { d.Editor.RecordUndo(kind); };
    frDesignerKeyHandler() = frDsgFormKeyDown;
    auto& commands = frDesignerCommands();
    auto edit = [&commands](const QString& name, std::function<void(TfrDesignerForm&)> run) {
        commands.insert(name, [run = std::move(run)](TfrDesignerForm& d) {
            run(d);
            frDsgAfterEdit(d);
        });
    };
    commands.insert(QStringLiteral("UpdateCommands"), UpdateEditStates);
    commands.insert(QStringLiteral("UndoB"), [](TfrDesignerForm& d) { UndoRedo(d, false); });
    commands.insert(QStringLiteral("RedoB"), [](TfrDesignerForm& d) { UndoRedo(d, true); });
    edit(QStringLiteral("CopyB"), [](TfrDesignerForm& d) { d.Editor.Copy(); });
    edit(QStringLiteral("CutB"), [](TfrDesignerForm& d) { d.Editor.Cut(); });
    edit(QStringLiteral("N27"), [](TfrDesignerForm& d) { d.Editor.DeleteSelected(); });
    edit(QStringLiteral("PstB"), [](TfrDesignerForm& d) { d.Editor.Paste(SurfaceOrigin(d)); });
    edit(QStringLiteral("SelAllB"), [](TfrDesignerForm& d) { d.Editor.SelectAll(); });
    edit(QStringLiteral("ZB1"), [](TfrDesignerForm& d) { d.Editor.BringToFront(); });
    edit(QStringLiteral("ZB2"), [](TfrDesignerForm& d) { d.Editor.SendToBack(); });
    edit(QStringLiteral("GB3"), [](TfrDesignerForm& d) { d.Editor.FitToGrid(); });
    for (int i = 1; i <= 10; ++i)
        edit(QStringLiteral("Align%1").arg(i), [i](TfrDesignerForm& d) { d.Editor.Align(i); });
    commands.insert(QStringLiteral("PgB2"), DeletePageAsked);
    commands.insert(QStringLiteral("PgB4"), [](TfrDesignerForm& d) {
        d.Document.UnselectAll();
        const int index = d.Editor.AddDialogPage();
        if (index >= 0)
            d.SelectPage(index);
        frDsgAfterEdit(d);
    });
}
