// Draws the framework's image library and writes it as one bundle, with the version texts of the build; or, with
// --program, the bundle of bitmaps compiled into the program itself:
// imagegen <output file>
// imagegen --program <output file>
#include "Drawings.h"

#include "platform/ImageLibrary.h"
#include "platform/VersionInfo.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool programPictures = argc == 3 && std::strcmp(argv[1], "--program") == 0;
    if (argc != 2 && !programPictures) {
        std::fprintf(stderr, "usage: imagegen [--program] <output file>\n");
        return 2;
    }
    // Drawing text needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[argc - 1]);
    QString error;

    if (programPictures) {
        ImageLibraryWriter writer;
        for (const Drawings::Picture& picture : Drawings::ProgramPictures() + Drawings::CalendarPictures())
            writer.AddBitmap(picture.name, picture.sizes.first());
        if (!writer.Save(output, &error)) {
            std::fprintf(stderr, "imagegen: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }

    const QHash<QString, QString> program = VersionInfo::BuildBlock();
    const QString version = program.value(VersionInfo::StringPath(QStringLiteral("ProductVersion")));

    ImageLibraryWriter writer;
    for (const Drawings::Picture& picture : Drawings::All(version))
        for (const QImage& image : picture.sizes) {
            if (picture.icon)
                writer.AddIcon(picture.name, image);
            else
                writer.AddBitmap(picture.name, image);
        }
    // The library's own version block: the program's, with the library's names and description.
    QStringList paths = program.keys();
    paths.sort();
    for (const QString& path : paths)
        writer.SetVersionValue(path, program.value(path));
    writer.SetVersionValue(VersionInfo::StringPath(QStringLiteral("FileDescription")),
                           QStringLiteral("Immagini comuni del framework"));
    writer.SetVersionValue(VersionInfo::StringPath(QStringLiteral("InternalName")), QStringLiteral("QzLCommon"));
    writer.SetVersionValue(VersionInfo::StringPath(QStringLiteral("OriginalFilename")),
                           QStringLiteral("QzLCommon.dll"));

    if (!writer.Save(output, &error)) {
        std::fprintf(stderr, "imagegen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
