/*
 * Collects a comment and a bitmap in a fixed-size dialog. Each showing first empties both, so
 * values put in beforehand are lost and the caller reads Description() and Picture() after the
 * dialog closes and before it is shown again. The picture lives in m_picture, and the label in the
 * group box only displays it.
 */
#include "report/designer/ui/FR_Templ.h"

#include "platform/MessageBox.h"
#include "report/designer/ui/FR_DsgFileUi.h"
#include "report/engine/core/FR_ClassGlobals.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TfrTemplNewForm::TfrTemplNewForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrTemplNewForm"));
    setFixedSize(330, 240);
    setWindowTitle(frLoadEngineString(53320));
    Label1 = new QLabel(frLoadEngineString(53321), this);
    Label1->setGeometry(8, 8, 150, 16);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 26, 180, 170);
    Label1->setBuddy(Memo1);
    GroupBox1 = new QGroupBox(frLoadEngineString(53322), this);
    GroupBox1->setGeometry(196, 20, 126, 176);
    Image1 = new QLabel(GroupBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 20, 110, 110);
    Image1->setAlignment(Qt::AlignCenter);
    Button1 = new QPushButton(frLoadEngineString(53323), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(24, 140, 78, 25);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setGeometry(82, 206, 240, 28);
    Buttons->button(QDialogButtonBox::Ok)->setText(frLoadEngineString(55000));
    Buttons->button(QDialogButtonBox::Cancel)->setText(frLoadEngineString(55001));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TfrTemplNewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Empties m_picture as well as the label, because Picture() returns the member: clearing only the
// label would hand the previous picture to the next caller.
void TfrTemplNewForm::FormActivate()
{
    Memo1->clear();
    m_picture.Clear();
    Image1->clear();
    Memo1->setFocus();
}

// Cancelling the file dialog leaves the picture chosen earlier in place.
void TfrTemplNewForm::Button1Click()
{
    QString fileName;
    int index = 1;
    if (!frDsgFileDialog(false, frLoadEngineString(55217) + QStringLiteral(" (*.bmp)|*.bmp"), QString(), fileName,
                         index))
        return;
    try {
        // Loads into a local picture first, so a file that fails with an Exception leaves both
        // m_picture and the preview as they were.
        TfrPicture picture;
        picture.LoadFromFile(fileName);
        m_picture = picture;
    } catch (const Exception& e) {
        MessageBoxes::Request r;
        r.caption = frLoadEngineString(55206);
        r.text = e.Message();
        r.icon = MessageBoxes::Icon::Error;
        r.buttons = {MessageBoxes::mrOk};
        r.parent = this;
        MessageBoxes::Show(r);
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(m_picture.Image()));
}

// The empty case is tested apart because splitting an empty string gives a list with one empty
// line, not an empty list. Otherwise each line break separates two entries: "a\n" gives "a" and an
// empty line.
QStringList TfrTemplNewForm::Description() const
{
    const QString text = Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}
