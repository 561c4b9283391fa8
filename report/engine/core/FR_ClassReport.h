#pragma once
// The report, its pages and the runtime band as far as the object base needs them; the report component,
// building and the band runtime add the rest of their members in their own units.
#include "report/engine/core/FR_ClassObject.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class TfrDataDictionary;
class TfrDataset;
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

// A band being output: its band object, type, position and the objects it outputs.
class TfrBand {
public:
    virtual ~TfrBand() = default;
    TfrView* View = nullptr;  // the band object (none for a placeholder)
    int Typ = frbtNone;
    int x = 0, y = 0, dx = 0, dy = 0;
    QList<TfrView*> Objects;
    int Flags() const;
};

class TfrPage : public TfrObject {
public:
    TfrPage();
    // A report page with its paper applied through ChangePaper.
    TfrPage(int size, int width, int height, int bin, int orientation);
    ~TfrPage() override;
    QString ClassName() const override { return QStringLiteral("TfrPage"); }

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
    int Columns = 1;
    int ColumnWidth = 0;
    int ColumnGap = 0;
    int PageType = 0;  // ptReport 0, ptDialog 1
    QStringList Script;
    bool Visible = true;

    // The page's objects, owned.
    const QList<TfrView*>& Objects() const { return m_objects; }
    void Add(TfrView* view);       // takes ownership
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
    QList<TfrView*> m_objects;
};

class TfrPages {
public:
    ~TfrPages();
    int Count() const { return static_cast<int>(m_pages.size()); }
    TfrPage* operator[](int index) const { return m_pages.at(index); }
    TfrPage* Add();           // a page with the engine's default paper
    void Add(TfrPage* page);  // takes ownership
    void Delete(int index);
    void Clear();
    const QList<TfrPage*>& Pages() const { return m_pages; }

private:
    QList<TfrPage*> m_pages;
};

class TfrReport : public QObject {
    Q_OBJECT
public:
    explicit TfrReport(QObject* owner = nullptr);
    ~TfrReport() override;

    TfrPages Pages;
    TfrDataDictionary* Dictionary;  // owned
    TfrDataset* Dataset = nullptr;
    QString Title;
    QString FileName;
    bool StopRequested = false;  // the building is to stop
    std::function<void(QStringList& memo, TfrView* view)> OnBeforePrint;

    // The first object of that name (ignoring case) on the pages in order.
    TfrView* FindObject(const QString& name) const;

    // Display text of an expression (value lookup and formatting). The base evaluates with the engine's parser
    // and shows the value as text.
    virtual QString GetValueText(const QString& expression);
    // Before an object is written to a prepared page: blob loading, then OnBeforePrint.
    virtual void DoBeforePrint(QStringList& memo, TfrView* view);
    // Hands an object to the current export filter.
    virtual void ExportObject(TfrView* view);
    // Hands one output line of a text object to the current export filter: the object's drawing rectangle, the
    // line's position, the frame sides that belong to this line and its text.
    virtual void ExportText(const QRect& drawRect, int x, int y, TfrView* view, int frameTyp, const QString& text);
};
