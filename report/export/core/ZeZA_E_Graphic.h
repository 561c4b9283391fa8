#pragma once
// The base of the picture exports: every prepared page becomes a picture file of the first page's size times the
// scales, drawn by the prepared pages' own drawing. The first page goes into the file the report opened, each
// further page into a file of its own named after it (report.emf, report0002.emf, ...), written through an output
// set so that a failed export leaves none of its files.
#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/export/core/ZeZA_E_Main.h"
#include "report/export/core/ZeZA_E_Utils.h"

#include <QImage>
#include <QString>
#include <QStringList>

class TMetafile;

class TZezaGraphicExport : public TfrExportFilter {
    Q_OBJECT
public:
    ~TZezaGraphicExport() override;

    double ScaleX = 1.0;
    double ScaleY = 1.0;

    // The options dialog the export-library hook holds for this filter's class; 1 without one or with ShowDialog off.
    int ShowOptionsDialog() override;
    void BeginExport() override;
    void BeginPage() override;
    // Closes the page's file, restores the page's visibility and counts the page; filters write, then call this.
    void EndPage() override;
    // Moves the further pages' files into place.
    void EndExport() override;
    // Drops every further page's file.
    void AbortExport() override;

    // The picture's size in pixels, from the first page (set by BeginExport).
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The files written by this export, in page order.
    const QStringList& FileList() const { return m_files; }
    // 0-based index of the page being written.
    int PageCounter() const { return m_pageCounter; }
    // The filter's extension ("emf", "jpg", ...).
    const QString& Extension() const { return m_extension; }

protected:
    TZezaGraphicExport(QObject* owner, const QString& description, const QString& extension);
    // The current page drawn into a recording of the picture's size.
    void RecordPage(TMetafile& metafile);
    // The current page drawn onto a white RGB image of the picture's size.
    QImage RenderPage();
    // Writes the page's picture to its file.
    void WritePage(const QByteArray& bytes);
    // The image reduced to what a bitmap of the pixel format holds, as RGB again.
    static QImage Reduce(const QImage& image, int bits);

private:
    QString m_extension;
    QStringList m_files;
    int m_pageCounter = 0;
    int m_width = 0, m_height = 0;
    bool m_savedVisible = false;
    bool m_visibleSaved = false;
    QIODevice* m_pageStream = nullptr;
    TZezaOutputSet m_output;
    void RestoreVisible();
};
