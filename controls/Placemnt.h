#pragma once
// Form placement storage: a form's position, size, state and active control kept in an INI file or under a
// registry key, restored when the form shows and saved when it closes; other components (the data-aware grid)
// keep their own settings in the same store through a link. Optional size limits are enforced through a window
// hook on the form.
#include "controls/AppUtils.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>

class QWidget;
class TFormPlacement;
class TIniFile;
class TRegIniFile;
class TRxWindowHook;

enum TPlacementOption : unsigned { fpState = 1, fpPosition = 2, fpActiveControl = 4 };
using TPlacementOptions = unsigned;
enum TPlacementRegRoot { prCurrentUser, prLocalMachine, prCurrentConfig, prClassesRoot, prUsers, prDynData };

// Size limits of a form; 0 leaves a limit to the window system.
class TWinMinMaxInfo {
public:
    enum Field { MaxPosLeft, MaxPosTop, MaxSizeHeight, MaxSizeWidth, MaxTrackHeight, MaxTrackWidth,
                 MinTrackHeight, MinTrackWidth };
    int Value(Field field) const { return m_values[field]; }
    void SetValue(Field field, int value);
    void Assign(const TWinMinMaxInfo& other);
    // True when any value is not 0.
    bool IsSet() const;
    std::function<void()> OnChange;

private:
    int m_values[8] = {};
};

// Attaches a component's own settings to a placement's store.
class TIniLink {
public:
    TIniLink() = default;
    virtual ~TIniLink();
    TIniLink(const TIniLink&) = delete;
    TIniLink& operator=(const TIniLink&) = delete;

    TFormPlacement* Storage() const { return m_storage; }
    void SetStorage(TFormPlacement* storage);
    // The placement's open store, or none.
    TStoreRef StoreObject() const;
    // The placement's own section followed by "\", or empty.
    QString SectionPrefix() const;

    std::function<void()> SaveHandler;
    std::function<void()> LoadHandler;
    virtual void NotifySave();
    virtual void NotifyLoad();

private:
    friend class TFormPlacement;
    TFormPlacement* m_storage = nullptr;
};

class TFormPlacement : public QObject {
    Q_OBJECT
public:
    // The owner is the form (or the component) whose placement is kept.
    explicit TFormPlacement(QObject* owner);
    ~TFormPlacement() override;

    bool Active = true;
    QString IniFileName() const;
    void SetIniFileName(const QString& name) { m_iniFileName = name; }
    QString IniSection() const;
    void SetIniSection(const QString& section) { m_iniSection = section; }
    const QString& StoredIniSection() const { return m_iniSection; }
    TWinMinMaxInfo& MinMaxInfo() { return m_minMaxInfo; }
    TPlacementOptions Options = 0;
    bool PreventResize() const { return m_preventResize; }
    void SetPreventResize(bool value);
    TPlacementRegRoot RegistryRoot = prCurrentUser;
    bool UseRegistry = false;
    int Version = 0;
    std::function<void()> OnSavePlacement;
    std::function<void()> OnRestorePlacement;

    void SavePlacement();
    void RestorePlacement();
    QString ReadStoredString(const QString& section, const QString& key, const QString& def);
    void WriteStoredString(const QString& section, const QString& key, const QString& value);
    int ReadStoredInteger(const QString& key, int def);
    void WriteStoredInteger(const QString& key, int value);

    bool Saved() const { return m_saved; }
    bool Restored() const { return m_restored; }
    TStoreRef Store() const;
    // The hook on the form while size limits apply; none otherwise.
    TRxWindowHook* WindowHook() const { return m_hook; }

protected:
    virtual void SaveToStore();
    virtual void LoadFromStore();

private:
    friend class TIniLink;
    friend class TPlacementFormHook;
    friend class TPlacementLimitHook;
    QWidget* Form() const;
    void OpenStore(bool readOnly);
    void CloseStore();
    void UpdateHook();
    void ApplyPreventResize();
    void ApplyLimits();
    void MinMaxInfoChanged();
    void FormShowing();
    void FormClosing();
    void FormHidden();

    QString m_iniFileName;
    QString m_iniSection;
    mutable QString m_defaultSection;
    TWinMinMaxInfo m_minMaxInfo;
    bool m_preventResize = false;
    std::unique_ptr<TIniFile> m_ini;
    std::unique_ptr<TRegIniFile> m_reg;
    QList<TIniLink*> m_links;
    TRxWindowHook* m_formHook = nullptr;  // the form's show and close, always watched
    TRxWindowHook* m_hook = nullptr;      // the size limits
    bool m_saved = false;
    bool m_restored = false;
    bool m_destroying = false;
    bool m_defaultMaximize = false;
    bool m_closing = false;
    QSize m_ownMinimum;
    QSize m_ownMaximum;
};
