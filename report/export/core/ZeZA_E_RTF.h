#pragma once
// The RTF export: a prepared report as one RTF document. Every text object becomes a frame paragraph placed on
// the page, frames and fills become drawing objects, pictures are embedded (JPEG, or a bitmap inside a small
// Windows metafile) and rich-text objects are merged in as text boxes with their fonts and colours renumbered into
// the document's tables. The tables are known only at the end, so the body is collected first (in memory up to a
// fixed size, then in a temporary file) and written after the header at EndExport.
#include "report/export/core/ZeZA_E_Main.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <memory>

class QTemporaryFile;

class TZezaRTFExport : public TZezaExportFilter {
    Q_OBJECT
public:
    explicit TZezaRTFExport(QObject* owner = nullptr);
    ~TZezaRTFExport() override;

    // ifJPG or ifBMP; ifGIF and anything beyond ifBMP leave the format as it was.
    void SetExportImageFormat(TZezaImageFormat format);
    // JPEG pictures as \bin data instead of hexadecimal text (bitmaps stay hexadecimal).
    bool GraphicDataInBinary = false;

    void BeginExport() override;
    void EndExport() override;
    void BeginPage() override;
    void EndPage() override;
    void AbortExport() override;

    // A text block: a trailing line end dropped, "\", "{" and "}" escaped, every CR LF a paragraph, a tab as
    // \tab, characters above 127 as \'hh of their Windows-1252 byte or \uN?, other controls left out.
    static QByteArray EscapeText(const QString& text);
    // A font name: escaped as a text block, and ";" (the entry's end) as \'3b.
    static QByteArray EscapeFontName(const QString& name);
    // The metafile that carries a BMP file's bitmap, as the hexadecimal text the document holds (the DIB in
    // upper case between the prologue and the end record).
    static QByteArray MetafileHex(const QByteArray& bmpFile);

    // Where the body goes once it outgrows memory; the file is deleted when the export ends.
    static constexpr qsizetype kBodyInMemory = 16 * 1024 * 1024;
    // Test hook: a smaller limit, so that the spill is exercised.
    qsizetype BodyLimit = kBodyInMemory;
    // The spill file's name while it exists; empty otherwise.
    QString SpillFileName() const;

private:
    void Body(const QByteArray& piece);
    int FontNumber(const TZezaFontInfo& font);
    int ColorNumber(TColor color);
    void WritePicture(TZezaDataRec& rec);
    void WriteFrames(const TZezaDataRec& rec);
    void WriteTextBlock(const TZezaDataRec& rec);
    void WriteRichText(const TZezaDataRec& rec);
    QByteArray Header() const;
    void Reset();

    QByteArray m_body;
    std::unique_ptr<QTemporaryFile> m_spill;
    QStringList m_fonts;              // "charset name", or "RTFDummyFont" for a merged rich text's font
    QHash<QString, int> m_fontIndex;
    QStringList m_colors;             // RRGGBB, or a merged rich text's own entry ("\red..\green..\blue..;")
    QHash<QString, int> m_colorIndex;
    QByteArray m_mergedFonts;         // font entries of merged rich texts, renumbered
    double m_pageWidthTw = 0, m_pageHeightTw = 0;
    int m_margins[4] = {};            // left, right, top, bottom in twips
    bool m_landscape = false;
};
