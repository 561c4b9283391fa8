// The debts window over the demo's classes with a small debts file of our own: what it lists and how, the picker
// it opens per column, Enter, the save that changes only the rows of the debts the teacher changed, and the
// closing question.
#include "tests/grading/ChooserFixture.h"
#include "tests/support/DateFieldKeys.h"

#include "framework/QzCAtt.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "grading/qovFCarDeb.h"
#include "grading/qovFSelCarCls.h"
#include "grading/qovFSelCarClsMat.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovRCarDeb1.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Cursor.h"
#include "platform/FormatSettings.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// The debts as the office exports them, with a column the program does not know. File order on purpose differs
// from the order shown: Barbieri before Alberti, Alberti's later year before the earlier one.
//   0: Barbieri Luca (3A), mathematics, only an outcome: emptied when the outcome goes
//   1: Alberti Giulia (3A), mathematics, this year, not checked yet
//   2: Conti Alice (4B), mathematics, last year
//   3: Alberti Giulia, Italian, last year (in last year's class), checked, a note of two lines
QByteArray DebtsFile()
{
    const QStringList columns = {
        "iDebId:i4",        "iMatId:i4",        "sMatSDesc:string", "sMatLDesc:string", "sMatCodUser:string",
        "iDesSufficiente:i4", "dDebAttr:dateTime", "dDebVer:dateTime", "iDesDedId:i4",   "sDedLDesc:string",
        "sDedSDesc:string", "iDtpDtdId:i4",     "sDtdLDesc:string", "iAnaId_Attr:i4",   "sDocAttr:string",
        "sDocVer:string",   "iAnaId_Ver:i4",    "bDebNota:bin.hex", "dInsert:dateTime", "dStart:dateTime",
        "dEnd:dateTime",    "iClsId:i4",        "iAnaId:i4",        "iAnsId:i4",        "iSitId:i4",
        "sProtocollo:string"};
    const QString y25 = QStringLiteral("20250901T00:00:00000"), e25 = QStringLiteral("20260831T00:00:00000");
    const QString y24 = QStringLiteral("20240901T00:00:00000"), e24 = QStringLiteral("20250831T00:00:00000");
    QByteArray bytes = Packet(
        columns,
        {{"72", "2", "Mat.", "Matematica", "MAT", "0", "", "", "2", "Recuperato in parte", "RIP", "0", "", "0", "", "",
          "0", "", y25, y25, e25, "31", "1002", "25", "2002", "P-72"},
         {"71", "2", "Mat.", "Matematica", "MAT", "0", "20250612T00:00:00000", "", "0", "", "", "1",
          "Carenza formativa", "5002", "Ferri Paolo", "", "0", "", y25, y25, e25, "31", "1001", "25", "2001", "P-71"},
         {"73", "2", "Mat.", "Matematica", "MAT", "0", "20250612T00:00:00000", "", "0", "", "", "1",
          "Carenza formativa", "5002", "Ferri Paolo", "", "0", "Ripassare.", y24, y24, e24, "42", "1104", "24", "1904",
          "P-73"},
         {"70", "1", "Ital.", "Lingua e letteratura italiana", "ITA", "1", "20240610T00:00:00000",
          "20240910T00:00:00000", "1", "Recuperato", "REC", "2", "Lacune lievi", "5001", "Bianchi Maria Teresa",
          "Bianchi Maria Teresa", "5001", "Prima riga<BR>seconda riga", y24, y24, e24, "21", "1001", "24", "1801",
          "P-70"}});
    bytes.replace("&lt;BR&gt;", "&#13;&#10;");
    return bytes;
}

// The rows of a data packet as written, and as attribute maps.
QStringList RawRows(const QByteArray& bytes)
{
    static const QRegularExpression row(QStringLiteral("<ROW [^>]*/>"));
    QStringList rows;
    const QString xml = QString::fromLatin1(bytes);
    for (auto m = row.globalMatch(xml); m.hasNext();)
        rows.append(m.next().captured(0));
    return rows;
}

QMap<QString, QString> Attributes(const QString& raw)
{
    static const QRegularExpression attr(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    QMap<QString, QString> values;
    for (auto a = attr.globalMatch(raw); a.hasNext();) {
        const auto m = a.next();
        values.insert(m.captured(1), m.captured(2));
    }
    return values;
}

class CarDebTest : public ChooserFixture {
protected:
    void SetUp() override
    {
        ChooserFixture::SetUp();
        QDir().mkpath(MainDir() + QStringLiteral("LIB"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), MainDir() + QStringLiteral("LIB/QzLCommon.dll")));
        CopyDemo();
        WriteWorkFile(QStringLiteral("ClsDeb.xml"), DebtsFile());
        CreateModules();
        QzClearClasses();
        qovRegisterCarDeb();
    }
    void TearDown() override
    {
        delete window.data();
        FlushDeletes();
        QzClearClasses();
        ChooserFixture::TearDown();
    }

    // The window on class 3A as the command leaves it: the data module's session copied, the frame prepared.
    void Open(int clsId = 31)
    {
        Dm().ClsId = clsId;
        Dm().ViewAnsId = 25;
        Dm().AnsId = 25;
        window = QzCreateForm<TfmqovCarDeb>();
        window->resize(900, 400);
        window->show();
        window->OpenFrame();
    }

public:
    TfrqovCarDeb1& Frame() { return *window->frqovCarDebDoc; }
    TqurStringGrid& Grid() { return *Frame().grGrid; }
    std::shared_ptr<TRecDeb> Debt(int row) { return Grid().Objects<TRecDeb>(2, row); }
    QByteArray File() { return ReadBytes(WorkPath(QStringLiteral("ClsDeb.xml"))); }
    void WriteDebts(const QByteArray& bytes) { WriteWorkFile(QStringLiteral("ClsDeb.xml"), bytes); }

protected:

    QPointer<TfmqovCarDeb> window;
};

TEST_F(CarDebTest, ListsEachPupilsDebtsInOrder)
{
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Caricamento debiti"));
    EXPECT_TRUE(Act().DebtsWindowOpen);
    EXPECT_EQ(Frame().SaveQuestion, QStringLiteral("Confermi il salvataggio dei debiti?"));
    EXPECT_FALSE(Frame().paMedia->isVisible());
    EXPECT_FALSE(Grid().Options() & goEditing);
    EXPECT_TRUE(Frame().aFormSel->isVisible());
    EXPECT_FALSE(Frame().aSingolo->isVisible());
    ASSERT_EQ(Grid().ColCount(), 5);
    ASSERT_EQ(Grid().RowCount(), 4) << "three debts of 3A; pupils without debts and 4B's debt left out";
    EXPECT_EQ(Grid().FixedRows(), 1);
    EXPECT_EQ(Grid().FixedCols(), 2);
    EXPECT_EQ(Grid().Rows(0), (QStringList{"", "Materia", "Esito", "Data verifica", "Nota"}));
    // Default subject form: the short description.
    EXPECT_EQ(Grid().Rows(1), (QStringList{"Alberti Giulia", "Ital.", "Recuperato", "10/09/2024", "Si"}));
    EXPECT_EQ(Grid().Rows(2), (QStringList{"Alberti Giulia", "Mat.", "", "", "No"}));
    EXPECT_EQ(Grid().Rows(3), (QStringList{"Barbieri Luca", "Mat.", "Recuperato in parte", "", "No"}));
    // Each row is tied to its own row of the file, not to pupil and subject.
    EXPECT_EQ(Frame().FileRowOf(1), 3);
    EXPECT_EQ(Frame().FileRowOf(2), 1);
    EXPECT_EQ(Frame().FileRowOf(3), 0);

    const auto pupil = Grid().Objects<TRecAna>(0, 1);
    ASSERT_TRUE(pupil);
    EXPECT_EQ(pupil->iAnaId, 1001);
    EXPECT_EQ(pupil->iSitId, 1801) << "the debt row's own situation";
    EXPECT_EQ(pupil->sPosReg, QStringLiteral("01"));
    EXPECT_EQ(Grid().Objects<TRecMat>(1, 1)->iId, 1);
    EXPECT_EQ(Grid().Objects<TRecMat>(1, 1)->sMatLDesc, QStringLiteral("Lingua e letteratura italiana"));
    const auto debt = Debt(1);
    ASSERT_TRUE(debt);
    EXPECT_EQ(debt->iDebId, 70);
    EXPECT_EQ(debt->iDesDedId, 1);
    EXPECT_EQ(debt->dDebVer, EncodeDate(2024, 9, 10));
    EXPECT_EQ(debt->dDebAttr, EncodeDate(2024, 6, 10));
    EXPECT_EQ(debt->iDtpDtdId, 2);
    EXPECT_EQ(debt->sDocVer, QStringLiteral("Bianchi Maria Teresa"));
    EXPECT_TRUE(debt->iDesSufficiente);
    EXPECT_FALSE(debt->Locked);
    EXPECT_EQ(debt->bDebNota, (QStringList{"Prima riga", "seconda riga"}));
    EXPECT_FALSE(Debt(2)->iDesSufficiente);
    EXPECT_TRUE(Debt(2)->bDebNota.isEmpty());
    EXPECT_FALSE(Grid().Modificato);

    // The other class lists its own pupil only.
    delete window.data();
    EXPECT_FALSE(Act().DebtsWindowOpen);
    Open(42);
    ASSERT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(Grid().Cells(0, 1), QStringLiteral("Conti Alice"));
    EXPECT_EQ(Frame().FileRowOf(1), 2);
}

TEST_F(CarDebTest, VisualParametersOfTheirOwnSection)
{
    struct Case {
        const char* ini;
        QString subject;
        int nameWidth, colWidth;
        bool across;
    };
    const Case cases[] = {
        {"", QStringLiteral("Ital."), 200, 100, true},
        {"[30_3]\r\nDesMat=0\r\nFCol=150\r\nCol=90\r\nScorr=0\r\n[30_0]\r\nDesMat=2\r\n", QStringLiteral("ITA"), 150,
         90, false},
        {"[30_3]\r\nDesMat=2\r\n", QStringLiteral("Lingua e letteratura italiana"), 200, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        delete window.data();
        WriteBytes(MainDir() + QStringLiteral("ETC/qidParVis.ini"), c.ini);
        Open();
        EXPECT_EQ(Grid().Cells(1, 1), c.subject);
        EXPECT_EQ(Grid().Cells(1, 0), QStringLiteral("Materia"));
        EXPECT_EQ(Grid().ColWidths(0), c.nameWidth);
        EXPECT_EQ(Grid().ColWidths(3), c.colWidth);
        EXPECT_EQ(Grid().ScorrOrizz, c.across);
    }
}

// The default widths hold every text whole in the grid's font: the subjects, the check dates and every outcome of
// the school's list, also one no debt has yet.
TEST_F(CarDebTest, ColumnsHoldTheirTextsWhole)
{
    WriteWorkFile(QStringLiteral("DebEsi.xml"),
                  Packet({"iDesDedId:i4", "sDedLDesc:string", "sDesLDescNorva:string"},
                         {{"1", "Recuperato", "Saldato"}, {"4", "Non ancora verificato", "Non verificato"}}));
    WriteBytes(MainDir() + QStringLiteral("ETC/qidParVis.ini"), "[30_3]\r\nDesMat=2\r\nCol=60\r\n");
    Open();
    const QFontMetrics metrics(Grid().font());
    auto fits = [&](int col, const QString& text) {
        return metrics.horizontalAdvance(text) + 3 <= Grid().ColWidths(col);
    };
    EXPECT_TRUE(fits(2, QStringLiteral("Non ancora verificato"))) << Grid().ColWidths(2);
    EXPECT_TRUE(fits(2, QStringLiteral("Recuperato in parte")));
    EXPECT_TRUE(fits(1, QStringLiteral("Lingua e letteratura italiana"))) << Grid().ColWidths(1);
    EXPECT_TRUE(fits(3, QStringLiteral("Data verifica")));
    EXPECT_EQ(Grid().ColWidths(4), 60) << "a column whose texts fit keeps its width";
}

TEST_F(CarDebTest, EnterMovesAcrossTheDataColumnsAndOnToTheNextRow)
{
    Open();
    EXPECT_EQ(Grid().Col(), 2);
    EXPECT_EQ(Grid().Row(), 1);
    const std::pair<int, int> path[] = {{3, 1}, {4, 1}, {2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}, {2, 1}};
    for (const auto& [col, row] : path) {
        QTest::keyClick(&Grid(), Qt::Key_Return);
        EXPECT_EQ(Grid().Col(), col);
        EXPECT_EQ(Grid().Row(), row);
    }
    EXPECT_FALSE(Grid().InplaceEditor() && Grid().InplaceEditor()->isVisible()) << "the cells are not typed into";

    // Down the column when the section says so.
    delete window.data();
    WriteBytes(MainDir() + QStringLiteral("ETC/qidParVis.ini"), "[30_3]\r\nScorr=0\r\n");
    Open();
    QTest::keyClick(&Grid(), Qt::Key_Return);
    EXPECT_EQ(Grid().Col(), 2);
    EXPECT_EQ(Grid().Row(), 2);
}

TEST_F(CarDebTest, PickerFollowsTheColumn)
{
    Open();
    struct Case {
        int col, row;
        QString caption;
        bool list, calendar, memo;
    };
    const Case cases[] = {
        {2, 1, QStringLiteral("Esito debito"), true, false, false},
        {3, 1, QStringLiteral("Seziona data"), false, true, false},
        {4, 1, QStringLiteral("Inserisci nota"), false, false, true},
        {2, 3, QStringLiteral("Esito debito"), true, false, false},
        {3, 2, QStringLiteral("Seziona data"), false, true, false},
        {4, 2, QStringLiteral("Inserisci nota"), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col * 10 + c.row);
        ASSERT_TRUE(Grid().FocusCell(c.col, c.row));
        Frame().aFormSel->trigger();
        TfmqovSelItem* picker = TfmqovSelItem::Current();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->Owner(), &Frame());
        EXPECT_TRUE(picker->isVisible());
        EXPECT_EQ(picker->windowTitle(), c.caption);
        EXPECT_EQ(picker->lvItems->isVisibleTo(picker), c.list);
        EXPECT_EQ(picker->mcData->isVisibleTo(picker), c.calendar);
        EXPECT_EQ(picker->meNota->isVisibleTo(picker), c.memo);
        const auto debt = Debt(c.row);
        if (c.list) {
            ASSERT_EQ(picker->lvItems->topLevelItemCount(), 3);
            const auto selected = picker->lvItems->selectedItems();
            ASSERT_EQ(selected.size(), 1);
            // The debt's outcome, or the first one when it has none.
            EXPECT_EQ(selected.first()->data(0, Qt::UserRole).toInt(), debt->iDesDedId ? debt->iDesDedId : 1);
        }
        if (c.calendar) {
            EXPECT_EQ(picker->mcData->selectedDate(),
                      debt->dDebVer ? QDateFromDateTime(debt->dDebVer) : QDate::currentDate());
        }
        if (c.memo) {
            EXPECT_EQ(picker->meNota->toPlainText(), debt->bDebNota.join(u'\n'));
            EXPECT_EQ(picker->buOk->isEnabled(), !debt->bDebNota.isEmpty());
        }
    }
    EXPECT_EQ(Act().Picker.data(), TfmqovSelItem::Current()) << "one picker, reused";
    // The picker goes when the window closes.
    QPointer<TfmqovSelItem> picker = TfmqovSelItem::Current();
    window->Close();
    FlushDeletes();
    EXPECT_FALSE(window);
    EXPECT_FALSE(picker);
    EXPECT_FALSE(Act().PickerOpen);
    EXPECT_FALSE(Act().DebtsWindowOpen);
}

TEST_F(CarDebTest, PickerWritesTheDebtAndFollowsTheNextColumn)
{
    Open();
    ASSERT_TRUE(Grid().FocusCell(2, 1));
    Frame().aFormSel->trigger();
    TfmqovSelItem* picker = TfmqovSelItem::Current();
    ASSERT_TRUE(picker);
    // The outcome.
    QTest::keyClicks(picker->eFind, QStringLiteral("non"));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    EXPECT_EQ(Grid().Cells(2, 1), QStringLiteral("Non recuperato"));
    EXPECT_EQ(Debt(1)->iDesDedId, 3);
    EXPECT_EQ(Debt(1)->sDedLDesc, QStringLiteral("Non recuperato"));
    EXPECT_TRUE(Grid().Modificato);
    // The check date, the calendar on the debt's own date.
    EXPECT_EQ(Grid().Col(), 3);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Seziona data"));
    EXPECT_EQ(picker->mcData->selectedDate(), QDate(2024, 9, 10));
    picker->mcData->setSelectedDate(QDate(2025, 9, 12));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    EXPECT_EQ(Grid().Cells(3, 1), QStringLiteral("12/09/2025"));
    EXPECT_EQ(Debt(1)->dDebVer, EncodeDate(2025, 9, 12));
    // The note, its two lines in the memo.
    EXPECT_EQ(Grid().Col(), 4);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Inserisci nota"));
    EXPECT_EQ(picker->meNota->toPlainText(), QStringLiteral("Prima riga\nseconda riga"));
    picker->meNota->setPlainText(QStringLiteral("Non si è presentato.\nDa riprogrammare."));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    EXPECT_EQ(Grid().Cells(4, 1), QStringLiteral("Si"));
    EXPECT_EQ(Debt(1)->bDebNota, (QStringList{QString::fromUtf8("Non si è presentato."), "Da riprogrammare."}));
    // On to the next debt's outcome.
    EXPECT_EQ(Grid().Col(), 2);
    EXPECT_EQ(Grid().Row(), 2);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Esito debito"));

    const QStringList original = RawRows(DebtsFile());
    Frame().SaveData();
    const QStringList rows = RawRows(File());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.mid(0, 3), original.mid(0, 3));
    QMap<QString, QString> expected = Attributes(original[3]);
    expected["iDesDedId"] = QStringLiteral("3");
    expected["sDedLDesc"] = QStringLiteral("Non recuperato");
    expected["sDedSDesc"] = QStringLiteral("NRE");
    expected["dDebVer"] = QStringLiteral("20250912T00:00:00000");
    expected["bDebNota"] = QString::fromUtf8("Non si è presentato.&#13;&#10;Da riprogrammare.");
    EXPECT_EQ(Attributes(rows[3]), expected);
}

// "Data verifica" through "Seziona data": a date typed on the calendar after a click on a day assigns nothing (Qt's
// date box made other dates and days before year 1, which the save wrote); the day reached with the keys is
// assigned and saved as itself, the other rows as they were.
TEST_F(CarDebTest, ACheckDateTypedOnTheCalendarIsRefusedAndTheDayReachedIsSaved)
{
    Open();
    ASSERT_TRUE(Grid().FocusCell(3, 1));
    Frame().aFormSel->trigger();
    TfmqovSelItem* picker = TfmqovSelItem::Current();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->windowTitle(), QStringLiteral("Seziona data"));
    QAbstractItemView* days = TestSupport::CalendarDays(picker->mcData);
    for (const TestSupport::TypedDate& c : TestSupport::kTypedDates) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(TestSupport::ClickDay(picker->mcData, 18));
        for (const char* ch = c.typed; *ch; ++ch)
            QTest::keyClick(days, *ch);
        QTest::keyClick(days, Qt::Key_Return);
        EXPECT_FALSE(picker->mcData->Refusal().isEmpty());
        EXPECT_EQ(Grid().Col(), 3);
        EXPECT_EQ(Debt(1)->dDebVer, EncodeDate(2024, 9, 10));
    }
    // 18 September 2024, a week on and a year back with the keys.
    QTest::keyClick(days, Qt::Key_Down);
    QTest::keyClick(days, Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(Grid().Cells(3, 1), QStringLiteral("25/09/2023"));
    EXPECT_EQ(Debt(1)->dDebVer, EncodeDate(2023, 9, 25));
    picker->close();

    const QStringList original = RawRows(DebtsFile());
    Frame().SaveData();
    const QStringList rows = RawRows(File());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.mid(0, 3), original.mid(0, 3));
    QMap<QString, QString> expected = Attributes(original[3]);
    expected["dDebVer"] = QStringLiteral("20230925T00:00:00000");
    EXPECT_EQ(Attributes(rows[3]), expected);
}

// What the picker leaves in a debt: outcome, check date or note lines.
void SetOutcome(TRecDeb& d, int id, const QString& text)
{
    d.iDesDedId = id;
    d.sDedLDesc = text;
}

TEST_F(CarDebTest, SaveUpdatesOnlyTheChangedDebtsInTheirOwnRows)
{
    const QStringList original = RawRows(DebtsFile());
    struct Case {
        const char* name;
        std::function<void(CarDebTest&)> change;
        int fileRow;  // the row that changes (-1: removed below)
        QMap<QString, QString> changed;  // attributes that differ afterwards ("(none)": gone)
    };
    const Case cases[] = {
        // The short description the file keeps beside the outcome is the chosen outcome's (DebEsi.xml), not the
        // one the row had; none for an outcome that file does not list.
        {"outcome of last year's debt",
         [](CarDebTest& t) { SetOutcome(*t.Debt(1), 3, QStringLiteral("Non recuperato")); }, 3,
         {{"iDesDedId", "3"}, {"sDedLDesc", "Non recuperato"}, {"sDedSDesc", "NRE"}}},
        {"an outcome the outcomes file does not list",
         [](CarDebTest& t) { SetOutcome(*t.Debt(1), 9, QStringLiteral("Altro")); }, 3,
         {{"iDesDedId", "9"}, {"sDedLDesc", "Altro"}, {"sDedSDesc", ""}}},
        {"check date set",
         [](CarDebTest& t) { t.Debt(2)->dDebVer = EncodeDate(2025, 9, 15); }, 1,
         {{"dDebVer", "20250915T00:00:00000"}}},
        {"check date cleared", [](CarDebTest& t) { t.Debt(1)->dDebVer = 0; }, 3, {{"dDebVer", "(none)"}}},
        {"note of two lines",
         [](CarDebTest& t) { t.Debt(2)->bDebNota = QStringList{"Recupero a settembre", "con sportello"}; }, 1,
         {{"bDebNota", "Recupero a settembre&#13;&#10;con sportello"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete window.data();
        WriteWorkFile(QStringLiteral("ClsDeb.xml"), DebtsFile());
        Open();
        c.change(*this);
        Grid().Modificato = true;
        Frame().SaveData();
        EXPECT_FALSE(Grid().Modificato);
        const QStringList rows = RawRows(File());
        ASSERT_EQ(rows.size(), original.size());
        for (int i = 0; i < rows.size(); ++i) {
            if (i != c.fileRow) {
                EXPECT_EQ(rows[i], original[i]) << "row " << i << " untouched";
                continue;
            }
            QMap<QString, QString> expected = Attributes(original[i]);
            for (auto it = c.changed.begin(); it != c.changed.end(); ++it) {
                if (it.value() == QLatin1String("(none)"))
                    expected.remove(it.key());
                else
                    expected[it.key()] = it.value();
            }
            // Key, year, class, dates and the column the program does not know stay.
            EXPECT_EQ(Attributes(rows[i]), expected);
        }
        // A second save with nothing new leaves the file alone.
        const QByteArray after = File();
        const QDateTime stamp = QFileInfo(WorkPath(QStringLiteral("ClsDeb.xml"))).lastModified();
        Grid().Modificato = true;
        Frame().SaveData();
        EXPECT_EQ(File(), after);
        EXPECT_EQ(QFileInfo(WorkPath(QStringLiteral("ClsDeb.xml"))).lastModified(), stamp);
        EXPECT_FALSE(Grid().Modificato);
    }
}

TEST_F(CarDebTest, NothingChangedWritesNothing)
{
    Open();
    const QByteArray before = File();
    QFile::setPermissions(WorkPath(QStringLiteral("ClsDeb.xml")), QFileDevice::ReadOwner);
    TestSupport::MessageBoxRecorder boxes;
    boxes.Answer(IDYES);
    Frame().aSaveExecute();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Confermi il salvataggio dei debiti?"));
    EXPECT_EQ(File(), before);
    EXPECT_EQ(QDir(WorkDir()).entryList(QDir::Files).filter(QStringLiteral("ClsDeb.xml.")), QStringList{});
    // Changed and changed back is no change either.
    SetOutcome(*Debt(3), 1, QStringLiteral("Recuperato"));
    SetOutcome(*Debt(3), 2, QStringLiteral("Recuperato in parte"));
    Grid().Modificato = true;
    Frame().SaveData();
    EXPECT_EQ(File(), before);
    EXPECT_FALSE(Grid().Modificato);
}

TEST_F(CarDebTest, EmptiedDebtLeavesTheFileAndTheRowsBelowKeepTheirPlace)
{
    const QStringList original = RawRows(DebtsFile());
    Open();
    // Barbieri's debt has only its outcome: without it the debt is empty and its row goes.
    SetOutcome(*Debt(3), 0, QString());
    ASSERT_TRUE(TfrqovCarDeb1::IsDebtEmpty(*Debt(3)));
    Grid().Modificato = true;
    Frame().SaveData();
    QStringList rows = RawRows(File());
    EXPECT_EQ(rows, original.mid(1));
    EXPECT_EQ(Frame().FileRowOf(1), 2);
    EXPECT_EQ(Frame().FileRowOf(2), 0);
    EXPECT_EQ(Frame().FileRowOf(3), -1);

    // The rows moved up: a later change still lands on its own debt.
    SetOutcome(*Debt(2), 1, QStringLiteral("Recuperato"));
    Grid().Modificato = true;
    Frame().SaveData();
    rows = RawRows(File());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(Attributes(rows[0])["iDebId"], QStringLiteral("71"));
    EXPECT_EQ(Attributes(rows[0])["sDedLDesc"], QStringLiteral("Recuperato"));
    EXPECT_EQ(rows[1], original[2]);
    EXPECT_EQ(rows[2], original[3]);

    // Filled again, the debt comes back whole, with its own key and columns.
    SetOutcome(*Debt(3), 3, QStringLiteral("Non recuperato"));
    Grid().Modificato = true;
    Frame().SaveData();
    rows = RawRows(File());
    ASSERT_EQ(rows.size(), 4);
    QMap<QString, QString> expected = Attributes(original[0]);
    expected["iDesDedId"] = QStringLiteral("3");
    expected["sDedLDesc"] = QStringLiteral("Non recuperato");
    expected["sDedSDesc"] = QStringLiteral("NRE");
    EXPECT_EQ(Attributes(rows[3]), expected);
    EXPECT_EQ(Frame().FileRowOf(3), 3);
}

TEST_F(CarDebTest, FailedSaveLeavesFileAndEntries)
{
    struct Case {
        const char* name;
        std::function<void(CarDebTest&)> arrange;
        std::function<void()> disarm;
        const char* message = "";
    };
    const Case cases[] = {
        {"the file cannot be written",
         [](CarDebTest&) {
             // A file-size limit fails the write for every user, root included.
             signal(SIGXFSZ, SIG_IGN);
             rlimit small{512, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [] {
             rlimit none{RLIM_INFINITY, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &none);
         }},
        {"the file was replaced meanwhile",
         [](CarDebTest& t) {
             QByteArray other = DebtsFile();
             other.replace("iDebId=\"70\"", "iDebId=\"99\"");
             t.WriteDebts(other);
         },
         nullptr},
        {"a column is missing",
         [](CarDebTest& t) {
             t.WriteDebts(WithoutColumn(DebtsFile(), QStringLiteral("sDedLDesc")));
         },
         nullptr, "Il file \"ClsDeb.xml\" non contiene il campo \"sDedLDesc\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete window.data();
        WriteWorkFile(QStringLiteral("ClsDeb.xml"), DebtsFile());
        Open();
        c.arrange(*this);
        const QByteArray before = File();
        SetOutcome(*Debt(1), 3, QStringLiteral("Non recuperato"));
        Grid().SetCells(2, 1, QStringLiteral("Non recuperato"));
        Grid().Modificato = true;
        TestSupport::MessageBoxRecorder boxes;
        boxes.Answer(IDYES);
        Frame().aSaveExecute();
        if (c.disarm)
            c.disarm();
        ASSERT_EQ(boxes.Count(), 2) << "the question, then the error";
        EXPECT_EQ(boxes.Requests()[1].icon, MessageBoxes::Icon::Error);
        EXPECT_TRUE(boxes.Last().text.contains(QString::fromUtf8(c.message))) << boxes.Last().text.toStdString();
        EXPECT_EQ(File(), before);
        EXPECT_TRUE(Grid().Modificato);
        EXPECT_EQ(Grid().Cells(2, 1), QStringLiteral("Non recuperato"));
        EXPECT_EQ(Debt(1)->iDesDedId, 3);
        EXPECT_EQ(Cursors::Current(), Qt::ArrowCursor);
        EXPECT_EQ(QDir(WorkDir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("ClsDeb.xml.")),
                  QStringList{});
    }
    // Once the file can be written again, the same entries are saved.
    delete window.data();
    WriteWorkFile(QStringLiteral("ClsDeb.xml"), DebtsFile());
    Open();
    SetOutcome(*Debt(1), 3, QStringLiteral("Non recuperato"));
    Grid().Modificato = true;
    Frame().SaveData();
    EXPECT_EQ(Attributes(RawRows(File())[3])["sDedLDesc"], QStringLiteral("Non recuperato"));
}

// A check date no file can hold (a day before year 1, as a calendar once gave it) is refused by the save in one
// box naming the column and the value: the file keeps its bytes and the grid its entries. Mended, the save goes
// through and the window opens again with every debt.
TEST_F(CarDebTest, ACheckDateNoFileHoldsIsRefusedAndTheWindowOpensAgainWithEveryDebt)
{
    Open();
    QList<int> listed;
    for (int r = 1; r < Grid().RowCount(); ++r)
        if (Debt(r))
            listed.append(Debt(r)->iDebId);
    ASSERT_FALSE(listed.isEmpty());
    Debt(2)->dDebVer = EncodeDate(1, 1, 1) - 1;
    Grid().SetCells(3, 2, QStringLiteral("00/00/0000"));
    SetOutcome(*Debt(1), 3, QStringLiteral("Non recuperato"));
    Grid().SetCells(2, 1, QStringLiteral("Non recuperato"));
    Grid().Modificato = true;
    const QByteArray before = File();
    {
        TestSupport::MessageBoxRecorder boxes;
        boxes.Answer(IDYES);
        Frame().aSaveExecute();
        ASSERT_EQ(boxes.Count(), 2) << "the question, then the error";
        EXPECT_EQ(boxes.Last().icon, MessageBoxes::Icon::Error);
        EXPECT_EQ(boxes.Last().text,
                  QStringLiteral("Impossibile salvare il file \"%1\": il valore \"00000000T00:00:00000\" della colonna "
                                 "dDebVer del record 2 non è una data e ora (aaaammggThh:nn:ssmmm).")
                      .arg(WorkPath(QStringLiteral("ClsDeb.xml"))));
    }
    EXPECT_EQ(File(), before);
    EXPECT_EQ(QDir(WorkDir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("ClsDeb.xml.")), QStringList{});
    EXPECT_TRUE(Grid().Modificato);
    EXPECT_EQ(Grid().Cells(3, 2), QStringLiteral("00/00/0000"));
    EXPECT_EQ(Grid().Cells(2, 1), QStringLiteral("Non recuperato"));
    EXPECT_EQ(Debt(1)->iDesDedId, 3);

    // The date mended, the same save goes through.
    Debt(2)->dDebVer = EncodeDate(2025, 9, 15);
    Grid().SetCells(3, 2, QStringLiteral("15/09/2025"));
    {
        TestSupport::MessageBoxRecorder boxes;
        boxes.Answer(IDYES);
        Frame().aSaveExecute();
        EXPECT_EQ(boxes.Count(), 1) << "the question only";
    }
    EXPECT_FALSE(Grid().Modificato);

    delete window.data();
    Open();
    EXPECT_TRUE(Frame().LoadError.isEmpty());
    QList<int> again;
    for (int r = 1; r < Grid().RowCount(); ++r)
        if (Debt(r))
            again.append(Debt(r)->iDebId);
    EXPECT_EQ(again, listed);
    EXPECT_EQ(Debt(2)->dDebVer, EncodeDate(2025, 9, 15));
    EXPECT_EQ(Grid().Cells(3, 2), QStringLiteral("15/09/2025"));
    EXPECT_EQ(Debt(1)->iDesDedId, 3);
    EXPECT_EQ(Attributes(RawRows(File())[1])["dDebVer"], QStringLiteral("20250915T00:00:00000"));
}

// A debts file that cannot be read (damaged, or without a column the frame reads or writes) opens nothing over it:
// the error names the file (and the column) in Italian, nothing is listed or can be picked, and a save is refused
// with the same error, the file left as it was.
TEST_F(CarDebTest, AFileThatCannotBeReadListsNothingAndRefusesToSave)
{
    struct Case {
        const char* name;
        QByteArray file;
        const char* message;
    };
    const Case cases[] = {
        {"a column read missing", WithoutColumn(DebtsFile(), QStringLiteral("iMatId")),
         "Il file \"ClsDeb.xml\" non contiene il campo \"iMatId\""},
        {"a column written missing", WithoutColumn(DebtsFile(), QStringLiteral("dDebVer")),
         "Il file \"ClsDeb.xml\" non contiene il campo \"dDebVer\""},
        {"truncated", DebtsFile().left(DebtsFile().size() / 2), "ClsDeb.xml"},
        // As an earlier version could write a day before year 1: the record, the column and the value named.
        {"a check date no calendar holds",
         QByteArray(DebtsFile()).replace("dDebVer=\"20240910T00:00:00000\"", "dDebVer=\"00000000T00:00:00000\""),
         "il valore \"00000000T00:00:00000\" della colonna dDebVer del record 4 non è una data e ora "
         "(aaaammggThh:nn:ssmmm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete window.data();
        WriteDebts(c.file);
        try {
            Open();
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains(QStringLiteral("not found"))) << e.Message().toStdString();
        }
        ASSERT_TRUE(window);
        EXPECT_FALSE(Frame().LoadError.isEmpty());
        EXPECT_EQ(Debt(1), nullptr);
        EXPECT_FALSE(Frame().aSave->isEnabled());
        EXPECT_FALSE(Frame().aFormSel->isEnabled());
        Grid().Modificato = true;
        TestSupport::MessageBoxRecorder boxes;
        boxes.Answer(IDYES);
        Frame().aSaveExecute();
        ASSERT_EQ(boxes.Count(), 2) << "the question, then the error";
        EXPECT_TRUE(boxes.Last().text.contains(QString::fromUtf8(c.message))) << boxes.Last().text.toStdString();
        EXPECT_EQ(File(), c.file);
    }
}

TEST_F(CarDebTest, ClosingQuestionAnswers)
{
    struct Case {
        const char* name;
        int answer;
        bool failWrite;
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {"Si saves and closes", IDYES, false, true, true},
        {"No closes without saving", IDNO, false, true, false},
        {"Annulla keeps the window and its entries", IDCANCEL, false, false, false},
        {"Si whose save fails keeps the window", IDYES, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete window.data();
        FlushDeletes();
        WriteWorkFile(QStringLiteral("ClsDeb.xml"), DebtsFile());
        const QByteArray before = File();
        Open();
        SetOutcome(*Debt(1), 3, QStringLiteral("Non recuperato"));
        Grid().Modificato = true;
        TestSupport::MessageBoxRecorder boxes;
        boxes.Answer(c.answer);
        if (c.failWrite) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit small{512, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &small);
        }
        window->Close();
        rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &none);
        FlushDeletes();
        ASSERT_GE(boxes.Count(), 1);
        const auto& q = boxes.Requests()[0];
        EXPECT_EQ(q.text, QStringLiteral("Salvare le modifiche prima di chiudere?"));
        EXPECT_EQ(q.icon, MessageBoxes::Icon::Information);
        EXPECT_EQ(q.buttons, (QList<int>{MessageBoxes::mrYes, MessageBoxes::mrNo, MessageBoxes::mrCancel}));
        EXPECT_EQ(boxes.Count(), c.failWrite ? 2 : 1) << "no save question after the closing one";
        EXPECT_EQ(!window, c.closes);
        EXPECT_EQ(Act().DebtsWindowOpen, !c.closes);
        EXPECT_EQ(File() != before, c.saved);
        if (window) {
            EXPECT_TRUE(Grid().Modificato);
            EXPECT_EQ(Debt(1)->iDesDedId, 3);
        }
    }
    // Unmodified, the window closes without a question.
    delete window.data();
    Open();
    TestSupport::MessageBoxRecorder boxes;
    window->Close();
    FlushDeletes();
    EXPECT_FALSE(window);
    EXPECT_EQ(boxes.Count(), 0);
}

// OK in the class chooser after moving down `down` rows (0: 3A, 1: 4B).
TestSupport::ModalRunRecorder::Driver ChooseClass(int down)
{
    return [down](QObject* w) {
        auto* d = qobject_cast<TfmQovSelCarCls*>(w);
        EXPECT_TRUE(d);
        if (!d)
            return 2;
        d->show();
        for (int i = 0; i < down; ++i)
            QTest::keyClick(d->frqovSelCls->grFrame, Qt::Key_Down);
        QTest::mouseClick(d->buOk, Qt::LeftButton);
        return d->result();
    };
}

TEST_F(CarDebTest, DebitiOpensTheWindowAndAgainAsksBeforeItsChooser)
{
    TestSupport::MessageBoxRecorder boxes;
    {
        TestSupport::ModalRunRecorder runs;
        runs.Drive(ChooseClass(0));
        Act().xafCarDeb->Execute();
        EXPECT_EQ(runs.Classes(), QList<QString>{QStringLiteral("TfmQovSelCarCls")});
    }
    EXPECT_EQ(boxes.Count(), 0);
    window = qobject_cast<TfmqovCarDeb*>(Act().DebtsWindow.data());
    ASSERT_TRUE(window) << "the registered window, not \"Form non registrata\"";
    EXPECT_EQ(Grid().RowCount(), 4);
    EXPECT_EQ(Frame().Session.ClsId, 31);

    // Modified: Annulla refuses the command silently, before the chooser, keeping the entries.
    SetOutcome(*Debt(1), 3, QStringLiteral("Non recuperato"));
    Grid().Modificato = true;
    {
        TestSupport::ModalRunRecorder runs;
        boxes.Answer(IDCANCEL);
        Act().xafCarDeb->Execute();
        EXPECT_EQ(runs.Count(), 0);
    }
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Salvare le modifiche prima di chiudere?"));
    EXPECT_EQ(Debt(1)->iDesDedId, 3);
    EXPECT_TRUE(Grid().Modificato);

    // No: nothing saved; the chooser runs (cancelled here) and the window stays as it was.
    const QByteArray before = File();
    {
        TestSupport::ModalRunRecorder runs;
        boxes.Answer(IDNO);
        Act().xafCarDeb->Execute();
        EXPECT_EQ(runs.Count(), 1);
    }
    EXPECT_EQ(Act().DebtsWindow.data(), window.data());
    EXPECT_EQ(Frame().Session.ClsId, 31);
    {
        // Yes saves first; then 4B.
        SetOutcome(*Debt(1), 2, QStringLiteral("Recuperato in parte"));
        Grid().Modificato = true;
        TestSupport::ModalRunRecorder runs;
        runs.Drive(ChooseClass(1));
        boxes.Answer(IDYES);
        Act().xafCarDeb->Execute();
    }
    EXPECT_EQ(Attributes(RawRows(File())[3])["iDesDedId"], QStringLiteral("2"));
    EXPECT_EQ(Frame().Session.ClsId, 42);
    ASSERT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(Grid().Cells(0, 1), QStringLiteral("Conti Alice"));
    EXPECT_FALSE(Grid().Modificato);
}

TEST_F(CarDebTest, AnotherCommandsChoiceDoesNotRedirectTheSave)
{
    Open(31);
    // "Voti e Assenze" chooses 4B meanwhile: the data module's session moves.
    {
        TestSupport::ModalRunRecorder runs;
        runs.Drive([](QObject* w) {
            auto* d = qobject_cast<TfmqovSelCarClsMat*>(w);
            EXPECT_TRUE(d);
            if (!d)
                return 2;
            d->show();
            QTest::keyClick(d->frqovSelCls->grFrame, Qt::Key_Down);
            QTest::mouseClick(d->buOk, Qt::LeftButton);
            return d->result();
        });
        auto chooser = QzCreateForm<TfmqovSelCarClsMat>(nullptr);
        chooser->ShowModal();
        delete chooser;
    }
    ASSERT_EQ(Dm().ClsId, 42);
    EXPECT_EQ(Frame().Session.ClsId, 31);
    const QStringList original = RawRows(DebtsFile());
    SetOutcome(*Debt(2), 1, QStringLiteral("Recuperato"));
    Grid().Modificato = true;
    Frame().SaveData();
    const QStringList rows = RawRows(File());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], original[0]);
    EXPECT_EQ(rows[2], original[2]) << "4B's debt untouched";
    EXPECT_EQ(rows[3], original[3]);
    QMap<QString, QString> expected = Attributes(original[1]);
    expected["iDesDedId"] = QStringLiteral("1");
    expected["sDedLDesc"] = QStringLiteral("Recuperato");
    expected["sDedSDesc"] = QStringLiteral("REC");
    EXPECT_EQ(Attributes(rows[1]), expected) << "class and year of its own";
}

// The window over the demo's 3A with the picker on "Esito debito", saved as pictures when asked for.
TEST_F(CarDebTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    WriteDebts(ReadBytes(SamplesDir() + QStringLiteral("/school/ClsDeb.xml")));
    Open();
    window->resize(820, 260);
    ASSERT_EQ(Grid().RowCount(), 3);
    ASSERT_TRUE(Grid().FocusCell(2, 2));
    Frame().aFormSel->trigger();
    TfmqovSelItem* picker = TfmqovSelItem::Current();
    ASSERT_TRUE(picker);
    QApplication::processEvents();
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Esito debito"));
    EXPECT_EQ(picker->lvItems->topLevelItemCount(), 3);
    const QImage shot = window->grab().toImage();
    const QImage pick = picker->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (!folder.isEmpty()) {
        shot.save(folder + QStringLiteral("/debts_window.png"));
        pick.save(folder + QStringLiteral("/debts_picker.png"));
    }
}

}  // namespace
