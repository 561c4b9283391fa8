/*
 * Keeps the running totals behind the aggregate functions of a report. A value is known by a
 * composite name that holds an optional column, a band name, a function code, an expression and a
 * flag; Append takes the name apart once and stores the result as an entry. Take folds new values
 * into an entry, ReadValue turns it into a result, and Reset starts the entries of one band again.
 * The runtime band's methods at the end tie this to printing: AccumulateValues feeds in a record,
 * and ResetValues clears totals or stores group conditions.
 */
#include "report/engine/core/FR_ClassBandValues.h"

#include "platform/Variant.h"
#include "platform/VariantOps.h"
#include "report/engine/core/FR_ClassBuild.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Pars.h"

#include <limits>

namespace {

// Parts the fields of an aggregate name, being a character that does not turn up in ordinary text.
constexpr QChar kSep(1);

bool AllDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// Plain integers and doubles are added and compared here, without the general Variant rules (which give the
// same results for them); anything else goes through those rules.
enum class Num { None, Int, Double };

// Fills d for both kinds and i for integers only. For other types, 64-bit integers among them, it
// leaves both alone and returns None.
Num NumberOf(const QVariant& v, qint64& i, double& d)
{
    switch (v.typeId()) {
    case QMetaType::Int:
        i = *static_cast<const int*>(v.constData());
        d = static_cast<double>(i);
        return Num::Int;
    case QMetaType::Double:
        d = *static_cast<const double*>(v.constData());
        return Num::Double;
    default:
        return Num::None;
    }
}

QVariant Add(const QVariant& a, const QVariant& b)
{
    qint64 ia = 0, ib = 0;
    double da = 0, db = 0;
    const Num na = NumberOf(a, ia, da);
    const Num nb = NumberOf(b, ib, db);
    if (na == Num::Int && nb == Num::Int) {
        // Summed in 64 bits, so two ints cannot overflow here. A result outside the int range,
        // such as 2147483647 + 1, is left to VarAdd.
        const qint64 sum = ia + ib;
        if (sum >= std::numeric_limits<int>::min() && sum <= std::numeric_limits<int>::max())
            return QVariant(static_cast<int>(sum));
    } else if (na != Num::None && nb != Num::None) {
        return QVariant(da + db);
    }
    return VarAdd(a, b);
}

TVariantRelationship Compare(const QVariant& a, const QVariant& b)
{
    qint64 ia = 0, ib = 0;
    double da = 0, db = 0;
    // Ints are compared as doubles, which hold them exactly, so mixed pairs need no case of their
    // own.
    if (NumberOf(a, ia, da) != Num::None && NumberOf(b, ib, db) != Num::None)
        return da < db ? vrLessThan : da > db ? vrGreaterThan : vrEqual;
    return VarCompareOp(a, b);
}

}  // namespace

// Counts parts from 1, and a part counts only when a separator follows it. Writing | for the
// separator, part 2 of A|B|C is B, while part 3 is empty, as is a part number out of range.
QString frAggregateNamePart(const QString& name, int n)
{
    qsizetype from = 0;
    for (int part = 1;; ++part) {
        const qsizetype end = name.indexOf(kSep, from);
        if (end < 0)
            return {};
        if (part == n)
            return name.mid(from, end - from);
        from = end + 1;
    }
}

// ---- TfrAggregateValues ----------------------------------------------------------------------------------------

int TfrAggregateValues::Find(const QString& name) const { return m_index.value(name.toCaseFolded(), -1); }

// Adds an entry without looking for an existing one; AddValue checks that first.
int TfrAggregateValues::Append(const QString& name, const QVariant& value)
{
    Entry e;
    e.name = name;
    const QStringList parts = name.split(kSep);
    int first = 0;
    // A first part made of digits is the column of a cross cell, and the other parts then move up
    // by one. Digits too large for an int leave the column at -1.
    if (parts.size() > 1 && AllDigits(parts[0])) {
        bool ok = false;
        e.column = parts[0].toInt(&ok);
        if (!ok)
            e.column = -1;
        first = 1;
    }
    // Parts missing from a short name come back as empty strings, so the name needs no check of
    // its length.
    e.bandName = parts.value(first);
    const QString code = parts.value(first + 1);
    e.code = code.isEmpty() ? char16_t(0) : code[0].unicode();
    const QString expression = parts.value(first + 2);
    QString flag = parts.value(first + 3);
    flag.remove(u' ');
    e.includeInvisible = flag == QLatin1String("1");
    if (e.code == frfnSum || e.code == frfnMin || e.code == frfnMax || e.code == frfnAvg) {
        // Entries with the same expression share one compiled form and refer to it by index.
        auto it = m_expressionIndex.constFind(expression);
        if (it == m_expressionIndex.cend()) {
            m_expressions.push_back(frParser ? frParser->ExpressionToPolish(expression) : expression);
            it = m_expressionIndex.insert(expression, static_cast<int>(m_expressions.size()) - 1);
        }
        e.expression = it.value();
    }
    e.start = VarIsNull(value) || !value.isValid() ? QVariant(0) : value;
    Restart(e);
    m_entries.push_back(std::move(e));
    const int index = static_cast<int>(m_entries.size()) - 1;
    // The index keeps positions in m_entries, keyed without regard to case as Find expects. Both
    // must be changed together.
    m_index.insert(name.toCaseFolded(), index);
    return index;
}

void TfrAggregateValues::Restart(Entry& e) const
{
    // MIN and MAX have no value until the first one comes; 1e300 or 0 as a start would win over real values.
    e.value = e.code == frfnMin || e.code == frfnMax ? VarNull() : e.start;
    // A count of 0 also tells Take that the next value is the first one.
    e.count = 0;
}

void TfrAggregateValues::AddValue(const QString& name, const QVariant& value)
{
    const int index = Find(name);
    if (index < 0) {
        Append(name, value);
        return;
    }
    // A name already known gets a new start value and loses what it had gathered.
    Entry& e = m_entries[index];
    e.start = VarIsNull(value) || !value.isValid() ? QVariant(0) : value;
    Restart(e);
}

QVariant TfrAggregateValues::ReadValue(const QString& name) const
{
    const int index = Find(name);
    if (index < 0)
        return VarNull();
    const Entry& e = m_entries[index];
    switch (e.code) {
    case frfnAvg:
        // Each average keeps its own count: rows it skipped do not divide it.
        if (e.count <= 0)
            return QVariant(0);
        return QVariant(VarAsFloat(e.value) / static_cast<double>(e.count));
    case frfnMin:
    case frfnMax:
        // Without any value the result is 0, so the null that Restart stores does not reach the
        // report.
        return e.count > 0 ? e.value : QVariant(0);
    default:
        return e.value;
    }
}

// Restarts the band's entries for every column and function, ignoring case in the band name.
void TfrAggregateValues::Reset(const QString& bandName)
{
    for (Entry& e : m_entries)
        if (e.bandName.compare(bandName, Qt::CaseInsensitive) == 0)
            Restart(e);
}

void TfrAggregateValues::Take(Entry& e, const QVariant& v)
{
    // COUNT takes a record whatever its value is, null included.
    if (e.code == frfnCount) {
        e.value = Add(VarIsNull(e.value) ? QVariant(0) : e.value, QVariant(1));
        ++e.count;
        return;
    }
    // A null counts as 0 and is not skipped: the average of 10 and null is 5, and the minimum of
    // 10 and null is 0.
    const QVariant value = VarIsNull(v) || !v.isValid() ? QVariant(0) : v;
    switch (e.code) {
    case frfnSum:
    case frfnAvg:
        e.value = Add(VarIsNull(e.value) ? QVariant(0) : e.value, value);
        break;
    case frfnMin:
        // The first value is taken without a comparison, since the stored one is still null.
        if (e.count == 0 || Compare(value, e.value) == vrLessThan)
            e.value = value;
        break;
    case frfnMax:
        if (e.count == 0 || Compare(value, e.value) == vrGreaterThan)
            e.value = value;
        break;
    default:
        // An unknown function code leaves both value and count unchanged.
        return;
    }
    ++e.count;
}

// Entries refer to expressions by position, so the lists and their indexes are emptied together.
void TfrAggregateValues::Clear()
{
    m_entries.clear();
    m_index.clear();
    m_expressions.clear();
    m_expressionIndex.clear();
    m_rowValues.clear();
    m_rowStamp.clear();
}

// ---- the runtime band's aggregate operations -------------------------------------------------------------------

void TfrBand::AddValue(const QString& name, const QVariant& value) { AggregateValues.AddValue(name, value); }

QVariant TfrBand::ReadValue(const QString& name) const { return AggregateValues.ReadValue(name); }

void TfrBand::ResetValues()
{
    if (Typ == frbtGroupHeader) {
        // The header and every group header after it remember the value their condition has now.
        for (TfrBand* b = this; b; b = b->NextOfType) {
            if (b->CompiledCondition.isEmpty() || !frParser) {
                b->GroupValue = QVariant();
                continue;
            }
            // After an error the remaining headers keep their old group values.
            try {
                b->GroupValue = frParser->EvaluatePolish(b->CompiledCondition);
            } catch (const std::exception& e) {
                frBuildError(e);
                return;
            }
        }
        return;
    }
    if (!AggregateBand)
        return;
    // The totals are held by another band under this band's name, so only the entries made for
    // this band restart and the others there go on.
    AggregateBand->AggregateValues.Reset(Name);
    AggregateBand->RecordCount = 0;
}

// Also called for hidden data records, with Visible false, so RecordCount rises for them too. The
// column comes from the active page, which OutputCross advances from cell to cell; without a
// parser an expression counts as 0.
void TfrBand::AccumulateValues()
{
    const int column = frActivePage ? frActivePage->ColumnNo : 0;
    AggregateValues.Accumulate(HasCrossObjects, column, Visible, [](const QString& polish) {
        return frParser ? frParser->EvaluatePolish(polish) : QVariant(0);
    });
    ++RecordCount;
}
