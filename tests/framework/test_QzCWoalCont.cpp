// The command module and its outlook-bar container on a real main window: headers, buttons and the entries
// under "Barra dei Menù" as each kind of page and command gets them, rebuilding, clicks, and the errors.
#include "ShellFixture.h"
#include "controls/ImgList.h"
#include "controls/mxOLButton.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCAtt.h"
#include "framework/QzCWoalCont.h"
#include "framework/QzMAttivazioni.h"
#include "framework/QzUMessages.h"
#include "tests/support/TestHelpers.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSplitter>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The headers in bar order, a hidden one in brackets, each with its buttons: "Caption[b1,b2]".
QString Headers(const TmxOutlookBar* bar)
{
    // isHidden reads a widget's own state, not its ancestors', so the text is the same whether or
    // not the main window was shown. It also means that a button in a hidden header gets brackets
    // only if the button itself was hidden.
    QStringList out;
    for (int i = 0; i < bar->GetHeaderCount(); ++i) {
        TmxOutlookBarHeader* h = bar->GetHeader(i);
        QStringList buttons;
        for (int j = 0; j < h->ButtonCount(); ++j) {
            TOutlookButton* b = h->GetButton(j);
            buttons.append(b->isHidden() ? u'(' + b->Caption() + u')' : b->Caption());
        }
        const QString caption = h->isHidden() ? u'(' + h->Caption() + u')' : h->Caption();
        out.append(caption + u'[' + buttons.join(u',') + u']');
    }
    return out.join(u' ');
}

// The entries under a menu, hidden ones in brackets, sub-entries in braces.
QString Entries(const QMenu* menu)
{
    // Recurses through submenus, so a page and its commands come out as one nested text. A hidden
    // page "Import" with a hidden command "Importa" gives "(Import{(Importa)})". Entries are
    // parted by spaces, unlike the commas between buttons, so a caption with a space in it looks
    // like two entries.
    QStringList out;
    for (QAction* a : menu->actions()) {
        QString text = a->text();
        // toString uses the portable form by default, so "Ctrl+V" reads the same on every platform
        // and in every language.
        if (!a->shortcut().isEmpty())
            text += u'=' + a->shortcut().toString();
        if (a->menu())
            text += u'{' + Entries(a->menu()) + u'}';
        out.append(a->isVisible() ? text : u'(' + text + u')');
    }
    return out.join(u' ');
}

// Searches depth first: an entry is compared before its own submenu, and the first match wins.
// Captions should therefore be unique within a test, or a page could hide a command of the same
// name. Returns null when nothing matches.
QAction* EntryNamed(const QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction* sub = EntryNamed(a->menu(), text))
                return sub;
    }
    return nullptr;
}

// Goes through the headers in bar order and returns the first button with this caption, or null.
// Several tests use the result unchecked, so a missing button there ends in a crash rather than a
// failed expectation.
TOutlookButton* ButtonNamed(const TmxOutlookBar* bar, const QString& caption)
{
    for (int i = 0; i < bar->GetHeaderCount(); ++i)
        for (int j = 0; j < bar->GetHeader(i)->ButtonCount(); ++j)
            if (bar->GetHeader(i)->GetButton(j)->Caption() == caption)
                return bar->GetHeader(i)->GetButton(j);
    return nullptr;
}

// Fixture with a real module and main window, and helpers that declare pages and commands. A
// declaration shows nothing by itself; headers, buttons and entries appear when the test calls
// Build.
class ModuleTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallBuiltLibrary();
        module.reset(QzCreateForm<TdmQzAttivazioni>());
        CreateMain();
        // The bar belongs to the main window, so it can be handed over only after CreateMain.
        module->SetOutlookBar(main->mxOLBar);
        bar = main->mxOLBar;
    }
    void TearDown() override
    {
        // The program's order: the main window goes first.
        main.reset();
        module.reset();
        ShellTest::TearDown();
    }

public:
    // Public, like the helpers after it, because the lambdas of the build table call it from
    // outside the class. The page is given to the module but not yet attached to the container;
    // Build does that.
    TQzApgPage* Page(const QString& caption, int order = 0)
    {
        auto* page = new TQzApgPage(module.get());
        page->SetCaption(caption);
        page->SetOrder(order);
        return page;
    }
    TQzAttComponent* Command(TQzApgPage* page, const QString& caption, int order = 0)
    {
        auto* att = new TQzAttComponent(module.get());
        att->SetCaption(caption);
        att->SetOrder(order);
        // The caption is captured by value, so ran keeps the name the command was declared with
        // even if a test renames it later.
        att->OnExecute = [this, caption](QObject*) { ran.append(caption); };
        att->SetParentPage(page);
        return att;
    }
    QMenu* ApplBar() const { return main->miApplBar; }

    std::unique_ptr<TdmQzAttivazioni> module;
    TmxOutlookBar* bar = nullptr;
    QStringList ran;
};

// ---- what each page and command gets

struct BuildCase {
    const char* name;
    // Declared through a function because the table's values exist before any fixture does: the
    // pages need the module that SetUp creates.
    std::function<void(ModuleTest&)> declare;
    const char* headers;
    const char* entries;
};

void PrintTo(const BuildCase& c, std::ostream* os)
{
    *os << c.name;
}

// Combines the fixture with the table, so each case starts from its own empty module and bar.
class BuildTable : public ModuleTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(BuildTable, HeadersButtonsAndEntries)
{
    const BuildCase& c = GetParam();
    c.declare(*this);
    module->Build();
    // Headers and entries are compared separately, since a page or command can have one without
    // the other.
    EXPECT_EQ(Headers(bar), QString::fromUtf8(c.headers));
    EXPECT_EQ(Entries(ApplBar()), QString::fromUtf8(c.entries));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BuildTable,
    ::testing::Values(
        BuildCase{"PagesByOrderEqualOrdersLaterFirst",
                  [](ModuleTest& t) {
                      // Each page goes in front of those with an equal or higher order: Due-a,
                      // then Due-b before it, then Uno before both, and Zero first of all.
                      t.Page(QStringLiteral("Due-a"), 2);
                      t.Page(QStringLiteral("Due-b"), 2);
                      t.Page(QStringLiteral("Uno"), 1);
                      t.Page(QStringLiteral("Zero"), 0);
                  },
                  "Zero[] Uno[] Due-b[] Due-a[]", "Zero Uno Due-b Due-a"},
        BuildCase{"CommandsInPageOrder",
                  [](ModuleTest& t) {
                      TQzApgPage* val = t.Page(QStringLiteral("Valutazione"));
                      t.Command(val, QStringLiteral("Voti"), 0);
                      t.Command(val, QStringLiteral("Debiti"), 1);
                      t.Command(val, QStringLiteral("Stampa"), 2);
                      TQzApgPage* util = t.Page(QStringLiteral("Ambiente"), 2);
                      // Sorting belongs to the page: Zip with 20 is declared first but comes after
                      // Percorso with 10. The commands of the first page are already declared in
                      // rising order.
                      util->SetSorted(true);
                      t.Command(util, QStringLiteral("Zip"), 20);
                      t.Command(util, QStringLiteral("Percorso"), 10);
                  },
                  "Valutazione[Voti,Debiti,Stampa] Ambiente[Percorso,Zip]",
                  "Valutazione{Voti Debiti Stampa} Ambiente{Percorso Zip}"},
        BuildCase{"HiddenPageHidesAllOfIt",
                  [](ModuleTest& t) {
                      TQzApgPage* shown = t.Page(QStringLiteral("Valutazione"));
                      t.Command(shown, QStringLiteral("Voti"));
                      TQzApgPage* hidden = t.Page(QStringLiteral("Import"), 1);
                      // Only the page is hidden, yet the command's button and entry come out
                      // hidden as well, since the command takes over its page's state.
                      hidden->SetVisible(false);
                      t.Command(hidden, QStringLiteral("Importa"));
                  },
                  "Valutazione[Voti] (Import)[(Importa)]", "Valutazione{Voti} (Import{(Importa)})"},
        BuildCase{"PageOutOfTheMenuKeepsItsHeader",
                  [](ModuleTest& t) {
                      TQzApgPage* page = t.Page(QStringLiteral("Solo barra"));
                      // Leaving the menu takes the commands along: "Comando" has a button but no
                      // entry anywhere, while the other page is unaffected.
                      page->SetInMenu(false);
                      t.Command(page, QStringLiteral("Comando"));
                      t.Command(t.Page(QStringLiteral("Menu"), 1), QStringLiteral("Altro"));
                  },
                  "Solo barra[Comando] Menu[Altro]", "Menu{Altro}"},
        BuildCase{"EmptyCaptionGetsAButtonButNoEntry",
                  [](ModuleTest& t) {
                      TQzApgPage* page = t.Page(QStringLiteral("Pagina"));
                      // The empty name before the comma in the expected "[,Con nome]" is this
                      // command's button.
                      t.Command(page, QString());
                      t.Command(page, QStringLiteral("Con nome"));
                  },
                  "Pagina[,Con nome]", "Pagina{Con nome}"},
        BuildCase{"DisabledAndHiddenCommands",
                  [](ModuleTest& t) {
                      TQzApgPage* page = t.Page(QStringLiteral("Pagina"));
                      // Being disabled leaves no trace in the two texts, so this case proves only
                      // that the command is still shown; the next test checks the enabled state
                      // itself.
                      t.Command(page, QStringLiteral("Spento"))->SetEnabled(false);
                      t.Command(page, QStringLiteral("Nascosto"))->SetVisible(false);
                  },
                  "Pagina[Spento,(Nascosto)]", "Pagina{Spento (Nascosto)}"},
        BuildCase{"ShortCutOnTheEntry",
                  [](ModuleTest& t) {
                      TQzApgPage* page = t.Page(QStringLiteral("Pagina"));
                      // Ctrl + 'V', and F5 with Shift.
                      auto* a = t.Command(page, QStringLiteral("Voti"));
                      // A shortcut is one number, the key code with the modifier flags added to
                      // it.
                      a->SetShortCut(scCtrl + 'V');
                      auto* b = t.Command(page, QStringLiteral("Aggiorna"));
                      b->SetShortCut(scShift + 0x74);
                  },
                  "Pagina[Voti,Aggiorna]", "Pagina{Voti=Ctrl+V Aggiorna=Shift+F5}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleTest, DisabledEntryAndButtonOfADisabledCommand)
{
    TQzApgPage* page = Page(QStringLiteral("Pagina"));
    Command(page, QStringLiteral("Spento"))->SetEnabled(false);
    module->Build();
    EXPECT_FALSE(ButtonNamed(bar, QStringLiteral("Spento"))->isEnabled());
    EXPECT_FALSE(EntryNamed(ApplBar(), QStringLiteral("Spento"))->isEnabled());
}

// ---- the parent entry

TEST_F(ModuleTest, ParentEntryIsClearedOncePerBuildAndEnabled)
{
    // The parent entry starts out disabled and the build enables it, which makes this check the
    // baseline for the one after Build.
    EXPECT_FALSE(ApplBar()->menuAction()->isEnabled());
    // A leftover entry to be cleared. Clearing has to happen once per build: if each page did it,
    // B would wipe out A and only "B{Due}" would remain.
    ApplBar()->addAction(QStringLiteral("Vecchia voce"));
    TQzApgPage* a = Page(QStringLiteral("A"));
    TQzApgPage* b = Page(QStringLiteral("B"), 1);
    Command(a, QStringLiteral("Uno"));
    Command(b, QStringLiteral("Due"));
    module->Build();
    EXPECT_TRUE(ApplBar()->menuAction()->isEnabled());
    EXPECT_EQ(Entries(ApplBar()), QStringLiteral("A{Uno} B{Due}"));

    // A second build (a page added later) leaves one set, the earlier pages in their place.
    Command(Page(QStringLiteral("Prima"), 0), QStringLiteral("Tre"));
    module->Build();
    EXPECT_EQ(Entries(ApplBar()), QStringLiteral("Prima{Tre} A{Uno} B{Due}"));
    EXPECT_EQ(Headers(bar), QStringLiteral("Prima[Tre] A[Uno] B[Due]"));
    // Building again with nothing new must give the same result: three headers, not six, and no
    // doubled entries.
    module->Build();
    EXPECT_EQ(Headers(bar), QStringLiteral("Prima[Tre] A[Uno] B[Due]"));
    EXPECT_EQ(bar->GetHeaderCount(), 3);
    EXPECT_EQ(Entries(ApplBar()), QStringLiteral("Prima{Tre} A{Uno} B{Due}"));
}

// Clearing is tied to the first page that gets an entry. With the only page kept out of the menu,
// the old entry survives although the build ran and made a header.
TEST_F(ModuleTest, ParentEntryKeepsItsEntriesWhenNoPageGetsOne)
{
    ApplBar()->addAction(QStringLiteral("Vecchia voce"));
    Page(QStringLiteral("Fuori menu"))->SetInMenu(false);
    module->Build();
    EXPECT_EQ(Entries(ApplBar()), QStringLiteral("Vecchia voce"));
    EXPECT_EQ(Headers(bar), QStringLiteral("Fuori menu[]"));
}

// ---- after the build

TEST_F(ModuleTest, SettersAfterTheBuildChangeNothingShown)
{
    TQzApgPage* page = Page(QStringLiteral("Pagina"));
    TQzAttComponent* first = Command(page, QStringLiteral("Primo"), 1);
    Command(page, QStringLiteral("Secondo"), 2);
    module->Build();
    // Each of these would show if it reached the controls: another caption, another place, a
    // disabled button, or an image index other than the -1 taken at build time.
    first->SetCaption(QStringLiteral("Cambiato"));
    first->SetOrder(99);
    first->SetEnabled(false);
    first->SetImageIndex(3);
    page->SetCaption(QStringLiteral("Altra"));
    EXPECT_EQ(Headers(bar), QStringLiteral("Pagina[Primo,Secondo]"));
    EXPECT_EQ(Entries(ApplBar()), QStringLiteral("Pagina{Primo Secondo}"));
    EXPECT_TRUE(ButtonNamed(bar, QStringLiteral("Primo"))->isEnabled());
    EXPECT_EQ(ButtonNamed(bar, QStringLiteral("Primo"))->ImageIndex(), -1);
}

TEST_F(ModuleTest, ClicksRunCommandsAndOpenPages)
{
    TQzApgPage* first = Page(QStringLiteral("Valutazione"));
    TQzApgPage* second = Page(QStringLiteral("Ambiente"), 1);
    Command(first, QStringLiteral("Voti"));
    Command(second, QStringLiteral("Percorso"));
    module->Build();
    // The last header made is the active one until a page's entry is clicked.
    bar->SetActiveHeader(bar->GetHeader(1));
    QAction* pageEntry = EntryNamed(ApplBar(), QStringLiteral("Valutazione"));
    ASSERT_NE(pageEntry, nullptr);
    // Opening the page's menu is its click.
    emit pageEntry->menu()->aboutToShow();
    EXPECT_EQ(bar->ActiveHeader(), first->Control());

    // Running a command from the menu leaves the bar alone: Percorso belongs to the second page,
    // yet the first stays active.
    EntryNamed(ApplBar(), QStringLiteral("Percorso"))->trigger();
    EXPECT_EQ(ran, QStringList{QStringLiteral("Percorso")});
    EXPECT_EQ(bar->ActiveHeader(), first->Control());

    // A mouse click needs a visible button, so its page is opened and the window is shown and laid
    // out first.
    bar->SetActiveHeader(qobject_cast<TmxOutlookBarHeader*>(second->Control()));
    main->resize(800, 600);
    main->show();
    QApplication::processEvents();
    TOutlookButton* button = ButtonNamed(bar, QStringLiteral("Percorso"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(ran, (QStringList{QStringLiteral("Percorso"), QStringLiteral("Percorso")}));
}

TEST_F(ModuleTest, PageEntryWithoutCommandsIsAPlainEntryThatOpensThePage)
{
    // With no commands there is no submenu, so the entry is triggered directly instead of through
    // aboutToShow.
    TQzApgPage* empty = Page(QStringLiteral("Vuota"));
    // The last header made starts as the active one. Without this second page "Vuota" would be
    // active already and the trigger would prove nothing.
    Page(QStringLiteral("Altra"), 1);
    module->Build();
    QAction* entry = EntryNamed(ApplBar(), QStringLiteral("Vuota"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->menu(), nullptr);
    entry->trigger();
    EXPECT_EQ(bar->ActiveHeader(), empty->Control());
}

TEST_F(ModuleTest, ErrorOfACommandClickedGoesToTheExceptionDisplay)
{
    // Created before the clicks, so that it catches the message boxes they raise.
    TestSupport::MessageBoxRecorder boxes;
    TQzAttComponent* att = Command(Page(QStringLiteral("Pagina")), QStringLiteral("Guasto"));
    att->OnExecute = [](QObject*) { throw EQzError(QStringLiteral("Comando non riuscito")); };
    module->Build();
    // Both ways of starting the command are tried, one box each, which makes the 2 expected below.
    // The exception doesn't reach the test, and the instance count returns to 0 even though the
    // run failed.
    EntryNamed(ApplBar(), QStringLiteral("Guasto"))->trigger();
    ButtonNamed(bar, QStringLiteral("Guasto"))->Click();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Comando non riuscito"));
    EXPECT_EQ(att->GetInstanceCount(), 0);
}

// ---- controls and their lives

TEST_F(ModuleTest, ControlsStandForTheirItemsUntilUnbuilt)
{
    TQzApgPage* page = Page(QStringLiteral("Pagina"));
    page->SetHint(QStringLiteral("Le valutazioni"));
    TQzAttComponent* att = Command(page, QStringLiteral("Voti"));
    att->SetImageIndex(0);
    module->Build();
    auto* header = qobject_cast<TmxOutlookBarHeader*>(page->Control());
    auto* button = qobject_cast<TOutlookButton*>(att->Control());
    ASSERT_TRUE(header && button);
    // The link runs both ways: the item knows its control, and the control's tag leads back to the
    // item.
    EXPECT_EQ(QzTagOf(header), page);
    EXPECT_EQ(QzTagOf(button), att);
    EXPECT_EQ(header->toolTip(), QStringLiteral("Le valutazioni"));
    // The button draws on the bar's image list, so the command's index counts within that list.
    EXPECT_EQ(button->LargeImages(), bar->Images());
    EXPECT_EQ(button->ImageIndex(), 0);
    EXPECT_FALSE(button->Transparent());
    EXPECT_EQ(button->Header(), header);

    // Unbuilding removes the controls but keeps the items, whose control pointers must become null
    // rather than dangle.
    module->Container()->Unbuild();
    EXPECT_EQ(page->Control(), nullptr);
    EXPECT_EQ(att->Control(), nullptr);
    EXPECT_EQ(bar->GetHeaderCount(), 0);
    EXPECT_FALSE(module->Container()->Built());
}

// The main window takes the bar and all its controls with it, and the container has to notice: its
// real control and the items' controls become null, so that the module can be destroyed afterwards
// without touching freed widgets.
TEST_F(ModuleTest, MainWindowGoingFirstLeavesNothingToFreeTwice)
{
    TQzApgPage* page = Page(QStringLiteral("Pagina"));
    TQzAttComponent* att = Command(page, QStringLiteral("Voti"));
    module->Build();
    main.reset();
    EXPECT_EQ(module->Container()->RealControl(), nullptr);
    EXPECT_FALSE(module->Container()->Built());
    EXPECT_EQ(page->Control(), nullptr);
    EXPECT_EQ(att->Control(), nullptr);
    // Done here rather than left to TearDown, so the destruction is part of the test; the later
    // reset finds an empty pointer and does nothing.
    module.reset();
}

TEST_F(ModuleTest, PageDestroyedLeavesTheContainer)
{
    TQzApgPage* page = Page(QStringLiteral("Via"));
    Page(QStringLiteral("Resta"), 1);
    module->Build();
    EXPECT_EQ(module->Container()->PageCount(), 2);
    // The page withdraws from the container as it is destroyed, so the count drops from 2 to 1 at
    // once and the next build doesn't run into a dead pointer.
    delete page;
    EXPECT_EQ(module->Container()->PageCount(), 1);
    module->Build();
    EXPECT_EQ(Entries(ApplBar()), QStringLiteral("Resta"));
}

// ---- errors

TEST_F(ModuleTest, BuildWithoutABarNamesNoContainer)
{
    Page(QStringLiteral("Pagina"));
    module->SetOutlookBar(nullptr);
    // Caught by hand instead of with EXPECT_THROW, because the message text is checked too.
    try {
        module->Build();
        FAIL() << "no exception";
    } catch (const EQzInternalError& e) {
        // The text ends after "in " because the container has no name to add.
        EXPECT_EQ(e.Message(), QStringLiteral("RealControl non specificato in "));
    }
    // Nothing was attached.
    EXPECT_EQ(module->Container()->PageCount(), 0);
}

TEST_F(ModuleTest, RemovingAPageThatIsNotAttached)
{
    TQzApgPage* page = Page(QStringLiteral("Pagina"));
    try {
        // Page only declares, and no build has run, so the container doesn't know this page.
        module->Container()->RemovePage(page);
        FAIL() << "no exception";
    } catch (const EQzInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La pagina non esiste: impossibile cancellarla"));
    }
    // Joining another container leaves the first one.
    TQzOLWoalCont other;
    page->SetWoalContainer(module->Container());
    // The page has already joined, so adding it again returns its existing index, 0. The empty
    // count after the move confirms that no second entry was stored.
    EXPECT_EQ(module->Container()->AddPage(page), 0);
    // A page is in one container at a time: setting another one moves it, and the counts go from 1
    // and 0 to 0 and 1.
    page->SetWoalContainer(&other);
    EXPECT_EQ(module->Container()->PageCount(), 0);
    EXPECT_EQ(other.PageCount(), 1);
}

TEST_F(ModuleTest, ControlsOfAnotherClassAreRefused)
{
    QWidget notABar;
    TQzOLWoalCont container;
    // Any widget is accepted here; the class is checked when a page control is made from it.
    container.SetRealControl(&notABar);
    TQzApgPage page;
    EXPECT_THROW(container.CreatePageControl(&page), EInvalidCast);

    // A proper bar is set this time, so the second exception can come only from the label given in
    // place of a header.
    container.SetRealControl(bar);
    TQzAttComponent att;
    QLabel notAHeader;
    EXPECT_THROW(container.CreateActivationControl(&att, &notAHeader), EInvalidCast);
}

// Three pages, each in a different situation: one the module doesn't own, one already in another
// container, and one that is owned and free. Build attaches just the last, so a page placed
// elsewhere on purpose isn't pulled back.
TEST_F(ModuleTest, OnlyOwnPagesWithoutAContainerAreAttached)
{
    TQzApgPage foreign;  // not the module's
    foreign.SetCaption(QStringLiteral("Estranea"));
    TQzOLWoalCont other;
    TQzApgPage* taken = Page(QStringLiteral("Presa"));
    taken->SetWoalContainer(&other);
    Page(QStringLiteral("Mia"));
    module->Build();
    EXPECT_EQ(Headers(bar), QStringLiteral("Mia[]"));
}

}  // namespace
