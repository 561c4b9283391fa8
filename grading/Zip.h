#pragma once
// The ZIP component: reads an archive's central directory itself and has the two ZIP libraries add and extract,
// answering their progress, questions and messages. One TZip serves one operation: name the archive, set the
// options, then extract everything or add a list of files.
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;
class QWidget;
class TProgressForm;

namespace ZipLibraries {
struct CallbackRecord;
}

TV_DECLARE_EXCEPTION(ZipException, Exception)

// One entry of the central directory.
struct TFileInfo {
    QByteArray Header;        // the 46-byte central file header as read
    quint8 Encrypted = 0;     // bit 0 of the general-purpose flags
    QString FileName;
    QByteArray ExtraField;
    QString FileComment;
};

// The end-of-central-directory record as read.
struct TZipEndOfCentral {
    quint32 Signature = 0x06054B50;
    quint16 ThisDiskNo = 0;
    quint16 CentralDiskNo = 0;
    quint16 CentralEntries = 0;
    quint16 TotalEntries = 0;
    quint32 CentralSize = 0;
    quint32 CentralOffset = 0;
    quint16 CommentLength = 0;
};

class TZip : public QObject {
    Q_OBJECT
public:
    explicit TZip(QObject* owner = nullptr);
    ~TZip() override;

    const QString& ArchiveName() const { return m_archiveName; }
    // Reads the archive's directory; a missing archive is created empty first.
    void SetArchiveName(const QString& name);

    QString ArchivePassword;  // cleared by every SetArchiveName
    QString LibraryFolder;
    QString TempFolder;
    bool OemNames = false;
    QStringList FileSpecs;    // for the next add or extract; cleared after each
    QString ArchiveComment;
    bool Cancelled = false;
    int SkipReasonCount = 0;
    bool ShowProgressDialog = true;
    bool TraceToFile = false;
    QString CurrentFile;
    int BatchCount = 0;
    qint64 BatchBytes = 0;
    qint64 BytesDone = 0;
    int SkippedCount = 0;
    int WriteError = 0;       // the system's error number when the last add could not write the archive, else 0
    QString AddRootFolder;    // relative file masks are resolved against it; cleared after each add
    quint8 AddFlags = 2;
    QString ExtractFolder;    // empty: the archive's own folder
    quint8 ExtractFlags = 1;

    const QList<TFileInfo>& Entries() const { return m_entries; }
    // The files of the last batch skipped for a fault of theirs (the reasons SkipReasonCount counts).
    const QStringList& FaultyFiles() const { return m_faultyFiles; }
    // For each of those, in the same order: the library's skip reason in the low byte and its own note.
    struct TZipFault {
        int Reason = 0;
        QString Note;
    };
    const QList<TZipFault>& Faults() const { return m_faults; }
    const TZipEndOfCentral& EndOfCentral() const { return m_endOfCentral; }
    qint64 DirectoryPos() const { return m_directoryPos; }
    qint64 DataOffset() const { return m_dataOffset; }

    void ReadDirectory();
    int ExtractArchive();
    int AddFiles();
    int UpdateArchive(bool adding);
    bool LoadZipLibrary();
    bool LoadUnzipLibrary();
    // Frees both libraries for every component.
    static void UnloadLibraries();

    // The progress window while a library works, else null.
    QWidget* ProgressWindow() const;

    std::function<void(QObject* sender, const QString& fileName, qint64 fileSize, int batchCount, qint64 batchBytes)>
        OnZEDBeginFileEvent;
    std::function<void(QObject* sender, const QString& fileName, qint64 bytesDone, qint64 totalBytes)> OnZEDProgressEvent;
    std::function<void(QObject* sender, int skippedCount, int batchCount, qint64 batchBytes)> OnZEDEndBatchEvent;
    std::function<void(QObject* sender)> OnMergeProgress;  // published, never fired
    std::function<void(QObject* sender)> OnSpanProgress;   // published, never fired
    std::function<void(QObject* sender)> OnContentsChanged;

private:
    static int Callback(ZipLibraries::CallbackRecord& record);
    void Handle(ZipLibraries::CallbackRecord& record);
    void DisposeEntries() { m_entries.clear(); }
    bool FindEndOfCentral(QFile& file);
    void ReadCentralDirectory(QFile& file);
    void OpenTrace();
    void CloseTrace();
    void CreateProgress();
    void HideProgress();
    void ShowProgressAgain();
    int Ask(const QString& text, MessageBoxes::Icon icon, const QList<int>& buttons,
            int defaultButton = MessageBoxes::mrNone) const;

    QString m_archiveName;
    QList<TFileInfo> m_entries;
    TZipEndOfCentral m_endOfCentral;
    qint64 m_directoryPos = -1;
    qint64 m_dataOffset = 0;
    float m_scale = 1.0f;
    std::unique_ptr<TProgressForm> m_progress;
    std::unique_ptr<QFile> m_trace;
    QStringList m_faultyFiles;
    QList<TZipFault> m_faults;
    QString m_lastNote;
};
