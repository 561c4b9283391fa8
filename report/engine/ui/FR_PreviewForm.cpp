/*
 * Shows a report's finished pages in a scrolling, zooming window and runs the commands on them.
 * The window owns the page list while it is shown: AttachPages takes it from the report and leaves
 * an empty one there, and WithReportPages lends it back for work the report must do itself.
 * ResetView and FormResize turn zoom and box size into page rectangles, the scroll bars turn into
 * offsets, and TfrPBox paints and hit-tests with both. The current page counts from 1, while
 * indexes into the list count from 0.
 */
#include "report/engine/ui/FR_PreviewForm.h"

#include "platform/Canvas.h"
#include "platform/Help.h"
#include "platform/ImageLibrary.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassPrint.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/ui/FR_PreviewDialogs.h"
#include "report/engine/ui/FR_SpeedButton.h"
#include "report/engine/ui/FR_UtilsUi.h"

#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TfrPreviewDialogs frPreviewDialogs;

namespace {

// Both steps are in pixels of the scaled layout. The arrow keys and the wheel use the small one,
// Page Up and Page Down the large one.
constexpr int kSmallChange = 10;
constexpr int kLargeChange = 200;

// The tool bar's pictures are the program's own drawings: the style's standard pixmaps say nothing on Linux (a
// blank sheet for printing, a cross for help).
QImage PreviewGlyph(const char* name)
{
    return ProgramBitmap(QString::fromLatin1(name));
}

}  // namespace

// ---- page box -------------------------------------------------------------------------------------------------------

TfrPBox::TfrPBox(TfrPreviewForm* preview, QWidget* parent) : QWidget(parent), Preview(preview)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive with no button held too, because mouseMoveEvent sets the cursor and the
    // text in Label2 while hovering.
    setMouseTracking(true);
    setProperty("HelpContext", 207);
}

// Paints in passes: find the pages in view, fill the grey around them, draw the sheets, then their
// contents, then the mark over found text. It does nothing while m_paintAllowed is off, when the
// layout or the search is at work on the pages.
void TfrPBox::paintEvent(QPaintEvent* event)
{
    TfrPreviewForm& f = *Preview;
    if (!f.m_paintAllowed)
        return;
    TfrEMFPages* pages = f.Pages();
    if (!pages || pages->Count() == 0) {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        return;
    }
    TCanvas canvas(this);
    QPainter& p = *canvas.Painter();
    const QRect area = event->rect();
    const int count = pages->Count();
    std::vector<QRect> shifted(static_cast<size_t>(count));
    QRegion background(area);
    for (int i = 0; i < count; ++i) {
        TfrEMFPage& page = (*pages)[i];
        // PreviewRect is in layout coordinates and the offsets are the negated scroll positions. A
        // page at top 810 with the bar at 800 is drawn at 10.
        const QRect r = page.PreviewRect.translated(f.m_ofsX, f.m_ofsY);
        // The box's own height decides, so that a tall box draws every page it shows.
        const bool shown = !(r.top() > height() || r.top() + r.height() < 0) && r.intersects(area);
        page.Visible = shown;
        shifted[static_cast<size_t>(i)] = r;
        // Grey is kept out of the inside of each sheet, so no pixel there turns grey before white
        // and the picture does not flicker. The outer pixel stays in the region because the black
        // frame covers it.
        if (shown)
            background -= r.adjusted(1, 1, -1, -1);
    }
    p.save();
    p.setClipRegion(background);
    p.fillRect(area, QColor(128, 128, 128));
    p.restore();
    p.save();
    p.setClipRect(area);
    for (int i = 0; i < count; ++i) {
        if (!(*pages)[i].Visible)
            continue;
        const QRect& r = shifted[static_cast<size_t>(i)];
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, hence the -1. The two lines after it lie just outside the sheet and give it a
        // shadow.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawLine(r.left() + 1, r.bottom() + 1, r.right() + 1, r.bottom() + 1);
        p.drawLine(r.right() + 1, r.top() + 1, r.right() + 1, r.bottom() + 1);
    }
    p.restore();
    p.setClipRect(area);
    const double scale = f.m_layout.Scale;
    for (int i = 0; i < count; ++i) {
        TfrEMFPage& page = (*pages)[i];
        const QRect& r = shifted[static_cast<size_t>(i)];
        if (!page.Visible) {
            // Pages out of view go through Draw as well, with Visible off and an empty rectangle.
            pages->Draw(i, canvas, QRect());
        } else if (page.UseMargins) {
            pages->Draw(i, canvas, r);
        } else {
            const TfrPageMetrics& m = page.PrnInfo;
            // Without UseMargins the contents go into the printable area less the page's margins.
            // With OffsetX 20, LeftMargin 30 and scale 0.5 the left edge lies 25 pixels inside the
            // sheet.
            const QRect printable(r.left() + frRoundEven((m.OffsetX + page.LeftMargin) * scale),
                                  r.top() + frRoundEven((m.OffsetY + page.TopMargin) * scale),
                                  frRoundEven((m.PrintWidth - page.LeftMargin - page.RightMargin) * scale),
                                  frRoundEven((m.PrintHeight - page.TopMargin - page.BottomMargin) * scale));
            pages->Draw(i, canvas, printable);
        }
    }
    // The found text, inverted until the next scroll or zoom.
    if (f.m_foundShown) {
        const int page = f.m_search.Page;
        if (page >= 0 && page < count) {
            const QRect& r = shifted[static_cast<size_t>(page)];
            const QRect& found = f.m_search.FoundRect;
            const QRect hit(r.left() + frRoundEven(found.left() * scale), r.top() + frRoundEven(found.top() * scale),
                            frRoundEven(found.width() * scale), frRoundEven(found.height() * scale) + 1);
            p.setClipping(false);
            // Difference with white inverts each colour channel, 0 to 255 and 255 to 0, so black
            // text on white turns into white on black. The normal mode is set again right after.
            p.setCompositionMode(QPainter::CompositionMode_Difference);
            p.fillRect(hit, Qt::white);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    f.PeakLoadedPages = std::max(f.PeakLoadedPages, f.LoadedPages());
}

void TfrPBox::mousePressEvent(QMouseEvent* event)
{
    TfrPreviewForm& f = *Preview;
    TfrEMFPages* pages = f.Pages();
    if (!pages || pages->Count() == 0)
        return;
    if (event->button() == Qt::RightButton) {
        const bool modify = f.ModifyAllowed();
        // ZoomMenuPopup hides these items in the same menu, so their visibility is worked out
        // afresh at each right click.
        for (QAction* a : {f.N4, f.N5, f.N6, f.N7})
            a->setVisible(modify);
        QMenu* menu = f.PopupMenu ? f.PopupMenu.data() : f.ProcMenu;
        menu->popup(mapToGlobal(event->position().toPoint()));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (DoubleClicked) {
        DoubleClicked = false;
        return;
    }
    // Undoes the scrolling: with the bar at 300 the offset is -300, and a click at y 50 means y
    // 350 in the layout.
    const QPoint point = event->position().toPoint() - QPoint(f.m_ofsX, f.m_ofsY);
    const int index = TfrPreviewLayout::PageAt(*pages, point);
    // A click between the sheets gives 0, which SetCurrentPage below and the double click take as
    // no page.
    ClickedPage = index + 1;
    if (index >= 0) {
        const QRect& r = (*pages)[index].PreviewRect;
        const double scale = f.m_layout.Scale;
        // Hit testing works in unscaled page units: 60 pixels from the sheet's left edge at scale
        // 0.5 are 120 units.
        const QPoint unscaled(frRoundEven((point.x() - r.left()) / scale), frRoundEven((point.y() - r.top()) / scale));
        QString text;
        int cursor = 0;
        // A handled hit ends the click here, even if its text names no page that exists, so no
        // drag starts and the current page changes only through the link.
        if (pages->HitTest(index, unscaled, text, cursor, true)) {
            f.FollowLink(text);
            return;
        }
    }
    Down = true;
    LastPos = event->position().toPoint();
    f.SetCurrentPage(ClickedPage > 0 ? ClickedPage : f.m_current);
}

void TfrPBox::mouseMoveEvent(QMouseEvent* event)
{
    TfrPreviewForm& f = *Preview;
    TfrEMFPages* pages = f.Pages();
    if (!pages || pages->Count() == 0)
        return;
    const QPoint pos = event->position().toPoint();
    if (Down) {
        // The sheet follows the hand: moving the mouse 10 pixels right lowers the bar by 10.
        // LastPos moves along, so each event adds only the way made since the one before.
        f.HScrollBar->setValue(f.HScrollBar->value() + LastPos.x() - pos.x());
        f.VScrollBar->setValue(f.VScrollBar->value() + LastPos.y() - pos.y());
        LastPos = pos;
        return;
    }
    const QPoint point = pos - QPoint(f.m_ofsX, f.m_ofsY);
    const int index = TfrPreviewLayout::PageAt(*pages, point);
    QString text;
    int cursor = 0;
    if (index >= 0) {
        const QRect& r = (*pages)[index].PreviewRect;
        const double scale = f.m_layout.Scale;
        pages->HitTest(index, QPoint(frRoundEven((point.x() - r.left()) / scale),
                                     frRoundEven((point.y() - r.top()) / scale)),
                       text, cursor, false);
    }
    setCursor(cursor == frHandCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A text such as "Totals@3" is shown as a page label with the number 3. Text with no whole
    // number after the first @ is shown as it stands.
    const int at = text.indexOf(u'@');
    bool number = false;
    const int n = at >= 0 ? text.mid(at + 1).toInt(&number) : 0;
    f.Label2->setText(number ? frLoadEngineString(55004) + u' ' + QString::number(n) : text);
}

void TfrPBox::mouseReleaseEvent(QMouseEvent*) { Down = false; }

void TfrPBox::mouseDoubleClickEvent(QMouseEvent*)
{
    TfrPreviewForm& f = *Preview;
    if (!f.Pages() || f.Pages()->Count() == 0)
        return;
    // Ends the drag the first press began, so that moving the mouse after the double click does
    // not scroll. ClickedPage still holds the page from that press.
    Down = false;
    DoubleClicked = true;
    if (ClickedPage > 0)
        f.SetCurrentPage(ClickedPage);
    if (f.ModifyAllowed())
        f.EditPageCommand();
}

void TfrPBox::wheelEvent(QWheelEvent* event)
{
    // The window does the counting, because it keeps the part of a notch left over between events.
    Preview->WheelSteps(event->angleDelta().y());
    event->accept();
}

// ---- window -----------------------------------------------------------------------------------------------------

TfrPreviewForm::TfrPreviewForm(QWidget* parent) : QWidget(parent)
{
    // Closing deletes the window. The modal loop in ShowReport waits for just that, and nobody may
    // keep a plain pointer past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    resize(800, 600);

    TPanel = new QWidget(this);
    TPanel->setFixedHeight(33);
    Panel1 = new QWidget(TPanel);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    auto* outer = new QHBoxLayout(TPanel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);
    // Builds one tool button. A null picture leaves it to its caption, and the HelpContext
    // property is what EndHelpMode looks up. The button takes no focus, so the keys keep going to
    // ScrollBox1.
    auto button = [&](const char* name, int tag, const char* picture, std::function<void()> click) {
        auto* b = new TfrTBButton(Panel1);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(24, 24);
        if (picture)
            b->SetGlyph(PreviewGlyph(picture));
        b->setProperty("HelpContext", tag);
        b->setFocusPolicy(Qt::NoFocus);
        b->OnClick = std::move(click);
        bar->addWidget(b);
        return b;
    };
    auto separator = [&](const char* name) {
        auto* s = new TfrTBSeparator(Panel1);
        s->setObjectName(QLatin1String(name));
        s->DrawBevel = false;
        s->setFixedWidth(8);
        bar->addWidget(s);
        return s;
    };
    ZoomBtn = button("ZoomBtn", 200, nullptr, [this] { ZoomMenuPopup(); });
    ZoomBtn->setFixedSize(53, 24);
    ZoomBtn->SetCaption(QStringLiteral("200%"));
    frTBSeparator1 = separator("frTBSeparator1");
    LoadBtn = button("LoadBtn", 201, "FRPREVIEWOPEN", [this] { LoadCommand(); });
    SaveBtn = button("SaveBtn", 202, "FRPREVIEWSAVE", [this] { SaveCommand(); });
    PrintBtn = button("PrintBtn", 203, "FRPREVIEWPRINT", [this] { PrintCommand(); });
    PageSetupBtn = button("PageSetupBtn", 203, "FRPREVIEWPAGESETUP", [this] { PageSetupCommand(); });
    frTBSeparator2 = separator("frTBSeparator2");
    FindBtn = button("FindBtn", 204, "FRPREVIEWFIND", [this] { FindCommand(); });
    HelpBtn = button("HelpBtn", 0, "FRPREVIEWHELP", [this] { HelpCommand(); });
    // Stays down while the window waits for the control to explain.
    HelpBtn->SetGroupIndex(1);
    HelpBtn->SetAllowAllUp(true);
    frTBSeparator3 = separator("frTBSeparator3");
    ExitBtn = button("ExitBtn", 205, "FRPREVIEWCLOSE", [this] { Exit(); });
    bar->addStretch();

    PreviewPanel = new QWidget(this);
    ScrollBox1 = new QWidget(PreviewPanel);
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    PBox = new TfrPBox(this, ScrollBox1);
    RPanel = new QWidget(ScrollBox1);
    VScrollBar = new QScrollBar(Qt::Vertical, RPanel);
    PgUp = new TfrSpeedButton(RPanel);
    PgDown = new TfrSpeedButton(RPanel);
    PgUp->SetGlyph(PreviewGlyph("FRPREVIEWUP"));
    PgDown->SetGlyph(PreviewGlyph("FRPREVIEWDOWN"));
    // The page is made current first, since ScrollToCurrentPage reads m_current. SetCurrentPage
    // clamps, so the step past either end needs no test here.
    PgUp->OnClick = [this] { SetCurrentPage(m_current - 1), ScrollToCurrentPage(); };
    PgDown->OnClick = [this] { SetCurrentPage(m_current + 1), ScrollToCurrentPage(); };
    BPanel = new QWidget(ScrollBox1);
    Label1 = new QLabel(BPanel);
    Label2 = new QLabel(BPanel);
    HScrollBar = new QScrollBar(Qt::Horizontal, BPanel);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), BPanel})
        w->setProperty("HelpContext", 206);
    for (QScrollBar* s : {VScrollBar, HScrollBar}) {
        // A starting range only; FormResize sets the maximum from the layout.
        s->setRange(0, 32000);
        s->setSingleStep(kSmallChange);
        s->setPageStep(kLargeChange);
        s->setFocusPolicy(Qt::NoFocus);
    }
    // These signals also fire for setValue from code. Where the offsets must not follow at once,
    // the code blocks them and sets the offsets by hand.
    connect(VScrollBar, &QScrollBar::valueChanged, this, [this](int v) { VScrolled(v); });
    connect(HScrollBar, &QScrollBar::valueChanged, this, [this](int v) { HScrolled(v); });
    // eventFilter takes the keys from the focused box and the resize from PreviewPanel.
    ScrollBox1->installEventFilter(this);
    PreviewPanel->installEventFilter(this);
    PBox->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TPanel);
    layout->addWidget(PreviewPanel, 1);

    ProcMenu = new QMenu(this);
    auto* group = new QActionGroup(this);
    // The tag is both the item's data and the argument of SetZoom: 1 to 3 are the fitting modes,
    // larger values a percentage. FormResize finds the item to check by the same number.
    auto item = [&](const QString& text, int tag) {
        QAction* a = ProcMenu->addAction(text);
        a->setCheckable(true);
        a->setData(tag);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, tag] { SetZoom(tag); });
        return a;
    };
    N2001 = item(QStringLiteral("200%"), 200);
    N1501 = item(QStringLiteral("150%"), 150);
    N1001 = item(QStringLiteral("100%"), 100);
    N751 = item(QStringLiteral("75%"), 75);
    N501 = item(QStringLiteral("50%"), 50);
    N251 = item(QStringLiteral("25%"), 25);
    N101 = item(QStringLiteral("10%"), 10);
    N1 = item(QString(), 1);
    N2 = item(QString(), 2);
    N3 = item(QString(), 3);
    N1001->setChecked(true);
    N4 = ProcMenu->addSeparator();
    N5 = ProcMenu->addAction(QString(), this, [this] { EditPageCommand(); });
    N6 = ProcMenu->addAction(QString(), this, [this] { AddPageCommand(); });
    N7 = ProcMenu->addAction(QString(), this, [this] { RemovePageCommand(); });
    // Gives the actions and buttons their texts, so it must come after all of them exist.
    Localize();
}

TfrPreviewForm::~TfrPreviewForm()
{
    // The override cursor belongs to the application and would outlast a window closed in help
    // mode.
    if (m_helpMode) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    // The report is left with an empty page list; the window's pages go with it.
    m_pages.reset();
}

void TfrPreviewForm::Localize()
{
    N1->setText(frLoadEngineString(53020));
    N2->setText(frLoadEngineString(53021));
    N3->setText(frLoadEngineString(53022));
    N5->setText(frLoadEngineString(53029));
    N6->setText(frLoadEngineString(53030));
    N7->setText(frLoadEngineString(53031));
    ZoomBtn->setToolTip(frLoadEngineString(53024));
    LoadBtn->setToolTip(frLoadEngineString(53025));
    SaveBtn->setToolTip(frLoadEngineString(53026));
    PrintBtn->setToolTip(frLoadEngineString(53027));
    FindBtn->setToolTip(frLoadEngineString(53028));
    HelpBtn->setToolTip(frLoadEngineString(53032));
    ExitBtn->setToolTip(frLoadEngineString(53023));
}

// The list is null while the report has it on loan. Counting that as 0 lets commands and keys that
// arrive meanwhile do nothing.
int TfrPreviewForm::PageCount() const { return m_pages ? m_pages->Count() : 0; }

int TfrPreviewForm::LoadedPages() const
{
    int n = 0;
    for (int i = 0; i < PageCount(); ++i)
        n += m_pages->Pages(i).Page ? 1 : 0;
    return n;
}

// Lays out the box and the two strips by hand. For a panel of 800 by 600 with both strips shown,
// PBox gets 784 by 582, the vertical bar is 549 high above the two 16-pixel page buttons, and the
// horizontal bar starts at 320 and is 464 wide.
void TfrPreviewForm::PlaceAreas()
{
    ScrollBox1->setGeometry(PreviewPanel->rect());
    const int w = ScrollBox1->width();
    const int h = ScrollBox1->height();
    // isVisibleTo asks whether the strip would show with its parent, so the sizes are right before
    // the window is on screen too. A hidden strip gives its room to the box.
    const int rw = RPanel->isVisibleTo(ScrollBox1) ? 16 : 0;
    const int bh = BPanel->isVisibleTo(ScrollBox1) ? 18 : 0;
    PBox->setGeometry(0, 0, std::max(w - rw, 0), std::max(h - bh, 0));
    RPanel->setGeometry(w - rw, 0, rw, std::max(h - bh, 0));
    BPanel->setGeometry(0, h - bh, w, bh);
    const int rh = RPanel->height();
    PgDown->setGeometry(0, rh - 16, 16, 16);
    PgUp->setGeometry(0, rh - 32, 16, 16);
    VScrollBar->setGeometry(0, 0, 16, std::max(rh - 33, 0));
    Label1->setGeometry(2, 1, 110, 16);
    Label2->setGeometry(116, 1, 200, 16);
    HScrollBar->setGeometry(320, 1, std::max(w - 320 - rw, 0), 16);
}

bool TfrPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    // Help mode comes before all else: a press inside the window asks about the control under it
    // and is swallowed, so the control does not act. A press in another window goes through.
    if (m_helpMode && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w == this || isAncestorOf(w)) {
            EndHelpMode(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    if (watched == PreviewPanel && event->type() == QEvent::Resize) {
        // The areas are placed first because FormResize computes the layout from the new size of
        // PBox.
        PlaceAreas();
        FormResize();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // HandleKey answers true for a key it has used up, and the key then stops here.
        if (HandleKey(key->key(), key->modifiers()))
            return true;
        // Any other key with Ctrl goes no further.
        if ((key->modifiers() & Qt::ControlModifier) && key->key() != Qt::Key_Control)
            return true;
    } else if (event->type() == QEvent::ShortcutOverride) {
        // Accepting makes Qt deliver the key as an ordinary press instead of firing a shortcut, so
        // it reaches HandleKey.
        event->accept();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrPreviewForm::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void TfrPreviewForm::closeEvent(QCloseEvent* event)
{
    // Only a window of its own saves its bounds; one placed inside a parent has its size from
    // there.
    if (!parentWidget())
        frSaveFormBounds(this);
    QWidget::closeEvent(event);
}

void TfrPreviewForm::changeEvent(QEvent* event)
{
    // The help file is a setting of the whole application, so it is exchanged only while this
    // window is active. The one found on activation is put back when the window loses it.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            m_helpFile = Help::ApplicationHelpFile();
            Help::SetApplicationHelpFile(QStringLiteral("VAvive.hlp"));
            ScrollBox1->setFocus();
        } else if (!m_helpFile.isNull()) {
            Help::SetApplicationHelpFile(m_helpFile);
        }
    }
    QWidget::changeEvent(event);
}

// The order matters: the pages must be here before the view is built, and ApplyReportSettings may
// set the zoom that ResetView reads. With ModalPreview and no parent the call returns only after
// the window is gone; otherwise it returns at once.
void TfrPreviewForm::ShowReport(TfrReport* report)
{
    AttachPages(report);
    ApplyReportSettings();
    ResetView(true);
    setWindowTitle(report->PreviewCaption());
    Localize();
    frRestoreFormBounds(this);
    m_modal = report->ModalPreview && !parentWidget();
    if (m_modal) {
        setWindowModality(Qt::ApplicationModal);
        QPointer<TfrPreviewForm> self(this);
        QEventLoop loop;
        // The loop ends with the window's destruction, so once exec returns no member may be
        // touched.
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        show();
        loop.exec();
    } else {
        show();
    }
}

// Takes ownership of the report's list, deletes the one held before and gives the report a new
// empty list. The report thus has a list of its own to read or prepare into while the window shows
// the old pages.
void TfrPreviewForm::AttachPages(TfrReport* report)
{
    m_report = report;
    m_pages.reset(report->EMFPages);
    report->EMFPages = new TfrEMFPages(report);
}

void TfrPreviewForm::ReturnPages()
{
    if (!m_report || !m_pages)
        return;
    delete m_report->EMFPages;
    m_report->EMFPages = m_pages.release();
}

// Runs work that needs the pages in the report and takes them back afterwards. With rebuild the
// old pages are dropped instead of lent, since the work makes new ones in the report's empty list.
// vrNone leaves the view untouched, vrFirstPage goes to the start, and another value keeps the
// page as far as the new count allows.
void TfrPreviewForm::WithReportPages(bool rebuild, TfrViewReset view, const std::function<void()>& work)
{
    if (rebuild)
        m_pages.reset();
    else
        ReturnPages();
    QString error;
    bool failed = false;
    try {
        work();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        failed = true;
    }
    // Whatever happened, the window takes the pages the report holds now, before the error is shown over it.
    AttachPages(m_report);
    if (view != vrNone)
        ResetView(view == vrFirstPage);
    if (failed)
        ShowError(error);
}

bool TfrPreviewForm::ModifyAllowed() const
{
    // Editing needs a designer in the program as well as the report's own permission.
    return frDesignerClass && m_report && m_report->ModifyPrepared;
}

void TfrPreviewForm::ApplyReportSettings()
{
    if (!m_report)
        return;
    const TfrPreviewButtons b = m_report->PreviewButtons;
    // Each button's enum value is its bit position: a button with value 3 is shown when the mask
    // contains 8.
    auto bit = [b](TfrPreviewButton button) { return (b >> button) & 1; };
    // For a report being designed the buttons keep the visibility they had.
    if (!m_report->IsDesigning()) {
        ZoomBtn->setVisible(bit(pbZoom));
        LoadBtn->setVisible(bit(pbLoad));
        SaveBtn->setVisible(bit(pbSave));
        PrintBtn->setVisible(bit(pbPrint));
        FindBtn->setVisible(bit(pbFind));
        PageSetupBtn->setVisible(bit(pbPageSetup));
        HelpBtn->setVisible(bit(pbHelp) && ToolbarInside);
        ExitBtn->setVisible(bit(pbExit) && ToolbarInside);
        frTBSeparator1->setVisible(bit(pbZoom));
        frTBSeparator3->setVisible(bit(pbFind) || (bit(pbHelp) && ToolbarInside));
    }
    // A list with a single entry does not count as having printers. PrintCommand and
    // PageSetupCommand make the same test themselves.
    const bool printers = frPrinter && frPrinter->Printers.size() > 1;
    PrintBtn->setEnabled(printers);
    PageSetupBtn->setEnabled(printers);
    const bool modify = ModifyAllowed();
    for (QAction* a : {N4, N5, N6, N7})
        a->setVisible(modify);
    // This writes the shared last zoom, which ResetView copies into the layout. A report's initial
    // zoom therefore carries over to windows opened later.
    if (m_report->InitialZoom != pzDefault)
        frLastPreviewZoom = m_report->InitialZoom;
    // With a designer in the program its own setting decides, so that both windows look alike.
    bool grayed = m_report->GrayedButtons;
    if (frDesignerClass) {
        // The key the designer writes: its root already ends with the application's name.
        const TRegIniFile ini(frRegistryRoot);
        grayed = ini.ReadBool(QStringLiteral("Form\\TfrDesignerForm"), QStringLiteral("GrayButtons"), false);
    }
    for (TfrTBButton* button : Panel1->findChildren<TfrTBButton*>())
        button->SetGrayedInactive(grayed);
}

// Rebuilds the view after the pages have changed. Scale and zoom come from the shared last values,
// so a new window opens the way the last one was left.
void TfrPreviewForm::ResetView(bool toFirstPage)
{
    m_layout.Scale = frLastPreviewScale;
    m_layout.Zoom = frLastPreviewZoom;
    m_foundShown = false;
    if (toFirstPage) {
        m_current = 1;
        m_ofsX = m_ofsY = 0;
        m_lastH = m_lastV = 0;
        // The bars go to 0 without signals, because their handlers would work with page rectangles
        // not computed yet. The offsets and last positions above are set by hand for the same
        // reason.
        const QSignalBlocker bh(HScrollBar), bv(VScrollBar);
        HScrollBar->setValue(0);
        VScrollBar->setValue(0);
    }
    // After a deletion the current page may lie past the end: page 5 of 4 becomes 4. With no pages
    // it stays 1.
    m_current = std::clamp(m_current, 1, std::max(PageCount(), 1));
    ShowPageNumber();
    FormResize();
    for (int i = 0; i < PageCount(); ++i) {
        (*m_pages)[i].Visible = false;
        TCanvas measuring;
        m_pages->Draw(i, measuring, QRect());
    }
    // The last page cannot be removed; RemovePageCommand keeps the same rule.
    N7->setEnabled(PageCount() > 1);
    PBox->update();
}

void TfrPreviewForm::ShowPageNumber()
{
    // Called on each refresh of the label, so a listener can get the same number twice, and 1 when
    // there are no pages.
    if (OnPageChanged)
        OnPageChanged(m_current);
    Label1->setText(PageCount() == 0 ? QString()
                                     : frLoadEngineString(55004) + u' ' + QString::number(m_current) + u'/' +
                                           QString::number(PageCount()));
}

// Computes the layout for the present box size and zoom, then brings the caption, menu check,
// scroll ranges and offsets into line with it. Painting is held off until the rectangles and the
// horizontal offset agree.
void TfrPreviewForm::FormResize()
{
    if (PageCount() == 0)
        return;
    m_paintAllowed = false;
    m_layout.Compute(*m_pages, m_current - 1, PBox->width(), PBox->height());
    ZoomBtn->SetCaption(m_layout.ZoomText());
    // Gives the tag of the matching menu item: a fitting mode has 1 to 3, a free scale its
    // percentage, so 0.75 gives 75.
    const int tag = m_layout.Zoom == pzPageWidth ? 1
                    : m_layout.Zoom == pzOnePage ? 2
                    : m_layout.Zoom == pzTwoPages ? 3
                                                  : frRoundEven(m_layout.Scale * 100);
    for (QAction* a : ProcMenu->actions())
        if (a->isCheckable() && a->data().toInt() == tag)
            a->setChecked(true);
    {
        // A smaller maximum can pull a bar's value down and emit valueChanged in the middle of the
        // change. The signals are blocked, and the offsets are brought up to date below.
        const QSignalBlocker bh(HScrollBar), bv(VScrollBar);
        HScrollBar->setMaximum(m_layout.HMax);
        VScrollBar->setMaximum(m_layout.VMax);
    }
    HScrollBar->setEnabled(m_layout.HMax > 0);
    VScrollBar->setEnabled(m_layout.VMax > 0);
    // Called directly because the blocked bar has not reported its new value.
    HScrolled(HScrollBar->value());
    m_paintAllowed = true;
    if (isVisible())
        ScrollBox1->setFocus();
    ScrollToCurrentPage();
    // setValue is silent when the value does not change, so the vertical offset is read back from
    // the bar in any case.
    m_lastV = VScrollBar->value();
    m_ofsY = -m_lastV;
    PBox->update();
}

void TfrPreviewForm::ScrollToCurrentPage()
{
    if (PageCount() == 0)
        return;
    // setValue below runs VScrolled before it returns, and that may choose another page. When the
    // bar's end stops a short last page from reaching the top, VScrolled can pick the page before
    // it, and the page asked for is put back.
    const int current = m_current;
    // Leaves 10 pixels of grey above the sheet: a page at 810 puts the bar at 800. The bar itself
    // limits values outside its range.
    VScrollBar->setValue((*m_pages)[m_current - 1].PreviewRect.top() - 10);
    // The page under the top follows the position; a page asked for stays current.
    if (m_current != current) {
        m_current = current;
        ShowPageNumber();
    }
}

// Clamps any number into 1 to the page count, so callers may pass one too few or too many. It does
// not scroll; callers that want the page in view call ScrollToCurrentPage next.
void TfrPreviewForm::SetCurrentPage(int page)
{
    if (PageCount() == 0)
        return;
    m_current = std::clamp(page, 1, PageCount());
    ShowPageNumber();
}

// Moves the offset and lets the current page follow the one at the top of the box. A result of 0
// or less leaves the current page as it is.
void TfrPreviewForm::VScrolled(int value)
{
    const int delta = m_lastV - value;
    m_ofsY = -value;
    m_lastV = value;
    ScrollPageBox(0, delta);
    const int page = TfrPreviewLayout::PageAtTop(*m_pages, value);
    if (page > 0 && page != m_current) {
        m_current = page;
        ShowPageNumber();
    }
}

void TfrPreviewForm::HScrolled(int value)
{
    const int delta = m_lastH - value;
    m_ofsX = -value;
    m_lastH = value;
    ScrollPageBox(delta, 0);
}

void TfrPreviewForm::ScrollPageBox(int dx, int dy)
{
    // The box is painted whole, not moved: moving it on an X display with shared memory first copies the whole
    // window into a pixmap on the server and waits for it (50-500 ms at the first scroll of every preview), while
    // painting the box costs a millisecond or two. A found text's inversion goes with that paint.
    if (m_foundShown || ((dx != 0 || dy != 0) && m_paintAllowed)) {
        // Scrolling ends the mark over found text, which is why FindNext sets the flag only after
        // it has moved the bars.
        m_foundShown = false;
        PBox->update();
    }
}

void TfrPreviewForm::SetZoom(int tag)
{
    if (PageCount() == 0)
        return;
    m_foundShown = false;
    // Tags 1 to 3 are the values of the fitting modes themselves. Others are percentages, so 150
    // gives a scale of 1.5 under pzDefault.
    if (tag == 1 || tag == 2 || tag == 3) {
        m_layout.Zoom = static_cast<TfrPreviewZoom>(tag);
    } else {
        m_layout.Zoom = pzDefault;
        m_layout.Scale = tag / 100.0;
    }
    {
        // A new zoom starts at the left edge. The signal is blocked, so the offset and last
        // position are cleared by hand below.
        const QSignalBlocker bh(HScrollBar);
        HScrollBar->setValue(0);
    }
    m_ofsX = m_lastH = 0;
    FormResize();
    // Stored after FormResize, so that the shared values are those the layout has settled on and
    // not merely those asked for.
    frLastPreviewScale = m_layout.Scale;
    frLastPreviewZoom = m_layout.Zoom;
    PBox->update();
}

void TfrPreviewForm::ZoomMenuPopup()
{
    if (PageCount() == 0)
        return;
    // The zoom button shows the same menu as the right click, without the editing items.
    for (QAction* a : {N4, N5, N6, N7})
        a->setVisible(false);
    ProcMenu->popup(ZoomBtn->mapToGlobal(QPoint(0, ZoomBtn->height())));
}

void TfrPreviewForm::WheelSteps(int delta)
{
    if (PageCount() == 0)
        return;
    // A notch is 120; finer touchpad deltas add up to one.
    m_wheelRest += delta;
    // Deltas of 50, 50 and 50 make 150: one step is taken and 30 stays for the next event. Turning
    // up is positive and lowers the bar, and the loop works off several notches arriving at once.
    while (std::abs(m_wheelRest) >= 120) {
        const int sign = m_wheelRest > 0 ? 1 : -1;
        VScrollBar->setValue(VScrollBar->value() - sign * kSmallChange * WheelStepCount);
        m_wheelRest -= sign * 120;
    }
}

// Answers true when the key is used up and false to let it travel on. Without pages no key is
// taken. The first switch handles the keys for moving and closing, the second the letters with
// Ctrl.
bool TfrPreviewForm::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (PageCount() == 0)
        return false;
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Up: VScrollBar->setValue(VScrollBar->value() - kSmallChange); return true;
    case Qt::Key_Down: VScrollBar->setValue(VScrollBar->value() + kSmallChange); return true;
    case Qt::Key_Left: HScrollBar->setValue(HScrollBar->value() - kSmallChange); return true;
    case Qt::Key_Right: HScrollBar->setValue(HScrollBar->value() + kSmallChange); return true;
    case Qt::Key_PageUp:
        if (ctrl) {
            SetCurrentPage(m_current - 1);
            ScrollToCurrentPage();
        } else {
            VScrollBar->setValue(VScrollBar->value() - kLargeChange);
        }
        return true;
    case Qt::Key_PageDown:
        if (ctrl) {
            SetCurrentPage(m_current + 1);
            ScrollToCurrentPage();
        } else {
            VScrollBar->setValue(VScrollBar->value() + kLargeChange);
        }
        return true;
    case Qt::Key_Space: ZoomMenuPopup(); return true;
    // close() only schedules the deletion, so the window still exists while the key event returns
    // through the filter.
    case Qt::Key_Escape: Exit(); return true;
    case Qt::Key_Home:
        if (!ctrl)
            return false;
        VScrollBar->setValue(0);
        return true;
    case Qt::Key_End:
        if (!ctrl)
            return false;
        // The last page is made current and brought up by its top edge, so the bar need not be at
        // its end.
        SetCurrentPage(PageCount());
        ScrollToCurrentPage();
        return true;
    case Qt::Key_F3:
        if (ctrl)
            return true;
        if (m_hasSearch) {
            // F3 goes from the page that is current now, which may differ from the last hit after
            // scrolling.
            m_search.StartAt(m_current - 1);
            FindNext();
        }
        return true;
    default: break;
    }
    if (!ctrl)
        return false;
    switch (key) {
    case Qt::Key_O: LoadCommand(); return true;
    case Qt::Key_S: SaveCommand(); return true;
    case Qt::Key_F: FindCommand(); return true;
    case Qt::Key_P:
        if (PrintBtn->isEnabled())
            PrintCommand();
        return true;
    case Qt::Key_E:
        if (N5->isVisible())
            EditPageCommand();
        return true;
    default: return true;
    }
}

// Jumps to the page named after the first @. "Totals@3" goes to page 3, and 0 or a negative number
// goes to page 1. No @, nothing or no whole number after it, or a page past the end gives false
// and moves nothing.
bool TfrPreviewForm::FollowLink(const QString& text)
{
    const int at = text.indexOf(u'@');
    if (at < 0 || at + 1 >= text.size())
        return false;
    bool ok = false;
    const int n = text.mid(at + 1).toInt(&ok);
    // Not a whole number: no page.
    if (!ok)
        return false;
    const int page = std::max(n, 1);
    if (page > PageCount())
        return false;
    SetCurrentPage(page);
    ScrollToCurrentPage();
    return true;
}

// ---- commands ---------------------------------------------------------------------------------------------------

void TfrPreviewForm::ShowError(const QString& text)
{
    frShowMessage(m_report, text, frLoadEngineString(55206), MessageBoxes::Icon::Error);
}

void TfrPreviewForm::Exit()
{
    close();
}

void TfrPreviewForm::LoadCommand()
{
    if (!m_report)
        return;
    QString name;
    const QString filter = frLoadEngineString(55211) + QStringLiteral(" (*.frp)|*.frp");
    // A missing hook, a cancelled dialog and an empty name all end the command quietly.
    if (!frPreviewDialogs.Open || !frPreviewDialogs.Open(filter, name) || name.isEmpty())
        return;
    LoadPreparedFile(name);
}

void TfrPreviewForm::LoadPreparedFile(const QString& fileName)
{
    if (!m_report)
        return;
    try {
        // The report reads into its own (empty) list; the pages shown stay until the whole file was read.
        m_report->LoadPreparedReportFromFile(fileName);
    } catch (const std::exception& e) {
        // Whatever was read before the failure is thrown away, so the report's list is empty again
        // as the window expects.
        m_report->EMFPages->Clear();
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    AttachPages(m_report);
    ResetView(true);
}

void TfrPreviewForm::SavePreparedFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    // The ending after the last dot is replaced, whatever was typed: "sales.v2.txt" is saved as
    // "sales.v2.frp".
    const QString name = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".frp");
    WithReportPages(false, vrNone, [&] { m_report->SavePreparedReportToFile(name); });
}

// Builds the filter text and, if asked, the index to preselect. The prepared report is entry 1 and
// export filter i is entry i + 2, which SaveCommand undoes with index - 2.
QString frPreviewSaveFilter(int* defaultIndex)
{
    QString filter = frLoadEngineString(55211) + QStringLiteral(" (*.frp)|*.frp");
    int index = 1;
    const auto& filters = frFilters();
    for (size_t i = 0; i < filters.size(); ++i) {
        filter += u'|' + filters[i].FilterDesc + u'|' + filters[i].FilterExt;
        // The first filter marked as default wins, because index leaves 1 with it. The third
        // filter, i = 2, gives 4.
        if (index == 1 && filters[i].Filter && filters[i].Filter->Default)
            index = static_cast<int>(i) + 2;
    }
    if (defaultIndex)
        *defaultIndex = index;
    return filter;
}

void TfrPreviewForm::SaveCommand()
{
    if (!m_report || PageCount() == 0)
        return;
    int index = 1;
    const QString filter = frPreviewSaveFilter(&index);
    QString name;
    if (!frPreviewDialogs.Save || !frPreviewDialogs.Save(filter, index, name) || name.isEmpty())
        return;
    if (index <= 1) {
        SavePreparedFile(name);
        return;
    }
    const auto& filters = frFilters();
    if (static_cast<size_t>(index - 2) >= filters.size())
        return;
    const TfrExportFilterInfo info = filters[static_cast<size_t>(index - 2)];
    const QFileInfo file(name);
    // FilterExt is a mask such as "*.txt"; dropping the star leaves ".txt", which takes the place
    // of the typed ending.
    const QString target = file.path() + u'/' + file.completeBaseName() + info.FilterExt.mid(1);
    WithReportPages(false, vrSamePage, [&] { m_report->ExportTo(info.Filter, target); });
}

void TfrPreviewForm::PrintCommand()
{
    if (!m_report || PageCount() == 0 || !frPrinter || frPrinter->Printers.size() < 2)
        return;
    TfrPrintOptions options;
    options.Copies = std::max(m_report->DefaultCopies, 1);
    options.Collate = m_report->DefaultCollate;
    options.PageCount = PageCount();
    options.CurrentPage = m_current;
    // Remembered before the dialog, where the user may pick another printer.
    const int oldIndex = frPrinter->PrinterIndex;
    // A report that wants the dialog is not printed when the hook is missing or answers false.
    // Without the wish it prints straight away with the defaults set above.
    if (m_report->ShowPrintDialog && (!frPrintDialogHook.Run || !frPrintDialogHook.Run(*m_report, options)))
        return;
    TfrReport* active = frActiveReport ? frActiveReport : m_report;
    const int newIndex = frPrinter->PrinterIndex;
    // A new printer can change the sheet the report was built for. If the report allows it and can
    // be rebuilt, it is prepared again before printing; a refused ChangePrinter ends the command.
    if (active->RebuildPrinter && newIndex != oldIndex && active->CanRebuild) {
        if (!active->ChangePrinter(oldIndex, newIndex))
            return;
        // The shown pages go first, and PrepareReport then fills the report's own list, which
        // AttachPages takes over.
        m_pages.reset();
        m_report->PrepareReport();
        AttachPages(m_report);
    }
    WithReportPages(false, vrSamePage, [&] {
        m_report->PrintPreparedReport(options.PageNumbers, options.Copies, options.PagesSelector, options.Collate);
    });
}

void TfrPreviewForm::FindCommand()
{
    if (!m_report || PageCount() == 0)
        return;
    // The dialog opens with the last text and case setting.
    QString text = m_search.Text;
    bool caseSensitive = m_search.CaseSensitive;
    bool fromFirst = true;
    const auto ask = frPreviewDialogs.Find ? frPreviewDialogs.Find : frRunPreviewSearchForm;
    if (!ask(text, caseSensitive, fromFirst))
        return;
    m_search.SetText(text, caseSensitive);
    // F3 repeats a search only while this is set, so an empty text switches it off.
    m_hasSearch = !text.isEmpty();
    if (fromFirst) {
        m_search.Page = 0;
        m_search.ResumeIndex = 0;
    } else {
        m_search.StartAt(m_current - 1);
    }
    FindNext();
}

void TfrPreviewForm::FindNext()
{
    if (PageCount() == 0)
        return;
    // The box must not paint while the search goes through the pages.
    m_paintAllowed = false;
    m_foundShown = false;
    const bool found = frFindNext(*m_pages, m_search);
    m_paintAllowed = true;
    if (!found) {
        PBox->update();
        return;
    }
    m_current = m_search.Page + 1;
    ShowPageNumber();
    const QRect& page = (*m_pages)[m_search.Page].PreviewRect;
    const double scale = m_layout.Scale;
    const QRect& f = m_search.FoundRect;
    const int h = frRoundEven(f.height() * scale);
    const int w = frRoundEven(f.width() * scale);
    const int textTop = page.top() + frRoundEven(f.top() * scale);
    const int textLeft = page.left() + frRoundEven(f.left() * scale);
    // The view starts 10 pixels above the page and moves down only if the text would end below the
    // box. With a page at 1000, a box 500 high and the text ending at 1600, 990 is too little, so
    // 1100 puts the text's end at the lower edge.
    int v = page.top() - 10;
    if (textTop + h - v > PBox->height())
        v = textTop + h - PBox->height();
    int hpos = page.left() - 10;
    if (textLeft + w - hpos > PBox->width())
        hpos = textLeft + w - PBox->width();
    VScrollBar->setValue(v);
    HScrollBar->setValue(hpos);
    // Moving the bar may have let VScrolled choose another page, so the page of the hit is set
    // again.
    m_current = m_search.Page + 1;
    ShowPageNumber();
    m_foundShown = true;
    PBox->update();
}

void TfrPreviewForm::EditPageCommand()
{
    if (!m_report || !m_report->ModifyPrepared || PageCount() == 0)
        return;
    const int index = m_current - 1;
    WithReportPages(false, vrSamePage, [&] { m_report->EditPreparedPage(index); });
}

void TfrPreviewForm::AddPageCommand()
{
    if (!m_report || PageCount() == 0 || m_report->Pages.Count() == 0)
        return;
    // The report's first template page is the model for the new one, placed by the current page's
    // zero-based index.
    m_pages->Insert(m_current - 1, m_report->Pages[0]);
    ResetView(false);
}

void TfrPreviewForm::RemovePageCommand()
{
    if (PageCount() < 2)
        return;
    const int answer = frShowMessage(m_report, frLoadEngineString(55005), frLoadEngineString(55006),
                                     MessageBoxes::Icon::Question, {MessageBoxes::mrYes, MessageBoxes::mrNo});
    if (answer != MessageBoxes::mrYes)
        return;
    m_pages->Delete(m_current - 1);
    // The view returns to the first page after a deletion.
    ResetView(true);
}

void TfrPreviewForm::PageSetupCommand()
{
    if (!m_report || PageCount() == 0 || !frPrinter || frPrinter->Printers.size() < 2)
        return;
    // The dialog speaks hundredths of a millimetre; a report unit is 5/18 mm.
    const TfrEMFPage& first = (*m_pages)[0];
    // 36 units are 36 * 5 / 18 = 10 mm, so 36 * 500 / 18 gives 1000 for the dialog. toUnits below
    // is the reverse: 1000 * 18 / 500 = 36.
    auto toDialog = [](int units) { return frRoundEven(units * 500 / 18.0); };
    QMargins margins(toDialog(first.LeftMargin), toDialog(first.TopMargin), toDialog(first.RightMargin),
                     toDialog(first.BottomMargin));
    if (!frPreviewDialogs.PageSetup || !frPreviewDialogs.PageSetup(margins))
        return;
    // Refreshes frPrinter after the dialog, before the paper size, bin and orientation are read
    // from it.
    frPrinter->Update();
    auto toUnits = [](int hundredths) { return frRoundEven(hundredths * 18 / 500.0); };
    const bool custom = frPrinter->PaperSize == frCustomPaperSize;
    for (int i = 0; i < m_report->Pages.Count(); ++i) {
        TfrPage* page = m_report->Pages[i];
        // Only template pages of type 0 get the new margins and paper.
        if (page->PageType != 0)
            continue;
        page->LeftMargin = toUnits(margins.left());
        page->TopMargin = toUnits(margins.top());
        page->RightMargin = toUnits(margins.right());
        page->BottomMargin = toUnits(margins.bottom());
        // A custom sheet keeps the size the printer holds; a standard one is known by its code.
        page->ChangePaper(frPrinter->PaperSize, custom ? frPrinter->PaperWidth : 0, custom ? frPrinter->PaperHeight : 0,
                          frPrinter->Bin, frPrinter->Orientation);
    }
    // Pages read from a file have no template to build them again: they stay as they are.
    if (!m_report->CanRebuild)
        return;
    // The template has changed, so the pages shown are dropped and built anew from it.
    WithReportPages(true, vrFirstPage, [&] { m_report->PrepareReport(); });
}

void TfrPreviewForm::HelpCommand()
{
    // Override cursors stack up, so a second start would leave one behind when help mode ends.
    if (m_helpMode)
        return;
    m_helpMode = true;
    HelpBtn->SetDown(true);
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    // A filter on the application sees a press before the widget it is meant for, which lets
    // eventFilter turn a click on a button into a question.
    qApp->installEventFilter(this);
    grabMouse();
}

// Undoes each step of HelpCommand before looking for the control, so the help opens with mouse,
// cursor and button back to normal.
void TfrPreviewForm::EndHelpMode(const QPoint& globalPos)
{
    m_helpMode = false;
    releaseMouse();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    HelpBtn->SetDown(false);
    QWidget* control = frFindControlAtPoint(this, mapFromGlobal(globalPos));
    // Pressing the help button again only leaves help mode.
    if (control == HelpBtn)
        return;
    Help::Show({Help::ApplicationHelpFile(), Help::HelpContextPopup, Help::HelpContextOf(control)});
}
