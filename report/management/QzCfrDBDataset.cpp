/*
 * Narrows the engine's database record source to the keys picked in a selection window.
 * ExecuteSelection must run before the report is built: it shows the window on m_selectedKeys, the
 * stack the record steps later use, and takes over the window's query and sort. Init then counts
 * the keys or, for a two-pass report, sets them aside, and First and Next pop one key per printed
 * record. When the keys run out, m_selectionEnded makes Eof true; with no keys at all, the base
 * class walks the whole data set.
 */
#include "report/management/QzCfrDBDataset.h"

#include "framework/QzCDBGrid.h"
#include "framework/QzFMultiSelect.h"
#include "framework/QzRMultiSelect.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "platform/data/Field.h"
#include "platform/data/SQLClientDataSet.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"

#include <memory>

namespace {

bool DoublePassReport()
{
    // The report being built takes precedence over the active one; with neither set the answer is
    // false.
    const TfrReport* report = frBuildReport ? frBuildReport : frActiveReport;
    return report && report->DoublePassPrepared;
}

}  // namespace

TQzfrDBDataSet::TQzfrDBDataSet(QObject* owner) : TfrDBDataSet(owner) {}

TQzfrDBDataSet::~TQzfrDBDataSet() = default;

void TQzfrDBDataSet::SetSelectForm(const QString& name)
{
    m_selectForm = name.isEmpty() ? QString::fromLatin1(DefaultSelectForm) : name;
}

void TQzfrDBDataSet::DoBeforeSelectForm(TfmQzMultiSelect* form)
{
    if (OnBeforeSelectForm)
        OnBeforeSelectForm(this, form);
}

void TQzfrDBDataSet::DoAfterSelectForm(TfmQzMultiSelect* form)
{
    if (OnAfterSelectForm)
        OnAfterSelectForm(this, form);
}

int TQzfrDBDataSet::ExecuteSelection()
{
    if (!ShowSelectForm)
        return 1;
    const TQzFormFactory factory = QzGetClass(m_selectForm);
    if (!factory)
        throw EQzInternalError(QStringLiteral("Form non registrata"));
    std::unique_ptr<QWidget> created(factory(nullptr));
    auto* window = qobject_cast<TfmQzMultiSelect*>(created.get());
    if (!window)
        throw EQzInternalError(QStringLiteral("Form non deriva da TfmQzMultiSelect"));
    window->SetFreeOnClose(false);
    // Declared after the owning pointer, so it is destroyed first: SelectWindow already returns
    // null when the window itself is released, also on an exception.
    struct Forget {
        QPointer<TfmQzMultiSelect>& window;
        ~Forget() { window = nullptr; }
    } forget{m_selectWindow};
    m_selectWindow = window;

    TDataSet* dataSet = CurrentDataSet();
    m_selectedKeys.DataSet = dataSet;
    window->SetBookmarks(&m_selectedKeys);
    auto* sql = qobject_cast<TSQLClientDataSet*>(dataSet);
    if (!SelectCommandText.isEmpty()) {
        window->SetCommandText(SelectCommandText);
    } else if (sql) {
        window->SetCommandText(sql->CommandText());
        // Parameters are copied only along with the data set's own text; a separate
        // SelectCommandText gets none from here, so OnBeforeSelectForm is the place to fill them.
        QzCopyParams(sql->Params(), window->xqcMultiSelect->Params());
    }
    DoBeforeSelectForm(window);
    const int result = window->ShowModal();
    if (sql) {
        const bool otherText = window->CommandText != sql->CommandText();
        const std::optional<TIndexDef>& sort = window->frQzMultiSel->SortIndexDef;
        if (otherText || sort) {
            // The report follows the rows and the order chosen in the window; an open data set reads them anew.
            const bool wasActive = sql->Active();
            sql->Close();
            if (otherText) {
                sql->SetCommandText(window->CommandText);
                QzCopyParams(window->xqcMultiSelect->Params(), sql->Params());
            }
            if (sort) {
                sql->IndexDefs().Clear();
                TIndexDef& def = sql->IndexDefs().Add(sort->Name, sort->Fields, sort->Options);
                // Add passes on just name, fields and options; the assignment carries over the
                // rest of the definition.
                def = *sort;
                sql->SetIndexName(window->xqcMultiSelect->IndexName());
            }
            if (wasActive)
                sql->Open();
        }
    }
    DoAfterSelectForm(window);
    return result;
}

bool TQzfrDBDataSet::PopSelected()
{
    TDataSet* dataSet = CurrentDataSet();
    while (m_selectedKeys.Count() > 0) {
        const int key = m_selectedKeys.PopBookmark();
        // With no open data set there is no record to compare with, so the popped key counts as
        // found.
        if (!dataSet || !dataSet->Active())
            return true;
        // A key whose record is gone leaves the data set where it stood: that record is not the chosen one.
        const TField* field = dataSet->FindField(m_selectedKeys.KeyFieldName);
        if (field && !dataSet->IsEmpty() && !field->IsNull() && field->AsInteger() == key)
            return true;
    }
    return false;
}

void TQzfrDBDataSet::Init()
{
    TfrDBDataSet::Init();
    m_selectedKeys.DataSet = CurrentDataSet();
    m_selectionEnded = false;
    m_savedKeys.clear();
    if (DoublePassReport()) {
        // Kept without moving: the passes refill the stack from here.
        const QString keyField = m_selectedKeys.KeyFieldName;
        // Popping with a data set attached would move it, so it is detached for the loop. Keys
        // pushed as 3, 7, 9 are saved in popping order 9, 7, 3.
        TDataSet* dataSet = m_selectedKeys.DataSet;
        m_selectedKeys.DataSet = nullptr;
        while (m_selectedKeys.Count() > 0)
            m_savedKeys.append(m_selectedKeys.PopBookmark());
        m_selectedKeys.DataSet = dataSet;
        m_selectedKeys.KeyFieldName = keyField;
    } else {
        m_selectedCount = m_selectedKeys.Count();
    }
}

void TQzfrDBDataSet::First()
{
    TfrDBDataSet::First();
    if (DoublePassReport()) {
        m_selectedKeys.Clear();
        // Pushed back from the end: saved 9, 7, 3 goes in as 3, 7, 9, so 9 is popped first again
        // and each pass prints the same order.
        for (int i = static_cast<int>(m_savedKeys.size()) - 1; i >= 0; --i)
            m_selectedKeys.PushBookmark(m_savedKeys[i]);
        m_selectionEnded = false;
        m_selectedCount = m_selectedKeys.Count();
    }
    if (m_selectedKeys.Count() > 0 && !PopSelected())
        m_selectionEnded = true;
}

void TQzfrDBDataSet::Next()
{
    TfrDBDataSet::Next();
    if (m_selectedKeys.Count() > 0) {
        if (!PopSelected())
            m_selectionEnded = true;
    } else if (m_selectedCount > 0) {
        // An empty stack ends the run only if there was a selection. With two keys, First pops
        // one, the first Next pops the other, and the second Next arrives here.
        m_selectionEnded = true;
    }
}

void TQzfrDBDataSet::Prior() { TfrDBDataSet::Prior(); }

void TQzfrDBDataSet::Exit()
{
    TfrDBDataSet::Exit();
    m_savedKeys.clear();
}

bool TQzfrDBDataSet::Eof() { return TfrDBDataSet::Eof() || m_selectionEnded; }
