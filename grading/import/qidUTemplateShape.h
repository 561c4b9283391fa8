#pragma once
// The stored form of a report template looked at without the report engine: the import checks a package's templates
// this way when the program around it gives no loader, so that at least a template cut short or with frames that
// point outside it is refused before it replaces a good one.
#include <QByteArray>
#include <QString>

namespace qidImport {

// The refusal of a template that does not load, with the reason after it; the same words whoever loads it.
QString TemplateRefusal(const QString& why);

// Why the template whose bytes are `bytes` cannot be used, as TemplateRefusal words it; empty when its stored form
// holds together (its header, its pages and every object frame within the file). What follows the objects (the
// dictionary, the report information) and the frames' contents are left to the engine.
QString TemplateShapeProblem(const QByteArray& bytes);

}  // namespace qidImport
