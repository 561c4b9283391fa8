#include "report/export/ui/ZeZA_E_HTMLDialog.h"

#include "platform/Color.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_HTML.h"
#include "report/export/ui/ZeZA_E_MainDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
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
template <typename T>
T* HtmlNamed(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void HtmlPaint(QWidget* w, bool enabled)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, ColorToQColor(enabled ? clWindow : clBtnFace));
    w->setPalette(palette);
}

bool HtmlToInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

void Widen(QAbstractButton* button)
{
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 20);
}
}  // namespace

TZezaHTMLExportDialog::TZezaHTMLExportDialog(TZezaHTMLExport& filter, QWidget* parent)
    : QDialog(parent), Filter(filter)
{
    setObjectName(QStringLiteral("ZezaHTMLExportDialog"));
    pcPages = HtmlNamed(new QTabWidget(this), "pcPages");

    // Content page.
    auto* content = HtmlNamed(new QWidget, "tsContent");
    chkExportFrames = HtmlNamed(new QCheckBox(content), "chkExportFrames");
    chkExportRichText = HtmlNamed(new QCheckBox(content), "chkExportRichText");
    lblRichTextEncodingType = HtmlNamed(new QLabel(content), "lblRichTextEncodingType");
    cbRichTextEncodingType = HtmlNamed(new QComboBox(content), "cbRichTextEncodingType");
    lblRichTextEncodingType->setBuddy(cbRichTextEncodingType);
    chkExportImages = HtmlNamed(new QCheckBox(content), "chkExportImages");
    gbExportImages = HtmlNamed(new QGroupBox(content), "gbExportImages");
    lblImageFormat = HtmlNamed(new QLabel(gbExportImages), "lblImageFormat");
    cbImageFormat = HtmlNamed(new QComboBox(gbExportImages), "cbImageFormat");
    lblJPEGQuality = HtmlNamed(new QLabel(gbExportImages), "lblJPEGQuality");
    edJPEGQuality = HtmlNamed(new QLineEdit(gbExportImages), "edJPEGQuality");
    lblImageDPI = HtmlNamed(new QLabel(gbExportImages), "lblImageDPI");
    edImageDPI = HtmlNamed(new QLineEdit(gbExportImages), "edImageDPI");
    lblImagePixelFormat = HtmlNamed(new QLabel(gbExportImages), "lblImagePixelFormat");
    cbImagePixelFormat = HtmlNamed(new QComboBox(gbExportImages), "cbImagePixelFormat");
    auto* images = new QGridLayout(gbExportImages);
    images->addWidget(lblImageFormat, 0, 0);
    images->addWidget(cbImageFormat, 0, 1);
    images->addWidget(lblJPEGQuality, 0, 2);
    images->addWidget(edJPEGQuality, 0, 3);
    images->addWidget(lblImageDPI, 1, 0);
    images->addWidget(edImageDPI, 1, 1);
    images->addWidget(lblImagePixelFormat, 1, 2);
    images->addWidget(cbImagePixelFormat, 1, 3);
    lblImages = HtmlNamed(new QLabel(content), "lblImages");
    edImages = HtmlNamed(new QLineEdit(content), "edImages");
    btnImages = HtmlNamed(new QPushButton(QStringLiteral("..."), content), "btnImages");
    btnImages->setFixedWidth(28);
    lblTitle = HtmlNamed(new QLabel(content), "lblTitle");
    edTitle = HtmlNamed(new QLineEdit(content), "edTitle");
    lblSubject = HtmlNamed(new QLabel(content), "lblSubject");
    edSubject = HtmlNamed(new QLineEdit(content), "edSubject");
    lblAuthor = HtmlNamed(new QLabel(content), "lblAuthor");
    edAuthor = HtmlNamed(new QLineEdit(content), "edAuthor");
    lblKeyWord = HtmlNamed(new QLabel(content), "lblKeyWord");
    edKeyWord = HtmlNamed(new QLineEdit(content), "edKeyWord");
    auto* contentLayout = new QGridLayout(content);
    contentLayout->addWidget(chkExportFrames, 0, 0);
    contentLayout->addWidget(chkExportRichText, 0, 1);
    contentLayout->addWidget(lblRichTextEncodingType, 1, 0);
    contentLayout->addWidget(cbRichTextEncodingType, 1, 1, 1, 2);
    contentLayout->addWidget(chkExportImages, 2, 0, 1, 3);
    contentLayout->addWidget(gbExportImages, 3, 0, 1, 3);
    int row = 4;
    for (auto [label, edit] : {std::pair{lblTitle, edTitle}, std::pair{lblSubject, edSubject},
                               std::pair{lblAuthor, edAuthor}, std::pair{lblKeyWord, edKeyWord}}) {
        contentLayout->addWidget(label, row, 0);
        contentLayout->addWidget(edit, row++, 1, 1, 2);
    }
    contentLayout->addWidget(lblImages, row, 0);
    contentLayout->addWidget(edImages, row, 1);
    contentLayout->addWidget(btnImages, row++, 2);
    contentLayout->setRowStretch(row, 1);
    contentLayout->setColumnStretch(1, 1);

    // Navigator page.
    auto* navigator = HtmlNamed(new QWidget, "tsNavigator");
    chkSepFilePerPage = HtmlNamed(new QCheckBox(navigator), "chkSepFilePerPage");
    chkShowNavigator = HtmlNamed(new QCheckBox(navigator), "chkShowNavigator");
    gbNavigator = HtmlNamed(new QGroupBox(navigator), "gbNavigator");
    lblNavigatorType = HtmlNamed(new QLabel(gbNavigator), "lblNavigatorType");
    cbNavigatorType = HtmlNamed(new QComboBox(gbNavigator), "cbNavigatorType");
    lblHoverForeColor = HtmlNamed(new QLabel(gbNavigator), "lblHoverForeColor");
    shpHoverForeColor = HtmlNamed(new QFrame(gbNavigator), "shpHoverForeColor");
    lblBackColor = HtmlNamed(new QLabel(gbNavigator), "lblBackColor");
    shpBackColor = HtmlNamed(new QFrame(gbNavigator), "shpBackColor");
    lblHoverBackColor = HtmlNamed(new QLabel(gbNavigator), "lblHoverBackColor");
    shpHoverBackColor = HtmlNamed(new QFrame(gbNavigator), "shpHoverBackColor");
    m_swatches[0] = shpHoverForeColor;
    m_swatches[1] = shpBackColor;
    m_swatches[2] = shpHoverBackColor;
    for (QFrame* swatch : m_swatches) {
        swatch->setFrameShape(QFrame::Box);
        swatch->setFixedSize(40, 20);
        swatch->setAutoFillBackground(true);
        swatch->installEventFilter(this);
    }
    rbtnUseTextLinks = HtmlNamed(new QRadioButton(gbNavigator), "rbtnUseTextLinks");
    rbtnUseTextLinks->setProperty("Tag", 0);
    rbtnUseGraphicLinks = HtmlNamed(new QRadioButton(gbNavigator), "rbtnUseGraphicLinks");
    rbtnUseGraphicLinks->setProperty("Tag", 1);
    pcLinks = HtmlNamed(new QStackedWidget(gbNavigator), "pcLinks");
    gbLinkCaptions = HtmlNamed(new QGroupBox, "gbLinkCaptions");
    edLinkTextFirst = HtmlNamed(new QLineEdit(gbLinkCaptions), "edLinkTextFirst");
    edLinkTextPrev = HtmlNamed(new QLineEdit(gbLinkCaptions), "edLinkTextPrev");
    edLinkTextNext = HtmlNamed(new QLineEdit(gbLinkCaptions), "edLinkTextNext");
    edLinkTextLast = HtmlNamed(new QLineEdit(gbLinkCaptions), "edLinkTextLast");
    btnSetFont = HtmlNamed(new QPushButton(gbLinkCaptions), "btnSetFont");
    gbImageSources = HtmlNamed(new QGroupBox, "gbImageSources");
    edImgSRCFirst = HtmlNamed(new QLineEdit(gbImageSources), "edImgSRCFirst");
    edImgSRCPrev = HtmlNamed(new QLineEdit(gbImageSources), "edImgSRCPrev");
    edImgSRCNext = HtmlNamed(new QLineEdit(gbImageSources), "edImgSRCNext");
    edImgSRCLast = HtmlNamed(new QLineEdit(gbImageSources), "edImgSRCLast");
    btnImgSRCFirst = HtmlNamed(new QPushButton(QStringLiteral("..."), gbImageSources), "btnImgSRCFirst");
    btnImgSRCPrev = HtmlNamed(new QPushButton(QStringLiteral("..."), gbImageSources), "btnImgSRCPrev");
    btnImgSRCNext = HtmlNamed(new QPushButton(QStringLiteral("..."), gbImageSources), "btnImgSRCNext");
    btnImgSRCLast = HtmlNamed(new QPushButton(QStringLiteral("..."), gbImageSources), "btnImgSRCLast");
    const char* const linkNames[4] = {"lblFirst", "lblPrev", "lblNext", "lblLast"};
    auto* captions = new QGridLayout(gbLinkCaptions);
    auto* sources = new QGridLayout(gbImageSources);
    QLineEdit* const texts[4] = {edLinkTextFirst, edLinkTextPrev, edLinkTextNext, edLinkTextLast};
    QLineEdit* const pictures[4] = {edImgSRCFirst, edImgSRCPrev, edImgSRCNext, edImgSRCLast};
    QPushButton* const browse[4] = {btnImgSRCFirst, btnImgSRCPrev, btnImgSRCNext, btnImgSRCLast};
    for (int i = 0; i < 4; ++i) {
        captions->addWidget(HtmlNamed(new QLabel(gbLinkCaptions), linkNames[i]), i, 0);
        captions->addWidget(texts[i], i, 1);
        sources->addWidget(HtmlNamed(new QLabel(gbImageSources), linkNames[i]), i, 0);
        sources->addWidget(pictures[i], i, 1);
        browse[i]->setFixedWidth(28);
        sources->addWidget(browse[i], i, 2);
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
    pcPages->addTab(content, QString());
    pcPages->addTab(navigator, QString());

    lblVuduzera = HtmlNamed(new QLabel(QStringLiteral("Vuduzera"), this), "lblVuduzera");
    lblVuduzera->hide();
    btnOK = HtmlNamed(new QPushButton(this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = HtmlNamed(new QPushButton(this), "btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblVuduzera);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(pcPages);
    top->addLayout(buttons);

    // FormCreate.
    Localize();
    cbNavigatorType->addItem(QStringLiteral("Fixed To Screen"), int(ntFixedToScreen));
    cbNavigatorType->addItem(QStringLiteral("Fixed To Page"), int(ntFixedToPage));
    for (int i = 0; i < 3; ++i)
        cbImageFormat->addItem(QString::fromLatin1(ZezaImageFormatNames[i]), i);
    cbRichTextEncodingType->addItem(QStringLiteral("Image"), int(rtImage));
    cbRichTextEncodingType->addItem(QStringLiteral("Plain Text"), int(rtPlainText));
    static const char* const pixelFormats[] = {"Device", "1 bit",  "4 bit",  "8 bit", "15 bit",
                                               "16 bit", "24 bit", "32 bit", "Custom"};
    for (int i = 0; i < 9; ++i)
        cbImagePixelFormat->addItem(QString::fromLatin1(pixelFormats[i]), i);

    edJPEGQuality->installEventFilter(this);
    connect(chkExportImages, &QCheckBox::toggled, this, [this] { chkExportImagesClick(); });
    connect(cbImageFormat, &QComboBox::currentIndexChanged, this, [this] { cbImageFormatChange(); });
    connect(chkSepFilePerPage, &QCheckBox::toggled, this, [this] { chkSepFilePerPageClick(); });
    connect(chkShowNavigator, &QCheckBox::toggled, this, [this] { chkShowNavigatorClick(); });
    for (QRadioButton* radio : {rbtnUseTextLinks, rbtnUseGraphicLinks})
        connect(radio, &QRadioButton::toggled, this, [this, radio](bool on) {
            if (on)
                pcLinks->setCurrentIndex(radio->property("Tag").toInt());
        });
    connect(btnSetFont, &QPushButton::clicked, this, [this] { btnSetFontClick(); });
    connect(btnImages, &QPushButton::clicked, this, [this] { btnImagesClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        done(MessageBoxes::mrCancel);
    });
    FormShow();
}

void TZezaHTMLExportDialog::Localize()
{
    setWindowTitle(QStringLiteral("HTML Export Opzioni"));
    pcPages->setTabText(0, QStringLiteral("Opzioni Export"));
    pcPages->setTabText(1, QStringLiteral("Navigatore"));
    chkExportFrames->setText(QStringLiteral("Export Frames"));
    chkExportRichText->setText(QStringLiteral("Export RichText"));
    lblRichTextEncodingType->setText(QStringLiteral("Tipo Codifica RichText"));
    chkExportImages->setText(QStringLiteral("Export Immagini"));
    lblImageFormat->setText(QStringLiteral("Formato Immagine Export"));
    lblJPEGQuality->setText(QStringLiteral("JPEG Qualità"));
    lblImageDPI->setText(QStringLiteral("DPI Immagine"));
    lblImagePixelFormat->setText(QStringLiteral("Formato Pixel Immagine"));
    lblTitle->setText(QStringLiteral("Titolo"));
    lblSubject->setText(QStringLiteral("Oggetto"));
    lblAuthor->setText(QStringLiteral("Autore"));
    lblKeyWord->setText(QStringLiteral("Keywords"));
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
    for (int i = 0; i < 4; ++i)
        for (QLabel* label : findChildren<QLabel*>(QString::fromLatin1(linkNames[i])))
            label->setText(linkCaptions[i]);
    btnOK->setText(QStringLiteral("OK"));
    btnCancel->setText(QStringLiteral("Annulla"));
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             chkExportFrames, chkExportRichText, chkExportImages, chkSepFilePerPage, chkShowNavigator,
             rbtnUseTextLinks, rbtnUseGraphicLinks})
        Widen(b);
}

void TZezaHTMLExportDialog::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TZezaHTMLExportDialog::FormShow()
{
    const TZezaHTMLExport& f = Filter;
    chkExportFrames->setChecked(f.ExportFrames);
    chkExportRichText->setChecked(f.ExportRichText);
    cbRichTextEncodingType->setCurrentIndex(cbRichTextEncodingType->findData(int(f.RichTextEncodingType)));
    chkExportImages->setChecked(f.ExportImages);
    cbImageFormat->setCurrentIndex(cbImageFormat->findData(int(f.ExportImageFormat)));
    edJPEGQuality->setText(QString::number(f.JPEGQuality));
    edImageDPI->setText(QString::number(f.ImageDPI));
    cbImagePixelFormat->setCurrentIndex(cbImagePixelFormat->findData(int(f.ImagePixelFormat)));
    edTitle->setText(f.Title);
    edSubject->setText(f.Subject);
    edAuthor->setText(f.Author.isEmpty() ? ZezaUserName() : f.Author);
    edKeyWord->setText(f.Keywords);
    edImages->setText(f.ImageDir);
    chkSepFilePerPage->setChecked(f.SeparateFilePerPage);
    chkShowNavigator->setChecked(f.ShowNavigator);
    cbNavigatorType->setCurrentIndex(cbNavigatorType->findData(int(f.NavigatorType)));
    m_colors[0] = f.LinkHoverForeColor;
    m_colors[1] = f.LinkBackColor;
    m_colors[2] = f.LinkHoverBackColor;
    PaintSwatches();
    (f.UseTextLinks ? rbtnUseTextLinks : rbtnUseGraphicLinks)->setChecked(true);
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
    chkExportImagesClick();
    chkSepFilePerPageClick();
}

void TZezaHTMLExportDialog::ShowLinkFont()
{
    // The link texts show in the link font and colour, so that glyph fonts read as they will on the page.
    QFont font = MakeQFont(m_linkFont);
    font.setPointSize(std::clamp(m_linkFont.Size(), 6, 14));
    for (QLineEdit* edit : {edLinkTextFirst, edLinkTextPrev, edLinkTextNext, edLinkTextLast}) {
        edit->setFont(font);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, ColorToQColor(m_linkFont.Color));
        edit->setPalette(palette);
    }
    btnSetFont->setToolTip(m_linkFont.Name);
}

void TZezaHTMLExportDialog::PaintSwatches()
{
    for (int i = 0; i < 3; ++i) {
        QPalette palette = m_swatches[i]->palette();
        palette.setColor(QPalette::Window, ColorToQColor(m_colors[i]));
        m_swatches[i]->setPalette(palette);
        m_swatches[i]->setProperty("Colour", static_cast<int>(m_colors[i]));
    }
}

void TZezaHTMLExportDialog::chkExportImagesClick()
{
    ZezaEnableControls(gbExportImages, chkExportImages->isChecked());
    cbImageFormatChange();
}

void TZezaHTMLExportDialog::cbImageFormatChange()
{
    const bool jpeg = chkExportImages->isChecked() && cbImageFormat->currentText() == QLatin1String("JPG");
    lblJPEGQuality->setEnabled(jpeg);
    edJPEGQuality->setEnabled(jpeg);
    HtmlPaint(edJPEGQuality, jpeg);
}

void TZezaHTMLExportDialog::chkSepFilePerPageClick()
{
    chkShowNavigator->setEnabled(chkSepFilePerPage->isChecked());
    chkShowNavigatorClick();
}

void TZezaHTMLExportDialog::chkShowNavigatorClick()
{
    const bool on = chkSepFilePerPage->isChecked() && chkShowNavigator->isChecked();
    gbNavigator->setEnabled(on);
    ZezaEnableControls(gbNavigator, on);
}

bool TZezaHTMLExportDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edJPEGQuality && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text.at(0).isPrint() && (text.at(0) < u'0' || text.at(0) > u'9'))
            return true;
    }
    for (int i = 0; i < 3; ++i) {
        if (watched != m_swatches[i] || !m_swatches[i]->isEnabled())
            continue;
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            continue;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_pressed = m_swatches[i];
            m_pressAt = mouse->position().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            // A release where the press was: a click, not a drag away.
            const bool click = m_pressed == m_swatches[i] && mouse->position().toPoint() == m_pressAt;
            m_pressed = nullptr;
            if (click)
                PickColor(i);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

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
    start.setPointSize(std::max(1, m_linkFont.Size()));
    QFontDialog dialog(start, this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk)
        return;
    const QFont chosen = dialog.currentFont();
    m_linkFont.Name = chosen.family();
    if (chosen.pointSize() > 0)
        m_linkFont.SetSize(chosen.pointSize());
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

void TZezaHTMLExportDialog::btnImageSourceClick(QLineEdit* edit)
{
    QFileDialog dialog(this, QString(), QFileInfo(Filter.FileName).absolutePath(),
                       QStringLiteral("All (*.bmp *.ico *.emf *.wmf);;Bitmaps (*.bmp);;Icons (*.ico);;"
                                      "Enhanced Metafiles (*.emf);;Metafiles (*.wmf)"));
    dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk || dialog.selectedFiles().isEmpty())
        return;
    edit->setText(dialog.selectedFiles().first());
}

void TZezaHTMLExportDialog::btnImagesClick()
{
    QFileDialog dialog(this, QString(), QFileInfo(Filter.FileName).absolutePath());
    dialog.setObjectName(QStringLiteral("SelectFolderDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk || dialog.selectedFiles().isEmpty())
        return;
    edImages->setText(dialog.selectedFiles().first());
}

bool TZezaHTMLExportDialog::CheckOptions()
{
    int value = 0;
    for (QLineEdit* edit : {edJPEGQuality, edImageDPI}) {
        if (!HtmlToInt(edit->text(), value)) {
            MessageBoxes::Request request;
            request.caption = QCoreApplication::applicationName();
            request.text = QStringLiteral("'%1' is not a valid integer value").arg(edit->text());
            request.icon = MessageBoxes::Icon::Error;
            request.buttons = {MessageBoxes::mrOk};
            request.parent = this;
            MessageBoxes::Show(request);
            pcPages->setCurrentIndex(0);
            edit->setFocus();
            return false;
        }
    }
    return true;
}

void TZezaHTMLExportDialog::StoreOptions()
{
    TZezaHTMLExport& f = Filter;
    int value = 0;
    f.ExportFrames = chkExportFrames->isChecked();
    f.ExportRichText = chkExportRichText->isChecked();
    f.RichTextEncodingType = static_cast<TPsRichTextEncodingType>(cbRichTextEncodingType->currentData().toInt());
    f.ExportImages = chkExportImages->isChecked();
    f.ExportImageFormat = static_cast<TZezaImageFormat>(cbImageFormat->currentData().toInt());
    if (HtmlToInt(edJPEGQuality->text(), value))
        f.JPEGQuality = std::clamp(value, 1, 100);
    if (HtmlToInt(edImageDPI->text(), value))
        f.ImageDPI = value;
    f.ImagePixelFormat = static_cast<TPixelFormat>(cbImagePixelFormat->currentData().toInt());
    f.Author = edAuthor->text();
    f.Keywords = edKeyWord->text();
    f.SeparateFilePerPage = chkSepFilePerPage->isChecked();
    f.ShowNavigator = chkShowNavigator->isChecked();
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
    f.Title = edTitle->text();
    f.Subject = edSubject->text();
    f.NavigatorType = static_cast<TZezaNavigatorType>(cbNavigatorType->currentData().toInt());
}

void TZezaHTMLExportDialog::btnOKClick()
{
    if (!CheckOptions())
        return;
    StoreOptions();
    setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
    done(MessageBoxes::mrOk);
}

int frShowZezaHTMLExportDialog(TZezaHTMLExport& filter)
{
    TZezaHTMLExportDialog dialog(filter);
    return ModalRuns::Run(&dialog);
}
