#pragma once
// The two readers of a parameter document's text, one token at a time, with one interface the loads are written
// over. TParamDocumentReader reads any text by the rules of the save's DOM. TParamQuickReader reads the plain
// documents the framework writes many times faster; on anything else it gives up, and the load starts again with
// the first reader, so what a load reads and refuses is always what TParamDocumentReader reads and refuses.
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <vector>

// QXmlStreamReader with the two rules the DOM adds (one document type declaration at most, before the document
// element; the DOM says "Unexpected token" for one inside or after it) and the depth bound of the documents.
// Names are read as the DOM reads them: no namespace processing, names as written.
class TParamDocumentReader {
public:
    explicit TParamDocumentReader(const QString& text);

    // QXmlStreamReader::readNext with the rules above; a broken one ends the reading with its reason.
    QXmlStreamReader::TokenType ReadNext();
    // As QXmlStreamReader's functions of these names, over ReadNext.
    bool ReadNextStartElement();
    void SkipCurrentElement();
    // Reads on to the end of the document, so that a fault anywhere in it is found, and raises it
    // (EQzXMLSyntaxError).
    void CheckToTheEnd();

    bool AtEnd() const { return m_xml.atEnd(); }
    bool IsStartElement() const { return m_xml.isStartElement(); }
    QStringView QualifiedName() const { return m_xml.qualifiedName(); }
    QString Attribute(QLatin1String name) const { return m_xml.attributes().value(name).toString(); }
    // The attributes of the element just started, in their order (those the declaration adds after them).
    qsizetype AttributeCount() const { return m_xml.attributes().size(); }
    QStringView AttributeName(qsizetype i) const { return m_xml.attributes().at(i).qualifiedName(); }
    QStringView AttributeValue(qsizetype i) const { return m_xml.attributes().at(i).value(); }
    bool IsWhitespace() const { return m_xml.isWhitespace(); }
    bool IsCDATA() const { return m_xml.isCDATA(); }
    // Of characters and of a comment.
    QStringView Text() const { return m_xml.text(); }
    // Never: this reader reads every text.
    static bool GaveUp() { return false; }

private:
    QXmlStreamReader m_xml;
    int m_depth = 0;
    bool m_elementSeen = false;
    bool m_typeSeen = false;
};

// The plain documents: an optional XML declaration of version 1.0 (UTF-8, standalone or not), then elements with
// attributes, text, character sections and the five predefined entity references, names of ASCII letters, digits,
// "_", "-" and ".", nested within the depth bound. Anything else (a declaration of another kind, a type declaration,
// a comment, an instruction, another reference, a carriage return or control character, a surrogate, a broken rule
// of XML) makes it give up: it then stands at its end, and GaveUp says so. What it reads, the first
// reader reads with the same tokens.
class TParamQuickReader {
public:
    explicit TParamQuickReader(QStringView text) : m_text(text) {}

    QXmlStreamReader::TokenType ReadNext();
    bool ReadNextStartElement();
    void SkipCurrentElement();
    void CheckToTheEnd();

    bool AtEnd() const { return m_type == QXmlStreamReader::EndDocument || m_type == QXmlStreamReader::Invalid; }
    bool IsStartElement() const { return m_type == QXmlStreamReader::StartElement; }
    QStringView QualifiedName() const { return m_name; }
    QString Attribute(QLatin1String name) const;
    qsizetype AttributeCount() const { return static_cast<qsizetype>(m_attrs.size()); }
    QStringView AttributeName(qsizetype i) const { return m_attrs[static_cast<size_t>(i)].name; }
    QStringView AttributeValue(qsizetype i) const;
    bool IsWhitespace() const { return m_whitespace; }
    bool IsCDATA() const { return m_cdata; }
    QStringView Text() const { return m_characters; }
    bool GaveUp() const { return m_type == QXmlStreamReader::Invalid; }

private:
    struct Attr {
        QStringView name;
        QStringView value;  // as written; with references, `decoded` holds the value
        int decoded = -1;
    };

    QXmlStreamReader::TokenType GiveUp();
    bool ReadDeclaration();
    QXmlStreamReader::TokenType StartTag();
    QXmlStreamReader::TokenType EndTag();
    QXmlStreamReader::TokenType Characters();
    // A character section, its "<![CDATA[" next.
    QXmlStreamReader::TokenType CharacterSection();
    // The name at the position, moved past; empty when none starts there.
    QStringView Name();
    bool SkipBlanks();
    // The length of the predefined reference at the position ("&lt;" ...) and its character; 0 when none.
    int Reference(QChar& character) const;
    // `raw` with its references replaced.
    QString Decode(QStringView raw) const;
    // Moves over the raw text of an attribute value (InValue, up to its quote) or of content (up to the '<' after
    // it) and stops there; false where the full reader must judge the text, or where it does not end. `references`
    // is set when one stands in the text, `blank` cleared when anything but blanks does (content only).
    template <bool InValue>
    bool ScanText(char16_t stop, bool& references, bool& blank);

    QStringView m_text;
    qsizetype m_pos = 0;
    QXmlStreamReader::TokenType m_type = QXmlStreamReader::NoToken;
    QStringView m_name;
    std::vector<QStringView> m_open;
    std::vector<Attr> m_attrs;
    std::vector<QString> m_decoded;
    QString m_decodedText;
    QStringView m_characters;
    bool m_whitespace = false;
    bool m_cdata = false;
    bool m_closeNext = false;  // the end of an empty-element tag comes next
    bool m_rootRead = false;
};
