/*
 * Puts a filled database under the base fixture's engine and report. SetUp opens the connection,
 * makes it global and starts the framework, and only then does FillRows write the rows through the
 * Add helpers, which draw their keys from NewId and insert with Exec. Scalar, Count and Blob read
 * the tables back for the tests. The generated ids stay in members, so tests can name a row
 * without repeating its number. TearDown takes everything down in the opposite order.
 */
#pragma once
// Reports kept in a fresh embedded database: two applications, their folders (nested, locked and open), templates
// with their dictionaries and custom reports, every key from PYSETGETID and every blob bound as bytes. The
// framework runs on it as the global connection of user "mrossi" (profile 448), with the image library installed.
//
// Application "QZV" (id 1) sees folders 1..4, "ALT" (id 2) sees folder 5 only:
//   1 "Pagelle"  locked           template 1 "Pagella primo periodo"   custom 1 "Pagella classi prime"
//     3 "Scrutini" open             template 2 "Tabellone"               custom 2 "Tabellone ridotto"
//       4 "archivio" locked
//   2 "Registri" open             template 3 "Elenco alunni"
//   5 "Altro programma" open (ALT) template 4 "Modulo esterno"          custom 3 "Pagella altrove" (of template 1)
// Custom report 3 belongs to a folder QZV does not see, so its tree shows it at the root.
#include "ManagementFixture.h"

#include "framework/QzCDB.h"
#include "framework/QzCSQLConnection.h"
#include "framework/QzUConfig.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUFieldValue.h"
#include "framework/QzUStart.h"
#include "platform/Registry.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLQuery.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "tests/support/FirebirdDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class ReportStoreTest : public ManagementTest {
protected:
    // The steps depend on each other, so their order matters. If the image library cannot be
    // installed, ASSERT_TRUE leaves here with no database or connection created; gtest then skips
    // the test body but still runs TearDown.
    void SetUp() override
    {
        ManagementTest::SetUp();
        ASSERT_TRUE(m_installed->Install());
        db = std::make_unique<TestSupport::FirebirdDatabase>();
        connection = std::make_unique<TQzSQLConnection>();
        // A login prompt would wait for a user, and these tests have none.
        connection->LoginPrompt = false;
        // The key schema goes in ahead of the report tables, whose ids NewId draws later.
        db->Create(*connection, TestSupport::KeySchema() + Schema());
        // Set once open: a connection with a user name records the user's last access when it opens.
        connection->UserName = QStringLiteral("mrossi");
        connection->UserProfile = 448;
        // Made global before Start, because the framework works on this connection.
        SetQzSQLConnection(connection.get());
        QzFramework::Start();
        // Comes last, as both the keys and the inserts go through the open connection.
        FillRows();
    }
    // Undoes SetUp from the end. The framework stops while its connection still exists, the global
    // pointer is cleared before the connection is destroyed so that it never dangles, and the
    // connection goes before the database it is open on. Releasing m_installed puts the registry
    // back to its default folder before the base class shuts the engine down.
    void TearDown() override
    {
        QzFramework::Stop();
        SetQzSQLConnection(nullptr);
        QzDBUtil::Finalize();
        connection.reset();
        db.reset();
        m_installed.reset();
        ManagementTest::TearDown();
    }

    // A folder without a parent has a null iYRfoId_p and is a root. Which application sees a
    // folder is not in the folder's row but in TYApvRfo, so one folder could be linked to several
    // applications.
    static QStringList Schema()
    {
        // The order follows the foreign keys: a table must exist before another refers to it, so
        // applications and folders come first and custom reports, which refer to both templates
        // and folders, come last.
        return {
            QStringLiteral("CREATE TABLE TYApp_Application (iYAppId INTEGER NOT NULL PRIMARY KEY, "
                           "sYAppCod VARCHAR(10) NOT NULL UNIQUE, sYAppDesc VARCHAR(60))"),
            QStringLiteral("CREATE TABLE TYRfo_RptFolder (iYRfoId INTEGER NOT NULL PRIMARY KEY, "
                           "iYRfoId_p INTEGER REFERENCES TYRfo_RptFolder (iYRfoId), sYRfoDesc VARCHAR(60), "
                           "iLocked SMALLINT DEFAULT 0 NOT NULL)"),
            QStringLiteral("CREATE TABLE TYApvRfo (iYApvRfoId INTEGER NOT NULL PRIMARY KEY, "
                           "iYAppId INTEGER NOT NULL REFERENCES TYApp_Application (iYAppId), "
                           "iYRfoId INTEGER NOT NULL REFERENCES TYRfo_RptFolder (iYRfoId))"),
            QStringLiteral("CREATE TABLE TYRpt_RptTemplate (iYRptId INTEGER NOT NULL PRIMARY KEY, "
                           "iYRfoId INTEGER NOT NULL REFERENCES TYRfo_RptFolder (iYRfoId), sYRptDesc VARCHAR(60), "
                           "bYRptReport BLOB SUB_TYPE BINARY, bYRptVar BLOB SUB_TYPE BINARY)"),
            QStringLiteral("CREATE TABLE TYRpc_RptCustom (iYRpcId INTEGER NOT NULL PRIMARY KEY, "
                           "iYRptId INTEGER NOT NULL REFERENCES TYRpt_RptTemplate (iYRptId), "
                           "iYRfoId INTEGER NOT NULL REFERENCES TYRfo_RptFolder (iYRfoId), sYRpcDesc VARCHAR(60), "
                           "bYRpcReport BLOB SUB_TYPE BINARY)"),
        };
    }

    // A template of one page with one text object "Testo".
    static QByteArray TemplateBytes(const QString& text)
    {
        // A local report, separate from the fixture's member of the same name, so building the
        // bytes leaves the report bound to the parser alone.
        TfrReport report;
        TfrPage* page = report.Pages.Add();
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("Testo");
        memo->SetBounds(40, 40, 400, 20);
        memo->Memo = QStringList{text};
        page->Add(memo);
        QByteArray bytes;
        // The buffer writes straight into `bytes`, so the array is complete once the save returns,
        // without closing the buffer.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        report.SaveTemplateToStream(buffer);
        return bytes;
    }
    // A dictionary block with the variable `name` = `expression` in the category "Scuola".
    static QByteArray DictionaryBytes(const QString& name, const QString& expression)
    {
        TfrReport report;
        // The leading space marks the entry as a category, which has no expression. It is set
        // first so that the variable added next falls under it.
        report.Dictionary->VariableEntries.SetVariable(QStringLiteral(" Scuola"), QString());
        report.Dictionary->VariableEntries.SetVariable(name, expression);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        report.Dictionary->SaveToStream(buffer);
        return bytes;
    }

    // Draws a new key for the table through the open connection; the id is the first value of the
    // result. The database is fresh for each test, so the ids of a table start at 1 and follow the
    // order of the calls.
    int NewId(const QString& table)
    {
        TQzFieldValue keys;
        GenerateKeyIds(keys, connection.get(), table);
        return VarAsInteger(keys.GetValue(0));
    }
    // Runs a statement with its parameters bound by name; the rows it changed.
    int Exec(const QString& sql, const QList<std::pair<QString, QVariant>>& params = {})
    {
        TSQLQuery query;
        query.SetSQLConnection(connection.get());
        query.SetSQL(sql);
        for (const auto& [name, value] : params) {
            // The name must match a :NAME marker in the statement, so the SQL is set before any
            // parameter is looked up.
            TParam& p = query.Params().ParamByName(name);
            // The test goes by the variant's type and not its content, so the empty array of a
            // template without dictionary is bound as a blob too.
            if (value.metaType().id() == QMetaType::QByteArray)
                p.DataType = ftBlob;
            p.Value = value;
        }
        return query.ExecSQL();
    }
    // The first column of the first row, Null without rows.
    QVariant Scalar(const QString& sql, const QList<std::pair<QString, QVariant>>& params = {})
    {
        TSQLQuery query;
        query.SetSQLConnection(connection.get());
        query.SetSQL(sql);
        for (const auto& [name, value] : params)
            query.Params().ParamByName(name).Value = value;
        query.Open();
        if (query.IsEmpty())
            return VarNull();
        const TField* field = query.Field(0);
        // A NULL column gives the same result as no row at all, so a caller cannot tell the two
        // apart.
        if (field->IsNull())
            return VarNull();
        // Binary columns leave as a byte array, the form that Blob expects. The cast relies on
        // fields with this storage being blob fields.
        if (field->Storage() == TStorageKind::Bytes)
            return static_cast<const TBlobField*>(field)->AsBytes();
        return field->AsVariant();
    }
    // Meant for a COUNT query, which gives one row even on an empty table.
    int Count(const QString& sql) { return VarAsInteger(Scalar(sql)); }
    // The statement must have a parameter :ID. A missing row and a NULL blob both come back as an
    // empty array.
    QByteArray Blob(const QString& sql, int id)
    {
        const QVariant v = Scalar(sql, {{QStringLiteral("ID"), id}});
        return VarIsNull(v) ? QByteArray() : v.toByteArray();
    }

    // The code is UNIQUE in the table, so adding the same one twice fails; the description is left
    // NULL.
    int AddApplication(const QString& code)
    {
        const int id = NewId(QStringLiteral("TYAPP_APPLICATION"));
        Exec(QStringLiteral("INSERT INTO TYApp_Application (iYAppId, sYAppCod) VALUES (:ID, :COD)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("COD"), code}});
        return id;
    }
    // Writes two rows, the folder and then the link that lets the application see it; the link
    // refers to the folder, so it cannot go first. Without a parent a NULL is bound and the folder
    // becomes a root.
    int AddFolder(int application, std::optional<int> parent, const QString& name, bool locked)
    {
        const int id = NewId(QStringLiteral("TYRFO_RPTFOLDER"));
        Exec(QStringLiteral("INSERT INTO TYRfo_RptFolder (iYRfoId, iYRfoId_p, sYRfoDesc, iLocked) "
                            "VALUES (:ID, :P, :D, :L)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("P"), parent ? QVariant(*parent) : VarNull()},
              {QStringLiteral("D"), name}, {QStringLiteral("L"), locked ? 1 : 0}});
        // The link has a key of its own, drawn from its own table's sequence while the parameter
        // list is built, before the insert runs.
        Exec(QStringLiteral("INSERT INTO TYApvRfo (iYApvRfoId, iYAppId, iYRfoId) VALUES (:ID, :A, :F)"),
             {{QStringLiteral("ID"), NewId(QStringLiteral("TYAPVRFO"))}, {QStringLiteral("A"), application},
              {QStringLiteral("F"), id}});
        return id;
    }
    // The folder must exist already. An empty dictionary is allowed and stands for a template
    // without variables.
    int AddTemplate(int folder, const QString& name, const QByteArray& report, const QByteArray& dictionary)
    {
        const int id = NewId(QStringLiteral("TYRPT_RPTTEMPLATE"));
        Exec(QStringLiteral("INSERT INTO TYRpt_RptTemplate (iYRptId, iYRfoId, sYRptDesc, bYRptReport, bYRptVar) "
                            "VALUES (:ID, :F, :D, :R, :V)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("F"), folder}, {QStringLiteral("D"), name},
              {QStringLiteral("R"), report}, {QStringLiteral("V"), dictionary}});
        return id;
    }
    // The folder is given apart from the template and need not be the template's own: "Pagella
    // altrove" comes from a template in Pagelle but is kept in the other application's folder.
    int AddCustom(int templateId, int folder, const QString& name, const QByteArray& report)
    {
        const int id = NewId(QStringLiteral("TYRPC_RPTCUSTOM"));
        Exec(QStringLiteral("INSERT INTO TYRpc_RptCustom (iYRpcId, iYRptId, iYRfoId, sYRpcDesc, bYRpcReport) "
                            "VALUES (:ID, :T, :F, :D, :R)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("T"), templateId}, {QStringLiteral("F"), folder},
              {QStringLiteral("D"), name}, {QStringLiteral("R"), report}});
        return id;
    }

    // The order of the calls fixes the ids. Folders are numbered as they are added, Pagelle 1,
    // Registri 2, Scrutini 3, so a new one in between would shift those after it. Parents come
    // before their children because the child's insert needs the parent's id.
    void FillRows()
    {
        appQzv = AddApplication(QStringLiteral("QZV"));
        appAlt = AddApplication(QStringLiteral("ALT"));
        fPagelle = AddFolder(appQzv, std::nullopt, QStringLiteral("Pagelle"), true);
        fRegistri = AddFolder(appQzv, std::nullopt, QStringLiteral("Registri"), false);
        fScrutini = AddFolder(appQzv, fPagelle, QStringLiteral("Scrutini"), false);
        fArchivio = AddFolder(appQzv, fScrutini, QStringLiteral("archivio"), true);
        fAltro = AddFolder(appAlt, std::nullopt, QStringLiteral("Altro programma"), false);
        // The inner quotes make the expression a string constant; without them the parser would
        // look for names. The [Comune] in two of the texts below refers to this variable, and the
        // accents take non-ASCII text through the blob.
        const QByteArray comune = DictionaryBytes(QStringLiteral("Comune"), QStringLiteral("'Città di Forlì'"));
        tPagella = AddTemplate(fPagelle, QStringLiteral("Pagella primo periodo"),
                               TemplateBytes(QStringLiteral("Pagella di [Comune]")), comune);
        tTabellone = AddTemplate(fScrutini, QStringLiteral("Tabellone"), TemplateBytes(QStringLiteral("Tabellone")),
                                 QByteArray());
        tElenco = AddTemplate(fRegistri, QStringLiteral("Elenco alunni"), TemplateBytes(QStringLiteral("Elenco")),
                              QByteArray());
        tEsterno = AddTemplate(fAltro, QStringLiteral("Modulo esterno"), TemplateBytes(QStringLiteral("Esterno")),
                               QByteArray());
        cPrime = AddCustom(tPagella, fPagelle, QStringLiteral("Pagella classi prime"),
                           TemplateBytes(QStringLiteral("Prime di [Comune]")));
        cRidotto = AddCustom(tTabellone, fScrutini, QStringLiteral("Tabellone ridotto"),
                             TemplateBytes(QStringLiteral("Ridotto")));
        cAltrove = AddCustom(tPagella, fAltro, QStringLiteral("Pagella altrove"),
                             TemplateBytes(QStringLiteral("Altrove")));
    }

    // Declared before the connection, so that plain member destruction would also drop the
    // connection first.
    std::unique_ptr<TestSupport::FirebirdDatabase> db;
    std::unique_ptr<TQzSQLConnection> connection;
    // Zero until FillRows has run, a value that no generated id takes.
    int appQzv = 0, appAlt = 0;
    int fPagelle = 0, fRegistri = 0, fScrutini = 0, fArchivio = 0, fAltro = 0;
    int tPagella = 0, tTabellone = 0, tElenco = 0, tEsterno = 0;
    int cPrime = 0, cRidotto = 0, cAltrove = 0;

private:
    // Built together with the fixture, temporary folders included, but not installed until SetUp.
    // The optional lets TearDown destroy it at a chosen point, before the base class's own
    // teardown.
    std::optional<InstalledImageLibrary> m_installed{std::in_place};
};
