// The class library's data-set actions: Enabled follows the data set at once (no event loop), the commands move,
// edit and post, and an error raised by a click is shown, never thrown through the event loop.
#include "DataTestSupport.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DBError.h"
#include "platform/data/DBActns.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DataSetActionsTest : public testing::Test {
protected:
    QTemporaryDir dir;
    TClientDataSet ds;
    TDataSource source;
    TDataSetFirst first;
    TDataSetPrior prior;
    TDataSetNext next;
    TDataSetLast last;
    TDataSetInsert insert;
    TDataSetDelete del;
    TDataSetEdit edit;
    TDataSetPost post;
    TDataSetCancel cancel;
    TDataSetRefresh refresh;

    std::vector<TDataSetAction*> All()
    {
        return {&first, &prior, &next, &last, &insert, &del, &edit, &post, &cancel, &refresh};
    }

    void SetUp() override
    {
        ds.SetFileName(DataTest::WriteFile(dir, QStringLiteral("ClsVot.xml"), DataTest::GradesPacket()));
        source.SetDataSet(&ds);
        for (TDataSetAction* a : All())
            a->SetDataSource(&source);
    }

    // Enabled of first, prior, next, last, insert, delete, edit, post, cancel, refresh as a text of 0 and 1.
    QString Enabling()
    {
        QString s;
        for (TDataSetAction* a : All())
            s += a->isEnabled() ? u'1' : u'0';
        return s;
    }
};

TEST_F(DataSetActionsTest, EnablingFollowsTheDataSetAtOnce)
{
    EXPECT_EQ(Enabling(), QStringLiteral("0000000000"));  // closed
    ds.Open();
    EXPECT_EQ(Enabling(), QStringLiteral("0011111001"));  // on the first record
    ds.Next();
    EXPECT_EQ(Enabling(), QStringLiteral("1111111001"));
    ds.Last();
    EXPECT_EQ(Enabling(), QStringLiteral("1100111001"));
    ds.Edit();
    EXPECT_EQ(Enabling(), QStringLiteral("1100110111"));
    ds.Cancel();
    ds.SetReadOnly(true);
    ds.First();
    EXPECT_EQ(Enabling(), QStringLiteral("0011000001"));  // nothing that changes rows
    ds.Close();
    EXPECT_EQ(Enabling(), QStringLiteral("0000000000"));
}

TEST_F(DataSetActionsTest, CommandsMoveEditAndPost)
{
    ds.Open();
    ASSERT_TRUE(last.isEnabled());
    last.trigger();
    EXPECT_EQ(ds.RecNo(), 10);
    EXPECT_FALSE(next.isEnabled());  // the move told the action that the end is reached
    prior.trigger();
    EXPECT_EQ(ds.RecNo(), 9);
    EXPECT_TRUE(next.isEnabled());
    first.trigger();
    EXPECT_EQ(ds.RecNo(), 1);

    edit.trigger();
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_TRUE(post.isEnabled());
    ds.FieldByName(QStringLiteral("sValSDesc"))->SetAsString(QStringLiteral("otto"));
    post.trigger();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("sValSDesc"))->AsString(), QStringLiteral("otto"));
    EXPECT_FALSE(post.isEnabled());

    del.trigger();
    EXPECT_EQ(ds.RecordCount(), 9);
}

TEST_F(DataSetActionsTest, ErrorOfAClickIsShown)
{
    TestSupport::MessageBoxRecorder boxes;
    ds.Open();
    ds.FieldByName(QStringLiteral("iPkId"))->Required = true;
    insert.trigger();
    ASSERT_EQ(ds.State(), dsInsert);
    post.trigger();  // the required key is missing
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Field 'iPkId' must have a value"));
    EXPECT_EQ(boxes.Last().icon, MessageBoxes::Icon::Error);
    EXPECT_EQ(ds.State(), dsInsert);
    // Called from code the same error propagates.
    EXPECT_THROW(post.Execute(), EDatabaseError);
}

TEST_F(DataSetActionsTest, ActionFollowsItsDataSourceOnly)
{
    ds.Open();
    TDataSource other;
    EXPECT_FALSE(first.HandlesTarget(&other));  // another data source is not its target
    TDataSetNext loose;
    EXPECT_FALSE(loose.isEnabled());
    loose.SetDataSource(&source);
    EXPECT_TRUE(loose.isEnabled());
    {
        auto gone = std::make_unique<TDataSource>();
        gone->SetDataSet(&ds);
        loose.SetDataSource(gone.get());
        EXPECT_TRUE(loose.isEnabled());
    }
    EXPECT_EQ(loose.DataSource(), nullptr);  // a destroyed data source drops out
    EXPECT_FALSE(loose.isEnabled());
    EXPECT_FALSE(loose.Execute());
}

}  // namespace
