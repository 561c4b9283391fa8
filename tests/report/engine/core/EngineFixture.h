#pragma once
// Every engine test runs between an engine start and stop, so that no test sees another's globals.
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_MemStream.h"

#include <QBuffer>
#include <QByteArray>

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
