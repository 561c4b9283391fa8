/*
 * Links running scripts to the report being built. Reads and function calls go to the callbacks of
 * the shared parser, while an assignment tries a fixed sequence of targets and stops at the first
 * that takes the name. Compiled page scripts are kept by their text, and script loops regularly
 * hand control to pending events.
 */
#include "report/engine/core/FR_ClassInterpreter.h"

#include "platform/Variant.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassObject.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassReport.h"

namespace {
constexpr qint64 kEventsEveryMs = 50;
}

// Without a parser or callback the value stays as the caller passed it.
void TInterpretator::GetValue(const QString& name, QVariant& value)
{
    if (frParser && frParser->OnNeedValue)
        frParser->OnNeedValue(name, value);
}

void TInterpretator::CallFunction(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                                  QVariant& value)
{
    if (frParser && frParser->OnNeedFunction)
        frParser->OnNeedFunction(name, p1, p2, p3, value);
}

void TInterpretator::SetValue(const QString& name, const QVariant& value)
{
    // Existing global values come first, so one with the name of an object property hides that
    // property from scripts.
    if (frGlobalValues && frGlobalValues->IndexOf(name) >= 0) {
        frGlobalValues->SetVariable(name, value);
        return;
    }
    if (frActiveReport && frActiveReport->Dictionary) {
        TfrVariables& variables = frActiveReport->Dictionary->VariableEntries;
        if (variables.IndexOf(name) >= 0) {
            variables.SetVariable(name, value);
            return;
        }
    }
    // Returns even when no dialog page is active, so the name never becomes a global value here.
    if (name.compare(QLatin1String("MODALRESULT"), Qt::CaseInsensitive) == 0) {
        if (frActivePage && frActivePage->PageType == 1)
            frActivePage->ModalResult = VarAsInteger(value);
        return;
    }
    if (name.compare(QLatin1String("CURY"), Qt::CaseInsensitive) == 0) {
        if (frActiveBand && (frActiveBand->NewPageRequests > 0 || frActiveBand->NewColumnRequests > 0))
            frActiveBand->KeepY = true;
        if (frActivePage)
            frActivePage->CurY = VarAsInteger(value);
        return;
    }
    if (name.compare(QLatin1String("PROGRESS"), Qt::CaseInsensitive) == 0) {
        frShowProgressDetail(VarToStr(value));
        frProcessPendingEvents();
        return;
    }
    const TfrObjectProperty target = frFindObjectProperty(name);
    if (target.Object && target.Object->FindProperty(target.Property)) {
        target.Object->SetProperty(target.Property, value);
        return;
    }
    // An unknown name becomes a global value; the next assignment finds it in the first step.
    if (frGlobalValues)
        frGlobalValues->SetVariable(name, value);
}

const TfrScriptCode& TInterpretator::PageScriptCode(const QStringList& source)
{
    const QString key = source.join(u'\r');
    auto it = m_pageScripts.find(key);
    if (it == m_pageScripts.end()) {
        TfrScriptCode code;
        QStringList errors;
        // Code with errors is kept too, so a faulty script is not compiled again at each forming.
        CompileScript(source, code, errors);
        it = m_pageScripts.emplace(key, std::move(code)).first;
    }
    return it->second;
}

bool TInterpretator::ContinueLoop()
{
    // The first pass only starts the clock.
    if (!m_events.isValid()) {
        m_events.start();
    } else if (m_events.elapsed() >= kEventsEveryMs) {
        frProcessPendingEvents();
        m_events.restart();
    }
    return !(frActiveReport && frActiveReport->StopRequested);
}
