/*
 * Shows a number or text format for editing and converts it to and from one packed integer.
 * ShowModal unpacks Format into the lists through Activate, runs the dialog, and lets Accept pack
 * the controls again after OK, so a cancelled run leaves Format and FormatText as they were. In
 * between, a new category refills the type list, and a new row in either list makes UpdateControls
 * reload the edits. From the top byte down, the word holds category, type, decimals and the
 * separator's Latin-1 code.
 */
#include "report/engine/ui/FR_FmtForm.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/ui/FR_UtilsUi.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVariant>

namespace {

// Selects the whole text when the edit takes the focus.
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The selection waits for the next pass of the event loop, because the mouse press that
        // gives the focus would otherwise place the cursor afterwards and drop it.
        if (event->type() == QEvent::FocusIn)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        return false;
    }
};

}  // namespace

TfrFmtForm::TfrFmtForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frFmtForm"));
    setWindowTitle(frLoadEngineString(53420));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(353, 229);
    CatLB = new QListWidget(this);
    CatLB->setObjectName(QStringLiteral("CatLB"));
    CatLB->setGeometry(8, 8, 105, 121);
    TypeLB = new QListWidget(this);
    TypeLB->setObjectName(QStringLiteral("TypeLB"));
    TypeLB->setGeometry(120, 8, 225, 121);
    Label1 = new QLabel(frLoadEngineString(53422), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 140, 120, 16);
    DecEdit = new QLineEdit(QStringLiteral("0"), this);
    DecEdit->setObjectName(QStringLiteral("DecEdit"));
    DecEdit->setGeometry(136, 137, 33, 21);
    Label1->setBuddy(DecEdit);
    Label2 = new QLabel(frLoadEngineString(53423), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(184, 140, 130, 16);
    SplEdit = new QLineEdit(this);
    SplEdit->setObjectName(QStringLiteral("SplEdit"));
    SplEdit->setGeometry(320, 137, 25, 21);
    SplEdit->setMaxLength(1);
    SplEdit->installEventFilter(new SelectOnFocus(SplEdit));
    Label2->setBuddy(SplEdit);
    Label3 = new QLabel(frLoadEngineString(53424), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(8, 168, 60, 16);
    FormatEdit = new QLineEdit(this);
    FormatEdit->setObjectName(QStringLiteral("FormatEdit"));
    FormatEdit->setGeometry(72, 165, 273, 21);
    Label3->setBuddy(FormatEdit);
    Button1 = new QPushButton(frLoadEngineString(55000), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(190, 197, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(frLoadEngineString(55001), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(270, 197, 75, 25);
    Button2->setAutoDefault(false);

    connect(CatLB, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        // FillTypes leaves no current row, so row 0 is chosen here. The direct UpdateControls call
        // covers a category without types, where the row stays -1 and no signal comes.
        FillTypes(row);
        TypeLB->setCurrentRow(0);
        UpdateControls();
    });
    connect(TypeLB, &QListWidget::currentRowChanged, this, [this](int) { UpdateControls(); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
        done(MessageBoxes::mrOk);
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        done(MessageBoxes::mrCancel);
    });
}

void TfrFmtForm::FillTypes(int category)
{
    const QSignalBlocker block(TypeLB);
    TypeLB->clear();
    // Each category has a block of five string ids: category 2 reads 55160 to 55164. Empty strings
    // add no row.
    for (int t = 0; t < 5; ++t) {
        const QString text = frLoadEngineString(55150 + 5 * category + t);
        if (!text.isEmpty())
            TypeLB->addItem(text);
    }
}

void TfrFmtForm::Activate()
{
    const QSignalBlocker block(CatLB);
    CatLB->clear();
    for (int c = 0; c < 5; ++c)
        CatLB->addItem(frLoadEngineString(55130 + c));
    // A category above 4 takes the last row, and a type beyond its list takes the first.
    const int category = (Format >> 24) & 0x0F;
    CatLB->setCurrentRow(std::min(category, 4));
    FillTypes(CatLB->currentRow());
    const int type = (Format >> 16) & 0xFF;
    TypeLB->setCurrentRow(type < TypeLB->count() ? type : 0);
    UpdateControls();
}

void TfrFmtForm::UpdateControls()
{
    // The edits are loaded from Format, which changes only in Accept. Outside row 1 they are
    // emptied, which Accept reads as 0 decimals and a comma.
    const bool number = CatLB->currentRow() == 1;
    if (number) {
        DecEdit->setText(QString::number((Format >> 8) & 0xFF));
        const char separator = static_cast<char>(Format & 0xFF);
        SplEdit->setText(separator ? QString(QChar::fromLatin1(separator)) : QString());
    } else {
        DecEdit->clear();
        SplEdit->clear();
    }
    frEnableControls({Label1, Label2, DecEdit, SplEdit}, number);
    const bool custom = TypeLB->currentRow() == 4;
    FormatEdit->setText(custom ? FormatText : QString());
    frEnableControls({Label3, FormatEdit}, custom);
}

void TfrFmtForm::Accept()
{
    bool ok = false;
    const int decimals = DecEdit->text().trimmed().toInt(&ok);
    const QString separator = SplEdit->text();
    const int category = std::max(CatLB->currentRow(), 0);
    const int type = std::max(TypeLB->currentRow(), 0);
    // Category 1, type 2, 2 decimals and a point give 0x0102022E. Text that is no integer counts
    // as 0 decimals, and an empty separator is stored as a comma, 0x2C.
    Format = (category << 24) + (type << 16) + (((ok ? decimals : 0) & 0xFF) << 8) +
             (separator.isEmpty() ? 0x2C : (separator.at(0).toLatin1() & 0xFF));
    // For the other types FormatEdit has been emptied, so copying it would wipe the stored text.
    if (FormatEdit->isEnabled())
        FormatText = FormatEdit->text();
}

int TfrFmtForm::ShowModal()
{
    Activate();
    setProperty(ModalRuns::ResultProperty, QVariant());
    const int result = ModalRuns::Run(this);
    if (result == MessageBoxes::mrOk)
        Accept();
    return result;
}
