/*
 * Builds the document options dialog and runs it against the designer's current report. Report
 * data passes through a TfrDocOptValues record: it is filled from the report, shown by SetValues,
 * read back by Values after OK, and handed to frDocOptApply together with a callback that prompts
 * for a password. The dialog itself never touches the report, so Cancel needs no undo. The printer
 * list shares its row numbers with frPrinter->Printers, which lets a row stand directly for a
 * printer index.
 */
#include "report/designer/ui/FR_Dopt.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/ui/CharRefusal.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/ui/FR_PasswForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// A small printer drawn on olive, the olive left out.
QIcon PrinterIcon()
{
    // Paint order matters because the shapes overlap: the grey body covers the lower edge of the
    // top sheet, and the second white sheet is drawn last over the body. A one-pixel outline
    // reaches one pixel past the given size, so the body at 1, 6 with size 13 by 6 covers columns
    // 1 to 14 and rows 6 to 12, inside the 16-pixel square.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(Qt::lightGray);
    p.drawRect(1, 6, 13, 6);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 4);
    return QIcon(pixmap);
}

}  // namespace

TfrDocOptForm::TfrDocOptForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrDocOptForm"));
    setFixedSize(380, 352);
    setWindowTitle(frLoadEngineString(53370));
    TabControl = new QTabWidget(this);
    TabControl->setGeometry(8, 8, 364, 302);

    // The page has no parent until addTab takes ownership of it; the controls inside are owned
    // through their group boxes.
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("General"));
    auto* printer = new QGroupBox(frLoadEngineString(53371), general);
    printer->setGeometry(8, 8, 340, 170);
    LB1 = new QListWidget(printer);
    LB1->setObjectName(QStringLiteral("LB1"));
    LB1->setGeometry(10, 20, 320, 116);
    LB1->setIconSize(QSize(16, 16));
    CB1 = new QCheckBox(frLoadEngineString(53372), printer);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setGeometry(10, 142, 320, 18);
    auto* other = new QGroupBox(frLoadEngineString(53373), general);
    other->setGeometry(8, 184, 340, 76);
    CB2 = new QCheckBox(frLoadEngineString(53374), other);
    CB2->setObjectName(QStringLiteral("CB2"));
    CB2->setGeometry(10, 22, 320, 18);
    CB3 = new QCheckBox(frLoadEngineString(55657), other);
    CB3->setObjectName(QStringLiteral("CB3"));
    CB3->setGeometry(10, 46, 320, 18);
    TabControl->addTab(general, frLoadEngineString(55656));

    auto* document = new QWidget;
    document->setObjectName(QStringLiteral("Documents"));
    auto* attributes = new QGroupBox(frLoadEngineString(55659), document);
    attributes->setGeometry(8, 4, 340, 74);
    // Places a label and its edit on one row and returns the edit. The edit starts where the
    // label's width ends: E6 has its label at 258 with width 40, so the edit runs from 298 to 334
    // within the 340-wide group. The buddy link lets a shortcut in the label text focus the edit.
    auto labelled = [](QWidget* parent, int ident, const char* name, int x, int y, int labelWidth, int width) {
        auto* l = new QLabel(frLoadEngineString(ident), parent);
        l->setGeometry(x, y + 2, labelWidth, 16);
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(x + labelWidth, y, width, 21);
        l->setBuddy(e);
        return e;
    };
    E1 = labelled(attributes, 55660, "E1", 10, 18, 60, 260);
    E2 = labelled(attributes, 55661, "E2", 10, 44, 60, 260);
    auto* version = new QGroupBox(frLoadEngineString(55662), document);
    version->setGeometry(8, 82, 340, 50);
    E3 = labelled(version, 55663, "E3", 6, 20, 40, 36);
    E4 = labelled(version, 55664, "E4", 88, 20, 40, 36);
    E5 = labelled(version, 55665, "E5", 170, 20, 48, 36);
    E6 = labelled(version, 55666, "E6", 258, 20, 40, 36);
    auto* description = new QGroupBox(frLoadEngineString(55667), document);
    description->setGeometry(8, 136, 340, 132);
    auto* comment = new QLabel(frLoadEngineString(55668), description);
    comment->setGeometry(10, 18, 100, 16);
    M1 = new QPlainTextEdit(description);
    M1->setObjectName(QStringLiteral("M1"));
    M1->setGeometry(10, 36, 320, 54);
    comment->setBuddy(M1);
    auto* created = new QLabel(frLoadEngineString(55670), description);
    created->setGeometry(10, 94, 80, 16);
    LM1 = new QLabel(description);
    LM1->setObjectName(QStringLiteral("LM1"));
    LM1->setGeometry(94, 94, 236, 16);
    auto* changed = new QLabel(frLoadEngineString(55669), description);
    changed->setGeometry(10, 110, 80, 16);
    LM2 = new QLabel(description);
    LM2->setObjectName(QStringLiteral("LM2"));
    LM2->setGeometry(94, 110, 236, 16);
    TabControl->addTab(document, frLoadEngineString(55658));

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setGeometry(132, 318, 240, 28);
    Buttons->button(QDialogButtonBox::Ok)->setText(frLoadEngineString(55000));
    Buttons->button(QDialogButtonBox::Cancel)->setText(frLoadEngineString(55001));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Without a printer object the list stays empty and has no current row, a case Values handles.
    if (frPrinter) {
        const QIcon icon = PrinterIcon();
        for (const QString& name : frPrinter->Printers)
            new QListWidgetItem(icon, name, LB1);
        LB1->setCurrentRow(frPrinter->PrinterIndex);
    }
}

// Call this after the constructor has filled the list, since the printer index is checked against
// the row count.
void TfrDocOptForm::SetValues(const TfrDocOptValues& v)
{
    CB1->setChecked(v.SelectPrinterOnLoad);
    CB2->setChecked(v.DoublePass);
    CB3->setChecked(v.Protected);
    M1->setPlainText(v.Comment);
    E1->setText(v.Name);
    E2->setText(v.Author);
    E3->setText(v.Major);
    E4->setText(v.Minor);
    E5->setText(v.Release);
    E6->setText(v.Build);
    LM1->setText(v.Created);
    LM2->setText(v.Changed);
    // An index outside the list keeps the row chosen by the constructor: with three printers, 0 to
    // 2 are taken, while -1 or 3 changes nothing.
    if (v.PrinterIndex >= 0 && v.PrinterIndex < LB1->count())
        LB1->setCurrentRow(v.PrinterIndex);
}

// Starts from a fresh record, so a field added to TfrDocOptValues has to be handled both here and
// in SetValues, or OK would pass on its default instead of the report's value.
TfrDocOptValues TfrDocOptForm::Values() const
{
    TfrDocOptValues v;
    v.SelectPrinterOnLoad = CB1->isChecked();
    v.DoublePass = CB2->isChecked();
    v.Protected = CB3->isChecked();
    v.Comment = M1->toPlainText();
    v.Name = E1->text();
    v.Author = E2->text();
    v.Major = E3->text();
    v.Minor = E4->text();
    v.Release = E5->text();
    v.Build = E6->text();
    v.Created = LM1->text();
    v.Changed = LM2->text();
    // With no row selected, the index falls back to the printer object's current one, or to 0 when
    // there is no printer object.
    v.PrinterIndex = LB1->currentRow() >= 0 ? LB1->currentRow() : (frPrinter ? frPrinter->PrinterIndex : 0);
    return v;
}

// Returns true once OK has been processed, and false when there is no report or the dialog is
// cancelled.
bool frDsgReportOptions(TfrDesignerForm& designer)
{
    TfrReport* report = designer.Report();
    if (!report)
        return false;
    TfrDocOptForm form(&designer);
    TfrDocOptValues values;
    frDocOptFill(*report, values);
    form.SetValues(values);
    CharRefusal::Guard(&form);
    // 1 is QDialog::Accepted, the result of the OK button's accept.
    if (ModalRuns::Run(&form) != 1)
        return false;
    values = form.Values();
    // OK marks the report as modified without comparing old and new values.
    designer.SetModified(true);
    // One password form: the confirmation reuses it with its second label as the prompt.
    TfrPasswForm passw(&designer);
    // The callback holds passw by reference, so the form has to outlive this call. On a cancelled
    // prompt it returns false and leaves text untouched.
    frDocOptApply(*report, values, [&passw](QString& text, bool confirm) {
        if (confirm)
            passw.PrepareConfirmation();
        if (passw.ShowModal() != MessageBoxes::mrOk)
            return false;
        text = passw.E1->text();
        return true;
    });
    form.CB3->setChecked(values.Protected);
    // A negative page index means there is no page to select again.
    if (designer.CurPage() >= 0)
        designer.SelectPage(designer.CurPage());
    return true;
}
