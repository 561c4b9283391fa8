// The entry-window commands with stand-in entry windows registered under the windows' class names: the checks
// before a window opens as one table, the calls after it opens, the single-pupil window's tab as a table, and the
// open window settling its unsaved changes before a new choice.
#include "tests/grading/ChooserFixture.h"

#include "framework/QzCAtt.h"
#include "framework/QzUConfig.h"
#include "framework/QzFVuota.h"
#include "framework/QzUFormClasses.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovUEntryWindow.h"

#include <QFile>
#include <QPointer>

#include <optional>

#include <gtest/gtest.h>

namespace {

using GradingTest::ChooserFixture;

// An entry window as the commands see it: it sets and clears its open flag as the real windows do and records
// the calls it gets.
class StandIn : public QWidget, public TfmQzVuota, public IqovEntryWindow {
public:
    // Each subclass passes the pointer to its own flag in the activations module, so this one base
    // can stand for all four windows. The flag goes up on construction and down on destruction,
    // and both ends tolerate a missing activations module.
    StandIn(bool TdmqovActivations::*flag) : QWidget(), TfmQzVuota(this, nullptr), m_flag(flag)
    {
        if (TdmqovActivations* act = dmqovActivations())
            act->*m_flag = true;
    }
    ~StandIn() override
    {
        if (TdmqovActivations* act = dmqovActivations())
            act->*m_flag = false;
    }
    void OpenTabs() override { ++openTabs; }
    void OpenFrame() override { ++openFrame; }
    int ActiveTabKind() const override { return activeKind; }
    void SelectTab(TqovSingleTab tab) override { selected = tab; }
    // Counts every call, whatever the answer, and drops the unsaved mark only when the answer is
    // true. A test sets settleAnswer to false to play a teacher who cancels.
    bool SettleChanges() override
    {
        ++settles;
        if (settleAnswer)
            unsaved = false;
        return settleAnswer;
    }

    int openTabs = 0;
    int openFrame = 0;
    // The default -1 matches no tab, so a window left as it is gives the single-pupil window
    // nothing to follow.
    int activeKind = -1;
    // Empty until SelectTab is called, which lets a test tell "no tab was chosen" from a call with
    // some value.
    std::optional<TqovSingleTab> selected;
    int settles = 0;
    bool settleAnswer = true;
    bool unsaved = false;

private:
    bool TdmqovActivations::*m_flag;
};

// One class per entry window, named as the window, so that a command finds its own window again.
class TfmqovCarCls : public StandIn {
    Q_OBJECT
public:
    TfmqovCarCls() : StandIn(&TdmqovActivations::ClassWindowOpen) {}
};
class TfmqovCarSng : public StandIn {
    Q_OBJECT
public:
    TfmqovCarSng() : StandIn(&TdmqovActivations::SingleWindowOpen) {}
};
class TfmqovCarMat : public StandIn {
    Q_OBJECT
public:
    TfmqovCarMat() : StandIn(&TdmqovActivations::SubjectWindowOpen) {}
};
class TfmqovCarDeb : public StandIn {
    Q_OBJECT
public:
    TfmqovCarDeb() : StandIn(&TdmqovActivations::DebtsWindowOpen) {}
};

// Each instantiation has the same plain function type, returning the base pointer, so Register can
// take the maker of any of the four classes as an ordinary function pointer.
template <class T>
StandIn* MakeStandIn()
{
    return new T;
}

class CommandTest : public ChooserFixture {
protected:
    void SetUp() override
    {
        ChooserFixture::SetUp();
        CopyDemo();
        CreateModules();
        QzClearClasses();
        Register("TfmqovCarCls", &MakeStandIn<TfmqovCarCls>);
        Register("TfmqovCarSng", &MakeStandIn<TfmqovCarSng>);
        Register("TfmqovCarMat", &MakeStandIn<TfmqovCarMat>);
        Register("TfmqovCarDeb", &MakeStandIn<TfmqovCarDeb>);
    }
    void TearDown() override
    {
        // Tests may have deleted some windows themselves; their QPointer is then null and deleting
        // it does nothing. This loop comes before the base TearDown because the destructors look
        // up the activations module to lower their flags.
        for (const QPointer<StandIn>& w : made)
            delete w.data();
        // The registered makers hold a pointer to this fixture, so they must not outlive it.
        QzClearClasses();
        ChooserFixture::TearDown();
    }

    void Register(const char* name, StandIn* (*make)())
    {
        QzRegisterClass(QString::fromLatin1(name), [this, make](QObject*) {
            StandIn* w = make();
            made.append(w);
            return w;
        });
    }

    // A stand-in window opened beside the command (its flag set), as if an earlier command had opened it.
    StandIn* OpenBeside(bool TdmqovActivations::*flag, QPointer<QWidget> TdmqovActivations::*ref)
    {
        // The class is picked from the flag alone, and a flag that is none of the first three
        // gives the debts window. The caller must pass the ref that belongs to the same window, as
        // nothing here compares the two.
        StandIn* w = flag == &TdmqovActivations::ClassWindowOpen    ? MakeStandIn<TfmqovCarCls>()
                     : flag == &TdmqovActivations::SingleWindowOpen ? MakeStandIn<TfmqovCarSng>()
                     : flag == &TdmqovActivations::SubjectWindowOpen ? MakeStandIn<TfmqovCarMat>()
                                                                     : MakeStandIn<TfmqovCarDeb>();
        made.append(w);
        Act().*ref = w;
        return w;
    }

    // Finds the command by object name among the children of the activations module. An unknown
    // name gives null, which the callers other than CommandsAsDeclared dereference without a
    // check.
    TQzAttForm* Command(const QString& name) { return Act().findChild<TQzAttForm*>(name); }

    // Entries stay in the list, as null pointers, after their window is deleted. The difference
    // between two sizes therefore counts the windows created in between, not those still alive.
    QList<QPointer<StandIn>> made;
};

// %1 is the kind of entry being refused and %2 the kind already open, so the order of the two
// arguments matters: arg("materia", "singolo") refuses materia because singolo is open.
const QString kExclusion = QStringLiteral(
    "Impossibile attivare il caricamento per %1.\r\rE' già stato attivato il caricamento per %2.\r\rChiudere la "
    "finestra di caricamento attuale per proseguire.");

TEST_F(CommandTest, CommandsAsDeclared)
{
    struct Case {
        const char* name;
        const char* caption;
        const char* form;
    };
    const Case cases[] = {{"xafCarCls", "Caricamento per classe", "TfmqovCarCls"},
                          {"xafCarSng", "Caricamento per singolo", "TfmqovCarSng"},
                          {"xafCarMat", "Caricamento per materia", "TfmqovCarMat"},
                          {"xafCarDeb", "Caricamento debiti", "TfmqovCarDeb"}};
    for (const Case& c : cases) {
        TQzAttForm* command = Command(QString::fromLatin1(c.name));
        // Asserted rather than expected, because the lines below dereference the command.
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_EQ(command->Caption(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(command->ClasseForm(), QString::fromLatin1(c.form)) << c.name;
        EXPECT_EQ(command->Order(), 0);
        EXPECT_EQ(command->ImageIndex(), -1);
        EXPECT_EQ(command->HelpContext(), -1);
        EXPECT_FALSE(command->ModalForm());
        EXPECT_FALSE(command->MultipleInstance());
    }
}

TEST_F(CommandTest, ChecksBeforeTheWindowOpens)
{
    // One bit per window, so a case can have several open: Cls | Sng is 3 and opens both the class
    // and the single-pupil window.
    enum Open { None = 0, Cls = 1, Sng = 2, Mat = 4, Deb = 8 };
    struct Box {
        QString text;
        const char* caption;
    };
    struct Case {
        const char* name;
        const char* command;
        const char* mode;
        int open;
        bool noWorkDir = false;
        bool noClsDeb = false;
        bool fromFrame = false;
        std::optional<QString> ansId;     // QZUP_AnsId; none: never set
        std::optional<QString> sessionId;  // QURP_AnsSesDwgId
        // The expected message boxes in the order they are shown; empty when the command must pass
        // its checks silently.
        std::vector<Box> boxes;
        const char* chooser = nullptr;     // the chooser run (cancelled), none when refused before it
    };
    const QString noFolder = QStringLiteral("Impossibile proseguire!\r\rPercorso di lavoro non impostato.\r\rImpostarlo "
                                            "da \"Utilità - Percorso di lavoro\".\r\r");
    const QString noDebts =
        QStringLiteral("Impossibile proseguire!\r\rUtente non abilitato al caricamento dei debiti.\r\r");
    const QString noYear = QStringLiteral(
        "Non è stato selezionato l'anno scolastico di lavoro.\r\rSelezionarlo in Utilità e Parametri - Parametri.\r"
        "Voce: \"Parametri applicazione\", \"Anno scolastico di lavoro\".");
    const QString noSession = QStringLiteral(
        "Non è stata selezionata la sessione scolastica di lavoro.\r\rSelezionarla in Utilità e Parametri - "
        "Parametri.\rVoce: \"Parametri applicazione\", \"Sessione di lavoro\".");
    // Several rows fix the order of the checks by breaking two at once. "debiti, no folder" also
    // lacks ClsDeb.xml, yet only the folder is reported; "materia beside both" names singolo, not
    // classe; with neither year nor session set, only the year is reported. The blank and " 0 "
    // values show that spaces around a value do not make it count as set. The debts command is not
    // held back by an open subject window.
    const Case cases[] = {
        {"materia, no folder", "xafCarMat", "Docente", None, true, false, false, {}, {}, {{noFolder, "Avviso"}}},
        {"debiti, no folder", "xafCarDeb", "Docente", None, true, true, false, {}, {}, {{noFolder, "Avviso"}}},
        {"materia, chooser", "xafCarMat", "Docente", None, false, false, false, {}, {}, {}, "TfmqovSelCarClsMat"},
        {"materia beside singolo", "xafCarMat", "Docente", Sng, false, false, false, {}, {},
         {{kExclusion.arg("materia", "singolo"), "Avviso"}}},
        {"materia beside classe", "xafCarMat", "Docente", Cls, false, false, false, {}, {},
         {{kExclusion.arg("materia", "classe"), "Avviso"}}},
        {"materia beside both", "xafCarMat", "Docente", Cls | Sng, false, false, false, {}, {},
         {{kExclusion.arg("materia", "singolo"), "Avviso"}}},
        {"materia again", "xafCarMat", "Docente", Mat, false, false, false, {}, {}, {}, "TfmqovSelCarClsMat"},
        {"classe beside singolo", "xafCarCls", "Docente", Sng, false, false, false, {}, {},
         {{kExclusion.arg("classe", "singolo"), "Avviso"}}},
        {"classe beside materia", "xafCarCls", "Docente", Mat, false, false, false, {}, {},
         {{kExclusion.arg("classe", "materia"), "Avviso"}}},
        {"classe, chooser", "xafCarCls", "Docente", None, false, false, false, {}, {}, {}, "TfmQovSelCarCls"},
        {"singolo beside classe", "xafCarSng", "Docente", Cls, false, false, false, {}, {},
         {{kExclusion.arg("singolo", "classe"), "Avviso"}}},
        {"singolo beside materia", "xafCarSng", "Docente", Mat, false, false, false, {}, {},
         {{kExclusion.arg("singolo", "materia"), "Avviso"}}},
        {"singolo, chooser", "xafCarSng", "Docente", None, false, false, false, {}, {}, {}, "TfmQovSelCarClsAlu"},
        {"singolo from a frame", "xafCarSng", "Docente", Cls | Mat, false, false, true, {}, {}, {}},
        {"debiti without ClsDeb.xml", "xafCarDeb", "Docente", None, false, true, false, {}, {},
         {{noDebts, "Informazione"}}},
        {"debiti beside materia", "xafCarDeb", "Docente", Mat, false, false, false, {}, {}, {}, "TfmQovSelCarCls"},
        {"segreteria, year never set", "xafCarMat", "Segreteria", None, false, false, false, {}, {},
         {{noYear, "Avviso"}}},
        {"segreteria, empty year", "xafCarCls", "Segreteria", None, false, false, false, QString(" "), QString("8"),
         {{noYear, "Avviso"}}},
        {"segreteria, empty session", "xafCarSng", "Segreteria", None, false, false, false, QString("25"),
         QString(""), {{noSession, "Avviso"}}},
        {"segreteria, session 0", "xafCarDeb", "Segreteria", None, false, false, false, QString("25"), QString(" 0 "),
         {{noSession, "Avviso"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The modules of that mode, with no value left from another case.
        QzConfig::Finalize();
        // The modules are made anew before anything is set on them, so the folder, the global
        // values and the flags changed below belong to this case alone.
        CreateModules(QString::fromLatin1(c.mode));
        if (c.noWorkDir)
            Act().WorkDir.clear();
        // Removed in every case and written back only where wanted, so the file's presence never
        // depends on the case before. Removing a file that is not there just returns false.
        QFile::remove(WorkPath(QStringLiteral("ClsDeb.xml")));
        if (!c.noClsDeb)
            GradingTest::WriteBytes(WorkPath(QStringLiteral("ClsDeb.xml")),
                                    GradingTest::ReadBytes(GradingTest::SamplesDir() + "/school/ClsDeb.xml"));
        // Set only when the case holds a value: a name never set and a name set to blank are
        // separate cases, and both must be refused.
        if (c.ansId)
            QzGlobalValues().SetValue(QStringLiteral("QZUP_AnsId"), *c.ansId);
        if (c.sessionId)
            QzGlobalValues().SetValue(QStringLiteral("QURP_AnsSesDwgId"), *c.sessionId);
        // Tests one bit at a time, so with open equal to 3 this and the next condition both hold
        // and the other two do not.
        if (c.open & Cls)
            OpenBeside(&TdmqovActivations::ClassWindowOpen, &TdmqovActivations::ClassWindow);
        if (c.open & Sng)
            OpenBeside(&TdmqovActivations::SingleWindowOpen, &TdmqovActivations::SingleWindow);
        if (c.open & Mat)
            OpenBeside(&TdmqovActivations::SubjectWindowOpen, &TdmqovActivations::SubjectWindow);
        if (c.open & Deb)
            OpenBeside(&TdmqovActivations::DebtsWindowOpen, &TdmqovActivations::DebtsWindow);
        Act().SingleFromFrame = c.fromFrame;
        // Taken after the windows above were opened, as OpenBeside adds to the list too.
        const int before = made.size();

        // The recorders start only now, so they hold what the command itself shows and nothing
        // from the preparation.
        TestSupport::MessageBoxRecorder boxes;
        TestSupport::ModalRunRecorder runs;
        Command(QString::fromLatin1(c.command))->Execute();

        // Must stop the test on a mismatch, since the loop below indexes the expected boxes by the
        // recorded count.
        ASSERT_EQ(boxes.Count(), int(c.boxes.size()));
        for (int i = 0; i < boxes.Count(); ++i) {
            EXPECT_EQ(boxes.Requests()[i].text, c.boxes[i].text);
            EXPECT_EQ(boxes.Requests()[i].caption, QString::fromLatin1(c.boxes[i].caption));
            EXPECT_EQ(boxes.Requests()[i].buttons, QList<int>{MessageBoxes::mrOk});
        }
        // Both lists are compared whole: a refused command must run no chooser at all, and a
        // passing one exactly the one named.
        EXPECT_EQ(runs.Classes(), c.chooser ? QList<QString>{QString::fromLatin1(c.chooser)} : QList<QString>{});
        // A window opens only past every check with no chooser to cancel: the frame's single-pupil run.
        EXPECT_EQ(made.size() - before, c.fromFrame ? 1 : 0);
        // The windows go while this case's modules still exist, so the destructors lower the flags
        // there and the next case begins with an empty list.
        for (const QPointer<StandIn>& w : made)
            delete w.data();
        made.clear();
        FlushDeletes();
    }
}

// Without a readable Info.ini the teacher's windows would open with no tab: the command says which file is wrong.
TEST_F(CommandTest, MissingOrDamagedInfoIniIsNamed)
{
    const struct {
        const char* name;
        const char* command;
        // The random bytes hold a zero, at which a QByteArray built without a length would stop.
        // The 14 given there covers the 13 bytes written plus the literal's closing zero.
        QByteArray info;  // empty: no file
        const char* says;
    } cases[] = {
        {"materia, no Info.ini", "xafCarMat", {}, "Il file Info.ini della cartella di lavoro manca."},
        {"debiti, no Info.ini", "xafCarDeb", {}, "Il file Info.ini della cartella di lavoro manca."},
        {"materia, random bytes", "xafCarMat", QByteArray("\x9c\x01\xff\x00garbage\x13\x88", 14),
         "Il file Info.ini della cartella di lavoro è danneggiato (illeggibile: manca la sezione [Docente])."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QzConfig::Finalize();
        CreateModules(QStringLiteral("Docente"));
        // The demo's good copy goes first in every case; a case with no bytes then leaves the
        // folder without the file.
        QFile::remove(WorkPath(QStringLiteral("Info.ini")));
        if (!c.info.isEmpty())
            GradingTest::WriteBytes(WorkPath(QStringLiteral("Info.ini")), c.info);
        const int before = made.size();
        TestSupport::MessageBoxRecorder boxes;
        TestSupport::ModalRunRecorder runs;
        Command(QString::fromLatin1(c.command))->Execute();
        ASSERT_EQ(boxes.Count(), 1);
        // Only part of the text is compared, so the message may say more around the sentence that
        // names the file.
        EXPECT_TRUE(boxes.Requests()[0].text.contains(QString::fromUtf8(c.says))) << boxes.Requests()[0].text.toStdString();
        // The refusal comes before the chooser, so the teacher does not make a choice that leads
        // nowhere.
        EXPECT_EQ(runs.Count(), 0);
        EXPECT_EQ(made.size(), before);
    }
}

TEST_F(CommandTest, YearAndSessionChecksPassInTheFileModes)
{
    // In these two modes the checks pass although neither value was set here; the same gap is
    // refused in the Segreteria rows of the table above.
    for (const char* mode : {"Docente", "Scrutinio"}) {
        CreateModules(QString::fromLatin1(mode));
        TestSupport::MessageBoxRecorder boxes;
        EXPECT_TRUE(Act().CheckSchoolYear()) << mode;
        EXPECT_TRUE(Act().CheckSession()) << mode;
        EXPECT_EQ(boxes.Count(), 0);
    }
    // In this mode the checks do read the two values, given here as numbers where the table above
    // gives them as text.
    CreateModules(QStringLiteral("Segreteria"));
    QzGlobalValues().SetValue(QStringLiteral("QZUP_AnsId"), 25);
    QzGlobalValues().SetValue(QStringLiteral("QURP_AnsSesDwgId"), 8);
    EXPECT_TRUE(Act().CheckSchoolYear());
    EXPECT_TRUE(Act().CheckSession());
}

// OK in the chooser over the demo, choosing the second class's second subject.
int ChooseSecondSubject(QObject* window)
{
    // Serves as the driver of a modal run: it gets the window being run and returns its result. A
    // window of another class is left untouched and answered with 2.
    auto* d = qobject_cast<TfmqovSelCarClsMat*>(window);
    if (!d)
        return 2;
    // Shown first because the return value depends on visibility, and the keys and the click need
    // a window to act on.
    d->show();
    // One step down in the class list and then one in the subject list, in that order, as the
    // subjects belong to the class chosen. Each list starts on its first row, so one step reaches
    // the second.
    QTest::keyClick(d->frqovSelCls->grFrame, Qt::Key_Down);
    QTest::keyClick(d->frqovSelClsMat->grFrame, Qt::Key_Down);
    QTest::mouseClick(d->buOk, Qt::LeftButton);
    // 0 means that OK did not close the chooser; otherwise the dialog's own result is handed on.
    return d->isVisible() ? 0 : d->result();
}

TEST_F(CommandTest, AfterTheChooserTheWindowOpensAndPreparesItsTabs)
{
    TestSupport::ModalRunRecorder runs;
    // The driver has to be in place before Execute, which runs the chooser and returns only when
    // it is over.
    runs.Drive(ChooseSecondSubject);
    Command(QStringLiteral("xafCarMat"))->Execute();
    ASSERT_EQ(made.size(), 1);
    StandIn* window = made[0];
    EXPECT_EQ(Act().SubjectWindow, window);
    EXPECT_EQ(window->openTabs, 1);
    // Shows that the chooser's choice reached the data module: 3022 is the second class's second
    // subject in the demo.
    EXPECT_EQ(Dm().ClsSesMatId, 3022);
    FlushDeletes();

    // Again: the same window, settled, then prepared for the new choice.
    runs.Drive(ChooseSecondSubject);
    Command(QStringLiteral("xafCarMat"))->Execute();
    // Still one entry, so the second run created no window and reused the stored one. The count of
    // settling calls below is 1 because the first run had no open window to settle.
    EXPECT_EQ(made.size(), 1);
    EXPECT_EQ(window->settles, 1);
    EXPECT_EQ(window->openTabs, 2);
}

TEST_F(CommandTest, FailedOpeningOfTheSessionOpensNoWindow)
{
    // Asserted, because with the file still in place the chooser would succeed and the test would
    // prove nothing.
    ASSERT_TRUE(QFile::remove(WorkPath(QStringLiteral("ClsMat.xml"))));
    TestSupport::MessageBoxRecorder boxes;
    TestSupport::ModalRunRecorder runs;
    runs.Drive([](QObject* window) {
        auto* d = qobject_cast<TfmqovSelCarClsMat*>(window);
        // The returned 0 is ignored here; the visibility check that follows states the same thing
        // as an expectation.
        ChooseSecondSubject(d);
        // The error is shown and the chooser stays: the teacher can only cancel.
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->buCancel, Qt::LeftButton);
        return d->isVisible() ? 0 : d->result();
    });
    Command(QStringLiteral("xafCarMat"))->Execute();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().icon, MessageBoxes::Icon::Error);
    // Both the list and the flag are looked at: no window was created, and nothing raised the flag
    // without one.
    EXPECT_TRUE(made.isEmpty());
    EXPECT_FALSE(Act().SubjectWindowOpen);
}

// Calls the handlers directly, without the commands' checks, which is why windows that exclude
// each other can be open together here.
TEST_F(CommandTest, AfterExecuteCallsReachTheStoredWindow)
{
    StandIn* cls = OpenBeside(&TdmqovActivations::ClassWindowOpen, &TdmqovActivations::ClassWindow);
    StandIn* mat = OpenBeside(&TdmqovActivations::SubjectWindowOpen, &TdmqovActivations::SubjectWindow);
    StandIn* deb = OpenBeside(&TdmqovActivations::DebtsWindowOpen, &TdmqovActivations::DebtsWindow);
    Act().xafCarClsAfterExecute(nullptr);
    Act().xafCarMatAfterExecute(nullptr);
    Act().xafCarDebAfterExecute(nullptr);
    EXPECT_EQ(cls->openTabs, 1);
    EXPECT_EQ(mat->openTabs, 1);
    // The debts window is prepared through OpenFrame where the other two get OpenTabs; the next
    // line makes sure it does not get both.
    EXPECT_EQ(deb->openFrame, 1);
    EXPECT_EQ(deb->openTabs, 0);
    // A window whose flag is down gets nothing.
    Act().SubjectWindowOpen = false;
    Act().xafCarMatAfterExecute(nullptr);
    EXPECT_EQ(mat->openTabs, 1);
    // A stored window that is gone is skipped.
    delete deb;
    // Deleting the window lowered the flag and emptied the stored pointer. The flag is raised
    // again so that the handler gets past it and meets the null pointer; there is nothing to
    // compare, the call just has to return.
    Act().DebtsWindowOpen = true;
    Act().xafCarDebAfterExecute(nullptr);
}

TEST_F(CommandTest, SinglePupilWindowOpensOnTheTabOfTheWindowItFollows)
{
    using T = TqovSingleTab;
    // For each tab kind of the window followed, the tab expected when that is the class window and
    // when it is the subject window.
    struct Case {
        int activeKind;
        T fromClass;
        T fromSubject;
    };
    // Kinds 6, 8 and 9 lead to a tab only from the class window, and 8 and 9 lead to the same one.
    // Kinds 30 and -1 stand for tabs with no counterpart.
    const Case cases[] = {
        {0, T::tsVot, T::tsVot},     {1, T::tsVtp, T::tsVtp},       {2, T::tsTas, T::tsTas},
        {3, T::tsAss, T::tsAss},     {4, T::tsAiu, T::tsAiu},       {5, T::tsNot, T::tsNot},
        {7, T::tsDeb, T::tsDeb},     {8, T::tsGdzFin, T::None},     {9, T::tsGdzFin, T::None},
        {6, T::tsCre, T::None},      {30, T::None, T::None},        {-1, T::None, T::None},
    };
    for (const Case& c : cases) {
        for (bool fromClass : {true, false}) {
            SCOPED_TRACE(testing::Message() << "kind " << c.activeKind << (fromClass ? " class" : " subject"));
            // Only the window opened next may count as open, or the handler could follow the wrong
            // one.
            Act().ClassWindowOpen = Act().SubjectWindowOpen = false;
            StandIn* followed =
                fromClass ? OpenBeside(&TdmqovActivations::ClassWindowOpen, &TdmqovActivations::ClassWindow)
                          : OpenBeside(&TdmqovActivations::SubjectWindowOpen, &TdmqovActivations::SubjectWindow);
            followed->activeKind = c.activeKind;
            StandIn* single = OpenBeside(&TdmqovActivations::SingleWindowOpen, &TdmqovActivations::SingleWindow);
            Act().xafCarSngAfterExecute(nullptr);
            EXPECT_EQ(single->openTabs, 1);
            const T expected = fromClass ? c.fromClass : c.fromSubject;
            // None in the table means that SelectTab must not be called at all, not that it is
            // called with None.
            if (expected == T::None)
                EXPECT_FALSE(single->selected.has_value());
            else
                EXPECT_EQ(single->selected, expected);
            // Both go at the end of each round, which lowers their flags and empties the stored
            // pointers for the next one.
            delete single;
            delete followed;
        }
    }
}

TEST_F(CommandTest, CancelledSettlingLeavesSessionAndWindowAsTheyWere)
{
    struct Case {
        const char* command;
        bool TdmqovActivations::*flag;
        QPointer<QWidget> TdmqovActivations::*ref;
    };
    // Holds flag and pointer together, so that OpenBeside receives a matching pair for each
    // command.
    const Case cases[] = {
        {"xafCarMat", &TdmqovActivations::SubjectWindowOpen, &TdmqovActivations::SubjectWindow},
        {"xafCarDeb", &TdmqovActivations::DebtsWindowOpen, &TdmqovActivations::DebtsWindow},
        {"xafCarCls", &TdmqovActivations::ClassWindowOpen, &TdmqovActivations::ClassWindow},
        {"xafCarSng", &TdmqovActivations::SingleWindowOpen, &TdmqovActivations::SingleWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A known session is set up again for each case, with the subject chosen before the class
        // session is opened and the caption read after it, so the comparisons at the end have
        // fixed values to return to.
        Dm().ClsSesMatId = 3012;
        Dm().OpenClassSession(301);
        const QString caption = Dm().SubjectCaption;
        StandIn* window = OpenBeside(c.flag, c.ref);
        window->unsaved = true;
        window->settleAnswer = false;
        TestSupport::MessageBoxRecorder boxes;
        TestSupport::ModalRunRecorder runs;
        Command(QString::fromLatin1(c.command))->Execute();
        EXPECT_EQ(window->settles, 1);
        // Settling is asked before the chooser, so a cancel there means that no chooser runs.
        EXPECT_EQ(runs.Count(), 0);
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_TRUE(window->unsaved);
        // Neither count can go below zero, so a sum of 0 proves both are 0, whichever of the two
        // calls this command would use.
        EXPECT_EQ(window->openTabs + window->openFrame, 0);
        EXPECT_TRUE(Act().*c.flag);
        EXPECT_EQ(Dm().ClsSesId, 301);
        EXPECT_EQ(Dm().ClsSesMatId, 3012);
        EXPECT_EQ(Dm().SubjectCaption, caption);
        // Needed before the next case: with the subject window still open, the class command would
        // be refused by its exclusion check and never reach the settling.
        delete window;
    }
}

}  // namespace

#include "test_qovCommands.moc"
