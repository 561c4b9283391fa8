#pragma once
// The font combo's list without a window: the installed fonts with their type bits, the recently chosen fonts on
// top kept in the registry, and the height of a combo's drop-down list.
#include <QString>

#include <vector>

// Font type bit of a scalable (TrueType) font.
inline constexpr int frTrueTypeFontType = 4;
// Where the recent fonts live below the current user's key, from the root: the designer's later change of the
// engine's registry root does not move them.
inline constexpr char frDefaultMRURegKey[] = "\\Software\\ZuvaDaduri\\MRUFont";
inline constexpr int frMRUSlots = 5;

struct TfrFontItem {
    QString Name;
    int FontType = 0;
};

// Height of a combo's open list: item height x min(DropDownCount, items) + 4; one item high without items or
// with DropDownCount 0.
int frComboListHeight(int itemHeight, int dropDownCount, int itemCount);

class TfrFontList {
public:
    bool ShowMRU = true;
    const QString& MRURegKey() const { return m_regKey; }
    // An empty text restores the default key.
    void SetMRURegKey(const QString& key);

    // The families of the font database and the Windows names the engine's canvas resolves ("Arial",
    // "Times New Roman", "Courier New", "MS Sans Serif"), so that a template's font is found by its stored name;
    // scalable families carry the TrueType bit.
    static std::vector<TfrFontItem> InstalledFonts();

    // Rebuilds the list: the fonts sorted without duplicates, then (with ShowMRU) the registry's recent fonts on
    // top, the slots naming no installed font cleared.
    void Populate(const std::vector<TfrFontItem>& fonts);
    int Count() const { return static_cast<int>(m_items.size()); }
    const TfrFontItem& Item(int index) const { return m_items.at(static_cast<size_t>(index)); }
    // Index of the last recent font on top, -1 when none.
    int MRUCount() const { return m_mruCount; }
    // First index of the name, -1 when absent.
    int IndexOf(const QString& name) const;
    // The user chose the item (list closed): with ShowMRU it goes on top of the recent fonts and the registry is
    // rewritten. Returns the index to select afterwards.
    int Choose(int index);

private:
    void WriteMRU();
    std::vector<TfrFontItem> m_items;
    int m_mruCount = -1;
    QString m_regKey = QString::fromLatin1(frDefaultMRURegKey);
};
