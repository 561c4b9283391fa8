// Compiles arbitrary text as a report script and runs what it gave, with a cap on the passes of its loops; also
// searches the code for aggregate calls. Every failure must be one of the class library's exceptions, never a
// crash, a hang or undefined behaviour.
#include "platform/Exceptions.h"
#include "report/engine/core/FR_Intrp.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

// A base interpreter over a hash: assignments stored, names read back, calls evaluate their first argument.
class FuzzInterpreter : public TfrInterpretator {
public:
    QHash<QString, QVariant> values;
    int loops = 0;

    void GetValue(const QString& name, QVariant& value) override { value = values.value(name.toUpper(), value); }
    void SetValue(const QString& name, const QVariant& value) override
    {
        if (values.size() < 64)
            values.insert(name.toUpper(), value);
    }
    void CallFunction(const QString& name, const QVariant& p1, const QVariant&, const QVariant&,
                      QVariant& value) override
    {
        if (name.size() % 2 == 0 && ++calls < 64)
            value = Parser().EvaluateExpression(p1.toString());
        else
            value = QVariant(static_cast<int>(name.size()));
    }

protected:
    bool ContinueLoop() override { return ++loops <= 200; }

private:
    int calls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList source = text.split(u'\n');
    FuzzInterpreter interpreter;
    TfrScriptCode code;
    QStringList errors;
    interpreter.CompileScript(source, code, errors);
    // Every jump of code compiled without errors lands on a line or just past the last; -1 (an undefined
    // label, or a jump left unpatched by an error) ends the run.
    for (const TfrCodeLine& line : code) {
        if ((line.Op == frcGoto || line.Op == frcIfNotGoto) &&
            (line.Target < -1 || (errors.isEmpty() && line.Target > static_cast<int>(code.size()))))
            __builtin_trap();
        if (line.Op == frcGoto && line.Target < 0 && errors.isEmpty())
            __builtin_trap();  // an undefined label is always reported
    }
    for (const QString& e : errors)
        if (!e.startsWith(QLatin1String("Line ")))
            __builtin_trap();
    QStringList found;
    TfrVariables variables;
    variables.SetVariable(QStringLiteral("V"), QStringLiteral("SUM(V)"));
    TfrInterpretator::FindFunctions(code, {QStringLiteral("SUM"), QStringLiteral("AVG")}, &variables, found);
    try {
        interpreter.RunScript(code);
    } catch (const Exception&) {
    }
    return 0;
}
