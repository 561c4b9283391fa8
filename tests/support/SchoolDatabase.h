#pragma once
// The school office's database as the grading modules read it in the "Segreteria" mode, for tests, benchmarks and
// the harness: the tables and the view their statements name, and a filler that writes a school held in data
// packets (the demo school's files) into it. The office's own schema is not ours; this one carries the columns
// the statements read and write, nothing more.
#include <QString>
#include <QStringList>

class TSQLConnection;

namespace TestSupport {

// The key counter with PYSETGETID, the data owners and the school's tables, the view VCls_Classi and the indexes
// on the pupils' rows.
QStringList SchoolSchema();

// Writes the school of the data packets in `folder` (Ans, ClsSes, ClsDwg, ClsMat, MatRmaPst, ClsAlu, AluMat, the
// levels, the entries, the teachers, debt types and outcomes) into the database, in one transaction, every value
// bound. A pupil who does not take every subject of the class gets a class position of their own (the office
// keeps such exemptions by position), numbered from the class's position times 100. Raises on failure.
void FillSchool(TSQLConnection& connection, const QString& folder);

// The class position the filler gives a pupil (the file's position unless the pupil has an exemption).
int FilledPositionOf(TSQLConnection& connection, int iSitId);

}  // namespace TestSupport
