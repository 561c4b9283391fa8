/*
 * Checks how pictures are loaded by name from the image library into image lists or as single
 * bitmaps. Most tests write a small library with ImageLibraryWriter, install it where the loader
 * looks, load from it and compare sizes or centre pixels. Others leave the library out or damage
 * it to check the errors. The last one opens the library made by the build and asks it for the
 * pictures the program uses, so a name or size changed on one side only shows up there.
 */
#include "framework/QzUImgList.h"

#include "InstallFixture.h"
#include "controls/ImgList.h"
#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "platform/VersionInfo.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// As a bitmap such a picture would vanish whole in a list, because its bottom-left colour is also
// its only colour. Where a bitmap's colour is checked, Glyph is used instead.
QImage Solid(int size, QRgb colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A bitmap as a glyph is drawn: the picture's colour on a background of the transparent colour.
QImage Glyph(int size, QRgb colour)
{
    QImage image = Solid(size, 0xFFFF00FF);
    // Leaves a border one pixel wide, so the bottom-left corner holds the transparent colour while
    // the centre keeps the picture's own. At size 16 the inner square is 14 x 14.
    for (int y = 1; y < size - 1; ++y)
        for (int x = 1; x < size - 1; ++x)
            image.setPixel(x, y, colour);
    return image;
}

// Converts first, so that colours compare as plain ARGB whatever format the list stores. For a 16
// x 16 picture it reads pixel (8, 8), inside a Glyph's border.
QRgb Centre(const TImageList& list, int index)
{
    const QImage image = list.Image(index).convertToFormat(QImage::Format_ARGB32);
    return image.pixel(image.width() / 2, image.height() / 2);
}

class ImageListTest : public InstallTest {};

// A missing name leaves no gap: without B, C lands at index 1 instead of 2. Code that uses fixed
// indexes therefore needs every name to be present. Names are found without regard to case, as "c"
// shows.
TEST_F(ImageListTest, NamesFillTheListInOrderAndAMissingOneIsSkipped)
{
    ImageLibraryWriter writer;
    writer.AddBitmap(QStringLiteral("A"), Glyph(16, 0xFFFF0000));
    writer.AddBitmap(QStringLiteral("C"), Glyph(16, 0xFF0000FF));
    InstallLibrary(writer);

    TImageList list(16, 16);
    LoadImageListFromImageDLL(list, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("c")}, ImgKindBitmap);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Centre(list, 0), 0xFFFF0000u);
    EXPECT_EQ(Centre(list, 1), 0xFF0000FFu);  // C moved up to index 1

    // A second load appends.
    LoadImageListFromImageDLL(list, {QStringLiteral("C")}, ImgKindBitmap);
    EXPECT_EQ(list.Count(), 3);
}

// Each picture has a colour of its own, so the centres tell which one was taken and in what order.
// For BOTH the icon wins when either kind is allowed. An unknown kind, such as 2 or 7, adds
// nothing and raises no error.
TEST_F(ImageListTest, TheKindChoosesIconsOrBitmaps)
{
    const QRgb icon = 0xFF00C000, bitmap = 0xFFC00000, iconOnly = 0xFF0000C0, bitmapOnly = 0xFFC0C000;
    ImageLibraryWriter writer;
    writer.AddIcon(QStringLiteral("BOTH"), Solid(16, icon));
    writer.AddBitmap(QStringLiteral("BOTH"), Glyph(16, bitmap));
    writer.AddIcon(QStringLiteral("ICONONLY"), Solid(16, iconOnly));
    writer.AddBitmap(QStringLiteral("BITMAPONLY"), Glyph(16, bitmapOnly));
    InstallLibrary(writer);

    const QStringList names = {QStringLiteral("BOTH"), QStringLiteral("ICONONLY"), QStringLiteral("BITMAPONLY")};
    struct Case {
        int kind;
        QList<QRgb> centres;
    } cases[] = {
        {ImgKindIconOrBitmap, {icon, iconOnly, bitmapOnly}},  // the icon wins, a bitmap fills in
        {ImgKindBitmap, {bitmap, bitmapOnly}},
        {ImgKindIcon, {icon, iconOnly}},
        {2, {}},
        {7, {}},
    };
    for (const Case& c : cases) {
        TImageList list(16, 16);
        LoadImageListFromImageDLL(list, names, c.kind);
        QList<QRgb> centres;
        for (int i = 0; i < list.Count(); ++i)
            centres.append(Centre(list, i));
        EXPECT_EQ(centres, c.centres) << "kind " << c.kind;
    }
}

TEST_F(ImageListTest, PicturesTakeTheListsSize)
{
    ImageLibraryWriter writer;
    // The size itself is the colour's low byte, 0xFF000010 for 16 and 0xFF000020 for 32, so the
    // centre pixel shows which of the icon's pictures was picked.
    for (int size : {16, 32, 48})
        writer.AddIcon(QStringLiteral("ICON"), Solid(size, 0xFF000000 | static_cast<QRgb>(size)));
    writer.AddBitmap(QStringLiteral("BITMAP"), Glyph(16, 0xFF808080));
    InstallLibrary(writer);

    for (int size : {16, 32}) {
        TImageList list(size, size);
        LoadImageListFromImageDLL(list, {QStringLiteral("ICON"), QStringLiteral("BITMAP")}, ImgKindIconOrBitmap);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Image(0).size(), QSize(size, size));
        EXPECT_EQ(Centre(list, 0), 0xFF000000 | static_cast<QRgb>(size));  // the icon's own size, not a scaled one
        // The bitmap exists only at 16 x 16, so for the 32 list it has to be enlarged; its centre
        // colour survives that.
        EXPECT_EQ(list.Image(1).size(), QSize(size, size));
        EXPECT_EQ(Centre(list, 1), 0xFF808080u);
    }
}

TEST_F(ImageListTest, ABitmapsBottomLeftColourIsTransparent)
{
    const QRgb olive = 0xFF808000;
    // An olive square with a black block from 2 to 5 in both directions. The corner at (0, 7) sets
    // the transparent colour, and the opposite corner at (7, 0) shows that it applies to the whole
    // picture.
    QImage opaque = Solid(8, olive);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            opaque.setPixel(x, y, 0xFF000000);
    // Its corner is transparent black, the same red, green and blue as the mark at (4, 4). Taking
    // the corner's colour as transparent here would wipe out the mark.
    QImage ownAlpha = Solid(8, 0x00000000);
    ownAlpha.setPixel(4, 4, 0xFF000000);
    ImageLibraryWriter writer;
    writer.AddBitmap(QStringLiteral("OPAQUE"), opaque);
    writer.AddBitmap(QStringLiteral("ALPHA"), ownAlpha);
    InstallLibrary(writer);

    TImageList list(8, 8);
    LoadImageListFromImageDLL(list, {QStringLiteral("OPAQUE"), QStringLiteral("ALPHA")}, ImgKindBitmap);
    ASSERT_EQ(list.Count(), 2);
    const QImage first = list.Image(0).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(first.pixel(0, 7)), 0);
    EXPECT_EQ(qAlpha(first.pixel(7, 0)), 0);  // every pixel of that colour
    EXPECT_EQ(first.pixel(3, 3), 0xFF000000u);
    // A bitmap with transparency of its own keeps it; its black is not taken for the transparent colour.
    const QImage second = list.Image(1).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(second.pixel(4, 4), 0xFF000000u);
    EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0);
}

TEST_F(ImageListTest, AMissingLibraryIsAnErrorNamingFileAndFolder)
{
    // No library is installed in this test. Kind 2, which loads nothing from a present library,
    // still raises the error, so the file is looked for whatever the kind.
    for (int kind : {ImgKindIconOrBitmap, ImgKindBitmap, ImgKindIcon, 2}) {
        TImageList list(16, 16);
        try {
            LoadImageListFromImageDLL(list, {QStringLiteral("QZNEW")}, kind);
            ADD_FAILURE() << "no error for kind " << kind;
        } catch (const EQzError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("La libreria QzLCommon.dll non è stata trovata nella directory ")
                                       + LibDir());
            EXPECT_EQ(e.ErrorCode(), 0);
        }
        // The error must leave the list as it was, with no blank entries.
        EXPECT_EQ(list.Count(), 0);
    }

    // The name comes from the global value.
    QzGlobalValues().SetValue(QStringLiteral("ImageDLLName"), QStringLiteral("Altre.dll"));
    // The file name is joined straight to LibDir(), which therefore has to end in a separator.
    EXPECT_EQ(ImageDLLFileName(), LibDir() + QStringLiteral("Altre.dll"));
    TImageList list(16, 16);
    try {
        LoadImageListFromImageDLL(list, {QStringLiteral("QZNEW")}, ImgKindBitmap);
        ADD_FAILURE() << "no error";
    } catch (const EQzError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("La libreria Altre.dll non è stata trovata")));
    }
}

TEST_F(ImageListTest, ADamagedLibraryIsAnError)
{
    QFile file(LibraryFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Starts with the two letters that open a Windows executable, so neither the file's presence
    // nor its first bytes are enough to accept it.
    file.write("MZ not a picture library");
    // Closing writes out the buffered bytes before the loader reads the file.
    file.close();
    TImageList list(16, 16);
    try {
        LoadImageListFromImageDLL(list, {QStringLiteral("QZNEW")}, ImgKindBitmap);
        ADD_FAILURE() << "no error";
    } catch (const EQzError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("La libreria QzLCommon.dll nella directory ") + LibDir()
                                           + QStringLiteral(" non è una libreria di immagini valida")))
            << e.Message().toStdString();
    }
}

TEST_F(ImageListTest, OneBitmapForAWindow)
{
    // Has to run before the library is installed: here the file is absent and the error is
    // EQzError, while a name absent from a present library gives EResNotFound below.
    EXPECT_THROW(LoadBitmapFromImageDLL(QStringLiteral("QZSPLASH")), EQzError);
    ImageLibraryWriter writer;
    writer.AddBitmap(QStringLiteral("QZMINILOGO"), Solid(16, 0xFF123456));
    writer.AddIcon(QStringLiteral("QZSPLASH"), Solid(16, 0xFF123456));  // an icon is no bitmap
    InstallLibrary(writer);
    EXPECT_EQ(LoadBitmapFromImageDLL(QStringLiteral("qzminilogo")).size(), QSize(16, 16));
    try {
        // A single bitmap has no fallback to an icon of the same name, unlike a list loaded with
        // ImgKindIconOrBitmap.
        LoadBitmapFromImageDLL(QStringLiteral("QZSPLASH"));
        ADD_FAILURE() << "no error";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Resource QZSPLASH not found"));
    }
}

// A named library that is absent raises an error; a module that merely lacks the picture is passed
// over, as a missing name is in any list.
TEST_F(ImageListTest, WithoutAFileTheProgramsOwnPicturesAreUsed)
{
    // The program carries none: nothing is added and nothing fails.
    TImageList list(16, 16);
    LoadImageListFromModule(list, {QStringLiteral("QZNEW")}, QString(), ImgKindIconOrBitmap);
    EXPECT_EQ(list.Count(), 0);
}

// Every picture a window, frame or control asks the image library for, by name, with the size it is drawn in.
TEST_F(ImageListTest, TheBuiltLibraryHoldsEveryPictureTheProgramAsksFor)
{
    InstallBuiltLibrary();
    // Kept open beside the list loads, because a list cannot tell which sizes the library really
    // holds.
    const std::unique_ptr<ImageLibrary> library = OpenImageModule(ImageDLLFileName());

    // The outlook bar's command icons, 32 x 32, icons only.
    const QStringList commands = {QStringLiteral("VOTI E ASSENZE"), QStringLiteral("DEBITI"), QStringLiteral("STAMPE"),
                                  QStringLiteral("IMPORT"), QStringLiteral("EXPORT"), QStringLiteral("PERCORSO")};
    TImageList large(32, 32);
    LoadImageListFromImageDLL(large, commands, ImgKindIcon);
    EXPECT_EQ(large.Count(), 6);
    // The count above shows that the six names were found; this asks for a true 32 x 32 picture of
    // each, which a scaled one would not satisfy.
    for (const QString& name : commands)
        EXPECT_TRUE(library->IconSizes(name).contains(QSize(32, 32))) << name.toStdString();

    struct Bitmap {
        const char* name;
        QSize size;
    };
    const QSize glyph(16, 16);
    // The first twelve rows must stay first and in this order, since the tool bar check below
    // takes its names from them by index. New rows belong after them.
    const Bitmap bitmaps[] = {
        // The entry frames' tool bar.
        {"CARSAVE", glyph}, {"CARSELDATO", glyph}, {"DATIANAGRAFICI", glyph}, {"CARSELCOL", glyph},
        {"CARIMPPAR", glyph}, {"CARVTPVOT", glyph}, {"CARSUMCRE", glyph}, {"CARTOTCRE", glyph},
        {"CARDEBDEFAULT", glyph}, {"STORICOHTML", glyph}, {"QZDELETE", glyph}, {"RPTTEMPLATE", glyph},
        // The filter frame and the multi-selection frame.
        {"QZNEW", glyph}, {"QZEDIT", glyph}, {"QZNEWCONDITION", glyph}, {"QZDELCONDITION", glyph},
        {"QZCONFIRM", glyph}, {"QZCANCEL", glyph}, {"FOLDEROPEN", glyph}, {"FILTEROPT", glyph},
        {"FILTERAPPLY", glyph}, {"FILTERAPPLYON", glyph},
        // The report tree.
        {"FOLDERCLOSELOCKED", glyph}, {"FOLDEROPENLOCKED", glyph}, {"FOLDERCLOSE", glyph}, {"RPTCUSTOM", glyph},
        // The item picker and the single-pupil window.
        {"PREVCELL", glyph}, {"NEXTCELL", glyph}, {"PREVSIT", glyph}, {"NEXTSIT", glyph},
        // The main window's tool bar; the login window's connection button.
        {"QZOLHIDE", glyph}, {"CONNESSIONEDB", glyph},
        // The data-aware edits' marks.
        {"dbeselectins", QSize(10, 10)}, {"dbeselectonly", QSize(10, 10)}, {"dbeselectfree", QSize(10, 10)},
        // Splash, status-bar logo, about-box logos, login logo.
        {"QZSPLASH", QSize(480, 300)}, {"QZMINILOGO", QSize(48, 16)}, {"QZABOUTLOGO_ALUNNI", QSize(96, 96)},
        {"QZABOUTLOGO_PERSONALE", QSize(96, 96)}, {"QZABOUTLOGO_RISORSE", QSize(96, 96)},
        {"QZABOUTLOGO_ORGANIZZAZIONE", QSize(96, 96)}, {"LOGINLOG", QSize(320, 90)},
    };
    // Sizes must match exactly, so a picture redrawn at another size fails here even though a list
    // would scale it.
    for (const Bitmap& b : bitmaps)
        EXPECT_EQ(library->Bitmap(QString::fromLatin1(b.name)).size(), b.size) << b.name;

    // The entry frames fill their tool bar in one call: twelve images, none missing.
    TImageList frame(16, 16);
    QStringList frameNames;
    for (int i = 0; i < 12; ++i)
        frameNames.append(QString::fromLatin1(bitmaps[i].name));
    // A missing name would be skipped and move the later images down by one, which is why the
    // count has to be exactly twelve.
    LoadImageListFromImageDLL(frame, frameNames, ImgKindIconOrBitmap);
    EXPECT_EQ(frame.Count(), 12);

    // The library's version texts are the build's.
    EXPECT_EQ(library->VersionValue(VersionInfo::StringPath(QStringLiteral("FileVersion"))),
              VersionInfo::BuildBlock().value(VersionInfo::StringPath(QStringLiteral("FileVersion"))));
    // The version above follows the build, but the file name is fixed text, the same default name
    // that the error messages quote.
    EXPECT_EQ(library->VersionValue(VersionInfo::StringPath(QStringLiteral("OriginalFilename"))),
              QStringLiteral("QzLCommon.dll"));
}

}  // namespace
