/*
 * Turns the export engine's callbacks into calls on a TZezaPdfDocument, which is created in
 * BeginExport and dropped in EndExport or AbortExport. Positions and sizes become points here,
 * before the document sees them. Objects go to the document as they arrive; text lines go to its
 * separate line buffer, except while a rich text is written as lines. PlacePicture relies on its
 * caller for a live document; the other drawing methods return early without one.
 */
#include "report/export/core/ZeZA_E_PDF.h"

#include "platform/Clock.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/export/core/FR_E_Start.h"
#include "report/export/core/ZeZA_E_Consts.h"
#include "report/export/core/ZeZA_E_PDFDocument.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

TZezaPdfFont PdfFont(const TZezaFontInfo& f)
{
    TZezaPdfFont font;
    font.Name = f.Name;
    font.Size = f.Size;
    font.Color = f.Color;
    font.Style = f.Style;
    font.Charset = f.Charset;
    return font;
}

// Data records and text boxes share the figures of a box.
template <typename Rec>
TZezaPdfBox Box(const Rec& rec)
{
    TZezaPdfBox box;
    box.Left = ZezaUnitsToPoints(rec.Left);
    box.Top = ZezaUnitsToPoints(rec.Top);
    box.Width = ZezaUnitsToPoints(rec.Width);
    box.Height = ZezaUnitsToPoints(rec.Height);
    box.FillColor = rec.FillColor;
    box.FrameSides = rec.FrameSides;
    box.FrameWidth = ZezaUnitsToPoints(rec.FrameWidth);
    box.FrameColor = rec.FrameColor;
    return box;
}

}  // namespace

TZezaPDFExport::TZezaPDFExport(QObject* owner) : TZezaExportFilter(owner)
{
    ExportImageFormat = ifBMP;
    frRegisterExportFilter(this, QStringLiteral("Adobe Acrobat Document (*.pdf)"), QStringLiteral("*.") + QStringLiteral("pdf"));
}

TZezaPDFExport::~TZezaPDFExport() { frUnregisterExportFilter(this); }

void TZezaPDFExport::SetExportImageFormat(TZezaImageFormat format)
{
    if (format == ifGIF || format > ifBMP || format < ifGIF)
        return;
    ExportImageFormat = format;
}

void TZezaPDFExport::BeginExport()
{
    TZezaExportFilter::BeginExport();
    // The document's constructor writes the header and the catalog to Stream at once, so Stream
    // must be usable by now.
    m_doc = std::make_unique<TZezaPdfDocument>(Stream);
    m_doc->SetLinesLast(true);
}

void TZezaPDFExport::BeginPage()
{
    TZezaExportFilter::BeginPage();
    if (m_doc)
        m_doc->BeginPage(PageWidthPt(), PageHeightPt());
}

// Adds the record's picture to the document unless one already there can be reused, then draws it
// on the page. Without a reusable picture and without pixels, nothing is drawn and
// AfterSaveGraphic is not called.
void TZezaPDFExport::PlacePicture(TZezaDataRec& rec)
{
    QString alt;
    int index = PictureToReuse(this, rec, m_doc->ImageCount(), TPastEnd::FirstOfName,
                               [this](int nameIndex) { return m_doc->FindImage(nameIndex); }, alt);
    if (index < 0) {
        if (rec.Image.isNull())
            return;
        // The encoding must match the flag given to AddImage, which decides whether the image
        // dictionary names a JPEG filter or leaves the samples raw.
        const bool jpeg = ExportImageFormat != ifBMP;
        const QByteArray data = jpeg ? BitmapToJPEGStream(rec.Image, ExportImageFormat, JPEGQuality)
                                     : TZezaPdfDocument::RgbSamples(rec.Image);
        index = m_doc->AddImage(rec.Image.width(), rec.Image.height(), data, jpeg, rec.NameIndex);
    }
    // The document holds its own copy of the samples by now, so the record's pixels can go.
    rec.Image = QImage();
    m_doc->PlaceImage(index, ZezaUnitsToPoints(rec.Left + rec.ImageLeft), ZezaUnitsToPoints(rec.Top + rec.ImageTop),
                      ZezaUnitsToPoints(rec.ImageWidth), ZezaUnitsToPoints(rec.ImageHeight));
    if (AfterSaveGraphic)
        AfterSaveGraphic(this, rec.Name, index);
}

bool TZezaPDFExport::TakesRecordsAsTheyCome() const { return true; }

void TZezaPDFExport::WriteDataRecord(TZezaDataRec& rec)
{
    if (!m_doc)
        return;
    KeepAlive();
    // The box is drawn in two passes: fill and frame beneath the content, then the frame once more
    // so that a picture does not hide its sides.
    const TZezaPdfBox box = Box(rec);
    if (ExportFrames)
        m_doc->FillAndFrame(box);
    const bool rich = ZezaIsClass(rec.ClassName, QLatin1String("TfrRichView"));
    if (rich && ExportRichText && RichTextEncodingType == rtPlainText) {
        // A rich text's lines belong to its object, under the page's lines.
        m_doc->SetLinesLast(false);
        ExportRichTextAsLines(rec);
        // The document's BeginPage does not reset this, so leaving it off would put later lines
        // among the objects.
        m_doc->SetLinesLast(true);
    } else if (ExportImages && rec.DrawnAsPicture()) {
        // A rich text that is not exported yields nothing more, not even its frame over pictures.
        if (rich && !ExportRichText)
            return;
        PlacePicture(rec);
    }
    if (ExportFrames)
        m_doc->FrameOnly(box);
}

bool TZezaPDFExport::TakesTextObjectsAsBoxes() const { return true; }

void TZezaPDFExport::WriteTextBox(const TZezaTextBox& box)
{
    // What WriteDataRecord writes for a text object that is no picture.
    if (!m_doc || !ExportFrames)
        return;
    m_doc->FramedBox(Box(box));
}

void TZezaPDFExport::EndPage()
{
    if (m_doc) {
        // Records kept for the page's end, when a writer takes them so.
        for (const std::unique_ptr<TZezaDataRec>& p : DataRecords())
            WriteDataRecord(*p);
        for (const std::unique_ptr<TZezaTextRec>& t : TextRecords())
            WriteTextRecord(*t);
        m_doc->EndPage();
    }
    TZezaExportFilter::EndPage();
}

void TZezaPDFExport::WriteTextRecord(const TZezaTextRec& record)
{
    if (!m_doc)
        return;
    KeepAlive();
    TZezaPdfText line;
    line.Left = ZezaUnitsToPoints(record.Left);
    line.Top = ZezaUnitsToPoints(record.Top);
    // Left and Top are in the export's units but Width and Height in pixels, hence the two
    // conversions.
    line.Width = ZezaPixelsToPoints(record.Width);
    line.Height = ZezaPixelsToPoints(record.Height);
    line.HeightPixels = record.Height;
    // Lines mostly share their font: converted when it changes. The name's characters, held here, are no other
    // text's while they are (raw data, which its owner may change, is compared).
    const TZezaFontInfo& f = record.Font;
    // isMutable is false for a name without a data block of its own, such as the empty one before
    // the first line or one made from a literal; such a font is converted again for its next line.
    if (m_lineFont.Size != f.Size || m_lineFont.Color != f.Color || m_lineFont.Style != f.Style
        || m_lineFont.Charset != f.Charset || m_lineFont.Name.size() != f.Name.size()
        || m_lineFont.Name.constData() != f.Name.constData() || !m_lineFont.Name.data_ptr().isMutable())
        m_lineFont = PdfFont(f);
    m_doc->WriteText(line, record.Text, m_lineFont);
}

bool TZezaPDFExport::WritesTextBlocks() const { return false; }

void TZezaPDFExport::EndExport()
{
    if (m_doc) {
        TZezaPdfInfo info;
        info.Author = Author;
        info.Creator = Creator;
        info.Keywords = Keywords;
        info.Subject = Subject;
        info.Title = Title;
        if (info.Title.isEmpty() && frActiveReport)
            info.Title = frActiveReport->Title;
        info.Created = Clock::Now();
        // The bias has the opposite sign of the offset: one hour ahead of UTC is 3600 seconds and
        // gives -60.
        info.BiasMinutes = -info.Created.offsetFromUtc() / 60;
        m_doc->End(info, ExportImages);
        m_doc.reset();
    }
    TZezaExportFilter::EndExport();
}

void TZezaPDFExport::AbortExport()
{
    // Without End no page tree, cross-reference table or trailer is written, so the bytes already
    // in the stream do not form a complete PDF.
    m_doc.reset();
    TZezaExportFilter::AbortExport();
}
