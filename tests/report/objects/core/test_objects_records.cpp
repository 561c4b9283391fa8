// The records of the four add-in objects: bytes written and read back, older streams, whole templates saved,
// loaded and saved again, and their XML template attributes.
#include "ObjectsFixture.h"
#include "tests/report/engine/core/TemplateFixtures.h"

#include "platform/Variant.h"
#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_UtilsXml.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_Gradient.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/FR_Shape.h"
#include "report/objects/core/frBarcod.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// Streams add-in report objects to bytes and back, and checks the bytes as well as the fields that
// come out. Tail cuts the parent class's record off an object's record, so a test sees only what
// the object adds, while ReadBack loads a record and demands that it is consumed to its last byte.
// Both work through the global frStreamVersion, which has to be set before any save or load and
// keeps its value afterwards. Further tests send a whole report, its XML form, script property
// access and the add-in registry through the same objects, which SetUp registers and TearDown
// withdraws.
class RecordsTest : public TemplateTest {
protected:
    void SetUp() override
    {
        // The parent fixture is prepared first and the add-ins are registered on top of it.
        // TearDown undoes the two steps in the opposite order.
        TemplateTest::SetUp();
        frObjectsStart();
    }
    void TearDown() override
    {
        frObjectsStop();
        TemplateTest::TearDown();
    }

    // What an object writes after the record of `base` (an object of the parent class with the same settings).
    static QByteArray Tail(TfrView& view, TfrView& base)
    {
        // Both records have to be written under one stream version, because the version decides
        // which fields the common head holds. The global is set here since an earlier ReadBack may
        // have left it at an older version.
        frStreamVersion = frCurrentStreamVersion;
        const QByteArray all = Written([&](QIODevice& s) { view.SaveToStream(s); });
        const QByteArray head = Written([&](QIODevice& s) { base.SaveToStream(s); });
        // The caller must give `base` the same values in all the parent's fields, or the prefix
        // does not match. The check is not fatal, because ASSERT macros work only in functions
        // that return void, so the bytes returned after a mismatch mean nothing.
        EXPECT_TRUE(all.startsWith(head));
        return all.mid(head.size());
    }

    template <typename T>
    static std::unique_ptr<T> ReadBack(const QByteArray& bytes, int version = frCurrentStreamVersion)
    {
        auto view = std::make_unique<T>();
        // The loader gets its version through this global and not as an argument. It stays at
        // `version` after the return, so code that saves after reading an old record has to set it
        // again.
        frStreamVersion = version;
        ReadBuffer in(bytes);
        view->LoadFromStream(*in);
        // A reader that stops early would still return a plausible object. Comparing the position
        // with the length shows that the record was consumed exactly.
        EXPECT_EQ(in->pos(), bytes.size());
        return view;
    }
};

TEST_F(RecordsTest, CheckBoxDefaultsAndAVersion23Stream)
{
    TfrCheckBoxView box;
    EXPECT_EQ(box.FrameTyp, 15);
    EXPECT_FLOAT_EQ(box.FrameWidth, 2.0f);
    EXPECT_EQ(box.ObjectType, gtAddIn);
    EXPECT_EQ(box.BaseName, QStringLiteral("Check"));
    // A bare subclass of the parent type gives Tail its reference record. It starts with the
    // parent's own defaults, so the frame type 15 and width 2 that the check box sets for itself
    // must be copied into it.
    struct Base : TfrView {
        void Draw(TCanvas&) override {}
    } base;
    base.FrameTyp = 15;
    base.FrameWidth = 2;
    // One byte of style and four of colour, all zero for the defaults csCross and clBlack.
    EXPECT_EQ(Tail(box, base), Hex("00 00 00 00 00"));

    box.CheckStyle = csCheck;
    box.CheckColor = 0x0000FF;
    box.Memo = QStringList{QStringLiteral("[Promosso]")};
    base.Memo = box.Memo;
    // Style 1, then the colour 0x0000FF as a little-endian 32-bit number: FF 00 00 00. The memo
    // belongs to the parent's record, which is why it was copied to `base` first and does not show
    // up here.
    EXPECT_EQ(Tail(box, base), Hex("01 FF 00 00 00"));
    const QByteArray bytes = Written([&](QIODevice& s) { box.SaveToStream(s); });
    auto back = ReadBack<TfrCheckBoxView>(bytes);
    EXPECT_EQ(back->CheckStyle, csCheck);
    EXPECT_EQ(back->CheckColor, 0x0000FF);
    EXPECT_EQ(back->Memo, box.Memo);

    // Version 23 has neither style nor colour: the record ends with the base and the defaults stay.
    const QByteArray old = Bytes(23).base(QStringLiteral("Check1"), {QStringLiteral("[Promosso]")});
    // ReadBack also proves that the reader does not ask for the five bytes of style and colour,
    // since the position must end exactly behind the base record.
    auto fromOld = ReadBack<TfrCheckBoxView>(old, 23);
    EXPECT_EQ(fromOld->CheckStyle, csCross);
    EXPECT_EQ(fromOld->CheckColor, clBlack);
    EXPECT_EQ(fromOld->Memo, QStringList{QStringLiteral("[Promosso]")});
}

TEST_F(RecordsTest, ShapeKindsAfterTheBaseRecord)
{
    // The six kinds are numbered 0 to 5 without gaps, and the whole addition of a shape to its
    // parent's record is one byte with that number.
    for (int kind = skRectangle; kind <= skDiagonal2; ++kind) {
        TfrShapeView shape;
        shape.ShapeKind = static_cast<quint8>(kind);
        struct Base : TfrView {
            void Draw(TCanvas&) override {}
        } base;
        EXPECT_EQ(Tail(shape, base), QByteArray(1, static_cast<char>(kind)));
        const QByteArray bytes = Written([&](QIODevice& s) { shape.SaveToStream(s); });
        EXPECT_EQ(ReadBack<TfrShapeView>(bytes)->ShapeKind, kind);
    }
    // The kind is read in every version.
    const QByteArray old = Bytes(22).base(QString(), {}).u8(3);
    EXPECT_EQ(ReadBack<TfrShapeView>(old, 22)->ShapeKind, skTriangle);
}

TEST_F(RecordsTest, RoundRectFourteenBytesAfterTheTextRecord)
{
    TfrRoundRectView rr;
    EXPECT_EQ(rr.FrameTyp, 255);
    EXPECT_EQ(rr.BaseName, QStringLiteral("RoundRect"));
    TfrMemoView memo;
    memo.FrameTyp = 255;
    // Fourteen bytes: shadow colour 0x808080, shadow width 6, one byte for the drawn frame, one
    // for rounding, and round size 10. The reference object is a text object here, because the
    // rectangle's record continues that of a memo, and its frame type must be 255 as well.
    EXPECT_EQ(Tail(rr, memo), Hex("80 80 80 00 06 00 00 00 01 01 0A 00 00 00"));

    rr.SetProperty(QStringLiteral("Gradient"), QVariant(true));
    rr.SetProperty(QStringLiteral("Style"), QVariant(gsElliptic));
    rr.SetProperty(QStringLiteral("BeginColor"), QVariant(0x123456));
    rr.Memo = QStringList{QStringLiteral("Scheda")};
    memo.Memo = rr.Memo;
    // A gradient has no fields of its own in the record. The begin colour 0x123456 takes the place
    // of the shadow colour, the width holds the mark -99 (9D FF FF FF), and the round size holds
    // the style, 2 for gsElliptic.
    EXPECT_EQ(Tail(rr, memo), Hex("56 34 12 00 9D FF FF FF 01 01 02 00 00 00"));
    const QByteArray bytes = Written([&](QIODevice& s) { rr.SaveToStream(s); });
    auto back = ReadBack<TfrRoundRectView>(bytes);
    EXPECT_TRUE(back->IsGradient());
    EXPECT_EQ(back->RoundSize, gsElliptic);
    EXPECT_EQ(back->ShadowColor, 0x123456);
    EXPECT_EQ(back->Memo, rr.Memo);
}

TEST_F(RecordsTest, BarcodeBlockDefaultsAndTheOlderMarker)
{
    TfrBarCodeView bar;
    EXPECT_EQ(bar.Memo, QStringList{QStringLiteral("12345678")});
    EXPECT_EQ(bar.BaseName, QStringLiteral("Bar"));
    struct Base : TfrView {
        void Draw(TCanvas&) override {}
    } base;
    base.Memo = bar.Memo;
    // The block has 24 bytes: four single bytes, of which the first is CheckSum, the second
    // ShowText and the fourth BarType, then the marker 2 as a 32-bit number, the zoom 1.0 as a
    // double (ending in F0 3F) and the angle 0 as a double.
    EXPECT_EQ(Tail(bar, base), Hex("01 01 00 03 02 00 00 00 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 00 00"));

    bar.BarType = bcCodeEAN13;
    bar.ShowText = false;
    bar.Zoom = 2;
    bar.Angle = 90;
    const QByteArray bytes = Written([&](QIODevice& s) { bar.SaveToStream(s); });
    auto back = ReadBack<TfrBarCodeView>(bytes);
    EXPECT_EQ(back->BarType, bcCodeEAN13);
    EXPECT_FALSE(back->ShowText);
    EXPECT_DOUBLE_EQ(back->Zoom, 2);
    EXPECT_DOUBLE_EQ(back->Angle, 90);
    EXPECT_EQ(back->Marker, 2);

    // Marker 1: the zoom was stored doubled.
    QByteArray older = bytes;
    // The marker sits 20 bytes before the end: 4 for itself and 8 each for the zoom and the angle
    // behind it. Only these four bytes change, so the stored zoom is still 2.
    older.replace(older.size() - 20, 4, Hex("01 00 00 00"));
    auto fromOlder = ReadBack<TfrBarCodeView>(older);
    // With marker 1 the stored 2 is halved to 1. The object then carries marker 2, and saving
    // writes that marker along with the halved zoom, otherwise each further load would halve the
    // zoom again.
    EXPECT_DOUBLE_EQ(fromOlder->Zoom, 1);
    EXPECT_EQ(fromOlder->Marker, 2);
    const QByteArray again = Written([&](QIODevice& s) { fromOlder->SaveToStream(s); });
    EXPECT_EQ(again.mid(again.size() - 20, 4), Hex("02 00 00 00"));

    // A short block is a read error, not a half-read object.
    EXPECT_THROW(ReadBack<TfrBarCodeView>(bytes.left(bytes.size() - 3)), EReadError);
}

TEST_F(RecordsTest, TemplateWithEveryKindSavesTheSameBytesAfterLoading)
{
    // Fills a report with one band and 18 add-in objects, each kind in several settings. The
    // objects are created with new and handed to the page, and nothing here deletes them.
    auto fill = [](TfrReport& r) {
        frActiveReport = &r;
        TfrPage* page = r.Pages.Add();
        page->Name = QStringLiteral("Page1");
        auto* band = new TfrBandView;
        band->Name = QStringLiteral("MasterData1");
        band->SetBandType(frbtMasterData);
        band->SetBounds(0, 100, 700, 300);
        page->Add(band);
        int x = 10;
        for (int kind = skRectangle; kind <= skDiagonal2; ++kind) {
            auto* shape = new TfrShapeView;
            shape->Name = QStringLiteral("Shape%1").arg(kind + 1);
            shape->ShapeKind = static_cast<quint8>(kind);
            shape->FillColor = kind % 2 ? 0x00FFFF : frNoColor;
            shape->SetBounds(x, 110, 40, 20);
            page->Add(shape);
            x += 50;
        }
        auto* box = new TfrCheckBoxView;
        box->Name = QStringLiteral("Check1");
        box->CheckStyle = csCheck;
        box->CheckColor = clNavy;
        box->Memo = QStringList{QStringLiteral("[Promosso]")};
        box->SetBounds(10, 140, 16, 16);
        page->Add(box);
        auto* shadow = new TfrRoundRectView;
        shadow->Name = QStringLiteral("RoundRect1");
        shadow->Memo = QStringList{QStringLiteral("Ombra")};
        shadow->SetBounds(40, 140, 120, 40);
        page->Add(shadow);
        // Six gradient rectangles, one for each style. The names go on from RoundRect1, which has
        // a plain shadow, so style 0 becomes RoundRect2 and style 5 RoundRect7, making seven
        // rectangles in all.
        for (int style = 0; style < 6; ++style) {
            auto* rr = new TfrRoundRectView;
            rr->Name = QStringLiteral("RoundRect%1").arg(style + 2);
            rr->SetProperty(QStringLiteral("Gradient"), QVariant(true));
            rr->SetProperty(QStringLiteral("Style"), QVariant(style));
            rr->FillColor = clYellow;
            rr->ShadowColor = clBlue;
            rr->SetBounds(10 + style * 60, 190, 50, 30);
            page->Add(rr);
        }
        // Each bar code gets its own angle, type and zoom from 1 to 4, so a value that slips into
        // a neighbouring object changes the saved bytes.
        const double angles[] = {0, 90, 180, 270};
        for (int i = 0; i < 4; ++i) {
            auto* bar = new TfrBarCodeView;
            bar->Name = QStringLiteral("Bar%1").arg(i + 1);
            bar->BarType = static_cast<quint8>(i == 0 ? bcCodeEAN13 : i == 1 ? bcCode128B : i == 2 ? bcCode39
                                                                                                       : bcCodeUPC_A);
            bar->Memo = QStringList{i == 0 ? QStringLiteral("400638133393") : QStringLiteral("[Codice]")};
            bar->Angle = angles[i];
            bar->Zoom = 1 + i;
            bar->ShowText = i % 2 == 0;
            bar->SetBounds(10 + i * 120, 230, 100, 60);
            page->Add(bar);
        }
    };
    TfrReport first;
    fill(first);
    const QByteArray saved = Written([&](QIODevice& s) { first.SaveTemplateToStream(s); });

    TfrReport second;
    ReadBuffer in(saved);
    second.LoadTemplateFromStream(*in);
    // Loading reports its errors through the message list. The text streamed behind the assertion
    // is evaluated only when it fails, so front() is not called on an empty list.
    ASSERT_TRUE(messages.empty()) << messages.front().text.toStdString();
    ASSERT_EQ(second.Pages.Count(), 1);
    int kinds[4] = {0, 0, 0, 0};
    // The band matches none of the casts and is left out of the counts, which therefore add up to
    // 6 + 1 + 7 + 4 = 18.
    for (TfrView* v : second.Pages[0]->Objects()) {
        if (dynamic_cast<TfrShapeView*>(v))
            ++kinds[0];
        else if (dynamic_cast<TfrCheckBoxView*>(v))
            ++kinds[1];
        else if (dynamic_cast<TfrRoundRectView*>(v))
            ++kinds[2];
        else if (dynamic_cast<TfrBarCodeView*>(v))
            ++kinds[3];
    }
    EXPECT_EQ(kinds[0], 6);
    EXPECT_EQ(kinds[1], 1);
    EXPECT_EQ(kinds[2], 7);
    EXPECT_EQ(kinds[3], 4);
    const QByteArray resaved = Written([&](QIODevice& s) { second.SaveTemplateToStream(s); });
    // Equal bytes mean that no field was lost, changed or reordered by the load, including fields
    // that no test reads by name.
    EXPECT_EQ(resaved, saved);
}

TEST_F(RecordsTest, XmlAttributes)
{
    frActiveReport = report;
    TfrPage* page = report->Pages.Add();
    auto* box = new TfrCheckBoxView;
    box->Name = QStringLiteral("Check1");
    box->CheckStyle = csCheck;
    box->CheckColor = 255;
    box->Memo = QStringList{QStringLiteral("[A] & <B>")};
    page->Add(box);
    auto* empty = new TfrCheckBoxView;
    empty->Name = QStringLiteral("Check2");
    page->Add(empty);
    auto* shape = new TfrShapeView;
    shape->Name = QStringLiteral("Shape1");
    shape->ShapeKind = skEllipse;
    page->Add(shape);
    auto* bar = new TfrBarCodeView;
    bar->Name = QStringLiteral("Bar1");
    bar->BarType = bcCodeEAN13;
    bar->Angle = 90;
    bar->Zoom = 2;
    bar->CheckSum = false;
    page->Add(bar);

    auto xmlOf = [](TfrView& v) {
        return Win1252::Decode(Written([&](QIODevice& s) { v.SaveToXml(s); }));
    };
    const QString b = xmlOf(*box);
    EXPECT_TRUE(b.startsWith(QStringLiteral("<TfrCheckBoxView Name=\"Check1\""))) << b.toStdString();
    // Numbers appear in decimal, so the colour 0xFF is "255", and the characters & and < and >
    // become numeric references. The text is the last attribute of a check box, while the bar code
    // below writes it ahead of its own fields.
    EXPECT_TRUE(b.endsWith(QStringLiteral(" CheckStyle=\"1\" CheckColor=\"255\" Text=\"[A] &#38; &#60;B&#62;\"")))
        << b.toStdString();
    EXPECT_FALSE(b.contains(QStringLiteral("DataSet=")));
    const QString e = xmlOf(*empty);
    // An empty memo leaves out the Text attribute altogether instead of writing an empty one.
    EXPECT_TRUE(e.endsWith(QStringLiteral(" CheckStyle=\"0\" CheckColor=\"0\""))) << e.toStdString();
    EXPECT_TRUE(xmlOf(*shape).endsWith(QStringLiteral(" Shape=\"2\"")));
    const QString x = xmlOf(*bar);
    EXPECT_TRUE(x.endsWith(QStringLiteral(" Text=\"12345678\" BarType=\"14\" CalcCheckSum=\"0\" Rotation=\"90\""
                                          " ShowText=\"1\" Zoom=\"2\"")))
        << x.toStdString();

    // The whole document stays well-formed with the add-ins in it.
    QTemporaryDir dir;
    // The name passed in ends in frf, but the XML lands beside it with the extension fr3, and that
    // is the file opened next.
    report->SaveTemplateAsXml(dir.filePath(QStringLiteral("m.frf")));
    QFile file(dir.filePath(QStringLiteral("m.fr3")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(Win1252::Decode(file.readAll()));
    int found = 0;
    // atEnd also turns true when the reader meets an error, so the loop ends on malformed XML too.
    // The error has to be asked for separately after it.
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement &&
            QStringList({QStringLiteral("TfrCheckBoxView"), QStringLiteral("TfrShapeView"),
                         QStringLiteral("TfrBarCodeView")})
                .contains(reader.name().toString()))
            ++found;
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // Two check boxes, one shape and one bar code.
    EXPECT_EQ(found, 4);
}

TEST_F(RecordsTest, ScriptPropertiesByName)
{
    TfrRoundRectView rr;
    rr.DescribeProperties();
    const TfrPropRec* style = rr.FindProperty(QStringLiteral("Style"));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->EnumNames, QStringList({QStringLiteral("gsVertical"), QStringLiteral("gsHorizontal"),
                                             QStringLiteral("gsElliptic"), QStringLiteral("gsRectangle"),
                                             QStringLiteral("gsHorizCenter"), QStringLiteral("gsVertCenter")}));
    // Names and values are matched by position, and the names are not in numeric order: gsVertical
    // is 1 and gsHorizontal 0, gsHorizCenter 5 and gsVertCenter 4. Reordering one list alone would
    // give scripts the wrong style.
    EXPECT_EQ(style->EnumValues.toList(), QVariantList({1, 0, 2, 3, 5, 4}));

    EXPECT_EQ(rr.GetProperty(QStringLiteral("Style")).toInt(), 0);  // not in gradient mode
    rr.SetProperty(QStringLiteral("GRADIENT"), QVariant(true));
    // Gradient mode is nothing but this width of -99. Code that sets the shadow width directly can
    // therefore switch the mode on or off.
    EXPECT_EQ(rr.GetProperty(QStringLiteral("ShadowWidth")).toInt(), -99);
    EXPECT_TRUE(rr.GetProperty(QStringLiteral("Gradient")).toBool());
    rr.SetProperty(QStringLiteral("style"), QVariant(gsVertCenter));
    EXPECT_EQ(rr.GetProperty(QStringLiteral("STYLE")).toInt(), gsVertCenter);
    rr.SetProperty(QStringLiteral("EndColor"), QVariant(0xFF));
    // The end colour of a gradient is the object's ordinary fill colour, just as the begin colour
    // is its shadow colour.
    EXPECT_EQ(rr.FillColor, 0xFF);
    rr.SetProperty(QStringLiteral("Gradient"), QVariant(false));
    // Leaving gradient mode sets the width to 10. Neither the constructor's 6 nor an earlier width
    // comes back.
    EXPECT_EQ(rr.ShadowWidth, 10);
    EXPECT_FALSE(rr.GetProperty(QStringLiteral("Gradient")).toBool());
    // The text object's own names still answer.
    rr.SetProperty(QStringLiteral("Memo"), QVariant(QStringLiteral("x")));
    EXPECT_EQ(rr.Memo, QStringList{QStringLiteral("x")});

    TfrCheckBoxView box;
    box.SetProperty(QStringLiteral("CheckStyle"), QVariant(1));
    box.SetProperty(QStringLiteral("checkcolor"), QVariant(0xFF00));
    EXPECT_EQ(box.GetProperty(QStringLiteral("CHECKSTYLE")).toInt(), 1);
    EXPECT_EQ(box.GetProperty(QStringLiteral("CheckColor")).toInt(), 0xFF00);
    TfrShapeView shape;
    shape.SetProperty(QStringLiteral("Shape"), QVariant(4));
    EXPECT_EQ(shape.GetProperty(QStringLiteral("SHAPE")).toInt(), 4);

    // The constructors enter their constants for scripts.
    for (const char* name : {"csCheck", "skDiagonal2", "gsHorizCenter"})
        EXPECT_FALSE(VarIsNull(frScriptConstants->GetVariable(QString::fromLatin1(name)))) << name;
    EXPECT_EQ(frScriptConstants->GetVariable(QStringLiteral("skDiagonal2")).toInt(), 5);
    EXPECT_EQ(frScriptConstants->GetVariable(QStringLiteral("gsHorizCenter")).toInt(), 5);
}

TEST_F(RecordsTest, RegisteredUnderTheStoredClassNamesWithHintsAndPictures)
{
    struct Expected {
        const char* cls;
        const char* hint;
    };
    const Expected expected[] = {{"TfrCheckBoxView", "55224"},
                                 {"TfrShapeView", "55226"},
                                 {"TfrRoundRectView", "55344"},
                                 {"TfrBarCodeView", "55338"},
                                 {"TfrChartView", "55225"},
                                 {"TfrOLEView", "55222"},
                                 {"TfrRichView", "55223"},
                                 {"TfrLabelControl", "55450"},
                                 {"TfrEditControl", "55451"},
                                 {"TfrMemoControl", "55452"},
                                 {"TfrButtonControl", "55453"},
                                 {"TfrCheckBoxControl", "55454"},
                                 {"TfrRadioButtonControl", "55455"},
                                 {"TfrListBoxControl", "55456"},
                                 {"TfrComboBoxControl", "55457"},
                                 {"TfrDateEditControl", "55458"}};
    for (const Expected& e : expected) {
        const auto& addIns = frAddIns();
        auto it = std::find_if(addIns.begin(), addIns.end(),
                               [&](const TfrAddInObjectInfo& i) { return i.ClassName == QLatin1String(e.cls); });
        // This must be a fatal check, because the lines below dereference the iterator.
        ASSERT_NE(it, addIns.end()) << e.cls;
        EXPECT_EQ(it->ButtonHint, QLatin1String(e.hint));
        EXPECT_FALSE(it->ButtonBmp.isNull());
        // The factory returns a new object that the caller owns, hence the unique_ptr.
        std::unique_ptr<TfrView> v(frCreateObjectByType(gtAddIn, QLatin1String(e.cls)));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->ClassName(), QLatin1String(e.cls));
    }
    const size_t registered = frAddIns().size();
    frObjectsStart();  // a second start adds nothing
    EXPECT_EQ(frAddIns().size(), registered);
    // None of them adds menu items.
    QList<TfrPopupItem> menu;
    TfrBarCodeView().FillPopupMenu(menu);
    TfrCheckBoxView().FillPopupMenu(menu);
    TfrShapeView().FillPopupMenu(menu);
    EXPECT_TRUE(menu.isEmpty());
}

}  // namespace
