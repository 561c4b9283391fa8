// The lookup edit over the test database: its three queries and their conditions, the key shown as its town's
// name, completion after the pause, code entry with Ctrl held, the search window on F8, the locks that abandon a
// key change, the errors of a list text without its macro and of an unregistered search window, and a Post that
// writes the chosen key.
#include "DBEditFixture.h"

#include "framework/QzFSearch.h"
#include "framework/QzUConfig.h"
#include "framework/QzUFormClasses.h"
#include "platform/ModalRun.h"
#include "platform/Variant.h"
#include "platform/ui/Beep.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

class LookupTest : public DBEditTest {
protected:
    void SetUp() override
    {
        DBEditTest::SetUp();
        TfmQzSearch::Register();
    }
    void TearDown() override
    {
        QzClearClasses();
        DBEditTest::TearDown();
    }
    // A lookup of the residents' town, as a form declares it: properties first, then the binding.
    TQzDBLookupEdit* Town(const QString& list = QString::fromLatin1(kTowns))
    {
        auto* edit = new TQzDBLookupEdit(form.get());
        edit->SetBounds(10, 10, 150, 22);
        edit->SetListCommandText(list);
        edit->KeyField = QStringLiteral("T.ICOMID");
        edit->ListField = QStringLiteral("T.SCOMNOME");
        edit->SetKeyFieldCode(QStringLiteral("T.SCOMCOD"));
        edit->Detail = QStringLiteral("Comuni");
        edit->SetDataSource(source);
        edit->SetDataField(QStringLiteral("ICOMID"));
        return edit;
    }
    static QVariant Value(IQzDataControl* control)
    {
        TQzVariant value;
        control->GetValue(value);
        return value.Value();
    }
    // One key event as the window system sends it (QTest's clicks with Ctrl press and release Ctrl around every
    // key, which is not how a user holds it).
    static void Send(QWidget* edit, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(edit, &event);
    }
    // Ctrl's own press and release as X11 reports them: the state before the key. Qt turns that into Ctrl held
    // on the press and no longer held on the release.
    static void HoldCtrl(QWidget* edit) { Send(edit, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier); }
    static void ReleaseCtrl(QWidget* edit) { Send(edit, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier); }
    static void CtrlKey(QWidget* edit, int key, Qt::KeyboardModifiers extra = {})
    {
        Send(edit, QEvent::KeyPress, key, Qt::ControlModifier | extra);
        Send(edit, QEvent::KeyRelease, key, Qt::ControlModifier | extra);
    }
    // Ctrl held while the digits are typed, then released.
    static void TypeCode(QWidget* edit, const QString& digits)
    {
        HoldCtrl(edit);
        for (QChar d : digits)
            CtrlKey(edit, Qt::Key_0 + d.digitValue());
        ReleaseCtrl(edit);
    }
};

TEST_F(LookupTest, QueriesGetTheirConditionsAtTheFirstMacro)
{
    Residents(1);
    TQzDBLookupEdit* town = Town();
    EXPECT_EQ(town->KeyQuery()->SQL(),
              QStringLiteral("SELECT T.ICOMID, T.SCOMCOD, T.SCOMNOME FROM TCOM_COMUNE T WHERE  (T.ICOMID = :T_ICOMID)  "
                             "ORDER BY T.SCOMNOME"));
    EXPECT_EQ(town->SearchQuery()->SQL(),
              QStringLiteral("SELECT T.ICOMID, T.SCOMCOD, T.SCOMNOME FROM TCOM_COMUNE T WHERE  (UPPER(T.SCOMNOME) LIKE "
                             ":T_SCOMNOME)  ORDER BY T.SCOMNOME"));
    EXPECT_EQ(town->CodeQuery()->SQL(),
              QStringLiteral("SELECT T.ICOMID, T.SCOMCOD, T.SCOMNOME FROM TCOM_COMUNE T WHERE  (T.SCOMCOD = :T_SCOMCOD)  "
                             "ORDER BY T.SCOMNOME"));
    // The bound key shows as its town; the value is the key.
    EXPECT_EQ(town->Text(), QStringLiteral("Milano"));
    EXPECT_EQ(town->KeyValue(), 2);
    EXPECT_EQ(Value(town), QVariant(2));
    EXPECT_EQ(town->GetField(), collection->FieldByName(QStringLiteral("ICOMID")));
    EXPECT_EQ(town->GetKeyField()->FieldName(), QStringLiteral("ICOMID"));
    EXPECT_EQ(town->GetDisplayField()->FieldName(), QStringLiteral("SCOMNOME"));
    EXPECT_EQ(town->ShortcutKey(), ShortCut(0x77, Qt::NoModifier));
    EXPECT_EQ(town->IconType(), xctSelectIns);
    collection->Locate(QStringLiteral("IRESID"), 2);
    EXPECT_EQ(town->Text(), QStringLiteral("Torino"));

    // A search field of its own; a text with the macro twice gets the condition at the first place only.
    town->ListSearchField = QStringLiteral("T.SCOMCOD");
    town->SetKeyFieldCode(QString());
    EXPECT_EQ(town->CodeBox(), nullptr);
    town->SetListCommandText(QStringLiteral("SELECT T.ICOMID, T.SCOMNOME FROM TCOM_COMUNE T WHERE ##WHERE## UNION "
                                            "SELECT T.ICOMID, T.SCOMNOME FROM TCOM_COMUNE T WHERE ##WHERE##"));
    town->BuildQueries(town->ListCommandText());
    EXPECT_EQ(town->KeyQuery()->SQL(), QStringLiteral("SELECT T.ICOMID, T.SCOMNOME FROM TCOM_COMUNE T WHERE  "
                                                      "(T.ICOMID = :T_ICOMID)  UNION SELECT T.ICOMID, T.SCOMNOME FROM "
                                                      "TCOM_COMUNE T WHERE ##WHERE##"));
    EXPECT_TRUE(town->SearchQuery()->SQL().contains(QStringLiteral(" (UPPER(T.SCOMCOD) LIKE :T_SCOMCOD) ")));
    EXPECT_TRUE(town->CodeQuery()->SQL().isEmpty());
    // An empty gate text empties all three.
    town->BuildQueries(QString());
    EXPECT_TRUE(town->KeyQuery()->SQL().isEmpty());
    EXPECT_TRUE(town->SearchQuery()->SQL().isEmpty());
}

TEST_F(LookupTest, OrderMacroOfTheSearchText)
{
    struct Case {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"SELECT A FROM T", "SELECT A FROM T ORDER BY ##ORDERBY##"},
        {"SELECT A FROM T ORDER BY A", "SELECT A FROM T ORDER BY ##ORDERBY##"},
        {"select a from t order by a desc", "select a from t order by ##ORDERBY##"},
        {"SELECT A FROM T ORDER  BY A, B", "SELECT A FROM T ORDER  BY ##ORDERBY##"},
        // Whole words outside quotes only.
        {"SELECT ORDERNO FROM T", "SELECT ORDERNO FROM T ORDER BY ##ORDERBY##"},
        {"SELECT A FROM T WHERE B = 'ORDER BY'", "SELECT A FROM T WHERE B = 'ORDER BY' ORDER BY ##ORDERBY##"},
        {"SELECT BYLINE FROM T ORDER BY BYLINE", "SELECT BYLINE FROM T ORDER BY ##ORDERBY##"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQzDBLookupEdit::AddOrderByMacro(QString::fromLatin1(c.text)), QString::fromLatin1(c.result))
            << c.text;
}

TEST_F(LookupTest, CompletionAfterThePause)
{
    Residents(1);
    TQzDBLookupEdit* town = Town();
    Show();
    town->setFocus();
    QTest::keyClicks(town, QStringLiteral("ro"));
    EXPECT_EQ(town->Text(), QStringLiteral("ro"));
    EXPECT_TRUE(town->CompletionTimer()->isActive());
    EXPECT_EQ(source->EditState(), esEdit);
    FireTimer(town->CompletionTimer());
    EXPECT_FALSE(town->CompletionTimer()->isActive());
    EXPECT_EQ(town->Text(), QStringLiteral("Roma"));
    EXPECT_EQ(town->selectionStart(), 2);
    EXPECT_EQ(town->selectedText(), QStringLiteral("ma"));
    EXPECT_EQ(town->KeyValue(), 1);
    EXPECT_EQ(Value(town), QVariant(1));
    // The search text and its "%" are a bound value: a quote is just a character.
    town->selectAll();
    QTest::keyClicks(town, QStringLiteral("r'o"));
    FireTimer(town->CompletionTimer());
    EXPECT_EQ(town->Text(), QString());
    // Nothing starts so: no key.
    QTest::keyClicks(town, QStringLiteral("zz"));
    FireTimer(town->CompletionTimer());
    EXPECT_EQ(town->KeyValue(), -1);
    EXPECT_TRUE(VarIsNull(Value(town)));
    // Deleting and pausing completes too.
    QTest::keyClicks(town, QStringLiteral("Napx"));
    QTest::keyClick(town, Qt::Key_Backspace);
    town->CompletionTimer()->stop();
    QTest::keyClick(town, Qt::Key_Home);
    QTest::keyClick(town, Qt::Key_Delete);
    EXPECT_TRUE(town->CompletionTimer()->isActive());
    town->setText(QStringLiteral("nap"));
    FireTimer(town->CompletionTimer());
    EXPECT_EQ(town->Text(), QStringLiteral("Napoli"));
    EXPECT_EQ(town->KeyValue(), 3);
    source->Post();
    EXPECT_EQ(ResidentRows().first(), QStringLiteral("1|Rossi|3|10,5|40"));
}

TEST_F(LookupTest, TheTimerWaitsAsTheGlobalValueSays)
{
    struct Case {
        QVariant value;
        int interval;
    };
    const Case cases[] = {{250, 250}, {0, 500}, {QStringLiteral("abc"), 500}, {QStringLiteral("750"), 750}, {-5, 500}};
    for (const Case& c : cases) {
        QzGlobalValues().SetValue(QStringLiteral("QZP_WaitForSearch"), c.value);
        TQzDBLookupEdit edit;
        EXPECT_EQ(edit.CompletionTimer()->interval(), c.interval) << c.value.toString().toStdString();
    }
}

TEST_F(LookupTest, CodeEntryWithCtrlHeld)
{
    Residents(1);
    TQzDBLookupEdit* town = Town();
    Show();
    town->setFocus();
    ASSERT_NE(town->CodeBox(), nullptr);
    EXPECT_FALSE(town->CodeBox()->isVisible());
    EXPECT_EQ(town->CodeBox()->geometry(), town->geometry());
    EXPECT_EQ(town->CodeBox()->palette().color(QPalette::Base), QColor(0, 128, 0));
    EXPECT_TRUE(town->CodeBox()->font().bold());

    HoldCtrl(town);
    EXPECT_TRUE(town->CodeBox()->isVisible());
    CtrlKey(town, Qt::Key_1);
    CtrlKey(town, Qt::Key_2, Qt::KeypadModifier);
    EXPECT_EQ(town->CodeBox()->text(), QStringLiteral("12"));
    EXPECT_EQ(town->Text(), QStringLiteral("Milano"));  // the digits went to the code box
    ReleaseCtrl(town);
    EXPECT_FALSE(town->CodeBox()->isVisible());
    EXPECT_EQ(town->Text(), QStringLiteral("Roma"));
    EXPECT_EQ(town->KeyValue(), 1);
    EXPECT_EQ(source->EditState(), esEdit);

    // A code no town has: the beep, nothing changes.
    Beeps::Counter beeps;
    TypeCode(town, QStringLiteral("99"));
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(town->KeyValue(), 1);
    EXPECT_EQ(town->Text(), QStringLiteral("Roma"));
    EXPECT_FALSE(town->CodeBox()->isVisible());

    // Ctrl+Enter is kept while a code is being typed; leaving the edit hides the box.
    HoldCtrl(town);
    CtrlKey(town, Qt::Key_4);
    Send(town, QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(town->CodeBox()->isVisible());
    EXPECT_EQ(town->CodeBox()->text(), QStringLiteral("4"));
    form->setFocus();
    EXPECT_FALSE(town->CodeBox()->isVisible());
    source->Post();
    EXPECT_EQ(ResidentRows().first(), QStringLiteral("1|Rossi|1|10,5|40"));
}

TEST_F(LookupTest, LocksAbandonAKeyChangeSilently)
{
    Residents(1);
    TQzDBLookupEdit* town = Town();
    int changes = 0;
    town->OnChangeFKValue = [&](QObject*) { ++changes; };
    Show();
    town->setFocus();
    source->SetEditLocked(true);
    EXPECT_THROW(town->SetKeyValue(3), EAbort);
    EXPECT_EQ(town->KeyValue(), 2);
    // Through the keyboard the abort shows nothing.
    TestSupport::MessageBoxRecorder boxes;
    Beeps::Counter beeps;
    TypeCode(town, QStringLiteral("30"));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(beeps.Count(), 0);
    EXPECT_EQ(town->KeyValue(), 2);
    EXPECT_EQ(town->Text(), QStringLiteral("Milano"));
    EXPECT_EQ(source->EditState(), esBrowse);
    EXPECT_EQ(changes, 0);
    source->SetEditLocked(false);
    town->SetKeyValue(3);
    EXPECT_EQ(town->Text(), QStringLiteral("Napoli"));
    EXPECT_EQ(changes, 1);
    source->Cancel();

    // On an empty data set the insert lock does the same.
    Residents(0, true);
    EXPECT_EQ(town->Text(), QString());
    source->SetInsertLocked(true);
    EXPECT_THROW(town->SetKeyValue(3), EAbort);
    EXPECT_EQ(source->EditState(), esBrowse);
    source->SetInsertLocked(false);
    town->SetKeyValue(3);
    EXPECT_EQ(source->EditState(), esInsert);
    EXPECT_EQ(town->Text(), QStringLiteral("Napoli"));
}

TEST_F(LookupTest, DefaultKeyOnInsert)
{
    Residents(1);
    TQzDBLookupEdit* town = Town();
    source->Insert();
    EXPECT_EQ(town->Text(), QString());
    EXPECT_EQ(town->KeyValue(), -1);
    EXPECT_TRUE(VarIsNull(Value(town)));
    source->Cancel();
    EXPECT_EQ(town->Text(), QStringLiteral("Milano"));
    town->SetDefaultValue(4);
    source->Insert();
    EXPECT_EQ(town->Text(), QStringLiteral("Torino"));
    EXPECT_EQ(Value(town), QVariant(4));
}

TEST_F(LookupTest, SearchWindowOnF8)
{
    Residents(1);
    TQzDBLookupEdit* town = Town();
    Show();
    town->setFocus();

    // Without the handler F8 opens nothing.
    QTest::keyClick(town, Qt::Key_F8);
    EXPECT_EQ(town->SearchWindow(), nullptr);

    QStringList log;
    town->OnShowSearchForm = [&](QObject* sender, TfmQzSearch* window) {
        EXPECT_EQ(sender, town);
        log.append(QStringLiteral("show %1").arg(window->InitialKey));
        TQzFieldItems& items = window->FieldItems();
        TQzFieldItem* name = items.Find(QStringLiteral("SCOMNOME"));
        ASSERT_NE(name, nullptr);
        name->Visible = true;
        name->Searchable = true;
    };
    town->OnCloseSearchForm = [&](QObject*, TfmQzSearch*, int result) { log.append(QStringLiteral("close %1").arg(result)); };
    TestSupport::ModalRunRecorder runs;
    runs.Drive([&](QObject* w) {
        auto* window = qobject_cast<TfmQzSearch*>(w);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Finestra di ricerca: Comuni"));
        EXPECT_EQ(window->Connection(), connection.get());
        EXPECT_EQ(window->CommandText(), QStringLiteral("SELECT T.ICOMID, T.SCOMCOD, T.SCOMNOME FROM TCOM_COMUNE T "
                                                        "WHERE 1=1 ORDER BY ##ORDERBY##"));
        EXPECT_EQ(window->DataSet()->FieldByName(QStringLiteral("SCOMNOME"))->AsString(), QStringLiteral("Milano"));
        window->edValue()->setText(QStringLiteral("nap"));
        window->edValueChange();
        FireTimer(window->SearchTimer());
        window->buOkClick();
        return window->ModalResult();
    });
    QTest::keyClick(town, Qt::Key_F8);
    EXPECT_EQ(runs.Count(), 1);
    EXPECT_EQ(log, (QStringList{"show 2", "close 1"}));
    EXPECT_EQ(town->KeyValue(), 3);
    EXPECT_EQ(town->Text(), QStringLiteral("Napoli"));
    EXPECT_EQ(source->EditState(), esEdit);

    // The lookups keep their own conditions after the search.
    EXPECT_TRUE(town->KeyQuery()->SQL().contains(QStringLiteral(" (T.ICOMID = :T_ICOMID) ")));
    EXPECT_EQ(town->LookupByKey(5), QStringLiteral("Rovigo"));
    EXPECT_EQ(town->LookupByCode(QStringLiteral("40")), QStringLiteral("Torino"));
    EXPECT_EQ(town->KeyValue(), 4);

    // The window is kept; a click on the icon opens it again, cancelled here.
    TfmQzSearch* first = town->SearchWindow();
    log.clear();
    runs.Answer(2);
    QTest::mouseClick(town->Icon(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(town->SearchWindow(), first);
    EXPECT_EQ(log, (QStringList{"show 4", "close 2"}));
    EXPECT_EQ(town->KeyValue(), 4);
    source->Post();
    EXPECT_EQ(ResidentRows().first(), QStringLiteral("1|Rossi|4|10,5|40"));

    // A read-only edit opens nothing.
    town->SetReadOnly(true);
    town->ShortcutAction();
    EXPECT_EQ(runs.Count(), 2);
}

TEST_F(LookupTest, ErrorsOfTheListTextAndOfTheSearchWindowClass)
{
    Residents(1);
    TQzDBLookupEdit* town = Town();
    town->OnShowSearchForm = [](QObject*, TfmQzSearch*) {};
    town->SearchForm = QStringLiteral("TfmCercaComuni");
    try {
        town->ShortcutAction();
        ADD_FAILURE() << "no error";
    } catch (const EQzInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La classe TfmCercaComuni non esiste o non è stata registrata. Inserire "
                                              "RegisterClass(TfmCercaComuni) nella sezione \"Initialization\" del "
                                              "sorgente."));
    }
    // Through F8 the error reaches the message box, not the event loop.
    Show();
    town->setFocus();
    {
        TestSupport::MessageBoxRecorder boxes;
        QTest::keyClick(town, Qt::Key_F8);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().text.startsWith(QStringLiteral("La classe TfmCercaComuni non esiste")));
    }
    // Registered under another spelling, it is found.
    town->SearchForm = QStringLiteral("tfmqzsearch");
    TestSupport::ModalRunRecorder runs;
    runs.Answer(2);
    town->ShortcutAction();
    EXPECT_EQ(runs.Count(), 1);

    // A list text without the macro: the lookups have no condition to fill.
    town->SetListCommandText(QStringLiteral("SELECT T.ICOMID, T.SCOMCOD, T.SCOMNOME FROM TCOM_COMUNE T"));
    town->BuildQueries(town->ListCommandText());
    const QString message =
        QStringLiteral("La costante ##WHERE## non è stata specificata all'interno della query ListCommandText");
    for (int which = 0; which < 3; ++which) {
        try {
            if (which == 0)
                town->LookupByKey(1);
            else if (which == 1)
                town->LookupByCode(QStringLiteral("12"));
            else
                town->SearchByText(QStringLiteral("ro"));
            ADD_FAILURE() << "no error " << which;
        } catch (const EQzInternalError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}

TEST_F(LookupTest, RefreshLookupShowsTheListAnew)
{
    Residents(1);
    TQzDBLookupEdit* town = Town();
    EXPECT_EQ(town->Text(), QStringLiteral("Milano"));
    Exec(QStringLiteral("UPDATE TCOM_COMUNE SET SCOMNOME = 'Milano città' WHERE ICOMID = 2"));
    town->RefreshLookup();
    EXPECT_EQ(town->Text(), QString::fromUtf8("Milano città"));
}

}  // namespace
