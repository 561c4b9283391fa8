#pragma once
// The parameter editor "Impostazione parametri": the category tree on the left, the work space with one control per
// parameter of the chosen category and the help box on the right. Its manager builds the controls and takes their
// values; OK and Apply save them into the database.
#include "framework/QzFOkCancApplyDlg.h"

class QAction;
class QPlainTextEdit;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class TQzParamManager;
struct TQzCategNode;

class TfmQzParams : public TfmQzOkCancApplyDlg {
    Q_OBJECT
public:
    explicit TfmQzParams(TQzParamManager* manager, QObject* owner = nullptr);
    ~TfmQzParams() override;

    QTreeWidget* tvCategories;
    QScrollArea* sbWorkSpace;
    QPlainTextEdit* meHelp;
    QAction* acPrevCategory;  // "Categoria precedente", Ctrl+Alt+Up
    QAction* acNextCategory;  // "Categoria successiva", Ctrl+Alt+Down

    TQzParamManager* Manager() const { return m_manager; }

    // A node's data (application code, category name), kept by the node itself; false for a node without.
    static void SetNodeData(QTreeWidgetItem* item, const TQzCategNode& node);
    static bool NodeData(const QTreeWidgetItem* item, TQzCategNode& node);

    // The controls of the work space freed.
    void ClearWorkspace();

    // The manager saves the values (the controls' first).
    void Apply() override;
    // Each show: empty help, Apply disabled.
    void FormShow() override;
    // Closing hides the window and frees the work-space controls.
    void FormClose(TCloseAction& action) override;

private:
    // A node chosen by mouse or keys: its parameters' controls, the first of them focused. A value the category
    // being left refuses keeps that category.
    void NodeSelected(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void StepCategory(bool forward);

    TQzParamManager* m_manager;
};
