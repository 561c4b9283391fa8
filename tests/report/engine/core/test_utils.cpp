// Engine utility routines: texts split and parsed, components found by path, field references resolved, field
// values read as a report shows them, and components listed by class.
#include "DataFixtures.h"
#include "EngineFixture.h"
#include "platform/FormatSettings.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBSet.h"
#include "platform/Components.h"
#include "report/engine/core/FR_Utils.h"

#include <QBuffer>

namespace {

// Runs the engine's helper routines against a small world of components: a form with a frame on it
// and a data module, each with a data set. SetUp creates a report on the form and makes it the
// active one, which the routines without a report argument rely on. The tests build on each other
// in content: paths lead to components, references lead to a data set and field, and fields give
// values or a Null answer. Several routines also write to an argument, so the tests check the
// list, position or data set passed in as well as the result.
class UtilsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        report = new TfrReport(&world.form);
        report->setObjectName(QStringLiteral("frReport1"));
        // frFieldIsNull takes no report and depends on this global, as the last check of its test
        // shows by clearing it.
        frActiveReport = report;
    }
    ComponentWorld world;
    TfrReport* report = nullptr;
};

TEST_F(UtilsTest, SemicolonItems)
{
    // The old entry proves that the list is replaced, not extended.
    QStringList list{QStringLiteral("old")};
    // An empty item in the middle or at the start is kept, but a closing semicolon ends the last
    // item and does not open another: "a;;b;" gives three items, not four.
    frSplitBySemicolon(QStringLiteral("a;;b;"), list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    // Empty text gives no items at all, not one empty item.
    frSplitBySemicolon(QString(), list);
    EXPECT_TRUE(list.isEmpty());
    frSplitBySemicolon(QStringLiteral(";x"), list);
    EXPECT_EQ(list, (QStringList{QString(), QStringLiteral("x")}));

    // The position is read and moved on by each call. "Band1=5" takes 0 to 6 and the semicolon 7,
    // so the next item starts at 8.
    qsizetype pos = 0;
    const QString text = QStringLiteral("Band1=5;Band2=dsA");
    EXPECT_EQ(frNextSemicolonItem(text, pos), QStringLiteral("Band1=5"));
    EXPECT_EQ(pos, 8);
    EXPECT_EQ(frNextSemicolonItem(text, pos), QStringLiteral("Band2=dsA"));
    // After the last item the position may lie beyond the end, so a loop has to test for less than
    // the size, not for equality.
    EXPECT_GE(pos, text.size());
}

TEST_F(UtilsTest, QuotesAndNumbersAndHex)
{
    // Quotes are removed only as a pair with something between them; an empty pair or a single
    // quote stays as it is.
    EXPECT_EQ(frStripQuotes(QStringLiteral("\"\"")), QStringLiteral("\"\""));
    EXPECT_EQ(frStripQuotes(QStringLiteral("\"a\"")), QStringLiteral("a"));
    EXPECT_EQ(frStripQuotes(QStringLiteral("\"a")), QStringLiteral("\"a"));
    EXPECT_EQ(frStripQuotes(QStringLiteral("abc")), QStringLiteral("abc"));

    // Comma and point both count as the decimal sign, whatever the locale, and blanks around the
    // number are ignored.
    EXPECT_DOUBLE_EQ(frParseFloat(QStringLiteral(" 1,5 ")), 1.5);
    EXPECT_DOUBLE_EQ(frParseFloat(QStringLiteral("2.25")), 2.25);
    EXPECT_DOUBLE_EQ(frParseFloat(QStringLiteral("-3")), -3);
    // Text that is a number only in part raises an error; the leading part is not returned.
    EXPECT_THROW(frParseFloat(QStringLiteral("1,2,3x")), EConvertError);
    EXPECT_THROW(frParseFloat(QStringLiteral("abc")), EConvertError);

    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string at once.
    QByteArray bytes("\x00\xab\x10Z", 4);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The stream is left at its last byte on purpose: the result must cover it from the start, so
    // the routine has to rewind.
    buffer.seek(3);
    EXPECT_EQ(frStreamToHex(buffer), QStringLiteral("00AB105A"));
    EXPECT_EQ(frGetOSVersionName(), QStringLiteral("NT"));
}

TEST_F(UtilsTest, ComponentsByPath)
{
    // Names are compared without regard to case.
    EXPECT_EQ(frFindComponentByPath(&world.form, QStringLiteral("CDSPUPILS")), world.pupils);
    // A frame's components are not the form's own.
    EXPECT_EQ(frFindComponentByPath(&world.form, QStringLiteral("cdsGrid")), nullptr);
    EXPECT_EQ(frFindComponentByPath(&world.form, QStringLiteral("frGrid")), world.frame);
    // Without an owner, the first part must name a global form or data module, and each further
    // part goes one level down. A part that is not found gives null, not an error.
    EXPECT_EQ(frFindComponentByPath(nullptr, QStringLiteral("fmMain.cdsPupils")), world.pupils);
    EXPECT_EQ(frFindComponentByPath(nullptr, QStringLiteral("fmMain.frGrid.cdsGrid")), world.grid);
    EXPECT_EQ(frFindComponentByPath(nullptr, QStringLiteral("dmData.cdsYears")), world.years);
    EXPECT_EQ(frFindComponentByPath(nullptr, QStringLiteral("dmNone.cdsYears")), nullptr);
    EXPECT_EQ(frFindComponentByPath(nullptr, QStringLiteral("fmMain.frNone.cdsGrid")), nullptr);
    EXPECT_EQ(frFindComponentByPath(nullptr, QStringLiteral("cdsPupils")), nullptr);  // no owner
    // The bare name that failed without an owner is found here, and a qualified name works as
    // well.
    EXPECT_EQ(frFindReportComponent(QStringLiteral("cdsPupils")), world.pupils);
    EXPECT_EQ(frFindReportComponent(QStringLiteral("dmData.cdsYears")), world.years);
}

// The data set argument goes both ways: it is the default for a bare field name and receives the
// set that the reference names. A missing field returns empty text but still leaves cdsPupils in
// it, while an unknown set replaces the given cdsYears with null. Quotes keep a dot inside a field
// name from splitting it, and the name returns in the caller's spelling, as SNAME shows.
TEST_F(UtilsTest, FieldReferencesOfOneToFourParts)
{
    struct Case {
        const char* text;
        TDataSet* given;
        const char* field;      // empty: not a field
        TDataSet* expectedSet;
    } cases[] = {
        {"sName", world.pupils, "sName", world.pupils},
        {"SNAME", world.pupils, "SNAME", world.pupils},
        {"sName", nullptr, "", nullptr},
        {"cdsPupils.sName", nullptr, "sName", world.pupils},
        {"cdsPupils.\"sName\"", nullptr, "sName", world.pupils},
        {"cdsPupils.\"Voto finale.1\"", nullptr, "Voto finale.1", world.pupils},
        {"cdsPupils.Missing", nullptr, "", world.pupils},
        {"cdsNone.sName", world.years, "", nullptr},
        {"dmData.cdsYears.iId", nullptr, "iId", world.years},
        {"dmData.cdsYears.\"Voto finale.1\"", nullptr, "Voto finale.1", world.years},
        {"fmMain.frGrid.cdsGrid.rMark", nullptr, "rMark", world.grid},
        {"fmMain.frGrid.cdsGrid.\"Voto finale.1\"", nullptr, "Voto finale.1", world.grid},
        {"\"sName\"", world.pupils, "sName", world.pupils},
        {"\"\"", world.pupils, "", world.pupils},  // two quotes stay: no such field
    };
    for (const Case& c : cases) {
        // A copy, because the call overwrites it and the table should keep what was given.
        TDataSet* ds = c.given;
        EXPECT_EQ(frResolveFieldReference(QString::fromUtf8(c.text), ds), QString::fromUtf8(c.field)) << c.text;
        EXPECT_EQ(ds, c.expectedSet) << c.text;
    }
}

TEST_F(UtilsTest, FieldValuesByTypeAndNull)
{
    TDataSet& ds = *world.pupils;
    // A Null becomes the zero value of the field's type, so expressions can use it directly: 0 for
    // a number, empty text for a string, False for a Boolean.
    ds.SetRecNo(3);  // rMark Null
    EXPECT_EQ(frGetFieldValue(ds.FieldByName(QStringLiteral("rMark"))), QVariant(0));
    ds.SetRecNo(4);  // sName Null
    EXPECT_EQ(frGetFieldValue(ds.FieldByName(QStringLiteral("sName"))), QVariant(QString()));
    EXPECT_EQ(frGetFieldValue(ds.FieldByName(QStringLiteral("sName"))).typeId(), QMetaType::QString);
    ds.SetRecNo(5);  // bOk Null
    EXPECT_EQ(frGetFieldValue(ds.FieldByName(QStringLiteral("bOk"))), QVariant(false));
    EXPECT_EQ(frGetFieldValue(ds.FieldByName(QStringLiteral("sName"))), QVariant(QStringLiteral("Elena")));
    EXPECT_DOUBLE_EQ(frGetFieldValue(ds.FieldByName(QStringLiteral("rMark"))).toDouble(), 11.5);
    // 64-bit integers come as their display text.
    EXPECT_EQ(frGetFieldValue(ds.FieldByName(QStringLiteral("lBig"))), QVariant(QStringLiteral("50000000000")));

    // A display-text handler decides, Null or not.
    TField* mark = ds.FieldByName(QStringLiteral("rMark"));
    // The handler replaces both the plain value and the Null default: the mark 11.5 now reads
    // "voto", and record 3, which gave 0 above, reads "n.c.".
    mark->OnGetText = [](TField* f, QString& text, bool) { text = f->IsNull() ? QStringLiteral("n.c.") : QStringLiteral("voto"); };
    EXPECT_EQ(frGetFieldValue(mark), QVariant(QStringLiteral("voto")));
    ds.SetRecNo(3);
    EXPECT_EQ(frGetFieldValue(mark), QVariant(QStringLiteral("n.c.")));
}

TEST_F(UtilsTest, FieldNullTestUsesTheReportsDataSet)
{
    // Whatever cannot be resolved counts as Null: no default data set, an unknown field or no
    // active report. A True therefore does not prove that the field exists.
    EXPECT_TRUE(frFieldIsNull(QStringLiteral("sName")));  // no default data set
    TfrDBDataSet source(&world.form);
    source.SetDataSet(world.pupils);
    report->Dataset = &source;
    world.pupils->SetRecNo(4);
    EXPECT_TRUE(frFieldIsNull(QStringLiteral("sName")));
    EXPECT_FALSE(frFieldIsNull(QStringLiteral("iId")));
    EXPECT_TRUE(frFieldIsNull(QStringLiteral("Missing")));
    // A full path finds its data set by itself and does not use the report's default.
    EXPECT_FALSE(frFieldIsNull(QStringLiteral("dmData.cdsYears.sName")));
    // The same field was not Null a few lines up, so the answer changes only because no report is
    // active.
    frActiveReport = nullptr;
    EXPECT_TRUE(frFieldIsNull(QStringLiteral("iId")));
}

TEST_F(UtilsTest, ComponentsOfAClassOverFormFrameAndDataModule)
{
    QStringList list{QStringLiteral("old")};
    // Globals in registration order (the data module first here); sorted to compare.
    frListComponentsOfClass(&world.form, TDataSet::staticMetaObject, list);
    list.sort();
    EXPECT_EQ(list, (QStringList{QStringLiteral("cdsPupils"), QStringLiteral("dmData.cdsYears"),
                                 QStringLiteral("fmMain.frGrid.cdsGrid")}));

    // The last argument is left out of the list, here the frame's grid. Seen from the data module,
    // its own set is now the bare name and the form's set the qualified one.
    frListComponentsOfClass(&world.module, TDataSet::staticMetaObject, list, world.grid);
    list.sort();
    EXPECT_EQ(list, (QStringList{QStringLiteral("cdsYears"), QStringLiteral("fmMain.cdsPupils")}));

    // An owner that is not itself global lists its own components first.
    QObject other;
    auto* extra = new TClientDataSet(&other);
    extra->setObjectName(QStringLiteral("cdsExtra"));
    frListComponentsOfClass(&other, TClientDataSet::staticMetaObject, list);
    EXPECT_EQ(list.first(), QStringLiteral("cdsExtra"));
    // The extra set plus the three of the form, the frame and the data module.
    EXPECT_EQ(list.size(), 4);

    // No match must still clear the list, which holds four names at this point.
    frListComponentsOfClass(&world.form, TfrDataset::staticMetaObject, list);
    EXPECT_TRUE(list.isEmpty());
    auto* source = new TfrDBDataSet(world.frame);
    source->setObjectName(QStringLiteral("frdsGrid"));
    // Derived classes count too: the search asks for TfrDataset and finds a TfrDBDataSet.
    frListComponentsOfClass(&world.form, TfrDataset::staticMetaObject, list);
    EXPECT_EQ(list, QStringList{QStringLiteral("fmMain.frGrid.frdsGrid")});

    // A destroyed data module leaves the global list.
    {
        // The module is given its name only after construction and is still found, so the global
        // list has to look at the current name when it is searched.
        TDataModule temporary2;
        temporary2.setObjectName(QStringLiteral("dmTemp"));
        EXPECT_EQ(Components::FindGlobal(QStringLiteral("DMTEMP")), &temporary2);
    }
    EXPECT_EQ(Components::FindGlobal(QStringLiteral("dmTemp")), nullptr);
}

}  // namespace
