#include "report/engine/core/FR_ClassRegistry.h"

#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassFunctionLibrary.h"

#include <algorithm>
#include <utility>

namespace {

struct Registries {
    std::vector<TfrAddInObjectInfo> addIns;
    std::vector<TfrExportFilterInfo> filters;
    std::vector<TfrFunctionLibrary*> libraries;
    std::vector<TfrFunctionDescription> functions;
    std::vector<TfrToolsInfo> tools;
};

Registries& R()
{
    static Registries registries;
    return registries;
}

void AddIn(const QString& className, TfrViewCreator create, const QImage& bmp, const QString& hint, bool control)
{
    auto& list = R().addIns;
    for (const TfrAddInObjectInfo& e : list)
        if (e.ClassName == className)
            return;
    list.push_back(TfrAddInObjectInfo{className, std::move(create), bmp, hint, control});
}

void DropDescriptions(TfrFunctionLibrary* library)
{
    auto& f = R().functions;
    f.erase(std::remove_if(f.begin(), f.end(), [library](const TfrFunctionDescription& d) {
                return d.Library == library;
            }),
            f.end());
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

void frUnregisterAddInObject(const QString& className)
{
    auto& list = R().addIns;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const TfrAddInObjectInfo& e) { return e.ClassName == className; }),
               list.end());
}

// ---- export filters --------------------------------------------------------------------------------------------

const std::vector<TfrExportFilterInfo>& frFilters() { return R().filters; }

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

TfrExportFilter::~TfrExportFilter()
{
    // A filter that did not unregister itself must not stay behind as a dangling entry.
    auto& list = R().filters;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const TfrExportFilterInfo& e) {
                   return e.Filter == this;
               }),
               list.end());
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
    if (frFindFunctionLibrary(className) || !create)
        return;
    if (TfrFunctionLibrary* lib = create())
        R().libraries.push_back(lib);
}

void frUnregisterFunctionLibrary(const QString& className)
{
    auto& list = R().libraries;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->ClassName() != className)
            continue;
        TfrFunctionLibrary* lib = *it;
        list.erase(it);
        DropDescriptions(lib);
        delete lib;
        return;
    }
}

const std::vector<TfrFunctionDescription>& frInstalledFunctions() { return R().functions; }

void frAddFunctionDescription(TfrFunctionLibrary* library, const QString& name, const QString& category,
                              const QString& description)
{
    R().functions.push_back(TfrFunctionDescription{library, name, category, description});
}

// ---- tools -----------------------------------------------------------------------------------------------------

std::vector<TfrToolsInfo>& frTools() { return R().tools; }

void frClearRegistries()
{
    Registries& r = R();
    r.addIns.clear();
    r.filters.clear();
    r.functions.clear();
    r.tools.clear();
    const std::vector<TfrFunctionLibrary*> libraries = std::exchange(r.libraries, {});
    for (TfrFunctionLibrary* lib : libraries)
        delete lib;
}
