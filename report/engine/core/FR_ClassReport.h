#pragma once
// The report, its pages and the runtime band as far as the object base needs them; the report component,
// building and the band runtime add the rest of their members in their own units.
#include "platform/Color.h"
#include "platform/FormatSettings.h"
#include "report/engine/core/FR_ClassBandValues.h"
#include "report/engine/core/FR_ClassObject.h"
#include "report/engine/core/FR_ClassValues.h"
#include "report/engine/core/FR_IntrpCode.h"
#include "report/engine/core/FR_DSet.h"

#include <QByteArray>
#include <QList>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TField;
class TfrDataDictionary;
class TfrDataset;
class TfrPage;
class TfrPicture;
class TfrReport;
class TfrView;

// Page geometry from the printer: device pixels and report units.
struct TfrPageMetrics {
    int DevPageWidth = 0, DevPageHeight = 0;
    int PageWidth = 0, PageHeight = 0;
    int DevOffsetX = 0, DevOffsetY = 0;
    int OffsetX = 0, OffsetY = 0;
    int DevPrintWidth = 0, DevPrintHeight = 0;
    int PrintWidth = 0, PrintHeight = 0;
};

// Report units per inch: positions and sizes of objects and pages.
inline constexpr double frUnitsPerInch = 93.0 / 1.015;

// Band types kept in a band object's FrameTyp.
enum TfrBandType : int {
    frbtReportTitle = 0, frbtReportSummary, frbtPageHeader, frbtPageFooter, frbtMasterHeader, frbtMasterData,
    frbtMasterFooter, frbtDetailHeader, frbtDetailData, frbtDetailFooter, frbtSubDetailHeader, frbtSubDetailData,
    frbtSubDetailFooter, frbtPage, frbtColumnHeader, frbtColumnFooter, frbtGroupHeader, frbtGroupFooter,
    frbtCrossHeader, frbtCrossData, frbtCrossFooter, frbtChild, frbtNone,
};

inline bool frIsCrossBandType(int type) { return type >= frbtCrossHeader && type <= frbtCrossFooter; }
// Master, detail and sub-detail bands: the bands that run over a data set's records.
inline bool frIsDataBandType(int type)
{
    return type == frbtMasterData || type == frbtDetailData || type == frbtSubDetailData;
}

class TfrBandView;

// A band being output: made from a band object when a report page is built (or a placeholder without one); it
// knows its objects, data sources, group condition and aggregate values and writes itself onto the prepared page.
class TfrBand {
public:
    TfrBand() = default;
    TfrBand(int type, TfrPage* page);
    // Frees the rest of its type chain and the data sources it made.
    virtual ~TfrBand();
    TfrBand(const TfrBand&) = delete;
    TfrBand& operator=(const TfrBand&) = delete;

    TfrPage* Page = nullptr;
    TfrView* View = nullptr;  // the band object (none for a placeholder)
    quint16 Flags = 0;        // the band object's flags
    int Typ = frbtNone;
    TfrBand* NextOfType = nullptr;  // owned
    TfrBand* PrevOfType = nullptr;
    TfrBand* ChainLast = nullptr;   // on the first band of a type chain
    // Group headers of one data band (GroupFirst/GroupLast on the data band).
    TfrBand* GroupNext = nullptr;
    TfrBand* GroupPrev = nullptr;
    TfrBand* GroupFirst = nullptr;
    TfrBand* GroupLast = nullptr;
    TfrBand* ChildLink = nullptr;
    // A data level: data band to header and footer, header and footer to data band; a group header's footer.
    TfrBand* LevelHeader = nullptr;
    TfrBand* LevelFooter = nullptr;
    TfrBand* LevelData = nullptr;

    // The band's data source (and whether the band made it); the source of cross columns for this band.
    TfrDataset* Source = nullptr;
    bool SourceOwned = false;
    TfrDataset* VerticalSource = nullptr;
    bool VerticalSourceOwned = false;
    QString CompiledCondition;  // group headers: the condition in evaluation form
    QVariant GroupValue;        // its value when the header was last output

    int LineNo = 1;
    int LineThrough = 1;
    // Band geometry (report units); y is the current position while the band is written.
    int x = 0, y = 0, dx = 0, dy = 0;
    int MaxHeight = -1;     // height this output needs
    int OutputHeight = 0;   // height this output used
    int BandColumn = 1;
    int BandColumnX = 0;
    int ColumnsSeen = 0;    // cross data band: most columns output so far
    int SubReportIndex = 0;
    int SubReportsY = 0;
    bool SubReportsDone = true;
    std::vector<bool> SubReportDone;  // per subreport from SubReportIndex on
    bool ScriptDone = false;
    bool NoReset = false;

    QList<TfrView*> Objects;  // not owned: ordinary objects, then objects of cross bands, then subreports
    QStringList Memo;
    TfrScriptCode ScriptCode;

    QString Name;  // of the band object
    bool Visible = true;
    bool Stretched = false;
    bool Breaked = false;
    bool FormNewPage = false;
    bool PrintIfSubsetEmpty = false;
    bool PrintChildIfInvisible = false;
    bool HasCrossObjects = false;  // holds objects of cross bands

    // Aggregates: the data band whose values this band's expressions read and whose values it resets; on a
    // data band its own values and the records accumulated since the last reset.
    TfrBand* AggregateBand = nullptr;
    TfrAggregateValues AggregateValues;
    int RecordCount = 0;
    void AddValue(const QString& name, const QVariant& value);
    QVariant ReadValue(const QString& name) const;
    // A group header (and every one after it) remembers its condition's value; any other band with an aggregate
    // band starts again the values it prints.
    void ResetValues();
    // One record of a data band (or a cross cell): the aggregate values take it, evaluated with the engine's
    // parser; the page's ColumnNo picks the per-column values on a band holding cross objects.
    void AccumulateValues();

    // What the band's script asked for while it ran.
    int NewPageRequests = 0;
    int NewColumnRequests = 0;
    bool KeepY = false;  // CURY was set while new pages or columns were pending

    // ---- output (FR_ClassBandOutput.cpp) ----
    // A number of records (a virtual data set the band owns) or a data-set component; a group header's
    // condition. A master band without a source takes the report's data set in a simple report.
    void SetDataSource(const QString& text);
    void ReleaseDataSources();
    // A script names another data source: the old one is closed (one the band made is kept until the band goes,
    // as a data loop may still be stepping it) and the named one taken.
    void ReplaceDataSource(const QString& text);
    // Outputs the band; true when it first moved to a new column or page, found no room on a subreport page, or
    // its subreports wait for the next page.
    bool DrawBand();
    int MeasureHeight();
    int MeasureStretch();
    void StretchToHeight(int h);
    void RestoreHeights();
    void OutputObjects();
    bool OutputPlainObjects();
    void OutputObject(TfrView* view);
    void OutputSplit();
    void PushDownBelow(TfrView* view, int extra);
    bool CheckFits(int yy, int h, bool noBreak = false);
    void StartSubReports();
    void OutputSubReports();
    void OutputCross();
    void OutputCrossCell(TfrBand* cross, TfrBand* band, int offset);
    bool HasForeignObjects() const { return HasCrossObjects; }

private:
    std::vector<std::unique_ptr<TfrDataset>> m_retiredSources;
    int StretchHeight(bool withCross);
    bool OverflowCross(int& xx, int w, int rowPage, int rowY);
    std::vector<int> m_savedHeights;
};

class TfrPage : public TfrObject {
public:
    TfrPage();
    // A report page with its paper applied through ChangePaper.
    TfrPage(int size, int width, int height, int bin, int orientation);
    ~TfrPage() override;
    QString ClassName() const override { return QStringLiteral("TfrPage"); }

    // Script properties: the paper and columns of a report page, the window of a dialog page. Width and Height
    // of a report page are in report units (the paper keeps tenths of a millimetre).
    void SetProperty(const QString& name, const QVariant& value) override;
    QVariant GetProperty(const QString& name) override;
    void DescribeProperties() override;

    QString Name;
    // Paper: code, size in tenths of a millimetre, margins in report units, orientation, bin.
    int pgSize = 9;
    int pgWidth = 2100;
    int pgHeight = 2970;
    int LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
    int pgOr = 0;
    int pgBin = -1;
    bool PrintToPrevPage = false;
    bool UseMargins = true;
    TfrPageMetrics PrnInfo;
    // While the report is built: the lowest position a band may reach and CURRENT#.
    int BottomLimit = 0;
    int RecordNo = 0;
    int Columns = 1;
    int ColumnWidth = 0;
    int ColumnGap = 0;
    int PageType = 0;  // ptReport 0, ptDialog 1
    QStringList Script;
    TfrScriptCode ScriptCode;  // compiled for the build under way; never stored
    bool Visible = true;
    // The window of a dialog page.
    int BorderStyle = 3;  // bsDialog 3, bsSizeable 2
    QString Caption = QStringLiteral("Form");
    TColor Color = clBtnFace;
    int Left = 220, Top = 120, Width = 380, Height = 300;
    int Position = 4;     // poDesigned 0, poScreenCenter 4

    // The page record of a template; reading applies the paper through ChangePaper.
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream);

    // While the report is built: the position on the prepared page, the cross column being output, and the
    // modal result a dialog page's script sets.
    int CurY = 0;
    int ColumnNo = 0;
    int ModalResult = 0;

    // ---- building (FR_ClassBuild.cpp) ----
    // The first runtime band of each type (23 chains, owned while the page is built).
    TfrBand* Bands[frbtNone + 1] = {};
    bool UsedAsSubReport = false;
    bool Built = false;
    int ColumnIndex = 0;
    int ColumnTopY = 0;
    int ShiftX = 0;
    struct Record {
        TfrBand* Band;
        quint8 Action;  // 0 show, 1 first record, 2 next record
    };
    std::vector<Record> Records;
    int RecordMode = 0;
    int PlayPosition = 0;
    TfrBand* HeldBand = nullptr;
    TfrBand* PreviousBand = nullptr;
    bool NoRepeatHeaders = false;
    bool SubReportPlayed = false;  // a subreport page: its records are replayed to the end
    int PageNumber = 0;
    QObject* DialogWindow = nullptr;  // the window of a dialog page while it runs (the window library's)

    void RunScript(const QStringList& lines);
    void RunScriptGuarded();
    // Hands the page's script to the open designer's script editor; true when it was changed.
    bool EditScript();
    void PrepareBuild();
    void SetupBands();
    void PrepareAggregates();
    // Objects whose text is one field reference are bound to that field, so a blob field's content reaches them.
    void BindDataFields();
    void FormPage();
    void RunDataLoop(int level);
    void FinishBuild();
    void ShowBand(TfrBand* band);
    void ShowBandByName(const QString& name);
    void NewPage();
    void NewColumn(TfrBand* band);
    void FinishPages();
    void ResetBand(TfrBand* band, int lineNo);
    bool IsBandUsed(const TfrBand* band) const;
    void AddRecord(TfrBand* band, quint8 action);
    bool PlayRecords();
    void ClearRecords();
    // Height of the page footer and of the column footer (0 without one).
    int PageFooterHeight() const;
    int ColumnFooterHeight() const;

    // The page's objects, owned.
    const QList<TfrView*>& Objects() const { return m_objects; }
    void Add(TfrView* view);       // takes ownership
    void Insert(int index, TfrView* view);  // takes ownership; the index is clamped to the list
    void Delete(int index);
    void Clear();
    TfrView* Take(int index);      // gives up ownership
    TfrView* FindObject(const QString& name) const;
    int FindObjectByID(int id) const;

    // Geometry of a paper without a printer: the metrics of the whole sheet in report units.
    void ApplyPaperMetrics();
    // Hands the paper to the printer wrapper and keeps what it accepted (bin -1 kept as 0xFFFF) with its page
    // metrics; a paper the printer refuses is set again as the custom size with the default bin.
    void ChangePaper(int size, int width, int height, int bin, int orientation);

    // Printable area in report units (see TfrPageMetrics).
    int GetLeftMargin() const;
    int GetTopMargin() const;
    int GetRightMargin() const;
    int GetBottomMargin() const;

    // "Page" + the first number 1..10000 that no page of the active report uses.
    void CreateUniqueName();

private:
    void FreeBands();
    void Flush();
    void RunDataLoopFor(TfrBand* band, int level, int deepest);
    QList<TfrView*> m_objects;
    std::vector<TfrBand*> m_pending;  // bands waiting for a row of the deepest level
    int m_deepest = 1;
};

class TfrPages {
public:
    explicit TfrPages(TfrReport* parent = nullptr) : Parent(parent) {}
    ~TfrPages();
    TfrPages(const TfrPages&) = delete;
    TfrPages& operator=(const TfrPages&) = delete;
    TfrReport* Parent;
    int Count() const { return static_cast<int>(m_pages.size()); }
    TfrPage* operator[](int index) const { return m_pages.at(index); }
    TfrPage* Add();           // a page with the engine's default paper
    void Add(TfrPage* page);  // takes ownership
    void Delete(int index);
    TfrPage* Take(int index);  // gives up ownership
    void Move(int from, int to);
    void Clear();
    const QList<TfrPage*>& Pages() const { return m_pages; }

    // The page part of a template (print-to-default to the dictionary, and the data-manager marker). Loading
    // clears the report's template first; a missing add-in class raises EClassNotFound with the names, any other
    // damage EReadError.
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream);
    // Draws every band-aligned object once on the scratch canvas, with its page active, so that it takes its
    // aligned place.
    void AlignObjects();

private:
    QList<TfrPage*> m_pages;
};

// What a report's preview takes: the report's pages and settings, and the caption. The window library fills it at
// its start; without it a prepared report is shown nowhere.
struct TfrPreviewHook {
    // A preview control set on the report takes its pages.
    std::function<void(QObject* preview, TfrReport& report)> Connect;
    // A preview window on the report's pages (modal with ModalPreview, an MDI child with MDIPreview).
    std::function<void(TfrReport& report, const QString& caption)> Show;
    // The preview control gives the report's pages back (they are the control's while it shows them).
    std::function<void(QObject* preview, TfrReport& report)> Disconnect;
    // The preview control's print command.
    std::function<void(QObject* preview)> Print;
};
extern TfrPreviewHook frPreviewHook;

// A preview control that holds the report's pages lends them for the time of a print or an export: taken in the
// constructor, given back in the destructor whatever happens between.
class TfrLentPreviewPages {
public:
    explicit TfrLentPreviewPages(TfrReport& report);
    ~TfrLentPreviewPages();
    TfrLentPreviewPages(const TfrLentPreviewPages&) = delete;
    TfrLentPreviewPages& operator=(const TfrLentPreviewPages&) = delete;

private:
    TfrReport& m_report;
    bool m_lent;
};

// The names of objects on report pages changed or objects came and went: by-name lookups rebuild their index.
void frObjectsChanged();

enum TfrReportType : quint8 { rtSimple = 0, rtMultiple = 1 };
enum TfrPreviewButton : quint8 { pbZoom = 0, pbLoad, pbSave, pbPrint, pbFind, pbHelp, pbExit, pbPageSetup };
using TfrPreviewButtons = quint8;  // bit n = button n
enum TfrPreviewZoom : quint8 { pzDefault = 0, pzPageWidth, pzOnePage, pzTwoPages };

class TfrEMFPages;
class TfrExportFilter;

// The report component: template, prepared pages, settings and events; during building the value and function
// source of every expression (FR_ClassValues.cpp), and the owner of the prepared pages (FR_ClassEMFPages.h).
class TfrReport : public QObject {
    Q_OBJECT
public:
    explicit TfrReport(QObject* owner = nullptr);
    ~TfrReport() override;

    TfrPages Pages;
    TfrEMFPages* EMFPages;          // owned
    TfrDataDictionary* Dictionary;  // owned
    // Cleared when the component goes away.
    QPointer<TfrDataset> Dataset;
    QPointer<QObject> Preview;      // a preview control of the window library

    bool GrayedButtons = false;
    TfrReportType ReportType = rtSimple;
    QString Title;
    bool ShowProgress = true;
    bool ModalPreview = true;
    bool ModifyPrepared = true;
    bool StoreInDFM = false;        // the template travels in the owner's stored form data ("ReportForm")
    TfrPreviewButtons PreviewButtons = 127;  // all but pbPageSetup
    TfrPreviewZoom InitialZoom = pzDefault;
    bool MDIPreview = false;
    int DefaultCopies = 1;
    bool DefaultCollate = true;
    bool PrintIfEmpty = true;
    bool ShowPrintDialog = true;
    bool RebuildPrinter = false;
    bool UseDefaultDataSetName = false;
    QString FileName;
    // Set by the designer when the template was changed and not saved since.
    bool Modified = false;

    // Events: one handler each.
    std::function<void()> OnBeginDoc;
    std::function<void()> OnEndDoc;
    std::function<void(int pgNo)> OnBeginPage;
    std::function<void(int pgNo)> OnEndPage;
    std::function<void(TfrBand* band)> OnBeginBand;
    std::function<void(TfrBand* band)> OnEndBand;
    std::function<void(const QString& parName, QVariant& parValue)> OnGetValue;
    std::function<void(QStringList& memo, TfrView* view)> OnBeforePrint;
    std::function<void(int n)> OnProgress;
    std::function<void(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                       QVariant& val)>
        OnUserFunction;
    std::function<void(TfrBand* band)> OnBeginColumn;
    std::function<void(int colNo, int& width)> OnPrintColumn;
    std::function<void(TfrPage* page)> OnManualBuild;
    std::function<void(TfrView* view)> OnObjectClick;
    std::function<void(TfrView* view, int& cursor)> OnMouseOverObject;
    std::function<void()> OnPrintReport;
    std::function<void(QObject* sender)> OnCustomizeObject;

    // While exporting: the filter the objects go to.
    TfrExportFilter* CurrentFilter = nullptr;
    // Arguments kept for the print job.
    QString PrintPageNumbers;
    int PrintCopies = 1;
    bool PrintCollate = true;
    quint8 PrintPagesSelector = 0;  // odd/even pages
    // The page being built.
    TfrPage* CurrentPage = nullptr;

    bool CanRebuild = false;     // the prepared pages were built from this report's template
    bool StopRequested = false;  // the building is to stop
    bool FinalPass = false;
    // The template's double-pass setting, taken when preparing starts.
    bool DoublePassPrepared = false;
    // The text before the page number in the progress window's label ("Elaborazione pagina:").
    QString ProgressPrefix;

    // Template settings.
    bool PrintToDefault = false;
    bool DoublePass = false;
    QString PrinterName;  // the printer the template asks for

    // Report information.
    QString ReportComment;
    QString ReportName;
    QString ReportAutor;
    QString ReportVersionMajor;
    QString ReportVersionMinor;
    QString ReportVersionRelease;
    QString ReportVersionBuild;
    TDateTime ReportCreateDate = 0;
    TDateTime ReportLastChange = 0;
    bool ReportPasswordProtected = false;
    QString ReportPassword;
    quint8 ReportGeneratorVersion = 88;

    // The text of the last error message the engine showed (or could not show) for this report.
    QString LastErrorText;

    // The first object of that name (ignoring case) on the pages in order; an index by name, rebuilt when objects
    // or their names changed (frObjectsChanged).
    TfrView* FindObject(const QString& name) const;

    // Texts empty, both dates now, protection off, password empty, generator version 88.
    void ResetReportInfo();
    // No pages, empty dictionary, double pass off, designing, report information cleared (generator kept).
    void Clear();
    // Unless the template prints to the default printer, selects the printer of that name when the system has
    // it; the name is kept either way.
    void SelectPrinterByName(const QString& name);
    // Selects another printer and re-applies every page's paper; an unusable printer is reported (55210) and the
    // old one selected again (false).
    bool ChangePrinter(int oldIndex, int newIndex);

    // ---- templates ----
    // The whole template stream, or the XML template text while SaveTemplateAsXml runs.
    void SaveTemplateToStream(QIODevice& stream);
    // Reads a template; errors are shown through the message hook and leave a defined state. Only a template
    // read from a file (`fromFile`) asks for the password of a protected template.
    void LoadTemplateFromStream(QIODevice& stream, bool fromFile = false);
    // False, without a message, when the file does not exist (its name is matched without regard to case);
    // otherwise reads it and names the report after the file found (unless a protected template was refused).
    bool LoadTemplateFromFile(const QString& fileName);
    // Replaces the file atomically; EFCreateError when it cannot be written (the old file stays whole).
    void SaveTemplateToFile(const QString& fileName);
    // Writes the XML template text to the name with the extension ".fr3".
    void SaveTemplateAsXml(const QString& fileName);
    void LoadTemplateFromBlobField(TField& field);
    // A ".frt" file: description lines, picture and the page part of the template.
    void SaveTemplateWithDescription(const QString& fileName, const QStringList& description,
                                     const TfrPicture& picture);
    // With `load` the template part is read into the report (errors as for any template); without it only the
    // description and the picture are read into the given objects. EFOpenError for a file that cannot be opened,
    // EReadError for a damaged head when only the description is read.
    void LoadTemplateWithDescription(const QString& fileName, QStringList& description, bool load,
                                     TfrPicture& picture);
    bool IsXmlWriting() const { return m_xmlWriting; }

    // The stored form data "ReportForm": written by the owner's form, read back before the owner calls Loaded.
    void WriteReportForm(QIODevice& stream);
    // EReadError when the stored length does not fit the data.
    void ReadReportForm(QIODevice& stream);
    // After the owner has read its form: loads the template read from "ReportForm".
    void Loaded();

    // ---- prepared reports (".frp") ----
    // Replaces the file atomically; EFCreateError when it cannot be written.
    void SavePreparedReportToFile(const QString& fileName);
    // EFOpenError for a file that cannot be opened; EReadError naming the page for a damaged file, which leaves
    // the prepared pages as they were. Pages read from a file cannot be rebuilt.
    void LoadPreparedReportFromFile(const QString& fileName);

    // ---- building and output ----
    // Builds the prepared pages (FR_ClassBuild.cpp); true when they are complete: false when the build failed
    // (the error shown through the message hook, no pages), a dialog page was cancelled (no pages), or the build
    // was stopped (the pages built so far stay). Never throws; a call made while a build runs is refused.
    bool PrepareReport();
    virtual void BuildReport();
    // One pass (or both) of building, directly or as the progress window's job; true unless cancelled there.
    bool DoPrepareReport();
    // The progress job: BuildReport, then the final pass of a double-pass build.
    void RunBuild();
    // Fired in the first pass before report pages are set up (the cross-tab object installs it).
    std::function<void()> OnCrossTabBeginDoc;
    // PrepareReport, then ShowPreparedReport whatever the result.
    void ShowReport();
    // Hands the prepared pages, when there are any, to the preview control or a preview window (frPreviewHook)
    // with the caption "Anteprima" (+ " - " + Title).
    void ShowPreparedReport();
    // The caption of the preview: 55207, followed by " - " and the title when there is one.
    QString PreviewCaption() const;
    void PrintPreparedReportWithDialog();
    void PrintPreparedReport(const QString& pageNumbers, int copies, quint8 pagesSelector, bool collate);
    virtual void PrintPreparedPages();
    // Writes the prepared pages through the filter into the file (the name OnBeforeExport leaves). Nothing is
    // created when the handler cancels or the options dialog is not answered with 1. The file is written whole or
    // not at all (an earlier file of that name stays on failure, and the error propagates); the current filter is
    // cleared on every path.
    void ExportTo(TfrExportFilter* filter, const QString& fileName);
    // The export job: every prepared page through the current filter, then EndExport. Runs to the end.
    void ExportPages();
    // The designer on the whole report; mrCancel (2) when no designer class is registered.
    int DesignReport();
    // The designer on one prepared page; its changes are written back to the page when confirmed.
    void EditPreparedPage(int index);
    // True while DesignReport runs.
    bool IsDesigning() const { return m_designing; }

    // ---- values and functions while building (FR_ClassValues.cpp) ----
    // The value of a name: OnGetValue, the dictionary, VALUE, system variables, CALCWIDTH, global values, special
    // values, and the name evaluated as an expression.
    QVariant GetVariableValue(const QString& name);
    // The first step of every value lookup and the step after a band was printed: they fire OnGetValue and
    // OnEndBand; a derived report adds its own work around them, so those events stay free for the report's user.
    virtual void DoGetValue(const QString& name, QVariant& value);
    virtual void DoEndBand(TfrBand* band);
    // CURY, FREESPACE, FINALPASS, PAGEHEIGHT, PAGEWIDTH, "Object.Property" and script constants; Empty when none.
    QVariant GetSpecialValue(const QString& name);
    // Function libraries first, then the report functions and OnUserFunction; the text "0" when nobody answers.
    QVariant DoFunction(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3);
    void DoReportFunction(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                          QVariant& value);
    // Display text of a bracketed expression, with its " #" format suffix or the active object's format.
    QString GetValueText(const QString& expression);
    // The same text into `into`, which keeps its room when no one else holds it: an object shows one value per
    // record. A derived report answers here for both.
    virtual void ValueText(const QString& expression, QString& into);
    // The value in the display format; plain text when formatting fails.
    QString FormatValue(const QVariant& value, int formatCode, const QString& formatText);
    // The parser's value and function callbacks answered by this report.
    void BindParser();

    // Before an object is written to a prepared page: blob loading, then OnBeforePrint.
    virtual void DoBeforePrint(QStringList& memo, TfrView* view);
    void BeginColumn(TfrBand* band);
    void PrintColumn(int colNo, int& width);
    // Hands an object to the current export filter.
    virtual void ExportObject(TfrView* view);
    // Hands one output line of a text object to the current export filter: the object's drawing rectangle, the
    // line's position, the frame sides that belong to this line and its text; `textWidth` as the filter's AddText
    // takes it (-1: not measured).
    virtual void ExportText(const QRect& drawRect, int x, int y, TfrView* view, int frameTyp, const QString& text,
                            int textWidth = -1);
    // OnProgress, or the progress window's label: prefix, two blanks and n (with " da " and the total in the final
    // pass of a double-pass build and while exporting); pending events are processed.
    void UpdateProgress(int n);
    // The progress label for page n.
    QString ProgressText(int n) const;

private:
    void LoadTemplate(QIODevice& stream, bool withInfo, bool fromFile);
    void ReadReportInfo(QIODevice& stream);
    void WriteReportInfo(QIODevice& stream);
    bool m_xmlWriting = false;
    bool m_formLoaded = false;       // Loaded has run: "ReportForm" loads at once
    bool m_passwordRefused = false;  // the last template read was protected and not opened
    QByteArray m_storedTemplate;     // the template read from "ReportForm", waiting for Loaded
    bool m_hasStoredTemplate = false;
    bool m_designing = false;
    mutable QHash<QString, TfrView*> m_objectIndex;  // upper-cased name -> first object of that name
    mutable quint64 m_objectIndexGeneration = 0;

    // GetVariableValue after the OnGetValue step.
    QVariant LookUpValue(const QString& name);
    // The value of a source's expression: a data field it resolved to read directly while that holds, else looked
    // up as GetVariableValue does (and resolved again).
    QVariant SourceValue(TfrValueSource& source);
    // The data field the source resolved to, while the dictionary's cache and the data set's fields stay as they
    // were when it was found; null otherwise.
    TField* BoundField(const TfrValueSource& source) const;
    // SourceValue's lookup without a bound field: as GetVariableValue after the OnGetValue step, resolving again.
    QVariant ResolveSource(TfrValueSource& source);
    // The build's source of an expression; null when no build keeps them or too many texts were met.
    TfrValueSource* ValueSource(const QString& expression);
    QString FormatValueWith(const QVariant& value, int formatCode, const QString& formatText,
                            TfrValueSource* source);
    // Kept from the start of a build to its end; none outside.
    std::unique_ptr<TfrValueSources> m_valueSources;
};
