// Prepared pages: records, loading and storing page streams, export, drawing and hit tests, and the ".frp" file
// with its older forms and damaged files.
#include "TemplateFixtures.h"
#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/Shell.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_MemStream.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_Prntr.h"
#include "FakePrinterBackend.h"
#include "platform/data/ClientDataSet.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace {

// An add-in object that records how it was drawn.
class ProbeView : public TfrView {
public:
    // Counting constructions lets a test tell an object that was read anew from one that was still
    // there.
    ProbeView() { ++made; }
    QString ClassName() const override { return QStringLiteral("TfrProbeView"); }
    // An object at full size and without an offset gives "Top 1x1 +0+0"; the word "printing"
    // follows when the object is drawn for a printer.
    void Draw(TCanvas&) override { drawn.append(QStringLiteral("%1 %2x%3 +%4+%5%6").arg(Name).arg(ScaleX).arg(ScaleY)
                                                    .arg(OffsX).arg(OffsY).arg(IsPrinting ? " printing" : "")); }
    // Static, since the probes belong to pages and are gone when a test looks at the result. SetUp
    // empties both members, so nothing carries over between tests.
    static inline QStringList drawn;
    static inline int made = 0;
};

// A report that counts what is handed to the export.
class ExportingReport : public TfrReport {
public:
    QStringList exported;
    // The name is copied and the pointer is not kept, because the object is gone or holds another
    // record once the export is over.
    void ExportObject(TfrView* view) override { exported.append(view->Name); }
};

// A report that writes down every field of each object handed to the export, and every text line the object gives
// the export.
class FieldReport : public TfrReport {
public:
    QStringList seen;
    // Kept apart from the texts: the two runs compared by the tests hand out different numbers,
    // and within the texts these would make equal objects look different.
    QList<int> ids;
    void ExportObject(TfrView* view) override
    {
        seen.append(Fields(*view));
        ids.append(view->ObjectId);
    }
    // A text line starts with two blanks and an object's fields with "class=", so tests can tell
    // the two kinds of entries in seen apart.
    void ExportText(const QRect& r, int x, int y, TfrView* view, int frameTyp, const QString& text, int) override
    {
        seen.append(QStringLiteral("  %1 \"%2\" at %3,%4 in %5,%6 %7x%8 frame %9")
                        .arg(view->Name, text)
                        .arg(x)
                        .arg(y)
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.width())
                        .arg(r.height())
                        .arg(frameTyp));
    }

private:
    static QString Shown(const QStringList& lines)
    {
        // Null lines are made visible and the number of lines is added. Otherwise an empty list, a
        // list with one empty line and one with a null line would all give the same text.
        QStringList shown;
        for (const QString& line : lines)
            shown.append(line.isNull() ? QStringLiteral("<null>") : line);
        return shown.join(u'|') + QStringLiteral(" (%1)").arg(lines.size());
    }
    static QString Rect(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }
    static QString Fields(TfrView& v)
    {
        // The result is one line of name=value pairs separated by blanks. Tests search it for
        // pieces such as " BandAlign=0 ", so the separator is part of what they rely on.
        QStringList f;
        auto add = [&f](const char* name, const QVariant& value) { f.append(QLatin1String(name) + u'=' + value.toString()); };
        add("class", v.ClassName());
        add("DeferredOutput", v.DeferredOutput);
        for (float saved : {v.SaveX, v.SaveY, v.SaveDX, v.SaveDY, v.SaveGapX, v.SaveGapY, v.SaveFrameWidth})
            add("Save", saved);
        add("BaseName", v.BaseName);
        // Pointers are noted as set or not set, since addresses differ between two runs that are
        // otherwise equal.
        add("Canvas", v.Canvas != nullptr);
        add("DRect", Rect(v.DRect));
        add("PreparedMemo", Shown(v.PreparedMemo));
        add("BlobDataSet", !v.BlobDataSet.isNull());
        add("BlobFieldName", v.BlobFieldName);
        add("StreamMode", v.StreamMode);
        add("Name", v.Name);
        add("ObjectType", v.ObjectType);
        add("SubVersion", v.SubVersionMajor * 256 + v.SubVersionMinor);
        add("Selected", v.Selected);
        add("InitialRect", Rect(v.InitialRect));
        add("Scale", QStringLiteral("%1 %2 +%3+%4").arg(v.ScaleX).arg(v.ScaleY).arg(v.OffsX).arg(v.OffsY));
        add("IsPrinting", v.IsPrinting);
        add("Bounds", Rect(QRect(v.Left, v.Top, v.Width, v.Height)));
        add("Flags", v.Flags);
        add("Frame", QStringLiteral("%1 %2 %3 %4").arg(v.FrameTyp).arg(v.FrameWidth).arg(v.FrameColor).arg(v.FrameStyle));
        add("FillColor", v.FillColor);
        add("Format", QStringLiteral("%1 %2").arg(v.FormatCode).arg(v.FormatText));
        add("Visible", v.Visible);
        add("Gaps", QStringLiteral("%1 %2").arg(v.GapX).arg(v.GapY));
        add("Restrictions", v.Restrictions);
        add("Tag", v.Tag);
        add("Memo", Shown(v.Memo));
        add("Script", Shown(v.Script));
        add("ScriptCode", static_cast<int>(v.ScriptCode.size()));
        add("BandAlign", v.BandAlign);
        add("Parent", v.Parent != nullptr);
        add("ParentPage", v.ParentPage != nullptr);
        add("Properties", static_cast<int>(v.PropList().size()));
        // This and the notify list are global state that points at the object. They belong here
        // because an object used again could still be registered from the record before.
        add("Active", frActiveView == &v);
        add("Notified", frNotifyList.contains(&v));
        if (auto* s = dynamic_cast<TfrStretcheable*>(&v))
            add("DrawMode", s->DrawMode);
        // The members from here on exist in text objects alone. For other kinds the cast gives
        // null and the line ends without them.
        if (auto* m = dynamic_cast<TfrMemoView*>(&v)) {
            add("Font", QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                            .arg(m->Font.Name)
                            .arg(m->Font.Height)
                            .arg(m->Font.Style)
                            .arg(m->Font.Color)
                            .arg(m->Font.Charset)
                            .arg(m->Font.Escapement)
                            .arg(m->Font.PixelsPerInch));
            add("LastValue", m->LastValue);
            add("Layout", QStringLiteral("%1 %2 %3 %4 %5 %6")
                              .arg(m->AlreadyWrapped)
                              .arg(m->TextHeight)
                              .arg(m->WritingPrepared)
                              .arg(m->LineAdvance)
                              .arg(m->LinesOutput)
                              .arg(m->ExportMode));
            add("Alignment", m->Alignment);
            add("Highlight", QStringLiteral("%1 %2 %3 %4")
                                 .arg(m->HighlightStyle)
                                 .arg(m->HighlightFontColor)
                                 .arg(m->HighlightFillColor)
                                 .arg(m->HighlightCondition));
            add("Spacing", QStringLiteral("%1 %2").arg(m->LineSpacing).arg(m->CharSpacing));
        }
        return f.join(u' ');
    }
};

// A field report whose export leaves on each object what a real one may: the object active, on the notify list,
// bound to a data set, with compiled script lines and properties.
class LeavingReport : public FieldReport {
public:
    void ExportObject(TfrView* view) override
    {
        // The fields are written down before the object is changed. What shows up in the text can
        // therefore come from an earlier record but not from this call.
        FieldReport::ExportObject(view);
        frActiveView = view;
        frNotifyList.append(view);
        view->BlobDataSet = &dataSet;
        view->ScriptCode.push_back(TfrCodeLine{});
        view->DescribeProperties();
    }
    TClientDataSet dataSet;
};

class EMFPagesTest : public TemplateTest {
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        ProbeView::drawn.clear();
        ProbeView::made = 0;
        // Page streams name an add-in object by its class name, and reading one back needs this
        // registration. It is repeated for each test, as one of them takes it away.
        frRegisterAddInObject(QStringLiteral("TfrProbeView"), [] { return new ProbeView; }, QImage(), QString());
        // The active report and the one being built are the same here. The test of OnBeginPage
        // sets them apart.
        frActiveReport = report;
        frBuildReport = report;
        opened.clear();
        // Paths are written down instead of being handed to the desktop, so no program starts
        // during a test.
        Shell::SetOpener([this](const QString& path) {
            opened.append(path);
            return true;
        });
    }
    void TearDown() override
    {
        // The opener holds a pointer to this fixture, so it is taken out before the fixture goes
        // away.
        Shell::SetOpener({});
        TemplateTest::TearDown();
    }
    TfrEMFPages& Pages() { return *report->EMFPages; }

    // Appends a prepared page of that paper holding the given objects (owned by the page's record afterwards).
    int AddPage(const QList<TfrView*>& objects, int size = 9, int width = 2100, int height = 2970)
    {
        // The arguments are paper code, width, height, bin and orientation. The bin -1 means that
        // none is chosen.
        TfrPage paper(size, width, height, -1, 0);
        Pages().Add(&paper);
        const int index = Pages().Count() - 1;
        Pages()[index].Page = std::make_unique<TfrPage>(size, width, height, -1, 0);
        for (TfrView* v : objects)
            Pages()[index].Page->Add(v);
        // StorePage writes the objects into the record's stream, and the reset after it frees
        // them. A later load has to read the stream, and the pointers passed in must not be used
        // any more.
        Pages().StorePage(index);
        Pages()[index].Page.reset();
        return index;
    }
    static TfrView* Probe(const QString& name, int left, int top, int width, int height)
    {
        auto* v = new ProbeView;
        v->Name = name;
        v->SetBounds(left, top, width, height);
        return v;
    }
    static TfrMemoView* Memo(const QString& name, const QStringList& text, int left = 10, int top = 10)
    {
        // A default size of 120 x 20 at (10, 10). The message about the object far off the page
        // repeats these numbers, so a change here shows there.
        auto* m = new TfrMemoView;
        m->Name = name;
        m->Memo = text;
        m->SetBounds(left, top, 120, 20);
        return m;
    }
    QByteArray SaveFile() { return Written([&](QIODevice& s) { Pages().SaveToStream(s); }); }
    // What the export is handed from a page read by ExportPage, and from the same records each read into an object
    // made for it.
    void ExportByOneAndByNewObjects(int index, FieldReport& reused, FieldReport& fresh)
    {
        // Exported objects go to the active report, so switching it decides which of the two lists
        // is filled.
        frActiveReport = &reused;
        Pages().ExportPage(index);
        frActiveReport = &fresh;
        TfrPage paper(9, 2100, 2970, -1, 0);
        // ExportPage is left to set up its own page. The hand-made loop has to supply an active
        // page for the objects it exports.
        frActivePage = &paper;
        TfrMemStream in(Pages()[index].Stream);
        // The first byte of a page stream is its version. It goes into the global that the readers
        // of the records consult, so it must be set before the first record is read.
        frStreamVersion = frReadStreamByte(in);
        while (in.pos() < in.size()) {
            // A record begins with its type code, and for an add-in object the class name follows.
            // Without taking the name out here, the object would start reading in the wrong place.
            const int type = frReadStreamByte(in);
            const QString className = type == gtAddIn ? frReadStreamString(in) : QString();
            std::unique_ptr<TfrView> view(frCreateObjectByType(type, className));
            // Mode 1 selects the form in which objects are stored on prepared pages. It is set
            // back to 0 before the export, as a loaded page's objects also have it.
            view->StreamMode = 1;
            view->LoadFromStream(in);
            view->StreamMode = 0;
            view->Export();
        }
        // paper is a local object, so the global pointer to it is cleared before the function
        // ends, and the fixture's report becomes the active one again.
        frActivePage = nullptr;
        frActiveReport = report;
    }
    void LoadFile(const QByteArray& bytes)
    {
        ReadBuffer buffer(bytes);
        Pages().LoadFromStream(*buffer);
    }
    QStringList opened;
};

// ---- page records -----------------------------------------------------------------------------------------------------

TEST_F(EMFPagesTest, AddFiresBeginPageOnBothReportsWhenTheyDiffer)
{
    TfrReport composite;
    QStringList fired;
    report->OnBeginPage = [&](int n) { fired.append(QStringLiteral("active %1").arg(n)); };
    composite.OnBeginPage = [&](int n) { fired.append(QStringLiteral("build %1").arg(n)); };
    TfrPage page;
    frPageNo = 3;
    frActiveReport = report;
    frBuildReport = &composite;
    // The active report and the built one differ here, so both events fire, the active report's
    // first and both with page number 3.
    composite.EMFPages->Add(&page);
    frBuildReport = report;
    frPageNo = 4;
    // With the same report in both roles the event fires once, not twice.
    report->EMFPages->Add(&page);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("active 3"), QStringLiteral("build 3"), QStringLiteral("active 4")}));
}

TEST_F(EMFPagesTest, InsertCopiesThePaperOfThePageAndStartsTheStream)
{
    TfrPage a4(9, 2100, 2970, -1, 0);
    a4.LeftMargin = 36;
    a4.BottomMargin = 18;
    a4.UseMargins = false;
    TfrPage a3(8, 2970, 4200, 1, 1);
    // The list is empty, so position 5 is beyond its end and the page is appended. A3 is then put
    // ahead of it at position 0.
    Pages().Insert(5, &a4);  // past the end: appended
    Pages().Insert(0, &a3);
    ASSERT_EQ(Pages().Count(), 2);
    const TfrEMFPage& first = Pages()[0];
    const TfrEMFPage& second = Pages()[1];
    EXPECT_EQ(first.pgSize, 8);
    EXPECT_EQ(first.pgOr, 1);
    EXPECT_EQ(second.pgSize, 9);
    EXPECT_EQ(second.pgWidth, 2100);
    // The page's -1 becomes 0xFFFF in the record, which is -1 as an unsigned 16-bit number.
    EXPECT_EQ(second.pgBin, 0xFFFF);
    EXPECT_EQ(second.LeftMargin, 36);
    EXPECT_EQ(second.BottomMargin, 18);
    EXPECT_FALSE(second.UseMargins);
    EXPECT_EQ(second.PrnInfo.PageWidth, a4.PrnInfo.PageWidth);
    // A new record's stream holds the version byte 25 and nothing else, so objects can be appended
    // to it directly.
    EXPECT_EQ(second.Stream, Hex("19"));
    EXPECT_FALSE(second.Visible);
    // Adding a record creates no page object. That is made when the page is loaded.
    EXPECT_FALSE(second.Page);
    Pages().Delete(0);
    EXPECT_EQ(Pages()[0].pgSize, 9);
    Pages().Clear();
    EXPECT_EQ(Pages().Count(), 0);
}

TEST_F(EMFPagesTest, StoreAndLoadGiveTheSameObjectsBack)
{
    auto* line = new TfrLineView;
    line->Name = QStringLiteral("Line1");
    line->SetBounds(5, 100, 300, 0);
    auto* picture = new TfrPictureView;
    picture->Name = QStringLiteral("Picture1");
    picture->SetBounds(0, 0, 50, 40);
    AddPage({Memo(QStringLiteral("Memo1"), {QStringLiteral("Voto"), QStringLiteral("otto")}), line, picture,
             Probe(QStringLiteral("Probe1"), 1, 2, 3, 4)});
    const QByteArray stream = Pages()[0].Stream;
    // The version byte comes first and the type code of the first object directly after it, with
    // no count of objects anywhere: reading goes on to the end of the stream.
    EXPECT_EQ(stream.at(0), char(25));
    EXPECT_EQ(stream.at(1), char(gtMemo));

    Pages().LoadPage(0);
    TfrPage* page = Pages()[0].Page.get();
    ASSERT_NE(page, nullptr);
    // Loading makes the page the active one, as the objects may look for their page while they are
    // read.
    EXPECT_EQ(frActivePage, page);
    ASSERT_EQ(page->Objects().size(), 4);
    auto* memo = dynamic_cast<TfrMemoView*>(page->Objects()[0]);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Name, QStringLiteral("Memo1"));
    EXPECT_EQ(memo->Memo, (QStringList{QStringLiteral("Voto"), QStringLiteral("otto")}));
    // Loaded objects are back in the normal mode. Left in mode 1, they would later be stored in
    // the form for prepared pages.
    EXPECT_EQ(memo->StreamMode, 0);
    EXPECT_EQ(page->Objects()[1]->Top, 100);
    EXPECT_NE(dynamic_cast<TfrPictureView*>(page->Objects()[2]), nullptr);
    // The class name shows that the object was made by the registered creator and not as some
    // general type.
    EXPECT_EQ(page->Objects()[3]->ClassName(), QStringLiteral("TfrProbeView"));
    EXPECT_EQ(page->Objects()[3]->Height, 4);

    // Loading again keeps the page loaded; storing unchanged objects gives the same bytes.
    Pages().LoadPage(0);
    EXPECT_EQ(Pages()[0].Page.get(), page);
    Pages().StorePage(0);
    // Equal bytes after loading and storing mean that no field is lost or changed on the way.
    EXPECT_EQ(Pages()[0].Stream, stream);
}

TEST_F(EMFPagesTest, AnEmptyPageStreamIsAPageWithoutObjects)
{
    TfrPage paper;
    Pages().Add(&paper);
    // Even the version byte is gone here. Loading must take this as a page without objects, not as
    // a stream cut short.
    Pages()[0].Stream.clear();
    Pages().LoadPage(0);
    ASSERT_TRUE(Pages()[0].Page);
    EXPECT_TRUE(Pages()[0].Page->Objects().isEmpty());
}

TEST_F(EMFPagesTest, ExportPageHandsOverEveryObjectAndKeepsNothing)
{
    ExportingReport exporting;
    frActiveReport = &exporting;
    TfrPage paper;
    // ExportObject is called on the active report, so this report is made active and carries the
    // pages itself.
    exporting.EMFPages->Add(&paper);
    exporting.EMFPages->Pages(0).Page = std::make_unique<TfrPage>();
    exporting.EMFPages->Pages(0).Page->Add(Memo(QStringLiteral("Memo1"), {QStringLiteral("a")}));
    exporting.EMFPages->Pages(0).Page->Add(Probe(QStringLiteral("Probe1"), 0, 0, 5, 5));
    exporting.EMFPages->StorePage(0);
    exporting.EMFPages->Pages(0).Page.reset();
    const int madeBefore = ProbeView::made;
    exporting.EMFPages->ExportPage(0);
    EXPECT_EQ(exporting.exported, (QStringList{QStringLiteral("Memo1"), QStringLiteral("Probe1")}));
    EXPECT_FALSE(exporting.EMFPages->Pages(0).Page);
    // One probe more was made for the one probe record. The objects first put on the page had been
    // counted before.
    EXPECT_EQ(ProbeView::made, madeBefore + 1);
    // The report is a local object, so the active one is set back before it goes.
    frActiveReport = report;
}

TEST_F(EMFPagesTest, ExportReadsTextRecordsInARowAsNewObjectsWould)
{
    // Text objects of other settings in a row, other kinds between them: each is read, after the one before was
    // drawn for the export, into the object that read it.
    auto* a = Memo(QStringLiteral("MemoA"), {QStringLiteral("Totale \u20ac 10"), QStringLiteral("seconda riga")});
    // This object departs from the defaults in nearly each setting, so whatever the next record
    // fails to reset shows up as a difference.
    a->Flags = 1 | flWordWrap | flAutoSize;
    a->Alignment = frtaRight;
    a->Font.Name = QStringLiteral("Times New Roman");
    a->Font.SetSize(14);
    a->Font.Style = fsBold | fsItalic;
    a->Font.Color = clRed;
    a->Font.Charset = 0xCC;
    a->FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
    a->FrameWidth = 2.5f;
    a->FrameStyle = frpsDash;
    a->FrameColor = clBlue;
    a->FillColor = clYellow;
    a->GapX = 5;
    a->GapY = 4;
    a->LineSpacing = 7;
    a->CharSpacing = 3;
    a->BandAlign = baBottom;
    a->Tag = QStringLiteral("http://example.org");
    a->Restrictions = frrfDontMove;
    // Plain objects follow the heavily set one. If any of its settings stayed behind, they would
    // appear on these.
    auto* b = Memo(QStringLiteral("MemoB"), {QStringLiteral("abc")}, 10, 60);
    auto* c = Memo(QStringLiteral("MemoC"), {}, 10, 90);
    auto* line = new TfrLineView;
    line->Name = QStringLiteral("Line1");
    line->SetBounds(10, 120, 200, 0);
    const QString wrapping = QStringLiteral("una riga lunga che va a capo pi\u00f9 volte dentro la sua larghezza");
    // The second line is a null string between real ones, which the field report shows apart from
    // an empty one.
    auto* d = Memo(QStringLiteral("MemoD"), {wrapping, QString(), QStringLiteral("due"), QStringLiteral("tre")}, 10, 130);
    d->Flags = 1 | flWordWrap | flUnderlines;
    d->Alignment = frtaCenter | frtaMiddle;
    d->SetBounds(10, 130, 120, 90);
    auto* e = Memo(QStringLiteral("MemoE"), {wrapping}, 10, 230);
    e->Flags = 1;
    e->Alignment = frtaJustify;
    auto* f = Memo(QStringLiteral("MemoF"), {QString(QChar(0x81)) + QStringLiteral(" controllo"), QStringLiteral("\u0416"), QString()}, 10, 260);
    // The name of the first object again, but with default settings: finding an object by its name
    // must not bring back its old font, frame or tag.
    auto* g = Memo(QStringLiteral("MemoA"), {QStringLiteral("Totale \u20ac 10")}, 10, 300);
    const int index = AddPage({a, b, c, line, d, Probe(QStringLiteral("Probe1"), 0, 0, 5, 5), e, f, g});

    FieldReport reused, fresh;
    ExportByOneAndByNewObjects(index, reused, fresh);
    // The sizes must agree before the entries are compared by index, or the loop could run past
    // the shorter list.
    ASSERT_EQ(reused.seen.size(), fresh.seen.size());
    for (qsizetype i = 0; i < fresh.seen.size(); ++i)
        EXPECT_EQ(reused.seen[i].toStdString(), fresh.seen[i].toStdString());
    // Every record is numbered as a new object, one after another.
    ASSERT_EQ(reused.ids.size(), 9);
    for (qsizetype i = 1; i < reused.ids.size(); ++i)
        EXPECT_EQ(reused.ids[i], reused.ids[i - 1] + 1);
}

TEST_F(EMFPagesTest, ObjectsOfMoreNamesThanAreKeptAreReadAsNewOnesWouldBe)
{
    // More text objects of their own names and settings than the export keeps for reuse, then the same names
    // again in the other order with other texts: every record, taken by an object of its name or by another,
    // exports what an object made for it exports.
    QList<TfrView*> objects;
    const int names = 20;
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < names; ++k) {
            // The second round runs backwards: k = 0 takes name 19 and k = 19 takes name 0. The
            // last names of the first round are thus asked for first, and the oldest ones last.
            const int n = round == 0 ? k : names - 1 - k;
            auto* m = Memo(QStringLiteral("Campo%1").arg(n), {QStringLiteral("valore %1.%2").arg(n).arg(round)}, 10,
                           10 + 25 * (round * names + k));
            // The settings depend on the name's number alone, so both records of a name agree in
            // them and differ in text and place. Number 9, for example, wraps, is aligned right
            // and has a frame, a fill and font size 17.
            m->Flags = (n % 3 == 0) ? 1 | flWordWrap : 1;
            m->Alignment = n % 4 == 1 ? frtaRight : n % 4 == 2 ? frtaCenter | frtaMiddle : frtaLeft;
            if (n % 2) {
                m->FrameTyp = frftLeft | frftBottom;
                m->FillColor = clYellow;
                m->Font.SetSize(8 + n);
            }
            objects.append(m);
        }
    }
    const int index = AddPage(objects);

    FieldReport reused, fresh;
    ExportByOneAndByNewObjects(index, reused, fresh);
    ASSERT_EQ(reused.seen.size(), fresh.seen.size());
    for (qsizetype i = 0; i < fresh.seen.size(); ++i)
        EXPECT_EQ(reused.seen[i].toStdString(), fresh.seen[i].toStdString());
    // Two records for each of the 20 names, so 40 objects handed over, whether they were read into
    // a used object or a new one.
    EXPECT_EQ(reused.ids.size(), 2 * names);
}

TEST_F(EMFPagesTest, ARecordWithoutAFieldGivesTheObjectANewObjectsValue)
{
    // A record of sub-version 1 holds no band alignment: read after one that does, it has a new object's.
    auto* a = Memo(QStringLiteral("MemoA"), {QStringLiteral("a")});
    a->BandAlign = baBottom;
    const int index = AddPage({a});
    TfrMemoView b;
    // This record is written directly and not by StorePage, so the text goes into PreparedMemo and
    // mode 1 is set by hand.
    b.Name = QStringLiteral("MemoB");
    b.PreparedMemo = {QStringLiteral("b")};
    b.StreamMode = 1;
    QByteArray record = Written([&](QIODevice& s) { b.SaveToStream(s); });
    // The record opens with the name: 2 bytes of length, the 5 letters of MemoB and a 0. Byte 8 is
    // therefore the first one after it, the sub-version.
    record[2 + 5 + 1] = 1;                 // sub-version 1.0 ...
    // The band alignment is the byte just ahead of the last 32, so its index is size - 33.
    record.remove(record.size() - 33, 1);  // ... and no band alignment ahead of the 32 bytes of the text part
    // The type code goes ahead of the record, as a page stream has it. The new record follows the
    // one of MemoA, which does carry an alignment.
    Pages()[index].Stream += char(gtMemo) + record;

    FieldReport reused, fresh;
    ExportByOneAndByNewObjects(index, reused, fresh);
    ASSERT_EQ(reused.seen.size(), fresh.seen.size());
    for (qsizetype i = 0; i < fresh.seen.size(); ++i)
        EXPECT_EQ(reused.seen[i].toStdString(), fresh.seen[i].toStdString());
    // The blank ahead of Name keeps the search from matching BaseName, and the one after MemoB
    // ends the value.
    const auto memoB = std::find_if(reused.seen.begin(), reused.seen.end(),
                                 [](const QString& s) { return s.contains(QStringLiteral(" Name=MemoB ")); });
    ASSERT_NE(memoB, reused.seen.end());
    // 0 is what a new object has. The alignment of MemoA, read just before, must not shine
    // through.
    EXPECT_TRUE(memoB->contains(QStringLiteral(" BandAlign=0 "))) << memoB->toStdString();
}

TEST_F(EMFPagesTest, WhatTheExportLeavesOnAnObjectIsGoneForTheNextRecord)
{
    // Text objects of one name and of others, in a row and between other kinds: the export leaves each active, on
    // the notify list, bound and with script lines; the record after it is read as into a new object.
    auto* a = Memo(QStringLiteral("MemoA"), {QStringLiteral("uno")});
    // The same name as the first object and directly after it, the case in which using that object
    // again is most likely.
    auto* b = Memo(QStringLiteral("MemoA"), {QStringLiteral("due"), QStringLiteral("tre")}, 10, 40);
    b->Tag = QStringLiteral("t");
    auto* line = new TfrLineView;
    line->Name = QStringLiteral("Line1");
    line->SetBounds(10, 70, 200, 0);
    auto* c = Memo(QStringLiteral("MemoC"), {}, 10, 90);
    auto* d = Memo(QStringLiteral("MemoA"), {QStringLiteral("quattro")}, 10, 120);
    const int index = AddPage({a, b, line, c, d});

    LeavingReport reused, fresh;
    ExportByOneAndByNewObjects(index, reused, fresh);
    ASSERT_EQ(reused.seen.size(), fresh.seen.size());
    for (qsizetype i = 0; i < fresh.seen.size(); ++i) {
        EXPECT_EQ(reused.seen[i].toStdString(), fresh.seen[i].toStdString());
        if (reused.seen[i].startsWith(QStringLiteral("class="))) {  // an object's fields, not a line it exported
            // The state is written down before the report adds the object to the list, so true
            // could come only from an earlier record.
            EXPECT_TRUE(reused.seen[i].contains(QStringLiteral(" Notified=false "))) << reused.seen[i].toStdString();
        }
    }
    // The report put the objects on these globals and they may be gone by now, so both are emptied
    // for the code that runs next.
    frNotifyList.clear();
    frActiveView = nullptr;
}

// ---- drawing and hit tests --------------------------------------------------------------------------------------------

TEST_F(EMFPagesTest, DrawScalesObjectsAndSkipsThoseOutsideTheClipOnScreenOnly)
{
    // Top covers the heights 10 to 30 and Bottom 900 to 920. The clip used below ends at 200, so
    // it takes in the first and misses the second.
    AddPage({Probe(QStringLiteral("Top"), 10, 10, 100, 20), Probe(QStringLiteral("Bottom"), 10, 900, 100, 20)});
    TfrEMFPage& record = Pages()[0];
    record.Visible = true;
    const int pw = record.PrnInfo.PageWidth;
    const int ph = record.PrnInfo.PageHeight;
    ASSERT_GT(pw, 0);

    // Whole page at 100 % on an image whose clip holds only the top of the page.
    QImage image(pw, ph, QImage::Format_RGB32);
    {
        TCanvas canvas(&image);
        canvas.SetClipRect(QRect(0, 0, pw, 200));
        // The target is as large as the page in its own units, which gives the scale 1.
        Pages().Draw(0, canvas, QRect(0, 0, pw, ph));
    }
    EXPECT_EQ(ProbeView::drawn, QStringList{QStringLiteral("Top 1x1 +0+0")});

    // At 50 % moved by (20, 30): the bottom object lies below the clip too.
    ProbeView::drawn.clear();
    {
        TCanvas canvas(&image);
        canvas.SetClipRect(QRect(0, 0, pw, 200));
        // At half size Bottom starts at 30 + 900 / 2 = 480 and Top at 30 + 10 / 2 = 35, so Top
        // alone lies within the clip of 200.
        Pages().Draw(0, canvas, QRect(20, 30, pw / 2, ph / 2));
    }
    ASSERT_EQ(ProbeView::drawn.size(), 1);
    // The beginning and the end are compared but not the second scale factor, since halving an odd
    // page height drops a fraction.
    EXPECT_TRUE(ProbeView::drawn[0].startsWith(QStringLiteral("Top 0.5")));
    EXPECT_TRUE(ProbeView::drawn[0].endsWith(QStringLiteral("+20+30")));

    // A recording keeps every object.
    ProbeView::drawn.clear();
    TMetafile metafile(QSize(pw, ph));
    {
        TCanvas canvas(&metafile);
        canvas.SetClipRect(QRect(0, 0, pw, 200));
        Pages().Draw(0, canvas, QRect(0, 0, pw, ph));
    }
    EXPECT_EQ(ProbeView::drawn, (QStringList{QStringLiteral("Top 1x1 +0+0"), QStringLiteral("Bottom 1x1 +0+0")}));
    EXPECT_EQ(frOutputMode, 1);
}

// A page as the preview shows it, read back from its file: every text appears in its place, and a bold
// underlined title keeps its underline inside the object (the glyph run's own decoration fell outside it).
TEST_F(EMFPagesTest, APageReadFromItsFileDrawsItsTextsOnScreen)
{
    TfrMemoView* title = Memo(QStringLiteral("Titolo"), {QStringLiteral("Proposte di voto")}, 40, 30);
    title->Font.Name = QStringLiteral("Arial");
    title->Font.SetSize(14);
    title->Font.Style = fsBold | fsUnderline;
    title->SetBounds(40, 30, 300, 30);
    QList<TfrView*> objects{title};
    const char* const rows[] = {"Rossi Mario", "Bianchi Anna", "Verdi Luca"};
    for (int i = 0; i < 3; ++i) {
        TfrMemoView* row = Memo(QStringLiteral("Riga%1").arg(i + 1), {QString::fromLatin1(rows[i])}, 40, 80 + i * 24);
        row->SetBounds(40, 80 + i * 24, 300, 24);
        row->FrameTyp = 15;
        objects.append(row);
    }
    AddPage(objects);
    // The page is saved and read back into the same report, so what is drawn comes from the file
    // and not from the objects made above.
    LoadFile(SaveFile());
    ASSERT_EQ(Pages().Count(), 1);
    TfrEMFPage& record = Pages()[0];
    // Draw paints a record and loads its page only while this flag is set. A record read from a
    // file needs it set first.
    record.Visible = true;
    const int pw = record.PrnInfo.PageWidth;
    const int ph = record.PrnInfo.PageHeight;
    ASSERT_GT(pw, 0);
    QImage image(pw, ph, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);  // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    {
        // The canvas has a block of its own, so painting is over before the pixels are read.
        TCanvas canvas(&image);
        Pages().Draw(0, canvas, QRect(0, 0, pw, ph));
    }
    const QImage top = image.copy(0, 0, 400, 170);
    if (const QString dir = qEnvironmentVariable("TERVALIS_SCREENSHOTS"); !dir.isEmpty())
        top.save(QDir(dir).filePath(QStringLiteral("prepared-page.png")));

    // Counts the pixels that are not pure white. The image was filled with white, so these are
    // what the page drew.
    auto inked = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += image.pixel(x, y) != 0xFFFFFFFF ? 1 : 0;
        return n;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(inked(QRect(44, 84 + i * 24, 200, 16)), 20) << rows[i];
    // The objects end at x = 340. The strip from 360 to 399 would catch text or frames that run
    // out of them.
    EXPECT_EQ(inked(QRect(360, 30, 40, 140)), 0);  // nothing right of the objects

    // The underline: one row of the title runs unbroken under the whole text, across its blanks.
    int left = 340, right = 40, longest = 0;
    // The rows of the title's rectangle are searched for the outermost inked pixels and for the
    // longest unbroken run in a single row.
    for (int y = 30; y < 60; ++y) {
        int run = 0;
        for (int x = 40; x < 340; ++x) {
            const bool ink = image.pixel(x, y) != 0xFFFFFFFF;
            if (ink) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
            // A white pixel starts the count again. The blank between two words breaks a row of
            // letters, so just the underline can give a run as wide as the text.
            run = ink ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    ASSERT_GT(right - left, 100);
    // With ink from 42 to 182, say, the width is 140 and a run of at least 126 pixels is needed.
    // The tenth left over allows for letters that reach past the line's ends.
    EXPECT_GE(longest, (right - left) * 9 / 10);
}

TEST_F(EMFPagesTest, VisibleFlagOffFreesThePageAndOnAgainReloadsIt)
{
    AddPage({Probe(QStringLiteral("P"), 10, 10, 100, 20)});
    QImage image(100, 100, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TfrEMFPage& record = Pages()[0];
    record.Visible = true;
    Pages().Draw(0, canvas, QRect(0, 0, 100, 100));
    ASSERT_TRUE(record.Page);
    // Noted after the first load, so the count at the end tells how many probes the reload made.
    const int made = ProbeView::made;
    record.Visible = false;
    // Clearing the flag alone frees nothing. It is the next Draw that lets the page go, and it
    // paints nothing.
    Pages().Draw(0, canvas, QRect(0, 0, 100, 100));
    EXPECT_FALSE(record.Page);
    record.Visible = true;
    Pages().Draw(0, canvas, QRect(0, 0, 100, 100));
    EXPECT_TRUE(record.Page);
    // The one probe on the page was made again from the stream, which stays in the record when the
    // page is freed.
    EXPECT_EQ(ProbeView::made, made + 1);
    EXPECT_EQ(ProbeView::drawn.size(), 2);
}

TEST_F(EMFPagesTest, APageWithoutMetricsDrawsAndHitsNothing)
{
    AddPage({Probe(QStringLiteral("URL1"), 0, 0, 100, 100)});
    TfrEMFPage& record = Pages()[0];
    record.Visible = true;
    // Without margins the objects are scaled by the printer's page size, which is empty here, so
    // the size has to be tested before anything is divided by it.
    record.UseMargins = false;
    record.PrnInfo = TfrPageMetrics{};
    QImage image(100, 100, QImage::Format_RGB32);
    TCanvas canvas(&image);
    Pages().Draw(0, canvas, QRect(0, 0, 100, 100));
    EXPECT_TRUE(ProbeView::drawn.isEmpty());
    QString text;
    int cursor = 0;
    EXPECT_FALSE(Pages().HitTest(0, QPoint(5, 5), text, cursor, false));
    record.UseMargins = true;
    // The probe covers the point and its name begins with URL, so it would answer on a page that
    // has metrics. The cursor keeps its 0 as well.
    EXPECT_FALSE(Pages().HitTest(0, QPoint(5, 5), text, cursor, false));
    EXPECT_EQ(cursor, 0);
}

TEST_F(EMFPagesTest, HitTestWithAndWithoutMargins)
{
    // Over is added last and so lies on top of Under, which covers 100 to 300 across and 100 to
    // 200 down.
    AddPage({Probe(QStringLiteral("Under"), 100, 100, 200, 100), Probe(QStringLiteral("Over"), 150, 150, 50, 50)});
    TfrEMFPage& record = Pages()[0];
    QList<TfrView*> clicked;
    report->OnObjectClick = [&](TfrView* v) { clicked.append(v); };
    QString text;
    int cursor = 0;

    // With margins: page units as they are; the topmost object takes the point, and only it.
    record.UseMargins = true;
    EXPECT_TRUE(Pages().HitTest(0, QPoint(160, 160), text, cursor, true));
    // Both objects hold the point (160, 160), and a single click arrives. The search runs from the
    // top and ends at the first hit.
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0]->Name, QStringLiteral("Over"));
    EXPECT_TRUE(Pages().HitTest(0, QPoint(110, 110), text, cursor, true));
    EXPECT_EQ(clicked[1]->Name, QStringLiteral("Under"));
    EXPECT_FALSE(Pages().HitTest(0, QPoint(99, 110), text, cursor, true));  // right and bottom edges are outside
    // Under is 200 wide from 100, so its last column is 299 and the point at 300 misses it. The
    // point at 99 above is one short of the left edge.
    EXPECT_FALSE(Pages().HitTest(0, QPoint(300, 110), text, cursor, true));

    // Without margins: objects are mapped into the printable area between the margins.
    record.UseMargins = false;
    record.LeftMargin = 0;
    record.RightMargin = 0;
    record.TopMargin = 0;
    record.BottomMargin = 0;
    // The scale is 800 / 1000 = 0.8 and the printable area starts at (50, 60). The left edge of
    // Under goes to 50 + 100 * 0.8 = 130, its top to 60 + 80 = 140, its right edge to 50 + 240 =
    // 290.
    record.PrnInfo.PageWidth = 1000;
    record.PrnInfo.PageHeight = 1000;
    record.PrnInfo.PrintWidth = 800;
    record.PrnInfo.PrintHeight = 800;
    record.PrnInfo.OffsetX = 50;
    record.PrnInfo.OffsetY = 60;
    // "Under" becomes (130, 140) - (290, 220).
    clicked.clear();
    EXPECT_TRUE(Pages().HitTest(0, QPoint(135, 145), text, cursor, true));
    // This point lay on Under with margins in use. Mapped, the object starts at 130, so 110 misses
    // it.
    EXPECT_FALSE(Pages().HitTest(0, QPoint(110, 110), text, cursor, true));
    record.LeftMargin = 100;  // (230, 140) - (370, 220), narrower by the margin's share
    // The object now starts at 230 and is 140 wide instead of 160, so the point that was hit
    // before lies to its left.
    EXPECT_FALSE(Pages().HitTest(0, QPoint(135, 145), text, cursor, true));
    EXPECT_TRUE(Pages().HitTest(0, QPoint(235, 145), text, cursor, true));
    EXPECT_EQ(clicked.size(), 2);

    // No event handler and no URL object: nothing answers.
    report->OnObjectClick = nullptr;
    EXPECT_FALSE(Pages().HitTest(0, QPoint(235, 145), text, cursor, true));
}

TEST_F(EMFPagesTest, UrlObjectsOpenTheirTargetOrGiveTheTagBack)
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("pagella.pdf"));
    const QString program = dir.filePath(QStringLiteral("run.sh"));
    const QString wine = dir.filePath(QStringLiteral("setup.exe"));
    for (const QString& path : {document, program, wine}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The program differs from the document by its permission to be executed as well as by its
    // ending.
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    // text and cursor are what HitTest must give back, and opened is the path the opener must
    // receive, empty when it must not be called.
    struct Case {
        QString tag;
        bool click;
        QString text;
        int cursor;
        QString opened;
    } cases[] = {
        {QStringLiteral("https://www.scuola.it/pagelle"), true, QString(), 0,
         QStringLiteral("https://www.scuola.it/pagelle")},
        {QStringLiteral("http://example.org"), true, QString(), 0, QStringLiteral("http://example.org")},
        {document, true, QString(), 0, document},
        {QStringLiteral("file://") + document, true, QString(), 0, document},
        {program, true, QString(), 0, QString()},
        {wine, true, QString(), 0, QString()},
        {QStringLiteral("/bin/sh"), true, QString(), 0, QString()},
        {QStringLiteral("ftp://server/x"), true, QString(), 0, QString()},
        {QStringLiteral("javascript:alert(1)"), true, QString(), 0, QString()},
        {dir.filePath(QStringLiteral("missing.pdf")), true, QString(), 0, QString()},
        {QStringLiteral("segreteria@scuola.it"), true, QStringLiteral("segreteria@scuola.it"), 0, QString()},
        {QStringLiteral("https://www.scuola.it"), false, QStringLiteral("https://www.scuola.it"), frHandCursor,
         QString()},
    };
    // Web addresses and an existing document reach the opener, the latter without its file prefix.
    // Executable files, other schemes and a file that does not exist do not. A mail address is
    // given back as text for the caller.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.toStdString());
        Pages().Clear();
        TfrView* url = Probe(QStringLiteral("URLPagella"), 0, 0, 100, 100);
        url->Tag = c.tag;
        AddPage({url});
        Pages()[0].UseMargins = true;
        opened.clear();
        // The text starts with a value of its own, to show that HitTest clears it where it has
        // nothing to give back.
        QString text = QStringLiteral("old");
        int cursor = 0;
        // The answer is true in each of these cases, also when nothing is opened: it says that a
        // URL object was hit, not that its target was accepted.
        EXPECT_TRUE(Pages().HitTest(0, QPoint(5, 5), text, cursor, c.click));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(cursor, c.cursor);
        EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
    }

    // An object whose name does not begin with URL answers only through the mouse-over event.
    Pages().Clear();
    TfrView* plain = Probe(QStringLiteral("Link"), 0, 0, 100, 100);
    // The tag is a web address, but the name decides: this object is not treated as a link.
    plain->Tag = QStringLiteral("http://example.org");
    AddPage({plain});
    Pages()[0].UseMargins = true;
    QString text;
    int cursor = 0;
    EXPECT_FALSE(Pages().HitTest(0, QPoint(5, 5), text, cursor, false));
    report->OnMouseOverObject = [](TfrView*, int& c) { c = 7; };
    // The handler's cursor counts as an answer. The text stays empty, since the tag is given back
    // for URL objects.
    EXPECT_TRUE(Pages().HitTest(0, QPoint(5, 5), text, cursor, false));
    EXPECT_EQ(cursor, 7);
    EXPECT_TRUE(text.isEmpty());
}

// ---- the prepared-report file -----------------------------------------------------------------------------------------

TEST_F(EMFPagesTest, FileWithoutPagesByteForByte)
{
    // 88 is 58 in hexadecimal, the last byte of the file.
    report->ReportGeneratorVersion = 88;
    // version, flag, printer name (16-bit length, bytes, 0), count 0, generator version.
    EXPECT_EQ(SaveFile(), Hex("19 00  1200 5374616d70616e7465207669727475616c65 00  00000000  58"));
    LoadFile(SaveFile());
    EXPECT_EQ(Pages().Count(), 0);
}

TEST_F(EMFPagesTest, FileWithOneA4PageWithoutObjectsByteForByte)
{
    TfrPage a4(9, 2100, 2970, -1, 0);
    Pages().Add(&a4);
    // The header takes 2 + 2 + 18 + 1 + 4 = 27 bytes. The head of the block takes 36 and its
    // stream 1, so the next block would start at 27 + 37 = 64, which is 40 in hexadecimal.
    // 34080000 is 2100 and 9a0b0000 is 2970.
    EXPECT_EQ(SaveFile(), Hex("19 00  1200 5374616d70616e7465207669727475616c65 00  01000000"
                              // the block at 27: next block at 64, A4, 2100 x 2970, portrait, bin 0xFFFF,
                              // margins used, four margins 0, then the page stream (version byte alone)
                              "40000000 0900 34080000 9a0b0000 00 ffff0000 01 00000000 00000000 00000000 00000000 19"
                              "58"));
}

TEST_F(EMFPagesTest, RoundTripKeepsPaperBinsMarginsAndObjects)
{
    auto backend = MakeOffice();
    frPrinter->AttachPrinter(std::move(backend));
    // The second printer is chosen before saving, so that its name goes into the file.
    frPrinter->SetPrinterIndex(1);
    AddPage({Memo(QStringLiteral("Memo1"), {QStringLiteral("uno")})});
    TfrPage landscape(8, 2970, 4200, 1, 1);
    landscape.UseMargins = false;
    landscape.LeftMargin = 11;
    landscape.TopMargin = 22;
    landscape.RightMargin = 33;
    landscape.BottomMargin = 44;
    // Added without objects, but with a bin, orientation 1 and four different margins, so that two
    // fields exchanged on reading would be noticed.
    Pages().Add(&landscape);
    AddPage({}, 256, 1500, 1000);
    report->ReportGeneratorVersion = 77;
    const QByteArray file = SaveFile();

    // The count equals the blocks, and every block points at the next one (the last at the generator byte).
    ReadBuffer buffer(file);
    // Skips the version byte and the flag. The printer name and the count follow, and after them
    // the first block.
    buffer->seek(2);
    frReadStreamString(*buffer);
    ASSERT_EQ(frReadStreamInteger(*buffer), 3);
    qint64 next = buffer->pos();
    for (int i = 0; i < 3; ++i) {
        buffer->seek(next);
        next = frReadStreamInteger(*buffer);
    }
    // The last pointer leads to the byte of the generator version, which closes the file.
    EXPECT_EQ(next, file.size() - 1);

    // The other printer is chosen before loading. That index 1 is current afterwards shows that
    // the load found the printer by its stored name.
    frPrinter->SetPrinterIndex(0);
    TfrReport other;
    other.EMFPages->LoadFromStream(*ReadBuffer(file));
    EXPECT_EQ(other.PrinterName, QStringLiteral("Plotter"));
    EXPECT_EQ(frPrinter->PrinterIndex, 1);
    EXPECT_EQ(other.ReportGeneratorVersion, 77);
    ASSERT_EQ(other.EMFPages->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TfrEMFPage& a = Pages()[i];
        const TfrEMFPage& b = other.EMFPages->Pages(i);
        EXPECT_EQ(b.pgSize, a.pgSize);
        EXPECT_EQ(b.pgWidth, a.pgWidth);
        EXPECT_EQ(b.pgHeight, a.pgHeight);
        EXPECT_EQ(b.pgOr, a.pgOr);
        EXPECT_EQ(b.pgBin, a.pgBin);
        EXPECT_EQ(b.UseMargins, a.UseMargins);
        EXPECT_EQ(b.LeftMargin, a.LeftMargin);
        EXPECT_EQ(b.TopMargin, a.TopMargin);
        EXPECT_EQ(b.RightMargin, a.RightMargin);
        EXPECT_EQ(b.BottomMargin, a.BottomMargin);
        EXPECT_EQ(b.Stream, a.Stream);
        // The metrics are not part of the block. They must be worked out from the paper on
        // loading, or the page could not be drawn.
        EXPECT_GT(b.PrnInfo.PageWidth, 0);
    }
    EXPECT_EQ(other.EMFPages->Pages(1).pgBin, 1);
    EXPECT_EQ(other.EMFPages->Pages(1).BottomMargin, 44);
}

TEST_F(EMFPagesTest, FileWithoutVersionByteHasNoBinsNorMargins)
{
    // Flag 0 first; blocks of paper code, width, height, orientation and the use-margins flag only.
    QByteArray file = Hex("00  0300 4c6173 00  02000000");
    // A block head of this form is 4 + 2 + 4 + 4 + 1 + 1 = 16 bytes. The pointer counts from the
    // start of the file, so blocks have to be appended in order. The first stands at 11 with 1
    // byte of data and points to 28.
    auto block = [&](int size, int width, int height, int orientation, bool margins, const QByteArray& data) {
        const qint64 at = file.size();
        QByteArray b = Written([&](QIODevice& s) {
            frWriteStreamInteger(s, static_cast<qint32>(at + 16 + data.size()));
            frWriteStreamWord(s, static_cast<quint16>(size));
            frWriteStreamInteger(s, width);
            frWriteStreamInteger(s, height);
            frWriteStreamByte(s, static_cast<quint8>(orientation));
            frWriteStreamByte(s, margins ? 1 : 0);
            frWriteStreamBytes(s, data);
        });
        file += b;
    };
    block(9, 2100, 2970, 0, true, Hex("19"));
    // A block without any data, not even the version byte, is a page without objects.
    block(256, 1000, 500, 1, false, QByteArray());
    file += Hex("42");
    LoadFile(file);
    ASSERT_EQ(Pages().Count(), 2);
    EXPECT_EQ(Pages()[0].pgSize, 9);
    // With no bin in the file the record gets -1, not the 0xFFFF that the current form stores for
    // a page without a bin.
    EXPECT_EQ(Pages()[0].pgBin, -1);
    EXPECT_TRUE(Pages()[0].UseMargins);
    EXPECT_EQ(Pages()[1].pgSize, 256);
    EXPECT_EQ(Pages()[1].pgWidth, 1000);
    EXPECT_EQ(Pages()[1].pgOr, 1);
    EXPECT_EQ(Pages()[1].LeftMargin, 0);
    EXPECT_EQ(Pages()[1].pgBin, -1);
    EXPECT_EQ(report->PrinterName, QStringLiteral("Las"));
    EXPECT_EQ(report->ReportGeneratorVersion, 0x42);
}

TEST_F(EMFPagesTest, PictureFormBecomesOneFullPagePicture)
{
    const QByteArray picture = Hex("01000000 6c000000 aabbccdd");  // some metafile bytes, kept as they are
    // The old line list: the printer name, then 0; the page count; the block head and the picture.
    QByteArray file = QByteArray("Laser") + Hex("00") + Hex("01000000");
    // The block starts at 5 + 1 + 4 = 10, and its pointer is 10 + 16 + 12 = 38, the end of the
    // file: this form has no byte for the generator version.
    const qint64 at = file.size();
    file += Written([&](QIODevice& s) {
        frWriteStreamInteger(s, static_cast<qint32>(at + 16 + picture.size()));
        frWriteStreamWord(s, 9);
        frWriteStreamInteger(s, 2100);
        frWriteStreamInteger(s, 2970);
        frWriteStreamByte(s, 0);
        frWriteStreamByte(s, 1);
    });
    file += picture;
    LoadFile(file);
    ASSERT_EQ(Pages().Count(), 1);
    EXPECT_EQ(report->PrinterName, QStringLiteral("Laser"));
    EXPECT_EQ(Pages()[0].pgBin, -1);
    // The page stream is not in the file. It was made while loading, and reading it back shows the
    // single picture in it.
    Pages().LoadPage(0);
    ASSERT_EQ(Pages()[0].Page->Objects().size(), 1);
    auto* view = dynamic_cast<TfrPictureView*>(Pages()[0].Page->Objects()[0]);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Left, 0);
    EXPECT_EQ(view->Top, 0);
    // The picture takes the whole page in its own units, not the paper size of 2100 x 2970 stored
    // in the block.
    EXPECT_EQ(view->Width, Pages()[0].PrnInfo.PageWidth);
    EXPECT_EQ(view->Height, Pages()[0].PrnInfo.PageHeight);
    EXPECT_EQ(view->Picture.Kind(), frikMetafile);
    // The bytes are kept exactly as they were in the file, whether or not they can be drawn.
    EXPECT_EQ(view->Picture.Data(), picture);
    // Drawn as the picture's placeholder, without failing.
    Pages()[0].Visible = true;
    QImage image(200, 300, QImage::Format_RGB32);
    TCanvas canvas(&image);
    Pages().Draw(0, canvas, QRect(0, 0, 200, 300));
}

TEST_F(EMFPagesTest, CompressedFileReadWithTheEnginesCompressorGivesEmptyPages)
{
    AddPage({Memo(QStringLiteral("Memo1"), {QStringLiteral("uno")})});
    QByteArray file = SaveFile();
    file[1] = 1;  // the compressed flag
    TfrReport other;
    other.EMFPages->LoadFromStream(*ReadBuffer(file));
    ASSERT_EQ(other.EMFPages->Count(), 1);
    // The page keeps its paper and loses its objects. An empty stream is valid for LoadPage, as
    // the next lines show.
    EXPECT_TRUE(other.EMFPages->Pages(0).Stream.isEmpty());
    EXPECT_EQ(other.EMFPages->Pages(0).pgSize, 9);
    other.EMFPages->LoadPage(0);
    EXPECT_TRUE(other.EMFPages->Pages(0).Page->Objects().isEmpty());
}

TEST_F(EMFPagesTest, DamagedFilesRaiseTheReadErrorAndChangeNothing)
{
    AddPage({Memo(QStringLiteral("Memo1"), {QStringLiteral("uno")})});
    AddPage({Memo(QStringLiteral("Memo2"), {QStringLiteral("due")})});
    const QByteArray good = SaveFile();
    // Version and flag, the length of the printer name, its 18 bytes, the closing 0 and the count:
    // 27 bytes ahead of the first block. The count itself stands at 27 - 4.
    const int firstBlock = 2 + 2 + 18 + 1 + 4;
    // The first block's pointer is the place of the second, so the test need not know how long the
    // first record is.
    const int secondBlock = qFromLittleEndian<qint32>(good.constData() + firstBlock);
    // Works on a copy and replaces four bytes, so each case has one damaged number in a file that
    // is otherwise good.
    auto patched = [&](int at, qint32 value) {
        QByteArray bytes = good;
        qToLittleEndian(value, bytes.data() + at);
        return bytes;
    };
    // A page stream of the second page whose first object has type code 7.
    QByteArray typeSeven = good;
    // The head of a block is 36 bytes. The version byte of the page stream follows it, and then
    // the type code of the first object.
    typeSeven[secondBlock + 36 + 1] = 7;
    // A page stream cut inside its record (the block shortened and the file closed after it).
    QByteArray shortRecord = good.left(secondBlock + 36 + 5);
    // The pointer of the shortened block is set to the new end, so the blocks still fit together
    // and the damage lies in the record alone.
    qToLittleEndian(static_cast<qint32>(shortRecord.size()), shortRecord.data() + secondBlock);
    shortRecord += Hex("58");
    // An add-in class that is not registered.
    TfrReport addins;
    TfrPage paper;
    addins.EMFPages->Add(&paper);
    addins.EMFPages->Pages(0).Page = std::make_unique<TfrPage>();
    addins.EMFPages->Pages(0).Page->Add(Probe(QStringLiteral("P"), 0, 0, 1, 1));
    addins.EMFPages->StorePage(0);
    addins.EMFPages->Pages(0).Page.reset();
    const QByteArray withAddIn = Written([&](QIODevice& s) { addins.EMFPages->SaveToStream(s); });
    // Objects no page can hold: far away, or spaced beyond any layout. The writer refuses them, so their records
    // are put by hand into the file of one empty page.
    auto withObject = [&](TfrView* view) {
        TfrReport one;
        TfrPage a4;
        one.EMFPages->Add(&a4);
        // The file is written while the page is still empty. After the object is added, saving
        // would raise and there would be no file to work on.
        const QByteArray empty = Written([&](QIODevice& s) { one.EMFPages->SaveToStream(s); });
        one.EMFPages->Pages(0).Page = std::make_unique<TfrPage>();
        one.EMFPages->Pages(0).Page->Add(view);
        one.EMFPages->StorePage(0);
        // The file already holds the version byte of the page stream, so it is cut off here and
        // the records alone are put in.
        return WithRecordsOnPage(empty, 1, one.EMFPages->Pages(0).Stream.mid(1));
    };
    TfrView* far = Memo(QStringLiteral("Lontano"), {QStringLiteral("x")});
    far->Top = -1107296215;
    TfrMemoView* spaced = Memo(QStringLiteral("Spaziato"), {QStringLiteral("x")});
    spaced->LineSpacing = 1 << 30;
    auto* columns = new TfrBandView;
    columns->Name = QStringLiteral("Colonne");
    columns->Columns = 0x7FFFFFFF;
    const QByteArray manyColumns = withObject(columns);
    const QByteArray farAway = withObject(far);
    const QByteArray wideSpacing = withObject(spaced);
    TfrMemoView* framed = Memo(QStringLiteral("Cornice"), {QStringLiteral("x")});
    framed->FrameTyp = 15;
    framed->FrameStyle = frpsDash;
    framed->FrameWidth = 250000.5f;
    const QByteArray wideFrame = withObject(framed);

    // mentions is a piece of the expected message: the page number, the object's name or the class
    // that is not known.
    struct Case {
        const char* what;
        QByteArray file;
        const char* mentions;
        bool unregisterProbe = false;
    } cases[] = {
        {"next block before the block's head", patched(firstBlock, firstBlock + 10), "pagina 1"},
        {"next block pointing back at itself", patched(firstBlock, firstBlock), "pagina 1"},
        {"next block past the end", patched(firstBlock, good.size() + 100), "pagina 1"},
        {"negative next block", patched(firstBlock, -5), "pagina 1"},
        {"count above the blocks", patched(firstBlock - 4, 3), "pagina 3"},
        {"huge count", patched(firstBlock - 4, 0x7FFFFFFF), "pagina 3"},
        {"negative count", patched(firstBlock - 4, -1), "numero di pagine"},
        {"type code 7", typeSeven, "pagina 2"},
        {"short record", shortRecord, "pagina 2"},
        {"missing trailing byte", good.left(good.size() - 1), ""},
        {"paper beyond any size", patched(firstBlock + 6, 0x7FFFFFF0), "pagina 1"},
        {"margin beyond any page", patched(firstBlock + 20, -0x7FFFFFF0), "pagina 1"},
        {"object far off the page", farAway, "Lontano"},
        {"band of endless columns", manyColumns, "Colonne"},
        {"line spacing beyond any layout", wideSpacing, "Spaziato"},
        {"frame wider than any paper", wideFrame, "Cornice"},
        {"missing add-in class", withAddIn, "TfrProbeView", true},
    };
    // The paper's width stands at byte 6 of a block, after the pointer and the paper code, and the
    // left margin at byte 20. A count of 3 or more with two blocks present is noticed at page 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This case is the last in the table, since the class stays unregistered for the rest of
        // the test. SetUp registers it again for the next one.
        if (c.unregisterProbe)
            frUnregisterAddInObject(QStringLiteral("TfrProbeView"));
        TfrReport target;
        // The target has a page, a generator version and a printer name of its own, all different
        // from what the files hold.
        TfrPage kept(8, 2970, 4200, -1, 1);
        target.EMFPages->Add(&kept);
        target.ReportGeneratorVersion = 12;
        target.PrinterName = QStringLiteral("Mia");
        try {
            target.EMFPages->LoadFromStream(*ReadBuffer(c.file));
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            // The file without its last byte has an empty text here, which any message contains,
            // so for that case the type of the error is what counts.
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.mentions))) << e.Message().toStdString();
        }
        // Loading is all or nothing: the old pages, version and printer name stay until the whole
        // file has been read and checked.
        ASSERT_EQ(target.EMFPages->Count(), 1);
        EXPECT_EQ(target.EMFPages->Pages(0).pgSize, 8);
        EXPECT_EQ(target.ReportGeneratorVersion, 12);
        EXPECT_EQ(target.PrinterName, QStringLiteral("Mia"));
    }
}

TEST_F(EMFPagesTest, PreparedReportFilesOnDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("voti.frp"));
    AddPage({Memo(QStringLiteral("Memo1"), {QStringLiteral("uno")})});
    report->SavePreparedReportToFile(path);
    TfrReport other;
    // Set beforehand, so the false below must come from the load. A report read from such a file
    // has prepared pages but not the template to build them again.
    other.CanRebuild = true;
    other.LoadPreparedReportFromFile(path);
    EXPECT_EQ(other.EMFPages->Count(), 1);
    EXPECT_FALSE(other.CanRebuild);
    EXPECT_THROW(other.LoadPreparedReportFromFile(dir.filePath(QStringLiteral("missing.frp"))), EFOpenError);
    // A folder in the way: the file cannot be written.
    EXPECT_THROW(report->SavePreparedReportToFile(dir.path()), EFCreateError);
}

// A prepared report whose page its reader would refuse (paper or margins beyond any size, an object no page can
// hold) is not saved: one sentence names the page and what is wrong, nothing reaches the stream and the file on
// disk keeps its bytes. At the limits themselves the file is written and read back.
TEST_F(EMFPagesTest, WhatTheReaderRefusesIsNotSaved)
{
    // arrange spoils the report after a good first page has been added, and message is the whole
    // sentence the writer must raise.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString message;  // empty: saved and read back
    };
    const Case cases[] = {
        {"paper beyond any size", [this] { Pages()[0].pgWidth = frMaxCoordinate + 1; },
         QStringLiteral("Impossibile salvare il report preparato: pagina 1, carta di 1048577 x 2970 fuori misura.")},
        {"a margin beyond any page", [this] { Pages()[0].BottomMargin = -frMaxCoordinate - 1; },
         QStringLiteral("Impossibile salvare il report preparato: pagina 1, margini fuori misura.")},
        {"an object far off the second page",
         [this] {
             // The limit frMaxCoordinate is 1048576, and one step beyond it gives the -1048577 in
             // the message. The object goes on a page of its own, hence page 2.
             TfrView* far = Memo(QStringLiteral("Lontano"), {QStringLiteral("x")});
             far->Top = -frMaxCoordinate - 1;
             AddPage({far});
         },
         QStringLiteral("Impossibile salvare il report preparato: pagina 2, oggetto \"Lontano\" con posizione o "
                        "dimensioni fuori misura (10, -1048577, 120, 20) (posizione 1).")},
        {"a frame wider than any paper, as a script may set it",
         [this] {
             TfrMemoView* framed = Memo(QStringLiteral("Cornice"), {QStringLiteral("x")});
             // The value is set through the property, the way a script does it, and not by writing
             // the member.
             framed->SetProperty(QStringLiteral("FrameWidth"), 5000);
             AddPage({framed});
         },
         QStringLiteral("Impossibile salvare il report preparato: pagina 2, oggetto \"Cornice\" con cornice fuori "
                        "misura (5000) (posizione 1).")},
        {"paper, margins and objects at the limits",
         [this] {
             // The limits themselves are allowed: the paper height, a negative margin, an object's
             // left edge and a frame width of 1000 stand exactly on them.
             Pages()[0].pgHeight = frMaxCoordinate;
             Pages()[0].LeftMargin = -frMaxCoordinate;
             TfrView* edge = Memo(QStringLiteral("Bordo"), {QStringLiteral("x")});
             edge->Left = frMaxCoordinate;
             edge->FrameWidth = 1000;
             AddPage({edge});
         },
         QString()},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("voti.frp"));
    // A file that cannot be opened gives empty bytes, which differ from the old content, so a file
    // that has vanished fails the comparison too.
    auto onDisk = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pages are built anew for each case. Page 1 is the good one with Memo1, and arrange
        // then changes it or adds page 2.
        Pages().Clear();
        AddPage({Memo(QStringLiteral("Memo1"), {QStringLiteral("uno")})});
        c.arrange();
        {
            // The file gets known old content and is closed at the end of this block, before the
            // report writes to the same path.
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("vecchio");
        }
        if (!c.message.isEmpty()) {
            QByteArray written;
            QBuffer stream(&written);
            stream.open(QIODevice::WriteOnly);
            try {
                Pages().SaveToStream(stream);
                ADD_FAILURE() << "written";
            } catch (const EWriteError& e) {
                EXPECT_EQ(e.Message().toStdString(), c.message.toStdString());
            }
            // Nothing may have been written when the error comes, so the pages have to be checked
            // before the first byte, not while they are being written.
            EXPECT_TRUE(written.isEmpty());
            EXPECT_THROW(report->SavePreparedReportToFile(path), EWriteError);
            // The old content is still there, so the check comes before the file is opened for
            // writing, which would empty it.
            EXPECT_EQ(onDisk(), QByteArray("vecchio"));
            continue;
        }
        report->SavePreparedReportToFile(path);
        TfrReport other;
        other.LoadPreparedReportFromFile(path);
        // The case at the limits must also pass the reader, which shows that both sides draw the
        // line at the same values.
        ASSERT_EQ(other.EMFPages->Count(), Pages().Count());
        for (int i = 0; i < Pages().Count(); ++i) {
            EXPECT_EQ(other.EMFPages->Pages(i).pgHeight, Pages()[i].pgHeight);
            EXPECT_EQ(other.EMFPages->Pages(i).LeftMargin, Pages()[i].LeftMargin);
            // Equal streams mean that the object on the edge came through the file without being
            // moved or cut to size.
            EXPECT_EQ(other.EMFPages->Pages(i).Stream, Pages()[i].Stream);
        }
    }
}

}  // namespace
