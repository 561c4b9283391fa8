// The committed demo package is what the generator writes: the text files byte for byte, the archive by entry
// names and contents; and it is the school office's kind of file (Windows-1252, no encoding declaration).
#include "samples/generator/DemoSchool.h"
#include "tests/grading/GradingFixture.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <zip.h>

#include <gtest/gtest.h>

#include <map>

namespace {

using GradingTest::ReadBytes;
using GradingTest::SamplesDir;

// Reads a whole archive into a map from entry name to uncompressed bytes, so two archives can be
// compared without regard to entry order, timestamps or compressed size. An archive that can't be
// opened gives an empty map, not a failure of its own, so the caller has to check the size. The
// checks inside are EXPECT ones because the fatal ASSERT macros need a function returning void.
std::map<QString, QByteArray> DemoArchiveEntries(const QString& path)
{
    std::map<QString, QByteArray> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry that can't be examined or opened is skipped, so it is missing from the map and
        // shows up in the caller as a wrong count or an unequal map.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
        // The compression method is checked here because the returned map holds only names and
        // contents, and the caller could not see it.
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
        // In libzip st.size is the uncompressed size, so the buffer holds the whole entry and one
        // read should fill it.
        QByteArray data(static_cast<qsizetype>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!f)
            continue;
        const zip_int64_t read = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        // zip_fread returns -1 on error and a smaller count on a short read; both fail here, while
        // the zero-padded buffer is still stored below.
        EXPECT_EQ(read, static_cast<zip_int64_t>(st.size));
        entries[QString::fromUtf8(st.name)] = data;
    }
    zip_close(archive);
    return entries;
}

// Runs the generator into a temporary folder, which is removed when the test ends, and compares
// the result with the committed folder and archive. The loose files are compared first, then the
// two archives with each other, then the fresh archive with the fresh loose files.
TEST(DemoSchool, GeneratorWritesTheCommittedPackage)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    DemoSchool::Write(out.path());

    const QString committed = SamplesDir();
    const QStringList names = DemoSchool::FileNames();
    // The list is compared in order, so FileNames() has to be sorted by name ignoring case, and an
    // extra file in the committed folder fails just as a missing one does.
    EXPECT_EQ(QDir(committed + QStringLiteral("/school")).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase), names);
    for (const QString& name : names) {
        const QByteArray fresh = ReadBytes(out.filePath(QStringLiteral("school/") + name));
        // Without this check, an empty generated file would count as equal to an empty committed
        // one.
        ASSERT_FALSE(fresh.isEmpty()) << name.toStdString();
        EXPECT_EQ(fresh, ReadBytes(committed + QStringLiteral("/school/") + name))
            << name.toStdString() << " differs from the committed file: run scripts/demo-package";
    }

    const auto freshZip = DemoArchiveEntries(out.filePath(QStringLiteral("1_demo.zip")));
    const auto committedZip = DemoArchiveEntries(committed + QStringLiteral("/1_demo.zip"));
    // Two archives that both failed to open would give equal empty maps; the size check stops
    // that. Together with the lookup of each name below, it also proves that the archive has no
    // entries beyond the listed ones.
    ASSERT_EQ(freshZip.size(), static_cast<size_t>(names.size()));
    EXPECT_EQ(freshZip, committedZip);
    for (const QString& name : names) {
        // at() throws on an absent key, so the name has to be confirmed first.
        ASSERT_TRUE(freshZip.count(name)) << name.toStdString();
        EXPECT_EQ(freshZip.at(name), ReadBytes(out.filePath(QStringLiteral("school/") + name))) << name.toStdString();
    }
}

// Looks at the committed files as raw bytes, because a parsed data set would no longer show the
// encoding, the line ends or the exact spelling of the declarations.
TEST(DemoSchool, FilesAreTheOfficesKind)
{
    const QString school = SamplesDir() + QStringLiteral("/school/");
    // Windows-1252 bytes, no encoding declared: "½" is the single byte 0xBD, accents single bytes too.
    const QByteArray grades = ReadBytes(school + QStringLiteral("ClsVot.xml"));
    EXPECT_TRUE(grades.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>"));
    EXPECT_FALSE(grades.contains("encoding"));
    EXPECT_TRUE(grades.contains("sValSDesc=\"6\xBD\""));
    EXPECT_TRUE(grades.contains("sValSDesc=\"6+\""));
    EXPECT_TRUE(grades.contains("sValSDesc=\"7-\""));
    const QByteArray pupils = ReadBytes(school + QStringLiteral("ClsAlu.xml"));
    EXPECT_TRUE(pupils.contains("sAnaNome=\"Niccol\xF2\""));
    EXPECT_TRUE(pupils.contains("sAnaCognome=\"Cant\xF9\""));
    EXPECT_TRUE(pupils.contains("sAnaCognome=\"D'Amico\""));
    const QByteArray info = ReadBytes(school + QStringLiteral("Info.ini"));
    // The section header, the key and both CRLF line ends are matched as one run, so a bare LF or
    // another key in between fails.
    EXPECT_TRUE(info.contains("[Docente]\r\nId=5002\r\n"));
    EXPECT_TRUE(info.contains("Anno=2025/2026\r\nSessione=Primo quadrimestre\r\n"));
    EXPECT_TRUE(info.contains("[DebDef]\r\niDtpDtdId=1\r\n"));

    // Every packet: the client data set's declaration, nothing about an encoding, no byte of UTF-8's.
    for (const QString& name : DemoSchool::FileNames()) {
        if (!name.endsWith(QStringLiteral(".xml")))
            continue;
        const QByteArray bytes = ReadBytes(school + name);
        // The match is exact down to the two spaces between the XML declaration and DATAPACKET.
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"))
            << name.toStdString();
        EXPECT_FALSE(bytes.contains("encoding")) << name.toStdString();
        // In UTF-8 the byte 0xC3 leads the accented Latin letters: "ò" would be C3 B2 there, but
        // is the single byte F2 in Windows-1252.
        EXPECT_FALSE(bytes.contains("\xC3")) << name.toStdString();
    }

    // Column types as the office writes them.
    struct Case {
        const char* file;
        const char* column;
        // Attributes expected straight after attrname, in this order and with this spacing.
        const char* declaration;
    };
    const Case cases[] = {
        {"ClsVot.xml", "iValDato", "fieldtype=\"r8\""},
        {"ClsVot.xml", "bValSuff", "fieldtype=\"i4\""},
        {"LivVtp.xml", "bValInMed", "fieldtype=\"i4\""},
        {"MVtpDeb.xml", "fPrpScaLivValore", "fieldtype=\"r8\""},
        {"ClsNot.xml", "bNotNota", "fieldtype=\"bin.hex\" SUBTYPE=\"Text\""},
        {"ClsDeb.xml", "bDebNota", "fieldtype=\"bin.hex\" SUBTYPE=\"Text\""},
        {"Ans.xml", "dAnsNorvaInizio", "fieldtype=\"dateTime\""},
        {"ClsAlu.xml", "sAnaCognome", "fieldtype=\"string\" WIDTH=\"40\""},
        {"ClsVot.xml", "iPKId", "fieldtype=\"i4\""},  // the key as the office's exports spell it
        {"ClsAss.xml", "iPKId", "fieldtype=\"i4\""},
        {"ClsDeb.xml", "sDtdSDesc", "fieldtype=\"string\" WIDTH=\"10\""},
        {"ClsDeb.xml", "dDebVer", "fieldtype=\"dateTime\""},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = ReadBytes(school + QString::fromLatin1(c.file));
        // For the first case this builds <FIELD attrname="iValDato" fieldtype="r8". The tag is
        // left open, so further attributes may follow, while the closing quotes keep a width of 40
        // from matching 400.
        const QByteArray field = QByteArray("<FIELD attrname=\"") + c.column + "\" " + c.declaration;
        EXPECT_TRUE(bytes.contains(field)) << c.file << " " << c.column;
    }
}

TEST(DemoSchool, ContentHasWhatTheProgramNeeds)
{
    const QString school = SamplesDir() + QStringLiteral("/school/");
    TClientDataSet ds;
    // Reuses the one data set for each file. The filter is set anew on each call and switched off
    // when empty; otherwise the filter of the previous file would still apply to the next one.
    const auto open = [&](const char* file, const QString& filter = {}) {
        ds.Close();
        ds.SetFilter(filter);
        ds.SetFiltered(!filter.isEmpty());
        ds.LoadFromFile(school + QString::fromLatin1(file));
    };
    open("Ans.xml");
    EXPECT_EQ(ds.RecordCount(), 2);
    open("ClsSes.xml");
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("sSesDesc"))->AsString(), QStringLiteral("Primo quadrimestre"));
    for (int cls : {31, 42}) {
        open("ClsAlu.xml", QStringLiteral("iClsId = %1").arg(cls));
        EXPECT_GE(ds.RecordCount(), 18);
        open("MatCls.xml", QStringLiteral("iClsId = %1").arg(cls));
        EXPECT_GE(ds.RecordCount(), 5);
        EXPECT_LE(ds.RecordCount(), 6);
        open("ClsVot.xml", QStringLiteral("iClsId = %1").arg(cls));
        EXPECT_GT(ds.RecordCount(), 0);
    }
    open("LivVot_Tas.xml", QStringLiteral("iCmpScaTass = 1"));
    EXPECT_GT(ds.RecordCount(), 0);
    open("ClsDeb.xml");
    EXPECT_EQ(ds.RecordCount(), 3);
    // Reads the row that is current after loading, without moving the cursor, so the expected
    // value depends on the record order in the file.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iAnsId"))->AsInteger(), 24);
    // One pupil with two debts of two years, one with a note of two lines.
    open("ClsDeb.xml", QStringLiteral("iAnaId = 1002"));
    ASSERT_EQ(ds.RecordCount(), 2);
    QSet<int> years;
    QStringList notes;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        years.insert(ds.FieldByName(QStringLiteral("iAnsId"))->AsInteger());
        notes.append(ds.FieldByName(QStringLiteral("bDebNota"))->AsString());
    }
    // With exactly two records asserted above, this set means one record for each year, in either
    // order.
    EXPECT_EQ(years, (QSet<int>{24, 25}));
    // filter() keeps the strings containing CRLF, so exactly one note has a line break and it has
    // survived loading.
    EXPECT_EQ(notes.filter(QStringLiteral("\r\n")).size(), 1);
    open("ClsNot.xml");
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.First();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("bNotNota"))->AsString().contains(QStringLiteral("l'insufficienza")));
    // Here the text is already decoded: the accented letter has to arrive as the Unicode
    // character, not as a raw Windows-1252 byte.
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("bNotNota"))->AsString().contains(QString::fromUtf8("è")));
}

}  // namespace

namespace {

// The sibling modes' school: the package's files and the credits', outcomes' and judgements' own, the final term with every kind enabled; the
// committed package does not carry them.
TEST(DemoSchool, SiblingSchoolAddsTheCreditsFilesToTheFinalTerm)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // These files go straight into the given folder, whereas Write() puts its own into a school
    // subfolder beside the archive.
    DemoSchool::WriteSiblingFiles(out.path());
    const QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    EXPECT_EQ(written, DemoSchool::SiblingFileNames());
    const QStringList committed =
        QDir(SamplesDir() + QStringLiteral("/school")).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const char* own : {"ClsCre.xml", "AluMed.xml", "Bnd_Bande.xml", "Sco_Scol.xml", "Frm_Form.xml",
                            "ClsCreSco.xml", "ClsCreFrm.xml", "Enc_Encomio.xml", "ClsFin.xml", "Esi_Esito.xml",
                            "ClsGdz.xml"}) {
        EXPECT_TRUE(written.contains(QString::fromLatin1(own))) << own;
        // Absence is checked ignoring case, so a committed file whose name differs only in
        // capitals is caught too.
        EXPECT_FALSE(committed.contains(QString::fromLatin1(own), Qt::CaseInsensitive)) << own;
    }

    TClientDataSet sessions;
    sessions.LoadFromFile(out.filePath(QStringLiteral("ClsSes.xml")));
    ASSERT_EQ(sessions.RecordCount(), 2);
    for (sessions.First(); !sessions.Eof(); sessions.Next()) {
        EXPECT_EQ(sessions.FieldByName(QStringLiteral("iSfiId"))->AsInteger(), 2);
        for (const char* flag : {"iClsSesVot", "iClsSesVtp", "iClsSesTas", "iClsSesAss", "iClsSesAiu", "iClsSesNot",
                                 "iClsSesDeb", "iClsSesEsi", "iClsSesCre", "iClsSesGdz"})
            EXPECT_EQ(sessions.FieldByName(QString::fromLatin1(flag))->AsInteger(), 1) << flag;
    }
    // Every 4B pupil but the last has a third year; the third years' credits are keyed 1 to 19.
    TClientDataSet credits;
    credits.LoadFromFile(out.filePath(QStringLiteral("ClsCre.xml")));
    int third = 0, stored = 0;
    for (credits.First(); !credits.Eof(); credits.Next()) {
        // The whole && expression is added as 0 or 1: a row with iAcsId 3 and iAnaId 1101 adds
        // one, the same row with iAnaId 1002 adds nothing. The bound keeps the count to the 4B
        // pupils.
        third += credits.FieldByName(QStringLiteral("iAcsId"))->AsInteger() == 3
                 && credits.FieldByName(QStringLiteral("iAnaId"))->AsInteger() > 1100;
        stored += credits.FieldByName(QStringLiteral("iCreId"))->AsInteger() != 0;
        EXPECT_NE(credits.FieldByName(QStringLiteral("iSitId"))->AsInteger(), 1920);
    }
    EXPECT_EQ(third, 19);
    // Keys are counted over all rows, whatever their iAcsId or pupil, so if the 19 rows counted
    // above carry keys, no other row may have a non-zero one.
    EXPECT_EQ(stored, 19);
}

}  // namespace
