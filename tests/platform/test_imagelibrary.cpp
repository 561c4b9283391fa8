/*
 * Checks that pictures and version texts survive being written into a library file and read back,
 * and that documents are opened through a replaceable callback. The picture tests fill an
 * ImageLibraryWriter, take its bytes or save them to a temporary directory, and load the result as
 * an ImageLibrary. Solid colours stand in for real artwork, so one pixel tells which picture came
 * back. The program's version block and the document opener are shared by the whole process, so
 * the tests that replace them put them back before they end.
 */
#include "platform/ImageLibrary.h"
#include "platform/Shell.h"
#include "platform/VersionInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A picture whose size and colour tell it apart.
QImage Solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Loads the writer's bytes straight from memory, without a file. A failed load is reported here
// with its message but still returns null, so callers must assert the pointer before using it.
std::unique_ptr<ImageLibrary> Reopen(const ImageLibraryWriter& writer)
{
    QString error;
    std::unique_ptr<ImageLibrary> library = ImageLibrary::FromData(writer.Data(), &error);
    EXPECT_TRUE(library) << error.toStdString();
    return library;
}

TEST(ImageLibrary, PicturesAreFoundByNameWithoutRegardToCase)
{
    ImageLibraryWriter writer;
    writer.AddBitmap(QStringLiteral("QzSplash"), Solid(30, 20, 0xFF102030));
    writer.AddIcon(QStringLiteral("voti e assenze"), Solid(32, 32, 0xFF00FF00));
    writer.AddBitmap(QStringLiteral("dbeselectins"), Solid(10, 10, 0xFFFF0000));
    const auto library = Reopen(writer);
    ASSERT_TRUE(library);

    EXPECT_TRUE(library->HasBitmap(QStringLiteral("QZSPLASH")));
    EXPECT_TRUE(library->HasBitmap(QStringLiteral("DBESELECTINS")));
    EXPECT_TRUE(library->HasIcon(QStringLiteral("Voti E Assenze")));
    // Icons and bitmaps are apart.
    EXPECT_FALSE(library->HasIcon(QStringLiteral("QZSPLASH")));
    EXPECT_FALSE(library->HasBitmap(QStringLiteral("VOTI E ASSENZE")));
    EXPECT_TRUE(library->Bitmap(QStringLiteral("nothing")).isNull());
    EXPECT_TRUE(library->Icon(QStringLiteral("nothing"), QSize(16, 16)).isNull());

    const QImage splash = library->Bitmap(QStringLiteral("qzsplash"));
    EXPECT_EQ(splash.size(), QSize(30, 20));
    EXPECT_EQ(splash.pixel(5, 5), 0xFF102030u);
    // Names come back in upper case and in the order they were added, not sorted: QZSPLASH was
    // written as QzSplash and stays ahead of DBESELECTINS. The icon's name is not listed among the
    // bitmaps.
    EXPECT_EQ(library->Names(ImageLibrary::Kind::Bitmap),
              QStringList({QStringLiteral("QZSPLASH"), QStringLiteral("DBESELECTINS")}));
}

TEST(ImageLibrary, AnIconIsDrawnFromItsNearestStoredSize)
{
    ImageLibraryWriter writer;
    // Adding an icon under a name already in use adds another size instead of replacing the first.
    // The low byte of each colour equals the picture's width: 0x10 is 16, 0x20 is 32, 0x30 is 48.
    writer.AddIcon(QStringLiteral("I"), Solid(16, 16, 0xFF000010));
    writer.AddIcon(QStringLiteral("I"), Solid(32, 32, 0xFF000020));
    writer.AddIcon(QStringLiteral("I"), Solid(48, 48, 0xFF000030));
    const auto library = Reopen(writer);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->IconSizes(QStringLiteral("i")), QList<QSize>({QSize(16, 16), QSize(32, 32), QSize(48, 48)}));

    struct Case {
        QSize wanted;
        QRgb source;  // the stored size that was scaled
    } cases[] = {
        {QSize(16, 16), 0xFF000010},  // exact
        {QSize(32, 32), 0xFF000020},  // exact
        {QSize(24, 24), 0xFF000020},  // the smallest larger one
        {QSize(10, 10), 0xFF000010},
        {QSize(64, 64), 0xFF000030},  // none larger: the largest
    };
    for (const Case& c : cases) {
        const QImage icon = library->Icon(QStringLiteral("I"), c.wanted);
        EXPECT_EQ(icon.size(), c.wanted);
        // Scaling leaves a solid colour unchanged, so the centre pixel shows which stored size was
        // used. For a wanted 24 the sizes 16 and 32 are equally near, and 0x20 shows that 32 was
        // taken.
        EXPECT_EQ(icon.pixel(icon.width() / 2, icon.height() / 2), c.source) << c.wanted.width();
    }
}

TEST(ImageLibrary, DamagedOrForeignFilesAreRefused)
{
    ImageLibraryWriter writer;
    writer.AddBitmap(QStringLiteral("QZSPLASH"), Solid(30, 20, 0xFF102030));
    writer.SetVersionValue(QStringLiteral("VarFileInfo\\Translation"), QStringLiteral("041004E4"));
    const QByteArray good = writer.Data();

    QByteArray badFormat = good;
    // Writing a byte detaches this copy, so the good bytes stay intact for the truncated cases
    // below.
    badFormat[8] = 9;
    // The foreign header holds a zero byte, so its length is given explicitly; otherwise the array
    // would end after three bytes. The 20 also counts the literal's closing zero.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("MZ\x90\x00 a real library", 20),
        good.left(good.size() - 1),  // the last entry cut short
        good.left(20),               // an entry header cut short
        badFormat,
    };
    for (const QByteArray& data : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the check for
        // the next.
        QString error;
        EXPECT_FALSE(ImageLibrary::FromData(data, &error)) << data.size();
        EXPECT_FALSE(error.isEmpty());
    }

    QTemporaryDir dir;
    QString error;
    // This must run before the save below, while the directory is still empty.
    EXPECT_FALSE(ImageLibrary::Open(dir.filePath(QStringLiteral("QzLCommon.dll")), &error));
    EXPECT_EQ(error, QStringLiteral("file not found"));
    EXPECT_FALSE(ImageLibrary::IsBundle(dir.filePath(QStringLiteral("QzLCommon.dll"))));

    const QString path = dir.filePath(QStringLiteral("QzLCommon.dll"));
    ASSERT_TRUE(writer.Save(path));
    EXPECT_TRUE(ImageLibrary::IsBundle(path));
    const auto library = ImageLibrary::Open(path);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->Bitmap(QStringLiteral("QZSPLASH")).size(), QSize(30, 20));
}

TEST(VersionInfo, TheProgramsTextsComeFromTheBuild)
{
    const QHash<QString, QString> block = VersionInfo::Read(QCoreApplication::applicationFilePath());
    EXPECT_EQ(block, VersionInfo::BuildBlock());
    EXPECT_EQ(block.value(QStringLiteral("VarFileInfo\\Translation")), QStringLiteral("041004E4"));
    EXPECT_EQ(block.value(QStringLiteral("StringFileInfo\\041004E4\\ProductName")), QStringLiteral("Tervalis"));
    // Four parts, as Windows keeps a file version; the product version is the project's.
    const QString fileVersion = block.value(QStringLiteral("StringFileInfo\\041004E4\\FileVersion"));
    const QString productVersion = block.value(QStringLiteral("StringFileInfo\\041004E4\\ProductVersion"));
    EXPECT_EQ(fileVersion.count(u'.'), 3);
    EXPECT_TRUE(fileVersion.startsWith(productVersion + u'.')) << fileVersion.toStdString();

    // A test may take them away and put them back.
    VersionInfo::SetProgramBlock({});
    EXPECT_TRUE(VersionInfo::Read(QCoreApplication::applicationFilePath()).isEmpty());
    // Later tests in the same process read this block too. The check above is an EXPECT, so its
    // failure does not skip this reset.
    VersionInfo::Reset();
    EXPECT_FALSE(VersionInfo::Read(QCoreApplication::applicationFilePath()).isEmpty());
}

TEST(VersionInfo, ALibraryCarriesItsOwnTextsAndOtherFilesNone)
{
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("QzLCommon.dll"));
    ImageLibraryWriter writer;
    writer.SetVersionValue(QStringLiteral("StringFileInfo\\041004E4\\FileVersion"), QStringLiteral("2.3.1.7"));
    ASSERT_TRUE(writer.Save(library));
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text");
    // Closing flushes the text to disk before the file is read by path.
    f.close();

    EXPECT_EQ(VersionInfo::Read(library).value(QStringLiteral("StringFileInfo\\041004E4\\FileVersion")),
              QStringLiteral("2.3.1.7"));
    EXPECT_TRUE(VersionInfo::Read(other).isEmpty());
    EXPECT_TRUE(VersionInfo::Read(dir.filePath(QStringLiteral("missing.dll"))).isEmpty());
    EXPECT_TRUE(VersionInfo::Read(QString()).isEmpty());
}

TEST(Shell, DocumentsGoThroughTheInstalledOpener)
{
    QStringList opened;
    // The callback holds a reference to the local list, so it must be uninstalled before this test
    // returns.
    Shell::Opener previous = Shell::SetOpener([&opened](const QString& path) {
        opened.append(path);
        return true;
    });
    EXPECT_TRUE(Shell::OpenDocument(QStringLiteral("/opt/tervalis/DOC/MAN/Tervalis.PDF")));
    Shell::SetOpener(std::move(previous));
    EXPECT_EQ(opened, QStringList({QStringLiteral("/opt/tervalis/DOC/MAN/Tervalis.PDF")}));
}

}  // namespace
