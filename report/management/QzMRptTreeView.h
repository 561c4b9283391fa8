#pragma once
// The report tree's data module: the two queries that fill the tree, the ten report commands with their pop-up
// menu and images, and the report data module the commands run on. Every command runs through Execute: the
// user's profile, the owning command's veto, the operation, the owning command's notification.
#include "platform/DataModule.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTreeWidgetItem;
class TActionList;
class TImageList;
class TQzRptTreeView;
class TSQLConnection;
class TSQLQuery;
class TdmQzRptFR;

class TdmQzRptTreeView : public TDataModule {
    Q_OBJECT
public:
    // The commands in list order; the index is also the veto index the owning command reads from the tree.
    enum TRptTreeAction {
        raPreview, raModify, raPrint, raClone, raDelete, raRename, raNewFolder, raNewReport, raImport, raExport,
        raCount
    };

    explicit TdmQzRptTreeView(QObject* owner = nullptr);
    ~TdmQzRptTreeView() override;

    TSQLQuery* qquReportsTree = nullptr;
    TSQLQuery* qquReports = nullptr;
    TActionList* alRptTreeView = nullptr;
    QAction* acPreview = nullptr;
    QAction* acModify = nullptr;
    QAction* acPrint = nullptr;
    QAction* acClone = nullptr;
    QAction* acDelete = nullptr;
    QAction* acRename = nullptr;
    QAction* acNewFolder = nullptr;
    QAction* acNewReport = nullptr;
    QAction* acImport = nullptr;
    QAction* acExport = nullptr;
    // A menu is a widget: the module owns it without being its parent.
    QMenu* puRptTreeView = nullptr;
    TImageList* ilRptTreeView = nullptr;
    TdmQzRptFR* dmRptFR = nullptr;

    TSQLConnection* Connection() const;
    // The queries and the report data module use it.
    void SetConnection(TSQLConnection* connection);
    TQzRptTreeView* Tree() const;
    void SetTree(TQzRptTreeView* tree);
    QString CodAppl() const { return m_codAppl; }
    void SetCodAppl(const QString& code) { m_codAppl = code; }

    QAction* Action(int index) const;
    // The profile bits a user needs for the command.
    static int ProfileMask(int index);

    // Replaces the tree's nodes with the application's folders and their reports. EQzError without an
    // application code or without a connection.
    void FillTree();
    // Enabling and visibility for the node (none: nothing selected).
    void UpdateActions(QTreeWidgetItem* node);
    // Runs the command on the selected node; database errors reach the caller.
    void Execute(int index);
    // Runs `operation` under the command's checks: the user's profile for it, the owning command's veto (reading
    // the command's index from the tree), then, when the operation changed or did something, the owning command's
    // notification. A report moved by drag and drop goes through here as "Rinomina...".
    void RunCommand(int index, const std::function<bool()>& operation);

private:
    // The command's own work; whether it changed or did something.
    bool RunOperation(int index, QTreeWidgetItem* node);
    void FillReports();

    QPointer<TSQLConnection> m_connection;
    QPointer<TQzRptTreeView> m_tree;
    QString m_codAppl;
    std::unique_ptr<QMenu> m_menu;
};
