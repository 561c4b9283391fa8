// The report data module over the report store: a ".frf" file imported into a folder, previewed and exported back
// byte-exact; a custom report previewed with its template's dictionary; design and save writing only what belongs
// to the report designed, "save as" refused; the designer's restrictions; the selection cancelled silently; one
// designer component and one set of filters shared by every module; and nothing shown or written for a report
// that cannot be loaded.
#include "RptTreeFixture.h"
#include "ScriptedDesigner.h"

#include "framework/QzFMultiSelect.h"
#include "platform/MessageBox.h"
#include "report/designer/core/FR_DsgFile.h"
#include "report/designer/core/FR_DsgSettings.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/ui/FR_ClassUi.h"
#include "report/export/core/FR_E_CSV.h"
#include "report/export/core/FR_E_Start.h"
#include "report/export/core/ZeZA_E_Graphic.h"
#include "report/export/core/ZeZA_E_HTML.h"
#include "report/export/core/ZeZA_E_PDF.h"
#include "report/export/core/ZeZA_E_RTF.h"
#include "report/management/QzCfrDBDataset.h"
#include "report/management/QzCfrReport.h"
#include "report/management/QzMRptFR.h"
#include "platform/Screen.h"
#include "platform/data/SQLClientDataSet.h"

#include <QFileDialog>
#include <QLineEdit>

namespace {

using Runs = TestSupport::ModalRunRecorder;
using Boxes = TestSupport::MessageBoxRecorder;

// Adds a report module to the tree fixture and replaces the two global ways out of it, preview and
// designer, with functions the tests can observe. Both are globals of the engine, so every test
// saves them, works with its own and puts the old ones back.
class RptModuleTest : public RptTreeTest {
protected:
    void SetUp() override
    {
        // The base comes first because it provides the connection handed to the module below. The
        // engine's user interface and the export library also start before the module is made,
        // since the module puts its own settings on the export filters.
        RptTreeTest::SetUp();
        frInstallEngineUi();
        frExportStart();
        // The whole hook is saved although only Show is replaced, so TearDown can restore it in
        // one assignment.
        m_previousPreview = frPreviewHook;
        // Takes the place of the preview window. The page texts are copied during the call, while
        // the report still holds its prepared pages, and one entry is added to each list so that
        // equal indexes belong to the same preview.
        frPreviewHook.Show = [this](TfrReport& report, const QString& caption) {
            captions.append(caption);
            shownTexts.append(PageTexts(report));
        };
        m_previousDesigner = frDesignerClass;
        module = std::make_unique<TdmQzRptFR>();
        module->SetConnection(connection.get());
        module->frReport->ShowProgress = false;
        // Without a temporary folder the file tests would have nowhere to write; a fatal failure
        // in SetUp keeps the test body from running.
        ASSERT_TRUE(m_files.isValid());
    }
    void TearDown() override
    {
        // The module goes first, while the connection, the hooks and the export library it uses
        // are still there. The rest is undone afterwards, with the base fixture last.
        module.reset();
        frDesignerClass = m_previousDesigner;
        frPreviewHook = m_previousPreview;
        // SetReportKind writes this global, so the restrictions of one test would otherwise still
        // apply in the next.
        frDesignerRestrictions = 0;
        frExportStop();
        RptTreeTest::TearDown();
    }

    // The texts of the text objects on every prepared page, in page order.
    static QStringList PageTexts(TfrReport& report)
    {
        QStringList texts;
        for (int i = 0; i < report.EMFPages->Count(); ++i) {
            // A prepared page has objects only after it has been loaded. Each one is read and then
            // released, so no more than one page loaded here is held at a time.
            report.EMFPages->LoadPage(i);
            // Objects without text are skipped. The lines of a memo are joined without a separator
            // and the engine's paragraph marks are removed, so a wrapped text compares as one
            // string.
            for (TfrView* v : report.EMFPages->Pages(i).Page->Objects())
                if (!v->Memo.isEmpty())
                    texts.append(v->Memo.join(QString()).remove(QChar(frParagraphMark)).trimmed());
            report.EMFPages->Pages(i).Page.reset();
        }
        return texts;
    }
    // The objects of a template as "name: text" lines.
    static QStringList TemplateObjects(const QByteArray& bytes)
    {
        // The bytes go through the engine's own loader, so two templates compare by their objects
        // even when their bytes differ.
        TfrReport report;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        report.LoadTemplateFromStream(buffer);
        // The lines of a memo are separated by a bar: an object X with the lines a and b gives "X:
        // a|b". An object without text still gives "X: ", which the test on shared modules looks
        // for.
        QStringList lines;
        for (TfrPage* page : report.Pages.Pages())
            for (TfrView* v : page->Objects())
                lines.append(v->Name + QStringLiteral(": ") + v->Memo.join(u'|'));
        return lines;
    }
    void UseDesigner(ScriptedDesigner::Script script, quint16* restrictions = nullptr)
    {
        // The factory runs later, inside DesignReport, so the script is captured by value. The
        // restrictions pointer is not copied in depth: its target must live until the design run
        // is over.
        frDesignerClass = [script, restrictions](bool) -> TfrReportDesigner* {
            auto* designer = new ScriptedDesigner([script, restrictions](ScriptedDesigner& d) {
                // Taken before the script runs, so the value is what the designer was opened with.
                if (restrictions)
                    *restrictions = d.Restrictions;
                script(d);
            });
            return designer;
        };
    }
    // Chooses `path` in the file dialog (checking its filter) and confirms it.
    static Runs::Driver ChooseFile(const QString& path, QStringList* filters = nullptr)
    {
        // The path is held by value because the driver runs after ChooseFile has returned. The
        // filter list is written through a pointer and must outlive the run.
        return [path, filters](QObject* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return int(MessageBoxes::mrCancel);
            // A native dialog would have no Qt widgets behind it, so selecting a file or reading
            // its name field would not reach what the user sees.
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            if (filters)
                *filters = dialog->nameFilters();
            // selectFile also takes a name that does not exist yet, as the export tests need. The
            // value returned is what confirms the dialog.
            dialog->selectFile(path);
            return int(MessageBoxes::mrOk);
        };
    }
    // A ".frf" file: the text "Città di Forlì" and a text over the dictionary variable Provincia.
    QString MakeFrf(const QString& name)
    {
        // The file is written by the engine itself, so it has the form a real template has. The
        // page holds one fixed text and one that must be evaluated.
        TfrReport report;
        TfrPage* page = report.Pages.Add();
        auto* city = new TfrMemoView;
        city->Name = QStringLiteral("Citta");
        city->SetBounds(40, 40, 400, 20);
        city->Memo = QStringList{QStringLiteral("Città di Forlì")};
        page->Add(city);
        auto* province = new TfrMemoView;
        province->Name = QStringLiteral("Provincia");
        province->SetBounds(40, 80, 400, 20);
        province->Memo = QStringList{QStringLiteral("[Provincia]")};
        page->Add(province);
        report.Dictionary->VariableEntries.SetVariable(QStringLiteral(" Scuola"), QString());
        // The value is an expression, so the quotes belong to it: the dictionary keeps
        // 'Forlì-Cesena' with them, while the preview shows the evaluated text without them.
        report.Dictionary->VariableEntries.SetVariable(QStringLiteral("Provincia"), QStringLiteral("'Forlì-Cesena'"));
        const QString path = m_files.filePath(name);
        report.SaveTemplateToFile(path);
        return path;
    }
    QString FilePath(const QString& name) const { return m_files.filePath(name); }

    // Held by pointer so that TearDown, and the test on shared modules, can choose the moment of
    // its destruction.
    std::unique_ptr<TdmQzRptFR> module;
    QStringList captions;
    QList<QStringList> shownTexts;

private:
    TfrPreviewHook m_previousPreview;
    std::function<TfrReportDesigner*(bool)> m_previousDesigner;
    // The folder and the files made in it are removed when the fixture is destroyed.
    QTemporaryDir m_files;
};

// ---- the road of a report

TEST_F(RptModuleTest, ImportedFilePreviewsAndExportsBackByteExact)
{
    // The accent in the file name is deliberate: it has to survive into the proposed report name,
    // the node and the preview title.
    const QString frf = MakeFrf(QStringLiteral("Pagella città.frf"));
    QFile file(frf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray fileBytes = file.readAll();
    file.close();
    // Each accented letter is a single byte here, E0 for à and EC for ì. In UTF-8 each would take
    // two, so a conversion anywhere on the way would show up in the comparison with the stored
    // blob.
    ASSERT_TRUE(fileBytes.contains(QByteArrayLiteral("Citt\xE0 di Forl\xEC")));  // the template's own bytes

    // Import into Registri: a new template row holding the file's bytes and the dictionary.
    Select(fRegistri, 2);
    Runs runs;
    QStringList filters;
    QString shown;
    // Drivers are used in the order they are queued: the file dialog comes first, then the dialog
    // for the name, which is confirmed with the name it proposes.
    runs.Drive(ChooseFile(frf, &filters));
    runs.Drive(Dialog(QStringLiteral("Report"), std::nullopt, &shown));
    // The 0 stands for no report to replace, so a new row is made in the folder. An existing id in
    // its place leads to a replacement, as a later test shows.
    ASSERT_TRUE(module->ImportFrf(0, fRegistri, tree.get()));
    EXPECT_EQ(filters, QStringList{QStringLiteral("File Report (*.frf)")});
    // The name offered is the file name without its folder and extension.
    EXPECT_EQ(shown, QStringLiteral("Pagella città"));
    QTreeWidgetItem* node = tree->Selected();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("Pagella città"));
    EXPECT_EQ(QzRptNodeKind(node), rkTemplate);
    EXPECT_EQ(QzRptNodeId(node->parent()), fRegistri);
    const int id = QzRptNodeId(node);
    // The blob must equal the file itself. Loading the template and saving it again could give
    // other bytes for the same objects.
    EXPECT_EQ(Blob(QStringLiteral("SELECT bYRptReport FROM TYRpt_RptTemplate WHERE iYRptId = :ID"), id), fileBytes);
    {
        TfrReport check;
        QBuffer dictionary;
        // The dictionary has a column of its own, so it is loaded into an empty report without the
        // template. Finding Provincia there shows that the import filled bYRptVar too.
        dictionary.setData(Blob(QStringLiteral("SELECT bYRptVar FROM TYRpt_RptTemplate WHERE iYRptId = :ID"), id));
        dictionary.open(QIODevice::ReadOnly);
        check.Dictionary->LoadFromStream(dictionary);
        EXPECT_EQ(check.Dictionary->VariableEntries.GetVariable(QStringLiteral("Provincia")).toString(),
                  QStringLiteral("'Forlì-Cesena'"));
    }

    // Preview: built from the row, titled with the report's name.
    ASSERT_TRUE(module->PreviewReport(id, rkTemplate));
    // Stops here if no preview was recorded, since the next lines index the first entry of both
    // lists.
    ASSERT_EQ(captions.size(), 1);
    EXPECT_TRUE(captions[0].endsWith(QStringLiteral(" - Pagella città"))) << captions[0].toStdString();
    EXPECT_EQ(shownTexts[0], (QStringList{"Città di Forlì", "Forlì-Cesena"}));

    // Export to a name without extension: "name.frf", which loads back to the same objects.
    const QString target = FilePath(QStringLiteral("copia"));
    runs.Drive(ChooseFile(target, &filters));
    ASSERT_TRUE(module->ExportFrf(id, rkTemplate));
    EXPECT_EQ(filters, QStringList{QStringLiteral("File Report (*.frf)")});
    // The extension has to be added before the file is written: "copia" must become "copia.frf"
    // and leave no file under the bare name.
    EXPECT_FALSE(QFileInfo::exists(target));
    QFile exported(target + QStringLiteral(".frf"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray exportedBytes = exported.readAll();
    exported.close();
    // Both files are parsed, so names and texts are what is compared. The second check spells out
    // the expected lines, because two empty lists would also be equal.
    EXPECT_EQ(TemplateObjects(exportedBytes), TemplateObjects(fileBytes));
    EXPECT_EQ(TemplateObjects(exportedBytes),
              (QStringList{QStringLiteral("Citta: Città di Forlì"), QStringLiteral("Provincia: [Provincia]")}));
}

// A file that holds no template (empty, cut short, damaged) is refused with the engine's message and stores
// nothing: no row, no dialog for its name.
TEST_F(RptModuleTest, FilesThatHoldNoTemplateAreNotImported)
{
    QFile good(MakeFrf(QStringLiteral("buono.frf")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // A good file is read first so that the cut one is a true beginning of a template, its first
    // 12 bytes. The damaged content is given with its length, 7: one control byte, a space and the
    // five letters.
    const QByteArray bytes = good.readAll();
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {{"vuoto.frf", {}}, {"tagliato.frf", bytes.left(12)}, {"rotto.frf", QByteArray("\x7F rotto", 7)}};
    Select(fRegistri, 2);
    const int rows = Count(QStringLiteral("SELECT COUNT(*) FROM TYRpt_RptTemplate"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = FilePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closing flushes the bytes, so the import reads the whole content and not an empty file.
        file.close();
        // Fresh recorders in each pass, so the counts below stand for one file only.
        Boxes boxes;
        Runs runs;
        // No driver is queued for the name dialog: the file has to be read and refused before a
        // name is asked for.
        runs.Drive(ChooseFile(path, nullptr));
        EXPECT_FALSE(module->ImportFrf(0, fRegistri, tree.get()));
        EXPECT_EQ(runs.Count(), 1);  // the file dialog only
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, QStringLiteral("Formato FRF non supportato"));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TYRpt_RptTemplate")), rows);
    }
}

TEST_F(RptModuleTest, ExportOverAnExistingFileAsksFirst)
{
    const QString target = FilePath(QStringLiteral("esistente.frf"));
    {
        // The block closes the file, so its content is on disk before the first export looks at
        // the target.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("vecchio");
    }
    // No: the dialog comes back, and cancelling it writes nothing.
    {
        Runs runs;
        Boxes boxes;
        // The sequence is file chosen, question answered No, file dialog again and cancelled. That
        // makes two modal runs but one message box, as counted below.
        runs.Drive(ChooseFile(target));
        boxes.Answer(MessageBoxes::mrNo);
        runs.Answer(MessageBoxes::mrCancel);
        EXPECT_FALSE(module->ExportFrf(tElenco, rkTemplate));
        EXPECT_EQ(runs.Count(), 2);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().caption, QStringLiteral("Conferma sostituzione report"));
        EXPECT_EQ(boxes.Last().text, QStringLiteral("sostituire il report già esistente ?"));
        EXPECT_EQ(boxes.Last().icon, MessageBoxes::Icon::Question);
        EXPECT_EQ(boxes.Last().buttons, (QList<int>{MessageBoxes::mrYes, MessageBoxes::mrNo}));
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        // The old content must be intact, so the target may not be opened for writing before the
        // question has been answered.
        EXPECT_EQ(old.readAll(), QByteArrayLiteral("vecchio"));
    }
    // Yes: replaced.
    Runs runs;
    Boxes boxes;
    runs.Drive(ChooseFile(target));
    boxes.Answer(MessageBoxes::mrYes);
    ASSERT_TRUE(module->ExportFrf(tElenco, rkTemplate));
    QFile replaced(target);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    // The stored template has one object, and "vecchio" is gone. Had the new bytes been written
    // over or after the old ones without truncating, the file would not be a plain template.
    EXPECT_EQ(TemplateObjects(replaced.readAll()), QStringList{QStringLiteral("Testo: Elenco")});
}

TEST_F(RptModuleTest, FileDialogsStartInTheDesignersFoldersWithTheReportsName)
{
    QTemporaryDir open, save;
    // The folders live on the designer component, which the modules share, so they are set through
    // the static accessor and not on the module.
    TdmQzRptFR::frDesigner()->OpenDir = open.path();
    TdmQzRptFR::frDesigner()->SaveDir = save.path();
    QStringList seen;
    // One function looks at both dialogs and cancels them, noting "folder|name" for each. The name
    // is read from the field that Qt's own dialog calls fileNameEdit.
    auto look = [&seen](QObject* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            seen.append(dialog->directory().absolutePath() + u'|' +
                        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text());
        return int(MessageBoxes::mrCancel);
    };
    Runs runs;
    runs.Drive(look);
    runs.Drive(look);
    EXPECT_FALSE(module->ExportFrf(tElenco, rkTemplate));
    EXPECT_FALSE(module->ImportFrf(0, fRegistri, tree.get()));
    // Export starts in SaveDir with the report's name filled in, import in OpenDir with an empty
    // name. Both sides go through absolutePath() so that they are written the same way.
    EXPECT_EQ(seen, (QStringList{QDir(save.path()).absolutePath() + QStringLiteral("|Elenco alunni"),
                                 QDir(open.path()).absolutePath() + u'|'}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TYRpt_RptTemplate")), 4);  // a cancelled import adds nothing
}

TEST_F(RptModuleTest, ImportOverASelectedReportAfterConfirmation)
{
    const QString frf = MakeFrf(QStringLiteral("nuova.frf"));
    QFile file(frf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray fileBytes = file.readAll();
    // Kept to show that a refused replacement leaves the row as it was.
    const QByteArray before =
        Blob(QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID"), cPrime);
    Select(cPrime, rkCustom);
    tree->TemplateReadOnly = true;
    {
        Runs runs;
        Boxes boxes;
        // Only the file dialog is expected in this round. Once the question is cancelled, the
        // dialog for the name must not appear.
        runs.Drive(ChooseFile(frf));
        boxes.Answer(MessageBoxes::mrCancel);
        // The first argument is now the id of an existing report, which turns the import into a
        // replacement and brings up the question.
        EXPECT_FALSE(module->ImportFrf(cPrime, fPagelle, tree.get()));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().caption, QStringLiteral("Conferma"));
        EXPECT_EQ(boxes.Last().text, QStringLiteral("Confermare la sostituzione del report già presente ?"));
        EXPECT_EQ(Blob(QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID"), cPrime),
                  before);
    }
    Runs runs;
    Boxes boxes;
    runs.Drive(ChooseFile(frf));
    // The name is confirmed as offered and stays "Pagella classi prime", checked below: a
    // replacement keeps the report's name and does not take "nuova" from the file.
    runs.Drive(Dialog(QStringLiteral("Report"), std::nullopt));
    boxes.Answer(MessageBoxes::mrOk);
    ASSERT_TRUE(module->ImportFrf(cPrime, fPagelle, tree.get()));
    EXPECT_EQ(Blob(QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID"), cPrime), fileBytes);
    EXPECT_EQ(VarToStr(Scalar(QStringLiteral("SELECT sYRpcDesc FROM TYRpc_RptCustom WHERE iYRpcId = :ID"),
                              {{QStringLiteral("ID"), cPrime}})),
              QStringLiteral("Pagella classi prime"));
}

TEST_F(RptModuleTest, CustomReportPreviewsWithItsTemplatesDictionary)
{
    // A custom row stores its layout but no dictionary of its own, so the module has to fetch the
    // dictionary from the template the report refers to before the pages are built.
    ASSERT_TRUE(module->PreviewReport(cPrime, rkCustom));
    ASSERT_EQ(captions.size(), 1);
    EXPECT_TRUE(captions[0].endsWith(QStringLiteral(" - Pagella classi prime")));
    EXPECT_EQ(shownTexts[0], QStringList{QStringLiteral("Prime di Città di Forlì")});
}

// ---- design and save

TEST_F(RptModuleTest, SavingFromTheDesignerWritesOnlyTheReportDesigned)
{
    struct Case {
        const char* name;
        int id, kind;
        quint16 restrictions;
    };
    // The custom report has one restriction more: 9728 is 1536 plus 8192, the bit that closes the
    // dictionary, which belongs to the template and is not to be changed from a custom report.
    const Case cases[] = {
        {"custom report", cPrime, rkCustom, 9728},
        {"template", tTabellone, rkTemplate, 1536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives "template name|custom name" for the pair. COALESCE is needed because joining a
        // text with Null gives Null, which would lose the template's name too when no custom
        // report matches.
        const QString select = QStringLiteral(
            "SELECT TYRpt.sYRptDesc || '|' || COALESCE(TYRpc.sYRpcDesc, '') FROM TYRpt_RptTemplate TYRpt "
            "LEFT JOIN TYRpc_RptCustom TYRpc ON TYRpc.iYRptId = TYRpt.iYRptId AND TYRpc.iYRpcId = %1 "
            "WHERE TYRpt.iYRptId = %2");
        // The template row to watch: the report itself when a template is designed, or tPagella,
        // which the custom report cPrime refers to.
        const int templateId = c.kind == rkCustom ? tPagella : c.id;
        const QByteArray templateBefore =
            Blob(QStringLiteral("SELECT bYRptReport FROM TYRpt_RptTemplate WHERE iYRptId = :ID"), templateId);
        const QByteArray dictionaryBefore =
            Blob(QStringLiteral("SELECT bYRptVar FROM TYRpt_RptTemplate WHERE iYRptId = :ID"), templateId);
        // A custom report that is not being designed. If a save were written without the right id,
        // its contents would change as well.
        const QByteArray otherCustom =
            Blob(QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID"), cAltrove);
        const QString namesBefore = VarToStr(Scalar(select.arg(c.id).arg(templateId)));
        quint16 restrictions = 0;
        UseDesigner(
            [](ScriptedDesigner& d) {
                TfrReport* report = d.Report();
                auto* memo = new TfrMemoView;
                memo->Name = QStringLiteral("Aggiunto");
                memo->SetBounds(40, 200, 200, 20);
                memo->Memo = QStringList{QStringLiteral("Nuovo testo")};
                report->Pages[0]->Add(memo);
                // The dictionary is changed in both cases, although only the template may store
                // it. For the custom report the change has to be dropped on saving.
                report->Dictionary->VariableEntries.SetVariable(QStringLiteral("Aggiunta"), QStringLiteral("1"));
                TfrDsgFileCommands commands = d.Commands();
                EXPECT_TRUE(commands.Save());
            },
            &restrictions);
        ASSERT_TRUE(module->DesignReport(c.id, c.kind));
        EXPECT_EQ(restrictions, c.restrictions);
        // The module still knows which report it had open once the designer has closed, and that
        // id is the one the save was written to.
        EXPECT_EQ(module->CurrentReportId(), c.id);
        EXPECT_EQ(VarToStr(Scalar(select.arg(c.id).arg(templateId))), namesBefore);
        EXPECT_EQ(Blob(QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID"), cAltrove),
                  otherCustom);
        TfrReport stored;
        QBuffer dictionary;
        if (c.kind == rkCustom) {
            // The stored bytes are loaded again, so the added object must have reached the row and
            // not just the report in memory.
            EXPECT_TRUE(TemplateObjects(Blob(QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE "
                                                            "iYRpcId = :ID"),
                                             c.id))
                            .contains(QStringLiteral("Aggiunto: Nuovo testo")));
            // The template and its dictionary stay as they were.
            EXPECT_EQ(Blob(QStringLiteral("SELECT bYRptReport FROM TYRpt_RptTemplate WHERE iYRptId = :ID"),
                           templateId),
                      templateBefore);
            EXPECT_EQ(Blob(QStringLiteral("SELECT bYRptVar FROM TYRpt_RptTemplate WHERE iYRptId = :ID"), templateId),
                      dictionaryBefore);
        } else {
            EXPECT_TRUE(TemplateObjects(Blob(QStringLiteral("SELECT bYRptReport FROM TYRpt_RptTemplate WHERE "
                                                            "iYRptId = :ID"),
                                             c.id))
                            .contains(QStringLiteral("Aggiunto: Nuovo testo")));
            // QBuffer accepts setData only while it is closed, so the bytes are set before the
            // buffer is opened.
            dictionary.setData(
                Blob(QStringLiteral("SELECT bYRptVar FROM TYRpt_RptTemplate WHERE iYRptId = :ID"), c.id));
            dictionary.open(QIODevice::ReadOnly);
            stored.Dictionary->LoadFromStream(dictionary);
            EXPECT_EQ(stored.Dictionary->VariableEntries.GetVariable(QStringLiteral("Aggiunta")).toString(),
                      QStringLiteral("1"));
        }
    }
}

TEST_F(RptModuleTest, SaveAsInTheDesignerIsRefusedAndWritesNothing)
{
    const QByteArray before =
        Blob(QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID"), cPrime);
    Boxes boxes;
    // Starts as true so that the false expected below can only come from SaveAs. If the script
    // never ran, the check would fail.
    bool done = true;
    UseDesigner([&done](ScriptedDesigner& d) {
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("Aggiunto");
        // A change is made first, so a save that slipped through would alter the row and be caught
        // by the last check.
        d.Report()->Pages[0]->Add(memo);
        done = d.Commands().SaveAs();
    });
    // Refusing the save does not make the design run fail: the report was loaded and the designer
    // opened, and that is what the result stands for.
    ASSERT_TRUE(module->DesignReport(cPrime, rkCustom));
    EXPECT_FALSE(done);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Impossibile salvare come nuovo report. Duplicare prima il report"));
    EXPECT_EQ(Blob(QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID"), cPrime), before);
}

TEST_F(RptModuleTest, ReportKindSetsQueriesAndRestrictions)
{
    struct Case {
        int kind;
        quint16 restrictions;
        const char* loadTable;
    };
    const Case cases[] = {
        {rkTemplate, drNoReportNew | drNoReportOpen, "TYRpt_RptTemplate"},
        {rkCustom, drNoReportNew | drNoReportOpen | drNoDictionary, "TYRpc_RptCustom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Cleared so that the bits found afterwards come from this call and are not left over from
        // the previous kind.
        frDesignerRestrictions = 0;
        module->SetReportKind(c.kind);
        EXPECT_EQ(module->ReportKind(), c.kind);
        EXPECT_EQ(frDesignerRestrictions, c.restrictions);
        EXPECT_TRUE(module->qquLoadReport->SQL().contains(QLatin1String(c.loadTable)));
        // Another kind leaves the queries and the restrictions.
        const QString load = module->qquLoadReport->SQL();
        // 2 is the kind of an open folder node, neither of the two report kinds, so there is no
        // query or restriction to choose for it.
        module->SetReportKind(2);
        EXPECT_EQ(module->qquLoadReport->SQL(), load);
        EXPECT_EQ(frDesignerRestrictions, c.restrictions);
    }
    // Ties the plain numbers used in the design test to the named flags: if a flag changes its
    // value, the failure appears here with the reason.
    EXPECT_EQ(1536, drNoReportNew | drNoReportOpen);
    EXPECT_EQ(9728, drNoReportNew | drNoReportOpen | drNoDictionary);
}

// ---- reports that cannot be loaded

TEST_F(RptModuleTest, AReportThatCannotBeLoadedIsNeitherShownNorWritten)
{
    // A template the engine refuses.
    Exec(QStringLiteral("UPDATE TYRpt_RptTemplate SET bYRptReport = :R WHERE iYRptId = :ID"),
         {{QStringLiteral("R"), QByteArray("\x7F rotto", 7)}, {QStringLiteral("ID"), tElenco}});
    // Set by the designer script, so it shows whether a designer was opened at all for a report
    // that failed to load.
    bool designed = false;
    UseDesigner([&designed](ScriptedDesigner&) { designed = true; });
    struct Case {
        const char* name;
        int id;
        bool engineSays;  // the engine shows why
    };
    // A row that does not exist is answered by a plain false. Contents the engine cannot read
    // bring its own error message as well.
    const Case cases[] = {{"no such row", 999, false}, {"damaged template", tElenco, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes boxes;
        Runs runs;
        // LoadReport receives only an id, so the kind, and with it the table to read, has to be
        // set beforehand. The calls after it are given the kind themselves.
        module->SetReportKind(rkTemplate);
        EXPECT_FALSE(module->LoadReport(c.id));
        EXPECT_FALSE(module->PreviewReport(c.id, rkTemplate));
        EXPECT_FALSE(module->DesignReport(c.id, rkTemplate));
        EXPECT_FALSE(module->PrintReport(c.id, rkTemplate));
        EXPECT_FALSE(module->ExportFrf(c.id, rkTemplate));
        EXPECT_TRUE(captions.isEmpty());
        EXPECT_FALSE(designed);
        EXPECT_EQ(runs.Count(), 0);  // no file dialog
        // One message for each of the five calls above: load, preview, design, print and export.
        // Each tries the load again and none reports the same failure twice.
        EXPECT_EQ(boxes.Count(), c.engineSays ? 5 : 0);
        if (c.engineSays) {
            EXPECT_EQ(boxes.Last().icon, MessageBoxes::Icon::Error);
        }
    }
}

// ---- the selection when a report begins

TEST_F(RptModuleTest, CancellingTheSelectionEndsThePreviewSilently)
{
    // The report needs records to choose from; three are enough to tell "all of them" from a
    // single choice.
    connection->ExecuteDirect(
        QStringLiteral("CREATE TABLE TFLT_ALUNNO (N INTEGER NOT NULL PRIMARY KEY, S VARCHAR(30))"));
    for (int n = 1; n <= 3; ++n)
        connection->ExecuteDirect(QStringLiteral("INSERT INTO TFLT_ALUNNO VALUES (%1, 'Alunno %1')").arg(n));
    // The object names matter here. The template refers to its data as text, "dmAlunni.frdAlunni",
    // so the form must be registered and its children must carry exactly these names.
    QObject form;
    form.setObjectName(QStringLiteral("dmAlunni"));
    Screen::AddForm(&form);
    auto* pupils = new TSQLClientDataSet(&form);
    pupils->setObjectName(QStringLiteral("scdAlunni"));
    pupils->SetDBConnection(connection.get());
    pupils->SetCommandText(QStringLiteral("SELECT T.N, T.S FROM TFLT_ALUNNO T ORDER BY T.N"));
    auto* source = new TQzfrDBDataSet(&form);
    source->setObjectName(QStringLiteral("frdAlunni"));
    source->SetDataSet(pupils);
    {
        TfrReport report;
        TfrPage* page = report.Pages.Add();
        auto* band = new TfrBandView;
        band->SetBandType(frbtMasterData);
        band->Name = QStringLiteral("MasterData1");
        band->SetBounds(0, 100, 700, 18);
        // The band takes its records from the dataset wrapper, while the memo below names the
        // query itself and its field N.
        band->FormatText = QStringLiteral("dmAlunni.frdAlunni");
        page->Add(band);
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("Numero");
        // The memo lies within the band, 100 to 116 inside 100 to 118, so it is printed once for
        // every record.
        memo->SetBounds(30, 100, 300, 16);
        memo->Memo = QStringList{QStringLiteral("[dmAlunni.scdAlunni.\"N\"]")};
        page->Add(memo);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        report.SaveTemplateToStream(buffer);
        buffer.close();
        // The contents of an existing template are replaced, so the preview takes the usual way
        // through the store.
        Exec(QStringLiteral("UPDATE TYRpt_RptTemplate SET bYRptReport = :R WHERE iYRptId = :ID"),
             {{QStringLiteral("R"), bytes}, {QStringLiteral("ID"), tElenco}});
    }
    {
        Boxes boxes;
        Runs runs;
        // The selection window appears while the report is being built, so cancelling it has to
        // stop the build. It is a choice of the user, hence no message, no preview and no prepared
        // pages.
        runs.Answer(MessageBoxes::mrCancel);  // Annulla in the selection window
        module->PreviewReport(tElenco, rkTemplate);
        EXPECT_EQ(runs.Classes(), QStringList{QStringLiteral("TfmQzMultiSelect")});
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_TRUE(captions.isEmpty());
        EXPECT_EQ(module->frReport->EMFPages->Count(), 0);
    }
    // OK without a choice prints every record.
    Runs runs;
    runs.Answer(MessageBoxes::mrOk);
    ASSERT_TRUE(module->PreviewReport(tElenco, rkTemplate));
    // The list still has a single entry, so the cancelled round never reached the preview hook.
    ASSERT_EQ(shownTexts.size(), 1);
    EXPECT_EQ(shownTexts[0], (QStringList{"1", "2", "3"}));
    // The form is a local object. It has to leave the list of forms before it is destroyed at the
    // end of the test, or the list would keep a dangling pointer.
    Screen::RemoveForm(&form);
}

// ---- what the modules share

TEST_F(RptModuleTest, ModulesShareOneDesignerAndOneSetOfFilters)
{
    // The tree's report module would be the last one below.
    tree.reset();
    TfrDesigner* designer = TdmQzRptFR::frDesigner();
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(frDesignerComponent, designer);
    auto second = std::make_unique<TdmQzRptFR>();
    second->SetConnection(connection.get());
    second->frReport->ShowProgress = false;
    // Making another module must hand out the component that is already there, not replace it; the
    // comparison is by pointer.
    EXPECT_EQ(TdmQzRptFR::frDesigner(), designer);

    // The filters the export library offers, with this program's settings.
    QStringList classes;
    for (const TfrExportFilterInfo& info : frFilters()) {
        TfrExportFilter* f = info.Filter;
        classes.append(f->ClassName());
        SCOPED_TRACE(f->ClassName().toStdString());
        // PDF must be the default and every other filter must not, so both directions are checked
        // in one comparison.
        EXPECT_EQ(f->Default, qobject_cast<TZezaPDFExport*>(f) != nullptr);
        if (auto* pack = qobject_cast<TZezaExportFilter*>(f)) {
            EXPECT_EQ(pack->Creator, QStringLiteral("Tervalis"));
            // HTML is left out of the image format check and has its own setting below instead,
            // one file for all pages.
            if (!qobject_cast<TZezaHTMLExport*>(f)) {
                EXPECT_EQ(pack->ExportImageFormat, ifJPG);
            }
        }
        if (auto* html = qobject_cast<TZezaHTMLExport*>(f)) {
            EXPECT_FALSE(html->SeparateFilePerPage);
        }
        if (auto* csv = qobject_cast<TfrCSVExport*>(f)) {
            EXPECT_EQ(csv->Delimiter, u';');
        }
        if (auto* picture = qobject_cast<TZezaGraphicExport*>(f)) {
            EXPECT_EQ(picture->ScaleX, 1.0);
            EXPECT_EQ(picture->ScaleY, 1.0);
        }
    }
    // Sorted so that the order in which the filters are registered does not matter to the
    // comparison.
    classes.sort();
    EXPECT_EQ(classes, (QStringList{"TZezaBMPExport", "TZezaEMFExport", "TZezaGIFExport", "TZezaHTMLExport",
                                    "TZezaJPEGExport", "TZezaPDFExport", "TZezaRTFExport", "TZezaWMFExport",
                                    "TfrCSVExport", "TfrTextExport"}));

    // A design run saves through the module that runs it.
    UseDesigner([](ScriptedDesigner& d) {
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("DalSecondo");
        d.Report()->Pages[0]->Add(memo);
        EXPECT_TRUE(d.Commands().Save());
    });
    // The first module is given a current report before the second opens the designer. With one
    // component between them, a save bound to the wrong module would write to tElenco, which the
    // two checks below tell apart.
    ASSERT_TRUE(module->PreviewReport(tElenco, rkTemplate));
    ASSERT_TRUE(second->DesignReport(cRidotto, rkCustom));
    EXPECT_TRUE(TemplateObjects(Blob(QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID"),
                                     cRidotto))
                    .contains(QStringLiteral("DalSecondo: ")));
    EXPECT_FALSE(TemplateObjects(Blob(QStringLiteral("SELECT bYRptReport FROM TYRpt_RptTemplate WHERE iYRptId = :ID"),
                                      tElenco))
                     .contains(QStringLiteral("DalSecondo: ")));
    // The component outlives a single module, so a handler left on it could later call into a
    // module that no longer exists.
    EXPECT_FALSE(designer->OnSaveReport);  // bound for the run only

    // The filters stay offered while a module lives; the last one takes them and the designer away.
    module.reset();
    // All ten names listed above are still offered, since the second module is alive. Destroying
    // the first may not take away what the other one uses.
    EXPECT_EQ(frFilters().size(), 10u);
    EXPECT_EQ(frDesignerComponent, designer);
    // The tree and the first module are already gone, so this is the last user of the shared
    // parts. TearDown resets module once more, which does nothing on an empty pointer.
    second.reset();
    EXPECT_TRUE(frFilters().empty());
    EXPECT_EQ(frDesignerComponent, nullptr);
}

}  // namespace
