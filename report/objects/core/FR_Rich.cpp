#include "report/objects/core/FR_Rich.h"

#include "platform/Canvas.h"
#include "platform/RichLayout.h"
#include "platform/RichText.h"
#include "platform/Variant.h"
#include "platform/Win1252.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassStrings.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/core/FR_ObjXml.h"

#include "platform/Exceptions.h"

#include <QIODevice>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

std::unique_ptr<QTextDocument>& WorkingSlot()
{
    static std::unique_ptr<QTextDocument> doc;
    return doc;
}

}  // namespace

// Named, not anonymous: a class that other files see holds one.
namespace FrRichTypes {

struct ExpandedValue {
    int pos = 0;       // where the value stands in the expanded text
    QString inner;     // the expression between the brackets
    QString value;     // as inserted
    QTextCharFormat format;  // of its "["
};

}  // namespace FrRichTypes

namespace {

using FrRichTypes::ExpandedValue;

// A value as the document takes it: one separator per line end, so that positions stay those of the text.
QString DocumentText(QString value)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return value;
}

QString ValueOf(const QString& inner)
{
    return frActiveReport ? DocumentText(frActiveReport->GetValueText(inner)) : QString();
}

void Expand(QTextDocument& doc, std::vector<ExpandedValue>* values)
{
    QString text = doc.toPlainText();
    QTextCursor c(&doc);
    c.beginEditBlock();
    qsizetype i = 0;
    while ((i = text.indexOf(u'[', i)) >= 0) {
        const TfrBracketed b = frGetBracketedText(text, i);
        if (!b.Closed)
            break;  // the rest stays as it is
        const QString value = ValueOf(b.Inner);
        c.setPosition(int(i) + 1);
        const QTextCharFormat format = c.charFormat();
        c.setPosition(int(i));
        c.setPosition(int(b.ClosePos) + 1, QTextCursor::KeepAnchor);
        c.insertText(value, format);
        if (values)
            values->push_back({int(i), b.Inner, value, format});
        text.replace(i, b.ClosePos - i + 1, value);
        i += value.size();
    }
    c.endEditBlock();
}

}  // namespace

QTextDocument& frRichWorkingDocument()
{
    auto& slot = WorkingSlot();
    if (!slot)
        slot = std::make_unique<QTextDocument>();
    return *slot;
}

void frRichCopy(QTextDocument& target, const QTextDocument& source)
{
    // Through the writer and the reader: fonts, pictures and their resources travel exactly as stored.
    RichText::LoadRtf(target, RichText::SaveRtf(source));
    RichText::ClearProtection(target);
}

void frRichExpand(QTextDocument& doc) { Expand(doc, nullptr); }

// The object's text expanded, laid out at its width, kept while its parts are measured and written: the values
// of its expressions and where they stand, so that each part takes the values of its own page.
struct TfrRichWork {
    QTextDocument doc;
    std::unique_ptr<TRichLayout> layout;
    std::vector<ExpandedValue> values;
    quint64 revision = 0;
    bool textOnly = false;
    int width = 0;
};

TfrRichView::TfrRichView() : m_rich(std::make_unique<QTextDocument>())
{
    BaseName = QStringLiteral("Rich");
    WatchChanges();
}

TfrRichView::~TfrRichView() = default;

void TfrRichView::WatchChanges()
{
    QObject::connect(m_rich.get(), &QTextDocument::contentsChanged, m_rich.get(), [this] {
        m_loaded.clear();
        ++m_revision;
    });
}

QByteArray TfrRichView::RichText() const
{
    return m_loaded.isEmpty() ? RichText::SaveRtf(*m_rich) : m_loaded;
}

void TfrRichView::SetRichText(const QByteArray& data)
{
    RichText::LoadRtf(*m_rich, data);
    m_loaded = data.startsWith("{\\rtf") ? data : QByteArray();
}

int TfrRichView::LayoutWidthTwips() const
{
    return static_cast<int>(std::clamp<qint64>(qint64(InnerExtent(Width, GapX)) * 15, 1, INT_MAX));
}

void TfrRichView::SetProperty(const QString& name, const QVariant& value)
{
    TfrStretcheable::SetProperty(name, value);
    if (name.toUpper() == QLatin1String("TEXTONLY"))
        Flags = static_cast<quint16>(VarAsBoolean(value) ? (Flags | frRichTextOnly) : (Flags & ~frRichTextOnly));
}

QVariant TfrRichView::GetProperty(const QString& name)
{
    QVariant result = TfrStretcheable::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    if (name.toUpper() == QLatin1String("TEXTONLY"))
        return QVariant((Flags & frRichTextOnly) != 0);
    return VarNull();
}

void TfrRichView::DescribeProperties()
{
    TfrStretcheable::DescribeProperties();
    AddProperty(QStringLiteral("GapX"), frdtInteger);
    AddProperty(QStringLiteral("GapY"), frdtInteger);
    AddProperty(QStringLiteral("Lines"), frdtHasEditor, [this] { ShowEditor(); });
    AddProperty(QStringLiteral("Stretched"), frdtBoolean);
    AddProperty(QStringLiteral("TextOnly"), frdtBoolean);
    AddProperty(QStringLiteral("DataField"), 321, [] {
        if (frDataFieldEditorHook)
            frDataFieldEditorHook();
    });
}

void TfrRichView::LoadFromBlobField(TField& field)
{
    auto* blob = dynamic_cast<TBlobField*>(&field);
    SetRichText(blob ? blob->AsBytes() : Win1252::Encode(field.AsString()));
}

TRichLayout& TfrRichView::Working(int refreshFrom, int refreshTo)
{
    const bool textOnly = Flags & frRichTextOnly;
    const int width = LayoutWidthTwips();
    bool fresh = false;
    if (!m_work || m_work->revision != m_revision || m_work->textOnly != textOnly) {
        m_work = std::make_unique<TfrRichWork>();
        RichText::LoadRtf(m_work->doc, RichText());
        m_work->doc.setUndoRedoEnabled(false);
        RichText::ClearProtection(m_work->doc);
        m_work->revision = m_revision;
        m_work->textOnly = textOnly;
        if (!textOnly) {
            TfrView* saved = frActiveView;
            frActiveView = this;
            Expand(m_work->doc, &m_work->values);
            frActiveView = saved;
        }
        fresh = true;
    }
    if (!m_work->layout || m_work->width != width) {
        m_work->layout = std::make_unique<TRichLayout>(m_work->doc, width);
        m_work->width = width;
    }
    if (!fresh)
        RefreshValues(refreshFrom, refreshTo);
    return *m_work->layout;
}

int TfrRichView::RefreshValues(int from, int to)
{
    if (!m_work || m_work->values.empty() || from >= to)
        return to;
    std::vector<ExpandedValue>& values = m_work->values;
    auto v = std::lower_bound(values.begin(), values.end(), from,
                              [](const ExpandedValue& e, int pos) { return e.pos < pos; });
    if (v == values.end() || v->pos >= to)
        return to;
    TfrView* saved = frActiveView;
    frActiveView = this;
    QTextCursor c(&m_work->doc);
    int shift = 0, firstChange = -1;
    // Values printed on earlier pages (before `from`) stay as they were: the characters output are counted
    // with them.
    for (; v != values.end() && v->pos < to; ++v) {
        v->pos += shift;
        const QString value = ValueOf(v->inner);
        if (value == v->value)
            continue;
        if (firstChange < 0) {
            firstChange = v->pos;
            c.beginEditBlock();
        }
        c.setPosition(v->pos);
        c.setPosition(v->pos + int(v->value.size()), QTextCursor::KeepAnchor);
        c.insertText(value, v->format);
        shift += int(value.size() - v->value.size());
        v->value = value;
    }
    for (; shift && v != values.end(); ++v)
        v->pos += shift;
    if (firstChange >= 0) {
        c.endEditBlock();
        if (m_work->layout)
            m_work->layout->InvalidateFrom(firstChange);
    }
    frActiveView = saved;
    return to == INT_MAX ? to : to + shift;
}

int TfrRichView::PartEnd(int start, int heightTwips, int* usedTwips)
{
    TRichLayout& layout = *m_work->layout;
    if (m_work->values.empty())
        return layout.Walk(start, heightTwips, {}, usedTwips);
    // Paragraph by paragraph: the values a paragraph holds are brought up to date before its lines are laid
    // out, so no line is laid out with an old value and nothing after the part is evaluated.
    int ready = start;
    for (;;) {
        const QTextBlock b = m_work->doc.findBlock(ready);
        ready = RefreshValues(ready, b.isValid() ? b.position() + b.length() : INT_MAX);
        const int end = layout.Walk(start, heightTwips, {}, usedTwips, ready);
        if (end >= 0)
            return end;
    }
}

int TfrRichView::MeasuredHeight(int usedTwips) const
{
    int h = int(std::ceil(usedTwips / 15.0));
    if (h < 2)
        h = 8;
    return 2 * GapY + h;
}

int TfrRichView::MeasureText()
{
    TRichLayout& layout = m_work ? *m_work->layout : Working(0, INT_MAX);
    // One layout gives the height the lines need from the start to the end; nothing left needs nothing.
    return MeasuredHeight(StartPosition >= layout.TextLength() ? 0 : layout.TextHeight(StartPosition));
}

int TfrRichView::CalcHeight()
{
    EndPosition = 0;
    CharsOutput = 0;
    m_splitGoesOn = false;
    DrawMode = 1;
    RunObjectScript();
    if (!Visible)
        return 0;
    PreparedMemo = Memo;
    if (frActiveReport)
        frActiveReport->DoBeforePrint(PreparedMemo, this);
    Working(0, INT_MAX);
    StartPosition = 0;
    return MeasureText();
}

int TfrRichView::RemainingHeight()
{
    m_splitGoesOn = true;
    TRichLayout& layout = Working(0, 0);
    const int heightTwips = std::max(0, (Height - 2 * GapY) * 15);
    int used = 0;
    const int end = PartEnd(EndPosition, heightTwips, &used);
    // Nothing after this part: the object ends here, however tall the band still thinks it is; otherwise the
    // band would open pages for ever.
    if (end >= layout.TextLength())
        return 0;
    // A line taller than the room is clipped to it: the part never takes more than its height.
    const int measured = std::min(MeasuredHeight(used), Height);
    return std::abs(Height - measured) + 2 * GapY + int(std::lround(2 * FrameWidth));
}

void TfrRichView::Draw(TCanvas& canvas)
{
    BeginDraw(&canvas);
    // The lines are laid out at the object's own size and scaled onto the output: laid out at a printer's or a
    // zoom's size, they would keep the screen's font sizes and shrink.
    const int widthTwips = LayoutWidthTwips();
    const int heightTwips = std::max(0, (Height - 2 * GapY) * 15);
    const bool hasRoom = InnerExtent(Width, GapX) > 0;
    ScaleGeometry();
    DrawBackground();
    const int gx = int(std::lround(GapX * ScaleX)), gy = int(std::lround(GapY * ScaleY));
    const QRect target = DRect.adjusted(gx, gy, -gx, -gy);
    if (target.width() > 0 && target.height() > 0 && hasRoom) {
        TRichLayout layout(*m_rich, widthTwips);
        layout.Render(0, heightTwips, canvas, target);
    }
    DrawFrame();
    RestoreGeometry();
}

void TfrRichView::WritePrepared(QIODevice& stream)
{
    BeginDraw(frScratchBitmap ? frScratchBitmap->Canvas.get() : Canvas);
    PreparedMemo = Memo;
    if (frActiveReport)
        frActiveReport->DoBeforePrint(PreparedMemo, this);
    RunObjectScript();
    if (!Visible) {
        DrawMode = 0;
        return;
    }
    const QString savedTag = Tag;
    if (Tag.contains(u'['))
        Tag = ExpandVariables(Tag);
    try {
        // A part of a split evaluates only the values its lines hold; the whole object, all of them.
        TRichLayout& layout = DrawMode == 2 ? Working(0, 0) : Working(0, INT_MAX);
        m_partFrom = 0;
        m_partTo = layout.TextLength();
        if (DrawMode == 2) {
            StartPosition = EndPosition;
            EndPosition = PartEnd(StartPosition, std::max(0, (Height - 2 * GapY) * 15));
            if (!m_splitGoesOn && EndPosition < layout.TextLength()) {
                // The last part, and the band left it less room than its lines need: it takes the rest and
                // grows, rather than losing the text that did not fit.
                RefreshValues(StartPosition, INT_MAX);
                const int rest = layout.TextHeight(StartPosition);
                EndPosition = layout.TextLength();
                Height = std::max(Height, 2 * GapY + int(std::ceil(rest / 15.0)));
            }
            m_splitGoesOn = false;
            m_partFrom = std::min(CharsOutput, EndPosition);
            m_partTo = EndPosition;
            // A part that ends with its paragraph leaves no empty paragraph behind.
            if (m_partTo < layout.TextLength() && m_partTo > m_partFrom &&
                m_work->doc.findBlock(m_partTo).position() == m_partTo)
                --m_partTo;
            CharsOutput = EndPosition;
        }
        frWriteStreamByte(stream, ObjectType);
        frWriteStreamString(stream, ClassName());
        WritingPrepared = true;
        SaveToStream(stream);
        WritingPrepared = false;
    } catch (...) {
        WritingPrepared = false;
        Tag = savedTag;
        DrawMode = 0;
        throw;
    }
    Tag = savedTag;
    DrawMode = 0;
}

void TfrRichView::SaveToStream(QIODevice& stream)
{
    TfrStretcheable::SaveToStream(stream);
    const bool prepared = WritingPrepared && m_work;
    const bool hasText = prepared ? m_partTo > m_partFrom : !m_rich->isEmpty();
    const QByteArray text = !hasText   ? QByteArray()
                            : prepared ? RichText::SaveRtf(m_work->doc, m_partFrom, m_partTo)
                                       : RichText();
    frWriteStreamByte(stream, hasText ? 1 : 0);
    const qint64 end = stream.pos() + 4 + (hasText ? text.size() : 0);
    frWriteStreamInteger(stream, qint32(end));
    if (hasText)
        frWriteStreamBytes(stream, text);
}

void TfrRichView::LoadFromStream(QIODevice& stream)
{
    TfrStretcheable::LoadFromStream(stream);
    const quint8 hasText = frReadStreamByte(stream);
    const qint64 end = frReadStreamInteger(stream);
    const qint64 here = stream.pos();
    // The end position must lie after the int32 and within the stream: else the record is damaged.
    if (end < here || end > stream.size())
        throw EReadError(QStringLiteral("Stream read error at position %1").arg(here));
    if (hasText) {
        SetRichText(frReadStreamBytes(stream, end - here));
    } else {
        m_rich->clear();
        m_loaded.clear();
    }
    stream.seek(end);
}

void TfrRichView::SaveToXml(QIODevice& stream)
{
    TfrStretcheable::SaveToXml(stream);
    const QByteArray text = RichText();
    QByteArray prop;
    prop.append(char(8));
    prop.append("RichEdit");
    prop.append(char(10));
    const quint32 n = quint32(text.size());
    for (int i = 0; i < 4; ++i)
        prop.append(char((n >> (8 * i)) & 0xFF));
    prop.append(text);
    frWriteXmlAttribute(stream, QStringLiteral("Propdata"), QString::fromLatin1(prop.toHex().toUpper()));
    if (Flags & 1)
        frWriteXmlAttribute(stream, QStringLiteral("StretchMode"), QStringLiteral("smMaxHeight"));
    if (Flags & frRichTextOnly)
        frWriteXmlAttribute(stream, QStringLiteral("AllowExpressions"), QStringLiteral("False"));
    if (!Memo.isEmpty())
        frWriteXmlFieldReference(stream, Memo.first());
}

void TfrRichView::FillPopupMenu(QList<TfrPopupItem>& menu)
{
    TfrStretcheable::FillPopupMenu(menu);
    menu.append(frFlagMenuItem(frLoadEngineString(55433), frRichTextOnly, Flags));
}

void TfrRichView::ShowEditor() { frShowObjectEditor(*this); }

TfrRichObject::TfrRichObject(QObject* owner) : QObject(owner) { frObjectsStart(); }
