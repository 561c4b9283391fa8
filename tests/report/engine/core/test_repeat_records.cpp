// Text objects written again row after row are kept in built pages as short repeats of their last full record.
// Read back they must be the objects the build wrote, in memory, in files and after a page was changed mid-build;
// damaged repeats are refused, and so are repeats where none may be.
#include "BuildFixtures.h"
#include "report/engine/core/FR_ClassLine.h"
#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_RecordStream.h"
#include "report/engine/core/FR_RepeatRecord.h"
#include "report/engine/core/FR_Utils.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// What a page's object shows: enough to tell a wrong template, place or text.
struct RepeatSeen {
    QString name;
    int left = 0;
    int top = 0;
    int width = 0;
    QStringList memo;
    int fontStyle = 0;
    TColor fontColor = 0;
    TColor fill = 0;
    bool operator==(const RepeatSeen&) const = default;
};

void PrintTo(const RepeatSeen& s, std::ostream* os)
{
    *os << s.name.toStdString() << " @" << s.left << ',' << s.top << " w" << s.width << " {"
        << s.memo.join(u'|').toStdString() << "} style " << s.fontStyle << " colour " << s.fontColor << " fill "
        << s.fill;
}

std::vector<std::vector<RepeatSeen>> RepeatPagesSeen(TfrEMFPages& pages)
{
    std::vector<std::vector<RepeatSeen>> all;
    for (int i = 0; i < pages.Count(); ++i) {
        pages.LoadPage(i);
        std::vector<RepeatSeen> page;
        for (TfrView* v : pages.Pages(i).Page->Objects()) {
            RepeatSeen s{v->Name, v->Left, v->Top, v->Width, v->Memo, 0, 0, v->FillColor};
            if (auto* m = dynamic_cast<TfrMemoView*>(v)) {
                s.fontStyle = m->Font.Style;
                s.fontColor = m->Font.Color;
            }
            page.push_back(std::move(s));
        }
        pages.Pages(i).Page.reset();
        all.push_back(std::move(page));
    }
    return all;
}

// The bytes the objects of page `index` write of themselves once loaded; the page is left as it was.
QByteArray RepeatCanonical(TfrEMFPages& pages, int index)
{
    TfrEMFPage& record = pages.Pages(index);
    const QByteArray kept = record.Stream;
    const bool repeats = record.Repeats;
    pages.LoadPage(index);
    pages.StorePage(index);
    const QByteArray canonical = record.Stream;
    record.Stream = kept;
    record.Repeats = repeats;
    record.Page.reset();
    return canonical;
}

QByteArray RepeatSavedFile(TfrEMFPages& pages)
{
    return Written([&](QIODevice& s) { pages.SaveToStream(s); });
}

// Every page as stored equals its objects' own bytes; the saved file reads back as the same objects.
void ExpectStoredInFull(TfrEMFPages& prepared)
{
    for (int i = 0; i < prepared.Count(); ++i)
        EXPECT_EQ(prepared.StoredStream(i), RepeatCanonical(prepared, i)) << "page " << i + 1;
    QByteArray file = RepeatSavedFile(prepared);
    QBuffer in(&file);
    in.open(QIODevice::ReadOnly);
    TfrEMFPages loaded(nullptr);
    loaded.LoadFromStream(in);
    ASSERT_EQ(loaded.Count(), prepared.Count());
    for (int i = 0; i < loaded.Count(); ++i) {
        EXPECT_FALSE(loaded.Pages(i).Repeats);
        EXPECT_EQ(loaded.Pages(i).Stream, prepared.StoredStream(i)) << "page " << i + 1;
    }
    const auto inMemory = RepeatPagesSeen(prepared);
    const auto fromFile = RepeatPagesSeen(loaded);
    ASSERT_EQ(inMemory.size(), fromFile.size());
    for (size_t i = 0; i < inMemory.size(); ++i)
        EXPECT_EQ(inMemory[i], fromFile[i]) << "page " << i + 1;
}

const QString kLongValue = QString(600, u'x') + QStringLiteral(" fine");

// The name of row `n` (1-based): ASCII, past ASCII, empty, null, two lines, one very long.
QVariant RowName(int n)
{
    if (n == 77)
        return kLongValue;
    switch (n % 10) {
    case 3: return QStringLiteral("Città");
    case 4: return QStringLiteral("Niccolò");
    case 6: return QString();  // empty
    case 7: return QVariant();  // null
    case 9: return QStringLiteral("A\r\nB");
    default: return QStringLiteral("Nome %1").arg(n);
    }
}
QString RowShown(int n)
{
    const QVariant v = RowName(n);
    return v.isNull() ? QString() : v.toString().replace(QStringLiteral("\r\n"), QStringLiteral("|"));
}
bool RowHighlighted(int n) { return n % 3 == 0; }

class RepeatRecordsTest : public BuildTest {
protected:
    static constexpr int kRows = 150;
    static constexpr int kBand = 18;

    void SetUp() override
    {
        BuildTest::SetUp();
        // Names up to the long value: the fixture's tables stop at 40 characters.
        auto* ds = new TClientDataSet(form.get());
        ds->setObjectName(QStringLiteral("cdsT"));
        ds->FieldDefs().Add(QStringLiteral("iId"), ftInteger);
        ds->FieldDefs().Add(QStringLiteral("sName"), ftString, 1000);
        ds->FieldDefs().Add(QStringLiteral("iMark"), ftInteger);
        ds->CreateDataSet();
        for (int n = 1; n <= kRows; ++n) {
            ds->Append();
            ds->FieldByName(QStringLiteral("iId"))->SetAsInteger(n);
            if (!RowName(n).isNull())
                ds->FieldByName(QStringLiteral("sName"))->SetAsString(RowName(n).toString());
            ds->FieldByName(QStringLiteral("iMark"))->SetAsInteger(RowHighlighted(n) ? 1 : 0);
            ds->Post();
        }
        ds->First();
        Source(ds);

        Band(page, frbtPageHeader, QStringLiteral("PageHeader1"), 30, 30);
        Text(page, QStringLiteral("Head"), 32, QStringLiteral("Elenco alunni"));
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, kBand, QStringLiteral("frDBcdsT"));
        Text(page, QStringLiteral("Num"), 100, QStringLiteral("[cdsT.iId]"), 30, 60, kBand);
        TfrMemoView* name = Text(page, QStringLiteral("Name"), 100, QStringLiteral("[cdsT.sName]"), 100, 300, kBand);
        // Its look changes on some rows: the record it repeats is made again mid-page.
        name->HighlightCondition = QStringLiteral("[cdsT.iMark] = 1");
        name->HighlightFontColor = clRed;
        name->HighlightFillColor = 0x00FFFF;
        Text(page, QStringLiteral("Blank"), 100, QString(), 420, 40, kBand)->Memo.clear();  // no lines at all
        // An object of another kind in the row.
        auto* rule = new TfrLineView;
        rule->Name = QStringLiteral("Rule");
        rule->SetBounds(30, 100 + kBand - 1, 500, 0);
        page->Add(rule);
        Band(page, frbtPageFooter, QStringLiteral("PageFooter1"), 1000, 30);
        Text(page, QStringLiteral("Foot"), 1002, QStringLiteral("Pagina [PAGE#]"));
    }

    // Every row once, in order, with its texts, look and place; header and footer on every page.
    void ExpectRows(const std::vector<std::vector<RepeatSeen>>& pages)
    {
        ASSERT_GT(pages.size(), 2u);
        int next = 1;
        for (size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(testing::Message() << "page " << p + 1);
            QStringList heads, feet;
            std::optional<int> firstTop;
            int rowOnPage = 0;
            for (size_t i = 0; i < pages[p].size(); ++i) {
                const RepeatSeen& s = pages[p][i];
                if (s.name == u"Head")
                    heads.append(s.memo.join(u'|'));
                if (s.name == u"Foot")
                    feet.append(s.memo.join(u'|'));
                if (s.name != u"Num")
                    continue;
                // A row: its number, then its name and the empty object, at one height.
                ASSERT_LE(i + 2, pages[p].size() - 1);
                const RepeatSeen& name = pages[p][i + 1];
                const RepeatSeen& blank = pages[p][i + 2];
                SCOPED_TRACE(testing::Message() << "row " << next);
                EXPECT_EQ(s.memo, QStringList{QString::number(next)});
                EXPECT_EQ(name.name, QStringLiteral("Name"));
                QString shown = name.memo.join(u'|');
                shown.remove(QChar(frParagraphMark));
                EXPECT_EQ(shown, RowShown(next));
                EXPECT_EQ(blank.name, QStringLiteral("Blank"));
                EXPECT_TRUE(blank.memo.isEmpty()) << blank.memo.join(u'|').toStdString();
                if (!firstTop)
                    firstTop = s.top;
                EXPECT_EQ(s.top, *firstTop + rowOnPage * kBand);
                EXPECT_EQ(name.top, s.top);
                EXPECT_EQ(blank.top, s.top);
                EXPECT_EQ(s.left, 30);
                EXPECT_EQ(name.left, 100);
                EXPECT_EQ(blank.left, 420);
                EXPECT_EQ(name.fontColor, RowHighlighted(next) ? clRed : clBlack);
                EXPECT_EQ(name.fill, RowHighlighted(next) ? TColor(0x00FFFF) : s.fill);
                EXPECT_EQ(name.fontStyle, RowHighlighted(next) ? fsBold : 0);
                ++next;
                ++rowOnPage;
            }
            EXPECT_EQ(heads, QStringList{QStringLiteral("Elenco alunni")});
            EXPECT_EQ(feet, QStringList{QStringLiteral("Pagina %1").arg(p + 1)});
            EXPECT_GT(rowOnPage, 0);
        }
        EXPECT_EQ(next, kRows + 1);
    }

    enum class Event { BeginBand, BeforePrint, BeforeLinePrints };
    void BuildChangingPages(Event event, const std::vector<int>& rows);
};

// ---- rows of every kind over several pages ------------------------------------------------------------------------

TEST_F(RepeatRecordsTest, AwkwardRowsReadBackAsWrittenInMemoryAndFromTheFile)
{
    Build();
    TfrEMFPages& prepared = *report->EMFPages;
    for (int i = 0; i < prepared.Count(); ++i)
        EXPECT_TRUE(prepared.Pages(i).Repeats) << "page " << i + 1;
    ExpectRows(RepeatPagesSeen(prepared));
    ExpectStoredInFull(prepared);
}

// The file holds what a build that repeats nothing writes: each row taken up on a fresh copy of its page, so that no
// record may refer back, gives the records in full as the build writes them.
TEST_F(RepeatRecordsTest, TheFileIsWhatABuildWithoutRepeatsWrites)
{
    Build();
    const QByteArray withRepeats = RepeatSavedFile(*report->EMFPages);
    report->OnBeginBand = [&](TfrBand* band) {
        if (band->Typ != frbtMasterData)
            return;
        QByteArray& stream = report->EMFPages->Pages(frPageNo).Stream;
        stream = QByteArray(stream.constData(), stream.size());
    };
    Build();
    report->OnBeginBand = nullptr;
    TfrEMFPages& prepared = *report->EMFPages;
    for (int i = 0; i < prepared.Count(); ++i)
        EXPECT_FALSE(prepared.Pages(i).Repeats) << "page " << i + 1;
    EXPECT_EQ(RepeatSavedFile(prepared), withRepeats);
}

// ---- a page changed behind the build ------------------------------------------------------------------------------

// Code in a report event puts the current page's records in full, as an editor of the page would; the rows after
// it go on over the new bytes. `rows`: the calls of the event (row by row) that change the page.
void RepeatRecordsTest::BuildChangingPages(Event event, const std::vector<int>& rows)
{
    report->OnBeginBand = nullptr;
    report->OnBeforePrint = nullptr;
    int row = 0;
    std::vector<int> changed;
    const auto change = [&] {
        if (std::find(rows.begin(), rows.end(), ++row) == rows.end())
            return;
        TfrEMFPages& pages = *report->EMFPages;
        TfrEMFPage& current = pages.Pages(frPageNo);
        current.Stream = pages.StoredStream(frPageNo);
        current.Repeats = false;
        changed.push_back(frPageNo);
    };
    if (event == Event::BeginBand) {
        report->OnBeginBand = [&](TfrBand* band) {
            if (band->Typ == frbtMasterData)
                change();
        };
    } else {
        report->OnBeforePrint = [&](QStringList&, TfrView* view) {
            if (view->Name == (event == Event::BeforePrint ? u"Name" : u"Rule"))
                change();
        };
    }
    messages.clear();
    Build();
    report->OnBeginBand = nullptr;
    report->OnBeforePrint = nullptr;
    for (const auto& m : messages)
        ADD_FAILURE() << m.text.toStdString();
    ASSERT_EQ(changed.size(), rows.size());
    TfrEMFPages& prepared = *report->EMFPages;
    // The rows after the change repeat their records again, and the page says so.
    for (int p : changed)
        EXPECT_TRUE(prepared.Pages(p).Repeats) << "page " << p + 1;
    ExpectRows(RepeatPagesSeen(prepared));
    ExpectStoredInFull(prepared);
}

TEST_F(RepeatRecordsTest, APageWrittenInFullBeforeARowGoesOnRight)
{
    // Rows of every kind, the first of all and rows on the first and second page.
    BuildChangingPages(Event::BeginBand, {1, 2, 3, 4, 5, 6, 7, 9, 41, 77, 78, 100});
}

TEST_F(RepeatRecordsTest, APageWrittenInFullBeforeAnObjectPrintsGoesOnRight)
{
    // Rows of ASCII text whose look stays that of the row before: their record is written where the object left
    // its stream.
    BuildChangingPages(Event::BeforePrint, {2, 5, 41, 62});
}

TEST_F(RepeatRecordsTest, APageWrittenInFullBeforeAnObjectOfANewLookPrintsGoesOnRight)
{
    // The first row, a highlighted one, and texts past ASCII.
    BuildChangingPages(Event::BeforePrint, {1, 3, 4, 40, 43});
}

TEST_F(RepeatRecordsTest, APageWrittenInFullBeforeAnObjectOfAnotherKindPrintsGoesOnRight)
{
    BuildChangingPages(Event::BeforeLinePrints, {1, 2, 5, 41, 62});
}

// Code that takes the page being written away while an object prints: the build stops with an error instead of
// writing into the page's freed bytes.
TEST_F(RepeatRecordsTest, APageDeletedWhileAnObjectPrintsStopsTheBuildWithAnError)
{
    for (const QString& kind : {QStringLiteral("Name"), QStringLiteral("Rule")}) {
        SCOPED_TRACE(kind.toStdString());
        int row = 0;
        report->OnBeforePrint = [&](QStringList&, TfrView* view) {
            if (view->Name == kind && ++row == 5)
                report->EMFPages->Delete(frPageNo);
        };
        messages.clear();
        report->PrepareReport();
        report->OnBeforePrint = nullptr;
        EXPECT_EQ(row, 5);
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.front().text.contains(kind)) << messages.front().text.toStdString();
    }
}

// ---- damaged repeats ----------------------------------------------------------------------------------------------

class DamagedRepeatTest : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        frActiveReport = report;
        TfrPage paper(9, 2100, 2970, -1, 0);
        report->EMFPages->Add(&paper);
        TfrMemoView memo;
        memo.Name = QStringLiteral("Voto");
        memo.SetBounds(10, 40, 120, 20);
        memo.Font.Color = clBlue;
        memo.PreparedMemo = {QStringLiteral("sette"), QStringLiteral("e mezzo")};
        memo.StreamMode = 1;
        full = Written([&](QIODevice& s) {
            frWriteStreamByte(s, gtMemo);
            memo.SaveToStream(s);
        });
    }
    // The repeat's bytes: type, distance back, place, lines.
    static QByteArray Repeat(quint32 back, qint32 left, qint32 top, const QStringList& lines)
    {
        QByteArray bytes(frRepeatHead + TfrRecordWriter::AsciiLinesSize(lines), '\0');
        bytes[0] = static_cast<char>(frRepeatType);
        qToLittleEndian(back, bytes.data() + 1);
        qToLittleEndian(left, bytes.data() + 5);
        qToLittleEndian(top, bytes.data() + 9);
        TfrRecordWriter::PutAsciiLines(bytes.data() + frRepeatHead, lines);
        return bytes;
    }
    // The page: version, the full record, the repeat at `RepeatAt()`.
    QByteArray Page(const QByteArray& repeat) const { return char(frCurrentStreamVersion) + full + repeat; }
    qint64 RepeatAt() const { return 1 + full.size(); }
    QByteArray Valid() const { return Repeat(quint32(RepeatAt() - 1), 200, 300, {QStringLiteral("otto")}); }
    void SetPage(const QByteArray& bytes, bool repeats)
    {
        TfrEMFPage& record = report->EMFPages->Pages(0);
        record.Page.reset();
        record.Stream = bytes;
        record.Repeats = repeats;
    }

    // The error of reading the page (loaded or exported); none when it reads.
    QString ReadError(bool exporting)
    {
        try {
            if (exporting)
                report->EMFPages->ExportPage(0);
            else
                report->EMFPages->LoadPage(0);
        } catch (const EReadError& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

    QByteArray full;  // type byte and record
};

TEST_F(DamagedRepeatTest, AValidRepeatReadsAsItsRecordWithTheNewPlaceAndLines)
{
    SetPage(Page(Valid()), true);
    report->EMFPages->LoadPage(0);
    const QList<TfrView*> objects = report->EMFPages->Pages(0).Page->Objects();
    ASSERT_EQ(objects.size(), 2);
    auto* first = dynamic_cast<TfrMemoView*>(objects[0]);
    auto* second = dynamic_cast<TfrMemoView*>(objects[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Memo, (QStringList{QStringLiteral("sette"), QStringLiteral("e mezzo")}));
    EXPECT_EQ(second->Name, QStringLiteral("Voto"));
    EXPECT_EQ(second->Left, 200);
    EXPECT_EQ(second->Top, 300);
    EXPECT_EQ(second->Width, 120);
    EXPECT_EQ(second->Height, 20);
    EXPECT_EQ(second->Font.Color, clBlue);
    EXPECT_EQ(second->Memo, QStringList{QStringLiteral("otto")});
    // In full, the repeat is the record with its place and lines.
    TfrMemoView again;
    again.Name = QStringLiteral("Voto");
    again.SetBounds(200, 300, 120, 20);
    again.Font.Color = clBlue;
    again.PreparedMemo = {QStringLiteral("otto")};
    again.StreamMode = 1;
    const QByteArray expanded = Written([&](QIODevice& s) {
        frWriteStreamByte(s, gtMemo);
        again.SaveToStream(s);
    });
    EXPECT_EQ(report->EMFPages->StoredStream(0), char(frCurrentStreamVersion) + full + expanded);
    report->EMFPages->Pages(0).Page.reset();
    EXPECT_NO_THROW(report->EMFPages->ExportPage(0));
}

TEST_F(DamagedRepeatTest, ADamagedRepeatIsAReadErrorWherePagesAreRead)
{
    const qint64 at = RepeatAt();
    const QByteArray valid = Valid();
    // The first zero byte inside the full record after its type byte: it reads as a text object's type.
    const qint64 zeroInside = full.indexOf('\0', 1) + 1;
    ASSERT_GT(zeroInside, 1);
    // A full record of sub-version 1 (no band alignment): a page reads it, a repeat may not refer to it.
    QByteArray older = full;
    older[1 + 2 + 4 + 1] = 1;
    older.remove(older.size() - 33, 1);
    const QString repeatError = QStringLiteral("ripetizione di un testo illeggibile alla posizione %1");
    struct Case {
        const char* what;
        QByteArray page;
        QString message = {};  // the repeat's own error at its place unless said
    } cases[] = {
        {"distance 0", Page(Repeat(0, 200, 300, {QStringLiteral("otto")}))},
        {"distance to the version byte", Page(Repeat(quint32(at), 200, 300, {QStringLiteral("otto")}))},
        {"distance past the page start", Page(Repeat(quint32(at + 7), 200, 300, {QStringLiteral("otto")}))},
        {"the largest distance", Page(Repeat(0xFFFFFFFFu, 200, 300, {QStringLiteral("otto")}))},
        {"distance into the record, on a byte that is no type",
         Page(Repeat(quint32(at - 3), 200, 300, {QStringLiteral("otto")}))},
        {"distance into the record, on a zero byte",
         Page(Repeat(quint32(at - zeroInside), 200, 300, {QStringLiteral("otto")}))},
        {"head cut short", Page(valid.left(7))},
        {"only the type byte", Page(valid.left(1))},
        {"lines cut short", Page(valid.left(valid.size() - 3))},
        {"lines without their end", Page(valid.left(frRepeatHead + 1))},
        // The record itself is what is damaged: its error comes first.
        {"the full record cut", char(frCurrentStreamVersion) + full.left(full.size() - 20) +
                                    Repeat(quint32(full.size() - 20), 200, 300, {QStringLiteral("otto")}),
         QStringLiteral("(posizione 1)")},
        {"a full record of another sub-version",
         char(frCurrentStreamVersion) + older + Repeat(quint32(older.size()), 200, 300, {QStringLiteral("otto")}),
         repeatError.arg(1 + older.size())},
        {"a repeat of a repeat",
         Page(valid + Repeat(quint32(valid.size()), 200, 300, {QStringLiteral("nove")})),
         repeatError.arg(at + valid.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool exporting : {false, true}) {
            SCOPED_TRACE(exporting ? "exported" : "loaded");
            SetPage(c.page, true);
            const QString error = ReadError(exporting);
            EXPECT_TRUE(error.contains(c.message.isEmpty() ? repeatError.arg(at) : c.message)) << error.toStdString();
        }
    }
}

// Repeats are only ever in pages built in memory: anywhere else the byte makes no object.
TEST_F(DamagedRepeatTest, ARepeatWhereNoneMayBeIsAnUnknownObject)
{
    const QString unknown = QStringLiteral("codice di oggetto 240 alla posizione %1").arg(RepeatAt());
    SetPage(Page(Valid()), false);
    for (const bool exporting : {false, true}) {
        const QString error = ReadError(exporting);
        EXPECT_TRUE(error.contains(unknown)) << error.toStdString();
    }
    // Its file would be refused when read (the page says it holds none): the save refuses it in the same words,
    // and nothing is written.
    QByteArray file;
    QBuffer out(&file);
    out.open(QIODevice::WriteOnly);
    try {
        report->EMFPages->SaveToStream(out);
        ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("pagina 1, ") + unknown)) << e.Message().toStdString();
    }
    EXPECT_TRUE(file.isEmpty());
}

}  // namespace
