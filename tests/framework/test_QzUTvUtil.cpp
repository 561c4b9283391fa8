// Filling a tree view from a self-referencing query.
#include "FrameworkTest.h"

#include "framework/QzUTvUtil.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <optional>

namespace {

// A row of the test table: its own id, the id of the row it hangs under, and the node's text.
struct TreeRow {
    int id;
    // No value leaves the attribute out, so the field is null; 0 is written as such. The tests
    // expect both to make a root.
    std::optional<int> parent;
    const char* text;
};

class TreeTest : public FrameworkTest {
protected:
    // A closed client data set over a packet with the rows (id, parent id, text).
    void Load(std::initializer_list<TreeRow> rows)
    {
        QByteArray packet = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                            "<FIELD attrname=\"iId\" fieldtype=\"i4\"/><FIELD attrname=\"iIdPadre\" fieldtype=\"i4\"/>"
                            "<FIELD attrname=\"sNome\" fieldtype=\"string\" WIDTH=\"40\"/></FIELDS><PARAMS/>"
                            "</METADATA><ROWDATA>";
        for (const TreeRow& r : rows) {
            packet += "<ROW iId=\"" + QByteArray::number(r.id) + "\"";
            if (r.parent)
                packet += " iIdPadre=\"" + QByteArray::number(*r.parent) + "\"";
            // The text goes in unescaped, so test names must avoid XML special characters such as
            // & and quotes.
            packet += " sNome=\"" + QByteArray(r.text) + "\"/>";
        }
        packet += "</ROWDATA></DATAPACKET>";
        const QString path = dir.filePath(QStringLiteral("Cartelle.xml"));
        QFile f(path);
        // The file name is the same for each load, so the old content is truncated. A failed
        // assertion here leaves just Load, and the calling test runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(packet);
        // Closing flushes the packet to disk before the query reads the file.
        f.close();
        query.SetFileName(path);
    }

    // "A(A1(A1a),A2),B" with each node's data after a colon when asked.
    static QString Shape(QTreeWidgetItem* item, bool data)
    {
        // Recurses once per level, which is fine for the small trees compared as text; the deep
        // chain is measured with a loop instead.
        QString s = item->text(0);
        if (data)
            s += u':' + item->data(0, Qt::UserRole).toString();
        if (item->childCount() == 0)
            return s;
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children.append(Shape(item->child(i), data));
        return s + u'(' + children.join(u',') + u')';
    }
    QString Shape(bool data = false) const
    {
        QStringList roots;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            roots.append(Shape(tree.topLevelItem(i), data));
        return roots.join(u',');
    }

    // Declared first and so destroyed last: the directory with its file is removed after the query
    // and the tree are gone.
    QTemporaryDir dir;
    TClientDataSet query;
    QTreeWidget tree;
};

TEST_F(TreeTest, TheTreeFollowsTheParentIds)
{
    struct Case {
        const char* name;
        // The list's backing array lives as long as the cases array that is initialised with it,
        // so the rows are still valid in the loop.
        std::initializer_list<TreeRow> rows;
        const char* shape;
    };
    // Rows are reached from the roots downwards. Row 6 names parent 99, which does not exist, so
    // neither it nor its child 8 appears; a self-parented row is likewise never reached. In the
    // cycle, id 2 is expanded once: "X again" is added under Y, but its id has already been used,
    // so the descent stops there. The last row set stops in the same way at "R again".
    const Case cases[] = {
        {"levels in query order",
         {{1, 0, "A"}, {2, 1, "A1"}, {3, 0, "B"}, {4, 2, "A1a"}, {5, 1, "A2"}, {7, std::nullopt, "C"}},
         "A(A1(A1a),A2),B,C"},
        {"no root rows", {{1, 2, "X"}, {2, 1, "Y"}}, ""},
        {"parent ids matching no row", {{1, 0, "A"}, {6, 99, "orphan"}, {8, 6, "child of orphan"}}, "A"},
        {"self-parented rows", {{1, 0, "R"}, {5, 5, "self"}, {2, 1, "X"}}, "R(X)"},
        {"a cycle below a root", {{1, 0, "R"}, {2, 1, "X"}, {3, 2, "Y"}, {2, 3, "X again"}}, "R(X(Y(X again)))"},
        {"a row that points back at the root", {{1, 0, "R"}, {1, 1, "R again"}, {2, 1, "S"}}, "R(R again,S)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.rows);
        // The same tree is filled for each case and must be emptied by the call, or the shapes
        // would pile up.
        FillTreeViewFromQuery(&tree, &query);
        EXPECT_EQ(Shape(), QString::fromLatin1(c.shape));
    }
    Load({{1, 0, "A"}, {2, 1, "A1"}});
    FillTreeViewFromQuery(&tree, &query);
    EXPECT_EQ(Shape(true), QStringLiteral("A:1(A1:2)"));  // without a callback the data is the row's id
}

TEST_F(TreeTest, CallbackOrderAndData)
{
    Load({{1, 0, "A"}, {2, 1, "A1"}, {3, 0, "B"}, {4, 2, "A1a"}, {5, 1, "A2"}, {6, 3, "B1"}});
    QStringList calls;
    FillTreeViewFromQuery(&tree, &query, [&](QTreeWidgetItem* node, TDataSet* q, QVariant& data) {
        // The callback gets an unset value and has to fill it in itself; the row's id is stored
        // only when there is no callback.
        EXPECT_FALSE(data.isValid());
        EXPECT_EQ(q->FieldByName(QStringLiteral("sNome"))->AsString(), node->text(0));  // on the node's row
        calls.append(node->text(0));
        data = q->FieldByName(QStringLiteral("iId"))->AsInteger() * 1;
    });
    // Siblings are created together, then each one's subtree is finished in turn. After A and B
    // come A1 and A2, then A1a below A1, and B1 last, once everything under A is done.
    EXPECT_EQ(calls, (QStringList{"A", "B", "A1", "A2", "A1a", "B1"}));
    EXPECT_EQ(Shape(), QStringLiteral("A(A1(A1a),A2),B(B1)"));

    // A callback that leaves the data empty: no level below the roots.
    FillTreeViewFromQuery(&tree, &query, [](QTreeWidgetItem*, TDataSet*, QVariant&) {});
    // The stored data is the key used to look for children, so without it no lookup takes place.
    EXPECT_EQ(Shape(), QStringLiteral("A,B"));
    // A callback that stores another key: the children follow that key.
    FillTreeViewFromQuery(&tree, &query, [](QTreeWidgetItem* node, TDataSet*, QVariant& data) {
        // A looks for children of 3 and so receives B1, which belongs to row 3. B stores nothing
        // and stays without children.
        if (node->text(0) == u"A")
            data = 3;
    });
    EXPECT_EQ(Shape(), QStringLiteral("A(B1),B"));
}

TEST_F(TreeTest, TheQueryIsLeftAsItWasAndTheTreeCleared)
{
    Load({{1, 0, "A"}});
    // The constructor adds the item to the tree, which owns it; the fill has to remove it.
    new QTreeWidgetItem(&tree, QStringList{QStringLiteral("vecchio")});
    FillTreeViewFromQuery(&tree, &query);
    EXPECT_EQ(Shape(), QStringLiteral("A"));
    // The query was closed before the call, so the call closes it again; the open case below must
    // stay open.
    EXPECT_FALSE(query.Active());

    query.Open();
    FillTreeViewFromQuery(&tree, &query);
    EXPECT_TRUE(query.Active());
    query.Close();

    // The query starts closed here, so the check after this shows that it is closed again even
    // when the callback throws.
    EXPECT_THROW(FillTreeViewFromQuery(&tree, &query,
                                       [](QTreeWidgetItem*, TDataSet*, QVariant&) { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_FALSE(query.Active());
}

TEST_F(TreeTest, ADeepChainNeedsNoDeepStack)
{
    // Built by hand because Load takes an initializer list, whose length is fixed when compiling.
    QByteArray packet = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                        "<FIELD attrname=\"iId\" fieldtype=\"i4\"/><FIELD attrname=\"iIdPadre\" fieldtype=\"i4\"/>"
                        "<FIELD attrname=\"sNome\" fieldtype=\"string\" WIDTH=\"40\"/></FIELDS><PARAMS/>"
                        "</METADATA><ROWDATA>";
    const int depth = 5000;
    // Row i has parent i - 1. Row 1 therefore has parent 0 and is the single root, and the chain
    // goes down 5000 levels.
    for (int i = 1; i <= depth; ++i)
        packet += "<ROW iId=\"" + QByteArray::number(i) + "\" iIdPadre=\"" + QByteArray::number(i - 1)
                  + "\" sNome=\"n\"/>";
    packet += "</ROWDATA></DATAPACKET>";
    const QString path = dir.filePath(QStringLiteral("Catena.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(packet);
    f.close();
    query.SetFileName(path);
    FillTreeViewFromQuery(&tree, &query);
    int levels = 0;
    // Follows the first child in a loop, so that the check itself needs no deep stack either.
    for (QTreeWidgetItem* item = tree.topLevelItem(0); item; item = item->child(0))
        ++levels;
    EXPECT_EQ(levels, depth);
}

}  // namespace
