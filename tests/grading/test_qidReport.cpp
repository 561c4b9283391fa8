// The report data module over small packets and templates written in the test: its components and dictionary,
// the variables, the template found without regard to case, the missing or unreadable template printing nothing,
// and the detail data sets following pupils and components.
#include "GradingFixture.h"

#include "grading/qidMReport.h"
#include "grading/qovMDataSets.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBSet.h"

#include <QTemporaryDir>

#include <memory>

namespace {

using GradingTest::Packet;
using GradingTest::WriteBytes;

// The whole box text is compared with this, carriage returns included, after %1 has taken the
// template's name: a missing note sheet gives "File non trovato: Note.frf" followed by the rest.
const char* const QidReportkMissing =
    "File non trovato: %1\r\rControllare che il percorso di lavoro sia corretto o eseguire l'import dei dati. \r\r";

// Runs the data module against a temporary folder with both engine hooks replaced, so a print ends
// in counters instead of a window. The module's own message boxes land in `boxes` and the engine's
// messages in `engineMessages`, which lets a test tell who reported a problem.
class QidReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        frEngineStart();
        // The hooks are global and the lambdas below capture this fixture, so the old ones are
        // kept and put back in TearDown; left in place they would point to a destroyed object.
        m_savedHook = frPreviewHook;
        m_savedUserHook = frUserHook;
        frUserHook.Message = [this](const MessageBoxes::Request& r) {
            engineMessages.append(r.text);
            return int(MessageBoxes::mrOk);
        };
        frPreviewHook.Show = [this](TfrReport& report, const QString&) {
            ++shown;
            shownPages = report.EMFPages->Count();
        };
        // QTemporaryDir::path() has no closing separator. The slash is added because file names
        // the module builds from WorkDir are compared with Path().
        dm = std::make_unique<TdmqidReport>();
        dm->WorkDir = m_dir.path() + u'/';
    }
    void TearDown() override
    {
        // The module goes while the engine is still running and the hooks are still set; the
        // registries and the engine follow last.
        dm.reset();
        frPreviewHook = m_savedHook;
        frUserHook = m_savedUserHook;
        frClearRegistries();
        frEngineStop();
    }
    void Write(const QString& name, const QByteArray& bytes) { WriteBytes(m_dir.filePath(name), bytes); }
    // A template of one empty page saved under `name`.
    void WriteTemplate(const QString& name)
    {
        // The report dies at the end of this function, so the module can get the template from the
        // saved file alone. Its single page is what makes shownPages 1 in the tests.
        TfrReport report;
        report.Pages.Add();
        report.SaveTemplateToFile(m_dir.filePath(name));
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Held by pointer so that a test can destroy the module early; the reset in TearDown then does
    // nothing.
    std::unique_ptr<TdmqidReport> dm;
    TestSupport::MessageBoxRecorder boxes;
    QStringList engineMessages;
    int shown = 0;
    // Starts at -1 so that "no preview" differs from a preview of zero pages.
    int shownPages = -1;

private:
    QTemporaryDir m_dir;
    TfrPreviewHook m_savedHook;
    TfrUserHook m_savedUserHook;
};

TEST_F(QidReportTest, ComponentsAndTheDictionaryOffersOnlyTheModulesDataSets)
{
    EXPECT_EQ(dmqidReport(), dm.get());
    EXPECT_EQ(dm->objectName(), QStringLiteral("dmqidReport"));
    // Looked up as child objects by name, because a null result here means a component lost its
    // name or its owner.
    for (const char* name : {"frReport1", "scdClsAlu", "frdClsAlu", "scdClsMatCmp", "frdClsMatCmp", "scdDeb", "frdDeb",
                             "scdClsSes", "scdClsDwg", "scdVot", "scdVtp", "scdTas", "scdAss", "scdNot"})
        EXPECT_NE(dm->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(dm->frdClsAlu->DataSet(), dm->scdClsAlu);
    EXPECT_EQ(dm->frdDeb->DataSet(), dm->scdDeb);
    EXPECT_EQ(dm->frReport1->parent(), dm.get());
    TfrDataDictionary* d = dm->frReport1->Dictionary;
    // The closing star covers a whole module or form: dmqovDataSets.scdClsAlu falls under the
    // second pattern and is disabled, while dmqidReport.frdClsAlu matches none of the three and
    // stays on offer.
    EXPECT_EQ(d->DisabledDataSetNames, (QStringList{QStringLiteral("dmqidDataSets*"),
                                                    QStringLiteral("dmqovDataSets*"), QStringLiteral("fmqidPrint*")}));
    EXPECT_FALSE(d->IsDatasetEnabled(QStringLiteral("dmqovDataSets.scdClsAlu")));
    EXPECT_FALSE(d->IsDatasetEnabled(QStringLiteral("fmqidPrint.scdCls")));
    EXPECT_TRUE(d->IsDatasetEnabled(QStringLiteral("dmqidReport.frdClsAlu")));
    // Destroying the module must also clear the two global accessors, or later callers would get a
    // pointer to freed memory.
    dm.reset();
    EXPECT_EQ(dmqidReport(), nullptr);
    EXPECT_EQ(qidReportContext(), nullptr);
}

TEST_F(QidReportTest, DocumentDateAndOtherNamesLeftToTheEngine)
{
    dm->DataDoc = QStringLiteral("05/03/2026");
    // The value starts as "0", so finding the date in it proves the handler wrote it. The second
    // call uses an unknown name, and its "x" must come back untouched.
    QVariant v = QStringLiteral("0");
    dm->frReport1GetValue(QStringLiteral("DataDoc"), v);
    EXPECT_EQ(v.toString(), QStringLiteral("05/03/2026"));
    v = QStringLiteral("x");
    dm->frReport1GetValue(QStringLiteral("Altro"), v);
    EXPECT_EQ(v.toString(), QStringLiteral("x"));
}

TEST_F(QidReportTest, TemplateFoundIgnoringCaseAndAMissingOnePrintsNothing)
{
    WriteTemplate(QStringLiteral("VOTI.FRF"));
    dm->PrintVot = true;
    EXPECT_TRUE(dm->Print(31));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownPages, 1);
    EXPECT_EQ(boxes.Count(), 0);
    // Print leaves the class in ClassId and narrows the pupils to it: 31 becomes "iClsId = 31". No
    // pupils file is written in this test, so the print also succeeds without one.
    EXPECT_EQ(dm->ClassId, 31);
    EXPECT_EQ(dm->scdClsAlu->Filter(), QStringLiteral("iClsId = 31"));
    EXPECT_EQ(dm->scdClsAlu->FileName(), Path(QStringLiteral("ClsAlu.xml")));

    // The note sheet's template is missing: the grade sheet printed before is not printed again.
    dm->PrintVot = false;
    dm->PrintNot = true;
    EXPECT_FALSE(dm->Print(31));
    // Still the count of the first print, so no preview followed the failed one.
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QString::fromLatin1(QidReportkMissing).arg(QStringLiteral("Note.frf")));
    // The report is left without pages, so the grade sheet loaded earlier cannot be shown in place
    // of the missing one.
    EXPECT_EQ(dm->frReport1->Pages.Count(), 0);
}

TEST_F(QidReportTest, UnreadableTemplateShowsTheEnginesMessageAndNoEmptyPage)
{
    // A good print comes first so that the report already holds a page when the bad file is
    // loaded; the failure must not show that page again.
    WriteTemplate(QStringLiteral("Voti.frf"));
    dm->PrintVot = true;
    ASSERT_TRUE(dm->Print(31));
    // 14 is the length of the text, which leaves its closing zero byte out of the file.
    Write(QStringLiteral("Debiti.frf"), QByteArray("non un modello", 14));
    dm->PrintVot = false;
    dm->PrintDeb = true;
    EXPECT_FALSE(dm->Print(31));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(boxes.Count(), 0);  // not the missing file's box
    EXPECT_EQ(engineMessages.size(), 1);
}

TEST_F(QidReportTest, DetailSetsFollowPupilAndComponent)
{
    // Two pupils of class 31. Their iSitId values, 2001 and 2002, are what the grade rows below
    // are matched on.
    Write(QStringLiteral("ClsAlu.xml"), Packet({QStringLiteral("iClsId:i4"), QStringLiteral("iSitId:i4"),
                                                QStringLiteral("iAnaId:i4")},
                                               {{"31", "2001", "7001"}, {"31", "2002", "7002"}}));
    Write(QStringLiteral("ClsMat.xml"), Packet({QStringLiteral("iClsId:i4"), QStringLiteral("iClsSesMatId:i4"),
                                                QStringLiteral("iCmpScaId:i4"), QStringLiteral("iCmpScaTass:i4")},
                                               {{"31", "3011", "201", "0"}}));
    Write(QStringLiteral("ClsVot.xml"),
          Packet({QStringLiteral("iSitId:i4"), QStringLiteral("iClsSesMatId:i4"), QStringLiteral("iCmpScaId:i4"),
                  QStringLiteral("sValSDesc:string"), QStringLiteral("sValLDesc:string")},
                 {{"2001", "3011", "201", "6\u00BD", "Sei e mezzo"}, {"2002", "3011", "201", "4", "Quattro"}}));
    // Makes scdVot the set that follows the cursor; scdVtp belongs to another kind and has to stay
    // closed.
    dm->PrintVot = true;
    // The detail sets are just given their files here. The module opens them itself when the
    // component's scroll handler runs, so the test does not call Open on them.
    dm->scdVot->SetFileName(Path(QStringLiteral("ClsVot.xml")));
    dm->scdVot->SetFiltered(true);
    dm->scdAss->SetFileName(Path(QStringLiteral("ClsAss.xml")));  // missing: stays closed
    dm->scdNot->SetFileName(Path(QStringLiteral("clsnot.xml")));
    dm->scdClsMatCmp->SetFileName(Path(QStringLiteral("ClsMat.xml")));

    // Pupils not yet open: a component move builds no filter on an empty id.
    dm->scdClsMatCmp->Open();
    EXPECT_FALSE(dm->scdVot->Active());
    EXPECT_FALSE(dm->scdAss->Active());

    dm->scdClsAlu->SetFileName(Path(QStringLiteral("clsalu.XML")));  // found ignoring case
    dm->scdClsAlu->Open();
    // Opening the pupils does not move the component set, so its handler is called directly. It
    // joins the current pupil and the current component into one filter.
    dm->scdClsMatCmpAfterScroll();
    ASSERT_TRUE(dm->scdVot->Active());
    EXPECT_EQ(dm->scdVot->Filter(), QStringLiteral("iSitId = 2001 AND iClsSesMatId = 3011 AND iCmpScaId = 201"));
    EXPECT_EQ(dm->scdVot->FieldByName(QStringLiteral("sValSDesc"))->AsString(), QStringLiteral("6\u00BD"));
    EXPECT_FALSE(dm->scdAss->Active());
    EXPECT_FALSE(dm->scdNot->Active());
    EXPECT_FALSE(dm->scdVtp->Active());  // not the chosen kind

    // On pupil 2002 the filter must be rebuilt, giving "4"; an old filter would still give 2001's
    // grade.
    dm->scdClsAlu->Next();
    dm->scdClsMatCmpAfterScroll();
    EXPECT_EQ(dm->scdVot->FieldByName(QStringLiteral("sValSDesc"))->AsString(), QStringLiteral("4"));

    // The grades file rewritten between two moves (another program saved it): the next move reads it again.
    Write(QStringLiteral("ClsVot.xml"),
          Packet({QStringLiteral("iSitId:i4"), QStringLiteral("iClsSesMatId:i4"), QStringLiteral("iCmpScaId:i4"),
                  QStringLiteral("sValSDesc:string"), QStringLiteral("sValLDesc:string")},
                 {{"2001", "3011", "201", "7", "Sette"}, {"2002", "3011", "201", "5-", "Cinque meno"}}));
    // Back on pupil 2001, whose row now says 7. A set still holding the rows read earlier would
    // answer 6½.
    dm->scdClsAlu->First();
    dm->scdClsMatCmpAfterScroll();
    EXPECT_EQ(dm->scdVot->FieldByName(QStringLiteral("sValSDesc"))->AsString(), QStringLiteral("7"));
    dm->scdClsAlu->Next();
    dm->scdClsMatCmpAfterScroll();
    EXPECT_EQ(dm->scdVot->FieldByName(QStringLiteral("sValSDesc"))->AsString(), QStringLiteral("5-"));
    // A pupil without a grade of the component: no row, not the last one shown.
    dm->scdClsMatCmp->Close();
    Write(QStringLiteral("ClsMat.xml"), Packet({QStringLiteral("iClsId:i4"), QStringLiteral("iClsSesMatId:i4"),
                                                QStringLiteral("iCmpScaId:i4"), QStringLiteral("iCmpScaTass:i4")},
                                               {{"31", "3011", "202", "0"}}));
    // Opened without calling the handler by hand, so opening alone has to refresh the grades. The
    // component is now 202, and both grade rows are for 201.
    dm->scdClsMatCmp->Open();
    // Open but empty means the file was read and has no matching row, which differs from the
    // closed state a missing file leaves.
    EXPECT_TRUE(dm->scdVot->Active());
    EXPECT_TRUE(dm->scdVot->IsEmpty());
}

}  // namespace
