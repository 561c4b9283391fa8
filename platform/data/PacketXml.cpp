/*
 * Turns the bytes of a packet into XML tokens. The constructor decodes them into one string and
 * reads the XML declaration; each call of Next() then gives one token and leaves its name,
 * attributes or text in the members. Names and plain values are views into that string, rebuilt
 * values are views into m_owned, which a later start tag or text empties, so a caller must use or
 * copy them before it calls Next() again. The stack m_open tells whether the cursor m_p is inside
 * the root and which end tag must come.
 */
#include "platform/data/PacketXml.h"

#include "platform/HexDigit.h"
#include "platform/Win1252.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

bool IsNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }

bool IsNamePart(char16_t c)
{
    // A colon is not among them, so Name() stops at a prefix and can refuse it.
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

// A character XML forbids in a document (the surrogates come only in pairs: the decoders refused lone ones).
bool IsForbidden(char16_t c) { return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c >= 0xFFFE; }

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Throws from wherever the cursor stands, the constructor included, so the caller's catch has to
// cover the construction as well as Next().
[[noreturn]] void Refuse() { throw TPacketXmlTokenizer::NotHandled(); }

}  // namespace

TPacketXmlTokenizer::TPacketXmlTokenizer(const QByteArray& bytes, qsizetype from, Decoding decoding)
{
    const QByteArrayView body = QByteArrayView(bytes).sliced(from);
    switch (decoding) {
    case Decoding::Utf8: {
        // A second mark is kept as a character, so that it is refused as Qt's reader refuses it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        // The decoder does its work during this assignment, so hasError() can be asked only after
        // it.
        m_doc = decoder(body);
        if (decoder.hasError())
            Refuse();
        break;
    }
    case Decoding::Windows1252:
        m_doc = Win1252::Decode(body.data(), body.size());
        break;
    case Decoding::Latin1:
        m_doc = QString::fromLatin1(body);
        break;
    }
    // The cursor and the views point into the buffer of m_doc, so m_doc must not be changed from
    // here on.
    m_p = reinterpret_cast<const char16_t*>(m_doc.constData());
    m_end = m_p + m_doc.size();
    m_open.reserve(16);
    m_attributes.reserve(64);
    ReadDeclaration();
}

void TPacketXmlTokenizer::ReadDeclaration()
{
    const QStringView doc(m_p, m_end);
    // The sixth character must be a blank: "<?xml-stylesheet" starts with the same five characters
    // but is another instruction.
    if (!doc.startsWith(u"<?xml") || doc.size() < 6 || !IsBlank(doc[5].unicode()))
        return;  // none, or a processing instruction that Next() leaves to Qt's reader
    m_p += 5;
    auto blanks = [this] {
        const char16_t* start = m_p;
        while (m_p < m_end && IsBlank(*m_p))
            ++m_p;
        return m_p != start;
    };
    auto word = [this](QStringView w) {
        if (QStringView(m_p, m_end).startsWith(w)) {
            m_p += w.size();
            return true;
        }
        return false;
    };
    // = "value": the value's view.
    auto value = [this, &blanks] {
        blanks();
        if (m_p == m_end || *m_p != u'=')
            Refuse();
        ++m_p;
        blanks();
        if (m_p == m_end || (*m_p != u'"' && *m_p != u'\''))
            Refuse();
        const char16_t quote = *m_p++;
        const char16_t* start = m_p;
        while (m_p < m_end && *m_p != quote)
            ++m_p;
        if (m_p == m_end)
            Refuse();
        // The view ends before the closing quote, and the increment steps past it.
        return QStringView(start, m_p++);
    };
    blanks();
    if (!word(u"version") || value() != u"1.0")
        Refuse();
    // Each further part needs a blank before it: in version="1.0"encoding= there is none, so the
    // rest is compared with "?>" and refused.
    bool blank = blanks();
    if (blank && word(u"encoding")) {
        // The encoding was chosen from the bytes already; Qt's reader still refuses a malformed name.
        const QStringView name = value();
        if (name.isEmpty() || !((name[0] >= u'a' && name[0] <= u'z') || (name[0] >= u'A' && name[0] <= u'Z')))
            Refuse();
        for (const QChar c : name)
            if (!IsNamePart(c.unicode()))
                Refuse();
        blank = blanks();
    }
    if (blank && word(u"standalone")) {
        const QStringView v = value();
        if (v != u"yes" && v != u"no")
            Refuse();
        blanks();
    }
    if (!word(u"?>"))
        Refuse();
}

QXmlStreamReader::TokenType TPacketXmlTokenizer::Next()
{
    // For "<a/>" StartTag() has pushed the name and set the flag; the end is made from the stack
    // here, without moving the cursor.
    if (m_closeNext) {
        m_closeNext = false;
        m_name = m_open.back();
        m_open.pop_back();
        return QXmlStreamReader::EndElement;
    }
    while (true) {
        // Outside the root only blanks and comments may stand. After the root the end of the
        // document gives EndDocument, while a second element or loose text is refused.
        if (m_open.empty()) {
            SkipBlanksOutsideRoot();
            if (m_p == m_end) {
                if (!m_rootSeen)
                    Refuse();
                return QXmlStreamReader::EndDocument;
            }
            if (m_rootSeen || *m_p != u'<')
                Refuse();
            return StartTag();
        }
        if (m_p == m_end)
            Refuse();
        if (*m_p != u'<') {
            m_textView = Text();
            return QXmlStreamReader::Characters;
        }
        if (m_end - m_p < 2)
            Refuse();
        switch (m_p[1]) {
        case u'/':
            return EndTag();
        case u'!':
            // CDATA and DOCTYPE begin with "<!" too and are refused in there. A comment gives no
            // token of its own, so "a<!--x-->b" comes as two Characters tokens, "a" and "b".
            SkipComment();
            continue;
        case u'?':
            Refuse();
        default:
            return StartTag();
        }
    }
}

void TPacketXmlTokenizer::SkipBlanksOutsideRoot()
{
    while (m_p < m_end) {
        if (IsBlank(*m_p))
            ++m_p;
        else if (*m_p == u'<' && m_end - m_p > 1 && m_p[1] == u'!')
            SkipComment();
        else
            return;
    }
}

void TPacketXmlTokenizer::SkipComment()
{
    // "<!--" and a first character that is not '-' (what else XML allows there is left to Qt's reader).
    if (m_end - m_p < 5 || m_p[2] != u'-' || m_p[3] != u'-' || m_p[4] == u'-')
        Refuse();
    m_p += 4;
    while (m_p < m_end) {
        const char16_t c = *m_p;
        // Two hyphens must be the start of "-->", so a comment that ends in "--->" is refused.
        if (c == u'-' && m_end - m_p > 1 && m_p[1] == u'-') {
            if (m_end - m_p < 3 || m_p[2] != u'>')
                Refuse();  // "--" inside a comment
            m_p += 3;
            return;
        }
        if (IsForbidden(c))
            Refuse();
        ++m_p;
    }
    Refuse();
}

QStringView TPacketXmlTokenizer::Name(quint32* hash)
{
    const char16_t* start = m_p;
    if (m_p == m_end || !IsNameStart(*m_p))
        Refuse();
    // The hash may wrap at 32 bits, since StartTag() compares the names as well when two hashes
    // agree. "ab" gives 97 * 31 + 98 = 3105.
    quint32 h = 0;
    while (m_p < m_end && IsNamePart(*m_p))
        h = h * 31 + *m_p++;
    // A prefix or a letter beyond ASCII: Qt's reader knows what to do with it.
    if (m_p < m_end && (*m_p == u':' || *m_p >= 0x80))
        Refuse();
    if (hash)
        *hash = h;
    return QStringView(start, m_p);
}

QXmlStreamReader::TokenType TPacketXmlTokenizer::StartTag()
{
    ++m_p;
    m_name = Name(nullptr);
    m_attributes.clear();
    m_owned.clear();
    while (true) {
        // Marks where the blanks begin: '>' and "/>" may follow at once, but another attribute
        // needs the cursor to have moved, so b="1"c="2" is refused.
        const char16_t* before = m_p;
        while (m_p < m_end && IsBlank(*m_p))
            ++m_p;
        if (m_p == m_end)
            Refuse();
        if (*m_p == u'>') {
            ++m_p;
            break;
        }
        if (*m_p == u'/') {
            if (m_end - m_p < 2 || m_p[1] != u'>')
                Refuse();
            m_p += 2;
            m_closeNext = true;
            break;
        }
        if (m_p == before)
            Refuse();  // attributes are parted by blanks
        Attribute a;
        a.attrName = Name(&a.hash);
        if (a.attrName == u"xmlns")
            Refuse();  // a namespace declaration, which Qt's reader does not list among the attributes
        while (m_p < m_end && IsBlank(*m_p))
            ++m_p;
        if (m_p == m_end || *m_p != u'=')
            Refuse();
        ++m_p;
        while (m_p < m_end && IsBlank(*m_p))
            ++m_p;
        a.attrValue = AttributeValue();
        // Repeats are looked for pairwise: an element of countless attributes is left to Qt's reader.
        if (m_attributes.size() >= 512)
            Refuse();
        // At 512 attributes these loops have made 0 + 1 + ... + 511 = 130816 comparisons; the
        // equal hash spares most of them the comparison of the names.
        for (const Attribute& other : m_attributes)
            if (other.hash == a.hash && other.attrName == a.attrName)
                Refuse();
        m_attributes.push_back(a);
    }
    // Pushed for "<a/>" too, since Next() takes the name of the end that follows from the stack.
    m_open.push_back(m_name);
    m_rootSeen = true;
    return QXmlStreamReader::StartElement;
}

QXmlStreamReader::TokenType TPacketXmlTokenizer::EndTag()
{
    m_p += 2;
    const QStringView name = Name(nullptr);
    while (m_p < m_end && IsBlank(*m_p))
        ++m_p;
    // back() is valid because Next() comes here only while an element is open.
    if (m_p == m_end || *m_p != u'>' || m_open.back() != name)
        Refuse();
    ++m_p;
    m_open.pop_back();
    m_name = name;
    return QXmlStreamReader::EndElement;
}

QStringView TPacketXmlTokenizer::AttributeValue()
{
    if (m_p == m_end || (*m_p != u'"' && *m_p != u'\''))
        Refuse();
    const char16_t quote = *m_p++;
    const char16_t* start = m_p;
    // Most values hold nothing to replace: a view into the document.
    while (m_p < m_end) {
        const char16_t c = *m_p;
        if (c == quote) {
            ++m_p;
            return QStringView(start, m_p - 1);
        }
        // Stops at whatever has to be replaced or refused; the slower loop below goes on from this
        // character, with the part read so far already copied.
        if (c < 0x20 || c == u'&' || c == u'<' || c >= 0xFFFE)
            break;
        ++m_p;
    }
    // Blanks of a line become spaces (a line end "\r\n" one space); references are replaced.
    QString out(reinterpret_cast<const QChar*>(start), m_p - start);
    while (true) {
        if (m_p == m_end)
            Refuse();
        const char16_t c = *m_p;
        if (c == quote) {
            ++m_p;
            break;
        }
        if (c == u'&') {
            // The character is appended as it stands: &#10; remains a line feed, while a raw line
            // feed in the value becomes a space.
            Reference(out);
            continue;
        }
        if (c == u'<' || IsForbidden(c))
            Refuse();
        ++m_p;
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            if (c == u'\r' && m_p < m_end && *m_p == u'\n')
                ++m_p;
            out.append(QLatin1Char(' '));
        } else {
            out.append(QChar(c));
        }
    }
    // Moving a QString, also when the vector grows, leaves its characters where they are, so the
    // views of earlier attributes into m_owned stay valid.
    m_owned.push_back(std::move(out));
    return m_owned.back();
}

QStringView TPacketXmlTokenizer::Text()
{
    m_owned.clear();
    const char16_t* start = m_p;
    bool blank = true;
    while (m_p < m_end) {
        const char16_t c = *m_p;
        if (c == u'<')
            break;
        if (c == u'&' || c == u'\r' || IsForbidden(c))
            break;
        // XML does not allow "]]>" in plain text.
        if (c == u']' && m_end - m_p > 2 && m_p[1] == u']' && m_p[2] == u'>')
            Refuse();
        blank = blank && IsBlank(c);
        ++m_p;
    }
    // Text is read inside the root only, so the document may not end before another '<'.
    if (m_p == m_end)
        Refuse();
    if (*m_p == u'<') {
        m_whitespace = blank;
        return QStringView(start, m_p);
    }
    // A line end "\r\n" or a lone "\r" is read as "\n"; a reference makes the text more than blanks.
    QString out(reinterpret_cast<const QChar*>(start), m_p - start);
    while (true) {
        if (m_p == m_end)
            Refuse();
        const char16_t c = *m_p;
        if (c == u'<')
            break;
        if (c == u'&') {
            Reference(out);
            blank = false;
            continue;
        }
        if (IsForbidden(c))
            Refuse();
        if (c == u']' && m_end - m_p > 2 && m_p[1] == u']' && m_p[2] == u'>')
            Refuse();
        ++m_p;
        // The blank flag is left as it is, because the line end put in is itself a blank.
        if (c == u'\r') {
            if (m_p < m_end && *m_p == u'\n')
                ++m_p;
            out.append(QLatin1Char('\n'));
        } else {
            blank = blank && IsBlank(c);
            out.append(QChar(c));
        }
    }
    m_whitespace = blank;
    m_owned.push_back(std::move(out));
    return m_owned.back();
}

void TPacketXmlTokenizer::Reference(QString& out)
{
    ++m_p;  // '&'
    const QStringView rest(m_p, m_end);
    if (!rest.startsWith(u'#')) {
        static constexpr struct {
            char16_t text[6];
            char16_t c;
        } kEntities[] = {{u"lt;", u'<'}, {u"gt;", u'>'}, {u"amp;", u'&'}, {u"apos;", u'\''}, {u"quot;", u'"'}};
        for (const auto& e : kEntities) {
            // The view ends at the terminating zero: "lt;" counts 3 characters, not 6, and m_p
            // moves by 3. The ';' is part of the match, so "&lt" without it is refused.
            const QStringView name(e.text);
            if (rest.startsWith(name)) {
                out.append(QChar(e.c));
                m_p += name.size();
                return;
            }
        }
        Refuse();  // an entity a DTD would have to declare
    }
    ++m_p;
    const bool hex = m_p < m_end && *m_p == u'x';
    if (hex)
        ++m_p;
    char32_t c = 0;
    const char16_t* digits = m_p;
    while (m_p < m_end && *m_p != u';') {
        const int v = DigitValue(*m_p++, hex);
        if (v < 0)
            Refuse();
        // &#x41; gives 4, then 4 * 16 + 1 = 65, the letter A. The limit is tested after each
        // digit, so c cannot overflow however many digits follow.
        c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
        if (c > 0x10FFFF)
            Refuse();
    }
    // Refuses a missing ';', a reference without digits, and numbers such as 0 or a lone surrogate
    // that are no XML characters.
    if (m_p == m_end || m_p == digits || !IsXmlChar(c))
        Refuse();
    ++m_p;  // ';'
    // A character above 0xFFFF is appended as a surrogate pair, two units of the string.
    out.append(QStringView(QChar::fromUcs4(c)));
}
