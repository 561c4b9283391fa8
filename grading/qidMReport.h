#pragma once
// The report data module of the teacher's program: the report, the data sets of one class bound to the working
// folder's files at each print, the detail data sets refiltered as the engine moves through pupils and subject
// components, and the report variables. One instance, reached through dmqidReport() while it exists; it hands
// the program's report functions their context.
#include "grading/qidUfrQidFunction.h"
#include "platform/DataModule.h"

#include <QHash>
#include <QString>
#include <QVariant>

class TDataSet;
class TfrDBDataSet;
class TfrReport;
class TqovSQLClientDataSet;

class TdmqidReport : public TDataModule {
    Q_OBJECT
public:
    explicit TdmqidReport(QObject* owner = nullptr);
    ~TdmqidReport() override;

    TfrReport* frReport1;
    TqovSQLClientDataSet* scdClsAlu;
    TfrDBDataSet* frdClsAlu;
    TqovSQLClientDataSet* scdClsMatCmp;
    TfrDBDataSet* frdClsMatCmp;
    TqovSQLClientDataSet* scdDeb;
    TfrDBDataSet* frdDeb;
    TqovSQLClientDataSet* scdClsSes;
    TqovSQLClientDataSet* scdClsDwg;
    TqovSQLClientDataSet* scdVot;
    TqovSQLClientDataSet* scdVtp;
    TqovSQLClientDataSet* scdTas;
    TqovSQLClientDataSet* scdAss;
    TqovSQLClientDataSet* scdNot;

    // Set by the print dialog before printing; at most one Print flag is true.
    int ClassId = 0;
    int SubjectId = 0;
    bool LongDesc = true;
    QString DataDoc;
    bool PrintVot = false;
    bool PrintVtp = false;
    bool PrintTas = false;
    bool PrintNot = false;
    bool PrintDeb = false;
    // The class and subject as the print dialog shows them: they name the sheet ("Registro dei voti - 3A -
    // Matematica"), which is the report's title and the name proposed for a file printed from it.
    QString ClassName;
    QString SubjectName;

    // The sheet's name for the current choices.
    QString SheetTitle() const;

    // The folder the files are read from, with its trailing "/"; when empty, the command module's working folder.
    QString WorkDir;

    // Binds the data sets to the class's files, loads the sheet's template (found without regard to letter case)
    // into a cleared report, builds it and shows the preview. A missing template is reported with the missing
    // file's box and a template the engine could not read with the engine's own message: nothing is built or
    // shown then (false). False too when the build fails or is cancelled.
    bool Print(int classId);
    // Each pupil move: the pupil's debts, when the debts file exists.
    void scdClsAluAfterScroll();
    // Each component move: grades, proposals or taxonomies of the chosen kind, absences and notes of the current
    // pupil and component. Without a current pupil or component the detail sets stay closed.
    void scdClsMatCmpAfterScroll();
    // "Anno", "Sessione", "Docente" from Info.ini and "DataDoc"; any other name is left to the engine.
    void frReport1GetValue(const QString& name, QVariant& value);

private:
    QString Folder() const;
    void SyncContext();
    // A detail set on `filter`: refiltered in place when it is open on a file unchanged since it was read (the
    // engine moves through every component of every pupil), else closed and opened again. Nothing is opened
    // when `needsFile` and the file is missing.
    void Refilter(TqovSQLClientDataSet* dataSet, const QString& filter, bool needsFile);

    TqidReportContext m_context;
    struct FileStamp {
        QString path;
        qint64 size = -1;
        qint64 modified = 0;
    };
    QHash<const TqovSQLClientDataSet*, FileStamp> m_read;
};

TdmqidReport* dmqidReport();
