/*
 * Fills a tree widget from a query whose first three columns are a row's id, its parent's id and
 * its text. TreeFiller first reads all rows and groups their indexes by parent, then places the
 * rows under parent 0 and walks down from each. A row whose parent id the walk never meets is not
 * shown. FillTreeViewFromQuery clears the tree beforehand and closes the query afterwards only if
 * it opened it.
 */
#include "framework/QzUTvUtil.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QHash>
#include <QTreeWidget>

#include <vector>

namespace {

struct Row {
    int recNo;
    int id;
    QString text;
};

class TreeFiller {
public:
    TreeFiller(QTreeWidget* tree, TDataSet* query, const TQzFillTreeCallback& callback)
        : m_tree(tree), m_query(query), m_callback(callback)
    {
    }

    void Run()
    {
        m_query->First();
        TField* id = m_query->Field(0);
        TField* parent = m_query->Field(1);
        TField* text = m_query->Field(2);
        for (; !m_query->Eof(); m_query->Next()) {
            const int index = static_cast<int>(m_rows.size());
            m_rows.push_back({m_query->RecNo(), id->AsInteger(), text->AsString()});
            m_children[parent->AsInteger()].push_back(index);
        }
        m_placed.assign(m_rows.size(), false);

        std::vector<QTreeWidgetItem*> roots;
        // All roots go in before any subtree, so a row with id 0 cannot pull the other roots below
        // itself.
        for (int r : m_children.value(0))
            if (!m_placed[static_cast<size_t>(r)])
                roots.push_back(Place(r, nullptr));
        for (QTreeWidgetItem* root : roots)
            AddSubtree(root);
    }

private:
    QTreeWidgetItem* Place(int r, QTreeWidgetItem* parent)
    {
        m_placed[static_cast<size_t>(r)] = true;
        const Row& row = m_rows[static_cast<size_t>(r)];
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        node->setText(0, row.text);
        QVariant data;
        if (m_callback) {
            // The reading loop left the cursor at the end, so it returns to this row before the
            // callback gets the query.
            m_query->SetRecNo(row.recNo);
            m_callback(node, m_query, data);
        } else {
            data = row.id;
        }
        // AddSubtree looks children up by this value, not by the row's id; a node without one gets
        // no children.
        if (data.isValid())
            node->setData(0, Qt::UserRole, data);
        return node;
    }

    // Depth first without recursion, in the order of the recursive walk: a node's children are all added before
    // the first child's own children.
    void AddSubtree(QTreeWidgetItem* top)
    {
        std::vector<QTreeWidgetItem*> pending{top};
        while (!pending.empty()) {
            QTreeWidgetItem* node = pending.back();
            pending.pop_back();
            const QVariant data = node->data(0, Qt::UserRole);
            bool ok = false;
            const int key = data.isValid() && !data.isNull() ? data.toInt(&ok) : 0;
            if (!ok)
                continue;
            std::vector<QTreeWidgetItem*> added;
            // m_placed lets each row in once, so ids that refer to each other in a ring cannot
            // loop.
            for (int r : m_children.value(key))
                if (!m_placed[static_cast<size_t>(r)])
                    added.push_back(Place(r, node));
            // Pushed in reverse so that the first child is on top and its subtree is filled next.
            pending.insert(pending.end(), added.rbegin(), added.rend());
        }
    }

    QTreeWidget* m_tree;
    TDataSet* m_query;
    const TQzFillTreeCallback& m_callback;
    std::vector<Row> m_rows;
    QHash<int, std::vector<int>> m_children;  // row indexes by parent id, in query order
    std::vector<bool> m_placed;
};

}  // namespace

void FillTreeViewFromQuery(QTreeWidget* tree, TDataSet* query, const TQzFillTreeCallback& callback)
{
    tree->clear();
    const bool wasOpen = query->Active();
    if (!wasOpen)
        query->Open();
    tree->setUpdatesEnabled(false);
    // Updates and the query's closed state are restored on failure as well; nodes already added
    // stay in the tree.
    try {
        TreeFiller(tree, query, callback).Run();
    } catch (...) {
        tree->setUpdatesEnabled(true);
        if (!wasOpen)
            query->Close();
        throw;
    }
    tree->setUpdatesEnabled(true);
    if (!wasOpen)
        query->Close();
}
