/*
 * Builds character sets as 256-bit tables and uses them to test, replace and split text.
 * WordStartIndex and NthWord skip runs of delimiters, while NextDelimitedItem keeps the empty
 * items between them. Positions count from 1, so each read of the text subtracts 1.
 */
#include "controls/rxStrUtils.h"

TCharSet::TCharSet(std::initializer_list<char16_t> chars)
{
    for (char16_t c : chars)
        Include(QChar(c));
}

TCharSet::TCharSet(QStringView chars)
{
    for (QChar c : chars)
        Include(c);
}

void TCharSet::Include(QChar c)
{
    if (c.unicode() < 256)
        m_bits.set(c.unicode());
}

bool OnlyCharsOf(const QString& text, const TCharSet& chars)
{
    for (QChar c : text)
        if (!chars.Contains(c))
            return false;
    return true;
}

QString ReplaceAllText(const QString& text, const QString& search, const QString& replacement)
{
    // An empty search would match at `from` without ever advancing it, and the loop would not end.
    if (search.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(search, from);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        from = at + search.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

QString RepeatChar(QChar c, int count)
{
    return count > 0 ? QString(count, c) : QString();
}

// Each pass skips delimiters, counts a word, then skips that word. With a comma as delimiter,
// "ab,,cd" and n = 2 give 5. An n of 0 or less gives 0.
int WordStartIndex(int n, const QString& text, const TCharSet& delims)
{
    const int len = static_cast<int>(text.size());
    int pos = 1;
    int count = 0;
    while (pos <= len && count != n) {
        while (pos <= len && delims.Contains(text.at(pos - 1)))
            ++pos;
        if (pos <= len)
            ++count;
        if (count == n)
            return pos;
        while (pos <= len && !delims.Contains(text.at(pos - 1)))
            ++pos;
    }
    return 0;
}

QString NthWord(int n, const QString& text, const TCharSet& delims)
{
    int pos = WordStartIndex(n, text, delims);
    if (pos == 0)
        return {};
    const int len = static_cast<int>(text.size());
    const int start = pos;
    while (pos <= len && !delims.Contains(text.at(pos - 1)))
        ++pos;
    return text.mid(start - 1, pos - start);
}

// Called repeatedly on "a,,b" from 1, this gives "a", "" and "b", leaving `pos` at 3, 4 and 6; a
// position beyond the length means nothing is left.
QString NextDelimitedItem(const QString& text, int& pos, const TCharSet& delims)
{
    const int len = static_cast<int>(text.size());
    if (pos < 1)
        pos = 1;
    const int start = pos;
    while (pos <= len && !delims.Contains(text.at(pos - 1)))
        ++pos;
    const QString item = start <= len ? text.mid(start - 1, pos - start) : QString();
    ++pos;  // past the delimiter, or one past the end
    return item;
}
