#include "report/objects/core/FR_Rich.h"

#include "platform/Canvas.h"
#include "platform/RichLayout.h"
#include "platform/RichText.h"
#include "platform/Variant.h"
#include "platform/Win1252.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassStrings.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"
#include "report/objects/core/FR_ObjEditors.h"
#include "report/objects/core/FR_ObjXml.h"

#include "platform/Exceptions.h"

#include <QIODevice>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <climits>
#include <cmath>

namespace {

std::unique_ptr<QTextDocument>& WorkingSlot()
{
    static std::unique_ptr<QTextDocument> doc;
    return doc;
}

// Cuts the first `count` characters; a part that starts inside a paragraph continues it (no first-line indent,
// no bullet again).
void CutFront(QTextDocument& doc, int count)
{
    if (count <= 0)
        return;
    const QTextBlock b = doc.findBlock(count);
    const bool inside = b.isValid() && b.position() != count;
    QTextCursor c(&doc);
    c.setPosition(0);
    c.setPosition(std::min(count, doc.characterCount() - 1), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    if (inside) {
        QTextCursor first(&doc);
        QTextBlockFormat f = first.blockFormat();
        f.setTextIndent(0);
        f.setTopMargin(0);
        first.setBlockFormat(f);
        if (QTextList* list = first.block().textList())
            list->remove(first.block());
    }
}

void CutBack(QTextDocument& doc, int from)
{
    const int end = doc.characterCount() - 1;
    if (from >= end)
        return;
    // A part that ends with its paragraph leaves no empty paragraph behind.
    if (from > 0 && doc.findBlock(from).position() == from)
        --from;
    QTextCursor c(&doc);
    c.setPosition(std::max(0, from));
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.removeSelectedText();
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

void frRichExpand(QTextDocument& doc)
{
    QString text = doc.toPlainText();
    QTextCursor c(&doc);
    c.beginEditBlock();
    qsizetype i = 0;
    while ((i = text.indexOf(u'[', i)) >= 0) {
        const TfrBracketed b = frGetBracketedText(text, i);
        if (!b.Closed)
            break;  // the rest stays as it is
        const QString value = frActiveReport ? frActiveReport->GetValueText(b.Inner) : QString();
        c.setPosition(int(i) + 1);
        const QTextCharFormat format = c.charFormat();
        c.setPosition(int(i));
        c.setPosition(int(b.ClosePos) + 1, QTextCursor::KeepAnchor);
        c.insertText(value, format);
        text.replace(i, b.ClosePos - i + 1, value);
        i += value.size();
    }
    c.endEditBlock();
}

TfrRichView::TfrRichView() : m_rich(std::make_unique<QTextDocument>())
{
    BaseName = QStringLiteral("Rich");
    WatchChanges();
}

TfrRichView::~TfrRichView() = default;

void TfrRichView::WatchChanges()
{
    QObject::connect(m_rich.get(), &QTextDocument::contentsChanged, m_rich.get(), [this] { m_loaded.clear(); });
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

int TfrRichView::LayoutWidthTwips() const { return std::max(1, (Width - 2 * GapX) * 15); }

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

void TfrRichView::PrepareWorking()
{
    QTextDocument& work = frRichWorkingDocument();
    RichText::LoadRtf(work, RichText());
    RichText::ClearProtection(work);
    if (!(Flags & frRichTextOnly)) {
        TfrView* saved = frActiveView;
        frActiveView = this;
        frRichExpand(work);
        frActiveView = saved;
    }
}

int TfrRichView::MeasureText()
{
    TRichLayout layout(frRichWorkingDocument(), LayoutWidthTwips());
    // One layout gives the height the lines need from the start to the end; nothing left needs nothing.
    int h = StartPosition >= layout.TextLength() ? 0 : int(std::ceil(layout.TextHeight(StartPosition) / 15.0));
    if (h < 2)
        h = 8;
    return 2 * GapY + h;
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
    PrepareWorking();
    StartPosition = 0;
    return MeasureText();
}

int TfrRichView::RemainingHeight()
{
    m_splitGoesOn = true;
    PrepareWorking();
    QTextDocument& work = frRichWorkingDocument();
    CutFront(work, EndPosition);
    TRichLayout layout(work, LayoutWidthTwips());
    const int heightTwips = std::max(0, (Height - 2 * GapY) * 15);
    const int end = layout.Measure(0, heightTwips);
    // Nothing after this part: the object ends here, however tall the band still thinks it is; otherwise the
    // band would open pages for ever.
    if (end >= layout.TextLength())
        return 0;
    CutBack(work, end);
    const int saveStart = StartPosition;
    StartPosition = 0;
    // A line taller than the room is clipped to it: the part never takes more than its height.
    const int measured = std::min(MeasureText(), Height);
    StartPosition = saveStart;
    return std::abs(Height - measured) + 2 * GapY + int(std::lround(2 * FrameWidth));
}

void TfrRichView::Draw(TCanvas& canvas)
{
    BeginDraw(&canvas);
    ScaleGeometry();
    DrawBackground();
    const int gx = int(std::lround(GapX * ScaleX)), gy = int(std::lround(GapY * ScaleY));
    const QRect target = DRect.adjusted(gx, gy, -gx, -gy);
    if (target.width() > 0 && target.height() > 0 && Width - 2 * GapX > 0) {
        TRichLayout layout(*m_rich, LayoutWidthTwips());
        layout.Render(0, std::max(0, (Height - 2 * GapY) * 15), canvas, target);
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
        PrepareWorking();
        QTextDocument& work = frRichWorkingDocument();
        if (DrawMode == 2) {
            StartPosition = EndPosition;
            TRichLayout layout(work, LayoutWidthTwips());
            EndPosition = layout.Measure(StartPosition, std::max(0, (Height - 2 * GapY) * 15));
            if (!m_splitGoesOn && EndPosition < layout.TextLength()) {
                // The last part, and the band left it less room than its lines need: it takes the rest and
                // grows, rather than losing the text that did not fit.
                const int rest = layout.TextHeight(StartPosition);
                EndPosition = layout.TextLength();
                Height = std::max(Height, 2 * GapY + int(std::ceil(rest / 15.0)));
            }
            m_splitGoesOn = false;
            CutBack(work, EndPosition);
            CutFront(work, CharsOutput);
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
    const QByteArray text = WritingPrepared ? RichText::SaveRtf(frRichWorkingDocument()) : RichText();
    const QTextDocument& doc = WritingPrepared ? frRichWorkingDocument() : *m_rich;
    const bool hasText = !doc.isEmpty();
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
