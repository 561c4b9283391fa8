// Texts of a column in their block: what rows read is what a plain list of strings holds after the same appends,
// inserts, deletes, edits and cancellations, wherever the block grows, moves or is packed; null and empty texts stay
// apart; long and non-Latin texts come back whole, through sorting, searching, filtering and a packet read back.
#include "DataTestSupport.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/TextBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace {

// Texts of every awkward kind: empty, short, accented, other scripts, pairs of UTF-16 units, long enough that one
// text carries the block over its growth points (and off the heap) by itself.
std::vector<QString> Samples()
{
    QString mixed;
    while (mixed.size() < 70000)
        mixed += QStringLiteral("àé😀z ");
    return {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("Alunno numero 17"),
        QStringLiteral("è perché però"),
        QStringLiteral("Ελληνικά"),
        QStringLiteral("Русский текст"),
        QStringLiteral("漢字かな交じり"),
        QStringLiteral("emoji 😀 e 🎓"),
        QString(3000, u'x') + QStringLiteral("fine"),
        mixed,
    };
}

// ---- the block alone, against a plain list

class TextBlockModel {
public:
    TTextBlock block;
    std::vector<QString> rows;

    void Append(const QString& text)
    {
        block.AppendEmpty();
        rows.emplace_back();
        Set(rows.size() - 1, text);
    }
    void Set(std::size_t row, const QString& text)
    {
        block.Set(row, text);
        rows[row] = text;
    }
    // Row `row` set from a view into the block itself (another row's text).
    void SetFromOwnView(std::size_t row, std::size_t from)
    {
        const QString expected = rows[from];
        block.Set(row, block.View(from));
        rows[row] = expected;
    }
    void Share(std::size_t row, std::size_t from)
    {
        block.Share(row, from);
        rows[row] = rows[from];
    }
    void RemoveLast()
    {
        block.RemoveLast();
        rows.pop_back();
    }
    void Expect(const char* when) const
    {
        ASSERT_EQ(block.size(), rows.size()) << when;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(block.View(r).toString(), rows[r]) << when << ", row " << r;
            const QString text = block.Text(r);
            ASSERT_EQ(text, rows[r]) << when << ", row " << r;
            ASSERT_FALSE(text.isNull()) << when << ", row " << r;  // an empty text, not a null one
        }
    }
};

TEST(TextBlock, RowsReadWhatAPlainListHoldsThroughGrowthMovesAndPacking)
{
    const std::vector<QString> samples = Samples();
    std::mt19937 random(77);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    TextBlockModel m;
    for (int step = 0; step < 6000; ++step) {
        const std::size_t op = m.rows.empty() ? 0 : pick(10);
        const QString& sample = samples[pick(samples.size())];
        if (op <= 3)
            m.Append(sample + QString::number(step));
        else if (op == 4)
            m.Set(pick(m.rows.size()), sample);
        else if (op == 5)
            m.SetFromOwnView(pick(m.rows.size()), pick(m.rows.size()));
        else if (op == 6)
            m.Share(pick(m.rows.size()), pick(m.rows.size()));
        else if (op == 7)
            m.Set(pick(m.rows.size()), QString());
        else if (op == 8)
            m.RemoveLast();
        else
            m.Set(pick(m.rows.size()), QStringLiteral("%1 riscritto").arg(step));
        if (step % 500 == 0)
            m.Expect("while changing");
    }
    m.Expect("at the end");
}

// Every append copies from the block into itself, so that some of them find it full and grow it under the copy
// (the first row's units begin the block, where a freed block is written over first).
TEST(TextBlock, TextsCopiedFromTheBlockItselfWhenItGrows)
{
    TextBlockModel m;
    m.Append(QStringLiteral("seme è 😀 del blocco"));
    for (std::size_t i = 1; i < 40000; ++i) {
        m.block.AppendEmpty();
        m.rows.emplace_back();
        if (i % 3 == 0)
            m.Set(i, QStringLiteral("nuovo %1").arg(i));
        else
            m.SetFromOwnView(i, i % 3 == 1 ? 0 : i / 2);
    }
    m.Expect("copied");
}

TEST(TextBlock, TextsSetAgainAndAgainDoNotGrowTheBlockWithoutEnd)
{
    struct Case {
        const char* name;
        std::size_t rows, rewrites, length;
    } cases[] = {
        {"one row of many", 100, 20000, 50},
        {"every row in turn", 1000, 20000, 200},
        {"long texts", 4, 200, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextBlockModel m;
        for (std::size_t r = 0; r < c.rows; ++r)
            m.Append(QString(static_cast<qsizetype>(c.length), u'a'));
        // Rows sharing units with others, which packing must keep sharing.
        m.Share(1, 0);
        m.Share(2, 0);
        for (std::size_t i = 0; i < c.rewrites; ++i) {
            const std::size_t row = 3 + i % (c.rows - 3);
            m.Set(row, QString(static_cast<qsizetype>(c.length), QChar(u'b' + static_cast<char16_t>(i % 20))));
        }
        m.Expect("rewritten");
        const std::size_t live = c.rows * c.length;
        EXPECT_LE(m.block.UnitCount(), 4 * live + 8192) << "units held for " << live << " live";
    }
}

TEST(TextBlock, RowsRemovedAndClearedGiveEmptyRowsBack)
{
    TextBlockModel m;
    for (int i = 0; i < 10; ++i)
        m.Append(QStringLiteral("riga %1").arg(i));
    m.Share(9, 2);
    m.RemoveLast();  // the row that shared row 2's units: row 2 keeps them
    m.Expect("removed");
    m.block.Clear();
    EXPECT_EQ(m.block.size(), 0u);
    EXPECT_EQ(m.block.UnitCount(), 0u);
    m.rows.clear();
    m.Append(QStringLiteral("dopo"));
    m.Expect("after clearing");
}

// ---- the column of a data set, against a plain list of optional texts

class TextColumnTest : public testing::Test {
protected:
    QTemporaryDir dir;
    TClientDataSet ds;
    std::vector<std::optional<QString>> model;  // the records in their order
    std::vector<QString> samples = Samples();
    int nextId = 1;

    void SetUp() override
    {
        ds.SetFileName(dir.filePath(QStringLiteral("testi.xml")));
        ds.FieldDefs().Add(QStringLiteral("iId"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("sText"), ftWideString);
        ds.CreateDataSet();
    }
    TField* Text() const { return ds.FieldByName(QStringLiteral("sText")); }

    // The record being edited given `value` (nullopt: Null).
    void Write(const std::optional<QString>& value)
    {
        if (value)
            Text()->SetAsString(*value);
        else
            Text()->Clear();
    }
    void AddAt(std::size_t pos, const std::optional<QString>& value)
    {
        if (pos == model.size()) {
            ds.Append();
        } else {
            ds.SetRecNo(static_cast<int>(pos) + 1);
            ds.Insert();
        }
        ds.FieldByName(QStringLiteral("iId"))->SetAsInteger(nextId++);
        Write(value);
        ds.Post();
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(pos), value);
    }
    std::vector<std::optional<QString>> Read()
    {
        std::vector<std::optional<QString>> seen;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            if (Text()->IsNull())
                seen.emplace_back();
            else
                seen.emplace_back(Text()->AsString());
        }
        return seen;
    }
    void Expect(const char* when)
    {
        const auto seen = Read();
        ASSERT_EQ(seen.size(), model.size()) << when;
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(seen[i].has_value(), model[i].has_value()) << when << ", record " << i;
            if (model[i]) {
                ASSERT_EQ(*seen[i], *model[i]) << when << ", record " << i;
            }
        }
    }
};

TEST_F(TextColumnTest, RecordsReadWhatAPlainListHoldsAndReadBackFromThePacket)
{
    std::mt19937 random(2026);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    auto value = [&](int step) -> std::optional<QString> {
        const std::size_t k = pick(samples.size() + 2);
        if (k == samples.size())
            return std::nullopt;
        if (k == samples.size() + 1)
            return QStringLiteral("");  // empty, not Null
        return samples[k] + QString::number(step % 7);
    };
    for (int step = 0; step < 1500; ++step) {
        const std::size_t op = model.empty() ? 0 : pick(8);
        const std::size_t pos = model.empty() ? 0 : pick(model.size());
        if (op <= 2) {
            AddAt(op == 0 ? model.size() : pos, value(step));
        } else if (op == 3) {
            ds.SetRecNo(static_cast<int>(pos) + 1);
            ds.Delete();
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(pos));
        } else if (op <= 5) {
            ds.SetRecNo(static_cast<int>(pos) + 1);
            ds.Edit();
            const auto v = value(step);
            Write(v);
            ds.Post();
            model[pos] = v;
        } else if (op == 6) {
            // An edit given up: the record keeps its text.
            ds.SetRecNo(static_cast<int>(pos) + 1);
            ds.Edit();
            Write(QStringLiteral("annullato è 😀"));
            ds.Cancel();
        } else {
            // A record given up before it was posted.
            ds.Append();
            Write(samples.back());
            ds.Cancel();
        }
        if (step % 250 == 0)
            Expect("while changing");
    }
    Expect("changed");
    ASSERT_TRUE(std::any_of(model.begin(), model.end(), [](const auto& v) { return v && v->isEmpty(); }));
    ASSERT_TRUE(std::any_of(model.begin(), model.end(), [](const auto& v) { return !v; }));

    ds.Close();  // written to its file
    ds.Open();
    Expect("read back from the packet");
}

// Sorting, Locate and filters compare the texts in place.
TEST_F(TextColumnTest, SortingSearchingAndFilteringSeeTheTexts)
{
    for (int round = 0; round < 3; ++round)
        for (std::size_t k = 0; k < samples.size(); ++k)
            AddAt(model.size(), k == 0 ? std::optional<QString>() : std::optional<QString>(samples[k]));
    AddAt(model.size(), QStringLiteral(""));
    // Rewritten, so that the texts no longer lie in the order of their records.
    ds.SetRecNo(2);
    ds.Edit();
    Write(QStringLiteral("zzz ultimo"));
    ds.Post();
    model[1] = QStringLiteral("zzz ultimo");

    ds.SetIndexFieldNames(QStringLiteral("sText"));
    auto sorted = model;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        if (!a || !b)
            return !a && b;
        return QString::compare(*a, *b) < 0;
    });
    model = sorted;
    Expect("sorted by the text");

    const struct {
        QString key;
        TLocateOptions options;
        std::optional<QString> found;
    } searches[] = {
        {QStringLiteral("Ελληνικά"), {}, QStringLiteral("Ελληνικά")},
        {QStringLiteral("EMOJI 😀"), TLocateOptions(loCaseInsensitive) | loPartialKey, QStringLiteral("emoji 😀 e 🎓")},
        {samples.back(), {}, samples.back()},
        {QStringLiteral("Русский"), {}, std::nullopt},
    };
    for (const auto& s : searches) {
        const bool found = ds.Locate(QStringLiteral("sText"), s.key, s.options);
        EXPECT_EQ(found, s.found.has_value()) << s.key.left(20).toStdString();
        if (found && s.found) {
            EXPECT_EQ(Text()->AsString(), *s.found);
        }
    }

    ds.SetFilter(QStringLiteral("sText = 'Русский текст'"));
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.SetFilter(QStringLiteral("sText = 'x*'"));
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.SetFilter(QStringLiteral("sText = ''"));
    EXPECT_EQ(ds.RecordCount(), 1);
}

}  // namespace
