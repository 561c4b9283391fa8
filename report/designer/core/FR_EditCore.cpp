/*
 * Gives the script, text and band editors their decisions as plain functions: whether a script is
 * still the default, where an error lies, which source a cross band takes, which band types are
 * offered and how check boxes become bits. These functions keep no state and can be called in any
 * order. frCrossSourceText writes the pairs that frCrossSourceOf reads, and the two restriction
 * functions share one bit order. TfrTextEditorSettings alone touches the registry, under the
 * designer form's key.
 */
#include "report/designer/core/FR_EditCore.h"

#include "platform/Registry.h"
#include "report/engine/core/FR_ClassReport.h"

#include <type_traits>

QStringList frDefaultScript()
{
    return {QStringLiteral("begin"), QStringLiteral("  "), QStringLiteral("end")};
}

// Characters up to code 32 are dropped, so "Begin" and "END" on two lines still count as the
// default, and so does a blank text.
bool frIsDefaultScriptText(const QString& text)
{
    QString packed;
    packed.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() > 32)
            packed += c;
    return packed.isEmpty() || packed.compare(QLatin1String("beginend"), Qt::CaseInsensitive) == 0;
}

// Stricter than the test on a text: exactly three lines, with the words in lower case, so an empty
// list is not the default.
bool frIsDefaultScriptLines(const QStringList& lines)
{
    return lines.size() == 3 && lines.at(0).trimmed() == QLatin1String("begin") && lines.at(1).trimmed().isEmpty() &&
           lines.at(2).trimmed() == QLatin1String("end");
}

void frParseScriptError(const QString& error, int& line, int& column)
{
    line = 1;
    column = 1;
    const qsizetype slash = error.indexOf(u'/');
    if (slash < 0)
        return;
    qsizetype start = slash;
    while (start > 0 && error.at(start - 1).isDigit())
        --start;
    qsizetype end = slash + 1;
    while (end < error.size() && error.at(end).isDigit())
        ++end;
    bool okLine = false, okColumn = false;
    const int l = error.mid(start, slash - start).toInt(&okLine);
    const int c = error.mid(slash + 1, end - slash - 1).toInt(&okColumn);
    if (okLine && l > 0)
        line = l;
    if (okColumn && c > 0)
        column = c;
}

// "10" passes; "", "0", "05" and "-3" do not.
bool frIsVirtualSourceText(const QString& text)
{
    if (text.isEmpty() || text.at(0) < u'1' || text.at(0) > u'9')
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// From "Data1=5;Data2=7;" the band Data2 gets "7" and a band not listed gets "0". A text without a
// semicolon where the band is not found is one source for whichever band asks and comes back
// whole.
QString frCrossSourceOf(const QString& text, const QString& bandName)
{
    const QString key = bandName + u'=';
    qsizetype from = 0;
    while (from <= text.size()) {
        const qsizetype at = text.indexOf(key, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        // The pair's name whole: "Data1=" must not be found inside "MasterData1=".
        if (at == 0 || text.at(at - 1) == u';') {
            const qsizetype start = at + key.size();
            // The last pair may lack its semicolon; the length -1 then takes the rest of the text.
            const qsizetype end = text.indexOf(u';', start);
            return text.mid(start, end < 0 ? -1 : end - start);
        }
        from = at + 1;
    }
    return text.contains(u';') ? QStringLiteral("0") : text;
}

// Values are written as they are, so a ";" inside one would end it early when read back.
QString frCrossSourceText(const TfrCrossPairs& pairs)
{
    QString text;
    for (const auto& [name, value] : pairs)
        text += name + u'=' + value + u';';
    return text;
}

// The comparisons here and in frBandTypeOffered rest on the numeric order of the frbt constants,
// so a new constant must be placed with both in mind.
bool frCrossEditorListsBand(int bandType)
{
    return bandType > frbtPageFooter && bandType != frbtPage && !frIsCrossBandType(bandType) && bandType < frbtNone;
}

// The subreport ranges are refused first: a group footer, repeatable on other pages, is not
// offered there.
bool frBandTypeOffered(int bandType, bool pageHasType, bool subreportPage)
{
    if (subreportPage && ((bandType >= frbtReportTitle && bandType <= frbtPageFooter) ||
                          (bandType >= frbtColumnHeader && bandType <= frbtGroupFooter)))
        return false;
    const bool repeatable = (bandType >= frbtMasterHeader && bandType <= frbtSubDetailFooter) ||
                            bandType == frbtGroupHeader || bandType == frbtGroupFooter || bandType == frbtChild;
    return repeatable || !pageHasType;
}

// Bold with underline gives 2 + 4 = 6; the bit order is not that of the parameters.
int frHighlightStyle(bool bold, bool italic, bool underline)
{
    return (italic ? 1 : 0) | (bold ? 2 : 0) | (underline ? 4 : 0);
}

// Checks of yes, no, yes give 1 + 4 = 5. Entries after the seventh are ignored, missing ones count
// as unchecked.
int frRestrictionBits(const QList<bool>& checks)
{
    int bits = 0;
    for (qsizetype i = 0; i < checks.size() && i < 7; ++i)
        if (checks.at(i))
            bits |= 1 << i;
    return bits;
}

bool frRestrictionChecked(int bits, int index)
{
    // The range is tested before the shift, because shifting by a negative or too large count is
    // undefined.
    return index >= 0 && index < 7 && (bits & (1 << index)) != 0;
}

namespace {

QString EditorKey(const QString& root)
{
    return QStringLiteral("\\") + root + QStringLiteral("\\Form\\TfrDesignerForm");
}

}  // namespace

// Values fall back on what the object holds now, so a missing key or entry changes nothing.
void TfrTextEditorSettings::Load(const QString& root)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(EditorKey(root)))
        return;
    // The type of the fallback picks the registry reader at compile time; anything but QString and
    // bool is read as an integer. The branches must all return that same type.
    const auto read = [&reg](const char* name, auto fallback) {
        try {
            if (!reg.ValueExists(QLatin1String(name)))
                return fallback;
            if constexpr (std::is_same_v<decltype(fallback), QString>)
                return reg.ReadString(QLatin1String(name));
            else if constexpr (std::is_same_v<decltype(fallback), bool>)
                return reg.ReadBool(QLatin1String(name));
            else
                return reg.ReadInteger(QLatin1String(name));
        } catch (const std::exception&) {
            return fallback;
        }
    };
    TextFontName = read("TextFontName", TextFontName);
    TextFontSize = read("TextFontSize", TextFontSize);
    ScriptFontName = read("ScriptFontName", ScriptFontName);
    ScriptFontSize = read("ScriptFontSize", ScriptFontSize);
    UseDefaultFont = read("UseDefaultFont", UseDefaultFont);
    SplitterPos = read("SplitterPos", SplitterPos);
}

// Writes the splitter position alone and leaves the stored fonts untouched.
void TfrTextEditorSettings::SaveSplitterPos(const QString& root) const
{
    TRegistry reg;
    if (reg.OpenKey(EditorKey(root), true))
        reg.WriteInteger(QStringLiteral("SplitterPos"), SplitterPos);
}
