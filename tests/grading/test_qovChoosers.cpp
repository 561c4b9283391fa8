// The class and subject chooser, the class chooser and the pupil chooser on a copy of the demo package: columns,
// the subjects following the class moved to with the arrow keys, what OK stores and opens, Cancel, missing and
// empty files, and a failure while OK opens the session. With TERVALIS_SCREENSHOTS naming a folder the subject
// chooser is also saved there as a PNG.
#include "tests/grading/ChooserFixture.h"

#include "framework/QzCPageControl.h"
#include "grading/qovFSelCarClsAlu.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

#include <memory>

#include <gtest/gtest.h>

namespace {

using GradingTest::ChooserFixture;
using GradingTest::Packet;

// The defaulted comparison lets EXPECT_EQ match whole vectors, so a wrong field, title, width,
// order or number of columns fails a test in one line.
struct ColumnLook {
    QString field;
    QString title;
    int width;
    bool operator==(const ColumnLook&) const = default;
};

// Reads the columns from the live grid in index order, so the result is what the frame was really
// set up with. A grid without columns gives an empty vector.
std::vector<ColumnLook> Columns(TfrqovSelRO* frame)
{
    std::vector<ColumnLook> out;
    TDBGridColumns& columns = frame->grFrame->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        out.push_back({columns[i]->FieldName(), columns[i]->Title().Caption(), columns[i]->Width()});
    return out;
}

// Every test starts from its own demo copy with the modules already created. Tests that remove or
// replace a file do so after SetUp but before making the chooser, which works because the choosers
// read the lists when they are made, not when the modules are.
class ChooserTest : public ChooserFixture {
protected:
    void SetUp() override
    {
        ChooserFixture::SetUp();
        CopyDemo();
        CreateModules();
    }

    // Reads the codes from the data set and not from the grid, so it tells which subjects were
    // loaded for the current class.
    QStringList SubjectCodes() { return Column(Dm().scdClsMat_Sel, "iClsSesMatId"); }
    QString CurrentClass() { return Dm().scdClsSes->FieldByName(QStringLiteral("sClsDesc"))->AsString(); }
};

TEST_F(ChooserTest, SubjectChooserShowsClassesAndTheSubjectsOfTheClassMovedTo)
{
    auto d = Make<TfmqovSelCarClsMat>();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Seleziona materia"));
    // The columns are checked before the dialog is shown, so construction alone must set them.
    EXPECT_EQ(Columns(d->frqovSelCls), (std::vector<ColumnLook>{{"sClsDesc", "Classe", 400}}));
    EXPECT_EQ(Columns(d->frqovSelClsMat),
              (std::vector<ColumnLook>{{"sMatLDesc", "Descrizione", 200}, {"sMatSDesc", "Sigla", 150},
                                       {"sMatCodUser", "Cod. min.", 60}}));
    // The lambda works the dialog while Run has it open and ends by clicking a button that closes
    // it. Run then returns the modal result, compared below.
    const int result = Run<TfmqovSelCarClsMat>(d.get(), [&](TfmqovSelCarClsMat* c) {
        // No year or session: the strip is gone in the teacher's program.
        EXPECT_FALSE(c->Panel2->isVisible());
        EXPECT_FALSE(c->cbAns->isVisibleTo(c));
        EXPECT_FALSE(c->cbAnsSesDwg->isVisibleTo(c));
        EXPECT_FALSE(c->frqovSelCls->pcMain->TabBar()->isVisible());
        EXPECT_EQ(Dm().scdClsSes->RecordCount(), 2);
        EXPECT_EQ(CurrentClass(), QStringLiteral("3A"));
        EXPECT_EQ(SubjectCodes(), (QStringList{"3011", "3012", "3013", "3014", "3015", "3016"}));
        c->frqovSelCls->grFrame->setFocus();
        // One key press must move the class and reload its subjects. In the demo data the codes
        // begin with the class session's id: 301 (3A) has 3011 to 3016, 302 (4B) has 3021 to 3026.
        QTest::keyClick(c->frqovSelCls->grFrame, Qt::Key_Down);
        EXPECT_EQ(CurrentClass(), QStringLiteral("4B"));
        EXPECT_EQ(SubjectCodes(), (QStringList{"3021", "3022", "3023", "3024", "3025", "3026"}));
        // Going back up shows that the subject list is replaced on each move and not added to.
        QTest::keyClick(c->frqovSelCls->grFrame, Qt::Key_Up);
        EXPECT_EQ(CurrentClass(), QStringLiteral("3A"));
        EXPECT_EQ(SubjectCodes(), (QStringList{"3011", "3012", "3013", "3014", "3015", "3016"}));
        EXPECT_TRUE(c->buOk->isEnabled());
        Click(c->buCancel);
    });
    EXPECT_EQ(result, int(TfmQzDialog::mrCancel));
    // Cancel opens nothing and leaves the chooser's data sets closed.
    EXPECT_EQ(Dm().ClsSesId, 0);
    EXPECT_EQ(Dm().ClsSesMatId, 0);
    EXPECT_TRUE(Dm().SubjectCaption.isEmpty());
    EXPECT_FALSE(Dm().scdClsSes->Active());
    EXPECT_FALSE(Dm().scdClsMat_Sel->Active());
}

TEST_F(ChooserTest, OkStoresTheChoiceAndOpensTheSessionWithTheSubject)
{
    auto d = Make<TfmqovSelCarClsMat>();
    const int result = Run<TfmqovSelCarClsMat>(d.get(), [&](TfmqovSelCarClsMat* c) {
        // The class has to move first, because that replaces the subject list. Down goes from 3A
        // to 4B, whose list starts at 3021, and the second Down then reaches 3022.
        QTest::keyClick(c->frqovSelCls->grFrame, Qt::Key_Down);
        QTest::keyClick(c->frqovSelClsMat->grFrame, Qt::Key_Down);
        Click(c->buOk);
        // The session's opening closed what the grids show: they follow without a stale row.
        EXPECT_FALSE(c->frqovSelClsMat->grFrame->DataLink().Active());
    });
    EXPECT_EQ(result, int(TfmQzDialog::mrOk));
    EXPECT_EQ(Dm().ClsSesMatId, 3022);
    // These ids come from the class row of 4B and not from the subject, so they show that OK
    // stores both levels of the choice.
    EXPECT_EQ(Dm().ClsSesId, 302);
    EXPECT_EQ(Dm().ClsId, 42);
    EXPECT_EQ(Dm().AnsId, 25);
    EXPECT_EQ(Dm().ViewAnsId, 25);
    EXPECT_EQ(Dm().AnsSesDwgId, 8);
    EXPECT_EQ(Dm().SubjectCaption,
              QStringLiteral("Anno: 2025/2026  Sessione: Primo quadrimestre  Classe: 4B  Materia: Matematica"));
    // The session must hold at least two subjects, not just the chosen one.
    EXPECT_FALSE(Dm().SessionSubjects.Count() <= 1);
}

TEST_F(ChooserTest, MissingFilesShowTheErrorAndDisableOk)
{
    // A missing class file leaves both lists closed. A missing subject file still lets the classes
    // open, and classesShown tells the two apart.
    struct Case {
        const char* missing;
        bool classesShown;
    };
    for (const Case& c : {Case{"ClsSes.xml", false}, Case{"MatCls.xml", true}}) {
        SCOPED_TRACE(c.missing);
        // Copies the demo again in each round to bring back the file removed by the one before.
        // Without it the second round would lack ClsSes.xml too and no classes would show.
        CopyDemo();
        ASSERT_TRUE(QFile::remove(WorkPath(QString::fromLatin1(c.missing))));
        // The recorder has to exist before the chooser is made, since the error appears during
        // construction.
        TestSupport::MessageBoxRecorder boxes;
        auto d = Make<TfmqovSelCarClsMat>();
        // An assertion and not an expectation, because Last() below needs at least one recorded
        // box.
        ASSERT_GE(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text,
                  QStringLiteral("File non trovato: %1\r\rControllare che il percorso di lavoro sia corretto o eseguire "
                                 "l'import dei dati. \r\r")
                      .arg(QString::fromLatin1(c.missing)));
        EXPECT_EQ(boxes.Last().caption, QStringLiteral("Errore"));
        EXPECT_EQ(boxes.Last().buttons, QList<int>{MessageBoxes::mrOk});
        EXPECT_FALSE(d->buOk->isEnabled());
        EXPECT_EQ(Dm().scdClsSes->Active(), c.classesShown);
        EXPECT_FALSE(Dm().scdClsMat_Sel->Active());
        d->close();
    }
}

TEST_F(ChooserTest, SubjectListReadAgainEnablesOk)
{
    // The content is kept before the file is removed, so that the same subjects can be put back
    // while the chooser is open.
    const QByteArray subjects = GradingTest::ReadBytes(WorkPath(QStringLiteral("MatCls.xml")));
    ASSERT_TRUE(QFile::remove(WorkPath(QStringLiteral("MatCls.xml"))));
    TestSupport::MessageBoxRecorder boxes;
    auto d = Make<TfmqovSelCarClsMat>();
    EXPECT_FALSE(d->buOk->isEnabled());
    WriteWorkFile(QStringLiteral("MatCls.xml"), subjects);
    d->show();
    // Putting the file back does nothing by itself. Moving to 4B makes the chooser read the
    // subjects again, and that successful read enables OK.
    QTest::keyClick(d->frqovSelCls->grFrame, Qt::Key_Down);
    EXPECT_TRUE(d->buOk->isEnabled());
    EXPECT_EQ(SubjectCodes(), (QStringList{"3021", "3022", "3023", "3024", "3025", "3026"}));
    d->close();
}

TEST_F(ChooserTest, FailedOpeningIsShownAndTheChooserStaysOnItsRows)
{
    // Both files are needed only when the session opens, so the chooser itself comes up without an
    // error. ClsMat.xml is not the MatCls.xml that feeds the subject list.
    for (const char* missing : {"ClsMat.xml", "ClsAlu.xml"}) {
        SCOPED_TRACE(missing);
        CopyDemo();
        ASSERT_TRUE(QFile::remove(WorkPath(QString::fromLatin1(missing))));
        TestSupport::MessageBoxRecorder boxes;
        auto d = Make<TfmqovSelCarClsMat>();
        const int result = Run<TfmqovSelCarClsMat>(d.get(), [&](TfmqovSelCarClsMat* c) {
            QTest::keyClick(c->frqovSelCls->grFrame, Qt::Key_Down);
            QTest::keyClick(c->frqovSelClsMat->grFrame, Qt::Key_Down);
            Click(c->buOk);
            EXPECT_TRUE(c->isVisible());
            // Exactly one box means that neither making the chooser nor moving in its grids
            // reported anything. Only OK did.
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().icon, MessageBoxes::Icon::Error);
            EXPECT_TRUE(boxes.Last().text.contains(QString::fromLatin1(missing))) << boxes.Last().text.toStdString();
            // Back on the class and subject the teacher had chosen.
            EXPECT_EQ(CurrentClass(), QStringLiteral("4B"));
            // Opening a session closes the chooser's lists, so after a failure they must be open
            // again and placed on the earlier row, 3022, not on the first one, 3021.
            EXPECT_EQ(Dm().scdClsMat_Sel->FieldByName(QStringLiteral("iClsSesMatId"))->AsInteger(), 3022);
            EXPECT_EQ(SubjectCodes(), (QStringList{"3021", "3022", "3023", "3024", "3025", "3026"}));
            Click(c->buCancel);
        });
        EXPECT_EQ(result, int(TfmQzDialog::mrCancel));
    }
}

TEST_F(ChooserTest, EmptyClassListOpensAnEmptySession)
{
    // The packet declares the fields but has no rows, so the file is valid and merely empty,
    // unlike the missing file tested above.
    const QByteArray empty = Packet({"iClsSesId:i4", "iAnsSesDwgId:i4", "iClsId:i4", "sClsDesc:string", "iAnsId:i4",
                                     "sAnnoScol:string", "sSesDesc:string", "iAcsId:i4", "iAcsAnnoCorso:i4",
                                     "iSfiId:i4"},
                                    {});
    WriteWorkFile(QStringLiteral("ClsSes.xml"), empty);
    auto d = Make<TfmqovSelCarClsMat>();
    const int result = Run<TfmqovSelCarClsMat>(d.get(), [&](TfmqovSelCarClsMat* c) {
        EXPECT_EQ(Dm().scdClsSes->RecordCount(), 0);
        // With no class row there is nothing to read subjects for, so that set stays closed. This
        // is not an error, and OK stays enabled.
        EXPECT_FALSE(Dm().scdClsMat_Sel->Active());
        EXPECT_TRUE(c->buOk->isEnabled());
        Click(c->buOk);
    });
    EXPECT_EQ(result, int(TfmQzDialog::mrOk));
    // Without a current row every stored id is 0 and the session opens without pupils.
    EXPECT_EQ(Dm().ClsSesMatId, 0);
    EXPECT_EQ(Dm().AnsId, 0);
    EXPECT_EQ(Dm().AnsSesDwgId, 0);
    EXPECT_EQ(Dm().ClsSesId, 0);
    EXPECT_EQ(Dm().Pupils.Count(), 0);
}

TEST_F(ChooserTest, ClassChooserClearsTheSubjectAndOpensTheClass)
{
    // A subject id is planted first, so that the 0 checked next proves that making the chooser
    // clears it, before OK is clicked.
    Dm().ClsSesMatId = 3012;
    auto d = Make<TfmQovSelCarCls>();
    EXPECT_EQ(Dm().ClsSesMatId, 0);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Seleziona Classe"));
    EXPECT_EQ(Columns(d->frqovSelCls), (std::vector<ColumnLook>{{"sClsDesc", "Classe", 400}}));
    const int result = Run<TfmQovSelCarCls>(d.get(), [&](TfmQovSelCarCls* c) {
        EXPECT_FALSE(c->cbAns->isVisible());
        EXPECT_FALSE(c->cbAnsSesDwg->isVisible());
        QTest::keyClick(c->frqovSelCls->grFrame, Qt::Key_Down);
        Click(c->buOk);
    });
    EXPECT_EQ(result, int(TfmQzDialog::mrOk));
    EXPECT_EQ(Dm().ClsSesId, 302);
    // The caption ends with the class, without the subject part that the subject chooser adds.
    EXPECT_EQ(Dm().ClassCaption, QStringLiteral("Anno: 2025/2026  Sessione: Primo quadrimestre  Classe: 4B"));
    EXPECT_FALSE(Dm().scdClsSes->Active());
}

TEST_F(ChooserTest, PupilChooserInTheTeachersProgramShowsOnlyPupilsAndNeverOpensThem)
{
    auto d = Make<TfmQovSelCarClsAlu>();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Seleziona alunno"));
    EXPECT_EQ(Columns(d->frqovSelClsAlu),
              (std::vector<ColumnLook>{{"sAnaCognome", "Cognome", 200}, {"sAnaNome", "Nome", 200}}));
    d->show();
    QApplication::processEvents();
    EXPECT_FALSE(d->frqovSelCls->isVisible());
    EXPECT_FALSE(d->Panel2->isVisible());
    EXPECT_TRUE(d->frqovSelClsAlu->isVisible());
    EXPECT_TRUE(d->buOk->isEnabled());
    // The key is sent to the class grid although it is hidden, because a class move is what could
    // load pupils. The pupil set must stay closed even then.
    QTest::keyClick(d->frqovSelCls->grFrame, Qt::Key_Down);
    EXPECT_FALSE(Dm().scdClsAlu->Active());
    d->close();
    EXPECT_FALSE(Dm().scdClsAlu->Active());
}

TEST_F(ChooserTest, PupilChooserInScrutinioReadsThePupilsAndOpensTheChosenOne)
{
    // Replaces the modules from SetUp with those of the other program. There the pupils are read
    // as soon as the chooser is made.
    CreateModules(QStringLiteral("Scrutinio"));
    auto d = Make<TfmQovSelCarClsAlu>();
    EXPECT_TRUE(Dm().scdClsAlu->Active());
    const int result = Run<TfmQovSelCarClsAlu>(d.get(), [&](TfmQovSelCarClsAlu* c) {
        EXPECT_FALSE(c->frqovSelCls->isVisible());
        // The class grid is hidden, so the class stays on the first row, 301, while Down moves to
        // the second pupil, 2002.
        QTest::keyClick(c->frqovSelClsAlu->grFrame, Qt::Key_Down);
        Click(c->buOk);
    });
    EXPECT_EQ(result, int(TfmQzDialog::mrOk));
    EXPECT_EQ(Dm().SitId, 2002);
    EXPECT_EQ(Dm().AnaId, 1002);
    EXPECT_EQ(Dm().PstId, 71);
    EXPECT_EQ(Dm().ClsSesId, 301);
    EXPECT_EQ(Dm().PupilName, QStringLiteral("Barbieri Luca"));
    EXPECT_FALSE(Dm().scdClsAlu->Active());
}

TEST_F(ChooserTest, KindsSetTheColumnsAndAnUnknownKindClearsThem)
{
    auto frame = std::make_unique<TfrqovSelRO>();
    frame->xdsMain->SetDataSet(Dm().scdClsSes);
    Dm().scdClsSes->Open();
    // The frame is linked to the class set, yet this kind gives the three subject columns: the
    // columns follow the kind, not the fields of the data set.
    frame->SetKind(QStringLiteral("ClsMat"));
    EXPECT_EQ(Columns(frame.get()).size(), 3u);
    // An unknown kind is still stored and returned by Kind(), but leaves no columns. The known
    // kind set afterwards must fill them again.
    frame->SetKind(QStringLiteral("Altro"));
    EXPECT_TRUE(Columns(frame.get()).empty());
    EXPECT_EQ(frame->Kind(), QStringLiteral("Altro"));
    frame->SetKind(QStringLiteral("ClsSes"));
    EXPECT_EQ(Columns(frame.get()), (std::vector<ColumnLook>{{"sClsDesc", "Classe", 400}}));
    // The frame goes first, so that it is no longer linked to the data set when that closes.
    frame.reset();
    Dm().scdClsSes->Close();
}

TEST_F(ChooserTest, Screenshot)
{
    auto d = Make<TfmqovSelCarClsMat>();
    d->show();
    QApplication::processEvents();
    d->frqovSelCls->grFrame->setFocus();
    QApplication::processEvents();
    const QImage image = d->grab().toImage();
    // grab() returns device pixels, so this size holds at a device pixel ratio of 1.
    EXPECT_EQ(image.size(), QSize(482, 409));
    // An unset variable gives an empty string. The size is then still checked, but no file is
    // written.
    const QString folder = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("seleziona_materia.png"))));
    }
    d->close();
}

}  // namespace
