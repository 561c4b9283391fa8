#pragma once
// The export pack's screen and its units. Records carry positions in screen pixels of a 96-pixel-per-inch screen,
// which is one report unit per pixel, as the preview shows a page at 100 %. Writers that need points or twips
// convert through the functions below: a report unit is 1/91.6256 inch, not 1/96, and paper sizes are tenths of
// a millimetre.
// Report units per inch (the engine's 93 / 1.015).
inline constexpr double ZezaUnitsPerInch = 93.0 / 1.015;

// The measuring screen of the pack: text extents and rasterised objects use it; never the real screen, so that
// an export does not depend on the display it runs on.
inline constexpr int ZezaScreenPixelsPerInch = 96;

// Report units (record positions and sizes) to points.
inline constexpr double ZezaUnitsToPoints(double units) { return units * 72.0 / ZezaUnitsPerInch; }
// Report units to twips (1/20 point).
inline constexpr double ZezaUnitsToTwips(double units) { return ZezaUnitsToPoints(units) * 20.0; }
// A paper size in tenths of a millimetre to points (A4's 2100 x 2970 gives 595.3 x 841.9).
inline constexpr double ZezaPaperToPoints(double tenthsOfMm) { return tenthsOfMm * 72.0 / 254.0; }
// A text extent, measured on the 96-pixel screen, to points.
inline constexpr double ZezaPixelsToPoints(double pixels) { return pixels * 72.0 / ZezaScreenPixelsPerInch; }
