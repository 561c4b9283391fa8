#pragma once
// Data-aware edits on the test database: towns (a list with codes) and residents (a record form's table with a
// town key, a share with two decimals, an age and a lock), each with a key counter. The edits sit on a shown form
// with the framework data source over a query collection; the built image library is installed for the icons.
#include "FrameworkDbTest.h"

#include "framework/QzCDB.h"
#include "framework/QzCDBCtrls.h"
#include "framework/QzCSQLConnection.h"
#include "framework/QzUFieldValue.h"
#include "framework/QzUMessages.h"
#include "platform/ImageLibrary.h"
#include "platform/Registry.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLQuery.h"
#include "PrintQString.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <ostream>

// Runs what a timer would run when it fires, without waiting for it.
inline void FireTimer(QTimer* timer)
{
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

class DBEditTest : public FrameworkDbTest {
protected:
    static constexpr const char* kResidents =
        "SELECT IRESID, SRESNOME, ICOMID, NRESQUOTA, IRESETA, ILOCKED FROM TRES_RESIDENTE ORDER BY IRESID";
    static constexpr const char* kTowns =
        "SELECT T.ICOMID, T.SCOMCOD, T.SCOMNOME FROM TCOM_COMUNE T WHERE ##WHERE## ORDER BY T.SCOMNOME";

    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        ASSERT_TRUE(m_registry.isValid() && m_main.isValid());
        RegistryStore::SetFolder(m_registry.path());
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true));
        reg.WriteString(QStringLiteral("MainDir"), m_main.path());
        ASSERT_TRUE(QDir().mkpath(m_main.path() + QStringLiteral("/LIB")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY),
                                m_main.path() + QStringLiteral("/LIB/QzLCommon.dll")));

        connection->UserProfile = 448;
        Exec(QStringLiteral("CREATE TABLE TCOM_COMUNE (ICOMID INTEGER NOT NULL PRIMARY KEY, SCOMCOD VARCHAR(10), "
                            "SCOMNOME VARCHAR(40))"));
        Exec(QStringLiteral("CREATE TABLE TRES_RESIDENTE (IRESID INTEGER NOT NULL PRIMARY KEY, SRESNOME VARCHAR(30), "
                            "ICOMID INTEGER, NRESQUOTA NUMERIC(9,2), IRESETA INTEGER, ILOCKED INTEGER)"));
        const char* towns[][3] = {{"1", "12", "Roma"},   {"2", "20", "Milano"}, {"3", "30", "Napoli"},
                                  {"4", "40", "Torino"}, {"5", "50", "Rovigo"}, {"6", "60", "rocca"}};
        for (const auto& t : towns)
            Exec(QStringLiteral("INSERT INTO TCOM_COMUNE VALUES (%1, '%2', '%3')")
                     .arg(QLatin1String(t[0]), QLatin1String(t[1]), QLatin1String(t[2])));
        Exec(QStringLiteral("INSERT INTO TRES_RESIDENTE VALUES (1, 'Rossi', 2, 10.50, 40, 0)"));
        Exec(QStringLiteral("INSERT INTO TRES_RESIDENTE VALUES (2, 'Neri', 4, NULL, 33, 1)"));
        Exec(QStringLiteral("INSERT INTO TYCNT_CONTATORE VALUES ('TRES_RESIDENTE', 100)"));

        form = std::make_unique<QWidget>();
        form->resize(420, 220);
        source = new TQzDataSource(form.get());
    }
    void TearDown() override
    {
        form.reset();
        collection.reset();
        RegistryStore::SetFolder({});
        FrameworkDbTest::TearDown();
    }

    // The residents, open on the row `key` (the first when 0), or an empty result.
    TQzQueryCollection& Residents(int key = 0, bool empty = false)
    {
        collection = std::make_unique<TQzQueryCollection>();
        collection->SetDBConnection(connection.get());
        collection->SetCommandText(empty ? QStringLiteral("SELECT IRESID, SRESNOME, ICOMID, NRESQUOTA, IRESETA, "
                                                          "ILOCKED FROM TRES_RESIDENTE WHERE IRESID < 0")
                                         : QString::fromLatin1(kResidents));
        collection->Confirmations = {};
        collection->Open();
        if (key)
            collection->Locate(QStringLiteral("IRESID"), key);
        source->SetDataSet(collection.get());
        return *collection;
    }

    template <class Edit>
    Edit* AddEdit(const QString& field, const QRect& bounds)
    {
        auto* edit = new Edit(form.get());
        edit->setGeometry(bounds);
        edit->SetDataSource(source);
        edit->SetDataField(field);
        return edit;
    }

    void Show()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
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
    QStringList ResidentRows()
    {
        return Rows(QStringLiteral("SELECT IRESID, SRESNOME, ICOMID, NRESQUOTA, IRESETA FROM TRES_RESIDENTE "
                                   "ORDER BY IRESID"));
    }

    std::unique_ptr<QWidget> form;
    TQzDataSource* source = nullptr;
    std::unique_ptr<TQzQueryCollection> collection;

private:
    QTemporaryDir m_registry;
    QTemporaryDir m_main;
};
