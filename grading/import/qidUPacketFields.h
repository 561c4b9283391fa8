#pragma once
// The fields the program reads from each data packet of the school's package: a packet that lacks one would fail
// only when a window or a sheet reaches it, after the good one it replaced is gone.
#include <QStringList>

namespace qidImport {

// The fields of the packet `fileName` (matched without regard to case) that the program reads; empty for a file
// that is not one of the school's packets.
QStringList RequiredPacketFields(const QString& fileName);

}  // namespace qidImport
