#pragma once
// The export pack's options dialogs' shared part and the common dialog, the base of the PDF and RTF dialogs:
// frames, rich text and its encoding, images (format, JPEG quality, resolution, pixel format) and the document
// information.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TZezaExportFilter;

// Enables or disables every control inside `parent`, recursing into containers; edit and combo boxes get the
// window colour when enabled and the button-face colour when disabled.
void ZezaEnableControls(QWidget* parent, bool enabled);

// A widget given its object name, as the dialogs' controls are found by.
template <typename T>
T* ZezaNamed(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// What the common dialog and the HTML dialog share: the controls of the options every filter has (frames, rich
// text and its encoding, images, document information), OK and Cancel, and the checking and storing of those
// options. OK checks every field first and stores all of them; a bad number keeps the dialog open and stores
// nothing.
class TZezaOptionsForm : public QDialog {
    Q_OBJECT
public:
    TZezaExportFilter& Filter;

    QCheckBox* chkExportFrames = nullptr;
    QCheckBox* chkExportRichText = nullptr;
    QLabel* lblRichTextEncodingType = nullptr;
    QComboBox* cbRichTextEncodingType = nullptr;
    QCheckBox* chkExportImages = nullptr;
    QGroupBox* gbExportImages = nullptr;
    QLabel* lblImageFormat = nullptr;
    QComboBox* cbImageFormat = nullptr;
    QLabel* lblJPEGQuality = nullptr;
    QLineEdit* edJPEGQuality = nullptr;
    QLabel* lblImageDPI = nullptr;
    QLineEdit* edImageDPI = nullptr;
    QLabel* lblImagePixelFormat = nullptr;
    QComboBox* cbImagePixelFormat = nullptr;
    QLabel* lblTitle = nullptr;
    QLineEdit* edTitle = nullptr;
    QLabel* lblSubject = nullptr;
    QLineEdit* edSubject = nullptr;
    QLabel* lblAuthor = nullptr;
    QLineEdit* edAuthor = nullptr;
    QLabel* lblKeyWord = nullptr;
    QLineEdit* edKeyWord = nullptr;
    QLabel* lblVuduzera = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Copies the filter's options into the controls; runs each time the dialog shows.
    virtual void FormShow();
    void chkExportImagesClick();
    void cbImageFormatChange();

protected:
    TZezaOptionsForm(TZezaExportFilter& filter, QWidget* parent);
    // The shared controls, captioned in English until Localize: the frames and rich-text row in `options`, the
    // images check box and group in `images`, the document information in `info`.
    void CreateSharedControls(QWidget* options, QWidget* images, QWidget* info);
    // OK, Cancel and the hidden "Vuduzera" label, laid out in the returned row.
    QHBoxLayout* CreateButtons();
    // The combos' items and the shared controls' signals; after the captions are set.
    void FillSharedControls();
    // Captions from the string resources; derived dialogs add theirs after calling this.
    virtual void Localize();
    // Every field checked before anything is stored: false after telling the user what is wrong.
    virtual bool CheckOptions();
    // Every option stored into the filter; derived dialogs store theirs after calling this. The rich-text encoding
    // only where the dialog shows it.
    virtual void StoreOptions();
    // Brings a field the user must correct into view before it takes the focus.
    virtual void RevealField(QWidget* field) {}
    // A conversion error quoting the text, shown as the system shows an error.
    void ShowConversionError(const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void btnOKClick();
};

// The common options dialog, the base of the PDF and RTF dialogs: the shared options in their groups and, above
// the document information, the derived dialog's own group.
class TZezaExportDialog : public TZezaOptionsForm {
    Q_OBJECT
public:
    explicit TZezaExportDialog(TZezaExportFilter& filter, QWidget* parent = nullptr);

    QGroupBox* gbExportOptions = nullptr;
    QGroupBox* gbDocumentInfo = nullptr;

protected:
    void Localize() override;
    // Where derived dialogs put their own group, above the document information.
    QVBoxLayout* OptionsLayout() const { return m_options; }

private:
    QVBoxLayout* m_options = nullptr;
};

// The common dialog for a filter, run modally; returns the modal result.
int frShowZezaExportDialog(TZezaExportFilter& filter);
// The name of the user logged in, at most 256 characters.
QString ZezaUserName();
