/*
 * Binds text edits to one field of a data source's data set, with a small icon beside each edit,
 * and adds a lookup edit that shows a text while holding an integer key. Field changes arrive
 * through the data link and end in SetLoadedText, whose loading flag keeps them from counting as
 * user input. Keys pass the modify test, start an insert or an edit on the data source and mark it
 * modified; the data source then asks for the result through Validate and GetValue, which convert
 * the text by the field's class. The lookup edit builds three queries from one list command text
 * (by key, by code, by typed text), and SetKeyValue is where their results become the held key.
 */
#include "framework/QzCDBCtrls.h"

#include "controls/ImgList.h"
#include "controls/VCLUtils.h"
#include "framework/QzFSearch.h"
#include "framework/QzFVuota.h"
#include "framework/QzUConfig.h"
#include "framework/QzUForms.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUImgList.h"
#include "framework/QzUMessages.h"
#include "framework/QzUUtil.h"
#include "platform/Color.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/data/Params.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

constexpr int kIconSize = 10;
constexpr TColor kCodeBoxColor = 32768;  // green
constexpr int kDefaultSearchWaitMs = 500;
constexpr int VK_F8 = 0x77;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD9 = 0x69;

// Placeholder the list command text must contain. BuildQueries puts a condition with a parameter
// in its place; the search window gets "1=1" there unless a handler supplies the text.
const QString& WhereMacro()
{
    static const QString macro = QStringLiteral("##WHERE##");
    return macro;
}

// The database-wait cursor while it lives.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so every set needs exactly one restore; a copy of this
    // object would restore twice, hence no copying.
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A failure met while painting is shown once the painting is over.
void ShowAfterPainting(QObject* context, const std::exception& error)
{
    const auto* own = dynamic_cast<const Exception*>(&error);
    const QString text = own ? own->Message() : QString::fromUtf8(error.what());
    // The text is copied into the lambda because the exception object is gone by the time the
    // timer fires. With `context` given, Qt drops the call if that object is destroyed first.
    QTimer::singleShot(0, context, [text] { QzShowException(Exception(text)); });
}

// A refusal of the edit's text, in the words the data source puts after "Il valore inserito non risulta valido".
[[noreturn]] void Refuse(const QString& text, const QString& reason)
{
    throw EConvertError(u'\'' + text + QStringLiteral("' ") + reason);
}

// The class library's reading of a boolean text: True/False in any case, or a number (not 0 is true).
bool TextToBool(const QString& text, const TField* field)
{
    // The fixed words come first, then the field's own two texts, then numbers: "TRUE" and "2"
    // give true, "0" gives false, unless the field shows "0" as its true text. The isEmpty tests
    // keep a blank text from matching a field text that was not set.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // The texts the field itself shows for its two values.
    if (const auto* b = dynamic_cast<const TBooleanField*>(field)) {
        if (!b->TrueText().isEmpty() && t.compare(b->TrueText(), Qt::CaseInsensitive) == 0)
            return true;
        if (!b->FalseText().isEmpty() && t.compare(b->FalseText(), Qt::CaseInsensitive) == 0)
            return false;
    }
    double number = 0;
    if (TryStrToFloat(t, number) && std::isfinite(number))
        return number != 0;
    Refuse(text, QStringLiteral("non è un valore logico valido"));
}

// Callers turn an empty text into Null before coming here; a text of blanks only does reach this
// parse. The message quotes the text as typed, not the trimmed one.
TDateTime TextToDateTime(const QString& text)
{
    TDateTime value = 0;
    if (!TryStrToDateTime(text.trimmed(), value))
        Refuse(text, QStringLiteral("non è una data valida"));
    return value;
}

// The range of the integer field's class.
void IntegerRange(const TField* field, qint64& lo, qint64& hi)
{
    // The last branch gives the 32-bit range to every class not named before it, so a narrower or
    // wider integer class needs its own test above it.
    if (dynamic_cast<const TSmallintField*>(field))
        lo = std::numeric_limits<qint16>::min(), hi = std::numeric_limits<qint16>::max();
    else if (dynamic_cast<const TWordField*>(field))
        lo = 0, hi = std::numeric_limits<quint16>::max();
    else if (dynamic_cast<const TLargeintField*>(field))
        lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    else
        lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
}

// Turns a text into an integer within the range of the field's class; blank text is 0. For a
// smallint field "40000" passes the digit test and is then refused as not between -32768 and
// 32767.
qint64 TextToInteger(const TField* field, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    qint64 lo = 0, hi = 0;
    IntegerRange(field, lo, hi);
    // A sign counts only in first place and only with something after it, so "-5" passes while "-"
    // and "5-" do not.
    bool digits = !t.isEmpty();
    for (qsizetype i = 0; i < t.size(); ++i)
        digits = digits && (t[i].isDigit() || (i == 0 && (t[i] == u'-' || t[i] == u'+') && t.size() > 1));
    if (!digits)
        Refuse(text, QStringLiteral("non è un numero intero valido"));
    qint64 value = 0;
    // The characters are already known to be digits, so a failed conversion is reported as out of
    // range too; that covers a number too long for 64 bits.
    if (!TryStrToInt64(t, value) || value < lo || value > hi)
        Refuse(text, QStringLiteral("non è compreso tra %1 e %2").arg(lo).arg(hi));
    return value;
}

// "-123.45" as the decimal of `scaled` with `scale` decimals, in the decimal separator of the settings.
QString ScaledText(qint64 scaled, int scale)
{
    const bool negative = scaled < 0;
    // The sign is removed in unsigned arithmetic because the smallest qint64 has no positive
    // counterpart.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(scaled) : static_cast<quint64>(scaled);
    // Padding to scale + 1 digits leaves at least one digit before the separator: 5 with scale 2
    // becomes "005" and then "0,05" where the separator is a comma.
    QString digits = QString::number(magnitude).rightJustified(scale + 1, u'0');
    if (scale > 0)
        digits.insert(digits.size() - scale, FormatSettings().DecimalSeparator);
    return negative ? u'-' + digits : digits;
}

// The value of a decimal field's text, exact: a Currency where four decimals hold it, else the decimal text with a
// point. Refused beyond the field's decimals or beyond the integer the database keeps it in (16, 32 or 64 bits by
// the field's digits), as that place would not hold it.
QVariant TextToDecimal(const TBCDField* field, const QString& text)
{
    // Parses the text by hand so that no digit passes through a double. With a comma as separator
    // and scale 2, "12,50" gives intPart "12" and frac "50", later the scaled integer 1250 and a
    // Currency of 12.5.
    const QString t = text.trimmed();
    const int scale = std::max(field->Size(), 0);
    if (t.isEmpty())
        return VarFromCurrency(Currency{0});
    QString intPart, frac;
    bool negative = false, point = false;
    qsizetype i = 0;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        i = 1;
    }
    // Only digits and one decimal separator are accepted after the sign; thousands separators,
    // exponents and inner blanks are refused.
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9')
            (point ? frac : intPart).append(c);
        else if (!point && c == FormatSettings().DecimalSeparator)
            point = true;
        else
            Refuse(text, QStringLiteral("non è un numero valido"));
    }
    // Catches a lone sign or a lone separator. One side may be missing: ",5" and "5," both go on.
    if (intPart.isEmpty() && frac.isEmpty())
        Refuse(text, QStringLiteral("non è un numero valido"));
    // Zeros at the end carry no value, so they are dropped before the decimals are counted:
    // "1,500" is accepted by a field with one decimal.
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (frac.size() > scale)
        Refuse(text, scale == 0 ? QStringLiteral("non è un numero intero") : QStringLiteral("ha più di %1 decimali").arg(scale));
    const int precision = field->Precision();
    // The limit applies to the scaled integer, not to the value shown: up to 4 digits use 16 bits,
    // up to 9 use 32 bits, and everything else, a precision of 0 included, uses 64 bits.
    const qint64 limit = precision > 0 && precision <= 4   ? std::numeric_limits<qint16>::max()
                         : precision > 0 && precision <= 9 ? std::numeric_limits<qint32>::max()
                                                           : std::numeric_limits<qint64>::max();
    // The scaled integer, digit by digit, checked against the limit (the negative side holds one more).
    const QString digits = intPart + frac.leftJustified(scale, u'0');
    // Two's complement reaches one further on the negative side, so with the 16-bit limit the
    // bound is 32767 for positive and 32768 for negative texts.
    const quint64 bound = static_cast<quint64>(limit) + (negative ? 1 : 0);
    quint64 scaled = 0;
    for (QChar c : digits) {
        const quint64 d = static_cast<quint64>(c.unicode() - u'0');
        // Tests scaled * 10 + d > bound without computing a product that could overflow. At 3276
        // with next digit 8, the positive bound gives (32767 - 8) / 10 = 3275 and refuses, the
        // negative one gives 3276 and accepts -32768.
        if (scaled > (bound - d) / 10)
            Refuse(text, QStringLiteral("non è compreso tra %1 e %2").arg(ScaledText(-limit - 1, scale),
                                                                         ScaledText(limit, scale)));
        scaled = scaled * 10 + d;
    }
    // Four decimals or fewer, and within the Currency's range, it is one; else the exact text.
    if (scale <= 4) {
        // Brings the scaled integer up to the four decimals of a Currency: 1250 at scale 2 is
        // multiplied by ten twice and becomes 125000. Each multiplication is checked first, and a
        // value that does not fit falls through to the exact text below.
        quint64 four = scaled;
        bool fits = true;
        for (int k = scale; k < 4 && fits; ++k) {
            fits = four <= (static_cast<quint64>(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0)) / 10;
            four *= 10;
        }
        fits = fits && four <= static_cast<quint64>(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
        // Negating while unsigned also handles the smallest 64-bit value, which could not be
        // negated as a signed number.
        if (fits)
            return VarFromCurrency(Currency{negative ? static_cast<qint64>(0 - four) : static_cast<qint64>(four)});
    }
    // The text form uses a point whatever the settings say, and frac has already lost its final
    // zeros: ",50" at scale 6 gives "0.5".
    QString plain = intPart.isEmpty() ? QStringLiteral("0") : intPart;
    if (!frac.isEmpty())
        plain += u'.' + frac;
    return negative ? u'-' + plain : plain;
}

// Blank text counts as 0. Texts that parse to infinity or to no number are refused like any
// malformed one.
double TextToFloat(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    double value = 0;
    if (!TryStrToFloat(t, value) || !std::isfinite(value))
        Refuse(text, QStringLiteral("non è un numero valido"));
    return value;
}

// The edit's text as the value of the display field's class; EConvertError, worded in Italian, for a text that is
// not one or that the field cannot hold. An empty text gives Null for booleans and dates, 0 for numbers. False when
// the class keeps no value.
bool TextToValue(const TField* field, const QString& text, TQzVariant& value)
{
    // The first matching class decides the conversion, so a class derived from another one listed
    // here must be tested before its base.
    if (dynamic_cast<const TBlobField*>(field)) {
        value.SetAsString(text);
    } else if (dynamic_cast<const TBooleanField*>(field)) {
        if (text.isEmpty())
            value.SetValue(VarNull());
        else
            value.SetAsBoolean(TextToBool(text, field));
    } else if (dynamic_cast<const TDateTimeField*>(field)) {
        if (text.isEmpty())
            value.SetValue(VarNull());
        else
            value.SetAsDateTime(TextToDateTime(text));
    } else if (dynamic_cast<const TSQLTimeStampField*>(field)) {
        if (text.isEmpty())
            value.SetValue(VarNull());
        else
            value.SetAsSQLTimeStamp(QDateTimeFromDateTime(TextToDateTime(text)));
    } else if (dynamic_cast<const TStringField*>(field)) {
        value.SetAsString(text);
    } else if (const auto* bcd = dynamic_cast<const TBCDField*>(field)) {
        // A decimal keeps its digits: "12,50" is 12.5 exactly.
        value.SetValue(TextToDecimal(bcd, text));
    } else if (dynamic_cast<const TIntegerField*>(field)) {
        // The smallint, word and default ranges checked in TextToInteger all fit 32 bits, so the
        // cast loses nothing for them.
        value.SetAsInteger(static_cast<qint32>(TextToInteger(field, text)));
    } else if (dynamic_cast<const TLargeintField*>(field)) {
        value.SetValue(QVariant::fromValue<qint64>(TextToInteger(field, text)));
    } else if (dynamic_cast<const TFloatField*>(field)) {
        value.SetAsFloat(TextToFloat(text));
    } else {
        // `value` is left as the caller passed it. GetValue and DoValidate ignore this result, so
        // a field of an unlisted class is neither refused nor given a value.
        return false;
    }
    return true;
}

// Replaces one occurrence only, and returns a text without the macro unchanged. The query then has
// no parameter from the condition, which is what CheckParams looks for.
QString ReplaceFirst(const QString& text, const QString& what, const QString& with)
{
    const qsizetype at = text.indexOf(what);  // case-sensitive, as the macro is written
    if (at < 0)
        return text;
    QString out = text;
    out.replace(at, what.size(), with);
    return out;
}

// ":" and the column with its points as underscores: T.ID gives :T_ID.
QString ParamNameOf(const QString& column)
{
    QString name = column;
    name.replace(u'.', u'_');
    return u':' + name;
}

// The blanks on both ends keep the condition apart from the words around the macro: T.ID and "="
// give " (T.ID = :T_ID) ".
QString Condition(const QString& left, const QString& op, const QString& right)
{
    return QStringLiteral(" (%1 %2 %3) ").arg(left, op, right);
}

}  // namespace

// Cuts at the first point: "T.ID" gives "ID", while "S.T.ID" would give "T.ID". SQL text keeps the
// qualified name, but data set fields are looked up by the name without its table.
QString StripQualifier(const QString& name)
{
    const QString trimmed = name.trimmed();
    const qsizetype dot = trimmed.indexOf(u'.');
    return dot < 0 ? trimmed : trimmed.mid(dot + 1);
}

// ---- the icon ----

TQzEditIcon::TQzEditIcon(QWidget* parent)
    : QLabel(parent), m_images(std::make_unique<TImageList>(kIconSize, kIconSize))
{
    setObjectName(QStringLiteral("EditIcon"));
    resize(kIconSize, kIconSize);
    setAlignment(Qt::AlignCenter);
}

TQzEditIcon::~TQzEditIcon() = default;

// Setting the type already held does nothing, so OnIconSelect is asked for a custom picture only
// when the type changes to xctCustom.
void TQzEditIcon::SetIconType(TQzIconType type)
{
    if (type == m_iconType)
        return;
    m_iconType = type;
    switch (type) {
    case xctNone:
        m_picture = QImage();
        break;
    case xctCustom:
        m_picture = QImage();
        if (OnIconSelect)
            OnIconSelect(parent(), m_picture);
        break;
    default:
        if (m_images->Count() == 0)
            LoadIcons();
        // The enumeration value is the index in the image list, so the names in LoadIcons must
        // stay in the order of the enumeration. The list is filled once, at the first type that
        // needs it.
        m_picture = m_images->Image(static_cast<int>(type));
        break;
    }
    ShowPicture();
}

void TQzEditIcon::LoadIcons()
{
    LoadImageListFromImageDLL(*m_images,
                              {QStringLiteral("dbeselectins"), QStringLiteral("dbeselectonly"),
                               QStringLiteral("dbeselectfree")},
                              ImgKindIconOrBitmap);
}

void TQzEditIcon::ShowPicture()
{
    if (m_picture.isNull())
        clear();
    else
        setPixmap(QPixmap::fromImage(m_picture));
    update();
}

void TQzEditIcon::IconClick()
{
    if (m_edit && m_edit->CanModifyData())
        m_edit->ShortcutAction();
}

void TQzEditIcon::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the icon before the release does not count as a click.
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        QzRunGuarded([this] { IconClick(); });
}

// ---- the edit ----

TQzCustomDBEdit::TQzCustomDBEdit(QWidget* parent) : TCustomMaskEdit(parent)
{
    // The icon is a sibling of the edit, not its child, as it is drawn outside the edit's
    // rectangle. It therefore has to be moved, shown, hidden, reparented and deleted along with
    // the edit by hand.
    m_icon = new TQzEditIcon(parent);
    m_icon->SetEdit(this);
    QFont f = font();
    f.setFamily(QStringLiteral("Microsoft Sans Serif"));
    setFont(f);
    // Starts disabled; UpdateLook and BindingChanged enable the edit once the link is active and
    // has a field.
    setEnabled(false);
    m_dataLink.Control = this;
    m_dataLink.OnDataChange = [this] { DataChange(); };
    m_dataLink.OnEditingChange = [this] { EditingChange(); };
    m_dataLink.OnUpdateData = [this] { UpdateData(); };
    m_dataLink.OnActiveChange = [this] { ActiveChange(); };
    PlaceIcon();
}

TQzCustomDBEdit::~TQzCustomDBEdit()
{
    // The callbacks go first, so that detaching the link further down cannot call into an edit
    // that is being destroyed.
    m_dataLink.OnDataChange = nullptr;
    m_dataLink.OnEditingChange = nullptr;
    m_dataLink.OnUpdateData = nullptr;
    m_dataLink.OnActiveChange = nullptr;
    if (m_dataSource)
        m_dataSource->UnregisterControl(this);
    m_dataLink.SetDataSource(nullptr);
    delete m_icon.data();
}

TQzDataSource* TQzCustomDBEdit::DataSource() const
{
    return m_dataSource.data();
}

void TQzCustomDBEdit::SetDataField(const QString& name)
{
    SetMaxLengthFromField();
    // The link searches the data set by plain field name, so a table qualifier is cut off here.
    m_dataLink.SetFieldName(StripQualifier(name));
    BindingChanged();
}

void TQzCustomDBEdit::SetDataSource(TQzDataSource* dataSource)
{
    if (dataSource == m_dataSource)
        return;
    if (m_dataSource) {
        m_dataSource->UnregisterControl(this);
        disconnect(m_dataSource, nullptr, this, nullptr);
    }
    // The data source is held twice for two purposes: the link delivers the field events, while
    // m_dataSource is asked for the edit state, the locks and the registration.
    m_dataSource = dataSource;
    m_dataLink.SetDataSource(dataSource);
    if (dataSource) {
        // A data source that goes away leaves the edit unbound.
        connect(dataSource, &QObject::destroyed, this, [this] {
            m_dataLink.SetDataSource(nullptr);
            UpdateLook();
        });
        dataSource->RegisterControl(this);
    }
    BindingChanged();
}

void TQzCustomDBEdit::BindingChanged()
{
    // GetDisplayField is virtual, and in the lookup edit it may open the key query or disable the
    // edit when it cannot. Without a data set or a display field the enabled state is not touched
    // here.
    if (m_dataLink.DataSet() && GetDisplayField()) {
        SetMaxLengthFromField();
        setEnabled(m_dataLink.Active() && m_dataLink.Field());
    }
}

// Decides whether the data source would accept a change now. In browse state that needs AutoEdit,
// because the first key has to start the edit itself.
bool TQzCustomDBEdit::CanEditSource(const TQzDataSource* dataSource)
{
    if (!dataSource || !dataSource->Enabled())
        return false;
    if (dataSource->EditState() == esBrowse && !dataSource->AutoEdit)
        return false;
    TDataSet* dataSet = dataSource->DataSet();
    if (!dataSet || dataSet->ControlsDisabled() || dataSource->IsDataSetReadOnly())
        return false;
    // During an insert the current row is not the one being written, so its lock does not matter.
    if (dataSource->EditState() != esInsert) {
        if (const auto* collection = qobject_cast<const TQzCustomQueryColl*>(dataSet); collection && collection->IsRowLocked())
            return false;
    }
    return true;
}

// The key handlers and ApplyColors share this test, so an edit that refuses keys also looks
// inactive.
bool TQzCustomDBEdit::EditCanModify() const
{
    return m_dataLink.CanModify() && !m_readOnly && isEnabled() && CanEditSource(m_dataSource.data());
}

void TQzCustomDBEdit::SetReadOnly(bool value)
{
    m_readOnly = value;
    setReadOnly(value);
    UpdateLook();
}

void TQzCustomDBEdit::ApplyColors()
{
    if (EditCanModify()) {
        m_color = m_focused ? SelectedColor : clWindow;
        m_fontColor = clWindowText;
    } else {
        m_color = clBtnFace;
        m_fontColor = clInactiveCaption;
    }
    QPalette p = palette();
    const QColor background = ColorToQColor(m_color);
    const QColor text = ColorToQColor(m_fontColor);
    // All three groups get the same colours; otherwise the style's own disabled palette would
    // replace them as soon as the edit is disabled. paintEvent fills its background from m_color
    // as well.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, background);
        p.setColor(group, QPalette::Text, text);
    }
    setPalette(p);
}

void TQzCustomDBEdit::UpdateLook()
{
    // Must come before ApplyColors, because EditCanModify tests isEnabled.
    setEnabled(m_dataLink.Active() && m_dataLink.Field());
    if (m_dataLink.Active())
        SetMaxLengthFromField();
    ApplyColors();
}

void TQzCustomDBEdit::SetMaxLengthFromField()
{
    // A length other than 0 is kept, whether it was configured or taken from a field earlier. A
    // masked edit gets none from the field.
    if (MaxLength() != 0 || IsMasked() || !m_dataSource || !m_dataSource->DataSet())
        return;
    const TField* field = GetDisplayField();
    if (field && (field->DataType() == ftString || field->DataType() == ftWideString) && field->Size() > 0)
        SetMaxLength(field->Size());
}

// Tells whether the edit can be seen, as far as loading its text is concerned. A disabled edit
// cannot take the focus but is still visible, so for it only the parents below the window are
// tested; on a hidden tab page the result is false.
bool TQzCustomDBEdit::OnView() const
{
    if (CanFocus(this))
        return true;
    if (isEnabled())
        return false;
    for (const QWidget* p = parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (p->isHidden())
            return false;
    return true;
}

void TQzCustomDBEdit::DataChange()
{
    // An edit that is not on view only notes the change, and paintEvent loads the text when the
    // edit is first drawn. For a lookup edit this saves a query per row while its page is hidden.
    if (!OnView()) {
        m_refreshPending = true;
        return;
    }
    const TField* field = GetDisplayField();
    if (!field) {
        m_alignment = taLeftJustify;
        SetEditMask(QString());
    } else {
        if (field->Alignment != m_alignment) {
            SetLoadedText(QString());
            m_alignment = field->Alignment;
        }
        if (!IsMasked())
            SetEditMask(field->EditMask);
        if ((field->DataType() == ftString || field->DataType() == ftWideString) && MaxLength() == 0)
            SetMaxLengthFromField();
        // During an insert the field still belongs to the data set's current row, and reloading it
        // would overwrite what the user has typed. paintEvent and RefreshLookup make the same
        // exception.
        if (!m_dataSource || m_dataSource->EditState() != esInsert)
            ReloadFromField();
    }
    m_refreshPending = false;
}

// Sets the text with m_loading on, so Change does not report it to the data link as a user's
// modification. The previous flag is restored rather than cleared, also on an exception, because
// these calls can nest.
void TQzCustomDBEdit::SetLoadedText(const QString& text)
{
    const bool loading = m_loading;
    m_loading = true;
    try {
        SetText(text);
    } catch (...) {
        m_loading = loading;
        throw;
    }
    m_loading = loading;
}

void TQzCustomDBEdit::LoadTextFromField()
{
    const TField* field = m_dataLink.Field();
    if (!field)
        return;
    // While the edit has the focus and the field can change, it shows the field's editing form;
    // otherwise it shows the formatted one.
    if (m_focused && m_dataLink.CanModify())
        SetLoadedText(field->Text());
    else
        SetLoadedText(field->DisplayText());
}

void TQzCustomDBEdit::ReloadFromField()
{
    if (m_dataLink.Field())
        LoadTextFromField();
    UpdateLook();
}

// Only checks the text against the mask, and writes nothing to the field: the value leaves the
// edit through GetValue.
void TQzCustomDBEdit::UpdateData()
{
    ValidateEdit();
    UpdateLook();
}

void TQzCustomDBEdit::ActiveChange()
{
    UpdateLook();
}

TField* TQzCustomDBEdit::GetField()
{
    if (!m_dataSource || !m_dataSource->DataSet())
        return nullptr;
    return m_dataSource->DataSet()->FindField(GetDataField());
}

// A plain edit has no separate key; the lookup edit overrides this with a field of its key query.
TField* TQzCustomDBEdit::GetKeyField()
{
    return nullptr;
}

TField* TQzCustomDBEdit::GetDisplayField()
{
    return GetField();
}

// Without a display field `value` stays as it came. The conversion can throw here, and DoValidate
// runs the same one beforehand to turn the failure into a message.
void TQzCustomDBEdit::GetValue(TQzVariant& value)
{
    const TField* field = GetDisplayField();
    if (field)
        TextToValue(field, Text(), value);
}

void TQzCustomDBEdit::ShowDefaultValue()
{
    QString text = m_defaultValue;
    // With no default configured, the class of the field supplies a text that TextToValue can read
    // back: "FALSE" for booleans, "0" for numbers, empty for dates, which becomes Null.
    if (text.isEmpty()) {
        const TField* field = GetDisplayField();
        if (dynamic_cast<const TBooleanField*>(field))
            text = QStringLiteral("FALSE");
        else if (dynamic_cast<const TDateTimeField*>(field))
            text.clear();
        else if (dynamic_cast<const TNumericField*>(field))
            text = QStringLiteral("0");
    }
    SetLoadedText(text);
    // A character typed to start the insert replaces the default rather than joining it.
    if (hasFocus())
        selectAll();
    UpdateLook();
}

bool TQzCustomDBEdit::Validate(QString& message)
{
    return DoValidate(message);
}

bool TQzCustomDBEdit::DoValidate(QString& message)
{
    bool valid = true;
    // A text that is not a value of the field's class (pasted past the character filter) is refused here, so
    // that nothing else is written in its place.
    if (const TField* field = GetDisplayField()) {
        TQzVariant value;
        try {
            TextToValue(field, Text(), value);
        } catch (const Exception& error) {
            valid = false;
            message = error.Message();
        }
    }
    // The handler runs after the conversion test, even when that test failed, and is handed its
    // verdict and message.
    if (OnValidate)
        OnValidate(this, valid, message);
    return valid;
}

void TQzCustomDBEdit::ShortcutAction()
{
    // The handler is told F8 whatever shortcut is configured, so a click on the icon and the
    // shortcut key look the same to it.
    int key = VK_F8;
    if (OnKeyDown)
        OnKeyDown(key, Qt::NoModifier);
}

bool TQzCustomDBEdit::DataSetEmpty() const
{
    return !m_dataSource || !m_dataSource->DataSet() || m_dataSource->DataSet()->IsEmpty();
}

// Makes sure the data source is in an insert or edit state: browse state becomes an insert on an
// empty data set and an edit otherwise. False means that a lock refused; callers must then drop
// the key or abort. Without a data source the result is true.
bool TQzCustomDBEdit::StartEditingSource()
{
    TQzDataSource* ds = m_dataSource.data();
    if (!ds || ds->EditState() != esBrowse)
        return true;
    if (DataSetEmpty()) {
        if (ds->InsertLocked())
            return false;
        ds->Insert();
    } else {
        if (ds->EditLocked())
            return false;
        ds->Edit();
    }
    return true;
}

void TQzCustomDBEdit::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (!EditCanModify()) {
        // Enter and Esc still reach the window (its default and cancel buttons): they change no data.
        if (key != VK_RETURN && key != VK_ESCAPE)
            key = 0;
        return;
    }
    TQzDataSource* ds = m_dataSource.data();
    if (key == VK_DELETE && ds && !DataSetEmpty()) {
        // Deleting starts an edit as typing does, and the edit lock refuses it the same way.
        if (ds->EditState() == esBrowse && ds->EditLocked()) {
            key = 0;
            return;
        }
        ds->Edit();
        ds->MarkModified();
    } else if (m_shortcut != scNone && ShortCut(key, shift) == m_shortcut) {
        ShortcutAction();
    }
    TCustomMaskEdit::KeyDown(key, shift);
}

void TQzCustomDBEdit::KeyPress(QChar& key)
{
    // The masked edit filters first and may clear the key; a cleared key must not start an edit.
    TCustomMaskEdit::KeyPress(key);
    if (key.isNull())
        return;
    const char16_t c = key.unicode();
    if (!EditCanModify()) {
        if (c != 13 && c != 27)
            key = QChar();
        return;
    }
    // Control characters skip the field's character test, as backspace or paste would fail it for
    // a numeric field.
    if (c >= 32) {
        const TField* field = GetDisplayField();
        if (field && !field->IsValidChar(key)) {
            SystemBeep();
            key = QChar();
            return;
        }
    }
    TQzDataSource* ds = m_dataSource.data();
    // These are the characters that change the text: backspace (8), Ctrl+V (22), Ctrl+X (24) and
    // anything printable. Ctrl+C (3) is not among them, so copying leaves the data source in
    // browse state.
    if ((c == 8 || c == 22 || c == 24 || c >= 32) && ds && ds->EditState() == esBrowse) {
        if (!StartEditingSource()) {
            key = QChar();
            return;
        }
        ds->MarkModified();
    }
    if (c == 26)  // undo
        m_dataLink.Edit();
}

void TQzCustomDBEdit::Change()
{
    if (!m_loading)
        m_dataLink.Modified();
    TCustomMaskEdit::Change();
}

void TQzCustomDBEdit::DoEnter()
{
    // Set before ApplyColors, which picks SelectedColor by this flag.
    m_focused = true;
    ApplyColors();
    // Right- and centre-aligned text is drawn by hand only without the focus, so entering has to
    // repaint it in the normal way.
    if (m_alignment != taLeftJustify && !IsMasked())
        update();
    TCustomMaskEdit::DoEnter();
    selectAll();
    UpdateLook();
}

void TQzCustomDBEdit::DoExit()
{
    // Updating the link can raise for a text that breaks the mask. In that case m_focused stays
    // true and OnExit is not called, because the edit has not really been left.
    try {
        m_dataLink.UpdateRecord();
    } catch (const EDBEditError&) {
        // The masked edit puts the focus back itself.
        selectAll();
        throw;
    } catch (...) {
        selectAll();
        setFocus(Qt::OtherFocusReason);
        throw;
    }
    m_focused = false;
    UpdateLook();
    if (OnExit)
        OnExit();
}

// The masked edit shows here what its key handling raised: the framework's display, silent for an abort.
void TQzCustomDBEdit::ShowError(const std::exception& error)
{
    if (dynamic_cast<const EAbort*>(&error))
        return;
    QzShowException(error);
}

void TQzCustomDBEdit::focusInEvent(QFocusEvent* event)
{
    TCustomMaskEdit::focusInEvent(event);
    // The focus a window gives its first control when it opens enters the edit too; coming back with the window
    // after another one was active does not (the focused flag stayed on).
    const Qt::FocusReason reason = event->reason();
    if ((reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) && !m_focused)
        QzRunGuarded([this] { DoEnter(); });
}

void TQzCustomDBEdit::paintEvent(QPaintEvent* event)
{
    if (m_refreshPending) {
        // Cleared before the reload, so a failing reload is reported once and not again at each
        // repaint.
        m_refreshPending = false;
        if (!m_dataSource || m_dataSource->EditState() != esInsert) {
            try {
                ReloadFromField();
            } catch (const std::exception& error) {
                ShowAfterPainting(this, error);
            }
        }
    }
    TAlignment alignment = m_alignment;
    // Right-to-left layouts swap left and right, so a left-aligned field is then drawn by hand
    // below.
    if (layoutDirection() == Qt::RightToLeft) {
        if (alignment == taLeftJustify)
            alignment = taRightJustify;
        else if (alignment == taRightJustify)
            alignment = taLeftJustify;
    }
    if (alignment == taLeftJustify || m_focused) {
        TCustomMaskEdit::paintEvent(event);
        return;
    }
    // Unfocused right- or centre-aligned text: the frame as the style draws it, the text placed by hand.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect client = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    client = client.marginsRemoved(textMargins());
    painter.setClipRect(client);
    painter.fillRect(client, ColorToQColor(m_color));
    QString text = EditText();
    if (!PasswordChar().isNull())
        text = QString(text.size(), PasswordChar());
    PaintText(text);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text);
    const int leftMargin = 2;  // the line edit's own inner margin
    // With a client 100 wide starting at 0 and a text 40 wide, left-aligned text would start at 2,
    // right-aligned at 100 - 40 - 2 - 1 = 57 and centred at 30.
    int x = client.left() + leftMargin;
    if (alignment == taRightJustify)
        x = client.left() + client.width() - textWidth - leftMargin - 1;
    else if (alignment == taCenter)
        x = client.left() + (client.width() - textWidth) / 2;
    // drawText takes the baseline, not the top: in a client 20 high, a font 15 high with ascent 12
    // gives (20 - 15 + 1) / 2 + 12 = 15 below the client's top.
    const int y = client.top() + (client.height() - metrics.height() + 1) / 2 + metrics.ascent();
    painter.drawText(x, y, text);
}

void TQzCustomDBEdit::PlaceIcon()
{
    if (!m_icon)
        return;
    const QRect r = geometry();
    // Two pixels to the right of the edit and centred on its height: an edit at (10, 20) of 100 by
    // 21 puts the icon at (112, 25). Both geometries are in the coordinates of the same parent.
    m_icon->setGeometry(r.x() + r.width() + 2, r.y() + r.height() / 2 - kIconSize / 2, kIconSize, kIconSize);
}

void TQzCustomDBEdit::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    // Qt holds back the move and resize events of a hidden widget until it is shown, so the icon
    // is placed here directly as well.
    PlaceIcon();
}

void TQzCustomDBEdit::moveEvent(QMoveEvent* event)
{
    TCustomMaskEdit::moveEvent(event);
    PlaceIcon();
}

void TQzCustomDBEdit::resizeEvent(QResizeEvent* event)
{
    TCustomMaskEdit::resizeEvent(event);
    PlaceIcon();
}

void TQzCustomDBEdit::ParentChanged()
{
    if (!m_icon)
        return;
    // The icon shows again with the edit (ShowToParent).
    m_icon->setParent(parentWidget());
    PlaceIcon();
}

bool TQzCustomDBEdit::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        ParentChanged();
        break;
    // These two events report the edit's own showing and hiding. When a parent is hidden the icon
    // needs no help, as it is a child of the same parent.
    case QEvent::ShowToParent:
        if (m_icon && parentWidget())
            m_icon->show();
        break;
    case QEvent::HideToParent:
        if (m_icon)
            m_icon->hide();
        break;
    default:
        break;
    }
    return TCustomMaskEdit::event(event);
}

// ---- the lookup edit ----

TQzDBLookupEdit::TQzDBLookupEdit(QWidget* parent)
    : TQzCustomDBEdit(parent),
      m_keyQuery(std::make_unique<TSQLQuery>()),
      m_codeQuery(std::make_unique<TSQLQuery>()),
      m_searchQuery(std::make_unique<TSQLQuery>())
{
    SetShortcutKey(ShortCut(VK_F8, Qt::NoModifier));
    SetIconType(xctSelectIns);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmCompletion"));
    int wait = 0;
    try {
        // The pause in milliseconds between the last key and the search. A value that cannot be
        // read, or is 0 or negative, gives the default of 500.
        const QVariant value = QzGlobalValues().GetValue(QStringLiteral("QZP_WaitForSearch"));
        wait = VarAsInteger(value);
    } catch (const std::exception&) {
        wait = 0;
    }
    m_timer->setInterval(wait > 0 ? wait : kDefaultSearchWaitMs);
    // The timer repeats by nature; AutoComplete stops it first of all, which makes it fire once
    // per pause in the typing.
    connect(m_timer, &QTimer::timeout, this, [this] { QzRunGuarded([this] { AutoComplete(); }); });
    SetDefaultValue(0);
}

TQzDBLookupEdit::~TQzDBLookupEdit()
{
    m_timer->stop();
    // The search window is created without a parent and the code box belongs to the edit's parent,
    // so neither would go away with the edit.
    delete m_searchForm.data();
    delete m_codeBox.data();
}

TfmQzSearch* TQzDBLookupEdit::SearchWindow() const
{
    return m_searchForm.data();
}

void TQzDBLookupEdit::SetDefaultValue(int key)
{
    m_defaultKey = key;
    SetDefaultValueText(QString::number(key));
}

void TQzDBLookupEdit::SetKeyFieldCode(const QString& field)
{
    m_keyFieldCode = field;
    if (field.isEmpty()) {
        delete m_codeBox.data();
        return;
    }
    if (!m_codeBox) {
        m_codeBox = new QLineEdit(parentWidget());
        m_codeBox->setObjectName(QStringLiteral("CodeBox"));
        // The box never takes the focus: keys keep arriving at the edit, and KeyDown copies the
        // digits over. It lies exactly on top of the edit and stays hidden until Ctrl is held.
        m_codeBox->setFocusPolicy(Qt::NoFocus);
        QPalette p = m_codeBox->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Base, ColorToQColor(kCodeBoxColor));
            p.setColor(group, QPalette::Text, Qt::white);
        }
        m_codeBox->setPalette(p);
        QFont bold = m_codeBox->font();
        bold.setBold(true);
        m_codeBox->setFont(bold);
    }
    m_codeBox->setGeometry(geometry());
    m_codeBox->hide();
}

void TQzDBLookupEdit::ParentChanged()
{
    TQzCustomDBEdit::ParentChanged();
    if (m_codeBox) {
        m_codeBox->setParent(parentWidget());
        m_codeBox->setGeometry(geometry());
        m_codeBox->hide();
    }
}

// The value written is the key, not the text on display; any key of 0 or less, including the -1
// that stands for none, is written as Null.
void TQzDBLookupEdit::GetValue(TQzVariant& value)
{
    if (m_keyValue <= 0)
        value.SetValue(VarNull());
    else
        value.SetAsInteger(m_keyValue);
}

// Opens the key query if it is closed, just to have its field objects; whether a row is found does
// not matter.
bool TQzDBLookupEdit::OpenKeyQueryForFields()
{
    if (m_keyQuery->Active())
        return true;
    // Without a data set there is no connection to run on (a data source going away tells its edits so).
    if (!DataSource() || !DataSource()->DataSet())
        return false;
    PrepareQuery(m_keyQuery.get());
    if (m_keyQuery->SQL().trimmed().isEmpty() || !m_keyQuery->SQLConnection())
        return false;
    CheckParams(m_keyQuery.get());
    // The parameter of the generated condition is taken to be the first one, here as in the
    // lookups, so the list command text must not have another parameter before the macro.
    m_keyQuery->Params()[0].SetAsInteger(1);
    m_keyQuery->Open();
    return true;
}

TField* TQzDBLookupEdit::GetKeyField()
{
    if (KeyField.isEmpty() || !OpenKeyQueryForFields()) {
        setEnabled(false);
        return nullptr;
    }
    return m_keyQuery->FindField(StripQualifier(KeyField));
}

// The display field comes from the key query, not from the bound data set, so alignment, length
// and character filter follow the list field. Asking for it disables the edit when the list is not
// configured or the query cannot be opened.
TField* TQzDBLookupEdit::GetDisplayField()
{
    if (m_listCommandText.isEmpty() || ListField.isEmpty() || !OpenKeyQueryForFields()) {
        setEnabled(false);
        return nullptr;
    }
    return m_keyQuery->FindField(StripQualifier(ListField));
}

void TQzDBLookupEdit::ShowDefaultValue()
{
    TQzCustomDBEdit::ShowDefaultValue();
    SetLoadedText(QString());
    // Resetting the key makes SetKeyValue see a change even when the default equals the key held
    // before; otherwise its equality test would return and leave the text cleared above.
    m_keyValue = -1;
    SetKeyValue(m_defaultKey);
}

// Takes a new key, starting an insert or edit if needed, and tells OnChangeFKValue. It does
// nothing when the data cannot be modified or the key is the one already held.
void TQzDBLookupEdit::SetKeyValue(int key)
{
    if (!CanModifyData() || key == m_keyValue)
        return;
    if (!StartEditingSource())
        throw EAbort(QStringLiteral("Operation aborted"));
    // Any key below 1 is stored as -1 and leaves the text as it is. For a real key LookupByKey
    // also has a say in m_keyValue: if no row is found it sets it back to -1 and the text becomes
    // empty.
    if (key < 1) {
        m_keyValue = -1;
    } else {
        m_keyValue = key;
        SetLoadedText(LookupByKey(key));
    }
    if (OnChangeFKValue)
        OnChangeFKValue(this);
}

void TQzDBLookupEdit::RefreshLookup()
{
    // ShortcutAction reads this flag to refresh a search window whose command text has not
    // changed.
    m_refreshAtNextSearch = true;
    BuildQueries(m_listCommandText);
    if (!DataSource() || DataSource()->EditState() != esInsert)
        ReloadFromField();
}

// `gateText` only decides between building and clearing; the statements are always made from
// m_listCommandText. With KeyField T.ID, "SELECT ID, NAME FROM T WHERE ##WHERE##" ends in "(T.ID =
// :T_ID)".
void TQzDBLookupEdit::BuildQueries(const QString& gateText)
{
    const bool reopen = m_lastQuery && m_lastQuery->Active();
    if (gateText.isEmpty()) {
        m_keyQuery->SetSQL(QString());
        m_codeQuery->SetSQL(QString());
        m_searchQuery->SetSQL(QString());
        return;
    }
    if (!KeyField.isEmpty() && !ListField.isEmpty()) {
        m_keyQuery->SetSQL(
            ReplaceFirst(m_listCommandText, WhereMacro(), Condition(KeyField, QStringLiteral("="), ParamNameOf(KeyField))));
        // The search runs on ListSearchField when there is one, though the text shown still comes
        // from ListField. The column is wrapped in UPPER, so SearchByText must pass its text in
        // upper case.
        const QString searched = ListSearchField.isEmpty() ? ListField : ListSearchField;
        m_searchQuery->SetSQL(ReplaceFirst(m_listCommandText, WhereMacro(),
                                           Condition(QStringLiteral("UPPER(") + searched + u')',
                                                     QStringLiteral("LIKE"), ParamNameOf(searched))));
    }
    if (!m_keyFieldCode.isEmpty())
        m_codeQuery->SetSQL(ReplaceFirst(m_listCommandText, WhereMacro(),
                                         Condition(m_keyFieldCode, QStringLiteral("="), ParamNameOf(m_keyFieldCode))));
    else
        m_codeQuery->SetSQL(QString());
    if (reopen && !m_keyFieldCode.isEmpty() && !m_lastQuery->SQL().trimmed().isEmpty()
        && m_lastQuery->Params().Count() > 0 && m_lastQuery->SQLConnection())
        m_lastQuery->Open();
}

// Closes the query and makes it ready to run: the connection is taken afresh from the data set
// each time, and the SQL is built now if that has not happened yet.
void TQzDBLookupEdit::PrepareQuery(TSQLQuery* query)
{
    query->Close();
    if (const TQzDataSource* ds = DataSource()) {
        if (const auto* cds = qobject_cast<const TSQLClientDataSet*>(ds->DataSet())) {
            if (auto* connection = qobject_cast<TSQLConnection*>(cds->DBConnection()))
                query->SetSQLConnection(connection);
        }
    }
    if (query->SQL().isEmpty() && !m_listCommandText.isEmpty())
        BuildQueries(m_listCommandText);
}

void TQzDBLookupEdit::CheckParams(TSQLQuery* query) const
{
    // No parameter at all means the macro was missing from the list command text. Throwing here
    // also guards the Params()[0] that the callers use next.
    if (query->Params().Count() == 0)
        throw EQzInternalError(QStringLiteral("La costante %1 non è stata specificata all'interno della query %2")
                                   .arg(WhereMacro(), QStringLiteral("ListCommandText")));
}

bool TQzDBLookupEdit::PrepareLookup(TSQLQuery* query)
{
    PrepareQuery(query);
    if (query->SQL().trimmed().isEmpty())
        return false;
    CheckParams(query);
    return true;
}

// An empty result stands for no row as well as for a row with a blank text, and the lookups treat
// both as not found. With several rows the first one counts.
QString TQzDBLookupEdit::ListValue(TSQLQuery* query) const
{
    if (!query->Active() || query->IsEmpty())
        return QString();
    return query->FieldByName(StripQualifier(ListField))->AsString();
}

int TQzDBLookupEdit::KeyOf(TSQLQuery* query) const
{
    return query->FieldByName(StripQualifier(KeyField))->AsInteger();
}

QString TQzDBLookupEdit::LookupByKey(int key)
{
    // The preparation comes first in the test, so the query is closed even for a negative key. On
    // this early return m_keyValue is not changed.
    if (!PrepareLookup(m_keyQuery.get()) || key < 0)
        return QString();
    m_keyQuery->Params()[0].SetAsInteger(key);
    m_keyQuery->Open();
    const QString text = ListValue(m_keyQuery.get());
    if (!text.isEmpty()) {
        m_keyValue = KeyOf(m_keyQuery.get());
        m_lastQuery = m_keyQuery.get();
    } else {
        m_keyValue = -1;
    }
    return text;
}

QString TQzDBLookupEdit::LookupByCode(const QString& code)
{
    // Outside the try block on purpose: a missing macro is a configuration error and must still be
    // thrown, not pass for an unknown code.
    if (!PrepareLookup(m_codeQuery.get()))
        return QString();
    QString text;
    int key = 0;
    // A code the database cannot look up counts as not found.
    try {
        m_codeQuery->Params()[0].SetAsString(code);
        m_codeQuery->Open();
        text = ListValue(m_codeQuery.get());
        if (!text.isEmpty())
            key = KeyOf(m_codeQuery.get());
    } catch (const std::exception&) {
        return QString();
    }
    if (!text.isEmpty()) {
        SetKeyValue(key);
        // Set after SetKeyValue, which goes through LookupByKey and would leave m_lastQuery on the
        // key query.
        m_lastQuery = m_codeQuery.get();
    }
    return text;
}

// Finds the first row whose searched column begins with the text, takes its key and returns its
// list text; an empty text or no match clears the key. "ro" is searched as "RO%".
QString TQzDBLookupEdit::SearchByText(const QString& text)
{
    if (text.isEmpty()) {
        SetKeyValue(-1);
        return QString();
    }
    if (!PrepareLookup(m_searchQuery.get()))
        return QString();
    TParam& param = m_searchQuery->Params()[0];
    const QString upper = text.toUpper();
    try {
        param.SetAsString(upper + u'%');
        m_searchQuery->Open();
    } catch (const std::exception&) {
        m_searchQuery->Close();
        param.SetAsString(upper);
        m_searchQuery->Open();
    }
    const QString result = ListValue(m_searchQuery.get());
    if (!result.isEmpty()) {
        SetKeyValue(KeyOf(m_searchQuery.get()));
        m_lastQuery = m_searchQuery.get();
    } else {
        SetKeyValue(-1);
    }
    return result;
}

void TQzDBLookupEdit::LoadTextFromField()
{
    const TField* bound = DataLink().Field();
    // The bound field holds the key, so the text has to be looked up. GetKeyField opens the key
    // query with a dummy key, and LookupByKey then runs it again with the real one and updates
    // m_keyValue.
    if (bound && GetKeyField())
        SetLoadedText(LookupByKey(bound->AsInteger()));
    else
        SetLoadedText(QString());
}

void TQzDBLookupEdit::ActiveChange()
{
    TQzCustomDBEdit::ActiveChange();
    if (DataLink().Active())
        BuildQueries(m_listCommandText);
}

void TQzDBLookupEdit::RestartTimer()
{
    // Starting a running timer begins its interval anew, so the search waits until the typing
    // pauses.
    m_timer->start();
}

void TQzDBLookupEdit::AutoComplete()
{
    m_timer->stop();
    const TQzDataSource* ds = DataSource();
    if (!ds || !ds->DataSet() || ListField.isEmpty())
        return;
    // Read before the search, because SetKeyValue replaces the edit's text on its way.
    const QString current = Text();
    const int typed = static_cast<int>(current.size());
    const QString result = SearchByText(current);
    SetLoadedText(result);
    // Only the completed part is selected, so the next key typed replaces it: "Ro" completed to
    // "Rome" selects 2 characters from position 2. Without a match the result is empty and so is
    // the edit.
    if (result.size() > typed)
        setSelection(typed, static_cast<int>(result.size()) - typed);
    else
        setCursorPosition(static_cast<int>(result.size()));
}

void TQzDBLookupEdit::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Holding Ctrl lets the user type a code: digits go to the box and are cleared from the key so
    // that the edit does not see them. Other Ctrl combinations go on to the normal handling.
    if ((shift & Qt::ControlModifier) && !m_keyFieldCode.isEmpty() && m_codeBox && m_codeBox->parentWidget()
        && CanModifyData()) {
        if (m_codeBox->isHidden()) {
            m_codeBox->clear();
            m_codeBox->setGeometry(geometry());
            m_codeBox->raise();
            m_codeBox->show();
        }
        if (key >= '0' && key <= '9') {
            m_codeBox->setText(m_codeBox->text() + QChar(key));
            key = 0;
            return;
        }
        if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
            // Keypad codes run in sequence from VK_NUMPAD0: 0x65 - 0x60 = 5 gives the character
            // "5".
            m_codeBox->setText(m_codeBox->text() + QChar(u'0' + (key - VK_NUMPAD0)));
            key = 0;
            return;
        }
        // Enter is swallowed while a code is being typed, so it cannot reach the window's default
        // button before the code is looked up.
        if (key == VK_RETURN) {
            if (!m_codeBox->text().isEmpty()) {
                key = 0;
                return;
            }
            if (DataSource() && DataSource()->EditState() != esBrowse)
                m_codeBox->hide();
        }
    }
    TQzCustomDBEdit::KeyDown(key, shift);
}

void TQzDBLookupEdit::KeyPress(QChar& key)
{
    // The base class comes first: it drops refused characters and starts the edit, and only a key
    // that survives may start the search timer.
    TQzCustomDBEdit::KeyPress(key);
    if (key.isNull() || !CanModifyData())
        return;
    const char16_t c = key.unicode();
    if (c == 8 || c >= 32) {
        RestartTimer();
    } else if (c == 27 && DataSource() && DataSource()->EditState() == esEdit) {
        if (m_keyQuery->Active() && !m_keyQuery->IsEmpty())
            SetKeyValue(KeyOf(m_keyQuery.get()));
    }
}

void TQzDBLookupEdit::CodeKeyUp()
{
    const QString code = m_codeBox->text();
    m_codeBox->hide();
    const QString text = LookupByCode(code);
    if (text.isEmpty()) {
        SystemBeep();
        return;
    }
    // SetKeyValue returns early when the code names the key already held, without starting an
    // edit, so the edit state is asked for here as well.
    if (!StartEditingSource())
        throw EAbort(QStringLiteral("Operation aborted"));
    SetLoadedText(text);
}

void TQzDBLookupEdit::keyReleaseEvent(QKeyEvent* event)
{
    // Releasing Ctrl itself is a release without Ctrl.
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) && event->key() != Qt::Key_Control;
    const bool coding = m_codeBox && m_codeBox->isVisible();
    QzRunGuarded([&] {
        // The first release without Ctrl ends the code: Ctrl down, 1, 2, Ctrl up looks up "12".
        // Delete is handled here because KeyPress restarts the timer only for backspace and
        // printable characters.
        if (coding && !ctrl)
            CodeKeyUp();
        else if (!coding && event->key() == Qt::Key_Delete && CanModifyData())
            RestartTimer();
    });
    TQzCustomDBEdit::keyReleaseEvent(event);
}

void TQzDBLookupEdit::DoExit()
{
    if (m_codeBox)
        m_codeBox->hide();
    TQzCustomDBEdit::DoExit();
}

// Puts the order macro in place of whatever follows ORDER BY, or appends an ORDER BY of its own.
// PosSQLKeyword counts from 1, with 0 for not found: in "SELECT A FROM T ORDER BY A" the BY is at
// 23, so left(25) keeps all up to the blank after it and the column A is dropped.
QString TQzDBLookupEdit::AddOrderByMacro(const QString& text)
{
    static const QString macro = QStringLiteral("##ORDERBY##");
    const int order = PosSQLKeyword(QStringLiteral("ORDER"), text);
    const int by = order > 0 ? PosSQLKeyword(QStringLiteral("BY"), text, order + 5) : 0;
    if (by == 0)
        return text + QStringLiteral(" ORDER BY ") + macro;
    // Cut after "BY" and the character that follows it.
    return text.left(by - 1 + 2 + 1) + macro;
}

void TQzDBLookupEdit::DoShowSearchForm(TfmQzSearch* searchForm)
{
    if (OnShowSearchForm)
        OnShowSearchForm(this, searchForm);
}

void TQzDBLookupEdit::DoCloseSearchForm(TfmQzSearch* searchForm, int modalResult)
{
    if (OnCloseSearchForm)
        OnCloseSearchForm(this, searchForm, modalResult);
}

void TQzDBLookupEdit::ShortcutAction()
{
    // A click on the icon can come while another control has the focus, so the edit takes it
    // first.
    if (!hasFocus() && CanFocus(this))
        setFocus(Qt::OtherFocusReason);
    const TQzDataSource* ds = DataSource();
    const auto* cds = ds ? qobject_cast<const TSQLClientDataSet*>(ds->DataSet()) : nullptr;
    auto* connection = cds ? qobject_cast<TSQLConnection*>(cds->DBConnection()) : nullptr;
    // The search window opens only with a handler for OnShowSearchForm, an SQL connection and an
    // edit that is not read-only; otherwise the shortcut does nothing.
    if (!connection || !OnShowSearchForm || ReadOnly())
        return;
    WaitCursor wait;
    // The window is created at first use from the class name in SearchForm and then kept, so later
    // searches find it with its command text and data.
    if (!m_searchForm) {
        const TQzFormFactory factory = QzGetClass(SearchForm);
        if (!factory)
            throw EQzInternalError(QStringLiteral("La classe %1 non esiste o non è stata registrata. Inserire "
                                                  "RegisterClass(%1) nella sezione \"Initialization\" del sorgente.")
                                       .arg(SearchForm));
        QWidget* window = factory(nullptr);
        auto* search = qobject_cast<TfmQzSearch*>(window);
        if (!search) {
            delete window;
            throw EQzInternalError(QStringLiteral("Form non deriva da TfmQzSearch"));
        }
        m_searchForm = search;
    }
    TfmQzSearch* form = m_searchForm.data();
    form->setWindowTitle(Detail.isEmpty() ? QStringLiteral("Finestra di ricerca")
                                          : QStringLiteral("Finestra di ricerca: ") + Detail);
    if (!form->Connection())
        form->SetConnection(connection);
    QString text = m_listCommandText;
    // With a handler, replacing the macro is the handler's task; without one, every occurrence
    // becomes "1=1" and the list is unfiltered.
    if (OnSetSearchQuery)
        OnSetSearchQuery(this, form, text);
    else
        text.replace(WhereMacro(), QStringLiteral("1=1"));
    text = AddOrderByMacro(text);
    // The text is set only when it differs from the window's own, and an open window with the same
    // text is refreshed only after RefreshLookup asked for it.
    if (text != form->CommandText()) {
        form->SetCommandText(text);
        if (!text.isEmpty())
            BuildQueries(text);
    } else if (m_refreshAtNextSearch && form->DataSet() && form->DataSet()->Active()) {
        m_refreshAtNextSearch = false;
        form->RefreshData();
    }
    form->InitialKey = m_keyValue;
    DoShowSearchForm(form);
    const int result = form->ShowModal();
    // Only result 1 takes over the choice. A Null choice becomes key 0, which SetKeyValue stores
    // as no key.
    if (result == 1) {
        const QVariant chosen = form->ResultValue.Value();
        SetKeyValue(VarIsEmptyOrNull(chosen) ? 0 : VarAsInteger(chosen));
    }
    DoCloseSearchForm(form, result);
}
