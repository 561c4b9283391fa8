#include "report/export/core/ZeZA_E_Main.h"

#include "platform/Jpeg.h"
#include "platform/Metafile.h"
#include "platform/RichText.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Utils.h"
#include "report/export/core/FR_E_Start.h"
#include "report/export/core/ZeZA_E_Consts.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/FR_Rich.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <cmath>
#include <typeinfo>

const char* const ZezaImageFormatNames[3] = {"GIF", "JPG", "BMP"};

int ZezaBitCount(TPixelFormat format)
{
    switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: return 15;
    case pf16bit: return 16;
    case pf32bit: return 32;
    default: return 24;
    }
}

bool ZezaDrawnAsPicture(const QString& className, bool rotated)
{
    if (ZezaIsClass(className, QLatin1String("TfrMemoView")))
        return rotated;
    return !ZezaIsClass(className, QLatin1String("TfrCheckBoxView"))
           && !ZezaIsClass(className, QLatin1String("TfrLineView"));
}

namespace {
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Report units to the pack's screen pixels.
double ToScreen(double units) { return units * ZezaScreenPixelsPerInch / 96.0; }

const QString kCrLf = QStringLiteral("\r\n");

// Making and freeing a record is cheap: the events wait longer than between written records.
constexpr int kRecordEventsMs = 50;

TZezaFontInfo FontInfo(const TFont& font)
{
    TZezaFontInfo info;
    info.Name = font.Name;
    info.Size = font.Size();
    info.Color = font.Color;
    info.Style = static_cast<quint8>(font.Style & 15);
    info.Charset = static_cast<quint8>(font.Charset);
    return info;
}

// The font a check box's mark is written in: its height is the box's.
TFont CheckFont(const TfrCheckBoxView& box)
{
    TFont font;
    font.Name = QStringLiteral("Wingdings");
    font.Charset = 1;
    font.Color = box.CheckColor;
    font.Style = 0;
    font.Height = -std::max(1, box.Height);
    return font;
}

QString CheckMark(const TfrCheckBoxView& box)
{
    return QString(QChar(box.CheckStyle == csCheck ? 0xFC : 0xFB));
}

// The data record's alignment flags for a text object's Alignment value; rotated text has none.
quint8 AlignmentFlags(int alignment)
{
    if (alignment & frtaVertical)
        return 0;
    static constexpr quint8 horizontal[4] = {zaLeft, zaRight, zaCenter, zaJustify};
    const quint8 vertical = (alignment & frtaMiddle) ? zaMiddle : (alignment & frtaDown) ? zaBottom : zaTop;
    return static_cast<quint8>(horizontal[alignment & 3] | vertical);
}

QImage::Format QImageFormat(TPixelFormat format)
{
    switch (format) {
    case pf1bit: return QImage::Format_Mono;
    case pf4bit:
    case pf8bit: return QImage::Format_Indexed8;
    case pf15bit: return QImage::Format_RGB555;
    case pf16bit: return QImage::Format_RGB16;
    case pf32bit: return QImage::Format_RGB32;
    case pfDevice:
    case pfCustom:
    case pf24bit:
    default: return QImage::Format_RGB888;
    }
}

bool IsBandOrSubReport(TfrView& view)
{
    return dynamic_cast<TfrBandView*>(&view) || view.ClassName() == QLatin1String("TfrSubReportView");
}

// Plain text objects are nearly every object of a page: told apart by their exact class before any cast is tried.
bool IsPlainText(const TfrView& view) { return typeid(view) == typeid(TfrMemoView); }
}  // namespace

TZezaExportFilter::TZezaExportFilter(QObject* owner) : TfrExportFilter(owner) { ShowDialog = true; }

TZezaExportFilter::~TZezaExportFilter() = default;

int TZezaExportFilter::ShowOptionsDialog() { return frShowExportOptions(*this); }

void TZezaExportFilter::BeginExport()
{
    ForgetNames();
    FreeRecords();
    m_asTheyCome = TakesRecordsAsTheyCome();
    m_textBoxes = m_asTheyCome && TakesTextObjectsAsBoxes();
    m_pageIndex = 0;
    m_output.Discard();
}

void TZezaExportFilter::EndExport()
{
    FreeRecords();
    ForgetNames();
    m_output.Commit();
}

void TZezaExportFilter::AbortExport()
{
    FreeRecords();
    m_output.Discard();
}

void TZezaExportFilter::FreeRecords()
{
    m_heightFont.reset();
    m_lineFont.reset();
    m_data.clear();
    m_dataCount = 0;
    m_texts.clear();
    m_textCount = 0;
}

namespace {
// Texts, pictures and streams are let go only when they hold something: most are empty, and copying a blank
// record over every field costs more than the object's own output.
template <typename T>
void Drop(T& value)
{
    if (!value.isNull())
        value = T();
}

void Blank(TZezaFontInfo& font)
{
    static const TZezaFontInfo blank;
    Drop(font.Name);
    font.Size = blank.Size;
    font.Color = blank.Color;
    font.Style = blank.Style;
    font.Charset = blank.Charset;
}

void Blank(TZezaTextRec& rec)
{
    static const TZezaTextRec blank;
    rec.Left = blank.Left;
    rec.Top = blank.Top;
    Drop(rec.Text);
    rec.Width = blank.Width;
    rec.Height = blank.Height;
    Blank(rec.Font);
    rec.Bounds = blank.Bounds;
}

void Blank(TZezaDataRec& rec)
{
    static const TZezaDataRec blank;
    rec.Left = blank.Left;
    rec.Top = blank.Top;
    rec.Width = blank.Width;
    rec.Height = blank.Height;
    Drop(rec.Text);
    rec.TextWidth = blank.TextWidth;
    rec.Alignment = blank.Alignment;
    Blank(rec.Font);
    rec.FrameSides = blank.FrameSides;
    rec.FrameWidth = blank.FrameWidth;
    rec.FrameColor = blank.FrameColor;
    rec.FrameStyle = blank.FrameStyle;
    rec.FillColor = blank.FillColor;
    Drop(rec.Name);
    rec.NameIndex = blank.NameIndex;
    Drop(rec.ClassName);
    rec.AutoWidth = blank.AutoWidth;
    rec.WordWrap = blank.WordWrap;
    Drop(rec.Image);
    rec.ImageLeft = blank.ImageLeft;
    rec.ImageTop = blank.ImageTop;
    rec.ImageWidth = blank.ImageWidth;
    rec.ImageHeight = blank.ImageHeight;
    rec.Rotated = blank.Rotated;
    rec.Stretched = blank.Stretched;
    Drop(rec.RichStream);
    Drop(rec.RichText);
}
}  // namespace

template <typename Rec>
Rec& TZezaExportFilter::BlankRecord(std::vector<std::unique_ptr<Rec>>& records, size_t count)
{
    if (count == records.size())
        records.push_back(std::make_unique<Rec>());
    else
        Blank(*records[count]);
    return *records[count];
}

void TZezaExportFilter::BeginPage()
{
    ClearDataRecords();
    ClearTextRecords();
    m_pageWidth = m_pageHeight = m_pageWidthPt = m_pageHeightPt = 0;
    TfrReport* report = frActiveReport;
    if (report && report->EMFPages && m_pageIndex < report->EMFPages->Count()) {
        const TfrEMFPage& page = report->EMFPages->Pages(m_pageIndex);
        m_pageWidth = ToScreen(page.PrnInfo.PageWidth);
        m_pageHeight = ToScreen(page.PrnInfo.PageHeight);
        // The printer already turns the paper of a landscape page (its width is the long side): the paper
        // follows the page's own geometry, which is what was laid out and drawn.
        const bool wide = page.PrnInfo.PageWidth > page.PrnInfo.PageHeight;
        const bool paperWide = page.pgWidth > page.pgHeight;
        const bool turn = wide != paperWide;
        m_pageWidthPt = ZezaPaperToPoints(turn ? page.pgHeight : page.pgWidth);
        m_pageHeightPt = ZezaPaperToPoints(turn ? page.pgWidth : page.pgHeight);
    }
}

void TZezaExportFilter::EndPage() { ++m_pageIndex; }

void TZezaExportFilter::KeepAlive(int everyMs)
{
    // Reading the clock costs more than a short record: it is read every few calls (the first call reads it).
    if (++m_keepAliveCalls < kKeepAliveCallsPerClock)
        return;
    m_keepAliveCalls = 0;
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= everyMs) {
        frProcessPendingEvents();
        m_sinceEvents.start();
    }
}

void TZezaExportFilter::ClearDataRecords()
{
    // Kept for reuse, but a picture or a rich text's record does not outlive its page.
    for (size_t i = 0; i < m_dataCount; ++i) {
        TZezaDataRec& rec = *m_data[i];
        if (!rec.Image.isNull())
            rec.Image = QImage();
        if (!rec.RichStream.isNull())
            rec.RichStream = QByteArray();
    }
    m_dataCount = 0;
    KeepAlive(kRecordEventsMs);
}

void TZezaExportFilter::ClearTextRecords()
{
    m_textCount = 0;
    KeepAlive(kRecordEventsMs);
}

int TZezaExportFilter::NameIndex(const QString& name)
{
    // Names repeat object after object, mostly as the same shared characters: while an entry below holds them,
    // their address is no other text's, so the same address and length are the same name.
    const bool shared = name.data_ptr().isMutable();  // characters of its own, not static or raw data
    if (shared)
        for (const RecentName& recent : m_recentNames)
            if (recent.name.constData() == name.constData() && recent.name.size() == name.size())
                return recent.index;
    int index;
    const auto it = m_nameIndex.constFind(name);
    if (it != m_nameIndex.constEnd()) {
        index = it.value();
    } else {
        index = static_cast<int>(m_names.size());
        m_names.append(name);
        m_nameIndex.insert(name, index);
    }
    if (shared) {
        m_recentNames[m_nextRecentName] = RecentName{name, index};
        m_nextRecentName = (m_nextRecentName + 1) % m_recentNames.size();
    }
    return index;
}

void TZezaExportFilter::ForgetNames()
{
    m_names.clear();
    m_nameIndex.clear();
    m_recentNames.fill(RecentName{});
    m_nextRecentName = 0;
}

QImage TZezaExportFilter::Rasterise(TfrView& view)
{
    if (view.Width <= 0 || view.Height <= 0)
        return {};
    // The whole drawing, also where it reaches past the object's box (a shape's outline with a wide pen).
    const QRect drawn = view.DrawnRect();
    const int w = drawn.width(), h = drawn.height();
    TMetafile picture(QSize(w, h));
    {
        // Drawn with the drawing's corner at 0,0, at its own size without band alignment; its place is given back
        // whatever happens.
        struct Keep {
            TfrView& v;
            int left, top, offsX, offsY;
            double scaleX, scaleY;
            quint8 bandAlign;
            ~Keep()
            {
                v.Left = left;
                v.Top = top;
                v.OffsX = offsX;
                v.OffsY = offsY;
                v.ScaleX = scaleX;
                v.ScaleY = scaleY;
                v.BandAlign = bandAlign;
            }
        } keep{view, view.Left, view.Top, view.OffsX, view.OffsY, view.ScaleX, view.ScaleY, view.BandAlign};
        view.Left = -drawn.left();
        view.Top = -drawn.top();
        view.OffsX = view.OffsY = 0;
        view.ScaleX = view.ScaleY = 1.0;
        view.BandAlign = baNone;
        TCanvas canvas(&picture);
        view.Draw(canvas);
    }
    int bw = w, bh = h;
    if (ImageDPI != -1 && ImageDPI > 0) {
        bw = RoundHalfEven(w / 96.0 * ImageDPI);
        bh = RoundHalfEven(h / 96.0 * ImageDPI);
    }
    if (bw <= 0 || bh <= 0)
        return {};
    QImage image(bw, bh, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        if (bw == w && bh == h)
            picture.Play(canvas);
        else
            picture.PlayInto(canvas, QRect(0, 0, bw, bh));
    }
    const QImage::Format format = QImageFormat(ImagePixelFormat);
    if (format == QImage::Format_RGB32)
        return image;
    if (ImagePixelFormat == pf4bit) {
        // Sixteen colours at most, as a four-bit bitmap holds.
        QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        if (indexed.colorCount() > 16)
            indexed = image.convertToFormat(QImage::Format_Indexed8, [] {
                QList<QRgb> table;
                for (int i = 0; i < 16; ++i) {
                    static constexpr QRgb vga[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080,
                                                     0xFF800080, 0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000,
                                                     0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF,
                                                     0xFFFFFFFF};
                    table.append(vga[i]);
                }
                return table;
            }());
        return indexed;
    }
    return image.convertToFormat(format);
}

void TZezaExportFilter::FillTextBlock(TZezaDataRec& rec, TfrMemoView& memo)
{
    // Memo holds the lines as the prepared page keeps them: expressions replaced, not wrapped.
    const QStringList& lines = memo.Memo;
    auto plain = [](const QString& line) {
        return line.contains(QChar(frParagraphMark)) ? QString(line).remove(QChar(frParagraphMark)) : line;
    };
    const double width = rec.Width;
    if (!rec.WordWrap) {
        QString text;
        for (const QString& memoLine : lines) {
            const QString line = plain(memoLine);
            const QString cut = ZezaFitText(line, width, ZezaTextExtent(memo.Font, line).width());
            text += cut + kCrLf;
            const int extent = ZezaTextExtent(memo.Font, cut + u'W').width();
            if (extent > rec.TextWidth)
                rec.TextWidth = extent;
        }
        rec.Text = text;
    } else if (lines.size() == 1) {
        const QString line = plain(lines.at(0));
        const int extent = ZezaTextExtent(memo.Font, line + u'W').width();
        rec.Text = extent > width ? ZezaFitText(line, width, extent) + kCrLf : line;
    } else {
        QStringList plainLines;
        plainLines.reserve(lines.size());
        for (const QString& line : lines)
            plainLines.append(plain(line));
        rec.Text = plainLines.join(kCrLf);
    }
}

bool TZezaExportFilter::WritesTextBlocks() const { return true; }

void TZezaExportFilter::AddObject(int x, int y, TfrView* view)
{
    if (!view)
        return;
    const bool plainText = IsPlainText(*view);
    if (!plainText && IsBandOrSubReport(*view))
        return;
    // Nearly every object of a page: its lines come on their own, and the writer wants its box alone.
    if (plainText && m_textBoxes && !(static_cast<TfrMemoView*>(view)->Alignment & frtaVertical)) {
        TextBox(x, y, view->Width, view->Height, view->FillColor, view->FrameColor, view->FrameTyp, view->FrameWidth);
        return;
    }
    TZezaDataRec* rec = &BlankRecord(m_data, m_dataCount);
    rec->Left = ToScreen(x);
    rec->Top = ToScreen(y);
    rec->Width = ToScreen(view->Width);
    rec->Height = ToScreen(view->Height);
    const QString className = view->ClassName();
    auto* memo = plainText ? static_cast<TfrMemoView*>(view) : dynamic_cast<TfrMemoView*>(view);
    auto* box = plainText ? nullptr : dynamic_cast<TfrCheckBoxView*>(view);
    rec->Rotated = memo && (memo->Alignment & frtaVertical);

    if (!plainText && className == QLatin1String("TfrRichView")) {
        QBuffer stream(&rec->RichStream);
        stream.open(QIODevice::WriteOnly);
        // The object as the prepared page holds it: its values were put in when the page was built, and a
        // second expansion would take brackets that came with a value ("[sic]") for expressions.
        frWriteStreamByte(stream, view->ObjectType);
        frWriteStreamString(stream, className);
        view->SaveToStream(stream);
        // 15 twips to a 96-dpi pixel: the lines as the object lays them out at its width.
        if (auto* rich = dynamic_cast<TfrRichView*>(view))
            rec->RichText = RichText::LaidOutLines(rich->RichEdit(), view->Width * 15).join(QStringLiteral("\r\n"));
    }

    if (ExportImages && (plainText ? rec->Rotated : ZezaDrawnAsPicture(className, rec->Rotated))) {
        rec->Image = Rasterise(*view);
        const QRect drawn = view->DrawnRect();
        rec->ImageLeft = RoundHalfEven(drawn.left() / 96.0 * ZezaScreenPixelsPerInch);
        rec->ImageTop = RoundHalfEven(drawn.top() / 96.0 * ZezaScreenPixelsPerInch);
        rec->ImageWidth = RoundHalfEven(drawn.width() / 96.0 * ZezaScreenPixelsPerInch);
        rec->ImageHeight = RoundHalfEven(drawn.height() / 96.0 * ZezaScreenPixelsPerInch);
        // An object that cannot be drawn at any size gives nothing; frames being off only leaves its frame out.
        if (rec->ImageWidth == 0 || rec->ImageHeight == 0 || rec->Image.isNull())
            return;
    }

    rec->Stretched = (view->Flags & 1) != 0;
    if (memo) {
        rec->Font = FontInfo(memo->Font);
        rec->TextWidth = RoundHalfEven(rec->Width) + 1;
        rec->AutoWidth = (memo->Flags & flAutoSize) != 0;
        rec->WordWrap = (memo->Flags & flWordWrap) != 0;
        rec->Alignment = AlignmentFlags(memo->Alignment);
        if (WritesTextBlocks()) {
            const int left = view->Left, top = view->Top;
            view->ScaleGeometry();
            view->BeginDraw(nullptr);
            FillTextBlock(*rec, *memo);
            view->RestoreGeometry();
            view->Left = left;
            view->Top = top;
        }
        if (rec->Rotated)
            rec->Alignment = 0;
    } else if (box) {
        if (!TfrCheckBoxView::IsChecked(box->Memo))
            return;
        const TFont font = CheckFont(*box);
        rec->Text = CheckMark(*box);
        rec->Font = FontInfo(font);
        rec->Font.Size = RoundHalfEven(ZezaPixelsToPoints(box->Height));
        rec->Alignment = zaCenter | zaTop;
        rec->TextWidth = ZezaTextExtent(font, rec->Text).width();
    }

    if (ExportFrames) {
        rec->FillColor = view->FillColor;
        rec->FrameColor = view->FrameColor;
        rec->FrameStyle = static_cast<qint16>(view->FrameStyle);
        rec->FrameSides =
            !plainText && dynamic_cast<TfrRoundRectView*>(view) ? 0 : static_cast<quint8>(view->FrameTyp & 15);
        rec->FrameWidth = view->FrameWidth;
    }
    rec->Name = plainText ? view->Name : view->GetProperty(QStringLiteral("Name")).toString();
    rec->NameIndex = NameIndex(rec->Name);
    rec->ClassName = className;
    // A record handed on at once is blanked and used again for the next object.
    if (m_asTheyCome)
        WriteDataRecord(*rec);
    else
        ++m_dataCount;
    KeepAlive(kRecordEventsMs);
}

void TZezaExportFilter::AddText(const QRect& drawRect, int x, TfrView* view, int, const QString& text, int y,
                                int textWidth)
{
    if (!view)
        return;
    const bool plainText = IsPlainText(*view);
    auto* memo = plainText ? static_cast<TfrMemoView*>(view) : dynamic_cast<TfrMemoView*>(view);
    auto* box = plainText ? nullptr : dynamic_cast<TfrCheckBoxView*>(view);
    if (!memo && !box)
        return;
    if (memo && (memo->Alignment & frtaVertical))
        return;
    // A rounded rectangle's text is part of its picture.
    if (ExportImages && !plainText && dynamic_cast<TfrRoundRectView*>(view))
        return;
    if (memo) {
        TextLine(drawRect, x, y, memo->Font, memo->Width, text, textWidth);
        return;
    }
    if (!TfrCheckBoxView::IsChecked(box->Memo))
        return;
    TZezaTextRec* rec = &BlankRecord(m_texts, m_textCount);
    rec->Left = ToScreen(x);
    rec->Top = ToScreen(y);
    rec->Bounds = drawRect;
    const TFont font = CheckFont(*box);
    rec->Text = CheckMark(*box);
    const QSize extent = ZezaTextExtent(font, rec->Text);
    rec->Width = extent.width();
    rec->Height = extent.height();
    rec->Left += (box->Width - rec->Width) / 2.0;
    rec->Top += box->Height - rec->Height;
    rec->Font = FontInfo(font);
    rec->Font.Size = RoundHalfEven(ZezaPixelsToPoints(box->Height));
    HandOn(*rec);
}

void TZezaExportFilter::TextLine(const QRect& drawRect, int x, int y, const TFont& font, int objectWidth,
                                 const QString& text, int textWidth)
{
    // A text object's line handed on at once sets every field: its record needs no blanking, and keeps its
    // font's fields while the font stays.
    const bool lineAtOnce = m_asTheyCome;
    TZezaTextRec* rec = lineAtOnce ? &m_line : &BlankRecord(m_texts, m_textCount);
    rec->Left = ToScreen(x);
    rec->Top = ToScreen(y);
    rec->Bounds = drawRect;
    // The object hands over the width it measured the line with, in the font measured here.
    if (textWidth >= 0 && !text.isEmpty()) {
        rec->Width = textWidth;
        if (!(m_heightFont && m_heightFont->Same(font))) {
            m_heightFont = font;
            m_fontHeight = ZezaTextHeight(font);
        }
        rec->Height = m_fontHeight;
    } else {
        const QSize extent = ZezaTextExtent(font, text);
        rec->Width = extent.width();
        rec->Height = extent.height();
    }
    const int boundsBottom = drawRect.top() + drawRect.height();
    // A line lying mostly outside its object is not part of it.
    if (drawRect.top() > y + 0.5 * rec->Height || boundsBottom < y + 0.8 * rec->Height)
        return;
    if (!lineAtOnce || !(m_lineFont && m_lineFont->Same(font))) {
        rec->Font = FontInfo(font);
        if (lineAtOnce)
            m_lineFont = font;
    }
    rec->Text = ZezaFitText(text, objectWidth, rec->Width);
    // Only a text that was cut measures again.
    if (rec->Text.size() != text.size())
        rec->Width = ZezaTextExtent(font, rec->Text).width();
    HandOn(*rec);
}

void TZezaExportFilter::HandOn(TZezaTextRec& rec)
{
    if (m_asTheyCome) {
        WriteTextRecord(rec);
        // Let go of the object's line at once: no longer shared, it is written over in place by the next record
        // the object reads.
        rec.Text = QString();
    } else {
        ++m_textCount;
    }
    KeepAlive(kRecordEventsMs);
}

void TZezaExportFilter::TextBox(int x, int y, int width, int height, TColor fill, TColor frameColor, int frameTyp,
                                float frameWidth)
{
    TZezaTextBox box;
    box.Left = ToScreen(x);
    box.Top = ToScreen(y);
    box.Width = ToScreen(width);
    box.Height = ToScreen(height);
    if (ExportFrames) {
        box.FillColor = fill;
        box.FrameColor = frameColor;
        box.FrameSides = static_cast<quint8>(frameTyp & 15);
        box.FrameWidth = frameWidth;
    }
    WriteTextBox(box);
    KeepAlive(kRecordEventsMs);
}

bool TZezaExportFilter::TakesPlainLines() const { return m_textBoxes; }

void TZezaExportFilter::AddPlainLine(const TfrPlainLine& line)
{
    // What AddObject and AddText do with such an object and its line.
    TextBox(line.Left, line.Top, line.Width, line.Height, line.FillColor, line.FrameColor, line.FrameTyp,
            line.FrameWidth);
    TextLine(line.DrawRect, line.X, line.Y, line.Font, line.Width, line.Text, line.TextWidth);
}

void TZezaExportFilter::WriteTextRecord(const TZezaTextRec&) {}

bool TZezaExportFilter::TakesRecordsAsTheyCome() const { return false; }

bool TZezaExportFilter::TakesTextObjectsAsBoxes() const { return false; }

void TZezaExportFilter::WriteTextBox(const TZezaTextBox&) {}

void TZezaExportFilter::WriteDataRecord(TZezaDataRec&) {}

QByteArray TZezaExportFilter::BitmapToJPEGStream(const QImage& image, TZezaImageFormat, int quality)
{
    return Jpeg::Encode(image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32),
                        std::clamp(quality, 1, 100));
}

void TZezaExportFilter::ExportRichTextAsLines(const TZezaDataRec& record)
{
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.SetSize(10);
    double top = record.Top;
    for (const QString& line : frSplitLines(record.RichText)) {
        TZezaTextRec rec;
        rec.Left = record.Left;
        rec.Top = top;
        rec.Text = line;
        const QSize extent = ZezaTextExtent(font, line + u'W');
        rec.Width = extent.width();
        rec.Height = extent.height();
        rec.Font = FontInfo(font);
        rec.Bounds = QRect(RoundHalfEven(record.Left), RoundHalfEven(record.Top), RoundHalfEven(record.Width), RoundHalfEven(record.Height));
        WriteTextRecord(rec);
        top += rec.Height;
    }
}

int TZezaPictureEvents::PictureToReuse(TZezaExportFilter* sender, const TZezaDataRec& rec, int written,
                                       TPastEnd pastEnd, const std::function<int(int)>& firstOfName,
                                       QString& alt) const
{
    bool unique = true;
    int reuse = -1;
    if (BeforeSaveGraphic)
        BeforeSaveGraphic(sender, rec.Name, unique, reuse, alt);
    if (unique)
        return -1;
    if (reuse >= written) {
        if (pastEnd == TPastEnd::NewPicture)
            return -1;
        reuse = -1;
    }
    return reuse >= 0 ? reuse : firstOfName(rec.NameIndex);
}
