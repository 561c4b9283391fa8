#include "report/designer/ui/FR_BndEd.h"

#include "platform/MessageBox.h"
#include "report/designer/core/FR_EditCore.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

QStringList TfrBandSourceChoices::Items()
{
    QStringList items = {frDsgText(55076), frDsgText(55333)};
    if (frActiveReport) {
        QStringList sources;
        frActiveReport->Dictionary->GetBandDatasourceList(sources);
        items += sources;
    }
    return items;
}

int TfrBandSourceChoices::IndexOf(const QStringList& items, const QString& text, QString& count)
{
    if (frIsVirtualSourceText(text)) {
        count = text;
        return 1;
    }
    const QString alias = frActiveReport ? frActiveReport->Dictionary->GetAliasName(text) : text;
    for (qsizetype i = 2; i < items.size(); ++i)
        if (items.at(i) == alias)
            return int(i);
    return 0;
}

QString TfrBandSourceChoices::TextOf(const QStringList& items, int index, const QString& count)
{
    if (index == 1)
        return count;
    const QString item = index >= 0 && index < items.size() ? items.at(index) : items.value(0);
    return frActiveReport ? frActiveReport->Dictionary->GetRealBandDatasourceName(item) : item;
}

TfrBandEditorForm::TfrBandEditorForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frBandEditorForm"));
    setWindowTitle(frDsgText(53480));
    LB1 = new QListWidget(this);
    LB1->setObjectName(QStringLiteral("LB1"));
    Label2 = new QLabel(frDsgText(53482), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(QStringLiteral("1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2->setBuddy(Edit1);
    connect(LB1, &QListWidget::currentRowChanged, this, [this] { SelectionChanged(); });
    connect(LB1, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto* count = new QHBoxLayout;
    count->addWidget(Label2);
    count->addWidget(Edit1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(LB1, 1);
    main->addLayout(count);
    main->addLayout(ButtonRow());
    resize(280, 300);
}

void TfrBandEditorForm::SelectionChanged()
{
    const bool virtualSource = LB1->currentRow() == 1;
    Label2->setEnabled(virtualSource);
    Edit1->setEnabled(virtualSource);
}

int TfrBandEditorForm::ShowEditor(TfrView* view)
{
    auto* band = dynamic_cast<TfrBandView*>(view);
    if (!band)
        return MessageBoxes::mrCancel;
    const QStringList items = TfrBandSourceChoices::Items();
    LB1->clear();
    LB1->addItems(items);
    QString count = Edit1->text();
    LB1->setCurrentRow(TfrBandSourceChoices::IndexOf(items, band->FormatText, count));
    Edit1->setText(count);
    SelectionChanged();
    const int result = Run();
    if (result == MessageBoxes::mrOk) {
        if (frDesigner)
            frDesigner->BeforeChange();
        band->FormatText = TfrBandSourceChoices::TextOf(items, LB1->currentRow(), Edit1->text());
    }
    return result;
}
