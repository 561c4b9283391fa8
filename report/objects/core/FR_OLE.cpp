/*
 * Keeps an embedded object as uninterpreted bytes with a flag telling whether there is one, and
 * carries them between templates, blob fields and memory. A template record is a marker byte
 * followed by the data, whose end is known only from the enclosing frame, so loading relies on
 * StreamMode and frObjectFrameEnd being set beforehand. Drawing never looks at the bytes.
 */
#include "report/objects/core/FR_OLE.h"

#include "platform/Canvas.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassTemplate.h"
#include "report/engine/core/FR_DBRel.h"
#include "report/engine/core/FR_Utils.h"

#include <QBuffer>

TfrOLEView::TfrOLEView()
{
    BaseName = QStringLiteral("Ole");
    // Bit 0 is the Stretched property, so a new view starts stretched.
    Flags = 1;
}

void TfrOLEView::SetProperty(const QString& name, const QVariant& value)
{
    TfrView::SetProperty(name, value);
    // Only bit 0 changes; the other flags keep their values.
    if (name.toUpper() == QLatin1String("STRETCHED"))
        Flags = VarAsBoolean(value) ? (Flags | 1) : (Flags & ~1);
}

QVariant TfrOLEView::GetProperty(const QString& name)
{
    QVariant result = TfrView::GetProperty(name);
    // The base class answers first; only a null answer lets the name be tried here.
    if (!VarIsNull(result))
        return result;
    if (name.toUpper() == QLatin1String("STRETCHED"))
        return QVariant((Flags & 1) != 0);
    return VarNull();
}

void TfrOLEView::DescribeProperties()
{
    TfrView::DescribeProperties();
    AddProperty(QStringLiteral("OLE"), frdtHasEditor | frdtOneObject, [this] { ShowEditor(); });
    AddProperty(QStringLiteral("Stretched"), frdtBoolean);
    AddProperty(QStringLiteral("DataField"), 321, [] {
        if (frDataFieldEditorHook)
            frDataFieldEditorHook();
    });
}

void TfrOLEView::LoadFromBlobField(TField& field)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    frCopyBlobField(&field, buffer);
    OleData = bytes;
    // An empty blob counts as no object, unlike a template record, where the marker byte alone
    // decides.
    Present = !bytes.isEmpty();
}

void TfrOLEView::Draw(TCanvas& canvas)
{
    // The geometry is scaled for drawing and put back at the end, so no path in between may return
    // early.
    BeginDraw(&canvas);
    ScaleGeometry();
    DrawBackground();
    if (DRect.width() > 0 && DRect.height() > 0) {
        // No OLE server to draw the object: the placeholder of an empty view, whether it holds data or not.
        canvas.Font = TFont();
        canvas.Font.Name = QStringLiteral("Arial");
        canvas.Font.PixelsPerInch = canvas.PixelsPerInch();
        canvas.Font.SetSize(8);
        canvas.Font.Style = 0;
        canvas.Font.Color = clBlack;
        canvas.SetBkMode(bkTransparent);
        canvas.TextRect(DRect, DRect.left() + 20, DRect.top() + 3, QStringLiteral("[OLE]"));
        canvas.ResetBackground();
        const QImage empty = frGetLocale()->LoadBitmap(QStringLiteral("FR_EMPTY"));
        if (!empty.isNull())
            canvas.Draw(DRect.left() + 1, DRect.top() + 2, empty);
    }
    DrawFrame();
    RestoreGeometry();
}

void TfrOLEView::LoadFromStream(QIODevice& stream)
{
    TfrView::LoadFromStream(stream);
    // Old contents go first, so a marker of 0 or a failed read leaves the view without an object.
    OleData.clear();
    Present = false;
    if (frReadStreamByte(stream) == 0)
        return;
    if (StreamMode != 0 || frObjectFrameEnd < 0) {
        const QString what = QStringLiteral("dati OLE senza lunghezza nell'oggetto \"%1\"").arg(Name);
        if (StreamMode == 0)
            frTemplateStreamDamaged(stream, what);
        throw EReadError(what);
    }
    if (frObjectFrameEnd < stream.pos())
        frTemplateStreamDamaged(stream, QStringLiteral("fine dell'oggetto OLE \"%1\" fuori posto").arg(Name));
    // The data takes all that is left of the frame: an end of 500 at position 420 means 80 bytes.
    // An end equal to the position gives an empty object that is still present.
    OleData = frReadStreamBytes(stream, frObjectFrameEnd - stream.pos());
    Present = true;
}

void TfrOLEView::SaveToStream(QIODevice& stream)
{
    TfrView::SaveToStream(stream);
    if (StreamMode != 0 || !Present) {
        frWriteStreamByte(stream, 0);
        return;
    }
    // The flag decides, not the size: a present but empty object writes 1 and no bytes, and so
    // loads back as present.
    frWriteStreamByte(stream, 1);
    frWriteStreamBytes(stream, OleData);
}

void TfrOLEView::ShowEditor() { frShowObjectEditor(*this); }
