#pragma once
// The cross-tab editor: the data set, its fields, and the row, column and cell fields of a view moved between
// lists by drag and drop, with subtotal marks, cell functions and a sketch of the resulting table. OK writes the
// view's four lines; Cancel writes nothing.
#include <QDialog>
#include <QListWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;
class QPushButton;
class QToolButton;
class TfrCrossForm;
class TfrCrossView;

// A field list of the editor that takes drops from the others.
class TfrCrossFieldList : public QListWidget {
    Q_OBJECT
public:
    TfrCrossFieldList(TfrCrossForm* form, QWidget* parent);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TfrCrossForm* m_form;
};

// The sketch of the table below the lists.
class TDrawPanel : public QWidget {
    Q_OBJECT
public:
    TDrawPanel(TfrCrossForm* form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TfrCrossForm* m_form;
};

class TfrCrossForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrCrossForm(QWidget* parent = nullptr);

    QListWidget* ListBox2 = nullptr;  // row fields
    QListWidget* ListBox3 = nullptr;  // column fields
    QListWidget* ListBox4 = nullptr;  // cell fields
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* DatasetsLB = nullptr;
    QListWidget* FieldsLB = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bCancel = nullptr;
    TDrawPanel* DrawPanel = nullptr;

    // Fills the dialog from the view (the form is reused for every view).
    void SetView(TfrCrossView* view);
    TfrCrossView* View() const { return m_view; }
    // One drop of the item selected in `source` on `target` before `row` (-1: at the end).
    void Drop(QListWidget* source, QListWidget* target, int row);
    // The text drawn right-aligned for an item: the function after "+", "sum" or "total" for a bare "+".
    static QString FunctionText(const QString& item, bool cellList);
    // The sketch, as the panel paints it.
    void DrawPreview(QPainter& p, const QSize& size);

    void accept() override;
    void reject() override;

private:
    void DatasetChanged();
    void FillFields(const QString& dataSet);
    void ListClicked(QListWidget* list);
    void SubtotalToggled();
    void FunctionChosen(int index);
    void Swap();

    TfrCrossView* m_view = nullptr;
    QListWidget* m_current = nullptr;  // the row or column list last entered
    bool m_busy = false;
    friend class TfrCrossFieldList;
};

// The editor hooks of the cross-tab view: the one editor form, made on first use and kept until stop.
void frCrossFormStart();
void frCrossFormStop();
TfrCrossForm* frCrossForm();
