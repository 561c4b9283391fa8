/*
 * Supplies the Qt dialogs through which the preview asks its questions. frInstallPreviewDialogs
 * puts lambdas into the shared frPreviewDialogs hooks, and the preview window later calls those
 * hooks for a file name or for margins. The search form is run by frRunPreviewSearchForm, which
 * fills it from the caller's values, shows it and copies the answers back. In each case false
 * means cancelled or unavailable, and the caller's values then stay as they were.
 */
#include "report/engine/ui/FR_PreviewDialogs.h"

#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/ui/FR_PreviewForm.h"
#include "report/engine/ui/FR_PrntrQt.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

TfrPreviewSearchForm::TfrPreviewSearchForm(QWidget* parent) : QDialog(parent)
{
    setFixedSize(262, 158);
    Label1 = new QLabel(this);
    Label1->setGeometry(8, 8, 240, 14);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(8, 24, 246, 21);
    Label1->setBuddy(Edit1);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 52, 120, 64);
    CB1 = new QCheckBox(GroupBox1);
    CB1->setGeometry(8, 24, 108, 17);
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setGeometry(134, 52, 120, 64);
    RB1 = new QRadioButton(GroupBox2);
    RB1->setGeometry(8, 20, 108, 17);
    RB1->setChecked(true);
    RB2 = new QRadioButton(GroupBox2);
    RB2->setGeometry(8, 40, 108, 17);
    Button1 = new QPushButton(this);
    Button1->setGeometry(98, 124, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setGeometry(179, 124, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it writes into the labels, boxes and buttons created above.
    Localize();
}

void TfrPreviewSearchForm::Localize()
{
    setWindowTitle(frLoadEngineString(53000));
    Label1->setText(frLoadEngineString(53001));
    GroupBox1->setTitle(frLoadEngineString(53002));
    CB1->setText(frLoadEngineString(53003));
    GroupBox2->setTitle(frLoadEngineString(53004));
    RB1->setText(frLoadEngineString(53005));
    RB2->setText(frLoadEngineString(53006));
    Button1->setText(frLoadEngineString(55000));
    Button2->setText(frLoadEngineString(55001));
}

void TfrPreviewSearchForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The form opens ready for typing: with the old text selected, the first key replaces it.
    Edit1->setFocus();
    Edit1->selectAll();
}

bool frRunPreviewSearchForm(QString& text, bool& caseSensitive, bool& fromFirstPage)
{
    TfrPreviewSearchForm form;
    form.Edit1->setText(text);
    form.CB1->setChecked(caseSensitive);
    if (form.exec() != QDialog::Accepted)
        return false;
    text = form.Edit1->text();
    caseSensitive = form.CB1->isChecked();
    // This flag only goes out. Its value on entry is not shown, since RB1 starts checked in each
    // new form.
    fromFirstPage = form.RB1->isChecked();
    return true;
}

QStringList frQtFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    // Descriptions and masks alternate, and a last part without a partner is dropped.
    // "Pictures|*.bmp;*.png" becomes "Pictures (*.bmp *.png)"; "Report (*.frp)|*.frp" loses its
    // own bracket first, so the masks do not appear twice.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& desc = parts[i];
        QString masks = parts[i + 1];
        masks.replace(u';', u' ');
        result.append(desc.contains(u'(') ? desc.left(desc.indexOf(u'(')).trimmed() + QStringLiteral(" (") + masks +
                                                u')'
                                          : desc + QStringLiteral(" (") + masks + u')');
    }
    return result;
}

void frInstallPreviewDialogs()
{
    // A hook that is already filled is kept, so an application can install its own dialog before
    // this runs.
    if (!frPreviewDialogs.Open)
        frPreviewDialogs.Open = [](const QString& filter, QString& fileName) {
            const QString name = QFileDialog::getOpenFileName(nullptr, QString(), fileName,
                                                              frQtFilters(filter).join(QStringLiteral(";;")));
            if (name.isEmpty())
                return false;
            fileName = name;
            return true;
        };
    if (!frPreviewDialogs.Save)
        frPreviewDialogs.Save = [](const QString& filter, int& filterIndex, QString& fileName) {
            const QStringList filters = frQtFilters(filter);
            // filterIndex counts from 1. An index outside the list gives an empty string here, and
            // no filter is preselected.
            QString selected = filters.value(filterIndex - 1);
            const QString name = QFileDialog::getSaveFileName(nullptr, QString(), fileName,
                                                              filters.join(QStringLiteral(";;")), &selected);
            if (name.isEmpty())
                return false;
            fileName = name;
            // A filter that is not found gives -1 + 1 = 0, which SaveCommand treats like 1, the
            // prepared report.
            filterIndex = static_cast<int>(filters.indexOf(selected)) + 1;
            return true;
        };
    if (!frPreviewDialogs.PageSetup)
        frPreviewDialogs.PageSetup = [](QMargins& margins) {
            // Page setup needs the Qt printer back end; with no printer or another back end the
            // hook answers false.
            auto* qt = frPrinter ? dynamic_cast<TfrQtPrinterBackend*>(frPrinter->Backend()) : nullptr;
            QPrinter* printer = qt ? qt->Printer() : nullptr;
            if (!printer)
                return false;
            // The printer's own margins stay as they were: jobs draw the whole sheet, the report keeps its own.
            const QMarginsF kept = printer->pageLayout().margins(QPageLayout::Millimeter);
            // The margins arrive in hundredths of a millimetre: 1000 becomes 10.0 mm for Qt, and
            // the factor of 100 below turns the choice back.
            printer->setPageMargins(QMarginsF(margins.left(), margins.top(), margins.right(), margins.bottom()) / 100.0,
                                    QPageLayout::Millimeter);
            QPageSetupDialog dialog(printer);
            const bool ok = dialog.exec() == QDialog::Accepted;
            const QMarginsF chosen = printer->pageLayout().margins(QPageLayout::Millimeter) * 100.0;
            // The choice is read before this line and the old margins return after OK and cancel
            // alike.
            printer->setPageMargins(kept, QPageLayout::Millimeter);
            if (ok)
                margins = QMargins(qRound(chosen.left()), qRound(chosen.top()), qRound(chosen.right()),
                                   qRound(chosen.bottom()));
            return ok;
        };
}
