#pragma once
// Small utilities shared by every filter of the export pack, and the output set through which a filter writes its
// further files (pictures, page files) so that an export that fails leaves the target folder as it was.
#include "platform/Color.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QIODevice;
class TFont;

// 1-based position of `sub` in `s` searching from the 1-based position `from`; 0 when absent.
int ZezaPosFrom(const QString& sub, const QString& s, int from);
// The file's name without folder and extension, the number in four digits and the extension: report.pdf, 2, jpg
// gives report0002.jpg.
QString ZezaPageFileName(const QString& file, int n, const QString& ext);
// The same with "_I" before the number: report_I0002.jpg.
QString ZezaImageFileName(const QString& file, int n, const QString& ext);
// Width and height of the text in the font on the pack's 96-pixel measuring screen; zero for empty text.
QSize ZezaTextExtent(const TFont& font, const QString& text);
// The height ZezaTextExtent gives for any text that is not empty.
int ZezaTextHeight(const TFont& font);
// Every occurrence of `oldText`, compared without regard to letter case, replaced by `newText`, left to right;
// inserted text is not searched again.
QString ZezaReplaceAll(const QString& s, const QString& oldText, const QString& newText);
// The colour resolved to RGB (system colours too) as six upper-case hexadecimal digits, red first.
QString ZezaColorToHex(TColor color);
// The path with a trailing path delimiter.
QString ZezaIncludePathDelimiter(const QString& path);
// Creates the folder with every missing parent; true when it exists afterwards.
bool ZezaForceDirectory(const QString& path);
// When `available` < `extent`, the first round(available * length / extent) characters; otherwise the text.
QString ZezaFitText(const QString& text, double available, double extent);
// Deletes the file when it exists; never fails.
void ZezaDeleteFile(const QString& name);

// The further files of one export. Each file is written to a temporary file in its target folder; Commit renames
// every one over its name, Discard (and the destructor) deletes them, so that a failed export changes no file.
class TZezaOutputSet {
public:
    TZezaOutputSet();
    ~TZezaOutputSet();
    TZezaOutputSet(const TZezaOutputSet&) = delete;
    TZezaOutputSet& operator=(const TZezaOutputSet&) = delete;

    // A device open for writing that becomes `fileName` on Commit; owned by the set. Opening a name twice gives
    // the same device. Throws EFCreateError when the file cannot be made (missing folder, a folder of that name,
    // no right to write).
    QIODevice* Open(const QString& fileName);
    // Writes the whole file at once.
    void WriteFile(const QString& fileName, const QByteArray& bytes);
    // Closes a device early (many pictures need not stay open); its file still waits for Commit.
    void Close(QIODevice* device);
    // Renames every file over its name; throws EWriteError when one cannot be written or renamed (the rest are
    // deleted).
    void Commit();
    // Deletes every temporary file; nothing named is touched.
    void Discard();
    // The names opened so far, in order.
    QStringList FileNames() const;
    bool IsEmpty() const { return m_files.empty(); }

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> m_files;
};
