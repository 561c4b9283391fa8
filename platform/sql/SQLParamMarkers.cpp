/*
 * Scans command text from left to right to turn ":name" markers into "?", and to rewrite or read
 * that text later. The scanners share EndOfTextStretch, which lets them step over a quoted stretch
 * or a comment as one piece. ParseParamMarkers adds a name for each "?" it writes, in the same
 * order. ReplaceMarks counts marks by the same rules, so its replacements follow that order too.
 */
#include "platform/sql/SQLParamMarkers.h"

#include "platform/data/Params.h"

namespace {

bool IsNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return IsNameStart(c) || (u >= '0' && u <= '9') || u == '$';
}

// The end of the quoted string, quoted name or comment that starts at `i`; `i` itself when none starts there.
qsizetype EndOfTextStretch(const QString& text, qsizetype i)
{
    const qsizetype n = text.size();
    // Without its closing text the stretch runs to the end, so an open quote or comment hides the
    // markers after it. The closing text belongs to the stretch, as does the line break that ends
    // a "--" comment.
    const auto through = [&](qsizetype from, QStringView close) {
        const qsizetype end = text.indexOf(close, from);
        return end < 0 ? n : end + close.size();
    };
    const QChar c = text[i];
    // A doubled quote inside closes and reopens the stretch, which takes it all the same.
    if (c == u'\'' || c == u'"')
        return through(i + 1, QStringView(&c, 1));
    if (c == u'-' && i + 1 < n && text[i + 1] == u'-')
        return through(i + 2, u"\n");
    if (c == u'/' && i + 1 < n && text[i + 1] == u'*')
        return through(i + 2, u"*/");
    return i;
}

}  // namespace

TSQLParamMarkers ParseParamMarkers(const QString& text)
{
    TSQLParamMarkers out;
    out.BoundText.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (const qsizetype stop = EndOfTextStretch(text, i); stop != i) {
            out.BoundText += QStringView(text).mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < n && text[i + 1] == u':') {
            // Both colons are taken together; otherwise the second one in "A::B" would start a
            // marker named B.
            out.BoundText += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && IsNameStart(text[i + 1])) {
            qsizetype end = i + 1;
            while (end < n && IsNameChar(text[end]))
                ++end;
            out.Names.append(text.mid(i + 1, end - i - 1));
            out.BoundText += u'?';
            i = end;
        } else {
            out.BoundText += c;
            ++i;
        }
    }
    return out;
}

QString ReplaceMarks(const QString& boundText, const QStringList& replacements)
{
    QString out;
    out.reserve(boundText.size());
    const qsizetype n = boundText.size();
    qsizetype i = 0;
    qsizetype mark = 0;
    while (i < n) {
        if (const qsizetype stop = EndOfTextStretch(boundText, i); stop != i) {
            out += QStringView(boundText).mid(i, stop - i);
            i = stop;
            continue;
        }
        if (boundText[i] == u'?' && mark < replacements.size() && !replacements[mark].isEmpty())
            out += replacements[mark];
        else
            out += boundText[i];
        // A mark left as it is counts too: with replacements {"", "X"} the first "?" stays and the
        // second becomes X. A "?" inside a replacement is not counted, since only `boundText` is
        // scanned.
        if (boundText[i] == u'?')
            ++mark;
        ++i;
    }
    return out;
}

QString BlankComments(const QString& text)
{
    QString out = text;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype stop = EndOfTextStretch(text, i);
        if (stop == i) {
            ++i;
            continue;
        }
        // A stretch that starts with one of these is a comment; quoted ones keep their text.
        // Characters are overwritten one for one, so an index means the same place in `text` and
        // `out`.
        if (text[i] == u'-' || text[i] == u'/')
            for (qsizetype k = i; k < stop; ++k)
                if (out[k] != u'\n')
                    out[k] = u' ';
        i = stop;
    }
    return out;
}

QStringView FirstKeyword(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i].isSpace() || text[i] == u'(') {
            ++i;
        } else if (const qsizetype stop = EndOfTextStretch(text, i);
                   stop != i && (text[i] == u'-' || text[i] == u'/')) {
            i = stop;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < n && IsNameChar(text[end]))
        ++end;
    // The view points into `text`, which must outlive it. It is empty when no name character
    // follows, as before a quoted name.
    return QStringView(text).mid(i, end - i);
}

void CreateParamsFromMarkers(const QString& commandText, TParams& params)
{
    params.Clear();
    for (const QString& name : ParseParamMarkers(commandText).Names)
        if (!params.FindParam(name))
            params.CreateParam(ftUnknown, name, ptInput);
}
