// Client data sets over a generated packet of 100,000 rows x 15 columns (about 20 MB of Windows-1252 XML):
// open, filtered open, save and Locate, each beside its floor (QXmlStreamReader reading every token of the same
// file in pieces, the fastest piece size; writing the same bytes atomically). The peak memory of an open is reported against the file's size.
#include "bench/BenchSmoke.h"
#include "platform/Files.h"
#include "platform/Win1252.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>

namespace {

// The second, smaller size still gives every Locate key a row, because Keys() draws from the same
// kRows.
const int kRows = BenchSmoke::Size(100000, 1000);

// The constructor writes one packet twice, in Windows-1252 for the data set and in UTF-8 for the
// reader. Both files sit in the temporary folder, which goes when the fixture is destroyed, so the
// paths are good only while it lives.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    QString utf8Path;  // the same packet in UTF-8, for the reader's floor
    qint64 size = 0;
    Fixture()
    {
        path = dir.filePath(QStringLiteral("ClsVot.xml"));
        const char* shortDescs[] = {"4", "5", "5+", "6-", "6", "6+", "7-", "7", "7+", "8", "9", "10"};
        const char* longDescs[] = {"Gravemente insufficiente", "Insufficiente", "Quasi sufficiente", "Sufficiente",
                                   "Più che sufficiente", "Discreto", "Buono", "Molto buono", "Ottimo", "Eccellente",
                                   "Non classificato", "Perché assente"};
        // The prologue names no encoding, so an XML reader takes the UTF-8 twin as UTF-8 by
        // default. The fifteen fields stand in the same order as the attributes of each ROW below;
        // a column added here needs its attribute there too.
        QByteArray out = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                         "<FIELD attrname=\"iPkId\" fieldtype=\"i4\"/><FIELD attrname=\"iSitId\" fieldtype=\"i4\"/>"
                         "<FIELD attrname=\"iValId\" fieldtype=\"i4\"/><FIELD attrname=\"iClsId\" fieldtype=\"i4\"/>"
                         "<FIELD attrname=\"sValSDesc\" fieldtype=\"string\" WIDTH=\"100\"/>"
                         "<FIELD attrname=\"sValLDesc\" fieldtype=\"string\" WIDTH=\"250\"/>"
                         "<FIELD attrname=\"bValSuff\" fieldtype=\"i4\"/><FIELD attrname=\"iValDato\" fieldtype=\"r8\"/>"
                         "<FIELD attrname=\"bValInMed\" fieldtype=\"i4\"/><FIELD attrname=\"iClsSesMatId\" fieldtype=\"i4\"/>"
                         "<FIELD attrname=\"iCmpScaId\" fieldtype=\"i4\"/><FIELD attrname=\"iClsSesId\" fieldtype=\"i4\"/>"
                         "<FIELD attrname=\"dInsert\" fieldtype=\"dateTime\"/><FIELD attrname=\"dStart\" fieldtype=\"date\"/>"
                         "<FIELD attrname=\"dEnd\" fieldtype=\"date\"/></FIELDS><PARAMS/></METADATA><ROWDATA>";
        // A fixed seed gives the same rows on every run, so timings and row counts can be compared
        // between runs.
        std::mt19937 rng(12345);
        for (int i = 1; i <= kRows; ++i) {
            // One level from 0 to 11 picks both descriptions, so the two arrays must keep twelve
            // entries each, in matching order. Level 3, for example, gives "6-", "Sufficiente",
            // iValId 4, bValSuff 1 and iValDato 5.5.
            const int level = static_cast<int>(rng() % 12);
            // The integer division puts 40 consecutive rows under one iSitId: rows 40 to 79 get
            // 1001, and row 20,000 is the first with 1500. The filter of BM_OpenFiltered depends
            // on these numbers.
            QByteArray row = "<ROW iPkId=\"" + QByteArray::number(i) + "\" iSitId=\"" + QByteArray::number(1000 + i / 40)
                             + "\" iValId=\"" + QByteArray::number(level + 1) + "\" iClsId=\"" + QByteArray::number(i % 50)
                             + "\" sValSDesc=\"" + shortDescs[level] + "\" sValLDesc=\"" + longDescs[level]
                             + "\" bValSuff=\"" + (level >= 3 ? "1" : "0") + "\" iValDato=\""
                             + QByteArray::number(4 + level * 0.5) + "\" bValInMed=\"1\" iClsSesMatId=\""
                             + QByteArray::number(500 + i % 400) + "\" iCmpScaId=\"" + QByteArray::number(i % 13)
                             + "\" iClsSesId=\"" + QByteArray::number(i % 50)
                             + "\" dInsert=\"20230911T00:00:00000\" dStart=\"20230911\" dEnd=\"20240608\"/>";
            out += row;
        }
        out += "</ROWDATA></DATAPACKET>";
        // The twin has to be written before out is re-encoded below, since the same buffer is then
        // overwritten. It comes out slightly larger, as ù and é take two bytes in UTF-8 and one in
        // Windows-1252.
        utf8Path = dir.filePath(QStringLiteral("ClsVot-utf8.xml"));
        QFile u(utf8Path);
        u.open(QIODevice::WriteOnly);
        u.write(out);
        out = Win1252::Encode(QString::fromUtf8(out));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(out);
        // This is the Windows-1252 byte count, the base of every rate and ratio reported against
        // the file's size.
        size = out.size();
    }
};

// The packet is generated on the first call and then shared by the benchmarks, which must leave
// both source files unchanged; the ones that write use other names in the same folder.
Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

// Call it after the timing loop, when iterations() holds the full count. The UTF-8 floor is also
// rated by the Windows-1252 size, so its bytes per second compare directly with those of BM_Open.
void FileCounters(benchmark::State& state)
{
    state.counters["file_MB"] = static_cast<double>(Data().size) / 1e6;
    state.SetBytesProcessed(state.iterations() * Data().size);
}

// ---- floors -----------------------------------------------------------------------------------------------------

// QXmlStreamReader alone reading every token of the same packet: its UTF-8 twin (the reader cannot decode
// Windows-1252 by itself), read from the file and handed to the reader in pieces of the size given (bytes), as the
// data set hands them. The fastest of the sizes is the floor of an open. (Handed the whole file at once the reader
// takes several times as long, and through the file as a QIODevice longer still: neither is a floor.)
void BM_Floor_XmlStreamReaderTokens(benchmark::State& state)
{
    const qsizetype piece = state.range(0);
    for (auto _ : state) {
        QFile f(Data().utf8Path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        QXmlStreamReader xml;
        qsizetype fed = 0;
        // Each call hands over the next slice, and the last one may be shorter: 150,000 bytes in
        // pieces of 65,536 go in as 65,536, 65,536 and 18,928.
        auto feed = [&] {
            const qsizetype n = std::min(piece, bytes.size() - fed);
            xml.addData(bytes.mid(fed, n));
            fed += n;
        };
        feed();
        qint64 tokens = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            // Running out of input in mid-document is a recoverable error: after addData the
            // reader carries on where it stopped. The failed read is not counted as a token. Once
            // nothing is left to feed, the error stays, the loop ends and the check below reports
            // it.
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && fed < bytes.size()) {
                feed();
                continue;
            }
            ++tokens;
        }
        if (xml.hasError())
            state.SkipWithError("the packet is not well formed");
        benchmark::DoNotOptimize(tokens);
    }
    FileCounters(state);
}
BENCHMARK(BM_Floor_XmlStreamReaderTokens)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Writing the bytes of the packet atomically (temporary file, flush, rename).
void BM_Floor_AtomicWriteSameBytes(benchmark::State& state)
{
    // The bytes are loaded before the loop, so only the writing is timed. From the second pass on,
    // the target already exists and is replaced.
    QFile f(Data().path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    const QString target = Data().dir.filePath(QStringLiteral("copy.xml"));
    for (auto _ : state)
        Files::AtomicWrite(target, bytes);
    FileCounters(state);
}
BENCHMARK(BM_Floor_AtomicWriteSameBytes)->Unit(benchmark::kMillisecond);

// ---- the data set -----------------------------------------------------------------------------------------------

void BM_Open(benchmark::State& state)
{
    // A new data set in each pass keeps records of an earlier open from being reused; its
    // construction, Close and destruction are timed as well.
    for (auto _ : state) {
        TClientDataSet ds;
        ds.SetFileName(Data().path);
        ds.Open();
        benchmark::DoNotOptimize(ds.RecordCount());
        ds.Close();
    }
    FileCounters(state);
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_OpenFiltered(benchmark::State& state)
{
    int visible = 0;
    for (auto _ : state) {
        TClientDataSet ds;
        ds.SetFileName(Data().path);
        // With 100,000 rows, iSitId >= 1500 starts at row 20,000, and one row in 50 has iClsSesId
        // 7: rows 20,007 to 99,957, 1,600 in number. The last condition drops about a twelfth of
        // them. With 1,000 rows iSitId ends at 1025, so no row matches.
        ds.SetFilter(QStringLiteral("iClsSesId = 7 AND iSitId >= 1500 AND sValSDesc <> '4'"));
        ds.SetFiltered(true);
        ds.Open();
        visible = ds.RecordCount();
        ds.Close();
    }
    state.counters["visible_rows"] = visible;
    FileCounters(state);
}
BENCHMARK(BM_OpenFiltered)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    TClientDataSet ds;
    ds.SetFileName(Data().path);
    ds.Open();
    const QString target = Data().dir.filePath(QStringLiteral("saved.xml"));
    for (auto _ : state)
        ds.SaveToFile(target);
    // Measured once from the last save. The throughput below still uses the source file's size, so
    // look here for what was really written.
    state.counters["written_MB"] = static_cast<double>(QFile(target).size()) / 1e6;
    FileCounters(state);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

// Building the packet's bytes in memory, without writing them.
void BM_SerializeOnly(benchmark::State& state)
{
    TClientDataSet ds;
    ds.SetFileName(Data().path);
    ds.Open();
    // The layout is derived once, outside the loop, which leaves only Write in the timing.
    TPacketLayout layout = DataPacket::LayoutFor(ds.FieldDefs());
    for (auto _ : state)
        benchmark::DoNotOptimize(DataPacket::Write(layout, ds.FieldDefs(), ds.Store()).size());
    FileCounters(state);
}
BENCHMARK(BM_SerializeOnly)->Unit(benchmark::kMillisecond);

// Keys run from 1 to kRows, exactly the range of iPkId, so each one exists in the packet. Repeats
// are possible, and the fixed seed gives the indexed and unindexed runs the same list.
std::vector<int> Keys()
{
    std::mt19937 rng(7);
    std::vector<int> keys;
    for (int i = 0; i < 1000; ++i)
        keys.push_back(static_cast<int>(rng() % kRows) + 1);
    return keys;
}

void Locates(benchmark::State& state, const QString& index)
{
    TClientDataSet ds;
    ds.SetFileName(Data().path);
    ds.Open();
    // Set before the loop, so the cost of ordering the rows stays out of the Locate times;
    // BM_SetIndexFieldNames measures that.
    ds.SetIndexFieldNames(index);
    const std::vector<int> keys = Keys();
    int found = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter shows the hits of one pass: 1000 means that every key
        // was located.
        found = 0;
        for (int k : keys)
            found += ds.Locate(QStringLiteral("iPkId"), k) ? 1 : 0;
    }
    state.counters["found"] = found;
    // One item is one Locate call; the 1000 must match the number of keys made in Keys().
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_Locate1000_NoIndex(benchmark::State& state) { Locates(state, QString()); }
BENCHMARK(BM_Locate1000_NoIndex)->Unit(benchmark::kMillisecond);

void BM_Locate1000_WithIndex(benchmark::State& state) { Locates(state, QStringLiteral("iPkId")); }
BENCHMARK(BM_Locate1000_WithIndex)->Unit(benchmark::kMillisecond);

// Sorting 100,000 rows by two columns.
void BM_SetIndexFieldNames(benchmark::State& state)
{
    TClientDataSet ds;
    ds.SetFileName(Data().path);
    ds.Open();
    bool flip = false;
    for (auto _ : state) {
        // Alternating the order keeps a pass from asking for the one already in force. The
        // reported time is therefore an average over two different sorts, two columns first and
        // then iPkId, which is the order of the file.
        ds.SetIndexFieldNames(flip ? QStringLiteral("iPkId") : QStringLiteral("sValLDesc;iClsSesMatId"));
        flip = !flip;
    }
}
BENCHMARK(BM_SetIndexFieldNames)->Unit(benchmark::kMillisecond);

// ---- memory -----------------------------------------------------------------------------------------------------

qint64 StatusKb(const char* key)
{
    // A line reads like "VmRSS:   30000 kB": stoll skips the blanks after the key and stops at the
    // unit. The key must include its colon. The result is -1 if the file cannot be opened or has
    // no such line.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::string(key).size()));
    return -1;
}

// Peak resident memory added by opening the file (high-water mark reset first).
void BM_OpenPeakMemory(benchmark::State& state)
{
    // Forces the packet to be generated now; otherwise the buffers used to build it would count as
    // memory of the open.
    Data();
    qint64 extra = 0;
    for (auto _ : state) {
        {
            // The inner block closes the stream, and so flushes the write, before the first
            // reading is taken.
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        const qint64 before = StatusKb("VmRSS:");
        TClientDataSet ds;
        ds.SetFileName(Data().path);
        ds.Open();
        // Peak minus the resident size before the open, in kB, turned into bytes. From 30,000 to
        // 90,000 kB gives 61.44 MB, about 3.1 times a 20 MB file.
        extra = (StatusKb("VmHWM:") - before) * 1024;
        ds.Close();
    }
    state.counters["peak_MB"] = static_cast<double>(extra) / 1e6;
    state.counters["peak_per_file_size"] = static_cast<double>(extra) / static_cast<double>(Data().size);
}
// One pass only: memory the allocator keeps after a first open would already be part of the
// starting value of a second and make its growth look smaller.
BENCHMARK(BM_OpenPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
