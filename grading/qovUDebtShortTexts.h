#pragma once
// The short descriptions of the debts' outcomes (DebEsi.xml, sDedSDesc) and types (DebTip.xml, sDtdSDesc) of the
// working folder. A debts file that carries them beside the ids keeps them in step with what the teacher chose: a
// row written with another outcome or type takes that one's short description, never the one it had.
#include <QHash>
#include <QString>

#include <functional>

class TDataSet;

class TqovDebtShortTexts {
public:
    // Reads both files, `workFile` giving the path of a working-folder file by name. A file that is missing or
    // cannot be read gives no texts: the rows then get empty ones.
    void Load(const std::function<QString(const QString& name)>& workFile);

    QString Outcome(int iDesDedId) const { return m_outcomes.value(iDesDedId); }
    QString Type(int iDtpDtdId) const { return m_types.value(iDtpDtdId); }

    // Writes the current row's sDedSDesc for `outcome` and sDtdSDesc for `type`, where the file has the column.
    void WriteOutcome(TDataSet& row, int outcome) const;
    void WriteType(TDataSet& row, int type) const;

private:
    QHash<int, QString> m_outcomes;
    QHash<int, QString> m_types;
};
