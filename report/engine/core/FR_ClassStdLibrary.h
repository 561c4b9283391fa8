#pragma once
// The engine's own function libraries: the standard one (aggregates, text, date and formatting functions, and
// the descriptions of every name the designer offers) and the database one (FIELDISNULL); and the finder of
// aggregate calls in band contents.
#include "report/engine/core/FR_ClassFunctionLibrary.h"
#include "report/engine/core/FR_IntrpCode.h"

#include <QStringList>

class TfrStdFunctionLibrary : public TfrFunctionLibrary {
public:
    TfrStdFunctionLibrary();
    QString ClassName() const override { return QStringLiteral("TfrStdFunctionLibrary"); }
    void DoFunction(int index, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                    QVariant& value) override;
};

class TDatabaseFunctionLibrary : public TfrFunctionLibrary {
public:
    TDatabaseFunctionLibrary();
    QString ClassName() const override { return QStringLiteral("TDatabaseFunctionLibrary"); }
    void DoFunction(int index, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                    QVariant& value) override;
};

// Registered at engine start and unregistered at its end.
void frRegisterStdFunctionLibraries();
void frUnregisterStdFunctionLibraries();

// Finds the calls of AVG, COUNT, MAX, MIN and SUM, also inside the active report's dictionary variables.
class TAggregateFunctionsSplitter {
public:
    explicit TAggregateFunctionsSplitter(QStringList& foundCalls) : m_found(foundCalls) {}
    // Every square-bracket group of every line; text outside brackets is not searched.
    void SplitMemo(const QStringList& lines);
    // The expressions of compiled script code.
    void SplitScript(const TfrScriptCode& code);

private:
    QStringList& m_found;
};
