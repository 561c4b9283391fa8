#pragma once
// INI files with the semantics of the Windows profile functions: sections and keys match without regard to case,
// a value is the text after the first "=" with blanks trimmed (and one pair of enclosing quotes dropped), comment
// and unknown lines are kept, every write goes straight to the file and replaces it atomically (or, within a settings
// pass, together with the pass's other writes when it ends). Files are Windows-1252 text with CRLF line ends; a
// missing file reads as empty.
#include <QString>
#include <QStringList>

class TIniFile {
public:
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return m_fileName; }

    // The key's value, or `def` when the section or key is missing (an empty value is returned as empty).
    QString ReadString(const QString& section, const QString& ident, const QString& def = {}) const;
    // Decimal, or hexadecimal with "$" or "0x"; anything else gives `def`.
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    bool ReadBool(const QString& section, const QString& ident, bool def) const;

    // Raise EIniFileException when the file cannot be written; the old file stays as it was.
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    void WriteBool(const QString& section, const QString& ident, bool value);

    // Key names of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    QStringList ReadSections() const;
    // "key=value" per key, in file order.
    QStringList ReadSectionValues(const QString& section) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);
    // Writes go through at once; kept for callers that ask for it.
    void UpdateFile() {}

    // The value as written in the file, enclosing quotes kept (the registry layer stores typed values this way).
    QString ReadRawString(const QString& section, const QString& ident, const QString& def = {}) const;
    // Creates the section (empty) when missing.
    void EnsureSection(const QString& section);

    // Parsed files are shared within the process and re-read when the file changes on disk; tests may drop them.
    static void ClearCache();

private:
    QString m_fileName;
};

// One settings pass over a file: while it is open, the writes of every TIniFile of that file (in this process)
// change its parsed text only, reads see them at once, and the file is replaced once, atomically, when the
// outermost pass of the file commits; a kill before that leaves the old file. Passes of one file nest.
class TIniPass {
public:
    explicit TIniPass(const QString& fileName);
    // A pass left without Commit (an exception on its way) still writes what it changed, as the writes one by one
    // would have; a failure then is not raised again.
    ~TIniPass();
    TIniPass(const TIniPass&) = delete;
    TIniPass& operator=(const TIniPass&) = delete;

    // Ends the pass; the outermost one writes the file when anything changed. Raises EIniFileException when the
    // file cannot be written: the file and what reads see stay as they were before the pass.
    void Commit();

private:
    QString m_path;
    bool m_open = true;
};
