/*
 * Parses an edit mask into a list of places, one per displayed character, and converts between
 * stored values and the masked text. The constructor fills the list once; everything else only
 * reads it. Accept decides what a place takes, and EditTextOf builds the display with it. TextOf
 * goes the other way, while the remaining searches walk the places to find empty or editable ones.
 */
#include "platform/MaskText.h"

#include "platform/FormatSettings.h"

TEditMask::TEditMask(const QString& mask) : m_text(mask)
{
    // The mask section ends at the first ";" that no "\" escapes.
    qsizetype end = 0;
    // A backslash skips the character after it, so an escaped semicolon stays in the mask section.
    while (end < mask.size() && mask.at(end) != u';') {
        if (mask.at(end) == u'\\')
            ++end;
        ++end;
    }
    const QString body = mask.left(end);
    if (end < mask.size()) {
        const QString rest = mask.mid(end + 1);
        const qsizetype second = rest.indexOf(u';');
        // For "00/00;0;*" the rest is "0;*": the save part "0" turns literals off and the blank
        // becomes "*". An empty save part keeps them on.
        const QString save = second < 0 ? rest : rest.left(second);
        m_saveLiterals = !save.startsWith(u'0');
        if (second >= 0 && second + 1 < rest.size())
            m_blank = rest.at(second + 1);
    }

    Case charCase = Case::None;
    // Captures the case by reference, so each input place records the case in force when it is
    // parsed.
    auto input = [&](Kind kind, bool required) { m_places.append({kind, required, charCase, QChar()}); };
    auto literal = [&](QChar c) { m_places.append({Kind::Literal, false, Case::None, c}); };
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        switch (c.unicode()) {
        case u'!':
            m_rightAligned = true;
            break;
        case u'>':
            charCase = Case::Upper;
            break;
        case u'<':
            if (i + 1 < body.size() && body.at(i + 1) == u'>') {
                charCase = Case::None;
                ++i;
            } else {
                charCase = Case::Lower;
            }
            break;
        case u'\\':
            // Consumes the escaped character too; a backslash at the very end adds no place.
            if (i + 1 < body.size())
                literal(body.at(++i));
            break;
        case u'L': input(Kind::Letter, true); break;
        case u'l': input(Kind::Letter, false); break;
        case u'A': input(Kind::AlphaNum, true); break;
        case u'a': input(Kind::AlphaNum, false); break;
        case u'C': input(Kind::AnyChar, true); break;
        case u'c': input(Kind::AnyChar, false); break;
        case u'0': input(Kind::Digit, true); break;
        case u'9': input(Kind::Digit, false); break;
        case u'#': input(Kind::DigitOrSign, false); break;
        // The separator is read at parse time, so a later change of the format settings does not
        // reach an existing mask.
        case u':': literal(FormatSettings().TimeSeparator); break;
        case u'/': literal(FormatSettings().DateSeparator); break;
        case u'_': literal(u' '); break;
        default: literal(c); break;
        }
    }
}

QChar TEditMask::Accept(int index, QChar c) const
{
    // Literal places and indexes outside the mask refuse everything, which lets callers pass any
    // index.
    if (!IsInput(index))
        return {};
    const Place& place = At(index);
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

bool TEditMask::IsBlankAt(const QString& editText, int index) const
{
    // Text shorter than the mask counts as empty in its missing places.
    if (index >= editText.size())
        return true;
    const QChar c = editText.at(index);
    return c == m_blank || c == u' ';
}

QString TEditMask::EditTextOf(const QString& text) const
{
    QString out(Length(), m_blank);
    auto put = [&](int index, QChar c) {
        // Spaces and the blank character are never offered to Accept, since a place of kind
        // AnyChar would take them as typed input.
        const QChar accepted = c == u' ' || c == m_blank ? QChar() : Accept(index, c);
        out[index] = accepted.isNull() ? m_blank : accepted;
    };
    // The value carries its literals, so character i belongs to place i; whatever stands at a
    // literal place is replaced by the mask's own literal.
    if (m_saveLiterals) {
        for (int i = 0; i < Length(); ++i) {
            if (IsInput(i))
                put(i, i < text.size() ? text.at(i) : QChar(u' '));
            else
                out[i] = At(i).literal;
        }
        return out;
    }
    int inputs = 0;
    for (int i = 0; i < Length(); ++i)
        inputs += IsInput(i) ? 1 : 0;
    QString source = text;
    // Pads on the left: with "!999;0" the value "12" becomes " 12" and shows as "_12".
    if (m_rightAligned && source.size() < inputs)
        source = QString(inputs - source.size(), u' ') + source;
    int next = 0;
    for (int i = 0; i < Length(); ++i) {
        if (IsInput(i)) {
            // Each input place uses up one character even when it refuses it, so "1x34" in
            // "00/00;0" shows as "1_/34". Characters beyond the last input place are dropped.
            put(i, next < source.size() ? source.at(next) : QChar(u' '));
            ++next;
        } else {
            out[i] = At(i).literal;
        }
    }
    return out;
}

QString TEditMask::TextOf(const QString& editText) const
{
    QString out;
    out.reserve(Length());
    for (int i = 0; i < Length(); ++i) {
        if (!IsInput(i)) {
            if (m_saveLiterals)
                out += At(i).literal;
        } else {
            // Empty places become spaces rather than vanish, so later characters keep their
            // positions when the text is laid out again: "1_/34" gives "1 34" without literals and
            // "1 /34" with them.
            out += IsBlankAt(editText, i) ? QChar(u' ') : editText.at(i);
        }
    }
    return out;
}

int TEditMask::FirstMissing(const QString& editText) const
{
    for (int i = 0; i < Length(); ++i)
        if (IsInput(i) && At(i).required && IsBlankAt(editText, i))
            return i;
    return -1;
}

int TEditMask::NextInput(int from) const
{
    // A negative start is clamped to the first place.
    for (int i = qMax(0, from); i < Length(); ++i)
        if (IsInput(i))
            return i;
    return -1;
}

int TEditMask::PreviousInput(int before) const
{
    // The bound is exclusive and clamped to the mask length, so any larger value finds the last
    // input place.
    for (int i = qMin(before, Length()) - 1; i >= 0; --i)
        if (IsInput(i))
            return i;
    return -1;
}

QString FormatMaskText(const QString& editMask, const QString& value)
{
    const TEditMask mask(editMask);
    // A mask without places, such as an empty string, returns the value unchanged instead of an
    // empty text.
    return mask.IsEmpty() ? value : mask.EditTextOf(value);
}
