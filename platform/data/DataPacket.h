#pragma once
// The XML data-packet format of client data sets: metadata (FIELDS, PARAMS) and rows (ROWDATA/ROW with one
// attribute per non-Null column). Reading keeps everything it does not interpret (field attributes, PARAMS,
// other elements) so that writing gives the packet back whole.
#include "platform/data/DBError.h"
#include "platform/data/FieldDefs.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

class TRecordStore;

// A value that the packet's reader would refuse, met by a writer before anything was written.
TV_DECLARE_EXCEPTION(EDBValueRefused, EDBClient)

struct TXmlNode {
    QString name;
    QList<QPair<QString, QString>> attributes;
    std::vector<TXmlNode> children;
    QString text;

    QString Attribute(const QString& attrName) const;  // empty when absent
    bool HasAttribute(const QString& attrName) const;
};

struct TPacketLayout {
    // Windows1252: no encoding declared (the school office's files) or windows-1252 declared. SingleByte: another
    // code page of one byte per character that the file declares (ISO-8859-15, windows-1250, ...), written back
    // in it.
    enum class Encoding { Windows1252, Latin1, Utf8, SingleByte };
    Encoding encoding = Encoding::Windows1252;
    QString declaredEncoding;  // as the file declared it; empty when it declared none
    TXmlNode root;             // DATAPACKET; its ROWDATA child stands for the rows
};

enum class TPacketParser { Auto, Quick, Qt };

namespace DataPacket {

// The name of a column's attribute in ROW elements. Each row attribute is named after its field; a character that
// cannot stand in an XML name (a blank, a leading digit, one the packet's encoding cannot hold) is written as
// "_xHHHH_" ("_xHHHHHHHH_" beyond the basic plane), and an underscore that would begin such a sequence is written
// so too. A field whose name is an XML name already keeps it unchanged. FIELD attrname always holds the name itself.
QString RowAttributeName(const QString& fieldName, const TPacketLayout& layout);
// The same for a packet of Windows-1252, Latin-1 or UTF-8 (of another code page only ASCII is kept as it is).
QString RowAttributeName(const QString& fieldName, TPacketLayout::Encoding encoding);
// The field name a row attribute stands for: the escapes above decoded.
QString FieldNameOfRowAttribute(QStringView name);

// Reads a packet file. EDBClient naming the file, the line and what is wrong when it cannot be read; the outputs
// are then unspecified.
void Read(const QString& path, TFieldDefs& defs, TRecordStore& rows, TPacketLayout& layout);
void ReadBytes(const QByteArray& bytes, const QString& fileName, TFieldDefs& defs, TRecordStore& rows,
               TPacketLayout& layout);

// Which XML reader parses the packet: Auto, the quick one falling back on Qt's for whatever it does not handle;
// Quick or Qt alone, for comparing them. False only when Quick was asked and declined the bytes.
bool ReadBytesWith(TPacketParser parser, const QByteArray& bytes, const QString& fileName, TFieldDefs& defs,
                   TRecordStore& rows, TPacketLayout& layout);

// Why the reader would refuse a value of the rows, in its own words (the column, the record counted from 1 as
// written, the value as it would be written); empty when every value reads back.
QString RefusedValue(const TFieldDefs& defs, const TRecordStore& rows);

// The packet of a table that was not read from a file.
TPacketLayout LayoutFor(const TFieldDefs& defs);

// The whole packet: rows of the store in its natural order, deleted rows left out. Deterministic. A value the
// reader would refuse raises EDBValueRefused (RefusedValue's sentence) before anything is written.
QByteArray Write(const TPacketLayout& layout, const TFieldDefs& defs, const TRecordStore& rows);
// The same bytes handed to `sink` a buffer at a time (a sink may raise to stop).
void WriteTo(const TPacketLayout& layout, const TFieldDefs& defs, const TRecordStore& rows,
             const std::function<void(const char*, qsizetype)>& sink);

}  // namespace DataPacket
