/*
 * Fills image lists and loads single bitmaps from a picture library, either a file on disk or the
 * pictures compiled into the program. OpenImageModule chooses between them by whether a path is
 * given, and both loaders go through it, opening the library anew on each call. The ImageDLL
 * variants only supply the configured path. A library file that is missing or invalid raises
 * EQzError, whereas a missing picture is skipped when filling a list and raises EResNotFound when
 * requested alone.
 */
#include "framework/QzUImgList.h"

#include "controls/ImgList.h"
#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "platform/ImageLibrary.h"
#include "platform/Variant.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

// Pictures compiled into the program itself, when it carries any.
const char* const kProgramPictures = ":/images/program.tvimg";

QString FolderOf(const QString& file)
{
    const qsizetype slash = file.lastIndexOf(u'/');
    return slash < 0 ? QString() : file.left(slash + 1);
}

QString NameOf(const QString& file)
{
    // Without a slash lastIndexOf gives -1, so the text is taken from 0, that is, whole.
    return file.mid(file.lastIndexOf(u'/') + 1);
}

// The bitmap at the list's size, its transparent colour left out. A bitmap that carries its own transparency
// keeps it; an opaque one loses every pixel of its bottom-left pixel's colour.
QImage FitBitmap(const QImage& bitmap, int width, int height)
{
    // The bitmap must not be null, since the corner pixel is read at once; the caller checks this.
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb corner = image.pixel(0, image.height() - 1);
    if (qAlpha(corner) == 0) {
        if (image.size() != QSize(width, height))
            image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    // Fast scaling only repeats or drops pixels. Smooth scaling would blend the transparent colour
    // into its neighbours, and those mixed shades would no longer equal the key and would stay as
    // a fringe.
    if (image.size() != QSize(width, height))
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QRgb key = image.pixel(0, image.height() - 1) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return image;
}

}  // namespace

QString ImageDLLFileName()
{
    const QString name = VarToStr(QzGlobalValues().GetValue(QStringLiteral("ImageDLLName")));
    // The parts are joined without a separator, so GetMainDir must end with one. With an empty
    // name the path is still not empty, so OpenImageModule reports a missing library instead of
    // turning to the program's own pictures.
    return QzParam().GetMainDir() + QStringLiteral("LIB/") + name;
}

std::unique_ptr<ImageLibrary> OpenImageModule(const QString& libraryFile)
{
    QString error;
    if (libraryFile.isEmpty()) {
        QFile own(QString::fromLatin1(kProgramPictures));
        std::unique_ptr<ImageLibrary> library;
        if (own.open(QIODevice::ReadOnly))
            library = ImageLibrary::FromData(own.readAll(), &error);
        // A library with nothing added stands in when the program carries no readable pictures, so
        // callers simply find no picture.
        if (!library)
            library = ImageLibrary::FromData(ImageLibraryWriter().Data());
        return library;
    }
    if (!QFileInfo(libraryFile).isFile())
        throw EQzError(QStringLiteral("La libreria %1 non è stata trovata nella directory %2")
                           .arg(NameOf(libraryFile), FolderOf(libraryFile)));
    std::unique_ptr<ImageLibrary> library = ImageLibrary::Open(libraryFile, &error);
    if (!library)
        throw EQzError(QStringLiteral("La libreria %1 nella directory %2 non è una libreria di immagini valida (%3)")
                           .arg(NameOf(libraryFile), FolderOf(libraryFile), error));
    return library;
}

void LoadImageListFromModule(TImageList& list, const QStringList& names, const QString& libraryFile, int kind)
{
    // Opened before the kind is checked, so a missing library raises even for a kind that would
    // load nothing.
    const std::unique_ptr<ImageLibrary> library = OpenImageModule(libraryFile);
    if (kind != ImgKindIconOrBitmap && kind != ImgKindBitmap && kind != ImgKindIcon)
        return;
    const QSize size(list.Width(), list.Height());
    for (const QString& name : names) {
        bool added = false;
        if (kind == ImgKindIconOrBitmap || kind == ImgKindIcon) {
            const QImage icon = library->Icon(name, size);
            if (!icon.isNull()) {
                list.Add(icon);
                added = true;
            }
        }
        // An icon takes precedence and the bitmap is only the fallback. A name found as neither
        // adds no placeholder: if B is missing from A, B, C, then C is the second picture added,
        // not the third.
        if (kind == ImgKindBitmap || (kind == ImgKindIconOrBitmap && !added)) {
            const QImage bitmap = library->Bitmap(name);
            if (!bitmap.isNull())
                list.Add(FitBitmap(bitmap, size.width(), size.height()));
        }
    }
}

void LoadImageListFromImageDLL(TImageList& list, const QStringList& names, int kind)
{
    LoadImageListFromModule(list, names, ImageDLLFileName(), kind);
}

QImage LoadBitmapFromModule(const QString& libraryFile, const QString& name)
{
    const QImage bitmap = OpenImageModule(libraryFile)->Bitmap(name);
    if (bitmap.isNull())
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
    return bitmap;
}

QImage LoadBitmapFromImageDLL(const QString& name)
{
    return LoadBitmapFromModule(ImageDLLFileName(), name);
}
