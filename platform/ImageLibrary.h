#pragma once
// The image library: one bundle file of named icons and bitmaps in the installation's LIB/ folder, where a
// resource-only library would stand. Windows and controls ask for a picture by name; names match without regard
// to case. An icon may hold several sizes of one picture, a bitmap holds one. Like a library's version resource,
// the bundle also carries version texts under their query paths ("StringFileInfo\041004E4\FileVersion").
//
// File layout (little-endian): "TVIMGLIB", u32 format 1, u32 entry count, then per entry u8 kind, u16 name length,
// the name in UTF-8, u16 width, u16 height, u32 data length and the data (PNG for pictures, UTF-8 for texts).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QImage;

class ImageLibrary {
public:
    enum class Kind : quint8 { Bitmap = 1, Icon = 2, VersionText = 3 };

    // Reads the bundle at `path`. Null, with `error` saying why, when the file is missing, unreadable or no bundle.
    static std::unique_ptr<ImageLibrary> Open(const QString& path, QString* error = nullptr);
    static std::unique_ptr<ImageLibrary> FromData(const QByteArray& data, QString* error = nullptr);
    // True when the file begins like a bundle (reads only its first bytes).
    static bool IsBundle(const QString& path);

    bool HasIcon(const QString& name) const;
    bool HasBitmap(const QString& name) const;
    // The icon drawn at `size`: the stored size equal to it, else the smallest larger one, else the largest,
    // scaled smoothly. A null image when the library has no icon of that name.
    QImage Icon(const QString& name, const QSize& size) const;
    // The sizes an icon is stored in, smallest first.
    QList<QSize> IconSizes(const QString& name) const;
    // The bitmap as stored; a null image when absent.
    QImage Bitmap(const QString& name) const;
    // Names as stored (upper case), in file order.
    QStringList Names(Kind kind) const;

    // Version texts by query path, compared without regard to case; empty when absent.
    QString VersionValue(const QString& path) const;
    bool HasVersionInfo() const { return !m_version.isEmpty(); }
    QHash<QString, QString> VersionValues() const;

private:
    struct Entry {
        QString name;
        int width = 0;
        int height = 0;
        qsizetype offset = 0;
        qsizetype length = 0;
    };

    ImageLibrary() = default;
    bool Parse(QString* error);
    QImage Decode(const Entry& entry) const;

    QByteArray m_data;
    QHash<QString, QList<Entry>> m_icons;  // by upper-case name, sizes in file order
    QHash<QString, Entry> m_bitmaps;
    QStringList m_iconNames;
    QStringList m_bitmapNames;
    QHash<QString, QString> m_version;     // by lower-case path
    QHash<QString, QString> m_versionPaths;  // lower-case path -> path as stored
};

// The program's own bitmaps (the control library's button glyphs), compiled into it as the resource
// ":/images/program.tvimg" (images/ProgramPictures): read once, shared. A null image when the program carries
// none of that name.
QImage ProgramBitmap(const QString& name);
inline constexpr char ProgramPicturesResource[] = ":/images/program.tvimg";

// Builds a bundle: the build's image generator and tests that need a library of their own.
class ImageLibraryWriter {
public:
    // One more size of the icon `name` (an icon stored twice in the same size keeps the first).
    void AddIcon(const QString& name, const QImage& image);
    // The bitmap `name`; a second bitmap of that name replaces the first.
    void AddBitmap(const QString& name, const QImage& image);
    void SetVersionValue(const QString& path, const QString& value);

    QByteArray Data() const;
    // Writes the bundle atomically; false with `error` set on failure.
    bool Save(const QString& path, QString* error = nullptr) const;

private:
    struct Item {
        ImageLibrary::Kind kind;
        QString name;
        int width;
        int height;
        QByteArray data;
    };
    QList<Item> m_items;
};
