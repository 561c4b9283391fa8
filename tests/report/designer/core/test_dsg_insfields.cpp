// The insert-DB-fields tool's layout without windows: the worked row of four fields, headers in a row and in a
// column, a row squeezed between the margins, the bands that come with the fields, the names a listed field and a
// data band's source resolve to.
#include "report/designer/core/FR_DsgInsFields.h"

#include "platform/Screen.h"
#include "platform/data/ClientDataSet.h"
#include "report/designer/core/FR_DesgnCore.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBSet.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

// A multiple of the grid step of 4 set below, so positions counted from the margin stay on the
// grid and the expected numbers need no correction.
constexpr int kMargin = 36;

// Builds one form holding a client data set, a record source over it and a report with one empty
// page. Insert runs the tool on that page with a fixed text measure, and the tests compare the
// positions, names and selection it leaves.
class InsertFieldsTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        // These attributes are global. Resetting them keeps the checks of font and size
        // independent of what an earlier test left behind.
        frLastAttributes.Reset();
        form.setObjectName(QStringLiteral("fmReport"));
        // The form has to be registered under its object name for the lookup that yields
        // "fmReport.frCustomers". It is a member of the fixture, so TearDown must take it off the
        // list before it is destroyed.
        Screen::AddForm(&form);
        customers = new TClientDataSet(&form);
        customers->setObjectName(QStringLiteral("Customers"));
        // A string field's display width is its size.
        for (const auto& [name, size] : std::initializer_list<std::pair<const char*, int>>{
                 {"A", 10}, {"B", 10}, {"C", 10}, {"D", 10}, {"Name", 10}, {"City", 10}, {"Voto finale.1", 3},
                 {"Long", 300}})
            customers->FieldDefs().Add(QString::fromLatin1(name), ftString, size);
        // Comes after the definitions, since the data set builds its fields from them.
        customers->CreateDataSet();
        source = new TfrDBDataSet(&form);
        source->setObjectName(QStringLiteral("frCustomers"));
        source->SetDataSet(customers);
        report = new TfrReport(&form);
        page = report->Pages.Add();
        page->LeftMargin = page->TopMargin = page->RightMargin = kMargin;
        frActiveReport = report;
        doc.Report = report;
        doc.SetPage(page);
        doc.GridSize = 4;
        doc.SurfaceWidth = page->PrnInfo.PageWidth;
    }
    void TearDown() override
    {
        frActiveReport = nullptr;
        // Deleted by hand, not left to the form, so that the report goes while the engine is still
        // running.
        delete report;
        Screen::RemoveForm(&form);
        frEngineStop();
    }
    // Seven pixels per character: "=" is 7 wide.
    QList<TfrView*> Insert(QStringList fields, bool horizontal, bool headers, bool bands)
    {
        TfrInsertFieldsChoice choice;
        choice.Dataset = QStringLiteral("Customers");
        choice.DataSet = customers;
        choice.Fields = std::move(fields);
        choice.Horizontal = horizontal;
        choice.Headers = headers;
        choice.Bands = bands;
        // The fake measure ignores the font, so the results do not depend on the fonts installed.
        // Widths are cut down to the grid of 4: ten characters give 70 and become 68, seven give
        // 49 and become 48.
        return frInsertFields(doc, report->Dictionary, choice,
                              [](const TFont&, const QString& text) { return 7 * int(text.size()); });
    }
    void Clear()
    {
        // Deletes from the front until nothing is left, then hands the page to the document again,
        // so that a case in a loop does not start with objects selected by the previous one.
        while (!page->Objects().isEmpty())
            page->Delete(0);
        doc.SetPage(page);
    }
    static QPoint At(const TfrView* v) { return {v->Left, v->Top}; }
    // Null for any object that is not a text, such as a band.
    static TfrMemoView* Text(TfrView* v) { return dynamic_cast<TfrMemoView*>(v); }
    QList<TfrBandView*> Bands() const
    {
        QList<TfrBandView*> bands;
        for (TfrView* v : page->Objects())
            if (auto* b = dynamic_cast<TfrBandView*>(v))
                bands.append(b);
        return bands;
    }

    QObject form;
    TClientDataSet* customers = nullptr;
    TfrDBDataSet* source = nullptr;
    TfrReport* report = nullptr;
    TfrPage* page = nullptr;
    TfrDesignDocument doc;
};

TEST_F(InsertFieldsTest, FourFieldsInARowFollowEachOtherByTheirDisplayWidth)
{
    // This text is on the page and selected before the insertion. It takes the first free name, so
    // the four new ones end at Memo5, and its lost selection shows that the new fields replace the
    // old selection.
    TfrView* before = frCreateObjectByType(gtMemo, QString());
    before->ParentPage = page;
    page->Add(before);
    before->CreateUniqueName();
    doc.SelectObject(before, true);

    const QList<TfrView*> created = Insert({"A", "B", "C", "D"}, true, false, false);
    ASSERT_EQ(created.size(), 4);
    for (int i = 0; i < 4; ++i) {
        TfrMemoView* text = Text(created[i]);
        ASSERT_NE(text, nullptr);
        // The step of 72 is the width of 68 plus one grid step of 4, so the texts stand at 36,
        // 108, 180 and 252.
        EXPECT_EQ(text->Left, kMargin + 72 * i);
        EXPECT_EQ(text->Top, kMargin);
        EXPECT_EQ(text->Width, 68);
        EXPECT_EQ(text->Height, 20);
        EXPECT_EQ(text->Memo, QStringList{QStringLiteral("[Customers.\"%1\"]").arg(QChar(char16_t(u'A' + i)))});
        EXPECT_EQ(text->Font.Name, QStringLiteral("Arial"));
        EXPECT_EQ(text->Font.Size(), 10);
        EXPECT_EQ(text->Font.Style, 0);
        EXPECT_TRUE(text->Selected);
    }
    EXPECT_EQ(created[3]->Name, QStringLiteral("Memo5"));  // names unique on the page
    EXPECT_FALSE(before->Selected);
    EXPECT_EQ(doc.SelectionCount(), 4);
}

// In a row, the wider of header and text sets the step: 68 plus 4 gives 72. In a column, the step
// down is the height of 20 plus 4, and the texts start 8 to the right of the 48-wide headers, at
// 92.
TEST_F(InsertFieldsTest, HeadersAboveInARowAndBesideInAColumn)
{
    struct Case {
        bool horizontal;
        QPoint header2, text1, text2;
    };
    // "Name   " and "City   " are 49 pixels: headers 48 wide; texts 68.
    for (const Case& c : {Case{true, {kMargin + 72, kMargin}, {kMargin, kMargin + 72}, {kMargin + 72, kMargin + 72}},
                          Case{false, {kMargin, kMargin + 24}, {kMargin + 8 + 48, kMargin},
                               {kMargin + 8 + 48, kMargin + 24}}}) {
        SCOPED_TRACE(c.horizontal ? "row" : "column");
        Clear();
        const QList<TfrView*> created = Insert({"Name", "City"}, c.horizontal, true, false);
        ASSERT_EQ(created.size(), 4);
        // The result lists each field's header directly before its text, also in a row, where the
        // two stand on different lines.
        TfrMemoView *h1 = Text(created[0]), *t1 = Text(created[1]), *h2 = Text(created[2]), *t2 = Text(created[3]);
        EXPECT_EQ(At(h1), QPoint(kMargin, kMargin));
        EXPECT_EQ(At(h2), c.header2);
        EXPECT_EQ(At(t1), c.text1);
        EXPECT_EQ(At(t2), c.text2);
        EXPECT_EQ(h1->Memo, QStringList{QStringLiteral("Name")});
        EXPECT_EQ(h1->Font.Style, fsBold);
        EXPECT_EQ(h1->Width, 48);
        EXPECT_EQ(t1->Memo, QStringList{QStringLiteral("[Customers.\"Name\"]")});
        EXPECT_EQ(t1->Font.Style, 0);
        EXPECT_EQ(t2->Width, 68);
    }
}

TEST_F(InsertFieldsTest, ARowTooWideIsSqueezedBetweenTheMargins)
{
    // Four texts of 68 end 284 pixels right of the left margin.
    struct Case {
        const char* what;
        int available;
        bool headers;
        bool squeezed;
    };
    // The last case is the limit from the other side: the row ends at 36 + 284 = 320 and the right
    // margin lies at 336, so nothing may be scaled.
    for (const Case& c : {Case{"texts", 100, false, true}, Case{"with headers", 100, true, true},
                          Case{"ending inside the right margin", 300, false, false}}) {
        SCOPED_TRACE(c.what);
        Clear();
        // Chosen so that exactly the wanted space is left between the margins: with 100 available
        // the right margin falls at 136, whatever the width of the page.
        page->RightMargin = page->PrnInfo.PageWidth - kMargin - c.available;
        ASSERT_EQ(page->GetRightMargin(), kMargin + c.available);
        QList<TfrView*> texts, headers;
        // Headers are told from texts by their position: with headers on, whatever stands at the
        // top margin is a header. Without headers the texts are there themselves, hence the second
        // condition.
        for (TfrView* v : Insert({"A", "B", "C", "D"}, true, c.headers, false))
            (v->Top == kMargin && c.headers ? headers : texts).append(v);
        ASSERT_EQ(texts.size(), 4);
        if (!c.squeezed) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(texts[i]->Left, kMargin + 72 * i);
            EXPECT_EQ(texts[3]->Width, 68);
            continue;
        }
        // Scaled by 284 / 100 from the left margin; the last one ends on the right margin.
        const int lefts[] = {kMargin, kMargin + 25, kMargin + 51, kMargin + 76};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(texts[i]->Left, lefts[i]);
            EXPECT_EQ(texts[i]->Width, 24);
        }
        EXPECT_EQ(texts[3]->Left + texts[3]->Width, page->GetRightMargin());
        for (int i = 0; i < headers.size(); ++i) {
            EXPECT_EQ(headers[i]->Left, texts[i]->Left);
            EXPECT_EQ(headers[i]->Width, 24);  // never wider than its text
        }
    }
}

TEST_F(InsertFieldsTest, BandsComeWithTheFields)
{
    struct Case {
        const char* what;
        bool horizontal, headers, pageHeaderBefore;
        QList<std::pair<int, QRect>> bands;  // type, top and height
    };
    const int w = page->PrnInfo.PageWidth;
    // The data band covers the texts: in a row it starts at 36 + 72 and is 20 high, in a column it
    // spans two lines, 24 + 20 = 44. A page header is added only for headers in a row, and only if
    // the page has none.
    const Case cases[] = {
        {"headers in a row over a data band", true, true, false,
         {{frbtPageHeader, QRect(0, kMargin, w, 20)}, {frbtMasterData, QRect(0, kMargin + 72, w, 20)}}},
        {"headers in a row under an existing page header", true, true, true,
         {{frbtPageHeader, QRect(0, 0, w, 10)}, {frbtMasterData, QRect(0, kMargin + 72, w, 20)}}},
        {"a column with headers", false, true, false, {{frbtMasterData, QRect(0, kMargin, w, 44)}}},
        {"a row without headers", true, false, false, {{frbtMasterData, QRect(0, kMargin, w, 20)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        if (c.pageHeaderBefore) {
            // Its height of 10 and top of 0 differ from what the tool would create, so the
            // comparison shows that the existing band was neither moved nor replaced.
            auto* header = static_cast<TfrBandView*>(frCreateObjectByType(gtBand, QString()));
            header->SetBandType(frbtPageHeader);
            header->Width = w;
            header->Height = 10;
            header->ParentPage = page;
            page->Add(header);
        }
        doc.SetPage(page);
        const QList<TfrView*> created = Insert({"Name", "City"}, c.horizontal, c.headers, true);
        const QList<TfrBandView*> bands = Bands();
        // Must stop the test on a mismatch, because the loop indexes both lists with the same
        // counter.
        ASSERT_EQ(bands.size(), c.bands.size());
        for (int i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(bands[i]->BandType(), c.bands[i].first);
            EXPECT_EQ(QRect(bands[i]->Left, bands[i]->Top, bands[i]->Width, bands[i]->Height), c.bands[i].second);
            // A band that was there before is not among the created objects and must stay
            // unselected. Only the data band carries the name of the record source.
            EXPECT_EQ(bands[i]->Selected, created.contains(bands[i]));
            EXPECT_EQ(bands[i]->FormatText,
                      bands[i]->BandType() == frbtMasterData ? QStringLiteral("frCustomers") : QString());
        }
        // Bands stand before the other objects; everything created is selected.
        EXPECT_EQ(page->Objects().first()->ObjectType, gtBand);
        EXPECT_EQ(doc.SelectionCount(), created.size());
    }
}

TEST_F(InsertFieldsTest, NothingWithoutADataSetOrAField)
{
    TfrView* before = frCreateObjectByType(gtMemo, QString());
    before->ParentPage = page;
    page->Add(before);
    doc.SelectObject(before, true);
    EXPECT_TRUE(Insert({}, true, true, true).isEmpty());
    // The data set's name alone is not enough: with the pointer left unset nothing is created. The
    // selection must survive both refusals, so a call without a result changes nothing on the
    // page.
    TfrInsertFieldsChoice noDataSet;
    noDataSet.Dataset = QStringLiteral("Customers");
    noDataSet.Fields = QStringList{QStringLiteral("A")};
    EXPECT_TRUE(frInsertFields(doc, report->Dictionary, noDataSet).isEmpty());
    EXPECT_EQ(page->Objects().size(), 1);
    EXPECT_TRUE(before->Selected);
}

TEST_F(InsertFieldsTest, ListedNamesResolveThroughTheAliasesToTheirFields)
{
    // An alias for a field whose name holds a full stop; a name the data set lacks; a display width of 256 or more.
    report->Dictionary->FieldAliasEntries.SetVariable(QStringLiteral("Customers.Voto finale.1"), QStringLiteral("Voto"));
    // Headers are at the even indexes and texts at the odd ones. For the alias Voto the header
    // shows the real field name, while the text keeps the alias in its expression.
    const QList<TfrView*> created = Insert({"Voto", "Nessuno", "Long"}, false, true, false);
    ASSERT_EQ(created.size(), 6);
    EXPECT_EQ(Text(created[0])->Memo, QStringList{QStringLiteral("Voto finale.1")});
    EXPECT_EQ(Text(created[1])->Memo, QStringList{QStringLiteral("[Customers.\"Voto\"]")});
    // Three characters of 7 give 21, cut to 20 on the grid. The fallback of 6 characters gives 42,
    // cut to 40, both for the unknown field and for the one that is too wide.
    EXPECT_EQ(created[1]->Width, 20);  // display width 3
    EXPECT_EQ(Text(created[2])->Memo, QStringList{QStringLiteral("Nessuno")});
    EXPECT_EQ(created[3]->Width, 40);  // no such field: 6
    EXPECT_EQ(created[5]->Width, 40);  // 300 wide: 6

    // The alias is found although its case differs. The call below shows that an alias counts only
    // for its own data set: under Orders the name comes back as it was given.
    EXPECT_EQ(frInsertFieldsRealName(report->Dictionary, QStringLiteral("Customers"), QStringLiteral("voto")),
              QStringLiteral("Voto finale.1"));
    EXPECT_EQ(frInsertFieldsRealName(report->Dictionary, QStringLiteral("Orders"), QStringLiteral("Voto")),
              QStringLiteral("Voto"));
}

// The name depends on who asks: the bare object name within the form that holds the source, and
// the form's name in front of it for another owner. With no source over the data set, or no data
// set, it is empty.
TEST_F(InsertFieldsTest, TheDataBandsSourceIsTheRecordSourceOverTheDataSet)
{
    EXPECT_EQ(frFindDatasetNameInApp(customers, &form), QStringLiteral("frCustomers"));
    QObject elsewhere;
    EXPECT_EQ(frFindDatasetNameInApp(customers, &elsewhere), QStringLiteral("fmReport.frCustomers"));
    // Declared after its parent so that it is destroyed first; a Qt parent that went first would
    // try to delete this stack object.
    TClientDataSet alone(&elsewhere);
    EXPECT_EQ(frFindDatasetNameInApp(&alone, &form), QString());
    EXPECT_EQ(frFindDatasetNameInApp(nullptr, &form), QString());
}

}  // namespace
