/*
 * Reads a file's version block and keeps ten of its texts, which callers fetch by number. Loading
 * overwrites just the texts it finds, so an object reused for another file needs Clear first if
 * texts of the earlier one must not remain.
 */
#include "framework/QzUVerDll.h"

#include "platform/VersionInfo.h"

#include <QHash>

// The order is the numbering: entry i is stored in m_texts[i] and fetched as number i + 1.
const char* const TVerDllWrapper::Keys[10] = {
    "CompanyName",      "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
    "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments",
};

TVerDllWrapper::TVerDllWrapper(const QString& libraryName) : m_libraryName(libraryName) {}

bool TVerDllWrapper::LoadVersionInfo(const QString& fileName)
{
    const QHash<QString, QString> block = VersionInfo::Read(fileName);
    if (block.isEmpty())
        return false;
    // Paths are looked up without regard to case, as the platform does.
    QHash<QString, QString> values;
    for (auto it = block.cbegin(); it != block.cend(); ++it)
        values.insert(it.key().toLower(), it.value());

    // The translation is language then code page, four upper-case hexadecimal digits each.
    QString translation = values.value(VersionInfo::TranslationPath().toLower()).trimmed().toUpper();
    // Eight digits make one translation, 4 for the language and 4 for the code page; cutting there
    // keeps the first when more follow.
    if (translation.isEmpty())
        translation = QString::fromLatin1(VersionInfo::DefaultTranslation);
    else
        translation = translation.left(8);
    for (int i = 0; i < 10; ++i) {
        const QString path = VersionInfo::StringPath(QLatin1String(Keys[i]), translation).toLower();
        const auto found = values.constFind(path);
        if (found != values.cend())
            m_texts[i] = *found;
    }
    return true;
}

QString TVerDllWrapper::GetString(int number) const
{
    return number >= 1 && number <= 10 ? m_texts[number - 1] : QString();
}

void TVerDllWrapper::Clear()
{
    for (QString& text : m_texts)
        text.clear();
}
