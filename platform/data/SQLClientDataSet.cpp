/*
 * Builds one SELECT from the command type, text and parameters when the data set opens, has the
 * connection fetch its columns and rows, and moves both into the base data set. Without command
 * text, or while the data set is being created, opening is left to the base class. Refreshing
 * closes and opens again, so it takes the same path.
 */
#include "platform/data/SQLClientDataSet.h"

#include "platform/data/DBError.h"
#include "platform/data/RecordStore.h"

TSQLClientDataSet::TSQLClientDataSet(QObject* owner) : TClientDataSet(owner) {}

QString TSQLClientDataSet::StatementText() const
{
    const QString name = m_commandText.trimmed();
    switch (m_commandType) {
    case ctQuery:
        return m_commandText;
    case ctTable:
        return QStringLiteral("SELECT * FROM ") + name;
    case ctStoredProc: {
        // Parameters of unknown direction count as inputs: a procedure P with inputs A and B and
        // an output C gives "SELECT * FROM P(:A, :B)", and one without inputs gets no parentheses.
        auto& params = const_cast<TSQLClientDataSet*>(this)->Params();
        QStringList markers;
        for (int i = 0; i < params.Count(); ++i)
            if (params[i].ParamType == ptInput || params[i].ParamType == ptInputOutput
                || params[i].ParamType == ptUnknown)
                markers.append(u':' + params[i].Name);
        return QStringLiteral("SELECT * FROM ") + name
               + (markers.isEmpty() ? QString() : u'(' + markers.join(QStringLiteral(", ")) + u')');
    }
    }
    return m_commandText;
}

void TSQLClientDataSet::InternalOpen()
{
    if (!HasCommand() || CreatingDataSet()) {
        TClientDataSet::InternalOpen();
        return;
    }
    if (!m_connection)
        throw EDatabaseError(QString::fromLatin1(DBMessages::NoConnection));
    // Filled as locals first: when Fetch throws, the data set's own definitions and rows have not
    // been touched.
    TFieldDefs defs;
    TRecordStore rows;
    m_connection->Fetch(StatementText(), Params(), m_packetRecords, defs, rows);
    FieldDefs() = std::move(defs);
    MutableStore() = std::move(rows);
}

void TSQLClientDataSet::Refresh()
{
    if (!HasCommand() || !Active()) {
        TClientDataSet::Refresh();
        return;
    }
    CheckBrowseMode();
    if (BeforeRefresh)
        BeforeRefresh(this);
    Close();
    Open();
    if (AfterRefresh)
        AfterRefresh(this);
}
