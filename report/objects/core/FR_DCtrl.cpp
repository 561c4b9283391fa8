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

TfrDialogControlHooks frDialogControlHooks;

namespace {

void AddConstant(const char* name, int value)
{
    if (frScriptConstants)
        frScriptConstants->SetVariable(QString::fromLatin1(name), QVariant(value));
}

void WriteXmlNumber(QIODevice& stream, const char* name, qint64 value)
{
    frWriteXmlAttribute(stream, QString::fromLatin1(name), value);
}

void WriteXmlText(QIODevice& stream, const char* name, const QString& value)
{
    frWriteXmlAttribute(stream, QString::fromLatin1(name), frEscapeXmlText(value));
}

// A list as one text, each line ended by CR LF.
QString JoinLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

bool Is(const QString& upper, const char* name) { return upper == QLatin1String(name); }

}  // namespace

// ---- TfrStdControl ---------------------------------------------------------------------------------------------

TfrStdControl::TfrStdControl()
{
    Font.Name = QStringLiteral("MS Sans Serif");
    Font.SetSize(8);
}

TfrStdControl::~TfrStdControl()
{
    delete m_live.data();
    Control = nullptr;
}

void TfrStdControl::AttachControl()
{
    if (!frDialogControlHooks.Create)
        return;
    m_live = frDialogControlHooks.Create(*this);
    Control = m_live.data();
    Changed();
}

void TfrStdControl::Changed(bool geometry)
{
    if (m_live && frDialogControlHooks.Update)
        frDialogControlHooks.Update(*this, geometry);
}

void TfrStdControl::SetProperty(const QString& name, const QVariant& value)
{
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
    }
}

QVariant TfrStdControl::GetProperty(const QString& name)
{
    QVariant result = TfrControl::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    if (upper.startsWith(QLatin1String("FONT.")))
        return GetFontProperty(Font, upper);
    if (Is(upper, "COLOR"))
        return QVariant(static_cast<int>(Color));
    if (Is(upper, "ENABLED"))
        return QVariant(Enabled);
    return VarNull();
}

QVariant TfrStdControl::CallMethod(const QString& name, const QVariant& p1, const QVariant& p2,
                                   const QVariant& p3)
{
    QVariant result = TfrControl::CallMethod(name, p1, p2, p3);
    if (name.toUpper() == QLatin1String("SETFOCUS") && m_live && frDialogControlHooks.SetFocus)
        frDialogControlHooks.SetFocus(*this);
    return result;
}

void TfrStdControl::DescribeProperties()
{
    TfrControl::DescribeProperties();
    AddProperty(QStringLiteral("Color"), frdtColor);
    AddProperty(QStringLiteral("Enabled"), frdtBoolean);
    AddProperty(QStringLiteral("Font"), frdtHasEditor, [this] { ShowFontEditor(); });
    AddProperty(QStringLiteral("Font.Name"), 0);
    AddProperty(QStringLiteral("Font.Size"), 0);
    AddProperty(QStringLiteral("Font.Style"), 0);
    AddProperty(QStringLiteral("Font.Color"), 0);
    AddProperty(QStringLiteral("OnClick"), frdtHasEditor | frdtOneObject, [this] { ShowEditor(); });
}

void TfrStdControl::LoadFromStream(QIODevice& stream)
{
    TfrControl::LoadFromStream(stream);
    Color = frReadStreamInteger(stream);
    Enabled = frReadStreamByte(stream) != 0;
    frReadStreamFont(stream, Font);
    Changed();
}

void TfrStdControl::SaveToStream(QIODevice& stream)
{
    TfrControl::SaveToStream(stream);
    frWriteStreamInteger(stream, Color);
    frWriteStreamByte(stream, Enabled ? 1 : 0);
    frWriteStreamFont(stream, Font);
}

void TfrStdControl::SaveToXml(QIODevice& stream)
{
    TfrControl::SaveToXml(stream);
    WriteXmlText(stream, "Font.Name", Font.Name);
    WriteXmlNumber(stream, "Font.Height", Font.Height);
    WriteXmlNumber(stream, "Font.Color", static_cast<qint32>(Font.Color));
    WriteXmlNumber(stream, "Font.Style", Font.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
    WriteXmlNumber(stream, "Color", static_cast<qint32>(Color));
    if (!Enabled)
        frWriteXmlAttribute(stream, QStringLiteral("Enabled"), QStringLiteral("False"));
}

void TfrStdControl::ShowEditor()
{
    if (frDesigner)
        frDesigner->EditScript(*this);
}

void TfrStdControl::DoClick()
{
    if (frOutputMode == 0 || m_clicking)
        return;
    // A script that clicks its own control again (setting CHECKED) does not run itself once more.
    m_clicking = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_clicking};
    frActiveView = this;
    if (!frInterpreter || Script.isEmpty())
        return;
    TfrScriptCode code;
    QStringList errors;
    frInterpreter->CompileScript(Script, code, errors);
    frInterpreter->RunScript(code);
}

void TfrStdControl::ShowFontEditor()
{
    if (!frDialogControlHooks.ChooseFont)
        return;
    TFont font = Font;
    if (!frDialogControlHooks.ChooseFont(font))
        return;
    frDesignerChange([&] {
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
    QStringList edited = list;
    if (!frDesigner->EditLines(edited) || (Restrictions & frrfDontModify))
        return;
    frDesignerChange([&] {
        list = edited;
        Changed();
    });
}

// ---- label -----------------------------------------------------------------------------------------------------

TfrLabelControl::TfrLabelControl()
{
    BaseName = QStringLiteral("Label");
    Width = 32;
    Height = 13;
    AddConstant("taLeftJustify", 0);
    AddConstant("taRightJustify", 1);
    AddConstant("taCenter", 2);
    AttachControl();
    FitToText();
}

void TfrLabelControl::FitToText()
{
    if (!AutoSize || !LiveControl() || !frDialogControlHooks.MeasureLabel)
        return;
    const QSize size = frDialogControlHooks.MeasureLabel(*this);
    if (size.isValid()) {
        Width = size.width();
        Height = size.height();
    }
}

void TfrLabelControl::SetProperty(const QString& name, const QVariant& value)
{
    TfrStdControl::SetProperty(name, value);
    const QString upper = name.toUpper();
    if (Is(upper, "ALIGNMENT"))
        Alignment = static_cast<quint8>(VarAsInteger(value));
    else if (Is(upper, "AUTOSIZE"))
        AutoSize = VarAsBoolean(value);
    else if (Is(upper, "CAPTION"))
        Caption = VarToStr(value);
    else if (Is(upper, "WORDWRAP"))
        WordWrap = VarAsBoolean(value);
    else
        return;
    Changed(frOutputMode == 1);
    FitToText();
}

QVariant TfrLabelControl::GetProperty(const QString& name)
{
    QVariant result = TfrStdControl::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    if (Is(upper, "ALIGNMENT"))
        return QVariant(static_cast<int>(Alignment));
    if (Is(upper, "AUTOSIZE"))
        return QVariant(AutoSize);
    if (Is(upper, "CAPTION"))
        return QVariant(Caption);
    if (Is(upper, "WORDWRAP"))
        return QVariant(WordWrap);
    return VarNull();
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

void TfrLabelControl::LoadFromStream(QIODevice& stream)
{
    TfrStdControl::LoadFromStream(stream);
    Alignment = frReadStreamByte(stream);
    AutoSize = frReadStreamByte(stream) != 0;
    Caption = frReadVersionedString(stream);
    WordWrap = frReadStreamByte(stream) != 0;
    Changed();
    FitToText();
}

void TfrLabelControl::SaveToStream(QIODevice& stream)
{
    TfrStdControl::SaveToStream(stream);
    frWriteStreamByte(stream, Alignment);
    frWriteStreamByte(stream, AutoSize ? 1 : 0);
    frWriteStreamString(stream, Caption);
    frWriteStreamByte(stream, WordWrap ? 1 : 0);
}

void TfrLabelControl::SaveToXml(QIODevice& stream)
{
    TfrStdControl::SaveToXml(stream);
    WriteXmlNumber(stream, "Alignment", Alignment);
    WriteXmlNumber(stream, "AutoSize", AutoSize ? 1 : 0);
    WriteXmlText(stream, "Caption", Caption);
    WriteXmlNumber(stream, "WordWrap", WordWrap ? 1 : 0);
}

// ---- edit ------------------------------------------------------------------------------------------------------

TfrEditControl::TfrEditControl()
{
    BaseName = QStringLiteral("Edit");
    Color = clWindow;
    Width = 121;
    Height = 21;
    AttachControl();
}

void TfrEditControl::SetProperty(const QString& name, const QVariant& value)
{
    TfrStdControl::SetProperty(name, value);
    const QString upper = name.toUpper();
    if (Is(upper, "TEXT"))
        Text = VarToStr(value);
    else if (Is(upper, "READONLY"))
        ReadOnly = VarAsBoolean(value);
    else
        return;
    Changed();
}

QVariant TfrEditControl::GetProperty(const QString& name)
{
    QVariant result = TfrStdControl::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    if (Is(upper, "TEXT"))
        return QVariant(Text);
    if (Is(upper, "READONLY"))
        return QVariant(ReadOnly);
    return VarNull();
}

void TfrEditControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddProperty(QStringLiteral("Text"), frdtString);
    AddProperty(QStringLiteral("ReadOnly"), frdtBoolean);
}

void TfrEditControl::LoadFromStream(QIODevice& stream)
{
    TfrStdControl::LoadFromStream(stream);
    Text = frReadVersionedString(stream);
    ReadOnly = frReadStreamByte(stream) != 0;
    Changed();
}

void TfrEditControl::SaveToStream(QIODevice& stream)
{
    TfrStdControl::SaveToStream(stream);
    frWriteStreamString(stream, Text);
    frWriteStreamByte(stream, ReadOnly ? 1 : 0);
}

void TfrEditControl::SaveToXml(QIODevice& stream)
{
    TfrStdControl::SaveToXml(stream);
    WriteXmlText(stream, "Text", Text);
    WriteXmlNumber(stream, "ReadOnly", ReadOnly ? 1 : 0);
}

// ---- memo ------------------------------------------------------------------------------------------------------

TfrMemoControl::TfrMemoControl()
{
    BaseName = QStringLiteral("Memo");
    Color = clWindow;
    Width = 185;
    Height = 89;
    AttachControl();
}

QString TfrMemoControl::Text() const { return JoinLines(Lines); }

void TfrMemoControl::SetProperty(const QString& name, const QVariant& value)
{
    TfrStdControl::SetProperty(name, value);
    const QString upper = name.toUpper();
    if (Is(upper, "READONLY"))
        ReadOnly = VarAsBoolean(value);
    else if (Is(upper, "TEXT"))
        Lines = frSplitLines(VarToStr(value));
    else
        return;
    Changed();
}

QVariant TfrMemoControl::GetProperty(const QString& name)
{
    QVariant result = TfrStdControl::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    if (Is(upper, "READONLY"))
        return QVariant(ReadOnly);
    if (Is(upper, "LINES.COUNT"))
        return QVariant(static_cast<int>(Lines.size()));
    if (Is(upper, "TEXT"))
        return QVariant(Text());
    return VarNull();
}

QVariant TfrMemoControl::CallMethod(const QString& name, const QVariant& p1, const QVariant& p2,
                                    const QVariant& p3)
{
    QVariant result = TfrStdControl::CallMethod(name, p1, p2, p3);
    if (VarIsNull(result)) {
        CallStringsMethod(Lines, name.toUpper(), result, p1, p2, p3, QStringLiteral("LINES"));
        Changed();
    }
    return result;
}

void TfrMemoControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddProperty(QStringLiteral("Lines"), frdtHasEditor | frdtOneObject, [this] { EditList(Lines); });
    AddProperty(QStringLiteral("Lines.Count"), 0);
    AddProperty(QStringLiteral("ReadOnly"), frdtBoolean);
    AddProperty(QStringLiteral("Text"), 0);
}

void TfrMemoControl::LoadFromStream(QIODevice& stream)
{
    TfrStdControl::LoadFromStream(stream);
    Lines = frSplitLines(frReadVersionedString(stream));
    ReadOnly = frReadStreamByte(stream) != 0;
    Changed();
}

void TfrMemoControl::SaveToStream(QIODevice& stream)
{
    TfrStdControl::SaveToStream(stream);
    frWriteStreamString(stream, Text());
    frWriteStreamByte(stream, ReadOnly ? 1 : 0);
}

void TfrMemoControl::SaveToXml(QIODevice& stream)
{
    TfrStdControl::SaveToXml(stream);
    WriteXmlText(stream, "Lines.Text", Text());
    WriteXmlNumber(stream, "ReadOnly", ReadOnly ? 1 : 0);
}

// ---- button ----------------------------------------------------------------------------------------------------

TfrButtonControl::TfrButtonControl()
{
    BaseName = QStringLiteral("Button");
    Width = 75;
    Height = 25;
    AttachControl();
}

void TfrButtonControl::SetModalResult(int result)
{
    ModalResult = static_cast<qint16>(result);
    Cancel = result == 2;
    Default = result == 1;
}

void TfrButtonControl::SetProperty(const QString& name, const QVariant& value)
{
    TfrStdControl::SetProperty(name, value);
    const QString upper = name.toUpper();
    if (Is(upper, "CAPTION"))
        Caption = VarToStr(value);
    else if (Is(upper, "MODALRESULT"))
        SetModalResult(VarAsInteger(value));
    else if (Is(upper, "CANCEL"))
        Cancel = VarAsBoolean(value);
    else if (Is(upper, "DEFAULT"))
        Default = VarAsBoolean(value);
    else
        return;
    Changed();
}

QVariant TfrButtonControl::GetProperty(const QString& name)
{
    QVariant result = TfrStdControl::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    if (Is(upper, "CAPTION"))
        return QVariant(Caption);
    if (Is(upper, "MODALRESULT"))
        return QVariant(static_cast<int>(ModalResult));
    if (Is(upper, "CANCEL"))
        return QVariant(Cancel);
    if (Is(upper, "DEFAULT"))
        return QVariant(Default);
    return VarNull();
}

void TfrButtonControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddProperty(QStringLiteral("Cancel"), 0);
    AddProperty(QStringLiteral("Caption"), frdtString);
    AddProperty(QStringLiteral("Default"), 0);
    AddEnumProperty(QStringLiteral("ModalResult"), QStringLiteral("mrNone;mrOk;mrCancel"), VarArrayOf({0, 1, 2}));
}

void TfrButtonControl::LoadFromStream(QIODevice& stream)
{
    TfrStdControl::LoadFromStream(stream);
    Caption = frReadVersionedString(stream);
    SetModalResult(static_cast<qint16>(frReadStreamWord(stream)));
    Changed();
}

void TfrButtonControl::SaveToStream(QIODevice& stream)
{
    TfrStdControl::SaveToStream(stream);
    frWriteStreamString(stream, Caption);
    frWriteStreamWord(stream, static_cast<quint16>(ModalResult));
}

void TfrButtonControl::SaveToXml(QIODevice& stream)
{
    TfrStdControl::SaveToXml(stream);
    WriteXmlText(stream, "Caption", Caption);
    WriteXmlNumber(stream, "ModalResult", ModalResult);
}

// ---- check box and radio button --------------------------------------------------------------------------------

TfrCheckBoxControl::TfrCheckBoxControl() : TfrCheckBoxControl(true) {}

TfrCheckBoxControl::TfrCheckBoxControl(bool attach)
{
    BaseName = QStringLiteral("CheckBox");
    Width = 97;
    Height = 17;
    if (attach)
        AttachControl();
}

void TfrCheckBoxControl::SetProperty(const QString& name, const QVariant& value)
{
    TfrStdControl::SetProperty(name, value);
    const QString upper = name.toUpper();
    if (Is(upper, "ALIGNMENT"))
        Alignment = static_cast<quint8>(VarAsInteger(value));
    else if (Is(upper, "CHECKED"))
        Checked = VarAsBoolean(value);
    else if (Is(upper, "CAPTION"))
        Caption = VarToStr(value);
    else
        return;
    Changed();
}

QVariant TfrCheckBoxControl::GetProperty(const QString& name)
{
    QVariant result = TfrStdControl::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    if (Is(upper, "ALIGNMENT"))
        return QVariant(static_cast<int>(Alignment));
    if (Is(upper, "CHECKED"))
        return QVariant(Checked);
    if (Is(upper, "CAPTION"))
        return QVariant(Caption);
    return VarNull();
}

void TfrCheckBoxControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddEnumProperty(QStringLiteral("Alignment"), QStringLiteral("taLeftJustify;taRightJustify"),
                    VarArrayOf({0, 1}));
    AddProperty(QStringLiteral("Checked"), frdtBoolean);
    AddProperty(QStringLiteral("Caption"), frdtString);
}

void TfrCheckBoxControl::LoadFromStream(QIODevice& stream)
{
    TfrStdControl::LoadFromStream(stream);
    Alignment = frReadStreamByte(stream);
    Checked = frReadStreamByte(stream) != 0;
    Caption = frReadVersionedString(stream);
    Changed();
}

void TfrCheckBoxControl::SaveToStream(QIODevice& stream)
{
    TfrStdControl::SaveToStream(stream);
    frWriteStreamByte(stream, Alignment);
    frWriteStreamByte(stream, Checked ? 1 : 0);
    frWriteStreamString(stream, Caption);
}

void TfrCheckBoxControl::SaveToXml(QIODevice& stream)
{
    TfrStdControl::SaveToXml(stream);
    WriteXmlText(stream, "Caption", Caption);
    WriteXmlNumber(stream, "Alignment", Alignment);
    WriteXmlNumber(stream, "Checked", Checked ? 1 : 0);
}

TfrRadioButtonControl::TfrRadioButtonControl() : TfrCheckBoxControl(false)
{
    BaseName = QStringLiteral("RadioButton");
    Caption = QStringLiteral("RadioButton");
    Width = 113;
    Height = 17;
    AttachControl();
}

// ---- list box --------------------------------------------------------------------------------------------------

TfrListBoxControl::TfrListBoxControl()
{
    BaseName = QStringLiteral("ListBox");
    Color = clWindow;
    Width = 121;
    Height = 97;
    AttachControl();
}

void TfrListBoxControl::SetProperty(const QString& name, const QVariant& value)
{
    TfrStdControl::SetProperty(name, value);
    if (name.toUpper() == QLatin1String("ITEMINDEX")) {
        ItemIndex = VarAsInteger(value);
        Changed();
    }
}

QVariant TfrListBoxControl::GetProperty(const QString& name)
{
    QVariant result = TfrStdControl::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    if (Is(upper, "ITEMINDEX"))
        return QVariant(ItemIndex);
    if (Is(upper, "ITEMS.COUNT"))
        return QVariant(static_cast<int>(Items.size()));
    return VarNull();
}

QVariant TfrListBoxControl::CallMethod(const QString& name, const QVariant& p1, const QVariant& p2,
                                       const QVariant& p3)
{
    QVariant result = TfrStdControl::CallMethod(name, p1, p2, p3);
    if (VarIsNull(result)) {
        CallStringsMethod(Items, name.toUpper(), result, p1, p2, p3, QStringLiteral("ITEMS"));
        Changed();
    }
    return result;
}

void TfrListBoxControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddProperty(QStringLiteral("Items"), frdtHasEditor | frdtOneObject, [this] { EditList(Items); });
    AddProperty(QStringLiteral("ItemIndex"), 0);
    AddProperty(QStringLiteral("Items.Count"), 0);
}

void TfrListBoxControl::LoadFromStream(QIODevice& stream)
{
    TfrStdControl::LoadFromStream(stream);
    frReadVersionedLines(stream, Items);
    Changed();
}

void TfrListBoxControl::SaveToStream(QIODevice& stream)
{
    TfrStdControl::SaveToStream(stream);
    frWriteStreamLines(stream, Items);
}

void TfrListBoxControl::SaveToXml(QIODevice& stream)
{
    TfrStdControl::SaveToXml(stream);
    WriteXmlText(stream, "Items.Text", JoinLines(Items));
}

// ---- combo box -------------------------------------------------------------------------------------------------

TfrComboBoxControl::TfrComboBoxControl()
{
    BaseName = QStringLiteral("ComboBox");
    Color = clWindow;
    Width = 145;
    Height = 21;
    AddConstant("csDropDown", 0);
    AddConstant("csDropDownList", 2);
    AddConstant("csLookup", 3);
    AttachControl();
}

QString TfrComboBoxControl::LookupCaption(const QString& item)
{
    const qsizetype at = item.indexOf(u';');
    return at < 0 ? item : item.left(at);
}

QString TfrComboBoxControl::Text() const
{
    const QString shown = Style == csDropDown || ItemIndex < 0 || ItemIndex >= Items.size() ? EditText
                                                                                            : Items[ItemIndex];
    if (Style != csLookup)
        return shown;
    const qsizetype at = shown.indexOf(u';');
    return at < 0 ? shown : shown.mid(at + 1).trimmed();
}

void TfrComboBoxControl::SetProperty(const QString& name, const QVariant& value)
{
    TfrStdControl::SetProperty(name, value);
    const QString upper = name.toUpper();
    if (Is(upper, "ITEMINDEX")) {
        ItemIndex = VarAsInteger(value);
        EditText = ItemIndex >= 0 && ItemIndex < Items.size() ? Items[ItemIndex] : QString();
    } else if (Is(upper, "STYLE")) {
        Style = static_cast<quint8>(VarAsInteger(value));
    } else {
        return;
    }
    Changed();
}

QVariant TfrComboBoxControl::GetProperty(const QString& name)
{
    QVariant result = TfrStdControl::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    if (Is(upper, "ITEMINDEX"))
        return QVariant(ItemIndex);
    if (Is(upper, "STYLE"))
        return QVariant(static_cast<int>(Style));
    if (Is(upper, "TEXT"))
        return QVariant(Text());
    if (Is(upper, "ITEMS.COUNT"))
        return QVariant(static_cast<int>(Items.size()));
    return VarNull();
}

QVariant TfrComboBoxControl::CallMethod(const QString& name, const QVariant& p1, const QVariant& p2,
                                        const QVariant& p3)
{
    QVariant result = TfrStdControl::CallMethod(name, p1, p2, p3);
    if (VarIsNull(result)) {
        CallStringsMethod(Items, name.toUpper(), result, p1, p2, p3, QStringLiteral("ITEMS"));
        Changed();
    }
    return result;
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

void TfrComboBoxControl::LoadFromStream(QIODevice& stream)
{
    TfrStdControl::LoadFromStream(stream);
    frReadVersionedLines(stream, Items);
    const int version = SubVersionMajor * 10 + SubVersionMinor;
    if (version > 10) {
        int style = frReadStreamByte(stream);
        // Records before 2.1 numbered the styles without the gap of csDropDownList.
        if (version <= 20 && style != 0)
            ++style;
        Style = static_cast<quint8>(style);
    }
    Changed();
}

void TfrComboBoxControl::SaveToStream(QIODevice& stream)
{
    SubVersionMinor = 1;
    TfrStdControl::SaveToStream(stream);
    frWriteStreamLines(stream, Items);
    frWriteStreamByte(stream, Style);
}

void TfrComboBoxControl::SaveToXml(QIODevice& stream)
{
    TfrStdControl::SaveToXml(stream);
    WriteXmlText(stream, "Items.Text", JoinLines(Items));
    WriteXmlNumber(stream, "Style", Style);
}

// ---- date edit -------------------------------------------------------------------------------------------------

TfrDateEditControl::TfrDateEditControl()
{
    BaseName = QStringLiteral("DateEdit");
    Color = clWindow;
    Width = 145;
    Height = 21;
    Date = DateTimeFromQDate(Clock::Today());
    AddConstant("dfShort", 0);
    AddConstant("dfLong", 1);
    AttachControl();
}

void TfrDateEditControl::SetProperty(const QString& name, const QVariant& value)
{
    TfrStdControl::SetProperty(name, value);
    const QString upper = name.toUpper();
    if (Is(upper, "DATE"))
        Date = VarAsDateTime(value);
    else if (Is(upper, "DATEFORMAT"))
        DateFormat = static_cast<quint8>(VarAsInteger(value));
    else
        return;
    Changed();
}

QVariant TfrDateEditControl::GetProperty(const QString& name)
{
    QVariant result = TfrStdControl::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    const QString upper = name.toUpper();
    if (Is(upper, "DATE"))
        return VarFromDateTime(std::trunc(Date));
    if (Is(upper, "DATEFORMAT"))
        return QVariant(static_cast<int>(DateFormat));
    return VarNull();
}

void TfrDateEditControl::DescribeProperties()
{
    TfrStdControl::DescribeProperties();
    AddProperty(QStringLiteral("Date"), 0);
    AddEnumProperty(QStringLiteral("DateFormat"), QStringLiteral("dfShort;dfLong"), VarArrayOf({0, 1}));
}

void TfrDateEditControl::LoadFromStream(QIODevice& stream)
{
    TfrStdControl::LoadFromStream(stream);
    DateFormat = frReadStreamByte(stream);
    Changed();
}

void TfrDateEditControl::SaveToStream(QIODevice& stream)
{
    TfrStdControl::SaveToStream(stream);
    frWriteStreamByte(stream, DateFormat);
}

void TfrDateEditControl::SaveToXml(QIODevice& stream)
{
    TfrStdControl::SaveToXml(stream);
    WriteXmlNumber(stream, "DateFormat", DateFormat);
}

// ---- the family ------------------------------------------------------------------------------------------------

const TfrDialogControlClass* frDialogControlClasses()
{
    static const TfrDialogControlClass table[] = {
        {"TfrLabelControl", [] { return static_cast<TfrView*>(new TfrLabelControl); }, "FR_LABELCONTROL", "55450"},
        {"TfrEditControl", [] { return static_cast<TfrView*>(new TfrEditControl); }, "FR_EDITCONTROL", "55451"},
        {"TfrMemoControl", [] { return static_cast<TfrView*>(new TfrMemoControl); }, "FR_MEMOCONTROL", "55452"},
        {"TfrButtonControl", [] { return static_cast<TfrView*>(new TfrButtonControl); }, "FR_BUTTONCONTROL",
         "55453"},
        {"TfrCheckBoxControl", [] { return static_cast<TfrView*>(new TfrCheckBoxControl); }, "FR_CHECKBOXCONTROL",
         "55454"},
        {"TfrRadioButtonControl", [] { return static_cast<TfrView*>(new TfrRadioButtonControl); },
         "FR_RADIOBUTTONCONTROL", "55455"},
        {"TfrListBoxControl", [] { return static_cast<TfrView*>(new TfrListBoxControl); }, "FR_LISTBOXCONTROL",
         "55456"},
        {"TfrComboBoxControl", [] { return static_cast<TfrView*>(new TfrComboBoxControl); }, "FR_COMBOBOXCONTROL",
         "55457"},
        {"TfrDateEditControl", [] { return static_cast<TfrView*>(new TfrDateEditControl); }, "FR_DATEEDITCONTROL",
         "55458"},
        {nullptr, nullptr, nullptr, nullptr},
    };
    return table;
}
