// The XML template text: the exact document of a small report, the elements of every built-in object, the
// escapes, and files that an XML reader takes as they are.
#include "DataFixtures.h"
#include "TemplateFixtures.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_UtilsXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// Saves reports as XML templates and checks the result twice over: as exact text and as elements
// read back through an XML reader. A test builds a report in memory, Xml saves it to a temporary
// directory and returns the bytes, and Parse turns these into Element records in document order.
// Tests then index that list by position: the report is at 0, and a page comes before its objects.
// The tests that add pages set the global frActiveReport first. Bytes pass through Win1252 before
// any text comparison, because the file is written in that code page.
struct Element {
    QString name;
    QXmlStreamAttributes attributes;
    // A missing attribute reads as an empty string, just like one that is present but empty, so
    // absence has to be tested with has().
    QString value(const char* attribute) const { return attributes.value(QLatin1String(attribute)).toString(); }
    bool has(const char* attribute) const { return attributes.hasAttribute(QLatin1String(attribute)); }
};

// The start elements of a document decoded through the codec; fails the test on any XML error.
std::vector<Element> Parse(const QByteArray& bytes)
{
    std::vector<Element> elements;
    // The reader gets text that is already decoded, so the encoding named in the declaration plays
    // no part here. EveryTextSurvivesAnXmlReader covers that by feeding the raw bytes to a reader.
    QXmlStreamReader reader(Win1252::Decode(bytes));
    while (!reader.atEnd()) {
        // Name and attributes are copied out because the reader moves on with the next token. End
        // elements are skipped, so the list does not show nesting, nor whether an element was
        // self-closed.
        if (reader.readNext() == QXmlStreamReader::StartElement)
            elements.push_back({reader.name().toString(), reader.attributes()});
    }
    // An error also ends the loop, so it must be asked for afterwards. The elements read before
    // the error are still returned, which is why callers check the size before they index.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at line " << reader.lineNumber();
    return elements;
}

class XmlTemplateTest : public TemplateTest {
protected:
    // Returns the bytes of the saved template. The caller's .frf name only gives the place and
    // stem: the writer puts its file beside it as .fr3 and leaves nothing under the .frf name. The
    // directory disappears on return, so the content has to be read here.
    QByteArray Xml(TfrReport& r)
    {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("modello.frf"));
        r.SaveTemplateAsXml(base);
        QFile file(dir.filePath(QStringLiteral("modello.fr3")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(QFileInfo::exists(base));
        return file.readAll();
    }
};

// The escape works by four rules: markup and line-break characters become decimal references,
// characters of the code page stay, other characters become a reference to their code point, and
// what XML 1.0 cannot carry is dropped.
TEST_F(XmlTemplateTest, EscapedValues)
{
    struct Case {
        QString in, out;
    };
    // Some cases traced: the accented letters and the euro sign exist in Windows-1252 and pass
    // unchanged, while Ω does not and becomes its code point 937. The emoji is two UTF-16 units
    // but must give one reference, 0x1F600 = 128512. A lone surrogate such as 0xD800 is half a
    // character and vanishes, like the control characters 1 and 0x1F.
    const Case cases[] = {
        {QStringLiteral("Voto \"finale\""), QStringLiteral("Voto &#34;finale&#34;")},
        {QStringLiteral("Rossi & Bianchi"), QStringLiteral("Rossi &#38; Bianchi")},
        {QStringLiteral("<b>"), QStringLiteral("&#60;b&#62;")},
        {QStringLiteral("a\r\nb\tc"), QStringLiteral("a&#13;&#10;b&#9;c")},
        {QStringLiteral("Città di Forlì, 5 €"), QStringLiteral("Città di Forlì, 5 €")},
        {QStringLiteral("Ωmega"), QStringLiteral("&#937;mega")},
        {QString::fromUtf8("\xF0\x9F\x98\x80!"), QStringLiteral("&#128512;!")},
        {QStringLiteral("a") + QChar(1) + QStringLiteral("b") + QChar(0x1F) + QChar(0xFFFF), QStringLiteral("ab")},
        {Win1252::Decode(QByteArray("x\x81y")), QStringLiteral("x&#129;y")},
        {QStringLiteral("z") + QChar(0xD800), QStringLiteral("z")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frEscapeXmlText(c.in), c.out) << c.in.toStdString();
}

// Pins the whole document, including attribute order, double blanks and line ends, so any change
// to the writer's layout shows up here even if the XML stays equivalent.
TEST_F(XmlTemplateTest, DocumentOfASmallReport)
{
    frActiveReport = report;
    report->Pages.Add();  // A4 on the virtual printer, no objects
    TfrPage* dialog = report->Pages.Add();
    // Type 1 turns the page into a dialog: it is written as TfrDialogPage with window position,
    // border and caption, where the first page becomes TfrReportPage with paper size and margins.
    dialog->PageType = 1;
    dialog->Caption = QStringLiteral("Scelta & conferma");
    // The page script brings its own begin and end, the memo script below does not. Both come out
    // with a single begin/end pair inside the with statement, so the writer must not double a pair
    // that is already there.
    dialog->Script = QStringList{QStringLiteral("begin"), QStringLiteral("  ShowMessage(1)"), QStringLiteral("end")};
    auto* memo = new TfrMemoView;
    memo->Name = QStringLiteral("Memo1");
    memo->SetBounds(10, 20, 100, 30);
    memo->Memo = QStringList{QStringLiteral("Voto \"finale\"")};
    memo->Script = QStringList{QStringLiteral("Memo1.Visible := False")};
    dialog->Add(memo);
    report->ReportName = QStringLiteral("Voti & medie");
    report->ReportAutor = QStringLiteral("Rossi");
    // Dates are written as plain day numbers with a decimal comma, not as date text: 45000.5
    // becomes 45000,5.
    report->ReportCreateDate = 45000.5;
    report->ReportLastChange = 45001.25;
    report->ReportVersionMajor = QStringLiteral("1");
    report->ReportVersionMinor = QStringLiteral("0");
    // Each character is lowered by ten on writing: a (97) becomes W (87) and b (98) becomes X
    // (88).
    report->ReportPassword = QStringLiteral("ab");

    // The object scripts are gathered into one program on the report element. Each scripted object
    // gets a procedure named after it, the page before its memo, and an empty main block closes
    // the text. Page1 has no script and so no procedure. Line breaks must be written as
    // references, because an XML reader turns raw ones inside an attribute into blanks.
    const QString script = QStringLiteral(
        "procedure Page2OnBeforePrint(Sender: TfrComponent);&#13;&#10;begin&#13;&#10;  with Page2, Engine do&#13;&#10;"
        "  begin&#13;&#10;  ShowMessage(1)&#13;&#10;  end&#13;&#10;end;&#13;&#10;&#13;&#10;"
        "procedure Memo1OnBeforePrint(Sender: TfrComponent);&#13;&#10;begin&#13;&#10;  with Memo1, Engine do&#13;&#10;"
        "  begin&#13;&#10;Memo1.Visible := False&#13;&#10;  end&#13;&#10;end;&#13;&#10;&#13;&#10;"
        "begin&#13;&#10;&#13;&#10;end.&#13;&#10;");
    // One entry per line of the file. The empty report page closes itself with "/>", while the
    // dialog page holds a memo and needs a closing tag. The page procedure is bound to OnActivate
    // despite its OnBeforePrint name, and the memo's single procedure serves three events.
    const QStringList expected{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"),
        QStringLiteral("<TfrReport ScriptLanguage=\"PascalScript\" ScriptText.text=\"") + script +
            QStringLiteral("\"  Propdata=\"0844617461736574730E00095661726961626C65730E00\""
                           " ReportOptions.Name=\"Voti &#38; medie\" ReportOptions.Author=\"Rossi\""
                           " ReportOptions.Description.text=\"\" ReportOptions.CreateDate=\"45000,5\""
                           " ReportOptions.LastChange=\"45001,25\" ReportOptions.VersionMajor=\"1\""
                           " ReportOptions.VersionMinor=\"0\" ReportOptions.VersionRelease=\"\""
                           " ReportOptions.VersionBuild=\"\" ReportOptions.Password=\"WX\">"),
        QStringLiteral("<TfrReportPage Name=\"Page1\" Orientation=\"poPortrait\" PaperWidth=\"210\""
                       " PaperHeight=\"297\" PaperSize=\"9\"  LeftMargin=\"5\" RightMargin=\"5\" TopMargin=\"5\""
                       " BottomMargin=\"5\" Columns=\"1\" ColumnWidth=\"0\"/>"),
        QStringLiteral("<TfrDialogPage Name=\"Page2\" Height=\"300\" Left=\"220\" Top=\"120\" Width=\"380\""
                       " BorderStyle=\"3\" Position=\"4\" Caption=\"Scelta &#38; conferma\" Color=\"-2147483633\""
                       " OnActivate=\"Page2OnBeforePrint\">"),
        QStringLiteral("<TfrMemoView Name=\"Memo1\" Left=\"10\" Top=\"20\" Width=\"100\" Height=\"30\""
                       " Color=\"536870911\" Frame.Typ=\"0\" Frame.Width=\"1\" Frame.Color=\"0\" Frame.Style=\"0\""
                       " GapX=\"2\" GapY=\"1\" TagStr=\"\" Memo.text=\"Voto &#34;finale&#34;\" Align=\"0\""
                       " OnBeforePrint=\"Memo1OnBeforePrint\" OnClick=\"Memo1OnBeforePrint\""
                       " OnActivate=\"Memo1OnBeforePrint\" Restrictions=\"0\" StretchMode=\"smMaxHeight\""
                       " Font.Name=\"Arial\" Font.Height=\"-13\" Font.Color=\"0\" Font.Style=\"0\""
                       " Highlight.Condition=\"\" Highlight.Font.Style=\"2\" Highlight.Font.Color=\"0\""
                       " Highlight.Color=\"16777215\" LineSpacing=\"2\" CharSpacing=\"0\" HAlign=\"0\""
                       " VAlign=\"0\"/>"),
        QStringLiteral("</TfrDialogPage>"),
        QStringLiteral("</TfrReport>"),
    };
    const QByteArray bytes = Xml(*report);
    // The last line also ends with CR LF, which the join alone would not add.
    EXPECT_EQ(Win1252::Decode(bytes), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_FALSE(report->IsXmlWriting());
    EXPECT_EQ(static_cast<quint8>(Save(*report).at(0)), 25);  // the next save is binary again

    const std::vector<Element> elements = Parse(bytes);
    // Four start elements: the report, two pages and the memo. The check is fatal because the next
    // line indexes the list.
    ASSERT_EQ(elements.size(), 4u);
    // The reader has turned the references back into real CR LF pairs, so the script splits into
    // its original lines.
    const QStringList lines = elements[0].value("ScriptText.text").split(QStringLiteral("\r\n"));
    // A one-line object script becomes eight lines.
    const qsizetype at = lines.indexOf(QStringLiteral("procedure Memo1OnBeforePrint(Sender: TfrComponent);"));
    // A procedure that is not found gives -1, and the slice below would then compare the wrong
    // lines.
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.mid(at, 8),
              (QStringList{QStringLiteral("procedure Memo1OnBeforePrint(Sender: TfrComponent);"),
                           QStringLiteral("begin"), QStringLiteral("  with Memo1, Engine do"),
                           QStringLiteral("  begin"), QStringLiteral("Memo1.Visible := False"),
                           QStringLiteral("  end"), QStringLiteral("end;"), QString()}));
}

TEST_F(XmlTemplateTest, ObjectsOfAReportPage)
{
    ComponentWorld world;
    TfrReport r(&world.form);
    frActiveReport = &r;
    TfrPage* page = r.Pages.Add();
    // Margins are held in units of which 36 make 10 mm, so this must appear as LeftMargin 10. The
    // same 36 is subtracted unconverted from the objects' Left.
    page->LeftMargin = 36;
    page->Columns = 2;
    page->PrintToPrevPage = true;
    auto* pageBand = new TfrBandView;
    pageBand->Name = QStringLiteral("Band1");
    pageBand->SetBandType(frbtPage);
    auto* data = new TfrBandView;
    data->Name = QStringLiteral("MasterData1");
    data->SetBandType(frbtMasterData);
    // FormatText has a different meaning for each band type: on master data it is written as
    // DataSet, on the group header below as Condition.
    data->FormatText = QStringLiteral("frd\"Alunni\"");
    // Flags are assigned as a whole, so those not named are off. The band attributes are written
    // only where they differ from the default: the new-page flag gives StartNewPage, the missing
    // first-page flag gives PrintOnFirstPage False, and the last-page flag gives nothing.
    data->Flags = flBandNewPageAfter | flBandOnLastPage;
    data->Visible = false;
    data->SetBounds(0, 100, 700, 40);
    auto* group = new TfrBandView;
    group->Name = QStringLiteral("GroupHeader1");
    group->SetBandType(frbtGroupHeader);
    group->FormatText = QStringLiteral("[Classe] < 3");
    auto* memo = new TfrMemoView;
    memo->Name = QStringLiteral("Memo1");
    memo->SetBounds(50, 104, 200, 18);
    // Assigning the flags also clears the ones a new memo starts with: WordWrap turns False and
    // StretchMode disappears, although the untouched memo of the small report has smMaxHeight.
    memo->Flags = flTextOnly | flHideZeros;
    // One field feeds three attributes: HAlign, VAlign and Rotation.
    memo->Alignment = frtaRight | frtaDown | frtaVertical;
    memo->Font.Style = fsItalic | fsStrikeOut;
    memo->FrameTyp = frftLeft | frftBottom;
    memo->FrameWidth = 1.5f;
    memo->BandAlign = baRest;
    memo->Restrictions = frrfDontEditScript | frrfDontDelete;
    auto* picture = new TfrPictureView;
    picture->Name = QStringLiteral("Picture1");
    picture->Picture.SetData(frikBitmap, Hex("424D 0102"));
    // The reference is cut at its last dot: dmData.cdsYears becomes DataSet and sName becomes
    // DataField.
    picture->Memo = QStringList{QStringLiteral("dmData.cdsYears.sName")};
    // With only the centre flag set, the picture must say Stretched and KeepAspectRatio are False.
    // The band leaves Stretched out when it is off, so what counts as default depends on the
    // class.
    picture->Flags = flPictCenter;
    auto* sub = new TfrSubReportView;
    sub->Name = QStringLiteral("SubReport1");
    // Page indexes start at 0, so 1 is written as Page2. This report has a single page, so the
    // name is made from the number and not looked up.
    sub->SubPage = 1;
    auto* line = new TfrLineView;
    line->Name = QStringLiteral("Line1");
    line->Flags = 0;
    // The order of adding is the order of the elements, on which the indexes below rely.
    for (TfrView* v : std::initializer_list<TfrView*>{pageBand, data, group, memo, picture, sub, line})
        page->Add(v);

    const QByteArray bytes = Xml(r);
    const QString text = Win1252::Decode(bytes);
    EXPECT_FALSE(text.contains(QStringLiteral("Band1")));  // a type without an element: nothing, no "/>"
    // The page tag stays open because objects follow, and the first of them comes directly on the
    // next line: the skipped band leaves no blank line behind.
    EXPECT_TRUE(text.contains(QStringLiteral("ColumnWidth=\"0\" PrintOnPreviousPage=\"True\">\r\n<TfrMasterData ")));

    const std::vector<Element> elements = Parse(bytes);
    QStringList names;
    for (const Element& e : elements)
        names.append(e.name);
    // Seven views were added but only six object elements appear, since the page band has none.
    // The numbered checks below depend on this exact order.
    EXPECT_EQ(names, (QStringList{QStringLiteral("TfrReport"), QStringLiteral("TfrReportPage"),
                                  QStringLiteral("TfrMasterData"), QStringLiteral("TfrGroupHeader"),
                                  QStringLiteral("TfrMemoView"), QStringLiteral("TfrPictureView"),
                                  QStringLiteral("TfrSubReportView"), QStringLiteral("TfrLineView")}));
    const Element& pageElement = elements[1];
    EXPECT_EQ(pageElement.value("LeftMargin"), QStringLiteral("10"));
    EXPECT_EQ(pageElement.value("Columns"), QStringLiteral("2"));

    const Element& band = elements[2];
    EXPECT_EQ(band.value("Left"), QStringLiteral("-36"));  // relative to the printable area
    EXPECT_EQ(band.value("DataSet"), QStringLiteral("frd\"Alunni\""));
    EXPECT_EQ(band.value("Visible"), QStringLiteral("False"));
    EXPECT_EQ(band.value("StartNewPage"), QStringLiteral("True"));
    EXPECT_EQ(band.value("PrintOnFirstPage"), QStringLiteral("False"));
    EXPECT_FALSE(band.has("PrintOnLastPage"));
    EXPECT_FALSE(band.has("Stretched"));
    // The sign is escaped in the file and comes back from the reader as typed.
    EXPECT_EQ(elements[3].value("Condition"), QStringLiteral("[Classe] < 3"));

    const Element& m = elements[4];
    // 50 less the left margin of 36. The writer shifts the object itself for this, hence the check
    // that the memo has its old position again.
    EXPECT_EQ(m.value("Left"), QStringLiteral("14"));
    EXPECT_EQ(memo->Left, 50);  // restored after writing
    EXPECT_EQ(m.value("Frame.Typ"), QStringLiteral("9"));  // left 1 + bottom 8
    EXPECT_EQ(m.value("Frame.Width"), QStringLiteral("1,5"));
    EXPECT_EQ(m.value("Align"), QStringLiteral("4"));
    EXPECT_EQ(m.value("Restrictions"), QStringLiteral("9"));
    EXPECT_FALSE(m.has("StretchMode"));
    EXPECT_EQ(m.value("WordWrap"), QStringLiteral("False"));
    EXPECT_EQ(m.value("AllowExpressions"), QStringLiteral("False"));
    EXPECT_EQ(m.value("HideZeros"), QStringLiteral("True"));
    EXPECT_FALSE(m.has("SuppressRepeated"));
    EXPECT_EQ(m.value("Font.Style"), QStringLiteral("10"));  // italic 2 + strike-out 8
    EXPECT_EQ(m.value("HAlign"), QStringLiteral("1"));
    EXPECT_EQ(m.value("VAlign"), QStringLiteral("2"));
    EXPECT_EQ(m.value("Rotation"), QStringLiteral("90"));
    // An object without a script must not name a procedure that the script text does not contain.
    EXPECT_FALSE(m.has("OnBeforePrint"));

    const Element& p = elements[5];
    EXPECT_EQ(p.value("Picture.Propdata"), QStringLiteral("424D0102"));
    EXPECT_EQ(p.value("DataSet"), QStringLiteral("dmData.cdsYears"));
    EXPECT_EQ(p.value("DataField"), QStringLiteral("sName"));
    EXPECT_EQ(p.value("Stretched"), QStringLiteral("False"));
    EXPECT_EQ(p.value("Center"), QStringLiteral("True"));
    EXPECT_EQ(p.value("KeepAspectRatio"), QStringLiteral("False"));
    EXPECT_EQ(elements[6].value("Page"), QStringLiteral("Page2"));
    EXPECT_EQ(elements[7].value("Stretched"), QStringLiteral("False"));
    EXPECT_EQ(elements[7].value("Color"), QStringLiteral("16777215"));
}

TEST_F(XmlTemplateTest, PropertyDataOfTheDictionary)
{
    // Three entries that differ in their value: empty, short, and 300 characters long, which is
    // more than the 255 a single length byte can count. They must be written in the order they
    // were set.
    report->Dictionary->VariableEntries.SetVariable(QStringLiteral(" Cat"), QString());
    report->Dictionary->VariableEntries.SetVariable(QStringLiteral("Var"), QStringLiteral("1+2"));
    report->Dictionary->VariableEntries.SetVariable(QStringLiteral("Lunga"), QString(300, u'x'));
    const std::vector<Element> elements = Parse(Xml(*report));
    ASSERT_FALSE(elements.empty());
    const QByteArray expected = Bytes()
                                    .hex("08 4461746173657473 0E 00 09 5661726961626C6573 0E")
                                    .hex("01 04 4E616D65 06 04 20436174 05 56616C7565 06 00 00")
                                    .hex("01 04 4E616D65 06 03 566172 05 56616C7565 06 03 312B32 00")
                                    .hex("01 04 4E616D65 06 05 4C756E6761 05 56616C7565 0C 2C010000")
                                    .raw(QByteArray(300, 'x'))
                                    .hex("00 00");
    // The property data stands in the attribute as upper-case hex digits without blanks.
    EXPECT_EQ(elements[0].value("Propdata"), QString::fromLatin1(expected.toHex().toUpper()));
}

TEST_F(XmlTemplateTest, EveryTextSurvivesAnXmlReader)
{
    // Mixes markup characters, letters inside the code page, one outside it, and a tab. A raw tab
    // in an attribute would be read as a blank, so the comparison only holds if it was written as
    // a reference.
    const QString awkward = QStringLiteral("Rossi & Bianchi \"3ª B\" <è> Ω\tfine");
    frActiveReport = report;
    TfrPage* page = report->Pages.Add();
    // A dialog page is needed here, because the element of a report page has no Caption.
    page->PageType = 1;
    page->Caption = awkward;
    auto* memo = new TfrMemoView;
    memo->Name = QStringLiteral("Memo1");
    memo->Memo = QStringList{awkward, QStringLiteral("seconda riga")};
    memo->Tag = awkward;
    memo->HighlightCondition = QStringLiteral("Value < 6 & Value > 0");
    page->Add(memo);
    report->ReportName = awkward;
    report->ReportComment = QStringLiteral("Commento\r\ncon due righe");
    // The à (0xE0) becomes 0xD6 when lowered by ten, so the result still holds a letter outside
    // ASCII that has to pass through the code page.
    report->ReportPassword = QStringLiteral("pàss&\"w0rd");
    // No check reads this entry back; it makes sure that such a name and value leave the document
    // readable.
    report->Dictionary->VariableEntries.SetVariable(QStringLiteral("Città"), awkward);

    const QByteArray bytes = Xml(*report);
    const std::vector<Element> elements = Parse(bytes);
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].value("ReportOptions.Name"), awkward);
    EXPECT_EQ(elements[0].value("ReportOptions.Description.text"), QStringLiteral("Commento\r\ncon due righe"));
    // Lowered by ten: "0" becomes "&" and goes through the escape like any other character; "&" and the quote
    // fall below the blank, where XML carries nothing.
    EXPECT_EQ(elements[0].value("ReportOptions.Password"), Win1252::Decode(QByteArray("f\xD6iim&hZ")));
    EXPECT_EQ(elements[1].value("Caption"), awkward);
    EXPECT_EQ(elements[2].value("Memo.text"), awkward + QStringLiteral("\r\nseconda riga"));
    EXPECT_EQ(elements[2].value("TagStr"), awkward);
    EXPECT_EQ(elements[2].value("Highlight.Condition"), QStringLiteral("Value < 6 & Value > 0"));

    // The declaration names the code page, so a reader given the bytes decodes the accented letters itself.
    QXmlStreamReader direct(bytes);
    while (!direct.atEnd())
        direct.readNext();
    EXPECT_FALSE(direct.hasError()) << direct.errorString().toStdString();
}

TEST_F(XmlTemplateTest, AFailedWriteKeepsTheOldFileAndClearsTheFlag)
{
    QTemporaryDir dir;
    // The temporary name beside a file of 250 characters is too long for the file system.
    const QString stem = dir.filePath(QString(246, u'v'));
    {
        // The inner block closes this file before the save, so its content is on disk by then.
        QFile old(stem + QStringLiteral(".fr3"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("vecchio");
    }
    // The stem of 246 characters plus the extension makes 250, a name that can still be created,
    // so only the longer temporary name fails.
    EXPECT_THROW(report->SaveTemplateAsXml(stem + QStringLiteral(".frf")), EFCreateError);
    // The flag has to be reset on the way out of the exception as well, not just after a completed
    // write.
    EXPECT_FALSE(report->IsXmlWriting());
    QFile old(stem + QStringLiteral(".fr3"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The new text goes to the temporary file first, so a failure there must leave the existing
    // template untouched.
    EXPECT_EQ(old.readAll(), QByteArray("vecchio"));
}

}  // namespace
