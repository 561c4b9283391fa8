// The search window over the test database: its query text and field items, the row it opens on, the search
// typed into its box, the keys of the box, the column sort, OK and Cancel.
#include "DBEditFixture.h"

#include "controls/DBGrids.h"
#include "framework/QzFSearch.h"
#include "framework/QzUFormClasses.h"
#include "platform/ModalRun.h"
#include "platform/Variant.h"
#include "tests/support/TestHelpers.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Checks the list of field items by itself, then drives a real search window over the rows of
// TCOM_COMUNE. The fixture gives each window test a fresh window on its connection. A test sets
// the query text first, because that builds the items, and then marks items as visible or
// searchable. Run() enters ShowModal() and hands the shown window to a callback whose return value
// ends the run. Inside it the tests pick a grid column, type into the box, fire the search timer
// by hand and read the current row. The window keeps its row and settings between runs, so their
// order within a test counts.
TEST(QzFieldItemsTest, ListOperations)
{
    TQzFieldItems items;
    items.AddTabList(QStringLiteral("ICOMID\tSCOMCOD\tSCOMNOME"));
    ASSERT_EQ(items.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(items.Items(i)->Visible);
        EXPECT_FALSE(items.Items(i)->Searchable);
        EXPECT_TRUE(items.Items(i)->Caption.isEmpty());
    }
    // Add() returns the index of the new item, 3 behind the three tabbed names. Its two flags are
    // visible and searchable in that order: DEXTRA turns up below under jkVisible and not under
    // jkSearchable.
    EXPECT_EQ(items.Add(QStringLiteral("DEXTRA"), QStringLiteral("Extra"), true, false), 3);
    // The lookup ignores case, and a name that is not in the list gives -1.
    EXPECT_EQ(items.IndexOf(QStringLiteral("scomnome")), 2);
    EXPECT_EQ(items.IndexOf(QStringLiteral("NESSUNO")), -1);
    EXPECT_EQ(items.Items(3)->DisplayCaption(), QStringLiteral("Extra"));
    // An item without a caption shows its field name instead.
    EXPECT_EQ(items.Items(0)->DisplayCaption(), QStringLiteral("ICOMID"));

    items.Items(1)->Visible = true;
    items.Items(1)->Searchable = true;
    items.Items(2)->Searchable = true;
    struct Case {
        TQzJoinKinds which;
        const char* names;
    };
    // Flags combine as "and": SCOMCOD has both, SCOMNOME is searchable alone and DEXTRA visible
    // alone, so asking for both leaves SCOMCOD. An empty set filters nothing.
    const Case cases[] = {
        {{}, "ICOMID;SCOMCOD;SCOMNOME;DEXTRA"},
        {jkSearchable, "SCOMCOD;SCOMNOME"},
        {jkVisible, "SCOMCOD;DEXTRA"},
        {jkSearchable | jkVisible, "SCOMCOD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(items.JoinNames(c.which, QStringLiteral(";")), QString::fromLatin1(c.names));
    TQzFieldItems none;
    EXPECT_EQ(none.JoinNames(jkVisible, QStringLiteral(", ")), QString());

    // Assign copies name, caption, flags and width; not the index fields nor the field number.
    items.Items(1)->Width = 80;
    // Both get values other than their defaults, so that their absence from the copy can be seen.
    items.Items(1)->IndexFields = QStringLiteral("2,1");
    items.Items(1)->FieldNo = 2;
    TQzFieldItems copy;
    // An item already there proves that Assign() replaces the list: the count afterwards is 4, not
    // 5.
    copy.Add(QStringLiteral("VECCHIO"), QString(), true, true);
    copy.Assign(items);
    ASSERT_EQ(copy.Count(), 4);
    const TQzFieldItem* c = copy.Items(1);
    EXPECT_EQ(c->FieldName, QStringLiteral("SCOMCOD"));
    EXPECT_TRUE(c->Visible && c->Searchable);
    EXPECT_EQ(c->Width, 80);
    EXPECT_TRUE(c->IndexFields.isEmpty());
    EXPECT_EQ(c->FieldNo, 0);
}

class SearchTest : public DBEditTest {
protected:
    // The window puts a sort column in place of ##orderby## before the text reaches its data set;
    // the first test expects a 1 there.
    static constexpr const char* kList = "SELECT ICOMID, SCOMCOD, SCOMNOME FROM TCOM_COMUNE ORDER BY ##orderby##";

    void SetUp() override
    {
        // The base comes first, since the window needs the connection made ready by it.
        DBEditTest::SetUp();
        window = std::make_unique<TfmQzSearch>();
        window->SetConnection(connection.get());
    }
    void TearDown() override
    {
        // The window was handed a plain pointer to the fixture's connection, so it goes before the
        // base is torn down.
        window.reset();
        DBEditTest::TearDown();
    }
    // The list with the town's name shown and searchable, beside its key when asked.
    void NamesSearchable(bool keyVisible = true, const char* indexFields = "")
    {
        // The text must be set before the items are touched: setting it rebuilds the list and
        // would drop the flags.
        window->SetCommandText(QString::fromLatin1(kList));
        TQzFieldItems& items = window->FieldItems();
        items.Items(0)->Visible = keyVisible;
        TQzFieldItem* name = items.Items(2);
        name->Visible = true;
        name->Searchable = true;
        name->Caption = QStringLiteral("Comune");
        name->IndexFields = QString::fromLatin1(indexFields);
    }
    // Runs the window modally; `drive` gets it shown with its rows and returns what ends the run.
    int Run(std::function<int(TfmQzSearch&)> drive)
    {
        // The recorder lives as long as this call, so a later run in the same test starts with its
        // own.
        TestSupport::ModalRunRecorder runs;
        runs.Drive([&](QObject* w) {
            auto* search = qobject_cast<TfmQzSearch*>(w);
            // An ASSERT cannot stand here, because it returns without a value and this lambda
            // returns an int.
            EXPECT_NE(search, nullptr);
            search->show();
            // Focus and key events need a window that is really on the screen.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(search));
            const int result = drive(*search);
            search->hide();
            return result;
        });
        return window->ShowModal();
    }
    // ICOMID comes first in the queries used here, so field 0 is the key.
    int Key() const { return window->DataSet()->Field(0)->AsInteger(); }
    // Looked up by name because SCOMNOME is the third field of kList but the second in the shorter
    // queries.
    QString Name() const { return window->DataSet()->FieldByName(QStringLiteral("SCOMNOME"))->AsString(); }

    std::unique_ptr<TfmQzSearch> window;
};

TEST_F(SearchTest, QueryTextItemsAndTheLayout)
{
    window->SetCommandText(QString::fromLatin1(kList));
    EXPECT_EQ(window->CommandText(), QString::fromLatin1(kList));
    // CommandText() keeps the placeholder as it was given, while the data set gets the text with
    // the placeholder filled in.
    EXPECT_EQ(window->DataSet()->CommandText(),
              QStringLiteral("SELECT ICOMID, SCOMCOD, SCOMNOME FROM TCOM_COMUNE ORDER BY 1"));
    TQzFieldItems& items = window->FieldItems();
    ASSERT_EQ(items.Count(), 3);
    const char* names[] = {"ICOMID", "SCOMCOD", "SCOMNOME"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items.Items(i)->FieldName, QString::fromLatin1(names[i]));
        // Field numbers count from 1, item indexes from 0.
        EXPECT_EQ(items.Items(i)->FieldNo, i + 1);
        EXPECT_FALSE(items.Items(i)->Visible);
        EXPECT_FALSE(items.Items(i)->Searchable);
    }
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Finestra di ricerca"));
    EXPECT_EQ(window->size(), QSize(491, 371));
    EXPECT_EQ(window->TooWideLabel()->text(), QStringLiteral("Ricerca troppo estesa!"));
    EXPECT_EQ(window->buOk()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(window->buOk()->isDefault());
    EXPECT_EQ(window->buCancel()->text(), QStringLiteral("Annulla"));
    EXPECT_EQ(window->acEditTab()->shortcut(), QKeySequence(Qt::Key_F7));

    // Without visible items the grid shows every field, the box cannot be typed in and the rows follow the
    // first column.
    Run([&](TfmQzSearch& w) {
        EXPECT_EQ(w.grSearch()->Columns().Count(), 3);
        EXPECT_TRUE(w.edValue()->isReadOnly());
        EXPECT_TRUE(w.buOk()->isEnabled());
        EXPECT_FALSE(w.buEdit()->isVisible());  // no edit form handler
        QList<int> keys;
        for (w.DataSet()->First(); !w.DataSet()->Eof(); w.DataSet()->Next())
            keys.append(w.DataSet()->Field(0)->AsInteger());
        EXPECT_EQ(keys, (QList<int>{1, 2, 3, 4, 5, 6}));
        // 2 is the result that Cancel and Escape leave, so these runs end without choosing a row.
        return 2;
    });

    // A new text gives new items: a handler adjusts them after setting the text.
    items.Items(0)->Visible = true;
    window->SetCommandText(QStringLiteral("SELECT ICOMID, SCOMNOME FROM TCOM_COMUNE ORDER BY ##ORDERBY##"));
    // The reference taken before the change still serves, because the window refills the same list
    // object.
    EXPECT_EQ(items.Count(), 2);
    EXPECT_FALSE(items.Items(0)->Visible);
}

TEST_F(SearchTest, TheRowItOpensOn)
{
    struct Case {
        int initialKey;
        int key;
    };
    // The rows are sorted by the searchable name: 0 opens on the first of them (Milano); an unknown key leaves the
    // window where it was, here on the query's first row (Roma, first by key) where it first opened.
    const Case cases[] = {{999, 1}, {4, 4}, {0, 2}, {-3, 2}};
    // With the key hidden, the name is the first grid column, so the window opens with the
    // searchable column selected and the rows already sorted by it.
    NamesSearchable(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initialKey);
        window->InitialKey = c.initialKey;
        Run([&](TfmQzSearch& w) {
            EXPECT_EQ(Key(), c.key);
            // The box shows the searchable column's value of that row, all selected.
            EXPECT_EQ(w.edValue()->text(), Name());
            EXPECT_EQ(w.edValue()->selectedText(), Name());
            return 2;
        });
    }
}

TEST_F(SearchTest, TypingFindsTheFirstRowStartingSoAndOkReturnsItsKey)
{
    NamesSearchable();
    TestSupport::MessageBoxRecorder boxes;
    const int result = Run([&](TfmQzSearch& w) {
        // ICOMID and SCOMNOME are visible, SCOMCOD is not; the name is therefore grid column 1
        // although it is field item 2.
        EXPECT_EQ(w.grSearch()->Columns().Count(), 2);
        EXPECT_EQ(w.grSearch()->Columns()[1]->Title().Caption(), QStringLiteral("Comune"));
        // Selecting the searchable column is what opens the box for typing and sorts the rows by
        // that column.
        w.grSearch()->SetSelectedIndex(1);
        EXPECT_FALSE(w.edValue()->isReadOnly());
        EXPECT_EQ(w.DataSet()->IndexFieldNames(), QStringLiteral("SCOMNOME"));
        w.edValue()->setFocus();
        w.edValue()->clear();
        QTest::keyClicks(w.edValue(), QStringLiteral("ro"));
        // OK stays off from the first key until the search has run, so a row that does not match
        // the text cannot be accepted meanwhile.
        EXPECT_FALSE(w.buOk()->isEnabled());
        EXPECT_TRUE(w.SearchTimer()->isActive());
        EXPECT_EQ(w.SearchTimer()->interval(), 500);
        // Fires the pending search at once instead of waiting for the 500 ms interval.
        FireTimer(w.SearchTimer());
        EXPECT_FALSE(w.SearchTimer()->isActive());
        // Both Roma and rocca begin with "ro" when case is ignored; Roma is the one expected.
        EXPECT_EQ(Name(), QStringLiteral("Roma"));
        EXPECT_EQ(w.edValue()->text(), QStringLiteral("Roma"));
        // The two typed letters stay unselected and the completed rest is selected, so the next
        // key overwrites the completion and extends what was typed.
        EXPECT_EQ(w.edValue()->selectionStart(), 2);
        EXPECT_EQ(w.edValue()->selectedText(), QStringLiteral("ma"));
        EXPECT_TRUE(w.buOk()->isEnabled());

        // Nothing starts so: OK goes off, the row stays.
        QTest::keyClicks(w.edValue(), QStringLiteral("zz"));
        FireTimer(w.SearchTimer());
        EXPECT_FALSE(w.buOk()->isEnabled());
        EXPECT_EQ(Name(), QStringLiteral("Roma"));
        // Case does not matter.
        w.edValue()->selectAll();
        QTest::keyClicks(w.edValue(), QStringLiteral("ROC"));
        FireTimer(w.SearchTimer());
        // The box takes over the spelling of the row found, so "ROC" turns into "rocca".
        EXPECT_EQ(w.edValue()->text(), QStringLiteral("rocca"));
        EXPECT_TRUE(w.buOk()->isEnabled());
        QTest::mouseClick(w.buOk(), Qt::LeftButton);
        // The click leaves its result in this property; returning it lets ShowModal() pass it on,
        // as checked below.
        return w.property(ModalRuns::ResultProperty).toInt();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(window->ModalResult(), 1);
    // With no ResultField set, the value is the key of rocca, 6.
    EXPECT_EQ(window->ResultValue.Value().toInt(), 6);
    EXPECT_EQ(boxes.Count(), 0);

    // Another field as the result.
    window->ResultField = QStringLiteral("SCOMCOD");
    // The opening row is still found by its key: key 3 has the code "30", and that code is now the
    // result.
    window->InitialKey = 3;
    Run([&](TfmQzSearch& w) {
        w.buOkClick();
        return w.ModalResult();
    });
    EXPECT_EQ(window->ResultValue.Value().toString(), QStringLiteral("30"));
}

TEST_F(SearchTest, NumbersAreSearchedWhole)
{
    window->SetCommandText(QString::fromLatin1(kList));
    window->FieldItems().Items(0)->Visible = true;
    window->FieldItems().Items(0)->Searchable = true;
    window->FieldItems().Items(2)->Visible = true;
    Run([&](TfmQzSearch& w) {
        struct Case {
            const char* text;
            bool found;
            int key;
        };
        // A text that is no number is not found, and raises nothing.
        const Case cases[] = {{"3", true, 3}, {"ab", false, 3}, {"5", true, 5}, {"2,5", false, 5}, {"", true, 1}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            w.edValue()->setText(QString::fromLatin1(c.text));
            // setText() does not emit textEdited() as typing does, so the change handler is called
            // directly.
            w.edValueChange();
            FireTimer(w.SearchTimer());
            EXPECT_EQ(w.buOk()->isEnabled(), c.found);
            EXPECT_EQ(Key(), c.key);
        }
        return 2;
    });
}

TEST_F(SearchTest, IndexFieldsSortTheRows)
{
    struct Case {
        const char* text;
        const char* names;
    };
    // Numbers count the query's fields from 1, so "2" becomes SCOMCOD. Blanks around a part are
    // dropped, and the commas become semicolons. A part that is no valid number, such as 0, 9 or
    // X, passes through unchanged.
    const Case cases[] = {
        {"2,SCOMNOME", "SCOMCOD;SCOMNOME"}, {"3", "SCOMNOME"}, {"1, 2", "ICOMID;SCOMCOD"}, {"0,X", "0;X"}, {"9", "9"},
    };
    // The index fields belong to the name item, so selecting the name column sorts by code first
    // and not by name.
    NamesSearchable(true, "2,SCOMNOME");
    window->InitialKey = 5;
    Run([&](TfmQzSearch& w) {
        for (const Case& c : cases)
            EXPECT_EQ(w.ExpandIndexFields(QString::fromLatin1(c.text)), QString::fromLatin1(c.names)) << c.text;
        w.grSearch()->SetSelectedIndex(1);
        EXPECT_EQ(w.DataSet()->IndexFieldNames(), QStringLiteral("SCOMCOD;SCOMNOME"));
        EXPECT_EQ(Key(), 5);  // the current row stays
        QStringList codes;
        // The walk moves the current row, so it comes after the check of the key.
        for (w.DataSet()->First(); !w.DataSet()->Eof(); w.DataSet()->Next())
            codes.append(w.DataSet()->FieldByName(QStringLiteral("SCOMCOD"))->AsString());
        EXPECT_EQ(codes, (QStringList{"12", "20", "30", "40", "50", "60"}));
        return 2;
    });
}

TEST_F(SearchTest, MovingKeysOfTheSearchBox)
{
    window->SetCommandText(QString::fromLatin1(kList));
    // Three visible items give grid columns 0 to 2, the range the cases rely on.
    for (int i = 0; i < 3; ++i)
        window->FieldItems().Items(i)->Visible = true;
    struct Case {
        const char* name;
        // Columns count from 0 and rows from 1.
        int col, row;  // where it starts
        int key;
        Qt::KeyboardModifiers shift;
        // Whether the window takes the key for itself; false leaves it to the box.
        bool acts;
        int endCol, endRow;
    };
    // A key that would not move anything is not taken: down acts on row 3 and not on row 6, the
    // last. The table's six rows fit within one page, so page down from row 2 stops at 6 and page
    // up from row 5 at 1.
    const Case cases[] = {
        {"right", 1, 3, Qt::Key_Right, {}, true, 2, 3},
        {"right on the last column", 2, 3, Qt::Key_Right, {}, false, 2, 3},
        {"left", 1, 3, Qt::Key_Left, {}, true, 0, 3},
        {"left on the first column", 0, 3, Qt::Key_Left, {}, false, 0, 3},
        {"up", 1, 3, Qt::Key_Up, {}, true, 1, 2},
        {"up at the beginning", 1, 1, Qt::Key_Up, {}, false, 1, 1},
        {"down", 1, 3, Qt::Key_Down, {}, true, 1, 4},
        {"down at the end", 1, 6, Qt::Key_Down, {}, false, 1, 6},
        {"page down", 1, 2, Qt::Key_PageDown, {}, true, 1, 6},
        {"page up", 1, 5, Qt::Key_PageUp, {}, true, 1, 1},
        {"page up at the beginning", 1, 1, Qt::Key_PageUp, {}, false, 1, 1},
        {"ctrl+home", 1, 4, Qt::Key_Home, Qt::ControlModifier, true, 1, 1},
        {"ctrl+end", 1, 2, Qt::Key_End, Qt::ControlModifier, true, 1, 6},
        {"ctrl+end at the end", 1, 6, Qt::Key_End, Qt::ControlModifier, false, 1, 6},
        {"home is the box's", 1, 4, Qt::Key_Home, {}, false, 1, 4},
        {"a letter is the box's", 1, 4, Qt::Key_A, {}, false, 1, 4},
    };
    Run([&](TfmQzSearch& w) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Row and column are set anew for each case, so no case depends on where the last one
            // ended.
            w.DataSet()->SetRecNo(c.row);
            w.grSearch()->SetSelectedIndex(c.col);
            EXPECT_EQ(w.edValueKeyDown(c.key, c.shift), c.acts);
            EXPECT_EQ(w.grSearch()->SelectedIndex(), c.endCol);
            EXPECT_EQ(w.DataSet()->RecNo(), c.endRow);
        }
        // Through the box itself: a key that acts does not reach it.
        w.DataSet()->SetRecNo(2);
        w.edValue()->setText(QStringLiteral("abc"));
        // The cursor starts away from 0 so that the effect of Home can be seen.
        w.edValue()->setCursorPosition(1);
        QTest::keyClick(w.edValue(), Qt::Key_Down);
        EXPECT_EQ(w.DataSet()->RecNo(), 3);
        // Without Ctrl the key is left to the box, which moves its cursor and not the row.
        QTest::keyClick(w.edValue(), Qt::Key_Home);
        EXPECT_EQ(w.edValue()->cursorPosition(), 0);
        return 2;
    });
}

TEST_F(SearchTest, OnlyQueriesAreSupported)
{
    for (TSQLCommandType type : {ctTable, ctStoredProc}) {
        try {
            window->SetCommandType(type);
            ADD_FAILURE() << "no error";
        } catch (const EQzInternalError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Le tipologie ctTable e ctStoredProc non sono supportate"));
        }
        // A refused type must leave the old one in place.
        EXPECT_EQ(window->CommandType(), ctQuery);
    }
    window->SetCommandType(ctQuery);
    EXPECT_EQ(window->CommandType(), ctQuery);
}

TEST_F(SearchTest, EmptyResultsCancelAndTheGridsKeys)
{
    // No rows: OK is off from the start.
    window->SetCommandText(QStringLiteral("SELECT ICOMID, SCOMNOME FROM TCOM_COMUNE WHERE ICOMID > 100 ORDER BY ##ORDERBY##"));
    Run([&](TfmQzSearch& w) {
        EXPECT_FALSE(w.buOk()->isEnabled());
        QTest::keyClick(&w, Qt::Key_Escape);
        return w.ModalResult();
    });
    EXPECT_EQ(window->ModalResult(), 2);

    // A letter typed in the grid goes to the box and starts a search there.
    NamesSearchable();
    Run([&](TfmQzSearch& w) {
        // The letter can start a search because the selected column is the searchable one.
        w.grSearch()->SetSelectedIndex(1);
        w.grSearch()->setFocus();
        QTest::keyClick(w.grSearch(), 'n');
        EXPECT_TRUE(w.edValue()->hasFocus());
        EXPECT_EQ(w.edValue()->text(), QStringLiteral("n"));
        // The cursor stands behind the letter, so typing simply goes on in the box.
        EXPECT_EQ(w.edValue()->cursorPosition(), 1);
        EXPECT_TRUE(w.SearchTimer()->isActive());
        FireTimer(w.SearchTimer());
        EXPECT_EQ(Name(), QStringLiteral("Napoli"));
        QTest::mouseClick(w.buCancel(), Qt::LeftButton);
        return w.ModalResult();
    });
    EXPECT_EQ(window->ModalResult(), 2);
}

TEST_F(SearchTest, ASelectedColumnWithoutItemIsToldAtShowing)
{
    // The handler must be in place before the text is set, because the items are built at that
    // moment.
    window->OnGetFieldNames = [](TfmQzSearch*, QStringList& names) { names = QStringList{"SCOMCOD"}; };
    window->SetCommandText(QString::fromLatin1(kList));
    ASSERT_EQ(window->FieldItems().Count(), 1);
    // The number is the field's place in the query, not in the shortened list: SCOMCOD is item 0
    // but field 2.
    EXPECT_EQ(window->FieldItems().Items(0)->FieldNo, 2);
    TestSupport::ModalRunRecorder runs;
    try {
        // No item is visible, so the grid shows all the fields and its first column, ICOMID, has
        // no item to match it.
        window->ShowModal();
        ADD_FAILURE() << "no error";
    } catch (const EQzInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Campo inesistente: ICOMID"));
    }
    // The error comes before the modal run is entered.
    EXPECT_EQ(runs.Count(), 0);
    // Painting such a grid raises nothing.
    EXPECT_FALSE(window->grSearch()->grab().isNull());
}

TEST_F(SearchTest, TheEditActionOpensTheRegisteredEditForm)
{
    NamesSearchable();
    QzRegisterClass(QStringLiteral("TfmEditComuni"), [](QObject* owner) -> QWidget* {
        auto* form = new QDialog(qobject_cast<QWidget*>(owner));
        form->setObjectName(QStringLiteral("EditComuni"));
        return form;
    });
    // Written in another case than the registered name, which must still be found.
    window->EditFormClass = QStringLiteral("tfmeditcomuni");
    QWidget* given = nullptr;
    window->OnEditForm = [&](TfmQzSearch* sender, QWidget* form) {
        EXPECT_EQ(sender, window.get());
        given = form;
    };
    Run([&](TfmQzSearch& w) {
        EXPECT_TRUE(w.buEdit()->isVisible());
        EXPECT_TRUE(w.acEditTab()->isEnabled());
        // A second recorder answers the edit form's modal run, nested inside the run of the search
        // window.
        TestSupport::ModalRunRecorder editRuns;
        editRuns.Drive([&](QObject* form) {
            EXPECT_EQ(form->objectName(), QStringLiteral("EditComuni"));
            // The row is added while the edit form is open, so a count of 7 afterwards can come
            // only from reading the table again.
            Exec(QStringLiteral("INSERT INTO TCOM_COMUNE VALUES (7, '70', 'Aosta')"));
            return 1;
        });
        w.acEditTab()->trigger();
        EXPECT_NE(given, nullptr);
        EXPECT_EQ(editRuns.Count(), 1);
        EXPECT_EQ(w.DataSet()->RecordCount(), 7);  // refreshed after OK
        return 2;
    });
    // The registration is not tied to the fixture, so it is removed here and does not reach later
    // tests.
    QzClearClasses();
}

}  // namespace
