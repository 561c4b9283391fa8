#pragma once
// The PDF export: a prepared report written as a PDF 1.3 document straight into the file the engine opened. Per
// page the base's records become fills, frames, pictures (image XObjects) and text lines in TrueType fonts.
#include "report/export/core/ZeZA_E_Main.h"
#include "report/export/core/ZeZA_E_PDFDocument.h"

#include <functional>
#include <memory>

enum TPDFCompressionMethod : int { cmFastest = 0, cmNormal = 1, cmMaxCompress = 2 };

class TZezaPDFExport : public TZezaExportFilter, public TZezaPictureEvents {
    Q_OBJECT
public:
    explicit TZezaPDFExport(QObject* owner = nullptr);
    ~TZezaPDFExport() override;

    // ifJPG or ifBMP; ifGIF and anything beyond ifBMP leave the format as it was.
    void SetExportImageFormat(TZezaImageFormat format);
    // Stored settings only: the writer's streams stay uncompressed.
    bool UseCompression = true;
    TPDFCompressionMethod CompressionMethod = cmMaxCompress;

    void BeginExport() override;
    void EndExport() override;
    void BeginPage() override;
    void EndPage() override;
    void AbortExport() override;
    void WriteTextRecord(const TZezaTextRec& record) override;
    // Objects and lines are written as they come: the document puts the lines after the objects.
    bool TakesRecordsAsTheyCome() const override;
    void WriteDataRecord(TZezaDataRec& rec) override;
    bool TakesTextObjectsAsBoxes() const override;
    void WriteTextBox(const TZezaTextBox& box) override;
    // Text objects are written line by line: their blocks are not.
    bool WritesTextBlocks() const override;

private:
    void PlacePicture(TZezaDataRec& rec);
    std::unique_ptr<TZezaPdfDocument> m_doc;
    // The font of the line written last, as the document takes it.
    TZezaPdfFont m_lineFont;
};
