// Fields: typed conversions, edit and display texts, the events that replace them, valid characters.
#include "DataTestSupport.h"

#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DBError.h"
#include "platform/data/Field.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Checks how fields turn texts, numbers, dates and variants into stored values and back, and how
// they word them for display and editing. The fixture defines nine columns, creates the data set
// in memory and appends one record, so a test starts with Null fields in a pending record it can
// write to. Tests reach the fields by name through F, and only the blob test posts the record. The
// expected texts follow Italian conventions, a comma for decimals and a dot for thousands, so they
// depend on the format settings in force.
class FieldTest : public testing::Test {
protected:
    TClientDataSet ds;
    void SetUp() override
    {
        TFieldDefs& defs = ds.FieldDefs();
        defs.Add(QStringLiteral("iInt"), ftInteger);
        defs.Add(QStringLiteral("iSmall"), ftSmallint);
        defs.Add(QStringLiteral("rFloat"), ftFloat);
        // For BCD the size 2 is the number of decimals kept, not a text length; Precision is set
        // on the definition that Add returns.
        defs.Add(QStringLiteral("nBcd"), ftBCD, 2).Precision = 10;
        defs.Add(QStringLiteral("bFlag"), ftBoolean);
        defs.Add(QStringLiteral("dDay"), ftDate);
        defs.Add(QStringLiteral("sText"), ftString, 5);
        defs.Add(QStringLiteral("mMemo"), ftMemo);
        defs.Add(QStringLiteral("xBlob"), ftBlob);
        // The definitions must be complete here, because the data set is created from them.
        ds.CreateDataSet();
        ds.Append();
    }
    TField* F(const char* name) { return ds.FieldByName(QString::fromLatin1(name)); }
};

TEST_F(FieldTest, TextConversionsByKind)
{
    // The comma is the decimal sign, so rFloat takes "1,5" and refuses "1.5". 40000 is refused
    // because a 16-bit integer ends at 32767. The BCD value 2,675 must become 2,68; the double
    // nearest to it lies slightly below and would round to 2,67. -0,004 rounds to 0 and loses its
    // minus sign.
    struct Case {
        const char* field;
        const char* input;
        const char* asString;  // nullptr: the input is refused
    } cases[] = {
        {"iInt", "12", "12"},
        {"iInt", " -7 ", "-7"},
        {"iInt", "1,5", nullptr},
        {"iInt", "abc", nullptr},
        {"iSmall", "40000", nullptr},
        {"rFloat", "1,5", "1,5"},
        {"rFloat", "1.5", nullptr},
        {"nBcd", "3,14159", "3,14"},
        {"nBcd", "2,675", "2,68"},
        {"nBcd", "-0,004", "0"},
        {"nBcd", "x", nullptr},
        {"bFlag", "t", "True"},
        {"bFlag", "FALSE", "False"},
        {"bFlag", "forse", nullptr},
        {"dDay", "15/09/2023", "15/09/2023"},
        {"dDay", "31/02/2023", nullptr},
        {"sText", "abcdefg", "abcde"},
        {"mMemo", "una\r\nnota lunga", "una\r\nnota lunga"},
    };
    for (const Case& c : cases) {
        TField* f = F(c.field);
        // Without this, a value left by an earlier case of the same field would make the IsNull
        // check after a refusal fail.
        f->Clear();
        if (c.asString) {
            f->SetAsString(QString::fromLatin1(c.input));
            EXPECT_EQ(f->AsString(), QString::fromLatin1(c.asString)) << c.field << " " << c.input;
        } else {
            // Only the base class is asked for, so the table does not fix which kind of error a
            // refusal raises.
            EXPECT_THROW(f->SetAsString(QString::fromLatin1(c.input)), Exception) << c.field << " " << c.input;
            EXPECT_TRUE(f->IsNull()) << c.field << " " << c.input;
        }
    }
    // Empty text: Null for numbers and dates, an empty text for strings.
    F("iInt")->SetAsString(QString());
    EXPECT_TRUE(F("iInt")->IsNull());
    F("sText")->SetAsString(QString());
    EXPECT_FALSE(F("sText")->IsNull());
    F("sText")->Clear();
    EXPECT_TRUE(F("sText")->IsNull());
}

TEST_F(FieldTest, TypedValuesAndVariants)
{
    F("iSmall")->SetAsInteger(300);
    EXPECT_DOUBLE_EQ(F("iSmall")->AsFloat(), 300.0);
    // -40000 is below the 16-bit minimum of -32768; the refusal must leave the stored 300 alone.
    EXPECT_THROW(F("iSmall")->SetAsInteger(-40000), EDatabaseError);
    EXPECT_EQ(F("iSmall")->AsInteger(), 300);
    F("iInt")->SetAsFloat(2.5);  // rounded as the class library rounds: halves to even
    EXPECT_EQ(F("iInt")->AsInteger(), 2);
    // Currency counts ten-thousandths: 123455 goes in, two decimals are kept, and 123500 comes
    // back.
    F("nBcd")->SetAsCurrency(Currency{123455});  // 12,3455 to two decimals
    EXPECT_EQ(F("nBcd")->AsString(), QStringLiteral("12,35"));
    EXPECT_EQ(F("nBcd")->AsCurrency().scaled, 123500);
    EXPECT_EQ(VarType(F("nBcd")->AsVariant()), varCurrency);
    // The 0.75 is a fraction of a day, 18:00.
    F("dDay")->SetAsVariant(VarFromDateTime(EncodeDate(2024, 1, 31) + 0.75));
    EXPECT_EQ(F("dDay")->AsDateTime(), EncodeDate(2024, 1, 31));  // a date keeps no time
    EXPECT_EQ(VarType(F("dDay")->AsVariant()), varDate);
    F("bFlag")->SetAsVariant(true);
    EXPECT_EQ(F("bFlag")->AsInteger(), 1);
    F("rFloat")->SetAsVariant(QStringLiteral("2,25"));
    EXPECT_DOUBLE_EQ(F("rFloat")->AsFloat(), 2.25);
    // A Null variant clears the field. AsFloat then gives 0.0, so only IsNull or the variant tells
    // Null from a real zero.
    F("rFloat")->SetAsVariant(VarNull());
    EXPECT_TRUE(F("rFloat")->IsNull());
    EXPECT_TRUE(VarIsNull(F("rFloat")->AsVariant()));
    EXPECT_EQ(F("rFloat")->AsFloat(), 0.0);
    F("sText")->SetAsString(QStringLiteral("12"));
    EXPECT_EQ(F("sText")->AsInteger(), 12);
    // A text field takes any text; the conversion fails only when the number is read.
    F("sText")->SetAsString(QStringLiteral("dodici"));
    EXPECT_THROW(F("sText")->AsInteger(), EConvertError);
    EXPECT_THROW(F("xBlob")->AsDateTime(), EDatabaseError);
}

TEST_F(FieldTest, DisplayAndEditTexts)
{
    // The cast is unchecked and holds only because iInt was defined as ftInteger; the same goes
    // for the casts below.
    auto* i = static_cast<TIntegerField*>(F("iInt"));
    i->SetAsInteger(12);
    i->DisplayFormat = QStringLiteral("0000");
    EXPECT_EQ(i->DisplayText(), QStringLiteral("0012"));
    EXPECT_EQ(i->Text(), QStringLiteral("0012"));
    // Until an edit format is set, Text falls back on DisplayFormat, hence the 0012 above.
    i->EditFormat = QStringLiteral("0");
    EXPECT_EQ(i->Text(), QStringLiteral("12"));
    auto* d = static_cast<TDateField*>(F("dDay"));
    d->SetAsDateTime(EncodeDate(2023, 9, 15));
    // For a date the display format does not reach the edit text, which stays in a form that can
    // be typed back.
    d->DisplayFormat = QStringLiteral("dddd d mmmm yyyy");
    EXPECT_EQ(d->DisplayText(), QStringLiteral("venerdì 15 settembre 2023"));
    EXPECT_EQ(d->Text(), QStringLiteral("15/09/2023"));
    auto* b = static_cast<TBooleanField*>(F("bFlag"));
    // The text for true stands before the semicolon, the one for false after it. SetText takes a
    // shortened text and ignores case: "n" picks No.
    b->SetDisplayValues(QStringLiteral("Sì;No"));
    b->SetText(QStringLiteral("n"));
    EXPECT_EQ(b->DisplayText(), QStringLiteral("No"));
    b->SetText(QStringLiteral("sì"));
    EXPECT_TRUE(b->AsBoolean());
    EXPECT_EQ(F("iSmall")->DisplayText(), QString());  // Null shows nothing
    static_cast<TFloatField*>(F("rFloat"))->Currency = true;
    F("rFloat")->SetAsFloat(1234.5);
    EXPECT_EQ(F("rFloat")->DisplayText(), QStringLiteral("€ 1.234,50"));
    EXPECT_EQ(F("rFloat")->Text(), QStringLiteral("1234,50"));

    // OnGetText and OnSetText replace the field's own conversions.
    TField* s = F("sText");
    // One handler serves both texts, told apart by displayText. It reads AsString, because Text
    // would call the handler again.
    s->OnGetText = [](TField* f, QString& text, bool displayText) {
        text = (displayText ? QStringLiteral("[%1]") : QStringLiteral("%1")).arg(f->AsString());
    };
    // The value is stored with SetAsString; SetText would come straight back here.
    s->OnSetText = [](TField* f, const QString& text) { f->SetAsString(text.toUpper()); };
    s->SetText(QStringLiteral("ok"));
    EXPECT_EQ(s->AsString(), QStringLiteral("OK"));
    EXPECT_EQ(s->DisplayText(), QStringLiteral("[OK]"));
    EXPECT_EQ(s->Text(), QStringLiteral("OK"));
    // OnChange after the value changed.
    int changes = 0;
    // OnSetText is still in place, so "new" must already be stored as NEW when this runs. The
    // counter is needed because the check inside would pass unseen if the event never came.
    s->OnChange = [&](TField* f) {
        ++changes;
        EXPECT_EQ(f->AsString(), QStringLiteral("NEW"));
    };
    s->SetText(QStringLiteral("new"));
    EXPECT_EQ(changes, 1);
}

// A currency BCD field shows its exact decimals, never the double nearest to them.
TEST(BcdFieldTest, CurrencyDisplayKeepsEveryDigit)
{
    TClientDataSet exact;
    TFieldDef& def = exact.FieldDefs().Add(QStringLiteral("nSaldo"), ftFMTBcd, 4);
    def.Precision = 18;
    def.Currency = true;
    exact.CreateDataSet();
    exact.Append();
    TField* f = exact.FieldByName(QStringLiteral("nSaldo"));
    // The first value has 19 digits, more than a double can hold: the nearest double ends in ,625
    // and could not show ,58. In the last one ,5649 is below the half and rounds to ,56.
    const std::pair<const char*, const char*> cases[] = {
        {"922337203685477,5807", "€ 922.337.203.685.477,58"},
        {"12345678901234,5678", "€ 12.345.678.901.234,57"},
        {"-12345678901234,5649", "-€ 12.345.678.901.234,56"},
    };
    for (const auto& [typed, shown] : cases) {
        f->SetAsString(QString::fromUtf8(typed));
        EXPECT_EQ(f->AsString(), QString::fromUtf8(typed));
        EXPECT_EQ(f->DisplayText(), QString::fromUtf8(shown)) << typed;
    }
}

TEST_F(FieldTest, PropertiesAndValidCharacters)
{
    // Width 11 fits the longest 32-bit integer, -2147483648; 12 is the BCD precision of 10 plus
    // two places, enough for a sign and a comma.
    struct Case {
        const char* field;
        int width;
        TAlignment alignment;
        const char* valid;
        const char* invalid;
    } cases[] = {
        {"iInt", 11, taRightJustify, "0123456789+-", ",.eE a"},
        {"rFloat", 10, taRightJustify, "0123456789+-,eE", ". a"},
        {"nBcd", 12, taRightJustify, "0123456789+-,", ".eE a"},
        {"sText", 5, taLeftJustify, "aZ ,.-è", ""},
        {"bFlag", 5, taLeftJustify, "TtFf", ""},
    };
    for (const Case& c : cases) {
        TField* f = F(c.field);
        EXPECT_EQ(f->DisplayWidth(), c.width) << c.field;
        EXPECT_EQ(f->Alignment, c.alignment) << c.field;
        // Read as UTF-8, so that "è" is tried as one character and not as two bytes.
        for (QChar ch : QString::fromUtf8(c.valid))
            EXPECT_TRUE(f->IsValidChar(ch)) << c.field << " " << ch.toLatin1();
        for (QChar ch : QString::fromUtf8(c.invalid))
            EXPECT_FALSE(f->IsValidChar(ch)) << c.field << " " << ch.toLatin1();
    }
    TField* f = F("sText");
    EXPECT_EQ(f->DisplayLabel(), QStringLiteral("sText"));
    f->SetDisplayLabel(QStringLiteral("Testo"));
    f->SetDisplayWidth(30);
    EXPECT_EQ(f->DisplayName(), QStringLiteral("Testo"));
    EXPECT_EQ(f->DisplayWidth(), 30);
    // FieldNo counts from 1 in the order of the definitions, where sText is the seventh.
    EXPECT_EQ(f->FieldNo(), 7);
    EXPECT_TRUE(f->Visible);
    // Errors name the field by its label.
    f->ReadOnly = true;
    // Caught by hand because EXPECT_THROW cannot look at the message.
    try {
        f->SetAsString(QStringLiteral("x"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'Testo' cannot be modified"));
    }
}

TEST_F(FieldTest, BlobsThroughStreams)
{
    auto* blob = static_cast<TBlobField*>(F("xBlob"));
    // The length is given because the first byte is zero, where a C string would end.
    QByteArray bytes("\x00\x10\xFF", 3);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    blob->LoadFromStream(in);
    // Posting first shows that the bytes survive the step from the pending record to the stored
    // row.
    ds.Post();
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    blob->SaveToStream(sink);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(blob->DisplayText(), QStringLiteral("(BLOB)"));
    EXPECT_EQ(blob->BlobType(), btBinary);
    EXPECT_EQ(static_cast<TBlobField*>(F("mMemo"))->BlobType(), btText);
}

}  // namespace
