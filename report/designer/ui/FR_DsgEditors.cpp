/*
 * Opens the dialogs that edit the selected objects and puts their results into the document.
 * frDesignerEditorsStart enters lambdas in the shared dialog, hook and command tables, and these
 * lead to the functions before it. An editing function starts from the topmost selected object,
 * runs a modal form, and then has the page redrawn and the command states refreshed. Functions
 * that write the form's values themselves call BeforeChange after the user accepts and before the
 * first write. The memo editor and the DB fields window are looked up among the designer's direct
 * children instead of being held in variables.
 */
#include "report/designer/ui/FR_DsgEditors.h"

#include "platform/Canvas.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/designer/core/FR_DsgSettings.h"
#include "report/designer/core/FR_ExprCore.h"
#include "report/designer/ui/FR_AttrE.h"
#include "report/designer/ui/FR_BTyp.h"
#include "report/designer/ui/FR_BndEd.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_Dict.h"
#include "report/designer/ui/FR_Edit.h"
#include "report/designer/ui/FR_Edit1.h"
#include "report/designer/ui/FR_Expr.h"
#include "report/designer/ui/FR_Flds.h"
#include "report/designer/ui/FR_Flds1.h"
#include "report/designer/ui/FR_GEdit.h"
#include "report/designer/ui/FR_GrpEd.h"
#include "report/designer/ui/FR_Hilit.h"
#include "report/designer/ui/FR_Insp.h"
#include "report/designer/ui/FR_Restr.h"
#include "report/designer/ui/FR_VBnd.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_Utils.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QScrollArea>

namespace {

// frDesignerEditorsStop removes the commands by this list, so a name changed in
// frDesignerEditorsStart has to change here too.
const char* const kDsgEditorCommands[] = {"N36", "N6", "EditMemo", "EditPageScript", "ShowFields", "HideFields"};

// The objects an editor changed are repainted, and the window's commands and position box follow.
void DsgRepaint(TfrDesignerForm& designer)
{
    designer.Surface()->update();
    designer.UpdateCommands();
}

// Filters the selection down to text objects and keeps its order. The dynamic_cast here is what
// lets the callers use static_cast<TfrMemoView*> on the results; without a selected text the list
// is empty.
QList<TfrView*> DsgSelectedTexts(TfrDesignerForm& designer)
{
    QList<TfrView*> texts;
    for (TfrView* v : designer.Document.Selected())
        if (dynamic_cast<TfrMemoView*>(v))
            texts.append(v);
    return texts;
}

// ShowEditor's outcome is not looked at, so the page is repainted after a cancelled edit too.
void DsgEditPicture(TfrDesignerForm& designer)
{
    if (!frDsgCanEdit(designer))
        return;
    TfrGEditorForm editor;
    editor.ShowEditor(frDsgTopSelected(designer));
    DsgRepaint(designer);
}

// Serves two hooks: dhBandSource passes false and dhCrossSource true. The flag picks the form
// here, while frEditSelected picks it from the band's type.
void DsgEditBandSource(TfrDesignerForm& designer, bool cross)
{
    if (!frDsgCanEdit(designer))
        return;
    TfrView* view = frDsgTopSelected(designer);
    if (cross) {
        TfrVBandEditorForm editor;
        editor.ShowEditor(view);
    } else {
        TfrBandEditorForm editor;
        editor.ShowEditor(view);
    }
    DsgRepaint(designer);
}

void DsgEditTag(TfrDesignerForm& designer)
{
    if (!frDsgCanEdit(designer))
        return;
    TfrAttrEditorForm editor;
    editor.EditTag(frDsgTopSelected(designer));
    DsgRepaint(designer);
}

// Needs a selection but does not ask frDsgCanEdit: that test fails for an object carrying
// frrfDontEditContents, and the bit could then not be cleared through this dialog.
void DsgEditRestrictions(TfrDesignerForm& designer)
{
    TfrView* view = frDsgTopSelected(designer);
    if (!view)
        return;
    TfrRestrictionsForm editor;
    editor.SetRestrictions(view->Restrictions);
    if (editor.Run() != MessageBoxes::mrOk)
        return;
    // Reached only after OK, so a cancelled dialog leaves no trace of a change.
    designer.BeforeChange();
    const int bits = editor.Restrictions();
    // The dialog showed the topmost object's bits, and the result replaces the whole value of each
    // selected object. With 5 chosen, an object that had 2 ends with 5, not 7.
    for (TfrView* v : designer.Document.Selected())
        v->Restrictions = static_cast<quint16>(bits);
    DsgRepaint(designer);
}

// The topmost object must be a text, or nothing opens even if other texts are selected. Its
// highlight fills the form, and the accepted condition, colours and style go to every selected
// text.
void DsgEditHighlight(TfrDesignerForm& designer)
{
    auto* memo = dynamic_cast<TfrMemoView*>(frDsgTopSelected(designer));
    if (!memo)
        return;
    TfrHilightForm editor;
    editor.FontColor = memo->HighlightFontColor;
    editor.BackColor = memo->HighlightFillColor;
    // The boxes do not follow the bit order: CB1 is bit 2, CB2 is bit 1 and CB3 is bit 4. A style
    // of 5 therefore checks CB2 and CB3. frHighlightStyle takes the boxes in the order CB1, CB2,
    // CB3 and has to pack them by the same mapping.
    editor.CB1->setChecked(memo->HighlightStyle & 2);
    editor.CB2->setChecked(memo->HighlightStyle & 1);
    editor.CB3->setChecked(memo->HighlightStyle & 4);
    editor.Edit1->setText(memo->HighlightCondition);
    if (editor.ShowModal() != MessageBoxes::mrOk)
        return;
    designer.BeforeChange();
    const int style = frHighlightStyle(editor.CB1->isChecked(), editor.CB2->isChecked(), editor.CB3->isChecked());
    for (TfrView* v : DsgSelectedTexts(designer)) {
        auto* m = static_cast<TfrMemoView*>(v);
        m->HighlightCondition = editor.Edit1->text();
        m->HighlightFontColor = editor.FontColor;
        m->HighlightFillColor = editor.BackColor;
        m->HighlightStyle = static_cast<quint16>(style);
    }
    designer.RedrawPage();
}

// Sets the field through the object's "DataField" property, on the topmost object only, whatever
// else is selected.
void DsgEditDataField(TfrDesignerForm& designer)
{
    if (!frDsgCanEdit(designer))
        return;
    const QString field = designer.InsertDBField();
    // An empty name means no field was chosen: BeforeChange is not called and the property keeps
    // its value, though the inspector and the page are still refreshed.
    if (!field.isEmpty()) {
        designer.BeforeChange();
        frDsgTopSelected(designer)->SetProperty(QStringLiteral("DataField"), field);
    }
    if (designer.Inspector())
        designer.Inspector()->update();
    DsgRepaint(designer);
}

// Runs Qt's font dialog from the topmost text's font and passes on the differences. With a top
// text in Arial 10 and another in Times 12, choosing Arial 14 leaves the second one in Times and
// makes it 14.
void DsgEditFont(TfrDesignerForm& designer)
{
    if (!frDsgCanEdit(designer))
        return;
    auto* top = dynamic_cast<TfrMemoView*>(frDsgTopSelected(designer));
    if (!top)
        return;
    QFont start = MakeQFont(top->Font);
    // QFont accepts only point sizes above zero, so a smaller stored size opens the dialog at 1.
    start.setPointSize(std::max(1, top->Font.Size()));
    QFontDialog dialog(start, &designer);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk)
        return;
    const QFont chosen = dialog.currentFont();
    const TFontStyles style = (chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                              (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0);
    // Must be a copy: the topmost text is itself among the texts changed below. Compared with its
    // live font, a text handled after it would find no difference left and miss the change.
    const TFont old = top->Font;
    designer.BeforeChange();
    // Only what the dialog changed against the topmost object reaches every selected text.
    for (TfrView* v : DsgSelectedTexts(designer)) {
        // A locked text is passed over on its own; the rest of the selection still gets the new
        // font.
        if (v->Restrictions & frrfDontModify)
            continue;
        TFont& font = static_cast<TfrMemoView*>(v)->Font;
        // Compared with the resolved family, not the stored name, so that a stored name which
        // resolves to a different family is not taken for the user's choice.
        if (chosen.family() != ResolveFontFamily(old.Name))
            font.Name = chosen.family();
        // QFont reports a point size of -1 when its size was set in pixels; such a value is not
        // written.
        if (chosen.pointSize() > 0 && chosen.pointSize() != old.Size())
            font.SetSize(chosen.pointSize());
        // The style is compared and written as one set. If the plain topmost text is made bold, an
        // italic text in the selection becomes bold without italic.
        if (style != old.Style)
            font.Style = style;
    }
    designer.AfterChange();
}

// True only when the editor was accepted and the lines really differ, so pressing OK on an
// untouched script does not count as a change. This needs the copy taken before the editor opens.
bool DsgEditScript(TfrDesignerForm& designer, TfrView& view)
{
    const QStringList before = view.Script;
    if (frShowMemoEditor(designer, &view) != MessageBoxes::mrOk)
        return false;
    return view.Script != before;
}

}  // namespace

// Relies on Document.Selected() listing the objects from bottom to top, so the last one is the
// topmost.
TfrView* frDsgTopSelected(TfrDesignerForm& designer)
{
    const QList<TfrView*> selected = designer.Document.Selected();
    return selected.isEmpty() ? nullptr : selected.last();
}

// False without a selection, which is why callers that have passed this test use frDsgTopSelected
// without checking for null.
bool frDsgCanEdit(TfrDesignerForm& designer)
{
    TfrView* top = frDsgTopSelected(designer);
    return top && !(frDesignerRestrictions & drNoObjectEdit) && !(top->Restrictions & frrfDontEditContents);
}

// Chooses the editor by the object's class, and for a band by its type. The subreport and band
// tests come first because the last branch hands whatever remains to the object's own ShowEditor.
void frEditSelected(TfrDesignerForm& designer)
{
    if (!frDsgCanEdit(designer))
        return;
    TfrView* view = frDsgTopSelected(designer);
    if (auto* sub = dynamic_cast<TfrSubReportView*>(view)) {
        // Opening a subreport means going to its page; no object was edited, so the repaint at the
        // end is skipped.
        designer.SelectPage(sub->SubPage);
        return;
    }
    if (auto* band = dynamic_cast<TfrBandView*>(view)) {
        const int type = band->BandType();
        // A band that is neither a data band, a group header nor a cross data band opens no
        // editor.
        if (frIsDataBandType(type)) {
            TfrBandEditorForm editor;
            editor.ShowEditor(band);
        } else if (type == frbtGroupHeader) {
            TfrGroupEditorForm editor;
            editor.EditGroup(band);
        } else if (type == frbtCrossData) {
            TfrVBandEditorForm editor;
            editor.ShowEditor(band);
        }
    } else {
        view->ShowEditor();
    }
    DsgRepaint(designer);
}

// Returns the one memo editor of this window, which the designer owns as a child. A later call may
// delete it and build the other kind, so the pointer should not be kept between calls.
TfrMemoEditorBase* frMemoEditor(TfrDesignerForm& designer)
{
    auto* editor = designer.findChild<TfrMemoEditorBase*>(QString(), Qt::FindDirectChildrenOnly);
    const bool highlighting = designer.Settings.SyntaxHighlight;
    // The kind of the existing editor is compared with the setting. With a TfrEditorForm present
    // and highlighting switched off, true differs from false, so it is deleted and a
    // TfrEditorForm1 takes its place below.
    if (editor && (dynamic_cast<TfrEditorForm*>(editor) != nullptr) != highlighting) {
        delete editor;
        editor = nullptr;
    }
    if (!editor) {
        if (highlighting)
            editor = new TfrEditorForm(&designer);
        else
            editor = new TfrEditorForm1(&designer);
    }
    return editor;
}

// A given view is edited whether or not it is selected, which DsgEditScript uses. With neither a
// view nor a selection the result is mrCancel, so callers treat it like a cancelled dialog.
int frShowMemoEditor(TfrDesignerForm& designer, TfrView* view)
{
    if (!view)
        view = frDsgTopSelected(designer);
    if (!view)
        return MessageBoxes::mrCancel;
    const int result = frMemoEditor(designer)->ShowEditor(view);
    if (result == MessageBoxes::mrOk)
        DsgRepaint(designer);
    return result;
}

// ---- the DB fields window ----------------------------------------------------------------------------------------

TfrInsFieldsForm* frFieldsWindow(TfrDesignerForm& designer)
{
    // Null while the window does not exist. It is found here because frShowFieldsWindow creates it
    // with the designer as parent.
    return designer.findChild<TfrInsFieldsForm*>(QString(), Qt::FindDirectChildrenOnly);
}

void frShowFieldsWindow(TfrDesignerForm& designer, bool show)
{
    TfrInsFieldsForm* window = frFieldsWindow(designer);
    if (!show) {
        // Deleting null does nothing, so hiding a window that does not exist is harmless.
        delete window;
        frDesignerCommands().remove(QStringLiteral("FieldsWindowShown"));
        return;
    }
    if (window) {
        window->ShowExpanded();  // asked for again: expanded
    } else {
        window = new TfrInsFieldsForm(&designer);
        if (!window->Placed)
            designer.PlaceToolWindow(window);
        // The callback may hold the designer by reference because the window is its child and is
        // destroyed with it.
        window->OnHeightChanged = [&designer](TfrInsFieldsForm*) { frDockFieldsWindow(designer); };
        // Covers the window being destroyed in some way other than through the hide branch above,
        // so that the mark does not outlive it. Removing the key twice does no harm.
        QObject::connect(window, &QObject::destroyed, [] {
            frDesignerCommands().remove(QStringLiteral("FieldsWindowShown"));
        });
    }
    // The window menu marks the item while the window exists.
    frDesignerCommands().insert(QStringLiteral("FieldsWindowShown"), [](TfrDesignerForm&) {});
    window->show();
    window->raise();
    window->activateWindow();
    window->setFocus();
}

// Stacks the inspector and the fields window in the height of ScrollBox1. Their left edges and
// widths stay as they are, and the fields window also keeps its height.
void frDockFieldsWindow(TfrDesignerForm& designer)
{
    TfrInsFieldsForm* fields = frFieldsWindow(designer);
    TfrInspForm* inspector = designer.Inspector();
    if (!fields || !inspector || !inspector->isVisible())
        return;
    const QRect f = fields->geometry();
    const QRect i = inspector->geometry();
    // QRect's right() is the last column inside, so both ends count. With the fields window at 100
    // to 299, an inspector starting at 250 is docked and one starting at 300 is not.
    const auto within = [&f](int x) { return x >= f.left() && x <= f.right(); };
    if (!within(i.left()) && !within(i.right()))
        return;
    const int top = designer.ScrollBox1->mapToGlobal(QPoint(0, 0)).y();
    const int area = designer.ScrollBox1->height();
    const int fieldsHeight = f.height();
    // The present order is kept; with equal tops the inspector goes first.
    const bool inspectorAbove = i.top() <= f.top();
    // An open inspector takes what the fields window leaves: an area of 800 and fields of 300 give
    // it 500, placed either before them or from 300 down. A collapsed one keeps its height, and
    // the maximum prevents a negative height when the fields window is taller than the area.
    const int inspectorHeight = inspector->Collapsed() ? inspector->height() : std::max(0, area - fieldsHeight);
    if (inspectorAbove) {
        inspector->setGeometry(i.left(), top, i.width(), inspectorHeight);
        fields->move(f.left(), top + inspectorHeight);
    } else {
        fields->move(f.left(), top);
        inspector->setGeometry(i.left(), top + fieldsHeight, i.width(), inspectorHeight);
    }
}

// ---- start and stop ----------------------------------------------------------------------------------------------

void frDesignerEditorsStart()
{
    // The caller's string is written only after OK; on false it still holds its former value.
    frDesignerDialogs.ChooseField = [](QString& field) {
        TfrFieldsForm picker;
        if (picker.ShowModal() != MessageBoxes::mrOk)
            return false;
        field = picker.SelectedField;
        return true;
    };
    frDesignerDialogs.BuildExpression = [](QString& expression) { return frRunExpressionBuilder(nullptr, expression); };
    frDesignerDialogs.ChooseBandType = [](bool subreportPage, int& bandType) {
        TfrBandTypesForm chooser;
        chooser.SubReportPage = subreportPage;
        // An accepted form without a choice leaves ChosenBandType negative and counts as
        // cancelled, so bandType never receives a negative value.
        if (chooser.ShowModal(frDesigner ? frDesigner->Page : nullptr) != MessageBoxes::mrOk ||
            chooser.ChosenBandType < 0)
            return false;
        bandType = chooser.ChosenBandType;
        return true;
    };
    frDesignerDialogs.EditScript = [](TfrDesignerForm& designer, TfrView& view) { return DsgEditScript(designer, view); };

    // Passing null makes frShowMemoEditor take the topmost selected object when the hook runs, not
    // when it is entered.
    frDesignerEditorHook(dhMemo) = [](TfrDesignerForm& d) { frShowMemoEditor(d, nullptr); };
    frDesignerEditorHook(dhPicture) = [](TfrDesignerForm& d) { DsgEditPicture(d); };
    frDesignerEditorHook(dhTag) = [](TfrDesignerForm& d) { DsgEditTag(d); };
    frDesignerEditorHook(dhRestrictions) = [](TfrDesignerForm& d) { DsgEditRestrictions(d); };
    frDesignerEditorHook(dhHighlight) = [](TfrDesignerForm& d) { DsgEditHighlight(d); };
    frDesignerEditorHook(dhDataField) = [](TfrDesignerForm& d) { DsgEditDataField(d); };
    frDesignerEditorHook(dhBandSource) = [](TfrDesignerForm& d) { DsgEditBandSource(d, false); };
    frDesignerEditorHook(dhCrossSource) = [](TfrDesignerForm& d) { DsgEditBandSource(d, true); };
    frDesignerEditorHook(dhFont) = [](TfrDesignerForm& d) { DsgEditFont(d); };

    auto& commands = frDesignerCommands();
    commands.insert(QStringLiteral("N36"), [](TfrDesignerForm& d) { frEditSelected(d); });
    commands.insert(QStringLiteral("N6"), [](TfrDesignerForm& d) { frEditSelected(d); });
    commands.insert(QStringLiteral("EditMemo"), [](TfrDesignerForm& d) { frShowMemoEditor(d, nullptr); });
    commands.insert(QStringLiteral("EditPageScript"), [](TfrDesignerForm& d) {
        // The report is marked modified only when the page says its script was changed.
        if (d.Page && d.Page->EditScript())
            d.SetModified(true);
    });
    commands.insert(QStringLiteral("ShowFields"), [](TfrDesignerForm& d) { frShowFieldsWindow(d, true); });
    commands.insert(QStringLiteral("HideFields"), [](TfrDesignerForm& d) { frShowFieldsWindow(d, false); });
    // The dictionary command, unless the file and report commands brought their own.
    if (!commands.contains(QStringLiteral("N42")))
        commands.insert(QStringLiteral("N42"), [](TfrDesignerForm& d) {
            // The restriction is read when the command runs, not only when the window was shown.
            if (!frDsgCommandAvailable(dcDictionary, d.MainInstance, frDesignerRestrictions, false) ||
                !frEditDictionary(d.Report(), &d))
                return;
            // An open fields window must read its lists again after the dictionary was edited.
            if (TfrInsFieldsForm* fields = frFieldsWindow(d))
                fields->RefreshLists();
            d.SetModified(true);
        });
}

void frDesignerEditorsStop()
{
    for (const char* name : kDsgEditorCommands)
        frDesignerCommands().remove(QString::fromLatin1(name));
    // Removed apart from the list because frShowFieldsWindow enters this key, not the start
    // function.
    frDesignerCommands().remove(QStringLiteral("FieldsWindowShown"));
    frResetPickerMemory();
}
