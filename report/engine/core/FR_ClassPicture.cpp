/*
 * Holds a picture as its original file bytes plus a kind, and draws it as a report object. Decoded
 * images and metafile recordings are caches made on first request and dropped by SetData, so the
 * bytes remain the source for saving and copying. Files, blob fields and template records all end
 * in SetData, and drawing asks for the size, places the image and then takes the image or the
 * recording. A registry of existing pictures lets scripts pass a picture as a number that is
 * checked before use.
 */
#include "report/engine/core/FR_ClassPicture.h"

#include "platform/Canvas.h"
#include "platform/Components.h"
#include "platform/FormatSettings.h"
#include "platform/Jpeg.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "platform/Variant.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"

#include <QBuffer>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

namespace {

// The edge just past the rectangle. QRect::right() gives the last pixel inside: for left 10 and
// width 5 it returns 14, while this returns 15, so right minus left is the width.
int PicRightOf(const QRect& r) { return r.left() + r.width(); }
int PicBottomOf(const QRect& r) { return r.top() + r.height(); }

// A static inside a function is built on first use, so a picture constructed during program
// start-up finds the set ready.
QSet<const TfrPicture*>& LivePictures()
{
    static QSet<const TfrPicture*> live;
    return live;
}

// These readers check no bounds; callers test the size of the data first.
qint32 I32(const QByteArray& d, int at) { return qFromLittleEndian<qint32>(d.constData() + at); }
qint16 I16(const QByteArray& d, int at) { return qFromLittleEndian<qint16>(d.constData() + at); }
quint16 U16(const QByteArray& d, int at) { return qFromLittleEndian<quint16>(d.constData() + at); }

// 88 bytes is the smallest enhanced metafile header, so passing this test also makes the frame
// fields at 24 to 39 readable in Size.
bool IsEnhancedMetafile(const QByteArray& d) { return d.size() >= 88 && I32(d, 0) == 1 && d.mid(40, 4) == " EMF"; }
// The 22 bytes cover the placeable header, including the bounds at 6 to 13 and the units per inch
// at 14 that Size reads.
bool IsPlaceableMetafile(const QByteArray& d) { return d.size() >= 22 && static_cast<quint32>(I32(d, 0)) == 0x9AC6CDD7u; }
bool IsPlainMetafile(const QByteArray& d)
{
    // A plain metafile has no signature, so it is known by its type, 1 or 2, and its header length
    // of 9 words, which is 18 bytes.
    return d.size() >= 18 && (U16(d, 0) == 1 || U16(d, 0) == 2) && U16(d, 2) == 9;
}

QString FileError(const QString& text, const QString& fileName)
{
    return text + QStringLiteral(": ") + fileName;
}

}  // namespace

// ---- TfrPicture ------------------------------------------------------------------------------------------------

TfrPicture::TfrPicture() { LivePictures().insert(this); }

// The caches are not copied; the new picture decodes again when asked. Each copy must register its
// own address, or IsLive would deny it.
TfrPicture::TfrPicture(const TfrPicture& other) : m_kind(other.m_kind), m_data(other.m_data)
{
    LivePictures().insert(this);
}

TfrPicture& TfrPicture::operator=(const TfrPicture& other)
{
    // Assigning a picture to itself keeps its caches, which SetData would drop.
    if (this != &other)
        SetData(other.m_kind, other.m_data);
    return *this;
}

TfrPicture::~TfrPicture() { LivePictures().remove(this); }

// Looks the address up without following it, so a pointer to a destroyed picture can be tested
// too.
bool TfrPicture::IsLive(const TfrPicture* picture) { return picture && LivePictures().contains(picture); }

void TfrPicture::SetData(quint8 kind, const QByteArray& data)
{
    // Kind and data are empty together: no bytes gives frikNone, and frikNone drops the bytes.
    // Both caches must go as well, or the old image would be drawn for the new data.
    m_kind = data.isEmpty() ? quint8(frikNone) : kind;
    m_data = m_kind == frikNone ? QByteArray() : data;
    m_decoded = false;
    m_image = QImage();
    // Releases just this picture's share; a caller still holding the recording keeps it alive.
    m_recording.reset();
}

std::shared_ptr<const TMetafile> TfrPicture::Recording() const
{
    if (m_kind != frikMetafile)
        return nullptr;
    if (!m_recording) {
        auto recording = std::make_shared<TMetafile>();
        // A recording is kept only after it succeeds, so data the player does not know gives null
        // and is tried again at the next call.
        if (!MetafilePlayer::Record(m_data, *recording).Known)
            return nullptr;
        m_recording = std::move(recording);
    }
    return m_recording;
}

QImage TfrPicture::Image() const
{
    if (!m_decoded) {
        // Set before decoding, so bytes that cannot be decoded are tried once and then give a null
        // image. Metafiles also end up with a null image here and are drawn through Recording.
        m_decoded = true;
        switch (m_kind) {
        case frikBitmap: m_image = QImage::fromData(m_data, "BMP"); break;
        case frikIcon: m_image = QImage::fromData(m_data, "ICO"); break;
        case frikJPEG: m_image = Jpeg::Decode(m_data); break;
        default: break;
        }
    }
    return m_image;
}

// The size in pixels; metafiles with a frame or bounds are converted to 96 pixels per inch.
QSize TfrPicture::Size() const
{
    if (m_kind == frikMetafile) {
        if (IsEnhancedMetafile(m_data)) {
            // The frame is in hundredths of a millimetre.
            const double w = static_cast<double>(I32(m_data, 32)) - I32(m_data, 24);
            const double h = static_cast<double>(I32(m_data, 36)) - I32(m_data, 28);
            // An inch is 2540 hundredths of a millimetre, so a frame 5080 wide gives 5080 * 96 /
            // 2540 = 192 pixels. The differences are taken as doubles because two 32-bit edges may
            // lie further apart than an int can hold.
            return QSize(frRound(w * 96 / 2540), frRound(h * 96 / 2540));
        }
        if (IsPlaceableMetafile(m_data)) {
            // A header with 0 units per inch would divide by zero, so 1440 stands in. Bounds 2880
            // units wide then give 2880 * 96 / 1440 = 192 pixels.
            const int inch = U16(m_data, 14) ? U16(m_data, 14) : 1440;
            const int w = I16(m_data, 10) - I16(m_data, 6);
            const int h = I16(m_data, 12) - I16(m_data, 8);
            return QSize(frRound(w * 96.0 / inch), frRound(h * 96.0 / inch));
        }
        // A plain metafile header carries no bounds, so the player is asked for the size.
        return MetafilePlayer::Size(m_data);
    }
    // Asks for the size alone while nothing is decoded yet; once the image is there, it answers
    // itself.
    if (m_kind == frikJPEG && !m_decoded)
        return Jpeg::ReadSize(m_data);
    return Image().size();
}

QString TfrPicture::KindName() const
{
    switch (m_kind) {
    case frikBitmap: return QStringLiteral("Bitmap");
    // One kind covers both metafile formats, so the header tells them apart; whatever lacks the
    // enhanced header is called WMF.
    case frikMetafile: return IsEnhancedMetafile(m_data) ? QStringLiteral("EMF") : QStringLiteral("WMF");
    case frikIcon: return QStringLiteral("Icon");
    case frikJPEG: return QStringLiteral("JPEG");
    default: return {};
    }
}

// The extension alone picks the kind; the content must then fit it. Everything that can fail
// happens before the assignment at the end, so an exception leaves the present picture untouched.
void TfrPicture::LoadFromFile(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    quint8 kind = frikNone;
    if (ext == QLatin1String("bmp"))
        kind = frikBitmap;
    else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        kind = frikJPEG;
    else if (ext == QLatin1String("ico"))
        kind = frikIcon;
    else if (ext == QLatin1String("emf") || ext == QLatin1String("wmf"))
        kind = frikMetafile;
    else
        throw EInvalidGraphic(FileError(QStringLiteral("Formato d'immagine non riconosciuto"), fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(FileError(QStringLiteral("Impossibile aprire il file"), fileName));
    const QByteArray data = file.readAll();
    // Tested in a separate picture so that bad data does not replace the current one. Metafiles
    // are judged by their header alone, other kinds by a full decode.
    TfrPicture probe;
    probe.SetData(kind, data);
    const bool readable = kind == frikMetafile
                              ? (IsEnhancedMetafile(data) || IsPlaceableMetafile(data) || IsPlainMetafile(data))
                              : !probe.Image().isNull();
    if (!readable)
        throw EInvalidGraphic(FileError(QStringLiteral("Immagine non valida"), fileName));
    *this = probe;
    // The assignment dropped the caches, so the image already decoded for the test is taken over
    // to spare a second decode.
    m_decoded = probe.m_decoded;
    m_image = probe.m_image;
}

// ---- TfrPictureView --------------------------------------------------------------------------------------------

TfrPictureView::TfrPictureView()
{
    ObjectType = gtPicture;
    // Bit 0 is the stretched bit: a new picture fills its box as far as its proportions allow.
    Flags = 1 | flPictRatio;
    BaseName = QStringLiteral("Picture");
    // The numbers match the order of the kinds table in LoadFromBlobField, so change both
    // together, along with the BlobType values in DescribeProperties.
    if (frScriptConstants) {
        frScriptConstants->SetVariable(QStringLiteral("btBMP"), QVariant(0));
        frScriptConstants->SetVariable(QStringLiteral("btJPG"), QVariant(1));
        frScriptConstants->SetVariable(QStringLiteral("btICO"), QVariant(2));
        frScriptConstants->SetVariable(QStringLiteral("btWMF"), QVariant(3));
    }
}

void TfrPictureView::SetProperty(const QString& name, const QVariant& value)
{
    TfrView::SetProperty(name, value);
    const QString upper = name.toUpper();
    if (upper == QLatin1String("CENTER")) {
        Flags = static_cast<quint16>(VarAsBoolean(value) ? (Flags | flPictCenter) : (Flags & ~flPictCenter));
    } else if (upper == QLatin1String("KEEPASPECT")) {
        Flags = static_cast<quint16>(VarAsBoolean(value) ? (Flags | flPictRatio) : (Flags & ~flPictRatio));
    } else if (upper == QLatin1String("BLOBTYPE")) {
        BlobType = static_cast<quint8>(VarAsInteger(value));
    } else if (upper == QLatin1String("PICTURE")) {
        // A reference from a script is trusted only when it names a living picture.
        const auto* other = reinterpret_cast<const TfrPicture*>(static_cast<quintptr>(VarAsInt64(value)));
        if (TfrPicture::IsLive(other))
            Picture = *other;
    }
}

QVariant TfrPictureView::GetProperty(const QString& name)
{
    // The base class answers first, and its Null means that the name is still open.
    QVariant result = TfrView::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    if (upper == QLatin1String("CENTER"))
        return QVariant((Flags & flPictCenter) != 0);
    if (upper == QLatin1String("KEEPASPECT"))
        return QVariant((Flags & flPictRatio) != 0);
    if (upper == QLatin1String("BLOBTYPE"))
        return QVariant(static_cast<int>(BlobType));
    // The picture's address as a number. Setting it as another object's PICTURE copies the
    // contents there, so later changes to one do not reach the other.
    if (upper == QLatin1String("PICTURE"))
        return QVariant(static_cast<qlonglong>(reinterpret_cast<quintptr>(&Picture)));
    return VarNull();
}

QVariant TfrPictureView::CallMethod(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3)
{
    QVariant result = TfrView::CallMethod(name, p1, p2, p3);
    if (name.toUpper() == QLatin1String("LOADFROMFILE")) {
        // With a parser the argument is an expression, so a literal path needs quotes in the
        // script; without one the text itself is the path.
        const QString file = frParser ? VarToStr(frParser->EvaluateExpression(VarToStr(p1))) : VarToStr(p1);
        // An empty name or a missing file clears the picture, while a file that exists but cannot
        // be read as a picture raises in LoadFromFile and keeps the old one.
        if (!file.isEmpty() && QFileInfo(file).isFile())
            Picture.LoadFromFile(file);
        else
            Picture.Clear();
    }
    return result;
}

void TfrPictureView::DescribeProperties()
{
    TfrView::DescribeProperties();
    AddProperty(QStringLiteral("Picture"), 64, [] {
        if (frPictureEditorHook)
            frPictureEditorHook();
    });
    AddProperty(QStringLiteral("Stretched"), 8);
    AddProperty(QStringLiteral("Center"), 8);
    AddProperty(QStringLiteral("KeepAspect"), 8);
    // 321 is 256 + 64 + 1: frdtOneObject, frdtHasEditor and frdtString.
    AddProperty(QStringLiteral("DataField"), 321, [] {
        if (frDataFieldEditorHook)
            frDataFieldEditorHook();
    });
    AddEnumProperty(QStringLiteral("BlobType"), QStringLiteral("btBMP;btJPG;btICO;btWMF"), VarArrayOf({0, 1, 2, 3}));
}

void TfrPictureView::LoadFromBlobField(TField& field)
{
    // A null field must clear the picture, or the image of the previous record would be shown
    // again.
    if (field.IsNull()) {
        Picture.Clear();
        return;
    }
    auto* blob = dynamic_cast<TBlobField*>(&field);
    // A field that is not a blob gives its text as bytes, one for each character.
    const QByteArray bytes = blob ? blob->AsBytes() : field.AsString().toLatin1();
    static const quint8 kinds[] = {frikBitmap, frikJPEG, frikIcon, frikMetafile};
    // Values of 4 and above are read as bitmaps, which keeps the index inside the table. Nothing
    // is decoded here, so bytes of the wrong format do not show until the image is asked for.
    Picture.SetData(BlobType < 4 ? kinds[BlobType] : quint8(frikBitmap), bytes);
}

void TfrPictureView::ShowEditor()
{
    if (frPictureEditorHook)
        frPictureEditorHook();
}

// ---- records ---------------------------------------------------------------------------------------------------

void TfrPictureView::SaveToStream(QIODevice& stream)
{
    TfrView::SaveToStream(stream);
    frWriteStreamByte(stream, Picture.IsEmpty() ? quint8(frikNone) : Picture.Kind());
    frWriteStreamByte(stream, BlobType);
    // The end of the data is not known yet, so a 0 holds its place and is overwritten below. The
    // stream must therefore be able to seek.
    const qint64 offsetAt = stream.pos();
    frWriteStreamInteger(stream, 0);
    if (!Picture.IsEmpty())
        frWriteStreamBytes(stream, Picture.Data());
    const qint64 end = stream.pos();
    // The end is stored as a signed 32-bit number. It is a position in the whole stream, so
    // everything written before the picture counts towards the limit.
    if (end > 0x7FFFFFFF)
        throw EWriteError(QStringLiteral("Immagine troppo grande per il modello"));
    stream.seek(offsetAt);
    frWriteStreamInteger(stream, static_cast<qint32>(end));
    // Back behind the data, or the next record would overwrite the picture.
    stream.seek(end);
}

void TfrPictureView::LoadFromStream(QIODevice& stream)
{
    TfrView::LoadFromStream(stream);
    const quint8 kind = frReadStreamByte(stream);
    // Version 1.0 gives 10 and its records lack this byte; reading it there would shift every
    // later field. BlobType then keeps its present value.
    if (SubVersionMajor * 10 + SubVersionMinor > 10)
        BlobType = frReadStreamByte(stream);
    const qint64 end = frReadStreamInteger(stream);
    const qint64 here = stream.pos();
    // The end offset comes from the file: it must lie between here and the end of the stream.
    if (end < here || end > stream.size())
        throw EReadError(QStringLiteral("Fine dell'immagine fuori dal flusso (posizione %1)").arg(here));
    if (kind >= frikBitmap && kind <= frikJPEG)
        Picture.SetData(kind, frReadStreamBytes(stream, end - here));
    else
        Picture.Clear();
    // Skips the data in either case, so a record with an unknown kind does not disturb what
    // follows it.
    stream.seek(end);
}

// ---- drawing ---------------------------------------------------------------------------------------------------

QRect TfrPictureView::ImageRect() const
{
    // Uses the current geometry, so during output it must run between ScaleGeometry and
    // RestoreGeometry.
    const QSize size = Picture.Size();
    const int iw = size.width(), ih = size.height();
    int l = DRect.left(), t = DRect.top(), r = PicRightOf(DRect), b = PicBottomOf(DRect);
    if (Flags & 1) {
        // A picture without a size cannot give a ratio and would divide by zero; it takes the
        // whole box, as does a stretched picture that need not keep its proportions.
        if ((Flags & flPictRatio) && iw > 0 && ih > 0) {
            const double kx = static_cast<double>(Width) / iw;
            const double ky = static_cast<double>(Height) / ih;
            // The smaller factor wins, so the image fits both ways. A 200 x 100 picture in a 300 x
            // 300 box has kx 1.5 and ky 3, so the width stays 300 and the height becomes 150;
            // centring then moves it down by (300 - 150) / 2 = 75.
            if (kx >= ky)
                r = l + frRound(iw * ky);
            else
                b = t + frRound(ih * kx);
            if (Flags & flPictCenter) {
                const int dx = (DRect.width() - (r - l)) / 2;
                const int dy = (DRect.height() - (b - t)) / 2;
                l += dx;
                r += dx;
                t += dy;
                b += dy;
            }
        }
    } else {
        if (Flags & flPictCenter) {
            // The offset turns negative when the image is larger than the box: at scale 1, 400
            // pixels in 300 start 50 to the left and overhang equally on both sides. The far edges
            // are computed afterwards from the moved corner.
            t += (DRect.height() - frRound(ih * ScaleY)) / 2;
            l += (DRect.width() - frRound(iw * ScaleX)) / 2;
        }
        r = l + frRound(iw * ScaleX);
        b = t + frRound(ih * ScaleY);
    }
    return QRect(l, t, r - l, b - t);
}

void TfrPictureView::Draw(TCanvas& canvas)
{
    // BeginDraw and ScaleGeometry come before anything that reads DRect, and RestoreGeometry must
    // end the method, so no early return may be added between them.
    BeginDraw(&canvas);
    ScaleGeometry();
    DrawBackground();
    TCanvas& c = canvas;
    if (!Picture.IsEmpty()) {
        const QRect r = ImageRect();
        if (Picture.Kind() == frikMetafile) {
            // The metafile's records drawn by our own player, onto any canvas, printers included.
            if (const std::shared_ptr<const TMetafile> recording = Picture.Recording())
                c.StretchDraw(r, *recording);
        } else if (!IsPrinting) {
            const QImage image = Picture.Image();
            if (!image.isNull())
                c.StretchDraw(r, image, Picture.Data());
        } else if (Picture.Kind() != frikIcon) {
            // A printer gets a 24-bit copy scaled smoothly to the device pixels (monochrome images stay sharp).
            const QImage image = Picture.Image();
            if (!image.isNull() && r.width() > 0 && r.height() > 0) {
                // Taken from the source image, because the copy has 24 bits whatever the source
                // had. Smooth scaling would turn black and white edges grey.
                const bool mono = image.depth() == 1;
                const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
                c.StretchDraw(r, rgb.scaled(r.size(), Qt::IgnoreAspectRatio,
                                            mono ? Qt::FastTransformation : Qt::SmoothTransformation));
            }
        }
    } else if (frOutputMode == 0) {
        // In output mode 0 an empty picture shows a caption and a small bitmap as a placeholder;
        // in other modes just background and frame appear.
        c.Font = TFont();
        c.Font.Name = QStringLiteral("Arial");
        c.Font.SetSize(8);
        c.Font.Color = clBlack;
        c.Font.Charset = frCharset;
        c.SetBkMode(bkTransparent);
        c.TextRect(DRect, Left + 20, Top + 3, frLoadEngineString(55228));
        c.ResetBackground();
        const QImage empty = frGetLocale()->LoadBitmap(QStringLiteral("FR_EMPTY"));
        if (!empty.isNull())
            c.Draw(Left + 1, Top + 2, empty);
    }
    // Drawn after the image, which would otherwise cover the frame's lines.
    DrawFrame();
    RestoreGeometry();
}

// ---- designer menu ---------------------------------------------------------------------------------------------

void TfrPictureView::FillPopupMenu(QList<TfrPopupItem>& menu)
{
    TfrView::FillPopupMenu(menu);
    menu.append(frFlagMenuItem(frLoadEngineString(55197), flPictCenter, Flags));
    TfrPopupItem ratio = frFlagMenuItem(frLoadEngineString(55198), flPictRatio, Flags);
    // ImageRect looks at the ratio bit only for stretched pictures, so the item is greyed out for
    // others.
    ratio.Enabled = Flags & 1;
    menu.append(std::move(ratio));
}

// ---- XML template text -----------------------------------------------------------------------------------------

namespace {

// The form, frame or data module that holds a component; its parent when none does.
const QObject* OwnerOf(const QObject* component)
{
    // The nearest holder wins, so a data set on a frame inside a form is named after the frame.
    for (const QObject* p = component->parent(); p; p = p->parent())
        if (Components::IsForm(p) || Components::IsDataModule(p) || Components::IsFrame(p))
            return p;
    return component->parent();
}

}  // namespace

void TfrPictureView::SaveToXml(QIODevice& stream)
{
    TfrView::SaveToXml(stream);
    if (!Picture.IsEmpty()) {
        QByteArray data = Picture.Data();
        // The buffer points at this local array, which must outlive it and is therefore declared
        // first.
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        frWriteXmlAttribute(stream, QStringLiteral("Picture.Propdata"), frStreamToHex(buffer));
    }
    if (!Memo.isEmpty()) {
        TDataSet* dataSet = nullptr;
        // Just the first memo line counts as the data field; the data set stays null when it names
        // none.
        const QString field = frResolveFieldReference(Memo.first(), dataSet);
        if (dataSet && !field.isEmpty()) {
            const QObject* owner = OwnerOf(dataSet);
            // A data set Table1 on Form1 gives "Form1.Table1"; without an owner the name starts
            // with the dot.
            frWriteXmlAttribute(stream, QStringLiteral("DataSet"),
                                (owner ? owner->objectName() : QString()) + u'.' + dataSet->objectName());
            frWriteXmlAttribute(stream, QStringLiteral("DataField"), frEscapeXmlText(field));
        }
    }
    // These three attributes are written when they differ from the constructor's flags, so an
    // untouched new picture writes none of them.
    if (!(Flags & 1))
        frWriteXmlAttribute(stream, QStringLiteral("Stretched"), QStringLiteral("False"));
    if (Flags & flPictCenter)
        frWriteXmlAttribute(stream, QStringLiteral("Center"), QStringLiteral("True"));
    if (!(Flags & flPictRatio))
        frWriteXmlAttribute(stream, QStringLiteral("KeepAspectRatio"), QStringLiteral("False"));
}
