// The cross-tab view as an object: its record in every older form, a whole template saved twice, properties by
// name, the seven templates, the pop-up items, the caption dictionary and the star abbreviations.
#include "ObjectsFixture.h"
#include "tests/report/engine/core/TemplateFixtures.h"

#include "platform/Variant.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/objects/core/FR_Cross.h"

namespace {

// Exercises the cross-tab view inside a real report page, from its stored bytes to its menu and
// caption dictionary. A fresh page is added to the active report for each test, and NewView puts
// one configured view on it. The tests then save and reload that view, draw it, click its menu
// items or answer its dictionary prompt, and check both the fields and the objects left on the
// page. The active report and the dictionary hook are global, so set-up and tear-down frame each
// test with them.
class CrossViewTest : public TemplateTest {
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        frObjectsStart();
        frActiveReport = report;
        page = report->Pages.Add();
        page->Name = QStringLiteral("Page1");
    }
    void TearDown() override
    {
        // The dictionary test installs lambdas that capture its locals by reference. Clearing the
        // hook here keeps it from outliving those locals.
        frCrossDictionaryHook = nullptr;
        frObjectsStop();
        TemplateTest::TearDown();
    }
    // The page takes the new view, so a test must not delete it directly. The name matters as
    // well: the templates the view makes carry it as a suffix, as in CellMemoCross1.
    TfrCrossView* NewView()
    {
        auto* v = new TfrCrossView;
        v->Name = QStringLiteral("Cross1");
        v->SetBounds(20, 30, 348, 94);
        // Lines two to four hold the field names the caption dictionary is built from. A plus at
        // the end, as in sClasse+, is not part of the name, while rVoto+avg and rVoto+count count
        // as two names.
        v->Memo = QStringList{"cdsVoti", "sClasse+;sAlunno;", "sMateria;", "rVoto+avg;rVoto+count;"};
        page->Add(v);
        return v;
    }
    // Refers to a page of the report, so it goes stale when a template is loaded; the reload test
    // fetches it again.
    TfrPage* page = nullptr;
};

// Writes the newest record, checks its layout byte by byte, then cuts the same bytes down to what
// each older version stored and reads them back. The fields are set away from their defaults,
// except RepeatCaptions, so a field that was read differs visibly from one that was skipped.
TEST_F(CrossViewTest, RecordsOfEveryVersionAndTheCurrentOne)
{
    TfrCrossView* v = NewView();
    v->InternalFrame = true;
    v->ShowHeader = false;
    v->ShowGrandTotal = false;
    v->DataWidth = 70;
    v->HeaderWidth = 90;
    v->Dictionary = QStringList{"sClasse=Classe", "rVoto+avg=Media"};
    v->MaxNameLen = 12;
    v->DataCaption = QStringLiteral("Valori");
    frStreamVersion = frCurrentStreamVersion;
    const QByteArray written = Written([&](QIODevice& s) { v->SaveToStream(s); });
    // Saving stamps the newest minor version on the view, whatever it held before.
    EXPECT_EQ(v->SubVersionMinor, 3);
    // The head is the common record; then the view's own fields.
    v->SubVersionMinor = 3;
    // The qualified call bypasses the view's own override and writes just the common part, with
    // the version number currently in the field.
    const QByteArray head = Written([&](QIODevice& s) { v->TfrView::SaveToStream(s); });
    ASSERT_TRUE(written.startsWith(head));
    // Four flag bytes come first: InternalFrame 1, then RepeatCaptions, ShowHeader and
    // ShowGrandTotal 0. The two widths follow as 32-bit little-endian numbers, 70 as 46000000 and
    // 90 as 5a000000.
    QByteArray tail = Hex("01 00 00 00 46000000 5a000000");
    // The dictionary is stored as one string, its lines joined by CR LF with no break after the
    // last.
    tail += Written([](QIODevice& s) { frWriteStreamString(s, QStringLiteral("sClasse=Classe\r\nrVoto+avg=Media")); });
    tail += Hex("0c000000");
    tail += Written([](QIODevice& s) { frWriteStreamString(s, QStringLiteral("Valori")); });
    EXPECT_EQ(written.mid(head.size()).toHex(), tail.toHex());

    // Older records: each version reads only its fields; the rest take their defaults.
    struct Case {
        int minor;
        // How many bytes of the newest tail a record of this version holds. It works because later
        // versions only append fields.
        int tailBytes;
        bool grand;
        int dataWidth;
        QStringList dictionary;
        int maxNameLen;
        QString dataCaption;
    };
    // Three flags, then the grand-total flag, then two four-byte widths: 12 bytes. Version 0 stops
    // after the first three flags, so its grand total falls back to true and its widths to -1.
    const int v1 = 3 + 1 + 8;
    const int v2 = static_cast<int>(tail.size() -  // without DataCaption's string
                                    Written([](QIODevice& s) { frWriteStreamString(s, QStringLiteral("Valori")); }).size());
    const Case cases[] = {
        {0, 3, true, -1, {}, 100, "Data"},
        {1, v1, false, 70, {}, 100, "Data"},
        {2, v2, false, 70, {"sClasse=Classe", "rVoto+avg=Media"}, 12, "Data"},
        {3, static_cast<int>(tail.size()), false, 70, {"sClasse=Classe", "rVoto+avg=Media"}, 12, "Valori"},
    };
    for (const Case& c : cases) {
        // The number goes into the head written next, and the reader decides from it which fields
        // to expect. It must agree with the length of the cut tail.
        v->SubVersionMinor = static_cast<quint8>(c.minor);
        const QByteArray bytes =
            Written([&](QIODevice& s) { v->TfrView::SaveToStream(s); }) + tail.left(c.tailBytes);
        TfrCrossView read;
        frStreamVersion = frCurrentStreamVersion;
        ReadBuffer in(bytes);
        read.LoadFromStream(*in);
        // Ending exactly at the last byte shows that the reader took neither a field too many nor
        // one too few, which the values alone might hide.
        EXPECT_EQ(in->pos(), bytes.size()) << c.minor;
        EXPECT_TRUE(read.InternalFrame) << c.minor;
        EXPECT_FALSE(read.RepeatCaptions) << c.minor;
        EXPECT_FALSE(read.ShowHeader) << c.minor;
        EXPECT_EQ(read.ShowGrandTotal, c.grand) << c.minor;
        EXPECT_EQ(read.DataWidth, c.dataWidth) << c.minor;
        EXPECT_EQ(read.HeaderWidth, c.minor ? 90 : -1) << c.minor;
        EXPECT_EQ(read.Dictionary, c.dictionary) << c.minor;
        EXPECT_EQ(read.MaxNameLen, c.maxNameLen) << c.minor;
        EXPECT_EQ(read.DataCaption, c.dataCaption) << c.minor;
    }
}

// A saved template must come back as the same bytes when saved again. Comparing two whole saves
// also covers fields that no single check names.
TEST_F(CrossViewTest, TemplateSavedLoadedAndSavedAgainIsTheSame)
{
    TfrCrossView* v = NewView();
    v->RepeatCaptions = true;
    v->Dictionary = QStringList{"sMateria=Materia"};
    v->CreateObjects();
    // The view itself plus its seven templates.
    ASSERT_EQ(page->Objects().size(), 8);
    const QByteArray first = Save(*report);
    Load(*report, first);
    // Loading replaces the pages instead of adding to them, so the count stays at one and the old
    // page pointer has to be fetched anew.
    ASSERT_EQ(report->Pages.Count(), 1);
    page = report->Pages.Pages().first();
    ASSERT_EQ(page->Objects().size(), 8);
    auto* read = dynamic_cast<TfrCrossView*>(page->FindObject(QStringLiteral("Cross1")));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->RepeatCaptions);
    EXPECT_EQ(read->Memo, v == read ? v->Memo : (QStringList{"cdsVoti", "sClasse+;sAlunno;", "sMateria;",
                                                             "rVoto+avg;rVoto+count;"}));
    EXPECT_EQ(Save(*report), first);
    // The one view read back is the one the report's events lead to.
    EXPECT_EQ(TfrCrossList::Views(), QList<TfrCrossView*>{read});
}

// Each value differs from the constructor's default, so a setter that did nothing would be
// noticed. The mixed spellings, such as REPEATCAPTIONS and showheader, show that letter case does
// not matter.
TEST_F(CrossViewTest, PropertiesByName)
{
    TfrCrossView* v = NewView();
    struct Case {
        const char* name;
        QVariant value;
    };
    const Case cases[] = {{"InternalFrame", true}, {"REPEATCAPTIONS", true}, {"showheader", false},
                          {"ShowGrandTotal", false}, {"DataWidth", 55}, {"HeaderWidth", 66},
                          {"MaxNameLen", 7}, {"DataCaption", QStringLiteral("Valori")}};
    for (const Case& c : cases) {
        v->SetProperty(QString::fromLatin1(c.name), c.value);
        EXPECT_EQ(v->GetProperty(QString::fromLatin1(c.name)), c.value) << c.name;
    }
    // Reads the fields themselves, since a setter and getter could agree with each other and still
    // miss them.
    EXPECT_TRUE(v->InternalFrame);
    EXPECT_EQ(v->MaxNameLen, 7);
    EXPECT_TRUE(VarIsNull(v->GetProperty(QStringLiteral("Nothing"))));
    // Fills the list that PropList and FindProperty read below, so it has to come first.
    v->DescribeProperties();
    QStringList names;
    for (const TfrPropRec& p : v->PropList())
        names.append(p.PropName);
    EXPECT_FALSE(names.contains(QStringLiteral("Name")));
    for (const char* n : {"InternalFrame", "RepeatCaptions", "ShowHeader", "ShowGrandTotal", "DataWidth",
                          "HeaderWidth", "Dictionary", "MaxNameLen", "DataCaption"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
    EXPECT_TRUE(v->FindProperty(QStringLiteral("Dictionary"))->PropType & frdtHasEditor);
    // Equality, not a bit test: this property carries the boolean type and no extra bit such as
    // frdtHasEditor.
    EXPECT_EQ(v->FindProperty(QStringLiteral("ShowHeader"))->PropType, frdtBoolean);
}

// NewView itself assigns only the name, bounds and memo, so none of the values checked here are
// set by the fixture.
TEST_F(CrossViewTest, ConstructorDefaults)
{
    TfrCrossView* v = NewView();
    EXPECT_EQ(v->ObjectType, gtAddIn);
    EXPECT_EQ(v->BaseName, QStringLiteral("Cross"));
    EXPECT_EQ(v->FrameTyp, 15);
    EXPECT_EQ(v->Restrictions, frrfDontEditMemo | frrfDontSize);
    EXPECT_TRUE(v->Flags & 0x2000);
    EXPECT_TRUE(v->Flags & 0x4000);
    EXPECT_FALSE(v->Visible);
    EXPECT_EQ(v->DataCaption, QStringLiteral("Data"));
    EXPECT_EQ(v->MaxNameLen, 100);
    EXPECT_EQ(v->DataWidth, -1);
}

// Drawing alone makes the templates; CreateObjects is not called here. The pixel checked lies at
// 20 + 260 + 40 = 320 across and 30 + 8 + 3 = 41 down, which is half of a template's width of 80
// and 3 below its top edge.
TEST_F(CrossViewTest, TheSevenTemplates)
{
    TfrCrossView* v = NewView();
    QImage image = Page(600, 300);
    TCanvas canvas(&image);
    frOutputMode = 0;
    v->Draw(canvas);
    struct Case {
        const char* name;
        const char* text;
        // The fills are greys with three equal bytes, so the order of red and blue makes no
        // difference when one is compared with a pixel.
        TColor fill;
        int alignment;
        bool bold;
    };
    const Case cases[] = {
        {"ColumnHeaderMemo", "Testata", clNone, frtaCenter + frtaMiddle, true},
        {"ColumnTotalMemo", "Totale", 0xF5F5F5, frtaCenter + frtaMiddle, true},
        {"GrandColumnTotalMemo", "Gran totale", 0xC0C0C0, frtaCenter + frtaMiddle, true},
        {"RowHeaderMemo", "Testata", clNone, frtaCenter + frtaMiddle, true},
        {"CellMemo", "Cella", clNone, frtaRight, false},
        {"RowTotalMemo", "Totale", 0xF5F5F5, frtaCenter + frtaMiddle, true},
        {"GrandRowTotalMemo", "Gran totale", 0xC0C0C0, frtaCenter + frtaMiddle, true},
    };
    for (const Case& c : cases) {
        auto* m = dynamic_cast<TfrMemoView*>(page->FindObject(QString::fromLatin1(c.name) + QStringLiteral("Cross1")));
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->Memo, QStringList{QString::fromUtf8(c.text)}) << c.name;
        EXPECT_EQ(m->FillColor, c.fill) << c.name;
        EXPECT_EQ(m->Alignment, c.alignment) << c.name;
        EXPECT_EQ(bool(m->Font.Style & fsBold), c.bold) << c.name;
        EXPECT_FALSE(m->Visible) << c.name;
        EXPECT_EQ(m->FrameTyp, 15) << c.name;
        // These bits do not stop page->Delete, which removes one of the templates further down.
        EXPECT_EQ(m->Restrictions, frrfDontSize | frrfDontMove | frrfDontDelete) << c.name;
        EXPECT_EQ(m->Width, 80) << c.name;
        EXPECT_EQ(m->Height, 18) << c.name;
    }
    Keep(image, QStringLiteral("cross_designer"));
    // The templates are drawn inside the view: the grand-total fill at (260, 8) from its corner.
    EXPECT_EQ(QColor(image.pixel(20 + 260 + 40, 30 + 8 + 3)).rgb() & 0xFFFFFF, 0xC0C0C0u);
    // A deleted template is made again, once.
    page->Delete(static_cast<int>(page->Objects().indexOf(page->FindObject(QStringLiteral("ColumnHeaderMemoCross1")))));
    v->Draw(canvas);
    // Back to eight: the draw made the one missing template and did not duplicate the six still
    // there.
    EXPECT_EQ(page->Objects().size(), 8);
    v->Draw(canvas);
    EXPECT_EQ(page->Objects().size(), 8);
    // Deleting the view deletes its templates.
    page->Delete(static_cast<int>(page->Objects().indexOf(v)));
    EXPECT_EQ(page->Objects().size(), 0);
}

// The items are found by position, so their order is part of what is checked.
TEST_F(CrossViewTest, PopupItemsToggleTheirProperty)
{
    TfrCrossView* v = NewView();
    QList<TfrPopupItem> menu;
    v->FillPopupMenu(menu);
    ASSERT_EQ(menu.size(), 3);
    EXPECT_EQ(menu[0].Caption, QStringLiteral("Ripeti etichette"));
    EXPECT_EQ(menu[1].Caption, QStringLiteral("Frame interno"));
    EXPECT_EQ(menu[2].Caption, QStringLiteral("Mostra testata"));
    for (const TfrPopupItem& item : menu)
        EXPECT_TRUE(item.Checkable);
    EXPECT_FALSE(menu[0].Checked);
    EXPECT_TRUE(menu[2].Checked);
    menu[0].OnClick();
    menu[2].OnClick();
    EXPECT_TRUE(v->RepeatCaptions);
    EXPECT_FALSE(v->ShowHeader);
    // Added after the menu was filled, yet the click that follows changes nothing. The restriction
    // must therefore be honoured when the item is clicked, not just when the menu is built.
    v->Restrictions |= frrfDontModify;
    menu[1].OnClick();
    EXPECT_FALSE(v->InternalFrame);
}

TEST_F(CrossViewTest, DictionaryDefaultLinesAndCaptions)
{
    TfrCrossView* v = NewView();
    QStringList shown;
    // The hook stands in for the dialog: it sees the proposed lines, edits them in place and
    // returns true for OK or false for Cancel.
    frCrossDictionaryHook = [&](QStringList& lines) {
        shown = lines;
        lines = QStringList{"sClasse=Classe", "rVoto+avg=Media dei voti", "sAlunno="};
        return true;
    };
    EXPECT_TRUE(v->EditDictionary());
    // With an empty dictionary the editor is offered one line per field or function, in memo
    // order, each with an empty caption after the equals sign.
    EXPECT_EQ(shown, (QStringList{"sClasse=", "sAlunno=", "sMateria=", "rVoto+avg=", "rVoto+count="}));
    EXPECT_EQ(v->DisplayName(QStringLiteral("sClasse")), QStringLiteral("Classe"));
    EXPECT_EQ(v->DisplayName(QStringLiteral("rVoto+avg")), QStringLiteral("Media dei voti"));
    EXPECT_EQ(v->DisplayName(QStringLiteral("sAlunno")), QStringLiteral("sAlunno"));  // empty caption
    EXPECT_EQ(v->DisplayName(QStringLiteral("sMateria")), QStringLiteral("sMateria"));
    // A filled dictionary is shown as it is; Cancel keeps it.
    frCrossDictionaryHook = [&](QStringList& lines) {
        shown = lines;
        // Emptying the list before cancelling shows that the hook works on a copy; the three
        // stored lines must survive.
        lines.clear();
        return false;
    };
    EXPECT_FALSE(v->EditDictionary());
    EXPECT_EQ(shown, (QStringList{"sClasse=Classe", "rVoto+avg=Media dei voti", "sAlunno="}));
    EXPECT_EQ(v->Dictionary.size(), 3);

    // The limit is inclusive: Classe has exactly 6 letters and stays whole. Media dei voti with 14
    // and Materia with 7 are too long and get one star and two stars, in order of first use.
    // Asking again for a name gives the stars it already has.
    v->MaxNameLen = 6;
    EXPECT_EQ(v->ShortName(QStringLiteral("Classe")), QStringLiteral("Classe"));
    EXPECT_EQ(v->ShortName(QStringLiteral("Media dei voti")), QStringLiteral("*"));
    EXPECT_EQ(v->ShortName(QStringLiteral("Materia")), QStringLiteral("**"));
    EXPECT_EQ(v->ShortName(QStringLiteral("Media dei voti")), QStringLiteral("*"));
    EXPECT_EQ(v->Abbreviations(), (QStringList{"Media dei voti=*", "Materia=**"}));
}

TEST_F(CrossViewTest, RegisteredAsAnAddIn)
{
    bool found = false;
    for (const TfrAddInObjectInfo& info : frAddIns())
        if (info.ClassName == QLatin1String("TfrCrossView")) {
            found = true;
            EXPECT_EQ(info.ButtonHint, QStringLiteral("55480"));
            EXPECT_FALSE(info.ButtonBmp.isNull());
            // Create returns a raw pointer that the caller has to free, hence the unique_ptr.
            std::unique_ptr<TfrView> made(info.Create());
            EXPECT_EQ(made->ClassName(), QStringLiteral("TfrCrossView"));
        }
    // Without this check the test would pass when the class is not registered at all, as the loop
    // would then check nothing.
    EXPECT_TRUE(found);
}

}  // namespace
