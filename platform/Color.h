/*
 * Keeps a colour as one signed 32-bit number whose top byte tells the kinds apart: 0x00 for a
 * plain colour, 0x80 for a system colour, 0x1F and 0x20 for the two markers. The kind stays in the
 * value, so it can be stored and compared as it is, and becomes real red, green and blue through
 * ColorToRGB or ColorToQColor. The byte helpers at the end build and split plain values; a system
 * colour or a marker has to pass through ColorToRGB before them.
 */
#pragma once
// Colours as stored in forms and report templates: 0x00BBGGRR, system colours as 0x80000000 + index,
// clNone and clDefault as markers. A stored value reads back unchanged; QColor only at drawing time.
#include <QtGlobal>

class QColor;
class QPalette;

using TColor = qint32;

// Red sits in the lowest byte, the reverse of the usual 0xRRGGBB notation: clMaroon 0x000080 has
// red 128, clNavy 0x800000 has blue 128.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The value does not fit a positive qint32, hence the cast from unsigned. System colours are
// therefore negative numbers.
inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;

// Looks at the top byte alone, as unsigned so that the sign plays no part. clBtnFace (0x8000000F)
// passes, clNone (top byte 0x1F) does not; the index itself is not checked.
inline constexpr bool IsSystemColor(TColor c) { return (static_cast<quint32>(c) & 0xFF000000u) == 0x80000000u; }

// The plain 0x00BBGGRR value: system colours resolved through the palette (the application's when none is given),
// clNone and clDefault as white and black.
TColor ColorToRGB(TColor color, const QPalette* palette = nullptr);
// An invalid QColor for clNone; clDefault gives black.
QColor ColorToQColor(TColor color, const QPalette* palette = nullptr);
TColor QColorToColor(const QColor& color);

// The parts are not masked, so each must lie in 0..255: a red of 256 would spill into green.
// RGBColor(255, 128, 0) gives 0x0080FF.
inline constexpr TColor RGBColor(int r, int g, int b) { return (b << 16) | (g << 8) | r; }
inline constexpr int GetRValue(TColor c) { return c & 0xFF; }
inline constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
inline constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }
