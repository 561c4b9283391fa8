// Feeds arbitrary bytes to the XML data-packet reader. Whatever it accepts is written, read back and written
// again: the second read must succeed with the same fields, and the two writes must be the same bytes, so that no
// save can write a packet that does not load or change what was read. The reader must also agree with Qt's XML
// reader alone: the same refusal, or the same packet written back.
#include "platform/Exceptions.h"
#include "platform/data/DataPacket.h"
#include "platform/data/FieldDefs.h"
#include "platform/data/RecordStore.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TFieldDefs defs;
    TRecordStore rows;
    TPacketLayout layout;
    try {
        DataPacket::ReadBytes(bytes, QStringLiteral("fuzz.xml"), defs, rows, layout);
    } catch (const Exception& e) {
        const QString refusal = e.Message();
        try {
            DataPacket::ReadBytesWith(TPacketParser::Qt, bytes, QStringLiteral("fuzz.xml"), defs, rows, layout);
        } catch (const Exception& qt) {
            if (qt.Message() == refusal)
                return 0;
        }
        std::fprintf(stderr, "refused otherwise than by Qt's reader: %s\n", e.what());
        std::abort();
    }
    const QByteArray first = DataPacket::Write(layout, defs, rows);
    {
        TFieldDefs qtDefs;
        TRecordStore qtRows;
        TPacketLayout qtLayout;
        try {
            DataPacket::ReadBytesWith(TPacketParser::Qt, bytes, QStringLiteral("fuzz.xml"), qtDefs, qtRows, qtLayout);
        } catch (const Exception& e) {
            std::fprintf(stderr, "accepted, but Qt's reader refuses: %s\n", e.what());
            std::abort();
        }
        if (qtLayout.encoding != layout.encoding || qtLayout.declaredEncoding != layout.declaredEncoding ||
            DataPacket::Write(qtLayout, qtDefs, qtRows) != first) {
            std::fprintf(stderr, "read otherwise than Qt's reader reads it\n");
            std::abort();
        }
    }
    TFieldDefs defs2;
    TRecordStore rows2;
    TPacketLayout layout2;
    try {
        DataPacket::ReadBytes(first, QStringLiteral("fuzz.xml"), defs2, rows2, layout2);
    } catch (const Exception& e) {
        // A packet the reader accepted was written so that it no longer loads.
        std::fprintf(stderr, "written packet refused: %s\n", e.what());
        std::abort();
    }
    if (defs2.Count() != defs.Count())
        std::abort();
    for (int i = 0; i < defs.Count(); ++i)
        if (defs2[i].Name != defs[i].Name || defs2[i].DataType != defs[i].DataType)
            std::abort();
    if (DataPacket::Write(layout2, defs2, rows2) != first)
        std::abort();
    return 0;
}
