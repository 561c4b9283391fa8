// The binary template stream: byte tables of what the engine writes, templates of older versions, damaged
// streams, the password of protected templates, the stored form data and ".frt" files.
#include "TemplateFixtures.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_ClassTemplate.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/core/FR_Utils.h"
#include "FakePrinterBackend.h"
#include "platform/Canvas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

namespace {

// An add-in that counts how often it was told that its template is complete.
class TemplateProbeView : public TfrView {
public:
    // The class name is a parameter so that one probe can also be registered under another name,
    // as the test of mapped class names does. ClassName() must then answer with the name the
    // reader looked up.
    explicit TemplateProbeView(QString cls = QStringLiteral("TfrProbeView")) : m_class(std::move(cls)) {}
    QString ClassName() const override { return m_class; }
    void Draw(TCanvas&) override {}
    // The counter is static because the reader creates the probes itself through the registered
    // factory; a test has no pointer to them before loading.
    void TemplateLoaded() override { ++loaded; }
    static inline int loaded = 0;

private:
    QString m_class;
};

// Encodes a fresh 3 by 2 red image at each call. The bytes come out the same every time, so tests
// store one result in a picture and compare what was read back with another.
QByteArray SmallBitmap()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// A file that cannot be opened gives an empty array, the same as an empty file. The comparisons
// below therefore expect contents that are not empty.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so old contents are replaced. ASSERT_TRUE needs a function
// returning void and leaves just this helper: after a failure the calling test still goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Adds to the common template fixture a registered add-in class and one report that uses as much
// of the format as possible. The report, the recorded messages and the password answers used below
// are inherited.
class BinaryTemplateTest : public TemplateTest {
protected:
    // The base fixture is set up first. The static counter would otherwise keep its value from an
    // earlier test of the same process, and the add-in must be registered before a stream naming
    // TfrProbeView is read.
    void SetUp() override
    {
        TemplateTest::SetUp();
        TemplateProbeView::loaded = 0;
        frRegisterAddInObject(QStringLiteral("TfrProbeView"), [] { return new TemplateProbeView; }, QImage(), QString());
    }
    // Two pages (report and dialog) holding every built-in kind of object, a dictionary and the whole report
    // information.
    void FillEverything(TfrReport& r)
    {
        // Several tests count on the exact contents made here: six objects on the first page and
        // one on the second, two dictionary variables, the password "segreto" and the report name
        // "Voti". A change here has to be carried over to them.
        frActiveReport = &r;
        TfrPage* page = r.Pages.Add();
        page->Name = QStringLiteral("Page1");
        page->LeftMargin = 36;
        page->Script = QStringList{QStringLiteral("Memo1.Visible := True")};
        auto* band = new TfrBandView;
        band->Name = QStringLiteral("MasterData1");
        band->SetBandType(frbtMasterData);
        band->FormatText = QStringLiteral("frdAlunni");
        band->Master = QStringLiteral("Nessuno");
        band->SetBounds(0, 100, 700, 40);
        page->Add(band);
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("Memo1");
        // The accented letters make the round trip depend on the text encoding too; plain ASCII
        // would come back right even through a wrong one.
        memo->Memo = QStringList{QStringLiteral("Voto: [Voto]"), QStringLiteral("Città di Forlì")};
        memo->Script = QStringList{QStringLiteral("if Voto < 6 then FillColor := clRed")};
        memo->Alignment = frtaCenter | frtaMiddle;
        memo->Font.Name = QStringLiteral("Times New Roman");
        memo->Font.SetSize(12);
        memo->Font.Style = fsBold | fsUnderline;
        memo->HighlightCondition = QStringLiteral("Value < 6");
        memo->LineSpacing = 4;
        // 1.5 has an exact binary form, so it goes through a float without rounding. The same
        // holds for 45000.25 as a double further down, which a test compares for equality.
        memo->FrameWidth = 1.5f;
        memo->Tag = QStringLiteral("[Pagina]");
        memo->Restrictions = frrfDontMove;
        memo->BandAlign = baRight;
        memo->SetBounds(40, 104, 200, 40);
        page->Add(memo);
        auto* picture = new TfrPictureView;
        picture->Name = QStringLiteral("Picture1");
        picture->Picture.SetData(frikBitmap, SmallBitmap());
        picture->BlobType = btJPG;
        picture->SetBounds(300, 104, 30, 20);
        page->Add(picture);
        auto* sub = new TfrSubReportView;
        sub->Name = QStringLiteral("SubReport1");
        // Index of the dialog page, which is added further down as the second page. The value is
        // just a number here, so the page need not exist yet.
        sub->SubPage = 1;
        sub->SetBounds(400, 104, 100, 20);
        page->Add(sub);
        auto* line = new TfrLineView;
        line->Name = QStringLiteral("Line1");
        line->SetBounds(40, 140, 300, 0);
        line->FrameStyle = frpsDash;
        page->Add(line);
        // Stored as an add-in, by class name, and not under a built-in type number. It also lets a
        // test count the TemplateLoaded() calls of a load.
        auto* probe = new TemplateProbeView;
        probe->Name = QStringLiteral("Probe1");
        page->Add(probe);

        TfrPage* dialog = r.Pages.Add();
        dialog->PageType = 1;
        dialog->Name = QStringLiteral("Dialogo");
        dialog->Caption = QStringLiteral("Scegli la classe");
        dialog->Left = 10;
        dialog->Width = 420;
        dialog->BorderStyle = 2;
        dialog->Position = 0;
        auto* label = new TfrMemoView;
        label->Name = QStringLiteral("Memo2");
        label->Memo = QStringList{QStringLiteral("Classe:")};
        dialog->Add(label);

        // The name with a leading space and an empty value is an entry of its own: together with
        // "Voto" it makes the count of 2 that later tests expect. The field alias goes into a
        // separate list and is not part of that count.
        r.Dictionary->VariableEntries.SetVariable(QStringLiteral(" Scuola"), QString());
        r.Dictionary->VariableEntries.SetVariable(QStringLiteral("Voto"), QStringLiteral("frdAlunni.\"rVoto\""));
        r.Dictionary->FieldAliasEntries.SetVariable(QStringLiteral("frdAlunni"), QStringLiteral("Alunni"));
        r.DoublePass = true;
        r.ReportComment = QStringLiteral("Voti della classe");
        r.ReportName = QStringLiteral("Voti");
        r.ReportAutor = QStringLiteral("Segreteria");
        r.ReportVersionMajor = QStringLiteral("1");
        r.ReportVersionMinor = QStringLiteral("2");
        r.ReportVersionRelease = QStringLiteral("3");
        r.ReportVersionBuild = QStringLiteral("45");
        // A date as days with the time as fraction, .25 being six in the morning. It is a fixed
        // value, so a reloaded report that took the current time instead would be noticed.
        r.ReportCreateDate = 45000.25;
        // Protection matters when the template is read from a file, where the password is asked.
        // Tests that load a file without wanting the question switch this flag off after filling.
        r.ReportPasswordProtected = true;
        r.ReportPassword = QStringLiteral("segreto");
    }
};

// ---- what the engine writes ------------------------------------------------------------------------------------

TEST_F(BinaryTemplateTest, NewReportOnTheVirtualPrinter)
{
    const QByteArray bytes = Save(*report);
    // Texts in the head are a 16-bit length, the characters and a closing zero, so the printer
    // name "\x01" is 0100 01 00. The information block after FC writes texts without the closing
    // zero: its eight empty ones are eight times 0000. Then come 58, which is 88, the protection
    // flag and two dates.
    const QByteArray expected = Bytes()
                                    .hex("19 0000 0000 0100 01 00")   // version, flags, printer "\x01"
                                    .hex("FE FEFF 00000000 00000000 00000000")  // empty dictionary
                                    .hex("FC 0000 0000 0000 0000 0000 0000 0000 0000 58 00")
                                    .f64(Frozen())
                                    .f64(Frozen());
    // Compared as hex text so that a failure shows the differing bytes in readable form.
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
    // Saving sets the date of the last change. The frozen clock makes it predictable, and without
    // that no byte table holding the two dates could be written down.
    EXPECT_EQ(report->ReportLastChange, Frozen());
}

TEST_F(BinaryTemplateTest, PageRecordWithItsScript)
{
    frActiveReport = report;
    TfrPage* page = report->Pages.Add();
    page->Name = QStringLiteral("Page1");
    // Four different margins, so that two fields written in the wrong order cannot pass unnoticed.
    page->LeftMargin = 10;
    page->TopMargin = 20;
    page->RightMargin = 30;
    page->BottomMargin = 40;
    page->Script = QStringList{QStringLiteral("a")};
    const QByteArray bytes = Written([&](QIODevice& s) { page->SaveToStream(s); });
    // Numbers are little-endian: 34080000 is 0x0834 = 2100 and 9A0B0000 is 0x0B9A = 2970, the A4
    // size in tenths of a millimetre. The script at the end is a count of lines, 0100, followed by
    // the line itself as length 0100, the letter 61 and a zero.
    EXPECT_EQ(bytes.toHex(' '), Hex("FFFFFFFF 09000000 34080000 9A0B0000"          // marker, A4
                                    " 0A000000 14000000 1E000000 28000000 00"       // margins, portrait
                                    " FFFF0000 0000 FFFF 01000000 00000000"         // bin, flags, columns
                                    " 00 0500 5061676531 00 03 0400 466F726D 00"    // type, name, border, caption
                                    " 0F000080 DC000000 78000000 7C010000 2C010000 04"  // colour, bounds, position
                                    " 0100 0100 61 00")                             // script
                                    .toHex(' '));

    TfrPage copy;
    // A page record on its own carries no version, and its layout depends on it. The reader takes
    // it from this global, which has to be set by hand when no template head is read first.
    frStreamVersion = 25;
    ReadBuffer buffer(bytes);
    copy.LoadFromStream(*buffer);
    EXPECT_EQ(copy.Name, QStringLiteral("Page1"));
    EXPECT_EQ(copy.Script, QStringList{QStringLiteral("a")});
    EXPECT_EQ(copy.BottomMargin, 40);
    EXPECT_EQ(copy.pgBin, 0xFFFF);
    EXPECT_EQ(copy.pgWidth, 2100);
    // Ending exactly at the last byte shows that the reader takes as much as the writer gave. One
    // byte more or less would shift everything after the page in a whole template.
    EXPECT_EQ(buffer->pos(), bytes.size());
}

TEST_F(BinaryTemplateTest, ObjectFrameCarriesItsPatchedEndOffset)
{
    frActiveReport = report;
    report->Pages.Add()->Name = QStringLiteral("Page1");
    // Saved once without an object to find where the dictionary begins. Object frames stand
    // between the page records and the dictionary, so the frame of the line added next starts at
    // this same offset.
    const QByteArray without = Save(*report);
    const qsizetype frameAt = without.indexOf(Hex("FE FEFF"));
    auto* line = new TfrLineView;
    line->Name = QStringLiteral("Line1");
    report->Pages[0]->Add(line);
    const QByteArray with = Save(*report);
    // The bare record without its frame, to know its length and to find it again inside the whole
    // template.
    const QByteArray record = Written([&](QIODevice& s) { line->SaveToStream(s); });

    EXPECT_EQ(with.mid(frameAt, 2).toHex(' '), Hex("04 00").toHex(' '));  // type and page index
    // The frame header is six bytes: type, page index and a 32-bit end offset. The offset is known
    // once the record has been written, so it is filled in afterwards.
    const qint32 end = qFromLittleEndian<qint32>(with.constData() + frameAt + 2);
    // The offset counts from the start of the stream, not from the frame, and points at the first
    // byte after the record.
    EXPECT_EQ(end, frameAt + 6 + record.size());
    EXPECT_EQ(with.mid(frameAt + 6, record.size()), record);
    // With no further object, what follows the frame is the dictionary, whose first byte is FE.
    EXPECT_EQ(static_cast<quint8>(with[end]), 0xFE);
}

TEST_F(BinaryTemplateTest, TwoCharacterPasswordAsHexDigits)
{
    report->ReportPassword = QStringLiteral("ab");
    report->ReportPasswordProtected = true;
    const QByteArray bytes = Save(*report);
    // Searched from the end, because the information block is the last part of the stream.
    const qsizetype info = bytes.lastIndexOf('\xFC');
    // Offset 15 is the FC byte and seven empty texts of two bytes: 1 + 7 * 2. Then comes the
    // password with length 4: "a" is 0x61 and "b" is 0x62, stored as the digits "6162", that is 36
    // 31 36 32. 58 is the generator version 88 and 01 the protection flag.
    EXPECT_EQ(bytes.mid(info + 15, 8).toHex(' '), Hex("0400 36313632 58 01").toHex(' '));

    TfrReport other;
    Load(other, bytes);
    // Reading turns the digits back into the text, so callers see the password as it was typed.
    EXPECT_EQ(other.ReportPassword, QStringLiteral("ab"));
    EXPECT_TRUE(other.ReportPasswordProtected);
    EXPECT_EQ(passwordAsked, 0);  // from memory
}

TEST_F(BinaryTemplateTest, SaveLoadSaveGivesTheSameBytes)
{
    FillEverything(*report);
    const QByteArray first = Save(*report);

    TfrReport other;
    Load(other, first);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(other.Pages.Count(), 2);
    // Band, memo, picture, subreport, line and probe. The probe counts because its class is
    // registered; an unknown one would have been left out.
    EXPECT_EQ(other.Pages[0]->Objects().size(), 6);
    EXPECT_EQ(other.Pages[1]->PageType, 1);
    EXPECT_EQ(other.Pages[1]->Caption, QStringLiteral("Scegli la classe"));
    EXPECT_EQ(other.Pages[1]->BorderStyle, 2);
    EXPECT_EQ(other.Pages[1]->Position, 0);
    auto* memo = dynamic_cast<TfrMemoView*>(other.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    // The last line is the one with the accented letters.
    EXPECT_EQ(memo->Memo.last(), QStringLiteral("Città di Forlì"));
    EXPECT_EQ(memo->Font.Style, fsBold | fsUnderline);
    EXPECT_FLOAT_EQ(memo->FrameWidth, 1.5f);
    EXPECT_EQ(dynamic_cast<TfrBandView*>(other.FindObject(QStringLiteral("MasterData1")))->Master,
              QStringLiteral("Nessuno"));
    auto* picture = dynamic_cast<TfrPictureView*>(other.FindObject(QStringLiteral("Picture1")));
    EXPECT_EQ(picture->Picture.Data(), SmallBitmap());
    EXPECT_EQ(dynamic_cast<TfrSubReportView*>(other.FindObject(QStringLiteral("SubReport1")))->SubPage, 1);
    EXPECT_EQ(other.Dictionary->VariableEntries.Count(), 2);
    EXPECT_TRUE(other.DoublePass);
    EXPECT_EQ(other.ReportVersionBuild, QStringLiteral("45"));
    EXPECT_EQ(other.ReportCreateDate, 45000.25);
    EXPECT_EQ(other.ReportPassword, QStringLiteral("segreto"));
    // The filled report was built in code, which does not call TemplateLoaded(); the one call
    // comes from the load, for the one probe in the template.
    EXPECT_EQ(TemplateProbeView::loaded, 1);

    // This covers the fields not checked one by one above: whatever was lost or changed in reading
    // would alter the second save. It works because the frozen clock gives both saves the same
    // date of last change.
    EXPECT_EQ(Save(other).toHex(' '), first.toHex(' '));
}

TEST_F(BinaryTemplateTest, ReloadedTemplateDrawsTheSamePage)
{
    FillEverything(*report);
    // Without this the load from a file would ask for the password, and the test gives no answer.
    report->ReportPasswordProtected = false;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Voti.frf"));
    report->SaveTemplateToFile(path);
    TfrReport other;
    ASSERT_TRUE(other.LoadTemplateFromFile(path));

    // Draws the objects of the first page onto a white image, leaving out the bands. The output
    // mode and the active page are globals the drawing depends on: they are set before and put
    // back afterwards, so that the second call starts like the first.
    auto draw = [](TfrReport& r) {
        QImage image(760, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        frOutputMode = 1;
        frActivePage = r.Pages[0];
        {
            // The canvas lives in a block of its own so that it has finished painting before the
            // image is returned.
            TCanvas canvas(&image);
            for (TfrView* v : r.Pages[0]->Objects())
                if (v->ObjectType != gtBand)
                    v->Draw(canvas);
        }
        frActivePage = nullptr;
        frOutputMode = 0;
        return image;
    };
    const QImage saved = draw(*report);
    const QImage reloaded = draw(other);
    EXPECT_EQ(saved, reloaded);
    // Guards against an empty success: two drawings on which nothing appeared would be equal as
    // well.
    EXPECT_NE(saved, [] {
        QImage blank(760, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        return blank;
    }());
    // With the variable set to a folder, the picture is kept there for looking at; otherwise
    // nothing is written outside the temporary folder.
    const QString shots = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!shots.isEmpty())
        reloaded.save(QDir(shots).filePath(QStringLiteral("template_reloaded.png")));
}

TEST_F(BinaryTemplateTest, AlignObjectsMovesBandAlignedObjectsOnTheirPage)
{
    frActiveReport = report;
    TfrPage* page = report->Pages.Add();
    auto* right = new TfrMemoView;
    right->SetBounds(50, 10, 100, 20);
    right->BandAlign = baRight;
    auto* free = new TfrMemoView;
    free->SetBounds(50, 40, 100, 20);
    page->Add(right);
    page->Add(free);
    frOutputMode = 1;
    report->Pages.AlignObjects();
    // The object is 100 wide, so its right edge ends exactly on the right margin. Its old position
    // of 50 plays no part.
    EXPECT_EQ(right->Left, page->GetRightMargin() - 100);
    // Without a BandAlign the object must stay where it was, even though it is on the same page.
    EXPECT_EQ(free->Left, 50);
    // The alignment must not leave the global pointing at the page it last worked on.
    EXPECT_EQ(frActivePage, nullptr);
}

// ---- older versions --------------------------------------------------------------------------------------------

TEST_F(BinaryTemplateTest, OlderVersionsFromByteTables)
{
    struct Case {
        int version;  // 0: no version byte
        bool wordWrapForced;
        bool namesStored;
    };
    // The steps between versions: word wrap is switched on by the reader below 22, object names
    // are stored from 23 and page names from 24. A stream without a version byte counts as 21, so
    // the first two cases differ in that byte alone.
    for (const Case c : {Case{0, true, false}, Case{21, true, false}, Case{22, false, false},
                         Case{23, false, true}, Case{24, false, true}}) {
        SCOPED_TRACE(c.version);
        const int v = c.version == 0 ? 21 : c.version;
        // The builder gets the version because it decides which fields page() and memo() write;
        // head(false) then leaves out just the byte that names it.
        Bytes t(v);
        t.head(c.version != 0).page(QStringLiteral("Prima"));
        // The empty line in the middle must survive: a reader that drops empty lines, or stops at
        // one, would give two lines or one.
        t.memo(QStringLiteral("Voto"), {QStringLiteral("riga a"), QString(), QStringLiteral("riga c")});
        t.emptyDictionary();
        TfrReport r;
        Load(r, t);
        EXPECT_TRUE(messages.empty());
        ASSERT_EQ(r.Pages.Count(), 1);
        // Where the stream holds no page name, the reader makes one from the position: the first
        // page becomes "Page1". At 24 the stored "Prima" is used.
        EXPECT_EQ(r.Pages[0]->Name, v >= 24 ? QStringLiteral("Prima") : QStringLiteral("Page1"));
        EXPECT_EQ(r.Pages[0]->pgSize, 9);
        EXPECT_EQ(r.Pages[0]->pgBin, 0xFFFF);
        ASSERT_EQ(r.Pages[0]->Objects().size(), 1);
        auto* memo = dynamic_cast<TfrMemoView*>(r.Pages[0]->Objects()[0]);
        ASSERT_NE(memo, nullptr);
        // Objects are numbered in the same way when no name was stored. At 23 this name is already
        // read from the stream while the page name above still is not.
        EXPECT_EQ(memo->Name, c.namesStored ? QStringLiteral("Voto") : QStringLiteral("Memo1"));
        EXPECT_EQ(memo->Memo, (QStringList{QStringLiteral("riga a"), QString(), QStringLiteral("riga c")}));
        // The flag belongs to the reader here, not to the table: below 22 it is set whatever the
        // stream says, from 22 on it stays as stored.
        EXPECT_EQ((memo->Flags & flWordWrap) != 0, c.wordWrapForced);
        // No information block: defaults with both dates now.
        EXPECT_EQ(r.ReportCreateDate, Frozen());
        EXPECT_EQ(r.ReportLastChange, Frozen());
        EXPECT_EQ(r.ReportGeneratorVersion, 88);
        EXPECT_FALSE(r.ReportPasswordProtected);
    }
}

TEST_F(BinaryTemplateTest, PageRecordsWithoutMarker)
{
    // One version on either side of the change at 23, so that both record layouts are read without
    // the marker.
    for (const int v : {21, 24}) {
        SCOPED_TRACE(v);
        Bytes t(v);
        // The six bytes after the orientation (below 23) are skipped; without the marker no script is read.
        t.head().page(QStringLiteral("Senza"), {}, false).memo(QStringLiteral("M"), {QStringLiteral("x")});
        t.emptyDictionary();
        TfrReport r;
        Load(r, t);
        EXPECT_TRUE(messages.empty());
        ASSERT_EQ(r.Pages.Count(), 1);
        EXPECT_EQ(r.Pages[0]->pgWidth, 2100);
        EXPECT_TRUE(r.Pages[0]->Script.isEmpty());
        // The object comes right after the page record, so it can be read just when the page took
        // the right number of bytes.
        ASSERT_EQ(r.Pages[0]->Objects().size(), 1);
        EXPECT_EQ(r.Pages[0]->Objects()[0]->Memo, QStringList{QStringLiteral("x")});
    }
}

TEST_F(BinaryTemplateTest, MappedClassNamesOfOlderTemplates)
{
    // The class the old names are mapped to has to be registered, or both lookups would end up as
    // missing components.
    frRegisterAddInObject(QStringLiteral("TfrDBLookupControl"),
                          [] { return new TemplateProbeView(QStringLiteral("TfrDBLookupControl")); }, QImage(), QString());
    Bytes t(23);  // no end offsets: the eight bytes after a framed text must be consumed exactly
    t.head().page();
    // Frames of type 10 hold the class name between the type and the page index. The capitals here
    // and the small letters below show that old names are matched without regard to case.
    t.u8(10).str(QStringLiteral("TFRBDELOOKUPCONTROL")).u8(0).base(QStringLiteral("Lookup1"), {});
    t.u8(10).str(QStringLiteral("tfrIbxLookupControl")).u8(0).base(QStringLiteral("Lookup2"), {});
    t.u8(10).str(QStringLiteral("TfrFramedMemoView")).u8(0).base(QStringLiteral("Framed"), {QStringLiteral("f")});
    // The old framed text is read as a plain memo, followed by eight bytes the memo has no use
    // for.
    t.memoFields().hex("0102030405060708");
    t.memo(QStringLiteral("After"), {QStringLiteral("dopo")});
    t.emptyDictionary();
    Load(*report, t);
    EXPECT_TRUE(messages.empty());
    const QList<TfrView*>& objects = report->Pages[0]->Objects();
    ASSERT_EQ(objects.size(), 4);
    EXPECT_EQ(objects[0]->ClassName(), QStringLiteral("TfrDBLookupControl"));
    EXPECT_EQ(objects[1]->ClassName(), QStringLiteral("TfrDBLookupControl"));
    EXPECT_EQ(objects[2]->ClassName(), QStringLiteral("TfrMemoView"));
    EXPECT_EQ(objects[2]->Memo, QStringList{QStringLiteral("f")});
    // If the eight bytes were not consumed, this frame would be looked for at the wrong place. Its
    // name and text show that reading went on in step.
    EXPECT_EQ(objects[3]->Name, QStringLiteral("After"));
    EXPECT_EQ(objects[3]->Memo, QStringList{QStringLiteral("dopo")});
}

TEST_F(BinaryTemplateTest, DialogBorderStyleAndPositionAsStored)
{
    struct Case {
        int border, position, borderRead, positionRead;
    };
    // Stored border styles 0 and 1 are read as 3 and 2, while 2, 3 and 5 stay. Position 0 stays 0,
    // and the stored 1, 4 and 7 are read as 4. For example, the pair 1, 1 becomes 2, 4.
    for (const Case c : {Case{0, 0, 3, 0}, Case{1, 1, 2, 4}, Case{2, 4, 2, 4}, Case{3, 7, 3, 4}, Case{5, 0, 5, 0}}) {
        SCOPED_TRACE(c.border);
        Bytes t;
        // A page record written out field by field, starting with the -1 that marks the newer
        // layout, because the border and position values wanted here must go in as raw bytes.
        t.i32(-1).i32(9).i32(2100).i32(2970).i32(0).i32(0).i32(0).i32(0).u8(0).i32(0xFFFF).u16(0).u16(0xFFFF);
        t.i32(1).i32(0).u8(1).str(QStringLiteral("D")).u8(c.border).str(QStringLiteral("C")).i32(0);
        t.i32(1).i32(2).i32(3).i32(4).u8(c.position).lines({});
        TfrPage page;
        // As no head is read, the version for the record has to be given through the global.
        frStreamVersion = 25;
        ReadBuffer buffer(t);
        page.LoadFromStream(*buffer);
        EXPECT_EQ(page.BorderStyle, c.borderRead);
        EXPECT_EQ(page.Position, c.positionRead);
        // The last of the four bounds 1, 2, 3, 4, which stand between the border and the position.
        // It shows that the fields in between were read with the right sizes.
        EXPECT_EQ(page.Height, 4);
    }
}

TEST_F(BinaryTemplateTest, DataManagerMarkerIsSkipped)
{
    Bytes t;
    t.head().page().memo(QStringLiteral("M"), {}).emptyDictionary();
    // The marker stands between the dictionary and the information block, with no content of its
    // own here.
    t.u8(0xFD);
    const QByteArray info = Bytes().info(QStringLiteral("Dopo il gestore"));
    t.raw(info);  // its 0xFC is the byte consumed after the data-manager marker
    Load(*report, t);
    EXPECT_TRUE(messages.empty());
    // Name and date come from the block after the marker. Had the marker ended the reading, the
    // name would be empty.
    EXPECT_EQ(report->ReportName, QStringLiteral("Dopo il gestore"));
    EXPECT_EQ(report->ReportCreateDate, 1.5);
    EXPECT_EQ(ObjectCount(*report), 1);
}

// ---- errors ----------------------------------------------------------------------------------------------------

TEST_F(BinaryTemplateTest, NewerVersionLeavesTheTemplateAlone)
{
    FillEverything(*report);
    const QByteArray before = Save(*report);
    // One above 25, the version the engine writes. The rest of the stream is well formed, so the
    // version alone is the reason to refuse it.
    Bytes t(26);
    t.head().page().emptyDictionary();
    Load(*report, t);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Formato FRF non supportato"));
    EXPECT_EQ(messages[0].caption, QStringLiteral("Errore"));
    EXPECT_EQ(messages[0].icon, MessageBoxes::Icon::Error);
    // The version is checked before anything is cleared: the two old pages stay, where the refused
    // stream holds one. This differs from damaged streams, which are noticed when the old contents
    // are already gone and end in one empty page.
    EXPECT_EQ(report->Pages.Count(), 2);
    EXPECT_EQ(report->Dictionary->VariableEntries.Count(), 2);
    EXPECT_EQ(report->ReportName, QStringLiteral("Voti"));
}

TEST_F(BinaryTemplateTest, UnregisteredAddInIsSkippedAndNamed)
{
    Bytes t;
    t.head().page();
    t.u8(10).str(QStringLiteral("TfrMissingView")).u8(0);
    // mark() leaves room for the end offset and patchHere() fills it in once the record has been
    // written, in the way the engine's own writer does.
    const qsizetype at = t.mark();
    // The four extra bytes stand for data that only the missing class could read. The end offset
    // is what lets the reader pass over them.
    t.base(QStringLiteral("Missing1"), {QStringLiteral("m")}).hex("DEADBEEF");
    t.patchHere(at);
    t.memo(QStringLiteral("Memo1"), {QStringLiteral("rest")});
    // A registered add-in behind the missing one: it must still be created, yet it is not told
    // that the template is complete.
    t.u8(10).str(QStringLiteral("TfrProbeView")).u8(0);
    const qsizetype probeAt = t.mark();
    t.base(QStringLiteral("Probe1"), {});
    t.patchHere(probeAt);
    // "7071" is the password "pq" in hex digits. The block is well formed and protected, so a
    // reader that got this far would ask for the password and set the name.
    t.emptyDictionary().info(QStringLiteral("Nascosto"), QStringLiteral("7071"), true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mancante.frf"));
    WriteFile(path, t);

    // The load counts as successful although a component is missing. A caller learns of it from
    // the message or from LastErrorText.
    EXPECT_TRUE(report->LoadTemplateFromFile(path));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Report contains the following non-plugged components:\r"
                                               "TfrMissingView\r"
                                               "You must include these components into your project."));
    EXPECT_EQ(messages[0].caption, QStringLiteral("Errore"));
    ASSERT_EQ(report->Pages.Count(), 1);
    // Three frames were written, and the unknown one is dropped without leaving a placeholder. The
    // others keep their order.
    ASSERT_EQ(report->Pages[0]->Objects().size(), 2);
    EXPECT_EQ(report->Pages[0]->Objects()[0]->Memo, QStringList{QStringLiteral("rest")});
    EXPECT_EQ(report->Pages[0]->Objects()[1]->Name, QStringLiteral("Probe1"));
    // With a component missing, the load ends before the information block and before the objects
    // are told: name, protection and this counter keep their starting values.
    EXPECT_EQ(TemplateProbeView::loaded, 0);
    EXPECT_TRUE(report->ReportName.isEmpty());
    EXPECT_FALSE(report->ReportPasswordProtected);
    EXPECT_EQ(passwordAsked, 0);
    EXPECT_EQ(report->LastErrorText, messages[0].text);
}

TEST_F(BinaryTemplateTest, UnregisteredAddInAtVersion23CannotBeSkipped)
{
    // The layout before end offsets: the length of the unknown record is stored nowhere.
    Bytes t(23);
    t.head().page();
    t.u8(10).str(QStringLiteral("TfrMissingView")).u8(0).base(QStringLiteral("Missing1"), {});
    t.memo(QStringLiteral("Memo1"), {QStringLiteral("rest")});
    t.emptyDictionary();
    Load(*report, t);
    // Reading goes on inside the lost record, whose name is no frame.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Formato FRF non supportato"));
    // The memo after the lost record is given up as well; nothing of the half-read template is
    // kept.
    EXPECT_TRUE(OneEmptyPage(*report));
}

TEST_F(BinaryTemplateTest, DamagedStreamsGiveOneEmptyPage)
{
    Bytes good;
    good.head().page();
    // Taken before the memo is added, so it is the offset of the memo's frame. The end offset lies
    // two bytes on, behind the type and the page index.
    const qsizetype frameAt = good.size();
    good.memo(QStringLiteral("Memo1"), {QStringLiteral("testo")}).emptyDictionary().info(QStringLiteral("N"));
    const qsizetype offsetAt = frameAt + 2;
    // Works on a copy, so every case damages the same intact stream in one place.
    auto withOffset = [&](qint64 offset) {
        QByteArray b = good;
        qToLittleEndian(static_cast<qint32>(offset), b.data() + offsetAt);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // An end offset must lie behind the frame's own header and inside the stream. One that points
    // back at the frame would make the reader go round for ever; one right behind the header, at
    // offsetAt + 4, leaves no room for a record.
    const Case cases[] = {
        {"truncated in a record", good.data().left(frameAt + 30)},
        {"truncated in a page record", good.data().left(frameAt - 10)},
        {"offset back at its own frame", withOffset(frameAt)},
        {"offset at the end of its header", withOffset(offsetAt + 4)},
        {"offset past the end", withOffset(good.size() + 1)},
        {"negative offset", withOffset(-5)},
        {"unknown block", Bytes().head().page().hex("0B 00").emptyDictionary()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture collects messages over the whole test; without clearing, the count of 1
        // would hold for the first case alone.
        messages.clear();
        TfrReport r;
        Load(r, c.bytes);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QStringLiteral("Formato FRF non supportato"));
        // Also the page and object read before the damage are dropped, so that a report is either
        // loaded or plainly empty.
        EXPECT_TRUE(OneEmptyPage(r));
        EXPECT_EQ(r.LastErrorText, QStringLiteral("Formato FRF non supportato"));
    }
    // An end of 0 tells nothing: the frame is read through.
    for (const QByteArray& bytes : {good.data(), withOffset(0)}) {
        messages.clear();
        TfrReport r;
        Load(r, bytes);
        EXPECT_TRUE(messages.empty());
        // The end offset is a help for skipping and not needed for a known class: with 0 the
        // object, and the information block behind it, are read just the same.
        ASSERT_EQ(ObjectCount(r), 1);
        EXPECT_EQ(r.Pages[0]->Objects()[0]->Memo, QStringList{QStringLiteral("testo")});
        EXPECT_EQ(r.ReportName, QStringLiteral("N"));
    }
}

TEST_F(BinaryTemplateTest, FrameOfAPageThatDoesNotExist)
{
    // The same stream with and without end offsets: 25 can jump over the frame, 23 has no means to
    // do so.
    for (const int v : {25, 23}) {
        SCOPED_TRACE(v);
        messages.clear();
        Bytes t(v);
        t.head().page();
        // Page index 3, while the template has one page with index 0.
        t.memo(QStringLiteral("Lost"), {QStringLiteral("x")}, 3);
        t.memo(QStringLiteral("Kept"), {QStringLiteral("y")});
        t.emptyDictionary();
        TfrReport r;
        Load(r, t);
        if (v == 25) {
            // The frame is dropped without a message, unlike a missing component, which is named
            // to the user.
            EXPECT_TRUE(messages.empty());
            ASSERT_EQ(ObjectCount(r), 1);
            EXPECT_EQ(r.Pages[0]->Objects()[0]->Name, QStringLiteral("Kept"));
        } else {
            ASSERT_EQ(messages.size(), 1u);
            // The object belongs to no page and its end is unknown, so the whole template is
            // refused.
            EXPECT_EQ(messages[0].text, QStringLiteral("Formato FRF non supportato"));
            EXPECT_TRUE(OneEmptyPage(r));
        }
    }
}

TEST_F(BinaryTemplateTest, FilesThatAreMissingOrEmpty)
{
    QTemporaryDir dir;
    const QString before = report->FileName;
    EXPECT_FALSE(report->LoadTemplateFromFile(dir.filePath(QStringLiteral("nessuno.frf"))));
    EXPECT_FALSE(report->LoadTemplateFromFile(dir.path()));  // a folder is no template file
    // A file that is not there is reported by the return value alone, so a caller that wants to
    // tell the user must do so itself.
    EXPECT_TRUE(messages.empty());
    // A failed load must not leave the report under the name of a file it does not hold, as a
    // later save would go there.
    EXPECT_EQ(report->FileName, before);

    // The name is matched without regard to case, as on the office's systems.
    report->SaveTemplateToFile(dir.filePath(QStringLiteral("Voti.FRF")));
    TfrReport other;
    EXPECT_TRUE(other.LoadTemplateFromFile(dir.filePath(QStringLiteral("voti.frf"))));
    // The report takes over the name as it is on the disk, not as it was asked for. A later save
    // then meets the same file and does not put a second one beside it.
    EXPECT_EQ(other.FileName, dir.filePath(QStringLiteral("Voti.FRF")));

    // An empty stream leaves the report as it was.
    frActiveReport = report;
    report->Pages.Add();
    Load(*report, QByteArray());
    // No message and no replacement page: an empty stream is treated as nothing to load, not as
    // damage.
    EXPECT_EQ(report->Pages.Count(), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(BinaryTemplateTest, ProtectedTemplateFromAFile)
{
    FillEverything(*report);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Voti.frf"));
    report->SaveTemplateToFile(path);

    struct Case {
        std::optional<QString> answer;
        bool opens;
    };
    // The right password, the same with a capital letter, and a cancelled question given as an
    // empty optional. The second shows that case counts.
    for (const Case& c : {Case{QStringLiteral("segreto"), true}, Case{QStringLiteral("Segreto"), false},
                          Case{std::nullopt, false}}) {
        SCOPED_TRACE(c.answer.value_or(QStringLiteral("<cancel>")).toStdString());
        passwordAnswer = c.answer;
        passwordAsked = 0;
        TfrReport r;
        // True also when the password is wrong or the question cancelled: the file was found and
        // read. Whether the report opened can be seen from its contents, not from this value.
        EXPECT_TRUE(r.LoadTemplateFromFile(path));
        // One question for each load. A wrong answer is not followed by another.
        EXPECT_EQ(passwordAsked, 1);
        EXPECT_TRUE(messages.empty());
        if (c.opens) {
            EXPECT_EQ(r.FileName, path);
            EXPECT_EQ(r.Pages.Count(), 2);
            EXPECT_EQ(r.ReportName, QStringLiteral("Voti"));
        } else {
            // A refused template leaves nothing behind that tells of it: neither its file name nor
            // its pages, information, password or variables. The report looks like a new one with
            // an empty page.
            EXPECT_EQ(r.FileName, QStringLiteral("Senza titolo"));
            EXPECT_TRUE(OneEmptyPage(r));
            EXPECT_TRUE(r.ReportName.isEmpty());
            EXPECT_FALSE(r.ReportPasswordProtected);
            EXPECT_TRUE(r.ReportPassword.isEmpty());
            EXPECT_EQ(r.ReportCreateDate, Frozen());
            EXPECT_EQ(r.Dictionary->VariableEntries.Count(), 0);
        }
    }

    // The same bytes from memory, a blob field or the stored form data never ask.
    passwordAnswer.reset();
    passwordAsked = 0;
    const QByteArray bytes = FileBytes(path);
    TfrReport fromMemory;
    Load(fromMemory, bytes);
    EXPECT_EQ(fromMemory.Pages.Count(), 2);

    TClientDataSet table;
    table.FieldDefs().Add(QStringLiteral("bModello"), ftBlob);
    table.CreateDataSet();
    // The field can be written while the record is being inserted, so the bytes go in between
    // Append() and Post().
    table.Append();
    static_cast<TBlobField*>(table.FieldByName(QStringLiteral("bModello")))->SetAsBytes(bytes);
    table.Post();
    TfrReport fromBlob;
    fromBlob.LoadTemplateFromBlobField(*table.FieldByName(QStringLiteral("bModello")));
    EXPECT_EQ(fromBlob.Pages.Count(), 2);
    EXPECT_EQ(fromBlob.ReportName, QStringLiteral("Voti"));
    EXPECT_EQ(passwordAsked, 0);
}

TEST_F(BinaryTemplateTest, SavingReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Voti.frf"));
    report->SaveTemplateToFile(path);
    const QByteArray once = FileBytes(path);
    report->SaveTemplateToFile(path);
    // Equal bytes also show that the second save replaced the contents and did not append to them.
    EXPECT_EQ(FileBytes(path), once);  // the clock is frozen: equal bytes

    // A file that cannot be written leaves the old one whole: here its temporary name would be too long.
    const QString longName = dir.filePath(QString(246, u'v') + QStringLiteral(".frf"));
    WriteFile(longName, "vecchio");
    frActiveReport = report;
    report->Pages.Add();
    EXPECT_THROW(report->SaveTemplateToFile(longName), EFCreateError);
    EXPECT_EQ(FileBytes(longName), QByteArray("vecchio"));
}

// A text gap the reader would refuse (wider than any paper, set on the object itself: the property clamps it) is
// not saved, in the reader's words and with the file as it was; a gap at the limit is saved and read back.
// Whatever road sets it (the inspector's property, a script, code), a value the reader refuses is not saved: the
// file stays as it was and the message is the reader's, so the template never loses the object at its next opening.
TEST_F(BinaryTemplateTest, WhatTheReaderRefusesIsNotSaved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Voti.frf"));
    using Setup = std::function<TfrView*()>;
    // Returns a function that builds the memo later, when its case runs, because each case first
    // replaces the report. The setting is captured by value, since it must outlive this call.
    auto memo = [](std::function<void(TfrMemoView&)> set) {
        return Setup([set] {
            auto* m = new TfrMemoView;
            m->Name = QStringLiteral("Memo1");
            m->Memo = QStringList{QStringLiteral("Voto")};
            set(*m);
            return static_cast<TfrView*>(m);
        });
    };
    // Goes through SetProperty, the road of the inspector and of scripts, while the memos mostly
    // set the member directly.
    auto band = [](const char* property, int value) {
        return Setup([property, value] {
            auto* b = new TfrBandView;
            b->Name = QStringLiteral("Band1");
            b->SetProperty(QString::fromLatin1(property), QVariant(value));
            return static_cast<TfrView*>(b);
        });
    };
    struct Case {
        const char* what;
        Setup make;
        QString message;  // empty: saved and read back
    };
    // frMaxCoordinate is 1048576, so one more gives the 1048577 in the messages. A message lists
    // the whole group of values, including those left at their defaults: (1048577, 1) holds the
    // untouched vertical gap, and (5000, 200, 20) the untouched column width and distance.
    const Case cases[] = {
        {"gap X", memo([](TfrMemoView& m) { m.GapX = frMaxCoordinate + 1; }),
         QStringLiteral("Impossibile salvare l'oggetto \"Memo1\" con margini del testo fuori misura (1048577, 1).")},
        {"gap Y", memo([](TfrMemoView& m) { m.GapX = 2; m.GapY = -frMaxCoordinate - 1; }),
         QStringLiteral("Impossibile salvare l'oggetto \"Memo1\" con margini del testo fuori misura (2, -1048577).")},
        {"gaps at the limit", memo([](TfrMemoView& m) { m.GapX = frMaxCoordinate; m.GapY = -frMaxCoordinate; }),
         QString()},
        {"left", memo([](TfrMemoView& m) { m.Left = frMaxCoordinate + 1; }),
         QStringLiteral("Impossibile salvare l'oggetto \"Memo1\" con posizione o dimensioni fuori misura "
                        "(1048577, 0, 0, 0).")},
        {"frame width typed", memo([](TfrMemoView& m) { m.SetProperty(QStringLiteral("FrameWidth"), 5000); }),
         QStringLiteral("Impossibile salvare l'oggetto \"Memo1\" con cornice fuori misura (5000).")},
        {"frame width at the limit", memo([](TfrMemoView& m) { m.SetProperty(QStringLiteral("FrameWidth"), 1000); }),
         QString()},
        {"character spacing", memo([](TfrMemoView& m) { m.CharSpacing = frMaxCoordinate + 1; }),
         QStringLiteral("Impossibile salvare l'oggetto \"Memo1\" con interlinea o spaziatura fuori misura "
                        "(2, 1048577).")},
        {"band columns typed", band("Columns", 5000),
         QStringLiteral("Impossibile salvare l'oggetto \"Band1\" con colonne (numero, larghezza, distanza) fuori "
                        "misura (5000, 200, 20).")},
        {"band columns at the limit", band("Columns", 1024), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a fresh report, so that an object refused before cannot make the
        // next save fail. The global must follow at once, as it could otherwise still point to the
        // deleted report.
        delete report;
        report = new TfrReport;
        frActiveReport = report;
        TfrView* view = c.make();
        report->Pages.Add()->Add(view);
        // Old contents that no save could produce: finding them again proves that the file was not
        // touched.
        WriteFile(path, "vecchio");
        if (!c.message.isEmpty()) {
            // Written out instead of EXPECT_THROW because the text of the exception is checked
            // too. Without the ADD_FAILURE a save that goes through would pass in silence.
            try {
                report->SaveTemplateToFile(path);
                ADD_FAILURE() << "saved";
            } catch (const EWriteError& e) {
                EXPECT_EQ(e.Message().toStdString(), c.message.toStdString());
            }
            EXPECT_EQ(FileBytes(path), QByteArray("vecchio"));
            continue;
        }
        report->SaveTemplateToFile(path);
        TfrReport back;
        ASSERT_TRUE(back.LoadTemplateFromFile(path));
        ASSERT_EQ(ObjectCount(back), 1);
        TfrView* read = back.Pages[0]->Objects()[0];
        // The view still belongs to the living report, so the values read back can be compared
        // with the ones it really holds after any clamping by a property.
        EXPECT_EQ(read->GapX, view->GapX);
        EXPECT_EQ(read->GapY, view->GapY);
        EXPECT_EQ(read->FrameWidth, view->FrameWidth);
        EXPECT_EQ(read->GetProperty(QStringLiteral("Columns")), view->GetProperty(QStringLiteral("Columns")));
    }
}

TEST_F(BinaryTemplateTest, SelectPrinterByNameUnlessPrintingToDefault)
{
    // The printer takes its backend when the engine starts, so the engine has to be stopped and
    // started again with the factory in place.
    frEngineStop();
    auto backend = std::make_unique<FakePrinterBackend>();
    FakeDevice a;
    a.Name = QStringLiteral("Ufficio");
    a.Papers = {{9, QStringLiteral("A4")}};
    FakeDevice b = a;
    b.Name = QStringLiteral("Laboratorio");
    backend->Devices = {a, b};
    // Kept as a plain pointer because ownership moves on to the engine; it serves for the
    // comparison after the start.
    FakePrinterBackend* fake = backend.get();
    std::unique_ptr<TfrPrinterBackend> pending(std::move(backend));
    // The factory hands over the one backend it has, so it can serve a single start.
    frPrinterBackendFactory = [&pending] { return std::move(pending); };
    frEngineStart();
    // The function refers to the local variable above and must not be called once this test has
    // ended.
    frPrinterBackendFactory = nullptr;
    ASSERT_EQ(frPrinter->Backend(), fake);

    report->SelectPrinterByName(QStringLiteral("Laboratorio"));
    EXPECT_EQ(frPrinter->PrinterIndex, 1);
    report->SelectPrinterByName(QStringLiteral("Sconosciuta"));
    // An unknown name leaves the selection alone, yet the report remembers the name it was asked
    // for.
    EXPECT_EQ(frPrinter->PrinterIndex, 1);
    EXPECT_EQ(report->PrinterName, QStringLiteral("Sconosciuta"));
    report->PrintToDefault = true;
    report->SelectPrinterByName(QStringLiteral("Ufficio"));
    // When printing goes to the default printer, a known name too is merely remembered and the
    // selection stays as it was.
    EXPECT_EQ(frPrinter->PrinterIndex, 1);
    EXPECT_EQ(report->PrinterName, QStringLiteral("Ufficio"));

    // The template stores the printer selected when saving and selects it again when read.
    report->PrintToDefault = false;
    const QByteArray bytes = Save(*report);
    // The name starts at offset 5, after the version byte and four bytes of flags, and takes 2 +
    // 11 + 1 = 14 bytes. It is the selected printer that is stored, not report->PrinterName, which
    // at this point says "Ufficio".
    EXPECT_EQ(bytes.mid(5, 14), Bytes().str(QStringLiteral("Laboratorio")).data());
    // Moved away first, so that index 1 afterwards can come from nothing but the load.
    frPrinter->SetPrinterIndex(0);
    TfrReport other;
    Load(other, bytes);
    EXPECT_EQ(frPrinter->PrinterIndex, 1);
    EXPECT_EQ(other.PrinterName, QStringLiteral("Laboratorio"));

    // The virtual printer is stored as "\x01" and read back by its name.
    frPrinter->SetPrinterIndex(frPrinter->VirtualPrinterIndex);
    Load(other, Save(*report));
    // The stored mark is one character that means nothing to a user; the report shows the name of
    // the printer instead.
    EXPECT_EQ(other.PrinterName, QStringLiteral("Stampante virtuale"));
    EXPECT_TRUE(frPrinter->IsVirtual());
}

TEST_F(BinaryTemplateTest, ClearAndResetReportInformation)
{
    FillEverything(*report);
    // A value unlike the default 88, to tell the two calls apart: Clear() empties the report and
    // its information but keeps the generator version, which ResetReportInfo() puts back.
    report->ReportGeneratorVersion = 70;
    frOutputMode = 1;
    report->Clear();
    EXPECT_EQ(report->Pages.Count(), 0);
    EXPECT_EQ(report->Dictionary->VariableEntries.Count(), 0);
    EXPECT_FALSE(report->DoublePass);
    EXPECT_EQ(frOutputMode, 0);
    EXPECT_TRUE(report->ReportComment.isEmpty());
    EXPECT_TRUE(report->ReportPassword.isEmpty());
    EXPECT_FALSE(report->ReportPasswordProtected);
    EXPECT_EQ(report->ReportCreateDate, Frozen());
    EXPECT_EQ(report->ReportGeneratorVersion, 70);
    report->ResetReportInfo();
    EXPECT_EQ(report->ReportGeneratorVersion, 88);
}

// ---- stored form data ------------------------------------------------------------------------------------------

TEST_F(BinaryTemplateTest, ReportFormStoredData)
{
    FillEverything(*report);
    report->StoreInDFM = false;
    // Even when nothing is to be stored, the version 25 is written as four bytes, so that a reader
    // finds it in either case.
    EXPECT_EQ(Written([&](QIODevice& s) { report->WriteReportForm(s); }).toHex(' '), Hex("19 00 00 00").toHex(' '));

    report->StoreInDFM = true;
    const QByteArray form = Written([&](QIODevice& s) { report->WriteReportForm(s); });
    const QByteArray stream = Save(*report);
    // The form data are the version and the length, four bytes each, and then the same stream that
    // a normal save gives, with its own version byte.
    EXPECT_EQ(form.left(8).toHex(' '), Bytes().i32(25).i32(stream.size()).data().toHex(' '));
    EXPECT_EQ(form.mid(8), stream);

    TfrReport owned;
    owned.StoreInDFM = true;
    {
        // The buffer is gone before Loaded() is called, so the report must keep the template bytes
        // itself between the two steps.
        ReadBuffer buffer(form);
        owned.ReadReportForm(*buffer);
    }
    EXPECT_EQ(owned.Pages.Count(), 0);  // waits for the owner to finish reading its form
    owned.Loaded();
    EXPECT_EQ(owned.Pages.Count(), 2);
    EXPECT_EQ(owned.ReportName, QStringLiteral("Voti"));
    // The template is protected, but data stored with a form belong to the program and open
    // without the question.
    EXPECT_EQ(passwordAsked, 0);

    // Without StoreInDFM only the version is read.
    TfrReport plain;
    {
        ReadBuffer buffer(form);
        plain.ReadReportForm(*buffer);
        // Both sides must agree on StoreInDFM: here the length and the template stay unread in the
        // stream.
        EXPECT_EQ(buffer->pos(), 4);
    }
    plain.Loaded();
    EXPECT_EQ(plain.Pages.Count(), 0);

    // A stored length that the data do not hold is refused before anything is copied.
    QByteArray damaged = form;
    // The length stands at offset 4, behind the version. 0x7FFFFFF0 is close to 2 GB, so trusting
    // it would mean a huge allocation before the lack of data was noticed.
    qToLittleEndian<qint32>(0x7FFFFFF0, damaged.data() + 4);
    TfrReport broken;
    broken.StoreInDFM = true;
    ReadBuffer buffer(damaged);
    EXPECT_THROW(broken.ReadReportForm(*buffer), EReadError);
    // After the failed read nothing may be left waiting, and finishing the form must not load a
    // part of it.
    broken.Loaded();
    EXPECT_EQ(broken.Pages.Count(), 0);
}

// ---- template with description ---------------------------------------------------------------------------------

TEST_F(BinaryTemplateTest, TemplateWithDescription)
{
    FillEverything(*report);
    report->ReportPasswordProtected = false;
    QTemporaryDir dir;
    const QStringList description{QStringLiteral("Voti della classe"), QStringLiteral("con le medie")};
    const QString withPicture = dir.filePath(QStringLiteral("voti.frt"));
    const QString without = dir.filePath(QStringLiteral("vuoto.frt"));
    TfrPicture picture;
    picture.SetData(frikBitmap, SmallBitmap());
    report->SaveTemplateWithDescription(withPicture, description, picture);
    report->SaveTemplateWithDescription(without, description, TfrPicture());

    // Head: description, template offset, picture flag, picture; then the page part without version byte, its
    // end offsets counted from the start of the file.
    const QByteArray lines = Bytes().lines(description);
    const QByteArray bmp = SmallBitmap();
    // Writes the page part directly behind the head in one buffer. Saved on its own and appended
    // later, it would hold end offsets counted from its own start, too small by the length of the
    // head.
    auto withPagePart = [&](QByteArray head) {
        QBuffer buffer(&head);
        buffer.open(QIODevice::ReadWrite);
        buffer.seek(head.size());
        report->Pages.SaveToStream(buffer);
        buffer.close();
        return head;
    };
    EXPECT_EQ(FileBytes(withPicture).toHex(' '),
              withPagePart(Bytes().raw(lines).i32(lines.size() + 5 + bmp.size()).u8(1).raw(bmp)).toHex(' '));
    // The 5 is the offset field itself, four bytes, and the picture flag. The two description
    // lines take 2 + 20 + 15 = 37 bytes with their count, lengths and closing zeros, so the
    // template starts at 42, or further on by the size of the picture.
    EXPECT_EQ(FileBytes(without).toHex(' '), withPagePart(Bytes().raw(lines).i32(lines.size() + 5).u8(0)).toHex(' '));

    for (const QString& path : {withPicture, without}) {
        SCOPED_TRACE(path.toStdString());
        const bool hasPicture = path == withPicture;
        // Without the load flag: description and picture only.
        TfrReport target;
        // Starts with old contents in the list and in the picture: the list must be replaced, not
        // added to, and the picture emptied when the file has none.
        QStringList read{QStringLiteral("vecchio")};
        TfrPicture shown;
        shown.SetData(frikBitmap, SmallBitmap());
        target.LoadTemplateWithDescription(path, read, false, shown);
        EXPECT_EQ(read, description);
        EXPECT_EQ(shown.IsEmpty(), !hasPicture);
        if (hasPicture) {
            EXPECT_EQ(shown.Data(), SmallBitmap());
        }
        EXPECT_EQ(target.Pages.Count(), 0);

        // With it: the template part, the given objects untouched.
        QStringList untouched;
        TfrPicture none;
        target.LoadTemplateWithDescription(path, untouched, true, none);
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(untouched.isEmpty());
        EXPECT_TRUE(none.IsEmpty());
        EXPECT_EQ(target.Pages.Count(), 2);
        // Six objects on the report page and one on the dialog.
        EXPECT_EQ(ObjectCount(target), 7);
        EXPECT_EQ(target.Dictionary->VariableEntries.Count(), 2);
        EXPECT_TRUE(target.ReportName.isEmpty());  // no information block in the template part
    }
}

TEST_F(BinaryTemplateTest, TemplateWithDescriptionAndABadOffset)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rotto.frt"));
    // One inside the description, one past the end and one negative. The right value would be 6
    // bytes of description, 5 of offset and flag and 4 of picture: 15.
    for (const qint64 offset : {qint64(1), qint64(5000), qint64(-1)}) {
        SCOPED_TRACE(offset);
        WriteFile(path, Bytes().lines({QStringLiteral("d")}).i32(offset).u8(1).hex("424D 0000").head(false));
        QStringList read;
        TfrPicture picture;
        // The offset is needed here too, as it marks where the picture ends. Without the load flag
        // the error goes to the caller as an exception.
        EXPECT_THROW(report->LoadTemplateWithDescription(path, read, false, picture), EReadError);

        messages.clear();
        TfrReport target;
        // With the load flag the same damage is handled like that of other templates: a message to
        // the user and one empty page, no exception.
        target.LoadTemplateWithDescription(path, read, true, picture);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QStringLiteral("Formato FRF non supportato"));
        EXPECT_TRUE(OneEmptyPage(target));
    }
    QStringList read;
    TfrPicture picture;
    // A missing file throws here, while LoadTemplateFromFile() answers it with false. Callers have
    // to treat the two kinds of template differently.
    EXPECT_THROW(report->LoadTemplateWithDescription(dir.filePath(QStringLiteral("manca.frt")), read, false, picture),
                 EFOpenError);
}

}  // namespace
