// The list report of the building benchmark (a page header, one master band of four text objects, a page footer
// "Pagina [PAGE#]") over 10,000 and 100,000 records, built and exported to a PDF file in one run, beside two
// yardsticks measured in the same run: a bare writer of the same document and the peer engine's figures.
// The bare writer writes the same text runs at the same positions, with the two frame groups of every text object,
// the pages, their content streams, one font with its width table, the cross-reference table and the trailer,
// with std::to_chars into one buffer, and the buffer to a file: the bytes a PDF export cannot avoid.
// Targets: 10,000 records at most 5 times the bare writer (x_bare) and at least 80 times faster than the peer's
// 13.2 s (x_peer); 100,000 records at most 6 times the bare writer; peak memory not above today's. The ratios
// are of processor time (this process, all threads, the kernel's writing included), so that a loaded machine
// does not blur them, and of the median run on each side (each side's first run also pays for growing its
// memory); x_bare_wall is the same ratio of elapsed time. Counters: us_per_record, peak_MB (rise of the resident
// high-water mark, reset before each size), file_MB, pages, bare_ms (processor time), bare_file_MB, x_bare,
// x_bare_wall and x_peer.
#include "bench/BenchListReport.h"
#include "bench/BenchSmoke.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/export/core/ZeZA_E_PDF.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Processor time of the whole process, in nanoseconds.
qint64 CpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The middle of the runs' times (the mean of the middle two for an even count).
double Median(std::vector<qint64> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? static_cast<double>(v[m]) : (static_cast<double>(v[m - 1]) + static_cast<double>(v[m])) / 2;
}

// The peer engine's build and PDF export of the same report on this machine, in seconds (given, not run here).
double PeerSeconds(int records) { return records >= 100000 ? 184.0 : records >= 10000 ? 13.2 : 1.45; }

class BareWriter {
public:
    // The document of `records` rows over `pages` pages into `path`; returns the file's size.
    qint64 Write(int records, int pages, const QString& path)
    {
        m_out.clear();
        m_offsets.assign(6, 0);
        m_objects = 5;
        Put("%PDF-1.3\r\n");
        Object(1, "<<\r\n/Type /Catalog\r\n/Pages 2 0 R\r\n>>");
        const int perPage = std::max(1, (records + pages - 1) / std::max(1, pages));
        std::string kids;
        std::string content;
        std::string text;
        const double pageHeight = 841.8898;
        int row = 1;
        for (int p = 1; p <= pages; ++p) {
            const int page = ++m_objects, contents = ++m_objects, length = ++m_objects;
            kids += ' ';
            Int(kids, page);
            kids += " 0 R";
            content.clear();
            Line(content, 40, pageHeight - 44, 450, "Elenco degli alunni");
            for (int k = 0; k < perPage && row <= records; ++k, ++row) {
                const double y = pageHeight - (101 + 20.0 * k) * 0.75;
                text.clear();
                Int(text, row);
                Line(content, 30, y, 45, text);
                text = "Alunno numero ";
                Int(text, row);
                Line(content, 82.5, y, 187.5, text);
                Date(text, 36000 + row % 3000);
                Line(content, 277.5, y, 75, text);
                Amount(text, row * 12.345);
                Line(content, 360, y, 112.5, text);
            }
            text = "Pagina ";
            Int(text, p);
            Line(content, 30, pageHeight - 1002 * 0.75, 150, text);

            Mark(page);
            Int(m_out, page);
            Put(" 0 obj\r\n<<\r\n/Type /Page\r\n/MediaBox [0 0 595.2756 841.8898]\r\n/Parent 2 0 R\r\n/Contents ");
            Int(m_out, contents);
            Put(" 0 R\r\n>>\r\nendobj\r\n");
            Mark(contents);
            Int(m_out, contents);
            Put(" 0 obj\r\n<< /Length ");
            Int(m_out, length);
            Put(" 0 R >>\r\nstream\r\n");
            m_out += content;
            Put("\r\nendstream\r\nendobj\r\n");
            Mark(length);
            Int(m_out, length);
            Put(" 0 obj\r\n");
            Int(m_out, static_cast<long long>(content.size()));
            Put("\r\nendobj\r\n");
        }
        std::string tree = "<<\r\n/Type /Pages\r\n/Count ";
        Int(tree, pages);
        tree += "\r\n/MediaBox [0 0 595.2756 841.8898]\r\n/Kids [" + kids.substr(kids.empty() ? 0 : 1) +
                "]\r\n/Resources 5 0 R\r\n>>";
        Object(2, tree);
        const int font = ++m_objects, descriptor = ++m_objects;
        std::string resources = "<<\r\n/Font <<\r\n/F0 ";
        Int(resources, font);
        resources += " 0 R\r\n>>\r\n/ProcSet 4 0 R\r\n>>";
        Object(5, resources);
        Object(4, "[/PDF /Text /ImageC]");
        std::string widths = "<<\r\n/Type /Font\r\n/Subtype /TrueType\r\n/Name /F0\r\n/BaseFont /Arial\r\n"
                             "/Encoding /WinAnsiEncoding\r\n/FirstChar 32\r\n/LastChar 255\r\n/Widths [";
        for (int c = 32; c < 256; ++c) {
            if (c > 32)
                widths += ' ';
            Int(widths, Width(c));
        }
        widths += "]\r\n/FontDescriptor ";
        Int(widths, descriptor);
        widths += " 0 R\r\n>>";
        Object(font, widths);
        Object(descriptor, "<<\r\n/Type /FontDescriptor\r\n/FontName /Arial\r\n/Flags 32\r\n/FontBBox [-250 -216 "
                           "1000 864]\r\n/Ascent 864\r\n/Descent -216\r\n/CapHeight 864\r\n/AvgWidth 432\r\n"
                           "/MaxWidth 1440\r\n/StemV 0\r\n/ItalicAngle 0\r\n>>");
        Object(3, "<<\r\n/Author ()\r\n/CreationDate (D:20261213060000+00'00')\r\n/Keywords ()\r\n/Creator "
                  "(ZuvaDaduri)\r\n/Title ()\r\n/Producer (ZeZAExportFilters V1.25 for ZuvaDaduri)\r\n>>");
        const size_t xref = m_out.size();
        Put("xref\r\n0 ");
        Int(m_out, m_objects + 1);
        Put("\r\n0000000000 65535 f\r\n");
        char entry[24];
        for (int n = 1; n <= m_objects; ++n) {
            std::snprintf(entry, sizeof entry, "%.10lld 00000 n\r\n", static_cast<long long>(m_offsets[n]));
            m_out.append(entry, 20);
        }
        Put("trailer\r\n<<\r\n/Root 1 0 R\r\n/Info 3 0 R\r\n/Size ");
        Int(m_out, m_objects + 1);
        Put("\r\n>>\r\nstartxref\r\n");
        Int(m_out, static_cast<long long>(xref));
        Put("\r\n%%EOF");

        std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
        if (!f)
            return -1;
        const bool ok = std::fwrite(m_out.data(), 1, m_out.size(), f) == m_out.size();
        std::fclose(f);
        return ok ? static_cast<qint64>(m_out.size()) : -1;
    }

private:
    static int Width(int c) { return c == ' ' ? 278 : c >= '0' && c <= '9' ? 556 : 500; }
    void Put(const char* s) { m_out += s; }
    static void Int(std::string& out, long long v)
    {
        char buf[24];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
    static void Real(std::string& out, double v)
    {
        char buf[48];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4).ptr);
    }
    void Mark(int n)
    {
        if (static_cast<size_t>(n) >= m_offsets.size())
            m_offsets.resize(static_cast<size_t>(n) + 1, 0);
        m_offsets[static_cast<size_t>(n)] = m_out.size();
    }
    void Object(int n, const std::string& body)
    {
        Mark(n);
        Int(m_out, n);
        m_out += " 0 obj\r\n";
        m_out += body;
        m_out += "\r\nendobj\r\n";
    }
    // The two frame groups of a text object (no sides set) and its line of text, spaced to its measured width.
    static void Line(std::string& o, double x, double y, double width, const std::string& text)
    {
        for (int group = 0; group < 2; ++group)
            o += "q\r0 w\r\r1.0000 w 0.0000 0.0000 0.0000 RG\rQ\r\n";
        long long sum = 0;
        for (char c : text)
            sum += Width(static_cast<unsigned char>(c));
        const double spacing = (width - sum * 10 / 1000.0) / static_cast<double>(text.size());
        o += "BT\r0.0000 0.0000 0.0000 rg\r/F0 10 Tf\r";
        Real(o, spacing);
        o += " Tc\r";
        Real(o, x);
        o += ' ';
        Real(o, y - 13.5 + 3);
        o += " Td (";
        o += text;
        o += ") Tj\rET\r\n";
    }
    // dd/mm/yyyy of a day number counted from 30 December 1899.
    static void Date(std::string& out, int days)
    {
        long long z = days - 25569 + 719468;  // days since 1 March 0000, civil calendar
        const long long era = z / 146097;
        const long long doe = z - era * 146097;
        const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const long long mp = (5 * doy + 2) / 153;
        const long long d = doy - (153 * mp + 2) / 5 + 1;
        const long long m = mp < 10 ? mp + 3 : mp - 9;
        const long long year = yoe + era * 400 + (m <= 2 ? 1 : 0);
        char buf[48];
        std::snprintf(buf, sizeof buf, "%02lld/%02lld/%04lld", d, m, year);
        out = buf;
    }
    // #,##0.00 with the Italian separators.
    static void Amount(std::string& out, double v)
    {
        const long long cents = static_cast<long long>(v * 100 + 0.5);
        std::string whole;
        Int(whole, cents / 100);
        out.clear();
        for (size_t i = 0; i < whole.size(); ++i) {
            if (i > 0 && (whole.size() - i) % 3 == 0)
                out += '.';
            out += whole[i];
        }
        out += ',';
        out += static_cast<char>('0' + cents % 100 / 10);
        out += static_cast<char>('0' + cents % 10);
    }

    std::string m_out;
    std::vector<size_t> m_offsets;
    int m_objects = 5;
};

void BM_BuildAndExportPdf(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    frEngineStart();
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("list.pdf"));
        BenchList::ListReport list(records);
        TZezaPDFExport filter;
        filter.ShowDialog = false;
        double peak = 0;
        QElapsedTimer clock;
        std::vector<qint64> ownNs, ownCpuNs;
        for (auto _ : state) {
            state.PauseTiming();
            list.report->EMFPages->Clear();
            BenchList::PeakMemory memory;
            state.ResumeTiming();
            clock.start();
            const qint64 cpu = CpuNs();
            if (!list.report->PrepareReport())
                state.SkipWithError("the build failed");
            list.report->ExportTo(&filter, file);
            ownCpuNs.push_back(CpuNs() - cpu);
            ownNs.push_back(clock.nsecsElapsed());
            state.PauseTiming();
            peak = std::max(peak, memory.RiseMB());
            state.ResumeTiming();
        }
        const int pages = list.report->EMFPages->Count();
        // The bare writer of the same document, three times, in the same run.
        const QString bareFile = dir.filePath(QStringLiteral("bare.pdf"));
        BareWriter bare;
        std::vector<qint64> bareNs, bareCpuNs;
        qint64 bareBytes = 0;
        for (int i = 0; i < 3; ++i) {
            clock.start();
            const qint64 cpu = CpuNs();
            bareBytes = bare.Write(records, pages, bareFile);
            bareCpuNs.push_back(CpuNs() - cpu);
            bareNs.push_back(clock.nsecsElapsed());
        }
        if (bareBytes < 0)
            state.SkipWithError("the bare writer failed");
        const double ownCpuSeconds = Median(ownCpuNs) / 1e9;
        // TERVALIS_KEEP_PDF=folder keeps the file of each size for a look (list-<records>.pdf).
        const QString keep = qEnvironmentVariable("TERVALIS_KEEP_PDF");
        if (!keep.isEmpty()) {
            QFile::remove(QDir(keep).filePath(QStringLiteral("list-%1.pdf").arg(records)));
            QFile::copy(file, QDir(keep).filePath(QStringLiteral("list-%1.pdf").arg(records)));
        }
        state.counters["pages"] = pages;
        state.counters["peak_MB"] = peak;
        state.counters["file_MB"] = static_cast<double>(QFileInfo(file).size()) / (1024.0 * 1024.0);
        state.counters["bare_ms"] = Median(bareCpuNs) / 1e6;
        state.counters["bare_file_MB"] = static_cast<double>(bareBytes) / (1024.0 * 1024.0);
        state.counters["x_bare"] = Median(ownCpuNs) / Median(bareCpuNs);
        state.counters["x_bare_wall"] = Median(ownNs) / Median(bareNs);
        state.counters["x_peer"] = PeerSeconds(records) / ownCpuSeconds;
        state.counters["us_per_record"] = benchmark::Counter(static_cast<double>(records) * state.iterations(),
                                                             benchmark::Counter::kIsRate |
                                                                 benchmark::Counter::kInvert);
    }
    frEngineStop();
}

}  // namespace

BENCHMARK(BM_BuildAndExportPdf)
    ->Arg(BenchSmoke::Size(10000, 100))
    ->Arg(BenchSmoke::Size(100000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchSmoke::Size(3, 1));

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
