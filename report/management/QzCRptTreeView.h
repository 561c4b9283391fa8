#pragma once
// The framework's tree of the reports kept in the database: the folders of one application, nested, with their
// templates and custom reports. Its commands (pop-up menu, double click, drag and drop) run through its data
// module, and the command that owns the tree may veto and follow each of them.
#include "framework/QzCTreeView.h"

#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

#include <memory>

class QMenu;
class TImageList;
class TSQLConnection;
class TSQLQuery;
class TdmQzRptTreeView;

// Moves a report to another folder.
class TQzRptChangeFolder {
public:
    explicit TQzRptChangeFolder(TSQLConnection* connection);
    ~TQzRptChangeFolder();

    // The report kind (template or custom report) chooses the table; another kind changes nothing.
    void SetKind(int kind);
    // Whether a row changed.
    bool Move(int reportId, int folderId);

private:
    std::unique_ptr<TSQLQuery> m_query;
};

class TQzRptTreeView : public TQzRptTreeViewIntf {
    Q_OBJECT
public:
    explicit TQzRptTreeView(QWidget* parent = nullptr);
    ~TQzRptTreeView() override;

    QString CodAppl() const { return m_codAppl; }
    // Stores the code, hands it to the module and refreshes.
    void SetCodAppl(const QString& code) override;
    // Templates cannot be changed, only custom reports; a fill turns it off. The commands follow it at the next
    // change of the selected node.
    bool TemplateReadOnly = true;
    TQzAttReport* Activation() const;
    void SetActivation(TQzAttReport* activation) override;
    // The veto index of the command being run, for the owning command's before-event.
    int ActionIndex() const { return m_actionIndex; }
    void SetActionIndex(int index) { m_actionIndex = index; }

    TdmQzRptTreeView* Module() const { return m_module; }
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);
    TImageList* Images() const;
    void SetImages(TImageList* images);
    // The image of a node kind: the image list's image of that index.
    QIcon KindIcon(int kind) const;

    void FillTree() override;
    // The first node with that id and kind becomes the selected one and is scrolled into view; none: no selection.
    void SelectNode(const QVariant& data, int kind) override;
    // The node being dragged: the last node clicked with the left button, until a drag of it is refused.
    QTreeWidgetItem* DragNode() const { return itemFromIndex(m_dragNode); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool CanDrag(const QTreeWidgetItem* node) const;
    bool AcceptsDrop(const QTreeWidgetItem* target) const;
    // Moves the dragged report into the target folder; whether its row moved.
    bool DropOn(const QPersistentModelIndex& targetIndex);
    void NodeExpanded(QTreeWidgetItem* node, bool expanded);
    QString ExpansionState() const;
    void RestoreExpansion(const QString& state);

    TdmQzRptTreeView* m_module = nullptr;
    std::unique_ptr<TQzRptChangeFolder> m_changeFolder;
    QPointer<TQzAttReport> m_activation;
    QPointer<QMenu> m_popupMenu;
    QPointer<TImageList> m_images;
    QList<QIcon> m_icons;
    QPersistentModelIndex m_dragNode;
    QString m_codAppl;
    bool m_restoring = false;
    int m_actionIndex = -1;
};
