#pragma once
// The registries through which optional libraries plug into the engine: add-in objects and dialog controls and
// their editors, export filters with their classes and options dialogs, function libraries and designer tools.
// Each is a growable list in registration order (editors and dialogs by class name); every library registers from
// its own start function, never from static initialisers, and everything is looked up here.
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class QObject;
class TfrExportFilter;
class TfrFunctionLibrary;
class TfrView;

// Creates an object of a registered add-in class (the class's virtual constructor).
using TfrViewCreator = std::function<TfrView*()>;
using TfrFunctionLibraryCreator = std::function<TfrFunctionLibrary*()>;

struct TfrAddInObjectInfo {
    QString ClassName;  // the name templates store; matched exactly
    TfrViewCreator Create;
    QImage ButtonBmp;   // the image only; the registry owns no device resources
    QString ButtonHint; // engine string id as decimal text ("55224")
    bool IsControl = false;
};

struct TfrExportFilterInfo {
    TfrExportFilter* Filter = nullptr;  // the live export component, owned elsewhere
    QString FilterDesc;                 // "Format name (*.ext)"
    QString FilterExt;                  // "*.ext"
};

struct TfrToolsInfo {
    QString Caption;
    QImage ButtonBmp;
    std::function<void()> OnClick;
};

// A function description handed to the installed-function list by a library.
struct TfrFunctionDescription {
    TfrFunctionLibrary* Library = nullptr;
    QString Name;
    QString Category;
    QString Description;
};

// ---- add-in objects and dialog controls ------------------------------------------------------------------------

const std::vector<TfrAddInObjectInfo>& frAddIns();
// Appends an entry unless the class is registered already.
void frRegisterAddInObject(const QString& className, TfrViewCreator create, const QImage& buttonBmp,
                           const QString& buttonHint);
void frRegisterAddInControl(const QString& className, TfrViewCreator create, const QImage& buttonBmp,
                            const QString& buttonHint);
// Removes every entry of that class.
void frUnregisterAddInObject(const QString& className);

// Shows the modal editor on the object; true when it was confirmed.
using TfrObjectEditor = std::function<bool(TfrView& view)>;
// The editor of a class, replacing the one entered before.
void frRegisterObjectEditor(const QString& className, TfrObjectEditor editor);
void frUnregisterObjectEditor(const QString& className);
bool frHasObjectEditor(const QString& className);
// The editor of the object's class; false, and nothing shown, when none is entered.
bool frShowObjectEditor(TfrView& view);
void frClearObjectEditors();

// ---- export filters --------------------------------------------------------------------------------------------

const std::vector<TfrExportFilterInfo>& frFilters();
// Nothing happens when a filter of the same class is registered already.
void frRegisterExportFilter(TfrExportFilter* filter, const QString& description, const QString& mask);
// Removes every entry whose filter has the class of the given one.
void frUnregisterExportFilter(TfrExportFilter* filter);

// The filter classes a library can make by name (filters are offered in the save dialog only while an instance
// lives: it registers itself when made).
using TfrExportFilterCreator = std::function<TfrExportFilter*(QObject* owner)>;
struct TfrExportFilterClass {
    QString ClassName;
    TfrExportFilterCreator Create;
};
const std::vector<TfrExportFilterClass>& frExportFilterClasses();
// Appends the class unless it is registered already.
void frRegisterExportFilterClass(const QString& className, TfrExportFilterCreator create);
void frUnregisterExportFilterClass(const QString& className);
// A new filter of the class, owned by `owner`; none for an unknown class.
TfrExportFilter* frCreateExportFilter(const QString& className, QObject* owner = nullptr);

// Shows the options dialog of a filter modally and returns its result (1 OK). The dialogs' library enters one per
// filter class; a filter without one of its own class takes the nearest of its base classes.
using TfrExportOptionsDialog = std::function<int(TfrExportFilter& filter)>;
// An empty dialog removes the class's entry.
void frSetExportOptionsDialog(const QString& className, TfrExportOptionsDialog dialog);
void frClearExportOptionsDialogs();
// The filter's options dialog when its ShowDialog is on and a dialog is entered for it; otherwise 1 and the
// options stand as set, so that a report exports without a window library.
int frShowExportOptions(TfrExportFilter& filter);

// ---- function libraries ----------------------------------------------------------------------------------------

const std::vector<TfrFunctionLibrary*>& frFunctionLibraries();
// Creates and appends an instance unless a library of that class name is registered; the registry owns it.
void frRegisterFunctionLibrary(const QString& className, const TfrFunctionLibraryCreator& create);
// Removes the library's function descriptions, frees it and closes the gap.
void frUnregisterFunctionLibrary(const QString& className);
TfrFunctionLibrary* frFindFunctionLibrary(const QString& className);

// Offers a call to the libraries: the first registered library that lists the name (any letter case) computes
// the value, and the answer is true. One hash lookup, kept current as libraries come and go.
bool frHandleFunction(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                      QVariant& value);

// The installed-function list that the function libraries describe themselves into, in registration order.
const std::vector<TfrFunctionDescription>& frInstalledFunctions();
// Ignored with an empty category, and when a description of exactly that name (letter case included) exists:
// the first registration wins.
void frAddFunctionDescription(TfrFunctionLibrary* library, const QString& name, const QString& category,
                              const QString& description);
// The description of the first entry of that name (any letter case); empty when none.
QString frGetFunctionDescription(const QString& name);
// The distinct categories, sorted.
void frGetCategoryList(QStringList& list);
// The names of a category (any letter case), sorted; every name for an empty category or "Tutte le funzioni".
void frGetFunctionList(const QString& category, QStringList& list);

// ---- designer tools --------------------------------------------------------------------------------------------

// Nothing in this program adds tools; the designer shows any entries as extra tool buttons.
std::vector<TfrToolsInfo>& frTools();

// Empties every registry (function libraries are freed), editors and dialogs included; for program end and tests.
void frClearRegistries();
