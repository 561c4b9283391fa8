// The framework's report functions without a database: the number in words through the parser, the order in
// which arguments are evaluated, the catalogue the designer offers, start and stop, and the errors of the database
// functions in a program without a connection.
#include "ManagementFixture.h"

#include "framework/QzUMessages.h"
#include "platform/Variant.h"
#include "platform/data/DBError.h"
#include "report/engine/core/FR_ClassFunctionLibrary.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/management/QzUfrQzFunction.h"

namespace {

// Evaluates report expressions through the parser and checks the words, the messages and the order
// of evaluation. The fixture's answers supply the values of named variables, and asked records
// which names were looked up. Most tests walk a table of cases, with the expression as trace text
// so that a failure names its row. The functions sit in program-wide lists that start and stop
// fill and empty, so the catalogue test starts them again before it ends.
class QzFunctionTest : public ManagementTest {};

TEST_F(QzFunctionTest, NumberInWordsThroughTheParser)
{
    // Currency counts ten-thousandths in an integer, so a half stays an exact half. At two places
    // 123450 is 1234.5 hundredths and goes to the even 1234, while 123550 is 1235.5 and goes to
    // 1236.
    answers.insert(QStringLiteral("CENT"), VarFromCurrency(Currency{123450}));   // 12,345
    answers.insert(QStringLiteral("CENT2"), VarFromCurrency(Currency{123550}));  // 12,355
    answers.insert(QStringLiteral("NEGCUR"), VarFromCurrency(Currency{-29999}));  // -2,9999
    // The value does not fit in 32 bits, hence the explicit 64-bit integer.
    answers.insert(QStringLiteral("BIG"), QVariant(qint64(999999999999)));
    answers.insert(QStringLiteral("TESTO"), QStringLiteral("7,5"));
    struct Case {
        const char* expression;
        const char* words;
    };
    // The digits after the slash are as many as the places asked for, padded with zeros, and the
    // slash disappears when places are zero, negative or omitted. Halves go to even there too:
    // 3.25 at one place is 32.5 tenths, which becomes 32 and reads tre/2.
    const Case cases[] = {
        {"QZNUMTOLETTERE(21, 0)", "ventuno"},
        {"QZNUMTOLETTERE(12.5, 2)", "dodici/50"},
        {"QZNUMTOLETTERE(3.25, 1)", "tre/2"},
        {"QZNUMTOLETTERE(12.999, 2)", "tredici/00"},  // the carry reaches the whole part
        {"QZNUMTOLETTERE(12.5, 0)", "dodici"},        // halves to even
        {"QZNUMTOLETTERE(13.5, 0)", "quattordici"},
        {"QZNUMTOLETTERE(0.25, 1)", "zero/2"},
        {"QZNUMTOLETTERE(2000000000, 0)", "duemiliardi"},
        {"QZNUMTOLETTERE(-12.5, 2)", "dodici/50"},    // the magnitude
        {"QZNUMTOLETTERE('7,5', 1)", "sette/5"},      // a text in the locale's form
        {"QZNUMTOLETTERE(TESTO, 1)", "sette/5"},
        {"QZNUMTOLETTERE(10 + 11, 0)", "ventuno"},
        {"QZNUMTOLETTERE(21, 1 - 2)", "ventuno"},     // negative places count as none
        {"QZNUMTOLETTERE(21)", "ventuno"},
        {"QZNUMTOLETTERE(7, 3)", "sette/000"},
        {"QZNUMTOLETTERE(0, 0)", "zero"},
        {"QZNUMTOLETTERE(0.04, 1)", "zero/0"},
        {"QZNUMTOLETTERE(1234567, 0)", "unmilioneduecentotrentaquattromilacinquecentosessantasette"},
        {"QZNUMTOLETTERE(1000, 0)", "mille"},
        {"QZNUMTOLETTERE(BIG, 0)",
         "novecentonovantanovemiliardinovecentonovantanovemilioninovecentonovantanovemilanovecentonovantanove"},
        {"QZNUMTOLETTERE(CENT, 2)", "dodici/34"},     // currency rounds exactly: 1234,5 to even
        {"QZNUMTOLETTERE(CENT2, 2)", "dodici/36"},
        {"QZNUMTOLETTERE(CENT, 6)", "dodici/345000"},
        {"QZNUMTOLETTERE(NEGCUR, 3)", "tre/000"},
        {"qzNumToLettere(21, 0)", "ventuno"},         // any letter case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Text(QString::fromLatin1(c.expression)), QString::fromUtf8(c.words));
    }
}

TEST_F(QzFunctionTest, NumberInWordsErrors)
{
    answers.insert(QStringLiteral("HUGE"), QVariant(qint64(1000000000000)));
    struct Case {
        const char* expression;
        const char* message;  // part of the message
    };
    // The limit applies to the magnitude after rounding, so a negative value fails as well.
    // 999999999999.5 at no places lies halfway and goes to the even neighbour, which is already
    // 10^12.
    const Case cases[] = {
        {"QZNUMTOLETTERE(1000000000000, 0)", "QZNUMTOLETTERE: valore fuori limite"},
        {"QZNUMTOLETTERE(-1000000000000, 2)", "QZNUMTOLETTERE: valore fuori limite"},
        {"QZNUMTOLETTERE(999999999999.5, 0)", "QZNUMTOLETTERE: valore fuori limite"},  // rounds up to 10^12
        {"QZNUMTOLETTERE(HUGE, 0)", "QZNUMTOLETTERE: valore fuori limite (1000000000000)"},
        {"QZNUMTOLETTERE(1, 1001)", "QZNUMTOLETTERE: troppi decimali (1001)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            Eval(QString::fromLatin1(c.expression));
            // ADD_FAILURE records the failure without throwing, so the catch below does not
            // swallow it and the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const EQzError& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
    }
    // The biggest value still has its words, with its places.
    EXPECT_EQ(Text(QStringLiteral("QZNUMTOLETTERE(999999999999.25, 1)")).right(5), QStringLiteral("ove/2"));
    // Text that is no number fails in the conversion, with another exception type than the range
    // errors, so it needs its own try block.
    try {
        Eval(QStringLiteral("QZNUMTOLETTERE('dodici', 0)"));
        ADD_FAILURE() << "no error";
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Could not convert variant of type (String) into type (Double)"));
    }
}

TEST_F(QzFunctionTest, SecondArgumentEvaluatedFirst)
{
    answers.insert(QStringLiteral("A"), 21);
    answers.insert(QStringLiteral("B"), 0);
    struct Case {
        const char* expression;
        QStringList order;
    };
    // The database functions read their arguments before they fail without a connection.
    const Case cases[] = {
        {"QZNUMTOLETTERE(A, B)", {"B", "A"}},
        {"QZFIRMA(A, B)", {"B", "A"}},
        {"QZCAMPOAGGIUNTIVO(A, B)", {"B", "A"}},
        {"QZINTESTAZIONE(B)", {"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // The record grows with each lookup, so it is emptied before every row.
        asked.clear();
        try {
            // Only the order of lookups matters here; the result is dropped and the error of a
            // database function is caught so that the check below still runs.
            Eval(QString::fromLatin1(c.expression));
        } catch (const std::exception&) {
        }
        EXPECT_EQ(asked, c.order);
    }
}

TEST_F(QzFunctionTest, CatalogueAfterStartAndStop)
{
    struct Case {
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {"QZNUMTOLETTERE", "QZNUMTOLETTERE(<Valore>, <Decimali>)/Converte il numero <Valore> in lettere."},
        {"QZFIRMA", "QZFIRMA(<Codice>, <Tipo>)/Restituisce (<Tipo> = \"Nome\" o \"Qualifica\" o \"Sigla\") della "
                    "firma <Codice>."},
        {"QZCAMPOAGGIUNTIVO", "QZCAMPOAGGIUNTIVO(<Stringa>, <Numero>)/Restituisce il valore del campo aggiuntivo "
                              "<Stringa> con ID <Numero>."},
        {"QZINTESTAZIONE", "QZINTESTAZIONE(<Codice>)/Restituisce l'intestazione <Codice> in RTF."},
    };
    // Keeps the order of registration and any duplicates, so a second start that registered again
    // would show each name twice.
    auto ours = [] {
        QStringList names;
        for (const TfrFunctionDescription& d : frInstalledFunctions())
            if (d.Category == QLatin1String("QzLumetrisca"))
                names.append(d.Name);
        return names;
    };
    QzReportManagementStart();  // a second start keeps one library and one set of descriptions
    EXPECT_EQ(ours(), (QStringList{"QZNUMTOLETTERE", "QZFIRMA", "QZCAMPOAGGIUNTIVO", "QZINTESTAZIONE"}));
    int libraries = 0;
    // The comparison adds 1 for each matching library and 0 for the others.
    for (TfrFunctionLibrary* lib : frFunctionLibraries())
        libraries += lib->ClassName() == QLatin1String("TfrQzFunctionLibrary");
    EXPECT_EQ(libraries, 1);

    QStringList categories;
    frGetCategoryList(categories);
    EXPECT_TRUE(categories.contains(QStringLiteral("QzLumetrisca")));
    QStringList names;
    frGetFunctionList(QStringLiteral("qzlumetrisca"), names);
    // The category is found whatever its case, and its names come back sorted, unlike the
    // registration order seen above.
    EXPECT_EQ(names, (QStringList{"QZCAMPOAGGIUNTIVO", "QZFIRMA", "QZINTESTAZIONE", "QZNUMTOLETTERE"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(frGetFunctionDescription(name), QString::fromLatin1(c.description));
        EXPECT_EQ(frGetFunctionDescription(name.toLower()), QString::fromLatin1(c.description));
    }

    QzReportManagementStop();
    EXPECT_EQ(frFindFunctionLibrary(QStringLiteral("TfrQzFunctionLibrary")), nullptr);
    EXPECT_EQ(QzRptAggregateInfo(), nullptr);
    EXPECT_TRUE(ours().isEmpty());
    QVariant value;
    // False means that no library handled the name.
    EXPECT_FALSE(frHandleFunction(QStringLiteral("QZNUMTOLETTERE"), QStringLiteral("21"), QStringLiteral("0"),
                                  QString(), value));
    EXPECT_FALSE(frGetFunctionDescription(QStringLiteral("MAX")).isEmpty());  // the engine's stay
    QzReportManagementStop();  // stopping again is harmless
    QzReportManagementStart();
    // Evaluating through the parser shows that a start after a stop brings back a working
    // function, beyond its description.
    EXPECT_EQ(Text(QStringLiteral("QZNUMTOLETTERE(21, 0)")), QStringLiteral("ventuno"));
}

TEST_F(QzFunctionTest, TextObjectShowsTheWords)
{
    TfrPage* page = report->Pages.Add();
    auto* memo = new TfrMemoView;
    memo->Name = QStringLiteral("Memo1");
    // The part in brackets is evaluated and the text around it is copied, so the prepared line
    // keeps Euro and its space.
    memo->Memo = QStringList{QStringLiteral("Euro [QZNUMTOLETTERE(21, 0)]")};
    page->Add(memo);
    frActivePage = page;
    memo->ExpandMemo();
    EXPECT_EQ(memo->PreparedMemo, QStringList{QStringLiteral("Euro ventuno")});
}

TEST_F(QzFunctionTest, DatabaseFunctionsWithoutAConnection)
{
    // The expected messages hold only without a connection, so the test stops here if one exists.
    ASSERT_EQ(QzSQLConnection(), nullptr);
    const QString noConnection = QStringLiteral("SQLConnection property required for this operation");
    const QString noGroup = QStringLiteral("Variabile inesistente (QZUP_DwgId)");
    struct Case {
        const char* call;
        QString withoutGroup;  // the user's group never set (the letterhead reads its document first)
    };
    const Case cases[] = {
        {"QZFIRMA('ds', 'Nome')", noGroup},
        {"QZCAMPOAGGIUNTIVO('Note', 4)", noConnection},
        {"QZINTESTAZIONE(7)", noConnection},
    };
    // Returns a fixed text when nothing is thrown, so a call that unexpectedly succeeds fails the
    // comparison.
    auto errorOf = [this](const char* call) {
        try {
            Eval(QString::fromLatin1(call));
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(errorOf(c.call), c.withoutGroup);
    }
    // With the group set, QZFIRMA gets past the missing variable and stops at the connection like
    // the other two.
    QzGlobalValues().SetValue(QStringLiteral("QZUP_DwgId"), 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(errorOf(c.call), noConnection);
    }
    // A failed lookup remembers nothing.
    EXPECT_EQ(QzRptAggregateInfo()->LastGroupId, -1);
    // Both ids still hold -1 after the failed calls, even though group 6 was set for the second
    // round.
    EXPECT_EQ(QzRptAggregateInfo()->LastOwnerGroupId, -1);
}

}  // namespace
