#include "platform/data/ClientDataSet.h"

#include "platform/Files.h"
#include "platform/data/DBError.h"
#include "platform/data/DataPacket.h"
#include "platform/data/RecordStore.h"

TClientDataSet::TClientDataSet(QObject* owner) : TDataSet(owner) {}

TClientDataSet::~TClientDataSet()
{
    // Closing writes the file: done here, while this class is still whole.
    DestroyingCleanup();
}

void TClientDataSet::InternalOpen()
{
    if (CreatingDataSet()) {
        TDataSet::InternalOpen();
        m_layout = std::make_unique<TPacketLayout>(DataPacket::LayoutFor(FieldDefs()));
        return;
    }
    const QString path = m_loadPath.isEmpty() ? m_fileName : m_loadPath;
    if (path.isEmpty())
        throw EDatabaseError(QString::fromLatin1(DBMessages::MissingData));
    TFieldDefs defs;
    TRecordStore rows;
    auto layout = std::make_unique<TPacketLayout>();
    DataPacket::Read(path, defs, rows, *layout);
    FieldDefs() = std::move(defs);
    MutableStore() = std::move(rows);
    m_layout = std::move(layout);
}

void TClientDataSet::BeforeInternalClose()
{
    if (ChangedSinceOpen() && !m_fileName.isEmpty())
        SaveToFile(m_fileName);
}

void TClientDataSet::InternalClose()
{
    m_layout.reset();
    m_loadPath.clear();
}

void TClientDataSet::SaveToFile(const QString& path)
{
    if (!Active())
        throw EDatabaseError(QString::fromLatin1(DBMessages::DataSetClosed));
    const QString target = path.isEmpty() ? m_fileName : path;
    if (target.isEmpty())
        throw EDatabaseError(QString::fromLatin1(DBMessages::MissingData));
    CheckBrowseMode();
    if (!m_layout)
        m_layout = std::make_unique<TPacketLayout>(DataPacket::LayoutFor(FieldDefs()));
    // Written as it is produced into a temporary file that replaces the old one only when complete.
    QString error;
    auto fail = [&] { return EDBClient(QStringLiteral("Impossibile salvare il file \"%1\": %2").arg(target, error)); };
    Files::AtomicFile file;
    if (!file.Open(target, &error))
        throw fail();
    DataPacket::WriteTo(*m_layout, FieldDefs(), Store(), [&](const char* data, qsizetype size) {
        if (!file.Write(data, size, &error))
            throw fail();
    });
    if (!file.Commit(&error))
        throw fail();
    if (target == m_fileName)
        SetChangedSinceOpen(false);
}

void TClientDataSet::LoadFromFile(const QString& path)
{
    Close();
    m_loadPath = path;
    try {
        Open();
    } catch (...) {
        m_loadPath.clear();
        throw;
    }
}

void TClientDataSet::CancelUpdates()
{
    if (!Active())
        return;
    if (State() != dsBrowse)
        Cancel();
    if (!ChangedSinceOpen())
        return;
    const QString loadPath = m_loadPath;
    if (loadPath.isEmpty() && m_fileName.isEmpty())
        throw EDBClient(QStringLiteral("Impossibile annullare le modifiche: il data set non ha un file"));
    const int recNo = RecNo();
    SetChangedSinceOpen(false);  // closing must not write what is being dropped
    Close();
    m_loadPath = loadPath;
    Open();
    if (recNo > 0 && recNo <= RecordCount())
        SetRecNo(recNo);
}
