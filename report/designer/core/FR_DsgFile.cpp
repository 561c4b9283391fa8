/*
 * Runs the designer's file commands on the host's report: new, new from template, open, save, save
 * as, and the question about unsaved changes. The commands that replace the report call AskSave
 * first and stop when it returns false. A load from a file works on the live report, so a snapshot
 * is taken first and put back, object IDs included, when the load is refused. The host supplies
 * dialogs, painting, the current file name and the modified flag. An OnLoadReport or OnSaveReport
 * handler on the designer component takes the place of the built-in dialog and file access in
 * Open, Save and SaveAs.
 */
#include "report/designer/core/FR_DsgFile.h"

#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "report/designer/core/FR_DsgSettings.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassTemplate.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

QString frTemplateDir;

// One list per page, also for a page without objects, so that a position in the result is the
// page's index.
TfrDsgObjectIds frDsgObjectIds(const TfrReport& report)
{
    TfrDsgObjectIds ids;
    for (const TfrPage* page : report.Pages.Pages()) {
        QList<QPair<QString, int>>& list = ids.emplace_back();
        for (const TfrView* v : page->Objects())
            list.append({v->Name, v->ObjectId});
    }
    return ids;
}

// Gives reloaded objects the IDs they had before. Undo entries hold objects by ID, so steps
// recorded before the reload can find their objects again. Objects are matched by page, position
// and name. All pages are compared before the first ID is written: with pages of 2 and 3 objects
// recorded and 2 and 4 found, the call returns with even the first page's IDs untouched.
void frDsgKeepObjectIds(TfrReport& report, const TfrDsgObjectIds& ids)
{
    const QList<TfrPage*>& pages = report.Pages.Pages();
    if (pages.size() != ids.size())
        return;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QList<TfrView*>& objects = pages.at(p)->Objects();
        const QList<QPair<QString, int>>& list = ids.at(p);
        if (objects.size() != list.size())
            return;
        for (qsizetype i = 0; i < objects.size(); ++i)
            if (objects.at(i)->Name != list.at(i).first)
                return;
    }
    for (qsizetype p = 0; p < pages.size(); ++p)
        for (qsizetype i = 0; i < ids.at(p).size(); ++i)
            pages.at(p)->Objects().at(i)->ObjectId = ids.at(p).at(i).second;
}

namespace {

// What the report was before a load: the engine's readers empty it on a damaged or refused file, and the designer
// must then give the user back what he had.
class ReportSnapshot {
public:
    // Must be built before the report's name is replaced by kLoading, or Restore would bring the
    // marker back as the file name.
    explicit ReportSnapshot(TfrReport& report) : m_report(report), m_fileName(report.FileName),
                                                 m_modified(report.Modified), m_ids(frDsgObjectIds(report))
    {
        QBuffer buffer(&m_template);
        buffer.open(QIODevice::WriteOnly);
        report.SaveTemplateToStream(buffer);
    }
    // The IDs can be given back only after the load, because the load is what creates the objects
    // that receive them. Name and modified flag are written last, so nothing the load does to them
    // remains. The error text is carried across, so the reason for the refusal outlives this
    // second load.
    void Restore()
    {
        QBuffer buffer(&m_template);
        buffer.open(QIODevice::ReadOnly);
        const QString error = m_report.LastErrorText;
        m_report.LoadTemplateFromStream(buffer, false);
        frDsgKeepObjectIds(m_report, m_ids);
        m_report.LastErrorText = error;
        m_report.FileName = m_fileName;
        m_report.Modified = m_modified;
    }

private:
    TfrReport& m_report;
    QByteArray m_template;
    QString m_fileName;
    bool m_modified;
    TfrDsgObjectIds m_ids;
};

// Marks the report's name before a load: the loaders name the report after the file on success and "Senza titolo"
// when a protected template was refused, without an error text.
const QString kLoading = QStringLiteral("\x01loading");

// The missing-component message is no refusal: what was read stays and is shown.
bool LoadRefused(const TfrReport& report)
{
    // The text is compared as well as the flag, so a different error still counts as a refusal
    // even when classes are missing.
    const bool missingClasses =
        frBuildFailed && report.LastErrorText == frMissingClassesMessage(frBuildErrorText);
    // The untitled name is a sign of refusal only because kLoading was set beforehand. A report
    // that was untitled before the load would otherwise look refused whenever the loader left its
    // name alone.
    return (!report.LastErrorText.isEmpty() && !missingClasses) || report.FileName == frLoadEngineString(55209);
}

void ShowFailure(TfrReport* report, const std::exception& e)
{
    const auto* ex = dynamic_cast<const Exception*>(&e);
    frShowMessage(report, ex ? ex->Message() : QString::fromUtf8(e.what()), frLoadEngineString(55206),
                  MessageBoxes::Icon::Error);
}

// Without a designer component the directory keeps its last value.
void TakeTemplateDir()
{
    if (frDesignerComponent)
        frTemplateDir = frDesignerComponent->TemplateDir;
}

}  // namespace

// Open tests the filter index, counted from 1: 2 must remain the dictionary entry (.frd).
QString TfrDsgFileCommands::OpenFilter()
{
    return frLoadEngineString(55213) + QStringLiteral(" (*.frf)|*.frf|") + frLoadEngineString(55215) +
           QStringLiteral(" (*.frd)|*.frd");
}

// The order is tied to the switch in SaveAs, counted from 1: 1 report, 2 XML, 3 template, 4
// dictionary. A new entry in the middle shifts the cases there.
QString TfrDsgFileCommands::SaveFilter()
{
    return frLoadEngineString(55213) + QStringLiteral(" (*.frf)|*.frf|") + frLoadEngineString(55481) +
           QStringLiteral(" (*.fr3)|*.fr3|") + frLoadEngineString(55214) + QStringLiteral(" (*.frt)|*.frt|") +
           frLoadEngineString(55215) + QStringLiteral(" (*.frd)|*.frd");
}

// True means the caller may go on and replace the report; this includes having no report or no
// changes. After Yes the answer is that of Save, so a failed save or a cancelled save dialog also
// stops the caller and the changes stay in the report.
bool TfrDsgFileCommands::AskSave()
{
    TfrReport* report = m_host.Report();
    if (!report || !report->Modified)
        return true;
    MessageBoxes::Request r;
    r.caption = frLoadEngineString(55006);
    const QString name = m_host.FileName().isEmpty() ? frLoadEngineString(55209) : m_host.FileName();
    r.text = frLoadEngineString(55306) + u' ' + frLoadEngineString(55336) + u' ' + QFileInfo(name).fileName() + u'?';
    r.icon = MessageBoxes::Icon::Question;
    r.buttons = {MessageBoxes::mrYes, MessageBoxes::mrNo, MessageBoxes::mrCancel};
    switch (MessageBoxes::Show(r)) {
    case MessageBoxes::mrYes:
        return Save();
    case MessageBoxes::mrNo:
        return true;
    default:
        return false;
    }
}

bool TfrDsgFileCommands::NewReport()
{
    TfrReport* report = m_host.Report();
    if (!report || (frDesignerRestrictions & drNoReportNew) || !AskSave())
        return false;
    // Undo steps refer to pages by index and to objects by ID, and Clear takes those pages and
    // objects away.
    m_host.ClearUndo();
    frActiveReport = report;
    report->Clear();
    // The cleared report gets one page at once, which SelectPage(0) below relies on.
    report->Pages.Add()->CreateUniqueName();
    m_host.SelectPage(0);
    m_host.SetFileName(frLoadEngineString(55209));
    m_host.SetModified(false);
    m_host.RefreshFields();
    return true;
}

bool TfrDsgFileCommands::NewFromTemplate()
{
    TfrReport* report = m_host.Report();
    TakeTemplateDir();
    if (!report || (frDesignerRestrictions & drNoReportNew))
        return false;
    // Unsaved changes are asked about here too: the template replaces them.
    if (!AskSave())
        return false;
    QString fileName;
    if (!m_host.ChooseTemplate(fileName))
        return false;
    ReportSnapshot before(*report);
    report->FileName = kLoading;
    QStringList description;
    TfrPicture picture;
    // Nothing paints the pages while they are replaced (the password prompt runs an event loop).
    m_host.SetPainting(false);
    // The destructor turns painting on again on every way out, the early returns of a failed load
    // included.
    struct PaintAgain {
        ~PaintAgain() { host.SetPainting(true); }
        TfrDsgFileHost& host;
    } paintAgain{m_host};
    try {
        report->LoadTemplateWithDescription(fileName, description, true, picture);
    } catch (const std::exception& e) {
        before.Restore();
        m_host.ReportReloaded();
        ShowFailure(report, e);
        return false;
    }
    if (LoadRefused(*report)) {
        before.Restore();
        m_host.ReportReloaded();
        return false;
    }
    // The report must not keep the template's name: with the untitled name, Save goes to SaveAs
    // instead of writing over the template. LoadRefused has to be asked before this line, since it
    // takes that same name for a refusal.
    report->FileName = frLoadEngineString(55209);
    m_host.ClearUndo();
    m_host.SetFileName(frLoadEngineString(55209));
    m_host.SelectPage(0);
    return true;
}

bool TfrDsgFileCommands::Open()
{
    TfrReport* report = m_host.Report();
    if (!report || (frDesignerRestrictions & drNoReportOpen) || !AskSave())
        return false;
    m_host.SetPainting(false);
    bool opened = true;
    QString reportName;
    try {
        if (frDesignerComponent && frDesignerComponent->OnLoadReport) {
            // Cleared so that a text found after the handler comes from this load and not from an
            // earlier one.
            report->LastErrorText.clear();
            ReportSnapshot before(*report);
            frDesignerComponent->OnLoadReport(report, reportName, opened);
            if (opened && !report->LastErrorText.isEmpty()) {
                before.Restore();
                m_host.ReportReloaded();
                opened = false;
            }
        } else {
            int filterIndex = 1;
            const QString dir = frDesignerComponent ? frDesignerComponent->OpenDir : QString();
            opened = m_host.OpenDialog(OpenFilter(), dir, reportName, filterIndex);
            if (opened && filterIndex == 2) {
                // A dictionary alone: what a damaged file leaves empty is given back.
                QByteArray old;
                QBuffer out(&old);
                out.open(QIODevice::WriteOnly);
                report->Dictionary->SaveToStream(out);
                try {
                    report->Dictionary->LoadFromFile(reportName);
                } catch (...) {
                    QBuffer in(&old);
                    in.open(QIODevice::ReadOnly);
                    report->Dictionary->LoadFromStream(in);
                    throw;
                }
                // The report now differs from its file: closing must ask.
                m_host.SetModified(true);
                // Only the dictionary was replaced, so the command ends as not opened: file name,
                // undo steps and the modified flag just set all stay.
                opened = false;
            } else if (opened && QFileInfo(reportName).isFile() && QFileInfo(reportName).size() == 0) {
                // An empty file holds no template: the engine's reader would leave the report as it is, and the
                // designer would take the file's name for it.
                frShowMessage(report, frLoadEngineString(55345), frLoadEngineString(55206),
                              MessageBoxes::Icon::Error);
                opened = false;
            } else if (opened) {
                ReportSnapshot before(*report);
                report->FileName = kLoading;
                if (!report->LoadTemplateFromFile(reportName)) {
                    before.Restore();
                    m_host.ReportReloaded();
                    frShowMessage(report, QStringLiteral("%1: file non trovato").arg(reportName),
                                  frLoadEngineString(55206), MessageBoxes::Icon::Error);
                    opened = false;
                } else if (LoadRefused(*report)) {
                    before.Restore();
                    m_host.ReportReloaded();
                    opened = false;
                }
            }
        }
    } catch (const std::exception& e) {
        m_host.SetPainting(true);
        ShowFailure(report, e);
        return false;
    }
    m_host.SetPainting(true);
    // Name, undo steps and selected page change only after a successful load; a cancelled or
    // refused one leaves them to the report still shown.
    if (!opened)
        return false;
    m_host.ClearUndo();
    m_host.SetFileName(reportName);
    m_host.SetModified(false);
    m_host.SelectPage(0);
    m_host.RefreshFields();
    return true;
}

// The suffix is compared without regard to case, so "a.FR3" is written as XML, while "a.frf" or a
// name without a suffix takes the other format. The result is always true; a failure can reach
// Save only as an exception.
bool TfrDsgFileCommands::SaveInFormatOf(const QString& fileName)
{
    TfrReport* report = m_host.Report();
    // The current name says the format: a name saved as XML text stays XML text.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("fr3"), Qt::CaseInsensitive) == 0)
        report->SaveTemplateAsXml(fileName);
    else
        report->SaveTemplateToFile(fileName);
    return true;
}

bool TfrDsgFileCommands::Save()
{
    TfrReport* report = m_host.Report();
    if (!report || (frDesignerRestrictions & drNoReportSave))
        return false;
    const QString current = m_host.FileName();
    if (current.isEmpty() || current == frLoadEngineString(55209))
        return SaveAs();
    try {
        if (frDesignerComponent && frDesignerComponent->OnSaveReport) {
            bool saved = true;
            QString name = current;
            // The third argument tells the handler which command runs: false for Save, true for
            // SaveAs. Only SaveAs takes over a name the handler has changed.
            frDesignerComponent->OnSaveReport(report, name, false, saved);
            if (!saved)
                return false;
        } else {
            SaveInFormatOf(current);
        }
    } catch (const std::exception& e) {
        ShowFailure(report, e);
        return false;
    }
    m_host.SetModified(false);
    return true;
}

bool TfrDsgFileCommands::SaveAs()
{
    TfrReport* report = m_host.Report();
    if (!report || (frDesignerRestrictions & drNoReportSave))
        return false;
    // Set only where the report itself was written; it decides both the result and whether the
    // modified flag is cleared.
    bool done = false;
    try {
        if (frDesignerComponent && frDesignerComponent->OnSaveReport) {
            bool saved = true;
            QString name = m_host.FileName();
            frDesignerComponent->OnSaveReport(report, name, true, saved);
            if (saved) {
                m_host.SetFileName(name);
                done = true;
            }
        } else {
            QString name = m_host.FileName();
            int filterIndex = 1;
            const QString dir = frDesignerComponent ? frDesignerComponent->SaveDir : QString();
            if (!m_host.SaveDialog(SaveFilter(), dir, name, filterIndex))
                return false;
            switch (filterIndex) {
            case 2:
                // The extension follows the chosen filter, not what was typed, because a later
                // Save picks the format by the suffix alone.
                name = frChangeFileExt(name, QStringLiteral(".fr3"));
                report->SaveTemplateAsXml(name);
                m_host.SetFileName(name);
                done = true;
                break;
            case 3: {
                TakeTemplateDir();
                // Only ".frt" files are offered by the template chooser.
                name = frChangeFileExt(name, QStringLiteral(".frt"));
                // With a template directory set, the folder chosen in the dialog is dropped:
                // "/a/x.frt" and the directory "/t" give "/t/x.frt".
                if (!frTemplateDir.isEmpty())
                    name = QDir(frTemplateDir).filePath(QFileInfo(name).fileName());
                QStringList description;
                TfrPicture picture;
                // When the description is refused nothing is written and the report stays
                // modified. After a template is saved the host keeps its former file name, so the
                // next Save does not go to the template.
                if (m_host.DescribeTemplate(description, picture)) {
                    report->SaveTemplateWithDescription(name, description, picture);
                    done = true;
                }
                break;
            }
            // A dictionary is only part of the report, so done stays false: the report still
            // counts as modified, and a command that came here through AskSave does not go on.
            case 4:
                report->Dictionary->SaveToFile(frChangeFileExt(name, QStringLiteral(".frd")));
                break;
            default:
                name = frChangeFileExt(name, QStringLiteral(".frf"));
                report->SaveTemplateToFile(name);
                m_host.SetFileName(name);
                done = true;
                break;
            }
        }
    } catch (const std::exception& e) {
        ShowFailure(report, e);
        return false;
    }
    if (done)
        m_host.SetModified(false);
    return done;
}
