#include "grading/import/qidUImport.h"

#include "grading/import/qidUPacketFields.h"
#include "grading/import/qidUTemplateShape.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/data/DataPacket.h"
#include "platform/data/FieldDefs.h"
#include "platform/data/RecordStore.h"
#include "platform/zip/UnzDll.h"
#include "platform/zip/ZipCommon.h"
#include "platform/zip/ZipLibraries.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qidImport {

namespace {

const QString kInfo = QStringLiteral("Info.ini");
const QLatin1String kStagingMark(".tvimport.");
const QString kNew = QStringLiteral("new");
const QString kOld = QStringLiteral("old");
const QString kJournal = QStringLiteral("journal");
const QString kCommitted = QStringLiteral("committed");
const QString kKept = QStringLiteral("kept");
const QString kMine = QStringLiteral("mine");
const QString kTheirs = QStringLiteral("theirs");

QByteArray Enc(const QString& path)
{
    return QFile::encodeName(path);
}

QString NoSlash(const QString& folder)
{
    QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return f;
}

using Files::SyncFolder;

// A refusal gives this many reasons, each with this many files named; the others are counted.
constexpr qsizetype kListedReasons = 2;
constexpr qsizetype kListedNames = 3;

bool SameDevice(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(Enc(a).constData(), &sa) == 0 && ::stat(Enc(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// The working folder could not be written for the system's `error`; a file of the package is named when it was
// that file (never the staging folder behind it, which the teacher does not know).
QString NotWritten(const QString& folder, int error, const QString& file = {})
{
    return file.isEmpty() ? QStringLiteral("impossibile scrivere nella cartella di lavoro \"%1\": %2")
                                .arg(folder, Files::SystemErrorText(error))
                          : QStringLiteral("impossibile scrivere \"%1\" nella cartella di lavoro \"%2\": %3")
                                .arg(file, folder, Files::SystemErrorText(error));
}

// `text` without its last characters, whole characters only, so that it takes at most `bytes` bytes in a file name.
QString CutToBytes(QString text, qsizetype bytes)
{
    while (!text.isEmpty() && Enc(text).size() > bytes)
        text.chop(text.size() >= 2 && text.back().isLowSurrogate() && text.at(text.size() - 2).isHighSurrogate() ? 2 : 1);
    return text;
}

// Characters a staging folder's name adds to its mark: mkdtemp's six.
constexpr qsizetype kUniqueChars = 6;

// The name of the staging folders beside the working folder, without mkdtemp's six characters: the folder's own
// name between a dot and the mark. A name too long to take them is cut, and a digest of the whole name follows the
// cut, so that two folders whose long names start alike never take each other's staging folders for their own.
QString BesidePrefix(const QString& folder)
{
    const QString name = QFileInfo(folder).fileName();
    const QString whole = u'.' + name + kStagingMark;
    if (Enc(whole).size() + kUniqueChars <= NAME_MAX)
        return whole;
    const QString digest =
        u'~' + QString::fromLatin1(QCryptographicHash::hash(Enc(name), QCryptographicHash::Sha1).toHex().left(12));
    const qsizetype room = NAME_MAX - kUniqueChars - Enc(u'.' + digest + kStagingMark).size();
    return u'.' + CutToBytes(name, room) + digest + kStagingMark;
}

// Beside the working folder when its parent is on the same file system and can be written, else inside it.
// `beside` gets why it could not be made beside the folder (an errno value), 0 when it was or was not tried.
QString CreateStaging(const QString& workingFolder, QString* error, int* beside)
{
    const QString folder = NoSlash(workingFolder);
    const QFileInfo info(folder);
    const QString parent = info.absolutePath();
    QStringList places;
    if (parent != folder && SameDevice(parent, folder))
        places << parent + u'/' + BesidePrefix(folder) + QStringLiteral("XXXXXX");
    places << folder + u'/' + QString(kStagingMark) + QStringLiteral("XXXXXX");
    *beside = 0;
    int lastError = 0;
    for (const QString& place : places) {
        QByteArray name = Enc(place);
        if (::mkdtemp(name.data())) {
            const QString staging = QFile::decodeName(name);
            if (::mkdir(Enc(staging + u'/' + kNew).constData(), 0700) == 0
                && ::mkdir(Enc(staging + u'/' + kOld).constData(), 0777) == 0)
                return staging;
            lastError = errno;
            QDir(staging).removeRecursively();
        } else {
            lastError = errno;
        }
        if (places.size() == 2 && place == places.first())
            *beside = lastError;
    }
    *error = NotWritten(folder, lastError);
    return {};
}

QString Escape(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString Unescape(QStringView text)
{
    return QUrl::fromPercentEncoding(text.toLatin1());
}

struct Move {
    QString staged;   // name in new/; empty: the entry only goes aside
    QString target;   // name in the working folder
    bool old = false; // an entry of that name was there and goes to old/
};

struct Journal {
    QString package;
    QList<Move> moves;
    // Another teacher's work replaced whole: old/ becomes this folder beside the working folder (or the first
    // free one of its numbered names) once the import is done. Empty for the same teacher's package.
    QString kept;
    // The teacher whose work was replaced and the package's, as the message that says so names them.
    QString mine, theirs;
};

QByteArray JournalBytes(const Journal& journal)
{
    QString text = QStringLiteral("package\t") + Escape(journal.package) + u'\n';
    if (!journal.kept.isEmpty())
        text += kKept + u'\t' + Escape(journal.kept) + u'\n';
    if (!journal.mine.isEmpty())
        text += kMine + u'\t' + Escape(journal.mine) + u'\n';
    if (!journal.theirs.isEmpty())
        text += kTheirs + u'\t' + Escape(journal.theirs) + u'\n';
    for (const Move& m : journal.moves)
        text += QStringLiteral("move\t%1\t%2\t%3\n").arg(Escape(m.staged), Escape(m.target), m.old ? u"1" : u"0");
    return text.toUtf8();
}

bool ReadJournal(const QString& path, Journal& journal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const QList<QStringView> parts = line.split(u'\t');
        if (parts.size() == 2 && parts[0] == u"package")
            journal.package = Unescape(parts[1]);
        else if (parts.size() == 2 && parts[0] == kKept)
            journal.kept = Unescape(parts[1]);
        else if (parts.size() == 2 && parts[0] == kMine)
            journal.mine = Unescape(parts[1]);
        else if (parts.size() == 2 && parts[0] == kTheirs)
            journal.theirs = Unescape(parts[1]);
        else if (parts.size() == 4 && parts[0] == u"move")
            journal.moves.append({Unescape(parts[1]), Unescape(parts[2]), parts[3] == u"1"});
    }
    return true;
}

bool Exists(const QString& path)
{
    struct stat st;
    return ::lstat(Enc(path).constData(), &st) == 0;
}

// Puts the working folder back as it was before the moves of the journal.
void RollBack(const QString& staging, const QString& folder, const Journal& journal)
{
    for (qsizetype i = journal.moves.size() - 1; i >= 0; --i) {
        const Move& m = journal.moves[i];
        const QString target = folder + u'/' + m.target;
        const bool movedIn = !Exists(staging + u'/' + kNew + u'/' + m.staged);
        const QString aside = staging + u'/' + kOld + u'/' + m.target;
        if (m.old) {
            if (Exists(aside))
                ::rename(Enc(aside).constData(), Enc(target).constData());
        } else if (movedIn) {
            ::unlink(Enc(target).constData());
        }
    }
    SyncFolder(folder);
}

QString Bare(const QString& name)
{
    QString n = name;
    n.replace(u'\\', u'/');
    while (n.endsWith(u'/'))
        n.chop(1);
    const qsizetype slash = n.lastIndexOf(u'/');
    return slash < 0 ? n : n.mid(slash + 1);
}

// "e un altro" or "e altri N", for what a message leaves uncounted.
QString Others(qsizetype count)
{
    return count == 1 ? QStringLiteral("e un altro") : QStringLiteral("e altri %1").arg(count);
}

bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
}

// A name as a message shows it, in quotes: control characters written out, so that none breaks the message's
// lines. Names stay whole: the teacher looks for them in the package.
QString Shown(const QString& name)
{
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name)
        shown += IsControl(c) ? QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0')
                              : QString(c);
    return u'"' + shown + u'"';
}

// The packet's fields that the program reads and the packet lacks, as the refusal says it; empty when none is
// missing.
QString MissingFields(const QString& name, const TFieldDefs& defs)
{
    QStringList missing;
    for (const QString& field : RequiredPacketFields(name))
        if (defs.IndexOf(field) < 0)
            missing.append(field);
    if (missing.isEmpty())
        return {};
    // Four are named whole; more are named up to three and counted.
    const qsizetype shown = missing.size() <= 4 ? missing.size() : 3;
    QString text = missing.size() == 1 ? QStringLiteral("manca il campo %1").arg(missing.first())
                                       : QStringLiteral("mancano i campi %1").arg(missing.mid(0, shown).join(QStringLiteral(", ")));
    if (missing.size() > shown)
        text += u' ' + Others(missing.size() - shown);
    return text;
}

// Reads the staged whole as the program will: the problems found, by file. The names are those of a package whose
// directory was found sound (no two of them alike).
QList<TImportFault> Check(const QString& newDir, const QStringList& expected, const TImportHooks& hooks)
{
    QList<TImportFault> faults;
    const bool haveInfo = std::any_of(expected.cbegin(), expected.cend(), [](const QString& name) {
        return name.compare(kInfo, Qt::CaseInsensitive) == 0;
    });
    if (!haveInfo)
        faults.append({kInfo, QStringLiteral("manca nel pacchetto")});

    for (const QString& name : expected) {
        const QString path = newDir + u'/' + name;
        struct stat st;
        if (::lstat(Enc(path).constData(), &st) != 0) {
            faults.append({name, QStringLiteral("non è stato estratto")});
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            faults.append({name, S_ISLNK(st.st_mode) ? QStringLiteral("è un collegamento, non un file")
                                                       : QStringLiteral("non è un file")});
            continue;
        }
        if (name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                faults.append({name, file.errorString()});
                continue;
            }
            try {
                TFieldDefs defs;
                TRecordStore rows;
                TPacketLayout layout;
                DataPacket::ReadBytes(file.readAll(), name, defs, rows, layout);
                if (const QString missing = MissingFields(name, defs); !missing.isEmpty())
                    faults.append({name, missing});
            } catch (const Exception& e) {
                faults.append({name, e.Message()});
            }
        } else if (name.endsWith(QLatin1String(".frf"), Qt::CaseInsensitive)) {
            QString problem;
            if (hooks.templateProblem) {
                problem = hooks.templateProblem(path);
            } else {
                QFile file(path);
                problem = file.open(QIODevice::ReadOnly) ? TemplateShapeProblem(file.readAll())
                                                         : QStringLiteral("il modello di stampa non si legge");
            }
            if (!problem.isEmpty())
                faults.append({name, problem});
        } else if (name.compare(kInfo, Qt::CaseInsensitive) == 0) {
            const QString problem = InfoIniProblem(path);
            if (!problem.isEmpty())
                faults.append({name, problem});
        }
    }
    return faults;
}

// The entries of the working folder that go aside when its work is replaced: all of them but the package and
// the import's own staging folders.
QList<Move> AsideMoves(const QString& folder, const QString& package)
{
    struct stat pkg;
    const bool havePackage = ::stat(Enc(package).constData(), &pkg) == 0;
    QList<Move> moves;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        struct stat st;
        if (::lstat(Enc(folder + u'/' + name).constData(), &st) == 0 && havePackage && st.st_dev == pkg.st_dev
            && st.st_ino == pkg.st_ino)
            continue;
        if (IsStagingName(folder, name))
            continue;
        moves.append({QString(), name, true});
    }
    return moves;
}

// Moves the staged files over the working folder under the journal; on a failure everything is put back. With
// `kept` set the folder's work is replaced: every entry of it goes aside first, then every staged file comes in.
bool Install(const QString& staging, const QString& folder, const QString& package, const QString& kept,
             QStringList& installed, Journal& journal, QString* error)
{
    const QString newDir = staging + u'/' + kNew;
    journal.package = QFileInfo(package).absoluteFilePath();
    journal.kept = kept;
    const QStringList staged = QDir(newDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (!kept.isEmpty()) {
        journal.moves = AsideMoves(folder, journal.package);
        for (const QString& name : staged)
            journal.moves.append({name, name, false});
    }
    for (const QString& name : kept.isEmpty() ? staged : QStringList()) {
        const QString existing = Files::FindNoCase(folder, name);
        Move m{name, existing.isEmpty() ? name : QFileInfo(existing).fileName(), !existing.isEmpty()};
        if (m.old) {
            struct stat now, incoming;
            if (::lstat(Enc(existing).constData(), &now) != 0 || ::lstat(Enc(newDir + u'/' + name).constData(), &incoming) != 0)
                continue;
            if (!S_ISREG(now.st_mode)) {
                *error = QStringLiteral("nella cartella di lavoro \"%1\" c'è già qualcosa di nome \"%2\" che non è un file")
                             .arg(folder, m.target);
                return false;
            }
            // A copy of the working folder newer than the package's stays, as the package was always unpacked.
            if (now.st_mtime >= incoming.st_mtime)
                continue;
        }
        journal.moves.append(m);
    }
    if (!Files::AtomicWrite(staging + u'/' + kJournal, JournalBytes(journal))) {
        *error = NotWritten(folder, errno);
        return false;
    }
    SyncFolder(staging);
    for (const Move& m : journal.moves) {
        const QString target = folder + u'/' + m.target;
        if ((m.old && ::rename(Enc(target).constData(), Enc(staging + u'/' + kOld + u'/' + m.target).constData()) != 0)
            || (!m.staged.isEmpty() && ::rename(Enc(newDir + u'/' + m.staged).constData(), Enc(target).constData()) != 0)) {
            *error = NotWritten(folder, errno, m.target);
            RollBack(staging, folder, journal);
            return false;
        }
    }
    SyncFolder(folder);
    SyncFolder(staging + u'/' + kOld);
    // From here on the import counts as done: a kill is finished, not rolled back.
    if (!Files::AtomicWrite(staging + u'/' + kCommitted, QByteArrayLiteral("1\n"))) {
        *error = NotWritten(folder, errno);
        RollBack(staging, folder, journal);
        return false;
    }
    SyncFolder(staging);
    for (const Move& m : journal.moves)
        if (!m.staged.isEmpty())
            installed.append(m.target);
    return true;
}

// The `n`-th name of the folder that keeps a replaced work: the first is `kept` itself.
QString KeptName(const QString& kept, int n)
{
    return n == 1 ? kept : QStringLiteral("%1 (%2)").arg(kept).arg(n);
}

// Puts the replaced work `old` under the first free name of `kept`; where it is now.
QString KeepAside(const QString& old, const QString& kept)
{
    for (int n = 1; n < 1000; ++n) {
        const QString to = KeptName(kept, n);
        if (::renameat2(AT_FDCWD, Enc(old).constData(), AT_FDCWD, Enc(to).constData(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno == EINVAL) {
            // A file system that cannot refuse to replace: an existing name is skipped by looking first.
            if (Exists(to))
                continue;
            if (::rename(Enc(old).constData(), Enc(to).constData()) == 0)
                return to;
            break;
        }
        if (errno != EEXIST)
            break;
    }
    return old;
}

// What the teacher is told once another teacher's package replaced his work.
QString ReplacedText(const QString& mine, const QString& package, const QString& theirs, const QString& kept)
{
    return QStringLiteral("Il lavoro del docente %1 è stato sostituito con il pacchetto \"%2\" del docente %3.\r\rIl "
                          "lavoro di %1 è conservato, intero, nella cartella \"%4\".")
        .arg(mine, package, theirs, kept);
}

// Ends a committed import in an order that a kill at any point leaves finishable: a replaced work goes to its
// folder beside the working folder, the package goes while the journal still says the import is done, then the
// journal, and only then the rest, which without a journal is nothing but a stale folder. (Removed in the
// directory's own order, a kill could leave the journal without its mark, and the next start would roll a
// finished import back.) A replaced work is said (`replaced`) while the journal is still there, so that a kill
// before the teacher was told tells him at the next start. Where the replaced work is, or empty when none was.
QString Finish(const QString& staging, const Journal& journal, const ReplacedFn& replaced)
{
    QString kept;
    const auto say = [&] {
        if (replaced)
            replaced(ReplacedText(journal.mine, QFileInfo(journal.package).fileName(), journal.theirs, kept));
    };
    if (!journal.kept.isEmpty()) {
        const QString old = staging + u'/' + kOld;
        kept = Exists(old) ? KeepAside(old, journal.kept) : journal.kept;
        // It could not be put there: everything stays for the next start to try again.
        if (kept == old) {
            say();
            return kept;
        }
        SyncFolder(QFileInfo(kept).absolutePath());
    }
    if (!journal.package.isEmpty() && !journal.moves.isEmpty() && Exists(journal.package)) {
        ::unlink(Enc(journal.package).constData());
        SyncFolder(QFileInfo(journal.package).absolutePath());
    }
    if (!kept.isEmpty())
        say();
    ::unlink(Enc(staging + u'/' + kJournal).constData());
    SyncFolder(staging);
    QDir(staging).removeRecursively();
    return kept;
}

// The teacher an Info.ini belongs to, as the office names him.
struct Teacher {
    int id = 0;  // as the program reads it: 0 when there is none
    QString name;

    explicit Teacher(const QString& infoPath)
    {
        if (infoPath.isEmpty())
            return;
        const TIniFile ini(infoPath);
        id = ini.ReadInteger(QStringLiteral("Docente"), QStringLiteral("Id"), 0);
        name = ini.ReadString(QStringLiteral("Docente"), QStringLiteral("Nome")).trimmed();
    }
    // Told apart by the office's number where both have one, else by name.
    bool Other(const Teacher& t) const
    {
        if (id != 0 && t.id != 0)
            return id != t.id;
        return !name.isEmpty() && !t.name.isEmpty() && name.compare(t.name, Qt::CaseInsensitive) != 0;
    }
    QString Text() const { return Text(name); }
    // With another form of the name: "name (number)", the name or the number alone when the other is missing.
    QString Text(const QString& shownName) const
    {
        const QString number = id == 0 ? QString() : QString::number(id);
        return shownName.isEmpty() ? number
               : number.isEmpty()  ? shownName
                                   : QStringLiteral("%1 (%2)").arg(shownName, number);
    }
};

// A teacher's name in the kept folder's name takes at most this many characters and bytes: a long name is cut,
// never the number or the day that tell one kept work from another.
constexpr qsizetype kKeptNameChars = 80;
constexpr qsizetype kKeptNameBytes = 120;

// The folder beside the working folder that keeps `mine`'s replaced work: the working folder's name, the
// teacher and the day, numbered when that name is taken. Characters no folder name may hold become "_".
QString KeptFolder(const QString& folder, const Teacher& mine)
{
    QString shortName = mine.name.left(kKeptNameChars);
    if (!shortName.isEmpty() && shortName.back().isHighSurrogate())
        shortName.chop(1);
    QString teacher = mine.Text(CutToBytes(shortName, kKeptNameBytes).trimmed());
    for (QChar& c : teacher)
        if (IsControl(c) || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    const QString tail = QStringLiteral(" - %1 - %2").arg(teacher, QDate::currentDate().toString(Qt::ISODate));
    // Room left for the number of a taken name.
    const QString name = CutToBytes(QFileInfo(folder).fileName(), NAME_MAX - 8 - Enc(tail).size());
    const QString kept = QFileInfo(folder).absolutePath() + u'/' + name + tail;
    int n = 1;
    while (Exists(KeptName(kept, n)))
        ++n;
    return KeptName(kept, n);
}

// Why another teacher's work cannot be kept beside `folder`, the staging folder of the import being `staging`
// and `beside` why it could not be made beside the folder; empty when it can.
QString KeepProblem(const QString& folder, const QString& staging, int beside)
{
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && QFileInfo(staging).absolutePath() == parent)
        return {};
    if (parent == folder)
        return QStringLiteral("la cartella di lavoro non ha una cartella che la contenga");
    if (!SameDevice(parent, folder))
        return QStringLiteral("la cartella di lavoro è su un disco diverso da quello della cartella \"%1\" che la "
                              "contiene")
            .arg(parent);
    if (beside == 0)
        return QStringLiteral("non si può scrivere nella cartella \"%1\"").arg(parent);
    return QStringLiteral("non si può scrivere nella cartella \"%1\": %2").arg(parent, Files::SystemErrorText(beside));
}

QStringList StagingFolders(const QString& workingFolder)
{
    const QString folder = NoSlash(workingFolder);
    const QFileInfo info(folder);
    QStringList found;
    const QString parent = info.absolutePath();
    if (parent != folder)
        for (const QString& name : QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (IsStagingName(folder, name))
                found << parent + u'/' + name;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (IsStagingName(folder, name))
            found << folder + u'/' + name;
    return found;
}

}  // namespace

QString RefusalText(const QString& package, const QList<TImportFault>& faults)
{
    QString text = QStringLiteral("Il pacchetto \"%1\" non è stato importato").arg(QFileInfo(package).fileName());
    // One fault of the package itself is the whole reason; files are listed below it, one line for each reason
    // in the order first met, a few of its files named and the rest counted.
    if (faults.size() == 1 && faults.first().file == QFileInfo(package).fileName()) {
        text += QStringLiteral(": %1.").arg(faults.first().reason);
    } else {
        struct Reason {
            QString reason;
            QStringList files;
        };
        QList<Reason> reasons;
        for (const TImportFault& f : faults) {
            auto same = std::find_if(reasons.begin(), reasons.end(), [&](const Reason& r) { return r.reason == f.reason; });
            if (same == reasons.end()) {
                reasons.append({f.reason, {}});
                same = reasons.end() - 1;
            }
            if (!f.file.isEmpty())
                same->files.append(f.file);
        }
        qsizetype unlisted = 0;
        for (qsizetype i = 0; i < reasons.size(); ++i) {
            const Reason& r = reasons[i];
            if (i >= kListedReasons) {
                unlisted += std::max<qsizetype>(r.files.size(), 1);
                continue;
            }
            QStringList names;
            for (qsizetype n = 0; n < r.files.size() && n < kListedNames; ++n)
                names.append(Shown(r.files[n]));
            QString line = names.join(QStringLiteral(", "));
            if (r.files.size() > kListedNames)
                line += u' ' + Others(r.files.size() - kListedNames);
            text += QStringLiteral("\r- ") + (line.isEmpty() ? r.reason : line + QStringLiteral(": ") + r.reason);
        }
        if (unlisted > 0)
            text += QStringLiteral("\r- %1 file con problemi.").arg(Others(unlisted));
    }
    text += QStringLiteral("\r\rLa cartella di lavoro non è stata modificata; il pacchetto resta al suo posto.");
    return text;
}

QString InfoIniProblem(const QString& path)
{
    struct stat st;
    if (::stat(Enc(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("manca");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("illeggibile: %1").arg(file.errorString());
    file.close();
    const TIniFile ini(path);
    const QString section = QStringLiteral("Docente");
    if (!ini.SectionExists(section))
        return QStringLiteral("illeggibile: manca la sezione [Docente]");
    // The teacher's number names the return package and tells one teacher's work from another's; the name is the
    // one the status bar and the sheets show.
    const bool id = ini.ReadInteger(section, QStringLiteral("Id"), 0) != 0;
    const bool name = !ini.ReadString(section, QStringLiteral("Nome")).trimmed().isEmpty();
    if (!id && !name)
        return QStringLiteral("non dice né il numero né il nome del docente (chiavi Id e Nome della sezione [Docente])");
    if (!id)
        return QStringLiteral("non dice il numero del docente (chiave Id della sezione [Docente])");
    if (!name)
        return QStringLiteral("non dice il nome del docente (chiave Nome della sezione [Docente])");
    return {};
}

bool IsStagingName(const QString& workingFolder, const QString& name)
{
    const QString own = BesidePrefix(NoSlash(workingFolder));
    auto marked = [&](const QString& prefix) {
        return name.size() == prefix.size() + kUniqueChars && name.startsWith(prefix);
    };
    return marked(own) || marked(kStagingMark);
}

int Recover(const QString& workingFolder, const ReplacedFn& replaced)
{
    if (workingFolder.trimmed().isEmpty())
        return 0;
    const QString folder = NoSlash(workingFolder);
    int count = 0;
    for (const QString& staging : StagingFolders(folder)) {
        Journal journal;
        const bool haveJournal = ReadJournal(staging + u'/' + kJournal, journal);
        if (haveJournal && Exists(staging + u'/' + kCommitted)) {
            // A journal written before it named the teachers: their Info.ini files name them.
            if (!journal.kept.isEmpty() && journal.mine.isEmpty()) {
                const QString old = staging + u'/' + kOld;
                journal.mine = Teacher(Files::FindNoCase(Exists(old) ? old : journal.kept, kInfo)).Text();
                journal.theirs = Teacher(Files::FindNoCase(folder, kInfo)).Text();
            }
            Finish(staging, journal, replaced);
        } else {
            if (haveJournal)
                RollBack(staging, folder, journal);
            QDir(staging).removeRecursively();
        }
        ++count;
    }
    return count;
}

namespace {

struct PackageEntry {
    QString name;  // whole, as the archive has it
    bool encrypted = false;
    bool link = false;
};

// Why libzip cannot open an archive, in the teacher's words.
QString ArchiveErrorText(int error)
{
    switch (error) {
    case ZIP_ER_NOZIP: return QStringLiteral("non è un archivio ZIP");
    case ZIP_ER_INCONS: return QStringLiteral("l'archivio è danneggiato (elenco dei file incoerente)");
    case ZIP_ER_NOENT: return QStringLiteral("il file non esiste");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK: return QStringLiteral("impossibile leggerlo");
    case ZIP_ER_MEMORY: return QStringLiteral("memoria insufficiente");
    default: return QStringLiteral("archivio illeggibile (errore %1)").arg(error);
    }
}

// The files of the package (folders left out), in archive order; raises when it cannot be read.
QList<PackageEntry> PackageEntries(const QString& package)
{
    int error = 0;
    zip_t* archive = zip_open(Enc(package).constData(), ZIP_RDONLY, &error);
    if (!archive)
        throw EInOutError(ArchiveErrorText(error));
    QList<PackageEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = ZipLibraries::EntryName(archive, i);
        if (name.endsWith(u'/') || name.endsWith(u'\\'))
            continue;
        const auto index = static_cast<zip_uint64_t>(i);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        const bool onUnix = zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0
                          && opsys == ZIP_OPSYS_UNIX;
        if (onUnix && ((attributes >> 16) & S_IFMT) == S_IFDIR)
            continue;
        zip_stat_t st;
        const bool encrypted = zip_stat_index(archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD)
                               && st.encryption_method != ZIP_EM_NONE;
        entries.append({name, encrypted, onUnix && ((attributes >> 16) & S_IFMT) == S_IFLNK});
    }
    zip_discard(archive);
    return entries;
}

bool HasControlCharacters(const QString& name)
{
    return std::any_of(name.cbegin(), name.cend(), IsControl);
}

// Longest name of a file on the disks the working folder lives on, in bytes.
constexpr qsizetype kMaxNameBytes = 255;

// Why the path of an entry does not name a file below the folder, or empty when it does: an absolute path, a drive,
// a ".." that climbs out, or a ".." at all (the libraries refuse every one).
QString PathProblem(const QString& name)
{
    QString n = name;
    n.replace(u'\\', u'/');
    if (n.startsWith(u'/') || (n.size() >= 2 && n[1] == u':'))
        return QStringLiteral("porterebbe fuori dalla cartella");
    int depth = 0;
    bool dots = false;
    for (const QString& part : n.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            if (--depth < 0)
                return QStringLiteral("porterebbe fuori dalla cartella");
            dots = true;
        } else if (part != QLatin1String(".")) {
            ++depth;
        }
    }
    if (dots || depth == 0)
        return QStringLiteral("non è il nome di un file: contiene \"..\" o \".\"");
    return {};
}

}  // namespace

QStringList PackageFiles(const QString& package)
{
    QStringList names;
    for (const PackageEntry& e : PackageEntries(package))
        names.append(Bare(e.name));
    return names;
}

QList<TImportFault> DirectoryFaults(const QString& package)
{
    const QList<PackageEntry> entries = PackageEntries(package);
    if (entries.size() > ZipLibraries::kMaxExtractedEntries)
        return {{QFileInfo(package).fileName(),
                 QStringLiteral("contiene %1 file: un pacchetto della scuola ne contiene al massimo %2")
                     .arg(entries.size())
                     .arg(ZipLibraries::kMaxExtractedEntries)}};
    QList<TImportFault> faults;
    // The files land flat in the working folder, whose names are matched without regard to case: the first entry
    // of each name, by its whole name.
    QHash<QString, QString> first;
    for (const PackageEntry& e : entries) {
        const QString bare = Bare(e.name);
        // No name to show: the line says so itself.
        if (e.name.isEmpty()) {
            faults.append({QString(), QStringLiteral("un file del pacchetto ha un nome vuoto")});
            continue;
        }
        const QString problem = [&]() -> QString {
            if (HasControlCharacters(e.name))
                return QStringLiteral("il nome contiene caratteri di controllo");
            if (QString path = PathProblem(e.name); !path.isEmpty())
                return path;
            if (bare.startsWith(u'.'))
                return QStringLiteral("è un file nascosto, che un pacchetto della scuola non contiene");
            // The bound is the file system's, in bytes: a name of accented letters reaches it sooner.
            if (Enc(bare).size() > kMaxNameBytes)
                return QStringLiteral("il nome è troppo lungo per un file (%1 byte, al massimo %2)")
                    .arg(Enc(bare).size())
                    .arg(kMaxNameBytes);
            if (bare.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
                return QStringLiteral("è un pacchetto dentro il pacchetto");
            if (e.link)
                return QStringLiteral("è un collegamento, e un pacchetto della scuola non ne contiene");
            if (e.encrypted)
                return QStringLiteral("è cifrato, e un pacchetto della scuola non lo è");
            const auto other = first.constFind(bare.toCaseFolded());
            if (other == first.constEnd()) {
                first.insert(bare.toCaseFolded(), e.name);
                return {};
            }
            if (*other == e.name)
                return QStringLiteral("è ripetuto nel pacchetto");
            if (Bare(*other) == bare)
                return QStringLiteral("si estrarrebbe con lo stesso nome di %1").arg(Shown(*other));
            return QStringLiteral("si estrarrebbe con lo stesso nome di %1 a meno di maiuscole e minuscole")
                .arg(Shown(*other));
        }();
        if (!problem.isEmpty())
            faults.append({e.name, problem});
    }
    return faults;
}

QString SkipReasonText(int reason)
{
    QString text;
    switch (reason & 0xFF) {
    case ZipLibraries::SkipNotReplaced: text = QStringLiteral("non estratto: un file dello stesso nome lo precede"); break;
    case ZipLibraries::SkipUnsafePath: text = QStringLiteral("rifiutato: porterebbe fuori dalla cartella"); break;
    case ZipLibraries::SkipNoPassword: text = QStringLiteral("cifrato, e nessuna password valida è stata data"); break;
    case ZipLibraries::SkipCrcError: text = QStringLiteral("dati danneggiati (errore CRC)"); break;
    case ZipLibraries::SkipDamaged: text = QStringLiteral("illeggibile"); break;
    case ZipLibraries::SkipWriteError: text = QStringLiteral("impossibile scriverlo"); break;
    default: text = QStringLiteral("non estratto"); break;
    }
    return text;
}

namespace {

struct LibraryStage {
    TStageReport* report = nullptr;
};

int StageCallback(ZipLibraries::CallbackRecord& record)
{
    auto* stage = static_cast<LibraryStage*>(record.caller);
    switch (record.action) {
    case ZipLibraries::NeedPassword:
        record.flag = 0;
        record.value = 0;
        break;
    case ZipLibraries::CrcError:
        record.flag = 0;
        break;
    case ZipLibraries::Overwrite:
        record.value = 0;
        break;
    case ZipLibraries::Skipped:
        stage->report->faults.append({record.text, SkipReasonText(static_cast<int>(record.value))});
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace

void StageWithLibrary(const QString& package, const QString& target, TStageReport& report)
{
    LibraryStage stage{&report};
    ZipLibraries::UnzipParams params;
    params.caller = &stage;
    params.callback = &StageCallback;
    params.archive = package;
    params.targetFolder = target;
    params.directories = false;
    QString refusal;
    params.refusal = &refusal;
    ZipLibraries::UnzDllExec(params);
    if (!refusal.isEmpty())
        report.faults.append({QFileInfo(package).fileName(), refusal});
}

TImportOutcome ImportPackage(const QString& workingFolder, const QString& package, const StageFn& stage,
                             const TImportHooks& hooks)
{
    TImportOutcome outcome;
    const QString folder = NoSlash(workingFolder);
    Recover(folder, hooks.replaced);

    // The directory is looked at before a byte is written.
    QStringList expected;
    try {
        if (const QList<TImportFault> faults = DirectoryFaults(package); !faults.isEmpty()) {
            outcome.message = RefusalText(package, faults);
            return outcome;
        }
        expected = PackageFiles(package);
    } catch (const Exception& e) {
        outcome.message = RefusalText(package, {{QFileInfo(package).fileName(), e.Message()}});
        return outcome;
    }

    QString error;
    int besideError = 0;
    const QString staging = CreateStaging(folder, &error, &besideError);
    if (staging.isEmpty()) {
        outcome.message = RefusalText(package, {{QFileInfo(package).fileName(), error}});
        return outcome;
    }
    struct Remove {
        QString path;
        ~Remove()
        {
            if (!path.isEmpty())
                QDir(path).removeRecursively();
        }
    } cleanup{staging};

    TStageReport report;
    try {
        stage(staging + u'/' + kNew, report);
    } catch (const Exception& e) {
        report.faults.append({QFileInfo(package).fileName(), e.Message()});
    } catch (const std::bad_alloc&) {
        report.faults.append({QFileInfo(package).fileName(), QStringLiteral("memoria insufficiente")});
    }
    if (report.cancelled && report.faults.isEmpty()) {
        outcome.result = TImportResult::Cancelled;
        return outcome;
    }
    // The whole package refused (its limits, its damage): that is the reason, and nothing else was read.
    for (const TImportFault& f : report.faults)
        if (f.file == QFileInfo(package).fileName()) {
            outcome.message = RefusalText(package, {f});
            return outcome;
        }
    // Files that could not be extracted are the reasons; the others are not read (the program's component
    // extracts nothing once it found one), so the message is the same whichever extracted them.
    if (!report.faults.isEmpty()) {
        outcome.message = RefusalText(package, report.faults);
        return outcome;
    }
    const QList<TImportFault> faults = Check(staging + u'/' + kNew, expected, hooks);
    if (!faults.isEmpty()) {
        outcome.message = RefusalText(package, faults);
        return outcome;
    }
    // Another teacher's package replaces the folder's work whole, which is kept beside the folder; where it
    // cannot be kept the package is not installed.
    const Teacher mine(Files::FindNoCase(folder, kInfo));
    const Teacher theirs(Files::FindNoCase(staging + u'/' + kNew, kInfo));
    QString kept;
    if (mine.Other(theirs)) {
        if (const QString problem = KeepProblem(folder, staging, besideError); !problem.isEmpty()) {
            outcome.message = RefusalText(
                package, {{QFileInfo(package).fileName(),
                           QStringLiteral("è del docente %1 e sostituirebbe il lavoro del docente %2, che non si può "
                                          "conservare accanto alla cartella di lavoro: %3")
                               .arg(theirs.Text(), mine.Text(), problem)}});
            return outcome;
        }
        kept = KeptFolder(folder, mine);
        const QString question =
            QStringLiteral("Il pacchetto \"%1\" è del docente %2, ma la cartella di lavoro contiene il lavoro del "
                           "docente %3.\r\r")
                .arg(QFileInfo(package).fileName(), theirs.Text(), mine.Text())
            + QStringLiteral("Il lavoro di %1 sarà spostato, intero, nella cartella \"%2\".\r\r").arg(mine.Text(), kept)
            + QStringLiteral("Sostituire il lavoro di %1 con il pacchetto?").arg(mine.Text());
        if (hooks.confirm && !hooks.confirm(question)) {
            outcome.result = TImportResult::Cancelled;
            return outcome;
        }
    }
    Journal journal;
    if (!kept.isEmpty()) {
        journal.mine = mine.Text();
        journal.theirs = theirs.Text();
    }
    if (!Install(staging, folder, package, kept, outcome.installed, journal, &error)) {
        outcome.message = RefusalText(package, {{QFileInfo(package).fileName(), error}});
        return outcome;
    }
    // The package goes with the staging folder (it stays when every file was older than the folder's copies
    // and nothing moved, as one that extracted nothing).
    cleanup.path.clear();
    outcome.kept = Finish(staging, journal, hooks.replaced);
    outcome.result = TImportResult::Installed;
    if (!outcome.kept.isEmpty())
        outcome.message = ReplacedText(journal.mine, QFileInfo(package).fileName(), journal.theirs, outcome.kept);
    return outcome;
}

}  // namespace qidImport
