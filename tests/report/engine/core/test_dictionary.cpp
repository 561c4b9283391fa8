// The data dictionary: variables and their values, aliases, hidden data sets, category lists, the stored block
// in its three layouts, ".frd" files, circular variables and damaged blocks.
#include "DataFixtures.h"
#include "EngineFixture.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DSet.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test works on the dictionary of a report made for it. Values go in a circle: the dictionary
// hands an expression to the parser, which asks OnNeedValue for names, and that handler asks the
// dictionary again.
class DictionaryTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        report = new TfrReport(&world.form);
        frActiveReport = report;
        // The dictionary belongs to the report, and dict is merely a shortcut to it. The report
        // must therefore outlive each use of dict.
        dict = report->Dictionary;
        // The report's value lookup, as far as the dictionary goes.
        frParser->OnNeedValue = [this](const QString& name, QVariant& value) {
            // A name the dictionary does not know leaves value untouched, as another source of
            // values may have to answer for it.
            if (dict->IsVariable(name))
                value = dict->GetValue(name);
        };
    }
    void TearDown() override
    {
        // The global pointer is cleared while the report still exists. The report hangs on
        // world.form, which is a member and is destroyed after TearDown.
        frActiveReport = nullptr;
        EngineTest::TearDown();
    }
    QStringList Names() const
    {
        // Names are given in stored order and with their leading blank, because that blank and the
        // order are what make the categories.
        QStringList names;
        for (int i = 0; i < dict->VariableEntries.Count(); ++i)
            names.append(dict->VariableEntries.GetName(i));
        return names;
    }
    QByteArray Block() const
    {
        // The block comes without the version byte that a file on disk carries ahead of it.
        return Written([this](QIODevice& s) { dict->SaveToStream(s); });
    }
    void Load(const QByteArray& bytes)
    {
        ReadBuffer buffer(bytes);
        dict->LoadFromStream(*buffer);
    }
    ComponentWorld world;
    TfrReport* report = nullptr;
    TfrDataDictionary* dict = nullptr;
};

TEST_F(DictionaryTest, FrdFileByteForByteAndItsValue)
{
    // A leading blank makes the name a category header. The variables after it, up to the next
    // header, belong to that category.
    dict->VariableEntries.SetVariable(QStringLiteral(" Totali"), QString());
    dict->VariableEntries.SetVariable(QStringLiteral("Somma"), QStringLiteral("1 + 2"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("totali.frd"));
    dict->SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 19 is the stream version 25 and FEFF the marker -2 in little-endian order, followed by the
    // count 2. Each string is a 16-bit length, the bytes and a 0, so an empty value is 0000 00.
    // The two zero counts at the end are the field aliases and the band sources.
    EXPECT_EQ(file.readAll().toHex(' '),
              Hex("19 FEFF 02000000"
                  " 0700 20546F74616C69 00  0000 00"
                  " 0500 536F6D6D61 00  0500 31202B2032 00"
                  " 00000000 00000000")
                  .toHex(' '));

    // Emptied first, so that the names and values checked below can come from nowhere but the
    // file.
    dict->Clear();
    dict->LoadFromFile(path);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral(" Totali"), QStringLiteral("Somma")}));
    EXPECT_TRUE(dict->IsVariable(QStringLiteral("somma")));
    // The stored text "1 + 2" is evaluated when the value is read. The parser gets the same 3
    // through OnNeedValue in the next check, and 3 * 2 gives 6.
    EXPECT_EQ(dict->GetValue(QStringLiteral("Somma")).toInt(), 3);
    EXPECT_DOUBLE_EQ(frParser->EvaluateExpression(QStringLiteral("Somma * 2")).toDouble(), 6);

    EXPECT_THROW(dict->LoadFromFile(dir.filePath(QStringLiteral("manca.frd"))), EFOpenError);
}

TEST_F(DictionaryTest, ValuesOfVariables)
{
    dict->VariableEntries.SetVariable(QStringLiteral(" Varie"), QString());
    dict->VariableEntries.SetVariable(QStringLiteral("Vuota"), QString());
    // Null and the empty string are different values in the list. This one has no value at all,
    // while Vuota above holds a text of length 0.
    dict->VariableEntries.SetVariable(QStringLiteral("Nulla"), QVariant());
    dict->VariableEntries.SetVariable(QStringLiteral("Somma"), QStringLiteral("1 + 2"));
    dict->VariableEntries.SetVariable(QStringLiteral("NomeAlunno"), QStringLiteral("cdsPupils.sName"));

    const QVariant empty = dict->GetValue(QStringLiteral("Vuota"));  // not evaluated
    EXPECT_EQ(empty.typeId(), QMetaType::QString);
    EXPECT_TRUE(empty.toString().isEmpty());
    // An unknown name gives Null without an error, so a caller who must tell it from a variable
    // that is Null has to ask IsVariable.
    EXPECT_TRUE(dict->GetValue(QStringLiteral("Sconosciuta")).isNull());
    EXPECT_FALSE(dict->IsVariable(QStringLiteral("Sconosciuta")));

    // A report variable set by a script overrides the dictionary.
    frGlobalValues->SetVariable(QStringLiteral("Somma"), 42);
    EXPECT_EQ(dict->GetValue(QStringLiteral("SOMMA")).toInt(), 42);
    // The list of report variables is global. Clearing it lets the dictionary's own expression
    // through again, which the next check shows.
    frGlobalValues->Clear();
    EXPECT_EQ(dict->GetValue(QStringLiteral("Somma")).toInt(), 3);

    // A variable holding a field reference reads the field once cached.
    EXPECT_TRUE(dict->IsVariable(QStringLiteral("NomeAlunno")));
    // One entry is cached at this point, before the value of NomeAlunno has been asked for.
    EXPECT_EQ(dict->CacheCount(), 1);
    world.pupils->SetRecNo(2);
    // What is cached leads to the field, not to a value: the same variable gives another result as
    // soon as the table stands on another record.
    EXPECT_EQ(dict->GetValue(QStringLiteral("NomeAlunno")), QVariant(QStringLiteral("Bruno")));
    world.pupils->SetRecNo(4);
    EXPECT_EQ(dict->GetValue(QStringLiteral("nomealunno")), QVariant(QString()));  // Null string field
    dict->ClearCache();
    EXPECT_EQ(dict->CacheCount(), 0);
}

TEST_F(DictionaryTest, CircularVariablesRaiseInsteadOfOverflowing)
{
    dict->VariableEntries.SetVariable(QStringLiteral(" Cicli"), QString());
    // A and B refer to each other, C refers to itself without brackets, and D leads into the
    // circle of A and B without being part of it.
    dict->VariableEntries.SetVariable(QStringLiteral("A"), QStringLiteral("[B] + 1"));
    dict->VariableEntries.SetVariable(QStringLiteral("B"), QStringLiteral("[A]"));
    dict->VariableEntries.SetVariable(QStringLiteral("C"), QStringLiteral("C"));
    dict->VariableEntries.SetVariable(QStringLiteral("D"), QStringLiteral("[B]"));
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"A", "Riferimento circolare: \"A\" -> \"B\" -> \"A\""},
        {"C", "Riferimento circolare: \"C\" -> \"C\""},
        {"D", "Riferimento circolare: \"B\" -> \"A\" -> \"B\""},
    };
    for (const Case& c : cases) {
        try {
            dict->GetValue(QString::fromLatin1(c.name));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EParserError& e) {
            // The chain in the message starts at the name that is met twice. For D the path is D,
            // B, A, B, so the message starts at B and D is left out.
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.name;
        }
    }
    // Nothing stays marked as being evaluated.
    dict->VariableEntries.SetVariable(QStringLiteral("B"), QStringLiteral("2"));
    // A is now [B] + 1 with B = 2, which gives 3. A name still marked from the failed evaluations
    // would make this raise as circular again.
    EXPECT_EQ(dict->GetValue(QStringLiteral("A")).toInt(), 3);
}

TEST_F(DictionaryTest, AliasesAndRealNames)
{
    // The real name is the key and the alias its value. GetRealName therefore searches the values,
    // and GetAliasName the keys.
    dict->FieldAliasEntries.SetVariable(QStringLiteral("cdsPupils"), QStringLiteral("Alunni"));
    dict->FieldAliasEntries.SetVariable(QStringLiteral("cdsPupils.sName"), QStringLiteral("Nome"));
    // An empty alias is an entry too: it hides the field from the field list below, while
    // GetAliasName still answers with the real name.
    dict->FieldAliasEntries.SetVariable(QStringLiteral("cdsPupils.bOk"), QString());
    dict->BandSourceEntries.SetVariable(QStringLiteral("frdsPupils"), QStringLiteral("Elenco"));

    EXPECT_EQ(dict->GetRealName(QStringLiteral("alunni")), QStringLiteral("cdsPupils"));
    EXPECT_EQ(dict->GetRealName(QStringLiteral("Nome")), QStringLiteral("cdsPupils.sName"));
    // A name that is nobody's alias comes back unchanged, so callers can pass real names and
    // aliases alike.
    EXPECT_EQ(dict->GetRealName(QStringLiteral("Altro")), QStringLiteral("Altro"));
    // The result is the field's name alone, without the data set ahead of it that GetRealName
    // gives.
    EXPECT_EQ(dict->GetRealFieldName(QStringLiteral("Nome")), QStringLiteral("sName"));
    EXPECT_EQ(dict->GetRealFieldName(QStringLiteral("iId")), QStringLiteral("iId"));
    EXPECT_EQ(dict->GetRealBandDatasourceName(QStringLiteral("ELENCO")), QStringLiteral("frdsPupils"));
    EXPECT_EQ(dict->GetAliasName(QStringLiteral("cdsPupils.sName")), QStringLiteral("Nome"));
    EXPECT_EQ(dict->GetAliasName(QStringLiteral("cdsPupils.bOk")), QStringLiteral("cdsPupils.bOk"));
    EXPECT_EQ(dict->GetAliasName(QStringLiteral("frdsPupils")), QStringLiteral("Elenco"));

    QStringList list;
    dict->GetDatasetList(list);
    // As soon as aliases for data sets exist, the list is limited to those. Without them this
    // world shows three data sets, as the test of disabled ones checks.
    EXPECT_EQ(list, QStringList{QStringLiteral("Alunni")});
    dict->GetFieldList(QStringLiteral("Alunni"), list);
    // sName appears under its alias, bOk with its empty alias is left out, and fields without an
    // entry keep their own names.
    EXPECT_EQ(list, (QStringList{QStringLiteral("iId"), QStringLiteral("Nome"), QStringLiteral("rMark"),
                                 QStringLiteral("lBig"), QStringLiteral("Voto finale.1")}));
    // A data set without an alias is not offered in the list, but asked for by its name it still
    // gives its fields.
    dict->GetFieldList(QStringLiteral("dmData.cdsYears"), list);
    EXPECT_EQ(list.size(), 6);

    // Names through aliases resolve to fields.
    world.pupils->SetRecNo(3);
    EXPECT_TRUE(dict->IsVariable(QStringLiteral("Alunni.Nome")));
    EXPECT_EQ(dict->GetValue(QStringLiteral("Alunni.Nome")), QVariant(QStringLiteral("Carla")));
    // The field name holds a blank and a dot, so it stands in quotes; otherwise the dot would look
    // like the one between data set and field.
    EXPECT_TRUE(dict->IsVariable(QStringLiteral("cdsPupils.\"Voto finale.1\"")));
    EXPECT_EQ(dict->GetValue(QStringLiteral("cdsPupils.\"Voto finale.1\"")).toInt(), 30);
    EXPECT_TRUE(dict->IsVariable(QStringLiteral("dmData.cdsYears.iId")));
    EXPECT_FALSE(dict->IsVariable(QStringLiteral("Alunni.Cognome")));
    EXPECT_FALSE(dict->IsVariable(QStringLiteral("iId")));  // no default data set

    auto* source = new TfrDataset(&world.form);
    source->setObjectName(QStringLiteral("frdsPupils"));
    auto* other = new TfrDataset(&world.module);
    other->setObjectName(QStringLiteral("frdsOther"));
    dict->GetBandDatasourceList(list);
    EXPECT_EQ(list, QStringList{QStringLiteral("Elenco")});
    // With band source entries the list shows their aliases. Without entries the sources found are
    // listed under their real names, those outside the form with their module ahead.
    dict->BandSourceEntries.Clear();
    dict->GetBandDatasourceList(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("dmData.frdsOther"), QStringLiteral("frdsPupils")}));
}

TEST_F(DictionaryTest, DisabledDataSets)
{
    QStringList list;
    dict->GetDatasetList(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("cdsPupils"), QStringLiteral("dmData.cdsYears"),
                                 QStringLiteral("fmMain.frGrid.cdsGrid")}));
    // A plain name hides the data set of exactly that name, whatever its case, while a name ending
    // in * hides those that begin with the part before it.
    dict->DisabledDataSetNames = {QStringLiteral("CDSPUPILS"), QStringLiteral("dmData*")};
    EXPECT_FALSE(dict->IsDatasetEnabled(QStringLiteral("cdsPupils")));
    // An entry without * is no prefix: cdsPupils does not hide cdsPupilsOld.
    EXPECT_TRUE(dict->IsDatasetEnabled(QStringLiteral("cdsPupilsOld")));
    EXPECT_FALSE(dict->IsDatasetEnabled(QStringLiteral("dmData.cdsYears")));
    EXPECT_TRUE(dict->IsDatasetEnabled(QStringLiteral("DMDATA.cdsYears")));  // the prefix keeps its case
    dict->GetDatasetList(list);
    EXPECT_EQ(list, QStringList{QStringLiteral("fmMain.frGrid.cdsGrid")});
}

TEST_F(DictionaryTest, CategoriesAndVariables)
{
    // The order is the structure: Somma and Media fall under Totali and Oggi under Date, and Dopo
    // stands after an empty name and so in no category.
    for (const char* name : {" Totali", "Somma", "Media", " Date", "Oggi", "", "Dopo"})
        dict->VariableEntries.SetVariable(QString::fromLatin1(name), QString());
    QStringList list;
    dict->GetCategoryList(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("Totali"), QStringLiteral("Date")}));
    dict->GetVariablesList(QStringLiteral("TOTALI"), list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("Somma"), QStringLiteral("Media")}));
    dict->GetVariablesList(QStringLiteral("Date"), list);
    EXPECT_EQ(list, QStringList{QStringLiteral("Oggi")});  // an empty name ends the category
    dict->GetVariablesList(QStringLiteral("Nessuna"), list);
    // The list still held Oggi from the call before, so an unknown category must clear it and not
    // just add nothing.
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(DictionaryTest, CurrentBlockRoundTripAndConventionSwap)
{
    dict->VariableEntries.SetVariable(QStringLiteral(" Totali"), QString());
    dict->VariableEntries.SetVariable(QStringLiteral("Somma"), QStringLiteral("1 + 2"));
    dict->FieldAliasEntries.SetVariable(QStringLiteral("cdsPupils"), QStringLiteral("Alunni"));
    // An alias for a data set that does not exist, and an empty one at that: exactly what the
    // older marker -1 would drop on loading.
    dict->FieldAliasEntries.SetVariable(QStringLiteral("cdsNone.sName"), QString());
    dict->BandSourceEntries.SetVariable(QStringLiteral("frdsPupils"), QString());
    const QByteArray block = Block();
    dict->Clear();
    Load(block);
    // Loading and saving again must give the same bytes, which covers the order, the blanks and
    // the empty values in one comparison.
    EXPECT_EQ(Block(), block);
    EXPECT_EQ(dict->FieldAliasEntries.Count(), 2);  // marker -2 keeps every entry
    EXPECT_EQ(dict->BandSourceEntries.Count(), 1);

    // A first entry without the blank is the older convention: every name turns over.
    const QByteArray old = Hex("FEFF 03000000"
                               " 0600 546F74616C73 00 0000 00"   // "Totals" -> ""
                               " 0200 2041 00 0100 31 00"        // " A" -> "1"
                               " 0200 2042 00 0100 32 00"        // " B" -> "2"
                               " 00000000 00000000");
    // There is no Clear ahead of this call, and the names checked next are those of the block
    // alone, so loading replaces the old content.
    Load(old);
    // "Totals" gains the blank that marks a category, while " A" and " B" lose theirs and become
    // variables.
    EXPECT_EQ(Names(), (QStringList{QStringLiteral(" Totals"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(dict->GetValue(QStringLiteral("B")).toInt(), 2);
}

TEST_F(DictionaryTest, AFirstVariableSurvivesTheRoundTrip)
{
    // A variable ahead of the first category is the difficult case: a block whose first name has
    // no blank would be read as the older convention, and the blanks would be turned over.
    dict->VariableEntries.SetVariable(QStringLiteral("Somma"), QStringLiteral("1 + 2"));
    dict->VariableEntries.SetVariable(QStringLiteral(" Totali"), QString());
    dict->VariableEntries.SetVariable(QStringLiteral("Media"), QStringLiteral("4"));
    Load(Block());
    // The writer put an empty category header first, so the reader keeps every name as it was.
    EXPECT_EQ(Names(), (QStringList{QStringLiteral(" "), QStringLiteral("Somma"), QStringLiteral(" Totali"),
                                    QStringLiteral("Media")}));
    QStringList list;
    // The header added by the writer is a category with an empty name, and under it the variable
    // stays reachable.
    dict->GetVariablesList(QString(), list);
    EXPECT_EQ(list, QStringList{QStringLiteral("Somma")});
    EXPECT_EQ(dict->GetValue(QStringLiteral("Somma")).toInt(), 3);
}

TEST_F(DictionaryTest, MarkerMinusOneDropsStaleEmptyAliases)
{
    const QByteArray block = Written([](QIODevice& s) {
        // 0xFFFF is -1 as a signed 16-bit number. The zero after it is the count of variables, so
        // the aliases and then the band sources follow directly.
        frWriteStreamWord(s, 0xFFFF);
        frWriteStreamInteger(s, 0);
        const char* aliases[][2] = {{"cdsPupils.bOk", ""}, {"cdsNone.xNo", ""}, {"cdsPupils", "Alunni"}};
        frWriteStreamInteger(s, 3);
        for (const auto& a : aliases) {
            frWriteStreamString(s, QString::fromLatin1(a[0]));
            frWriteStreamString(s, QString::fromLatin1(a[1]));
        }
        frWriteStreamInteger(s, 2);
        for (const char* n : {"X", "Y"}) {
            frWriteStreamString(s, QString::fromLatin1(n));
            frWriteStreamString(s, QString::fromLatin1(n[0] == 'X' ? "" : "Z"));
        }
    });
    Load(block);
    // Three aliases are read and two stay. The empty one of cdsNone.xNo goes, since there is no
    // such field. That of cdsPupils.bOk stays, since the field exists and the entry hides it.
    ASSERT_EQ(dict->FieldAliasEntries.Count(), 2);
    EXPECT_EQ(dict->FieldAliasEntries.GetName(0), QStringLiteral("cdsPupils.bOk"));
    EXPECT_EQ(dict->FieldAliasEntries.GetName(1), QStringLiteral("cdsPupils"));
    // X has an empty alias and names no existing source, so it is dropped. Y exists no more than X
    // does, but its alias Z is not empty, and that keeps it.
    ASSERT_EQ(dict->BandSourceEntries.Count(), 1);
    EXPECT_EQ(dict->BandSourceEntries.GetName(0), QStringLiteral("Y"));
}

TEST_F(DictionaryTest, OldestLayoutWithBuiltInVariables)
{
    frStreamVersion = 21;  // its line list is in the old form
    // This layout has no marker. The block starts with the number of records as 32 bits, here 3.
    QByteArray block = Hex("03000000");
    // A record is a kind byte, a 32-bit number and three strings, each with a single length byte
    // and no 0 after it. The third string is the variable's name.
    auto record = [&block](int kind, int number, const char* s1, const char* s2, const char* s3) {
        block.append(char(kind));
        block.append(Written([number](QIODevice& s) { frWriteStreamInteger(s, number); }));
        for (const char* s : {s1, s2, s3}) {
            block.append(char(qstrlen(s)));
            block.append(s);
        }
    };
    record(1, 0, "cdsPupils", "sName", "Nome");
    // Kind 2 with number 2 stands for a built-in variable, which is turned into the expression
    // DATE below. With number 1, as in the next record, the second string is the expression
    // itself.
    record(2, 2, "", "", "Oggi");
    record(2, 1, "", "1+1", "Due");
    // The line list gives the order and the categories. The blank has the opposite sense here:
    // lines without it are categories, those with it are variables. The text is 36 bytes long, and
    // the 0 appended next ends it.
    block.append("Alunni\r Nome\r Oggi\rVarie\r Due\r Senza", 36);
    block.append('\0');
    Load(block);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral(" Alunni"), QStringLiteral("Nome"), QStringLiteral("Oggi"),
                                    QStringLiteral(" Varie"), QStringLiteral("Due"), QStringLiteral("Senza")}));
    // The data set and field of the record become one reference, with the field name put in
    // quotes.
    EXPECT_EQ(dict->VariableEntries.GetVariable(QStringLiteral("Nome")), QVariant(QStringLiteral("cdsPupils.\"sName\"")));
    EXPECT_EQ(dict->VariableEntries.GetVariable(QStringLiteral("Oggi")), QVariant(QStringLiteral("DATE")));
    EXPECT_EQ(dict->VariableEntries.GetVariable(QStringLiteral("Due")), QVariant(QStringLiteral("1+1")));
    // Senza stands in the line list but has no record, so it is kept with a Null value. A category
    // gets an empty string instead.
    EXPECT_TRUE(dict->VariableEntries.GetVariable(QStringLiteral("Senza")).isNull());
    EXPECT_EQ(dict->VariableEntries.GetVariable(QStringLiteral(" Varie")), QVariant(QString()));
    world.pupils->SetRecNo(5);
    EXPECT_TRUE(dict->IsVariable(QStringLiteral("Nome")));
    EXPECT_EQ(dict->GetValue(QStringLiteral("Nome")), QVariant(QStringLiteral("Elena")));
}

TEST_F(DictionaryTest, DamagedBlocksLeaveTheDictionaryEmpty)
{
    const QByteArray cases[] = {
        Hex("FEFF E8030000 0100 41 00 0000 00"),      // 1000 entries announced, one present
        Hex("FEFF FFFFFFFF"),                          // a negative count
        Hex("FEFF 01000000 0500 41"),                  // an entry cut short
        Hex("FEFF 00000000 00000000"),                 // the third count missing
        Hex("FFFFFF7F 01"),                            // oldest layout: 2^31 - 1 records
    };
    for (const QByteArray& bytes : cases) {
        // An entry is put in ahead of each load, so that a count of 0 afterwards shows that the
        // failed load emptied the dictionary and not that it had been empty before.
        dict->VariableEntries.SetVariable(QStringLiteral("Prima"), QStringLiteral("1"));
        ReadBuffer buffer(bytes);
        EXPECT_THROW(dict->LoadFromStream(*buffer), EReadError) << bytes.toHex().constData();
        EXPECT_EQ(dict->VariableEntries.Count(), 0);
        EXPECT_EQ(dict->FieldAliasEntries.Count(), 0);
    }
    try {
        ReadBuffer buffer(cases[0]);
        dict->LoadFromStream(*buffer);
    } catch (const EReadError& e) {
        // E8030000 is 1000. After the marker and the count, 7 bytes are left: 0100 41 00 and 0000
        // 00. The message gives both numbers. The loop above has already shown that this block
        // raises.
        EXPECT_EQ(e.Message().toStdString(), "Dizionario dati danneggiato: 1000 voci di variabili in 7 byte rimasti.");
    }
}

}  // namespace
