#pragma once
// A client data set bound to an XML data-packet file: opening loads the whole packet, closing writes it back
// whole when the data changed (rows hidden by a filter included), atomically; a failed write raises and leaves
// the data set open with its changes.
#include "platform/data/DataSet.h"

#include <memory>

struct TPacketLayout;

class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject* owner = nullptr);
    ~TClientDataSet() override;

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }

    // Writes the whole packet to `path` (FileName when empty). EDBClient when it cannot be written; the old
    // file stays whole.
    void SaveToFile(const QString& path = QString());
    // Opens the data set on the packet of `path` (FileName stays where the packet is written back).
    void LoadFromFile(const QString& path);
    // Drops every change since the data set was opened or last written to its file: the rows are read again from
    // that file and the cursor goes back to the record number it had. EDBClient for a data set that has no file.
    void CancelUpdates();

protected:
    void InternalOpen() override;
    void BeforeInternalClose() override;
    void InternalClose() override;

private:
    QString m_fileName;
    QString m_loadPath;
    std::unique_ptr<TPacketLayout> m_layout;
};
