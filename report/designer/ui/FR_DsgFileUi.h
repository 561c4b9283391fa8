#pragma once
// The designer window's file and preview commands: the file commands of the core over the window (its name and
// caption, its page, its file dialogs, the template dialogs), and the preview of the report being designed.
#include "report/designer/core/FR_DsgFile.h"

class TfrDesignerForm;

class TfrDesignerFileHost : public TfrDsgFileHost {
public:
    explicit TfrDesignerFileHost(TfrDesignerForm& designer) : m_designer(designer) {}
    TfrReport* Report() override;
    QString FileName() override;
    void SetFileName(const QString& name) override;
    void SetModified(bool value) override;
    void ClearUndo() override;
    void SelectPage(int index) override;
    void SetPainting(bool on) override;
    void ReportReloaded() override;
    void RefreshFields() override;
    bool OpenDialog(const QString& filter, const QString& dir, QString& fileName, int& filterIndex) override;
    bool SaveDialog(const QString& filter, const QString& dir, QString& fileName, int& filterIndex) override;
    bool ChooseTemplate(QString& fileName) override;
    bool DescribeTemplate(QStringList& description, TfrPicture& picture) override;

private:
    TfrDesignerForm& m_designer;
};

// The designer's file dialog (open or save) through the modal run, with a filter in "text|mask" form; the index of
// the chosen filter counts from 1.
bool frDsgFileDialog(bool save, const QString& filter, const QString& dir, QString& fileName, int& filterIndex);

// Prepares the report and shows its pages; whatever happens, the designer works again afterwards with its page
// selected, its editor hooks installed and OnShow fired again.
void frDsgPreview(TfrDesignerForm& designer);

// Enters the commands in the designer's table (FileBtn1 new, N23 new from a template, FileBtn2 open, FileBtn3
// save, N17 save as, FileBtn4 preview).
void frDsgFileUiStart();
