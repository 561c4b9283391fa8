#pragma once
// The school office's package goes into the working folder whole or not at all. Its directory is looked at first
// (no more files than a package holds, no hidden, nested, encrypted or oddly named entries); every entry is then
// extracted into a staging folder of the import's own beside the working folder; the whole is checked (every file
// there, every XML packet read as the program reads it and holding the fields it reads, every template loaded,
// Info.ini read, no two names that differ only in case); only then are the files moved over the working folder's,
// each by rename, the old ones kept aside under a journal. A kill in the middle is rolled back (or, once every
// move is done, finished) by Recover at the next start.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qidImport {

// A file of the package and why it cannot be installed.
struct TImportFault {
    QString file;
    QString reason;
};

// What extracting the package into the staging folder gave.
struct TStageReport {
    QList<TImportFault> faults;
    bool cancelled = false;  // the teacher stopped it: nothing is said, the package stays
};

// Extracts every entry of the package into `target` (an empty folder), flat: each file under its bare name.
// May raise (an Exception): the package is then refused with its message.
using StageFn = std::function<void(const QString& target, TStageReport& report)>;

enum class TImportResult { Installed, Refused, Cancelled };

// Told, with the message to show, that another teacher's package has replaced the working folder's work and where
// that work is kept.
using ReplacedFn = std::function<void(const QString& message)>;

struct TImportOutcome {
    TImportResult result = TImportResult::Refused;
    QString message;          // the refusal: one text in Italian, the reason first, a few files named, the rest counted;
                              // installed over another teacher's work, where that work is kept
    QStringList installed;    // names in the working folder that were replaced or added
    QString kept;             // the folder beside the working folder now holding the replaced work, or empty
};

// What the import asks of the program around it.
struct TImportHooks {
    // Why the report template at `path` cannot be used, or empty: the program loads it with the report engine
    // (qidTemplateProblem). Not set: the template's stored form is stepped through (TemplateShapeProblem).
    std::function<QString(const QString& path)> templateProblem;
    // A question answered yes or no. Not set: yes.
    std::function<bool(const QString& question)> confirm;
    // Another teacher's work replaced: said once the work is in its folder and before the import's last trace
    // goes, so that an import a kill cut short after that says it again when the next start finishes it.
    ReplacedFn replaced;
};

// Imports `package` into `workingFolder` (with or without its final "/"). Refused: the working folder is as it
// was, the package stays, no staging folder is left. Cancelled (stopped, or the teacher would not replace
// another teacher's work): the same, with nothing said. Installed: the package is deleted (it stays when every
// file of the folder was newer than the package's and nothing moved). Another teacher's package, once the
// teacher says so, replaces the folder's work whole: afterwards the folder holds the package's files alone, and
// everything it held is kept in a folder of its own beside it, named after the working folder, its teacher and
// the day; where no such folder can be written the package is refused.
TImportOutcome ImportPackage(const QString& workingFolder, const QString& package, const StageFn& stage,
                             const TImportHooks& hooks = {});

// The refusal of `package` for `faults`, as ImportPackage words it.
QString RefusalText(const QString& package, const QList<TImportFault>& faults);

// The stage step over the built-in ZIP library alone, with no questions: an encrypted entry is skipped as
// having no password, damaged data is dropped.
void StageWithLibrary(const QString& package, const QString& target, TStageReport& report);

// The names the package's files get when extracted flat, in archive order; raises when it cannot be read.
QStringList PackageFiles(const QString& package);

// The entries of the package that no school package holds, before anything is extracted: more files than a
// package may hold, hidden names, names with control characters, packages inside the package, encrypted files.
// Raises when the package cannot be read.
QList<TImportFault> DirectoryFaults(const QString& package);

// What is wrong with the teacher's Info.ini at `path`, as the program reads it: "manca ..." or "illeggibile ...";
// empty when it is fine.
QString InfoIniProblem(const QString& path);

// The text for a file the ZIP library skipped, from its reason code.
QString SkipReasonText(int reason);

// Finishes or rolls back an import that a kill cut short and removes stale staging folders of `workingFolder`;
// the number of staging folders dealt with. A finished replacement of another teacher's work is said through
// `replaced`, as the import says it.
int Recover(const QString& workingFolder, const ReplacedFn& replaced = {});

// Names of the staging folders of `workingFolder`: beside it (named after it, a long name cut and a digest of it
// added), or inside it when its parent cannot be written.
bool IsStagingName(const QString& workingFolder, const QString& name);

}  // namespace qidImport
