#pragma once
// The framework's report functions for school documents, known to every report of the program: a number in
// Italian words, the name or title of a signature holder, the value of a user-defined extra field and an RTF
// letterhead with the school's data. All but the first read the framework's database through its global
// connection and the signed-in user's data-owner group (global value QZUP_DwgId).
#include "report/engine/core/FR_ClassFunctionLibrary.h"

#include <QHash>

#include <functional>

class TfrQzFunctionLibrary : public TfrFunctionLibrary {
public:
    // Lists QZNUMTOLETTERE, QZFIRMA, QZCAMPOAGGIUNTIVO and QZINTESTAZIONE and describes them in "QzLumetrisca".
    TfrQzFunctionLibrary();
    QString ClassName() const override { return QStringLiteral("TfrQzFunctionLibrary"); }
    // Database errors and the missing global value reach the report's evaluation unchanged.
    void DoFunction(int index, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                    QVariant& value) override;
    // During a build a signature and a letterhead are read once per code and owner group: a signature on every
    // record would otherwise ask the database per record. The end of the build drops them.
    void BuildStarted() override;
    void BuildEnded() override;

private:
    // The answer read for the key in this build, or `read`'s (which tells the owner group it read for).
    QString Remembered(const QString& key, const std::function<QString(int& group)>& read);
    struct Answer {
        int group;
        QString value;
    };
    bool m_inBuild = false;
    QHash<QString, Answer> m_read;
};

// The main data-owner group of a group, remembering the last answer.
class TQzRptAggregateInfo {
public:
    // The cached answer when `groupId` is the last one asked; otherwise asks the database and remembers both.
    // A failing lookup leaves the cache as it was.
    int GetOwnerGroup(int groupId);

    qint32 LastGroupId = -1;
    qint32 LastOwnerGroupId = -1;
};

// The process-wide instance while the unit is started; null otherwise.
TQzRptAggregateInfo* QzRptAggregateInfo();

// The words of the magnitude of `value` rounded to `decimals` places (none when not above 0), halves to even;
// with decimals, "/" and that many digits follow: (12.5, 2) "dodici/50", (12.999, 2) "tredici/00".
// EQzError for a magnitude of 10^12 or more and for more than 1000 decimals; a value that is not a number raises
// the Variant's cast error.
QString QzNumToLettere(const QVariant& value, int decimals);

namespace QzUfrQzFunction {
// Registers the library with the report engine and creates the aggregate object; a second call changes nothing.
void Initialize();
// Unregisters the library (its descriptions go with it) and frees the aggregate object; safe when not started.
void Finalize();
}  // namespace QzUfrQzFunction
