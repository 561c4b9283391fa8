#include "platform/data/SQLClientDataSet.h"

#include "platform/data/DBError.h"
#include "platform/data/RecordStore.h"

TSQLClientDataSet::TSQLClientDataSet(QObject* owner) : TClientDataSet(owner) {}

void TSQLClientDataSet::InternalOpen()
{
    if (m_commandText.trimmed().isEmpty() || CreatingDataSet()) {
        TClientDataSet::InternalOpen();
        return;
    }
    if (!m_connection)
        throw EDatabaseError(QString::fromLatin1(DBMessages::NoConnection));
    TFieldDefs defs;
    TRecordStore rows;
    m_connection->Fetch(m_commandText, Params(), defs, rows);
    FieldDefs() = std::move(defs);
    MutableStore() = std::move(rows);
}
