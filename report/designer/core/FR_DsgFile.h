#pragma once
// The designer's commands on the report file: new (empty or from a template), open, save and save as. They need no
// window: the designer hands in its state and its dialogs through TfrDsgFileHost, so the rules (the save prompt,
// the handlers of the designer component, what a failed open or save leaves) are tested without one.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TfrPicture;
class TfrReport;

// The folder the template chooser lists and ".frt" files are saved to; the designer component's TemplateDir is
// copied here before either. Emptied by the designer core's stop.
extern QString frTemplateDir;

// The names and IDs of every page's objects, page by page. A template read back into the report (after a build, or
// after a refused load) gives the same objects in the same places as new ones: taking the IDs they had keeps the
// undo steps, which find their objects by ID. Nothing is taken when the report read back differs.
using TfrDsgObjectIds = QList<QList<QPair<QString, int>>>;
TfrDsgObjectIds frDsgObjectIds(const TfrReport& report);
void frDsgKeepObjectIds(TfrReport& report, const TfrDsgObjectIds& ids);

class TfrDsgFileHost {
public:
    virtual ~TfrDsgFileHost() = default;
    virtual TfrReport* Report() = 0;
    // The report's file name as the designer knows it (shown in its caption).
    virtual QString FileName() = 0;
    virtual void SetFileName(const QString& name) = 0;
    virtual void SetModified(bool value) = 0;
    virtual void ClearUndo() = 0;
    virtual void SelectPage(int index) = 0;
    virtual void SetPainting(bool on) { (void)on; }
    // The report was read back after a failed load: its objects are new ones, so the page is shown again.
    virtual void ReportReloaded() {}
    virtual void RefreshFields() {}
    // The file dialogs: a filter in "text|mask|text|mask" form, the initial folder, the proposed name; the index
    // of the chosen filter counts from 1. True when confirmed.
    virtual bool OpenDialog(const QString& filter, const QString& dir, QString& fileName, int& filterIndex) = 0;
    virtual bool SaveDialog(const QString& filter, const QString& dir, QString& fileName, int& filterIndex) = 0;
    // The template chooser on the folder: the chosen ".frt" file.
    virtual bool ChooseTemplate(QString& fileName) = 0;
    // The description and picture of a template being saved.
    virtual bool DescribeTemplate(QStringList& description, TfrPicture& picture) = 0;
};

// The designer's file commands over one host. Each returns whether it did its work.
class TfrDsgFileCommands {
public:
    explicit TfrDsgFileCommands(TfrDsgFileHost& host) : m_host(host) {}

    // When the report is modified: "Salva modifiche a NAME?" with yes, no, cancel. False stops the command
    // (cancel, or yes and the save was not done).
    bool AskSave();
    bool NewReport();
    bool NewFromTemplate();
    bool Open();
    bool Save();
    bool SaveAs();

    // The filters of the two file dialogs.
    static QString OpenFilter();
    static QString SaveFilter();

private:
    bool SaveInFormatOf(const QString& fileName);
    TfrDsgFileHost& m_host;
};
