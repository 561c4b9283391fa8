#pragma once
// The bare writer of the list report's PDF (bench/BenchListReport.h): the document the PDF export writes, byte for
// byte but its date. The same pages with the same rows, each text object's two frame groups and its line at the
// place the report puts it, spaced to the width the report measured it with, one font with its width table, the
// cross-reference table and the trailer; written to a temporary file beside the target, its data flushed to the
// disk and renamed over the target, as the export saves. What a PDF export cannot avoid, and nothing more: figures
// written with std::to_chars into a buffer that goes out each time it holds 256 KiB, with the C++ library and the
// system's file calls alone, so that a process of its own costs no more than it must; streamed, not held whole,
// since faulting in the whole file's memory would cost the floor more than writing.
//
// The layout is the list report's, as the report engine lays it out on A4 (units of 1/91.63 inch): margins of 40,
// the page header band at 40 (30 high) with the title at 44, the data band (20 high) from 70 with its texts one
// unit below its top, the footer band of 24 at the bottom margin with "Pagina n" two units below its top. A text
// object's line starts 2 units right of its corner and 1 unit below. The widths are those of the machine's Arial
// (Liberation Sans on Debian) at 10 points on a 96 dpi screen, which the report measures each line with.
#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace BenchBare {

class BareWriter {
public:
    static constexpr double kUnitsPerInch = 93.0 / 1.015;
    static constexpr int kPageHeightUnits = 1071;  // A4's 297 mm, rounded to units
    static constexpr int kDataTop = 70, kRowHeight = 20;
    static constexpr int kFooterTop = kPageHeightUnits - 40 - 24;
    static constexpr int kRowsPerPage = (kFooterTop - kDataTop) / kRowHeight;

    static int Pages(int records) { return std::max(1, (records + kRowsPerPage - 1) / kRowsPerPage); }

    // The document of `records` rows into `path`; returns the file's size, or -1.
    long long Write(int records, const char* path)
    {
        m_out.clear();
        m_flushed = 0;
        m_ok = true;
        m_temp = std::string(path) + '.';
        Int(m_temp, getpid());
        m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_fd < 0)
            return -1;
        const int pages = Pages(records);
        m_offsets.assign(6, 0);
        m_objects = 5;
        Put("%PDF-1.3\r\n");
        Object(1, "<<\r\n/Type /Catalog\r\n/Pages 2 0 R\r\n>>");
        std::string kids;
        std::string frames;
        std::string lines;
        std::string text;
        int font = 0, descriptor = 0;
        int row = 1;
        for (int p = 1; p <= pages; ++p) {
            const int page = ++m_objects, contents = ++m_objects, length = ++m_objects;
            // The font's two objects are numbered when the first page writes its first text.
            if (p == 1) {
                font = ++m_objects;
                descriptor = ++m_objects;
            }
            kids += ' ';
            Int(kids, page);
            kids += " 0 R";
            // Every object's frame groups come first, the lines after them, in the objects' order.
            frames.clear();
            lines.clear();
            Line(frames, lines, 40, 44, "Elenco degli alunni");
            for (int k = 0; k < kRowsPerPage && row <= records; ++k, ++row) {
                const int top = kDataTop + kRowHeight * k + 1;
                text.clear();
                Int(text, row);
                Line(frames, lines, 40, top, text);
                text = "Alunno numero ";
                Int(text, row);
                Line(frames, lines, 110, top, text);
                Date(text, 36000 + row % 3000);
                Line(frames, lines, 370, top, text);
                Amount(text, row * 12.345);
                Line(frames, lines, 480, top, text);
            }
            text = "Pagina ";
            Int(text, p);
            Line(frames, lines, 40, kFooterTop + 2, text);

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
            m_out += frames;
            m_out += lines;
            Put("\r\nendstream\r\nendobj\r\n");
            Mark(length);
            Int(m_out, length);
            Put(" 0 obj\r\n");
            Int(m_out, static_cast<long long>(frames.size() + lines.size()));
            Put("\r\nendobj\r\n");
            Spill();
        }
        std::string tree = "<<\r\n/Type /Pages\r\n/Count ";
        Int(tree, pages);
        tree += "\r\n/MediaBox [0 0 595.2756 841.8898]\r\n/Kids [" + kids.substr(kids.empty() ? 0 : 1) +
                "]\r\n/Resources 5 0 R\r\n>>";
        Object(2, tree);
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
            Int(widths, kPdfWidths[static_cast<size_t>(c - 32)]);
        }
        widths += "]\r\n/FontDescriptor ";
        Int(widths, descriptor);
        widths += " 0 R\r\n>>";
        Object(font, widths);
        Object(descriptor, "<<\r\n/Type /FontDescriptor\r\n/FontName /Arial\r\n/Flags 32\r\n/FontBBox [-250 -144 "
                           "1296 864]\r\n/Ascent 864\r\n/Descent -144\r\n/CapHeight 864\r\n/AvgWidth 576\r\n"
                           "/MaxWidth 1296\r\n/StemV 0\r\n/ItalicAngle 0\r\n>>");
        Object(3, "<<\r\n/Author ()\r\n/CreationDate (D:20261213060000+00'00')\r\n/Keywords ()\r\n/Creator "
                  "(ZuvaDaduri)\r\n/Title ()\r\n/Producer (ZeZAExportFilters V1.25 for ZuvaDaduri)\r\n>>");
        const size_t xref = Offset();
        Put("xref\r\n0 ");
        Int(m_out, m_objects + 1);
        Put("\r\n0000000000 65535 f\r\n");
        char entry[24];
        for (int n = 1; n <= m_objects; ++n) {
            std::snprintf(entry, sizeof entry, "%.10lld 00000 n\r\n", static_cast<long long>(m_offsets[n]));
            m_out.append(entry, 20);
            Spill();
        }
        Put("trailer\r\n<<\r\n/Root 1 0 R\r\n/Info 3 0 R\r\n/Size ");
        Int(m_out, m_objects + 1);
        Put("\r\n>>\r\nstartxref\r\n");
        Int(m_out, static_cast<long long>(xref));
        Put("\r\n%%EOF");

        const long long size = static_cast<long long>(Offset());
        return Flush() && Commit(path) ? size : -1;
    }

private:
    // The PDF font's widths from byte 32 to 255 (thousandths of the size), as the export writes them for Arial.
    static constexpr std::array<short, 224> kPdfWidths = {
        278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556, 556, 556, 556,
        556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667,
        556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, 333, 556,
        556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722,
        500, 500, 500, 334, 260, 334, 584, 750, 556, 750, 222, 556, 333, 1000, 556, 556, 333, 1000, 667, 333, 1000,
        750, 611, 750, 750, 222, 222, 333, 333, 350, 556, 1000, 333, 1000, 500, 333, 944, 750, 500, 667, 278, 333,
        556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 552, 400, 549, 333, 333, 333, 576, 537, 333,
        333, 333, 365, 556, 834, 834, 834, 611, 667, 667, 667, 667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278,
        278, 278, 722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611, 556, 556, 556, 556,
        556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278, 556, 556, 556, 556, 556, 556, 556, 549, 611, 556,
        556, 556, 556, 500, 556, 500};
    // The screen's advance of each character from 32 to 126, in pixels, that a line's measured width sums.
    static constexpr std::array<signed char, 95> kPixels = {
        4, 4, 5, 7, 7, 12, 9, 2, 4, 4, 5, 8, 4, 4, 4, 4, 7, 7, 7, 7, 7, 7, 7, 7, 7,  7, 4, 4, 8, 8, 8, 7,
        13, 9, 9, 9, 9, 9, 8, 10, 9, 4, 7, 9, 7, 11, 9, 10, 9, 10, 9, 9, 8, 9, 9, 12, 9, 9, 8, 4, 4, 4, 6, 7,
        4, 7, 7, 7, 7, 7, 4, 7, 7, 3, 3, 7, 3, 11, 7, 7, 7, 7, 4, 7, 4, 7, 7, 9, 7, 7, 7, 4, 3, 4, 8};
    static constexpr int kLineHeightPixels = 15;
    static constexpr const char* kFrameGroup = "q\r0 w\r\r0.7858 w 0.0000 0.0000 0.0000 RG\rQ\r\n";

    void Put(const char* s) { m_out += s; }
    size_t Offset() const { return m_flushed + m_out.size(); }
    bool Flush()
    {
        const char* p = m_out.data();
        size_t left = m_out.size();
        while (m_ok && left > 0) {
            const ssize_t n = ::write(m_fd, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            m_ok = n > 0;
            if (m_ok) {
                p += n;
                left -= static_cast<size_t>(n);
            }
        }
        m_flushed += m_out.size();
        m_out.clear();
        return m_ok;
    }
    void Spill()
    {
        if (m_out.size() >= 256 * 1024)
            Flush();
    }
    // The data on the disk, then the name: the old file or the new one, never a torn one.
    bool Commit(const char* path)
    {
        const bool synced = m_ok && ::fdatasync(m_fd) == 0;
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (synced && closed && std::rename(m_temp.c_str(), path) == 0)
            return true;
        ::unlink(m_temp.c_str());
        return false;
    }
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
        m_offsets[static_cast<size_t>(n)] = Offset();
    }
    void Object(int n, const std::string& body)
    {
        Mark(n);
        Int(m_out, n);
        m_out += " 0 obj\r\n";
        m_out += body;
        m_out += "\r\nendobj\r\n";
    }
    static double Points(double units) { return units * 72.0 / kUnitsPerInch; }
    // A text object with its corner at (`left`, `top`) holding one line: its two frame groups (no sides set) and
    // its line, spaced from the widths of the font's table to the width the report measured.
    static void Line(std::string& frames, std::string& o, int left, int top, const std::string& text)
    {
        frames += kFrameGroup;
        frames += kFrameGroup;
        long long sum = 0;
        int pixels = 0;
        for (char c : text) {
            const auto u = static_cast<unsigned char>(c);
            sum += kPdfWidths[u - 32];
            pixels += kPixels[u - 32];
        }
        const double spacing = (pixels * 72.0 / 96 - double(sum) * 10 / 1000.0) / static_cast<double>(text.size());
        o += "BT\r0.0000 0.0000 0.0000 rg\r/F0 10 Tf\r";
        if (std::fabs(spacing) >= 0.00005) {
            Real(o, spacing);
            o += " Tc\r";
        }
        Real(o, Points(left + 2));
        o += ' ';
        Real(o, (2970 * 72.0 / 254.0 - Points(top + 1)) - kLineHeightPixels * 72.0 / 96 + 3);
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
    // #,##0.00 with the Italian separators, rounded as the report rounds: the value's 18 significant digits, then a
    // half away from zero at the cents (so 1000204.24499999999534 shows 1.000.204,25).
    static void Amount(std::string& out, double v)
    {
        char buf[32];
        const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 17).ptr;
        int exp10 = 0;
        std::from_chars(buf + (buf[20] == '+' ? 21 : 20), end, exp10);  // d.ddddddddddddddddde[+-]xx
        const int keep = std::min(exp10 + 3, 18);
        long long cents = 0;
        for (int i = 0; i < keep; ++i)
            cents = cents * 10 + (buf[i == 0 ? 0 : i + 1] - '0');
        if (keep < 18 && buf[keep + 1] >= '5')
            ++cents;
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
    size_t m_flushed = 0;
    std::string m_temp;
    int m_fd = -1;
    bool m_ok = true;
    std::vector<size_t> m_offsets;
    int m_objects = 5;
};

}  // namespace BenchBare
