/*
 * Lets the user set a condition and the colours and font style that go with it. FontColor and
 * BackColor hold the colour state, and ShowColors brings the swatches and the two radio buttons
 * into line after each change. The transparent choice is not stored apart: it is simply clNone in
 * BackColor. ShowModal leaves the condition and the style boxes as they were set before the call.
 */
#include "report/designer/ui/FR_Hilit.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/designer/ui/FR_Expr.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// For clNone only the black outline is drawn, over a transparent pixmap.
QIcon HilitSwatch(TColor color)
{
    QPixmap pixmap(24, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    if (color == clNone)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(ColorToQColor(color));
    // A one pixel outline covers one pixel more than the size given, so 23 by 11 reaches the edges
    // of the 24 by 12 pixmap.
    p.drawRect(0, 0, 23, 11);
    return QIcon(pixmap);
}

}  // namespace

TfrHilightForm::TfrHilightForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frHilightForm"));
    setWindowTitle(frDsgText(53520));
    auto* condition = new QGroupBox(frDsgText(53521), this);
    Edit1 = new QLineEdit(condition);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1Btn = frAddEditButton(Edit1, frDsgText(53575), [this] {
        QString text = Edit1->text();
        if (frRunExpressionBuilder(this, text))
            Edit1->setText(text);
    });
    (new QVBoxLayout(condition))->addWidget(Edit1);

    auto* font = new QGroupBox(frDsgText(53522), this);
    SpeedButton1 = new QPushButton(frDsgText(53523), font);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    CB1 = new QCheckBox(frDsgText(53524), font);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB2 = new QCheckBox(frDsgText(53525), font);
    CB2->setObjectName(QStringLiteral("CB2"));
    CB3 = new QCheckBox(frDsgText(53526), font);
    CB3->setObjectName(QStringLiteral("CB3"));
    auto* fontLayout = new QVBoxLayout(font);
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, CB1, CB2, CB3})
        fontLayout->addWidget(w);

    auto* back = new QGroupBox(frDsgText(53527), this);
    SpeedButton2 = new QPushButton(frDsgText(53528), back);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    RB1 = new QRadioButton(frDsgText(53529), back);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(frDsgText(53530), back);
    RB2->setObjectName(QStringLiteral("RB2"));
    auto* backLayout = new QVBoxLayout(back);
    for (QWidget* w : std::initializer_list<QWidget*>{RB1, RB2, SpeedButton2})
        backLayout->addWidget(w);
    backLayout->addStretch(1);
    // Keeps Enter from pressing a colour button that happens to have the focus.
    for (QPushButton* b : {SpeedButton1, SpeedButton2})
        b->setAutoDefault(false);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { ChooseColor(FontColor); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { ChooseColor(BackColor); });
    // The clicked signal comes from the user and not from setChecked, so ShowColors can tick the
    // radio buttons without running these handlers.
    connect(RB1, &QRadioButton::clicked, this, [this] {
        BackColor = clNone;
        ShowColors();
    });
    connect(RB2, &QRadioButton::clicked, this, [this] {
        // BackColor needs a real colour here, or ShowColors would tick RB1 again. After a spell as
        // transparent the earlier colour is gone and white is the start.
        if (BackColor == clNone)
            BackColor = clWhite;
        ShowColors();
    });

    auto* groups = new QHBoxLayout;
    groups->addWidget(font);
    groups->addWidget(back);
    auto* main = new QVBoxLayout(this);
    main->addWidget(condition);
    main->addLayout(groups);
    main->addLayout(ButtonRow());
}

void TfrHilightForm::ShowColors()
{
    SpeedButton1->setIcon(HilitSwatch(FontColor));
    SpeedButton2->setIcon(HilitSwatch(BackColor));
    const bool transparent = BackColor == clNone;
    RB1->setChecked(transparent);
    RB2->setChecked(!transparent);
    SpeedButton2->setEnabled(!transparent);
}

// The reference is to FontColor or BackColor itself, so the field changes on OK and is untouched
// on Cancel.
void TfrHilightForm::ChooseColor(TColor& color)
{
    QColorDialog dialog(color == clNone ? QColor(Qt::white) : ColorToQColor(color), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk)
        return;
    color = QColorToColor(dialog.currentColor());
    ShowColors();
}

int TfrHilightForm::ShowModal()
{
    ShowColors();
    return Run();
}
