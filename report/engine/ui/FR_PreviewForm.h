#pragma once
// The preview window: the prepared pages of a report on a page box of our own scroll bars, with zoom, paging,
// dragging, hyperlinks, text search and the commands that load, save, export, print and edit pages. A TfrPreview
// control borrows its page area (and tool bar) to show a report inside an application's own form.
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassSearch.h"
#include "report/engine/ui/FR_PreviewLayout.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class TfrEMFPages;
class TfrPreviewForm;
class TfrSpeedButton;
class TfrTBButton;
class TfrTBSeparator;

// The seams through which the preview asks for files and search options; tests answer them.
struct TfrPreviewDialogs {
    // The file to open, for a filter in the class library's form ("Text (*.frp)|*.frp").
    std::function<bool(const QString& filter, QString& fileName)> Open;
    // The file to save into and the 1-based entry of the filter chosen (preselected on entry).
    std::function<bool(const QString& filter, int& filterIndex, QString& fileName)> Save;
    // The search dialog: text, case option, from the first page; false when cancelled.
    std::function<bool(QString& text, bool& caseSensitive, bool& fromFirstPage)> Find;
    // The page-setup dialog over the current printer, margins in hundredths of a millimetre; on OK the printer
    // holds the paper chosen and `margins` the margins.
    std::function<bool(QMargins& margins)> PageSetup;
};
extern TfrPreviewDialogs frPreviewDialogs;

// The save dialog's filter: the prepared-report entry, then every registered export filter's description and mask;
// `defaultIndex` gets the 1-based entry of the first filter marked Default (1 when none is).
QString frPreviewSaveFilter(int* defaultIndex = nullptr);

// The page box: paints the pages meeting the view and turns mouse actions into preview actions.
class TfrPBox : public QWidget {
    Q_OBJECT
public:
    explicit TfrPBox(TfrPreviewForm* preview, QWidget* parent);
    TfrPreviewForm* Preview;
    bool Down = false;
    QPoint LastPos;
    int ClickedPage = 0;  // 1-based; 0 none
    bool DoubleClicked = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

class TfrPreviewForm : public QWidget {
    Q_OBJECT
public:
    explicit TfrPreviewForm(QWidget* parent = nullptr);
    ~TfrPreviewForm() override;

    // Tool bar.
    QWidget* TPanel;
    QWidget* Panel1;
    TfrTBButton *ZoomBtn, *LoadBtn, *SaveBtn, *PrintBtn, *PageSetupBtn, *FindBtn, *HelpBtn, *ExitBtn;
    TfrTBSeparator *frTBSeparator1, *frTBSeparator2, *frTBSeparator3;
    // Page area.
    QWidget* PreviewPanel;
    QWidget* ScrollBox1;
    TfrPBox* PBox;
    QWidget* RPanel;
    QScrollBar* VScrollBar;
    TfrSpeedButton *PgUp, *PgDown;
    QWidget* BPanel;
    QLabel* Label1;
    QLabel* Label2;
    QScrollBar* HScrollBar;
    QMenu* ProcMenu;
    QAction *N2001, *N1501, *N1001, *N751, *N501, *N251, *N101, *N1, *N2, *N3, *N4, *N5, *N6, *N7;
    // A control's own pop-up menu, shown on the right button in place of ProcMenu.
    QPointer<QMenu> PopupMenu;

    // Shows the report's prepared pages in this window (modal with ModalPreview).
    void ShowReport(TfrReport* report);
    void AttachPages(TfrReport* report);
    void ReturnPages();
    void ApplyReportSettings();
    void ResetView(bool toFirstPage);
    void ShowPageNumber();
    // Recomputes the layout for the page box's size.
    void FormResize();
    // Places the page box and the bars that are shown (RPanel, BPanel) in the scroll box.
    void PlaceAreas();
    void ScrollToCurrentPage();
    void SetZoom(int tag);
    void SetCurrentPage(int page);

    // Commands.
    void Exit();
    void LoadCommand();
    void SaveCommand();
    void PrintCommand();
    void FindCommand();
    void FindNext();
    void EditPageCommand();
    void AddPageCommand();
    void RemovePageCommand();
    void PageSetupCommand();
    // The help button: the next mouse-down in the window asks for the help of the control under it.
    void HelpCommand();
    bool HelpMode() const { return m_helpMode; }
    // Opens a prepared-report file; a damaged one leaves the pages shown before (the error is shown).
    void LoadPreparedFile(const QString& fileName);
    void SavePreparedFile(const QString& fileName);
    // Follows a hyperlink text: "@n" goes to page n (at least 1) when it exists; true when it was one.
    bool FollowLink(const QString& text);
    bool FoundShown() const { return m_foundShown; }
    void ZoomMenuPopup();

    // Handles a key as the window's key preview; true when the key was used.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    void WheelSteps(int delta);

    TfrReport* Report() const { return m_report; }
    TfrEMFPages* Pages() const { return m_pages.get(); }
    int CurrentPage() const { return m_current; }
    int PageCount() const;
    const TfrPreviewLayout& Layout() const { return m_layout; }
    const TfrSearchState& Search() const { return m_search; }
    bool PaintAllowed() const { return m_paintAllowed; }
    int OffsetX() const { return m_ofsX; }
    int OffsetY() const { return m_ofsY; }
    int WheelStepCount = 1;
    bool ToolbarInside = true;  // false while a TfrPreview holds the tool bar
    std::function<void(int pageNo)> OnPageChanged;
    // The most pages holding loaded objects at once since the last reset (for the benchmark).
    int PeakLoadedPages = 0;
    int LoadedPages() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TfrPBox;
    void Localize();
    void VScrolled(int value);
    void HScrolled(int value);
    // Moves the painted page box by the scroll bars' change, or repaints it once when a found text is marked.
    void ScrollPageBox(int dx, int dy);
    void ShowError(const QString& text);
    // How the view follows when the pages come back from the report.
    enum TfrViewReset : quint8 { vrNone, vrSamePage, vrFirstPage };
    // Runs `work` while the report holds the pages shown (`rebuild`: an empty list it builds anew), then shows the
    // pages the report holds; an error `work` throws is shown once they are back.
    void WithReportPages(bool rebuild, TfrViewReset view, const std::function<void()>& work);
    bool ModifyAllowed() const;
    void EndHelpMode(const QPoint& globalPos);
    int FilterBits() const;

    TfrReport* m_report = nullptr;
    std::unique_ptr<TfrEMFPages> m_pages;
    int m_current = 1;
    int m_ofsX = 0, m_ofsY = 0;
    int m_lastH = 0, m_lastV = 0;
    TfrPreviewLayout m_layout;
    TfrSearchState m_search;
    bool m_hasSearch = false;
    bool m_foundShown = false;
    bool m_paintAllowed = true;
    bool m_modal = false;
    bool m_helpMode = false;
    int m_wheelRest = 0;
    QString m_helpFile;
};
