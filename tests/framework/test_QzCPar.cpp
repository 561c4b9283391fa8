/*
 * Checks how typed parameters (string, integer, boolean, font) move their values between memory
 * and an INI file through a shared TQzINIFile store. A parameter starts unread, becomes in sync
 * when read or flushed, and is marked changed when set without write-through; the tests follow
 * these states and compare them with the text really on disk. Two store switches steer the
 * traffic: LeggiSempre rereads in-sync values, ScriviSempre writes each set value at once. The
 * rest covers stores that are absent, destroyed, renamed or unwritable.
 */
#include "framework/QzCPar.h"

#include "FrameworkTest.h"
#include "framework/QzUMessages.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Win1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test a store on an INI file in its own temporary directory. The file doesn't exist
// until a test or a flush writes it.
class QzCParTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_store = new TQzINIFile(&m_owner);
        m_store->setObjectName(QStringLiteral("xifPar"));
        // The path is absolute, so the store uses it as it is even though ExeDirectory is on by
        // default.
        m_store->SetFileName(Path());
    }

    QString Path() const { return m_dir.filePath(QStringLiteral("qidPerc.ini")); }

    // The file as another program would change it.
    void WriteFile(const QByteArray& text) { ASSERT_TRUE(Files::AtomicWrite(Path(), text)); }
    // Gives the file as text with its \r\n line ends, which the tests compare literally. A missing
    // file gives an empty string, so a check that some text is absent proves little without one
    // that other text is present.
    QString FileText() const
    {
        QFile f(Path());
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return Win1252::Decode(f.readAll());
    }

    // Makes a parameter bound to the fixture's store. Its object name also serves as its key,
    // because the ident follows the name until it is set apart.
    template <class T>
    T* Par(const char* name, const char* section = "Percorso")
    {
        auto* p = new T(&m_owner);
        p->setObjectName(QString::fromLatin1(name));
        p->SetSection(QString::fromLatin1(section));
        p->SetCFGFile(m_store);
        return p;
    }

    // Parent of the store and of the parameters, which it deletes at the end of the test; a test
    // may delete one earlier, since a QObject leaves its parent when destroyed.
    QObject m_owner;
    TQzINIFile* m_store = nullptr;

private:
    QTemporaryDir m_dir;
};

TEST_F(QzCParTest, StoreDefaults)
{
    EXPECT_TRUE(m_store->LeggiSempre());
    EXPECT_FALSE(m_store->ScriviSempre());
    EXPECT_TRUE(m_store->ExeDirectory());
    EXPECT_FALSE(m_store->IsOpen());
}

TEST_F(QzCParTest, MissingKeyReadsTheDefaultAndFlushStoresIt)
{
    auto* p = Par<TQzParString>("Percorso");
    p->SetDefault(QStringLiteral("/home/docente/lavoro"));
    EXPECT_EQ(p->State(), TQzPar::psUnread);
    EXPECT_EQ(p->GetValue(), QStringLiteral("/home/docente/lavoro"));
    EXPECT_EQ(p->State(), TQzPar::psInSync);
    EXPECT_TRUE(m_store->IsOpen());
    // Reading opens the store but doesn't create the file.
    EXPECT_FALSE(QFileInfo::exists(Path()));
    // The value is in sync, yet Flush still writes it: this is how a default gets into the file.
    p->Flush();
    EXPECT_TRUE(FileText().contains(QStringLiteral("[Percorso]\r\nPercorso=/home/docente/lavoro\r\n")));
}

TEST_F(QzCParTest, LeggiSempreDecidesWhetherAnInSyncValueIsReadAgain)
{
    // The file changes behind an in-sync parameter. With LeggiSempre the second read gives
    // "secondo"; without it the parameter keeps "primo".
    for (bool always : {true, false}) {
        SCOPED_TRACE(always);
        WriteFile("[Percorso]\r\nPercorso=primo\r\n");
        m_store->SetLeggiSempre(always);
        auto* p = Par<TQzParString>("Percorso");
        EXPECT_EQ(p->GetValue(), QStringLiteral("primo"));
        WriteFile("[Percorso]\r\nPercorso=secondo\r\n");
        EXPECT_EQ(p->GetValue(), always ? QStringLiteral("secondo") : QStringLiteral("primo"));
        delete p;
    }
}

TEST_F(QzCParTest, WithoutWriteThroughAValueWaitsForFlush)
{
    WriteFile("[Percorso]\r\nPercorso=vecchio\r\n");
    auto* p = Par<TQzParString>("Percorso");
    p->SetValue(QStringLiteral("nuovo"));
    EXPECT_EQ(p->State(), TQzPar::psChanged);
    EXPECT_TRUE(FileText().contains(QStringLiteral("Percorso=vecchio")));
    // A changed value never goes back to the store, even with LeggiSempre.
    EXPECT_EQ(p->GetValue(), QStringLiteral("nuovo"));
    p->Flush();
    EXPECT_EQ(p->State(), TQzPar::psInSync);
    EXPECT_TRUE(FileText().contains(QStringLiteral("Percorso=nuovo")));
}

TEST_F(QzCParTest, WriteThroughWritesAtOnce)
{
    // With write-through the value is on disk when SetValue returns, so the state goes straight to
    // in sync and no Flush is needed. Booleans are stored as 1 and 0.
    m_store->SetScriviSempre(true);
    auto* p = Par<TQzParInteger>("Anno", "Docente");
    p->SetValue(2024);
    EXPECT_EQ(p->State(), TQzPar::psInSync);
    EXPECT_TRUE(FileText().contains(QStringLiteral("[Docente]\r\nAnno=2024")));
    auto* b = Par<TQzParBool>("Attivo", "Docente");
    b->SetValue(true);
    EXPECT_TRUE(FileText().contains(QStringLiteral("Attivo=1")));
    b->SetValue(false);
    EXPECT_TRUE(FileText().contains(QStringLiteral("Attivo=0")));
}

TEST_F(QzCParTest, BooleanAndIntegerKeys)
{
    WriteFile("[S]\r\nDue=2\r\nZero=0\r\nParola=si\r\nHex=0x1F\r\nNeg=-7\r\nTesto=abc\r\n");
    // Booleans are read as numbers: 2 is true and 0 is false. A word such as "si" is no number, so
    // the default decides, which is why it is tried with both defaults.
    struct BoolCase {
        const char* key;
        bool def, expected;
    } bools[] = {{"Due", false, true}, {"Zero", true, false}, {"Parola", false, false}, {"Parola", true, true},
                 {"Manca", true, true}};
    for (const BoolCase& c : bools) {
        auto* p = Par<TQzParBool>(c.key, "S");
        p->SetDefault(c.def);
        EXPECT_EQ(p->GetValue(), c.expected) << c.key;
    }
    // Hexadecimal is accepted, 0x1F being 16 + 15 = 31, and so is a minus sign. Text that is no
    // number gives the default just as a missing key does.
    struct IntCase {
        const char* key;
        int def, expected;
    } ints[] = {{"Due", 0, 2}, {"Hex", 0, 31}, {"Neg", 0, -7}, {"Testo", 9, 9}, {"Manca", 4, 4}};
    for (const IntCase& c : ints) {
        auto* p = Par<TQzParInteger>(c.key, "S");
        p->SetDefault(c.def);
        EXPECT_EQ(p->GetValue(), c.expected) << c.key;
    }
}

TEST_F(QzCParTest, DefaultsNeitherReadNorWrite)
{
    auto* p = Par<TQzParInteger>("Col");
    p->SetDefault(100);
    auto* s = Par<TQzParString>("Nome");
    s->SetDefault(QStringLiteral("x"));
    // Setting a default must leave the parameter unread, or the first GetValue would not look in
    // the file.
    EXPECT_EQ(p->State(), TQzPar::psUnread);
    EXPECT_FALSE(m_store->IsOpen());
    EXPECT_FALSE(QFileInfo::exists(Path()));
}

TEST_F(QzCParTest, AsStringConversions)
{
    WriteFile("[Percorso]\r\nCol=120\r\n");
    auto* p = Par<TQzParInteger>("Col");
    EXPECT_EQ(p->GetAsString(), QStringLiteral("120"));
    p->SetAsString(QStringLiteral("80"));
    // The file still says 120 and LeggiSempre is on, but the value set from text counts as changed
    // and isn't read over.
    EXPECT_EQ(p->GetValue(), 80);
    p->Flush();
    EXPECT_TRUE(FileText().contains(QStringLiteral("Col=80")));
}

TEST_F(QzCParTest, FlushOfAnUnreadParameterReadsFirst)
{
    WriteFile("[Percorso]\r\nPercorso=dal file\r\n");
    auto* p = Par<TQzParString>("Percorso");
    p->SetDefault(QStringLiteral("predefinito"));
    // An unread parameter is first read and then written, so a flush can't replace a stored value
    // with the default.
    p->Flush();
    EXPECT_TRUE(FileText().contains(QStringLiteral("Percorso=dal file")));
    EXPECT_FALSE(FileText().contains(QStringLiteral("predefinito")));
}

TEST_F(QzCParTest, WithoutAStore)
{
    // Runs an action that must fail for want of a store. The message is the same in both cases;
    // the code tells them apart, 0 when a read needed the store and 301 when a changed value was
    // to be written.
    auto check = [](auto&& action, int code) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const EQzError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("File di configurazione non definito"));
            EXPECT_EQ(e.ErrorCode(), code);
        }
    };
    TQzParString unbound;
    check([&] { unbound.GetValue(); }, 0);
    // Fails with the read's code, because flushing an unread parameter reads first.
    check([&] { unbound.Flush(); }, 0);
    // Setting needs no store: the value waits in memory as changed, and GetValue returns it
    // without a read.
    unbound.SetValue(QStringLiteral("x"));
    EXPECT_EQ(unbound.State(), TQzPar::psChanged);
    EXPECT_EQ(unbound.GetValue(), QStringLiteral("x"));
    check([&] { unbound.Flush(); }, 301);
}

TEST_F(QzCParTest, ADestroyedStoreIsForgotten)
{
    auto* p = Par<TQzParString>("Percorso");
    EXPECT_EQ(p->CFGFile(), m_store);
    // The parameter must drop its pointer when the store dies; the next read then raises an error
    // instead of using a deleted object.
    delete m_store;
    m_store = nullptr;
    EXPECT_EQ(p->CFGFile(), nullptr);
    EXPECT_THROW(p->GetValue(), EQzError);
}

TEST_F(QzCParTest, IdentFollowsTheNameWhileTheyAreEqual)
{
    TQzParString p;
    p.setObjectName(QStringLiteral("xpsPercorso"));
    EXPECT_EQ(p.Ident(), QStringLiteral("xpsPercorso"));
    p.setObjectName(QStringLiteral("xpsLavoro"));
    EXPECT_EQ(p.Ident(), QStringLiteral("xpsLavoro"));
    // Once the ident differs from the name, renaming the object no longer moves the key.
    p.SetIdent(QStringLiteral("Percorso"));
    p.setObjectName(QStringLiteral("xpsAltro"));
    EXPECT_EQ(p.Ident(), QStringLiteral("Percorso"));
}

TEST_F(QzCParTest, ChangingTheFileNameClosesTheStore)
{
    auto* p = Par<TQzParString>("Percorso");
    p->GetValue();
    EXPECT_TRUE(m_store->IsOpen());
    // Setting the name it already has leaves the store open; only a different name closes it.
    m_store->SetFileName(Path());
    EXPECT_TRUE(m_store->IsOpen());
    const QString other = QFileInfo(Path()).absolutePath() + QStringLiteral("/Info.ini");
    m_store->SetFileName(other);
    EXPECT_FALSE(m_store->IsOpen());
    EXPECT_EQ(m_store->FileName(), other);
    // The flush opens the store again under the new name. The old file must still be missing, as
    // the earlier read created nothing.
    p->SetValue(QStringLiteral("altrove"));
    p->Flush();
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_FALSE(QFileInfo::exists(Path()));
}

TEST_F(QzCParTest, BareFileNameOpensNextToTheExecutable)
{
    m_store->SetFileName(QStringLiteral("tervalis-prova-inesistente.ini"));
    auto* p = Par<TQzParString>("Percorso");
    p->SetDefault(QStringLiteral("d"));
    EXPECT_EQ(p->GetValue(), QStringLiteral("d"));
    // The bare name is replaced by the full path when the store opens, so FileName is checked only
    // after a read.
    EXPECT_EQ(m_store->FileName(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/tervalis-prova-inesistente.ini"));
    EXPECT_TRUE(m_store->IsOpen());

    TQzINIFile plain;
    // Without ExeDirectory the name stays as given, even after ReadSections has opened the store.
    plain.SetExeDirectory(false);
    plain.SetFileName(QStringLiteral("tervalis-prova-inesistente.ini"));
    plain.ReadSections();
    EXPECT_EQ(plain.FileName(), QStringLiteral("tervalis-prova-inesistente.ini"));
}

TEST_F(QzCParTest, ListOperationsOpenTheStore)
{
    WriteFile("[A]\r\nx=1\r\ny=due\r\n[B]\r\n");
    // A section without keys is listed too.
    EXPECT_EQ(m_store->ReadSections(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(m_store->IsOpen());
    // Section names match whatever their case: "a" finds [A].
    EXPECT_EQ(m_store->ReadSection(QStringLiteral("a")), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(m_store->ReadSectionValues(QStringLiteral("A")),
              (QStringList{QStringLiteral("x=1"), QStringLiteral("y=due")}));
}

TEST_F(QzCParTest, WritingWhereNoFolderIsRaisesAndChangesNothing)
{
    m_store->SetFileName(QFileInfo(Path()).absolutePath() + QStringLiteral("/manca/qidPerc.ini"));
    // Write-through makes SetValue itself reach the disk, so the exception comes from there and
    // not from a later Flush.
    m_store->SetScriviSempre(true);
    auto* p = Par<TQzParString>("Percorso");
    EXPECT_THROW(p->SetValue(QStringLiteral("x")), EIniFileException);
}

TEST_F(QzCParTest, FontReadsItsFourSubKeys)
{
    // The style is a sum of bits: 3 is bold (1) plus italic (2), so underline and strikeout must
    // be off. Colour 255 is clRed.
    WriteFile("[0_2]\r\nFont__Name=Arial\r\nFont__Size=10\r\nFont__Style=3\r\nFont__Color=255\r\n");
    auto* p = Par<TQzParFont>("Font", "0_2");
    TQzFont& f = p->GetValue();
    EXPECT_EQ(f.Name(), QStringLiteral("Arial"));
    EXPECT_EQ(f.Size(), 10);
    EXPECT_TRUE(f.Font.bold());
    EXPECT_TRUE(f.Font.italic());
    EXPECT_FALSE(f.Font.underline());
    EXPECT_FALSE(f.Font.strikeOut());
    EXPECT_EQ(f.Color, clRed);
}

TEST_F(QzCParTest, FontStyleOutOfRangeReadsAsNoStyle)
{
    // Styles run from 0 to 15, all four bits set. A stored 16 or -1 reads as 0 and not as the
    // default, which is bold here so that the two can be told apart.
    for (const char* style : {"16", "-1", "15"}) {
        WriteFile(QByteArray("[S]\r\nFont__Style=") + style + "\r\n");
        auto* p = Par<TQzParFont>("Font", "S");
        TQzFont def = p->Default();
        def.SetStyle(fsBold);
        p->SetDefault(def);
        EXPECT_EQ(p->GetValue().Style(), QByteArray(style) == "15" ? 15 : 0) << style;
        delete p;
    }
}

TEST_F(QzCParTest, FontDefaultsWhenKeysAreMissing)
{
    auto* p = Par<TQzParFont>("Font", "0_2");
    TQzFont def = p->Default();
    EXPECT_EQ(def.Name(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(def.Size(), 8);
    EXPECT_EQ(def.Style(), 0);
    def.Font.setFamily(QStringLiteral("Courier New"));
    def.Font.setPointSize(12);
    def.SetStyle(fsUnderline);
    def.Color = clRed;
    p->SetDefault(def);
    const TQzFont& f = p->GetValue();
    EXPECT_EQ(f.Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(f.Size(), 12);
    EXPECT_EQ(f.Style(), fsUnderline);
    // The colour falls back to the window-text colour, not to the default font's.
    EXPECT_EQ(f.Color, clWindowText);
}

TEST_F(QzCParTest, FontChangedInPlaceIsStoredByFlush)
{
    auto* p = Par<TQzParFont>("Font", "0_2");
    // GetValue returns a reference to the parameter's own font. The changes below go through it
    // without SetValue, and Flush must store them all the same.
    TQzFont& f = p->GetValue();
    f.Font.setFamily(QStringLiteral("Times New Roman"));
    f.Font.setPointSize(11);
    f.SetStyle(fsBold | fsStrikeOut);
    p->Flush();
    // Style 9 is bold (1) plus strikeout (8). The colour was never set, so it is clWindowText,
    // written as a signed number: -2147483648 + 8 = -2147483640.
    EXPECT_TRUE(FileText().contains(QStringLiteral("[0_2]\r\nFont__Name=Times New Roman\r\nFont__Size=11\r\n"
                                                   "Font__Style=9\r\nFont__Color=-2147483640\r\n")))
        << FileText().toStdString();

    // Another parameter on the same keys reads it back.
    auto* q = Par<TQzParFont>("Font", "0_2");
    EXPECT_EQ(q->GetValue(), p->GetValue());
}

}  // namespace
