/*
 * Implements the text object: it expands the variables in its lines, wraps them, then draws,
 * exports or stores the result. During a build, CalcHeight and WritePrepared turn Memo into
 * PreparedMemo, while Draw and Export take Memo as it stands. WrapMemo leaves its lines in the
 * shared frScratchStrings, with a mark ending each paragraph, and its callers copy them back. The
 * canvas and list used for this are shared by all objects, so one layout must be finished before
 * the next begins. Prepared records keep their last bytes, so that similar ones need only a new
 * position and new lines.
 */
#include "report/engine/core/FR_ClassMemo.h"

#include "platform/Canvas.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/VariantOps.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_UtilsXml.h"
#include "report/engine/core/FR_ClassBuild.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_RecordStream.h"
#include "report/engine/core/FR_RepeatRecord.h"
#include "report/engine/core/FR_Utils.h"

#include <QHash>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// Spacings wider than any paper: the reader refuses them as the view's geometry, and the template writer with it.
QString SpacingText() { return QStringLiteral("interlinea o spaziatura"); }

// Right and bottom of a drawing rectangle as the platform counts them (one past the last pixel).
int RightOf(const QRect& r) { return r.left() + r.width(); }
int BottomOf(const QRect& r) { return r.top() + r.height(); }
QRect FromLTRB(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }
// The characters that end a word for WrapLine's hyphenation. Other punctuation, such as a
// semicolon, counts as part of the word.
bool IsWordDelimiter(QChar c) { return c == u' ' || c == u',' || c == u'-' || c == u'.'; }
bool IsSpace(QChar c) { return c == u' ' || c == QChar(0xA0); }

const QString& Mark()
{
    static const QString mark = QString(QChar(frParagraphMark));
    return mark;
}

// Hyphenation classes: the Cyrillic capitals that code page 1251 puts at the bytes the rules name.
bool IsVowel(QChar c)
{
    switch (c.unicode()) {
    case 0x0401: case 0x0410: case 0x0415: case 0x0418: case 0x041E: case 0x0423: case 0x042B: case 0x042D:
    case 0x042E: case 0x042F:
        return true;
    default:
        return false;
    }
}
// The hard and the soft sign, which are neither vowels nor consonants to BreakWord.
bool IsSign(QChar c) { return c.unicode() == 0x042A || c.unicode() == 0x042C; }

// Starts at 1 because MemoPropIdOf answers 0 for a name that is not in its table.
enum MemoPropId {
    pAlignment = 1, pLineSpacing, pCharSpacing, pWordWrap, pWordBreak, pAutoWidth, pTextOnly, pSuppress, pHideZeros,
    pUnderlines, pRTLReading, pLinesCount,
};

// The keys are upper case, so callers have to convert the name first.
int MemoPropIdOf(const QString& upper)
{
    static const QHash<QString, int> ids = {
        {QStringLiteral("ALIGNMENT"), pAlignment}, {QStringLiteral("LINESPACING"), pLineSpacing},
        {QStringLiteral("CHARSPACING"), pCharSpacing}, {QStringLiteral("WORDWRAP"), pWordWrap},
        {QStringLiteral("WORDBREAK"), pWordBreak}, {QStringLiteral("AUTOWIDTH"), pAutoWidth},
        {QStringLiteral("TEXTONLY"), pTextOnly}, {QStringLiteral("SUPPRESS"), pSuppress},
        {QStringLiteral("HIDEZEROS"), pHideZeros}, {QStringLiteral("UNDERLINES"), pUnderlines},
        {QStringLiteral("RTLREADING"), pRTLReading}, {QStringLiteral("LINES.COUNT"), pLinesCount},
    };
    return ids.value(upper, 0);
}

// An id that is not a flag gives 0. SetProperty and GetProperty treat ids without a case of their
// own as flags, so a new property that is no flag needs a case in both.
quint16 FlagOf(int id)
{
    switch (id) {
    case pWordWrap: return flWordWrap;
    case pWordBreak: return flWordBreak;
    case pAutoWidth: return flAutoSize;
    case pTextOnly: return flTextOnly;
    case pSuppress: return flSuppressRepeated;
    case pHideZeros: return flHideZeros;
    case pUnderlines: return flUnderlines;
    case pRTLReading: return flRTLReading;
    default: return 0;
    }
}

// The format dialog on the selected text objects: on OK both format fields change on each that may be modified.
void EditFormat(TfrMemoView& self)
{
    if (!frFormatDialogHook)
        return;
    // The dialog opens with the values of the object it was called from, but the result goes to
    // the whole selection. The change is made after the dialog has closed with OK, so a cancelled
    // dialog starts no designer change.
    int code = self.FormatCode;
    QString text = self.FormatText;
    if (!frFormatDialogHook(code, text))
        return;
    frDesignerChange([&] {
        for (TfrView* v : frSelectedObjects(frrfDontModify)) {
            if (dynamic_cast<TfrMemoView*>(v)) {
                v->FormatCode = code;
                v->FormatText = text;
            }
        }
    });
}

}  // namespace

TfrMemoView::TfrMemoView()
{
    ObjectType = gtMemo;
    Font.Name = QStringLiteral("Arial");
    Font.SetSize(10);
    Font.Color = clBlack;
    // Taken from the language texts, so TfrGlobals::LoadStrings must have run before an object is
    // created.
    Font.Charset = frCharset;
    BaseName = QStringLiteral("Memo");
    Flags = 1 | flWordWrap;
}

// ---- properties ------------------------------------------------------------------------------------------------

void TfrMemoView::SetProperty(const QString& name, const QVariant& value)
{
    // The name is offered to the base class, the font and the table here in turn, without stopping
    // at the first that knows it. A name unknown to the table has id 0 and changes nothing below.
    TfrStretcheable::SetProperty(name, value);
    const QString upper = name.toUpper();
    SetFontProperty(Font, upper, value);
    const int id = MemoPropIdOf(upper);
    switch (id) {
    case pAlignment: Alignment = VarAsInteger(value); break;
    // Bounded as when read from a file.
    case pLineSpacing: LineSpacing = frClampCoordinate(VarAsInteger(value)); break;
    case pCharSpacing: CharSpacing = frClampCoordinate(VarAsInteger(value)); break;
    // Lines.Count can be read but not set.
    case 0: case pLinesCount: break;
    default: {
        // The value is read as a boolean and sets or clears this one bit; the other bits of Flags
        // stay.
        const quint16 bit = FlagOf(id);
        Flags = static_cast<quint16>(VarAsBoolean(value) ? (Flags | bit) : (Flags & ~bit));
        break;
    }
    }
}

QVariant TfrMemoView::GetProperty(const QString& name)
{
    // The first answer that is not null wins: base class, then font, then the table here. A base
    // property therefore hides one of the same name below.
    QVariant result = TfrStretcheable::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    result = GetFontProperty(Font, upper);
    if (!VarIsNull(result))
        return result;
    const int id = MemoPropIdOf(upper);
    switch (id) {
    case 0: return VarNull();
    case pAlignment: return QVariant(Alignment);
    case pLineSpacing: return QVariant(LineSpacing);
    case pCharSpacing: return QVariant(CharSpacing);
    case pLinesCount: return QVariant(static_cast<int>(Memo.size()));
    default: return QVariant((Flags & FlagOf(id)) != 0);
    }
}

QVariant TfrMemoView::CallMethod(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3)
{
    QVariant result = TfrStretcheable::CallMethod(name, p1, p2, p3);
    // Methods under the "LINES" prefix work on Memo, the template lines, and not on the expanded
    // PreparedMemo.
    if (VarIsNull(result))
        CallStringsMethod(Memo, name, result, p1, p2, p3, QStringLiteral("LINES"));
    return result;
}

void TfrMemoView::DescribeProperties()
{
    TfrStretcheable::DescribeProperties();
    AddProperty(QStringLiteral("Font.Name"), 0);
    AddProperty(QStringLiteral("Font.Size"), 0);
    AddProperty(QStringLiteral("Font.Style"), 0);
    AddProperty(QStringLiteral("Font.Color"), 0);
    // The hook is looked up when the editor is opened, not when the property is described, so it
    // may be set later. Without a hook nothing happens.
    AddProperty(QStringLiteral("Font"), 64, [] {
        if (frFontEditorHook)
            frFontEditorHook();
    });
    AddProperty(QStringLiteral("Alignment"), 0);
    AddProperty(QStringLiteral("DisplayFormat"), 64, [this] { EditFormat(*this); });
    AddProperty(QStringLiteral("Highlight"), 64, [] {
        if (frHighlightEditorHook)
            frHighlightEditorHook();
    });
    for (const char* n : {"LineSpacing", "CharSpacing", "GapX", "GapY"})
        AddProperty(QString::fromLatin1(n), 2);
    for (const char* n : {"Stretched", "WordWrap", "WordBreak", "AutoWidth", "TextOnly", "Suppress", "HideZeros"})
        AddProperty(QString::fromLatin1(n), 8);
    AddProperty(QStringLiteral("Lines.Count"), 0);
    AddProperty(QStringLiteral("Underlines"), 8);
    AddProperty(QStringLiteral("RTLReading"), 8);
}

// The field's text goes to PreparedMemo and leaves the template lines in Memo alone. The building
// code compares the two: text that differs from Memo is taken as final and is not expanded for
// variables.
void TfrMemoView::LoadFromBlobField(TField& field) { PreparedMemo = frSplitLines(field.AsString()); }

void TfrMemoView::ShowEditor()
{
    if (frMemoEditorHook)
        frMemoEditorHook();
}

// ---- records ---------------------------------------------------------------------------------------------------

namespace {

// The same characters: a text held elsewhere cannot change them without taking room of its own.
bool SameChars(const QString& a, const QString& b) { return a.constData() == b.constData() && a.size() == b.size(); }

}  // namespace

// Collects the numbers that decide whether kept record bytes can be used again. Left and Top are
// left out because they are written anew each time. A number added to the prepared record has to
// be added here as well, or a change to it would go unnoticed and old bytes would be written.
TfrMemoView::RecordNumbers TfrMemoView::PreparedRecordNumbers() const
{
    qint32 frameWidth = 0;
    static_assert(sizeof frameWidth == sizeof FrameWidth);
    // The frame width is compared by its bits, so that no conversion to an integer can make two
    // different widths look alike.
    std::memcpy(&frameWidth, &FrameWidth, sizeof frameWidth);
    return {SubVersionMinor, Width,     Height,      Flags,          FrameTyp,  frameWidth, FrameColor,
            FrameStyle,      FillColor, Restrictions, GapX,          GapY,      BandAlign,  Font.Height,
            Font.PixelsPerInch, Font.Style, Font.Color, Font.Charset, Alignment, LineSpacing, CharSpacing};
}

bool TfrMemoView::RecordTemplateFits() const
{
    // The kept strings share their characters with the object's own, so a changed text lies at
    // another address and the test needs no character comparison. Equal text held elsewhere counts
    // as changed, which costs one full write and nothing more.
    if (!m_record.Valid || !SameChars(Name, m_record.Name) || !SameChars(Tag, m_record.Tag) ||
        !SameChars(Font.Name, m_record.FontName))
        return false;
    const RecordNumbers numbers = PreparedRecordNumbers();
    return std::memcmp(numbers.data(), m_record.Numbers.data(), sizeof numbers) == 0;
}

void TfrMemoView::SaveToStream(QIODevice& stream)
{
    TfrRecordWriter out(stream);
    SaveRecord(out);
    out.Flush();
}

void TfrMemoView::SaveRecord(TfrRecordWriter& out)
{
    // Tested for templates before any field is put in the writer, with the same limits
    // LoadFromStream applies.
    if (StreamMode == 0 && (!frCoordinateFits(LineSpacing) || !frCoordinateFits(CharSpacing)))
        frRecordUnsavable(Name, SpacingText(), {double(LineSpacing), double(CharSpacing)});
    // The writer may already hold bytes, such as the type byte from WriteTypedRecord, so the
    // record does not have to begin at 0.
    const qsizetype start = out.Size();
    const bool prepared = StreamMode != 0;
    if (prepared && RecordTemplateFits()) {
        SubVersionMajor = 2;
        // A negative size means the lines are not all ASCII. They then go through the writer's
        // Lines below, between the same kept pieces.
        if (const qsizetype lines = TfrRecordWriter::AsciiLinesSize(PreparedMemo); lines >= 0) {
            PutKeptRecord(out.Append(KeptRecordSize(lines)));
            return;
        }
        const char* kept = m_record.Bytes.constData();
        const TfrRecordMarks& at = m_record.Marks;
        // The kept record in five parts: the bytes before Left, the new position, the bytes up to
        // the lines, the new lines and the rest. Only the position and the lines differ from the
        // kept record.
        out.Raw(kept, at.Left);
        out.Integer(Left);
        out.Integer(Top);
        out.Raw(kept + at.AfterTop, at.LinesBegin - at.AfterTop);
        out.Lines(PreparedMemo);
        out.Raw(kept + at.LinesEnd, m_record.Bytes.size() - at.LinesEnd);
        return;
    }
    TfrRecordMarks marks;
    SaveFields(out, &marks);
    out.String(Font.Name);
    out.Integer(Font.Size());
    out.Word(static_cast<quint16>(frFontStyleToInt(Font.Style)));
    out.Integer(Font.Color);
    out.Integer(Alignment);
    out.Word(static_cast<quint16>(Font.Charset & 0xFF));
    // Only a template stores the highlight. By the time a prepared record is written,
    // ApplyHighlight has already put its outcome into the font and the fill colour. LoadFromStream
    // makes the same distinction and must read in this order.
    if (StreamMode == 0) {
        out.Word(HighlightStyle);
        out.Integer(HighlightFontColor);
        out.Integer(HighlightFillColor);
        out.String(HighlightCondition);
    }
    out.Integer(LineSpacing);
    out.Integer(CharSpacing);
    if (prepared) {
        m_record.Valid = false;  // until every part is in place
        m_record.Run = 0;        // no record of these bytes written yet
        m_record.Name = Name;
        m_record.Tag = Tag;
        m_record.FontName = Font.Name;
        m_record.Numbers = PreparedRecordNumbers();
        m_record.Bytes = QByteArray(out.Data() + start, out.Size() - start);
        // The marks count from the start of the writer; less start they index into Bytes. With a
        // type byte in front, start is 1 and a mark at 31 becomes 30.
        m_record.Marks = TfrRecordMarks{marks.Left - start, marks.AfterTop - start, marks.LinesBegin - start,
                                        marks.LinesEnd - start};
        m_record.Valid = true;
    }
}

// The kept size without its old position and lines, plus 8 bytes for two 32-bit coordinates and
// the new lines. With 200 bytes kept, 8 of them position and 40 lines, new lines of 25 bytes give
// 200 - 8 - 40 + 8 + 25 = 185.
qsizetype TfrMemoView::KeptRecordSize(qsizetype lines) const
{
    const TfrRecordMarks& at = m_record.Marks;
    return m_record.Bytes.size() - (at.AfterTop - at.Left) - (at.LinesEnd - at.LinesBegin) + 8 + lines;
}

// Writes exactly KeptRecordSize bytes for the same lines, with no bounds check, so the caller must
// have reserved that room. It may be called only while RecordTemplateFits holds and the lines are
// ASCII.
void TfrMemoView::PutKeptRecord(char* to) const
{
    const char* kept = m_record.Bytes.constData();
    const TfrRecordMarks& at = m_record.Marks;
    std::memcpy(to, kept, static_cast<size_t>(at.Left));
    to += at.Left;
    qToLittleEndian(static_cast<qint32>(Left), to);
    qToLittleEndian(static_cast<qint32>(Top), to + 4);
    to += 8;
    std::memcpy(to, kept + at.AfterTop, static_cast<size_t>(at.LinesBegin - at.AfterTop));
    // Returns the place after the last line, where the rest of the kept record goes.
    to = TfrRecordWriter::PutAsciiLines(to + (at.LinesBegin - at.AfterTop), PreparedMemo);
    std::memcpy(to, kept + at.LinesEnd, static_cast<size_t>(m_record.Bytes.size() - at.LinesEnd));
}

void TfrMemoView::LoadFromStream(QIODevice& stream)
{
    TfrStretcheable::LoadFromStream(stream);
    const int version = frStreamVersion;
    TfrRecordReader in(stream);
    in.VersionedString(Font.Name);
    // The font's size, style and colour, the alignment and character set (and a template's highlight): one run
    // of fixed size.
    TfrFixedFields head(in, 16 + (StreamMode == 0 ? 10 : 0));
    // The fixed run is 16 bytes: size 4, style 2, colour 4, alignment 4 and character set 2. A
    // template adds 10 for the highlight's style and two colours. The reads below have to match
    // these sizes and their order.
    Font.SetSize(head.Integer());
    Font.Style = frIntToFontStyle(static_cast<qint16>(head.Word()));
    Font.Color = head.Integer();
    Alignment = head.Integer();
    const int charset = head.Word() & 0xFF;
    // Before version 23 the word is still read, to stay in step with the stream, but the character
    // set of the current language is used instead.
    Font.Charset = version < 23 ? frCharset : charset;
    if (StreamMode == 0) {
        HighlightStyle = head.Word();
        HighlightFontColor = head.Integer();
        HighlightFillColor = head.Integer();
        in.VersionedString(HighlightCondition);
    }
    // Streams up to version 23 carry no spacings; the object then keeps the values it had before
    // the load.
    if (version > 23) {
        TfrFixedFields spacing(in, 8);
        const qint32 lineSpacing = spacing.Integer(), charSpacing = spacing.Integer();
        // Both are tested as local values, before the object's fields take them.
        if (!frCoordinateFits(lineSpacing) || !frCoordinateFits(charSpacing))
            frRecordOutOfBounds(Name, SpacingText(),
                                {double(lineSpacing), double(charSpacing)});
        LineSpacing = lineSpacing;
        CharSpacing = charSpacing;
    }
    // Text objects from version 21 streams wrap whatever their stored flag says.
    if (version == 21)
        Flags |= flWordWrap;
}

// Makes an object ready to be loaded again from another record. What the record itself does not
// set is put back from a fresh object, which has to be a text object too because of the cast. A
// new field that the record does not store needs a line here, or its value carries over from one
// record to the next.
void TfrMemoView::ResetForRecord(const TfrView& fresh)
{
    TfrStretcheable::ResetForRecord(fresh);
    const auto& memo = static_cast<const TfrMemoView&>(fresh);
    // The record sets the font's name, size, style, colour and character set; the size counts in these.
    Font.Escapement = memo.Font.Escapement;
    Font.PixelsPerInch = memo.Font.PixelsPerInch;
    PutBack(LastValue, memo.LastValue);
    AlreadyWrapped = memo.AlreadyWrapped;
    TextHeight = memo.TextHeight;
    WritingPrepared = memo.WritingPrepared;
    LineAdvance = memo.LineAdvance;
    LinesOutput = memo.LinesOutput;
    ExportMode = memo.ExportMode;
    HighlightStyle = memo.HighlightStyle;
    HighlightFontColor = memo.HighlightFontColor;
    HighlightFillColor = memo.HighlightFillColor;
    PutBack(HighlightCondition, memo.HighlightCondition);
    LineSpacing = memo.LineSpacing;
    CharSpacing = memo.CharSpacing;
    m_saved = memo.m_saved;
    m_fontHeight = memo.m_fontHeight;
}

// ---- expansion and highlight -----------------------------------------------------------------------------------

namespace {

bool HasLineBreak(const QString& s)
{
    const char16_t* chars = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Four characters at a time: with each one's top bit set, taking 14 from each borrows nothing across them, and
    // a character keeps its top bit unless its low fifteen bits are below '\r' + 1. Only such a four is looked at.
    for (; i + 4 <= n; i += 4) {
        // For example '\n' is 0x000A: with the top bit set 0x800A, less 0x000E gives 0x7FFC, and
        // the bit is gone. 'A' gives 0x8041 - 0x000E = 0x8033 and keeps it. A tab loses it too, so
        // the test only says that the four need a closer look.
        const quint64 four = qFromUnaligned<quint64>(chars + i) | 0x8000'8000'8000'8000ULL;
        if (((four - 0x000E'000E'000E'000EULL) & 0x8000'8000'8000'8000ULL) != 0x8000'8000'8000'8000ULL)
            break;
    }
    // Goes on from the group that stopped the fast loop, one character at a time to the end, and
    // also takes the up to three characters left over after the last full group.
    for (; i < n; ++i)
        if (chars[i] <= u'\r' && (chars[i] == u'\r' || chars[i] == u'\n'))  // one comparison for most
            return true;
    return false;
}

}  // namespace

// Turns Memo into PreparedMemo by replacing the variables in each line. A value that contains line
// breaks becomes several lines, so the result may be longer than Memo. WritePrepared hands over
// the previous record's list in m_spareLines, so that its memory can be used again.
void TfrMemoView::ExpandMemo()
{
    // A list of its own: emptying PreparedMemo while it shares Memo's would copy Memo first.
    PreparedMemo = QStringList();
    QStringList expanded = std::move(m_spareLines);
    // One line, as most objects have: the value goes into the line of the record before, in its room, when the
    // list and the line are nobody else's.
    if (Memo.size() == 1 && expanded.size() == 1 && expanded.isDetached() && !(Flags & flTextOnly) &&
        !Memo.constFirst().isEmpty()) {
        QString& line = expanded.first();
        ExpandVariables(Memo.constFirst(), line);
        // An empty result becomes a null string, as in the general loop below.
        if (line.isEmpty())
            line = QString();
        if (!HasLineBreak(line)) {
            PreparedMemo = std::move(expanded);
            return;
        }
        PreparedMemo = frSplitLines(line);
        return;
    }
    expanded.clear();  // keeps the room when the list is nobody else's
    expanded.reserve(Memo.size());
    const bool textOnly = Flags & flTextOnly;
    // Read-only: Memo is shared with the list the before-print step compared, and a detach would copy it.
    for (const QString& line : std::as_const(Memo)) {
        // Empty lines and those of a text-only object are taken over as they are, brackets
        // included.
        QString s = (!line.isEmpty() && !textOnly) ? ExpandVariables(line) : line;
        if (s.isEmpty())
            expanded.append(QString());
        else if (!HasLineBreak(s))
            expanded.append(std::move(s));  // one line, as most values are
        else
            expanded.append(frSplitLines(s));
    }
    PreparedMemo = std::move(expanded);
}

void TfrMemoView::ApplyHighlight()
{
    // Saved even when there is no condition, so that each call can be paired with
    // RestoreHighlight. Font and fill are changed only after the condition has been evaluated, so
    // one that throws leaves the look as it was.
    m_saved = Saved{Font.Style, Font.Color, FillColor, true};
    if (HighlightCondition.isEmpty() || !frParser)
        return;
    try {
        const QVariant v = frParser->EvaluateExpression(HighlightCondition);
        // A condition without a value does not hold.
        if (VarIsEmptyOrNull(v) || VarEqualOp(v, QVariant(0)))
            return;
        Font.Style = frIntToFontStyle(HighlightStyle);
        Font.Color = HighlightFontColor;
        FillColor = HighlightFillColor;
    } catch (const std::exception&) {
        // A failing condition is no highlight.
    }
}

// Clearing the active mark makes a second call harmless: it cannot put old values over later
// changes.
void TfrMemoView::RestoreHighlight()
{
    if (!m_saved.active)
        return;
    Font.Style = m_saved.style;
    Font.Color = m_saved.fontColor;
    FillColor = m_saved.fillColor;
    m_saved.active = false;
}

// ---- layout ----------------------------------------------------------------------------------------------------

int TfrMemoView::ScreenFontHeight() const { return -frRound(Font.Size() * 96.0 / 72.0); }

int TfrMemoView::SafeAdvance() const
{
    // A line spacing that cancels the font height would make every count below divide by zero.
    return std::max(1, LineSpacing - ScreenFontHeight());
}

// Adds in 64 bits and then clamps, so a very long text ends at the layout limit instead of
// overflowing. The position is that of the next line.
void TfrMemoView::OutputLine(const QString& s, int advance, int& position)
{
    frScratchStrings->append(s);
    position = frClampLayoutPosition(qint64(position) + advance);
}

// Splits one line into pieces for the given width and passes each to OutputLine. Only the last
// piece of a paragraph gets the mark, which later tells a justified line from a paragraph's end.
// With 10 pixels per character and a width of 30, "aa bb" is cut at its space: "aa" goes out
// without a mark, then "bb" with one.
void TfrMemoView::WrapLine(TCanvas& c, const QString& s, int maxWidth, int advance, int& position)
{
    const int n = static_cast<int>(s.size());
    bool hasBreak = false;
    int chars = 0;
    for (int k = 0; k < n; ++k) {
        if (IsLineBreak(s[k]))
            hasBreak = true;
        // A surrogate pair counts as one character. A text of a single character is output whole
        // even if it is too wide, since it cannot be divided.
        if (!(s[k].isLowSurrogate() && k > 0 && s[k - 1].isHighSurrogate()))
            ++chars;
    }
    // A line that fits is most lines: its width is the sum of the advances the pieces below would add.
    if (!hasBreak && (chars <= 1 || c.TextWidth(s) <= maxWidth)) {
        OutputLine(s + Mark(), advance, position);
        return;
    }
    // Widths of every piece come from one measurement: advances add up without kerning (in 64 bits: a long line
    // of wide spacing goes past the int range).
    const QList<int> adv = c.TextAdvances(s);
    // prefix[k] is the width of the first k units, so any piece is one subtraction. Advances of 5,
    // 6 and 7 give 0, 5, 11, 18, and units 2 to 3 measure 18 - 5 = 13.
    std::vector<qint64> prefix(static_cast<size_t>(n) + 1, 0);
    for (int k = 0; k < n; ++k)
        prefix[k + 1] = prefix[k] + adv.value(k);
    // Positions below are 1-based: s[b..e] inclusive.
    auto width = [&](int b, int e) { return e < b ? qint64(0) : prefix[e] - prefix[b - 1]; };
    auto ch = [&](int i) { return s[i - 1]; };
    auto piece = [&](int b, int e) { return e < b ? QString() : s.mid(b - 1, e - b + 1); };
    // Keeps surrogate pairs whole: the width test includes both halves and the scan steps over
    // both.
    auto charEnd = [&](int i) { return (i < n && s[i - 1].isHighSurrogate() && s[i].isLowSurrogate()) ? i + 1 : i; };
    auto out = [&](const QString& line) { OutputLine(line, advance, position); };

    // Asked again with the summed advances, which can differ from the width measured for the whole
    // text. The rest of the method relies on these sums.
    if (!hasBreak && (chars <= 1 || width(1, n) <= maxWidth)) {
        out(s + Mark());
        return;
    }
    const bool wordBreak = Flags & flWordBreak;
    const int hyphenWidth = c.TextWidth(QStringLiteral("-"));
    // b is the first character of the line being built, p the place where it may be cut (its last
    // space, or b when there was none) and i the character being tested. remembered holds the i of
    // the last cut and serves to detect a cut that made no progress.
    int b = 1, p = 1, i = 1, remembered = 0;
    bool endedWithBreaks = false;
    while (i <= n) {
        if (IsLineBreak(ch(i))) {
            out(piece(b, i - 1) + Mark());
            // A run of breaks counts as one, so "a\r\n\r\nb" gives two paragraphs with no blank
            // line between. The run stops at the last character; if that is a break too, the text
            // ended with breaks and no further line follows.
            while (i < n && IsLineBreak(ch(i)))
                ++i;
            b = p = i;
            if (IsLineBreak(ch(i))) {
                endedWithBreaks = true;
                break;
            }
            continue;
        }
        // A space never triggers a cut, so it may stick out past the width. When the line is then
        // cut at that space, it is dropped.
        if (ch(i) != u' ' && width(b, charEnd(i)) > maxWidth) {
            bool hyphen = false;
            const int p0 = p;
            if (wordBreak) {
                int j = i;
                while (j <= n && !IsWordDelimiter(ch(j)))
                    ++j;
                // j is now just past the end of the word that did not fit, so the whole word is
                // given to BreakWord, including the part beyond the width.
                const QList<int> points = BreakWord(piece(p0 + 1, j - 1));
                if (!points.isEmpty()) {
                    i = p0;  // scan again from the last space
                    // The points ascend, so the loop ends with the last one that still leaves room
                    // for the hyphen. If even the first is too wide, hyphen stays false and the
                    // line is cut at p.
                    for (int k : points) {
                        if (width(b, p0 + k) + hyphenWidth > maxWidth)
                            break;
                        p = p0 + k;
                        hyphen = true;
                    }
                }
            } else if (p == b) {
                // No space since the start of the line: it is cut right before the character that
                // did not fit.
                p = i;
            }
            if (hyphen) {
                out(piece(b, p) + u'-');
            } else if (ch(p) == u' ') {
                // The space at the cut belongs to neither line.
                out(piece(b, p - 1));
            } else {
                // Here p marks the first character of the next line, not a space. It is stepped
                // back after the output, so that b = p + 1 below lands on that character and none
                // is lost.
                if (p == b)
                    p = i;
                out(piece(b, p - 1));
                --p;
            }
            if (wordBreak && !hyphen && i == p + 1) {
                if (i == remembered) {
                    // A word that cannot be broken: it ends the paragraph whole instead of looping.
                    out(piece(i, n) + Mark());
                    return;
                }
            }
            remembered = i;
            b = p + 1;
            p = b;
        }
        // Positions before the line being built (after a restart) are not part of it.
        if (i >= b && ch(i) == u' ')
            p = i;
        i = charEnd(i) + 1;
    }
    // What remains after the last cut ends the paragraph. After trailing breaks it is skipped,
    // since b then stands on a break character.
    if (!endedWithBreaks && b <= n)
        out(piece(b, n) + Mark());
}

// Returns the numbers of characters after which the word may be divided, in ascending order. The
// rules know Cyrillic vowels and signs only, so a word without any of them, such as a Latin one,
// gets no points.
QList<int> TfrMemoView::BreakWord(const QString& word)
{
    QList<int> points;
    const QString w = word.toUpper();
    const int n = static_cast<int>(w.size());
    if (n < 4)
        return points;
    auto at = [&](int i) { return w[i - 1]; };
    // At least two characters stay on each side, which also keeps i + 2 inside the word: six
    // characters allow points 2 to 4, and fewer than four allow none.
    for (int i = 2; i <= n - 2; ++i) {
        const QChar c0 = at(i), c1 = at(i + 1), c2 = at(i + 2);
        bool allowed = false;
        // A break may follow a vowel if one of the next two letters is a vowel, follow a sign
        // unless a delimiter comes next, or fall between two consonants when a vowel comes after
        // the second.
        if (IsVowel(c0) && (IsVowel(c1) || IsVowel(c2)))
            allowed = true;
        else if (IsSign(c0) && !IsWordDelimiter(c1))
            allowed = true;
        else if (!IsVowel(c0) && !IsSign(c0) && !IsVowel(c1) && !IsSign(c1) && IsVowel(c2))
            allowed = true;
        if (allowed)
            points.append(i);
    }
    return points;
}

// Lays out PreparedMemo and sets TextHeight and LineAdvance. The lines go to frScratchStrings;
// PreparedMemo itself does not change, and callers copy the result before another object uses the
// list.
void TfrMemoView::WrapMemo()
{
    TCanvas& c = *frScratchBitmap->Canvas;
    c.Font = Font;
    c.Font.PixelsPerInch = c.PixelsPerInch();
    // Measured with the 96-dpi height whatever the scale, so that lines break at the same places
    // at each zoom.
    c.Font.Height = ScreenFontHeight();
    c.Font.Escapement = 0;
    c.SetTextCharacterExtra(CharSpacing);
    c.SetTextJustification(0, 0);
    frScratchStrings->clear();
    const int fontHeight = c.Font.Height;
    const int advance = LineSpacing - fontHeight;
    const bool wordWrap = Flags & flWordWrap;

    auto layOut = [&](int maxWidth, int& position) {
        for (const QString& line : std::as_const(PreparedMemo)) {
            // Lines that were wrapped before keep their breaks and marks; wrapping them again
            // could divide them differently.
            if (AlreadyWrapped)
                OutputLine(line, advance, position);
            else if (wordWrap)
                WrapLine(c, line, maxWidth, advance, position);
            else
                OutputLine(line + Mark(), advance, position);
        }
    };

    if (!(Alignment & frtaVertical)) {
        int position = Top + GapY;
        const int maxWidth = InnerExtent(Width, GapX);
        // In the designer, a single line that starts with a bracket and is too wide stays whole
        // instead of being wrapped. DrawLine recognises the same case and aligns it to the right,
        // so that its end shows.
        if (frOutputMode == 0 && PreparedMemo.size() == 1 && PreparedMemo.at(0).startsWith(u'[')
            && c.TextWidth(PreparedMemo.at(0)) > maxWidth)
            OutputLine(PreparedMemo.at(0), advance, position);
        else
            layOut(maxWidth, position);
        // The height of all lines plus both gaps. With Top 100, GapY 2 and three lines of 15,
        // position ends at 147 and the result is 147 + 2 - 100 = 49.
        TextHeight = position + GapY - Top;
    } else {
        // Rotated lines follow each other from left to right, so Height limits their length and
        // TextHeight is measured across the object.
        c.Font = frCreateRotatedFont(c.Font);
        int position = Left + GapX;
        layOut(InnerExtent(Height, GapY), position);
        TextHeight = position + GapX - Left;
        c.Font.Escapement = 0;
    }
    LineAdvance = advance;
}

int TfrMemoView::CalcWidth(const QStringList& lines)
{
    TCanvas& c = *frScratchBitmap->Canvas;
    SelectFont(c);
    c.SetTextCharacterExtra(frRound(CharSpacing * ScaleX));
    c.SetTextJustification(0, 0);
    int widest = 0;
    for (QString line : lines) {
        // Paragraph marks are bookkeeping and must not add to the width.
        line.remove(QChar(frParagraphMark));
        for (const QString& part : frSplitLines(line))
            widest = std::max(widest, c.TextWidth(part));
    }
    c.SetTextCharacterExtra(0);
    // Back to unscaled units, plus the frame, both gaps and one pixel: a text of 100 at scale 1
    // with frame 1 and GapX 2 needs 100 + 1 + 4 + 1 = 106.
    return frRound(widest / ScaleX + FrameWidth + 2.0 * GapX + 1);
}

// ---- drawing ---------------------------------------------------------------------------------------------------

void TfrMemoView::SelectFont(TCanvas& canvas)
{
    canvas.SetBkMode(bkTransparent);
    canvas.Font = Font;
    canvas.Font.Escapement = 0;
    // m_fontHeight is set on both paths, because the drawing code takes its line advance from it.
    // SelectFont therefore has to run before that advance is computed.
    if (!IsPrinting) {
        const double h = Font.Size() * 96.0 / 72.0 * ScaleY;
        canvas.Font.PixelsPerInch = canvas.PixelsPerInch();
        // Rounded at scale 1 but truncated at others: 10 points give 13 at scale 1, and at 1.25
        // the 16.67 becomes 16.
        canvas.Font.Height = -(ScaleY != 1.0 ? static_cast<int>(std::trunc(h)) : frRound(h));
        m_fontHeight = canvas.Font.Height;
    } else {
        // The point size stays; the printer's resolution gives the pixels (scaling the 96-dpi height instead
        // would draw the glyphs smaller than the lines advance).
        m_fontHeight = -frRound(Font.Size() * static_cast<double>(canvas.PixelsPerInch()) / 72.0);
        canvas.Font.PixelsPerInch = canvas.PixelsPerInch();
        canvas.Font.Height = m_fontHeight;
    }
}

void TfrMemoView::Draw(TCanvas& canvas)
{
    // Automatic width applies outside the designer only and changes the object before it is
    // scaled. Rotated text runs along the height, so that is what changes then.
    if ((Flags & flAutoSize) && !Memo.isEmpty() && frOutputMode != 0) {
        const int w = CalcWidth(Memo);
        if (Alignment & frtaVertical) {
            Height = w;
        } else {
            // Bit 1 is set for right-aligned and justified text: the right edge stays in place, so
            // shrinking from 100 to 60 moves Left by 40.
            if (Alignment & 1)
                Left += Width - w;
            Width = w;
        }
    }
    BeginDraw(&canvas);
    WritingPrepared = false;
    PreparedMemo = Memo;
    if (!PreparedMemo.isEmpty()) {
        // One mark in any line shows that the text was wrapped when it was stored; WrapMemo then
        // leaves the breaks as they are.
        AlreadyWrapped = false;
        for (const QString& line : std::as_const(PreparedMemo))
            if (line.contains(QChar(frParagraphMark)))
                AlreadyWrapped = true;
        // A last line that is nothing but a mark was added by WritePreparedGeneral to show that
        // the lines are wrapped. It is not text and must not take up a line.
        if (PreparedMemo.constLast() == Mark())
            PreparedMemo.removeLast();
        // Wrapping happens at scale 1, so that the zoom cannot change the breaks. The real scale
        // returns before anything is drawn.
        const double sx = ScaleX, sy = ScaleY;
        ScaleX = ScaleY = 1.0;
        ScaleGeometry();
        // The width was just fitted to the text, so some spare room keeps small measuring
        // differences from wrapping a line.
        if ((Flags & flAutoSize) && frOutputMode != 0)
            Width += 100;
        WrapMemo();
        ScaleX = sx;
        ScaleY = sy;
        RestoreGeometry();
        PreparedMemo = *frScratchStrings;
    }
    ScaleGeometry();
    // An export takes only the text from here, by way of DrawLine or DrawRotatedLine.
    if (!ExportMode) {
        DrawBackground();
        DrawFrame();
        if (Flags & flUnderlines)
            DrawUnderlines();
    }
    if (!PreparedMemo.isEmpty())
        DrawMemoText();
    canvas.SetTextCharacterExtra(0);
    RestoreGeometry();
}

void TfrMemoView::DrawUnderlines()
{
    if (frMeasuringPass || !Canvas)
        return;
    TCanvas& c = *Canvas;
    SelectFont(c);
    c.Pen.Color = FrameColor;
    c.Pen.Width = frRound(FrameWidth);
    c.Pen.Style = psSolid;
    c.Pen.Mode = pmCopy;
    // At least 1, because the row count and rowAt divide by it.
    const int advance = std::max(1, frRound(LineSpacing * ScaleY) - m_fontHeight);
    const qint64 n = Height / advance;
    const qint64 first = qint64(Top) + GapY + frRound(2 * ScaleY) - m_fontHeight;
    // Only the rows that can show are drawn: a record's height over a tiny spacing may ask for millions.
    const QRect visible = c.VisibleRect();
    const qint64 reach = std::max(1, c.Pen.Width);
    // Row number for a y: with first 20 and advance 15, y = 65 is row 3. The division drops the
    // remainder, so one row is added at the lower end, and rows outside 0 to n - 1 are cut off.
    const auto rowAt = [&](qint64 y) { return (y - first) / advance; };
    const qint64 from = std::max<qint64>(0, rowAt(qint64(visible.top()) - reach));
    const qint64 to = std::min<qint64>(n - 1, rowAt(qint64(visible.bottom()) + reach) + 1);
    for (qint64 k = from; k <= to; ++k) {
        const int y = static_cast<int>(first + k * advance);
        c.MoveTo(Left, y);
        c.LineTo(Left + Width - 1, y);
    }
}

bool TfrMemoView::DrawLine(TCanvas& c, const QString& line, int& position, int advance, const QRect& clip,
                           int index, int count)
{
    // False tells the caller to stop: while a prepared part is written, a line that would cross
    // the lower edge is left for the next part. Ordinary drawing goes on and relies on the clip
    // rectangle.
    if (WritingPrepared && position + advance > BottomOf(clip))
        return false;
    QString text = line;
    bool paragraphEnd = false;
    // The mark is taken off before measuring and remembered, since the last line of a paragraph
    // must not be stretched.
    if (text.endsWith(QChar(frParagraphMark))) {
        text.chop(1);
        paragraphEnd = true;
    }
    if (text.isEmpty())
        paragraphEnd = true;
    c.SetTextJustification(0, 0);
    // A left-aligned line is placed without its width.
    int textWidth = -1;
    // Measured on first need and kept, so left-aligned text outside the designer's bracket case is
    // not measured at all.
    auto width = [&] {
        if (textWidth < 0)
            textWidth = c.TextWidth(text);
        return textWidth;
    };
    // In 64 bits: a measured width reaches the int range when the text is long and its spacing wide.
    const qint64 dw = DRect.width();
    int align = Alignment & 3;
    if (frOutputMode == 0 && count == 1 && text.startsWith(u'[') && width() > clip.width())
        align = frtaRight;
    qint64 x = qint64(Left) + GapX;
    switch (align) {
    // With Left 10, a width of 100, GapX 2 and a text of 50, right alignment starts at 10 + 100 -
    // 2 - 50 - 1 = 57 and centring at 12 + (100 - 4 - 50) / 2 = 35.
    case frtaRight: x = qint64(Left) + dw - GapX - width() - 1; break;
    case frtaCenter: x = qint64(Left) + GapX + (dw - 2 * qint64(GapX) - width()) / 2; break;
    case frtaJustify:
        if (!ExportMode && !paragraphEnd) {
            int spaces = 0;
            bool any = false;
            for (QChar ch : text) {
                if (IsSpace(ch))
                    any = true;
                if (ch == u' ')
                    ++spaces;
            }
            // The room left over is spread over the plain spaces: inside 100 with gaps of 2, a
            // text of 80 leaves 16 pixels.
            if (any)
                c.SetTextJustification(frClampLayoutPosition(dw - 2 * qint64(GapX) - width()), spaces);
        }
        break;
    default: break;
    }
    const int left = frClampLayoutPosition(x);
    if (!ExportMode) {
        c.SetTextRightToLeft(Flags & flRTLReading);
        c.TextRect(clip, left, position, text);
        c.SetTextRightToLeft(false);
        c.SetTextJustification(0, 0);
    } else if (frActiveReport) {
        quint16 frame = FrameTyp;
        // Each line is exported as an item of its own. To keep the object looking like one box,
        // the first line loses its bottom side, the last its top side and those between lose both.
        if (count > 1) {
            if (index == 0)
                frame &= ~frftBottom;
            else if (index == count - 1)
                frame &= ~frftTop;
            else
                frame &= ~(frftBottom | frftTop);
        }
        frActiveReport->ExportText(DRect, left, position, this, frame, text);
    }
    // Counts lines actually output. WritePreparedGeneral uses the count to divide the text between
    // parts.
    ++LinesOutput;
    position = frClampLayoutPosition(qint64(position) + advance);
    return true;
}

// The text runs upwards, so y is where it begins and position moves to the right from line to
// line.
void TfrMemoView::DrawRotatedLine(TCanvas& c, const QString& line, int& position, int advance)
{
    QString text = line;
    bool paragraphEnd = false;
    if (text.endsWith(QChar(frParagraphMark))) {
        text.chop(1);
        paragraphEnd = true;
    }
    if (text.isEmpty())
        paragraphEnd = true;
    c.SetTextJustification(0, 0);
    // In 64 bits, as in DrawLine.
    const qint64 textWidth = c.TextWidth(text);
    const qint64 dh = DRect.height();
    const qint64 bottom = BottomOf(DRect);
    qint64 along = bottom - GapY;
    // DrawMemoText has already removed the bits for middle and bottom, so the exact values can be
    // compared. For right alignment the text starts its own length below the upper gap and so ends
    // at that gap.
    switch (Alignment) {
    case frtaVertical | frtaRight: along = textWidth + Top + GapY; break;
    case frtaVertical | frtaCenter: along = bottom - GapY - (dh - 2 * qint64(GapY) - textWidth) / 2 - 1; break;
    case frtaVertical | frtaJustify:
        along = bottom - DRect.top() + Top - GapY;
        if (!ExportMode && !paragraphEnd) {
            int spaces = 0;
            for (QChar ch : text)
                if (ch == u' ')
                    ++spaces;
            c.SetTextJustification(frClampLayoutPosition(dh - 2 * qint64(GapY) - textWidth), spaces);
        }
        break;
    default: break;
    }
    const int y = frClampLayoutPosition(along);
    if (!ExportMode) {
        c.SetTextRightToLeft(Flags & flRTLReading);
        c.TextOut(position, y, text);
        c.SetTextRightToLeft(false);
        c.SetTextJustification(0, 0);
    } else if (frActiveReport) {
        frActiveReport->ExportText(DRect, position, y, this, 0, text);
    }
    ++LinesOutput;
    position = frClampLayoutPosition(qint64(position) + advance);
}

void TfrMemoView::DrawMemoText()
{
    if (!Canvas)
        return;
    TCanvas& c = *Canvas;
    SelectFont(c);
    c.SetTextCharacterExtra(frRound(CharSpacing * ScaleX));
    const QRect clip = FromLTRB(DRect.left() + 1, DRect.top(), RightOf(DRect) - 2, BottomOf(DRect) - 1);
    // WrapMemo measured at scale 1; this brings the height to the scale of DRect, which the
    // alignment below uses.
    TextHeight = frRound(TextHeight * ScaleY);
    const int savedLeft = Left, savedTop = Top, savedAlignment = Alignment;
    // Moves the whole block by changing Left or Top for the time of the drawing. For rotated text
    // the lines stack sideways, so Left moves: a DRect 100 wide with a block of 40 shifts it by
    // 30.
    if (Alignment & (frtaMiddle | frtaDown)) {
        const bool middle = Alignment & frtaMiddle;
        if (Alignment & frtaVertical) {
            if (middle)
                Left += (DRect.width() - TextHeight) / 2;
            else
                Left = RightOf(DRect) - TextHeight;
        } else if (!WritingPrepared) {
            if (middle)
                Top += (DRect.height() - TextHeight) / 2;
            else
                Top = BottomOf(DRect) - TextHeight - 1;
        }
    }
    // Keeps the two horizontal bits and the rotation bit, the only ones the line methods expect.
    Alignment &= 7;
    LinesOutput = 0;
    const int count = static_cast<int>(PreparedMemo.size());
    if (!(Alignment & frtaVertical)) {
        int position = Top + GapY;
        const int advance = frRound(LineSpacing * ScaleY) - m_fontHeight;
        for (int k = 0; k < count; ++k)
            if (!DrawLine(c, PreparedMemo.at(k), position, advance, clip, k, count))
                break;
    } else {
        const TFont straight = c.Font;
        c.Font = frCreateRotatedFont(c.Font);
        int position = Left + GapX;
        const int advance = frRound(LineSpacing * ScaleX) - m_fontHeight;
        for (int k = 0; k < count; ++k)
            DrawRotatedLine(c, PreparedMemo.at(k), position, advance);
        c.Font = straight;
    }
    // Undoes the shift and the masking, so that the object can be drawn or stored again.
    Left = savedLeft;
    Top = savedTop;
    Alignment = savedAlignment;
}

// ---- building --------------------------------------------------------------------------------------------------

int TfrMemoView::CalcHeight()
{
    // Tells WritePreparedGeneral that PreparedMemo has been filled here and must not be expanded a
    // second time.
    DrawMode = 1;
    BeginDraw(frScratchBitmap->Canvas.get());
    // The script may hide the object, in which case it takes no height.
    RunObjectScript();
    if (!Visible)
        return 0;
    int result = 0;
    PreparedMemo = Memo;
    const QStringList before = PreparedMemo;
    if (frActiveReport)
        frActiveReport->DoBeforePrint(PreparedMemo, this);
    // Lines that differ from the copy were supplied by a handler or a blob field and are used as
    // they are; unchanged lines still hold their variables and get expanded.
    if (PreparedMemo == before)
        ExpandMemo();
    // Must come before the wrapping, because a highlight's font style changes the widths of the
    // text.
    ApplyHighlight();
    ScaleGeometry();
    if (!PreparedMemo.isEmpty()) {
        WrapMemo();
        PreparedMemo = *frScratchStrings;
        result = TextHeight;
    }
    const QString text = PreparedMemo.join(QStringLiteral("\r\n"));
    // A suppressed repeat takes no height. It is the wrapped text that is compared, lines joined.
    if ((Flags & flSuppressRepeated) && text == LastValue)
        result = 0;
    // In the measuring pass the value is remembered here; otherwise WritePreparedGeneral does it
    // when the record is written. Remembering it here in an ordinary pass would make the object's
    // own record look like a repeat.
    if (frMeasuringPass && (Flags & flSuppressRepeated))
        LastValue = text;
    RestoreGeometry();
    RestoreHighlight();
    return result;
}

// Height of one line with gaps and frame: at 10 points with frame 1, spacing 2 and GapY 2 it is 2
// + 2 + 4 + 13 = 21.
int TfrMemoView::MinHeight()
{
    LineAdvance = SafeAdvance();
    return frRound(FrameWidth * 2) + LineSpacing + 2 * GapY - ScreenFontHeight();
}

int TfrMemoView::RemainingHeight()
{
    LineAdvance = SafeAdvance();
    const int frame = frRound(FrameWidth * 2);
    // The part of the height that whole lines cannot fill, with gaps and frame. A height of 100
    // with frame 2, GapY 2 and lines of 15 leaves 94 % 15 = 4, so the result is 4 + 4 + 2 = 10.
    return 2 * GapY + ((Height - frame - 2 * GapY) % LineAdvance) + frame;
}

// Writes the type byte and the record in the cheapest form that fits: a short repeat pointing back
// to an earlier full record, a copy of the kept bytes with new position and lines, or the record
// field by field. Each form falls through to the next when its conditions fail or no room can be
// reserved.
void TfrMemoView::WriteTypedRecord(QIODevice& stream)
{
    TfrMemStream* memory = frMemStream(stream);
    // Asked before anything is written: a handler run since the stream was handed out may have changed the page,
    // and the record then goes after the page's bytes.
    const quint64 run = memory && StreamMode != 0 ? frPreparedRun(*memory) : 0;
    // A kept record of ASCII lines, as most are, goes straight into the room of a stream in memory: nothing in
    // it can fail once its size is known.
    if (memory && StreamMode != 0 && ObjectType == gtMemo && RecordTemplateFits()) {
        if (const qsizetype lines = TfrRecordWriter::AsciiLinesSize(PreparedMemo); lines >= 0) {
            SubVersionMajor = 2;
            // On the page of its last full record, and nothing written over since: a repeat of it.
            const qint64 back = memory->pos() - m_record.At;
            // The run must be known and the same as that of the last full record, and the distance
            // must be positive and fit in 32 bits. A full record at 1000 and a position of 1500
            // give a distance of 500.
            if (run != 0 && run == m_record.Run && back > 0 && back <= 0xFFFFFFFF) {
                if (char* at = memory->Reserve(frRepeatHead + lines)) {
                    // The type lies at 0, the distance at 1, Left at 5 and Top at 9, with the
                    // lines after the head. m_record.At is not moved, so later repeats point to
                    // the full record as well and never to another repeat.
                    at[0] = static_cast<char>(frRepeatType);
                    qToLittleEndian(static_cast<quint32>(back), at + 1);
                    qToLittleEndian(static_cast<qint32>(Left), at + 5);
                    qToLittleEndian(static_cast<qint32>(Top), at + 9);
                    TfrRecordWriter::PutAsciiLines(at + frRepeatHead, PreparedMemo);
                    frNotePreparedRepeat();
                    return;
                }
            }
            const qint64 start = memory->pos();
            if (char* at = memory->Reserve(1 + KeptRecordSize(lines))) {
                *at = static_cast<char>(ObjectType);
                PutKeptRecord(at + 1);
                // This copy is the newest full record, so repeats that follow count their distance
                // from it.
                m_record.Run = run;
                m_record.At = start;
                return;
            }
        }
    }
    // The type and the record in one piece: a record that cannot be stored leaves no byte behind.
    const qint64 start = memory ? memory->pos() : 0;
    TfrRecordWriter out(stream);
    out.Byte(ObjectType);
    SaveRecord(out);
    out.Flush();
    // A record made from the kept bytes (or the one they were just taken from) is what later ones may repeat.
    if (memory && StreamMode != 0 && ObjectType == gtMemo && RecordTemplateFits()) {
        m_record.Run = run;
        m_record.At = start;
    }
}

void TfrMemoView::WritePrepared(QIODevice& stream)
{
    BeginDraw(frScratchBitmap->Canvas.get());
    WritingPrepared = true;
    // Most objects have no script, no before-print handler and no blob content: their lines are the expansion
    // alone, without the copies kept to tell whether a handler changed them.
    const bool plain = DrawMode == 0 && typeid(*this) == typeid(TfrMemoView) && ScriptCode.empty() &&
                       !(frActiveReport && frActiveReport->OnBeforePrint) && !BlobContentField();
    if (plain) {
        // Hands the last record's list to ExpandMemo, which can then write the new value into the
        // same memory.
        m_spareLines = std::move(PreparedMemo);
        ExpandMemo();
        // Nothing to highlight, align or compare: the record alone (read after the expansion, which may run code).
        if (Visible && HighlightCondition.isEmpty() && BandAlign == baNone && !(Flags & flSuppressRepeated) &&
            (Tag.isEmpty() || !Tag.contains(u'['))) {
            WriteTypedRecord(stream);
            return;
        }
    }
    // The flag says whether the lines have been expanded already, so that the general way does not
    // do it twice.
    WritePreparedGeneral(stream, plain);
}

// DrawMode decides what is ready: at 0 the lines are still to be prepared, after CalcHeight they
// are in PreparedMemo, and at 2 only as many are written as fit the height. In that last case the
// rest stays in PreparedMemo for the next call.
void TfrMemoView::WritePreparedGeneral(QIODevice& stream, bool expanded)
{
    if (DrawMode == 0 && !expanded) {
        // The before-print step runs with or without a handler, so that a blob field reaches the object either
        // way.
        RunObjectScript();
        m_spareLines = std::move(PreparedMemo);
        PreparedMemo = Memo;
        const QStringList before = PreparedMemo;
        if (frActiveReport)
            frActiveReport->DoBeforePrint(PreparedMemo, this);
        if (PreparedMemo == before)
            ExpandMemo();
    }
    if (Visible) {
        ApplyHighlight();
        QStringList full;
        if (DrawMode == 2) {
            ScaleGeometry();
            full = PreparedMemo;
            // Run for its count only: with WritingPrepared set, drawing stops at the first line
            // that does not fit, and LinesOutput tells how many did.
            DrawMemoText();
            *frScratchStrings = full;
            PreparedMemo = full.mid(0, LinesOutput);
            // Lines cut from the middle of a paragraph may hold no mark, and Draw would then wrap
            // them again. An added line with just the mark prevents this, and Draw takes it off.
            bool marked = false;
            for (const QString& line : PreparedMemo)
                if (line.contains(QChar(frParagraphMark)))
                    marked = true;
            if (!marked)
                PreparedMemo.append(Mark());
            RestoreGeometry();
        }
        std::optional<QString> savedTag;
        const quint8 savedAlign = BandAlign;
        const int savedTop = Top, savedWidth = Width;
        if (Tag.contains(u'[')) {
            savedTag = Tag;
            const int savedFormat = FormatCode;
            // The display format belongs to the text, so it is switched off while the variables in
            // the tag are expanded.
            FormatCode = 0;
            Tag = ExpandVariables(Tag);
            FormatCode = savedFormat;
        }
        // The record gets the position and width the band alignment has led to. These values are
        // meant for the record alone; restore puts the object's own back.
        if (BandAlign == baBottom) {
            BandAlign = baNone;
        } else if (BandAlign == baTop) {
            if (frActiveBand)
                Top = frActiveBand->y;
        } else if (BandAlign == baWidth && frActiveBand && frIsCrossBandType(frActiveBand->Typ)) {
            Width = frActiveBand->dx;
            BandAlign = baNone;
        }
        auto restore = [&] {
            if (savedTag)
                Tag = std::move(*savedTag);
            BandAlign = savedAlign;
            Top = savedTop;
            Width = savedWidth;
            RestoreHighlight();
        };
        // If writing fails, the tag, alignment, geometry and highlight are put back before the
        // exception goes on; otherwise the changed values would remain in the object for later
        // records.
        try {
            const bool suppress = Flags & flSuppressRepeated;
            // Only a suppressed repeat compares the whole text.
            const QString text = suppress ? PreparedMemo.join(QStringLiteral("\r\n")) : QString();
            // A repeat of the last value writes no record at all. LastValue is set only after a
            // successful write.
            if (!(suppress && text == LastValue)) {
                if (typeid(*this) == typeid(TfrMemoView)) {
                    WriteTypedRecord(stream);
                } else {
                    frPreparedRun(stream);  // after a handler that changed the page, at its end
                    frWriteStreamByte(stream, ObjectType);
                    // Add-in classes share one type number, so the class name follows to tell them
                    // apart.
                    if (ObjectType == gtAddIn)
                        frWriteStreamString(stream, ClassName());
                    SaveToStream(stream);
                }
                if (suppress)
                    LastValue = text;
            }
        } catch (...) {
            restore();
            DrawMode = 0;
            throw;
        }
        // The lines after those just written are kept for the next part of a divided object.
        if (DrawMode == 2)
            PreparedMemo = full.mid(LinesOutput);
        restore();
    }
    DrawMode = 0;
}

// True also for an empty text. A mark counts as a break here, since it shows that the line was
// wrapped before and must go through the full layout.
bool TfrMemoView::IsOneLine(const QString& text)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype k = 0, n = text.size(); k < n; ++k)
        if (IsLineBreak(QChar(units[k])) || units[k] == frParagraphMark)
            return false;
    return true;
}

// Computes where one line goes without running WrapMemo and DrawLine, and must give the same
// position as they do. It answers false when the line would have to be wrapped, leaving the caller
// to take the full way.
bool TfrMemoView::LayOutSingleLine(TCanvas& c, const TFont& font, const QString& text, TfrSingleLine& line)
{
    const qsizetype n = text.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    // More than one character: two units are one when they are a surrogate pair, three are always two or more.
    const bool severalChars =
        n > 2 || (n == 2 && !(QChar(units[0]).isHighSurrogate() && QChar(units[1]).isLowSurrogate()));
    // Unscaled on the screen, the wrap's font and the drawing's are the same font (SelectFont's).
    c.SetBkMode(bkTransparent);
    const int fontHeight = -frRound(font.Size() * 96.0 / 72.0);
    const int ppi = c.PixelsPerInch();
    // Lines mostly share their font: the canvas keeps it when it holds it already.
    TFont& held = c.Font;
    if (held.Height != fontHeight || held.PixelsPerInch != ppi || held.Escapement != 0 || held.Style != font.Style
        || held.Color != font.Color || held.Charset != font.Charset || !frSameText(held.Name, font.Name)) {
        held = font;
        held.Escapement = 0;
        held.PixelsPerInch = ppi;
        held.Height = fontHeight;
    }
    c.SetTextCharacterExtra(line.CharSpacing);
    c.SetTextJustification(0, 0);
    // -1 means not measured yet. Left-aligned text without word wrap needs no width.
    int width = -1;
    if ((line.Flags & flWordWrap) && severalChars) {
        width = c.TextWidth(text);
        if (width > InnerExtent(line.Width, line.GapX)) {
            c.SetTextCharacterExtra(0);
            return false;
        }
    }
    const int advance = line.LineSpacing - fontHeight;
    // One line plus both gaps, as WrapMemo would find. With GapY 2 and an advance of 15 it is 19,
    // so middle alignment in a height of 40 adds (40 - 19) / 2 = 10.
    const int textHeight = 2 * line.GapY + advance;
    int top = line.Top;
    if (line.Alignment & frtaMiddle)
        top += (line.DRect.height() - textHeight) / 2;
    else if (line.Alignment & frtaDown)
        top = BottomOf(line.DRect) - textHeight - 1;
    const int dw = line.DRect.width();
    int x = line.Left + line.GapX;
    const int align = line.Alignment & 3;
    if (align == frtaRight || align == frtaCenter) {
        if (width < 0)
            width = c.TextWidth(text);
        x = align == frtaRight ? line.Left + dw - line.GapX - width - 1
                               : line.Left + line.GapX + (dw - 2 * line.GapX - width) / 2;
    }
    // The filter measures in the object's font at 96 pixels per inch without spacing: the width is its own only
    // then.
    const bool sameMeasure = line.CharSpacing == 0 && c.PixelsPerInch() == 96 && font.PixelsPerInch == 96
                             && font.Height == fontHeight;
    line.X = x;
    line.Y = top + line.GapY;
    // -1 tells the receiver that no width is known that it could use in place of its own
    // measurement.
    line.FilterWidth = sameMeasure ? width : -1;
    line.FontHeight = fontHeight;
    line.Advance = advance;
    c.SetTextCharacterExtra(0);
    return true;
}

bool TfrMemoView::ExportSingleLine(TCanvas& c)
{
    // What the wrap and the drawing below would do differently: several lines or marks, a line that may break,
    // automatic width, rotation, scaling, a printer's font, the designer's bracket case.
    if (Memo.size() != 1 || (Flags & flAutoSize) || (Alignment & frtaVertical) || ScaleX != 1.0 || ScaleY != 1.0
        || IsPrinting || frOutputMode == 0 || !frActiveReport)
        return false;
    const QString& text = Memo.constFirst();
    if (!IsOneLine(text))
        return false;
    BeginDraw(&c);
    WritingPrepared = false;
    AlreadyWrapped = false;
    ScaleGeometry();
    TfrSingleLine line{.Left = Left, .Top = Top, .Width = Width, .GapX = GapX, .GapY = GapY, .DRect = DRect,
                       .Flags = Flags, .Alignment = Alignment, .LineSpacing = LineSpacing, .CharSpacing = CharSpacing};
    const bool laidOut = LayOutSingleLine(c, Font, text, line);
    m_fontHeight = c.Font.Height;
    // The geometry goes back first, because the Draw that follows scales it again itself.
    if (!laidOut) {
        RestoreGeometry();
        return false;
    }
    // Leaves the fields as a full Draw would, for code that reads them after the export.
    LineAdvance = line.Advance;
    TextHeight = 2 * GapY + line.Advance;
    frActiveReport->ExportText(DRect, line.X, line.Y, this, FrameTyp, text, line.FilterWidth);
    PreparedMemo = Memo;
    LinesOutput = 1;
    RestoreGeometry();
    return true;
}

// ExportMode makes the drawing methods pass text to the report instead of painting it. When the
// short way for one line declines, Draw does the work on the scratch canvas.
void TfrMemoView::Export()
{
    TfrStretcheable::Export();
    ExportMode = true;
    if (!ExportSingleLine(*frScratchBitmap->Canvas))
        Draw(*frScratchBitmap->Canvas);
    ExportMode = false;
}

// ---- designer menu ---------------------------------------------------------------------------------------------

void TfrMemoView::FillPopupMenu(QList<TfrPopupItem>& menu)
{
    menu.append(TfrPopupItem{frLoadEngineString(55191), false, false, true, [this] { EditFormat(*this); }});
    menu.append(TfrPopupItem{frLoadEngineString(55334), false, false, true, [] {
                                 if (frFontEditorHook)
                                     frFontEditorHook();
                             }});
    // Clears both the text and the script of each selected object whose contents may be edited,
    // inside one designer change.
    menu.append(TfrPopupItem{frLoadEngineString(55347), false, false, true, [] {
                                 frDesignerChange([] {
                                     for (TfrView* v : frSelectedObjects(frrfDontEditContents)) {
                                         v->Memo.clear();
                                         v->Script.clear();
                                     }
                                 });
                             }});
    TfrStretcheable::FillPopupMenu(menu);
    menu.append(frFlagMenuItem(frLoadEngineString(55192), flWordWrap, Flags));
    const QString wordBreak = frLoadEngineString(55193);
    // A language without a text for this item leaves it out of the menu.
    if (!wordBreak.isEmpty()) {
        TfrPopupItem item = frFlagMenuItem(wordBreak, flWordBreak, Flags);
        // Dividing words takes place only while lines are wrapped, so the item is disabled without
        // word wrap.
        item.Enabled = Flags & flWordWrap;
        menu.append(std::move(item));
    }
    menu.append(frFlagMenuItem(frLoadEngineString(55335), flAutoSize, Flags));
    menu.append(frFlagMenuItem(frLoadEngineString(55433), flTextOnly, Flags));
    menu.append(frFlagMenuItem(frLoadEngineString(55434), flSuppressRepeated, Flags));
    menu.append(frFlagMenuItem(frLoadEngineString(55438), flHideZeros, Flags));
    menu.append(frFlagMenuItem(frLoadEngineString(55441), flUnderlines, Flags));
}

// ---- XML template text -----------------------------------------------------------------------------------------

void TfrMemoView::SaveToXml(QIODevice& stream)
{
    TfrStretcheable::SaveToXml(stream);
    // Writes an attribute only when the bit is in the named state. WordWrap therefore appears when
    // it is off, and the other flags when they are on.
    auto flag = [&](quint16 bit, bool whenSet, const char* name, const char* value) {
        if (((Flags & bit) != 0) == whenSet)
            frWriteXmlAttribute(stream, QLatin1String(name), QLatin1String(value));
    };
    flag(1, true, "StretchMode", "smMaxHeight");
    flag(flWordWrap, false, "WordWrap", "False");
    flag(flAutoSize, true, "AutoWidth", "True");
    // The sense is reversed: a text-only object is one that does not allow expressions.
    flag(flTextOnly, true, "AllowExpressions", "False");
    flag(flSuppressRepeated, true, "SuppressRepeated", "True");
    flag(flHideZeros, true, "HideZeros", "True");
    flag(flUnderlines, true, "Underlines", "True");
    flag(flRTLReading, true, "RTLReading", "True");
    frWriteXmlAttribute(stream, QStringLiteral("Font.Name"), Font.Name);
    frWriteXmlAttribute(stream, QStringLiteral("Font.Height"), Font.Height);
    frWriteXmlAttribute(stream, QStringLiteral("Font.Color"), static_cast<qint32>(Font.Color));
    frWriteXmlAttribute(stream, QStringLiteral("Font.Style"), Font.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
    // Escaped because a condition may contain quotes or comparison signs that would break the XML.
    frWriteXmlAttribute(stream, QStringLiteral("Highlight.Condition"), frEscapeXmlText(HighlightCondition));
    frWriteXmlAttribute(stream, QStringLiteral("Highlight.Font.Style"), HighlightStyle);
    frWriteXmlAttribute(stream, QStringLiteral("Highlight.Font.Color"), static_cast<qint32>(HighlightFontColor));
    frWriteXmlAttribute(stream, QStringLiteral("Highlight.Color"), static_cast<qint32>(HighlightFillColor));
    frWriteXmlAttribute(stream, QStringLiteral("LineSpacing"), LineSpacing);
    frWriteXmlAttribute(stream, QStringLiteral("CharSpacing"), CharSpacing);
    // The single Alignment number is split into three attributes. An Alignment of 10, which is
    // centre 2 plus middle 8, gives HAlign 2 and VAlign 1; if both middle and down are set, middle
    // wins.
    frWriteXmlAttribute(stream, QStringLiteral("HAlign"), Alignment & 3);
    frWriteXmlAttribute(stream, QStringLiteral("VAlign"), (Alignment & frtaMiddle) ? 1 : (Alignment & frtaDown) ? 2 : 0);
    if (Alignment & frtaVertical)
        frWriteXmlAttribute(stream, QStringLiteral("Rotation"), QStringLiteral("90"));
}
