#pragma once
// The framework's database connection. For now the profile members that report management and the query
// collections test; the login through the connections file, the user checks and the version alignment join it
// later (never with built-in passwords that would open the program).
#include "platform/sql/SQLConnection.h"

class TQzSQLConnection : public TSQLConnection {
    Q_OBJECT
public:
    explicit TQzSQLConnection(QObject* owner = nullptr);

    // Framework user name and the profile bit mask of the logged-in user (0 until a login sets it).
    QString UserName;
    qint32 UserProfile = 0;

    // The profile holds every bit of the mask (an empty mask is always held).
    bool HasProfile(qint32 mask) const;
    // HasProfile; when not, the warning "Operazione non consentita all'utente <UserName>" (OK only) and false.
    bool CheckProfile(qint32 mask) const;
};
