// The designer as its user sees it: the demo grade sheet with a multi-selection and its handles, a band dragged
// with its objects, and a dialog page with its controls in the dialog-page window. The pictures are checked for
// the handles and the moved objects; with TERVALIS_SHOT_DIR set the screen is also saved there.
#include "report/designer/ui/FR_PageF.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/objects/core/FR_DCtrl.h"
#include "tests/report/designer/ui/DsgShotFixture.h"

namespace {

using DesignerShotTest = DsgShotTest;
using TestSupport::Settle;
using TestSupport::Shot;

TEST_F(DesignerShotTest, TheGradeSheetWithAMultiSelection)
{
    ASSERT_TRUE(report->LoadTemplateFromFile(DsgSampleFile("Voti.frf")));
    Open();
    TfrPage* page = designer->Page;
    QList<TfrView*> texts;
    for (TfrView* v : page->Objects())
        if (v->ObjectType == gtMemo && texts.size() < 4)
            texts.append(v);
    ASSERT_GE(texts.size(), 2);
    // Clicks with Shift gather the texts.
    for (int i = 0; i < texts.size(); ++i) {
        const QPoint at(texts[i]->Left + 3, texts[i]->Top + texts[i]->Height / 2);
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, i ? Qt::ShiftModifier : Qt::NoModifier);
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, i ? Qt::ShiftModifier : Qt::NoModifier);
    }
    EXPECT_EQ(designer->Document.SelectionCount(), texts.size());
    EXPECT_TRUE(designer->Document.MultiSelectionValid());
    Settle();
    // Every selected object shows its top-left handle: a white dot in a black square.
    const QImage image = Surface();
    for (const TfrView* v : texts) {
        EXPECT_EQ(QColor(image.pixel(v->Left, v->Top)), QColor(Qt::white)) << v->Name.toStdString();
        EXPECT_EQ(QColor(image.pixel(v->Left - 2, v->Top - 2)), QColor(Qt::black)) << v->Name.toStdString();
    }
    Shot(QStringLiteral("designer_multiselection"));
}

TEST_F(DesignerShotTest, ABandDraggedWithItsObjects)
{
    ASSERT_TRUE(report->LoadTemplateFromFile(DsgSampleFile("Voti.frf")));
    Open();
    TfrPage* page = designer->Page;
    TfrView* band = nullptr;
    for (TfrView* v : page->Objects())
        if (v->ObjectType == gtBand && static_cast<TfrBandView*>(v)->BandType() == frbtMasterData)
            band = v;
    ASSERT_NE(band, nullptr);
    QList<TfrView*> inside;
    QList<int> tops;
    for (TfrView* v : page->Objects())
        if (v->ObjectType != gtBand && v->Top >= band->Top && v->Top + v->Height <= band->Top + band->Height &&
            v->Left >= band->Left && v->Left + v->Width <= band->Left + band->Width)
            inside.append(v), tops.append(v->Top);
    ASSERT_FALSE(inside.isEmpty());
    const int bandTop = band->Top;
    // Pressed on the band where no object lies: its right end.
    const QPoint at(band->Left + band->Width - 3, band->Top + band->Height - 2);
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, at + QPoint(0, 40), Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseMove, at + QPoint(0, 80), Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, at + QPoint(0, 80), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(band->Top, bandTop + 80);
    for (int i = 0; i < inside.size(); ++i)
        EXPECT_EQ(inside[i]->Top, tops[i] + 80) << inside[i]->Name.toStdString();
    Shot(QStringLiteral("designer_band_dragged"));
}

TEST_F(DesignerShotTest, ADialogPageWithItsControlsInItsWindow)
{
    report->Pages.Add();
    TfrPage* dialog = report->Pages.Add();
    dialog->PageType = 1;
    dialog->Caption = QStringLiteral("Stampa delle proposte");
    dialog->Left = 300;
    dialog->Top = 200;
    dialog->Width = 380;
    dialog->Height = 220;
    auto add = [&](TfrStdControl* c, const QString& name, int left, int top) {
        c->Name = name;
        c->Left = left;
        c->Top = top;
        c->ParentPage = dialog;
        dialog->Add(c);
        c->Changed();
        return c;
    };
    auto* label = static_cast<TfrLabelControl*>(add(new TfrLabelControl, QStringLiteral("Label1"), 12, 14));
    label->SetProperty(QStringLiteral("Caption"), QStringLiteral("Classe:"));
    auto* combo = static_cast<TfrComboBoxControl*>(add(new TfrComboBoxControl, QStringLiteral("ComboBox1"), 80, 10));
    combo->Items = QStringList{QStringLiteral("1A"), QStringLiteral("2B")};
    auto* check = static_cast<TfrCheckBoxControl*>(add(new TfrCheckBoxControl, QStringLiteral("CheckBox1"), 12, 50));
    check->Caption = QStringLiteral("Solo promossi");
    auto* ok = static_cast<TfrButtonControl*>(add(new TfrButtonControl, QStringLiteral("Button1"), 180, 140));
    ok->Caption = QStringLiteral("OK");
    for (TfrView* v : dialog->Objects())
        static_cast<TfrStdControl*>(v)->Changed();
    Open();
    designer->SelectPage(1);
    Settle();
    ASSERT_NE(designer->PageForm(), nullptr);
    EXPECT_TRUE(designer->PageForm()->isVisible());
    EXPECT_EQ(designer->Surface()->parentWidget(), designer->PageForm());
    designer->SelectObject(QStringLiteral("Button1"));
    Settle();
    // The button is drawn inside the window's surface, not the page colour there.
    const QImage image = Surface();
    int drawn = 0;
    for (int x = ok->Left + 2; x < ok->Left + ok->Width - 2; ++x)
        if (QColor(image.pixel(x, ok->Top + ok->Height / 2)) != ColorToQColor(dialog->Color))
            ++drawn;
    EXPECT_GT(drawn, 5);
    Shot(QStringLiteral("designer_dialog_page"));
}

}  // namespace
