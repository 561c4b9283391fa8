#pragma once
// The report data module of the reports kept in the database: a template (kind 4) carries its template and its
// dictionary, a custom report (kind 5) only its template and borrows its template's dictionary. The module loads
// one into its report, previews, designs (saving back from the designer), prints it, exchanges it with a ".frf"
// file and runs the record selection when a report begins. Templates and dictionaries stay bytes from the blob to
// the engine and back.
#include "platform/sql/SQLConnection.h"

#include <QObject>
#include <QPointer>
#include <QString>

class TQzRptTreeView;
class TQzfrReport;
class TSQLQuery;
class TfrDesigner;
class TfrReport;

class TdmQzRptFR : public QObject {
    Q_OBJECT
public:
    explicit TdmQzRptFR(QObject* owner = nullptr);
    ~TdmQzRptFR() override;

    TQzfrReport* frReport;
    TSQLQuery* qquLoadReport;
    TSQLQuery* qquSaveReport;
    // The process's designer component, shared by every module: the first module makes it (unless the program
    // has one), the last frees it.
    static TfrDesigner* frDesigner();

    TSQLConnection* Connection() const { return m_connection; }
    void SetConnection(TSQLConnection* connection);
    int ReportKind() const { return m_reportKind; }
    // Sets the queries of the kind (4 template, 5 custom; others leave them) and the designer restrictions.
    void SetReportKind(int kind);
    int CurrentReportId() const { return m_currentReportId; }

    // Loads the report of that id (of the current kind) with its dictionary; false when no row has the id or the
    // engine refuses the stored template (it has said why). Database errors propagate.
    bool LoadReport(int id);
    // Each loads the report first and does nothing more when that fails; true when it ran.
    bool PreviewReport(int id, int kind);
    bool DesignReport(int id, int kind);
    bool PrintReport(int id, int kind);
    // Writes the template to a ".frf" file chosen by the user; false when cancelled.
    bool ExportFrf(int id, int kind);
    // Reads a ".frf" file: a new report in the folder (target id 0 or less) or, confirmed, the contents of the
    // report `targetId`. False when cancelled or the file is refused.
    bool ImportFrf(int targetId, int folderId, TQzRptTreeView* tree);

    // The designer's save: "save as" is refused; otherwise the template (and, for a template, its dictionary)
    // goes back to the row being designed.
    void SaveReport(TfrReport* report, QString& reportName, bool saveAs, bool& saved);
    // Before a report is built: the selection of the first master band over a framework record source; any answer
    // but OK ends the build silently.
    void BeginDoc();

private:
    QPointer<TSQLConnection> m_connection;
    int m_reportKind = -1;
    int m_currentReportId = 0;
};
