#pragma once
// A connection to a fresh database with the test schema, for each test.
#include "platform/sql/SQLConnection.h"
#include "tests/support/FirebirdDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class SqlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<TestSupport::FirebirdDatabase>();
        connection = std::make_unique<TSQLConnection>();
        db->Create(*connection, TestSupport::DatabaseTestSchema());
    }
    void TearDown() override
    {
        connection.reset();
        db.reset();
    }
    // Another connection to the same file (what a second user of the engine sees).
    std::unique_ptr<TSQLConnection> SecondConnection() const
    {
        auto other = std::make_unique<TSQLConnection>();
        db->Configure(*other);
        other->Open();
        return other;
    }

    std::unique_ptr<TestSupport::FirebirdDatabase> db;
    std::unique_ptr<TSQLConnection> connection;
};
