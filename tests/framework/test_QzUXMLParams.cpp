// The parameter documents: reading definitions into records, type words, typed values, the administrative
// applications and their shared key, and looking up and setting user values.
#include "framework/QzUXMLParams.h"

#include "FrameworkTest.h"
#include "ParamDocumentCases.h"
#include "PrintQString.h"
#include "framework/QzUMessages.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using QzUXMLParamsTest = FrameworkTest;

QDomDocument Parse(const char* text)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(QString::fromUtf8(text)));
    return document;
}

const char kApplication[] = R"(<?xml version="1.0" standalone="yes"?>
<Application Code="QZ" Name="Framework">
  <Categories>
    <Category Name="Locale" Caption="Impostazioni locali">
      <Category Name="Date" Caption="Date"/>
    </Category>
  </Categories>
  <Parameters>
    <Param Name="P1" Category="Locale" Caption="Uno" Type="Boolean" Visible="0" ReadOnly="1" Default="1" Help="h"/>
    <Param Name="P2" Category="Locale" Caption="Due" Type="INTEGER" Visible="no" ReadOnly="yes" Default="12"/>
    <Param Name="P3" Category="Date" Caption="Tre" Type="enum" ListValues="a;b;c" Visible="" ReadOnly="0"/>
  </Parameters>
</Application>)";

}  // namespace

TEST_F(QzUXMLParamsTest, DefinitionsBecomeRecords)
{
    QDomDocument document = Parse(kApplication);
    TXMLApplicationType app = GetApplication(document);
    EXPECT_EQ(app.Code(), QStringLiteral("QZ"));
    ASSERT_EQ(app.Parameters().Count(), 3);
    EXPECT_EQ(app.Categories().Count(), 1);
    EXPECT_EQ(app.Categories().Category(0).Count(), 1);
    EXPECT_EQ(app.Categories().Category(0).Category(0).Caption(), QStringLiteral("Date"));

    struct Case {
        const char* name;
        TQzParamType type;
        bool visible;
        bool readOnly;
        const char* value;
    };
    const Case cases[] = {
        {"P1", qptBoolean, false, true, "1"},
        // Visible only "0" hides and ReadOnly only "1" locks: a word or nothing leaves the parameter visible.
        {"P2", qptInteger, true, false, "12"},
        {"P3", qptEnum, true, false, ""},
    };
    TQzXMLParamList list;
    for (int i = 0; i < 3; ++i) {
        TQzXMLParam* record = list.Add();
        record->Modified = true;
        LoadParamFromXML(app.Parameters().Param(i), *record, app.Code());
    }
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const TQzXMLParam* record = list.Items(i);
        EXPECT_EQ(record->Name, QString::fromLatin1(c.name));
        EXPECT_EQ(record->AppCode, QStringLiteral("QZ"));
        EXPECT_EQ(record->ParamType, c.type);
        EXPECT_EQ(record->Visible, c.visible);
        EXPECT_EQ(record->ReadOnly, c.readOnly);
        EXPECT_EQ(record->Value, QString::fromLatin1(c.value));
        EXPECT_FALSE(record->Modified);
    }
    EXPECT_EQ(list.Items(2)->ListValues, QStringLiteral("a;b;c"));
    EXPECT_EQ(list.Items(0)->Help, QStringLiteral("h"));
    EXPECT_EQ(list.IndexOfName(QStringLiteral("p2")), 1);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("P4")), -1);

    TQzXMLParam* p = list.Items(1);
    p->SetValue(QStringLiteral("12"));
    EXPECT_FALSE(p->Modified);
    p->SetValue(QStringLiteral("13"));
    EXPECT_TRUE(p->Modified);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(QzUXMLParamsTest, TypeWords)
{
    const struct {
        const char* word;
        int type;  // -1: refused
    } cases[] = {
        {"boolean", qptBoolean}, {"Integer", qptInteger}, {"REAL", qptReal}, {"sTrInG", qptString},
        {"enum", qptEnum},       {"DateTime", qptDateTime}, {"bool", -1},   {"", -1},
        {"date", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const QString word = QString::fromLatin1(c.word);
        if (c.type >= 0) {
            EXPECT_EQ(ParseParamType(word), c.type);
            continue;
        }
        try {
            ParseParamType(word);
            ADD_FAILURE() << "accepted";
        } catch (const EQzError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TQzParamType corrispondednte non trovato: ") + word);
        }
    }
}

TEST_F(QzUXMLParamsTest, TypedValues)
{
    const struct {
        TQzParamType type;
        const char* value;
        QVariant expected;  // invalid: EConvertError
    } cases[] = {
        {qptBoolean, "2", true},
        {qptBoolean, "0", false},
        {qptBoolean, "abc", QVariant()},
        {qptInteger, "42", 42},
        {qptInteger, "abc", QVariant()},
        {qptReal, "2,5", 2.5},
        {qptReal, "abc", 0.0},
        {qptDateTime, "46000", 46000.0},
        // A day count with its time, whichever separator stands before the fraction; none outside the calendar.
        {qptDateTime, "46086.75", 46086.75},
        {qptDateTime, "46086,75", 46086.75},
        {qptDateTime, " 46086,75\n", 46086.75},
        {qptDateTime, "-1.25", -1.25},
        {qptDateTime, "4,608675E4", 46086.75},
        {qptDateTime, "2958465,5", 2958465.5},
        {qptDateTime, "2958466", 0.0},
        {qptDateTime, "-693594", 0.0},
        {qptDateTime, "1e300", 0.0},
        {qptDateTime, "46.086,75", 0.0},
        {qptDateTime, "46086.75.", 0.0},
        {qptDateTime, "abc", 0.0},
        {qptDateTime, "", 0.0},
        {qptEnum, "Rosso", QStringLiteral("Rosso")},
        {qptString, "&amp; testo", QStringLiteral("&amp; testo")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.value);
        TQzXMLParam p;
        p.ParamType = c.type;
        p.Value = QString::fromLatin1(c.value);
        if (!c.expected.isValid()) {
            EXPECT_THROW(ParamValueAsVariant(p), EConvertError);
            continue;
        }
        const QVariant v = ParamValueAsVariant(p);
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(v.typeId(), c.expected.typeId());  // a datetime stays a plain number
    }
}

// Reals as people write them and as the documents hold them: a comma or a full stop before the fraction; with both,
// the last one stands before the fraction and the other groups the whole part by three. A separator twice with no
// other reads as no number: "1.234" is a fraction, so "1.234.567" cannot be read as thousands without doubt.
TEST_F(QzUXMLParamsTest, RealsReadWithEitherSeparatorAndThousandsGroupedBeforeTheOther)
{
    const struct {
        const char* text;
        double value;  // NaN: no number
    } cases[] = {
        {"12,5", 12.5},
        {"2.5", 2.5},
        {"0.1", 0.1},
        {"1.234,56", 1234.56},
        {"1,234.56", 1234.56},
        {"-1.234.567,5", -1234567.5},
        {"+12.345,", 12345},
        {" 2,5\n", 2.5},
        {"1.234", 1.234},
        {"1,234", 1.234},
        {",5", 0.5},
        {"1,5E3", 1500},
        {"1.234.567", NAN},
        {"1,234,567", NAN},
        {"12.34,5", NAN},
        {"1.2345,6", NAN},
        {".234,5", NAN},
        {"1.234,5.6", NAN},
        {"1.234,5,6", NAN},
        {"1 234", NAN},
        {"abc", NAN},
        {"", NAN},
        {"1e400", NAN},
        {"inf", NAN},
        {"nan", NAN},
        {"0x10", NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -1;
        EXPECT_EQ(ParamRealValue(QString::fromLatin1(c.text), value), !std::isnan(c.value));
        TQzXMLParam p;
        p.ParamType = qptReal;
        p.Value = QString::fromLatin1(c.text);
        if (std::isnan(c.value)) {
            EXPECT_EQ(value, -1);  // untouched
            EXPECT_EQ(ParamValueAsVariant(p), QVariant(0.0));
            EXPECT_FALSE(UnsavableParamValue(p).isEmpty());
        } else {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(ParamValueAsVariant(p), QVariant(c.value));
            EXPECT_EQ(UnsavableParamValue(p), QString());
        }
    }
}

// What a save would write that the next load reads as something else, or refuses: one sentence naming the parameter
// and the value. A datetime left empty is no date, and stays so.
TEST_F(QzUXMLParamsTest, ValuesTheLoadWouldNotReadAsThemselvesAreNamed)
{
    const QString integer = QStringLiteral("non è un numero intero");
    const QString real = QStringLiteral("non è un numero");
    const QString date = QStringLiteral("non è una data e ora");
    const QString characters = QStringLiteral("contiene caratteri che il documento non può conservare");
    const struct {
        TQzParamType type;
        QString value;
        QString fault;  // empty: saved
    } cases[] = {
        {qptBoolean, QStringLiteral("1"), {}},
        {qptBoolean, QStringLiteral("sì"), integer},
        {qptInteger, QStringLiteral("-2147483648"), {}},
        {qptInteger, QStringLiteral("2147483648"), integer},
        {qptInteger, QString(), integer},
        {qptReal, QStringLiteral("1.234,56"), {}},
        {qptReal, QStringLiteral("1.234.567"), real},
        {qptReal, QString(), real},
        {qptDateTime, QStringLiteral("46086,75"), {}},
        {qptDateTime, QString(), {}},
        {qptDateTime, QStringLiteral("2958466"), date},
        {qptDateTime, QStringLiteral("domani"), date},
        {qptString, QStringLiteral("  "), {}},
        {qptString, QStringLiteral("a\r\nb"), {}},
        {qptString, QStringLiteral("a\x01" "b"), characters},
        {qptString, QStringLiteral(" \r "), characters},
        {qptEnum, QStringLiteral("a") + QChar(0xFFFE), characters},
        {qptEnum, QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), characters},
        {qptEnum, QStringLiteral("a") + QChar(0xD83D) + QChar(0xDE00), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((QString::number(c.type) + u' ' + c.value).toStdString());
        TQzXMLParam p;
        p.Name = QStringLiteral("VRO_Copie");
        p.Caption = QStringLiteral("Copie");
        p.ParamType = c.type;
        p.Value = c.value;
        EXPECT_EQ(UnsavableParamValue(p),
                  c.fault.isEmpty() ? QString()
                                    : QStringLiteral("Il valore \"%1\" del parametro \"Copie\" (VRO_Copie) %2: nessun "
                                                     "valore è stato salvato")
                                          .arg(c.value, c.fault));
    }
    TQzXMLParam nameless;
    nameless.Name = QStringLiteral("P");
    nameless.ParamType = qptInteger;
    nameless.Value = QStringLiteral("x");
    EXPECT_EQ(UnsavableParamValue(nameless),
              QStringLiteral("Il valore \"x\" del parametro P non è un numero intero: nessun valore è stato salvato"));

    // Set into a document by other roads, such a text is not written at all.
    QDomDocument document = NewUserMain();
    SetUserParam(document, QStringLiteral("P"), QStringLiteral("U_7"), QStringLiteral("a\x01" "b"),
                 QStringLiteral("A_VRO"));
    EXPECT_THROW(XMLDocumentText(document), EQzError);
    TXMLUserParamChanges changes;
    changes.Set(QStringLiteral("P"), QStringLiteral("U_7"), QStringLiteral(" \r "), QStringLiteral("A_VRO"));
    EXPECT_THROW(changes.WriteOver(QStringLiteral("<UserMain/>")), EQzError);
}

// Every value is written so that both readers read it back as itself, also after another user's save: blanks only
// (which both drop as layout when they stand as text) go as a character section.
TEST_F(QzUXMLParamsTest, ValuesOfBlanksReadBackAsThemselves)
{
    const QString values[] = {
        QStringLiteral(" "),          QStringLiteral("   "),     QStringLiteral("\t"),
        QStringLiteral("\n \n"),      QString(QChar(0x00A0)),   QStringLiteral(" a "),
        QStringLiteral("a\r\nb"),     QStringLiteral("x]]>y"),  QStringLiteral("<&>\""),
        QString(),
    };
    const QString key = QStringLiteral("U_7");
    const QString code = QStringLiteral("A_VRO");
    const auto read = [&](const QString& text) {
        TQzXMLParamList list;
        list.Add()->Name = QStringLiteral("VRO_Nota");
        EXPECT_TRUE(LoadUserValuesText(text, key, {code}, list)) << text.toStdString();
        QDomDocument document = ParseParamDocument(text);
        EXPECT_EQ(FindUserParam(document, QStringLiteral("VRO_Nota"), key, code).Text(), list.Items(0)->Value);
        return list.Items(0)->Value;
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        QDomDocument document = NewUserMain();
        SetUserParam(document, QStringLiteral("VRO_Nota"), key, value, code);
        const QString written = XMLDocumentText(document);
        TXMLUserParamChanges changes;
        changes.Set(QStringLiteral("VRO_Nota"), key, value, code);
        EXPECT_EQ(changes.WriteOver(QStringLiteral("<UserMain/>")), written);
        EXPECT_EQ(read(written), value);

        // Another user saves a value of his own, through the DOM and over the text.
        QDomDocument again = ParseParamDocument(written);
        SetUserParam(again, QStringLiteral("VRO_Nota"), QStringLiteral("U_8"), QStringLiteral("altro"), code);
        EXPECT_EQ(read(XMLDocumentText(again)), value);
        TXMLUserParamChanges other;
        other.Set(QStringLiteral("VRO_Nota"), QStringLiteral("U_8"), QStringLiteral("altro"), code);
        EXPECT_EQ(read(other.WriteOver(written)), value);
    }
}

// The save over the loaded text writes what the save through the DOM writes: the repeated users and applications
// dropped, each value set in its place or added at the end of its parent, texts, sections, comments and references
// as the DOM keeps them.
TEST_F(QzUXMLParamsTest, TheSaveOverTheTextWritesWhatTheSaveThroughTheDomWrites)
{
    std::vector<ParamDocumentCase> documents = ReadParamDocuments();
    documents.push_back({"repeated users and applications, mixed values, sections and comments",
                         QString::fromUtf8(R"(<?xml version="1.0"?>
<!-- prima -->
<UserMain>
  <User Id="U_7">
    <UserAppl Code="A_VRO"><UserParam Name="VRO_Nota">a<b> x </b>c</UserParam><UserParam Name="vro_nota">due</UserParam>
      <!-- nota --></UserAppl>
    <UserAppl Code="a_vro"><UserParam Name="Nuovo">ripetuta</UserParam></UserAppl>
    <Altro>testo<![CDATA[ ]]> e &lt;più&gt;</Altro>
  </User>
  <User Id="u_7"><UserAppl Code="A_VRO"><UserParam Name="VRO_Nota">ripetuto</UserParam></UserAppl></User>
  <User Id="U_8"><UserAppl Code="A_VRO"><UserParam Name="VRO_Nota"><![CDATA[  ]]></UserParam></UserAppl>
    <UserAppl Code="A_VRO"/></User>
  <Altro/>
</UserMain>
<!-- dopo -->
)"),
                         {}});
    documents.push_back({"empty", QStringLiteral("<UserMain/>"), {}});
    const struct {
        const char* name;
        const char* key;
        const char* value;
        const char* code;
    } sets[] = {
        {"VRO_Nota", "u_7", "nuovo", "a_vro"},  // in place, the first of the name
        {"Nuovo", "U_7", " ", "A_VRO"},         // added at the end of the application
        {"nuovo", "U_7", "ultimo", "A_VRO"},    // the same again: the last value
        {"P", "U_7", "p", "A_ZZ"},              // a new application of the user
        {"Q", "U_9", "q", "A_VRO"},             // a new user
        {"R", "U_9", "r", "A_YY"},
        {"S", "U_1", "s", "A_QZ"},              // the shared user of an administrative application
    };
    for (const ParamDocumentCase& c : documents) {
        SCOPED_TRACE(c.what);
        QDomDocument document = ParseParamDocument(c.text);
        DropRepeatedUsers(document);
        TXMLUserParamPass pass(document);
        TXMLUserParamChanges changes;
        for (const auto& s : sets) {
            const QString args[] = {QString::fromLatin1(s.name), QString::fromLatin1(s.key),
                                    QString::fromLatin1(s.value), QString::fromLatin1(s.code)};
            pass.Set(args[0], args[1], args[2], args[3]);
            changes.Set(args[0], args[1], args[2], args[3]);
        }
        const QString written = XMLDocumentText(document);
        EXPECT_EQ(changes.WriteOver(c.text), written);
        TQzXMLParamList list;
        for (const char* name : {"VRO_Nota", "Nuovo", "P"})
            list.Add()->Name = QString::fromLatin1(name);
        ASSERT_TRUE(LoadUserValuesText(written, QStringLiteral("U_7"), {QStringLiteral("A_VRO"), QStringLiteral("A_ZZ")},
                                       list));
        EXPECT_EQ(list.Items(0)->Value, QStringLiteral("nuovo"));
        EXPECT_EQ(list.Items(1)->Value, QStringLiteral("ultimo"));
        EXPECT_EQ(list.Items(2)->Value, QStringLiteral("p"));
    }
    // A text the save's parser refuses is refused here too, and a document of another kind.
    TXMLUserParamChanges changes;
    changes.Set(QStringLiteral("P"), QStringLiteral("U_7"), QStringLiteral("p"), QStringLiteral("A_VRO"));
    for (const ParamDocumentCase& c : RefusedParamDocuments())
        EXPECT_THROW(changes.WriteOver(c.text), EQzXMLSyntaxError) << c.what;
    EXPECT_THROW(changes.WriteOver(QStringLiteral("<Application/>")), EQzError);
}

TEST_F(QzUXMLParamsTest, AdministrativeApplicationsShareOneKey)
{
    const struct {
        const char* code;
        bool admin;
    } cases[] = {
        {"a_qz", true}, {"A_TLM", true}, {"x_A_XxXaDm_y", true}, {"QZ", false}, {"A_QZX", false}, {"A_VRO", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(IsAdminApplication(code), c.admin);
        EXPECT_EQ(QzAdminUserKey(QStringLiteral("U_7"), code),
                  c.admin ? QStringLiteral("U_ADMIN_") + code : QStringLiteral("U_7"));
    }
    EXPECT_EQ(ApplicationCodeTag(QStringLiteral("QZ")), QStringLiteral("A_QZ"));
}

TEST_F(QzUXMLParamsTest, SetUserParamAddsOnceThenChangesTheText)
{
    QDomDocument document = NewUserMain();
    SetUserParam(document, QStringLiteral("QZP_DateSeparator"), QStringLiteral("U_7"), QStringLiteral("-"),
                 QStringLiteral("A_VRO"));
    TXMLUserMainType main = GetUserMain(document);
    ASSERT_EQ(main.Count(), 1);
    EXPECT_EQ(main.User(0).Id(), QStringLiteral("U_7"));
    ASSERT_EQ(main.User(0).Count(), 1);
    EXPECT_EQ(main.User(0).UserAppl(0).Code(), QStringLiteral("A_VRO"));
    ASSERT_EQ(main.User(0).UserAppl(0).Count(), 1);
    EXPECT_EQ(main.User(0).UserAppl(0).UserParam(0).Text(), QStringLiteral("-"));

    // Again, in other letter cases: only the text changes.
    SetUserParam(document, QStringLiteral("qzp_dateseparator"), QStringLiteral("u_7"), QStringLiteral("."),
                 QStringLiteral("a_vro"));
    EXPECT_EQ(main.Count(), 1);
    EXPECT_EQ(main.User(0).Count(), 1);
    EXPECT_EQ(main.User(0).UserAppl(0).Count(), 1);
    EXPECT_EQ(main.User(0).UserAppl(0).UserParam(0).Text(), QStringLiteral("."));
    EXPECT_EQ(main.User(0).UserAppl(0).UserParam(0).Name(), QStringLiteral("QZP_DateSeparator"));

    // New elements go at the end: another parameter, another application, another user.
    SetUserParam(document, QStringLiteral("B"), QStringLiteral("U_7"), QStringLiteral("x"), QStringLiteral("A_VRO"));
    SetUserParam(document, QStringLiteral("C"), QStringLiteral("U_7"), QStringLiteral("y"), QStringLiteral("A_ZZ"));
    SetUserParam(document, QStringLiteral("D"), QStringLiteral("U_8"), QStringLiteral("z"), QStringLiteral("A_VRO"));
    // An administrative application goes under its shared key whatever the user.
    SetUserParam(document, QStringLiteral("E"), QStringLiteral("U_8"), QStringLiteral("w"), QStringLiteral("A_QZ"));
    ASSERT_EQ(main.Count(), 3);
    EXPECT_EQ(main.User(0).UserAppl(0).UserParam(1).Name(), QStringLiteral("B"));
    EXPECT_EQ(main.User(0).UserAppl(1).Code(), QStringLiteral("A_ZZ"));
    EXPECT_EQ(main.User(1).Id(), QStringLiteral("U_8"));
    EXPECT_EQ(main.User(2).Id(), QStringLiteral("U_ADMIN_A_QZ"));

    // The lookups.
    EXPECT_EQ(FindUserParam(document, QStringLiteral("e"), QStringLiteral("U_1"), QStringLiteral("A_QZ")).Text(),
              QStringLiteral("w"));
    EXPECT_TRUE(FindUserParam(document, QStringLiteral("B"), QStringLiteral("U_8"), QStringLiteral("A_VRO")).IsNull());
    EXPECT_TRUE(FindUserAppl(document, QStringLiteral("U_9"), QStringLiteral("A_VRO")).IsNull());
    EXPECT_TRUE(FindUser(document, QStringLiteral("U_9")).IsNull());
    EXPECT_EQ(FindUser(document, QStringLiteral("u_8")).Id(), QStringLiteral("U_8"));

    // An empty value leaves the element without text; the text reads back empty.
    SetUserParam(document, QStringLiteral("B"), QStringLiteral("U_7"), QString(), QStringLiteral("A_VRO"));
    EXPECT_EQ(main.User(0).UserAppl(0).UserParam(1).Text(), QString());
}

TEST_F(QzUXMLParamsTest, DocumentsAreWrittenStandaloneAndReadBack)
{
    QDomDocument document = NewUserMain();
    SetUserParam(document, QStringLiteral("T"), QStringLiteral("U_1"), QStringLiteral("a & b < c è"),
                 QStringLiteral("A_VRO"));
    const QString text = XMLDocumentText(document);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>"))) << text.toStdString();
    QDomDocument back;
    ASSERT_TRUE(back.setContent(text));
    EXPECT_EQ(FindUserParam(back, QStringLiteral("T"), QStringLiteral("U_1"), QStringLiteral("A_VRO")).Text(),
              QStringLiteral("a & b < c è"));
    // Written twice, one declaration.
    EXPECT_EQ(XMLDocumentText(back).count(QStringLiteral("<?xml")), 1);

    // An instruction the parser takes but would refuse once written is not written.
    QDomDocument odd = Parse("<?x`v?><UserMain><User Id=\"U_1\"><?x`v?></User></UserMain>");
    QDomDocument again;
    EXPECT_TRUE(again.setContent(XMLDocumentText(odd))) << XMLDocumentText(odd).toStdString();
    EXPECT_EQ(TXMLUserMainType(again.documentElement()).User(0).Id(), QStringLiteral("U_1"));
}

TEST_F(QzUXMLParamsTest, ApplicationDocumentsOfAnotherRootAreRefused)
{
    TQzXMLParamList list;
    QStringList lines;
    LoadApplicationParams(QString::fromUtf8(kApplication), list, &lines);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(lines, QStringList({QStringLiteral("QZ;;Framework"), QStringLiteral(" QZ;Locale;Impostazioni locali"),
                                  QStringLiteral("  QZ;Date;Date")}));
    EXPECT_EQ(list.Items(2)->Name, QStringLiteral("P3"));
    EXPECT_EQ(list.Items(2)->AppCode, QStringLiteral("QZ"));

    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"<UserMain><User Id=\"U_1\"/></UserMain>",
         "Documento dei parametri non valido: elemento principale \"UserMain\" invece di \"Application\""},
        {"<application Code=\"QZ\"><Parameters><Param Name=\"A\" Type=\"string\"/></Parameters></application>",
         "Documento dei parametri non valido: elemento principale \"application\" invece di \"Application\""},
        // A type word stops the whole document: no record of it stays, not even half a one.
        {"<Application Code=\"QZ\"><Parameters><Param Name=\"A\" Type=\"string\"/><Param Name=\"B\" Type=\"str\"/>"
         "</Parameters></Application>",
         "TQzParamType corrispondednte non trovato: str"},
        // A text that is no XML says so, wherever the fault lies: after a refused root or type word too.
        {"<UserMain><User Id=\"U_1\"/></UserMain><UserMain/>",
         "documento XML non valido (riga 1: Extra content at end of document.)"},
        {"<Application Code=\"QZ\"><Parameters><Param Name=\"A\" Type=\"string\"/><Param Name=\"B\" Type=\"str\"/>"
         "</Parameters>\n<Param></Application>",
         "documento XML non valido (riga 2: Opening and ending tag mismatch.)"},
        {"", "documento XML non valido (riga 1: Premature end of document.)"},
    };
    for (const auto& c : cases) {
        TQzXMLParamList refused;
        refused.Add()->Name = QStringLiteral("prima");
        QStringList lines{QStringLiteral("prima")};
        try {
            LoadApplicationParams(QString::fromUtf8(c.text), refused, &lines);
            ADD_FAILURE() << c.text;
        } catch (const EQzError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
        // What the list and the lines held before stays, and nothing else.
        ASSERT_EQ(refused.Count(), 1);
        EXPECT_EQ(refused.Items(0)->Name, QStringLiteral("prima"));
        EXPECT_EQ(lines, QStringList{QStringLiteral("prima")});
    }
}

// Only the first `Parameters` and `Categories` of the application count, and only their own children: a
// category's line is made for categories nested in categories alone.
TEST_F(QzUXMLParamsTest, OnlyTheFirstSectionsAndTheirOwnChildrenAreRead)
{
    const QString text = QStringLiteral(R"(<Application Code="VRO" Name="Registro">
  <Altro><Parameters><Param Name="Nascosto" Type="string"/></Parameters></Altro>
  <Categories>
    <Category Name="A" Caption="a"><Gruppo><Category Name="Sotto" Caption="no"/></Gruppo>
      <Category Name="B" Caption="b"><Category Name="C" Caption="c"/></Category>
    </Category>
    <Category Name="D" Caption="d"/>
  </Categories>
  <Parameters>
    <Param Name="P1" Type="string" Default="&lt;uno&gt;"><Param Name="Figlio" Type="string"/></Param>
    <Gruppo><Param Name="Annidato" Type="string"/></Gruppo>
    <Param Name="P2" Type="integer"/>
  </Parameters>
  <Categories><Category Name="E" Caption="e"/></Categories>
  <Parameters><Param Name="P3" Type="string"/></Parameters>
</Application>)");
    TQzXMLParamList list;
    QStringList lines;
    LoadApplicationParams(text, list, &lines);
    EXPECT_EQ(lines, QStringList({QStringLiteral("VRO;;Registro"), QStringLiteral(" VRO;A;a"),
                                  QStringLiteral("  VRO;B;b"), QStringLiteral("   VRO;C;c"),
                                  QStringLiteral(" VRO;D;d")}));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->Name, QStringLiteral("P1"));
    EXPECT_EQ(list.Items(0)->Value, QStringLiteral("<uno>"));
    EXPECT_EQ(list.Items(1)->Name, QStringLiteral("P2"));
    EXPECT_EQ(list.Items(1)->AppCode, QStringLiteral("VRO"));
}

// A user's values reach the records by name ignoring case; of two values of one name the first counts, the one
// SetUserParam changes, so that a value set is the value read.
TEST_F(QzUXMLParamsTest, UserValuesReachTheRecordsTheFirstOfANameCounting)
{
    QDomDocument document = Parse(R"(<UserMain><User Id="U_1"><UserAppl Code="A_VRO">
  <UserParam Name="p2">20</UserParam><UserParam Name="P2">21</UserParam><UserParam Name="Altro">x</UserParam>
</UserAppl></User></UserMain>)");
    TQzXMLParamList list;
    LoadApplicationParams(QString::fromUtf8(kApplication), list);
    LoadUserValues(document, QStringLiteral("U_1"), QStringLiteral("A_VRO"), list);
    EXPECT_EQ(list.Items(1)->Value, QStringLiteral("20"));
    EXPECT_TRUE(list.Items(1)->Modified);
    EXPECT_FALSE(list.Items(0)->Modified);

    SetUserParam(document, QStringLiteral("P2"), QStringLiteral("U_1"), QStringLiteral("30"), QStringLiteral("A_VRO"));
    TQzXMLParamList again;
    LoadApplicationParams(QString::fromUtf8(kApplication), again);
    LoadUserValues(document, QStringLiteral("U_1"), QStringLiteral("A_VRO"), again);
    EXPECT_EQ(again.Items(1)->Value, QStringLiteral("30"));
}

// The user document's text read in one pass gives the values the document gives: texts as the DOM reads them,
// the first user and application of an Id or code (ignoring case) the only ones, shared values under their key.
TEST_F(QzUXMLParamsTest, UserTextGivesTheValuesOfTheDocument)
{
    const char* text = R"(<?xml version="1.0" standalone="yes"?>
<!DOCTYPE UserMain [<!ENTITY sede "Città">]>
<UserMain>
  <Altro Id="U_1"/>
  <User Id="u_1">
    <UserAppl Code="a_vro">
      <UserParam Name="P1">  <![CDATA[<a>]]> &amp; <b>b<!-- no --></b> &sede;  </UserParam>
      <UserParam Name="p1">secondo</UserParam>
      <UserParam Name="P2">   </UserParam>
      <UserParam Name="P3"><![CDATA[ ]]></UserParam>
      <Altro Name="P3">no</Altro>
    </UserAppl>
    <UserAppl Code="A_VRO"><UserParam Name="P3">seconda applicazione</UserParam></UserAppl>
  </User>
  <User Id="U_1"><UserAppl Code="A_ZZ"><UserParam Name="P3">secondo utente</UserParam></UserAppl></User>
  <User Id="U_ADMIN_A_QZ"><UserAppl Code="A_QZ"><UserParam Name="P3">condiviso</UserParam></UserAppl></User>
</UserMain>)";
    const QStringList codes{QStringLiteral("A_VRO"), QStringLiteral("A_ZZ"), QStringLiteral("A_QZ")};
    const auto names = [] {
        TQzXMLParamList list;
        for (const char* name : {"P1", "P2", "P3", "P4"}) {
            TQzXMLParam* p = list.Add();
            p->Name = QString::fromLatin1(name);
            p->Value = QStringLiteral("default");
        }
        return list;
    };
    TQzXMLParamList streamed = names();
    ASSERT_TRUE(LoadUserValuesText(QString::fromUtf8(text), QStringLiteral("U_1"), codes, streamed));

    // The same through the DOM, once the later user of the Id and the later application are gone.
    QDomDocument document = Parse(text);
    QDomElement main = document.documentElement();
    main.removeChild(main.elementsByTagName(QStringLiteral("User")).at(1));
    QDomElement user = main.firstChildElement(QStringLiteral("User"));
    user.removeChild(user.elementsByTagName(QStringLiteral("UserAppl")).at(1));
    TQzXMLParamList read = names();
    for (const QString& code : codes)
        LoadUserValues(document, QStringLiteral("U_1"), code, read);

    // Blank pieces of their own are dropped, blanks within a piece kept.
    const char* expected[] = {"<a> & b Città  ", "", "condiviso", "default"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(streamed.Items(i)->Value, QString::fromUtf8(expected[i]));
        EXPECT_EQ(streamed.Items(i)->Value, read.Items(i)->Value);
        EXPECT_EQ(streamed.Items(i)->Modified, read.Items(i)->Modified);
    }
}

TEST_F(QzUXMLParamsTest, DamagedUserTextsTouchNoRecord)
{
    const char* texts[] = {
        "<UserMain><User Id=\"U_1\"><UserAppl Code=\"A_VRO\"><UserParam Name=\"P\">x</UserParam></UserAppl>"
        "</User>",
        "<UserMain><User Id=\"U_1\"><UserAppl Code=\"A_VRO\"><UserParam Name=\"P\">x</UserParam></UserAppl>"
        "</User></UserMain><UserMain/>",
        "<Application><User Id=\"U_1\"><UserAppl Code=\"A_VRO\"><UserParam Name=\"P\">x</UserParam></UserAppl>"
        "</User></Application>",
        "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TQzXMLParamList list;
        list.Add()->Name = QStringLiteral("P");
        EXPECT_FALSE(LoadUserValuesText(QString::fromUtf8(text), QStringLiteral("U_1"), {QStringLiteral("A_VRO")},
                                        list));
        EXPECT_EQ(list.Items(0)->Value, QString());
        EXPECT_FALSE(list.Items(0)->Modified);
    }
}

// A pass sets the first parameter of a name, adds a missing one once, and sees what it added itself.
TEST_F(QzUXMLParamsTest, AUserParamPassSetsTheFirstOfANameAndAddsOnce)
{
    QDomDocument document = Parse(R"(<UserMain><User Id="U_1"><UserAppl Code="A_VRO">
  <UserParam Name="P">1</UserParam><UserParam Name="p">2</UserParam></UserAppl></User></UserMain>)");
    TXMLUserParamPass pass(document);
    pass.Set(QStringLiteral("p"), QStringLiteral("u_1"), QStringLiteral("uno"), QStringLiteral("a_vro"));
    pass.Set(QStringLiteral("N"), QStringLiteral("U_1"), QStringLiteral("nuovo"), QStringLiteral("A_VRO"));
    pass.Set(QStringLiteral("n"), QStringLiteral("U_1"), QStringLiteral("nuovo due"), QStringLiteral("A_VRO"));
    pass.Set(QStringLiteral("Q"), QStringLiteral("U_2"), QStringLiteral("q"), QStringLiteral("A_VRO"));
    pass.Set(QStringLiteral("R"), QStringLiteral("U_2"), QStringLiteral("r"), QStringLiteral("A_VRO"));
    pass.Set(QStringLiteral("S"), QStringLiteral("U_2"), QStringLiteral("s"), QStringLiteral("A_ZZ"));

    const TXMLUserMainType main = GetUserMain(document);
    ASSERT_EQ(main.Count(), 2);
    const TXMLUserApplType vro = main.User(0).UserAppl(0);
    ASSERT_EQ(vro.Count(), 3);
    EXPECT_EQ(vro.UserParam(0).Text(), QStringLiteral("uno"));
    EXPECT_EQ(vro.UserParam(1).Text(), QStringLiteral("2"));
    EXPECT_EQ(vro.UserParam(2).Name(), QStringLiteral("N"));
    EXPECT_EQ(vro.UserParam(2).Text(), QStringLiteral("nuovo due"));
    const TXMLUserType second = main.User(1);
    EXPECT_EQ(second.Id(), QStringLiteral("U_2"));
    ASSERT_EQ(second.Count(), 2);
    EXPECT_EQ(second.UserAppl(0).Count(), 2);
    EXPECT_EQ(second.UserAppl(1).Code(), QStringLiteral("A_ZZ"));
}

// One rule for the load and the save: a text the save's parser refuses is refused by both one-pass loads with the
// same reason, and no record is touched.
TEST_F(QzUXMLParamsTest, DocumentsTheSaveRefusesAreRefusedWhenRead)
{
    for (const ParamDocumentCase& c : RefusedParamDocuments()) {
        SCOPED_TRACE(c.what);
        const QString message = QStringLiteral("documento XML non valido (") + c.reason + u')';
        try {
            ParseParamDocument(c.text);
            ADD_FAILURE() << "the save's parser read it";
        } catch (const EQzXMLSyntaxError& e) {
            EXPECT_EQ(e.Message(), message);
        }
        TQzXMLParamList list;
        list.Add()->Name = QStringLiteral("VRO_Nota");
        EXPECT_FALSE(LoadUserValuesText(c.text, QStringLiteral("U_7"), {QStringLiteral("A_VRO")}, list));
        EXPECT_EQ(list.Items(0)->Value, QString());
        EXPECT_FALSE(list.Items(0)->Modified);

        QString application = c.text;
        application.replace(QStringLiteral("UserMain"), QStringLiteral("Application"));
        TQzXMLParamList params;
        try {
            LoadApplicationParams(application, params);
            ADD_FAILURE() << "the application document was read";
        } catch (const EQzXMLSyntaxError& e) {
            EXPECT_EQ(e.Message(), message);
        }
        EXPECT_EQ(params.Count(), 0);
    }
}

// What loads is saved again: its text read by the save's parser, a value set, the written text read back by both.
TEST_F(QzUXMLParamsTest, EveryDocumentReadSavesAgain)
{
    const QString key = QStringLiteral("U_7");
    const QStringList codes{QStringLiteral("A_VRO")};
    for (const ParamDocumentCase& c : ReadParamDocuments()) {
        SCOPED_TRACE(c.what);
        TQzXMLParamList list;
        list.Add()->Name = QStringLiteral("VRO_Nota");
        list.Add()->Name = QStringLiteral("Nuovo");
        ASSERT_TRUE(LoadUserValuesText(c.text, key, codes, list));
        EXPECT_EQ(list.Items(0)->Value, QStringLiteral("letto"));

        QDomDocument document;
        ASSERT_NO_THROW(document = ParseParamDocument(c.text));
        SetUserParam(document, QStringLiteral("Nuovo"), key, QStringLiteral("scritto"), QStringLiteral("A_VRO"));
        const QString written = XMLDocumentText(document);
        EXPECT_NO_THROW(ParseParamDocument(written)) << written.toStdString();
        TQzXMLParamList back;
        back.Add()->Name = QStringLiteral("VRO_Nota");
        back.Add()->Name = QStringLiteral("Nuovo");
        ASSERT_TRUE(LoadUserValuesText(written, key, codes, back)) << written.toStdString();
        EXPECT_EQ(back.Items(0)->Value, QStringLiteral("letto"));
        EXPECT_EQ(back.Items(1)->Value, QStringLiteral("scritto"));

        QString application = c.text;
        application.replace(QStringLiteral("UserMain"), QStringLiteral("Application"));
        TQzXMLParamList params;
        EXPECT_NO_THROW(LoadApplicationParams(application, params));
    }
}

// The fuzzer's document: a type whose name, once the DOM dropped its prefix, is no name (here nothing at all). The
// save writes no type declaration, and the value set reads back.
TEST_F(QzUXMLParamsTest, ADoctypeNamedWithAPrefixIsNotWrittenBack)
{
    const QString texts[] = {
        QStringLiteral("<!DOCTYPE s:") + QChar(0) + QStringLiteral("><UserMain></UserMain>"),
        QStringLiteral("<!DOCTYPE s:1><UserMain></UserMain>"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        TQzXMLParamList list;
        list.Add()->Name = QStringLiteral("VRO_Nota");
        ASSERT_TRUE(LoadUserValuesText(text, QStringLiteral("U_7"), {QStringLiteral("A_VRO")}, list));
        QDomDocument document;
        ASSERT_NO_THROW(document = ParseParamDocument(text));
        SetUserParam(document, QStringLiteral("VRO_Nota"), QStringLiteral("U_7"), QStringLiteral("scritto"),
                     QStringLiteral("A_VRO"));
        const QString written = XMLDocumentText(document);
        EXPECT_FALSE(written.contains(QStringLiteral("DOCTYPE"))) << written.toStdString();
        ASSERT_TRUE(LoadUserValuesText(written, QStringLiteral("U_7"), {QStringLiteral("A_VRO")}, list))
            << written.toStdString();
        EXPECT_EQ(list.Items(0)->Value, QStringLiteral("scritto"));
    }
}

// Categories nest as deep as the bound lets the document's elements nest, and no deeper: the lines of the deepest
// allowed are made, a document 20,000 deep is refused at the first element past the bound.
TEST_F(QzUXMLParamsTest, CategoriesNestUpToTheBound)
{
    const auto nested = [](int categories) {
        return QStringLiteral("<Application Code=\"QZ\" Name=\"N\">\n<Categories>")
            + QStringLiteral("<Category Name=\"C\" Caption=\"c\">").repeated(categories)
            + QStringLiteral("</Category>").repeated(categories)
            + QStringLiteral("</Categories><Parameters><Param Name=\"P\" Type=\"string\"/></Parameters></Application>");
    };
    // The application and its Categories are two of the levels.
    const int deepest = kMaxParamDocumentDepth - 2;
    TQzXMLParamList list;
    QStringList lines;
    LoadApplicationParams(nested(deepest), list, &lines);
    ASSERT_EQ(lines.size(), deepest + 1);
    EXPECT_EQ(lines.last(), QString(deepest, u' ') + QStringLiteral("QZ;C;c"));
    EXPECT_EQ(list.Count(), 1);

    for (const int categories : {deepest + 1, 20000}) {
        SCOPED_TRACE(categories);
        TQzXMLParamList refused;
        QStringList none;
        try {
            LoadApplicationParams(nested(categories), refused, &none);
            ADD_FAILURE() << "read";
        } catch (const EQzXMLSyntaxError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("documento XML non valido (riga 2: elementi annidati oltre 64 livelli)"));
        }
        EXPECT_EQ(refused.Count(), 0);
        EXPECT_TRUE(none.isEmpty());
    }
    TQzXMLParamList user;
    user.Add()->Name = QStringLiteral("VRO_Nota");
    EXPECT_FALSE(LoadUserValuesText(NestedParamDocument(20000), QStringLiteral("U_7"), {QStringLiteral("A_VRO")}, user));
    EXPECT_THROW(ParseParamDocument(NestedParamDocument(20000)), EQzXMLSyntaxError);
}

namespace {

// Where a piece of document stands: a Param element of an application, or the content of a user's UserParam.
enum class PieceIn { Parameters, UserParam };

// What a load reads of a piece and what the save's DOM reads of it: the caption and name of every Param read, or
// the user's value.
struct ReadBothWays {
    QStringList load;
    QStringList dom;
};

ReadBothWays ReadPiece(PieceIn where, const QString& piece)
{
    const bool param = where == PieceIn::Parameters;
    QString text = param ? QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>\n<Application Code=\"QZ\">"
                                          "<Parameters>\n  ")
                         : QStringLiteral("<UserMain>\n<User Id=\"U_7\"><UserAppl Code=\"A_VRO\">"
                                          "<UserParam Name=\"VRO_Nota\">");
    text += piece;
    text += param ? QStringLiteral("\n</Parameters></Application>")
                  : QStringLiteral("</UserParam></UserAppl></User>\n</UserMain>\n");
    QDomDocument document = ParseParamDocument(text);
    TQzXMLParamList list;
    TQzXMLParamList fromDom;
    if (param) {
        LoadApplicationParams(text, list);
        LoadParamFromXML(GetApplication(document).Parameters().Param(0), *fromDom.Add(), QStringLiteral("QZ"));
    } else {
        list.Add()->Name = fromDom.Add()->Name = QStringLiteral("VRO_Nota");
        EXPECT_TRUE(LoadUserValuesText(text, QStringLiteral("U_7"), {QStringLiteral("A_VRO")}, list));
        LoadUserValues(document, QStringLiteral("U_7"), QStringLiteral("A_VRO"), fromDom);
    }
    const auto read = [param](const TQzXMLParamList& records) {
        QStringList texts;
        for (int i = 0; i < records.Count(); ++i)
            texts << (param ? QStringList{records.Items(i)->Caption, records.Items(i)->Name}
                            : QStringList{records.Items(i)->Value});
        return texts;
    };
    return {read(list), read(fromDom)};
}

}  // namespace

// Plain documents are read by a quicker reader than the others: both must give what the save's DOM reads,
// blanks of attribute values turned into spaces, line ends made one, references replaced; a user's value is its
// text at every depth, blank pieces dropped.
TEST_F(QzUXMLParamsTest, PlainAndOtherDocumentsReadAsTheDomReadsThem)
{
    const PieceIn param = PieceIn::Parameters;
    const PieceIn value = PieceIn::UserParam;
    const struct {
        const char* what;
        PieceIn where;
        const char* piece;
        const char* expected;  // the caption, or the value
    } cases[] = {
        {"plain", param, "<Param Name=\"P\" Caption=\"Testo\" Type=\"string\" Default=\"d\"/>", "Testo"},
        {"references", param,
         "<Param Name='P' Caption='a &amp; b &lt;c&gt; &quot;d&apos;' Type = \"string\" Default=\"\"/>",
         "a & b <c> \"d'"},
        {"blanks of a value", param, "<Param Name=\"P\" Caption=\"a\tb\nc\r\nd\" Type=\"string\"/>", "a b c d"},
        // No carriage return, which alone sends the document to the full reader.
        {"tab and line end in a value", param, "<Param Name=\"P\" Caption=\"a\tb\nc\" Type=\"string\"/>", "a b c"},
        {"character reference", param, "<Param Name=\"P\" Caption=\"&#65;&#x42;\" Type=\"string\"></Param>", "AB"},
        {"letters and brackets", param, "<Param Name=\"P\" Caption=\"città ]] € >\" Type=\"string\"/>",
         "città ]] € >"},
        {"colon in a name", param, "<Param Name=\"P\" x:y=\"1\" Caption=\"c\" Type=\"string\"/>", "c"},
        {"plain value", value, "valore", "valore"},
        {"value with references and blanks", value, "  a &amp; b  ", "  a & b  "},
        {"markup inside a value", value, "\n  <b>x</b> y <i/>\n", "x y "},
        {"carriage returns in a value", value, "a\r\nb\rc", "a\nb\nc"},
        {"character section in a value", value, "<![CDATA[<a>]]>", "<a>"},
        {"comment in a value", value, "a<!-- no -->b", "ab"},
        // Blanks standing alone are layout to both, whatever the blank, as older versions wrote a value of blanks;
        // in a character section they are the value.
        {"a value of a blank", value, " ", ""},
        {"a referenced blank", value, "&#32;&#x9;", ""},
        {"a no-break space", value, "\u00A0", ""},
        {"blanks in a section", value, "<![CDATA[ \t]]>", " \t"},
        {"sections among text", value, "a<![CDATA[ ]]> <![CDATA[<&>]]>", "a <&>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadBothWays read = ReadPiece(c.where, QString::fromUtf8(c.piece));
        EXPECT_EQ(read.load.value(0), QString::fromUtf8(c.expected));
        EXPECT_EQ(read.load, read.dom);
    }
}
