/*
 * Edits the picture of a picture object on a working copy, Image1. Loading, pasting and clearing
 * change that copy and repaint the preview, and the object receives it only when the dialog ends
 * with OK. The preview box draws straight from the form's Image1, so it holds no picture of its
 * own and needs just an update after a change. The same drawing code serves the screen and
 * PreviewImage.
 */
#include "report/designer/ui/FR_GEdit.h"

#include "platform/Canvas.h"
#include "platform/MessageBox.h"
#include "platform/Metafile.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// 96 pixels per inch, the pixels a metafile's frame is measured in.
constexpr int kDotsPerMeterAt96 = 3780;

class GEditPreviewBox : public QWidget {
public:
    GEditPreviewBox(TfrGEditorForm* form, QWidget* parent) : QWidget(parent), m_form(form)
    {
        setObjectName(QStringLiteral("PB1"));
        setMinimumSize(320, 220);
    }
    // Takes the painter from outside so that paintEvent and PreviewImage give the same result.
    void Paint(QPainter& p) const
    {
        p.fillRect(rect(), palette().window());
        const TfrPicture& picture = m_form->Image1;
        if (picture.IsEmpty()) {
            const QString none = frDsgText(55076);
            p.setPen(palette().windowText().color());
            p.drawText((width() - p.fontMetrics().horizontalAdvance(none)) / 2, 100, none);
            return;
        }
        // A metafile is drawn by the player that draws it on the page; other kinds are decoded images.
        const std::shared_ptr<const TMetafile> recording = picture.Recording();
        // A recording is not decoded to an image: its size comes from its frame, and the image
        // stays null on that path.
        const QImage image = recording ? QImage() : picture.Image();
        const QSize size = recording ? recording->Frame() : image.size();
        // Data that cannot be decoded, or a picture without extent, leaves just the background.
        if ((!recording && image.isNull()) || size.isEmpty())
            return;
        QRect target(QPoint(), size);
        // A picture too large in either direction fills the whole box, with width and height
        // scaled separately: 400 x 100 in a box of 320 x 220 becomes 320 x 220. A smaller one
        // keeps its size and is centred, so 100 x 80 starts at (110, 70).
        if (size.width() > width() || size.height() > height())
            target = rect();
        else
            target.moveCenter(rect().center());
        if (!recording) {
            p.drawImage(target, image);
            return;
        }
        // Played onto the box's own colour, so that its raster operations meet what they meet on screen.
        QImage played(target.size(), QImage::Format_RGB32);
        played.setDotsPerMeterX(kDotsPerMeterAt96);
        played.setDotsPerMeterY(kDotsPerMeterAt96);
        played.fill(palette().window().color());
        {
            // The inner block ends the canvas before the image it draws on is used as a source.
            TCanvas canvas(&played);
            canvas.StretchDraw(played.rect(), *recording);
        }
        p.drawImage(target.topLeft(), played);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Paint(p);
    }

private:
    TfrGEditorForm* m_form;
};

}  // namespace

TfrGEditorForm::TfrGEditorForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frGEditorForm"));
    setWindowTitle(frDsgText(53460));
    PB1 = new GEditPreviewBox(this, this);
    Button3 = new QPushButton(frDsgText(53462), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(frDsgText(53463), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    for (QPushButton* b : {Button3, Button4})
        b->setAutoDefault(false);
    connect(Button3, &QPushButton::clicked, this, [this] { LoadPicture(); });
    connect(Button4, &QPushButton::clicked, this, [this] {
        // Clears the working copy only; Cancel still leaves the object's picture in place.
        Image1.Clear();
        PB1->update();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(Button3);
    row->addWidget(Button4);
    row->addStretch(1);
    // The base dialog's buttons join this row, so ButtonRow is not used here.
    row->addWidget(OkBtn);
    row->addWidget(CancelBtn);
    auto* main = new QVBoxLayout(this);
    main->addWidget(PB1, 1);
    main->addLayout(row);
}

QString TfrGEditorForm::Filter()
{
    return frDsgText(55216) + QStringLiteral(" (*.bmp *.jpg *.ico *.wmf *.emf);;") + frDsgText(55221) +
           QStringLiteral(" (*.*)");
}

int TfrGEditorForm::ShowEditor(TfrView* view)
{
    // The cast also gives null for a null view, so both that and any other kind of object end as a
    // cancel without opening the dialog.
    auto* picture = dynamic_cast<TfrPictureView*>(view);
    if (!picture)
        return MessageBoxes::mrCancel;
    Image1 = picture->Picture;
    PB1->update();
    const int result = Run();
    if (result == MessageBoxes::mrOk) {
        // Must precede the assignment, so that the designer is told while the object still has its
        // old picture. Without a designer the change is made all the same.
        if (frDesigner)
            frDesigner->BeforeChange();
        picture->Picture = Image1;
    }
    return result;
}

void TfrGEditorForm::LoadPicture()
{
    QFileDialog dialog(this, QString(), QString(), Filter());
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Keeps the user from renaming or deleting files within the dialog.
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk || dialog.selectedFiles().isEmpty())
        return;
    // A file that fails to load is reported by a message and the editor stays open; the preview is
    // repainted in either case.
    try {
        Image1.LoadFromFile(dialog.selectedFiles().first());
    } catch (const std::exception& e) {
        frShowMessage(nullptr, QString::fromUtf8(e.what()), frDsgText(55206), MessageBoxes::Icon::Error);
    }
    PB1->update();
}

void TfrGEditorForm::PastePicture()
{
    const QImage image = QApplication::clipboard()->image();
    // The clipboard gives a null image when it holds none, and the current picture is then kept.
    if (image.isNull())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture takes a kind and encoded bytes rather than a QImage, so the pixels are written
    // to memory as a bitmap file first.
    image.save(&buffer, "BMP");
    Image1.SetData(frikBitmap, bytes);
    PB1->update();
}

QImage TfrGEditorForm::PreviewImage() const
{
    // A new QImage has undefined pixels; Paint begins by filling the whole box, which is exactly
    // this size.
    QImage image(PB1->size(), QImage::Format_ARGB32);
    QPainter p(&image);
    // Valid because the constructor creates PB1 as this class and nothing here replaces it.
    static_cast<const GEditPreviewBox*>(PB1)->Paint(p);
    return image;
}

void TfrGEditorForm::keyPressEvent(QKeyEvent* event)
{
    // The modifiers are compared as a whole, so Ctrl+Shift+V is not a paste.
    if ((event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier) ||
        (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier)) {
        PastePicture();
        return;
    }
    // Other keys go on to the base dialog, which would lose its own key handling without this
    // call.
    TfrDsgDialog::keyPressEvent(event);
    PB1->update();
}
