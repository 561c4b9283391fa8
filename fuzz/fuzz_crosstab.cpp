// Feeds arbitrary bytes to the cross-tab object: the view's record (any version and length) read, written again
// and read back to the same fields; and the grid built over records whose texts come from the input (";", "+",
// control characters and all), with the grand total of the sums checked against the records' own sum. Nothing may
// crash, hang or show undefined behaviour; a wrong total aborts.
#include "platform/Exceptions.h"
#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/objects/core/FR_Cross.h"
#include "report/objects/core/FR_Cross1.h"
#include "report/objects/core/FR_ObjStart.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void Record(const uint8_t* data, size_t size)
{
    frStreamVersion = frCurrentStreamVersion;
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TfrCrossView view;
    try {
        view.LoadFromStream(in);
    } catch (const Exception&) {
        return;  // a short or damaged record is refused
    }
    QByteArray out;
    QBuffer writer(&out);
    writer.open(QIODevice::WriteOnly);
    view.SaveToStream(writer);
    writer.close();
    writer.open(QIODevice::ReadOnly);
    TfrCrossView again;
    again.LoadFromStream(writer);
    if (again.ShowGrandTotal != view.ShowGrandTotal || again.DataWidth != view.DataWidth ||
        again.MaxNameLen != view.MaxNameLen || again.DataCaption != view.DataCaption)
        std::abort();
}

// Records from the input: each one a text, a second text and a small number, split at 0xFF and 0xFE.
void Grid(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    static const char* const rows[] = {"sA", "sA+;sB", "sB+;sA+", "iN;sA", "sA+;iN+;sB"};
    static const char* const cells[] = {"iV+", "iV+;iV+avg", "iV+;iV+count;iV+min;iV+max", "iV+;iV"};
    const char* rowFields = rows[data[0] % 5];
    const char* cellFields = cells[(data[0] >> 3) % 4];
    QObject owner;
    TClientDataSet ds(&owner);
    ds.FieldDefs().Add(QStringLiteral("sA"), ftString, 40);
    ds.FieldDefs().Add(QStringLiteral("sB"), ftString, 40);
    ds.FieldDefs().Add(QStringLiteral("iN"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("iV"), ftInteger);
    ds.CreateDataSet();
    qint64 sum = 0;
    size_t i = 1;
    int records = 0;
    while (i < size && records < 200) {
        QByteArray a, b;
        while (i < size && data[i] != 0xFF && data[i] != 0xFE)
            a.append(static_cast<char>(data[i++]));
        const bool nullValue = i < size && data[i] == 0xFE;
        ++i;
        while (i < size && data[i] != 0xFF && data[i] != 0xFE)
            b.append(static_cast<char>(data[i++]));
        ++i;
        const int n = i < size ? data[i] % 7 - 3 : 0;
        ++i;
        ds.Append();
        ds.FieldByName(QStringLiteral("sA"))->SetAsString(QString::fromLatin1(a.left(40)));
        ds.FieldByName(QStringLiteral("sB"))->SetAsString(QString::fromLatin1(b.left(40)));
        ds.FieldByName(QStringLiteral("iN"))->SetAsInteger(n);
        if (!nullValue) {
            ds.FieldByName(QStringLiteral("iV"))->SetAsInteger(n * 10 + records);
            sum += n * 10 + records;
        }
        ds.Post();
        ++records;
    }
    TfrCross cross(&ds, QString::fromLatin1(rowFields), QStringLiteral("sB"), QString::fromLatin1(cellFields));
    cross.ShowDataCaptions = data[0] & 0x80;
    cross.Build();
    if (records == 0) {
        if (cross.ColCount() != 0)
            std::abort();
        return;
    }
    const QVariant total = cross.GetCellValueByIndex(cross.RowCount() - 1, cross.ColCount() - 1, 0);
    if (VarIsNull(total) ? sum != 0 : std::llround(VarAsFloat(total)) != sum)
        std::abort();
    for (int r = 0; r < cross.RowCount(); ++r)
        for (int c = 0; c < cross.ColCount(); ++c)
            (void)cross.GetCellValueByIndex(r, c, -1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: the process ends inside libFuzzer, after Qt's own statics are gone.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    frEngineStart();
    frObjectsStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 0x40)
        Record(data + 1, size - 1);
    else
        Grid(data, size);
    return 0;
}
