#pragma once
// The picture object: a bitmap, metafile, icon or JPEG image stored in the template or loaded from a data field
// or a file. The image bytes are kept exactly as read and written back unchanged; decoding serves drawing only.
#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassView.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

class TMetafile;

TV_DECLARE_EXCEPTION(EInvalidGraphic, Exception)

// The image kinds of the picture record.
enum TfrImageKind : quint8 { frikNone = 0, frikBitmap = 1, frikMetafile = 2, frikIcon = 3, frikJPEG = 4 };
// The kinds of image a data field holds.
enum TfrBlobType : quint8 { btBMP = 0, btJPG = 1, btICO = 2, btWMF = 3 };

// Picture flags (bit 0 is the base's stretched bit).
enum : quint16 { flPictCenter = 2, flPictRatio = 4 };

class TfrPicture {
public:
    TfrPicture();
    TfrPicture(const TfrPicture& other);
    TfrPicture& operator=(const TfrPicture& other);
    ~TfrPicture();

    quint8 Kind() const { return m_kind; }
    // The image's own stream form: a bitmap, icon or JPEG file, an enhanced or placeable metafile.
    const QByteArray& Data() const { return m_data; }
    // Kind 0 or no bytes leave the picture empty.
    void SetData(quint8 kind, const QByteArray& data);
    void Clear() { SetData(frikNone, {}); }
    bool IsEmpty() const { return m_kind == frikNone || m_data.isEmpty(); }

    // The decoded image (bitmaps and icons through Qt's readers, JPEG through libjpeg); null for metafiles and
    // unreadable data.
    QImage Image() const;
    // The image's size in pixels (a metafile's from its header at 96 pixels per inch).
    QSize Size() const;
    // A metafile's records played once into a recording of its pixels, kept while the data stays; none for
    // other kinds and for bytes that are no metafile.
    std::shared_ptr<const TMetafile> Recording() const;
    // "Bitmap", "EMF", "WMF", "Icon", "JPEG".
    QString KindName() const;

    // Reads .bmp, .jpg, .jpeg, .ico, .emf or .wmf by the extension; another extension or unreadable contents raise
    // EInvalidGraphic naming the file, and the picture stays as it was.
    void LoadFromFile(const QString& fileName);

    // Whether a reference handed out by the "Picture" property still names a living picture.
    static bool IsLive(const TfrPicture* picture);

private:
    quint8 m_kind = frikNone;
    QByteArray m_data;
    mutable bool m_decoded = false;
    mutable QImage m_image;
    mutable std::shared_ptr<const TMetafile> m_recording;
};

class TfrPictureView : public TfrView {
public:
    TfrPictureView();
    QString ClassName() const override { return QStringLiteral("TfrPictureView"); }

    TfrPicture Picture;
    quint8 BlobType = btBMP;

    void SetProperty(const QString& name, const QVariant& value) override;
    QVariant GetProperty(const QString& name) override;
    QVariant CallMethod(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3) override;
    void DescribeProperties() override;
    void LoadFromBlobField(TField& field) override;
    void Draw(TCanvas& canvas) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void SaveToXml(QIODevice& stream) override;
    void FillPopupMenu(QList<TfrPopupItem>& menu) override;
    void ShowEditor() override;

    // Where the image goes inside DRect after ScaleGeometry, by the stretch, centre and keep-aspect flags.
    QRect ImageRect() const;
};
