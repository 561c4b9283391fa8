/*
 * Asks the Firebird client library directly about a statement Qt has prepared. The statement's
 * handle is taken from Qt's result, the library fills a descriptor laid out here, and its entries
 * are turned into TSQLColumnDescription values. Columns and parameter places share this path and
 * differ only in the library function called; a failed step gives no description rather than an
 * exception.
 */
#include "platform/sql/SQLDescribe.h"

#include <QLibrary>
#include <QSqlQuery>
#include <QSqlResult>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The client library's statement description, as its C interface lays it out (version 1).
struct XSqlVar {
    // The library writes into these fields by position, so their order, types and sizes must stay
    // as they are.
    short sqltype;
    short sqlscale;
    short sqlsubtype;
    short sqllen;
    char* sqldata;
    short* sqlind;
    short sqlname_length;
    char sqlname[32];
    short relname_length;
    char relname[32];
    short ownname_length;
    char ownname[32];
    short aliasname_length;
    char aliasname[32];
};

struct XSqlDa {
    short version;
    char sqldaid[8];
    int sqldabc;
    // Entries there is room for, set by the caller; sqld below is the number the statement has,
    // set by the library.
    short sqln;
    short sqld;
    // The first of sqln entries: the rest follow in the same allocation, past the declared end of
    // the struct.
    XSqlVar sqlvar[1];
};

using DescribeFn = intptr_t (*)(intptr_t* status, unsigned int* statement, unsigned short dialect, XSqlDa* da);

constexpr short kSqlDaVersion = 1;
constexpr int kStatusLength = 20;

DescribeFn Resolve(const char* name)
{
    // The driver loaded the library already: this finds the same one.
    QLibrary library(QStringLiteral("fbclient"), 2);
    // Null when the library or the function is not found, which Describe checks. The library stays
    // loaded after the local QLibrary is gone, so the pointer remains usable.
    return reinterpret_cast<DescribeFn>(library.resolve(name));
}

std::optional<std::vector<TSQLColumnDescription>> Describe(DescribeFn describe, const QSqlQuery& prepared)
{
    const QSqlResult* result = prepared.result();
    if (!describe || !result)
        return std::nullopt;
    const QVariant handle = result->handle();
    // The handle is copied out as raw bytes below, so its size must match exactly.
    if (!handle.isValid() || handle.metaType().sizeOf() != static_cast<qsizetype>(sizeof(unsigned int)))
        return std::nullopt;
    unsigned int statement = 0;
    std::memcpy(&statement, handle.constData(), sizeof statement);
    if (statement == 0)
        return std::nullopt;
    // A statement with 40 columns reports sqld 40 against room for 32; the buffer is then built
    // anew for 40 and the library asked again.
    for (short room = 32;;) {
        std::vector<char> memory(sizeof(XSqlDa) + static_cast<size_t>(room) * sizeof(XSqlVar));
        auto* da = reinterpret_cast<XSqlDa*>(memory.data());
        da->version = kSqlDaVersion;
        da->sqln = room;
        intptr_t status[kStatusLength] = {};
        describe(status, &statement, kSqlDaVersion, da);
        // The status array signals an error by a 1 followed by a code other than zero.
        if (status[0] == 1 && status[1] != 0)
            return std::nullopt;
        if (da->sqld > da->sqln) {
            room = da->sqld;
            continue;
        }
        std::vector<TSQLColumnDescription> columns;
        columns.reserve(static_cast<size_t>(da->sqld));
        for (int i = 0; i < da->sqld; ++i) {
            const XSqlVar& v = da->sqlvar[i];
            // Names come with a length, not a terminator; the clamp keeps it within the 32
            // characters of the array.
            int length = std::clamp<int>(v.aliasname_length, 0, static_cast<int>(sizeof v.aliasname));
            // Trailing blanks are no part of a name; leading ones of a quoted name are.
            while (length > 0 && v.aliasname[length - 1] == ' ')
                --length;
            // The lowest bit of the type only marks nullable, so 449 becomes 448. Scales arrive
            // negative: -2 becomes 2 decimals.
            columns.push_back({v.sqltype & ~1, v.sqlscale < 0 ? -v.sqlscale : 0, v.sqlsubtype,
                               QString::fromUtf8(v.aliasname, length)});
        }
        return columns;
    }
}

}  // namespace

std::optional<std::vector<TSQLColumnDescription>> DescribeColumns(const QSqlQuery& prepared)
{
    // Looked up once, at the first call, and kept from then on, even when null.
    static const DescribeFn describe = Resolve("isc_dsql_describe");
    return Describe(describe, prepared);
}

std::optional<std::vector<TSQLColumnDescription>> DescribeParameters(const QSqlQuery& prepared)
{
    static const DescribeFn describe = Resolve("isc_dsql_describe_bind");
    return Describe(describe, prepared);
}
