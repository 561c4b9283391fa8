// Engine strings, the shared objects and the engine's start and stop.
#include "EngineFixture.h"

#include "platform/Canvas.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Pars.h"

#include <QObject>

namespace {
class GlobalsTest : public EngineTest {};

TEST_F(GlobalsTest, EngineStringsById)
{
    struct Case {
        int id;
        const char* text;
    };
    // Ids without a text, such as 54999 and 1, give an empty string and no error. The texts are
    // read as UTF-8 because of their accented letters.
    const Case cases[] = {
        {55000, "OK"},
        {55001, "Annulla"},
        {55190, "Estensione automatica"},
        {55193, ""},  // missing on purpose: the word-break menu item is never added
        {55200, "Si è verificato un errore durante i calcoli"},
        {55206, "Errore"},
        {55209, "Senza titolo"},
        {55337, "1"},
        {55345, "Formato FRF non supportato"},
        {55439, "Simbolo non definito"},
        {55442, "Non puoi inserire due o più oggetti %s in una pagina."},
        {55016, "A4 210 x 297 mm"},
        {55027, "#10 Envelope, 4 1/8  x 9 1/2\""},
        {53048, "Immettere i numeri di pagina e/o gli intervalli di pagina separati da virgole. Es.:1,3,5-12"},
        {53147, "Allinea i lati inferiori"},
        {55602, "Totale di "},
        {57000, "Editor delle liste di stringhe"},
        {54999, ""},
        {1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frLoadEngineString(c.id), QString::fromUtf8(c.text)) << c.id;
    EXPECT_GT(frBuiltinEngineStringCount(), 600);
    EXPECT_TRUE(frLoadEngineString(55360).startsWith(QStringLiteral("AVG(<Espressione> [,NomeBanda [,1]])/")));
}

TEST_F(GlobalsTest, LocalisationHookReplacesTexts)
{
    // The hook receives the id and the text already looked up and may change it in place. Ids it
    // does not touch keep their text, as 55001 shows.
    frGetLocale()->OnLocalize = [](int id, QString& text) {
        if (id == 55000)
            text = QStringLiteral("Okay");
    };
    EXPECT_EQ(frLoadEngineString(55000), QStringLiteral("Okay"));
    EXPECT_EQ(frLoadEngineString(55001), QStringLiteral("Annulla"));
    // Removed again, so that later lookups give the built-in text.
    frGetLocale()->OnLocalize = {};
}

TEST_F(GlobalsTest, TablesLoadedAtStart)
{
    // Fatal on a mismatch, because the checks below index into the list and take its first and
    // last entry.
    ASSERT_EQ(frBandTypeNames.size(), 23);
    EXPECT_EQ(frBandTypeNames.first(), QStringLiteral("Titolo report"));
    EXPECT_EQ(frBandTypeNames[13], QStringLiteral("Pagina"));
    EXPECT_EQ(frBandTypeNames.last(), QStringLiteral("Nessuno"));
    // The entries are pairs with the text for false before the semicolon and the one for true
    // after it.
    EXPECT_EQ(frBooleanFormats, (QStringList{QStringLiteral("0;1"), QStringLiteral("No;Si"), QStringLiteral("_;x"),
                                             QStringLiteral("Falso;Vero")}));
    // Just the first three entries are pinned down; the list may hold more.
    EXPECT_EQ(frDateFormats.mid(0, 3), (QStringList{QStringLiteral("dd/mm/yy"), QStringLiteral("dd/mm/yyyy"),
                                                    QStringLiteral("d mmm yyyy")}));
    EXPECT_EQ(frTimeFormats, (QStringList{QStringLiteral("hh:nn:ss"), QStringLiteral("h:nn:ss"),
                                          QStringLiteral("hh:nn"), QStringLiteral("h:nn")}));
    EXPECT_EQ(frCharset, 1);
}

TEST_F(GlobalsTest, SharedObjects)
{
    // The pointer checks are fatal where the object is used afterwards, so a missing one ends the
    // test instead of crashing it.
    ASSERT_NE(frParser, nullptr);
    ASSERT_NE(frScratchBitmap, nullptr);
    EXPECT_TRUE(frScratchBitmap->Canvas->IsMeasuring());
    frScratchBitmap->Canvas->Font.Name = QStringLiteral("Arial");
    frScratchBitmap->Canvas->Font.SetSize(10);
    // A loose lower bound, since the exact width depends on the fonts installed.
    EXPECT_GT(frScratchBitmap->Canvas->TextWidth(QStringLiteral("Tervalis")), 20);
    ASSERT_NE(frCheckerBitmap, nullptr);
    // White and grey alternate along the row and again from row to row, so the diagonal neighbour
    // is white like the first pixel.
    EXPECT_EQ(frCheckerBitmap->Image.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(frCheckerBitmap->Image.pixel(1, 0), 0xFFC0C0C0u);
    EXPECT_EQ(frCheckerBitmap->Image.pixel(1, 1), 0xFFFFFFFFu);
    ASSERT_NE(frDialogForm, nullptr);
    EXPECT_EQ(frDialogForm->objectName(), QStringLiteral("DialogForm"));
    EXPECT_FALSE(frCompressor->Enabled);
    // While switched off, the compressor hands its input through unchanged.
    EXPECT_EQ(frCompressor->Compress("abc"), QByteArray("abc"));
    EXPECT_TRUE(frGlobalValues->Sorted());

    struct Constant {
        const char* name;
        qint64 value;
    };
    // System colours have the top bit set and are held as signed 32-bit values: 0x8000000F is
    // -2147483633. Without the cast the wider field would hold 2147483663, and the comparison
    // would fail.
    const Constant constants[] = {
        {"clRed", 0x0000FF}, {"clTransparent", 0x1FFFFFFF}, {"clBtnFace", static_cast<qint32>(0x8000000F)},
        {"clInfoBk", static_cast<qint32>(0x80000018)}, {"mrYes", 6}, {"fsBold", 2}, {"frftTop", 8},
        {"frtaDown", 16}, {"baRest", 7}, {"psDouble", 5}, {"mb_IconWarning", 48},
    };
    for (const Constant& c : constants)
        EXPECT_EQ(frScriptConstants->GetVariable(QString::fromLatin1(c.name)).toLongLong(), c.value) << c.name;
    EXPECT_EQ(frScriptConstants->GetVariable(QStringLiteral("crlf")).toString(), QStringLiteral("\r\n"));
    EXPECT_TRUE(VarIsNull(frScriptConstants->GetVariable(QStringLiteral("Null"))));
    EXPECT_FALSE(frGetLocale()->LoadBitmap(QStringLiteral("FR_EMPTY")).isNull());
    EXPECT_FALSE(frGetLocale()->LoadBitmap(QStringLiteral("FR_NONVISUALCOMPONENT")).isNull());
    // An unknown name gives a null bitmap and no error.
    EXPECT_TRUE(frGetLocale()->LoadBitmap(QStringLiteral("NO_SUCH")).isNull());
}

// Uses no fixture, because it has to start and stop the engine itself and expects it to be stopped
// on entry.
TEST(EngineLifecycle, StartAndStopTwiceCleanly)
{
    // The second round shows that stopping leaves a state from which the engine can start again.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(frEngineStarted());
        frEngineStart();
        frEngineStart();  // a second start changes nothing
        EXPECT_TRUE(frEngineStarted());
        TfrParser* parser = frParser;
        frEngineStart();
        // The same pointer means that the repeated start kept the existing objects, so pointers
        // taken before it stay valid.
        EXPECT_EQ(frParser, parser);
        // A made-up address that is not null: stopping must just clear the pointer, since
        // following it would crash.
        frActiveReport = reinterpret_cast<TfrReport*>(0x1);
        frStreamVersion = 21;
        frOutputMode = 1;
        // Leaves an entry in the shared values, so stopping has to discard a list that is not
        // empty.
        frGlobalValues->SetVariable(QStringLiteral("x"), QVariant(1));
        frEngineStop();
        EXPECT_EQ(frActiveReport, nullptr);
        EXPECT_EQ(frStreamVersion, frCurrentStreamVersion);
        EXPECT_EQ(frOutputMode, 0);
        EXPECT_EQ(frParser, nullptr);
        EXPECT_EQ(frGlobalValues, nullptr);
        EXPECT_EQ(frDialogForm, nullptr);
        EXPECT_TRUE(frBandTypeNames.isEmpty());
        frEngineStop();  // stopping a stopped engine is harmless
    }
}

}  // namespace
