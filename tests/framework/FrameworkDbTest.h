/*
 * Gives each test a database of its own and a connection to it; derived fixtures add their tables
 * and rows through Exec once this SetUp has run.
 */
#pragma once
// Framework tests on a fresh database with the test schema, reached through a framework connection.
#include "FrameworkTest.h"

#include "framework/QzCSQLConnection.h"
#include "framework/QzUDBUtil.h"
#include "tests/support/FirebirdDatabase.h"

#include <memory>

class FrameworkDbTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        db = std::make_unique<TestSupport::FirebirdDatabase>();
        connection = std::make_unique<TQzSQLConnection>();
        connection->LoginPrompt = false;
        db->Create(*connection, TestSupport::DatabaseTestSchema());
    }
    void TearDown() override
    {
        // The connection is destroyed before db, the reverse of SetUp, so it never outlives its
        // database.
        QzDBUtil::Finalize();
        connection.reset();
        db.reset();
        FrameworkTest::TearDown();
    }
    void Exec(const QString& sql) { connection->ExecuteDirect(sql); }

    std::unique_ptr<TestSupport::FirebirdDatabase> db;
    std::unique_ptr<TQzSQLConnection> connection;
};
