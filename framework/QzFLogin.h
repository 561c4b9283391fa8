#pragma once
// "Connessione al database": the login window of the framework's connection. The user picks a named connection,
// types user name and password, and maintains the named connections of the connections file on two more pages
// (the list, and one connection's driver, name and parameters).
#include "framework/QzFDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class TDBXConnections;
class TDBXDrivers;
class TQzSQLConnection;

class TfmQzLogin : public TfmQzDialog {
    Q_OBJECT
public:
    explicit TfmQzLogin(QObject* owner = nullptr);
    ~TfmQzLogin() override;

    // The class name the window is registered under, which the connection's LoginForm names by default.
    static constexpr const char* ClassName = "TfmQzLogin";
    static void Register();
    static void Unregister();

    QStackedWidget* pcMain;
    QWidget* tsLogin;
    QWidget* tsConnections;
    QWidget* tsParams;
    // Login page.
    QLabel* imLogo;
    QLabel* laUserName;
    QLineEdit* edUserName;
    QLabel* laPassword;
    QLineEdit* edPassword;
    QLabel* laConnections;
    QComboBox* cbConnections;
    QToolButton* sbConfConnections;
    QPushButton* buConnect;
    QPushButton* buCancel;
    // Connections page.
    QListWidget* lbConnections;
    QPushButton* buAdd;
    QPushButton* buRemove;
    QPushButton* buConfigure;
    QPushButton* buEsc;
    // Params page: one "name=value" parameter per row.
    QLabel* laDriver;
    QComboBox* cbDrivers;
    QLabel* laConnName;
    QLineEdit* edConnName;
    QTableWidget* vleParams;
    QPushButton* buParamsOK;
    QPushButton* buParamsCancel;

    // The connection being edited on the Params page; empty for a new one.
    QString EditedConnection;

    // Binds the window to the connection and its two definition files.
    void Init(TQzSQLConnection* connection);
    QString GetUserName() const;
    QString GetPassword() const;
    // The chosen connection.
    QString ConnectionName() const;

    virtual QString GetLastLoginUser();
    virtual void SetLastLoginUser(const QString& name);
    virtual QString GetLastConnection();
    virtual void SetLastConnection(const QString& name);
    // 0: nothing can be typed; 1: user and password can; 2: and "Connetti" is enabled.
    virtual void SetLoginState(int state);
    void UpdateLoginState();

    // The drivers of the drivers file whose vendor library the system finds.
    QStringList GetInstalledDrivers();
    // The Params page's rows as "name=value" lines, and filled from them.
    QStringList ParamLines() const;
    void SetParamLines(const QStringList& lines);

    // Handlers, also for tests that drive the window directly.
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormClose(TCloseAction& action) override;
    void ShowLastUser();
    void tsLoginEnter();
    void cbConnectionsChange();
    void edPasswordChange();
    void sbConfConnectionsClick();
    void buEscClick();
    void tsConnectionsShow();
    void buAddClick();
    void buConfigureClick();
    void buRemoveClick();
    void cbDriversChange();
    void vleParamsValidate(int row);
    void buParamsOKClick();
    void buParamsCancelClick();

private:
    void ShowPage(QWidget* page);
    TDBXDrivers* Drivers() const;
    TDBXConnections* Connections() const;

    TQzSQLConnection* m_connection = nullptr;
    bool m_filling = false;  // lists filled by the window, not changed by the user
    bool m_activated = false;
};
