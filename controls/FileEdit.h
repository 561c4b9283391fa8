#pragma once
// Edits whose button opens a file or folder dialog and which take files dropped from the desktop: the common base
// and the folder edit. Their button shows the program's "FEDITBMP" bitmap (21 pixels wide).
#include "controls/ToolEdit.h"
#include "platform/ui/FileCtrl.h"

#include <QStringList>

enum TDirDialogKind { dkVCL, dkWin32 };

// Before and after the dialog: the name and whether to go on, both of which the handler may change.
using TExecOpenDialogEvent = std::function<void(QObject* sender, QString& name, bool& action)>;

class TFileDirEdit : public TCustomComboEdit {
    Q_OBJECT
public:
    explicit TFileDirEdit(QWidget* parent = nullptr);

    // Files dropped from the desktop go into the edit (AcceptFileName) while this is on.
    bool AcceptFiles() const { return m_acceptFiles; }
    void SetAcceptFiles(bool value);

    TExecOpenDialogEvent OnBeforeDialog;
    TExecOpenDialogEvent OnAfterDialog;
    std::function<void()> OnDropFiles;

    // The text in long and short form.
    virtual QString LongName() const = 0;
    virtual QString ShortName() const = 0;

    QImage DefaultGlyph() const override;
    // The button bitmap every file and folder edit shares.
    static QImage FileEditGlyph();

    // Names dropped on the edit: the first (all with MultipleDirs) go to AcceptFileName, then OnDropFiles.
    void DropFiles(const QStringList& names);

protected:
    // Puts a dropped name into the edit.
    virtual void AcceptFileName(const QString& name) = 0;
    virtual void ClearFileList() {}
    virtual void NotifyBeforeDialog(QString& name, bool& action);
    virtual void NotifyAfterDialog(QString& name, bool& action);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    bool m_multipleDirs = false;

private:
    bool m_acceptFiles = false;
};

// A folder edit: its button opens the folder browser (dkWin32) or the class library's folder dialog (dkVCL) and
// writes the chosen folder into the edit; with MultipleDirs the text holds several folders separated by ";".
class TDirectoryEdit : public TFileDirEdit {
    Q_OBJECT
public:
    explicit TDirectoryEdit(QWidget* parent = nullptr);

    TDirDialogKind DialogKind = dkVCL;
    QString DialogText;
    TSelectDirOpts DialogOptions;
    // Offered when the edit is empty; becomes each folder chosen in the dialog.
    QString InitialDir;
    bool MultipleDirs() const { return m_multipleDirs; }
    void SetMultipleDirs(bool value) { m_multipleDirs = value; }

    QString LongName() const override;
    QString ShortName() const override;
    void RunButtonAction() override;

protected:
    // A dropped file gives its folder (with its final "/"), anything else the name itself.
    void AcceptFileName(const QString& name) override;

private:
    QString ConvertNames(QString (*convert)(const QString&)) const;
};
