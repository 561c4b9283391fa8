#pragma once
// The designer options dialog: grid, units, page position and the other designer settings on the first tab; the
// fonts of the text and script editors and the syntax highlight on the second, which the dialog keeps itself in
// the designer's registry key.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class TfrDesignerForm;
class TfrFontComboBox;
struct TfrDesignerSettings;

class TfrDesOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrDesOptionsForm(QWidget* parent = nullptr);
    // The Designer tab from and to the settings.
    void SetSettings(const TfrDesignerSettings& settings);
    void GetSettings(TfrDesignerSettings& settings) const;
    // The Editor tab's values under the designer's key ("TextFontName", ...); the designer writes them when the dialog closes with OK.
    void LoadEditorSettings();
    void SaveEditorSettings() const;

    QTabWidget* TabControl;
    QCheckBox *CB1, *CB2, *CB3, *CB4, *CB5, *CB6, *CB7, *CB8, *CB9;
    QLabel* Label6;  // toggles CB6
    QRadioButton *RB1, *RB2, *RB3, *RB6, *RB7, *RB8, *RB9, *RB10, *RB11;
    QRadioButton *ERB1, *ERB2;
    TfrFontComboBox *TextFontNameCB, *ScriptFontNameCB;
    QComboBox *TextFontSizeCB, *ScriptFontSizeCB;
    QLabel *TextFontNameLabel, *TextFontSizeLabel, *SampleTextPanel, *SampleScriptPanel;
    QDialogButtonBox* Buttons;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateSamples();
    void ERBClick();
};

// The designer options: shown, and on OK applied to the designer; true when confirmed.
bool frDsgDesignerOptions(TfrDesignerForm& designer);
