#pragma once
// The two ZIP libraries of the program, "ZipDll.dll" (adding) and "UnzDll.dll" (extracting), as the ZIP component
// loads and calls them: one entry point each taking a parameter record, a version entry point, and a callback
// through which the library reports progress, asks questions and passes messages while it works, in the caller's
// thread. Here both are built in over libzip; the module table stands in for loading them by file name.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace ZipLibraries {

// What the library tells the callback.
enum Action : int {
    BeginFile = 1,     // text: the file; value: its size
    Progress = 2,      // value: bytes done since the last report
    EndBatch = 3,
    Message = 4,       // text: a line for the trace
    FileCount = 5,     // value: files in the batch
    TotalBytes = 6,    // value: bytes in the batch
    NeedPassword = 8,  // text: the entry; value: tries left (3 on the first request). Answer: flag 1 and the
                       // password in text, value the tries left; flag 0 skips the entry.
    CrcError = 9,      // text: the entry. Answer: flag 1 keeps the data, 0 drops it.
    Overwrite = 10,    // text: the existing file; flag bit 0: the file is older than the entry. Answer: value 1.
    Skipped = 11,      // text: the file; low byte of value: SkipReason
};

// Why a file was skipped. 1 to 3 are the user's or the options' choice; 4 to 9 are faults of the file or archive.
enum SkipReason : int {
    SkipNotFound = 1,     // no such file to add
    SkipNotReplaced = 2,  // an existing file was kept
    SkipNotPresent = 3,   // refreshing: no file to refresh
    SkipUnsafePath = 4,   // the entry would land outside the target folder
    SkipNoPassword = 5,   // encrypted and no right password given
    SkipCrcError = 6,     // damaged data dropped
    SkipDamaged = 7,      // unreadable entry or file
    SkipWriteError = 8,   // the file could not be written
};

struct CallbackRecord {
    void* caller = nullptr;  // passed back as given in the parameters
    int action = 0;
    qint32 flag = 0;         // answer or flag
    qint64 value = 0;
    QString text;            // file name, message or password
};

// Returns -1 to stop the library, 0 to go on.
using Callback = int (*)(CallbackRecord& record);

// What an extraction may write at most. A school package is a few megabytes of XML; these are far above any real
// archive and stop a crafted one before it fills the disk.
inline constexpr qint64 kMaxExtractedBytes = qint64(512) << 20;  // in all
inline constexpr qint64 kMaxExtractRatio = 200;                   // times the archive's size ...
inline constexpr qint64 kRatioFloorBytes = qint64(16) << 20;      // ... once the files come to more than this
// Files of an archive: a package holds a few dozen; a crafted one with a hundred thousand tiny entries would take
// minutes and flood the folder.
inline constexpr qint64 kMaxExtractedEntries = 4096;

// Extracting. Entries land below `targetFolder` with their relative paths; an entry that would land outside it
// (absolute path, "..", link pointing outside, a folder on the way that leads outside) is refused and skipped.
// An existing file is replaced only when the callback answers Overwrite with 1. Files are written beside their
// targets and put in place together once they are on the disk; a stopped extraction leaves the folder as it was.
// Returns the number of files extracted.
struct UnzipParams {
    void* caller = nullptr;
    Callback callback = nullptr;
    QString archive;
    QString targetFolder;
    QString password;     // tried first on encrypted entries
    QStringList masks;    // entry names, "*" and "?" allowed, matched without regard to case; empty: every entry
    bool freshen = false; // only replace files that exist
    // False: every file lands in the target folder itself under its bare name, whatever folder the archive puts
    // it in, and folder entries make nothing (unsafe names are refused all the same). Of two files of the same
    // bare name the first is extracted.
    bool directories = true;
    // Only read every file through and check it: nothing is written and nothing asked. A damaged file is
    // reported skipped (SkipCrcError or SkipDamaged); an encrypted one that no known password opens is not
    // counted. Returns the number of files found whole.
    bool test = false;
    // Set (when given) when the whole archive is refused: entries that share the same bytes of the archive, more
    // data or files than the limits above, an entry with more data than its header says, or a full disk; in
    // Italian, for the teacher. Nothing is then left in the target folder.
    QString* refusal = nullptr;
};

// Adding (or deleting). Files are stored under their bare names, deflated; an entry of the same name is
// replaced. The archive is rewritten only when everything succeeded: a cancelled or failed add leaves it as it
// was. Returns the number of files added (or entries deleted).
struct ZipParams {
    void* caller = nullptr;
    Callback callback = nullptr;
    bool deleting = false;  // delete the entries named by the file masks instead of adding
    bool trace = false;     // report every file as a message too
    QString archive;
    QString tempFolder;
    QString password;       // encrypts the added files when not empty
    QByteArray comment;     // archive comment as stored; empty keeps the present one
    QString rootFolder;     // relative file masks are read from here (the current folder when empty)
    QStringList masks;      // files to add ("*" and "?" allowed in the name) or entries to delete
    // Set (when given) to the system's error number (errno) when the archive could not be written for a reason
    // of the system: a full or read-only disk, a folder that may not be written in.
    int* systemError = nullptr;
};

using ZipExecFn = int (*)(const ZipParams& params);
using UnzipExecFn = int (*)(const UnzipParams& params);
using VersionFn = int (*)();

// The entry points a library file provides; a missing one is null.
struct Module {
    ZipExecFn ZipDllExec = nullptr;
    VersionFn GetZipDllVersion = nullptr;
    UnzipExecFn UnzDllExec = nullptr;
    VersionFn GetUnzDllVersion = nullptr;
};

// The module that a library path names (its file name, without regard to case), or nothing when there is none.
std::optional<Module> LoadModule(const QString& path);

// Replaces the table of modules by file name (tests simulate a missing or an old library); ResetModules puts
// back the built-in "ZipDll.dll" and "UnzDll.dll".
void SetModules(const QHash<QString, Module>& modules);
void ResetModules();

// The version both built-in libraries report.
inline constexpr int kLibraryVersion = 160;

}  // namespace ZipLibraries
