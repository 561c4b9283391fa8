// The grade frame over a copy of the demo in the subject window: the check of a typed value per kind, Backspace
// and a cell emptied otherwise, and saving (what is written, what is kept, and a failure leaving the file as it
// was).
#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "tests/grading/GradingFixture.h"

#include <QAction>
#include <QLabel>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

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
    void Open(int kind, int subject = 3011)
    {
        frame.reset();
        CreateModules(QStringLiteral("Docente"));
        Dm().ClsSesMatId = subject;
        Dm().OpenClassSession();
        frame = std::make_unique<TfrqovCarVot>();
        frame->resize(900, 420);
        frame->WindowKind = 2;
        frame->Session = qovCurrentSession(Dm());
        frame->show();
        frame->Prepare(kind);
    }

public:
    TqurStringGrid& Grid() { return *frame->grGrid; }

protected:

    // Typing into the current cell: the first character opens the editor, the rest go to it.
    void Type(const QString& text)
    {
        QTest::keyClicks(&Grid(), text.left(1));
        ASSERT_TRUE(Grid().InplaceEditor() && Grid().InplaceEditor()->isVisible());
        QTest::keyClicks(Grid().InplaceEditor(), text.mid(1));
    }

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
        const QString xml = QString::fromLatin1(ReadBytes(WorkPath(file)));
        QList<QMap<QString, QString>> rows;
        static const QRegularExpression row(QStringLiteral("<ROW ([^>]*)/>"));
        static const QRegularExpression attr(QStringLiteral("(\\w+)=\"([^\"]*)\""));
        for (auto m = row.globalMatch(xml); m.hasNext();) {
            QMap<QString, QString> values;
            const QString attrs = m.next().captured(1);
            for (auto a = attr.globalMatch(attrs); a.hasNext();) {
                const auto am = a.next();
                values.insert(am.captured(1), am.captured(2));
            }
            rows.append(values);
        }
        return rows;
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
            EXPECT_EQ(rec->sValSDesc, c.shown);
            EXPECT_DOUBLE_EQ(rec->iValDato, c.value);
            if (c.valId >= 0) {
                EXPECT_EQ(rec->iValId, c.valId);
            }
            EXPECT_TRUE(c.kind > 2 || !rec->sValLDesc.isEmpty());
        } else {
            EXPECT_EQ(Grid().Row(), row) << "refused: the selection stays";
            EXPECT_EQ(recorder->Count(), 0) << "refused silently";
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

TEST_F(CarVotTest, SaveWritesTheCoveredRowsOnly)
{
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

    Open(0);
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

TEST_F(CarVotTest, SaveFailureLeavesFileAndGrid)
{
    QByteArray bytes = ReadBytes(WorkPath(QStringLiteral("ClsVot.xml")));
    bytes.replace("<FIELD attrname=\"dEnd\" fieldtype=\"dateTime\"/>", "");
    bytes = QString::fromLatin1(bytes).remove(QRegularExpression(QStringLiteral(" dEnd=\"[^\"]*\""))).toLatin1();
    WriteWorkFile(QStringLiteral("ClsVot.xml"), bytes);
    Open(0);
    const QByteArray before = ReadBytes(WorkPath(QStringLiteral("ClsVot.xml")));
    const int row = FreeRow(1);
    ASSERT_TRUE(Grid().FocusCell(1, row));
    Grid().SetCells(1, row, QString());
    Type(QStringLiteral("9"));
    QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Down);
    recorder->Clear();
    recorder->Answer(IDYES);
    frame->aSaveExecute();
    EXPECT_EQ(recorder->Count(), 2) << "the question, then the error";
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))), before);
    EXPECT_TRUE(Grid().Modificato);
    EXPECT_EQ(Grid().Cells(1, row), QStringLiteral("9"));
    EXPECT_EQ(Grid().Objects<TRecVot>(1, row)->sValSDesc, QStringLiteral("9"));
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

} // namespace
