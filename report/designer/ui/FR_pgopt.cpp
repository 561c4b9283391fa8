/*
 * Shows a page's options in a tabbed dialog and writes the edited values back to the page. The
 * constructor builds the controls and fills the paper and bin lists from frPrinter; SetValues and
 * Values then carry a TfrPageOptValues in and out. frDsgPageOptions drives the exchange: fill the
 * values from the page, show them, run the dialog, apply the result, then mark the report
 * modified. Numbers travel as text, so a bad entry is found when they are applied, and the field's
 * object name leads back to its label for the message.
 */
#include "report/designer/ui/FR_pgopt.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Prntr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// A sheet with lines of text, upright or lying.
QPixmap SheetPicture(bool landscape)
{
    // Both shapes fit the 48 by 48 labels that show them, which share one place in the form.
    const QSize size = landscape ? QSize(48, 34) : QSize(34, 48);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // The one-pixel pen adds a pixel to the right and below the given size, so the outline is
    // drawn one smaller to stay inside the pixmap.
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    // Lines stand 5 apart from y = 6: eight on the upright sheet (6 to 41), five on the lying one
    // (6 to 26).
    for (int y = 6; y < size.height() - 4; y += 5)
        p.drawLine(5, y, size.width() - 6, y);
    return pixmap;
}

// The object name and the buddy are both used later: frDsgPageOptions finds a rejected field by
// its name, then the caption to report by the label whose buddy it is. A field made without them
// would be reported by its bare name.
QLineEdit* Field(QWidget* parent, const char* name, QLabel* label, int x, int y)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, 80, 21);
    label->setBuddy(e);
    return e;
}

}  // namespace

TfrPgoptForm::TfrPgoptForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrPgoptForm"));
    setFixedSize(386, 318);
    setWindowTitle(frLoadEngineString(53390));
    TabControl = new QTabWidget(this);
    TabControl->setGeometry(8, 8, 370, 266);

    auto* paper = new QWidget;
    auto* orientation = new QGroupBox(frLoadEngineString(53392), paper);
    // Tall enough for the upright sheet below the group's caption.
    orientation->setGeometry(8, 8, 346, 70);
    RB1 = new QRadioButton(frLoadEngineString(53393), orientation);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB1->setGeometry(70, 21, 150, 18);
    RB2 = new QRadioButton(frLoadEngineString(53394), orientation);
    RB2->setObjectName(QStringLiteral("RB2"));
    RB2->setGeometry(70, 43, 150, 18);
    ImgPortrait = new QLabel(orientation);
    ImgPortrait->setGeometry(12, 18, 48, 48);
    ImgPortrait->setPixmap(SheetPicture(false));
    ImgLandscape = new QLabel(orientation);
    ImgLandscape->setGeometry(12, 18, 48, 48);
    ImgLandscape->setPixmap(SheetPicture(true));
    auto* size = new QGroupBox(frLoadEngineString(53395), paper);
    size->setGeometry(8, 84, 346, 120);
    ComB1 = new QComboBox(size);
    ComB1->setObjectName(QStringLiteral("ComB1"));
    ComB1->setGeometry(10, 20, 326, 22);
    ComB1->view()->setMinimumWidth(200);
    Label1 = new QLabel(frLoadEngineString(53396), size);
    Label1->setGeometry(10, 52, 120, 16);
    E1 = Field(size, "E1", Label1, 140, 50);
    Label2 = new QLabel(frLoadEngineString(53397), size);
    Label2->setGeometry(10, 80, 120, 16);
    E2 = Field(size, "E2", Label2, 140, 78);
    CB2 = new QCheckBox(frLoadEngineString(53413), paper);
    CB2->setObjectName(QStringLiteral("CB2"));
    CB2->setGeometry(10, 212, 300, 18);
    TabControl->addTab(paper, frLoadEngineString(53391));

    auto* margins = new QWidget;
    auto* box = new QGroupBox(frLoadEngineString(53399), margins);
    box->setGeometry(8, 8, 346, 120);
    // Caption ids and object names run parallel to edits and marginLabels, so a change of order
    // has to be made in all of them.
    const std::pair<int, const char*> labels[] = {{53400, "E3"}, {53401, "E4"}, {53402, "E5"}, {53403, "E6"}};
    QLineEdit** edits[] = {&E3, &E4, &E5, &E6};
    QLabel* marginLabels[4];
    // The widest caption is measured first, with 80 as the minimum, so that both columns of labels
    // can share one width.
    int labelWidth = 80;
    for (int i = 0; i < 4; ++i) {
        marginLabels[i] = new QLabel(frLoadEngineString(labels[i].first), box);
        labelWidth = std::max(labelWidth, marginLabels[i]->sizeHint().width());
    }
    // Each label as wide as the widest one needs in the dialog's font; its box takes the rest of the column.
    const int column = 166;
    // The four fields form a 2 by 2 grid: i = 0 and 1 give x 10 and 176 in the row at y 22, i = 2
    // and 3 the same in the row at y 52. A label width of 80 leaves an edit 78 wide; from 118 on
    // it stays at the minimum of 40.
    for (int i = 0; i < 4; ++i) {
        const int x = i % 2 ? 176 : 10, y = i / 2 ? 52 : 22;
        marginLabels[i]->setGeometry(x, y + 2, labelWidth, 16);
        *edits[i] = Field(box, labels[i].second, marginLabels[i], x + labelWidth + 2, y);
        (*edits[i])->resize(std::clamp(column - labelWidth - 8, 40, 80), 21);
    }
    CB5 = new QCheckBox(frLoadEngineString(53404), box);
    CB5->setObjectName(QStringLiteral("CB5"));
    CB5->setGeometry(10, 88, 320, 18);
    TabControl->addTab(margins, frLoadEngineString(53398));

    auto* options = new QWidget;
    auto* other = new QGroupBox(frLoadEngineString(53406), options);
    other->setGeometry(8, 8, 346, 50);
    CB1 = new QCheckBox(frLoadEngineString(53407), other);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setGeometry(10, 22, 320, 18);
    auto* columns = new QGroupBox(frLoadEngineString(53408), options);
    columns->setGeometry(8, 64, 346, 86);
    auto* count = new QLabel(frLoadEngineString(53409), columns);
    count->setGeometry(10, 24, 150, 16);
    Edit1 = Field(columns, "Edit1", count, 170, 22);
    Edit1->setFixedWidth(50);
    SB1 = new QToolButton(columns);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB1->setArrowType(Qt::UpArrow);
    SB1->setGeometry(222, 22, 16, 11);
    SB2 = new QToolButton(columns);
    SB2->setObjectName(QStringLiteral("SB2"));
    SB2->setArrowType(Qt::DownArrow);
    SB2->setGeometry(222, 33, 16, 10);
    auto* gap = new QLabel(frLoadEngineString(53410), columns);
    gap->setGeometry(10, 54, 150, 16);
    E7 = Field(columns, "E7", gap, 170, 52);
    TabControl->addTab(options, frLoadEngineString(53405));

    auto* source = new QWidget;
    auto* bins = new QGroupBox(frLoadEngineString(53412), source);
    bins->setGeometry(8, 8, 346, 220);
    BinList = new QListWidget(bins);
    BinList->setObjectName(QStringLiteral("BinList"));
    BinList->setGeometry(10, 20, 326, 190);
    TabControl->addTab(source, frLoadEngineString(53411));

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setGeometry(138, 282, 240, 28);
    Buttons->button(QDialogButtonBox::Ok)->setText(frLoadEngineString(55000));
    Buttons->button(QDialogButtonBox::Cancel)->setText(frLoadEngineString(55001));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The two radio buttons share a parent and exclude each other, so choosing either one toggles
    // RB1 and one connection is enough.
    connect(RB1, &QRadioButton::toggled, this, [this] { ShowOrientation(); });
    connect(ComB1, &QComboBox::currentIndexChanged, this, [this] { ComB1Click(); });
    // Text that is not a number counts as 0 here: the up button turns it into 1, the down button
    // into 0. The down button also stops at 0.
    connect(SB1, &QToolButton::clicked, this, [this] { Edit1->setText(QString::number(Edit1->text().toInt() + 1)); });
    connect(SB2, &QToolButton::clicked, this,
            [this] { Edit1->setText(QString::number(std::max(0, Edit1->text().toInt() - 1))); });

    // Rows are added in the printer's order because the row number later serves as the index into
    // PaperSizes and Bins. Sorting either list would select the wrong codes. Without a printer
    // both lists stay empty.
    if (frPrinter) {
        ComB1->addItems(frPrinter->PaperNames);
        BinList->addItems(frPrinter->BinNames);
    }
    RB1->setChecked(true);
    ShowOrientation();
    // An empty paper list sends no index change, so without this call the size fields would stay
    // enabled when there is no printer.
    ComB1Click();
}

void TfrPgoptForm::ShowOrientation()
{
    ImgPortrait->setVisible(RB1->isChecked());
    ImgLandscape->setVisible(!RB1->isChecked());
}

void TfrPgoptForm::ComB1Click()
{
    const int index = ComB1->currentIndex();
    // The row is checked against PaperSizes before it is used, since the index is -1 when nothing
    // is selected.
    const bool custom = frPrinter && index >= 0 && index < static_cast<int>(frPrinter->PaperSizes.size()) &&
                        frPrinter->PaperSizes[index] == 256;
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, E1, E2})
        w->setEnabled(custom);
}

void TfrPgoptForm::SetValues(const TfrPageOptValues& v)
{
    CB1->setChecked(v.PrintToPrevPage);
    CB5->setChecked(v.StretchToPrintArea);
    CB2->setChecked(v.UnlimitedHeight);
    (v.Landscape ? RB2 : RB1)->setChecked(true);
    // The paper is chosen through its row in the printer's list; without a printer the code in
    // v.PaperSize is not shown anywhere.
    if (frPrinter)
        ComB1->setCurrentIndex(frPrinter->IndexOfPaperSize(v.PaperSize));
    E1->setText(v.Width);
    E2->setText(v.Height);
    // 0xFFFF is looked up as -1, the value that Values() gives when no bin row is selected.
    if (frPrinter)
        BinList->setCurrentRow(frPrinter->IndexOfBin(v.Bin == 0xFFFF ? -1 : v.Bin));
    E3->setText(v.Left);
    E4->setText(v.Top);
    E5->setText(v.Right);
    E6->setText(v.Bottom);
    E7->setText(v.ColumnGap);
    Edit1->setText(v.Columns);
    // Qt sends no signal when a control is set to the state it already has, so the pictures and
    // size fields are brought into line explicitly.
    ShowOrientation();
    ComB1Click();
}

TfrPageOptValues TfrPgoptForm::Values() const
{
    TfrPageOptValues v;
    v.PrintToPrevPage = CB1->isChecked();
    v.StretchToPrintArea = CB5->isChecked();
    v.UnlimitedHeight = CB2->isChecked();
    v.Landscape = !RB1->isChecked();
    const int paper = ComB1->currentIndex();
    // With no printer or no valid row, the paper code falls back to 9, whatever code SetValues was
    // given.
    v.PaperSize = frPrinter && paper >= 0 && paper < static_cast<int>(frPrinter->PaperSizes.size())
                      ? frPrinter->PaperSizes[paper]
                      : 9;
    v.Width = E1->text();
    v.Height = E2->text();
    v.Left = E3->text();
    v.Top = E4->text();
    v.Right = E5->text();
    v.Bottom = E6->text();
    v.ColumnGap = E7->text();
    v.Columns = Edit1->text();
    const int bin = BinList->currentRow();
    v.Bin = frPrinter && bin >= 0 && bin < static_cast<int>(frPrinter->Bins.size()) ? frPrinter->Bins[bin] : -1;
    return v;
}

// With no current page this returns false and no dialog appears.
bool frDsgPageOptions(TfrDesignerForm& designer)
{
    return designer.Page && frDsgPageOptions(designer, *designer.Page);
}

bool frDsgPageOptions(TfrDesignerForm& designer, TfrPage& target)
{
    TfrPage* page = &target;
    TfrPgoptForm form(&designer);
    TfrPageOptValues values;
    // The unlimited height comes from the designer's settings, not from the page, and goes back
    // there after a successful apply.
    frPageOptFill(*page, designer.Settings.UnlimitedHeight, values);
    form.SetValues(values);
    // The restriction is tested after the dialog has run, so the options can still be looked at;
    // with drNoPageEdit set, OK has the same effect as Cancel.
    if (ModalRuns::Run(&form) != 1 || (frDesignerRestrictions & drNoPageEdit))
        return false;
    QString wrong;
    // Works on a copy, so a rejected entry leaves the designer's setting as it was.
    bool unlimited = designer.Settings.UnlimitedHeight;
    if (!frPageOptApply(*page, form.Values(), unlimited, wrong)) {
        // Nothing was changed: the user sees which entry is not a number.
        const QWidget* field = form.findChild<QWidget*>(wrong);
        // Searches for the label whose buddy is the rejected field; it stays null when the name
        // matches no widget.
        const QLabel* label = nullptr;
        for (const QLabel* l : form.findChildren<QLabel*>())
            if (field && l->buddy() == field)
                label = l;
        MessageBoxes::Request r;
        r.caption = frLoadEngineString(55206);
        // The ampersand that marks the shortcut key is taken out of the caption. Without a label,
        // the field's object name is shown instead.
        r.text = QStringLiteral("Valore non valido in \"%1\"").arg(label ? label->text().remove(u'&') : wrong);
        r.icon = MessageBoxes::Icon::Error;
        r.buttons = {MessageBoxes::mrOk};
        r.parent = &designer;
        MessageBoxes::Show(r);
        return false;
    }
    designer.SetModified(true);
    designer.Settings.UnlimitedHeight = unlimited;
    // The page is selected again only if it is the one on show; for a page still being added the
    // designer's selection is left alone.
    if (page == designer.Page)
        designer.SelectPage(designer.CurPage());
    return true;
}
