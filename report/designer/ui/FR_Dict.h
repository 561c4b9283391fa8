#pragma once
// The data dictionary editor: the variables with their categories and values, the aliases of data sets and
// fields, and the aliases of band data sources, each edited on a working copy that reaches the dictionary on OK.
#include "report/designer/ui/FR_DsgDialog.h"
#include "report/engine/core/FR_Pars.h"

class QAction;
class QMimeData;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrReport;

// An item dragged between a list and a tree of the dictionary editor: the data is the name of the widget it
// leaves.
inline constexpr char frDictItemMimeType[] = "application/x-tervalis-dict-item";

class TfrDictForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrDictForm(QWidget* parent = nullptr);

    // Tree icons (the node's kind).
    enum { icNone = 0, icDataSet = 1, icField = 2, icExcluded = 4, icCategory = 5, icVariable = 6, icBandSource = 7 };

    QTabWidget* PageControl1 = nullptr;
    // Variables.
    QTreeWidget* VarTree = nullptr;
    QComboBox* ValCombo = nullptr;
    QListWidget* ValList = nullptr;
    QCheckBox* ExprCB = nullptr;
    QLineEdit* ExprEdit = nullptr;
    QAction* ExprEditBtn = nullptr;
    QToolButton *NewCategoryBtn, *NewVarBtn, *EditBtn, *DelBtn, *EditListBtn;
    // Field aliases.
    QListWidget* AllTablesLB = nullptr;
    QTreeWidget* FieldAliasesTree = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CB1 = nullptr;
    QToolButton *frSpeedButton1, *frSpeedButton2, *frSpeedButton3, *frSpeedButton4;
    // Band data sources.
    QListWidget* AllBandsLB = nullptr;
    QTreeWidget* BandDSTree = nullptr;
    QLineEdit* Edit2 = nullptr;
    QToolButton *frSpeedButton5, *frSpeedButton6, *frSpeedButton7, *frSpeedButton8;

    TfrReport* EditedReport = nullptr;
    // The working copies, from show to the end of the run.
    TfrVariables Vars, FieldAliases, BandSources;

    // Edits EditedReport's dictionary; the modal result.
    int ShowModal();

    // The variables tab.
    void FillVarTree();
    void NewCategory();
    void NewVariable();
    void DeleteNode();
    void EditList();
    void ValComboClick();
    void ValListClick();
    // The field-aliases tab.
    void FillFieldAliases();
    void ExpandDataSetNode(QTreeWidgetItem* node);
    void MoveToTree(QListWidget* list, QTreeWidget* tree, bool all);
    void MoveBack(QListWidget* list, QTreeWidget* tree);
    void MoveAllBack(QListWidget* list, QTreeWidget* tree);
    void ExcludeToggled(bool excluded);
    // Stores a modified alias edit for its node.
    void StoreAlias(QTreeWidget* tree);
    // The band-sources tab.
    void FillBandSources();

    static int Icon(const QTreeWidgetItem* node);

    // Drag and drop between a tab's list and its tree, as ">" and "<": whether `target` takes what `data` carries,
    // and the move itself on the drop.
    bool AcceptsDrop(const QWidget* target, const QMimeData* data) const;
    bool Drop(QWidget* target, const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool CanClose() override;

private:
    void VarTreeChange(QTreeWidgetItem* node);
    void VarTreeEdited(QTreeWidgetItem* node);
    void ShowValue(const QString& value);
    void ExprCBClick(bool checked);
    void StoreExpression();
    void AliasNodeChanged(QTreeWidget* tree);
    QTreeWidgetItem* AddAliasNode(QTreeWidget* tree, const QString& name, const QString& alias, int icon);
    QString FieldKey(QTreeWidgetItem* node) const;
    QStringList m_valItems;  // data sets of the value combo
    QTreeWidgetItem* m_exprNode = nullptr;
    QTreeWidgetItem* m_aliasNode[2] = {};
    bool m_aliasModified[2] = {};
    bool m_busy = false;
    bool m_placeholder = false;
};

// The dictionary editor on a report; true on OK.
bool frEditDictionary(TfrReport* report, QWidget* parent = nullptr);
