// The designer as its user sees it: the demo grade sheet with a multi-selection and its handles, a band dragged
// with its objects, a dialog page with its controls in the dialog-page window, a cross-tab new and reopened, and a
// band's title under a click of the pencil. The pictures are checked for the handles, the moved objects and what
// is drawn where; with TERVALIS_SHOT_DIR set the screen is also saved there.
#include "report/designer/ui/FR_PageF.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/objects/core/FR_DCtrl.h"
#include "tests/report/designer/ui/DsgShotFixture.h"

#include <QTest>

#include <algorithm>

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

// What the surface shows outside `keep` differs from `before` (the same page without the object): the places.
QList<QPoint> ChangedOutside(const QImage& before, const QImage& after, const QRect& keep)
{
    QList<QPoint> changed;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            if (!keep.contains(x, y) && before.pixel(x, y) != after.pixel(x, y))
                changed.append(QPoint(x, y));
    return changed;
}

// A new cross-tab draws its template cells within its own rectangle and nothing anywhere else, and so again once
// saved and opened.
TEST_F(DesignerShotTest, ACrossTabDrawsWithinItsRectangleNewAndReopened)
{
    report->Pages.Add();
    Open();
    designer->Settings.EditAfterInsert = false;
    designer->SetPageBounds();
    Settle();
    const QImage empty = Surface();
    TfrTBButton* crossButton = nullptr;
    for (size_t i = 0; i < frAddIns().size(); ++i)
        if (frAddIns()[i].ClassName == QLatin1String("TfrCrossView"))
            crossButton = designer->AddInButtons.at(static_cast<int>(i));
    ASSERT_NE(crossButton, nullptr);
    QTest::mouseClick(crossButton, Qt::LeftButton);
    Send(QEvent::MouseMove, {200, 300}, Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, {200, 300}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {200, 300}, Qt::LeftButton, Qt::NoButton);
    TfrView* cross = nullptr;
    for (TfrView* v : designer->Page->Objects())
        if (v->ClassName() == QLatin1String("TfrCrossView"))
            cross = v;
    ASSERT_NE(cross, nullptr);
    const QRect area(cross->Left, cross->Top, cross->Width, cross->Height);
    EXPECT_EQ(area, QRect(200, 300, 348, 94));
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        designer->Document.UnselectAll();
        designer->Surface()->update();
        Settle();
        const QImage shown = Surface();
        // The frame's right and bottom lines lie on the rectangle's right and bottom edges.
        const QList<QPoint> stray = ChangedOutside(empty, shown, area.adjusted(0, 0, 1, 1));
        EXPECT_TRUE(stray.isEmpty()) << stray.size() << " pixels, the first at " << stray.first().x() << ","
                                     << stray.first().y();
        // The cells are drawn: the grand totals' silver inside the rectangle.
        EXPECT_EQ(QColor(shown.pixel(area.left() + 8 + 40, area.top() + 68 + 2)), QColor(0xC0, 0xC0, 0xC0));
        Shot(QStringLiteral("designer_cross_tab_%1").arg(QLatin1String(when)));
    };
    check("new");
    // The template cells are page objects of the view's: they lie where the view shows them.
    TfrView* grand = designer->Page->FindObject(QStringLiteral("GrandRowTotalMemo") + cross->Name);
    ASSERT_NE(grand, nullptr);
    EXPECT_EQ(QRect(grand->Left, grand->Top, grand->Width, grand->Height), QRect(208, 368, 80, 18));

    const QString file = dir.filePath(QStringLiteral("cross.frf"));
    report->SaveTemplateToFile(file);
    designer.reset();
    ASSERT_TRUE(report->LoadTemplateFromFile(file));
    Open();
    designer->SetPageBounds();
    check("reopened");
}

// A click of the pencil on a band's title repaints around the click: the title is drawn again there, not the page
// and its grid dots.
TEST_F(DesignerShotTest, APencilClickOnABandsTitleLeavesTheTitle)
{
    TfrPage* page = report->Pages.Add();
    auto* band = static_cast<TfrBandView*>(frCreateObjectByType(gtBand, QString()));
    band->SetBandType(frbtMasterData);
    band->SetBounds(0, 200, 700, 60);
    band->ParentPage = page;
    page->Add(band);
    band->CreateUniqueName();
    Open();
    designer->Settings.ShowGrid = true;
    designer->SetPageBounds();
    designer->Surface()->update();
    Settle();
    const QImage before = Surface();
    QTest::mouseClick(designer->OB6, Qt::LeftButton);
    const QPoint title(40, 190);
    Send(QEvent::MouseMove, title, Qt::NoButton, Qt::NoButton);
    Settle();
    designer->Surface()->LastPainted = QRegion();
    Send(QEvent::MouseButtonPress, title, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, title, Qt::LeftButton, Qt::NoButton);
    Settle();
    EXPECT_EQ(designer->Page->Objects().size(), 1);
    // What the surface repainted, painted again on its own (a grab of the whole surface would paint everything).
    const QRect repainted = designer->Surface()->LastPainted.boundingRect();
    const QRect tab(0, 182, band->TitleWidth(), 18);
    ASSERT_TRUE(repainted.intersects(tab));
    const QImage after = designer->Surface()->grab(repainted).toImage();
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(repainted.x() + x, repainted.y() + y) != after.pixel(x, y))
                ++changed;
    EXPECT_EQ(changed, 0);
    Shot(QStringLiteral("designer_band_title_after_pencil_click"));
}

}  // namespace
