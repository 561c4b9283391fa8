// The editing commands as the user sees them on the demo grade sheet: the inspector filled for a text object with
// the colour selector open, a band's pop-up menu, a row of objects after equal spacing. The pictures are checked;
// with TERVALIS_SHOT_DIR set the screen is also saved there.
#include "report/designer/ui/FR_Color.h"
#include "report/designer/ui/FR_DsgEditUi.h"
#include "report/designer/ui/FR_Insp.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/ui/FR_SpeedButton.h"
#include "tests/report/designer/ui/DsgShotFixture.h"

#include <QMap>
#include <QMenu>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

using DsgEditShotTest = DsgShotTest;
using TestSupport::Settle;
using TestSupport::Shot;

TfrView* FirstOf(TfrPage* page, const std::function<bool(const TfrView*)>& match)
{
    for (TfrView* v : page->Objects())
        if (match(v))
            return v;
    return nullptr;
}

TEST_F(DsgEditShotTest, TheInspectorOfATextObjectWithTheColourSelectorOpen)
{
    ASSERT_TRUE(report->LoadTemplateFromFile(DsgSampleFile("Voti.frf")));
    Open();
    TfrInspForm* insp = designer->Inspector();
    ASSERT_NE(insp, nullptr);
    insp->show();
    insp->setGeometry(designer->geometry().right() - 260, 140, 230, 420);
    TfrView* text = FirstOf(designer->Page, [](const TfrView* v) { return v->ObjectType == gtMemo; });
    ASSERT_NE(text, nullptr);
    const QPoint at(text->Left + 3, text->Top + text->Height / 2);
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    Settle();
    EXPECT_EQ(insp->InspectedObject, text);
    EXPECT_GE(insp->Rows().IndexOf(QStringLiteral("FillColor")), 0);
    auto* clb1 = designer->findChild<TfrSpeedButton*>(QStringLiteral("ClB1"));
    QTest::mouseClick(clb1, Qt::LeftButton);
    auto* colors = designer->findChild<TColorSelector*>();
    ASSERT_NE(colors, nullptr);
    ASSERT_TRUE(colors->isVisible());
    Settle();
    // The selector lies over the page with its sixteen swatches.
    const QImage picture = colors->grab().toImage();
    QSet<QRgb> swatches;
    for (int i = 0; i < 16; ++i) {
        const QPoint centre = colors->Button(i)->geometry().center();
        swatches.insert(picture.pixel(centre));
    }
    EXPECT_GE(swatches.size(), 14);
    Shot(QStringLiteral("inspector_text_colour_selector"));
}

TEST_F(DsgEditShotTest, ABandsPopUpMenu)
{
    ASSERT_TRUE(report->LoadTemplateFromFile(DsgSampleFile("Voti.frf")));
    Open();
    auto* band = static_cast<TfrBandView*>(FirstOf(designer->Page, [](const TfrView* v) {
        return v->ObjectType == gtBand && static_cast<const TfrBandView*>(v)->BandType() == frbtMasterData;
    }));
    ASSERT_NE(band, nullptr);
    const QPoint at(band->Left + 200, band->Top + 3);
    designer->Document.UnselectAll();
    designer->Document.SelectObject(band, true);
    designer->UpdateCommands();
    designer->Popup1->popup(designer->Surface()->mapToGlobal(at));
    Settle();
    EXPECT_TRUE(designer->Popup1->isVisible());
    QList<TfrPopupItem> own;
    band->FillPopupMenu(own);
    EXPECT_EQ(designer->Popup1->actions().size(), 7 + own.size());
    Shot(QStringLiteral("band_popup_menu"));
    designer->Popup1->hide();
}

TEST_F(DsgEditShotTest, ARowOfObjectsAfterEqualSpacing)
{
    ASSERT_TRUE(report->LoadTemplateFromFile(DsgSampleFile("Voti.frf")));
    Open();
    TfrPage* page = designer->Page;
    // The longest row of texts on the sheet, its inner ones pushed out of step first.
    QMap<int, QList<TfrView*>> rows;
    for (TfrView* v : page->Objects())
        if (v->ObjectType == gtMemo)
            rows[v->Top].append(v);
    QList<TfrView*> row;
    for (const QList<TfrView*>& r : rows)
        if (r.size() > row.size())
            row = r;
    ASSERT_GE(row.size(), 3);
    for (int i = 1; i + 1 < row.size(); ++i)
        row[i]->Left -= 6 * i;
    designer->Document.UnselectAll();
    for (TfrView* v : row)
        designer->Document.SelectObject(v, true);
    designer->Document.UpdateSelectionRect();
    designer->RunCommand(QStringLiteral("Align4"));
    Settle();
    QList<TfrView*> sorted = row;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TfrView* a, const TfrView* b) { return a->Left < b->Left; });
    const int step = (sorted.last()->Left - sorted.first()->Left) / (static_cast<int>(sorted.size()) - 1);
    for (int i = 1; i + 1 < sorted.size(); ++i)
        EXPECT_EQ(sorted[i]->Left - sorted[i - 1]->Left, step);
    // Each one is drawn where it now stands, its handle at its corner.
    const QImage image = Surface();
    for (const TfrView* v : row)
        EXPECT_EQ(QColor(image.pixel(v->Left - 2, v->Top - 2)), QColor(Qt::black)) << v->Name.toStdString();
    Shot(QStringLiteral("row_after_equal_spacing"));
}

}  // namespace
