// The preview: layout arithmetic on an 800 x 600 page box with A4 pages of the virtual printer, the window's keys,
// wheel, dragging, menus and hyperlinks, save through a recording filter, printing and page setup on a recording
// print system, the help button, the preview control, and screenshots of a built list report.
#include "../core/RecordingFilter.h"
#include "platform/Canvas.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "tests/support/NullDesigner.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassPrint.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBSet.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/core/FR_PrntrRecord.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/ui/FR_Preview.h"
#include "report/engine/ui/FR_PreviewDialogs.h"
#include "report/engine/ui/FR_PreviewForm.h"
#include "report/engine/ui/FR_PreviewLayout.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Drives the preview window and the embeddable preview control through keys, mouse events and
// direct commands, and checks zoom, scrolling, pages and exports by numbers. AddPages, AddUrlPage
// or BuildList fill the report's page list first; Show then opens the window, which takes the
// pages over and leaves the report's list empty. Dialogs, message boxes, the designer and printers
// are reached through global hooks that tests replace with recording functions, and the fixtures
// clear them after each test. Current page numbers start at 1, list indexes at 0.
class PreviewTest : public testing::Test {
protected:
    // The zoom mode is remembered between windows in a global, so it is reset to give the tests
    // the same start. ModalPreview is off because a modal preview would not return to the test
    // before the window is closed.
    void SetUp() override
    {
        frEngineStart();
        frResetLastPreviewZoom();
        owner.setObjectName(QStringLiteral("fmPreview"));
        report = new TfrReport(&owner);
        report->ModalPreview = false;
        report->ShowProgress = false;
        frActiveReport = report;
    }
    // The form goes first because it works on the report and its pages. Deleting null is allowed,
    // which matters for tests that have already deleted the form and cleared the pointer. Hooks
    // may hold references to locals of the finished test, so they must not stay set.
    void TearDown() override
    {
        delete form;
        delete report;
        frPreviewDialogs = {};
        frDesignerClass = nullptr;
        frPrintDialogHook = {};
        frUserHook = {};
        frPreviewHook = {};
        Help::Reset();
        frClearRegistries();
        frEngineStop();
    }
    // Pages of A4 paper, each with a text "Pagina <n>" and the extra texts given.
    void AddPages(int count, const QStringList& extra = {}, int size = 9, int width = 0, int height = 0)
    {
        for (int n = 1; n <= count; ++n) {
            TfrEMFPages& pages = *report->EMFPages;
            // Add gets a local page only to describe the paper; the page that will hold the
            // objects is created separately below.
            TfrPage paper(size, width, height, -1, 0);
            pages.Add(&paper);
            // Taken after Add, when the last index is that of the new page.
            TfrEMFPage& record = pages[pages.Count() - 1];
            record.Page = std::make_unique<TfrPage>(size, width, height, -1, 0);
            int top = 40;
            // The text with the page number comes first, so tests can tell a page by its first
            // object. Each text stands 30 units below the one before: 40, 70, 100.
            for (const QString& text : QStringList{QStringLiteral("Pagina %1").arg(n)} + extra) {
                auto* memo = new TfrMemoView;
                memo->Name = QStringLiteral("Memo%1").arg(top);
                memo->Memo = QStringList{text};
                memo->SetBounds(40, top, 400, 20);
                record.Page->Add(memo);
                top += 30;
            }
            // StorePage has to come before the reset: afterwards the page exists only in its
            // stored form, and the preview must load it to get at its objects.
            pages.StorePage(pages.Count() - 1);
            record.Page.reset();
        }
    }
    void Show(int w = 800, int h = 600)
    {
        // The old pointer is overwritten, so a test that opens several windows deletes each form
        // before calling this again.
        form = new TfrPreviewForm;
        // The fixture deletes the form, so closing it must not delete it as well; one test still
        // reads the form after Esc has closed it.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->ShowReport(report);
        // The page box is w x h.
        form->resize(w + 16, h + 18 + 33);
        // The size is checked after pending resize events have run. A failed ASSERT leaves only
        // this method, and the calling test goes on.
        QCoreApplication::processEvents();
        ASSERT_EQ(form->PBox->size(), QSize(w, h));
    }
    // A list report built from its template on A4: a title, column headings on every page, one line per pupil of
    // a table and "Pagina [PAGE#]" at the foot; with `pagePerRow` each pupil starts a page of its own.
    void BuildList(int rows, bool pagePerRow = false)
    {
        static const char* const names[] = {"Rossi Anna", "Bianchi Luca", "Esposito Sara", "Romano Marco",
                                            "Colombo Giulia", "Ricci Matteo", "Marino Chiara", "Greco Davide"};
        static const char* const subjects[] = {"Italiano", "Matematica", "Storia", "Inglese", "Scienze"};
        // The parent is the fixture's owner object, which outlives the report that reads the data.
        auto* data = new TClientDataSet(&owner);
        // The object names are what the template refers to: fields are written as [cdsPupils.iId],
        // and the master band names frDBPupils as its source.
        data->setObjectName(QStringLiteral("cdsPupils"));
        data->FieldDefs().Add(QStringLiteral("iId"), ftInteger);
        data->FieldDefs().Add(QStringLiteral("sName"), ftString, 40);
        data->FieldDefs().Add(QStringLiteral("sSubject"), ftString, 30);
        data->FieldDefs().Add(QStringLiteral("iMark"), ftInteger);
        data->CreateDataSet();
        // Names repeat after 8 rows and subjects after 5, so the number of rows is not bound to
        // the size of the arrays.
        for (int i = 0; i < rows; ++i) {
            data->Append();
            data->FieldByName(QStringLiteral("iId"))->SetAsInteger(i + 1);
            data->FieldByName(QStringLiteral("sName"))->SetAsString(QString::fromLatin1(names[i % 8]));
            data->FieldByName(QStringLiteral("sSubject"))->SetAsString(QString::fromLatin1(subjects[i % 5]));
            // Marks stay between 4 and 9; the first four rows get 4, 9, 8 and 7.
            data->FieldByName(QStringLiteral("iMark"))->SetAsInteger(4 + (i * 5) % 6);
            data->Post();
        }
        data->First();
        auto* source = new TfrDBDataSet(&owner);
        source->setObjectName(QStringLiteral("frDBPupils"));
        source->SetDataSet(data);

        TfrPage* page = report->Pages.Add();
        // The page setup test relies on this 40: it expects the dialog to be offered 1111 for each
        // side.
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 40;
        const quint16 always = flBandOnFirstPage | flBandOnLastPage;
        // The from argument goes into FormatText and is empty except for the master data band,
        // which needs the name of its data source.
        auto band = [&](int type, const char* name, int top, int height, const QString& from, quint16 flags) {
            auto* b = new TfrBandView;
            b->SetBandType(type);
            b->Name = QString::fromLatin1(name);
            b->SetBounds(0, top, 700, height);
            b->FormatText = from;
            b->Flags = flags;
            page->Add(b);
        };
        auto text = [&](const char* name, int left, int top, int width, const QString& content) {
            auto* m = new TfrMemoView;
            m->Name = QString::fromLatin1(name);
            m->SetBounds(left, top, width, 18);
            m->Memo = QStringList{content};
            m->Flags = flWordWrap;
            page->Add(m);
        };
        band(frbtReportTitle, "Title1", 40, 40, {}, always);
        text("Title", 60, 46, 600, QStringLiteral("Proposte di voto - scrutinio finale 4ª B"));
        band(frbtPageHeader, "Header1", 90, 24, {}, always);
        text("HNum", 60, 92, 40, QStringLiteral("N."));
        text("HName", 110, 92, 250, QStringLiteral("Alunno"));
        text("HSubject", 370, 92, 180, QStringLiteral("Materia"));
        text("HMark", 560, 92, 80, QStringLiteral("Proposta"));
        // With flBandNewPageAfter a row ends its page, so three rows give three pages.
        band(frbtMasterData, "MasterData1", 130, 22, QStringLiteral("frDBPupils"),
             pagePerRow ? quint16(always | flBandNewPageAfter) : always);
        text("Num", 60, 132, 40, QStringLiteral("[cdsPupils.iId]"));
        text("Name", 110, 132, 250, QStringLiteral("[cdsPupils.sName]"));
        text("Subject", 370, 132, 180, QStringLiteral("[cdsPupils.sSubject]"));
        text("Mark", 560, 132, 80, QStringLiteral("[cdsPupils.iMark]"));
        band(frbtPageFooter, "Footer1", 1000, 24, {}, always);
        text("Foot", 60, 1002, 300, QStringLiteral("Pagina [PAGE#]"));
        // The first PrepareReport below would be counted too, so builds is put back to 0 after it;
        // from then on the counter shows only repeated builds.
        report->OnBeginDoc = [this] { ++builds; };
        ASSERT_TRUE(report->PrepareReport());
        builds = 0;
    }
    // A page with one URL object of the tag given, over the page's text.
    void AddUrlPage(const QString& tag)
    {
        TfrEMFPages& pages = *report->EMFPages;
        TfrPage paper(9, 0, 0, -1, 0);
        pages.Add(&paper);
        TfrEMFPage& record = pages[pages.Count() - 1];
        record.Page = std::make_unique<TfrPage>(9, 0, 0, -1, 0);
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("URL1");
        memo->Memo = QStringList{QStringLiteral("collegamento")};
        // The link target is the Tag, not the visible text. The object covers x 100 to 300 and y
        // 100 to 140, so the point (150, 120) hits it and (500, 600) misses it.
        memo->Tag = tag;
        memo->SetBounds(100, 100, 200, 40);
        record.Page->Add(memo);
        pages.StorePage(pages.Count() - 1);
        record.Page.reset();
    }
    // The page-box point of a point in page units of page `index` (0-based).
    QPoint BoxPoint(int index, int x, int y) const
    {
        // PreviewRect is the page's place before scrolling, so the scroll offsets are added. At a
        // scale of 0.5 a point at x 150 lies 75 pixels to the right of the page's left edge.
        const QRect& r = (*form->Pages())[index].PreviewRect;
        const double scale = form->Layout().Scale;
        return QPoint(r.left() + form->OffsetX() + qRound(x * scale), r.top() + form->OffsetY() + qRound(y * scale));
    }
    static void Shot(QWidget* window, const char* name)
    {
        const QString folder = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        // Under X the picture is read from the screen, so the window needs time to get there.
        QTest::qWait(100);
        const QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb")
                                 ? window->screen()->grabWindow(window->winId())
                                 : window->grab();
        shot.save(folder + u'/' + QString::fromLatin1(name));
    }
    // Parent of the report and the data sets; as a member it is destroyed after TearDown has
    // deleted the report.
    QObject owner;
    TfrReport* report = nullptr;
    TfrPreviewForm* form = nullptr;
    // Number of report builds since BuildList finished or a test last set it to 0.
    int builds = 0;
};

// A designer that only says which page it was given.
class FakeDesigner : public NullDesigner {
public:
    using NullDesigner::NullDesigner;
    // Static, because the designer objects come from a factory and the tests never hold one; each
    // ShowModal adds one entry.
    static inline QStringList shown;
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    int ShowModal() override
    {
        // A page without objects is recorded as an empty string, so the number of entries still
        // equals the number of calls.
        shown.append(Page && !Page->Objects().isEmpty() ? Page->Objects()[0]->Memo.join(u' ') : QString());
        return 1;
    }
};

// Empties the record before installing the factory, so each registration starts a fresh list.
void RegisterFakeDesigner()
{
    FakeDesigner::shown.clear();
    frDesignerClass = [](bool main) { return new FakeDesigner(main); };
}

// Every picture button of the tool bar and the page buttons shows a drawing of its own: not empty, not the
// style's blank sheet, no two alike.
TEST_F(PreviewTest, EveryButtonShowsAPictureOfItsOwn)
{
    AddPages(1);
    Show();
    const struct {
        const char* name;
        TfrSpeedButton* button;
    } buttons[] = {
        {"LoadBtn", form->LoadBtn},   {"SaveBtn", form->SaveBtn},   {"PrintBtn", form->PrintBtn},
        {"PageSetupBtn", form->PageSetupBtn}, {"FindBtn", form->FindBtn}, {"HelpBtn", form->HelpBtn},
        {"ExitBtn", form->ExitBtn},   {"PgUp", form->PgUp},         {"PgDown", form->PgDown},
    };
    QList<QImage> seen;
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        // All glyphs are brought to one format, so the alpha test and the comparison with the
        // earlier pictures work on equal terms.
        const QImage glyph = b.button->Glyph().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(glyph.isNull());
        // Drawn: some opaque pixels, and in more than one colour (a plain sheet or box says nothing).
        QSet<QRgb> colours;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                if (qAlpha(glyph.pixel(x, y)) > 200)
                    colours.insert(glyph.pixel(x, y));
        EXPECT_GE(colours.size(), 3);
        EXPECT_FALSE(seen.contains(glyph)) << "the same picture as another button";
        seen.append(glyph);
    }
}

// Tags 1 to 3 choose a mode (page width, one page, two pages); larger tags are percentages. The
// captions of the three modes follow from fitting A4 pages into the 800 x 600 box.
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
        // Only the three modes are remembered for the next window; a plain percentage leaves
        // pzDefault.
        EXPECT_EQ(frLastPreviewZoom, c.tag <= 3 ? static_cast<TfrPreviewZoom>(c.tag) : pzDefault);
        const TfrEMFPage& last = (*form->Pages())[11];
        const int bottom = last.PreviewRect.top() + last.PreviewRect.height();
        // The vertical range ends 10 pixels below the last page: its bottom less the box height of
        // 600, plus 10.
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
    // Ten pixels above a page is where a jump to that page scrolls, and the page must already
    // count as the current one there.
    form->VScrollBar->setValue(third.top() - 10);
    EXPECT_EQ(form->CurrentPage(), 3);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Pagina 3/12"));
    // At 200 % the page is wider than the box.
    form->SetZoom(200);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 before the box width of
    // 800 is taken off.
    EXPECT_EQ(form->HScrollBar->maximum(), (*form->Pages())[0].PreviewRect.right() + 1 - 800 + 10);
    // A zoom change gives the pages new places, yet the page being read stays the current one.
    EXPECT_EQ(form->CurrentPage(), 3);
}

TEST_F(PreviewTest, KeysAndWheel)
{
    AddPages(5);
    Show();
    QScrollBar* v = form->VScrollBar;
    QScrollBar* h = form->HScrollBar;
    // At 200 % both scroll bars have a range, so the sideways keys can be seen to work.
    form->SetZoom(200);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int v, h, page;  // -1: unchecked
    };
    const int top3 = (*form->Pages())[2].PreviewRect.top() - 10;
    // The last page may lie too close to the end to reach the top of the box, so the target is
    // limited to the bar's maximum.
    const int top5 = std::min((*form->Pages())[4].PreviewRect.top() - 10, v->maximum());
    // The rows run one after another on the same window: each expected value counts from where the
    // key before it left off. PageDown, for example, starts at 10, adds 200 and gives 210.
    const Case cases[] = {
        {Qt::Key_Down, {}, 10, 0, 1},         {Qt::Key_Down, {}, 20, 0, 1},     {Qt::Key_Up, {}, 10, 0, 1},
        {Qt::Key_Right, {}, 10, 10, 1},       {Qt::Key_Left, {}, 10, 0, 1},     {Qt::Key_PageDown, {}, 210, 0, 1},
        {Qt::Key_PageUp, {}, 10, 0, 1},       {Qt::Key_PageDown, Qt::ControlModifier, -1, 0, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, top3, 0, 3}, {Qt::Key_PageUp, Qt::ControlModifier, -1, 0, 2},
        {Qt::Key_End, Qt::ControlModifier, top5, 0, 5},     {Qt::Key_Home, Qt::ControlModifier, 0, 0, 1},
        {Qt::Key_Home, {}, 0, 0, 1},          {Qt::Key_P, Qt::ControlModifier, 0, 0, 1},  // no printer: nothing
    };
    for (const Case& c : cases) {
        // QTest::toString hands over a buffer the caller frees.
        const std::unique_ptr<char[]> keyName(QTest::toString(c.key));
        SCOPED_TRACE(keyName.get());
        QTest::keyClick(form->ScrollBox1, c.key, c.mods);
        if (c.v >= 0) {
            EXPECT_EQ(v->value(), c.v);
        }
        EXPECT_EQ(h->value(), c.h);
        EXPECT_EQ(form->CurrentPage(), c.page);
    }
    // The wheel: a notch moves SmallChange x steps; touchpad deltas add up to a notch.
    v->setValue(100);
    // One notch of -120 scrolls down by a single step of 10.
    form->WheelSteps(-120);
    EXPECT_EQ(v->value(), 110);
    form->WheelSteps(-60);
    // Half a notch moves nothing but is kept; the second -60 completes it.
    EXPECT_EQ(v->value(), 110);
    form->WheelSteps(-60);
    EXPECT_EQ(v->value(), 120);
    // With three steps to a notch, turning back by 120 takes off 30, from 120 to 90.
    form->WheelStepCount = 3;
    form->WheelSteps(120);
    EXPECT_EQ(v->value(), 90);
    // Esc closes.
    QTest::keyClick(form->ScrollBox1, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// A link to a page is the number after the @ sign, whatever stands before it. Numbers below 1 lead
// to page 1 and count as followed; a number past the last page, here 10, or no number at all
// leaves the page as it was.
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
        // Each link starts from page 1, so one case's jump does not carry over into the next.
        form->SetCurrentPage(1);
        EXPECT_EQ(form->FollowLink(QString::fromLatin1(c.text)), c.followed);
        EXPECT_EQ(form->CurrentPage(), c.page);
    }
}

TEST_F(PreviewTest, SaveOffersFiltersAndExports)
{
    AddPages(3);
    Show();
    // Creating the filter is enough for it to appear in the save list, so it has to exist before
    // the list is asked for.
    TfrRecordingFilter filter;
    filter.Default = true;
    int index = 0;
    EXPECT_EQ(frPreviewSaveFilter(&index),
              QStringLiteral("Archivio report (*.frp)|*.frp|Registro (*.rec)|*.rec"));
    // Indexes count from 1 and the prepared report is entry 1, so the filter marked as the default
    // is number 2.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(frQtFilters(frPreviewSaveFilter()),
              (QStringList{"Archivio report (*.frp)", "Registro (*.rec)"}));
    QTemporaryDir dir;
    int offered = 0;
    // Plays the save dialog: it notes the index it was offered and hands back a file name. The
    // .txt ending is replaced by the filter's own, which is why voti.rec is looked for afterwards.
    frPreviewDialogs.Save = [&](const QString&, int& i, QString& name) {
        offered = i;
        name = dir.filePath(QStringLiteral("voti.txt"));
        return true;
    };
    QTest::keyClick(form->ScrollBox1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(offered, 2);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("voti.rec"))));
    // One BeginPage per page shows that the whole report was exported.
    EXPECT_EQ(filter.calls.filter(QStringLiteral("BeginPage")).size(), 3);
    EXPECT_EQ(form->PageCount(), 3);
    EXPECT_EQ(report->EMFPages->Count(), 0);

    // The prepared report, then loaded back; a damaged file changes nothing.
    frPreviewDialogs.Save = [&](const QString&, int& i, QString& name) {
        i = 1;
        name = dir.filePath(QStringLiteral("voti"));
        return true;
    };
    // Entry 1 writes the prepared report; a name without an extension gets .frp.
    form->SaveCommand();
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("voti.frp"))));
    {
        QFile bad(dir.filePath(QStringLiteral("rotto.frp")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        // The escape ends at the letter g, which is no hex digit, so the file starts with the
        // single byte 0x19 followed by plain text.
        bad.write("\x19garbage");
    }
    form->LoadPreparedFile(dir.filePath(QStringLiteral("rotto.frp")));
    EXPECT_EQ(form->PageCount(), 3);
    EXPECT_FALSE(report->LastErrorText.isEmpty());
    // Page 2 is made current so that the return to page 1 after the load can be seen.
    form->SetCurrentPage(2);
    QString offeredFilter;
    frPreviewDialogs.Open = [&](const QString& filter, QString& name) {
        offeredFilter = filter;
        name = dir.filePath(QStringLiteral("voti.frp"));
        return true;
    };
    QTest::keyClick(form->ScrollBox1, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(offeredFilter, QStringLiteral("Archivio report (*.frp)|*.frp"));
    EXPECT_EQ(form->PageCount(), 3);
    EXPECT_EQ(form->CurrentPage(), 1);
}

// Two failures are tried on the same window: a filter that stops at the second page, and a
// prepared report written to a folder that does not exist. After each the window must hold its
// pages and its position, and a last export proves that they still work.
TEST_F(PreviewTest, FailedExportOrSaveGivesThePagesBackAndShowsTheError)
{
    AddPages(3);
    Show();
    TfrRecordingFilter filter;
    filter.failOnText = QStringLiteral("Pagina 2");
    QTemporaryDir dir;
    QList<MessageBoxes::Request> shown;
    frUserHook.Message = [&](const MessageBoxes::Request& r) {
        shown.append(r);
        return MessageBoxes::mrOk;
    };
    const struct {
        int index;
        QString name;
        const char* error;
    } cases[] = {{2, dir.filePath(QStringLiteral("voti.txt")), "disk full"},
                 {1, dir.filePath(QStringLiteral("manca/voti")), "Impossibile salvare il file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        frPreviewDialogs.Save = [&](const QString&, int& i, QString& name) {
            i = c.index;
            name = c.name;
            return true;
        };
        // The last page is chosen so that a fall back to page 1 after the failure would be
        // noticed.
        form->SetCurrentPage(3);
        form->ScrollToCurrentPage();
        shown.clear();
        form->SaveCommand();
        // The ASSERT protects shown[0] and also rules out a second message for the same failure.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.contains(QString::fromLatin1(c.error))) << shown[0].text.toStdString();
        // The prepared report's file is named once, in the writer's sentence.
        if (c.index == 1) {
            EXPECT_EQ(shown[0].text.count(QStringLiteral("voti.frp")), 1) << shown[0].text.toStdString();
        }
        EXPECT_EQ(shown[0].caption, frLoadEngineString(55206));
        // The window holds the pages again, on the page it showed; the report's own list is left empty.
        EXPECT_EQ(form->PageCount(), 3);
        EXPECT_EQ(report->EMFPages->Count(), 0);
        EXPECT_EQ(form->CurrentPage(), 3);
    }
    // The export that broke off must not leave a file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("voti.rec"))));
    // The pages still work: the next export writes them all.
    filter.failOnText.clear();
    // Calls recorded by the failed export are dropped, so the count of 3 belongs to the next
    // export alone.
    filter.calls.clear();
    shown.clear();
    frPreviewDialogs.Save = [&](const QString&, int& i, QString& name) {
        i = 2;
        name = dir.filePath(QStringLiteral("voti.txt"));
        return true;
    };
    form->SaveCommand();
    EXPECT_EQ(filter.calls.filter(QStringLiteral("BeginPage")).size(), 3);
    EXPECT_TRUE(shown.isEmpty());
}

// A scroll paints the page box whole instead of moving what it showed: moving it makes an X server with shared
// memory copy the whole window into a pixmap first, a wait of 50-500 ms at a preview's first scroll.
TEST_F(PreviewTest, ScrollingPaintsTheWholeBox)
{
    AddPages(3);
    Show();
    // Both bars need a range, or the sideways scroll would move nothing.
    form->SetZoom(200);
    // Collects the regions of paint events on their way to the page box; returning false lets the
    // box still handle them.
    struct PaintAreas : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } areas;
    form->PBox->installEventFilter(&areas);
    const QRegion whole(form->PBox->rect());
    struct Case {
        const char* name;
        std::function<void()> scroll;
    };
    const Case cases[] = {
        {"down", [&] { QTest::keyClick(form->ScrollBox1, Qt::Key_Down); }},
        {"right", [&] { QTest::keyClick(form->ScrollBox1, Qt::Key_Right); }},
        {"page down", [&] { QTest::keyClick(form->ScrollBox1, Qt::Key_PageDown); }},
        {"next page", [&] { QTest::keyClick(form->ScrollBox1, Qt::Key_PageDown, Qt::ControlModifier); }},
        {"wheel", [&] { form->WheelSteps(-120); }},
        {"scroll bar", [&] { form->VScrollBar->setValue(form->VScrollBar->value() + 37); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Painting that is still pending is done now and then forgotten, so what is collected
        // afterwards comes from the scroll alone.
        form->PBox->repaint();
        areas.painted = QRegion();
        const int before = form->VScrollBar->value() + form->HScrollBar->value();
        c.scroll();
        QCoreApplication::processEvents();
        // A scroll that is already at the end of its range would prove nothing, so the position
        // must have changed; the sum of both bars serves for either direction.
        ASSERT_NE(form->VScrollBar->value() + form->HScrollBar->value(), before);
        EXPECT_EQ(areas.painted.intersected(whole), whole);
    }
}

// Each page holds two matches that differ in case. The first search stops at the upper one of page
// 1, F3 goes to the lower one, and a second F3 goes on to page 2.
TEST_F(PreviewTest, SearchFindsAndInverts)
{
    AddPages(4, {QStringLiteral("media ABC"), QStringLiteral("voto aBc")});
    Show();
    form->SetZoom(1);
    frPreviewDialogs.Find = [](QString& text, bool& cs, bool& first) {
        text = QStringLiteral("abc");
        // With cs off, abc matches both ABC and aBc.
        cs = false;
        first = true;
        return true;
    };
    QTest::keyClick(form->ScrollBox1, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(form->FoundShown());
    // Search().Page counts from 0, unlike CurrentPage().
    EXPECT_EQ(form->Search().Page, 0);
    const QRect first = form->Search().FoundRect;
    QTest::keyClick(form->ScrollBox1, Qt::Key_F3);
    EXPECT_EQ(form->Search().Page, 0);
    EXPECT_GT(form->Search().FoundRect.top(), first.top());
    QTest::keyClick(form->ScrollBox1, Qt::Key_F3);
    EXPECT_EQ(form->CurrentPage(), 2);
    // Scrolling takes the inversion away.
    QTest::keyClick(form->ScrollBox1, Qt::Key_Down);
    EXPECT_FALSE(form->FoundShown());
}

// The control works through a preview window of its own. Showing a prepared report while
// report->Preview is set hands the pages to that window, and Disconnect gives them back to the
// report.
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
    // value() returns 0 for an index outside the list, so a missing notification fails the check
    // without reading past the list.
    EXPECT_EQ(changed.value(changed.size() - 1), 1);
    QTest::keyClick(control.Window()->ScrollBox1, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(changed.value(changed.size() - 1), 2);
    EXPECT_EQ(control.GetPage(), 2);
    // The control is a local variable and dies before the fixture deletes the report, so the pages
    // and the report's pointer to it are released first.
    control.Disconnect();
    EXPECT_EQ(report->EMFPages->Count(), 3);
    report->Preview = nullptr;
    frPreviewHook = {};
}

// A list report built from its template at page width and in two-page mode, and a search hit: saved into the
// folder TERVALIS_SCREENSHOTS names (as the display shows the window, under X), to be looked at.
TEST_F(PreviewTest, ScreenshotsOfABuiltListReport)
{
    BuildList(90);
    // The two-page mode tried below needs at least two pages to fill a row.
    ASSERT_GE(report->EMFPages->Count(), 2);
    report->Title = QStringLiteral("Proposte di voto");
    Show(1000, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->SetZoom(1);
    // A box 1000 wide gives 129 % where the 800 of the layout test gives 103 %.
    EXPECT_EQ(form->ZoomBtn->Caption(), QStringLiteral("129%"));
    Shot(form, "preview-pagewidth.png");
    form->SetZoom(3);
    EXPECT_EQ(form->Layout().PagesPerRow, 2);
    Shot(form, "preview-twopages.png");
    // Only the pages on screen hold their objects.
    EXPECT_LE(form->LoadedPages(), 2);
    form->SetZoom(1);
    frPreviewDialogs.Find = [](QString& text, bool& cs, bool& first) {
        // The data spells the name Greco; the lower-case text finds it because cs is off.
        text = QStringLiteral("greco");
        cs = false;
        first = true;
        return true;
    };
    QTest::keyClick(form->ScrollBox1, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(form->FoundShown());
    Shot(form, "preview-search.png");
    // The found text is drawn inverted: dark pixels where the page is white.
    const QImage box = form->PBox->grab().toImage();
    const QRect& page = (*form->Pages())[form->Search().Page].PreviewRect;
    const QRect& found = form->Search().FoundRect;
    const double scale = form->Layout().Scale;
    // The same conversion as in BoxPoint, plus one pixel in each direction to land just inside the
    // inverted rectangle.
    const QPoint corner(page.left() + form->OffsetX() + qRound(found.left() * scale) + 1,
                        page.top() + form->OffsetY() + qRound(found.top() * scale) + 1);
    EXPECT_LT(qGray(box.pixel(corner)), 64);
}

// The page follows the pointer, so the bars move against it: 50 to the left and 40 up take them
// from 100 to 150 and 140.
TEST_F(PreviewTest, DraggingMovesBothScrollBarsUntilTheButtonIsUp)
{
    AddPages(3);
    Show();
    form->SetZoom(200);
    QScrollBar* h = form->HScrollBar;
    QScrollBar* v = form->VScrollBar;
    h->setValue(100);
    v->setValue(100);
    // On a page, away from any link: the press starts dragging.
    QTest::mousePress(form->PBox, Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseMove(form->PBox, QPoint(350, 260));
    EXPECT_EQ(h->value(), 150);
    EXPECT_EQ(v->value(), 140);
    // Seen from the press at (400, 300) the pointer is now 40 to the left and 20 below, which
    // gives 140 and 80.
    QTest::mouseMove(form->PBox, QPoint(360, 320));
    EXPECT_EQ(h->value(), 140);
    EXPECT_EQ(v->value(), 80);
    // Past the start the bars stop at 0.
    QTest::mouseMove(form->PBox, QPoint(700, 599));
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(v->value(), 0);
    // The release ends the drag; the move after it goes 400 pixels to the left, which would raise
    // the horizontal bar if the drag were still on.
    QTest::mouseRelease(form->PBox, Qt::LeftButton, {}, QPoint(700, 599));
    QTest::mouseMove(form->PBox, QPoint(300, 200));
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(v->value(), 0);
}

// All four combinations are tried, because a designer alone or ModifyPrepared alone must not offer
// the page items.
TEST_F(PreviewTest, RightButtonShowsThePageItemsOnlyWithADesignerAndModifyPrepared)
{
    AddPages(3);
    Show();
    struct Case {
        bool designer, modify, items;
    };
    const Case cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.designer << c.modify);
        if (c.designer)
            RegisterFakeDesigner();
        else
            frDesignerClass = nullptr;
        report->ModifyPrepared = c.modify;
        // The menu is popped up without waiting for a choice, so the click returns and the menu
        // can be inspected and closed.
        QTest::mouseClick(form->PBox, Qt::RightButton, {}, QPoint(400, 300));
        EXPECT_TRUE(form->ProcMenu->isVisible());
        for (QAction* a : {form->N4, form->N5, form->N6, form->N7})
            EXPECT_EQ(a->isVisible(), c.items) << a->text().toStdString();
        form->ProcMenu->close();
    }
    // Space pops the same menu up as the zoom button, without the page items.
    QTest::keyClick(form->ScrollBox1, Qt::Key_Space);
    // The last row left a designer registered and ModifyPrepared set, so the page items are
    // missing because of the key and not because editing is off.
    EXPECT_TRUE(form->ProcMenu->isVisible());
    EXPECT_FALSE(form->N5->isVisible());
    EXPECT_FALSE(form->N7->isVisible());
    form->ProcMenu->close();
}

// Takes one window through editing, adding and removing; each step builds on the pages the one
// before it left.
TEST_F(PreviewTest, EditAddAndRemovePages)
{
    AddPages(3);
    report->ModifyPrepared = true;
    // The template page whose paper an added page takes: A4 across.
    report->Pages.Add()->ChangePaper(9, 0, 0, -1, 1);
    Show();
    // Without a designer Ctrl+E does nothing.
    form->SetCurrentPage(2);
    QTest::keyClick(form->ScrollBox1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(FakeDesigner::shown.isEmpty());

    RegisterFakeDesigner();
    // With the designer now registered, the right click brings the menu's page items up to date;
    // they are triggered directly further down.
    QTest::mouseClick(form->PBox, Qt::RightButton, {}, QPoint(400, 300));
    form->ProcMenu->close();
    form->SetCurrentPage(2);
    QTest::keyClick(form->ScrollBox1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(FakeDesigner::shown, QStringList{QStringLiteral("Pagina 2")});
    EXPECT_EQ(form->PageCount(), 3);
    EXPECT_EQ(report->EMFPages->Count(), 0);
    // A double click edits the page clicked.
    form->SetZoom(2);
    // The double click needs a point that lies inside the box, so page 3 is made current and
    // scrolled into view first.
    form->SetCurrentPage(3);
    form->ScrollToCurrentPage();
    QTest::mouseDClick(form->PBox, Qt::LeftButton, {}, BoxPoint(2, 300, 600));
    // value(1) is the second recorded page, or an empty string when the double click opened
    // nothing.
    EXPECT_EQ(FakeDesigner::shown.value(1), QStringLiteral("Pagina 3"));
    EXPECT_EQ(form->CurrentPage(), 3);

    // A new empty page before the current one.
    form->SetCurrentPage(2);
    // The new page goes in front of page 2 and so gets index 1.
    form->N6->trigger();
    ASSERT_EQ(form->PageCount(), 4);
    EXPECT_TRUE(form->N7->isEnabled());
    const TfrPageMetrics& added = (*form->Pages())[1].PrnInfo;
    // Wider than high: the paper came from the template page turned across, not from the upright
    // pages around it.
    EXPECT_GT(added.PageWidth, added.PageHeight);

    // Removing asks first; No keeps the page.
    QList<MessageBoxes::Request> asked;
    int answer = MessageBoxes::mrNo;
    // The answer is captured by reference, so changing the variable later turns the same handler
    // from No to Yes.
    frUserHook.Message = [&](const MessageBoxes::Request& r) {
        asked.append(r);
        return answer;
    };
    // The list is now page 1, the new page, page 2 and page 3, so the third one is the page that
    // reads Pagina 2.
    form->SetCurrentPage(3);
    form->N7->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Elimino questa pagina?"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Conferma"));
    EXPECT_EQ(asked[0].buttons, (QList<int>{MessageBoxes::mrYes, MessageBoxes::mrNo}));
    EXPECT_EQ(form->PageCount(), 4);
    answer = MessageBoxes::mrYes;
    form->N7->trigger();
    EXPECT_EQ(form->PageCount(), 3);
    EXPECT_EQ(form->CurrentPage(), 1);
    // What is left: the page that was added, then pages 1 and 3.
    form->Pages()->LoadPage(2);
    // A page has its objects only while it is loaded, hence the LoadPage before this check.
    EXPECT_EQ(form->Pages()->Pages(2).Page->Objects()[0]->Memo, QStringList{QStringLiteral("Pagina 3")});

    // One page left: nothing to remove, nothing asked.
    while (form->PageCount() > 1)
        form->Pages()->Delete(0);
    // The loop deleted pages straight from the list, past the window's own commands; ResetView
    // brings the window and its remove item into line again.
    form->ResetView(true);
    EXPECT_FALSE(form->N7->isEnabled());
    asked.clear();
    // Called directly, because a disabled menu item would not react: the command itself must
    // refuse to remove the last page.
    form->RemovePageCommand();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(form->PageCount(), 1);
}

// Whatever mode comes out of the two settings is also stored as the remembered one; with both at
// pzDefault the window opens at 100 %.
TEST_F(PreviewTest, InitialZoomOverridesTheRememberedModeExceptDefault)
{
    struct Case {
        TfrPreviewZoom initial, remembered, shown;
        const char* caption;
    };
    const Case cases[] = {{pzPageWidth, pzTwoPages, pzPageWidth, "103%"},
                          {pzOnePage, pzDefault, pzOnePage, "54%"},
                          {pzTwoPages, pzPageWidth, pzTwoPages, "51%"},
                          {pzDefault, pzTwoPages, pzTwoPages, "51%"},
                          {pzDefault, pzDefault, pzDefault, "100%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Set before Show, because the window settles its mode when it opens.
        frLastPreviewZoom = c.remembered;
        report->InitialZoom = c.initial;
        AddPages(2);
        Show();
        EXPECT_EQ(form->Layout().Zoom, c.shown);
        EXPECT_EQ(frLastPreviewZoom, c.shown);
        EXPECT_EQ(form->ZoomBtn->Caption(), QString::fromLatin1(c.caption));
        // Show would overwrite the pointer, and TearDown would delete the form a second time if
        // the pointer were not cleared.
        delete form;
        form = nullptr;
    }
}

// Without a designer the report's GrayedButtons decides and the stored value is ignored. With one
// the stored setting decides, and a missing entry counts as not grayed even when the report asks
// for it.
TEST_F(PreviewTest, GrayedButtonsComeFromTheDesignersSettingWhenThereIsADesigner)
{
    QTemporaryDir dir;
    RegistryStore::SetFolder(dir.path());
    // As the designer's start leaves it.
    const QString root = frRegistryRoot;
    frRegistryRoot = QStringLiteral("Software\\ZuvaDaduri\\") + QGuiApplication::applicationDisplayName();
    struct Case {
        bool designer, reportGrayed;
        int stored;  // -1: nothing stored
        bool grayed;
    };
    const Case cases[] = {{false, true, 0, true}, {false, false, 1, false}, {true, false, 1, true},
                          {true, true, 0, false}, {true, true, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.designer << c.reportGrayed << c.stored);
        TRegIniFile ini(QStringLiteral("Software\\ZuvaDaduri\\") + QGuiApplication::applicationDisplayName());
        // The rows share one store, so the row that expects no entry has to delete what an earlier
        // row wrote.
        if (c.stored < 0)
            ini.DeleteKey(QStringLiteral("Form\\TfrDesignerForm"), QStringLiteral("GrayButtons"));
        else
            ini.WriteBool(QStringLiteral("Form\\TfrDesignerForm"), QStringLiteral("GrayButtons"), c.stored == 1);
        if (c.designer)
            RegisterFakeDesigner();
        else
            frDesignerClass = nullptr;
        report->GrayedButtons = c.reportGrayed;
        AddPages(1);
        Show();
        for (TfrTBButton* b : {form->ZoomBtn, form->LoadBtn, form->FindBtn, form->ExitBtn})
            EXPECT_EQ(b->GrayedInactive(), c.grayed) << b->objectName().toStdString();
        delete form;
        form = nullptr;
    }
    frRegistryRoot = root;
    RegistryStore::SetFolder(QString());
}

// Three pages carry one link each: a web address, a page jump with words before it, and an @
// without a number. The two plain pages bring the report to five.
TEST_F(PreviewTest, UrlObjectsOnHoverAndClick)
{
    AddUrlPage(QStringLiteral("https://scuola.example/voti"));
    AddUrlPage(QStringLiteral("vai a @3"));
    AddUrlPage(QStringLiteral("@x"));
    AddPages(2);
    Show();
    form->SetZoom(2);
    QStringList opened;
    // Replaces the program's opener so that no browser starts; the previous one is returned and is
    // put back at the end.
    const Shell::Opener previous = Shell::SetOpener([&](const QString& path) {
        opened.append(path);
        return true;
    });
    struct Case {
        int page;       // 1-based, holding the URL object
        const char* label;  // on hover
        int after;      // current page after the click
        bool opens;
    };
    // A page link shows Pagina 3 on hover instead of its raw text. The target @x is shown as it
    // is, but a click on it neither changes the page nor opens anything.
    const Case cases[] = {{1, "https://scuola.example/voti", 1, true},
                          {2, "Pagina 3", 3, false},
                          {3, "@x", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        opened.clear();
        form->SetCurrentPage(c.page);
        form->ScrollToCurrentPage();
        // BoxPoint takes an index from 0, while the table holds page numbers from 1.
        QTest::mouseMove(form->PBox, BoxPoint(c.page - 1, 150, 120));
        EXPECT_EQ(form->Label2->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(form->PBox->cursor().shape(), Qt::PointingHandCursor);
        // Off the object: the plain cursor and no text.
        QTest::mouseMove(form->PBox, BoxPoint(c.page - 1, 500, 600));
        EXPECT_EQ(form->Label2->text(), QString());
        EXPECT_EQ(form->PBox->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(form->PBox, Qt::LeftButton, {}, BoxPoint(c.page - 1, 150, 120));
        EXPECT_EQ(form->CurrentPage(), c.after);
        EXPECT_EQ(opened, c.opens ? QStringList{QStringLiteral("https://scuola.example/voti")} : QStringList{});
        // A link ends the handling: no dragging follows.
        EXPECT_FALSE(form->PBox->Down);
    }
    Shell::SetOpener(previous);
}

// The help button puts the window into a mode in which the next press on a control asks for that
// control's topic and ends the mode. The button itself asks for nothing: pressing it again just
// leaves the mode.
TEST_F(PreviewTest, HelpButtonAsksForTheHelpOfTheControlClickedNext)
{
    AddPages(2);
    Show();
    QList<Help::Request> asked;
    Help::ScopedResponder responder([&](const Help::Request& r) {
        asked.append(r);
        return true;
    });
    struct Case {
        QWidget* target;
        QPoint at;
        int context;  // -1: nothing asked
    };
    const Case cases[] = {{form->Label1, QPoint(5, 5), 206},
                          {form->PBox, QPoint(400, 300), 207},
                          {form->FindBtn, QPoint(5, 5), 204},
                          {form->HelpBtn, QPoint(5, 5), -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString() + std::to_string(c.context));
        asked.clear();
        QTest::mouseClick(form->HelpBtn, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(form->HelpMode());
        EXPECT_TRUE(form->HelpBtn->Down());
        // Stops here when no override cursor is set, since the next line reads its shape through
        // the pointer.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
        // Only the press is sent at this point: the mode must be over before the button is
        // released.
        QTest::mousePress(c.target, Qt::LeftButton, {}, c.at);
        EXPECT_FALSE(form->HelpMode());
        EXPECT_FALSE(form->HelpBtn->Down());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (c.context < 0) {
            EXPECT_TRUE(asked.isEmpty());
        } else {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked[0].command, Help::HelpContextPopup);
            EXPECT_EQ(asked[0].data, c.context);
        }
        QTest::mouseRelease(c.target, Qt::LeftButton, {}, c.at);
        // The click that asked for help did nothing else.
        EXPECT_FALSE(form->PBox->Down);
    }
}

// SetShowToolbar(true) moves the tool bar into the control; switching it off takes the bar out
// again, and help and exit, hidden inside the control, become visible once more. The scroll bar
// styles and the owner's menu are then checked on the same control.
TEST_F(PreviewTest, ControlToolbarScrollBarsAndPopupMenu)
{
    AddPages(3);
    TfrPreview control;
    control.resize(600, 500);
    QMenu own;
    own.addAction(QStringLiteral("Mia voce"));
    control.PopupMenu = &own;
    report->Preview = &control;
    frInstallPreview();
    report->ShowPreparedReport();
    control.show();
    QCoreApplication::processEvents();
    TfrPreviewForm* window = control.Window();
    // Without ShowToolbar the tool bar stays in the hidden window.
    EXPECT_NE(window->TPanel->parentWidget(), &control);
    EXPECT_FALSE(window->TPanel->isVisible());
    control.SetShowToolbar(true);
    EXPECT_EQ(window->TPanel->parentWidget(), &control);
    EXPECT_FALSE(window->HelpBtn->isVisibleTo(&control));
    control.SetShowToolbar(false);
    EXPECT_NE(window->TPanel->parentWidget(), &control);
    EXPECT_TRUE(window->HelpBtn->isVisibleTo(window));
    EXPECT_TRUE(window->ExitBtn->isVisibleTo(window));

    struct Case {
        TScrollStyle style;
        bool right, bottom;
    };
    // The bottom panel goes with the horizontal bar, the right panel with the vertical one.
    const Case cases[] = {{ssNone, false, false}, {ssHorizontal, false, true}, {ssVertical, true, false},
                          {ssBoth, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        control.SetScrollBars(c.style);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->RPanel->isVisibleTo(&control), c.right);
        EXPECT_EQ(window->BPanel->isVisibleTo(&control), c.bottom);
        // The page box takes the room the bars leave.
        EXPECT_EQ(window->PBox->width(), window->ScrollBox1->width() - (c.right ? 16 : 0));
        // The 16 and 18 pixels are the same ones Show adds to the window size to get a page box of
        // the size asked for.
        EXPECT_EQ(window->PBox->height(), window->ScrollBox1->height() - (c.bottom ? 18 : 0));
    }
    // The right button shows the control's own menu.
    QTest::mouseClick(window->PBox, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_TRUE(own.isVisible());
    EXPECT_FALSE(window->ProcMenu->isVisible());
    own.close();
    control.Disconnect();
    report->Preview = nullptr;
}

// ---- printing and page setup on a recording print system with two printers ---------------------------------------

class TwoPrinters : public TfrRecordingPrinterBackend {
public:
    // Index 0 is the printer the backend starts with; tests switch to index 1 to produce a change
    // of printer.
    QStringList PrinterNames() override { return {QStringLiteral("Registratore"), QStringLiteral("Ufficio")}; }
    int CurrentPrinter() override { return m_current; }
    void SetCurrentPrinter(int index) override { m_current = index; }

private:
    int m_current = 0;
};

class PreviewPrintTest : public PreviewTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp so that it is in place when the engine starts; TearDown
        // removes it only after the engine has stopped.
        frPrinterBackendFactory = [] { return std::make_unique<TwoPrinters>(); };
        PreviewTest::SetUp();
    }
    void TearDown() override
    {
        PreviewTest::TearDown();
        frPrinterBackendFactory = nullptr;
    }
    // The cast holds only while this fixture's factory supplies the backend.
    TwoPrinters& Printer() { return *static_cast<TwoPrinters*>(frPrinter->Backend()); }
};

// Each row prints from page 2 of the same three-page report and then counts builds and jobs. In
// these rows the report is prepared again only when the dialog is accepted, the printer has
// changed and RebuildPrinter is on.
TEST_F(PreviewPrintTest, PrintPassesTheDialogValuesAndPreparesAgainForAnotherPrinter)
{
    BuildList(3, true);
    ASSERT_EQ(report->EMFPages->Count(), 3);
    // These two settings reach the dialog as its starting values, and the job itself when no
    // dialog is shown.
    report->DefaultCopies = 2;
    report->DefaultCollate = false;
    Show();
    EXPECT_TRUE(form->PrintBtn->isEnabled());
    EXPECT_TRUE(form->PageSetupBtn->isEnabled());
    struct Case {
        const char* what;
        bool showDialog, ok, rebuild, switchPrinter;
        bool printed;
        int builds;
    };
    const Case cases[] = {
        {"same printer", true, true, true, false, true, 0},
        {"other printer, rebuilt", true, true, true, true, true, 1},
        {"other printer, not rebuilt", true, true, false, true, true, 0},
        {"cancelled", true, false, true, true, false, 0},
        {"no dialog", false, true, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to printer 0, or a switch made in an earlier row would leave nothing to change in
        // this one.
        frPrinter->SetPrinterIndex(0);
        report->ShowPrintDialog = c.showDialog;
        report->RebuildPrinter = c.rebuild;
        builds = 0;
        Printer().Jobs.clear();
        TfrPrintOptions seen;
        bool asked = false;
        frPrintDialogHook.Run = [&](TfrReport&, TfrPrintOptions& options) {
            asked = true;
            // Copied before the options are changed below, so seen holds what the preview offered.
            seen = options;
            // The cancelled row switches the printer as well, which must cause neither a build nor
            // a job.
            if (c.switchPrinter)
                frPrinter->SetPrinterIndex(1);
            // Page 2 alone, in one copy: the job then holds 1 page, where the row without a dialog
            // gets 3 pages in 2 copies.
            options.PageNumbers = QStringLiteral("2");
            options.Copies = 1;
            return c.ok;
        };
        form->SetCurrentPage(2);
        QTest::keyClick(form->ScrollBox1, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(asked, c.showDialog);
        if (c.showDialog) {
            EXPECT_EQ(seen.Copies, 2);
            EXPECT_FALSE(seen.Collate);
            EXPECT_EQ(seen.PageCount, 3);
            EXPECT_EQ(seen.CurrentPage, 2);
        }
        EXPECT_EQ(builds, c.builds);
        ASSERT_EQ(Printer().Jobs.size(), c.printed ? 1u : 0u);
        if (c.printed) {
            // The dialog's page list, or every page with the report's copies when no dialog is shown.
            const TfrRecordedJob& job = Printer().Jobs[0];
            EXPECT_EQ(job.Pages.size(), c.showDialog ? 1u : 3u);
            EXPECT_EQ(job.Copies, c.showDialog ? 1 : 2);
            EXPECT_FALSE(job.Collate);
        }
        // The window holds the pages again.
        EXPECT_EQ(form->PageCount(), 3);
        EXPECT_EQ(report->EMFPages->Count(), 0);
    }
}

// Margins are kept in report units but pass through the dialog in hundredths of a millimetre, 18
// units to 500. The dialog is cancelled once, then accepted once, and at last tried on pages that
// were loaded from a file.
TEST_F(PreviewPrintTest, PageSetupSetsMarginsAndPaperAndPreparesAgain)
{
    BuildList(3, true);
    Show();
    form->SetCurrentPage(3);
    QList<QMargins> offered;
    bool accept = false;
    frPreviewDialogs.PageSetup = [&](QMargins& margins) {
        offered.append(margins);
        if (!accept)
            return false;
        // Landscape chosen in the dialog, and new margins.
        TfrDeviceSettings landscape;
        landscape.PaperSize = 9;
        landscape.Orientation = 1;
        // The paper is set on the printer backend; only the margins travel back through the
        // argument.
        frPrinter->Backend()->ApplySettings(landscape);
        // Left, top, right and bottom all differ, so mixed-up sides would show: 2000 x 18 / 500 =
        // 72 has to arrive at the left and 500 x 18 / 500 = 18 at the bottom.
        margins = QMargins(2000, 1500, 1000, 500);
        return true;
    };
    // Cancelled: nothing changes.
    form->PageSetupCommand();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0], QMargins(1111, 1111, 1111, 1111));  // 40 units x 500 / 18
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(form->CurrentPage(), 3);
    EXPECT_EQ(report->Pages[0]->LeftMargin, 40);

    accept = true;
    form->PageSetupCommand();
    EXPECT_EQ(builds, 1);
    const TfrPage* page = report->Pages[0];
    EXPECT_EQ(QMargins(page->LeftMargin, page->TopMargin, page->RightMargin, page->BottomMargin),
              QMargins(72, 54, 36, 18));  // hundredths of a millimetre x 18 / 500
    EXPECT_EQ(page->pgOr, 1);
    ASSERT_EQ(form->PageCount(), 3);
    const TfrEMFPage& first = (*form->Pages())[0];
    EXPECT_EQ(first.LeftMargin, 72);
    EXPECT_GT(first.PrnInfo.PageWidth, first.PrnInfo.PageHeight);
    // Page 3 was current before the dialog; the rebuilt pages start again at page 1.
    EXPECT_EQ(form->CurrentPage(), 1);
    EXPECT_EQ(report->EMFPages->Count(), 0);

    // Pages read from a file have nothing to be built from: they stay.
    QTemporaryDir dir;
    form->SavePreparedFile(dir.filePath(QStringLiteral("voti.frp")));
    form->LoadPreparedFile(dir.filePath(QStringLiteral("voti.frp")));
    ASSERT_FALSE(report->CanRebuild);
    // The handler still accepts, yet builds stays at 1, because CanRebuild is false for loaded
    // pages.
    form->PageSetupCommand();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(form->PageCount(), 3);
}

// Each bit of PreviewButtons stands for one button. The value 127 lacks page setup and 255 has it,
// so that button is the one outside the low seven bits.
TEST_F(PreviewTest, PreviewButtonsChooseTheToolBarButtons)
{
    struct Case {
        TfrPreviewButtons bits;
        const char* shown;  // buttons and separators visible, by initial: Z zoom, 1 first separator, L load, S save,
                            // P print, U page setup, F find, H help, 3 third separator, X exit
    };
    // A separator needs a button of its group: zoom alone brings the first, find or help alone the
    // third, while save together with exit brings neither.
    const Case cases[] = {{127, "Z1LSPFH3X"},
                          {255, "Z1LSPUFH3X"},
                          {0, ""},
                          {1 << pbZoom, "Z1"},
                          {1 << pbFind, "F3"},
                          {1 << pbHelp, "H3"},
                          {(1 << pbSave) | (1 << pbExit), "SX"},
                          {1 << pbPageSetup, "U"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        report->PreviewButtons = c.bits;
        AddPages(1);
        Show();
        const std::pair<char, QWidget*> parts[] = {
            {'Z', form->ZoomBtn},  {'1', form->frTBSeparator1}, {'L', form->LoadBtn}, {'S', form->SaveBtn},
            {'P', form->PrintBtn}, {'U', form->PageSetupBtn},   {'F', form->FindBtn}, {'H', form->HelpBtn},
            {'3', form->frTBSeparator3}, {'X', form->ExitBtn}};
        QString shown;
        // The letters follow the order of parts, which has to agree with the order used in the
        // table's strings.
        for (const auto& [letter, widget] : parts)
            if (widget->isVisibleTo(form))
                shown += QLatin1Char(letter);
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        delete form;
        form = nullptr;
    }
}

// The wheel events go to the host form at a point over the label, outside the control, and must
// still scroll the connected pages.
TEST_F(PreviewTest, WheelOnTheFormHoldingTheControlScrollsThePages)
{
    AddPages(3);
    QWidget host;
    host.resize(700, 600);
    auto* control = new TfrPreview(&host);
    control->setGeometry(0, 0, 600, 500);
    auto* other = new QLabel(QStringLiteral("Classe 4ª B"), &host);
    other->setGeometry(610, 10, 80, 20);
    host.show();
    control->Connect(report);
    QScrollBar* v = control->Window()->VScrollBar;
    v->setValue(100);
    // A notch is three steps inside a control, wherever on the form the wheel turns.
    QWheelEvent down(QPointF(620, 15), QPointF(620, 15), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&host, &down);
    // Three steps of 10 take the bar from 100 to 130.
    EXPECT_EQ(v->value(), 130);
    QWheelEvent up(QPointF(620, 15), QPointF(620, 15), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&host, &up);
    EXPECT_EQ(v->value(), 100);
    // The host and the control in it are destroyed when the test body ends, before the report, so
    // the pages are given back here.
    control->Disconnect();
}

}  // namespace
