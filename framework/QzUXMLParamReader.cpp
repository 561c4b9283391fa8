/*
 * Reads parameter documents as a stream of tokens in two ways that share Qt's token types. The
 * full reader wraps QXmlStreamReader, adds limits on nesting and DOCTYPE, and reports errors by
 * exception when checked to the end. The quick reader scans the text itself and handles a plain
 * subset of XML; at anything else it turns to Invalid instead of deciding whether the document is
 * wrong. Its names and undecoded values are views into the source text, which must outlive them.
 * Both count open elements against the same depth limit.
 */
#include "framework/QzUXMLParamReader.h"

#include "framework/QzUXMLParams.h"

namespace {

using Token = QXmlStreamReader::TokenType;

// Attributes of one element the quick reader takes; more go to the full reader (no quadratic check of repeats).
constexpr size_t kMaxQuickAttributes = 32;

bool IsNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool IsNameChar(char16_t c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Characters the quick reader leaves to the full one wherever they stand: carriage returns (normalised), other
// controls, surrogates and the two non-characters XML refuses.
bool IsOdd(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE;
}

bool SameAscii(QStringView a, QLatin1String b)
{
    if (a.size() != b.size())
        return false;
    // The cast to uchar keeps Latin-1 characters above 0x7F from turning negative where char is
    // signed, which would make equal characters differ.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].unicode() != static_cast<uchar>(b[i].toLatin1()))
            return false;
    return true;
}

}  // namespace

// ---- the full reader -----------------------------------------------------------------------------------------

TParamDocumentReader::TParamDocumentReader(const QString& text) : m_xml(text)
{
    // Names are then taken as written, prefix included, and an undeclared prefix is no error.
    m_xml.setNamespaceProcessing(false);
}

Token TParamDocumentReader::ReadNext()
{
    switch (m_xml.readNext()) {
    case QXmlStreamReader::StartElement:
        m_elementSeen = true;
        // The document element counts as level 1, so exactly kMaxParamDocumentDepth levels pass.
        // The quick reader refuses a new element when that many are already open, which is the
        // same limit.
        if (++m_depth > kMaxParamDocumentDepth)
            m_xml.raiseError(QStringLiteral("elementi annidati oltre %1 livelli").arg(kMaxParamDocumentDepth));
        break;
    case QXmlStreamReader::EndElement: --m_depth; break;
    case QXmlStreamReader::DTD:
        if (m_elementSeen)
            m_xml.raiseError(QStringLiteral("dichiarazione DOCTYPE dopo l'inizio dell'elemento principale"));
        else if (m_typeSeen)
            m_xml.raiseError(QStringLiteral("seconda dichiarazione DOCTYPE"));
        m_typeSeen = true;
        break;
    default: break;
    }
    // The type is asked for again because raiseError above turns the current token into Invalid,
    // which the value returned by readNext would not show.
    return m_xml.tokenType();
}

// Moves to the next child of the current element; false means that the element's own end was read,
// or the document's, or an error came up. The caller must consume each child up to its end first,
// or the child's end tag is taken for the parent's. It goes through ReadNext, not Qt's function of
// the same purpose, so that depth and DOCTYPE checks still run.
bool TParamDocumentReader::ReadNextStartElement()
{
    while (ReadNext() != QXmlStreamReader::Invalid) {
        if (m_xml.isEndElement() || m_xml.isEndDocument())
            return false;
        if (m_xml.isStartElement())
            return true;
    }
    return false;
}

// Called with the start tag just read, which is why depth begins at 1; it stops on the matching
// end tag.
void TParamDocumentReader::SkipCurrentElement()
{
    for (int depth = 1; depth > 0 && ReadNext() != QXmlStreamReader::Invalid;) {
        if (m_xml.isEndElement())
            --depth;
        else if (m_xml.isStartElement())
            ++depth;
    }
}

// Errors stay in the stream until this call. Reading the remainder also brings out faults behind
// the last element the caller wanted.
void TParamDocumentReader::CheckToTheEnd()
{
    while (!m_xml.atEnd())
        ReadNext();
    if (m_xml.hasError())
        throw EQzXMLSyntaxError(m_xml.lineNumber(), m_xml.errorString());
}

// ---- the quick reader ----------------------------------------------------------------------------------------

Token TParamQuickReader::GiveUp()
{
    m_type = QXmlStreamReader::Invalid;
    return m_type;
}

bool TParamQuickReader::SkipBlanks()
{
    const qsizetype from = m_pos;
    while (m_pos < m_text.size() && IsBlank(m_text[m_pos].unicode()))
        ++m_pos;
    return m_pos > from;
}

QStringView TParamQuickReader::Name()
{
    const qsizetype from = m_pos;
    if (m_pos < m_text.size() && IsNameStart(m_text[m_pos].unicode())) {
        ++m_pos;
        while (m_pos < m_text.size() && IsNameChar(m_text[m_pos].unicode()))
            ++m_pos;
    }
    return m_text.sliced(from, m_pos - from);
}

// Tells which of the five predefined references stands at m_pos and returns its length, without
// moving. A 0 covers numeric and other references, on which ScanText fails.
int TParamQuickReader::Reference(QChar& character) const
{
    static const struct {
        QLatin1String text;
        char16_t character;
    } references[] = {
        {QLatin1String("&lt;"), u'<'},    {QLatin1String("&gt;"), u'>'},    {QLatin1String("&amp;"), u'&'},
        {QLatin1String("&quot;"), u'"'}, {QLatin1String("&apos;"), u'\''},
    };
    const QStringView rest = m_text.sliced(m_pos);
    for (const auto& r : references)
        if (rest.startsWith(r.text)) {
            character = QChar(r.character);
            return static_cast<int>(r.text.size());
        }
    return 0;
}

// Works in one pass, so a decoded "&" is not read again: in "&amp;lt;" the first five characters
// give "&", then "lt;" is copied, leaving "&lt;".
QString TParamQuickReader::Decode(QStringView raw) const
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size();) {
        if (raw[i] != u'&') {
            out += raw[i++];
            continue;
        }
        // Checked when scanned: one of the five.
        const qsizetype end = raw.indexOf(u';', i);
        const QStringView name = raw.sliced(i + 1, end - i - 1);
        out += name == u"lt" ? u'<' : name == u"gt" ? u'>' : name == u"amp" ? u'&' : name == u"quot" ? u'"' : u'\'';
        i = end + 1;
    }
    return out;
}

// One loop for both kinds of text, each instance checking only its own rules: the reader's hot path.
template <bool InValue>
bool TParamQuickReader::ScanText(char16_t stop, bool& references, bool& blank)
{
    // Stops on `stop` without consuming it and fails if the text ends first. References are
    // checked and noted here but not decoded, so text without them can be used as a view with no
    // copy. A reference also makes the text count as not blank.
    while (m_pos < m_text.size() && m_text[m_pos] != stop) {
        const char16_t c = m_text[m_pos].unicode();
        if constexpr (InValue) {
            // Blanks of a value are normalised to spaces by XML: left to the full reader, as a '<' is.
            if (c == u'<' || c < 0x20 || IsOdd(c))
                return false;
        } else {
            if (IsOdd(c) || (c == u']' && m_text.sliced(m_pos).startsWith(u"]]>")))
                return false;
        }
        if (c == u'&') {
            QChar character;
            const int length = Reference(character);
            if (length == 0)
                return false;
            references = true;
            blank = false;
            m_pos += length;
            continue;
        }
        if constexpr (!InValue)
            blank = blank && IsBlank(c);
        ++m_pos;
    }
    return m_pos < m_text.size();
}

bool TParamQuickReader::ReadDeclaration()
{
    if (!m_text.startsWith(u"<?"))
        return true;
    // Only the declarations the framework and common tools write; the full reader judges the others.
    static const QLatin1String declarations[] = {
        QLatin1String("<?xml version=\"1.0\" standalone=\"yes\"?>"),
        QLatin1String("<?xml version=\"1.0\"?>"),
        QLatin1String("<?xml version=\"1.0\" standalone=\"no\"?>"),
        QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"),
        QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"),
    };
    for (const QLatin1String& declaration : declarations)
        if (m_text.startsWith(declaration)) {
            m_pos = declaration.size();
            return true;
        }
    return false;
}

Token TParamQuickReader::ReadNext()
{
    if (AtEnd())
        return m_type;
    // An element written as <a/> yields two tokens: StartTag sets the flag after the start, and
    // this call supplies the end without reading further text.
    if (m_closeNext) {
        m_closeNext = false;
        m_name = m_open.back();
        m_open.pop_back();
        m_rootRead = m_open.empty();
        return m_type = QXmlStreamReader::EndElement;
    }
    // The first call reports the document's start even when there is no declaration; nothing is
    // consumed then.
    if (m_type == QXmlStreamReader::NoToken)
        return ReadDeclaration() ? m_type = QXmlStreamReader::StartDocument : GiveUp();
    if (m_open.empty()) {
        // Before and after the document element: blanks only, then the element, then the end.
        SkipBlanks();
        if (m_pos == m_text.size())
            return m_rootRead ? m_type = QXmlStreamReader::EndDocument : GiveUp();
        if (m_rootRead || m_text[m_pos] != u'<')
            return GiveUp();
        ++m_pos;
        return StartTag();
    }
    if (m_pos >= m_text.size())
        return GiveUp();
    if (m_text[m_pos] != u'<')
        return Characters();
    // Tested before the "<" is consumed, because StartTag needs a name after it and gives up at
    // "!". Comments and processing instructions inside the element end the quick reading that way.
    if (m_text.sliced(m_pos).startsWith(u"<![CDATA["))
        return CharacterSection();
    ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == u'/') {
        ++m_pos;
        return EndTag();
    }
    return StartTag();
}

Token TParamQuickReader::StartTag()
{
    const QStringView name = Name();
    if (name.isEmpty() || m_open.size() >= static_cast<size_t>(kMaxParamDocumentDepth))
        return GiveUp();
    // Attributes last until the next start tag, so views of decoded values must not be kept beyond
    // it.
    m_attrs.clear();
    m_decoded.clear();
    for (;;) {
        const bool blank = SkipBlanks();
        if (m_pos >= m_text.size())
            return GiveUp();
        const char16_t c = m_text[m_pos].unicode();
        if (c == u'>') {
            ++m_pos;
            break;
        }
        if (c == u'/') {
            if (m_pos + 1 >= m_text.size() || m_text[m_pos + 1] != u'>')
                return GiveUp();
            m_pos += 2;
            m_closeNext = true;
            break;
        }
        // A blank is required before each attribute, so a="1"b="2" is refused. The tag's end was
        // tested above and needs none.
        if (!blank || m_attrs.size() >= kMaxQuickAttributes)
            return GiveUp();
        Attr attr;
        attr.name = Name();
        if (attr.name.isEmpty())
            return GiveUp();
        SkipBlanks();
        if (m_pos >= m_text.size() || m_text[m_pos] != u'=')
            return GiveUp();
        ++m_pos;
        SkipBlanks();
        if (m_pos >= m_text.size() || (m_text[m_pos] != u'"' && m_text[m_pos] != u'\''))
            return GiveUp();
        const char16_t quote = m_text[m_pos++].unicode();
        const qsizetype from = m_pos;
        bool references = false;
        bool valueBlank = true;
        if (!ScanText<true>(quote, references, valueBlank))
            return GiveUp();
        attr.value = m_text.sliced(from, m_pos - from);
        ++m_pos;
        for (const Attr& other : m_attrs)
            if (other.name == attr.name)
                return GiveUp();
        // A value with references is stored decoded in m_decoded and found through its index; a
        // negative index means that the raw view is already the value.
        if (references) {
            attr.decoded = static_cast<int>(m_decoded.size());
            m_decoded.push_back(Decode(attr.value));
        }
        m_attrs.push_back(attr);
    }
    m_open.push_back(name);
    m_name = name;
    return m_type = QXmlStreamReader::StartElement;
}

Token TParamQuickReader::EndTag()
{
    const QStringView name = Name();
    // ReadNext comes here only with an element open, so back() exists. Requiring the innermost
    // name refuses crossed tags such as <a><b></a>.
    if (name != m_open.back())
        return GiveUp();
    SkipBlanks();
    if (m_pos >= m_text.size() || m_text[m_pos] != u'>')
        return GiveUp();
    ++m_pos;
    m_open.pop_back();
    m_rootRead = m_open.empty();
    m_name = name;
    return m_type = QXmlStreamReader::EndElement;
}

Token TParamQuickReader::Characters()
{
    const qsizetype from = m_pos;
    bool references = false;
    bool blank = true;
    if (!ScanText<false>(u'<', references, blank))
        return GiveUp();
    const QStringView raw = m_text.sliced(from, m_pos - from);
    // The decoded text is held in a member because m_characters is just a view; the next text with
    // references replaces it.
    if (references) {
        m_decodedText = Decode(raw);
        m_characters = m_decodedText;
    } else {
        m_characters = raw;
    }
    m_whitespace = blank;
    m_cdata = false;
    return m_type = QXmlStreamReader::Characters;
}

// The 9 skips "<![CDATA[" and the 3 skips "]]>". References are not decoded inside, and blank
// content is still reported as not whitespace. A section is a token of its own: a<![CDATA[b]]>c
// arrives as three Characters tokens, which the caller must join if it wants one text.
Token TParamQuickReader::CharacterSection()
{
    const qsizetype from = m_pos + 9;
    const qsizetype end = m_text.indexOf(u"]]>", from);
    if (end < 0)
        return GiveUp();
    const QStringView content = m_text.sliced(from, end - from);
    for (const QChar c : content)
        if (IsOdd(c.unicode()))
            return GiveUp();
    m_pos = end + 3;
    m_characters = content;
    m_whitespace = false;
    m_cdata = true;
    return m_type = QXmlStreamReader::Characters;
}

QStringView TParamQuickReader::AttributeValue(qsizetype i) const
{
    const Attr& attr = m_attrs[static_cast<size_t>(i)];
    return attr.decoded < 0 ? attr.value : QStringView(m_decoded[static_cast<size_t>(attr.decoded)]);
}

QString TParamQuickReader::Attribute(QLatin1String name) const
{
    for (const Attr& attr : m_attrs)
        if (SameAscii(attr.name, name))
            return attr.decoded < 0 ? attr.value.toString() : m_decoded[static_cast<size_t>(attr.decoded)];
    return {};
}

// Follows the full reader's contract: each child must be read to its end or skipped before the
// next call.
bool TParamQuickReader::ReadNextStartElement()
{
    while (!AtEnd()) {
        ReadNext();
        if (m_type == QXmlStreamReader::EndElement || m_type == QXmlStreamReader::EndDocument)
            return false;
        if (m_type == QXmlStreamReader::StartElement)
            return true;
    }
    return false;
}

void TParamQuickReader::SkipCurrentElement()
{
    for (int depth = 1; depth > 0 && !AtEnd();) {
        ReadNext();
        if (m_type == QXmlStreamReader::EndElement)
            --depth;
        else if (m_type == QXmlStreamReader::StartElement)
            ++depth;
    }
}

// Throws nothing, unlike the full reader's version; whether the text was accepted shows in the
// final token type.
void TParamQuickReader::CheckToTheEnd()
{
    while (!AtEnd())
        ReadNext();
}
