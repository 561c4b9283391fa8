/*
 * Keeps single settings in memory in front of an INI file. A typed parameter's GetValue or
 * SetValue goes through TQzPar, which decides by the state and the store's two flags whether the
 * virtual Read or Write runs. Those first call the base version, which makes sure that a store is
 * set and open, and then move the cached value through the store's typed calls. TQzCFGFile holds
 * the open state and TQzINIFile the TIniFile that exists while it is open. A font takes the same
 * path but spreads its value over four keys and hands out the held object itself.
 */
#include "framework/QzCPar.h"

#include "framework/QzUMessages.h"
#include "platform/IniFile.h"
#include "platform/Variant.h"

#include <QCoreApplication>

namespace {

const QString& NoStoreMessage()
{
    static const QString text = QStringLiteral("File di configurazione non definito");
    return text;
}

}  // namespace

// ---- TQzCFGFile ----

TQzCFGFile::TQzCFGFile(QObject* owner) : QObject(owner) {}

TQzCFGFile::~TQzCFGFile() = default;

// The store is closed while it still has its old name. The next read or write opens it again under
// the new one, since each operation goes through SetOpen(true).
void TQzCFGFile::SetFileName(const QString& fileName)
{
    if (fileName == m_fileName)
        return;
    SetOpen(false);
    m_fileName = fileName;
}

// The flag changes only after Open or Close has returned, so an exception from Open leaves the
// store marked closed and the next operation tries again.
void TQzCFGFile::SetOpen(bool open)
{
    if (open == m_open)
        return;
    if (open)
        Open();
    else
        Close();
    m_open = open;
}

QStringList TQzCFGFile::ReadSections()
{
    SetOpen(true);
    return {};
}

QStringList TQzCFGFile::ReadSectionValues(const QString&)
{
    SetOpen(true);
    return {};
}

QStringList TQzCFGFile::ReadSection(const QString&)
{
    SetOpen(true);
    return {};
}

// ---- TQzINIFile ----

TQzINIFile::TQzINIFile(QObject* owner) : TQzCFGFile(owner) {}

// Closed here because Close is virtual: by the time the base destructor runs, this class's Close
// can no longer be reached.
TQzINIFile::~TQzINIFile()
{
    SetOpen(false);
}

// With ExeDirectory set, "app.ini" becomes the program's folder + "/app.ini". The full name is
// kept, so a later open finds the slash and takes it as it is. Only "/" counts as a folder
// separator.
void TQzINIFile::Open()
{
    const QString& name = FileName();
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash < 0 && m_exeDirectory) {
        // Stored without SetFileName, which would close the store being opened.
        StoreFileName(QCoreApplication::applicationDirPath() + u'/' + name);
    }
    m_ini = std::make_unique<TIniFile>(FileName());
}

void TQzINIFile::Close()
{
    m_ini.reset();
}

TIniFile& TQzINIFile::Ini()
{
    // The operations are meant to follow an open; opening here keeps a direct call from reaching no file.
    SetOpen(true);
    return *m_ini;
}

void TQzINIFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    Ini().WriteString(section, ident, value);
}

QString TQzINIFile::ReadString(const QString& section, const QString& ident, const QString& def)
{
    return Ini().ReadString(section, ident, def);
}

int TQzINIFile::ReadInteger(const QString& section, const QString& ident, int def)
{
    return Ini().ReadInteger(section, ident, def);
}

void TQzINIFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    Ini().WriteInteger(section, ident, value);
}

bool TQzINIFile::ReadBool(const QString& section, const QString& ident, bool def)
{
    return Ini().ReadBool(section, ident, def);
}

void TQzINIFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    Ini().WriteBool(section, ident, value);
}

// The base call is there to open the store; its empty list is dropped. ReadSectionValues and
// ReadSection do the same.
QStringList TQzINIFile::ReadSections()
{
    TQzCFGFile::ReadSections();
    return Ini().ReadSections();
}

QStringList TQzINIFile::ReadSectionValues(const QString& section)
{
    TQzCFGFile::ReadSectionValues(section);
    return Ini().ReadSectionValues(section);
}

QStringList TQzINIFile::ReadSection(const QString& section)
{
    TQzCFGFile::ReadSection(section);
    return Ini().ReadSection(section);
}

// ---- TQzPar ----

TQzPar::TQzPar(QObject* owner) : QObject(owner)
{
    connect(this, &QObject::objectNameChanged, this, &TQzPar::NameChanged);
}

TQzPar::~TQzPar() = default;

// Both texts start empty, so the first name given also becomes the key. Renaming "Font1" to
// "Font2" moves the key along while it is still "Font1"; a key set to "Titolo" stays.
void TQzPar::NameChanged(const QString& name)
{
    if (m_ident == m_lastName)
        m_ident = name;
    m_lastName = name;
}

// A changed value is returned from the cache without a read, so one not yet written is not
// replaced by the stored one. The state moves to in sync only after Read returns; without a store
// Read throws, unless a changed value is waiting.
QVariant TQzPar::GetValue()
{
    const bool rereads = !m_cfgFile || m_cfgFile->LeggiSempre();
    if (m_state == psUnread || (m_state == psInSync && rereads)) {
        Read();
        m_state = psInSync;
    }
    return m_value;
}

// The value enters the cache first because Write takes it from there. Without a store nothing is
// thrown here: the value just waits as changed until a Flush.
void TQzPar::SetValue(const QVariant& value)
{
    m_value = value;
    if (m_cfgFile && m_cfgFile->ScriviSempre()) {
        Write();
        m_state = psInSync;
    } else {
        m_state = psChanged;
    }
}

// Reading first gives an unread parameter something to write: the stored value or, where the key
// is missing, the default, which then lands in the file.
void TQzPar::Flush()
{
    if (m_state == psUnread)
        Read();
    Write();
    m_state = psInSync;
}

QString TQzPar::GetAsString()
{
    return VarToStr(GetValue());
}

void TQzPar::SetAsString(const QString& value)
{
    SetValue(value);
}

// Descendants call this before anything else; their use of CFGFile() without a null check rests on
// it. The same holds for Write.
void TQzPar::Read()
{
    if (!m_cfgFile)
        throw EQzError(NoStoreMessage(), 0);
    m_cfgFile->SetOpen(true);
}

void TQzPar::Write()
{
    if (!m_cfgFile)
        throw EQzError(NoStoreMessage(), 301);
    m_cfgFile->SetOpen(true);
}

// ---- typed parameters ----

void TQzParString::Read()
{
    TQzPar::Read();
    SetCachedValue(CFGFile()->ReadString(Section(), Ident(), m_default));
}

// Converted on the way out because the base SetValue accepts a Variant of another type as well.
// The boolean and integer versions convert for the same reason.
void TQzParString::Write()
{
    TQzPar::Write();
    CFGFile()->WriteString(Section(), Ident(), VarToStr(CachedValue()));
}

bool TQzParBool::GetValue()
{
    return VarAsBoolean(TQzPar::GetValue());
}

void TQzParBool::SetValue(bool value)
{
    TQzPar::SetValue(value);
}

void TQzParBool::Read()
{
    TQzPar::Read();
    SetCachedValue(CFGFile()->ReadBool(Section(), Ident(), m_default));
}

void TQzParBool::Write()
{
    TQzPar::Write();
    CFGFile()->WriteBool(Section(), Ident(), VarAsBoolean(CachedValue()));
}

qint32 TQzParInteger::GetValue()
{
    return VarAsInteger(TQzPar::GetValue());
}

void TQzParInteger::SetValue(qint32 value)
{
    TQzPar::SetValue(value);
}

void TQzParInteger::Read()
{
    TQzPar::Read();
    SetCachedValue(CFGFile()->ReadInteger(Section(), Ident(), m_default));
}

void TQzParInteger::Write()
{
    TQzPar::Write();
    CFGFile()->WriteInteger(Section(), Ident(), VarAsInteger(CachedValue()));
}

// ---- TQzParObject ----

QString TQzParObject::SubKey(const QString& subName) const
{
    return Ident() + QLatin1String("__") + subName;
}

void TQzParObject::WriteString(const QString& key, const QString& value)
{
    CFGFile()->WriteString(Section(), key, value);
}

QString TQzParObject::ReadString(const QString& key, const QString& def)
{
    return CFGFile()->ReadString(Section(), key, def);
}

int TQzParObject::ReadInteger(const QString& key, int def)
{
    return CFGFile()->ReadInteger(Section(), key, def);
}

void TQzParObject::WriteInteger(const QString& key, int value)
{
    CFGFile()->WriteInteger(Section(), key, value);
}

bool TQzParObject::ReadBool(const QString& key, bool def)
{
    return CFGFile()->ReadBool(Section(), key, def);
}

void TQzParObject::WriteBool(const QString& key, bool value)
{
    CFGFile()->WriteBool(Section(), key, value);
}

// Keeps the address as a number, only as a sign that a value exists. Ownership stays with the
// descendant that holds the object.
void TQzParObject::MarkHeld(const void* object)
{
    SetCachedValue(QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<quintptr>(object))));
}

// ---- TQzFont ----

int TQzFont::Size() const
{
    if (Font.pointSizeF() > 0)
        return qRound(Font.pointSizeF());
    // A font sized in pixels: points at 96 pixels per inch.
    return Font.pixelSize() > 0 ? qRound(Font.pixelSize() * 72.0 / 96.0) : 0;
}

// The styles add up as bits: bold and underline give 1 + 4 = 5.
int TQzFont::Style() const
{
    return (Font.bold() ? fsBold : 0) | (Font.italic() ? fsItalic : 0) | (Font.underline() ? fsUnderline : 0) |
           (Font.strikeOut() ? fsStrikeOut : 0);
}

void TQzFont::SetStyle(int style)
{
    Font.setBold(style & fsBold);
    Font.setItalic(style & fsItalic);
    Font.setUnderline(style & fsUnderline);
    Font.setStrikeOut(style & fsStrikeOut);
}

// Compares just what is stored, so a font of 16 pixels equals one of 12 points (16 * 72 / 96) when
// the rest agrees.
bool TQzFont::operator==(const TQzFont& other) const
{
    return Name() == other.Name() && Size() == other.Size() && Style() == other.Style() && Color == other.Color;
}

// ---- TQzParFont ----

TQzParFont::~TQzParFont() = default;

std::unique_ptr<TQzFont> TQzParFont::CreateObject()
{
    auto font = std::make_unique<TQzFont>();
    font->Font = QFont(QStringLiteral("MS Sans Serif"));
    font->Font.setPointSize(8);
    font->Color = clWindowText;
    return font;
}

// Marks the cache on each call, so the Variant carries the held object's address even if something
// else was put there through the base class.
TQzFont& TQzParFont::Held()
{
    if (!m_held)
        m_held = CreateObject();
    MarkHeld(m_held.get());
    return *m_held;
}

TQzFont& TQzParFont::Default()
{
    if (!m_default)
        m_default = CreateObject();
    return *m_default;
}

// Copies into the existing default object, so a reference obtained earlier from Default() stays
// valid and shows the new font.
void TQzParFont::SetDefault(const TQzFont& font)
{
    Default() = font;
}

// Changing the returned font does not alter the state. While the parameter is in sync and the
// store has LeggiSempre, the next GetValue reads the file over those changes, so Flush has to come
// before it.
TQzFont& TQzParFont::GetValue()
{
    TQzPar::GetValue();
    return Held();
}

// Fills the held font in place. A size of 0 or less leaves the size it had; a style outside 0 to
// 15 counts as none, so 5 gives bold underline and 16 a plain font.
void TQzParFont::Read()
{
    TQzPar::Read();
    TQzFont& font = Held();
    const TQzFont& def = Default();
    font.Font.setFamily(ReadString(SubKey(QStringLiteral("Name")), def.Name()));
    const int size = ReadInteger(SubKey(QStringLiteral("Size")), def.Size());
    if (size > 0)
        font.Font.setPointSize(size);
    const int style = ReadInteger(SubKey(QStringLiteral("Style")), def.Style());
    font.SetStyle(style < 0 || style > 15 ? 0 : style);
    // A missing colour is the window-text colour whatever the default font's colour is.
    font.Color = ReadInteger(SubKey(QStringLiteral("Color")), clWindowText);
}

void TQzParFont::Write()
{
    TQzPar::Write();
    const TQzFont& font = Held();
    WriteString(SubKey(QStringLiteral("Name")), font.Name());
    WriteInteger(SubKey(QStringLiteral("Size")), font.Size());
    WriteInteger(SubKey(QStringLiteral("Style")), font.Style() & 15);
    WriteInteger(SubKey(QStringLiteral("Color")), font.Color);
}
