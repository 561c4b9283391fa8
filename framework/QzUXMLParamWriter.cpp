/*
 * Builds a document as one growing string. Apart from attributes and the ends of elements, pieces
 * go through BeforePiece, which closes a start tag still waiting for its ">" and decides on the
 * line break and indent from the stack of open elements. That stack also supplies the names of the
 * end tags. Values are checked before anything is appended, so a refused one leaves the output as
 * it was; names are written unchecked. Attributes must directly follow StartElement, as they are
 * appended with no look at the tag's state.
 */
#include "framework/QzUXMLParamWriter.h"

#include "framework/QzUMessages.h"

namespace {

// Two blanks a level, as the documents have always been laid out.
constexpr int kIndent = 2;

// QString's blanks are wider than XML's: a no-break space counts too, which matches how the loads
// decide to drop a text. Empty is not blank.
bool IsBlankText(QStringView text)
{
    return !text.isEmpty() && text.trimmed().isEmpty();
}

// The first character of the text XML refuses, as a code point; -1 when there is none.
qint64 RefusedCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        // A valid pair is one character, so its low half is stepped over; a lone half falls
        // through and is returned.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        return c;
    }
    return -1;
}

}  // namespace

TParamDocumentWriter::TParamDocumentWriter()
{
    m_out = QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>\n");
}

bool TParamDocumentWriter::Writable(QStringView text)
{
    // Elsewhere a carriage return is written as a reference, but blanks need a character section,
    // where no reference can stand.
    return RefusedCharacter(text) < 0 && !(IsBlankText(text) && text.contains(u'\r'));
}

void TParamDocumentWriter::CheckCharacters(QStringView text)
{
    const qint64 c = RefusedCharacter(text);
    if (c >= 0)
        throw EQzError(QStringLiteral("Il testo \"%1\" non può essere salvato: contiene il carattere U+%2, che XML "
                                      "non ammette")
                           .arg(text.toString())
                           .arg(c, 4, 16, QChar(u'0')));
}

void TParamDocumentWriter::BeforePiece(bool text)
{
    if (m_tagOpen) {
        m_out += u'>';
        m_tagOpen = false;
    }
    if (m_open.empty())
        return;
    Open& parent = m_open.back();
    // Layout after a text would read back as part of it. With two elements open, the new piece is
    // indented four blanks.
    if (!text && !parent.lastText) {
        m_out += u'\n';
        m_out += QString(static_cast<qsizetype>(m_open.size()) * kIndent, u' ');
    }
    parent.lastText = text;
}

void TParamDocumentWriter::StartElement(QStringView name)
{
    // Must run before the push: the indent counts the parents only, and the parent's lastText is
    // the one to update.
    BeforePiece(false);
    m_out += u'<';
    m_out += name;
    m_open.push_back({name.toString(), false});
    m_tagOpen = true;
}

void TParamDocumentWriter::Attribute(QStringView name, QStringView value)
{
    CheckCharacters(value);
    m_out += u' ';
    m_out += name;
    m_out += QLatin1String("=\"");
    Escaped(value, true);
    m_out += u'"';
}

void TParamDocumentWriter::EndElement()
{
    if (m_open.empty())
        return;
    if (m_tagOpen) {
        m_out += QLatin1String("/>");
        m_tagOpen = false;
    } else {
        // The element is still on the stack, hence the minus one: the document element's end tag
        // gets no indent.
        if (!m_open.back().lastText) {
            m_out += u'\n';
            m_out += QString(static_cast<qsizetype>(m_open.size() - 1) * kIndent, u' ');
        }
        m_out += QLatin1String("</");
        m_out += m_open.back().name;
        m_out += u'>';
    }
    m_open.pop_back();
    if (m_open.empty())
        m_out += u'\n';
    else
        m_open.back().lastText = false;
}

void TParamDocumentWriter::Text(QStringView text)
{
    // An empty text leaves the start tag open, so an element with nothing else ends as an
    // empty-element tag.
    if (text.isEmpty() || m_open.empty())
        return;
    if (IsBlankText(text)) {
        CData(text);
        return;
    }
    CheckCharacters(text);
    BeforePiece(true);
    Escaped(text, false);
}

void TParamDocumentWriter::CData(QStringView text)
{
    if (m_open.empty())
        return;
    CheckCharacters(text);
    if (text.contains(u'\r')) {
        // A section reads a carriage return as a line end: a text that is not blank reads the same escaped.
        if (IsBlankText(text))
            throw EQzError(QStringLiteral("Il testo di soli spazi \"%1\" non può essere salvato: contiene un ritorno "
                                          "a capo")
                               .arg(text.toString()));
        BeforePiece(true);
        Escaped(text, false);
        return;
    }
    BeforePiece(true);
    // "]]>" cannot stand in a section: it ends one section and the ">" opens the next.
    qsizetype from = 0;
    // "a]]>b" becomes two sections, "a]]" and ">b", which read back joined.
    for (qsizetype end = text.indexOf(u"]]>"); end >= 0; end = text.indexOf(u"]]>", end + 1)) {
        m_out += QLatin1String("<![CDATA[");
        m_out += text.sliced(from, end + 2 - from);
        m_out += QLatin1String("]]>");
        from = end + 2;
    }
    m_out += QLatin1String("<![CDATA[");
    m_out += text.sliced(from);
    m_out += QLatin1String("]]>");
}

void TParamDocumentWriter::Comment(QStringView text)
{
    // XML allows neither inside a comment. An empty comment passes, and callers use one to keep
    // two texts apart.
    if (text.contains(u"--") || text.endsWith(u'-'))
        throw EQzError(QStringLiteral("Il commento \"%1\" non può essere salvato").arg(text.toString()));
    CheckCharacters(text);
    BeforePiece(false);
    m_out += QLatin1String("<!--");
    m_out += text;
    m_out += QLatin1String("-->");
    if (m_open.empty())
        m_out += u'\n';
}

QString TParamDocumentWriter::Take()
{
    // Elements still open are not closed here. Only the constructor writes the declaration, so
    // each document needs its own writer.
    QString out = std::move(m_out);
    m_out.clear();
    m_open.clear();
    m_tagOpen = false;
    return out;
}

void TParamDocumentWriter::Escaped(QStringView text, bool attribute)
{
    // Start of the run not yet copied: for "a<b" the loop appends "a" and the reference, sets this
    // to 2, and the last line adds "b".
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        QLatin1String with;
        switch (c) {
        case u'&': with = QLatin1String("&amp;"); break;
        case u'<': with = QLatin1String("&lt;"); break;
        // Escaped everywhere, so that "]]>" can never appear in plain content.
        case u'>': with = QLatin1String("&gt;"); break;
        // A raw one would be read back as a line feed.
        case u'\r': with = QLatin1String("&#xd;"); break;
        case u'"':
            if (attribute)
                with = QLatin1String("&quot;");
            break;
        // An attribute's blanks would be read back as spaces.
        case u'\n':
            if (attribute)
                with = QLatin1String("&#xa;");
            break;
        case u'\t':
            if (attribute)
                with = QLatin1String("&#x9;");
            break;
        default: break;
        }
        if (with.isEmpty())
            continue;
        m_out += text.sliced(from, i - from);
        m_out += with;
        from = i + 1;
    }
    m_out += text.sliced(from);
}
