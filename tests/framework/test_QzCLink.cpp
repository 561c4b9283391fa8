/*
 * Checks the version texts, version labels, area names and document paths of TQzLink, and then
 * TVerDllWrapper, which reads the same kind of texts out of a library file. The link tests first
 * replace the program's version block and then make a link, because a link keeps the texts it has
 * loaded. Documents are followed through a replaced opener that records paths, and the reader's
 * tests write small libraries with chosen version values and load them one after another into a
 * wrapper.
 */
#include "framework/QzCLink.h"

#include "InstallFixture.h"
#include "framework/QzUMessages.h"
#include "framework/QzUVerDll.h"
#include "platform/Shell.h"
#include "platform/VersionInfo.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString Path(const char* key)
{
    return VersionInfo::StringPath(QLatin1String(key));
}

// The program's version block with another file version.
void SetProgramFileVersion(const QString& fileVersion)
{
    // The block is set as a whole, so it starts from the built one; otherwise the other texts,
    // such as the product's, would be gone.
    QHash<QString, QString> block = VersionInfo::BuildBlock();
    block.insert(Path("FileVersion"), fileVersion);
    VersionInfo::SetProgramBlock(block);
}

class LinkTest : public InstallTest {};

TEST_F(LinkTest, GetVersionDropsTheBuildNumber)
{
    const char* cases[][2] = {
        {"2.3.1.7", "2.3.1"}, {"3.1.0.5", "3.1.0"}, {"3.1.0", "3.1.0"}, {"2.3", "2.3"}, {"2.3.1.0", "2.3.1"},
    };
    for (const auto& c : cases) {
        SetProgramFileVersion(QString::fromLatin1(c[0]));
        // A new link for each case: one that has loaded its texts would go on answering with the
        // first version.
        TQzLink link;
        EXPECT_EQ(link.GetVersion(), QString::fromLatin1(c[1])) << c[0];
    }
}

TEST_F(LinkTest, TheAboutBoxVersionShowsTestBuildsOrTheFileDate)
{
    const QString date = TQzLink::ProgramFileDate();
    // Only the shape is checked, two digits, two digits and four, since the date depends on the
    // program file.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(date).hasMatch())
        << date.toStdString();
    const struct {
        const char* fileVersion;
        QString label;
    } cases[] = {
        {"2.3.1.0", QStringLiteral("2.3.1 - ") + date},
        {"2.3.1.7", QStringLiteral("2.3.1 TEST-7")},
        {"2.3.1", QStringLiteral("2.3 - ") + date},
        {"2.3.1.x", QStringLiteral("2.3.1 - ") + date},
        {"2.3.1.-4", QStringLiteral("2.3.1 - ") + date},
        {"7", QStringLiteral("7 - ") + date},  // a version without parts is shown whole
    };
    for (const auto& c : cases) {
        SetProgramFileVersion(QString::fromLatin1(c.fileVersion));
        TQzLink link;
        EXPECT_EQ(link.ProgramVersionLabel(), c.label) << c.fileVersion;
    }
}

TEST_F(LinkTest, AProgramWithoutVersionTextsIsAnError)
{
    VersionInfo::SetProgramBlock({});
    TQzLink link;
    try {
        link.GetVersion();
        ADD_FAILURE() << "no error";
    } catch (const EQzError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Informazioni sul prodotto non inserite"));
        EXPECT_EQ(e.ErrorCode(), 0);
    }
    EXPECT_THROW(link.ProgramVersionLabel(), EQzError);
    EXPECT_THROW(link.CreateAboutBox(), EQzError);
    EXPECT_THROW(link.Execute(), EQzError);
}

TEST_F(LinkTest, VersionTextsAreReadOnce)
{
    SetProgramFileVersion(QStringLiteral("4.0.0.0"));
    TQzLink link;
    link.LoadVersionInfo();
    SetProgramFileVersion(QStringLiteral("5.0.0.0"));
    EXPECT_EQ(link.GetVersion(), QStringLiteral("4.0.0"));
    EXPECT_EQ(link.VersionText(8), QStringLiteral("Tervalis"));
    // The texts are numbered 1 to 10; a number past the end gives an empty string, not an error.
    EXPECT_EQ(link.VersionText(11), QString());
}

TEST_F(LinkTest, AreaNames)
{
    const std::pair<TQzAreaType, const char*> cases[] = {
        {xayNone, ""}, {xayAlunni, "ALUNNI"}, {xayPersonale, "PERSONALE"}, {xayRisorse, "RISORSE"},
        {xayOrganizzazione, "ORGANIZZAZIONE"},
    };
    for (const auto& [area, name] : cases)
        EXPECT_EQ(TQzLink::AreaName(area), QString::fromLatin1(name));
    TQzLink link;
    EXPECT_EQ(link.AreaType(), xayNone);
}

TEST_F(LinkTest, DocumentsOpenWithTheDesktopsViewer)
{
    QStringList opened;
    // Takes the place of the desktop's opener, so no viewer starts and the paths are kept in the
    // order of the calls.
    Shell::SetOpener([&opened](const QString& path) {
        opened.append(path);
        return false;  // a failure is ignored
    });
    TQzLink link;
    link.SetManualFileName(QStringLiteral("Tervalis.PDF"));
    // A relative manual name is looked up in DOC/MAN under the main directory; an absolute one, as
    // below, is used unchanged.
    EXPECT_EQ(link.ManualPath(), MainDir() + QStringLiteral("DOC/MAN/Tervalis.PDF"));
    link.ShowManual();
    link.SetManualFileName(QStringLiteral("/srv/manuali/Tervalis.PDF"));
    EXPECT_EQ(link.ManualPath(), QStringLiteral("/srv/manuali/Tervalis.PDF"));
    link.ShowManual();
    EXPECT_EQ(link.ReportManualPath(), MainDir() + QStringLiteral("DOC/HelpZuvaDaduri_20030708.pdf"));
    link.ShowReportManual();
    link.SetReleaseNotesFileName(QStringLiteral("/srv/novita.txt"));
    link.ShowReleaseNotes();
    EXPECT_EQ(opened, QStringList({MainDir() + QStringLiteral("DOC/MAN/Tervalis.PDF"),
                                   QStringLiteral("/srv/manuali/Tervalis.PDF"),
                                   MainDir() + QStringLiteral("DOC/HelpZuvaDaduri_20030708.pdf"),
                                   QStringLiteral("/srv/novita.txt")}));
}

// ---- the version reader ----

class VerDllTest : public InstallTest {
protected:
    // Writes a library with the given version values into the library directory and returns its
    // full path. The save is checked with EXPECT because gtest's ASSERT macros can't be used in a
    // function that returns a value.
    QString Library(const QString& name, const QHash<QString, QString>& values)
    {
        ImageLibraryWriter writer;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            writer.SetVersionValue(it.key(), it.value());
        const QString file = LibDir() + name;
        EXPECT_TRUE(writer.Save(file));
        return file;
    }
};

TEST_F(VerDllTest, TextsAreReadUnderTheBlocksTranslation)
{
    const QString english = Library(QStringLiteral("en.dll"), {
        {QStringLiteral("VarFileInfo\\Translation"), QStringLiteral("040904b0")},
        {QStringLiteral("StringFileInfo\\040904B0\\FileVersion"), QStringLiteral("1.2.3.4")},
        {QStringLiteral("StringFileInfo\\040904B0\\CompanyName"), QStringLiteral("Altri")},
        {QStringLiteral("StringFileInfo\\041004E4\\FileVersion"), QStringLiteral("9.9.9.9")},
    });
    TVerDllWrapper wrapper;
    ASSERT_TRUE(wrapper.LoadVersionInfo(english));
    // Numbers start at 1, so both 0 and 11 fall outside the list and give an empty string.
    EXPECT_EQ(wrapper.GetString(3), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(wrapper.GetString(1), QStringLiteral("Altri"));
    EXPECT_EQ(wrapper.GetString(0), QString());
    EXPECT_EQ(wrapper.GetString(11), QString());

    // Without a translation the block is read as Italian, Windows-1252; a missing text keeps the one before.
    const QString italian = Library(QStringLiteral("it.dll"), {
        {QStringLiteral("StringFileInfo\\041004E4\\FileVersion"), QStringLiteral("5.6.7.8")},
    });
    // The same wrapper is loaded again on purpose: this library has no CompanyName, so text 1 can
    // only come from the library before.
    ASSERT_TRUE(wrapper.LoadVersionInfo(italian));
    EXPECT_EQ(wrapper.GetString(3), QStringLiteral("5.6.7.8"));
    EXPECT_EQ(wrapper.GetString(1), QStringLiteral("Altri"));

    // A file without a version block changes nothing.
    EXPECT_FALSE(wrapper.LoadVersionInfo(LibDir() + QStringLiteral("missing.dll")));
    EXPECT_EQ(wrapper.GetString(3), QStringLiteral("5.6.7.8"));
    wrapper.Clear();
    EXPECT_EQ(wrapper.GetString(1), QString());
}

TEST_F(VerDllTest, TheRunningProgramsTexts)
{
    TVerDllWrapper wrapper;
    ASSERT_TRUE(wrapper.LoadVersionInfo(VersionInfo::ProgramFile()));
    // GetString counts from 1 and Keys from 0, hence the i - 1.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(wrapper.GetString(i), VersionInfo::BuildBlock().value(Path(TVerDllWrapper::Keys[i - 1]))) << i;
}

}  // namespace
