// The framework's data-aware edits: binding, values by field class, defaults, keys and characters by the data
// source's state and locks, colours, the icon beside the edit, leaving with a failing update, painting of
// right-aligned numbers, and a Post that writes the edits' values into the database.
#include "DBEditFixture.h"

#include "controls/ImgList.h"
#include "framework/QzUImgList.h"
#include "platform/FormatSettings.h"
#include "platform/ModalRun.h"
#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/Beep.h"
#include "tests/support/ScreenShots.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// ---- edits over an in-memory data set: no database needed

class MemoryEditTest : public FrameworkTest {
protected:
    // Declares one field for each class the tests convert. The definitions have to be complete
    // before CreateDataSet turns them into fields, and the source is attached last, so it meets a
    // data set that is already built. No record is appended.
    void SetUp() override
    {
        FrameworkTest::SetUp();
        TFieldDefs& defs = dataSet.FieldDefs();
        defs.Add(QStringLiteral("SNOME"), ftString, 20);
        defs.Add(QStringLiteral("MNOTA"), ftMemo);
        defs.Add(QStringLiteral("BATTIVO"), ftBoolean);
        defs.Add(QStringLiteral("DDATA"), ftDate);
        defs.Add(QStringLiteral("DORA"), ftDateTime);
        defs.Add(QStringLiteral("TSREG"), ftTimeStamp);
        defs.Add(QStringLiteral("IETA"), ftInteger);
        defs.Add(QStringLiteral("SPIC"), ftSmallint);
        defs.Add(QStringLiteral("IGRANDE"), ftLargeint);
        defs.Add(QStringLiteral("FPESO"), ftFloat);
        // A ftCurrency field yields a plain double in these tests, 1,25 giving 1.25. The exact
        // Currency comes from the ftBCD and ftFMTBcd fields below.
        defs.Add(QStringLiteral("CIMPORTO"), ftCurrency);
        // Size is the number of decimals. With two decimals the accepted range is that of a 32-bit
        // integer divided by 100, -21474836,48 to 21474836,47, and not the 9999999,99 that nine
        // digits of precision would suggest.
        TFieldDef& bcd = defs.Add(QStringLiteral("NQUOTA"), ftBCD, 2);
        bcd.Precision = 9;
        // Four decimals are as many as a Currency keeps, so the limits are those of a 64-bit
        // integer divided by 10000: 922337203685477,5807 is the largest value. Precision 18 does
        // not cut it, though that number has 19 digits.
        TFieldDef& fmt = defs.Add(QStringLiteral("NFMT"), ftFMTBcd, 4);
        fmt.Precision = 18;
        // Six decimals no longer fit a Currency, so values of this field travel as decimal text.
        TFieldDef& six = defs.Add(QStringLiteral("NSEI"), ftFMTBcd, 6);
        six.Precision = 18;
        defs.Add(QStringLiteral("BDATI"), ftBytes, 8);
        defs.Add(QStringLiteral("GID"), ftGuid, 38);
        dataSet.CreateDataSet();
        source.SetDataSet(&dataSet);
    }
    void TearDown() override
    {
        // The edits hold a pointer to the source, so they go first; then the source lets go of the
        // data set, and the base class cleans up last.
        edits.clear();
        source.SetDataSet(nullptr);
        FrameworkTest::TearDown();
    }
    // Makes an edit without a parent, bound to the shared source. The text is set after the field,
    // so that binding cannot replace it. The vector owns the edit: the pointer returned stays
    // valid until TearDown, and the edits of earlier calls stay bound to the same source
    // meanwhile.
    TQzDBEdit* Edit(const QString& field, const QString& text = QString())
    {
        auto edit = std::make_unique<TQzDBEdit>();
        edit->SetDataSource(&source);
        edit->SetDataField(field);
        edit->SetText(text);
        edits.push_back(std::move(edit));
        return edits.back().get();
    }

    TClientDataSet dataSet;
    TQzDataSource source;
    // Declared after the source and the data set, so it is also destroyed before them.
    std::vector<std::unique_ptr<TQzDBEdit>> edits;
};

TEST_F(MemoryEditTest, DataFieldDropsTheQualifier)
{
    struct Case {
        const char* given;
        const char* stripped;
    };
    // The blanks around the name go, and then everything up to the first dot: "A.B.C" keeps "B.C",
    // not "C". An empty name stays empty.
    const Case cases[] = {
        {"Tab.Name", "Name"}, {" Tab.Name ", "Name"}, {"Name", "Name"}, {"A.B.C", "B.C"}, {"", ""}, {" SNOME", "SNOME"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripQualifier(QString::fromLatin1(c.given)), QString::fromLatin1(c.stripped)) << c.given;

    TQzDBEdit* edit = Edit(QStringLiteral(" TRES.SNOME "));
    EXPECT_EQ(edit->DataField(), QStringLiteral("SNOME"));
    EXPECT_EQ(edit->GetField(), dataSet.FieldByName(QStringLiteral("SNOME")));
    EXPECT_EQ(edit->GetDisplayField(), edit->GetField());
    EXPECT_EQ(edit->GetKeyField(), nullptr);
    EXPECT_TRUE(edit->isEnabled());  // bound to an active link with a field
    EXPECT_EQ(edit->MaxLength(), 20);  // a string field gives its size

    // A name the data set does not have is no error: the edit simply has no field and is disabled.
    TQzDBEdit* unknown = Edit(QStringLiteral("TRES.NESSUNO"));
    EXPECT_EQ(unknown->GetField(), nullptr);
    EXPECT_FALSE(unknown->isEnabled());
    EXPECT_EQ(TQzDBEdit().GetField(), nullptr);  // no data source
}

// What GetValue gives for the text of an edit, by the class of its field.
TEST_F(MemoryEditTest, ValueByFieldClass)
{
    // What a case expects from GetValue. Null, Unchanged and Invalid are different outcomes: a
    // Null is stored, an Unchanged leaves the caller's variant as it was, an Invalid throws.
    enum Kind { Null, Text, Bool, Int, Int64, Float, Money, DecimalText, DateTime, Unchanged, Invalid };
    struct Case {
        const char* field;
        const char* text;
        Kind kind;
        const char* expected;  // the value as text (a Currency as its scaled integer); the reason for an invalid text
    };
    // An empty text depends on the class: Null for booleans and dates, zero for numbers, an empty
    // string for strings. The numeric cases come in pairs around a limit, such as 2147483647
    // accepted and 2147483648 refused, so that a value out of range is reported and never wrapped
    // or rounded.
    const Case cases[] = {
        {"SNOME", "Rossi", Text, "Rossi"},
        {"SNOME", "", Text, ""},  // a string stays a string, never Null
        {"MNOTA", "una nota", Text, "una nota"},
        {"BATTIVO", "True", Bool, "1"},
        {"BATTIVO", "false", Bool, "0"},
        {"BATTIVO", "", Null, ""},
        {"BATTIVO", "forse", Invalid, "'forse' non è un valore logico valido"},
        {"DDATA", "25/12/2024", DateTime, "2024-12-25 00:00"},
        {"DDATA", "", Null, ""},
        {"DDATA", "31/02/2024", Invalid, "'31/02/2024' non è una data valida"},
        {"DORA", "", Null, ""},
        {"TSREG", "03/02/2025 10:30:00", DateTime, "2025-02-03 10:30"},
        {"TSREG", "", Null, ""},
        {"IETA", "42", Int, "42"},
        {"IETA", "-7", Int, "-7"},
        {"IETA", "", Int, "0"},
        {"IETA", "2147483647", Int, "2147483647"},
        {"IETA", "abc", Invalid, "'abc' non è un numero intero valido"},
        {"IETA", "2147483648", Invalid, "'2147483648' non è compreso tra -2147483648 e 2147483647"},
        {"IETA", "3000000000", Invalid, "'3000000000' non è compreso tra -2147483648 e 2147483647"},
        {"SPIC", "12", Int, "12"},
        {"SPIC", "-32768", Int, "-32768"},
        {"SPIC", "32768", Invalid, "'32768' non è compreso tra -32768 e 32767"},
        {"SPIC", "40000", Invalid, "'40000' non è compreso tra -32768 e 32767"},
        {"IGRANDE", "3000000000", Int64, "3000000000"},
        {"IGRANDE", "9223372036854775807", Int64, "9223372036854775807"},
        {"IGRANDE", "9223372036854775808", Invalid,
         "'9223372036854775808' non è compreso tra -9223372036854775808 e 9223372036854775807"},
        {"IGRANDE", "", Int64, "0"},
        {"FPESO", "2,5", Float, "2.5"},
        {"FPESO", "", Float, "0"},
        {"CIMPORTO", "1,25", Float, "1.25"},
        {"FPESO", "2,5x", Invalid, "'2,5x' non è un numero valido"},
        // Decimals are exact: four decimals or fewer as a Currency.
        {"NQUOTA", "12,50", Money, "125000"},
        {"NQUOTA", "", Money, "0"},
        {"NQUOTA", "-21474836,48", Money, "-214748364800"},
        {"NQUOTA", "21474836,48", Invalid, "'21474836,48' non è compreso tra -21474836,48 e 21474836,47"},
        {"NQUOTA", "1,234", Invalid, "'1,234' ha più di 2 decimali"},
        {"NQUOTA", "12,5,0", Invalid, "'12,5,0' non è un numero valido"},
        {"NFMT", "0,7500", Money, "7500"},
        {"NFMT", "922337203685477,5807", Money, "9223372036854775807"},
        {"NFMT", "-922337203685477,5808", Money, "-9223372036854775808"},
        {"NFMT", "12345678901234,5678", Money, "123456789012345678"},
        {"NFMT", "99999999999999,9999", Money, "999999999999999999"},
        {"NFMT", "922337203685477,5808", Invalid,
         "'922337203685477,5808' non è compreso tra -922337203685477,5808 e 922337203685477,5807"},
        {"NSEI", "922337,2036850", DecimalText, "922337.203685"},  // six decimals: beyond a Currency
        {"NSEI", "-9223372036854,775807", DecimalText, "-9223372036854.775807"},
        {"BDATI", "ab", Text, "ab"},  // blobs keep the text
        {"GID", "{0}", Unchanged, ""},  // a class without conversion stores nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        TQzDBEdit* edit = Edit(QString::fromLatin1(c.field), QString::fromLatin1(c.text));
        // Filled beforehand, so that a GetValue that stores nothing can be told from one that
        // stores Null or an empty string.
        TQzVariant value(QVariant(QStringLiteral("untouched")));
        QString message;
        // A bad text is checked both ways: GetValue throws, while Validate turns the same failure
        // into false and a reason. The reasons contain accented letters and are read as UTF-8; the
        // other expected values are plain ASCII.
        if (c.kind == Invalid) {
            EXPECT_THROW(edit->GetValue(value), EConvertError);
            EXPECT_FALSE(edit->Validate(message));
            EXPECT_EQ(message, QString::fromUtf8(c.expected));
            continue;
        }
        EXPECT_TRUE(edit->Validate(message));
        edit->GetValue(value);
        const QVariant& v = value.Value();
        const QString expected = QString::fromLatin1(c.expected);
        // The type in the variant is checked before the value, because QVariant converts freely: a
        // string "42" would also pass toInt() and hide a value stored with the wrong type.
        switch (c.kind) {
        case Null: EXPECT_TRUE(VarIsNull(v)); break;
        case Text:
            EXPECT_EQ(v.metaType().id(), QMetaType::QString);
            EXPECT_EQ(v.toString(), expected);
            break;
        case Bool:
            EXPECT_EQ(v.metaType().id(), QMetaType::Bool);
            EXPECT_EQ(v.toBool(), expected == QLatin1String("1"));
            break;
        case Int:
            EXPECT_EQ(v.metaType().id(), QMetaType::Int);
            EXPECT_EQ(v.toInt(), expected.toInt());
            break;
        case Int64:
            EXPECT_EQ(v.metaType().id(), QMetaType::LongLong);
            EXPECT_EQ(v.toLongLong(), expected.toLongLong());
            break;
        case Float:
            EXPECT_EQ(v.metaType().id(), QMetaType::Double);
            EXPECT_DOUBLE_EQ(v.toDouble(), expected.toDouble());
            break;
        case Money:
            EXPECT_EQ(v.metaType().id(), qMetaTypeId<Currency>());
            // A Currency is an integer scaled by 10000, so "12,50" is expected as 125000, whatever
            // the number of decimals in the field.
            EXPECT_EQ(v.value<Currency>().scaled, expected.toLongLong());
            break;
        case DecimalText:
            EXPECT_EQ(v.metaType().id(), QMetaType::QString);
            // The text is normalised: the comma becomes a point and closing zeros go, so
            // "922337,2036850" gives "922337.203685". The seventh decimal, being zero, does not
            // count against the field's six.
            EXPECT_EQ(v.toString(), expected);
            break;
        case DateTime:
            // Compared down to the minute. A date field gives midnight, so 25/12/2024 is expected
            // as 2024-12-25 00:00.
            EXPECT_EQ(QDateTimeFromDateTime(VarAsDateTime(v)).toString(QStringLiteral("yyyy-MM-dd HH:mm")), expected);
            break;
        case Unchanged: EXPECT_EQ(v.toString(), QStringLiteral("untouched")); break;
        case Invalid: break;
        }
    }
}

// The handler runs on each Validate, even after the field's own check has failed, and receives the
// result so far in valid. It can turn a good text into a refused one by changing valid and
// message, which belong to the caller.
TEST_F(MemoryEditTest, ValidateAsksOnValidateAfterTheFieldsOwnCheck)
{
    TQzDBEdit* edit = Edit(QStringLiteral("IETA"), QStringLiteral("12"));
    QList<bool> seen;
    edit->OnValidate = [&](QObject* sender, bool& valid, QString& message) {
        EXPECT_EQ(sender, edit);
        seen.append(valid);
        if (edit->Text() == QLatin1String("13")) {
            valid = false;
            message = QStringLiteral("età non ammessa");
        }
    };
    QString message;
    EXPECT_TRUE(edit->Validate(message));
    edit->SetText(QStringLiteral("13"));
    EXPECT_FALSE(edit->Validate(message));
    EXPECT_EQ(message, QStringLiteral("età non ammessa"));
    // A text of the wrong class reaches the handler already refused, with its reason.
    edit->SetText(QStringLiteral("1x"));
    // Still holds the handler's refusal of 13; emptied so that the reason compared below can only
    // come from this call.
    message.clear();
    EXPECT_FALSE(edit->Validate(message));
    EXPECT_EQ(message, QStringLiteral("'1x' non è un numero intero valido"));
    // One entry per Validate, holding what the field's check had decided before the handler acted:
    // 12 and 13 are both good integers, and only 1x arrives as false.
    EXPECT_EQ(seen, (QList<bool>{true, true, false}));
}

// Without a default of its own the edit falls back on its field's class: FALSE for a boolean, 0
// for the numbers, nothing for dates and strings. A given default is shown as it stands.
TEST_F(MemoryEditTest, DefaultValueByFieldClass)
{
    struct Case {
        const char* field;
        const char* defaultValue;
        const char* shown;
    };
    const Case cases[] = {
        {"BATTIVO", "", "FALSE"}, {"FPESO", "", "0"},   {"IETA", "", "0"},      {"NQUOTA", "", "0"},
        {"IGRANDE", "", "0"},     {"DDATA", "", ""},    {"DORA", "", ""},       {"TSREG", "", ""},
        {"SNOME", "", ""},        {"MNOTA", "", ""},    {"SNOME", "Nuovo", "Nuovo"}, {"IETA", "18", "18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.defaultValue + "'");
        // The edit starts with another text, so the cases that expect an empty edit prove that
        // ShowDefaultValue clears it.
        TQzDBEdit* edit = Edit(QString::fromLatin1(c.field), QStringLiteral("prima"));
        edit->SetDefaultValue(QString::fromLatin1(c.defaultValue));
        edit->ShowDefaultValue();
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.shown));
    }
}

// ---- edits over the database

using DBEditKeysTest = DBEditTest;

// Typing into an edit starts an insert on an empty data set and an edit on a record, unless the data source's
// lock says no; an edit that may not change its data drops every key.
TEST_F(DBEditKeysTest, KeysAndCharactersByStateAndLocks)
{
    // What is changed on the source or the collection once the record is on show and before the
    // first key.
    enum Setup { None, InsertLock, EditLock, NoAutoEdit, ReadOnlySet, InsertFirst };
    struct Case {
        const char* name;
        bool empty;
        int row;
        Setup setup;
        const char* keys;  // typed after the focus came in (all text selected): < Home, > End, # Delete, ~ Backspace
        quint8 state;      // data source state afterwards
        const char* text;  // the edit's text afterwards
        bool modified;
    };
    // Each lock guards one way in: the insert lock counts on an empty set only, the edit lock on
    // an existing record only. Modified is expected true where the key itself started the insert
    // or the edit; in the last case Insert was called beforehand, and typing leaves it false.
    const Case cases[] = {
        {"empty set: typing inserts", true, 0, None, "a", esInsert, "a", true},
        {"empty set, insert lock: dropped", true, 0, InsertLock, "a", esBrowse, "", false},
        {"record: typing edits", false, 1, None, ">x", esEdit, "Rossix", true},
        {"record, edit lock: dropped", false, 1, EditLock, ">x", esBrowse, "Rossi", false},
        {"record, insert lock: edits", false, 1, InsertLock, ">x", esEdit, "Rossix", true},
        {"backspace edits", false, 1, None, ">~", esEdit, "Ross", true},
        {"delete edits", false, 1, None, "<#", esEdit, "ossi", true},
        {"delete, edit lock: dropped", false, 1, EditLock, "<#", esBrowse, "Rossi", false},
        {"locked row: dropped", false, 2, None, ">x", esBrowse, "Neri", false},
        {"browse without AutoEdit: dropped", false, 1, NoAutoEdit, ">x", esBrowse, "Rossi", false},
        {"read-only data set: dropped", false, 1, ReadOnlySet, ">x", esBrowse, "Rossi", false},
        {"inserting already: locks do not matter", false, 1, InsertFirst, "x", esInsert, "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Residents(c.row, c.empty);
        TQzDBEdit* edit = AddEdit<TQzDBEdit>(QStringLiteral("SRESNOME"), QRect(10, 10, 150, 22));
        Show();
        switch (c.setup) {
        case InsertLock: source->SetInsertLocked(true); break;
        case EditLock: source->SetEditLocked(true); break;
        case NoAutoEdit: source->AutoEdit = false; break;
        case ReadOnlySet: collection->SetReadOnly(true); break;
        // The locks are set after Insert, so they meet an insert already under way, which they
        // must not stop.
        case InsertFirst:
            source->Insert();
            source->SetInsertLocked(true);
            source->SetEditLocked(true);
            break;
        case None: break;
        }
        edit->setFocus();
        // Plays the case's key script. Home or End comes first in most scripts to drop the
        // selection made on focus: ">x" appends to "Rossi" and gives "Rossix", where a bare "x"
        // would replace the whole name.
        for (const char* k = c.keys; *k; ++k) {
            switch (*k) {
            case '<': QTest::keyClick(edit, Qt::Key_Home); break;
            case '>': QTest::keyClick(edit, Qt::Key_End); break;
            case '#': QTest::keyClick(edit, Qt::Key_Delete); break;
            case '~': QTest::keyClick(edit, Qt::Key_Backspace); break;
            default: QTest::keyClick(edit, *k); break;
            }
        }
        EXPECT_EQ(source->EditState(), c.state);
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(source->Modified(), c.modified);
        // Undoes the round in order: the edit goes first, then the pending insert or edit is
        // cancelled, then the locks and AutoEdit return to their usual values for the next case.
        delete edit;
        source->Cancel();
        source->SetInsertLocked(false);
        source->SetEditLocked(false);
        source->AutoEdit = true;
        form->hide();
    }
}

// A character the field cannot take is refused before the source is asked to edit: one beep, text
// and state as before. The digit after it starts the edit and is appended, so 40 becomes 401.
TEST_F(DBEditKeysTest, ALetterInAnIntegerFieldBeeps)
{
    Residents(1);
    TQzDBEdit* age = AddEdit<TQzDBEdit>(QStringLiteral("IRESETA"), QRect(10, 10, 80, 22));
    Show();
    age->setFocus();
    QTest::keyClick(age, Qt::Key_End);
    // Created after the End key, so that it counts only what the two characters cause.
    Beeps::Counter beeps;
    QTest::keyClick(age, 'a');
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(age->Text(), QStringLiteral("40"));
    EXPECT_EQ(source->EditState(), esBrowse);
    QTest::keyClick(age, '1');
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(age->Text(), QStringLiteral("401"));
    EXPECT_EQ(source->EditState(), esEdit);
}

TEST_F(DBEditKeysTest, ReadOnlyEditKeepsButtonFaceAndDropsEveryKey)
{
    Residents(1);
    TQzDBEdit* name = AddEdit<TQzDBEdit>(QStringLiteral("SRESNOME"), QRect(10, 10, 150, 22));
    name->SetReadOnly(true);
    QStringList seen;
    // Both handlers record every call; the list must stay empty, which shows that the keys are
    // dropped ahead of the handlers and not just ignored by the text.
    name->OnKeyDown = [&](int& key, Qt::KeyboardModifiers) { seen.append(QStringLiteral("down %1").arg(key)); };
    name->OnKeyPress = [&](QChar& key) { seen.append(QStringLiteral("press ") + key); };
    Show();
    name->setFocus();
    EXPECT_EQ(name->Color(), clBtnFace);
    EXPECT_EQ(name->FontColor(), clInactiveCaption);
    // Even keys that change nothing are in the list: Home only moves the cursor, and F8 is the
    // shortcut the icon uses.
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_Delete, Qt::Key_X, Qt::Key_Backspace, Qt::Key_F8})
        QTest::keyClick(name, key);
    EXPECT_EQ(name->Text(), QStringLiteral("Rossi"));
    EXPECT_EQ(source->EditState(), esBrowse);
    EXPECT_TRUE(seen.isEmpty()) << seen.join(u',').toStdString();  // dropped before any handler
    // Esc goes on to the window (its cancel button), as in an edit that may change.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent by hand and not with keyClick, because the test needs the event object afterwards to
    // see that it was left unaccepted.
    QApplication::sendEvent(name, &esc);
    EXPECT_FALSE(esc.isAccepted());
}

// The colour has two inputs, whether the edit may change its data and whether it has the focus,
// and the first wins: on a locked record even the focused edit has the button face. Both are
// followed at once when the record or the state changes, without a new focus event.
TEST_F(DBEditKeysTest, ColoursFollowTheFocusAndWhetherTheEditMayChange)
{
    Residents(1);
    TQzDBEdit* name = AddEdit<TQzDBEdit>(QStringLiteral("SRESNOME"), QRect(10, 10, 150, 22));
    TQzDBEdit* age = AddEdit<TQzDBEdit>(QStringLiteral("IRESETA"), QRect(10, 40, 80, 22));
    Show();
    name->setFocus();
    EXPECT_TRUE(name->Focused());
    // A colour number with blue in the high byte: 8716287 is hexadecimal 84FFFF, so blue is 132
    // and green and red are 255, the same colour the palette check below gives as red, green,
    // blue.
    EXPECT_EQ(name->Color(), 8716287);
    EXPECT_EQ(name->palette().color(QPalette::Base), QColor(255, 255, 132));  // light yellow
    EXPECT_EQ(name->FontColor(), clWindowText);
    EXPECT_EQ(age->Color(), clWindow);
    age->setFocus();
    EXPECT_FALSE(name->Focused());
    EXPECT_EQ(name->Color(), clWindow);
    EXPECT_EQ(age->Color(), 8716287);
    // The locked row: no edit may change it, focused or not.
    collection->Locate(QStringLiteral("IRESID"), 2);
    EXPECT_EQ(age->Text(), QStringLiteral("33"));
    EXPECT_EQ(age->Color(), clBtnFace);
    EXPECT_EQ(age->FontColor(), clInactiveCaption);
    EXPECT_EQ(name->Color(), clBtnFace);
    // While inserting the lock of the current row does not count.
    source->Insert();
    EXPECT_EQ(age->Color(), 8716287);
    EXPECT_EQ(name->Color(), clWindow);
}

// The icon is a sibling of the edit, a child of the form, so nothing in Qt moves, hides or shows
// it along with the edit; the edit has to do all of that itself.
TEST_F(DBEditKeysTest, IconBesideTheEditAndItsClicks)
{
    Residents(1);
    TQzDBEdit* name = AddEdit<TQzDBEdit>(QStringLiteral("SRESNOME"), QRect(0, 0, 100, 21));
    TQzEditIcon* icon = name->Icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->parentWidget(), form.get());
    // The form is not shown yet, and Qt holds back move and resize events of a hidden widget, so
    // SetBounds has to place the icon without waiting for them.
    name->SetBounds(20, 30, 100, 21);
    // Across, 20 + 100 + 2 = 122; down, 30 plus half of 21 - 10, rounded down, gives 35.
    EXPECT_EQ(icon->geometry(), QRect(122, 35, 10, 10));  // 2 px right, centred on the edit
    Show();
    name->setGeometry(40, 50, 120, 30);  // a shown edit is followed whichever way it moves
    EXPECT_EQ(icon->geometry(), QRect(162, 60, 10, 10));
    EXPECT_TRUE(icon->isVisible());
    name->hide();
    EXPECT_FALSE(icon->isVisible());
    name->show();
    EXPECT_TRUE(icon->isVisible());

    // Pictures by kind: the library's three, the handler's own, none.
    EXPECT_TRUE(icon->Picture().isNull());
    // The same three pictures loaded directly, as the reference. The kind is used as the index
    // into this list below, so the names must stay in the order of xctSelectIns, xctSelectOnly,
    // xctSelectFree.
    TImageList library(10, 10);
    LoadImageListFromImageDLL(library, {QStringLiteral("dbeselectins"), QStringLiteral("dbeselectonly"),
                                        QStringLiteral("dbeselectfree")}, ImgKindIconOrBitmap);
    ASSERT_EQ(library.Count(), 3);
    for (TQzIconType type : {xctSelectIns, xctSelectOnly, xctSelectFree}) {
        name->SetIconType(type);
        EXPECT_EQ(icon->Picture(), library.Image(type)) << type;
        EXPECT_EQ(icon->Picture().size(), QSize(10, 10));
    }
    QObject* sender = nullptr;
    // For the custom kind the picture comes from the handler, which fills the image passed by
    // reference. The sender it receives is the form, neither the edit nor the icon.
    name->SetOnIconSelect([&](QObject* s, QImage& picture) {
        sender = s;
        picture = QImage(10, 10, QImage::Format_ARGB32);
        picture.fill(Qt::red);
    });
    name->SetIconType(xctCustom);
    EXPECT_EQ(sender, form.get());
    EXPECT_EQ(icon->Picture().pixelColor(5, 5), QColor(Qt::red));
    name->SetIconType(xctNone);
    EXPECT_TRUE(icon->Picture().isNull());

    // A click runs the plain edit's shortcut action (F8 to OnKeyDown) only when the edit may change its data.
    QList<int> keys;
    name->OnKeyDown = [&](int& key, Qt::KeyboardModifiers shift) {
        keys.append(key);
        EXPECT_EQ(shift, Qt::NoModifier);
        key = 0;  // the handler changes its copy only
    };
    QTest::mouseClick(icon, Qt::LeftButton, {}, QPoint(5, 5));
    // 0x77 is the Windows virtual key code of F8, the numbering OnKeyDown uses, and not Qt's own
    // key value. After the edit becomes read-only the same click adds nothing to the list.
    EXPECT_EQ(keys, QList<int>{0x77});
    name->SetReadOnly(true);
    QTest::mouseClick(icon, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(keys, QList<int>{0x77});

    // Without the image library the kinds that need it say so.
    QFile::remove(ImageDLLFileName());
    // A fresh edit, which must fetch its picture with the library file gone. Only the start of the
    // message is compared, since the folder named after it depends on where the tests run.
    TQzDBEdit other(form.get());
    try {
        other.SetIconType(xctSelectOnly);
        ADD_FAILURE() << "no error";
    } catch (const EQzError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("La libreria QzLCommon.dll non è stata trovata nella directory ")))
            << e.Message().toStdString();
    }
}

TEST_F(DBEditKeysTest, LeavingWithAFailingUpdateKeepsTheFocus)
{
    Residents(1);
    TQzDBEdit* age = new TQzDBEdit(form.get());
    age->setGeometry(10, 10, 80, 22);
    // Set before the source and the field, so that binding meets an edit which already has a mask.
    // The age 40 then fills two of the three places and the text is "40 ".
    age->SetEditMask(QStringLiteral("000;1;_"));  // its own mask: three digits required
    age->SetDataSource(source);
    age->SetDataField(QStringLiteral("IRESETA"));
    TQzDBEdit* name = AddEdit<TQzDBEdit>(QStringLiteral("SRESNOME"), QRect(10, 40, 150, 22));
    int exits = 0;
    age->OnExit = [&] { ++exits; };
    Show();
    age->setFocus();
    EXPECT_EQ(age->Text(), QStringLiteral("40 "));
    QTest::keyClick(age, Qt::Key_Home);
    QTest::keyClick(age, Qt::Key_Delete);  // a required place left empty
    EXPECT_EQ(source->EditState(), esEdit);

    // Must exist before the focus moves: the failing update opens a message box from within
    // setFocus, and the recorder answers it in place of a user.
    TestSupport::MessageBoxRecorder boxes;
    Beeps::Counter beeps;
    // Leaving first writes the edit's text back. As that fails, the focus returns to the age edit,
    // which keeps its focus colour, and OnExit is not called, since the edit was never really
    // left.
    name->setFocus();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
    EXPECT_TRUE(age->hasFocus());
    EXPECT_TRUE(age->Focused());
    EXPECT_EQ(age->Color(), 8716287);
    EXPECT_EQ(exits, 0);

    // Filled, the edit lets the focus go.
    QTest::keyClick(age, Qt::Key_Home);
    // Typing from the first place fills all three, so the update succeeds. The box count staying
    // at 1 shows that the second attempt raised no new message.
    QTest::keyClicks(age, QStringLiteral("041"));
    name->setFocus();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_FALSE(age->Focused());
    EXPECT_EQ(exits, 1);
}

// The native edit draws its text from the left, so an unfocused number is painted by the edit
// itself, at the right. With the focus the normal drawing returns, and the same number is expected
// near the left edge.
TEST_F(DBEditKeysTest, RightAlignedNumberPaintsItselfWhenUnfocused)
{
    Residents(1);
    TQzDBEdit* age = AddEdit<TQzDBEdit>(QStringLiteral("IRESETA"), QRect(10, 10, 160, 24));
    TQzDBEdit* name = AddEdit<TQzDBEdit>(QStringLiteral("SRESNOME"), QRect(10, 40, 160, 24));
    Show();
    name->setFocus();
    EXPECT_EQ(age->FieldAlignment(), taRightJustify);
    EXPECT_EQ(name->FieldAlignment(), taLeftJustify);
    // The columns of the dark text pixels of a grabbed edit.
    auto inkColumns = [](QWidget* w) {
        const QImage image = w->grab().toImage();
        int left = image.width(), right = -1;
        // A margin of 4 pixels keeps the frame out of the count. Without any dark pixel the result
        // is the image's width and -1.
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 4; ++x)
                if (qGray(image.pixel(x, y)) < 110) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        return std::pair<int, int>(left, right);
    };
    const auto unfocused = inkColumns(age);
    EXPECT_GT(unfocused.first, 160 / 2) << "the number lies on the right";
    // Also catches an edit that painted nothing: its result of 160 and -1 would pass the check
    // above, but not this one.
    EXPECT_GT(unfocused.second, 160 - 14);
    age->setFocus();
    QTest::keyClick(age, Qt::Key_End);  // no selection colours
    const auto focused = inkColumns(age);
    EXPECT_LT(focused.first, 20) << "a focused edit paints as a normal edit";
}

// A move to another record does not reload an edit that cannot be seen; it only marks it. The text
// stays that of the old record until the next painting, so code reading Text() of an edit on a
// hidden page may meet a stale value while RefreshPending() is true.
TEST_F(DBEditKeysTest, ReloadWaitsWhileTheEditIsOutOfView)
{
    Residents(1);
    auto* panel = new QWidget(form.get());
    panel->setGeometry(0, 0, 300, 100);
    TQzDBEdit* name = new TQzDBEdit(panel);
    name->setGeometry(10, 10, 150, 22);
    name->SetDataSource(source);
    name->SetDataField(QStringLiteral("SRESNOME"));
    Show();
    // Grabbing forces a painting, after which no reload is waiting.
    name->grab();
    EXPECT_EQ(name->Text(), QStringLiteral("Rossi"));
    EXPECT_FALSE(name->RefreshPending());
    // Only the parent is hidden; the edit itself is never told to hide, yet it counts as out of
    // view.
    panel->hide();
    collection->Locate(QStringLiteral("IRESID"), 2);
    EXPECT_TRUE(name->RefreshPending());
    EXPECT_EQ(name->Text(), QStringLiteral("Rossi"));
    panel->show();
    name->grab();  // the next painting shows the record
    EXPECT_FALSE(name->RefreshPending());
    EXPECT_EQ(name->Text(), QStringLiteral("Neri"));
}

// The data source gathers the edits' values on Post and writes them through the query collection.
TEST_F(DBEditKeysTest, PostWritesTheEditsValuesIntoTheDatabase)
{
    Residents(1);
    TQzDBEdit* name = AddEdit<TQzDBEdit>(QStringLiteral("TRES.SRESNOME"), QRect(10, 10, 150, 22));
    TQzDBEdit* share = AddEdit<TQzDBEdit>(QStringLiteral("NRESQUOTA"), QRect(10, 40, 80, 22));
    TQzDBEdit* age = AddEdit<TQzDBEdit>(QStringLiteral("IRESETA"), QRect(10, 70, 80, 22));
    name->SetDefaultValue(QStringLiteral("Nuovo"));
    Show();

    // A new record typed into the edits.
    source->Insert();
    EXPECT_EQ(name->Text(), QStringLiteral("Nuovo"));
    EXPECT_EQ(share->Text(), QStringLiteral("0"));
    name->setFocus();
    // The focus selects the whole text, so the typed name replaces the default and is not appended
    // to it.
    QTest::keyClicks(name, QStringLiteral("Bianchi"));
    share->setFocus();
    QTest::keyClicks(share, QStringLiteral("12,50"));
    age->setFocus();
    QTest::keyClicks(age, QStringLiteral("33"));
    source->Post();
    EXPECT_EQ(source->EditState(), esBrowse);
    // The third column has no edit here and is left without a value, shown as a dash. 12,50 is
    // read back as 12,5.
    EXPECT_EQ(ResidentRows().last(), QStringLiteral("101|Bianchi|-|12,5|33"));

    // An edit of the current record, started by typing; an empty age is 0, an empty share 0.
    collection->Locate(QStringLiteral("IRESID"), 1);
    // The age edit still has the focus from the typing above, and focusing it again would do
    // nothing. Going through another edit makes it receive the focus anew, which selects its text,
    // so that one Backspace empties it.
    name->setFocus();
    age->setFocus();
    QTest::keyClick(age, Qt::Key_Backspace);  // all selected: the text goes
    EXPECT_EQ(source->EditState(), esEdit);
    share->setFocus();
    QTest::keyClick(share, Qt::Key_Delete);
    source->Post();
    EXPECT_EQ(ResidentRows().first(), QStringLiteral("1|Rossi|2|0|0"));

    // A pasted text that is no number: Post refuses it with the reason, and nothing is written.
    collection->Locate(QStringLiteral("IRESID"), 1);
    // Typed letters are refused one by one with a beep, so the clipboard is the way to get a wrong
    // text into an integer edit. The paste starts the edit like a typed character, and the check
    // is left to Post.
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    name->setFocus();
    age->setFocus();
    QTest::keyClick(age, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(age->Text(), QStringLiteral("abc"));
    EXPECT_EQ(source->EditState(), esEdit);
    try {
        source->Post();
        ADD_FAILURE() << "no error";
    } catch (const EQzError& e) {
        // Post wraps the reason that the edit's own validation gives, here for 'abc', in a
        // sentence of its own.
        EXPECT_EQ(e.Message(), QStringLiteral("Il valore inserito non risulta valido ('abc' non è un numero intero valido)"));
    }
    // A refused Post keeps the source in edit, so the typed text can still be corrected; Cancel
    // then brings back the stored 0.
    EXPECT_EQ(source->EditState(), esEdit);
    EXPECT_EQ(ResidentRows().first(), QStringLiteral("1|Rossi|2|0|0"));
    source->Cancel();
    EXPECT_EQ(age->Text(), QStringLiteral("0"));
}

// Typed into SMALLINT and NUMERIC(18,4) columns: the largest value each holds is written as typed, a value beyond
// it is refused in Italian on Post and nothing is written.
TEST_F(DBEditKeysTest, PostWritesWhatTheFieldHoldsAndRefusesTheRest)
{
    Exec(QStringLiteral("ALTER TABLE TRES_RESIDENTE ADD SRESFIGLI SMALLINT, ADD NRESSALDO NUMERIC(18,4)"));
    // A collection of its own, selecting the two columns just added. It is opened before the
    // source is attached, and the edits are bound after that, when their fields can be found.
    collection = std::make_unique<TQzQueryCollection>();
    collection->SetDBConnection(connection.get());
    collection->SetCommandText(QStringLiteral("SELECT IRESID, SRESFIGLI, NRESSALDO FROM TRES_RESIDENTE ORDER BY IRESID"));
    collection->Confirmations = {};
    collection->Open();
    source->SetDataSet(collection.get());
    TQzDBEdit* children = AddEdit<TQzDBEdit>(QStringLiteral("SRESFIGLI"), QRect(10, 10, 80, 22));
    TQzDBEdit* balance = AddEdit<TQzDBEdit>(QStringLiteral("NRESSALDO"), QRect(10, 40, 200, 22));
    Show();
    // Reads the row straight from the database, past the collection and the edits. The casts to
    // text keep the 18 digits of 99999999999999.9999, which a double could not hold.
    const auto stored = [this] {
        return Rows(QStringLiteral("SELECT CAST(SRESFIGLI AS VARCHAR(40)), CAST(NRESSALDO AS VARCHAR(40)) "
                                   "FROM TRES_RESIDENTE WHERE IRESID = 1"))
            .value(0);
    };
    struct Case {
        const char* children;
        const char* balance;
        const char* stored;  // the row afterwards
        const char* refusal;  // empty: written
    };
    // The order matters: each refused case expects the row as the fourth case left it, 12 and
    // 99999999999999.9999. The refusals cover either edit being the wrong one, while the other
    // holds a valid 1.
    const Case cases[] = {
        {"32767", "922337203685477,5807", "32767|922337203685477.5807", ""},
        {"-32768", "-922337203685477,5808", "-32768|-922337203685477.5808", ""},
        {"12", "12345678901234,5678", "12|12345678901234.5678", ""},
        {"12", "99999999999999,9999", "12|99999999999999.9999", ""},
        {"40000", "1", "12|99999999999999.9999", "'40000' non è compreso tra -32768 e 32767"},
        {"32768", "1", "12|99999999999999.9999", "'32768' non è compreso tra -32768 e 32767"},
        {"1", "922337203685477,5808", "12|99999999999999.9999",
         "'922337203685477,5808' non è compreso tra -922337203685477,5808 e 922337203685477,5807"},
        {"1", "0,00001", "12|99999999999999.9999", "'0,00001' ha più di 4 decimali"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.children) + " " + c.balance);
        collection->Locate(QStringLiteral("IRESID"), 1);
        children->setFocus();
        children->selectAll();  // focused already after a refusal
        QTest::keyClick(children, Qt::Key_Backspace);  // starts the edit, the text goes
        ASSERT_EQ(source->EditState(), esEdit);
        QTest::keyClicks(children, QString::fromLatin1(c.children));
        balance->setFocus();
        balance->selectAll();
        QTest::keyClick(balance, Qt::Key_Backspace);
        QTest::keyClicks(balance, QString::fromLatin1(c.balance));
        const QString refusal = QString::fromUtf8(c.refusal);
        if (&c == &cases[0]) {
            TestSupport::Settle();
            TestSupport::Shot(QStringLiteral("dbedit-largest-typed"));
        }
        try {
            source->Post();
            // Reached only when Post did not throw, so a case that should be refused fails here. A
            // case that should be written but throws fails in the handler, where its message is
            // compared with an empty reason.
            EXPECT_TRUE(refusal.isEmpty());
        } catch (const EQzError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Il valore inserito non risulta valido (%1)").arg(refusal));
            // The refused edit is still open; without this the next round would not start from
            // browse.
            source->Cancel();
        }
        EXPECT_EQ(source->EditState(), esBrowse);
        EXPECT_EQ(stored(), QString::fromLatin1(c.stored));
    }
    // Read back into the edit as written.
    collection->Locate(QStringLiteral("IRESID"), 1);
    EXPECT_EQ(balance->Text(), QStringLiteral("99999999999999,9999"));
    TestSupport::Settle();
    TestSupport::Shot(QStringLiteral("dbedit-read-back"));
}

}  // namespace
