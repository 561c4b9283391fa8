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
    // The branch by current band comes with the runtime band; until then the report's own Dataset decides.
    if (auto* db = qobject_cast<TfrDBDataSet*>(frActiveReport->Dataset))
        return db->CurrentDataSet();
    return nullptr;
}
