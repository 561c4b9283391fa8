#pragma once
// "Parametri visualizzazione": edits the visual parameters of one entry grid, applies them to the grid at once
// ("Applica") and stores them in the grid's section on OK.
//
// It stands on its own OK/Cancel/Apply button row until the framework's dialog bases exist; its members keep the
// names of that base (buOk, buCancel, buApply, Apply) so that moving onto it changes no caller.
#include "framework/QzCPar.h"

#include <QDialog>

class IqovVisualGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TfmqovParVis : public QDialog {
    Q_OBJECT
public:
    explicit TfmqovParVis(QWidget* parent = nullptr);
    ~TfmqovParVis() override;

    // Remembers the grid (not owned) and enables the controls its data and window kinds use.
    void SetGrid(IqovVisualGrid* grid);
    IqovVisualGrid* Grid() const { return m_grid; }

    // The dialog's own work: the controls' values onto the grid and the entry window's highlight switches,
    // nothing stored.
    virtual void Apply();
    // The controls' values into the grid's section of the visual-parameter file.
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
    QPushButton* buOk;
    QPushButton* buCancel;
    QPushButton* buApply;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void buOkClick();
    void buApplyClick();
    void buFontClick();
    void EnableApply();

    IqovVisualGrid* m_grid = nullptr;
    TQzFont m_font;
    bool m_loading = false;
};
