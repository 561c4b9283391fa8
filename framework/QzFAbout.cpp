/*
 * Builds a fixed-size modal dialog in its constructor and leaves the product and version labels
 * empty until the setters fill them. The logo starts as a drawing made in code, which LoadLogo can
 * later replace with a bitmap from the image library. Two of the buttons open further modal
 * windows, and the slots behind them catch standard exceptions and show them. The dialog is
 * registered with Screen from the end of its constructor until its destructor.
 */
#include "framework/QzFAbout.h"

#include "framework/QzFBPLInfo.h"
#include "framework/QzFDetails.h"
#include "framework/QzUImgList.h"
#include "framework/QzUMessages.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"
#include "platform/ImageLibrary.h"
#include "platform/ModalRun.h"
#include "platform/Screen.h"
#include "platform/ui/DialogFlags.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

constexpr int kLogoSize = 96;
constexpr int kWidth = 540;
constexpr int kHeight = 260;

// The label belongs to `parent`, which deletes it; callers only place it in a layout.
QLabel* Label(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

TfmQzAbout::TfmQzAbout(QWidget* parent) : QDialog(parent, CloseOnlyDialogFlags())
{
    setObjectName(QStringLiteral("fmQzAbout"));
    // Ends in a space because SetProductName repeats this text with the name appended.
    setWindowTitle(QStringLiteral("Informazioni su "));
    setModal(true);

    m_logo = Label(this, "imLogo");
    m_logo->setFixedSize(kLogoSize, kLogoSize);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setPixmap(QPixmap::fromImage(DesignedLogo()));

    m_product = Label(this, "laProductName");
    QFont big = m_product->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_product->setFont(big);

    m_version = Label(this, "laVersion");
    m_dbVersion = Label(this, "laDBVersion");
    // The year is read once, here, so a box kept open over New Year still shows the old one.
    m_copyright = Label(this, "laCopyright", RightsNoticeDesign().replace(QLatin1String("%d"),
                                                                         QString::number(Clock::CurrentYear())));
    m_copyright->setWordWrap(true);
    m_site = Label(this, "laSite", QStringLiteral("Sede di produzione: ") + ProductionSite());

    auto* info = new QGridLayout;
    info->setHorizontalSpacing(8);
    info->addWidget(m_product, 0, 0, 1, 2);
    info->addWidget(Label(this, "laVersionCaption", QStringLiteral("Versione del programma:")), 1, 0);
    info->addWidget(m_version, 1, 1);
    info->addWidget(Label(this, "laDBVersionCaption", QStringLiteral("Versione del database:")), 2, 0);
    info->addWidget(m_dbVersion, 2, 1);
    // Row 3 holds no widget; its minimum height is the gap between the versions and the notice.
    info->setRowMinimumHeight(3, 8);
    info->addWidget(m_copyright, 4, 0, 1, 2);
    info->addWidget(m_site, 5, 0, 1, 2);
    info->setColumnStretch(1, 1);
    // The empty row 6 takes the spare height, which keeps the rows above packed at the top.
    info->setRowStretch(6, 1);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(m_logo, 0, Qt::AlignTop);
    top->addLayout(info, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("buOK"));
    ok->setDefault(true);
    auto* details = new QPushButton(QStringLiteral("&Dettagli..."), this);
    details->setObjectName(QStringLiteral("buDetails"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would
    // then take Enter away from OK.
    details->setAutoDefault(false);
    auto* versions = new QPushButton(QStringLiteral("&Versioni..."), this);
    versions->setObjectName(QStringLiteral("buVersions"));
    versions->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(details, &QPushButton::clicked, this, &TfmQzAbout::ShowDetails);
    connect(versions, &QPushButton::clicked, this, &TfmQzAbout::ShowVersions);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(details);
    buttons->addWidget(versions);
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    setFixedSize(kWidth, kHeight);
    // Paired with RemoveForm in the destructor; being last, it registers a completely built
    // window.
    Screen::AddForm(this);
}

TfmQzAbout::~TfmQzAbout()
{
    Screen::RemoveForm(this);
}

void TfmQzAbout::SetProductName(const QString& name)
{
    m_product->setText(name);
    setWindowTitle(QStringLiteral("Informazioni su ") + name);
}

void TfmQzAbout::SetProgramVersion(const QString& text)
{
    m_version->setText(text);
}

void TfmQzAbout::SetDatabaseVersion(const QString& text, const QString& hint)
{
    // The hint defaults to an empty text, so a call without one also removes the tool tip of an
    // earlier call.
    m_dbVersion->setText(text);
    m_dbVersion->setToolTip(hint);
}

bool TfmQzAbout::LoadLogo(const QString& name)
{
    QImage logo;
    // Only errors of type Exception turn into false; others pass on to the caller.
    try {
        logo = OpenImageModule(ImageDLLFileName())->Bitmap(name);
    } catch (const Exception&) {
        return false;  // without the library the designed logo stays
    }
    if (logo.isNull())
        return false;
    // Larger bitmaps shrink in proportion, e.g. 192 x 96 becomes 96 x 48; smaller ones keep their
    // size and are centred by the label's alignment.
    if (logo.width() > kLogoSize || logo.height() > kLogoSize)
        logo = logo.scaled(kLogoSize, kLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_logo->setPixmap(QPixmap::fromImage(logo));
    return true;
}

QString TfmQzAbout::RightsNoticeDesign()
{
    return QStringLiteral("Copyright \u00A9 2003-%d NorvaCorlano. Tutti i diritti riservati.");
}

QString TfmQzAbout::ProductionSite()
{
    return QStringLiteral("Italia");
}

QImage TfmQzAbout::DesignedLogo()
{
    QImage logo(kLogoSize, kLogoSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the area outside the rounded square must be
    // cleared explicitly.
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, kLogoSize);
    fill.setColorAt(0, QColor(0x8A, 0x94, 0xA6));
    fill.setColorAt(1, QColor(0x4E, 0x58, 0x6A));
    p.setPen(QPen(QColor(0x3A, 0x42, 0x50), 2));
    p.setBrush(fill);
    // The square runs from 6 to 90 on both axes; the 2-pixel pen is centred on that edge and so
    // covers 5 to 91, inside the 96-pixel image.
    p.drawRoundedRect(QRectF(6, 6, kLogoSize - 12, kLogoSize - 12), 16, 16);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(56);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("T"));
    return logo;
}

void TfmQzAbout::ShowDetails()
{
    // The details window reads its text in its constructor, so a failed load is caught here before
    // anything is shown.
    try {
        // The window frees itself when it closes.
        ModalRuns::Run(new TfmQzDetails(this));
    } catch (const std::exception& error) {
        QzShowException(error);
    }
}

void TfmQzAbout::ShowVersions()
{
    try {
        // Unlike the details window, this one does not delete itself on close. Without the
        // unique_ptr, every opening would leave a hidden child behind until the about box is
        // destroyed.
        std::unique_ptr<TfmBPLInfo> versions(new TfmBPLInfo(this));
        ModalRuns::Run(versions.get());
    } catch (const std::exception& error) {
        QzShowException(error);
    }
}
