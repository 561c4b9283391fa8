/*
 * Keeps lines and their integers in two parallel lists; whatever changes the length of one must
 * change the other, or objects shift to the wrong lines. Names and values are not stored apart but
 * cut from the line at each call.
 */
#include "platform/StringList.h"

TStringList::TStringList(const QStringList& lines) : m_lines(lines), m_objects(lines.size(), 0) {}

void TStringList::Clear()
{
    m_lines.clear();
    m_objects.clear();
}

int TStringList::Add(const QString& text, qint64 object)
{
    m_lines.append(text);
    m_objects.append(object);
    return Count() - 1;
}

void TStringList::Delete(int index)
{
    m_lines.removeAt(index);
    m_objects.removeAt(index);
}

int TStringList::IndexOf(const QString& text) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_lines[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TStringList::Text() const
{
    QString out;
    for (const QString& line : m_lines) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

void TStringList::SetText(const QString& text)
{
    Clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        // Empty lines are kept: "a", two line breaks and "b" give three lines.
        Add(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text that ends in a line break gets no extra empty line, so the output of Text reads back
    // with the same count.
    if (start < n)
        Add(text.mid(start));
}

QString TStringList::Names(int index) const
{
    const QString& line = m_lines.at(index);
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

int TStringList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& line = m_lines[i];
        const qsizetype eq = line.indexOf(u'=');
        // Lines without "=" have no name and never match.
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    // Only the first "=" divides, so "a=b=c" has the value "b=c".
    return i < 0 ? QString() : m_lines[i].mid(m_lines[i].indexOf(u'=') + 1);
}

void TStringList::SetValues(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    // Replacing keeps the line's place and object but takes the name's new spelling; an added line
    // gets object 0.
    if (i < 0)
        Add(name + u'=' + value);
    else
        m_lines[i] = name + u'=' + value;
}
