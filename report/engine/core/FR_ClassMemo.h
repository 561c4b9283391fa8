#pragma once
// The text object: lines in which bracketed expressions are replaced by their values while a report is built,
// laid out at 96 pixels per inch with word wrap, hyphenation, alignment, rotation and spacing, optionally
// highlighted by a condition, growing with its content and split across pages.
#include "platform/Canvas.h"
#include "report/engine/core/FR_ClassView.h"

#include <QByteArray>

#include <array>

// Text alignment bits: low two bits horizontal (3 = justified), then rotation and vertical alignment.
enum : int { frtaLeft = 0, frtaRight = 1, frtaCenter = 2, frtaJustify = 3, frtaVertical = 4, frtaMiddle = 8,
             frtaDown = 16 };

// Flags bits of a text object (bit 0 is the base's stretched bit).
enum : quint16 { flWordWrap = 2, flWordBreak = 4, flAutoSize = 8, flTextOnly = 16, flSuppressRepeated = 32,
                 flHideZeros = 64, flUnderlines = 128, flRTLReading = 256 };

// The mark a laid-out line carries when it ends a paragraph.
inline constexpr char16_t frParagraphMark = 0x01;

// A text object's only line as the export lays it out: the object (its geometry made for output by ScaleGeometry at
// scale 1) and, once laid out, where the line is drawn.
struct TfrSingleLine {
    int Left = 0, Top = 0, Width = 0;
    int GapX = 0, GapY = 0;
    QRect DRect;
    quint16 Flags = 0;
    int Alignment = 0, LineSpacing = 0, CharSpacing = 0;
    // Laid out: where the line is drawn, its width for the export filter (-1: not measured as the filter
    // measures), the canvas font's pixel height (negative) and the advance of a line.
    int X = 0, Y = 0;
    int FilterWidth = -1;
    int FontHeight = 0;
    int Advance = 0;
};

class TfrMemoView : public TfrStretcheable {
public:
    TfrMemoView();
    QString ClassName() const override { return QStringLiteral("TfrMemoView"); }

    TFont Font;                 // size in points at 96 pixels per inch
    QString LastValue;
    bool AlreadyWrapped = false;
    int TextHeight = 0;
    bool WritingPrepared = false;
    int LineAdvance = 0;
    int LinesOutput = 0;
    bool ExportMode = false;
    int Alignment = frtaLeft;
    quint16 HighlightStyle = 2;       // stored style bits: bold
    TColor HighlightFontColor = clBlack;
    TColor HighlightFillColor = 0xFFFFFF;
    QString HighlightCondition;
    int LineSpacing = 2;
    int CharSpacing = 0;

    void SetProperty(const QString& name, const QVariant& value) override;
    QVariant GetProperty(const QString& name) override;
    QVariant CallMethod(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3) override;
    void DescribeProperties() override;
    void LoadFromBlobField(TField& field) override;
    void Draw(TCanvas& canvas) override;
    void WritePrepared(QIODevice& stream) override;
    void Export() override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void ResetForRecord(const TfrView& fresh) override;
    void SaveToXml(QIODevice& stream) override;
    void FillPopupMenu(QList<TfrPopupItem>& menu) override;
    void ShowEditor() override;
    int CalcHeight() override;
    int MinHeight() override;
    int RemainingHeight() override;

    // The width the lines need (marks removed), frame and gaps included.
    int CalcWidth(const QStringList& lines);

    // Every bracketed expression of every line expanded into PreparedMemo (not with the text-only bit).
    void ExpandMemo();
    // Lays PreparedMemo out into frScratchStrings at 96 pixels per inch; sets TextHeight and LineAdvance.
    void WrapMemo();
    // Hyphenation points of a word: positions after which it may break (Cyrillic letters only).
    static QList<int> BreakWord(const QString& word);
    // Whether a text is one line for the export: no line break and no paragraph mark.
    static bool IsOneLine(const QString& text);
    // Lays out `text` in `font` on a screen canvas as Draw lays out a line that needs no wrap (the canvas takes
    // the font); false, nothing laid out, when the line would wrap.
    static bool LayOutSingleLine(TCanvas& canvas, const TFont& font, const QString& text, TfrSingleLine& line);

protected:
    // The canvas font of this object for the current output: transparent background, height by ScaleY.
    void SelectFont(TCanvas& canvas);
    // Applies the highlight when its condition holds; keeps what it changes for RestoreHighlight.
    void ApplyHighlight();
    void RestoreHighlight();
    void DrawUnderlines();
    void DrawMemoText();

private:
    struct Saved {
        int style = 0;
        TColor fontColor = clBlack;
        TColor fillColor = clNone;
        bool active = false;
    } m_saved;
    int m_fontHeight = 0;  // pixel height of the font selected for the current output (negative)
    // The list of an earlier expansion, taken back when a record has been written: its room takes the next one.
    QStringList m_spareLines;
    // The numbers a prepared record holds besides its position and lines, in one array to compare at once.
    using RecordNumbers = std::array<qint32, 21>;
    RecordNumbers PreparedRecordNumbers() const;
    // The last prepared record written the long way, with what its fixed bytes were made of: a record of the same
    // texts (the same characters, held here so that they stay) and numbers takes those bytes with its own position
    // and lines, as objects of a band do record after record.
    struct RecordTemplate {
        bool Valid = false;
        QString Name, Tag, FontName;
        RecordNumbers Numbers{};
        QByteArray Bytes;
        TfrRecordMarks Marks;
        // The last full record made from these bytes on a prepared page: the run it was written in
        // (frPreparedRun, 0: none) and where its type byte is; records of the same run repeat it.
        quint64 Run = 0;
        qint64 At = 0;
    } m_record;
    bool RecordTemplateFits() const;
    // The kept record's size with `lines` bytes of ASCII lines, and its bytes with this object's position and
    // lines written at `to` (the record must fit, RecordTemplateFits).
    qsizetype KeptRecordSize(qsizetype lines) const;
    void PutKeptRecord(char* to) const;
    // The record SaveToStream writes, into a writer that may hold more before it.
    void SaveRecord(TfrRecordWriter& out);
    // The object type's byte and SaveRecord's record, written at once.
    void WriteTypedRecord(QIODevice& stream);
    // WritePrepared's road for objects drawn in parts, highlighted, aligned to their band, suppressing repeats, or
    // whose lines a script, handler or blob gives; `expanded`: the lines are expanded already.
    void WritePreparedGeneral(QIODevice& stream, bool expanded);
    void WrapLine(TCanvas& canvas, const QString& s, int maxWidth, int advance, int& position);
    void OutputLine(const QString& s, int advance, int& position);
    bool DrawLine(TCanvas& canvas, const QString& line, int& position, int advance, const QRect& clip, int index,
                  int count);
    void DrawRotatedLine(TCanvas& canvas, const QString& line, int& position, int advance);
    int ScreenFontHeight() const;
    int SafeAdvance() const;
    // Exports a text of one line that fits its object as Draw would, without the wrapping machinery and with
    // one measurement, which goes on to the filter; false (nothing done) for any other text.
    bool ExportSingleLine(TCanvas& canvas);
};
