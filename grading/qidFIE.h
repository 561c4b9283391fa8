#pragma once
// "Import Classi/Materie" and "Export proposte": a folder-copy exchange with the school office beside the ZIP
// packages. Importing copies every plain file of an origin folder into the working folder; exporting copies the
// teacher's result files from the working folder into a destination folder. Each copy goes through a temporary
// file in the destination renamed over the old one, so a failed copy leaves the old file as it was; the files that
// could not be copied are named, and the completion text comes only when every copy succeeded.
#include "framework/QzFOkCancDlg.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class TDirectoryEdit;

class TfmqidIE : public TfmQzOkCancDlg {
    Q_OBJECT
public:
    explicit TfmqidIE(QObject* owner = nullptr);
    ~TfmqidIE() override;

    QLabel* Label1;
    TDirectoryEdit* Edit1;  // the other folder: origin when importing, destination when exporting
    QLabel* Label2;
    QLineEdit* Edit2;       // the working folder, read-only

    bool Import = true;
    QString ConfirmText;
    QString DoneText;

    // Captions, labels and texts of the mode; Edit1 from the folder used last, Edit2 the working folder.
    void SetMode(bool import);
    // Refuses an unusable folder (the window stays open), asks, copies and reports. True when the window closes.
    bool buOkClick();
    // Copies every plain file at the top of `origin` (no folders, hidden or system files, nor a save's leftover
    // temporary files) into `destination`. Returns the names that could not be copied.
    QStringList CopyFolder(const QString& origin, const QString& destination);

    // The files the export copies, in this order.
    static const QStringList& ExportFiles();
    // Copies `source` over `target` through a temporary file beside `target`; on failure `target` is untouched.
    static bool CopyFileSafely(const QString& source, const QString& target, QString* error = nullptr);

private:
    // Why Edit1's folder cannot be used, empty when it can.
    QString FolderProblem() const;
};

// The window class enters the class registry (and leaves it), so that the commands can open it by name.
void qidRegisterIE();
void qidUnregisterIE();
