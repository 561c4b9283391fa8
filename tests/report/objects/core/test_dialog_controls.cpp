// The nine dialog controls without windows: their records and XML attributes per class, the combo box's older
// style numbering, the lookup text, the button's modal result, the script properties and list methods, the font
// editor over a selection and scripts run on clicks only while a report runs.
#include "ObjectsFixture.h"

#include "platform/Variant.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"
#include "report/objects/core/FR_DCtrl.h"
#include "tests/report/engine/core/TemplateFixtures.h"

#include <functional>
#include <memory>

namespace {

// Checks dialog controls as plain objects, with no window behind them. Controls are mostly made by
// class name through the factory, filled, then written as a binary record or as XML and compared
// with expected bytes or text. One table of class cases drives both formats, so a change to a
// class's stored fields shows up in each. Other tests reach the same fields through script
// properties, list methods and clicks. This stub designer counts change notifications for the font
// editor test, while global hooks and the active report are put back by the tests that set them.
class SelectionDesigner : public TfrReportDesigner {
public:
    SelectionDesigner() : TfrReportDesigner(true) {}
    int before = 0, after = 0;
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    void BeforeChange() override { ++before; }
    void AfterChange() override { ++after; }
    void RedrawPage() override {}
    void SelectObject(const QString&) override {}
    QString InsertDBField() override { return {}; }
    QString InsertExpression() override { return {}; }
    int ShowModal() override { return 1; }
};

// Gives the caller ownership of a control made by the factory. An object that is not a dialog
// control is freed and null comes back, so a wrong class name appears as an empty pointer.
std::unique_ptr<TfrStdControl> Make(const QString& className)
{
    TfrView* view = frCreateObjectByType(gtAddIn, className);
    auto* control = dynamic_cast<TfrStdControl*>(view);
    if (!control)
        delete view;
    return std::unique_ptr<TfrStdControl>(control);
}

// Goes through the virtual call and so yields the complete record. Tests that want just the
// leading object part call TfrView::SaveToStream explicitly.
QByteArray DialogControlsRecord(TfrView& v)
{
    return Written([&](QIODevice& s) { v.SaveToStream(s); });
}

// The XML template text is Windows-1252 (the same as Latin-1 for the letters used here).
QString Xml(TfrView& v)
{
    // Latin-1 turns each byte into one character, so a stored ec byte becomes ì and can be
    // compared with the expected text.
    return QString::fromLatin1(Written([&](QIODevice& s) { v.SaveToXml(s); }));
}

class ControlsTest : public ObjectsTest {};

struct ClassCase {
    const char* className;
    // Gets the base type and casts it down without a check, so the class in className must match
    // the cast inside.
    std::function<void(TfrStdControl&)> fill;
    // Written as hex in storage order, which need not be the order of the XML attributes.
    const char* ownHex;  // the record after the control's common part
    const char* xml;     // the class's own attributes
};

// Strings in these records have a two-byte little-endian length, the characters and a closing
// byte. A list starts with a two-byte count: the list box with x and y gives 0200, then 0100 78 0d
// and 0100 79 00, the last string closed by zero. A class may appear more than once to cover
// defaults or extreme values.
const ClassCase kClasses[] = {
    {"TfrLabelControl",
     [](TfrStdControl& c) {
         // Reads as alignment 02, AutoSize 00, the caption with length 0600 and a closing zero,
         // then WordWrap 01.
         auto& l = static_cast<TfrLabelControl&>(c);
         l.Alignment = 2, l.AutoSize = false, l.Caption = QStringLiteral("Classe"), l.WordWrap = true;
     },
     "02" "00" "0600436c6173736500" "01", R"( Alignment="2" AutoSize="0" Caption="Classe" WordWrap="1")"},
    {"TfrEditControl",
     [](TfrStdControl& c) {
         // The less-than sign is stored raw as 3c in the record but must be escaped as &#60; in
         // the attribute.
         auto& e = static_cast<TfrEditControl&>(c);
         e.Text = QStringLiteral("a<b"), e.ReadOnly = true;
     },
     "0300613c6200" "01", R"( Text="a&#60;b" ReadOnly="1")"},
    {"TfrMemoControl",
     [](TfrStdControl& c) {
         // Lines are stored as one text with CR LF after each line, the last included: a and b
         // give 1 + 2 + 1 + 2 = 6 characters, hence the length 0600.
         auto& m = static_cast<TfrMemoControl&>(c);
         m.Lines = QStringList{"a", "b"}, m.ReadOnly = true;
     },
     "0600610d0a620d0a00" "01", R"( Lines.Text="a&#13;&#10;b&#13;&#10;" ReadOnly="1")"},
    {"TfrMemoControl", [](TfrStdControl& c) { static_cast<TfrMemoControl&>(c).Lines.clear(); }, "0000" "00" "00",
     R"( Lines.Text="" ReadOnly="0")"},
    {"TfrButtonControl",
     [](TfrStdControl& c) {
         auto& b = static_cast<TfrButtonControl&>(c);
         b.Caption = QStringLiteral("OK");
         // The modal result takes two bytes, low byte first, so 1 is 0100 and the -1 of a later
         // row is ffff.
         b.SetModalResult(1);
     },
     "02004f4b00" "0100", R"( Caption="OK" ModalResult="1")"},
    {"TfrCheckBoxControl",
     [](TfrStdControl& c) {
         // The record puts alignment and checked before the caption, while the XML starts with the
         // caption. The accented letter takes one byte, so Sì has length 2.
         auto& b = static_cast<TfrCheckBoxControl&>(c);
         b.Alignment = 0, b.Checked = true, b.Caption = QStringLiteral("Sì");
     },
     "00" "01" "020053ec00", R"( Caption="Sì" Alignment="0" Checked="1")"},
    {"TfrRadioButtonControl",
     [](TfrStdControl& c) { static_cast<TfrCheckBoxControl&>(c).Caption = QStringLiteral("No"); },
     "01" "00" "02004e6f00", R"( Caption="No" Alignment="1" Checked="0")"},
    {"TfrRadioButtonControl",
     [](TfrStdControl& c) {
         // The caption is left alone here, so the row also fixes the default text RadioButton, 11
         // characters or 0b in hex.
         auto& b = static_cast<TfrCheckBoxControl&>(c);
         b.Alignment = 0, b.Checked = true;
     },
     "00" "01" "0b00526164696f427574746f6e00", R"( Caption="RadioButton" Alignment="0" Checked="1")"},
    {"TfrListBoxControl",
     [](TfrStdControl& c) { static_cast<TfrListBoxControl&>(c).Items = QStringList{"x", "y"}; },
     "0200" "0100780d" "01007900", R"( Items.Text="x&#13;&#10;y&#13;&#10;")"},
    {"TfrComboBoxControl",
     [](TfrStdControl& c) {
         // One item, x, and then the style as a single byte; csLookup is 3.
         auto& b = static_cast<TfrComboBoxControl&>(c);
         b.Items = QStringList{"x"}, b.Style = csLookup;
     },
     "0100" "01007800" "03", R"( Items.Text="x&#13;&#10;" Style="3")"},
    {"TfrDateEditControl", [](TfrStdControl& c) { static_cast<TfrDateEditControl&>(c).DateFormat = 1; }, "01",
     R"( DateFormat="1")"},
    // Values out of the script's ranges are kept as they are.
    {"TfrButtonControl", [](TfrStdControl& c) { static_cast<TfrButtonControl&>(c).SetModalResult(-1); },
     "0600427574746f6e00" "ffff", R"( Caption="Button" ModalResult="-1")"},
    {"TfrLabelControl",
     [](TfrStdControl& c) {
         // Alignment is one byte and 200 is kept as c8 without clamping. The empty caption still
         // takes three bytes: a zero length and the closing zero.
         auto& l = static_cast<TfrLabelControl&>(c);
         l.Alignment = 200, l.Caption.clear();
     },
     "c8" "01" "000000" "00", R"( Alignment="200" AutoSize="1" Caption="" WordWrap="0")"},
};

// Builds the expected record from its parts, then loads the real one into a fresh control and
// saves that again. The second save compares the stored fields without naming them, so the test
// serves all classes alike.
TEST_F(ControlsTest, RecordsPerClassReadBackByteForByte)
{
    for (const ClassCase& c : kClasses) {
        // Names the class in a failure message, since all the rows share the same checks.
        SCOPED_TRACE(c.className);
        auto control = Make(QString::fromLatin1(c.className));
        ASSERT_TRUE(control);
        control->Name = QStringLiteral("C1");
        control->Color = clYellow;
        control->Enabled = false;
        control->Font.Style = fsBold;
        c.fill(*control);
        // The full record is written before the bare object part below, so that any version number
        // the save puts on the control is the same in both.
        const QByteArray record = DialogControlsRecord(*control);
        // The object's record, colour, enabled byte and font, then the class's own data.
        const QByteArray object = Written([&](QIODevice& s) { control->TfrView::SaveToStream(s); });
        const QByteArray font = Written([&](QIODevice& s) { frWriteStreamFont(s, control->Font); });
        // The colour is a 32-bit little-endian number: yellow, 65535, becomes ffff0000. The 00
        // after it is the cleared enabled flag.
        const QByteArray expected = object + QByteArray::fromHex("ffff0000" "00") + font + QByteArray::fromHex(c.ownHex);
        EXPECT_EQ(record.toHex().toStdString(), expected.toHex().toStdString());
        auto back = Make(QString::fromLatin1(c.className));
        ReadBuffer buffer(record);
        back->LoadFromStream(*buffer);
        // The reader must stop exactly at the end; leftover bytes would shift whatever follows the
        // control in a template.
        EXPECT_EQ((*buffer).pos(), record.size());
        EXPECT_EQ(DialogControlsRecord(*back).toHex(), record.toHex());
    }
}

// Looks at the part shared by the controls in both formats. The order differs: the record has
// colour, enabled and font, whereas the XML has the font first, then colour and enabled.
TEST_F(ControlsTest, CommonPartHoldsColourEnabledAndFont)
{
    TfrEditControl edit;
    edit.Name = QStringLiteral("Edit1");
    edit.Color = clYellow;
    edit.Enabled = false;
    edit.Font.Style = fsBold;
    const QByteArray common = Written([&](QIODevice& s) { edit.TfrView::SaveToStream(s); });
    const QByteArray font = Written([&](QIODevice& s) { frWriteStreamFont(s, edit.Font); });
    // Takes 4 bytes of colour, 1 of enabled and then the font, leaving out the edit control's own
    // text and read-only flag.
    EXPECT_EQ(DialogControlsRecord(edit).mid(common.size(), 5 + font.size()).toHex(),
              (QByteArray::fromHex("ffff0000" "00") + font).toHex());
    const QString xml = Xml(edit);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<TfrEditControl Name=\"Edit1\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral(
        R"( Font.Name="MS Sans Serif" Font.Height="-11" Font.Color="0" Font.Style="1" Color="65535" Enabled="False")")))
        << xml.toStdString();
}

// Uses the same table as the record test but leaves the common fields at their defaults, so the
// controls stay enabled.
TEST_F(ControlsTest, XmlAttributesPerClass)
{
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.className);
        auto control = Make(QString::fromLatin1(c.className));
        c.fill(*control);
        const QString xml = Xml(*control);
        // The own attributes follow the common ones, which end with the colour while the control is enabled.
        const QString color = QStringLiteral(" Color=\"%1\"").arg(static_cast<qint32>(control->Color));
        // Matching the end of the text also shows that no other attribute follows the class's own
        // and that the element is still open at this point.
        EXPECT_TRUE(xml.endsWith(color + QString::fromUtf8(c.xml))) << xml.toUtf8().toStdString();
        // The attribute appears just for a disabled control; the common-part test above has the
        // case where it is written as False.
        EXPECT_FALSE(xml.contains(QStringLiteral("Enabled=")));
    }
}

// Builds older records by patching the version bytes of a current one. A stored 1 is taken as it
// is from version 2.1, but becomes 2 when read from 1.5 or 2.0. A 1.0 record holds no style byte,
// so the style stays 0.
TEST_F(ControlsTest, ComboStyleByteFollowsTheRecordsVersion)
{
    TfrComboBoxControl source;
    source.Name = QStringLiteral("Cb");
    source.Items = QStringList{QStringLiteral("a")};
    source.Style = 1;
    const QByteArray record = DialogControlsRecord(source);
    EXPECT_EQ(source.SubVersionMinor, 1);
    // The name is stored first: a two-byte length, the two letters and a closing zero. The major
    // version is therefore at offset 5 and the minor at 6; a longer name would move both.
    const qsizetype versionAt = 2 + 2 + 1;  // after the name "Cb"
    // Records before 2.0 have no band-alignment byte at the end of the common part.
    const qsizetype alignAt = Written([&](QIODevice& s) { source.TfrView::SaveToStream(s); }).size() - 1;
    const struct {
        int major, minor;
        int style;
        bool styleRead;
    } cases[] = {{1, 5, 2, true}, {2, 0, 2, true}, {2, 1, 1, true}, {1, 0, 0, false}};
    for (const auto& c : cases) {
        QByteArray bytes = record;
        bytes[versionAt] = static_cast<char>(c.major);
        bytes[versionAt + 1] = static_cast<char>(c.minor);
        // Removing the byte shifts what comes after it, so the version bytes, which lie before it,
        // keep their offsets.
        if (c.major < 2)
            bytes.remove(alignAt, 1);
        // The style is the last byte of the whole record, so dropping one byte from the end is
        // enough.
        if (!c.styleRead)
            bytes.chop(1);
        TfrComboBoxControl combo;
        ReadBuffer buffer(bytes);
        combo.LoadFromStream(*buffer);
        EXPECT_EQ(combo.Style, c.style) << c.major << "." << c.minor;
        EXPECT_EQ((*buffer).pos(), bytes.size());
    }
    // A stored style 0 stays 0 in the older numbering.
    QByteArray zero = record;
    zero[versionAt + 1] = 0;
    // Overwrites the style byte itself; with the minor version set to 0 the older numbering
    // applies, and it must not turn 0 into another style.
    zero.back() = 0;
    TfrComboBoxControl combo;
    ReadBuffer buffer(zero);
    combo.LoadFromStream(*buffer);
    EXPECT_EQ(combo.Style, csDropDown);
}

// In lookup style the text is what follows the first semicolon, with the leading space removed:
// Roma; 12 gives 12 and A;B;C gives B;C. An item without a semicolon is given whole, and an index
// of -1 gives an empty text. The other styles return the full item.
TEST_F(ControlsTest, ComboTextInEachStyle)
{
    TfrComboBoxControl combo;
    combo.Items = QStringList{QStringLiteral("Roma; 12"), QStringLiteral("Milano"), QStringLiteral("A;B;C")};
    const struct {
        int style;
        int index;
        const char* text;
    } cases[] = {{csLookup, 0, "12"},        {csLookup, 1, "Milano"},    {csLookup, 2, "B;C"},
                 {csDropDownList, 0, "Roma; 12"}, {csDropDown, 1, "Milano"}, {csLookup, -1, ""}};
    for (const auto& c : cases) {
        // One combo box serves all rows, so the style is set before the index in each of them.
        combo.SetProperty(QStringLiteral("Style"), c.style);
        combo.SetProperty(QStringLiteral("ItemIndex"), c.index);
        EXPECT_EQ(combo.GetProperty(QStringLiteral("TEXT")).toString(), QString::fromUtf8(c.text))
            << c.style << " " << c.index;
    }
    // The counterpart of the lookup text: the part before the semicolon, which is what is shown
    // for the item.
    EXPECT_EQ(TfrComboBoxControl::LookupCaption(QStringLiteral("Roma; 12")), QStringLiteral("Roma"));
    // What the user typed in a drop-down combo.
    combo.SetProperty(QStringLiteral("Style"), int(csDropDown));
    // The index is still -1 from the last row, so Napoli can come from the typed text alone, not
    // from the list.
    combo.EditText = QStringLiteral("Napoli");
    EXPECT_EQ(combo.GetProperty(QStringLiteral("Text")).toString(), QStringLiteral("Napoli"));
}

// Result 2 makes the button the cancel button and 1 the default one. The rows run on the same
// button, so each also shows that the flag set by the row before is cleared again.
TEST_F(ControlsTest, ModalResultMakesTheButtonDefaultOrCancel)
{
    TfrButtonControl button;
    const struct {
        int result;
        bool isDefault, isCancel;
    } cases[] = {{2, false, true}, {1, true, false}, {0, false, false}};
    for (const auto& c : cases) {
        button.SetProperty(QStringLiteral("ModalResult"), c.result);
        EXPECT_EQ(button.GetProperty(QStringLiteral("DEFAULT")).toBool(), c.isDefault) << c.result;
        EXPECT_EQ(button.GetProperty(QStringLiteral("CANCEL")).toBool(), c.isCancel) << c.result;
        EXPECT_EQ(button.GetProperty(QStringLiteral("MODALRESULT")).toInt(), c.result);
    }
    // Loading the result sets them too.
    button.SetModalResult(2);
    // The button's own data holds its caption and modal result but neither flag, so loading has to
    // work both out from the result.
    const QByteArray bytes = DialogControlsRecord(button);
    TfrButtonControl back;
    ReadBuffer buffer(bytes);
    back.LoadFromStream(*buffer);
    EXPECT_TRUE(back.Cancel);
    EXPECT_FALSE(back.Default);
}

// Sets each property by name and reads it back. Some reads differ on purpose: a memo's text gains
// a final line break, the counts ignore being set, and a date loses its time, 45366.75 becoming
// 45366. An ItemIndex of 3 on an empty combo box is kept, not clamped.
TEST_F(ControlsTest, ScriptPropertiesOfEachClass)
{
    const struct {
        const char* className;
        const char* name;
        QVariant value;
        QVariant read;  // what reading the same name gives
    } cases[] = {
        {"TfrLabelControl", "Caption", "Esito", "Esito"},
        {"TfrLabelControl", "ALIGNMENT", 2, 2},
        {"TfrLabelControl", "AutoSize", false, false},
        {"TfrLabelControl", "WordWrap", true, true},
        {"TfrEditControl", "Text", "Rossi", "Rossi"},
        {"TfrEditControl", "ReadOnly", true, true},
        {"TfrMemoControl", "Text", "uno\r\ndue", "uno\r\ndue\r\n"},
        {"TfrMemoControl", "ReadOnly", true, true},
        {"TfrButtonControl", "Caption", "Annulla", "Annulla"},
        {"TfrButtonControl", "Cancel", true, true},
        {"TfrButtonControl", "default", true, true},
        {"TfrCheckBoxControl", "Caption", "Sì", "Sì"},
        {"TfrComboBoxControl", "ItemIndex", 3, 3},
        {"TfrComboBoxControl", "Items.Count", 5, 0},
        {"TfrMemoControl", "Lines.Count", 5, 1},
        {"TfrCheckBoxControl", "Checked", true, true},
        {"TfrCheckBoxControl", "Alignment", 0, 0},
        {"TfrRadioButtonControl", "Caption", "Sì", "Sì"},
        {"TfrListBoxControl", "ItemIndex", 1, 1},
        {"TfrComboBoxControl", "Style", 2, 2},
        {"TfrDateEditControl", "DateFormat", 1, 1},
        {"TfrDateEditControl", "Date", 45366.75, VarFromDateTime(45366)},
        {"TfrEditControl", "Color", 255, 255},
        {"TfrEditControl", "Enabled", false, false},
        {"TfrEditControl", "Font.Name", "Courier New", "Courier New"},
        {"TfrEditControl", "Font.Size", 12, 12},
    };
    for (const auto& c : cases) {
        // A new control for each row, so no value can carry over from the property set before it.
        auto control = Make(QString::fromLatin1(c.className));
        control->SetProperty(QString::fromLatin1(c.name), c.value);
        const QVariant read = control->GetProperty(QString::fromLatin1(c.name));
        // Compares as text, so a difference in variant type alone does not fail a row.
        EXPECT_TRUE(VarToStr(read) == VarToStr(c.read)) << c.className << "." << c.name << " = "
                                                        << VarToStr(read).toStdString();
    }
    TfrMemoControl memo;
    memo.Lines = QStringList{"a", "b", "c"};
    EXPECT_EQ(memo.GetProperty(QStringLiteral("Lines.Count")).toInt(), 3);

    // A name of another class is not this one's: it reads as Null and setting it changes nothing.
    const struct {
        const char* className;
        const char* name;
    } foreign[] = {{"TfrEditControl", "CHECKED"},      {"TfrListBoxControl", "TEXT"},
                   {"TfrMemoControl", "ITEMS.COUNT"},  {"TfrDateEditControl", "CAPTION"},
                   {"TfrButtonControl", "ITEMINDEX"},  {"TfrLabelControl", "LINES.TEXT"},
                   {"TfrComboBoxControl", "ITEMS"},    {"TfrCheckBoxControl", "READONLY"}};
    for (const auto& c : foreign) {
        auto control = Make(QString::fromLatin1(c.className));
        // The saved bytes serve as a snapshot of the control; comparing them afterwards shows that
        // the foreign name did not reach any stored field.
        const QByteArray before = DialogControlsRecord(*control);
        control->SetProperty(QString::fromLatin1(c.name), 1);
        EXPECT_TRUE(VarIsNull(control->GetProperty(QString::fromLatin1(c.name)))) << c.className << "." << c.name;
        EXPECT_EQ(DialogControlsRecord(*control).toHex(), before.toHex()) << c.className << "." << c.name;
    }
}

// Runs the same add, find, delete and clear sequence on three classes. The arguments are script
// expressions passed as text, which is why the names carry single quotes inside the string.
TEST_F(ControlsTest, ListMethodsWorkOnItemsAndLines)
{
    TfrListBoxControl list;
    TfrComboBoxControl combo;
    TfrMemoControl memo;
    // A new memo already holds one line, as the Lines.Count row above shows, and that line would
    // throw off the exact comparisons below.
    memo.Lines.clear();
    const struct {
        TfrStdControl* control;
        const char* list;
        // Points at the control's own list, so the results are checked in the field and not
        // through another script call.
        QStringList* items;
    } cases[] = {{&list, "ITEMS", &list.Items}, {&combo, "ITEMS", &combo.Items}, {&memo, "LINES", &memo.Lines}};
    for (const auto& c : cases) {
        const QString prefix = QString::fromLatin1(c.list);
        c.control->CallMethod(prefix + QStringLiteral(".ADD"), QStringLiteral("'Roma'"), {}, {});
        c.control->CallMethod(prefix + QStringLiteral(".ADD"), QStringLiteral("'Pisa'"), {}, {});
        EXPECT_EQ(*c.items, (QStringList{"Roma", "Pisa"})) << c.list;
        // Positions count from zero: after Roma and Pisa are added, Pisa is at 1, and deleting 0
        // leaves it as the only item.
        EXPECT_EQ(c.control->CallMethod(prefix + QStringLiteral(".INDEXOF"), QStringLiteral("'Pisa'"), {}, {}).toInt(),
                  1);
        c.control->CallMethod(prefix + QStringLiteral(".DELETE"), QStringLiteral("0"), {}, {});
        EXPECT_EQ(*c.items, QStringList{QStringLiteral("Pisa")});
        c.control->CallMethod(prefix + QStringLiteral(".CLEAR"), {}, {}, {});
        EXPECT_TRUE(c.items->isEmpty());
    }
    EXPECT_EQ(list.GetProperty(QStringLiteral("ITEMS.COUNT")).toInt(), 0);
}

// These sizes and base names are what a newly made control starts with, before a designer or a
// template changes them.
TEST_F(ControlsTest, ConstantsAndDefaults)
{
    const struct {
        const char* className;
        const char* baseName;
        int width, height;
    } cases[] = {{"TfrEditControl", "Edit", 121, 21},         {"TfrMemoControl", "Memo", 185, 89},
                 {"TfrButtonControl", "Button", 75, 25},      {"TfrCheckBoxControl", "CheckBox", 97, 17},
                 {"TfrRadioButtonControl", "RadioButton", 113, 17}, {"TfrListBoxControl", "ListBox", 121, 97},
                 {"TfrComboBoxControl", "ComboBox", 145, 21}, {"TfrDateEditControl", "DateEdit", 145, 21},
                 {"TfrLabelControl", "Label", 32, 13}};
    for (const auto& c : cases) {
        auto control = Make(QString::fromLatin1(c.className));
        EXPECT_EQ(control->BaseName, QString::fromLatin1(c.baseName));
        EXPECT_EQ(QSize(control->Width, control->Height), QSize(c.width, c.height)) << c.className;
    }
    // IndexOf gives a negative number for an unknown name, so zero or more means the constant is
    // registered for scripts.
    for (const char* name : {"taCenter", "csLookup", "csDropDownList", "dfLong"})
        EXPECT_GE(frScriptConstants->IndexOf(QString::fromLatin1(name)), 0) << name;
    EXPECT_EQ(frScriptConstants->GetVariable(QStringLiteral("csLookup")).toInt(), 3);
    int controls = 0;
    for (const TfrAddInObjectInfo& info : frAddIns())
        controls += info.IsControl;
    EXPECT_EQ(controls, 9);
}

// Starts the editor on one control and expects the chosen font on the whole selection, apart from
// controls that may not be modified. The designer is told once before and once after, so the
// selection changes as a single step.
TEST_F(ControlsTest, FontEditorChangesEverySelectedControlThatMayBeModified)
{
    SelectionDesigner designer;
    TfrPage page;
    designer.Page = &page;
    frDesigner = &designer;
    auto* a = new TfrEditControl;
    auto* b = new TfrButtonControl;
    auto* c = new TfrLabelControl;
    auto* unselected = new TfrMemoControl;
    // The page takes the controls over, so they are not deleted here. The casts are needed because
    // the list mixes four classes.
    for (TfrStdControl* v : {static_cast<TfrStdControl*>(a), static_cast<TfrStdControl*>(b),
                             static_cast<TfrStdControl*>(c), static_cast<TfrStdControl*>(unselected)})
        page.Add(v);
    a->Selected = b->Selected = c->Selected = true;
    // Selected but locked: this control must keep its font while the other two selected ones
    // change.
    b->Restrictions = frrfDontModify;
    QString offered;
    // Stands in for the font dialog. It records the font it was offered, which has to be that of
    // the control whose editor was opened, and returns true to accept the new one.
    frDialogControlHooks.ChooseFont = [&](TFont& font) {
        offered = font.Name;
        font.Name = QStringLiteral("Times New Roman");
        font.Style = fsItalic;
        return true;
    };
    a->Font.Name = QStringLiteral("Verdana");
    a->ShowFontEditor();
    EXPECT_EQ(offered, QStringLiteral("Verdana"));
    EXPECT_EQ(a->Font.Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(c->Font.Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(c->Font.Style, fsItalic);
    EXPECT_EQ(b->Font.Name, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(unselected->Font.Name, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(designer.before, 1);
    EXPECT_EQ(designer.after, 1);

    // Cancelled: nothing changes, no undo step.
    frDialogControlHooks.ChooseFont = [](TFont& font) {
        // Changes the font and then declines, so the editor must offer a copy; working on the
        // control's own font would leave Arial behind.
        font.Name = QStringLiteral("Arial");
        return false;
    };
    a->ShowFontEditor();
    EXPECT_EQ(a->Font.Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(designer.before, 1);
    // The hooks and the designer pointer are global, while the designer is a local, so both are
    // reset before it goes out of scope.
    frDialogControlHooks = {};
    frDesigner = nullptr;
}

// The click does nothing in output mode 0 and runs the control's script in mode 1. The caption
// shows which happened: it stays Button after the first click and becomes Premuto after the
// second.
TEST_F(ControlsTest, ClickRunsTheScriptOnlyWhileAReportRuns)
{
    TfrReport report;
    TfrPage& page = *report.Pages.Add();
    page.PageType = 1;
    frActiveReport = &report;
    auto* button = new TfrButtonControl;
    // The script refers to the button by this name, so the two have to match. The same goes for
    // Edit1 below.
    button->Name = QStringLiteral("Button1");
    button->Script = QStringList{QStringLiteral("Button1.Caption := 'Premuto'")};
    auto* edit = new TfrEditControl;
    edit->Name = QStringLiteral("Edit1");
    page.Add(button);
    page.Add(edit);
    // The active page is set along with the active report before any click, and both stay in place
    // until the last script has run.
    frActivePage = &page;
    frOutputMode = 0;
    button->DoClick();
    EXPECT_EQ(button->Caption, QStringLiteral("Button"));
    frOutputMode = 1;
    button->DoClick();
    EXPECT_EQ(button->Caption, QStringLiteral("Premuto"));
    // A script moving a control: only the object without a live control.
    edit->Script = QStringList{QStringLiteral("Edit1.Left := 40")};
    edit->DoClick();
    EXPECT_EQ(edit->Left, 40);
    frOutputMode = 0;
    // Page and report are about to be destroyed with the test, so the global pointers to them are
    // cleared first.
    frActivePage = nullptr;
    frActiveReport = nullptr;
}

}  // namespace
