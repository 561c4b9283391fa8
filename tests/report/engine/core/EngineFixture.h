#pragma once
// Every engine test runs between an engine start and stop, so that no test sees another's globals.
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_MemStream.h"

#include <QBuffer>
#include <QByteArray>
#include <QtEndian>

#include <vector>

#include <gtest/gtest.h>

class EngineTest : public testing::Test {
protected:
    void SetUp() override { frEngineStart(); }
    void TearDown() override
    {
        frClearRegistries();
        frEngineStop();
    }
};

// Bytes from a compact hex text ("02 00 61").
inline QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A buffer open for reading over the given bytes.
class ReadBuffer {
public:
    explicit ReadBuffer(const QByteArray& bytes) : m_data(bytes)
    {
        m_buffer.setBuffer(&m_data);
        m_buffer.open(QIODevice::ReadOnly);
    }
    QBuffer& operator*() { return m_buffer; }
    QBuffer* operator->() { return &m_buffer; }

private:
    QByteArray m_data;
    QBuffer m_buffer;
};

// Collects what a writer produces.
template <typename F>
QByteArray Written(F&& write)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return data;
}

// The same, written into a memory stream as the build writes its pages.
template <typename F>
QByteArray WrittenToMemory(F&& write)
{
    QByteArray data;
    TfrMemStream stream(&data);
    write(stream);
    return data;
}

// A prepared-report file (of the current form) with `records` put at the end of the stream of page `page` (from 1),
// the blocks' next-block positions moved with them: records no writer gives, for the reader's refusals.
inline QByteArray WithRecordsOnPage(QByteArray file, int page, const QByteArray& records)
{
    qsizetype at = 2;
    at += 2 + qFromLittleEndian<quint16>(file.constData() + at) + 1;  // the printer's name
    const qint32 count = qFromLittleEndian<qint32>(file.constData() + at);
    at += 4;
    std::vector<qsizetype> blocks;
    for (qint32 i = 0; i < count; ++i) {
        blocks.push_back(at);
        at = qFromLittleEndian<qint32>(file.constData() + at);
    }
    const qsizetype end = qFromLittleEndian<qint32>(file.constData() + blocks[static_cast<size_t>(page - 1)]);
    file.insert(end, records);
    for (size_t i = static_cast<size_t>(page - 1); i < blocks.size(); ++i) {
        const qsizetype block = blocks[i] + (blocks[i] > end ? records.size() : 0);
        qToLittleEndian(static_cast<qint32>(qFromLittleEndian<qint32>(file.constData() + block) + records.size()),
                        file.data() + block);
    }
    return file;
}
