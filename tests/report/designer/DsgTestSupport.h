#pragma once
// What the designer's test programs share: readable names of table cases, and the font combo's registry slots.
#include "platform/Registry.h"
#include "report/designer/core/FR_ComboCore.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace DsgTests {

// A test name from the case's description (its `what`): letters and digits, words capitalised.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    std::string name;
    bool upper = true;
    for (const char* p = info.param.what; *p; ++p) {
        const char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// Writes the five recent-font slots (type 4 for the given names, "" and 0 after them).
inline void WriteMRUSlots(const QStringList& names)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(frDefaultMRURegKey), true));
    for (int n = 0; n < frMRUSlots; ++n) {
        reg.WriteString(QStringLiteral("Font%1").arg(n), n < names.size() ? names.at(n) : QString());
        reg.WriteInteger(QStringLiteral("FontType%1").arg(n), n < names.size() ? frTrueTypeFontType : 0);
    }
}

inline QStringList ReadMRUSlots()
{
    TRegistry reg;
    EXPECT_TRUE(reg.OpenKey(QString::fromLatin1(frDefaultMRURegKey), false));
    QStringList names;
    for (int n = 0; n < frMRUSlots; ++n)
        names.append(reg.ReadString(QStringLiteral("Font%1").arg(n)));
    return names;
}

}  // namespace DsgTests
