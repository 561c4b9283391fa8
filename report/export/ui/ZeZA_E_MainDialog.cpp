/*
 * Holds the options form shared by the export dialogs, and the general dialog built on it. A
 * derived constructor calls CreateSharedControls and CreateButtons, places the controls, and then
 * calls Localize and FillSharedControls. Each show runs FormShow, which copies the filter into the
 * controls; OK runs CheckOptions and then StoreOptions, so the filter changes only when every
 * number is valid. Enabling runs as a chain from the picture check box through its group to the
 * JPEG quality field.
 */
#include "report/export/ui/ZeZA_E_MainDialog.h"

#include "platform/Color.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_Main.h"
#include "report/export/core/ZeZA_E_Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <pwd.h>
#include <unistd.h>

namespace {
// Base is the palette role behind typed text, so a disabled field takes the button face colour.
// The other roles keep what the widget had.
void Paint(QWidget* w, bool enabled)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, ColorToQColor(enabled ? clWindow : clBtnFace));
    w->setPalette(palette);
}

// The whole number a field holds; false when it is no number.
bool ToInt(const QString& text, int& value)
{
    bool ok = false;
    // On failure toInt gives 0, so value must not be used unless the result is true.
    value = text.trimmed().toInt(&ok);
    return ok;
}
}  // namespace

// Switches everything below parent but not parent itself, and does nothing for a null parent.
// Callers that want the container greyed as well do that themselves.
void ZezaEnableControls(QWidget* parent, bool enabled)
{
    if (!parent)
        return;
    // Only direct children are listed because the recursion below goes down a level itself; a full
    // search would visit deeper widgets again and again.
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setEnabled(enabled);
        if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child))
            Paint(child, enabled);
        ZezaEnableControls(child, enabled);
    }
}

// Asks the system's user database for the effective user and falls back to the USER variable. The
// result can be empty when neither gives a name, and is at most 256 characters long.
QString ZezaUserName()
{
    QString name;
    // getpwuid returns null when the user has no entry, and its record may be overwritten by a
    // later call, so the name is converted to a QString at once.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    return name.left(256);
}

// Creates no controls. The pointers are filled by CreateSharedControls and CreateButtons, which
// the derived constructor must call before anything that uses them, showing the dialog included.
TZezaOptionsForm::TZezaOptionsForm(TZezaExportFilter& filter, QWidget* parent) : QDialog(parent), Filter(filter) {}

// Creates the controls under the three given parents, which may be one and the same widget. Only
// the picture group gets its layout here; the caller places everything else.
void TZezaOptionsForm::CreateSharedControls(QWidget* options, QWidget* images, QWidget* info)
{
    chkExportFrames = ZezaNamed(new QCheckBox(QStringLiteral("Export Frames"), options), "chkExportFrames");
    chkExportRichText = ZezaNamed(new QCheckBox(QStringLiteral("Export RichText"), options), "chkExportRichText");
    lblRichTextEncodingType =
        ZezaNamed(new QLabel(QStringLiteral("RichText Encoding Type"), options), "lblRichTextEncodingType");
    cbRichTextEncodingType = ZezaNamed(new QComboBox(options), "cbRichTextEncodingType");
    lblRichTextEncodingType->setBuddy(cbRichTextEncodingType);

    // A sibling of the group box and not a child of it, so it stays usable when
    // chkExportImagesClick greys the whole group.
    chkExportImages = ZezaNamed(new QCheckBox(QStringLiteral("Export Images"), images), "chkExportImages");
    gbExportImages = ZezaNamed(new QGroupBox(images), "gbExportImages");
    lblImageFormat = ZezaNamed(new QLabel(QStringLiteral("Image Format"), gbExportImages), "lblImageFormat");
    cbImageFormat = ZezaNamed(new QComboBox(gbExportImages), "cbImageFormat");
    lblJPEGQuality = ZezaNamed(new QLabel(QStringLiteral("JPEG Quality"), gbExportImages), "lblJPEGQuality");
    edJPEGQuality = ZezaNamed(new QLineEdit(gbExportImages), "edJPEGQuality");
    lblImageDPI = ZezaNamed(new QLabel(QStringLiteral("Image DPI"), gbExportImages), "lblImageDPI");
    edImageDPI = ZezaNamed(new QLineEdit(gbExportImages), "edImageDPI");
    lblImagePixelFormat =
        ZezaNamed(new QLabel(QStringLiteral("Image Pixel Format"), gbExportImages), "lblImagePixelFormat");
    cbImagePixelFormat = ZezaNamed(new QComboBox(gbExportImages), "cbImagePixelFormat");
    auto* imagesLayout = new QGridLayout(gbExportImages);
    imagesLayout->addWidget(lblImageFormat, 0, 0);
    imagesLayout->addWidget(cbImageFormat, 0, 1);
    imagesLayout->addWidget(lblJPEGQuality, 0, 2);
    imagesLayout->addWidget(edJPEGQuality, 0, 3);
    imagesLayout->addWidget(lblImageDPI, 1, 0);
    imagesLayout->addWidget(edImageDPI, 1, 1);
    imagesLayout->addWidget(lblImagePixelFormat, 1, 2);
    imagesLayout->addWidget(cbImagePixelFormat, 1, 3);

    lblTitle = ZezaNamed(new QLabel(QStringLiteral("Title"), info), "lblTitle");
    edTitle = ZezaNamed(new QLineEdit(info), "edTitle");
    lblSubject = ZezaNamed(new QLabel(QStringLiteral("Subject"), info), "lblSubject");
    edSubject = ZezaNamed(new QLineEdit(info), "edSubject");
    lblAuthor = ZezaNamed(new QLabel(QStringLiteral("Author"), info), "lblAuthor");
    edAuthor = ZezaNamed(new QLineEdit(info), "edAuthor");
    lblKeyWord = ZezaNamed(new QLabel(QStringLiteral("Keywords"), info), "lblKeyWord");
    edKeyWord = ZezaNamed(new QLineEdit(info), "edKeyWord");
}

// The returned layout has no owner yet, so the caller must add it to the dialog's layout.
QHBoxLayout* TZezaOptionsForm::CreateButtons()
{
    lblVuduzera = ZezaNamed(new QLabel(QStringLiteral("Vuduzera"), this), "lblVuduzera");
    lblVuduzera->hide();
    btnOK = ZezaNamed(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = ZezaNamed(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblVuduzera);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    return buttons;
}

// Needs all shared controls and both buttons to exist, and is meant to run once: a second call
// would add every combo item and every connection again.
void TZezaOptionsForm::FillSharedControls()
{
    // The index becomes the item's data and StoreOptions casts it to TZezaImageFormat, so the
    // names must stay in the order of that enum.
    for (int i = 0; i < 3; ++i)
        cbImageFormat->addItem(QString::fromLatin1(ZezaImageFormatNames[i]), i);
    cbRichTextEncodingType->addItem(QStringLiteral("Image"), int(rtImage));
    cbRichTextEncodingType->addItem(QStringLiteral("Plain Text"), int(rtPlainText));
    static const char* const pixelFormats[] = {"Device", "1 bit",  "4 bit",  "8 bit", "15 bit",
                                               "16 bit", "24 bit", "32 bit", "Custom"};
    // The same rule holds for TPixelFormat: "24 bit" is item 6 and is stored as the value 6, so a
    // name may not be inserted or moved on its own.
    for (int i = 0; i < 9; ++i)
        cbImagePixelFormat->addItem(QString::fromLatin1(pixelFormats[i]), i);

    edJPEGQuality->installEventFilter(this);
    connect(chkExportImages, &QCheckBox::toggled, this, [this] { chkExportImagesClick(); });
    connect(cbImageFormat, &QComboBox::currentIndexChanged, this, [this] { cbImageFormatChange(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        // Set before done() closes the dialog, so the result is already there when the modal run
        // ends. OK does the same in btnOKClick.
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        done(MessageBoxes::mrCancel);
    });
}

void TZezaOptionsForm::showEvent(QShowEvent* event)
{
    // The filter's options are read when the dialog shows, so that a derived dialog's own fields come too.
    FormShow();
    QDialog::showEvent(event);
}

// Replaces the captions given at creation. Overrides call this first and then add their own, and
// the widths below are measured only after the new texts are set.
void TZezaOptionsForm::Localize()
{
    chkExportFrames->setText(QStringLiteral("Export Frames"));
    chkExportRichText->setText(QStringLiteral("Export RichText"));
    lblRichTextEncodingType->setText(QStringLiteral("Tipo Codifica RichText"));
    lblImageDPI->setText(QStringLiteral("DPI Immagine"));
    lblImagePixelFormat->setText(QStringLiteral("Formato Pixel Immagine"));
    chkExportImages->setText(QStringLiteral("Export Immagini"));
    lblImageFormat->setText(QStringLiteral("Formato Immagine Export"));
    lblJPEGQuality->setText(QStringLiteral("JPEG Qualità"));
    lblAuthor->setText(QStringLiteral("Autore"));
    lblKeyWord->setText(QStringLiteral("Keywords"));
    btnOK->setText(QStringLiteral("OK"));
    btnCancel->setText(QStringLiteral("Annulla"));
    // The three check boxes as wide as their caption plus the box.
    for (QCheckBox* box : {chkExportFrames, chkExportRichText, chkExportImages})
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(box->text()) + 20);
}

void TZezaOptionsForm::FormShow()
{
    chkExportFrames->setChecked(Filter.ExportFrames);
    chkExportRichText->setChecked(Filter.ExportRichText);
    // findData looks for the enum value that FillSharedControls attached, so the combos must be
    // filled before this runs; in an empty combo it finds nothing and gives -1.
    cbRichTextEncodingType->setCurrentIndex(cbRichTextEncodingType->findData(int(Filter.RichTextEncodingType)));
    chkExportImages->setChecked(Filter.ExportImages);
    cbImageFormat->setCurrentIndex(cbImageFormat->findData(int(Filter.ExportImageFormat)));
    edJPEGQuality->setText(QString::number(Filter.JPEGQuality));
    edImageDPI->setText(QString::number(Filter.ImageDPI));
    cbImagePixelFormat->setCurrentIndex(cbImagePixelFormat->findData(int(Filter.ImagePixelFormat)));
    edTitle->setText(Filter.Title);
    edSubject->setText(Filter.Subject);
    edKeyWord->setText(Filter.Keywords);
    // An empty author is filled in with the user's name. OK then stores that name in the filter,
    // while Cancel leaves the filter's author empty.
    edAuthor->setText(Filter.Author.isEmpty() ? ZezaUserName() : Filter.Author);
    // Called directly because toggled is not emitted when the check mark did not change, and the
    // group would then keep its old state.
    chkExportImagesClick();
}

// The order matters. The first call switches the whole group, quality field included; the second
// then turns the quality off again when the format is not JPEG.
void TZezaOptionsForm::chkExportImagesClick()
{
    ZezaEnableControls(gbExportImages, chkExportImages->isChecked());
    cbImageFormatChange();
}

void TZezaOptionsForm::cbImageFormatChange()
{
    // Compares the shown name, case included, so the JPEG entry of ZezaImageFormatNames must read
    // exactly "JPG" for the quality field to open.
    const bool jpeg = chkExportImages->isChecked() && cbImageFormat->currentText() == QLatin1String("JPG");
    lblJPEGQuality->setEnabled(jpeg);
    edJPEGQuality->setEnabled(jpeg);
    Paint(edJPEGQuality, jpeg);
}

bool TZezaOptionsForm::eventFilter(QObject* watched, QEvent* event)
{
    // The quality takes digits and backspace only; moving and leaving the field stay as they are.
    if (watched == edJPEGQuality && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Control characters, such as those from backspace or Ctrl+V, are not printable and pass.
        // Pasted text, and the DPI field, which has no key filter, are left to CheckOptions.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const QChar c = text.at(0);
            if (c < u'0' || c > u'9')
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Quotes the text just as it was typed, so "abc" gives 'abc' is not a valid integer value.
void TZezaOptionsForm::ShowConversionError(const QString& text)
{
    MessageBoxes::Request request;
    request.caption = QCoreApplication::applicationName();
    request.text = QStringLiteral("'%1' is not a valid integer value").arg(text);
    request.icon = MessageBoxes::Icon::Error;
    request.buttons = {MessageBoxes::mrOk};
    request.parent = this;
    MessageBoxes::Show(request);
}

// Stops at the first field that is no whole number, so the user sees one message at a time. Fields
// are tested even while greyed, and the range is not tested here.
bool TZezaOptionsForm::CheckOptions()
{
    int value = 0;
    for (QLineEdit* edit : {edJPEGQuality, edImageDPI}) {
        if (!ToInt(edit->text(), value)) {
            ShowConversionError(edit->text());
            // Must come before setFocus, so that a dialog with pages can bring the field's page to
            // the front first.
            RevealField(edit);
            edit->setFocus();
            return false;
        }
    }
    return true;
}

void TZezaOptionsForm::StoreOptions()
{
    int value = 0;
    Filter.ExportFrames = chkExportFrames->isChecked();
    Filter.ExportRichText = chkExportRichText->isChecked();
    // Only a dialog that shows the encoding (the PDF and HTML ones) has it to store.
    if (!cbRichTextEncodingType->isHidden())
        Filter.RichTextEncodingType = static_cast<TPsRichTextEncodingType>(cbRichTextEncodingType->currentData().toInt());
    Filter.ExportImages = chkExportImages->isChecked();
    Filter.ExportImageFormat = static_cast<TZezaImageFormat>(cbImageFormat->currentData().toInt());
    // The quality is limited without a message, 150 becoming 100 and 0 becoming 1, whereas the DPI
    // below is stored as entered. A text that does not parse leaves the old value in place.
    if (ToInt(edJPEGQuality->text(), value))
        Filter.JPEGQuality = std::clamp(value, 1, 100);
    if (ToInt(edImageDPI->text(), value))
        Filter.ImageDPI = value;
    Filter.ImagePixelFormat = static_cast<TPixelFormat>(cbImagePixelFormat->currentData().toInt());
    Filter.Title = edTitle->text();
    Filter.Subject = edSubject->text();
    Filter.Author = edAuthor->text();
    Filter.Keywords = edKeyWord->text();
}

// Both calls are virtual, so a derived dialog's checks and settings take part. Checking everything
// before storing anything means a refused OK leaves the filter untouched.
void TZezaOptionsForm::btnOKClick()
{
    if (!CheckOptions())
        return;
    StoreOptions();
    setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
    done(MessageBoxes::mrOk);
}

TZezaExportDialog::TZezaExportDialog(TZezaExportFilter& filter, QWidget* parent) : TZezaOptionsForm(filter, parent)
{
    setObjectName(QStringLiteral("ZezaExportDialog"));
    gbExportOptions = ZezaNamed(new QGroupBox(this), "gbExportOptions");
    gbDocumentInfo = ZezaNamed(new QGroupBox(this), "gbDocumentInfo");
    // The picture check box and group are children of the dialog itself, while the other two sets
    // of controls go into group boxes.
    CreateSharedControls(gbExportOptions, this, gbDocumentInfo);
    QHBoxLayout* buttons = CreateButtons();

    auto* optionsLayout = new QGridLayout(gbExportOptions);
    optionsLayout->addWidget(chkExportFrames, 0, 0);
    optionsLayout->addWidget(chkExportRichText, 0, 1);
    optionsLayout->addWidget(lblRichTextEncodingType, 1, 0);
    optionsLayout->addWidget(cbRichTextEncodingType, 1, 1);
    auto* infoLayout = new QGridLayout(gbDocumentInfo);
    int row = 0;
    for (auto [label, edit] : {std::pair{lblTitle, edTitle}, std::pair{lblSubject, edSubject},
                               std::pair{lblAuthor, edAuthor}, std::pair{lblKeyWord, edKeyWord}}) {
        infoLayout->addWidget(label, row, 0);
        infoLayout->addWidget(edit, row++, 1);
    }

    // An empty slot between the pictures and the document information; a layout without items
    // takes no room of its own.
    m_options = new QVBoxLayout;
    auto* top = new QVBoxLayout(this);
    top->addWidget(gbExportOptions);
    top->addWidget(chkExportImages);
    top->addWidget(gbExportImages);
    top->addLayout(m_options);
    top->addWidget(gbDocumentInfo);
    top->addStretch(1);
    top->addLayout(buttons);

    // FormCreate.
    Localize();
    // The filter's values are not loaded here: showEvent does that through FormShow once the
    // dialog appears.
    FillSharedControls();
}

// The base goes first, then the window and group titles that only this dialog has.
void TZezaExportDialog::Localize()
{
    TZezaOptionsForm::Localize();
    setWindowTitle(QStringLiteral("Opzioni Export"));
    gbExportOptions->setTitle(QStringLiteral("Opzioni Export"));
}

// Blocks until the dialog closes and returns its modal result; the filter holds the new options
// only after OK.
int frShowZezaExportDialog(TZezaExportFilter& filter)
{
    TZezaExportDialog dialog(filter);
    return ModalRuns::Run(&dialog);
}
