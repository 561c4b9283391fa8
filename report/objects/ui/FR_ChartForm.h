#pragma once
// The chart object's editor: the chart type and options, the two objects that supply labels and values, the
// top-N group and the marks style.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TfrChartView;

class TfrChartForm : public QDialog {
public:
    explicit TfrChartForm(QWidget* parent = nullptr);

    QTabWidget* Tabs = nullptr;
    QWidget* Tab1 = nullptr;
    QWidget* Tab2 = nullptr;
    QWidget* Tab3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QToolButton* SB[6] = {};
    QCheckBox* CB[6] = {};  // 3D, single, legend, axes, marks, multi-colour
    QLineEdit* E1 = nullptr;
    QLineEdit* E2 = nullptr;
    QLineEdit* E3 = nullptr;
    QLineEdit* E4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QRadioButton* RB[5] = {};
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    void Fill(const TfrChartView& view);
    // Reads every value back in the editor's order; a top-N text that is no number raises the conversion error
    // with the values before it already stored.
    void Store(TfrChartView& view) const;
};

// Shows the editor on the chart; true when it closed with OK. A top-N that is no number is reported to the user.
bool frEditChart(TfrChartView& view);
