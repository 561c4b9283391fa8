#include "platform/Color.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace {

// Classic Windows defaults for the system colours a palette has no role for.
TColor DefaultSystemColor(int index)
{
    switch (index) {
    case 0: return 0xC8C8C8;   // scroll bar
    case 1: return 0x808000;   // desktop
    case 2: return 0x6A240A;   // active caption
    case 3: return 0x808080;   // inactive caption
    case 6: return 0x000000;   // window frame
    case 9: return 0xFFFFFF;   // caption text
    case 10: return 0xD4D0C8;  // active border
    case 11: return 0xD4D0C8;  // inactive border
    case 12: return 0x808080;  // MDI background
    case 19: return 0xC8D0D4;  // inactive caption text
    case 27: return 0xF0CAA6;
    case 28: return 0xC0C0C0;
    default: return 0xD4D0C8;
    }
}

QPalette::ColorRole RoleOf(int index, bool* found)
{
    *found = true;
    switch (index) {
    case 4: return QPalette::Window;            // menu
    case 5: return QPalette::Base;              // window
    case 7: return QPalette::WindowText;        // menu text
    case 8: return QPalette::Text;              // window text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;           // button face
    case 16: return QPalette::Dark;             // button shadow
    case 17: return QPalette::PlaceholderText;  // grey text
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;            // button highlight
    case 21: return QPalette::Shadow;           // 3D dark shadow
    case 22: return QPalette::Midlight;         // 3D light
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: *found = false; return QPalette::Window;
    }
}

}  // namespace

TColor ColorToRGB(TColor color, const QPalette* palette)
{
    if (color == clNone)
        return clWhite;
    if (color == clDefault)
        return clBlack;
    if (!IsSystemColor(color))
        return color & 0x00FFFFFF;
    const int index = color & 0xFF;
    bool found = false;
    const QPalette::ColorRole role = RoleOf(index, &found);
    if (!found)
        return DefaultSystemColor(index);
    QPalette pal = palette ? *palette : (qGuiApp ? QGuiApplication::palette() : QPalette());
    return QColorToColor(pal.color(QPalette::Active, role));
}

QColor ColorToQColor(TColor color, const QPalette* palette)
{
    if (color == clNone)
        return {};
    const TColor rgb = ColorToRGB(color, palette);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor& color)
{
    return RGBColor(color.red(), color.green(), color.blue());
}
