/*
 * Writes prepared pages as HTML in which boxes, pictures and text lines are absolutely positioned
 * DIVs. BeginExport settles page file names, the picture folder and the navigator's size; EndPage
 * then builds a page in m_page from the collected records and writes it in one go. Pages either
 * share one document, stacked by PageOffset, or get a file each, linked by an optional navigator.
 * m_pictures lasts for the whole export, so a picture saved for one page can serve a later one.
 */
#include "report/export/core/ZeZA_E_HTML.h"

#include "platform/Exceptions.h"
#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <cmath>

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundPx(double v) { return static_cast<int>(std::nearbyint(v)); }

QString Num(double v) { return QString::number(RoundPx(v)); }

// The ANSI code page of the pack's platform.
constexpr int kAnsiCodePage = 1252;

// Appends the text as plain ASCII, with everything above 126 as a decimal reference, so the result
// doesn't depend on the page's charset: U+00E9 becomes &#233;. With `blanks` each space becomes
// &nbsp;, which keeps runs of spaces from collapsing in the browser.
void AppendEscaped(QByteArray& out, const QString& text, bool blanks)
{
    out.reserve(out.size() + text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is joined into one code point, since a reference must name the
        // character and not its halves: D83D DE00 becomes &#128512;. The extra increment skips the
        // low half.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            continue;  // half a pair stands for nothing
        }
        switch (c) {
        case ' ': out += blanks ? "&nbsp;" : " "; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += '\t'; break;
        default:
            if (c < 32 || c == 127 || (c >= 0x80 && c < 0xA0) || c == 0xFFFE || c == 0xFFFF)
                break;  // controls and non-characters have no place in a page
            if (c > 126) {
                out += "&#";
                out += QByteArray::number(static_cast<uint>(c));
                out += ';';
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

// Reads the pixel size from the first bytes of an enhanced metafile; an invalid size means it is
// not one, or its bounds are unusable.
QSize EmfSize(const QByteArray& head)
{
    // ENHMETAHEADER: type 1, the bounds in device pixels, " EMF" at 40.
    if (head.size() < 44 || qFromLittleEndian<quint32>(head.constData()) != 1 || head.mid(40, 4) != " EMF")
        return {};
    const auto at = [&](int offset) { return qFromLittleEndian<qint32>(head.constData() + offset); };
    // The bounds include both edges, hence the 1: left 0 and right 99 make 100 pixels. The 64-bit
    // arithmetic keeps extreme bounds from overflowing before the range check.
    const qint64 w = qint64(at(16)) - at(8) + 1, h = qint64(at(20)) - at(12) + 1;
    if (w <= 0 || h <= 0 || w > 100000 || h > 100000)
        return {};
    return QSize(int(w), int(h));
}

QSize WmfSize(const QByteArray& head)
{
    // The placeable header: its box in units of `inch` per inch, shown at 96 pixels per inch.
    if (head.size() < 22 || qFromLittleEndian<quint32>(head.constData()) != 0x9AC6CDD7u)
        return {};
    const auto at = [&](int offset) { return qFromLittleEndian<qint16>(head.constData() + offset); };
    const int inch = qFromLittleEndian<quint16>(head.constData() + 14);
    if (inch <= 0)
        return {};
    // A box 1440 units wide at 1440 units per inch gives 96 pixels. The absolute difference
    // accepts boxes whose corners are swapped.
    const int w = RoundPx(std::abs(at(10) - at(6)) * 96.0 / inch), h = RoundPx(std::abs(at(12) - at(8)) * 96.0 / inch);
    if (w <= 0 || h <= 0)
        return {};
    return QSize(w, h);
}

}  // namespace

TZezaHTMLExport::TZezaHTMLExport(QObject* owner) : TZezaExportFilter(owner)
{
    // These captions are character codes meant for the Wingdings font set below, so another
    // LinkFont needs other texts.
    LinkTextFirst = QString(QChar(0xD9));
    LinkTextPrev = QString(QChar(0xD7));
    LinkTextNext = QString(QChar(0xD8));
    LinkTextLast = QString(QChar(0xDA));
    LinkFont.Name = QStringLiteral("Wingdings");
    LinkFont.SetSize(18);
    LinkFont.Color = 0xFF0000;
    frRegisterExportFilter(this, QStringLiteral("HTML Document (*.htm)"), QStringLiteral("*.") + QStringLiteral("htm"));
}

TZezaHTMLExport::~TZezaHTMLExport() { frUnregisterExportFilter(this); }

// Text that starts with three U+0001 characters is ready-made HTML: the marks are dropped and the
// rest goes out unescaped in Windows-1252. Other text is escaped with its spaces kept by &nbsp;.
QByteArray TZezaHTMLExport::EscapeText(const QString& text)
{
    static const QString raw(3, QChar(1));
    if (text.startsWith(raw))
        return Win1252::Encode(QStringView(text).mid(3));
    QByteArray out;
    AppendEscaped(out, text, true);
    return out;
}

// Leaves spaces as they are, because a no-break space would change a file or font name. The result
// is pure ASCII, so callers can turn it back into a QString with fromLatin1.
QByteArray TZezaHTMLExport::EscapeAttribute(const QString& text)
{
    QByteArray out;
    AppendEscaped(out, text, false);
    return out;
}

// Charset label for a Windows code page; an unlisted page gives an empty string.
QString TZezaHTMLExport::CharsetName(int codePage)
{
    switch (codePage) {
    case 874: return QStringLiteral("ISO-8859-11");
    case 932: return QStringLiteral("Windows-932");
    case 936: return QStringLiteral("gb2312-80");
    case 949: return QStringLiteral("Windows-949");
    case 950: return QStringLiteral("csbig5");
    case 1200: return QStringLiteral("ISO-10646");
    case 1250: return QStringLiteral("ISO-8859-2");
    case 1251: return QStringLiteral("ISO-8859-5");
    case 1252: return QStringLiteral("ISO-8859-1");
    case 1253: return QStringLiteral("ISO-8859-7");
    case 1254: return QStringLiteral("ISO-8859-9");
    case 1255: return QStringLiteral("ISO-8859-8");
    case 1256: return QStringLiteral("ISO-8859-6");
    case 1257: return QStringLiteral("ISO-8859-13");
    default: return {};
    }
}

// Tries the two metafile headers first and Qt's image readers last. Every failure gives an invalid
// size, which BeginExport tests for.
QSize TZezaHTMLExport::PictureSize(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(64);
    if (QSize s = EmfSize(head); s.isValid())
        return s;
    if (QSize s = WmfSize(head); s.isValid())
        return s;
    // The header read moved the position, and the image reader has to start at the beginning of
    // the file.
    file.seek(0);
    QImageReader reader(&file);
    QSize size = reader.size();
    // Some formats can't tell their size without decoding, so the whole picture is read then.
    if (!size.isValid()) {
        const QImage image = reader.read();
        size = image.size();
    }
    // A null image has the size 0 by 0, which QSize counts as valid, so empty sizes are turned
    // into an invalid one.
    return size.isEmpty() ? QSize() : size;
}

// Without a report or prepared pages the export counts as one page, which also rules out the
// navigator.
int TZezaHTMLExport::PageCount() const
{
    return frActiveReport && frActiveReport->EMFPages ? frActiveReport->EMFPages->Count() : 1;
}

bool TZezaHTMLExport::WritesNavigator() const { return SeparateFilePerPage && ShowNavigator && PageCount() > 1; }

bool TZezaHTMLExport::NavigatorFloats() const { return NavigatorType == ntFixedToScreen && WritesNavigator(); }

// In a single document each page starts 2 pixels below the previous one's height: at a page height
// of 1123 the third page (index 2) starts at 1125 * 2 = 2250. A page with its own file starts at
// 0.
int TZezaHTMLExport::PageOffset() const
{
    return SeparateFilePerPage ? 0 : (RoundPx(PageHeight()) + 2) * PageIndex();
}

// Settles all that later pages rely on. The names of all page files are fixed here, before any
// page is written, so that links can point forward to them.
void TZezaHTMLExport::BeginExport()
{
    TZezaExportFilter::BeginExport();
    m_pictures.clear();
    m_page.clear();
    // Entry k - 1 belongs to page k, and entry 0 is the file the report itself opened.
    m_pageFiles = QStringList{FileName};
    const QFileInfo target(FileName);
    const QDir folder = target.absoluteDir();
    const int pages = PageCount();
    for (int k = 2; k <= pages; ++k)
        m_pageFiles.append(folder.filePath(ZezaPageFileName(FileName, k, QStringLiteral("htm"))));

    // Pictures: ImageDir against the document's folder (never the process's current folder).
    const QString dir = ImageDir.trimmed();
    m_pictureFolder = ZezaIncludePathDelimiter(folder.absolutePath());
    m_sourcePrefix.clear();
    // Two forms of the folder are kept: an absolute one for writing files and the given one for
    // SRC. For a document in /out, "img\pics" gives /out/img/pics/ and the prefix img/pics/. An
    // empty ImageDir puts the pictures beside the document with no prefix.
    if (!dir.isEmpty()) {
        QString native = dir;
        native.replace(u'\\', u'/');
        // cleanPath drops a trailing slash, so exactly one is added back for the file name to
        // follow.
        m_pictureFolder = QDir::cleanPath(folder.absoluteFilePath(native)) + u'/';
        ZezaForceDirectory(m_pictureFolder);
        m_sourcePrefix = native.endsWith(u'/') ? native : native + u'/';
    }

    // The navigator's size, for placing it at the page's or window's bottom right.
    m_navigator = QSizeF();
    if (WritesNavigator()) {
        if (UseTextLinks) {
            // The first caption with its blank stands for all four links, so a 30 pixel extent
            // reserves 120.
            const QSize extent = ZezaTextExtent(LinkFont, LinkTextFirst + u' ');
            m_navigator = QSizeF(4.0 * extent.width(), extent.height());
        } else {
            // Only the first link picture is measured, relative to the document's folder. One that
            // can't be read stops the export here, before any page is written.
            const QString source = folder.absoluteFilePath(LinkImgSRCFirst);
            const QSize size = PictureSize(source);
            if (!size.isValid())
                throw EFOpenError(QStringLiteral("Cannot open picture \"%1\": not a readable picture file.")
                                      .arg(LinkImgSRCFirst));
            // A picture of 16 by 16 pixels reserves 160 by 24, which covers the four links and the
            // gaps between them.
            m_navigator = QSizeF(10.0 * size.width(), 1.5 * size.height());
        }
    }
}

// Written once per file: title, metadata, navigator styles and script, then the opening BODY tag
// that WritePageEnd closes.
void TZezaHTMLExport::WriteHead()
{
    QString title = Title;
    // An empty Title falls back to the report's own title.
    if (title.isEmpty() && frActiveReport)
        title = frActiveReport->Title;
    Put("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 transitional//EN\">\r\n<HTML> <HEAD>\r\n<TITLE>");
    Put(EscapeAttribute(title));
    Put("</TITLE>\r\n<META HTTP-EQUIV=\"Content-Style-Type\" CONTENT=\"text/css\" CHARSET=\"");
    Put(CharsetName(kAnsiCodePage));
    Put("\">\r\n");
    const auto meta = [this](const char* name, const QString& value) {
        Put("<META NAME=\"");
        Put(name);
        Put("\" CONTENT=\"");
        Put(EscapeAttribute(value));
        Put("\">\r\n");
    };
    meta("Keywords", Keywords);
    meta("Author", Author);
    meta("Creator", Creator);
    if (!Subject.isEmpty())
        meta("Subject", Subject);
    Put("<META NAME=\"Producer\" CONTENT=\"ZeZAExportFilters V1.25 for ZuvaDaduri\">\r\n");
    if (SeparateFilePerPage && ShowNavigator) {
        const QString font = QString::number(LinkFont.Size()) + QStringLiteral("pt ") +
                             QString::fromLatin1(EscapeAttribute(LinkFont.Name));
        const auto rule = [&](const char* selector, TColor fore, TColor back) {
            Put("  ");
            Put(selector);
            Put(QStringLiteral(" {font: %1; text-decoration: none; color: %2; background-color: %3}\r\n")
                    .arg(font, ZezaColorToHex(fore), ZezaColorToHex(back)));
        };
        Put("<STYLE>\r\n<!--\r\n");
        rule("A:link", LinkFont.Color, LinkBackColor);
        rule("A:visited", LinkFont.Color, LinkBackColor);
        rule("A:hover", LinkHoverForeColor, LinkHoverBackColor);
        // The floating navigator sits in a SPAN and stays hidden until initNavigator has placed
        // it; one fixed to the page uses a DIV and is not affected.
        Put("  SPAN {position: absolute; visibility: hidden}\r\n-->\r\n</STYLE>");
    }
    if (NavigatorFloats()) {
        Put("\r\n<SCRIPT LANGUAGE=\"JavaScript\">\r\n<!--\r\n");
        Put(NavigatorScript());
        Put("\r\n-->\r\n</SCRIPT>");
    }
    Put("</HEAD>\r\n<BODY BGCOLOR = \"#FFFFFF\"");
    // Same condition as the script above, since onLoad calls a function defined there.
    if (NavigatorFloats())
        Put(" onLoad=\"initNavigator()\"");
    Put(">\r\n");
}

// Builds one placing statement in two versions: the plain one for scrolling and resizing, the
// other also making the navigator visible on load. With a navigator of 160 by 24 in an unscrolled
// window of 800 by 600 it lands at left 640, top 576.
QString TZezaHTMLExport::NavigatorScript() const
{
    const QString w = QString::number(RoundPx(m_navigator.width()));
    const QString h = QString::number(RoundPx(m_navigator.height()));
    // Browsers without document.all take the second branch; it keeps the navigator at the window's bottom right
    // as the first does.
    const QString place =
        QStringLiteral("if (document.all) {document.all.PsNavigator.style.pixelTop = document.body.scrollTop + "
                       "document.body.clientHeight - %2; document.all.PsNavigator.style.pixelLeft = "
                       "document.body.scrollLeft + document.body.clientWidth - %1;%3}\r\n"
                       "\telse if (document.getElementById) {var n = document.getElementById('PsNavigator'); "
                       "n.style.top = (window.pageYOffset + window.innerHeight - %2) + 'px'; n.style.left = "
                       "(window.pageXOffset + window.innerWidth - %1) + 'px';%4}\r\n");
    // All four placeholders are filled in one call, so the numbering stays as written; the empty
    // strings remove the two visibility slots.
    const QString plain = place.arg(w, h, QString(), QString());
    const QString visible = place.arg(w, h, QStringLiteral(" document.all.PsNavigator.style.visibility = 'visible';"),
                                      QStringLiteral(" n.style.visibility = 'visible';"));
    // Browsers with document.all react to scroll and resize events; the others reposition the
    // navigator every 100 milliseconds.
    return QStringLiteral("function floatNavigator() {\r\n") + plain + QStringLiteral("}\r\n") +
           QStringLiteral("if (document.all) {window.onresize = SetResizeLeft; window.onscroll = floatNavigator;}\r\n"
                          "\telse setInterval ('floatNavigator()', 100);\r\n") +
           QStringLiteral("function initNavigator() {\r\n") + visible + QStringLiteral("}\r\n") +
           QStringLiteral("function SetResizeLeft() {\r\n") + plain + QStringLiteral("}");
}

// The whole page is produced here from the records collected for it. Only pages after the first
// open a file of their own, and only with SeparateFilePerPage; everything else goes to the
// report's Stream.
void TZezaHTMLExport::EndPage()
{
    QIODevice* device = Stream;
    const bool ownFile = SeparateFilePerPage && PageIndex() > 0;
    if (ownFile)
        device = Output().Open(m_pageFiles.value(PageIndex()));
    m_page.clear();
    // A shared document gets its head with page 0 only.
    if (ownFile || PageIndex() == 0)
        WriteHead();
    // Data records go before texts for two reasons: writing a rich text may add text lines that
    // the next loop must still pick up, and later DIVs are painted over earlier ones, so text
    // stays above fills and pictures.
    for (const std::unique_ptr<TZezaDataRec>& rec : DataRecords()) {
        KeepAlive();
        WriteDataRecord(*rec);
    }
    for (const std::unique_ptr<TZezaTextRec>& text : TextRecords())
        WriteTextRecord(*text);
    WritePageEnd();
    // A short write raises an error naming the file in use, which is entry 0 for pages that share
    // the report's stream.
    if (device && device->write(m_page) != m_page.size())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                              .arg(m_pageFiles.value(ownFile ? PageIndex() : 0), device->errorString()));
    m_page.clear();
    if (ownFile)
        Output().Close(device);
    TZezaExportFilter::EndPage();
}

// Returns the IMG tag for the record's picture, saving the picture first unless an earlier one can
// be reused. The result is empty when there is neither an image nor one to reuse.
QString TZezaHTMLExport::PictureTag(TZezaDataRec& rec)
{
    QString alt;
    // Finds the earliest saved picture with the same NameIndex, or -1; passed to PictureToReuse as
    // its lookup.
    const auto firstOfName = [this](int nameIndex) {
        for (size_t i = 0; i < m_pictures.size(); ++i)
            if (m_pictures[i].nameIndex == nameIndex)
                return static_cast<int>(i);
        return -1;
    };
    int index = PictureToReuse(this, rec, static_cast<int>(m_pictures.size()), TPastEnd::NewPicture, firstOfName, alt);
    // A negative index asks for a new picture file.
    if (index < 0) {
        if (rec.Image.isNull())
            return {};
        QByteArray data;
        QString ext = QStringLiteral("jpg");
        if (ExportImageFormat == ifBMP) {
            ext = QStringLiteral("bmp");
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            rec.Image.save(&buffer, "BMP");
        } else {
            // GIF pictures are JPEG files too; at the encoder's own default quality.
            data = BitmapToJPEGStream(rec.Image, ExportImageFormat, ExportImageFormat == ifJPG ? JPEGQuality : 75);
        }
        // File numbers count from 1 while m_pictures counts from 0, so the entry at index 0 goes
        // into picture file 1.
        const QString path =
            m_pictureFolder + ZezaImageFileName(FileName, static_cast<int>(m_pictures.size()) + 1, ext);
        Output().WriteFile(path, data);
        // The entry is added only after the file was written, so a failed write leaves no picture
        // that later records could refer to.
        m_pictures.push_back({path, rec.NameIndex});
        index = static_cast<int>(m_pictures.size()) - 1;
    }
    // The pixels are no longer needed once the file exists or an earlier one is reused, so their
    // memory is released now; the tag below uses only the recorded sizes.
    rec.Image = QImage();
    if (AfterSaveGraphic)
        AfterSaveGraphic(this, rec.Name, index);
    const QString source = m_sourcePrefix + QFileInfo(m_pictures[index].path).fileName();
    QString place;
    if (rec.ImageLeft != 0 || rec.ImageTop != 0) {
        // A drawing that reaches left of or above its object starts there; the offset counts from the object's
        // box, outside the borders of its DIV.
        const bool borders = ExportFrames && rec.FrameSides;
        const int border = RoundPx(rec.FrameWidth);
        // With a 1 pixel left border, an ImageLeft of -3 becomes -4, because the browser measures
        // the offset from inside the border.
        const int left = rec.ImageLeft - (borders && (rec.FrameSides & 4) ? border : 0);
        const int top = rec.ImageTop - (borders && (rec.FrameSides & 8) ? border : 0);
        place = QStringLiteral(" STYLE=\"position: absolute; left: %1px; top: %2px\"").arg(left).arg(top);
    }
    return QStringLiteral("<IMG%1 SRC=\"%2\" ALT=\"%3\" Width=%4 Height=%5>")
        .arg(place, QString::fromLatin1(EscapeAttribute(source)), QString::fromLatin1(EscapeAttribute(alt)))
        .arg(rec.ImageWidth)
        .arg(rec.ImageHeight);
}

// Writes one DIV for an object's fill, borders and picture. A rich text exported as plain text
// hands its lines to the text records and still gets its fill and borders here.
void TZezaHTMLExport::WriteDataRecord(TZezaDataRec& rec)
{
    const double top = rec.Top + PageOffset();
    const bool rich = rec.ClassName == QLatin1String("TfrRichView");
    QString picture;
    if (rich && ExportRichText && RichTextEncodingType == rtPlainText) {
        ExportRichTextAsLines(rec);  // WriteTextRecord moves each line by the page offset
    } else if (ExportImages && rec.DrawnAsPicture()) {
        // With ExportRichText off, a rich text drawn as a picture is left out whole, including its
        // fill and borders.
        if (rich && !ExportRichText)
            return;
        picture = PictureTag(rec);
    }
    const bool fill = ExportFrames && rec.FillColor != clNone;
    QString borders;
    if (ExportFrames && rec.FrameSides) {
        const QString value =
            QStringLiteral("%1px solid #%2").arg(RoundPx(rec.FrameWidth)).arg(ZezaColorToHex(rec.FrameColor));
        // Bits of FrameSides: 8 top, 1 right, 2 bottom, 4 left, so 15 frames all four sides and 10
        // only top and bottom. PictureTag tests the same left and top bits.
        static const struct {
            quint8 side;
            const char* text;
        } sides[] = {{8, "; border-top: "}, {1, "; border-right: "}, {2, "; border-bottom: "}, {4, "; border-Left: "}};
        for (const auto& s : sides)
            if (rec.FrameSides & s.side)
                borders += QLatin1String(s.text) + value;
    }
    // An object with nothing to show gets no DIV at all.
    if (!fill && borders.isEmpty() && picture.isEmpty())
        return;
    Put("<DIV STYLE=\"font: 0pt");
    if (fill)
        Put(QStringLiteral("; background-color: #") + ZezaColorToHex(rec.FillColor));
    Put(QStringLiteral("; position: absolute; top: %1px; left: %2px; width: %3px; height: %4px")
            .arg(Num(top), Num(rec.Left), Num(rec.Width), Num(rec.Height)));
    Put(borders);
    Put(";\">");
    Put(picture);
    Put("</DIV>\r\n");
}

// Writes one text line as its own DIV, moved down by the page offset in a shared document.
void TZezaHTMLExport::WriteTextRecord(const TZezaTextRec& record)
{
    KeepAlive();
    QString style;
    if (record.Font.Style & fsItalic)
        style += QStringLiteral(" italic");
    if (record.Font.Style & fsBold)
        style += QStringLiteral(" bold");
    QString decoration;
    if (record.Font.Style & (fsUnderline | fsStrikeOut)) {
        decoration = QStringLiteral("; text-decoration:");
        if (record.Font.Style & fsUnderline)
            decoration += QStringLiteral(" underline");
        if (record.Font.Style & fsStrikeOut)
            decoration += QStringLiteral(" line-through");
    }
    // The width is 2.5 times the recorded one, so 100 becomes 250, which leaves room for a browser
    // font that runs wider before the line wraps. The CSS font shorthand needs style and weight
    // first, then the size, and the family last, so the name must follow directly.
    Put(QStringLiteral("<DIV STYLE=\"position: absolute; top: %1px; left: %2px; width: %3px; font:%4 %5pt ")
            .arg(Num(record.Top + PageOffset()), Num(record.Left), Num(2.5 * record.Width), style)
            .arg(record.Font.Size));
    Put(EscapeAttribute(record.Font.Name));
    // The decoration is a property of its own and can only come after the font shorthand is
    // complete.
    Put(decoration + QStringLiteral("; color: #") + ZezaColorToHex(record.Font.Color) + QStringLiteral("\">"));
    Put(EscapeText(record.Text));
    Put("</DIV>\r\n");
}

// Builds the four navigator links, joined by no-break spaces. On the first of three pages (index
// 0) First and Previous carry no HREF and so are inactive, while Next leads to index 1 and Last to
// index 2.
QString TZezaHTMLExport::Links() const
{
    const int page = PageIndex(), last = static_cast<int>(m_pageFiles.size()) - 1;
    // Links hold the bare file name, which works because all page files lie in the document's
    // folder.
    const auto file = [this](int index) { return QFileInfo(m_pageFiles.value(index)).fileName(); };
    // The references point to this filter's own members, which outlive the table.
    struct Link {
        bool on;
        int target;
        const QString& text;
        const QString& image;
        const char* title;
    };
    const Link links[] = {{page > 0, 0, LinkTextFirst, LinkImgSRCFirst, "First"},
                          {page > 0, page - 1, LinkTextPrev, LinkImgSRCPrev, "Previous"},
                          {page < last, page + 1, LinkTextNext, LinkImgSRCNext, "Next"},
                          {page < last, last, LinkTextLast, LinkImgSRCLast, "Last"}};
    QStringList parts;
    for (const Link& l : links) {
        QString a = QStringLiteral("<A ");
        if (l.on)
            a += QStringLiteral("HREF=\"") + QString::fromLatin1(EscapeAttribute(file(l.target))) + QStringLiteral("\" ");
        a += QStringLiteral("TITLE=\"") + QLatin1String(l.title) + QStringLiteral("\">");
        if (UseTextLinks)
            a += QString::fromLatin1(EscapeAttribute(l.text));
        else
            a += QStringLiteral("<IMG SRC=\"") + QString::fromLatin1(EscapeAttribute(l.image)) +
                 QStringLiteral("\" ALT=\"") + QLatin1String(l.title) + QStringLiteral("\">");
        parts.append(a + QStringLiteral("</A>"));
    }
    return parts.join(QStringLiteral("&nbsp;"));
}

// Ends the page with the optional rule, the navigator and, at the end of a file, the closing tags.
// With separate files each page closes its own; a shared document is closed by its last page only.
void TZezaHTMLExport::WritePageEnd()
{
    const bool last = PageIndex() >= PageCount() - 1;
    if (!SeparateFilePerPage && PageEndLines)
        Put(QStringLiteral("<DIV STYLE=\"position: absolute; top: %1px\"><HR SIZE= 2 WIDTH= %2 NOSHADE></DIV>\r\n")
                .arg(Num((PageIndex() + 1) * PageHeight()), Num(PageWidth() - 10)));
    if (WritesNavigator()) {
        const QString font = QString::number(LinkFont.Size()) + QStringLiteral("pt ") +
                             QString::fromLatin1(EscapeAttribute(LinkFont.Name));
        const QString color = ZezaColorToHex(LinkFont.Color);
        // A navigator fixed to the page gets its place at once: page height 1123 less navigator
        // height 24 puts it at 1099. The floating one gets no coordinates, and its ID must match
        // the name NavigatorScript uses.
        if (NavigatorType == ntFixedToPage)
            Put(QStringLiteral("<DIV STYLE=\"position: absolute; top: %1px; left: %2px; font: %3; color: #%4\">%5</DIV>\r\n")
                    .arg(Num(PageHeight() - m_navigator.height()), Num(PageWidth() - m_navigator.width()), font,
                         color, Links()));
        else
            Put(QStringLiteral("<SPAN ID=\"PsNavigator\">\r\n<DIV STYLE=\"position: absolute; font: %1; color: #%2\" "
                               "NoWrap>%3</DIV>\r\n</SPAN>")
                    .arg(font, color, Links()));
    }
    if (SeparateFilePerPage || last)
        Put("</BODY>\r\n</HTML>\r\n");
}

// Picture indexes hold for one export only, so the list is dropped before the base finishes the
// run.
void TZezaHTMLExport::EndExport()
{
    m_pictures.clear();
    m_page.clear();
    TZezaExportFilter::EndExport();
}

// Drops the half-built page and the picture list, then leaves the rest of the abort to the base
// class.
void TZezaHTMLExport::AbortExport()
{
    m_pictures.clear();
    m_page.clear();
    TZezaExportFilter::AbortExport();
}
