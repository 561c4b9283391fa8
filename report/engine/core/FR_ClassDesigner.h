#pragma once
// What the engine knows of the designer: the designer window and the object editor, as interfaces the designer
// library implements. Report objects call the open designer (frDesigner) around their own changes.
#include <QString>
#include <QStringList>
#include <QtGlobal>

class TfrPage;
class TfrView;

class TfrReportDesigner {
public:
    explicit TfrReportDesigner(bool mainInstance) : MainInstance(mainInstance) {}
    virtual ~TfrReportDesigner() = default;

    TfrPage* Page = nullptr;    // the page being designed
    bool MainInstance = true;   // false while one prepared page is edited

    virtual bool GetModified() = 0;
    virtual void SetModified(bool value) = 0;
    // Records an undo step for the selected objects.
    virtual void BeforeChange() = 0;
    // Redraws the changed objects and refills the inspector.
    virtual void AfterChange() = 0;
    virtual void RedrawPage() = 0;
    virtual void SelectObject(const QString& name) = 0;
    // The chosen field or expression in square brackets, empty when cancelled.
    virtual QString InsertDBField() = 0;
    virtual QString InsertExpression() = 0;
    // Shows the window modally; the modal result.
    virtual int ShowModal() = 0;
    // The script editor on one object; true when its script was changed.
    virtual bool EditScript(TfrView& view) { return false; }
    // The string-list editor on a copy of a list; true when it closed with OK (the list then holds the edit).
    virtual bool EditLines(QStringList& lines) { return false; }
};

// The modal editor of one report object; the base shows nothing and answers OK.
class TfrObjEditorForm {
public:
    virtual ~TfrObjEditorForm() = default;
    virtual int ShowEditor(TfrView* view) { return 1; }
};

// Designer restriction bits.
enum : quint16 {
    drNoObjectEdit = 0x0001, drNoObjectModify = 0x0002, drNoObjectSize = 0x0004, drNoObjectMove = 0x0008,
    drNoObjectDelete = 0x0010, drNoObjectInsert = 0x0020, drNoPageDelete = 0x0040, drNoPageAdd = 0x0080,
    drNoPageEdit = 0x0100, drNoReportNew = 0x0200, drNoReportOpen = 0x0400, drNoReportSave = 0x0800,
    drNoReportPreview = 0x1000, drNoDictionary = 0x2000, drNoReportOptions = 0x4000,
};
