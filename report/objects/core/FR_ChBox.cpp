/*
 * Draws a box with a check mark or a cross in it, depending on the first memo line, and stores the
 * mark's style and colour. While a report is built, WritePrepared evaluates that line and reduces
 * it to whole-number text. Draw and Export then pass the text to IsChecked, so the format written
 * by the one and the test made by the other must stay in step.
 */
#include "report/objects/core/FR_ChBox.h"

#include "platform/Canvas.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassInterpreter.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"
#include "report/objects/core/FR_ObjXml.h"

#include <cmath>

TfrCheckBoxView::TfrCheckBoxView()
{
    FrameWidth = 2;
    FrameTyp = frftRight | frftBottom | frftLeft | frftTop;
    BaseName = QStringLiteral("Check");
    if (frScriptConstants) {
        frScriptConstants->SetVariable(QStringLiteral("csCross"), QVariant(0));
        frScriptConstants->SetVariable(QStringLiteral("csCheck"), QVariant(1));
    }
}

bool TfrCheckBoxView::IsChecked(const QStringList& lines)
{
    // Only the first character is tested, so "-1" is checked and "0.5" is not. WritePrepared has
    // already cut fractions off, which leaves "0" as its only text beginning with a zero.
    return !lines.isEmpty() && !lines.first().isEmpty() && !lines.first().startsWith(u'0');
}

void TfrCheckBoxView::SetProperty(const QString& name, const QVariant& value)
{
    TfrView::SetProperty(name, value);
    const QString upper = name.toUpper();
    if (upper == QLatin1String("CHECKSTYLE"))
        CheckStyle = static_cast<quint8>(VarAsInteger(value));
    else if (upper == QLatin1String("CHECKCOLOR"))
        CheckColor = VarAsInteger(value);
}

QVariant TfrCheckBoxView::GetProperty(const QString& name)
{
    QVariant result = TfrView::GetProperty(name);
    // The base class answers first; the names below are tried only when its result is null.
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    if (upper == QLatin1String("CHECKSTYLE"))
        return QVariant(static_cast<int>(CheckStyle));
    if (upper == QLatin1String("CHECKCOLOR"))
        return QVariant(static_cast<int>(CheckColor));
    return VarNull();
}

void TfrCheckBoxView::DescribeProperties()
{
    TfrView::DescribeProperties();
    AddEnumProperty(QStringLiteral("CheckStyle"), QStringLiteral("csCross;csCheck"), VarArrayOf({0, 1}));
    AddProperty(QStringLiteral("CheckColor"), frdtColor);
    AddProperty(QStringLiteral("DataField"), 321, [] {
        if (frDataFieldEditorHook)
            frDataFieldEditorHook();
    });
}

void TfrCheckBoxView::Draw(TCanvas& canvas)
{
    BeginDraw(&canvas);
    PreparedMemo = Memo;
    ScaleGeometry();
    DrawBackground();
    // In output mode 0 the mark is drawn whatever the memo holds; in other modes the value
    // decides.
    if (frOutputMode == 0 || IsChecked(PreparedMemo)) {
        canvas.Font = TFont();
        canvas.Font.Name = QStringLiteral("Wingdings");
        canvas.Font.Color = CheckColor;
        canvas.Font.Style = 0;
        // The mark is as high as the box in the canvas's own pixels (a printer's are smaller than the screen's).
        canvas.Font.PixelsPerInch = canvas.PixelsPerInch();
        canvas.Font.Height = -DRect.height();
        canvas.Font.Charset = 1;
        // A style other than csCheck gives the cross. The next line centres the mark: 14 wide in a
        // box of 20, it starts 3 from the left edge.
        const QString mark(QChar(CheckStyle == csCheck ? 0xFC : 0xFB));
        const int x = DRect.left() + (DRect.width() - canvas.TextWidth(mark)) / 2;
        canvas.SetBkMode(bkTransparent);
        canvas.TextRect(DRect, x, DRect.top(), mark);
        canvas.ResetBackground();
    }
    DrawFrame();
    RestoreGeometry();
}

void TfrCheckBoxView::WritePrepared(QIODevice& stream)
{
    WritePreparedRecord(stream, [this] {
        if (PreparedMemo.isEmpty())
            return;
        const QVariant value = frParser ? frParser->EvaluateExpression(PreparedMemo.first())
                                        : QVariant(PreparedMemo.first());
        // Truncation goes towards zero, so 0.7 becomes "0" and shows no mark, while true arrives
        // as -1 and shows one.
        const double d = std::trunc(VarAsFloat(value));
        // The whole part as an integer's text ("0" for -0.5); beyond 64 bits the digits of the number.
        if (std::abs(d) < 9.0e18)
            PreparedMemo[0] = QString::number(static_cast<qint64>(d));
        else
            PreparedMemo[0] = std::isfinite(d) ? QString::number(d, 'f', 0) : QStringLiteral("0");
    });
}

void TfrCheckBoxView::Export()
{
    TfrView::Export();
    // The export receives text in place of the drawn mark: "X" when checked, an empty string
    // otherwise.
    if (frActiveReport)
        frActiveReport->ExportText(DRect, Left, Top, this, 0, IsChecked(Memo) ? QStringLiteral("X") : QString());
}

void TfrCheckBoxView::LoadFromStream(QIODevice& stream)
{
    TfrView::LoadFromStream(stream);
    // For streams up to version 23 nothing is read beyond the base data, and a new object keeps
    // its black cross.
    if (frStreamVersion > 23) {
        CheckStyle = frReadStreamByte(stream);
        CheckColor = frReadStreamInteger(stream);
    }
}

void TfrCheckBoxView::SaveToStream(QIODevice& stream)
{
    TfrView::SaveToStream(stream);
    // Both fields are written without a version test, so they are read back only from a stream
    // whose version is above 23.
    frWriteStreamByte(stream, CheckStyle);
    frWriteStreamInteger(stream, CheckColor);
}

void TfrCheckBoxView::SaveToXml(QIODevice& stream)
{
    TfrView::SaveToXml(stream);
    frWriteXmlAttribute(stream, QStringLiteral("CheckStyle"), CheckStyle);
    frWriteXmlAttribute(stream, QStringLiteral("CheckColor"), static_cast<qint32>(CheckColor));
    if (!Memo.isEmpty()) {
        frWriteXmlFieldReference(stream, Memo.first());
        frWriteXmlAttribute(stream, QStringLiteral("Text"), frEscapeXmlText(Memo.first()));
    }
}
