/*
 * Reads and changes INI files line by line, keeping the text of untouched lines so that comments
 * and spacing survive a write. A read takes the parsed document from a cache, which is checked
 * against the file each time. A write edits a copy, writes it out and only then caches it. While a
 * pass is open on a path, reads and writes share the pass's own document instead, and the
 * outermost commit writes it once. Cache and passes are shared by the whole process without
 * locking, so calls must not run at the same time in several threads.
 */
#include "platform/IniFile.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Win1252.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <memory>
#include <sys/stat.h>

namespace {

// Only the text is written back. Key and value are taken from it, so code that changes one has to
// bring the others in line.
struct Line {
    QString text;  // the line as it stands in the file
    QString key;   // empty for comments, blanks and lines without "="
    QString value; // trimmed text after the first "="
    bool utf8 = false;  // in a file of Windows-1252 text, a line that was (and is written back as) UTF-8
};

struct Section {
    QString name;  // empty (and no header) for the lines before the first section
    bool hasHeader = false;
    QList<Line> lines;
    mutable QHash<QString, qsizetype> index;  // lower-case key -> first line; rebuilt when empty
    // This flag decides on the rebuild, not an empty index: a section without keys counts as
    // indexed too.
    mutable bool indexed = false;

    qsizetype Find(const QString& key) const
    {
        if (!indexed) {
            index.clear();
            // Backwards, so that the first of duplicate keys wins.
            for (qsizetype i = lines.size() - 1; i >= 0; --i)
                if (!lines[i].key.isEmpty())
                    index.insert(lines[i].key.toLower(), i);
            indexed = true;
        }
        return index.value(key.toLower(), -1);
    }
    // The index holds positions, so it must be dropped after a line is inserted or removed before
    // others. Changing a value in place leaves it valid.
    void Invalidate() { indexed = false; }
};

// The state of the file a document was read from. Size -1 means that the file could not be
// examined; two such stamps are equal, so the empty document of a missing file is cached as well.
// The inode tells a replaced file from one with the same size and time.
struct IniStamp {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    bool operator==(const IniStamp&) const = default;
};

struct Document {
    QList<Section> sections;
    bool utf8Bom = false;
    bool utf8 = false;  // UTF-8 without the mark
    IniStamp stamp;

    // Finds the first section of that name. The lines before the first header are not found even
    // under an empty name.
    qsizetype FindSection(const QString& name) const
    {
        for (qsizetype i = 0; i < sections.size(); ++i)
            if (sections[i].hasHeader && sections[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    qsizetype AppendSection(const QString& name);
};

// Strips spaces and tabs only, where QString::trimmed would take other white space too.
QString TrimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b).toString();
}

// There is always a last section: Parse starts each document with the one without a header, and
// erasing removes only sections that have one.
qsizetype Document::AppendSection(const QString& name)
{
    // A blank line parts the new section from the one before.
    Section& last = sections.last();
    if (!last.lines.isEmpty() && !TrimBlanks(last.lines.last().text).isEmpty())
        last.lines.append(Line{});
    Section s;
    s.name = name;
    s.hasHeader = true;
    s.lines.append(Line{u'[' + name + u']', {}, {}});
    sections.append(std::move(s));
    return sections.size() - 1;
}

// Splits at the first "=", so "a = b = c" has the key "a" and the value "b = c". A ";" makes a
// comment only at the start of the line; further on it belongs to the value. A line such as "=x"
// ends up with an empty key and is treated like one without "=".
Line ParseLine(const QString& text)
{
    Line line{text, {}, {}};
    const QString trimmed = TrimBlanks(text);
    if (trimmed.isEmpty() || trimmed.startsWith(u';'))
        return line;
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return line;
    line.key = TrimBlanks(QStringView(text).left(eq));
    line.value = TrimBlanks(QStringView(text).mid(eq + 1));
    return line;
}

IniStamp StatFile(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {static_cast<qint64>(st.st_size), static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<quint64>(st.st_ino)};
}

// Chooses the encoding first, for the whole file or line by line, then cuts the bytes into lines
// and files them under their sections. Empty input gives a document with just the section without
// a header.
std::shared_ptr<Document> Parse(const QByteArray& bytes)
{
    auto doc = std::make_shared<Document>();
    bool whole = true;  // one encoding for the whole file
    QByteArray body = bytes;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc->utf8Bom = true;
        body = bytes.mid(3);
    } else if (Win1252::LooksLikeUtf8(bytes.constData(), bytes.size())) {
        // Saved by an editor that writes UTF-8 without its mark.
        doc->utf8 = true;
    } else {
        // Windows-1252 text, where a line written by such an editor stays UTF-8: "René" reads the same whether or
        // not another line still holds a byte that is not UTF-8.
        whole = false;
    }
    doc->sections.append(Section{});
    qsizetype pos = 0;
    const qsizetype n = body.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && body[end] != '\r' && body[end] != '\n')
            ++end;
        const char* start = body.constData() + pos;
        const qsizetype length = end - pos;
        const bool utf8 = !whole && Win1252::LooksLikeUtf8(start, length);
        const QString raw = whole || utf8 ? QString::fromUtf8(start, length) : Win1252::Decode(start, length);
        // CR LF counts as one break, while a single CR or LF ends a line too. In "a\r\nb" the end
        // moves from 1 to 2 and the next line starts at 3.
        if (end < n && body[end] == '\r' && end + 1 < n && body[end + 1] == '\n')
            ++end;
        pos = end + 1;

        const QString trimmed = TrimBlanks(raw);
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            Section s;
            // Without a closing bracket the rest of the line is the name: "[Main" reads as "Main".
            // Text after the bracket is kept in the line but is not part of the name.
            s.name = TrimBlanks(QStringView(trimmed).mid(1, close < 0 ? -1 : close - 1));
            s.hasHeader = true;
            s.lines.append(Line{raw, {}, {}, utf8});  // the header line itself is line 0
            doc->sections.append(std::move(s));
            continue;
        }
        Line line = ParseLine(raw);
        line.utf8 = utf8;
        doc->sections.last().lines.append(std::move(line));
    }
    return doc;
}

// Each line ends in CR LF, including the last one and those that were read with another line
// break.
QByteArray Serialize(const Document& doc)
{
    if (doc.utf8Bom || doc.utf8) {
        QString text;
        for (const Section& s : doc.sections)
            for (const Line& l : s.lines) {
                text += l.text;
                text += QLatin1String("\r\n");
            }
        return doc.utf8Bom ? QByteArray("\xEF\xBB\xBF") + text.toUtf8() : text.toUtf8();
    }
    // Each line so that it reads back as it is: Windows-1252 unless it was UTF-8, holds what that code page
    // cannot, or its bytes would be taken for UTF-8 next time.
    QByteArray out;
    for (const Section& s : doc.sections)
        for (const Line& l : s.lines) {
            QByteArray bytes;
            if (!l.utf8 && Win1252::CanEncode(l.text)) {
                bytes = Win1252::Encode(l.text);
                if (Win1252::LooksLikeUtf8(bytes.constData(), bytes.size()))
                    bytes = l.text.toUtf8();
            } else {
                bytes = l.text.toUtf8();
            }
            out += bytes;
            out += "\r\n";
        }
    return out;
}

// Parsed documents by absolute path, checked against the file on every access.
QHash<QString, std::shared_ptr<Document>>& Cache()
{
    static QHash<QString, std::shared_ptr<Document>> cache;
    return cache;
}

QString AbsPath(const QString& fileName)
{
    return QFileInfo(fileName).absoluteFilePath();
}

// Open settings passes by absolute path: the document their writes change, private until the pass commits.
struct OpenPass {
    std::shared_ptr<Document> doc;
    int depth = 0;
    bool changed = false;
};

QHash<QString, OpenPass>& Passes()
{
    static QHash<QString, OpenPass> passes;
    return passes;
}

// The pointer leads into the hash, so it holds only until a pass is added or removed.
OpenPass* PassOf(const QString& path)
{
    auto& passes = Passes();
    if (passes.isEmpty())
        return nullptr;
    auto it = passes.find(path);
    return it == passes.end() ? nullptr : &it.value();
}

std::shared_ptr<Document> LoadPath(const QString& path)
{
    // The pass comes before the file: its unsaved writes are visible to reads, and changes made to
    // the file from outside are not picked up until it ends.
    if (const OpenPass* pass = PassOf(path))
        return pass->doc;
    // Taken before the file is read. If the file changes in between, the document carries the
    // older stamp and the next access reads it again.
    const IniStamp stamp = StatFile(path);
    auto& cache = Cache();
    auto it = cache.find(path);
    if (it != cache.end() && it.value()->stamp == stamp)
        return it.value();
    std::shared_ptr<Document> doc;
    QFile f(path);
    if (stamp.size >= 0 && f.open(QIODevice::ReadOnly))
        doc = Parse(f.readAll());
    else
        doc = Parse({});
    doc->stamp = stamp;
    cache.insert(path, doc);
    return doc;
}

std::shared_ptr<Document> Load(const QString& fileName)
{
    return LoadPath(AbsPath(fileName));
}

void WritePath(const QString& path, const QString& fileName, const std::shared_ptr<Document>& doc)
{
    QString error;
    if (!Files::AtomicWrite(path, Serialize(*doc), &error))
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(fileName));
    // With the new stamp the next access accepts this document without parsing the file again.
    doc->stamp = StatFile(path);
    Cache().insert(path, doc);
}

// The document to change: a private copy, so that a failed write leaves the cached (on-disk) state intact; within
// a pass, the pass's own document, changed in place.
std::shared_ptr<Document> LoadForChange(const QString& fileName)
{
    const QString path = AbsPath(fileName);
    if (const OpenPass* pass = PassOf(path))
        return pass->doc;
    return std::make_shared<Document>(*LoadPath(path));
}

void Store(const QString& fileName, const std::shared_ptr<Document>& doc)
{
    const QString path = AbsPath(fileName);
    // Within a pass the document has already been changed in place; it is only marked, and the
    // write waits for the commit.
    if (OpenPass* pass = PassOf(path)) {
        pass->changed = true;
        return;
    }
    WritePath(path, fileName, doc);
}

// The result points into the document, so the caller has to hold the document while using it.
const Line* FindLine(const Document& doc, const QString& section, const QString& ident)
{
    const qsizetype si = doc.FindSection(section);
    if (si < 0)
        return nullptr;
    const qsizetype li = doc.sections[si].Find(ident);
    return li < 0 ? nullptr : &doc.sections[si].lines[li];
}

// Takes off one matching pair. A single quote mark alone, or a value that starts with one kind and
// ends with the other, stays as it is.
QString StripQuotes(const QString& v)
{
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

}  // namespace

TIniFile::TIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

// Open passes are not touched; they keep their documents and their unsaved changes.
void TIniFile::ClearCache()
{
    Cache().clear();
}

TIniPass::TIniPass(const QString& fileName) : m_path(AbsPath(fileName))
{
    OpenPass* pass = PassOf(m_path);
    if (!pass) {
        // A copy, so that the cached document keeps showing the state on disk until the commit.
        auto doc = std::make_shared<Document>(*LoadPath(m_path));
        pass = &Passes().insert(m_path, OpenPass{std::move(doc), 0, false}).value();
    }
    // Passes on the same path share one document, and the depth counts how many are open.
    ++pass->depth;
}

TIniPass::~TIniPass()
{
    if (!m_open)
        return;
    // A pass that was not committed still writes its changes here, but a failed write goes
    // unreported, since a destructor must not throw. Call Commit to learn of it.
    try {
        Commit();
    } catch (const EIniFileException&) {
        // Already leaving through an exception; the file stays as it was before the pass.
    }
}

void TIniPass::Commit()
{
    if (!m_open)
        return;
    // Cleared before the write, so that the destructor does not commit again after an exception.
    m_open = false;
    OpenPass* pass = PassOf(m_path);
    // With two nested passes the inner commit takes the depth from 2 to 1 and returns; the outer
    // one reaches 0 and writes.
    if (!pass || --pass->depth > 0)
        return;
    // Taken out before writing: if the write fails, the pass is gone and reads go back to the
    // file's own content.
    const OpenPass done = Passes().take(m_path);
    if (done.changed)
        WritePath(m_path, m_path, done.doc);
}

QString TIniFile::ReadRawString(const QString& section, const QString& ident, const QString& def) const
{
    const auto doc = Load(m_fileName);
    const Line* line = FindLine(*doc, section, ident);
    return line ? line->value : def;
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    const auto doc = Load(m_fileName);
    const Line* line = FindLine(*doc, section, ident);
    return line ? StripQuotes(line->value) : def;
}

// Takes decimal, or hexadecimal after "$" or "0x": "$FF" and "0xFF" both give 255. Hexadecimal
// goes through an unsigned number, so "$FFFFFFFF" gives -1. Empty text, trailing letters as in
// "12abc" and decimal numbers beyond the range of int give the default.
int TIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    const QString s = ReadString(section, ident, QString()).trimmed();
    if (s.isEmpty())
        return def;
    bool ok = false;
    int v = 0;
    if (s.startsWith(u'$'))
        v = static_cast<int>(s.mid(1).toUInt(&ok, 16));
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = static_cast<int>(s.mid(2).toUInt(&ok, 16));
    else
        v = s.toInt(&ok, 10);
    return ok ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    // Any number other than 0 is true. A word such as "yes" is not a number and gives the default.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    auto doc = LoadForChange(m_fileName);
    qsizetype si = doc->FindSection(section);
    if (si < 0)
        si = doc->AppendSection(section);
    Section& s = doc->sections[si];
    const qsizetype li = s.Find(ident);
    if (li >= 0) {
        Line& l = s.lines[li];
        // The key keeps the spelling it has in the file, while blanks around the "=" are dropped.
        l.text = l.key + u'=' + value;
        // Trimmed as ParseLine would do it, so that a read gives the same value before and after
        // the file is parsed again.
        l.value = TrimBlanks(value);
    } else {
        // After the last non-blank line of the section.
        qsizetype at = s.lines.size();
        // Stops at 1 to stay behind the header. With a header, one key and a blank line, the
        // position goes from 3 to 2, and the blank line still parts this section from the next.
        while (at > 1 && TrimBlanks(s.lines[at - 1].text).isEmpty())
            --at;
        s.lines.insert(at, Line{ident + u'=' + value, ident, TrimBlanks(value)});
        s.Invalidate();
    }
    Store(m_fileName, doc);
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Keys come in file order, and a key that stands twice is listed twice.
QStringList TIniFile::ReadSection(const QString& section) const
{
    const auto doc = Load(m_fileName);
    QStringList keys;
    const qsizetype si = doc->FindSection(section);
    if (si >= 0)
        for (const Line& l : doc->sections[si].lines)
            if (!l.key.isEmpty())
                keys.append(l.key);
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    const auto doc = Load(m_fileName);
    QStringList names;
    for (const Section& s : doc->sections)
        if (s.hasHeader)
            names.append(s.name);
    return names;
}

// Quotes are stripped as in ReadString, so both show the same value for a key.
QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    const auto doc = Load(m_fileName);
    QStringList values;
    const qsizetype si = doc->FindSection(section);
    if (si >= 0)
        for (const Line& l : doc->sections[si].lines)
            if (!l.key.isEmpty())
                values.append(l.key + u'=' + StripQuotes(l.value));
    return values;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return Load(m_fileName)->FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return FindLine(*Load(m_fileName), section, ident) != nullptr;
}

void TIniFile::EnsureSection(const QString& section)
{
    // An existing section returns early and leaves the file unwritten.
    if (SectionExists(section))
        return;
    auto doc = LoadForChange(m_fileName);
    doc->AppendSection(section);
    Store(m_fileName, doc);
}

void TIniFile::EraseSection(const QString& section)
{
    auto doc = LoadForChange(m_fileName);
    bool changed = false;
    // Searches again after each removal, because the positions shift and several sections may
    // share the name.
    for (qsizetype si; (si = doc->FindSection(section)) >= 0;) {
        doc->sections.removeAt(si);
        changed = true;
    }
    // Without a match nothing is stored, so the file is neither rewritten nor created.
    if (changed)
        Store(m_fileName, doc);
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    auto doc = LoadForChange(m_fileName);
    const qsizetype si = doc->FindSection(section);
    // Leaving before Store keeps the file untouched when there is nothing to delete.
    if (si < 0)
        return;
    Section& s = doc->sections[si];
    const qsizetype li = s.Find(ident);
    if (li < 0)
        return;
    s.lines.removeAt(li);
    s.Invalidate();
    Store(m_fileName, doc);
}
