// The designer's file commands without a window: the save prompt's answers, new and new from a template, opening
// templates, dictionaries and damaged files, saving in the four formats, failed saves, and the designer
// component's load and save handlers standing for a program that keeps its templates elsewhere.
#include "report/designer/core/FR_DsgFile.h"

#include "platform/MessageBox.h"
#include "report/designer/core/FR_DsgSettings.h"
#include "report/designer/core/FR_DsgStart.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_Pars.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The name a report carries before it has a file. It has to match the wording the commands use
// themselves: the prompt text, the proposed name in the save dialog and the name left after a new
// report are all compared with it.
const QString kUntitled = QStringLiteral("Senza titolo");

// The designer as the commands see it: its name, flags and undo, and dialogs answered from the test.
class FakeHost : public TfrDsgFileHost {
public:
    explicit FakeHost(TfrReport& r) : report(r) {}
    TfrReport* Report() override { return &report; }
    QString FileName() override { return fileName; }
    void SetFileName(const QString& name) override { fileName = name; }
    // Written straight to the report, so a test can read report->Modified without caring whether
    // the commands went through the host or set the flag directly.
    void SetModified(bool value) override { report.Modified = value; }
    void ClearUndo() override { undoSteps = 0; }
    void SelectPage(int index) override { selected = index; }
    void SetPainting(bool on) override { painting = on; }
    // An empty openAnswer stands for a cancelled dialog. The call is counted and its filter and
    // folder kept before that check, so a test can tell a cancelled dialog from one that was never
    // opened; name and index change only on a confirmed answer.
    bool OpenDialog(const QString& filter, const QString& dir, QString& name, int& index) override
    {
        ++openAsked;
        lastFilter = filter;
        lastDir = dir;
        if (openAnswer.isEmpty())
            return false;
        name = openAnswer;
        index = openIndex;
        return true;
    }
    // Works like OpenDialog, but name arrives holding the commands' proposal. It is copied to
    // proposed before the answer overwrites it, otherwise a test could not see what the user would
    // have been offered.
    bool SaveDialog(const QString& filter, const QString& dir, QString& name, int& index) override
    {
        ++saveAsked;
        lastFilter = filter;
        lastDir = dir;
        proposed = name;
        if (saveAnswer.isEmpty())
            return false;
        name = saveAnswer;
        index = saveIndex;
        return true;
    }
    // Unlike the two file dialogs, this one overwrites name even when it reports a cancel, so a
    // caller may rely on the return value alone.
    bool ChooseTemplate(QString& name) override
    {
        ++templateAsked;
        name = templateAnswer;
        return !templateAnswer.isEmpty();
    }
    // With describe off this acts as a cancelled description dialog and leaves both outputs alone.
    // Otherwise it gives two lines and a real 2 by 2 bitmap, so that a template read back can be
    // checked for a picture that is not empty.
    bool DescribeTemplate(QStringList& description, TfrPicture& picture) override
    {
        if (!describe)
            return false;
        description = {QStringLiteral("Scheda dei voti"), QStringLiteral("per classe")};
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        picture.SetData(frikBitmap, bytes);
        return true;
    }

    TfrReport& report;
    // The starting values are chosen to differ from what a successful command leaves behind: undo
    // goes from 3 to 0 and the selected page from -1 to 0. An unchanged 3 therefore proves that
    // undo was not cleared.
    QString fileName = kUntitled;
    int undoSteps = 3;
    int selected = -1;
    bool painting = true;
    int openAsked = 0, saveAsked = 0, templateAsked = 0;
    QString openAnswer, saveAnswer, templateAnswer, lastFilter, lastDir, proposed;
    // Filter positions count from 1, in the order of the filter string: for opening, 1 is a
    // template and 2 a dictionary; for saving, 1 to 4 are frf, fr3, frt and frd.
    int openIndex = 1, saveIndex = 1;
    bool describe = true;
};

class DsgFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The engine and the designer core start before the first report is built, and the
        // restrictions are zeroed because they are global and would otherwise carry over from
        // another test.
        frEngineStart();
        frDesignerCoreStart();
        frDesignerRestrictions = 0;
        report = std::make_unique<TfrReport>();
        frActiveReport = report.get();
        Fill(*report, QStringLiteral("Voti"), QStringLiteral("Titolo"));
        host = std::make_unique<FakeHost>(*report);
        // The responder reads answer at the moment a box is shown, not when it is installed. A
        // test can therefore change answer between two commands and get a different reply from the
        // same responder.
        boxes = std::make_unique<MessageBoxes::ScopedResponder>([this](const MessageBoxes::Request& r) {
            asked.append(r.text);
            return answer;
        });
    }
    void TearDown() override
    {
        // The order matters: the responder's lambda captures this fixture and the host holds a
        // reference to the report, so both go before the report does. The engine stops last, when
        // no report of the fixture is left.
        boxes.reset();
        host.reset();
        component.reset();
        report.reset();
        frDesignerRestrictions = 0;
        frDesignerCoreStop();
        frClearRegistries();
        frEngineStop();
    }
    // One page with one text; the comment and a dictionary variable tell reports apart.
    static void Fill(TfrReport& r, const QString& pageName, const QString& text)
    {
        // Fill leaves frActiveReport pointing at r. A caller that fills a local report must set it
        // back to the fixture's report before the local one is destroyed, or the global would
        // point at a dead object.
        frActiveReport = &r;
        r.Clear();
        TfrPage* page = r.Pages.Add();
        page->Name = pageName;
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("Memo1");
        memo->Memo = QStringList{text};
        page->Add(memo);
        // For the page name Voti this gives the comment "Voti comment" and, on the next line, the
        // variable VarVoti. ExpectUntouched looks for exactly these two, so the three places have
        // to change together.
        r.ReportComment = pageName + QStringLiteral(" comment");
        r.Dictionary->VariableEntries.SetVariable(QStringLiteral("Var") + pageName, QStringLiteral("1"));
    }
    // Saves a separate one-page report under the temporary folder and returns its full path. The
    // fixture's report is made active again before the local one goes out of scope, so the test
    // can run commands straight away.
    QString Write(const QString& name, const QString& pageName)
    {
        TfrReport other;
        Fill(other, pageName, QStringLiteral("Altro"));
        const QString path = dir.filePath(name);
        other.SaveTemplateToFile(path);
        frActiveReport = report.get();
        return path;
    }
    QString WriteBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and does not
        // compile in a function that returns a string. The file is closed by its destructor on
        // return, so the bytes are on disk before the caller opens the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Gives an empty string for a report without pages, so a comparison fails with a readable
    // message instead of indexing an empty list.
    QString PageName() const { return report->Pages.Count() ? report->Pages[0]->Name : QString(); }
    // Checks page, comment, dictionary and undo count, the parts that a half-finished load would
    // disturb. The file name and the Modified flag are left to the caller, since their expected
    // values differ from test to test.
    void ExpectUntouched()
    {
        EXPECT_EQ(PageName(), QStringLiteral("Voti"));
        EXPECT_EQ(report->ReportComment, QStringLiteral("Voti comment"));
        EXPECT_GE(report->Dictionary->VariableEntries.IndexOf(QStringLiteral("VarVoti")), 0);
        EXPECT_EQ(host->undoSteps, 3);
    }
    QTemporaryDir dir;
    std::unique_ptr<TfrReport> report;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<TfrDesigner> component;
    std::unique_ptr<MessageBoxes::ScopedResponder> boxes;
    QStringList asked;
    // No is the default, so a test that marks its report modified gets past the prompt without
    // saving unless it says otherwise.
    int answer = MessageBoxes::mrNo;
};

// ---- new and the save prompt -----------------------------------------------------------------------------------

struct PromptCase {
    const char* what;
    bool modified;
    int answer;
    bool saveDialogConfirmed;
    bool cleared;   // the new report replaced the old one
    // How many questions and save dialogs the command must show. The counts are exact, so a second
    // prompt for the same command fails the case as surely as a missing one.
    int prompts;
    int saveDialogs;
};

class DsgFilePromptTest : public DsgFileTest, public testing::WithParamInterface<PromptCase> {};

// Each case runs NewReport once on the same filled report and follows one of two outcomes: either
// everything is replaced and reset, or nothing has moved and the report is still modified.
TEST_P(DsgFilePromptTest, NewReportAfterThePrompt)
{
    const PromptCase& c = GetParam();
    report->Modified = c.modified;
    answer = c.answer;
    // When the case does not confirm the dialog, saveAnswer stays empty and FakeHost reports a
    // cancel. That is how the last case answers Yes to the prompt and still keeps its report.
    if (c.saveDialogConfirmed)
        host->saveAnswer = dir.filePath(QStringLiteral("salvato.frf"));
    TfrDsgFileCommands commands(*host);
    EXPECT_EQ(commands.NewReport(), c.cleared);
    EXPECT_EQ(asked.size(), c.prompts);
    if (c.prompts) {
        EXPECT_EQ(asked.first(), QStringLiteral("Salva modifiche a Senza titolo?"));
    }
    EXPECT_EQ(host->saveAsked, c.saveDialogs);
    // The name is untitled again even in the case that has just saved to salvato.frf: that file
    // belongs to the old report, and a later Save must not write the new one over it.
    if (c.cleared) {
        ASSERT_EQ(report->Pages.Count(), 1);
        EXPECT_EQ(PageName(), QStringLiteral("Page1"));
        EXPECT_TRUE(report->Pages[0]->Objects().isEmpty());
        EXPECT_EQ(report->Dictionary->VariableEntries.Count(), 0);
        EXPECT_EQ(host->fileName, kUntitled);
        EXPECT_FALSE(report->Modified);
        EXPECT_EQ(host->undoSteps, 0);
        EXPECT_EQ(host->selected, 0);
    } else {
        ExpectUntouched();
        EXPECT_TRUE(report->Modified);
    }
    if (c.saveDialogConfirmed) {
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("salvato.frf"))));
    }
}

// The unmodified case carries Cancel as its answer on purpose: if a prompt did appear, the command
// would stop and the case would fail. The two Yes cases differ only in whether the save dialog is
// confirmed.
INSTANTIATE_TEST_SUITE_P(
    Answers, DsgFilePromptTest,
    testing::Values(PromptCase{"unmodified asks nothing", false, MessageBoxes::mrCancel, false, true, 0, 0},
                    PromptCase{"no goes on", true, MessageBoxes::mrNo, false, true, 1, 0},
                    PromptCase{"cancel stops", true, MessageBoxes::mrCancel, false, false, 1, 0},
                    PromptCase{"yes saves first", true, MessageBoxes::mrYes, true, true, 1, 1},
                    PromptCase{"yes with the save dialog cancelled stops", true, MessageBoxes::mrYes, false, false,
                               1, 1}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the spaces
        // are dropped: "no goes on" becomes "nogoeson". The cast is needed because isalnum is
        // undefined for negative char values. Two descriptions must not shrink to the same name.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

// One restriction flag closes both ways to a new report. The count of template choosers shows that
// the refusal comes before any dialog.
TEST_F(DsgFileTest, NewReportRefusedByItsRestriction)
{
    frDesignerRestrictions = drNoReportNew;
    TfrDsgFileCommands commands(*host);
    EXPECT_FALSE(commands.NewReport());
    EXPECT_FALSE(commands.NewFromTemplate());
    EXPECT_EQ(host->templateAsked, 0);
    ExpectUntouched();
}

// ---- new from a template --------------------------------------------------------------------------------------

TEST_F(DsgFileTest, NewFromATemplateAsksFirstAndKeepsTheFlag)
{
    component = std::make_unique<TfrDesigner>();
    component->TemplateDir = dir.path();
    {
        // The template is written inside its own scope, so the helper report is gone before the
        // commands run; the active report is set back while it still exists.
        TfrReport other;
        Fill(other, QStringLiteral("Modello"), QStringLiteral("M"));
        other.SaveTemplateWithDescription(dir.filePath(QStringLiteral("scheda.frt")), {QStringLiteral("d")},
                                          TfrPicture());
        frActiveReport = report.get();
    }
    host->fileName = dir.filePath(QStringLiteral("voti.frf"));
    host->templateAnswer = dir.filePath(QStringLiteral("scheda.frt"));
    report->Modified = true;

    // Cancel at the prompt: the template chooser never opens.
    answer = MessageBoxes::mrCancel;
    TfrDsgFileCommands commands(*host);
    EXPECT_FALSE(commands.NewFromTemplate());
    // The question names the file without its folder, although the host holds the full path. The
    // list comparison also proves that just one question was asked.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Salva modifiche a voti.frf?")});
    EXPECT_EQ(host->templateAsked, 0);
    EXPECT_EQ(frTemplateDir, dir.path());
    ExpectUntouched();

    // The same commands object goes on after the cancel. With No the template replaces the page,
    // but the name returns to untitled and Modified stays true, so the new content counts as
    // unsaved.
    answer = MessageBoxes::mrNo;
    EXPECT_TRUE(commands.NewFromTemplate());
    EXPECT_EQ(PageName(), QStringLiteral("Modello"));
    EXPECT_EQ(host->fileName, kUntitled);
    EXPECT_EQ(host->undoSteps, 0);
    EXPECT_EQ(host->selected, 0);
    EXPECT_TRUE(report->Modified);
}

TEST_F(DsgFileTest, ADamagedTemplateLeavesTheReportItsNameAndUndo)
{
    host->fileName = dir.filePath(QStringLiteral("voti.frf"));
    // The length is given because the literal contains a zero byte; without it QByteArray would
    // stop there and the file would be shorter than intended.
    host->templateAnswer = WriteBytes(QStringLiteral("rotto.frt"), QByteArray("\x01\x00\x05", 3));
    // The report keeps its own FileName beside the host's. Both are set to the same path so that
    // the checks below notice if the failed load leaves the template's name in either.
    report->FileName = host->fileName;
    TfrDsgFileCommands commands(*host);
    EXPECT_FALSE(commands.NewFromTemplate());
    ExpectUntouched();
    EXPECT_EQ(host->fileName, dir.filePath(QStringLiteral("voti.frf")));
    EXPECT_EQ(report->FileName, host->fileName);
    EXPECT_FALSE(report->Modified);

    // The second way to fail: here the file cannot be opened at all, while above it opens but its
    // content cannot be read. Both must end with the old report in place.
    host->templateAnswer = dir.filePath(QStringLiteral("assente.frt"));
    EXPECT_FALSE(commands.NewFromTemplate());
    ExpectUntouched();
    EXPECT_FALSE(report->LastErrorText.isEmpty());
}

// ---- open ------------------------------------------------------------------------------------------------------

TEST_F(DsgFileTest, OpenATemplate)
{
    component = std::make_unique<TfrDesigner>();
    component->OpenDir = dir.path();
    host->openAnswer = Write(QStringLiteral("pagella.frf"), QStringLiteral("Pagella"));
    TfrDsgFileCommands commands(*host);
    EXPECT_TRUE(commands.Open());
    // The texts and patterns alternate, separated by bars, and the dialog's index counts the
    // pairs. Changing their order would change which format an index selects.
    EXPECT_EQ(host->lastFilter,
              QStringLiteral("File ZuvaDaduri (*.frf)|*.frf|ZuvaDaduri dictionary (*.frd)|*.frd"));
    EXPECT_EQ(host->lastDir, dir.path());
    EXPECT_EQ(PageName(), QStringLiteral("Pagella"));
    EXPECT_EQ(host->fileName, host->openAnswer);
    EXPECT_FALSE(report->Modified);
    EXPECT_EQ(host->undoSteps, 0);
    EXPECT_EQ(host->selected, 0);
    EXPECT_TRUE(host->painting);
}

TEST_F(DsgFileTest, OpenADictionaryMarksTheReportModified)
{
    TfrReport other;
    Fill(other, QStringLiteral("Altro"), QStringLiteral("x"));
    other.Dictionary->SaveToFile(dir.filePath(QStringLiteral("voci.frd")));
    frActiveReport = report.get();
    host->openAnswer = dir.filePath(QStringLiteral("voci.frd"));
    // Index 2 selects the dictionary format. Open then returns false although the file was read:
    // its result says whether a new report was opened, and here the pages, name and undo steps all
    // stay.
    host->openIndex = 2;
    TfrDsgFileCommands commands(*host);
    EXPECT_FALSE(commands.Open());
    EXPECT_GE(report->Dictionary->VariableEntries.IndexOf(QStringLiteral("VarAltro")), 0);
    // VarVoti is gone, so the loaded dictionary replaces the old one and is not merged into it.
    EXPECT_EQ(report->Dictionary->VariableEntries.IndexOf(QStringLiteral("VarVoti")), -1);
    EXPECT_EQ(PageName(), QStringLiteral("Voti"));
    EXPECT_EQ(host->fileName, kUntitled);
    EXPECT_EQ(host->undoSteps, 3);
    // Closing must ask: the dictionary exists nowhere else.
    EXPECT_TRUE(report->Modified);
}

// One unreadable file and the filter it is opened under. Leaving message null drops the check of
// the exact wording, but the test still requires some error text.
struct DamagedCase {
    const char* what;
    QByteArray bytes;
    int filterIndex;
    const char* message = nullptr;  // the message shown, when the engine's own
};

class DsgFileDamagedTest : public DsgFileTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DsgFileDamagedTest, LeavesTheReportAsItWas)
{
    const DamagedCase& c = GetParam();
    host->fileName = dir.filePath(QStringLiteral("voti.frf"));
    // The extension .bin belongs to neither format, so the name gives no hint and the filter index
    // of the case is what tells a template from a dictionary.
    host->openAnswer = WriteBytes(QStringLiteral("rotto.bin"), c.bytes);
    host->openIndex = c.filterIndex;
    // Taken before the failed open and compared after it. Checking names alone would miss objects
    // rebuilt under new IDs, which the undo steps could no longer find.
    const int id = report->Pages[0]->Objects().first()->ObjectId;
    TfrDsgFileCommands commands(*host);
    EXPECT_FALSE(commands.Open());
    ExpectUntouched();
    // The objects read back keep their IDs: the designer's undo steps find them.
    EXPECT_EQ(report->Pages[0]->Objects().first()->ObjectId, id);
    if (c.message) {
        EXPECT_EQ(report->LastErrorText, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(host->fileName, dir.filePath(QStringLiteral("voti.frf")));
    EXPECT_FALSE(report->Modified);
    EXPECT_TRUE(host->painting);
    EXPECT_FALSE(report->LastErrorText.isEmpty());
    // A later save writes the report the user still sees, not an empty one.
    report->Modified = true;
    // The host still has voti.frf as its name, so Save writes there without asking. Loading that
    // file into a second report shows what really reached the disk.
    EXPECT_TRUE(commands.Save());
    TfrReport back;
    ASSERT_TRUE(back.LoadTemplateFromFile(host->fileName));
    ASSERT_EQ(back.Pages.Count(), 1);
    EXPECT_EQ(back.Pages[0]->Name, QStringLiteral("Voti"));
}

// Lengths are passed explicitly because several literals contain zero bytes. The dictionary case
// gives no message and is opened with filter 2; the other three go through the template filter and
// share one wording.
INSTANTIATE_TEST_SUITE_P(
    Files, DsgFileDamagedTest,
    testing::Values(DamagedCase{"EmptyFile", QByteArray(), 1, "Formato FRF non supportato"},
                    DamagedCase{"TruncatedTemplate", QByteArray("\x19\x01\x00\x00", 4), 1,
                                "Formato FRF non supportato"},
                    DamagedCase{"NewerVersion", QByteArray("\x7f\x00", 2), 1, "Formato FRF non supportato"},
                    DamagedCase{"DamagedDictionary", QByteArray("\x05\xff\xff\xff\x7f", 5), 2}),
    [](const auto& info) { return std::string(info.param.what); });

// An add-in class the program does not have: the engine names it, keeps what it read, and the designer shows that.
class DsgProbeView : public TfrView {
public:
    // Has to equal the name used at registration and in the expected message.
    QString ClassName() const override { return QStringLiteral("TfrDsgProbeView"); }
    void Draw(TCanvas&) override {}
};

TEST_F(DsgFileTest, AfterTheMissingComponentMessageTheOpenedTemplateIsShown)
{
    // The class is registered only while the file is written. It is unregistered again before the
    // open, which turns a valid file into one that names an unknown component.
    frRegisterAddInObject(QStringLiteral("TfrDsgProbeView"), [] { return static_cast<TfrView*>(new DsgProbeView); },
                          QImage(), QString());
    TfrReport other;
    Fill(other, QStringLiteral("Pagella"), QStringLiteral("Altro"));
    TfrView* probe = frCreateObjectByType(gtAddIn, QStringLiteral("TfrDsgProbeView"));
    probe->Name = QStringLiteral("Probe1");
    other.Pages[0]->Add(probe);
    const QString path = dir.filePath(QStringLiteral("pagella.frf"));
    other.SaveTemplateToFile(path);
    frActiveReport = report.get();
    frUnregisterAddInObject(QStringLiteral("TfrDsgProbeView"));

    host->openAnswer = path;
    TfrDsgFileCommands commands(*host);
    // Open succeeds although LastErrorText is filled, so error text alone does not mean that a
    // load failed. The unknown object is dropped and the memo stays, which is why one object is
    // expected.
    EXPECT_TRUE(commands.Open());
    EXPECT_TRUE(report->LastErrorText.startsWith(QStringLiteral("Report contains the following non-plugged "
                                                                "components:\rTfrDsgProbeView\r")));
    EXPECT_EQ(PageName(), QStringLiteral("Pagella"));
    ASSERT_EQ(report->Pages[0]->Objects().size(), 1);
    EXPECT_EQ(report->Pages[0]->Objects().first()->Name, QStringLiteral("Memo1"));
    EXPECT_EQ(host->fileName, path);
    EXPECT_EQ(host->undoSteps, 0);
    EXPECT_EQ(host->selected, 0);
    EXPECT_FALSE(report->Modified);
}

TEST_F(DsgFileTest, OpenRefusedAndCancelled)
{
    // The answer is valid from the start, so the first refusal can only come from the restriction.
    // It is cleared afterwards to turn the second attempt into a cancelled dialog; openAsked goes
    // from 0 to 1 between the two.
    host->openAnswer = Write(QStringLiteral("pagella.frf"), QStringLiteral("Pagella"));
    frDesignerRestrictions = drNoReportOpen;
    TfrDsgFileCommands commands(*host);
    EXPECT_FALSE(commands.Open());
    EXPECT_EQ(host->openAsked, 0);
    frDesignerRestrictions = 0;
    host->openAnswer.clear();
    EXPECT_FALSE(commands.Open());
    EXPECT_EQ(host->openAsked, 1);
    ExpectUntouched();
    EXPECT_EQ(host->fileName, kUntitled);
}

// ---- save and save as -----------------------------------------------------------------------------------------

TEST_F(DsgFileTest, SaveOfAnUntitledReportAsksForAName)
{
    component = std::make_unique<TfrDesigner>();
    component->SaveDir = dir.path();
    report->Modified = true;
    // The answer ends in .txt while the filter index is 1, the frf format. The expected name is
    // nuovo.frf, so the chosen filter decides the extension and the typed one is replaced.
    host->saveAnswer = dir.filePath(QStringLiteral("nuovo.txt"));
    TfrDsgFileCommands commands(*host);
    EXPECT_TRUE(commands.Save());
    EXPECT_EQ(host->saveAsked, 1);
    EXPECT_EQ(host->proposed, kUntitled);
    EXPECT_EQ(host->lastDir, dir.path());
    EXPECT_EQ(host->lastFilter, QStringLiteral("File ZuvaDaduri (*.frf)|*.frf|File ZuvaDaduri3 (*.fr3)|*.fr3|"
                                               "Modello ZuvaDaduri (*.frt)|*.frt|"
                                               "ZuvaDaduri dictionary (*.frd)|*.frd"));
    EXPECT_EQ(host->fileName, dir.filePath(QStringLiteral("nuovo.frf")));
    EXPECT_FALSE(report->Modified);
    TfrReport back;
    ASSERT_TRUE(back.LoadTemplateFromFile(host->fileName));
    EXPECT_EQ(back.Pages[0]->Name, QStringLiteral("Voti"));
}

// Describes one choice in the save dialog and its effects. The name and the Modified flag are
// listed separately because they do not go together: a confirmed template clears the flag without
// renaming the report.
struct SaveAsCase {
    const char* what;
    int filterIndex;
    bool describe;
    const char* written;    // the file that must exist afterwards
    bool renamed;           // the designer's name becomes that file
    bool modifiedAfter;
};

class DsgFileSaveAsTest : public DsgFileTest, public testing::WithParamInterface<SaveAsCase> {};

// The typed name has no extension, so each format must add its own. A dictionary or a template
// never becomes the report's file name here, and a dictionary also leaves the report modified,
// since its pages were not saved.
TEST_P(DsgFileSaveAsTest, FourFormats)
{
    const SaveAsCase& c = GetParam();
    report->Modified = true;
    host->fileName = dir.filePath(QStringLiteral("voti.frf"));
    host->saveAnswer = dir.filePath(QStringLiteral("copia"));
    host->saveIndex = c.filterIndex;
    host->describe = c.describe;
    TfrDsgFileCommands commands(*host);
    commands.SaveAs();
    const QString written = dir.filePath(QString::fromLatin1(c.written));
    // The describe flag doubles as the expectation that a file exists: the only case with it off
    // is the template whose description was cancelled, and that one must write nothing.
    EXPECT_EQ(QFile::exists(written), c.describe);
    EXPECT_EQ(host->fileName, c.renamed ? written : dir.filePath(QStringLiteral("voti.frf")));
    EXPECT_EQ(report->Modified, c.modifiedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DsgFileSaveAsTest,
    testing::Values(SaveAsCase{"Binary", 1, true, "copia.frf", true, false},
                    SaveAsCase{"Xml", 2, true, "copia.fr3", true, false},
                    SaveAsCase{"TemplateConfirmed", 3, true, "copia.frt", false, false},
                    SaveAsCase{"TemplateCancelled", 3, false, "copia.frt", false, true},
                    SaveAsCase{"Dictionary", 4, true, "copia.frd", false, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DsgFileTest, ATemplateGoesToTheTemplateFolderWithItsDescription)
{
    component = std::make_unique<TfrDesigner>();
    QDir(dir.path()).mkdir(QStringLiteral("modelli"));
    component->TemplateDir = dir.filePath(QStringLiteral("modelli"));
    // The folder altrove is never created. Only scheda.frt is kept from this path and the template
    // folder supplies the rest, so the save would fail if the typed folder were used.
    host->saveAnswer = dir.filePath(QStringLiteral("altrove/scheda.frt"));
    host->saveIndex = 3;
    TfrDsgFileCommands commands(*host);
    EXPECT_TRUE(commands.SaveAs());
    const QString path = dir.filePath(QStringLiteral("modelli/scheda.frt"));
    ASSERT_TRUE(QFile::exists(path));
    TfrReport back;
    QStringList description;
    TfrPicture picture;
    back.LoadTemplateWithDescription(path, description, false, picture);
    EXPECT_EQ(description, (QStringList{QStringLiteral("Scheda dei voti"), QStringLiteral("per classe")}));
    EXPECT_FALSE(picture.Data().isEmpty());
    EXPECT_EQ(host->fileName, kUntitled);
}

TEST_F(DsgFileTest, SaveAfterSaveAsXmlWritesXmlAgain)
{
    report->Modified = true;
    host->saveAnswer = dir.filePath(QStringLiteral("voti.fr3"));
    host->saveIndex = 2;
    TfrDsgFileCommands commands(*host);
    ASSERT_TRUE(commands.SaveAs());
    // The file from SaveAs is removed first, so whatever is read below must have been written by
    // Save. Its opening characters then tell XML from the binary format.
    QFile::remove(host->fileName);
    report->Modified = true;
    EXPECT_TRUE(commands.Save());
    QFile file(dir.filePath(QStringLiteral("voti.fr3")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().trimmed().startsWith("<?xml"));
    EXPECT_FALSE(report->Modified);
}

TEST_F(DsgFileTest, AFailedSaveIsShownAndLeavesTheReportModified)
{
    report->Modified = true;
    // The folder manca does not exist, so the write fails. The report already has a name, which
    // keeps the save dialog out of the way.
    host->fileName = dir.filePath(QStringLiteral("manca/voti.frf"));
    TfrDsgFileCommands commands(*host);
    EXPECT_FALSE(commands.Save());
    EXPECT_TRUE(report->Modified);
    // One Italian sentence: the file the user saves and the system's reason in words.
    const QString said = QStringLiteral("Impossibile salvare il file \"%1\": la cartella non esiste.").arg(host->fileName);
    EXPECT_EQ(report->LastErrorText, said);
    // A close that asked to save first stops too.
    answer = MessageBoxes::mrYes;
    EXPECT_FALSE(commands.AskSave());
    EXPECT_TRUE(report->Modified);
}

// ---- the component's handlers: templates kept in memory ---------------------------------------------------------

class DsgFileHandlersTest : public DsgFileTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it starts the engine and creates the report that the
        // lines below make active again.
        DsgFileTest::SetUp();
        component = std::make_unique<TfrDesigner>();
        {
            TfrReport other;
            Fill(other, QStringLiteral("Archivio"), QStringLiteral("a"));
            QBuffer buffer(&store);
            buffer.open(QIODevice::WriteOnly);
            other.SaveTemplateToStream(buffer);
            frActiveReport = report.get();
        }
        // Stands for a program that loads from its own store: it fills the report it is given,
        // supplies the name to show and sets opened. Loads are counted so a test can prove that
        // the handler was never reached.
        component->OnLoadReport = [this](TfrReport* r, QString& name, bool& opened) {
            ++loads;
            QBuffer buffer(&store);
            buffer.open(QIODevice::ReadOnly);
            r->LoadTemplateFromStream(buffer);
            name = QStringLiteral("Archivio");
            opened = true;
        };
        // Logs every call before deciding, so refused ones appear too, with " as" added for a Save
        // As. Success leaves saved untouched, so the commands must pass it in as true; only a
        // refusal writes to it.
        component->OnSaveReport = [this](TfrReport* r, QString& name, bool saveAs, bool& saved) {
            saves.append(name + (saveAs ? QStringLiteral(" as") : QString()));
            if (saveAs || refuse) {
                saved = false;
                return;
            }
            // QBuffer opened with WriteOnly does not cut off old content. Without this clear, a
            // shorter report would leave the tail of the previous one in the store.
            store.clear();
            QBuffer buffer(&store);
            buffer.open(QIODevice::WriteOnly);
            r->SaveTemplateToStream(buffer);
        };
    }
    QByteArray store;
    int loads = 0;
    QStringList saves;
    bool refuse = false;
};

TEST_F(DsgFileHandlersTest, OpenAndSaveThroughTheHandlers)
{
    TfrDsgFileCommands commands(*host);
    ASSERT_TRUE(commands.Open());
    EXPECT_EQ(host->openAsked, 0);
    EXPECT_EQ(PageName(), QStringLiteral("Archivio"));
    EXPECT_EQ(host->fileName, QStringLiteral("Archivio"));

    // A changed page name makes the second version differ from the stored one, so reading the
    // store back proves that Save wrote the current report.
    report->Pages[0]->Name = QStringLiteral("Cambiata");
    report->Modified = true;
    EXPECT_TRUE(commands.Save());
    EXPECT_FALSE(report->Modified);
    EXPECT_EQ(saves, QStringList{QStringLiteral("Archivio")});
    TfrReport back;
    QBuffer buffer(&store);
    buffer.open(QIODevice::ReadOnly);
    back.LoadTemplateFromStream(buffer);
    frActiveReport = report.get();
    EXPECT_EQ(back.Pages[0]->Name, QStringLiteral("Cambiata"));
}

TEST_F(DsgFileHandlersTest, ARefusingHandlerLeavesTheReportModified)
{
    // A name other than untitled, so Save has no need to ask for one. The handler refuses both
    // calls and the save dialog count stays at 0: a refusal does not fall back to writing a file.
    host->fileName = QStringLiteral("Archivio");
    report->Modified = true;
    refuse = true;
    TfrDsgFileCommands commands(*host);
    EXPECT_FALSE(commands.Save());
    EXPECT_FALSE(commands.SaveAs());
    EXPECT_TRUE(report->Modified);
    EXPECT_EQ(host->fileName, QStringLiteral("Archivio"));
    EXPECT_EQ(host->saveAsked, 0);
    // Yes at the prompt with a refusing handler: the command stops.
    answer = MessageBoxes::mrYes;
    EXPECT_FALSE(commands.AskSave());
}

TEST_F(DsgFileHandlersTest, RestrictionsOfReportManagement)
{
    // The two values differ by the single bit 0x2000. The dictionary command is available only
    // without it; saving works and opening or starting a report is refused under both.
    for (const quint16 bits : {quint16(0x0600), quint16(0x2600)}) {
        SCOPED_TRACE(bits);
        frDesignerRestrictions = bits;
        host->fileName = QStringLiteral("Archivio");
        report->Modified = true;
        TfrDsgFileCommands commands(*host);
        EXPECT_FALSE(commands.NewReport());
        EXPECT_FALSE(commands.NewFromTemplate());
        EXPECT_FALSE(commands.Open());
        EXPECT_EQ(loads, 0);
        EXPECT_EQ(PageName(), QStringLiteral("Voti"));
        EXPECT_TRUE(commands.Save());
        EXPECT_FALSE(report->Modified);
        // False because the handler turns down every Save As, not because of the restriction. The
        // log below shows that the call did reach the handler.
        EXPECT_FALSE(commands.SaveAs());
        EXPECT_TRUE(frDsgCommandAvailable(dcSave, true, bits, false));
        EXPECT_FALSE(frDsgCommandAvailable(dcOpen, true, bits, false));
        EXPECT_FALSE(frDsgCommandAvailable(dcNewReport, true, bits, false));
        EXPECT_EQ(frDsgCommandAvailable(dcDictionary, true, bits, false), bits == 0x0600);
    }
    // Two passes with two calls each give four entries, Save before Save As. A command stopped by
    // the restrictions would be missing here.
    EXPECT_EQ(saves, (QStringList{QStringLiteral("Archivio"), QStringLiteral("Archivio as"),
                                  QStringLiteral("Archivio"), QStringLiteral("Archivio as")}));
}

}  // namespace
