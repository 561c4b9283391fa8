#pragma once
// The writer of a parameter document's text, one piece at a time: the XML declaration (version "1.0", standalone
// "yes"), elements with their attributes, texts, character sections and comments, laid out two blanks a level
// where an element holds no text. Every text is written so that the readers of the documents read it back as
// itself: a text of blanks (which they drop as layout) goes as a character section. A text that cannot be written
// so (a character XML refuses, a blank text holding a carriage return) raises EQzError before it is written.
//
// The writer holds only the text it makes: the save of a large document costs that text and the one it reads.
#include <QString>
#include <QStringView>

#include <vector>

class TParamDocumentWriter {
public:
    TParamDocumentWriter();

    // Opens an element; its attributes follow, before any other piece.
    void StartElement(QStringView name);
    void Attribute(QStringView name, QStringView value);
    void EndElement();
    // A text as read: blanks only go as a character section, anything else escaped.
    void Text(QStringView text);
    void CData(QStringView text);
    void Comment(QStringView text);
    // Room for a text of about that many characters, so that it grows once.
    void Reserve(qsizetype size) { m_out.reserve(size); }
    // The document's text; the writer is empty after it.
    QString Take();

    // Whether the text reads back as itself once written as an element's content: no character XML refuses, and
    // no carriage return in a text of blanks.
    static bool Writable(QStringView text);

private:
    // Closes a start tag left open; a piece other than a text starts a line of its own unless it follows a text.
    void BeforePiece(bool text);
    static void CheckCharacters(QStringView text);

    void Escaped(QStringView text, bool attribute);

    struct Open {
        QString name;
        bool lastText = false;  // the last piece written inside was a text: the next one goes right after it
    };

    QString m_out;
    std::vector<Open> m_open;
    bool m_tagOpen = false;  // "<name attributes" written, ">" not yet
};
