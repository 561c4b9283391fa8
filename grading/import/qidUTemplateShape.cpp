#include "grading/import/qidUTemplateShape.h"

#include <QtEndian>

#include <optional>

namespace qidImport {

namespace {

// The engine's own words for a template it cannot read.
const QString kUnsupported = QStringLiteral("Formato FRF non supportato");

constexpr int kCurrentVersion = 25;
constexpr quint8 kPageMark = 0xFF;
constexpr quint8 kDictionaryMark = 0xFE;
constexpr quint8 kDataManagerMark = 0xFD;
constexpr quint8 kInformationMark = 0xFC;
constexpr quint8 kMaxObjectType = 10;
constexpr quint8 kAddIn = 10;

// A forward reader that stops at the end of the bytes instead of reading past it.
class Cursor {
public:
    explicit Cursor(const QByteArray& bytes) : m_bytes(bytes) {}

    qsizetype Pos() const { return m_pos; }
    qsizetype Size() const { return m_bytes.size(); }
    bool AtEnd() const { return m_pos >= m_bytes.size(); }

    bool Skip(qint64 count)
    {
        if (count < 0 || count > m_bytes.size() - m_pos)
            return false;
        m_pos += static_cast<qsizetype>(count);
        return true;
    }
    bool Seek(qint64 pos)
    {
        if (pos < 0 || pos > m_bytes.size())
            return false;
        m_pos = static_cast<qsizetype>(pos);
        return true;
    }
    std::optional<quint8> Byte()
    {
        if (AtEnd())
            return std::nullopt;
        return static_cast<quint8>(m_bytes[m_pos++]);
    }
    // A little-endian value.
    template <typename T>
    std::optional<T> Value()
    {
        if (m_bytes.size() - m_pos < qsizetype(sizeof(T)))
            return std::nullopt;
        const T v = qFromLittleEndian<T>(m_bytes.constData() + m_pos);
        m_pos += sizeof(T);
        return v;
    }
    std::optional<quint16> Word() { return Value<quint16>(); }
    std::optional<qint32> Integer() { return Value<qint32>(); }
    // A string: u16 length, the bytes and a terminating byte; before version 23 the bytes up to a zero.
    bool String(int version)
    {
        if (version < 23) {
            const qsizetype zero = m_bytes.indexOf('\0', m_pos);
            return zero >= 0 && Seek(zero + 1);
        }
        const auto length = Word();
        return length && Skip(qint64(*length) + 1);
    }
    // A list of lines: a u16 count (0: a single byte follows), then per line its u16 length, the bytes and a byte
    // that is 0 after the last.
    bool Lines()
    {
        const auto count = Word();
        if (!count)
            return false;
        if (*count == 0)
            return Skip(1);
        for (;;) {
            const auto length = Word();
            if (!length || !Skip(*length))
                return false;
            const auto more = Byte();
            if (!more)
                return false;
            if (*more == 0)
                return true;
        }
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

bool Page(Cursor& in, int version)
{
    const auto first = in.Integer();
    if (!first || (*first == -1 && !in.Integer()))
        return false;
    // Width, height, four margins, orientation.
    if (!in.Skip(6 * 4 + 1) || (version < 23 && !in.Skip(6)) || (version > 23 && !in.Integer()))
        return false;
    // Two flags, columns and their gap.
    if (!in.Skip(2 * 2 + 2 * 4))
        return false;
    if (version < 24)
        return true;
    // Kind, name, border, caption, colour, bounds, position; the script where the page is marked.
    return in.Skip(1) && in.String(version) && in.Skip(1) && in.String(version) && in.Skip(5 * 4 + 1)
           && (*first != -1 || in.Lines());
}

enum class Shape { Sound, Damaged, NoPages };

// The report information after its mark: nothing, or seven texts, the password, the generator's byte, the
// protection flag and two dates, all there.
bool Information(Cursor& in)
{
    if (in.AtEnd())
        return true;
    for (int text = 0; text < 8; ++text) {
        const auto length = in.Word();
        if (!length || !in.Skip(*length))
            return false;
    }
    return in.Skip(1 + 1 + 2 * 8);
}

// Damaged where the bytes end early or a frame points outside them; sound once nothing more can be stepped over.
Shape Walk(Cursor& in, int version)
{
    // The report's two flags and its printer.
    if (!in.Skip(4) || !in.String(version))
        return Shape::Damaged;
    int pages = 0;
    const auto paged = [&pages] { return pages > 0 ? Shape::Sound : Shape::NoPages; };
    while (!in.AtEnd()) {
        const quint8 code = *in.Byte();
        if (code == kPageMark) {
            if (!Page(in, version))
                return Shape::Damaged;
            ++pages;
            continue;
        }
        if (code == kDictionaryMark)
            return paged();  // the dictionary is left to the engine
        if (code == kDataManagerMark || code == kInformationMark) {
            if (code == kDataManagerMark && !in.AtEnd())
                in.Skip(1);
            return Information(in) ? paged() : Shape::Damaged;
        }
        if (code > kMaxObjectType)
            return Shape::Damaged;
        if (code == kAddIn && !in.String(version))
            return Shape::Damaged;
        const auto page = in.Byte();
        if (!page)
            return Shape::Damaged;
        // Before version 24 an object says nowhere where it ends: one of a page that does not exist is damage, the
        // others are left to the engine.
        if (version < 24)
            return *page < pages ? Shape::Sound : Shape::Damaged;
        const qsizetype headerEnd = in.Pos() + 4;
        const auto end = in.Integer();
        if (!end)
            return Shape::Damaged;
        // An end of 0 says nothing: the object is read through, and one of a page that does not exist is damage.
        if (*end == 0)
            return *page < pages ? Shape::Sound : Shape::Damaged;
        // Past a frame with its end, even an object of a missing page is skipped.
        if (*end <= headerEnd || *end > in.Size())
            return Shape::Damaged;
        in.Seek(*end);
    }
    return paged();
}

}  // namespace

QString TemplateRefusal(const QString& why)
{
    return QStringLiteral("il modello di stampa non si carica: %1").arg(why);
}

QString TemplateWithoutPages()
{
    return QStringLiteral("il modello di stampa non ha pagine");
}

QString TemplateShapeProblem(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return TemplateRefusal(QStringLiteral("il file è vuoto"));
    Cursor in(bytes);
    int version = *in.Byte();
    // Up to version 20 the stream starts without its version, and is read as version 21.
    if (version <= 20) {
        in.Seek(0);
        version = 21;
    }
    if (version > kCurrentVersion)
        return TemplateRefusal(kUnsupported);
    switch (Walk(in, version)) {
    case Shape::Sound: return {};
    case Shape::NoPages: return TemplateWithoutPages();
    case Shape::Damaged: break;
    }
    return TemplateRefusal(kUnsupported);
}

}  // namespace qidImport
