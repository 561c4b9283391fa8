#pragma once
// A database file whose XML archive holds an application's parameter document and the user parameter document, with
// the user MARIO (id 7), for the parameter manager's tests and benchmarks; and a user document of many users.
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"
#include "tests/support/FirebirdDatabase.h"

#include <QByteArray>
#include <QString>

namespace TestSupport {

// `users` users (U_1000000 ...; MARIO's U_7 among them, the middle one), each with a value of the parameter
// VRO_Nota of VRO: about 150 bytes a user, as the documents of a large school office hold them.
inline QByteArray ManyUsersDocument(int users)
{
    QByteArray text = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<UserMain>\n";
    text.reserve(static_cast<qsizetype>(users) * 160 + 64);
    for (int i = 0; i < users; ++i) {
        const QByteArray id = i == users / 2 ? QByteArray("7") : QByteArray::number(1000000 + i);
        text += "  <User Id=\"U_" + id + "\">\n    <UserAppl Code=\"A_VRO\">\n      <UserParam Name=\"VRO_Nota\">"
                "nota dell'utente " + id + "</UserParam>\n    </UserAppl>\n  </User>\n";
    }
    return text + "</UserMain>\n";
}

struct ParamArchive {
    FirebirdDatabase db;
    TSQLConnection connection;

    // Row 1 the application document of the code, row 2 the user document, both version 1.0.0.
    ParamArchive(const char* code, const QByteArray& application, const QByteArray& users)
    {
        QStringList schema = DatabaseTestSchema();
        schema << QStringLiteral("ALTER TABLE TYXAR_XMLARCHIVIO ADD ILOCKED INTEGER")
               << QStringLiteral("CREATE TABLE TYUSR_USER (IYUSRID INTEGER NOT NULL PRIMARY KEY, SYUSRLOGIN VARCHAR(30))")
               << QStringLiteral("INSERT INTO TYUSR_USER VALUES (7, 'MARIO')")
               << QStringLiteral("INSERT INTO TYXLS_XMLLISTA VALUES (1, 'QZ_PARAMS')");
        db.Create(connection, schema);
        Archive(1, code, application);
        Archive(2, "USER", users);
    }
    void Archive(int id, const char* code, const QByteArray& xml)
    {
        TSQLQuery q;
        q.SetSQLConnection(&connection);
        q.SetSQL(QStringLiteral("INSERT INTO TYXAR_XMLARCHIVIO (IYXARID, SYXARCODICE, IYXARMAJOR, IYXARMINOR, "
                                "IYXARRELEASE, IYXLSID, BYXARXMLFILE) VALUES (:id, :code, 1, 0, 0, 1, :xml)"));
        q.Params().ParamByName(QStringLiteral("id")).SetAsInteger(id);
        q.Params().ParamByName(QStringLiteral("code")).SetAsString(QString::fromLatin1(code));
        q.Params().ParamByName(QStringLiteral("xml")).DataType = ftMemo;
        q.Params().ParamByName(QStringLiteral("xml")).SetAsString(QString::fromUtf8(xml));
        q.ExecSQL();
    }
    // The user document as the archive holds it.
    QString Users()
    {
        TSQLQuery q;
        q.SetSQLConnection(&connection);
        q.SetSQL(QStringLiteral("SELECT BYXARXMLFILE FROM TYXAR_XMLARCHIVIO WHERE IYXARID = 2"));
        q.Open();
        return q.Field(0)->AsString();
    }
};

}  // namespace TestSupport
