/*
 * Implements the controls a report's dialog can hold: label, edit, memo, button, check box, radio
 * button, list box, combo box and date edit. Each control object carries the stored state, and the
 * calls in frDialogControlHooks create and update the live control that shows it. A control names
 * its own properties once, in Fields, and a TfrControlFields object walks that list to load, save,
 * write XML or serve a script, depending on the pass. TfrStdControl handles the shared font,
 * colour and enabled state before it starts such a walk. Changes then reach the live control
 * through FieldsChanged and Changed, and a click runs the control's script through DoClick.
 */
#include "report/objects/core/FR_DCtrl.h"

#include "platform/Clock.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_ClassInterpreter.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"

#include <cmath>

// The link to the live controls. Each call through it is preceded by a test that the hook is set,
// so with no hooks installed the objects still load, save and answer scripts.
TfrDialogControlHooks frDialogControlHooks;

namespace {

// Called from control constructors, so a constant is set again for each new object of that kind.
// Without a constants table it does nothing.
void AddConstant(const char* name, int value)
{
    if (frScriptConstants)
        frScriptConstants->SetVariable(QString::fromLatin1(name), QVariant(value));
}

void WriteXmlNumber(QIODevice& stream, const char* name, qint64 value)
{
    frWriteXmlAttribute(stream, QString::fromLatin1(name), value);
}

// Escapes the value before writing it, which WriteXmlNumber has no need to do.
void WriteXmlText(QIODevice& stream, const char* name, const QString& value)
{
    frWriteXmlAttribute(stream, QString::fromLatin1(name), frEscapeXmlText(value));
}

// A list as one text, each line ended by CR LF.
QString JoinLines(const QStringList& lines)
{
    // The last line gets its CR LF too: the lines a and b give "a", CR LF, "b", CR LF. An empty
    // list gives an empty text, while a list of one empty line gives a single CR LF.
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// An exact comparison, so the caller must already have upper-cased the first argument and must
// pass the name in capitals.
bool Is(const QString& upper, const char* name) { return upper == QLatin1String(name); }

// How each kind of value is stored in the record, written as an XML attribute and taken from or given to a script.
struct ByteValue {
    static quint8 Read(QIODevice& stream) { return frReadStreamByte(stream); }
    static void Write(QIODevice& stream, quint8 value) { frWriteStreamByte(stream, value); }
    static void Xml(QIODevice& stream, const char* name, quint8 value) { WriteXmlNumber(stream, name, value); }
    // The cast keeps only the low eight bits, so a script value of 256 becomes 0 and -1 becomes
    // 255.
    static quint8 From(const QVariant& value) { return static_cast<quint8>(VarAsInteger(value)); }
    static QVariant To(quint8 value) { return QVariant(static_cast<int>(value)); }
};

struct BoolValue {
    // Any byte other than 0 loads as true, but Write stores only 0 or 1.
    static bool Read(QIODevice& stream) { return frReadStreamByte(stream) != 0; }
    static void Write(QIODevice& stream, bool value) { frWriteStreamByte(stream, value ? 1 : 0); }
    static void Xml(QIODevice& stream, const char* name, bool value) { WriteXmlNumber(stream, name, value ? 1 : 0); }
    static bool From(const QVariant& value) { return VarAsBoolean(value); }
    static QVariant To(bool value) { return QVariant(value); }
};

struct StringValue {
    static QString Read(QIODevice& stream) { return frReadVersionedString(stream); }
    static void Write(QIODevice& stream, const QString& value) { frWriteStreamString(stream, value); }
    static void Xml(QIODevice& stream, const char* name, const QString& value) { WriteXmlText(stream, name, value); }
    static QString From(const QVariant& value) { return VarToStr(value); }
    static QVariant To(const QString& value) { return QVariant(value); }
};

struct WordValue {
    // The value travels as an unsigned word and is cast back here, so -1 is stored as 65535 and
    // still loads as -1.
    static qint16 Read(QIODevice& stream) { return static_cast<qint16>(frReadStreamWord(stream)); }
    static void Write(QIODevice& stream, qint16 value) { frWriteStreamWord(stream, static_cast<quint16>(value)); }
    static void Xml(QIODevice& stream, const char* name, qint16 value) { WriteXmlNumber(stream, name, value); }
    static qint16 From(const QVariant& value) { return static_cast<qint16>(VarAsInteger(value)); }
    static QVariant To(qint16 value) { return QVariant(static_cast<int>(value)); }
};

}  // namespace

// One walk over a control's own properties: reads or writes its record, writes its XML attributes, sets or reads
// the one property a script names, or runs a list method. The value methods return true when they took a new
// value (loaded, or set by the script).
class TfrControlFields {
public:
    // The stream passes are fpLoad, fpSave and fpXml and need m_stream; the script passes are
    // fpSet, fpGet and fpCall and need the upper-cased name instead.
    enum Pass : quint8 { fpLoad, fpSave, fpXml, fpSet, fpGet, fpCall };
    // Where a value goes: by default the record, the XML attributes and the script property of its name.
    enum Use : int { fuRecord = 1, fuXml = 2, fuScript = 4, fuAll = 7 };

    TfrControlFields(Pass pass, QIODevice& stream) : m_pass(pass), m_stream(&stream) {}
    // Keeps pointers to the caller's values, not copies, so the object must not outlive them.
    // fpSet needs `value`, and fpCall needs all three because List dereferences them; fpGet uses
    // none.
    TfrControlFields(Pass pass, const QString& upper, const QVariant* value = nullptr,
                     const QVariant* p2 = nullptr, const QVariant* p3 = nullptr)
        : m_pass(pass), m_upper(upper), m_value(value), m_p2(p2), m_p3(p3)
    {
    }

    bool Loading() const { return m_pass == fpLoad; }
    // A script's name was the class's own (for a method: the class has a list to try it on).
    bool Matched() const { return m_matched; }
    const QVariant& Result() const { return m_result; }

    bool Byte(const char* name, quint8& value, int use = fuAll) { return Field<ByteValue>(name, value, use); }
    bool Bool(const char* name, bool& value, int use = fuAll) { return Field<BoolValue>(name, value, use); }
    bool String(const char* name, QString& value, int use = fuAll) { return Field<StringValue>(name, value, use); }
    bool Word(const char* name, qint16& value, int use = fuAll) { return Field<WordValue>(name, value, use); }

    // A list stored as a line list, or `asText` as one text of CR LF ended lines. Its XML attribute is
    // "<name>.Text", scripts read "<NAME>.COUNT" and call the list methods on "<NAME>".
    void List(const char* name, QStringList& list, bool asText)
    {
        // The fpLoad and fpSave branches must agree on `asText`, since the two forms are different
        // records. Changing the flag for an existing control would make its stored records
        // unreadable.
        switch (m_pass) {
        case fpLoad:
            if (asText)
                list = frSplitLines(frReadVersionedString(*m_stream));
            else
                frReadVersionedLines(*m_stream, list);
            break;
        case fpSave:
            if (asText)
                frWriteStreamString(*m_stream, JoinLines(list));
            else
                frWriteStreamLines(*m_stream, list);
            break;
        case fpXml:
            frWriteXmlAttribute(*m_stream, QString::fromLatin1(name) + QStringLiteral(".Text"),
                                frEscapeXmlText(JoinLines(list)));
            break;
        // A list is not assigned as a whole by a script. A class that wants this offers a property
        // of its own through Takes, as the memo does with Text.
        case fpSet:
            break;
        case fpGet:
            // The 6 is the length of ".COUNT". For the list Items the name must have 5 + 6 = 11
            // characters, start with Items in any case and end with .COUNT, so a longer name that
            // merely begins and ends alike is not taken.
            if (!m_matched && m_upper.size() == qsizetype(qstrlen(name)) + 6 &&
                m_upper.startsWith(QLatin1String(name), Qt::CaseInsensitive) &&
                m_upper.endsWith(QLatin1String(".COUNT"))) {
                m_matched = true;
                m_result = QVariant(static_cast<int>(list.size()));
            }
            break;
        case fpCall:
            // A list is tried only while there is no result yet, so the first list that gives one
            // ends the search.
            if (VarIsNull(m_result)) {
                // Set whether or not the list knows the method: here a match means only that there
                // was a list to try.
                m_matched = true;
                TfrObject::CallStringsMethod(list, m_upper, m_result, *m_value, *m_p2, *m_p3,
                                             QString::fromLatin1(name));
            }
            break;
        }
    }

    // A script property the class works out itself: Takes is true when the script sets it (the value is Value()),
    // Gives answers a script reading it.
    bool Takes(const char* name)
    {
        // Outside fpSet this is false at once, so a class can call Takes unconditionally in Fields
        // without disturbing loading or saving.
        if (m_pass != fpSet || !Named(name))
            return false;
        m_matched = true;
        return true;
    }
    // Valid only after Takes or Field has accepted the name; the stream passes and fpGet leave the
    // pointer null.
    const QVariant& Value() const { return *m_value; }
    template <class Get>
    void Gives(const char* name, Get get)
    {
        // `get` runs only when the script asks for this very name, so a costly value, such as a
        // joined text, is not built on the other passes.
        if (m_pass == fpGet && Named(name)) {
            m_matched = true;
            m_result = get();
        }
    }

private:
    bool Named(const char* name) const
    {
        // The first property that matches wins; once m_matched is set, later ones of the same name
        // are passed over.
        return !m_matched && m_upper.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    }

    // The one place that decides what a simple property does on each pass. Kind supplies the
    // conversions and `use` switches off the record, the XML or the script side. It returns true
    // only when `value` was just replaced, so a caller can adjust dependent state right there.
    template <class Kind, class T>
    bool Field(const char* name, T& value, int use)
    {
        switch (m_pass) {
        case fpLoad:
            // Nothing is read from the stream here, which must mirror fpSave: a property left out
            // of the record must be skipped on both sides or everything after it shifts.
            if (!(use & fuRecord))
                return false;
            value = Kind::Read(*m_stream);
            return true;
        case fpSave:
            if (use & fuRecord)
                Kind::Write(*m_stream, value);
            return false;
        case fpXml:
            if (use & fuXml)
                Kind::Xml(*m_stream, name, value);
            return false;
        case fpSet:
            // The `use` test comes first because Takes marks the name as matched; the other way
            // round, a property closed to scripts would count as set.
            if (!(use & fuScript) || !Takes(name))
                return false;
            value = Kind::From(*m_value);
            return true;
        case fpGet:
            if (use & fuScript)
                Gives(name, [&] { return Kind::To(value); });
            return false;
        case fpCall:
            return false;
        }
        return false;
    }

    Pass m_pass;
    QIODevice* m_stream = nullptr;
    QString m_upper;
    const QVariant* m_value = nullptr;
    const QVariant* m_p2 = nullptr;
    const QVariant* m_p3 = nullptr;
    bool m_matched = false;
    // Starts as Null, so a script name that nothing answers reads as Null.
    QVariant m_result = VarNull();
};

// ---- TfrStdControl ---------------------------------------------------------------------------------------------

TfrStdControl::TfrStdControl(const char* baseName, int width, int height, TColor color)
{
    // Sets only the common defaults. The live control is not created here but by AttachControl in
    // the concrete constructor, because during this constructor the object is not yet of its
    // derived type.
    BaseName = QString::fromLatin1(baseName);
    Width = width;
    Height = height;
    Color = color;
    Font.Name = QStringLiteral("MS Sans Serif");
    Font.SetSize(8);
}

TfrStdControl::~TfrStdControl()
{
    // The live control belongs to this object. Deleting null does nothing, so a control that was
    // never attached needs no test.
    delete m_live.data();
    Control = nullptr;
}

// To be called once, as a concrete constructor's step after its defaults are in place. The closing
// Changed pushes those defaults to the new live control.
void TfrStdControl::AttachControl()
{
    if (!frDialogControlHooks.Create)
        return;
    // m_live is the owning reference and Control the plain copy of it, so the two are set together
    // here and must not drift apart.
    m_live = frDialogControlHooks.Create(*this);
    Control = m_live.data();
    Changed();
}

// Brings the live control up to date after a change of state. `geometry` is handed on to the hook
// and is true only where a script has changed position, size, visibility or a label's fields on a
// running dialog.
void TfrStdControl::Changed(bool geometry)
{
    if (m_live && frDialogControlHooks.Update)
        frDialogControlHooks.Update(*this, geometry);
}

void TfrStdControl::SetProperty(const QString& name, const QVariant& value)
{
    // The base goes first, so by the time the branches below refresh the live control the object
    // already holds whatever the base took from the name.
    TfrControl::SetProperty(name, value);
    const QString upper = name.toUpper();
    if (upper.startsWith(QLatin1String("FONT."))) {
        SetFontProperty(Font, upper, value);
        Changed();
    } else if (Is(upper, "COLOR")) {
        Color = VarAsInteger(value);
        Changed();
    } else if (Is(upper, "ENABLED")) {
        Enabled = VarAsBoolean(value);
        Changed();
    } else if (Is(upper, "LEFT") || Is(upper, "TOP") || Is(upper, "WIDTH") || Is(upper, "HEIGHT") ||
               Is(upper, "VISIBLE")) {
        // Scripts move, size and hide the live control only while its dialog runs.
        if (frOutputMode == 1)
            Changed(true);
    } else {
        // Only names not handled above reach the control's own properties. A name that Fields does
        // not know leaves Matched false, and the live control is not touched.
        TfrControlFields fields(TfrControlFields::fpSet, upper, &value);
        Fields(fields);
        if (fields.Matched())
            FieldsChanged(true);
    }
}

QVariant TfrStdControl::GetProperty(const QString& name)
{
    QVariant result = TfrControl::GetProperty(name);
    // The base's answer has priority; the names below are tried only when it gives Null.
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    if (upper.startsWith(QLatin1String("FONT.")))
        return GetFontProperty(Font, upper);
    if (Is(upper, "COLOR"))
        return QVariant(static_cast<int>(Color));
    if (Is(upper, "ENABLED"))
        return QVariant(Enabled);
    TfrControlFields fields(TfrControlFields::fpGet, upper);
    Fields(fields);
    return fields.Result();
}

QVariant TfrStdControl::CallMethod(const QString& name, const QVariant& p1, const QVariant& p2,
                                   const QVariant& p3)
{
    QVariant result = TfrControl::CallMethod(name, p1, p2, p3);
    const QString upper = name.toUpper();
    if (upper == QLatin1String("SETFOCUS") && m_live && frDialogControlHooks.SetFocus)
        frDialogControlHooks.SetFocus(*this);
    // A result from the base ends the search. Otherwise the control's lists are tried, and since
    // such a call may have changed a list, the live control is refreshed. Controls without a list
    // never match, so nothing is refreshed for them.
    if (VarIsNull(result)) {
        TfrControlFields fields(TfrControlFields::fpCall, upper, &p1, &p2, &p3);
        Fields(fields);
        if (fields.Matched()) {
            result = fields.Result();
            Changed();
        }
    }
    return result;
}

void TfrStdControl::DescribeProperties()
{
    TfrControl::DescribeProperties();
    AddProperty(QStringLiteral("Color"), frdtColor);
    AddProperty(QStringLiteral("Enabled"), frdtBoolean);
    // The editor callbacks capture this object, and for lists later on also reach its members, so
    // the property descriptions must not be used after the object is gone.
    AddProperty(QStringLiteral("Font"), frdtHasEditor, [this] { ShowFontEditor(); });
    AddProperty(QStringLiteral("Font.Name"), 0);
    AddProperty(QStringLiteral("Font.Size"), 0);
    AddProperty(QStringLiteral("Font.Style"), 0);
    AddProperty(QStringLiteral("Font.Color"), 0);
    AddProperty(QStringLiteral("OnClick"), frdtHasEditor | frdtOneObject, [this] { ShowEditor(); });
}

void TfrStdControl::LoadFromStream(QIODevice& stream)
{
    // The order is the record format: base part, colour, enabled byte, font, then the properties
    // in the order Fields lists them. SaveToStream must write exactly the same sequence.
    TfrControl::LoadFromStream(stream);
    Color = frReadStreamInteger(stream);
    Enabled = frReadStreamByte(stream) != 0;
    frReadStreamFont(stream, Font);
    TfrControlFields fields(TfrControlFields::fpLoad, stream);
    Fields(fields);
    // Called once after the whole record is read, so the live control never shows a half-loaded
    // state. False tells the control that the change did not come from a script.
    FieldsChanged(false);
}

void TfrStdControl::SaveToStream(QIODevice& stream)
{
    TfrControl::SaveToStream(stream);
    frWriteStreamInteger(stream, Color);
    frWriteStreamByte(stream, Enabled ? 1 : 0);
    frWriteStreamFont(stream, Font);
    TfrControlFields fields(TfrControlFields::fpSave, stream);
    Fields(fields);
}

void TfrStdControl::SaveToXml(QIODevice& stream)
{
    TfrControl::SaveToXml(stream);
    WriteXmlText(stream, "Font.Name", Font.Name);
    WriteXmlNumber(stream, "Font.Height", Font.Height);
    // The cast to a signed 32-bit number means a colour with its top bit set is written as a
    // negative value.
    WriteXmlNumber(stream, "Font.Color", static_cast<qint32>(Font.Color));
    // Only the four known style bits go out; any other bit in Style is dropped.
    WriteXmlNumber(stream, "Font.Style", Font.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
    WriteXmlNumber(stream, "Color", static_cast<qint32>(Color));
    // Written only when the control is disabled, so an absent attribute stands for enabled.
    if (!Enabled)
        frWriteXmlAttribute(stream, QStringLiteral("Enabled"), QStringLiteral("False"));
    TfrControlFields fields(TfrControlFields::fpXml, stream);
    Fields(fields);
}

// A control with no properties of its own needs no override. In an override the order of the calls
// is the order of the record, so moving or inserting one breaks the records already stored.
void TfrStdControl::Fields(TfrControlFields&) {}

void TfrStdControl::FieldsChanged(bool) { Changed(); }

void TfrStdControl::ShowEditor()
{
    if (frDesigner)
        frDesigner->EditScript(*this);
}

void TfrStdControl::DoClick()
{
    // No script runs in output mode 0. The flag stops a second run on the same control only; a
    // script may still click another control.
    if (frOutputMode == 0 || m_clicking)
        return;
    // A script that clicks its own control again (setting CHECKED) does not run itself once more.
    m_clicking = true;
    // The destructor clears the flag on each way out, including the early return below and an
    // exception from the script. Without it the control would ignore later clicks.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_clicking};
    // Set before the test for an empty script, so the clicked control becomes the active view even
    // when it has nothing to run.
    frActiveView = this;
    if (!frInterpreter || Script.isEmpty())
        return;
    // Compiled afresh on each click, so a change to Script takes effect at the next one.
    TfrScriptCode code;
    QStringList errors;
    frInterpreter->CompileScript(Script, code, errors);
    frInterpreter->RunScript(code);
}

void TfrStdControl::ShowFontEditor()
{
    if (!frDialogControlHooks.ChooseFont)
        return;
    // The dialog works on a copy, so cancelling leaves the fonts untouched.
    TFont font = Font;
    if (!frDialogControlHooks.ChooseFont(font))
        return;
    frDesignerChange([&] {
        // The chosen font goes to the selected objects, not just to this one; the cast skips
        // selected views that are not dialog controls.
        for (TfrView* v : frSelectedObjects(frrfDontModify))
            if (auto* control = dynamic_cast<TfrStdControl*>(v)) {
                control->Font = font;
                control->Changed();
            }
    });
}

void TfrStdControl::EditList(QStringList& list)
{
    if (!frDesigner)
        return;
    // Edited as a copy and assigned only inside the designer change. The restriction is tested
    // after the editor closes, so a restricted object can still show its lines but keeps the old
    // ones.
    QStringList edited = list;
    if (!frDesigner->EditLines(edited) || (Restrictions & frrfDontModify))
        return;
    frDesignerChange([&] {
        list = edited;
        Changed();
    });
}

// ---- label -----------------------------------------------------------------------------------------------------

TfrLabelControl::TfrLabelControl() : TfrStdControl("Label", 32, 13)
{
    AddConstant("taLeftJustify", 0);
    AddConstant("taRightJustify", 1);
    AddConstant("taCenter", 2);
    AttachControl();
    // Must follow AttachControl, since measuring needs a live label.
    FitToText();
}

void TfrLabelControl::FitToText()
{
    if (!AutoSize || !LiveControl() || !frDialogControlHooks.MeasureLabel)
        return;
    const QSize size = frDialogControlHooks.MeasureLabel(*this);
    // QSize counts 0 by 0 as valid, so only a negative width or height is ignored and leaves the
    // old size in place.
    if (size.isValid()) {
        Width = size.width();
        Height = size.height();
    }
}

void TfrLabelControl::Fields(TfrControlFields& fields)
{
    fields.Byte("Alignment", Alignment);
    fields.Bool("AutoSize", AutoSize);
    fields.String("Caption", Caption);
    fields.Bool("WordWrap", WordWrap);
}

void TfrLabelControl::FieldsChanged(bool byScript)
{
    // A script reshapes a label on a running dialog; with AutoSize the object follows the label.
    Changed(byScript && frOutputMode == 1);
    FitToText();
}

void TfrLabelControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddEnumProperty(QStringLiteral("Alignment"), QStringLiteral("taLeftJustify;taRightJustify;taCenter"),
                    VarArrayOf({0, 1, 2}));
    AddProperty(QStringLiteral("AutoSize"), frdtBoolean);
    AddProperty(QStringLiteral("Caption"), frdtString);
    AddProperty(QStringLiteral("WordWrap"), frdtBoolean);
}

void TfrLabelControl::Draw(TCanvas& canvas)
{
    BeginDraw(&canvas);
    // With AutoSize the object takes the label's size; otherwise the label takes the object's (when painted).
    FitToText();
    ScaleGeometry();
    PaintControl();
    RestoreGeometry();
}

// ---- edit ------------------------------------------------------------------------------------------------------

TfrEditControl::TfrEditControl() : TfrStdControl("Edit", 121, 21, clWindow) { AttachControl(); }

void TfrEditControl::Fields(TfrControlFields& fields)
{
    fields.String("Text", Text);
    fields.Bool("ReadOnly", ReadOnly);
}

void TfrEditControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddProperty(QStringLiteral("Text"), frdtString);
    AddProperty(QStringLiteral("ReadOnly"), frdtBoolean);
}

// ---- memo ------------------------------------------------------------------------------------------------------

TfrMemoControl::TfrMemoControl() : TfrStdControl("Memo", 185, 89, clWindow) { AttachControl(); }

QString TfrMemoControl::Text() const { return JoinLines(Lines); }

// Lines is the only stored form and goes into the record as one text. Text exists for scripts
// alone: setting it replaces all lines, and reading it joins them, so a non-empty text always ends
// with CR LF.
void TfrMemoControl::Fields(TfrControlFields& fields)
{
    fields.List("Lines", Lines, true);
    fields.Bool("ReadOnly", ReadOnly);
    if (fields.Takes("Text"))
        Lines = frSplitLines(VarToStr(fields.Value()));
    fields.Gives("Text", [this] { return QVariant(Text()); });
}

void TfrMemoControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddProperty(QStringLiteral("Lines"), frdtHasEditor | frdtOneObject, [this] { EditList(Lines); });
    AddProperty(QStringLiteral("Lines.Count"), 0);
    AddProperty(QStringLiteral("ReadOnly"), frdtBoolean);
    AddProperty(QStringLiteral("Text"), 0);
}

// ---- button ----------------------------------------------------------------------------------------------------

TfrButtonControl::TfrButtonControl() : TfrStdControl("Button", 75, 25) { AttachControl(); }

// Keeps the two flags in step with the result: 1 makes the button the default one, 2 the cancel
// one, and any other value clears both.
void TfrButtonControl::SetModalResult(int result)
{
    ModalResult = static_cast<qint16>(result);
    Cancel = result == 2;
    Default = result == 1;
}

void TfrButtonControl::Fields(TfrControlFields& fields)
{
    fields.String("Caption", Caption);
    // True after loading and after a script set ModalResult, so the flags are worked out again in
    // both cases.
    if (fields.Word("ModalResult", ModalResult))
        SetModalResult(ModalResult);
    // Cancel and Default are open to scripts but kept out of the record and the XML. A script may
    // set them apart from ModalResult, but that lasts only until ModalResult is set again, and it
    // is not saved.
    fields.Bool("Cancel", Cancel, TfrControlFields::fuScript);
    fields.Bool("Default", Default, TfrControlFields::fuScript);
}

void TfrButtonControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddProperty(QStringLiteral("Cancel"), 0);
    AddProperty(QStringLiteral("Caption"), frdtString);
    AddProperty(QStringLiteral("Default"), 0);
    AddEnumProperty(QStringLiteral("ModalResult"), QStringLiteral("mrNone;mrOk;mrCancel"), VarArrayOf({0, 1, 2}));
}

// ---- check box and radio button --------------------------------------------------------------------------------

TfrCheckBoxControl::TfrCheckBoxControl() : TfrCheckBoxControl("CheckBox", 97) { AttachControl(); }

// Does not attach a live control, so the radio button can share it and attach just once, when the
// object has its final type.
TfrCheckBoxControl::TfrCheckBoxControl(const char* baseName, int width) : TfrStdControl(baseName, width, 17)
{
    Caption = QString::fromLatin1(baseName);
}

void TfrCheckBoxControl::Fields(TfrControlFields& fields)
{
    // The XML attributes put the caption first, the record last.
    fields.String("Caption", Caption, TfrControlFields::fuXml);
    fields.Byte("Alignment", Alignment);
    fields.Bool("Checked", Checked);
    // The two Caption calls have separate uses that together make up all three, so each pass
    // handles the caption exactly once.
    fields.String("Caption", Caption, TfrControlFields::fuRecord | TfrControlFields::fuScript);
}

void TfrCheckBoxControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddEnumProperty(QStringLiteral("Alignment"), QStringLiteral("taLeftJustify;taRightJustify"),
                    VarArrayOf({0, 1}));
    AddProperty(QStringLiteral("Checked"), frdtBoolean);
    AddProperty(QStringLiteral("Caption"), frdtString);
}

TfrRadioButtonControl::TfrRadioButtonControl() : TfrCheckBoxControl("RadioButton", 113) { AttachControl(); }

// ---- list box --------------------------------------------------------------------------------------------------

TfrListBoxControl::TfrListBoxControl() : TfrStdControl("ListBox", 121, 97, clWindow) { AttachControl(); }

void TfrListBoxControl::Fields(TfrControlFields& fields)
{
    // Stored as a line list, unlike the memo's single text.
    fields.List("Items", Items, false);
    // The index is neither stored nor checked against the number of items; any integer a script
    // gives is kept as it is.
    if (fields.Takes("ItemIndex"))
        ItemIndex = VarAsInteger(fields.Value());
    fields.Gives("ItemIndex", [this] { return QVariant(ItemIndex); });
}

void TfrListBoxControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddProperty(QStringLiteral("Items"), frdtHasEditor | frdtOneObject, [this] { EditList(Items); });
    AddProperty(QStringLiteral("ItemIndex"), 0);
    AddProperty(QStringLiteral("Items.Count"), 0);
}

// ---- combo box -------------------------------------------------------------------------------------------------

TfrComboBoxControl::TfrComboBoxControl() : TfrStdControl("ComboBox", 145, 21, clWindow)
{
    // The values leave out 1, and the enumeration in DescribeProperties uses the same 0, 2 and 3;
    // the style correction in Fields depends on this gap.
    AddConstant("csDropDown", 0);
    AddConstant("csDropDownList", 2);
    AddConstant("csLookup", 3);
    AttachControl();
}

// The part shown for a lookup item is what stands before the first semicolon: "North;17" shows
// "North". An item without a semicolon is shown whole.
QString TfrComboBoxControl::LookupCaption(const QString& item)
{
    const qsizetype at = item.indexOf(u';');
    return at < 0 ? item : item.left(at);
}

QString TfrComboBoxControl::Text() const
{
    // The typed text counts in the free-entry style and whenever the index points at no item,
    // which also keeps Items from being read out of range.
    const QString shown = Style == csDropDown || ItemIndex < 0 || ItemIndex >= Items.size() ? EditText
                                                                                            : Items[ItemIndex];
    if (Style != csLookup)
        return shown;
    // In a lookup the value is what follows the first semicolon, trimmed: "North; 17" gives "17".
    // Without a semicolon the whole item is the value.
    const qsizetype at = shown.indexOf(u';');
    return at < 0 ? shown : shown.mid(at + 1).trimmed();
}

void TfrComboBoxControl::Fields(TfrControlFields& fields)
{
    fields.List("Items", Items, false);
    // Records up to 1.0 end before the style; before 2.1 they numbered the styles without the gap of
    // csDropDownList.
    const int version = SubVersionMajor * 10 + SubVersionMinor;
    // The version is major times ten plus minor, so 2.1 is 21. A record at 10 or below has no
    // style byte, and reading one would take a byte that belongs to whatever follows.
    if (!fields.Loading() || version > 10) {
        // For versions 11 to 20 a stored 1 becomes 2 and a stored 2 becomes 3, while 0 stays. The
        // Loading test keeps a style set by a script from being shifted too.
        if (fields.Byte("Style", Style) && fields.Loading() && version <= 20 && Style != 0)
            ++Style;
    }
    if (fields.Takes("ItemIndex")) {
        ItemIndex = VarAsInteger(fields.Value());
        // EditText follows the chosen item, in full with any semicolon part, and an index outside
        // the list empties it. Text can therefore not return what was typed before the script
        // moved the index.
        EditText = ItemIndex >= 0 && ItemIndex < Items.size() ? Items[ItemIndex] : QString();
    }
    fields.Gives("ItemIndex", [this] { return QVariant(ItemIndex); });
    fields.Gives("Text", [this] { return QVariant(Text()); });
}

void TfrComboBoxControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddProperty(QStringLiteral("Items"), frdtHasEditor | frdtOneObject, [this] { EditList(Items); });
    AddProperty(QStringLiteral("ItemIndex"), 0);
    AddProperty(QStringLiteral("Items.Count"), 0);
    AddEnumProperty(QStringLiteral("Style"), QStringLiteral("csDropDown;csDropDownList;csLookup"),
                    VarArrayOf({0, 2, 3}));
    AddProperty(QStringLiteral("Text"), 0);
}

void TfrComboBoxControl::SaveToStream(QIODevice& stream)
{
    // Must be set before the record is written: the style goes out in the numbering with the gap,
    // and a minor version of 0 under major 2 would make Fields shift it again on loading.
    SubVersionMinor = 1;
    TfrStdControl::SaveToStream(stream);
}

// ---- date edit -------------------------------------------------------------------------------------------------

TfrDateEditControl::TfrDateEditControl() : TfrStdControl("DateEdit", 145, 21, clWindow)
{
    // Starts at today's date. Fields puts only the format into the record and the XML, so loading
    // does not bring back an earlier date.
    Date = DateTimeFromQDate(Clock::Today());
    AddConstant("dfShort", 0);
    AddConstant("dfLong", 1);
    AttachControl();
}

void TfrDateEditControl::Fields(TfrControlFields& fields)
{
    fields.Byte("DateFormat", DateFormat);
    if (fields.Takes("Date"))
        Date = VarAsDateTime(fields.Value());
    // A script reads the day alone: a Date of 45000.75 is given as 45000. The time part is dropped
    // only here; setting the property keeps it in Date.
    fields.Gives("Date", [this] { return VarFromDateTime(std::trunc(Date)); });
}

void TfrDateEditControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddProperty(QStringLiteral("Date"), 0);
    AddEnumProperty(QStringLiteral("DateFormat"), QStringLiteral("dfShort;dfLong"), VarArrayOf({0, 1}));
}
