#pragma once
// The cross-tab report object. It prints nothing itself: when a report starts building it builds the grid of its
// data set and adds bands, record sources and text objects to its page so that the band engine prints the table;
// while the page prints it fills each generated text object from its grid cell. Seven invisible template text
// objects on the page give the generated ones their look. The generated objects belong to one build: the template
// is read back afterwards, so nothing of them is ever saved.
#include "report/engine/core/FR_ClassView.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QImage;
class TfrCross;
class TfrMemoView;
class TfrReport;
class TvaViveDataset;
class TQuickIntArray;

// The editors the window library enters: the cross-tab editor and the caption-dictionary dialog (true on OK).
extern std::function<bool(class TfrCrossView& view)> frCrossEditorHook;
extern std::function<bool(QStringList& lines)> frCrossDictionaryHook;

// The cross-tab tool picture (16 x 16).
QImage frCrossBitmap();

class TfrCrossView : public TfrView {
public:
    TfrCrossView();
    ~TfrCrossView() override;
    QString ClassName() const override { return QStringLiteral("TfrCrossView"); }

    bool ShowHeader = true;
    bool InternalFrame = false;
    bool RepeatCaptions = false;
    bool ShowGrandTotal = true;
    int DataWidth = -1;
    int HeaderWidth = -1;
    int MaxNameLen = 100;
    QString DataCaption = QStringLiteral("Data");
    QStringList Dictionary;  // "field=caption"

    QPointer<TfrReport> Report;  // the report whose events the view takes part in

    // The handlers the view found when it was entered; it calls them after its own work.
    std::function<void()> SavedBeginDoc;
    std::function<void(QStringList& memo, TfrView* view)> SavedBeforePrint;
    std::function<void(int colNo, int& width)> SavedPrintColumn;
    std::function<void()> SavedEndDoc;

    void SetProperty(const QString& name, const QVariant& value) override;
    QVariant GetProperty(const QString& name) override;
    void DescribeProperties() override;
    void Draw(TCanvas& canvas) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void FillPopupMenu(QList<TfrPopupItem>& menu) override;
    void ShowEditor() override;

    // The page that holds the view (none when it is on no page of its report).
    TfrPage* HolderPage() const;
    // The seven template objects on the holder page, made when "ColumnHeaderMemo" + name is missing.
    void CreateObjects();
    TfrMemoView* Template(const QString& templateName) const;
    // Fills an empty dictionary with "name=" lines, then shows the dictionary dialog; true on OK.
    bool EditDictionary();
    // The dictionary's caption of a name, else the name.
    QString DisplayName(const QString& name) const;
    // The caption, or its star abbreviation when it is longer than MaxNameLen.
    QString ShortName(const QString& caption);
    const QStringList& Abbreviations() const { return m_abbreviations; }
    const TfrCross* Cross() const { return m_cross.get(); }
    bool IsEmpty() const { return m_empty; }

    // The report events the view takes over (installed by TfrCrossList).
    void BeginDoc();
    void BeforePrint(QStringList& memo, TfrView* view);
    void PrintColumn(int colNo, int& width);
    void EndDoc();

    static const char* const TemplateNames[7];

private:
    struct Role {
        enum Kind : quint8 { Cell, HeaderRow, Corner, HeaderColumn } kind = Cell;
        int a = 0;  // cell field, header row, corner row or header column
        int b = 0;  // corner column
    };
    void Start();
    void GeneratePage(TfrPage& page);
    void Measure(TfrPage& page);
    // Row and column of the grid a generated object stands for now.
    void Position(const Role& role, int& row, int& col, int& index);
    void Fill(TfrMemoView& memo, const Role& role, QStringList& text);
    void CopyTemplate(const TfrMemoView& from, TfrMemoView& to) const;
    QString CellText(TfrMemoView& memo, const QVariant& value);
    // The grand-total row prints at its own measured height: the band grows, the cells are stacked anew.
    void TakeGrandRowHeight(TfrMemoView& headerMemo);
    int ColumnWidth(int col) const;
    void FreeBuild();

    TfrPage* m_page = nullptr;  // the page the view was last found on
    std::unique_ptr<TfrCross> m_cross;
    QPointer<TvaViveDataset> m_rowDS, m_colDS;
    std::unique_ptr<TQuickIntArray> m_colWidths, m_rowHeights, m_spans;
    QHash<const TfrView*, Role> m_roles;
    int m_dataRowHeight = 18;
    int m_grandRowHeight = 18;
    bool m_measuring = false;
    bool m_empty = false;
    QStringList m_abbreviations;  // "caption=stars"
    int m_longestDataCaption = 0;
    QString m_longestCaption;
    int m_titleCut = -1;
    QHash<int, int> m_rowCuts;  // header row -> column where its caption was last cut
    int m_measureRow = 0, m_measureCol = 0;
};

// The live views in creation order; each view chains to the handlers it found.
class TfrCrossList {
public:
    static void Add(TfrCrossView* view);
    static void Remove(TfrCrossView* view);
    static const QList<TfrCrossView*>& Views();
    static void Clear();
};
