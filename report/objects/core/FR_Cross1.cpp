/*
 * Builds a cross-tab table from a data set: records are grouped by row and column keys, their
 * values are added into cells, and totals and headers are put around them. TfrArray is the store:
 * two sorted key lists, with each cell reached through its column's Number and not the column's
 * position. TfrCross::Build makes one pass over the records, then runs fixed steps in which each
 * relies on the one before: text ranks, sorting, total keys, total values, headers.
 * TfrCrossGroupItem accumulates one total level. Slot 0 of a cell holds group start positions,
 * later frame bits; values start at slot 1.
 */
#include "report/objects/core/FR_Cross1.h"

#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassDictionary.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>

// ---- TQuickIntArray -----------------------------------------------------------------------------------------------

void TQuickIntArray::Set(int index, int value)
{
    // A negative index is ignored, since the cast to size_t below would turn it into a huge size.
    if (index < 0)
        return;
    // Growing fills the gap with zeros: setting index 3 in an array of one item makes items 1 and
    // 2 zero as well.
    if (static_cast<size_t>(index) >= m_items.size())
        m_items.resize(static_cast<size_t>(index) + 1, 0);
    m_items[static_cast<size_t>(index)] = value;
}

// ---- values ---------------------------------------------------------------------------------------------------------

namespace {

// Decides whether frCrossAdd may stay in 64-bit integers. Unsigned long and unsigned long long are
// not listed, so they are added as doubles.
bool IsIntegral(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

// Dates are unwrapped to their numeric value here, so they can be compared, rounded and added like
// plain numbers.
double AsNumber(const QVariant& v)
{
    if (v.metaType().id() == qMetaTypeId<VarDateTime>())
        return v.value<VarDateTime>().value;
    return VarAsFloat(v);
}

// Less for min and max: numbers numerically, anything else as the variant layer compares.
bool Less(const QVariant& a, const QVariant& b)
{
    if (VarIsNumeric(a) && VarIsNumeric(b))
        return AsNumber(a) < AsNumber(b);
    return VarCompareValue(a, b) == vrLessThan;
}

QVariant Null() { return VarNull(); }

}  // namespace

// Adds two cell values, choosing the result type from both operands: integers 2 and 3 give the
// 64-bit integer 5, 2 and 0.5 give the double 2.5, and two strings are joined. Any other pair is
// added as doubles through AsNumber.
QVariant frCrossAdd(const QVariant& a, const QVariant& b)
{
    // A Null adds nothing: a sum must not depend on the order of its records.
    if (VarIsEmptyOrNull(a))
        return b;
    if (VarIsEmptyOrNull(b))
        return a;
    if (IsIntegral(a) && IsIntegral(b))
        return QVariant::fromValue<qint64>(a.toLongLong() + b.toLongLong());
    if (VarIsStr(a) && VarIsStr(b))
        return QVariant(a.toString() + b.toString());
    return QVariant(AsNumber(a) + AsNumber(b));
}

// ---- TfrArray -------------------------------------------------------------------------------------------------------

TfrArray::TfrArray(int cellSize) : m_cellSize(cellSize > 0 ? cellSize : 0) {}

// Defines the one order that sorting and all key lookups share: headers first by Code, then
// details and subtotals by their parts, and the grand total last. Two keys for which this returns
// 0 count as the same row or column. Text parts are compared by their integer only, so the result
// is in text order only after CanonicalTexts has turned ids into ranks.
int TfrArray::Compare(const TfrCrossKey& a, const TfrCrossKey& b)
{
    const bool ha = a.kind == TfrCrossKey::Header, hb = b.kind == TfrCrossKey::Header;
    if (ha || hb) {
        if (ha && hb)
            return a.Code < b.Code ? -1 : a.Code > b.Code ? 1 : 0;
        return ha ? -1 : 1;
    }
    const bool ga = a.kind == TfrCrossKey::GrandTotal, gb = b.kind == TfrCrossKey::GrandTotal;
    if (ga || gb)
        return ga == gb ? 0 : ga ? 1 : -1;
    const qsizetype n = std::min(a.Parts.size(), b.Parts.size());
    for (qsizetype i = 0; i < n; ++i) {
        const TfrCrossComponent& x = a.Parts[i];
        const TfrCrossComponent& y = b.Parts[i];
        // Numbers sort before texts when both kinds occur at one level.
        if ((x.Text >= 0) != (y.Text >= 0))
            return x.Text >= 0 ? 1 : -1;
        if (x.Text >= 0) {
            if (x.Text != y.Text)
                return x.Text < y.Text ? -1 : 1;
        } else if (x.Number != y.Number) {
            return x.Number < y.Number ? -1 : 1;
        }
    }
    // Equal over the common part: a total follows the longer keys of its group.
    const bool ta = a.kind == TfrCrossKey::Subtotal, tb = b.kind == TfrCrossKey::Subtotal;
    if (a.Parts.size() == b.Parts.size())
        return ta == tb ? 0 : ta ? 1 : -1;
    // With equal leading parts the subtotal goes behind its group: the subtotal (A) against the
    // detail (A, 5) gives 1, and the subtotal (A, x) comes before the subtotal (A).
    if (a.Parts.size() < b.Parts.size())
        return ta ? 1 : -1;
    return tb ? -1 : 1;
}

// Binary search, so it is valid only while m_rows is sorted by Compare. Build appends rows
// unsorted during its data pass and must not look keys up this way until SortAll has run. Returns
// -1 when the key is absent.
int TfrArray::FindRow(const TfrCrossKey& key) const
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), key,
                               [](const Row& r, const TfrCrossKey& k) { return Compare(r.Key, k) < 0; });
    if (it == m_rows.end() || Compare(it->Key, key) != 0)
        return -1;
    return static_cast<int>(it - m_rows.begin());
}

int TfrArray::FindColumn(const TfrCrossKey& key) const
{
    auto it = std::lower_bound(m_cols.begin(), m_cols.end(), key,
                               [](const Column& c, const TfrCrossKey& k) { return Compare(c.Key, k) < 0; });
    if (it == m_cols.end() || Compare(it->Key, key) != 0)
        return -1;
    return static_cast<int>(it - m_cols.begin());
}

// Returns the position of an existing equal key or inserts an empty row at its sorted place. An
// insertion moves the later rows down, so positions obtained earlier may be out of date.
int TfrArray::InsertRow(const TfrCrossKey& key)
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), key,
                               [](const Row& r, const TfrCrossKey& k) { return Compare(r.Key, k) < 0; });
    if (it != m_rows.end() && Compare(it->Key, key) == 0)
        return static_cast<int>(it - m_rows.begin());
    it = m_rows.insert(it, Row{key, {}});
    return static_cast<int>(it - m_rows.begin());
}

int TfrArray::InsertColumn(const TfrCrossKey& key)
{
    auto it = std::lower_bound(m_cols.begin(), m_cols.end(), key,
                               [](const Column& c, const TfrCrossKey& k) { return Compare(c.Key, k) < 0; });
    if (it != m_cols.end() && Compare(it->Key, key) == 0)
        return static_cast<int>(it - m_cols.begin());
    // The new column takes the next unused Number, whatever its position. Cells are stored under
    // that Number, so putting a column in the middle needs no change to any row's cells.
    it = m_cols.insert(it, Column{key, m_nextColumnNumber++});
    return static_cast<int>(it - m_cols.begin());
}

// Looks a cell up without creating it. Returns nullptr for a position outside the table and also
// when the row's storage has not yet grown as far as this column's Number.
TfrArrayCell* TfrArray::FindCell(int row, int col)
{
    if (row < 0 || col < 0 || row >= RowCount() || col >= ColCount())
        return nullptr;
    const int n = m_cols[static_cast<size_t>(col)].Number;
    QVector<TfrArrayCell>& cells = m_rows[static_cast<size_t>(row)].Cells;
    return n < cells.size() ? &cells[n] : nullptr;
}

// Returns the cell, growing the row's storage up to the column's Number when needed. The caller
// must pass a valid row and column, as nothing is checked here. The reference lasts only until
// that row's cells grow again or the rows are moved.
TfrArrayCell& TfrArray::CellAt(int row, int col)
{
    const int n = m_cols[static_cast<size_t>(col)].Number;
    QVector<TfrArrayCell>& cells = m_rows[static_cast<size_t>(row)].Cells;
    if (n >= cells.size()) {
        // One slot more than the number of cell fields, for the work slot at 0. Null marks a value
        // as not set, which frCrossAdd and the totals skip.
        const TfrArrayCell fresh(m_cellSize + 1, Null());
        cells.reserve(n + 1);
        while (cells.size() <= n)
            cells.append(fresh);
    }
    return cells[n];
}

const TfrArrayCell* TfrArray::GetCellByIndex(int row, int col) const
{
    return const_cast<TfrArray*>(this)->FindCell(row, col);
}

// An index of -1 reads the work slot and 0 to m_cellSize - 1 read the values. A bad index, an
// unknown position or a cell not yet created all give Null.
QVariant TfrArray::GetCellValueByIndex(int row, int col, int index) const
{
    if (index < -1 || index >= m_cellSize)
        return Null();
    const TfrArrayCell* cell = GetCellByIndex(row, col);
    return cell ? (*cell)[index + 1] : Null();
}

void TfrArray::SetCellByIndex(int row, int col, const QVariantList& values)
{
    if (row < 0 || col < 0 || row >= RowCount() || col >= ColCount())
        return;
    TfrArrayCell& cell = CellAt(row, col);
    // Surplus values are dropped and, if too few are given, the remaining slots keep what they
    // had. The work slot is left alone.
    for (int i = 0; i < m_cellSize && i < values.size(); ++i)
        cell[i + 1] = values[i];
}

void TfrArray::SetCellValueByIndex(int row, int col, int index, const QVariant& value)
{
    if (row < 0 || col < 0 || row >= RowCount() || col >= ColCount() || index < -1 || index >= m_cellSize)
        return;
    CellAt(row, col)[index + 1] = value;
}

QVariant TfrArray::GetCellValue(const TfrCrossKey& row, const TfrCrossKey& col, int index) const
{
    // An absent key gives position -1, which the lookup by index answers with Null.
    return GetCellValueByIndex(FindRow(row), FindColumn(col), index);
}

void TfrArray::SetCellValue(const TfrCrossKey& row, const TfrCrossKey& col, int index, const QVariant& value)
{
    // Checked before the insertions, so that a bad index does not leave an empty row or column
    // behind.
    if (index < -1 || index >= m_cellSize)
        return;
    const int r = InsertRow(row);
    const int c = InsertColumn(col);
    CellAt(r, c)[index + 1] = value;
}

// Column numbers may restart at 0 only because the rows, whose cells are stored under the old
// numbers, are dropped together with the columns.
void TfrArray::Clear()
{
    m_rows.clear();
    m_cols.clear();
    m_nextColumnNumber = 0;
}

// ---- field entries ----------------------------------------------------------------------------------------------------

TfrCross::FieldEntry TfrCross::ParseEntry(const QString& entry)
{
    FieldEntry e;
    e.Entry = entry;
    // Splits an entry at its first "+": "Amount+avg" gives the name "Amount", Plus set and fnAvg,
    // while "Amount+" means sum. With no "+", or with a function name not listed below, Func keeps
    // its initial value. For row and column fields it is Plus that counts, since it asks for a
    // subtotal.
    const qsizetype plus = entry.indexOf(u'+');
    if (plus < 0) {
        e.Name = entry;
        return e;
    }
    e.Name = entry.left(plus);
    e.Plus = true;
    e.FuncName = entry.mid(plus + 1, 255).toLower();
    if (e.FuncName.isEmpty() || e.FuncName == QLatin1String("sum"))
        e.Func = fnSum;
    else if (e.FuncName == QLatin1String("count"))
        e.Func = fnCount;
    else if (e.FuncName == QLatin1String("min"))
        e.Func = fnMin;
    else if (e.FuncName == QLatin1String("max"))
        e.Func = fnMax;
    else if (e.FuncName == QLatin1String("avg"))
        e.Func = fnAvg;
    return e;
}

// Only an empty last item is dropped: "a;b;" gives two entries, but "a;;b" gives three, the middle
// one with an empty name. An empty text gives an empty list.
QVector<TfrCross::FieldEntry> TfrCross::ParseList(const QString& text)
{
    QVector<FieldEntry> list;
    const QStringList items = text.split(u';');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i == items.size() - 1 && items[i].isEmpty())
            break;  // a trailing ";" makes no entry
        list.append(ParseEntry(items[i]));
    }
    return list;
}

namespace {

// Trailing "+" and ";" removed: the innermost row or column field never carries a subtotal.
QString StripTail(QString text)
{
    while (!text.isEmpty() && (text.back() == u'+' || text.back() == u';'))
        text.chop(1);
    return text;
}

}  // namespace

TfrCross::TfrCross(TDataSet* dataSet, const QString& rowFields, const QString& colFields,
                   const QString& cellFields, TfrDataDictionary* dictionary)
    : TfrArray(static_cast<int>(ParseList(cellFields).size())),
      m_dataSet(dataSet),
      m_dictionary(dictionary),
      m_rowFields(ParseList(StripTail(rowFields))),
      m_colFields(ParseList(StripTail(colFields))),
      m_cellFields(ParseList(cellFields))
{
    // One entry for each key level, because the data pass writes the value type of a level
    // straight into these lists by index.
    m_rowLastType.fill(0, m_rowFields.size());
    m_colLastType.fill(0, m_colFields.size());
}

QString TfrCross::TextOf(int rank) const { return rank >= 0 && rank < m_texts.size() ? m_texts[rank] : QString(); }

// Turns a key part into what a header shows. A text is found by its rank and trimmed; a number is
// shown as a date only if the last number-like value read at that level was of type varDate.
QVariant TfrCross::ComponentValue(const TfrCrossComponent& c, bool column, int level) const
{
    if (c.Text >= 0)
        return TextOf(c.Text).trimmed();
    const QVector<int>& types = column ? m_colLastType : m_rowLastType;
    if (level >= 0 && level < types.size() && types[level] == varDate)
        return VarFromDateTime(c.Number);
    return FloatToStr(c.Number);
}

// ---- the data pass ---------------------------------------------------------------------------------------------------

namespace {

// Packs key parts into bytes for use as a hash key: a tag byte and then eight bytes of text id or
// number for each part. The tag keeps text id 1 apart from other content with the same bits. The
// bytes serve equality only and say nothing about order.
struct RawKeyBuilder {
    std::string bytes;
    void Start() { bytes.clear(); }
    void Add(const TfrCrossComponent& c)
    {
        char tag = c.Text >= 0 ? 1 : 0;
        bytes.push_back(tag);
        if (c.Text >= 0) {
            const qint64 id = c.Text;
            bytes.append(reinterpret_cast<const char*>(&id), sizeof id);
        } else {
            // Minus zero equals zero but has different bits, and would otherwise give a second key
            // for the same value.
            const double d = c.Number == 0 ? 0.0 : c.Number;  // one zero
            bytes.append(reinterpret_cast<const char*>(&d), sizeof d);
        }
    }
};

// The sort key of a text: base letters without case first, then the accents (an accented letter after its base).
struct TextOrder {
    QString primary;
    QString secondary;
};

// Decomposition splits "É" into "E" and a combining mark, so its primary key is "e" and its
// secondary key is "e" plus the mark. "ABC" and "abc" get the same two keys and will therefore be
// merged.
TextOrder OrderOf(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    TextOrder o;
    o.primary.reserve(decomposed.size());
    for (QChar ch : decomposed)
        if (ch.category() != QChar::Mark_NonSpacing)
            o.primary.append(ch);
    o.primary = o.primary.toCaseFolded();
    o.secondary = decomposed.toCaseFolded();
    return o;
}

}  // namespace

void TfrCross::Build()
{
    if (m_built)
        return;
    // Set before the work starts, so later calls return at once, even after a build that raised.
    m_built = true;
    Clear();
    if (!m_dataSet || m_rowFields.isEmpty() || m_colFields.isEmpty() || m_cellFields.isEmpty())
        return;

    auto lookUp = [&](const FieldEntry& e) {
        const QString name = m_dictionary ? m_dictionary->GetRealFieldName(e.Name) : e.Name;
        return m_dataSet->FieldByName(name);  // raises for a field the data set lacks
    };
    // The data set is opened before the fields are looked up. The field pointers are fetched once
    // here and reused for every record.
    m_dataSet->Open();
    QVector<TField*> rowFields, colFields, cellFields;
    for (const FieldEntry& e : m_rowFields)
        rowFields.append(lookUp(e));
    for (const FieldEntry& e : m_colFields)
        colFields.append(lookUp(e));
    for (const FieldEntry& e : m_cellFields)
        cellFields.append(lookUp(e));

    // Texts get ids in the order they are first met, by exact spelling. These ids are provisional
    // until CanonicalTexts replaces them with ranks.
    QHash<QString, int> textIds;
    QStringList texts;
    std::unordered_map<std::string, int> rowIndex, colIndex;
    RawKeyBuilder raw;
    QVector<TfrCrossComponent> parts;

    // Turns a field's current value into a key part. A string becomes a text id, an empty or Null
    // value leaves the part at its default, and anything else becomes a number.
    auto component = [&](TField* f, int& lastType) {
        const QVariant v = f->AsVariant();
        TfrCrossComponent c;
        if (VarIsStr(v)) {
            const QString s = v.toString();
            auto it = textIds.constFind(s);
            if (it == textIds.constEnd()) {
                it = textIds.insert(s, static_cast<int>(texts.size()));
                texts.append(s);
            }
            c.Text = *it;
            return c;
        }
        if (VarIsNull(v) || VarIsEmpty(v))
            return c;
        // Reached only by values that are neither text nor Null, so an empty field does not
        // disturb the type remembered for the level.
        lastType = VarType(v);
        double d = 0;
        try {
            d = AsNumber(v);
        } catch (const std::exception&) {
            d = 0;
        }
        // Rounding to six decimals lets values that differ only by floating-point noise share a
        // key: 0.30000000000000004 and 0.3 both become 0.3. A value that is not finite becomes 0,
        // since NaN is not equal even to itself and would break key comparison.
        if (std::isfinite(d))
            d = std::round(d * 1e6) / 1e6;
        else
            d = 0;
        c.Number = d == 0 ? 0.0 : d;
        return c;
    };
    // Finds the position of the current record's key and calls create only for a key not seen
    // before. The stored positions hold because rows and columns are only appended during the
    // pass.
    auto keyOf = [&](const QVector<TField*>& fields, QVector<int>& lastTypes,
                     std::unordered_map<std::string, int>& index, auto&& create) {
        raw.Start();
        parts.resize(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            parts[i] = component(fields[i], lastTypes[i]);
            raw.Add(parts[i]);
        }
        auto it = index.find(raw.bytes);
        if (it != index.end())
            return it->second;
        const int n = create(parts);
        index.emplace(raw.bytes, n);
        return n;
    };

    const int cellSize = m_cellSize;
    QVector<QVariant> values(cellSize);
    for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
        for (int i = 0; i < cellSize; ++i) {
            TField* f = cellFields[i];
            // A counted field puts 1 or 0 into the cell, so counts can be added up like sums from
            // here on.
            values[i] = m_cellFields[i].Func == fnCount ? QVariant(f->IsNull() ? 0 : 1) : f->AsVariant();
        }
        const int r = keyOf(rowFields, m_rowLastType, rowIndex, [&](const QVector<TfrCrossComponent>& p) {
            m_rows.push_back(Row{TfrCrossKey{TfrCrossKey::Detail, 0, p}, {}});
            return static_cast<int>(m_rows.size()) - 1;
        });
        const int c = keyOf(colFields, m_colLastType, colIndex, [&](const QVector<TfrCrossComponent>& p) {
            m_cols.push_back(Column{TfrCrossKey{TfrCrossKey::Detail, 0, p}, m_nextColumnNumber++});
            return static_cast<int>(m_cols.size()) - 1;
        });
        TfrArrayCell& cell = CellAt(r, c);
        // Records that share a row and a column are added together whatever the field's function
        // is. Two records of 3 and 5 leave 8 in the cell, and min, max and avg later work on such
        // cell values, not on single records.
        for (int i = 0; i < cellSize; ++i)
            cell[i + 1] = frCrossAdd(cell[i + 1], values[i]);
    }
    // Without records the table stays empty, with no totals or headers; the steps below rely on at
    // least one detail row and column.
    if (m_cols.empty())
        return;

    m_texts = texts;
    // The order of these steps matters. Sorting needs text ranks, and total keys need sorted
    // neighbours. Column totals come before row totals, so that the total rows can also add up the
    // total columns. Headers come last because they shift the positions that the totals steps
    // store.
    CanonicalTexts();
    SortAll();
    AddTotalKeys(true);
    AddTotalKeys(false);
    CalcTotals(true);
    CalcTotals(false);
    RecalcAverages();
    MakeColumnHeader();
    MakeRowHeader();
}

// Text ids become ranks in text order; texts that compare equal share a rank (shown as the first met), and the
// rows and columns that thereby become equal are merged.
void TfrCross::CanonicalTexts()
{
    const int n = static_cast<int>(m_texts.size());
    if (n == 0)
        return;
    std::vector<TextOrder> orders;
    orders.reserve(static_cast<size_t>(n));
    for (const QString& t : std::as_const(m_texts))
        orders.push_back(OrderOf(t));
    std::vector<int> ids(static_cast<size_t>(n));
    std::iota(ids.begin(), ids.end(), 0);
    // Base letters decide first, then accents. The final comparison of ids makes the order of
    // equal texts definite, which std::sort alone does not promise.
    auto cmp = [&](int a, int b) {
        const TextOrder& x = orders[static_cast<size_t>(a)];
        const TextOrder& y = orders[static_cast<size_t>(b)];
        if (const int p = x.primary.compare(y.primary))
            return p < 0;
        if (const int s = x.secondary.compare(y.secondary))
            return s < 0;
        return a < b;  // the first met leads its equals
    };
    std::sort(ids.begin(), ids.end(), cmp);
    std::vector<int> rank(static_cast<size_t>(n));
    QStringList shown;
    bool merged = false;
    for (size_t i = 0; i < ids.size(); ++i) {
        const bool same = i > 0 && orders[static_cast<size_t>(ids[i])].primary == orders[static_cast<size_t>(ids[i - 1])].primary
                          && orders[static_cast<size_t>(ids[i])].secondary == orders[static_cast<size_t>(ids[i - 1])].secondary;
        if (same) {
            merged = true;
        } else {
            shown.append(m_texts[ids[i]]);
        }
        // Ranks count the distinct texts so far. For "b", "A", "a" the sorted ids are 1, 2, 0, the
        // shown list is "A", "b", and ids 0, 1, 2 get ranks 1, 0, 0.
        rank[static_cast<size_t>(ids[i])] = static_cast<int>(shown.size()) - 1;
    }
    m_texts = shown;
    auto remap = [&](TfrCrossKey& k) {
        for (TfrCrossComponent& c : k.Parts)
            if (c.Text >= 0)
                c.Text = rank[static_cast<size_t>(c.Text)];
    };
    for (Row& r : m_rows)
        remap(r.Key);
    for (Column& c : m_cols)
        remap(c.Key);
    // If no two texts fell together, all keys are still distinct and there is nothing to merge.
    if (!merged)
        return;

    // Columns first: a merged column's cells are added into the kept one in every row.
    RawKeyBuilder raw;
    std::unordered_map<std::string, int> seen;
    std::vector<Column> cols;
    for (const Column& c : m_cols) {
        raw.Start();
        for (const TfrCrossComponent& p : c.Key.Parts)
            raw.Add(p);
        auto it = seen.find(raw.bytes);
        if (it == seen.end()) {
            seen.emplace(raw.bytes, static_cast<int>(cols.size()));
            cols.push_back(c);
            continue;
        }
        // Cells are moved between Numbers, not positions, as m_cols is being rebuilt here.
        const int into = cols[static_cast<size_t>(it->second)].Number;
        for (Row& r : m_rows) {
            if (c.Number >= r.Cells.size())
                continue;
            // The row may have been filled only up to the dropped column, so it is extended before
            // the references below are taken; growing it afterwards would invalidate them.
            if (into >= r.Cells.size()) {
                const TfrArrayCell fresh(m_cellSize + 1, Null());
                while (r.Cells.size() <= into)
                    r.Cells.append(fresh);
            }
            TfrArrayCell& src = r.Cells[c.Number];
            TfrArrayCell& dst = r.Cells[into];
            for (int i = 1; i <= m_cellSize; ++i)
                dst[i] = frCrossAdd(dst[i], src[i]);
            // The dropped Number is not used again, and its emptied cell stays in the row's
            // storage without a column that leads to it.
            std::fill(src.begin(), src.end(), Null());
        }
    }
    m_cols = std::move(cols);

    seen.clear();
    std::vector<Row> rows;
    for (Row& r : m_rows) {
        raw.Start();
        for (const TfrCrossComponent& p : r.Key.Parts)
            raw.Add(p);
        auto it = seen.find(raw.bytes);
        if (it == seen.end()) {
            seen.emplace(raw.bytes, static_cast<int>(rows.size()));
            rows.push_back(std::move(r));
            continue;
        }
        // Both rows store their cells under the same column Numbers, so they can be added index by
        // index once the shorter one has been extended.
        Row& dst = rows[static_cast<size_t>(it->second)];
        if (dst.Cells.size() < r.Cells.size()) {
            const TfrArrayCell fresh(m_cellSize + 1, Null());
            while (dst.Cells.size() < r.Cells.size())
                dst.Cells.append(fresh);
        }
        for (qsizetype n = 0; n < r.Cells.size(); ++n)
            for (int i = 1; i <= m_cellSize; ++i)
                dst.Cells[n][i] = frCrossAdd(dst.Cells[n][i], r.Cells[n][i]);
    }
    m_rows = std::move(rows);
}

void TfrCross::SortAll()
{
    std::sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return Compare(a.Key, b.Key) < 0; });
    std::sort(m_cols.begin(), m_cols.end(),
              [](const Column& a, const Column& b) { return Compare(a.Key, b.Key) < 0; });
}

// One walk over the sorted detail keys: after each group the subtotal keys of the levels that carry "+", deepest
// first, then the grand total at the end.
void TfrCross::AddTotalKeys(bool columns)
{
    const QVector<FieldEntry>& fields = columns ? m_colFields : m_rowFields;
    const int levels = static_cast<int>(fields.size());
    std::vector<TfrCrossKey> keys;
    if (columns)
        for (const Column& c : m_cols)
            keys.push_back(c.Key);
    else
        for (const Row& r : m_rows)
            keys.push_back(r.Key);

    std::vector<TfrCrossKey> totals;  // in order, each placed before the key at `before`
    std::vector<size_t> before;
    // Records the subtotals due after the group that ends with prev, for levels from the innermost
    // up to `from`. A subtotal keeps the parts up to its own level: for prev (A, x, 1) and level 1
    // that is (A, x) with Code 1.
    auto close = [&](const TfrCrossKey& prev, int from, size_t at) {
        for (int a = levels - 1; a >= from; --a) {
            if (!fields[a].Plus)
                continue;
            TfrCrossKey t;
            t.kind = TfrCrossKey::Subtotal;
            t.Code = a;
            t.Parts = prev.Parts.mid(0, a + 1);
            totals.push_back(std::move(t));
            before.push_back(at);
        }
    };
    for (size_t k = 1; k < keys.size(); ++k) {
        const TfrCrossKey& prev = keys[k - 1];
        const TfrCrossKey& cur = keys[k];
        // Counts the leading parts that both keys share. From (A, x, 1) to (A, y, 1) that is one,
        // so levels 1 and 2 end here while level 0 goes on.
        int i = 0;
        while (i < levels && i < cur.Parts.size() && i < prev.Parts.size() && prev.Parts[i] == cur.Parts[i])
            ++i;
        close(prev, i, k);
    }
    if (!keys.empty())
        close(keys.back(), 0, keys.size());

    TfrCrossKey grand;
    grand.kind = TfrCrossKey::GrandTotal;
    if (columns) {
        std::vector<Column> out;
        out.reserve(m_cols.size() + totals.size() + 1);
        size_t t = 0;
        // Runs one step past the last key to place the totals that close the final groups. The
        // result is already in Compare's order, so no new sort is needed.
        for (size_t k = 0; k <= m_cols.size(); ++k) {
            while (t < totals.size() && before[t] == k)
                out.push_back(Column{totals[t++], m_nextColumnNumber++});
            if (k < m_cols.size())
                out.push_back(m_cols[k]);
        }
        out.push_back(Column{grand, m_nextColumnNumber++});
        m_cols = std::move(out);
    } else {
        std::vector<Row> out;
        out.reserve(m_rows.size() + totals.size() + 1);
        size_t t = 0;
        for (size_t k = 0; k <= m_rows.size(); ++k) {
            while (t < totals.size() && before[t] == k)
                out.push_back(Row{totals[t++], {}});
            if (k < m_rows.size())
                out.push_back(std::move(m_rows[k]));
        }
        out.push_back(Row{grand, {}});
        m_rows = std::move(out);
    }
}

// Lets CalcTotals use one loop for both directions: with columns set, outer is the row and inner
// the column; otherwise the two are swapped.
TfrArrayCell& TfrCross::Cell(bool columns, int outer, int inner)
{
    return columns ? CellAt(outer, inner) : CellAt(inner, outer);
}

// ---- group items ---------------------------------------------------------------------------------------------------

TfrCrossGroupItem::TfrCrossGroupItem(TfrCross* cross, int cellSize, int level, const TfrCrossKey* key)
    : Level(level), Key(key), Values(cellSize), Counts(cellSize), m_cross(cross)
{
    Reset(key, 0);
}

// Starts a new group. Sums, counts and averages begin at 0, but min and max begin at Null, since 0
// would win over all-positive or all-negative values. Key is not owned: it points into the table's
// keys and holds only while no row or column is inserted or moved.
void TfrCrossGroupItem::Reset(const TfrCrossKey* key, int startIndex)
{
    Key = key;
    StartIndex = startIndex;
    const auto& fields = m_cross->CellFields();
    for (qsizetype i = 0; i < Values.size(); ++i) {
        const auto f = fields[i].Func;
        Values[i] = f == TfrCross::fnMin || f == TfrCross::fnMax ? VarNull() : QVariant(0);
        Counts.Set(static_cast<int>(i), 0);
    }
}

bool TfrCrossGroupItem::IsBreak(const TfrCrossKey& key) const
{
    // A subtotal key closes only the item of its own level, which is how a total's position finds
    // the right accumulator.
    if (key.kind == TfrCrossKey::Subtotal)
        return key.Code == Level;
    if (key.kind != TfrCrossKey::Detail || !Key)
        return false;
    if (Level >= key.Parts.size() || Level >= Key->Parts.size())
        return false;
    return !(key.Parts[Level] == Key->Parts[Level]);
}

// Adds one detail cell to the running values. Empty and Null values are skipped, so they neither
// lower a minimum nor count towards an average.
void TfrCrossGroupItem::AddCell(const TfrArrayCell& cell)
{
    const auto& fields = m_cross->CellFields();
    for (qsizetype i = 0; i < Values.size() && i + 1 < cell.size(); ++i) {
        const QVariant& x = cell[i + 1];
        if (VarIsEmptyOrNull(x))
            continue;
        switch (fields[i].Func) {
        case TfrCross::fnSum:
        case TfrCross::fnCount:
            Values[i] = frCrossAdd(Values[i], x);
            break;
        case TfrCross::fnMin:
            // Null here means that no value has been taken yet, so the first one is accepted
            // without a comparison.
            if (VarIsNull(Values[i]) || Less(x, Values[i]))
                Values[i] = x;
            break;
        case TfrCross::fnMax:
            if (VarIsNull(Values[i]) || Less(Values[i], x))
                Values[i] = x;
            break;
        case TfrCross::fnAvg:
            Values[i] = frCrossAdd(Values[i], x);
            // Counts cells with a value, not records. Cells of 2, Null and 4 give the sum 6 and
            // the count 2, so the average is 3.
            Counts.Set(static_cast<int>(i), Counts.Get(static_cast<int>(i)) + 1);
            break;
        case TfrCross::fnNone:
            break;
        }
    }
}

// Replaces the running sum by the average in place, so it may run only once for a group, just
// before the values are written out. A group without values gives Null.
void TfrCrossGroupItem::CalcAverages()
{
    const auto& fields = m_cross->CellFields();
    for (qsizetype i = 0; i < Values.size(); ++i)
        if (fields[i].Func == TfrCross::fnAvg) {
            const int n = Counts.Get(static_cast<int>(i));
            Values[i] = n ? QVariant(AsNumber(Values[i]) / n) : VarNull();
        }
}

// ---- totals ----------------------------------------------------------------------------------------------------------

void TfrCross::CalcTotals(bool columns)
{
    // Walks each row (or column) once from start to end and writes a total wherever a total key
    // stands. With details 3 and 4, a subtotal, detail 5, a subtotal and the grand total, it
    // writes 7, 5 and 12.
    const QVector<FieldEntry>& fields = columns ? m_colFields : m_rowFields;
    const int levels = static_cast<int>(fields.size());
    const int outerCount = columns ? RowCount() : ColCount();
    const int count = columns ? ColCount() : RowCount();
    if (count == 0 || outerCount == 0)
        return;
    auto key = [&](int i) -> const TfrCrossKey& { return columns ? ColKey(i) : RowKey(i); };
    // The next detail key at or after each position.
    std::vector<int> nextDetail(static_cast<size_t>(count) + 1, -1);
    // Filled from the end backwards. For detail, detail, subtotal, detail, grand total the list is
    // 0, 1, 3, 3, -1.
    for (int i = count - 1; i >= 0; --i)
        nextDetail[static_cast<size_t>(i)] = key(i).IsTotal() ? nextDetail[static_cast<size_t>(i) + 1] : i;

    std::vector<TfrCrossGroupItem> items;
    items.reserve(static_cast<size_t>(levels) + 1);
    // Item 0 is the grand total and item j is level j - 1, hence the j - 1 used with fields below.
    items.emplace_back(this, m_cellSize, levels, &key(0));
    for (int l = 0; l < levels; ++l)
        items.emplace_back(this, m_cellSize, l, &key(0));

    for (int o = 0; o < outerCount; ++o) {
        for (TfrCrossGroupItem& item : items)
            item.Reset(&key(0), 0);
        for (int c = 0; c < count; ++c) {
            const TfrCrossKey& k = key(c);
            for (size_t j = 0; j < items.size(); ++j) {
                TfrCrossGroupItem& item = items[j];
                const bool breaks = j == 0 ? c == count - 1 : item.IsBreak(k);
                if (!breaks) {
                    // Only detail cells are added; taking in subtotals as well would count their
                    // values twice.
                    if (!k.IsTotal()) {
                        const TfrArrayCell* cell =
                            columns ? GetCellByIndex(o, c) : GetCellByIndex(c, o);
                        if (cell)
                            item.AddCell(*cell);
                    }
                    continue;
                }
                if (!(j > 0 && !fields[static_cast<int>(j) - 1].Plus)) {
                    item.CalcAverages();
                    TfrArrayCell& cell = Cell(columns, o, c);
                    // A field without a function shows 0 in the totals.
                    for (int i = 0; i < m_cellSize; ++i)
                        cell[i + 1] = m_cellFields[i].Func == fnNone ? QVariant(0) : item.Values[i];
                    // Notes in the first row or column where this group started, for
                    // RecalcAverages to read back.
                    Cell(columns, 0, c)[0] = item.StartIndex;
                }
                const int next = nextDetail[static_cast<size_t>(c)];
                // The item takes the key of the next detail as its new group. After the last
                // detail there is none, and the old key stays.
                item.Reset(next >= 0 ? &key(next) : item.Key, c);
                break;
            }
        }
    }
}

// Recomputes the averages where a total row meets a total column, where CalcTotals has averaged
// other averages. If one row holds 2 and 4 and another only 9, the averages 3 and 9 would give 6,
// while the detail cells give 15 / 3 = 5.
void TfrCross::RecalcAverages()
{
    bool anyAvg = false;
    for (const FieldEntry& e : std::as_const(m_cellFields))
        anyAvg = anyAvg || e.Func == fnAvg;
    const int rows = RowCount(), cols = ColCount();
    if (anyAvg) {
        for (int r = 0; r < rows; ++r) {
            if (!(IsTotalRow(r) || r == rows - 1))
                continue;
            const int rowStart = VarIsNull(GetCellValueByIndex(r, 0, -1)) ? 0 : VarAsInteger(GetCellValueByIndex(r, 0, -1));
            for (int c = 0; c < cols; ++c) {
                if (!(IsTotalColumn(c) || c == cols - 1))
                    continue;
                const QVariant cs = GetCellValueByIndex(0, c, -1);
                const int colStart = VarIsNull(cs) ? 0 : VarAsInteger(cs);
                for (int i = 0; i < m_cellSize; ++i) {
                    if (m_cellFields[i].Func != fnAvg)
                        continue;
                    double sum = 0;
                    int n = 0;
                    // The range runs from the noted start to just before the total itself. The
                    // start may be the position of the previous subtotal, and subtotals of deeper
                    // levels may lie inside, so totals are skipped.
                    for (int rr = std::max(rowStart, 0); rr < r; ++rr) {
                        if (IsTotalRow(rr))
                            continue;
                        for (int cc = std::max(colStart, 0); cc < c; ++cc) {
                            if (IsTotalColumn(cc))
                                continue;
                            const QVariant v = GetCellValueByIndex(rr, cc, i);
                            if (!VarIsEmptyOrNull(v)) {
                                sum += AsNumber(v);
                                ++n;
                            }
                        }
                    }
                    CellAt(r, c)[i + 1] = n ? QVariant(sum / n) : VarNull();
                }
            }
        }
    }
    // The start positions must be wiped even when there is no average, because slot 0 holds frame
    // bits from here on and orFrame would mix them in.
    for (int r = 0; r < rows; ++r)
        if (TfrArrayCell* cell = FindCell(r, 0))
            (*cell)[0] = Null();
    for (int c = 0; c < cols; ++c)
        if (TfrArrayCell* cell = FindCell(0, c))
            (*cell)[0] = Null();
}

// ---- headers ---------------------------------------------------------------------------------------------------------

namespace {

TfrCrossKey HeaderKey(int code)
{
    TfrCrossKey k;
    k.kind = TfrCrossKey::Header;
    k.Code = code;
    return k;
}

// Whether two keys hold the same component at a level (a total key only up to its own level).
bool SameAt(const TfrCrossKey& a, const TfrCrossKey& b, int level)
{
    // A subtotal counts as holding only the levels above its own, and headers and the grand total
    // hold none, so a comparison with them makes the next header cell show its text.
    auto has = [](const TfrCrossKey& k, int l) {
        if (k.kind == TfrCrossKey::Detail)
            return l < k.Parts.size();
        if (k.kind == TfrCrossKey::Subtotal)
            return l < k.Code;
        return false;
    };
    return has(a, level) && has(b, level) && a.Parts[level] == b.Parts[level];
}

}  // namespace

// Adds L + 1 rows in front: row 0 for the caption and one row for each column field. It must run
// before MakeRowHeader, which uses ColumnLevels and adds columns that would shift the positions
// used here.
void TfrCross::MakeColumnHeader()
{
    const int L = static_cast<int>(m_colFields.size());
    ColumnLevels = L;
    const int dataCols = ColCount();
    // Header rows go in front; every existing row moves down by L + 1.
    std::vector<Row> headers;
    // Header keys with rising codes sort before all others, so m_rows stays in Compare's order and
    // key lookups go on working.
    for (int code = 0; code <= L; ++code)
        headers.push_back(Row{HeaderKey(code), {}});
    m_rows.insert(m_rows.begin(), std::make_move_iterator(headers.begin()), std::make_move_iterator(headers.end()));
    SetCellValueByIndex(0, 0, 0, QString());
    // Always replaces the frame, but replaces the value only if one is given. Passing an invalid
    // QVariant thus changes a frame without erasing a caption set earlier, and where calls overlap
    // the last frame wins.
    auto set = [&](int row, int col, const QVariant& value, int frame) {
        TfrArrayCell& cell = CellAt(row, col);
        if (value.isValid())
            cell[1] = value;
        cell[0] = frame;
    };
    for (int c = 0; c < dataCols; ++c)
        set(0, c, QVariant(), 10);
    set(0, 0, ColumnCaption, 14);
    set(0, dataCols - 1, QVariant(), 9);
    for (int code = 1; code <= L; ++code)
        set(code, dataCols - 1, QVariant(), 5);
    set(1 <= L ? 1 : 0, dataCols - 1, GrandColumnTotalCaption, 13);
    for (int c = 0; c < dataCols - 1; ++c) {
        const TfrCrossKey& k = ColKey(c);
        if (k.kind == TfrCrossKey::Subtotal) {
            // The caption goes into the row of the subtotal's own level, with blank cells above
            // and below. With L = 2 and Code 0, row 1 holds the caption and row 2 is blank.
            const int t = k.Code + 1;
            for (int code = 1; code < t; ++code)
                set(code, c, QVariant(), 8);
            set(t, c, ColumnTotalCaption, 13);
            for (int code = t + 1; code <= L; ++code)
                set(code, c, QVariant(), 5);
            continue;
        }
        // Once one level differs from the column to the left, all deeper levels are written too.
        // After (A, 1) the column (A, 2) shows only 2, but (B, 2) after it shows both B and 2. The
        // first column has no neighbour and shows everything.
        bool differs = c == 0;
        for (int i = 0; i < L; ++i) {
            if (!differs && !SameAt(k, ColKey(c - 1), i))
                differs = true;
            if (differs)
                set(i + 1, c, ComponentValue(k.Parts.value(i), true, i), 13);
            else
                set(i + 1, c, QVariant(), 8);
        }
    }
}

// Puts one column for each row field in front, plus one for the data captions if wanted. The
// column header must already exist, as the first data row is found from ColumnLevels.
void TfrCross::MakeRowHeader()
{
    const int fieldsR = static_cast<int>(m_rowFields.size());
    const int R = fieldsR + (ShowDataCaptions ? 1 : 0);
    RowLevels = R;
    std::vector<Column> headers;
    // The fresh Numbers let these columns stand first while the data cells stay where they are
    // stored.
    for (int code = 0; code < R; ++code)
        headers.push_back(Column{HeaderKey(code), m_nextColumnNumber++});
    m_cols.insert(m_cols.begin(), headers.begin(), headers.end());
    for (int c = 0; c < R; ++c)
        SetCellValueByIndex(0, c, 0, QString());
    auto set = [&](int row, int col, const QVariant& value, int frame) {
        TfrArrayCell& cell = CellAt(row, col);
        if (value.isValid())
            cell[1] = value;
        cell[0] = frame;
    };
    const int rows = RowCount(), cols = ColCount();
    const int last = rows - 1;
    const int firstData = ColumnLevels + 1;
    set(last, 0, GrandRowTotalCaption, 14);
    for (int c = 1; c < R; ++c)
        set(last, c, QVariant(), 10);
    // Includes the grand total row and comes after the loop above, so the caption column ends with
    // this frame in that row too.
    if (ShowDataCaptions)
        for (int r = firstData; r < rows; ++r)
            set(r, R - 1, DataCaptions, 15);
    // The corner above the row headers gets frame 0, and its values are left as they are.
    for (int r = 0; r < firstData; ++r)
        for (int c = 0; c < R; ++c)
            set(r, c, QVariant(), 0);
    for (int r = firstData; r < last; ++r) {
        const TfrCrossKey& k = RowKey(r);
        if (k.kind == TfrCrossKey::Subtotal) {
            // As in the column header, the caption stands at the subtotal's own level. With three
            // row fields and Code 1, column 0 is blank, column 1 has the caption and column 2 is
            // blank.
            const int g = k.Code + 1;
            for (int c = 0; c <= g - 2; ++c)
                set(r, c, QVariant(), 4);
            set(r, g - 1, RowTotalCaption, 12);
            for (int c = g; c < fieldsR; ++c)
                set(r, c, QVariant(), 10);
            continue;
        }
        bool differs = r == firstData;
        for (int i = 0; i < fieldsR; ++i) {
            if (!differs && !SameAt(k, RowKey(r - 1), i))
                differs = true;
            if (differs)
                set(r, i, ComponentValue(k.Parts.value(i), false, i), 12);
            else
                set(r, i, QVariant(), 4);
        }
    }
    // Adds bits to a frame instead of replacing it, with an unset slot counting as 0: 4 with 2
    // added becomes 6, and 12 becomes 14. It must run after the set calls, which would overwrite
    // the added bits.
    auto orFrame = [&](int row, int col, int bits) {
        TfrArrayCell& cell = CellAt(row, col);
        const int old = VarIsEmptyOrNull(cell[0]) ? 0 : VarAsInteger(cell[0]);
        cell[0] = old | bits;
    };
    for (int c = R; c < cols; ++c) {
        orFrame(last, c, 15);
        orFrame(ColumnLevels, c, 2);
    }
    // Applies to the row just above the grand total, and only if that is a data row and not part
    // of the column header.
    if (last - 1 >= firstData)
        for (int c = 0; c < R; ++c)
            orFrame(last - 1, c, 2);
}
