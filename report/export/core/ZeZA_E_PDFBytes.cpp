#include "report/export/core/ZeZA_E_PDFBytes.h"

#include "platform/Exceptions.h"
#include "platform/Win1252.h"

#include <QDateTime>
#include <QIODevice>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ZezaPdf {

namespace {
// "00" to "99": two digits at a time.
constexpr std::array<char, 200> kPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();
const char* pairs = kPairs.data();
}  // namespace

char* WriteReal(char* out, double value)
{
    if (!std::isfinite(value))
        value = 0;
    // A page's figures are small: scaled to ten-thousandths they round as integers to the same digits as the exact
    // decimal expansion, unless they lie within a hair of a tie, which the exact conversion below decides.
    const double scaled = value * 10000.0;
    const double magnitude = std::fabs(scaled);
    if (magnitude < 1e11) {
        const auto whole = static_cast<long long>(magnitude);
        const double fraction = magnitude - static_cast<double>(whole);
        if (std::fabs(fraction - 0.5) > 1e-4) {
            // Away from a tie a fraction above a half rounds up, as llround does.
            const unsigned long long m = static_cast<unsigned long long>(whole) + (fraction > 0.5 ? 1 : 0);
            if (m == 0)
                return Copy(out, "0.0000");
            if (scaled < 0)
                *out++ = '-';
            // Written in place: the whole part (mostly a page coordinate of one to three digits), then the four
            // decimals two at a time.
            const unsigned long long whole4 = m / 10000;
            const unsigned fraction4 = static_cast<unsigned>(m % 10000);
            if (whole4 < 10) {
                *out++ = static_cast<char>('0' + whole4);
            } else if (whole4 < 100) {
                out = Copy(out, pairs + 2 * whole4, 2);
            } else if (whole4 < 1000) {
                *out++ = static_cast<char>('0' + whole4 / 100);
                out = Copy(out, pairs + 2 * (whole4 % 100), 2);
            } else {
                out = std::to_chars(out, out + 24, whole4).ptr;
            }
            *out = '.';
            std::memcpy(out + 1, pairs + 2 * (fraction4 / 100), 2);
            std::memcpy(out + 3, pairs + 2 * (fraction4 % 100), 2);
            return out + 5;
        }
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    const qsizetype n = res.ptr - buf;
    // -0.0000 is a valid number, but readers and our tables expect the plain zero.
    if (res.ec != std::errc() || (n == 7 && std::equal(buf, buf + 7, "-0.0000")))
        return Copy(out, "0.0000");
    return Copy(out, buf, n);
}

void AppendReal(QByteArray& out, double value)
{
    char* p = Room(out, kRealChars);
    Close(out, WriteReal(p, value));
}

QByteArray Real(double value)
{
    QByteArray out;
    AppendReal(out, value);
    return out;
}

void AppendInt(QByteArray& out, qint64 value)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    Put(out, buf, res.ptr - buf);
}

QByteArray ColorComponents(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    QByteArray out;
    AppendReal(out, GetRValue(rgb) / 255.0);
    out.append(' ');
    AppendReal(out, GetGValue(rgb) / 255.0);
    out.append(' ');
    AppendReal(out, GetBValue(rgb) / 255.0);
    return out;
}

void AppendEscaped(QByteArray& out, const char* data, qsizetype size)
{
    // Runs of plain bytes go in whole: a text line rarely holds anything to escape.
    qsizetype from = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char* escape = nullptr;
        switch (data[i]) {
        case '\\': escape = "\\\\"; break;
        case '(': escape = "\\("; break;
        case ')': escape = "\\)"; break;
        case '\r': escape = "\\r"; break;
        case '\n': escape = "\\n"; break;
        default: continue;
        }
        Put(out, data + from, i - from);
        Put(out, escape, 2);
        from = i + 1;
    }
    Put(out, data + from, size - from);
}

char* WriteEscaped(char* p, const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        switch (c) {
        case '\\': case '(': case ')': *p++ = '\\'; *p++ = c; break;
        case '\r': *p++ = '\\'; *p++ = 'r'; break;
        case '\n': *p++ = '\\'; *p++ = 'n'; break;
        default: *p++ = c; break;
        }
    }
    return p;
}

QByteArray LiteralString(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 2);
    out.append('(');
    AppendEscaped(out, bytes.constData(), bytes.size());
    out.append(')');
    return out;
}

QByteArray TextString(const QString& text)
{
    bool plain = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0x7E || (u < 0x20 && u != '\t' && u != '\r' && u != '\n')) {
            plain = false;
            break;
        }
    }
    if (plain)
        return LiteralString(text.toLatin1());
    QByteArray utf16;
    utf16.reserve(2 + text.size() * 2);
    utf16.append('\xFE');
    utf16.append('\xFF');
    for (QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() >> 8));
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return LiteralString(utf16);
}

QByteArray NameChars(const QString& name)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = name.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        // A name cannot hold the null character in any form: it is left out.
        if (b == 0)
            continue;
        bool escape = b < 33 || b > 126;
        switch (b) {
        case '#': case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/':
        case '%':
            escape = true;
            break;
        default: break;
        }
        if (escape) {
            out.append('#');
            out.append(hex[b >> 4]);
            out.append(hex[b & 15]);
        } else {
            out.append(ch);
        }
    }
    return out;
}

QByteArray ShowBytes(QStringView text)
{
    QByteArray bytes = Win1252::Encode(text);
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return bytes;
}

void ShowBytes(QStringView text, QByteArray& bytes)
{
    // ASCII is its own Windows-1252 byte: most lines need no encoder.
    bytes.resize(text.size());
    char* p = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80) {
            bytes = ShowBytes(text);
            return;
        }
        p[i] = u < 32 ? ' ' : static_cast<char>(u);
    }
}

QByteArray ZoneText(int biasMinutes)
{
    // Local time = UTC - bias. The sign comes from the offset itself, so that a zone less than an hour west of UTC
    // keeps its minus.
    const int offset = -biasMinutes;
    const int magnitude = std::abs(offset);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%.2d'%.2d'", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return QByteArray(buf);
}

QByteArray DateText(const QDateTime& local, int biasMinutes)
{
    const QDate d = local.date();
    const QTime t = local.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "D:%.4d%.2d%.2d%.2d%.2d%.2d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                  t.second());
    return QByteArray(buf) + ZoneText(biasMinutes);
}

// ---- the file ---------------------------------------------------------------------------------------------------

void TZezaPdfFile::Write(const char* data, qsizetype size)
{
    if (size <= 0)
        return;
    if (!m_out || m_out->write(data, size) != size)
        throw EWriteError(QStringLiteral("Cannot write the PDF file. %1")
                              .arg(m_out ? m_out->errorString() : QStringLiteral("No output")));
    m_size += size;
}

void TZezaPdfFile::MarkObject(int n, qint64 offset)
{
    if (n <= 0)
        return;
    if (static_cast<size_t>(n) >= m_offsets.size())
        m_offsets.resize(static_cast<size_t>(n) + 1, -1);
    m_offsets[static_cast<size_t>(n)] = offset;
}

void TZezaPdfFile::WriteObject(int n, const QByteArray& body)
{
    MarkObject(n, m_size);
    QByteArray out;
    out.reserve(body.size() + 32);
    AppendInt(out, n);
    out.append(" 0 obj\r\n");
    if (body.contains("\r\n")) {
        out.append("<<\r\n");
        out.append(body);
        out.append("\r\n>>");
    } else {
        out.append(body);
    }
    out.append("\r\nendobj\r\n");
    Write(out);
}

void TZezaPdfFile::WriteXrefAndTrailer()
{
    const qint64 start = m_size;
    QByteArray out;
    out.reserve(64 + 20 * (m_counter + 1));
    out.append("xref\r\n0 ");
    AppendInt(out, m_counter + 1);
    out.append("\r\n0000000000 65535 f\r\n");
    char entry[32];
    for (int n = 1; n <= m_counter; ++n) {
        const qint64 offset = static_cast<size_t>(n) < m_offsets.size() ? m_offsets[static_cast<size_t>(n)] : -1;
        // A number taken but never written (an export cut short) is a free entry, not a pointer into nowhere.
        if (offset < 0)
            std::snprintf(entry, sizeof entry, "%.10d %.5d f\r\n", 0, 0);
        else
            std::snprintf(entry, sizeof entry, "%.10lld %.5d n\r\n", static_cast<long long>(offset), 0);
        out.append(entry, 20);
    }
    out.append("trailer\r\n<<\r\n/Root 1 0 R\r\n/Info 3 0 R\r\n/Size ");
    AppendInt(out, m_counter + 1);
    out.append("\r\n>>\r\nstartxref\r\n");
    AppendInt(out, start);
    out.append("\r\n%%EOF");
    Write(out);
}

}  // namespace ZezaPdf
