/*
 * Answers version queries with a map from query path to text. Read first tells whether the file is
 * the running program; if so it returns the block held by ProgramOverride, or a fresh BuildBlock
 * when none is set. Other files are asked only when ImageLibrary takes them for a bundle.
 * SetProgramBlock and Reset change that one process-wide override, so they affect later reads of
 * the program's file alone.
 */
#include "platform/VersionInfo.h"

#include "BuildVersion.h"
#include "platform/ImageLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace VersionInfo {

namespace {

std::optional<QHash<QString, QString>>& ProgramOverride()
{
    // No value means the build's block applies; an empty hash is still a value and replaces it.
    static std::optional<QHash<QString, QString>> block;
    return block;
}

QString Canonical(const QString& file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; the absolute path keeps two such
    // files from comparing equal.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

QString StringPath(const QString& key, const QString& translation)
{
    return QStringLiteral("StringFileInfo\\") + translation + u'\\' + key;
}

QString TranslationPath()
{
    return QStringLiteral("VarFileInfo\\Translation");
}

QHash<QString, QString> BuildBlock()
{
    const QString translation = QString::fromLatin1(DefaultTranslation);
    QHash<QString, QString> block;
    block.insert(TranslationPath(), translation);
    auto put = [&](const char* key, const QString& value) { block.insert(StringPath(QLatin1String(key)), value); };
    put("CompanyName", QStringLiteral("NorvaCorlano"));
    put("FileDescription", QStringLiteral("Tervalis - proposte di voto del docente"));
    put("FileVersion", QStringLiteral(TERVALIS_FILE_VERSION));
    put("InternalName", QStringLiteral("tervalis"));
    put("LegalCopyright", QStringLiteral("Copyright \u00A9 NorvaCorlano"));
    put("LegalTradeMarks", QString());
    put("OriginalFilename", QStringLiteral("tervalis"));
    put("ProductName", QStringLiteral(TERVALIS_PRODUCT_NAME));
    put("ProductVersion", QStringLiteral(TERVALIS_PRODUCT_VERSION));
    put("Comments", QStringLiteral("Italia"));
    return block;
}

QString ProgramFile()
{
    // Qt knows the application's path only once the application object exists; before that, Read
    // treats no file as the program.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void SetProgramBlock(const QHash<QString, QString>& block)
{
    ProgramOverride() = block;
}

void Reset()
{
    ProgramOverride().reset();
}

QHash<QString, QString> Read(const QString& file)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return {};
    const QString program = ProgramFile();
    // Both sides are resolved, so a relative path or a symbolic link to the program still matches.
    if (!program.isEmpty() && Canonical(file) == Canonical(program))
        return ProgramOverride() ? *ProgramOverride() : BuildBlock();
    if (ImageLibrary::IsBundle(file)) {
        const std::unique_ptr<ImageLibrary> library = ImageLibrary::Open(file);
        if (library)
            return library->VersionValues();
    }
    // A bundle that could not be opened also ends here, with no values.
    return {};
}

}  // namespace VersionInfo
