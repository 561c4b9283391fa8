#pragma once
// The report templates the school office ships with its package: the grade sheet ("Voti.frf", also used for
// proposed grades and taxonomies), the note sheet ("Note.frf") and the debt sheet ("Debiti.frf"), laid out in
// code and written with the report engine's template writer. The report engine must be started.
#include <QString>
#include <QStringList>

namespace DemoTemplates {

// Names of the three templates.
QStringList FileNames();

// Writes the three templates into `folder` (which must exist). Raises on failure.
void WriteTemplates(const QString& folder);

}  // namespace DemoTemplates
