#pragma once
// Splits Rich Text Format into its tokens: group braces, control words with their parameters, control symbols,
// \'hh bytes and runs of text. It never fails: a stray byte is text, a parameter too long to hold is clamped, and
// \binN gives at most the bytes that remain.
#include <QByteArray>
#include <QByteArrayView>

struct TRtfToken {
    enum Kind { End, GroupStart, GroupEnd, Word, Symbol, HexByte, Text, Binary };
    Kind kind = End;
    QByteArrayView word;  // Word: the letters; Symbol: the one character; Text and Binary: the bytes
    int param = 0;        // Word: the parameter (clamped to the int range); HexByte: the byte
    bool hasParam = false;
    qsizetype offset = 0;  // where the token starts in the input
};

class TRtfTokenizer {
public:
    explicit TRtfTokenizer(QByteArrayView data) : m_data(data) {}
    // The next token; End when the input is used up.
    TRtfToken Next();
    qsizetype Position() const { return m_pos; }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};
