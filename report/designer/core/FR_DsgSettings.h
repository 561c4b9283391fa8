#pragma once
// The designer window's rules that need no window: its settings in the registry, which commands the instance and
// the restriction bits allow, the help contexts of its tool bars, where a page lies on the surface, and the
// designer component an application may create (one per process).
#include <QObject>
#include <QString>

#include <functional>

class TfrReport;

struct TfrDesignerSettings {
    int GridSize = 4;
    bool GridAlign = true;
    bool ShowGrid = true;
    int Units = 0;
    bool GrayButtons = false;
    bool EditAfterInsert = true;
    int Selection = 1;
    int PagePosition = 5;
    bool BandTitles = true;
    bool LocalizedPropNames = false;
    bool UnlimitedHeight = false;
    bool DisableUndo = false;
    bool SyntaxHighlight = true;
    // The inspector's and the DB fields window's values.
    bool InspectorVisible = true;
    int SplitPos = 75;
    bool FieldsVisible = true;

    // Below `root` (the engine's registry root under the current user): "Form\TfrDesignerForm", the inspector's
    // "Form\TfrInspForm" and the fields window's "Form\TfrInsFieldsForm". Missing or unreadable values keep
    // their defaults.
    void Load(const QString& root);
    void Save(const QString& root) const;
};

// The commands whose availability depends on the instance and the restriction bits.
enum TfrDsgCommand {
    dcNewReport, dcPreview, dcBandTools, dcOpen, dcSave, dcAddPage, dcDeletePage, dcPageOptions, dcAddDialog,
    dcDictionary, dcReportOptions, dcCommandCount
};
bool frDsgCommandAvailable(TfrDsgCommand command, bool mainInstance, quint16 restrictions, bool composite);

// The help context of a control with the tag; buttons of the objects bar count from 430, tags above 4 as 5.
int frDsgHelpContext(int tag, bool objectsBar);

// The left edge of a page on the surface for the scroll box's client width and the page position setting.
int frDsgPageLeft(int clientWidth, int pageWidth, int pagePosition);

// What an expression built by the user becomes in a text: kept when it is one bracketed expression, else bracketed.
QString frDsgBracketExpression(const QString& text);

// The application's designer component: directories, events and the close question. One per process.
class TfrDesigner : public QObject {
    Q_OBJECT
public:
    // Throws Exception "You already have one TfrDesigner component" when one exists.
    explicit TfrDesigner(QObject* owner = nullptr);
    ~TfrDesigner() override;

    bool CloseQuery = true;
    bool HideDisabledButtons = true;
    QString TemplateDir, OpenDir, SaveDir;
    std::function<void(TfrReport* report, QString& reportName, bool& opened)> OnLoadReport;
    std::function<void(TfrReport* report, QString& reportName, bool saveAs, bool& saved)> OnSaveReport;
    std::function<void(QObject* sender)> OnShow;
};
extern TfrDesigner* frDesignerComponent;
