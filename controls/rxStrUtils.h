#pragma once
// Text functions over character sets. Positions are 1-based, as stored texts and callers count them.
#include <QString>

#include <bitset>
#include <initializer_list>

// A set over the 256 single-byte character values; characters outside Latin-1 are never members.
class TCharSet {
public:
    TCharSet() = default;
    TCharSet(std::initializer_list<char16_t> chars);
    explicit TCharSet(QStringView chars);

    bool Contains(QChar c) const { return c.unicode() < 256 && m_bits.test(c.unicode()); }
    void Include(QChar c);

private:
    std::bitset<256> m_bits;
};

// True when every character of the text is in the set (an empty text too).
bool OnlyCharsOf(const QString& text, const TCharSet& chars);
// Every occurrence replaced, left to right, without rescanning the replacement; an empty search text finds nothing.
QString ReplaceAllText(const QString& text, const QString& search, const QString& replacement);
// `count` copies of the character; empty for a count of 0 or less.
QString RepeatChar(QChar c, int count);
// Position of the first character of the n-th word, 0 when the text has fewer words.
int WordStartIndex(int n, const QString& text, const TCharSet& delims);
// The n-th word; empty when there is none.
QString NthWord(int n, const QString& text, const TCharSet& delims);
// The text from `pos` up to the next delimiter or the end; `pos` then stands past that delimiter.
QString NextDelimitedItem(const QString& text, int& pos, const TCharSet& delims);
