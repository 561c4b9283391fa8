#pragma once
// A quick tokenizer for the XML of data packets as their writers lay it out: elements, attributes, comments, the
// five predefined entities and character references, in UTF-8, Windows-1252 or Latin-1. Qt's reader spends most of
// a window's opening time on the packets; this one reads the same documents several times faster. It gives the
// tokens Qt's reader would give for them (line ends and attribute blanks normalised alike, a text that holds a
// reference is not blank). Whatever it does not handle (a DTD, CDATA, processing instructions, namespaces, names
// beyond ASCII) and every fault of form raise NotHandled before any token is trusted: the caller then reads the
// bytes again with Qt's reader, which accepts or refuses them as it always did.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <vector>

class TPacketXmlTokenizer {
public:
    struct NotHandled {};
    enum class Decoding { Utf8, Windows1252, Latin1 };

    struct Attribute {
        QStringView attrName;
        QStringView attrValue;
        quint32 hash = 0;
        QStringView name() const { return attrName; }
        QStringView qualifiedName() const { return attrName; }
        QStringView value() const { return attrValue; }
    };

    // `from`: where the document begins in the bytes (after a byte-order mark).
    TPacketXmlTokenizer(const QByteArray& bytes, qsizetype from, Decoding decoding);

    // StartElement, EndElement, Characters (inside the root element only) or EndDocument.
    QXmlStreamReader::TokenType Next();

    QStringView name() const { return m_name; }
    QStringView qualifiedName() const { return m_name; }
    const std::vector<Attribute>& attributes() const { return m_attributes; }
    QStringView text() const { return m_textView; }
    bool isWhitespace() const { return m_whitespace; }
    // Faults are never reported from here (Qt's reader tells them), so no position is kept.
    qint64 lineNumber() const { return 0; }

private:
    QString m_doc;
    const char16_t* m_p = nullptr;
    const char16_t* m_end = nullptr;
    std::vector<QStringView> m_open;  // names of the open elements
    bool m_rootSeen = false;
    bool m_closeNext = false;  // a self-closing element gives its end next

    QStringView m_name;
    std::vector<Attribute> m_attributes;
    std::vector<QString> m_owned;  // values rebuilt from references; the views above point into them
    QStringView m_textView;
    bool m_whitespace = false;

    void ReadDeclaration();
    QXmlStreamReader::TokenType StartTag();
    QXmlStreamReader::TokenType EndTag();
    void SkipComment();
    void SkipBlanksOutsideRoot();
    QStringView Name(quint32* hash);
    QStringView AttributeValue();
    QStringView Text();
    // Appends the character of the reference at m_p ('&' ... ';') and moves past it.
    void Reference(QString& out);
};
