#pragma once
// The font data of a PDF export: the key a font is known by in the file and its metrics (widths of the codes
// 32-255 in WinAnsiEncoding at 1000 units per em, the descriptor's figures), taken from the installed font that the
// canvas resolves the name to. The measuring is done once per key and character set in the process; what depends on
// the size is worked out per export.
#include <QString>

#include <array>

struct TZezaFontMetrics {
    int FontObject = 0;
    std::array<int, 224> Widths{};  // codes 32-255, 1/1000 of the font size
    int DescriptorObject = 0;
    int Flags = 0;
    int BBox[4] = {-250, -200, 1000, 900};
    int Ascent = 800;
    int Descent = -200;
    int CapHeight = 700;
    int AvgWidth = 600;
    int MaxWidth = 600;
    int StemV = 0;
    int ItalicAngle = 0;
    int ExternalLeading = 0;
    int StrikeOutThickness = 0;
    int StrikeOutPosition = 0;
    int UnderlineThickness = 0;
    int UnderlinePosition = -1;
};

// The name without blanks, then "," and "Bold", "Italic" or "BoldItalic" when styled (style bits: bold 1,
// italic 2): Times New Roman bold italic gives TimesNewRoman,BoldItalic.
QString ZezaFontKey(const QString& name, int style);

// The metrics of a font for an export, object numbers left 0. A name that resolves to no installed font keeps the
// defaults (every width 600). `size` is in points, `style` as above (underline and strike-out ignored), `charset`
// the font's character set (2 = symbol).
TZezaFontMetrics ZezaMakeFontMetrics(const QString& name, int size, int style, int charset);

// The underline and strike-out of a font at a size, in points: what `ZezaMakeFontMetrics` gives for that size,
// without the width table. A file's fonts are keyed by name and style only, so lines of other sizes take theirs
// from here.
struct TZezaFontLines {
    int StrikeOutThickness = 0;
    int StrikeOutPosition = 0;
    int UnderlineThickness = 0;
    int UnderlinePosition = -1;
};
TZezaFontLines ZezaMakeFontLines(const QString& name, int size, int style, int charset);

// How many fonts were measured since the last reset (the measuring is the slow step that must not repeat).
int ZezaFontMeasureCount();
// Forgets every measured font (tests).
void ZezaResetFontMeasures();
