/*
 * Connects the designer's file commands and its preview to the window. frDsgFileUiStart enters the
 * commands in the window's table; a file command builds a TfrDesignerFileHost and a
 * TfrDsgFileCommands for one call, and the command logic reaches the window and the dialogs
 * through that host. Nothing is kept in the host between calls: the document name, pages and undo
 * data live in the designer. Preview takes a separate path, which must release the window's hold
 * on the page before the report is built and restore it afterwards.
 */
#include "report/designer/ui/FR_DsgFileUi.h"

#include "platform/ModalRun.h"
#include "platform/ui/CharRefusal.h"
#include "report/designer/core/FR_DsgSettings.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_DsgEditors.h"
#include "report/designer/ui/FR_Flds1.h"
#include "report/designer/ui/FR_Insp.h"
#include "report/designer/ui/FR_Newrp.h"
#include "report/designer/ui/FR_Templ.h"
#include "report/engine/core/FR_ClassBuild.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/ui/FR_PreviewDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

TfrReport* TfrDesignerFileHost::Report()
{
    return m_designer.Report();
}

QString TfrDesignerFileHost::FileName()
{
    return m_designer.CurDocName;
}

// The full name is kept in CurDocName, while the title shows only its last part:
// "reports/sales.frf" appears as "sales.frf". An empty name stays empty in CurDocName and only the
// title uses the substitute text.
void TfrDesignerFileHost::SetFileName(const QString& name)
{
    m_designer.CurDocName = name;
    m_designer.setWindowTitle(frLoadEngineString(53080) + QStringLiteral(" - ") +
                              QFileInfo(name.isEmpty() ? frLoadEngineString(55209) : name).fileName());
}

void TfrDesignerFileHost::SetModified(bool value)
{
    m_designer.SetModified(value);
}

// Does nothing while the DB fields window is closed.
void TfrDesignerFileHost::RefreshFields()
{
    if (TfrInsFieldsForm* fields = frFieldsWindow(m_designer))
        fields->RefreshLists();
}

void TfrDesignerFileHost::ClearUndo()
{
    m_designer.Editor.ClearUndo();
}

void TfrDesignerFileHost::SelectPage(int index)
{
    m_designer.SelectPage(index);
}

// Switching updates off lasts until a call with true, so a caller has to pair the two.
void TfrDesignerFileHost::SetPainting(bool on)
{
    if (m_designer.Surface())
        m_designer.Surface()->setUpdatesEnabled(on);
}

// Selects the current page again, moved into the new page range: page 4 of a report that now has 2
// pages becomes page 1. The count test also keeps std::clamp valid, since its upper bound may not
// lie below the lower one.
void TfrDesignerFileHost::ReportReloaded()
{
    const int count = m_designer.Report() ? m_designer.Report()->Pages.Count() : 0;
    if (count > 0)
        m_designer.SelectPage(std::clamp(m_designer.CurPage(), 0, count - 1));
}

namespace {

// Runs the dialog for both opening and saving. fileName and filterIndex carry the suggestion in
// and the choice out, and they stay untouched when the user cancels.
bool RunFileDialog(QFileDialog::AcceptMode mode, const QString& filter, const QString& dir, QString& fileName,
                   int& filterIndex)
{
    const QStringList filters = frQtFilters(filter);
    QFileDialog dialog(QApplication::activeWindow(), QString(), dir, filters.join(QStringLiteral(";;")));
    dialog.setObjectName(mode == QFileDialog::AcceptOpen ? QStringLiteral("OpenDialog")
                                                         : QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(mode);
    // Opening demands a file that exists; saving has to accept a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // filterIndex counts from 1, the list from 0. An index outside the list leaves the dialog's
    // own first choice.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(filterIndex - 1));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (ModalRuns::Run(&dialog) != 1 || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    // The second filter is found at 1 and returned as 2. A filter that is not found gives -1 + 1 =
    // 0, which is raised to 1 below.
    filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (filterIndex < 1)
        filterIndex = 1;
    return true;
}

}  // namespace

bool frDsgFileDialog(bool save, const QString& filter, const QString& dir, QString& fileName, int& filterIndex)
{
    return RunFileDialog(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen, filter, dir, fileName,
                         filterIndex);
}

bool TfrDesignerFileHost::OpenDialog(const QString& filter, const QString& dir, QString& fileName, int& filterIndex)
{
    return RunFileDialog(QFileDialog::AcceptOpen, filter, dir, fileName, filterIndex);
}

bool TfrDesignerFileHost::SaveDialog(const QString& filter, const QString& dir, QString& fileName, int& filterIndex)
{
    return RunFileDialog(QFileDialog::AcceptSave, filter, dir, fileName, filterIndex);
}

// False also when the form was accepted without a template; fileName has then already been
// overwritten with the empty name.
bool TfrDesignerFileHost::ChooseTemplate(QString& fileName)
{
    TfrTemplForm form(&m_designer);
    if (ModalRuns::Run(&form) != 1)
        return false;
    fileName = form.TemplateName();
    return !fileName.isEmpty();
}

// Both results are written only when the form is accepted.
bool TfrDesignerFileHost::DescribeTemplate(QStringList& description, TfrPicture& picture)
{
    TfrTemplNewForm form(&m_designer);
    CharRefusal::Guard(&form);
    if (ModalRuns::Run(&form) != 1)
        return false;
    description = form.Description();
    picture = form.Picture();
    return true;
}

// Builds and shows the report from the designer. The order matters: the object ids are taken while
// the objects still exist, then the window lets go of its page, and only then does the build
// start.
void frDsgPreview(TfrDesignerForm& designer)
{
    TfrReport* report = designer.Report();
    if (!report)
        return;
    const bool modalPreview = report->ModalPreview;
    const int page = designer.CurPage();
    QApplication::processEvents();
    report->ModalPreview = true;
    designer.Document.UnselectAll();
    designer.RedrawPage();
    const TfrDsgObjectIds ids = frDsgObjectIds(*report);
    // The build frees every page and object and reads them back: the window holds none of them meanwhile.
    designer.ForgetPage();
    TfrDesignerPage* surface = designer.Surface();
    // No painting between here and the restore, while the surface has no page to draw.
    if (surface)
        surface->setUpdatesEnabled(false);
    TfrInspForm* inspector = designer.Inspector();
    if (inspector)
        inspector->SetPropertiesHidden(true);
    // The designer comes back whatever the building or the preview does: it takes the page read back before the
    // inspector shows its rows again.
    struct Restore {
        // Runs on every way out of the function, an exception included. The ids go back before
        // SelectPage, so the window takes up objects that already carry them. The reference to ids
        // is still valid because ids was declared earlier and is destroyed later.
        ~Restore()
        {
            report->ModalPreview = modalPreview;
            designer.activateWindow();
            if (surface)
                surface->setUpdatesEnabled(true);
            frDsgKeepObjectIds(*report, ids);
            // If the page read back no longer exists, the first one is shown; with no pages none
            // is selected.
            if (page >= 0 && page < report->Pages.Count())
                designer.SelectPage(page);
            else if (report->Pages.Count() > 0)
                designer.SelectPage(0);
            if (inspector)
                inspector->SetPropertiesHidden(false);
            designer.UpdateCommands();
            frInstallEditorHooks(&designer);
            if (frDesignerComponent && frDesignerComponent->OnShow)
                frDesignerComponent->OnShow(&designer);
        }
        TfrReport* report;
        bool modalPreview;
        TfrDesignerForm& designer;
        TfrDesignerPage* surface;
        TfrInspForm* inspector;
        int page;
        const TfrDsgObjectIds& ids;
    } restore{report, modalPreview, designer, surface, inspector, page, ids};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    report->PrepareReport();
    QApplication::restoreOverrideCursor();
    // The preview opens in its own window.
    report->Preview.clear();
    report->ShowPreparedReport();
    // The normal path puts the flag back here; the destructor sets the same value again and covers
    // an exception that skips this line.
    report->ModalPreview = modalPreview;
}

void frDsgFileUiStart()
{
    // Turns a member function of TfrDsgFileCommands into a table entry. The host and the command
    // object live for one call, and the command states are refreshed even if the user cancelled.
    auto file = [](bool (TfrDsgFileCommands::*command)()) {
        return [command](TfrDesignerForm& designer) {
            TfrDesignerFileHost host(designer);
            TfrDsgFileCommands commands(host);
            (commands.*command)();
            designer.UpdateCommands();
        };
    };
    auto& table = frDesignerCommands();
    table.insert(QStringLiteral("FileBtn1"), file(&TfrDsgFileCommands::NewReport));
    table.insert(QStringLiteral("N23"), file(&TfrDsgFileCommands::NewFromTemplate));
    table.insert(QStringLiteral("FileBtn2"), file(&TfrDsgFileCommands::Open));
    table.insert(QStringLiteral("FileBtn3"), file(&TfrDsgFileCommands::Save));
    table.insert(QStringLiteral("N17"), file(&TfrDsgFileCommands::SaveAs));
    table.insert(QStringLiteral("FileBtn4"), [](TfrDesignerForm& designer) {
        // A composite report is not previewed from here. Without a report the cast gives null and
        // frDsgPreview returns by itself.
        if (dynamic_cast<TfrCompositeReport*>(designer.Report()))
            return;
        frDsgPreview(designer);
    });
}
