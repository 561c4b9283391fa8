#pragma once
// The stored form of a report template looked at without the report engine: the import checks a package's templates
// this way when the program around it gives no loader, so that at least a template cut short or with frames that
// point outside it is refused before it replaces a good one.
#include <QByteArray>
#include <QString>

namespace qidImport {

// The refusal of a template that does not load, with the reason after it; the same words whoever loads it.
QString TemplateRefusal(const QString& why);

// The refusal of a template that loads but has no page to print.
QString TemplateWithoutPages();

// Why the template whose bytes are `bytes` cannot be used, as TemplateRefusal or TemplateWithoutPages words it;
// empty when its stored form holds together (its header, its pages, every object frame within the file and of a
// page that exists, the report information). The dictionary and the frames' contents are left to the engine.
QString TemplateShapeProblem(const QByteArray& bytes);

}  // namespace qidImport
