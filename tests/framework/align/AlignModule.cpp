// A stand-in for the database alignment module: it writes what it was called with to "align.txt" in the log
// folder and answers the result written in "result.txt" of the script folder (0 when there is none).
#include <QFile>
#include <QString>

class TSQLConnection;

extern "C" Q_DECL_EXPORT void alignDB(TSQLConnection* connection, const QString& connectionName,
                                      const QString& startVersion, const QString& endVersion, const QString& dbCode,
                                      int& result, const QString& scriptFolder, const QString& logFolder)
{
    QFile answer(scriptFolder + QStringLiteral("result.txt"));
    result = answer.open(QIODevice::ReadOnly) ? answer.readAll().trimmed().toInt() : 0;
    QFile log(logFolder + QStringLiteral("align.txt"));
    if (log.open(QIODevice::WriteOnly))
        log.write(QStringList{connection ? QStringLiteral("connection") : QStringLiteral("none"), connectionName,
                              startVersion, endVersion, dbCode, scriptFolder, logFolder}
                      .join(u'|')
                      .toUtf8());
}
