/*
 * Fills the window's command table with handlers keyed by command name, each receiving the
 * designer window it is to work on. Most open an options dialog defined elsewhere; the
 * insert-fields handler is written out here and goes from the dialog through the core's insertion
 * to the undo record and the refresh. The start also sets the hook that asks for a new page's
 * options.
 */
#include "report/designer/ui/FR_DsgReportCmds.h"

#include "platform/MessageBox.h"
#include "platform/data/DataSet.h"
#include "report/designer/core/FR_DsgInsFields.h"
#include "report/designer/ui/FR_About.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_Dopt.h"
#include "report/designer/ui/FR_DsOpt.h"
#include "report/designer/ui/FR_DsgEditUi.h"
#include "report/designer/ui/FR_DsgFileUi.h"
#include "report/designer/ui/FR_IFlds.h"
#include "report/designer/ui/FR_Newrp.h"
#include "report/designer/ui/FR_pgopt.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>

namespace {

// The insert-DB-fields tool: the dialog, then the chosen fields placed on the report page as one insertion.
void DsgInsertFields(TfrDesignerForm& d)
{
    // Inserting objects is what the restriction forbids, whichever tool does it.
    if (!d.Page || d.PageType() != 0 || (frDesignerRestrictions & drNoObjectInsert))
        return;
    TfrInsertFieldsForm dialog(&d);
    // OK without a dataset counts as a cancel.
    if (dialog.ShowModal() != MessageBoxes::mrOk || !dialog.SelectedDataset)
        return;
    TfrInsertFieldsChoice choice;
    choice.Dataset = dialog.DatasetCB->currentText();
    choice.DataSet = dialog.SelectedDataset;
    // The fields are taken in list order, not in the order they were selected.
    for (int i = 0; i < dialog.FieldsL->count(); ++i)
        if (dialog.FieldsL->item(i)->isSelected())
            choice.Fields.append(dialog.FieldsL->item(i)->text());
    choice.Horizontal = dialog.HorzRB->isChecked();
    choice.Headers = dialog.HeaderCB->isChecked();
    choice.Bands = dialog.BandCB->isChecked();
    const TfrDataDictionary* dictionary = d.Report() ? d.Report()->Dictionary : nullptr;
    // An empty result means nothing was placed, so no undo step is recorded and the report is not
    // marked modified.
    if (frInsertFields(d.Document, dictionary, choice).isEmpty())
        return;
    // Recorded after the insertion and once for the whole set, so the fields form a single undo
    // step.
    d.Editor.RecordUndo(frukInsert);
    d.SetModified(true);
    frDsgSelectionChanged(d);
    frDsgAfterEdit(d);
}

}  // namespace

void frDsgReportCommandsStart()
{
    frDsgFileUiStart();
    auto& table = frDesignerCommands();
    table.insert(QStringLiteral("PgB3"), [](TfrDesignerForm& d) { frDsgPageOptions(d); });
    table.insert(QStringLiteral("N8"), [](TfrDesignerForm& d) { frDsgReportOptions(d); });
    table.insert(QStringLiteral("N14"), [](TfrDesignerForm& d) { frDsgDesignerOptions(d); });
    table.insert(QStringLiteral("N34"), [](TfrDesignerForm& d) { frDsgShowAbout(&d); });
    table.insert(QStringLiteral("InsertFields"), [](TfrDesignerForm& d) { DsgInsertFields(d); });
    // A page being added is kept only when its options are accepted.
    frDesignerDialogs.PageOptions = [](TfrPage& page) {
        // The cast gives null when there is no designer or it is of another class; the hook then
        // answers false and the page is not kept.
        auto* designer = dynamic_cast<TfrDesignerForm*>(frDesigner);
        return designer && frDsgPageOptions(*designer, page);
    };
}

void frDsgReportCommandsStop()
{
    // The command table and the page-options hook are not touched here; frDesignerUiStop resets
    // them.
    frTemplFolder.clear();
}
