// Feeds arbitrary bytes to the XML data-packet reader. Whatever it accepts is written, read back and written
// again: the second read must succeed with the same fields, and the two writes must be the same bytes, so that no
// save can write a packet that does not load or change what was read.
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
    } catch (const Exception&) {
        return 0;
    }
    const QByteArray first = DataPacket::Write(layout, defs, rows);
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
