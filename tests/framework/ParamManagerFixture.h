/*
 * Stores parameter documents as rows of the archive table, builds parameter managers on them for a
 * chosen user, and lets a test compare what a manager holds with what is stored. Most tests start
 * from LoadedManager, then read or edit by parameter name with ValueOf, Change and ModifiedOf.
 * StoreUserDocument and StoredUserDocument go straight to the table, past the manager. The
 * managers work on the fixture's own connection, so a test must let them go before TearDown
 * destroys it.
 */
#pragma once
// A database file with users, the archive list "QZ_PARAMS" and parameter documents QZ 1.0.0, 1.2.0 and 2.0.0, VRO
// 1.0.0 and the user document USER 1.0.0, for the parameter manager and its editor.
#include "FrameworkDbTest.h"
#include "framework/QzCParamManager.h"
#include "framework/QzUMessages.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLQuery.h"

#include <functional>
#include <memory>

// The version text becomes the default of the parameter <code>_Versione, which shows which
// document was loaded: for row 3 of SetUp, QZ_Versione is "1.2.0". All three texts go into one arg
// call, so a percent sign inside extra is left alone.
inline QString ArchivedApplication(const char* code, const char* version, const char* extra = "")
{
    return QStringLiteral(R"(<?xml version="1.0" standalone="yes"?>
<Application Code="%1" Name="Applicazione %1">
  <Categories>
    <Category Name="Generale" Caption="Generale">
      <Category Name="Date" Caption="Date e ore"/>
    </Category>
    <Category Name="Stampa" Caption="Stampa"/>
  </Categories>
  <Parameters>
    <Param Name="%1_Versione" Category="Generale" Caption="Versione" Type="string" Default="%2"/>
    %3
  </Parameters>
</Application>)")
        .arg(QString::fromLatin1(code), QString::fromLatin1(version), QString::fromUtf8(extra));
}

// Each type appears once, and each Category must be one that ArchivedApplication declares. The
// real is written with a decimal comma, as the Italian format settings expect, and the enum's
// default must be among its ListValues.
inline const char kQzParams[] = R"(
    <Param Name="QZP_DateSeparator" Category="Date" Caption="Separatore" Type="string" Default="/"/>
    <Param Name="QZP_TransTry" Category="Generale" Caption="Tentativi" Type="integer" Default="3"/>
    <Param Name="Flag" Category="Generale" Caption="Attivo" Type="boolean" Default="1"/>
    <Param Name="Peso" Category="Stampa" Caption="Peso" Type="real" Default="2,5"/>
    <Param Name="Colore" Category="Stampa" Caption="Colore" Type="enum" ListValues="rosso;verde" Default="verde"/>
    <Param Name="Inizio" Category="Date" Caption="Inizio" Type="datetime" Default="46000"/>)";

// Holds duplicates on purpose of lookup: U_7 has the section A_VRO twice, and u_7 differs from it
// only in case. Each has its own VRO_Nota, so the value read shows which one was taken. In the
// A_QZ section, the separator differs from its default, Peso equals it, and Ignoto is declared
// nowhere in kQzParams.
inline const char kUsers[] = R"(<?xml version="1.0" standalone="yes"?>
<UserMain>
  <User Id="U_7">
    <UserAppl Code="A_VRO"><UserParam Name="VRO_Nota">mia</UserParam></UserAppl>
    <UserAppl Code="A_VRO"><UserParam Name="VRO_Nota">seconda applicazione</UserParam></UserAppl>
  </User>
  <User Id="U_ADMIN_A_QZ">
    <UserAppl Code="A_QZ">
      <UserParam Name="QZP_DateSeparator">-</UserParam>
      <UserParam Name="Peso">2,5</UserParam>
      <UserParam Name="Ignoto">x</UserParam>
    </UserAppl>
  </User>
  <User Id="u_7">
    <UserAppl Code="A_VRO"><UserParam Name="VRO_Nota">secondo utente</UserParam></UserAppl>
  </User>
</UserMain>)";

class ParamManagerTest : public FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        // Archive doesn't name this column in its INSERT, so the rows start with NULL in it.
        Exec(QStringLiteral("ALTER TABLE TYXAR_XMLARCHIVIO ADD ILOCKED INTEGER"));
        Exec(QStringLiteral("CREATE TABLE TYUSR_USER (IYUSRID INTEGER NOT NULL PRIMARY KEY, SYUSRLOGIN VARCHAR(30))"));
        Exec(QStringLiteral("INSERT INTO TYUSR_USER VALUES (7, 'MARIO')"));
        Exec(QStringLiteral("INSERT INTO TYUSR_USER VALUES (8, 'LUIGI')"));
        Exec(QStringLiteral("INSERT INTO TYUSR_USER VALUES (1, 'ADMIN')"));
        Exec(QStringLiteral("INSERT INTO TYXLS_XMLLISTA VALUES (1, 'QZ_PARAMS')"));
        Exec(QStringLiteral("INSERT INTO TYXLS_XMLLISTA VALUES (2, 'ALTRA_LISTA')"));
        Archive(1, "QZ", 1, 0, 0, 1, ArchivedApplication("QZ", "1.0.0", kQzParams));
        Archive(2, "QZ", 2, 0, 0, 1, ArchivedApplication("QZ", "2.0.0", kQzParams));
        // Stored after 2.0.0, so the order of the ids is not the order of the versions.
        Archive(3, "QZ", 1, 2, 0, 1, ArchivedApplication("QZ", "1.2.0", kQzParams));
        // The highest version of QZ, but in list 2: a search that ignored the list would take it,
        // and QZ_Versione would then read "altra lista".
        Archive(4, "QZ", 9, 0, 0, 2, ArchivedApplication("QZ", "altra lista"));
        Archive(5, "VRO", 1, 0, 0, 1,
                ArchivedApplication("VRO", "1.0.0",
                            R"(<Param Name="VRO_Nota" Category="Generale" Caption="Nota" Type="string" Default="-"/>)"));
        Archive(6, "USER", 1, 0, 0, 1, QString::fromUtf8(kUsers));
    }

    void Archive(int id, const char* code, int major, int minor, int release, int list, const QString& xml)
    {
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(QStringLiteral("INSERT INTO TYXAR_XMLARCHIVIO (IYXARID, SYXARCODICE, IYXARMAJOR, IYXARMINOR, "
                                "IYXARRELEASE, IYXLSID, BYXARXMLFILE) VALUES (:id, :code, :ma, :mi, :re, :list, :xml)"));
        q.Params().ParamByName(QStringLiteral("id")).SetAsInteger(id);
        q.Params().ParamByName(QStringLiteral("code")).SetAsString(QString::fromLatin1(code));
        q.Params().ParamByName(QStringLiteral("ma")).SetAsInteger(major);
        q.Params().ParamByName(QStringLiteral("mi")).SetAsInteger(minor);
        q.Params().ParamByName(QStringLiteral("re")).SetAsInteger(release);
        q.Params().ParamByName(QStringLiteral("list")).SetAsInteger(list);
        // The parameter is typed as a memo before its text is set, because it carries a whole
        // document.
        q.Params().ParamByName(QStringLiteral("xml")).DataType = ftMemo;
        q.Params().ParamByName(QStringLiteral("xml")).SetAsString(xml);
        q.ExecSQL();
    }

    // Loads nothing: a test that wants to set more on the manager first calls this and then
    // LoadParameters itself. The manager gets a plain pointer to the connection, which stays the
    // fixture's.
    std::unique_ptr<TQzParamManager> Manager(const QStringList& codes, const char* user)
    {
        auto m = std::make_unique<TQzParamManager>();
        m->ApplCodeList = codes;
        m->SetDBConnection(connection.get());  // before the user: no push yet
        m->SetUserName(QString::fromLatin1(user));
        return m;
    }

    // A manager of the codes for the user, its parameters loaded.
    std::unique_ptr<TQzParamManager> LoadedManager(const QStringList& codes, const char* user)
    {
        auto m = Manager(codes, user);
        m->LoadParameters(&m->Params());
        return m;
    }

    static QString ValueOf(TQzParamManager& m, const char* name)
    {
        const int i = m.Params().IndexOfName(QString::fromLatin1(name));
        return i < 0 ? QStringLiteral("<none>") : m.Params().Items(i)->Value;
    }
    static void Change(TQzParamManager& m, const char* name, const QString& value)
    {
        // The name must be among the loaded parameters, since its index goes to Items unchecked.
        // The change goes through SetValue and not straight into Value.
        m.Params().Items(m.Params().IndexOfName(QString::fromLatin1(name)))->SetValue(value);
    }
    static bool ModifiedOf(TQzParamManager& m, const char* name)
    {
        return m.Params().Items(m.Params().IndexOfName(QString::fromLatin1(name)))->Modified;
    }

    // The user document (row 6) replaced, and as stored.
    void StoreUserDocument(const QString& users)
    {
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        // An update, so it relies on the row 6 that SetUp archives.
        q.SetSQL(QStringLiteral("UPDATE TYXAR_XMLARCHIVIO SET BYXARXMLFILE = :xml WHERE IYXARID = 6"));
        q.Params().ParamByName(QStringLiteral("xml")).DataType = ftMemo;
        q.Params().ParamByName(QStringLiteral("xml")).SetAsString(users);
        q.ExecSQL();
    }
    QString StoredUserDocument()
    {
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(QStringLiteral("SELECT BYXARXMLFILE FROM TYXAR_XMLARCHIVIO WHERE IYXARID = 6"));
        q.Open();
        return q.Field(0)->AsString();
    }

    static QString ErrorOf(const std::function<void()>& action)
    {
        // Only EQzInternalError is turned into text; another exception passes through and fails
        // the test. An empty result means the action ended without that error.
        try {
            action();
        } catch (const EQzInternalError& e) {
            return e.Message();
        }
        return {};
    }
};

