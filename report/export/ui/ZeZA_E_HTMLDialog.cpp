/*
 * Builds the two-page options dialog of the HTML export and moves the settings between its
 * controls and the filter. The constructor creates the controls, sets their captions, fills the
 * combos, connects the signals and then loads the filter through FormShow, in that order, since
 * each step needs what the one before it made. The colour and font pickers change only m_colors
 * and m_linkFont, which stand beside the controls as the dialog's working state. StoreOptions
 * writes controls and working state into the filter, and the base calls it only after OK has
 * passed CheckOptions. The navigator controls follow two check boxes, and one handler calls the
 * other so that both are applied together.
 */
#include "report/export/ui/ZeZA_E_HTMLDialog.h"

#include "platform/Color.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_HTML.h"
#include "report/export/ui/ZeZA_E_MainDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The width is measured from the present caption, so this has to run after setText; the 20 pixels
// leave room for the box or the radio circle beside the text.
void Widen(QAbstractButton* button)
{
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 20);
}
}  // namespace

// The filter is kept twice, as the base's Filter for the shared options and as m_html for the HTML
// ones. Both refer to the caller's object, which must outlive the dialog.
TZezaHTMLExportDialog::TZezaHTMLExportDialog(TZezaHTMLExport& filter, QWidget* parent)
    : TZezaOptionsForm(filter, parent), m_html(filter)
{
    setObjectName(QStringLiteral("ZezaHTMLExportDialog"));
    pcPages = ZezaNamed(new QTabWidget(this), "pcPages");

    // Content page.
    auto* content = ZezaNamed(new QWidget, "tsContent");
    // All three groups of shared controls get the content page as parent. The base only creates
    // them, so placing them in the grid is left to the lines below.
    CreateSharedControls(content, content, content);
    lblImages = ZezaNamed(new QLabel(content), "lblImages");
    edImages = ZezaNamed(new QLineEdit(content), "edImages");
    btnImages = ZezaNamed(new QPushButton(QStringLiteral("..."), content), "btnImages");
    btnImages->setFixedWidth(28);
    auto* contentLayout = new QGridLayout(content);
    contentLayout->addWidget(chkExportFrames, 0, 0);
    contentLayout->addWidget(chkExportRichText, 0, 1);
    contentLayout->addWidget(lblRichTextEncodingType, 1, 0);
    contentLayout->addWidget(cbRichTextEncodingType, 1, 1, 1, 2);
    contentLayout->addWidget(chkExportImages, 2, 0, 1, 3);
    contentLayout->addWidget(gbExportImages, 3, 0, 1, 3);
    // Rows 0 to 3 are taken, so title, subject, author and keywords land in rows 4 to 7 and the
    // picture folder in row 8.
    int row = 4;
    for (auto [label, edit] : {std::pair{lblTitle, edTitle}, std::pair{lblSubject, edSubject},
                               std::pair{lblAuthor, edAuthor}, std::pair{lblKeyWord, edKeyWord}}) {
        contentLayout->addWidget(label, row, 0);
        contentLayout->addWidget(edit, row++, 1, 1, 2);
    }
    contentLayout->addWidget(lblImages, row, 0);
    contentLayout->addWidget(edImages, row, 1);
    contentLayout->addWidget(btnImages, row++, 2);
    // By now row is 9, an empty row that takes the spare height and keeps the fields together at
    // the top.
    contentLayout->setRowStretch(row, 1);
    contentLayout->setColumnStretch(1, 1);

    // Navigator page.
    auto* navigator = ZezaNamed(new QWidget, "tsNavigator");
    chkSepFilePerPage = ZezaNamed(new QCheckBox(navigator), "chkSepFilePerPage");
    chkShowNavigator = ZezaNamed(new QCheckBox(navigator), "chkShowNavigator");
    gbNavigator = ZezaNamed(new QGroupBox(navigator), "gbNavigator");
    lblNavigatorType = ZezaNamed(new QLabel(gbNavigator), "lblNavigatorType");
    cbNavigatorType = ZezaNamed(new QComboBox(gbNavigator), "cbNavigatorType");
    lblHoverForeColor = ZezaNamed(new QLabel(gbNavigator), "lblHoverForeColor");
    shpHoverForeColor = ZezaNamed(new QFrame(gbNavigator), "shpHoverForeColor");
    lblBackColor = ZezaNamed(new QLabel(gbNavigator), "lblBackColor");
    shpBackColor = ZezaNamed(new QFrame(gbNavigator), "shpBackColor");
    lblHoverBackColor = ZezaNamed(new QLabel(gbNavigator), "lblHoverBackColor");
    shpHoverBackColor = ZezaNamed(new QFrame(gbNavigator), "shpHoverBackColor");
    // The order here is the index used throughout: m_colors, PaintSwatches, PickColor, FormShow
    // and StoreOptions all count on 0, 1 and 2 meaning these same three colours.
    m_swatches[0] = shpHoverForeColor;
    m_swatches[1] = shpBackColor;
    m_swatches[2] = shpHoverBackColor;
    for (QFrame* swatch : m_swatches) {
        swatch->setFrameShape(QFrame::Box);
        swatch->setFixedSize(40, 20);
        // Without this the frame would not paint its Window colour, which is the one PaintSwatches
        // sets.
        swatch->setAutoFillBackground(true);
        // A QFrame has no clicked signal, so eventFilter works out the clicks from the mouse
        // events.
        swatch->installEventFilter(this);
    }
    rbtnUseTextLinks = ZezaNamed(new QRadioButton(gbNavigator), "rbtnUseTextLinks");
    // The tag is the page of pcLinks that belongs to the button: 0 for the captions and 1 for the
    // pictures. It must match the order of the addWidget calls on pcLinks further down.
    rbtnUseTextLinks->setProperty("Tag", 0);
    rbtnUseGraphicLinks = ZezaNamed(new QRadioButton(gbNavigator), "rbtnUseGraphicLinks");
    rbtnUseGraphicLinks->setProperty("Tag", 1);
    pcLinks = ZezaNamed(new QStackedWidget(gbNavigator), "pcLinks");
    // Created without a parent, like gbImageSources below; pcLinks takes ownership of both when
    // they are added as its pages.
    gbLinkCaptions = ZezaNamed(new QGroupBox, "gbLinkCaptions");
    edLinkTextFirst = ZezaNamed(new QLineEdit(gbLinkCaptions), "edLinkTextFirst");
    edLinkTextPrev = ZezaNamed(new QLineEdit(gbLinkCaptions), "edLinkTextPrev");
    edLinkTextNext = ZezaNamed(new QLineEdit(gbLinkCaptions), "edLinkTextNext");
    edLinkTextLast = ZezaNamed(new QLineEdit(gbLinkCaptions), "edLinkTextLast");
    btnSetFont = ZezaNamed(new QPushButton(gbLinkCaptions), "btnSetFont");
    gbImageSources = ZezaNamed(new QGroupBox, "gbImageSources");
    edImgSRCFirst = ZezaNamed(new QLineEdit(gbImageSources), "edImgSRCFirst");
    edImgSRCPrev = ZezaNamed(new QLineEdit(gbImageSources), "edImgSRCPrev");
    edImgSRCNext = ZezaNamed(new QLineEdit(gbImageSources), "edImgSRCNext");
    edImgSRCLast = ZezaNamed(new QLineEdit(gbImageSources), "edImgSRCLast");
    btnImgSRCFirst = ZezaNamed(new QPushButton(QStringLiteral("..."), gbImageSources), "btnImgSRCFirst");
    btnImgSRCPrev = ZezaNamed(new QPushButton(QStringLiteral("..."), gbImageSources), "btnImgSRCPrev");
    btnImgSRCNext = ZezaNamed(new QPushButton(QStringLiteral("..."), gbImageSources), "btnImgSRCNext");
    btnImgSRCLast = ZezaNamed(new QPushButton(QStringLiteral("..."), gbImageSources), "btnImgSRCLast");
    // Both groups use the same four label names, so Localize can find the two labels of a name and
    // caption them together. A name changed here has to be changed there too.
    const char* const linkNames[4] = {"lblFirst", "lblPrev", "lblNext", "lblLast"};
    auto* captions = new QGridLayout(gbLinkCaptions);
    auto* sources = new QGridLayout(gbImageSources);
    QLineEdit* const texts[4] = {edLinkTextFirst, edLinkTextPrev, edLinkTextNext, edLinkTextLast};
    QLineEdit* const pictures[4] = {edImgSRCFirst, edImgSRCPrev, edImgSRCNext, edImgSRCLast};
    QPushButton* const browse[4] = {btnImgSRCFirst, btnImgSRCPrev, btnImgSRCNext, btnImgSRCLast};
    for (int i = 0; i < 4; ++i) {
        captions->addWidget(ZezaNamed(new QLabel(gbLinkCaptions), linkNames[i]), i, 0);
        captions->addWidget(texts[i], i, 1);
        sources->addWidget(ZezaNamed(new QLabel(gbImageSources), linkNames[i]), i, 0);
        sources->addWidget(pictures[i], i, 1);
        browse[i]->setFixedWidth(28);
        sources->addWidget(browse[i], i, 2);
        // The lambda captures this pointer by value, so each browse button keeps its own edit
        // after the loop and its local arrays are gone.
        QLineEdit* edit = pictures[i];
        connect(browse[i], &QPushButton::clicked, this, [this, edit] { btnImageSourceClick(edit); });
    }
    captions->addWidget(btnSetFont, 4, 1, Qt::AlignLeft);
    pcLinks->addWidget(gbLinkCaptions);
    pcLinks->addWidget(gbImageSources);
    auto* nav = new QGridLayout(gbNavigator);
    nav->addWidget(lblNavigatorType, 0, 0);
    nav->addWidget(cbNavigatorType, 0, 1, 1, 2);
    nav->addWidget(lblHoverForeColor, 1, 0, 1, 2);
    nav->addWidget(shpHoverForeColor, 1, 2);
    nav->addWidget(lblBackColor, 2, 0, 1, 2);
    nav->addWidget(shpBackColor, 2, 2);
    nav->addWidget(lblHoverBackColor, 3, 0, 1, 2);
    nav->addWidget(shpHoverBackColor, 3, 2);
    nav->addWidget(rbtnUseTextLinks, 4, 0);
    nav->addWidget(rbtnUseGraphicLinks, 4, 1);
    nav->addWidget(pcLinks, 5, 0, 1, 3);
    auto* navLayout = new QVBoxLayout(navigator);
    navLayout->addWidget(chkSepFilePerPage);
    navLayout->addWidget(chkShowNavigator);
    navLayout->addWidget(gbNavigator);
    navLayout->addStretch(1);
    // The pages join the dialog's widget tree here. Localize needs that, because it sets the tab
    // texts by index and searches the dialog's children for the link labels.
    pcPages->addTab(content, QString());
    pcPages->addTab(navigator, QString());

    auto* top = new QVBoxLayout(this);
    top->addWidget(pcPages);
    // CreateButtons also has to come before Localize and FillSharedControls, which set the
    // captions of OK and Cancel and connect them.
    top->addLayout(CreateButtons());

    // FormCreate.
    Localize();
    // Each item carries its enum value as data. FormShow selects by that value and StoreOptions
    // reads it back, so neither depends on the order of the items.
    cbNavigatorType->addItem(QStringLiteral("Fixed To Screen"), int(ntFixedToScreen));
    cbNavigatorType->addItem(QStringLiteral("Fixed To Page"), int(ntFixedToPage));
    FillSharedControls();
    connect(chkSepFilePerPage, &QCheckBox::toggled, this, [this] { chkSepFilePerPageClick(); });
    connect(chkShowNavigator, &QCheckBox::toggled, this, [this] { chkShowNavigatorClick(); });
    for (QRadioButton* radio : {rbtnUseTextLinks, rbtnUseGraphicLinks})
        connect(radio, &QRadioButton::toggled, this, [this, radio](bool on) {
            // Switching from one radio button to the other makes both emit toggled; only the one
            // being turned on may choose the page.
            if (on)
                pcLinks->setCurrentIndex(radio->property("Tag").toInt());
        });
    connect(btnSetFont, &QPushButton::clicked, this, [this] { btnSetFontClick(); });
    connect(btnImages, &QPushButton::clicked, this, [this] { btnImagesClick(); });
    // Loads the settings already at construction, so the controls and SwatchColor are filled
    // before the dialog is shown; showEvent loads them again. A virtual call made in a constructor
    // runs this class's version, not that of a class derived from it.
    FormShow();
}

void TZezaHTMLExportDialog::Localize()
{
    TZezaOptionsForm::Localize();
    setWindowTitle(QStringLiteral("HTML Export Opzioni"));
    pcPages->setTabText(0, QStringLiteral("Opzioni Export"));
    pcPages->setTabText(1, QStringLiteral("Navigatore"));
    // The base's Localize leaves the title and subject labels alone, so they get their captions
    // here.
    lblTitle->setText(QStringLiteral("Titolo"));
    lblSubject->setText(QStringLiteral("Oggetto"));
    lblImages->setText(QStringLiteral("Cartella Immagini"));
    chkSepFilePerPage->setText(QStringLiteral("File Separati Per Pagina"));
    chkShowNavigator->setText(QStringLiteral("Mostra Navigatore"));
    lblNavigatorType->setText(QStringLiteral("Tipo Navigatore"));
    lblHoverForeColor->setText(QStringLiteral("Colore Primo Piano Navigatore Hover"));
    lblBackColor->setText(QStringLiteral("Colore Sfondo Navigatore"));
    lblHoverBackColor->setText(QStringLiteral("Colore Sfondo Navigatore Hover"));
    rbtnUseTextLinks->setText(QStringLiteral("Usa Links Testo"));
    rbtnUseGraphicLinks->setText(QStringLiteral("Usa Links Grafici"));
    btnSetFont->setText(QStringLiteral("Font"));
    gbLinkCaptions->setTitle(QStringLiteral("Link Captions"));
    gbImageSources->setTitle(QStringLiteral("Immagine Sorgenti"));
    const QString linkCaptions[4] = {QStringLiteral("Primo"), QStringLiteral("Precedente"), QStringLiteral("Sucess."),
                                     QStringLiteral("Ultimo")};
    const char* const linkNames[4] = {"lblFirst", "lblPrev", "lblNext", "lblLast"};
    // Each name matches two labels, one beside a link caption and one beside a picture source, so
    // four names set eight labels.
    for (int i = 0; i < 4; ++i)
        for (QLabel* label : findChildren<QLabel*>(QString::fromLatin1(linkNames[i])))
            label->setText(linkCaptions[i]);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{chkSepFilePerPage, chkShowNavigator,
                                                                       rbtnUseTextLinks, rbtnUseGraphicLinks})
        Widen(b);
}

// Loads the whole dialog from the filter and so replaces whatever the controls and the working
// colours and font held before.
void TZezaHTMLExportDialog::FormShow()
{
    TZezaOptionsForm::FormShow();
    const TZezaHTMLExport& f = m_html;
    edImages->setText(f.ImageDir);
    chkSepFilePerPage->setChecked(f.SeparateFilePerPage);
    chkShowNavigator->setChecked(f.ShowNavigator);
    cbNavigatorType->setCurrentIndex(cbNavigatorType->findData(int(f.NavigatorType)));
    m_colors[0] = f.LinkHoverForeColor;
    m_colors[1] = f.LinkBackColor;
    m_colors[2] = f.LinkHoverBackColor;
    PaintSwatches();
    (f.UseTextLinks ? rbtnUseTextLinks : rbtnUseGraphicLinks)->setChecked(true);
    // Set directly as well, because setChecked emits no toggled signal when the button was already
    // checked, and the page would then not follow.
    pcLinks->setCurrentIndex(f.UseTextLinks ? 0 : 1);
    edLinkTextFirst->setText(f.LinkTextFirst);
    edLinkTextPrev->setText(f.LinkTextPrev);
    edLinkTextNext->setText(f.LinkTextNext);
    edLinkTextLast->setText(f.LinkTextLast);
    edImgSRCFirst->setText(f.LinkImgSRCFirst);
    edImgSRCPrev->setText(f.LinkImgSRCPrev);
    edImgSRCNext->setText(f.LinkImgSRCNext);
    edImgSRCLast->setText(f.LinkImgSRCLast);
    m_linkFont = f.LinkFont;
    ShowLinkFont();
    // Called outright for the same reason: if neither check box changed, no signal has run the
    // handlers. It goes on to chkShowNavigatorClick, so the whole navigator group is brought into
    // line.
    chkSepFilePerPageClick();
}

void TZezaHTMLExportDialog::ShowLinkFont()
{
    // The link texts show in the link font and colour, so that glyph fonts read as they will on the page.
    QFont font = MakeQFont(m_linkFont);
    // Only the display is limited, to keep the edits a usable height: a 24 point font shows at 14
    // and a 4 point font at 6, while m_linkFont keeps its real size for StoreOptions.
    font.setPointSize(std::clamp(m_linkFont.Size(), 6, 14));
    for (QLineEdit* edit : {edLinkTextFirst, edLinkTextPrev, edLinkTextNext, edLinkTextLast}) {
        edit->setFont(font);
        // Starts from the edit's own palette so that only the text colour changes. The background
        // that ZezaEnableControls gave the edit stays, and that function in turn keeps this text
        // colour.
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, ColorToQColor(m_linkFont.Color));
        edit->setPalette(palette);
    }
    btnSetFont->setToolTip(m_linkFont.Name);
}

// Brings the frames into line with m_colors, so it must run after each change to that array. The
// Colour property holds the same value as a plain number.
void TZezaHTMLExportDialog::PaintSwatches()
{
    for (int i = 0; i < 3; ++i) {
        QPalette palette = m_swatches[i]->palette();
        palette.setColor(QPalette::Window, ColorToQColor(m_colors[i]));
        m_swatches[i]->setPalette(palette);
        m_swatches[i]->setProperty("Colour", static_cast<int>(m_colors[i]));
    }
}

// The navigator option applies only with one file per page. Its check box is greyed otherwise but
// keeps its mark, so the choice comes back when separate files are turned on again.
void TZezaHTMLExportDialog::chkSepFilePerPageClick()
{
    chkShowNavigator->setEnabled(chkSepFilePerPage->isChecked());
    chkShowNavigatorClick();
}

void TZezaHTMLExportDialog::chkShowNavigatorClick()
{
    // Both marks are needed: with separate files off and the navigator ticked, this is false and
    // the group is greyed.
    const bool on = chkSepFilePerPage->isChecked() && chkShowNavigator->isChecked();
    gbNavigator->setEnabled(on);
    // The controls inside are also switched one by one, because this call gives the edits and
    // combos their enabled or greyed background.
    ZezaEnableControls(gbNavigator, on);
}

// Turns a left press and release on an enabled swatch into a click that opens the colour picker.
// Both events are swallowed; other events, and those of other widgets, go on to the base.
bool TZezaHTMLExportDialog::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 3; ++i) {
        if (watched != m_swatches[i] || !m_swatches[i]->isEnabled())
            continue;
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_pressed = m_swatches[i];
            // The position is relative to the swatch, in whole pixels. A press at (12, 8) released
            // at (13, 8) does not count as a click.
            m_pressAt = mouse->position().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            // A release where the press was: a click, not a drag away.
            const bool click = m_pressed == m_swatches[i] && mouse->position().toPoint() == m_pressAt;
            // Cleared before the picker opens, since that runs its own modal loop; a release
            // without a new press then finds no match.
            m_pressed = nullptr;
            if (click)
                PickColor(i);
            return true;
        }
    }
    // The base watches the JPEG quality field through this same filter, so leaving out this call
    // would let letters be typed there.
    return TZezaOptionsForm::eventFilter(watched, event);
}

// Opens the picker on the swatch's present colour. A result other than mrOk leaves m_colors as it
// was, and an accepted colour reaches the filter only through StoreOptions.
void TZezaHTMLExportDialog::PickColor(int index)
{
    QColorDialog dialog(ColorToQColor(m_colors[index]), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk)
        return;
    m_colors[index] = QColorToColor(dialog.currentColor());
    PaintSwatches();
}

void TZezaHTMLExportDialog::btnSetFontClick()
{
    QFont start = MakeQFont(m_linkFont);
    // QFont needs a point size above zero, hence the lower bound of 1. The real size is used here,
    // not the limited one from ShowLinkFont, so accepting the picker unchanged does not shrink a
    // large font.
    start.setPointSize(std::max(1, m_linkFont.Size()));
    QFontDialog dialog(start, this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk)
        return;
    const QFont chosen = dialog.currentFont();
    m_linkFont.Name = chosen.family();
    // Qt gives -1 as the point size of a font that was set in pixels; the old size is kept then.
    if (chosen.pointSize() > 0)
        m_linkFont.SetSize(chosen.pointSize());
    // Built up from zero so that a style unticked in the picker is really dropped: bold and
    // underline chosen give fsBold | fsUnderline, whatever was set before. The colour is not
    // touched, as the font picker has none to offer.
    TFontStyles style = 0;
    if (chosen.bold())
        style |= fsBold;
    if (chosen.italic())
        style |= fsItalic;
    if (chosen.underline())
        style |= fsUnderline;
    if (chosen.strikeOut())
        style |= fsStrikeOut;
    m_linkFont.Style = style;
    ShowLinkFont();
}

// One handler serves the four browse buttons, and edit says which link's source to fill. The
// picker starts in the folder of the export file, and the chosen path stays in the edit until OK.
void TZezaHTMLExportDialog::btnImageSourceClick(QLineEdit* edit)
{
    QFileDialog dialog(this, QString(), QFileInfo(m_html.FileName).absolutePath(),
                       QStringLiteral("All (*.bmp *.ico *.emf *.wmf);;Bitmaps (*.bmp);;Icons (*.ico);;"
                                      "Enhanced Metafiles (*.emf);;Metafiles (*.wmf)"));
    dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The empty check protects first(), which must not be called on an empty list.
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk || dialog.selectedFiles().isEmpty())
        return;
    edit->setText(dialog.selectedFiles().first());
}

void TZezaHTMLExportDialog::btnImagesClick()
{
    QFileDialog dialog(this, QString(), QFileInfo(m_html.FileName).absolutePath());
    dialog.setObjectName(QStringLiteral("SelectFolderDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    // Qt honours ShowDirsOnly only in the Directory mode, so it belongs with the file mode set
    // above.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk || dialog.selectedFiles().isEmpty())
        return;
    edImages->setText(dialog.selectedFiles().first());
}

// The base calls this before it sets the focus, so that the field's tab is in front by then. Both
// numbers it checks sit on page 0, so the argument is not needed; a checked number on the
// navigator page would need a test here.
void TZezaHTMLExportDialog::RevealField(QWidget*) { pcPages->setCurrentIndex(0); }

// Runs after CheckOptions has passed. The values are taken from greyed controls too, so turning
// separate files off does not lose the navigator's settings.
void TZezaHTMLExportDialog::StoreOptions()
{
    TZezaOptionsForm::StoreOptions();
    TZezaHTMLExport& f = m_html;
    // The content page shows the encoding even while the dialog itself is hidden.
    f.RichTextEncodingType = static_cast<TPsRichTextEncodingType>(cbRichTextEncodingType->currentData().toInt());
    f.SeparateFilePerPage = chkSepFilePerPage->isChecked();
    f.ShowNavigator = chkShowNavigator->isChecked();
    // The three colours and the font come from the working state, not from the widgets, which only
    // display them.
    f.LinkHoverForeColor = m_colors[0];
    f.LinkBackColor = m_colors[1];
    f.LinkHoverBackColor = m_colors[2];
    f.UseTextLinks = rbtnUseTextLinks->isChecked();
    f.LinkTextFirst = edLinkTextFirst->text();
    f.LinkTextPrev = edLinkTextPrev->text();
    f.LinkTextNext = edLinkTextNext->text();
    f.LinkTextLast = edLinkTextLast->text();
    f.LinkImgSRCFirst = edImgSRCFirst->text();
    f.LinkImgSRCPrev = edImgSRCPrev->text();
    f.LinkImgSRCNext = edImgSRCNext->text();
    f.LinkImgSRCLast = edImgSRCLast->text();
    f.LinkFont = m_linkFont;
    f.ImageDir = edImages->text();
    f.NavigatorType = static_cast<TZezaNavigatorType>(cbNavigatorType->currentData().toInt());
}

// The dialog lives only for this call, and the filter has been changed by the time it returns if
// OK was accepted.
int frShowZezaHTMLExportDialog(TZezaHTMLExport& filter)
{
    TZezaHTMLExportDialog dialog(filter);
    return ModalRuns::Run(&dialog);
}
