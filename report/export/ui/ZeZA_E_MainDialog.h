#pragma once
// The export pack's common options dialog, the base of the PDF and RTF dialogs: frames, rich text and its
// encoding, images (format, JPEG quality, resolution, pixel format) and the document information. OK checks every
// field first and stores all of them; a bad number keeps the dialog open and stores nothing.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TZezaExportFilter;

// Enables or disables every control inside `parent`, recursing into containers; edit and combo boxes get the
// window colour when enabled and the button-face colour when disabled.
void ZezaEnableControls(QWidget* parent, bool enabled);

class TZezaExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit TZezaExportDialog(TZezaExportFilter& filter, QWidget* parent = nullptr);

    TZezaExportFilter& Filter;

    QGroupBox* gbExportOptions = nullptr;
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
    QGroupBox* gbDocumentInfo = nullptr;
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
    // Captions from the string resources; derived dialogs add theirs after calling this.
    virtual void Localize();
    // Every field checked before anything is stored: false after telling the user what is wrong.
    virtual bool CheckOptions();
    // Every option stored into the filter; derived dialogs store theirs after calling this.
    virtual void StoreOptions();
    // Where derived dialogs put their own group, above the document information.
    QVBoxLayout* OptionsLayout() const { return m_options; }
    // A conversion error quoting the text, shown as the system shows an error.
    void ShowConversionError(const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void btnOKClick();
    QVBoxLayout* m_options = nullptr;
};

// The common dialog for a filter, run modally; returns the modal result.
int frShowZezaExportDialog(TZezaExportFilter& filter);
// The name of the user logged in, at most 256 characters.
QString ZezaUserName();
