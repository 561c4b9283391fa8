/*
 * Runs the dialog that edits a report's data dictionary: variables in categories, data set and
 * field aliases, and band data sources. ShowModal copies the three entry lists into Vars,
 * FieldAliases and BandSources, the controls change only these copies, and OK assigns them back.
 * Trees and lists are views of the copies, so each edit has to change both. Text typed in an edit
 * box belongs to a remembered node (m_exprNode, m_aliasNode) and is stored before another node
 * takes the box. m_busy is set while code changes the controls, so that their signals are not
 * taken for user edits.
 */
#include "report/designer/ui/FR_Dict.h"

#include "platform/MessageBox.h"
#include "platform/Variant.h"
#include "platform/data/DataSet.h"
#include "report/designer/core/FR_DictCore.h"
#include "report/designer/core/FR_ExprCore.h"
#include "report/designer/ui/FR_Expr.h"
#include "report/designer/ui/FR_Vared.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBRel.h"
#include "report/engine/core/FR_DSet.h"
#include "report/engine/core/FR_Utils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDictIconRole = Qt::UserRole;
// The name as last accepted. VarTreeEdited needs it, because the node's text has already changed
// when itemChanged arrives.
constexpr int kDictNameRole = Qt::UserRole + 1;

QToolButton* DictTool(QWidget* parent, const char* name, const QString& text, int hint = 0)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    if (hint)
        b->setToolTip(frDsgText(hint));
    return b;
}

// The drag and drop of the alias tabs: an item carries the name of the widget it leaves, the form decides whether
// the target takes it. Copy is the action, so that the view the drag leaves never removes rows itself.
template <class View>
class DictDragView : public View {
public:
    DictDragView(TfrDictForm* form, QWidget* parent) : View(parent), m_form(form)
    {
        this->setDragEnabled(true);
        this->setAcceptDrops(true);
        this->setDragDropMode(QAbstractItemView::DragDrop);
        this->setDefaultDropAction(Qt::CopyAction);
    }

protected:
    QStringList mimeTypes() const override { return {QString::fromLatin1(frDictItemMimeType)}; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    void dragEnterEvent(QDragEnterEvent* event) override { Answer(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { Answer(event); }
    void dropEvent(QDropEvent* event) override
    {
        if (m_form->Drop(this, event->mimeData())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
    // The data names only the source widget; which rows move is read from that widget's selection
    // or current node at the drop. The name has to equal the objectName that AcceptsDrop compares.
    // The caller takes over the returned object.
    QMimeData* Carrying() const
    {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(frDictItemMimeType), this->objectName().toUtf8());
        return data;
    }

private:
    void Answer(QDropEvent* event)
    {
        if (m_form->AcceptsDrop(this, event->mimeData())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
    TfrDictForm* m_form;
};

class DictList : public DictDragView<QListWidget> {
public:
    using DictDragView::DictDragView;

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        // With a null result the view starts no drag.
        return items.isEmpty() ? nullptr : Carrying();
    }
};

class DictTree : public DictDragView<QTreeWidget> {
public:
    using DictDragView::DictDragView;

protected:
    // Only a data set or a band data source goes back to the list.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        for (const QTreeWidgetItem* item : items) {
            const int icon = TfrDictForm::Icon(item);
            if (icon == TfrDictForm::icDataSet || icon == TfrDictForm::icBandSource)
                return Carrying();
        }
        return nullptr;
    }
};

// Setting the data of a node that is already in a tree emits itemChanged, so callers working on
// VarTree set m_busy around this call.
QTreeWidgetItem* DictNode(QTreeWidgetItem* parent, const QString& text, int icon)
{
    auto* node = new QTreeWidgetItem(parent, {text});
    node->setData(0, kDictIconRole, icon);
    node->setData(0, kDictNameRole, text);
    return node;
}

QStringList DictComponents(const QMetaObject& cls)
{
    QStringList names;
    frListComponentsOfClass(frActiveReport ? frActiveReport->parent() : nullptr, cls, names);
    names.sort();
    return names;
}

}  // namespace

int TfrDictForm::Icon(const QTreeWidgetItem* node)
{
    // A missing node gives -1, so handlers such as ValListClick and MoveBack can compare the kind
    // without testing for null first.
    return node ? node->data(0, kDictIconRole).toInt() : -1;
}

TfrDictForm::TfrDictForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frDictForm"));
    setWindowTitle(frDsgText(53340));
    setSizeGripEnabled(true);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // ---- variables
    auto* vars = new QWidget;
    VarTree = new QTreeWidget(vars);
    VarTree->setObjectName(QStringLiteral("VarTree"));
    VarTree->setHeaderHidden(true);
    // Only the edit key starts editing by itself; a double-click does not. The edit button and
    // Enter get there through editItem.
    VarTree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    VarTree->installEventFilter(this);
    auto* varLabel = new QLabel(frDsgText(53344), vars);
    varLabel->setBuddy(VarTree);
    NewCategoryBtn = DictTool(vars, "NewCategoryBtn", QStringLiteral("C+"), 53347);
    NewVarBtn = DictTool(vars, "NewVarBtn", QStringLiteral("V+"), 53348);
    EditBtn = DictTool(vars, "EditBtn", QStringLiteral("✎"), 53349);
    DelBtn = DictTool(vars, "DelBtn", QStringLiteral("✕"), 53350);
    EditListBtn = DictTool(vars, "EditListBtn", QStringLiteral("☰"), 53351);
    auto* valLabel = new QLabel(frDsgText(53345), vars);
    ValCombo = new QComboBox(vars);
    ValCombo->setObjectName(QStringLiteral("ValCombo"));
    valLabel->setBuddy(ValCombo);
    ValList = new QListWidget(vars);
    ValList->setObjectName(QStringLiteral("ValList"));
    ExprCB = new QCheckBox(frDsgText(53346), vars);
    ExprCB->setObjectName(QStringLiteral("ExprCB"));
    ExprEdit = new QLineEdit(vars);
    ExprEdit->setObjectName(QStringLiteral("ExprEdit"));
    ExprEdit->installEventFilter(this);
    // The builder works on a copy of the text. setText does not emit editingFinished, so the
    // accepted expression has to be stored by hand.
    ExprEditBtn = frAddEditButton(ExprEdit, frDsgText(53575), [this] {
        QString text = ExprEdit->text();
        if (frRunExpressionBuilder(this, text)) {
            ExprEdit->setText(text);
            StoreExpression();
        }
    });
    auto* varButtons = new QHBoxLayout;
    for (QToolButton* b : {NewCategoryBtn, NewVarBtn, EditBtn, DelBtn, EditListBtn})
        varButtons->addWidget(b);
    varButtons->addStretch(1);
    auto* varLeft = new QVBoxLayout;
    varLeft->addWidget(varLabel);
    varLeft->addWidget(VarTree, 1);
    varLeft->addLayout(varButtons);
    auto* varRight = new QVBoxLayout;
    varRight->addWidget(valLabel);
    varRight->addWidget(ValCombo);
    varRight->addWidget(ValList, 1);
    varRight->addWidget(ExprCB);
    varRight->addWidget(ExprEdit);
    auto* varLayout = new QHBoxLayout(vars);
    varLayout->addLayout(varLeft, 1);
    varLayout->addLayout(varRight, 1);
    PageControl1->addTab(vars, frDsgText(53341));

    connect(VarTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { VarTreeChange(node); });
    connect(VarTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) { VarTreeEdited(node); });
    // activated comes from the user only. Code that sets the index, in ShowModal and ShowValue,
    // therefore calls ValComboClick itself.
    connect(ValCombo, &QComboBox::activated, this, [this] { ValComboClick(); });
    // setCurrentRow does not emit itemClicked, which lets ShowValue select a row without storing a
    // value.
    connect(ValList, &QListWidget::itemClicked, this, [this] { ValListClick(); });
    // toggled is also emitted when code calls setChecked, so such calls are covered by m_busy or a
    // signal blocker.
    connect(ExprCB, &QCheckBox::toggled, this, [this](bool on) { ExprCBClick(on); });
    connect(ExprEdit, &QLineEdit::editingFinished, this, [this] { StoreExpression(); });
    connect(NewCategoryBtn, &QToolButton::clicked, this, [this] { NewCategory(); });
    connect(NewVarBtn, &QToolButton::clicked, this, [this] { NewVariable(); });
    connect(EditBtn, &QToolButton::clicked, this, [this] {
        if (VarTree->currentItem() && !m_placeholder)
            VarTree->editItem(VarTree->currentItem());
    });
    connect(DelBtn, &QToolButton::clicked, this, [this] { DeleteNode(); });
    connect(EditListBtn, &QToolButton::clicked, this, [this] { EditList(); });

    // ---- field aliases and band data sources: the same design
    const auto aliasTab = [this](QListWidget*& left, QTreeWidget*& tree, QLineEdit*& edit, QToolButton** buttons,
                                 const char* names[4], int allLabel, const char* listName, const char* treeName,
                                 const char* editName) {
        // Builds one alias tab and hands its widgets back through the reference parameters and the
        // button array. The group box is returned with the tab because the field tab adds one more
        // check box to it.
        auto* tab = new QWidget;
        auto* label = new QLabel(frDsgText(allLabel), tab);
        left = new DictList(this, tab);
        left->setObjectName(QString::fromLatin1(listName));
        // Several rows can be selected and moved at once; the tree, in contrast, gives back one
        // node at a time.
        left->setSelectionMode(QAbstractItemView::ExtendedSelection);
        left->installEventFilter(this);
        tree = new DictTree(this, tab);
        tree->setObjectName(QString::fromLatin1(treeName));
        tree->setHeaderHidden(true);
        tree->installEventFilter(this);
        const char* captions[4] = {">", "<", ">>", "<<"};
        auto* middle = new QVBoxLayout;
        middle->addStretch(1);
        for (int i = 0; i < 4; ++i) {
            buttons[i] = DictTool(tab, names[i], QString::fromLatin1(captions[i]));
            middle->addWidget(buttons[i]);
        }
        middle->addStretch(1);
        auto* view = new QGroupBox(frDsgText(53354), tab);
        auto* aliasLabel = new QLabel(frDsgText(53355), view);
        edit = new QLineEdit(view);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->installEventFilter(this);
        aliasLabel->setBuddy(edit);
        auto* viewLayout = new QVBoxLayout(view);
        viewLayout->addWidget(aliasLabel);
        viewLayout->addWidget(edit);
        auto* leftLayout = new QVBoxLayout;
        leftLayout->addWidget(label);
        leftLayout->addWidget(left, 1);
        auto* rightLayout = new QVBoxLayout;
        rightLayout->addWidget(tree, 1);
        rightLayout->addWidget(view);
        auto* layout = new QHBoxLayout(tab);
        layout->addLayout(leftLayout, 1);
        layout->addLayout(middle);
        layout->addLayout(rightLayout, 1);
        return std::make_pair(tab, view);
    };
    // The order follows the captions in aliasTab: 0 moves the selection to the tree, 1 moves the
    // current node back, 2 moves all to the tree and 3 moves all back. The connections below rely
    // on it.
    QToolButton* fieldButtons[4];
    const char* fieldNames[4] = {"frSpeedButton1", "frSpeedButton2", "frSpeedButton3", "frSpeedButton4"};
    auto [fieldsTab, fieldsView] = aliasTab(AllTablesLB, FieldAliasesTree, Edit1, fieldButtons, fieldNames, 53353,
                                            "AllTablesLB", "FieldAliasesTree", "Edit1");
    frSpeedButton1 = fieldButtons[0], frSpeedButton2 = fieldButtons[1];
    frSpeedButton3 = fieldButtons[2], frSpeedButton4 = fieldButtons[3];
    CB1 = new QCheckBox(frDsgText(53356), fieldsView);
    CB1->setObjectName(QStringLiteral("CB1"));
    fieldsView->layout()->addWidget(CB1);
    PageControl1->addTab(fieldsTab, frDsgText(53342));
    QToolButton* bandButtons[4];
    const char* bandNames[4] = {"frSpeedButton5", "frSpeedButton6", "frSpeedButton7", "frSpeedButton8"};
    auto [bandsTab, bandsView] = aliasTab(AllBandsLB, BandDSTree, Edit2, bandButtons, bandNames, 53358, "AllBandsLB",
                                          "BandDSTree", "Edit2");
    frSpeedButton5 = bandButtons[0], frSpeedButton6 = bandButtons[1];
    frSpeedButton7 = bandButtons[2], frSpeedButton8 = bandButtons[3];
    PageControl1->addTab(bandsTab, frDsgText(53343));

    connect(frSpeedButton1, &QToolButton::clicked, this, [this] { MoveToTree(AllTablesLB, FieldAliasesTree, false); });
    connect(frSpeedButton2, &QToolButton::clicked, this, [this] { MoveBack(AllTablesLB, FieldAliasesTree); });
    connect(frSpeedButton3, &QToolButton::clicked, this, [this] { MoveToTree(AllTablesLB, FieldAliasesTree, true); });
    connect(frSpeedButton4, &QToolButton::clicked, this, [this] { MoveAllBack(AllTablesLB, FieldAliasesTree); });
    connect(frSpeedButton5, &QToolButton::clicked, this, [this] { MoveToTree(AllBandsLB, BandDSTree, false); });
    connect(frSpeedButton6, &QToolButton::clicked, this, [this] { MoveBack(AllBandsLB, BandDSTree); });
    connect(frSpeedButton7, &QToolButton::clicked, this, [this] { MoveToTree(AllBandsLB, BandDSTree, true); });
    connect(frSpeedButton8, &QToolButton::clicked, this, [this] { MoveAllBack(AllBandsLB, BandDSTree); });
    connect(AllTablesLB, &QListWidget::itemDoubleClicked, this,
            [this] { MoveToTree(AllTablesLB, FieldAliasesTree, false); });
    connect(AllBandsLB, &QListWidget::itemDoubleClicked, this, [this] { MoveToTree(AllBandsLB, BandDSTree, false); });
    // Fields are listed only when a data set node is first opened, so filling the tree does not
    // have to ask each data set for them.
    connect(FieldAliasesTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* n) { ExpandDataSetNode(n); });
    connect(FieldAliasesTree, &QTreeWidget::currentItemChanged, this,
            [this] { AliasNodeChanged(FieldAliasesTree); });
    connect(BandDSTree, &QTreeWidget::currentItemChanged, this, [this] { AliasNodeChanged(BandDSTree); });
    // textEdited reports typing only. The setText calls that show another node's alias do not mark
    // it as modified.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { m_aliasModified[0] = true; });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { m_aliasModified[1] = true; });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { StoreAlias(FieldAliasesTree); });
    connect(Edit2, &QLineEdit::editingFinished, this, [this] { StoreAlias(BandDSTree); });
    connect(CB1, &QCheckBox::toggled, this, [this](bool on) { ExcludeToggled(on); });

    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl1, 1);
    main->addLayout(ButtonRow());
    // Enter has its own uses in the trees and edit boxes, so it must not press OK on the way.
    OkBtn->setDefault(false);
    OkBtn->setAutoDefault(false);
    resize(489, 401);
}

int TfrDictForm::ShowModal()
{
    // The dialog's helpers work through frActiveReport, so the edited report takes its place while
    // the dialog runs. Both ways out of this method have to put the previous one back. Without an
    // EditedReport the active report is edited.
    TfrReport* previous = frActiveReport;
    if (EditedReport)
        frActiveReport = EditedReport;
    TfrDataDictionary* dict = frActiveReport ? frActiveReport->Dictionary : nullptr;
    // Without a dictionary there is nothing to edit; the result is the same as for Cancel.
    if (!dict) {
        frActiveReport = previous;
        return MessageBoxes::mrCancel;
    }
    Vars.Assign(dict->VariableEntries);
    FieldAliases.Assign(dict->FieldAliasEntries);
    BandSources.Assign(dict->BandSourceEntries);
    m_busy = true;
    ValCombo->clear();
    dict->GetDatasetList(m_valItems);
    m_valItems.sort();
    ValCombo->addItems(m_valItems);
    // The system variables are the last entry, and ValComboClick, ShowValue and ValListClick
    // recognise them by count - 1. The entry is not in m_valItems, so the indexes of the sorted
    // data sets are the same in that list and in the combo box.
    ValCombo->addItem(frDsgText(55075));
    ValCombo->setCurrentIndex(0);
    ValComboClick();
    m_busy = false;
    // Has to follow the filling of the combo box, as it shows the first node's value through
    // m_valItems and ValCombo.
    FillVarTree();
    FillFieldAliases();
    FillBandSources();
    ExprEdit->setEnabled(ExprCB->isChecked());
    VarTree->setFocus();
    const int result = Run();
    // Any other result drops the copies and leaves the dictionary as it was.
    if (result == MessageBoxes::mrOk) {
        dict->VariableEntries.Assign(Vars);
        dict->FieldAliasEntries.Assign(FieldAliases);
        dict->BandSourceEntries.Assign(BandSources);
    }
    Vars.Clear();
    FieldAliases.Clear();
    BandSources.Clear();
    // The nodes stay in the trees until the next fill deletes them; forgetting them here keeps a
    // later store from writing through an old pointer.
    m_exprNode = nullptr;
    m_aliasNode[0] = m_aliasNode[1] = nullptr;
    frActiveReport = previous;
    return result;
}

// The pending texts go into the working copies, so they reach the dictionary only when the dialog
// ends with OK. Nothing here refuses the closing.
bool TfrDictForm::CanClose()
{
    // Pending edits are stored as if their controls lost the focus.
    StoreExpression();
    StoreAlias(FieldAliasesTree);
    StoreAlias(BandDSTree);
    return true;
}

// ---- variables -------------------------------------------------------------------------------------------------

void TfrDictForm::FillVarTree()
{
    m_busy = true;
    // clear() deletes the nodes, so the remembered one has to go first or StoreExpression would
    // read a deleted node.
    m_exprNode = nullptr;
    VarTree->clear();
    QTreeWidgetItem* category = nullptr;
    for (int i = 0; i < Vars.Count(); ++i) {
        const QString name = Vars.GetName(i);
        // The list is flat: a name with a leading blank opens a category and the names after it
        // belong to it. " Totals", "Sum", "Count" give the node Totals with two children. A
        // variable ahead of the first category gets no node.
        if (name.startsWith(u' ')) {
            category = DictNode(VarTree->invisibleRootItem(), name.mid(1), icCategory);
            category->setFlags(category->flags() | Qt::ItemIsEditable);
        } else if (category) {
            DictNode(category, name, icVariable)->setFlags(category->flags() | Qt::ItemIsEditable);
        }
    }
    // An empty tree shows one line of text instead. While m_placeholder is set, the handlers must
    // not treat that line as an entry.
    m_placeholder = VarTree->topLevelItemCount() == 0;
    if (m_placeholder)
        DictNode(VarTree->invisibleRootItem(), frDsgText(55076), icNone);
    VarTree->setRootIsDecorated(!m_placeholder);
    ExprCB->setEnabled(!m_placeholder);
    VarTree->expandAll();
    m_busy = false;
    VarTree->setCurrentItem(VarTree->topLevelItem(0));
    // Called directly as well, because currentItemChanged is not emitted when the item is already
    // the current one.
    VarTreeChange(VarTree->currentItem());
}

void TfrDictForm::VarTreeChange(QTreeWidgetItem* node)
{
    if (m_busy)
        return;
    // m_exprNode still is the node being left and ExprEdit still holds its text, so the store has
    // to come before the switch.
    StoreExpression();
    m_exprNode = node;
    if (!node || m_placeholder)
        return;
    const bool variable = Icon(node) == icVariable;
    // Categories are kept in Vars with their leading blank, which the tree does not show: the node
    // Totals has the key " Totals".
    const QString key = variable ? node->text(0) : u' ' + node->text(0);
    ExprCB->setEnabled(variable);
    if (!variable) {
        // Without the blocker the change would run ExprCBClick, which clears the edit box and goes
        // on to ValListClick.
        const QSignalBlocker block(ExprCB);
        ExprCB->setChecked(false);
        ExprEdit->setEnabled(false);
    }
    ShowValue(VarToStr(Vars.GetVariable(key)));
}

void TfrDictForm::ShowValue(const QString& value)
{
    // The check box and edit box change below; m_busy keeps ExprCBClick from resetting the value
    // that is being shown.
    m_busy = true;
    const TfrVarValueView view = frActiveReport ? frViewVariableValue(value, *frActiveReport->Dictionary, m_valItems)
                                                : TfrVarValueView();
    switch (view.kind) {
    case TfrVarValueView::Field:
        // A data set that is no longer in the list gives index -1, and ValComboClick then offers
        // just the line for no value.
        ValCombo->setCurrentIndex(int(m_valItems.indexOf(view.DataSet)));
        ValComboClick();
        // Row 0 is the line for no value, so the fields start at 1.
        for (int i = 1; i < ValList->count(); ++i)
            if (ValList->item(i)->text() == view.FieldItem)
                ValList->setCurrentRow(i);
        ExprEdit->clear();
        ExprCB->setChecked(false);
        break;
    case TfrVarValueView::System:
        ValCombo->setCurrentIndex(ValCombo->count() - 1);
        ValComboClick();
        // Shifted by that first line: system index 2 is row 3.
        ValList->setCurrentRow(view.SystemIndex + 1);
        ExprEdit->clear();
        ExprCB->setChecked(false);
        break;
    case TfrVarValueView::Expr:
        ExprEdit->setText(view.Expression);
        ExprCB->setChecked(true);
        ValList->setCurrentRow(0);
        break;
    case TfrVarValueView::None:
        ValList->setCurrentRow(0);
        ExprEdit->clear();
        ExprCB->setChecked(false);
        break;
    }
    // Set here in any case, because toggled is not emitted when the check box already had the
    // wanted state.
    ExprEdit->setEnabled(ExprCB->isChecked());
    m_busy = false;
}

void TfrDictForm::ValComboClick()
{
    ValList->clear();
    // This line stays first in all lists. Row 0 means no value, and row n stands for item n - 1.
    ValList->addItem(frDsgText(55076));
    if (ValCombo->currentIndex() == ValCombo->count() - 1) {
        for (int i = 0; i < frSystemVariableCount; ++i)
            ValList->addItem(frDsgText(frSystemVariableCaptionId(i)));
    } else if (frActiveReport && ValCombo->currentIndex() >= 0) {
        QStringList fields;
        frActiveReport->Dictionary->GetFieldList(ValCombo->currentText(), fields);
        ValList->addItems(fields);
    }
    ValList->setCurrentRow(0);
}

void TfrDictForm::ValListClick()
{
    {
        // Picking a value ends the expression. ExprCBClick calls this method, so its signal has to
        // be blocked here.
        const QSignalBlocker block(ExprCB);
        ExprCB->setChecked(false);
        ExprEdit->setEnabled(false);
    }
    QTreeWidgetItem* node = VarTree->currentItem();
    if (Icon(node) != icVariable || m_placeholder)
        return;
    const int row = ValList->currentRow();
    QString value;
    // Row 0 leaves the value empty, which is how a variable's value is removed. In the list of
    // system variables row 3 takes index 2.
    if (row > 0) {
        if (ValCombo->currentIndex() == ValCombo->count() - 1)
            value = frSystemVariableName(row - 1);
        else if (frActiveReport)
            value = frVariableFieldValue(*frActiveReport->Dictionary, ValCombo->currentText(),
                                         ValList->item(row)->text());
    }
    Vars.SetVariable(node->text(0), value);
    // The box is disabled by now, so clearing it cannot make StoreExpression overwrite the value
    // just stored.
    ExprEdit->clear();
}

void TfrDictForm::ExprCBClick(bool checked)
{
    ExprEdit->setEnabled(checked);
    if (checked) {
        if (!m_busy) {
            if (!VarTree->hasFocus())
                ExprEdit->setFocus();
            // Selects the line for no value without storing it; the variable keeps its old value
            // until StoreExpression writes the typed text.
            ValList->setCurrentRow(0);
        }
        return;
    }
    ExprEdit->clear();
    if (!m_busy) {
        // Unchecking by hand selects row 0 first, so ValListClick stores an empty value in place
        // of the expression.
        ValList->setCurrentRow(0);
        ValListClick();
    }
}

void TfrDictForm::StoreExpression()
{
    // An enabled ExprEdit is the sign that the node holds an expression. Without this test a value
    // picked from the list would be overwritten by the empty box. The node is m_exprNode, not the
    // current one, since the tree may already have moved on.
    if (m_busy || m_placeholder || !m_exprNode || Icon(m_exprNode) != icVariable || !ExprEdit->isEnabled())
        return;
    Vars.SetVariable(m_exprNode->text(0), ExprEdit->text());
}

void TfrDictForm::NewCategory()
{
    // The tree may be cleared and another node made current below, so the text typed so far is
    // stored now.
    StoreExpression();
    if (m_placeholder) {
        m_busy = true;
        // The placeholder is the current node: forget it before the tree deletes it.
        m_exprNode = nullptr;
        VarTree->clear();
        m_busy = false;
        m_placeholder = false;
        VarTree->setRootIsDecorated(true);
        ExprCB->setEnabled(true);
    }
    const QString name = frNewCategoryName(Vars);
    frAddCategory(Vars, name);
    m_busy = true;
    QTreeWidgetItem* node = DictNode(VarTree->invisibleRootItem(), name, icCategory);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    m_busy = false;
    // m_busy is off again, so this runs VarTreeChange and the right side shows the new node before
    // its name is edited.
    VarTree->setCurrentItem(node);
    VarTree->editItem(node);
}

void TfrDictForm::NewVariable()
{
    QTreeWidgetItem* node = VarTree->currentItem();
    if (!node || m_placeholder)
        return;
    StoreExpression();
    // The new variable joins the current category, or the category of the current variable.
    QTreeWidgetItem* category = Icon(node) == icCategory ? node : node->parent();
    if (!category)
        return;
    const QString name = frNewVariableName(Vars);
    // A negative result means nothing was added to Vars, so the tree must not get a node either.
    if (frAddVariable(Vars, category->text(0), name) < 0)
        return;
    m_busy = true;
    QTreeWidgetItem* child = DictNode(category, name, icVariable);
    child->setFlags(child->flags() | Qt::ItemIsEditable);
    m_busy = false;
    category->setExpanded(true);
    VarTree->setCurrentItem(child);
    VarTree->editItem(child);
}

void TfrDictForm::VarTreeEdited(QTreeWidgetItem* node)
{
    if (m_busy || !node || m_placeholder)
        return;
    const QString old = node->data(0, kDictNameRole).toString();
    const QString now = node->text(0);
    // itemChanged also reports changes of flags and data; an unchanged text, or a node without its
    // name yet, is not a rename.
    if (!node->data(0, kDictNameRole).isValid() || old == now)
        return;
    // Renaming the category Old to New has to rename " Old" to " New" in Vars, while variables
    // have no prefix.
    const QString prefix = Icon(node) == icCategory ? QStringLiteral(" ") : QString();
    // Both branches change the node and emit itemChanged again, which must not come back in here.
    m_busy = true;
    if (!now.isEmpty() && frRenameEntry(Vars, prefix + old, prefix + now))
        node->setData(0, kDictNameRole, now);
    else
        node->setText(0, old);  // a name already taken (or none) is refused
    m_busy = false;
}

void TfrDictForm::DeleteNode()
{
    QTreeWidgetItem* node = VarTree->currentItem();
    if (!node || m_placeholder)
        return;
    if (Icon(node) == icCategory)
        frDeleteCategory(Vars, node->text(0));
    else
        frDeleteVariable(Vars, node->text(0));
    m_busy = true;
    // The pending text belongs to the node being deleted. If it were stored later, SetVariable
    // would write the removed name again.
    m_exprNode = nullptr;
    // Deleting a category takes its variable nodes with it. The change of the current node goes
    // unheard under m_busy, hence the call of VarTreeChange at the end.
    delete node;
    m_busy = false;
    if (VarTree->topLevelItemCount() == 0) {
        // The last category is gone; the refill puts the placeholder line back.
        FillVarTree();
        return;
    }
    VarTreeChange(VarTree->currentItem());
}

void TfrDictForm::EditList()
{
    // The list form edits Vars itself, so it has to see the expression still in the box.
    StoreExpression();
    TfrVaredForm form(this);
    if (form.Edit(Vars) == MessageBoxes::mrOk)
        FillVarTree();
}

// ---- aliases ---------------------------------------------------------------------------------------------------

QTreeWidgetItem* TfrDictForm::AddAliasNode(QTreeWidget* tree, const QString& name, const QString& alias, int icon)
{
    // The fill methods create the root at index 0 before they come here; all entries hang below
    // it.
    QTreeWidgetItem* node = DictNode(tree->topLevelItem(0), frAliasNodeText(name, alias), icon);
    if (icon == icDataSet)
        DictNode(node, frDsgText(55076), icNone);  // expandable until its fields are listed
    return node;
}

void TfrDictForm::FillFieldAliases()
{
    m_busy = true;
    AllTablesLB->clear();
    FieldAliasesTree->clear();
    m_aliasNode[0] = nullptr;
    QTreeWidgetItem* root = DictNode(FieldAliasesTree->invisibleRootItem(), frDsgText(53352), icNone);
    for (const QString& name : DictComponents(TDataSet::staticMetaObject)) {
        // Names that lead to no component, or to a data set the dictionary has not enabled, appear
        // on neither side.
        if (!frFindReportComponent(name) || !frActiveReport->Dictionary->IsDatasetEnabled(name))
            continue;
        // Having an entry is what puts a data set in the tree, even when its alias is empty;
        // without one it stays in the list.
        const int i = FieldAliases.IndexOf(name);
        if (i >= 0)
            AddAliasNode(FieldAliasesTree, name, VarToStr(FieldAliases.GetValue(i)), icDataSet);
        else
            AllTablesLB->addItem(name);
    }
    root->setExpanded(true);
    FieldAliasesTree->setCurrentItem(root);
    m_busy = false;
    // The signals were ignored during the fill, so the edit box and check box are brought up to
    // date here.
    AliasNodeChanged(FieldAliasesTree);
}

void TfrDictForm::FillBandSources()
{
    m_busy = true;
    AllBandsLB->clear();
    BandDSTree->clear();
    m_aliasNode[1] = nullptr;
    QTreeWidgetItem* root = DictNode(BandDSTree->invisibleRootItem(), frDsgText(53357), icNone);
    // Unlike the data sets, these names are not filtered; again an entry decides between tree and
    // list.
    for (const QString& name : DictComponents(TfrDataset::staticMetaObject)) {
        const int i = BandSources.IndexOf(name);
        if (i >= 0)
            AddAliasNode(BandDSTree, name, VarToStr(BandSources.GetValue(i)), icBandSource);
        else
            AllBandsLB->addItem(name);
    }
    BandDSTree->expandAll();
    BandDSTree->setCurrentItem(root);
    m_busy = false;
    AliasNodeChanged(BandDSTree);
}

void TfrDictForm::ExpandDataSetNode(QTreeWidgetItem* node)
{
    // A last child of kind icNone marks a node whose fields are not listed yet. After the first
    // opening it is gone, so opening the node again changes nothing.
    if (Icon(node) != icDataSet || node->childCount() == 0 || Icon(node->child(node->childCount() - 1)) != icNone)
        return;
    m_busy = true;
    delete node->takeChild(node->childCount() - 1);
    const QString dataSet = frNameOfNodeText(node->text(0));
    QStringList fields;
    // A data set whose fields cannot be read ends up without children instead of stopping the
    // dialog. The marker is already removed, so it is not asked again until the tree is refilled.
    try {
        frListFieldNames(qobject_cast<TDataSet*>(frFindReportComponent(dataSet)), fields);
    } catch (const std::exception&) {
        fields.clear();
    }
    fields.sort();
    for (const QString& field : fields) {
        // Three cases for the key "Orders.Id": no entry is a plain field, an entry with text is
        // its alias, and an entry with empty text means the field is excluded.
        const int i = FieldAliases.IndexOf(dataSet + u'.' + field);
        const QString alias = i >= 0 ? VarToStr(FieldAliases.GetValue(i)) : QString();
        DictNode(node, frAliasNodeText(field, alias), i >= 0 && alias.isEmpty() ? icExcluded : icField);
    }
    m_busy = false;
}

// Builds the key from the nodes' texts without their aliases: "Id {Number}" below "Orders {Sales}"
// gives "Orders.Id". A data set or band source is its own key.
QString TfrDictForm::FieldKey(QTreeWidgetItem* node) const
{
    const QString name = frNameOfNodeText(node->text(0));
    const int icon = Icon(node);
    if ((icon == icField || icon == icExcluded) && node->parent())
        return frNameOfNodeText(node->parent()->text(0)) + u'.' + name;
    return name;
}

void TfrDictForm::AliasNodeChanged(QTreeWidget* tree)
{
    if (m_busy)
        return;
    const int side = tree == FieldAliasesTree ? 0 : 1;
    // Stores for m_aliasNode, the node being left, while the edit box still has its text; only
    // then does the new node take its place.
    StoreAlias(tree);
    QTreeWidgetItem* node = tree->currentItem();
    m_aliasNode[side] = node;
    QLineEdit* edit = side == 0 ? Edit1 : Edit2;
    // The root is a caption without an entry, so it shows no alias.
    const bool root = !node || !node->parent();
    edit->setText(root ? QString() : frAliasOfNodeText(node->text(0)));
    m_aliasModified[side] = false;
    if (side == 0) {
        // Otherwise showing the node's state would run ExcludeToggled and change its entry.
        m_busy = true;
        CB1->setChecked(Icon(node) == icExcluded);
        m_busy = false;
    }
}

void TfrDictForm::StoreAlias(QTreeWidget* tree)
{
    const int side = tree == FieldAliasesTree ? 0 : 1;
    QTreeWidgetItem* node = m_aliasNode[side];
    if (!m_aliasModified[side] || !node || !node->parent())
        return;
    // Leaving the box, pressing Enter and changing the node can all lead here; with the flag
    // cleared first, one edit is stored once.
    m_aliasModified[side] = false;
    const QString alias = (side == 0 ? Edit1 : Edit2)->text();
    // The key comes from the node's text, so it is taken before that text changes. With the alias
    // Number, "Id" becomes "Id {Number}".
    const QString key = FieldKey(node);
    node->setText(0, frNameOfNodeText(node->text(0)) + QStringLiteral(" {") + alias + u'}');
    // An alias given to an excluded field brings it back, as its entry is no longer empty.
    if (Icon(node) == icExcluded)
        node->setData(0, kDictIconRole, int(icField));
    (side == 0 ? FieldAliases : BandSources).SetVariable(key, alias);
}

void TfrDictForm::ExcludeToggled(bool excluded)
{
    QTreeWidgetItem* node = FieldAliasesTree->currentItem();
    const int icon = Icon(node);
    // Only fields can be excluded; for the root and the data sets the toggle has no effect on the
    // entries.
    if (m_busy || (icon != icField && icon != icExcluded))
        return;
    const QString key = FieldKey(node);
    node->setData(0, kDictIconRole, excluded ? int(icExcluded) : int(icField));
    if (excluded) {
        // An empty alias is the mark of exclusion, so an alias the field had is lost. Including
        // the field again deletes the entry and does not bring the alias back.
        FieldAliases.SetVariable(key, QString());
    } else {
        const int i = FieldAliases.IndexOf(key);
        if (i >= 0)
            FieldAliases.Delete(i);
    }
    node->setText(0, frNameOfNodeText(node->text(0)));
    // Drops an alias that was typed but not stored; StoreAlias would otherwise write it over the
    // change just made.
    m_aliasModified[0] = false;
    Edit1->setText(node->text(0));
}

void TfrDictForm::MoveToTree(QListWidget* list, QTreeWidget* tree, bool all)
{
    const bool fields = tree == FieldAliasesTree;
    int oldRow = list->currentRow();
    // The wildcard "*" matches all rows. The result is a separate list, so deleting items in the
    // loop does not disturb it.
    QList<QListWidgetItem*> moved = all ? list->findItems(QStringLiteral("*"), Qt::MatchWildcard)
                                        : list->selectedItems();
    for (QListWidgetItem* item : moved) {
        AddAliasNode(tree, item->text(), QString(), fields ? icDataSet : icBandSource);
        (fields ? FieldAliases : BandSources).SetVariable(item->text(), QString());
        // Last in the loop, because the node and the entry both take their name from the item.
        // Deleting it also removes its row from the list.
        delete item;
    }
    QTreeWidgetItem* root = tree->topLevelItem(0);
    root->setExpanded(true);
    tree->setCurrentItem(root);
    if (list->count() > 0) {
        // Keeps the selection near the moved row: with row 4 of five moved, 4 is cut to 3, and -1
        // for no row becomes 0. An empty list is left out above, since clamp needs a lower bound
        // not above the upper one.
        oldRow = std::clamp(oldRow, 0, list->count() - 1);
        list->setCurrentRow(oldRow);
    }
}

void TfrDictForm::MoveBack(QListWidget* list, QTreeWidget* tree)
{
    const bool fields = tree == FieldAliasesTree;
    QTreeWidgetItem* node = tree->currentItem();
    // Fields, the root and a missing node cannot go back; only whole data sets or band sources
    // can.
    if (Icon(node) != (fields ? icDataSet : icBandSource))
        return;
    const QString name = frNameOfNodeText(node->text(0));
    // Forgotten before the node is deleted, so a pending alias is dropped instead of being written
    // for an entry that has gone.
    m_aliasNode[fields ? 0 : 1] = nullptr;
    if (fields) {
        // Every entry of the data set goes, listed under an expanded node or not.
        frRemoveDataSetAliases(FieldAliases, name);
    } else {
        const int i = BandSources.IndexOf(name);
        if (i >= 0)
            BandSources.Delete(i);
    }
    list->addItem(name);
    // Deleting the node moves the tree to another one. That signal is held back and
    // AliasNodeChanged called once, after the deletion.
    m_busy = true;
    delete node;
    m_busy = false;
    AliasNodeChanged(tree);
}

void TfrDictForm::MoveAllBack(QListWidget* list, QTreeWidget* tree)
{
    const bool fields = tree == FieldAliasesTree;
    QStringList names;
    if (fields) {
        // The names come from the entries, not from the nodes, so entries that had no node in the
        // tree are moved as well.
        names = frTakeAllDataSetAliases(FieldAliases);
    } else {
        for (int i = 0; i < BandSources.Count(); ++i)
            names.append(BandSources.GetName(i));
        BandSources.Clear();
    }
    // MatchFixedString ignores case, so "Orders" is not added when "ORDERS" is already listed.
    for (const QString& name : names)
        if (list->findItems(name, Qt::MatchFixedString).isEmpty())
            list->addItem(name);
    m_busy = true;
    m_aliasNode[fields ? 0 : 1] = nullptr;
    // takeChildren hands the nodes over to the caller, who has to delete them; the root stays for
    // later additions.
    qDeleteAll(tree->topLevelItem(0)->takeChildren());
    m_busy = false;
    AliasNodeChanged(tree);
}

bool TfrDictForm::AcceptsDrop(const QWidget* target, const QMimeData* data) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(frDictItemMimeType)))
        return false;
    const QString from = QString::fromUtf8(data->data(QString::fromLatin1(frDictItemMimeType)));
    // A tab's list and tree take each other's items, nothing else.
    const struct {
        const QListWidget* list;
        const QTreeWidget* tree;
        int icon;
    } tabs[] = {{AllTablesLB, FieldAliasesTree, icDataSet}, {AllBandsLB, BandDSTree, icBandSource}};
    // Source and target have to be the two sides of the same tab, so a drag within one widget or
    // from the other tab is refused. A list needs a selection, a tree a current node of the tab's
    // kind.
    for (const auto& tab : tabs) {
        if (target == tab.tree && from == tab.list->objectName())
            return !tab.list->selectedItems().isEmpty();
        if (target == tab.list && from == tab.tree->objectName())
            return Icon(tab.tree->currentItem()) == tab.icon;
    }
    return false;
}

bool TfrDictForm::Drop(QWidget* target, const QMimeData* data)
{
    // Checked again at the drop. It also narrows the target to the four widgets, which is why the
    // last branch below needs no test.
    if (!AcceptsDrop(target, data))
        return false;
    if (target == FieldAliasesTree)
        MoveToTree(AllTablesLB, FieldAliasesTree, false);
    else if (target == BandDSTree)
        MoveToTree(AllBandsLB, BandDSTree, false);
    else if (target == AllTablesLB)
        MoveBack(AllTablesLB, FieldAliasesTree);
    else
        MoveBack(AllBandsLB, BandDSTree);
    return true;
}

bool TfrDictForm::eventFilter(QObject* watched, QEvent* event)
{
    // Storing does not consume the event; it still goes to the base class below. A second store
    // through editingFinished does no harm, as StoreAlias finds its flag cleared.
    if (event->type() == QEvent::FocusOut) {
        if (watched == ExprEdit)
            StoreExpression();
        else if (watched == Edit1)
            StoreAlias(FieldAliasesTree);
        else if (watched == Edit2)
            StoreAlias(BandDSTree);
    }
    if (event->type() != QEvent::KeyPress)
        return TfrDsgDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // While a node is edited in place its editor has the keys, not the tree.
    if (watched == VarTree) {
        if (key->key() == Qt::Key_Insert) {
            // Insert adds a variable, but a category with Ctrl held or when there is no real node
            // to put a variable in.
            if ((key->modifiers() & Qt::ControlModifier) || !VarTree->currentItem() || m_placeholder)
                NewCategory();
            else
                NewVariable();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            DeleteNode();
            return true;
        }
        if (enter) {
            EditBtn->click();
            return true;
        }
    }
    if (watched == FieldAliasesTree && enter) {
        Edit1->setFocus();
        return true;
    }
    if (watched == FieldAliasesTree && key->key() == Qt::Key_Space) {
        // Runs ExcludeToggled through the toggled signal. The key is consumed, so the tree does
        // not act on it too.
        CB1->toggle();
        return true;
    }
    if (watched == BandDSTree && enter) {
        Edit2->setFocus();
        return true;
    }
    if ((watched == Edit1 || watched == Edit2) && enter) {
        // Stored before the focus moves back to the tree, so the FocusOut that follows finds
        // nothing left to write.
        StoreAlias(watched == Edit1 ? FieldAliasesTree : BandDSTree);
        (watched == Edit1 ? FieldAliasesTree : BandDSTree)->setFocus();
        return true;
    }
    return TfrDsgDialog::eventFilter(watched, event);
}

// True only when the dialog ended with OK and the entries were written back. With a null report
// the active one is edited.
bool frEditDictionary(TfrReport* report, QWidget* parent)
{
    TfrDictForm form(parent);
    form.EditedReport = report;
    return form.ShowModal() == MessageBoxes::mrOk;
}
