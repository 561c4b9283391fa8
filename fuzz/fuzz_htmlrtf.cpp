// Arbitrary report text through the HTML and RTF encoders, read back by real parsers in-process. HTML: the text
// as a text DIV and as an attribute, parsed by libxml2's HTML parser, must give the text (blanks as no-break
// spaces in the DIV, controls other than tab left out). RTF: the text as a text block and as the document's title
// and font name, read back by the project's RTF reader and tokenizer, must give the text, the groups closing where
// they should.
#include "platform/RichText.h"
#include "platform/RtfTokenizer.h"
#include "platform/Win1252.h"
#include "report/export/core/ZeZA_E_HTML.h"
#include "report/export/core/ZeZA_E_RTF.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what, const QString& got, const QString& expected)
{
    std::fprintf(stderr, "%s:\n got      [%s]\n expected [%s]\n", what, got.toUtf8().constData(),
                 expected.toUtf8().constData());
    std::abort();
}

// What a page shows of the text: controls other than tab and half surrogate pairs left out.
QString Shown(const QString& text, bool blanksAsNbsp)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || (u < 32 && u != '\t') || u == 127 || (u >= 0x80 && u < 0xA0) || u >= 0xFFFE)
            continue;
        out += (u == ' ' && blanksAsNbsp) ? QChar(0xA0) : c;
    }
    return out;
}

QString NodeText(xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = content ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
    xmlFree(content);
    return text;
}

xmlNode* FindDiv(xmlNode* node)
{
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST "div") == 0)
            return node;
        if (xmlNode* found = FindDiv(node->children))
            return found;
    }
    return nullptr;
}

void CheckHtml(const QString& text)
{
    if (text.startsWith(QString(3, QChar(1))))
        return;  // the report's own HTML, written raw by design
    const QByteArray page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 transitional//EN\">\r\n<HTML><HEAD><TITLE>"
                            "t</TITLE></HEAD><BODY><DIV TITLE=\"" +
                            TZezaHTMLExport::EscapeAttribute(text) + "\" STYLE=\"position: absolute\">" +
                            TZezaHTMLExport::EscapeText(text) + "</DIV></BODY></HTML>";
    for (const char c : page)
        if (static_cast<unsigned char>(c) > 126)
            Fail("HTML not ASCII", QString::fromLatin1(page), QString());
    htmlDocPtr doc = htmlReadMemory(page.constData(), static_cast<int>(page.size()), nullptr, "ISO-8859-1",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc)
        Fail("HTML not parsed", QString::fromLatin1(page), QString());
    xmlNode* div = FindDiv(xmlDocGetRootElement(doc));
    if (!div)
        Fail("HTML DIV lost", QString::fromLatin1(page), QString());
    // libxml2 drops a zero-width no-break space that opens an element's text; browsers keep it.
    const QString shown = NodeText(div).remove(QChar(0xFEFF));
    const QString expected = Shown(text, true).remove(QChar(0xFEFF));
    if (shown != expected)
        Fail("HTML text", shown, expected);
    xmlChar* title = xmlGetProp(div, BAD_CAST "title");
    const QString attribute =
        (title ? QString::fromUtf8(reinterpret_cast<const char*>(title)) : QString()).remove(QChar(0xFEFF));
    xmlFree(title);
    const QString expectedAttribute = Shown(text, false).remove(QChar(0xFEFF));
    if (attribute != expectedAttribute)
        Fail("HTML attribute", attribute, expectedAttribute);
    xmlFreeDoc(doc);
}

// The text of a group up to its closing brace (the tokenizer stands after its opening), decoded as a reader would.
QString GroupText(TRtfTokenizer& t, bool& closed)
{
    QString out;
    int uc = 1, skip = 0;
    closed = false;
    for (TRtfToken k = t.Next(); k.kind != TRtfToken::End; k = t.Next()) {
        if (skip > 0 && (k.kind == TRtfToken::Text || k.kind == TRtfToken::HexByte)) {
            if (k.kind == TRtfToken::Text && k.word.size() > skip) {
                out += Win1252::Decode(k.word.sliced(skip).toByteArray());
                skip = 0;
                continue;
            }
            skip -= k.kind == TRtfToken::Text ? int(k.word.size()) : 1;
            skip = std::max(skip, 0);
            continue;
        }
        switch (k.kind) {
        case TRtfToken::GroupStart: Fail("RTF group inside a text", out, QString());
        case TRtfToken::GroupEnd: closed = true; return out;
        case TRtfToken::Text: out += Win1252::Decode(k.word.toByteArray()); break;
        case TRtfToken::HexByte: out += Win1252::Decode(QByteArray(1, char(k.param))); break;
        case TRtfToken::Symbol: out += QString::fromLatin1(k.word.toByteArray()); break;
        case TRtfToken::Word:
            if (k.word == "tab")
                out += u'\t';
            else if (k.word == "par")
                out += QStringLiteral("\r\n");
            else if (k.word == "u") {
                out += QChar(char16_t(k.param < 0 ? k.param + 65536 : k.param));
                skip = uc;
            } else
                Fail("RTF unexpected word", QString::fromLatin1(k.word.toByteArray()), QString());
            break;
        default: Fail("RTF unexpected token", out, QString());
        }
    }
    return out;
}

void CheckRtf(const QString& text)
{
    QString block = text;
    if (block.endsWith(QLatin1String("\r\n")))
        block.chop(2);
    // A text block keeps CR LF as paragraphs; every other control is left out. U+FDD0 and U+FDD1, which a text
    // document takes for frame marks, are written and read as the replacement character.
    QString expected;
    for (qsizetype i = 0; i < block.size(); ++i) {
        const char16_t u = block[i].unicode();
        if (u == '\r' && i + 1 < block.size() && block[i + 1] == u'\n') {
            expected += QStringLiteral("\r\n");
            ++i;
        } else if (block[i].isHighSurrogate() && i + 1 < block.size() && block[i + 1].isLowSurrogate()) {
            expected += block[i];
            expected += block[++i];
        } else if (u == 0xFDD0 || u == 0xFDD1) {
            expected += QChar::ReplacementCharacter;
        } else if (!((u < 32 && u != '\t') || u == 127 || block[i].isSurrogate())) {
            expected += block[i];
        }
    }
    const QByteArray name = TZezaRTFExport::EscapeFontName(text);
    const QByteArray title = TZezaRTFExport::EscapeText(text);
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 " + name +
                           ";}}{\\info{\\title " + title + "}}\r\n\\pard " + TZezaRTFExport::EscapeText(text) +
                           "\\par\r\n}";
    for (const char c : rtf)
        if (static_cast<unsigned char>(c) > 127)
            Fail("RTF not ASCII", QString::fromLatin1(rtf), QString());

    // The title and the font name close their groups where they should and give the text back.
    for (const QByteArray& piece : {title, name + ";"}) {
        const QByteArray group = piece + "}";
        TRtfTokenizer t(group);
        bool closed = false;
        QString got = GroupText(t, closed);
        if (!closed || t.Next().kind != TRtfToken::End)
            Fail("RTF group not closed at its end", QString::fromLatin1(group), QString());
        const QString want = piece == title ? expected : expected + u';';
        if (got != want)
            Fail("RTF information text", got, want);
    }

    QTextDocument doc;
    RichText::LoadRtf(doc, rtf);
    QString plain = RichText::PlainText(doc);
    // The reader shows a tab as a tab and a paragraph as CR LF; its document keeps U+FFFC for pictures (a text
    // holding one shows it as nothing) and line and paragraph separators are breaks to it. Nothing else may
    // differ but the empty paragraphs at the end.
    expected.remove(QChar(0xFFFC));
    expected.replace(QChar(0x2028), QStringLiteral("\r\n")).replace(QChar(0x2029), QStringLiteral("\r\n"));
    while (plain.endsWith(QLatin1String("\r\n")))
        plain.chop(2);
    while (expected.endsWith(QLatin1String("\r\n")))
        expected.chop(2);
    if (plain != expected)
        Fail("RTF text block", plain, expected);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: the process ends inside libFuzzer, after Qt's own statics are gone.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    xmlInitParser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    // The first byte chooses how the rest becomes text: UTF-8, or UTF-16 units (reaching every code unit,
    // half surrogate pairs included).
    if (size < 1)
        return 0;
    QString text;
    if (data[0] & 1)
        text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    else
    {
        text.resize(static_cast<qsizetype>((size - 1) / 2));
        std::memcpy(text.data(), data + 1, static_cast<size_t>(text.size()) * 2);
    }
    CheckHtml(text);
    CheckRtf(text);
    return 0;
}
