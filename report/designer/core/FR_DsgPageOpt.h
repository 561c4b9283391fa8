#pragma once
// What the page options dialog shows of a report page and what its OK writes back: margins and column gap in
// millimetres (the page keeps report units, 18 to 5 mm), the custom paper's size in millimetres (the page keeps
// tenths). Every field is checked before anything changes, so a wrong entry names itself and leaves the page whole.
#include <QString>

class TfrPage;

struct TfrPageOptValues {
    bool PrintToPrevPage = false;
    bool StretchToPrintArea = false;  // the page does not use margins
    bool UnlimitedHeight = false;
    bool Landscape = false;
    int PaperSize = 9;   // the printer's paper code of the chosen entry
    QString Width, Height;  // millimetres; for the custom size (256) only
    QString Left, Top, Right, Bottom, ColumnGap;  // millimetres
    QString Columns;
    int Bin = -1;        // the printer's bin code of the chosen entry
};

// Millimetres of a number of report units or tenths, as the dialog shows them (two decimals at most).
QString frDsgMillimetres(double value);

void frPageOptFill(const TfrPage& page, bool unlimitedHeight, TfrPageOptValues& values);

// Checks every field; a field that does not convert gives false with its name in `wrongField` ("E3", "Edit1",
// ...) and the page untouched. Otherwise writes the values and applies the page's paper.
bool frPageOptApply(TfrPage& page, const TfrPageOptValues& values, bool& unlimitedHeight, QString& wrongField);
