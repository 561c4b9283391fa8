#include "report/designer/ui/FR_Newrp.h"

#include "report/designer/core/FR_DsgFile.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

QString frTemplFolder;

TfrTemplForm::TfrTemplForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrTemplForm"));
    setFixedSize(530, 330);
    setWindowTitle(frLoadEngineString(53318));
    LB1 = new QListWidget(this);
    LB1->setObjectName(QStringLiteral("LB1"));
    LB1->setGeometry(8, 8, 320, 280);
    LB1->setViewMode(QListView::IconMode);
    LB1->setIconSize(QSize(32, 32));
    LB1->setGridSize(QSize(96, 64));
    LB1->setMovement(QListView::Static);
    LB1->setResizeMode(QListView::Adjust);
    GroupBox1 = new QGroupBox(frLoadEngineString(53319), this);
    GroupBox1->setGeometry(336, 4, 186, 284);
    Image1 = new QLabel(GroupBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 20, 170, 120);
    Image1->setAlignment(Qt::AlignCenter);
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 146, 170, 130);
    Memo1->setReadOnly(true);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setGeometry(282, 296, 240, 28);
    Buttons->button(QDialogButtonBox::Ok)->setText(frLoadEngineString(55000));
    Buttons->button(QDialogButtonBox::Cancel)->setText(frLoadEngineString(55001));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(LB1, &QListWidget::itemSelectionChanged, this, [this] { LB1Click(); });
    connect(LB1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { LB1DblClick(item); });
    FormActivate();
}

void TfrTemplForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfrTemplForm::FormActivate()
{
    QString folder = frTemplateDir.isEmpty() ? QCoreApplication::applicationDirPath() : frTemplateDir;
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    frTemplFolder = folder;
    LB1->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.frt")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files)
        if (file.suffix().compare(QLatin1String("frt"), Qt::CaseInsensitive) == 0)
            new QListWidgetItem(icon, file.completeBaseName(), LB1);
    Memo1->clear();
    Image1->clear();
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
}

QString TfrTemplForm::TemplateName() const
{
    const QListWidgetItem* item = LB1->currentItem();
    if (!item || !item->isSelected())
        return QString();
    return frTemplFolder + item->text() + QStringLiteral(".frt");
}

void TfrTemplForm::LB1Click()
{
    const QString name = TemplateName();
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(!name.isEmpty());
    Memo1->clear();
    Image1->clear();
    if (name.isEmpty())
        return;
    QStringList description;
    TfrPicture picture;
    try {
        // Only the description and the picture: the report stays as it is.
        TfrReport* report = frActiveReport;
        TfrReport scratch;
        (report ? *report : scratch).LoadTemplateWithDescription(name, description, false, picture);
    } catch (const std::exception&) {
        return;  // a damaged head shows nothing; opening it tells the user why
    }
    Memo1->setPlainText(description.join(u'\n'));
    const QImage image = picture.Image();
    if (!image.isNull())
        Image1->setPixmap(QPixmap::fromImage(image));
}

void TfrTemplForm::LB1DblClick(QListWidgetItem* item)
{
    if (item && Buttons->button(QDialogButtonBox::Ok)->isEnabled())
        accept();
}
