/*
 * Adds a user filter and a sort choice to a multi-select record grid. The filter command runs a
 * modal dialog, takes its condition as SQL with parameters, and ApplyFilter writes that into the
 * marked places of BaseCommandText and reopens the data set. FilterSQL and FilterParams keep the
 * last confirmed filter, so the other command can switch it off and on without the dialog, while
 * m_filterApplied holds the current state and picks the icon. Each application starts again from
 * BaseCommandText, so filters do not pile up.
 */
#include "framework/QzRMultiSelect.h"

#include "controls/ImgList.h"
#include "framework/QzCDB.h"
#include "framework/QzCDBGrid.h"
#include "framework/QzCToolBar.h"
#include "framework/QzFRptFiltro.h"
#include "framework/QzFVuota.h"
#include "framework/QzRRptFiltro.h"
#include "framework/QzUImgList.h"
#include "platform/Exceptions.h"
#include "platform/data/Params.h"
#include "platform/data/SQLClientDataSet.h"
#include "platform/ui/ActnList.h"

#include <QAction>
#include <QPointer>

namespace {

// One dialog for the whole program, owned by the frame that made it.
QPointer<TfmQzRptFiltro> g_filterDialog;

// The markers are SQL comments, so the base query also runs unfiltered as it stands. The
// parentheses keep an OR inside the condition from mixing with the query's own terms: "a OR b" at
// the AND marker becomes "AND (a OR b)".
struct FilterMarker {
    const char* marker;
    const char* before;
    const char* after;
};
constexpr FilterMarker kMarkers[] = {
    {"/*ONLY QZRPTFILTER*/", "(", ")"},
    {"/*AND QZRPTFILTER*/", "AND (", ")"},
    {"/*OR QZRPTFILTER*/", "OR (", ")"},
};

}  // namespace

// The target is emptied first, so it must not be the same object as the source.
void QzCopyParams(const TParams& source, TParams& target)
{
    target.Clear();
    for (int i = 0; i < source.Count(); ++i) {
        const TParam& p = source[i];
        target.CreateParam(p.DataType, p.Name, p.ParamType).Value = p.Value;
    }
}

TfrQzMultiSelect::TfrQzMultiSelect(QWidget* parent) : TfrQzDBROGrid(parent)
{
    setObjectName(QStringLiteral("frQzMultiSelect"));
    grFrame->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgCancelOnExit |
                        dgMultiSelect);
    grFrame->SetMultiSelect(true);
    grFrame->OnChangeIndex = [this](TQzColIndexEntry* sender) { grFrameChangeIndex(sender); };

    // After the record images: 11, 12 and 13.
    LoadImageListFromImageDLL(*ilImages,
                              {QStringLiteral("FILTEROPT"), QStringLiteral("FILTERAPPLY"),
                               QStringLiteral("FILTERAPPLYON")},
                              ImgKindIconOrBitmap);
    const auto action = [this](const char* name, const char* caption, const char* hint, int image,
                               const QKeySequence& key) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        alFrame->Add(a);
        a->setObjectName(QLatin1String(name));
        a->setProperty("Category", QStringLiteral("Filter"));
        a->setToolTip(QString::fromUtf8(hint));
        a->setStatusTip(QString::fromUtf8(hint));
        // The icon is taken here, once, so the images must be in ilImages before an action is
        // made.
        a->setIcon(QIcon(QPixmap::fromImage(ilImages->Image(image))));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    acFilter = action("acFilter", "Filtro ...", "Imposta un filtro", imgFilter,
                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    acApplyFilter = action("acApplyFilter", "Applica filtro", "Abilita Disabilita il filtro", imgApplyFilter,
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    connect(acFilter, &QAction::triggered, this, [this] { QzRunGuarded([this] { acFilterExecute(); }); });
    connect(acApplyFilter, &QAction::triggered, this, [this] { QzRunGuarded([this] { acApplyFilterExecute(); }); });
    obFilter = xoaCustom->AddButton(acFilter, QStringLiteral("obFilter"));
    obApplyFilter = xoaCustom->AddButton(acApplyFilter, QStringLiteral("obApplyFilter"));
    // Nothing in the program offers the filter until a caller shows the commands.
    for (QAction* a : {acFilter, acApplyFilter}) {
        // A disabled action ignores its shortcut too, so a caller has to enable the actions as
        // well as show them and their buttons.
        a->setEnabled(false);
        a->setVisible(false);
    }
    obFilter->setVisible(false);
    obApplyFilter->setVisible(false);
    CollectActionShortcuts();
}

TfrQzMultiSelect::~TfrQzMultiSelect()
{
    // The callback captures this frame, and the grid still exists when this body ends.
    grFrame->OnChangeIndex = nullptr;
    delete g_filterDialog.data();
}

TfmQzRptFiltro* TfrQzMultiSelect::FilterDialog() { return g_filterDialog; }

// Returns whether a condition is now in force; an empty one restores the base query and ignores
// `params`. A data set of another class, or none, is refused before anything changes.
bool TfrQzMultiSelect::ApplyFilter(const QString& condition, const TQzFilterParams& params)
{
    auto* dataSet = qobject_cast<TSQLClientDataSet*>(xdsMain->DataSet());
    if (!dataSet)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    // The query's own parameters stay; those of an earlier filter go.
    TParams kept;
    for (int i = 0; i < dataSet->Params().Count(); ++i) {
        const TParam& p = dataSet->Params()[i];
        if (!p.Name.startsWith(QzFilterParamPrefix(), Qt::CaseInsensitive))
            kept.CreateParam(p.DataType, p.Name, p.ParamType).Value = p.Value;
    }
    dataSet->Close();
    bool applied = false;
    if (!condition.isEmpty()) {
        QString text = BaseCommandText;
        for (const FilterMarker& m : kMarkers)
            text.replace(QLatin1String(m.marker),
                         QLatin1String(m.before) + condition + QLatin1String(m.after), Qt::CaseSensitive);
        dataSet->SetCommandText(text);
        applied = true;
    } else {
        dataSet->SetCommandText(BaseCommandText);
    }
    // The list is rebuilt after the command text is set, so it holds the query's own parameters
    // with their values whatever the new text did to it; the filter's are appended after them.
    QzCopyParams(kept, dataSet->Params());
    if (applied)
        for (const TQzFilterParam& p : params)
            dataSet->Params().CreateParam(p.DataType, p.Name).Value = p.Value;
    dataSet->Open();
    return applied;
}

void TfrQzMultiSelect::ShowFilterState()
{
    acApplyFilter->setIcon(QIcon(QPixmap::fromImage(ilImages->Image(m_filterApplied ? imgApplyFilterOn
                                                                                   : imgApplyFilter))));
    acApplyFilter->setProperty("Checked", m_filterApplied);
}

void TfrQzMultiSelect::acFilterExecute()
{
    if (!g_filterDialog) {
        g_filterDialog = QzCreateForm<TfmQzRptFiltro>(this);
        // The condition is read from the dialog after ShowModal returns, so the form must outlive
        // its closing. Structure and folder are handed over only when it is made.
        g_filterDialog->SetFreeOnClose(false);
        if (!StructureXML.isEmpty())
            g_filterDialog->frQzRptFiltro->SetStructureXML(StructureXML);
        g_filterDialog->frQzRptFiltro->FilterFolder = FilterFolder;
    }
    if (g_filterDialog->ShowModal() != TfmQzDialog::mrOk)
        return;
    TQzFilterParams params;
    // The condition compares in the types of the columns of the query it goes into.
    auto* dataSet = qobject_cast<TSQLClientDataSet*>(xdsMain->DataSet());
    // Must come before GetFilterRunSQL, which uses the query and connection to choose how numbers
    // are compared.
    g_filterDialog->frQzRptFiltro->SetFilteredQuery(dataSet ? dataSet->DBConnection() : nullptr, BaseCommandText);
    FilterSQL = g_filterDialog->frQzRptFiltro->GetFilterRunSQL(params);
    FilterParams = params;
    m_filterApplied = ApplyFilter(FilterSQL, FilterParams);
    ShowFilterState();
}

void TfrQzMultiSelect::acApplyFilterExecute()
{
    if (!FilterSQL.isEmpty()) {
        if (m_filterApplied)
            ApplyFilter(QString());
        else
            ApplyFilter(FilterSQL, FilterParams);
        // Flipped only after the data set has reopened: if ApplyFilter throws, the flag keeps its
        // old value.
        m_filterApplied = !m_filterApplied;
    }
    ShowFilterState();
}

void TfrQzMultiSelect::grFrameChangeIndex(TQzColIndexEntry* sender)
{
    // Cleared first, so each early return below leaves no sort index. State 1 takes the ascending
    // index, 2 the descending one, and other states none.
    SortIndexDef.reset();
    TDataSet* dataSet = xdsMain->DataSet();
    if (!sender || !dataSet)
        return;
    const QString name = sender->SortState == 1 ? sender->AscIndex : sender->SortState == 2 ? sender->DescIndex
                                                                                          : QString();
    if (name.isEmpty())
        return;
    if (const TIndexDef* def = dataSet->IndexDefs().Find(name))
        SortIndexDef = *def;
}
