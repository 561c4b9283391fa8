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

}  // namespace

TSQLParamMarkers ParseParamMarkers(const QString& text)
{
    TSQLParamMarkers out;
    out.BoundText.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Copies text[i] up to and including the first `close` after `from` (or to the end).
    auto copyThrough = [&](qsizetype from, QStringView close) {
        const qsizetype end = text.indexOf(close, from);
        const qsizetype stop = end < 0 ? n : end + close.size();
        out.BoundText += QStringView(text).mid(i, stop - i);
        i = stop;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            // A doubled quote inside closes and reopens the stretch, which copies it all the same.
            copyThrough(i + 1, QStringView(&c, 1));
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            copyThrough(i + 2, u"\n");
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            copyThrough(i + 2, u"*/");
        } else if (c == u':' && i + 1 < n && text[i + 1] == u':') {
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

void CreateParamsFromMarkers(const QString& commandText, TParams& params)
{
    params.Clear();
    for (const QString& name : ParseParamMarkers(commandText).Names)
        if (!params.FindParam(name))
            params.CreateParam(ftUnknown, name, ptInput);
}
