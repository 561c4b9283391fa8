/*
 * Answers the report functions GETVOTO, GETASSENZA and GETNOTA from the context last given to
 * qidSetReportContext. DoFunction picks a helper by index, and the helper writes its answer into
 * the caller's value or leaves it as it came. Field reads go through FieldText, so a closed or
 * empty data set gives empty text. The context is borrowed, so whoever sets it has to set null
 * before it dies.
 */
#include "grading/qidUfrQidFunction.h"

#include "platform/Variant.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_Pars.h"

namespace {

// The values follow the order of FunctionNames in the constructor, since DoFunction switches on
// that position; reordering one list means reordering the other.
enum QidFunction { fGetVoto, fGetAssenza, fGetNota };

const QString kCategory = QStringLiteral("Tervalis");

const TqidReportContext* g_context = nullptr;

bool IsOpen(const TDataSet* dataSet) { return dataSet && dataSet->Active(); }

// A field of the current record as text; empty when the data set is closed or has no record (a pupil who does
// not take the component), so that no cell shows a value left from an earlier row.
QString FieldText(const TDataSet* dataSet, const QString& field)
{
    // The order matters: IsOpen rules out a null pointer before IsEmpty is called on it.
    if (!IsOpen(dataSet) || dataSet->IsEmpty())
        return {};
    return dataSet->FieldByName(field)->AsString();
}

void GetVoto(const TqidReportContext& c, QVariant& value)
{
    // With no kind chosen the value stays untouched, unlike a closed data set, which sets it to
    // empty text.
    if (!c.PrintVot && !c.PrintVtp && !c.PrintTas)
        return;
    // The first flag set wins: with PrintVot and PrintTas both true, scdVot is read and scdTas is
    // ignored.
    const TDataSet* grades = c.PrintVot ? c.scdVot : c.PrintVtp ? c.scdVtp : c.scdTas;
    value = FieldText(grades, c.LongDesc ? QStringLiteral("sValLDesc") : QStringLiteral("sValSDesc"));
}

void GetAssenza(const TqidReportContext& c, QVariant& value)
{
    value = IsOpen(c.scdAss) ? FieldText(c.scdAss, QStringLiteral("sValLDesc")) : QString();
}

void GetNota(const TqidReportContext& c, const QVariant& p1, QVariant& value)
{
    if (!IsOpen(c.scdNot)) {
        value = QString();
        return;
    }
    // The argument is an expression, so the engine's parser evaluates it before the comparison.
    // The match is case-sensitive: INFO is answered, while "info" fits no branch and leaves the
    // value alone, as does the empty key used when there is no parser.
    const QString key = frParser ? VarToStr(frParser->EvaluateExpression(p1.toString())).trimmed() : QString();
    // "Si" needs all three fields filled: a note with text and date but a blank iAnaId gives empty
    // text.
    if (key == u"INFO") {
        const bool complete = !FieldText(c.scdNot, QStringLiteral("bNotNota")).trimmed().isEmpty()
                              && !FieldText(c.scdNot, QStringLiteral("dNotData")).trimmed().isEmpty()
                              && !FieldText(c.scdNot, QStringLiteral("iAnaId")).trimmed().isEmpty();
        value = complete ? QStringLiteral("Si") : QString();
    } else if (key == u"DATA") {
        value = FieldText(c.scdNot, QStringLiteral("dNotData"));
    } else if (key == u"DOCENTE") {
        value = FieldText(c.scdNot, QStringLiteral("sDocNome"));
    } else if (key == u"NOTA") {
        value = FieldText(c.scdNot, QStringLiteral("bNotNota"));
    }
}

}  // namespace

const TqidReportContext* qidReportContext() { return g_context; }
void qidSetReportContext(const TqidReportContext* context) { g_context = context; }

TfrQidFunctionLibrary::TfrQidFunctionLibrary()
{
    FunctionNames = QStringList{QStringLiteral("GETVOTO"), QStringLiteral("GETASSENZA"), QStringLiteral("GETNOTA")};
    AddFunctionDesc(QStringLiteral("GETVOTO"), kCategory, QStringLiteral("GetVoto(<pippo>)/Ritorna il Voto"));
    AddFunctionDesc(QStringLiteral("GETASSENZA"), kCategory,
                    QStringLiteral("GetAssenza(<pippo>)/Ritorna le assenze per materia"));
    AddFunctionDesc(QStringLiteral("GETNOTA"), kCategory,
                    QStringLiteral("GetNota(<Campo>)/Ritorna il Valore del campo indicato"));
}

void TfrQidFunctionLibrary::DoFunction(int index, const QVariant& p1, const QVariant&, const QVariant&,
                                       QVariant& value)
{
    // Stands in when no context is set: its flags are false and its data sets null, so the helpers
    // need no null test on the context itself.
    static const TqidReportContext none;
    const TqidReportContext& c = g_context ? *g_context : none;
    switch (index) {
    case fGetVoto: GetVoto(c, value); break;
    case fGetAssenza: GetAssenza(c, value); break;
    case fGetNota: GetNota(c, p1, value); break;
    default: break;
    }
}

namespace qidUfrQidFunction {

void Initialize()
{
    frRegisterFunctionLibrary(QStringLiteral("TfrQidFunctionLibrary"), [] { return new TfrQidFunctionLibrary; });
}

void Finalize() { frUnregisterFunctionLibrary(QStringLiteral("TfrQidFunctionLibrary")); }

}  // namespace qidUfrQidFunction
