/*
 * Draws the first memo line of a report object as a barcode and stores the object's settings. Draw
 * checks the size and hands over to DrawBarcodeView, which configures the object's TfrBarcode,
 * takes the object's length from it, records bars and text in a metafile and stretches that onto
 * the canvas. While a report is built, WritePrepared replaces a bracketed expression by its value.
 * CodeText supplies a placeholder where the memo holds nothing that can be encoded.
 */
#include "report/objects/core/FR_BarC.h"

#include "platform/Canvas.h"
#include "platform/FormatSettings.h"
#include "platform/Metafile.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassInterpreter.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"
#include "report/objects/core/FR_ObjXml.h"
#include "report/objects/core/frBarcod.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounded, and kept within what a page can hold, whatever a file says.
int Length(double v)
{
    if (!std::isfinite(v))
        return 0;
    // Clamping comes before the cast because converting a double outside the range of int is
    // undefined; 1e12 becomes 10000000.
    return static_cast<int>(Round(std::clamp(v, -1.0e7, 1.0e7)));
}

// The angle as a whole number of degrees in 0-359 (0 for what is not a number).
int QuarterOf(double angle)
{
    if (!std::isfinite(angle))
        return 0;
    // fmod keeps the sign, so -90 stays -90 here and the next line makes it 270, while 450 gives
    // 90. An angle such as 45 is returned as it is.
    const int a = static_cast<int>(std::fmod(std::round(angle), 360.0));
    return a < 0 ? a + 360 : a;
}

}  // namespace

TfrBarCodeView::TfrBarCodeView() : m_barcode(std::make_unique<TfrBarcode>())
{
    Memo = QStringList{QStringLiteral("12345678")};
    BaseName = QStringLiteral("Bar");
}

// Defined here because unique_ptr needs the complete TfrBarcode to delete it, and the header only
// forward-declares it.
TfrBarCodeView::~TfrBarCodeView() = default;

void TfrBarCodeView::DescribeProperties()
{
    TfrView::DescribeProperties();
    AddProperty(QStringLiteral("Barcode"), frdtHasEditor, [this] { ShowEditor(); });
    AddProperty(QStringLiteral("DataField"), 321, [] {
        if (frDataFieldEditorHook)
            frDataFieldEditorHook();
    });
}

QString TfrBarCodeView::CodeText() const
{
    QString code = Memo.isEmpty() || Memo.first().startsWith(u'[') ? QStringLiteral("12345678") : Memo.first();
    double number = 0;
    if (TfrBarcode::IsNumericType(BarType) && !TryStrToFloat(code, number))
        code = QStringLiteral("12345678");
    return code;
}

void TfrBarCodeView::Draw(TCanvas& canvas)
{
    BeginDraw(&canvas);
    if (Width < 0 || Height < 0)
        return;
    if (Memo.size() == 1 && Memo.first().isEmpty())
        return;
    // DrawBarcodeView makes its generator calls before it scales the geometry, so a refused code
    // reaches the handler unscaled and the handler's own scale and restore calls stay paired.
    try {
        DrawBarcodeView(canvas);
    } catch (const Exception&) {
        // A code the generator refuses never escapes into the preview or the printer: the box alone is drawn.
        ScaleGeometry();
        DrawBackground();
        DrawFrame();
        RestoreGeometry();
    }
}

void TfrBarCodeView::DrawBarcodeView(TCanvas& canvas)
{
    TfrBarcode& b = *m_barcode;
    const int angle = QuarterOf(Angle);
    b.SetAngle(std::isfinite(Angle) ? Angle : 0);
    b.SetRatio(2);
    b.SetModul(1);
    b.SetChecksum(CheckSum);
    b.SetColor(FillColor == frNoColor ? clWhite : FillColor);
    b.SetTyp(BarType);
    b.SetText(CodeText());
    const int bw = b.GetWidth();

    // The length along the code follows the barcode; the drawing itself is made at the plain width.
    const bool upright = angle == 90 || angle == 270;
    // With bw at 120 and Zoom at 1.5 the object becomes 180 long, while the picture below stays
    // 120 long and StretchDraw does the enlarging.
    if (upright)
        Height = Length(bw * Zoom);
    else
        Width = Length(bw * Zoom);
    const int pw = upright ? Width : bw;
    const int ph = upright ? bw : Height;
    // WritePrepared stores "0" for an expression that failed; such a code leaves the place blank,
    // without background or frame, though the object's length has already been updated.
    if (b.Text().trimmed() == QLatin1String("0"))
        return;

    // The text takes a 14-pixel strip from the bars: a height of 60 leaves bars of 46, and
    // unrotated text starts at 60 - 12 = 48.
    const int barHeight = (upright ? pw : ph) - (ShowText ? 14 : 0);
    b.SetLeft(0);
    b.SetTop(0);
    b.SetHeight(barHeight);
    if (BarType == bcCodePostNet && angle == 0) {
        // PostNet's short bars stand on the bottom edge.
        b.SetTop(barHeight);
        b.SetHeight(-barHeight);
    } else if (angle == 180) {
        // Upside down, the text strip lies at the top, so the bars move down past it. At 270
        // degrees it lies on the left and they move right.
        b.SetTop(ph - barHeight);
    } else if (angle == 270) {
        b.SetLeft(pw - barHeight);
    }

    TMetafile picture(QSize(pw, ph));
    {
        TCanvas mc(&picture);
        b.DrawBarcode(mc);
        if (ShowText) {
            mc.Font = TFont();
            mc.Font.Name = QStringLiteral("Courier New");
            mc.Font.Color = clBlack;
            mc.Font.Height = 12;
            mc.Font.Style = 0;
            // Escapement counts tenths of a degree, so 90 becomes 900. Rotated text turns about
            // its starting point, which is why each angle below has its own.
            mc.Font.Escapement = angle * 10;
            mc.SetBkMode(bkTransparent);
            const QString text = b.Text();
            const int tw = mc.TextWidth(text);
            switch (angle) {
            case 90: mc.TextOut(pw - 12, ph - (ph - tw) / 2, text); break;
            case 180: mc.TextOut(pw - (pw - tw) / 2, 12, text); break;
            case 270: mc.TextOut(12, (ph - tw) / 2, text); break;
            default: mc.TextOut((pw - tw) / 2, ph - 12, text); break;
            }
        }
    }

    ScaleGeometry();
    DrawBackground();
    // The object's own area, without the one-pixel edge of the drawing rectangle: at scale 1 every bar stays on
    // whole pixels.
    canvas.StretchDraw(QRect(Left, Top, Width, Height), picture);
    DrawFrame();
    RestoreGeometry();
}

void TfrBarCodeView::WritePrepared(QIODevice& stream)
{
    // A code in brackets is an expression: its value is drawn, "0" when it fails.
    WritePreparedRecord(stream, [this] {
        if (PreparedMemo.isEmpty() || !PreparedMemo.first().startsWith(u'['))
            return;
        try {
            const QVariant value = frParser ? frParser->EvaluateExpression(PreparedMemo.first()) : QVariant();
            PreparedMemo[0] = VarToStr(value);
        } catch (const Exception&) {
            PreparedMemo[0] = QStringLiteral("0");
        }
    });
}

void TfrBarCodeView::LoadFromStream(QIODevice& stream)
{
    // The base class's data comes first, then the fields in exactly the order SaveToStream writes
    // them.
    TfrView::LoadFromStream(stream);
    CheckSum = frReadStreamByte(stream) != 0;
    ShowText = frReadStreamByte(stream) != 0;
    Reserved = frReadStreamByte(stream);
    BarType = frReadStreamByte(stream);
    Marker = frReadStreamInteger(stream);
    Zoom = frReadStreamDouble(stream);
    Angle = frReadStreamDouble(stream);
    if (Marker == 1) {
        // The older block counted the zoom twice.
        Zoom /= 2;
        // Raising the marker keeps the halving from being repeated after a save and reload: a
        // stored zoom of 2 becomes 1 and stays 1.
        Marker = 2;
    }
}

void TfrBarCodeView::SaveToStream(QIODevice& stream)
{
    TfrView::SaveToStream(stream);
    frWriteStreamByte(stream, CheckSum ? 1 : 0);
    frWriteStreamByte(stream, ShowText ? 1 : 0);
    frWriteStreamByte(stream, Reserved);
    frWriteStreamByte(stream, BarType);
    frWriteStreamInteger(stream, Marker);
    frWriteStreamDouble(stream, Zoom);
    frWriteStreamDouble(stream, Angle);
}

void TfrBarCodeView::SaveToXml(QIODevice& stream)
{
    TfrView::SaveToXml(stream);
    if (!Memo.isEmpty())
        frWriteXmlAttribute(stream, QStringLiteral("Text"), frEscapeXmlText(Memo.first()));
    frWriteXmlAttribute(stream, QStringLiteral("BarType"), BarType);
    frWriteXmlAttribute(stream, QStringLiteral("CalcCheckSum"), CheckSum ? 1 : 0);
    frWriteXmlAttribute(stream, QStringLiteral("Rotation"), FloatToStr(Angle));
    frWriteXmlAttribute(stream, QStringLiteral("ShowText"), ShowText ? 1 : 0);
    frWriteXmlAttribute(stream, QStringLiteral("Zoom"), FloatToStr(Zoom));
    if (!Memo.isEmpty())
        frWriteXmlFieldReference(stream, Memo.first());
}

void TfrBarCodeView::ShowEditor() { frShowObjectEditor(*this); }
