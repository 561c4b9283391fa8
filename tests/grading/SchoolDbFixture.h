#pragma once
// The shared grading modules in the school office's mode ("Segreteria") over a database of this test process
// holding the demo school: the framework's connection opened without a login and made the global one, the working
// year, session and data owner group set as global values.
#include "tests/grading/ChooserFixture.h"

#include "framework/QzCSQLConnection.h"
#include "framework/QzUDBUtil.h"
#include "platform/sql/SQLQuery.h"
#include "tests/support/FirebirdDatabase.h"
#include "tests/support/SchoolDatabase.h"

#include <memory>

namespace GradingTest {

class SchoolDbFixture : public ChooserFixture {
protected:
    void SetUp() override
    {
        ChooserFixture::SetUp();
        db = std::make_unique<TestSupport::FirebirdDatabase>();
        connection = std::make_unique<TQzSQLConnection>();
        connection->LoginPrompt = false;
        db->Create(*connection, TestSupport::SchoolSchema());
        TestSupport::FillSchool(*connection, SchoolFolder());
        SetQzSQLConnection(connection.get());
        QzGlobalValues().SetValue(QStringLiteral("QZUP_AnsId"), 25);
        QzGlobalValues().SetValue(QStringLiteral("QURP_AnsSesDwgId"), 8);
        QzGlobalValues().SetValue(QStringLiteral("QZUP_DwgId"), 1);
    }
    void TearDown() override
    {
        FlushDeletes();
        ResetModules();
        SetQzSQLConnection(nullptr);
        QzDBUtil::Finalize();
        connection.reset();
        db.reset();
        ChooserFixture::TearDown();
    }

    // The school the database is filled with: the demo package unless a test names another.
    virtual QString SchoolFolder() { return SamplesDir() + QStringLiteral("/school"); }

    void Exec(const QString& sql) { connection->ExecuteDirect(sql); }
    // The rows of a query as text: the columns joined by "|", Null as "-".
    QStringList Rows(const QString& sql)
    {
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(sql);
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next()) {
            QStringList values;
            for (int i = 0; i < q.FieldCount(); ++i)
                values.append(q.Field(i)->IsNull() ? QStringLiteral("-") : q.Field(i)->AsString());
            rows.append(values.join(u'|'));
        }
        return rows;
    }
    int Count(const QString& sql) { return Rows(sql).value(0).toInt(); }

    std::unique_ptr<TestSupport::FirebirdDatabase> db;
    std::unique_ptr<TQzSQLConnection> connection;
};

}  // namespace GradingTest
