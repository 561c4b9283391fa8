#pragma once
// The multi-selection frame: the read-only grid frame with several rows selectable, its sort remembered, and a
// filter built in the shared report filter dialog put into the query at comment markers ("/*AND QZRPTFILTER*/"
// and the like), so that a query without a filter stays valid SQL.
#include "framework/QzRDBROGrid.h"
#include "framework/QzRFiltro.h"
#include "platform/data/IndexDefs.h"

#include <optional>

class QAction;
class TParams;
class TQzColIndexEntry;
class TfmQzRptFiltro;

// The parameters of `source` become those of `target` (copies; `target` emptied first).
void QzCopyParams(const TParams& source, TParams& target);

class TfrQzMultiSelect : public TfrQzDBROGrid {
    Q_OBJECT
public:
    explicit TfrQzMultiSelect(QWidget* parent = nullptr);
    ~TfrQzMultiSelect() override;

    // Indices of the filter images in the frame's image list.
    enum : int { imgFilter = 11, imgApplyFilter = 12, imgApplyFilterOn = 13 };

    QAction* acFilter;       // "Filtro ...", Ctrl+Alt+F
    QAction* acApplyFilter;  // "Applica filtro", Ctrl+Shift+F
    QAction* obFilter;
    QAction* obApplyFilter;

    QString StructureXML;
    QString FilterFolder;
    QString BaseCommandText;
    void SetBaseCommandText(const QString& text) { BaseCommandText = text; }
    // The index definition of the grid's current sort; none while unsorted.
    std::optional<TIndexDef> SortIndexDef;
    // The running form of the condition last confirmed in the filter dialog, and its parameters.
    QString FilterSQL;
    TQzFilterParams FilterParams;
    // Whether the stored filter is applied (the state of acApplyFilter).
    bool FilterApplied() const { return m_filterApplied; }

    // Closes the data set, puts the condition into the query at the markers (or the text without filter when the
    // condition is empty), gives it its parameters back with the condition's ones, and opens it again. True when
    // a filter was applied. EInvalidCast for a data set that is no client data set with command text.
    bool ApplyFilter(const QString& condition, const TQzFilterParams& params = {});

    // The dialog shared by every multi-selection frame; none until a frame needed it.
    static TfmQzRptFiltro* FilterDialog();

    void acFilterExecute();
    void acApplyFilterExecute();
    void grFrameChangeIndex(TQzColIndexEntry* sender);

private:
    void ShowFilterState();
    bool m_filterApplied = false;
};
