// The grade sheet of a 30-pupil class with three components, built by the report data module from the demo's
// template over a ClsVot.xml of 20,000 rows (the class's 90 grades among those of other classes). The data module
// refilters the grades at every component of every pupil, in both passes of the build. Target: under 1 s.
#include "grading/qidMReport.h"
#include "platform/Clock.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldDefs.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/management/QzUReportManagement.h"
#include "samples/generator/DemoTemplates.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int kPupils = 30;
constexpr int kComponents = 3;
// The first 30 * 3 = 90 rows belong to the class, and the other 19,910 are there only to be
// filtered out.
constexpr int kGradeRows = 20000;
constexpr int kClass = 7;
constexpr int kSubject = 701;

// Builds one data file in memory and writes it once at the end. The callback gets the row number
// and runs between Append and Post, so it only has to set the fields of the row being inserted.
void Save(const QString& path, const QList<std::pair<const char*, TFieldType>>& columns, int rows,
          const std::function<void(TClientDataSet&, int)>& fill)
{
    TClientDataSet ds;
    // Only string columns carry a size, 60 characters; the integer ones pass 0.
    for (const auto& [name, type] : columns)
        ds.FieldDefs().Add(QString::fromLatin1(name), type, type == ftString ? 60 : 0);
    // The columns must all be defined by now, because the dataset is created from these
    // definitions.
    ds.CreateDataSet();
    for (int r = 0; r < rows; ++r) {
        ds.Append();
        fill(ds, r);
        ds.Post();
    }
    ds.SaveToFile(path);
}

// The working folder of the report, filled with files that agree through shared keys: the class
// and subject constants, pupil ids from 2000 and component ids from 201. Changing a key in one
// file means changing it in the others. The files last as long as this object, since QTemporaryDir
// deletes the folder when destroyed.
struct Folder {
    QTemporaryDir dir;
    QString path;
    Folder()
    {
        // The trailing slash is needed because file names are appended to the path as they are.
        path = dir.path() + u'/';
        Save(path + QStringLiteral("ClsSes.xml"), {{"iClsId", ftInteger}, {"sClsDesc", ftString}}, 1,
             [](TClientDataSet& ds, int) {
                 ds.FieldByName(QStringLiteral("iClsId"))->SetAsInteger(kClass);
                 ds.FieldByName(QStringLiteral("sClsDesc"))->SetAsString(QStringLiteral("5C"));
             });
        Save(path + QStringLiteral("ClsAlu.xml"),
             {{"iSitPosReg", ftInteger}, {"sAnaCognome", ftString}, {"sAnaNome", ftString}, {"iAnaId", ftInteger},
              {"iSitId", ftInteger}, {"iClsId", ftInteger}},
             kPupils, [](TClientDataSet& ds, int r) {
                 ds.FieldByName(QStringLiteral("iSitPosReg"))->SetAsInteger(r + 1);
                 ds.FieldByName(QStringLiteral("sAnaCognome"))->SetAsString(QStringLiteral("Cognome%1").arg(r + 1));
                 ds.FieldByName(QStringLiteral("sAnaNome"))->SetAsString(QStringLiteral("Niccolò"));
                 ds.FieldByName(QStringLiteral("iAnaId"))->SetAsInteger(1000 + r);
                 // Ids 2000 to 2029, which the class's own rows in ClsVot.xml repeat.
                 ds.FieldByName(QStringLiteral("iSitId"))->SetAsInteger(2000 + r);
                 ds.FieldByName(QStringLiteral("iClsId"))->SetAsInteger(kClass);
             });
        Save(path + QStringLiteral("ClsMat.xml"),
             {{"iClsSesMatId", ftInteger}, {"iClsId", ftInteger}, {"iCmpScaId", ftInteger}, {"iCmpScaTass", ftInteger},
              {"sMatLDesc", ftString}, {"sCmpLDesc", ftString}},
             kComponents, [](TClientDataSet& ds, int r) {
                 ds.FieldByName(QStringLiteral("iClsSesMatId"))->SetAsInteger(kSubject);
                 ds.FieldByName(QStringLiteral("iClsId"))->SetAsInteger(kClass);
                 // Components 201 to 203, the same cycle the grade rows use.
                 ds.FieldByName(QStringLiteral("iCmpScaId"))->SetAsInteger(201 + r);
                 ds.FieldByName(QStringLiteral("iCmpScaTass"))->SetAsInteger(0);
                 ds.FieldByName(QStringLiteral("sMatLDesc"))->SetAsString(QStringLiteral("Matematica"));
                 ds.FieldByName(QStringLiteral("sCmpLDesc"))->SetAsString(QStringLiteral("Componente %1").arg(r + 1));
             });
        // The class's grades first, then those of other classes and subjects.
        Save(path + QStringLiteral("ClsVot.xml"),
             {{"iPKId", ftInteger}, {"iSitId", ftInteger}, {"iClsId", ftInteger}, {"iClsSesMatId", ftInteger},
              {"iCmpScaId", ftInteger}, {"sValSDesc", ftString}, {"sValLDesc", ftString}},
             kGradeRows, [](TClientDataSet& ds, int r) {
                 // True for rows 0 to 89, one grade for each pair of pupil and component.
                 const bool own = r < kPupils * kComponents;
                 ds.FieldByName(QStringLiteral("iPKId"))->SetAsInteger(r + 1);
                 // Division moves to the next pupil after three rows: row 89 gives pupil 2029 and,
                 // below, component 203. Row 90 is the first foreign one, with pupil 5090, class
                 // 18 and subject 806. The foreign ranges (5000 to 5699, 8 to 47, 800 to 811)
                 // never meet the class's own keys.
                 ds.FieldByName(QStringLiteral("iSitId"))->SetAsInteger(own ? 2000 + r / kComponents : 5000 + r % 700);
                 ds.FieldByName(QStringLiteral("iClsId"))->SetAsInteger(own ? kClass : 8 + r % 40);
                 ds.FieldByName(QStringLiteral("iClsSesMatId"))->SetAsInteger(own ? kSubject : 800 + r % 12);
                 // Foreign rows use the same three components, so the component alone does not
                 // tell the class's grades apart.
                 ds.FieldByName(QStringLiteral("iCmpScaId"))->SetAsInteger(201 + r % kComponents);
                 ds.FieldByName(QStringLiteral("sValSDesc"))->SetAsString(QStringLiteral("6½"));
                 ds.FieldByName(QStringLiteral("sValLDesc"))->SetAsString(QStringLiteral("Sei e mezzo"));
             });
        DemoTemplates::WriteTemplates(path);
    }
};

// Times whole calls of Print; the folder and the data module are made once, outside the timed
// loop. The folder is declared before the module so that it is destroyed after it.
void BM_GradeSheet30x3Over20000Grades(benchmark::State& state)
{
    Folder folder;
    TdmqidReport dm;
    dm.WorkDir = folder.path;
    dm.PrintVot = true;
    dm.SubjectId = kSubject;
    dm.DataDoc = QStringLiteral("05/03/2026");
    // Info.ini's values, which the command module gives in the program.
    const auto variables = dm.frReport1->OnGetValue;
    // The module's own handler runs first for every name, and then the three listed names are
    // overwritten with a fixed text.
    dm.frReport1->OnGetValue = [&](const QString& name, QVariant& value) {
        variables(name, value);
        for (const char* n : {"Anno", "Sessione", "Docente"})
            if (name == QLatin1String(n))
                value = QStringLiteral("Ferri Paolo");
    };
    // Holds the page count of the last build, which the preview hook stores.
    int cells = 0;
    const TfrPreviewHook saved = frPreviewHook;
    QString message;
    // Answers each message at once with OK, so that no box waits for a user, and keeps its text
    // for the error below.
    frUserHook.Message = [&](const MessageBoxes::Request& r) {
        message = r.text;
        return int(MessageBoxes::mrOk);
    };
    // Stands in for the preview: it only notes how many pages the finished report has.
    frPreviewHook.Show = [&](TfrReport& report, const QString&) { cells = report.EMFPages->Count(); };
    for (auto _ : state) {
        // Reset in each run, so that a build which never reaches the hook is not credited with the
        // pages of the previous one.
        cells = 0;
        if (!dm.Print(kClass) || cells < 1) {
            state.SkipWithError(("the sheet was not built: " + message).toUtf8().constData());
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
    }
    // The hook is global and its lambda refers to a local variable, so it must be put back before
    // this function returns.
    frPreviewHook = saved;
    state.counters["pages"] = cells;
    state.counters["pupils"] = kPupils;
    state.counters["gradeRows"] = kGradeRows;
}
// The count is fixed at five builds instead of being worked out from the running time.
BENCHMARK(BM_GradeSheet30x3Over20000Grades)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen is only the default, and a platform already set in the environment wins. It has to
    // be chosen before QApplication is constructed, which loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The engine starts before the report management and stops after it, with all the benchmarks
    // run in between.
    frEngineStart();
    QzReportManagementStart();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QzReportManagementStop();
    frEngineStop();
    return 0;
}
