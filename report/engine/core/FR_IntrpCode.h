#pragma once
// Compiled script code: what a script becomes once per build, kept beside its source (which stays as written).
// Nothing stores it; templates keep the source only.
#include <QString>

#include <vector>

enum TfrOpcode : quint8 {
    frcAssign = 0,     // Name := value of Text
    frcIfNotGoto = 1,  // evaluate Text; when it equals 0 continue at Target, else at the next line
    frcGoto = 2,       // continue at Target
    frcCall = 3,       // evaluate Text and drop the value; "EXIT(0)" ends the run
};

struct TfrCodeLine {
    TfrOpcode Op = frcCall;
    // Line index for frcIfNotGoto and frcGoto; -1 for a jump to a label that no line defines, which ends the run.
    int Target = -1;
    // The expression in the parser's evaluation form (the label's digits on a frcGoto that found no label).
    QString Text;
    QString Name;  // the assigned name (frcAssign)

    bool operator==(const TfrCodeLine&) const = default;
};

using TfrScriptCode = std::vector<TfrCodeLine>;
