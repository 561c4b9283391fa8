#pragma once
// The framework's tree view: its contents come from a fill step that a descendant supplies, between two
// notifications, and F5 refreshes it. Report management derives its report tree from it and enters a factory for
// that tree here, so the command framework can make one without linking report management.
#include <QTreeWidget>

#include <functional>

class QKeyEvent;
class QMouseEvent;
class TQzAttReport;

class TQzCustomTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TQzCustomTreeView(QWidget* parent = nullptr);
    ~TQzCustomTreeView() override;

    // Sender: the tree; node: the node selected at that moment, none when nothing is selected.
    using TQzTVRefreshEvent = std::function<void(QObject* sender, QTreeWidgetItem* node)>;
    TQzTVRefreshEvent BeforeRefresh;
    TQzTVRefreshEvent AfterRefresh;
    // The tree's double click (sender: the tree).
    std::function<void(QObject* sender)> OnDblClick;

    // DoBeforeRefresh, FillTree, DoAfterRefresh; an exception skips the later steps.
    void Refresh();
    // The selected node: the current item while it is selected, none otherwise.
    QTreeWidgetItem* Selected() const;

    virtual void DoAfterRefresh();
    virtual void DoBeforeRefresh();
    virtual void FillTree() = 0;
    // Selects the first node with that data and kind (report management's tree); nothing here.
    virtual void SelectNode(const QVariant& data, int kind);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class TQzTreeView : public TQzCustomTreeView {
    Q_OBJECT
public:
    explicit TQzTreeView(QWidget* parent = nullptr);
    void FillTree() override {}
};

// What the command framework asks of the report tree of a report activation.
class TQzRptTreeViewIntf : public TQzTreeView {
    Q_OBJECT
public:
    explicit TQzRptTreeViewIntf(QWidget* parent = nullptr) : TQzTreeView(parent) {}
    // The activation whose events the tree fires around its actions.
    virtual void SetActivation(TQzAttReport* activation) = 0;
    // Stores the application code and reloads the tree.
    virtual void SetCodAppl(const QString& code) = 0;
};

// Makes a report tree without owner; report management enters it when its library starts.
using TQzRptTreeFactory = std::function<TQzRptTreeViewIntf*()>;
void QzSetRptTreeFactory(TQzRptTreeFactory factory);
// A new report tree; none while no factory is entered.
TQzRptTreeViewIntf* QzCreateRptTreeView();
