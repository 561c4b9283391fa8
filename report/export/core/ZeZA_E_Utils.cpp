/*
 * Small helpers for exporters, followed by a set of output files that appear together. The helpers
 * search and replace text, build numbered file names, measure text on one shared canvas and turn
 * colours into hexadecimal. The output set gives out temporary files placed beside their targets;
 * Commit renames them into place, while Discard, which the destructor also calls, deletes them.
 * Nothing appears under a target's name before Commit.
 */
#include "report/export/core/ZeZA_E_Utils.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <cstdio>

// Positions count from 1 and 0 means not found: looking for "b" in "abcb" from 3 gives 4.
int ZezaPosFrom(const QString& sub, const QString& s, int from)
{
    if (sub.isEmpty() || from < 1)
        return 0;
    const qsizetype at = s.indexOf(sub, from - 1);
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

namespace {
// The folder and the last suffix of file are dropped, so the caller has to add the folder:
// "/out/a.b.html" with "_I", 7 and "png" gives "a.b_I0007.png". Numbers above 9999 simply get
// longer.
QString NumberedName(const QString& file, const char* middle, int n, const QString& ext)
{
    return QStringLiteral("%1%2%3.%4")
        .arg(QFileInfo(file).completeBaseName(), QLatin1String(middle))
        .arg(n, 4, 10, QLatin1Char('0'))
        .arg(ext);
}

// The measuring canvas of the pack, made on first use; it holds no state between measurements but its font.
TCanvas& MeasuringCanvas()
{
    static TCanvas canvas;
    return canvas;
}
}  // namespace

QString ZezaPageFileName(const QString& file, int n, const QString& ext) { return NumberedName(file, "", n, ext); }

QString ZezaImageFileName(const QString& file, int n, const QString& ext)
{
    return NumberedName(file, "_I", n, ext);
}

namespace {
// Sets up the shared canvas for one font. The result is good only until the next call, which
// replaces the font.
TCanvas& MeasuringCanvas(const TFont& font)
{
    TCanvas& canvas = MeasuringCanvas();
    canvas.Font = font;
    // Measured as horizontal text, whatever the angle the font is drawn at.
    canvas.Font.Escapement = 0;
    canvas.Font.PixelsPerInch = 96;
    // A size given in points is kept; only the measuring resolution is the pack's.
    if (font.PixelsPerInch != 96)
        canvas.Font.SetSize(font.Size());
    return canvas;
}
}  // namespace

QSize ZezaTextExtent(const TFont& font, const QString& text)
{
    // A default QSize has width and height -1, not 0, so callers that add up extents must allow
    // for empty text.
    if (text.isEmpty())
        return {};
    return MeasuringCanvas(font).TextExtent(text);
}

int ZezaTextHeight(const TFont& font) { return MeasuringCanvas(font).TextHeight(QString()); }

// Ignores case and goes through the text once. Inserted text is not searched again, so replacing
// "a" by "aa" in "Ab" gives "aab" and ends. An empty oldText returns the text unchanged.
QString ZezaReplaceAll(const QString& s, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty())
        return s;
    QString out;
    out.reserve(s.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = s.indexOf(oldText, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += QStringView(s).mid(from, at - from);
        out += newText;
        from = at + oldText.size();
    }
    out += QStringView(s).mid(from);
    return out;
}

// Red comes first, two upper-case digits to each part, so pure red is "FF0000"; code that cuts the
// string at 0, 2 and 4 relies on this fixed length.
QString ZezaColorToHex(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QStringLiteral("%1%2%3")
        .arg(GetRValue(rgb), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(rgb), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(rgb), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString ZezaIncludePathDelimiter(const QString& path)
{
    if (path.endsWith(u'/') || path.endsWith(u'\\'))
        return path;
    return path + u'/';
}

bool ZezaForceDirectory(const QString& path)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(path);
    // The check on disk decides, not mkpath: an existing folder counts as success, a file of that
    // name does not.
    return QFileInfo(path).isDir();
}

// Cuts in proportion to the width, as if all characters were equally wide: 20 characters measuring
// 100 with 50 available keep 10. A negative width leaves nothing, and an extent of 0 leaves the
// text whole.
QString ZezaFitText(const QString& text, double available, double extent)
{
    if (available < extent && extent > 0) {
        const double keep = std::nearbyint(available * static_cast<double>(text.size()) / extent);
        return text.left(keep < 0 ? 0 : static_cast<qsizetype>(keep));
    }
    return text;
}

void ZezaDeleteFile(const QString& name)
{
    if (!name.isEmpty())
        QFile::remove(name);
}

// ---- the output set ----------------------------------------------------------------------------------------------

struct TZezaOutputSet::Entry {
    // Absolute path, by which Open recognises a file it has already handed out.
    QString target;
    std::unique_ptr<QTemporaryFile> file;
};

TZezaOutputSet::TZezaOutputSet() = default;

TZezaOutputSet::~TZezaOutputSet() { Discard(); }

// Returns the device for a target, the same one if it was opened before, even after Close. The set
// owns it, and the pointer is valid until Commit or Discard.
QIODevice* TZezaOutputSet::Open(const QString& fileName)
{
    const QString target = QFileInfo(fileName).absoluteFilePath();
    for (const auto& e : m_files)
        if (e->target == target) {
            if (!e->file->isOpen() && !e->file->open())
                throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, e->file->errorString()));
            return e->file.get();
        }
    const QFileInfo info(target);
    // Looked at now because creating the temporary file would not reveal a bad target; the trouble
    // would show only at Commit.
    if (info.isDir())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". It is a folder.").arg(fileName));
    if (info.exists() && !info.isWritable())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". Permission denied.").arg(fileName));
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    // Hidden beside its target, so that the rename stays within one file system.
    entry->file = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                                   QStringLiteral(".XXXXXX"));
    // The file has to outlive its object once renamed, so removal is left to Discard.
    entry->file->setAutoRemove(false);
    if (!entry->file->open())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, entry->file->errorString()));
    // A temporary file is private; the file it becomes is an ordinary one.
    entry->file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                QFileDevice::ReadOther);
    m_files.push_back(std::move(entry));
    return m_files.back()->file.get();
}

void TZezaOutputSet::WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QIODevice* device = Open(fileName);
    if (device->write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, device->errorString()));
    Close(device);
}

// Gives the file handle back but keeps the entry, which still waits for Commit. A device that is
// not in the set is ignored.
void TZezaOutputSet::Close(QIODevice* device)
{
    for (const auto& e : m_files)
        if (e->file.get() == device && e->file->isOpen()) {
            e->file->flush();
            e->file->close();
        }
}

// Renames the files in the order they were opened. Each is flushed and closed first, so that its
// content is complete when it takes the target's name.
void TZezaOutputSet::Commit()
{
    for (size_t i = 0; i < m_files.size(); ++i) {
        Entry& e = *m_files[i];
        const bool flushed = !e.file->isOpen() || e.file->flush();
        const QString temp = e.file->fileName();
        e.file->close();
        // rename() replaces an existing file of that name in one step.
        if (!flushed || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(e.target).constData()) != 0) {
            // Copied because the entry is destroyed by the calls below.
            const QString target = e.target;
            // Files already renamed leave the list and stay in place; Discard deletes the rest. If
            // the third of five fails, i is 2, two files remain and three temporary ones are
            // removed.
            m_files.erase(m_files.begin(), m_files.begin() + static_cast<std::ptrdiff_t>(i));
            Discard();
            throw EWriteError(QStringLiteral("Cannot write file \"%1\".").arg(target));
        }
    }
    m_files.clear();
}

// Closes and deletes each temporary file; a target that existed before is not touched.
void TZezaOutputSet::Discard()
{
    for (const auto& e : m_files) {
        const QString temp = e->file->fileName();
        e->file->close();
        QFile::remove(temp);
    }
    m_files.clear();
}

QStringList TZezaOutputSet::FileNames() const
{
    QStringList names;
    for (const auto& e : m_files)
        names.append(e->target);
    return names;
}
