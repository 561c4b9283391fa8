/*
 * Edits a chart view's options through a three-tab modal dialog. The constructor builds widgets
 * without captions, Fill sets the captions and loads the values, and Store writes them back after
 * OK. Several widget arrays are tied to the data by index alone: the type buttons to ChartType,
 * the radio buttons to MarksStyle, and the check boxes to a fixed order of flags that Fill and
 * Store must share. frEditChart runs the sequence and wraps Store in the designer's change calls.
 */
#include "report/objects/ui/FR_ChartForm.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassStrings.h"
#include "report/objects/core/FR_Chart.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The position in this table is the ChartType value that Store writes, so entries must not be
// reordered.
const char* const kTypeNames[] = {"Linee", "Aree", "Punti", "Barre", "Barre orizzontali", "Torta"};

// Returns the widget with its own type, so creating, naming and assigning it fit in one
// expression.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
}  // namespace

TfrChartForm::TfrChartForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frChartForm"));
    auto* layout = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    layout->addWidget(Tabs);

    // The page and many widgets below are created without a parent; adding them to a tab or to an
    // installed layout gives them one, and with it an owner that deletes them.
    Tab1 = Named(new QWidget, "Tab1");
    auto* tab1 = new QVBoxLayout(Tab1);
    GroupBox1 = Named(new QGroupBox, "GroupBox1");
    auto* types = new QHBoxLayout(GroupBox1);
    // A button group is exclusive by default, so pressing one checkable type button releases the
    // others.
    auto* typeGroup = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        SB[i] = new QToolButton;
        SB[i]->setObjectName(QStringLiteral("SB%1").arg(i + 1));
        SB[i]->setCheckable(true);
        SB[i]->setText(QString::fromLatin1(kTypeNames[i]));
        SB[i]->setToolTip(QString::fromLatin1(kTypeNames[i]));
        typeGroup->addButton(SB[i], i);
        types->addWidget(SB[i]);
    }
    tab1->addWidget(GroupBox1);
    GroupBox3 = Named(new QGroupBox, "GroupBox3");
    auto* options = new QGridLayout(GroupBox3);
    for (int i = 0; i < 6; ++i) {
        CB[i] = new QCheckBox;
        CB[i]->setObjectName(QStringLiteral("CB%1").arg(i + 1));
        // Fills the grid column by column: boxes 0 to 2 go down the left column and 3 to 5 down
        // the right. Index 4, for example, lands in row 1, column 1.
        options->addWidget(CB[i], i % 3, i / 3);
    }
    tab1->addWidget(GroupBox3);
    Tabs->addTab(Tab1, QString());

    Tab2 = Named(new QWidget, "Tab2");
    auto* tab2 = new QVBoxLayout(Tab2);
    GroupBox2 = Named(new QGroupBox, "GroupBox2");
    auto* names = new QGridLayout(GroupBox2);
    Label1 = Named(new QLabel, "Label1");
    E1 = Named(new QLineEdit, "E1");
    Label2 = Named(new QLabel, "Label2");
    E2 = Named(new QLineEdit, "E2");
    Label1->setBuddy(E1);
    Label2->setBuddy(E2);
    names->addWidget(Label1, 0, 0);
    names->addWidget(E1, 0, 1);
    names->addWidget(Label2, 1, 0);
    names->addWidget(E2, 1, 1);
    tab2->addWidget(GroupBox2);
    GroupBox5 = Named(new QGroupBox, "GroupBox5");
    auto* top = new QGridLayout(GroupBox5);
    Label3 = Named(new QLabel, "Label3");
    E3 = Named(new QLineEdit, "E3");
    Label4 = Named(new QLabel, "Label4");
    E4 = Named(new QLineEdit, "E4");
    Label5 = Named(new QLabel, "Label5");
    Label3->setBuddy(E3);
    Label4->setBuddy(E4);
    top->addWidget(Label3, 0, 0);
    top->addWidget(E3, 0, 1);
    top->addWidget(Label4, 1, 0);
    top->addWidget(E4, 1, 1);
    top->addWidget(Label5, 1, 2);
    tab2->addWidget(GroupBox5);
    Tabs->addTab(Tab2, QString());

    Tab3 = Named(new QWidget, "Tab3");
    auto* tab3 = new QVBoxLayout(Tab3);
    GroupBox4 = Named(new QGroupBox, "GroupBox4");
    auto* marks = new QVBoxLayout(GroupBox4);
    // The buttons become children of GroupBox4 through its layout, which makes them exclusive
    // among themselves.
    for (int i = 0; i < 5; ++i) {
        RB[i] = new QRadioButton;
        RB[i]->setObjectName(QStringLiteral("RB%1").arg(i + 1));
        marks->addWidget(RB[i]);
    }
    tab3->addWidget(GroupBox4);
    Tabs->addTab(Tab3, QString());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = Named(new QPushButton, "Button1");
    Button2 = Named(new QPushButton, "Button2");
    Button1->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    // Both handlers record the outcome in the result property before done ends the dialog;
    // frEditChart goes on only with mrOk.
    connect(Button1, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
        done(MessageBoxes::mrOk);
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        done(MessageBoxes::mrCancel);
    });
}

// Must run before the dialog is shown, because the constructor leaves tabs, groups and buttons
// without text.
void TfrChartForm::Fill(const TfrChartView& view)
{
    // The captions are set each time the editor is shown.
    setWindowTitle(frLoadEngineString(53590));
    Tabs->setTabText(0, frLoadEngineString(53591));
    Tabs->setTabText(1, frLoadEngineString(53592));
    Tabs->setTabText(2, frLoadEngineString(53604));
    GroupBox1->setTitle(frLoadEngineString(53593));
    GroupBox2->setTitle(frLoadEngineString(53594));
    GroupBox3->setTitle(frLoadEngineString(53595));
    GroupBox4->setTitle(frLoadEngineString(53605));
    GroupBox5->setTitle(frLoadEngineString(53611));
    // Caption ids are consecutive, 53596 for the first box up to 53601 for the sixth, in the same
    // order as the flags below.
    for (int i = 0; i < 6; ++i)
        CB[i]->setText(frLoadEngineString(53596 + i));
    Label1->setText(frLoadEngineString(53602));
    Label2->setText(frLoadEngineString(53603));
    Label3->setText(frLoadEngineString(53612));
    Label4->setText(frLoadEngineString(53613));
    Label5->setText(frLoadEngineString(53614));
    // Ids 53606 to 53610 follow the MarksStyle values 0 to 4.
    for (int i = 0; i < 5; ++i)
        RB[i]->setText(frLoadEngineString(53606 + i));
    Button1->setText(frLoadEngineString(55000));
    Button2->setText(frLoadEngineString(55001));

    Tabs->setCurrentIndex(0);
    const TfrChartOptions& o = view.ChartOptions;
    // The bound protects the array. A type of 6 or more leaves no button pressed, and Store then
    // keeps the stored value unless the user picks a type.
    if (o.ChartType < 6)
        SB[o.ChartType]->setChecked(true);
    // An unknown marks style is handled the same way: no radio button is checked and the old value
    // survives OK.
    if (o.MarksStyle < 5)
        RB[o.MarksStyle]->setChecked(true);
    // This order pairs each flag with its box and has to match the assignments from CB[0] to CB[5]
    // in Store.
    const bool flags[] = {o.Dim3D, o.IsSingle, o.ShowLegend, o.ShowAxis, o.ShowMarks, o.Colored};
    for (int i = 0; i < 6; ++i)
        CB[i]->setChecked(flags[i]);
    E1->setText(view.LegendObj);
    E2->setText(view.ValueObj);
    E3->setText(QString::number(o.TopNum));
    E4->setText(view.OthersLabel);
}

// Writes straight into the view, with no validation pass beforehand, so the order of the
// statements decides what is kept when the number fails to convert.
void TfrChartForm::Store(TfrChartView& view) const
{
    TfrChartOptions& o = view.ChartOptions;
    // Writes only for a pressed button, so with none pressed ChartType is left alone.
    for (int i = 0; i < 6; ++i)
        if (SB[i]->isChecked())
            o.ChartType = static_cast<quint8>(i);
    o.Dim3D = CB[0]->isChecked();
    o.IsSingle = CB[1]->isChecked();
    o.ShowLegend = CB[2]->isChecked();
    o.ShowAxis = CB[3]->isChecked();
    o.ShowMarks = CB[4]->isChecked();
    o.Colored = CB[5]->isChecked();
    view.LegendObj = E1->text();
    view.ValueObj = E2->text();
    // With text such as "abc" this throws EConvertError: type, flags and both object names are
    // already new, while TopNum, OthersLabel and MarksStyle keep their old values.
    o.TopNum = StrToInt(E3->text());
    view.OthersLabel = E4->text();
    for (int i = 0; i < 5; ++i)
        if (RB[i]->isChecked())
            o.MarksStyle = static_cast<quint8>(i);
}

// A fresh form is built for each call, so no button state carries over from another chart.
bool frEditChart(TfrChartView& view)
{
    TfrChartForm form;
    form.Fill(view);
    if (ModalRuns::Run(&form) != MessageBoxes::mrOk)
        return false;
    if (frDesigner)
        frDesigner->BeforeChange();
    // The error is caught here so that AfterChange still follows BeforeChange. The result is also
    // true then, because part of the view has already changed.
    try {
        form.Store(view);
    } catch (const EConvertError& e) {
        MessageBoxes::Request request;
        request.caption = frLoadEngineString(55206);
        request.text = e.Message();
        request.icon = MessageBoxes::Icon::Error;
        request.buttons = {MessageBoxes::mrOk};
        MessageBoxes::Show(request);
    }
    if (frDesigner)
        frDesigner->AfterChange();
    return true;
}
