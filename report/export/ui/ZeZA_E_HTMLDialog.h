#pragma once
// The HTML export's options: a form of its own with two pages, the content (frames, rich text, pictures, document
// information, picture folder) and the navigator (one file per page, links as texts or pictures, their font and
// colours). OK checks every field first and stores all of them; Cancel or a bad number stores nothing.
#include "platform/Canvas.h"
#include "report/export/ui/ZeZA_E_MainDialog.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class TZezaHTMLExport;

class TZezaHTMLExportDialog : public TZezaOptionsForm {
    Q_OBJECT
public:
    explicit TZezaHTMLExportDialog(TZezaHTMLExport& filter, QWidget* parent = nullptr);

    QTabWidget* pcPages = nullptr;
    // Content, beside the shared options.
    QLabel* lblImages = nullptr;
    QLineEdit* edImages = nullptr;
    QPushButton* btnImages = nullptr;
    // Navigator.
    QCheckBox* chkSepFilePerPage = nullptr;
    QCheckBox* chkShowNavigator = nullptr;
    QGroupBox* gbNavigator = nullptr;
    QLabel* lblNavigatorType = nullptr;
    QComboBox* cbNavigatorType = nullptr;
    QLabel* lblHoverForeColor = nullptr;
    QFrame* shpHoverForeColor = nullptr;
    QLabel* lblBackColor = nullptr;
    QFrame* shpBackColor = nullptr;
    QLabel* lblHoverBackColor = nullptr;
    QFrame* shpHoverBackColor = nullptr;
    QRadioButton* rbtnUseTextLinks = nullptr;
    QRadioButton* rbtnUseGraphicLinks = nullptr;
    QStackedWidget* pcLinks = nullptr;
    QGroupBox* gbLinkCaptions = nullptr;
    QLineEdit* edLinkTextFirst = nullptr;
    QLineEdit* edLinkTextPrev = nullptr;
    QLineEdit* edLinkTextNext = nullptr;
    QLineEdit* edLinkTextLast = nullptr;
    QPushButton* btnSetFont = nullptr;
    QGroupBox* gbImageSources = nullptr;
    QLineEdit* edImgSRCFirst = nullptr;
    QLineEdit* edImgSRCPrev = nullptr;
    QLineEdit* edImgSRCNext = nullptr;
    QLineEdit* edImgSRCLast = nullptr;
    QPushButton* btnImgSRCFirst = nullptr;
    QPushButton* btnImgSRCPrev = nullptr;
    QPushButton* btnImgSRCNext = nullptr;
    QPushButton* btnImgSRCLast = nullptr;

    void FormShow() override;
    void chkSepFilePerPageClick();
    void chkShowNavigatorClick();
    // The colour a swatch holds: 0 hover text, 1 background, 2 hover background.
    TColor SwatchColor(int index) const { return m_colors[index]; }
    const TFont& ChosenLinkFont() const { return m_linkFont; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Localize() override;
    void StoreOptions() override;
    // A bad number is on the content page.
    void RevealField(QWidget* field) override;

private:
    void btnSetFontClick();
    void btnImageSourceClick(QLineEdit* edit);
    void btnImagesClick();
    void PickColor(int index);
    void PaintSwatches();
    void ShowLinkFont();
    TZezaHTMLExport& m_html;
    QFrame* m_swatches[3] = {};
    TColor m_colors[3] = {};
    TFont m_linkFont;
    QPoint m_pressAt;
    QFrame* m_pressed = nullptr;
};

// The HTML dialog for a filter, run modally; returns the modal result.
int frShowZezaHTMLExportDialog(TZezaHTMLExport& filter);
