// What the check box and the barcode write onto a prepared page while a report is built: the evaluated value in
// place of the expression, nothing for an invisible object, and the errors a build sees.
#include "ObjectsFixture.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Utils.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/frBarcod.h"

namespace {

class PreparedTest : public ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        report = std::make_unique<TfrReport>();
        frActiveReport = report.get();
        report->BindParser();
        report->OnGetValue = [this](const QString& name, QVariant& value) {
            const auto it = values.constFind(name.toUpper());
            if (it != values.constEnd())
                value = *it;
            if (name.compare(QLatin1String("Broken"), Qt::CaseInsensitive) == 0)
                throw Exception(QStringLiteral("campo mancante"));
        };
        frOutputMode = 1;
    }
    void TearDown() override
    {
        frActiveReport = nullptr;
        report.reset();
        ObjectsTest::TearDown();
    }

    // Writes the object as a page does and reads it back as the preview does.
    template <typename T>
    std::unique_ptr<T> Prepared(T& view, QByteArray* bytes = nullptr)
    {
        view.StreamMode = 1;
        frStreamVersion = frCurrentStreamVersion;
        const QByteArray written = Written([&](QIODevice& s) { view.WritePrepared(s); });
        if (bytes)
            *bytes = written;
        if (written.isEmpty())
            return nullptr;
        ReadBuffer in(written);
        EXPECT_EQ(frReadStreamByte(*in), gtAddIn);
        EXPECT_EQ(frReadStreamString(*in), view.ClassName());
        auto back = std::make_unique<T>();
        back->StreamMode = 1;
        back->LoadFromStream(*in);
        EXPECT_EQ(in->pos(), written.size());
        return back;
    }

    std::unique_ptr<TfrReport> report;
    QHash<QString, QVariant> values;
};

TEST_F(PreparedTest, CheckBoxWritesTheWholePartOfItsValue)
{
    struct Case {
        QVariant value;
        const char* written;
        bool mark;
    };
    const Case cases[] = {
        {QVariant(true), "-1", true},   {QVariant(false), "0", false},     {QVariant(0), "0", false},
        {QVariant(2.9), "2", true},     {QVariant(-0.5), "0", false},      {QVariant(QStringLiteral("7")), "7", true},
        {QVariant(0.2), "0", false},
    };
    for (const Case& c : cases) {
        values[QStringLiteral("PROMOSSO")] = c.value;
        TfrCheckBoxView box;
        box.Name = QStringLiteral("Check1");
        box.Memo = QStringList{QStringLiteral("[Promosso]")};
        box.CheckStyle = csCheck;
        box.SetBounds(10, 10, 20, 20);
        auto back = Prepared(box);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Memo, QStringList{QLatin1String(c.written)}) << VarToStr(c.value).toStdString();
        EXPECT_EQ(TfrCheckBoxView::IsChecked(back->Memo), c.mark) << VarToStr(c.value).toStdString();
        EXPECT_EQ(back->CheckStyle, csCheck);
        // The template keeps its expression.
        EXPECT_EQ(box.Memo, QStringList{QStringLiteral("[Promosso]")});
    }
}

TEST_F(PreparedTest, CheckBoxInvisibleWritesNothingAndANonNumberFailsTheBuild)
{
    TfrCheckBoxView box;
    box.Memo = QStringList{QStringLiteral("[Promosso]")};
    box.Visible = false;
    values[QStringLiteral("PROMOSSO")] = true;
    QByteArray bytes = "x";
    EXPECT_FALSE(Prepared(box, &bytes));
    EXPECT_TRUE(bytes.isEmpty());

    box.Visible = true;
    values[QStringLiteral("PROMOSSO")] = QStringLiteral("sì");
    EXPECT_THROW(Prepared(box), EVariantTypeCastError);
    // A tag with an expression is expanded for the page and put back afterwards, also after the error.
    box.Tag = QStringLiteral("[Promosso]");
    EXPECT_THROW(Prepared(box), Exception);
    EXPECT_EQ(box.Tag, QStringLiteral("[Promosso]"));
    values[QStringLiteral("PROMOSSO")] = 1;
    auto back = Prepared(box);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Tag, QStringLiteral("1"));
    EXPECT_EQ(box.Tag, QStringLiteral("[Promosso]"));
}

TEST_F(PreparedTest, BarcodeEvaluatesABracketedCode)
{
    values[QStringLiteral("CODE")] = QStringLiteral("400638133393");
    TfrBarCodeView bar;
    bar.BarType = bcCodeEAN13;
    bar.Memo = QStringList{QStringLiteral("[Code]")};
    bar.SetBounds(10, 10, 50, 70);
    auto back = Prepared(bar);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Memo, QStringList{QStringLiteral("400638133393")});
    EXPECT_EQ(back->BarType, bcCodeEAN13);
    // Drawn from the page, the code carries its check digit.
    QImage image = Page(120, 100);
    {
        TCanvas canvas(&image);
        back->Draw(canvas);
    }
    EXPECT_EQ(back->Barcode().Text(), QStringLiteral("4006381333931"));

    // A literal stays as it is; an expression that fails becomes "0"; an invisible barcode writes nothing.
    bar.Memo = QStringList{QStringLiteral("ABC[Code]")};
    EXPECT_EQ(Prepared(bar)->Memo, QStringList{QStringLiteral("ABC[Code]")});
    bar.Memo = QStringList{QStringLiteral("[Broken]")};
    EXPECT_EQ(Prepared(bar)->Memo, QStringList{QStringLiteral("0")});
    bar.Visible = false;
    QByteArray bytes = "x";
    EXPECT_FALSE(Prepared(bar, &bytes));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(PreparedTest, CheckBoxAndBarcodeKeepTheirPlaceInABand)
{
    // Objects of the base kind follow their band's bottom or top when written; these two are written where they
    // stand, tag and before-print step as any other.
    TfrBand band;
    band.y = 300;
    band.dy = 80;
    frActiveBand = &band;
    report->OnBeforePrint = [](QStringList& memo, TfrView* view) {
        memo.append(QStringLiteral("visto ") + view->Name);
    };
    values[QStringLiteral("PROMOSSO")] = 1;
    values[QStringLiteral("CODE")] = QStringLiteral("12345");
    TfrCheckBoxView box;
    box.Name = QStringLiteral("Check1");
    box.Memo = QStringList{QStringLiteral("[Promosso]")};
    TfrBarCodeView bar;
    bar.Name = QStringLiteral("Bar1");
    bar.Memo = QStringList{QStringLiteral("[Code]")};
    for (TfrView* view : {static_cast<TfrView*>(&box), static_cast<TfrView*>(&bar)}) {
        SCOPED_TRACE(view->Name.toStdString());
        for (const int align : {baBottom, baTop}) {
            view->SetBounds(10, 20, 40, 30);
            view->BandAlign = static_cast<quint8>(align);
            view->Tag = QStringLiteral("[Promosso]");
            QByteArray bytes;
            if (view == &box)
                Prepared(box, &bytes);
            else
                Prepared(bar, &bytes);
            ASSERT_FALSE(bytes.isEmpty());
            EXPECT_EQ(view->Top, 20) << align;
            EXPECT_EQ(view->Tag, QStringLiteral("[Promosso]"));
            EXPECT_EQ(view->PreparedMemo.value(1), QStringLiteral("visto ") + view->Name);
        }
    }
    frActiveBand = nullptr;
}

}  // namespace
