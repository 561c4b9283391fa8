#pragma once
// What the visual-parameter dialog changes on an entry grid and on the entry window that holds it. The entry grid
// and the entry windows implement these; the dialog and the frames reach them only through here.
#include "framework/QzCPar.h"

// The display settings of one entry grid.
class IqovVisualGrid {
public:
    virtual ~IqovVisualGrid() = default;

    // Data kind (0 grades ... 9 final outcome, 30 debts by teacher) and window kind (0 class, 1 single pupil,
    // 2 subject, 3 debts) of the grid: they choose the section of the visual parameters.
    virtual int TipoDati() const = 0;
    virtual int TipoCar() const = 0;

    virtual void SetnNomeDim(int width) = 0;   // width of column 0
    virtual void SetnColDim(int width) = 0;    // width of the data columns
    virtual void SetnRowDim(int height) = 0;   // height of every row
    virtual void SetScorrOrizz(bool alongRow) = 0;
    virtual void SetGridFont(const TQzFont& font) = 0;
    virtual void SetDescrRow1(int form) = 0;   // subject headers: 0 user code, 1 short, 2 long description
    virtual void SetDescrRow2(int form) = 0;   // component headers: 0 short, 1 long description
    virtual void SetEvRowCol(bool on) = 0;
    virtual void SetEvInsuff(bool on) = 0;
    virtual void Repaint() = 0;
};

// The highlight switches that an entry window keeps for its grids.
class IqovHighlightWindow {
public:
    virtual ~IqovHighlightWindow() = default;
    virtual void SetEvContr(bool on) = 0;   // grades that differ from the proposed grades
    virtual void SetEvMatDeb(bool on) = 0;  // subjects with a debt
};
