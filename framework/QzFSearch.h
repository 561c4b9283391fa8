#pragma once
// The framework's modal search window: it runs a query given as text, shows its rows in a grid, lets the user pick
// a column and type a value searched incrementally in it, and returns the chosen row's first field on OK. Field
// items say which columns are shown and which can be searched; a caller adjusts them after setting the query text.
#include "framework/QzUFieldValue.h"
#include "platform/data/SQLClientDataSet.h"

#include <QDialog>
#include <QFlags>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TColumn;
class TDBGrid;
class TDataSet;
class TDataSource;
class TField;
class TQzQueryCollection;
class TSQLConnection;

class TQzFieldItem {
public:
    QString FieldName;
    QString Caption;
    bool Visible = false;
    bool Searchable = false;
    int Width = 0;
    // Comma-separated field numbers (1-based) or names sorting the rows while the column is selected.
    QString IndexFields;
    // The field's number in the query, filled when the query text is set.
    int FieldNo = 0;

    // The caption, or the field name when it has none.
    QString DisplayCaption() const { return Caption.isEmpty() ? FieldName : Caption; }
    // Name, caption, Visible, Searchable and Width; not IndexFields nor FieldNo.
    void CopyFrom(const TQzFieldItem& other);
};

// Which items JoinNames takes.
enum TQzJoinKind { jkSearchable = 1, jkVisible = 2 };
Q_DECLARE_FLAGS(TQzJoinKinds, TQzJoinKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TQzJoinKinds)

class TQzFieldItems {
public:
    TQzFieldItems() = default;
    TQzFieldItems(const TQzFieldItems&) = delete;
    TQzFieldItems& operator=(const TQzFieldItems&) = delete;

    // Appends an item (Width 0, no IndexFields) and returns its position.
    int Add(const QString& fieldName, const QString& caption, bool visible, bool searchable);
    // One item per part of the text split at tabs, as AddStrings.
    void AddTabList(const QString& text);
    // One item per line: the line as field name, neither visible nor searchable.
    void AddStrings(const QStringList& lines);
    int Count() const { return static_cast<int>(m_items.size()); }
    TQzFieldItem* Items(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    // The first item whose field name equals the name without regard to case; -1 when none.
    int IndexOf(const QString& fieldName) const;
    TQzFieldItem* Find(const QString& fieldName) const;
    // Names of the items that are searchable (jkSearchable) and visible (jkVisible), joined by the separator.
    QString JoinNames(TQzJoinKinds which, const QString& separator) const;
    // The items become copies of the other list's items.
    void Assign(const TQzFieldItems& other);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TQzFieldItem>> m_items;
};

class TfmQzSearch;
using TQzSearchEditFormEvent = std::function<void(TfmQzSearch* sender, QWidget* editForm)>;
using TQzSearchFieldNamesEvent = std::function<void(TfmQzSearch* sender, QStringList& names)>;

class TfmQzSearch : public QDialog {
    Q_OBJECT
public:
    explicit TfmQzSearch(QWidget* parent = nullptr);
    ~TfmQzSearch() override;

    // The class name the window is registered under.
    static constexpr const char* ClassName = "TfmQzSearch";
    // Enters the window in the framework's class registry, and leaves it.
    static void Register();
    static void Unregister();

    TQzFieldItems& FieldItems() { return m_fieldItems; }

    TSQLConnection* Connection() const { return m_connection; }
    void SetConnection(TSQLConnection* connection);
    QString CommandText() const { return m_commandText; }
    // Runs the text with "##ORDERBY##" as the first column; rebuilds the field items from its columns.
    void SetCommandText(const QString& text);
    TSQLCommandType CommandType() const { return m_commandType; }
    // Only queries: a table or a stored procedure raises EQzInternalError.
    void SetCommandType(TSQLCommandType type);

    TQzQueryCollection* DataSet() const { return m_query; }
    void RefreshData();
    // Moves to the first row whose first field is the key.
    void LocateKey(int key);

    int InitialKey = 0;
    TQzVariant ResultValue;
    QString ResultField;
    QString EditFormClass;
    TQzSearchEditFormEvent OnEditForm;
    TQzSearchFieldNamesEvent OnGetFieldNames;

    // Runs the window modally through the platform's modal runs; errors of its showing reach the caller.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }

    // The parts of the window, by their names.
    TDBGrid* grSearch() const { return m_grid; }
    QLineEdit* edValue() const { return m_edValue; }
    QPushButton* buOk() const { return m_buOk; }
    QPushButton* buCancel() const { return m_buCancel; }
    QPushButton* buEdit() const { return m_buEdit; }
    QAction* acEditTab() const { return m_acEditTab; }
    QTimer* SearchTimer() const { return m_timer; }
    // The panel's caption behind the grid.
    QLabel* TooWideLabel() const { return m_tooWide; }

    // The handlers, also for tests that drive the window without an event loop.
    void FormShow();
    void FormActivate();
    void grSearchColEnter();
    void edValueChange();
    void DoSearch();
    void RecordChanged();
    // True when the key acted (and was consumed).
    bool edValueKeyDown(int qtKey, Qt::KeyboardModifiers shift);
    void grSearchKeyPress(QChar& key);
    void buOkClick();
    void acEditTabExecute();
    void RefreshSearchText();
    // Field names for the numbers in the text: "2,NAME" gives the second field's name and NAME, joined by ";".
    QString ExpandIndexFields(const QString& text) const;

protected:
    virtual void EditRecords();

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The item of the selected column's field; none when it has none.
    TQzFieldItem* SelectedItem() const;
    TField* SelectedField() const;
    void BuildColumns();
    void DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, unsigned state);
    void SetModalResult(int result);
    void UpdateEditAction();

    TQzFieldItems m_fieldItems;
    TQzQueryCollection* m_query;
    TDataSource* m_dataSource;
    TSQLConnection* m_connection = nullptr;
    QString m_commandText;
    TSQLCommandType m_commandType = ctQuery;
    QTimer* m_timer;
    bool m_setupNeeded = true;
    int m_searchColumn = -1;
    bool m_changeAttached = true;
    bool m_recordChangeAttached = true;
    bool m_inShowModal = false;
    int m_modalResult = 0;

    QFrame* m_panel;
    QLabel* m_tooWide;
    TDBGrid* m_grid;
    QLabel* m_lbSearch;
    QLineEdit* m_edValue;
    QPushButton* m_buEdit;
    QPushButton* m_buOk;
    QPushButton* m_buCancel;
    QAction* m_acEditTab;
};
