#pragma once
// The framework's grid over a client data set: a click on a column title cycles the column through no order,
// ascending and descending by switching the data set's index, the sorted column's title is coloured, and Ctrl+F
// opens an incremental search box over the sorted column's title. Sorting is driven by sort entries, one per
// sortable column, added by the grid's owner.
#include "controls/RXDBCtrl.h"

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class TDataSet;
class TQzColsIndex;
class TQzDBGrid;
struct TIndexDef;

// One sortable column: its index fields, the descending ones and its state.
class TQzColIndexEntry {
public:
    TQzColIndexEntry(TQzColsIndex* owner, TColumn* column) : Owner(owner), Column(column) {}

    QString Fields;  // "a;b" as the data set takes it
    TQzColsIndex* Owner;
    TColumn* Column;
    QString DescFields() const { return m_descFields; }
    // Empty: the column has no descending order. Marks the grid's index definitions for a rebuild.
    void SetDescFields(const QString& fields);
    // Names of the index definitions of the two orders, empty when none.
    QString AscIndex;
    QString DescIndex;
    bool Searchable = true;
    quint8 SortState = 0;  // 0 none, 1 ascending, 2 descending

    // The definition sorts on Fields without regard to case, descending on DescFields; marks the rebuild.
    void ApplyTo(TIndexDef& def);

private:
    friend class TQzDBGrid;
    friend class TQzColsIndex;
    QString m_descFields;
};

// The grid's sort entries, owned.
class TQzColsIndex {
public:
    explicit TQzColsIndex(TQzDBGrid* grid) : m_grid(grid) {}
    TQzColsIndex(const TQzColsIndex&) = delete;
    TQzColsIndex& operator=(const TQzColsIndex&) = delete;

    TQzDBGrid* Grid() const { return m_grid; }
    int Count() const { return static_cast<int>(m_items.size()); }
    TQzColIndexEntry* Items(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    int IndexOfColumn(const TColumn* column) const;
    TQzColIndexEntry* EntryOfColumn(const TColumn* column) const;
    // The one way in: makes `column` sortable on `fields` (descending on `descFields` when given). Columns built
    // from the fields become persistent first, so that the entry keeps its column when the data set is opened
    // again. None for a column that is not the grid's.
    TQzColIndexEntry* Add(TColumn* column, const QString& fields, const QString& descFields = QString(),
                          bool searchable = true);

private:
    TQzDBGrid* m_grid;
    std::vector<std::unique_ptr<TQzColIndexEntry>> m_items;
};

// Field, search text (may be rewritten), go on.
using TQzNotifySearchValue = std::function<void(TField* field, QString& searchValue, bool& canContinue)>;

class TQzDBGrid : public TRxDBGrid {
    Q_OBJECT
public:
    explicit TQzDBGrid(QWidget* parent = nullptr);
    ~TQzDBGrid() override;

    // Ctrl+F searches the current column (sorting it first) rather than the sorted one.
    bool ForceIndex = true;
    TQzNotifySearchValue OnSearchValue;
    // After a column's sort state changed; the sender is its sort entry.
    std::function<void(TQzColIndexEntry* sender)> OnChangeIndex;

    TQzColsIndex& ColsIndex() { return *m_colsIndex; }
    // The column (data column index) whose entry is sorted, -1 when none.
    int SortedColumn() const { return m_sortedColumn; }
    void SetSortedColumn(int index);
    bool Searching() const { return m_searching; }
    QLineEdit* SearchBox() const { return m_searchBox; }
    // The index definitions are built again on the next sort.
    void MarkIndexRebuild() { m_rebuildIndexes = true; }

    // Colours of the sorted title (blue-green-red values).
    static constexpr TColor AscendingTitleColor = 7834800;
    static constexpr TColor DescendingTitleColor = 11971700;

    virtual void ToggleColumnOrder(TColumn* column);
    virtual void PaintSortTitle(TQzColIndexEntry* entry);
    virtual void StartSearch();
    virtual bool DoSearchValue(TField* field, QString& text);
    virtual void DoChangeIndex(TQzColIndexEntry* entry);
    virtual void BuildIndexDefs(TDataSet* dataSet);

    // Finds the first record whose sorted field starts with the search box's text, then closes the box.
    void SearchNow();

    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void TitleClick(TColumn* column) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

    // Enter runs the search, Esc gives the focus back; true when the key was taken.
    bool SearchBoxKeyDown(int key, Qt::KeyboardModifiers shift);
    // The box hides and forgets its text when it loses the focus.
    void SearchBoxExit();

private:
    friend class TQzSearchBox;
    TQzColIndexEntry* SortedEntry() const;
    bool IsGridColumn(const TColumn* column) const;
    QString NewIndexName(TDataSet* dataSet);

    std::unique_ptr<TQzColsIndex> m_colsIndex;
    QLineEdit* m_searchBox = nullptr;
    int m_sortedColumn = -1;
    bool m_searching = false;
    bool m_titleClick = true;
    int m_indexDefCount = 0;
    bool m_rebuildIndexes = false;
    int m_indexSerial = 0;
};
