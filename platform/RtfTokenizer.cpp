/*
 * Cuts a view of bytes into tokens, one for each call of Next. The byte at m_pos decides the kind;
 * Next moves m_pos past what it used, and that position is the only state kept between calls.
 * Token text points into the input (except the fixed word "par"), so the bytes must outlive the
 * tokens. Braces are reported, not matched or counted.
 */
#include "platform/RtfTokenizer.h"

#include "platform/HexDigit.h"

#include <climits>

namespace {
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

TRtfToken TRtfTokenizer::Next()
{
    TRtfToken t;
    const qsizetype n = m_data.size();
    // Line ends between tokens carry nothing.
    while (m_pos < n && (m_data[m_pos] == '\r' || m_data[m_pos] == '\n'))
        ++m_pos;
    t.offset = m_pos;
    // The kind is still End here, and further calls give End again.
    if (m_pos >= n)
        return t;
    const char c = m_data[m_pos];
    if (c == '{') {
        ++m_pos;
        t.kind = TRtfToken::GroupStart;
        return t;
    }
    if (c == '}') {
        ++m_pos;
        t.kind = TRtfToken::GroupEnd;
        return t;
    }
    if (c == '\\') {
        ++m_pos;
        if (m_pos >= n) {
            t.kind = TRtfToken::Text;
            t.word = m_data.sliced(m_pos - 1, 1);
            return t;
        }
        const char d = m_data[m_pos];
        if (IsLetter(d)) {
            const qsizetype start = m_pos;
            // At most 32 letters make a word; the rest of a longer run comes out as the next Text
            // token.
            while (m_pos < n && IsLetter(m_data[m_pos]) && m_pos - start < 32)
                ++m_pos;
            t.kind = TRtfToken::Word;
            t.word = m_data.sliced(start, m_pos - start);
            bool negative = false;
            // A minus belongs to the word only when a digit follows: "\li-" gives the word "li"
            // and then the text "-".
            if (m_pos < n && m_data[m_pos] == '-' && m_pos + 1 < n && IsDigit(m_data[m_pos + 1])) {
                negative = true;
                ++m_pos;
            }
            if (m_pos < n && IsDigit(m_data[m_pos])) {
                long long v = 0;
                while (m_pos < n && IsDigit(m_data[m_pos])) {
                    // Once v reaches INT_MAX it stops growing, so it cannot overflow, but the
                    // remaining digits are still consumed and do not leak into the text.
                    if (v < INT_MAX)
                        v = v * 10 + (m_data[m_pos] - '0');
                    ++m_pos;
                }
                if (v > INT_MAX)
                    v = INT_MAX;
                t.param = static_cast<int>(negative ? -v : v);
                t.hasParam = true;
            }
            // One space ends the word and is swallowed; a second one is text.
            if (m_pos < n && m_data[m_pos] == ' ')
                ++m_pos;
            // For "\bin3 a{b" the word becomes the bytes "a{b", so a brace in the data opens no
            // group. A count of zero or less gives an empty token, and "\bin" without a number
            // stays a Word.
            if (t.word == "bin" && t.hasParam) {
                // The bytes follow; never more than the input still holds.
                const qsizetype len = t.param > 0 ? std::min<qsizetype>(t.param, n - m_pos) : 0;
                t.kind = TRtfToken::Binary;
                t.word = m_data.sliced(m_pos, len);
                m_pos += len;
            }
            return t;
        }
        if (d == '\'') {
            ++m_pos;
            int hi = m_pos < n ? HexDigitValue(static_cast<unsigned char>(m_data[m_pos])) : -1;
            int lo = m_pos + 1 < n ? HexDigitValue(static_cast<unsigned char>(m_data[m_pos + 1])) : -1;
            // Both digits must be valid: "\'41" gives 4 * 16 + 1 = 65.
            if (hi >= 0 && lo >= 0) {
                m_pos += 2;
                t.kind = TRtfToken::HexByte;
                t.param = hi * 16 + lo;
                return t;
            }
            // A broken escape: nothing to give.
            t.kind = TRtfToken::Symbol;
            t.word = m_data.sliced(m_pos - 1, 1);
            return t;
        }
        ++m_pos;
        // Of a CR LF pair only the CR is used here; the next call skips the LF.
        if (d == '\r' || d == '\n') {
            // A backslash before a line end is a paragraph mark.
            t.kind = TRtfToken::Word;
            t.word = QByteArrayView("par");
            return t;
        }
        t.kind = TRtfToken::Symbol;
        t.word = m_data.sliced(m_pos - 1, 1);
        return t;
    }
    const qsizetype start = m_pos;
    // A line end also stops the run, so text broken over several lines arrives as several tokens.
    while (m_pos < n) {
        const char e = m_data[m_pos];
        if (e == '{' || e == '}' || e == '\\' || e == '\r' || e == '\n')
            break;
        ++m_pos;
    }
    t.kind = TRtfToken::Text;
    t.word = m_data.sliced(start, m_pos - start);
    return t;
}
