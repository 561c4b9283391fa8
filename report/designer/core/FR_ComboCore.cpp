/*
 * Builds the list behind a font combo: recent fonts first, then the fonts sorted by name. Populate
 * fills the list and reads the recent fonts from the registry; Choose moves a font to the top and
 * writes the slots back through WriteMRU. Both depend on m_mruCount, the index of the last recent
 * entry, which must move in step with each insertion at the front of m_items. A recent font stays
 * in the sorted part too, so its name occurs twice.
 */
#include "report/designer/core/FR_ComboCore.h"

#include "platform/Exceptions.h"
#include "platform/Registry.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>

#include <algorithm>

int frComboListHeight(int itemHeight, int dropDownCount, int itemCount)
{
    if (itemCount <= 0 || dropDownCount <= 0)
        return itemHeight + 4;
    return itemHeight * std::min(dropDownCount, itemCount) + 4;
}

void TfrFontList::SetMRURegKey(const QString& key)
{
    m_regKey = key.isEmpty() ? QString::fromLatin1(frDefaultMRURegKey) : key;
}

std::vector<TfrFontItem> TfrFontList::InstalledFonts()
{
    std::vector<TfrFontItem> fonts;
    for (const QString& family : QFontDatabase::families())
        fonts.push_back({family, QFontDatabase::isScalable(family) ? frTrueTypeFontType : 0});
    // These names may be only aliases, so the type bit is taken from the family that QFontInfo
    // resolves them to, while the item keeps the alias.
    static const char* const windowsNames[] = {"Arial", "Times New Roman", "Courier New", "MS Sans Serif"};
    for (const char* name : windowsNames) {
        const QString family = QFontInfo(QFont(QString::fromLatin1(name))).family();
        fonts.push_back({QString::fromLatin1(name), QFontDatabase::isScalable(family) ? frTrueTypeFontType : 0});
    }
    return fonts;
}

void TfrFontList::Populate(const std::vector<TfrFontItem>& fonts)
{
    m_items.clear();
    m_mruCount = -1;
    // The first entry of a name wins, so a real family goes before a Windows alias of the same
    // name.
    QSet<QString> seen;
    for (const TfrFontItem& f : fonts)
        if (!seen.contains(f.Name)) {
            seen.insert(f.Name);
            m_items.push_back(f);
        }
    std::stable_sort(m_items.begin(), m_items.end(), [](const TfrFontItem& a, const TfrFontItem& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    if (!ShowMRU)
        return;
    TRegistry reg;
    if (!reg.OpenKey(m_regKey, true))
        return;
    // Each hit is inserted at the front, so the slots are read from last to first to leave slot 0
    // on top.
    for (int n = frMRUSlots - 1; n >= 0; --n) {
        const QString nameKey = QStringLiteral("Font%1").arg(n);
        const QString typeKey = QStringLiteral("FontType%1").arg(n);
        QString name;
        int type = 0;
        try {
            name = reg.ReadString(nameKey);
            if (reg.ValueExists(typeKey))
                type = reg.ReadInteger(typeKey);
        } catch (const ERegistryException&) {
            name.clear();
        }
        if (!name.isEmpty() && IndexOf(name) >= 0) {
            m_items.insert(m_items.begin(), TfrFontItem{name, type});
            ++m_mruCount;
        } else {
            reg.WriteString(nameKey, QString());
            reg.WriteInteger(typeKey, 0);
        }
    }
}

int TfrFontList::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

int TfrFontList::Choose(int index)
{
    if (index <= 0 || index >= Count() || !ShowMRU)
        return index;
    // A copy, because the insert and erase below move the items.
    const TfrFontItem chosen = m_items[static_cast<size_t>(index)];
    const int first = IndexOf(chosen.Name);
    // The first match lies beyond the recent part, so the font is not recent yet. With five recent
    // fonts the insertion pushes the last of them to index 5, where it is erased.
    if (first > m_mruCount) {
        m_items.insert(m_items.begin(), chosen);
        if (m_mruCount >= frMRUSlots - 1)
            m_items.erase(m_items.begin() + frMRUSlots);  // the oldest recent font
        else
            ++m_mruCount;
    } else {
        m_items.erase(m_items.begin() + first);
        m_items.insert(m_items.begin(), chosen);
    }
    WriteMRU();
    return 0;
}

void TfrFontList::WriteMRU()
{
    TRegistry reg;
    if (!reg.OpenKey(m_regKey, true))
        return;
    for (int n = 0; n < frMRUSlots; ++n) {
        const bool used = n <= m_mruCount;
        reg.WriteString(QStringLiteral("Font%1").arg(n), used ? m_items[static_cast<size_t>(n)].Name : QString());
        reg.WriteInteger(QStringLiteral("FontType%1").arg(n), used ? m_items[static_cast<size_t>(n)].FontType : 0);
    }
}
