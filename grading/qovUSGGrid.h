#pragma once
// The entry grid of the entry frames: header rows and columns that hold header records, data cells that hold cell
// records, Enter moving on while skipping locked cells, the painting of locked cells, insufficient grades and the
// current row and column, a help line for the current cell, and header captions in the description form the
// visual parameters choose.
#include "controls/Grids.h"
#include "grading/qovUVisualGrid.h"
#include "platform/ui/CharRefusal.h"

#include <QPointer>

class QLabel;
struct TRecMat;
struct TRecCmp;

class TqurStringGrid : public TStringGrid, public IqovVisualGrid, public CharRefusal::Line {
    Q_OBJECT
public:
    explicit TqurStringGrid(QWidget* parent = nullptr);
    ~TqurStringGrid() override;

    // ---- layout and behaviour
    int nRowIntest = 1;       // header rows; data rows start here
    int nColIntest = 1;       // header columns; data columns start here
    bool ScorrOrizz = true;   // Enter moves along the row (else down the column)
    QPointer<QLabel> PanelHlp;  // shows the help line of the current cell
    bool Modificato = false;  // edited since the last load or save
    // Every column kept at least as wide as its texts in the grid's font, whatever width or font the visual
    // parameters set (layouts whose headings are words, not codes).
    bool WidenToTexts = false;

    int DescrRow1() const { return m_descrRow1; }
    int DescrRow2() const { return m_descrRow2; }
    int nColDim() const { return m_nColDim; }
    int nRowDim() const { return m_nRowDim; }
    int nNomeDim() const { return m_nNomeDim; }
    bool EvRowCol() const { return m_evRowCol; }
    bool EvInsuff() const { return m_evInsuff; }
    void SetTipoCar(int kind) { m_tipoCar = kind; }
    void SetTipoDati(int kind) { m_tipoDati = kind; }
    int HighlightCol() const { return m_highlightCol; }
    int HighlightRow() const { return m_highlightRow; }

    // ---- the visual grid (also the property setters)
    int TipoDati() const override { return m_tipoDati; }
    int TipoCar() const override { return m_tipoCar; }
    void SetnNomeDim(int width) override;
    void SetnColDim(int width) override;
    void SetnRowDim(int height) override;
    void SetScorrOrizz(bool alongRow) override { ScorrOrizz = alongRow; }
    void SetGridFont(const TQzFont& font) override;
    void SetDescrRow1(int form) override;
    void SetDescrRow2(int form) override;
    void SetEvRowCol(bool on) override;
    void SetEvInsuff(bool on) override;
    void Repaint() override { InvalidateGrid(); }

    // Widens a column (never narrows it) so that each of its texts, and each of `more` that it may come to hold,
    // shows whole in the grid's font.
    void FitColumnWidth(int col, const QStringList& more = {});
    // FitColumnWidth on every column.
    void FitColumnWidths();

    // One cell on (back), wrapping at the ends and skipping locked cells; after one full pass over a grid whose
    // cells are all locked the selection stays. False when the selection did not move (refused or all locked).
    bool MoveToNextCell();
    bool MoveToPriorCell();

    // A refusal made visible without a message box: the cell that kept the selection (none for -1) framed in red
    // and the help line saying why in red, until the selection next moves or ClearRefusal.
    void ShowRefusal(int col, int row, const QString& why);
    void ClearRefusal();
    // A character the school's files cannot hold: told in the help line, so that typing goes on where it was.
    void ShowCharRefusal(const QString& text) override;
    int RefusedCol() const { return m_refusedCol; }
    int RefusedRow() const { return m_refusedRow; }
    bool Refusing() const { return m_refusing; }

    // Is the cell locked (its record says the pupil does not take it)? Drawing takes the note and debt records
    // from the cell itself only in the class window.
    bool IsLockedCell(int col, int row, bool forDrawing = false) const;
    // The help line the grid shows for a data cell.
    QString HelpLine(int col, int row) const;
    // The header records of a data cell by window kind; none where the layout has none.
    std::shared_ptr<TRecMat> SubjectOf(int col, int row) const;
    std::shared_ptr<TRecCmp> ComponentOf(int col, int row) const;
    // The colour locked cells are filled with: the grid's font colour.
    QColor FontColor() const { return m_fontColor; }

    bool SelectCell(int col, int row) override;
    void DrawCell(int col, int row, const QRect& rect, TGridDrawState state) override;
    void KeyPress(QChar& key) override;
    void SetEditText(int col, int row, const QString& value) override;
    bool CanEditShow() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MoveBy(bool forward);
    void Step(int& col, int& row, bool forward) const;

    int m_tipoCar = 0;
    int m_tipoDati = 0;
    int m_descrRow1 = 0;
    int m_descrRow2 = 0;
    int m_nColDim = 18;
    int m_nRowDim = 18;
    int m_nNomeDim = 150;
    bool m_evRowCol = false;
    bool m_evInsuff = false;
    int m_highlightCol = -1;
    int m_highlightRow = -1;
    QColor m_fontColor;
    bool m_refusing = false;
    int m_refusedCol = -1;
    int m_refusedRow = -1;
};
