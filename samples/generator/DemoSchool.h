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

// The school of the sibling modes ("Scrutinio", and through the database filler "Segreteria"): the package's files
// in the final term of 2025/2026 with every kind of entry enabled, and what the office adds for the credits: last
// year's third year of the 4B pupils (but the last, who came from another school) with its credits, final grades
// (AluMed.xml), bands, encomiums, school and formative credit items and their links, and a debt made up. Written by
// tests into their own folders and by the filler into the database, never into samples/ or the teacher's package.
void WriteSiblingFiles(const QString& folder);
QStringList SiblingFileNames();

// Writes the package of the files of `folder` to `zipPath`: entries by bare name, deflated, with fixed dates.
void WritePackage(const QString& folder, const QString& zipPath);

// Both: `outFolder`/school/ with the files and `outFolder`/1_demo.zip.
void Write(const QString& outFolder);

}  // namespace DemoSchool
