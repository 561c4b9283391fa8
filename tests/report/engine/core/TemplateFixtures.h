#pragma once
// Templates for the tests: a writer of byte tables in any stream version, a recording message hook with
// scripted password answers, and a report with a frozen clock.
#include "EngineFixture.h"
#include "platform/Clock.h"
#include "platform/FormatSettings.h"
#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"

#include <QDateTime>
#include <QtEndian>

#include <cstring>
#include <optional>
#include <vector>

// Little-endian byte tables; strings and line lists in the form that `version` uses.
class Bytes {
public:
    explicit Bytes(int version = 25) : m_version(version) {}
    Bytes& u8(int v) { m_data.append(static_cast<char>(v)); return *this; }
    Bytes& u16(int v)
    {
        char b[2];
        qToLittleEndian(static_cast<quint16>(v), b);
        m_data.append(b, 2);
        return *this;
    }
    Bytes& i32(qint64 v)
    {
        char b[4];
        qToLittleEndian(static_cast<qint32>(v), b);
        m_data.append(b, 4);
        return *this;
    }
    Bytes& f64(double v)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        m_data.append(b, 8);
        return *this;
    }
    Bytes& raw(const QByteArray& bytes) { m_data.append(bytes); return *this; }
    Bytes& hex(const char* text) { return raw(Hex(text)); }
    // Counted (u16 length, bytes, 0) from version 23 on, 0-terminated before.
    Bytes& str(const QString& s)
    {
        const QByteArray b = Win1252::Encode(s);
        if (m_version >= 23)
            u16(static_cast<int>(b.size()));
        m_data.append(b);
        return u8(0);
    }
    // u16 length and bytes, no terminator (the information block's texts).
    Bytes& counted(const QString& s)
    {
        const QByteArray b = Win1252::Encode(s);
        u16(static_cast<int>(b.size()));
        m_data.append(b);
        return *this;
    }
    Bytes& lines(const QStringList& list)
    {
        if (m_version < 23) {
            m_data.append(Win1252::Encode(list.join(u'\r')));
            return u8(0);
        }
        u16(static_cast<int>(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i) {
            counted(list[i]);
            u8(i + 1 < list.size() ? 13 : 0);
        }
        if (list.isEmpty())
            u8(0);
        return *this;
    }
    // A placeholder int32 to be patched with the size of the table at a later point.
    qsizetype mark()
    {
        const qsizetype at = m_data.size();
        i32(0);
        return at;
    }
    Bytes& patchHere(qsizetype at)
    {
        char b[4];
        qToLittleEndian(static_cast<qint32>(m_data.size()), b);
        std::memcpy(m_data.data() + at, b, 4);
        return *this;
    }
    qsizetype size() const { return m_data.size(); }
    int version() const { return m_version; }
    const QByteArray& data() const { return m_data; }
    operator QByteArray() const { return m_data; }

    // The head of a template up to the printer name ("\x01": the virtual printer).
    Bytes& head(bool versionByte = true)
    {
        if (versionByte)
            u8(m_version);
        return u16(0).u16(0).str(QString(QChar(1)));
    }
    // A page record: A4, margins 0, portrait; with or without the marker; name and script from version 24 on.
    Bytes& page(const QString& name = QStringLiteral("Page1"), const QStringList& script = {}, bool marker = true)
    {
        u8(0xFF);
        if (marker)
            i32(-1);
        i32(9).i32(2100).i32(2970).i32(0).i32(0).i32(0).i32(0).u8(0);
        if (m_version < 23)
            raw(QByteArray(6, '\xAA'));
        if (m_version > 23)
            i32(0xFFFF);
        u16(0).u16(0xFFFF).i32(1).i32(0);
        if (m_version >= 24) {
            u8(0).str(name).u8(3).str(QStringLiteral("Form")).i32(static_cast<qint32>(0x8000000F));
            i32(220).i32(120).i32(380).i32(300).u8(4);
            if (marker)
                lines(script);
        }
        return *this;
    }
    // The base record of an object (template form) with the given name, text lines and script.
    Bytes& base(const QString& name, const QStringList& memo, const QStringList& script = {})
    {
        if (m_version >= 23)
            str(name);
        if (m_version > 23)
            u8(2).u8(0);
        i32(10).i32(20).i32(100).i32(30);  // geometry
        u16(1).u16(0).i32(1).i32(0).u16(0).i32(0x1FFFFFFF);
        i32(0).str(QString());  // format
        lines(memo);
        if (m_version > 22)
            lines(script).u16(0xFFFF);
        if (m_version > 23)
            u16(0).str(QString()).i32(2).i32(1).u8(0);
        return *this;
    }
    // The text object's own fields after its base record.
    Bytes& memoFields()
    {
        str(QStringLiteral("Arial")).i32(10).u16(0).i32(0).i32(0).u16(1);
        u16(2).i32(0).i32(0xFFFFFF).str(QString());
        if (m_version > 23)
            i32(2).i32(0);
        return *this;
    }
    // A whole text-object frame on page `pageIndex`, with its end offset from version 24 on.
    Bytes& memo(const QString& name, const QStringList& text, int pageIndex = 0)
    {
        u8(0).u8(pageIndex);
        const qsizetype at = m_version > 23 ? mark() : -1;
        base(name, text).memoFields();
        if (at >= 0)
            patchHere(at);
        return *this;
    }
    Bytes& emptyDictionary() { return u8(0xFE).u16(0xFFFE).i32(0).i32(0).i32(0); }
    // An information block: the seven texts (name given, the others empty), password, generator, dates.
    Bytes& info(const QString& name, const QString& hexPassword = QString(), bool protectedFlag = false,
                double created = 1.5, double changed = 2.5)
    {
        u8(0xFC).counted(QString()).counted(name);
        for (int i = 0; i < 5; ++i)
            counted(QString());
        counted(hexPassword).u8(88).u8(protectedFlag ? 1 : 0).f64(created).f64(changed);
        return *this;
    }

private:
    int m_version;
    QByteArray m_data;
};

struct RecordedMessage {
    QString caption;
    QString text;
    MessageBoxes::Icon icon;
};

// Engine tests with a frozen clock, a recording message hook and one report.
class TemplateTest : public EngineTest {
protected:
    void SetUp() override
    {
        Clock::Set(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
        EngineTest::SetUp();
        frUserHook.Message = [this](const MessageBoxes::Request& r) {
            messages.push_back({r.caption, r.text, r.icon});
            return int(MessageBoxes::mrOk);
        };
        frUserHook.Password = [this](QString& text) {
            ++passwordAsked;
            if (!passwordAnswer)
                return false;
            text = *passwordAnswer;
            return true;
        };
        report = new TfrReport;
    }
    void TearDown() override
    {
        delete report;
        frUserHook = {};
        EngineTest::TearDown();
        Clock::Reset();
    }
    TDateTime Frozen() const { return DateTimeFromQDateTime(Clock::Now()); }
    QByteArray Save(TfrReport& r) { return Written([&](QIODevice& s) { r.SaveTemplateToStream(s); }); }
    void Load(TfrReport& r, const QByteArray& bytes, bool fromFile = false)
    {
        ReadBuffer buffer(bytes);
        r.LoadTemplateFromStream(*buffer, fromFile);
    }
    int ObjectCount(const TfrReport& r) const
    {
        int n = 0;
        for (TfrPage* p : r.Pages.Pages())
            n += static_cast<int>(p->Objects().size());
        return n;
    }
    // One empty page of the engine's default paper: the state after a damaged stream.
    bool OneEmptyPage(const TfrReport& r) const { return r.Pages.Count() == 1 && r.Pages[0]->Objects().isEmpty(); }

    TfrReport* report = nullptr;
    std::vector<RecordedMessage> messages;
    std::optional<QString> passwordAnswer;
    int passwordAsked = 0;
};
