/*
 * Keeps a form's window placement in an INI file or under a registry key and holds the form to its
 * size limits. A hook set in the constructor drives it: showing the form restores, a hide that
 * follows a close saves, and the destructor saves when nothing was saved since the last restore.
 * Saving and restoring open the store, run the virtual SaveToStore or LoadFromStore, which also
 * notify the attached links, and close the store again unless it was open before. While Active is
 * set, a save does nothing until a restore has run. A second hook exists only while limits apply
 * and puts them back on each show and resize.
 */
#include "controls/Placemnt.h"

#include "controls/RxHook.h"
#include "controls/VCLUtils.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <QDialog>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>

namespace {

HKEY RootKeyOf(TPlacementRegRoot root)
{
    switch (root) {
    case prLocalMachine: return HKEY_LOCAL_MACHINE;
    case prCurrentConfig: return HKEY_CURRENT_CONFIG;
    case prClassesRoot: return HKEY_CLASSES_ROOT;
    case prUsers: return HKEY_USERS;
    case prDynData: return HKEY_DYN_DATA;
    // The current user's root is also the answer for a value outside the enumeration.
    case prCurrentUser: break;
    }
    return HKEY_CURRENT_USER;
}

bool HasMaximizeButton(const QWidget* w)
{
    const Qt::WindowFlags flags = w->windowFlags();
    if (!(flags & Qt::CustomizeWindowHint))
        return w->windowType() == Qt::Window;  // the default decoration of a plain window has one
    return flags.testFlag(Qt::WindowMaximizeButtonHint);
}

void SetMaximizeButton(QWidget* w, bool on)
{
    // Leaving early matters because changing the window flags hides the window; a child widget has
    // no title bar to change.
    if (!w->isWindow() || HasMaximizeButton(w) == on)
        return;
    const bool visible = w->isVisible();
    Qt::WindowFlags flags = w->windowFlags();
    // Once CustomizeWindowHint is set, only the listed decorations appear, so the ones a plain
    // window has by default must be named here or they would vanish with the maximize button.
    if (!(flags & Qt::CustomizeWindowHint))
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    flags.setFlag(Qt::WindowMaximizeButtonHint, on);
    w->setWindowFlags(flags);
    // setWindowFlags hides the widget, so one that was visible has to be shown again.
    if (visible)
        w->show();
}

// Runs work started by window events or by the destructor and hands a std::exception to the
// application's handler, because an exception leaving a destructor would end the program.
void Guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        ApplicationHandleException(error);
    }
}

}  // namespace

// Watches the form's show and close for the placement, before the form handles them.
class TPlacementFormHook : public TRxWindowHook {
public:
    TPlacementFormHook(TFormPlacement* placement) : TRxWindowHook(placement), m_placement(placement) {}

protected:
    void DoBeforeMessage(QEvent* event, bool& handled) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // Spontaneous events come from the window system, as when the user minimizes or
            // restores the window; they must neither restore nor save the placement.
            if (!event->spontaneous())
                m_placement->FormShowing();
            break;
        case QEvent::Close: m_placement->FormClosing(); break;
        case QEvent::Hide:
            if (!event->spontaneous())
                m_placement->FormHidden();
            break;
        default: break;
        }
        TRxWindowHook::DoBeforeMessage(event, handled);
    }

private:
    TFormPlacement* m_placement;
};

// Keeps the form within its limits once it has shown or resized.
class TPlacementLimitHook : public TRxWindowHook {
public:
    TPlacementLimitHook(TFormPlacement* placement) : TRxWindowHook(placement), m_placement(placement) {}

protected:
    bool WantsAfterMessage(QEvent::Type type) const override
    {
        return type == QEvent::Show || type == QEvent::Resize;
    }
    void DoAfterMessage(QEvent*, bool& handled) override
    {
        m_placement->ApplyLimits();
        handled = true;
    }

private:
    TFormPlacement* m_placement;
};

// ---- min/max info ----------------------------------------------------------------------------------------------

void TWinMinMaxInfo::SetValue(Field field, int value)
{
    // An unchanged value raises no OnChange, so the limits are not applied again for nothing.
    if (m_values[field] == value)
        return;
    m_values[field] = value;
    if (OnChange)
        OnChange();
}

void TWinMinMaxInfo::Assign(const TWinMinMaxInfo& other)
{
    // Only the numbers are copied: the receiver keeps its own OnChange, which then fires once for
    // the whole set, even when nothing differs.
    std::copy(std::begin(other.m_values), std::end(other.m_values), std::begin(m_values));
    if (OnChange)
        OnChange();
}

bool TWinMinMaxInfo::IsSet() const
{
    for (int v : m_values)
        if (v != 0)
            return true;
    return false;
}

// ---- link ------------------------------------------------------------------------------------------------------

TIniLink::~TIniLink()
{
    // The handlers go first so that no notification can reach an owner being destroyed; detaching
    // then takes this link's pointer out of the placement's list.
    SaveHandler = nullptr;
    LoadHandler = nullptr;
    SetStorage(nullptr);
}

void TIniLink::SetStorage(TFormPlacement* storage)
{
    // The link's pointer and the placement's list change together. Returning on the same storage
    // keeps a link from being listed, and so notified, twice.
    if (storage == m_storage)
        return;
    if (m_storage)
        m_storage->m_links.removeOne(this);
    m_storage = storage;
    if (storage)
        storage->m_links.append(this);
}

TStoreRef TIniLink::StoreObject() const
{
    // The result is empty unless the placement has its store open, as it has while it calls
    // NotifySave and NotifyLoad.
    return m_storage ? m_storage->Store() : TStoreRef();
}

QString TIniLink::SectionPrefix() const
{
    // Only a section set by hand counts, not the default IniSection falls back on: "Main" gives
    // "Main\", while no section gives an empty prefix.
    if (!m_storage || m_storage->StoredIniSection().isEmpty())
        return {};
    return m_storage->StoredIniSection() + u'\\';
}

void TIniLink::NotifySave()
{
    if (SaveHandler)
        SaveHandler();
}

void TIniLink::NotifyLoad()
{
    if (LoadHandler)
        LoadHandler();
}

// ---- placement -------------------------------------------------------------------------------------------------

TFormPlacement::TFormPlacement(QObject* owner) : QObject(owner)
{
    m_minMaxInfo.OnChange = [this] { MinMaxInfoChanged(); };
    // An owner that is no widget leaves Options at 0 and gets no hooks; the stored values and the
    // links still work.
    if (QWidget* form = Form()) {
        Options = fpState | fpPosition;
        // Taken now so that a section name is at hand if the destructor is the first to ask for
        // one.
        m_defaultSection = DefaultStorageSection(form);
        m_defaultMaximize = HasMaximizeButton(form);
        // These limits are the baseline UpdateHook and ApplyLimits return to, so limits set on the
        // form later by other code are overwritten.
        m_ownMinimum = form->minimumSize();
        m_ownMaximum = form->maximumSize();
        m_formHook = new TPlacementFormHook(this);
        m_formHook->SetWinControl(form);
    }
    UpdateHook();
}

TFormPlacement::~TFormPlacement()
{
    if (Form() && Active && !m_saved) {
        // The flag makes IniSection keep its remembered name and SaveToStore write 1 for
        // "Visible".
        m_destroying = true;
        Guarded([this] { SavePlacement(); });
        m_destroying = false;
    }
    CloseStore();
    // SetStorage(nullptr) removes the link from m_links, so the loop has to walk a copy.
    const QList<TIniLink*> links = m_links;
    for (TIniLink* link : links)
        link->SetStorage(nullptr);
    delete m_hook;
    m_hook = nullptr;
    delete m_formHook;
    m_formHook = nullptr;
}

QWidget* TFormPlacement::Form() const
{
    return qobject_cast<QWidget*>(parent());
}

QString TFormPlacement::IniFileName() const
{
    if (!m_iniFileName.isEmpty())
        return m_iniFileName;
    // The default depends on UseRegistry at the time of the call, so switching it changes the name
    // unless one was set by hand.
    return UseRegistry ? DefaultRegistryKey() : DefaultIniFileName();
}

QString TFormPlacement::IniSection() const
{
    if (!m_iniSection.isEmpty())
        return m_iniSection;
    // While the form is being destroyed its class is no longer its own: keep the name it had.
    if (!m_destroying)
        m_defaultSection = DefaultStorageSection(parent());
    return m_defaultSection;
}

TStoreRef TFormPlacement::Store() const
{
    if (m_ini)
        return TStoreRef(m_ini.get());
    if (m_reg)
        return TStoreRef(m_reg.get());
    return {};
}

void TFormPlacement::OpenStore(bool readOnly)
{
    // An open store is kept with the access it was opened with, which lets a handler's nested
    // reads and writes share it. At most one of the two pointers is set.
    if (m_ini || m_reg)
        return;
    if (UseRegistry) {
        const HKEY root = RootKeyOf(RegistryRoot);
        // For a write outside the current user's root, the key is first opened with creation
        // allowed and closed again, so that it exists before the object below is built on it.
        if (root != HKEY_CURRENT_USER && !readOnly) {
            TRegistry reg;
            reg.SetRootKey(root);
            reg.OpenKey(u'\\' + IniFileName(), true);
            reg.CloseKey();
        }
        m_reg = std::make_unique<TRegIniFile>(IniFileName(), readOnly ? KEY_READ : KEY_ALL_ACCESS, root);
    } else {
        m_ini = std::make_unique<TIniFile>(IniFilePath(IniFileName()));
    }
}

void TFormPlacement::CloseStore()
{
    m_ini.reset();
    m_reg.reset();
}

void TFormPlacement::SavePlacement()
{
    // Without this, a form closed before its first restore would overwrite the stored placement
    // with its initial one. With Active off, an explicit call saves at any time.
    if (Active && !m_restored)
        return;
    // Only the call that opened the store closes it; a nested call must leave it open for the
    // outer one, also when it fails.
    const bool wasOpen = m_ini || m_reg;
    OpenStore(false);
    try {
        // The placement and what the links save reach the file together, once.
        TIniPass pass(m_ini ? m_ini->FileName() : RegistryStore::FileOf(m_reg->Registry().RootKey()));
        StoreWriteInteger(Store(), IniSection(), QStringLiteral("FormVersion"), Version);
        SaveToStore();
        if (OnSavePlacement)
            OnSavePlacement();
        // Commit is reached only if the handlers and writes above succeeded. m_saved follows it,
        // so after a failed save the destructor tries again.
        pass.Commit();
        m_saved = true;
    } catch (...) {
        if (!wasOpen)
            CloseStore();
        throw;
    }
    if (!wasOpen)
        CloseStore();
}

void TFormPlacement::RestorePlacement()
{
    // A new restore makes the next close, or the destructor, save again.
    m_saved = false;
    const bool wasOpen = m_ini || m_reg;
    OpenStore(true);
    try {
        // A missing entry reads as 0, so Version 0 accepts any store without a negative number,
        // while Version 2 skips a placement stored with 1.
        if (StoreReadInteger(Store(), IniSection(), QStringLiteral("FormVersion"), 0) >= Version) {
            LoadFromStore();
            // Set before the handler runs, so that a SavePlacement called from it is not turned
            // away.
            m_restored = true;
            if (OnRestorePlacement)
                OnRestorePlacement();
            QWidget* form = Form();
            if (form && (Options & fpActiveControl)) {
                const QString name = StoreReadString(Store(), IniSection(), QStringLiteral("ActiveControl"), {});
                QWidget* control = name.isEmpty() ? nullptr : form->findChild<QWidget*>(name);
                // A control that is gone, disabled or takes no focus is passed over without an
                // error.
                if (control && control->focusPolicy() != Qt::NoFocus && control->isEnabled())
                    control->setFocus();
            }
        }
        // Set even when the stored version was too old; otherwise the close could not write the
        // placement with the new version.
        m_restored = true;
    } catch (...) {
        if (!wasOpen)
            CloseStore();
        throw;
    }
    if (!wasOpen)
        CloseStore();
}

void TFormPlacement::SaveToStore()
{
    if (QWidget* form = Form()) {
        const QString section = IniSection();
        if (Options & (fpState | fpPosition)) {
            SaveWindowPlacement(form, Store(), section);
            StoreWriteInteger(Store(), section, QStringLiteral("Visible"), m_destroying ? 1 : 0);
        }
        if (Options & fpActiveControl) {
            // Only a control still alive below the form counts (the form may be going away).
            QWidget* focused = form->focusWidget();
            // The focused pointer is only compared with the children until it is known to be one
            // of them; reading its name comes after that.
            if (focused && form->findChildren<QWidget*>().contains(focused))
                StoreWriteString(Store(), section, QStringLiteral("ActiveControl"), focused->objectName());
        }
    }
    // The copy lets a handler attach or detach links while the loop runs.
    const QList<TIniLink*> links = m_links;
    for (TIniLink* link : links)
        link->NotifySave();
}

void TFormPlacement::LoadFromStore()
{
    // The placement goes back before the links load, so their handlers find the form already in
    // its restored size.
    if (QWidget* form = Form())
        RestoreWindowPlacement(form, Store(), IniSection(), Options & fpPosition, Options & fpState);
    const QList<TIniLink*> links = m_links;
    for (TIniLink* link : links)
        link->NotifyLoad();
}

QString TFormPlacement::ReadStoredString(const QString& section, const QString& key, const QString& def)
{
    // Called from a handler during a save or restore, this finds the store open and leaves it so;
    // called alone, it opens and closes it itself.
    const bool wasOpen = m_ini || m_reg;
    OpenStore(true);
    const QString value = StoreReadString(Store(), section, key, def);
    if (!wasOpen)
        CloseStore();
    return value;
}

void TFormPlacement::WriteStoredString(const QString& section, const QString& key, const QString& value)
{
    // Opens the store for writing when it is closed, and closes it again even if the write throws.
    const bool wasOpen = m_ini || m_reg;
    OpenStore(false);
    try {
        StoreWriteString(Store(), section, key, value);
    } catch (...) {
        if (!wasOpen)
            CloseStore();
        throw;
    }
    if (!wasOpen)
        CloseStore();
}

int TFormPlacement::ReadStoredInteger(const QString& key, int def)
{
    const bool wasOpen = m_ini || m_reg;
    OpenStore(true);
    // The integer calls use the placement's own section, while the string calls take theirs from
    // the caller.
    const int value = StoreReadInteger(Store(), IniSection(), key, def);
    if (!wasOpen)
        CloseStore();
    return value;
}

void TFormPlacement::WriteStoredInteger(const QString& key, int value)
{
    const bool wasOpen = m_ini || m_reg;
    OpenStore(false);
    try {
        StoreWriteInteger(Store(), IniSection(), key, value);
    } catch (...) {
        if (!wasOpen)
            CloseStore();
        throw;
    }
    if (!wasOpen)
        CloseStore();
}

void TFormPlacement::SetPreventResize(bool value)
{
    if (!Form() || value == m_preventResize)
        return;
    m_preventResize = value;
    ApplyPreventResize();
}

void TFormPlacement::ApplyPreventResize()
{
    QWidget* form = Form();
    if (!form)
        return;
    // The present state of the button is noted before it is removed, so that turning PreventResize
    // off can bring it back.
    if (m_preventResize)
        m_defaultMaximize = HasMaximizeButton(form);
    const bool wasActive = Active;
    // Changing the flags hides and shows the form; with Active still on, that show would restore
    // the stored placement over the current one.
    Active = false;
    SetMaximizeButton(form, !m_preventResize && m_defaultMaximize && !qobject_cast<QDialog*>(form));
    Active = wasActive;
    UpdateHook();
}

void TFormPlacement::MinMaxInfoChanged()
{
    UpdateHook();
}

void TFormPlacement::UpdateHook()
{
    QWidget* form = Form();
    // The hook lives exactly as long as there is something to enforce.
    const bool needed = form && (m_preventResize || m_minMaxInfo.IsSet());
    if (needed && !m_hook) {
        m_hook = new TPlacementLimitHook(this);
        m_hook->SetWinControl(form);
    } else if (!needed && m_hook) {
        delete m_hook;
        m_hook = nullptr;
    }
    if (form) {
        if (needed) {
            ApplyLimits();
        } else {
            // With no limits left, the form gets back the sizes it had when the placement was
            // created.
            form->setMinimumSize(m_ownMinimum);
            form->setMaximumSize(m_ownMaximum);
        }
    }
}

void TFormPlacement::ApplyLimits()
{
    QWidget* form = Form();
    if (!form)
        return;
    // PreventResize overrides the single limits. A form not yet visible is left alone here and
    // fixed by the limit hook once it shows.
    if (m_preventResize) {
        // The borders no longer resize: the smallest and largest size are the current one.
        if (form->isVisible())
            form->setFixedSize(form->size());
        return;
    }
    // Each limit replaces only its own side: an own minimum of 200 x 100 with MinTrackWidth 300
    // becomes 300 x 100.
    QSize minimum = m_ownMinimum;
    QSize maximum = m_ownMaximum;
    using F = TWinMinMaxInfo;
    if (int v = m_minMaxInfo.Value(F::MinTrackWidth))
        minimum.setWidth(v);
    if (int v = m_minMaxInfo.Value(F::MinTrackHeight))
        minimum.setHeight(v);
    if (int v = m_minMaxInfo.Value(F::MaxTrackWidth))
        maximum.setWidth(v);
    if (int v = m_minMaxInfo.Value(F::MaxTrackHeight))
        maximum.setHeight(v);
    form->setMinimumSize(minimum);
    form->setMaximumSize(maximum);
}

void TFormPlacement::FormShowing()
{
    if (Active)
        Guarded([this] { RestorePlacement(); });
}

void TFormPlacement::FormClosing()
{
    // The form decides after us whether it closes; a close that goes through hides it before this event is over.
    m_closing = true;
    // Runs from the event loop once the close is dealt with, so a refused close does not turn a
    // later plain hide into a save. The placement as context cancels the call if it is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { m_closing = false; });
}

void TFormPlacement::FormHidden()
{
    // A form that is merely hidden, without a close, saves nothing.
    if (!m_closing)
        return;
    m_closing = false;
    if (Active)
        Guarded([this] { SavePlacement(); });
}
