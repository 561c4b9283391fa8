/*
 * Gives the picture filters their common run: BeginExport fixes one pixel size, BeginPage picks
 * the page's stream, the filter draws with RecordPage or RenderPage and passes the bytes to
 * WritePage, and EndPage closes and counts. m_pageCounter ties the steps together, selecting the
 * page drawn, its file name and the visibility to restore. Files after the first are held by
 * m_output until EndExport or AbortExport settles them.
 */
#include "report/export/core/ZeZA_E_Graphic.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Metafile.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/export/core/FR_E_Start.h"
#include "report/export/core/ZeZA_E_BMPWriter.h"

#include <QFileInfo>
#include <QIODevice>

#include <cmath>

namespace {
TfrEMFPages* Pages()
{
    TfrReport* report = frActiveReport;
    return report ? report->EMFPages : nullptr;
}
}  // namespace

TZezaGraphicExport::TZezaGraphicExport(QObject* owner, const QString& description, const QString& extension)
    : TfrExportFilter(owner), m_extension(extension)
{
    ShowDialog = true;
    frRegisterExportFilter(this, description, QStringLiteral("*.") + extension);
}

TZezaGraphicExport::~TZezaGraphicExport() { frUnregisterExportFilter(this); }

int TZezaGraphicExport::ShowOptionsDialog() { return frShowExportOptions(*this); }

void TZezaGraphicExport::BeginExport()
{
    m_pageCounter = 0;
    m_files.clear();
    m_output.Discard();
    m_width = m_height = 0;
    TfrEMFPages* pages = Pages();
    if (pages && pages->Count() > 0) {
        const TfrPageMetrics& m = pages->Pages(0).PrnInfo;
        m_width = static_cast<int>(std::lround(m.PageWidth * ScaleX));
        m_height = static_cast<int>(std::lround(m.PageHeight * ScaleY));
    }
    // A picture needs at least one pixel each way.
    m_width = std::max(1, m_width);
    m_height = std::max(1, m_height);
}

void TZezaGraphicExport::BeginPage()
{
    QString name = FileName;
    m_pageStream = Stream;
    // The counter is 0-based and file names count from 1, so the second page (counter 1) asks for
    // number 2.
    if (m_pageCounter >= 1) {
        const QString folder = QFileInfo(FileName).path();
        name = ZezaIncludePathDelimiter(folder) + ZezaPageFileName(FileName, m_pageCounter + 1, m_extension);
        m_pageStream = m_output.Open(name);
    }
    m_files.append(name);
    // Hidden pages are drawn too.
    TfrEMFPages* pages = Pages();
    if (pages && m_pageCounter < pages->Count()) {
        TfrEMFPage& page = pages->Pages(m_pageCounter);
        m_savedVisible = page.Visible;
        m_visibleSaved = true;
        page.Visible = true;
    }
}

void TZezaGraphicExport::EndPage()
{
    if (m_pageCounter >= 1 && m_pageStream)
        m_output.Close(m_pageStream);
    m_pageStream = nullptr;
    // Must come before the increment, because RestoreVisible finds the page through m_pageCounter.
    RestoreVisible();
    ++m_pageCounter;
}

void TZezaGraphicExport::EndExport() { m_output.Commit(); }

void TZezaGraphicExport::AbortExport()
{
    RestoreVisible();
    m_pageStream = nullptr;
    m_output.Discard();
}

// The flag is cleared on each call, so a second call, such as an abort after EndPage, changes no
// page.
void TZezaGraphicExport::RestoreVisible()
{
    TfrEMFPages* pages = Pages();
    if (m_visibleSaved && pages && m_pageCounter < pages->Count())
        pages->Pages(m_pageCounter).Visible = m_savedVisible;
    m_visibleSaved = false;
}

void TZezaGraphicExport::RecordPage(TMetafile& metafile)
{
    // The frame is set even when there is no page to draw, which leaves an empty recording of the
    // right size.
    metafile.SetFrame(QSize(m_width, m_height));
    TfrEMFPages* pages = Pages();
    if (!pages || m_pageCounter >= pages->Count())
        return;
    TCanvas canvas(&metafile);
    pages->Draw(m_pageCounter, canvas, QRect(0, 0, m_width, m_height));
}

QImage TZezaGraphicExport::RenderPage()
{
    QImage image(m_width, m_height, QImage::Format_RGB32);
    image.fill(Qt::white);
    TfrEMFPages* pages = Pages();
    if (pages && m_pageCounter < pages->Count()) {
        TCanvas canvas(&image);
        pages->Draw(m_pageCounter, canvas, QRect(0, 0, m_width, m_height));
    }
    return image;
}

void TZezaGraphicExport::WritePage(const QByteArray& bytes)
{
    if (!m_pageStream)
        return;
    // A short write counts as a failure and raises EWriteError with the page's file name.
    if (m_pageStream->write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                              .arg(m_files.value(m_pageCounter), m_pageStream->errorString()));
}

QImage TZezaGraphicExport::Reduce(const QImage& image, int bits)
{
    if (bits >= 24)
        return image;
    // A round trip through an in-memory BMP applies the bit depth's colour loss; 24 bits and more
    // return unchanged above.
    return QImage::fromData(ZezaImageToBMP(image, bits), "BMP").convertToFormat(QImage::Format_RGB32);
}
