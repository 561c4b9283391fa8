#pragma once
// The cross-tab grid: the records of one data set summed into cells addressed by a row key and a column key, with
// group subtotals, grand totals and the header rows and columns that carry captions and frame codes.
//
// Keys are values, not texts: a list of components (a text, or a number rounded to six decimals) and a kind. Texts
// are compared without regard to case, an accented letter after its base letter; texts that compare equal make one
// key, shown as first met. The data pass only accumulates into hashed keys; rows and columns are sorted once
// afterwards and the subtotal keys inserted in one walk.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <vector>

class TDataSet;
class TField;
class TfrDataDictionary;

// A growable array of integers, zeroed, with checked access: reading past the end gives 0, writing grows it.
class TQuickIntArray {
public:
    explicit TQuickIntArray(int count = 0) : m_items(static_cast<size_t>(count > 0 ? count : 0), 0) {}
    int Count() const { return static_cast<int>(m_items.size()); }
    int Get(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_items.size() ? m_items[static_cast<size_t>(index)] : 0;
    }
    void Set(int index, int value);
    int operator[](int index) const { return Get(index); }

private:
    std::vector<int> m_items;
};

struct TfrCrossComponent {
    double Number = 0;  // when Text < 0
    int Text = -1;      // the text's rank among the distinct texts (its id while the data pass runs)
    bool operator==(const TfrCrossComponent& o) const { return Text == o.Text && (Text >= 0 || Number == o.Number); }
};

struct TfrCrossKey {
    enum Kind : quint8 { Header, Detail, Subtotal, GrandTotal };
    Kind kind = Detail;
    int Code = 0;  // header: its code; subtotal: its level (0-based)
    QVector<TfrCrossComponent> Parts;  // detail: one per field; subtotal of level a: a + 1
    bool IsTotal() const { return kind == Subtotal || kind == GrandTotal; }
};

// A cell: element 0 the side channel (group starts, later frame codes), then one value per cell field.
using TfrArrayCell = QVector<QVariant>;

class TfrArray {
public:
    explicit TfrArray(int cellSize);
    virtual ~TfrArray() = default;

    int CellSize() const { return m_cellSize; }
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ColCount() const { return static_cast<int>(m_cols.size()); }
    const TfrCrossKey& RowKey(int row) const { return m_rows[static_cast<size_t>(row)].Key; }
    const TfrCrossKey& ColKey(int col) const { return m_cols[static_cast<size_t>(col)].Key; }
    int ColumnNumber(int col) const { return m_cols[static_cast<size_t>(col)].Number; }

    // By position in the sorted lists; index -1 is the side channel. Null for a position or index out of range
    // and for a cell that does not exist.
    QVariant GetCellValueByIndex(int row, int col, int index) const;
    const TfrArrayCell* GetCellByIndex(int row, int col) const;
    // Makes the cell exist and copies the values (not the side channel).
    void SetCellByIndex(int row, int col, const QVariantList& values);
    // The cell at the positions, created with all-Null elements when missing; index -1 is the side channel.
    void SetCellValueByIndex(int row, int col, int index, const QVariant& value);
    // By key: binary search in the sorted lists. Setting creates a missing row or column in its sorted place
    // (a new column takes the next column number).
    QVariant GetCellValue(const TfrCrossKey& row, const TfrCrossKey& col, int index) const;
    void SetCellValue(const TfrCrossKey& row, const TfrCrossKey& col, int index, const QVariant& value);
    int FindRow(const TfrCrossKey& key) const;
    int FindColumn(const TfrCrossKey& key) const;
    // Frees every cell and empties both lists.
    void Clear();

    // Key order: headers by code, then component by component (numbers before texts, numbers numerically, texts
    // by rank), a total after every key of its group, the grand total last.
    static int Compare(const TfrCrossKey& a, const TfrCrossKey& b);

protected:
    struct Row {
        TfrCrossKey Key;
        QVector<TfrArrayCell> Cells;  // by column number
    };
    struct Column {
        TfrCrossKey Key;
        int Number = 0;
    };
    TfrArrayCell& CellAt(int row, int col);  // created when missing
    TfrArrayCell* FindCell(int row, int col);
    int InsertRow(const TfrCrossKey& key);     // in sorted place; returns the position
    int InsertColumn(const TfrCrossKey& key);  // in sorted place, next column number

    int m_cellSize;
    std::vector<Row> m_rows;
    std::vector<Column> m_cols;
    int m_nextColumnNumber = 0;
};

class TfrCross;

// A running aggregate of one group level while totals are computed.
class TfrCrossGroupItem {
public:
    TfrCrossGroupItem(TfrCross* cross, int cellSize, int level, const TfrCrossKey* key);
    void Reset(const TfrCrossKey* key, int startIndex);
    bool IsBreak(const TfrCrossKey& key) const;
    void AddCell(const TfrArrayCell& cell);
    void CalcAverages();

    int Level;
    int StartIndex = 0;
    const TfrCrossKey* Key;
    QVector<QVariant> Values;
    TQuickIntArray Counts;

private:
    TfrCross* m_cross;
};

class TfrCross : public TfrArray {
public:
    enum Function : quint8 { fnNone, fnSum, fnCount, fnMin, fnMax, fnAvg };
    struct FieldEntry {
        QString Name;        // the pure name
        QString Entry;       // as written
        bool Plus = false;   // "+" present
        Function Func = fnNone;
        QString FuncName;    // lower-cased text after "+"
    };

    // `dictionary` translates field names (none: names as written).
    TfrCross(TDataSet* dataSet, const QString& rowFields, const QString& colFields, const QString& cellFields,
             TfrDataDictionary* dictionary = nullptr);

    // Fills the whole grid. A missing field raises the data-set layer's "Field '%s' not found".
    void Build();
    bool IsTotalRow(int row) const { return RowKey(row).IsTotal(); }
    bool IsTotalColumn(int col) const { return ColKey(col).IsTotal(); }

    int RowLevels = 0;
    int ColumnLevels = 0;
    QString ColumnCaption;
    QString RowTotalCaption;
    QString GrandRowTotalCaption;
    QString ColumnTotalCaption;
    QString GrandColumnTotalCaption;
    bool ShowDataCaptions = false;
    QString DataCaptions;

    const QVector<FieldEntry>& RowFields() const { return m_rowFields; }
    const QVector<FieldEntry>& ColFields() const { return m_colFields; }
    const QVector<FieldEntry>& CellFields() const { return m_cellFields; }
    // The display text of a text component.
    QString TextOf(int rank) const;
    // The caption a header cell shows for a component of a row or column field.
    QVariant ComponentValue(const TfrCrossComponent& c, bool column, int level) const;

    static FieldEntry ParseEntry(const QString& entry);
    static QVector<FieldEntry> ParseList(const QString& text);

private:
    friend class TfrCrossGroupItem;
    void CanonicalTexts();
    void SortAll();
    void AddTotalKeys(bool columns);
    void CalcTotals(bool columns);
    void RecalcAverages();
    void MakeColumnHeader();
    void MakeRowHeader();
    TfrArrayCell& Cell(bool columns, int outer, int inner);  // (row, col) or (col, row) per the pass

    TDataSet* m_dataSet;
    TfrDataDictionary* m_dictionary;
    QVector<FieldEntry> m_rowFields, m_colFields, m_cellFields;
    QVector<int> m_rowLastType, m_colLastType;  // variant type last seen per field (0 none)
    QStringList m_texts;        // distinct texts by rank (after the data pass)
    bool m_built = false;
};

// Adds two cell values as the grid does: Null adds nothing, integers stay integers.
QVariant frCrossAdd(const QVariant& a, const QVariant& b);
