#pragma once
// The PDF export: a prepared report written as a PDF 1.3 document straight into the file the engine opened. Per
// page the base's records become fills, frames, pictures (image XObjects) and text lines in TrueType fonts.
#include "report/export/core/ZeZA_E_Main.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>

class TZezaPdfDocument;

enum TPDFCompressionMethod : int { cmFastest = 0, cmNormal = 1, cmMaxCompress = 2 };

class TZezaPDFExport : public TZezaExportFilter {
    Q_OBJECT
public:
    explicit TZezaPDFExport(QObject* owner = nullptr);
    ~TZezaPDFExport() override;

    // ifJPG or ifBMP; ifGIF and anything beyond ifBMP leave the format as it was.
    void SetExportImageFormat(TZezaImageFormat format);
    // Stored settings only: the writer's streams stay uncompressed.
    bool UseCompression = true;
    TPDFCompressionMethod CompressionMethod = cmMaxCompress;

    // Asked before each picture: UniqueImage false with a ReuseImageIndex places an image written before (-1: the
    // first image of an object with the same name) instead of writing a new one.
    std::function<void(TZezaExportFilter* sender, const QString& viewName, bool& uniqueImage, int& reuseImageIndex,
                       QString& altText)>
        BeforeSaveGraphic;
    // Told after each picture is placed, with the index of its image.
    std::function<void(TZezaExportFilter* sender, const QString& viewName, int objectImageIndex)> AfterSaveGraphic;

    void BeginExport() override;
    void EndExport() override;
    void BeginPage() override;
    void EndPage() override;
    void AbortExport() override;
    void WriteTextRecord(const TZezaTextRec& record) override;

private:
    void PlacePicture(TZezaDataRec& rec);
    // Window messages between records, at most every few milliseconds: a poll of the event loop per line costs
    // more than writing it.
    void KeepAlive();
    std::unique_ptr<TZezaPdfDocument> m_doc;
    QElapsedTimer m_sinceEvents;
};
