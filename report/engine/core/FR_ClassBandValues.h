#pragma once
// The aggregate values of a data band: one value per registered aggregate call, under its name. A name is a row
// of parts, each ended by the character 1:
//   plain       band name (the band whose output resets the value), function code, expression text, flag
//   per column  column number, then the plain parts; the registered template carries column "0"
// Function codes are single characters: 11 SUM, 12 MIN, 13 MAX, 14 AVG, 15 COUNT. The flag "1" (blanks aside)
// counts the rows of an invisible band too.
//
// A name is split once, when the value is added; accumulating evaluates each distinct expression once per row
// in the parser's evaluation form and never reads the names again.
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

enum : char16_t { frfnSum = 11, frfnMin = 12, frfnMax = 13, frfnAvg = 14, frfnCount = 15 };

// Part n (1-based) of an aggregate value name: the text before its n-th character 1; empty when there are fewer.
QString frAggregateNamePart(const QString& name, int n);

class TfrAggregateValues {
public:
    // Stores a value under the name (a new value, or the registered one starting again). MIN and MAX start with
    // no value, the others at `value`.
    void AddValue(const QString& name, const QVariant& value);
    // The value under the name; Null when none is registered. AVG is divided by its own count of values (0 when
    // none), and MIN and MAX read 0 before any value.
    QVariant ReadValue(const QString& name) const;
    // Every value whose band-name part names that band (any letter case) starts again.
    void Reset(const QString& bandName);
    // One row. On a band holding cross objects, copies of the per-column templates for `columnNo` are made when
    // missing, and only that column's values take the row; otherwise every value does. An invisible row counts
    // for the values flagged "1" only. `evaluate` gives the value of an expression in evaluation form.
    template <typename Evaluate>
    void Accumulate(bool crossObjects, int columnNo, bool visible, Evaluate&& evaluate);

    int Count() const { return static_cast<int>(m_entries.size()); }
    QString Name(int index) const { return m_entries.at(index).name; }
    void Clear();

private:
    struct Entry {
        QString name;
        int column = -1;  // -1 plain; 0 per-column template; n column n
        QString bandName;
        char16_t code = 0;
        bool includeInvisible = false;
        int expression = -1;  // index into m_expressions; -1 for COUNT
        QVariant start;       // SUM, AVG, COUNT: the start value
        QVariant value;       // Null: no value yet
        qint64 count = 0;     // values taken since the start
        QHash<int, int> columns;  // template: column -> index of its copy
    };
    void Take(Entry& entry, const QVariant& v);
    int Find(const QString& name) const;
    int Append(const QString& name, const QVariant& value);
    void Restart(Entry& entry) const;

    std::vector<Entry> m_entries;
    QHash<QString, int> m_index;           // case-folded name -> entry
    std::vector<QString> m_expressions;    // distinct expressions in evaluation form
    QHash<QString, int> m_expressionIndex; // expression text as written -> its index
    std::vector<QVariant> m_rowValues;     // per expression, for the row being accumulated
    std::vector<quint64> m_rowStamp;
    quint64 m_row = 0;
};

template <typename Evaluate>
void TfrAggregateValues::Accumulate(bool crossObjects, int columnNo, bool visible, Evaluate&& evaluate)
{
    if (crossObjects && columnNo > 0) {
        const int count = Count();
        for (int i = 0; i < count; ++i) {
            if (m_entries[i].column != 0 || m_entries[i].columns.contains(columnNo))
                continue;
            const QString copyName = QString::number(columnNo) + m_entries[i].name.mid(1);
            int copy = Find(copyName);
            if (copy < 0)
                copy = Append(copyName, m_entries[i].start);
            m_entries[i].columns.insert(columnNo, copy);
        }
    }
    ++m_row;
    m_rowValues.resize(m_expressions.size());
    m_rowStamp.resize(m_expressions.size(), 0);
    for (Entry& e : m_entries) {
        if (crossObjects && (e.column <= 0 || e.column != columnNo))
            continue;
        if (!visible && !e.includeInvisible)
            continue;
        if (e.code == frfnCount) {
            Take(e, QVariant());
            continue;
        }
        if (e.expression < 0)
            continue;
        if (m_rowStamp[e.expression] != m_row) {
            m_rowValues[e.expression] = evaluate(m_expressions[e.expression]);
            m_rowStamp[e.expression] = m_row;
        }
        Take(e, m_rowValues[e.expression]);
    }
}
