#pragma once
// Image lists filled by name from the framework's image library (the bundle in the installation's LIB/ folder
// named by the global value "ImageDLLName"). The order of the names is the order of the image indices; a name
// the library lacks adds nothing, so later images move up one index.
#include <QString>
#include <QStringList>

#include <memory>

class ImageLibrary;
class QImage;
class TImageList;

// Kinds of image to load: an icon, else a bitmap of that name; bitmaps only; icons only. Other values load nothing.
inline constexpr int ImgKindIconOrBitmap = 0;
inline constexpr int ImgKindBitmap = 1;
inline constexpr int ImgKindIcon = 3;

// The image library's file: main folder + "LIB/" + the global value "ImageDLLName" as text.
QString ImageDLLFileName();

// LoadImageListFromModule on the image library's file.
void LoadImageListFromImageDLL(TImageList& list, const QStringList& names, int kind);

// Adds the images of `names` from the library `libraryFile` (the program's own pictures when empty) to `list`:
// icons at the list's size; bitmaps stretched to it, their transparent colour taken from the bottom-left pixel.
// EQzError "La libreria %s non è stata trovata nella directory %s" when the file does not exist.
void LoadImageListFromModule(TImageList& list, const QStringList& names, const QString& libraryFile, int kind);

// Opens a library for reading pictures: the program's own when `libraryFile` is empty. EQzError when the file
// does not exist or is no image library.
std::unique_ptr<ImageLibrary> OpenImageModule(const QString& libraryFile);

// One named bitmap (splash, logos, login pictures): the library's error above when it is missing, EResNotFound
// "Resource NAME not found" when it has no bitmap of that name.
QImage LoadBitmapFromModule(const QString& libraryFile, const QString& name);
QImage LoadBitmapFromImageDLL(const QString& name);
