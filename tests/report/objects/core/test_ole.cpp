// The OLE object without OLE: the empty record, stored object bytes kept to the end of their frame, the byte 0 of
// prepared pages, the placeholder it draws, and the streams it cannot be read from.
#include "ObjectsFixture.h"

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassStrings.h"
#include "report/engine/core/FR_Utils.h"
#include "report/objects/core/FR_OLE.h"
#include "tests/report/engine/core/BuildFixtures.h"

namespace {

class OleTest : public TemplateTest {
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        frObjectsStart();
    }
    void TearDown() override
    {
        frObjectsStop();
        TemplateTest::TearDown();
    }
    // A template with a text object, an OLE view holding `data` and another text object after it.
    QByteArray Template(int version, const QByteArray& data)
    {
        Bytes b(version);
        b.head().page();
        b.memo(QStringLiteral("Before"), {QStringLiteral("uno")});
        b.u8(10).str(QStringLiteral("TfrOLEView")).u8(0);
        const qsizetype at = version > 23 ? b.mark() : -1;
        b.base(QStringLiteral("Ole1"), {});
        b.u8(data.isEmpty() ? 0 : 1).raw(data);
        if (at >= 0)
            b.patchHere(at);
        b.memo(QStringLiteral("After"), {QStringLiteral("due")});
        b.emptyDictionary();
        return b;
    }
    TfrOLEView* Ole(TfrReport& r)
    {
        for (TfrView* v : r.Pages[0]->Objects())
            if (auto* ole = dynamic_cast<TfrOLEView*>(v))
                return ole;
        return nullptr;
    }
    // Class and text of each object of the first page.
    QStringList Names(TfrReport& r)
    {
        QStringList names;
        for (TfrView* v : r.Pages[0]->Objects())
            names.append(v->ClassName() + u' ' + v->Memo.join(u'|'));
        return names;
    }
};

TEST_F(OleTest, EmptyViewSavesTheByteZeroAndDrawsThePlaceholder)
{
    TfrOLEView ole;
    ole.SetBounds(10, 10, 120, 60);
    const QByteArray common = Written([&](QIODevice& s) { ole.TfrView::SaveToStream(s); });
    const QByteArray record = Written([&](QIODevice& s) { ole.SaveToStream(s); });
    EXPECT_EQ(record, common + QByteArray(1, '\0'));
    EXPECT_EQ(ole.Flags & 1, 1);
    EXPECT_EQ(ole.BaseName, QStringLiteral("Ole"));

    TMetafile picture(QSize(200, 100));
    {
        TCanvas canvas(&picture);
        ole.Draw(canvas);
    }
    QStringList texts;
    int images = 0;
    for (const TMetaRecord& r : picture.Records()) {
        if (r.Kind == TMetaRecordKind::Text) {
            texts.append(r.Text);
            EXPECT_EQ(r.Origin, QPoint(30, 13));
            EXPECT_EQ(r.Font.Size(), 8);
        }
        images += r.Kind == TMetaRecordKind::Image;
    }
    EXPECT_EQ(texts, QStringList{QStringLiteral("[OLE]")});
    EXPECT_EQ(images, 1);

    // STRETCHED is bit 0 of the flags.
    ole.SetProperty(QStringLiteral("Stretched"), false);
    EXPECT_EQ(ole.Flags & 1, 0);
    EXPECT_EQ(ole.GetProperty(QStringLiteral("STRETCHED")), QVariant(false));
}

TEST_F(OleTest, ObjectBytesRunToTheFrameEndAndComeBackUnchanged)
{
    const QByteArray data = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(300, '\x5a') + "\0\xff";
    const QByteArray bytes = Template(25, data);
    Load(*report, bytes);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(Names(*report), (QStringList{"TfrMemoView uno", "TfrOLEView ", "TfrMemoView due"}));
    ASSERT_TRUE(Ole(*report));
    EXPECT_EQ(Ole(*report)->OleData, data);
    const QByteArray saved = Save(*report);
    TfrReport again;
    Load(again, saved);
    EXPECT_EQ(Ole(again)->OleData, data);
    EXPECT_EQ(Save(again), saved);

    // The empty view of an old template reads on.
    Load(*report, Template(22, {}));
    EXPECT_EQ(Names(*report), (QStringList{"TfrMemoView uno", "TfrOLEView ", "TfrMemoView due"}));
    EXPECT_FALSE(Ole(*report)->HasObject());
}

TEST_F(OleTest, DataWithoutAFrameEndRefusesTheTemplate)
{
    for (int version : {22, 23}) {
        messages.clear();
        Load(*report, Template(version, QByteArray("OLE-DATA", 8)));
        ASSERT_EQ(messages.size(), 1u) << version;
        EXPECT_EQ(messages[0].text, frLoadEngineString(55345));
        EXPECT_TRUE(OneEmptyPage(*report)) << version;
    }
}

TEST_F(OleTest, PreparedPagesGetTheByteZeroAndRefuseData)
{
    TfrOLEView ole;
    ole.OleData = QByteArray("object", 6);
    ole.Present = true;
    ole.StreamMode = 1;
    const QByteArray common = Written([&](QIODevice& s) { ole.TfrView::SaveToStream(s); });
    EXPECT_EQ(Written([&](QIODevice& s) { ole.SaveToStream(s); }), common + QByteArray(1, '\0'));

    // A prepared record claiming data is not read past.
    TfrOLEView reader;
    reader.StreamMode = 1;
    ReadBuffer buffer(common + QByteArray("\x01object", 7));
    EXPECT_THROW(reader.LoadFromStream(*buffer), EReadError);
}

TEST_F(OleTest, PreparedReportWithOleDataGivesTheReadErrorOfItsPage)
{
    TfrOLEView ole;
    ole.Name = QStringLiteral("Ole1");
    ole.SetBounds(10, 10, 100, 50);
    ole.StreamMode = 1;
    const QByteArray record = Written([&](QIODevice& s) {
        frWriteStreamByte(s, gtAddIn);
        frWriteStreamString(s, ole.ClassName());
        ole.SaveToStream(s);
    });
    if (report->Pages.Count() == 0)
        report->Pages.Add();
    // The writer refuses a record its reader refuses: the records are put into the file by hand.
    auto preparedWith = [&](const QByteArray& objects) {
        TfrEMFPages pages(report);
        pages.Add(report->Pages[0]);
        pages.Add(report->Pages[0]);
        return WithRecordsOnPage(Written([&](QIODevice& s) { pages.SaveToStream(s); }), 2, objects);
    };
    // Our own page reads back with the empty view.
    {
        TfrEMFPages pages(report);
        ReadBuffer buffer(preparedWith(record));
        pages.LoadFromStream(*buffer);
        pages.LoadPage(1);
        ASSERT_EQ(pages.Pages(1).Page->Objects().size(), 1);
        EXPECT_FALSE(dynamic_cast<TfrOLEView*>(pages.Pages(1).Page->Objects()[0])->HasObject());
    }
    // The same view claiming data: the page is refused with its number.
    QByteArray damaged = record;
    damaged.back() = 1;
    damaged += QByteArray("object bytes");
    TfrEMFPages pages(report);
    ReadBuffer buffer(preparedWith(damaged));
    try {
        pages.LoadFromStream(*buffer);
        FAIL() << "read on";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("pagina 2"))) << e.Message().toStdString();
    }
}

}  // namespace
