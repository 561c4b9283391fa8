#include "platform/IniFile.h"

#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

class IniFileTest : public testing::Test {
protected:
    QString Path(const char* name = "t.ini") const { return m_dir.filePath(QString::fromLatin1(name)); }
    void Put(const QByteArray& bytes, const char* name = "t.ini") const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Bytes(const char* name = "t.ini") const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(IniFileTest, ReadsValuesWithProfileSemantics)
{
    Put("; comment\r\n"
        "[Docente]\r\n"
        "  Nome =  Rossi, Mario  \r\n"
        "Id=42\r\n"
        "Quoted=\"  spaced  \"\r\n"
        "Single='x'\r\n"
        "Half=\"open\r\n"
        "Empty=\r\n"
        "Formula=a=b\r\n"
        "Hex=$1F\r\n"
        "Hex2=0x10\r\n"
        "Bad=12abc\r\n"
        "Id=99\r\n"
        "Accent=perch\xE9\n"
        "[docente]\r\n"
        "Nome=Second section of the same name\r\n");
    const TIniFile ini(Path());
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Docente", "Nome", "Rossi, Mario"},       // trimmed, no list splitting
        {"DOCENTE", "nome", "Rossi, Mario"},       // case-insensitive; the first section of the name wins
        {"Docente", "Quoted", "  spaced  "},       // one pair of enclosing quotes dropped
        {"Docente", "Single", "x"},
        {"Docente", "Half", "\"open"},             // an unmatched quote stays
        {"Docente", "Empty", ""},                  // an empty value is not the default
        {"Docente", "Formula", "a=b"},             // only the first "=" splits
        {"Docente", "Id", "42"},                   // the first of duplicate keys
        {"Docente", "Accent", "perché"},           // Windows-1252, LF line end
        {"Docente", "Missing", "<def>"},
        {"Nowhere", "Nome", "<def>"},
        {"Docente", "; comment", "<def>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("<def>")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;

    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Docente"), QStringLiteral("Id"), -1), 42);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Docente"), QStringLiteral("Hex"), -1), 31);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Docente"), QStringLiteral("Hex2"), -1), 16);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Docente"), QStringLiteral("Bad"), -1), -1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Docente"), QStringLiteral("Empty"), 7), 7);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Docente"), QStringLiteral("Id"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Docente"), QStringLiteral("Missing"), true));

    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Docente"), QStringLiteral("docente")}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("docente")).first(), QStringLiteral("Nome"));
    EXPECT_TRUE(ini.ReadSectionValues(QStringLiteral("Docente")).contains(QStringLiteral("Quoted=  spaced  ")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("DOCENTE")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Docente"), QStringLiteral("EMPTY")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Docente"), QStringLiteral("Missing")));
}

TEST_F(IniFileTest, MissingFileReadsAsEmpty)
{
    const TIniFile ini(Path("none.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_FALSE(QFile::exists(Path("none.ini")));
}

TEST_F(IniFileTest, WritesKeepOtherLinesAndCase)
{
    Put("; head\r\n[Percorso]\r\nPERCORSO=C:/old\r\n; note inside\r\n\r\n[Import]\r\nOrig=x\r\n");
    TIniFile ini(Path());
    ini.WriteString(QStringLiteral("percorso"), QStringLiteral("Percorso"), QStringLiteral("/home/docente/lavoro/"));
    ini.WriteString(QStringLiteral("Percorso"), QStringLiteral("Nuovo"), QStringLiteral("sì"));
    ini.WriteInteger(QStringLiteral("Altro"), QStringLiteral("N"), -5);
    ini.WriteBool(QStringLiteral("Altro"), QStringLiteral("B"), true);
    EXPECT_EQ(Bytes(),
              QByteArray("; head\r\n[Percorso]\r\nPERCORSO=/home/docente/lavoro/\r\n; note inside\r\nNuovo=s\xEC\r\n\r\n"
                         "[Import]\r\nOrig=x\r\n\r\n[Altro]\r\nN=-5\r\nB=1\r\n"));
    // A second object on the same file sees the writes.
    EXPECT_EQ(TIniFile(Path()).ReadString(QStringLiteral("PERCORSO"), QStringLiteral("nuovo")), QStringLiteral("sì"));
}

TEST_F(IniFileTest, DeletesKeysAndSections)
{
    Put("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    TIniFile ini(Path());
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("X"));
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("nothing"));
    ini.EraseSection(QStringLiteral("b"));
    EXPECT_EQ(Bytes(), QByteArray("[A]\r\ny=2\r\n"));
}

TEST_F(IniFileTest, SeesChangesMadeByOthersOnDisk)
{
    Put("[S]\r\nk=old\r\n");
    const TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("old"));
    Put("[S]\r\nk=changed by another program\r\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("changed by another program"));
}

TEST_F(IniFileTest, FailedWriteRaisesAndLeavesNothingBehind)
{
    // A folder where the file should be: the rename cannot replace it.
    ASSERT_TRUE(QDir().mkpath(Path("blocked.ini")));
    TIniFile ini(Path("blocked.ini"));
    EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")), EIniFileException);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList());  // no temporary file left

    TIniFile nowhere(m_dir.filePath(QStringLiteral("missing/folder/t.ini")));
    EXPECT_THROW(nowhere.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")), EIniFileException);
}

// A settings pass: the file is replaced once, when the outermost pass commits; until then it stays as it was on
// disk while every reader of the process sees the pass's writes.
TEST_F(IniFileTest, APassWritesTheFileOnceWhenItCommits)
{
    Put("; kept\r\n[Finestra]\r\nLeft=1\r\n");
    const QByteArray before = Bytes();
    TIniFile ini(Path());
    {
        TIniPass pass(Path());
        ini.WriteInteger(QStringLiteral("Finestra"), QStringLiteral("Left"), 10);
        ini.WriteInteger(QStringLiteral("Finestra"), QStringLiteral("Top"), 20);
        {
            TIniPass inner(Path());  // a pass within the pass: its commit writes nothing yet
            ini.WriteString(QStringLiteral("Opzioni"), QStringLiteral("Griglia"), QStringLiteral("sì"));
            inner.Commit();
        }
        ini.DeleteKey(QStringLiteral("Finestra"), QStringLiteral("Top"));
        EXPECT_EQ(Bytes(), before);
        // Read after write, through this object and another one of the same file.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("finestra"), QStringLiteral("left"), 0), 10);
        EXPECT_FALSE(TIniFile(Path()).ValueExists(QStringLiteral("Finestra"), QStringLiteral("Top")));
        EXPECT_EQ(TIniFile(Path()).ReadString(QStringLiteral("Opzioni"), QStringLiteral("Griglia")), QStringLiteral("sì"));
        pass.Commit();
    }
    EXPECT_EQ(Bytes(), QByteArray("; kept\r\n[Finestra]\r\nLeft=10\r\n\r\n[Opzioni]\r\nGriglia=s\xEC\r\n"));
    TIniFile::ClearCache();
    EXPECT_EQ(TIniFile(Path()).ReadInteger(QStringLiteral("Finestra"), QStringLiteral("Left"), 0), 10);
    // After the pass, writes go through one by one again.
    ini.WriteInteger(QStringLiteral("Finestra"), QStringLiteral("Left"), 11);
    EXPECT_TRUE(Bytes().contains("Left=11\r\n"));
}

TEST_F(IniFileTest, APassThatChangesNothingLeavesTheFileAlone)
{
    Put("[S]\r\nk=v\r\n");
    const QFileInfo before(Path());
    {
        TIniPass pass(Path());
        EXPECT_EQ(TIniFile(Path()).ReadString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("v"));
        TIniFile(Path()).DeleteKey(QStringLiteral("S"), QStringLiteral("missing"));
        pass.Commit();
    }
    EXPECT_EQ(QFileInfo(Path()).lastModified(), before.lastModified());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.ini")});
}

TEST_F(IniFileTest, AFailedPassRaisesAndReadsSeeTheFileAsItWas)
{
    ASSERT_TRUE(QDir().mkpath(Path("blocked.ini")));
    TIniFile ini(Path("blocked.ini"));
    TIniPass pass(Path("blocked.ini"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));  // not on disk yet: no error
    EXPECT_THROW(pass.Commit(), EIniFileException);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(IniFileTest, APassLeftByAnExceptionStillWritesWhatItChanged)
{
    try {
        TIniPass pass(Path());
        TIniFile(Path()).WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Bytes(), QByteArray("[S]\r\nk=v\r\n"));
}

TEST_F(IniFileTest, KeepsAUtf8FileUtf8)
{
    Put("\xEF\xBB\xBF[S]\r\nk=caff\xC3\xA8\r\n");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("caffè"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("più"));
    EXPECT_EQ(Bytes(), QByteArray("\xEF\xBB\xBF[S]\r\nk=caff\xC3\xA8\r\nj=pi\xC3\xB9\r\n"));
}

TEST_F(IniFileTest, ReadsTheCodePageTheFileWasSavedIn)
{
    // Info.ini as the office may leave it: Windows-1252, or UTF-8 without its mark from a newer editor; LF or CRLF.
    const struct {
        const char* what;
        QByteArray bytes;
        QString read;
        QByteArray written;  // after writing j=più
    } cases[] = {
        {"Windows-1252", "[Docente]\r\nNome=Niccol\xF2 D'Amato\r\n", QStringLiteral("Niccolò D'Amato"),
         "[Docente]\r\nNome=Niccol\xF2 D'Amato\r\nj=pi\xF9\r\n"},
        {"UTF-8 without mark", "[Docente]\nNome=Niccol\xC3\xB2 D'Amato\n", QStringLiteral("Niccolò D'Amato"),
         "[Docente]\r\nNome=Niccol\xC3\xB2 D'Amato\r\nj=pi\xC3\xB9\r\n"},
        {"ASCII", "[Docente]\nNome=Niccolo D'Amato\n", QStringLiteral("Niccolo D'Amato"),
         "[Docente]\r\nNome=Niccolo D'Amato\r\nj=pi\xF9\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(c.bytes);
        TIniFile ini(Path());
        EXPECT_EQ(ini.ReadString(QStringLiteral("DOCENTE"), QStringLiteral("nome")), c.read);
        ini.WriteString(QStringLiteral("Docente"), QStringLiteral("j"), QStringLiteral("più"));
        EXPECT_EQ(Bytes(), c.written);
    }
}

TEST_F(IniFileTest, ALineKeepsItsEncodingWhateverTheOthersHold)
{
    // "René" saved as UTF-8 by one editor, "Città" as Windows-1252 by another: each reads as written, and
    // removing the last Windows-1252 byte does not change how the rest reads next time.
    Put("[Docente]\r\nNome=Ren\xC3\xA9\r\nSede=Citt\xE0\r\n");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Docente"), QStringLiteral("Nome")), QStringLiteral("René"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Docente"), QStringLiteral("Sede")), QStringLiteral("Città"));
    ini.DeleteKey(QStringLiteral("Docente"), QStringLiteral("Sede"));
    TIniFile::ClearCache();
    EXPECT_EQ(TIniFile(Path()).ReadString(QStringLiteral("Docente"), QStringLiteral("Nome")), QStringLiteral("René"));

    // Windows-1252 text whose bytes happen to be UTF-8 ("Ã©" is C3 A9) is written so that it reads back the same,
    // and so is text that code page cannot hold.
    Put("[S]\r\nk=\xE8\r\n");
    TIniFile::ClearCache();
    TIniFile other(Path());
    other.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("Ã©"));
    other.WriteString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("日本"));
    TIniFile::ClearCache();
    EXPECT_EQ(other.ReadString(QStringLiteral("S"), QStringLiteral("a")), QStringLiteral("Ã©"));
    EXPECT_EQ(other.ReadString(QStringLiteral("S"), QStringLiteral("b")), QStringLiteral("日本"));
    EXPECT_EQ(other.ReadString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("è"));
}

// Over every file of the INI corpus: after any write, every key the write did not touch reads as before and the
// written one reads as written, also when the file is read afresh.
TEST_F(IniFileTest, WritesKeepWhatTheyDoNotTouchOverTheCorpus)
{
    const QDir corpus(QStringLiteral(TERVALIS_FUZZ_CORPUS "/ini"));
    const QStringList files = corpus.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile f(corpus.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        auto all = [&](const TIniFile& ini) {
            QList<QPair<QString, QString>> out;
            for (const QString& section : ini.ReadSections())
                for (const QString& key : ini.ReadSection(section))
                    out.append({section + u'/' + key, ini.ReadRawString(section, key)});
            return out;
        };
        for (int step = 0; step < 3; ++step) {
            Put(bytes);
            TIniFile::ClearCache();
            TIniFile ini(Path());
            QList<QPair<QString, QString>> expected = all(ini);
            if (step == 0 || expected.isEmpty()) {
                ini.WriteString(QStringLiteral("Nuova"), QStringLiteral("Chiave"), QStringLiteral("più Ã© 日"));
                expected.append({QStringLiteral("Nuova/Chiave"), QStringLiteral("più Ã© 日")});
            } else {
                // A key that stands once in the file (of duplicates the first is read, the others hide behind it).
                QHash<QString, int> seen;
                for (const auto& e : expected)
                    ++seen[e.first.toLower()];
                QList<qsizetype> once;
                for (qsizetype i = 0; i < expected.size(); ++i)
                    if (seen[expected[i].first.toLower()] == 1)
                        once.append(i);
                if (once.isEmpty())
                    continue;
                const qsizetype at = once[step == 1 ? 0 : once.size() - 1];
                const QString section = expected[at].first.section(u'/', 0, 0);
                const QString key = expected[at].first.section(u'/', 1);
                if (step == 1) {
                    ini.DeleteKey(section, key);
                    expected.removeAt(at);
                } else {
                    ini.WriteString(section, key, QStringLiteral("città"));
                    expected[at].second = QStringLiteral("città");
                }
            }
            // Duplicate keys read as the first: compare what a fresh reader sees with what this one expected.
            TIniFile::ClearCache();
            QList<QPair<QString, QString>> fresh = all(TIniFile(Path()));
            auto norm = [](QList<QPair<QString, QString>> l) {
                for (auto& e : l)
                    e.first = e.first.toLower();
                std::stable_sort(l.begin(), l.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
                l.erase(std::unique(l.begin(), l.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), l.end());
                return l;
            };
            EXPECT_EQ(norm(fresh), norm(expected)) << "step " << step;
        }
    }
}

}  // namespace
