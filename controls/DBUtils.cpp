/*
 * Saves and restores the order, width and visibility of a data set's fields as one short text per
 * field. Saving and loading build section and key the same way, so a layout is found again only
 * under the same section, data set name and field name. Loading sets widths and visibility while
 * it reads, and moves the fields afterwards.
 */
#include "controls/DBUtils.h"

#include "controls/AppUtils.h"
#include "controls/rxStrUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QMdiSubWindow>
#include <QWidget>

#include <vector>

namespace {

const TCharSet& LayoutDelimiters()
{
    static const TCharSet delims{u' ', u','};
    return delims;
}

int WordAsInt(const QString& value, int n, int current)
{
    // In "4,abc,1" word 1 gives 4, while word 2 is no number and yields current.
    bool ok = false;
    const int v = NthWord(n, value, LayoutDelimiters()).trimmed().toInt(&ok);
    return ok ? v : current;
}

QString SectionOf(const TDataSet* dataSet, const QString& section)
{
    return section.isEmpty() ? DataSetSection(dataSet) : section;
}

}  // namespace

QString DataSetSection(const TDataSet* dataSet)
{
    if (!dataSet)
        return {};
    if (const auto* owner = qobject_cast<const QWidget*>(dataSet->parent())) {
        // A form inside an MDI area is not a window itself, so its parent is checked too.
        if (owner->isWindow() || qobject_cast<const QMdiSubWindow*>(owner->parentWidget()))
            return DefaultStorageSection(owner);
    }
    return dataSet->objectName();
}

void StoreFieldLayout(TDataSet* dataSet, const TStoreRef& store, const QString& section)
{
    if (!dataSet)
        return;
    const QString s = SectionOf(dataSet, section);
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField* field = dataSet->Field(i);
        StoreWriteString(store, s, dataSet->objectName() + field->FieldName(),
                         QStringLiteral("%1,%2,%3").arg(field->Index()).arg(field->DisplayWidth())
                             .arg(field->Visible ? 1 : 0));
    }
}

void LoadFieldLayout(TDataSet* dataSet, const TStoreRef& store, const QString& section, bool restoreVisible)
{
    if (!dataSet)
        return;
    const QString s = SectionOf(dataSet, section);
    // Places are only collected in the first loop: moving a field there would change the order
    // Field(i) walks.
    std::vector<std::pair<TField*, int>> places;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Field(i);
        const QString value = StoreReadString(store, s, dataSet->objectName() + field->FieldName(), QString());
        int index = field->Index();
        if (!value.isEmpty()) {
            index = WordAsInt(value, 1, index);
            field->SetDisplayWidth(WordAsInt(value, 2, field->DisplayWidth()));
            if (restoreVisible)
                field->Visible = WordAsInt(value, 3, field->Visible ? 1 : 0) != 0;
        }
        places.emplace_back(field, index);
    }
    // Filling from the lowest place up keeps the places already set when the stored indexes are
    // distinct and in range. Of two fields with the same index the first one found takes it; an
    // index outside the field count matches no i.
    for (int i = 0; i < static_cast<int>(places.size()); ++i) {
        for (const auto& [field, index] : places) {
            if (index == i) {
                field->SetIndex(i);
                break;
            }
        }
    }
}

bool DataSetIsEmpty(const TDataSet* dataSet)
{
    return !dataSet || !dataSet->Active() || (dataSet->Eof() && dataSet->Bof());
}
