#pragma once
// The rounded-rectangle object's properties dialog: its text, the shadow (width, colour, rounded corners and
// their size) or the gradient (style and two colours), with a sample of the result.
#include "platform/Color.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TfrRoundRectView;

class TfrRoundRectForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrRoundRectForm(QWidget* parent = nullptr);

    QPlainTextEdit* M1 = nullptr;
    QCheckBox* cbGradient = nullptr;
    QWidget* panelShadow = nullptr;
    QWidget* panelGradient = nullptr;
    QLineEdit* eShadowWidth = nullptr;
    QCheckBox* cbCurvature = nullptr;   // "Curvatura"
    QLineEdit* eRoundSize = nullptr;
    QPushButton* bShadowColor = nullptr;  // swatch of colour 1 in the shadow panel (tag 0)
    QPushButton* bEndColor = nullptr;     // "Colore finale": colour 1 (tag 0)
    QPushButton* bBeginColor = nullptr;   // "Colore iniziale": colour 2 (tag 1)
    QComboBox* cbStyle = nullptr;
    QLabel* Sample = nullptr;
    QPushButton* bExpression = nullptr;
    QPushButton* bDBField = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bCancel = nullptr;

    TColor Colour1 = clGray;   // shadow colour, the gradient's end
    TColor Colour2 = clWhite;  // body colour, the gradient's start

    void Fill(const TfrRoundRectView& view);
    void Store(TfrRoundRectView& view) const;
    // The sample as drawn last.
    const QImage& SampleImage() const { return m_sample; }
    void DrawSample();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GradientToggled(bool on);
    void SwatchClicked(int tag);
    void PaintSwatches();
    void InsertExpression();
    bool m_viewHasFrame = true;
    TColor m_frameColor = clBlack;
    QImage m_sample;
};

// The dialog as the object's ShowEditor opens it: modal; on OK the designer records an undo step and the fields
// are stored.
bool frEditRoundRect(TfrRoundRectView& view);
