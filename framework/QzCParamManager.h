#pragma once
// The parameter manager: it loads the parameter document of each application code it is given from the database's
// XML archive (list "QZ_PARAMS"), overlays the current user's values from the user document (archive entry
// "USER"), copies the values into the global named values, and writes changed values back to the archive.
//
// Values of administrative applications are stored under the shared key "U_ADMIN_" + "A_" + code, and they are
// loaded and saved under the same tagged code, so a value saved is the value loaded next time.
#include "framework/QzUXMLParams.h"

#include <QDomDocument>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class TSQLConnection;
class TSQLQuery;

// Data of a node of the editor's category tree.
struct TQzCategNode {
    QString AppCode;
    QString Category;
};

class TQzParamManager : public QObject {
    Q_OBJECT
public:
    explicit TQzParamManager(QObject* owner = nullptr);
    ~TQzParamManager() override;

    // Lines "code=version" ("a.b.c", or empty for the newest archived version).
    QStringList ApplCodeList{QStringLiteral("QZ=")};
    bool ReadOnly = false;

    // Stored upper-cased; a new name forgets the cached user key.
    QString UserName() const { return m_userName; }
    void SetUserName(const QString& value);
    TSQLConnection* DBConnection() const { return m_connection; }
    // An open connection with a user name set pushes the parameters into the global values at once.
    void SetDBConnection(TSQLConnection* connection);

    // The manager's own parameters and category lines (the editor's tree) and the user document.
    TQzXMLParamList& Params() { return m_params; }
    QStringList& CategoryLines() { return m_categoryLines; }
    QDomDocument& UserDocument() { return m_userDocument; }

    // Without a connection: EQzInternalError "TQzParamManager.DBConnection non assegnata". With a list: the
    // parameters of every code (with the category lines when given), their defaults, then the user's values.
    // A damaged user document asks whether to go on with an empty one; Cancel abandons the load.
    void LoadParameters(TQzXMLParamList* list, QStringList* categoryLines = nullptr);
    // Loads the manager's own list and sets a global value per parameter, typed.
    void PushToGlobalValues();
    // Writes the modified values into the user document and the document into the archive row "USER" of the
    // version in the global value "UserParamVer". No such row: EQzInternalError "USER versione <v> non presente
    // nel database", and the values stay marked modified.
    void SaveUserParameters();

    // Places the query on the newest archived version of the code not newer than `version` (the newest of all for
    // an empty version) and returns its row id. EQzInternalError "Applicazione <code> non presente" /
    // "<code> versione <version> non presente nel database".
    int FindArchive(TSQLQuery& query, const QString& code, const QString& version);
    // The archived text of that version.
    QString LoadArchiveText(const QString& code, const QString& version);
    // The archived document; a text that is no XML raises EQzInternalError.
    void LoadArchiveXml(const QString& code, const QString& version, QDomDocument& document);
    // "U_" + the user's id, cached. EQzInternalError "L'utente <name> non esiste".
    QString GetUserKey();
    // The parameters of one application and category (exact comparison), in list order.
    static std::vector<TQzXMLParam*> ParamsOfCategory(const TQzXMLParamList& list, const QString& code,
                                                      const QString& category);

protected:
    // The editor's controls write their values into the parameters before a save; nothing without an editor.
    virtual void WriteControls() {}

private:
    TSQLConnection& CheckConnection() const;
    bool LoadUserDocument();

    QString m_userName;
    QPointer<TSQLConnection> m_connection;
    TQzXMLParamList m_params;
    QStringList m_categoryLines;
    QDomDocument m_userDocument;
    QString m_userKey;
};
