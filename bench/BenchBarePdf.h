#pragma once
// The bare writer of the list report's PDF (bench/BenchListReport.h): the same text runs at the same positions, with
// the two frame groups of every text object, the pages, their content streams, one font with its width table, the
// cross-reference table and the trailer, with std::to_chars into a buffer written out each time it holds 256 KiB:
// the bytes a PDF export cannot avoid. The C++ library alone, so that a process of its own costs no more than it
// must; streamed, not held whole, since faulting in the whole file's memory would cost the floor more than writing.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace BenchBare {

class BareWriter {
public:
    // The document of `records` rows over `pages` pages into `path`; returns the file's size, or -1.
    long long Write(int records, int pages, const char* path)
    {
        m_out.clear();
        m_flushed = 0;
        m_ok = true;
        m_file = std::fopen(path, "wb");
        if (!m_file)
            return -1;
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
            Spill();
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
        const bool ok = Flush();
        const bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        return ok && closed ? size : -1;
    }

private:
    static int Width(int c) { return c == ' ' ? 278 : c >= '0' && c <= '9' ? 556 : 500; }
    void Put(const char* s) { m_out += s; }
    size_t Offset() const { return m_flushed + m_out.size(); }
    bool Flush()
    {
        m_ok = m_ok && std::fwrite(m_out.data(), 1, m_out.size(), m_file) == m_out.size();
        m_flushed += m_out.size();
        m_out.clear();
        return m_ok;
    }
    void Spill()
    {
        if (m_out.size() >= 256 * 1024)
            Flush();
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
    size_t m_flushed = 0;
    std::FILE* m_file = nullptr;
    bool m_ok = true;
    std::vector<size_t> m_offsets;
    int m_objects = 5;
};

}  // namespace BenchBare
