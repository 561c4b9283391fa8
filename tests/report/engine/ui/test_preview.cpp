// The preview: layout arithmetic on an 800 x 600 page box with A4 pages of the virtual printer, the window's keys,
// wheel and hyperlinks, save through a recording filter, and a screenshot of a built report.
#include "../core/RecordingFilter.h"
#include "platform/Canvas.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/ui/FR_Preview.h"
#include "report/engine/ui/FR_PreviewDialogs.h"
#include "report/engine/ui/FR_PreviewForm.h"
#include "report/engine/ui/FR_PreviewLayout.h"

#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PreviewTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        frResetLastPreviewZoom();
        report = new TfrReport;
        report->ModalPreview = false;
        report->ShowProgress = false;
        frActiveReport = report;
    }
    void TearDown() override
    {
        delete form;
        delete report;
        frPreviewDialogs = {};
        frClearRegistries();
        frEngineStop();
    }
    // Pages of A4 paper, each with a text "Pagina <n>" and the extra texts given.
    void AddPages(int count, const QStringList& extra = {}, int size = 9, int width = 0, int height = 0)
    {
        for (int n = 1; n <= count; ++n) {
            TfrEMFPages& pages = *report->EMFPages;
            TfrPage paper(size, width, height, -1, 0);
            pages.Add(&paper);
            TfrEMFPage& record = pages[pages.Count() - 1];
            record.Page = std::make_unique<TfrPage>(size, width, height, -1, 0);
            int top = 40;
            for (const QString& text : QStringList{QStringLiteral("Pagina %1").arg(n)} + extra) {
                auto* memo = new TfrMemoView;
                memo->Name = QStringLiteral("Memo%1").arg(top);
                memo->Memo = QStringList{text};
                memo->SetBounds(40, top, 400, 20);
                record.Page->Add(memo);
                top += 30;
            }
            pages.StorePage(pages.Count() - 1);
            record.Page.reset();
        }
    }
    void Show(int w = 800, int h = 600)
    {
        form = new TfrPreviewForm;
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->ShowReport(report);
        // The page box is w x h.
        form->resize(w + 16, h + 18 + 33);
        QCoreApplication::processEvents();
        ASSERT_EQ(form->PBox->size(), QSize(w, h));
    }
    TfrReport* report = nullptr;
    TfrPreviewForm* form = nullptr;
};

}  // namespace

TEST_F(PreviewTest, LayoutOnAnA4BoxOf800x600)
{
    AddPages(12);
    Show();
    struct Case {
        int tag;
        const char* zoom;
        int perRow;
    };
    const Case cases[] = {{1, "103%", 1}, {2, "54%", 1}, {3, "51%", 2}, {50, "50%", 2}, {25, "25%", 3}, {100, "100%", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        form->SetZoom(c.tag);
        EXPECT_EQ(form->ZoomBtn->Caption(), QString::fromLatin1(c.zoom));
        EXPECT_EQ(form->Layout().PagesPerRow, c.perRow);
        EXPECT_EQ(frLastPreviewZoom, c.tag <= 3 ? static_cast<TfrPreviewZoom>(c.tag) : pzDefault);
        const TfrEMFPage& last = (*form->Pages())[11];
        const int bottom = last.PreviewRect.top() + last.PreviewRect.height();
        EXPECT_EQ(form->VScrollBar->maximum(), bottom - 600 + 10);
    }
    // At 100 % one centred page per row, the width fitting the box: no horizontal scrolling.
    const QRect first = (*form->Pages())[0].PreviewRect;
    EXPECT_EQ(first.left(), (800 - first.width()) / 2);
    EXPECT_EQ(form->HScrollBar->maximum(), 0);
    EXPECT_FALSE(form->HScrollBar->isEnabled());
    // The current page follows the vertical position.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Pagina 1/12"));
    const QRect third = (*form->Pages())[2].PreviewRect;
    form->VScrollBar->setValue(third.top() - 10);
    EXPECT_EQ(form->CurrentPage(), 3);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Pagina 3/12"));
    // At 200 % the page is wider than the box.
    form->SetZoom(200);
    EXPECT_EQ(form->HScrollBar->maximum(), (*form->Pages())[0].PreviewRect.right() + 1 - 800 + 10);
    EXPECT_EQ(form->CurrentPage(), 3);
}

TEST_F(PreviewTest, KeysAndWheel)
{
    AddPages(5);
    Show();
    QScrollBar* v = form->VScrollBar;
    QScrollBar* h = form->HScrollBar;
    form->SetZoom(200);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int v, h, page;  // -1: unchecked
    };
    const int top3 = (*form->Pages())[2].PreviewRect.top() - 10;
    const int top5 = std::min((*form->Pages())[4].PreviewRect.top() - 10, v->maximum());
    const Case cases[] = {
        {Qt::Key_Down, {}, 10, 0, 1},         {Qt::Key_Down, {}, 20, 0, 1},     {Qt::Key_Up, {}, 10, 0, 1},
        {Qt::Key_Right, {}, 10, 10, 1},       {Qt::Key_Left, {}, 10, 0, 1},     {Qt::Key_PageDown, {}, 210, 0, 1},
        {Qt::Key_PageUp, {}, 10, 0, 1},       {Qt::Key_PageDown, Qt::ControlModifier, -1, 0, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, top3, 0, 3}, {Qt::Key_PageUp, Qt::ControlModifier, -1, 0, 2},
        {Qt::Key_End, Qt::ControlModifier, top5, 0, 5},     {Qt::Key_Home, Qt::ControlModifier, 0, 0, 1},
        {Qt::Key_Home, {}, 0, 0, 1},          {Qt::Key_P, Qt::ControlModifier, 0, 0, 1},  // no printer: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QTest::toString(c.key));
        QTest::keyClick(form->ScrollBox1, c.key, c.mods);
        if (c.v >= 0) {
            EXPECT_EQ(v->value(), c.v);
        }
        EXPECT_EQ(h->value(), c.h);
        EXPECT_EQ(form->CurrentPage(), c.page);
    }
    // The wheel: a notch moves SmallChange x steps; touchpad deltas add up to a notch.
    v->setValue(100);
    form->WheelSteps(-120);
    EXPECT_EQ(v->value(), 110);
    form->WheelSteps(-60);
    EXPECT_EQ(v->value(), 110);
    form->WheelSteps(-60);
    EXPECT_EQ(v->value(), 120);
    form->WheelStepCount = 3;
    form->WheelSteps(120);
    EXPECT_EQ(v->value(), 90);
    // Esc closes.
    QTest::keyClick(form->ScrollBox1, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PreviewTest, Hyperlinks)
{
    AddPages(10);
    Show();
    form->SetZoom(2);
    struct Case {
        const char* text;
        bool followed;
        int page;
    };
    const Case cases[] = {{"@3", true, 3}, {"@0", true, 1}, {"@-3", true, 1}, {"@99", false, 1},
                          {"@", false, 1}, {"@x", false, 1}, {"vai @5", true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        form->SetCurrentPage(1);
        EXPECT_EQ(form->FollowLink(QString::fromLatin1(c.text)), c.followed);
        EXPECT_EQ(form->CurrentPage(), c.page);
    }
}

TEST_F(PreviewTest, SaveOffersFiltersAndExports)
{
    AddPages(3);
    Show();
    TfrRecordingFilter filter;
    filter.Default = true;
    int index = 0;
    EXPECT_EQ(frPreviewSaveFilter(&index),
              QStringLiteral("Archivio report (*.frp)|*.frp|Registro (*.rec)|*.rec"));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(frQtFilters(frPreviewSaveFilter()),
              (QStringList{"Archivio report (*.frp)", "Registro (*.rec)"}));
    QTemporaryDir dir;
    int offered = 0;
    frPreviewDialogs.Save = [&](const QString&, int& i, QString& name) {
        offered = i;
        name = dir.filePath(QStringLiteral("voti.txt"));
        return true;
    };
    QTest::keyClick(form->ScrollBox1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(offered, 2);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("voti.rec"))));
    EXPECT_EQ(filter.calls.filter(QStringLiteral("BeginPage")).size(), 3);
    EXPECT_EQ(form->PageCount(), 3);
    EXPECT_EQ(report->EMFPages->Count(), 0);

    // The prepared report, then loaded back; a damaged file changes nothing.
    frPreviewDialogs.Save = [&](const QString&, int& i, QString& name) {
        i = 1;
        name = dir.filePath(QStringLiteral("voti"));
        return true;
    };
    form->SaveCommand();
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("voti.frp"))));
    {
        QFile bad(dir.filePath(QStringLiteral("rotto.frp")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("\x19garbage");
    }
    form->LoadPreparedFile(dir.filePath(QStringLiteral("rotto.frp")));
    EXPECT_EQ(form->PageCount(), 3);
    EXPECT_FALSE(report->LastErrorText.isEmpty());
    form->SetCurrentPage(2);
    form->LoadPreparedFile(dir.filePath(QStringLiteral("voti.frp")));
    EXPECT_EQ(form->PageCount(), 3);
    EXPECT_EQ(form->CurrentPage(), 1);
}

TEST_F(PreviewTest, SearchFindsAndInverts)
{
    AddPages(4, {QStringLiteral("media ABC"), QStringLiteral("voto aBc")});
    Show();
    form->SetZoom(1);
    frPreviewDialogs.Find = [](QString& text, bool& cs, bool& first) {
        text = QStringLiteral("abc");
        cs = false;
        first = true;
        return true;
    };
    QTest::keyClick(form->ScrollBox1, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(form->FoundShown());
    EXPECT_EQ(form->Search().Page, 0);
    const QRect first = form->Search().FoundRect;
    QTest::keyClick(form->ScrollBox1, Qt::Key_F3);
    EXPECT_EQ(form->Search().Page, 0);
    EXPECT_GT(form->Search().FoundRect.top(), first.top());
    QTest::keyClick(form->ScrollBox1, Qt::Key_F3);
    EXPECT_EQ(form->CurrentPage(), 2);
    const QImage shot = form->grab().toImage();
    shot.save(QStringLiteral("preview-search.png"));
    // Scrolling takes the inversion away.
    QTest::keyClick(form->ScrollBox1, Qt::Key_Down);
    EXPECT_FALSE(form->FoundShown());
}

TEST_F(PreviewTest, ControlHoldsThePagesAndHidesHelpAndExit)
{
    AddPages(3);
    TfrPreview control;
    control.resize(600, 500);
    QList<int> changed;
    control.OnPageChanged = [&](TfrPreview*, int page) { changed.append(page); };
    control.SetShowToolbar(true);
    report->Preview = &control;
    frInstallPreview();
    report->ShowPreparedReport();
    control.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(report->EMFPages->Count(), 0);
    EXPECT_EQ(control.Window()->PageCount(), 3);
    EXPECT_FALSE(control.Window()->HelpBtn->isVisibleTo(&control));
    EXPECT_FALSE(control.Window()->ExitBtn->isVisibleTo(&control));
    EXPECT_TRUE(control.Window()->FindBtn->isVisibleTo(&control));
    EXPECT_FALSE(changed.isEmpty());
    control.Disconnect();
    EXPECT_EQ(report->EMFPages->Count(), 3);
    report->Preview = nullptr;
    frPreviewHook = {};
}

TEST_F(PreviewTest, ScreenshotsOfAListReport)
{
    QStringList rows;
    for (int i = 1; i <= 30; ++i)
        rows.append(QStringLiteral("%1. Alunno %1 — voto %2").arg(i).arg(5 + i % 5));
    AddPages(3, rows.mid(0, 25));
    Show(1000, 700);
    form->SetZoom(1);
    form->grab().save(QStringLiteral("preview-pagewidth.png"));
    form->SetZoom(3);
    form->grab().save(QStringLiteral("preview-twopages.png"));
    EXPECT_LE(form->LoadedPages(), 4);
}
