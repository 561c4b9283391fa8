#pragma once
// The teacher's program's command module: its command pages ("Valutazione", "Ambiente di lavoro" and the two
// hidden package pages), its commands, the teacher's parameters from qidPerc.ini and Info.ini, the shared grading
// modules it creates and frees, and the two ZIP packages: the school office's unpacked into the working folder and
// the return package built from it. One instance, reached through dmqidActivations() while it exists.
#include "framework/QzMAttivazioni.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QWidget;
class TQzApgPage;
class TQzAttComponent;
class TQzAttForm;
class TQzCustomAtt;
class TQzINIFile;
class TQzParInteger;
class TQzParString;
class TdmqovActivations;
class TdmqovDataSets;

class TdmqidActivations : public TdmQzAttivazioni {
    Q_OBJECT
public:
    explicit TdmqidActivations(QObject* owner = nullptr);
    ~TdmqidActivations() override;

    // Pages.
    TQzApgPage* xpgVal;
    TQzApgPage* xpgImp;
    TQzApgPage* xpgUtil;
    TQzApgPage* xpgExp;
    // Commands.
    TQzAttForm* xafPrint;
    TQzAttForm* xafImport;
    TQzAttForm* xafExport;
    TQzAttForm* xafWDir;
    TQzAttComponent* xaaZipCreate;
    // The import/export window last handed to its commands; none once it is gone.
    QPointer<QWidget> IEWindow;

    // Info.ini of the working folder.
    TQzINIFile* xIniFile;
    TQzParInteger* xpiId;
    TQzParString* xpsNome;
    TQzParString* xpsAnno;
    TQzParString* xpsSess;
    TQzParInteger* xpiVot;
    TQzParInteger* xpiVtp;
    TQzParInteger* xpiTas;
    TQzParInteger* xpiAss;
    TQzParInteger* xpiAiu;
    TQzParInteger* xpiNot;
    TQzParInteger* xpiDeb;
    // qidPerc.ini below the installation's ETC/ folder.
    TQzINIFile* xifPerc;
    TQzParString* xpsWDir;
    TQzParString* xpsOrig;

    // The shared modules, made and freed here.
    TdmqovActivations* dmqovAct() const { return m_qovActivations; }
    TdmqovDataSets* dmqovDs() const { return m_qovDataSets; }

    // The working folder as stored, trimmed and with its trailing "/"; empty when none is set.
    QString WorkingFolder();

    void DataModuleCreate() override;

    // Refusals before the commands run.
    void xafPrintBeforeExecute(TQzCustomAtt* sender, bool& canContinue);
    // Shared by import, export and the return package: a working folder must be set.
    void xafImportBeforeExecute(TQzCustomAtt* sender, bool& canContinue);
    // The import/export window is put in its mode before it shows.
    void xafImportInizializedForm(QWidget* form, TQzCustomAtt* sender);
    void xafExportInizializedForm(QWidget* form, TQzCustomAtt* sender);
    // No new folder while an entry window works on the files of the present one.
    void xafWDirBeforeExecute(TQzCustomAtt* sender, bool& canContinue);
    void xafWDirModalExit(QWidget* form, int modalResult);
    // The status panels follow the teacher, session and year of the folder.
    void xafWDirAfterExecute(QObject* sender);
    void xaaZipCreateExecute(QObject* sender);

    // Unpacks the folder's first "1*.zip" (case-insensitive name order) into it, whole or not at all: staged,
    // checked, then moved in (a copy in the folder newer than the package's stays); the package is then deleted.
    // Nothing without a folder. An invalid package raises the ZIP component's error; a package that cannot be
    // installed whole raises naming its files and why, and the folder and the package stay as they were.
    void ImportPackage(const QString& folder);
    // Finishes or rolls back the import a kill cut short in the folder, as the start does first; a finished
    // replacement of another teacher's work is said as the import says it. The number of imports dealt with.
    int RecoverImport(const QString& folder);
    // Packs every regular file of the folder, by bare name in name order, into the archive, built under a
    // temporary name beside it and renamed over an earlier one only when complete. False when nothing was
    // written (cancelled, or no files); a failure raises and leaves an earlier archive as it was.
    bool BuildReturnPackage(const QString& folder, const QString& archivePath);
    // Info.ini, the shared modules' folder and the data file names follow the stored working folder.
    void ReloadWorkingFolder();

private:
    TQzParString* StringPar(const char* name, TQzINIFile* store, const char* section, const char* ident);
    TQzParInteger* IntPar(const char* name, TQzINIFile* store, const char* section, const char* ident);

    TdmqovActivations* m_qovActivations = nullptr;
    TdmqovDataSets* m_qovDataSets = nullptr;
};

// The instance, or null when none exists.
TdmqidActivations* dmqidActivations();

// A warning with OK.
void qidWarn(const QString& text);
// "Impossibile proseguire!\r\r" + reason + "\r\r" as a warning with OK.
void qidRefuse(const QString& reason);
