// Building reports into prepared pages: data loops, empty sources, groups, page footers and continuation, double
// pass, columns, splitting, subreports, cross bands, aggregates as printed, the event order and the error paths.
#include "BuildFixtures.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassFunctionLibrary.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QtEndian>

#include <climits>
#include <functional>
#include <map>

namespace {

using V = QVariantList;

// ---- data loops --------------------------------------------------------------------------------------------------

TEST_F(BuildTest, VirtualSourceOfFiveRecordsPrintsLineNumbersOneBandApart)
{
    // The last argument is the band's data source. A plain number stands for a virtual source of
    // that many records, so this band runs five times with no data set behind it, and only system
    // values such as LINE# have anything to show.
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 24, QStringLiteral("5"));
    Text(page, QStringLiteral("Line"), 104, QStringLiteral("[LINE#]"));
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(TextsOf(pages[0], QStringLiteral("Line")),
              (QStringList{"1", "2", "3", "4", "5"}));
    // Tops are absolute on the prepared page. The text is designed at 104 in a band at 100, an
    // offset of 4, so the expected run is 24, 48, 72, 96, 120. The size assertion that follows has
    // to stop the test before the vector is indexed.
    const std::vector<int> tops = TopsOf(pages[0], QStringLiteral("Line"));
    ASSERT_EQ(tops.size(), 5u);
    EXPECT_EQ(tops[0], 20 + 4);  // top margin, then the object's place in its band
    for (size_t i = 1; i < tops.size(); ++i)
        EXPECT_EQ(tops[i] - tops[i - 1], 24);
}

TEST_F(BuildTest, TwoBuildsInARowGiveTheSamePages)
{
    TClientDataSet* rows = Table(QStringLiteral("cdsRows"), {"sName"}, {{"Anna"}, {"Bruno"}, {"Carla"}});
    Source(rows);
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 24, QStringLiteral("frDBcdsRows"));
    Text(page, QStringLiteral("Name"), 104, QStringLiteral("[LINE#] [cdsRows.sName]"));
    Band(page, frbtReportSummary, QStringLiteral("Summary1"), 200, 24);
    // COUNT names the band whose printed records it counts, here three. It also catches state left
    // from an earlier build: a counter that was not reset would make the second build end in 6
    // instead of 3.
    Text(page, QStringLiteral("Total"), 204, QStringLiteral("[COUNT(MasterData1)]"));
    // Both builds run before anything is compared. The second one starts with whatever the first
    // left behind, so it gives the same texts only if LINE#, the aggregates, the data set position
    // and the template are all back at their starting state.
    const auto first = Build();
    const auto second = Build();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(Sequence(first), Sequence(second));
    EXPECT_EQ(Sequence(first), (QStringList{"1 Anna", "2 Bruno", "3 Carla", "3"}));
    // The template is the one designed: objects back at their design places.
    EXPECT_EQ(report->FindObject(QStringLiteral("Name"))->Top, 104);
}

TEST_F(BuildTest, EmptyMasterSourceAndPrintIfEmpty)
{
    // The table exists and has its field, but holds no record. The master band is therefore bound
    // to a real source that is at its end from the start, which is a different case from a band
    // with no source at all.
    TClientDataSet* rows = Table(QStringLiteral("cdsRows"), {"sName"}, {});
    Source(rows);
    Band(page, frbtReportTitle, QStringLiteral("Title1"), 30, 20);
    Text(page, QStringLiteral("Title"), 32, QStringLiteral("Titolo"));
    Band(page, frbtPageHeader, QStringLiteral("Header1"), 60, 20);
    Text(page, QStringLiteral("Head"), 62, QStringLiteral("Intestazione"));
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 24, QStringLiteral("frDBcdsRows"));
    Text(page, QStringLiteral("Name"), 104, QStringLiteral("[cdsRows.sName]"));
    Band(page, frbtReportSummary, QStringLiteral("Summary1"), 200, 24);
    Text(page, QStringLiteral("Sum"), 204, QStringLiteral("Fine"));

    report->PrintIfEmpty = false;
    // With PrintIfEmpty off, an empty master suppresses the whole document: the title, header and
    // summary would have content of their own, yet no page is made for them.
    EXPECT_TRUE(Build().empty());

    report->PrintIfEmpty = true;
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 1u);
    // With PrintIfEmpty on, the bands that do not depend on a record print and the data band is
    // skipped, so the name never appears. The sequence also fixes that the title comes before the
    // page header on the first page.
    EXPECT_EQ(Sequence(pages), (QStringList{"Titolo", "Intestazione", "Fine"}));
}

// A master of three records whose detail has 2, 0 and 1 records.
class MasterDetailTest : public BuildTest {
protected:
    // The bands form one master and detail block. Each master record rewinds the detail source,
    // which fires OnFirst, and only then is the number of detail records for that master known.
    // The texts carry the master's name, so a header, row or footer printed for the wrong master
    // shows up in the sequence.
    void SetUp() override
    {
        BuildTest::SetUp();
        master = Table(QStringLiteral("cdsMaster"), {"sName"}, {{"A"}, {"B"}, {"C"}});
        Source(master);
        auto* detail = new TfrDataset(form.get());
        // The detail band refers to its source by this object name, so the name and the band's
        // source text have to stay the same.
        detail->setObjectName(QStringLiteral("frDetail"));
        detail->RangeEnd = reCount;
        // The count is chosen when the detail is rewound, from the master's current record: RecNo
        // counts from 1, so record 2 reads counts[1], which is 0. The clamp keeps the index inside
        // the three entries if the detail is rewound while the master stands on no record, for
        // instance with RecNo 0.
        detail->OnFirst = [this](TfrDataset* d) {
            static const int counts[] = {2, 0, 1};
            d->RangeEndCount = counts[std::clamp(master->RecNo() - 1, 0, 2)];
        };
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsMaster"));
        Text(page, QStringLiteral("M"), 102, QStringLiteral("M [cdsMaster.sName]"));
        Band(page, frbtDetailHeader, QStringLiteral("DetailHeader1"), 130, 20);
        Text(page, QStringLiteral("H"), 132, QStringLiteral("H [cdsMaster.sName]"));
        Band(page, frbtDetailData, QStringLiteral("DetailData1"), 160, 20, QStringLiteral("frDetail"));
        Text(page, QStringLiteral("D"), 162, QStringLiteral("D [cdsMaster.sName][LINE#]"));
        Band(page, frbtDetailFooter, QStringLiteral("DetailFooter1"), 190, 20);
        Text(page, QStringLiteral("F"), 192, QStringLiteral("F [cdsMaster.sName]"));
    }
    // Kept as a member because the OnFirst handler reads it long after SetUp has returned, while a
    // build is running.
    TClientDataSet* master = nullptr;
};

TEST_F(MasterDetailTest, MasterWithEmptyDetailPrintsOnlyWithPrintIfSubsetEmpty)
{
    // Master B has no detail records and leaves no trace at all: neither its own line nor a detail
    // header or footer. A and C print a full block each, and the detail's LINE# starts again at 1
    // under C.
    EXPECT_EQ(Sequence(Build()), (QStringList{"M A", "H A", "D A1", "D A2", "F A", "M C", "H C", "D C1", "F C"}));

    // The flag brings back only B's own line. Its detail header and footer stay away, since there
    // is still no detail row for them to enclose. The band is looked up by name because the build
    // before has put new objects in the template.
    report->FindObject(QStringLiteral("MasterData1"))->Flags |= flBandPrintIfSubsetEmpty;
    EXPECT_EQ(Sequence(Build()),
              (QStringList{"M A", "H A", "D A1", "D A2", "F A", "M B", "M C", "H C", "D C1", "F C"}));
}

// Rows of two group levels: outer by sA, inner by sB.
class GroupTest : public BuildTest {
protected:
    // The rows arrive already sorted by sA and then sB, since a group ends when its condition
    // changes between neighbouring records. The last two rows share sB = "y" but differ in sA, so
    // an inner group has to end with its outer group even though its own value has not changed.
    void SetUp() override
    {
        BuildTest::SetUp();
        TClientDataSet* rows = Table(QStringLiteral("cdsRows"), {"sA", "sB", "rVal"},
                                     {{"A", "x", 1}, {"A", "x", 2}, {"A", "y", 3}, {"B", "y", 4}});
        Source(rows);
        // For a group header the source argument holds the group condition, an expression
        // evaluated for each record, not the name of a data set. Only the master band below names
        // the data set.
        Band(page, frbtGroupHeader, QStringLiteral("GroupA"), 60, 20, QStringLiteral("[cdsRows.sA]"));
        Text(page, QStringLiteral("GA"), 62, QStringLiteral("GA [cdsRows.sA] [LINE#]"));
        Band(page, frbtGroupHeader, QStringLiteral("GroupB"), 90, 20, QStringLiteral("[cdsRows.sB]"));
        Text(page, QStringLiteral("GB"), 92, QStringLiteral("GB [cdsRows.sB]"));
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 120, 20, QStringLiteral("frDBcdsRows"));
        Text(page, QStringLiteral("R"), 122, QStringLiteral("R[LINE#] [cdsRows.rVal]"));
        // Footers are laid out inner first and then outer, the mirror image of the headers. Both
        // sum the same field, so their results differ only in how far back each total reaches.
        Band(page, frbtGroupFooter, QStringLiteral("FooterB"), 150, 20);
        Text(page, QStringLiteral("FB"), 152, QStringLiteral("FB [cdsRows.sB] [SUM([cdsRows.rVal])]"));
        Band(page, frbtGroupFooter, QStringLiteral("FooterA"), 180, 20);
        Text(page, QStringLiteral("FA"), 182, QStringLiteral("FA [cdsRows.sA] [SUM([cdsRows.rVal])] [MAX([cdsRows.rVal])]"));
        Band(page, frbtReportSummary, QStringLiteral("Summary1"), 220, 20);
        Text(page, QStringLiteral("S"), 222, QStringLiteral("S [SUM([cdsRows.rVal])] [COUNT(MasterData1)]"));
    }
};

TEST_F(GroupTest, InnerFootersThenOuterThenNewHeadersWithLineRestarting)
{
    // Rows 1 and 2 give "FB x 3", row 3 gives "FB y 3", and the outer footer adds them to 6 with a
    // maximum of 3. Going from A to B closes the inner group, then the outer, and opens both
    // again. LINE# in a row restarts with every inner group, while in the outer header it counts
    // groups: 1 for A, 2 for B. The summary covers all four rows.
    EXPECT_EQ(Sequence(Build()), (QStringList{
        "GA A 1", "GB x", "R1 1", "R2 2", "FB x 3",  //
        "GB y", "R1 3", "FB y 3", "FA A 6 3",        //
        "GA B 2", "GB y", "R1 4", "FB y 4", "FA B 4 4", "S 10 4"}));
}

// ---- values read record after record -------------------------------------------------------------------------

// An object reading a field of a data set its band does not move, while what its name reads changes before the
// second record: every record shows what looking the name up afresh gives.
TEST_F(BuildTest, AFieldReadRecordAfterRecordFollowsWhatItsNameReads)
{
    TClientDataSet* rows = Table(QStringLiteral("cdsRows"), {"rVal"}, {{1}, {2}, {3}});
    Source(rows);
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsRows"));
    Text(page, QStringLiteral("Other"), 102, QStringLiteral("[cdsOther.sName]"));
    // Each case changes something once, just before the second record is printed, and lists the
    // text expected for the three records. The change receives the data set pointer by reference
    // so that a case may delete the set and leave null behind, which keeps the delete at the end
    // of the loop harmless.
    struct Case {
        const char* name;
        std::function<void(TClientDataSet*& other, TClientDataSet* third)> change;
        QStringList texts;
    } cases[] = {
        {"nothing changes", [](TClientDataSet*&, TClientDataSet*) {}, {"A", "A", "A"}},
        {"the data set moves", [](TClientDataSet*& other, TClientDataSet*) { other->Next(); }, {"A", "B", "B"}},
        {"its fields are made again, another before it",
         [](TClientDataSet*& other, TClientDataSet*) {
             // Closing the set and building it from new definitions replaces its fields while the
             // data set object stays the same. Seeing the same data set is therefore not enough to
             // go on using a field found earlier: the name has to be resolved again to reach "Z".
             other->Close();
             other->FieldDefs().Clear();
             other->FieldDefs().Add(QStringLiteral("sAltro"), ftString, 10);
             other->FieldDefs().Add(QStringLiteral("sName"), ftString, 10);
             other->CreateDataSet();
             other->Append();
             other->FieldByName(QStringLiteral("sAltro"))->SetAsString(QStringLiteral("W"));
             other->FieldByName(QStringLiteral("sName"))->SetAsString(QStringLiteral("Z"));
             other->Post();
         },
         {"A", "Z", "Z"}},
        {"the dictionary gives the name another data set",
         [this](TClientDataSet*&, TClientDataSet* third) {
             // Here cdsOther is still present and still stands on "A". The name itself is
             // redirected to a field of another set, so "T" appears only if the dictionary is
             // asked again for the later records.
             report->Dictionary->AddCacheItem(QStringLiteral("cdsOther.sName"), third, QStringLiteral("sName"));
         },
         {"A", "T", "T"}},
        {"the value handler answers",
         [this](TClientDataSet*&, TClientDataSet*) {
             // The handler is installed in the middle of a build and answers a single name,
             // leaving value untouched for others. Its answer has to win over the field that was
             // read directly for the first record.
             report->OnGetValue = [](const QString& name, QVariant& value) {
                 if (name == QLatin1String("cdsOther.sName"))
                     value = QStringLiteral("H");
             };
         },
         {"A", "H", "H"}},
        {"the data set goes away",
         [](TClientDataSet*& other, TClientDataSet*) {
             // Once the set is gone the name no longer leads to a field, and the text comes out
             // empty for the remaining records while the build goes on to its end. Anything
             // remembered about the deleted set or its field must not be touched again.
             delete other;
             other = nullptr;
         },
         {"A", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sets are made anew for each case under the same names and deleted at its end, so a
        // case starts with cdsOther on "A" whatever the one before did to it.
        TClientDataSet* other = Table(QStringLiteral("cdsOther"), {"sName"}, {{"A"}, {"B"}});
        TClientDataSet* third = Table(QStringLiteral("cdsThird"), {"sName"}, {{"T"}});
        int records = 0;
        report->OnBeforePrint = [&](QStringList&, TfrView* view) {
            // The name is tested first, so the counter moves only for the object under test. The
            // event comes before the object's value is read, which is why moving the set here
            // already shows "B" on record 2. Record 3 triggers no further change and keeps what
            // record 2 found.
            if (view->Name == QLatin1String("Other") && ++records == 2)
                c.change(other, third);
        };
        EXPECT_EQ(TextsOf(Build(), QStringLiteral("Other")), c.texts);
        // The handler of the "value handler answers" case would otherwise answer for the next case
        // too and hide the deleted data set.
        report->OnGetValue = nullptr;
        delete other;
        delete third;
    }
}

// Two objects showing one field in their own number formats, one of which changes from the second record on.
TEST_F(BuildTest, ObjectsShowingOneFieldKeepTheirOwnNumberFormats)
{
    TClientDataSet* rows = Table(QStringLiteral("cdsRows"), {"rVal"}, {{1234.5}, {2.25}, {-3}});
    Source(rows);
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsRows"));
    TfrMemoView* wide = Text(page, QStringLiteral("Wide"), 102, QStringLiteral("[cdsRows.rVal]"));
    TfrMemoView* narrow = Text(page, QStringLiteral("Narrow"), 102, QStringLiteral("[cdsRows.rVal]"), 340, 100);
    // The custom sub-format takes the pattern from FormatText, and the code adds a comma as the
    // decimal separator. Both objects share one code and one field, so the pattern text is all
    // that tells them apart.
    wide->FormatCode = narrow->FormatCode = frMakeFormatCode(frfcNumber, frCustomSubFormat, 2, ',');
    wide->FormatText = QStringLiteral("#,##0.00");
    narrow->FormatText = QStringLiteral("0.0");
    int records = 0;
    report->OnBeforePrint = [&](QStringList&, TfrView* view) {
        // The pattern is changed on the object during the build and is not changed back, so it
        // holds for records 2 and 3. Wide goes from "1.234,50" to "2,250" and "-3,000".
        if (view->Name == QLatin1String("Wide") && ++records == 2)
            view->FormatText = QStringLiteral("0.000");
    };
    const auto pages = Build();
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Wide")), (QStringList{"1.234,50", "2,250", "-3,000"}));
    // Narrow reads the same field in the same records and must not pick up either of Wide's
    // patterns. Its "0.0" gives 1234,5 without thousands, and 2.25 is rounded up to 2,3.
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Narrow")), (QStringList{"1234,5", "2,3", "-3,0"}));
}

// An object given another expression between records shows the new one's value from then on, though the texts are
// of one length and the old one was read record after record.
TEST_F(BuildTest, AnObjectGivenAnotherExpressionShowsItsValueFromThenOn)
{
    TClientDataSet* rows = Table(QStringLiteral("cdsRows"), {"sA", "sB", "rVal"},
                                 {{"a1", "b1", 1.5}, {"a2", "b2", 2.5}, {"a3", "b3", 3.5}});
    Source(rows);
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsRows"));
    Text(page, QStringLiteral("Shown"), 102, QStringLiteral("[cdsRows.sA]"));
    // Every case starts from "[cdsRows.sA]" and switches to its second text at record 2. The
    // replacement with sB has the same number of characters as the original, so a check on length
    // alone would not notice the change. The last case assigns an equal text, which must not
    // disturb the reading of the field.
    struct Case {
        const char* name;
        QString second;  // the text from the second record on
        QStringList texts;
    } cases[] = {
        {"another field", QStringLiteral("[cdsRows.sB]"), {"a1", "b2", "b3"}},
        {"the same field with a format", QStringLiteral("[cdsRows.rVal #N10.2]"), {"a1", "2.50", "3.50"}},
        {"text around the value", QStringLiteral("<[cdsRows.sB]>"), {"a1", "<b2>", "<b3>"}},
        {"the same text again", QStringLiteral("[cdsRows.sA]"), {"a1", "a2", "a3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The build puts the template back as a new set of objects: found again for every case.
        report->FindObject(QStringLiteral("Shown"))->Memo = QStringList{QStringLiteral("[cdsRows.sA]")};
        int records = 0;
        report->OnBeforePrint = [&](QStringList&, TfrView* view) {
            // The new text is assigned to the object before it is expanded, so record 2 already
            // uses it. Records 1, 2 and 3 then read, for the field with a format, "a1", "2.50" and
            // "3.50": the suffix brings its own decimal point and two decimals.
            if (view->Name == QLatin1String("Shown") && ++records == 2)
                view->Memo = QStringList{c.second};
        };
        EXPECT_EQ(TextsOf(Build(), QStringLiteral("Shown")), c.texts);
        // Puts the data set back on its first record before the next case.
        rows->First();
    }
}

// A caller's own characters asked for during a build, changed between two questions of one length: each answer
// is that of the text asked.
TEST_F(BuildTest, ValueTextOfCharactersTheCallerChangesFollowsThem)
{
    TClientDataSet* rows = Table(QStringLiteral("cdsRows"), {"sA", "sB"}, {{"a1", "b1"}});
    Source(rows);
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsRows"));
    Text(page, QStringLiteral("Shown"), 102, QStringLiteral("[cdsRows.sA]"));
    QChar chars[] = {u'c', u'd', u's', u'R', u'o', u'w', u's', u'.', u's', u'A'};
    // fromRawData makes a string that refers to the array without copying it. Writing to chars[9]
    // therefore changes the text of asked while its address and length stay the same, and the
    // array has to outlive the string.
    const QString asked = QString::fromRawData(chars, std::size(chars));
    QStringList answers;
    report->OnBeforePrint = [&](QStringList&, TfrView*) {
        // With one record and one object the handler runs once and asks twice. The characters
        // spell cdsRows.sA at first and cdsRows.sB after the last one is replaced, so an answer
        // remembered by address and length would give "a1" both times.
        answers << report->GetValueText(asked);
        chars[9] = u'B';
        answers << report->GetValueText(asked);
    };
    Build();
    EXPECT_EQ(answers, (QStringList{"a1", "b1"}));
}

// Objects showing one field each, of every kind a data set keeps, in the formats a template gives, over awkward
// values and Null: what a field read by its kind shows is what the same value answered by the value handler shows,
// byte for byte in the prepared pages; so are texts around a value, expressions and a format suffix.
TEST_F(BuildTest, FieldsReadByTheirKindShowWhatTheSameValuesAnsweredShow)
{
    // A default QVariant is invalid and is stored as Null. It comes first in every column, so the
    // first record is Null throughout.
    const QVariant null;
    // One column per field kind, each with exactly five values, as the filling loop indexes them
    // by record. The values sit at the edges of what a kind holds or at places where formatting is
    // delicate: the integer limits, blank text, line breaks, brackets that are not an expression,
    // negative zero, and small negatives that round to zero. The large integers of 9e15 lie just
    // below 2 to the power 53, so a double still holds them exactly.
    struct Column {
        const char* name;
        TFieldType type;
        int size;
        QVariantList values;  // one per record; an invalid value is Null
    } columns[] = {
        {"iInt", ftInteger, 0, {null, 0, INT_MIN, INT_MAX, -7}},
        {"nSmall", ftSmallint, 0, {null, 0, -32768, 32767, 12}},
        {"lBig", ftLargeint, 0, {null, 0, qint64(-9000000000000000), qint64(9000000000000000), 5}},
        {"sText", ftString, 40, {null, QString(), QStringLiteral("   "), QStringLiteral("riga\r\nnuova"),
                                 QStringLiteral(" a [b] ")}},
        {"wText", ftWideString, 40, {null, QStringLiteral("\t"), QStringLiteral("perché € αβ"), QStringLiteral("x"),
                                     QStringLiteral("0")}},
        {"rFloat", ftFloat, 0, {null, 0.0, -0.004, 1e20, 1234.5}},
        {"cMoney", ftCurrency, 0, {null, -0.0, -1234567.891, 0.005, 2.5}},
        {"xBcd", ftBCD, 8, {null, 0.0, -12.3456, 1234567890.12, 0.5}},
        {"dDate", ftDate, 0, {null, 0.0, -1.0, 2958465.0, 45000.0}},
        {"tTime", ftTime, 0, {null, 0.0, 0.99999, 0.5, 0.25}},
        {"eStamp", ftDateTime, 0, {null, 0.0, -700000.5, 45000.75, 36526.000011574}},
        {"bFlag", ftBoolean, 0, {null, false, true, false, true}},
    };
    const int records = 5;
    auto* ds = new TClientDataSet(form.get());
    ds->setObjectName(QStringLiteral("cdsAll"));
    for (const Column& c : columns)
        ds->FieldDefs().Add(QString::fromLatin1(c.name), c.type, c.size);
    ds->CreateDataSet();
    // Record r takes entry r of every column, so the number of records and the length of each
    // value list have to agree. Posting inside the loop closes one record before the next is
    // appended.
    for (int r = 0; r < records; ++r) {
        ds->Append();
        for (const Column& c : columns)
            ds->FieldByName(QString::fromLatin1(c.name))->SetAsVariant(c.values[r]);
        ds->Post();
    }
    ds->First();
    Source(ds);
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsAll"));

    // Every format is applied to every column, even where it does not suit the kind, such as a
    // date pattern on text. What matters there is that both ways of reading agree, whatever the
    // result is.
    struct Format {
        int code;
        const char* text;
    } formats[] = {
        {0, ""},
        {frMakeFormatCode(frfcNumber, frCustomSubFormat, 2, ','), "#,##0.00"},
        {frMakeFormatCode(frfcNumber, frCustomSubFormat, 0, '.'), "0.###;(0.###);'zero'"},
        {frMakeFormatCode(frfcNumber, frCustomSubFormat, 0, 0), "0.00E+00"},
        {frMakeFormatCode(frfcNumber, 0, 2, ','), ""},
        {frMakeFormatCode(frfcNumber, 2, 1, '.'), ""},
        {frMakeFormatCode(frfcNumber, 1, 3, ','), ""},
        {frMakeFormatCode(frfcNumber, 3, 0, 0), ""},
        {frMakeFormatCode(frfcDate, frCustomSubFormat, 0, 0), "dd/mm/yyyy"},
        {frMakeFormatCode(frfcDate, frCustomSubFormat, 0, 0), "dddd d mmmm yyyy hh:nn:ss"},
        {frMakeFormatCode(frfcDate, 0, 0, 0), ""},
        {frMakeFormatCode(frfcDate, 1, 0, 0), ""},
        {frMakeFormatCode(frfcDate, 3, 0, 0), ""},
        {frMakeFormatCode(frfcDate, 9, 0, 0), ""},
        {frMakeFormatCode(frfcTime, 0, 0, 0), ""},
        {frMakeFormatCode(frfcTime, 3, 0, 0), ""},
        {frMakeFormatCode(frfcTime, frCustomSubFormat, 0, 0), "hh:nn ampm"},
        {frMakeFormatCode(frfcBoolean, frCustomSubFormat, 0, 0), "no;sì"},
    };
    // Names are numbered in the order the objects are added, and the checks further down compute a
    // name back from column, format and flag. Changing the nesting or the order of these loops
    // means changing that arithmetic too.
    int n = 0;
    for (const Column& c : columns) {
        const QString field = QStringLiteral("[cdsAll.") + QString::fromLatin1(c.name) + u']';
        for (const Format& f : formats) {
            // Each format is used twice in a row, first plain and then with zeros hidden, so the
            // hidden variant always has the next higher number.
            for (const bool hideZeros : {false, true}) {
                TfrMemoView* m = Text(page, QStringLiteral("V%1").arg(++n), 102, field);
                m->FormatCode = f.code;
                m->FormatText = QString::fromUtf8(f.text);
                if (hideZeros)
                    m->Flags |= flHideZeros;
            }
        }
        // One more object per column with text around the value, which closes the column's block
        // of numbers. With 18 formats a block is 18 * 2 + 1 = 37 objects, so the 12 columns use V1
        // to V444 and the four mixed texts after them V445 to V448.
        Text(page, QStringLiteral("V%1").arg(++n), 102, QStringLiteral("<") + field + QStringLiteral("> €"));
    }
    Text(page, QStringLiteral("V%1").arg(++n), 102, QStringLiteral("[cdsAll.iInt * 2] [cdsAll.rFloat #N0.00]"));
    Text(page, QStringLiteral("V%1").arg(++n), 102, QStringLiteral("[cdsAll.cMoney #N10,1]"));
    Text(page, QStringLiteral("V%1").arg(++n), 102, QStringLiteral("[cdsAll.dDate #Dd mmm yy]"));
    Text(page, QStringLiteral("V%1").arg(++n), 102, QStringLiteral("[cdsAll.sText] e [cdsAll.wText]"));

    // Builds once and returns both the placed objects and the saved bytes. The data set is rewound
    // afterwards so that the two builds compared below start from the same record.
    const auto prepared = [&] {
        auto built = BuildSaved();
        ds->First();
        return built;
    };
    const auto byKind = prepared();
    // The general road: every field's value answered by the value handler, as reading the field gives it.
    report->OnGetValue = [ds](const QString& name, QVariant& value) {
        if (!name.startsWith(QLatin1String("cdsAll.")))
            return;
        if (TField* f = ds->FindField(name.mid(7)))
            value = frGetFieldValue(f);
    };
    const auto answered = prepared();
    report->OnGetValue = nullptr;

    // The sizes are asserted before the pages and objects are indexed side by side. A single page
    // is needed as well, since the record number in the failure message is computed from the
    // position on that page.
    ASSERT_EQ(byKind.first.size(), answered.first.size());
    ASSERT_EQ(byKind.first.size(), 1u);
    const PlacedPage& mine = byKind.first[0];
    const PlacedPage& theirs = answered.first[0];
    ASSERT_EQ(mine.size(), theirs.size());
    // The page holds the n objects of record 1, then those of record 2, and so on. With n = 448,
    // position 448 is the first object of record 2, which is what i / n + 1 reports.
    for (size_t i = 0; i < mine.size(); ++i)
        EXPECT_EQ(mine[i].text, theirs[i].text) << mine[i].name.toStdString() << " record " << i / n + 1;
    // Comparing texts first names the object and record that differ. The bytes then cover
    // everything else that is stored with an object, which the text comparison cannot see.
    EXPECT_EQ(byKind.second, answered.second);
    // A few texts as they should read, so that both roads are not wrong alike: column, format, hidden zeros, record.
    const int perColumn = static_cast<int>(std::size(formats)) * 2 + 1;
    // Turns a column, format and flag into the object's number by reversing the loops above.
    // Column 8 with format 8, not hidden, is 8 * 37 + 8 * 2 + 0 + 1 = 313, so V313. Columns and
    // formats count from 0, records from 1.
    const auto shown = [&](int column, int format, bool hidden, int record) {
        const QString name = QStringLiteral("V%1").arg(column * perColumn + format * 2 + (hidden ? 1 : 0) + 1);
        QStringList own;
        for (const Placed& p : mine)
            if (p.name == name)
                own.append(p.text);
        // The fallback text differs from every expected value. A name computed wrongly, or an
        // object that was never printed, then fails the check instead of passing as an empty text.
        return own.value(record - 1, QStringLiteral("<none>"));
    };
    EXPECT_EQ(shown(0, 0, false, 1), QStringLiteral("0"));  // Null reads as 0
    EXPECT_EQ(shown(0, 0, false, 4), QStringLiteral("2147483647"));
    // Record 2 holds a plain 0, which the flag turns into an empty text.
    EXPECT_EQ(shown(0, 0, true, 2), QString());
    // Record 3 holds three blanks, and they are printed as nothing at all.
    EXPECT_EQ(shown(3, 0, false, 3), QString());
    EXPECT_EQ(shown(3, 0, false, 4), QStringLiteral("riga|nuova"));
    EXPECT_EQ(shown(5, 1, false, 5), QStringLiteral("1.234,50"));
    // Value 45000 of the date column in the pattern dd/mm/yyyy. The value counts days, so this
    // also pins the day from which they are counted.
    EXPECT_EQ(shown(8, 8, false, 5), QStringLiteral("15/03/2023"));
}

// Text objects without a before-print handler take a shorter road to their records; a handler that changes nothing
// sends every object down the general one. Both must write the same bytes, over objects of every awkward kind.
TEST_F(BuildTest, TextRecordsAreTheSameBytesWithAndWithoutABeforePrintHandler)
{
    const QString longText = QStringLiteral("una riga lunga che non entra nella larghezza dell'oggetto e va a capo "
                                            "più volte, con parole e spazi");
    // Seven records that differ in how they print: ordinary text, all Null, empty, a line break, a
    // long text that wraps, a repeated name, and blanks. The numbers include 0, a negative that
    // rounds to zero in short formats, and 1e12.
    TClientDataSet* ds = Table(QStringLiteral("cdsT"), {"sName", "rAmount", "iNum"},
                               {{"Anna", 1234.5, 0},
                                {QVariant(), QVariant(), QVariant()},
                                {"", 0.0, 7},
                                {"riga\r\nnuova", -0.004, -3},
                                {longText, 1e12, 2},
                                {"Anna", 2.5, 2},
                                {"   ", 12.345, 0}});
    Source(ds);
    using Setup = std::function<void()>;  // objects added to `page`
    const auto field = [](const char* name) { return QStringLiteral("[cdsT.%1]").arg(QLatin1String(name)); };
    // One object in the data band, made by `change`.
    const auto one = [&](const char* expression, std::function<void(TfrMemoView&)> change) -> Setup {
        const QString text = QString::fromUtf8(expression);
        return [this, text, change] { change(*Text(page, QStringLiteral("Obj"), 101, text, 30, 200, 18)); };
    };
    const auto nothing = [](TfrMemoView&) {};
    const auto format = [](int code, const char* text) {
        return [code, text](TfrMemoView& m) {
            m.FormatCode = code;
            m.FormatText = QString::fromUtf8(text);
        };
    };
    // A case pairs a setup with the flags of its data band. The default prints the band on first
    // and last pages alike. Cases that need a stretching band add the flag 1, and the one that
    // splits adds flBandBreaked too.
    struct Case {
        const char* name;
        Setup setup;
        quint16 bandFlags = flBandOnFirstPage | flBandOnLastPage;
    } cases[] = {
        {"integer", one("[cdsT.iNum]", nothing)},
        {"text with empty, null, blank and broken values", one("[cdsT.sName]", nothing)},
        {"number pattern", one("[cdsT.rAmount]", format(frMakeFormatCode(frfcNumber, frCustomSubFormat, 2, ','),
                                                         "#,##0.00"))},
        {"number sub-format", one("[cdsT.rAmount]", format(frMakeFormatCode(frfcNumber, 1, 3, ','), ""))},
        {"date of a number", one("[cdsT.iNum]", format(frMakeFormatCode(frfcDate, frCustomSubFormat, 0, 0),
                                                       "dd/mm/yyyy"))},
        {"format in the expression", one("[cdsT.rAmount #N0.00]", nothing)},
        {"hidden zeros", one("[cdsT.iNum]", [](TfrMemoView& m) { m.Flags |= flHideZeros; })},
        {"text around the value", one("Nome: [cdsT.sName] (n. [cdsT.iNum])", nothing)},
        {"plain text", one("Solo testo", nothing)},
        {"text only", one("[cdsT.sName]", [](TfrMemoView& m) { m.Flags |= flTextOnly; })},
        {"empty", one("", nothing)},
        {"several lines", one("[cdsT.sName]", [](TfrMemoView& m) { m.Memo.append(QStringLiteral("[LINE#]")); })},
        {"highlight", one("[cdsT.iNum]", [](TfrMemoView& m) {
             // The condition holds for the records with 7 and 2, and not for 0, Null or -3, so
             // highlighted and plain records follow one another within one build.
             m.HighlightCondition = QStringLiteral("[cdsT.iNum] > 1");
             m.HighlightFillColor = 0x00FF00;
         })},
        {"tag with a value", one("[cdsT.iNum]", [](TfrMemoView& m) { m.Tag = QStringLiteral("id [cdsT.iNum]"); })},
        {"plain tag", one("[cdsT.iNum]", [](TfrMemoView& m) { m.Tag = QStringLiteral("fisso"); })},
        {"band alignment bottom", one("[cdsT.iNum]", [](TfrMemoView& m) { m.BandAlign = baBottom; })},
        {"band alignment top", one("[cdsT.iNum]", [](TfrMemoView& m) { m.BandAlign = baTop; })},
        {"suppressed repeats", one("[cdsT.sName]", [](TfrMemoView& m) { m.Flags |= flSuppressRepeated; })},
        {"script", one("[cdsT.sName]", [](TfrMemoView& m) {
             // The script hides the object for the third record alone, the one whose iNum is 7.
             // One record is missing from an otherwise regular run.
             m.Script = QStringList{QStringLiteral("Visible := [cdsT.iNum] <> 7")};
         })},
        {"invisible", one("[cdsT.sName]", [](TfrMemoView& m) { m.Visible = false; })},
        {"stretched in a stretched band", one("[cdsT.sName]", [](TfrMemoView& m) { m.Flags |= 1; }),
         flBandOnFirstPage | flBandOnLastPage | 1},
        {"split across pages", [&] {
             // At 40 wide the long text wraps into many lines and, being stretched, grows well
             // past the room left on a page. The band may break, so parts of one object are
             // written on different pages. The second object, lower in the band, has to be moved
             // along with the text above it.
             Text(page, QStringLiteral("Obj"), 101, field("sName"), 30, 40, 18)->Flags |= 1;
             Text(page, QStringLiteral("Num"), 121, field("iNum"), 100, 60, 18);
         },
         flBandOnFirstPage | flBandOnLastPage | flBandBreaked | 1},
        {"several objects, one changing its font", [&] {
             Text(page, QStringLiteral("A"), 101, field("iNum"), 30, 60, 18);
             Text(page, QStringLiteral("B"), 101, field("sName"), 100, 300, 18)->Font.Style = fsBold;
             Text(page, QStringLiteral("C"), 101, field("rAmount"), 420, 100, 18)->Alignment = frtaRight;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the pages destroys the one that the page member points to. It has to be
        // replaced before Band or a setup uses it again.
        report->Pages.Clear();
        page = AddPage(*report);
        // Three rows to a page, so that the records go on over pages.
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 300, QStringLiteral("frDBcdsT"), c.bandFlags);
        c.setup();
        // No handler is set at this point, so this build takes the shorter way. It has to come
        // before the empty handler is installed, and the handler is removed again after the second
        // build so that the next case also starts without one.
        const auto shortRoad = BuildSaved();
        report->OnBeforePrint = [](QStringList&, TfrView*) {};
        const auto general = BuildSaved();
        report->OnBeforePrint = nullptr;
        // Page changes are part of what is compared. This check fails if a change in heights ever
        // lets all seven records fit on one page.
        EXPECT_GT(shortRoad.first.size(), 1u);
        // The sequences give a readable difference when the texts disagree. The byte comparison
        // after it is the stricter one and also covers places, fonts and flags.
        EXPECT_EQ(Sequence(shortRoad.first), Sequence(general.first));
        EXPECT_EQ(shortRoad.second, general.second);
    }
}

TEST_F(BuildTest, AFieldsLineBreaksAtAnyPlaceSplitItsText)
{
    // The values are given as UTF-16 code units so that breaks and control characters appear
    // exactly as written. A leading break gives an empty first line, two in a row give an empty
    // line between, and one at the very end adds no line: "abcdefgh" followed by a break prints as
    // a single line.
    struct Row {
        const char16_t* value;
        const char16_t* shown;  // lines joined by "|"
    } rows[] = {
        {u"\nabcdefgh", u"|abcdefgh"},
        {u"abc\rdefgh", u"abc|defgh"},
        {u"abcdefg\r\nhij", u"abcdefg|hij"},
        {u"abcdefgh\n", u"abcdefgh"},
        {u"abcdefghij\nk", u"abcdefghij|k"},
        {u"a\n\nb", u"a||b"},
        // Characters close to the breaks that are none: low controls, and the breaks' codes with a high bit (which
        // the page stores as "?", having no byte for them).
        {u"ab\u800Acd\u800Defgh\u000Bi\u000E\u000C", u"ab?cd?efgh\u000Bi\u000E\u000C"},
        {u"\tabcdefgh", u"\tabcdefgh"},
    };
    std::vector<QVariantList> values;
    QStringList expected;
    for (const Row& r : rows) {
        // Each value becomes a record of its own with one field, and the expected text is added in
        // the same turn, so the two lists stay in step.
        values.push_back({QString::fromUtf16(r.value)});
        expected.append(QString::fromUtf16(r.shown));
    }
    Source(Table(QStringLiteral("cdsT"), {"sName"}, values));
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 80, QStringLiteral("frDBcdsT"));
    // Wide enough for these short values to stay unwrapped, so the breaks inside a value are all
    // that splits it.
    Text(page, QStringLiteral("Obj"), 101, QStringLiteral("[cdsT.sName]"), 30, 500, 70);
    EXPECT_EQ(TextsOf(Build(), QStringLiteral("Obj")), expected);
}

// ---- pages -------------------------------------------------------------------------------------------------------

// 25 records of height 100 under a page footer 30 high: ten rows on each of three pages.
class PageFooterTest : public BuildTest {
protected:
    // The footer flags are the only thing that varies. The footer's text shows the page number and
    // a sum of the line numbers, so it tells both where it was printed and from which row its
    // total runs. Without a source argument the footer band belongs to the page and not to a
    // record.
    void Make(quint16 footerFlags)
    {
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 100, QStringLiteral("25"));
        Text(page, QStringLiteral("Row"), 100, QStringLiteral("[LINE#]"));
        Band(page, frbtPageFooter, QStringLiteral("PageFooter1"), 900, 30, {}, footerFlags);
        Text(page, QStringLiteral("Foot"), 902, QStringLiteral("P[PAGE#] [SUM([LINE#])]"));
        report->OnEndPage = [this](int n) { endPages.append(n); };
    }
    // Collects the numbers passed to OnEndPage across a whole build. A test that builds several
    // times has to empty it in between.
    QList<int> endPages;
};

TEST_F(PageFooterTest, FirstAndLastPageFlagsDecideWhereTheFooterPrintsAndOnEndPageCalls)
{
    struct Case {
        quint16 flags;
        QStringList footers;
        QList<int> endPages;
    };
    // Rows 1 to 10 add up to 55, 11 to 20 to 155 and 21 to 25 to 115. If page 1 prints no footer,
    // its 55 is carried into page 2, giving 210. OnEndPage comes once with every printed footer,
    // carrying the page's number from 0, and once more at the end: with 3 if the last page printed
    // its footer, with 2 if not.
    const Case cases[] = {
        {flBandOnFirstPage | flBandOnLastPage, {"P1 55", "P2 155", "P3 115"}, {0, 1, 2, 3}},
        // Unprinted footers do not start their totals again.
        {flBandOnLastPage, {"P2 210", "P3 115"}, {1, 2, 3}},
        {flBandOnFirstPage, {"P1 55", "P2 155"}, {0, 1, 2}},
        {0, {"P2 210"}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        report->Pages.Clear();
        page = AddPage(*report);
        endPages.clear();
        Make(c.flags);
        // The footer is 30 high and stands on the lower limit, and its text lies 2 below the
        // band's top. The value is taken before the build because page still points to the
        // designed page here, while a build loads the template anew.
        const int footerTop = Bottom(page) - 30 + 2;
        const auto pages = Build();
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(TextsOf(pages[0], QStringLiteral("Row")).size(), 10);
        EXPECT_EQ(TextsOf(pages, QStringLiteral("Foot")), c.footers);
        EXPECT_EQ(endPages, c.endPages);
        // The footer sits on the bottom limit, the rows above it.
        for (const PlacedPage& p : pages)
            for (const Placed& o : p) {
                if (o.name == QLatin1String("Foot")) {
                    EXPECT_EQ(o.top, footerTop);
                }
            }
    }
}

TEST_F(BuildTest, PageWithoutFooterFiresOneOnEndPageAtItsEnd)
{
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 100, QStringLiteral("3"));
    QList<int> ends;
    report->OnEndPage = [&](int n) { ends.append(n); };
    Build();
    // Without a footer band there is no call tied to a footer. The closing call is the only one,
    // and it carries the number of the single page, 0.
    EXPECT_EQ(ends, (QList<int>{0}));
}

// Two report pages; the second continues on the first's prepared page.
class ContinueTest : public BuildTest {
protected:
    // The first page's record count is passed as text because it becomes the band's virtual
    // source. The second page is marked to go on where the first ended, and its rows start
    // counting at 1 again, so A and B rows can be told apart by letter and number.
    void Make(const QString& firstCount)
    {
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 100, firstCount);
        Text(page, QStringLiteral("A"), 100, QStringLiteral("A[LINE#]"));
        second = AddPage(*report);
        second->PrintToPrevPage = true;
        Band(second, frbtMasterData, QStringLiteral("MasterData2"), 100, 100, QStringLiteral("2"));
        Text(second, QStringLiteral("B"), 100, QStringLiteral("B[LINE#]"));
    }
    // Points to the designed second page. It is good for changes made before a build, not after
    // one, since the template is loaded again.
    TfrPage* second = nullptr;
};

TEST_F(ContinueTest, PrintToPrevPageContinuesWhereThePreviousPageEnded)
{
    Make(QStringLiteral("3"));
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Sequence(pages), (QStringList{"A1", "A2", "A3", "B1", "B2"}));
    // Three rows of 100 from the top margin of 20 end at 320. The second page's rows go on from
    // there, although its band was designed at 100.
    EXPECT_EQ(TopsOf(pages[0], QStringLiteral("B")), (std::vector<int>{320, 420}));
}

TEST_F(ContinueTest, APreviousPageThatEndedExactlyFullOpensANewPage)
{
    // Ten rows of 100 fill the page from 20 to the bottom limit 1020 exactly.
    const int rows = (Bottom(page) - 20) / 100;
    page->BottomMargin = page->PrnInfo.PageHeight - (20 + rows * 100);
    Make(QString::number(rows));
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(TextsOf(pages[0], QStringLiteral("A")).size(), rows);
    EXPECT_EQ(TextsOf(pages[1], QStringLiteral("B")), (QStringList{"B1", "B2"}));
    // No height is left on the first page, so the continuation opens a page and starts at its top
    // margin instead of writing at the lower limit.
    EXPECT_EQ(TopsOf(pages[1], QStringLiteral("B")).front(), 20);
}

TEST_F(BuildTest, MultipleReportFormsEveryPageOncePerRecordOnNewPages)
{
    TClientDataSet* classes = Table(QStringLiteral("cdsClasses"), {"sName"}, {{"1A"}, {"2B"}});
    // A data source on the report itself, together with rtMultiple, repeats the complete report
    // for every record. The bands read the class name from the record the report currently stands
    // on, while the inner source of two rows starts over each time.
    report->Dataset = Source(classes);
    report->ReportType = rtMultiple;
    Band(page, frbtReportTitle, QStringLiteral("Title1"), 30, 20);
    Text(page, QStringLiteral("T"), 30, QStringLiteral("Classe [cdsClasses.sName]"));
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("2"));
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[cdsClasses.sName]-[LINE#]"));
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 2u);
    // Each class gets its own title and its own rows numbered from 1. The title printing again
    // shows that every record runs the report from its beginning and does not merely go on with
    // more rows.
    EXPECT_EQ(Sequence({pages[0]}), (QStringList{"Classe 1A", "1A-1", "1A-2"}));
    EXPECT_EQ(Sequence({pages[1]}), (QStringList{"Classe 2B", "2B-1", "2B-2"}));
}

TEST_F(BuildTest, CompositeReportContinuesOnThePreviousPageOnlyOnTheSamePaper)
{
    TfrCompositeReport composite(form.get());
    composite.setObjectName(QStringLiteral("frComposite"));
    composite.ShowProgress = false;
    TfrReport second(form.get());
    second.setObjectName(QStringLiteral("frReport2"));
    TfrPage* other = AddPage(second);
    other->PrintToPrevPage = true;
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 100, QStringLiteral("2"));
    Text(page, QStringLiteral("A"), 100, QStringLiteral("A[LINE#]"));
    Band(other, frbtMasterData, QStringLiteral("MasterData1"), 100, 100, QStringLiteral("2"));
    Text(other, QStringLiteral("B"), 100, QStringLiteral("B[LINE#]"));
    // The reports are listed by pointer and built in this order into the composite's own page
    // list. The second report's page asks to continue on the previous one, which here belongs to a
    // different report.
    composite.ContainedReports = {report, &second};
    QList<QString> begun;
    composite.OnBeginPage = [&](int n) { begun.append(QString::number(n)); };

    ASSERT_TRUE(composite.PrepareReport());
    auto pages = ReadPrepared(composite);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Sequence(pages), (QStringList{"A1", "A2", "B1", "B2"}));
    // The first report's two rows fill 20 to 220, and the second report goes on right below, at
    // 220 and 320.
    EXPECT_EQ(TopsOf(pages[0], QStringLiteral("B")), (std::vector<int>{220, 320}));
    EXPECT_EQ(report->EMFPages->Count(), 0);  // the pages belong to the composite

    // Landscape paper for the second report: a page of its own.
    other = second.Pages[0];  // the template was reloaded after building
    // Only the last argument differs from the paper the page already has: it turns the page to
    // landscape, as the check on pgOr confirms. A page of another orientation cannot share the
    // sheet, so the request to continue is not followed.
    other->ChangePaper(other->pgSize, other->pgWidth, other->pgHeight, -1, 1);
    ASSERT_TRUE(composite.PrepareReport());
    pages = ReadPrepared(composite);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Sequence({pages[1]}), (QStringList{"B1", "B2"}));
    EXPECT_EQ(composite.EMFPages->Pages(1).pgOr, 1);
}

TEST_F(BuildTest, DoublePassKnowsTheTotalPagesAndFinalPass)
{
    // The first pass exists to count the pages and its output is discarded, so each row appears
    // once in the result although it is built twice. Rows of 400 go two to a page, which spreads
    // five of them over three pages.
    report->DoublePass = true;
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 400, QStringLiteral("5"));
    Text(page, QStringLiteral("Row"), 100, QStringLiteral("[LINE#]"));
    Band(page, frbtPageFooter, QStringLiteral("PageFooter1"), 900, 30);
    Text(page, QStringLiteral("Foot"), 902, QStringLiteral("[PAGE#] / [TOTALPAGES]"));
    QList<bool> passes;
    report->OnBeginDoc = [] {};
    // The variable is read through the global report being built, which is meaningful only while a
    // build runs. Three pages in each of two passes give six calls: three with false and then
    // three with true.
    report->OnBeginPage = [&](int) {
        passes.append(frBuildReport->GetVariableValue(QStringLiteral("FINALPASS")).toBool());
    };
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Foot")), (QStringList{"1 / 3", "2 / 3", "3 / 3"}));
    EXPECT_EQ(passes, (QList<bool>{false, false, false, true, true, true}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Row")), (QStringList{"1", "2", "3", "4", "5"}));
}

// The pages' records lie in the page list's arena: saved to a file and read back they are the bytes the build
// wrote with its repeats of text records written out in full (the bytes the page's objects write of themselves),
// a new build reuses no room of the last one's, and clearing the pages gives the room back.
TEST_F(BuildTest, BuiltPagesLieInTheArenaSaveInFullAndGiveTheirRoomBack)
{
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 90, QStringLiteral("60"));
    Text(page, QStringLiteral("Row"), 100, QStringLiteral("Riga [LINE#]"));
    Band(page, frbtPageFooter, QStringLiteral("PageFooter1"), 900, 30);
    Text(page, QStringLiteral("Foot"), 902, QStringLiteral("[PAGE#]"));
    // The second turn builds over the pages of the first, so it shows whether the list starts
    // again correctly when it already holds pages.
    for (int build = 1; build <= 2; ++build) {
        SCOPED_TRACE(build);
        const auto pages = Build();
        ASSERT_GT(pages.size(), 3u);
        TfrEMFPages& prepared = *report->EMFPages;
        EXPECT_GT(prepared.Arena().Mapped(), 0);
        EXPECT_EQ(TextsOf(pages, QStringLiteral("Row")).size(), 60);
        QBuffer file;
        file.open(QIODevice::ReadWrite);
        prepared.SaveToStream(file);
        // The buffer stands at its end after the writing. It has to go back to the start, or the
        // loading would find nothing to read.
        file.seek(0);
        TfrEMFPages loaded(nullptr);
        loaded.LoadFromStream(file);
        ASSERT_EQ(loaded.Count(), prepared.Count());
        for (int i = 0; i < prepared.Count(); ++i) {
            // StoredStream gives a page with its repeats written out, the form that goes into the
            // file. The bytes in memory cannot be compared directly, as they refer back to earlier
            // text records instead of repeating them.
            EXPECT_EQ(loaded.Pages(i).Stream, prepared.StoredStream(i)) << "page " << i + 1;
            // Rows repeat their text's record: the page in memory is far smaller than in the file.
            EXPECT_TRUE(prepared.Pages(i).Repeats);
            EXPECT_LT(prepared.Pages(i).Stream.size() * 2, loaded.Pages(i).Stream.size()) << "page " << i + 1;
            EXPECT_FALSE(loaded.Pages(i).Repeats);
            // The bytes are kept before the page is turned into objects and written back, as
            // storing replaces the page's stream. Equality then shows that reading a page and
            // writing it again loses and adds nothing.
            const QByteArray stored = loaded.Pages(i).Stream;
            loaded.LoadPage(i);
            loaded.StorePage(i);
            EXPECT_EQ(loaded.Pages(i).Stream, stored) << "page " << i + 1;
        }
        EXPECT_EQ(loaded.Arena().Mapped(), 0);  // read pages are arrays of their own
    }
    // The count of mapped room is expected to fall to exactly 0, so clearing returns everything
    // and keeps no block in reserve.
    report->EMFPages->Clear();
    EXPECT_EQ(report->EMFPages->Arena().Mapped(), 0);
}

// ---- columns -------------------------------------------------------------------------------------------------------

// Room for the header and four rows of 100 in each column.
class ColumnsTest : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        // The margin is derived from the room wanted. The lower limit comes to 20 + 40 + 400 = 460
        // whatever the paper's height, which fits a header of 40 and exactly four rows of 100.
        page->BottomMargin = page->PrnInfo.PageHeight - (20 + 40 + 4 * 100);
    }
};

TEST_F(ColumnsTest, TwoPageColumnsRepeatTheHeaderAfterColumnAndPageBreaks)
{
    page->Columns = 2;
    page->ColumnGap = 20;
    // Half of what remains of the paper's width after the left margin, the right margin and the
    // gap, 20 each. It is used below to find where the second column begins.
    const int width = (page->PrnInfo.PageWidth - 20 - 20 - 20) / 2;
    Band(page, frbtMasterHeader, QStringLiteral("Header1"), 50, 40, {},
         flBandOnFirstPage | flBandOnLastPage | flBandRepeatHeader);
    Text(page, QStringLiteral("H"), 50, QStringLiteral("H"));
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 100, QStringLiteral("12"));
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[LINE#]"));
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 2u);
    // Twelve rows at four to a column need three columns, so the second page uses just its first
    // one. The header comes again at the top of each column, after a column break as well as after
    // a page break.
    EXPECT_EQ(Sequence({pages[0]}), (QStringList{"H", "1", "2", "3", "4", "H", "5", "6", "7", "8"}));
    EXPECT_EQ(Sequence({pages[1]}), (QStringList{"H", "9", "10", "11", "12"}));
    // The second column starts at the top, one column width and gap to the right.
    const PlacedPage& first = pages[0];
    // Object 0 is the first header, 1 to 4 are its rows, 5 is the header of the second column and
    // 6 its first row. That row stands at 60, the top margin of 20 plus the header's 40.
    EXPECT_EQ(first[5].top, 20);
    EXPECT_EQ(first[5].left - first[0].left, width + 20);
    EXPECT_EQ(first[6].top, 60);
}

TEST_F(ColumnsTest, SummaryUsesTheRoomKeptForTheColumnFooter)
{
    // Replaces the margin from SetUp. The limit is now 520: four rows down to 420, then 50 for the
    // column footer and 50 for the summary.
    page->BottomMargin = page->PrnInfo.PageHeight - (20 + 4 * 100 + 50 + 50);
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 100, QStringLiteral("4"));
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[LINE#]"));
    Band(page, frbtColumnFooter, QStringLiteral("ColumnFooter1"), 300, 50);
    Text(page, QStringLiteral("CF"), 300, QStringLiteral("CF"));
    Band(page, frbtReportSummary, QStringLiteral("Summary1"), 400, 50);
    Text(page, QStringLiteral("S"), 400, QStringLiteral("S"));
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Sequence(pages), (QStringList{"1", "2", "3", "4", "CF", "S"}));
    // Standing at 470 with a height of 50, the summary ends exactly on the limit of 520. If the
    // footer's room were still held back after the footer has printed, the summary would need a
    // second page.
    EXPECT_EQ(TopsOf(pages[0], QStringLiteral("S")), (std::vector<int>{470}));
}

TEST_F(BuildTest, BandColumnsPrintThreeRecordsSideBySideThenANewRow)
{
    TfrBandView* data = Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 30, QStringLiteral("7"));
    // These columns belong to the band and not to the page: records go side by side before the
    // print position moves down. The step from one to the next is the width plus the gap, 200 + 10
    // = 210, so the texts stand at 30, 240 and 450.
    data->Columns = 3;
    data->ColumnWidth = 200;
    data->ColumnGap = 10;
    data->NewColumnAfter = 1;
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[LINE#]"), 30, 150);
    Band(page, frbtReportSummary, QStringLiteral("Summary1"), 200, 20);
    Text(page, QStringLiteral("S"), 200, QStringLiteral("S"));
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::pair<int, int>> places;
    for (const Placed& p : pages[0])
        places.emplace_back(p.left, p.top);
    // Seven records make rows of three, three and one, 30 apart. The last row counts with its full
    // height even though two places stay empty, which puts the summary at 80 + 30 = 110 and back
    // at the left.
    const std::vector<std::pair<int, int>> expected{
        {30, 20}, {240, 20}, {450, 20}, {30, 50}, {240, 50}, {450, 50}, {30, 80},
        {30, 110},  // the summary below the unfinished row
    };
    EXPECT_EQ(places, expected);
}

TEST_F(BuildTest, GroupHeaderWithFormNewPageStartsEachGroupOnANewPage)
{
    TClientDataSet* rows = Table(QStringLiteral("cdsRows"), {"sA"}, {{"A"}, {"A"}, {"B"}, {"C"}});
    Source(rows);
    // With this flag each new group begins on a page of its own. The first group does not push an
    // empty page ahead of it: three groups give three pages.
    Band(page, frbtGroupHeader, QStringLiteral("GroupA"), 60, 20, QStringLiteral("[cdsRows.sA]"),
         flBandOnFirstPage | flBandOnLastPage | flBandNewPageAfter);
    Text(page, QStringLiteral("G"), 60, QStringLiteral("G[cdsRows.sA]"));
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsRows"));
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[cdsRows.iId]"));
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(Sequence({pages[0]}), (QStringList{"GA", "1", "2"}));
    EXPECT_EQ(Sequence({pages[1]}), (QStringList{"GB", "3"}));
    EXPECT_EQ(Sequence({pages[2]}), (QStringList{"GC", "4"}));
}

// ---- splitting and moving --------------------------------------------------------------------------------------------

QStringList Lines(int n)
{
    // Every line carries its number, so joining the parts of a split text and comparing them with
    // the whole reveals a line that is lost, doubled or out of order.
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines.append(QStringLiteral("Riga %1").arg(i));
    return lines;
}

TEST_F(BuildTest, BreakedBandSplitsALongTextPushingTheObjectsBelowAndMovingAFixedOneWhole)
{
    // The title takes 500, so the data band starts at 520. That leaves too little room for its
    // 960, and the break falls inside the long text.
    Band(page, frbtReportTitle, QStringLiteral("Title1"), 20, 500);
    // A text 900 high holding 60 lines, and a text below it.
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 600, 960, QStringLiteral("1"),
         flBandOnFirstPage | flBandOnLastPage | flBandBreaked);
    TfrMemoView* longText = Text(page, QStringLiteral("Long"), 602, QString(), 30, 300, 900);
    longText->Memo = Lines(60);
    Text(page, QStringLiteral("Below"), 600 + 905, QStringLiteral("Sotto"), 30, 300, 16);
    // A picture cannot be divided like a text. It lies 510 below the band's top, which on page 1
    // would be 1030, where the page ends.
    auto* fixed = new TfrPictureView;
    fixed->Name = QStringLiteral("Pic");
    fixed->SetBounds(400, 600 + 510, 100, 40);
    page->Add(fixed);
    // Read before the build, while page still points to the designed page.
    const int bottom = Bottom(page);

    const auto pages = Build();
    ASSERT_EQ(pages.size(), 2u);
    const QStringList first = TextsOf(pages[0], QStringLiteral("Long"));
    const QStringList second = TextsOf(pages[1], QStringLiteral("Long"));
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(first[0] + u'|' + second[0], Lines(60).join(u'|'));  // every line once, in order
    EXPECT_TRUE(first[0].startsWith(QStringLiteral("Riga 1|")));
    // More than ten line breaks on page 1 show that the text was really divided there and did not
    // just leave a line or two behind.
    EXPECT_GT(first[0].count(u'|'), 10);

    // The part on page 1 ends above the bottom limit; the rest starts at the top of page 2.
    const Placed& part1 = pages[0].front();
    EXPECT_EQ(part1.top, 520 + 2);
    EXPECT_LE(part1.top + part1.height, bottom);
    EXPECT_TRUE(TopsOf(pages[0], QStringLiteral("Pic")).empty());
    EXPECT_TRUE(TopsOf(pages[0], QStringLiteral("Below")).empty());
    // Finds where the rest of the text ends on page 2. The height of a split part depends on the
    // font and the place of the break, so it is taken from the result and not written as a number.
    int restBottom = 0;
    for (const Placed& p : pages[1])
        if (p.name == QLatin1String("Long"))
            restBottom = p.top + p.height;
    EXPECT_EQ(TopsOf(pages[1], QStringLiteral("Long")), (std::vector<int>{20}));
    // Below follows the end of the text; the picture moved whole to the top of the band's part on page 2.
    ASSERT_EQ(TopsOf(pages[1], QStringLiteral("Below")).size(), 1u);
    // In the design the lower text begins 3 below the end of the long one. After the break it has
    // to follow the actual end of the text, and the check leaves 20 for how the heights of the two
    // parts round.
    EXPECT_GE(TopsOf(pages[1], QStringLiteral("Below"))[0], restBottom);
    EXPECT_LE(TopsOf(pages[1], QStringLiteral("Below"))[0], restBottom + 20);
    EXPECT_EQ(TopsOf(pages[1], QStringLiteral("Pic")), (std::vector<int>{20}));
}

TEST_F(BuildTest, StretchedBandThatDoesNotFitMovesWholeToANewPage)
{
    Band(page, frbtReportTitle, QStringLiteral("Title1"), 20, 700);
    // In its designed height of 20 the band would fit below the title. It is the height after
    // stretching around 30 lines that does not, so the decision to change page has to come after
    // the stretched height is known. Without flBandBreaked the band goes over in one piece.
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 800, 20, QStringLiteral("1"),
         flBandOnFirstPage | flBandOnLastPage | 1);
    TfrMemoView* text = Text(page, QStringLiteral("Long"), 800, QString(), 30, 300, 16);
    text->Memo = Lines(30);
    text->Flags |= 1;
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(TextsOf(pages[0], QStringLiteral("Long")).isEmpty());
    EXPECT_EQ(TextsOf(pages[1], QStringLiteral("Long")), (QStringList{Lines(30).join(u'|')}));
    EXPECT_EQ(TopsOf(pages[1], QStringLiteral("Long")), (std::vector<int>{20}));
}

TEST_F(BuildTest, BandTallerThanAPageIsSplitWhereverItStarts)
{
    // With 0 there is no title and the band starts at the top of the page. With 300 it starts
    // lower down, so a fresh page is tried first and the band is split only there.
    for (const int titleHeight : {0, 300}) {
        SCOPED_TRACE(titleHeight);
        report->Pages.Clear();
        page = AddPage(*report);
        if (titleHeight > 0)
            Band(page, frbtReportTitle, QStringLiteral("Title1"), 20, titleHeight);
        // The band stretches but carries no flBandBreaked. At 150 lines it is higher than any
        // page, so splitting is the only way to print it even though the flag is missing.
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 800, 20, QStringLiteral("1"),
             flBandOnFirstPage | flBandOnLastPage | 1);
        TfrMemoView* text = Text(page, QStringLiteral("Long"), 800, QString(), 30, 300, 16);
        text->Memo = Lines(150);
        text->Flags |= 1;
        const auto pages = Build();
        ASSERT_GE(pages.size(), 2u);
        ASSERT_LE(pages.size(), 4u);
        // The parts of all pages are joined in page order, so the comparison covers every place
        // where the text was divided.
        EXPECT_EQ(TextsOf(pages, QStringLiteral("Long")).join(u'|'), Lines(150).join(u'|'));
        // Moved to a new page first when it started below the top.
        EXPECT_EQ(TextsOf(pages[0], QStringLiteral("Long")).isEmpty(), titleHeight > 0);
    }
}

// ---- subreports and cross bands -------------------------------------------------------------------------------------

TEST_F(BuildTest, TwoSubreportsSideBySideAcrossAPageBreak)
{
    Band(page, frbtReportTitle, QStringLiteral("Title1"), 30, 40);
    // The last element is the index in the report's page list. Page 0 is the main page, and the
    // pages added below become 1 and 2, so the order in which they are added has to match these
    // numbers.
    for (const auto& [name, left, index] : {std::tuple{"SubA", 30, 1}, std::tuple{"SubB", 400, 2}}) {
        auto* sub = new TfrSubReportView;
        sub->Name = QString::fromLatin1(name);
        sub->SetBounds(left, 30, 300, 40);
        sub->SubPage = index;
        page->Add(sub);
    }
    TfrPage* a = AddPage(*report);
    Band(a, frbtMasterData, QStringLiteral("MasterA"), 100, 40, QStringLiteral("30"));
    Text(a, QStringLiteral("A"), 100, QStringLiteral("A[LINE#]"));
    TfrPage* b = AddPage(*report);
    Band(b, frbtMasterData, QStringLiteral("MasterB"), 100, 40, QStringLiteral("12"));
    Text(b, QStringLiteral("B"), 100, QStringLiteral("B[LINE#]"));
    Band(page, frbtReportSummary, QStringLiteral("Summary1"), 200, 20);
    Text(page, QStringLiteral("S"), 200, QStringLiteral("Fine"));
    // Whole rows of 40 between the top margin and the lower limit. It serves as the expected count
    // for page 1, as the subreports start at the very top.
    const int perPage = (Bottom(page) - 20) / 40;

    const auto pages = Build();
    ASSERT_EQ(pages.size(), 2u);
    const QStringList a1 = TextsOf(pages[0], QStringLiteral("A"));
    EXPECT_EQ(a1.size(), perPage);
    EXPECT_EQ(TextsOf(pages[0], QStringLiteral("B")).size(), 12);
    EXPECT_EQ(TextsOf(pages, QStringLiteral("A")).size(), 30);
    EXPECT_EQ(TextsOf(pages[1], QStringLiteral("A")).front(), QStringLiteral("A%1").arg(perPage + 1));
    // Both subreports start at the same height, so the second does not wait for the first to end.
    // A runs on to page 2 while B's 12 rows finish on page 1.
    EXPECT_EQ(TopsOf(pages[0], QStringLiteral("A")).front(), TopsOf(pages[0], QStringLiteral("B")).front());
    EXPECT_EQ(TopsOf(pages[1], QStringLiteral("A")).front(), 20);
    // The summary follows the longer subreport on page 2.
    const std::vector<int> summary = TopsOf(pages[1], QStringLiteral("S"));
    ASSERT_EQ(summary.size(), 1u);
    // What is left of A fills the top of page 2, and the summary follows it. If 25 rows fitted on
    // page 1, five would remain and the summary would stand at 20 + 5 * 40 = 220.
    EXPECT_EQ(summary[0], 20 + (30 - perPage) * 40);
    for (const Placed& p : pages[0]) {
        if (p.name == QLatin1String("B")) {
            // B's objects are designed near the left edge of their own page and shifted by the
            // place of the subreport object, so they have to lie to the right of 400.
            EXPECT_GT(p.left, 400);
        }
    }
}

TEST_F(BuildTest, CrossCellsPastTheRightMarginContinueTheRowOnTheNextPage)
{
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("3"));
    TfrBandView* header = Band(page, frbtCrossHeader, QStringLiteral("CrossHeader1"), 0, 1000, {},
                               flBandOnFirstPage | flBandOnLastPage | flBandRepeatHeader);
    // Cross bands run across the page, so left and width are what count for them. SetBounds
    // replaces the place given by Band: the header takes 30 to 180, and the data columns are 150
    // wide each.
    header->SetBounds(30, 0, 150, 1000);
    TfrBandView* cross = Band(page, frbtCrossData, QStringLiteral("CrossData1"), 0, 1000, QStringLiteral("6"));
    cross->SetBounds(200, 0, 150, 1000);
    Text(page, QStringLiteral("CH"), 102, QStringLiteral("H[LINE#]"), 35, 100);
    // An object in both the row and the cross band is printed once for every row and column. The
    // text shows the two numbers, so each cell tells where it belongs.
    Text(page, QStringLiteral("Cell"), 102, QStringLiteral("[LINE#]:[COLUMN#]"), 205, 100);
    const int right = page->PrnInfo.PageWidth - 20;
    // Guards the numbers expected below. The cells follow the header at 180, and exactly three of
    // 150 must fit before the right margin: 630 lies inside it and 780 beyond. On other paper the
    // test stops here and not at a puzzling sequence.
    ASSERT_GT(right, 180 + 3 * 150);
    ASSERT_LT(right, 180 + 4 * 150);

    const auto pages = Build();
    ASSERT_EQ(pages.size(), 2u);
    // Page 1 holds columns 1 to 3 of all rows and page 2 columns 4 to 6. The row's header is shown
    // again on page 2, with the same line number as on page 1.
    EXPECT_EQ(Sequence({pages[0]}), (QStringList{"H1", "1:1", "1:2", "1:3", "H2", "2:1", "2:2", "2:3", "H3",
                                                  "3:1", "3:2", "3:3"}));
    EXPECT_EQ(Sequence({pages[1]}), (QStringList{"H1", "1:4", "1:5", "1:6", "H2", "2:4", "2:5", "2:6", "H3",
                                                  "3:4", "3:5", "3:6"}));
    // Same rows on both pages; the repeated header at the left margin.
    EXPECT_EQ(TopsOf(pages[0], QStringLiteral("Cell")).front(), TopsOf(pages[1], QStringLiteral("Cell")).front());
    // On page 2 the header moves to the left margin at 20, while on page 1 the first cell follows
    // it at 180. The 5 added in both lines is the object's offset within its band.
    EXPECT_EQ(pages[1][0].left, 20 + 5);
    EXPECT_EQ(pages[0][1].left, 180 + 5);
}

TEST_F(BuildTest, MasterFooterOverAnEmptyVerticalSourcePrintsTheColumnsSeenWithPerColumnAverages)
{
    // A counted source whose count is left unset, so it has no records. It is bound to the footer
    // band below.
    auto* none = new TfrDataset(form.get());
    none->setObjectName(QStringLiteral("frNone"));
    none->RangeEnd = reCount;
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("3"));
    Band(page, frbtMasterFooter, QStringLiteral("MasterFooter1"), 140, 20);
    // A cross band may name a source for each row band it meets: four virtual columns for the data
    // rows and the empty source for the footer. The last item names no source and has no effect.
    TfrBandView* cross = Band(page, frbtCrossData, QStringLiteral("CrossData1"), 0, 1000,
                              QStringLiteral("MasterData1=4;MasterFooter1=frNone;Ignored"));
    cross->SetBounds(200, 0, 100, 1000);
    Text(page, QStringLiteral("Cell"), 102, QStringLiteral("[LINE#]*[COLUMN#]"), 205, 80);
    Text(page, QStringLiteral("Avg"), 142, QStringLiteral("[AVG([LINE#]*[COLUMN#])]"), 205, 80);
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(TextsOf(pages[0], QStringLiteral("Cell")).size(), 12);
    // The footer prints a value for each column the data rows produced, although its own source is
    // empty. Column c holds c, 2c and 3c over the three rows, with an average of 2c, which gives
    // 2, 4, 6 and 8. A total kept across columns would show other numbers.
    EXPECT_EQ(TextsOf(pages[0], QStringLiteral("Avg")), (QStringList{"2", "4", "6", "8"}));
}

// ---- aggregates as printed ---------------------------------------------------------------------------------------------

TEST_F(BuildTest, AggregatesOfAFooterAndInvisibleRowsWithAndWithoutTheIncludeFlag)
{
    // The visible values are all negative, so a maximum that started from 0 would be found out.
    // The fourth record, 10, is large enough to change every aggregate if it were counted by
    // mistake.
    TClientDataSet* rows = Table(QStringLiteral("cdsRows"), {"rVal"}, {{-3}, {-1}, {-2}, {10}});
    Source(rows);
    TfrBandView* data = Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20,
                             QStringLiteral("frDBcdsRows"));
    // The script runs for each record and hides the fourth one, whose iId is 4. Hidden rows leave
    // no text on the page and by default do not enter the aggregates.
    data->Script = QStringList{QStringLiteral("Visible := [cdsRows.iId] < 4")};
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[cdsRows.rVal]"));
    Band(page, frbtMasterFooter, QStringLiteral("MasterFooter1"), 140, 20);
    Text(page, QStringLiteral("F"), 140,
         QStringLiteral("[SUM([cdsRows.rVal])] [COUNT(MasterData1)] [AVG([cdsRows.rVal])] [MIN([cdsRows.rVal])] "
                        "[MAX([cdsRows.rVal])] [SUM([cdsRows.rVal], MasterData1, 1)]"));
    const auto pages = Build();
    // Over -3, -1 and -2 the sum is -6, the count 3, the average -2, the minimum -3 and the
    // maximum -1. The last sum names the band and passes 1 to include hidden rows, so it adds the
    // 10 and gives 4.
    EXPECT_EQ(Sequence(pages), (QStringList{"-3", "-1", "-2", "-6 3 -2 -3 -1 4"}));
}

// ---- events and errors ---------------------------------------------------------------------------------------------------

TEST_F(BuildTest, EventsOfAOnePassReportInOrder)
{
    QStringList log;
    // Scripts log through a user function, which places their running in the same list as the
    // events. The order between the two kinds can then be compared directly.
    page->Script = QStringList{QStringLiteral("Log('page')")};
    Band(page, frbtReportTitle, QStringLiteral("Title1"), 30, 20);
    Text(page, QStringLiteral("T"), 30, QStringLiteral("T"));
    Band(page, frbtPageHeader, QStringLiteral("Header1"), 60, 20);
    Text(page, QStringLiteral("H"), 60, QStringLiteral("H"));
    TfrBandView* data = Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("2"));
    data->Script = QStringList{QStringLiteral("Log('data')")};
    Text(page, QStringLiteral("R"), 100, QStringLiteral("R"));
    Band(page, frbtReportSummary, QStringLiteral("Summary1"), 200, 20);
    Text(page, QStringLiteral("S"), 200, QStringLiteral("S"));
    Band(page, frbtPageFooter, QStringLiteral("PageFooter1"), 900, 20);
    Text(page, QStringLiteral("F"), 900, QStringLiteral("F"));
    report->OnBeginDoc = [&] { log.append(QStringLiteral("BeginDoc")); };
    report->OnEndDoc = [&] { log.append(QStringLiteral("EndDoc")); };
    report->OnBeginPage = [&](int n) { log.append(QStringLiteral("BeginPage %1").arg(n)); };
    report->OnEndPage = [&](int n) { log.append(QStringLiteral("EndPage %1").arg(n)); };
    report->OnBeginBand = [&](TfrBand* b) { log.append(QStringLiteral("BeginBand ") + b->Name); };
    report->OnEndBand = [&](TfrBand* b) { log.append(QStringLiteral("EndBand ") + b->Name); };
    report->OnBeforePrint = [&](QStringList&, TfrView* v) { log.append(QStringLiteral("Print ") + v->Name); };
    // The function's name arrives in capitals although the scripts write Log. The argument arrives
    // as the expression's text with its quotes, which is why they are removed before logging.
    report->OnUserFunction = [&](const QString& name, const QVariant& p1, const QVariant&, const QVariant&,
                                 QVariant&) {
        if (name == QLatin1String("LOG"))
            log.append(QStringLiteral("Script ") + p1.toString().remove(u'\''));
    };
    Build();
    // The page script runs before the page is begun, and a band's script after OnBeginBand but
    // before its objects, again for each record. OnEndPage 0 comes before the page footer is
    // printed and not after it. The closing call has number 1, because the footer of page 0 has
    // printed by then.
    EXPECT_EQ(log, (QStringList{
        "BeginDoc", "Script page", "BeginPage 0",
        "BeginBand Title1", "Print T", "EndBand Title1",
        "BeginBand Header1", "Print H", "EndBand Header1",
        "BeginBand MasterData1", "Script data", "Print R", "EndBand MasterData1",
        "BeginBand MasterData1", "Script data", "Print R", "EndBand MasterData1",
        "BeginBand Summary1", "Print S", "EndBand Summary1",
        "EndPage 0", "BeginBand PageFooter1", "Print F", "EndBand PageFooter1",
        "EndPage 1", "EndDoc"}));
}

TEST_F(BuildTest, UndefinedNameGivesTheBuildingErrorAndNoPages)
{
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("3"));
    Text(page, QStringLiteral("Bad"), 100, QStringLiteral("[Foo]"));
    const auto pages = Build(false);
    EXPECT_TRUE(pages.empty());
    // The band has three records but there is a single message, so the first failure ends the
    // build.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Errore"));
    // The message is put together from the expression that failed, the names of the report and
    // object, and at the end the cause. Its parts are divided by single carriage returns, and an
    // empty line stands between the blocks.
    EXPECT_EQ(messages[0].text, QStringLiteral("Si è verificato un errore durante i calcoli\r[Foo]\r\rReport: "
                                               "frReport1\rOggetto: Bad\r\rSimbolo non definito \"Foo\""))
        << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].icon, MessageBoxes::Icon::Error);
    // The next build starts clean.
    report->FindObject(QStringLiteral("Bad"))->Memo = QStringList{QStringLiteral("ok")};
    EXPECT_EQ(Sequence(Build()), (QStringList{"ok", "ok", "ok"}));
}

TEST_F(BuildTest, SilentAbortInTheBeginStepEndsWithoutAMessageOrPages)
{
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("3"));
    Text(page, QStringLiteral("Row"), 100, QStringLiteral("[LINE#]"));
    // Pages are built first so that there is something to lose: the count of 0 further down then
    // shows that the aborted attempt has removed them.
    ASSERT_EQ(Build().size(), 1u);
    bool ended = false;
    // EAbort means ending without a word to the user. The build answers false and shows no
    // message, and OnEndDoc is not called, so a handler cannot count on it to undo what OnBeginDoc
    // has done.
    report->OnBeginDoc = [] { throw EAbort(QString()); };
    report->OnEndDoc = [&ended] { ended = true; };
    EXPECT_FALSE(report->PrepareReport());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(report->EMFPages->Count(), 0);  // the pages of the build before are gone too
    EXPECT_FALSE(ended);
    // Any other error in that step is still the building error.
    report->OnBeginDoc = [] { throw EDSError(QStringLiteral("Connessione persa")); };
    EXPECT_FALSE(report->PrepareReport());
    EXPECT_EQ(messages.size(), 1u);
}

// A library that logs the build's edges and its calls; WATCHED('fail') raises.
class WatchingLibrary : public TfrFunctionLibrary {
public:
    // The library offers one function, so DoFunction can ignore the index it is given. The log is
    // held by reference and has to outlive every instance of the library.
    explicit WatchingLibrary(QStringList& log) : m_log(log) { FunctionNames = QStringList{"WATCHED"}; }
    QString ClassName() const override { return QStringLiteral("TWatchingLibrary"); }
    void BuildStarted() override { m_log.append(QStringLiteral("started")); }
    void BuildEnded() override { m_log.append(QStringLiteral("ended")); }
    void DoFunction(int, const QVariant& p1, const QVariant&, const QVariant&, QVariant& value) override
    {
        // The argument is handed over as expression text, quotes included, and the function has to
        // evaluate it: 'ok' in the template becomes ok here. The call is logged before the
        // exception, so a failing call also appears in the list.
        const QString arg = frParser->EvaluateExpression(p1.toString()).toString();
        m_log.append(QStringLiteral("call ") + arg);
        if (arg == QLatin1String("fail"))
            throw Exception(QStringLiteral("rotto"));
        value = arg;
    }

private:
    QStringList& m_log;
};

TEST_F(BuildTest, FunctionLibrariesHearWhereEachBuildBeginsAndEnds)
{
    QStringList log;
    frRegisterFunctionLibrary(QStringLiteral("TWatchingLibrary"), [&log] { return new WatchingLibrary(log); });
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("2"));
    Text(page, QStringLiteral("W"), 100, QStringLiteral("[WATCHED('ok')]"));
    EXPECT_EQ(Sequence(Build()), (QStringList{"ok", "ok"}));
    // The start and the end are reported once per build and enclose all calls, however many
    // records there are.
    EXPECT_EQ(log, (QStringList{"started", "call ok", "call ok", "ended"}));

    // A failing build ends too, so nothing read in it outlives it. (The build put the template back: the text
    // is a new object.)
    log.clear();
    TfrView* text = report->FindObject(QStringLiteral("W"));
    ASSERT_NE(text, nullptr);
    text->Memo = QStringList{QStringLiteral("[WATCHED('fail')]")};
    EXPECT_TRUE(Build(false).empty());
    // The end is reported after a failure too, and nothing else is called in between. A library
    // can therefore rely on BuildEnded to drop what it gathered during the build.
    EXPECT_EQ(log, (QStringList{"started", "call fail", "ended"}));
    // The registered factory refers to the local log. It has to be taken out before the test
    // returns, as a library made later would write to a list that no longer exists.
    frUnregisterFunctionLibrary(QStringLiteral("TWatchingLibrary"));
}

TEST_F(BuildTest, FailingDataSourceTakesTheBuildingErrorPath)
{
    auto* failing = new TfrDataset(form.get());
    failing->setObjectName(QStringLiteral("frFailing"));
    failing->RangeEnd = reCount;
    failing->RangeEndCount = 5;
    // The source delivers some records before it fails, so the error comes from moving on in the
    // middle of the build and not from opening the source.
    failing->OnNext = [](TfrDataset* d) {
        if (d->CurrentRecordNo == 2)
            throw EDSError(QStringLiteral("Connessione persa"));
    };
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frFailing"));
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[LINE#]"));
    EXPECT_TRUE(Build(false).empty());
    ASSERT_EQ(messages.size(), 1u);
    // No object is being calculated when the source fails, so just the end of the message is
    // checked: the cause stands last, after a carriage return.
    EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral("\rConnessione persa")));
}

TEST_F(BuildTest, CancelledDialogPageGivesFalseAndNoPages)
{
    // The new page is appended at index 1 and then moved to 0, so the dialog stands ahead of the
    // page it controls. It holds no controls, and its script alone supplies the result.
    TfrPage* dialog = report->Pages.Add();
    dialog->PageType = 1;
    dialog->Script = QStringList{QStringLiteral("ModalResult := 2")};
    report->Pages.Move(1, 0);
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("2"));
    // A dialog that ends in a cancel is a decision and not an error, so the build gives up its
    // pages without showing any message.
    EXPECT_TRUE(Build(false).empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(BuildTest, DialogPageWithControlsShowsItsWindowThroughTheHook)
{
    TfrPage* dialog = report->Pages.Add();
    dialog->PageType = 1;
    dialog->Caption = QStringLiteral("Scelta");
    auto* control = new TfrControl;
    control->Name = QStringLiteral("Button1");
    dialog->Add(control);
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("2"));
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[LINE#]"));
    QStringList calls;
    // The hook reads this variable by reference each time it is called, so the second half of the
    // test can change the reply without setting the hooks again.
    int answer = MessageBoxes::mrOk;
    // The engine does not show a dialog window itself. It calls these three hooks, and the log
    // records that each is called and in which order.
    frDialogPageHook.Create = [&](TfrPage& p) { calls.append(QStringLiteral("create ") + p.Caption); };
    frDialogPageHook.ShowModal = [&](TfrPage&) {
        calls.append(QStringLiteral("show"));
        return answer;
    };
    frDialogPageHook.Free = [&](TfrPage&) { calls.append(QStringLiteral("free")); };
    EXPECT_EQ(Sequence(Build()), (QStringList{"1", "2"}));
    EXPECT_EQ(calls, (QStringList{"create Scelta", "show", "free"}));

    calls.clear();
    answer = MessageBoxes::mrCancel;
    report->Pages[1]->Add(new TfrControl);  // a control class of the window library is not stored in templates
    EXPECT_TRUE(Build(false).empty());
    // The window is freed after a cancel just as after an accepted dialog, so creating and freeing
    // stay paired on both ways out.
    EXPECT_EQ(calls, (QStringList{"create Scelta", "show", "free"}));
}

TEST_F(BuildTest, StopReportAndCancellingKeepThePagesBuiltAndGiveFalse)
{
    TfrBandView* data = Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 400, QStringLiteral("9"));
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[LINE#]"));
    // The script of the third record runs before its text is printed, so rows 1 and 2 remain and 3
    // never appears. Stopping keeps what was built, unlike an error, which removes the pages.
    data->Script = QStringList{QStringLiteral("if [LINE#] = 3 then StopReport")};
    EXPECT_EQ(TextsOf(Build(false), QStringLiteral("R")), (QStringList{"1", "2"}));

    // The progress window's Cancel after page 2.
    report->FindObject(QStringLiteral("MasterData1"))->Script.clear();
    report->ShowProgress = true;
    int ended = -1;
    // Stands in for the progress window. The build is the job and runs to its end inside this
    // call, as it would behind a modal window. The result is cancel if a stop was requested,
    // otherwise whatever EndModal has set.
    frProgressHook.RunModal = [&](TfrReport&, const std::function<void()>& job) {
        job();
        return report->StopRequested ? int(MessageBoxes::mrCancel) : ended;
    };
    frProgressHook.EndModal = [&](int result) { ended = result; };
    // Called while the build is running, this plays the part of the user pressing Cancel once a
    // third page exists. It only raises the flag: the engine notices it at a point of its own
    // choosing, so a little more may still be built.
    frProgressHook.ProcessEvents = [&] {
        if (report->EMFPages->Count() >= 3)
            report->StopRequested = true;
    };
    const auto pages = Build(false);
    // Nine rows of 400 at two to a page would need five pages. Fewer than five shows that the
    // build stopped early, and at least two that the finished pages were kept. The exact number
    // depends on when the flag is noticed.
    EXPECT_GE(pages.size(), 2u);
    EXPECT_LT(pages.size(), 5u);
    EXPECT_EQ(ended, MessageBoxes::mrCancel);
    EXPECT_TRUE(messages.empty());
}

TEST_F(BuildTest, PrepareFromAHandlerOfARunningBuildIsRefused)
{
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("2"));
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[LINE#]"));
    std::vector<bool> nested;
    // OnBeginBand fires for each of the two records, and each time a second build of the same
    // report is tried from inside the first. Both tries return false with a message of their own,
    // and the outer build still prints its two rows undisturbed.
    report->OnBeginBand = [&](TfrBand*) { nested.push_back(report->PrepareReport()); };
    EXPECT_EQ(Sequence(Build()), (QStringList{"1", "2"}));
    EXPECT_EQ(nested, (std::vector<bool>{false, false}));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Errore"));
}

// ---- looking at a built page -----------------------------------------------------------------------------------------

TEST_F(GroupTest, ABuiltPageDrawsItsRowsWhereTheyWerePlaced)
{
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 1u);
    const TfrEMFPage& record = report->EMFPages->Pages(0);
    const int w = record.PrnInfo.PageWidth, h = record.PrnInfo.PageHeight;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the canvas before the pixels are read or the picture is saved, so
        // all drawing has reached the image by then. At the page's own size the places on the page
        // are also the pixels of the image.
        TCanvas canvas(&image);
        report->EMFPages->Pages(0).Visible = true;
        report->EMFPages->Draw(0, canvas, QRect(0, 0, w, h));
    }
    // Looked at by a person: set TERVALIS_SHOT_DIR to keep the picture.
    const QString dir = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(QStringLiteral("building_groups.png")));
    // Counts the pixels in a rectangle that are not plain white. QRect's bottom and right are the
    // last row and column inside it, so both loops run up to and including them.
    auto inkIn = [&image](const QRect& r) {
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += image.pixel(x, y) != 0xFFFFFFFF;
        return ink;
    };
    // Text on every printed row, none below the last one.
    for (const Placed& p : pages[0])
        EXPECT_GT(inkIn(QRect(p.left, p.top, 200, 16)), 20) << p.text.toStdString();
    // The last object printed is the summary's text, and its band is 20 high. From there to the
    // foot of the page everything has to stay white.
    const int last = pages[0].back().top + 20;
    EXPECT_EQ(inkIn(QRect(0, last, w, h - last - 1)), 0);
}

TEST_F(ColumnsTest, GroupHeaderWithRepeatHeaderIsShownAgainOnTheNextPageKeepingItsGroup)
{
    // The five rows of group A are one more than fit below the header, so the page change falls
    // inside the group. Group B follows with a single row, which shows that a real change of group
    // still works after the header was repeated.
    TClientDataSet* rows = Table(QStringLiteral("cdsRows"), {"sA"}, {{"A"}, {"A"}, {"A"}, {"A"}, {"A"}, {"B"}});
    Source(rows);
    Band(page, frbtGroupHeader, QStringLiteral("GroupA"), 50, 40, QStringLiteral("[cdsRows.sA]"),
         flBandOnFirstPage | flBandOnLastPage | flBandRepeatHeader);
    Text(page, QStringLiteral("G"), 50, QStringLiteral("G[cdsRows.sA]"));
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 100, QStringLiteral("frDBcdsRows"));
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[cdsRows.iId]"));
    Band(page, frbtGroupFooter, QStringLiteral("FooterA"), 300, 40);
    Text(page, QStringLiteral("F"), 300, QStringLiteral("F[COUNT(MasterData1)]"));
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Sequence({pages[0]}), (QStringList{"GA", "1", "2", "3", "4"}));
    // The repeated header does not end the group: its footer still counts all five rows.
    EXPECT_EQ(Sequence({pages[1]}), (QStringList{"GA", "5", "F5", "GB", "6", "F1"}));
}

// Objects whose whole text is one field reference are bound to that field before the build; a blob field then
// gives them their content: a picture its image, a text its lines (a dictionary variable naming the field too).
TEST_F(BuildTest, ObjectsBoundToBlobFieldsLoadTheirContentFromTheRecord)
{
    auto* ds = new TClientDataSet(form.get());
    ds->setObjectName(QStringLiteral("cdsNotes"));
    ds->FieldDefs().Add(QStringLiteral("mNote"), ftMemo);
    ds->FieldDefs().Add(QStringLiteral("xPic"), ftBlob);
    ds->FieldDefs().Add(QStringLiteral("rVal"), ftFloat);
    ds->CreateDataSet();
    QImage image(2, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "BMP"));
    }
    ds->Append();
    ds->FieldByName(QStringLiteral("mNote"))->SetAsString(QStringLiteral("prima riga\r\nseconda riga"));
    // Picture bytes are set through the blob field's own method, which is why the field found by
    // name is cast. The column was defined as ftBlob above, so the cast matches what was created.
    static_cast<TBlobField*>(ds->FieldByName(QStringLiteral("xPic")))->SetAsBytes(bmp);
    ds->FieldByName(QStringLiteral("rVal"))->SetAsFloat(7.5);
    ds->Post();
    // Note and picture stay Null here. The second record shows whether an object is emptied when
    // its field is, or goes on showing the content of the record before.
    ds->Append();  // a record without note or picture
    ds->FieldByName(QStringLiteral("rVal"))->SetAsFloat(8);
    ds->Post();
    ds->First();
    Source(ds);
    report->Dictionary->VariableEntries.SetVariable(QStringLiteral(" Varie"), QString());
    // The variable's value is the name of a field, not a text to print. An object that shows only
    // this variable is bound to the field in the same way as one that names it directly.
    report->Dictionary->VariableEntries.SetVariable(QStringLiteral("Nota"), QStringLiteral("cdsNotes.mNote"));

    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 60, QStringLiteral("frDBcdsNotes"));
    Text(page, QStringLiteral("Note"), 100, QStringLiteral("[cdsNotes.\"mNote\"]"), 30, 300, 40);
    Text(page, QStringLiteral("Var"), 100, QStringLiteral("[Nota]"), 340, 200, 40);
    // A text-only object prints its text as it stands. It is one field reference like the others,
    // so the flag has to be respected when the objects are bound, or the note would replace the
    // text.
    Text(page, QStringLiteral("Literal"), 140, QStringLiteral("[cdsNotes.mNote]"))->Flags |= flTextOnly;
    Text(page, QStringLiteral("Value"), 140, QStringLiteral("[cdsNotes.rVal]"), 340, 100);
    auto* picture = new TfrPictureView;
    picture->Name = QStringLiteral("Pic");
    picture->SetBounds(600, 100, 40, 20);
    // A picture has no expression of its own, so its field is named in the memo, in the same
    // bracket form the texts use.
    picture->Memo = QStringList{QStringLiteral("[cdsNotes.\"xPic\"]")};
    page->Add(picture);

    const std::vector<PlacedPage> pages = Build();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Note")), (QStringList{"prima riga|seconda riga", ""}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Var")), (QStringList{"prima riga|seconda riga", ""}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Literal")), (QStringList{"[cdsNotes.mNote]", "[cdsNotes.mNote]"}));
    // A field that is no blob goes through the text's own expansion as before.
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Value")), (QStringList{"7,5", "8"}));

    // Prepared pages are kept as stored records, so the page has to be loaded before its objects
    // can be looked at. An empty picture is noted as an invalid size, which sets it apart from any
    // real image.
    report->EMFPages->LoadPage(0);
    std::vector<QSize> sizes;
    for (TfrView* v : report->EMFPages->Pages(0).Page->Objects())
        if (auto* p = dynamic_cast<TfrPictureView*>(v))
            sizes.push_back(p->Picture.IsEmpty() ? QSize() : p->Picture.Image().size());
    // One picture per record: the first has the 2 by 1 image, the second none, so the image does
    // not carry over from one record to the next.
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(2, 1), QSize()}));

    // The binding is made again for every build: a text that stops naming a field is no longer loaded.
    report->Pages[0]->FindObject(QStringLiteral("Note"))->Memo = QStringList{QStringLiteral("nessuna")};
    EXPECT_EQ(TextsOf(Build(), QStringLiteral("Note")), (QStringList{"nessuna", "nessuna"}));
}

// ---- damaged templates -----------------------------------------------------------------------------------------------

// Text gaps wider than any paper in a template file: those objects' records are refused as damaged, the rest of
// the template is read, and the report builds with every text laid out as before.
TEST_F(BuildTest, TextGapsBeyondAnyPageInATemplateAreRefusedAndTheRestBuilds)
{
    const QString text = QStringLiteral("Pagella del primo quadrimestre");
    TCanvas measure;
    measure.Font.Name = QStringLiteral("Arial");
    measure.Font.SetSize(10);
    measure.Font.Style = fsBold;
    // Room for the first three words, with 1 to spare and 4 for the horizontal gaps of 2 on both
    // sides. The fourth word has to go to a second line, which gives a known layout to compare
    // against.
    const int width = measure.TextWidth(QStringLiteral("Pagella del primo")) + 1 + 4;
    auto setUp = [&](TfrMemoView& m, int gapX, int gapY) {
        m.Memo = QStringList{text};
        m.Flags = flWordWrap | 1;  // stretched: the height is laid out while building
        m.Font.Style = fsBold;     // stored after the gaps
        m.GapX = gapX;
        m.GapY = gapY;
    };
    // The two lines a normal gap gives, and the height they take.
    TfrMemoView twin;
    // A text outside any report, used to measure. PreparedMemo has to be filled before WrapMemo,
    // which leaves the wrapped lines in the shared scratch list, and CalcHeight then gives the
    // height they take.
    twin.SetBounds(0, 0, width, 16);
    setUp(twin, 2, 1);
    twin.PreparedMemo = twin.Memo;
    twin.WrapMemo();
    ASSERT_EQ(frScratchStrings->size(), 2);
    const int twoLines = twin.CalcHeight();

    // Gaps are accepted from -frMaxCoordinate to frMaxCoordinate. The cases lie on both sides of
    // that range: the limit itself and a small negative are kept, while one step below the range
    // and the extreme integers are refused, in either direction.
    struct Case {
        const char* name;
        int gapX, gapY;
        bool refused;
    };
    const Case cases[] = {
        {"Huge", INT_MAX, 1, true},
        {"Low", INT_MIN, 1, true},
        {"Tall", 2, INT_MAX, true},
        {"Under", 2, -frMaxCoordinate - 1, true},
        {"Negative", -3, 0, false},
        {"Normal", 2, 1, false},
        {"Limit", frMaxCoordinate, 1, false},
    };
    // Stretched bands: the one on top as high as its highest text, the limit case alone in the other.
    Band(page, frbtReportTitle, QStringLiteral("Title1"), 20, 20, {}, flBandOnFirstPage | flBandOnLastPage | 1);
    Band(page, frbtReportSummary, QStringLiteral("Summary1"), 60, 20, {}, flBandOnFirstPage | flBandOnLastPage | 1);
    // No writer gives a template such gaps: each refused pair is saved as a pair of its own and put in by hand.
    int left = 0;
    QByteArray bytes;
    QList<std::pair<QByteArray, QByteArray>> patches;
    // Gives the two gaps as they lie in the template, the horizontal one first, each as four bytes
    // in little-endian order. Both are searched and replaced together, since a single number might
    // turn up elsewhere.
    auto pair = [](qint32 x, qint32 y) {
        QByteArray b(8, '\0');
        qToLittleEndian(x, b.data());
        qToLittleEndian(y, b.data() + 4);
        return b;
    };
    for (const Case& c : cases) {
        const bool limit = QLatin1String(c.name) == QLatin1String("Limit");
        // Each refused case gets two numbers of its own that are within the accepted range: 700001
        // and 700002 for the first, 700003 and 700004 for the next. They have to be distinct for
        // the bytes of each pair to be found exactly once.
        const qint32 stand = 700001 + 2 * static_cast<qint32>(patches.size());
        setUp(*Text(page, QString::fromLatin1(c.name), limit ? 62 : 22, text, left, width, 16),
              c.refused ? stand : c.gapX, c.refused ? stand + 1 : c.gapY);
        if (c.refused)
            patches.append({pair(stand, stand + 1), pair(c.gapX, c.gapY)});
        left += width;
    }
    bytes = Save(*report);
    for (const auto& [from, to] : patches) {
        // A pair that is missing, or found twice, would mean that the wrong bytes are being
        // replaced, so the test stops. The replacement has the same eight bytes in length, which
        // keeps every position and size stored in the template valid.
        ASSERT_EQ(bytes.count(from), 1);
        bytes.replace(from, to);
    }
    Load(*report, bytes);
    EXPECT_TRUE(messages.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* m = dynamic_cast<TfrMemoView*>(report->FindObject(QString::fromLatin1(c.name)));
        ASSERT_NE(m, nullptr);
        // The text is stored ahead of the gaps and survives even in a refused record. What comes
        // after them is lost for such an object, so its font is checked only in the accepted
        // cases.
        EXPECT_EQ(m->Memo, QStringList{text});
        if (c.refused) {
            EXPECT_EQ(QPoint(m->GapX, m->GapY), QPoint(2, 1));
        } else {
            EXPECT_EQ(QPoint(m->GapX, m->GapY), QPoint(c.gapX, c.gapY));
            EXPECT_EQ(m->Font.Style, fsBold);
        }
    }

    const auto pages = Build();
    ASSERT_EQ(pages.size(), 1u);
    std::map<QString, int> heights;
    for (const Placed& p : pages[0])
        heights[p.name] = p.height;
    // The text of the accepted normal case gets the same height in the finished page as the one
    // measured outside the report.
    EXPECT_EQ(heights[QStringLiteral("Normal")], twoLines);
    // No room between the gaps: a character a line.
    EXPECT_GT(heights[QStringLiteral("Limit")], 10 * twoLines);
    // Each case has an object of a different name, so seven entries in the map mean that none was
    // dropped from the page, refused or not.
    EXPECT_EQ(heights.size(), std::size(cases) + 0u);
    // The page reads back and draws.
    QImage image(800, 1200, QImage::Format_RGB32);
    TCanvas canvas(&image);
    report->EMFPages->Draw(0, canvas, QRect(0, 0, 800, 1200));
}

}  // namespace

TEST_F(BuildTest, StretchedRowsTakeTheHeightOfTheirLongestWrappedCell)
{
    // The detail source is not tied to the master, so its three rows print under both master
    // records. That makes six rows, with the long text at index 1 and again at index 4.
    TClientDataSet* master = Table(QStringLiteral("cdsMaster"), {"sName"}, {{"A"}, {"B"}});
    Source(master);
    TClientDataSet* rows =
        Table(QStringLiteral("cdsRows"), {"sText"}, {{"short"}, {"one two three four five six seven eight"}, {"end"}});
    Source(rows);
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsMaster"));
    Text(page, QStringLiteral("M"), 100, QStringLiteral("M [cdsMaster.sName]"));
    Band(page, frbtDetailData, QStringLiteral("DetailData1"), 130, 20, QStringLiteral("frDBcdsRows"),
         flBandOnFirstPage | flBandOnLastPage | 1);
    // A wrapping cell and a one-line cell beside it, both stretched: the second reaches the row's bottom.
    Text(page, QStringLiteral("Wrap"), 130, QStringLiteral("[cdsRows.sText]"), 30, 80, 20)->Flags |= 1;
    TfrMemoView* number = Text(page, QStringLiteral("Number"), 130, QStringLiteral("[LINE#]"), 110, 40, 20);
    // Assigned and not added to the flags, so stretching is the only one left on this object.
    number->Flags = 1;
    // In double pass the same rows are laid out twice. A stretched height that carried over from
    // the first pass would make the rows of the second too high, so the same checks are made in
    // both modes.
    for (const bool doublePass : {false, true}) {
        SCOPED_TRACE(doublePass);
        report->DoublePass = doublePass;
        const auto pages = Build();
        ASSERT_EQ(pages.size(), 1u);
        std::vector<Placed> wrap, numbers;
        for (const Placed& p : pages[0]) {
            if (p.name == QLatin1String("Wrap"))
                wrap.push_back(p);
            else if (p.name == QLatin1String("Number"))
                numbers.push_back(p);
        }
        ASSERT_EQ(wrap.size(), 6u);
        ASSERT_EQ(numbers.size(), 6u);
        for (size_t i = 0; i < wrap.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(numbers[i].top, wrap[i].top);
            EXPECT_EQ(numbers[i].height, wrap[i].height);
            // Each row starts where the band before it ended: the next row, or the next master line.
            if (i % 3 != 2) {
                EXPECT_EQ(wrap[i + 1].top, wrap[i].top + wrap[i].height);
            }
        }
        // The long text, whole, on several lines, in a row taller than the band; the short ones keep its height.
        EXPECT_EQ(wrap[1].text.split(u'|').join(u' '), QStringLiteral("one two three four five six seven eight"));
        EXPECT_GE(wrap[1].text.count(u'|'), 2);
        EXPECT_GT(wrap[1].height, 3 * 13);
        EXPECT_EQ(wrap[0].height, 20);
        EXPECT_EQ(wrap[2].height, 20);
        EXPECT_EQ(wrap[4].height, wrap[1].height);
        // The second master line starts where the last detail row under the first one ended, so
        // the extra height of the stretched row has moved everything after it.
        EXPECT_EQ(TopsOf(pages[0], QStringLiteral("M"))[1], wrap[2].top + wrap[2].height);
    }
}

TEST_F(BuildTest, ObjectOnTheLowerEdgeOfABandBelongsToThatBand)
{
    // The detail band starts where the master band ends: an object whose top lies on that edge is the master's.
    struct Case {
        int top;
        int printed;  // times the object is written: once with the master, or once per detail row
    };
    // The master band covers 100 to 120 and the detail band starts at 120. At 120 the text goes
    // with the master and prints once. One unit lower, at 121, it belongs to the detail and prints
    // for each of its three records.
    for (const Case c : {Case{120, 1}, Case{121, 3}}) {
        SCOPED_TRACE(c.top);
        // The page of the case before is destroyed here, so page is set again at once, before any
        // band is added to it.
        report->Pages.Clear();
        page = AddPage(*report);
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("1"));
        Band(page, frbtDetailData, QStringLiteral("DetailData1"), 120, 20, QStringLiteral("3"));
        Text(page, QStringLiteral("Edge"), c.top, QStringLiteral("[LINE#]"));
        const auto pages = Build();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(TextsOf(pages[0], QStringLiteral("Edge")).size(), c.printed);
    }
}
