#include "framework/QzCSQLConnection.h"

#include "framework/QzUMessages.h"

TQzSQLConnection::TQzSQLConnection(QObject* owner) : TSQLConnection(owner) {}

bool TQzSQLConnection::HasProfile(qint32 mask) const { return (UserProfile & mask) == mask; }

bool TQzSQLConnection::CheckProfile(qint32 mask) const
{
    if (HasProfile(mask))
        return true;
    QzMessageDlg(QStringLiteral("Operazione non consentita all'utente %1").arg(UserName), mtWarning, {mbOK}, mbOK);
    return false;
}
