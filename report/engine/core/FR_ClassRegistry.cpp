/*
 * Keeps what optional libraries plug into the engine in one shared Registries object and answers
 * lookups on it by class or function name. The first entry for a class stays, except for object
 * editors and options dialogs, where a later one replaces it. A function call goes from
 * frHandleFunction() through the dispatch table to DoFunction() of the library found there. That
 * table and the description list point to the libraries, so both have to be brought up to date
 * before a library is freed.
 */
#include "report/engine/core/FR_ClassRegistry.h"

#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassFunctionLibrary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassView.h"

#include <QMetaObject>

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

// Ownership differs by list: the pointers in libraries belong to the registry, which deletes them,
// while those in filters belong to whoever made the filter. The raw pointers in dispatch and
// functions hold only as long as the library they name is alive.
struct Registries {
    std::vector<TfrAddInObjectInfo> addIns;
    QHash<QString, TfrObjectEditor> editors;
    std::vector<TfrExportFilterInfo> filters;
    std::vector<TfrExportFilterClass> filterClasses;
    QHash<QString, TfrExportOptionsDialog> optionsDialogs;
    std::vector<TfrFunctionLibrary*> libraries;
    // Upper-case function name -> the first library listing it and the name's index there.
    QHash<QString, std::pair<TfrFunctionLibrary*, int>> dispatch;
    std::vector<TfrFunctionDescription> functions;
    std::vector<TfrToolsInfo> tools;
};

Registries& R()
{
    // Built on the first call, so registering does not depend on the initialisation order of
    // static objects elsewhere. Its destruction at program end frees no library, since the vector
    // holds raw pointers; frClearRegistries() has to do that.
    static Registries registries;
    return registries;
}

// Objects and controls share one list, so a class name entered as an object cannot be entered
// again as a control.
void AddIn(const QString& className, TfrViewCreator create, const QImage& bmp, const QString& hint, bool control)
{
    auto& list = R().addIns;
    for (const TfrAddInObjectInfo& e : list)
        if (e.ClassName == className)
            return;
    list.push_back(TfrAddInObjectInfo{className, std::move(create), bmp, hint, control});
}

// Asks each description's library for its class name, so it has to run while that library still
// exists. Descriptions without a library stay.
void DropDescriptions(const QString& className)
{
    auto& f = R().functions;
    f.erase(std::remove_if(f.begin(), f.end(), [&](const TfrFunctionDescription& d) {
                return d.Library && d.Library->ClassName() == className;
            }),
            f.end());
}

// The dispatch table answers as a walk of the libraries in registration order would.
void RebuildDispatch()
{
    auto& table = R().dispatch;
    // Starting from an empty table lets a name pass on when its holder goes: if libraries A and B
    // both list SUM, A answers until it is unregistered, and after the next rebuild B does.
    table.clear();
    for (TfrFunctionLibrary* lib : R().libraries)
        for (int i = 0; i < lib->FunctionNames.size(); ++i) {
            const QString name = lib->FunctionNames[i].toUpper();
            // QHash::insert() would replace an existing entry, so this check is what keeps the
            // earlier library in front.
            if (!table.contains(name))
                table.insert(name, {lib, i});
        }
}

}  // namespace

// ---- add-in objects --------------------------------------------------------------------------------------------

const std::vector<TfrAddInObjectInfo>& frAddIns() { return R().addIns; }

void frRegisterAddInObject(const QString& className, TfrViewCreator create, const QImage& buttonBmp,
                           const QString& buttonHint)
{
    AddIn(className, std::move(create), buttonBmp, buttonHint, false);
}

void frRegisterAddInControl(const QString& className, TfrViewCreator create, const QImage& buttonBmp,
                            const QString& buttonHint)
{
    AddIn(className, std::move(create), buttonBmp, buttonHint, true);
}

// Controls are removed here too, as they sit in the same list.
void frUnregisterAddInObject(const QString& className)
{
    auto& list = R().addIns;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const TfrAddInObjectInfo& e) { return e.ClassName == className; }),
               list.end());
}

void frRegisterObjectEditor(const QString& className, TfrObjectEditor editor)
{
    R().editors.insert(className, std::move(editor));
}

void frUnregisterObjectEditor(const QString& className) { R().editors.remove(className); }

bool frHasObjectEditor(const QString& className) { return R().editors.contains(className); }

// False can also come from the editor itself when it was not confirmed; frHasObjectEditor() tells
// whether the class has an entry.
bool frShowObjectEditor(TfrView& view)
{
    const auto it = R().editors.constFind(view.ClassName());
    if (it == R().editors.constEnd() || !*it)
        return false;
    // A copy: the editor may change the table while it runs.
    const TfrObjectEditor editor = *it;
    return editor(view);
}

void frClearObjectEditors() { R().editors.clear(); }

// ---- export filters --------------------------------------------------------------------------------------------

const std::vector<TfrExportFilterInfo>& frFilters() { return R().filters; }

// Asks the listed filters for their class names, so each entry has to point to a live filter; the
// destructor of TfrExportFilter sees to that. A second instance of a class is not queued: it stays
// unlisted even after the first one is gone.
void frRegisterExportFilter(TfrExportFilter* filter, const QString& description, const QString& mask)
{
    if (!filter)
        return;
    const QString cls = filter->ClassName();
    auto& list = R().filters;
    for (const TfrExportFilterInfo& e : list)
        if (e.Filter->ClassName() == cls)
            return;
    list.push_back(TfrExportFilterInfo{filter, description, mask});
}

void frUnregisterExportFilter(TfrExportFilter* filter)
{
    if (!filter)
        return;
    const QString cls = filter->ClassName();
    auto& list = R().filters;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const TfrExportFilterInfo& e) { return e.Filter->ClassName() == cls; }),
               list.end());
}

TfrExportFilter::TfrExportFilter(QObject* owner) : QObject(owner) {}

// The derived part is already destroyed here, so the base version of ClearLines() is named
// outright. The entry is matched by address, which needs no call on a filter and leaves the entry
// of another instance of the same class in place.
TfrExportFilter::~TfrExportFilter()
{
    TfrExportFilter::ClearLines();
    // A filter that did not unregister itself must not stay behind as a dangling entry.
    auto& list = R().filters;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const TfrExportFilterInfo& e) {
                   return e.Filter == this;
               }),
               list.end());
}

const std::vector<TfrExportFilterClass>& frExportFilterClasses() { return R().filterClasses; }

void frRegisterExportFilterClass(const QString& className, TfrExportFilterCreator create)
{
    auto& list = R().filterClasses;
    for (const TfrExportFilterClass& c : list)
        if (c.ClassName == className)
            return;
    list.push_back(TfrExportFilterClass{className, std::move(create)});
}

void frUnregisterExportFilterClass(const QString& className)
{
    auto& list = R().filterClasses;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const TfrExportFilterClass& c) { return c.ClassName == className; }),
               list.end());
}

// The name has to match letter case included, and the caller has to expect null for an unknown
// class.
TfrExportFilter* frCreateExportFilter(const QString& className, QObject* owner)
{
    for (const TfrExportFilterClass& c : R().filterClasses)
        if (c.ClassName == className)
            return c.Create(owner);
    return nullptr;
}

void frSetExportOptionsDialog(const QString& className, TfrExportOptionsDialog dialog)
{
    // A stored empty dialog would end the climb in frShowExportOptions() at this class and throw
    // when called. With the entry removed, the dialog of a base class applies instead.
    if (dialog)
        R().optionsDialogs.insert(className, std::move(dialog));
    else
        R().optionsDialogs.remove(className);
}

void frClearExportOptionsDialogs() { R().optionsDialogs.clear(); }

int frShowExportOptions(TfrExportFilter& filter)
{
    if (!filter.ShowDialog)
        return 1;
    const auto& dialogs = R().optionsDialogs;
    // Climbs from the filter's own class through its bases, so the nearest entry wins: with C
    // derived from B and B from A, and dialogs for A and B, a C filter gets B's. The names come
    // from Qt's meta-object, so a class without Q_OBJECT is seen under the name of its nearest
    // base that has it.
    for (const QMetaObject* meta = filter.metaObject(); meta; meta = meta->superClass()) {
        const auto it = dialogs.constFind(QString::fromLatin1(meta->className()));
        if (it != dialogs.constEnd()) {
            frProcessPendingEvents();
            // A copy: the dialog may change the table while it runs.
            const TfrExportOptionsDialog dialog = it.value();
            return dialog(filter);
        }
    }
    return 1;
}

// ---- function libraries ----------------------------------------------------------------------------------------

const std::vector<TfrFunctionLibrary*>& frFunctionLibraries() { return R().libraries; }

TfrFunctionLibrary* frFindFunctionLibrary(const QString& className)
{
    for (TfrFunctionLibrary* lib : R().libraries)
        if (lib->ClassName() == className)
            return lib;
    return nullptr;
}

void frRegisterFunctionLibrary(const QString& className, const TfrFunctionLibraryCreator& create)
{
    // Checked before create() runs, so no second instance is made. The comparison uses what the
    // existing libraries return from ClassName(), so className has to equal what the new library
    // will return.
    if (frFindFunctionLibrary(className) || !create)
        return;
    if (TfrFunctionLibrary* lib = create()) {
        R().libraries.push_back(lib);
        RebuildDispatch();
    }
}

void frUnregisterFunctionLibrary(const QString& className)
{
    auto& list = R().libraries;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->ClassName() != className)
            continue;
        TfrFunctionLibrary* lib = *it;
        // The order matters: the library leaves the list before the rebuild, so the table no
        // longer points to it; its descriptions go while ClassName() can still be asked; only then
        // is it deleted. The erase invalidates the iterator, so the loop has to end here.
        list.erase(it);
        RebuildDispatch();
        DropDescriptions(className);
        delete lib;
        return;
    }
}

const std::vector<TfrFunctionDescription>& frInstalledFunctions() { return R().functions; }

bool frHandleFunction(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                      QVariant& value)
{
    const auto& table = R().dispatch;
    auto it = table.constFind(name);  // the parser hands names over upper-cased already
    // The table's keys are upper case, so "Sum" misses at first and is found as "SUM". Trying the
    // name as given saves the converted copy for callers that pass upper case.
    if (it == table.cend())
        it = table.constFind(name.toUpper());
    if (it == table.cend())
        return false;
    // The index is the name's position in the library's FunctionNames, so the order of that list
    // has to agree with the indexes its DoFunction() expects.
    it->first->DoFunction(it->second, p1, p2, p3, value);
    return true;
}

void frAddFunctionDescription(TfrFunctionLibrary* library, const QString& name, const QString& category,
                              const QString& description)
{
    if (category.isEmpty())
        return;
    auto& f = R().functions;
    for (const TfrFunctionDescription& d : f)
        if (d.Name == name)
            return;
    f.push_back(TfrFunctionDescription{library, name, category, description});
}

// Names are stored distinct by exact spelling but searched without regard to case, so with both
// "Sum" and "SUM" entered the one added first answers for either.
QString frGetFunctionDescription(const QString& name)
{
    for (const TfrFunctionDescription& d : R().functions)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
            return d.Description;
    return {};
}

void frGetCategoryList(QStringList& list)
{
    list.clear();
    for (const TfrFunctionDescription& d : R().functions)
        if (!list.contains(d.Category))
            list.append(d.Category);
    list.sort(Qt::CaseInsensitive);
}

void frGetFunctionList(const QString& category, QStringList& list)
{
    list.clear();
    // The caption for all functions has to match exactly, while an ordinary category matches in
    // any letter case. An unknown category leaves the list empty.
    const bool all = category.isEmpty() || category == frLoadEngineString(55348);
    for (const TfrFunctionDescription& d : R().functions)
        if (all || d.Category.compare(category, Qt::CaseInsensitive) == 0)
            list.append(d.Name);
    list.sort(Qt::CaseInsensitive);
}

// ---- library base ----------------------------------------------------------------------------------------------

bool TfrFunctionLibrary::HandleFunction(const QString& name, const QVariant& p1, const QVariant& p2,
                                        const QVariant& p3, QVariant& value)
{
    // Walks this library's own names without the dispatch table, so it also works on a library
    // that is not registered.
    for (int i = 0; i < FunctionNames.size(); ++i) {
        if (FunctionNames[i].compare(name, Qt::CaseInsensitive) == 0) {
            DoFunction(i, p1, p2, p3, value);
            return true;
        }
    }
    return false;
}

void TfrFunctionLibrary::AddFunctionDesc(const QString& functionName, const QString& category,
                                         const QString& description)
{
    // Passing this ties the description to the library, which is how DropDescriptions() finds it
    // again at unregistration.
    frAddFunctionDescription(this, functionName, category, description);
}

// ---- tools -----------------------------------------------------------------------------------------------------

std::vector<TfrToolsInfo>& frTools() { return R().tools; }

void frClearRegistries()
{
    Registries& r = R();
    r.addIns.clear();
    r.editors.clear();
    r.filters.clear();
    r.filterClasses.clear();
    r.optionsDialogs.clear();
    r.functions.clear();
    r.tools.clear();
    r.dispatch.clear();
    // The list is emptied, and the entries pointing to libraries are already cleared, before the
    // first delete, so a library's destructor that looks into the registry finds it empty and not
    // half freed. Filters were only taken off their list; their own destructors later find no
    // entry to remove.
    const std::vector<TfrFunctionLibrary*> libraries = std::exchange(r.libraries, {});
    for (TfrFunctionLibrary* lib : libraries)
        delete lib;
}
