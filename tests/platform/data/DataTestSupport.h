#pragma once
// Small packets written into a temporary folder for the data-set tests.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

// Readable texts in the messages of failed checks.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace DataTest {

// A packet with the given FIELD elements and ROW elements (Windows-1252 bytes, no encoding declared).
inline QByteArray Packet(const QByteArray& fields, const QByteArray& rows, const QByteArray& params = "<PARAMS/>")
{
    return "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields
           + "</FIELDS>" + params + "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Grades: iPkId, iSitId, iValId, sValSDesc, iClsSesMatId; ten rows.
inline QByteArray GradesPacket()
{
    const QByteArray fields =
        "<FIELD attrname=\"iPkId\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"iSitId\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"iValId\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"sValSDesc\" fieldtype=\"string\" WIDTH=\"100\"/>"
        "<FIELD attrname=\"iClsSesMatId\" fieldtype=\"i4\"/>";
    QByteArray rows;
    const char* descs[] = {"6", "7+", "8", "5", "6-", "9", "10", "4", "7", "sei"};
    for (int i = 1; i <= 10; ++i)
        rows += "<ROW iPkId=\"" + QByteArray::number(i) + "\" iSitId=\"" + QByteArray::number(100 + (i - 1) / 2)
                + "\" iValId=\"" + QByteArray::number(i * 3 % 7) + "\" sValSDesc=\"" + descs[i - 1]
                + "\" iClsSesMatId=\"" + QByteArray::number(i % 2 ? 11 : 12) + "\"/>";
    return Packet(fields, rows);
}

}  // namespace DataTest
