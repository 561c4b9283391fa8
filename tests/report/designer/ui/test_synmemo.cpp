// The code editor driven by keys and clicks on the widget.
#include "report/designer/ui/FR_SynMemo.h"

#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Latin-1 literals in, QStringList out, so that expected texts can be written as plain braces and
// compared whole with Raw() or Lines().
QStringList L(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* s : lines)
        out.append(QString::fromLatin1(s));
    return out;
}

// Googletest builds a new fixture for each test, so every test starts with its own empty editor,
// without bookmarks, undo steps or selection left by another.
class SynMemoTest : public testing::Test {
protected:
    void SetUp() override
    {
        memo.resize(400, 300);
        memo.show();
        memo.setFocus();
        // A fatal assertion in SetUp keeps the test body from running, so no keys or clicks go to
        // a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    }
    // The key goes straight to the memo, whichever widget has the focus. Each call is a full press
    // and release.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(&memo, static_cast<Qt::Key>(key), mods);
    }
    // Sends one key click per character, so a text of n characters reaches the editor as n
    // separate edits.
    void Type(const char* text) { QTest::keyClicks(&memo, QString::fromLatin1(text)); }
    // The lines as they are stored, trailing blanks included. memo.Lines() drops those blanks, so
    // tests about padding have to compare this list instead.
    QStringList Raw() const { return memo.Text().RawLines(); }
    int Col() const { return memo.Text().CursorColumn(); }
    int Line() const { return memo.Text().CursorLine(); }
    // Pixel centre of a cell of the visible text.
    QPoint CellPoint(int column, int line) const
    {
        // Columns and lines count from 1, the scroll offsets from 0. Unscrolled, cell (5, 2) gives
        // x = gutter + 4 widths + half a width and y = 1 height + half a height. The half cell
        // keeps the point away from the borders, where rounding could pick a neighbour.
        return {memo.GutterWidth() + (column - 1 - memo.Text().XOffset()) * memo.CellWidth() + memo.CellWidth() / 2,
                (line - 1 - memo.Text().YOffset()) * memo.CellHeight() + memo.CellHeight() / 2};
    }

    TfrSyntaxMemo memo;
};

TEST_F(SynMemoTest, TypingPastTheLineEndPadsIt)
{
    memo.SetLines(L({"", "ab"}));
    // The cursor may stand past the end of a line. Placing it there adds nothing; the nine blanks
    // come with the first typed character, which lands in column 10.
    memo.SetPos(10, 1);
    Type("x");
    EXPECT_EQ(Raw().first(), QString(9, QLatin1Char(' ')) + QLatin1Char('x'));
    EXPECT_EQ(Col(), 11);
    // "ab" ends at column 2, so columns 3 and 4 are filled before "y" goes into column 5.
    memo.SetPos(5, 2);
    Type("y");
    EXPECT_EQ(Raw().at(1), QStringLiteral("ab  y"));
    EXPECT_TRUE(memo.Modified());
}

TEST_F(SynMemoTest, BackspaceDeletesUnindentsAndJoins)
{
    memo.SetLines(L({"begin", "  x := 1;", "      y", "abc", "ab  ", "cd"}));
    // The six blanks put "y" at column 7. The nearest line above with a smaller indent starts at
    // column 3, so one key removes four blanks.
    memo.SetPos(7, 3);  // at the first non-blank column
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Raw().at(2), QStringLiteral("  y"));
    EXPECT_EQ(Col(), 3);
    Key(Qt::Key_Backspace);  // line 2 starts at the same column: line 1 gives the target
    EXPECT_EQ(Raw().at(2), QStringLiteral("y"));
    EXPECT_EQ(Col(), 1);

    // Inside the text Backspace takes a single character: the "b" left of column 3.
    memo.SetPos(3, 4);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Raw().at(3), QStringLiteral("ac"));
    EXPECT_EQ(Col(), 2);

    memo.SetPos(1, 6);  // joins to the trimmed line above
    Key(Qt::Key_Backspace);
    // Taking everything from the fifth line on also proves that the joined line is gone. The
    // cursor stays at the seam, column 3, between "ab" and "cd".
    EXPECT_EQ(Raw().mid(4), L({"abcd"}));
    EXPECT_EQ(Line(), 5);
    EXPECT_EQ(Col(), 3);

    memo.SetPos(1, 1);
    Key(Qt::Key_Backspace);  // nothing above the first line
    EXPECT_EQ(Raw().first(), QStringLiteral("begin"));
}

TEST_F(SynMemoTest, BackspaceOnABlankLineUnindentsToTheLineAbove)
{
    memo.SetLines(L({"  if x then", "    y;", ""}));
    memo.SetPos(5, 3);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Col(), 3);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Col(), 1);
}

TEST_F(SynMemoTest, TabGoesToTheNextWordOfALineAbove)
{
    memo.SetLines(L({"if  x  then", "a   b", "", "z"}));
    memo.SetPos(1, 3);
    Key(Qt::Key_Tab);  // line 2 decides: after "a" and its blanks
    EXPECT_EQ(Col(), 5);
    Key(Qt::Key_Tab);  // "b" at column 5 ends line 2: just past it
    EXPECT_EQ(Col(), 6);
    Key(Qt::Key_Tab);  // line 2 is too short, line 1 has "x  " at 6: blank, next non-blank is 8
    EXPECT_EQ(Col(), 8);
    // The three jumps, 1 to 5, 5 to 6 and 6 to 8, wrote blanks into the empty line: 4 + 1 + 2 = 7.
    EXPECT_EQ(Raw().at(2), QString(7, QLatin1Char(' ')));

    memo.SetPos(3, 4);  // line 3 reaches column 3 with blanks only: no word to go to
    Key(Qt::Key_Tab);
    EXPECT_EQ(Col(), 3);
    // Without a target Tab does not pad either: the cursor is at column 3, past the end of "z",
    // and the text stays as it was.
    EXPECT_EQ(Raw().at(3), QStringLiteral("z"));
    memo.SetPos(1, 1);
    Key(Qt::Key_Tab);  // no line above
    EXPECT_EQ(Col(), 1);
    EXPECT_EQ(Raw().first(), QStringLiteral("if  x  then"));
}

// In a dialog Qt normally uses Tab to move the focus to the next child, so the editor has to take
// the key for itself. This needs a second focusable widget; the fixture's own memo plays no part.
TEST_F(SynMemoTest, TabStaysInTheEditorInsideADialog)
{
    QDialog dialog;
    // The dialog is the parent and deletes both children when it goes out of scope.
    auto* editor = new TfrSyntaxMemo(&dialog);
    editor->setGeometry(0, 0, 300, 200);
    auto* other = new QPushButton(QStringLiteral("OK"), &dialog);
    other->setGeometry(0, 210, 80, 24);
    editor->SetLines(L({"ab  cd", ""}));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    editor->setFocus();
    editor->SetPos(1, 2);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->Text().CursorColumn(), 5);
    QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->Text().CursorLine(), 1);
}

TEST_F(SynMemoTest, CtrlIAndCtrlUShiftTheSelectedLines)
{
    memo.SetLines(L({"a", " b", "", "c"}));
    memo.SetPos(1, 1);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);  // ends at column 1 of line 4: that line stays out
    Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(Raw(), L({"  a", "   b", "  ", "c"}));
    Key(Qt::Key_U, Qt::ControlModifier);  // smallest indent of the non-blank lines is 2
    // The line of two blanks is neither measured nor shortened, though it lies in the selection. "
    // a" and "   b" each lose two blanks, which keeps their relative indent.
    EXPECT_EQ(Raw(), L({"a", " b", "  ", "c"}));
    Key(Qt::Key_U, Qt::ControlModifier);  // "a" has no indent: nothing moves
    EXPECT_EQ(Raw(), L({"a", " b", "  ", "c"}));
    // Same text as Raw() above except for the third line, whose two blanks are trailing ones and
    // are dropped on reading.
    EXPECT_EQ(memo.Lines(), L({"a", " b", "", "c"}));
}

TEST_F(SynMemoTest, CtrlYDeletesTheLineAndEmptiesTheLast)
{
    memo.SetLines(L({"a", "b", "c"}));
    memo.SetPos(1, 3);
    // Ctrl+Shift+digit puts the bookmark on the cursor's line, so SetPos has to come first.
    Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    memo.SetPos(2, 1);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Raw(), L({"b", "c"}));
    EXPECT_EQ(memo.Text().Bookmark(3), 1);
    memo.SetPos(2, 2);
    Key(Qt::Key_Y, Qt::ControlModifier);
    // The last line is emptied but not removed, so the cursor keeps a line to stand on.
    EXPECT_EQ(Raw(), L({"b", ""}));
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(Col(), 1);
}

TEST_F(SynMemoTest, JoinsAndNewLinesShiftBookmarks)
{
    memo.SetLines(L({"one", "two", "three", "four"}));
    memo.SetPos(1, 4);
    Key(Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier);
    memo.SetPos(1, 3);
    Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    memo.SetPos(1, 2);
    Key(Qt::Key_Backspace);  // "two" joins "one": lines below move up
    EXPECT_EQ(memo.Text().Bookmark(3), 1);
    EXPECT_EQ(memo.Text().Bookmark(4), 2);
    // "onetwo" has six characters, so a join at column 10 needs three blanks in columns 7 to 9
    // before "three".
    memo.SetPos(10, 1);
    Key(Qt::Key_Delete);  // past the end: the next line is appended after blanks
    EXPECT_EQ(Raw().first(), QStringLiteral("onetwo   three"));
    // The line that was joined had bookmark 3, and the mark follows its text to index 0 instead of
    // being lost.
    EXPECT_EQ(memo.Text().Bookmark(3), 0);
    EXPECT_EQ(memo.Text().Bookmark(4), 1);
    memo.SetPos(1, 1);
    Key(Qt::Key_Return);  // the whole line moves down, its bookmark with it
    EXPECT_EQ(memo.Text().Bookmark(3), 1);
    EXPECT_EQ(memo.Text().Bookmark(4), 2);
    Key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(Col(), 1);
}

TEST_F(SynMemoTest, CtrlShiftDigitSetsMovesAndRemovesBookmarks)
{
    memo.SetLines(L({"a", "b", "c"}));
    memo.SetPos(1, 1);
    Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    // Index 0 is the first line; -1, as at the end of this test, means that the bookmark is not
    // set.
    EXPECT_EQ(memo.Text().Bookmark(3), 0);
    memo.SetPos(1, 2);
    Key(Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);  // the line holds bookmark 5: nothing happens
    EXPECT_EQ(memo.Text().Bookmark(3), 0);
    EXPECT_EQ(memo.Text().Bookmark(5), 1);
    memo.SetPos(1, 3);
    Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);  // moves bookmark 3 from line 1
    EXPECT_EQ(memo.Text().Bookmark(3), 2);
    EXPECT_EQ(memo.Text().BookmarkOnLine(0), -1);
    Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);  // the line holds bookmark 3: removed
    EXPECT_EQ(memo.Text().Bookmark(3), -1);
}

TEST_F(SynMemoTest, PageKeysAtTheTextsEnds)
{
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    memo.SetLines(lines);
    const int rows = memo.Text().WindowRows();
    ASSERT_GT(rows, 3);
    ASSERT_LT(rows, 30);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(memo.Text().YOffset(), rows - 1);
    EXPECT_EQ(Line(), rows);
    for (int i = 0; i < 20; ++i)
        Key(Qt::Key_PageDown);
    EXPECT_EQ(Line(), 60);
    EXPECT_EQ(memo.Text().YOffset(), 59);  // the last line at the top
    Key(Qt::Key_PageUp);
    EXPECT_EQ(memo.Text().YOffset(), 59 - (rows - 1));
    for (int i = 0; i < 20; ++i)
        Key(Qt::Key_PageUp);
    EXPECT_EQ(memo.Text().YOffset(), 0);
    EXPECT_EQ(Line(), 1);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Line(), 1);
    EXPECT_TRUE(memo.ScrollBar()->isVisible());
}

TEST_F(SynMemoTest, ShiftExtendsTheSelectionAndCtrlASelectsAll)
{
    memo.SetLines(L({"abcdef", "gh"}));
    memo.SetPos(2, 1);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(memo.Text().SelectedText(), QStringLiteral("bcd"));
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(memo.Text().SelectedText(), QStringLiteral("bc"));
    // The cursor is at column 4 with "bc" selected. "X" takes the place of both characters, giving
    // "aXdef".
    Type("X");  // typing replaces the selection
    EXPECT_EQ(Raw().first(), QStringLiteral("aXdef"));
    EXPECT_FALSE(memo.Text().HasSelection());
    Key(Qt::Key_End, Qt::ShiftModifier);
    Key(Qt::Key_Right);  // a move without Shift drops it
    EXPECT_FALSE(memo.Text().HasSelection());

    Key(Qt::Key_A, Qt::ControlModifier);
    // Lines are joined by a line feed, with none after the last one.
    EXPECT_EQ(memo.Text().SelectedText(), QStringLiteral("aXdef\ngh"));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("aXdef\ngh"));
    Key(Qt::Key_X, Qt::ControlModifier);
    // Cutting everything leaves one empty line, not an empty list.
    EXPECT_EQ(Raw(), QStringList{QString()});
    Key(Qt::Key_V, Qt::ControlModifier);
    // Shift+Insert pastes like Ctrl+V. The first paste leaves the cursor behind "gh", so the
    // second one continues that line and gives "ghaXdef".
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Raw(), L({"aXdef", "ghaXdef", "gh"}));
}

// Each typed character is an undo step of its own and the history holds 32. The 33rd pushes out
// the oldest, so the first "a" can no longer be undone.
TEST_F(SynMemoTest, ThirtyThreeEditsOfWhichThirtyTwoUndo)
{
    for (int i = 0; i < 33; ++i)
        Type("a");
    EXPECT_EQ(memo.Text().UndoCount(), 32);
    // Forty is more than the history holds: the surplus presses must change nothing.
    for (int i = 0; i < 40; ++i)
        Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Raw(), L({"a"}));
    EXPECT_EQ(Col(), 2);
}

TEST_F(SynMemoTest, UndoPutsTheCursorBack)
{
    memo.SetLines(L({"abc"}));
    memo.SetPos(4, 1);
    Key(Qt::Key_Return);
    Type("d");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Raw(), L({"abc", ""}));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Raw(), L({"abc"}));
    EXPECT_EQ(Col(), 4);
    EXPECT_EQ(Line(), 1);
}

TEST_F(SynMemoTest, LinesReadBackWithoutTrailingBlanksAndAnOutsideChangeStartsOver)
{
    memo.SetLines(L({"a", "b"}));
    memo.SetPos(8, 2);
    Type("c ");
    Key(Qt::Key_Return);
    Type("   ");
    // Only trailing blanks go. The six blanks between "b" and "c" are inside the line and stay,
    // while the line made of blanks reads back as empty but is not dropped.
    EXPECT_EQ(memo.Lines(), L({"a", "b      c", ""}));

    // Setting lines from outside resets cursor, scroll offset and undo history, so the Ctrl+Z
    // below has no step that could bring back the old text.
    memo.SetLines(L({"x", "y"}));
    EXPECT_EQ(Col(), 1);
    EXPECT_EQ(Line(), 1);
    EXPECT_EQ(memo.Text().UndoCount(), 0);
    EXPECT_EQ(memo.Text().YOffset(), 0);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo.Lines(), L({"x", "y"}));
}

TEST_F(SynMemoTest, SearchWindowFindsOrShowsTheFooterMessage)
{
    TestSupport::ModalRunRecorder runs;
    memo.SetLines(L({"begin", "  Total := 0;", "end"}));
    // The driver has to be in place before Ctrl+F, because it acts on the window which that key
    // opens. Its return value is the result the window stored in its property.
    runs.Drive([](QObject* window) {
        auto* search = qobject_cast<TSynMemoSearch*>(window);
        EXPECT_NE(search, nullptr);
        EXPECT_EQ(search->windowTitle(), QStringLiteral("Search"));
        search->Edit1->setText(QStringLiteral("total"));
        QTest::mouseClick(search->Search, Qt::LeftButton);
        return search->property(ModalRuns::ResultProperty).toInt();
    });
    Key(Qt::Key_F, Qt::ControlModifier);
    // "total" was typed and "Total" found, so case is ignored. The footer then shows line and
    // column again.
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(Col(), 3);
    EXPECT_EQ(memo.FooterText(), QStringLiteral("2 : 3    "));

    runs.Drive([](QObject* window) {
        auto* search = qobject_cast<TSynMemoSearch*>(window);
        search->show();
        search->Edit1->setText(QStringLiteral("missing"));
        // Return in the edit field starts the search just as a click on the Search button does.
        QTest::keyClick(search->Edit1, Qt::Key_Return);
        return search->property(ModalRuns::ResultProperty).toInt();
    });
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(memo.FooterText(), QStringLiteral("Text \"missing\" not found."));
    EXPECT_EQ(memo.Text().LastSearchText, QStringLiteral("missing"));

    runs.Drive([](QObject* window) {
        auto* search = qobject_cast<TSynMemoSearch*>(window);
        search->Edit1->setText(QStringLiteral("end"));
        QTest::mouseClick(search->Button1, Qt::LeftButton);
        return search->property(ModalRuns::ResultProperty).toInt();
    });
    Key(Qt::Key_F, Qt::ControlModifier);  // cancelled: the text is kept, nothing searched
    EXPECT_EQ(memo.Text().LastSearchText, QStringLiteral("end"));
    EXPECT_EQ(Line(), 2);
    Key(Qt::Key_F3);
    EXPECT_EQ(Line(), 3);
    EXPECT_EQ(runs.Count(), 3);
}

TEST_F(SynMemoTest, ClickPlacesTheCursorAndDoubleClickSelectsAWord)
{
    memo.SetLines(L({"var", "  Total_2 := x;", "end"}));
    QTest::mouseClick(&memo, Qt::LeftButton, {}, CellPoint(5, 2));
    EXPECT_EQ(Col(), 5);
    EXPECT_EQ(Line(), 2);
    EXPECT_TRUE(memo.hasFocus());
    QTest::mouseDClick(&memo, Qt::LeftButton, {}, CellPoint(5, 2));
    // Underscore and digit belong to the word, so the selection runs from column 3 to the blank at
    // column 10, though the click hit column 5.
    EXPECT_EQ(memo.Text().SelectedText(), QStringLiteral("Total_2"));
    QTest::mouseClick(&memo, Qt::LeftButton, {}, CellPoint(1, 3));
    EXPECT_FALSE(memo.Text().HasSelection());
}

TEST_F(SynMemoTest, DraggingWithTheButtonDownSelects)
{
    memo.SetLines(L({"alpha beta"}));
    QTest::mousePress(&memo, Qt::LeftButton, {}, CellPoint(1, 1));
    // Built by hand because a drag is a move with the left button held: the button that caused the
    // event is none, the buttons that are down include the left one.
    QMouseEvent move(QEvent::MouseMove, CellPoint(6, 1), memo.mapToGlobal(CellPoint(6, 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&memo, &move);
    QTest::mouseRelease(&memo, Qt::LeftButton, {}, CellPoint(6, 1));
    // The end column is exclusive: from column 1 to column 6 gives five characters, without the
    // blank in column 6.
    EXPECT_EQ(memo.Text().SelectedText(), QStringLiteral("alpha"));
}

TEST_F(SynMemoTest, EnterSplitsALongLineWhole)
{
    // The long tail makes sure that the split carries over all the text right of the cursor,
    // whatever its length.
    const QString tail(2000, QLatin1Char('q'));
    memo.SetLines(QStringList{QStringLiteral("  ab") + tail});
    memo.SetPos(5, 1);
    Key(Qt::Key_Return);
    ASSERT_EQ(Raw().size(), 2);
    EXPECT_EQ(Raw().at(0), QStringLiteral("  ab"));
    EXPECT_EQ(Raw().at(1), QStringLiteral("  ") + tail);  // indented like the line it came from
    EXPECT_EQ(Col(), 3);
    EXPECT_EQ(Line(), 2);
}

TEST_F(SynMemoTest, ReadOnlyRefusesEdits)
{
    memo.SetLines(L({"abc"}));
    memo.SetReadOnly(true);
    memo.SetPos(2, 1);
    Type("x");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Return);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Raw(), L({"abc"}));
    EXPECT_FALSE(memo.Modified());
    // Read-only blocks changes, not movement. The refused keys left the cursor at column 2, so one
    // step right gives 3.
    Key(Qt::Key_Right);
    EXPECT_EQ(Col(), 3);
}

TEST_F(SynMemoTest, DropFromATreeViewInsertsTheNodeText)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("[Dati.\"Voto\"]")));
    QTreeView tree;
    tree.setModel(&model);
    // DropFrom() gets only the view and a point, so the node to insert has to be marked in the
    // view itself.
    tree.setCurrentIndex(model.index(0, 0));
    QWidget notATree;
    memo.SetLines(L({"a := ;"}));
    EXPECT_TRUE(TfrSyntaxMemo::AcceptsDragFrom(&tree));
    EXPECT_FALSE(TfrSyntaxMemo::AcceptsDragFrom(&notATree));
    EXPECT_FALSE(TfrSyntaxMemo::AcceptsDragFrom(nullptr));
    // Column 6 holds the semicolon, and the node text goes in before it.
    memo.DropFrom(&tree, CellPoint(6, 1));
    EXPECT_EQ(Raw().first(), QStringLiteral("a := [Dati.\"Voto\"];"));
}

TEST_F(SynMemoTest, FontChangeGivesTheAttributesItsNameAndSize)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(14);
    memo.setFont(f);
    EXPECT_EQ(memo.KeywordAttr().Font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(memo.CommentAttr().Font.pointSize(), 14);
    // Family and size come from the widget's font, the style does not: f is upright, yet comments
    // stay italic.
    EXPECT_TRUE(memo.CommentAttr().Font.italic());
    // DejaVu Sans is a proportional font.
    EXPECT_FALSE(memo.FixedPitch());
}

}  // namespace
