/*
 * Helpers for working on ZIP archives: a callback wrapper that remembers a stop request, wildcard
 * matching over whole entry names, and conversion of raw names and libzip error codes to text. A
 * matcher compiles its masks once and is then asked name by name; slashes are normalised on both
 * sides, so either path style matches.
 */
#include "platform/zip/ZipCommon.h"

#include "platform/OemCodePage.h"
#include "platform/Win1252.h"

#include <QStringDecoder>

#include <zip.h>

namespace ZipLibraries {

CallbackRecord& Reporter::Call(int action, qint64 value, const QString& text, qint32 flag)
{
    // The record is refilled on each call because the callback may have written its answers into
    // it the time before.
    m_record.caller = m_caller;
    m_record.action = action;
    m_record.flag = flag;
    m_record.value = value;
    m_record.text = text;
    // With no callback, or after a stop, the record goes back unanswered, holding just the values
    // set above.
    if (m_callback && !m_stopped && m_callback(m_record) == -1)
        m_stopped = true;
    return m_record;
}

bool HasWildcards(const QString& name)
{
    return name.contains(u'*') || name.contains(u'?');
}

MaskMatcher::MaskMatcher(const QStringList& masks)
{
    for (QString mask : masks) {
        mask.replace(u'\\', u'/');
        // If nothing but empty masks is given, the pattern list stays empty and Matches returns
        // false for each name.
        if (mask.isEmpty())
            continue;
        // "*" and "?" only: brackets in a file name are plain characters.
        QString pattern;
        for (const QChar c : mask) {
            if (c == u'*')
                pattern += QLatin1String(".*");
            else if (c == u'?')
                pattern += u'.';
            else
                pattern += QRegularExpression::escape(QString(c));
        }
        // "*" also crosses slashes: "*.xml" matches "a/b.xml", but anchoring keeps it from
        // matching "b.xml.bak".
        m_patterns.append(QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption));
    }
}

bool MaskMatcher::Matches(const QString& name) const
{
    QString n = name;
    n.replace(u'\\', u'/');
    for (const QRegularExpression& re : m_patterns)
        if (re.match(n).hasMatch())
            return true;
    return false;
}

QString EntryName(zip* archive, qint64 index)
{
    const auto i = static_cast<zip_uint64_t>(index);
    const char* raw = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
    if (!raw)
        return {};
    const QByteArray bytes(raw);
    bool ascii = true;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    // Strict reading converts every name not marked as UTF-8; an unchanged name was marked.
    const char* strict = zip_get_name(archive, i, ZIP_FL_ENC_STRICT);
    if (strict && bytes == QByteArray(strict))
        return QString::fromUtf8(bytes);
    zip_uint8_t opsys = ZIP_OPSYS_DEFAULT;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, i, 0, &opsys, &attributes);
    if (opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_OS_2 || opsys == ZIP_OPSYS_WINDOWS_NTFS)
        return OemCodePage::Decode(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // UTF-8 is tried first because its check is strict: bytes C3 A9 give "é" here, but would pass
    // as "Ã©" in Windows-1252.
    if (!utf8.hasError())
        return text;
    return Win1252::Decode(bytes);
}

QString ErrorText(int zipError, int systemError)
{
    zip_error_t error;
    zip_error_init_with_code(&error, zipError);
    if (systemError != 0)
        zip_error_set(&error, zipError, systemError);
    // The message belongs to the error structure, so it is copied before zip_error_fini releases
    // it.
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

}  // namespace ZipLibraries
