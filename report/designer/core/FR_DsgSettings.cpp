/*
 * Carries the designer's rules that work without a window: its options in the registry, the
 * availability of commands, help contexts, the place of a page and the bracketing of expressions.
 * Load and Save use the same value names under three form keys, which Load reads independently, so
 * a missing key leaves only its own options at their defaults. The rule functions depend on their
 * arguments alone. The one shared state is frDesignerComponent, which the component sets when
 * constructed and clears when destroyed.
 */
#include "report/designer/core/FR_DsgSettings.h"

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "report/engine/core/FR_ClassDesigner.h"

// Null while the application has no designer component, so it has to be checked before use. The
// pointer does not own the component.
TfrDesigner* frDesignerComponent = nullptr;

namespace {

QString DsgFormKey(const QString& root, const char* form)
{
    return QStringLiteral("\\") + root + QStringLiteral("\\Form\\") + QLatin1String(form);
}

// An exception while reading counts as a missing value, so one bad entry costs its own option and
// not the rest of Load.
int DsgReadInt(const TRegistry& reg, const char* name, int def)
{
    try {
        return reg.ValueExists(QLatin1String(name)) ? reg.ReadInteger(QLatin1String(name)) : def;
    } catch (const std::exception&) {
        return def;
    }
}

bool DsgReadBool(const TRegistry& reg, const char* name, bool def)
{
    try {
        return reg.ValueExists(QLatin1String(name)) ? reg.ReadBool(QLatin1String(name)) : def;
    } catch (const std::exception&) {
        return def;
    }
}

}  // namespace

// Resets the object first, so nothing of an earlier Load survives an absent key. The defaults
// passed to the readers repeat the member initialisers and must be changed together with them.
void TfrDesignerSettings::Load(const QString& root)
{
    *this = TfrDesignerSettings();
    TRegistry reg;
    if (reg.OpenKeyReadOnly(DsgFormKey(root, "TfrDesignerForm"))) {
        GridSize = DsgReadInt(reg, "GridSize", 4);
        // A stored 0 counts as missing, since a grid needs a step.
        if (GridSize == 0)
            GridSize = 4;
        GridAlign = DsgReadBool(reg, "GridAlign", true);
        ShowGrid = DsgReadBool(reg, "GridShow", true);
        Units = DsgReadInt(reg, "Units", 0);
        GrayButtons = DsgReadBool(reg, "GrayButtons", false);
        EditAfterInsert = DsgReadBool(reg, "EditAfterInsert", true);
        Selection = DsgReadInt(reg, "Selection", 1);
        PagePosition = DsgReadInt(reg, "PagePosition", 5);
        BandTitles = DsgReadBool(reg, "BandTitles", true);
        LocalizedPropNames = DsgReadBool(reg, "LocalizedPropNames", false);
        UnlimitedHeight = DsgReadBool(reg, "UnlimitedHeight", false);
        DisableUndo = DsgReadBool(reg, "DisableUndo", false);
        SyntaxHighlight = DsgReadBool(reg, "SyntaxHighlight", true);
        reg.CloseKey();
    }
    if (reg.OpenKeyReadOnly(DsgFormKey(root, "TfrInspForm"))) {
        InspectorVisible = DsgReadBool(reg, "isVisible", true);
        // A stored 5 becomes 20; there is no upper limit.
        SplitPos = std::max(20, DsgReadInt(reg, "SplitPos", 75));
        reg.CloseKey();
    }
    if (reg.OpenKeyReadOnly(DsgFormKey(root, "TfrInsFieldsForm")))
        FieldsVisible = DsgReadBool(reg, "isVisible", true);
}

// All three keys are opened, or created, before the first write; when one cannot be opened, the
// function returns with no value written.
void TfrDesignerSettings::Save(const QString& root) const
{
    TRegistry form, insp, fields;
    if (!form.OpenKey(DsgFormKey(root, "TfrDesignerForm"), true) || !insp.OpenKey(DsgFormKey(root, "TfrInspForm"), true) ||
        !fields.OpenKey(DsgFormKey(root, "TfrInsFieldsForm"), true))
        return;
    // The options reach the registry's file together, once.
    TIniPass pass(RegistryStore::FileOf(form.RootKey()));
    form.WriteBool(QStringLiteral("GridShow"), ShowGrid);
    form.WriteBool(QStringLiteral("GridAlign"), GridAlign);
    form.WriteInteger(QStringLiteral("GridSize"), GridSize);
    form.WriteInteger(QStringLiteral("Units"), Units);
    form.WriteBool(QStringLiteral("GrayButtons"), GrayButtons);
    form.WriteBool(QStringLiteral("EditAfterInsert"), EditAfterInsert);
    form.WriteInteger(QStringLiteral("Selection"), Selection);
    form.WriteInteger(QStringLiteral("PagePosition"), PagePosition);
    form.WriteBool(QStringLiteral("BandTitles"), BandTitles);
    insp.WriteBool(QStringLiteral("isVisible"), InspectorVisible);
    insp.WriteInteger(QStringLiteral("SplitPos"), SplitPos);
    fields.WriteBool(QStringLiteral("isVisible"), FieldsVisible);
    form.WriteBool(QStringLiteral("LocalizedPropNames"), LocalizedPropNames);
    form.WriteBool(QStringLiteral("UnlimitedHeight"), UnlimitedHeight);
    form.WriteBool(QStringLiteral("DisableUndo"), DisableUndo);
    form.WriteBool(QStringLiteral("SyntaxHighlight"), SyntaxHighlight);
    // A file error reaches the caller as a registry error. Its text names the designer form's key
    // whichever of the three keys was concerned.
    try {
        pass.Commit();
    } catch (const EIniFileException&) {
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(DsgFormKey(root, "TfrDesignerForm")));
    }
}

// Saving is the one command open to an instance that is not the main one. A composite report loses
// only the preview, band tools ignore the restriction bits, and adding a page or a dialog hangs on
// the same bit. A value without a case of its own is unavailable.
bool frDsgCommandAvailable(TfrDsgCommand command, bool mainInstance, quint16 restrictions, bool composite)
{
    const auto off = [restrictions](quint16 bit) { return (restrictions & bit) != 0; };
    switch (command) {
    case dcNewReport: return mainInstance && !off(drNoReportNew);
    case dcPreview: return mainInstance && !composite && !off(drNoReportPreview);
    case dcBandTools: return mainInstance;
    case dcOpen: return mainInstance && !off(drNoReportOpen);
    case dcSave: return !off(drNoReportSave);
    case dcAddPage: return mainInstance && !off(drNoPageAdd);
    case dcDeletePage: return mainInstance && !off(drNoPageDelete);
    case dcPageOptions: return mainInstance && !off(drNoPageEdit);
    case dcAddDialog: return mainInstance && !off(drNoPageAdd);
    case dcDictionary: return mainInstance && !off(drNoDictionary);
    case dcReportOptions: return mainInstance && !off(drNoReportOptions);
    default: return false;
    }
}

// Tag 3 gives 403, or 433 on the objects bar; tag 9 on that bar gives 435.
int frDsgHelpContext(int tag, bool objectsBar)
{
    if (!objectsBar)
        return 400 + tag;
    return 430 + (tag > 4 ? 5 : tag);
}

// The test for room comes first, so a page that does not fit starts at 10 whatever the setting.
// With a client width of 1000 and a page of 700, position 3 gives 10, position 5 gives 150 and
// other values give 289, which leaves 11 free on the right.
int frDsgPageLeft(int clientWidth, int pageWidth, int pagePosition)
{
    if (clientWidth - 11 < pageWidth || pagePosition == 3)
        return 10;
    if (pagePosition == 5)
        return (clientWidth - pageWidth) / 2;
    return clientWidth - pageWidth - 11;
}

// "[a]" stays as it is. "[a] + [b]" also begins and ends with brackets, but its second "[" shows
// that they are not one pair, so it becomes "[[a] + [b]]". An empty text gives "[]".
QString frDsgBracketExpression(const QString& text)
{
    if (text.startsWith(u'[') && text.endsWith(u']') && text.indexOf(u'[', 1) < 0)
        return text;
    return u'[' + text + u']';
}

// A constructor that throws never gets its destructor run, so a refused second component leaves
// the first one registered.
TfrDesigner::TfrDesigner(QObject* owner) : QObject(owner)
{
    if (frDesignerComponent)
        throw Exception(QStringLiteral("You already have one TfrDesigner component"));
    frDesignerComponent = this;
}

// Clearing the pointer allows another component to be created later in the process.
TfrDesigner::~TfrDesigner()
{
    if (frDesignerComponent == this)
        frDesignerComponent = nullptr;
}
