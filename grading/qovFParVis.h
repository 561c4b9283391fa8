#pragma once
// "Parametri visualizzazione": edits the visual parameters of one entry grid, applies them to the grid at once
// ("Applica") and stores them in the grid's section on OK.
#include "framework/QzCPar.h"
#include "framework/QzFOkCancApplyDlg.h"

class IqovVisualGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TfmqovParVis : public TfmQzOkCancApplyDlg {
    Q_OBJECT
public:
    explicit TfmqovParVis(QObject* owner = nullptr);
    ~TfmqovParVis() override;

    // Remembers the grid (not owned) and enables the controls its data and window kinds use.
    void SetGrid(IqovVisualGrid* grid);
    IqovVisualGrid* Grid() const { return m_grid; }

    // The dialog's own work: the controls' values onto the grid and the entry window's highlight switches,
    // nothing stored.
    void Apply() override;
    // The controls' values into the section of the visual-parameter file that the dialog opened with.
    void StoreParameters();

    // The font that "Carattere" chose (the font dialog's font).
    const TQzFont& FontDialogFont() const { return m_font; }
    void SetFontDialogFont(const TQzFont& font) { m_font = font; }

    QSpinBox* udFCol;
    QSpinBox* udCol;
    QSpinBox* udRow;
    QRadioButton* rbOriz;
    QRadioButton* rbVert;
    QPushButton* buFont;
    QComboBox* cbMat;
    QLabel* laCmp;
    QComboBox* cbCmp;
    QCheckBox* cbRowCol;
    QCheckBox* cbInsuff;
    QCheckBox* cbContr;
    QCheckBox* cbMatDeb;
    QGroupBox* gbApplyTo;  // "Applica alle griglie ": never shown

    // Every time the program shows the dialog: the values of the grid's section (a restore by the window system
    // keeps what the teacher changed).
    void FormShow() override;

protected:
    // Applies, stores, applies again through "Applica" (which greys it); the dialog then closes with OK.
    void buOkClick() override;

private:
    // "Carattere": the platform's font dialog, run through the modal-run entry point.
    void buFontClick();
    void ValueChanged();

    IqovVisualGrid* m_grid = nullptr;
    TQzFont m_font;
    bool m_loading = false;
    // The kinds whose section the dialog opened with; the values are stored there.
    int m_dataKind = -1;
    int m_windowKind = -1;
};
