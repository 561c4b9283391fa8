#pragma once
// The report's script interpreter: names, functions and assignments of scripts reach the running report. The
// engine keeps one (frInterpreter), which also keeps page scripts compiled, once per text.
#include "report/engine/core/FR_Intrp.h"

#include <QElapsedTimer>

#include <unordered_map>

class TInterpretator : public TfrInterpretator {
public:
    // Through the engine parser's callbacks: the running report's value and function lookups.
    void GetValue(const QString& name, QVariant& value) override;
    void CallFunction(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                      QVariant& value) override;
    // The first that matches: a global value, a dictionary variable of the active report, MODALRESULT of a
    // dialog page, CURY, PROGRESS, a property of an object ("Memo1.Visible", "Page2.Visible", "Visible" of
    // the active object); otherwise a new global value.
    void SetValue(const QString& name, const QVariant& value) override;

    // The code of a page script, compiled the first time its text is seen (pages compile at every forming).
    // Compile errors are not reported here: building ignores them.
    const TfrScriptCode& PageScriptCode(const QStringList& source);
    void ClearScriptCache() { m_pageScripts.clear(); }

protected:
    // A loop pass: false once the active report is asked to stop; pending events are processed at most every
    // 50 ms, so that a Cancel can be clicked while a script loops.
    bool ContinueLoop() override;

private:
    std::unordered_map<QString, TfrScriptCode> m_pageScripts;  // references stay valid as it grows
    QElapsedTimer m_events;
};
