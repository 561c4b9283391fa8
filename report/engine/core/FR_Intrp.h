#pragma once
// The script language of objects, bands and pages: assignments, IF, WHILE, REPEAT, FOR, GOTO to numeric labels,
// BEGIN ... END blocks and procedure calls. A script compiles into code lines whose expressions are already in the
// parser's evaluation form; running the code never reads the source again. Names, assignments and function calls
// go to three virtual operations, empty here, which the report interpreter binds to the running report.
#include "report/engine/core/FR_IntrpCode.h"
#include "report/engine/core/FR_Pars.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QVariant>

class TfrInterpretator {
public:
    TfrInterpretator();
    virtual ~TfrInterpretator() = default;
    TfrInterpretator(const TfrInterpretator&) = delete;
    TfrInterpretator& operator=(const TfrInterpretator&) = delete;

    // A name met in an expression (identifiers upper-cased, bracket groups as written).
    virtual void GetValue(const QString& name, QVariant& value);
    virtual void SetValue(const QString& name, const QVariant& value);
    // A function that the parser does not build in; arguments are the texts as written.
    virtual void CallFunction(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                              QVariant& value);

    // Compiles one statement (normally a BEGIN ... END block) of the source. `errors` receives
    // "Line l/c: message" per error; `code` keeps what was produced up to the first error.
    void CompileScript(const QStringList& source, TfrScriptCode& code, QStringList& errors);
    // Runs from line 0 to the end, an "exit" call, or a jump to an undefined label. Conversion errors of
    // expressions and assignments reach the caller.
    void RunScript(const TfrScriptCode& code);
    // Appends every call of a `matchNames` function found in the expressions of the code.
    static void FindFunctions(const TfrScriptCode& code, const QStringList& matchNames,
                              const TfrVariables* variableList, QStringList& foundCalls);

    TfrParser& Parser() { return m_parser; }

protected:
    // Asked before every backward jump (each pass of a loop); false ends the run.
    virtual bool ContinueLoop() { return true; }

private:
    TfrParser m_parser;
};
