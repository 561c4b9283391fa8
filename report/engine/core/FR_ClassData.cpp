/*
 * Turns a band's data-source text into an initialised record source, and picks the data set behind
 * fields named without one. The first lookup either makes a counted source or finds a component,
 * and hands it back after Init has succeeded. The second reads the active report, band and page,
 * so its answer changes as a build moves from band to band.
 */
#include "report/engine/core/FR_ClassData.h"

#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBSet.h"
#include "report/engine/core/FR_Utils.h"

TfrDataset* frGetDataSource(const QString& name, bool& created)
{
    created = false;
    TfrDataset* source = nullptr;
    if (!name.isEmpty() && name[0] >= QLatin1Char('1') && name[0] <= QLatin1Char('9')) {
        qsizetype digits = 0;
        while (digits < name.size() && name[digits].isDigit())
            ++digits;
        bool ok = false;
        // The leading digits alone count: "12abc" gives 12 records. A number too large for an int
        // leaves ok false and gives 0 records.
        const int count = name.left(digits).toInt(&ok);
        auto* virtualSource = new TvaViveDataset;
        virtualSource->RangeEnd = reCount;
        virtualSource->RangeEndCount = ok ? count : 0;
        source = virtualSource;
        created = true;
    } else {
        QObject* component = frFindReportComponent(name);
        if (!component)
            return nullptr;
        source = qobject_cast<TfrDataset*>(component);
        if (!source)
            throw EInvalidCast(QStringLiteral("Invalid class typecast: the component %1 (%2) is not a report data "
                                              "source")
                                   .arg(name, QString::fromLatin1(component->metaObject()->className())));
    }
    try {
        source->Init();
    } catch (...) {
        // The caller has no pointer yet, so a source made here is freed here; a found component is
        // not ours to delete.
        if (created)
            delete source;
        throw;
    }
    return source;
}

TDataSet* frGetDefaultDataSet()
{
    if (!frActiveReport)
        return nullptr;
    TfrDataset* source = frActiveReport->Dataset;
    if (frActiveBand && frActivePage && frActivePage->PageType == 0) {
        const int type = frActiveBand->Typ;
        int dataType = -1;
        // The range test relies on the order of the band type constants. A band type that matches
        // none of these tests keeps the report's own Dataset.
        if ((type >= frbtReportTitle && type <= frbtMasterFooter) || type == frbtGroupHeader ||
            type == frbtGroupFooter)
            dataType = frbtMasterData;
        else if (type == frbtDetailData || type == frbtDetailFooter)
            dataType = frbtDetailData;
        else if (type == frbtSubDetailData || type == frbtSubDetailFooter)
            dataType = frbtSubDetailData;
        else if (type == frbtCrossData || type == frbtCrossFooter)
            dataType = frbtCrossData;
        if (dataType >= 0) {
            // A data band reads its own records, also when it is not the first of its type on the page.
            if (type == dataType && frActiveBand->Source)
                source = frActiveBand->Source;
            else if (TfrBand* band = frActivePage->Bands[dataType])
                source = band->Source;
            else
                source = nullptr;
        }
    }
    // A null source also ends here as null: a page without the matching data band does not fall
    // back to the report's Dataset.
    if (auto* db = qobject_cast<TfrDBDataSet*>(source))
        return db->CurrentDataSet();
    return nullptr;
}
