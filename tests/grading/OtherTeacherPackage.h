#pragma once
// Another teacher's package for a working folder that holds Ferri Paolo's work (the demo school): teacher 17's
// Info.ini with the demo school's packets, each marked so that it can be told from the folder's copy; the whole
// school, or Info.ini with the grades and the proposals alone.
#include "tests/grading/GradingFixture.h"
#include "tests/support/SchoolFolders.h"

namespace GradingTest {

inline SchoolFolders::Snapshot OtherTeacherFiles(bool whole)
{
    SchoolFolders::Snapshot files = SchoolFolders::SchoolFiles(
        SamplesDir() + QStringLiteral("/school"), [](const QString& name, QByteArray data) {
            if (name == QLatin1String("Info.ini"))
                return data.replace("Id=5002", "Id=17").replace("Nome=Ferri Paolo", "Nome=Bianchi Anna");
            if (name.endsWith(QLatin1String(".xml")))
                return data + "\r\n<!-- docente 17 -->\r\n";
            return data;
        });
    if (!whole)
        files.removeIf([](const auto& file) {
            return file.key() != QLatin1String("Info.ini") && file.key() != QLatin1String("ClsVot.xml")
                   && file.key() != QLatin1String("ClsVtp.xml");
        });
    return files;
}

}  // namespace GradingTest
