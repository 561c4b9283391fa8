#pragma once
// While a scope lives, packet files opened by client data sets are parsed once: a window whose frames open the
// same file one after the other gets copies of the rows read first. A file written through a data set meanwhile,
// or changed on disk (size or time), is read again. Scopes nest; the last one to end drops what was kept.
class TPacketReadScope {
public:
    TPacketReadScope();
    ~TPacketReadScope();
    TPacketReadScope(const TPacketReadScope&) = delete;
    TPacketReadScope& operator=(const TPacketReadScope&) = delete;
};
