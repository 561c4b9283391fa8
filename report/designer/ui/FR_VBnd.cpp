/*
 * Edits which data source each band has where a column band crosses it. ShowEditor reads the
 * column band's FormatText into Pairs, one entry per listed band, and the controls show the entry
 * at m_row. Moving to another band or changing a control writes back to Pairs alone; FormatText is
 * replaced only after OK.
 */
#include "report/designer/ui/FR_VBnd.h"

#include "platform/MessageBox.h"
#include "report/designer/ui/FR_BndEd.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

TfrVBandEditorForm::TfrVBandEditorForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frVBandEditorForm"));
    setWindowTitle(frDsgText(53485));
    auto* bands = new QGroupBox(frDsgText(53486), this);
    LB1 = new QListWidget(bands);
    LB1->setObjectName(QStringLiteral("LB1"));
    (new QVBoxLayout(bands))->addWidget(LB1);
    auto* source = new QGroupBox(frDsgText(53487), this);
    CB1 = new QComboBox(source);
    CB1->setObjectName(QStringLiteral("CB1"));
    Label1 = new QLabel(frDsgText(53488), source);
    Edit1 = new QLineEdit(QStringLiteral("1"), source);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    auto* sourceLayout = new QVBoxLayout(source);
    sourceLayout->addWidget(CB1);
    sourceLayout->addWidget(Label1);
    sourceLayout->addWidget(Edit1);
    sourceLayout->addStretch(1);
    // StoreChoice must run first: m_row still names the band being left, and ShowBand then moves
    // it and overwrites the controls.
    connect(LB1, &QListWidget::currentRowChanged, this, [this](int row) {
        StoreChoice();
        ShowBand(row);
    });
    connect(CB1, &QComboBox::currentIndexChanged, this, [this] {
        ChoiceChanged();
        StoreChoice();
    });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { StoreChoice(); });
    auto* top = new QHBoxLayout;
    top->addWidget(bands, 1);
    top->addWidget(source, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(ButtonRow());
    resize(420, 260);
}

// The count applies only to the choice at index 1, so its label and field are disabled for the
// others.
void TfrVBandEditorForm::ChoiceChanged()
{
    const bool virtualSource = CB1->currentIndex() == 1;
    Label1->setEnabled(virtualSource);
    Edit1->setEnabled(virtualSource);
}

void TfrVBandEditorForm::ShowBand(int row)
{
    m_row = row;
    if (row < 0 || row >= Pairs.size())
        return;
    // With m_row already on the new band, an unblocked index change would run StoreChoice while
    // Edit1 still holds the previous band's count, and write that count to the new band.
    const QSignalBlocker block(CB1);
    QString count = Edit1->text();
    CB1->setCurrentIndex(TfrBandSourceChoices::IndexOf(m_items, Pairs.at(row).second, count));
    Edit1->setText(count);
    // Called by hand because the blocked signal did not update the enabled state.
    ChoiceChanged();
}

// The range check makes this do nothing while m_row is -1, as it is during the refill in
// ShowEditor.
void TfrVBandEditorForm::StoreChoice()
{
    if (m_row >= 0 && m_row < Pairs.size())
        Pairs[m_row].second = TfrBandSourceChoices::TextOf(m_items, CB1->currentIndex(), Edit1->text());
}

// Cancels without opening when the view is not a band or no page is found. The band's own page
// comes first, then the designer's current one.
int TfrVBandEditorForm::ShowEditor(TfrView* view)
{
    auto* cross = dynamic_cast<TfrBandView*>(view);
    TfrPage* page = cross ? cross->ParentPage : nullptr;
    if (!page && frDesigner)
        page = frDesigner->Page;
    if (!cross || !page)
        return MessageBoxes::mrCancel;
    Pairs.clear();
    m_row = -1;
    // Clearing the list and setting its row would otherwise run the row handler before CB1 has its
    // items.
    LB1->blockSignals(true);
    LB1->clear();
    for (TfrView* object : page->Objects()) {
        auto* band = dynamic_cast<TfrBandView*>(object);
        if (!band || !frCrossEditorListsBand(band->BandType()))
            continue;
        // Pairs and LB1 grow together, so a list row is also the index into Pairs.
        Pairs.append({band->Name, frCrossSourceOf(cross->FormatText, band->Name)});
        LB1->addItem(band->Name + QStringLiteral(": ") + frBandTypeNames.value(band->BandType()));
    }
    if (Pairs.isEmpty()) {
        LB1->blockSignals(false);
        return MessageBoxes::mrCancel;
    }
    m_items = TfrBandSourceChoices::Items();
    {
        const QSignalBlocker block(CB1);
        CB1->clear();
        CB1->addItems(m_items);
    }
    LB1->setCurrentRow(0);
    LB1->blockSignals(false);
    ShowBand(0);
    const int result = Run();
    if (result == MessageBoxes::mrOk) {
        // Takes over what the controls show now, including a count whose editingFinished has not
        // come yet. BeforeChange then has to precede the assignment, while the band still has its
        // old text.
        StoreChoice();
        if (frDesigner)
            frDesigner->BeforeChange();
        cross->FormatText = frCrossSourceText(Pairs);
    }
    return result;
}
