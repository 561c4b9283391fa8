#pragma once
// Query collections on the test database: a table of people with the framework's optional columns (insert time,
// trash, end of validity, lock) and a table of subjects without them, each with a few rows and a key counter.
#include "FrameworkDbTest.h"

#include "framework/QzCDB.h"
#include "framework/QzUFieldValue.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLQuery.h"
#include "PrintQString.h"

#include <QStringList>

#include <memory>

class QueryCollTest : public FrameworkDbTest {
protected:
    // People 1 to 4 (4 locked), new keys from 101; subjects 1 and 2, new keys from 11.
    static constexpr const char* kPeople =
        "SELECT IANAID, SANANOME, SANACITTA, DINSERT, DDELETE, DEND, ILOCKED FROM TANA_ANAGRAFICA";
    static constexpr const char* kSubjects = "SELECT IMTRID, SMATNOME FROM TMAT_MATERIA";

    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        Exec(QStringLiteral("CREATE TABLE TANA_ANAGRAFICA (IANAID INTEGER NOT NULL PRIMARY KEY, "
                            "SANANOME VARCHAR(40), SANACITTA VARCHAR(40), DINSERT TIMESTAMP, DDELETE TIMESTAMP, "
                            "DEND TIMESTAMP, ILOCKED INTEGER)"));
        Exec(QStringLiteral("CREATE TABLE TMAT_MATERIA (IMTRID INTEGER NOT NULL PRIMARY KEY, "
                            "SMATNOME VARCHAR(40))"));
        Exec(QStringLiteral("CREATE TABLE TARC_ARCHIVIO (IARCID INTEGER NOT NULL PRIMARY KEY, "
                            "SARCNOME VARCHAR(40), DDELETE TIMESTAMP)"));
        Reset();
    }
    void TearDown() override
    {
        collections.clear();
        FrameworkDbTest::TearDown();
    }

    // The rows as the fixture makes them.
    void Reset()
    {
        Exec(QStringLiteral("DELETE FROM TANA_ANAGRAFICA"));
        Exec(QStringLiteral("DELETE FROM TMAT_MATERIA"));
        Exec(QStringLiteral("DELETE FROM TARC_ARCHIVIO"));
        Exec(QStringLiteral("DELETE FROM TYCNT_CONTATORE"));
        Exec(QStringLiteral("INSERT INTO TANA_ANAGRAFICA (IANAID, SANANOME, SANACITTA, ILOCKED) VALUES "
                            "(1, 'Rossi', 'Roma', 0)"));
        Exec(QStringLiteral("INSERT INTO TANA_ANAGRAFICA (IANAID, SANANOME, SANACITTA, ILOCKED) VALUES "
                            "(2, 'Bianchi', 'Milano', 0)"));
        Exec(QStringLiteral("INSERT INTO TANA_ANAGRAFICA (IANAID, SANANOME, SANACITTA, ILOCKED) VALUES "
                            "(3, 'Verdi', 'Napoli', NULL)"));
        Exec(QStringLiteral("INSERT INTO TANA_ANAGRAFICA (IANAID, SANANOME, SANACITTA, ILOCKED) VALUES "
                            "(4, 'Neri', 'Torino', 1)"));
        Exec(QStringLiteral("INSERT INTO TMAT_MATERIA VALUES (1, 'Italiano')"));
        Exec(QStringLiteral("INSERT INTO TMAT_MATERIA VALUES (2, 'Storia')"));
        Exec(QStringLiteral("INSERT INTO TARC_ARCHIVIO VALUES (1, 'Registro', CURRENT_TIMESTAMP)"));
        Exec(QStringLiteral("INSERT INTO TYCNT_CONTATORE VALUES ('TANA_ANAGRAFICA', 100)"));
        Exec(QStringLiteral("INSERT INTO TYCNT_CONTATORE VALUES ('TMAT_MATERIA', 10)"));
    }

    // A collection on the test connection over `select` (ordered by its key), open and on the row `key`.
    TQzQueryCollection& Open(const QString& select, int key = 0, TSQLConnection* on = nullptr)
    {
        auto c = std::make_unique<TQzQueryCollection>();
        c->SetDBConnection(on ? on : connection.get());
        c->SetCommandText(select);
        c->Confirmations = {};
        c->Open();
        if (key && c->Field(0)->AsInteger() != key)
            c->Locate(c->Field(0)->FieldName(), key);
        collections.push_back(std::move(c));
        return *collections.back();
    }
    TQzQueryCollection& People(int key = 0)
    {
        return Open(QString::fromLatin1(kPeople) + QStringLiteral(" ORDER BY IANAID"), key);
    }
    // Only the rows neither trashed nor past their validity.
    TQzQueryCollection& LivePeople(int key = 0)
    {
        return Open(QString::fromLatin1(kPeople) + QStringLiteral(" WHERE DDELETE IS NULL AND DEND IS NULL ORDER BY IANAID"),
                    key);
    }

    // Rows of a query, one text per row, columns joined by "|" (Null as "-").
    QStringList Rows(const QString& sql)
    {
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(sql);
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next()) {
            QStringList cols;
            for (int i = 0; i < q.FieldCount(); ++i) {
                const TField* f = q.Field(i);
                cols.append(f->IsNull() ? QStringLiteral("-") : f->AsString().trimmed());
            }
            rows.append(cols.join(u'|'));
        }
        return rows;
    }
    // People as id|name|city|inserted|trashed|end date (yyyy-mm-dd); time stamps as "ts".
    QStringList PeopleRows()
    {
        return Rows(QStringLiteral(
            "SELECT IANAID, SANANOME, SANACITTA, IIF(DINSERT IS NULL, '-', 'ts'), IIF(DDELETE IS NULL, '-', 'ts'), "
            "IIF(DEND IS NULL, '-', CAST(CAST(DEND AS DATE) AS VARCHAR(10))) FROM TANA_ANAGRAFICA ORDER BY IANAID"));
    }
    static int Key(TDataSet& c) { return c.Field(0)->AsInteger(); }

    std::vector<std::unique_ptr<TQzQueryCollection>> collections;
};
