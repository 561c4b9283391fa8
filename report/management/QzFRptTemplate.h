#pragma once
// The report dialog of the report tree: a new report (from nothing, from a ".frf" file or as a copy of another), a
// new name or new contents, or the deletion of the selected report, written through a framework query collection.
// Contents are bytes; no contents (nullopt) leaves the blob Null on insert and untouched on edit. Each variant
// releases the dialog and gives the focus back to the tree on every path, and says whether it changed something.
#include "framework/QzFOkCancDlg.h"

#include <QByteArray>

#include <optional>

class QLabel;
class QTreeWidgetItem;
class TQzDBEdit;
class TQzDataSource;
class TQzQueryCollection;
class TQzRptTreeView;
struct TQzQueryProp;

class TfmQzRptTemplate : public TfmQzOkCancDlg {
    Q_OBJECT
public:
    using TContents = std::optional<QByteArray>;

    explicit TfmQzRptTemplate(QObject* owner = nullptr);
    ~TfmQzRptTemplate() override;

    TQzQueryCollection* xqcRptTemplate;
    TQzDataSource* dsRptTemplate;
    QLabel* laDesc;
    TQzDBEdit* edDesc;

    // A template while templates are editable, else a custom report, in the folder of the selected node.
    static bool NewReport(int folderId, const QString& name, TQzRptTreeView* tree, const TContents& report = {},
                          const TContents& dictionary = {});
    // A copy of the selected report: a template stays a template unless templates are read-only (then it becomes
    // a custom report of it); a custom report becomes another custom report of the same template.
    static bool CloneReport(int folderId, int reportId, TQzRptTreeView* tree);
    // The name of the selected report and, when given, its contents.
    static bool EditReport(int reportId, const TContents& report, TQzRptTreeView* tree,
                           const TContents& dictionary = {});
    // After the framework's confirmation; a database refusal (a template custom reports derive from) propagates
    // and leaves the tree.
    static bool DeleteReport(int reportId, TQzRptTreeView* tree);

    int Kind() const { return m_kind; }
    bool Custom() const { return m_custom; }
    // Each reconfigures the collection: its command, edited field, insert and delete statements.
    void SetKind(int kind);
    void SetCustom(bool custom);

    int ReportId = 0;
    int ParentTemplateId = 0;
    bool Deleted = false;
    int FolderId = 0;
    QString ReportName;
    TContents Report;
    TContents Dictionary;

private:
    void Configure();
    void Open(int reportId);
    // The collection set up for the kind of the node (a custom report for kind 5); the kind.
    int TakeKindOf(const QTreeWidgetItem* node);
    void BeforeExec(TQzQueryProp& prop, bool& autoFill, bool& canContinue);
    void AfterExec(TQzQueryProp& prop);
    // Inserts the row (the dialog shown with the name) and adds its node; the road of NewReport and CloneReport.
    static bool InsertReport(TfmQzRptTemplate& dialog, TQzRptTreeView* tree);

    int m_kind = -1;
    bool m_custom = true;
};
