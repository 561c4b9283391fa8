// The grade frame over a copy of the demo in the subject window: the check of a typed value per kind, Backspace
// and a cell emptied otherwise, and saving (what is written, what is kept, and a failure leaving the file as it
// was).
#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUEntryWindow.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/MessageBox.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "tests/grading/GradingFixture.h"
#include "tests/support/RefusingFolder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using namespace GradingTest;

// The class window as the single-pupil and subject windows reach it: its active tab's kind and row, and the grid
// of a kind.
class StandInClassWindow : public QWidget, public IqovEntryWindow {
public:
    TqurStringGrid* grid = nullptr;
    int kind = 0;
    int row = -1;
    int ActiveTabKind() const override { return kind; }
    int ActiveTabRow() const override { return row; }
    TqurStringGrid* KindGrid(int dataKind) const override { return dataKind == kind ? grid : nullptr; }
};

class CarVotTest : public GradingFixture {
protected:
    void SetUp() override
    {
        GradingFixture::SetUp();
        recorder.emplace();
        QDir().mkpath(MainDir() + QStringLiteral("LIB"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), MainDir() + QStringLiteral("LIB/QzLCommon.dll")));
        CopyDemo();
    }
    void TearDown() override
    {
        frame.reset();
        recorder.reset();
        GradingFixture::TearDown();
    }

    // The subject window over the demo's first class and its first subject (two grade components).
    void Open(int kind, int subject = 3011, int window = 2)
    {
        frame.reset();
        CreateModules(QStringLiteral("Docente"));
        Dm().ClsSesMatId = subject;
        Dm().OpenClassSession();
        frame = std::make_unique<TfrqovCarVot>();
        frame->resize(900, 420);
        frame->WindowKind = window;
        frame->Session = qovCurrentSession(Dm());
        frame->show();
        frame->Prepare(kind);
    }

public:
    TqurStringGrid& Grid() { return *frame->grGrid; }

protected:

    // Typing into the current cell: the first character opens the editor, the rest go to it.
    void Type(const QString& text) { Type(Grid(), text); }
    static void Type(TqurStringGrid& grid, const QString& text)
    {
        QTest::keyClicks(&grid, text.left(1));
        ASSERT_TRUE(grid.InplaceEditor() && grid.InplaceEditor()->isVisible());
        QTest::keyClicks(grid.InplaceEditor(), text.mid(1));
    }

    void OpenClassWindow(StandInClassWindow& window);

    // The first data row whose cell in `col` is unlocked.
    int FreeRow(int col, int from = -1)
    {
        for (int r = std::max(from, Grid().nRowIntest); r < Grid().RowCount(); ++r)
            if (auto rec = Grid().Objects<TRecVot>(col, r); rec && !rec->Locked)
                return r;
        return -1;
    }

    // The rows of a data file as attribute maps.
    QList<QMap<QString, QString>> Rows(const QString& file)
    {
        return PacketFields(ReadBytes(WorkPath(file)));
    }

    std::unique_ptr<TfrqovCarVot> frame;
    std::optional<TestSupport::MessageBoxRecorder> recorder;
};

TEST_F(CarVotTest, LayoutAndRecordsFromTheFile)
{
    Open(0);
    EXPECT_EQ(frame->SaveQuestion, QStringLiteral("Confermi il salvataggio dei voti?"));
    EXPECT_TRUE(frame->aFormSel->isVisible());
    // "Docente" of the demo enters grades and proposed grades: the transfer is offered on the grades tab only.
    const bool both = frame->Session.ExpVot != 0 && frame->Session.ExpVtp != 0;
    EXPECT_EQ(frame->aPass->isVisible(), both);
    EXPECT_EQ(frame->tb3->isVisible(), both);
    ASSERT_EQ(Grid().nRowIntest, 2);
    ASSERT_EQ(Grid().ColCount(), 3) << "one column per component of the subject";
    EXPECT_EQ(Grid().Objects<TRecMat>(1, 0)->iId, 3011);
    EXPECT_EQ(Grid().Objects<TRecCmp>(1, 1)->iCmpScaId, 201);
    EXPECT_EQ(Grid().Objects<TRecCmp>(2, 1)->iCmpScaId, 202);
    // The demo spells the key iPKId; the record takes it.
    const int r = FreeRow(1);
    ASSERT_GE(r, 0);
    auto rec = Grid().Objects<TRecVot>(1, r);
    EXPECT_NE(rec->iPkId, 0);
    EXPECT_FALSE(rec->sValSDesc.isEmpty());
    EXPECT_EQ(Grid().Cells(1, r), rec->sValSDesc);
    EXPECT_FALSE(Grid().Modificato);

    Open(3);
    EXPECT_EQ(frame->SaveQuestion, QStringLiteral("Confermi il salvataggio delle assenze?"));
    EXPECT_EQ(Grid().nRowIntest, 1);
    EXPECT_EQ(Grid().ColCount(), 2) << "a single data column";
    EXPECT_FALSE(frame->aFormSel->isVisible());
    EXPECT_FALSE(frame->aPass->isVisible());
}

TEST_F(CarVotTest, CheckOfTheCellLeft)
{
    struct Case {
        int kind;
        QString typed;
        bool accepted;
        QString shown;    // the record's short description when accepted
        double value;     // its iValDato
        int valId;        // its iValId (-1: not compared)
    };
    const Case cases[] = {
        {0, QStringLiteral("6"), true, QStringLiteral("6"), 6, 1024},
        {0, QStringLiteral("6 "), true, QStringLiteral("6"), 6, 1024},
        {0, QStringLiteral(" 7+"), true, QStringLiteral("7+"), 7.25, -1},
        {0, QString::fromUtf8("6\xC2\xBD"), true, QString::fromUtf8("6\xC2\xBD"), 6.5, -1},
        {0, QStringLiteral("11"), false, {}, 0, 0},
        {0, QStringLiteral("a"), false, {}, 0, 0},
        {0, QStringLiteral("A"), false, {}, 0, 0},  // a level of another scale
        {2, QStringLiteral("a"), false, {}, 0, 0},
        {2, QStringLiteral("A"), true, QStringLiteral("A"), 4, 1204},
        {2, QStringLiteral("6"), false, {}, 0, 0},  // a grade, not a level of the taxonomy's scale
        {3, QStringLiteral("0"), true, QStringLiteral("0"), 0, 0},
        {3, QStringLiteral("12"), true, QStringLiteral("12"), 0, 12},
        {3, QStringLiteral("-1"), false, {}, 0, 0},
        {3, QStringLiteral("1.5"), false, {}, 0, 0},
        {3, QStringLiteral("x"), false, {}, 0, 0},
        {4, QStringLiteral("abcd"), true, QStringLiteral("abcd"), 0, 0},
        {4, QStringLiteral("abcde"), false, {}, 0, 0},
    };
    int openKind = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1, \"%2\"").arg(c.kind).arg(c.typed).toStdString());
        if (c.kind != openKind) {
            Open(c.kind);
            openKind = c.kind;
        }
        recorder->Clear();
        const int row = FreeRow(1);
        ASSERT_GE(row, 0);
        const int next = FreeRow(1, row + 1);
        ASSERT_GE(next, 0);
        ASSERT_TRUE(Grid().FocusCell(1, row));
        Grid().SetCells(1, row, QString());
        Type(c.typed);
        QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Down);
        auto rec = Grid().Objects<TRecVot>(1, row);
        if (c.accepted) {
            EXPECT_EQ(Grid().Row(), row + 1);
            EXPECT_FALSE(Grid().Refusing());
            EXPECT_EQ(rec->sValSDesc, c.shown);
            EXPECT_DOUBLE_EQ(rec->iValDato, c.value);
            if (c.valId >= 0) {
                EXPECT_EQ(rec->iValId, c.valId);
            }
            EXPECT_TRUE(c.kind > 2 || !rec->sValLDesc.isEmpty());
        } else {
            EXPECT_EQ(Grid().Row(), row) << "refused: the selection stays";
            EXPECT_EQ(recorder->Count(), 0) << "refused without a message box";
            // But not without a sign: the cell that kept the selection is marked and the help line names the
            // value, until the value is corrected and the selection moves on.
            EXPECT_TRUE(Grid().Refusing());
            EXPECT_EQ(Grid().RefusedCol(), 1);
            EXPECT_EQ(Grid().RefusedRow(), row);
            EXPECT_TRUE(frame->PanelHelp->text().contains(u'"' + c.typed.trimmed() + u'"'))
                << frame->PanelHelp->text().toStdString();
            // A click on the next pupil is refused the same way.
            EXPECT_FALSE(Grid().FocusCell(1, next));
            EXPECT_TRUE(Grid().Refusing());
            ASSERT_TRUE(Grid().InplaceEditor() && Grid().InplaceEditor()->isVisible());
            Grid().InplaceEditor()->selectAll();
            QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Delete);
            QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Down);
            EXPECT_EQ(Grid().Row(), row + 1) << "an emptied cell may be left";
            EXPECT_FALSE(Grid().Refusing());
            EXPECT_FALSE(frame->PanelHelp->text().contains(u'"' + c.typed.trimmed() + u'"'));
            ASSERT_TRUE(Grid().FocusCell(1, row));
            Grid().SetCells(1, row, c.typed);
            // Saving then warns through the base's check and writes nothing.
            const QByteArray before = ReadBytes(WorkPath(TfrqovCarVot::DataFileName(c.kind)));
            recorder->Answer(IDOK);
            frame->aSaveExecute();
            EXPECT_GE(recorder->Count(), 1);
            EXPECT_EQ(ReadBytes(WorkPath(TfrqovCarVot::DataFileName(c.kind))), before);
            Grid().SetCells(1, row, QString());
            Open(c.kind);
        }
    }
}

// A grade the scale does not hold, typed and refused, is marked on its cell while the cell's editor stays open over
// it: after Enter, after a click on the next pupil and while the message of a refused save shows. The next key then
// replaces the refused value instead of being added to it.
TEST_F(CarVotTest, ARefusedGradeIsMarkedWhileEditedAndTheNextKeyReplacesIt)
{
    Open(0);
    const int row = FreeRow(1);
    const int next = FreeRow(1, row + 1);
    ASSERT_GE(next, 0);
    Grid().Objects<TRecVot>(1, row)->bValSuff = true;  // no red of an insufficient grade under the editor
    ASSERT_TRUE(Grid().FocusCell(1, row));
    Grid().SetCells(1, row, QString());
    // Red pixels along each side of the cell, as the grid shows it with its editor.
    auto sidesMarked = [&] {
        const QImage img = Grid().viewport()->grab().toImage();
        const QRect rect = Grid().CellRect(1, row);
        int sides = 0;
        for (int side = 0; side < 4; ++side) {
            int red = 0;
            const bool vertical = side % 2 == 0;
            const int length = vertical ? rect.height() : rect.width();
            for (int i = 0; i < length; ++i) {
                const QPoint p = side == 0 ? QPoint(rect.left() + 1, rect.top() + i)
                                 : side == 2 ? QPoint(rect.right() - 1, rect.top() + i)
                                 : side == 1 ? QPoint(rect.left() + i, rect.top() + 1)
                                             : QPoint(rect.left() + i, rect.bottom() - 1);
                red += QColor(img.pixel(p)) == QColor(Qt::red);
            }
            sides += red >= length / 2;
        }
        return sides;
    };
    ASSERT_EQ(sidesMarked(), 0);
    Type(QStringLiteral("11"));
    QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Return);
    ASSERT_TRUE(Grid().Refusing());
    ASSERT_TRUE(Grid().EditorMode());
    EXPECT_EQ(sidesMarked(), 4) << "after Enter";
    EXPECT_EQ(frame->PanelHelp->text(),
              QStringLiteral(" Dato non valido: \"11\". Correggere o cancellare il valore della cella evidenziata."));

    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, Grid().CellRect(1, next).center());
    EXPECT_EQ(Grid().Row(), row);
    ASSERT_TRUE(Grid().EditorMode());
    EXPECT_EQ(sidesMarked(), 4) << "after the refused click";

    int marked = -1;
    {
        const MessageBoxes::ScopedResponder answer([&](const MessageBoxes::Request&) {
            marked = sidesMarked();
            return IDOK;
        });
        frame->aSaveExecute();
    }
    EXPECT_EQ(marked, 4) << "while the message shows";

    QTest::keyClicks(Grid().InplaceEditor(), QStringLiteral("8"));
    EXPECT_EQ(Grid().Cells(1, row), QStringLiteral("8"));
    QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Return);
    EXPECT_FALSE(Grid().Refusing());
    EXPECT_EQ(Grid().Objects<TRecVot>(1, row)->sValSDesc, QStringLiteral("8"));
    EXPECT_EQ(sidesMarked(), 0);
}

// Characters the school's files cannot hold, typed into a cell, are refused one by one and named in the help line:
// no message box takes the keys that follow, so the letters that can be kept go in where they were typed.
TEST_F(CarVotTest, RefusedCharactersAreToldWithoutTakingTheKeyboard)
{
    Open(4);
    const int row = FreeRow(1);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(Grid().FocusCell(1, row));
    Grid().SetCells(1, row, QString());
    recorder->Clear();
    QTest::keyClicks(&Grid(), QStringLiteral("o"));
    ASSERT_TRUE(Grid().InplaceEditor() && Grid().InplaceEditor()->isVisible());
    Grid().InplaceEditor()->clear();
    for (const QChar ch : QStringLiteral("Łódź→ā")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(Grid().InplaceEditor(), &press);
    }
    QApplication::processEvents();
    EXPECT_EQ(Grid().InplaceEditor()->text(), QStringLiteral("ód"));
    EXPECT_EQ(recorder->Count(), 0) << "no message box";
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
    EXPECT_TRUE(Grid().Refusing());
    EXPECT_TRUE(frame->PanelHelp->text().contains(QStringLiteral("«ā»"))) << "the last refusal shows"
        << frame->PanelHelp->text().toStdString();
    // The value kept leaves the cell as any other, and the note goes with the move.
    QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Down);
    EXPECT_EQ(Grid().Objects<TRecVot>(1, row)->sValSDesc, QStringLiteral("ód"));
    EXPECT_FALSE(Grid().Refusing());
}

TEST_F(CarVotTest, EmptiedCellsLoseTheirGrade)
{
    struct Case {
        const char* how;
        std::function<void(CarVotTest&)> empty;
    };
    const Case cases[] = {
        {"Backspace", [](CarVotTest& t) {
             QTest::keyClick(&t.Grid(), Qt::Key_F2);
             for (int i = 0; i < 4; ++i)
                 QTest::keyClick(t.Grid().InplaceEditor(), Qt::Key_Backspace);
         }},
        {"Delete over the selected text", [](CarVotTest& t) {
             QTest::keyClick(&t.Grid(), Qt::Key_F2);
             t.Grid().InplaceEditor()->selectAll();
             QTest::keyClick(t.Grid().InplaceEditor(), Qt::Key_Delete);
         }},
        {"the editor cleared", [](CarVotTest& t) {
             QTest::keyClick(&t.Grid(), Qt::Key_F2);
             t.Grid().InplaceEditor()->clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CopyDemo();
        Open(0);
        const int row = FreeRow(1);
        auto rec = Grid().Objects<TRecVot>(1, row);
        ASSERT_TRUE(rec->bValInMed && !rec->sValSDesc.isEmpty());
        const QString otherGrade = Grid().Cells(2, row);
        ASSERT_TRUE(Grid().FocusCell(1, row));
        c.empty(*this);
        QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Right);
        QTest::keyClick(&Grid(), Qt::Key_Right);
        EXPECT_TRUE(Grid().Cells(1, row).isEmpty());
        EXPECT_TRUE(rec->sValSDesc.isEmpty());
        EXPECT_EQ(rec->iValId, 0);
        EXPECT_FALSE(rec->bValInMed) << "an empty cell never counts in the average";
        EXPECT_TRUE(Grid().Modificato);
        // The average is the other component's grade alone.
        if (!otherGrade.isEmpty() && Grid().Objects<TRecCmp>(2, 1)->bInMedia) {
            EXPECT_EQ(frame->laMedia->text().trimmed(), QStringLiteral("Media: %1")
                .arg(FormatRounded2(Grid().Objects<TRecVot>(2, row)->iValDato)));
        }
        // Saved, the emptied cell has no row.
        recorder->Answer(IDYES);
        frame->aSaveExecute();
        EXPECT_FALSE(Grid().Modificato);
        const int sit = Grid().Objects<TRecAna>(0, row)->iSitId;
        for (const auto& r : Rows(QStringLiteral("ClsVot.xml")))
            EXPECT_FALSE(r.value("iSitId").toInt() == sit && r.value("iClsSesMatId") == "3011"
                         && r.value("iCmpScaId") == "201");
    }
}

// Escape on a refused cell puts back the value it had, and with it the cell is no longer refused: its red frame and
// the red help line go, and the selection may move on.
TEST_F(CarVotTest, EscapeOnARefusedCellEndsTheRefusal)
{
    Open(0);
    const int row = FreeRow(1);
    ASSERT_GE(row, 0);
    const QString stored = Grid().Cells(1, row);
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_TRUE(Grid().FocusCell(1, row));
    Type(QStringLiteral("11"));
    QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Return);
    ASSERT_TRUE(Grid().Refusing());
    ASSERT_TRUE(frame->PanelHelp->text().contains(QStringLiteral("\"11\"")));
    QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Escape);
    EXPECT_FALSE(Grid().EditorMode());
    EXPECT_EQ(Grid().Cells(1, row), stored);
    EXPECT_FALSE(Grid().Refusing());
    EXPECT_EQ(Grid().RefusedCol(), -1);
    EXPECT_EQ(frame->PanelHelp->text(), Grid().HelpLine(1, row)) << "the cell's own help line again";
    EXPECT_NE(frame->PanelHelp->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(Grid().Objects<TRecVot>(1, row)->sValSDesc, stored);
    QTest::keyClick(&Grid(), Qt::Key_Down);
    EXPECT_EQ(Grid().Row(), row + 1);

    // A value that is still refused after Escape (the editor opened on it) stays marked.
    ASSERT_TRUE(Grid().FocusCell(1, row));
    Grid().SetCells(1, row, QStringLiteral("11"));
    QTest::keyClick(&Grid(), Qt::Key_F2);
    QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Return);
    ASSERT_TRUE(Grid().Refusing());
    QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Escape);
    EXPECT_TRUE(Grid().Refusing());
    EXPECT_TRUE(frame->PanelHelp->text().contains(QStringLiteral("\"11\"")));
}

// A kind of entry grid whose cells are typed, with a value its check takes.
struct TypedKind {
    int kind;
    const char* name;
    const char* value;
};

void PrintTo(const TypedKind& k, std::ostream* os)
{
    *os << k.name;
}

class CarVotBackspaceTest : public CarVotTest, public ::testing::WithParamInterface<TypedKind> {
protected:
    // The rows of the kind's file for the pupil of a row, at the cell's subject (and component).
    int RowsOfCell(int row)
    {
        const int kind = GetParam().kind;
        const QString sit = QString::number(Grid().Objects<TRecAna>(0, row)->iSitId);
        const QString cmp = kind <= 2 ? QString::number(Grid().Objects<TRecCmp>(1, 1)->iCmpScaId) : QString();
        int found = 0;
        for (const auto& r : Rows(TfrqovCarVot::DataFileName(kind)))
            found += r.value("iSitId") == sit && r.value("iClsSesMatId") == "3011"
                     && (cmp.isEmpty() || r.value("iCmpScaId") == cmp);
        return found;
    }
};

// Backspace on a selected, filled cell empties it as the teacher sees it (the editor open, the text gone), clears
// its record, and the save then writes no row for it.
TEST_P(CarVotBackspaceTest, EmptiesTheSelectedCellAndTheSaveWritesNoRowForIt)
{
    const TypedKind& k = GetParam();
    CopyDemo();
    // A stored value in the cell first.
    Open(k.kind);
    const int row = FreeRow(1);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(Grid().FocusCell(1, row));
    Type(QString::fromLatin1(k.value));
    QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Return);
    ASSERT_FALSE(Grid().Refusing());
    recorder->Answer(IDYES);
    frame->aSaveExecute();
    ASSERT_EQ(RowsOfCell(row), 1);

    Open(k.kind);
    ASSERT_EQ(Grid().Cells(1, row), QString::fromLatin1(k.value));
    auto rec = Grid().Objects<TRecVot>(1, row);
    ASSERT_FALSE(rec->sValSDesc.isEmpty());
    ASSERT_TRUE(Grid().FocusCell(1, row));
    Grid().setFocus();
    QTest::keyClick(&Grid(), Qt::Key_Backspace);
    ASSERT_TRUE(Grid().EditorMode());
    EXPECT_EQ(Grid().InplaceEditor()->text(), QString());
    EXPECT_EQ(Grid().Cells(1, row), QString());
    EXPECT_TRUE(rec->sValSDesc.isEmpty()) << "the record cleared as the key comes up";
    EXPECT_EQ(rec->iValId, 0);
    EXPECT_TRUE(Grid().Modificato);
    QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Return);
    EXPECT_FALSE(Grid().Col() == 1 && Grid().Row() == row) << "an empty cell may be left";
    recorder->Answer(IDYES);
    frame->aSaveExecute();
    EXPECT_FALSE(Grid().Modificato);
    EXPECT_EQ(RowsOfCell(row), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CarVotBackspaceTest,
                         ::testing::Values(TypedKind{0, "Grades", "6"}, TypedKind{1, "ProposedGrades", "6"},
                                           TypedKind{2, "Taxonomies", "A"}, TypedKind{3, "Absences", "3"},
                                           TypedKind{4, "Helps", "ab"}),
                         [](const ::testing::TestParamInfo<TypedKind>& info) { return std::string(info.param.name); });

TEST_F(CarVotTest, SaveWritesTheCoveredRowsOnly)
{
    // The subject window, and the class window's frame over the same session.
    for (const int window : {2, 0}) {
        SCOPED_TRACE(window);
        CopyDemo();
        // Rows the save must keep: another class session, a pupil no longer listed, a component the session lacks,
        // and an unknown column.
        QByteArray bytes = ReadBytes(WorkPath(QStringLiteral("ClsVot.xml")));
        const QByteArray extra =
            "<ROW iPKId=\"900\" iSitId=\"2001\" iValId=\"1\" iClsId=\"31\" sValSDesc=\"X\" iClsSesMatId=\"3011\" "
            "iCmpScaId=\"201\" iClsSesId=\"999\"/>"
            "<ROW iPKId=\"901\" iSitId=\"9999\" iValId=\"1\" iClsId=\"31\" sValSDesc=\"Y\" iClsSesMatId=\"3011\" "
            "iCmpScaId=\"201\" iClsSesId=\"301\"/>"
            "<ROW iPKId=\"902\" iSitId=\"2001\" iValId=\"1\" iClsId=\"31\" sValSDesc=\"Z\" iClsSesMatId=\"3011\" "
            "iCmpScaId=\"777\" iClsSesId=\"301\"/>";
        bytes.replace("</ROWDATA>", extra + "</ROWDATA>");
        bytes.replace("<FIELD attrname=\"dEnd\" fieldtype=\"dateTime\"/>",
                      "<FIELD attrname=\"dEnd\" fieldtype=\"dateTime\"/><FIELD attrname=\"sNota\" fieldtype=\"string\" "
                      "WIDTH=\"20\"/>");
        bytes.replace("iPKId=\"1\" iSitId=\"2001\"", "iPKId=\"1\" sNota=\"tenuta\" iSitId=\"2001\"");
        WriteWorkFile(QStringLiteral("ClsVot.xml"), bytes);
        const auto before = Rows(QStringLiteral("ClsVot.xml"));

        Open(0, 3011, window);
        // Every unlocked cell of the grid, with its text, column by column.
        QList<QPair<int, int>> filled;
        for (int c = 1; c < Grid().ColCount(); ++c)
            for (int r = Grid().nRowIntest; r < Grid().RowCount(); ++r)
                if (!Grid().Cells(c, r).trimmed().isEmpty())
                    filled.append({c, r});
        ASSERT_GT(filled.size(), 4);
        Grid().Modificato = true;
        recorder->Answer(IDYES);
        frame->aSaveExecute();
        ASSERT_FALSE(Grid().Modificato);

        const QString xml = QString::fromLatin1(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))));
        EXPECT_TRUE(xml.contains(QStringLiteral("attrname=\"iPKId\""))) << "the file's own spelling";
        EXPECT_FALSE(xml.contains(QStringLiteral("attrname=\"iPkId\"")));
        EXPECT_TRUE(xml.contains(QStringLiteral("attrname=\"sNota\"")));

        const auto after = Rows(QStringLiteral("ClsVot.xml"));
        QList<QMap<QString, QString>> mine, others, othersBefore;
        for (const auto& r : after)
            (r.value("iClsSesMatId") == "3011" && r.value("iClsSesId") == "301" && r.value("iSitId") != "9999"
                     && r.value("iCmpScaId") != "777"
                 ? mine
                 : others)
                .append(r);
        for (const auto& r : before)
            if (!(r.value("iClsSesMatId") == "3011" && r.value("iClsSesId") == "301" && r.value("iSitId") != "9999"
                  && r.value("iCmpScaId") != "777"))
                othersBefore.append(r);
        EXPECT_EQ(others, othersBefore) << "other subjects, sessions, pupils and components kept as they were";

        ASSERT_EQ(mine.size(), filled.size());
        for (int i = 0; i < mine.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& row = mine[i];
            const auto [c, r] = filled[i];
            const auto rec = Grid().Objects<TRecVot>(c, r);
            EXPECT_EQ(row.value("iPKId"), QString::number(i + 1)) << "down the first component, then the next";
            EXPECT_EQ(rec->iPkId, i + 1);
            EXPECT_EQ(row.value("iSitId").toInt(), Grid().Objects<TRecAna>(0, r)->iSitId);
            EXPECT_EQ(row.value("iCmpScaId").toInt(), Grid().Objects<TRecCmp>(c, 1)->iCmpScaId);
            EXPECT_EQ(row.value("sValSDesc"), Grid().Cells(c, r));
            EXPECT_EQ(row.value("iValId").toInt(), rec->iValId);
            EXPECT_EQ(row.value("bValSuff"), rec->bValSuff ? "1" : "0");
            EXPECT_EQ(row.value("bValInMed"), rec->bValInMed ? "1" : "0");
            EXPECT_EQ(row.value("iClsId"), QString::number(frame->Session.ClsId));
            EXPECT_EQ(row.value("dInsert"), QStringLiteral("20250901T00:00:00000"));
            EXPECT_EQ(row.value("dStart"), QStringLiteral("20250901T00:00:00000"));
            EXPECT_EQ(row.value("dEnd"), QStringLiteral("20260831T00:00:00000"));
        }
        // Loaded again, the grid is the same.
        const QString first = Grid().Cells(filled[0].first, filled[0].second);
        frame->LoadData();
        EXPECT_EQ(Grid().Cells(filled[0].first, filled[0].second), first);
    }
}

// A save the disk refuses: one box names the file and the reason once, in Italian; the file, the grid and the
// grid's keys stay as they were.
TEST_F(CarVotTest, SaveFailureLeavesFileAndGrid)
{
    struct Case {
        const char* name;
        std::function<void(CarVotTest&)> arrange;
        std::function<void()> disarm;
        QString reason;
    };
    std::optional<RefusingFolder> disk;
    const auto refusing = [&](RefusingFolder::Kind kind) {
        return [this, &disk, kind](CarVotTest&) { disk.emplace(WorkDir(), kind); };
    };
    const auto release = [&] { disk.reset(); };
    const Case cases[] = {
        {"the file cannot be written",
         [](CarVotTest&) {
             // A file-size limit fails the write for every user, root included.
             signal(SIGXFSZ, SIG_IGN);
             rlimit small{512, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [] {
             rlimit none{RLIM_INFINITY, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &none);
         },
         QStringLiteral("il file è troppo grande")},
        {"a full disk", refusing(RefusingFolder::Full), release, QStringLiteral("disco pieno")},
        {"a read-only disk", refusing(RefusingFolder::ReadOnly), release, QStringLiteral("disco protetto da scrittura")},
        {"a folder that may not be written in", refusing(RefusingFolder::Denied), release,
         QStringLiteral("permesso negato")},
    };
    QStringList unavailable;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyDemo();
        c.arrange(*this);
        if (disk && !disk->Ready()) {
            unavailable.append(QStringLiteral("%1: %2").arg(QLatin1String(c.name), disk->Why()));
            c.disarm();
            continue;
        }
        Open(0);
        const QByteArray before = ReadBytes(WorkPath(QStringLiteral("ClsVot.xml")));
        const int row = FreeRow(1);
        ASSERT_TRUE(Grid().FocusCell(1, row));
        Grid().SetCells(1, row, QString());
        Type(QStringLiteral("9"));
        QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Down);
        const int pk = Grid().Objects<TRecVot>(1, row)->iPkId;
        recorder->Clear();
        recorder->Answer(IDYES);
        frame->aSaveExecute();
        EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))), before);
        EXPECT_EQ(recorder->Count(), 2) << "the question, then the error";
        if (recorder->Count() > 0) {
            EXPECT_EQ(recorder->Last().text, QStringLiteral("Impossibile salvare il file \"%1\": %2.")
                                                 .arg(WorkPath(QStringLiteral("ClsVot.xml")), c.reason));
        }
        EXPECT_TRUE(Grid().Modificato);
        EXPECT_EQ(Grid().Cells(1, row), QStringLiteral("9"));
        EXPECT_EQ(Grid().Objects<TRecVot>(1, row)->sValSDesc, QStringLiteral("9"));
        EXPECT_EQ(Grid().Objects<TRecVot>(1, row)->iPkId, pk) << "keys handed only after the write";
        frame.reset();
        c.disarm();
    }
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.join(QStringLiteral("; ")).toStdString();
}

// A grade file that cannot be read (damaged, or without a field the frame needs) opens nothing over it: the
// error names the file (and the field) in Italian, the grid takes no entry, and a save is refused with the same
// error instead of writing nothing without a word.
TEST_F(CarVotTest, AFileThatCannotBeReadTakesNoEntryAndRefusesToSave)
{
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"a field missing",
         [](QByteArray bytes) {
             bytes.replace("<FIELD attrname=\"sValSDesc\" fieldtype=\"string\" WIDTH=\"100\"/>", "");
             return QString::fromLatin1(bytes)
                 .remove(QRegularExpression(QStringLiteral(" sValSDesc=\"[^\"]*\"")))
                 .toLatin1();
         },
         "Il file \"ClsVot.xml\" non contiene il campo \"sValSDesc\""},
        {"truncated", [](QByteArray bytes) { return bytes.left(bytes.size() / 2); }, "ClsVot.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyDemo();
        const QByteArray spoilt = c.spoil(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))));
        ASSERT_NE(spoilt, ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))));
        WriteWorkFile(QStringLiteral("ClsVot.xml"), spoilt);
        try {
            Open(0);
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains(QStringLiteral("not found"))) << e.Message().toStdString();
        }
        EXPECT_FALSE(frame->LoadError.isEmpty());
        EXPECT_FALSE(Grid().Options() & goEditing);
        Grid().Modificato = true;
        recorder->Clear();
        recorder->Answer(IDYES);
        frame->aSaveExecute();
        ASSERT_EQ(recorder->Count(), 2) << "the question, then the error";
        EXPECT_TRUE(recorder->Last().text.contains(QString::fromUtf8(c.message))) << recorder->Last().text.toStdString();
        EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))), spoilt);
    }
}

TEST_F(CarVotTest, GridWithoutDataColumnSavesNothing)
{
    Open(2, 3012);
    ASSERT_LE(Grid().ColCount(), 1) << "mathematics has no taxonomy component";
    const QByteArray before = ReadBytes(WorkPath(QStringLiteral("ClsTas.xml")));
    Grid().Modificato = true;
    frame->SaveToFiles();
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsTas.xml"))), before);
    EXPECT_FALSE(Grid().Modificato);
}

TEST_F(CarVotTest, PickerDownAGradesColumn)
{
    Open(0);
    const int row = FreeRow(1);
    ASSERT_TRUE(Grid().FocusCell(1, row));
    frame->aFormSelExecute();
    QPointer<TfmqovSelItem> picker = TfmqovSelItem::Current();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(Act().PickerOpen);
    EXPECT_EQ(Act().Picker, picker.data());
    EXPECT_TRUE(picker->windowFlags() & Qt::Tool);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Seleziona Livello"));
    EXPECT_EQ(picker->lvItems->headerItem()->text(0), QStringLiteral("Descrizione lunga"));
    EXPECT_EQ(picker->lvItems->headerItem()->text(1), QStringLiteral("Descrizione breve"));
    EXPECT_EQ(picker->lvItems->columnWidth(0), 170);
    // The column's scale, and the cell's level selected.
    ASSERT_GT(picker->lvItems->topLevelItemCount(), 10);
    for (int i = 0; i < picker->lvItems->topLevelItemCount(); ++i)
        EXPECT_NE(picker->lvItems->topLevelItem(i)->text(1), QStringLiteral("A")) << "a taxonomy level listed";
    auto rec = Grid().Objects<TRecVot>(1, row);
    ASSERT_EQ(picker->lvItems->selectedItems().size(), 1);
    EXPECT_EQ(picker->lvItems->selectedItems().first()->data(0, Qt::UserRole).toInt(), rec->iValId);
    EXPECT_TRUE(picker->buOk->isEnabled());
    EXPECT_FALSE(picker->mcData->isVisible());
    EXPECT_FALSE(picker->buDocIst->isVisible());
    // Prepared before it was first shown: the outcome box stays hidden, the buttons lie inside the picker.
    EXPECT_FALSE(picker->cbAll->isVisible());
    for (QPushButton* b : {picker->buOk, picker->buCancel}) {
        EXPECT_TRUE(b->isVisible());
        EXPECT_LE(b->mapTo(picker.data(), QPoint(b->width(), 0)).x(), picker->width()) << b->text().toStdString();
    }

    // "Cerca" in any case; "Assegna" writes the short description and the check fills the record on the move.
    QTest::keyClicks(picker->eFind, QStringLiteral("oTT"));
    ASSERT_EQ(picker->lvItems->selectedItems().size(), 1);
    EXPECT_EQ(picker->lvItems->selectedItems().first()->text(0), QStringLiteral("Otto meno")) << "the first match";
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    EXPECT_EQ(Grid().Cells(1, row), QStringLiteral("8-"));
    EXPECT_EQ(rec->sValSDesc, QStringLiteral("8-"));
    EXPECT_DOUBLE_EQ(rec->iValDato, 7.75);
    EXPECT_TRUE(Grid().Col() != 1 || Grid().Row() != row) << "moved on";
    EXPECT_TRUE(Grid().Modificato);

    // SelectItemByData: present, absent (the remembered item stays), an empty list selects nothing.
    const int present = picker->lvItems->topLevelItem(3)->data(0, Qt::UserRole).toInt();
    picker->SelectItemByData(present);
    EXPECT_EQ(picker->lvItems->selectedItems().first(), picker->lvItems->topLevelItem(3));
    picker->SelectItemByData(-12345);
    ASSERT_EQ(picker->lvItems->selectedItems().size(), 1);
    EXPECT_EQ(picker->lvItems->selectedItems().first(), picker->lvItems->topLevelItem(3));
    picker->lvItems->clear();
    picker->SelectItemByData(present);
    EXPECT_TRUE(picker->lvItems->selectedItems().isEmpty());

    // "Chiudi" clears the flag and the reference.
    QTest::mouseClick(picker->buCancel, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(picker);
    EXPECT_FALSE(Act().PickerOpen);
    EXPECT_FALSE(Act().Picker);

    // Destroyed with its owning frame: cleared as well.
    frame->aFormSelExecute();
    picker = TfmqovSelItem::Current();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(Act().PickerOpen);
    frame.reset();
    EXPECT_FALSE(picker);
    EXPECT_FALSE(Act().PickerOpen);
    EXPECT_FALSE(Act().Picker);
}

TEST_F(CarVotTest, PickerWithoutItsLevelsFile)
{
    Open(0);
    const int row = FreeRow(1);
    ASSERT_TRUE(Grid().FocusCell(1, row));
    QFile::remove(WorkPath(QStringLiteral("LivVot_Tas.xml")));
    recorder->Clear();
    frame->aFormSel->trigger();
    ASSERT_EQ(recorder->Count(), 1) << "the error shown";
    EXPECT_TRUE(recorder->Last().text.contains(QStringLiteral("LivVot_Tas.xml"))) << recorder->Last().text.toStdString();
    QPointer<TfmqovSelItem> picker = TfmqovSelItem::Current();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->lvItems->topLevelItemCount(), 0);
    EXPECT_FALSE(picker->buOk->isEnabled());
    // The frame's check goes on with the levels it holds open.
    Grid().SetCells(1, row, QString());
    Type(QStringLiteral("7"));
    QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Down);
    EXPECT_EQ(Grid().Objects<TRecVot>(1, row)->sValSDesc, QStringLiteral("7"));
}

// A stand-in for the class window's grades grid (window kind 0): the columns of two subjects side by side, their
// header records and the pupils' records as each subject's frame loads them from the file; hosted by a stand-in
// window that the command module knows as the open class window.
void CarVotTest::OpenClassWindow(StandInClassWindow& window)
{
    auto* cls = new TqurStringGrid(&window);
    cls->SetTipoCar(0);
    cls->SetTipoDati(0);
    cls->nRowIntest = 2;
    cls->SetColCount(1);
    for (const int subject : {3011, 3012}) {
        Dm().ClsSesMatId = subject;
        Dm().OpenClassSession();
        TfrqovCarVot one;
        one.WindowKind = 2;
        one.Session = qovCurrentSession(Dm());
        one.Prepare(0);
        TqurStringGrid& g = *one.grGrid;
        cls->SetRowCount(g.RowCount());
        for (int r = 0; r < g.RowCount(); ++r) {
            cls->SetCells(0, r, g.Cells(0, r));
            cls->SetObjects(0, r, g.Objects<TRecAna>(0, r));
        }
        for (int c = 1; c < g.ColCount(); ++c) {
            const int col = cls->ColCount();
            cls->SetColCount(col + 1);
            cls->SetCells(col, 0, g.Cells(c, 0));
            cls->SetObjects(col, 0, g.Objects<TRecMat>(c, 0));
            cls->SetCells(col, 1, g.Cells(c, 1));
            cls->SetObjects(col, 1, g.Objects<TRecCmp>(c, 1));
            for (int r = 2; r < g.RowCount(); ++r) {
                cls->SetCells(col, r, g.Cells(c, r));
                cls->SetObjects(col, r, g.Objects<TRecVot>(c, r));
            }
        }
    }
    window.grid = cls;
    window.kind = 0;
    Act().ClassWindow = &window;
    Act().ClassWindowOpen = true;
}

TEST_F(CarVotTest, SinglePupilWindowFromAndToTheClassWindow)
{
    CreateModules(QStringLiteral("Docente"));
    StandInClassWindow window;
    OpenClassWindow(window);
    TqurStringGrid& classGrid = *window.grid;
    ASSERT_GE(classGrid.ColCount(), 4) << "two subjects' components";
    // The pupil of the class window's current row; one of his grades changed there and not saved.
    const int classRow = classGrid.nRowIntest + 1;
    const auto pupil = classGrid.Objects<TRecAna>(0, classRow);
    ASSERT_TRUE(pupil);
    window.row = classRow;
    int changedCol = -1;
    for (int c = 1; c < classGrid.ColCount() && changedCol < 0; ++c)
        if (auto rec = classGrid.Objects<TRecVot>(c, classRow); rec && !rec->Locked)
            changedCol = c;
    ASSERT_GE(changedCol, 0);
    auto changed = classGrid.Objects<TRecVot>(changedCol, classRow);
    changed->sValSDesc = QStringLiteral("9");
    changed->iValId = 1030;
    changed->iValDato = 9;
    classGrid.SetCells(changedCol, classRow, QStringLiteral("9"));

    Dm().AnaId = pupil->iAnaId;
    Dm().PstId = pupil->iPstId;
    Dm().OpenPupil(pupil->iSitId);
    auto single = std::make_unique<TfrqovCarVot>();
    single->WindowKind = 1;
    single->Session = qovCurrentSession(Dm());
    single->resize(700, 300);
    single->show();
    single->Prepare(0);
    TqurStringGrid& grid = *single->grGrid;
    EXPECT_EQ(single->ClassRow2, classRow);
    EXPECT_EQ(single->ClassRow1, classRow - 1);
    EXPECT_FALSE(grid.Modificato);

    // Every cell: locked where the pupil does not take the pair, else a copy of the class window's record.
    int copied = 0, locked = 0;
    int singleRow = -1, singleCol = -1;
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 1; c < grid.ColCount(); ++c) {
            SCOPED_TRACE(QStringLiteral("cell %1,%2").arg(c).arg(r).toStdString());
            const auto rec = grid.Objects<TRecVot>(c, r);
            ASSERT_TRUE(rec);
            const auto mat = grid.Objects<TRecMat>(0, r);
            const auto cmp = grid.Objects<TRecCmp>(c, 0);
            int classCol = -1;
            for (int k = 1; k < classGrid.ColCount(); ++k)
                if (classGrid.Objects<TRecMat>(k, 0)->iId == mat->iId
                    && classGrid.Objects<TRecCmp>(k, 1)->iCmpScaId == cmp->iCmpScaId)
                    classCol = k;
            if (rec->Locked) {
                ++locked;
                EXPECT_TRUE(grid.Cells(c, r).isEmpty());
                continue;
            }
            if (classCol < 0) {  // a subject the stand-in lacks: an empty record
                EXPECT_TRUE(rec->sValSDesc.isEmpty() && rec->iPkId == 0);
                EXPECT_TRUE(grid.Cells(c, r).isEmpty());
                continue;
            }
            const auto other = classGrid.Objects<TRecVot>(classCol, classRow);
            EXPECT_NE(rec, other) << "a copy, not the class window's record";
            EXPECT_EQ(rec->sValSDesc, other->sValSDesc);
            EXPECT_EQ(rec->iValId, other->iValId);
            EXPECT_EQ(rec->iPkId, other->iPkId);
            EXPECT_EQ(grid.Cells(c, r), other->sValSDesc);
            ++copied;
            if (classCol == changedCol) {
                singleRow = r;
                singleCol = c;
            }
        }
    EXPECT_GT(copied, 2);
    EXPECT_GT(locked, 0) << "components of other subjects";
    ASSERT_GE(singleRow, 0);
    EXPECT_EQ(grid.Cells(singleCol, singleRow), QStringLiteral("9")) << "from the class window, not the file";

    // One row per subject the pupil takes, one column per component.
    EXPECT_EQ(grid.nRowIntest, 1);
    EXPECT_EQ(grid.nColIntest, 1);
    EXPECT_EQ(grid.RowCount(), Dm().PupilVotSubjects.Count());
    EXPECT_EQ(grid.ColCount(), Dm().PupilVotComponents.Count());

    // Saved in the single-pupil window, the pupil's cells go back to his row of the class window.
    ASSERT_TRUE(grid.FocusCell(singleCol, singleRow));
    grid.SetCells(singleCol, singleRow, QString());
    Type(grid, QStringLiteral("5"));
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Return);
    const QString otherRowBefore = classGrid.Cells(changedCol, classRow + 1);
    QList<QMap<QString, QString>> othersBefore;
    for (const auto& row : Rows(QStringLiteral("ClsVot.xml")))
        if (row.value("iSitId").toInt() != pupil->iSitId)
            othersBefore.append(row);
    recorder->Answer(IDYES);
    single->aSaveExecute();
    QList<QMap<QString, QString>> othersAfter;
    for (const auto& row : Rows(QStringLiteral("ClsVot.xml")))
        if (row.value("iSitId").toInt() != pupil->iSitId)
            othersAfter.append(row);
    EXPECT_EQ(othersAfter, othersBefore) << "only the pupil's rows are replaced";
    EXPECT_FALSE(grid.Modificato);
    EXPECT_EQ(classGrid.Cells(changedCol, classRow), QStringLiteral("5"));
    const auto back = classGrid.Objects<TRecVot>(changedCol, classRow);
    EXPECT_EQ(back->sValSDesc, QStringLiteral("5"));
    EXPECT_EQ(back->iPkId, grid.Objects<TRecVot>(singleCol, singleRow)->iPkId);
    EXPECT_NE(back, grid.Objects<TRecVot>(singleCol, singleRow));
    EXPECT_EQ(classGrid.Cells(changedCol, classRow + 1), otherRowBefore) << "other pupils untouched";
    // And the file holds the pupil's grade.
    bool stored = false;
    for (const auto& row : Rows(QStringLiteral("ClsVot.xml")))
        stored = stored || (row.value("iSitId").toInt() == pupil->iSitId && row.value("sValSDesc") == "5");
    EXPECT_TRUE(stored);
    // Absences and helps: the subjects down the side, one titled column.
    for (const int kind : {3, 4}) {
        single->Prepare(kind);
        EXPECT_EQ(grid.ColCount(), 2);
        EXPECT_EQ(grid.Cells(1, 0), kind == 3 ? QStringLiteral("Assenze") : QStringLiteral("Aiuti"));
        EXPECT_EQ(grid.RowCount(), Dm().PupilVotSubjects.Count());
    }
    single.reset();
}

TEST_F(CarVotTest, SubjectWindowSaveRefreshesTheClassWindowRowByRow)
{
    CreateModules(QStringLiteral("Docente"));
    StandInClassWindow window;
    OpenClassWindow(window);
    TqurStringGrid& classGrid = *window.grid;
    window.row = classGrid.nRowIntest;

    // The subject window over the same session, its pupils in another order than the class window's.
    Dm().ClsSesMatId = 3011;
    Dm().OpenClassSession();
    frame = std::make_unique<TfrqovCarVot>();
    frame->WindowKind = 2;
    frame->Session = qovCurrentSession(Dm());
    frame->resize(900, 420);
    frame->show();
    frame->Prepare(0);
    TqurStringGrid& grid = Grid();
    // The class window's first two pupils swapped: its rows are found by pupil, not by position.
    const int a = classGrid.nRowIntest, b = a + 1;
    for (int c = 0; c < classGrid.ColCount(); ++c) {
        const QString text = classGrid.Cells(c, a);
        classGrid.SetCells(c, a, classGrid.Cells(c, b));
        classGrid.SetCells(c, b, text);
        if (c == 0) {
            const auto pa = classGrid.Objects<TRecAna>(c, a);
            classGrid.SetObjects(c, a, classGrid.Objects<TRecAna>(c, b));
            classGrid.SetObjects(c, b, pa);
        } else {
            const auto va = classGrid.Objects<TRecVot>(c, a);
            classGrid.SetObjects(c, a, classGrid.Objects<TRecVot>(c, b));
            classGrid.SetObjects(c, b, va);
        }
    }
    const int row = FreeRow(1);
    ASSERT_LE(row, grid.nRowIntest + 1);
    const auto pupil = grid.Objects<TRecAna>(0, row);
    ASSERT_TRUE(grid.FocusCell(1, row));
    grid.SetCells(1, row, QString());
    Type(QStringLiteral("4"));
    QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Down);
    ASSERT_EQ(grid.Objects<TRecVot>(1, row)->sValSDesc, QStringLiteral("4"));

    int classRow = -1, classCol = -1;
    for (int r = classGrid.nRowIntest; r < classGrid.RowCount(); ++r)
        if (classGrid.Objects<TRecAna>(0, r)->iSitId == pupil->iSitId)
            classRow = r;
    for (int c = 1; c < classGrid.ColCount(); ++c)
        if (classGrid.Objects<TRecMat>(c, 0)->iId == 3011 && classGrid.Objects<TRecCmp>(c, 1)->iCmpScaId == 201)
            classCol = c;
    ASSERT_GE(classRow, 0);
    ASSERT_GE(classCol, 0);
    const QString headerBefore = classGrid.Cells(classCol, 0);
    recorder->Answer(IDYES);
    frame->aSaveExecute();
    EXPECT_EQ(classGrid.Cells(classCol, classRow), QStringLiteral("4")) << "the pupil's own row";
    EXPECT_EQ(classGrid.Objects<TRecVot>(classCol, classRow)->sValSDesc, QStringLiteral("4"));
    EXPECT_EQ(classGrid.Cells(classCol, 0), headerBefore) << "headers untouched";
    EXPECT_TRUE(classGrid.Objects<TRecMat>(classCol, 0)) << "header records untouched";
    // Every other pupil's cell of the subject is the subject window's.
    for (int r = grid.nRowIntest; r < grid.RowCount(); ++r) {
        const auto p = grid.Objects<TRecAna>(0, r);
        for (int k = classGrid.nRowIntest; k < classGrid.RowCount(); ++k)
            if (classGrid.Objects<TRecAna>(0, k)->iSitId == p->iSitId && !grid.Objects<TRecVot>(1, r)->Locked) {
                EXPECT_EQ(classGrid.Cells(classCol, k), grid.Cells(1, r));
            }
    }
    frame.reset();
}

TEST_F(CarVotTest, LayoutPerKindInTheSubjectWindow)
{
    struct Case {
        int kind;
        QString question;
        int headerRows;
        bool picker;  // "Selezione dati" offered
    };
    const Case cases[] = {
        {0, QStringLiteral("Confermi il salvataggio dei voti?"), 2, true},
        {1, QStringLiteral("Confermi il salvataggio dei voti proposti?"), 2, true},
        {2, QStringLiteral("Confermi il salvataggio delle tassonomie?"), 2, true},
        {3, QStringLiteral("Confermi il salvataggio delle assenze?"), 1, false},
        {4, QStringLiteral("Confermi il salvataggio degli aiuti?"), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Open(c.kind);
        EXPECT_EQ(frame->SaveQuestion, c.question);
        EXPECT_EQ(Grid().nRowIntest, c.headerRows);
        EXPECT_EQ(Grid().nColIntest, 1);
        EXPECT_EQ(frame->aFormSel->isVisible(), c.picker);
        EXPECT_EQ(frame->aPass->isVisible(), c.kind == 0 && frame->Session.ExpVot && frame->Session.ExpVtp);
        const THeaderList& subjects = c.kind == 2 ? Dm().TasSubjects : c.kind <= 1 ? Dm().VotSubjects
                                                                                  : Dm().SessionSubjects;
        ASSERT_EQ(Grid().ColCount(), std::max(subjects.Count(), 1));
        for (int col = 1; col < Grid().ColCount(); ++col) {
            EXPECT_EQ(Grid().Objects<TRecMat>(col, 0)->iId, 3011);
            if (c.headerRows == 2) {
                // The component's description in the form the visual parameters choose.
                const auto cmp = Grid().Objects<TRecCmp>(col, 1);
                ASSERT_TRUE(cmp);
                EXPECT_EQ(Grid().Cells(col, 1), Grid().DescrRow2() == 0 ? cmp->sCmpSDesc : cmp->sCmpLDesc);
            }
        }
        ASSERT_EQ(Grid().RowCount(), c.headerRows + Dm().Pupils.Count()) << "the pupils under the headers";
        for (int r = c.headerRows; r < Grid().RowCount(); ++r) {
            EXPECT_EQ(Grid().Cells(0, r), Dm().Pupils.Strings(r - c.headerRows));
            if (Grid().ColCount() > 1) {
                EXPECT_TRUE(Grid().Objects<TRecVot>(1, r)) << "a record in every data cell";
            }
        }
    }
}

TEST_F(CarVotTest, ExemptPupilRightAfterOneWithTheSameClassPosition)
{
    // Pupils 4 and 5 of the demo's 3A share their class position; the fifth does not take religion.
    Open(0, 3016);
    int taker = -1, exempt = -1;
    for (int r = Grid().nRowIntest; r < Grid().RowCount(); ++r) {
        const auto pupil = Grid().Objects<TRecAna>(0, r);
        if (pupil->iAnaId == 1004)
            taker = r;
        if (pupil->iAnaId == 1005)
            exempt = r;
    }
    ASSERT_GE(taker, 0);
    ASSERT_EQ(exempt, taker + 1) << "listed right after";
    ASSERT_EQ(Grid().Objects<TRecAna>(0, taker)->iPstId, Grid().Objects<TRecAna>(0, exempt)->iPstId);
    for (int c = 1; c < Grid().ColCount(); ++c) {
        EXPECT_FALSE(Grid().Objects<TRecVot>(c, taker)->Locked);
        EXPECT_TRUE(Grid().Objects<TRecVot>(c, exempt)->Locked);
        EXPECT_TRUE(Grid().Cells(c, exempt).isEmpty());
    }
    // Enter passes over the exempt pupil's cells.
    ASSERT_TRUE(Grid().FocusCell(Grid().ColCount() - 1, taker));
    QTest::keyClick(&Grid(), Qt::Key_Return);
    EXPECT_EQ(Grid().Row(), exempt + 1);
    // Saved, he has no row of the subject.
    Grid().Modificato = true;
    recorder->Answer(IDYES);
    frame->aSaveExecute();
    ASSERT_FALSE(Grid().Modificato);
    const int sit = Grid().Objects<TRecAna>(0, exempt)->iSitId;
    for (const auto& row : Rows(QStringLiteral("ClsVot.xml")))
        EXPECT_FALSE(row.value("iSitId").toInt() == sit && row.value("iClsSesMatId") == "3016");
}

} // namespace
