#include "platform/MaskText.h"

#include "platform/FormatSettings.h"

#include <vector>

namespace {

enum class Kind : quint8 { Literal, Letter, AlphaNum, AnyChar, Digit, DigitOrSign };
enum class Case : quint8 { None, Upper, Lower };

struct Place {
    Kind kind = Kind::Literal;
    Case charCase = Case::None;
    QChar literal;
};

struct Mask {
    std::vector<Place> places;
    bool saveLiterals = true;
    bool rightAligned = false;
    QChar blank{u'_'};
};

Mask ParseMask(const QString& mask)
{
    Mask m;
    // The mask section ends at the first ";" that no "\" escapes.
    qsizetype end = 0;
    while (end < mask.size() && mask.at(end) != u';') {
        if (mask.at(end) == u'\\')
            ++end;
        ++end;
    }
    const QString body = mask.left(end);
    if (end < mask.size()) {
        const QString rest = mask.mid(end + 1);
        const qsizetype second = rest.indexOf(u';');
        const QString save = second < 0 ? rest : rest.left(second);
        m.saveLiterals = !save.startsWith(u'0');
        if (second >= 0 && second + 1 < rest.size())
            m.blank = rest.at(second + 1);
    }
    Case charCase = Case::None;
    auto input = [&](Kind kind) { m.places.push_back({kind, charCase, QChar()}); };
    auto literal = [&](QChar c) { m.places.push_back({Kind::Literal, Case::None, c}); };
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        switch (c.unicode()) {
        case u'!': m.rightAligned = true; break;
        case u'>': charCase = Case::Upper; break;
        case u'<':
            if (i + 1 < body.size() && body.at(i + 1) == u'>') {
                charCase = Case::None;
                ++i;
            } else {
                charCase = Case::Lower;
            }
            break;
        case u'\\':
            if (i + 1 < body.size())
                literal(body.at(++i));
            break;
        case u'L': case u'l': input(Kind::Letter); break;
        case u'A': case u'a': input(Kind::AlphaNum); break;
        case u'C': case u'c': input(Kind::AnyChar); break;
        case u'0': case u'9': input(Kind::Digit); break;
        case u'#': input(Kind::DigitOrSign); break;
        case u':': literal(FormatSettings().TimeSeparator); break;
        case u'/': literal(FormatSettings().DateSeparator); break;
        case u'_': literal(u' '); break;
        default: literal(c); break;
        }
    }
    return m;
}

// The character as the place keeps it; a null character when the place refuses it.
QChar Accept(const Place& place, QChar c)
{
    const bool digit = c >= u'0' && c <= u'9';
    bool ok = false;
    switch (place.kind) {
    case Kind::Letter: ok = c.isLetter(); break;
    case Kind::AlphaNum: ok = c.isLetterOrNumber(); break;
    case Kind::AnyChar: ok = c.unicode() >= 32 && c.unicode() != 127; break;
    case Kind::Digit: ok = digit; break;
    case Kind::DigitOrSign: ok = digit || c == u'+' || c == u'-'; break;
    case Kind::Literal: break;
    }
    if (!ok)
        return {};
    if (place.charCase == Case::Upper)
        return c.toUpper();
    if (place.charCase == Case::Lower)
        return c.toLower();
    return c;
}

}  // namespace

QString FormatMaskText(const QString& editMask, const QString& value)
{
    const Mask m = ParseMask(editMask);
    if (m.places.empty())
        return value;
    const qsizetype length = static_cast<qsizetype>(m.places.size());
    QString out(length, m.blank);
    auto put = [&](qsizetype index, QChar c) {
        const QChar accepted = c == u' ' || c == m.blank ? QChar() : Accept(m.places[index], c);
        out[index] = accepted.isNull() ? m.blank : accepted;
    };
    if (m.saveLiterals) {
        for (qsizetype i = 0; i < length; ++i) {
            if (m.places[i].kind == Kind::Literal)
                out[i] = m.places[i].literal;
            else
                put(i, i < value.size() ? value.at(i) : QChar(u' '));
        }
        return out;
    }
    qsizetype inputs = 0;
    for (const Place& p : m.places)
        inputs += p.kind != Kind::Literal ? 1 : 0;
    QString source = value;
    if (m.rightAligned && source.size() < inputs)
        source = QString(inputs - source.size(), u' ') + source;
    qsizetype next = 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (m.places[i].kind == Kind::Literal) {
            out[i] = m.places[i].literal;
        } else {
            put(i, next < source.size() ? source.at(next) : QChar(u' '));
            ++next;
        }
    }
    return out;
}
