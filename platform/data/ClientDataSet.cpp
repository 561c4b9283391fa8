#include "platform/data/ClientDataSet.h"

#include "platform/Files.h"
#include "platform/data/DBError.h"
#include "platform/data/DataPacket.h"
#include "platform/data/PacketReadScope.h"
#include "platform/data/RecordStore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace {

struct KeptPacket {
    qint64 size = 0;
    QDateTime modified;
    TFieldDefs defs;
    TRecordStore rows;
    TPacketLayout layout;
};

int g_readScopes = 0;
QHash<QString, KeptPacket>& KeptPackets()
{
    static QHash<QString, KeptPacket> kept;
    return kept;
}

// DataPacket::Read, or copies of the packet already read in the open scope when its file has not changed.
void ReadPacket(const QString& path, TFieldDefs& defs, TRecordStore& rows, TPacketLayout& layout)
{
    if (g_readScopes == 0) {
        DataPacket::Read(path, defs, rows, layout);
        return;
    }
    const QFileInfo info(path);
    const QString key = info.absoluteFilePath();
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    auto& kept = KeptPackets();
    const auto it = kept.constFind(key);
    if (it != kept.constEnd() && it->size == size && it->modified == modified) {
        defs = it->defs;
        rows = it->rows;
        layout = it->layout;
        return;
    }
    DataPacket::Read(path, defs, rows, layout);
    kept.insert(key, KeptPacket{size, modified, defs, rows, layout});
}

void ForgetPacket(const QString& path)
{
    if (g_readScopes > 0)
        KeptPackets().remove(QFileInfo(path).absoluteFilePath());
}

}  // namespace

TPacketReadScope::TPacketReadScope() { ++g_readScopes; }

TPacketReadScope::~TPacketReadScope()
{
    if (--g_readScopes == 0)
        KeptPackets().clear();
}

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
    ReadPacket(path, defs, rows, *layout);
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
    // Written as it is produced into a temporary file that replaces the old one only when complete. The file is
    // made with the first bytes: a value the reader would refuse stops the writer before them, with nothing made
    // on disk. The file's messages already name the file and the reason whole.
    QString error;
    auto fail = [&] { return EDBClient(error); };
    ForgetPacket(target);
    Files::AtomicFile file;
    bool opened = false;
    try {
        DataPacket::WriteTo(*m_layout, FieldDefs(), Store(), [&](const char* data, qsizetype size) {
            if (!opened && !file.Open(target, &error))
                throw fail();
            opened = true;
            if (!file.Write(data, size, &error))
                throw fail();
        });
    } catch (const EDBValueRefused& e) {
        throw EDBClient(QStringLiteral("Impossibile salvare il file \"%1\": %2.").arg(target, e.Message()));
    }
    if ((!opened && !file.Open(target, &error)) || !file.Commit(&error))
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
