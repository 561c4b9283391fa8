// The teacher's program from its start: working folder, status panels, the school's package unpacked, the return
// package, the refusals and the command bar, each driven as the teacher drives it.
#include "tests/grading/ProgramFixture.h"

#include "framework/QzFChildGen.h"
#include "grading/qidMReport.h"
#include "framework/QzUMessages.h"
#include "grading/qovFCarDeb.h"
#include "grading/qovFSelItem.h"
#include "grading/qovRCarDeb1.h"
#include "grading/qovUSGGrid.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <sys/stat.h>
#include <utime.h>

using namespace GradingTest;
using ZipFixtures::Item;

namespace {

const QString kNoFolder = QStringLiteral(
    "Impossibile proseguire!\r\rPercorso di lavoro non impostato.\r\rImpostarlo da \"Utilità - Percorso di "
    "lavoro\".\r\r");

QString PercValue(const QString& iniPath)
{
    TIniFile ini(iniPath);
    return ini.ReadString(QStringLiteral("Percorso"), QStringLiteral("Percorso"), QStringLiteral("<none>"));
}

void SetModified(const QString& path, time_t when)
{
    struct utimbuf times {when, when};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

class ProgramTest : public ProgramFixture {};

// ---- working folder

TEST_F(ProgramTest, FirstStartAsksForTheFolderAndStoresItWithItsSlash)
{
    struct Case {
        const char* what;
        std::optional<QString> typed;  // none: the proposed folder as it stands
        QString stored;
    };
    const QString typed = Root() + QStringLiteral("Voti nuovi/2026");
    const QList<Case> cases = {
        {"proposed folder", std::nullopt, DefaultFolder()},
        {"typed without slash", typed, typed + u'/'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(PercIni());
        QString shown;
        AnswerFolderDialog(&shown, c.typed, true);
        const int runsBefore = runs->Count();
        Start();
        EXPECT_EQ(Texts(), QStringList{QStringLiteral("Impostare il percorso di lavoro.")});
        EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Warning);
        ASSERT_EQ(runs->Count(), runsBefore + 1);
        EXPECT_EQ(runs->Classes().last(), QStringLiteral("TfmqidWDir"));
        EXPECT_EQ(shown, DefaultFolder());
        EXPECT_EQ(PercValue(PercIni()), c.stored);
        EXPECT_TRUE(QFileInfo(c.stored).isDir());
        EXPECT_EQ(dmqovActivations()->WorkDir, c.stored);
        EXPECT_EQ(Dm()->xIniFile->FileName(), c.stored + QStringLiteral("Info.ini"));
        EXPECT_EQ(dmqovDataSets()->scdClsSes->FileName(), c.stored + QStringLiteral("ClsSes.xml"));
        program.reset();
        Flush();
        boxes->Clear();
    }
}

TEST_F(ProgramTest, CancelledFolderLeavesNoFolderNoPanelsAndNoImport)
{
    // A package in the process's current folder stays where it is.
    const QString current = Root() + QStringLiteral("cwd/");
    QDir().mkpath(current);
    ASSERT_TRUE(ZipFixtures::Build(current + QStringLiteral("1x.zip"), {Item("Info.ini", "[Docente]\r\nNome=X\r\n")}));
    const QString before = QDir::currentPath();
    QDir::setCurrent(current);
    AnswerFolderDialog(nullptr, std::nullopt, false);
    Start();
    QDir::setCurrent(before);
    EXPECT_EQ(runs->Count(), 1);
    EXPECT_FALSE(QFileInfo::exists(PercIni()) && PercValue(PercIni()) != QStringLiteral("<none>"));
    EXPECT_TRUE(Dm()->WorkingFolder().isEmpty());
    EXPECT_EQ(Panel(1), QStringLiteral(" [DATI ASSENTI]"));
    EXPECT_EQ(Panel(2), QString());
    EXPECT_EQ(Panel(3), QString());
    EXPECT_TRUE(QFileInfo::exists(current + QStringLiteral("1x.zip")));
    EXPECT_FALSE(QFileInfo::exists(current + QStringLiteral("Info.ini")));
}

TEST_F(ProgramTest, BlankEditIsNotAccepted)
{
    SetWorkingFolder(Root() + QStringLiteral("work/"));
    Start();
    auto* dialog = QzCreateForm<TfmqidWDir>(Main());
    dialog->SetFreeOnClose(false);
    dialog->show();
    EXPECT_EQ(dialog->Edit1->Text(), Root() + QStringLiteral("work/"));
    dialog->Edit1->selectAll();
    QTest::keyClick(dialog->Edit1, Qt::Key_Delete);
    QTest::keyClicks(dialog->Edit1, QStringLiteral("   "));
    EXPECT_FALSE(dialog->buOk->isEnabled());
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(PercValue(PercIni()), Root() + QStringLiteral("work/"));
    QTest::keyClicks(dialog->Edit1, QStringLiteral("/x"));
    EXPECT_TRUE(dialog->buOk->isEnabled());
    delete dialog;
}

TEST_F(ProgramTest, HandWrittenFolderWithoutSlashIsUsedWithOne)
{
    const QString work = Root() + QStringLiteral("work");
    CopyDemoInto(work + u'/');
    WriteBytes(PercIni(), Win1252::Encode(QStringLiteral("[Percorso]\r\nPercorso=%1\r\n").arg(work)));
    Start();
    EXPECT_EQ(runs->Count(), 0);
    EXPECT_EQ(dmqovActivations()->WorkDir, work + u'/');
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Ferri Paolo"));
}

// ---- status panels

TEST_F(ProgramTest, StatusPanelsFollowInfoIni)
{
    struct Case {
        const char* what;
        std::optional<QString> ini;  // none: no Info.ini
        QString teacher, session, year;
    };
    const QList<Case> cases = {
        {"present", QStringLiteral("[Docente]\r\nNome=Rossi Anna\r\nSessione=Scrutinio finale\r\nAnno=2025/2026\r\n"),
         QStringLiteral(" Docente: Rossi Anna"), QStringLiteral(" Sessione: Scrutinio finale"),
         QStringLiteral(" A.S.: 2025/2026")},
        {"accented", QStringLiteral("[Docente]\r\nNome=Nicolò Carità\r\nSessione=Pagella\r\nAnno=2026\r\n"),
         QStringLiteral(" Docente: Nicolò Carità"), QStringLiteral(" Sessione: Pagella"), QStringLiteral(" A.S.: 2026")},
        {"blank", QStringLiteral("[Docente]\r\nNome=   \r\nSessione=\r\nAnno= \r\n"), QStringLiteral(" [DATI ASSENTI]"),
         QString(), QString()},
        {"missing", std::nullopt, QStringLiteral(" [DATI ASSENTI]"), QString(), QString()},
    };
    const QString work = Root() + QStringLiteral("work/");
    SetWorkingFolder(work);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(work + QStringLiteral("Info.ini"));
        if (c.ini)
            WriteBytes(work + QStringLiteral("Info.ini"), Win1252::Encode(*c.ini));
        Start();
        EXPECT_EQ(Panel(1), c.teacher);
        EXPECT_EQ(Panel(2), c.session);
        EXPECT_EQ(Panel(3), c.year);
        // The report variables read the same file.
        ASSERT_NE(program->Report(), nullptr);
        for (const char* name : {"Docente", "Sessione", "Anno"}) {
            QVariant value;
            program->Report()->frReport1GetValue(QString::fromLatin1(name), value);
            const QString shown = Panel(name[0] == 'D' ? 1 : name[0] == 'S' ? 2 : 3);
            if (!shown.isEmpty() && !shown.startsWith(QStringLiteral(" [")))
                EXPECT_TRUE(shown.endsWith(value.toString()) && !value.toString().isEmpty()) << name;
        }
        program.reset();
        Flush();
    }
    EXPECT_EQ(boxes->Count(), 0);
}

// ---- the school's package

class ImportTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        SetWorkingFolder(Work());
    }
    QString Work() const { return Root() + QStringLiteral("work/"); }
    QByteArray Read(const QString& name) const { return ReadBytes(Work() + name); }
};

TEST_F(ImportTest, OnlyTheFirstPackageIsUnpackedAndDeleted)
{
    ASSERT_TRUE(ZipFixtures::Build(Work() + QStringLiteral("1B.zip"), {Item("b.txt", "b")}));
    ASSERT_TRUE(ZipFixtures::Build(Work() + QStringLiteral("1a.ZIP"),
                                   {Item("Info.ini", "[Docente]\r\nNome=Bianchi\r\n"), Item("a.txt", "a")}));
    ASSERT_TRUE(ZipFixtures::Build(Work() + QStringLiteral("0z.zip"), {Item("z.txt", "z")}));
    Start();
    EXPECT_EQ(boxes->Count(), 0);
    EXPECT_FALSE(QFileInfo::exists(Work() + QStringLiteral("1a.ZIP")));
    EXPECT_EQ(Read(QStringLiteral("a.txt")), QByteArray("a"));
    EXPECT_TRUE(QFileInfo::exists(Work() + QStringLiteral("1B.zip")));
    EXPECT_FALSE(QFileInfo::exists(Work() + QStringLiteral("b.txt")));
    EXPECT_FALSE(QFileInfo::exists(Work() + QStringLiteral("z.txt")));
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Bianchi"));
}

TEST_F(ImportTest, NewerFilesAreKeptOlderReplacedAndThePackageKeptUnlessComplete)
{
    const time_t packed = ZipFixtures::Noon(2025, 10, 1);
    struct Case {
        const char* what;
        QList<Item> items;
        std::function<void(const QString& work)> prepare;
        bool deleted;
        QByteArray newer, older;  // what a.txt and b.txt hold afterwards ("" when absent)
    };
    const QList<Case> cases = {
        {"one newer kept, one older replaced",
         {Item("a.txt", "packed a").Modified(packed), Item("b.txt", "packed b").Modified(packed)},
         [&](const QString& w) {
             WriteBytes(w + QStringLiteral("a.txt"), "mine a");
             SetModified(w + QStringLiteral("a.txt"), packed + 86400);
             WriteBytes(w + QStringLiteral("b.txt"), "mine b");
             SetModified(w + QStringLiteral("b.txt"), packed - 86400);
         },
         true, "mine a", "packed b"},
        {"nothing extracted: every file newer",
         {Item("a.txt", "packed a").Modified(packed)},
         [&](const QString& w) {
             WriteBytes(w + QStringLiteral("a.txt"), "mine a");
             SetModified(w + QStringLiteral("a.txt"), packed + 86400);
         },
         false, "mine a", ""},
        {"a failed entry",
         {Item("a.txt", "packed a").Modified(packed), Item("b.txt", "packed b").Modified(packed)},
         [&](const QString& w) { QDir().mkpath(w + QStringLiteral("b.txt")); }, false, "packed a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Work()).removeRecursively();
        QDir().mkpath(Work());
        ASSERT_TRUE(ZipFixtures::Build(Work() + QStringLiteral("1_pkg.zip"), c.items));
        c.prepare(Work());
        Start();
        EXPECT_EQ(QFileInfo::exists(Work() + QStringLiteral("1_pkg.zip")), !c.deleted);
        EXPECT_EQ(Read(QStringLiteral("a.txt")), c.newer);
        if (!c.older.isEmpty()) {
            EXPECT_EQ(Read(QStringLiteral("b.txt")), c.older);
        }
        program.reset();
        Flush();
    }
}

TEST_F(ImportTest, InvalidPackageIsReportedAndKept)
{
    WriteBytes(Work() + QStringLiteral("1_bad.zip"), QByteArray(300, 'x'));
    CopyDemoInto(Work());
    Start();
    ASSERT_EQ(boxes->Count(), 1);
    EXPECT_EQ(boxes->Last().text,
              QStringLiteral("\"%1\"\nis not a valid Zip file.").arg(Work() + QStringLiteral("1_bad.zip")));
    EXPECT_TRUE(QFileInfo::exists(Work() + QStringLiteral("1_bad.zip")));
    // The program goes on: panels filled, commands there.
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Ferri Paolo"));
    EXPECT_NE(Dm()->xafWDir->Control(), nullptr);
}

TEST_F(ImportTest, NewFolderHoldingAPackageIsUnpackedAndThePanelsFollow)
{
    CopyDemoInto(Work());
    Start();
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Ferri Paolo"));
    const QString other = Root() + QStringLiteral("altro");
    QDir().mkpath(other);
    ASSERT_TRUE(ZipFixtures::Build(other + QStringLiteral("/1_nuovo.zip"),
                                   {Item("Info.ini", "[Docente]\r\nNome=Verdi Luca\r\nSessione=Finale\r\nAnno=2027\r\n"
                                                     "[ExpDoc]\r\nVot=1\r\n")}));
    AnswerFolderDialog(nullptr, other, true);
    Click(Dm()->xafWDir);
    EXPECT_EQ(boxes->Count(), 0);
    EXPECT_EQ(PercValue(PercIni()), other + u'/');
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("/1_nuovo.zip")));
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Verdi Luca"));
    EXPECT_EQ(Panel(2), QStringLiteral(" Sessione: Finale"));
    EXPECT_EQ(Panel(3), QStringLiteral(" A.S.: 2027"));
    EXPECT_EQ(dmqovActivations()->WorkDir, other + u'/');
}

// ---- return package

class ReturnPackageTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        QDir().mkpath(Out());
    }
    QString Out() const { return Root() + QStringLiteral("uscita/"); }
    void WriteInfo(const QString& id)
    {
        WriteBytes(Work() + QStringLiteral("Info.ini"),
                   Win1252::Encode(QStringLiteral("[Docente]\r\n%1Nome=Ferri\r\n").arg(id)));
    }
    static QStringList Names(const QList<std::pair<QString, QByteArray>>& entries)
    {
        QStringList names;
        for (const auto& e : entries)
            names.append(e.first);
        return names;
    }
};

TEST_F(ReturnPackageTest, ArchiveNamedByTheTeacherHoldsExactlyTheFolderFiles)
{
    struct Case {
        const char* what;
        QString idLine;
        QString name;
    };
    const QList<Case> cases = {
        {"id 17", QStringLiteral("Id=17\r\n"), QStringLiteral("OUT_17.ZIP")},
        {"no id", QString(), QStringLiteral("OUT_0.ZIP")},
    };
    WriteBytes(Work() + QStringLiteral("ClsVot.xml"), "<voti/>");
    WriteBytes(Work() + QStringLiteral("b.xml"), "b");
    WriteBytes(Work() + QStringLiteral(".nascosto"), "h");
    QDir().mkpath(Work() + QStringLiteral("Sotto"));
    WriteBytes(Work() + QStringLiteral("Sotto/dentro.xml"), "no");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteInfo(c.idLine);
        QDir(Out()).removeRecursively();
        QDir().mkpath(Out());
        Start();
        QString title;
        AnswerFolderBrowser(Out(), &title);
        Click(Dm()->xaaZipCreate);
        EXPECT_EQ(title, QStringLiteral("Selezionare la cartella di esportazione"));
        const QString archive = Out() + c.name;
        ASSERT_EQ(boxes->Count(), 1);
        EXPECT_EQ(boxes->Last().text, QStringLiteral("File esportato: ") + archive);
        EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Information);
        const auto entries = ArchiveEntries(archive);
        EXPECT_EQ(Names(entries), (QStringList{QStringLiteral(".nascosto"), QStringLiteral("b.xml"),
                                               QStringLiteral("ClsVot.xml"), QStringLiteral("Info.ini")}));
        for (const auto& [name, data] : entries)
            EXPECT_EQ(data, Read(name)) << name.toStdString();
        // Nothing left beside it.
        EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden), QStringList{c.name});
        program.reset();
        Flush();
        boxes->Clear();
    }
}

TEST_F(ReturnPackageTest, WhatCutShortSavesLeftGoesAtStartAndIsNeverPacked)
{
    // Left by saves killed before their rename: a safe write's new file, an entry being unpacked, an archive
    // being built. A file of the teacher's that merely looks alike stays.
    const QStringList leftovers = {QStringLiteral("ClsVot.xml.~k3J9aQ"), QStringLiteral("Info.ini.~000000"),
                                   QStringLiteral(".tvzip.Ab12Cd"), QStringLiteral(".OUT_5002.ZIP.x1Y2z3")};
    WriteInfo(QStringLiteral("Id=5002\r\n"));
    WriteBytes(Work() + QStringLiteral("ClsVot.xml"), "<voti/>");
    WriteBytes(Work() + QStringLiteral("ClsVot.xml.backup"), "copia");
    for (const QString& name : leftovers)
        WriteBytes(Work() + name, "<nuovo/>");
    Start();
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(Work() + name)) << name.toStdString();
    EXPECT_EQ(Read(QStringLiteral("ClsVot.xml")), QByteArray("<voti/>"));
    EXPECT_EQ(Read(QStringLiteral("ClsVot.xml.backup")), QByteArray("copia"));

    // Left while the program runs (another kill): never packed.
    for (const QString& name : leftovers)
        WriteBytes(Work() + name, "<nuovo/>");
    AnswerFolderBrowser(Out());
    Click(Dm()->xaaZipCreate);
    EXPECT_EQ(Names(ArchiveEntries(Out() + QStringLiteral("OUT_5002.ZIP"))),
              (QStringList{QStringLiteral("ClsVot.xml"), QStringLiteral("ClsVot.xml.backup"),
                           QStringLiteral("Info.ini")}));
}

TEST_F(ReturnPackageTest, OlderArchiveReplacedAndTheWorkingFolderAsDestination)
{
    WriteInfo(QStringLiteral("Id=5\r\n"));
    WriteBytes(Work() + QStringLiteral("ClsVot.xml"), "<voti/>");
    // An earlier archive in the working folder itself: replaced, never packed into the new one.
    ASSERT_TRUE(ZipFixtures::Build(Work() + QStringLiteral("OUT_5.ZIP"), {Item("vecchio.xml", "old")}));
    Start();
    AnswerFolderBrowser(Work());
    Click(Dm()->xaaZipCreate);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("File esportato: ") + Work() + QStringLiteral("OUT_5.ZIP")});
    EXPECT_EQ(Names(ArchiveEntries(Work() + QStringLiteral("OUT_5.ZIP"))),
              (QStringList{QStringLiteral("ClsVot.xml"), QStringLiteral("Info.ini")}));
    EXPECT_EQ(QDir(Work()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(ReturnPackageTest, CancelledBuildLeavesTheEarlierArchiveByteForByte)
{
    WriteInfo(QStringLiteral("Id=9\r\n"));
    for (int i = 0; i < 5; ++i)
        WriteBytes(Work() + QStringLiteral("f%1.xml").arg(i), QByteArray(200000, char('a' + i)));
    const QString archive = Out() + QStringLiteral("OUT_9.ZIP");
    ASSERT_TRUE(ZipFixtures::Build(archive, {Item("vecchio.xml", "old")}));
    const QByteArray before = ReadBytes(archive);
    Start();
    // The teacher presses Cancel on the progress window as soon as it shows.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("ProgressForm") && w->isVisible())
                if (auto* cancel = w->findChild<QPushButton*>(QStringLiteral("CancelButton")))
                    cancel->click();
    });
    press.start(0);
    AnswerFolderBrowser(Out());
    Click(Dm()->xaaZipCreate);
    press.stop();
    EXPECT_EQ(boxes->Count(), 0) << Texts().join(u'|').toStdString();
    EXPECT_EQ(ReadBytes(archive), before);
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("OUT_9.ZIP")});
}

TEST_F(ReturnPackageTest, CancelledFolderChoiceDoesNothing)
{
    WriteInfo(QStringLiteral("Id=9\r\n"));
    Start();
    AnswerFolderBrowser(QString());
    Click(Dm()->xaaZipCreate);
    EXPECT_EQ(boxes->Count(), 0);
    EXPECT_EQ(runs->Count(), 1);
    EXPECT_TRUE(QDir(Out()).isEmpty());
}

// ---- refusals

// An entry window in the MDI area, as the entry windows are.
class EntryStandIn : public TfmQzChildGen {
public:
    using TfmQzChildGen::TfmQzChildGen;
};

TEST_F(ProgramTest, ClosingIsRefusedWhileAnEntryWindowIsOpen)
{
    SetWorkingFolder(Root() + QStringLiteral("work/"));
    Start();
    auto* child = QzCreateForm<EntryStandIn>(Main());
    Main()->AddMDIChild(child);
    Flush();
    EXPECT_FALSE(Main()->close());
    EXPECT_TRUE(Main()->isVisible());
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Impossibile proseguire!\r\rChiudere tutte le finestre di caricamento "
                                                  "attive \rper poter chiudere il programma.")});
    ASSERT_TRUE(TfmQzMDIGen::CloseChild(child));
    Flush();
    EXPECT_TRUE(Main()->close());
    EXPECT_EQ(boxes->Count(), 1);
}

TEST_F(ProgramTest, CommandsRefuseWithTheirTexts)
{
    struct Case {
        const char* what;
        bool folder;
        std::function<void(TdmqovActivations&)> open;
        std::function<TQzAttControls*(TdmqidActivations&)> command;
        QString text;
    };
    const auto none = [](TdmqovActivations&) {};
    const QList<Case> cases = {
        {"print, no folder", false, none, [](TdmqidActivations& d) { return d.xafPrint; }, kNoFolder},
        {"print, subject window", true, [](TdmqovActivations& a) { a.SubjectWindowOpen = true; },
         [](TdmqidActivations& d) { return d.xafPrint; },
         QStringLiteral("Impossibile proseguire!\r\rChiudere le finestre di caricamento per procedere alla "
                        "stampa.\r\r")},
        {"print, debts window", true, [](TdmqovActivations& a) { a.DebtsWindowOpen = true; },
         [](TdmqidActivations& d) { return d.xafPrint; },
         QStringLiteral("Impossibile proseguire!\r\rChiudere le finestre di caricamento per procedere alla "
                        "stampa.\r\r")},
        {"return package, no folder", false, none, [](TdmqidActivations& d) { return d.xaaZipCreate; }, kNoFolder},
        {"grades, no folder", false, none,
         [](TdmqidActivations&) { return dmqovActivations()->xafCarMat; }, kNoFolder},
        {"working folder, subject window", true, [](TdmqovActivations& a) { a.SubjectWindowOpen = true; },
         [](TdmqidActivations& d) { return d.xafWDir; },
         QStringLiteral("Impossibile proseguire!\r\rChiudere le finestre di caricamento per cambiare il percorso di "
                        "lavoro.\r\r")},
        {"working folder, debts window", true, [](TdmqovActivations& a) { a.DebtsWindowOpen = true; },
         [](TdmqidActivations& d) { return d.xafWDir; },
         QStringLiteral("Impossibile proseguire!\r\rChiudere le finestre di caricamento per cambiare il percorso di "
                        "lavoro.\r\r")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(PercIni());
        if (c.folder)
            SetWorkingFolder(Root() + QStringLiteral("work/"));
        else
            runs->Answer(2);  // the first start's folder dialog, cancelled
        Start();
        boxes->Clear();
        const int runsBefore = runs->Count();
        c.open(*dmqovActivations());
        Click(c.command(*Dm()));
        EXPECT_EQ(Texts(), QStringList{c.text});
        EXPECT_EQ(runs->Count(), runsBefore);
        program.reset();
        Flush();
    }
}

// ---- command bar

TEST_F(ProgramTest, HeadersButtonsAndMenuEntriesInTheirOrder)
{
    SetWorkingFolder(Root() + QStringLiteral("work/"));
    Start();
    TmxOutlookBar* bar = Main()->mxOLBar;
    // Every page is a header; the package pages' stay hidden.
    QList<TmxOutlookBarHeader*> shown;
    for (int h = 0; h < bar->GetHeaderCount(); ++h)
        if (!bar->GetHeader(h)->isHidden())
            shown.append(bar->GetHeader(h));
    ASSERT_EQ(shown.size(), 2);
    const QList<std::pair<QString, QStringList>> expected = {
        {QStringLiteral("Valutazione"), {QStringLiteral("Voti e Assenze"), QStringLiteral("Debiti"), QStringLiteral("Stampa")}},
        {QStringLiteral("Ambiente di lavoro"),
         {QStringLiteral("Percorso di lavoro"), QStringLiteral("Creazione Zip per Segreteria")}},
    };
    for (int h = 0; h < 2; ++h) {
        TmxOutlookBarHeader* header = shown[h];
        EXPECT_EQ(header->Caption(), expected[h].first);
        QStringList buttons;
        for (int b = 0; b < header->ButtonCount(); ++b)
            buttons.append(header->GetButton(b)->Caption());
        EXPECT_EQ(buttons, expected[h].second);
    }
    EXPECT_EQ(bar->ActiveHeader(), bar->GetHeader(0));
    EXPECT_EQ(bar->GetHeader(0), shown[0]);
    const int headers = bar->GetHeaderCount();
    // The same under "File" > "Barra dei Menù".
    QList<std::pair<QString, QStringList>> menu;
    for (QAction* page : Main()->miApplBar->actions()) {
        if (!page->menu() || !page->isVisible())
            continue;
        QStringList entries;
        for (QAction* a : page->menu()->actions())
            entries.append(a->text());
        menu.append({page->text(), entries});
    }
    EXPECT_EQ(menu, expected);
    // The images of the commands: their icons by index.
    EXPECT_EQ(dmqovActivations()->xafCarMat->ImageIndex(), 0);
    EXPECT_EQ(dmqovActivations()->xafCarDeb->ImageIndex(), 1);
    EXPECT_EQ(Dm()->xafPrint->ImageIndex(), 2);
    EXPECT_EQ(Dm()->xafWDir->ImageIndex(), 5);
    EXPECT_EQ(Dm()->xaaZipCreate->ImageIndex(), 4);
    // Buttons take their header's width, on both headers, and follow when the bar is widened.
    for (int wide : {201, 320}) {
        Main()->SetOLBarWidth(wide);
        for (TmxOutlookBarHeader* header : shown) {
            bar->SetActiveHeader(header);
            Flush();
            for (int b = 0; b < header->ButtonCount(); ++b)
                EXPECT_GT(header->GetButton(b)->width(), wide - 40) << wide << " " << header->Caption().toStdString();
        }
    }
    bar->SetActiveHeader(shown[0]);

    // A second activation builds nothing and asks nothing.
    Main()->FormActivate();
    Flush();
    EXPECT_EQ(bar->GetHeaderCount(), headers);
    EXPECT_EQ(bar->GetHeader(0)->ButtonCount(), 3);
    EXPECT_EQ(boxes->Count(), 0);
    EXPECT_EQ(runs->Count(), 0);
}

// ---- end to end

// The rows of a data packet as written.
QStringList PacketRows(const QByteArray& bytes)
{
    static const QRegularExpression row(QStringLiteral("<ROW [^>]*/>"));
    QStringList rows;
    const QString xml = QString::fromLatin1(bytes);
    for (auto m = row.globalMatch(xml); m.hasNext();)
        rows.append(m.next().captured(0));
    return rows;
}

// The debts road through the program's own set-up on a fresh installation: the demo package unpacked, "Debiti"
// on 3A, a debt settled through the picker, closed with Yes, ClsDeb.xml checked row by row, the window opened
// again showing the same, and the return package holding the saved file.
TEST_F(ProgramTest, DebtsFromTheDemoPackageToTheReturnPackage)
{
    QDir().mkpath(DefaultFolder());
    ASSERT_TRUE(QFile::copy(SamplesDir() + QStringLiteral("/1_demo.zip"), DefaultFolder() + QStringLiteral("1_demo.zip")));
    AnswerFolderDialog(nullptr, std::nullopt, true);
    Start();
    const QString debtsFile = DefaultFolder() + QStringLiteral("ClsDeb.xml");
    const QByteArray shipped = ReadBytes(debtsFile);
    ASSERT_EQ(shipped, ReadBytes(SamplesDir() + QStringLiteral("/school/ClsDeb.xml")));

    const auto openDebts = [&] {
        runs->Drive([](QObject* window) {
            auto* chooser = qobject_cast<TfmQovSelCarCls*>(window);
            EXPECT_NE(chooser, nullptr);
            if (!chooser)
                return 2;
            QTest::mouseClick(chooser->buOk, Qt::LeftButton);  // 3A, the first class
            return chooser->isVisible() ? 0 : chooser->result();
        });
        Click(dmqovActivations()->xafCarDeb);
        return qobject_cast<TfmqovCarDeb*>(dmqovActivations()->DebtsWindow.data());
    };
    boxes->Clear();
    TfmqovCarDeb* debts = openDebts();
    ASSERT_NE(debts, nullptr);
    TqurStringGrid& grid = *debts->frqovCarDebDoc->grGrid;
    ASSERT_EQ(grid.RowCount(), 3) << "the pupil with two debts, last year's first";
    EXPECT_EQ(grid.Rows(1), (QStringList{"Barbieri Luca", "Mat.", "Recuperato", "04/09/2025", "Si"}));
    EXPECT_EQ(grid.Rows(2), (QStringList{"Barbieri Luca", "Ingl.", "", "", "No"}));

    // This year's debt: outcome, date and note through the picker.
    ASSERT_TRUE(grid.FocusCell(2, 2));
    debts->frqovCarDebDoc->aFormSel->trigger();
    TfmqovSelItem* picker = TfmqovSelItem::Current();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Esito debito"));
    QTest::keyClicks(picker->eFind, QStringLiteral("recuperato in"));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    picker->mcData->setSelectedDate(QDate(2026, 1, 20));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    picker->meNota->setPlainText(QString::fromUtf8("Prova orale del 20 gennaio.\nLessico più ricco."));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    EXPECT_EQ(grid.Rows(2), (QStringList{"Barbieri Luca", "Ingl.", "Recuperato in parte", "20/01/2026", "Si"}));

    // Closed with Yes: only that debt's row changed, in place.
    boxes->Answer(IDYES);
    debts->Close();
    Flush();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Salvare le modifiche prima di chiudere?")});
    EXPECT_EQ(Main()->MDIChildCount(), 0);
    const QStringList before = PacketRows(shipped);
    const QStringList after = PacketRows(ReadBytes(debtsFile));
    ASSERT_EQ(after.size(), before.size());
    int changed = -1;
    for (int i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) {
            EXPECT_EQ(changed, -1) << "one row changed";
            changed = i;
        }
    ASSERT_GE(changed, 0);
    EXPECT_TRUE(after[changed].contains(QStringLiteral("iDebId=\"2\"")));
    EXPECT_TRUE(after[changed].contains(QStringLiteral("iDesDedId=\"2\" sDedLDesc=\"Recuperato in parte\"")));
    EXPECT_TRUE(after[changed].contains(QStringLiteral("dDebVer=\"20260120T00:00:00000\"")));
    EXPECT_TRUE(after[changed].contains(QString::fromUtf8("bDebNota=\"Prova orale del 20 gennaio.&#13;&#10;Lessico più ricco.\"")));

    // Opened again: the same.
    boxes->Clear();
    debts = openDebts();
    ASSERT_NE(debts, nullptr);
    EXPECT_EQ(debts->frqovCarDebDoc->grGrid->Rows(2),
              (QStringList{"Barbieri Luca", "Ingl.", "Recuperato in parte", "20/01/2026", "Si"}));
    debts->Close();
    Flush();
    EXPECT_TRUE(Texts().isEmpty());

    // The return package, built last, holds the saved file.
    const QString out = Root() + QStringLiteral("uscita/");
    QDir().mkpath(out);
    AnswerFolderBrowser(out);
    Click(Dm()->xaaZipCreate);
    bool found = false;
    for (const auto& [name, data] : ArchiveEntries(out + QStringLiteral("OUT_5002.ZIP")))
        if (name == QStringLiteral("ClsDeb.xml")) {
            found = true;
            EXPECT_EQ(data, ReadBytes(debtsFile));
        }
    EXPECT_TRUE(found);
}

TEST_F(ProgramTest, FreshInstallationToReturnPackageAndChooser)
{
    // As scripts/run prepares it: the package in USR/QID/, no qidPerc.ini.
    QDir().mkpath(DefaultFolder());
    ASSERT_TRUE(QFile::copy(SamplesDir() + QStringLiteral("/1_demo.zip"), DefaultFolder() + QStringLiteral("1_demo.zip")));
    AnswerFolderDialog(nullptr, std::nullopt, true);
    Start();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Impostare il percorso di lavoro.")});
    EXPECT_FALSE(QFileInfo::exists(DefaultFolder() + QStringLiteral("1_demo.zip")));
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Ferri Paolo"));
    EXPECT_EQ(Panel(2), QStringLiteral(" Sessione: Primo quadrimestre"));
    EXPECT_EQ(Panel(3), QStringLiteral(" A.S.: 2025/2026"));

    // The return package holds the demo's files.
    const QString out = Root() + QStringLiteral("uscita/");
    QDir().mkpath(out);
    boxes->Clear();
    AnswerFolderBrowser(out);
    Click(Dm()->xaaZipCreate);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("File esportato: ") + out + QStringLiteral("OUT_5002.ZIP")});
    const auto entries = ArchiveEntries(out + QStringLiteral("OUT_5002.ZIP"));
    QStringList names;
    for (const auto& [name, data] : entries) {
        names.append(name);
        EXPECT_EQ(data, ReadBytes(SamplesDir() + QStringLiteral("/school/") + name)) << name.toStdString();
    }
    QStringList demo = QDir(SamplesDir() + QStringLiteral("/school")).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    EXPECT_EQ(names, demo);

    // "Voti e Assenze": the chooser lists the demo's classes; its OK ends at the subject window's class.
    boxes->Clear();
    QStringList classes;
    runs->Drive([&](QObject* window) {
        auto* chooser = qobject_cast<TfmqovSelCarClsMat*>(window);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return 2;
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Seleziona materia"));
        TDataSet* ds = dmqovDataSets()->scdClsSes;
        for (ds->First(); !ds->Eof(); ds->Next())
            classes.append(ds->FieldByName(QStringLiteral("sClsDesc"))->AsString());
        ds->First();
        QTest::mouseClick(chooser->buOk, Qt::LeftButton);
        return chooser->isVisible() ? 0 : chooser->result();
    });
    Click(dmqovActivations()->xafCarMat);
    EXPECT_EQ(classes, (QStringList{QStringLiteral("3A"), QStringLiteral("4B")}));
    // The subject window opens on the chosen class and subject.
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
    EXPECT_EQ(Main()->MDIChildCount(), 1);
    QPointer<QWidget> subject = dmqovActivations()->SubjectWindow.data();
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->windowTitle(), dmqovDataSets()->SubjectCaption);
    ASSERT_TRUE(TfmQzVuota::Of(subject)->Close());
    Flush();
    EXPECT_FALSE(subject);
    EXPECT_FALSE(dmqovActivations()->SubjectWindowOpen);

    // "Debiti": the class chooser, then the debts window's class.
    boxes->Clear();
    QString title;
    runs->Drive([&](QObject* window) {
        auto* chooser = qobject_cast<TfmQovSelCarCls*>(window);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return 2;
        title = chooser->windowTitle();
        QTest::mouseClick(chooser->buOk, Qt::LeftButton);
        return chooser->isVisible() ? 0 : chooser->result();
    });
    Click(dmqovActivations()->xafCarDeb);
    EXPECT_EQ(title, QStringLiteral("Seleziona Classe"));
    EXPECT_EQ(Texts(), QStringList{});
    // The debts window, maximised in the main window; closed again before the folder may change.
    ASSERT_EQ(Main()->MDIChildCount(), 1);
    auto* debts = qobject_cast<TfmqovCarDeb*>(dmqovActivations()->DebtsWindow.data());
    ASSERT_NE(debts, nullptr);
    EXPECT_TRUE(debts->SubWindow() && debts->SubWindow()->isMaximized());
    EXPECT_TRUE(dmqovActivations()->DebtsWindowOpen);
    debts->Close();
    Flush();
    EXPECT_EQ(Main()->MDIChildCount(), 0);
    EXPECT_FALSE(dmqovActivations()->DebtsWindowOpen);

    // The menu entries run the same commands: "Percorso di lavoro" from "Barra dei Menù".
    QAction* entry = nullptr;
    for (QAction* page : Main()->miApplBar->actions())
        if (page->menu())
            for (QAction* a : page->menu()->actions())
                if (a->text() == QStringLiteral("Percorso di lavoro"))
                    entry = a;
    ASSERT_NE(entry, nullptr);
    QString shown;
    AnswerFolderDialog(&shown, std::nullopt, false);
    const int before = runs->Count();
    entry->trigger();
    Flush();
    EXPECT_EQ(runs->Count(), before + 1);
    EXPECT_EQ(shown, DefaultFolder());
    EXPECT_EQ(PercValue(PercIni()), DefaultFolder());
}

}  // namespace
