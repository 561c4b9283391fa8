#pragma once
// Client data sets for the cross-tab tests, and the grid read back cell by cell as text.
#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "report/objects/core/FR_Cross1.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// A table of the given columns: a name starting with "i" is an integer, "r" a float, "d" a date, anything else a
// text. An invalid QVariant in a row leaves the value Null.
inline TClientDataSet* CrossTable(QObject* owner, const QString& name, const QStringList& columns,
                                  const std::vector<QVariantList>& rows)
{
    auto* ds = new TClientDataSet(owner);
    ds->setObjectName(name);
    for (const QString& c : columns) {
        if (c.startsWith(u'i'))
            ds->FieldDefs().Add(c, ftInteger);
        else if (c.startsWith(u'r'))
            ds->FieldDefs().Add(c, ftFloat);
        else if (c.startsWith(u'd'))
            ds->FieldDefs().Add(c, ftDate);
        else
            ds->FieldDefs().Add(c, ftString, 40);
    }
    ds->CreateDataSet();
    for (const QVariantList& row : rows) {
        ds->Append();
        for (qsizetype i = 0; i < columns.size() && i < row.size(); ++i)
            if (row[i].isValid())
                ds->FieldByName(columns[i])->SetAsVariant(row[i]);
        ds->Post();
    }
    ds->First();
    return ds;
}

// A value as the tests read it: Null as "·", numbers shortest.
inline QString CrossText(const QVariant& v)
{
    if (VarIsEmptyOrNull(v))
        return QStringLiteral("·");
    if (v.metaType().id() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 6);
    if (v.metaType().id() == qMetaTypeId<VarDateTime>())
        return QStringLiteral("date:") + QString::number(v.value<VarDateTime>().value);
    return v.toString();
}

// Every row of the grid, its cells' element `index` joined by "|" (index -1: the frame codes).
inline QStringList CrossDump(const TfrArray& grid, int index, int firstRow = 0, int firstCol = 0)
{
    QStringList rows;
    for (int r = firstRow; r < grid.RowCount(); ++r) {
        QStringList cells;
        for (int c = firstCol; c < grid.ColCount(); ++c)
            cells.append(CrossText(grid.GetCellValueByIndex(r, c, index)));
        rows.append(cells.join(u'|'));
    }
    return rows;
}
