/*
 * Writes a PDF 1.3 file from front to back. The constructor puts out the header and the catalog; a
 * page's drawing is gathered in memory, and EndPage writes it out with its images; End then writes
 * what is complete only at the close, such as page tree, resources and fonts, and the
 * cross-reference table. Objects 1 to 5 have fixed numbers, so others can refer to them before
 * they are written. Drawing belongs between BeginPage and EndPage, and End comes last, once. FlipY
 * turns tops into PDF's upward axis.
 */
#include "report/export/core/ZeZA_E_PDFDocument.h"

#include <QImage>

#include <array>
#include <cmath>
#include <cstring>

using namespace ZezaPdf;

namespace {
// The byte an ASCII character shows as in a literal string (a control character as a blank), with the top bit set
// when it takes a backslash before it.
constexpr std::array<unsigned char, 128> kAsciiShown = [] {
    std::array<unsigned char, 128> shown{};
    for (int u = 0; u < 128; ++u) {
        const int c = u < 32 ? ' ' : u;
        // A bracket such as '(' (0x28) is stored as 0xA8: WriteText gets the byte back with & 0x7F
        // and the number of backslashes with >> 7.
        shown[static_cast<size_t>(u)] = static_cast<unsigned char>(c | (c == '\\' || c == '(' || c == ')' ? 0x80 : 0));
    }
    return shown;
}();
}  // namespace

// A font used so far, held by pointer in m_fonts so that m_lastFont stays valid while the vector
// grows. Its resource number is its index there and the number after /F in page content.
struct TZezaPdfDocument::Font {
    QString key;
    int resource = 0;
    TZezaFontMetrics metrics;
    // Underline and strike-out at the size of the last decorated line: the metrics hold them for the size the font
    // was first used at.
    int linesSize = -1;
    TZezaFontLines lines;
};

TZezaPdfDocument::TZezaPdfDocument(QIODevice* out) : m_file(out)
{
    m_file.SetObjectCounter(5);
    m_file.Write(QByteArrayLiteral("%PDF-1.3\r\n"));
    m_file.WriteObject(1, QByteArrayLiteral("/Type /Catalog\r\n/Pages 2 0 R"));
    m_content.reserve(64 * 1024);
    m_lastLines.reserve(64 * 1024);
}

TZezaPdfDocument::~TZezaPdfDocument() = default;

// Empties the buffers and reserves three object numbers: the page, its content stream and the
// stream's length. EndPage must have run for the page before, whose unwritten content would
// otherwise be dropped here while its number stays in the page list.
void TZezaPdfDocument::BeginPage(double width, double height)
{
    m_pageWidth = width;
    m_pageHeight = height;
    m_pendingImages.clear();
    // Emptied, not freed: the next page reuses the buffers' memory.
    m_content.resize(0);
    m_lastLines.resize(0);
    m_imageBuffer.resize(0);
    m_pageObject = m_file.NextObject();
    m_contentsObject = m_file.NextObject();
    m_lengthObject = m_file.NextObject();
    m_pageList.append(' ');
    AppendInt(m_pageList, m_pageObject);
    m_pageList.append(" 0 R");
    m_inPage = true;
}

// Keeps two ready-made pieces for the current frame: m_frameSetting, which sets width and colour,
// and m_frameGroup, the full group of a box without sides. Callers must come through here before
// using either. A black frame of width 1 gives 1.0000 w 0.0000 0.0000 0.0000 RG.
void TZezaPdfDocument::FrameSetting(const TZezaPdfBox& box)
{
    // Objects of a page mostly share their frame's width and colour: their setting is made once.
    if (box.FrameWidth != m_frameWidth || box.FrameColor != m_frameColor || m_frameSetting.isEmpty()) {
        m_frameWidth = box.FrameWidth;
        m_frameColor = box.FrameColor;
        m_frameSetting.clear();
        Put(m_frameSetting, '\r');
        AppendReal(m_frameSetting, box.FrameWidth);
        Put(m_frameSetting, " w ");
        Put(m_frameSetting, Components(box.FrameColor));
        Put(m_frameSetting, " RG");
        m_frameGroup.clear();
        Put(m_frameGroup, "q\r0 w\r");
        Put(m_frameGroup, m_frameSetting);
        Put(m_frameGroup, "\rQ\r\n");
    }
}

// Appends one group with the frame's sides. With `open` it starts its own q; without, it continues
// a group the caller has begun; both ways it writes the closing Q. The side bits are 8 top, 1
// right, 2 bottom and 4 left; y is the upper edge and y - h the lower.
void TZezaPdfDocument::FrameLines(const TZezaPdfBox& box, bool open)
{
    QByteArray& o = m_content;
    const double x = box.Left, y = FlipY(box.Top), w = box.Width, h = box.Height;
    FrameSetting(box);
    const int sides = box.FrameSides & 15;
    // Most objects have no sides: their group is the same bytes object after object.
    if (open && sides == 0) {
        Put(o, m_frameGroup);
        return;
    }
    // The whole group at once: the setting, at most four sides and the group's end.
    char* p = Room(o, m_frameSetting.size() + 4 * (4 * kRealChars + 16) + 16);
    if (open)
        p = Copy(p, "q\r0 w\r");
    p = Copy(p, m_frameSetting);
    if (sides == 15) {
        *p++ = '\r';
        p = WriteReal(p, x);
        *p++ = ' ';
        p = WriteReal(p, y - h);
        *p++ = ' ';
        p = WriteReal(p, w);
        *p++ = ' ';
        p = WriteReal(p, h);
        p = Copy(p, " re\rS\r");
    } else {
        // A side takes four numbers and eleven bytes of separators and operators, within the 4 *
        // kRealChars + 16 reserved for it.
        auto line = [&](double x1, double y1, double x2, double y2) {
            *p++ = '\r';
            p = WriteReal(p, x1);
            *p++ = ' ';
            p = WriteReal(p, y1);
            p = Copy(p, " m ");
            p = WriteReal(p, x2);
            *p++ = ' ';
            p = WriteReal(p, y2);
            p = Copy(p, " l S\r");
        };
        if (sides & 8)
            line(x, y, x + w, y);
        if (sides & 1)
            line(x + w, y, x + w, y - h);
        if (sides & 2)
            line(x + w, y - h, x, y - h);
        if (sides & 4)
            line(x, y - h, x, y);
    }
    p = Copy(p, "\rQ\r\n");
    Close(o, p);
}

void TZezaPdfDocument::FillAndFrame(const TZezaPdfBox& box)
{
    QByteArray& o = m_content;
    if (box.FillColor != clNone) {
        const double y = FlipY(box.Top);
        Put(o, "q\r");
        Put(o, Components(box.FillColor));
        Put(o, " rg\r");
        AppendReal(o, box.Left);
        Put(o, ' ');
        AppendReal(o, y - box.Height);
        Put(o, ' ');
        AppendReal(o, box.Width);
        Put(o, ' ');
        AppendReal(o, box.Height);
        Put(o, " re f");
        // The q opened above is closed by FrameLines; the carriage return that starts the frame
        // setting parts it from the f operator.
        FrameLines(box, false);
    } else {
        FrameLines(box, true);
    }
}

void TZezaPdfDocument::FrameOnly(const TZezaPdfBox& box) { FrameLines(box, true); }

void TZezaPdfDocument::FramedBox(const TZezaPdfBox& box)
{
    if (box.FillColor != clNone || (box.FrameSides & 15) != 0) {
        FillAndFrame(box);
        FrameOnly(box);
        return;
    }
    // Most boxes: neither fill nor sides, the same two groups box after box.
    FrameSetting(box);
    const qsizetype n = m_frameGroup.size();
    char* p = Room(m_content, 2 * n);
    p = Copy(p, m_frameGroup);
    Close(m_content, Copy(p, m_frameGroup));
}

// Tries the colour used last, then the table of colours met so far, and formats a colour only when
// it is new. The returned reference is to m_recentColorBytes, whose content changes with the next
// different colour.
const QByteArray& TZezaPdfDocument::Components(TColor color)
{
    if (color == m_recentColor && !m_recentColorBytes.isEmpty())
        return m_recentColorBytes;
    auto it = m_colorBytes.find(color);
    if (it == m_colorBytes.end())
        it = m_colorBytes.insert(color, ColorComponents(color));
    m_recentColor = color;
    m_recentColorBytes = *it;
    return m_recentColorBytes;
}

// Builds the whole image object in m_imageBuffer and returns the index that names it after /Img.
// Its place in the file is not known before EndPage, so the offset within the buffer is noted
// instead. Without `jpeg`, `data` must be three bytes per pixel with no gaps between rows, as
// RgbSamples gives.
int TZezaPdfDocument::AddImage(int width, int height, const QByteArray& data, bool jpeg, int nameIndex)
{
    const int n = m_file.NextObject();
    const int index = static_cast<int>(m_images.size());
    m_images.push_back({n, nameIndex});
    m_pendingImages.emplace_back(m_imageBuffer.size(), n);
    QByteArray& o = m_imageBuffer;
    AppendInt(o, n);
    Put(o, " 0 obj\r\n<< /Type/XObject/Subtype/Image/Name/Img");
    AppendInt(o, index);
    Put(o, "/Width ");
    AppendInt(o, width);
    Put(o, "/Height ");
    AppendInt(o, height);
    Put(o, "/BitsPerComponent 8/ColorSpace/DeviceRGB");
    if (jpeg)
        Put(o, "/Filter/DCTDecode");
    Put(o, "/Length ");
    AppendInt(o, data.size());
    Put(o, "\r\n>>\r\nstream\r\n");
    Put(o, data);
    Put(o, "\r\nendstream\r\nendobj\r\n");
    return index;
}

// The list covers the whole document, so a picture from an earlier page is found too; among
// several with the same name index the first one counts.
int TZezaPdfDocument::FindImage(int nameIndex) const
{
    for (size_t i = 0; i < m_images.size(); ++i)
        if (m_images[i].nameIndex == nameIndex)
            return static_cast<int>(i);
    return -1;
}

// PDF draws an image into a unit square, so the matrix scales it to width and height and moves its
// lower left corner into place. If FlipY(top) gives 742 and the height is 50, that corner lies at
// 692.
void TZezaPdfDocument::PlaceImage(int index, double left, double top, double width, double height)
{
    QByteArray& o = m_content;
    o.append("q\r");
    AppendReal(o, width);
    o.append(" 0 0 ");
    AppendReal(o, height);
    o.append(' ');
    AppendReal(o, left);
    o.append(' ');
    AppendReal(o, FlipY(top) - height);
    o.append(" cm\r/Img");
    AppendInt(o, index);
    o.append(" Do\rQ\r\n");
}

TZezaPdfDocument::Font& TZezaPdfDocument::FontFor(const TZezaPdfFont& font)
{
    // Consecutive lines mostly share their font: no key is built for them.
    if (m_lastFont && (m_lastFontInfo.Style & 3) == (font.Style & 3) && m_lastFontInfo.Size == font.Size
        && m_lastFontInfo.Charset == font.Charset
        && ((m_lastFontInfo.Name.constData() == font.Name.constData()
             && m_lastFontInfo.Name.size() == font.Name.size())
            || m_lastFontInfo.Name == font.Name))
        return *m_lastFont;
    // The key is made from name and style, not size or charset: one font resource serves different
    // sizes, with the metrics made for the size and charset that came first.
    const QString key = ZezaFontKey(font.Name, font.Style);
    auto it = m_fontIndex.constFind(key);
    Font* f;
    if (it != m_fontIndex.constEnd()) {
        f = m_fonts[static_cast<size_t>(*it)].get();
    } else {
        auto made = std::make_unique<Font>();
        made->key = key;
        made->resource = static_cast<int>(m_fonts.size());
        made->metrics = ZezaMakeFontMetrics(font.Name, font.Size, font.Style, font.Charset);
        made->metrics.FontObject = m_file.NextObject();
        made->metrics.DescriptorObject = m_file.NextObject();
        m_fontIndex.insert(key, static_cast<int>(m_fonts.size()));
        m_fonts.push_back(std::move(made));
        f = m_fonts.back().get();
    }
    m_lastFont = f;
    m_lastFontInfo = font;
    return *f;
}

// Writes one line as a text object whose characters are spaced to fill line.Width. The font's
// widths give the natural length, Tc spreads the difference over the characters, and underline and
// strike-out follow ET as stroked lines. m_linesLast chooses the buffer.
void TZezaPdfDocument::WriteText(const TZezaPdfText& line, QStringView text, const TZezaPdfFont& font)
{
    Font& f = FontFor(font);
    const int resource = f.resource;
    const double x = line.Left, y = FlipY(line.Top), h = line.Height;

    // An ASCII line is its own bytes (controls shown as blanks): measured and escaped from the text itself in one
    // pass into m_escaped; any other goes through the encoder first.
    const qsizetype length = text.size();
    if (m_escaped.size() < 2 * length)
        m_escaped.resize(2 * length);
    const char16_t* units = reinterpret_cast<const char16_t*>(text.data());
    char* shown = m_escaped.data();
    char* e = shown;
    qint64 sum = 0;
    bool ascii = true;
    const int* widths = f.metrics.Widths.data();  // from byte 32: every byte shown is 32 or more
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t u = units[i];
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        const unsigned shownAs = kAsciiShown[u];
        const unsigned c = shownAs & 0x7F;
        sum += widths[c - 32];
        // The backslash goes in every time and stays only before a byte that takes it.
        *e = '\\';
        // For '(' the step is 1 and the backslash stays; for 'A' it is 0 and the letter overwrites
        // it.
        e += shownAs >> 7;
        *e++ = static_cast<char>(c);
    }
    qsizetype count = length;
    if (!ascii) {
        ShowBytes(text, m_showBytes);
        count = m_showBytes.size();
        sum = 0;
        for (char c : std::as_const(m_showBytes))
            sum += f.metrics.Widths[static_cast<unsigned char>(c) - 32];
    }
    double spacing = line.Width - double(sum) * font.Size / 1000.0;
    const bool spaced = count > 0 && std::fabs(spacing / count) >= 0.00005;

    // Lines mostly share colour, font and size: their opening is made once.
    if (font.Color != m_lastColor || m_lastColorBytes.isEmpty() || resource != m_openingResource
        || font.Size != m_openingSize || m_opening.isEmpty()) {
        m_lastColor = font.Color;
        // A copy, because frames may change the bytes behind Components before a later line of
        // this colour draws its underline.
        m_lastColorBytes = Components(font.Color);
        m_openingResource = resource;
        m_openingSize = font.Size;
        m_opening.clear();
        Put(m_opening, "BT\r");
        Put(m_opening, m_lastColorBytes);
        Put(m_opening, " rg\r/F");
        AppendInt(m_opening, resource);
        Put(m_opening, ' ');
        AppendInt(m_opening, font.Size);
        Put(m_opening, " Tf\r");
    }
    QByteArray& o = m_linesLast ? m_lastLines : m_content;
    // Escaped, a byte takes two at most.
    char* p = Room(o, m_opening.size() + 3 * kRealChars + 2 * count + 32);
    p = Copy(p, m_opening);
    if (spaced) {
        p = WriteReal(p, spacing / count);
        p = Copy(p, " Tc\r");
    }
    p = m_lineLefts.Write(p, x);
    *p++ = ' ';
    // The baseline is 3 points above the line's lower edge: y 700 and height 12 give 691.
    p = m_lineBaseline.Write(p, y - h + 3);
    p = Copy(p, " Td (");
    if (ascii)
        p = Copy(p, shown, e - shown);
    else
        p = WriteEscaped(p, m_showBytes.constData(), count);
    p = Copy(p, ") Tj\rET");
    // Most lines are neither underlined nor struck out: they end in the same group.
    if (!(font.Style & (4 | 8))) {
        Close(o, Copy(p, "\r\n"));
        return;
    }
    // The group has to be closed first, since `rule` appends at the array's own size.
    Close(o, p);

    auto rule = [&](double thickness, double u) {
        Put(o, '\r');
        Put(o, m_lastColorBytes);
        Put(o, " RG\r");
        AppendReal(o, thickness);
        Put(o, " w ");
        AppendReal(o, x);
        Put(o, ' ');
        AppendReal(o, u);
        Put(o, " m\r");
        AppendReal(o, x + line.Width);
        Put(o, ' ');
        AppendReal(o, u);
        Put(o, " l\rS");
    };
    if (f.linesSize != font.Size) {
        f.lines = ZezaMakeFontLines(font.Name, font.Size, font.Style, font.Charset);
        f.linesSize = font.Size;
    }
    if (font.Style & 4)
        rule(f.lines.UnderlineThickness, y - (line.HeightPixels + f.lines.UnderlinePosition) + 2);
    if (font.Style & 8)
        rule(f.lines.StrikeOutThickness, y - (h / 2 + f.lines.StrikeOutPosition) + 2);
    Put(o, "\r\n");
}

// Writes the page object, the content stream, its length and the page's images, in this order. A
// second call does nothing, which lets End call it without knowing whether a page is open.
void TZezaPdfDocument::EndPage()
{
    if (!m_inPage)
        return;
    m_inPage = false;
    ++m_pageCount;
    QByteArray page("/Type /Page\r\n/MediaBox [0 0 ");
    AppendReal(page, m_pageWidth);
    page.append(' ');
    AppendReal(page, m_pageHeight);
    page.append("]\r\n/Parent 2 0 R\r\n/Contents ");
    AppendInt(page, m_contentsObject);
    page.append(" 0 R");
    m_file.WriteObject(m_pageObject, page);

    m_file.MarkObject(m_contentsObject, m_file.Size());
    QByteArray head;
    AppendInt(head, m_contentsObject);
    head.append(" 0 obj\r\n<< /Length ");
    AppendInt(head, m_lengthObject);
    head.append(" 0 R >>\r\nstream\r\n");
    m_file.Write(head);
    m_file.Write(m_content);
    m_file.Write(m_lastLines);
    m_file.Write(QByteArrayLiteral("\r\nendstream\r\nendobj\r\n"));

    QByteArray length;
    // The two buffers alone count; the line end before endstream is not part of the stream.
    AppendInt(length, m_content.size() + m_lastLines.size());
    m_file.WriteObject(m_lengthObject, length);

    // The buffer's offsets become file positions: an image at 300 in a buffer written at 5000 is
    // entered as 5300.
    const qint64 base = m_file.Size();
    for (const auto& [offset, n] : m_pendingImages)
        m_file.MarkObject(n, base + offset);
    m_file.Write(m_imageBuffer);
    m_pendingImages.clear();
}

// Closes an open page, writes the shared objects and ends with the cross-reference table. The
// fonts are released on the way, so nothing may be drawn afterwards.
void TZezaPdfDocument::End(const TZezaPdfInfo& info, bool exportImages)
{
    EndPage();
    QByteArray tree("/Type /Pages\r\n/Count ");
    AppendInt(tree, m_pageCount);
    // The size here is the last page's, but pages carry a MediaBox of their own, which takes
    // precedence.
    tree.append("\r\n/MediaBox [0 0 ");
    AppendReal(tree, m_pageWidth);
    tree.append(' ');
    AppendReal(tree, m_pageHeight);
    tree.append("]\r\n/Kids [");
    tree.append(m_pageList.mid(m_pageList.startsWith(' ') ? 1 : 0));
    tree.append("]\r\n/Resources 5 0 R");
    m_file.WriteObject(2, tree);

    // A document without text still gets one font, so that the font dictionary is not empty. It
    // must be added before the resources are written, because they list it.
    if (m_fonts.empty()) {
        TZezaPdfFont arial;
        arial.Name = QStringLiteral("Arial");
        arial.Size = 10;
        FontFor(arial);
    }

    QByteArray resources("/Font <<\r\n");
    // Page content already names fonts and images by their index in m_fonts and m_images, so
    // neither list may be reordered before this point.
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        resources.append("/F");
        AppendInt(resources, static_cast<qint64>(i));
        resources.append(' ');
        AppendInt(resources, m_fonts[i]->metrics.FontObject);
        resources.append(" 0 R\r\n");
    }
    resources.append(">>\r\n/ProcSet 4 0 R");
    if (!m_images.empty()) {
        resources.append("\r\n/XObject <<");
        for (size_t i = 0; i < m_images.size(); ++i) {
            resources.append("\r\n/Img");
            AppendInt(resources, static_cast<qint64>(i));
            resources.append(' ');
            AppendInt(resources, m_images[i].object);
            resources.append(" 0 R");
        }
        resources.append(" >>");
    }
    m_file.WriteObject(5, resources);
    m_file.WriteObject(4, exportImages ? QByteArrayLiteral("[/PDF /Text /ImageC]") : QByteArrayLiteral("[/PDF /Text]"));

    for (size_t i = 0; i < m_fonts.size(); ++i) {
        const Font& f = *m_fonts[i];
        const TZezaFontMetrics& m = f.metrics;
        // BaseFont and FontName have to agree, so both use this text; a blank in the key becomes
        // #20.
        const QByteArray name = NameChars(f.key);
        QByteArray font("/Type /Font\r\n/Subtype /TrueType\r\n/Name /F");
        AppendInt(font, static_cast<qint64>(i));
        font.append("\r\n/BaseFont /");
        font.append(name);
        font.append("\r\n/Encoding /WinAnsiEncoding\r\n/FirstChar 32\r\n/LastChar 255\r\n/Widths [");
        for (size_t w = 0; w < m.Widths.size(); ++w) {
            if (w)
                font.append(' ');
            AppendInt(font, m.Widths[w]);
        }
        font.append("]\r\n/FontDescriptor ");
        AppendInt(font, m.DescriptorObject);
        font.append(" 0 R");
        m_file.WriteObject(m.FontObject, font);

        QByteArray d("/Type /FontDescriptor\r\n/FontName /");
        d.append(name);
        d.append("\r\n/Flags ");
        AppendInt(d, m.Flags);
        d.append("\r\n/FontBBox [");
        for (int k = 0; k < 4; ++k) {
            if (k)
                d.append(' ');
            AppendInt(d, m.BBox[k]);
        }
        d.append("]\r\n/Ascent ");
        AppendInt(d, m.Ascent);
        d.append("\r\n/Descent ");
        AppendInt(d, m.Descent);
        d.append("\r\n/CapHeight ");
        AppendInt(d, m.CapHeight);
        d.append("\r\n/AvgWidth ");
        AppendInt(d, m.AvgWidth);
        d.append("\r\n/MaxWidth ");
        AppendInt(d, m.MaxWidth);
        d.append("\r\n/StemV ");
        AppendInt(d, m.StemV);
        d.append("\r\n/ItalicAngle ");
        AppendInt(d, m.ItalicAngle);
        m_file.WriteObject(m.DescriptorObject, d);
    }
    m_fonts.clear();
    m_fontIndex.clear();
    m_lastFont = nullptr;

    QByteArray in("/Author ");
    in.append(TextString(info.Author));
    in.append("\r\n/CreationDate ");
    in.append(LiteralString(DateText(info.Created, info.BiasMinutes)));
    in.append("\r\n/Keywords ");
    in.append(TextString(info.Keywords));
    in.append("\r\n/Creator ");
    in.append(TextString(info.Creator));
    in.append("\r\n/Title ");
    in.append(TextString(info.Title));
    in.append("\r\n");
    if (!info.Subject.isEmpty()) {
        in.append("/Subject ");
        in.append(TextString(info.Subject));
        in.append("\r\n");
    }
    in.append("/Producer (ZeZAExportFilters V1.25 for ZuvaDaduri)");
    m_file.WriteObject(3, in);

    // Comes last, because it lists the offsets entered for the objects before it and the final
    // object count.
    m_file.WriteXrefAndTrailer();
}

QByteArray TZezaPdfDocument::RgbSamples(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // QImage pads its scan lines to four bytes, whereas PDF rows follow each other directly: at 5
    // pixels, 15 of a scan line's 16 bytes are copied.
    const int rowBytes = rgb.width() * 3;
    QByteArray out(static_cast<qsizetype>(rowBytes) * rgb.height(), Qt::Uninitialized);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(out.data() + static_cast<qsizetype>(y) * rowBytes, rgb.constScanLine(y), static_cast<size_t>(rowBytes));
    return out;
}
