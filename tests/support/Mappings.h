#pragma once
// What the system says of the memory mapping that holds an address (/proc/self/smaps): its flags and sizes.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

// A line of the system's account of the mapping that holds `address`, after its key; empty when there is none.
inline QString MappingLine(const void* address, const QByteArray& key)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        // A mapping's first line begins with its range ("from-to"); the lines about it begin with a key ("Name:").
        if (dash > 0 && space > dash && line[space - 1] != ':') {
            bool ok1 = false, ok2 = false;
            const auto from = line.left(dash).toULongLong(&ok1, 16);
            const auto to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            inside = ok1 && ok2 && at >= from && at < to;
        } else if (inside && line.startsWith(key)) {
            return QString::fromLatin1(line.mid(key.size())).trimmed();
        }
    }
    return {};
}

// The mapping's flags ("hg": marked for huge pages).
inline QString MappingFlags(const void* address) { return MappingLine(address, "VmFlags:"); }
