#pragma once
// One PDF 1.3 document as the PDF export writes it, object by object, straight into an output device: pages with
// text lines in TrueType fonts (WinAnsiEncoding, width tables measured from the installed fonts), filled and framed
// boxes and image XObjects. Every figure it takes is in points, measured from the page's top-left corner; the
// filter converts its records before they come here. Streams stay uncompressed.
#include "platform/Color.h"
#include "report/export/core/ZeZA_E_PDFBytes.h"
#include "report/export/core/ZeZA_E_PDFFonts.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class QImage;

struct TZezaPdfFont {
    QString Name;
    int Size = 10;     // points
    TColor Color = clBlack;
    int Style = 0;     // bold 1, italic 2, underline 4, strike-out 8
    int Charset = 1;
};

// One output line of text.
struct TZezaPdfText {
    double Left = 0, Top = 0;  // points
    double Width = 0;          // the line's extent on the measuring screen, points: the line is spaced to fill it
    double Height = 0;         // the extent's height, points
    double HeightPixels = 0;   // the same in screen pixels (the underline is placed with it)
};

// A box of the page: its fill and its frame.
struct TZezaPdfBox {
    double Left = 0, Top = 0, Width = 0, Height = 0;  // points
    TColor FillColor = clNone;
    int FrameSides = 0;      // right 1, bottom 2, left 4, top 8
    double FrameWidth = 1;   // points
    TColor FrameColor = clBlack;
};

struct TZezaPdfInfo {
    QString Author, Creator, Keywords, Title, Subject;
    QDateTime Created;     // local time
    int BiasMinutes = 0;   // UTC = local time + bias
};

class TZezaPdfDocument {
public:
    // Writes the header and the catalog.
    explicit TZezaPdfDocument(QIODevice* out);
    ~TZezaPdfDocument();
    TZezaPdfDocument(const TZezaPdfDocument&) = delete;
    TZezaPdfDocument& operator=(const TZezaPdfDocument&) = delete;

    // A page of the given size in points; a height of 0 leaves y unflipped.
    void BeginPage(double width, double height);
    // The fill (when FillColor is not clNone) and the frame in one group; the frame again on its own group, over
    // pictures, with FrameOnly.
    void FillAndFrame(const TZezaPdfBox& box);
    void FrameOnly(const TZezaPdfBox& box);
    // FillAndFrame and FrameOnly of the box one after the other.
    void FramedBox(const TZezaPdfBox& box);
    // A new image XObject from raw RGB samples (3 bytes per pixel, rows top to bottom) or JPEG data; returns its
    // index (the /Img number). `nameIndex` is the index of the object's name in the export.
    int AddImage(int width, int height, const QByteArray& data, bool jpeg, int nameIndex);
    // The first image that came from an object with this name index; -1 when none.
    int FindImage(int nameIndex) const;
    int ImageCount() const { return static_cast<int>(m_images.size()); }
    void PlaceImage(int index, double left, double top, double width, double height);
    // One line of text in its font, spaced to fill its measured width.
    void WriteText(const TZezaPdfText& line, QStringView text, const TZezaPdfFont& font);
    // While on, lines go after everything else the page holds, in the order they come, so that a writer can hand
    // over objects and lines as they come and still have every line drawn over every object. Off at first.
    void SetLinesLast(bool on) { m_linesLast = on; }
    // Writes the page, its contents and the page's images.
    void EndPage();
    // The page tree, the fonts (Arial when none was used), resources, procedure set, information, cross-reference
    // table and trailer.
    void End(const TZezaPdfInfo& info, bool exportImages);

    int PageCount() const { return m_pageCount; }
    // Raw RGB samples of an image, rows top to bottom, no padding.
    static QByteArray RgbSamples(const QImage& image);

private:
    struct Font;
    Font& FontFor(const TZezaPdfFont& font);
    // The frame's setting and its group without sides for the box's frame width and colour.
    void FrameSetting(const TZezaPdfBox& box);
    // The frame's setting and sides and the group's end; `open` begins the group without a fill first.
    void FrameLines(const TZezaPdfBox& box, bool open);
    double FlipY(double top) const { return m_pageHeight != 0 ? m_pageHeight - top : top; }

    ZezaPdf::TZezaPdfFile m_file;
    std::vector<std::unique_ptr<Font>> m_fonts;
    QHash<QString, int> m_fontIndex;
    Font* m_lastFont = nullptr;
    TZezaPdfFont m_lastFontInfo;
    struct Image {
        int object;
        int nameIndex;
    };
    std::vector<Image> m_images;
    QByteArray m_pageList;
    QByteArray m_content;
    QByteArray m_lastLines;  // the lines written while m_linesLast is on
    bool m_linesLast = false;
    QByteArray m_imageBuffer;
    std::vector<std::pair<qint64, int>> m_pendingImages;
    double m_pageWidth = 0, m_pageHeight = 0;
    int m_pageObject = 0, m_contentsObject = 0, m_lengthObject = 0;
    int m_pageCount = 0;
    bool m_inPage = false;
    TColor m_lastColor = clNone;
    QByteArray m_lastColorBytes;
    // "BT", colour, font and size of the line written last.
    int m_openingResource = -1, m_openingSize = 0;
    QByteArray m_opening;
    QByteArray m_showBytes;  // the line being written, reused line after line
    QByteArray m_escaped;    // an ASCII line escaped, reused likewise
    // Where lines begin: the columns' left edges, and the baseline of the row written last.
    ZezaPdf::TRecentReals<8> m_lineLefts;
    ZezaPdf::TRecentReals<1> m_lineBaseline;
    // The components of every colour met, made once: frames and fills repeat a few colours on every object.
    const QByteArray& Components(TColor color);
    QHash<TColor, QByteArray> m_colorBytes;
    // The colour asked for last, with its text, and the frame setting ("\r" width " w " colour " RG") written
    // last: objects of a page mostly share them.
    TColor m_recentColor = clNone;
    QByteArray m_recentColorBytes;
    double m_frameWidth = -1;
    TColor m_frameColor = clNone;
    QByteArray m_frameSetting;
    QByteArray m_frameGroup;  // a group of that setting without sides
};
