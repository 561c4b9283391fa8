#pragma once
// The base of the export pack's document filters (PDF, HTML, RTF) and picture filters: the objects the report hands
// over page by page become two lists of plain records, one data record per object and one text record per output
// line, which a writer turns into its format when the page ends (data records first). The base also keeps the
// options all writers share, the further files of the export (TZezaOutputSet) and the export's name list.
//
// Units: Left, Top, Width and Height of the records are screen pixels of the pack's 96-pixel screen, which are
// report units (ZeZA_E_Consts.h converts them to points); text extents (TextWidth, a text record's Width and
// Height) are measured at 96 pixels per inch (ZezaPixelsToPoints).
#include "platform/Canvas.h"
#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/export/core/ZeZA_E_Utils.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <memory>
#include <span>
#include <vector>

enum TZezaImageFormat : int { ifGIF = 0, ifJPG = 1, ifBMP = 2 };
// The format names in enumeration order, shared by every dialog of the pack.
extern const char* const ZezaImageFormatNames[3];

enum TPsRichTextEncodingType : int { rtImage = 0, rtPlainText = 1 };

// Pixel formats of rasterised objects, in the class library's order.
enum TPixelFormat : int { pfDevice = 0, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
// Bits per pixel of a format as the picture writers take them; 24 for the device, custom and 24-bit formats.
int ZezaBitCount(TPixelFormat format);

struct TZezaFontInfo {
    QString Name;
    int Size = 0;          // points
    TColor Color = clBlack;
    quint8 Style = 0;      // bold 1, italic 2, underline 4, strike-out 8
    quint8 Charset = 1;
};

// One output line of a text object or check box.
struct TZezaTextRec {
    double Left = 0, Top = 0;  // screen pixels (report units)
    QString Text;
    int Width = 0, Height = 0; // extent of Text at 96 pixels per inch
    TZezaFontInfo Font;
    QRect Bounds;              // the object's drawing rectangle, report units, as the engine handed it over
};

// Whether the class name is `name`: asked object after object, so compared here character by character.
inline bool ZezaIsClass(const QString& className, QLatin1String name)
{
    if (className.size() != name.size())
        return false;
    const QChar* at = className.constData();
    for (qsizetype i = 0; i < name.size(); ++i)
        if (at[i].unicode() != static_cast<uchar>(name[i].toLatin1()))
            return false;
    return true;
}

// Whether an object of the class is exported as a picture when images are exported: every kind but check boxes,
// lines and text objects that are not rotated (those are written as text and frames).
bool ZezaDrawnAsPicture(const QString& className, bool rotated);

// Alignment flags of a data record.
enum : quint8 { zaLeft = 1, zaRight = 2, zaTop = 4, zaBottom = 8, zaJustify = 16, zaCenter = 32, zaMiddle = 64 };

// One object of the page.
struct TZezaDataRec {
    double Left = 0, Top = 0, Width = 0, Height = 0;  // screen pixels (report units)
    QString Text;              // a text object's lines or a check box's mark, lines separated by CR LF
    int TextWidth = 0;
    quint8 Alignment = 0;
    TZezaFontInfo Font;
    quint8 FrameSides = 0;     // right 1, bottom 2, left 4, top 8; 0 while frames are not exported
    float FrameWidth = 1.0f;
    TColor FrameColor = clBlack;
    qint16 FrameStyle = 0;
    TColor FillColor = clNone;
    QString Name;
    int NameIndex = -1;        // position of Name in the export's name list
    QString ClassName;         // "TfrMemoView", "TfrCheckBoxView", "TfrLineView", "TfrRichView", ...
    bool AutoWidth = false;
    bool WordWrap = false;
    QImage Image;              // the rasterised object, or null
    // Where the picture lies from the object's corner, in screen pixels: the object's drawn rectangle, which starts
    // left of and above the corner where the drawing reaches out there.
    int ImageLeft = 0, ImageTop = 0;
    int ImageWidth = 0, ImageHeight = 0;
    bool Rotated = false;      // a rotated text: exported as an image, never as text lines
    bool Stretched = false;
    QByteArray RichStream;     // a rich-text object as its prepared-page record
    QString RichText;          // its plain text laid out at the object's width, one entry per line

    bool DrawnAsPicture() const { return ZezaDrawnAsPicture(ClassName, Rotated); }
};

// The box of a text object whose text goes to the writer as lines alone: where it lies (screen pixels), its fill
// and its frame (as a data record holds them: no sides and no fill while frames are not exported).
struct TZezaTextBox {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    TColor FillColor = clNone;
    quint8 FrameSides = 0;
    float FrameWidth = 1.0f;
    TColor FrameColor = clBlack;
};

class TZezaExportFilter : public TfrExportFilter {
    Q_OBJECT
public:
    explicit TZezaExportFilter(QObject* owner = nullptr);
    ~TZezaExportFilter() override;

    // Shared options.
    QString Author;
    QString Creator = QStringLiteral("ZuvaDaduri");
    QString Keywords;
    QString Subject;
    QString Title;
    bool ExportImages = true;
    bool ExportFrames = true;
    TZezaImageFormat ExportImageFormat = ifJPG;
    bool ExportRichText = true;
    TPixelFormat ImagePixelFormat = pf24bit;
    int ImageDPI = -1;        // -1: the screen's resolution
    int JPEGQuality = 100;    // 1-100
    // Only filters whose dialog shows the encoding combo (PDF) use it; the others keep the default.
    TPsRichTextEncodingType RichTextEncodingType = rtImage;

    // The options dialog the export-library hook holds for this filter's class (or a base class); 1 without a
    // dialog or with ShowDialog off.
    int ShowOptionsDialog() override;
    void BeginExport() override;
    // Commits the further files; writers write their closing output first, then call this.
    void EndExport() override;
    void BeginPage() override;
    // Counts the page; writers write the page first, then call this.
    void EndPage() override;
    void AddObject(int x, int y, TfrView* view) override;
    void AddText(const QRect& drawRect, int x, TfrView* view, int frameTyp, const QString& text, int y,
                 int textWidth = -1) override;
    // Plain text objects come as their lines when the writer takes text objects as boxes as they come.
    bool TakesPlainLines() const override;
    void AddPlainLine(const TfrPlainLine& line) override;
    // Drops the records and every further file written so far.
    void AbortExport() override;
    // One text record for the writer; empty here.
    virtual void WriteTextRecord(const TZezaTextRec& record);
    // Whether the writer takes each record as it comes, through WriteDataRecord and WriteTextRecord, instead of
    // the page's records when the page ends (asked when the export begins); false here.
    virtual bool TakesRecordsAsTheyCome() const;
    // One data record for a writer that takes records as they come; empty here.
    virtual void WriteDataRecord(TZezaDataRec& record);
    // Whether a writer that takes records as they come wants of a plain text object written as lines (not
    // rotated) only its box, through WriteTextBox, instead of a data record (asked when the export begins); false
    // here.
    virtual bool TakesTextObjectsAsBoxes() const;
    // The box of such a text object; empty here.
    virtual void WriteTextBox(const TZezaTextBox& box);
    // Whether the writer writes a text object's block (Text and TextWidth of its data record); one that writes
    // text objects only line by line, from the text records, is spared measuring the block. True here.
    virtual bool WritesTextBlocks() const;

    void ClearDataRecords();
    void ClearTextRecords();
    // JPEG data of the image at the quality, whatever the format value.
    static QByteArray BitmapToJPEGStream(const QImage& image, TZezaImageFormat format, int quality);
    // The record's rich text as lines of Arial 10 handed to WriteTextRecord one by one from its Top.
    void ExportRichTextAsLines(const TZezaDataRec& record);

    // The page's records, in the order the objects came.
    std::span<const std::unique_ptr<TZezaDataRec>> DataRecords() const { return {m_data.data(), m_dataCount}; }
    std::span<const std::unique_ptr<TZezaTextRec>> TextRecords() const { return {m_texts.data(), m_textCount}; }
    // Object names met in this export, in order of first sight.
    const QStringList& Names() const { return m_names; }
    // 0-based index of the page being written (counted by EndPage).
    int PageIndex() const { return m_pageIndex; }
    // The page's size in screen pixels (report units) and, from its paper, in points.
    double PageWidth() const { return m_pageWidth; }
    double PageHeight() const { return m_pageHeight; }
    double PageWidthPt() const { return m_pageWidthPt; }
    double PageHeightPt() const { return m_pageHeightPt; }
    // Further files of the export: renamed into place when EndExport completes, deleted when it fails.
    TZezaOutputSet& Output() { return m_output; }

protected:
    // The bitmap of the object drawn at its size (and at ImageDPI when set), in ImagePixelFormat.
    QImage Rasterise(TfrView& view);
    // Pending window events at most every `everyMs` milliseconds, so that a long export keeps the progress window
    // alive without paying for an event round per record or line.
    void KeepAlive(int everyMs = 20);

private:
    // A text object's box (its lines come on their own) for a writer that takes it so.
    void TextBox(int x, int y, int width, int height, TColor fill, TColor frameColor, int frameTyp, float frameWidth);
    // A text object's line: its record, unless the line lies mostly outside the object.
    void TextLine(const QRect& drawRect, int x, int y, const TFont& font, int objectWidth, const QString& text,
                  int textWidth);
    // A line's record to the writer, or kept for the page's end.
    void HandOn(TZezaTextRec& rec);
    // A text object's block (Text, TextWidth) for writers that write it.
    void FillTextBlock(TZezaDataRec& rec, class TfrMemoView& memo);
    int NameIndex(const QString& name);
    // A blank record after the page's records: it joins them when the caller counts it, and is blanked again
    // for the next object otherwise. Records are made once per export and reused page after page.
    template <typename Rec>
    static Rec& BlankRecord(std::vector<std::unique_ptr<Rec>>& records, size_t count);
    void FreeRecords();
    std::vector<std::unique_ptr<TZezaDataRec>> m_data;
    size_t m_dataCount = 0;
    std::vector<std::unique_ptr<TZezaTextRec>> m_texts;
    size_t m_textCount = 0;
    bool m_asTheyCome = false;
    bool m_textBoxes = false;
    QStringList m_names;
    QHash<QString, int> m_nameIndex;
    int m_pageIndex = 0;
    double m_pageWidth = 0, m_pageHeight = 0, m_pageWidthPt = 0, m_pageHeightPt = 0;
    TZezaOutputSet m_output;
    QElapsedTimer m_sinceEvents;
    static constexpr int kKeepAliveCallsPerClock = 16;
    int m_keepAliveCalls = kKeepAliveCallsPerClock - 1;
    // The names met lately with their index.
    struct RecentName {
        QString name;
        int index = -1;
    };
    std::array<RecentName, 8> m_recentNames;
    size_t m_nextRecentName = 0;
    void ForgetNames();
    // The record of a text object's line handed on at once, and the font its Font fields came from.
    TZezaTextRec m_line;
    std::optional<TFont> m_lineFont;
    // The height of a line in the font measured last.
    std::optional<TFont> m_heightFont;
    int m_fontHeight = 0;
};

// The picture events of the writers that can place a picture written before again instead of writing it anew.
class TZezaPictureEvents {
public:
    // Asked before each picture: UniqueImage false with a ReuseImageIndex places an image written before (-1: the
    // first image of an object with the same name) instead of writing a new one.
    std::function<void(TZezaExportFilter* sender, const QString& viewName, bool& uniqueImage, int& reuseImageIndex,
                       QString& altText)>
        BeforeSaveGraphic;
    // Told after each picture is placed, with the index of its image.
    std::function<void(TZezaExportFilter* sender, const QString& viewName, int objectImageIndex)> AfterSaveGraphic;

protected:
    // What a ReuseImageIndex at or past the pictures written so far means: the first picture of the same name
    // (PDF) or a new picture (HTML).
    enum class TPastEnd { FirstOfName, NewPicture };
    // Asks BeforeSaveGraphic about the record's picture (its alternative text into `alt`): the index of a picture
    // written before to place again, or -1 for a new one. `firstOfName` gives the first picture written for a
    // NameIndex, or -1.
    int PictureToReuse(TZezaExportFilter* sender, const TZezaDataRec& rec, int written, TPastEnd pastEnd,
                       const std::function<int(int nameIndex)>& firstOfName, QString& alt) const;
};
