/*
 * Reduces the database grid frame to its grid page and fills the grid's columns from a fixed
 * table. SetKind looks its argument up in that table and replaces the columns each time it is
 * called.
 */
#include "grading/qovRSelRO.h"

#include "controls/DBGrids.h"
#include "framework/QzCDBGrid.h"
#include "framework/QzCPageControl.h"

#include <QTabBar>

namespace {

struct ColumnDef {
    const char* field;
    const char* title;
    int width;
};

// The arrays behind the column lists live as long as kKinds, which is a namespace constant; a list
// copied out of a temporary entry would be left pointing at nothing.
struct KindColumns {
    const char* kind;
    std::initializer_list<ColumnDef> columns;
};

const KindColumns kKinds[] = {
    {"ClsSes", {{"sClsDesc", "Classe", 400}}},
    {"ClsAlu", {{"sAnaCognome", "Cognome", 200}, {"sAnaNome", "Nome", 200}}},
    {"ClsMat", {{"sMatLDesc", "Descrizione", 200}, {"sMatSDesc", "Sigla", 150}, {"sMatCodUser", "Cod. min.", 60}}},
};

}  // namespace

TfrqovSelRO::TfrqovSelRO(QWidget* parent) : TfrQzDBROGrid(parent)
{
    // Only the grid page, and no tab to say so.
    pcMain->SetTabVisible(DetailPageIndex(), false);
    pcMain->SetTabVisible(0, false);
    pcMain->TabBar()->hide();
    pcMain->SetActivePageIndex(0);
}

TfrqovSelRO::~TfrqovSelRO() = default;

void TfrqovSelRO::SetKind(const QString& kind)
{
    m_kind = kind;
    TDBGridColumns& columns = grFrame->Columns();
    // Persistent columns, none of them yet: a grid left without columns must not fall back to the fields.
    if (columns.State() == csDefault)
        columns.Add();
    // Clearing before the search means a kind missing from the table ends with no columns, while
    // "ClsAlu" gets two of width 200, in table order.
    columns.Clear();
    for (const KindColumns& k : kKinds) {
        if (kind != QLatin1String(k.kind))
            continue;
        for (const ColumnDef& def : k.columns) {
            TColumn* column = columns.Add();
            column->SetFieldName(QString::fromLatin1(def.field));
            column->Title().SetCaption(QString::fromLatin1(def.title));
            column->SetWidth(def.width);
        }
    }
}
