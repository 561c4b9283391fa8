#pragma once
// The program's report functions: the grade, the absences and a field of the note of the pupil and subject
// component the engine is on. They read the choice of the print dialog and the detail data sets of the report data
// module, which hands them over as a context while it lives.
#include "report/engine/core/FR_ClassFunctionLibrary.h"

class TDataSet;

// What the functions read. The report data module owns the data sets; the flags are those of the last print.
struct TqidReportContext {
    bool PrintVot = false;
    bool PrintVtp = false;
    bool PrintTas = false;
    bool LongDesc = false;
    TDataSet* scdVot = nullptr;
    TDataSet* scdVtp = nullptr;
    TDataSet* scdTas = nullptr;
    TDataSet* scdAss = nullptr;
    TDataSet* scdNot = nullptr;
};

// The context the functions read; with none set they answer as with no kind chosen and every data set closed.
const TqidReportContext* qidReportContext();
void qidSetReportContext(const TqidReportContext* context);

class TfrQidFunctionLibrary : public TfrFunctionLibrary {
public:
    // Lists GETVOTO, GETASSENZA and GETNOTA (dispatch indexes 0, 1, 2) and describes them under "Tervalis".
    TfrQidFunctionLibrary();
    QString ClassName() const override { return QStringLiteral("TfrQidFunctionLibrary"); }
    void DoFunction(int index, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                    QVariant& value) override;
};

namespace qidUfrQidFunction {
// Registers the library with the report engine; a second call changes nothing.
void Initialize();
// Unregisters it (its descriptions go with it); safe when not registered.
void Finalize();
}  // namespace qidUfrQidFunction
