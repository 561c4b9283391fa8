#pragma once
// The program's own stage step of the school package's import: the ZIP component reads everything through first
// (damaged data found without a question per file), and only a clean package is extracted for good.
#include "grading/import/qidUImport.h"

class TZip;

// Extracts the archive `zip` names into `target`; the files it skipped and why, and whether the teacher stopped
// it, go into the report.
void qidStageWithZip(TZip& zip, const QString& target, qidImport::TStageReport& report);
