#pragma once
// Files and folders: the working folder's names are matched without regard to case, and every file that holds
// the teacher's work is replaced atomically.
#include <QString>
#include <QStringList>

class QByteArray;

namespace Files {

// The folder path with a trailing "/" (an empty path stays empty).
QString FolderPath(const QString& path);

// Full path of the entry of `folder` whose name equals `name` without regard to case; an exact match wins.
// Empty when there is none.
QString FindNoCase(const QString& folder, const QString& name);

// Name (not path) of the first file of `folder` matching the wildcard `pattern` ("1*.zip"), in case-insensitive
// name order; wildcards and letters match without regard to case. Empty when none matches.
QString FirstMatch(const QString& folder, const QString& pattern);

// All files of `folder` matching `pattern`, in case-insensitive name order.
QStringList Matches(const QString& folder, const QString& pattern);

// Full path of the shared library `name` as the program would find it: in the folders of LD_LIBRARY_PATH, the
// dynamic linker's standard folders, then the folders of PATH; a name with a folder is taken as it stands. Empty
// when it is nowhere.
QString FindLibrary(const QString& name);

// True for the name of a temporary file that a safe write cut short (a crash, a kill between writing and
// renaming) leaves in a folder: "<name>.~XXXXXX" of AtomicFile, ".tvzip.XXXXXX" of an archive entry being
// extracted, ".<archive>.zip.XXXXXX" of an archive being built, with the work copies made of that
// ("..<archive>.zip.XXXXXX.YYYYYY", and libzip's own ".ZZZZZZ" behind it). Such a file is never data.
bool IsWriteLeftover(const QString& fileName);
// Removes those files from `folder` (not from its subfolders); the number removed.
int RemoveWriteLeftovers(const QString& folder);

// The reason of a failed system call (an errno value) in words a user reads, in Italian, without a final full stop.
QString SystemErrorText(int error);

// Writes `data` to a temporary file in the same folder, flushes it to disk and renames it over `path`, so a crash
// leaves the old or the new file, never a torn one. On failure the old file is untouched and `error` (when given)
// says why.
bool AtomicWrite(const QString& path, const QByteArray& data, QString* error = nullptr);

// Flushes a folder's entries (a rename, a removal) to the disk.
void SyncFolder(const QString& folder);

// The same replacement written piece by piece, for large files produced as they are written: Open creates the
// temporary file, Write appends, Commit flushes and renames it over `path`. Until Commit succeeds the old file is
// untouched; a failed step or the destructor without Commit removes the temporary file. Every failure says, in one
// Italian sentence, which file could not be saved and why.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open(const QString& path, QString* error = nullptr);
    bool Write(const char* data, qsizetype size, QString* error = nullptr);
    bool Commit(QString* error = nullptr);
    void Abort();

private:
    QString m_path;
    QByteArray m_temp;
    int m_fd = -1;
    qint64 m_written = 0;
};

}  // namespace Files
