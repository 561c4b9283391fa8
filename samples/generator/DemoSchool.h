#pragma once
// The demo school package: a small school (two classes of one teacher in the first term of 2025/2026) written
// as the school office writes its files: Info.ini and the XML data packets in Windows-1252, and the package
// "1_demo.zip" holding them. The program, its tests and scripts/run work on it.
#include <QString>
#include <QStringList>

namespace DemoSchool {

// Names of the files of the package, in the archive's order.
QStringList FileNames();

// Writes every file of the package into `folder` (created when missing). Raises on failure.
void WriteFiles(const QString& folder);

// Writes the package of the files of `folder` to `zipPath`: entries by bare name, deflated, with fixed dates.
void WritePackage(const QString& folder, const QString& zipPath);

// Both: `outFolder`/school/ with the files and `outFolder`/1_demo.zip.
void Write(const QString& outFolder);

}  // namespace DemoSchool
