/*
 * Turns the data records of each prepared page into RTF text. BeginPage opens a group, EndPage
 * walks the records and hands each to the writer that suits it, and each writer passes its
 * finished piece to Body. While writing, the pieces claim font and colour numbers from tables
 * shared by the whole export, so Header can run only after the last page. EndExport then puts
 * header, spilled body, body still in memory and the closing brace out in that order. Reset
 * empties the shared state at the start, at the end and on abort.
 */
#include "report/export/core/ZeZA_E_RTF.h"

#include "platform/Clock.h"
#include "platform/Exceptions.h"
#include "platform/RtfTokenizer.h"
#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/export/core/ZeZA_E_BMPWriter.h"
#include "report/export/core/ZeZA_E_Consts.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>

#include <cmath>
#include <vector>

namespace {

// Rounded rather than cut off; in the default rounding mode a half goes to the even neighbour, so
// 2.5 twips give 2 and 3.5 give 4.
int Tw(double units) { return static_cast<int>(std::nearbyint(ZezaUnitsToTwips(units))); }

QByteArray N(long long v) { return QByteArray::number(v); }

const QString kDummyFont = QStringLiteral("RTFDummyFont");

struct Rgb {
    int r, g, b;
};

// Goes by way of the RRGGBB string, so a colour is resolved the same way here as in the colour
// table: "FF8000" gives 255, 128, 0.
Rgb ToRgb(TColor color)
{
    const QString hex = ZezaColorToHex(color);
    return {hex.mid(0, 2).toInt(nullptr, 16), hex.mid(2, 2).toInt(nullptr, 16), hex.mid(4, 2).toInt(nullptr, 16)};
}

// Lowest byte first, as the metafile stores its numbers: 0x1234 becomes "34120000".
QByteArray Hex32(quint32 v)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out += QByteArray::number((v >> (8 * i)) & 0xFF, 16).rightJustified(2, '0');
    return out;
}

// The 16-bit counterpart of Hex32, also lowest byte first: 0x0102 becomes "0201".
QByteArray Hex16(quint16 v)
{
    return QByteArray::number(v & 0xFF, 16).rightJustified(2, '0') +
           QByteArray::number((v >> 8) & 0xFF, 16).rightJustified(2, '0');
}

struct Token {
    TRtfToken t;
    qsizetype end;  // where the next token starts: the slice keeps the word's delimiter
};

// Two passes are needed because a token's end is the offset of the one after it, which is not
// known while reading. The tokens then cover the source from the first offset to the end without
// gaps, so copying slices reproduces it.
std::vector<Token> Tokens(QByteArrayView rtf)
{
    std::vector<Token> out;
    TRtfTokenizer tokenizer(rtf);
    for (TRtfToken t = tokenizer.Next(); t.kind != TRtfToken::End; t = tokenizer.Next())
        out.push_back({t, 0});
    for (size_t i = 0; i < out.size(); ++i)
        out[i].end = i + 1 < out.size() ? out[i + 1].t.offset : rtf.size();
    return out;
}

// A control word written again with another parameter, keeping the delimiter it had.
QByteArray Renumbered(QByteArrayView rtf, const Token& k, const char* word, int param)
{
    const QByteArray raw = rtf.sliced(k.t.offset, k.end - k.t.offset).toByteArray();
    // Without the blank a following digit would join the number: "\f2 12" renumbered to 5 has to
    // stay "\f5 12", not become "\f512".
    const bool blank = raw.endsWith(' ');
    return QByteArray("\\") + word + N(param) + (blank ? " " : "");
}

}  // namespace

TZezaRTFExport::TZezaRTFExport(QObject* owner) : TZezaExportFilter(owner)
{
    frRegisterExportFilter(this, QStringLiteral("RTF Document (*.rtf)"), QStringLiteral("*.") + QStringLiteral("rtf"));
}

TZezaRTFExport::~TZezaRTFExport() { frUnregisterExportFilter(this); }

void TZezaRTFExport::SetExportImageFormat(TZezaImageFormat format)
{
    if (format == ifGIF || format > ifBMP || format < ifGIF)
        return;
    ExportImageFormat = format;
}

QByteArray TZezaRTFExport::EscapeText(const QString& text)
{
    QStringView t(text);
    // Drops one line end at most; a text that ends in two of them still ends in one paragraph
    // break.
    if (t.endsWith(QLatin1String("\r\n")))
        t.chop(2);
    QByteArray out;
    out.reserve(t.size() + 16);
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        const char16_t u = c.unicode();
        // Only the pair makes a paragraph. A CR or LF standing alone falls through to the
        // control-character branch and vanishes.
        if (u == '\r' && i + 1 < t.size() && t[i + 1] == u'\n') {
            // The blank closes the control word and is not shown; without it the next letters
            // would be read as part of the word.
            out += "\r\n\\par ";
            ++i;
        } else if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 32 || u == 127) {
            // Other controls have no place in the text (code 1 marks raw text elsewhere).
        } else if (c.isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            out += "\\u" + N(static_cast<qint16>(u)) + "?\\u" + N(static_cast<qint16>(t[i + 1].unicode())) + '?';
            ++i;
        } else if (c.isSurrogate()) {
            // Half a pair stands for nothing.
        } else if (u == 0xFDD0 || u == 0xFDD1) {
            // Text documents take these two noncharacters for frame marks, a paragraph break to a reader: both
            // sides write and read them as the replacement character.
            out += "\\u-3?";
        } else if (u < 128) {
            out += static_cast<char>(u);
        } else if (Win1252::CanEncode(QStringView(&c, 1))) {
            // One byte as two hexadecimal digits: "é" is E9 in Windows-1252 and becomes \'e9.
            out += "\\'";
            out += QByteArray::number(static_cast<uchar>(Win1252::Encode(QStringView(&c, 1)).at(0)), 16)
                       .rightJustified(2, '0');
        } else {
            out += "\\u";
            out += N(static_cast<qint16>(u));
            out += '?';
        }
    }
    return out;
}

QByteArray TZezaRTFExport::EscapeFontName(const QString& name)
{
    QByteArray out = EscapeText(name);
    // Replacing after the escaping works because no escape that EscapeText produces contains a
    // semicolon itself.
    out.replace(';', "\\'3b");
    return out;
}

QByteArray TZezaRTFExport::MetafileHex(const QByteArray& bmp)
{
    // The 14-byte file header and the 40-byte info header must both be present, since the reads
    // below reach into them. Anything shorter gives an empty result.
    if (bmp.size() < 54)
        return {};
    const quint32 size = qFromLittleEndian<quint32>(bmp.constData() + 2);
    const qint32 w = qFromLittleEndian<qint32>(bmp.constData() + 18);
    // A BMP stored top-down has a negative height; the metafile parameters need the plain extent.
    const qint32 h = std::abs(qFromLittleEndian<qint32>(bmp.constData() + 22));
    // Length of the bitmap record in 16-bit words: the DIB takes (size - 14) / 2 and the fields
    // ahead of it 14 more. For a file of 70 bytes that is 28 + 14 = 42, the same as 70 / 2 + 7.
    const quint32 r = size / 2 + 7;
    QByteArray out = "010009000003";
    // The first number is the whole metafile in words: 9 for the header, 24 for the five small
    // records, r for the bitmap record and 3 for the end record, hence r + 36. The second is the
    // longest record. Adding or resizing a record below means changing the 36.
    out += Hex32(r + 36) + "0000" + Hex32(r) + "0000";
    out += "050000000b0200000000";
    // Height comes before width in these parameter lists, here and in the bitmap record.
    out += "050000000c02" + Hex16(quint16(h)) + Hex16(quint16(w));
    out += "05000000090200000000";
    out += "050000000102ffffff00";
    out += "0400000007010300";
    out += Hex32(r) + "430f2000cc000000";
    out += Hex16(quint16(h)) + Hex16(quint16(w)) + "00000000" + Hex16(quint16(h)) + Hex16(quint16(w)) + "00000000";
    out += "\r\n";
    // Skips the 14-byte file header, as the record holds the bare DIB.
    out += bmp.mid(14).toHex().toUpper();
    out += "030000000000";
    return out;
}

QString TZezaRTFExport::SpillFileName() const { return m_spill ? m_spill->fileName() : QString(); }

// Appends a piece to the body. Once a spill file exists, m_body holds only what came after the
// last write to it, so file followed by m_body is the body in its right order.
void TZezaRTFExport::Body(const QByteArray& piece)
{
    m_body += piece;
    // Checked after appending, so a piece is never split, and memory may exceed the limit by the
    // length of one piece.
    if (m_body.size() <= BodyLimit)
        return;
    // Past the limit the body goes on in a temporary file, which is deleted when the export ends.
    if (!m_spill) {
        m_spill = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/ZeZAXXXXXX"));
        if (!m_spill->open()) {
            // The message is copied first because the reset below destroys the object it comes
            // from. The reset itself keeps an unopened file from being taken for an existing
            // spill.
            const QString error = m_spill->errorString();
            m_spill.reset();
            throw EFCreateError(QStringLiteral("Cannot create a temporary file in \"%1\". %2")
                                    .arg(QDir::tempPath(), error));
        }
    }
    if (m_spill->write(m_body) != m_body.size())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(m_spill->fileName(), m_spill->errorString()));
    // Cleared only after a complete write; otherwise the same bytes would go to the file again
    // with the next spill.
    m_body.clear();
}

// Returns the zero-based place in m_fonts, adding the font on first use. The charset is part of
// the key, so one font name under two charsets gets two numbers.
int TZezaRTFExport::FontNumber(const TZezaFontInfo& font)
{
    const QString key = QString::number(font.Charset) + u' ' + font.Name;
    const auto it = m_fontIndex.constFind(key);
    if (it != m_fontIndex.constEnd())
        return it.value();
    m_fonts.append(key);
    // The number comes from m_fonts and not from the index, because the placeholders of merged
    // rich texts take up places in the list too.
    m_fontIndex.insert(key, static_cast<int>(m_fonts.size()) - 1);
    return static_cast<int>(m_fonts.size()) - 1;
}

// Numbers start at 1, since entry 0 of the written table is the automatic colour. The first colour
// asked for gets 1, and asking again returns the same number.
int TZezaRTFExport::ColorNumber(TColor color)
{
    const QString hex = ZezaColorToHex(color);
    const auto it = m_colorIndex.constFind(hex);
    if (it != m_colorIndex.constEnd())
        return it.value() + 1;
    m_colors.append(hex);
    m_colorIndex.insert(hex, static_cast<int>(m_colors.size()) - 1);
    return static_cast<int>(m_colors.size());
}

// Both lists and their indexes must be emptied together, or an old index would hand out numbers
// the new tables do not have.
void TZezaRTFExport::Reset()
{
    m_body.clear();
    m_spill.reset();  // the temporary file goes with it
    m_fonts.clear();
    m_fontIndex.clear();
    m_colors.clear();
    m_colorIndex.clear();
    m_mergedFonts.clear();
}

void TZezaRTFExport::BeginExport()
{
    TZezaExportFilter::BeginExport();
    Reset();
    m_landscape = false;
    // Orientation is a property of the whole document here and is taken from the first page;
    // without a report it stays portrait.
    if (frActiveReport && frActiveReport->EMFPages && frActiveReport->EMFPages->Count() > 0)
        m_landscape = frActiveReport->EMFPages->Pages(0).pgOr == 1;
}

void TZezaRTFExport::BeginPage()
{
    const int index = PageIndex();
    TZezaExportFilter::BeginPage();
    // There are 20 twips to a point: a page 595 points wide gives 11900.
    m_pageWidthTw = PageWidthPt() * 20.0;
    m_pageHeightTw = PageHeightPt() * 20.0;
    if (frActiveReport && frActiveReport->EMFPages && index < frActiveReport->EMFPages->Count()) {
        const TfrEMFPage& page = frActiveReport->EMFPages->Pages(index);
        m_margins[0] = Tw(page.LeftMargin);
        m_margins[1] = Tw(page.RightMargin);
        m_margins[2] = Tw(page.TopMargin);
        m_margins[3] = Tw(page.BottomMargin);
    }
    // Opens the page's group, which EndPage closes; everything written between the two must
    // balance its own braces.
    Body("{\r\n");
}

// Places the record's picture in a paragraph positioned from the page's edges. The record is not
// const because its image is given up here.
void TZezaRTFExport::WritePicture(TZezaDataRec& rec)
{
    const bool bitmap = ExportImageFormat == ifBMP;
    QByteArray piece = "\\par\\pard\\pvpg\\phpg\\posx" + N(Tw(rec.Left + rec.ImageLeft)) +
                       "\\posy" + N(Tw(rec.Top + rec.ImageTop)) + "{\\pict" +
                       (ExportImageFormat == ifJPG ? "\\jpegblip" : "\\wmetafile8") +
                       "\\picscalex100\\picscaley100\\picbmp\\picbpp4\r\n";
    if (bitmap) {
        piece += MetafileHex(ZezaImageToBMP(rec.Image, ZezaBitCount(ImagePixelFormat)));
    } else {
        const QByteArray jpeg = BitmapToJPEGStream(rec.Image, ExportImageFormat, JPEGQuality);
        // \bin announces the exact number of raw bytes after the blank, so a reader steps over
        // them and braces within the data do no harm. The count must match what is appended.
        if (GraphicDataInBinary)
            piece += "\\bin" + N(jpeg.size()) + ' ' + jpeg;
        else
            piece += jpeg.toHex().toUpper();
    }
    piece += '}';
    // The record lets go of its pixels once they are encoded, so the images of a page do not pile
    // up beside their text form.
    rec.Image = QImage();
    Body(piece);
}

// Draws the fill and border of a record as drawing objects. Four sides make one outlined
// rectangle; fewer make a rectangle without outline for the fill, if there is one, and a line for
// each side.
void TZezaRTFExport::WriteFrames(const TZezaDataRec& rec)
{
    // Pattern 0 means no fill and 1 a solid one. For a solid fill foreground and background get
    // the same colour.
    QByteArray fill = "\\dpfillpat0";
    if (rec.FillColor != clNone) {
        const Rgb c = ToRgb(rec.FillColor);
        fill = "\\dpfillfgcr" + N(c.r) + "\\dpfillfgcg" + N(c.g) + "\\dpfillfgcb" + N(c.b) + "\\dpfillbgcr" + N(c.r) +
               "\\dpfillbgcg" + N(c.g) + "\\dpfillbgcb" + N(c.b) + "\\dpfillpat1";
    }
    const Rgb lc = ToRgb(rec.FrameColor);
    const QByteArray line = "\\dplinecor" + N(lc.r) + "\\dplinecog" + N(lc.g) + "\\dplinecob" + N(lc.b) +
                            "\\dplinew" + N(Tw(rec.FrameWidth));
    const int L = Tw(rec.Left), T = Tw(rec.Top), W = Tw(rec.Width), H = Tw(rec.Height);
    const QByteArray rect = "\r\n{\\*\\do\\dobxpage\\dobypage\\dprect\\dpx" + N(L) + "\\dpy" + N(T) + "\\dpxsize" +
                            N(W + 1) + "\\dpysize" + N(H + 1);
    const bool all = (rec.FrameSides & 15) == 15;
    QByteArray objects;
    if (all || rec.FillColor != clNone)
        objects += rect + (all ? "\\dplinesolid" + line : QByteArray("\\dplinehollow")) + fill + "}\r\n";
    if (!all) {
        // Each row gives the bit of a side, its starting point and its run: 8 is the top, 1 the
        // right, 2 the bottom, 4 the left. FrameSides 9 therefore draws the top and the right
        // edge.
        const struct {
            quint8 side;
            int x, y, dx, dy;
        } sides[] = {{8, L, T, W, 0}, {1, L + W, T, 0, H}, {2, L, T + H, W, 0}, {4, L, T, 0, H}};
        for (const auto& s : sides)
            if (rec.FrameSides & s.side)
                objects += "{\\*\\do\\dobxpage\\dobypage\\dpline\\dpptx0\\dppty0\\dpptx" + N(s.dx) + "\\dppty" +
                           N(s.dy) + "\\dpx" + N(s.x) + "\\dpy" + N(s.y) + "\\dpxsize" + N(s.dx + 1) + "\\dpysize" +
                           N(s.dy + 1) + "\\dplinesolid" + line + "}\r\n";
    }
    // Neither fill nor sides: an invisible rectangle keeps the group below from being empty.
    if (objects.isEmpty())
        objects = rect + "\\dplinehollow }\r\n";
    Body("{\\lang1024 " + objects + "}");
}

// Writes the text as a positioned paragraph. Asking for the font and colour numbers also enters
// them in the tables, so this has to happen before Header runs.
void TZezaRTFExport::WriteTextBlock(const TZezaDataRec& rec)
{
    const quint8 a = rec.Alignment;
    // If several bits are set, the first one tested wins: top before bottom before middle, and
    // left before right, centre and justify in the line below.
    QByteArray align = (a & zaTop) ? "\\vertalt" : (a & zaBottom) ? "\\vertalb" : (a & zaMiddle) ? "\\vertalc" : "";
    align += (a & zaLeft) ? "\\ql" : (a & zaRight) ? "\\qr" : (a & zaCenter) ? "\\qc" : (a & zaJustify) ? "\\qj" : "";
    // \fs counts half points, so a size of 10 is written as \fs20.
    QByteArray run = "\\f" + N(FontNumber(rec.Font)) + "\\cf" + N(ColorNumber(rec.Font.Color)) + "\\fs" +
                     N(2 * rec.Font.Size);
    QByteArray end;
    const quint8 s = rec.Font.Style;
    // Each set bit adds its opening word before the text and its closing word after it: style 3
    // opens with \b \i and ends with \b0 \i0.
    const struct {
        quint8 bit;
        const char* on;
        const char* off;
    } styles[] = {{1, " \\b", " \\b0"}, {2, " \\i", " \\i0"}, {8, " \\strike", " \\strike0"}, {4, " \\ul", " \\ul0"}};
    for (const auto& st : styles)
        if (s & st.bit) {
            run += st.on;
            end += st.off;
        }
    run += align;
    QByteArray frame = "\\par\\pard\\pvpg\\phpg\\absw" + N(Tw(rec.Width));
    // A negative height is an exact one, which the text cannot enlarge. A stretched record leaves
    // the word out, so the frame follows its text.
    if (!rec.Stretched)
        frame += "\\absh-" + N(Tw(rec.Height));
    frame += "\\posy" + N(Tw(rec.Top)) + "\\posx" + N(Tw(rec.Left));
    Body(frame + run + ' ' + EscapeText(rec.Text) + end + "\r\n");
}

// Puts a record's rich text into a text box. The header of the rich text is read first to map its
// font and colour numbers to the document's, then the body is copied token by token with those
// numbers replaced.
void TZezaRTFExport::WriteRichText(const TZezaDataRec& rec)
{
    // The rich text's own document: from "{\rtf1" to the brace that closes it.
    QByteArray text;
    // Anything ahead of the marker is ignored. If the marker is missing, text stays empty and the
    // box is written without content.
    const qsizetype start = rec.RichStream.indexOf("{\\rtf1");
    if (start >= 0) {
        const QByteArrayView rtf = QByteArrayView(rec.RichStream).sliced(start);
        const std::vector<Token> tokens = Tokens(rtf);
        const auto raw = [&](const Token& k) { return rtf.sliced(k.t.offset, k.end - k.t.offset).toByteArray(); };
        QHash<int, int> fonts;   // its font number -> the document's
        QHash<int, int> colors;  // its colour index -> the document's colour number
        size_t i = 1;            // after the opening brace
        // The header: the document's own words, then its tables and other destinations, up to the first body
        // token; the tables are taken over, the rest dropped.
        static const QByteArrayView headerWords[] = {"rtf", "ansi", "ansicpg", "mac", "pc", "pca", "deff",
                                                     "deflang", "deflangfe", "adeflang", "fbidis"};
        // Expects the index of an opening brace and returns the index after the brace that matches
        // it. If the group is never closed, the result is tokens.size(), which ends the loops that
        // use it.
        const auto skipGroup = [&](size_t from) {
            int depth = 0;
            size_t k = from;
            for (; k < tokens.size(); ++k) {
                if (tokens[k].t.kind == TRtfToken::GroupStart)
                    ++depth;
                else if (tokens[k].t.kind == TRtfToken::GroupEnd && --depth == 0)
                    return k + 1;
            }
            return k;
        };
        // Each pass consumes one header word or one whole group. The first token that is neither
        // stops the loop, with i left on the start of the body.
        while (i < tokens.size()) {
            const TRtfToken& t = tokens[i].t;
            if (t.kind == TRtfToken::Word &&
                std::find(std::begin(headerWords), std::end(headerWords), t.word) != std::end(headerWords)) {
                ++i;
                continue;
            }
            if (t.kind != TRtfToken::GroupStart || i + 1 >= tokens.size())
                break;
            const TRtfToken& first = tokens[i + 1].t;
            const bool word = first.kind == TRtfToken::Word;
            if (word && first.word == "fonttbl") {
                const size_t end = skipGroup(i);
                int depth = 0;
                // Starts after the brace and the fonttbl word, so depth 0 means directly inside
                // the table, and the table's own closing brace takes it to -1 and ends the copy.
                for (size_t k = i + 2; k < end; ++k) {
                    const Token& tk = tokens[k];
                    if (tk.t.kind == TRtfToken::GroupStart)
                        ++depth;
                    if (tk.t.kind == TRtfToken::GroupEnd && --depth < 0)
                        break;
                    if (tk.t.kind == TRtfToken::Word && tk.t.word == "f" && tk.t.hasParam) {
                        // The placeholder reserves the number so that FontNumber cannot give it
                        // out again; Header skips it and takes the real entry from m_mergedFonts.
                        // With two fonts already listed, the rich text's \f0 becomes \f2.
                        m_fonts.append(kDummyFont);
                        const int number = static_cast<int>(m_fonts.size()) - 1;
                        fonts.insert(tk.t.param, number);
                        m_mergedFonts += Renumbered(rtf, tk, "f", number);
                    } else {
                        m_mergedFonts += raw(tk);
                    }
                }
                // A table that breaks off inside a group gets its missing braces, which would
                // otherwise swallow what Header writes next.
                for (; depth > 0; --depth)
                    m_mergedFonts += '}';
                i = end;
            } else if (word && first.word == "colortbl") {
                const size_t end = skipGroup(i);
                int index = 0;
                int rgb[3] = {-1, -1, -1};
                for (size_t k = i + 2; k < end; ++k) {
                    const TRtfToken& tk = tokens[k].t;
                    if (tk.kind == TRtfToken::Word && tk.hasParam) {
                        const int part = tk.word == "red" ? 0 : tk.word == "green" ? 1 : tk.word == "blue" ? 2 : -1;
                        if (part >= 0)
                            rgb[part] = std::clamp(tk.param, 0, 255);
                    } else if (tk.kind == TRtfToken::Text) {
                        // A semicolon ends an entry, and one text token may hold several. In
                        // "{\colortbl ;\red255\green0\blue0;}" the first closes entry 0 with no
                        // components, which maps to 0; the second closes entry 1, which becomes
                        // number 4 if three colours are already listed.
                        for (const char c : tk.word) {
                            if (c != ';')
                                continue;
                            if (rgb[0] < 0 && rgb[1] < 0 && rgb[2] < 0) {
                                colors.insert(index, 0);  // the automatic colour
                            } else {
                                // Stored as a ready-made table entry and not put in m_colorIndex,
                                // so such colours are not shared with ColorNumber. The size after
                                // the append is the one-based number.
                                m_colors.append(QStringLiteral("\\red%1\\green%2\\blue%3;")
                                                    .arg(std::max(rgb[0], 0))
                                                    .arg(std::max(rgb[1], 0))
                                                    .arg(std::max(rgb[2], 0)));
                                colors.insert(index, static_cast<int>(m_colors.size()));
                            }
                            ++index;
                            rgb[0] = rgb[1] = rgb[2] = -1;
                        }
                    }
                }
                i = end;
            } else if ((word && (first.word == "stylesheet" || first.word == "info" || first.word == "listtable" ||
                                 first.word == "listoverridetable")) ||
                       (first.kind == TRtfToken::Symbol && first.word == "*")) {
                i = skipGroup(i);
            } else {
                break;
            }
        }
        // The body, with font and colour numbers renumbered, up to the brace that closes the rich text.
        const int firstFont = fonts.isEmpty() ? -1 : *std::min_element(fonts.cbegin(), fonts.cend());
        // Starts at 1 for the rich text's outermost brace, which was passed over; its partner
        // brings the count to 0 and ends the copy, so anything after it is left behind.
        int depth = 1;
        for (; i < tokens.size(); ++i) {
            const Token& k = tokens[i];
            const TRtfToken& t = k.t;
            if (t.kind == TRtfToken::GroupStart) {
                ++depth;
            } else if (t.kind == TRtfToken::GroupEnd) {
                if (--depth == 0)
                    break;
            } else if (t.kind == TRtfToken::Word) {
                if (t.word == "f" && t.hasParam) {
                    const int number = fonts.value(t.param, firstFont);
                    // With no fonts to refer to, the word is dropped, and the text keeps whatever
                    // font is in force.
                    if (number >= 0)
                        text += Renumbered(rtf, k, "f", number);
                    continue;
                }
                if ((t.word == "cf" || t.word == "cb" || t.word == "highlight") && t.hasParam) {
                    // An index missing from the rich text's table falls back to 0, the automatic
                    // colour.
                    text += Renumbered(rtf, k, t.word == "cf" ? "cf" : t.word == "cb" ? "cb" : "highlight",
                                       colors.value(t.param, 0));
                    continue;
                }
                if (t.word == "lang" && t.param == 1049)
                    continue;
                if (t.word == "viewkind") {
                    text += Renumbered(rtf, k, "viewkind", 1);
                    continue;
                }
            }
            text += raw(k);
        }
        // Closes groups that a cut-off rich text left open, so the braces added below match the
        // right ones.
        for (; depth > 1; --depth)
            text += '}';
        text = '{' + text + '}';
    }
    const QByteArray box = "{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dptxbx{\\dptxbxtext\\dpx" + N(Tw(rec.Left)) +
                           "\\dpy" + N(Tw(rec.Top)) + "\\dpxsize" + N(Tw(rec.Width) + 1) + "\\dpysize" +
                           N(Tw(rec.Height) + 1) + "\\dplinehollow";
    // The four closing braces match the rich text's group and the three opened in box.
    Body(box + '{' + text + "}}}}\r\n");
}

// Writes the collected records of a page. One record may pass through several of the writers, for
// instance a memo with both a frame and text.
void TZezaRTFExport::EndPage()
{
    for (const std::unique_ptr<TZezaDataRec>& p : DataRecords()) {
        TZezaDataRec& rec = *p;
        KeepAlive();
        const bool box = rec.ClassName == QLatin1String("TfrCheckBoxView");
        const bool line = rec.ClassName == QLatin1String("TfrLineView");
        const bool rich = rec.ClassName == QLatin1String("TfrRichView");
        const bool memo = rec.ClassName == QLatin1String("TfrMemoView");
        if (!rec.RichStream.isEmpty())
            WriteRichText(rec);
        // Rich text is excluded as it has its own writer; the checks on the image keep
        // WritePicture from encoding an empty one.
        if (ExportImages && !rich && rec.DrawnAsPicture() && rec.ImageWidth > 0 && !rec.Image.isNull())
            WritePicture(rec);
        if (ExportFrames && (box || line || (memo && !rec.Rotated)))
            WriteFrames(rec);
        // A check box is written even with empty text. A rotated memo gets neither frame nor text
        // here and can appear only as a picture.
        if (box || (memo && !rec.Rotated && !rec.Text.isEmpty()))
            WriteTextBlock(rec);
    }
    // Without a report the count is 1, so the first page already counts as the last and gets no
    // page break.
    const int pages = frActiveReport && frActiveReport->EMFPages ? frActiveReport->EMFPages->Count() : 1;
    // The page break in a plain paragraph: after a frame paragraph it would belong to the frame, and readers
    // would carry the page's frames over to the next page.
    Body(PageIndex() >= pages - 1 ? "\\par}\r\n" : "\\par\\pard\\page}\r\n");
    TZezaExportFilter::EndPage();
}

QByteArray TZezaRTFExport::Header() const
{
    QByteArray h = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl";
    // The loop index is the font number used in the body, so skipped placeholders leave gaps here
    // that the merged entries fill with the same numbers.
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        const QString& entry = m_fonts[i];
        if (entry == kDummyFont)
            continue;
        // Only the first blank separates the charset from the name; "0 Times New Roman" keeps the
        // blanks in its name.
        const qsizetype blank = entry.indexOf(u' ');
        h += "{\\f" + N(i) + "\\fnil\\fcharset" + entry.left(blank).toLatin1() + ' ' +
             EscapeFontName(entry.mid(blank + 1)) + ";}";
    }
    // The semicolon directly after colortbl is the empty entry 0, the automatic colour, and the
    // reason ColorNumber counts from 1.
    h += m_mergedFonts + "}{\\colortbl;";
    for (const QString& c : m_colors) {
        // A leading backslash marks an entry taken from a rich text, already in table form; the
        // others are RRGGBB. Both kinds stay in list order, as the order defines their numbers.
        if (c.startsWith(u'\\')) {
            h += c.toLatin1();
        } else {
            h += "\\red" + N(c.mid(0, 2).toInt(nullptr, 16)) + "\\green" + N(c.mid(2, 2).toInt(nullptr, 16)) +
                 "\\blue" + N(c.mid(4, 2).toInt(nullptr, 16)) + ';';
        }
    }
    // The filter's own title has precedence; the report's is used only if that is empty.
    QString title = Title;
    if (title.isEmpty() && frActiveReport)
        title = frActiveReport->Title;
    h += "}{\\info{\\title " + EscapeText(title) + '}';
    if (!Subject.isEmpty())
        h += "{\\subject " + EscapeText(Subject) + '}';
    h += "{\\author " + EscapeText(Author) + "}{\\keywords " + EscapeText(Keywords) + '}';
    h += "{\\doccomm Produced by: ZeZAExportFilters V1.25 for ZuvaDaduri}";
    const QDateTime now = Clock::Now();
    h += "{\\creatim\\yr" + N(now.date().year()) + "\\mo" + N(now.date().month()) + "\\dy" + N(now.date().day()) +
         "\\hr" + N(now.time().hour()) + "\\min" + N(now.time().minute()) + "}}";
    h += "\\viewkind1\\paperw" + N(std::lround(m_pageWidthTw)) + "\\paperh" + N(std::lround(m_pageHeightTw));
    h += "\\margl" + N(m_margins[0]) + "\\margr" + N(m_margins[1]) + "\\margt" + N(m_margins[2]) + "\\margb" +
         N(m_margins[3]);
    if (m_landscape)
        h += "\\landscape";
    h += "\\headery0\\footery0\r\n";
    return h;
}

void TZezaRTFExport::EndExport()
{
    // Runs when the function is left, after the base class has finished or when a write throws, so
    // the tables and the spill file go in either case.
    struct Cleanup {
        TZezaRTFExport* self;
        ~Cleanup() { self->Reset(); }
    } cleanup{this};
    if (Stream) {
        const auto put = [this](const QByteArray& bytes) {
            if (Stream->write(bytes) != bytes.size())
                throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, Stream->errorString()));
        };
        put(Header());
        if (m_spill) {
            // The file was last written at its end; pending bytes go out and reading starts again
            // from the beginning.
            m_spill->flush();
            m_spill->seek(0);
            // Copied in pieces of 1 MiB, so a large body does not return to memory as a whole.
            while (!m_spill->atEnd())
                put(m_spill->read(1 << 20));
        }
        put(m_body);
        // Closes the brace that Header opened with {\rtf1.
        put("}");
    }
    TZezaExportFilter::EndExport();
}

void TZezaRTFExport::AbortExport()
{
    Reset();
    TZezaExportFilter::AbortExport();
}
