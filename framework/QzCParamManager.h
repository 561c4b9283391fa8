#pragma once
// The parameter manager: it loads the parameter document of each application code it is given from the database's
// XML archive (list "QZ_PARAMS"), overlays the current user's values from the user document (archive entry
// "USER"), copies the values into the global named values, and writes changed values back to the archive.
//
// Values of administrative applications are stored under the shared key "U_ADMIN_" + "A_" + code, and they are
// loaded and saved under the same tagged code, so a value saved is the value loaded next time.
#include "framework/QzUXMLParams.h"
#include "platform/sql/SQLConnection.h"

#include <QDomDocument>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QScrollArea;
class QWidget;
class TSQLQuery;
class TfmQzParams;

// Data of a node of the editor's category tree.
struct TQzCategNode {
    QString AppCode;
    QString Category;
};
Q_DECLARE_METATYPE(TQzCategNode)

// Asked before a parameter's control is made; false skips the parameter.
using TQzBeforeCreateEvent = std::function<void(TQzXMLParam* XMLParam, bool& CanContinue)>;
// Told after a control was made.
using TQzAfterCreateEvent = std::function<void(QWidget* Sender, TQzXMLParam* XMLParam)>;
// Asked before a control's value is written; false marks the value as not allowed.
using TQzParamEvent = std::function<void(QWidget* Sender, TQzXMLParam* XMLParam, bool& CanContinue)>;
// Before a list is filled or a value put into or taken from a control; false means the handler did it.
using TQzParamFillEvent = std::function<void(QWidget* Sender, TQzXMLParam* XMLParam, bool& UseDefault)>;

class TQzParamManager : public QObject {
    Q_OBJECT
public:
    explicit TQzParamManager(QObject* owner = nullptr);
    ~TQzParamManager() override;

    // Lines "code=version" ("a.b.c", or empty for the newest archived version).
    QStringList ApplCodeList{QStringLiteral("QZ=")};
    bool ReadOnly = false;

    TQzBeforeCreateEvent BeforeCreateCtrl;
    TQzAfterCreateEvent AfterCreateCtrl;
    TQzParamEvent OnCheckValue;
    TQzParamFillEvent OnFillListParam;
    TQzParamFillEvent OnReadParam;
    TQzParamFillEvent OnWriteParam;

    // Stored upper-cased; a new name forgets the cached user key.
    QString UserName() const { return m_userName; }
    void SetUserName(const QString& value);
    TSQLConnection* DBConnection() const { return m_connection; }
    // An open connection with a user name set pushes the parameters into the global values at once.
    void SetDBConnection(TSQLConnection* connection);

    // The manager's own parameters and category lines (the editor's tree) and the user document. The document
    // is built from the loaded text on first use (the load itself reads the text in one pass), without the later
    // users and applications of an Id or code already seen.
    TQzXMLParamList& Params() { return m_params; }
    QStringList& CategoryLines() { return m_categoryLines; }
    QDomDocument& UserDocument();

    // Without a connection: EQzInternalError "TQzParamManager.DBConnection non assegnata". With a list: the
    // parameters of every code (with the category lines when given), their defaults, then the user's values.
    // A damaged user document asks whether to go on with an empty one; Cancel abandons the load.
    void LoadParameters(TQzXMLParamList* list, QStringList* categoryLines = nullptr);
    // Loads the manager's own list and sets a global value per parameter, typed.
    void PushToGlobalValues();
    // Writes the modified values into the user document and the document into the archive row "USER" of the
    // version in the global value "UserParamVer". No such row: EQzInternalError "USER versione <v> non presente
    // nel database", and the values stay marked modified. Before anything is written, a changed value the next
    // load would not read as itself is refused (EQzError, UnsavableParamValue); a save that runs out of memory
    // leaves the row as it was (EQzError "Memoria insufficiente ..."). A document not yet asked for as a DOM is
    // written over its loaded text, at a few times its size.
    void SaveUserParameters();

    // Places the query on the newest archived version of the code not newer than `version` (the newest of all for
    // an empty version) and returns its row id. EQzInternalError "Applicazione <code> non presente" /
    // "<code> versione <version> non presente nel database".
    int FindArchive(TSQLQuery& query, const QString& code, const QString& version);
    // The archived text of that version.
    QString LoadArchiveText(const QString& code, const QString& version);
    // The archived document; a text ParseParamDocument refuses raises EQzInternalError.
    void LoadArchiveXml(const QString& code, const QString& version, QDomDocument& document);
    // "U_" + the user's id, cached. EQzInternalError "L'utente <name> non esiste".
    QString GetUserKey();
    // The parameters of one application and category (exact comparison), in list order.
    static std::vector<TQzXMLParam*> ParamsOfCategory(const TQzXMLParamList& list, const QString& code,
                                                      const QString& category);

    // ---- the editor "Impostazione parametri"

    // The owned editor window, made on first use.
    TfmQzParams* Editor();
    // Loads the parameters with their category lines, fills the editor's tree and runs the editor modally; the
    // run's result (1 OK, 2 Cancel).
    int ShowEditor();

    // The editor's Apply button enabled.
    virtual void ValueChanged();
    // The Help of the control's parameter into the editor's help box.
    virtual void ShowParamHelp(QWidget* control);
    // The five below call their event when one is assigned.
    virtual void DoBeforeCreateCtrl(TQzXMLParam* param, bool& canContinue);
    virtual void DoAfterCreateCtrl(QWidget* control, TQzXMLParam* param);
    virtual void DoCheckValue(QWidget* control, TQzXMLParam* param, bool& canContinue);
    virtual void DoFillListParam(QWidget* control, TQzXMLParam* param, bool& useDefault);
    virtual void DoReadParam(QWidget* control, TQzXMLParam* param, bool& useDefault);
    virtual void DoWriteParam(QWidget* control, TQzXMLParam* param, bool& useDefault);
    // Every control of the work space with a parameter, in order: asked (OnCheckValue), then its value written
    // into the parameter. The first value not allowed ends the walk; a control that can take the focus gets it
    // and EQzError "Valore non ammesso (<Caption>)" is raised. A value TakeValue refuses gets the same, with what
    // is wanted after it.
    virtual void WriteControls(QScrollArea* workspace);
    // The category lines as the tree's nodes (a line's leading blanks give its level), each with its node data;
    // nothing for a control that is no tree of the editor.
    virtual void FillCategoryTree(QWidget* tree);
    // Writes the controls of the category being left, then makes one control per visible parameter of the node's
    // application and category.
    virtual void BuildWorkspace(QScrollArea* workspace, const TQzCategNode* node);

    // The value into the control (date edit, drop-down, check box, edit box); another control raises
    // EQzInternalError "Controllo <class> non supportato".
    void PutValue(QWidget* control, TQzXMLParam* param);
    // The control's value as the parameter stores it, into the parameter; the same error for another control.
    // False, the parameter untouched, for an enabled edit box of an integer parameter whose text is no whole
    // number of 32 bits (decimal, a sign allowed; blanks around are dropped), or of a real parameter whose text
    // ParamRealValue does not read: its reading would fail later, or give 0.
    bool TakeValue(QWidget* control, TQzXMLParam* param);
    // The parameter a control of the work space stands for (its tag); none for other controls.
    static TQzXMLParam* ParamOfControl(const QWidget* control);
    static void SetParamOfControl(QWidget* control, TQzXMLParam* param);
    // Whether the parameter's control takes input: not read-only, and an administrative application's values
    // only for the framework connection's user "ADMIN".
    bool CanEdit(const TQzXMLParam& param) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSQLConnection& CheckConnection() const;
    // False when the user cancels going on after a damaged document.
    bool LoadUserValues(TQzXMLParamList& list);

    QString m_userName;
    QPointer<TSQLConnection> m_connection;
    TQzXMLParamList m_params;
    QStringList m_categoryLines;
    QDomDocument m_userDocument;
    // The loaded text UserDocument() has yet to build into m_userDocument.
    QString m_userText;
    bool m_userTextPending = false;
    QString m_userKey;
    QPointer<TfmQzParams> m_editor;
};
